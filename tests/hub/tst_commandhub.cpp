#include "../core/LogCapture.h"
#include "HubTestClient.h"

#include "cloud/MemberSetting.h"
#include "hub/KdMixerPluginDelegate.h"
#include "hub/RemoteCommandController.h"
#include "hub/DelegateSLOBS.h"
#include "device/KdOrvelAttr.h"
#include "device/KdStrings.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

const QString kFenceSubject = QStringLiteral("test.fence");

QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

void signIn(const QString &access, const QString &refresh)
{
    AccessTokenInfo info;
    info.userId = "42";
    info.accessToken = access;
    info.refreshToken = refresh;
    info.email = "member@example.com";
    info.expireOn = QDateTime::currentDateTimeUtc();
    MemberSetting::getInstance()->setTokenInfo(info);
}

QUrl urlWithToken(const QString &token)
{
    QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(KdOrvelAttr::getInstance()->port()));
    if (!token.isNull())
        url.setQuery(KdOrvelAttr::hubTokenQueryKey() + "=" + token);
    return url;
}

// Nothing else is queued for the client: the answer to a message on an unused subject is
// the very next frame it receives.
bool nothingElseArrives(HubTestClient &client)
{
    return client.request({ { "task", "remote.command.subject.send.message" }, { "subject", kFenceSubject } })
        == QJsonObject { { "task", "remote.command.subject.send.message" } };
}

// A client frame as the wire carries it: FIN set, masked with a fixed key when asked.
QByteArray clientFrame(const QByteArray &payload, bool masked, quint8 opcode = 0x1)
{
    QByteArray frame(1, char(0x80 | opcode));
    const char maskBit = masked ? char(0x80) : char(0);
    if (payload.size() < 126) {
        frame.append(char(maskBit | char(payload.size())));
    } else {
        frame.append(char(maskBit | 126));
        frame.append(char(payload.size() >> 8));
        frame.append(char(payload.size() & 0xff));
    }
    if (!masked)
        return frame + payload;
    const QByteArray key = QByteArray::fromHex("37fa213d");
    frame += key;
    for (int i = 0; i < payload.size(); ++i)
        frame.append(char(payload.at(i) ^ key.at(i % 4)));
    return frame;
}

} // namespace

class TestCommandHub : public QObject {
    Q_OBJECT
private slots:
    void init();
    void greetingOnConnect();
    void answers_data();
    void answers();
    void subscriptionsDeduplicateAndReorder();
    void forwardedCommandsGoToTheApplication_data();
    void forwardedCommandsGoToTheApplication();
    void pushesReachSubscribersOnly();
    void mixerParamsPushOnlyWhenNotified();
    void refusesForeignClients_data();
    void refusesForeignClients();
    void refusesForeignHostHeader();
    void handshakeHeadersAreCheckedThemselves_data();
    void handshakeHeadersAreCheckedThemselves();
    void subjectsAreCappedPerClient();
    void subjectNamesAreCapped();
    void singleTextSubjectsIsAOneElementList();
    void oversizedMessageClosesTheConnection();
    void unmaskedClientFrameClosesWithProtocolError_data();
    void unmaskedClientFrameClosesWithProtocolError();
    void ownDelegatesConnect();
    void churnLeavesNoStaleClients();
    void shutdownClosesWithNormalCode();
    void logNeverCarriesTokens();
};

void TestCommandHub::init()
{
    MemberSetting::getInstance()->clear();
}

void TestCommandHub::greetingOnConnect()
{
    RemoteCommandController hub;
    QVERIFY(hub.init());
    QCOMPARE(KdOrvelAttr::getInstance()->port(), int(hub.listeningPort()));
    QVERIFY(hub.listeningPort() != 0);

    HubTestClient client;
    QVERIFY(client.open(KdOrvelAttr::getInstance()->hubUrl()));
    QCOMPARE(client.texts.first(), QString(R"({"success":true,"task":"remote.command.register.to.server"})"));
    QCOMPARE(hub.clientCount(), 1);
}

void TestCommandHub::answers_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("expected");

    QTest::newRow("not JSON") << "hello" << false << R"({"error":"No valid task"})";
    QTest::newRow("array") << "[1,2]" << false << R"({"error":"No valid task"})";
    QTest::newRow("object without task") << R"({"subject":"x"})" << false << R"({"error":"No valid task"})";
    QTest::newRow("task not a string") << R"({"task":5})" << false << R"({"task":""})";
    QTest::newRow("unhandled task") << R"({"task":"UpdateGAPayload","params":{"a":1}})" << false
                                    << R"({"task":"UpdateGAPayload"})";
    QTest::newRow("subscribe subject") << R"({"task":"remote.command.subscribe.subject","subject":"s"})" << false
                                       << R"({"success":{"subject":"s"},"task":"remote.command.subscribe.subject"})";
    QTest::newRow("empty subject list") << R"({"task":"remote.command.subscribe.subjects","subjects":[]})" << false
                                        << R"({"error":"No subject added","task":"remote.command.subscribe.subjects"})";
    QTest::newRow("missing subject list")
        << R"({"task":"remote.command.subscribe.subjects"})" << false
        << R"({"error":"No subject added","task":"remote.command.subscribe.subjects"})";
    QTest::newRow("message nobody hears") << R"({"task":"remote.command.subject.send.message","subject":"none"})"
                                          << false << R"({"task":"remote.command.subject.send.message"})";
    QTest::newRow("login status signed out")
        << R"({"task":"remote.command.query.login.status"})" << false
        << R"({"success":{"loginStatus":false},"task":"remote.command.query.login.status"})";
    QTest::newRow("login status signed in")
        << R"({"task":"remote.command.query.login.status"})" << true
        << R"({"success":{"accessToken":"acc-1","loginStatus":true},"task":"remote.command.query.login.status"})";
    QTest::newRow("cdn account signed out: 404 as a number")
        << R"({"task":"remote.command.query.cdn.account.info"})" << false
        << R"({"error":404,"task":"remote.command.query.cdn.account.info"})";
    QTest::newRow("cdn account signed in")
        << R"({"task":"remote.command.query.cdn.account.info"})" << true
        << R"({"success":{"access_token":"acc-1","refresh_token":"ref-1"},"task":"remote.command.query.cdn.account.info"})";
}

void TestCommandHub::answers()
{
    QFETCH(QString, request);
    QFETCH(bool, signedIn);
    QFETCH(QString, expected);
    if (signedIn)
        signIn("acc-1", "ref-1");

    RemoteCommandController hub;
    QVERIFY(hub.init());
    HubTestClient client;
    QVERIFY(client.open(KdOrvelAttr::getInstance()->hubUrl()));
    client.socket.sendTextMessage(request);
    QVERIFY(client.waitFrames(2));
    QCOMPARE(client.texts.at(1), expected);
    client.read = 2;
    QVERIFY(nothingElseArrives(client));
}

void TestCommandHub::subscriptionsDeduplicateAndReorder()
{
    RemoteCommandController hub;
    QVERIFY(hub.init());
    HubTestClient a;
    HubTestClient b;
    QVERIFY(a.open(KdOrvelAttr::getInstance()->hubUrl()));
    QVERIFY(b.open(KdOrvelAttr::getInstance()->hubUrl()));
    const QJsonObject subscribeS { { "task", "remote.command.subscribe.subject" }, { "subject", "s" } };

    QCOMPARE(a.request(subscribeS).value("success"), QJsonValue(QJsonObject { { "subject", "s" } }));
    QCOMPARE(a.request(subscribeS).value("success"), QJsonValue(QJsonObject { { "subject", "s" } }));
    QCOMPARE(a.request({ { "task", "remote.command.subscribe.subjects" }, { "subjects", QJsonArray { "s" } } }),
        parse(R"({"task":"remote.command.subscribe.subjects","success":{"result":false}})"));
    QCOMPARE(a.request({ { "task", "remote.command.subscribe.subjects" }, { "subjects", QJsonArray { "t", "s" } } }),
        parse(R"({"task":"remote.command.subscribe.subjects","success":{"result":true}})"));
    QCOMPARE(b.request(subscribeS).value("success"), QJsonValue(QJsonObject { { "subject", "s" } }));

    // One push per subscriber: a double subscription does not mean a double push.
    hub.sendSubjectMessage("s", { { "n", 1 } });
    QCOMPARE(a.next(), QJsonObject({ { "n", 1 } }));
    QVERIFY(nothingElseArrives(a));
    QCOMPARE(b.next(), QJsonObject({ { "n", 1 } }));

    // Subscribing again moves A behind B.
    auto order = [&] {
        QList<quint16> ports;
        for (QWebSocket *socket : hub.subscribers("s"))
            ports.append(socket->peerPort());
        return ports;
    };
    QCOMPARE(order(), (QList<quint16> { a.socket.localPort(), b.socket.localPort() }));
    a.request(subscribeS);
    QCOMPARE(order(), (QList<quint16> { b.socket.localPort(), a.socket.localPort() }));
    // Subjects are case-sensitive.
    QVERIFY(hub.subscribers("S").isEmpty());
}

void TestCommandHub::forwardedCommandsGoToTheApplication_data()
{
    QTest::addColumn<QString>("request");
    const char *const forwarded[] = {
        R"({"task":"remote.command.query.mixer.mute"})",
        R"({"task":"remote.command.update.mixer.mute","muted":true,"mixers":[{"mixer":0,"channels":[{"category":1,"muted":true}]}]})",
        R"({"task":"remote.command.query.headphone.output"})",
        R"({"task":"remote.command.update.headphone.output","on":true})",
        R"({"task":"remote.command.query.monitor"})",
        R"({"task":"remote.command.update.monitor","on":false})",
        R"({"task":"remote.command.query.hotkey.profile"})",
        R"({"task":"remote.command.update.hotkey.profile","profileId":"p1"})",
        R"({"task":"remote.command.query.mixer.profile"})",
        R"({"task":"remote.command.update.mixer.profile","profileId":"m1"})",
        R"({"task":"remote.command.update.setting.loginpage"})",
        R"({"task":"remote.command.update.function.key.led.level","sender":"id","level":3})",
        R"({"task":"remote.command.update.function.key.led.App.Control","sender":"id","appName":"VID4","functionName":"RECORD","status":true})",
        R"({"task":"remote.command.update.function.key.Image.Color","sender":"id"})",
        R"({"task":"remote.command.query.functionkey.slot"})",
        R"({"task":"remote.command.query.property.display.item"})",
        R"({"task":"remote.command.update.CDN.access.token"})",
        R"({"task":"remote.command.update.refresh.cdn.account.token","accounts_id":"a1"})",
        R"({"task":"LaunchSettingPage","params":{"page":2}})",
        R"({"task":"RequestMixerParams"})",
        R"({"task":"remote.command.request.obs.websockets.info"})",
    };
    for (const char *request : forwarded)
        QTest::newRow(parse(request).value("task").toString().toUtf8().constData()) << QString(request);
}

void TestCommandHub::forwardedCommandsGoToTheApplication()
{
    QFETCH(QString, request);
    RemoteCommandController hub;
    QVERIFY(hub.init());
    HubTestClient client;
    QVERIFY(client.open(KdOrvelAttr::getInstance()->hubUrl()));

    QList<QJsonObject> dispatched;
    connect(&hub, &RemoteCommandController::eventDidDispatch, this, [&](QWebSocket *connection, const QJsonObject &r) {
        dispatched.append(r);
        // The application answers on the requesting connection itself.
        connection->sendTextMessage(R"({"from":"application"})");
    });
    client.socket.sendTextMessage(request);
    QCOMPARE(client.next(), QJsonObject({ { "from", "application" } }));
    QCOMPARE(dispatched, QList<QJsonObject> { parse(request.toUtf8().constData()) });
    QVERIFY(nothingElseArrives(client));
}

void TestCommandHub::pushesReachSubscribersOnly()
{
    RemoteCommandController hub;
    QVERIFY(hub.init());
    HubTestClient subscriber;
    HubTestClient other;
    QVERIFY(subscriber.open(KdOrvelAttr::getInstance()->hubUrl()));
    QVERIFY(other.open(KdOrvelAttr::getInstance()->hubUrl()));
    subscriber.request({ { "task", "remote.command.subscribe.subjects" },
        { "subjects", QJsonArray { "remote.subject.sound.board.stop", "remote.subject.streamlabs.token" } } });
    other.request({ { "task", "remote.command.subscribe.subject" }, { "subject", "remote.subject.monitor" } });

    const QJsonObject push
        = parse(R"({"task":"remote.command.update.streamlabs.token","params":{"token":"","port":-1}})");
    hub.sendSubjectMessage("remote.subject.streamlabs.token", push);
    QCOMPARE(subscriber.next(), push);

    // A subscriber that sends a message on its own subject hears it too, as a bare notification.
    subscriber.send(
        { { "task", "remote.command.subject.send.message" }, { "subject", "remote.subject.sound.board.stop" } });
    QCOMPARE(subscriber.next(), parse(R"({"task":"remote.command.subject.message"})"));
    QCOMPARE(subscriber.next(), parse(R"({"task":"remote.command.subject.send.message"})"));
    QVERIFY(nothingElseArrives(other));
}

void TestCommandHub::mixerParamsPushOnlyWhenNotified()
{
    RemoteCommandController hub;
    QVERIFY(hub.init());
    HubTestClient dashboard;
    HubTestClient other;
    QVERIFY(dashboard.open(KdOrvelAttr::getInstance()->hubUrl()));
    QVERIFY(other.open(KdOrvelAttr::getInstance()->hubUrl()));
    dashboard.request(
        { { "task", "remote.command.subscribe.subject" }, { "subject", "remote.subject.audio.mixer.params" } });

    const QJsonObject params = parse(R"({"mode":1,"deck_selected":0,"decks":[]})");
    hub.setMixerParams(params, false);
    QVERIFY(nothingElseArrives(dashboard));
    hub.setMixerParams(params, true);
    QCOMPARE(dashboard.next(), QJsonObject({ { "method", "UpdateMixerParams" }, { "params", params } }));
    QVERIFY(nothingElseArrives(other));
}

void TestCommandHub::refusesForeignClients_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("token"); // "good" stands for the run's token; a null text for none

    QTest::newRow("no token") << QString() << QString();
    QTest::newRow("wrong token") << QString() << QString("0123456789abcdef0123456789abcdef");
    QTest::newRow("token prefix") << QString() << QString("prefix");
    QTest::newRow("web page origin") << QString("http://evil.example") << QString("good");
    QTest::newRow("null origin") << QString("null") << QString("good");
    QTest::newRow("file origin") << QString("file://") << QString("good");
}

void TestCommandHub::refusesForeignClients()
{
    QFETCH(QString, origin);
    QFETCH(QString, token);
    if (token == "good")
        token = KdOrvelAttr::getInstance()->hubToken();
    else if (token == "prefix")
        token = KdOrvelAttr::getInstance()->hubToken().left(16);

    RemoteCommandController hub;
    QVERIFY(hub.init());
    HubTestClient client(origin);
    client.socket.open(urlWithToken(token));
    QVERIFY(waitUntil([&] { return client.socket.state() == QAbstractSocket::UnconnectedState; }));
    QVERIFY2(client.frames.isEmpty(), "a refused client must not be greeted");
    QCOMPARE(hub.clientCount(), 0);
    if (origin.isEmpty())
        QCOMPARE(client.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
}

void TestCommandHub::refusesForeignHostHeader()
{
    // A page that rebinds its own host name to 127.0.0.1 still names that host.
    RemoteCommandController hub;
    QVERIFY(hub.init());
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, hub.listeningPort());
    QVERIFY(raw.waitForConnected(5000));
    raw.write("GET /?token=" + KdOrvelAttr::getInstance()->hubToken().toLatin1()
        + " HTTP/1.1\r\nHost: evil.example:" + QByteArray::number(hub.listeningPort())
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
          "Sec-WebSocket-Version: 13\r\n\r\n");
    QByteArray received;
    QVERIFY(waitUntil(
        [&] {
            received += raw.readAll();
            return raw.state() == QAbstractSocket::UnconnectedState || received.contains("\x88\x02\x03\xf0");
        },
        5000));
    received += raw.readAll();
    QVERIFY(!received.contains("register.to.server"));
    QVERIFY(received.contains("\x88\x02\x03\xf0")); // close frame, code 1008
    QCOMPARE(hub.clientCount(), 0);
}

void TestCommandHub::handshakeHeadersAreCheckedThemselves_data()
{
    QTest::addColumn<QByteArray>("target"); // "PORT" and "TOKEN" are filled in
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<bool>("accepted");
    const QByteArray local = "Host: 127.0.0.1:PORT\r\n";
    QTest::newRow("own client") << QByteArray("/?token=TOKEN") << local << true;
    QTest::newRow("localhost by name") << QByteArray("/?token=TOKEN") << QByteArray("Host: localhost:PORT\r\n") << true;
    QTest::newRow("absolute request line, foreign Host")
        << QByteArray("ws://127.0.0.1:PORT/?token=TOKEN") << QByteArray("Host: evil.com\r\n") << false;
    QTest::newRow("two Host headers, the last loopback")
        << QByteArray("/?token=TOKEN") << QByteArray("Host: evil.com\r\n") + local << false;
    QTest::newRow("two Host headers, the first loopback") << QByteArray("/?token=TOKEN") << local + "Host: evil.com\r\n"
                                                          << false;
    QTest::newRow("no Host header") << QByteArray("/?token=TOKEN") << QByteArray() << false;
    QTest::newRow("empty Origin") << QByteArray("/?token=TOKEN") << local + "Origin:\r\n" << false;
    QTest::newRow("Origin in other case") << QByteArray("/?token=TOKEN") << local + "oRiGiN: null\r\n" << false;
}

void TestCommandHub::handshakeHeadersAreCheckedThemselves()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, headers);
    QFETCH(bool, accepted);
    RemoteCommandController hub;
    QVERIFY(hub.init());
    const QByteArray port = QByteArray::number(hub.listeningPort());
    const QByteArray token = KdOrvelAttr::getInstance()->hubToken().toLatin1();
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, hub.listeningPort());
    QVERIFY(raw.waitForConnected(5000));
    raw.write("GET " + QByteArray(target).replace("PORT", port).replace("TOKEN", token) + " HTTP/1.1\r\n"
        + QByteArray(headers).replace("PORT", port)
        + "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
          "Sec-WebSocket-Version: 13\r\n\r\n");
    QByteArray received;
    QVERIFY(waitUntil(
        [&] {
            received += raw.readAll();
            return raw.state() == QAbstractSocket::UnconnectedState || received.contains("\x88\x02\x03\xf0")
                || received.contains("register.to.server");
        },
        5000));
    received += raw.readAll();
    QCOMPARE(received.contains("register.to.server"), accepted);
    QCOMPARE(hub.clientCount(), accepted ? 1 : 0);
    // Refused: closed with code 1008 once upgraded, or not upgraded at all (an Origin the
    // server itself turns down, a handshake without Host is dropped).
    if (!accepted)
        QVERIFY2(received.contains("\x88\x02\x03\xf0") || received.startsWith("HTTP/1.1 4")
                || (received.isEmpty() && raw.state() == QAbstractSocket::UnconnectedState),
            received.constData());
}

void TestCommandHub::subjectsAreCappedPerClient()
{
    RemoteCommandController hub;
    QVERIFY(hub.init());
    HubTestClient greedy;
    HubTestClient other;
    QVERIFY(greedy.open(KdOrvelAttr::getInstance()->hubUrl()));
    QVERIFY(other.open(KdOrvelAttr::getInstance()->hubUrl()));
    const auto subjects = [](int from, int count) {
        QJsonArray list;
        for (int i = from; i < from + count; ++i)
            list.append(QString::number(i));
        return QJsonObject { { "task", "remote.command.subscribe.subjects" }, { "subjects", list } };
    };

    // A request of 100,000 subjects (about 1 MB) is refused at once, and the hub goes on
    // answering: the other client's request is answered right after it.
    greedy.send(subjects(0, 100000));
    QCOMPARE(other.request({ { "task", "remote.command.subject.send.message" }, { "subject", "x" } }),
        (QJsonObject { { "task", "remote.command.subject.send.message" } }));
    QCOMPARE(greedy.next(), parse(R"({"task":"remote.command.subscribe.subjects","error":"Too many subjects"})"));
    QVERIFY(hub.subscribers("0").isEmpty());

    // Up to the cap is fine; beyond it each further subject is refused.
    const int cap = RemoteCommandController::kMaxSubjectsPerClient;
    QCOMPARE(greedy.request(subjects(0, cap)),
        parse(R"({"task":"remote.command.subscribe.subjects","success":{"result":true}})"));
    QCOMPARE(greedy.request(subjects(cap - 1, 2)),
        parse(R"({"task":"remote.command.subscribe.subjects","error":"Too many subjects"})"));
    QCOMPARE(greedy.request({ { "task", "remote.command.subscribe.subject" }, { "subject", "more" } }),
        parse(R"({"task":"remote.command.subscribe.subject","error":"Too many subjects"})"));
    QCOMPARE(greedy.request({ { "task", "remote.command.subscribe.subject" }, { "subject", "0" } }).value("success"),
        QJsonValue(QJsonObject { { "subject", "0" } }));
    QVERIFY(hub.subscribers("more").isEmpty());
    QCOMPARE(hub.subscribers(QString::number(cap - 1)).size(), 1);
    QCOMPARE(other.request({ { "task", "remote.command.subscribe.subject" }, { "subject", "more" } }).value("success"),
        QJsonValue(QJsonObject { { "subject", "more" } }));
}

void TestCommandHub::subjectNamesAreCapped()
{
    RemoteCommandController hub;
    QVERIFY(hub.init());
    HubTestClient greedy;
    HubTestClient other;
    QVERIFY(greedy.open(KdOrvelAttr::getInstance()->hubUrl()));
    QVERIFY(other.open(KdOrvelAttr::getInstance()->hubUrl()));
    const int longest = RemoteCommandController::kMaxSubjectLength;
    const auto name = [longest](int i, int length) {
        return QString::number(i).rightJustified(length, QLatin1Char('s'));
    };
    const auto one = [](const QString &subject) {
        return QJsonObject { { "task", "remote.command.subscribe.subject" }, { "subject", subject } };
    };
    const auto many = [](const QStringList &subjects) {
        return QJsonObject { { "task", "remote.command.subscribe.subjects" },
            { "subjects", QJsonArray::fromStringList(subjects) } };
    };

    // A name one character too long is refused, alone or within a list (the list whole).
    QCOMPARE(greedy.request(one(name(0, longest + 1))),
        parse(R"({"task":"remote.command.subscribe.subject","error":"Subject too long"})"));
    QCOMPARE(greedy.request(many({ "short", name(0, 1024 * 1024 / 2) })),
        parse(R"({"task":"remote.command.subscribe.subjects","error":"Subject too long"})"));
    QVERIFY(hub.subscribers("short").isEmpty());
    QCOMPARE(greedy.request(one(name(0, longest))).value("success").toObject().value("subject").toString(),
        name(0, longest));

    // The names of one client together are capped as well: long names fill it far sooner
    // than the count does.
    const int fit = RemoteCommandController::kMaxSubjectCharsPerClient / longest;
    QStringList subjects;
    for (int i = 1; i < fit; ++i)
        subjects << name(i, longest);
    QCOMPARE(greedy.request(many(subjects)),
        parse(R"({"task":"remote.command.subscribe.subjects","success":{"result":true}})"));
    QCOMPARE(greedy.request(one(name(fit, longest))),
        parse(R"({"task":"remote.command.subscribe.subject","error":"Too many subjects"})"));
    QCOMPARE(greedy.request(many({ name(fit, longest) })),
        parse(R"({"task":"remote.command.subscribe.subjects","error":"Too many subjects"})"));
    QVERIFY(hub.subscribers(name(fit, longest)).isEmpty());
    QCOMPARE(hub.subscribers(name(fit - 1, longest)).size(), 1);
    // What it holds already is still answered; another client is not affected.
    QCOMPARE(greedy.request(one(name(1, longest))).value("success").toObject().value("subject").toString(),
        name(1, longest));
    QCOMPARE(other.request(one(name(fit, longest))).value("success").toObject().value("subject").toString(),
        name(fit, longest));
}

void TestCommandHub::singleTextSubjectsIsAOneElementList()
{
    RemoteCommandController hub;
    QVERIFY(hub.init());
    HubTestClient client;
    QVERIFY(client.open(KdOrvelAttr::getInstance()->hubUrl()));
    QCOMPARE(client.request({ { "task", "remote.command.subscribe.subjects" }, { "subjects", "x" } }),
        parse(R"({"task":"remote.command.subscribe.subjects","success":{"result":true}})"));
    QCOMPARE(hub.subscribers("x").size(), 1);
    hub.sendSubjectMessage("x", { { "n", 1 } });
    QCOMPARE(client.next(), QJsonObject({ { "n", 1 } }));
}

void TestCommandHub::oversizedMessageClosesTheConnection()
{
    RemoteCommandController hub;
    QVERIFY(hub.init());
    HubTestClient client;
    QVERIFY(client.open(KdOrvelAttr::getInstance()->hubUrl()));
    QString huge = QString(R"({"task":"x","pad":"%1"})")
                       .arg(QString(int(RemoteCommandController::kMaxIncomingMessageSize), 'a'));
    client.socket.sendTextMessage(huge);
    QVERIFY(waitUntil([&] { return client.closed; }));
    QCOMPARE(client.socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    QVERIFY(waitUntil([&] { return hub.clientCount() == 0; }));
    QCOMPARE(client.frames.size(), 1); // the greeting, no answer
}

void TestCommandHub::unmaskedClientFrameClosesWithProtocolError_data()
{
    QTest::addColumn<QList<QByteArray>>("writes"); // each written on its own
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("closed");
    const QByteArray ask = R"({"task":"remote.command.subject.send.message","subject":"x"})";
    const QByteArray askLong = R"({"task":"remote.command.subject.send.message","subject":")" + QByteArray(200, 'y')
        + R"("})";
    const QByteArray unmasked = clientFrame(ask, false);
    QTest::newRow("masked") << QList<QByteArray> { clientFrame(ask, true) } << true << false;
    QTest::newRow("masked, 2-byte length") << QList<QByteArray> { clientFrame(askLong, true) } << true << false;
    QTest::newRow("unmasked") << QList<QByteArray> { unmasked } << false << true;
    QTest::newRow("unmasked, 2-byte length") << QList<QByteArray> { clientFrame(askLong, false) } << false << true;
    QTest::newRow("unmasked ping") << QList<QByteArray> { clientFrame("p", false, 0x9) } << false << true;
    QTest::newRow("unmasked after a masked one")
        << QList<QByteArray> { clientFrame(ask, true), unmasked } << true << true;
    QTest::newRow("unmasked, split inside its header")
        << QList<QByteArray> { clientFrame(askLong, true) + unmasked.left(1), unmasked.mid(1) } << true << true;
    QTest::newRow("masked, split inside its payload")
        << QList<QByteArray> { clientFrame(askLong, true).left(50), clientFrame(askLong, true).mid(50) } << true
        << false;
}

void TestCommandHub::unmaskedClientFrameClosesWithProtocolError()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(bool, answered);
    QFETCH(bool, closed);
    RemoteCommandController hub;
    QVERIFY(hub.init());
    const QByteArray port = QByteArray::number(hub.listeningPort());
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, hub.listeningPort());
    QVERIFY(raw.waitForConnected(5000));
    raw.write("GET /?token=" + KdOrvelAttr::getInstance()->hubToken().toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1:"
        + port
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
          "Sec-WebSocket-Version: 13\r\n\r\n");
    QByteArray received;
    QVERIFY(waitUntil([&] {
        received += raw.readAll();
        return received.contains("register.to.server");
    }));
    received.clear();
    for (const QByteArray &part : writes) {
        raw.write(part);
        raw.flush();
        waitUntil([] { return false; }, 30); // the parts arrive as separate reads
    }
    const QByteArray answer = "remote.command.subject.send.message";
    const QByteArray protocolError = QByteArray::fromHex("880203ea"); // close frame, code 1002
    waitUntil([&] {
        received += raw.readAll();
        return closed ? received.contains(protocolError) : received.contains(answer);
    });
    waitUntil([] { return false; }, 50);
    received += raw.readAll();
    QCOMPARE(received.contains(answer), answered);
    QCOMPARE(received.contains(protocolError), closed);
    QVERIFY(waitUntil([&] { return hub.clientCount() == (closed ? 0 : 1); }));
}

void TestCommandHub::ownDelegatesConnect()
{
    RemoteCommandController hub;
    QVERIFY(hub.init());
    KdMixerPluginDelegate plugin;
    DelegateSLOBS container;
    QList<QJsonObject> pluginFrames;
    QList<QJsonObject> containerFrames;
    connect(&plugin, &KdMixerPluginDelegate::response, this, [&](const QJsonObject &f) { pluginFrames.append(f); });
    connect(&container, &DelegateSLOBS::response, this, [&](const QJsonObject &f) { containerFrames.append(f); });

    // Sent before the connection is open: lost, and never answered.
    plugin.connectToServer();
    plugin.queryLoginStatus();
    container.init();
    QVERIFY(waitUntil([&] { return hub.clientCount() == 2; }));
    QCOMPARE(hub.clientCount(), 2);
    const QJsonObject greeting = parse(R"({"task":"remote.command.register.to.server","success":true})");
    QVERIFY(waitUntil([&] { return pluginFrames == QList<QJsonObject> { greeting }; }));
    QCOMPARE(pluginFrames, QList<QJsonObject> { greeting });
    QVERIFY(waitUntil([&] { return containerFrames == QList<QJsonObject> { greeting }; }));
    QCOMPARE(containerFrames, QList<QJsonObject> { greeting });

    plugin.subscribeSubject("remote.subject.monitor");
    container.subscribeSubjects({ "remote.subject.streamlabs.token" });
    QVERIFY(waitUntil([&] { return pluginFrames.size() == 2; }));
    QCOMPARE(pluginFrames.size(), 2);
    QVERIFY(waitUntil([&] { return containerFrames.size() == 2; }));
    QCOMPARE(containerFrames.size(), 2);
    QCOMPARE(pluginFrames.last(),
        parse(R"({"task":"remote.command.subscribe.subject","success":{"subject":"remote.subject.monitor"}})"));
    QCOMPARE(
        containerFrames.last(), parse(R"({"task":"remote.command.subscribe.subjects","success":{"result":true}})"));
}

void TestCommandHub::churnLeavesNoStaleClients()
{
    RemoteCommandController hub;
    QVERIFY(hub.init());
    HubTestClient listener;
    QVERIFY(listener.open(KdOrvelAttr::getInstance()->hubUrl()));
    listener.request({ { "task", "remote.command.subscribe.subject" }, { "subject", "s" } });

    // Like profile switches: every plug-in and its hub connection are re-created, in batches.
    constexpr int kBatch = 50;
    for (int round = 0; round < 1000 / kBatch; ++round) {
        std::vector<std::unique_ptr<KdMixerPluginDelegate>> plugins;
        int greeted = 0;
        for (int i = 0; i < kBatch; ++i) {
            plugins.push_back(std::make_unique<KdMixerPluginDelegate>());
            connect(plugins.back().get(), &KdMixerPluginDelegate::response, this, [&, i](const QJsonObject &) {
                ++greeted;
                if (i % 2 == 0)
                    plugins[i]->subscribeSubject("s");
            });
            plugins.back()->connectToServer();
        }
        QVERIFY(waitUntil([&] { return greeted >= kBatch; }, 10000));
        hub.sendSubjectMessage("s", { { "round", round } }); // walks the live entries
        plugins.clear();
        QVERIFY(waitUntil([&] { return hub.clientCount() == 1; }, 10000));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(hub.clientCount(), 1);
    QCOMPARE(hub.subscribers("s").size(), 1);
    QCOMPARE(hub.findChildren<QWebSocket *>().size(), 1); // the freed sockets are gone
    // The last round's message travels on the listener's own connection: the wait above was
    // for the others' sockets, not for it.
    QVERIFY(listener.waitFrames(2 + 1000 / kBatch));
    QCOMPARE(listener.frames.size(), 2 + 1000 / kBatch);

    // A client that comes back gets a fresh entry with no subscriptions.
    HubTestClient again;
    QVERIFY(again.open(KdOrvelAttr::getInstance()->hubUrl()));
    QCOMPARE(hub.clientCount(), 2);
    QCOMPARE(hub.subscribers("s").size(), 1);
}

void TestCommandHub::shutdownClosesWithNormalCode()
{
    auto hub = std::make_unique<RemoteCommandController>();
    QVERIFY(hub->init());
    HubTestClient a;
    HubTestClient b;
    QVERIFY(a.open(KdOrvelAttr::getInstance()->hubUrl()));
    QVERIFY(b.open(KdOrvelAttr::getInstance()->hubUrl()));
    hub.reset();
    QVERIFY(waitUntil([&] { return a.closed && b.closed; }));
    for (HubTestClient *client : { &a, &b }) {
        QCOMPARE(client->socket.closeCode(), QWebSocketProtocol::CloseCodeNormal);
        QCOMPARE(client->socket.closeReason(), QString());
    }
}

void TestCommandHub::logNeverCarriesTokens()
{
    const QString access = QStringLiteral("ACCESS-test-token-7f3a9c");
    const QString refresh = QStringLiteral("REFRESH-test-token-51be02");
    const QString streamlabs = QStringLiteral("SLOBS-test-token-c0ffee");
    const QString obsPassword = QStringLiteral("OBS-test-password-beef");
    const QString hubToken = KdOrvelAttr::getInstance()->hubToken();
    LogCapture capture(LogCapture::Everything);
    {
        signIn(access, refresh);
        RemoteCommandController hub;
        QVERIFY(hub.init());
        HubTestClient client;
        QVERIFY(client.open(KdOrvelAttr::getInstance()->hubUrl()));
        client.request({ { "task", "remote.command.query.login.status" } });
        client.request({ { "task", "remote.command.query.cdn.account.info" } });

        DelegateSLOBS container;
        QList<QJsonObject> received;
        connect(&container, &DelegateSLOBS::response, this, [&](const QJsonObject &f) { received.append(f); });
        container.init();
        QVERIFY(waitUntil([&] { return received.size() == 1; }));
        QCOMPARE(received.size(), 1);
        container.subscribeSubjects({ "remote.subject.streamlabs.token", "remote.subject.obs.websockets.info" });
        QVERIFY(waitUntil([&] { return received.size() == 2; }));
        QCOMPARE(received.size(), 2);
        hub.sendSubjectMessage("remote.subject.streamlabs.token",
            { { "task", "remote.command.update.streamlabs.token" },
                { "params", QJsonObject { { "token", streamlabs }, { "port", 59650 } } } });
        hub.sendSubjectMessage("remote.subject.obs.websockets.info",
            { { "task", "remote.command.update.obs.websockets.info" },
                { "params", QJsonObject { { "port", 4444 }, { "password", obsPassword } } } });
        QVERIFY(waitUntil([&] { return received.size() == 4; }));
        QCOMPARE(received.size(), 4);
        QCOMPARE(received.at(2).value("params").toObject().value("token").toString(), streamlabs);

        HubTestClient intruder;
        intruder.socket.open(urlWithToken("wrong-token-value"));
        QVERIFY(waitUntil([&] { return intruder.closed; }));
    }
    const QStringList lines = capture.lines();
    QVERIFY(lines.filter("Query Youtube account info").size() == 1); // the lines are there, masked
    QVERIFY(lines.filter("Task received").size() >= 3);
    for (const QString &secret : { access, refresh, streamlabs, obsPassword, hubToken })
        QVERIFY2(lines.filter(secret).isEmpty(), qPrintable(lines.filter(secret).join('\n')));
}

QTEST_GUILESS_MAIN(TestCommandHub)
#include "tst_commandhub.moc"
