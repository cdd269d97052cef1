/*
 * Exercises the cloud account client end to end against a fake account service on a local port,
 * with settings, secrets and the member record reset into a fresh temporary home before every test
 * function. makeClient swaps the client's retry timer for a queue, m_pending, so each test fires
 * retries itself and checks their delays, and it turns every client signal into a short text in
 * m_effects that tests compare as an ordered list. Each finished network reply also records its
 * request's user attributes in m_marks. Tests that need hub pushes call signIn and then
 * subscribeHub before acting, and read pushes with nextPush. Every log line of the whole run is
 * captured and checked at the end against the client secret, the password and every secret the
 * fake issued.
 */
#include "../core/LogCapture.h"
#include "../hub/HubTestClient.h"

#include "FakeCloudService.h"
#include "cloud/CloudAccountClient.h"
#include "cloud/MemberSetting.h"
#include "cloud/QReplyTimeout.h"
#include "device/KdOrvelAttr.h"
#include "hub/RemoteCommandController.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <map>
#include <memory>

// The cloud account client against the fake account service: what each builder sends,
// when it refuses, and what each reply does (page updates, stored tokens, hub pushes,
// follow-up requests and retries on an injected clock).
class TestCloudAccount : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before all test functions, init and cleanup around each one,
    // and cleanupTestCase once at the end.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Each _data slot fills a table whose rows run the slot of the same name once per row, read
    // back there with QFETCH.
    void builderRequests_data();
    void builderRequests();
    void refusedWhileInFlight_data();
    void refusedWhileInFlight();
    void unusableAddressSendsNothing_data();
    void unusableAddressSendsNothing();
    void redirectsStayOnTheOrigin();

    void emailSignIn_data();
    void emailSignIn();
    void facebookSignInPollsOneChain();
    void linkingListsTheNewAccount();
    void linkingIsAgreedOnThePage_data();
    void linkingIsAgreedOnThePage();
    void profileRetriesAfterThreeSeconds();
    void unlinkPushesEvenWhenNotHeldLocally();
    void signOut_data();
    void signOut();
    void tokenRefresh_data();
    void tokenRefresh();
    void linkedAccountTokenRefreshIsOnlyLogged();

    void replyTimeoutAbortsOnlyRunningReplies();
    void hungRequestEndsAsTransportFailure();
    void hugeReplyIsRefused_data();
    void hugeReplyIsRefused();
    void longReplyIsLoggedAsAnExcerpt();

private:
    // A retry the client asked to schedule, held until fire() runs it instead of a real timer
    // elapsing.
    struct Pending {
        // The delay the client asked for, checked by the tests to see the 3000 ms pause and its
        // doubling to 6000 ms on a repeated refresh failure.
        int delayMs;
        // Guarded pointer: if the context object is destroyed before the retry is fired, it reads
        // null and fire() drops the action.
        QPointer<QObject> context;
        std::function<void()> action;
    };

    // Builds a fresh client, which takes the cloud address from the settings at that moment, so
    // callers set the address first.
    void makeClient();
    // Requests the client has made and not yet deleted: a refusal makes none.
    int liveReplies() const { return m_client->networkAccessManager()->findChildren<QNetworkReply *>().size(); }
    // Effects are the texts the makeClient handlers append; the wait ends when any of them equals
    // effect exactly.
    bool waitFor(const QString &effect)
    {
        return waitUntil([&] { return m_effects.contains(effect); });
    }
    // True once at least count retries are queued, not exactly count.
    bool waitPending(int count)
    {
        return waitUntil([&] { return m_pending.size() >= count; });
    }
    void fire();
    void signIn();
    void subscribeHub();
    // Reads the subscriber's next push from the hub; m_subscriber exists only after subscribeHub.
    QJsonObject nextPush() { return m_subscriber->next(); }
    // An address on which nothing listens any more.
    static QUrl closedPortUrl()
    {
        // The server is destroyed on return, so the port it was given is no longer bound when the
        // URL is used.
        FakeHttpServer gone;
        gone.listen();
        return gone.baseUrl();
    }

    // Created once in initTestCase and kept for the whole run, so cleanupTestCase can check every
    // line of every test; tests that want only their own lines clear it or slice from a saved
    // count.
    std::unique_ptr<LogCapture> m_log;
    // Grows over the run: the fixed secrets first, then in each cleanup every secret the fake
    // issued during that test function.
    QStringList m_secretsSeen;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<FakeCloudService> m_fake;
    std::unique_ptr<CloudAccountClient> m_client;
    std::unique_ptr<RemoteCommandController> m_hub;
    std::unique_ptr<HubTestClient> m_subscriber;
    // Retries queued by the scheduler installed in makeClient, oldest first.
    QList<Pending> m_pending;
    // One text per client signal, in emission order; cleared in init and after signIn.
    QStringList m_effects;
    QList<QVariantList> m_marks; // type, User + 1, User + 2 of every finished reply
};

void TestCloudAccount::initTestCase()
{
    // With test mode on, QStandardPaths points at test locations rather than the user's own.
    QStandardPaths::setTestModeEnabled(true);
    m_log = std::make_unique<LogCapture>(LogCapture::Everything);
    // Known before any test runs; tokens the fake issues are added per test in cleanup.
    m_secretsSeen << FakeCloudService::kClientSecret << FakeCloudService::kPassword;
}

void TestCloudAccount::init()
{
    // Each test function gets its own empty home so settings and data from one cannot leak into
    // the next.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_home->filePath("config"), m_home->filePath("data")));
    // Secrets are kept in memory only, with a new store for each test.
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    MemberSetting::getInstance()->clear();
    m_fake = std::make_unique<FakeCloudService>();
    QVERIFY(m_fake->listen());
    // Must come before makeClient: the client takes its base URL from this setting when built, as
    // the comparison below checks.
    CommonSettingController::getInstance()->setCloudAccountUrl(m_fake->baseUrl().toString());
    m_pending.clear();
    m_effects.clear();
    m_marks.clear();
    makeClient();
    QCOMPARE(m_client->baseUrl(), m_fake->baseUrl());
}

void TestCloudAccount::makeClient()
{
    m_client = std::make_unique<CloudAccountClient>();
    // Retries are queued in m_pending rather than timed, so a test decides when time passes and
    // can read the requested delay.
    m_client->setRetryScheduler([this](int delayMs, QObject *context, std::function<void()> action) {
        m_pending.append({ delayMs, context, std::move(action) });
    });
    CloudAccountClient *c = m_client.get();
    // Records the three user attributes of every request once its reply finishes; builderRequests
    // compares the first entry with its marks column.
    connect(c->networkAccessManager(), &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
        const QNetworkRequest r = reply->request();
        m_marks.append({ r.attribute(QNetworkRequest::User), r.attribute(QNetworkRequest::Attribute(1001)),
            r.attribute(QNetworkRequest::Attribute(1002)) });
    });
    // Each handler maps one signal to a short text so tests can compare whole sequences such as
    // restart timer, token Quorvex, status 1, enter.
    connect(c, &CloudAccountClient::updateMembershipSettingProfile, this,
        [this](const Profile &p) { m_effects << "profile " + p.email; });
    connect(c, &CloudAccountClient::updateMembershipSettingAccountList, this,
        [this](const QList<AccountInfo> &list, const QString &loginType) {
            m_effects << QString("list %1 %2").arg(list.size()).arg(loginType);
        });
    connect(c, &CloudAccountClient::removeAccountFromMembershipSetting, this,
        [this](const AccountInfo &a) { m_effects << "remove " + a.id; });
    connect(c, &CloudAccountClient::updateMembershipSettingStatus, this,
        [this](int status) { m_effects << QString("status %1").arg(status); });
    connect(c, &CloudAccountClient::updateMembershipSettingToken, this,
        [this](const AccessTokenInfo &info) { m_effects << "token " + info.loginType; });
    connect(c, &CloudAccountClient::showLoginErrorMsg, this, [this] { m_effects << "login error"; });
    connect(c, &CloudAccountClient::restartTokenRefreshTimer, this, [this] { m_effects << "restart timer"; });
    connect(c, &CloudAccountClient::stopTokenRefreshTimer, this, [this] { m_effects << "stop timer"; });
    // The bool goes through arg as 1 or 0, hence the gate 1 texts the sign-out and refresh tests
    // wait for.
    connect(c, &CloudAccountClient::accountLoginCheckRequested, this,
        [this](bool force) { m_effects << QString("gate %1").arg(force); });
    connect(c, &CloudAccountClient::enterApplication, this, [this] { m_effects << "enter"; });
    connect(c, &CloudAccountClient::openUrl, this, [this](const QUrl &url) { m_effects << "open " + url.path(); });
}

void TestCloudAccount::cleanup()
{
    // Taken before m_fake is destroyed, since the fake holds the secrets it issued.
    m_secretsSeen << m_fake->issuedSecrets();
    // Torn down in order: subscriber, hub, client, fake service, then the temporary home.
    m_subscriber.reset();
    m_hub.reset();
    m_client.reset();
    m_fake.reset();
    m_home.reset();
}

void TestCloudAccount::cleanupTestCase()
{
    const QStringList lines = m_log->lines();
    QVERIFY(lines.size() > 50); // the capture did see the traffic
    // Every gathered secret is checked against every captured line of the whole run; a single
    // match fails with that line.
    for (const QString &secret : qAsConst(m_secretsSeen)) {
        for (const QString &line : lines)
            QVERIFY2(!line.contains(secret), qPrintable("a secret reached the log: " + line));
    }
    m_log.reset();
}

void TestCloudAccount::fire()
{
    // A test fires only a retry it has first waited for with waitPending.
    QVERIFY(!m_pending.isEmpty());
    const Pending p = m_pending.takeFirst();
    // The entry is removed either way; when the guarded context is gone, nothing runs.
    if (p.context)
        p.action();
}

void TestCloudAccount::signIn()
{
    // Uses the fake's right password, so the chain ends in the enter effect.
    m_client->doQuorvexLogin(FakeCloudService::kEmail, FakeCloudService::kPassword);
    QVERIFY(waitFor("enter"));
    // Later comparisons see only what the tested call causes.
    m_effects.clear();
}

void TestCloudAccount::subscribeHub()
{
    m_hub = std::make_unique<RemoteCommandController>();
    QVERIFY(m_hub->init());
    m_subscriber = std::make_unique<HubTestClient>();
    // Connects to the hub at the address the device attributes give.
    QVERIFY(m_subscriber->open(KdOrvelAttr::getInstance()->hubUrl()));
    // Subscribes to the login status and CDN token subjects, which carry the login, logout,
    // account-list and token pushes the tests read.
    const QJsonObject answer = m_subscriber->request({ { "task", "remote.command.subscribe.subjects" },
        { "subjects", QJsonArray { "remote.subject.login.status", "remote.subject.cdn.token.updated" } } });
    QVERIFY(answer.contains("success"));
    // Set after the subscription, so no push the tests await can go out before the subscriber
    // listens.
    m_client->setCommandHub(m_hub.get());
}

// Requests --------------------------------------------------------------------------

void TestCloudAccount::builderRequests_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("method"); // empty: refused
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    // The type, then the first two arguments the builder records on the request; empty when
    // refused.
    QTest::addColumn<QVariantList>("marks");

    // Prefix of every form body: the client id and secret.
    const QByteArray client = "client_id=" + FakeCloudService::kClientId.toLatin1()
        + "&client_secret=" + FakeCloudService::kClientSecret.toLatin1();
    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray none;
    // doRequestId(3, true, false) marks its request with type 1 and its first two arguments,
    // giving marks 1, 3, true.
    QTest::newRow("1 request id") << "1" << QByteArray("POST") << QByteArray("/api/v2/qrv/authentication/request/id/")
                                  << none << form << client << QVariantList { 1, 3, true };
    // The id r 1+ is percent-encoded into one path segment: the space as %20 and the plus as %2B.
    QTest::newRow("2 link check") << "2" << QByteArray("GET")
                                  << QByteArray("/api/v2/qrv/authentication/request/id/check/r%201%2B/") << none << none
                                  << none << QVariantList { 2, QVariant(), QVariant() };
    // An id holding slashes, ../x/y, is refused rather than sent as further path segments.
    QTest::newRow("2 id with slash refused") << "2/" << none << none << none << none << none << QVariantList();
    QTest::newRow("3 profile") << "3" << QByteArray("GET") << QByteArray("/api/v2/qrv/user/")
                               << QByteArray("Bearer tok") << none << none
                               << QVariantList { 3, QVariant(), QVariant() };
    QTest::newRow("3 empty token refused") << "3-" << none << none << none << none << none << QVariantList();
    // Unlike the profile row, the list builder still sends with an empty token, as a bare Bearer
    // header.
    QTest::newRow("4 list with an empty token")
        << "4-" << QByteArray("GET") << QByteArray("/api/v2/qrv/platform/accounts/") << QByteArray("Bearer ") << none
        << none << QVariantList { 4, QVariant(), QVariant() };
    // Unlink records the account id as its second mark.
    QTest::newRow("5 unlink") << "5" << QByteArray("DELETE") << QByteArray("/api/v2/qrv/platform/accounts/yt-1/")
                              << QByteArray("Bearer tok") << none << none << QVariantList { 5, "yt-1", QVariant() };
    QTest::newRow("5 empty token refused") << "5-" << none << none << none << none << none << QVariantList();
    QTest::newRow("5 id .. refused") << "5.." << none << none << none << none << none << QVariantList();
    // The plus in ref+1 is sent as %2B in the form body, so the service does not read it as a
    // space.
    QTest::newRow("6 revoke") << "6" << QByteArray("POST") << QByteArray("/api/v2/qrv/token/revoke/")
                              << QByteArray("Bearer tok") << form << client + "&refresh_token=ref%2B1"
                              << QVariantList { 6, QVariant(), QVariant() };
    QTest::newRow("6 empty token refused") << "6-" << none << none << none << none << none << QVariantList();
    QTest::newRow("7 refresh") << "7" << QByteArray("POST") << QByteArray("/api/v2/qrv/token/refresh/")
                               << QByteArray("Bearer tok") << form << client + "&refresh_token=ref%2B1"
                               << QVariantList { 7, QVariant(), QVariant() };
    // The bearer here is the member token set at the top of builderRequests, not an argument; the
    // body lists the account id in indented JSON.
    QTest::newRow("8 linked-account token")
        << "8" << QByteArray("POST") << QByteArray("/api/v2/qrv/platform/accounts/refresh/")
        << QByteArray("Bearer member-token") << QByteArray("application/json")
        << QByteArray("{\n    \"accounts_id\": [\n        \"abc\"\n    ]\n}\n")
        << QVariantList { 8, QVariant(), QVariant() };
    // The email's @ and the password's plus, space and ampersand are all percent-encoded, so no
    // character can split or alter a form field.
    QTest::newRow("9 sign-in, + encoded") << "9" << QByteArray("POST") << QByteArray("/api/v2/qrv/login/") << none
                                          << form << client + "&email=member%40example.com&password=pa%2Bss%20word%261"
                                          << QVariantList { 9, QVariant(), QVariant() };
    QTest::newRow("10 facebook check") << "10" << QByteArray("GET")
                                       << QByteArray("/api/v2/qrv/authentication/request/id/check/rid/") << none << none
                                       << none << QVariantList { 10, QVariant(), QVariant() };
}

void TestCloudAccount::builderRequests()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, authorization);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QVariantList, marks);

    // Gives row 8 a known member token to send.
    AccessTokenInfo member;
    member.accessToken = "member-token";
    MemberSetting::getInstance()->setTokenInfo(member);
    CloudAccountClient *c = m_client.get();
    // Keys match the call column; each lambda makes one builder call with fixed arguments.
    const std::map<QString, std::function<void()>> calls {
        { "1", [c] { c->doRequestId(3, true, false); } },
        { "2", [c] { c->doCheckAddAccount("r 1+"); } },
        { "2/", [c] { c->doCheckAddAccount("../x/y"); } },
        { "3", [c] { c->doRequestProfile("tok", false); } },
        { "3-", [c] { c->doRequestProfile("", false); } },
        { "4-", [c] { c->doRequestCdnList(""); } },
        { "5", [c] { c->doRemoveAccount("tok", "yt-1", false); } },
        { "5-", [c] { c->doRemoveAccount("", "yt-1", false); } },
        { "5..", [c] { c->doRemoveAccount("tok", "..", false); } },
        { "6", [c] { c->doRevokeToken("tok", "ref+1", false); } },
        { "6-", [c] { c->doRevokeToken("", "ref+1", false); } },
        { "7", [c] { c->doRefreshToken("tok", "ref+1", false); } },
        { "8", [c] { c->doRefreshCdnAccountToken("abc"); } },
        { "9", [c] { c->doQuorvexLogin(FakeCloudService::kEmail, FakeCloudService::kPassword); } },
        { "10", [c] { c->doCheckFacebookLogin("rid", false); } },
    };
    // Cleared just before the call so the first captured line belongs to this builder.
    m_log->clear();
    calls.at(call)();
    // The builder's line comes first, also before a refusal.
    const QStringList lines = m_log->lines();
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.first().startsWith("[void MainController::do"), qPrintable(lines.first()));

    // One reply if the row sends, none if refused; checked at once, before any event loop runs.
    QCOMPARE(liveReplies(), method.isEmpty() ? 0 : 1);
    if (method.isEmpty())
        return;
    // Waits for the fake to receive the request; only the first one is examined.
    QVERIFY(waitUntil([&] { return !m_fake->http().requests().isEmpty(); }));
    const FakeHttpRequest r = m_fake->http().requests().first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.path.toLatin1(), path);
    QCOMPARE(r.header("authorization"), authorization);
    QCOMPARE(r.header("content-type"), contentType);
    QCOMPARE(r.body, body);
    // Finished replies are recorded asynchronously by the handler in makeClient.
    QVERIFY(waitUntil([&] { return !m_marks.isEmpty(); }));
    QCOMPARE(m_marks.first(), marks);
}

void TestCloudAccount::refusedWhileInFlight_data()
{
    // Type numbers as the client takes them in isQueryApiRunning; route is the fake's route name
    // the request hits.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("refused");
    QTest::newRow("1") << 1 << "requestId" << true;
    QTest::newRow("2 never refused") << 2 << "check" << false;
    QTest::newRow("3") << 3 << "profile" << true;
    QTest::newRow("5") << 5 << "removeAccount" << true;
    QTest::newRow("6") << 6 << "revoke" << true;
    QTest::newRow("10") << 10 << "check" << true;
}

void TestCloudAccount::refusedWhileInFlight()
{
    QFETCH(int, type);
    QFETCH(QString, route);
    QFETCH(bool, refused);
    CloudAccountClient *c = m_client.get();
    auto send = [c, type](bool retry) {
        switch (type) {
        case 1:
            c->doRequestId(1, true, retry);
            break;
        case 2:
            c->doCheckAddAccount("rid", retry);
            break;
        case 3:
            c->doRequestProfile("tok", retry);
            break;
        case 5:
            c->doRemoveAccount("tok", "yt-1", retry);
            break;
        case 6:
            c->doRevokeToken("tok", "ref", retry);
            break;
        case 10:
            c->doCheckFacebookLogin("rid", retry);
            break;
        }
    };
    // The hanging fault keeps the first request open, so the client still counts its type as
    // running.
    FakeHttpFault hang;
    hang.hang = true;
    m_fake->http().setFault(route, hang);

    send(false);
    QVERIFY(waitUntil([&] { return m_fake->http().requestCount(route) == 1; }));
    QVERIFY(c->isQueryApiRunning(type));
    send(false);
    // A user call while its type is in flight is refused, except the add-account check (type 2),
    // which sends a second request.
    QCOMPARE(liveReplies(), refused ? 1 : 2);
    send(true); // the handler's retry always goes out
    // Refused types go 1 live reply, still 1 after the second call, 2 after the retry; type 2 goes
    // 1, 2, 3.
    const int expected = refused ? 2 : 3;
    QCOMPARE(liveReplies(), expected);
    QVERIFY(waitUntil([&] { return m_fake->http().requestCount(route) == expected; }));
}

void TestCloudAccount::unusableAddressSendsNothing_data()
{
    QTest::addColumn<QString>("base");
    QTest::newRow("none configured") << "";
    QTest::newRow("http to another host") << "http://account.example";
    QTest::newRow("another scheme") << "ftp://127.0.0.1/";
}

void TestCloudAccount::unusableAddressSendsNothing()
{
    QFETCH(QString, base);
    // Set before makeClient, since the client reads the address when built.
    CommonSettingController::getInstance()->setCloudAccountUrl(base);
    makeClient();
    m_log->clear();
    m_client->doQuorvexLogin(FakeCloudService::kEmail, FakeCloudService::kPassword);
    m_client->doRequestProfile("tok", false);
    QVERIFY(m_client->networkAccessManager()->findChildren<QNetworkReply *>().isEmpty());
    // Both builders refuse with one warning each, and the fake sees no request.
    QCOMPARE(m_log->lines(QtWarningMsg).size(), 2); // one line per builder
    QCOMPARE(m_fake->http().requests().size(), 0);
}

void TestCloudAccount::redirectsStayOnTheOrigin()
{
    // The profile request follows redirects, but its bearer token must not leave the origin.
    FakeHttpServer elsewhere;
    // A second server on another port stands for a foreign origin.
    QVERIFY(elsewhere.listen());
    // Answers any path with a profile, so a followed redirect would show up as a profile e effect.
    elsewhere.addRoute("profile", "GET", "/.*", [](const FakeHttpRequest &) {
        return FakeHttpResponse::json(QJsonObject { { "id", 1 }, { "username", "u" }, { "email", "e" } });
    });
    const QByteArray away = elsewhere.baseUrl().toEncoded() + "/api/v2/qrv/user/";
    // The fake's profile route now sends the client to the other server's address.
    m_fake->http().overrideRoute(
        "profile", [away](const FakeHttpRequest &) { return FakeHttpResponse::redirect(away); });
    signIn();
    m_client->doRequestProfile(MemberSetting::getInstance()->getTokenInfo().accessToken, false);
    QVERIFY(waitPending(1)); // not followed: a failure, retried later
    // Neither the request nor its token reached the other server.
    QCOMPARE(elsewhere.requests().size(), 0);
    QVERIFY(!m_effects.contains("profile e"));

    // Within the origin it is followed.
    m_fake->http().addRoute("moved", "GET", "/moved/", [](const FakeHttpRequest &) {
        return FakeHttpResponse::json(QJsonObject { { "id", 1 }, { "username", "u" }, { "email", "same@x" } });
    });
    const QByteArray here = m_fake->baseUrl().toEncoded() + "/moved/";
    m_fake->http().overrideRoute(
        "profile", [here](const FakeHttpRequest &) { return FakeHttpResponse::redirect(here); });
    // Fires the retry queued after the refused redirect; this time the redirect stays on the
    // fake's host and port.
    fire();
    QVERIFY(waitFor("profile same@x"));
    // The bearer header was kept on the followed hop.
    QCOMPARE(m_fake->http().requests("moved").first().header("authorization").left(7), QByteArray("Bearer "));
}

// Replies ---------------------------------------------------------------------------

void TestCloudAccount::emailSignIn_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("reply"); // empty: the fake's own answer
    QTest::addColumn<QStringList>("effects");
    QTest::addColumn<bool>("stored");
    // Right password: timer restarted, token stored as Quorvex, status 1, then the application
    // entered, in that order.
    QTest::newRow("right password") << FakeCloudService::kPassword << QByteArray()
                                    << QStringList { "restart timer", "token Quorvex", "status 1", "enter" } << true;
    QTest::newRow("wrong password") << "nope" << QByteArray() << QStringList { "login error" } << false;
    // A reply carrying only account_id counts as a failed sign-in.
    QTest::newRow("account_id alone") << "x" << QByteArray(R"({"account_id":"a"})") << QStringList { "login error" }
                                      << false;
    // Every other field present but an empty access token: still refused and nothing stored.
    QTest::newRow("empty access token")
        << "x" << QByteArray(R"({"access_token":"","refresh_token":"r","expires_in":1,"user_id":1,"email":"e"})")
        << QStringList { "login error" } << false;
    // The service's answers are small: a larger one is refused before it is held whole.
    QTest::newRow("a right answer padded past the cap")
        << "x"
        << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":1,"user_id":1,"email":"e"})")
            + QByteArray(3 * 1024 * 1024, ' ')
        << QStringList { "login error" } << false;
}

void TestCloudAccount::emailSignIn()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, effects);
    QFETCH(bool, stored);
    // With an empty reply column the fake's own login route answers.
    if (!reply.isEmpty())
        m_fake->http().overrideRoute(
            "login", [reply](const FakeHttpRequest &) { return FakeHttpResponse::text(reply); });
    m_client->doQuorvexLogin(FakeCloudService::kEmail, password);
    // Waits for the last expected effect, then requires the whole list to match exactly, so no
    // extra or reordered signal passes.
    QVERIFY(waitFor(effects.last()));
    QCOMPARE(m_effects, effects);
    // Read back from the common settings, which hold a token only after a successful sign-in.
    const AccessTokenInfo saved = CommonSettingController::getInstance()->getAccessTokenInfo();
    QCOMPARE(!saved.accessToken.isEmpty(), stored);
    if (stored) {
        QCOMPARE(saved, MemberSetting::getInstance()->getTokenInfo());
        QCOMPARE(saved.loginType, QString("Quorvex"));
        // The fake member's user id, carried into the saved token.
        QCOMPARE(saved.userId, QString("10234"));
        QVERIFY(m_fake->isAccessTokenValid(saved.accessToken));
    }
}

void TestCloudAccount::facebookSignInPollsOneChain()
{
    // Starts a Facebook sign-in as the first of two clicks.
    m_client->doRequestId(AccountInfo::FACEBOOK, true, false);
    // The client opens the authorize page for the new request id.
    QVERIFY(waitFor("open /api/v2/qrv/authorize"));
    QVERIFY(waitPending(1)); // the first check: not finished in the browser yet
    // The first check is answered as not yet confirmed, and a recheck is queued for 3000 ms later.
    QCOMPARE(m_pending.first().delayMs, 3000);
    QCOMPARE(m_fake->http().requestCount("check"), 1);
    const QString firstId = m_fake->lastRequestId();

    // A second click once the first reply is handled: a new id, but no second chain.
    m_client->doRequestId(AccountInfo::FACEBOOK, true, false);
    // Both the fake and the client must hold the new id before the counts below are checked.
    QVERIFY(waitUntil([&] { return m_fake->lastRequestId() != firstId && m_client->requestId() != firstId; }));
    // Still one check request and one queued retry: the second click started no polling chain of
    // its own.
    QCOMPARE(m_fake->http().requestCount("check"), 1);
    QCOMPARE(m_pending.size(), 1);

    // The running chain follows the newest id; confirming it signs in.
    m_fake->confirm(m_fake->lastRequestId());
    // The one queued check now asks about the newest id, as the path capture of the last check
    // shows.
    fire();
    QVERIFY(waitFor("enter"));
    QCOMPARE(m_fake->http().requests("check").last().captures.first(), m_fake->lastRequestId());
    // Effects before restart timer come from the polling; from there the sign-in sequence must be
    // exact.
    QCOMPARE(m_effects.mid(m_effects.indexOf("restart timer")),
        QStringList({ "restart timer", "token Facebook", "status 1", "enter" }));
    QCOMPARE(CommonSettingController::getInstance()->getAccessTokenInfo().loginType, QString("Facebook"));
    // A confirmed check queues no further retry.
    QVERIFY(m_pending.isEmpty());
}

void TestCloudAccount::linkingListsTheNewAccount()
{
    signIn();
    subscribeHub();
    QUrl page;
    // Keeps the last opened URL so the test can visit it as a browser would.
    connect(m_client.get(), &CloudAccountClient::openUrl, this, [&](const QUrl &url) { page = url; });
    m_client->doRequestId(AccountInfo::TWITCH, true, false);
    // The first link check has been answered and a recheck queued.
    QVERIFY(waitPending(1));
    const QUrlQuery query(page);
    QCOMPARE(page.path(), QString("/api/v2/qrv/authorize/"));
    QCOMPARE(query.queryItemValue("request_type"), QString("qrv_twitch_account"));
    // The page carries the member's access token in its query, so the service knows whose account
    // to link.
    QCOMPARE(query.queryItemValue("token"), MemberSetting::getInstance()->getTokenInfo().accessToken);

    // The member finishes in the browser.
    QNetworkAccessManager browser;
    // A separate manager stands in for the browser and shares nothing with the client's.
    std::unique_ptr<QNetworkReply> visit(browser.get(QNetworkRequest(page)));
    QVERIFY(waitUntil([&] { return visit->isFinished(); }));
    QCOMPARE(visit->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // Confirms, on the fake's side, the id the client is polling.
    m_fake->confirm(m_client->requestId());
    fire();
    // Two accounts now: the one the fake member already had plus the new Twitch one.
    QVERIFY(waitFor("list 2 Quorvex"));
    QCOMPARE(MemberSetting::getInstance()->getAccountCount(AccountInfo::TWITCH), 1);
    QVERIFY(m_client->cdnListReceived());
    // The refreshed list is pushed to hub subscribers as a QueryMemberCdnList success.
    QCOMPARE(nextPush(),
        QJsonObject({ { "task", "remote.command.query.login" },
            { "success", QJsonObject { { "type", "QueryMemberCdnList" } } } }));
}

void TestCloudAccount::linkingIsAgreedOnThePage_data()
{
    QTest::addColumn<QString>("changed"); // the form field sent otherwise than the page has it
    QTest::addColumn<bool>("linked");
    QTest::newRow("the page's own form") << QString() << true;
    // Changing any hidden field makes the post no longer match the page's request, so the service
    // answers 403.
    QTest::newRow("another state") << "state" << false;
    QTest::newRow("another request id") << "request_id" << false;
}

// A person agrees on the page the browser opens: its form, sent as a browser sends it, confirms
// the link, and the client's next check finds it; a form not of that page's request confirms
// nothing.
void TestCloudAccount::linkingIsAgreedOnThePage()
{
    QFETCH(QString, changed);
    QFETCH(bool, linked);
    // The Twitch account linked on the page streams on these pages: its keys find them listed.
    const QUrl chat("https://pages.example/popout/chat");
    const QUrl follower("https://pages.example/fixture/followers");
    // Set before sign-in so the account linked below is listed with these pages.
    m_fake->setLinkedTwitchPages(chat, follower);
    signIn();
    subscribeHub();
    QUrl page;
    connect(m_client.get(), &CloudAccountClient::openUrl, this, [&](const QUrl &url) { page = url; });
    m_client->doRequestId(AccountInfo::TWITCH, true, false);
    QVERIFY(waitPending(1));
    QNetworkAccessManager browser;
    std::unique_ptr<QNetworkReply> visit(browser.get(QNetworkRequest(page)));
    QVERIFY(waitUntil([&] { return visit->isFinished(); }));
    QCOMPARE(visit->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const QString html = QString::fromUtf8(visit->readAll());
    // The page must hold one post form with a submit button; its action and inner markup are
    // captured.
    const QRegularExpressionMatch form
        = QRegularExpression("<form method=\"post\" action=\"([^\"]+)\">(.*)</form>").match(html);
    QVERIFY2(form.hasMatch() && form.captured(2).contains("<button type=\"submit\">"), qPrintable(html));
    QUrlQuery fields;
    auto input = QRegularExpression("<input type=\"hidden\" name=\"([^\"]+)\" value=\"([^\"]*)\">")
                     .globalMatch(form.captured(2));
    while (input.hasNext()) {
        const QRegularExpressionMatch field = input.next();
        // Each hidden input is copied as it stands, except the changed one, whose value v is sent
        // as xv.
        fields.addQueryItem(
            field.captured(1), field.captured(1) == changed ? "x" + field.captured(2) : field.captured(2));
    }
    // Confirms the form carried the client's request id, prefixed only in the request_id row.
    QCOMPARE(fields.queryItemValue("request_id"),
        changed == "request_id" ? "x" + m_client->requestId() : m_client->requestId());
    // The action is resolved against the page URL, so a relative action posts back to the same
    // service.
    QNetworkRequest send(page.resolved(QUrl(form.captured(1))));
    send.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // Posted form-encoded, as a browser submits a form.
    std::unique_ptr<QNetworkReply> agreed(browser.post(send, fields.toString(QUrl::FullyEncoded).toUtf8()));
    QVERIFY(waitUntil([&] { return agreed->isFinished(); }));
    QCOMPARE(agreed->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), linked ? 200 : 403);
    // Runs the queued check, which either finds the link confirmed or queues another.
    fire();
    // What the Twitch keys ask for an account: the pages of its streams, as they read them.
    const QString token = MemberSetting::getInstance()->getTokenInfo().accessToken;
    // Asks the fake's related-URLs endpoint with the member token and returns its streams array,
    // empty when the account has none.
    const auto relatedStreams = [&](const QString &id) {
        QNetworkRequest ask(QUrl(m_fake->baseUrl().toString() + "/api/v2/qrv/related/urls/" + id + "/"));
        ask.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        std::unique_ptr<QNetworkReply> reply(browser.get(ask));
        waitUntil([&] { return reply->isFinished(); });
        return QJsonDocument::fromJson(reply->readAll()).object().value("streams").toArray();
    };
    // An account linked otherwise (by its service) lists no stream here.
    QCOMPARE(relatedStreams("yt-1"), QJsonArray());
    if (linked) {
        QVERIFY(waitFor("list 2 Quorvex"));
        QCOMPARE(MemberSetting::getInstance()->getAccountCount(AccountInfo::TWITCH), 1);
        // The newest linked account on the fake's side is the one just agreed.
        const FakeCloudService::LinkedAccount account = m_fake->member().accounts.last();
        QCOMPARE(account.provider, QString("TWITCH"));
        // Its streams are the chat and follower pages set before sign-in, marked active.
        QCOMPARE(relatedStreams(account.id),
            QJsonArray { FakeCloudService::stream("active", chat.toString(), follower.toString()) });
        // Pressed again (the browser's back): nothing more is linked.
        std::unique_ptr<QNetworkReply> again(browser.post(send, fields.toString(QUrl::FullyEncoded).toUtf8()));
        QVERIFY(waitUntil([&] { return again->isFinished(); }));
        QCOMPARE(again->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 403);
        // Still two: the repeated post added no account.
        QCOMPARE(m_fake->member().accounts.size(), 2);
        // Unlinked, it streams no more.
        m_client->doRemoveAccount(token, account.id, false);
        QVERIFY(waitFor("remove " + account.id));
        QCOMPARE(relatedStreams(account.id), QJsonArray());
        return;
    }
    // Still pending: the client checks again later.
    QVERIFY(waitPending(1));
    // Only the account the fake member had from the start; none is counted locally.
    QCOMPARE(m_fake->member().accounts.size(), 1);
    QCOMPARE(MemberSetting::getInstance()->getAccountCount(AccountInfo::TWITCH), 0);
    QCOMPARE(relatedStreams("twitch-1"), QJsonArray());
}

void TestCloudAccount::profileRetriesAfterThreeSeconds()
{
    signIn();
    // One 503 with a malformed body, after which the route answers normally.
    FakeHttpFault once;
    once.status = 503;
    once.badBody = true;
    once.times = 1;
    m_fake->http().setFault("profile", once);
    m_client->doRequestProfile(MemberSetting::getInstance()->getTokenInfo().accessToken, false);
    QVERIFY(waitPending(1));
    // The retry is queued for 3000 ms on the test clock.
    QCOMPARE(m_pending.first().delayMs, 3000);
    // The failed reply still counts while the retry waits: a user's request is refused.
    QVERIFY(m_client->isQueryApiRunning(CloudAccountClient::RequestProfile));
    const int live = liveReplies();
    // An unchanged live count shows the user's request was refused.
    m_client->doRequestProfile(MemberSetting::getInstance()->getTokenInfo().accessToken, false);
    QCOMPARE(liveReplies(), live);
    fire();
    QVERIFY(waitFor("profile " + FakeCloudService::kEmail));
    // The failed request and the fired retry.
    QCOMPARE(m_fake->http().requestCount("profile"), 2);
    QCOMPARE(MemberSetting::getInstance()->getProfile().id, QString("10234"));
}

void TestCloudAccount::unlinkPushesEvenWhenNotHeldLocally()
{
    signIn();
    subscribeHub();
    const QString token = MemberSetting::getInstance()->getTokenInfo().accessToken;
    m_client->doRequestCdnList(token);
    // Only yt-1, the fake member's own linked account, before removal.
    QVERIFY(waitFor("list 1 Quorvex"));
    QCOMPARE(nextPush().value("success").toObject().value("type"), QJsonValue("QueryMemberCdnList"));

    m_client->doRemoveAccount(token, "yt-1", false);
    QVERIFY(waitFor("remove yt-1"));
    // yt-1 was the only local row, so the local list is now empty.
    QCOMPARE(MemberSetting::getInstance()->getAccountList().size(), 0);
    QCOMPARE(nextPush().value("success").toObject().value("type"), QJsonValue("QueryDeleteAccount"));

    // The service knows an account the member record does not: no row goes, the push comes.
    m_fake->member().accounts.append({ "tw-9", "t@x", "T", "TWITCH", false });
    m_effects.clear();
    m_client->doRemoveAccount(token, "tw-9", false);
    QCOMPARE(nextPush().value("success").toObject().value("type"), QJsonValue("QueryDeleteAccount"));
    // No remove effect: the client holds no row for tw-9.
    QVERIFY(m_effects.isEmpty());

    // A refusal is only logged.
    m_client->doRemoveAccount(token, "gone", false);
    // The fake refuses the unknown id, and the client logs one warning.
    QVERIFY(waitUntil([&] { return m_log->lines(QtWarningMsg).filter("Delete account error").size() == 1; }));
    QVERIFY(m_pending.isEmpty());
}

void TestCloudAccount::signOut_data()
{
    QTest::addColumn<int>("status"); // fault status, 0 none
    // Points the client at a closed port instead of the fake.
    QTest::addColumn<bool>("offline");
    // Revoke requests expected in all before the local sign-out.
    QTest::addColumn<int>("attempts");
    QTest::newRow("revoked") << 0 << false << 1;
    // A handled 401 ends at once; a 503 or a closed port is retried up to the fifth attempt.
    QTest::newRow("token refused") << 401 << false << 1;
    QTest::newRow("service failing") << 503 << false << 5;
    QTest::newRow("offline") << 0 << true << 5;
}

void TestCloudAccount::signOut()
{
    QFETCH(int, status);
    QFETCH(bool, offline);
    QFETCH(int, attempts);
    signIn();
    subscribeHub();
    if (status) {
        FakeHttpFault fault;
        fault.status = status;
        fault.badBody = true;
        // Statuses under 500 are marked handled in the fake; 5xx faults are not.
        fault.handled = status < 500;
        m_fake->http().setFault("revoke", fault);
    }
    if (offline)
        m_client->setBaseUrl(closedPortUrl());

    const AccessTokenInfo info = MemberSetting::getInstance()->getTokenInfo();
    // Drops marks from signIn so only the revoke attempts are counted.
    m_marks.clear();
    m_client->doRevokeToken(info.accessToken, info.refreshToken, false);
    // For attempts = 5, four retries are fired, each queued at 3000 ms with no effect seen yet,
    // and the fifth finished reply leads to sign-out.
    for (int i = 1; i < attempts; ++i) {
        QVERIFY(waitPending(1));
        QCOMPARE(m_pending.first().delayMs, 3000);
        QVERIFY(m_effects.isEmpty());
        fire();
    }
    QVERIFY(waitFor("gate 1"));
    // One finished reply per attempt: e.g. 503 gives the first request plus four fired retries, 5
    // marks.
    QCOMPARE(m_marks.size(), attempts);
    // Whatever the service answered, the sign-out ends the same way: status 0, timer stopped,
    // login gate forced.
    QCOMPARE(m_effects, QStringList({ "status 0", "stop timer", "gate 1" }));
    QVERIFY(CommonSettingController::getInstance()->getAccessTokenInfo().accessToken.isEmpty());
    QCOMPARE(MemberSetting::getInstance()->getTokenInfo(), AccessTokenInfo());
    // Subscribers are told of the logout.
    QCOMPARE(nextPush(), QJsonObject({ { "task", "remote.command.query.logout" } }));
    // No retry outlives the final attempt.
    QVERIFY(m_pending.isEmpty());
}

void TestCloudAccount::tokenRefresh_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("offline");
    // Whether the sign-in survives the failed refresh.
    QTest::addColumn<bool>("kept");
    QTest::newRow("refreshed") << 0 << false << true;
    QTest::newRow("refused") << 401 << false << false;
    // A 200 whose body lacks the tokens counts as a refusal, like the 401.
    QTest::newRow("answer without tokens") << 200 << false << false;
    QTest::newRow("service failing") << 502 << false << true;
    QTest::newRow("offline") << 0 << true << true;
}

void TestCloudAccount::tokenRefresh()
{
    QFETCH(int, status);
    QFETCH(bool, offline);
    QFETCH(bool, kept);
    signIn();
    subscribeHub();
    const AccessTokenInfo before = CommonSettingController::getInstance()->getAccessTokenInfo();
    if (status) {
        FakeHttpFault fault;
        fault.status = status;
        fault.badBody = true;
        fault.handled = status < 500;
        // Fails the first two requests, so the third, after two fired retries, succeeds.
        fault.times = 2;
        m_fake->http().setFault("refresh", fault);
    }
    if (offline)
        m_client->setBaseUrl(closedPortUrl());
    // Called without the retry argument.
    m_client->doRefreshToken(before.accessToken, before.refreshToken);

    if (!status && !offline) {
        // On success the new token is pushed to subscribers as a CDN access-token update.
        QCOMPARE(nextPush().value("task"), QJsonValue("remote.command.update.CDN.access.token"));
        const AccessTokenInfo after = CommonSettingController::getInstance()->getAccessTokenInfo();
        QVERIFY(after.accessToken != before.accessToken);
        QCOMPARE(after.userId, before.userId);
        QCOMPARE(after.loginType, before.loginType);
        QCOMPARE(MemberSetting::getInstance()->getTokenInfo(), after);
        // Only token and status effects: no timer restart and no login gate.
        QCOMPARE(m_effects, QStringList({ "token Quorvex", "status 1" }));
        return;
    }
    if (!kept) {
        // Refused: tokens cleared and the forced login gate raised, with no retry.
        QVERIFY(waitFor("gate 1"));
        QVERIFY(CommonSettingController::getInstance()->getAccessTokenInfo().accessToken.isEmpty());
        QVERIFY(m_pending.isEmpty());
        return;
    }
    // No answer from the service: the sign-in stays and the refresh comes again, later each time.
    QVERIFY(waitPending(1));
    QCOMPARE(m_pending.first().delayMs, 3000);
    // The stored token is unchanged while the retry waits.
    QCOMPARE(CommonSettingController::getInstance()->getAccessTokenInfo(), before);
    fire();
    QVERIFY(waitPending(1));
    // The second wait doubles to 6000 ms.
    QCOMPARE(m_pending.first().delayMs, 6000);
    // Back on line (or the gateway mended): this one refreshes.
    m_client->setBaseUrl(m_fake->baseUrl());
    fire();
    QVERIFY(waitFor("status 1"));
    QVERIFY(CommonSettingController::getInstance()->getAccessTokenInfo().accessToken != before.accessToken);
    // No gate: the sign-in was never dropped.
    QVERIFY(!m_effects.contains("gate 1"));
}

void TestCloudAccount::linkedAccountTokenRefreshIsOnlyLogged()
{
    signIn();
    // yt-1 is an account the fake knows; nope is not.
    m_client->doRefreshCdnAccountToken("yt-1");
    QVERIFY(waitUntil([&] { return !m_log->lines().filter("refresh cdn account token scuess!").isEmpty(); }));
    m_client->doRefreshCdnAccountToken("nope");
    QVERIFY(waitUntil([&] { return !m_log->lines().filter("refresh cdn account token failed!").isEmpty(); }));
    // Success and failure both go only to the log: no client signal is emitted.
    QVERIFY(m_effects.isEmpty());
}

// Time-outs -------------------------------------------------------------------------

void TestCloudAccount::replyTimeoutAbortsOnlyRunningReplies()
{
    // Tests QReplyTimeout on its own, without the client.
    QNetworkAccessManager manager;
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.addRoute("slow", "GET", "/slow", [](const FakeHttpRequest &) { return FakeHttpResponse::text("x"); });
    server.addRoute("fast", "GET", "/fast", [](const FakeHttpRequest &) { return FakeHttpResponse::text("x"); });
    FakeHttpFault hang;
    hang.hang = true;
    server.setFault("slow", hang);

    std::unique_ptr<QNetworkReply> done(manager.get(QNetworkRequest(QUrl(server.baseUrl().toString() + "/fast"))));
    QVERIFY(waitUntil([&] { return done->isFinished(); }));
    // Attached to an already finished reply: it becomes the reply's child, deleted with it, and
    // starts no timer.
    auto *idle = new QReplyTimeout(done.get(), 10);
    QCOMPARE(idle->parent(), done.get());
    QVERIFY(idle->findChildren<QTimer *>().isEmpty());

    std::unique_ptr<QNetworkReply> stuck(manager.get(QNetworkRequest(QUrl(server.baseUrl().toString() + "/slow"))));
    QVERIFY(waitUntil([&] { return server.requestCount("slow") == 1; }));
    // Owned by stuck as its parent; after 50 ms it aborts the hanging reply.
    new QReplyTimeout(stuck.get(), 50);
    QVERIFY(waitUntil([&] { return stuck->isFinished(); }));
    // Aborting finishes a reply with OperationCanceledError.
    QCOMPARE(stuck->error(), QNetworkReply::OperationCanceledError);
}

void TestCloudAccount::hungRequestEndsAsTransportFailure()
{
    signIn();
    // A 100 ms transfer timeout, so the hanging profile request ends quickly.
    m_client->setTransferTimeout(100);
    FakeHttpFault hang;
    hang.hang = true;
    // Hangs only the first request; the retry gets a normal answer.
    hang.times = 1;
    m_fake->http().setFault("profile", hang);
    m_client->doRequestProfile(MemberSetting::getInstance()->getTokenInfo().accessToken, false);
    QVERIFY(waitPending(1)); // ended, judged a failure, and retried after the pause
    fire();
    QVERIFY(waitFor("profile " + FakeCloudService::kEmail));
}

void TestCloudAccount::hugeReplyIsRefused_data()
{
    QTest::addColumn<bool>("announced");
    QTest::newRow("1 GB, announced") << true;
    QTest::newRow("1 GB, without a length") << false;
}

void TestCloudAccount::hugeReplyIsRefused()
{
    QFETCH(bool, announced);
    // The fake generates a 1 GiB body (1LL << 30 bytes), with or without announcing its length.
    m_fake->http().overrideRoute(
        "login", [=](const FakeHttpRequest &) { return FakeHttpResponse::generated(1LL << 30, announced); });
    m_client->doQuorvexLogin(FakeCloudService::kEmail, FakeCloudService::kPassword);
    // Refused as a failed sign-in, whether the size is announced or only found while reading.
    QVERIFY(waitFor("login error"));
    QCOMPARE(m_effects, QStringList { "login error" });
    // The refused reply has been deleted.
    QCOMPARE(liveReplies(), 0);
}

void TestCloudAccount::longReplyIsLoggedAsAnExcerpt()
{
    signIn();
    // Saved so the sign-in's own lines are sliced off below.
    const int before = m_log->lines().size();
    m_fake->http().overrideRoute("profile",
        [](const FakeHttpRequest &) { return FakeHttpResponse::text(QByteArray(1024 * 1024, 'x'), 500, "text/html"); });
    m_client->doRequestProfile(MemberSetting::getInstance()->getTokenInfo().accessToken, false);
    QVERIFY(waitPending(1)); // judged a failure, with the body in the log
    const QStringList lines = m_log->lines().mid(before);
    // Part of the body reaches the log.
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString &l) { return l.contains("xxxxxxxx"); }));
    // Yet every line stays under 2048 characters, far below the 1 MiB body.
    for (const QString &line : lines)
        QVERIFY2(line.size() < 2048, qPrintable(QString("a log line of %1 characters").arg(line.size())));
}

// Builds a main with a QCoreApplication, no GUI, that runs every test slot.
QTEST_GUILESS_MAIN(TestCloudAccount)
#include "tst_cloudaccount.moc"
