/*
 * Toggles the monitor through the delegate and draws its state only from the application's
 * answers. A press flips the local state and sends the flipped value. stateFromAnswer then either
 * takes "success" as the new state and sets the face's mask from m_valid, or, when "success" is
 * absent, starts the single-shot retry timer, whose timeout calls queryStatus again. Each button
 * reads the retry interval once, in its constructor, from a file-wide value that tests may lower
 * first.
 */
#include "plugins/QrvMixer/PluginMonitor.h"

#include "plugins/QrvMixer/MaskedKeyFace.h"
#include "plugins/QrvMixer/WidgetIconPluginMonitor.h"
#include "plugins/QrvMixer/WidgetPluginMonitor.h"

namespace {
// Copied into the timer only in the constructor, so a change reaches only buttons built
// afterwards.
int g_retryIntervalMs = PluginMonitor::kRetryIntervalMs;

const QString kTypeTriggered = QStringLiteral("qrv.kd.plugin.event.app.triggered");
const QString kTypeKeyUp = QStringLiteral("qrv.kd.plugin.event.key.up");
const QString kTypeKeyDown = QStringLiteral("qrv.kd.plugin.event.key.down");

ButtonPluginInfo monitorInfo()
{
    ButtonPluginInfo info;
    info.offTitle = QStringLiteral("Monitor");
    info.onTitle = QStringLiteral("Monitor");
    info.offImage = QStringLiteral(":/images/mainpage_btn_kd_monitor_off.png");
    info.onImage = QStringLiteral(":/images/mainpage_btn_kd_monitor_on.png");
    info.subject = QStringLiteral("remote.subject.monitor");
    info.queryCommand = QStringLiteral("remote.command.query.monitor");
    info.analyticsAction = QStringLiteral("PluginMixer");
    info.analyticsLabel = QStringLiteral("Monitor");
    return info;
}
} // namespace

const QString PluginMonitor::kCategory = QStringLiteral("com.quorvex.quorvexMixer.monitor");

void PluginMonitor::setRetryIntervalForTests(int ms)
{
    g_retryIntervalMs = ms;
}

// Builds a usable button with the masked monitor face and its page; parent is not passed on.
PluginMonitor::PluginMonitor(QObject *parent)
    : PluginMonitor(new WidgetIconPluginMonitor, new WidgetPluginMonitor, monitorInfo(), true)
{
    Q_UNUSED(parent)
}

PluginMonitor::PluginMonitor(ButtonKeyFace *face, ButtonSettingsPage *page, const ButtonPluginInfo &info, bool valid)
    : ButtonPlugin(face, page, info)
    , m_valid(valid)
{
    m_retryTimer.setObjectName(QStringLiteral("retryTimer"));
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(g_retryIntervalMs);
    // queryStatus is virtual, so a subclass's query runs on each retry.
    connect(&m_retryTimer, &QTimer::timeout, this, &PluginMonitor::queryStatus);
}

PluginMonitor::~PluginMonitor() = default;

MaskedKeyFace *PluginMonitor::maskedFace() const
{
    return static_cast<MaskedKeyFace *>(m_face.data());
}

void PluginMonitor::eventReceived(const QJsonObject &event, QJsonObject &reply)
{
    // Events without an "event" object are ignored and reply is left empty.
    if (!event.contains(QStringLiteral("event")))
        return;
    const QString type = event.value(QStringLiteral("event")).toObject().value(QStringLiteral("type")).toString();
    const bool keyEvent = type == kTypeTriggered || type == kTypeKeyUp || type == kTypeKeyDown;
    if (keyEvent && !m_valid)
        return; // not usable: no overlay, no command, no report, an empty reply
    // Key up, key down and every other type go to the base handling; only triggered is handled
    // here.
    if (type != kTypeTriggered) {
        ButtonPlugin::eventReceived(event, reply);
        return;
    }
    triggered();
    reply.insert(QStringLiteral("success"), QStringLiteral("test to show app trigger success message"));
    // The report carries the state asked for.
    report(QStringLiteral("ExecuteWidget"), state() ? 1 : 0);
}

void PluginMonitor::triggered()
{
    // The face waits for the application's answer; the next answer overwrites this.
    setState(!state());
    // Sends the flipped value: a button showing off asks for on.
    sendUpdate(state());
}

void PluginMonitor::sendUpdate(bool on)
{
    m_delegate.updateMonitor(on);
}

void PluginMonitor::queryStatus()
{
    m_delegate.queryMonitor();
}

void PluginMonitor::sendQuery()
{
    queryStatus();
}

void PluginMonitor::retryLater()
{
    m_retryTimer.start();
}

bool PluginMonitor::stateFromAnswer(const QJsonObject &answer, bool &state)
{
    if (!answer.contains(QStringLiteral("success"))) {
        retryLater(); // "No device": ask again until a console answers
        return false;
    }
    // The face's mask is set only once an answer carries a state.
    if (m_face)
        maskedFace()->setValid(m_valid);
    // A non-boolean "success" reads as false.
    state = answer.value(QStringLiteral("success")).toBool(false);
    return true;
}
