/*
 * Checks SpotifyService's sign-in and token handling against a fake Spotify accounts and Web API,
 * a browser double and the QrvHttpServer redirect catcher. The browser test walks the whole flow:
 * login opens the authorize address, the catcher receives the redirect, the code is exchanged with
 * a PKCE verifier and a profile read ends the sign-in's work. Other tests cover failed or
 * cancelled sign-ins, the outcomes of a token refresh, start-up from a stored record, execute's
 * method table, bounded profile retries and the base-address check. Each test builds its own
 * service from a fresh Fixture, and cleanup fails any test whose log showed a token or a code.
 */
#include "SpotifyTestSupport.h"
#include "cloud/spotify/QrvHttpServer.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QUrlQuery>

using namespace SpotifyTest;

namespace {
// The configuration a signed-out service reports: the same six keys, each empty.
const QJsonObject kEmptyRecord { { "user id", "" }, { "user name", "" }, { "user email", "" }, { "access token", "" },
    { "refresh token", "" }, { "product", "" } };

QJsonObject configuration(const SpotifyService &service)
{
    // Turns getConfiguration's out-parameter into a return value so tests can compare records
    // inline.
    QJsonObject record;
    service.getConfiguration(record);
    return record;
}

// Runs login and returns what its completion got (once).
QJsonObject signIn(SpotifyService &service, int *calls = nullptr)
{
    QJsonObject result;
    int count = 0;
    // The completion captures result and count by reference, so login must run it before
    // returning; count is read right after, and tests check it is 1.
    service.login([&](const QJsonObject &r) {
        result = r;
        ++count;
    });
    if (calls)
        *calls = count;
    return result;
}
} // namespace

class TestSpotifySignIn : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void signInThroughTheBrowser();
    void noClientIdNoSignIn();
    void failedSignInSignsOut_data();
    void failedSignInSignsOut();
    void refresh_data();
    void refresh();
    void startUpWaitsForTheEventLoop_data();
    void startUpWaitsForTheEventLoop();
    void executeTable_data();
    void executeTable();
    void failedProfileReadsRetryBoundedly();
    void addressSettingsAreChecked_data();
    void addressSettingsAreChecked();

private:
    std::unique_ptr<Fixture> f;
};

void TestSpotifySignIn::init()
{
    f = std::make_unique<Fixture>();
}

void TestSpotifySignIn::cleanup()
{
    // Whatever a test did, no log line showed a token or a code.
    const QStringList leaks = f->leakedSecrets();
    if (QTest::currentTestFailed() && qEnvironmentVariableIsSet("SPOTIFY_TEST_LOG"))
        for (const QString &line : f->log.lines())
            fprintf(stderr, "  log: %s\n", qPrintable(line));
    f.reset();
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join('\n')));
}

void TestSpotifySignIn::signInThroughTheBrowser()
{
    auto service = f->makeService();
    service->init(QJsonObject());
    // Counts tokensDidChange so the test can see the tokens were stored at least once.
    QSignalSpy stored(service.get(), &SpotifyService::tokensDidChange);
    int calls = 0;
    // The browser reads the catcher's answer only after the sign-in has returned, as a busy
    // one may: the answer reaches it after the service is done with the redirect.
    f->browser->readCallbackWhen = [&calls] { return calls > 0; };
    const QJsonObject result = signIn(*service, &calls);

    QCOMPARE(calls, 1);
    // The completion's success object holds exactly the access and refresh tokens the fake
    // currently issues.
    QCOMPARE(result.value("success").toObject(),
        (QJsonObject {
            { "access token", f->fake.currentAccessToken() }, { "refresh token", f->fake.currentRefreshToken() } }));
    QVERIFY(service->oauthorized());
    QVERIFY(stored.size() >= 1);
    // The catcher's answer reaches the browser on its own connection, after the sign-in or not.
    QTRY_COMPARE(f->browser->callbackStatus, 200);
    QVERIFY(f->browser->callbackBody.contains("Login has been completed"));
    // After the sign-in the catcher is no longer listening.
    QVERIFY(!QrvHttpServer::getInstance()->isListening());

    // The address the browser got.
    QCOMPARE(f->browser->opened.size(), 1);
    const QUrl opened = f->browser->opened.first();
    QCOMPARE(opened.path(), QString("/authorize"));
    const QUrlQuery query(opened);
    QCOMPARE(query.queryItemValue("response_type"), QString("code"));
    QCOMPARE(query.queryItemValue("client_id"), f->fake.clientId());
    // Five scopes joined by spaces, compared fully decoded.
    QCOMPARE(query.queryItemValue("scope", QUrl::FullyDecoded),
        QString("user-read-private user-read-email user-modify-playback-state user-read-playback-state "
                "user-read-currently-playing"));
    const QUrl redirect(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    QCOMPARE(redirect.scheme(), QString("http"));
    QCOMPARE(redirect.host(), QString("127.0.0.1"));
    QCOMPARE(redirect.path(), QString("/callback"));
    QVERIFY(redirect.port() > 0);
    // The state is 32 lowercase hex characters.
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(query.queryItemValue("state")).hasMatch());
    QCOMPARE(query.queryItemValue("code_challenge_method"), QString("S256"));
    const QString challenge = query.queryItemValue("code_challenge");
    // The challenge is SHA-256 in base64url without padding: 32 bytes give 44 characters with one
    // '=', so 43 once it is left off.
    QCOMPARE(challenge.size(), 43);

    // The exchange: a form body bound to the same redirect, with the verifier of that challenge.
    const auto requests = f->fake.server().requests();
    // The first request to /api/token is the code exchange.
    const auto exchange = std::find_if(
        requests.begin(), requests.end(), [](const FakeHttpServer::Request &r) { return r.path == "/api/token"; });
    QVERIFY(exchange != requests.end());
    const QUrlQuery form = exchange->form();
    QCOMPARE(form.queryItemValue("grant_type"), QString("authorization_code"));
    // The exchange repeats the same redirect address that the authorize address carried.
    QCOMPARE(form.queryItemValue("redirect_uri", QUrl::FullyDecoded), redirect.toString());
    const QByteArray verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded).toLatin1();
    QCOMPARE(verifier.size(), 43);
    // Hashing the sent verifier must give back the challenge the browser saw.
    QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
        challenge);
    QVERIFY(!form.hasQueryItem("client_secret"));
    // Neither a code nor a secret ever travels in an address.
    for (const char *key : { "code", "client_secret", "refresh_token", "access_token", "code_verifier" })
        QVERIFY2(f->fake.requestsWithQueryKey(key).isEmpty(), key);

    // The profile read after the sign-in ends the sign-in's work.
    QCOMPARE(service->workPhase(), int(SpotifyService::LOGIN_IN_PROGRESS));
    QJsonObject profile;
    service->execute(QJsonObject { { "method", SpotifyMethod::kQueryUserProfile } }, profile);
    QCOMPARE(profile, (QJsonObject { { "success", true } }));
    QCOMPARE(service->workPhase(), 0);
    QCOMPARE(configuration(*service).value("user id").toString(), QString("fake-user"));
    QCOMPARE(configuration(*service).value("product").toString(), QString("premium"));
}

void TestSpotifySignIn::noClientIdNoSignIn()
{
    CommonSettingController::getInstance()->setSpotifyClientId(QString());
    auto service = f->makeService();
    service->init(QJsonObject());
    // Cleared so the single warning counted below comes from this login.
    f->log.clear();
    int calls = 0;
    QCOMPARE(signIn(*service, &calls), (QJsonObject { { "error", "Failed to Login !!" } }));
    QCOMPARE(calls, 1);
    // No client id means the browser is never opened and login fails at once.
    QVERIFY(f->browser->opened.isEmpty());
    QCOMPARE(f->log.lines(QtWarningMsg).size(), 1);
    QVERIFY(f->log.lines(QtWarningMsg).first().contains("client id"));
}

void TestSpotifySignIn::failedSignInSignsOut_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("cancel in the browser step") << "browser";
    QTest::newRow("cancel during the exchange") << "exchange";
    QTest::newRow("the user refuses") << "refused";
    QTest::newRow("the exchange is refused") << "bad code";
    QTest::newRow("the exchange answers too much") << "huge";
}

// Each row starts signed in and fails the new sign-in in one way; all must leave the service
// signed out, with the empty record and the catcher closed.
void TestSpotifySignIn::failedSignInSignsOut()
{
    QFETCH(QString, when);
    auto service = f->signedInService();
    QVERIFY(service->oauthorized()); // an account was signed in before

    if (when == "browser") {
        // The browser never returns to the catcher, so only the cancel 50 ms later ends the
        // sign-in.
        f->browser->mode = BrowserDouble::Stay;
        QTimer::singleShot(50, service.get(), [&] { service->cancelLogin(); });
    } else if (when == "exchange") {
        // The exchange's reply is delayed, and the cancel fires 20 ms after the token request
        // arrives, before that reply.
        f->fake.server().setFault("POST", "/api/token", { FakeHttpServer::Fault::Delay, 0, 300, 1 });
        connect(
            &f->fake.server(), &FakeHttpServer::requestReceived, service.get(), [&](const FakeHttpServer::Request &r) {
                if (r.path == "/api/token")
                    QTimer::singleShot(20, service.get(), [&] { service->cancelLogin(); });
            });
    } else if (when == "refused") {
        f->fake.setConsent(FakeSpotify::Deny);
    } else if (when == "huge") {
        // Tokens, but padded far past what a token answer can be: refused unread.
        f->fake.server().overrideRoute("POST /api/token", [](const FakeHttpRequest &) {
            FakeHttpResponse r = FakeHttpResponse::json(
                QJsonObject { { "access_token", "a" }, { "refresh_token", "r" }, { "expires_in", 3600 } });
            // A mebibyte of spaces is appended after a valid token body.
            r.body += QByteArray(1024 * 1024, ' ');
            return r;
        });
    } else {
        f->fake.setRotation(FakeSpotify::RotateRefreshToken);
        // The fake's client id changes just before the callback, so the exchange that follows is
        // refused.
        f->browser->beforeCallback = [&] { f->fake.setClientId("another-client-id-0000000000000000"); };
    }
    // Taken after signedInService's own token requests, so the check below sees only this
    // sign-in's.
    const int tokenRequestsBefore = f->fake.server().count("POST", "/api/token");

    int calls = 0;
    QCOMPARE(signIn(*service, &calls), (QJsonObject { { "error", "Failed to Login !!" } }));
    QCOMPARE(calls, 1);
    QVERIFY(!service->oauthorized());
    QCOMPARE(configuration(*service), kEmptyRecord);
    QVERIFY(!QrvHttpServer::getInstance()->isListening());
    // A cancel in the browser step and a refused consent both end before any exchange is sent.
    if (when == "browser" || when == "refused")
        QCOMPARE(f->fake.server().count("POST", "/api/token"), tokenRequestsBefore);
    if (when == "exchange") {
        // The reply that comes after the cancel is dropped unread.
        settle(400);
        QVERIFY(!service->oauthorized());
        QCOMPARE(configuration(*service), kEmptyRecord);
    }
}

void TestSpotifySignIn::refresh_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QJsonObject>("result");
    QTest::addColumn<bool>("authorised");
    QTest::addColumn<QString>("refreshTokenIs"); // "new", "old", "none"
    // How many /api/token requests the refresh sends: 0 when no refresh token is stored.
    QTest::addColumn<int>("requests");

    const QJsonObject success { { "success", true } };
    QTest::newRow("rotation stored") << "rotate" << success << true << "new" << 1;
    QTest::newRow("no refresh_token keeps the old") << "keep" << success << true << "old" << 1;
    QTest::newRow("an empty refresh_token")
        << "empty" << QJsonObject { { "error", "Empty refresh token" } } << false << "old" << 1;
    QTest::newRow("invalid_grant signs out")
        << "revoked" << QJsonObject { { "error", "invalid_grant" } } << false << "none" << 1;
    QTest::newRow("none stored") << "none stored" << QJsonObject { { "error", "No refresh token existed" } } << false
                                 << "none" << 0;
    // A time-out or a non-JSON answer keeps the service authorised and the old refresh token.
    QTest::newRow("time-out") << "hang" << QJsonObject { { "error", "Timeout" } } << true << "old" << 1;
    QTest::newRow("no JSON answer") << "html" << QJsonObject { { "error", false } } << true << "old" << 1;
}

void TestSpotifySignIn::refresh()
{
    QFETCH(QString, situation);
    QFETCH(QJsonObject, result);
    QFETCH(bool, authorised);
    QFETCH(QString, refreshTokenIs);
    QFETCH(int, requests);

    auto service = f->signedInService();
    QSignalSpy revoked(service.get(), &SpotifyService::authorizationRevoked);
    const QString old = configuration(*service).value("refresh token").toString();
    if (situation == "keep")
        f->fake.setRotation(FakeSpotify::KeepRefreshToken);
    else if (situation == "empty")
        f->fake.setRotation(FakeSpotify::EmptyRefreshToken);
    else if (situation == "revoked")
        f->fake.revokeGrants();
    else if (situation == "none stored")
        service->logout();
    else if (situation == "hang")
        f->fake.server().setFault("POST", "/api/token", { FakeHttpServer::Fault::Hang, 0, 0, 1 });
    else if (situation == "html")
        f->fake.server().setFault("POST", "/api/token", { FakeHttpServer::Fault::BadBody, 0, 0, 1 });
    // 300 ms bounds the wait on a hung refresh, so the hang row returns Timeout.
    service->setWaitTimeout(300);
    // Cleared so the request count covers the refresh alone.
    f->fake.server().clearRequests();

    QJsonObject got;
    // The result object is filled before execute returns, so it can be compared at once.
    service->execute(QJsonObject { { "method", SpotifyMethod::kUpdateTokens } }, got);
    QCOMPARE(got, result);
    QCOMPARE(service->oauthorized(), authorised);
    QCOMPARE(f->fake.server().count("POST", "/api/token"), requests);
    const QString now = configuration(*service).value("refresh token").toString();
    if (refreshTokenIs == "new") {
        QCOMPARE(now, f->fake.currentRefreshToken());
        QVERIFY(now != old);
    } else if (refreshTokenIs == "old") {
        QCOMPARE(now, old);
    } else {
        QVERIFY(now.isEmpty());
    }
    // authorizationRevoked fires only for invalid_grant, which also empties the stored record.
    QCOMPARE(revoked.size(), situation == "revoked" ? 1 : 0);
    if (situation == "revoked")
        QCOMPARE(configuration(*service), kEmptyRecord);
    // A failed refresh that keeps the account sets the interval to at least 1000 ms, so it is
    // retried on the back-off.
    if (situation == "hang" || situation == "html")
        QVERIFY(service->tokenRefreshInterval() >= 1000); // retried later, not on the next pass
}

void TestSpotifySignIn::startUpWaitsForTheEventLoop_data()
{
    QTest::addColumn<QString>("payload"); // "none", "no access token", "granted"
    QTest::addColumn<bool>("authorised");
    QTest::addColumn<int>("requests");
    QTest::newRow("without a payload") << "none" << false << 0;
    QTest::newRow("a payload without an access token") << "no access token" << false << 0;
    // A stored account sends one refresh and then one profile read.
    QTest::newRow("a stored account") << "granted" << true << 2; // refresh, then profile
}

void TestSpotifySignIn::startUpWaitsForTheEventLoop()
{
    QFETCH(QString, payload);
    QFETCH(bool, authorised);
    QFETCH(int, requests);

    QJsonObject record = f->grantedRecord();
    if (payload == "no access token")
        record.insert("access token", "");
    f->fake.server().clearRequests();
    auto service = f->makeService();
    f->log.clear();
    service->init(payload == "none" ? QJsonObject() : QJsonObject { { "payload", record } });
    // Nothing is sent while the owner is still being built.
    QCOMPARE(f->fake.server().requests().size(), 0);
    // The loop is running even before any request has gone out.
    QVERIFY(service->loopRunning());
    if (payload == "none")
        QVERIFY(f->log.lines().filter("[SpotifyService][InitWithoutPayload]").size() == 1);
    else
        QCOMPARE(configuration(*service).value("user id").toString(), QString("fake-user"));

    // The result is not checked: unauthorised rows never meet the condition and just spend the
    // 1000 ms.
    waitFor([&] { return service->oauthorized() && service->workPhase() == 0; }, 1000);
    // Five passes of 50 ms give the loop its chance to send anything more.
    for (int pass = 0; pass < 5; ++pass) {
        f->clock += 50;
        service->onServiceLoop();
    }
    QCOMPARE(service->oauthorized(), authorised);
    if (authorised) {
        QCOMPARE(f->fake.server().count("POST", "/api/token"), 1);
        QCOMPARE(f->fake.server().count("GET", "/v1/me"), 1);
    } else {
        QCOMPARE(f->fake.server().requests().size(), requests);
    }
}

void TestSpotifySignIn::executeTable_data()
{
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QJsonObject>("result");
    // execute leaves keys already in the output in place; unknown, missing or differently cased
    // methods add nothing.
    const QJsonObject untouched { { "kept", 1 } };
    QTest::newRow("seek has no handler") << QJsonObject { { "method", "method.seek" } } << untouched;
    QTest::newRow("currently playing has no handler")
        << QJsonObject { { "method", "method.query.currently.playing" } } << untouched;
    QTest::newRow("no method") << QJsonObject { { "params", QJsonObject() } } << untouched;
    QTest::newRow("case differs") << QJsonObject { { "method", "Method.Play" } } << untouched;
    // A known method that needs params, or a player query before any reply, adds an error beside
    // the existing key.
    QTest::newRow("transfer without params") << QJsonObject { { "method", "method.transfer.device" } }
                                             << QJsonObject { { "kept", 1 }, { "error", "Bad Parameters" } };
    QTest::newRow("player before any reply") << QJsonObject { { "method", "method.query.player" } }
                                             << QJsonObject { { "kept", 1 }, { "error", "Service is unavailable" } };
}

void TestSpotifySignIn::executeTable()
{
    QFETCH(QJsonObject, request);
    QFETCH(QJsonObject, result);
    auto service = f->makeService();
    // Never signed in, so no player reply has been seen.
    service->init(QJsonObject());
    QJsonObject got { { "kept", 1 } };
    service->execute(request, got);
    QCOMPARE(got, result);
}

void TestSpotifySignIn::failedProfileReadsRetryBoundedly()
{
    f->fake.server().setFault("GET", "/v1/me", { FakeHttpServer::Fault::Status, 500, 0, -1 });
    auto service = f->makeService();
    service->init(QJsonObject { { "payload", f->grantedRecord() } });
    // One first read plus kProfileRetries retries, then no more.
    const int expected = 1 + SpotifyService::kProfileRetries;
    QVERIFY(waitFor([&] { return f->fake.server().count("GET", "/v1/me") == expected; }));
    // 100 ms more without a new read shows the retries have stopped.
    settle(100);
    QCOMPARE(f->fake.server().count("GET", "/v1/me"), expected);
    QVERIFY(service->oauthorized()); // the refresh itself worked

    // The user-driven read of the explicit refresh command still goes out: with a parameter, that token.
    f->fake.server().clearFaults();
    QJsonObject got;
    // A refresh token given in params is sent in the form in place of the stored one; the fake
    // answers it with invalid_grant.
    service->execute(QJsonObject { { "method", SpotifyMethod::kUpdateTokens },
                         { "params", QJsonObject { { "refresh token", "given-refresh-token-1234" } } } },
        got);
    const auto requests = f->fake.server().requests();
    QCOMPARE(requests.last().form().queryItemValue("refresh_token"), QString("given-refresh-token-1234"));
    QCOMPARE(got, (QJsonObject { { "error", "invalid_grant" } }));
}

void TestSpotifySignIn::addressSettingsAreChecked_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("used");
    const QString fallback = "https://accounts.spotify.com";
    // An https address is kept with its trailing slash removed; http is kept only for the literal
    // 127.0.0.1.
    QTest::newRow("https") << "https://accounts.example.test/"
                           << "https://accounts.example.test";
    QTest::newRow("http to loopback") << "http://127.0.0.1:8123"
                                      << "http://127.0.0.1:8123";
    // http to any other host, including by the name localhost, another scheme or an empty setting
    // all give the fallback.
    QTest::newRow("http elsewhere") << "http://accounts.example.test" << fallback;
    QTest::newRow("http by the name localhost") << "http://localhost:8123" << fallback;
    QTest::newRow("another scheme") << "file:///etc/passwd" << fallback;
    QTest::newRow("empty") << "" << fallback;
}

void TestSpotifySignIn::addressSettingsAreChecked()
{
    QFETCH(QString, setting);
    QFETCH(QString, used);
    QCOMPARE(SpotifyService::checkedBaseUrl(setting, "https://accounts.spotify.com").toString(), used);
}

QTEST_GUILESS_MAIN(TestSpotifySignIn)
#include "tst_spotifysignin.moc"
