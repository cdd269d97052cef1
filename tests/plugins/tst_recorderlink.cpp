// A recorder face's link against the fake recorder: attempts while it is absent, the open and
// close sequences, the request frame, drops and destruction, the hub's light protocol and the
// cap on incoming messages.
#include "FakeRecorderServer.h"
#include "plugins/Vidorra/RecorderLink.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

namespace {
// Only the port is replaced, so the path and query stay those of the default endpoint, as checked
// against the fake recorder's request paths.
QUrl endpointOf(quint16 port)
{
    QUrl url = RecorderLink::defaultEndpoint();
    url.setPort(port);
    return url;
}

// Collects argument 1 of each lightLevel emission, the level. Argument 0 is the instance id.
QList<int> levels(const QSignalSpy &spy)
{
    QList<int> out;
    for (const auto &args : spy)
        out << args.at(1).toInt();
    return out;
}
} // namespace

class TestRecorderLink : public QObject {
    Q_OBJECT
private slots:
    void endpointIsTheRecorders();
    void absentRecorderIsTriedPerInterval();
    void openSequence_data();
    void openSequence();
    void dropAndReconnect();
    void destroyedWhileConnectedClosesNormally();
    void requestsAndParsing();
    void lightProtocol();
    void oversizedMessageDropsTheLink();
};

void TestRecorderLink::endpointIsTheRecorders()
{
    QCOMPARE(RecorderLink::defaultEndpoint().toString(), QString("ws://127.0.0.1:4459/Vidorra4?uid=fr"));
}

void TestRecorderLink::absentRecorderIsTriedPerInterval()
{
    // listen() picks a free port and stop() frees it again, so the link aims at a port where
    // nothing listens.
    FakeRecorderServer recorder;
    QVERIFY(recorder.listen());
    const quint16 port = recorder.port();
    recorder.stop();
    // The last argument is the retry interval in milliseconds.
    RecorderLink link(RecorderLink::Face::Record, nullptr, endpointOf(port), 50);
    QSignalSpy light(&link, &RecorderLink::lightLevel);
    QSignalSpy overlay(&link, &RecorderLink::overlayChanged);
    QCOMPARE(link.attempts(), 1); // at construction
    QTest::qWait(520);
    // 520 ms at 50 ms each allows about ten more attempts after the first. The range 6 to 12
    // leaves room for a slow timer.
    QVERIFY2(link.attempts() >= 6 && link.attempts() <= 12, qPrintable(QString::number(link.attempts())));
    QVERIFY(!levels(light).contains(100));
    QVERIFY(light.isEmpty()); // never up, so no level 0 either
    // While the recorder is absent, the overlay shows the disabled state.
    QCOMPARE(overlay.last().at(0).toString(), QString(RecorderLink::kOverlayDisabled));
    // The recorder starts: the next attempt gets it.
    QVERIFY(recorder.listen(port));
    QTRY_VERIFY(link.isConnected());
    // The first successful open reports level 100 once.
    QCOMPARE(levels(light), QList<int> { 100 });
}

void TestRecorderLink::openSequence_data()
{
    QTest::addColumn<int>("face");
    // An empty request means the face sends nothing on open, as with the snapshot row.
    QTest::addColumn<QString>("request"); // "" none
    QTest::newRow("record") << int(RecorderLink::Face::Record) << "GetRecordStreamStatus";
    QTest::newRow("stream") << int(RecorderLink::Face::Stream) << "GetRecordStreamStatus";
    QTest::newRow("scene") << int(RecorderLink::Face::Scene) << "GetSceneList";
    QTest::newRow("snapshot") << int(RecorderLink::Face::Snapshot) << "";
}

void TestRecorderLink::openSequence()
{
    QFETCH(int, face);
    QFETCH(QString, request);
    FakeRecorderServer recorder;
    QVERIFY(recorder.listen());
    RecorderLink link(RecorderLink::Face(face), nullptr, endpointOf(recorder.port()), 50);
    link.setInstanceId("instance-1");
    QSignalSpy light(&link, &RecorderLink::lightLevel);
    QSignalSpy colour(&link, &RecorderLink::lightColour);
    QSignalSpy state(&link, &RecorderLink::connectStateChange);
    QElapsedTimer timer;
    timer.start();
    QTRY_VERIFY(link.isConnected());
    QCOMPARE(levels(light), QList<int> { 100 });
    QCOMPARE(light.first().at(0).toString(), QString("instance-1"));
    QCOMPARE(state.first().at(0).toBool(), true);
    QVERIFY(colour.isEmpty());
    QTRY_COMPARE(colour.size(), 1);
    // The colour refresh comes about kColourDelayMs after the open, not with it, so it must not
    // come before that delay minus 20 ms of slack.
    QVERIFY(timer.elapsed() >= RecorderLink::kColourDelayMs - 20);
    QCOMPARE(recorder.requestPaths(), QStringList { "/Vidorra4?uid=fr" });
    QTest::qWait(50);
    if (request.isEmpty()) {
        QVERIFY(recorder.received().isEmpty());
        return;
    }
    // The scene list uses message id "3" and the status request uses "9". The frame is indented
    // JSON with message-id before request-type and a trailing newline.
    const QString id = request == "GetSceneList" ? "3" : "9";
    QCOMPARE(recorder.received(),
        QStringList { "{\n    \"message-id\": \"" + id + "\",\n    \"request-type\": \"" + request + "\"\n}\n" });
}

void TestRecorderLink::dropAndReconnect()
{
    FakeRecorderServer recorder;
    QVERIFY(recorder.listen());
    RecorderLink link(RecorderLink::Face::Stream, nullptr, endpointOf(recorder.port()), 50);
    // The colour spy exists before the open so that it catches the open's refresh. The other spies
    // start after the open and see only the drop and the reconnect.
    QSignalSpy colour(&link, &RecorderLink::lightColour);
    QTRY_VERIFY(link.isConnected());
    QSignalSpy light(&link, &RecorderLink::lightLevel);
    QSignalSpy overlay(&link, &RecorderLink::overlayChanged);
    QSignalSpy state(&link, &RecorderLink::connectStateChange);
    QTRY_COMPARE(colour.size(), 1); // the connection's own refresh, however late a loaded machine sends it
    colour.clear();
    recorder.dropConnections();
    QTRY_COMPARE(state.size(), 2); // dropped, then connected again at the next tick
    QCOMPARE(state.at(0).at(0).toBool(), false);
    QCOMPARE(state.at(1).at(0).toBool(), true);
    // A drop reports level 0 and the reconnect reports 100.
    QCOMPARE(levels(light), (QList<int> { 0, 100 }));
    QCOMPARE(overlay.first().at(0).toString(), QString(RecorderLink::kOverlayDisabled));
    QCOMPARE(overlay.last().at(0).toString(), QString(RecorderLink::kOverlayConnected));
    // One colour refresh for the drop and one for the new connection.
    QTRY_COMPARE(colour.size(), 2);
    // Each open sends one status request, so two opens give two.
    QTRY_COMPARE(recorder.requestTypes().count("GetRecordStreamStatus"), 2);
    // After waiting past the colour delay, no third refresh has come.
    QTest::qWait(RecorderLink::kColourDelayMs + 50);
    QCOMPARE(colour.size(), 2);
}

void TestRecorderLink::destroyedWhileConnectedClosesNormally()
{
    FakeRecorderServer recorder;
    QVERIFY(recorder.listen());
    QSignalSpy closed(&recorder, &FakeWebSocketPeer::clientDisconnected);
    auto link = std::make_unique<RecorderLink>(RecorderLink::Face::Record, nullptr, endpointOf(recorder.port()), 50);
    QTRY_VERIFY(link->isConnected());
    QSignalSpy state(link.get(), &RecorderLink::connectStateChange);
    // Destruction emits one disconnected state at once and closes the socket, so the server sees
    // one disconnect.
    link.reset();
    QCOMPARE(state.size(), 1);
    QCOMPARE(state.first().at(0).toBool(), false);
    QTRY_COMPARE(closed.size(), 1);
    QTest::qWait(200);
    // A single request path means the destroyed link made no further attempt.
    QCOMPARE(recorder.requestPaths().size(), 1); // no further attempt
}

void TestRecorderLink::requestsAndParsing()
{
    const QString scene = "Break";
    // The scene name follows request-type in the frame.
    QCOMPARE(RecorderLink::requestFrame("SetCurrentScene", "2", &scene),
        QString("{\n    \"message-id\": \"2\",\n    \"request-type\": \"SetCurrentScene\",\n    \"scene-name\": "
                "\"Break\"\n}\n"));
    FakeRecorderServer recorder;
    QVERIFY(recorder.listen());
    const quint16 port = recorder.port();
    RecorderLink link(RecorderLink::Face::Scene, nullptr, endpointOf(port), 50);
    QSignalSpy messages(&link, &RecorderLink::messageReceived);
    QTRY_VERIFY(link.isConnected());
    // A null socket, an empty request type and the ids "0" and "x" are refused.
    QVERIFY(!link.sendRequestToApp(nullptr, "GetSceneList", "3"));
    QVERIFY(!link.sendRequestToApp(&link.socket(), "", "3"));
    QVERIFY(!link.sendRequestToApp(&link.socket(), "GetSceneList", "0"));
    QVERIFY(!link.sendRequestToApp(&link.socket(), "GetSceneList", "x"));
    QVERIFY(link.sendRequestToAppSetScene(&link.socket(), "SetCurrentScene", "2", scene));
    QTRY_COMPARE(recorder.currentScene(), scene);

    // An array or text that is not JSON gives an empty object. Only a JSON object comes back
    // filled.
    QCOMPARE(RecorderLink::getJsonFromQString("[1]"), QJsonObject());
    QCOMPARE(RecorderLink::getJsonFromQString("not json"), QJsonObject());
    QCOMPARE(RecorderLink::getJsonFromQString(R"({"a":"b"})").value("a").toString(), QString("b"));
    QTRY_COMPARE(messages.size(), 3); // the scene list, the answer and the scene event
    messages.clear();
    recorder.sendRaw("not json");
    QTRY_COMPARE(messages.size(), 1);
    // Text that is not JSON still reaches messageReceived, with the raw text in argument 1 and an
    // empty object in argument 0.
    QCOMPARE(messages.first().at(1).toString(), QString("not json"));
    QVERIFY(messages.first().at(0).toJsonObject().isEmpty());

    // While reconnecting a frame is built, dropped, and reported as sent.
    recorder.stop();
    recorder.dropConnections();
    QTRY_VERIFY(!link.isConnected());
    const int received = recorder.received().size();
    // Either the call reports success or the socket is already invalid. In both cases nothing
    // reaches the recorder.
    QVERIFY(link.sendRequestToApp(&link.socket(), "GetSceneList", "3") || !link.socket().isValid());
    QCOMPARE(recorder.received().size(), received);
}

void TestRecorderLink::lightProtocol()
{
    FakeRecorderServer recorder;
    QVERIFY(recorder.listen());
    const quint16 port = recorder.port();
    recorder.stop();
    RecorderLink link(RecorderLink::Face::Record, nullptr, endpointOf(port), 50);
    link.setInstanceId("id");
    QSignalSpy light(&link, &RecorderLink::lightLevel);
    QSignalSpy subscribe(&link, &RecorderLink::subscribeSubject);
    QSignalSpy colour(&link, &RecorderLink::lightColour);
    // Frames without a task, or with an unknown task, change nothing.
    link.response({ { "no-task", 1 } });
    link.response({ { "task", "remote.command.other" } });
    QVERIFY(light.isEmpty());
    // Registration subscribes to the function-key slot subject and reports level 0 while the
    // recorder is absent.
    link.response({ { "task", "remote.command.register.to.server" } });
    QCOMPARE(subscribe.size(), 1);
    QCOMPARE(subscribe.first().at(0).toString(), QString("remote.subject.functionkey.slot"));
    QCOMPARE(levels(light), QList<int> { 0 });
    colour.clear(); // from here on: the open's refresh, however late a loaded machine sends it
    QVERIFY(recorder.listen(port));
    QTRY_VERIFY(link.isConnected());
    light.clear();
    // Once connected, the slot query reports level 100.
    link.response({ { "task", "remote.command.query.functionkey.slot" } });
    QCOMPARE(levels(light), QList<int> { 100 });
    QTRY_COMPARE(colour.size(), 1);
    QTest::qWait(RecorderLink::kColourDelayMs + 50);
    QCOMPARE(colour.size(), 1); // the open's own refresh only
}

void TestRecorderLink::oversizedMessageDropsTheLink()
{
    FakeRecorderServer recorder;
    QVERIFY(recorder.listen());
    // The 5000 ms interval keeps the link from reconnecting while the test waits after the drop.
    RecorderLink link(RecorderLink::Face::Record, nullptr, endpointOf(recorder.port()), 5000);
    QTRY_VERIFY(link.isConnected());
    QSignalSpy messages(&link, &RecorderLink::messageReceived);
    // The 2 MiB text is over the link's incoming cap, so the link closes instead of delivering it.
    recorder.sendRaw(QString(2 * 1024 * 1024, 'x'));
    QTRY_VERIFY(!link.isConnected());
    // The answer to the opening request may still arrive; the oversized text never does.
    for (const QList<QVariant> &message : messages)
        QVERIFY(message.at(1).toString().size() < 1024 * 1024);
}

QTEST_MAIN(TestRecorderLink)
#include "tst_recorderlink.moc"
