/*
 * Sets up the hotkey-profile switch. The Hotkey kind makes the shared PluginSwitchProfile code
 * send hotkey updates and queries, and the face keeps "Switch" and one image in both states.
 * connectInConstructor is true here, whereas PluginSwitchProfile::init calls connectToServer only
 * for the Mixer kind.
 */
#include "plugins/QrvMixer/PluginSwitchHotkeyProfile.h"

#include "plugins/QrvMixer/WidgetIconPluginSwitchHotkeyProfile.h"
#include "plugins/QrvMixer/WidgetPluginSwitchHotkeyProfile.h"

namespace {
ButtonPluginInfo info()
{
    ButtonPluginInfo info;
    info.offTitle = QStringLiteral("Switch");
    info.onTitle = QStringLiteral("Switch");
    info.offImage = QStringLiteral(":/images/mainpage_btn_kd_hkswitch.png");
    // Same picture for both states, so the face never changes with state.
    info.onImage = info.offImage;
    info.subject = QStringLiteral("remote.subject.switch.hotkey.profile");
    info.queryCommand = QStringLiteral("remote.command.query.hotkey.profile");
    info.analyticsAction = QStringLiteral("PluginMixer");
    info.analyticsLabel = QStringLiteral("HotkeyProfileSwitch");
    info.connectInConstructor = true;
    return info;
}
} // namespace

const QString PluginSwitchHotkeyProfile::kCategory = QStringLiteral("com.quorvex.quorvexMixer.switchHotkeyProfile");

PluginSwitchHotkeyProfile::PluginSwitchHotkeyProfile(QObject *parent)
    : PluginSwitchProfile(
        Kind::Hotkey, new WidgetIconPluginSwitchHotkeyProfile, new WidgetPluginSwitchHotkeyProfile, info())
{
    Q_UNUSED(parent)
}
