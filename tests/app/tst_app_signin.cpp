// The sign-in gate and the account flows as the running application has them, against the
// fake account service: which page the gate shows, the e-mail and Facebook sign-ins, account
// linking, sign-out and the periodic token refresh, the page a start ends on whatever the order
// of the account check, its answer, a late keyring and the console, with the browser recorded and the log
// checked for secrets.
#include "../core/LogCapture.h"
#include "../device/DeviceBench.h"
#include "../hub/HubTestClient.h"
#include "../settings/InterruptedStore.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "cloud/AccountInfo.h"
#include "cloud/CloudAccountClient.h"
#include "cloud/MemberSetting.h"
#include "device/KdOrvelAttr.h"
#include "emulator/FakeCloudService.h"
#include "hub/RemoteCommandController.h"
#include "platform/RecordingDesktopOpener.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/DialogTutorial.h"
#include "ui/cloud/WidgetLoading.h"
#include "ui/login/WidgetLoginAndSignUp.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

// The loading page of the application's window.
static WidgetLoading *loadingPage()
{
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *page = qobject_cast<WidgetLoading *>(widget))
            return page;
    return nullptr;
}

class TestSignIn : public QObject {
    Q_OBJECT
public:
    explicit TestSignIn(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void init();
    void gate_data();
    void gate();
    void startUpEndsOnItsPage_data();
    void startUpEndsOnItsPage();
    void emailSignInStoresTheTokensAndEnters();
    void refusedSignInShowsTheError();
    void facebookSignInThroughTheBrowser();
    void linkingOpensThePageWithTheToken_data();
    void linkingOpensThePageWithTheToken();
    void signOutReturnsToTheSignInPage();
    void theFormKeepsTheAddressNotThePassword_data();
    void theFormKeepsTheAddressNotThePassword();
    void periodicRefresh_data();
    void periodicRefresh();
    void logHoldsNoSecret();
    void cleanupTestCase();

private:
    CommonSettingController *settings() const { return m_app->settingController(); }
    int page() const { return m_app->uiController()->currentPageId(); }
    AccessTokenInfo storedTokens() const { return settings()->getAccessTokenInfo(); }
    QWidget *signInPage() const { return m_app->uiController()->widgetLoginAndSignUp(); }
    void storeValidTokens(const QString &loginType = QStringLiteral("Quorvex"));
    QVariantList loginList(const QString &email, const QString &password) const;
    int tutorials() const
    {
        int count = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            count += qobject_cast<DialogTutorial *>(widget) != nullptr;
        return count;
    }

    MainController *m_app;
    QTemporaryDir m_dir;
    FakeCloudService m_cloud;
    std::shared_ptr<RecordingDesktopOpener> m_browser;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<DeviceBench> m_bench;
    std::unique_ptr<HubTestClient> m_subscriber;
    QStringList m_requestIds; // handed out by the fake; not secrets of the member
};

void TestSignIn::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    // Every line of the run, debug ones too, for the secrets check at the end.
    m_log = std::make_unique<LogCapture>(LogCapture::Everything);
    QVERIFY(m_cloud.listen());
    m_browser = std::make_shared<RecordingDesktopOpener>();
    DesktopOpener::setInstance(m_browser);
    for (const int code : { 129, 100, 125 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->uiController());
    settings()->setCloudAccountUrl(m_cloud.baseUrl().toString());
    settings()->setCloudClientId(FakeCloudService::kClientId);
    settings()->setCloudClientSecret(FakeCloudService::kClientSecret);
    m_app->setDeviceCheckMs(60000);
    CloudAccountClient *client = m_app->accountClient();
    QVERIFY(client);
    client->setBaseUrl(m_cloud.baseUrl());
    client->setClientCredentials(FakeCloudService::kClientId, FakeCloudService::kClientSecret);
    // The 3000 ms waits between checks, shortened.
    client->setRetryScheduler([](int, QObject *context, std::function<void()> action) {
        QTimer::singleShot(20, context, std::move(action));
    });

    m_subscriber = std::make_unique<HubTestClient>();
    QVERIFY(m_subscriber->open(KdOrvelAttr::getInstance()->hubUrl()));
    const QJsonObject answer = m_subscriber->request({ { "task", "remote.command.subscribe.subjects" },
        { "subjects", QJsonArray { "remote.subject.login.status", "remote.subject.cdn.token.updated" } } });
    QVERIFY(answer.contains("success"));
}

void TestSignIn::init()
{
    m_browser->opened.clear();
    m_cloud.http().clearRequests();
    m_cloud.http().clearFaults();
}

void TestSignIn::storeValidTokens(const QString &loginType)
{
    const auto tokens = m_cloud.issueTokens();
    AccessTokenInfo info;
    info.accessToken = tokens.first;
    info.refreshToken = tokens.second;
    info.loginType = loginType;
    settings()->setAccessTokenInfo(info);
    MemberSetting::getInstance()->setTokenInfo(info);
}

QVariantList TestSignIn::loginList(const QString &email, const QString &password) const
{
    QVariantList list;
    for (int i = 0; i < 50; ++i)
        list << QVariant(QString());
    list[26] = email;
    list[27] = password;
    return list;
}

void TestSignIn::gate_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("console");
    QTest::addColumn<int>("expectedPage");
    // The console rows come last: the console stays open for the rest of the run.
    QTest::newRow("nothing stored") << false << true << false << false << 202;
    QTest::newRow("keep-login off") << true << false << false << false << 202;
    QTest::newRow("forced") << true << true << true << false << 202;
    QTest::newRow("let in, no console") << true << true << false << false << 204;
    QTest::newRow("let in, console") << true << true << false << true << 201;
    QTest::newRow("let in again, console") << true << true << false << true << 201;
}

void TestSignIn::gate()
{
    QFETCH(bool, stored);
    QFETCH(bool, keep);
    QFETCH(bool, force);
    QFETCH(bool, console);
    QFETCH(int, expectedPage);
    if (stored)
        storeValidTokens();
    else
        settings()->clearAccessTokenInfo();
    MemberSetting::getInstance()->setTokenInfo(AccessTokenInfo());
    settings()->setKeepAutoLogin(keep);
    if (console && !m_bench) {
        m_bench = std::make_unique<DeviceBench>();
        QCOMPARE(m_bench->initResult, 0);
        m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
        QVERIFY(m_app->isDeviceOpened());
        settings()->setFirstRun(true);
    }
    const int hintsBefore = tutorials();
    const bool firstRun = settings()->getFirstRun();
    m_cloud.http().clearRequests();
    m_app->setDeviceCheckMs(100);

    m_app->checkAccountLogin(force);
    QCOMPARE(page(), expectedPage);
    // The sign-in page shows the stored choice, whatever an earlier showing held.
    if (expectedPage == UiController::PAGE_LOGIN)
        QCOMPARE(signInPage()->findChild<QCheckBox *>("ckbAutoLogin")->isChecked(), keep);
    // The member record receives the stored record in every case.
    QCOMPARE(MemberSetting::getInstance()->getTokenInfo().accessToken, storedTokens().accessToken);
    const bool letIn = expectedPage != 202;
    if (letIn)
        QTRY_COMPARE(m_cloud.http().requestCount("refresh"), 1);
    QTest::qWait(letIn ? 0 : 100);
    QCOMPARE(m_cloud.http().requestCount("refresh"), letIn ? 1 : 0);
    // The tutorial hint: once, on the main page of a first run.
    QCOMPARE(tutorials() - hintsBefore, expectedPage == 201 && firstRun ? 1 : 0);
    if (expectedPage == 201)
        QVERIFY(!settings()->getFirstRun());
    // The wait for a console: without one the connect page follows, with one nothing.
    if (expectedPage == 204) {
        QTRY_COMPARE(page(), int(UiController::PAGE_ORVEL_INFO));
    } else {
        QTest::qWait(200);
        QCOMPARE(page(), expectedPage);
    }
    m_app->setDeviceCheckMs(60000);
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<DialogTutorial *>(widget))
            widget->close();
}

void TestSignIn::startUpEndsOnItsPage_data()
{
    QTest::addColumn<QStringList>("whileKeyringLoads");
    QTest::addColumn<QStringList>("then");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<int>("expectedPage");
    // "check": the start-up account check; "answer": the service answers the token refresh it
    // asks for; "console": the console opens; "leaves": it is unplugged; "told": the keyring's
    // late answer reaches the secrets' readers. Steps "while the keyring loads" run inside its first read.
    // The last row leaves its console open for the tests after this one.
    using L = QStringList;
    QTest::newRow("no console") << L() << L { "check", "answer" } << true << 209;
    QTest::newRow("keyring late, no console") << L { "check" } << L { "told" } << true << 209;
    QTest::newRow("check, answer, console") << L() << L { "check", "answer", "console" } << true << 201;
    QTest::newRow("check, console, answer") << L() << L { "check", "console", "answer" } << true << 201;
    QTest::newRow("console, check, answer") << L() << L { "console", "check", "answer" } << true << 201;
    QTest::newRow("keep-login off, check, console") << L() << L { "check", "console" } << false << 202;
    QTest::newRow("keyring late: check, told, console") << L { "check" } << L { "told", "console" } << true << 201;
    QTest::newRow("keyring late: check, console, told") << L { "check" } << L { "console", "told" } << true << 201;
    QTest::newRow("keyring late: console, leaves, told, console")
        << L { "console" } << L { "leaves", "told", "console" } << true << 201;
    QTest::newRow("keyring late: check and console, told") << L { "check", "console" } << L { "told" } << true << 201;
}

void TestSignIn::startUpEndsOnItsPage()
{
    QFETCH(QStringList, whileKeyringLoads);
    QFETCH(QStringList, then);
    QFETCH(bool, keep);
    QFETCH(int, expectedPage);
    if (m_app->core())
        m_app->closeDevice();
    m_bench.reset();
    QVERIFY(!m_app->isDeviceOpened());
    storeValidTokens();
    const QString before = storedTokens().accessToken;
    MemberSetting::getInstance()->setTokenInfo(AccessTokenInfo());
    settings()->setKeepAutoLogin(keep);
    settings()->setFirstRun(false);
    const bool console = then.contains("console") || whileKeyringLoads.contains("console");
    // Without a console the device check ends the wait; a console row never sees it.
    m_app->setDeviceCheckMs(console ? 60000 : 1500);
    m_app->setSettingsPushWaitMs(20);
    m_cloud.http().clearRequests();
    const bool answerAfterConsole = then.indexOf("answer") > then.indexOf("console") && then.contains("console");
    if (answerAfterConsole) {
        FakeHttpFault late;
        late.delayMs = 600;
        late.times = 1;
        m_cloud.http().setFault("refresh", late);
    }
    // A new run shows no page before its start-up decides one.
    m_app->uiController()->showWidgetById(0);

    auto answered = [&] { return storedTokens().accessToken != before && !storedTokens().accessToken.isEmpty(); };
    auto run = [&](const QString &step) {
        if (step == "check") {
            m_app->eventReceived(m_app, EVENT_CHECK_ACCOUNT_LOGIN, QVariant(0));
        } else if (step == "answer") {
            QVERIFY2(!answerAfterConsole || !answered(), "the answer came before the console");
            QTRY_VERIFY(answered());
        } else if (step == "console") {
            m_bench = std::make_unique<DeviceBench>();
            QCOMPARE(m_bench->initResult, 0);
            // A console whose firmware needs no upgrade.
            m_bench->console.settings().setVersionBytes(QByteArray::fromHex("010002050100010201000007"
                                                                            "0104090e"
                                                                            "00"
                                                                            "a5"));
            m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
            QVERIFY(m_app->isDeviceOpened());
            m_app->eventReceived(m_app, DEVICE_EVENT_DEVICE_CONNECTED, QVariant(0));
        } else if (step == "leaves") {
            m_app->onDeviceLeftWithId(QStringLiteral("emulated"));
            m_bench.reset();
            QCOMPARE(page(), int(UiController::PAGE_ORVEL_INFO));
        } else if (step == "told") {
            // The sign-in's token is known; its readers hear of it from the event loop.
            QVERIFY(SettingsSecrets::isKnown(SettingsSecrets::Secret::CloudSignIn));
            QCoreApplication::processEvents();
        }
    };
    if (!whileKeyringLoads.isEmpty()) {
        // The new run's keyring answers late: these steps read the secrets before it has.
        auto lastRun = std::dynamic_pointer_cast<InMemorySecretStore>(SettingsSecrets::store());
        QVERIFY(lastRun);
        auto keyring = std::make_shared<InterruptedStore>(lastRun->entries());
        SettingsSecrets::setStore(keyring);
        keyring->meanwhile = [&] {
            for (const QString &step : whileKeyringLoads)
                run(step);
        };
        SettingsSecrets::ensureLoaded();
        QVERIFY(!keyring->meanwhile);
        // A kept sign-in waits for the keyring on the loading page, never on the sign-in page.
        QCOMPARE(page(), int(UiController::PAGE_LOADING));
        auto *loading = loadingPage();
        QVERIFY(loading);
        QCOMPARE(loading->message(), QString("LAB_WAIT_KEYRING"));
    }
    for (const QString &step : then) {
        run(step);
        if (QTest::currentTestFailed())
            return;
    }
    // Nothing is awaited any more once the refresh the check asked for has been answered.
    if (expectedPage != UiController::PAGE_LOGIN)
        QTRY_VERIFY2(answered(), qPrintable(QStringLiteral("no refresh answered, on page %1").arg(page())));
    // The member's profile and accounts that the answer asks for are not left to the next test.
    CloudAccountClient *client = m_app->accountClient();
    QTRY_VERIFY(!client->isQueryApiRunning(CloudAccountClient::RequestProfile)
        && !client->isQueryApiRunning(CloudAccountClient::RequestCdnList));
    if (expectedPage == UiController::PAGE_ORVEL_INFO) {
        QCOMPARE(page(), int(UiController::PAGE_LOADING));
        QTRY_COMPARE(page(), expectedPage);
    } else {
        QCOMPARE(page(), expectedPage);
    }
    m_cloud.http().clearFaults();
    m_app->setDeviceCheckMs(60000);
}

void TestSignIn::emailSignInStoresTheTokensAndEnters()
{
    settings()->clearAccessTokenInfo();
    // Coarse timers may be 5 % off: a wait well beyond that shows the restart.
    m_app->setTokenRefreshIntervalMs(10000);
    QTest::qWait(2000);
    QElapsedTimer sinceSignIn;
    sinceSignIn.start();
    m_app->eventReceived(
        m_app->uiController(), EVENT_EMAIL_LOGIN, loginList(FakeCloudService::kEmail, FakeCloudService::kPassword));
    QTRY_VERIFY(!storedTokens().accessToken.isEmpty());
    // The refresh timer starts again from the sign-in.
    QVERIFY(m_app->tokenRefreshTimer().isActive());
    QVERIFY(m_app->tokenRefreshTimer().remainingTime() >= 10000 - sinceSignIn.elapsed() - 600);
    QVERIFY(m_cloud.isAccessTokenValid(storedTokens().accessToken));
    QCOMPARE(storedTokens().loginType, QStringLiteral("Quorvex"));
    QCOMPARE(MemberSetting::getInstance()->getTokenInfo().accessToken, storedTokens().accessToken);
    QTRY_COMPARE(m_cloud.http().requestCount("profile"), 1);
    QTRY_COMPARE(m_cloud.http().requestCount("accounts"), 1);
    // Entering after a sign-in sends no refresh.
    QCOMPARE(m_cloud.http().requestCount("refresh"), 0);
    QCOMPARE(page(), m_app->isDeviceOpened() ? 201 : 204);
}

void TestSignIn::refusedSignInShowsTheError()
{
    settings()->clearAccessTokenInfo();
    m_app->checkAccountLogin(true);
    QCOMPARE(page(), 202);
    auto *login = qobject_cast<WidgetLoginAndSignUp *>(m_app->uiController()->widgetLoginAndSignUp());
    QVERIFY(login);
    QWidget *errorRow = login->findChild<QWidget *>("widgetLoginError");
    QVERIFY(errorRow);
    QVERIFY(errorRow->isHidden());
    m_app->eventReceived(
        m_app->uiController(), EVENT_EMAIL_LOGIN, loginList(FakeCloudService::kEmail, "not the password"));
    QTRY_VERIFY(!errorRow->isHidden());
    const QString text = login->findChild<QLabel *>("lblErrorMsg")->text();
    QVERIFY2(text == "LAB_ACCOUNT_INVALID" || text == "Incorrect account or password", qPrintable(text));
    QCOMPARE(page(), 202);
    QVERIFY(storedTokens().accessToken.isEmpty());
}

void TestSignIn::facebookSignInThroughTheBrowser()
{
    settings()->clearAccessTokenInfo();
    m_app->eventReceived(m_app->uiController(), EVENT_FACEBOOK_LOGIN, QVariant(0));
    QTRY_COMPARE(m_browser->opened.size(), 1);
    const QUrl signInPage = m_browser->opened.first();
    const QString requestId = m_cloud.lastRequestId();
    m_requestIds << requestId;
    QCOMPARE(signInPage.path(), QStringLiteral("/api/v2/qrv/authorize"));
    const QUrlQuery query(signInPage);
    QCOMPARE(query.queryItemValue("client_id"), FakeCloudService::kClientId);
    QCOMPARE(query.queryItemValue("request_type"), QStringLiteral("qrv_facebook_login"));
    QCOMPARE(query.queryItemValue("request_id"), requestId);
    QVERIFY(!query.hasQueryItem("token"));
    // The check repeats until the member finishes in the browser.
    QTRY_VERIFY(m_cloud.http().requestCount("check") >= 2);
    QVERIFY(storedTokens().accessToken.isEmpty());
    m_cloud.confirm(requestId);
    QTRY_VERIFY(!storedTokens().accessToken.isEmpty());
    QCOMPARE(storedTokens().loginType, QStringLiteral("Facebook"));
    QTRY_COMPARE(m_cloud.http().requestCount("profile"), 1);
    QCOMPARE(page(), m_app->isDeviceOpened() ? 201 : 204);
}

void TestSignIn::linkingOpensThePageWithTheToken_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("requestType");
    QTest::newRow("YouTube") << 1 << "qrv_youtube_account";
    QTest::newRow("Twitch") << 2 << "qrv_twitch_account";
    QTest::newRow("kind 5") << 5 << "";
}

void TestSignIn::linkingOpensThePageWithTheToken()
{
    QFETCH(int, kind);
    QFETCH(QString, requestType);
    storeValidTokens();
    m_subscriber->read = m_subscriber->frames.size();
    m_app->eventReceived(m_app->uiController(), EVENT_ADD_PLATFORM_ACCOUNT, kind);
    QTRY_COMPARE(m_browser->opened.size(), 1);
    const QUrl linkPage = m_browser->opened.first();
    const QString requestId = m_cloud.lastRequestId();
    m_requestIds << requestId;
    QCOMPARE(linkPage.path(), QStringLiteral("/api/v2/qrv/authorize/"));
    const QUrlQuery query(linkPage);
    QCOMPARE(query.queryItemValue("request_type"), requestType);
    QCOMPARE(query.queryItemValue("request_id"), requestId);
    QCOMPARE(query.queryItemValue("token"), storedTokens().accessToken);
    // The browser visit tells the fake what the id is for; then the member confirms.
    QNetworkAccessManager browser;
    std::unique_ptr<QNetworkReply> visit(browser.get(QNetworkRequest(linkPage)));
    QTRY_VERIFY(visit->isFinished());
    m_cloud.confirm(requestId);
    if (kind == 5) {
        // Nothing to link: the check goes on, as it would for a page never finished.
        QTRY_VERIFY(m_cloud.http().requestCount("check") >= 3);
        return;
    }
    bool told = false;
    for (int i = 0; i < 10 && !told; ++i) {
        const QJsonObject push = m_subscriber->next();
        told = push.value("success").toObject().value("type") == QLatin1String("QueryMemberCdnList");
    }
    QVERIFY(told);
    // The member record holds the service's list, the new account with it.
    const QString provider = kind == 1 ? "GOOGLE" : "TWITCH";
    int linked = 0;
    for (const FakeCloudService::LinkedAccount &account : m_cloud.member().accounts)
        linked += account.provider == provider;
    QVERIFY(linked >= 1);
    QTRY_COMPARE(
        MemberSetting::getInstance()->getAccountCount(kind == 1 ? AccountInfo::YOUTUBE : AccountInfo::TWITCH), linked);
    QTRY_VERIFY(!m_app->accountClient()->isQueryApiRunning(CloudAccountClient::CheckAddAccount));
}

void TestSignIn::signOutReturnsToTheSignInPage()
{
    // The endless check of the last linking row ends here: no more waits are run.
    m_app->accountClient()->setRetryScheduler([](int, QObject *, std::function<void()>) {});
    storeValidTokens();
    m_app->setTokenRefreshIntervalMs(60000);
    QVERIFY(m_app->tokenRefreshTimer().isActive());
    m_app->eventReceived(m_app->uiController(), EVENT_LOGOUT, QVariant(0));
    QTRY_COMPARE(page(), 202);
    QVERIFY(!m_app->tokenRefreshTimer().isActive());
    QVERIFY(storedTokens().accessToken.isEmpty());
    QVERIFY(MemberSetting::getInstance()->getTokenInfo().accessToken.isEmpty());
    QCOMPARE(m_cloud.http().requestCount("revoke"), 1);
}

void TestSignIn::theFormKeepsTheAddressNotThePassword_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("a sign-in typed on the page") << true;
    // "Keep me logged in" at the run before: this run's page was never filled in.
    QTest::newRow("a kept sign-in at start") << false;
}

void TestSignIn::theFormKeepsTheAddressNotThePassword()
{
    QFETCH(bool, typed);
    settings()->clearAccessTokenInfo();
    m_app->checkAccountLogin(true);
    QCOMPARE(page(), 202);
    auto *email = signInPage()->findChild<QLineEdit *>("edAccount");
    auto *password = signInPage()->findChild<QLineEdit *>("edPassword");
    auto *login = signInPage()->findChild<QPushButton *>("btnLogin");
    email->clear();
    password->clear();
    if (typed) {
        QTest::keyClicks(email, FakeCloudService::kEmail);
        QTest::keyClicks(password, FakeCloudService::kPassword);
        QVERIFY(login->isEnabled());
        login->click();
        QTRY_VERIFY(!storedTokens().accessToken.isEmpty());
        QCOMPARE(password->text(), QString());
        QCOMPARE(email->text(), FakeCloudService::kEmail);
        QVERIFY(!login->isEnabled());
    } else {
        // What the sign-in of the run before stored, as the service gave it.
        const auto tokens = m_cloud.issueTokens();
        AccessTokenInfo info;
        info.userId = QStringLiteral("10234");
        info.accessToken = tokens.first;
        info.refreshToken = tokens.second;
        info.email = FakeCloudService::kEmail;
        info.expireOn = QDateTime::currentDateTimeUtc().addDays(1);
        info.loginType = QStringLiteral("Quorvex");
        settings()->setAccessTokenInfo(info);
        settings()->setKeepAutoLogin(true);
        m_app->checkAccountLogin(false);
        QVERIFY(page() != 202);
        QCOMPARE(email->text(), QString());
    }

    // Whatever the form holds at sign-out goes too; the box shows the choice stored meanwhile.
    QTest::keyClicks(password, FakeCloudService::kPassword);
    QCOMPARE(login->isEnabled(), typed);
    settings()->setKeepAutoLogin(false);
    m_app->eventReceived(m_app->uiController(), EVENT_LOGOUT, QVariant(0));
    QTRY_COMPARE(page(), 202);
    QCOMPARE(password->text(), QString());
    QCOMPARE(email->text(), FakeCloudService::kEmail);
    QVERIFY(!login->isEnabled());
    QVERIFY(!signInPage()->findChild<QCheckBox *>("ckbAutoLogin")->isChecked());
    if (const QString dir = qEnvironmentVariable("ORVEL_GRAB_DIR"); !dir.isEmpty())
        signInPage()->window()->grab().save(dir + "/signin_after_signout.png");
    settings()->setKeepAutoLogin(true);
    QTest::keyClicks(password, FakeCloudService::kPassword);
    QVERIFY(login->isEnabled());
    password->clear();
}

void TestSignIn::periodicRefresh_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("accepted") << true;
    QTest::newRow("refused") << false;
}

void TestSignIn::periodicRefresh()
{
    QFETCH(bool, accepted);
    // A sign-in starts the timer again after the sign-out before.
    settings()->clearAccessTokenInfo();
    m_app->eventReceived(
        m_app->uiController(), EVENT_EMAIL_LOGIN, loginList(FakeCloudService::kEmail, FakeCloudService::kPassword));
    QTRY_VERIFY(!storedTokens().accessToken.isEmpty());
    QVERIFY(m_app->tokenRefreshTimer().isActive());
    const int shown = page();
    m_cloud.http().clearRequests();
    if (!accepted) {
        AccessTokenInfo stale = storedTokens();
        stale.refreshToken = "no-longer-valid";
        settings()->setAccessTokenInfo(stale);
    }
    // The service answers late: a timer restarted by the answer would show it.
    FakeHttpFault slow;
    slow.delayMs = 300;
    m_cloud.http().setFault("refresh", slow);
    const QString before = storedTokens().accessToken;
    m_app->setTokenRefreshIntervalMs(1000);
    QTRY_COMPARE_WITH_TIMEOUT(m_cloud.http().requestCount("refresh"), 1, 3000);
    if (accepted) {
        QTRY_VERIFY(storedTokens().accessToken != before);
        QVERIFY(!storedTokens().accessToken.isEmpty());
        QVERIFY(m_app->tokenRefreshTimer().remainingTime() < 900);
        QCOMPARE(page(), shown);
    } else {
        QTRY_COMPARE(page(), 202);
        QVERIFY(storedTokens().accessToken.isEmpty());
    }
    m_app->setTokenRefreshIntervalMs(MainController::kTokenRefreshIntervalMs);
}

void TestSignIn::logHoldsNoSecret()
{
    const QString all = m_log->lines().join('\n');
    QVERIFY(!all.isEmpty());
    int checked = 0;
    for (const QString &secret : m_cloud.issuedSecrets()) {
        if (m_requestIds.contains(secret))
            continue;
        ++checked;
        QVERIFY2(!all.contains(secret), "a token reached the log");
    }
    QVERIFY(checked >= 4);
    QVERIFY(!all.contains(FakeCloudService::kPassword));
    QVERIFY(!all.contains("not the password"));
}

void TestSignIn::cleanupTestCase()
{
    m_app->closeDevice();
    m_bench.reset();
    DesktopOpener::setInstance(nullptr);
    m_log.reset();
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MainController app(argc, argv, QStringLiteral("tst_app_signin-%1").arg(QCoreApplication::applicationPid()));
    TestSignIn test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_signin.moc"
