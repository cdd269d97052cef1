/*
 * Masked monitor face, named for its class and built with true.
 */
#include "plugins/QrvMixer/WidgetIconPluginMonitor.h"

WidgetIconPluginMonitor::WidgetIconPluginMonitor(QWidget *parent)
    : MaskedKeyFace(QStringLiteral("WidgetIconPluginMonitor"), true, parent)
{
}
