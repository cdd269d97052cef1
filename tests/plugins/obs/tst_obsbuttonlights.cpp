/*
 * Checks the OBS views' traffic with the hub: the greeting subscriptions, LED level and delayed
 * colour frames, surround lights, the LED switch shared by pages, property-display locking,
 * forwarding of websocket info, and the authentication-fail flag. Every test first builds a
 * FakeFamily, so the views it then makes answer through FakeStreamControllers reached with
 * ViewPair::controller(). Timed checks use QTRY_ or a fixed qWait longer than the 200 ms colour
 * delay.
 */
#include "ObsViewSupport.h"

#include "../StreamHubLog.h"
#include "cloud/DelegateGoogleAnalytics.h"

#include <QCheckBox>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace ObsViewTest;

namespace {
using HubLog = StreamViewTest::HubLog;
const QString kLevel = "remote.command.update.function.key.led.level";
// Colour frames are filtered by this topic and the key's uuid.
const QString kColour = "remote.command.update.function.key.Image.Color";
} // namespace

class TestObsButtonLights : public QObject {
    Q_OBJECT
private slots:
    // Recording must be on before any test runs, so switchAcrossPages can read back the tracked
    // events.
    void initTestCase() { DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true); }
    void greeting_data();
    void greeting();
    void levels();
    void surroundLights();
    void switchAcrossPages();
    void propertyDisplay();
    void websocketInfo();
    void authenticationBeforeInitCompleted();
};

void TestObsButtonLights::greeting_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("display");
    // The display column says whether a property-display subscription is expected: yes for Scene,
    // Source and Audio, no for Record and Stream.
    QTest::newRow("scene") << 1 << true;
    QTest::newRow("record") << 2 << false;
    QTest::newRow("stream") << 3 << false;
    QTest::newRow("source") << 4 << true;
    QTest::newRow("audio") << 5 << true;
}

void TestObsButtonLights::greeting()
{
    QFETCH(int, kind);
    QFETCH(bool, display);
    FakeFamily family;
    HubLog log;
    ViewPair pair(kind, "k");
    // Each count of 2 is one request or subscription from the face and one from the page. Only one
    // view subscribes to property display.
    QTRY_COMPARE(log.of("remote.command.request.obs.websockets.info").size(), 2);
    QTRY_COMPARE(log.hub.subscribers("remote.subject.functionkey.slot").size(), 2);
    QTRY_COMPARE(log.hub.subscribers("remote.subject.obs.websockets.info").size(), 2);
    QCOMPARE(log.hub.subscribers("remote.subject.property.display").size(), display ? 1 : 0);
    // The face's level goes out; the page sends no light frame.
    QTRY_VERIFY(!log.levels("k").isEmpty());
    QVERIFY(log.levels(pair.page->uuid()).isEmpty());
    // 250 ms is longer than the 200 ms colour delay, so a colour frame from the page would have
    // arrived by now.
    QTest::qWait(250);
    QVERIFY(log.of(kColour, pair.page->uuid()).isEmpty());
}

void TestObsButtonLights::levels()
{
    FakeFamily family;
    HubLog log;
    auto face = std::make_unique<PluginObsStudio>();
    face->init(buttonInfo(2, "r", ""));
    // Asked before the connection opened: not lost, it goes out at the greeting.
    face->updateLED(false);
    QTRY_COMPARE(log.levels("r"), QList<int>({ 0 }));
    // Key up sends level 100. A repeated updateLED(false) afterwards adds no new level within 50
    // ms.
    face->buttonNormal(nullptr);
    QTRY_COMPARE(log.levels("r"), QList<int>({ 0, 100 }));
    face->updateLED(false);
    QTest::qWait(50);
    QCOMPARE(log.levels("r"), QList<int>({ 0, 100 }));
    // A slot push sends again.
    log.hub.sendSubjectMessage(
        "remote.subject.functionkey.slot", { { "task", "remote.command.query.functionkey.slot" } });
    QTRY_COMPARE(log.levels("r"), QList<int>({ 0, 100, 100 }));
    // Colour 200 ms after each update; none after the face is gone.
    QTRY_VERIFY(log.of(kColour, "r").size() >= 3);
    face->updateLED(false);
    // The client count is taken before the face goes, so the wait below can tell when its
    // connection has closed.
    const int clients = log.hub.clientCount();
    face.reset();
    // Frames the face wrote before it went may still be on their way: counted once its
    // connection closed, as they come before the close.
    QTRY_COMPARE(log.hub.clientCount(), clients - 1);
    const int colours = log.of(kColour, "r").size();
    // The 300 ms wait exceeds the 200 ms colour delay, so any colour still pending from the gone
    // face would show up.
    QTest::qWait(300);
    QCOMPARE(log.of(kColour, "r").size(), colours);
}

void TestObsButtonLights::surroundLights()
{
    FakeFamily family;
    HubLog log;
    ViewPair pair(2, "r");
    FakeStreamController *c = pair.controller();
    QTRY_VERIFY(pair.face->hubClient().isConnected());
    // The state reply goes only to the face, as the record-state reply would.
    auto state = [c](bool on) { c->replyFace({ { "reply", "ButtonRecordState" }, { "RecordButtonState", on } }); };
    // Two offs then an on give only false, true: the repeated false adds no entry.
    state(false);
    state(false);
    state(true);
    QTRY_COMPARE(log.surround("r"), QList<bool>({ false, true }));
    QCOMPARE(log.of("remote.command.update.function.key.led.App.Control").first().value("appName").toString(),
        QString("OBS"));
    // Switch off during the recording, on after it: false at the next reply.
    QrvPluginObsStudio::obsFamilyState().switchRecord = false;
    state(false);
    QrvPluginObsStudio::obsFamilyState().switchRecord = true;
    state(false);
    QTRY_COMPARE(log.surround("r"), QList<bool>({ false, true, false }));
    // Unusable after true: false.
    state(true);
    // ConnectionState true is how the fake reports a broken connection, so the light that was on
    // goes false.
    c->replyBoth({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    QTRY_COMPARE(log.surround("r"), QList<bool>({ false, true, false, true, false }));
    // Destroyed after true: false.
    c->replyBoth({ { "reply", "ObsConnectionState" }, { "ConnectionState", false } });
    state(true);
    QTRY_COMPARE(log.surround("r").size(), 6);
    pair.face.reset();
    QTRY_COMPARE(log.surround("r"), QList<bool>({ false, true, false, true, false, true, false }));
}

void TestObsButtonLights::switchAcrossPages()
{
    FakeFamily family;
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    // Two Record pairs. Only page a has the analytics delegate, so exactly one usage event is
    // expected.
    ViewPair a(2), b(2);
    a.page->SetDelegateGAPtr(DelegateGoogleAnalytics::getInstance());
    QSignalSpy sa(a.page.get(), &StreamButtonView::eventSent);
    QSignalSpy sb(b.page.get(), &StreamButtonView::eventSent);
    // The object name is looked up exactly as the page spells it.
    auto *boxA = a.page->propertyInspectorWidget()->findChild<QCheckBox *>("swicthLed");
    auto *boxB = b.page->propertyInspectorWidget()->findChild<QCheckBox *>("swicthLed");
    // Unchecking on page a unchecks page b too. Each page emits one event, and b's carries
    // LedUsing false.
    boxA->setChecked(false);
    QVERIFY(!boxB->isChecked());
    QCOMPARE(sa.size(), 1);
    QCOMPARE(sb.size(), 1);
    QCOMPARE(sb.first().first().toJsonObject().value("payload").toObject().value("LedUsing"), QJsonValue(false));
    const auto usage = DelegateGoogleAnalytics::getInstance()->recordedTrackingData();
    QCOMPARE(usage.size(), 1);
    QCOMPARE(usage.first().category, QString("SettingSurroundingLight"));
    // The tracked value is 0 for the light switched off.
    QCOMPARE(usage.first().value, 0u);
    // The value already held: nothing.
    boxA->setChecked(false);
    // Setting the same state again, by the box or by the slot directly, emits nothing more.
    a.page->onSwitchClick(Qt::Unchecked);
    QCOMPARE(sa.size(), 1);
}

void TestObsButtonLights::propertyDisplay()
{
    FakeFamily family;
    ViewPair pair(1, "k");
    FakeStreamController *c = pair.controller();
    auto push = [&pair](const QString &id) {
        pair.face->rccResponse({ { "task", "remote.command.query.property.display.item" }, { "id", id } });
    };
    // The count is taken first because the face may already have unlocked during setup.
    const int unlocks = c->unlocks;
    push("k"); // unlocked already: nothing
    QCOMPARE(c->unlocks, unlocks);
    // Another item's id locks the controller once. LEAVE_PROPERTY does not lock it again.
    push("other");
    QCOMPARE(c->locks, 1);
    push("LEAVE_PROPERTY");
    QCOMPARE(c->locks, 1);
    const int active = c->withMember("ActiveSetup").size();
    // Returning to the face's own id unlocks it and sends one ActiveSetup request.
    push("k");
    QCOMPARE(c->unlocks, unlocks + 1);
    QCOMPARE(c->withMember("ActiveSetup").size(), active + 1);
    QVERIFY(!pair.face->isLocked());
}

void TestObsButtonLights::websocketInfo()
{
    FakeFamily family;
    ViewPair pair(1);
    FakeStreamController *c = pair.controller();
    auto push = [&pair](const QJsonObject &params) {
        pair.face->rccResponse({ { "task", "remote.command.update.obs.websockets.info" }, { "params", params } });
    };
    QtMessageHandler previous = nullptr;
    // Static because the handler is a capture-less lambda turned into a function pointer, so it
    // cannot capture a local list.
    static QStringList logged;
    logged.clear();
    // The debug lines are what could leak it: have them written here whatever the run's rules.
    QLoggingCategory::setFilterRules("default.debug=true");
    previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { logged << m; });
    // The first answer is told even without a password: a sign-in waits for it.
    push({ { "port", -1 }, { "password", "" } });
    QVERIFY(c->ports.isEmpty());
    QCOMPARE(c->passwords, QStringList({ "" }));
    push({ { "port", 4455 }, { "password", "s3cret" } });
    QCOMPARE(c->ports, QList<int>({ 4455 }));
    QCOMPARE(c->passwords, QStringList({ "", "s3cret" }));
    // The same port and password again forwards nothing.
    push({ { "port", 4455 }, { "password", "s3cret" } });
    QCOMPARE(c->ports.size(), 1);
    QCOMPARE(c->passwords.size(), 2);
    // A missing password counts as empty. It differs from the last one told, so it is forwarded.
    push({ { "port", 4455 } });
    QCOMPARE(c->passwords, QStringList({ "", "s3cret", "" }));
    // What memory held while the keyring loaded, then the same text once it is final.
    push({ { "port", 4455 }, { "password", "s3cret" }, { "passwordFinal", false } });
    push({ { "port", 4455 }, { "password", "s3cret" }, { "passwordFinal", true } });
    QCOMPARE(c->passwords, QStringList({ "", "s3cret", "", "s3cret", "s3cret" }));
    // Pushes without passwordFinal were told as final (true); only the explicit false is recorded
    // as not final.
    QCOMPARE(c->finals, QList<bool>({ true, true, true, false, true }));
    qInstallMessageHandler(previous);
    // No debug or other message written during the pushes may contain the password text.
    QVERIFY(!logged.join('\n').contains("s3cret"));
}

void TestObsButtonLights::authenticationBeforeInitCompleted()
{
    FakeFamily family;
    ViewPair pair(1);
    // Probe scans are counted before the signal, so a redraw by the page shows as a rise.
    int pageScans = family.probe->scans;
    emit pair.controller()->NotifyObsAuthenticationFail(true);
    QVERIFY(pair.face->isAuthenticationFailed());
    QVERIFY(pair.page->isAuthenticationFailed());
    // Only the page redrew: the face still has its normal light state.
    QCOMPARE(pair.face->lightState(), 1);
    QVERIFY(family.probe->scans > pageScans);
}

QTEST_MAIN(TestObsButtonLights)
#include "tst_obsbuttonlights.moc"
