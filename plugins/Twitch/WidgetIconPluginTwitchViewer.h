#pragma once

#include "plugins/feeds/ViewerCounterFace.h"

// The Twitch viewer counter's face: dark purple with the Twitch logo.
class WidgetIconPluginTwitchViewer : public ViewerCounterFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginTwitchViewer(QWidget *parent = nullptr);
};
