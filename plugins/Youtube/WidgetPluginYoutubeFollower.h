#pragma once

#include "plugins/feeds/ViewerCounterPage.h"

// The YouTube "Watching Now" counter's settings page.
class WidgetPluginYoutubeFollower : public ViewerCounterPage {
    Q_OBJECT
public:
    explicit WidgetPluginYoutubeFollower(QWidget *parent = nullptr);
};
