#pragma once

#include "plugins/base/ButtonKeyFace.h"

// The mixer-profile switch button's face: a fixed title and picture.
class WidgetIconPluginSwitchMixerProfile : public ButtonKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginSwitchMixerProfile(QWidget *parent = nullptr);
};
