#pragma once

#include "plugins/QrvMixer/PluginSwitchProfile.h"

// Switches the hotkey profile to the one chosen on its page.
class PluginSwitchHotkeyProfile : public PluginSwitchProfile {
    Q_OBJECT
public:
    static const QString kCategory;

    explicit PluginSwitchHotkeyProfile(QObject *parent = nullptr);
};
