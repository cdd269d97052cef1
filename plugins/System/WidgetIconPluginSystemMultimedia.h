#pragma once

#include "plugins/System/SystemKeyFace.h"

// The media-key button's key face: its title stays readable over the pressed overlay.
class WidgetIconPluginSystemMultimedia : public SystemKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginSystemMultimedia(QWidget *parent = nullptr);
};
