/*
 * Plain face named for its class; each construction calls initMixerButtonResources, as the hotkey
 * face does.
 */
#include "plugins/QrvMixer/WidgetIconPluginSwitchMixerProfile.h"

#include "plugins/QrvMixer/MixerButtonResources.h"

WidgetIconPluginSwitchMixerProfile::WidgetIconPluginSwitchMixerProfile(QWidget *parent)
    : ButtonKeyFace(QStringLiteral("WidgetIconPluginSwitchMixerProfile"), parent)
{
    initMixerButtonResources();
}
