/*
 * Masked mix-switch face, named for its class and built with true.
 */
#include "plugins/QrvMixer/WidgetIconPluginMixSwitch.h"

WidgetIconPluginMixSwitch::WidgetIconPluginMixSwitch(QWidget *parent)
    : MaskedKeyFace(QStringLiteral("WidgetIconPluginMixSwitch"), true, parent)
{
}
