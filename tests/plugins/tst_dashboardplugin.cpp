/*
 * Exercises the mixer dashboard plug-in and its hub client in three ways. DelegateMixerDashboard
 * runs against FakeHub, a local QWebSocketServer on a free port that records every connection and
 * every text frame. The whole plug-in is wired to a RemoteCommandController hub through
 * ButtonFixture. PluginMixerDashboard is also driven directly with dispatchHubFrame and
 * eventReceived. Helpers build hub frames, plug-in events and mixer parameters with two decks of
 * six input volumes; the tests read results from the WidgetMixerDashboardIcon's knobs and from
 * eventSent, which carries each saved setting, and initTestCase points settings at a temporary
 * folder before any plug-in is built.
 */
#include "ButtonConformance.h"

#include "hub/DelegateMixerDashboard.h"
#include "plugins/QrvMixer/MixerDashboard/PemmoMixerOutputKnob.h"
#include "plugins/QrvMixer/MixerDashboard/PemmoMixerVolumeKnob.h"
#include "plugins/QrvMixer/MixerDashboard/PluginMixerDashboard.h"
#include "plugins/QrvMixer/MixerDashboard/WidgetMixerDashboardIcon.h"
#include "plugins/QrvMixer/MixerDashboard/WidgetMixerDashboardProperty.h"
#include "settings/SettingsPathProvider.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebSocketServer>

using namespace QrvMixerDashboard;

namespace {
// Compared verbatim with the text the client sends and with the hub's subscriber list, so a change
// to this string breaks both checks.
const char *const kParamsSubject = "remote.subject.audio.mixer.params";

// Hub frames name their kind under "method" and carry the data under "params"; dispatchHubFrame
// receives this shape for parameter updates and notifications alike.
QJsonObject frame(const QString &method, const QJsonObject &params)
{
    return QJsonObject { { "method", method }, { "params", params } };
}

// Every plug-in here is initialised with the id "d", so events are built for that context; the
// payload stays undefined unless one is given.
QJsonObject pluginEvent(const QString &type, const QJsonValue &payload = QJsonValue::Undefined)
{
    return PluginEvent::make("d", type, payload);
}

// Decks as the application sends them: deck number, output volume and six input volumes.
QJsonObject deck(int number, int volume, const QList<int> &inputs, bool muted = false)
{
    QJsonArray knobs;
    // Each input knob takes its list index as category and is muted exactly when its volume is 0,
    // so deck(0, 80, {0, 5}) gives category 0 muted and category 1 unmuted.
    for (int i = 0; i < inputs.size(); ++i)
        knobs.append(QJsonObject { { "category", i }, { "volume", inputs[i] }, { "muted", inputs[i] == 0 } });
    return QJsonObject { { "deck", number }, { "volume", volume }, { "muted", muted }, { "knobs", knobs } };
}

// deck_selected is always 0 here; mode 1 is the dual mix and 0 the single mix, as the data rows
// name them.
QJsonObject params(int mode, const QJsonArray &decks)
{
    return QJsonObject { { "mode", mode }, { "deck_selected", 0 }, { "decks", decks } };
}

// Reads the face's volume knobs in display order, so the list shows whichever deck's inputs the
// face currently displays.
QList<int> shownVolumes(WidgetMixerDashboardIcon *face)
{
    QList<int> volumes;
    for (PemmoMixerVolumeKnob *knob : face->volumeKnobs())
        volumes << knob->volume();
    return volumes;
}

// A loopback WebSocket server standing in for the hub.
struct FakeHub {
    QWebSocketServer server { "fake-hub", QWebSocketServer::NonSecureMode };
    QList<QWebSocket *> clients;
    QStringList received;
    int connections = 0;
    FakeHub()
    {
        // Port 0 lets the system pick a free port, which is then handed to KdOrvelAttr; each test
        // builds FakeHub before its client, so the port is in place when connectToServer runs.
        server.listen(QHostAddress::LocalHost, 0);
        KdOrvelAttr::getInstance()->setPort(server.serverPort());
        // Counting connections lets a test prove that no reconnect happened; frames are kept as
        // raw text so tests can compare the exact serialised JSON.
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            QWebSocket *client = server.nextPendingConnection();
            ++connections;
            clients << client;
            QObject::connect(
                client, &QWebSocket::textMessageReceived, [this](const QString &text) { received << text; });
        });
    }
};
} // namespace

// The mixer dashboard plug-in and its own hub client.
class TestDashboardPlugin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void clientBrokenFrames_data();
    void clientBrokenFrames();
    void clientOrderNoQueueNoReconnect();
    void withTheRealHub();
    void triggerSwapsAndSaves_data();
    void triggerSwapsAndSaves();
    void unsupportedVersionAndStoredLock();
    void volumeAndMuteRules_data();
    void volumeAndMuteRules();
    void peaksAndParams();
    void titleEditSavesReceivedSettingsDoNot();

private:
    // Lives as long as the test object, so the settings paths set in initTestCase stay valid for
    // every test function.
    QTemporaryDir m_dir;
};

void TestDashboardPlugin::initTestCase()
{
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
}

void TestDashboardPlugin::clientBrokenFrames_data()
{
    // Each row is text that is not a JSON object: an array, a bare string and a truncated object;
    // each must give exactly one error response.
    QTest::addColumn<QString>("text");
    QTest::newRow("a JSON array") << "[1, 2]";
    QTest::newRow("a bare string") << "\"hello\"";
    QTest::newRow("invalid text") << "{\"task\": ";
}

void TestDashboardPlugin::clientBrokenFrames()
{
    QFETCH(QString, text);
    FakeHub hub;
    DelegateMixerDashboard client;
    QSignalSpy responses(&client, &DelegateMixerDashboard::response);
    client.connectToServer();
    QTRY_COMPARE(hub.clients.size(), 1);
    // A short pause so the freshly accepted connection is settled before the hub sends on it.
    QTest::qWait(20);
    hub.clients[0]->sendTextMessage(text);
    QTRY_COMPARE(responses.size(), 1);
    // Waits again and checks the count is still 1, so a broken frame produces a single error
    // response and nothing repeated.
    QTest::qWait(50);
    QCOMPARE(responses.size(), 1);
    QCOMPARE(responses[0][0].toJsonObject(), QJsonObject({ { "error", "Content was broken" } }));
}

void TestDashboardPlugin::clientOrderNoQueueNoReconnect()
{
    FakeHub hub;
    DelegateMixerDashboard client;
    QSignalSpy responses(&client, &DelegateMixerDashboard::response);
    client.connectToServer();
    client.requestParams(); // not open yet: lost, not queued
    QTRY_COMPARE(hub.clients.size(), 1);
    // Once connected, nothing has arrived: the request made before the socket opened was dropped
    // rather than sent after opening.
    QTest::qWait(100);
    QVERIFY(hub.received.isEmpty());
    client.subscribeSubjects({ kParamsSubject });
    client.requestParams();
    // The texts are compared byte for byte; QJsonDocument writes keys in sorted order, which is
    // why "subjects" comes before "task" in the expected subscribe frame.
    QTRY_COMPARE(hub.received.size(), 2);
    QCOMPARE(hub.received[0],
        QString(R"({"subjects":["remote.subject.audio.mixer.params"],)"
                R"("task":"remote.command.subscribe.subjects"})"));
    QCOMPARE(hub.received[1], QString(R"({"task":"RequestMixerParams"})"));

    // Any JSON object frame is passed on as a response, in arrival order, whether it names a
    // "task" or a "method".
    hub.clients[0]->sendTextMessage(R"({"task":"first"})");
    hub.clients[0]->sendTextMessage(R"({"method":"second"})");
    QTRY_COMPARE(responses.size(), 2);
    QCOMPARE(responses[0][0].toJsonObject().value("task").toString(), QString("first"));
    QCOMPARE(responses[1][0].toJsonObject().value("method").toString(), QString("second"));

    // The hub goes: nothing more arrives and no new connection is tried.
    hub.clients[0]->close();
    // Gives the client time to notice the close; the request after it must neither open a second
    // connection (connections stays 1) nor yield another response.
    QTest::qWait(300);
    client.requestParams();
    QTest::qWait(300);
    QCOMPARE(hub.connections, 1);
    QCOMPARE(responses.size(), 2);
}

void TestDashboardPlugin::withTheRealHub()
{
    ButtonFixture f;
    // The application: answers the parameter request through the hub's push.
    QJsonObject current = params(1, { deck(0, 80, { 10, 20, 30, 40, 50, 60 }), deck(1, 70, { 1, 2, 3, 4, 5, 6 }) });
    // Answers like the application: whenever a RequestMixerParams task passes through the hub it
    // pushes `current`, captured by reference, so reassigning current below changes what the next
    // request receives.
    QObject::connect(&f.hub, &RemoteCommandController::eventDidDispatch, [&](QWebSocket *, const QJsonObject &r) {
        if (r.value("task").toString() == "RequestMixerParams")
            f.hub.setMixerParams(current, true);
    });
    QVERIFY(f.create(PluginMixerDashboard::kCategory, "d"));
    auto *face = qobject_cast<WidgetMixerDashboardIcon *>(f.host.queryPluginWidget("d"));
    QVERIFY(face);
    // The plug-in's first parameter request is forwarded once after creation, and it has
    // subscribed to the parameter subject.
    QTRY_COMPARE(f.forwarded.size(), 1);
    QCOMPARE(f.forwarded[0], QJsonObject({ { "task", "RequestMixerParams" } }));
    QCOMPARE(f.hub.subscribers(kParamsSubject).size(), 1);
    QVERIFY(!face->isEnabled()); // until a console connects
    // Volumes arrive even while the face is disabled; deck 0's six inputs are shown.
    QTRY_COMPARE(shownVolumes(face), QList<int>({ 10, 20, 30, 40, 50, 60 }));
    QVERIFY(!face->findChild<QWidget *>("widgetCreator")->isHidden()); // dual mix

    // From here on only deck 0, with every input raised by one, answers the next request.
    current = params(1, { deck(0, 80, { 11, 21, 31, 41, 51, 61 }) });
    QJsonObject reply;
    // A device connect event enables the face and makes the plug-in ask again, so a second request
    // is forwarded and the new volumes replace the old ones.
    f.host.sentEvent(PluginEvent::make("d", "qrv.kd.plugin.event.device.did.connect"), reply);
    QCOMPARE(reply, QJsonObject({ { "success", true } }));
    QVERIFY(face->isEnabled());
    QTRY_COMPARE(f.forwarded.size(), 2);
    QTRY_COMPARE(shownVolumes(face), QList<int>({ 11, 21, 31, 41, 51, 61 }));
}

void TestDashboardPlugin::triggerSwapsAndSaves_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("dual mix") << 1;
    QTest::newRow("single mix") << 0;
}

void TestDashboardPlugin::triggerSwapsAndSaves()
{
    QFETCH(int, mode);
    PluginMixerDashboard plugin;
    QVERIFY(plugin.init("d"));
    QSignalSpy sent(&plugin, &KDPlugin::eventSent);
    auto *face = qobject_cast<WidgetMixerDashboardIcon *>(plugin.pluginWidget());
    // Deck 0 is the creator mix and deck 1 the audience mix; with the lock on the creator, deck
    // 0's inputs are shown.
    plugin.dispatchHubFrame(frame("UpdateMixerParams",
        params(mode, { deck(0, 80, { 10, 20, 30, 40, 50, 60 }), deck(1, 70, { 1, 2, 3, 4, 5, 6 }) })));
    QCOMPARE(shownVolumes(face), QList<int>({ 10, 20, 30, 40, 50, 60 }));

    QJsonObject reply;
    // The trigger flips the locked knob from CREATOR to AUDIENCE and answers success.
    plugin.eventReceived(pluginEvent("qrv.kd.plugin.event.app.triggered"), reply);
    QCOMPARE(reply, QJsonObject({ { "success", true } }));
    QCOMPARE(plugin.lockedKnob(), AUDIENCE);
    // In dual mix the face switches to deck 1's inputs and the output knob at index 2 is marked
    // locked; in single mix the master view with deck 0 stays.
    if (mode == 1) {
        QCOMPARE(shownVolumes(face), QList<int>({ 1, 2, 3, 4, 5, 6 }));
        QVERIFY(face->outputKnobs().at(2)->isLocked());
    } else {
        QCOMPARE(shownVolumes(face), QList<int>({ 10, 20, 30, 40, 50, 60 })); // the master view stays
        QVERIFY(!face->findChild<QWidget *>("widgetMaster")->isHidden());
    }
    // Each trigger saves once. The envelope holds only event and target, and the payload keeps the
    // default title, input and output 0, locked_knob 2 for AUDIENCE and the mode as received.
    QCOMPARE(sent.size(), 1);
    const QJsonObject envelope = sent[0][0].toJsonObject();
    QCOMPARE(envelope.keys(), QStringList({ "event", "target" }));
    QCOMPARE(envelope.value("event").toObject().keys(), QStringList({ "payload", "type" }));
    QCOMPARE(envelope.value("event").toObject().value("payload").toObject(),
        QJsonObject({ { "title", "Mixer Dashboard" }, { "input", 0 }, { "output", 0 }, { "locked_knob", 2 },
            { "mixer_mode", mode } }));

    // A second trigger flips back to CREATOR, shows deck 0 again and saves locked_knob 1.
    plugin.eventReceived(pluginEvent("qrv.kd.plugin.event.app.triggered"), reply);
    QCOMPARE(plugin.lockedKnob(), CREATOR);
    QCOMPARE(shownVolumes(face), QList<int>({ 10, 20, 30, 40, 50, 60 }));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[1][0].toJsonObject().value("event").toObject().value("payload").toObject().value("locked_knob"),
        QJsonValue(1));
}

void TestDashboardPlugin::unsupportedVersionAndStoredLock()
{
    PluginMixerDashboard plugin;
    QVERIFY(plugin.init("d"));
    QSignalSpy sent(&plugin, &KDPlugin::eventSent);
    QJsonObject reply;
    // An unknown event type is answered "Unsupported" and leaves the lock alone.
    plugin.eventReceived(pluginEvent("qrv.kd.plugin.event.key.down"), reply);
    QCOMPARE(reply, QJsonObject({ { "error", "Unsupported" } }));
    QCOMPARE(plugin.lockedKnob(), CREATOR);
    reply = QJsonObject();
    // With a third argument of 2 the trigger is neither answered nor applied; with 1 it toggles
    // and saves, so one save in total.
    plugin.eventReceived(pluginEvent("qrv.kd.plugin.event.app.triggered"), reply, 2);
    QCOMPARE(reply, QJsonObject());
    QCOMPARE(plugin.lockedKnob(), CREATOR);
    plugin.eventReceived(pluginEvent("qrv.kd.plugin.event.app.triggered"), reply, 1);
    QCOMPARE(plugin.lockedKnob(), AUDIENCE);
    QCOMPARE(sent.size(), 1);

    // Stored values 0 and 5 both fall back to CREATOR while the title is still restored; only 2
    // selects AUDIENCE, as the last case shows.
    for (int stored : { 0, 5 }) {
        PluginMixerDashboard restored;
        QVERIFY(restored.init(
            "r", QJsonObject { { "payload", QJsonObject { { "locked_knob", stored }, { "title", "T" } } } }));
        QCOMPARE(restored.lockedKnob(), CREATOR);
        QCOMPARE(restored.title(), QString("T"));
    }
    PluginMixerDashboard restored;
    QVERIFY(restored.init("r", QJsonObject { { "payload", QJsonObject { { "locked_knob", 2 } } } }));
    QCOMPARE(restored.lockedKnob(), AUDIENCE);
}

void TestDashboardPlugin::volumeAndMuteRules_data()
{
    // lockedKnob is the raw value fed to Knob(...), 1 for CREATOR and 2 for AUDIENCE as the saved
    // payloads show; creatorMic is input 0 of the creator deck, whose mute state the first ring
    // knob shows.
    QTest::addColumn<int>("lockedKnob");
    QTest::addColumn<QJsonObject>("notification");
    QTest::addColumn<QList<int>>("shown"); // the six ring knobs' volumes
    QTest::addColumn<bool>("micMutedShown");
    QTest::addColumn<int>("creatorMic");
    QTest::addColumn<int>("creatorOutput");
    // Builds a volume notification naming the part, the knob number and the new volume.
    const auto volume = [](int part, int knob, int vol) {
        return frame("NotificationAudioMixerVolumeChanged", { { "part", part }, { "knob", knob }, { "vol", vol } });
    };
    // Knob numbers 3 to 8 address inputs 0 to 5 of the part's deck: part 1 knob 3 sets the creator
    // mic (input 0) to 0, which also shows as muted while the creator mix is on screen.
    QTest::newRow("creator mic to 0, creator shown")
        << 1 << volume(1, 3, 0) << QList<int> { 0, 20, 30, 40, 50, 60 } << true << 0 << 80;
    // The audience mix is on screen, so the ring still shows deck 1, yet the creator's mic volume
    // has dropped to 0.
    QTest::newRow("creator mic to 0, audience shown")
        << 2 << volume(1, 3, 0) << QList<int> { 1, 2, 3, 4, 5, 6 } << false << 0 << 80;
    // A knob number equal to the part number addresses that part's output: the creator output goes
    // from 80 to 33 and no input changes.
    QTest::newRow("knob equal to part: the output only")
        << 1 << volume(1, 1, 33) << QList<int> { 10, 20, 30, 40, 50, 60 } << false << 10 << 33;
    // Part 2 knob 8 is the audience deck's sixth input (8 − 3 = index 5), so only the last shown
    // value becomes 44.
    QTest::newRow("audience chat, audience shown")
        << 2 << volume(2, 8, 44) << QList<int> { 1, 2, 3, 4, 5, 44 } << false << 10 << 80;
    // Knob 9 lies past the six inputs, so nothing changes anywhere.
    QTest::newRow("knob out of range is ignored")
        << 1 << volume(1, 9, 44) << QList<int> { 10, 20, 30, 40, 50, 60 } << false << 10 << 80;
    // A mute notification sets the mute flag only; the mic volume stays 10.
    QTest::newRow("mute keeps the volume")
        << 1 << frame("NotificationAudioMixerMuted", { { "part", 1 }, { "knob", 3 }, { "muted", true } })
        << QList<int> { 10, 20, 30, 40, 50, 60 } << true << 10 << 80;
}

void TestDashboardPlugin::volumeAndMuteRules()
{
    QFETCH(int, lockedKnob);
    QFETCH(QJsonObject, notification);
    QFETCH(QList<int>, shown);
    QFETCH(bool, micMutedShown);
    QFETCH(int, creatorMic);
    QFETCH(int, creatorOutput);
    PluginMixerDashboard plugin;
    QVERIFY(plugin.init("d"));
    QSignalSpy sent(&plugin, &KDPlugin::eventSent);
    auto *face = qobject_cast<WidgetMixerDashboardIcon *>(plugin.pluginWidget());
    // The lock is set before parameters arrive so the face shows the matching mix as soon as they
    // do.
    plugin.updateLockedKnob(Knob(lockedKnob));
    plugin.dispatchHubFrame(frame("UpdateMixerParams",
        params(1, { deck(0, 80, { 10, 20, 30, 40, 50, 60 }), deck(1, 70, { 1, 2, 3, 4, 5, 6 }) })));
    plugin.dispatchHubFrame(notification);
    QCOMPARE(shownVolumes(face), shown);
    QCOMPARE(face->volumeKnobs().at(0)->isMuted(), micMutedShown);
    QCOMPARE(plugin.creatorInput(0).volume, creatorMic);
    QCOMPARE(plugin.creatorOutput().volume, creatorOutput);
    QVERIFY(sent.isEmpty()); // notifications are not saved
}

void TestDashboardPlugin::peaksAndParams()
{
    PluginMixerDashboard plugin;
    QVERIFY(plugin.init("d"));
    auto *face = qobject_cast<WidgetMixerDashboardIcon *>(plugin.pluginWidget());
    // Reads each volume knob's peak level in display order.
    const auto peaks = [face] {
        QList<int> list;
        for (PemmoMixerVolumeKnob *knob : face->volumeKnobs())
            list << knob->peak();
        return list;
    };
    // Builds a peak notification for one part; output is fixed at 9 and only the levels array is
    // checked below.
    const auto peak = [](int part, const QJsonArray &levels) {
        return frame("NotificationAudioMixerPeakUpdated", { { "part", part }, { "output", 9 }, { "levels", levels } });
    };
    // Single mix, and the locked knob is the audience: the master view with deck 0's inputs.
    plugin.updateLockedKnob(AUDIENCE);
    plugin.dispatchHubFrame(frame("UpdateMixerParams",
        params(0, { deck(0, 80, { 10, 20, 30, 40, 50, 60 }), deck(1, 70, { 1, 2, 3, 4, 5, 6 }) })));
    // Single mix shows the master widget and hides the audience widget even though the lock is on
    // the audience.
    QVERIFY(!face->findChild<QWidget *>("widgetMaster")->isHidden());
    QVERIFY(face->findChild<QWidget *>("widgetAudience")->isHidden());
    QCOMPARE(shownVolumes(face), QList<int>({ 10, 20, 30, 40, 50, 60 }));
    // The audience deck was taken in single mix and shows once dual mix is set.
    QCOMPARE(plugin.audienceInput(5).volume, 6);

    // In single mix, peaks for parts 1 and 2 leave the inputs at 0; only part 0 reaches them, and
    // levels beyond the six inputs are dropped.
    plugin.dispatchHubFrame(peak(1, { 5, 5, 5, 5, 5, 5 }));
    plugin.dispatchHubFrame(peak(2, { 6, 6, 6, 6, 6, 6 }));
    QCOMPARE(peaks(), QList<int>({ 0, 0, 0, 0, 0, 0 }));
    plugin.dispatchHubFrame(peak(0, { 1, 2, 3, 4, 5, 6, 7 })); // the seventh is ignored
    QCOMPARE(peaks(), QList<int>({ 1, 2, 3, 4, 5, 6 }));

    // Switching to dual mix by notification shows the audience widget with deck 1's stored inputs,
    // without new parameters.
    plugin.dispatchHubFrame(frame("NotificationAudioMixerModeChanged", { { "mode", 1 } }));
    QCOMPARE(plugin.mixerMode(), 1);
    QVERIFY(!face->findChild<QWidget *>("widgetAudience")->isHidden());
    QCOMPARE(shownVolumes(face), QList<int>({ 1, 2, 3, 4, 5, 6 }));
    // Dual mix: only the shown mix's peaks reach the inputs.
    plugin.dispatchHubFrame(peak(1, { 7, 7, 7, 7, 7, 7 }));
    // Part 1 is the creator mix, which is not on screen, so its peaks are ignored; part 2's peaks
    // replace the earlier values.
    QCOMPARE(peaks(), QList<int>({ 1, 2, 3, 4, 5, 6 }));
    plugin.dispatchHubFrame(peak(2, { 8, 8, 8, 8, 8, 8 }));
    QCOMPARE(peaks(), QList<int>({ 8, 8, 8, 8, 8, 8 }));

    // Replies to its own requests, hub errors and broken frames change nothing.
    plugin.dispatchHubFrame(QJsonObject { { "task", "RequestMixerParams" }, { "error", "No device" } });
    plugin.dispatchHubFrame(QJsonObject { { "error", "Content was broken" } });
    // The error frames above carry an "error" key and leave the shown volumes untouched.
    QCOMPARE(shownVolumes(face), QList<int>({ 1, 2, 3, 4, 5, 6 }));
}

void TestDashboardPlugin::titleEditSavesReceivedSettingsDoNot()
{
    PluginMixerDashboard plugin;
    QVERIFY(plugin.init("d"));
    QSignalSpy sent(&plugin, &KDPlugin::eventSent);
    auto *page = qobject_cast<WidgetMixerDashboardProperty *>(plugin.propertyWidget());
    QJsonObject reply;
    // Settings received from the host are applied (title, and lock 2 for AUDIENCE) and answered
    // success without any save being emitted.
    plugin.eventReceived(pluginEvent("qrv.kd.plugin.event.did.receive.settings",
                             QJsonObject { { "title", "Stored" }, { "locked_knob", 2 }, { "mixer_mode", 1 } }),
        reply);
    QCOMPARE(reply, QJsonObject({ { "success", true } }));
    QCOMPARE(plugin.title(), QString("Stored"));
    QCOMPARE(plugin.lockedKnob(), AUDIENCE);
    QVERIFY(sent.isEmpty());
    // Emitting the property page's title signal is the edit path; unlike received settings it
    // saves once, and the payload keeps locked_knob 2 and mixer_mode 1 from the received settings.
    emit page->pluginTitleChanged("Edited");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0][0].toJsonObject(),
        QJsonObject({ { "target", "d" },
            { "event",
                QJsonObject { { "type", "qrv.kd.plugin.event.set.settings" },
                    { "payload",
                        QJsonObject { { "title", "Edited" }, { "input", 0 }, { "output", 0 }, { "locked_knob", 2 },
                            { "mixer_mode", 1 } } } } } }));
}

// QTEST_MAIN builds a full application object when the widgets module is linked, which the
// dashboard widgets need.
QTEST_MAIN(TestDashboardPlugin)
#include "tst_dashboardplugin.moc"
