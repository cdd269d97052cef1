#pragma once

#include "plugins/base/ButtonKeyFace.h"

// The hotkey-profile switch button's face: a fixed title and picture.
class WidgetIconPluginSwitchHotkeyProfile : public ButtonKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginSwitchHotkeyProfile(QWidget *parent = nullptr);
};
