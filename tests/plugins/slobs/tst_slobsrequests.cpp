// Button requests and the answers they lead to, against the fake application: the exact lines
// a key press writes, what the faces are told, and the pending work that must not outlive its
// request or its link.
#include "SlobsTestSupport.h"

using namespace SlobsTest;

namespace {
// Holds the fake application's texts, read at run time because its ids are generated. "main" and
// "second" are collection texts, "live", "brb" and "gaming" are scene texts, and the "Id" members
// are the bare ids.
struct Names {
    QString main, second, live, brb, gaming;
    QString cameraItem, overlayItem; // scene-item texts in "Live"
    QString mic, music;
    QString liveId, brbId, mainId, secondId;
    QString cameraSource, cameraItemId;
};

// Walks the fake's collections. "Main" fills the main fields: "Live" and its two items, split into
// the camera and the other item, then the last scene that is not "Live" as "brb", and the "Mic"
// source. Every other collection fills "second", with its first scene as "gaming" and its "Music"
// source.
Names namesOf(const KdEmu::FakeSlobsServer &server)
{
    Names n;
    for (const auto &c : server.collections()) {
        const QString text = nameId(c.name, c.id);
        if (c.name == "Main") {
            n.main = text;
            n.mainId = c.id;
            for (const auto &s : c.scenes) {
                if (s.name == "Live") {
                    n.live = nameId(s.name, s.id);
                    n.liveId = s.id;
                    for (const auto &item : s.items) {
                        const auto *source = server.source(c.id, item.sourceId);
                        // Same form as in the controller: source name, source id, item id, joined
                        // by line feeds.
                        const QString itemText = source->name + '\n' + item.sourceId + '\n' + item.id;
                        if (source->name == "Camera") {
                            n.cameraItem = itemText;
                            n.cameraSource = item.sourceId;
                            n.cameraItemId = item.id;
                        } else {
                            n.overlayItem = itemText;
                        }
                    }
                } else {
                    n.brb = nameId(s.name, s.id);
                    n.brbId = s.id;
                }
            }
            for (const auto &s : c.sources)
                if (s.name == "Mic")
                    n.mic = nameId(s.name, s.id);
        } else {
            n.second = text;
            n.secondId = c.id;
            n.gaming = nameId(c.scenes.first().name, c.scenes.first().id);
            for (const auto &s : c.sources)
                if (s.name == "Music")
                    n.music = nameId(s.name, s.id);
        }
    }
    return n;
}

// Pairs the texts with the type's payload keys in order. Texts beyond the keys are dropped, and
// types without keys, such as record (2) and stream (3), get an empty payload.
QJsonObject payloadFor(int type, const QStringList &texts)
{
    static const QMap<int, QStringList> keys {
        { 1, { "SceneButtonInfo_CollectionName", "SceneButtonInfo_SceneName" } },
        { 4, { "SourceButtonInfo_CollectionName", "SourceButtonInfo_SceneName", "SourceButtonInfo_SourceName" } },
        { 5, { "AudioButtonInfo_CollectionName", "AudioButtonInfo_SourceName" } },
    };
    QJsonObject payload;
    for (int i = 0; i < texts.size() && i < keys.value(type).size(); ++i)
        payload.insert(keys.value(type).at(i), texts.at(i));
    return payload;
}

// A key face's controller connected to the fake, its start-up done and the button created.
struct Button {
    Peer peer;
    std::unique_ptr<CSLOBSController> controller;
    std::unique_ptr<Views> views;
    Names n;

    // Sets the views to answer the controller's open with a payload for the stored texts, then
    // connects. Record and stream buttons need only the link and two requests. The other kinds
    // wait for init, a current scene and the 15 start-up requests, within five seconds each.
    bool start(int type, const QStringList &texts = {})
    {
        if (!peer.listen())
            return false;
        n = namesOf(peer.server);
        controller = makeController(type, peer.server.port());
        views = std::make_unique<Views>(controller.get());
        views->answerOnOpen(type, payloadFor(type, resolve(texts)));
        controller->ReconnectToObs();
        if (type == 2 || type == 3)
            return QTest::qWaitFor([&] { return !controller->bIsConnectionBreak && peer.ids().size() >= 2; }, 5000);
        const bool started = QTest::qWaitFor(
            [&] {
                return views->initCompleted == 1 && !controller->strCurrentScene.isEmpty() && peer.ids().size() >= 15;
            },
            5000);
        // Returns false on a failed wait, which callers check with QVERIFY.
        QTest::qWait(100); // the start-up's last answers
        return started;
    }
    // "main", "live", "camera"... name the fake's texts.
    QStringList resolve(const QStringList &texts) const
    {
        // Words that are not known pass through unchanged, so "" stays "" and a real text can be
        // given as it is.
        const QMap<QString, QString> known { { "main", n.main }, { "second", n.second }, { "live", n.live },
            { "brb", n.brb }, { "gaming", n.gaming }, { "camera", n.cameraItem }, { "overlay", n.overlayItem },
            { "mic", n.mic }, { "music", n.music } };
        QStringList out;
        for (const QString &t : texts)
            out << known.value(t, t);
        return out;
    }
    void request(const QJsonObject &object) { controller->SendRequest(compact(object)); }
    // A key press under the UUID "face", using the controller's own type and a payload built from
    // the resolved words.
    void run(const QStringList &texts)
    {
        request({ { "UUID", "face" }, { "RunWidgetButton", controller->nType },
            { "payload", payloadFor(controller->nType, resolve(texts)) } });
    }
    // Lines written after `from`, with their methods.
    QList<QJsonObject> written(int from) const { return peer.lines().mid(from); }
    int count() const { return peer.lines().size(); }
    // Waits until the fake is quiet and the controller has read everything.
    void settle() { QTest::qWait(60); }
};
} // namespace

class TestSlobsRequests : public QObject {
    Q_OBJECT
private slots:
    void requestLines_data();
    void requestLines();
    void otherCollectionAnswersWithoutFiles();
    void activeSetupReplaysOnce();
    void startupStatesAndLists_data();
    void startupStatesAndLists();
    void laterCollectionListsOnlyWhileUnlocked();
    void keyPressesToggleTheApplication();
    void pressWhileDisconnectedTogglesNothingLater();
    void stoppedRecordingShowsOff();
    void busyAnswerKeepsTheLists();
    void removalItemsLandUnderTheActiveScene();
    void answerAfterLockedAudioListIsHandled();
};

// "stored" is what the button was created with and "pressed" is what the key press sends. "method"
// is the first line written, "args" names the id expected in it, and "flag" asks for the checks
// that follow the answer.
void TestSlobsRequests::requestLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("pressed");
    QTest::addColumn<QString>("method"); // "" nothing written
    QTest::addColumn<QString>("args"); // which ids (resolved) go in
    QTest::addColumn<QString>("flag");

    // Inside the active collection, a scene press makes the scene active directly, using the scene
    // id.
    QTest::newRow("scene in the active collection")
        << 1 << QStringList { "main", "brb" } << QStringList { "main", "brb" } << "makeSceneActive"
        << "brbId"
        << "";
    // In another collection, the collection is loaded first, and the scene waits behind the
    // pending-switch flag.
    QTest::newRow("scene in another collection")
        << 1 << QStringList { "second", "gaming" } << QStringList { "second", "gaming" } << "load"
        << "secondId"
        << "switch";
    QTest::newRow("empty scene writes nothing") << 1 << QStringList { "main", "" } << QStringList { "main", "" } << ""
                                                << ""
                                                << "";
    // The press names "overlay", but the line is built from the stored camera record.
    QTest::newRow("source uses the stored record")
        << 4 << QStringList { "main", "live", "camera" } << QStringList { "main", "live", "overlay" } << "getModel"
        << "cameraResource"
        << "source";
    // Source and audio presses aimed at a collection that is not active write nothing.
    QTest::newRow("source in another collection")
        << 4 << QStringList { "second", "gaming", "camera" } << QStringList { "second", "gaming", "camera" } << ""
        << ""
        << "";
    QTest::newRow("audio in another collection")
        << 5 << QStringList { "second", "music" } << QStringList { "second", "music" } << ""
        << ""
        << "";
    QTest::newRow("record") << 2 << QStringList {} << QStringList {} << "toggleRecording"
                            << ""
                            << "";
    QTest::newRow("stream") << 3 << QStringList {} << QStringList {} << "toggleStreaming"
                            << ""
                            << "";
}

void TestSlobsRequests::requestLines()
{
    QFETCH(int, type);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, pressed);
    QFETCH(QString, method);
    QFETCH(QString, args);
    QFETCH(QString, flag);
    Button b;
    QVERIFY(b.start(type, stored));
    b.settle();
    const int before = b.count();
    // The spy records only lines that arrive after the press; the start-up's lines are already
    // counted in "before".
    QSignalSpy requests(&b.peer.server, &KdEmu::FakeSlobsServer::requestReceived);
    b.run(pressed);
    // Checked right after the press, before any event loop runs, because the flag must already be
    // set when "load" goes out.
    if (flag == "switch")
        QVERIFY(b.controller->bSceneSwitchPending); // set once "load" went out
    // With nothing expected, no line may follow and no pending flag may be left set for a later
    // answer to act on.
    if (method.isEmpty()) {
        b.settle();
        QCOMPARE(b.count(), before);
        QVERIFY(!b.controller->bSourceTogglePending && !b.controller->bAudioTogglePending
            && !b.controller->bSceneSwitchPending);
        return;
    }
    QTRY_VERIFY(requests.count() >= 1);
    const QJsonObject line = requests.first().first().toJsonObject();
    QCOMPARE(line.value("method").toString(), method);
    const QJsonObject params = line.value("params").toObject();
    if (args == "brbId")
        QCOMPARE(params.value("args").toArray(), QJsonArray { b.n.brbId });
    else if (args == "secondId")
        QCOMPARE(params.value("args").toArray(), QJsonArray { b.n.secondId });
    else if (args == "cameraResource")
        QCOMPARE(params.value("resource").toString(),
            CSLOBSController::sceneItemResource(b.n.liveId, b.n.cameraItemId, b.n.cameraSource));
    if (flag == "switch") {
        // The fake switches; the waiting scene is made active then.
        QTRY_COMPARE(b.peer.linesWithMethod("makeSceneActive").size(), 1);
        QVERIFY(!b.controller->bSceneSwitchPending);
    }
    if (flag == "source") // the answer turned into the toggle
        QTRY_COMPARE(b.peer.linesWithMethod("setVisibility").size(), 1);
}

// With a port where the test starts no fake, only the direct replies are checked. A button in a
// collection that is not current answers false and disabled, without reading files.
void TestSlobsRequests::otherCollectionAnswersWithoutFiles()
{
    auto c = makeController(5, 1);
    Views views(c.get());
    c->strCurrentCollection = nameId("Main", "m");
    // An update carries a "WidgetUuid", and the reply goes out under it ("wid") and not under the
    // request's UUID.
    c->SendRequest(compact({ { "UUID", "x" }, { "WidgetUuid", "wid" }, { "UpdateWidgetButton", 5 },
        { "payload", QJsonObject { { "CollectionName", nameId("Other", "o") }, { "AudioName", "Mic\nmic" } } } }));
    QCOMPARE(views.of("ButtonAudioState", 1).size(), 1);
    QCOMPARE(views.of("ButtonAudioState", 1).first().value("AudioButtonState").toBool(), false);
    QCOMPARE(views.of("ButtonAudioState", 1).first().value("Enabled").toBool(), false);
    QCOMPARE(views.of("ButtonAudioState", 1).first().value("UUID").toString(), QString("wid"));
    // After this reply the controller's audio flag reads muted, matching the false state it sent.
    QVERIFY(c->bAudioMuted);

    auto s = makeController(4, 1);
    Views sourceViews(s.get());
    s->strCurrentCollection = nameId("Main", "m");
    s->bSourceVisible = true;
    // A newly created button has no widget id, so the reply takes the request's own UUID.
    s->SendRequest(compact({ { "UUID", "req-uuid" }, { "CreateWidgetButton", 4 },
        { "payload", payloadFor(4, { nameId("Other", "o"), "S\ns", "C\nc\ni" }) } }));
    const auto replies = sourceViews.of("ButtonSourceState", 1);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first().value("UUID").toString(), QString("req-uuid"));
    QCOMPARE(replies.first().value("SourceButtonState").toBool(), false);
    QCOMPARE(replies.first().value("Enabled").toBool(), false);
    // Unlike the audio case, the source flag keeps its earlier true value.
    QVERIFY(s->bSourceVisible); // the reply only
}

// A missed update is replayed on the first "ActiveSetup" only: the second one finds the flag
// cleared and sends nothing more.
void TestSlobsRequests::activeSetupReplaysOnce()
{
    auto c = makeController(1, 1);
    Views views(c.get());
    c->bHasMissedUpdate = true;
    const QString setup = compact({ { "UUID", "p" }, { "ActiveSetup", 6 } });
    c->SendRequest(setup);
    c->SendRequest(setup);
    QCOMPARE(views.of("GetScene2Lists", 2).size(), 1);
    QVERIFY(!c->bHasMissedUpdate);

    // A record controller's replay is just the connection state, with no lists.
    auto r = makeController(2, 1);
    Views recordViews(r.get());
    r->bHasMissedUpdate = true;
    r->SendRequest(setup);
    QCOMPARE(recordViews.kinds(2), QStringList { "ObsConnectionState" });
    QVERIFY(!r->bHasMissedUpdate);
}

// The status decides the startup state: "stopping" and "reconnecting" count as on, "offline" and
// "starting" as off.
void TestSlobsRequests::startupStatesAndLists_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("on");
    QTest::newRow("record stopping is on") << 2 << "stopping" << true;
    QTest::newRow("record offline") << 2 << "offline" << false;
    QTest::newRow("stream reconnecting is on") << 3 << "reconnecting" << true;
    QTest::newRow("stream starting is off") << 3 << "starting" << false;
}

void TestSlobsRequests::startupStatesAndLists()
{
    QFETCH(int, type);
    QFETCH(QString, status);
    QFETCH(bool, on);
    Peer peer;
    QVERIFY(peer.listen());
    // The status is set before the controller connects, so the first state reply already reflects
    // it.
    if (type == 2)
        peer.server.setRecordingStatus(status);
    else
        peer.server.setStreamingStatus(status);
    auto c = makeController(type, peer.server.port());
    Views views(c.get());
    c->ReconnectToObs();
    const QString kind = type == 2 ? "ButtonRecordState" : "ButtonStreamState";
    QTRY_COMPARE(views.of(kind, 1).size(), 1);
    QCOMPARE(views.of(kind, 1).first().value(type == 2 ? "RecordButtonState" : "StreamButtonState").toBool(), on);
    // Record and stream controllers never report an init.
    QCOMPARE(views.initCompleted, 0);
}

// Runs for the scene, source and audio kinds, each against a fresh fake.
void TestSlobsRequests::laterCollectionListsOnlyWhileUnlocked()
{
    for (int type : { 1, 4, 5 }) {
        Peer peer;
        QVERIFY(peer.listen());
        auto c = makeController(type, peer.server.port());
        Views views(c.get());
        c->ReconnectToObs();
        QTRY_COMPARE(views.initCompleted, 1);
        // The first list: connected, the page's lists, one init.
        QCOMPARE(views.states(1).last(), false);
        const QString lists = type == 1 ? "GetScene2Lists" : type == 4 ? "GetSource3Lists" : "GetAudio2Lists";
        QCOMPARE(views.of(lists, 2).size(), 1);
        // The fake starts with two collections.
        QCOMPARE(views.of(lists, 2).first().value("CollectionList").toArray().size(), 2);

        // While locked, the mirror still takes in the new list, but the view is not told.
        c->setLock();
        views.clear();
        peer.server.addCollection("Third"); // "collections" again
        QTRY_COMPARE(c->arrCollectionList.size(), 3);
        QTest::qWait(50);
        QVERIFY(views.of("GetSceneCollectionList").isEmpty());
        c->setUnlock();
        // Once unlocked, the next change does reach view 2, and it does not cause a second init.
        peer.server.addCollection("Fourth");
        QTRY_COMPARE(views.of("GetSceneCollectionList", 2).size(), 1);
        QCOMPARE(views.initCompleted, 1);
    }
}

void TestSlobsRequests::keyPressesToggleTheApplication()
{
    Button source;
    QVERIFY(source.start(4, { "main", "live", "camera" }));
    // Created in the active collection: no reply of its own, the state comes from reads.
    const auto &n = source.n;
    // The camera is the first item of "Live" and starts visible.
    QVERIFY(source.peer.server.scene(n.mainId, n.liveId)->items.first().visible);
    source.run({ "main", "live", "camera" });
    QTRY_VERIFY(!source.peer.server.scene(n.mainId, n.liveId)->items.first().visible);
    // The fake's item event tells the face.
    QTRY_VERIFY(!source.views->of("ButtonSourceState", 1).last().value("SourceButtonState").toBool()
        && source.views->of("ButtonSourceState", 1).last().value("Enabled").toBool());
    // A second answer (a settings update reads the item) only updates the state.
    const int visibility = source.peer.linesWithMethod("setVisibility").size();
    // A settings update reads the item again with a second "getModel". The unchanged setVisibility
    // count shows that this answer is not taken as a key press.
    source.request({ { "UUID", "face" }, { "WidgetUuid", "face" }, { "UpdateWidgetButton", 4 },
        { "payload",
            QJsonObject { { "CollectionName", n.main }, { "SceneName", n.live }, { "SourceName", n.cameraItem } } } });
    QTRY_COMPARE(source.peer.linesWithMethod("getModel").size(), 2);
    source.settle();
    QCOMPARE(source.peer.linesWithMethod("setVisibility").size(), visibility);

    Button audio;
    QVERIFY(audio.start(5, { "main", "mic" }));
    // part(text, 2) takes the source id out of the mic text, here so the fake's source can be
    // looked up.
    const QString micId = CSLOBSController::part(audio.n.mic, 2);
    QVERIFY(!audio.peer.server.source(audio.n.mainId, micId)->muted);
    audio.request({ { "UUID", "face" }, { "WidgetUuid", "face" }, { "UpdateWidgetButton", 5 },
        { "payload", QJsonObject { { "CollectionName", audio.n.main }, { "AudioName", audio.n.mic } } } });
    // Unmuted reads as true, so the audio state means sound on.
    QTRY_COMPARE(audio.views->of("ButtonAudioState", 1).last().value("AudioButtonState").toBool(), true);
    QCOMPARE(audio.views->of("ButtonAudioState", 1).last().value("Enabled").toBool(), true);
    // The key press mutes the fake's source, and the face then shows false.
    audio.run({ "main", "mic" });
    QTRY_VERIFY(audio.peer.server.source(audio.n.mainId, micId)->muted);
    QTRY_COMPARE(audio.views->of("ButtonAudioState", 1).last().value("AudioButtonState").toBool(), false);
}

void TestSlobsRequests::pressWhileDisconnectedTogglesNothingLater()
{
    Button b;
    QVERIFY(b.start(4, { "main", "live", "camera" }));
    // From here on, reconnect attempts wait for runNext, so the test decides when the link comes
    // back.
    ManualRetries retries;
    retries.install(b.controller.get());
    b.peer.server.stopListening();
    b.peer.server.dropClients();
    QTRY_VERIFY(b.controller->bIsConnectionBreak);
    b.run({ "main", "live", "camera" });
    // A press made without a link must not leave a toggle pending that a later answer could act
    // on.
    QVERIFY(!b.controller->bSourceTogglePending);

    // Back: a settings update reads the item; nothing is toggled.
    QVERIFY(b.peer.server.listenAgain());
    // Runs exactly one waiting reconnect attempt, which must exist.
    QVERIFY(retries.runNext());
    QTRY_VERIFY(!b.controller->bIsConnectionBreak);
    QTRY_VERIFY(!b.controller->strCurrentScene.isEmpty());
    b.request({ { "UUID", "face" }, { "WidgetUuid", "face" }, { "UpdateWidgetButton", 4 },
        { "payload",
            QJsonObject {
                { "CollectionName", b.n.main }, { "SceneName", b.n.live }, { "SourceName", b.n.cameraItem } } } });
    QTRY_VERIFY(!b.peer.linesWithMethod("getModel", 1).isEmpty());
    b.settle();
    // The reconnected update reads the item, and no toggle follows, so the camera stays visible.
    QVERIFY(b.peer.linesWithMethod("setVisibility", 1).isEmpty());
    QVERIFY(b.peer.server.scene(b.n.mainId, b.n.liveId)->items.first().visible);
}

// A later status change on the fake's side reaches the face as a second state reply, now false.
void TestSlobsRequests::stoppedRecordingShowsOff()
{
    Peer peer;
    QVERIFY(peer.listen());
    peer.server.setRecordingStatus("recording");
    auto c = makeController(2, peer.server.port());
    Views views(c.get());
    c->ReconnectToObs();
    QTRY_COMPARE(views.of("ButtonRecordState", 1).size(), 1);
    QCOMPARE(views.of("ButtonRecordState", 1).last().value("RecordButtonState").toBool(), true);
    peer.server.setRecordingStatus("offline");
    QTRY_COMPARE(views.of("ButtonRecordState", 1).size(), 2);
    QCOMPARE(views.of("ButtonRecordState", 1).last().value("RecordButtonState").toBool(), false);
}

void TestSlobsRequests::busyAnswerKeepsTheLists()
{
    Button b;
    QVERIFY(b.start(5, { "main", "mic" }));
    const auto collections = b.controller->arrCollectionList;
    const auto scenes = b.controller->mapSceneList;
    const QString collection = b.controller->strCurrentCollection;
    // Only the next answer is busy; it answers the "collections" request (id 6) that the removal
    // event causes.
    b.peer.server.setBusyAnswers(1);
    b.peer.server.sendEvent("SceneCollectionsService.collectionRemoved",
        QJsonObject { { "id", "x" }, { "name", "X" } }); // asks "collections", answered busy
    // Two requests with id 6: the start-up's and the one the event caused.
    QTRY_VERIFY(b.peer.ids().count(6) == 2);
    b.settle();
    // The busy answer changes none of the mirror: lists, scenes and the current collection stay as
    // they were.
    QCOMPARE(b.controller->arrCollectionList, collections);
    QCOMPARE(b.controller->mapSceneList, scenes);
    QCOMPARE(b.controller->strCurrentCollection, collection);
}

// The item requests (id 19) after scene changes must file their items under the right key.
void TestSlobsRequests::removalItemsLandUnderTheActiveScene()
{
    Button b;
    QVERIFY(b.start(4, { "main", "live", "camera" }));
    // A scene added (items asked for that scene), then another removed (items of the active one).
    const QString added = b.peer.server.addScene(b.n.mainId, "Added");
    // The added scene's items are stored under its own key, empty because it has no items yet.
    QTRY_VERIFY(b.controller->mapSceneItemList.contains(b.n.main + "." + nameId("Added", added)));
    b.peer.server.removeScene(b.n.mainId, b.n.brbId);
    // The second id-19 request is the one caused by the removal.
    QTRY_COMPARE(b.peer.ids().count(19), 2);
    b.settle();
    const QString activeKey = b.n.main + "." + b.n.live;
    // The active "Live" keeps its camera and overlay items, and the removed scene's items did not
    // end up under it.
    QCOMPARE(b.controller->mapSceneItemList.value(activeKey).size(), 2);
    QVERIFY(!b.controller->mapSceneItemList.contains(b.n.main + "." + b.n.brb)
        || b.controller->mapSceneItemList.value(b.n.main + "." + b.n.brb).size() == 1);
    QVERIFY(b.controller->mapSceneItemList.value(b.n.main + "." + nameId("Added", added)).isEmpty());
}

// Two answers arrive in a single write while the controller is locked: an empty source list for id
// 24 and a scene for id 14. Both must be read, so the scene becomes current and the locked update
// is marked as missed.
void TestSlobsRequests::answerAfterLockedAudioListIsHandled()
{
    Button b;
    QVERIFY(b.start(5, { "main", "mic" }));
    b.controller->setLock();
    b.controller->bAddedSourceIsAudio = true;
    const QByteArray sources = R"({"jsonrpc":"2.0","id":24,"result":[]})"
                               "\n";
    const QByteArray scene = R"({"jsonrpc":"2.0","id":14,"result":{"id":"scene_zz","name":"Else"}})"
                             "\n";
    b.peer.server.sendRaw(sources + scene);
    QTRY_COMPARE(b.controller->strCurrentScene, nameId("Else", "scene_zz"));
    QVERIFY(b.controller->bHasMissedUpdate);
}

QTEST_MAIN(TestSlobsRequests)
#include "tst_slobsrequests.moc"
