/*
 * Drives sound-board player and stop buttons through a ButtonFixture and checks what each action
 * causes. The factory installed once per run hands every player button a RecordingSoundPlayer,
 * appended to g_players in creation order, so makePlayer can find the double a new button made by
 * its index. Tests send key events, emit page signals or work the page's widgets, then compare the
 * double's recorded calls, the ExecuteWidget analytics reports, the frames forwarded to the device
 * and the set.settings payloads sent. Stop buttons reach the players through the hub's stop
 * subject, so makePlayer waits for each player's subscription before returning it.
 */
#include "ButtonConformance.h"

#include "platform/RecordingSoundPlayer.h"
#include "plugins/QrvMixer/MaskedKeyFace.h"
#include "plugins/QrvMixer/PluginSoundBoardPlayer.h"
#include "plugins/QrvMixer/PluginSoundBoardStop.h"
#include "plugins/QrvMixer/WidgetPropertySoundBoardPlayer.h"
#include "settings/SettingsPathProvider.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace {
// The event sent for a key press, the hub subject both button kinds share, and the forwarded task
// that carries a key's LED level.
const char *const kTriggered = "qrv.kd.plugin.event.app.triggered";
const char *const kStopSubject = "remote.subject.sound.board.stop";
const char *const kLevelTask = "remote.command.update.function.key.led.level";

// QPointer entries turn null when a player is destroyed, so g_players never holds a dangling
// pointer across tests.
QList<QPointer<RecordingSoundPlayer>> g_players;

using Reports = QList<QPair<QString, QString>>; // (action, label) of "ExecuteWidget"

// Reduces the recorded ExecuteWidget reports to (action, label) pairs, in the order they were
// recorded.
Reports executed()
{
    Reports list;
    for (const auto &data : reports("ExecuteWidget"))
        list << qMakePair(data.action, data.label);
    return list;
}

// Keeps only the forwarded frames whose "task" equals the given task, in forwarding order.
QList<QJsonObject> framesOf(const ButtonFixture &f, const QString &task)
{
    QList<QJsonObject> frames;
    for (const QJsonObject &frame : f.forwarded)
        if (frame.value("task").toString() == task)
            frames << frame;
    return frames;
}

// The payloads the buttons asked the application to store.
QList<QJsonObject> storedPayloads(const ButtonFixture &f)
{
    // Only events of type set.settings count; their payloads are kept in the order sent.
    QList<QJsonObject> payloads;
    for (const QJsonObject &sent : f.sent) {
        const QJsonObject event = sent.value("event").toObject();
        if (event.value("type").toString() == "qrv.kd.plugin.event.set.settings")
            payloads << event.value("payload").toObject();
    }
    return payloads;
}
} // namespace

// The sound-board player and stop buttons with the player's test double and the real hub.
class TestSoundBoard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void playModes_data();
    void playModes();
    void decodeFailureLeavesTheButtonStopped_data();
    void decodeFailureLeavesTheButtonStopped();
    void fileCheckAtTheHub();
    void restoredWithAFileSendsNoLevel();
    void storedPayloadKeepRules_data();
    void storedPayloadKeepRules();
    void stopButtonStopsEveryPlayingPlayer();
    void stopWithNoPlayer();
    void playModePickStopsAndReports();
    void volumeKeptFromEveryUserAction_data();
    void volumeKeptFromEveryUserAction();
    void faceGrabShowsTheMask();

private:
    // Creates a player button and waits until the hub has its subscription.
    RecordingSoundPlayer *makePlayer(ButtonFixture &f, const QString &id, const QJsonObject &stored);
    // One directory for the whole run holds the settings paths, the clip and any copies made of
    // it.
    QTemporaryDir m_dir;
    QString m_clip;
};

// The clip holds only four bytes. The recording double is what receives it, and the file checks
// below only need it to exist.
void TestSoundBoard::initTestCase()
{
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
    m_clip = m_dir.filePath("clip.wav");
    QFile clip(m_clip);
    QVERIFY(clip.open(QIODevice::WriteOnly));
    clip.write("RIFF");
    clip.close();
    // Every player gets the same two devices, dev-a at index 0 and dev-b at index 1. That is why
    // selecting index 1 in an output box means dev-b.
    PluginSoundBoardPlayer::setPlayerFactory([] {
        auto *player = new RecordingSoundPlayer;
        player->setDevices({ { "dev-a", "Speakers" }, { "dev-b", "Headset" } });
        g_players << player;
        return player;
    });
}

void TestSoundBoard::init()
{
    // Analytics reports are cleared at each test so that executed() and reports() see only the
    // current test's actions.
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
}

// Counts subscribers and players before creating the button. An empty stored object passes
// nullptr, so the button starts with no stored settings. After up to 5 s of waiting for one more
// stop-subject subscriber, g_players.value(made) is the double this button made, or null. Its
// calls are cleared so that setup calls never count. Every failure returns nullptr, which the
// callers QVERIFY.
RecordingSoundPlayer *TestSoundBoard::makePlayer(ButtonFixture &f, const QString &id, const QJsonObject &stored)
{
    const int before = f.hub.subscribers(kStopSubject).size();
    const int made = g_players.size();
    if (!f.create(PluginSoundBoardPlayer::kCategory, id, stored.isEmpty() ? nullptr : &stored))
        return nullptr;
    if (!QTest::qWaitFor([&] { return f.hub.subscribers(kStopSubject).size() == before + 1; }, 5000))
        return nullptr;
    RecordingSoundPlayer *sound = g_players.value(made);
    if (sound)
        sound->clearCalls();
    return sound;
}

// One set of rows for each mode 1..3 and each start state. A press always loads first ("setFile
// <clip>", then "setOutputDevice " with no device), then acts, then calls "setVolume 100". Mode 2
// always stops and plays ("Restart") and ends playing; modes 1 and 3 toggle. For example, mode 1
// playing gives setFile, setOutputDevice, stop, setVolume 100, and it ends stopped, reported as
// "Stop". A natural end (only while playing) replays in mode 3 alone. Broadcast, remove and file
// pick each call stop, even from stopped; an output pick also sets dev-b.
void TestSoundBoard::playModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("playing"); // the state before the event
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("playingAfter");
    QTest::addColumn<Reports>("reports");
    const QString load = "setFile %1";
    const QStringList loadCalls { load, "setOutputDevice " };
    const Reports none;
    const auto pressed = [](const QString &label) {
        return Reports { { "PluginMixerSoundboardPlayer", label }, { "PluginMixer", "SoundboardPlayer" } };
    };
    for (int mode : { 1, 2, 3 }) {
        for (bool playing : { false, true }) {
            const QString state = playing ? "playing" : "stopped";
            const QString row = QString("mode %1, %2, ").arg(mode).arg(state);
            QStringList trigger = loadCalls;
            Reports triggerReports;
            bool after;
            if (mode == 2) {
                trigger << "stop"
                        << "play";
                triggerReports = pressed("Restart");
                after = true;
            } else {
                trigger << (playing ? "stop" : "play");
                triggerReports = pressed(playing ? "Stop" : "Play");
                after = !playing;
            }
            trigger << "setVolume 100";
            QTest::newRow(qPrintable(row + "trigger"))
                << mode << playing << "trigger" << trigger << after << triggerReports;
            if (playing)
                QTest::newRow(qPrintable(row + "natural end"))
                    << mode << playing << "end" << (mode == 3 ? QStringList { "play" } : QStringList()) << (mode == 3)
                    << none;
            QTest::newRow(qPrintable(row + "stop broadcast"))
                << mode << playing << "broadcast" << QStringList { "stop" } << false << none;
            QTest::newRow(qPrintable(row + "will remove"))
                << mode << playing << "remove" << QStringList { "stop" } << false << none;
            QTest::newRow(qPrintable(row + "file pick"))
                << mode << playing << "file" << QStringList { "stop" } << false << none;
            QTest::newRow(qPrintable(row + "output pick"))
                << mode << playing << "output" << QStringList { "stop", "setOutputDevice dev-b" } << false << none;
        }
    }
}

// For a "playing" row, the button is pressed once first. Calls and reports are then cleared so
// only the event under test is compared.
void TestSoundBoard::playModes()
{
    QFETCH(int, mode);
    QFETCH(bool, playing);
    QFETCH(QString, event);
    QFETCH(QStringList, calls);
    QFETCH(bool, playingAfter);
    QFETCH(Reports, reports);
    ButtonFixture f;
    RecordingSoundPlayer *sound = makePlayer(f, "p", { { "filePath", m_clip }, { "playMode", mode } });
    QVERIFY(sound);
    auto *page = qobject_cast<WidgetPropertySoundBoardPlayer *>(f.page("p"));
    if (playing) {
        f.event("p", kTriggered);
        QVERIFY(sound->isPlaying());
    }
    sound->clearCalls();
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();

    QJsonObject reply;
    if (event == "trigger") {
        reply = f.event("p", kTriggered);
        QCOMPARE(reply.value("success").toString(), QString("test to show app trigger success message"));
    } else if (event == "end") {
        sound->finishNow();
    } else if (event == "broadcast") {
        f.hub.sendSubjectMessage(kStopSubject, QJsonObject { { "task", "remote.command.subject.message" } });
        // The broadcast travels through the hub asynchronously, so the stop call is polled for.
        QTRY_VERIFY(sound->calls().contains("stop"));
    } else if (event == "remove") {
        QCOMPARE(f.event("p", "qrv.will.remove"), QJsonObject());
    } else if (event == "file") {
        emit page->soundFileDidChange(m_clip);
    } else if (event == "output") {
        auto *box = page->findChild<QComboBox *>("cbOutput");
        box->setCurrentIndex(1);
        emit box->activated(1);
    }
    // Fills the clip path into the "setFile %1" entry.
    for (QString &call : calls)
        call = call.arg(m_clip);
    QCOMPARE(sound->calls(), calls);
    QCOMPARE(executed(), reports);

    // The state shows in what the next press does.
    sound->clearCalls();
    f.event("p", kTriggered);
    const QStringList next = sound->calls();
    // Mode 2 plays at every press. In the other modes the next press plays exactly when the event
    // left the button stopped.
    if (mode == 2)
        QVERIFY(next.contains("play"));
    else
        QCOMPARE(next.contains("play"), !playingAfter);
}

void TestSoundBoard::decodeFailureLeavesTheButtonStopped_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("play/stop") << 1;
    QTest::newRow("loop/stop: no endless retry") << 3;
}

// After one press from stopped, the first four calls are setFile, setOutputDevice, play and
// setVolume. mid(4) therefore sees only what came after failNow. The next press plays without a
// stop, which shows the failure left the button stopped.
void TestSoundBoard::decodeFailureLeavesTheButtonStopped()
{
    QFETCH(int, mode);
    ButtonFixture f;
    RecordingSoundPlayer *sound = makePlayer(f, "p", { { "filePath", m_clip }, { "playMode", mode } });
    QVERIFY(sound);
    f.event("p", kTriggered);
    sound->failNow();
    QTest::qWait(20);
    QVERIFY(!sound->calls().mid(4).contains("play")); // nothing started again after the failure
    sound->clearCalls();
    f.event("p", kTriggered); // heard at the first press after the failure, not the second
    QVERIFY(sound->calls().contains("play"));
    QVERIFY(!sound->calls().contains("stop"));
}

// Without a stored file the key is masked. Picking an existing file unmasks it, forwards one level
// frame of 100 and sends an Image.Color frame. Deleting the file and pressing again masks the key,
// shows the page status, plays nothing and forwards a second level frame of 0.
void TestSoundBoard::fileCheckAtTheHub()
{
    ButtonFixture f;
    RecordingSoundPlayer *sound = makePlayer(f, "p", {});
    QVERIFY(sound);
    auto *face = qobject_cast<MaskedKeyFace *>(f.face("p"));
    auto *page = qobject_cast<WidgetPropertySoundBoardPlayer *>(f.page("p"));
    // No file chosen yet: the key is grey, and its page says nothing is wrong.
    QVERIFY(face->isMasked());
    QVERIFY(!page->isStatusShown());

    const QString file = m_dir.filePath("picked.wav");
    QVERIFY(QFile::copy(m_clip, file));
    emit page->soundFileDidChange(file);
    QVERIFY(!face->isMasked());
    QVERIFY(!page->isStatusShown());
    QTRY_COMPARE(framesOf(f, kLevelTask).size(), 1);
    QCOMPARE(framesOf(f, kLevelTask)[0].value("level").toInt(), 100);
    QVERIFY(f.forwardedTasks().contains("remote.command.update.function.key.Image.Color"));

    QVERIFY(QFile::remove(file));
    QCOMPARE(f.event("p", "qrv.kd.plugin.event.key.down"), QJsonObject());
    QVERIFY(!face->isClicked());
    QVERIFY(face->isMasked());
    QVERIFY(page->isStatusShown());
    QCOMPARE(f.event("p", kTriggered), QJsonObject());
    QVERIFY(!sound->calls().contains("play"));
    QTRY_COMPARE(framesOf(f, kLevelTask).size(), 2);
    QCOMPARE(framesOf(f, kLevelTask)[1].value("level").toInt(), 0);
}

// Unlike a file picked on the page, a file restored from storage sends no level frame, even after
// will.appear and 150 ms of waiting.
void TestSoundBoard::restoredWithAFileSendsNoLevel()
{
    ButtonFixture f;
    RecordingSoundPlayer *sound = makePlayer(f, "p", { { "filePath", m_clip } });
    QVERIFY(sound);
    QVERIFY(!qobject_cast<MaskedKeyFace *>(f.face("p"))->isMasked());
    f.event("p", "qrv.kd.plugin.event.plugin.will.appear");
    QTest::qWait(150);
    QVERIFY(framesOf(f, kLevelTask).isEmpty());
}

// A play mode of 0 or none becomes 1, and a volume of -1 becomes 100. A restored output selects a
// box index only when it names a known device: dev-b gives 1, while an empty or unknown output
// gives -1.
void TestSoundBoard::storedPayloadKeepRules_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<int>("playMode");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("outputIndex");
    // A restored button without a device selects none: the stored (empty) output is shown.
    QTest::newRow("play mode 0 keeps 1") << QJsonObject { { "playMode", 0 } } << 1 << 100 << "" << -1;
    QTest::newRow("no play mode keeps 1") << QJsonObject { { "volume", 40 } } << 1 << 40 << "" << -1;
    QTest::newRow("volume -1 keeps 100") << QJsonObject { { "volume", -1 }, { "playMode", 2 } } << 2 << 100 << "" << -1;
    QTest::newRow("empty output keeps the current one") << QJsonObject { { "output", "" } } << 1 << 100 << "" << -1;
    QTest::newRow("a known device is selected") << QJsonObject { { "output", "dev-b" } } << 1 << 100 << "dev-b" << 1;
    QTest::newRow("an unknown device selects nothing")
        << QJsonObject { { "output", "gone-device" } } << 1 << 100 << "gone-device" << -1;
}

void TestSoundBoard::storedPayloadKeepRules()
{
    QFETCH(QJsonObject, stored);
    QFETCH(int, playMode);
    QFETCH(int, volume);
    QFETCH(QString, output);
    QFETCH(int, outputIndex);
    ButtonFixture f;
    stored.insert("filePath", m_clip);
    RecordingSoundPlayer *sound = makePlayer(f, "p", stored);
    QVERIFY(sound);
    auto *page = qobject_cast<WidgetPropertySoundBoardPlayer *>(f.page("p"));
    QCOMPARE(page->currentPlayData().toInt(), playMode);
    QCOMPARE(page->findChild<QComboBox *>("cbOutput")->currentIndex(), outputIndex);
    // Everything reaches the player at the next press.
    f.event("p", kTriggered);
    // Call 1 of a press is setOutputDevice with the stored output, passed on as stored even when
    // the device is unknown. The last call is the volume.
    QCOMPARE(sound->calls().value(1), "setOutputDevice " + output);
    QCOMPARE(sound->calls().last(), QString("setVolume %1").arg(volume));
    // A device list read again keeps the stored choice.
    f.event("p", "qrv.kd.plugin.event.device.did.connect");
    QTRY_VERIFY(sound->calls().count("getDeviceList") == 1);
    QCOMPARE(page->findChild<QComboBox *>("cbOutput")->currentIndex(), outputIndex);
}

// Three players: a in mode 1 and b in mode 3 are playing, c is stopped. The stop class is
// registered with a factory that captures the made button, so its hub client can be checked.
void TestSoundBoard::stopButtonStopsEveryPlayingPlayer()
{
    ButtonFixture f;
    RecordingSoundPlayer *a = makePlayer(f, "a", { { "filePath", m_clip } });
    RecordingSoundPlayer *b = makePlayer(f, "b", { { "filePath", m_clip }, { "playMode", 3 } });
    RecordingSoundPlayer *c = makePlayer(f, "c", { { "filePath", m_clip } });
    QVERIFY(a && b && c);
    PluginSoundBoardStop *stop = nullptr;
    f.host.registerPluginClass(PluginSoundBoardStop::kCategory, [&stop](const QString &) -> std::unique_ptr<KDPlugin> {
        auto made = std::make_unique<PluginSoundBoardStop>();
        stop = made.get();
        return made;
    });
    QVERIFY(f.create(PluginSoundBoardStop::kCategory, "s"));
    QVERIFY(stop);
    // The button's own side of its connection: the hub counts it before the button has read
    // the hub's answer, and a press sent before that is lost.
    QTRY_VERIFY(stop->hubClient().isConnected());
    // Four clients means the three players plus the stop button.
    QTRY_COMPARE(f.hub.clientCount(), 4);
    f.event("a", kTriggered);
    f.event("b", kTriggered);
    QVERIFY(a->isPlaying() && b->isPlaying() && !c->isPlaying());
    for (auto *sound : { a, b, c })
        sound->clearCalls();
    QCOMPARE(f.event("s", kTriggered).value("success").toString(), QString("test to show app trigger success message"));
    // Every player gets exactly one "stop", including c, which was not playing.
    QTRY_VERIFY(a->calls() == QStringList { "stop" } && b->calls() == QStringList { "stop" });
    QTRY_COMPARE(c->calls(), QStringList { "stop" });
    QVERIFY(!a->isPlaying() && !b->isPlaying());
    // Each one plays at its next press.
    for (const char *id : { "a", "b", "c" })
        f.event(id, kTriggered);
    QVERIFY(a->isPlaying() && b->isPlaying() && c->isPlaying());
}

// With no players the stop button still succeeds, shows the title "Stop", and reports one
// ExecuteWidget pair.
void TestSoundBoard::stopWithNoPlayer()
{
    ButtonFixture f;
    QVERIFY(f.create(PluginSoundBoardStop::kCategory, "s"));
    QCOMPARE(f.face("s")->title(), QString("Stop"));
    QCOMPARE(f.event("s", kTriggered).value("success").toString(), QString("test to show app trigger success message"));
    QCOMPARE(executed(), (Reports { { "PluginMixer", "SoundboardStop" } }));
}

// Choosing index 2 in cbPlay stores play mode 3 and stops the sound. It records one
// SettingPlayerAction report labelled "Loop/Stop" and sends exactly one settings message.
// QJsonObject keys come out sorted, so the full payload's eight keys compare in that order.
void TestSoundBoard::playModePickStopsAndReports()
{
    ButtonFixture f;
    RecordingSoundPlayer *sound = makePlayer(f, "p", { { "filePath", m_clip }, { "output", "dev-b" } });
    QVERIFY(sound);
    auto *page = qobject_cast<WidgetPropertySoundBoardPlayer *>(f.page("p"));
    f.event("p", kTriggered);
    QVERIFY(sound->isPlaying());
    f.sent.clear();
    auto *box = page->findChild<QComboBox *>("cbPlay");
    box->setCurrentIndex(2);
    emit box->activated(2);
    QVERIFY(!sound->isPlaying());
    const auto settings = reports("SettingPlayerAction");
    QCOMPARE(settings.size(), 1);
    QCOMPARE(settings[0].action, QString("PluginMixer"));
    QCOMPARE(settings[0].label, QString("Loop/Stop"));
    QCOMPARE(f.sent.size(), 1);
    const QJsonObject payload = f.sent[0].value("event").toObject().value("payload").toObject();
    QCOMPARE(payload.keys(),
        QStringList(
            { "filePath", "offImagePath", "offTitle", "onImagePath", "onTitle", "output", "playMode", "volume" }));
    QCOMPARE(payload.value("playMode").toInt(), 3);
    QCOMPARE(payload.value("output").toString(), QString("dev-b")); // the current item is taken
}

// Starting from 54, with the single step of 1 and page step of 10 that the numbers show: a track
// click or PageUp gives 64, one 120-unit wheel notch moves three steps to 57, and the right arrow
// gives 55. A drag only has to move off 54.
void TestSoundBoard::volumeKeptFromEveryUserAction_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("shown"); // -1: anywhere but the stored 54
    QTest::newRow("drag") << "drag" << -1;
    QTest::newRow("click on the track: a page step") << "track" << 64;
    QTest::newRow("wheel: three steps") << "wheel" << 57;
    QTest::newRow("arrow key") << "right" << 55;
    QTest::newRow("PageUp") << "pageup" << 64;
}

// Whatever moves the volume slider is stored and played as the value it shows, and comes
// back after a restart; a stored volume shown on the page writes nothing back.
void TestSoundBoard::volumeKeptFromEveryUserAction()
{
    QFETCH(QString, action);
    QFETCH(int, shown);
    ButtonFixture f;
    RecordingSoundPlayer *sound = makePlayer(f, "p", { { "filePath", m_clip }, { "volume", 54 } });
    QVERIFY(sound);
    auto *slider = f.page("p")->findChild<QSlider *>("sbVolume");
    QVERIFY(slider);
    QCOMPARE(slider->value(), 54);
    QVERIFY(storedPayloads(f).isEmpty());
    QVERIFY(sound->calls().isEmpty());

    // The handle's middle, and a point of the track well right of it.
    const int handle = 16;
    const int y = slider->height() / 2;
    const QPoint onHandle(QStyle::sliderPositionFromValue(0, 100, 54, slider->width() - handle) + handle / 2, y);
    const QPoint rightOfHandle(slider->width() - 4, y);
    if (action == "drag") {
        QTest::mousePress(slider, Qt::LeftButton, {}, onHandle);
        QVERIFY(slider->isSliderDown());
        // The move carries the left button as held, so the slider treats it as a continued drag of
        // the pressed handle.
        QMouseEvent move(QEvent::MouseMove, onHandle + QPoint(20, 0), slider->mapToGlobal(onHandle + QPoint(20, 0)),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, onHandle + QPoint(20, 0));
    } else if (action == "track") {
        QTest::mouseClick(slider, Qt::LeftButton, {}, rightOfHandle);
    } else if (action == "wheel") {
        QWheelEvent wheel(QPointF(onHandle), QPointF(slider->mapToGlobal(onHandle)), QPoint(), QPoint(0, 120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
    } else if (action == "right") {
        QTest::keyClick(slider, Qt::Key_Right);
    } else if (action == "pageup") {
        QTest::keyClick(slider, Qt::Key_PageUp);
    }
    const int volume = slider->value();
    if (shown < 0)
        QVERIFY(volume != 54);
    else
        QCOMPARE(volume, shown);

    // One change, one write, as a drag's step has always made.
    const QList<QJsonObject> stored = storedPayloads(f);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.last().value("volume").toInt(), volume);
    QCOMPARE(sound->calls(), QStringList { QString("setVolume %1").arg(volume) });
    sound->clearCalls();
    f.event("p", kTriggered);
    QCOMPARE(sound->calls().last(), QString("setVolume %1").arg(volume));

    // After a restart the stored payload brings the same value back, and showing it stores nothing.
    f.sent.clear();
    // The stored payload becomes the new button's settings. Showing its volume must write nothing
    // back.
    QVERIFY(makePlayer(f, "again", stored.last()));
    QCOMPARE(f.page("again")->findChild<QSlider *>("sbVolume")->value(), volume);
    QVERIFY(storedPayloads(f).isEmpty());
}

// A player with no file is masked. Its face is grabbed next to a plain face with the same image
// and title. At the play glyph, the plain face is strongly red and the masked one at least 60 less
// red.
void TestSoundBoard::faceGrabShowsTheMask()
{
    ButtonFixture f;
    QVERIFY(f.create(PluginSoundBoardPlayer::kCategory, "p"));
    ButtonKeyFace *face = f.face("p");
    ButtonKeyFace plain("Plain");
    plain.setImage(":/images/mainpage_btn_kd_soundboard_play.png");
    plain.setTitle("Player");
    const QImage unmasked = plain.grab().toImage();
    const QImage masked = face->grab().toImage();
    const QPoint glyph(75 + 30, 38); // the orange play triangle
    QVERIFY(qRed(unmasked.pixel(glyph)) > 200);
    QVERIFY(qRed(masked.pixel(glyph)) < qRed(unmasked.pixel(glyph)) - 60);
}

QTEST_MAIN(TestSoundBoard)
#include "tst_soundboard.moc"
