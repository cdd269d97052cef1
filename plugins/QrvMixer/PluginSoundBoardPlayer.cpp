/*
 * Plays a file through a SoundPlayer made by the test factory or, when none is set, a
 * LinuxSoundPlayer. m_playing is the button's own view of whether sound is running. init builds
 * the player, fills the page's mode and output lists, wires page and hub signals and then connects
 * to the server. The registration answer subscribes to the stop subject, and every subject message
 * after that stops playback. Presses act by m_playing and m_playMode, finished replays a loop, and
 * a failure, a file or setting change, a stop push or removal clears m_playing. checkFileIValid
 * runs on every event and updates face, colour and LED only when validity changes.
 */
#include "plugins/QrvMixer/PluginSoundBoardPlayer.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "platform/LinuxSoundPlayer.h"
#include "plugins/QrvMixer/WidgetIconSoundBoardPlayer.h"
#include "plugins/QrvMixer/WidgetPropertySoundBoardPlayer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

namespace {
Q_LOGGING_CATEGORY(lcSoundBoard, "orvel.plugins.soundboard")

const QString kTypeTriggered = QStringLiteral("qrv.kd.plugin.event.app.triggered");
const QString kTypeKeyUp = QStringLiteral("qrv.kd.plugin.event.key.up");
const QString kTypeKeyDown = QStringLiteral("qrv.kd.plugin.event.key.down");
const QString kTypeDeviceConnect = QStringLiteral("qrv.kd.plugin.event.device.did.connect");
const QString kTypeDeviceDisconnect = QStringLiteral("qrv.kd.plugin.event.device.did.disconnect");
const QString kTypeWillRemove = QStringLiteral("qrv.will.remove");
const QString kStopSubject = QStringLiteral("remote.subject.sound.board.stop");

// One factory shared by every player; an empty function means the real LinuxSoundPlayer is used.
PluginSoundBoardPlayer::PlayerFactory &playerFactory()
{
    static PluginSoundBoardPlayer::PlayerFactory factory;
    return factory;
}

ButtonPluginInfo playerInfo()
{
    ButtonPluginInfo info;
    info.offTitle = QStringLiteral("Player");
    info.offImage = QStringLiteral(":/images/mainpage_btn_kd_soundboard_play.png");
    info.analyticsAction = QStringLiteral("PluginMixer");
    info.analyticsLabel = QStringLiteral("SoundboardPlayer");
    info.connectInConstructor = false; // at the end of init
    return info;
}

// Indexed by play mode minus one: mode 1 is the first entry, mode 3 the last.
const char *const kPlayModes[] = {
    QT_TRANSLATE_NOOP("PluginSoundBoardPlayer", "LAB_SOUNDBOARD_ACTION_PLAYSTOP"),
    QT_TRANSLATE_NOOP("PluginSoundBoardPlayer", "LAB_SOUNDBOARD_ACTION_PLAYRESTART"),
    QT_TRANSLATE_NOOP("PluginSoundBoardPlayer", "LAB_SOUNDBOARD_ACTION_LOOPSTOP"),
};
} // namespace

const QString PluginSoundBoardPlayer::kCategory = QStringLiteral("com.quorvex.mixer.soundboard.player");

void PluginSoundBoardPlayer::setPlayerFactory(const PlayerFactory &factory)
{
    playerFactory() = factory;
}

PluginSoundBoardPlayer::PluginSoundBoardPlayer(QObject *parent)
    : ButtonPlugin(new WidgetIconSoundBoardPlayer, new WidgetPropertySoundBoardPlayer, playerInfo())
{
    Q_UNUSED(parent)
}

PluginSoundBoardPlayer::~PluginSoundBoardPlayer()
{
    // Deferred: the player may be inside one of its own signals.
    if (m_player) {
        m_player->stop();
        m_player->deleteLater();
    }
}

WidgetIconSoundBoardPlayer *PluginSoundBoardPlayer::face() const
{
    return static_cast<WidgetIconSoundBoardPlayer *>(m_face.data());
}

WidgetPropertySoundBoardPlayer *PluginSoundBoardPlayer::page() const
{
    return static_cast<WidgetPropertySoundBoardPlayer *>(m_page.data());
}

bool PluginSoundBoardPlayer::init(const QString &id)
{
    // Without face or page only the id is kept; m_player stays null, so presses, refreshes and
    // volume changes find no player.
    if (!m_face || !m_page) {
        m_id = id;
        return false;
    }
    // The factory is called in each init, so setPlayerFactory must come before init to take
    // effect.
    m_player = playerFactory() ? playerFactory()() : new LinuxSoundPlayer;
    connect(m_player.data(), &SoundPlayer::finished, this, &PluginSoundBoardPlayer::finished);
    connect(m_player.data(), &SoundPlayer::failed, this, &PluginSoundBoardPlayer::failed);
    // Title, pictures, the page's values and the wiring of the common signals.
    ButtonPlugin::init(id);
    // Each item's data is its mode number, which settingDidChange reads back with
    // currentPlayData().toInt().
    for (int mode = 1; mode <= 3; ++mode)
        page()->addPlayItem(QCoreApplication::translate("PluginSoundBoardPlayer", kPlayModes[mode - 1]), mode);
    // In identifier order; the first device becomes current by itself.
    QMap<QString, QString> devices;
    // Keys are device identifiers, stored as item data and in m_output; values are the displayed
    // names.
    m_player->getDeviceList(devices);
    for (auto it = devices.constBegin(); it != devices.constEnd(); ++it)
        page()->addOutputItem(it.value(), it.key());
    connect(page(), &WidgetPropertySoundBoardPlayer::volumeDidChange, this, &PluginSoundBoardPlayer::volumeDidChange);
    connect(
        page(), &WidgetPropertySoundBoardPlayer::soundFileDidChange, this, &PluginSoundBoardPlayer::soundFileDidChange);
    connect(
        page(), &WidgetPropertySoundBoardPlayer::reflashOutputList, this, &PluginSoundBoardPlayer::reflashOutputList);
    // Connected before connectToServer so the registration answer, which triggers the
    // subscription, has a receiver.
    connect(&m_delegate, &KdMixerPluginDelegate::response, this, &PluginSoundBoardPlayer::response);
    m_delegate.connectToServer();
    return true;
}

void PluginSoundBoardPlayer::fillPage()
{
    page()->setFilePath(m_filePath);
    page()->setCurrentPlayItem(m_playMode);
    page()->setVolume(m_volume);
    page()->setCurrentOutputItem(m_output);
}

void PluginSoundBoardPlayer::eventReceived(const QJsonObject &event, QJsonObject &reply)
{
    if (!event.contains(QStringLiteral("event")))
        return;
    // Rechecked on every event, so a file deleted or restored on disk is noticed at the next
    // event.
    checkFileIValid();
    const QString type = event.value(QStringLiteral("event")).toObject().value(QStringLiteral("type")).toString();
    if (type == kTypeTriggered || type == kTypeKeyUp || type == kTypeKeyDown) {
        if (!m_fileValid)
            return; // no file to play: no overlay, an empty reply
        // Key up and key down of a usable button fall through to the base handling below.
        if (type == kTypeTriggered) {
            triggered();
            reply.insert(QStringLiteral("success"), QStringLiteral("test to show app trigger success message"));
            report(QStringLiteral("ExecuteWidget"));
            return;
        }
    } else if (type == kTypeDeviceConnect || type == kTypeDeviceDisconnect) {
        // The device list is re-read kRefreshDelayMs (100 ms) after a device comes or goes, not at
        // once.
        QTimer::singleShot(kRefreshDelayMs, this, &PluginSoundBoardPlayer::reflashOutputList);
        return;
    } else if (type == kTypeWillRemove) {
        if (m_player)
            m_player->stop();
        m_playing = false;
        return;
    }
    ButtonPlugin::eventReceived(event, reply);
}

void PluginSoundBoardPlayer::reportPlayer(const QString &label)
{
    if (m_analytics)
        m_analytics->updateTrackingData(
            QStringLiteral("ExecuteWidget"), QStringLiteral("PluginMixerSoundboardPlayer"), label, 0);
}

void PluginSoundBoardPlayer::triggered()
{
    if (!m_player)
        return;
    // Every press loads the file again; loading stops the sound loaded before.
    m_player->setFile(m_filePath);
    m_player->setOutputDevice(m_output);
    // In modes 1 and 3 presses alternate: from stopped the first press plays and sets m_playing,
    // the second stops and clears it.
    if (m_playMode == 1 || m_playMode == 3) {
        const bool wasPlaying = m_playing;
        m_playing = !m_playing;
        if (wasPlaying) {
            m_player->stop();
            reportPlayer(QStringLiteral("Stop"));
        } else {
            m_player->play();
            reportPlayer(QStringLiteral("Play"));
        }
    } else if (m_playMode == 2) {
        // Mode 2 stops then plays on every press, so the sound starts from the beginning and
        // m_playing stays true.
        m_player->stop();
        m_player->play();
        m_playing = true;
        reportPlayer(QStringLiteral("Restart"));
    }
    // The new sound's volume, set once it has started.
    if (m_player)
        m_player->setVolume(m_volume);
}

void PluginSoundBoardPlayer::finished()
{
    // In mode 3 an end plays the sound again while the button still counts as playing. In any
    // other mode, or once stopped, the end clears m_playing so the next press plays.
    if (m_playMode == 3 && m_playing && m_player)
        m_player->play(); // loop: the state stays playing
    else
        m_playing = false;
}

void PluginSoundBoardPlayer::failed()
{
    // Nothing will be heard and no end will come: the next press must play, not stop.
    qCInfo(lcSoundBoard) << "[SoundBoardPlayer] the sound cannot be played; the button is stopped";
    m_playing = false;
}

void PluginSoundBoardPlayer::volumeDidChange(int volume)
{
    // Stored, applied to the running sound at once and saved with the profile.
    m_volume = volume;
    if (m_player)
        m_player->setVolume(volume);
    saveProfile();
}

void PluginSoundBoardPlayer::soundFileDidChange(const QString &path)
{
    // A new file stops the old sound and rechecks validity, so face and LED follow the new path at
    // once.
    if (m_player)
        m_player->stop();
    m_playing = false;
    m_filePath = path;
    checkFileIValid();
    saveProfile();
}

void PluginSoundBoardPlayer::settingDidChange()
{
    // Any page change stops playback; mode and output are then read from the page's current item
    // data.
    if (m_player)
        m_player->stop();
    m_playing = false;
    m_playMode = page()->currentPlayData().toInt();
    m_output = page()->currentOutputData().toString();
    if (m_player)
        m_player->setOutputDevice(m_output);
    saveProfile();
}

void PluginSoundBoardPlayer::reflashOutputList()
{
    if (!m_player || !m_page)
        return;
    // Rebuilt from scratch, then m_output is selected again.
    page()->clearOutputItem();
    QMap<QString, QString> devices;
    m_player->getDeviceList(devices);
    for (auto it = devices.constBegin(); it != devices.constEnd(); ++it)
        page()->addOutputItem(it.value(), it.key());
    page()->setCurrentOutputItem(m_output);
}

void PluginSoundBoardPlayer::checkFileIValid()
{
    // Example: an empty path gives false, yet the page line stays clear; a path to a deleted file
    // gives false and marks the page.
    const bool valid = !m_filePath.isEmpty() && QFileInfo::exists(m_filePath);
    // A chosen file that is gone is wrong; none chosen yet (a new button) is not.
    if (m_page)
        page()->setValid(valid || m_filePath.isEmpty());
    // m_fileValid starts true, so a new button with no file masks its face at the first check;
    // later checks with unchanged validity send nothing.
    if (valid == m_fileValid)
        return;
    m_fileValid = valid;
    if (m_face)
        face()->setValid(valid);
    m_delegate.updateFunctionKeyImageColor(m_id);
    // The LED is full (100) for a usable file and off (0) otherwise.
    m_delegate.updateFunctionKeyLedLevel(m_id, valid ? 100 : 0);
}

void PluginSoundBoardPlayer::response(const QJsonObject &frame)
{
    const QString task = frame.value(QStringLiteral("task")).toString();
    // Subscribing on the registration answer makes stop pushes reach this player.
    if (task == QLatin1String("remote.command.register.to.server")) {
        m_delegate.subscribeSubject(kStopSubject);
    } else if (task == QLatin1String("remote.command.subject.message")) {
        // The only subject this button hears: every push is a stop broadcast.
        if (m_player)
            m_player->stop();
        m_playing = false;
    }
}

bool PluginSoundBoardPlayer::stateFromAnswer(const QJsonObject &answer, bool &state)
{
    // Every answer is rejected; the playing state is kept locally in m_playing.
    Q_UNUSED(answer)
    Q_UNUSED(state)
    return false; // no state query
}

void PluginSoundBoardPlayer::readSettings(const QJsonObject &payload)
{
    // Missing or wrongly typed keys keep the current values. A playMode of 0, a volume of -1 and
    // an empty output count as absent, so {"volume":0} still sets the volume to 0.
    const QJsonValue file = payload.value(QStringLiteral("filePath"));
    if (file.isString()) {
        m_filePath = file.toString();
        checkFileIValid();
    }
    const int playMode = payload.value(QStringLiteral("playMode")).toInt(0);
    if (playMode != 0)
        m_playMode = playMode;
    const int volume = payload.value(QStringLiteral("volume")).toInt(-1);
    if (volume != -1)
        m_volume = volume;
    const QString output = payload.value(QStringLiteral("output")).toString();
    if (!output.isEmpty())
        m_output = output;
}

void PluginSoundBoardPlayer::writeSettings(QJsonObject &payload) const
{
    // All four keys are written, so readSettings restores each of them.
    payload.insert(QStringLiteral("filePath"), m_filePath);
    payload.insert(QStringLiteral("playMode"), m_playMode);
    payload.insert(QStringLiteral("volume"), m_volume);
    payload.insert(QStringLiteral("output"), m_output);
}
