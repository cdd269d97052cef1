/*
 * Checks COBSController against a fake OBS Studio server. It covers the opening queries each
 * controller sends whenever the shared connector opens, the announcements and connection state
 * written to its two views, who owns the global connector, the reply writers for each button type,
 * message id encoding, and the order of requests around a password login. Each slot builds an
 * ObsFixture and adds controllers by button type. It then watches either the fake's journal of
 * request paths and controller message ids, or a ReplyLog of the controller's replies tagged with
 * target 1 (the face) or 2 (the page). Socket traffic runs through the event loop, so asynchronous
 * steps are awaited with QTRY macros.
 */
#include "ObsTestSupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ObsTest;
using QrvPluginObsStudio::g_ObsConnector;

class TestObsController : public QObject {
    Q_OBJECT
private slots:
    void openingQueriesFollowEveryOpen();
    void controllerCreatedWhileOpenWaitsForReconnect();
    void announcementsAndConnectionState();
    void lastControllerTakesTheConnector();
    void replyWriters_data();
    void replyWriters();
    void messageIdsEncodeObjectAndCode();
    void reconnectionWithPasswordAsksAfterTheLogin();
};

void TestObsController::openingQueriesFollowEveryOpen()
{
    ObsFixture f;
    // Controllers in a fixture get object ids in order of creation: the first gets 2 and the
    // second 3, and every message id below starts with one of them.
    COBSController *scene = f.add(1);
    COBSController *audio = f.add(5);
    QCOMPARE(scene->objectId, 2);
    QCOMPARE(audio->objectId, 3);
    // One ReconnectToObs opens the shared connector, and both controllers send their opening
    // queries once it is open, not only the caller.
    scene->ReconnectToObs();
    // Each id is the controller's objectId followed by its code. So the scene controller's four
    // queries start with 2, and the audio controller's five start with 3. The list also fixes the
    // order: the scene controller's queries come first, since it was added first.
    const QStringList once { "2030", "2029", "2041", "2071", "3045", "3030", "3029", "3041", "3071" };
    // The check uses >= and compares only the prefix, because answers can lead to further queries
    // after the opening ones.
    QTRY_VERIFY(f.controllerIds().size() >= once.size());
    QCOMPARE(f.controllerIds().mid(0, once.size()), once);
    // A single request path means both controllers share one opening of the connector.
    QCOMPARE(f.obs->requestPaths().size(), 1);

    // Every open of the connector repeats them.
    f.obs->clearJournal();
    // A server-side drop makes the connector reopen by itself, with no further ReconnectToObs
    // call. The same queries then follow in the same order.
    f.obs->dropConnections();
    QTRY_COMPARE(f.obs->requestPaths().size(), 1);
    QTRY_VERIFY(f.controllerIds().size() >= once.size());
    QCOMPARE(f.controllerIds().mid(0, once.size()), once);
}

void TestObsController::controllerCreatedWhileOpenWaitsForReconnect()
{
    ObsFixture f;
    COBSController *first = f.add(2);
    // The first answer leads to a second 2029 query, so a count of 2 means the first controller's
    // set-up has run.
    first->ReconnectToObs();
    QTRY_COMPARE(f.controllerIds().count("2029"), 2);
    // A controller added while the connector is already open does not join in.
    COBSController *late = f.add(3);
    // The 30 ms wait gives the late controller a chance to send something before the checks that
    // it sent nothing and stays marked broken.
    QTest::qWait(30);
    QVERIFY(late->connectionBroken);
    QVERIFY(!f.controllerIds().contains("3030"));

    f.obs->clearJournal();
    late->ReconnectToObs();
    // Runs its opening queries at once, on the connection that is already there.
    QVERIFY(!late->connectionBroken);
    QTRY_VERIFY(f.controllerIds().size() >= 4);
    QCOMPARE(f.controllerIds().mid(0, 4), (QStringList { "3030", "3029", "3041", "3071" }));
    // There is no new request path and still only one connection, so the open connector was reused
    // rather than reopened.
    QCOMPARE(f.obs->requestPaths().size(), 0);
    QCOMPARE(f.obs->connectionCount(), 1);
}

void TestObsController::announcementsAndConnectionState()
{
    ObsFixture f;
    // Slow enough reconnection that a drop and the next open are seen one after the other.
    COBSConnector::Timing timing = COBSConnector::timing();
    // With the first and the largest reconnect delay both set to 200 ms, every retry waits that
    // long.
    timing.reconnectFirstMs = timing.reconnectMaxMs = 200;
    COBSConnector::setTiming(timing);
    // The port is kept so the fake can listen on it again later. Stopping the fake now makes the
    // controller's first open fail.
    const quint16 port = f.obs->port();
    f.obs->stop();
    FakeObsStudio::Model model = FakeObsStudio::demoModel();
    // With recording on in the model, the record face should read as on after the set-up.
    model.recording = true;
    f.obs->setModel(model);

    // rec-face is the face UUID that appears in record replies carrying a UUID.
    COBSController *record = f.add(2, QStringLiteral("rec-face"));
    ReplyLog views(record);
    QSignalSpy initCompleted(record, &COBSController::eventInitCompleted);
    // Even with the server down, ReconnectToObs announces OBSonOpen to both views and then writes
    // the state. This happens synchronously, since the kinds are compared without waiting.
    record->ReconnectToObs();
    QCOMPARE(
        views.kinds(), (QStringList { "1:OBSonOpen", "2:OBSonOpen", "1:ObsConnectionState", "2:ObsConnectionState" }));
    // ConnectionState is true while the connection is down and false once it is up, as the checks
    // after listening and after the drop show.
    QCOMPARE(views.of("ObsConnectionState").first(),
        (QJsonObject {
            { "reply", "ObsConnectionState" }, { "ConnectionState", true }, { "AuthenticationFailState", false } }));
    record->ReconnectToObs();
    views.clear();
    // The argument 1 sends the state to the face only. The output of the second ReconnectToObs
    // before it was cleared and is not checked.
    record->replyObsConnectionBreak_items(1, true);
    QCOMPARE(views.kinds(), QStringList { "1:ObsConnectionState" });

    // OBS Studio comes up: the first set-up ends with the state to both views.
    views.clear();
    // Listening again on the saved port lets the next retry succeed. eventInitCompleted marks the
    // end of the first set-up.
    QVERIFY(f.obs->listen(port));
    QTRY_COMPARE(initCompleted.count(), 1);
    // The open that ends the first set-up sends no new OBSonOpen to the face, only the state.
    QVERIFY(!views.kinds().contains("1:OBSonOpen"));
    QCOMPARE(views.of("ObsConnectionState", 1).last().value("ConnectionState").toBool(), false);
    QCOMPARE(views.of("ObsConnectionState", 2).last().value("ConnectionState").toBool(), false);
    QTRY_COMPARE(views.of("ButtonRecordState").size(), 1);
    QCOMPARE(views.of("ButtonRecordState").first(),
        (QJsonObject { { "reply", "ButtonRecordState" }, { "RecordButtonState", true } }));
    // recordState 2 is the value the controller keeps for recording on.
    QCOMPARE(record->recordState, 2);

    // A drop: broken to both views, and recording reads off until OBS Studio says otherwise.
    views.clear();
    f.obs->dropConnections();
    QTRY_VERIFY(views.kinds().contains("2:ObsConnectionState"));
    // Across the drop, the face's first state reads broken (true).
    QCOMPARE(views.of("ObsConnectionState", 1).first().value("ConnectionState").toBool(), true);
    // Called by hand while disconnected, the reply carries the face UUID and shows off, even
    // though the model still records.
    record->replyRecordButtonState();
    QCOMPARE(views.of("ButtonRecordState").last(),
        (QJsonObject { { "reply", "ButtonRecordState" }, { "UUID", "rec-face" }, { "RecordButtonState", false } }));

    // Reconnected: the announcement, then the state, to both views.
    views.clear();
    // The 200 ms retry reopens the connector on its own, with no call from the test.
    QTRY_VERIFY(views.kinds().contains("2:OBSonOpen"));
    QTRY_VERIFY(views.kinds().size() >= 4);
    QCOMPARE(views.kinds().mid(0, 4),
        (QStringList { "1:OBSonOpen", "2:OBSonOpen", "1:ObsConnectionState", "2:ObsConnectionState" }));
    QCOMPARE(views.of("ObsConnectionState", 2).first().value("ConnectionState").toBool(), false);
    // A later reconnection does not emit eventInitCompleted again; only the first set-up emitted
    // it.
    QCOMPARE(initCompleted.count(), 1);
}

void TestObsController::lastControllerTakesTheConnector()
{
    ObsFixture f;
    // The two controllers share the connector; only the first asks to connect.
    f.add(1)->ReconnectToObs();
    f.add(4);
    // A QPointer follows the connector so its deletion can be observed.
    QPointer<COBSConnector> connector = g_ObsConnector;
    QTRY_VERIFY(connector->bIsConnected());
    // Dropping one controller from the fixture leaves the connector in place while another
    // controller remains.
    f.controllers.pop_back();
    QCOMPARE(g_ObsConnector, connector.data());
    // Dropping the last controller clears g_ObsConnector at once. The object itself goes away
    // through a deferred delete, so posted DeferredDelete events are flushed before the pointer is
    // checked.
    f.controllers.pop_back();
    QCOMPARE(g_ObsConnector, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(connector.isNull());
    // The fake then sees the connection closed.
    QTRY_COMPARE(f.obs->connectionCount(), 0);

    // A new controller creates a new connector. Object ids keep counting past the two earlier
    // controllers, so this one gets 4 rather than 2.
    COBSController *next = f.add(5);
    QVERIFY(g_ObsConnector);
    QCOMPARE(next->objectId, 4);
}

// One controller with a seeded mirror; each row calls one writer for one button type.
void TestObsController::replyWriters_data()
{
    // target is 0 when the writer must write nothing for that button type. Otherwise it is the
    // view of the single expected reply: 1 for the face, 2 for the page.
    QTest::addColumn<int>("buttonType");
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("target");
    QTest::addColumn<QJsonObject>("expected");

    const QJsonArray scenes { QJsonObject { { "name", "Intro" } }, QJsonObject { { "name", "Main" } } };
    const QJsonArray items { QJsonObject { { "name", "Logo" } } };
    // The scene state reply carries no UUID, unlike the record and stream replies, which carry the
    // face's.
    QTest::newRow("scene state: scene button")
        << 1 << "scene" << 1 << QJsonObject { { "reply", "ButtonSceneState" }, { "SceneButtonState", true } };
    // Rows with target 0 check that a writer stays silent for other types: scene only answers type
    // 1, record type 2, stream type 3.
    QTest::newRow("scene state: record button") << 2 << "scene" << 0 << QJsonObject();
    // The body seeds recordState 3, which reads as on, and streamState 1, which reads as off.
    QTest::newRow("record state") << 2 << "record" << 1
                                  << QJsonObject { { "reply", "ButtonRecordState" }, { "UUID", "face" },
                                         { "RecordButtonState", true } };
    QTest::newRow("record state: stream button") << 3 << "record" << 0 << QJsonObject();
    QTest::newRow("stream state") << 3 << "stream" << 1
                                  << QJsonObject { { "reply", "ButtonStreamState" }, { "UUID", "face" },
                                         { "StreamButtonState", false } };
    QTest::newRow("stream state: audio button") << 5 << "stream" << 0 << QJsonObject();
    // The plain source and audio writers reply for any type, here 2 and 1. Their file-based
    // variants reply only for types 4 and 5.
    QTest::newRow("source state: any type")
        << 2 << "source" << 1
        << QJsonObject { { "reply", "ButtonSourceState" }, { "UUID", "source-uuid" }, { "SourceButtonState", true },
               { "Enabled", true } };
    QTest::newRow("source state from file")
        << 4 << "sourceFile" << 1
        << QJsonObject { { "reply", "ButtonSourceState" }, { "UUID", "source-uuid" }, { "SourceButtonState", true },
               { "Enabled", true } };
    // With the button's collection set to another name, the file lookup finds nothing, so the key
    // reads off and disabled.
    QTest::newRow("source state from file: other collection")
        << 4 << "sourceFileOther" << 1
        << QJsonObject { { "reply", "ButtonSourceState" }, { "UUID", "source-uuid" }, { "SourceButtonState", false },
               { "Enabled", false } };
    QTest::newRow("source state from file: scene button") << 1 << "sourceFile" << 0 << QJsonObject();
    // AudioButtonState is false although sourceMuted is true. For the file variant, Mic/Aux is
    // muted in the fake's file, which again reads off.
    QTest::newRow("audio state: any type") << 1 << "audio" << 1
                                           << QJsonObject { { "reply", "ButtonAudioState" }, { "UUID", "audio-uuid" },
                                                  { "AudioButtonState", false }, { "Enabled", true } };
    QTest::newRow("audio state from file") << 5 << "audioFile" << 1
                                           << QJsonObject { { "reply", "ButtonAudioState" }, { "UUID", "audio-uuid" },
                                                  { "AudioButtonState", false }, { "Enabled", true } };
    QTest::newRow("audio state from file: source button") << 4 << "audioFile" << 0 << QJsonObject();
    // Scene lists go to the page. The SceneSetup variant answers scene buttons only, and the
    // SourceSetup variant answers source buttons.
    QTest::newRow("scene list to scene page") << 1 << "sceneSetup" << 2
                                              << QJsonObject { { "reply", "ObsSceneListChanged_SceneSetup" },
                                                     { "CollectionName", "Live Show" }, { "SceneList", scenes } };
    QTest::newRow("scene list: not to a source page") << 4 << "sceneSetup" << 0 << QJsonObject();
    QTest::newRow("scene list to source page") << 4 << "sourceSetup" << 2
                                               << QJsonObject { { "reply", "ObsSceneListChanged_SourceSetup" },
                                                      { "CollectionName", "Live Show" }, { "SceneList", scenes } };
    // Source lists go only to source button pages, and audio lists only to audio button pages.
    QTest::newRow("source list") << 4 << "sourceList" << 2
                                 << QJsonObject { { "reply", "ObsSourceListChanged" },
                                        { "CollectionName", "Live Show" }, { "SceneName", "Intro" },
                                        { "SourceList", items } };
    QTest::newRow("source list: audio page") << 5 << "sourceList" << 0 << QJsonObject();
    QTest::newRow("audio list") << 5 << "audioList" << 2
                                << QJsonObject { { "reply", "ObsAudioListChanged" }, { "CollectionName", "Live Show" },
                                       { "AudioList", items } };
    QTest::newRow("audio list: scene page") << 1 << "audioList" << 0 << QJsonObject();
    // The call with 2 goes first and is cleared. The call with 1 that follows must then give
    // exactly one face reply.
    QTest::newRow("connection state, face only after the first")
        << 1 << "stateTwice" << 1
        << QJsonObject { { "reply", "ObsConnectionState" }, { "ConnectionState", true },
               { "AuthenticationFailState", false } };
}

void TestObsController::replyWriters()
{
    QFETCH(int, buttonType);
    QFETCH(QString, writer);
    QFETCH(int, target);
    QFETCH(QJsonObject, expected);

    ObsFixture f;
    // face is the UUID the record, stream and file-less writers put in their replies.
    COBSController *c = f.add(buttonType, QStringLiteral("face"));
    // The fake's files: "Logo" is visible in Intro; "Mic/Aux" is muted.
    c->obsCurrentCollection = c->sceneButtonCollection = c->sourceButtonCollection = c->audioButtonCollection
        = c->stateCollection = QStringLiteral("Live Show");
    c->obsCurrentScene = c->sceneButtonScene = c->sourceButtonScene = c->stateScene = QStringLiteral("Intro");
    c->sourceButtonSource = c->stateItem = QStringLiteral("Logo");
    c->audioButtonSource = c->stateAudioSource = QStringLiteral("Mic/Aux");
    c->sourceButtonUuid = QStringLiteral("source-uuid");
    c->audioButtonUuid = QStringLiteral("audio-uuid");
    c->itemVisible = c->itemEnabled = c->muteEnabled = c->sourceMuted = true;
    c->recordState = 3;
    c->streamState = 1;
    const QJsonArray scenes { QJsonObject { { "name", "Intro" } }, QJsonObject { { "name", "Main" } } };
    const QJsonArray items { QJsonObject { { "name", "Logo" } } };

    // The log is attached after seeding, so only the writer's own replies are recorded.
    ReplyLog views(c);
    if (writer == "stateTwice") {
        c->replyObsConnectionBreak_items(2, true);
        views.clear();
        c->replyObsConnectionBreak_items(1, true);
    } else if (writer == "scene") {
        c->replySceneButtonState();
    } else if (writer == "record") {
        c->replyRecordButtonState();
    } else if (writer == "stream") {
        c->replyStreamButtonState();
    } else if (writer == "source") {
        c->replySourceButtonState();
    } else if (writer == "sourceFile") {
        c->replySourceButtonStateFrJsonFile();
    } else if (writer == "sourceFileOther") {
        c->sourceButtonCollection = QStringLiteral("Talk-Set (2)");
        c->replySourceButtonStateFrJsonFile();
    } else if (writer == "audio") {
        c->replyAudioButtonState();
    } else if (writer == "audioFile") {
        c->replyAudioButtonStateFrJsonFile();
    } else if (writer == "sceneSetup") {
        c->replyObsEvent_SceneListChanged_SceneSetup(QStringLiteral("Live Show"), scenes);
    } else if (writer == "sourceSetup") {
        c->replyObsEvent_SceneListChanged_SourceSetup(QStringLiteral("Live Show"), scenes);
    } else if (writer == "sourceList") {
        c->replyObsEvent_SourceListChanged(QStringLiteral("Live Show"), QStringLiteral("Intro"), items);
    } else if (writer == "audioList") {
        c->replyObsEvent_AudioListChanged(QStringLiteral("Live Show"), items);
    }
    if (target == 0) {
        QVERIFY(views.replies.isEmpty());
        return;
    }
    // Exactly one reply is expected: no writer may also write to the other view.
    QCOMPARE(views.replies.size(), 1);
    QCOMPARE(views.replies.first().target, target);
    QCOMPARE(views.replies.first().object, expected);
}

void TestObsController::messageIdsEncodeObjectAndCode()
{
    ObsFixture f;
    f.add(1);
    // c is the second controller, with objectId 3.
    COBSController *c = f.add(2);
    // The object id comes before the code: 3 and 71 give 3071.
    QCOMPARE(c->encodeMsgId(71), QStringLiteral("3071"));
    QCOMPARE(c->decoderMsgId("3071"), 71);
    // Decoding gives -1 for another controller's id, for the bare 2 and 3, and for text that is
    // not a number.
    QCOMPARE(c->decoderMsgId("2071"), -1);
    QCOMPARE(c->decoderMsgId("2"), -1);
    QCOMPARE(c->decoderMsgId("3"), -1);
    QCOMPARE(c->decoderMsgId("abc"), -1);
}

void TestObsController::reconnectionWithPasswordAsksAfterTheLogin()
{
    ObsFixture f;
    // Both sides share the same password, so the connector's Authenticate is accepted.
    f.obs->setPassword(QStringLiteral("letmein"));
    COBSController *source = f.add(4, QStringLiteral("face"));
    source->setWebsocketPassword(QStringLiteral("letmein"));
    // The key face as the views are: every opening announced is answered with its button.
    const QString create = toText({ { "CreateWidgetButton", 4 }, { "UUID", "face" }, { "WidgetUuid", "" },
        { "payload",
            QJsonObject { { "SourceButtonInfo_CollectionName", "Live Show" }, { "SourceButtonInfo_SceneName", "Main" },
                { "SourceButtonInfo_SourceName", "Camera" } } } });
    // The lambda plays the face's part: each OBSonOpen announcement is answered by sending create
    // again.
    QObject::connect(source, &COBSController::eventSentToIconButton, source, [source, create](const QString &text) {
        if (parse(text).value("reply").toString() == QLatin1String("OBSonOpen"))
            source->SendRequest(create);
    });
    source->ReconnectToObs();
    // A known collection means the opening queries have been answered.
    QTRY_COMPARE(source->obsCurrentCollection, QStringLiteral("Live Show"));
    // create is sent once by hand too, since the lambda answers only announcements.
    source->SendRequest(create);
    ReplyLog views(source);
    // Enabled is true because Camera exists in Main of Live Show in the fake.
    QTRY_VERIFY(!views.of("ButtonSourceState").isEmpty());
    QVERIFY(views.of("ButtonSourceState").last().value("Enabled").toBool());

    views.clear();
    f.obs->clearJournal();
    // After the server drop, one new request path marks the reopen, and the controller's 29 query
    // marks that its queries have resumed.
    f.obs->dropConnections();
    QTRY_COMPARE(f.obs->requestPaths().size(), 1);
    QTRY_VERIFY(f.controllerIds().contains(source->encodeMsgId(29)));
    // Nothing of the controller's goes out before the login, so nothing is refused.
    const QStringList types = f.obs->requestTypes();
    // Before Authenticate, the fake's log may hold only GetAuthRequired. A controller request
    // there would reach the server before the login.
    const int login = types.indexOf(QStringLiteral("Authenticate"));
    QVERIFY(login >= 0);
    for (int i = 0; i < login; ++i)
        QCOMPARE(types.at(i), QStringLiteral("GetAuthRequired"));
    // The 100 ms wait gives any answer to an early request time to arrive before checking that no
    // reply says Not Authenticated.
    QTest::qWait(100);
    QVERIFY(f.obs->sent().filter(QStringLiteral("Not Authenticated")).isEmpty());
    // And the key never looks disabled meanwhile.
    for (const QJsonObject &state : views.of("ButtonSourceState"))
        QVERIFY2(state.value("Enabled").toBool(), qPrintable(toText(state)));
}

QTEST_MAIN(TestObsController)
#include "tst_obscontroller.moc"
