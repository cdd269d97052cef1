// The Streamlabs OBS controller's link: start-up requests by button type, the exact request
// line, connection replies with views answering inside the emit, spaced-out retries, the line
// reader against every split and junk, the replies' targets and the listener check.
#include "SlobsTestSupport.h"

#include <QFile>
#include <QTemporaryFile>

#include <unistd.h>

using namespace SlobsTest;

// Each private slot is a Qt Test function run in declaration order by QTEST_MAIN; a slot ending in
// _data fills the table of rows that the slot of the same name then runs once per row.
class TestSlobsLink : public QObject {
    Q_OBJECT
private slots:
    void startupRequestsByType_data();
    void startupRequestsByType();
    void requestLineIsExact();
    void resourcesQuoteTheirIds();
    void connectionRepliesWithViewsAnsweringInside();
    void retriesBackOffAndStop();
    void destroyingAConnectedControllerIsClean();
    void readerHandlesEverySplitAndJunk_data();
    void readerHandlesEverySplitAndJunk();
    void burstSplitAtEveryOffsetLosesNothing();
    void overlongLineDropsTheLink();
    void sendBackDataTargets();
    void firstConnectionStateReachesBothViews();
    void stateWriters_data();
    void stateWriters();
    void listenerCheck_data();
    void listenerCheck();
    void foreignListenerIsNotContacted();
};

namespace {
// A connected controller of the type, with everything of the start-up answered.
bool openLink(CSLOBSController *controller, Peer &peer, int clientIndex = 0)
{
    // Returns false if either wait times out after 5 seconds, so callers wrap it in QVERIFY. It
    // first waits for bIsConnectionBreak to clear, then for the peer to have logged the whole
    // start-up burst on the given client.
    controller->ReconnectToObs();
    if (!QTest::qWaitFor([&] { return !controller->bIsConnectionBreak; }, 5000))
        return false;
    // The start-up burst has 2 requests for types 2 and 3 (record and stream, ids 3 then 1 or 2)
    // and 14 for the others, matching the row lists in startupRequestsByType_data.
    const int expected = controller->nType == 2 || controller->nType == 3 ? 2 : 14;
    return QTest::qWaitFor([&] { return peer.ids(clientIndex).size() >= expected; }, 5000);
}
} // namespace

void TestSlobsLink::startupRequestsByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("ids");
    // The shared start-up list for scene, source and audio controllers has 14 ids, the count
    // openLink waits for.
    const QList<int> lists { 6, 8, 14, 25, 26, 27, 15, 16, 17, 18, 9, 10, 11, 12 };
    QTest::newRow("record") << 2 << QList<int> { 3, 1 };
    QTest::newRow("stream") << 3 << QList<int> { 3, 2 };
    QTest::newRow("scene") << 1 << lists;
    QTest::newRow("source") << 4 << lists;
    QTest::newRow("audio") << 5 << lists;
}

void TestSlobsLink::startupRequestsByType()
{
    QFETCH(int, type);
    QFETCH(QList<int>, ids);
    Peer peer;
    QVERIFY(peer.listen());
    auto controller = makeController(type, peer.server.port());
    QVERIFY(openLink(controller.get(), peer));
    // Only the first ids.size() request ids are compared, so list-type controllers may send
    // further requests after the start-up ones.
    QCOMPARE(peer.ids().mid(0, ids.size()), ids);
    // Record and stream controllers must stop after their two requests: after 50 more milliseconds
    // the full id log still equals the two expected ids.
    if (type == 2 || type == 3) {
        QTest::qWait(50);
        QCOMPARE(peer.ids(), ids); // nothing of the collections
    }
}

void TestSlobsLink::requestLineIsExact()
{
    Peer peer;
    QVERIFY(peer.listen());
    auto controller = makeController(2, peer.server.port());
    QVERIFY(openLink(controller.get(), peer));
    // Bytes already received from the start-up requests are skipped, so later checks see only what
    // this request writes.
    const int before = peer.server.receivedBytes(0).size();
    QVERIFY(controller->sendSLObsRequest("activeCollection", 8, "SceneCollectionsService", {}));
    const QByteArray expected
        = R"({"id":8,"jsonrpc":"2.0","method":"activeCollection","params":{"args":[],"resource":"SceneCollectionsService"}})"
          "\n";
    // nBytesToWrite counts the whole line: 110 bytes of compact JSON plus the newline. Keys come
    // out alphabetically because QJsonObject stores them sorted. nBytesWritten is expected to
    // still be 0 straight after the call returns.
    QCOMPARE(controller->nBytesToWrite, 111);
    QCOMPARE(controller->nBytesWritten, 0);
    QTRY_COMPARE(peer.server.receivedBytes(0).mid(before), expected);

    // Refusals write nothing and say so.
    QVERIFY(!controller->sendSLObsRequest("activeCollection", 0, "SceneCollectionsService", {}));
    // Request id 0 and an empty method name are both refused. A controller that was never
    // connected refuses as well.
    QVERIFY(!controller->sendSLObsRequest("", 8, "SceneCollectionsService", {}));
    auto idle = makeController(2, peer.server.port());
    QVERIFY(!idle->sendSLObsRequest("activeCollection", 8, "SceneCollectionsService", {}));
    // After 20 ms the peer must have received nothing beyond the one accepted request line.
    QTest::qWait(20);
    QCOMPARE(peer.server.receivedBytes(0).mid(before), expected);
}

void TestSlobsLink::resourcesQuoteTheirIds()
{
    // Resource strings wrap each id as a JSON string inside square brackets. A scene item takes
    // three ids in the order given.
    QCOMPARE(CSLOBSController::sceneResource("scene_1"), QString(R"(Scene["scene_1"])"));
    QCOMPARE(
        CSLOBSController::sceneItemResource("scene_1", "item", "src"), QString(R"(SceneItem["scene_1","item","src"])"));
    QCOMPARE(CSLOBSController::audioSourceResource("wasapi_1"), QString(R"(AudioSource["wasapi_1"])"));
    // A quote in an id stays inside its own string.
    const QString hostile = CSLOBSController::sceneResource(R"(a"],["b)");
    // The quotes inside the id come back escaped. Because of that, the id cannot close the string
    // or the array early.
    QCOMPARE(hostile, QString(R"(Scene["a\"],[\"b"])"));
    // mid(5) strips "Scene". The rest parses as an array with exactly one element, so the hostile
    // id did not add a second one.
    QCOMPARE(QJsonDocument::fromJson(hostile.mid(5).toUtf8()).array().size(), 1);

    // part(text, n) returns the n-th newline-separated field, counting from 1. Here field 3 of
    // "name\nid\nitem" is "item".
    QCOMPARE(CSLOBSController::part("name\nid\nitem", 3), QString("item"));
    // A field past the end gives an empty string: "name\nid" has only 2 fields, and "name" has
    // only 1.
    QCOMPARE(CSLOBSController::part("name\nid", 3), QString());
    QCOMPARE(CSLOBSController::part("name", 2), QString());
    // "\n\n" has three empty fields, so field 2 exists but is empty.
    QCOMPARE(CSLOBSController::part("\n\n", 2), QString());
}

// Views answer from inside the emitted signals. The test checks that the connection replies, and
// the answers they trigger, all arrive while ReconnectToObs is still running.
void TestSlobsLink::connectionRepliesWithViewsAnsweringInside()
{
    Peer peer;
    QVERIFY(peer.listen());
    auto controller = makeController(2, peer.server.port());
    Views views(controller.get());
    views.answerOnOpen(2);

    controller->ReconnectToObs();
    // No client has been accepted yet when ReconnectToObs returns. So the OBSonOpen replies and
    // the broken-connection states below were emitted before the socket connected.
    QCOMPARE(peer.server.clientCount(), 0); // all of it before any connection
    QCOMPARE(views.of("OBSonOpen", 1).size(), 1);
    QCOMPARE(views.of("OBSonOpen", 2).size(), 1);
    QVERIFY(!views.states(1).isEmpty() && !views.states(2).isEmpty());
    // While connecting, every state told to either view is true, meaning broken; a false appears
    // only once the link is up.
    QVERIFY(!views.states(1).contains(false) && !views.states(2).contains(false));

    const int before = views.all.size();
    // A second ReconnectToObs during a connection attempt emits nothing new to the views.
    controller->ReconnectToObs(); // still connecting
    QCOMPARE(views.all.size(), before);

    QTRY_VERIFY(!controller->bIsConnectionBreak);
    QCOMPARE(views.states(1).last(), false);
    QCOMPARE(views.states(2).last(), false);
    // A record controller's start-up is exactly two requests.
    QTRY_COMPARE(peer.ids().size(), 2);

    // A drop: "true", then the reconnection's "OBSonOpen" and "false".
    views.clear();
    // After the drop, clientCount reaching 2 and peer.ids(1) show that the reconnection arrived as
    // a second client. Its start-up again sends ids 3 then 1.
    peer.server.dropClients();
    QTRY_COMPARE(peer.server.clientCount(), 2);
    QTRY_VERIFY(!controller->bIsConnectionBreak);
    QCOMPARE(views.states(1).first(), true);
    QCOMPARE(views.states(1).last(), false);
    QCOMPARE(views.states(2).last(), false);
    QCOMPARE(views.of("OBSonOpen", 1).size(), 1);
    QCOMPARE(views.of("OBSonOpen", 2).size(), 1);
    QTRY_COMPARE(peer.ids(1), (QList<int> { 3, 1 }));
}

// ManualRetries captures each scheduled retry with its delay instead of running it on a timer;
// runNext runs the oldest pending one.
void TestSlobsLink::retriesBackOffAndStop()
{
    Peer peer;
    QVERIFY(peer.listen());
    const quint16 port = peer.server.port();
    // With the listener stopped, every attempt is refused, so the retry delays keep growing.
    peer.server.stopListening();
    auto controller = makeController(1, port);
    ManualRetries retries;
    retries.install(controller.get());
    Views views(controller.get());

    controller->ReconnectToObs();
    for (int i = 0; i < 6; ++i)
        QVERIFY(retries.runNext());
    // The delay doubles from 1000 ms and is capped at 10000: 8000 doubled would be 16000, so the
    // fifth and sixth retries both wait 10000.
    QCOMPARE(retries.delays.mid(0, 6), (QList<int> { 1000, 2000, 4000, 8000, 10000, 10000 }));
    QCOMPARE(views.states(1), QList<bool> { true }); // told once, not per attempt
    QCOMPARE(views.states(2), QList<bool> { true });

    // Back again: the next retry connects, and the spacing starts over.
    QVERIFY(peer.server.listenAgain());
    // The first retry after listening resumes connects. A successful connection resets the next
    // delay to kFirstRetryMs.
    QVERIFY(retries.runNext());
    QTRY_VERIFY(!controller->bIsConnectionBreak);
    QCOMPARE(controller->nextRetryDelayMs(), CSLOBSController::kFirstRetryMs);

    // A failure other than a refusal is retried too.
    auto timedOut = makeController(1, port);
    ManualRetries timeoutRetries;
    timeoutRetries.install(timedOut.get());
    // A socket timeout reported through onDisplayError schedules a retry at the first delay, just
    // as a refusal does.
    timedOut->onDisplayError(QAbstractSocket::SocketTimeoutError);
    QCOMPARE(timeoutRetries.delays, QList<int> { 1000 });
    QVERIFY(timeoutRetries.runNext());
    QTRY_VERIFY(!timedOut->bIsConnectionBreak);

    // Once deleted, a due retry does nothing.
    peer.server.stopListening();
    auto deleted = makeController(1, port);
    ManualRetries deletedRetries;
    deletedRetries.install(deleted.get());
    deleted->ReconnectToObs();
    QCOMPARE(deletedRetries.tasks.size(), 1);
    // beDeleted is called while one retry is pending. Running that retry afterwards must not open
    // a socket, must not add a client, and must leave no task queued.
    deleted->beDeleted();
    QVERIFY(peer.server.listenAgain());
    const int clients = peer.server.clientCount();
    deletedRetries.runNext();
    QTest::qWait(50);
    QCOMPARE(deleted->tcpSocket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(peer.server.clientCount(), clients);
    QVERIFY(deletedRetries.tasks.isEmpty());
}

void TestSlobsLink::destroyingAConnectedControllerIsClean()
{
    Peer peer;
    QVERIFY(peer.listen());
    auto controller = makeController(4, peer.server.port());
    Views views(controller.get());
    QVERIFY(openLink(controller.get(), peer));
    const int before = views.all.size();
    // Destroying the connected controller emits nothing more to the views within the next 20 ms.
    controller.reset();
    QTest::qWait(20);
    QCOMPARE(views.all.size(), before); // no "disconnected" handling on the way out
}

namespace {
// Replies are framed as one compact JSON object per newline-terminated line, the form the
// controller's reader splits on.
QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// A result carrying recordingStatus, which the record controller turns into a ButtonRecordState
// reply. The id decides whether the controller treats it as an answer.
QByteArray statusAnswer(const QJsonValue &id, const QString &recording)
{
    return line({ { "jsonrpc", "2.0" }, { "id", id },
        { "result", QJsonObject { { "recordingStatus", recording }, { "streamingStatus", "offline" } } } });
}

// An EVENT result for a recording status change, with a caller-chosen id. The rows use it to probe
// which id values the reader treats as events.
QByteArray recordingEvent(const QJsonValue &id, const QString &status)
{
    return line({ { "jsonrpc", "2.0" }, { "id", id },
        { "result",
            QJsonObject { { "_type", "EVENT" }, { "resourceId", "StreamingService.recordingStatusChange" },
                { "data", status } } } });
}
} // namespace

void TestSlobsLink::readerHandlesEverySplitAndJunk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<bool>>("states"); // record states the face is told, in order

    // Id 3 is the record controller's first start-up request, so these lines are taken as its
    // answer.
    const QByteArray on = statusAnswer(3, "recording");
    const QByteArray off = statusAnswer(3, "offline");
    QTest::newRow("two lines") << on + off << QList<bool> { true, false };
    // An empty line between two objects is skipped without losing either.
    QTest::newRow("blank line between") << on + "\n" + off << QList<bool> { true, false };
    QTest::newRow("empty object first") << "{}\n" + on << QList<bool> { true };
    QTest::newRow("array first") << "[1,2]\n" + on << QList<bool> { true };
    QTest::newRow("junk first") << "not json\n" + on << QList<bool> { true };
    // The explicit length of 11 keeps the embedded NUL byte inside the QByteArray. That broken
    // line is dropped, and the following line is still read.
    QTest::newRow("NUL inside a line") << QByteArray("{\"id\":3,\0}\n", 11) + on << QList<bool> { true };
    QTest::newRow("no id") << R"({"jsonrpc":"2.0","result":{}})"
                              "\n"
            + on << QList<bool> { true };
    // Answers with ids 5 and 25 produce no record state. Only the trailing "offline" answer
    // reaches the view.
    QTest::newRow("ids 5 and 25 dropped")
        << statusAnswer(5, "recording") + statusAnswer(25, "recording") + off << QList<bool> { false };
    // String, null and fractional ids are not taken as request ids, so the line is handled as an
    // event and still reports recording.
    QTest::newRow("string id is an event") << recordingEvent("3", "recording") << QList<bool> { true };
    QTest::newRow("null id is an event") << recordingEvent(QJsonValue::Null, "recording") << QList<bool> { true };
    QTest::newRow("fractional id is an event") << recordingEvent(3.5, "recording") << QList<bool> { true };
    // Whole numbers beyond the ids we send are nobody's answer and no event either.
    QTest::newRow("id far above the integers dropped")
        << recordingEvent(2.2e113, "recording") + off << QList<bool> { false };
    QTest::newRow("id far below the integers dropped")
        << recordingEvent(-2.2e113, "recording") + off << QList<bool> { false };
    QTest::newRow("id past the 64-bit range dropped")
        << recordingEvent(1e19, "recording") + off << QList<bool> { false };
    // 4294967299 is 2^32 + 3 and must not be narrowed to the answer id 3. 4294967296 is a whole
    // number, so it is not an event either.
    QTest::newRow("id 2^32 + 3 is not the answer 3")
        << statusAnswer(4294967299.0, "recording") + recordingEvent(4294967296.0, "recording") + off
        << QList<bool> { false };
}

void TestSlobsLink::readerHandlesEverySplitAndJunk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<bool>, states);
    Peer peer;
    QVERIFY(peer.listen());
    auto controller = makeController(2, peer.server.port());
    Views views(controller.get());
    QVERIFY(openLink(controller.get(), peer));
    // The fake answers the start-up status request itself. Its one state is awaited and cleared so
    // that only the injected bytes are counted.
    QTRY_COMPARE(views.of("ButtonRecordState", 1).size(), 1); // the start-up answer
    views.clear();

    peer.server.sendRaw(bytes);
    // After the expected number of states arrives, a further 20 ms wait catches any extra state
    // that would make the comparison fail.
    QTRY_COMPARE(views.of("ButtonRecordState", 1).size(), states.size());
    QTest::qWait(20);
    QList<bool> got;
    for (const QJsonObject &r : views.of("ButtonRecordState", 1))
        got << r.value("RecordButtonState").toBool();
    QCOMPARE(got, states);
}

void TestSlobsLink::burstSplitAtEveryOffsetLosesNothing()
{
    Peer peer;
    QVERIFY(peer.listen());
    auto controller = makeController(2, peer.server.port());
    Views views(controller.get());
    QVERIFY(openLink(controller.get(), peer));
    QTRY_COMPARE(views.of("ButtonRecordState", 1).size(), 1);

    // Cuts run from 1 to size-1. They split inside the first line, at its newline, and inside the
    // second line, and each cut must still yield true then false.
    const QByteArray burst = statusAnswer(3, "recording") + statusAnswer(3, "offline");
    for (int cut = 1; cut < burst.size(); ++cut) {
        views.clear();
        peer.server.sendRaw(burst.left(cut));
        // Processing events and waiting 1 ms lets the reader see the first part on its own before
        // the rest is sent.
        QCoreApplication::processEvents();
        QTest::qWait(1);
        peer.server.sendRaw(burst.mid(cut));
        QVERIFY2(QTest::qWaitFor([&] { return views.of("ButtonRecordState", 1).size() == 2; }, 2000),
            qPrintable(QString("cut at %1").arg(cut)));
        QCOMPARE(views.of("ButtonRecordState", 1).at(0).value("RecordButtonState").toBool(), true);
        QCOMPARE(views.of("ButtonRecordState", 1).at(1).value("RecordButtonState").toBool(), false);
    }

    // The fake's own knob: every line in two writes.
    views.clear();
    // setSplitLines makes the fake send each line in two writes. Two status changes must still
    // give two states.
    peer.server.setSplitLines(true);
    peer.server.setRecordingStatus("recording");
    peer.server.setRecordingStatus("offline");
    QTRY_COMPARE(views.of("ButtonRecordState", 1).size(), 2);
}

void TestSlobsLink::overlongLineDropsTheLink()
{
    Peer peer;
    QVERIFY(peer.listen());
    auto controller = makeController(2, peer.server.port());
    ManualRetries retries;
    retries.install(controller.get());
    QVERIFY(openLink(controller.get(), peer));

    // 17 MiB with no newline is sent. The controller must drop the link within 10 seconds.
    peer.server.sendRaw(QByteArray(17 * 1024 * 1024, 'x'));
    QTRY_VERIFY_WITH_TIMEOUT(controller->bIsConnectionBreak, 10000);
    // The drop schedules one retry at the first delay rather than reconnecting at once. Running
    // that retry reconnects.
    QCOMPARE(retries.delays, QList<int> { 1000 }); // later, not at once
    QVERIFY(retries.runNext());
    QTRY_VERIFY(!controller->bIsConnectionBreak);
}

void TestSlobsLink::sendBackDataTargets()
{
    // Port 1 is never connected; SendBackData needs no link to route replies.
    auto controller = makeController(1, 1);
    QStringList order;
    QObject::connect(controller.get(), &CSLOBSController::eventSentToIconButton,
        [&](const QString &text) { order << "face:" + parse(text).value("reply").toString(); });
    QObject::connect(controller.get(), &CSLOBSController::eventSentToSetup,
        [&](const QString &text) { order << "page:" + parse(text).value("reply").toString(); });
    for (int target : { 3, 1, 2, 0, 4 })
        controller->SendBackData(target, { { "reply", QString::number(target) } });
    // Target 3 reaches the icon button first and then the setup page. Target 1 reaches only the
    // button, 2 only the page, and 0 and 4 reach neither.
    QCOMPARE(order, (QStringList { "face:3", "page:3", "face:1", "page:2" }));

    QString text;
    // The earlier lambdas stay connected and keep appending to order, but only text is checked
    // here.
    QObject::connect(controller.get(), &CSLOBSController::eventSentToIconButton, [&](const QString &t) { text = t; });
    const QJsonObject state { { "reply", "ObsConnectionState" }, { "ConnectionState", true } };
    controller->SendBackData(1, state);
    // The text sent to the button is indented JSON, with newlines and four-space indents, yet
    // parses back to the same object.
    QVERIFY(text.contains("\n    \"")); // the indented form
    QCOMPARE(parse(text), state);
}

void TestSlobsLink::firstConnectionStateReachesBothViews()
{
    auto controller = makeController(1, 1);
    Views views(controller.get());
    // The first C_SETUP_EVENT connection state reaches both views. The second, false, reaches only
    // view 2.
    controller->replyObsConnectionBreak_items(CSLOBSController::C_SETUP_EVENT, true);
    QCOMPARE(views.states(1), QList<bool> { true });
    QCOMPARE(views.states(2), QList<bool> { true });
    controller->replyObsConnectionBreak_items(CSLOBSController::C_SETUP_EVENT, false);
    QCOMPARE(views.states(1), QList<bool> { true });
    QCOMPARE(views.states(2), (QList<bool> { true, false }));
}

void TestSlobsLink::stateWriters_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("setup");
    // An empty expected string means no reply at all. Otherwise it names the reply member and its
    // boolean value.
    QTest::addColumn<QString>("expected"); // "" nothing; else "member=value"

    // Setup fields, split on '|', are the button's collection, the button's scene, the current
    // collection and the current scene. The button is on only when both pairs match.
    QTest::newRow("scene on") << 1 << "scene"
                              << "C|S|C|S"
                              << "SceneButtonState=true";
    QTest::newRow("scene other scene") << 1 << "scene"
                                       << "C|S|C|T"
                                       << "SceneButtonState=false";
    QTest::newRow("scene other collection") << 1 << "scene"
                                            << "C|S|D|S"
                                            << "SceneButtonState=false";
    QTest::newRow("scene empty names are off") << 1 << "scene"
                                               << "|||"
                                               << "SceneButtonState=false";
    // Each writer replies only on a controller of its own type. The scene writer on type 4 and the
    // record writer on type 3 stay silent.
    QTest::newRow("scene on a source controller") << 4 << "scene"
                                                  << "C|S|C|S"
                                                  << "";
    // Per these rows, record state 3 is on, 4 is off, and stream state 2 is on.
    QTest::newRow("record 3 is on") << 2 << "record"
                                    << "3"
                                    << "RecordButtonState=true";
    QTest::newRow("record 4 is off") << 2 << "record"
                                     << "4"
                                     << "RecordButtonState=false";
    QTest::newRow("record writer on stream") << 3 << "record"
                                             << "2"
                                             << "";
    QTest::newRow("stream 2 is on") << 3 << "stream"
                                    << "2"
                                    << "StreamButtonState=true";
    QTest::newRow("audio muted is not heard") << 5 << "audio"
                                              << "muted"
                                              << "AudioButtonState=false";
    QTest::newRow("audio heard") << 5 << "audio"
                                 << "heard"
                                 << "AudioButtonState=true";
    QTest::newRow("audio other source") << 5 << "audio"
                                        << "other"
                                        << "";
    QTest::newRow("source visible") << 4 << "source"
                                    << "match"
                                    << "SourceButtonState=true";
    QTest::newRow("source other item") << 4 << "source"
                                       << "other"
                                       << "";
}

void TestSlobsLink::stateWriters()
{
    QFETCH(int, type);
    QFETCH(QString, writer);
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    // The third argument shows up as the UUID member of the record reply.
    auto c = makeController(type, 1, "rec-uuid");
    Views views(c.get());
    if (writer == "scene") {
        const QStringList n = setup.split('|');
        c->SceneButtonInfo = { "u", n[0], n[1] };
        c->strCurrentCollection = n[2];
        c->strCurrentScene = n[3];
        c->replySceneButtonState();
    } else if (writer == "record") {
        c->nRecordState = setup.toInt();
        c->replyRecordButtonState();
        if (!expected.isEmpty()) {
            // The record writer remembers the state it last sent in nRecordStateSent.
            QCOMPARE(c->nRecordStateSent, setup.toInt());
            QCOMPARE(views.all.last().reply.value("UUID").toString(), QString("rec-uuid"));
        }
    } else if (writer == "stream") {
        c->nStreamState = setup.toInt();
        c->replyStreamButtonState();
    } else if (writer == "audio") {
        // Names are "display\nid" pairs, split with part(). A source also carries a third field
        // for the item.
        c->AudioButtonInfo = { "au", "C\nc", "Mic\nm" };
        c->strStateCollection = "C\nc";
        // A different audio source gives no reply. A muted source on the same source gives
        // AudioButtonState false.
        c->strStateAudioSource = setup == "other" ? "Music\nx" : "Mic\nm";
        c->bAudioMuted = setup == "muted";
        c->bAudioEnabled = true;
        c->replyAudioButtonState();
        // strCurrentScene is not set in the audio branch, so the audio state is marked unresolved
        // even though a reply is sent.
        QVERIFY(c->bAudioStateUnresolved); // no active scene yet
    } else if (writer == "source") {
        c->SourceButtonInfo = { "su", "C\nc", "S\ns", "Cam\ncam\ni1" };
        c->strStateCollection = "C\nc";
        c->strStateScene = "S\ns";
        c->strStateSource = setup == "other" ? "Cam\ncam\ni2" : "Cam\ncam\ni1";
        c->bSourceVisible = true;
        c->bSourceEnabled = true;
        // Setting the current scene to the button's scene lets the source state resolve.
        c->strCurrentScene = "S\ns";
        c->replySourceButtonState();
        QVERIFY(!c->bSourceStateUnresolved);
    }
    if (expected.isEmpty()) {
        QVERIFY(views.all.isEmpty());
        return;
    }
    QCOMPARE(views.all.size(), 1);
    // Each writer that replies sends exactly one reply, and always to view 1.
    QCOMPARE(views.all.first().view, 1);
    const QStringList member = expected.split('=');
    QCOMPARE(views.all.first().reply.value(member[0]).toBool(), member[1] == "true");
}

namespace {
// Builds text in the layout of the Linux /proc/net/tcp table: a header and one row. The port is
// written as 4 uppercase hex digits (28194 becomes 6E22), the state 0A is a listening socket and
// 01 an established one, followed by the owning uid.
QString tcpTable(quint16 port, const QString &address, uint uid, const QString &state = "0A")
{
    return QString("  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
                   "   0: %1:%2 00000000:0000 %3 00000000:00000000 00:00000000 00000000  %4        0 12345 1 0\n")
        .arg(address)
        .arg(port, 4, 16, QChar('0'))
        .arg(state)
        .arg(uid)
        .toUpper();
}
} // namespace

void TestSlobsLink::listenerCheck_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("ours");
    const uint me = ::getuid();
    QTest::newRow("ours on 127.0.0.1") << tcpTable(28194, "0100007F", me) << true;
    QTest::newRow("ours on any address") << tcpTable(28194, "00000000", me) << true;
    // Any mismatch makes the check fail: another uid, another port, or a socket that is not
    // listening.
    QTest::newRow("foreign uid") << tcpTable(28194, "0100007F", me + 1) << false;
    QTest::newRow("other port") << tcpTable(28195, "0100007F", me) << false;
    QTest::newRow("not listening") << tcpTable(28194, "0100007F", me, "01") << false;
    // section('\n', 1) drops the second table's header and keeps its data row. Our listener plus a
    // foreign one on the same port must not count as ours.
    QTest::newRow("ours plus a foreign one")
        << tcpTable(28194, "0100007F", me) + tcpTable(28194, "00000000", me + 1).section('\n', 1) << false;
    QTest::newRow("v4-mapped v6, ours") << tcpTable(28194, "0000000000000000FFFF00000100007F", me) << true;
    // An empty table has no listener, so the check fails.
    QTest::newRow("nothing") << QString() << false;
}

void TestSlobsLink::listenerCheck()
{
    QFETCH(QString, table);
    QFETCH(bool, ours);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(table.toUtf8());
    file.flush();
    // listenerIsOurs reads the given table files instead of the kernel's, with the uid passed
    // explicitly.
    QCOMPARE(CSLOBSController::listenerIsOurs(28194, { file.fileName() }, ::getuid()), ours);
}

void TestSlobsLink::foreignListenerIsNotContacted()
{
    Peer peer;
    QVERIFY(peer.listen());
    // The kernel's own tables accept the in-process fake.
    QVERIFY(CSLOBSController::listenerIsOurs(peer.server.port(), CSLOBSController::listenerTables(), ::getuid()));

    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(tcpTable(peer.server.port(), "0100007F", ::getuid() + 1).toUtf8());
    file.flush();
    // The override makes the fake's port look owned by another uid. ReconnectToObs must then skip
    // connecting and only schedule a retry.
    CSLOBSController::setListenerTables({ file.fileName() });
    auto controller = makeController(2, peer.server.port());
    ManualRetries retries;
    retries.install(controller.get());
    controller->ReconnectToObs();
    QTest::qWait(50);
    // The override is cleared before the retry runs, which is why the retry below can connect.
    CSLOBSController::setListenerTables({});
    QCOMPARE(peer.server.clientCount(), 0);
    QCOMPARE(retries.delays, QList<int> { 1000 });
    QVERIFY(retries.runNext()); // the kernel's tables again: now it connects
    QTRY_VERIFY(!controller->bIsConnectionBreak);
}

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSlobsLink)
#include "tst_slobslink.moc"
