/*
 * Declares the hotkey-profile page, which differs from its base only in its names.
 */
#pragma once

#include "plugins/QrvMixer/WidgetPluginSwitchProfile.h"

// The hotkey-profile switch button's page.
class WidgetPluginSwitchHotkeyProfile : public WidgetPluginSwitchProfile {
    Q_OBJECT
public:
    explicit WidgetPluginSwitchHotkeyProfile(QWidget *parent = nullptr);
};
