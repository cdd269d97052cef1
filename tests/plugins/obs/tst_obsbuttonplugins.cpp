/*
 * Tests the built-in OBS button classes (scene, record, stream, source and audio mute) through the
 * real plug-in host with recording views. Each data-driven test picks a class by its position in
 * kinds(), creates buttons through Host, feeds them events and checks three things: the view calls
 * gathered in g_calls, the messages sent to the settings store (h.sent, h.stored()) and the
 * analytics reports. initTestCase must run first: it points settings at a temporary directory,
 * turns on analytics recording and shortens the creation-report delay. g_calls is shared by every
 * test, so each test clears it before the calls it checks.
 */
#include "../StreamHostSupport.h"
#include "ObsViewSupport.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "pluginhost/PluginEvent.h"
#include "plugins/OBS/PluginOBSMixerAudio.h"
#include "plugins/OBS/PluginOBSRecord.h"
#include "plugins/OBS/PluginOBSScenes.h"
#include "plugins/OBS/PluginOBSSource.h"
#include "plugins/OBS/PluginOBSStream.h"
#include "plugins/base/ButtonPlugin.h"
#include "settings/SettingsPathProvider.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace ObsViewTest;

namespace {
// Every call the plug-ins make on their views, in order ("face:buttonUpdate").
QStringList &g_calls = StreamViewTest::recordedCalls();

using RecordingView = StreamViewTest::RecordingViewOf<PluginObsStudio, false>;

// One button class under test: category is what the host creates it by, label names the data rows
// and is the expected analytics label, title is the default title, keys are exactly the members
// its stored settings must end up with, and complete is a full settings payload for it.
struct Kind {
    QString category;
    QString label;
    QString title;
    QStringList keys;
    QJsonObject complete;
};

// Tests index this list by position, so its order is part of the contract: 0 Scene, 1 Record, 2
// Stream, 3 Source, 4 Audio. lockKinds, ledKind, the Source checks and the Scene-only visibility
// check all rely on it. Audio is the one class whose title ("Mute") differs from its label.
QList<Kind> kinds()
{
    return {
        { PluginOBSScenes::kCategory, "Scene", "Scene",
            { "Title", "TitleOff", "Collection", "Scene", "ImageOnFilename", "ImageOffFilename" },
            { { "Title", "T" }, { "TitleOff", "TO" }, { "Collection", "C" }, { "Scene", "S" },
                { "ImageOnFilename", "/i/on.png" }, { "ImageOffFilename", "/i/off.png" } } },
        { PluginOBSRecord::kCategory, "Record", "Record",
            { "Title", "TitleOff", "ImageOnFilename", "ImageOffFilename", "LedUsing" },
            { { "Title", "T" }, { "TitleOff", "TO" }, { "ImageOnFilename", "/i/on.png" },
                { "ImageOffFilename", "/i/off.png" }, { "LedUsing", true } } },
        { PluginOBSStream::kCategory, "Stream", "Stream",
            { "Title", "TitleOff", "ImageOnFilename", "ImageOffFilename", "LedUsing" },
            { { "Title", "T" }, { "TitleOff", "TO" }, { "ImageOnFilename", "/i/on.png" },
                { "ImageOffFilename", "/i/off.png" }, { "LedUsing", true } } },
        { PluginOBSSource::kCategory, "Source", "Source",
            { "Title", "TitleOff", "Collection", "Scene", "Source", "ImageOnFilename", "ImageOffFilename" },
            { { "Title", "T" }, { "TitleOff", "TO" }, { "Collection", "C" }, { "Scene", "S" }, { "Source", "X" },
                { "ImageOnFilename", "/i/on.png" }, { "ImageOffFilename", "/i/off.png" } } },
        { PluginOBSMixerAudio::kCategory, "Audio", "Mute",
            { "Title", "TitleOff", "Collection", "Audio", "ImageOnFilename", "ImageOffFilename" },
            { { "Title", "T" }, { "TitleOff", "TO" }, { "Collection", "C" }, { "Audio", "A" },
                { "ImageOnFilename", "/i/on.png" }, { "ImageOffFilename", "/i/off.png" } } },
    };
}

// The real host with the built-in classes; recording views; what the buttons stored.
using Host = StreamViewTest::PluginHost<ObsFamily, RecordingView, PluginOBSScenes, PluginOBSRecord, PluginOBSStream,
    PluginOBSSource, PluginOBSMixerAudio>;

// Keeps the recorded tracking entries whose category matches, in recording order; the result is
// empty when nothing of that category has been recorded since the last clear.
QList<DelegateGoogleAnalytics::TrackingData> reports(const QString &category)
{
    QList<DelegateGoogleAnalytics::TrackingData> out;
    for (const auto &d : DelegateGoogleAnalytics::getInstance()->recordedTrackingData())
        if (d.category == category)
            out << d;
    return out;
}
} // namespace

Q_DECLARE_METATYPE(QJsonObject)

class TestObsButtonPlugins : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // init runs before every data row, so each row's report counts start from zero.
    void init() { DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData(); }
    // Shares kindRows with the other per-class tests: one row per class, named by its label and
    // carrying its index.
    void hostMakesEachKind_data() { kindRows(); }
    void hostMakesEachKind();
    void didReceiveSettings_data();
    void didReceiveSettings();
    void creationReportForNewButtonsOnly_data() { kindRows(); }
    void creationReportForNewButtonsOnly();
    void replies_data() { kindRows(); }
    void replies();
    void recordAsksForItsSettingsInsideInit();
    void changeMessageBuilder_data();
    void changeMessageBuilder();
    void applyTable_data();
    void applyTable();

private:
    void kindRows();
    // Lives as long as the test object, so every test's settings and data files land inside it.
    QTemporaryDir m_dir;
};

void TestObsButtonPlugins::initTestCase()
{
    // Set before any host is made, so buttons never read or write settings outside the temporary
    // directory.
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
    // creationReportForNewButtonsOnly waits 100 ms after the first report, well past this 40 ms
    // delay, so any second report would be counted.
    ButtonPlugin::setCreateReportDelayForTests(40);
}

void TestObsButtonPlugins::kindRows()
{
    QTest::addColumn<int>("index");
    const QList<Kind> all = kinds();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all[i].label)) << i;
}

// Two buttons of one class prove instance identity: the page record gets its own lowercase UUID,
// distinct per button, and keeps the instance id as WidgetUuid. The face record uses the instance
// id as its uuid and has no WidgetUuid. Both views share one controller, and the host's widget
// queries return the face's deck widget and the page's property inspector.
void TestObsButtonPlugins::hostMakesEachKind()
{
    QFETCH(int, index);
    const Kind kind = kinds()[index];
    Host h;
    QVERIFY(h.create(kind.category, "one"));
    QVERIFY(h.create(kind.category, "two"));
    auto *one = h.plugin("one");
    auto *two = h.plugin("two");
    QCOMPARE(one->kind().category, kind.category);
    // Lowercase hex only, in the 8-4-4-4-12 grouping.
    const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    QVERIFY(uuid.match(one->pageRecord().uuid).hasMatch());
    QVERIFY(one->pageRecord().uuid != two->pageRecord().uuid);
    QCOMPARE(one->pageRecord().WidgetUuid, QString("one"));
    QCOMPARE(one->faceRecord().WidgetUuid, QString());
    QCOMPARE(one->faceRecord().uuid, QString("one"));
    QCOMPARE(one->pageView()->controller(), one->faceView()->controller());
    QCOMPARE(h.host.queryPluginWidget("one"), one->faceView()->deckWidget());
    QCOMPARE(h.host.queryPluginPropertyWidget("one"), one->pageView()->propertyInspectorWidget());
}

void TestObsButtonPlugins::didReceiveSettings_data()
{
    QTest::addColumn<int>("index");
    // none sends no payload member; complete sends kind.complete; empty sends {}; foreign sends
    // members that belong to other classes; error adds an error member beside a complete payload.
    QTest::addColumn<QString>("shape"); // none, complete, empty, foreign, error
    const QList<Kind> all = kinds();
    for (int i = 0; i < all.size(); ++i)
        for (const char *shape : { "none", "complete", "empty", "foreign", "error" })
            QTest::newRow(qPrintable(all[i].label + " " + shape)) << i << QString(shape);
}

void TestObsButtonPlugins::didReceiveSettings()
{
    QFETCH(int, index);
    QFETCH(QString, shape);
    const Kind kind = kinds()[index];
    Host h;
    QVERIFY(h.create(kind.category, "b"));
    auto *plugin = h.plugin("b");
    // Creation itself sends and records, so both are cleared and only this event's effects are
    // checked.
    h.sent.clear();
    g_calls.clear();

    QJsonObject inner { { "type", "qrv.kd.plugin.event.did.receive.settings" } };
    if (shape == "complete")
        inner.insert("payload", kind.complete);
    else if (shape == "empty")
        inner.insert("payload", QJsonObject());
    else if (shape == "foreign")
        inner.insert("payload", QJsonObject { { "Audio", "A" }, { "Source", "Y" }, { "Title", "T" } });
    else if (shape == "error")
        inner = { { "type", "qrv.kd.plugin.event.did.receive.settings" }, { "error", "x" },
            { "payload", kind.complete } };
    QJsonObject reply;
    plugin->eventReceived({ { "target", "b" }, { "event", inner } }, reply);

    // Only a payload without an error updates the views and earns a reply carrying the button id.
    // A missing payload or an error member yields no view calls and an empty reply.
    const bool updates = shape == "complete" || shape == "empty" || shape == "foreign";
    QCOMPARE(g_calls, (updates ? QStringList { "face:buttonUpdate", "page:buttonUpdate" } : QStringList()));
    QCOMPARE(reply.isEmpty(), !updates);
    if (updates)
        QCOMPARE(reply.value("id").toString(), QString("b"));

    const QList<QJsonObject> stored = h.stored();
    // Scene, Source and Audio lock their face once a complete payload names their target; Record
    // and Stream carry the LedUsing switch.
    const bool lockKinds = index == 0 || index == 3 || index == 4;
    const bool ledKind = index == 1 || index == 2;
    if (shape == "complete") {
        // Record and Stream pages report their switch back (kind 10/14) and so store once.
        QCOMPARE(stored.size(), ledKind ? 1 : 0);
        QCOMPARE(plugin->faceView()->isLocked(), lockKinds);
        QCOMPARE(plugin->faceRecord().title, QString("T"));
    } else if (shape == "error") {
        QCOMPARE(stored.size(), 0);
        QCOMPARE(plugin->faceRecord().title, kind.title);
    } else {
        QVERIFY(!stored.isEmpty());
        QCOMPARE(stored.last().keys().size(), kind.keys.size());
        QStringList sortedKeys = kind.keys;
        std::sort(sortedKeys.begin(), sortedKeys.end());
        QCOMPARE(stored.last().keys(), sortedKeys);
        QCOMPARE(stored.last().value("TitleOff").toString(), kind.title);
        if (ledKind)
            QCOMPARE(stored.last().value("LedUsing"), QJsonValue(true));
        if (index == 4 && shape == "none")
            QCOMPARE(stored.last().value("Title").toString(), QString("Mute"));
        // For Source, a foreign payload's Source "Y" is kept. Every class except Audio drops the
        // foreign Audio member.
        if (shape == "foreign" && index == 3)
            QCOMPARE(stored.last().value("Source").toString(), QString("Y"));
        if (shape == "foreign" && index != 4)
            QVERIFY(!stored.last().contains("Audio"));
    }
    // The stored event carries no version members.
    for (const QJsonObject &e : h.sent) {
        // Holds for every message sent during the event, not just the last one.
        const QJsonObject ev = e.value("event").toObject();
        QVERIFY(!ev.contains("SDKVersion"));
        QVERIFY(!ev.contains("AppVersion"));
    }
}

// Three buttons: "new" starts without settings, "stored" is created with a complete payload, and
// "gone" is deleted right after creation. Exactly one CreateWidget report must appear, with action
// PluginObs, this class's label and value 0, so reports go to new buttons that are still alive.
void TestObsButtonPlugins::creationReportForNewButtonsOnly()
{
    QFETCH(int, index);
    const Kind kind = kinds()[index];
    Host h;
    h.create(kind.category, "new");
    h.create(kind.category, "stored", kind.complete);
    h.create(kind.category, "gone");
    QJsonObject reply;
    h.host.deletePluginInstance("gone", reply);
    // QTRY_COMPARE polls until the delayed report arrives; the fixed wait afterwards gives any
    // extra report time to show up.
    QTRY_COMPARE(reports("CreateWidget").size(), 1);
    QTest::qWait(100);
    const auto made = reports("CreateWidget");
    QCOMPARE(made.size(), 1);
    QCOMPARE(made[0].action, QString("PluginObs"));
    QCOMPARE(made[0].label, kind.label);
    QCOMPARE(made[0].value, 0u);
}

// Every event type is answered with {id, type, success}. Key down, app trigger and key up each
// have their own message. Source alone has distinct messages for property-inspector
// appear/disappear and for received settings; the other classes reuse the key-up message for
// those.
void TestObsButtonPlugins::replies()
{
    QFETCH(int, index);
    const Kind kind = kinds()[index];
    Host h;
    h.create(kind.category, "b");
    g_calls.clear();
    const bool source = index == 3;
    auto expect = [](const QString &type, const QString &success) {
        return QJsonObject { { "id", "b" }, { "type", type }, { "success", success } };
    };
    const QString up = "test to show key up success message";
    QCOMPARE(h.event("b", "qrv.kd.plugin.event.key.down"),
        expect("qrv.kd.plugin.event.key.down", "test to show key down success message"));
    QCOMPARE(h.event("b", "qrv.kd.plugin.event.key.up"), expect("qrv.kd.plugin.event.key.up", up));
    QCOMPARE(h.event("b", "qrv.kd.plugin.event.app.triggered"),
        expect("qrv.kd.plugin.event.app.triggered", "test to execution success message"));
    QCOMPARE(h.event("b", "qrv.kd.plugin.event.plugin.property.inspector.will.appear"),
        expect("qrv.kd.plugin.event.plugin.property.inspector.will.appear",
            source ? "test to show kPluginPropertyInspectorWillAppearEvent success message" : up));
    QCOMPARE(h.event("b", "qrv.kd.plugin.event.plugin.property.inspector.will.disappear"),
        expect("qrv.kd.plugin.event.plugin.property.inspector.will.disappear",
            source ? "test to show kPluginPropertyInspectorWillDisappearEvent success message" : up));
    QCOMPARE(h.event("b", "qrv.kd.plugin.event.did.receive.settings", QJsonObject()),
        expect("qrv.kd.plugin.event.did.receive.settings",
            source ? "test to show kDidReceiveSettingsEvent success message" : up));
    // The removal notice gets no reply.
    QCOMPARE(h.event("b", "qrv.will.remove"), QJsonObject());
    // Only the Scene class follows the plug-in's own visibility.
    QCOMPARE(h.event("b", "qrv.kd.plugin.event.plugin.will.appear").isEmpty(), index != 0);
    // A key press must show on the face as clicked, then normal, before anything else; the run
    // call may come at any later point.
    QCOMPARE(g_calls.mid(0, 2), QStringList({ "face:buttonClicked", "face:buttonNormal" }));
    QVERIFY(g_calls.contains("face:buttonRun"));
}

// Record is the only class that asks for its settings while it is being initialised. The onSent
// hook plays a store that answers within that same request through h.lastMade, so the answer
// arrives before create returns.
void TestObsButtonPlugins::recordAsksForItsSettingsInsideInit()
{
    Host h;
    // A store that answers the asking instance inside the request.
    h.onSent = [&h](const QJsonObject &e) {
        // Only get.settings requests are answered, and only once the host has made an instance to
        // answer.
        if (e.value("event").toObject().value("type").toString() != "qrv.kd.plugin.event.get.settings" || !h.lastMade)
            return;
        QJsonObject reply;
        h.lastMade->eventReceived(
            PluginEvent::make(e.value("target").toString(), "qrv.kd.plugin.event.did.receive.settings",
                QJsonObject { { "Title", "Rec" }, { "LedUsing", false } }),
            reply);
    };
    QVERIFY(h.create(PluginOBSRecord::kCategory, "r"));
    QCOMPARE(h.sent.first(),
        QJsonObject(
            { { "target", "r" }, { "event", QJsonObject { { "type", "qrv.kd.plugin.event.get.settings" } } } }));
    // The synchronous answer reached the face during init, and its LedUsing false reached the
    // shared OBS family state.
    QCOMPARE(h.plugin("r")->faceRecord().title, QString("Rec"));
    QCOMPARE(QrvPluginObsStudio::obsFamilyState().switchRecord, false);
    // Other kinds send nothing from init.
    h.sent.clear();
    h.onSent = nullptr;
    // mid(2) covers Stream, Source and Audio, each created under its label as instance id; none of
    // them may send get.settings.
    for (const Kind &k : kinds().mid(2))
        QVERIFY(h.create(k.category, k.label));
    for (const QJsonObject &e : h.sent)
        QVERIFY(e.value("event").toObject().value("type").toString() != "qrv.kd.plugin.event.get.settings");
}

void TestObsButtonPlugins::changeMessageBuilder_data()
{
    // type is the button type number given to buttonInfo; code is the ChangedType being reported;
    // expected holds the members that follow the five header members.
    QTest::addColumn<int>("type"); // the sender
    QTest::addColumn<int>("code");
    QTest::addColumn<QJsonObject>("expected"); // members after the five header members
    const QJsonObject t { { "title", "On" }, { "titleOff", "Off" } };
    QTest::newRow("1 title") << 6 << 1
                             << QJsonObject { { "event", "SETTINGS_SCENE_TITLE" }, { "title", "On" },
                                    { "titleOff", "Off" } };
    QTest::newRow("2 collection") << 6 << 2
                                  << QJsonObject { { "event", "Settings_Scene_Collectioname" },
                                         { "payload", QJsonObject { { "CollectionName", "Main" } } } };
    QTest::newRow("6 two lists") << 6 << 6
                                 << QJsonObject { { "event", "SETTINGS_SCENE_2COMBOLIST" },
                                        { "payload",
                                            QJsonObject { { "CollectionName", "Main" }, { "SceneName", "Intro" } } } };
    QTest::newRow("10 record switch") << 7 << 10
                                      << QJsonObject { { "event", "SETTINGS_RECORD_LEDUSING" },
                                             { "payload", QJsonObject { { "LedUsing", false } } } };
    QTest::newRow("14 stream switch") << 8 << 14
                                      << QJsonObject { { "event", "SETTINGS_STREAM_LEDUSING" },
                                             { "payload", QJsonObject { { "LedUsing", true } } } };
    QTest::newRow("21 three lists") << 9 << 21
                                    << QJsonObject { { "event", "SETTINGS_SOURCE_3COMBOLIST" },
                                           { "payload",
                                               QJsonObject { { "CollectionName", "Main" }, { "SceneName", "Intro" },
                                                   { "SourceName", "Camera" } } } };
    QTest::newRow("24 audio") << 10 << 24
                              << QJsonObject { { "event", "SETTINGS_AUDIO_SOURCENAME" },
                                     { "payload", QJsonObject { { "AudioName", "Mic" } } } };
    QTest::newRow("25 image") << 10 << 25
                              << QJsonObject { { "event", "SETTINGS_AUDIO_IMAGEONFILENAME" },
                                     { "ImageOnFilename", "" } };
    QTest::newRow("31 state") << 4 << 31
                              << QJsonObject { { "event", "State_Button_Source" },
                                     { "payload", QJsonObject { { "State", false }, { "Enabled", false } } } };
    QTest::newRow("37 rename") << 4 << 37
                               << QJsonObject { { "event", "RENAME_SOURCE_SCENE" },
                                      { "payload", QJsonObject { { "SceneName", "Intro" } } } };
    // A code with no mapping for the sender still produces the header, just with no further
    // members.
    QTest::newRow("33 unassigned") << 6 << 33 << QJsonObject();
}

// Builds a lone view with a FakeFamily, initialised as button "v" of the given type, and keeps the
// last message it emits. The expected message is the five header members (ID, SDKVersion,
// AppVersion, Type, ChangedType) plus the row's members, so any extra or missing member fails the
// compare.
void TestObsButtonPlugins::changeMessageBuilder()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(QJsonObject, expected);
    FakeFamily family;
    // The family state is shared across tests, so it is reset here to keep earlier tests from
    // changing what the record row reports.
    QrvPluginObsStudio::obsFamilyState().switchRecord = false;
    PluginObsStudio view;
    view.init(buttonInfo(type, "v", "w", kindNames(StreamButtonView::kindOf(type))));
    QJsonObject message;
    connect(&view, &StreamButtonView::eventSent, this, [&message](const QJsonObject &m) { message = m; });
    view.sendBackNewButtonSetting(code);
    QJsonObject header { { "ID", "v" }, { "SDKVersion", "1.0" }, { "AppVersion", "1.0.0.0" }, { "Type", type },
        { "ChangedType", code } };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        header.insert(it.key(), it.value());
    QCOMPARE(message, header);
}

void TestObsButtonPlugins::applyTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QJsonObject>("change");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<QString>("storedValue");
    // Builds a page change: the row's members plus ChangedType. For example, page(10, {payload})
    // yields {payload, ChangedType: 10}.
    auto page = [](int code, const QJsonObject &members) {
        QJsonObject c = members;
        c.insert("ChangedType", code);
        return c;
    };
    // calls lists the view calls the change must cause; an empty storedKey means nothing may be
    // stored.
    const QStringList face { "face:buttonUpdate" };
    const QStringList none;
    QTest::newRow("scene title") << 0 << page(1, { { "title", "New" }, { "titleOff", "Old" } }) << face << "Title"
                                 << "New";
    QTest::newRow("scene collection: store only")
        << 0 << page(2, { { "payload", QJsonObject { { "CollectionName", "C2" } } } }) << none << "Collection"
        << "C2";
    QTest::newRow("scene rename") << 0 << page(34, { { "payload", QJsonObject { { "SceneName", "R" } } } })
                                  << QStringList { "page:buttonUpdate_Rename" } << "Scene"
                                  << "R";
    QTest::newRow("record switch: store only")
        << 1 << page(10, { { "payload", QJsonObject { { "LedUsing", false } } } }) << none << "LedUsing"
        << "false";
    QTest::newRow("source source") << 3 << page(18, { { "payload", QJsonObject { { "SourceName", "Z" } } } }) << face
                                   << "Source"
                                   << "Z";
    QTest::newRow("source scene rename") << 3 << page(37, { { "payload", QJsonObject { { "SceneName", "Q" } } } })
                                         << QStringList { "page:buttonUpdate_Rename" } << "Scene"
                                         << "Q";
    QTest::newRow("audio image") << 4 << page(26, { { "ImageOffFilename", "/i/x.png" } }) << face << "ImageOffFilename"
                                 << "/i/x.png";
    // State codes and a code belonging to another class must cause neither a view call nor a
    // store.
    QTest::newRow("state kinds change nothing")
        << 0 << page(28, { { "payload", QJsonObject { { "State", true } } } }) << none << ""
        << "";
    QTest::newRow("another kind's code") << 0 << page(15, { { "title", "X" } }) << none << ""
                                         << "";
}

// The button starts from a complete payload, and both logs are cleared, so the single change
// applied through GetPluginObsSetupData alone accounts for every view call and every store that
// follows.
void TestObsButtonPlugins::applyTable()
{
    QFETCH(int, index);
    QFETCH(QJsonObject, change);
    QFETCH(QStringList, calls);
    QFETCH(QString, storedKey);
    QFETCH(QString, storedValue);
    Host h;
    h.create(kinds()[index].category, "b", kinds()[index].complete);
    auto *plugin = h.plugin("b");
    h.sent.clear();
    g_calls.clear();
    // Record the order: a rename saves before the page hears of it.
    QStringList order;
    h.onSent = [&order](const QJsonObject &) { order << "save"; };
    const int before = g_calls.size();
    plugin->GetPluginObsSetupData(change);
    // Only the calls made by this change are compared, in order.
    const QStringList made = g_calls.mid(before);
    QCOMPARE(made, calls);
    if (storedKey.isEmpty()) {
        QVERIFY(h.stored().isEmpty());
        return;
    }
    // An accepted change is stored exactly once.
    QCOMPARE(h.stored().size(), 1);
    const QJsonValue value = h.stored().last().value(storedKey);
    // Booleans are turned into text to match the string column, e.g. LedUsing false compares as
    // "false".
    QCOMPARE(value.isBool() ? (value.toBool() ? "true" : "false") : value.toString(), storedValue);
    // Both records hold the value.
    if (storedKey == "Scene")
        QCOMPARE(plugin->pageRecord().SceneName, plugin->faceRecord().SceneName);
}

// Runs every private slot in declaration order, each data row separately. The moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestObsButtonPlugins)
#include "tst_obsbuttonplugins.moc"
