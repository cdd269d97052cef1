/*
 * Drives COBSController through events and answers from the fake OBS Studio server. It covers the
 * first set-up with the server down or up and with or without a password, collection changes with
 * and without the settings lock, scene and source renames, added scene items, audio sources
 * created and destroyed, toggles, mute and recording changes, and answers meant for others. Most
 * tests get a controller from ready(), which waits for the opening queries to be answered and then
 * sends the button's create() choice; a ReplyLog then records what reaches the face (1) and the
 * page (2). A file delay on the fake makes renames and added items show up only at a later read,
 * so the controller must read again until the change appears.
 */
#include "ObsTestSupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ObsTest;

namespace {
// Takes the name field of each entry in order. An entry without a name gives an empty string, so
// comparisons stay positional.
QStringList names(const QJsonArray &list)
{
    QStringList out;
    for (const QJsonValue &entry : list)
        out.append(entry.toObject().value("name").toString());
    return out;
}

// Builds the CreateWidgetButton message a face sends for type 1, 4 or 5, each with its payload
// keys. Any other type gets an empty payload. The UUID is button-<type>, so type 4 gives button-4,
// which the event replies below carry.
QJsonObject create(int type, const QString &collection, const QString &first, const QString &second = QString())
{
    QJsonObject payload;
    if (type == 1)
        payload = { { "SceneButtonInfo_CollectionName", collection }, { "SceneButtonInfo_SceneName", first } };
    else if (type == 4)
        payload = { { "SourceButtonInfo_CollectionName", collection }, { "SourceButtonInfo_SceneName", first },
            { "SourceButtonInfo_SourceName", second } };
    else if (type == 5)
        payload = { { "AudioButtonInfo_CollectionName", collection }, { "AudioButtonInfo_SourceName", first } };
    return { { "CreateWidgetButton", type }, { "UUID", QStringLiteral("button-%1").arg(type) }, { "WidgetUuid", "" },
        { "payload", payload } };
}

// A controller whose first set-up is over, with its button's choice made.
COBSController *ready(ObsFixture &f, int type, const QJsonObject &choice = {})
{
    // face-<type> is the controller's own UUID, seen in replies sent before any create, such as
    // the face-2 record replies.
    COBSController *c = f.add(type, QStringLiteral("face-%1").arg(type));
    c->ReconnectToObs();
    // The opening queries answered, and the collection question the first answer asks.
    const QString collectionId = c->encodeMsgId(29);
    // The 29 query is seen twice once the first answer has been handled. The helper returns
    // nullptr after 5 s, so every caller checks the result with QVERIFY.
    if (!QTest::qWaitFor(
            [&] { return !c->obsCurrentScene.isEmpty() && f.controllerIds().count(collectionId) == 2; }, 5000))
        return nullptr;
    // An empty choice sends no message; the record and stream controllers are made this way.
    if (!choice.isEmpty())
        c->SendRequest(toText(choice));
    // The 50 ms wait lets the answers the choice triggers arrive before the caller starts logging.
    QTest::qWait(50);
    return c;
}
} // namespace

class TestObsEvents : public QObject {
    Q_OBJECT
private slots:
    void firstSetUp_data();
    void firstSetUp();
    void collectionChangeUnlocked();
    void collectionChangeLocked();
    void sceneRename_data();
    void sceneRename();
    void sourceRename_data();
    void sourceRename();
    void globalAudioRename();
    void sceneItemAdded_data();
    void sceneItemAdded();
    void audioSourcesCreatedAndDestroyed();
    void togglesAndTheirErrors();
    void muteChangesFromObs_data();
    void muteChangesFromObs();
    void toggleKeepsItsTargetThroughAVisibilityEvent();
    void namesNotYetKnownAreNeverAsked_data();
    void namesNotYetKnownAreNeverAsked();
    void recordingAndStreamingStates();
    void answersForOthersChangeNothing_data();
    void answersForOthersChangeNothing();
};

void TestObsEvents::firstSetUp_data()
{
    // Four rows: the server is down or up when the controller opens, each with and without a
    // password.
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("obsUpFirst");
    QTest::newRow("down first") << false << false;
    QTest::newRow("down first, password") << true << false;
    QTest::newRow("up first") << false << true;
    QTest::newRow("up first, password") << true << true;
}

void TestObsEvents::firstSetUp()
{
    QFETCH(bool, password);
    QFETCH(bool, obsUpFirst);
    ObsFixture f;
    if (password)
        f.obs->setPassword(QStringLiteral("letmein"));
    // The port is kept so the fake can listen again on the same one after being stopped.
    const quint16 port = f.obs->port();

    if (!obsUpFirst) {
        f.obs->stop();
        COBSController *scene = f.add(1, QStringLiteral("face"));
        // The create goes out before any connection, so the button's names are already set when
        // the first set-up runs.
        scene->SendRequest(toText(create(1, "Live Show", "Main")));
        if (password)
            scene->setWebsocketPassword(QStringLiteral("letmein"));
        ReplyLog views(scene);
        QSignalSpy init(scene, &COBSController::eventInitCompleted);
        scene->ReconnectToObs();
        // Both announcements are written at once, even though the server is down.
        QCOMPARE(views.kinds().mid(0, 2), (QStringList { "1:OBSonOpen", "2:OBSonOpen" }));
        views.clear();
        QVERIFY(f.obs->listen(port));
        QTRY_COMPARE(init.count(), 1);
        // The state, the page's lists and the face's scene state, then the end of the set-up.
        QStringList kinds = views.kinds();
        // The removeAll calls drop every state reply, because the number of refused retries before
        // listening varies.
        kinds.removeAll("1:ObsConnectionState"); // refused attempts before OBS Studio listened
        kinds.removeAll("2:ObsConnectionState");
        // Joining the three kinds into one string makes a mismatch print whole.
        QCOMPARE(kinds.mid(0, 3).join(' '), QStringLiteral("2:GetScene2Lists 1:ButtonSceneState 1:eventInitCompleted"));
        // The page's last state is false, meaning connected.
        QCOMPARE(views.of("ObsConnectionState", 2).last().value("ConnectionState").toBool(), false);
        const QJsonObject lists = views.of("GetScene2Lists").first();
        QCOMPARE(lists.value("CollectionName").toString(), QStringLiteral("Live Show"));
        QCOMPARE(lists.value("SceneName").toString(), QStringLiteral("Main"));
        // These names come from the fake's demo collection.
        QCOMPARE(names(lists.value("SceneList").toArray()), (QStringList { "Intro", "Main", "Outro" }));
        // The open that completes the first set-up announces nothing to the face.
        QVERIFY(!views.kinds().contains("1:OBSonOpen"));
        return;
    }

    // OBS Studio is up and the connection open; a new key face's controller waits until the
    // connector opens again, then announces itself at the end of its set-up.
    COBSController *first = f.add(2);
    if (password)
        first->setWebsocketPassword(QStringLiteral("letmein"));
    first->ReconnectToObs();
    // initialSetupPending turning false marks the end of the first controller's set-up.
    QTRY_VERIFY(!first->initialSetupPending);
    // late is added while the connector is open, so it does nothing until the connector opens
    // again.
    COBSController *late = f.add(4, QStringLiteral("late"));
    ReplyLog views(late);
    QSignalSpy init(late, &COBSController::eventInitCompleted);
    // Dropping from the server side makes the connector reopen, and late's set-up runs on that
    // open.
    f.obs->dropConnections();
    QTRY_VERIFY(views.kinds().contains("2:OBSonOpen"));
    // When the page hears OBSonOpen, late's set-up is already over. The face got exactly one
    // announcement, and eventInitCompleted was not emitted for a set-up on a reopen.
    QVERIFY(!late->initialSetupPending);
    QCOMPARE(views.of("OBSonOpen", 1).size(), 1);
    QCOMPARE(init.count(), 0);
}

void TestObsEvents::collectionChangeUnlocked()
{
    ObsFixture f(true);
    COBSController *scene = ready(f, 1, create(1, "Live Show", "Main"));
    QVERIFY(scene);
    ReplyLog views(scene);
    // Clearing the journal makes the request counts below cover only the two events.
    f.obs->clearJournal();
    // Two in a row: the second arrives while the first's refresh waits for its answers.
    f.obs->sendEvent(QStringLiteral("SceneCollectionChanged"), { { "sceneCollection", "Live Show" } });
    f.obs->sendEvent(QStringLiteral("SceneCollectionChanged"), { { "sceneCollection", "Live Show" } });
    QTRY_COMPARE(views.of("GetScene2Lists", 2).size(), 1);
    QTest::qWait(50);
    // The second event came while sceneRefreshPending was set and led to no requests of its own.
    // Only one ListSceneCollections and one GetCurrentSceneCollection were sent in all.
    QCOMPARE(f.obs->requests("ListSceneCollections").size(), 1);
    QCOMPARE(f.obs->requests("GetCurrentSceneCollection").size(), 1);
    QCOMPARE(views.of("GetScene2Lists").size(), 1);
    QCOMPARE(views.of("GetSceneCollectionList", 2).size(), 1);
    // The flag is clear once the answers are in, which is what lets the third change through.
    QVERIFY(!scene->sceneRefreshPending);

    // Once done, the next change is taken again.
    f.obs->sendEvent(QStringLiteral("SceneCollectionChanged"), { { "sceneCollection", "Live Show" } });
    QTRY_COMPARE(views.of("GetScene2Lists", 2).size(), 2);
}

void TestObsEvents::collectionChangeLocked()
{
    ObsFixture f(true);
    COBSController *scene = ready(f, 1, create(1, "Live Show", "Main"));
    QVERIFY(scene);
    ReplyLog views(scene);
    // setLock stands for the open settings page: collection changes are noted for later instead of
    // being sent to the page.
    scene->setLock();
    // The copy proves that the per-collection scene lists are not reread while locked.
    const QMap<QString, QJsonArray> cached = scene->sceneListByCollection;
    f.obs->clearJournal();
    f.obs->addCollection(QStringLiteral("Fresh"));
    QTRY_COMPARE(f.obs->requests("ListSceneCollections").size(), 1);
    QTRY_VERIFY(views.of("ButtonSceneState").size() >= 1 || f.obs->requests("GetCurrentScene").size() == 1);
    QTest::qWait(50);
    // Locked, the controller rereads the collection list, now three long with Fresh, and asks for
    // the current scene. It asks for no per-collection scene lists.
    QCOMPARE(f.obs->requestTypes(),
        (QStringList { "GetCurrentSceneCollection", "ListSceneCollections", "GetCurrentScene" }));
    QCOMPARE(scene->collectionList.size(), 3);
    QCOMPARE(scene->sceneListByCollection, cached);
    // refreshOnActivate records the skipped refresh, and every reply went to the face, none to the
    // page.
    QVERIFY(scene->refreshOnActivate);
    for (const ReplyLog::Reply &reply : views.replies)
        QCOMPARE(reply.target, 1);

    // Activated again: the page gets everything anew.
    views.clear();
    scene->setUnlock();
    // The page activates with the lock released, and the controller loads Fresh's scenes and sends
    // the page its state and lists. This happens synchronously, since the checks follow without
    // waiting.
    scene->SendRequest(toText({ { "ActiveSetup", 6 }, { "UUID", "face-1" }, { "WidgetUuid", "" } }));
    QVERIFY(scene->sceneListByCollection.contains("Fresh"));
    QCOMPARE(views.kinds(), (QStringList { "2:ObsConnectionState", "2:GetScene2Lists" }));
}

void TestObsEvents::sceneRename_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("fileDelay");
    // order places the fake's ScenesChanged event relative to the answers the rename triggers. A
    // fileDelay of 120 makes the new name appear only at the third file read.
    QTest::newRow("ScenesChanged first") << int(FakeObsStudio::ScenesChangedOrder::BeforeCollectionAnswer) << 0;
    QTest::newRow("ScenesChanged after the collection answer")
        << int(FakeObsStudio::ScenesChangedOrder::AfterCollectionAnswer) << 0;
    QTest::newRow("ScenesChanged after the scene answer")
        << int(FakeObsStudio::ScenesChangedOrder::AfterSceneAnswer) << 0;
    QTest::newRow("file shows it at the third read")
        << int(FakeObsStudio::ScenesChangedOrder::BeforeCollectionAnswer) << 120;
}

void TestObsEvents::sceneRename()
{
    QFETCH(int, order);
    QFETCH(int, fileDelay);
    ObsFixture f(true);
    COBSController *scene = ready(f, 1, create(1, "Live Show", "Main"));
    COBSController *source = ready(f, 4, create(4, "Live Show", "Main", "Camera"));
    QVERIFY(scene && source);
    ReplyLog sceneViews(scene);
    ReplyLog sourceViews(source);
    // The delay is set after ready(), so the set-up reads were immediate.
    f.obs->setFileDelay(fileDelay);
    const auto sceneOrder = FakeObsStudio::ScenesChangedOrder(order);
    f.obs->renameScene(QStringLiteral("Main"), QStringLiteral("Stage"), sceneOrder);
    if (sceneOrder != FakeObsStudio::ScenesChangedOrder::BeforeCollectionAnswer) {
        // Confirmed late: the rename is carried out at the next collection answer.
        QTRY_VERIFY(scene->sceneRenamePending && !scene->renameCheckPending);
        f.obs->sendEvent(QStringLiteral("SceneCollectionListChanged"));
    }
    // Exactly one rename reaches the face, carrying the create's UUID and both names, and the
    // button's stored scene follows.
    QTRY_COMPARE(sceneViews.of("EventSceneRename").size(), 1);
    QCOMPARE(sceneViews.of("EventSceneRename").first(),
        (QJsonObject { { "reply", "EventSceneRename" }, { "UUID", "button-1" }, { "oldSceneName", "Main" },
            { "newSceneName", "Stage" } }));
    QCOMPARE(scene->sceneButtonScene, QStringLiteral("Stage"));
    // The page's list keeps its order, with Stage where Main was.
    const QJsonObject list = sceneViews.of("ObsSceneListChanged_SceneSetup", 2).first();
    QCOMPARE(names(list.value("SceneList").toArray()), (QStringList { "Intro", "Stage", "Outro" }));

    // The source button in the renamed scene is told as well. Its cache key is collection and
    // scene joined by a dot, giving Live Show.Stage.
    QTRY_COMPARE(sourceViews.of("EventSceneRename").size(), 1);
    QCOMPARE(sourceViews.of("EventSceneRename").first().value("UUID").toString(), QStringLiteral("button-4"));
    QCOMPARE(source->sourceButtonScene, QStringLiteral("Stage"));
    QVERIFY(source->sourceListByScene.contains("Live Show.Stage"));
}

void TestObsEvents::sourceRename_data()
{
    QTest::addColumn<int>("fileDelay");
    QTest::newRow("at once") << 0;
    QTest::newRow("at the third read") << 120;
}

void TestObsEvents::sourceRename()
{
    QFETCH(int, fileDelay);
    ObsFixture f(true);
    FakeObsStudio::Model model = FakeObsStudio::demoModel();
    // The model's current scene is set to Main, the scene both source buttons use.
    model.currentScene = QStringLiteral("Main");
    f.obs->setModel(model);
    COBSController *source = ready(f, 4, create(4, "Live Show", "Main", "Caption"));
    COBSController *other = ready(f, 4, create(4, "Live Show", "Main", "Camera"));
    QVERIFY(source && other);
    ReplyLog views(source);
    ReplyLog otherViews(other);
    f.obs->setFileDelay(fileDelay);
    // Only the first button's item is renamed; the second button follows Camera.
    f.obs->renameSource(QStringLiteral("Caption"), QStringLiteral("Subtitle"));
    QTRY_COMPARE(views.of("EventSourceRename").size(), 1);
    QCOMPARE(views.of("EventSourceRename").first(),
        (QJsonObject { { "reply", "EventSourceRename" }, { "UUID", "button-4" }, { "oldSourceName", "Caption" },
            { "newSourceName", "Subtitle" } }));
    QCOMPARE(source->sourceButtonSource, QStringLiteral("Subtitle"));
    // The page's list keeps its order, with Subtitle where Caption was.
    QCOMPARE(names(views.of("ObsSourceListChanged", 2).first().value("SourceList").toArray()),
        (QStringList { "Camera", "Subtitle" }));
    // Not its item: the lists follow, the button keeps its choice.
    QTRY_COMPARE(otherViews.of("ObsSourceListChanged").size(), 1);
    QVERIFY(otherViews.of("EventSourceRename").isEmpty());
    QCOMPARE(other->sourceButtonSource, QStringLiteral("Camera"));
}

void TestObsEvents::globalAudioRename()
{
    ObsFixture f(true);
    COBSController *audio = ready(f, 5, create(5, "Live Show", "Mic/Aux"));
    QVERIFY(audio);
    // The set-up must have filled OBSSourceTypeList before the rename is sent.
    QVERIFY(!QrvPluginObsStudio::OBSSourceTypeList.isEmpty());
    ReplyLog views(audio);
    f.obs->renameSource(QStringLiteral("Mic/Aux"), QStringLiteral("Microphone"));
    // The wait is longer than the QTRY default of 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(views.of("EventSourceRename").size(), 1, 10000);
    QCOMPARE(views.of("EventSourceRename").first(),
        (QJsonObject { { "reply", "EventSourceRename" }, { "UUID", "button-5" }, { "oldSourceName", "Mic/Aux" },
            { "newSourceName", "Microphone" } }));
    QCOMPARE(audio->audioButtonSource, QStringLiteral("Microphone"));
    QVERIFY(names(views.of("ObsAudioListChanged", 2).first().value("AudioList").toArray()).contains("Microphone"));
    // The cached audio list for the collection holds the new name too.
    QVERIFY(names(audio->audioListByCollection.value("Live Show")).contains("Microphone"));
}

void TestObsEvents::sceneItemAdded_data()
{
    // A fileDelay of -1 means the file never shows the added item.
    QTest::addColumn<int>("fileDelay");
    QTest::addColumn<bool>("shown");
    QTest::newRow("at the third read") << 120 << true;
    QTest::newRow("never") << -1 << false;
}

void TestObsEvents::sceneItemAdded()
{
    QFETCH(int, fileDelay);
    QFETCH(bool, shown);
    ObsFixture f(true);
    COBSController *source = ready(f, 4, create(4, "Live Show", "Main", "Camera"));
    QVERIFY(source);
    ReplyLog views(source);
    f.obs->setFileDelay(fileDelay);
    f.obs->addSceneItem(QStringLiteral("Main"), QStringLiteral("Banner"));
    if (!shown) {
        // After 600 ms, nothing may have been sent, and the cache for Live Show.Main must not hold
        // Banner.
        QTest::qWait(600);
        QVERIFY(views.of("ObsSourceListChanged").isEmpty());
        QVERIFY(!names(source->sourceListByScene.value("Live Show.Main")).contains("Banner"));
        return;
    }
    QTRY_COMPARE(views.of("ObsSourceListChanged").size(), 1);
    // Banner is appended after the existing items.
    QCOMPARE(views.of("ObsSourceListChanged").first(),
        (QJsonObject { { "reply", "ObsSourceListChanged" }, { "CollectionName", "Live Show" }, { "SceneName", "Main" },
            { "SourceList",
                QJsonArray { QJsonObject { { "name", "Camera" } }, QJsonObject { { "name", "Caption" } },
                    QJsonObject { { "name", "Banner" } } } } }));
    QVERIFY(names(source->sourceListByScene.value("Live Show.Main")).contains("Banner"));
}

void TestObsEvents::audioSourcesCreatedAndDestroyed()
{
    ObsFixture f(true);
    COBSController *audio = ready(f, 5, create(5, "Live Show", "Mic/Aux"));
    QVERIFY(audio);
    ReplyLog views(audio);
    // Only the followed capture kinds count; a kind outside them changes nothing.
    f.obs->createSource(QStringLiteral("Line In"), QStringLiteral("pulse_input_capture"));
    f.obs->createSource(QStringLiteral("Headset"), QStringLiteral("wasapi_input_capture"), true);
    // Exactly one list change: Headset's. Line In's kind left the list as it was.
    QTRY_COMPARE(views.of("ObsAudioListChanged").size(), 1);
    const QStringList listed = names(views.of("ObsAudioListChanged").first().value("AudioList").toArray());
    QVERIFY(listed.contains("Headset"));
    QVERIFY(names(audio->audioListByCollection.value("Live Show")).contains("Headset"));

    // Destroying the source sends a second list without it.
    f.obs->destroySource(QStringLiteral("Headset"));
    QTRY_COMPARE(views.of("ObsAudioListChanged").size(), 2);
    QVERIFY(!names(views.of("ObsAudioListChanged").last().value("AudioList").toArray()).contains("Headset"));

    // While the settings page is open only the refresh on activation is noted.
    audio->setLock();
    f.obs->createSource(QStringLiteral("Second Headset"), QStringLiteral("wasapi_input_capture"), true);
    QTRY_VERIFY(audio->refreshOnActivate);
    QTest::qWait(50);
    QCOMPARE(views.of("ObsAudioListChanged").size(), 2);
}

void TestObsEvents::togglesAndTheirErrors()
{
    ObsFixture f(true);
    COBSController *source = ready(f, 4, create(4, "Live Show", "Main", "Caption"));
    COBSController *audio = ready(f, 5, create(5, "Live Show", "Mic/Aux"));
    QVERIFY(source && audio);
    ReplyLog sourceViews(source);
    ReplyLog audioViews(audio);
    // Clearing the journal leaves only the toggle requests to be counted.
    f.obs->clearJournal();

    source->SendRequest(toText({ { "RunWidgetButton", 4 }, { "UUID", "button-4" },
        { "payload",
            QJsonObject { { "SourceButtonInfo_CollectionName", "Live Show" }, { "SourceButtonInfo_SceneName", "Main" },
                { "SourceButtonInfo_SourceName", "Caption" } } } }));
    QTRY_COMPARE(f.obs->requests("SetSceneItemProperties").size(), 1);
    // The message id 2032 joins source's objectId 2 with its code. The request names the button's
    // scene and item and sets visible true.
    QCOMPARE(f.obs->requests("SetSceneItemProperties").first(),
        (QJsonObject { { "request-type", "SetSceneItemProperties" }, { "message-id", "2032" }, { "scene-name", "Main" },
            { "item", "Caption" }, { "visible", true } }));
    QTRY_COMPARE(sourceViews.of("GA_RunSource_OnOff").size(), 1);
    QCOMPARE(sourceViews.of("GA_RunSource_OnOff").first().value("State").toBool(), true);
    // OBS Studio's event then shows the new state on the face.
    QTRY_VERIFY(!sourceViews.of("ButtonSourceState").isEmpty()
        && sourceViews.of("ButtonSourceState").last().value("SourceButtonState").toBool());

    audio->SendRequest(toText({ { "RunWidgetButton", 5 }, { "UUID", "button-5" },
        { "payload",
            QJsonObject {
                { "AudioButtonInfo_CollectionName", "Live Show" }, { "AudioButtonInfo_SourceName", "Mic/Aux" } } } }));
    QTRY_COMPARE(f.obs->requests("SetMute").size(), 1);
    // audio is the second ready controller, with objectId 3, hence 3049. Mic/Aux is muted in the
    // fake, and the request sets mute false.
    QCOMPARE(f.obs->requests("SetMute").first(),
        (QJsonObject {
            { "request-type", "SetMute" }, { "message-id", "3049" }, { "source", "Mic/Aux" }, { "mute", false } }));
    QTRY_COMPARE(audioViews.of("GA_RunAudio_OnOff").size(), 1);
    QCOMPARE(audioViews.of("GA_RunAudio_OnOff").first().value("State").toBool(), false);
    // After the unmute event the face shows on, since the audio state reads as not muted.
    QTRY_VERIFY(!audioViews.of("ButtonAudioState").isEmpty()
        && audioViews.of("ButtonAudioState").last().value("AudioButtonState").toBool());

    // Items OBS Studio does not know: the buttons go off and disabled.
    sourceViews.clear();
    audioViews.clear();
    // Sending create again with names OBS Studio does not know ends in states that are off and
    // disabled, with a refresh noted for the next activation.
    source->SendRequest(toText(create(4, "Live Show", "Main", "Ghost")));
    audio->SendRequest(toText(create(5, "Live Show", "Ghost Mic")));
    QTRY_COMPARE(sourceViews.of("ButtonSourceState").size(), 1);
    QTRY_COMPARE(audioViews.of("ButtonAudioState").size(), 1);
    QCOMPARE(sourceViews.of("ButtonSourceState").first(),
        (QJsonObject { { "reply", "ButtonSourceState" }, { "UUID", "button-4" }, { "SourceButtonState", false },
            { "Enabled", false } }));
    QCOMPARE(audioViews.of("ButtonAudioState").first(),
        (QJsonObject { { "reply", "ButtonAudioState" }, { "UUID", "button-5" }, { "AudioButtonState", false },
            { "Enabled", false } }));
    QVERIFY(source->refreshOnActivate);
    QVERIFY(audio->refreshOnActivate);
}

void TestObsEvents::muteChangesFromObs_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<int>("replies"); // -1: none; else the AudioButtonState shown
    // An unmuted source shows the button on and a muted one off. An event for another source
    // writes no state at all.
    QTest::newRow("the button's source unmuted") << "Mic/Aux" << false << 1;
    QTest::newRow("the button's source muted") << "Mic/Aux" << true << 0;
    QTest::newRow("another source") << "Desktop Audio" << false << -1;
}

void TestObsEvents::muteChangesFromObs()
{
    QFETCH(QString, sourceName);
    QFETCH(bool, muted);
    QFETCH(int, replies);
    ObsFixture f(true);
    COBSController *audio = ready(f, 5, create(5, "Live Show", "Mic/Aux"));
    QVERIFY(audio);
    // The user mutes or unmutes in OBS Studio itself: only the event tells.
    ReplyLog views(audio);
    f.obs->sendEvent(QStringLiteral("SourceMuteStateChanged"), { { "sourceName", sourceName }, { "muted", muted } });
    if (replies < 0) {
        QTest::qWait(100);
        QVERIFY(views.of("ButtonAudioState").isEmpty());
        return;
    }
    // The state goes to the face only, carrying the create's UUID and staying enabled.
    QTRY_COMPARE(views.of("ButtonAudioState", 1).size(), 1);
    QCOMPARE(views.of("ButtonAudioState").first(),
        (QJsonObject { { "reply", "ButtonAudioState" }, { "UUID", "button-5" }, { "AudioButtonState", replies == 1 },
            { "Enabled", true } }));
}

void TestObsEvents::toggleKeepsItsTargetThroughAVisibilityEvent()
{
    // The fake on this thread: the event below is written before the fake reads the request,
    // so it reaches the controller between the request and its answer.
    ObsFixture f;
    COBSController *caption = ready(f, 4, create(4, "Live Show", "Main", "Caption"));
    QVERIFY(caption);
    // The button's own state question answered first.
    QTRY_VERIFY(caption->itemEnabled);
    f.obs->clearJournal();
    caption->SendRequest(toText({ { "RunWidgetButton", 4 }, { "UUID", "button-4" },
        { "payload",
            QJsonObject { { "SourceButtonInfo_CollectionName", "Live Show" }, { "SourceButtonInfo_SceneName", "Main" },
                { "SourceButtonInfo_SourceName", "Caption" } } } }));
    f.obs->sendEvent(QStringLiteral("SceneItemVisibilityChanged"),
        { { "scene-name", "Main" }, { "item-name", "Camera" }, { "item-visible", false } });
    // The request still names Main and Caption and sets visible true, so the Camera event did not
    // replace the item the toggle acts on.
    QTRY_COMPARE(f.obs->requests("SetSceneItemProperties").size(), 1);
    const QJsonObject set = f.obs->requests("SetSceneItemProperties").first();
    QCOMPARE(set.value("scene-name").toString(), QStringLiteral("Main"));
    QCOMPARE(set.value("item").toString(), QStringLiteral("Caption"));
    QCOMPARE(set.value("visible").toBool(), true);
}

void TestObsEvents::namesNotYetKnownAreNeverAsked_data()
{
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QString>("stateKind");
    const QJsonObject emptySource { { "SourceButtonInfo_CollectionName", "" }, { "SourceButtonInfo_SceneName", "" },
        { "SourceButtonInfo_SourceName", "" } };
    // In each row the button, or its page update, leaves the item or audio name empty.
    QTest::newRow("new source button")
        << QJsonObject { { "CreateWidgetButton", 4 }, { "UUID", "b" }, { "WidgetUuid", "" }, { "payload", emptySource } }
        << "ButtonSourceState";
    QTest::newRow("new audio button")
        << QJsonObject { { "CreateWidgetButton", 5 }, { "UUID", "b" }, { "WidgetUuid", "" },
               { "payload",
                   QJsonObject { { "AudioButtonInfo_CollectionName", "" }, { "AudioButtonInfo_SourceName", "" } } } }
        << "ButtonAudioState";
    QTest::newRow("source page without its item")
        << QJsonObject { { "UpdateWidgetButton", 9 }, { "UUID", "p" }, { "WidgetUuid", "b" },
               { "payload", QJsonObject { { "CollectionName", "Live Show" }, { "SceneName", "Main" }, { "SourceName", "" } } } }
        << "ButtonSourceState";
    QTest::newRow("audio page without its source")
        << QJsonObject { { "UpdateWidgetButton", 10 }, { "UUID", "p" }, { "WidgetUuid", "b" },
               { "payload", QJsonObject { { "CollectionName", "Live Show" }, { "AudioName", "" } } } }
        << "ButtonAudioState";
}

void TestObsEvents::namesNotYetKnownAreNeverAsked()
{
    QFETCH(QJsonObject, request);
    QFETCH(QString, stateKind);
    ObsFixture f;
    // first opens the connector and finishes set-up, so the new button joins an open connection.
    COBSController *first = ready(f, 2);
    QVERIFY(first);
    // A new button whose opening queries are still unanswered: OBS Studio's collection is not
    // known yet, and the button has no names of its own.
    const int type = stateKind == QLatin1String("ButtonSourceState") ? 4 : 5;
    COBSController *button = f.add(type, QStringLiteral("new"));
    ReplyLog views(button);
    button->ReconnectToObs();
    // Because the connector is open, the new button is not broken after ReconnectToObs, and its
    // queries go out at once.
    QVERIFY(!button->connectionBroken);
    // The update rows first wait for the collection, so the only name still missing is the empty
    // item or audio name.
    if (request.contains("UpdateWidgetButton"))
        QTRY_COMPARE(button->obsCurrentCollection, QStringLiteral("Live Show"));
    button->SendRequest(toText(request));
    QTRY_VERIFY(!views.of(stateKind, 1).isEmpty());
    QTest::qWait(100);
    // Any GetSceneItemProperties or GetMute that was sent must not carry an empty scene-name, item
    // or source.
    for (const QJsonObject &asked : f.obs->requests()) {
        const QString type = asked.value("request-type").toString();
        if (type != QLatin1String("GetSceneItemProperties") && type != QLatin1String("GetMute"))
            continue;
        for (const char *name : { "scene-name", "item", "source" })
            QVERIFY2(!asked.contains(name) || !asked.value(name).toString().isEmpty(),
                qPrintable(toText(asked)));
    }
    // The key waits disabled until it has names.
    QCOMPARE(views.of(stateKind, 1).last().value("Enabled").toBool(), false);
}

void TestObsEvents::recordingAndStreamingStates()
{
    ObsFixture f(true);
    // A 20 ms status interval lets repeated StreamStatus events arrive within the waits below.
    f.obs->setStreamStatusInterval(20);
    COBSController *record = ready(f, 2);
    COBSController *stream = ready(f, 3);
    QVERIFY(record && stream);
    ReplyLog recordViews(record);
    ReplyLog streamViews(stream);

    // Two events give two record replies, each with the face UUID.
    f.obs->sendEvent(QStringLiteral("RecordingStarting"));
    f.obs->sendEvent(QStringLiteral("RecordingStarted"));
    QTRY_COMPARE(recordViews.of("ButtonRecordState").size(), 2);
    // Starting shows off, started on.
    QCOMPARE(recordViews.of("ButtonRecordState").at(0),
        (QJsonObject { { "reply", "ButtonRecordState" }, { "UUID", "face-2" }, { "RecordButtonState", false } }));
    QCOMPARE(recordViews.of("ButtonRecordState").at(1),
        (QJsonObject { { "reply", "ButtonRecordState" }, { "UUID", "face-2" }, { "RecordButtonState", true } }));
    // After RecordingStarted, recordState is 2.
    QCOMPARE(record->recordState, 2);
    // Started again, or a status saying the same: nothing new to show.
    f.obs->sendEvent(QStringLiteral("RecordingStarted"));
    f.obs->sendEvent(QStringLiteral("StreamStatus"), { { "recording", true }, { "streaming", false } });
    QTest::qWait(50);
    QCOMPARE(recordViews.of("ButtonRecordState").size(), 2);
    QVERIFY(streamViews.of("ButtonStreamState").isEmpty());

    // The streaming run: starting, started, then repeated statuses that change nothing.
    stream->SendRequest(toText({ { "RunWidgetButton", 3 }, { "UUID", "face-3" } }));
    QTRY_COMPARE(streamViews.of("ButtonStreamState").size(), 2);
    QTest::qWait(100);
    QCOMPARE(streamViews.of("ButtonStreamState").size(), 2);
    QCOMPARE(stream->streamState, 2);
    // Once at least three statuses have gone out, the reply count is still two: statuses that
    // repeat the known state are not shown.
    QTRY_VERIFY(f.obs->sent().filter("StreamStatus").size() >= 3);
    QCOMPARE(streamViews.of("ButtonStreamState").size(), 2);

    // Every status answer replies, without "UUID", whether or not anything changed.
    recordViews.clear();
    // Each direct GetStreamingStatus answer writes a record reply without UUID, even when nothing
    // changed. The state comes from the fake's model, not from the events sent by hand.
    record->sendObsRequest(nullptr, QStringLiteral("GetStreamingStatus"), QStringLiteral("71"));
    record->sendObsRequest(nullptr, QStringLiteral("GetStreamingStatus"), QStringLiteral("71"));
    QTRY_COMPARE(recordViews.of("ButtonRecordState").size(), 2);
    QCOMPARE(recordViews.of("ButtonRecordState").first(),
        (QJsonObject { { "reply", "ButtonRecordState" }, { "RecordButtonState", false } }));
}

void TestObsEvents::answersForOthersChangeNothing_data()
{
    QTest::addColumn<QString>("messageId");
    QTest::addColumn<bool>("taken");
    // Only 2029 decodes for scene (object 2). The ids 2 and 3, another controller's 3029 and x29
    // all decode to -1.
    QTest::newRow("connector's GetAuthRequired") << "2" << false;
    QTest::newRow("connector's Authenticate") << "3" << false;
    QTest::newRow("another controller") << "3029" << false;
    QTest::newRow("not a number") << "x29" << false;
    QTest::newRow("own") << "2029" << true;
}

void TestObsEvents::answersForOthersChangeNothing()
{
    QFETCH(QString, messageId);
    QFETCH(bool, taken);
    ObsFixture f;
    COBSController *scene = f.add(1);
    // A second controller makes 3029 an id that belongs to someone else.
    f.add(1);
    scene->obsCurrentCollection = QStringLiteral("Live Show");
    // onMessage is called directly. sc-name sets obsCurrentCollection only when the id is scene's
    // own 2029.
    scene->onMessage(toText({ { "status", "ok" }, { "message-id", messageId }, { "sc-name", "Elsewhere" } }));
    QCOMPARE(scene->obsCurrentCollection, taken ? QStringLiteral("Elsewhere") : QStringLiteral("Live Show"));
    // An empty status is no answer at all.
    scene->onMessage(toText({ { "status", "" }, { "message-id", "2029" }, { "sc-name", "Third" } }));
    QVERIFY(scene->obsCurrentCollection != QStringLiteral("Third"));
}

QTEST_MAIN(TestObsEvents)
#include "tst_obsevents.moc"
