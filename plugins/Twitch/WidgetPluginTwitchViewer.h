#pragma once

#include "plugins/feeds/ViewerCounterPage.h"

// The Twitch viewer counter's settings page.
class WidgetPluginTwitchViewer : public ViewerCounterPage {
    Q_OBJECT
public:
    explicit WidgetPluginTwitchViewer(QWidget *parent = nullptr);
};
