/*
 * Publishes a message on the sound-board stop subject at each press; players subscribed to that
 * subject stop on it. init runs the base init first and only then wires the delegate's responses
 * and connects to the server. response only logs which hub task answered, and no answer ever gives
 * the button a state.
 */
#include "plugins/QrvMixer/PluginSoundBoardStop.h"

#include "plugins/QrvMixer/WidgetIconSoundBoardStop.h"
#include "plugins/QrvMixer/WidgetPropertySoundBoardStop.h"

#include <QtDebug>

namespace {
ButtonPluginInfo stopInfo()
{
    ButtonPluginInfo info;
    info.offTitle = QStringLiteral("Stop");
    info.offImage = QStringLiteral(":/images/mainpage_btn_kd_soundboard_stop.png");
    info.analyticsAction = QStringLiteral("PluginMixer");
    info.analyticsLabel = QStringLiteral("SoundboardStop");
    info.connectInConstructor = false; // at the end of init
    return info;
}
} // namespace

const QString PluginSoundBoardStop::kCategory = QStringLiteral("com.quorvex.mixer.soundboard.stop");

PluginSoundBoardStop::PluginSoundBoardStop(QObject *parent)
    : ButtonPlugin(new WidgetIconSoundBoardStop, new WidgetPropertySoundBoardStop, stopInfo())
{
    Q_UNUSED(parent)
}

PluginSoundBoardStop::~PluginSoundBoardStop() = default;

bool PluginSoundBoardStop::init(const QString &id)
{
    // If the base init fails, no signal is wired and no connection is opened.
    if (!ButtonPlugin::init(id))
        return false;
    connect(&m_delegate, &KdMixerPluginDelegate::response, this, &PluginSoundBoardStop::response);
    m_delegate.connectToServer();
    return true;
}

void PluginSoundBoardStop::triggered()
{
    // Must match kStopSubject in the player, which subscribes to this exact subject.
    m_delegate.subjectSendMessage(QStringLiteral("remote.subject.sound.board.stop"));
}

void PluginSoundBoardStop::response(const QJsonObject &frame)
{
    const QString task = frame.value(QStringLiteral("task")).toString();
    if (task == QLatin1String("remote.command.register.to.server"))
        qDebug() << "KdRemoteCommands::kRegisterToServer";
    else if (task == QLatin1String("remote.command.subscribe.subject"))
        qDebug() << "KdRemoteCommands::kSubscribeSubject";
    else if (task == QLatin1String("remote.command.subject.message"))
        qDebug() << "KdRemoteCommands::kSubjectMessage";
}

// Every answer is rejected; the button has no state to show.
bool PluginSoundBoardStop::stateFromAnswer(const QJsonObject &answer, bool &state)
{
    Q_UNUSED(answer)
    Q_UNUSED(state)
    return false;
}
