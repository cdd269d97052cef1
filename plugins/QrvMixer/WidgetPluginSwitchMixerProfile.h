#pragma once

#include "plugins/QrvMixer/WidgetPluginSwitchProfile.h"

// The mixer-profile switch button's page.
class WidgetPluginSwitchMixerProfile : public WidgetPluginSwitchProfile {
    Q_OBJECT
public:
    explicit WidgetPluginSwitchMixerProfile(QWidget *parent = nullptr);
};
