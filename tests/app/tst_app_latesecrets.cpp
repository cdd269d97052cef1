// A secret or an account that arrives after the key asked for it: the application core with
// its command hub, the keys placed on the in-process emulated console, and the fakes of the
// peers (Spotify, OBS Studio, the cloud account service). Each row is a new start whose keyring
// holds every answer until the key has asked the hub (the order arranged every time); then the
// keyring answers, and the key works: a tap reaches the peer, or the key shows the account.
#include "../cloud/SpotifyTestSupport.h"
#include "../device/DeviceBench.h"
#include "FakeCloudService.h"
#include "FakeObsStudio.h"
#include "PluginRow.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "cloud/CloudAccountClient.h"
#include "cloud/MemberSetting.h"
#include "device/KdDeviceInterface.h"
#include "device/KdHotKeyWidgetInterface.h"
#include "hub/RemoteCommandController.h"
#include "platform/ProcessProbe.h"
#include "plugins/OBS/COBSConnector.h"
#include "plugins/OBS/PluginOBSRecord.h"
#include "plugins/Spotify/PluginSpotifyPlayPause.h"
#include "plugins/Spotify/SpotifyKeyFace.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyPlayPause.h"
#include "plugins/Twitch/PluginTwitchViewer.h"
#include "plugins/feeds/ViewerCounterFace.h"
#include "plugins/feeds/ViewerCounterPage.h"
#include "profiles/KdProfileController.h"
#include "ui/WidgetMixer.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QWebSocket>

namespace {

const QString kObsPassword = QStringLiteral("obs-password-in-the-keyring");

// OBS Studio runs, as far as the keys can tell; no program of that name is looked for.
class ObsRuns : public ProcessProbe {
public:
    bool isRunning(const QString &) override { return true; }
};

} // namespace

class TestLateSecrets : public QObject {
    Q_OBJECT
public:
    TestLateSecrets(MainController *app, SpotifyTest::Fixture *fixture)
        : m_app(app)
        , f(fixture)
    {
    }

private slots:
    void initTestCase();
    void lateSecretReachesTheKey_data();
    void lateSecretReachesTheKey();
    void cleanupTestCase();

private:
    RemoteCommandController *hub() const { return m_app->remoteCommandController(); }
    WidgetMixer *page() const { return qobject_cast<WidgetMixer *>(m_app->uiController()->widgetMixer()); }
    // A new start: the member not signed in yet, a keyring that holds what the last run left and
    // answers nothing until released.
    void restartWithASilentKeyring();
    QString place(const QString &category, int column, int row);
    void tap(int column, int row)
    {
        KdSdk::KdCore *core = m_app->core();
        emit core->touchEvent(quint16(column * 160 + 80), quint16(row * 120 + 60));
        emit core->touchEvent(0, 0);
    }
    // One pass of the Spotify service's loop, a second later on the virtual clock.
    void spotifyPass()
    {
        SpotifyService *service = hub()->spotifyService();
        f->clock += 1000;
        service->onServiceLoop();
        SpotifyTest::waitFor([service] { return service->pendingReplies() == 0; });
    }
    bool driveSpotify(const std::function<bool()> &done)
    {
        for (int i = 0; i < 30; ++i) {
            if (SpotifyTest::waitFor(done, 60))
                return true;
            spotifyPass();
        }
        return done();
    }
    void spotifyRow();
    void obsRow();
    void cloudRow(bool listFails);

    MainController *m_app;
    SpotifyTest::Fixture *f;
    FakeCloudService m_cloud;
    FakeObsStudio m_obs;
    std::unique_ptr<DeviceBench> m_bench;
    std::shared_ptr<InMemorySecretStore> m_keyring;
    QStringList m_spotifyTasks; // Spotify tasks the keys sent
    QStringList m_dispatched; // commands the hub handed to the application
};

void TestLateSecrets::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    ProcessProbe::setInstance(std::make_shared<ObsRuns>());
    QVERIFY(m_cloud.listen());
    m_cloud.member().accounts = { { "tw-1", "b@example.com", "Twitcher One", "TWITCH", false } };
    m_cloud.viewCounts = { { "tw-1", { 42 } } };
    f->fake.setDevices({ { "d1", "Desk", "Computer", 50 } });
    f->fake.setQueue({ { false, "First Light", 215000, "Morning Album", "The Fake Band", QString() } });
    f->fake.setActiveDevice("d1");
    f->fake.setPlaying(false);
    m_obs.setModel(FakeObsStudio::demoModel());
    m_obs.setPassword(kObsPassword);
    QVERIFY(m_obs.listen(0));
    // Until the hub tells the key its port, the connector tries OBS Studio's default: there the
    // test's own OBS Studio, never whatever else listens on this machine's 4444.
    QrvPluginObsStudio::COBSConnector::setDefaultPort(m_obs.port());

    for (const int code : { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_LANGUAGE, EVENT_INIT_MAIN_UI })
        m_app->eventReceived(m_app, code, QVariant(0));
    CommonSettingController *settings = m_app->settingController();
    settings->setCloudAccountUrl(m_cloud.baseUrl().toString());
    settings->setCloudClientId(FakeCloudService::kClientId);
    settings->setCloudClientSecret(FakeCloudService::kClientSecret);
    for (const int code : { EVENT_INIT_REMOTE_COMMAND_AND_PROFILE, EVENT_INIT_PLUGIN_CATEGORY,
             EVENT_INIT_WIDGETS_PROFILES, EVENT_INIT_MIXER_PROFILES })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(hub());
    QVERIFY(page());
    m_app->setDeviceCheckMs(60000);
    CloudAccountClient *client = m_app->accountClient();
    QVERIFY(client);
    client->setBaseUrl(m_cloud.baseUrl());
    client->setClientCredentials(FakeCloudService::kClientId, FakeCloudService::kClientSecret);
    client->setRetryScheduler([](int, QObject *context, std::function<void()> action) {
        QTimer::singleShot(20, context, std::move(action));
    });
    connect(hub(), &RemoteCommandController::spotifyTaskDidArrive, this,
        [this](const QJsonObject &request) { m_spotifyTasks << request.value("task").toString(); });
    connect(hub(), &RemoteCommandController::eventDidDispatch, this,
        [this](QWebSocket *, const QJsonObject &request) { m_dispatched << request.value("task").toString(); });
    SpotifyService *service = hub()->spotifyService();
    service->stopLoopTimer();
    service->setTimeSource([this] { return f->clock; });
    service->setWaitTimeout(5000);

    // What the last run left in the keyring: a kept cloud sign-in, the OBS Studio password and
    // a Spotify account.
    const auto tokens = m_cloud.issueTokens();
    AccessTokenInfo info;
    info.userId = "10234";
    info.accessToken = tokens.first;
    info.refreshToken = tokens.second;
    info.loginType = "Quorvex";
    settings->setKeepAutoLogin(true);
    settings->setAccessTokenInfo(info);
    m_app->eventReceived(m_app, EVENT_SET_OBS_WEBSOCKETS_INFO, QVariantList { int(m_obs.port()), kObsPassword });

    m_bench = std::make_unique<DeviceBench>();
    QCOMPARE(m_bench->initResult, 0);
    m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
    m_app->deviceInterface()->getScreenInterface()->setGridRule(5, 4);
}

void TestLateSecrets::restartWithASilentKeyring()
{
    // The hub's Spotify service holds no account, as at a start; the account stays stored.
    hub()->logoutSpotify();
    m_app->settingController()->setSpotifyInfo(f->grantedRecord());
    MemberSetting::getInstance()->clear();
    auto lastRun = std::dynamic_pointer_cast<InMemorySecretStore>(SettingsSecrets::store());
    QVERIFY(lastRun);
    m_keyring = std::make_shared<InMemorySecretStore>(lastRun->entries());
    m_keyring->hold();
    SettingsSecrets::setStore(m_keyring);
    SettingsSecrets::ensureLoaded();
    m_app->eventReceived(m_app, EVENT_CHECK_ACCOUNT_LOGIN, QVariant(0));
    QVERIFY(!SettingsSecrets::isKnown(SettingsSecrets::Secret::SpotifySignIn));
    QVERIFY(!SettingsSecrets::isKnown(SettingsSecrets::Secret::ObsPassword));
    QVERIFY(!SettingsSecrets::isKnown(SettingsSecrets::Secret::CloudSignIn));
}

QString TestLateSecrets::place(const QString &category, int column, int row)
{
    m_app->eventReceived(
        m_app->uiController(), EVENT_CREATE_PLUGIN, pluginRow(category, page()->currentPage(), column, row));
    const QString id = m_app->currentPluginId();
    return page()->getPluginIdWithPos(column, row) == id ? id : QString();
}

void TestLateSecrets::lateSecretReachesTheKey_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("Spotify play/pause: a tap plays") << "spotify";
    QTest::newRow("OBS Studio record: a tap starts recording") << "obs";
    QTest::newRow("Twitch viewers: the key counts the account's viewers") << "cloud";
    QTest::newRow("Twitch viewers, the member's account list failing once") << "cloud, list fails";
}

void TestLateSecrets::lateSecretReachesTheKey()
{
    QFETCH(QString, family);
    restartWithASilentKeyring();
    if (QTest::currentTestFailed())
        return;
    if (family == "spotify")
        spotifyRow();
    else if (family == "obs")
        obsRow();
    else
        cloudRow(family.endsWith("list fails"));
}

void TestLateSecrets::spotifyRow()
{
    m_spotifyTasks.clear();
    const QString id = place(PluginSpotifyPlayPause::kCategory, 0, 0);
    QVERIFY(!id.isEmpty());
    auto *face = qobject_cast<SpotifyKeyFace *>(m_app->profileController()->queryPluginWidget(id));
    QVERIFY(face);
    auto *settingsPage = qobject_cast<WidgetPropertyPluginSpotifyPlayPause *>(
        m_app->profileController()->queryPluginPropertyWidget(id));
    QVERIFY(settingsPage);
    // The key asked and heard: not signed in; so did its page, which asks once more a little
    // later. The keyring answers after all of them.
    QVERIFY(SpotifyTest::waitFor([face] { return face->state() == STATE_SPOTIFY_WO_LOGIN; }));
    QVERIFY(SpotifyTest::waitFor([settingsPage] { return settingsPage->reconnectTimer()->isActive(); }));
    QVERIFY(SpotifyTest::waitFor([settingsPage] { return !settingsPage->reconnectTimer()->isActive(); },
        2 * WidgetPropertyPluginSpotifyPlayPause::kReconnectMs + 5000));
    QVERIFY(m_spotifyTasks.count("SpotifyQueryAuthorizationState") >= 2);
    QVERIFY(SpotifyTest::waitFor([face] { return face->state() == STATE_SPOTIFY_WO_LOGIN; }));

    m_keyring->release();
    QVERIFY(SpotifyTest::waitFor([this] { return hub()->spotifyService()->oauthorized(); }, 10000));
    QVERIFY2(SpotifyTest::waitFor([face] { return face->state() == STATE_SPOTIFY_NORMAL; }, 5000),
        "the Spotify key was not told that the account the keyring gave late is signed in");
    auto *list = settingsPage->findChild<QComboBox *>("combolstSpotifyPlayDeviceList");
    QVERIFY(list);
    QVERIFY(driveSpotify([list] { return list->findText("Desk") >= 0; }));
    list->setCurrentIndex(list->findText("Desk"));
    face->reconnectSpotify_OauthPass();
    QVERIFY2(driveSpotify([face] { return face->isKeyUsable(); }), qPrintable(face->overlayStyle()));
    QVERIFY(!f->fake.isPlaying());
    tap(0, 0);
    QVERIFY2(driveSpotify([this] { return f->fake.isPlaying(); }), "the tap did not reach Spotify");
}

void TestLateSecrets::obsRow()
{
    bool signedIn = false;
    int refused = 0;
    const auto watch = connect(&m_obs, &FakeWebSocketPeer::frameSent, this, [&](int, const QString &text) {
        const QJsonObject reply = QJsonDocument::fromJson(text.toUtf8()).object();
        if (reply.value("message-id").toString() != QLatin1String("3"))
            return;
        signedIn = signedIn || reply.value("status").toString() == QLatin1String("ok");
        refused += reply.value("error").toString() == QLatin1String("Authentication Failed.");
    });
    const auto unwatch = qScopeGuard([watch] { disconnect(watch); });
    m_dispatched.clear();
    const QString id = place(PluginOBSRecord::kCategory, 1, 0);
    QVERIFY(!id.isEmpty());
    QLabel *base = m_app->profileController()->queryPluginWidget(id)->findChild<QLabel *>("baseBk");
    QVERIFY(base);
    const auto usable = [base] { return !base->styleSheet().contains("disable"); };
    // The key asked for the password while the keyring was silent, and cannot be used yet.
    QVERIFY(SpotifyTest::waitFor([&] { return m_dispatched.contains("remote.command.request.obs.websockets.info"); }));
    QVERIFY(!usable());

    m_keyring->release();
    QVERIFY2(SpotifyTest::waitFor([&] { return signedIn; }, 10000),
        qPrintable(QStringLiteral("OBS Studio saw no sign-in (%1 refused)").arg(refused)));
    QCOMPARE(refused, 0);
    // Signed in, the key learns OBS Studio's state and shows it can be used: a tap toggles it.
    QVERIFY(SpotifyTest::waitFor([&] { return usable(); }));
    QVERIFY(!m_obs.model().recording);
    tap(1, 0);
    QVERIFY2(
        SpotifyTest::waitFor([this] { return m_obs.model().recording; }, 5000), "the tap did not reach OBS Studio");
}

void TestLateSecrets::cloudRow(bool listFails)
{
    const int subscribed = hub()->subscribers(QStringLiteral("remote.subject.login.status")).size();
    const QString id = place(PluginTwitchViewer::kCategory, listFails ? 2 : 0, 2);
    QVERIFY(!id.isEmpty());
    auto *face = qobject_cast<ViewerCounterFace *>(m_app->profileController()->queryPluginWidget(id));
    QVERIFY(face);
    // The key asked whether the member is signed in (its subscription follows the question).
    QVERIFY(SpotifyTest::waitFor(
        [&] { return hub()->subscribers(QStringLiteral("remote.subject.login.status")).size() > subscribed; }));
    QVERIFY(MemberSetting::getInstance()->getTokenInfo().accessToken.isEmpty());
    m_cloud.http().clearFaults();
    if (listFails) {
        // Not a read of this start, made before the sign-in was known.
        QVERIFY(SpotifyTest::waitFor(
            [this] { return !m_app->accountClient()->isQueryApiRunning(CloudAccountClient::RequestCdnList); }));
        // The application's own read of the member's accounts, the first after the sign-in.
        FakeHttpFault fault;
        fault.status = 502;
        fault.badBody = true;
        fault.times = 1;
        m_cloud.http().setFault("accounts", fault);
    }

    m_keyring->release();
    QVERIFY(SpotifyTest::waitFor([] { return !MemberSetting::getInstance()->getTokenInfo().accessToken.isEmpty(); }));
    auto *settingsPage = qobject_cast<ViewerCounterPage *>(m_app->profileController()->queryPluginPropertyWidget(id));
    QVERIFY(settingsPage);
    QComboBox *chooser = settingsPage->accountChooser();
    QVERIFY2(SpotifyTest::waitFor([chooser] { return chooser->findText("Twitcher One") >= 0; }, 10000),
        "the counter was not told that the member signed in once the keyring answered");
    QVERIFY2(SpotifyTest::waitFor([face] { return face->countText() == "42"; }, 10000), qPrintable(face->countText()));
}

void TestLateSecrets::cleanupTestCase()
{
    if (m_keyring)
        m_keyring->release();
    // The core goes while its emulated bus still exists.
    m_app->closeDevice();
    m_bench.reset();
    ProcessProbe::setInstance(nullptr);
    const QStringList leaks = f->leakedSecrets();
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join('\n')));
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MainController app(argc, argv, QStringLiteral("tst_app_latesecrets-%1").arg(QCoreApplication::applicationPid()));
    // Made before the test run starts logging, so that its log capture outlives the run.
    SpotifyTest::Fixture fixture;
    TestLateSecrets test(&app, &fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_latesecrets.moc"
