#pragma once

#include "plugins/feeds/ViewerCounterFace.h"

// The YouTube "Watching Now" face: dark red with the YouTube logo.
class WidgetIconPluginYoutubeFollower : public ViewerCounterFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginYoutubeFollower(QWidget *parent = nullptr);
};
