// Events from the fake application: status, collection, source, scene and item events, the
// rename chains they start, and that no event drops the lines that came with it.
#include "../../device/MessageLog.h"
#include "SlobsTestSupport.h"

using namespace SlobsTest;

namespace {
// Wraps data as one newline-terminated compact JSON-RPC 2.0 event with a null id and a result of
// _type EVENT naming resourceId. Several such lines can be joined into one burst for sendRaw.
QByteArray eventLine(const QString &resourceId, const QJsonValue &data)
{
    return QJsonDocument(
               QJsonObject { { "jsonrpc", "2.0" }, { "id", QJsonValue() },
                   { "result", QJsonObject { { "_type", "EVENT" }, { "resourceId", resourceId }, { "data", data } } } })
               .toJson(QJsonDocument::Compact)
        + '\n';
}

// Builds a compact JSON-RPC 2.0 answer to request id with the given result, newline-terminated
// like eventLine.
QByteArray answerLine(int id, const QJsonValue &result)
{
    return QJsonDocument(QJsonObject { { "jsonrpc", "2.0" }, { "id", id }, { "result", result } })
               .toJson(QJsonDocument::Compact)
        + '\n';
}

// A started controller of the type, connected to the fake with its default model.
struct Started {
    Peer peer;
    std::unique_ptr<CSLOBSController> c;
    std::unique_ptr<Views> views;
    // Text of the active collection and of its active scene as nameId builds them, plus their raw
    // ids, all read from the fake before the controller starts.
    QString main, mainId, live, liveId;

    // Listens, records the active names, then starts a controller of the type on the fake's port
    // and waits up to 5 seconds for start-up. Record and stream types are ready after three view
    // replies and two requests. The others are ready once initCompleted is 1, the current scene
    // matches, and at least 15 requests have gone out. Returns false when listen or a wait fails.
    bool start(int type)
    {
        if (!peer.listen())
            return false;
        mainId = peer.server.activeCollectionId();
        const auto *collection = peer.server.collection(mainId);
        main = nameId(collection->name, mainId);
        liveId = collection->activeSceneId;
        live = nameId(peer.server.scene(mainId, liveId)->name, liveId);
        c = makeController(type, peer.server.port());
        views = std::make_unique<Views>(c.get());
        c->ReconnectToObs();
        if (type == 2 || type == 3)
            return QTest::qWaitFor([&] { return views->all.size() >= 3 && peer.ids().size() >= 2; }, 5000);
        // Every start-up answer read (the second "activeCollection" included) before a test acts.
        const bool started = QTest::qWaitFor(
            [&] { return views->initCompleted == 1 && c->strCurrentScene == live && peer.ids().size() >= 15; }, 5000);
        QTest::qWait(100);
        return started;
    }
    // Id of the first source with that name in the active collection, or an empty string when none
    // matches.
    QString sourceId(const QString &name) const
    {
        for (const auto &s : peer.server.collection(mainId)->sources)
            if (s.name == name)
                return s.id;
        return QString();
    }
};
} // namespace

class TestSlobsEvents : public QObject {
    Q_OBJECT
private slots:
    void statusEvents_data();
    void statusEvents();
    void addedCollectionSkipsOneRenameTest();
    void collectionRemovedOnRecord();
    void collectionListChangeReachesThePageOrWaits();
    void sceneSwitchWaitsForItsOwnCollection();
    void collectionRename_data();
    void collectionRename();
    void sceneRename();
    void sourceRenameOnSource();
    void sourceRenameOnAudioLogsInOrder();
    void renamedListsKeepOneMember();
    void everyEventGoesOnWithTheNextLine_data();
    void everyEventGoesOnWithTheNextLine();
    void sourceEventsOnTheMirror();
    void itemEventsOnOtherScenes();
    void lockedItemRemovalDisablesTheFace();
    void sceneSwitchToTheActiveSceneSendsNothing();
    void sourceFaceFollowsCollectionSwitches();
};

// Status texts sent in one burst and the state replies expected in order, where true means the
// button's state value was true.
void TestSlobsEvents::statusEvents_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QList<bool>>("replies");
    // Record: the second "recording" repeats the state and adds no reply, "stopping" turns it off,
    // and "starting" gives no reply.
    QTest::newRow("record") << 2 << QStringList { "recording", "recording", "stopping", "starting" }
                            << QList<bool> { true, false };
    // Stream: "reconnecting" counts as off, and "live" turns it back on.
    QTest::newRow("stream reconnecting is off")
        << 3 << QStringList { "live", "reconnecting", "live" } << QList<bool> { true, false, true };
    // A scene controller answers no status event.
    QTest::newRow("scene ignores status") << 1 << QStringList { "recording", "live" } << QList<bool> {};
}

// The controller is made for port 1 and moved to the fake's port with setSlobsPort before
// connecting. The start-up replies are cleared so only replies to the burst are collected, and
// either state key being true reads as true.
void TestSlobsEvents::statusEvents()
{
    QFETCH(int, type);
    QFETCH(QStringList, statuses);
    QFETCH(QList<bool>, replies);
    auto c = makeController(type, 1);
    Views views(c.get());
    // Driven through the reader as the link would deliver it.
    Peer peer;
    QVERIFY(peer.listen());
    c->setSlobsPort(peer.server.port());
    c->ReconnectToObs();
    QTRY_VERIFY(!c->bIsConnectionBreak);
    QTest::qWait(50);
    views.clear();
    QByteArray burst;
    for (const QString &s : statuses)
        burst += eventLine(
            type == 3 ? "StreamingService.streamingStatusChange" : "StreamingService.recordingStatusChange", s);
    peer.server.sendRaw(burst);
    QTest::qWait(100);
    QList<bool> got;
    for (const auto &r : views.all)
        if (r.reply.contains("RecordButtonState") || r.reply.contains("StreamButtonState"))
            got << (r.reply.value("RecordButtonState").toBool() || r.reply.value("StreamButtonState").toBool());
    QCOMPARE(got, replies);
}

// A collectionAdded followed by a collectionUpdated with the same id and name is not taken as a
// rename, and strAddedCollection is empty again after the pair. A later update with the same text
// yields one EventCollectionRename. An update for another collection between the two also empties
// strAddedCollection.
void TestSlobsEvents::addedCollectionSkipsOneRenameTest()
{
    Started s;
    QVERIFY(s.start(1));
    s.c->SceneButtonInfo = { "btn", s.main, s.live };
    s.views->clear();
    // Same id as Main, new name Show.
    const QJsonObject show { { "id", s.mainId }, { "name", "Show" } };
    // "Added" then "updated" for the same text: not tested.
    s.peer.server.sendRaw(eventLine("SceneCollectionsService.collectionAdded", show)
        + eventLine("SceneCollectionsService.collectionUpdated", show));
    QTRY_VERIFY(s.c->strAddedCollection.isEmpty());
    QTest::qWait(50);
    QVERIFY(s.views->of("EventCollectionRename").isEmpty());
    // A second update is tested.
    s.peer.server.sendRaw(eventLine("SceneCollectionsService.collectionUpdated", show));
    QTRY_COMPARE(s.views->of("EventCollectionRename", 1).size(), 1);

    // An update of another text clears the skip.
    Started u;
    QVERIFY(u.start(1));
    u.c->SceneButtonInfo = { "btn", u.main, u.live };
    u.peer.server.sendRaw(
        eventLine("SceneCollectionsService.collectionAdded", QJsonObject { { "id", u.mainId }, { "name", "T" } })
        + eventLine("SceneCollectionsService.collectionUpdated", QJsonObject { { "id", "other" }, { "name", "U" } }));
    QTRY_VERIFY(u.c->strAddedCollection.isEmpty());
    u.peer.server.sendRaw(
        eventLine("SceneCollectionsService.collectionUpdated", QJsonObject { { "id", u.mainId }, { "name", "T" } }));
    QTRY_COMPARE(u.views->of("EventCollectionRename", 1).size(), 1);
}

// On a record controller, a removed collection leads to one request with id 6 and sets none of the
// scene, source or audio list-changed flags.
void TestSlobsEvents::collectionRemovedOnRecord()
{
    Started s;
    QVERIFY(s.start(2));
    s.peer.server.sendEvent(
        "SceneCollectionsService.collectionRemoved", QJsonObject { { "id", "x" }, { "name", "X" } }, false);
    QTRY_COMPARE(s.peer.ids().count(6), 1);
    QVERIFY(
        !s.c->bCollectionListChangedScene && !s.c->bCollectionListChangedSource && !s.c->bCollectionListChangedAudio);
}

// Unlocked, a new collection goes straight to the page as GetScene2Lists, and the default model
// plus the added one gives 3 entries. Locked, the change only sets bHasMissedUpdate; after
// unlocking, the page's ActiveSetup 6 request delivers the list of 4 within SendRequest itself.
void TestSlobsEvents::collectionListChangeReachesThePageOrWaits()
{
    Started s;
    QVERIFY(s.start(1));
    s.views->clear();
    s.peer.server.addCollection("Added");
    QTRY_COMPARE(s.views->of("GetScene2Lists", 2).size(), 1);
    QCOMPARE(s.views->of("GetScene2Lists", 2).first().value("CollectionList").toArray().size(), 3);

    s.c->setLock();
    s.views->clear();
    s.peer.server.addCollection("Locked");
    QTRY_VERIFY(s.c->bHasMissedUpdate);
    QVERIFY(s.views->of("GetScene2Lists").isEmpty());
    s.c->setUnlock();
    s.c->SendRequest(compact({ { "UUID", "page" }, { "ActiveSetup", 6 } }));
    QCOMPARE(s.views->of("GetScene2Lists", 2).size(), 1);
    QCOMPARE(s.views->of("GetScene2Lists", 2).first().value("CollectionList").toArray().size(), 4);
}

// Running a scene that lives in another collection first switches the fake to that collection.
// makeSceneActive is sent only when the switch arrives, with the scene's id as its single
// argument. Later switches, to Third or to Main with a load for Second pending, send no further
// makeSceneActive.
void TestSlobsEvents::sceneSwitchWaitsForItsOwnCollection()
{
    Started s;
    QVERIFY(s.start(1));
    const QString third = s.peer.server.addCollection("Third");
    s.peer.server.addScene(third, "T1");
    QString secondId;
    for (const auto &c : s.peer.server.collections())
        if (c.name == "Second")
            secondId = c.id;
    const auto *second = s.peer.server.collection(secondId);
    const QString target = nameId(second->scenes.first().name, second->scenes.first().id);
    // A scene of "Second": "load" first, the scene once the switch is reported.
    s.c->SendRequest(compact({ { "UUID", "face" }, { "RunWidgetButton", 1 },
        { "payload",
            QJsonObject { { "SceneButtonInfo_CollectionName", nameId("Second", secondId) },
                { "SceneButtonInfo_SceneName", target } } } }));
    QTRY_VERIFY(s.peer.server.activeCollectionId() == secondId);
    QTRY_COMPARE(s.peer.linesWithMethod("makeSceneActive").size(), 1);
    QCOMPARE(s.peer.linesWithMethod("makeSceneActive").first().value("params").toObject().value("args").toArray(),
        QJsonArray { second->scenes.first().id });

    // A later manual switch to a third collection moves nothing.
    s.peer.server.switchCollection(third);
    QTRY_COMPARE(s.c->strCurrentCollection, nameId("Third", third));
    QTest::qWait(50);
    QCOMPARE(s.peer.linesWithMethod("makeSceneActive").size(), 1);

    // And a "load" for Second left waiting does not act on a switch to Main.
    s.c->bSceneSwitchPending = true;
    s.c->strSceneSwitchCollection = nameId("Second", secondId);
    s.peer.server.switchCollection(s.mainId);
    QTRY_COMPARE(s.c->strCurrentCollection, s.main);
    QTest::qWait(50);
    QCOMPARE(s.peer.linesWithMethod("makeSceneActive").size(), 1);
}

// Types 1, 4 and 5, each with the buttons using the renamed collection or not.
void TestSlobsEvents::collectionRename_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("uses");
    for (int type : { 1, 4, 5 })
        for (bool uses : { true, false })
            QTest::newRow(qPrintable(QString("type %1 %2").arg(type).arg(uses ? "using it" : "not using it")))
                << type << uses;
}

// Renames the active collection to Show while locked. It checks the list reply for the type, a
// rename event only when the button uses the collection, the next two requests going out as ids 8
// then 14, and the state replies for source and audio. The lambda clears flags inside the rename
// emit, so true values in the state replies show those replies use flags taken before it.
void TestSlobsEvents::collectionRename()
{
    QFETCH(int, type);
    QFETCH(bool, uses);
    Started s;
    QVERIFY(s.start(type));
    // When not using it, the buttons point at a collection the fake lacks, so no rename event may
    // come.
    const QString collection = uses ? s.main : nameId("Elsewhere", "e");
    s.c->SceneButtonInfo = { "scene-btn", collection, s.live };
    s.c->SourceButtonInfo = { "source-btn", collection, s.live, "x\ny\nz" };
    s.c->AudioButtonInfo = { "audio-btn", collection, "Mic\nm" };
    // The state flags when the rename begins go out with its state reply.
    s.c->bSourceVisible = true;
    s.c->bSourceEnabled = true;
    s.c->bAudioMuted = false;
    s.c->bAudioEnabled = true;
    s.c->setLock(); // list replies go out anyway
    QObject::connect(s.c.get(), &CSLOBSController::eventSentToIconButton, s.c.get(), [&](const QString &text) {
        if (parse(text).value("reply").toString() == "EventCollectionRename") {
            s.c->bSourceVisible = false; // a view acting inside the emit
            s.c->bAudioEnabled = false;
        }
    });
    const int requests = s.peer.ids().size();
    s.views->clear();
    QVERIFY(s.peer.server.renameCollection(s.mainId, "Show"));
    const QString renamed = nameId("Show", s.mainId);
    // Each type gets its own list-change reply.
    const QString listKind = type == 1 ? "ObsCollectionListChanged_SceneSetup"
        : type == 4                    ? "ObsCollectionListChanged_SourceSetup"
                                       : "ObsCollectionListChanged_AudioSetup";
    QTRY_COMPARE(s.views->of(listKind, 2).size(), 1);
    QVERIFY(s.views->of(listKind, 2)
                .first()
                .value("CollectionList")
                .toArray()
                .contains(QJsonObject { { "sc-name", renamed } }));
    const auto renames = s.views->of("EventCollectionRename", 1);
    QCOMPARE(renames.size(), uses ? 1 : 0);
    if (uses) {
        QCOMPARE(renames.first().value("oldCollectionName").toString(), s.main);
        QCOMPARE(renames.first().value("newCollectionName").toString(), renamed);
        QCOMPARE(renames.first().value("UUID").toString(),
            QString(type == 1   ? "scene-btn"
                    : type == 4 ? "source-btn"
                                : "audio-btn"));
    }
    QTRY_VERIFY(s.peer.ids().size() >= requests + 2);
    QCOMPARE(s.peer.ids().mid(requests, 2), (QList<int> { 8, 14 }));
    if (type == 4) {
        // Source items are keyed collection, dot, scene, so the key must move from the old
        // collection text to the renamed one.
        QVERIFY(s.c->mapSceneItemList.contains(renamed + "." + s.live));
        QVERIFY(!s.c->mapSceneItemList.contains(s.main + "." + s.live));
        if (uses) {
            const auto states = s.views->of("ButtonSourceState", 1);
            QCOMPARE(states.size(), 1);
            QCOMPARE(states.first().value("SourceButtonState").toBool(), true);
            QCOMPARE(states.first().value("Enabled").toBool(), true);
        }
    }
    if (type == 5 && uses) {
        const auto states = s.views->of("ButtonAudioState", 1);
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.first().value("Enabled").toBool(), true);
    }
}

// Renaming the live scene sends one EventSceneRename with the old and new text, rewrites
// SceneButtonInfo.SceneName and the scene list, and clears bSceneRenamePending. The second half
// shows that a scene controller skips eventProc_SourceRename: it logs nothing from
// on_eventSourceRename and leaves bSourceRenamePending set.
void TestSlobsEvents::sceneRename()
{
    Started s;
    QVERIFY(s.start(1));
    s.c->SceneButtonInfo = { "btn", s.main, s.live };
    s.views->clear();
    QVERIFY(s.peer.server.renameScene(s.mainId, s.liveId, "On Air"));
    const QString renamed = nameId("On Air", s.liveId);
    QTRY_COMPARE(s.views->of("EventSceneRename", 1).size(), 1);
    QCOMPARE(s.views->of("EventSceneRename", 1).first().value("oldSceneName").toString(), s.live);
    QCOMPARE(s.views->of("EventSceneRename", 1).first().value("newSceneName").toString(), renamed);
    QCOMPARE(s.c->SceneButtonInfo.SceneName, renamed);
    QVERIFY(!s.c->bSceneRenamePending);
    QVERIFY(s.c->mapSceneList.value(s.main).contains(QJsonObject { { "name", renamed } }));

    // A Scene controller ignores a source rename entirely.
    MessageLog log;
    s.c->RenameInfo = { s.main, s.live, "Camera\ncam", "Webcam\ncam" };
    s.c->bSourceRenamePending = true;
    emit s.c->eventProc_SourceRename();
    QVERIFY(log.starting("[MSG][on_eventSourceRename]").isEmpty());
    QVERIFY(s.c->bSourceRenamePending);
}

// Source names are three lines: name, source id and item id. A rename keeps both ids, so Camera
// with its ids becomes Webcam with the same ids in the reply, in SourceButtonInfo and in the item
// list. A source outside the active scene causes no id 8 request and no event.
void TestSlobsEvents::sourceRenameOnSource()
{
    Started s;
    QVERIFY(s.start(4));
    const QString cam = s.sourceId("Camera");
    QString itemId;
    for (const auto &item : s.peer.server.scene(s.mainId, s.liveId)->items)
        if (item.sourceId == cam)
            itemId = item.id;
    s.c->SourceButtonInfo = { "btn", s.main, s.live, "Camera\n" + cam + "\n" + itemId };
    s.views->clear();
    MessageLog log;
    QVERIFY(s.peer.server.renameSource(s.mainId, cam, "Webcam"));
    QTRY_COMPARE(s.views->of("EventSourceRename", 1).size(), 1);
    QVERIFY(log.starting("[MSG][Event] bIsRename=").contains("[MSG][Event] bIsRename=true"));
    const auto reply = s.views->of("EventSourceRename", 1).first();
    QCOMPARE(reply.value("oldSourceName").toString(), "Camera\n" + cam + "\n" + itemId);
    QCOMPARE(reply.value("newSourceName").toString(), "Webcam\n" + cam + "\n" + itemId);
    QCOMPARE(s.c->SourceButtonInfo.SourceName, "Webcam\n" + cam + "\n" + itemId);
    QVERIFY(s.c->mapSceneItemList.value(s.main + "." + s.live)
                .contains(QJsonObject { { "name", "Webcam\n" + cam + "\n" + itemId } }));

    // A source outside the active scene is not noticed.
    const QString music = s.peer.server.addSource(s.mainId, "Jingle", "ffmpeg_source_", true);
    s.views->clear();
    const int requests = s.peer.ids().count(8);
    s.peer.server.renameSource(s.mainId, music, "Tune");
    QTest::qWait(100);
    QCOMPARE(s.peer.ids().count(8), requests);
    QVERIFY(s.views->of("EventSourceRename").isEmpty());
}

// An audio source rename sends EventSourceRename with the new name and one ObsAudioListChanged,
// and logs the on_eventSourceRename steps in exactly this order.
void TestSlobsEvents::sourceRenameOnAudioLogsInOrder()
{
    Started s;
    QVERIFY(s.start(5));
    const QString mic = s.sourceId("Mic");
    s.c->AudioButtonInfo = { "btn", s.main, nameId("Mic", mic) };
    s.views->clear();
    MessageLog log;
    QVERIFY(s.peer.server.renameSource(s.mainId, mic, "Voice"));
    QTRY_COMPARE(s.views->of("EventSourceRename", 1).size(), 1);
    QCOMPARE(s.views->of("EventSourceRename", 1).first().value("newSourceName").toString(), nameId("Voice", mic));
    QCOMPARE(s.views->of("ObsAudioListChanged", 2).size(), 1);
    QStringList order;
    // section(' ', 1, 1) takes the word right after the log tag.
    for (const QString &line : log.lines())
        if (line.startsWith("[MSG][on_eventSourceRename]"))
            order << line.section(' ', 1, 1);
    QCOMPARE(order,
        (QStringList { "entry", "entry..SLOBS", "bFoundOldButtonAudio=ture", "replyObsEvent_AudioListChanged()",
            "SendBackData(C_ICON_EVENT)," }));
}

// Checks the rename helpers without a connection. IsSlobsCollectionRename is true only when the id
// is listed under another name, and it returns that former name; after the two false calls former
// is empty. The rename replaces the list entry with an object holding only sc-name and removes the
// old scene-list key. On a record controller IsSlobsSourceRename finds nothing and fills neither
// the item map nor the audio map.
void TestSlobsEvents::renamedListsKeepOneMember()
{
    auto c = makeController(1, 1);
    Views views(c.get());
    // List entries are a name, a newline and an id; the extra key shows what a rename drops.
    c->arrCollectionList = QJsonArray { QJsonObject { { "sc-name", "Main\nc1" }, { "extra", 1 } } };
    QString former;
    QVERIFY(c->IsSlobsCollectionRename("Show", "c1", &former));
    QCOMPARE(former, QString("Main"));
    QVERIFY(!c->IsSlobsCollectionRename("Main", "c1", &former));
    QVERIFY(!c->IsSlobsCollectionRename("Show", "c9", &former));
    QVERIFY(former.isEmpty());
    c->strOldCollectionName = "Main\nc1";
    c->strNewCollectionName = "Show\nc1";
    emit c->eventProc_CollectionRename();
    QCOMPARE(c->arrCollectionList, (QJsonArray { QJsonObject { { "sc-name", "Show\nc1" } } }));
    QVERIFY(!c->mapSceneList.contains("Main\nc1"));

    auto r = makeController(2, 1);
    // A scene-list entry under an empty key gives the record controller something to search.
    r->mapSceneList.insert("", QJsonArray { QJsonObject { { "name", "A\na" } } });
    QVERIFY(!r->IsSlobsSourceRename("B", "a", &former));
    QVERIFY(r->mapSceneItemList.isEmpty() && r->mapAudioSourceList.isEmpty());
}

// Every event name against every type, 60 rows; the status event carries the text "recording"
// instead of an object.
void TestSlobsEvents::everyEventGoesOnWithTheNextLine_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("event");
    const QStringList events { "SourcesService.sourceUpdated", "SourcesService.sourceAdded",
        "SourcesService.sourceRemoved", "ScenesService.itemUpdated", "ScenesService.itemAdded",
        "ScenesService.itemRemoved", "ScenesService.sceneSwitched", "SceneCollectionsService.collectionUpdated",
        "SceneCollectionsService.collectionAdded", "SceneCollectionsService.collectionRemoved",
        "SceneCollectionsService.collectionSwitched", "StreamingService.recordingStatusChange" };
    for (int type = 1; type <= 5; ++type)
        for (const QString &event : events)
            QTest::newRow(qPrintable(QString("type %1 %2").arg(type).arg(event))) << type << event;
}

// Sends an event with a valid answer joined behind it and checks that the answer is still handled,
// so no handler drops lines read together with its own. The controller is locked on purpose.
// Record and stream read status answer id 3 and are expected to reach state 2; the others read
// answer id 14 as the new current scene.
void TestSlobsEvents::everyEventGoesOnWithTheNextLine()
{
    QFETCH(int, type);
    QFETCH(QString, event);
    Started s;
    QVERIFY(s.start(type));
    s.c->setLock(); // the locked paths too
    const QString itemId = s.peer.server.scene(s.mainId, s.liveId)->items.first().id;
    const QString sourceId = s.peer.server.scene(s.mainId, s.liveId)->items.first().sourceId;
    s.c->SourceButtonInfo = { "b", s.main, s.live, "Camera\n" + sourceId + "\n" + itemId };
    const QJsonObject data { { "id", "scene_new" }, { "name", "New" }, { "sourceId", sourceId },
        { "sceneItemId", itemId }, { "sceneId", s.liveId }, { "visible", true } };
    QByteArray burst = eventLine(event, event.startsWith("Streaming") ? QJsonValue("recording") : QJsonValue(data));
    // A valid answer right behind it, in the same read.
    if (type == 2 || type == 3) {
        s.views->clear();
        burst += answerLine(3, QJsonObject { { "recordingStatus", "recording" }, { "streamingStatus", "live" } });
        s.peer.server.sendRaw(burst);
        QTRY_VERIFY(!s.views->of(type == 2 ? "ButtonRecordState" : "ButtonStreamState").isEmpty());
        QTRY_COMPARE(type == 2 ? s.c->nRecordState : s.c->nStreamState, 2);
    } else {
        burst += answerLine(14, QJsonObject { { "id", "scene_after" }, { "name", "After" } });
        s.peer.server.sendRaw(burst);
        QTRY_COMPARE(s.c->strCurrentScene, nameId("After", "scene_after"));
    }
}

// Four cases. Audio: a mute reaches only its own face, and a new source of an audio kind asks
// again (id 24). Source: a new scene asks for its items (id 19). Scene: a change is only marked
// while locked, and a removal is applied once unlocked.
void TestSlobsEvents::sourceEventsOnTheMirror()
{
    // Audio: a mute change of its own source reaches the face.
    Started a;
    QVERIFY(a.start(5));
    const QString mic = a.sourceId("Mic");
    a.c->AudioButtonInfo = { "btn", a.main, nameId("Mic", mic) };
    a.views->clear();
    // Muting the face's own source sends state false, while bAudioMuted and bAudioEnabled both end
    // up true.
    a.peer.server.setMuted(a.mainId, mic, true);
    QTRY_COMPARE(a.views->of("ButtonAudioState", 1).size(), 1);
    QCOMPARE(a.views->of("ButtonAudioState", 1).first().value("AudioButtonState").toBool(), false);
    QVERIFY(a.c->bAudioMuted && a.c->bAudioEnabled);
    // Another source's change does not.
    a.views->clear();
    a.peer.server.setMuted(a.mainId, a.sourceId("Desktop Audio"), true);
    QTest::qWait(80);
    QVERIFY(a.views->of("ButtonAudioState").isEmpty());
    // An audio kind added asks for the audio sources.
    const int sources = a.peer.ids().count(24);
    a.peer.server.addSource(a.mainId, "Line In", "wasapi_input_capture_", true);
    QTRY_COMPARE(a.peer.ids().count(24), sources + 1);

    // Source: a scene added grows the active list and asks for its items, not the sources.
    Started s;
    QVERIFY(s.start(4));
    const int items = s.peer.ids().count(19);
    // The new scene becomes strStateScene, and its items are asked for with the scene's resource,
    // while the sources (id 24) are not asked for.
    const QString added = s.peer.server.addScene(s.mainId, "Extra");
    QTRY_COMPARE(s.peer.ids().count(19), items + 1);
    QCOMPARE(s.peer.linesWithMethod("getItems").last().value("params").toObject().value("resource").toString(),
        CSLOBSController::sceneResource(added));
    QCOMPARE(s.c->strStateScene, nameId("Extra", added));
    QVERIFY(s.c->mapSceneList.value(s.main).contains(QJsonObject { { "name", nameId("Extra", added) } }));
    QCOMPARE(s.peer.ids().count(24), 0);

    // Scene, locked: only the missed update.
    Started l;
    QVERIFY(l.start(1));
    l.c->SceneButtonInfo = { "btn", l.main, l.live };
    l.c->setLock();
    l.views->clear();
    l.peer.server.addScene(l.mainId, "Quiet");
    QTRY_VERIFY(l.c->bHasMissedUpdate);
    QVERIFY(l.views->all.isEmpty());

    // Scene, unlocked: a removed scene leaves the list, and the page and face hear of it.
    l.c->setUnlock();
    const QString brbId = l.peer.server.collection(l.mainId)->scenes.at(1).id;
    const QString brb = nameId("Be Right Back", brbId);
    l.c->mapSceneList[l.main].append(QJsonObject { { "name", brb } }); // twice: every copy goes
    const int activeScenes = l.peer.ids().count(14);
    l.views->clear();
    l.peer.server.removeScene(l.mainId, brbId);
    // One request with id 14 follows the removal.
    QTRY_COMPARE(l.peer.ids().count(14), activeScenes + 1);
    QVERIFY(!l.c->mapSceneList.value(l.main).contains(QJsonObject { { "name", brb } }));
    QCOMPARE(l.c->mapSceneList.value(l.main).first().toObject().value("name").toString(), l.live);
    QCOMPARE(l.views->of("GetScene2Lists", 2).size(), 1);
    QCOMPARE(l.views->of("ButtonSceneState", 1).size(), 1);

    // Before any active scene is known, a removed scene asks for no items.
    s.c->strCurrentScene.clear();
    const int before = s.peer.ids().count(19);
    s.peer.server.removeScene(s.mainId, added);
    QTRY_VERIFY(!s.c->mapSceneList.value(s.main).contains(QJsonObject { { "name", nameId("Extra", added) } }));
    QTest::qWait(50);
    QCOMPARE(s.peer.ids().count(19), before);
}

// Item events on a scene other than the button's scene update only that scene's item list and tell
// the page nothing. An item added to the button's scene sends one ObsSourceListChanged. A removal
// naming no known item changes no map and sends nothing.
void TestSlobsEvents::itemEventsOnOtherScenes()
{
    Started s;
    QVERIFY(s.start(4));
    const auto *collection = s.peer.server.collection(s.mainId);
    const QString brbId = collection->scenes.at(1).id;
    const QString brb = nameId(collection->scenes.at(1).name, brbId);
    const QString brbKey = s.main + "." + brb;
    const QString liveKey = s.main + "." + s.live;
    // Item lists are keyed collection, dot, scene; their sizes before the test are the baseline.
    const int brbItems = s.c->mapSceneItemList.value(brbKey).size();
    const int liveItems = s.c->mapSceneItemList.value(liveKey).size();
    s.c->SourceButtonInfo = { "btn", s.main, s.live, "x\ny\nz" };
    s.views->clear();
    const QString added = s.peer.server.addItem(s.mainId, brbId, s.sourceId("Camera"));
    QTRY_COMPARE(s.c->mapSceneItemList.value(brbKey).size(), brbItems + 1);
    QCOMPARE(s.c->mapSceneItemList.value(liveKey).size(), liveItems);
    QVERIFY(s.views->of("ObsSourceListChanged").isEmpty()); // not the button's scene
    s.peer.server.removeItem(s.mainId, brbId, added);
    QTRY_COMPARE(s.c->mapSceneItemList.value(brbKey).size(), brbItems);
    QVERIFY(s.views->of("ObsSourceListChanged").isEmpty());
    // In the button's scene the page hears of it.
    s.peer.server.addItem(s.mainId, s.liveId, s.sourceId("Overlay"));
    QTRY_COMPARE(s.views->of("ObsSourceListChanged", 2).size(), 1);
    // An item in no list changes nothing.
    const auto before = s.c->mapSceneItemList;
    s.peer.server.sendEvent("ScenesService.itemRemoved",
        QJsonObject { { "sceneId", s.liveId }, { "sourceId", "nothing" }, { "sceneItemId", "nothing" } });
    QTest::qWait(80);
    QCOMPARE(s.c->mapSceneItemList, before);
    QCOMPARE(s.views->of("ObsSourceListChanged", 2).size(), 1);
}

// Even when locked, removing the face's own item disables it at once with state false, and the
// change is still marked as missed.
void TestSlobsEvents::lockedItemRemovalDisablesTheFace()
{
    Started s;
    QVERIFY(s.start(4));
    const auto &item = s.peer.server.scene(s.mainId, s.liveId)->items.first();
    const QString text = "Camera\n" + item.sourceId + "\n" + item.id;
    s.c->SourceButtonInfo = { "btn", s.main, s.live, text };
    s.c->setLock();
    s.views->clear();
    s.peer.server.removeItem(s.mainId, s.liveId, item.id);
    QTRY_COMPARE(s.views->of("ButtonSourceState", 1).size(), 1);
    QCOMPARE(s.views->of("ButtonSourceState", 1).first().value("Enabled").toBool(), false);
    QCOMPARE(s.views->of("ButtonSourceState", 1).first().value("SourceButtonState").toBool(), false);
    QVERIFY(s.c->bHasMissedUpdate);
}

// Switching to the scene that is already active sends no reply at all.
void TestSlobsEvents::sceneSwitchToTheActiveSceneSendsNothing()
{
    Started s;
    QVERIFY(s.start(1));
    s.views->clear();
    s.peer.server.switchScene(s.mainId, s.liveId);
    QTest::qWait(80);
    QVERIFY(s.views->all.isEmpty());
}

// Switching to Second disables the source face. Switching back reloads the model with one getModel
// and enables the face again, giving a second ButtonSourceState.
void TestSlobsEvents::sourceFaceFollowsCollectionSwitches()
{
    Started s;
    QVERIFY(s.start(4));
    const auto &item = s.peer.server.scene(s.mainId, s.liveId)->items.first();
    s.c->SourceButtonInfo = { "btn", s.main, s.live, "Camera\n" + item.sourceId + "\n" + item.id };
    QString secondId;
    for (const auto &c : s.peer.server.collections())
        if (c.name == "Second")
            secondId = c.id;
    s.views->clear();
    s.peer.server.switchCollection(secondId);
    QTRY_COMPARE(s.views->of("ButtonSourceState", 1).size(), 1);
    QCOMPARE(s.views->of("ButtonSourceState", 1).first().value("Enabled").toBool(), false);
    const int reads = s.peer.linesWithMethod("getModel").size();
    s.peer.server.switchCollection(s.mainId);
    QTRY_COMPARE(s.peer.linesWithMethod("getModel").size(), reads + 1);
    QTRY_COMPARE(s.views->of("ButtonSourceState", 1).size(), 2);
    QCOMPARE(s.views->of("ButtonSourceState", 1).last().value("Enabled").toBool(), true);
}

QTEST_MAIN(TestSlobsEvents)
#include "tst_slobsevents.moc"
