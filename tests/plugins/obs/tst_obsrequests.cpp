/*
 * Tests how COBSController answers JSON requests from its views and what it sends to a fake OBS
 * Studio websocket server. The first part is table-driven: queries_data lists query texts, and
 * queries runs each one against a cache filled by seed, checking the single reply and its target,
 * or that there is none. The scenario tests each build an ObsFixture, add controllers by button
 * type and usually call ReconnectToObs, then wait for the opening traffic to finish before
 * clearing the fake's journal. A ReplyLog records what reaches the views, and the fake's request
 * journal records what was sent. The helpers build name arrays, query objects and button
 * operations.
 */
#include "ObsTestSupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ObsTest;

Q_DECLARE_METATYPE(QJsonArray)

namespace {
// Keeps the input order and wraps each name in a one-key object. For example, nameList({ "A" },
// "sc-name") gives [{"sc-name":"A"}]. Scene, source and audio lists use the default "name" key.
QJsonArray nameList(const QStringList &names, const char *key = "name")
{
    QJsonArray out;
    for (const QString &name : names)
        out.append(QJsonObject { { QLatin1String(key), name } });
    return out;
}

// The collections are seeded out of order (Beta, Alpha, Gamma) so the sorted replies show the
// sorting. Gamma has an empty scene list, and source lists are keyed "collection.scene", so
// "Alpha.A2" has no entry. Only Beta and Alpha have audio lists. The current collection and scene
// are Beta/B2 rather than the first entries, so the fallback to OBS Studio's current selection can
// be told apart from the fallback to the first entry.
void seed(COBSController *c)
{
    c->collectionList = nameList({ "Beta", "Alpha", "Gamma" }, "sc-name");
    c->sceneListByCollection
        = { { "Alpha", nameList({ "A1", "A2" }) }, { "Beta", nameList({ "B1", "B2" }) }, { "Gamma", QJsonArray() } };
    c->sourceListByScene = { { "Alpha.A1", nameList({ "S1", "S2" }) }, { "Beta.B2", nameList({ "T1" }) } };
    c->audioListByCollection = { { "Beta", nameList({ "Mic" }) }, { "Alpha", nameList({ "Desk", "Aux" }) } };
    c->obsCurrentCollection = QStringLiteral("Beta");
    c->obsCurrentScene = QStringLiteral("B2");
}

// Each optional field is inserted only when its QString is non-null. An empty "" is still
// inserted, which the "scene list, empty name" row relies on. The third field's key defaults to
// SourceName, and the audio chain passes "AudioName" instead.
QJsonObject request(const QString &type, const QString &c = QString(), const QString &s = QString(),
    const QString &third = QString(), const char *thirdKey = "SourceName")
{
    QJsonObject out { { "request-type", type }, { "message-id", "42" } };
    if (!c.isNull())
        out.insert("CollectionName", c);
    if (!s.isNull())
        out.insert("SceneName", s);
    if (!third.isNull())
        out.insert(QLatin1String(thirdKey), third);
    return out;
}

// The operation name is the key and the button type is its value. UUID is always "view-uuid",
// which the replies echo back. WidgetUuid is always present, and payload is added only when it is
// non-empty.
QJsonObject operation(const char *op, int type, const QJsonObject &payload = {}, const QString &widgetUuid = QString())
{
    QJsonObject out { { QLatin1String(op), type }, { "UUID", "view-uuid" }, { "WidgetUuid", widgetUuid } };
    if (!payload.isEmpty())
        out.insert("payload", payload);
    return out;
}
} // namespace

// Each private slot is one test case. QtTest pairs queries_data with queries and runs queries once
// per row.
class TestObsRequests : public QObject {
    Q_OBJECT
private slots:
    void queries_data();
    void queries();
    void createWidgetButton();
    void sceneRuns();
    void recordRunsOnlyWhenSettled();
    void updateWidgetButtonOffTheCurrentCollection();
    void activeSetupRefreshesOnlyWhenAsked();
    void runsWhileDisconnectedArmNothing();
    void credentialsReachTheConnector();
};

// buttonType is passed to f.add. state goes into both recordState and streamState. emptyCache
// skips seed. target 0 means no reply may reach any view; any other value is the target of the one
// expected reply.
void TestObsRequests::queries_data()
{
    QTest::addColumn<int>("buttonType");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("emptyCache");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("target");
    QTest::addColumn<QJsonObject>("expected");

    const QJsonObject none;
    // The defaults are scene button type 1, state 4, a seeded cache and reply target 2. The
    // request object is turned into text with toText before it is stored.
    const auto row = [](const char *name, const QJsonObject &req, const QJsonObject &reply, int buttonType = 1,
                         int state = 4, bool empty = false, int target = 2) {
        QTest::newRow(name) << buttonType << state << empty << toText(req) << target << reply;
    };
    // These four rows are raw text that is not a JSON object, or is not valid JSON at all. Each
    // must be dropped without a reply.
    QTest::newRow("empty text") << 1 << 4 << false << "" << 0 << none;
    QTest::newRow("array") << 1 << 4 << false << "[]" << 0 << none;
    QTest::newRow("empty object") << 1 << 4 << false << "{}" << 0 << none;
    QTest::newRow("not json") << 1 << 4 << false << "{\"request-type\": " << 0 << none;
    // A well-formed object whose request type is unknown is also ignored.
    row("unknown query", request("GetEverything"), none, 1, 4, false, 0);

    // The reply comes back as Alpha, Beta, Gamma even though it was seeded as Beta, Alpha, Gamma.
    row("collections, ascending", request("GetSceneCollectionList"),
        { { "reply", "GetSceneCollectionList" },
            { "CollectionList", nameList({ "Alpha", "Beta", "Gamma" }, "sc-name") } });
    // An empty or unknown collection name gives an empty SceneList rather than an error.
    row("scene list, empty name", request("GetSceneList", ""),
        { { "reply", "GetSceneList" }, { "SceneList", QJsonArray() } });
    row("scene list", request("GetSceneList", "Alpha"),
        { { "reply", "GetSceneList" }, { "SceneList", nameList({ "A1", "A2" }) } });
    row("scene list, unknown", request("GetSceneList", "Nope"),
        { { "reply", "GetSceneList" }, { "SceneList", QJsonArray() } });

    // For an unknown collection, or when no names are given at all, the error field names
    // CollectionName. When the collection is known but its scene list is empty (Gamma) or lacks
    // the scene, the error names SceneName. A known scene with nothing cached under "Alpha.A2"
    // gives an empty list, not an error.
    row("source list, unknown collection", request("GetSourceList", "Nope", "A1"),
        { { "reply", "GetSourceList" }, { "error", "CollectionName" } });
    row("source list, collection without scenes", request("GetSourceList", "Gamma", "A1"),
        { { "reply", "GetSourceList" }, { "error", "SceneName" } });
    row("source list, unknown scene", request("GetSourceList", "Alpha", "A9"),
        { { "reply", "GetSourceList" }, { "error", "SceneName" } });
    row("source list", request("GetSourceList", "Alpha", "A1"),
        { { "reply", "GetSourceList" }, { "SourceList", nameList({ "S1", "S2" }) } });
    row("source list, nothing cached", request("GetSourceList", "Alpha", "A2"),
        { { "reply", "GetSourceList" }, { "SourceList", QJsonArray() } });
    row("source list, no names", request("GetSourceList"),
        { { "reply", "GetSourceList" }, { "error", "CollectionName" } });

    // Unlike the scene list, an unknown collection in the audio list gives an error.
    row("audio list", request("GetAudioList", "Beta"),
        { { "reply", "GetAudioList" }, { "AudioList", nameList({ "Mic" }) } });
    row("audio list, unknown", request("GetAudioList", "Nope"),
        { { "reply", "GetAudioList" }, { "error", "CollectionName" } });

    // In the chain replies the collections use the key "name", not "sc-name" as in
    // GetSceneCollectionList.
    const QJsonArray collections = nameList({ "Alpha", "Beta", "Gamma" });
    // With no names given, the chain falls back to obsCurrentCollection and obsCurrentScene
    // (Beta/B2).
    row("scene chain, no names: OBS Studio's current", request("GetScene2Lists"),
        { { "reply", "GetScene2Lists" }, { "CollectionList", collections }, { "SceneList", nameList({ "B1", "B2" }) },
            { "CollectionName", "Beta" }, { "SceneName", "B2" } });
    // An unknown collection falls back to the first sorted collection (Alpha) and its first scene
    // (A1), even though B2 was asked for.
    row("scene chain, unknown collection: first", request("GetScene2Lists", "Nope", "B2"),
        { { "reply", "GetScene2Lists" }, { "CollectionList", collections }, { "SceneList", nameList({ "A1", "A2" }) },
            { "CollectionName", "Alpha" }, { "SceneName", "A1" } });
    row("scene chain, unknown scene: first", request("GetScene2Lists", "Alpha", "Nope"),
        { { "reply", "GetScene2Lists" }, { "CollectionList", collections }, { "SceneList", nameList({ "A1", "A2" }) },
            { "CollectionName", "Alpha" }, { "SceneName", "A1" } });
    row("scene chain, found", request("GetScene2Lists", "Alpha", "A2"),
        { { "reply", "GetScene2Lists" }, { "CollectionList", collections }, { "SceneList", nameList({ "A1", "A2" }) },
            { "CollectionName", "Alpha" }, { "SceneName", "A2" } });
    // With nothing cached, the reply keeps every field, using empty arrays and empty strings.
    row("scene chain, empty cache", request("GetScene2Lists"),
        { { "reply", "GetScene2Lists" }, { "CollectionList", QJsonArray() }, { "SceneList", QJsonArray() },
            { "CollectionName", "" }, { "SceneName", "" } },
        1, 4, true);

    // Only collections that have an audio list appear, so Gamma is left out. With no names, the
    // first one (Alpha) is picked and not the current one (Beta).
    const QJsonArray audioCollections = nameList({ "Alpha", "Beta" });
    row("audio chain, no names: first, never OBS Studio's current", request("GetAudio2Lists"),
        { { "reply", "GetAudio2Lists" }, { "CollectionList", audioCollections },
            { "AudioList", nameList({ "Desk", "Aux" }) }, { "CollectionName", "Alpha" }, { "AudioName", "Desk" } });
    // SceneName is null here, so request() leaves it out, and the third name is sent under
    // AudioName.
    row("audio chain, found", request("GetAudio2Lists", "Beta", QString(), "Mic", "AudioName"),
        { { "reply", "GetAudio2Lists" }, { "CollectionList", audioCollections }, { "AudioList", nameList({ "Mic" }) },
            { "CollectionName", "Beta" }, { "AudioName", "Mic" } });

    // With no names, the chain takes the first collection, scene and source (Alpha, A1, S1), not
    // Beta/B2.
    row("source chain, no names: first collection and scene", request("GetSource3Lists"),
        { { "reply", "GetSource3Lists" }, { "CollectionList", collections }, { "SceneList", nameList({ "A1", "A2" }) },
            { "SourceList", nameList({ "S1", "S2" }) }, { "CollectionName", "Alpha" }, { "SceneName", "A1" },
            { "SourceName", "S1" } });
    row("source chain, found", request("GetSource3Lists", "Beta", "B2", "T1"),
        { { "reply", "GetSource3Lists" }, { "CollectionList", collections }, { "SceneList", nameList({ "B1", "B2" }) },
            { "SourceList", nameList({ "T1" }) }, { "CollectionName", "Beta" }, { "SceneName", "B2" },
            { "SourceName", "T1" } });
    row("source chain, unknown source: first", request("GetSource3Lists", "Alpha", "A1", "Nope"),
        { { "reply", "GetSource3Lists" }, { "CollectionList", collections }, { "SceneList", nameList({ "A1", "A2" }) },
            { "SourceList", nameList({ "S1", "S2" }) }, { "CollectionName", "Alpha" }, { "SceneName", "A1" },
            { "SourceName", "S1" } });

    // The record query goes to button type 2 with each state from 1 to 4. The reply always goes to
    // target 1, and RecordButtonState is true only for states 2 and 3.
    for (int state : { 1, 2, 3, 4 }) {
        const QByteArray name = "record state " + QByteArray::number(state);
        QTest::newRow(name.constData()) << 2 << state << false << toText(request("GetRecordButtonState")) << 1
                                        << QJsonObject { { "reply", "ButtonRecordState" },
                                               { "RecordButtonState", state == 2 || state == 3 } };
    }
    // A record query sent to a stream button (type 3), or a stream query sent to a record button
    // (type 2), gets no reply.
    row("record state to a stream button", request("GetRecordButtonState"), none, 3, 2, false, 0);
    row("stream state", request("GetStreamButtonState"),
        { { "reply", "ButtonStreamState" }, { "StreamButtonState", true } }, 3, 3, false, 1);
    row("stream state to a record button", request("GetStreamButtonState"), none, 2, 2, false, 0);
}

// Every row builds a fresh fixture with one controller, so no cache or state carries over between
// rows.
void TestObsRequests::queries()
{
    QFETCH(int, buttonType);
    QFETCH(int, state);
    QFETCH(bool, emptyCache);
    QFETCH(QString, text);
    QFETCH(int, target);
    QFETCH(QJsonObject, expected);

    ObsFixture f;
    COBSController *c = f.add(buttonType);
    if (!emptyCache)
        seed(c);
    c->recordState = c->streamState = state;
    ReplyLog views(c);
    c->SendRequest(text);
    // No reply at all is allowed, not even one to another target.
    if (target == 0) {
        QVERIFY(views.replies.isEmpty());
        return;
    }
    QCOMPARE(views.replies.size(), 1);
    QCOMPARE(views.replies.first().target, target);
    QCOMPARE(views.replies.first().object, expected);
}

void TestObsRequests::createWidgetButton()
{
    ObsFixture f;
    // The fake's own model is used here, with "Live Show" as its current collection. The source
    // button is type 4.
    COBSController *source = f.add(4);
    source->ReconnectToObs();
    // This waits until the id "2029" has been seen twice among the controller ids, then for the
    // current collection. The journal is cleared only after that, so only the requests caused by
    // the operations below are counted.
    QTRY_COMPARE(f.controllerIds().count("2029"), 2);
    QTRY_COMPARE(source->obsCurrentCollection, QStringLiteral("Live Show"));
    ReplyLog views(source);
    f.obs->clearJournal();

    // The collection named here is not the current one. The button gets the connection state and a
    // disabled ButtonSourceState, and OBS Studio is asked nothing. The 30 ms wait gives any stray
    // request time to arrive.
    source->SendRequest(toText(operation("CreateWidgetButton", 4,
        { { "SourceButtonInfo_CollectionName", "Talk-Set (2)" }, { "SourceButtonInfo_SceneName", "Studio" },
            { "SourceButtonInfo_SourceName", "Jingle" } })));
    QCOMPARE(views.kinds(), (QStringList { "1:ObsConnectionState", "1:ButtonSourceState" }));
    QCOMPARE(views.of("ButtonSourceState").first(),
        (QJsonObject { { "reply", "ButtonSourceState" }, { "UUID", "view-uuid" }, { "SourceButtonState", false },
            { "Enabled", false } }));
    QTest::qWait(30);
    QCOMPARE(f.obs->requests().size(), 0);

    views.clear();
    // The collection here is the current one, so the controller asks for the item's properties
    // using the scene and source names from the payload.
    source->SendRequest(toText(operation("CreateWidgetButton", 4,
        { { "SourceButtonInfo_CollectionName", "Live Show" }, { "SourceButtonInfo_SceneName", "Main" },
            { "SourceButtonInfo_SourceName", "Caption" } })));
    QTRY_COMPARE(f.obs->requests().size(), 1);
    QCOMPARE(f.obs->requests().first(),
        (QJsonObject { { "request-type", "GetSceneItemProperties" }, { "message-id", "2031" }, { "scene-name", "Main" },
            { "item", "Caption" } }));
    // The answer shows the item's state on the key face.
    QTRY_COMPARE(views.of("ButtonSourceState").size(), 1);
    QCOMPARE(views.of("ButtonSourceState").first(),
        (QJsonObject { { "reply", "ButtonSourceState" }, { "UUID", "view-uuid" }, { "SourceButtonState", false },
            { "Enabled", true } }));

    // A settings page's type: the state to the page only.
    views.clear();
    source->SendRequest(toText(operation("CreateWidgetButton", 9)));
    QCOMPARE(views.kinds(), QStringList { "2:ObsConnectionState" });
}

void TestObsRequests::sceneRuns()
{
    ObsFixture f;
    // The scene button is type 1. The extra 20 ms wait lets late opening traffic land before the
    // journal is cleared.
    COBSController *scene = f.add(1);
    scene->ReconnectToObs();
    QTRY_COMPARE(f.controllerIds().count("2029"), 2);
    QTRY_COMPARE(scene->obsCurrentScene, QStringLiteral("Intro"));
    QTest::qWait(20);
    f.obs->clearJournal();

    // Missing names: nothing.
    scene->SendRequest(toText(operation("RunWidgetButton", 1, { { "SceneButtonInfo_CollectionName", "Live Show" } })));
    scene->SendRequest(toText(operation("RunWidgetButton", 1, { { "SceneButtonInfo_SceneName", "Main" } })));
    // This waits long enough that a request sent by either incomplete run would have reached the
    // journal.
    QTest::qWait(30);
    QCOMPARE(f.obs->requests().size(), 0);

    // The current scene of the current collection: asked for all the same.
    scene->SendRequest(toText(operation("RunWidgetButton", 1,
        { { "SceneButtonInfo_CollectionName", "Live Show" }, { "SceneButtonInfo_SceneName", "Intro" } })));
    QTRY_COMPARE(f.obs->requests().size(), 1);
    QCOMPARE(f.obs->requests().first(),
        (QJsonObject { { "request-type", "SetCurrentScene" }, { "message-id", "2040" }, { "scene-name", "Intro" } }));
    // No collection switch happened, so no scene is left waiting to be set.
    QVERIFY(!scene->setSceneAfterSwitch);

    // Another collection: switch it first; the scene follows once OBS Studio reports the
    // new collection.
    f.obs->clearJournal();
    // setSceneAfterSwitch is already set when SendRequest returns, before OBS Studio answers. It
    // is cleared again once the single SetCurrentScene for "Studio" has gone out.
    scene->SendRequest(toText(operation("RunWidgetButton", 1,
        { { "SceneButtonInfo_CollectionName", "Talk-Set (2)" }, { "SceneButtonInfo_SceneName", "Studio" } })));
    QVERIFY(scene->setSceneAfterSwitch);
    QTRY_VERIFY(!f.obs->requests().isEmpty());
    QCOMPARE(f.obs->requests().first(),
        (QJsonObject { { "request-type", "SetCurrentSceneCollection" }, { "message-id", "2028" },
            { "sc-name", "Talk-Set (2)" } }));
    QTRY_COMPARE(f.obs->requests("SetCurrentScene").size(), 1);
    QCOMPARE(f.obs->requests("SetCurrentScene").first().value("scene-name").toString(), QStringLiteral("Studio"));
    QVERIFY(!scene->setSceneAfterSwitch);
    QTRY_COMPARE(scene->obsCurrentCollection, QStringLiteral("Talk-Set (2)"));
    QTRY_COMPARE(scene->obsCurrentScene, QStringLiteral("Studio"));
}

void TestObsRequests::recordRunsOnlyWhenSettled()
{
    ObsFixture f;
    // The record button is type 2.
    COBSController *record = f.add(2);
    record->ReconnectToObs();
    // The opening queries and the collection question that follows the first answer.
    QTRY_COMPARE(f.controllerIds().count("2029"), 2);
    QTest::qWait(20);
    f.obs->clearJournal();
    // Runs in record states 1 and 3, and a stream click in stream state 1, must all send nothing.
    for (int state : { 1, 3 }) {
        record->recordState = state;
        record->SendRequest(toText(operation("RunWidgetButton", 2)));
    }
    record->streamState = 1;
    record->on_pushButton_StartStopStreaming_clicked();
    QTest::qWait(30);
    // Joining the request types means that a failure prints any stray request types instead of
    // just a count.
    QCOMPARE(f.obs->requestTypes().join(' '), QString());

    // In state 4 the run sends StartStopRecording. The fake's answer moves recordState to 2 and
    // turns its model to recording.
    record->recordState = 4;
    record->SendRequest(toText(operation("RunWidgetButton", 2)));
    QTRY_COMPARE(f.obs->requests().size(), 1);
    QCOMPARE(f.obs->requests().first(),
        (QJsonObject { { "request-type", "StartStopRecording" }, { "message-id", "2017" } }));
    QTRY_COMPARE(record->recordState, 2);
    QVERIFY(f.obs->model().recording);
}

void TestObsRequests::updateWidgetButtonOffTheCurrentCollection()
{
    ObsFixture f;
    // This audio button (type 5) never connects. Only the cached current collection is set, and it
    // differs from the collection in the payload.
    COBSController *audio = f.add(5);
    audio->obsCurrentCollection = QStringLiteral("Live Show");
    ReplyLog views(audio);
    // The reply goes to target 1 and carries the UUID from WidgetUuid instead of "view-uuid". The
    // button is disabled because the collection differs from the current one. The controller also
    // keeps the widget's UUID and audio name.
    audio->SendRequest(toText(operation("UpdateWidgetButton", 10,
        { { "CollectionName", "Talk-Set (2)" }, { "AudioName", "Jingle" } }, QStringLiteral("widget-7"))));
    QCOMPARE(views.kinds(), QStringList { "1:ButtonAudioState" });
    QCOMPARE(views.of("ButtonAudioState").first(),
        (QJsonObject { { "reply", "ButtonAudioState" }, { "UUID", "widget-7" }, { "AudioButtonState", false },
            { "Enabled", false } }));
    QCOMPARE(audio->audioButtonUuid, QStringLiteral("widget-7"));
    QCOMPARE(audio->audioButtonSource, QStringLiteral("Jingle"));

    // Types without an update, and record or stream pages: nothing.
    views.clear();
    // None of these button types produces any reply to an update.
    for (int t : { 2, 3, 7, 8, 11, 0 })
        audio->SendRequest(toText(operation("UpdateWidgetButton", t, { { "CollectionName", "X" } })));
    QVERIFY(views.replies.isEmpty());
}

void TestObsRequests::activeSetupRefreshesOnlyWhenAsked()
{
    ObsFixture f;
    COBSController *source = f.add(4);
    // The controller has a chosen collection, scene and source but no scene or source cache, and
    // it is never connected with ReconnectToObs.
    source->collectionList = nameList({ "Live Show" }, "sc-name");
    source->sourceButtonCollection = QStringLiteral("Live Show");
    source->sourceButtonScene = QStringLiteral("Main");
    source->sourceButtonSource = QStringLiteral("Caption");
    ReplyLog views(source);
    // Without refreshOnActivate, ActiveSetup sends no reply and fills no scene cache.
    source->SendRequest(toText(operation("ActiveSetup", 9)));
    QVERIFY(views.replies.isEmpty());
    QVERIFY(source->sceneListByCollection.isEmpty());

    // Setting the flag makes the next ActiveSetup refresh once and then clear the flag. The first
    // three replies are checked in order: the connection state to both targets, then
    // GetSource3Lists to target 2. The chosen names are kept, and the Camera/Caption source list
    // was not set on this controller beforehand.
    source->refreshOnActivate = true;
    source->SendRequest(toText(operation("ActiveSetup", 9)));
    QVERIFY(!source->refreshOnActivate);
    QCOMPARE(
        views.kinds().mid(0, 3), (QStringList { "1:ObsConnectionState", "2:ObsConnectionState", "2:GetSource3Lists" }));
    const QJsonObject lists = views.of("GetSource3Lists").first();
    QCOMPARE(lists.value("CollectionName").toString(), QStringLiteral("Live Show"));
    QCOMPARE(lists.value("SceneName").toString(), QStringLiteral("Main"));
    QCOMPARE(lists.value("SourceName").toString(), QStringLiteral("Caption"));
    QCOMPARE(lists.value("SourceList").toArray(), nameList({ "Camera", "Caption" }));
}

void TestObsRequests::runsWhileDisconnectedArmNothing()
{
    ObsFixture f;
    COBSController *source = f.add(4);
    // Only the scene controller calls ReconnectToObs, yet the wait below requires the source
    // controller to reach "Live Show" as well.
    COBSController *audio = f.add(5);
    COBSController *scene = f.add(1);
    scene->ReconnectToObs();
    QTRY_COMPARE(source->obsCurrentCollection, QStringLiteral("Live Show"));
    QTRY_COMPARE(scene->obsCurrentCollection, QStringLiteral("Live Show"));
    // The port is kept so that listen(port) reopens the same address the controllers reconnect to.
    const quint16 port = f.obs->port();
    f.obs->stop();
    QTRY_VERIFY(source->connectionBroken && audio->connectionBroken && scene->connectionBroken);

    // Runs sent while the connection is broken must not leave a toggle, mute or scene switch
    // pending for later.
    f.obs->clearJournal();
    source->SendRequest(toText(operation("RunWidgetButton", 4,
        { { "SourceButtonInfo_CollectionName", "Live Show" }, { "SourceButtonInfo_SceneName", "Main" },
            { "SourceButtonInfo_SourceName", "Caption" } })));
    audio->SendRequest(toText(operation("RunWidgetButton", 5,
        { { "AudioButtonInfo_CollectionName", "Live Show" }, { "AudioButtonInfo_SourceName", "Mic/Aux" } })));
    scene->SendRequest(toText(operation("RunWidgetButton", 1,
        { { "SceneButtonInfo_CollectionName", "Talk-Set (2)" }, { "SceneButtonInfo_SceneName", "Studio" } })));
    QVERIFY(!source->sourceToggleNamedPending);
    QVERIFY(!audio->muteToggleNamedPending);
    QVERIFY(!scene->setSceneAfterSwitch);

    // Back online, the views ask for their states: nothing toggles, mutes or switches.
    ReplyLog sourceViews(source);
    ReplyLog audioViews(audio);
    // Only the source controller's reconnect is waited for before the create operations. The
    // ButtonAudioState and ButtonSourceState waits then show both views got their states back.
    QVERIFY(f.obs->listen(port));
    QTRY_VERIFY(!source->connectionBroken);
    source->SendRequest(toText(operation("CreateWidgetButton", 4,
        { { "SourceButtonInfo_CollectionName", "Live Show" }, { "SourceButtonInfo_SceneName", "Main" },
            { "SourceButtonInfo_SourceName", "Caption" } })));
    audio->SendRequest(toText(operation("CreateWidgetButton", 5,
        { { "AudioButtonInfo_CollectionName", "Live Show" }, { "AudioButtonInfo_SourceName", "Mic/Aux" } })));
    QTRY_COMPARE(audioViews.of("ButtonAudioState").size(), 1);
    QTRY_COMPARE(sourceViews.of("ButtonSourceState").size(), 1);
    // This gives any request that was wrongly left pending time to reach the fake.
    QTest::qWait(50);
    for (const char *type : { "SetSceneItemProperties", "SetMute", "SetCurrentScene", "SetCurrentSceneCollection" })
        QVERIFY2(f.obs->requests(type).isEmpty(), type);
    QVERIFY(sourceViews.of("GA_RunSource_OnOff").isEmpty());
    QVERIFY(audioViews.of("GA_RunAudio_OnOff").isEmpty());
    // The fake's model still has the collection it had before the scene run that was sent while
    // disconnected.
    QCOMPARE(f.obs->model().currentCollection, QStringLiteral("Live Show"));

    // Connected again, the same runs do their work.
    source->SendRequest(toText(operation("RunWidgetButton", 4,
        { { "SourceButtonInfo_CollectionName", "Live Show" }, { "SourceButtonInfo_SceneName", "Main" },
            { "SourceButtonInfo_SourceName", "Caption" } })));
    QTRY_COMPARE(f.obs->requests("SetSceneItemProperties").size(), 1);
    QCOMPARE(f.obs->requests("SetSceneItemProperties").first().value("visible").toBool(), true);
    QTRY_COMPARE(sourceViews.of("GA_RunSource_OnOff").size(), 1);
    QCOMPARE(sourceViews.of("GA_RunSource_OnOff").first(),
        (QJsonObject { { "reply", "GA_RunSource_OnOff" }, { "State", true } }));
}

void TestObsRequests::credentialsReachTheConnector()
{
    ObsFixture f;
    // The fake now requires this password, so the wrong one sent below must fail authentication.
    f.obs->setPassword(QStringLiteral("stream password"));
    COBSController *scene = f.add(1);
    // Each emission carries one boolean: true after the failed attempt, and false once the right
    // password is accepted.
    QSignalSpy failed(scene, &COBSController::NotifyObsAuthenticationFail);
    scene->setWebsocketPassword(QStringLiteral("wrong"));
    scene->ReconnectToObs();
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toBool(), true);

    // Setting the password alone, without another ReconnectToObs call, brings the second emission.
    scene->setWebsocketPassword(QStringLiteral("stream password"));
    QTRY_COMPARE(failed.count(), 2);
    QCOMPARE(failed.last().first().toBool(), false);
    // Authenticated: the opening queries go out again and are answered.
    QTRY_COMPARE(scene->obsCurrentCollection, QStringLiteral("Live Show"));

    // A port change reaches the connector too.
    FakeObsStudio other;
    // listen(0) lets the system pick a free port. Setting that port alone must make one request
    // path reach the second fake.
    other.setModel(FakeObsStudio::demoModel());
    QVERIFY(other.listen(0));
    scene->setWebsocketPortNumber(other.port());
    QTRY_COMPARE(other.requestPaths().size(), 1);
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestObsRequests)
#include "tst_obsrequests.moc"
