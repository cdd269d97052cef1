#pragma once

#include "plugins/QrvMixer/PluginSwitchProfile.h"

// Switches the mixer profile to the one chosen on its page.
class PluginSwitchMixerProfile : public PluginSwitchProfile {
    Q_OBJECT
public:
    static const QString kCategory;

    explicit PluginSwitchMixerProfile(QObject *parent = nullptr);
};
