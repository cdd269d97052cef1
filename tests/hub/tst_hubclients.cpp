/*
 * Tests the two hub clients, KdMixerPluginDelegate and DelegateSLOBS, against a local WebSocket
 * server that records every text frame they send and greets each connection. initTestCase points
 * the settings at a temporary directory, starts the capture server and connects both clients once.
 * Most later tests reuse those two connections: they clear the captured texts, act, and wait with
 * waitUntil for the frame to arrive. Tests that build their own client add a socket to the end of
 * the capture list, which is why `sockets.back()` and `before + 1` identify the newest connection.
 */
#include "HubTestClient.h"

#include "settings/CommonSettingController.h"
#include "hub/KdMixerPluginDelegate.h"
#include "settings/SettingsPathProvider.h"
#include "hub/DelegateSLOBS.h"
#include "device/KdOrvelAttr.h"

#include <QEventLoop>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocketServer>
#include <QtTest>

#include <memory>

namespace {

// Holds references to both long-lived clients so that one data-row lambda can drive either of
// them.
struct Clients {
    KdMixerPluginDelegate &plugin;
    DelegateSLOBS &container;
};
using Invocation = std::function<void(Clients &)>;

// Text that is not a JSON object gives an empty object here, because `fromJson` yields a null
// document and `object()` on it is empty.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Stands where the hub would be: records every text frame and can answer with any text.
class CaptureServer {
public:
    CaptureServer()
        : server(QStringLiteral("capture"), QWebSocketServer::NonSecureMode)
    {
        // Each new connection is greeted with the register answer at once. The clients report that
        // greeting through `response`, and the tests wait on it as the sign that the link is open.
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            // Drains every pending connection, because one `newConnection` signal can stand for
            // more than one socket.
            while (QWebSocket *socket = server.nextPendingConnection()) {
                sockets.emplace_back(socket);
                socket->sendTextMessage(R"({"task":"remote.command.register.to.server","success":true})");
                QObject::connect(
                    socket, &QWebSocket::textMessageReceived, [this](const QString &t) { texts.append(t); });
                QObject::connect(
                    socket, &QWebSocket::disconnected, [this, socket] { closeCodes.append(socket->closeCode()); });
            }
        });
    }
    // Port 0 lets the system pick a free loopback port. The chosen port is written to KdOrvelAttr,
    // so this must run before any client connects.
    bool listen()
    {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        KdOrvelAttr::getInstance()->setPort(server.serverPort());
        return true;
    }

    QWebSocketServer server;
    QStringList texts;
    // Filled only by the `disconnected` handlers above, one entry per closed socket.
    QList<QWebSocketProtocol::CloseCode> closeCodes;
    // Last, so the sockets go first: closing one still reports to the lists above.
    std::vector<std::unique_ptr<QWebSocket>> sockets;
};

// Every field is filled and the expiry lies a day ahead. The signed-out rows are derived from this
// record by clearing one field each.
AccessTokenInfo signedInRecord()
{
    AccessTokenInfo info;
    info.userId = "42";
    info.accessToken = "acc";
    info.refreshToken = "ref";
    info.email = "member@example.com";
    info.expireOn = QDateTime::currentDateTimeUtc().addDays(1);
    return info;
}

} // namespace

// Needed so that `QTest::addColumn<Invocation>` and `QFETCH` can carry the lambdas of each data
// row.
Q_DECLARE_METATYPE(Invocation)

class TestHubClients : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void framesOfEveryCommand_data();
    void framesOfEveryCommand();
    void nonObjectFramesAreReportedBroken();
    void commandsBeforeTheConnectionAreLost();
    void slobsNextAndSettingPage_data();
    void slobsNextAndSettingPage();
    void slobsClosesNormallyWhenDeleted();
    void deletedFromItsOwnHandler_data();
    void deletedFromItsOwnHandler();

private:
    std::unique_ptr<QTemporaryDir> m_settings;
    std::unique_ptr<CaptureServer> m_capture;
    std::unique_ptr<KdMixerPluginDelegate> m_plugin;
    std::unique_ptr<DelegateSLOBS> m_container;
};

// The order matters. The settings path is set before the common settings file is created, and the
// capture server listens before the clients are built, so the port they read is its own.
void TestHubClients::initTestCase()
{
    m_settings = std::make_unique<QTemporaryDir>();
    QVERIFY(m_settings->isValid());
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_settings->path()));
    CommonSettingController::getInstance()->createCommonSettingsFile();

    m_capture = std::make_unique<CaptureServer>();
    QVERIFY(m_capture->listen());
    m_plugin = std::make_unique<KdMixerPluginDelegate>();
    m_container = std::make_unique<DelegateSLOBS>();
    int greeted = 0;
    connect(m_plugin.get(), &KdMixerPluginDelegate::response, this, [&] { ++greeted; });
    connect(m_container.get(), &DelegateSLOBS::response, this, [&] { ++greeted; });
    m_plugin->connectToServer();
    m_container->init();
    QVERIFY(waitUntil([&] { return greeted == 2; }));
    m_plugin->disconnect(this);
    m_container->disconnect(this);
    // Exactly one socket per client. A second connection from either client would fail here.
    QCOMPARE(m_capture->sockets.size(), size_t(2));
    // Both clients present the run's token on a loopback address.
    for (const auto &socket : m_capture->sockets) {
        // The handshake URL must use the loopback host, carry the run's hub token as the `token`
        // query item, and send no Origin header.
        QCOMPARE(socket->requestUrl().host(), QString("127.0.0.1"));
        QCOMPARE(QUrlQuery(socket->requestUrl()).queryItemValue("token"), KdOrvelAttr::getInstance()->hubToken());
        QCOMPARE(socket->origin(), QString());
    }
}

void TestHubClients::cleanupTestCase()
{
    // The clients go first so that their sockets close while the capture server still exists. The
    // settings path is then restored for anything that runs after this test.
    m_plugin.reset();
    m_container.reset();
    m_capture.reset();
    SettingsPathProvider::setCurrent(SettingsPathProvider::standard());
}

void TestHubClients::framesOfEveryCommand_data()
{
    QTest::addColumn<Invocation>("invoke");
    QTest::addColumn<QString>("expected");
    // The expected text is parsed and written again in compact form. QJsonObject keeps its keys
    // sorted, so `{"task":…,"subjects":…}` is compared as `{"subjects":…,"task":…}`, and the order
    // in which a literal lists its keys never matters.
    auto row = [](const char *name, Invocation invoke, const char *expected) {
        QTest::newRow(name) << invoke
                            << QString::fromUtf8(QJsonDocument(parse(expected)).toJson(QJsonDocument::Compact));
    };
    row(
        "subscribeSubjects",
        [](Clients &c) {
            c.plugin.subscribeSubjects({ "a", "b" });
        },
        R"({"task":"remote.command.subscribe.subjects","subjects":["a","b"]})");
    row(
        "subscribeSubject", [](Clients &c) { c.plugin.subscribeSubject("a"); },
        R"({"task":"remote.command.subscribe.subject","subject":"a"})");
    row(
        "subjectSendMessage", [](Clients &c) { c.plugin.subjectSendMessage("remote.subject.sound.board.stop"); },
        R"({"task":"remote.command.subject.send.message","subject":"remote.subject.sound.board.stop"})");
    row(
        "queryLoginStatus", [](Clients &c) { c.plugin.queryLoginStatus(); },
        R"({"task":"remote.command.query.login.status"})");
    row(
        "updateSettingLoginPage", [](Clients &c) { c.plugin.updateSettingLoginPage(); },
        R"({"task":"remote.command.update.setting.loginpage"})");
    row(
        "queryMixerMute", [](Clients &c) { c.plugin.queryMixerMute(); },
        R"({"task":"remote.command.query.mixer.mute"})");
    row(
        "updateMixerMute",
        [](Clients &c) {
            c.plugin.updateMixerMute(
                true, QJsonArray { QJsonObject { { "mixer", 0 }, { "channels", QJsonArray {} } } });
        },
        R"({"task":"remote.command.update.mixer.mute","muted":true,"mixers":[{"mixer":0,"channels":[]}]})");
    row(
        "queryHeadphoneOutput", [](Clients &c) { c.plugin.queryHeadphoneOutput(); },
        R"({"task":"remote.command.query.headphone.output"})");
    row(
        "updateHeadphoneOutput", [](Clients &c) { c.plugin.updateHeadphoneOutput(true); },
        R"({"task":"remote.command.update.headphone.output","on":true})");
    row(
        "queryMonitor", [](Clients &c) { c.plugin.queryMonitor(); }, R"({"task":"remote.command.query.monitor"})");
    row(
        "updateMonitor", [](Clients &c) { c.plugin.updateMonitor(false); },
        R"({"task":"remote.command.update.monitor","on":false})");
    row(
        "queryAccountInfo", [](Clients &c) { c.plugin.queryAccountInfo(); },
        R"({"task":"remote.command.query.cdn.account.info"})");
    row(
        "queryHotkeyProfile", [](Clients &c) { c.plugin.queryHotkeyProfile(); },
        R"({"task":"remote.command.query.hotkey.profile"})");
    row(
        "updateHotkeyProfile", [](Clients &c) { c.plugin.updateHotkeyProfile("p1"); },
        R"({"task":"remote.command.update.hotkey.profile","profileId":"p1"})");
    row(
        "queryMixerProfile", [](Clients &c) { c.plugin.queryMixerProfile(); },
        R"({"task":"remote.command.query.mixer.profile"})");
    row(
        "updateMixerProfile", [](Clients &c) { c.plugin.updateMixerProfile("m1"); },
        R"({"task":"remote.command.update.mixer.profile","profileId":"m1"})");
    row(
        "updateFunctionKeyLedLevel", [](Clients &c) { c.plugin.updateFunctionKeyLedLevel("id1", 7); },
        R"({"task":"remote.command.update.function.key.led.level","sender":"id1","level":7})");
    row(
        "updateFunctionKeyLedAppControl",
        [](Clients &c) { c.plugin.updateFunctionKeyLedAppControl("id1", "VID4", "RECORD", true); },
        R"({"task":"remote.command.update.function.key.led.App.Control","sender":"id1","appName":"VID4","functionName":"RECORD","status":true})");
    row(
        "updateFunctionKeyImageColor", [](Clients &c) { c.plugin.updateFunctionKeyImageColor("id1"); },
        R"({"task":"remote.command.update.function.key.Image.Color","sender":"id1"})");
    row(
        "refreshAccessToken", [](Clients &c) { c.plugin.refreshAccessToken(); },
        R"({"task":"remote.command.update.CDN.access.token"})");
    row(
        "updateRefreshCdnAccountToken", [](Clients &c) { c.plugin.updateRefreshCdnAccountToken("acc-7"); },
        R"({"task":"remote.command.update.refresh.cdn.account.token","accounts_id":"acc-7"})");
    row(
        "queryObsWebSocketsInfo", [](Clients &c) { c.plugin.queryObsWebSocketsInfo(); },
        R"({"task":"remote.command.request.obs.websockets.info"})");
    // The three LaunchSetting rows differ only in the page number: 3, 4 and 5.
    row(
        "LaunchSettingOBSAuthenticationPage", [](Clients &c) { c.plugin.LaunchSettingOBSAuthenticationPage(); },
        R"({"task":"LaunchSettingPage","params":{"page":3}})");
    row(
        "LaunchSettingMembershipPage", [](Clients &c) { c.plugin.LaunchSettingMembershipPage(); },
        R"({"task":"LaunchSettingPage","params":{"page":4}})");
    row(
        "LaunchSettingHWPage", [](Clients &c) { c.plugin.LaunchSettingHWPage(); },
        R"({"task":"LaunchSettingPage","params":{"page":5}})");
    // The container rows expect the same task names from DelegateSLOBS. Its openSettingLoginPage
    // sends the same frame as the plug-in's updateSettingLoginPage.
    row(
        "container subscribeSubjects",
        [](Clients &c) { c.container.subscribeSubjects({ "remote.subject.streamlabs.token" }); },
        R"({"task":"remote.command.subscribe.subjects","subjects":["remote.subject.streamlabs.token"]})");
    row(
        "container updateFunctionKeyLedLevel", [](Clients &c) { c.container.updateFunctionKeyLedLevel("w1", 0); },
        R"({"task":"remote.command.update.function.key.led.level","sender":"w1","level":0})");
    row(
        "container updateFunctionKeyLedAppControl",
        [](Clients &c) { c.container.updateFunctionKeyLedAppControl("w1", "SLOBS", "STREAM", false); },
        R"({"task":"remote.command.update.function.key.led.App.Control","sender":"w1","appName":"SLOBS","functionName":"STREAM","status":false})");
    row(
        "container updateFunctionKeyImageColor", [](Clients &c) { c.container.updateFunctionKeyImageColor("w1"); },
        R"({"task":"remote.command.update.function.key.Image.Color","sender":"w1"})");
    row(
        "container openSettingLoginPage", [](Clients &c) { c.container.openSettingLoginPage(); },
        R"({"task":"remote.command.update.setting.loginpage"})");
}

void TestHubClients::framesOfEveryCommand()
{
    QFETCH(Invocation, invoke);
    QFETCH(QString, expected);
    // Cleared first so that only this row's frame is compared.
    m_capture->texts.clear();
    Clients clients { *m_plugin, *m_container };
    invoke(clients);
    QVERIFY(waitUntil([&] { return !m_capture->texts.isEmpty(); }));
    // The whole list is compared with a single entry, so a second frame captured before the
    // comparison fails the row.
    QCOMPARE(m_capture->texts, QStringList { expected }); // compact, one frame
}

void TestHubClients::nonObjectFramesAreReportedBroken()
{
    // Each list collects what one client emitted. The connections are kept in `a` and `b` and cut
    // at the end, because the lambdas capture these locals.
    QList<QJsonObject> plugin;
    QList<QJsonObject> container;
    auto a = connect(
        m_plugin.get(), &KdMixerPluginDelegate::response, this, [&](const QJsonObject &f) { plugin.append(f); });
    auto b = connect(
        m_container.get(), &DelegateSLOBS::response, this, [&](const QJsonObject &f) { container.append(f); });
    // Sends the same three frames over every hub-side socket. Both clients must turn the array and
    // the non-JSON text into `{"error":"Content was broken"}`, and pass the object through
    // unchanged, in the order sent.
    for (const auto &socket : m_capture->sockets) {
        socket->sendTextMessage("[1,2]");
        socket->sendTextMessage("not json");
        socket->sendTextMessage(R"({"task":"remote.command.subject.message"})");
    }
    QVERIFY(waitUntil([&] { return plugin.size() == 3 && container.size() == 3; }));
    const QList<QJsonObject> expected { parse(R"({"error":"Content was broken"})"),
        parse(R"({"error":"Content was broken"})"), parse(R"({"task":"remote.command.subject.message"})") };
    QCOMPARE(plugin, expected);
    QCOMPARE(container, expected);
    disconnect(a);
    disconnect(b);
}

// Builds a third plug-in client. A command sent before connectToServer, and one sent while the
// socket is still opening, must never reach the server. Only the hotkey query, sent after the
// greeting, may be captured.
void TestHubClients::commandsBeforeTheConnectionAreLost()
{
    const size_t before = m_capture->sockets.size();
    KdMixerPluginDelegate late;
    bool greeted = false;
    connect(&late, &KdMixerPluginDelegate::response, this, [&] { greeted = true; });
    late.queryMonitor(); // not connected at all
    late.connectToServer();
    late.queryMixerMute(); // connecting, not open yet
    QVERIFY(waitUntil([&] { return greeted; }));
    // The new client adds exactly one socket. It stays in the capture list after `late` is
    // destroyed, so later tests count from the current size.
    QCOMPARE(m_capture->sockets.size(), before + 1);
    m_capture->texts.clear();
    late.queryHotkeyProfile();
    QVERIFY(waitUntil([&] { return !m_capture->texts.isEmpty(); }));
    QCOMPARE(m_capture->texts, QStringList { R"({"task":"remote.command.query.hotkey.profile"})" });
}

void TestHubClients::slobsNextAndSettingPage_data()
{
    // Columns: the stored account record, the stored Streamlabs token and port, the expected
    // `next()` result, and the page number expected in LaunchSettingPage.
    QTest::addColumn<AccessTokenInfo>("record");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("page");

    const AccessTokenInfo in = signedInRecord();
    AccessTokenInfo expired = in;
    expired.expireOn = QDateTime::currentDateTimeUtc().addYears(-1);
    AccessTokenInfo noEmail = in;
    noEmail.email.clear();
    AccessTokenInfo noRefresh = in;
    noRefresh.refreshToken.clear();
    AccessTokenInfo noExpiry = in;
    noExpiry.expireOn = QDateTime();

    // The rows encode the page choice. A signed-out record with an account service gives page 0,
    // whatever the token. A missing token or a port of -1 gives page 1. Otherwise the page is 2.
    // `next()` is true only on page 2 with a port other than 0; for example, port 0 gives page 2
    // but `next()` false.
    QTest::newRow("ready") << in << "tok" << 59650 << true << 2;
    QTest::newRow("port 0: not ready, but the token page is done") << in << "tok" << 0 << false << 2;
    QTest::newRow("port -1") << in << "tok" << -1 << false << 1;
    QTest::newRow("no token") << in << "" << 59650 << false << 1;
    QTest::newRow("expired still counts as signed in") << expired << "tok" << 59650 << true << 2;
    QTest::newRow("signed out: no e-mail") << noEmail << "tok" << 59650 << false << 0;
    QTest::newRow("signed out: no refresh token") << noRefresh << "tok" << 59650 << false << 0;
    QTest::newRow("signed out: no expiry") << noExpiry << "tok" << 59650 << false << 0;
    QTest::newRow("signed out: empty record") << AccessTokenInfo() << "" << -1 << false << 0;
    // Without an account service nobody can sign in, and Streamlabs OBS needs no cloud.
    QTest::newRow("no account service, signed out: ready") << AccessTokenInfo() << "tok" << 59650 << true << 2;
    // Even without an account service, an empty token with port -1 still stops at page 1.
    QTest::newRow("no account service, no token") << AccessTokenInfo() << "" << -1 << false << 1;
}

void TestHubClients::slobsNextAndSettingPage()
{
    QFETCH(AccessTokenInfo, record);
    QFETCH(QString, token);
    QFETCH(int, port);
    QFETCH(bool, next);
    QFETCH(int, page);
    CommonSettingController *store = CommonSettingController::getInstance();
    // The data-tag prefix alone decides whether a cloud account URL is stored. An empty URL stands
    // for no account service.
    const bool service = !QString(QTest::currentDataTag()).startsWith("no account service");
    store->setCloudAccountUrl(service ? QStringLiteral("https://accounts.example.com") : QString());
    store->setAccessTokenInfo(record);
    store->setStreamlabsToken(token, port);
    // Stale values are set on the container first. The comparisons after `next()` expect the token
    // and port from the store, not these.
    m_container->setToken("stale");
    m_container->setPort(12345);

    QCOMPARE(m_container->next(), next);
    QCOMPARE(m_container->token(), token);
    QCOMPARE(m_container->port(), port);

    m_capture->texts.clear();
    m_container->launchSettingPage();
    QVERIFY(waitUntil([&] { return !m_capture->texts.isEmpty(); }));
    QCOMPARE(
        m_capture->texts, QStringList { QString(R"({"params":{"page":%1},"task":"LaunchSettingPage"})").arg(page) });
    // Clears the URL so that later tests start without an account service.
    store->setCloudAccountUrl(QString());
}

// A freshly built container client must close its socket with CloseCodeNormal when it is deleted.
// The close codes are cleared just before the reset, so only this close is compared.
void TestHubClients::slobsClosesNormallyWhenDeleted()
{
    const size_t before = m_capture->sockets.size();
    auto container = std::make_unique<DelegateSLOBS>();
    bool greeted = false;
    connect(container.get(), &DelegateSLOBS::response, this, [&] { greeted = true; });
    container->init();
    QVERIFY(waitUntil([&] { return greeted; }));
    QCOMPARE(m_capture->sockets.size(), before + 1);
    m_capture->closeCodes.clear();
    container.reset();
    QVERIFY(waitUntil([&] { return !m_capture->closeCodes.isEmpty(); }));
    QCOMPARE(m_capture->closeCodes, QList<QWebSocketProtocol::CloseCode> { QWebSocketProtocol::CloseCodeNormal });
}

void TestHubClients::deletedFromItsOwnHandler_data()
{
    // `slobs` picks which client class is built. `nested` picks whether the client is deleted
    // directly in its handler or from a zero timer inside a nested event loop that the handler
    // runs.
    QTest::addColumn<bool>("slobs");
    QTest::addColumn<bool>("nested");
    QTest::newRow("plug-in client, in the handler") << false << false;
    QTest::newRow("plug-in client, in a nested event loop") << false << true;
    QTest::newRow("container client, in the handler") << true << false;
    QTest::newRow("container client, in a nested event loop") << true << true;
}

// A plug-in handling a frame opens a dialog, and a profile switch deletes it meanwhile.
// Run under valgrind too (see CMakeLists.txt): the socket whose signal is on the stack
// must still exist when the handler returns.
void TestHubClients::deletedFromItsOwnHandler()
{
    QFETCH(bool, slobs);
    QFETCH(bool, nested);
    QObject *client = nullptr;
    // Counts `response` emissions. The first is the greeting, the second is the `{"n":1}` frame
    // that triggers the deletion.
    int delivered = 0;
    const auto onFrame = [&] {
        if (++delivered == 1)
            return; // the greeting
        if (!nested) {
            delete client;
            return;
        }
        QEventLoop dialog;
        // The zero timer fires inside `dialog.exec()`, so the client is deleted while `onFrame` is
        // still on the stack. The 50 ms timer then ends the nested loop.
        QTimer::singleShot(0, [&] { delete client; });
        QTimer::singleShot(50, &dialog, &QEventLoop::quit);
        dialog.exec();
    };
    if (slobs) {
        auto *container = new DelegateSLOBS;
        // The client itself is the context of the connection. Once it is deleted the connection is
        // gone, so `{"n":2}` can never reach `onFrame`.
        connect(container, &DelegateSLOBS::response, container, onFrame);
        container->init();
        // Frames are delivered only while the event loop runs, which first happens in waitUntil,
        // so `client` is set before `onFrame` can run.
        client = container;
    } else {
        auto *plugin = new KdMixerPluginDelegate;
        connect(plugin, &KdMixerPluginDelegate::response, plugin, onFrame);
        plugin->connectToServer();
        client = plugin;
    }
    const QPointer<QObject> alive(client);
    QVERIFY(waitUntil([&] { return delivered == 1; }));
    // The newest socket in the capture list is the one this test's client just opened.
    QWebSocket *hubSide = m_capture->sockets.back().get();
    hubSide->sendTextMessage(R"({"n":1})");
    hubSide->sendTextMessage(R"({"n":2})");
    QVERIFY(waitUntil([&] { return alive.isNull(); }));
    // The result is ignored. This only keeps the event loop running long enough for deferred
    // deletions and any stray delivery of the second frame.
    waitUntil([] { return false; }, 200); // deferred deletions and any later frame
    // Exactly two deliveries: the greeting and the frame during which the client was deleted.
    QCOMPARE(delivered, 2);
}

QTEST_GUILESS_MAIN(TestHubClients)
#include "tst_hubclients.moc"
