/*
 * Builds the monitor page. The protected constructor does only the shared setup and leaves
 * finishForm to its caller, so a subclass can add widgets before finishing the form.
 */
#include "plugins/QrvMixer/WidgetPluginMonitor.h"

#include "plugins/QrvMixer/MixerButtonResources.h"

WidgetPluginMonitor::WidgetPluginMonitor(QWidget *parent)
    : WidgetPluginMonitor(QStringLiteral("WidgetPluginMonitor"), parent)
{
    finishForm();
    setToolTip(text("LAB_IMG_PX"));
}

WidgetPluginMonitor::WidgetPluginMonitor(const QString &objectName, QWidget *parent)
    : ButtonSettingsPage(
        objectName, QStringLiteral("PluginMixerMonitorMute"), QStringLiteral("PluginMixerMonitorUnmute"), parent)
{
    initMixerButtonResources();
    resize(970, 228);
}
