/*
 * Exercises the five Streamlabs button plug-in classes through the real plug-in system and through
 * a test host that records what each button sends and stores. The kinds() table drives the data
 * rows: an index selects a category, a label, default titles, the keys a stored settings object
 * must hold, and a payload that fills every key. Most tests create one button, clear the host's
 * sent list and the shared call log, deliver one event or change, then compare the ordered view
 * calls, the reply and the stored settings. initTestCase points settings at a temporary directory
 * before any button exists.
 */
#include "../StreamHostSupport.h"
#include "SlobsViewSupport.h"

#include "pluginhost/KdOrvelPluginSystem.h"
#include "pluginhost/PluginEvent.h"
#include "plugins/Streamlabs/PluginSLOBSMixerAudio.h"
#include "plugins/Streamlabs/PluginSLOBSRecord.h"
#include "plugins/Streamlabs/PluginSLOBSScene.h"
#include "plugins/Streamlabs/PluginSLOBSSource.h"
#include "plugins/Streamlabs/PluginSLOBSStream.h"
#include "settings/SettingsPathProvider.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace SlobsViewTest;

namespace {
// Every call the plug-ins make on their views, in order ("face:buttonUpdate").
QStringList &g_calls = StreamViewTest::recordedCalls();

using RecordingView = StreamViewTest::RecordingViewOf<PluginSlobs, true>;

// One button kind: the category it is created from, a label used as row name (and as page
// WidgetUuid when passed as the id), its default on and off titles, the keys its stored settings
// hold, and a payload giving every key a value.
struct Kind {
    QString category;
    QString label;
    QString title, titleOff;
    QStringList keys;
    QJsonObject complete;
};

// Tests refer to kinds by position, so the order matters: 0 Scene, 1 Record, 2 Stream, 3 Source, 4
// Audio. Audio is the only kind whose titles differ, Mute and Unmute.
QList<Kind> kinds()
{
    // The collection and scene entries shared by the Scene, Source and Audio payloads.
    const QString c = entry("Main", "c1"), s = entry("Intro", "s1");
    return {
        { PluginSLOBSScene::kCategory, "Scene", "Scene", "Scene",
            { "Title", "TitleOff", "Collection", "Scene", "ImageOnFilename", "ImageOffFilename" },
            { { "Title", "T" }, { "TitleOff", "TO" }, { "Collection", c }, { "Scene", s },
                { "ImageOnFilename", "/i/on.png" }, { "ImageOffFilename", "/i/off.png" } } },
        { PluginSLOBSRecord::kCategory, "Record", "Record", "Record",
            { "Title", "TitleOff", "ImageOnFilename", "ImageOffFilename", "LedUsing" },
            { { "Title", "T" }, { "TitleOff", "TO" }, { "ImageOnFilename", "/i/on.png" },
                { "ImageOffFilename", "/i/off.png" }, { "LedUsing", true } } },
        { PluginSLOBSStream::kCategory, "Stream", "Stream", "Stream",
            { "Title", "TitleOff", "ImageOnFilename", "ImageOffFilename", "LedUsing" },
            { { "Title", "T" }, { "TitleOff", "TO" }, { "ImageOnFilename", "/i/on.png" },
                { "ImageOffFilename", "/i/off.png" }, { "LedUsing", true } } },
        { PluginSLOBSSource::kCategory, "Source", "Source", "Source",
            { "Title", "TitleOff", "Collection", "Scene", "Source", "ImageOnFilename", "ImageOffFilename" },
            { { "Title", "T" }, { "TitleOff", "TO" }, { "Collection", c }, { "Scene", s },
                { "Source", entry("Camera", "i1") }, { "ImageOnFilename", "/i/on.png" },
                { "ImageOffFilename", "/i/off.png" } } },
        { PluginSLOBSMixerAudio::kCategory, "Audio", "Mute", "Unmute",
            { "Title", "TitleOff", "Collection", "Audio", "ImageOnFilename", "ImageOffFilename" },
            { { "Title", "T" }, { "TitleOff", "TO" }, { "Collection", c }, { "Audio", entry("Mic", "a1") },
                { "ImageOnFilename", "/i/on.png" }, { "ImageOffFilename", "/i/off.png" } } },
    };
}

// The real host with the five classes; recording views; what the buttons sent.
using Host = StreamViewTest::PluginHost<SlobsFamily, RecordingView, PluginSLOBSScene, PluginSLOBSRecord,
    PluginSLOBSStream, PluginSLOBSSource, PluginSLOBSMixerAudio>;

// The host's view type is RecordingView, so this downcast is applied to views it made, to reach
// lastUpdate.
RecordingView *recording(StreamButtonView *view)
{
    return static_cast<RecordingView *>(view);
}
} // namespace

// Lets QTest data columns and QFETCH carry QJsonObject values in applyTable.
Q_DECLARE_METATYPE(QJsonObject)

class TestSlobsButtonPlugins : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void realHostMakesEachKind();
    // newButtonStoresItsDefaults and replies share the same one-row-per-kind data through
    // kindRows.
    void newButtonStoresItsDefaults_data() { kindRows(); }
    void newButtonStoresItsDefaults();
    void storedSettings_data();
    void storedSettings();
    void replies_data() { kindRows(); }
    void replies();
    void destruction();
    void applyTable_data();
    void applyTable();
    void viewJson();

private:
    void kindRows();
    // Holds the temporary settings and data directories for the test object's lifetime; they are
    // removed with it.
    QTemporaryDir m_dir;
};

void TestSlobsButtonPlugins::initTestCase()
{
    // Every test after this stores button settings under m_dir instead of the user's real settings
    // folders.
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
}

void TestSlobsButtonPlugins::kindRows()
{
    // One integer column and one row per kind, named by label; for example row "Audio" carries
    // index 4.
    QTest::addColumn<int>("index");
    const QList<Kind> all = kinds();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all[i].label)) << i;
}

void TestSlobsButtonPlugins::realHostMakesEachKind()
{
    FakeFamily family;
    KdOrvelPluginSystem host;
    host.init();
    // Lowercase hexadecimal in 8-4-4-4-12 groups, the form every page record uuid must match.
    const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    int n = 0;
    for (const Kind &kind : kinds()) {
        const QString id = QString("id-%1").arg(++n);
        QJsonObject reply;
        // The real system answers with the requested id, and afterwards the instance has both a
        // face widget and a property widget.
        host.createPluginInstance({ { "category", kind.category }, { "id", id } }, reply);
        QCOMPARE(reply.value("id").toString(), id);
        QVERIFY(host.queryPluginWidget(id));
        QVERIFY(host.queryPluginPropertyWidget(id));
    }
    Host h(false);
    for (const Kind &kind : kinds()) {
        // Through the test host the label doubles as the id, so the page record's WidgetUuid
        // equals the label, while the face record keeps an empty WidgetUuid and AppName 1.
        StreamButtonPlugin *p = h.create(kind.category, kind.label);
        QVERIFY(p);
        QCOMPARE(p->kind().category, kind.category);
        QVERIFY(uuid.match(p->pageRecord().uuid).hasMatch());
        QCOMPARE(p->pageRecord().WidgetUuid, kind.label);
        QCOMPARE(p->faceRecord().WidgetUuid, QString());
        QCOMPARE(p->faceRecord().AppName, 1);
        // Face and page views must share one controller.
        QCOMPARE(p->pageView()->controller(), p->faceView()->controller());
        QVERIFY(qobject_cast<PluginSlobs *>(p->faceView()));
    }
}

void TestSlobsButtonPlugins::newButtonStoresItsDefaults()
{
    QFETCH(int, index);
    const Kind kind = kinds()[index];
    Host h;
    h.onSent = [](const QJsonObject &) {};
    QJsonObject reply;
    StreamButtonPlugin *p = h.create(kind.category, "new");
    QVERIFY(p);
    // At least one settings object was stored at creation; the first one is checked.
    const QList<QJsonObject> stored = h.stored();
    QVERIFY(!stored.isEmpty());
    QStringList keys = kind.keys;
    keys.sort();
    // QJsonObject keys() come back sorted, so the expected list is sorted before comparing; e.g.
    // Record stores ImageOffFilename, ImageOnFilename, LedUsing, Title, TitleOff.
    QCOMPARE(stored.first().keys(), keys);
    QCOMPARE(stored.first().value("Title").toString(), kind.title);
    QCOMPARE(stored.first().value("TitleOff").toString(), kind.titleOff);
    if (kind.keys.contains("LedUsing"))
        QCOMPARE(stored.first().value("LedUsing"), QJsonValue(true));
    // Audio (index 4) defaults its off image to the mute resource.
    if (index == 4)
        QCOMPARE(
            stored.first().value("ImageOffFilename").toString(), QString(":/images/mainpage_btn_slobs_mute_on.png"));
    // The set-settings event holds exactly "type" and "payload".
    for (const QJsonObject &e : h.sent)
        if (e.value("event").toObject().value("type").toString() == "qrv.kd.plugin.event.set.settings")
            QCOMPARE(e.value("event").toObject().keys(), QStringList({ "payload", "type" }));
    // A delivery without payload leaves the reply empty.
    QJsonObject empty;
    // A did.receive.settings event without payload member.
    p->eventReceived(
        { { "target", "new" }, { "event", QJsonObject { { "type", "qrv.kd.plugin.event.did.receive.settings" } } } },
        empty);
    QVERIFY(empty.isEmpty());
}

void TestSlobsButtonPlugins::storedSettings_data()
{
    QTest::addColumn<int>("index");
    // Three shapes per kind give fifteen rows, named like "Record title": a complete payload, a
    // payload with Title alone, and a complete payload beside an error member.
    QTest::addColumn<QString>("shape"); // complete, title, error
    for (int i = 0; i < kinds().size(); ++i)
        for (const char *shape : { "complete", "title", "error" })
            QTest::newRow(qPrintable(kinds()[i].label + " " + shape)) << i << QString(shape);
}

void TestSlobsButtonPlugins::storedSettings()
{
    QFETCH(int, index);
    QFETCH(QString, shape);
    const Kind kind = kinds()[index];
    Host h;
    StreamButtonPlugin *plugin = h.create(kind.category, "b");
    // Cleared after creation, so only the effects of the one delivered event are compared.
    h.sent.clear();
    g_calls.clear();
    QJsonObject inner { { "type", "qrv.kd.plugin.event.did.receive.settings" } };
    if (shape == "complete")
        inner.insert("payload", kind.complete);
    else if (shape == "title")
        inner.insert("payload", QJsonObject { { "Title", "Only" } });
    else
        inner = { { "type", "qrv.kd.plugin.event.did.receive.settings" }, { "error", "x" },
            { "payload", kind.complete } };
    QJsonObject reply;
    plugin->eventReceived({ { "target", "b" }, { "event", inner } }, reply);

    // Every shape but error makes the face update and then the page update, and yields a reply
    // with exactly id, success and type; error leaves views, reply and storage untouched.
    const bool updates = shape != "error";
    QCOMPARE(g_calls, (updates ? QStringList { "face:buttonUpdate", "page:buttonUpdate" } : QStringList()));
    QCOMPARE(reply.isEmpty(), !updates);
    if (updates) {
        QCOMPARE(reply.keys(), QStringList({ "id", "success", "type" }));
        // The Source kind (index 3) answers with its own success text; the other four share the
        // key up text.
        QCOMPARE(reply.value("success").toString(),
            index == 3 ? QString("test to show kDidReceiveSettingsEvent success message")
                       : QString("test to show key up success message"));
    }
    // On a complete payload the Scene, Source and Audio faces lock, while Record and Stream
    // instead store once and stay unlocked.
    const bool lockKinds = index == 0 || index == 3 || index == 4;
    const bool ledKind = index == 1 || index == 2;
    const QList<QJsonObject> stored = h.stored();
    if (shape == "complete") {
        // Record and Stream pages report their switch (code 10/14), which stores once.
        QCOMPARE(stored.size(), ledKind ? 1 : 0);
        QCOMPARE(plugin->faceView()->isLocked(), lockKinds);
        QCOMPARE(plugin->faceRecord().title, QString("T"));
        // The payload's titles reach both records; Audio's face also keeps TitleOff.
        QCOMPARE(plugin->pageRecord().titleOff, QString("TO"));
        if (index == 4)
            QCOMPARE(plugin->faceRecord().titleOff, QString("TO"));
    } else if (shape == "title") {
        // With only Title given, the stored object still holds every key of the kind, so the
        // absent ones are filled in, and the face stays unlocked.
        QVERIFY(!stored.isEmpty());
        QStringList keys = kind.keys;
        keys.sort();
        QCOMPARE(stored.last().keys(), keys);
        QCOMPARE(stored.last().value("Title").toString(), QString("Only"));
        QCOMPARE(plugin->pageRecord().title, QString("Only"));
        QVERIFY(!plugin->faceView()->isLocked());
    } else {
        // An error stores nothing and the face keeps the kind's default title.
        QVERIFY(stored.isEmpty());
        QCOMPARE(plugin->faceRecord().title, kind.title);
    }
}

void TestSlobsButtonPlugins::replies()
{
    QFETCH(int, index);
    const Kind kind = kinds()[index];
    Host h;
    h.create(kind.category, "b");
    g_calls.clear();
    // The full reply expected for an event type: id b, the type echoed back, and its success text.
    auto expect = [](const QString &type, const QString &success) {
        return QJsonObject { { "id", "b" }, { "type", type }, { "success", success } };
    };
    QCOMPARE(h.event("b", "qrv.kd.plugin.event.key.down"),
        expect("qrv.kd.plugin.event.key.down", "test to show key down success message"));
    QCOMPARE(h.event("b", "qrv.kd.plugin.event.key.up"),
        expect("qrv.kd.plugin.event.key.up", "test to show key up success message"));
    QCOMPARE(h.event("b", "qrv.kd.plugin.event.app.triggered"),
        expect("qrv.kd.plugin.event.app.triggered", "test to execution success message"));
    // Each of the three events makes exactly one face call, in event order: clicked for key.down,
    // normal for key.up, run for app.triggered.
    QCOMPARE(g_calls, QStringList({ "face:buttonClicked", "face:buttonNormal", "face:buttonRun" }));
    // Four event types only: the rest leave the reply empty.
    for (const char *other : { "qrv.kd.plugin.event.get.settings", "qrv.kd.plugin.event.device.did.connect",
             "qrv.kd.plugin.event.device.did.disconnect", "qrv.kd.plugin.event.plugin.property.inspector.will.appear",
             "qrv.will.remove" })
        QCOMPARE(h.event("b", other), QJsonObject());
    QJsonObject reply;
    // An input with no event member at all also leaves the reply empty.
    h.plugin("b")->eventReceived({ { "target", "b" } }, reply);
    QVERIFY(reply.isEmpty());
}

void TestSlobsButtonPlugins::destruction()
{
    Host h;
    StreamButtonPlugin *record = h.create(PluginSLOBSRecord::kCategory, "r");
    // QPointer nulls itself when its object is deleted, which is how the deletions below are
    // observed.
    QPointer<StreamButtonView> face = record->faceView();
    QPointer<StreamButtonView> page = record->pageView();
    QPointer<StreamButtonController> controller = face->controller();
    QJsonObject reply;
    h.host.deletePluginInstance("r", reply);
    // The views go later; the controller was told at once.
    QVERIFY(face);
    QVERIFY(page);
    // Flushing deferred deletes removes both views; the controller is gone by this point too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!face);
    QVERIFY(!page);
    QVERIFY(!controller);

    // A plug-in whose init never ran has no view to touch.
    PluginSLOBSRecord idle;
    QVERIFY(!idle.pluginWidget());
    QVERIFY(!idle.propertyWidget());
}

void TestSlobsButtonPlugins::applyTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QJsonObject>("change");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<QJsonValue>("storedValue");
    // Builds a change object: the given members plus the ChangedType code.
    auto change = [](int code, const QJsonObject &members) {
        QJsonObject c = members;
        c.insert("ChangedType", code);
        return c;
    };
    // Wraps members under payload, the form the name-carrying codes use.
    auto names = [](const QJsonObject &p) { return QJsonObject { { "payload", p } }; };
    // Expected leading calls: update is the face refreshing then a save; rename saves first and
    // then the page gets a rename update; save only stores; none expects no call at all.
    const QStringList update { "face:buttonUpdate", "save" };
    const QStringList rename { "save", "page:buttonUpdate_Rename" };
    const QStringList save { "save" };
    const QStringList none;
    const QString x = entry("X", "x1");
    struct Row {
        int index, code;
        QJsonObject members;
        QStringList order;
        const char *key;
        QJsonValue value;
    };
    // Each row gives kind index, code, members, expected order, and the stored key and value to
    // check. Example: {1, 10, LedUsing false} expects a lone save storing LedUsing false. A title
    // without titleOff stores an empty TitleOff. The last three rows send a code belonging to
    // another kind, or 0, and expect nothing.
    const QList<Row> rows {
        { 0, 1, { { "title", "N" }, { "titleOff", "NO" } }, update, "TitleOff", "NO" },
        { 0, 1, { { "title", "N" } }, update, "TitleOff", "" },
        { 0, 2, names({ { "CollectionName", x } }), update, "Collection", x },
        { 0, 3, names({ { "SceneName", x } }), update, "Scene", x },
        { 0, 4, { { "ImageOnFilename", "/a.png" } }, update, "ImageOnFilename", "/a.png" },
        { 0, 5, { { "ImageOffFilename", "/b.png" } }, update, "ImageOffFilename", "/b.png" },
        { 0, 6, names({ { "CollectionName", x }, { "SceneName", x } }), update, "Scene", x },
        { 0, 34, names({ { "SceneName", x } }), rename, "Scene", x },
        { 0, 35, names({ { "CollectionName", x } }), rename, "Collection", x },
        { 1, 7, { { "title", "N" }, { "titleOff", "NO" } }, update, "Title", "N" },
        { 1, 8, { { "ImageOnFilename", "/a.png" } }, update, "ImageOnFilename", "/a.png" },
        { 1, 9, { { "ImageOffFilename", "/b.png" } }, update, "ImageOffFilename", "/b.png" },
        { 1, 10, names({ { "LedUsing", false } }), save, "LedUsing", false },
        { 2, 11, { { "title", "N" } }, update, "Title", "N" },
        { 2, 12, { { "ImageOnFilename", "/a.png" } }, update, "ImageOnFilename", "/a.png" },
        { 2, 13, { { "ImageOffFilename", "/b.png" } }, update, "ImageOffFilename", "/b.png" },
        { 2, 14, names({ { "LedUsing", false } }), save, "LedUsing", false },
        { 3, 15, { { "title", "N" } }, update, "Title", "N" },
        { 3, 16, names({ { "CollectionName", x } }), update, "Collection", x },
        { 3, 17, names({ { "SceneName", x } }), update, "Scene", x },
        { 3, 18, names({ { "SourceName", x } }), update, "Source", x },
        { 3, 19, { { "ImageOnFilename", "/a.png" } }, update, "ImageOnFilename", "/a.png" },
        { 3, 20, { { "ImageOffFilename", "/b.png" } }, update, "ImageOffFilename", "/b.png" },
        { 3, 21, names({ { "CollectionName", x }, { "SceneName", x }, { "SourceName", x } }), update, "Source", x },
        { 3, 36, names({ { "SourceName", x } }), rename, "Source", x },
        { 3, 37, names({ { "SceneName", x } }), rename, "Scene", x },
        { 3, 38, names({ { "CollectionName", x } }), rename, "Collection", x },
        { 4, 22, { { "title", "N" } }, update, "Title", "N" },
        { 4, 23, names({ { "CollectionName", x } }), update, "Collection", x },
        { 4, 24, names({ { "AudioName", x } }), update, "Audio", x },
        { 4, 25, { { "ImageOnFilename", "/a.png" } }, update, "ImageOnFilename", "/a.png" },
        { 4, 26, { { "ImageOffFilename", "/b.png" } }, update, "ImageOffFilename", "/b.png" },
        { 4, 27, names({ { "CollectionName", x }, { "AudioName", x } }), update, "Audio", x },
        { 4, 39, names({ { "AudioName", x } }), rename, "Audio", x },
        { 4, 41, names({ { "CollectionName", x } }), rename, "Collection", x },
        { 0, 22, { { "title", "N" } }, none, "", QJsonValue() },
        { 1, 38, names({ { "CollectionName", x } }), none, "", QJsonValue() },
        { 3, 0, { { "title", "N" } }, none, "", QJsonValue() },
    };
    // Row names read like "Scene code 34 1": label, code, number of members.
    for (const Row &r : rows)
        QTest::newRow(
            qPrintable(QString("%1 code %2 %3").arg(kinds()[r.index].label).arg(r.code).arg(r.members.size())))
            << r.index << change(r.code, r.members) << r.order << QString(r.key) << r.value;
    // A change without ChangedType also does nothing.
    QTest::newRow("no ChangedType") << 0 << QJsonObject { { "title", "N" } } << none << "" << QJsonValue();
}

void TestSlobsButtonPlugins::applyTable()
{
    QFETCH(int, index);
    QFETCH(QJsonObject, change);
    QFETCH(QStringList, order);
    QFETCH(QString, storedKey);
    QFETCH(QJsonValue, storedValue);
    Host h;
    // Created with the kind's complete settings, so every key has a known value before the change.
    StreamButtonPlugin *plugin = h.create(kinds()[index].category, "b", kinds()[index].complete);
    h.sent.clear();
    g_calls.clear();
    // Each set.settings send appends "save" to the shared call log, so stores interleave with view
    // calls in one ordered list.
    h.onSent = [](const QJsonObject &e) {
        if (e.value("event").toObject().value("type").toString() == "qrv.kd.plugin.event.set.settings")
            g_calls << "save";
    };
    plugin->GetPluginObsSetupData(change);
    // Views answering the change may report back (a rename's page reports nothing).
    QCOMPARE(g_calls.mid(0, order.size()), order);
    // Rows without a stored key expect an empty call log and stop here.
    if (storedKey.isEmpty()) {
        QVERIFY(g_calls.isEmpty());
        return;
    }
    // The first object stored after the change holds the row's value under its key.
    QCOMPARE(h.stored().first().value(storedKey), storedValue);
    // Both records hold the value.
    QCOMPARE(plugin->faceRecord().toButtonInfo().value("title"), plugin->pageRecord().toButtonInfo().value("title"));
    QCOMPARE(plugin->faceRecord().CollectionName, plugin->pageRecord().CollectionName);
    QCOMPARE(plugin->faceRecord().SourceName, plugin->pageRecord().SourceName);
    QCOMPARE(plugin->faceRecord().LedUsing, plugin->pageRecord().LedUsing);
    if (order.contains("page:buttonUpdate_Rename")) {
        const QJsonObject info = recording(plugin->pageView())->lastUpdate;
        // A rename update's type is 9 for the Source kind and index + 6 otherwise: Scene gives 6,
        // Audio gives 10.
        QCOMPARE(info.value("type").toInt(), kinds()[index].keys.contains("Source") ? 9 : index + 6);
        QCOMPARE(info.value("uuid").toString(), plugin->pageRecord().uuid);
        QCOMPARE(info.value("WidgetUuid").toString(), QString("b"));
    }
}

void TestSlobsButtonPlugins::viewJson()
{
    Host h(false);
    StreamButtonPlugin *record = h.create(PluginSLOBSRecord::kCategory, "r");
    QJsonObject info;
    // The Record face's payload holds LedUsing alone, and no CollectionName member appears.
    StreamButtonPlugin::BtnData2Jobj(record->faceRecord(), info);
    QCOMPARE(info.value("AppName").toInt(), 1);
    QCOMPARE(info.value("payload").toObject().keys(), QStringList({ "LedUsing" }));
    QVERIFY(!info.contains("CollectionName"));
    StreamButtonPlugin *audio = h.create(PluginSLOBSMixerAudio::kCategory, "a");
    // The same info object, refilled from the Audio page record, carries AudioName and
    // CollectionName in its payload.
    StreamButtonPlugin::BtnData2Jobj(audio->pageRecord(), info);
    QCOMPARE(info.value("payload").toObject().keys(), QStringList({ "AudioName", "CollectionName" }));
    // The Record button asks for its settings inside init, with "type" only.
    bool asked = false;
    // Searches every sent event for one aimed at r whose event object is exactly the get.settings
    // type.
    for (const QJsonObject &e : h.sent)
        if (e.value("target").toString() == "r"
            && e.value("event").toObject() == QJsonObject { { "type", "qrv.kd.plugin.event.get.settings" } })
            asked = true;
    QVERIFY(asked);
}

// Generates main for this test object.
QTEST_MAIN(TestSlobsButtonPlugins)
#include "tst_slobsbuttonplugins.moc"
