/*
 * Plain, unmasked key face registered under its class name.
 */
#include "plugins/QrvMixer/WidgetIconPluginMixerMute.h"

WidgetIconPluginMixerMute::WidgetIconPluginMixerMute(QWidget *parent)
    : ButtonKeyFace(QStringLiteral("WidgetIconPluginMixerMute"), parent)
{
}
