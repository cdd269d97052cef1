/*
 * Tests the OBS Studio button views on their own, with fake controllers and a fake plug-in family
 * in place of a real OBS Studio connection. They check how init uses a button's type to decide
 * what it builds, and which requests a view sends to its controller. They also cover how record
 * pages reach one another through the family registry and what a view leaves behind or sends when
 * it is destroyed. A page shares the controller its face made; ViewPair builds such a face and
 * page together, and FakeStreamController records every request so tests can inspect them without
 * the event loop.
 */
#include "ObsViewSupport.h"

#include "hub/RemoteCommandController.h"
#include "profiles/QrvMixerHelper.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace ObsViewTest;

// Lets QJsonObject be used as a column type in the data-driven tests below.
Q_DECLARE_METATYPE(QJsonObject)

class TestObsButtonView : public QObject {
    Q_OBJECT
private slots:
    void initByType_data();
    void initByType();
    void openingReachesBothViewsInsidePageInit_data();
    void openingReachesBothViewsInsidePageInit();
    void sendObsButtonInfo_data();
    void sendObsButtonInfo();
    void lockOnceUnlockEveryTime();
    void recordPagesReachEachOther();
    void destructionRecordsImages_data();
    void destructionRecordsImages();
    void lastLightFrameReachesTheHub();
    void pageOutlivingItsFaceSendsNothing();
};

void TestObsButtonView::initByType_data()
{
    // type is the button type handed to init; types 1 to 5 are faces, 6 to 10 are pages, and 0 and
    // 11 build nothing.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("firstPlaced"); // first placement-table name, "" = nothing drawn
    QTest::addColumn<bool>("makesController");
    // Faces of types 1 to 5 make their own controller; pages of types 6 to 10 use the shared one
    // they are given.
    QTest::addColumn<QStringList>("names"); // collection, scene, source, audio read into the set
    const QStringList none { "", "", "", "" };
    QTest::newRow("0 builds nothing") << 0 << "" << false << none;
    QTest::newRow("1 scene face") << 1 << "base" << true << QStringList { "Main", "Intro", "", "" };
    QTest::newRow("2 record face") << 2 << "base" << true << none;
    QTest::newRow("3 stream face") << 3 << "base" << true << none;
    QTest::newRow("4 source face") << 4 << "base" << true << QStringList { "Main", "Intro", "Camera", "" };
    QTest::newRow("5 audio face") << 5 << "base" << true << QStringList { "Main", "", "", "Mic" };
    QTest::newRow("6 scene page") << 6 << "base" << false << QStringList { "Main", "Intro", "", "" };
    QTest::newRow("7 record page") << 7 << "base" << false << none;
    QTest::newRow("8 stream page") << 8 << "base" << false << none;
    QTest::newRow("9 source page") << 9 << "base" << false << QStringList { "Main", "Intro", "Camera", "" };
    QTest::newRow("10 audio page") << 10 << "base" << false << QStringList { "Main", "", "", "Mic" };
    QTest::newRow("11 builds nothing") << 11 << "" << false << none;
}

void TestObsButtonView::initByType()
{
    QFETCH(int, type);
    QFETCH(QString, firstPlaced);
    QFETCH(bool, makesController);
    QFETCH(QStringList, names);
    FakeFamily family;
    RemoteCommandController hub;
    QVERIFY(hub.init());

    // A shared controller as a face would have made it, for the pages.
    QObject owner;
    // Parented to owner, so it is deleted with it. It is created before the view, which is why
    // made() counts it in both cases below.
    QPointer<FakeStreamController> shared = new FakeStreamController(&owner, nullptr);
    // kindOf maps a type to the kind that kindNames uses to fill in the stored names.
    const int kind = StreamButtonView::kindOf(type);
    PluginObsStudio view;
    if (StreamButtonView::isPageType(type))
        view.setController(shared);
    QVERIFY(view.init(buttonInfo(type, "view-1", "w", kindNames(kind), "On", "Off")));

    QCOMPARE(view.type(), type);
    QCOMPARE(view.uuid(), QString("view-1"));
    QCOMPARE(view.placementTable().isEmpty(), firstPlaced.isEmpty());
    if (!firstPlaced.isEmpty())
        QCOMPARE(view.placementTable().entries().first().placement.name, firstPlaced);
    // One controller is the shared one; a face adds its own, giving 2, while a page or a type that
    // builds nothing leaves 1.
    QCOMPARE(FakeStreamController::made().size(), makesController ? 2 : 1);
    if (makesController) {
        QCOMPARE(view.controller()->parent(), &view);
        QCOMPARE(qobject_cast<FakeStreamController *>(view.controller())->buttonInfo.value("uuid").toString(),
            QString("view-1"));
    }
    // Only a page asks for the connection, once, on the face's controller.
    QCOMPARE(shared->reconnects, StreamButtonView::isPageType(type) ? 1 : 0);
    if (makesController)
        QCOMPARE(qobject_cast<FakeStreamController *>(view.controller())->reconnects, 0);

    // The set is read back for the view's own type; the names column expects empty strings where a
    // kind keeps no name of that sort.
    const PluginObsStudio::SettingsSet &set = view.settings(type);
    QCOMPARE(QStringList({ set.collection, set.scene, set.source, set.audio }), names);
    if (StreamButtonView::isFaceType(type)) {
        // A face starts showing its off title, while a page's edit field holds the on title.
        QCOMPARE(view.deckWidget()->findChild<QLabel *>("labelTitle")->text(), QString("Off"));
    } else if (StreamButtonView::isPageType(type)) {
        QCOMPARE(view.propertyInspectorWidget()->findChild<QLineEdit *>("EditTitle")->text(), QString("On"));
    }
    // Every view, drawn or not, opens its own hub client.
    QTRY_COMPARE(hub.clientCount(), 1);
    QCOMPARE(view.deckWidget()->size(), QSize(150, 108));
    QCOMPARE(view.propertyInspectorWidget()->size(), QSize(970, 228));
}

void TestObsButtonView::openingReachesBothViewsInsidePageInit_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("facePayload"); // {} = no "payload"
    // The face payload's keys carry the kind's prefix; record and stream carry none.
    QTest::newRow("scene") << 1
                           << QJsonObject { { "SceneButtonInfo_CollectionName", "Main" },
                                  { "SceneButtonInfo_SceneName", "Intro" } };
    QTest::newRow("record") << 2 << QJsonObject();
    QTest::newRow("stream") << 3 << QJsonObject();
    QTest::newRow("source") << 4
                            << QJsonObject { { "SourceButtonInfo_CollectionName", "Main" },
                                   { "SourceButtonInfo_SceneName", "Intro" },
                                   { "SourceButtonInfo_SourceName", "Camera" } };
    QTest::newRow("audio") << 5
                           << QJsonObject { { "AudioButtonInfo_CollectionName", "Main" },
                                  { "AudioButtonInfo_SourceName", "Mic" } };
}

void TestObsButtonView::openingReachesBothViewsInsidePageInit()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, facePayload);
    FakeFamily family;
    ViewPair pair(kind, "inst-1");
    // Everything below happened inside the page's init: nothing ran the event loop.
    const QList<QJsonObject> created = pair.controller()->withMember("CreateWidgetButton");
    QCOMPARE(created.size(), 2);
    // The face's request comes first; its payload is present only when the kind stores names.
    QJsonObject face { { "UUID", "inst-1" }, { "WidgetUuid", "" }, { "CreateWidgetButton", kind } };
    if (!facePayload.isEmpty())
        face.insert("payload", facePayload);
    QCOMPARE(created[0], face);
    QCOMPARE(created[1],
        QJsonObject({ { "UUID", pair.page->uuid() }, { "WidgetUuid", "" }, { "CreateWidgetButton", kind + 5 } }));
    QVERIFY(pair.face->isCreated());
    QVERIFY(pair.page->isCreated());

    // The page's ActiveSetup carries the page's names; the Audio page its own key.
    pair.page->unlock();
    const QJsonObject active = pair.controller()->withMember("ActiveSetup").last();
    QCOMPARE(active.value("ActiveSetup").toInt(), kind + 5);
    // The audio page stores its device under AudioName, where the face used SourceName.
    if (kind == 5)
        QCOMPARE(active.value("payload").toObject(),
            QJsonObject({ { "AudioButtonInfo_CollectionName", "Main" }, { "AudioButtonInfo_AudioName", "Mic" } }));
    else
        QCOMPARE(active.value("payload").toObject(), facePayload);
}

void TestObsButtonView::sendObsButtonInfo_data()
{
    // operation and type go to sendObsButtonInfo; result, sent and created are its return value,
    // whether one request reached the controller, and whether the view then counts as created.
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withPayload");
    QTest::addColumn<QJsonObject>("payload");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("created");
    const QJsonObject none;
    const QJsonObject sceneOnly { { "CollectionName", "C" }, { "SceneName", "" } };
    // Operation 0 is refused; a source face needs a payload, but a source page without one is sent
    // and marks the view created. An update needs a collection and, for scene and source, a scene;
    // an empty source or audio name is accepted.
    QTest::newRow("operation 0") << 0 << 1 << true << none << false << false << false;
    QTest::newRow("source face without payload") << 1 << 4 << false << none << false << false << false;
    QTest::newRow("source page without payload") << 1 << 9 << false << none << true << true << true;
    QTest::newRow("update scene page, scene empty") << 3 << 6 << true << sceneOnly << false << false << false;
    QTest::newRow("update scene page, complete")
        << 3 << 6 << true << QJsonObject { { "CollectionName", "C" }, { "SceneName", "S" } } << true << true << false;
    QTest::newRow("update source page, source empty")
        << 3 << 9 << true << QJsonObject { { "CollectionName", "C" }, { "SceneName", "S" }, { "SourceName", "" } }
        << true << true << false;
    QTest::newRow("update source page, scene empty") << 3 << 9 << true << sceneOnly << false << false << false;
    QTest::newRow("update audio page, audio empty")
        << 3 << 10 << true << QJsonObject { { "CollectionName", "C" }, { "AudioName", "" } } << true << true << false;
    QTest::newRow("update audio page, no collection")
        << 3 << 10 << true << QJsonObject { { "AudioName", "A" } } << false << false << false;
    QTest::newRow("update record page, empty payload") << 3 << 7 << true << none << true << true << false;
    QTest::newRow("delete is built too") << 4 << 2 << false << none << true << true << false;
}

void TestObsButtonView::sendObsButtonInfo()
{
    QFETCH(int, operation);
    QFETCH(int, type);
    QFETCH(bool, withPayload);
    QFETCH(QJsonObject, payload);
    QFETCH(bool, result);
    QFETCH(bool, sent);
    QFETCH(bool, created);
    FakeFamily family;
    QObject owner;
    auto *controller = new FakeStreamController(&owner, nullptr);
    PluginObsStudio view;
    view.setController(controller);
    // With withPayload false, a null payload pointer is passed, which is how the no-payload rows
    // are built.
    QCOMPARE(view.sendObsButtonInfo(nullptr, operation, type, "u", "w", withPayload ? &payload : nullptr), result);
    QCOMPARE(controller->requests.size(), sent ? 1 : 0);
    QCOMPARE(view.isCreated(), created);
    if (sent) {
        const QJsonObject request = controller->requests.first();
        QCOMPARE(request.value("UUID").toString(), QString("u"));
        QCOMPARE(request.value("WidgetUuid").toString(), QString("w"));
        // The request carries a payload key exactly when a payload was given.
        QCOMPARE(request.contains("payload"), withPayload);
    }

    // Without a controller the same call answers alike and sends nothing.
    PluginObsStudio alone;
    QCOMPARE(alone.sendObsButtonInfo(nullptr, operation, type, "u", "w", withPayload ? &payload : nullptr), result);
}

void TestObsButtonView::lockOnceUnlockEveryTime()
{
    FakeFamily family;
    ViewPair pair(1);
    FakeStreamController *c = pair.controller();
    // A second lock while locked does not reach the controller again.
    pair.face->lock();
    pair.face->lock();
    QCOMPARE(c->locks, 1);
    const int before = c->withMember("ActiveSetup").size();
    // Every unlock reaches the controller, and each one sends an ActiveSetup; a scene face's
    // payload is empty.
    pair.face->unlock();
    pair.face->unlock();
    QCOMPARE(c->unlocks, 2);
    QCOMPARE(c->withMember("ActiveSetup").size(), before + 2);
    QCOMPARE(c->withMember("ActiveSetup").last().value("payload").toObject(), QJsonObject());
}

void TestObsButtonView::recordPagesReachEachOther()
{
    FakeFamily family;
    ViewPair a(2), b(2), c(2);
    // One spy per page records every event that page sends.
    QSignalSpy sa(a.page.get(), &StreamButtonView::eventSent);
    QSignalSpy sb(b.page.get(), &StreamButtonView::eventSent);
    QSignalSpy sc(c.page.get(), &StreamButtonView::eventSent);
    // A record switch emitted by one page is sent by every record page, the emitter included, with
    // ChangedType 10.
    emit a.page->eventUpdateSwitch_Record();
    QCOMPARE(sa.size(), 1);
    QCOMPARE(sb.size(), 1);
    QCOMPARE(sc.size(), 1);
    QCOMPARE(sa.first().first().toJsonObject().value("ChangedType").toInt(), 10);

    // Destroying c's page and face takes c off the record registry, leaving two pages to receive
    // the next switch.
    c.page.reset();
    c.face.reset();
    emit b.page->eventUpdateSwitch_Record();
    QCOMPARE(sa.size(), 2);
    QCOMPARE(sb.size(), 2);
    QCOMPARE(QrvPluginObsStudio::obsFamilyState().listRecord.size(), 2);
    // Stream pages are another registry.
    ViewPair s(3);
    emit a.page->eventUpdateSwitch_Record();
    QCOMPARE(QrvPluginObsStudio::obsFamilyState().listStream.size(), 1);
}

void TestObsButtonView::destructionRecordsImages_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("recorded");
    // A scene face records its built-in resource images and ignores the given filenames. A record
    // face records two empty names, and a source page records the given files.
    QTest::newRow("scene face") << 1
                                << QStringList { ":/images/mainpage_btn_obs_scenes_on.gif",
                                       ":/images/mainpage_btn_obs_scenes_off.png" };
    QTest::newRow("record face") << 2 << QStringList { "", "" };
    QTest::newRow("source page") << 9 << QStringList { "/icons/on.png", "/icons/off.png" };
    // A type that builds nothing records no entry at all.
    QTest::newRow("type 0") << 0 << QStringList();
}

void TestObsButtonView::destructionRecordsImages()
{
    QFETCH(int, type);
    QFETCH(QStringList, recorded);
    FakeFamily family;
    // The map is global, so it is emptied first to let this test's entry stand alone.
    QrvMixerHelper::maybeUnlessImages.clear();
    {
        PluginObsStudio view;
        QJsonObject info = buttonInfo(type, "gone", "", kindNames(4));
        info.insert("ImageOnFilename", "/icons/on.png");
        info.insert("ImageOffFilename", "/icons/off.png");
        view.init(info);
    }
    if (recorded.isEmpty())
        QVERIFY(!QrvMixerHelper::maybeUnlessImages.contains("gone"));
    else
        QCOMPARE(QrvMixerHelper::maybeUnlessImages.value("gone"), recorded);
}

void TestObsButtonView::lastLightFrameReachesTheHub()
{
    FakeFamily family;
    RemoteCommandController hub;
    QVERIFY(hub.init());
    QList<QJsonObject> levels;
    connect(
        &hub, &RemoteCommandController::eventDidDispatch, this, [&levels](QWebSocket *, const QJsonObject &request) {
            if (request.value("task").toString() == "remote.command.update.function.key.led.level")
                levels.append(request);
        });
    // Held in a unique_ptr so the test chooses the moment of destruction.
    auto face = std::make_unique<PluginObsStudio>();
    face->init(buttonInfo(2, "lit", ""));
    QTRY_VERIFY(face->hubClient().isConnected());
    // The first level is sent when the client greets the hub, before any press.
    QTRY_COMPARE(levels.size(), 1); // the greeting's level
    // buttonNormal lights the key, which is sent as level 100.
    face->buttonNormal(nullptr);
    QTRY_COMPARE(levels.size(), 2);
    QCOMPARE(levels.last().value("level").toInt(), 100);
    // Destroyed while lit: the level-0 frame goes out although the client goes with it.
    face.reset();
    QTRY_COMPARE(levels.size(), 3);
    QCOMPARE(levels.last().value("level").toInt(), 0);
    QCOMPARE(levels.last().value("sender").toString(), QString("lit"));
}

void TestObsButtonView::pageOutlivingItsFaceSendsNothing()
{
    FakeFamily family;
    ViewPair pair(1);
    // A QPointer shows whether the face's controller has been deleted.
    QPointer<StreamButtonController> controller = pair.face->controller();
    pair.face.reset();
    // The page no longer refers to the controller once the face is gone.
    QVERIFY(!pair.page->controller());
    // Nothing reaches a controller, nothing crashes.
    pair.page->unlock();
    pair.page->lock();
    pair.page->linkSetup(nullptr, 6);
    QJsonObject renamed = buttonInfo(6, pair.page->uuid(), pair.id, { { "CollectionName", "Other" } });
    pair.page->buttonUpdate_Rename(renamed);
    // sendObsRequest still returns true without a controller.
    QVERIFY(pair.page->sendObsRequest(nullptr, "GetSceneCollectionList", "30"));
    // Running the event loop briefly lets deferred deletions happen before the controller is
    // checked.
    QTest::qWait(10);
    QVERIFY(!controller);
}

QTEST_MAIN(TestObsButtonView)
#include "tst_obsbuttonview.moc"
