// The fake recorder application, seen from a plain WebSocket client: the endpoint check,
// the answers in the recorder's shapes, the events a change sends to every connection, and
// the knobs for odd frames, drops and refusals.
#include "FakeRecorderServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtTest>

namespace {
QUrl endpoint(quint16 port, const QString &path = "/Vidorra4", const QString &uid = "fr")
{
    QUrl url(QString("ws://127.0.0.1:%1%2").arg(port).arg(path));
    QUrlQuery query;
    if (!uid.isNull())
        query.addQueryItem("uid", uid);
    url.setQuery(query);
    return url;
}

class Client {
public:
    // m_socket is declared first, so it exists when the spy connects to it. The spy is ready
    // before open(), so no frame is missed.
    explicit Client(const QUrl &url)
        : m_received(&m_socket, &QWebSocket::textMessageReceived)
    {
        m_socket.open(url);
    }
    bool waitOpen()
    {
        return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; });
    }
    // Frames received so far, parsed.
    QList<QJsonObject> frames() const
    {
        // Every frame is parsed, so a frame that is not a JSON object shows up as an empty object
        // and the indexes still match m_received.
        QList<QJsonObject> out;
        for (const auto &args : m_received)
            out << QJsonDocument::fromJson(args.at(0).toString().toUtf8()).object();
        return out;
    }
    // The caller's fields are copied first, so type and id overwrite keys of the same name. The
    // method returns the first frame that arrives after sending, or an empty object if none comes
    // in time.
    QJsonObject ask(const QString &type, const QString &id, const QJsonObject &fields = {})
    {
        QJsonObject request = fields;
        request.insert("request-type", type);
        request.insert("message-id", id);
        const int before = m_received.count();
        m_socket.sendTextMessage(QJsonDocument(request).toJson()); // the indented form the buttons send
        if (!QTest::qWaitFor([&] { return m_received.count() > before; }))
            return {};
        return frames().at(before);
    }
    QWebSocket m_socket;
    QSignalSpy m_received;
};
} // namespace

class TestFakeRecorder : public QObject {
    Q_OBJECT
private slots:
    void endpointIsChecked_data();
    void endpointIsChecked();
    void answersInTheRecordersShapes();
    void changesReachEveryConnection();
    void oddFramesDropsAndRefusals();
};

// Only the "/Vidorra4" path with uid "fr" is accepted. A wrong uid, a missing uid or a wrong path
// is refused.
void TestFakeRecorder::endpointIsChecked_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the buttons' endpoint") << "/Vidorra4"
                                           << "fr" << true;
    QTest::newRow("another uid") << "/Vidorra4"
                                 << "en" << false;
    QTest::newRow("no uid") << "/Vidorra4" << QString() << false;
    QTest::newRow("another path") << "/Vidorra3"
                                  << "fr" << false;
}

// On an accepted endpoint, a request is answered and no handshake is counted as refused. On a
// refused one, the recorder counts the refused handshake and the client ends up unconnected with
// the policy-violation close code.
void TestFakeRecorder::endpointIsChecked()
{
    QFETCH(QString, path);
    QFETCH(QString, uid);
    QFETCH(bool, accepted);
    FakeRecorderServer recorder;
    QVERIFY(recorder.listen());
    Client client(endpoint(recorder.port(), path, uid));
    if (accepted) {
        QVERIFY(client.waitOpen());
        QCOMPARE(client.ask("GetRecordStreamStatus", "9").value("recording").toString(), QString("false"));
        QCOMPARE(recorder.refusedHandshakes(), 0);
    } else {
        // Both checks use QTRY because the refusal reaches the recorder and the client only after
        // the event loop runs.
        QTRY_COMPARE(recorder.refusedHandshakes(), 1);
        QTRY_COMPARE(client.m_socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(client.m_socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    }
}

void TestFakeRecorder::answersInTheRecordersShapes()
{
    FakeRecorderServer recorder;
    QVERIFY(recorder.listen());
    Client client(endpoint(recorder.port()));
    QVERIFY(client.waitOpen());

    const QJsonObject status = client.ask("GetRecordStreamStatus", "9");
    QCOMPARE(status.value("message-id").toString(), QString("9"));
    // Recording and streaming come back as strings, as the "false" compared earlier shows, not as
    // JSON booleans.
    QVERIFY(status.value("recording").isString() && status.value("streaming").isString());

    const QJsonObject scenes = client.ask("GetSceneList", "3");
    QCOMPARE(scenes.value("status").toString(), QString("ok"));
    QCOMPARE(scenes.value("current-scene").toString(), QString("Camera"));
    QCOMPARE(scenes.value("scenes").toArray().size(), 3);
    QCOMPARE(scenes.value("scenes").toArray().at(1).toObject().value("name").toString(), QString("Screen"));

    QCOMPARE(client.ask("MultiMode", "11").value("status").toString(), QString("ok"));
    // The answer already names the new scene. The SwitchScenes event comes after it, hence the
    // QTRY on the last frame.
    const QJsonObject switched = client.ask("SetCurrentScene", "2", { { "scene-name", "Screen" } });
    QCOMPARE(switched.value("message-id").toString(), QString("2"));
    QCOMPARE(switched.value("current-scene").toString(), QString("Screen"));
    QTRY_COMPARE(client.frames().last().value("update-type").toString(), QString("SwitchScenes"));
    QCOMPARE(client.frames().last().value("scene-name").toString(), QString("Screen"));
    // The unknown scene is refused and leaves the current scene at "Screen".
    QCOMPARE(client.ask("SetCurrentScene", "2", { { "scene-name", "Nowhere" } }).value("status").toString(),
        QString("error"));
    QCOMPARE(recorder.currentScene(), QString("Screen"));

    // ask() waits for the answer, so the snapshot has been counted before the check below.
    client.ask("StartSnapshot", "14");
    QCOMPARE(recorder.snapshots(), 1);
    QCOMPARE(client.ask("Unknown", "1").value("status").toString(), QString("error"));
    // Request types are recorded in arrival order, so the first is the status request of the first
    // ask.
    QCOMPARE(recorder.requestTypes().first(), QString("GetRecordStreamStatus"));
}

void TestFakeRecorder::changesReachEveryConnection()
{
    FakeRecorderServer recorder;
    QVERIFY(recorder.listen());
    Client record(endpoint(recorder.port()));
    Client stream(endpoint(recorder.port()));
    QVERIFY(record.waitOpen() && stream.waitOpen());

    // A start on one connection sends an event to the other, which had received nothing before,
    // hence exactly one frame.
    record.ask("StartRecording", "5");
    QTRY_VERIFY(recorder.recording());
    QTRY_COMPARE(stream.frames().size(), 1);
    QCOMPARE(stream.frames().first().value("update-type").toString(), QString("RecordingStarted"));
    QCOMPARE(record.ask("GetRecordStreamStatus", "9").value("recording").toString(), QString("true"));

    stream.ask("StartStreaming", "7");
    QTRY_COMPARE(record.frames().last().value("update-type").toString(), QString("StreamingStarted"));
    // Changing the state from the server side sends the event as well.
    recorder.setRecording(false);
    QTRY_COMPARE(stream.frames().last().value("update-type").toString(), QString("RecordingStopped"));
    const int before = stream.frames().size();
    // Setting a value it already holds sends nothing. After waiting 50 ms, the count must not have
    // changed.
    recorder.setRecording(false); // no change, no event
    QTest::qWait(50);
    QCOMPARE(stream.frames().size(), before);
}

void TestFakeRecorder::oddFramesDropsAndRefusals()
{
    FakeRecorderServer recorder;
    QVERIFY(recorder.listen());
    Client client(endpoint(recorder.port()));
    QVERIFY(client.waitOpen());
    // Raw frames go out verbatim: a boolean "recording" unlike the string the answers use, an
    // array, and text that is not JSON.
    recorder.sendRaw(R"({"message-id":"9","recording":true})");
    recorder.sendRaw("[1,2]");
    recorder.sendRaw("not json");
    QTRY_COMPARE(client.m_received.count(), 3);
    // The third frame arrives exactly as sent, and frames() turns it into an empty object.
    QCOMPARE(client.m_received.at(2).at(0).toString(), QString("not json"));
    QVERIFY(client.frames().at(0).value("recording").isBool());

    // After the drop, the stopped recorder leaves a new client unconnected for 100 ms. Listening
    // again on the saved port accepts clients once more.
    recorder.dropConnections();
    QTRY_COMPARE(client.m_socket.state(), QAbstractSocket::UnconnectedState);
    const quint16 port = recorder.port();
    recorder.stop();
    Client refused(endpoint(port));
    QTest::qWait(100);
    QVERIFY(refused.m_socket.state() != QAbstractSocket::ConnectedState);
    QVERIFY(recorder.listen(port));
    Client again(endpoint(port));
    QVERIFY(again.waitOpen());
}

QTEST_MAIN(TestFakeRecorder)
#include "tst_fakerecorder.moc"
