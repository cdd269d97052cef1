/*
 * Turns the inherited monitor button into the headphone mix switch. mixSwitchInfo supplies the
 * titles and images for both states, the subject and query command it exchanges with, and
 * analytics labels. The overrides redirect queries and updates to the headphone-output delegate
 * calls. stateFromAnswer refreshes the button's validity from every answer before it reads the
 * on/off state.
 */
#include "plugins/QrvMixer/PluginMixSwitch.h"

#include "plugins/QrvMixer/WidgetIconPluginMixSwitch.h"
#include "plugins/QrvMixer/WidgetPluginMixSwitch.h"

namespace {
ButtonPluginInfo mixSwitchInfo()
{
    ButtonPluginInfo info;
    info.offTitle = QStringLiteral("Creator");
    info.onTitle = QStringLiteral("Audience");
    info.offImage = QStringLiteral(":/images/mainpage_btn_kd_switchmx_m1.png");
    info.onImage = QStringLiteral(":/images/mainpage_btn_kd_switchmx_m2.png");
    info.subject = QStringLiteral("remote.subject.headphone.output");
    info.queryCommand = QStringLiteral("remote.command.query.headphone.output");
    info.analyticsAction = QStringLiteral("PluginMixer");
    info.analyticsLabel = QStringLiteral("MixSwitch");
    return info;
}
} // namespace

const QString PluginMixSwitch::kCategory = QStringLiteral("com.quorvex.quorvexMixer.mixSwitch");

PluginMixSwitch::PluginMixSwitch(QObject *parent)
    : PluginMonitor(new WidgetIconPluginMixSwitch, new WidgetPluginMixSwitch, mixSwitchInfo(), false)
{
    Q_UNUSED(parent)
}

PluginMixSwitch::~PluginMixSwitch() = default;

void PluginMixSwitch::queryStatus()
{
    m_delegate.queryHeadphoneOutput();
}

void PluginMixSwitch::sendUpdate(bool on)
{
    m_delegate.updateHeadphoneOutput(on);
}

bool PluginMixSwitch::stateFromAnswer(const QJsonObject &answer, bool &state)
{
    // Every answer decides anew: only dual-mix mode makes the button usable ("mode" missing
    // or not a number reads as single mix, as does "No device").
    m_valid = answer.value(QStringLiteral("mode")).toInt(0) != 0;
    // The face and page are updated only if they currently exist.
    if (m_face)
        maskedFace()->setValid(m_valid);
    if (m_page)
        static_cast<WidgetPluginMixSwitch *>(m_page.data())->setHintVisible(!m_valid);
    // With no "success", validity is still updated above, but the face keeps its state and a later
    // query is scheduled.
    if (!answer.contains(QStringLiteral("success"))) {
        retryLater();
        return false;
    }
    // Only an integer 1 means on (Audience Mix); for example 0, a string or any other number gives
    // off (Creator Mix).
    state = answer.value(QStringLiteral("success")).toInt(0) == 1;
    return true;
}
