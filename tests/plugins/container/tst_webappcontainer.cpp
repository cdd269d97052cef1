/*
 * Drives PluginContainer, its face widget and its property page against FakeHub. The tests check
 * what the container sends to the hub, the settings events it emits, what it passes through to its
 * page, the face's title, picture and mask, and the recorded usage reports. init() gives each test
 * function a fresh hub, and create() initialises a container and waits until its start-up frames,
 * the delayed colour request included, have reached that hub before clearing the hub's record.
 * Container logs every eventSent as saved and every eventPassThrough as passed. initTestCase()
 * sets the settings folder, the plug-in folder with its pictures, and report recording once for
 * the whole run.
 */
#include "WebAppTestSupport.h"

#include "pluginhost/WebPluginScheme.h"
#include "plugins/base/ButtonResources.h"
#include "plugins/container/PluginContainer.h"
#include "plugins/container/WidgetContainerIcon.h"
#include "plugins/container/WidgetContainerProperty.h"
#include "profiles/QrvMixerHelper.h"
#include "ui/IconFolder.h"
#include "ui/ModalRunner.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEngineView>

using namespace WebAppTest;

namespace {
// The category chooses the behaviour under test. Record and stream drive the surround lights and
// duration reports, source and mute report their state, and scene does neither.
const QString kRecord = QStringLiteral("com.quorvex.slobs.webapp.record");
const QString kStream = QStringLiteral("com.quorvex.slobs.webapp.stream");
const QString kSource = QStringLiteral("com.quorvex.slobs.webapp.source");
const QString kMute = QStringLiteral("com.quorvex.slobs.webapp.mute");
const QString kScene = QStringLiteral("com.quorvex.slobs.webapp.scene");

// The three hub tasks the tests count: key light level, surround-light control and function-key
// colour.
const QString kLedLevel = QStringLiteral("remote.command.update.function.key.led.level");
const QString kLedControl = QStringLiteral("remote.command.update.function.key.led.App.Control");
const QString kImageColor = QStringLiteral("remote.command.update.function.key.Image.Color");
// Later than the container's colour delay (100 ms), coarse timers' slack included.
constexpr int kColourDueMs = 150;

// Before the application object: the web engine learns our page scheme.
const bool g_scheme = (WebPluginScheme::registerScheme(), true);

// Wraps an event as the host sends it, addressed to w1. For example, hostEvent("t", {{"x", 1}})
// gives {target: "w1", event: {x: 1, type: "t"}}. A "type" in extra is overwritten.
QJsonObject hostEvent(const QString &type, const QJsonObject &extra = {})
{
    QJsonObject inner = extra;
    inner.insert("type", type);
    return QJsonObject { { "target", "w1" }, { "event", inner } };
}

// Builds a JSON-RPC page request for id w1. The tests send it with version 2, while version 1
// treats the object as a host event.
QJsonObject request(const QString &method, const QJsonObject &payload = {})
{
    return QJsonObject { { "jsonrpc", "2.0" }, { "method", method },
        { "params", QJsonObject { { "id", "w1" }, { "payload", payload } } } };
}

// One container with everything it sends recorded.
struct Container {
    PluginContainer plugin;
    QList<QJsonObject> saved;
    QList<QJsonObject> passed;

    Container()
    {
        // Every emitted event is kept in emission order, so counts taken before a call show
        // exactly what that call emitted.
        QObject::connect(&plugin, &KDPlugin::eventSent, [this](const QJsonObject &e) { saved.append(e); });
        QObject::connect(&plugin, &KDPlugin::eventPassThrough, [this](const QJsonObject &e) { passed.append(e); });
    }
    WidgetContainerIcon *face() { return qobject_cast<WidgetContainerIcon *>(plugin.pluginWidget()); }
    WidgetContainerProperty *page() { return qobject_cast<WidgetContainerProperty *>(plugin.propertyWidget()); }
    // Reads the inner "payload" of the last saved event. Calling it with nothing saved is not
    // allowed, since last() needs a non-empty list.
    QJsonObject lastSaved() const { return saved.last().value("event").toObject().value("payload").toObject(); }
};
} // namespace

// Each test function builds its own Container. Hub-facing tests go through create() so that
// start-up frames never leak into what they count.
class TestWebAppContainer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void newButtonSavesAtOnce();
    void restoredButtons_data();
    void restoredButtons();
    void withoutPluginInformationInitFails();
    void hostEvents_data();
    void hostEvents();
    void pageRequests();
    void stateMachine_data();
    void stateMachine();
    void hubFrames();
    void settingsPageSignals();

    void maskAlpha_data();
    void maskAlpha();
    void gifAndStillPictures();
    void pagesOnlyForHtmlInsidePluginFolders_data();
    void pagesOnlyForHtmlInsidePluginFolders();
    void propertyTitlesAndStates();
    void propertyPictureThroughTheBuilder();
    void propertyRecordsImagesWhenDestroyed();
    void pageCallIsJsonEncoded();

private:
    // Creates the container and waits for its hub connection; the hub's record then starts empty.
    bool create(Container &c, const QString &category, const QJsonValue &payload = QJsonValue::Undefined,
        bool keepGreeting = false);
    // Waits until every frame the container has sent so far has reached the hub.
    bool drain();

    QTemporaryDir m_dir;
    QString m_folder;
    // Replaced in init(), so each test function starts with a new server, no sockets and no
    // frames.
    std::unique_ptr<FakeHub> m_hub;
};

void TestWebAppContainer::initTestCase()
{
    // Referencing g_scheme keeps its initialiser, which registers the page scheme before the
    // application object exists.
    QVERIFY(g_scheme);
    QVERIFY(m_dir.isValid());
    // The settings path is set before the common settings file is created, so the file lands in
    // the temporary folder.
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.path() + "/settings"));
    CommonSettingController::getInstance()->createCommonSettingsFile();
    m_folder = m_dir.path() + "/plugin";
    QDir().mkpath(m_folder);
    writePictures(m_folder);
    initButtonResources();
    // Without recording enabled, reports() would find nothing to check.
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
}

void TestWebAppContainer::init()
{
    m_hub = std::make_unique<FakeHub>();
    QVERIFY(m_hub->listen());
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
}

bool TestWebAppContainer::drain()
{
    // The container answers a light-level query on the socket it sends everything else on, so
    // the answer arrives behind every earlier frame.
    const int before = m_hub->tasks(kLedLevel).size();
    // A slot query is answered with a light-level frame, which is what the wait below counts.
    m_hub->push({ { "task", "remote.command.query.functionkey.slot" } });
    // Requires strictly more light-level frames than before the query, so earlier answers do not
    // satisfy it.
    return waitUntil([&] { return m_hub->tasks(kLedLevel).size() > before; });
}

bool TestWebAppContainer::create(Container &c, const QString &category, const QJsonValue &payload, bool keepGreeting)
{
    // "js" pages: these tests need no page loaded.
    QJsonObject data { { "pluginInfo", pluginInfo(category, m_folder, "key.js", "property.js") } };
    // An undefined payload leaves the key out entirely, while an empty object is still inserted.
    // restoredButtons relies on this difference.
    if (!payload.isUndefined())
        data.insert("payload", payload);
    if (!c.plugin.init("w1", data))
        return false;
    // The colour request that follows the first picture goes out on a timer (and is dropped
    // while the hub is not yet connected). Timers fire in the order they fall due, so once a
    // later one has fired, that request is out, and a round trip brings it to the hub.
    QTimer later;
    later.setSingleShot(true);
    later.start(kColourDueMs);
    // The first light-level frame shows the container has connected and registered with the hub.
    if (!waitUntil([&] { return !m_hub->tasks(kLedLevel).isEmpty(); }))
        return false;
    if (!waitUntil([&] { return !later.isActive(); }) || !drain())
        return false;
    // With keepGreeting set, the subscription and greeting frames stay in the hub's record for
    // inspection.
    if (!keepGreeting)
        m_hub->frames.clear();
    return true;
}

// With no stored payload the button counts as new: it reports one creation and saves at once. The
// saved settings are built from the plug-in information: both titles "Record", the two state
// pictures, state 0, en_US and surround light on.
void TestWebAppContainer::newButtonSavesAtOnce()
{
    Container c;
    QVERIFY(create(c, kRecord));
    const auto created = reports("CreateWidget");
    QCOMPARE(created.size(), 1);
    QCOMPARE(created[0].action, QString("PluginWebApp"));
    QCOMPARE(created[0].label, kRecord);
    QCOMPARE(c.saved.size(), 1);
    QCOMPARE(c.saved[0],
        QJsonObject({ { "target", "w1" },
            { "event",
                QJsonObject { { "type", "qrv.kd.plugin.event.set.settings" },
                    { "payload",
                        QJsonObject { { "payload", QJsonObject() }, { "title", QJsonArray { "Record", "Record" } },
                            { "last_state", 0 }, { "language", "en_US" },
                            { "states",
                                QJsonArray { QJsonObject { { "Id", 0 }, { "Image", m_folder + "/off.png" } },
                                    QJsonObject { { "Id", 1 }, { "Image", m_folder + "/on.png" } } } },
                            { "aura_enable", true } } } } } }));
    QCOMPARE(c.face()->titleText(), QString("Record"));
    QCOMPARE(c.face()->iconFile(), m_folder + "/off.png");
    QVERIFY(!c.face()->picture().isNull());
    // The surround-light switch only for record and stream.
    QVERIFY(!c.page()->findChild<QCheckBox *>("ckbAuraSwitch")->isHidden());
}

// Each row gives the stored object, whether init saves, the face's title and picture, and the
// normalised settings object that results.
void TestWebAppContainer::restoredButtons_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QJsonObject>("settings");
    const QString off = m_folder + "/off.png";
    const QString on = m_folder + "/on.png";
    const QString custom = m_folder + "/custom.png";
    // custom.png exists and is kept as it is. gone.png is never written, so the state 1 picture
    // falls back to the plug-in's on.png.
    QImage(10, 10, QImage::Format_ARGB32).save(custom);

    const QJsonObject full { { "payload", QJsonObject { { "scene", "Main" } } }, { "title", QJsonArray { "Idle", "Live" } },
        { "last_state", 1 }, { "language", "zh_TW" }, { "aura_enable", false },
        { "states",
            QJsonArray { QJsonObject { { "Id", 0 }, { "Image", custom } },
                QJsonObject { { "Id", 1 }, { "Image", m_folder + "/gone.png" } } } } };
    QJsonObject fullSaved = full;
    fullSaved.insert("states",
        QJsonArray { QJsonObject { { "Id", 0 }, { "Image", custom } }, QJsonObject { { "Id", 1 }, { "Image", on } } });
    // last_state 1 picks the second title, "Live", and the fallen-back on.png. Nothing is saved
    // even though the stored states were repaired.
    QTest::newRow("restored; a vanished picture falls back") << full << false << "Live" << on << fullSaved;

    const QJsonObject fresh { { "payload", QJsonObject() }, { "title", QJsonArray { "Record", "Record" } },
        { "last_state", 0 }, { "language", "en_US" },
        { "states",
            QJsonArray { QJsonObject { { "Id", 0 }, { "Image", off } }, QJsonObject { { "Id", 1 }, { "Image", on } } } },
        { "aura_enable", true } };
    // An empty stored object behaves like a new button, saving once with the defaults, but it
    // reports no creation.
    QTest::newRow("empty stored object: a new button") << QJsonObject() << true << "Record" << off << fresh;

    // A title that is not an array becomes an empty list, so there is no title text. With no
    // states there is no picture. The missing language becomes "" and the surround light defaults
    // to on.
    QTest::newRow("title not an array, no states")
        << QJsonObject { { "title", "Record" }, { "last_state", 0 } } << false << "" << ""
        << QJsonObject { { "payload", QJsonObject() }, { "title", QJsonArray() }, { "last_state", 0 },
               { "language", "" }, { "states", QJsonArray() }, { "aura_enable", true } };
    // State 1 has no title, since only one is given, so the text is empty, yet its picture,
    // on.png, is still shown.
    QTest::newRow("state beyond the titles")
        << QJsonObject { { "title", QJsonArray { "Only" } }, { "last_state", 1 }, { "states", fresh.value("states") } }
        << false << "" << on
        << QJsonObject { { "payload", QJsonObject() }, { "title", QJsonArray { "Only" } }, { "last_state", 1 },
               { "language", "" }, { "states", fresh.value("states") }, { "aura_enable", true } };
    // A picture with state id 5 that matches no state in the plug-in information has no default to
    // fall back to. It stays stored as given, and the face shows no picture.
    const QJsonArray unknownState { QJsonObject { { "Id", 5 }, { "Image", m_folder + "/nowhere.png" } } };
    QTest::newRow("missing picture without a default")
        << QJsonObject { { "title", QJsonArray { "A" } }, { "states", unknownState } } << false << "A" << ""
        << QJsonObject { { "payload", QJsonObject() }, { "title", QJsonArray { "A" } }, { "last_state", 0 },
               { "language", "" }, { "states", unknownState }, { "aura_enable", true } };
}

void TestWebAppContainer::restoredButtons()
{
    QFETCH(QJsonObject, stored);
    QFETCH(bool, saves);
    QFETCH(QString, title);
    QFETCH(QString, icon);
    QFETCH(QJsonObject, settings);
    Container c;
    QVERIFY(create(c, kRecord, stored));
    // A button from a profile reports no creation, whether or not its object is empty.
    QCOMPARE(reports("CreateWidget").size(), 0);
    QCOMPARE(c.saved.size(), saves ? 1 : 0);
    QCOMPARE(c.face()->titleText(), title);
    QCOMPARE(c.face()->iconFile(), icon);
    // The settings object always holds the six keys, with missing ones filled as the rows show.
    QCOMPARE(c.plugin.settingsObject(), settings);
}

void TestWebAppContainer::withoutPluginInformationInitFails()
{
    Container c;
    // Empty plug-in information makes init fail, and nothing is saved.
    QVERIFY(!c.plugin.init("w1", QJsonObject { { "pluginInfo", QJsonObject() } }));
    QVERIFY(c.saved.isEmpty());
}

// Key up, key down and language events pass through unchanged with success. An incoming
// did.receive.settings is passed with the container's own stored payload instead of the one sent.
// Removal and device events answer Unsupported and pass nothing.
void TestWebAppContainer::hostEvents_data()
{
    QTest::addColumn<QJsonObject>("incoming");
    QTest::addColumn<QJsonObject>("passed");
    QTest::addColumn<QJsonObject>("reply");
    const QJsonObject ok { { "success", true } };
    const QJsonObject unsupported { { "error", "Unsupported" } };
    for (const char *type : { "qrv.kd.plugin.event.key.up", "qrv.kd.plugin.event.key.down", "qrv.set.language" })
        QTest::newRow(type) << hostEvent(type, { { "x", 1 } }) << hostEvent(type, { { "x", 1 } }) << ok;
    QTest::newRow("settings: the page's own object")
        << hostEvent("qrv.kd.plugin.event.did.receive.settings", { { "payload", QJsonObject { { "ignored", 1 } } } })
        << hostEvent("qrv.kd.plugin.event.did.receive.settings",
               { { "payload", QJsonObject { { "payload", QJsonObject { { "scene", "Main" } } } } } })
        << ok;
    QTest::newRow("removal") << hostEvent("qrv.will.remove") << QJsonObject() << unsupported;
    QTest::newRow("device") << hostEvent("qrv.kd.plugin.event.device.did.connect") << QJsonObject() << unsupported;
}

void TestWebAppContainer::hostEvents()
{
    QFETCH(QJsonObject, incoming);
    QFETCH(QJsonObject, passed);
    QFETCH(QJsonObject, reply);
    Container c;
    QVERIFY(create(c, kScene, QJsonObject { { "payload", QJsonObject { { "scene", "Main" } } } }));
    QJsonObject answer;
    c.plugin.eventReceived(incoming, answer);
    QCOMPARE(answer, reply);
    // An empty expected object means nothing may be passed through.
    QCOMPARE(c.passed, passed.isEmpty() ? QList<QJsonObject>() : QList<QJsonObject> { passed });
    QVERIFY(c.saved.isEmpty());
}

void TestWebAppContainer::pageRequests()
{
    Container c;
    QVERIFY(create(c, kScene, QJsonObject { { "title", QJsonArray { "A", "B" } } }));
    QJsonObject reply;
    // Alpha 0 gives a fully opaque mask (100%), so mask opacity runs opposite to alpha.
    c.plugin.eventReceived(request("plugin.set.style", { { "alpha", 0 } }), reply, 2);
    QCOMPARE(reply, QJsonObject({ { "success", true } }));
    QCOMPARE(c.face()->maskStyle(), QString("background-color: rgba(31, 31, 31, 100%);"));

    // The page's payload replaces the stored "payload" and is saved straight away.
    c.plugin.eventReceived(request("plugin.set.settings", { { "scene", "Second" } }), reply, 2);
    QCOMPARE(c.lastSaved().value("payload").toObject(), QJsonObject({ { "scene", "Second" } }));
    // Getting settings answers by passing the stored payload to the page as a host event.
    c.plugin.eventReceived(request("plugin.get.settings"), reply, 2);
    QCOMPARE(c.passed.last(),
        hostEvent("qrv.kd.plugin.event.did.receive.settings",
            { { "payload", QJsonObject { { "payload", QJsonObject { { "scene", "Second" } } } } } }));
    // These counts are taken before the parameter request. The check after the version-1 event
    // allows exactly one more pass and no save, so neither this request nor the unsupported one
    // passes or saves anything.
    const int passedBefore = c.passed.size();
    const int savedBefore = c.saved.size();
    c.plugin.eventReceived(request("plugin.get.slobs.param"), reply, 2);

    QJsonObject unknown;
    c.plugin.eventReceived(request("plugin.set.anything"), unknown, 2);
    QCOMPARE(unknown, QJsonObject({ { "error", "Unsupported method" } }));
    // Version 1 is a host event.
    QJsonObject asHost;
    c.plugin.eventReceived(hostEvent("qrv.kd.plugin.event.key.up"), asHost, 1);
    QCOMPARE(asHost, QJsonObject({ { "success", true } }));
    QCOMPARE(c.passed.size(), passedBefore + 1);
    QCOMPARE(c.saved.size(), savedBefore);

    // The hosting application's news sets the key light from its own status.
    m_hub->frames.clear();
    // Status 1 sets level 100 and status 0 sets level 0. The last two light-level frames are
    // checked in that order.
    c.plugin.eventReceived(request("plugin.notify.hosting.app.connection", { { "status", 1 } }), reply, 2);
    c.plugin.eventReceived(request("plugin.notify.hosting.app.connection", { { "status", 0 } }), reply, 2);
    QVERIFY(waitUntil([&] { return m_hub->tasks(kLedLevel).size() >= 2; }));
    const auto levels = m_hub->tasks(kLedLevel);
    QCOMPARE(levels[levels.size() - 2].value("level").toInt(), 100);
    QCOMPARE(levels.last().value("level").toInt(), 0);
}

// The clock advances 7 s after each state, so a duration report covers the time since the first
// state 1. For example, with lights off the states 1, 1, 0 give 14, because the repeated 1 does
// not restart timing. Source and mute report only the first state after a trigger. Without a
// trigger there are lights but no reports, and state 2 and the scene category give neither.
void TestWebAppContainer::stateMachine_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("triggered");
    QTest::addColumn<bool>("aura");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QStringList>("lights");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("record after a trigger") << kRecord << true << true << QList<int> { 1, 0 }
                                            << QStringList { "RECORD:on", "RECORD:off" }
                                            << QStringList { "RecordTime|" + kRecord + "|RecordDuration|7" };
    QTest::newRow("record without a trigger")
        << kRecord << false << true << QList<int> { 1, 0 } << QStringList { "RECORD:on", "RECORD:off" } << QStringList();
    QTest::newRow("record, lights off") << kRecord << true << false << QList<int> { 1, 1, 0 } << QStringList()
                                        << QStringList { "RecordTime|" + kRecord + "|RecordDuration|14" };
    QTest::newRow("stream after a trigger") << kStream << true << true << QList<int> { 1, 0 }
                                            << QStringList { "STREAM:on", "STREAM:off" }
                                            << QStringList { "StreamTime|" + kStream + "|StreamDuration|7" };
    QTest::newRow("source on") << kSource << true << true << QList<int> { 1, 0 } << QStringList()
                               << QStringList { "SetSourceState|" + kSource + "|On|0" };
    QTest::newRow("source off") << kSource << true << true << QList<int> { 0, 1 } << QStringList()
                                << QStringList { "SetSourceState|" + kSource + "|Off|0" };
    QTest::newRow("mute on") << kMute << true << true << QList<int> { 1 } << QStringList()
                             << QStringList { "SetAudioState|" + kMute + "|On|0" };
    QTest::newRow("mute off") << kMute << true << true << QList<int> { 0 } << QStringList()
                              << QStringList { "SetAudioState|" + kMute + "|Off|0" };
    QTest::newRow("state 2: no lights, no reports")
        << kRecord << true << true << QList<int> { 2 } << QStringList() << QStringList();
    QTest::newRow("scene: nothing") << kScene << true << true << QList<int> { 1, 0 } << QStringList() << QStringList();
}

void TestWebAppContainer::stateMachine()
{
    QFETCH(QString, category);
    QFETCH(bool, triggered);
    QFETCH(bool, aura);
    QFETCH(QList<int>, states);
    QFETCH(QStringList, lights);
    QFETCH(QStringList, expected);
    Container c;
    // A fixed clock installed before create() makes the durations exact multiples of 7 s.
    QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    c.plugin.setClock([&now] { return now; });
    QVERIFY(create(c, category, QJsonObject { { "aura_enable", aura }, { "title", QJsonArray { "a", "b" } } }));
    QJsonObject reply;
    if (triggered)
        c.plugin.eventReceived(hostEvent("qrv.kd.plugin.event.app.triggered"), reply);
    QCOMPARE(reports("ExecuteWidget").size(), triggered ? 1 : 0);
    // Start-up and trigger frames are dropped, so only frames caused by the state changes are
    // counted.
    m_hub->frames.clear();
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    const int savedBefore = c.saved.size();
    for (int state : states) {
        c.plugin.eventReceived(request("plugin.set.states", { { "state", state } }), reply, 2);
        QCOMPARE(c.plugin.currentState(), state);
        // States 0 and 1 show titles "a" and "b". State 2 has no title and shows nothing.
        QCOMPARE(c.face()->titleText(), state < 2 ? QString(state ? "b" : "a") : QString());
        now = now.addSecs(7);
    }
    // Every state is saved.
    QCOMPARE(c.saved.size(), savedBefore + states.size());
    QCOMPARE(c.lastSaved().value("last_state").toInt(), states.last());

    QStringList got;
    for (const auto &r : reports())
        got << QStringLiteral("%1|%2|%3|%4").arg(r.category, r.action, r.label).arg(r.value);
    QCOMPARE(got, expected);
    // Each state change asks for the function key's colour once its picture is shown.
    QVERIFY(waitUntil([&] { return m_hub->tasks(kImageColor).size() >= states.size(); }));
    QVERIFY(drain());
    QStringList seen;
    for (const QJsonObject &f : m_hub->tasks(kLedControl)) {
        const QJsonObject &p = f;
        QCOMPARE(p.value("appName").toString(), QString("SLOBS"));
        seen << p.value("functionName").toString() + (p.value("status").toBool() ? ":on" : ":off");
    }
    QCOMPARE(seen, lights);
    // Exactly one colour request per state, no more.
    QCOMPARE(m_hub->tasks(kImageColor).size(), states.size());
}

void TestWebAppContainer::hubFrames()
{
    Container c;
    // The greeting is kept, because this test checks the subscription frame.
    QVERIFY(create(c, kRecord, QJsonObject { { "last_state", 1 }, { "title", QJsonArray { "a", "b" } } }, true));
    // The greeting: subscriptions and the light level of the shown state.
    QVERIFY(waitUntil([&] { return !m_hub->tasks(kLedLevel).isEmpty(); }));
    QCOMPARE(m_hub->tasks("remote.command.subscribe.subjects").value(0).value("subjects").toArray(),
        QJsonArray({ "remote.subject.functionkey.slot", "remote.subject.streamlabs.token" }));
    // Stored state 1 gives the greeting a light level of 100.
    QCOMPARE(m_hub->tasks(kLedLevel).value(0).value("level").toInt(), 100);

    QJsonObject reply;
    c.plugin.eventReceived(request("plugin.set.states", { { "state", 0 } }), reply, 2);
    m_hub->frames.clear();
    // After switching to state 0, a slot query is answered with level 0.
    m_hub->push({ { "task", "remote.command.query.functionkey.slot" } });
    QVERIFY(waitUntil([&] { return !m_hub->tasks(kLedLevel).isEmpty(); }));
    QCOMPARE(m_hub->tasks(kLedLevel).value(0).value("level").toInt(), 0);

    // A token push without params changes nothing.
    const int passedBefore = c.passed.size();
    m_hub->push({ { "task", "remote.command.update.streamlabs.token" } });
    m_hub->push({ { "no task", 1 } });
    // Nothing is expected to happen, so the test waits a fixed time instead of a condition.
    settle();
    QCOMPARE(c.passed.size(), passedBefore);

    // Signed in with a token: the property page shows and the page learns the parameters.
    AccessTokenInfo info;
    info.userId = "42";
    info.accessToken = "acc";
    info.refreshToken = "ref";
    info.email = "member@example.com";
    info.expireOn = QDateTime::currentDateTimeUtc().addDays(1);
    // Signed in, with a stored token and port that differ from the ones pushed below.
    CommonSettingController::getInstance()->setAccessTokenInfo(info);
    CommonSettingController::getInstance()->setStreamlabsToken("tok-1", 59650);
    // Before the token push the page shows no web app.
    QVERIFY(!c.page()->isWebAppEnabled());
    m_hub->push({ { "task", "remote.command.update.streamlabs.token" },
        { "params", QJsonObject { { "token", "tok-2" }, { "port", 59651 } } } });
    QVERIFY(waitUntil([&] { return c.passed.size() == passedBefore + 1; }));
    // The pushed token and port are passed to the page as they arrive.
    QCOMPARE(c.passed.last(), hostEvent("qrv.set.slobs.param", { { "token", "tok-2" }, { "port", 59651 } }));
    QVERIFY(c.page()->isWebAppEnabled());
    // next() reads the stored values afresh.
    QCOMPARE(c.plugin.hub().token(), QString("tok-1"));
    // Global settings are reset so that later tests start signed out, with no token.
    CommonSettingController::getInstance()->setAccessTokenInfo(AccessTokenInfo());
    CommonSettingController::getInstance()->setStreamlabsToken(QString(), -1);
}

void TestWebAppContainer::settingsPageSignals()
{
    Container c;
    // Only state 0 has a picture entry, which the icon checks below depend on.
    QVERIFY(create(c, kRecord, QJsonObject { { "title", QJsonArray { "a", "b" } }, { "states", QJsonArray {
        QJsonObject { { "Id", 0 }, { "Image", m_folder + "/off.png" } } } } }));
    WidgetContainerProperty *page = c.page();
    // A title edit reaches the face at once and is saved into the title list at its index.
    emit page->titleChanged(0, "Idle");
    QCOMPARE(c.face()->titleText(), QString("Idle"));
    QCOMPARE(c.lastSaved().value("title").toArray(), QJsonArray({ "Idle", "b" }));
    const int saved = c.saved.size();
    // Index 2 lies beyond the two titles, so nothing is saved.
    emit page->titleChanged(2, "beyond");
    QCOMPARE(c.saved.size(), saved);

    // A state without a picture entry: ignored.
    emit page->iconChanged(1, m_folder + "/on.png");
    QCOMPARE(c.saved.size(), saved);
    QCOMPARE(reports("ChangeWidgetPicture").size(), 0);
    // A picture change for state 0 is shown, saved, and reported as "<category>.Off" with its file
    // type.
    emit page->iconChanged(0, m_folder + "/on.png");
    QCOMPARE(c.face()->iconFile(), m_folder + "/on.png");
    QCOMPARE(c.saved.size(), saved + 1);
    const auto pictures = reports("ChangeWidgetPicture");
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures[0].action, kRecord + ".Off");
    QCOMPARE(pictures[0].label, QString("PNG"));

    // Turning the surround light off is saved, reflected in the switch, and reported once with
    // label "Off".
    emit page->auraChanged(false);
    QCOMPARE(c.lastSaved().value("aura_enable").toBool(), false);
    QVERIFY(!page->findChild<QCheckBox *>("ckbAuraSwitch")->isChecked());
    const auto lights = reports("SettingSurroundingLight");
    QCOMPARE(lights.size(), 1);
    QCOMPARE(lights[0].label, QString("Off"));

    // The two buttons ask the hub for pages.
    m_hub->frames.clear();
    // Each button click sends the hub one frame of its own task.
    QTest::mouseClick(page->findChild<QPushButton *>("btnSettingPage"), Qt::LeftButton);
    QTest::mouseClick(page->findChild<QPushButton *>("btnSetLedInfo"), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return m_hub->frames.size() >= 2; }));
    QCOMPARE(m_hub->tasks("LaunchSettingPage").size(), 1);
    QCOMPARE(m_hub->tasks("remote.command.update.setting.loginpage").size(), 1);
}

// Pins the alpha-to-opacity mapping row by row. With no alpha, or no inner payload, the starting
// mask of 127 stays.
void TestWebAppContainer::maskAlpha_data()
{
    QTest::addColumn<QJsonObject>("style");
    QTest::addColumn<QString>("mask");
    const QString start = "background-color: rgba(31, 31, 31, 127);";
    QTest::newRow("0") << QJsonObject { { "payload", QJsonObject { { "alpha", 0 } } } }
                       << "background-color: rgba(31, 31, 31, 100%);";
    QTest::newRow("50") << QJsonObject { { "payload", QJsonObject { { "alpha", 50 } } } }
                        << "background-color: rgba(31, 31, 31, 50%);";
    QTest::newRow("100") << QJsonObject { { "payload", QJsonObject { { "alpha", 100 } } } }
                         << "background-color: rgba(31, 31, 31, 0%);";
    QTest::newRow("25") << QJsonObject { { "payload", QJsonObject { { "alpha", 25 } } } }
                        << "background-color: rgba(31, 31, 31, 0%);";
    QTest::newRow("no alpha") << QJsonObject { { "payload", QJsonObject { { "beta", 0 } } } } << start;
    QTest::newRow("no payload") << QJsonObject { { "alpha", 0 } } << start;
}

void TestWebAppContainer::maskAlpha()
{
    QFETCH(QJsonObject, style);
    QFETCH(QString, mask);
    WidgetContainerIcon face;
    // The starting mask before any style is applied.
    QCOMPARE(face.maskStyle(), QString("background-color: rgba(31, 31, 31, 127);"));
    face.setStyle(style);
    QCOMPARE(face.maskStyle(), mask);
    // The title lies above the mask.
    QCOMPARE(face.findChildren<QLabel *>().last()->objectName(), QString("lblTitle"));
}

void TestWebAppContainer::gifAndStillPictures()
{
    const QString gif = m_dir.filePath("anim.GIF");
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(gif);
    // The upper-case .GIF extension is still treated as an animation.
    QVERIFY(QFile::copy(":/images/mainpage_btn_kd_mute_off.gif", gif));
    WidgetContainerIcon face;
    face.setIcon(gif);
    QVERIFY(face.animation());
    QCOMPARE(face.animation()->state(), QMovie::Running);
    face.setIcon(m_folder + "/on.png");
    // A still picture stops the animation instead of leaving it running behind the picture.
    QCOMPARE(face.animation()->state(), QMovie::NotRunning);
    QVERIFY(!face.picture().isNull());
    // (75, 54) is the centre of the 150 x 108 on.png, so green here means on.png is the picture
    // shown.
    QCOMPARE(face.picture().toImage().pixelColor(75, 54), QColor(30, 200, 30));
    face.setIcon(gif);
    QCOMPARE(face.animation()->state(), QMovie::Running);
    // Going back to the animation restarts it from its first frame.
    QCOMPARE(face.animation()->currentFrameNumber(), 0);
    // Titles out of range show nothing.
    face.setTitleList({ "a" });
    // Asset id 3 has no title in a one-entry list, so the text is empty.
    face.setCurrentAssetId(3);
    QCOMPARE(face.titleText(), QString());
    face.setCurrentAssetId(0);
    QCOMPARE(face.titleText(), QString("a"));
}

void TestWebAppContainer::pagesOnlyForHtmlInsidePluginFolders_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("upper-case HTML") << "index.HTML";
    QTest::newRow("script") << "index.js";
    QTest::newRow("html outside a plug-in folder") << "index.html";
}

void TestWebAppContainer::pagesOnlyForHtmlInsidePluginFolders()
{
    QFETCH(QString, file);
    WidgetContainerIcon face;
    // The same file name is given to both the face and the page, each with a port for the page
    // connection.
    face.setPluginInfo({ { "UUID", "w1" }, { "CodePath", m_folder + "/" + file }, { "Port", 24171 } });
    WidgetContainerProperty page("w1");
    page.setPropertyInfo({ { "UUID", "w1" }, { "PropertyInspectorPath", m_folder + "/" + file }, { "Port", 24171 } });
    // Allows time for any page load to start, so its absence is meaningful.
    settle(300);
    // No page, no web engine view at all.
    QCOMPARE(face.view(), nullptr);
    QCOMPARE(page.view(), nullptr);
    QCOMPARE(face.pageCalls(), 0);
    QCOMPARE(page.pageCalls(), 0);
}

void TestWebAppContainer::propertyTitlesAndStates()
{
    WidgetContainerProperty page("w1");
    QSignalSpy titles(&page, &WidgetContainerProperty::titleChanged);
    // The last state is selected and its title shown, without any titleChanged signal.
    page.setTitleList({ "Idle", "Live" });
    auto *edit = page.findChild<QLineEdit *>("editPluginTitle");
    auto *preview = page.findChild<QLabel *>("lblImageText");
    QCOMPARE(page.selectedState(), 1);
    QCOMPARE(edit->text(), QString("Live"));
    QCOMPARE(titles.count(), 0);

    // Switching state only shows that state's title, again without emitting.
    QTest::mouseClick(page.findChild<QPushButton *>("btnOff"), Qt::LeftButton);
    QCOMPARE(page.selectedState(), 0);
    QCOMPARE(edit->text(), QString("Idle"));
    QCOMPARE(titles.count(), 0);
    edit->selectAll();
    QTest::keyClicks(edit, "Go");
    // Typing over the selection emits once per key: "G" and then "Go".
    QCOMPARE(titles.count(), 2);
    QCOMPARE(titles.last().at(0).toInt(), 0);
    QCOMPARE(titles.last().at(1).toString(), QString("Go"));
    QCOMPARE(preview->text(), QString("Go"));

    // Web view or "Go to Settings", and the surround-light row.
    page.setWebAppEnabled(true);
    QVERIFY(!page.findChild<QWidget *>("widgetWebView")->isHidden());
    QVERIFY(page.findChild<QLabel *>("lblWarning")->isHidden());
    page.setWebAppEnabled(false);
    QVERIFY(page.findChild<QWidget *>("widgetWebView")->isHidden());
    QVERIFY(!page.findChild<QPushButton *>("btnSettingPage")->isHidden());
    QSignalSpy aura(&page, &WidgetContainerProperty::auraChanged);
    // Setting the switch from code does not emit auraChanged.
    page.setAuraEnable(false);
    QCOMPARE(aura.count(), 0);
    page.setAuraVisible(false);
    QVERIFY(page.findChild<QWidget *>("widgetAura")->isHidden());
}

void TestWebAppContainer::propertyPictureThroughTheBuilder()
{
    WidgetContainerProperty page("w1");
    const QString old = IconFolder::path() + "/old-webapp.png";
    QDir().mkpath(IconFolder::path());
    QImage(150, 108, QImage::Format_ARGB32).save(old);
    // The state 1 picture lies in the icon folder, which makes it the file that is removed when
    // replaced.
    page.setIconAssets({ { 0, m_folder + "/off.png" }, { 1, old } });
    QSignalSpy changed(&page, &WidgetContainerProperty::iconChanged);
    QImage picture(300, 300, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    const QString chosen = m_dir.filePath("picked.png");
    picture.save(chosen);

    {
        // Cancelled choosers and builders change nothing.
        ModalRunner::ScopedFileAnswerer none([](const ModalRunner::FileRequest &) { return QStringList(); });
        // The chooser returns no file.
        page.onSelectIconFile();
        ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &) { return QStringList { chosen }; });
        ModalRunner::ScopedDialogAnswerer cancel([](QDialog *d) { d->reject(); });
        // A file is chosen but the builder dialog is rejected.
        page.onSelectIconFile();
    }
    QCOMPARE(changed.count(), 0);
    QVERIFY(QFile::exists(old));

    ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &) { return QStringList { chosen }; });
    // The builder is accepted by clicking its OK button.
    ModalRunner::ScopedDialogAnswerer builder(
        [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton); });
    QTest::mouseClick(page.findChild<QPushButton *>("btnSelect"), Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    // The new picture is reported for state 1, with a path inside the icon folder.
    QCOMPARE(changed[0].at(0).toInt(), 1);
    const QString built = changed[0].at(1).toString();
    QVERIFY(built.startsWith(IconFolder::path() + "/"));
    // The picture it replaced lay in the icon folder: gone.
    QVERIFY(!QFile::exists(old));
}

void TestWebAppContainer::propertyRecordsImagesWhenDestroyed()
{
    // Clears any entry for w9 left by an earlier run, so the comparison sees only this page's
    // pictures.
    QrvMixerHelper::maybeUnlessImages.remove("w9");
    {
        WidgetContainerProperty page("w9");
        page.setIconAssets({ { 1, m_folder + "/on.png" }, { 0, m_folder + "/off.png" } });
    }
    // Destruction records the pictures ordered by state id, even though they were given as 1 then
    // 0.
    QCOMPARE(QrvMixerHelper::maybeUnlessImages.value("w9"), QStringList({ m_folder + "/off.png", m_folder + "/on.png" }));
}

void TestWebAppContainer::pageCallIsJsonEncoded()
{
    // Quotes and parentheses in the id stay inside one JSON string literal, so the call keeps its
    // three arguments.
    const QString call = WebPluginScheme::pageCall(24171, "a'); alert(\"x\"); ('", "plugin.register.plugin", "t0k");
    QCOMPARE(call,
        QString(R"(connectOrvelSocket(24171, "a'); alert(\"x\"); ('", "plugin.register.plugin", "t0k"))"));
}

// Runs the test object with a full application object, which the widgets and web engine need.
QTEST_MAIN(TestWebAppContainer)
#include "tst_webappcontainer.moc"
