#include "../feeds/FeedWebTest.h"
#include "../feeds/LinkedAccountHarness.h"
#include "plugins/Twitch/PluginTwitchFollower.h"
#include "plugins/Twitch/WidgetIconPluginTwitchFollower.h"
#include "plugins/Youtube/PluginYoutubeSubscribe.h"
#include "plugins/Youtube/WidgetSubscribeIcon.h"
#include "plugins/Youtube/WidgetSubscribeProperty.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

using FeedWebTest::evaluate;

namespace {

// What a person does to link a Twitch account: OrvelHub's request id, the fake cloud's page in
// the browser, its "Allow"; the id of the account linked (empty when that failed).
QString linkTwitchOnThePage(FakeCloudService &cloud)
{
    QNetworkAccessManager browser;
    const QString api = cloud.baseUrl().toString() + "/api/v2/qrv";
    const auto finished = [](QNetworkReply *reply) {
        const QByteArray body
            = QTest::qWaitFor([reply] { return reply->isFinished(); }, 30000) ? reply->readAll() : QByteArray();
        reply->deleteLater();
        return body;
    };
    const auto post = [&](const QString &url, const QUrlQuery &form) {
        QNetworkRequest request { QUrl(url) };
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        return finished(browser.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
    };
    QUrlQuery client;
    client.addQueryItem("client_id", FakeCloudService::kClientId);
    client.addQueryItem("client_secret", FakeCloudService::kClientSecret);
    const QString id = QJsonDocument::fromJson(post(api + "/authentication/request/id/", client))
                           .object()
                           .value("request_id")
                           .toString();
    QUrl page(api + "/authorize/");
    page.setQuery(QUrlQuery {
        { "request_id", id }, { "client_id", FakeCloudService::kClientId }, { "request_type", "qrv_twitch_account" } });
    const QString html = QString::fromUtf8(finished(browser.get(QNetworkRequest(page))));
    const QString state = QRegularExpression("name=\"state\" value=\"([^\"]+)\"").match(html).captured(1);
    post(api + "/authorize/confirm/", QUrlQuery { { "request_id", id }, { "state", state } });
    return QJsonDocument::fromJson(
        finished(browser.get(QNetworkRequest(QUrl(api + "/authentication/request/id/check/" + id + "/")))))
        .object()
        .value("account_id")
        .toString();
}

} // namespace

// The subscriber and follower faces with the web engine: the fixture pages read through the
// real session server, end to end from the fake cloud to the counter on the face.
class TestCounterFacesWeb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void subscriberCountFromTheChannelPage();
    void subscriberPageWithoutCountShowsDashes();
    void subscriberPageReachesOnlyOurServer();
    void followerFigureFollowsThePageAcrossReloads();
    void followerScriptWaitsForTheSession();
    void followerCountOfAnAccountLinkedOnThePage();

private:
    std::unique_ptr<LinkedAccountHarness> h;
};

void TestCounterFacesWeb::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestCounterFacesWeb::init()
{
    h = std::make_unique<LinkedAccountHarness>();
    h->link({ { "yt-1", "GOOGLE" }, { "yt-2", "GOOGLE" }, { "tw-1", "TWITCH" } });
    h->cloud.channels.insert("yt-1", { { "channel_url", h->site.youtubeChannelUrl().toString() } });
    h->cloud.channels.insert("yt-2", { { "channel_url", h->site.youtubeChannelUrl(false).toString() } });
    h->cloud.setStreams("tw-1", { FakeCloudService::stream("active", "", h->site.twitchFollowerUrl().toString()) });
}

void TestCounterFacesWeb::cleanup()
{
    h.reset();
}

void TestCounterFacesWeb::subscriberCountFromTheChannelPage()
{
    PluginYoutubeSubscribe plugin;
    plugin.face()->resize(308, 224);
    plugin.face()->show();
    plugin.init("yt-sub", QJsonObject());
    QTRY_COMPARE_WITH_TIMEOUT(plugin.face()->counterText(), QString("1.2K subscribers"), 45000);
    QCOMPARE(int(plugin.state()), 105);

    // The page's own scripts see neither our script's state nor the token.
    QWebEnginePage *page = plugin.face()->webView()->page();
    const QString token = h->sessions->sessionToken(&plugin);
    QVERIFY(!token.isEmpty());
    QCOMPARE(evaluate(page, "typeof connectOrvel + ',' + typeof orvelSubscribeId").toString(),
        QString("undefined,undefined"));
    QCOMPARE(evaluate(page, QString("document.documentElement.outerHTML.indexOf('%1')").arg(token)).toInt(), -1);

    // Stopped: the blank page gets the script again and the counter keeps "--".
    const int injections = plugin.face()->injectionCount();
    plugin.face()->stop();
    QCOMPARE(plugin.face()->counterText(), QString("--"));
    QTRY_VERIFY_WITH_TIMEOUT(plugin.face()->injectionCount() > injections, 15000);
    QTest::qWait(1500);
    QCOMPARE(plugin.face()->counterText(), QString("--"));
}

void TestCounterFacesWeb::subscriberPageWithoutCountShowsDashes()
{
    PluginYoutubeSubscribe plugin;
    plugin.init("yt-sub", QJsonObject { { "payload", QJsonObject { { "title", "T" }, { "account_id", "yt-2" } } } });
    QTRY_VERIFY_WITH_TIMEOUT(plugin.face()->injectionCount() > 0, 45000);
    // Reports of "0" arrive and keep "--"; nothing else is ever shown.
    QTest::qWait(1500);
    QCOMPARE(plugin.face()->counterText(), QString("--"));
    QCOMPARE(plugin.face()->channelUrl(), h->site.youtubeChannelUrl(false));
}

void TestCounterFacesWeb::subscriberPageReachesOnlyOurServer()
{
    // Another program holds the session server's port on the other loopback family: the page
    // must not hand it the session token (the engine tries an IPv6 address first for a name).
    QTcpServer other;
    if (!other.listen(QHostAddress::LocalHostIPv6, h->sessions->port()))
        QSKIP("no IPv6 loopback here");
    int connections = 0;
    QByteArray heard;
    connect(&other, &QTcpServer::newConnection, &other, [&] {
        while (QTcpSocket *socket = other.nextPendingConnection()) {
            ++connections;
            connect(socket, &QTcpSocket::readyRead, &other, [&heard, socket] { heard += socket->readAll(); });
        }
    });

    PluginYoutubeSubscribe plugin;
    plugin.init("yt-sub", QJsonObject());
    QTRY_VERIFY_WITH_TIMEOUT(connections > 0 || plugin.face()->counterText() == "1.2K subscribers", 45000);
    QCOMPARE(connections, 0);
    QCOMPARE(heard, QByteArray());
    QCOMPARE(plugin.face()->counterText(), QString("1.2K subscribers"));
}

void TestCounterFacesWeb::followerFigureFollowsThePageAcrossReloads()
{
    PluginTwitchFollower plugin;
    plugin.init("tw-follow", QJsonObject());
    QTRY_COMPARE_WITH_TIMEOUT(plugin.face()->counterText(), QString("1,234"), 45000);
    QCOMPARE(plugin.face()->sessionPort(), int(h->sessions->port()));

    // Each reload injects again and reconnects; closed sockets are freed.
    const int injections = plugin.face()->injectionCount();
    plugin.face()->reloadTimer()->start(1200);
    QTRY_VERIFY_WITH_TIMEOUT(plugin.face()->injectionCount() >= injections + 2, 45000);
    QTRY_VERIFY_WITH_TIMEOUT(h->sessions->clientCount() <= 1, 5000);

    // The figure gone from the page: the counter empties at the next reload.
    h->site.setPage(h->site.twitchFollowerUrl().path(), h->site.twitchFollowerPage(false));
    QTRY_COMPARE_WITH_TIMEOUT(plugin.face()->counterText(), QString(), 45000);
    plugin.face()->reloadTimer()->stop();
}

void TestCounterFacesWeb::followerScriptWaitsForTheSession()
{
    WidgetIconPluginTwitchFollower face;
    face.setAllowedOrigins({ h->site.origin() });
    QSignalSpy loaded(face.webView(), &QWebEngineView::loadFinished);
    face.loadUrl(h->site.twitchFollowerUrl());
    QVERIFY(loaded.wait(15000));
    QTest::qWait(500);
    QCOMPARE(face.injectionCount(), 0);
    QCOMPARE(h->sessions->clientCount(), 0);
    QCOMPARE(evaluate(face.webView()->page(),
                 "document.querySelector('#root main div.tw-pd-1 div.tw-align-center')"
                 ".textContent")
                 .toString(),
        QString("1,234"));
}

// A Twitch account linked by hand on the fake cloud's page: the follower key finds its
// follower page listed and shows the figure read there.
void TestCounterFacesWeb::followerCountOfAnAccountLinkedOnThePage()
{
    h->link({ { "yt-1", "GOOGLE" } });
    h->cloud.setLinkedTwitchPages(h->site.twitchChatUrl(), h->site.twitchFollowerUrl());
    const QString account = linkTwitchOnThePage(h->cloud);
    QVERIFY(!account.isEmpty());
    PluginTwitchFollower plugin;
    plugin.init(
        "tw-follow", QJsonObject { { "payload", QJsonObject { { "title", "T" }, { "account_id", account } } } });
    QTRY_VERIFY_WITH_TIMEOUT(
        plugin.face()->counterText() == "1,234" || plugin.state() == LinkedAccountPlugin::TOKEN_INVALID, 45000);
    QCOMPARE(plugin.face()->counterText(), QString("1,234"));
    QCOMPARE(plugin.accountId(), account);
}

FEED_WEB_TEST_MAIN(TestCounterFacesWeb)
#include "tst_counterfacesweb.moc"
