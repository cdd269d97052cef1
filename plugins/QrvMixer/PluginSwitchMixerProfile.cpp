/*
 * Sets up the mixer-profile switch. The Mixer kind makes the shared PluginSwitchProfile code send
 * mixer updates and queries, and the face keeps "Switch" and one image in both states.
 * connectInConstructor is false, so the connection comes from PluginSwitchProfile::init, which
 * calls connectToServer for this kind.
 */
#include "plugins/QrvMixer/PluginSwitchMixerProfile.h"

#include "plugins/QrvMixer/WidgetIconPluginSwitchMixerProfile.h"
#include "plugins/QrvMixer/WidgetPluginSwitchMixerProfile.h"

namespace {
ButtonPluginInfo info()
{
    ButtonPluginInfo info;
    info.offTitle = QStringLiteral("Switch");
    info.onTitle = QStringLiteral("Switch");
    info.offImage = QStringLiteral(":/images/mainpage_btn_kd_mxswitch.png");
    // Same picture for both states, so the face never changes with state.
    info.onImage = info.offImage;
    info.subject = QStringLiteral("remote.subject.switch.mixer.profile");
    info.queryCommand = QStringLiteral("remote.command.query.mixer.profile");
    info.analyticsAction = QStringLiteral("PluginMixer");
    info.analyticsLabel = QStringLiteral("MixerProfileSwitch");
    info.connectInConstructor = false; // opened in init
    return info;
}
} // namespace

const QString PluginSwitchMixerProfile::kCategory = QStringLiteral("com.quorvex.quorvexMixer.switchMixerProfile");

PluginSwitchMixerProfile::PluginSwitchMixerProfile(QObject *parent)
    : PluginSwitchProfile(
        Kind::Mixer, new WidgetIconPluginSwitchMixerProfile, new WidgetPluginSwitchMixerProfile, info())
{
    Q_UNUSED(parent)
}
