/*
 * Passes this page's own object name and picture label to the shared profile page, then finishes
 * it.
 */
#include "plugins/QrvMixer/WidgetPluginSwitchMixerProfile.h"

WidgetPluginSwitchMixerProfile::WidgetPluginSwitchMixerProfile(QWidget *parent)
    : WidgetPluginSwitchProfile(
        QStringLiteral("WidgetPluginSwitchMixerProfile"), QStringLiteral("PluginMixerSwitchProfileMixer"), parent)
{
    finishProfileForm();
}
