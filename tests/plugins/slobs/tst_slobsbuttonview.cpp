/*
 * Checks the Slobs button views against a fake controller and the shared family state, one slot
 * per behaviour. Types 1 to 5 are faces that build their own controller in init, types 6 to 10 are
 * pages handed a controller with setController, and any other type builds nothing. A ViewPair
 * supplies a face and a page of one kind, and each slot creates a FakeFamily before any view.
 * Results are read from the controller's request log, the eventSent signal, named child widgets
 * and QrvPluginSlobs::slobsFamilyState().
 */
#include "SlobsViewSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace SlobsViewTest;

// Registers QJsonObject so it can be used as a QTest data column type below.
Q_DECLARE_METATYPE(QJsonObject)

class TestSlobsButtonView : public QObject {
    Q_OBJECT
private slots:
    void initByType_data();
    void initByType();
    void recordPagesReachEachOther();
    void newRecordPageFollowsTheSwitch();
    void lockOnceUnlockEveryTime_data();
    void lockOnceUnlockEveryTime();
    void updateRules_data();
    void updateRules();
    void queries_data();
    void queries();
    void presses();
    void changeMessages_data();
    void changeMessages();
    void deletion();
    void manyViewsBuiltAndDeleted();
};

// One row per type, giving whether it draws (non-empty placement table), whether init makes a
// controller of its own, whether a hub client appears, and the four names init stores. In these
// rows faces 1 to 5 make a controller and a hub client, while pages 6 to 10 make none and only 7
// and 8 open a hub client.
void TestSlobsButtonView::initByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<bool>("makesController");
    QTest::addColumn<bool>("hub");
    QTest::addColumn<QStringList>("names"); // collection, scene, source, audio
    // Record and stream types carry no names, so all four settings stay empty.
    const QStringList none { "", "", "", "" };
    const QString c = entry("Main", "c1"), s = entry("Intro", "s1");
    // In the order init acts on them.
    QTest::newRow("6 scene page") << 6 << true << false << false << QStringList { c, s, "", "" };
    QTest::newRow("7 record page") << 7 << true << false << true << none;
    QTest::newRow("8 stream page") << 8 << true << false << true << none;
    QTest::newRow("1 scene face") << 1 << true << true << true << QStringList { c, s, "", "" };
    QTest::newRow("2 record face") << 2 << true << true << true << none;
    QTest::newRow("3 stream face") << 3 << true << true << true << none;
    QTest::newRow("9 source page") << 9 << true << false << false << QStringList { c, s, entry("Camera", "i1"), "" };
    QTest::newRow("4 source face") << 4 << true << true << true << QStringList { c, s, entry("Camera", "i1"), "" };
    QTest::newRow("10 audio page") << 10 << true << false << false << QStringList { c, "", "", entry("Mic", "a1") };
    QTest::newRow("5 audio face") << 5 << true << true << true << QStringList { c, "", "", entry("Mic", "a1") };
    // Types 0 and 11, just outside 1 to 10, draw nothing, make no controller and store no names.
    QTest::newRow("0 builds nothing") << 0 << false << false << false << none;
    QTest::newRow("11 builds nothing") << 11 << false << false << false << none;
}

// Builds one view of the row's type and checks the settings, widgets and hub client that init
// leaves behind. init gets its names from kindNames(kindOf(type)), so a page and a face of the
// same kind expect one name set: type 9 and type 4 both expect Main, Intro and Camera.
void TestSlobsButtonView::initByType()
{
    QFETCH(int, type);
    QFETCH(bool, drawn);
    QFETCH(bool, makesController);
    QFETCH(bool, hub);
    QFETCH(QStringList, names);
    FakeFamily family;
    HubLog log;

    QObject owner;
    // The controller a page borrows; owner holds it, not the view, and announceOnFirstReconnect is
    // switched off before any view sees it.
    QPointer<FakeStreamController> shared = new FakeStreamController(&owner, nullptr);
    shared->announceOnFirstReconnect = false;
    PluginSlobs view;
    // A page must have its controller before init, because the reconnect that init asks for is
    // counted on this controller; a face builds its own during init.
    if (StreamButtonView::isPageType(type))
        view.setController(shared);
    QVERIFY(view.init(buttonInfo(type, "view-1", "w", kindNames(StreamButtonView::kindOf(type)), "On", "Off")));

    QCOMPARE(view.appName(), 1);
    QCOMPARE(view.type(), type);
    QCOMPARE(view.placementTable().isEmpty(), !drawn);
    // made() includes the shared controller, so 2 means init built exactly one more, and for a
    // face that one is parented to the view and goes with it.
    QCOMPARE(FakeStreamController::made().size(), makesController ? 2 : 1);
    if (makesController)
        QCOMPARE(view.controller()->parent(), &view);
    // Only a page asks for the connection, once, on the face's controller.
    QCOMPARE(shared->reconnects, StreamButtonView::isPageType(type) ? 1 : 0);
    const PluginSlobs::SettingsSet &set = view.settings(type);
    QCOMPARE(QStringList({ set.collection, set.scene, set.source, set.audio }), names);
    if (StreamButtonView::isFaceType(type))
        QCOMPARE(view.deckWidget()->findChild<QLabel *>("labelTitle")->text(), QString("Off"));
    if (StreamButtonView::isPageType(type)) {
        QCOMPARE(view.propertyInspectorWidget()->findChild<QLineEdit *>("EditTitle")->text(), QString("On"));
        QCOMPARE(view.propertyInspectorWidget()->findChild<QLabel *>("labelBtnTitleScene")->text(), QString("On"));
    }
    // Every type, even 0 and 11, reports the application closed right after init.
    QVERIFY(view.slobsClosed());
    // Pages 6, 9 and 10 have no light and never open a hub client.
    if (hub)
        QTRY_COMPARE(log.hub.clientCount(), 1);
    // The pause lets a late hub client show up, so the next check also proves that pages 6, 9 and
    // 10 and types 0 and 11 open none and that no view opens a second.
    QTest::qWait(20);
    QCOMPARE(log.hub.clientCount(), hub ? 1 : 0);
    // Widget sizes are the same for every type, including those that build nothing.
    QCOMPARE(view.deckWidget()->size(), QSize(150, 108));
    QCOMPARE(view.propertyInspectorWidget()->size(), QSize(970, 228));
}

// With two record pairs, a switch event on one record page goes out from every live record page,
// each with ChangedType 10. Deleting b's page and then its face removes that page from the
// family's listRecord, so the third event reaches only a's page.
void TestSlobsButtonView::recordPagesReachEachOther()
{
    FakeFamily family;
    ViewPair a(2), b(2);
    QSignalSpy sa(a.page.get(), &StreamButtonView::eventSent);
    QSignalSpy sb(b.page.get(), &StreamButtonView::eventSent);
    emit a.page->eventUpdateSwitch_Record();
    QCOMPARE(sa.size(), 1);
    QCOMPARE(sb.size(), 1);
    QCOMPARE(sa.first().first().toJsonObject().value("ChangedType").toInt(), 10);
    emit a.page->eventUpdateSwitch_Record();
    QCOMPARE(sa.size(), 2);

    b.page.reset();
    b.face.reset();
    QCOMPARE(QrvPluginSlobs::slobsFamilyState().listRecord.size(), 1);
    QVERIFY(QrvPluginSlobs::slobsFamilyState().listRecord.contains(a.page.get()));
    emit a.page->eventUpdateSwitch_Record();
    QCOMPARE(sa.size(), 3);
}

// Unchecking the record LED box on one page writes switchRecord into the family state and leaves
// switchStream alone. A record page built afterwards starts unchecked, while a stream page still
// starts checked.
void TestSlobsButtonView::newRecordPageFollowsTheSwitch()
{
    FakeFamily family;
    ViewPair a(2);
    auto *box = a.page->propertyInspectorWidget()->findChild<QCheckBox *>("swicthLed");
    QVERIFY(box->isChecked());
    box->setChecked(false);
    QVERIFY(!QrvPluginSlobs::slobsFamilyState().switchRecord);
    QVERIFY(QrvPluginSlobs::slobsFamilyState().switchStream);
    ViewPair b(2);
    QVERIFY(!b.page->propertyInspectorWidget()->findChild<QCheckBox *>("swicthLed")->isChecked());
    ViewPair s(3);
    QVERIFY(s.page->propertyInspectorWidget()->findChild<QCheckBox *>("swicthLed")->isChecked());
}

// Page kinds with the payload their ActiveSetup request must carry; record and stream carry an
// empty object.
void TestSlobsButtonView::lockOnceUnlockEveryTime_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("payload");
    QTest::newRow("scene") << 1
                           << QJsonObject { { "SceneButtonInfo_CollectionName", entry("Main", "c1") },
                                  { "SceneButtonInfo_SceneName", entry("Intro", "s1") } };
    QTest::newRow("record") << 2 << QJsonObject();
    QTest::newRow("stream") << 3 << QJsonObject();
    QTest::newRow("audio") << 5
                           << QJsonObject { { "AudioButtonInfo_CollectionName", entry("Main", "c1") },
                                  { "AudioButtonInfo_AudioName", entry("Mic", "a1") } };
}

// A second lock while already locked sends nothing to the controller, and one unlock releases it,
// so the counts are one each. The setup request names the page type, kind plus five: a scene pair
// (kind 1) sends ActiveSetup 6 with its collection and scene names.
void TestSlobsButtonView::lockOnceUnlockEveryTime()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, payload);
    FakeFamily family;
    ViewPair pair(kind);
    FakeStreamController *c = pair.controller();
    pair.page->lock();
    pair.page->lock();
    pair.page->unlock();
    QCOMPARE(c->locks, 1);
    QCOMPARE(c->unlocks, 1);
    const QList<QJsonObject> active = c->withMember("ActiveSetup");
    QCOMPARE(active.size(), 1);
    QCOMPARE(active.first().value("ActiveSetup").toInt(), kind + 5);
    QCOMPARE(active.first().value("payload").toObject(), payload);
}

// Each row gives sendObsButtonInfo's operation and view type, whether a payload pointer is passed,
// the expected return, and whether one request reaches the controller. In these rows a false
// result always comes with nothing sent.
void TestSlobsButtonView::updateRules_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withPayload");
    QTest::addColumn<QJsonObject>("payload");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("sent");
    const QJsonObject none;
    // Operation 0 is rejected even with a payload.
    QTest::newRow("operation 0") << 0 << 1 << true << none << false << false;
    // Create and run need names for scene, source and audio, so without a payload they fail; a
    // record run needs none and goes out.
    QTest::newRow("create scene face, no payload") << 1 << 1 << false << none << false << false;
    QTest::newRow("run source face, no payload") << 2 << 4 << false << none << false << false;
    QTest::newRow("run audio face, no payload") << 2 << 5 << false << none << false << false;
    QTest::newRow("run record face, no payload") << 2 << 2 << false << none << true << true;
    QTest::newRow("update scene page without scene")
        << 3 << 6 << true << QJsonObject { { "CollectionName", "C" }, { "SceneName", "" } } << false << false;
    // Updating a scene page needs a non-empty SceneName, while source and audio pages accept an
    // empty source or audio name but not a missing collection.
    QTest::newRow("update scene page, complete")
        << 3 << 6 << true << QJsonObject { { "CollectionName", "C" }, { "SceneName", "S" } } << true << true;
    QTest::newRow("update source page without source")
        << 3 << 9 << true << QJsonObject { { "CollectionName", "C" }, { "SceneName", "S" }, { "SourceName", "" } }
        << true << true;
    QTest::newRow("update audio page without audio")
        << 3 << 10 << true << QJsonObject { { "CollectionName", "C" }, { "AudioName", "" } } << true << true;
    QTest::newRow("update audio page without collection")
        << 3 << 10 << true << QJsonObject { { "AudioName", "A" } } << false << false;
}

// Calls sendObsButtonInfo on a page while the view reports closed. It checks the return value, the
// single request, and that the request has a payload key exactly when a payload was passed.
void TestSlobsButtonView::updateRules()
{
    QFETCH(int, operation);
    QFETCH(int, type);
    QFETCH(bool, withPayload);
    QFETCH(QJsonObject, payload);
    QFETCH(bool, result);
    QFETCH(bool, sent);
    FakeFamily family;
    QObject owner;
    auto *controller = new FakeStreamController(&owner, nullptr);
    PluginSlobs view;
    view.setController(controller);
    // Button operations go out whatever the connection: the controller decides.
    QVERIFY(view.slobsClosed());
    QCOMPARE(view.sendObsButtonInfo(nullptr, operation, type, "u", "w", withPayload ? &payload : nullptr), result);
    QCOMPARE(controller->requests.size(), sent ? 1 : 0);
    if (sent)
        QCOMPARE(controller->requests.first().contains("payload"), withPayload);
}

// Ids must be numeric and non-zero, so "0" and "abc" fail even when open. A valid id returns true
// either way but only goes out once the face has opened.
void TestSlobsButtonView::queries_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("sent");
    QTest::newRow("id 0") << "0" << true << false << false;
    QTest::newRow("id abc") << "abc" << true << false << false;
    QTest::newRow("valid, closed") << "30" << false << true << false;
    QTest::newRow("valid, open") << "30" << true << true << true;
}

void TestSlobsButtonView::queries()
{
    QFETCH(QString, id);
    QFETCH(bool, open);
    QFETCH(bool, result);
    QFETCH(bool, sent);
    FakeFamily family;
    ViewPair pair(1, "q", QJsonObject(), false);
    FakeStreamController *c = pair.controller();
    if (open)
        pair.face->onOpened();
    // Drops the requests made while the pair was set up, so only the query is counted.
    c->requests.clear();
    QCOMPARE(pair.face->sendObsRequest(nullptr, "GetSceneList", id), result);
    QCOMPARE(c->requests.size(), sent ? 1 : 0);
    // A face's scene query carries no collection.
    if (sent)
        QVERIFY(!c->requests.first().contains("CollectionName"));
}

// A press shows the click overlay and a run sends RunWidgetButton, each under its own conditions.
// The source face must have enabled settings, a run needs the view open, and a broken connection
// blocks even the overlay.
void TestSlobsButtonView::presses()
{
    FakeFamily family;
    ViewPair scene(1, "scene");
    ViewPair record(2, "record");
    ViewPair source(4, "source");
    QLabel *sceneBk = scene.face->deckWidget()->findChild<QLabel *>("baseBk");
    QLabel *sourceBk = source.face->deckWidget()->findChild<QLabel *>("baseBk");
    QJsonObject info;

    // A source that does not exist: no overlay, nothing sent.
    QVERIFY(!source.face->settings(4).enabled);
    const QString before = sourceBk->styleSheet();
    // info is empty, so the source face falls back to its own disabled settings and does nothing.
    source.face->buttonClicked(info);
    QCOMPARE(sourceBk->styleSheet(), before);
    source.controller()->requests.clear();
    source.face->buttonRun(info);
    QVERIFY(source.controller()->withMember("RunWidgetButton").isEmpty());

    // A press shows the overlay; a run sends the face's names when the object has none.
    scene.face->buttonClicked(info);
    QCOMPARE(sceneBk->styleSheet(), QString("image: url(:/images/mainpage_btn_click.png);"));
    // The run copies the face's stored names into the payload under SceneButtonInfo_ keys because
    // info has none.
    scene.face->buttonRun(info);
    QCOMPARE(scene.controller()->withMember("RunWidgetButton").last().value("payload").toObject(),
        QJsonObject({ { "SceneButtonInfo_CollectionName", entry("Main", "c1") },
            { "SceneButtonInfo_SceneName", entry("Intro", "s1") } }));

    // A Record run: empty widget uuid, no payload.
    record.face->buttonRun(info);
    const QJsonObject run = record.controller()->withMember("RunWidgetButton").last();
    QCOMPARE(run.value("WidgetUuid").toString(), QString());
    QVERIFY(!run.contains("payload"));

    // Closed: the press still shows the overlay, the run sends nothing.
    scene.face->onClosed();
    // Counting runs first lets the check show that the closed run added none.
    const int runs = scene.controller()->withMember("RunWidgetButton").size();
    scene.face->buttonRun(info);
    QCOMPARE(scene.controller()->withMember("RunWidgetButton").size(), runs);

    // Broken: a press changes nothing.
    scene.controller()->replyFace({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    sceneBk->setStyleSheet("marker");
    scene.face->buttonClicked(info);
    QCOMPARE(sceneBk->styleSheet(), QString("marker"));
}

// One row per change code: the page type that sends it, the event name, extra top-level keys and
// the payload's keys. Title codes add title and titleOff, image codes add one filename key, and
// name and combo-list codes put the names in a payload. Codes 34 to 41 belong to face types 1, 4
// and 5.
void TestSlobsButtonView::changeMessages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("top");
    QTest::addColumn<QStringList>("payload");
    const QStringList title { "title", "titleOff" };
    const QStringList on { "ImageOnFilename" }, off { "ImageOffFilename" }, none;
    struct Row {
        int code, type;
        const char *event;
        QStringList top, payload;
    };
    const QList<Row> rows {
        { 1, 6, "SETTINGS_SCENE_TITLE", title, none },
        { 2, 6, "Settings_Scene_Collectioname", none, { "CollectionName" } },
        { 3, 6, "SETTINGS_SCENE_SCENENAME", none, { "SceneName" } },
        { 4, 6, "SETTINGS_SCENE_IMAGEONFILENAME", on, none },
        { 5, 6, "SETTINGS_SCENE_IMAGEOFFFILENAME", off, none },
        { 6, 6, "SETTINGS_SCENE_2COMBOLIST", none, { "CollectionName", "SceneName" } },
        { 7, 7, "SETTINGS_RECORD_TITLE", title, none },
        { 8, 7, "SETTINGS_RECORD_IMAGEONFILENAME", on, none },
        { 9, 7, "SETTINGS_RECORD_IMAGEOFFFILENAME", off, none },
        { 10, 7, "SETTINGS_RECORD_LEDUSING", none, { "LedUsing" } },
        { 11, 8, "SETTINGS_STREAM_TITLE", title, none },
        { 12, 8, "SETTINGS_STREAM_IMAGEONFILENAME", on, none },
        { 13, 8, "SETTINGS_STREAM_IMAGEOFFFILENAME", off, none },
        { 14, 8, "SETTINGS_STREAM_LEDUSING", none, { "LedUsing" } },
        { 15, 9, "SETTINGS_SOURCE_TITLE", title, none },
        { 16, 9, "Settings_Source_Collectioname", none, { "CollectionName" } },
        { 17, 9, "SETTINGS_SOURCE_SCENENAME", none, { "SceneName" } },
        { 18, 9, "SETTINGS_SOURCE_SOURCENAME", none, { "SourceName" } },
        { 19, 9, "SETTINGS_SOURCE_IMAGEONFILENAME", on, none },
        { 20, 9, "SETTINGS_SOURCE_IMAGEOFFFILENAME", off, none },
        { 21, 9, "SETTINGS_SOURCE_3COMBOLIST", none, { "CollectionName", "SceneName", "SourceName" } },
        { 22, 10, "SETTINGS_AUDIO_TITLE", title, none },
        { 23, 10, "Settings_Audio_Collectioname", none, { "CollectionName" } },
        { 24, 10, "SETTINGS_AUDIO_SOURCENAME", none, { "AudioName" } },
        { 25, 10, "SETTINGS_AUDIO_IMAGEONFILENAME", on, none },
        { 26, 10, "SETTINGS_AUDIO_IMAGEOFFFILENAME", off, none },
        { 27, 10, "SETTINGS_AUDIO_2COMBOLIST", none, { "CollectionName", "AudioName" } },
        { 34, 1, "RENAME_SCENE_SCENE", none, { "SceneName" } },
        { 35, 1, "RENAME_SCENE_COLLECTION", none, { "CollectionName" } },
        { 36, 4, "RENAME_SOURCE_SOURCE", none, { "SourceName" } },
        { 37, 4, "RENAME_SOURCE_SCENE", none, { "SceneName" } },
        { 38, 4, "RENAME_SOURCE_COLLECTION", none, { "CollectionName" } },
        { 39, 5, "RENAME_AUDIO_SOURCE", none, { "AudioName" } },
        { 41, 5, "RENAME_AUDIO_COLLECTION", none, { "CollectionName" } },
    };
    // Each data row is named after its code, for example "21".
    for (const Row &r : rows)
        QTest::newRow(qPrintable(QString::number(r.code))) << r.code << r.type << r.event << r.top << r.payload;
}

// Inits a view of the row's type, asks it for the change message of one code, and checks that
// exactly one eventSent carries the fixed keys, the row's extras and nothing else. For code 6 on
// type 6 the sorted keys are AppVersion, ChangedType, ID, SDKVersion, event and payload, and the
// payload holds CollectionName and SceneName.
void TestSlobsButtonView::changeMessages()
{
    QFETCH(int, code);
    QFETCH(int, type);
    QFETCH(QString, event);
    QFETCH(QStringList, top);
    QFETCH(QStringList, payload);
    FakeFamily family;
    QrvPluginSlobs::slobsFamilyState().switchRecord = false; // code 10 carries the Record switch
    PluginSlobs view;
    QJsonObject names;
    // For the source kind the three names are set here, so that code 21 can check that SourceName
    // comes back as given.
    const int kind = StreamButtonView::kindOf(type);
    if (kind == 4)
        names = { { "CollectionName", entry("Main", "c1") }, { "SceneName", entry("Intro", "s1") },
            { "SourceName", entry("Camera", "i1") } };
    else
        names = kindNames(kind);
    view.init(buttonInfo(type, "me", "w", names, "T", "TO"));
    QSignalSpy sent(&view, &StreamButtonView::eventSent);
    view.sendBackNewButtonSetting(code);
    QCOMPARE(sent.size(), 1);
    const QJsonObject message = sent.first().first().toJsonObject();
    // QJsonObject::keys returns its keys sorted, so the expected list is sorted before comparing.
    QStringList keys { "AppVersion", "ChangedType", "ID", "SDKVersion", "event" };
    keys << top;
    if (!payload.isEmpty())
        keys << "payload";
    keys.sort();
    QCOMPARE(message.keys(), keys);
    QCOMPARE(message.value("ID").toString(), QString("me"));
    QCOMPARE(message.value("ChangedType").toInt(), code);
    QCOMPARE(message.value("event").toString(), event);
    if (!payload.isEmpty()) {
        QStringList expected = payload;
        expected.sort();
        QCOMPARE(message.value("payload").toObject().keys(), expected);
    }
    // LedUsing reports the family switches: the record one is set false above, and the stream one
    // is left as it was, which code 14 expects to be true.
    if (code == 10)
        QCOMPARE(message.value("payload").toObject().value("LedUsing"), QJsonValue(false));
    if (code == 14)
        QCOMPARE(message.value("payload").toObject().value("LedUsing"), QJsonValue(true));
    if (code == 21)
        QCOMPARE(message.value("payload").toObject().value("SourceName").toString(), entry("Camera", "i1"));
}

// A face deleted before its page. The hub log for "gone" first shows one level, then exactly 100
// and 0 once the face goes. The page, now without a controller, sends no hub frames on unlock or
// on a query.
void TestSlobsButtonView::deletion()
{
    FakeFamily family;
    HubLog log;
    auto pair = std::make_unique<ViewPair>(1, "gone");
    // Waits for the face's hub client to connect and log its first level before anything is
    // deleted.
    QTRY_VERIFY(pair->face->hubClient().isConnected());
    QTRY_COMPARE(log.levels("gone").size(), 1);
    // QPointer turns null when the controller is deleted, which the last check relies on.
    QPointer<StreamButtonController> controller = pair->face->controller();
    pair->face.reset();
    QTRY_COMPARE(log.levels("gone"), QList<int>({ 100, 0 }));
    // The page outlives its face: it touches neither the light nor a controller.
    QVERIFY(!pair->page->controller());
    const int frames = log.frames.size();
    pair->page->unlock();
    pair->page->sendObsRequest(nullptr, "GetSceneCollectionList", "30");
    pair->page.reset();
    // The wait gives any delayed hub traffic time to appear before the frame count is compared.
    QTest::qWait(50);
    QCOMPARE(log.frames.size(), frames);
    // The face's controller is gone along with the face that parented it.
    QVERIFY(!controller);
}

// Builds and drops 100 pairs, five kinds twenty times, each page linking setup type kind plus
// five. Once deferred deletions have run, no fake controller is left alive and listRecord is
// empty.
void TestSlobsButtonView::manyViewsBuiltAndDeleted()
{
    FakeFamily family;
    for (int i = 0; i < 20; ++i)
        for (int kind = 1; kind <= 5; ++kind) {
            ViewPair pair(kind);
            pair.page->linkSetup(nullptr, kind + 5);
        }
    // Runs pending deleteLater deletions so the counts below see every object that was released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(FakeStreamController::made().size(), 0);
    QCOMPARE(QrvPluginSlobs::slobsFamilyState().listRecord.size(), 0);
}

QTEST_MAIN(TestSlobsButtonView)
#include "tst_slobsbuttonview.moc"
