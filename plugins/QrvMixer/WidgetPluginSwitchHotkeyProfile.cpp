/*
 * Sets up the shared profile page under this page's object name and picture label, then finishes
 * it.
 */
#include "plugins/QrvMixer/WidgetPluginSwitchHotkeyProfile.h"

WidgetPluginSwitchHotkeyProfile::WidgetPluginSwitchHotkeyProfile(QWidget *parent)
    : WidgetPluginSwitchProfile(
        QStringLiteral("WidgetPluginSwitchHotkeyProfile"), QStringLiteral("PluginMixerSwitchProfileHotkey"), parent)
{
    finishProfileForm();
}
