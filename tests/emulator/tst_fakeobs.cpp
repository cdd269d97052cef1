// The fake OBS Studio and the WebSocket fake-peer base under it, seen from a plain client.
#include "FakeObsStudio.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

namespace {
// Turns an object into compact JSON text, used both to build the frames sent to the fake and to
// quote a whole unexpected answer inside the error helper's result, so a failed comparison shows
// what actually came back.
QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A client that sends one frame at a time and waits for the answer.
class Client {
public:
    // m_socket is declared before m_received, so it is constructed first and the spy can connect
    // to it. The spy is ready before open(), so no frame is missed.
    explicit Client(const QUrl &url)
        : m_received(&m_socket, &QWebSocket::textMessageReceived)
    {
        m_socket.open(url);
    }
    bool waitOpen()
    {
        return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; });
    }
    // Notes how many frames have arrived, sends this one, and waits until at least one more
    // arrives. It then parses the first new frame. The result is an empty object if nothing
    // arrives within the wait, or if that frame is not a JSON object.
    QJsonObject ask(const QString &frame)
    {
        const int before = m_received.count();
        m_socket.sendTextMessage(frame);
        if (!QTest::qWaitFor([&] { return m_received.count() > before; }))
            return {};
        return QJsonDocument::fromJson(m_received.at(before).at(0).toString().toUtf8()).object();
    }
    QJsonObject ask(const QJsonObject &request) { return ask(text(request)); }
    QWebSocket m_socket;
    QSignalSpy m_received;
};

// The caller's fields are copied first, so request-type and message-id overwrite any keys of the
// same name in them.
QJsonObject request(const char *type, const char *id, const QJsonObject &fields = {})
{
    QJsonObject out = fields;
    out.insert("request-type", type);
    out.insert("message-id", id);
    return out;
}
} // namespace

class TestFakeObs : public QObject {
    Q_OBJECT
private slots:
    void authenticationAnswers();
    void withoutPasswordEverythingIsOpen();
    void peerControls();
};

// With a password set, the test walks through the authentication handshake. GetVersion and
// GetAuthRequired answer at once, while every other request, even one of an unknown type, gets
// "Not Authenticated" until an Authenticate request succeeds.
void TestFakeObs::authenticationAnswers()
{
    FakeObsStudio obs;
    obs.setModel(FakeObsStudio::demoModel());
    obs.setPassword(QStringLiteral("hunter22"));
    QVERIFY(obs.listen(0));
    Client client(QUrl(obs.url().toString() + QStringLiteral("?uid=fr")));
    QVERIFY(client.waitOpen());

    // Returns the error text only if the answer echoes the request's message-id and has status
    // "error". Any other answer becomes a "<unexpected …>" string that cannot match the expected
    // text.
    const auto error = [&](const QJsonObject &req) {
        const QJsonObject answer = client.ask(req);
        if (answer.value("message-id") != req.value("message-id") || answer.value("status") != "error")
            return QStringLiteral("<unexpected %1>").arg(text(answer));
        return answer.value("error").toString();
    };
    QCOMPARE(client.ask(request("GetVersion", "v")).value("status").toString(), QStringLiteral("ok"));
    QCOMPARE(error(request("ListSceneCollections", "7")), QStringLiteral("Not Authenticated"));
    // The unknown type is refused for authentication here, but as an invalid type once the
    // connection is authenticated further down. So authentication is checked before the request
    // type.
    QCOMPARE(error(request("Bogus", "8")), QStringLiteral("Not Authenticated"));
    // An Authenticate request without an auth field lacks a parameter, while one with an empty
    // auth field gets its own error.
    QCOMPARE(error(request("Authenticate", "9")), QStringLiteral("missing request parameters"));
    QCOMPARE(error(request("Authenticate", "10", { { "auth", "" } })), QStringLiteral("auth not specified!"));
    QCOMPARE(error(request("Authenticate", "11", { { "auth", "guess" } })), QStringLiteral("Authentication Failed."));

    const QJsonObject challenge = client.ask(request("GetAuthRequired", "12"));
    QCOMPARE(challenge.value("authRequired").toBool(), true);
    const QString salt = challenge.value("salt").toString();
    const QString nonce = challenge.value("challenge").toString();
    QVERIFY(!salt.isEmpty() && !nonce.isEmpty());
    // A new question brings a new challenge, the same salt.
    const QJsonObject again = client.ask(request("GetAuthRequired", "13"));
    QCOMPARE(again.value("salt").toString(), salt);
    QVERIFY(again.value("challenge").toString() != nonce);
    // Only the last challenge counts.
    const QString stale = FakeObsStudio::authFor(FakeObsStudio::secretFor("hunter22", salt), nonce);
    QCOMPARE(error(request("Authenticate", "14", { { "auth", stale } })), QStringLiteral("Authentication Failed."));
    // A fresh challenge is asked for so the accepted attempt is answered right after the challenge
    // it was built from. The answer must be exactly the message-id and the status.
    const QJsonObject fresh = client.ask(request("GetAuthRequired", "15"));
    const QString auth
        = FakeObsStudio::authFor(FakeObsStudio::secretFor("hunter22", salt), fresh.value("challenge").toString());
    const QJsonObject accepted = client.ask(request("Authenticate", "16", { { "auth", auth } }));
    QCOMPARE(accepted, (QJsonObject { { "message-id", "16" }, { "status", "ok" } }));
    // The same, still valid auth is refused on the second try, because the connection is already
    // authenticated.
    QCOMPARE(error(request("Authenticate", "17", { { "auth", auth } })), QStringLiteral("already authenticated"));

    const QJsonObject collections = client.ask(request("ListSceneCollections", "18"));
    QCOMPARE(collections.value("status").toString(), QStringLiteral("ok"));
    QCOMPARE(collections.value("scene-collections").toArray().size(), 2);
    QCOMPARE(error(request("Bogus", "19")), QStringLiteral("invalid request type"));
    // A frame that is not JSON is still answered, and a frame without a message-id is treated as
    // missing parameters.
    QCOMPARE(client.ask(QStringLiteral("not json")).value("error").toString(), QStringLiteral("invalid JSON payload"));
    QCOMPARE(client.ask(QStringLiteral("{\"request-type\": \"GetVersion\"}")).value("error").toString(),
        QStringLiteral("missing request parameters"));
}

// With no password set, GetAuthRequired says none is needed, and requests succeed without any
// Authenticate request.
void TestFakeObs::withoutPasswordEverythingIsOpen()
{
    FakeObsStudio obs;
    obs.setModel(FakeObsStudio::demoModel());
    QVERIFY(obs.listen(0));
    Client client(obs.url());
    QVERIFY(client.waitOpen());
    QCOMPARE(client.ask(request("GetAuthRequired", "1")),
        (QJsonObject { { "message-id", "1" }, { "status", "ok" }, { "authRequired", false } }));
    QCOMPARE(
        client.ask(request("GetCurrentSceneCollection", "2")).value("sc-name").toString(), QStringLiteral("Live Show"));
    // A request that changes something answers first, then OBS Studio's events follow.
    const int before = client.m_received.count();
    client.ask(request("SetCurrentScene", "3", { { "scene-name", "Main" } }));
    QTRY_COMPARE(client.m_received.count(), before + 2);
    QCOMPARE(QJsonDocument::fromJson(client.m_received.last().at(0).toString().toUtf8())
                 .object()
                 .value("update-type")
                 .toString(),
        QStringLiteral("SwitchScenes"));
    QCOMPARE(client.ask(request("SetCurrentScene", "4", { { "scene-name", "Nowhere" } })).value("error").toString(),
        QStringLiteral("requested scene does not exist"));
    QCOMPARE(client.ask(request("GetMute", "5", { { "source", "Mic/Aux" } })).value("muted").toBool(), true);
}

// Uses no model, because only the peer controls from the base class are exercised here: scripted
// replies, the journal, raw frames, dropping connections, and stopping and restarting the
// listener.
void TestFakeObs::peerControls()
{
    FakeObsStudio obs;
    QVERIFY(obs.listen(0));
    // listen(0) picks a free port. It is kept so the fake can be shown to refuse, and then accept
    // again, on that same port.
    const quint16 port = obs.port();
    {
        Client client(QUrl(obs.url().toString() + QStringLiteral("?uid=fr")));
        QVERIFY(client.waitOpen());
        // The handshake's path, query included, is recorded as the client sent it.
        QCOMPARE(obs.requestPaths(), QStringList { "/?uid=fr" });
        // QTRY because the fake may count the connection only after the client already sees it as
        // open.
        QTRY_COMPARE(obs.connectionCount(), 1);

        // Scripted answers replace the fake's own, an empty one swallows the frame.
        obs.scriptReplies({ QStringLiteral("{\"scripted\": true}"), QString() });
        QCOMPARE(client.ask(request("GetVersion", "1")).value("scripted").toBool(), true);
        // Sent directly, without ask(), because no answer will come and ask() would wait until it
        // timed out.
        client.m_socket.sendTextMessage(text(request("GetVersion", "2")));
        QCOMPARE(client.ask(request("GetVersion", "3")).value("message-id").toString(), QStringLiteral("3"));
        const QList<FakeWebSocketPeer::Frame> journal = obs.journal();
        // Five entries: three frames in and two answers out, for requests 1 and 3. The swallowed
        // frame has no outgoing entry.
        QCOMPARE(journal.size(), 5);
        QCOMPARE(int(journal.at(0).direction), int(FakeWebSocketPeer::Direction::In));
        QCOMPARE(obs.requestTypes(), (QStringList { "GetVersion", "GetVersion", "GetVersion" }));

        obs.sendRaw(QStringLiteral("{\"raw\": 1}"));
        // Three frames in all: the scripted answer, the answer to request 3 and the raw frame.
        QTRY_COMPARE(client.m_received.count(), 3);

        // The spy exists before the drop, so the disconnect cannot be missed.
        QSignalSpy gone(&client.m_socket, &QWebSocket::disconnected);
        obs.dropConnections();
        QTRY_COMPARE(gone.count(), 1);
    }
    obs.stop();
    QVERIFY(!obs.isListening());
    {
        // Nothing is listening on the port now, and the test expects this socket to report a
        // disconnect once its connection fails.
        Client refused(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
        QSignalSpy gone(&refused.m_socket, &QWebSocket::disconnected);
        QTRY_COMPARE(gone.count(), 1);
    }
    // The fake listens again on the port it gave up.
    QVERIFY(obs.listen(port));
    QCOMPARE(obs.port(), port);
    Client back(obs.url());
    QVERIFY(back.waitOpen());
}

QTEST_MAIN(TestFakeObs)
#include "tst_fakeobs.moc"
