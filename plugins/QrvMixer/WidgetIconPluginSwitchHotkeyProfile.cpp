/*
 * Plain face named for its class; each construction calls initMixerButtonResources, as the other
 * unmasked faces do.
 */
#include "plugins/QrvMixer/WidgetIconPluginSwitchHotkeyProfile.h"

#include "plugins/QrvMixer/MixerButtonResources.h"

WidgetIconPluginSwitchHotkeyProfile::WidgetIconPluginSwitchHotkeyProfile(QWidget *parent)
    : ButtonKeyFace(QStringLiteral("WidgetIconPluginSwitchHotkeyProfile"), parent)
{
    initMixerButtonResources();
}
