/*
 * Exercises the shared feed pieces against local servers: the ChatboxSessionManager WebSocket
 * server, which routes UpdateContent frames by session token to joined receivers, refuses foreign
 * origins and hosts, caps frame size and retries a taken port; the RefreshToken timer; the
 * AssetDownloader, which saves pictures from a FakeHttpServer into a private folder; and the
 * WidgetChatboxStatus banner. initTestCase sets process-wide test switches and routes the fake
 * HTTP server once for all downloader tests. Helpers open a client with a chosen Origin and Host
 * and build UpdateContent frames, while a global message handler gathers log text for later
 * checks. Tests that change static settings put them back before they return, so later tests see
 * the defaults.
 */
#include "../../core/RawHandshake.h"
#include "FakeHttpServer.h"
#include "device/FixedPortNotice.h"
#include "plugins/feeds/AssetDownloader.h"
#include "plugins/feeds/ChatboxSessionManager.h"
#include "plugins/feeds/RefreshToken.h"
#include "plugins/feeds/WidgetChatboxStatus.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>

namespace {
// The page origin each server registers; clients that present it are accepted, and every other
// origin row expects refusal.
const QString kOrigin = "https://www.youtube.com";

// Stands for a feed plug-in: records what its page sent.
class Receiver : public QObject {
    Q_OBJECT
public:
    // Payloads in arrival order; an UpdateContent frame without a payload appends an undefined
    // value, as the first test checks.
    QList<QJsonValue> received;
    bool insideHandler = false;
public slots:
    // Appends each payload; tests poll this list with QTRY because delivery is not immediate.
    void updateChatboxContent(const QJsonValue &payload) { received << payload; }
};

// Connects to the server's loopback port but overrides the Host header, so a test can pose as a
// page that reached the port under another host name. It returns before the handshake ends, so
// callers wait on state() with QTRY.
std::unique_ptr<QWebSocket> connectClient(
    ChatboxSessionManager &server, const QString &origin, const QString &host = "127.0.0.1")
{
    auto socket = std::make_unique<QWebSocket>(origin);
    QNetworkRequest request(QUrl(QString("ws://127.0.0.1:%1/").arg(server.port())));
    request.setRawHeader("Host", QString("%1:%2").arg(host).arg(server.port()).toUtf8());
    socket->open(request);
    return socket;
}

// Builds a compact frame; an undefined payload omits the key, so update("t") gives
// {"method":"UpdateContent","params":{"id":"t"}}.
QString update(const QString &token, const QJsonValue &payload = QJsonValue::Undefined)
{
    QJsonObject params { { "id", token } };
    if (!payload.isUndefined())
        params.insert("payload", payload);
    return QString::fromUtf8(QJsonDocument(QJsonObject { { "method", "UpdateContent" }, { "params", params } })
                                 .toJson(QJsonDocument::Compact));
}

// Gathers every message while captureLog is installed; tests clear it first and uninstall the
// handler before checking it.
QString logText;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logText += message + '\n';
}
} // namespace

// What the YouTube and Twitch faces share: the session server, the refresher, the picture
// downloader and the banner.
class TestFeedsBase : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void updateContentReachesItsReceiverLater();
    void droppedFrames_data();
    void droppedFrames();
    void sessionsAndPictureMap();
    void refusedConnections_data();
    void refusedConnections();
    void foreignOriginRefusedAtHandshake_data();
    void foreignOriginRefusedAtHandshake();
    void oversizeClosesAndClosedClientsAreFreed();
    void takenPortIsLoggedAndLifeGoesOn();
    void mappedFilesGoWithTheServer();
    void refresher();
    void downloaderNamesAndRecords();
    void downloaderFailuresTable_data();
    void downloaderFailuresTable();
    void downloaderRefusesWithoutARequest();
    void bannerStates();

private:
    // Listens for the whole run; its routes are set once in initTestCase and shared by all
    // downloader tests.
    FakeHttpServer m_fixture;
};

void TestFeedsBase::initTestCase()
{
    // Test mode sends standard paths to throwaway locations, so the asset folder touches none of
    // the user's files.
    QStandardPaths::setTestModeEnabled(true);
    // Port 0 lets the system pick a free port, so servers built here don't clash with each other
    // or with a running instance.
    ChatboxSessionManager::setDefaultPort(0);
    // Without this the downloader refuses the loopback fake server, as
    // downloaderRefusesWithoutARequest shows by switching it off.
    AssetDownloader::setLoopbackAllowedForTests(true);
    QVERIFY(m_fixture.listen());
    m_fixture.route("GET", "/img/a.png",
        [](const FakeHttpRequest &) { return FakeHttpResponse::text("picture", 200, "image/png"); });
    m_fixture.route("GET", "/other/a.png",
        [](const FakeHttpRequest &) { return FakeHttpResponse::text("other", 200, "image/png"); });
    m_fixture.route("GET", "/dir/", [](const FakeHttpRequest &) { return FakeHttpResponse::text("dir", 200); });
    m_fixture.route("GET", "/missing.png", [](const FakeHttpRequest &) { return FakeHttpResponse::empty(404); });
    m_fixture.route("GET", "/reset.png", [](const FakeHttpRequest &) { return FakeHttpResponse::text("x"); });
    // The route has a body, but the fault makes the server reset the connection; /hang.png below
    // never answers. Both feed the failure table.
    m_fixture.setFault("GET", "/reset.png", FakeHttpServer::Fault { FakeHttpServer::Fault::Reset, 0, 0, -1 });
    m_fixture.route("GET", "/hang.png", [](const FakeHttpRequest &) { return FakeHttpResponse::text("x"); });
    m_fixture.setFault("GET", "/hang.png", FakeHttpServer::Fault { FakeHttpServer::Fault::Hang, 0, 0, -1 });
    m_fixture.route("GET", "/big.png", [](const FakeHttpRequest &) {
        // The body is 1024 bytes past the downloader's cap, so the download must be dropped.
        return FakeHttpResponse::text(QByteArray(int(AssetDownloader::kMaxBytes) + 1024, 'x'), 200, "image/png");
    });
    // The encoded "../" checks that a saved file name cannot climb out of the asset folder.
    m_fixture.route("GET", "/..%2Fga.ini", [](const FakeHttpRequest &) { return FakeHttpResponse::text("ini"); });
}

void TestFeedsBase::updateContentReachesItsReceiverLater()
{
    ChatboxSessionManager server(0);
    server.registerPageOrigin(kOrigin);
    Receiver a, b;
    QVERIFY(server.joinSession(&a, "uuid-a", 0));
    QVERIFY(server.joinSession(&b, "uuid-b", 0));
    // The token is what a page must send: long, and different from both the instance id and other
    // sessions' tokens.
    const QString token = server.sessionToken(&a);
    QVERIFY(token.size() >= 24);
    QVERIFY(token != "uuid-a" && token != server.sessionToken(&b));
    auto client = connectClient(server, kOrigin);
    QTRY_COMPARE(client->state(), QAbstractSocket::ConnectedState);
    // Logs are caught only around the sends, so the last check sees every line written while the
    // frames were handled.
    qInstallMessageHandler(captureLog);
    logText.clear();
    client->sendTextMessage(update(token, QJsonArray { "hello" }));
    client->sendTextMessage(update(token)); // no payload: undefined
    client->sendTextMessage(update("uuid-a", "by instance id")); // the instance id is not the key
    // The third frame names the instance id and is dropped, so the count stops at exactly 2; QTRY
    // waits because delivery comes later.
    QTRY_COMPARE(a.received.size(), 2);
    qInstallMessageHandler(nullptr);
    QCOMPARE(a.received[0], QJsonValue(QJsonArray { "hello" }));
    QVERIFY(a.received[1].isUndefined());
    QVERIFY(b.received.isEmpty());
    QVERIFY(!logText.contains(token)); // the token never reaches a log line
}

void TestFeedsBase::droppedFrames_data()
{
    QTest::addColumn<QString>("frame");
    // Each row is malformed or unauthorised in one way only; TOKEN is replaced with the real
    // token, so a row fails for its stated reason alone.
    QTest::newRow("not JSON") << "{nope";
    QTest::newRow("an array") << "[1,2]";
    QTest::newRow("no method") << R"({"params":{"id":"TOKEN","payload":1}})";
    QTest::newRow("unknown method") << R"({"method":"Other","params":{"id":"TOKEN","payload":1}})";
    QTest::newRow("no id") << R"({"method":"UpdateContent","params":{"payload":1}})";
    QTest::newRow("unknown token") << R"({"method":"UpdateContent","params":{"id":"guess","payload":1}})";
}

void TestFeedsBase::droppedFrames()
{
    QFETCH(QString, frame);
    ChatboxSessionManager server(0);
    server.registerPageOrigin(kOrigin);
    Receiver receiver;
    server.joinSession(&receiver, "u", 0);
    frame.replace("TOKEN", server.sessionToken(&receiver));
    auto client = connectClient(server, kOrigin);
    QTRY_COMPARE(client->state(), QAbstractSocket::ConnectedState);
    // The bad frame goes first and a valid marker after it; frames on one socket arrive in order,
    // so once the marker lands the bad frame has been handled, and a count of 1 shows it was
    // dropped without closing the connection.
    client->sendTextMessage(frame);
    client->sendTextMessage(update(server.sessionToken(&receiver), "marker"));
    QTRY_COMPARE(receiver.received.size(), 1);
    QCOMPARE(receiver.received[0], QJsonValue("marker"));
}

void TestFeedsBase::sessionsAndPictureMap()
{
    // No origin is registered here: only the session table and the URL map are used.
    ChatboxSessionManager server(0);
    Receiver a, b;
    QVERIFY(server.joinSession(&a, "same", 0));
    // A receiver that has already joined cannot join again, even under another id.
    QVERIFY(!server.joinSession(&a, "other", 0)); // a second join keeps the first id
    // Two receivers may share one instance id.
    QVERIFY(server.joinSession(&b, "same", 0));
    server.leaveSession("same"); // only the first match goes
    QCOMPARE(server.sessionCount(), 1);
    // a joined first, so it is the one removed.
    QVERIFY(server.sessionToken(&a).isEmpty());
    QVERIFY(!server.sessionToken(&b).isEmpty());
    const QUrl url("https://yt3.example/photo.png");
    QVERIFY(!server.isUrlExisted(url));
    QVERIFY(server.insertUrlAndFilename(url, "/tmp/first"));
    // The first filename for a URL wins; a second insert is refused and the first mapping kept.
    QVERIFY(!server.insertUrlAndFilename(url, "/tmp/second"));
    QCOMPARE(server.urlToFilename(url), QString("/tmp/first"));
    // An unknown URL maps to an empty string.
    QCOMPARE(server.urlToFilename(QUrl("https://unknown/")), QString());
}

void TestFeedsBase::refusedConnections_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("host");
    QTest::newRow("unregistered origin") << "https://evil.test"
                                         << "127.0.0.1";
    QTest::newRow("no origin") << ""
                               << "127.0.0.1";
    QTest::newRow("null") << "null"
                          << "127.0.0.1";
    QTest::newRow("file") << "file://"
                          << "127.0.0.1";
    QTest::newRow("foreign host") << kOrigin << "evil.test";
}

void TestFeedsBase::refusedConnections()
{
    QFETCH(QString, origin);
    QFETCH(QString, host);
    ChatboxSessionManager server(0);
    server.registerPageOrigin(kOrigin);
    server.registerPageOrigin("null"); // never taken
    server.registerPageOrigin("file://");
    Receiver receiver;
    server.joinSession(&receiver, "u", 0);
    auto client = connectClient(server, origin, host);
    // A refused client ends unconnected; the server keeps no client and delivers nothing.
    QTRY_COMPARE(client->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(server.clientCount(), 0);
    QVERIFY(receiver.received.isEmpty());
    // "localhost" is a loopback Host as well.
    auto local = connectClient(server, kOrigin, "localhost");
    // This accepted connection shows the refusals above came from the headers, not from a dead
    // server.
    QTRY_COMPARE(local->state(), QAbstractSocket::ConnectedState);
}

void TestFeedsBase::oversizeClosesAndClosedClientsAreFreed()
{
    ChatboxSessionManager server(0);
    server.registerPageOrigin(kOrigin);
    auto client = connectClient(server, kOrigin);
    QTRY_COMPARE(client->state(), QAbstractSocket::ConnectedState);
    // One frame 16 characters past kMaxMessageSize closes the connection and frees its client
    // slot.
    client->sendTextMessage(QString(int(ChatboxSessionManager::kMaxMessageSize) + 16, 'x'));
    QTRY_COMPARE(client->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(server.clientCount(), 0);
    // A thousand open-and-close cycles must leave clientCount at zero, so each closed socket is
    // dropped from the server's list.
    for (int i = 0; i < 1000; ++i) {
        QWebSocket socket(kOrigin);
        socket.open(QUrl(QString("ws://127.0.0.1:%1/").arg(server.port())));
        QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
        socket.close();
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    }
    QTRY_COMPARE(server.clientCount(), 0);
}

void TestFeedsBase::foreignOriginRefusedAtHandshake_data()
{
    QTest::addColumn<QByteArray>("originHeader");
    QTest::addColumn<QByteArray>("status");
    // A raw handshake exposes the HTTP status line: only the registered origin gets 101, every
    // other row gets 403.
    QTest::newRow("registered page") << "Origin: " + kOrigin.toUtf8() + "\r\n" << QByteArray("HTTP/1.1 101");
    QTest::newRow("unregistered origin") << QByteArray("Origin: https://evil.test\r\n") << QByteArray("HTTP/1.1 403");
    QTest::newRow("null") << QByteArray("Origin: null\r\n") << QByteArray("HTTP/1.1 403");
    QTest::newRow("file") << QByteArray("Origin: file://\r\n") << QByteArray("HTTP/1.1 403");
    QTest::newRow("no origin") << QByteArray() << QByteArray("HTTP/1.1 403");
}

void TestFeedsBase::foreignOriginRefusedAtHandshake()
{
    QFETCH(QByteArray, originHeader);
    QFETCH(QByteArray, status);
    ChatboxSessionManager server(0);
    server.registerPageOrigin(kOrigin);
    server.registerPageOrigin("null"); // never taken
    // A foreign page learns nothing: no upgrade, so no socket that opens and closes.
    const std::optional<QByteArray> answer = rawHandshake(server.port(), "/", originHeader);
    // rawHandshake yields no value when nothing answers.
    QVERIFY2(answer, "no answer to the handshake within 5 s");
    QVERIFY2(answer->startsWith(status), answer->constData());
    // A 101 leaves exactly one open client; a 403 leaves none.
    QCOMPARE(server.clientCount(), status.endsWith("101") ? 1 : 0);
}

void TestFeedsBase::takenPortIsLoggedAndLifeGoesOn()
{
    QTcpServer taken;
    // Holding a loopback port makes the server's listen on that port fail.
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    const quint16 port = taken.serverPort();
    // A 20 ms retry lets the server bind soon after taken.close(), within QTRY's wait; the default
    // is restored once it listens.
    ChatboxSessionManager::setListenRetryInterval(20);
    QSignalSpy told(FixedPortNotice::getInstance(), &FixedPortNotice::portTaken);
    QStringList infoLines;
    // The handler is a capture-less lambda turned into a function pointer, so it reaches infoLines
    // through this static.
    static QStringList *lines = nullptr;
    lines = &infoLines;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        captureLog(type, context, message);
        if (type == QtInfoMsg) // what the log keeps with its default filter
            lines->append(message);
    });
    logText.clear();
    ChatboxSessionManager server(port);
    qInstallMessageHandler(nullptr);
    QVERIFY(!server.isListening());
    // The exact failure message must be logged with the port number.
    QVERIFY(logText.contains(QString("Failed to list port#%1").arg(port)));
    // The port appears in exactly one info line, so the failure shows under the default filter
    // without repeating.
    QCOMPARE(infoLines.filter(QString::number(port)).size(), 1);
    // The user is told, and no page script is handed the port another program holds.
    QCOMPARE(told.size(), 1);
    QVERIFY(FixedPortNotice::getInstance()->takenPorts().contains(port));
    // port() reports 0 while nothing listens.
    QCOMPARE(server.port(), quint16(0));
    Receiver receiver;
    // Sessions can be joined before the server listens.
    QVERIFY(server.joinSession(&receiver, "u", 0));

    // Once the port is free the server takes it.
    QSignalSpy listening(&server, &ChatboxSessionManager::listening);
    // Freeing the port lets the retry bind it; this must emit listening once and clear the port
    // from the notice's taken list.
    taken.close();
    QTRY_VERIFY(server.isListening());
    ChatboxSessionManager::setListenRetryInterval(ChatboxSessionManager::kDefaultListenRetryMs);
    QCOMPARE(server.port(), port);
    QCOMPARE(listening.size(), 1);
    QVERIFY(!FixedPortNotice::getInstance()->takenPorts().contains(port));
    server.registerPageOrigin(kOrigin);
    auto client = connectClient(server, kOrigin);
    QTRY_COMPARE(client->state(), QAbstractSocket::ConnectedState);
    // Frames reach the receiver after the late bind, so the earlier join still counts.
    client->sendTextMessage(update(server.sessionToken(&receiver), "x"));
    QTRY_COMPARE(receiver.received.size(), 1);
}

void TestFeedsBase::mappedFilesGoWithTheServer()
{
    // Files named with insertUrlAndFilename are deleted when the server is destroyed; the inner
    // scope ends the server before the check.
    QTemporaryDir dir;
    const QString file = dir.filePath("picture.png");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    {
        ChatboxSessionManager server(0);
        server.insertUrlAndFilename(QUrl("https://cdn.example/p.png"), file);
    }
    QVERIFY(!QFile::exists(file));
}

void TestFeedsBase::refresher()
{
    RefreshToken refresher;
    // 60 ms, so both 40 ms waits below fall on either side of one interval.
    refresher.setInterval(60);
    QSignalSpy ticks(&refresher, &RefreshToken::refreshToken);
    QSignalSpy refreshed(&refresher, &RefreshToken::tokenDidRefresh);
    refresher.startRefreshToken("old");
    QTest::qWait(40);
    // Without this restart a tick would have come at 60 ms; at 80 ms none has.
    refresher.startRefreshToken("old"); // restarts the wait: nothing yet at 60 ms after the first
    QTest::qWait(40);
    QCOMPARE(ticks.size(), 0);
    // Ticks then come once a full interval passes after the restart.
    QTRY_VERIFY(ticks.size() >= 1);
    refresher.tokenReceived(QString()); // an empty token keeps it running
    QVERIFY(refresher.isRunning());
    QVERIFY(refreshed.isEmpty());
    // A non-empty token stops the refresher and emits tokenDidRefresh once.
    refresher.tokenReceived("new");
    QVERIFY(!refresher.isRunning());
    QCOMPARE(refreshed.size(), 1);
    refresher.tokenReceived("again"); // while idle it still emits
    QCOMPARE(refreshed.size(), 2);
    // token() holds the last token received.
    QCOMPARE(refresher.token(), QString("again"));
}

void TestFeedsBase::downloaderNamesAndRecords()
{
    // The folder is shared by all downloader tests, so it is emptied first for the name checks.
    AssetDownloader::emptyAssetFolder();
    AssetDownloader downloader;
    QSignalSpy done(&downloader, &AssetDownloader::assetsDidDownload);
    const QString base = m_fixture.baseUrl().toString();
    // Five addresses in, one assetsDidDownload out after all finish; the duplicate gets its own
    // record.
    downloader.downloadAssets(
        { base + "/img/a.png", base + "/img/a.png", base + "/other/a.png", base + "/dir/", base + "/..%2Fga.ini" });
    QTRY_COMPARE(done.size(), 1);
    QVector<ASSET_DOWNLOADER::Asset> assets;
    downloader.getAssets(assets);
    QCOMPARE(assets.size(), 5);
    QStringList names;
    for (const auto &asset : assets) {
        // Every saved path must lie inside the asset folder.
        QVERIFY2(asset.filePath.startsWith(AssetDownloader::assetFolder() + "/"), qPrintable(asset.filePath));
        names << QFileInfo(asset.filePath).fileName();
    }
    const QStringList ini = names.filter("ga.ini");
    QCOMPARE(ini.size(), 1); // kept inside the sub-folder under a plain name
    QVERIFY(!ini[0].startsWith("."));
    names.removeAll(ini[0]);
    names.sort();
    // The three a.png addresses, duplicate included, get distinct names through suffixes; the
    // trailing-slash address falls back to a default name.
    QCOMPARE(names, QStringList({ "a.png", "a.png_0", "a.png_1", "orvel_chatbox" }));
    // The folder mode must carry no group or other bits (0x0070 and 0x0007 in QFileDevice terms).
    QCOMPARE(QFile::permissions(AssetDownloader::assetFolder()) & 0x0077, QFileDevice::Permissions());
    // Nothing is written beside the folder, so the encoded "../" did not escape.
    QVERIFY(!QFile::exists(QFileInfo(AssetDownloader::assetFolder()).path() + "/ga.ini"));
}

void TestFeedsBase::downloaderFailuresTable_data()
{
    QTest::addColumn<QString>("path");
    // Each failing path is fetched beside one good picture, so a failure must not spoil the whole
    // batch.
    QTest::newRow("404") << "/missing.png";
    QTest::newRow("reset") << "/reset.png";
    QTest::newRow("oversize") << "/big.png";
    QTest::newRow("hanging, ended by the time-out") << "/hang.png";
}

void TestFeedsBase::downloaderFailuresTable()
{
    QFETCH(QString, path);
    // Short only where a request hangs: under load a picture that does come may take a few
    // hundred milliseconds, more while a large body is drained beside it.
    const bool hangs = path == QLatin1String("/hang.png");
    AssetDownloader::setTimeoutForTests(hangs ? 2000 : AssetDownloader::kTimeoutMs);
    // Puts back the default time-out even when a failed check returns early.
    const auto restore = qScopeGuard([] { AssetDownloader::setTimeoutForTests(AssetDownloader::kTimeoutMs); });
    AssetDownloader::emptyAssetFolder();
    AssetDownloader downloader;
    QSignalSpy done(&downloader, &AssetDownloader::assetsDidDownload);
    downloader.downloadAssets({ m_fixture.baseUrl().toString() + path, m_fixture.baseUrl().toString() + "/img/a.png" });
    // 5 s covers the 2 s time-out of the hanging row.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 5000);
    QVector<ASSET_DOWNLOADER::Asset> assets;
    downloader.getAssets(assets);
    QCOMPARE(assets.size(), 2);
    for (const auto &asset : assets)
        QCOMPARE(asset.filePath.isEmpty(), asset.url.endsWith(path));
    const QStringList left = QDir(AssetDownloader::assetFolder()).entryList(QDir::Files);
    QCOMPARE(left, QStringList { "a.png" }); // no part file left
}

void TestFeedsBase::downloaderRefusesWithoutARequest()
{
    // With loopback off all four addresses are refused: a file URL, a private-range address, plain
    // http and the fake server.
    AssetDownloader::setLoopbackAllowedForTests(false);
    const int before = m_fixture.requests().size();
    AssetDownloader downloader;
    QSignalSpy done(&downloader, &AssetDownloader::assetsDidDownload);
    downloader.downloadAssets({ "file:///etc/passwd", "https://192.168.1.20/a.png", "http://cdn.example/a.png",
        m_fixture.baseUrl().toString() + "/img/a.png" });
    // Switched back on before the wait; the unchanged request count below shows refusal was
    // decided during downloadAssets.
    AssetDownloader::setLoopbackAllowedForTests(true);
    QTRY_COMPARE(done.size(), 1);
    QVector<ASSET_DOWNLOADER::Asset> assets;
    downloader.getAssets(assets);
    // Refused addresses still get records with empty paths, and the done signal still fires.
    QCOMPARE(assets.size(), 4);
    for (const auto &asset : assets)
        QVERIFY(asset.filePath.isEmpty());
    QCOMPARE(m_fixture.requests().size(), before);
    // An empty list never signals.
    AssetDownloader idle;
    QSignalSpy never(&idle, &AssetDownloader::assetsDidDownload);
    idle.downloadAssets({});
    // Gives a queued emission time to arrive before checking there was none.
    QTest::qWait(20);
    QVERIFY(never.isEmpty());
}

void TestFeedsBase::bannerStates()
{
    WidgetChatboxStatus banner;
    const QImage first = banner.grab().toImage();
    // State 0 shows the waiting text and the refresh hint.
    banner.setState(0);
    QCOMPARE(banner.infoText(), QString("LAB_WAITING_STREAM"));
    QVERIFY(banner.refreshHintShown());
    const QImage waiting = banner.grab().toImage();
    const QImage refresh(":/images/img_refresh.png");
    // The refresh picture's orange shows in state 0 only.
    const auto orangeAt = [](const QImage &image) {
        // Counts strongly orange pixels (red above 200, blue below 80) in a fixed 50 by 50 square
        // of a grab.
        int count = 0;
        for (int y = 326; y < 376; ++y)
            for (int x = 129; x < 179; ++x)
                if (QColor(image.pixel(x, y)).red() > 200 && QColor(image.pixel(x, y)).blue() < 80)
                    ++count;
        return count;
    };
    // The picture must load, or the orange checks would prove nothing.
    QVERIFY(!refresh.isNull());
    QVERIFY(orangeAt(waiting) > 20);
    // States 1 to 3 hide the hint and leave no orange; after state 3 the text is the greeting.
    for (int state : { 1, 2, 3 }) {
        banner.setState(state);
        QVERIFY(!banner.refreshHintShown());
        QCOMPARE(orangeAt(banner.grab().toImage()), 0);
    }
    QCOMPARE(banner.infoText(), QString("LAB_HELLO_CHAT"));
    banner.setState(7); // out of range: unchanged
    QCOMPARE(banner.infoText(), QString("LAB_HELLO_CHAT"));
    // Saves the waiting grab only when the environment variable is set, for checking by eye.
    if (qEnvironmentVariableIsSet("ORVEL_SAVE_GRABS"))
        waiting.save("/tmp/feeds_banner_waiting.png");
    Q_UNUSED(first)
}

QTEST_MAIN(TestFeedsBase)
#include "tst_feedsbase.moc"
