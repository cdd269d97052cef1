// The stored OBS Studio password and Streamlabs OBS token after a restart: a first run stores them
// in the user's keyring (a real one in a private session, see with-private-keyring.sh) and places
// an OBS Studio scene key and a Streamlabs OBS scene web app; the new run finds the keyring slow
// (its daemon is stopped) until the OBS key has asked the command hub for its password and the web
// app's page has asked for its Streamlabs parameters, both while the secrets were still loading.
// The keyring answers as soon as both have asked, or stays silent a while longer (a login keyring
// whose unlock prompt is typed late). Once the keyring answers, OBS Studio (fake, with that password) sees the
// key sign in at its first attempt and Streamlabs OBS (fake, with that token) sees the web app authorise. The new run
// is this program again, started with ORVEL_SECRETSRESTART_HOME naming the first run's folder, and checks all this
// itself.
// A run whose display ends right after a token refresh (Qt ends such a run at once) still leaves
// the new tokens in the keyring for the next start: that run is this program again, started with
// ORVEL_SECRETSRESTART_LOSTDISPLAY naming its folder.
#include "../TestTime.h"
#include "FakeObsStudio.h"
#include "FakeSlobsServer.h"
#include "NewRun.h"
#include "PluginRow.h"
#include "app/EventCode.h"
#include "app/LostDisplayEnd.h"
#include "app/MainController.h"
#include "app/QrvLogger.h"
#include "app/UiController.h"
#include "hub/RemoteCommandController.h"
#include "pluginhost/PluginV2Controller.h"
#include "pluginhost/WebPluginScheme.h"
#include "plugins/OBS/PluginOBSScenes.h"
#include "plugins/feeds/ChatboxSessionManager.h"
#include "settings/CommonSettingController.h"
#include "settings/KeychainSecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/WidgetMixer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <csignal>

namespace {

const char *const kHomeVariable = "ORVEL_SECRETSRESTART_HOME";
const char *const kWaitVariable = "ORVEL_SECRETSRESTART_WAIT_MS";
const char *const kObsPortVariable = "ORVEL_SECRETSRESTART_OBS_PORT";
const char *const kSlobsPortVariable = "ORVEL_SECRETSRESTART_SLOBS_PORT";
const char *const kLostDisplayVariable = "ORVEL_SECRETSRESTART_LOSTDISPLAY";
const char *const kTokensVariable = "ORVEL_SECRETSRESTART_TOKENS";
const QString kObsPassword = QStringLiteral("obs-password-in-the-keyring");
const QString kSlobsToken = QStringLiteral("slobs-token-in-the-keyring");
const QString kSlobsScene = QStringLiteral("com.quorvex.slobs.webapp.scene");

void usePaths(const QString &home)
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(home + "/settings", home + "/data"));
    // The user's keyring, as the program makes it.
    SettingsSecrets::setStore(std::make_shared<KeychainSecretStore>(QStringLiteral("OrvelHub")));
    ChatboxSessionManager::setDefaultPort(0);
    PluginV2Controller::setDefaultPort(0);
}

// The start-up codes as the application runs them, from the settings to the widget profiles.
void startUpToTheWidgetProfiles(MainController *app)
{
    for (const int code : { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_MAIN_UI,
             EVENT_INIT_REMOTE_COMMAND_AND_PROFILE, EVENT_INIT_PLUGIN_CATEGORY, EVENT_INIT_WIDGETS_PROFILES })
        app->eventReceived(app, code, QVariant(0));
}

quint16 freePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

// What the keys and pages tell in their lines: the OBS Studio key got the hub's answer to its
// question for the password, the web app's page asked for its Streamlabs parameters.
QtMessageHandler g_previousHandler = nullptr;
QAtomicInt g_obsAnswers;
QAtomicInt g_slobsAsks;
void watchLines(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("[MSG][RCCResponse] get kUpdateObsWebSocketsInfo")))
        g_obsAnswers.fetchAndAddRelaxed(1);
    if (text.startsWith(QLatin1String("New request coming")) && text.contains(QLatin1String("plugin.get.slobs.param")))
        g_slobsAsks.fetchAndAddRelaxed(1);
    // Debug lines are on for this only.
    if (type != QtDebugMsg && g_previousHandler)
        g_previousHandler(type, context, text);
}

// The run whose display ends: it stores the tokens the variable names ("access refresh", after
// "old-access old-refresh" when the keyring holds those first, as after an earlier sign-in),
// then Qt tells it that its X connection broke before the event loop ever runs again, and ends
// it as Qt does.
int loseTheDisplayAfterARefresh(const QString &home)
{
    usePaths(home);
    QrvLogger::openLogger(home + "/run.log", QString());
    LostDisplayEnd::install();
    CommonSettingController *settings = CommonSettingController::getInstance();
    const QStringList tokens = qEnvironmentVariable(kTokensVariable).split(' ');
    AccessTokenInfo info;
    info.userId = QStringLiteral("1001");
    info.email = QStringLiteral("member@example.com");
    if (tokens.size() == 4) {
        info.accessToken = tokens.at(0);
        info.refreshToken = tokens.at(1);
        settings->setAccessTokenInfo(info);
        bool saved = false;
        SettingsSecrets::finish(scaledMs(20000), [&saved](const QList<SettingsSecrets::Secret> &) { saved = true; });
        while (!saved)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    info.accessToken = tokens.value(tokens.size() - 2);
    info.refreshToken = tokens.value(tokens.size() - 1);
    // The refresh's answer: the new tokens go to the keyring.
    settings->setAccessTokenInfo(info);
    // As Qt's X connection says it, then ends the process.
    qWarning("The X11 connection broke (error 1). Did the X11 server die?");
    ::exit(1);
}

// The new run.
class RestartedRun : public QObject {
    Q_OBJECT
public:
    explicit RestartedRun(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void storedSecretsSignInAfterTheKeyringAnswers();

private:
    MainController *m_app;
};

void RestartedRun::storedSecretsSignInAfterTheKeyringAnswers()
{
    // How much longer the keyring stays silent once both have asked.
    const int waitMs = qEnvironmentVariableIntValue(kWaitVariable);
    usePaths(qEnvironmentVariable(kHomeVariable));
    FakeObsStudio obs;
    obs.setPassword(kObsPassword);
    QVERIFY(obs.listen(quint16(qEnvironmentVariableIntValue(kObsPortVariable))));
    // The key signs in when OBS Studio answers its Authenticate ("message-id" 3) with "ok".
    bool obsSignedIn = false;
    int obsRefusals = 0;
    connect(&obs, &FakeWebSocketPeer::frameSent, this, [&](int, const QString &text) {
        const QJsonObject reply = QJsonDocument::fromJson(text.toUtf8()).object();
        if (reply.value("message-id").toString() != QLatin1String("3"))
            return;
        obsSignedIn = obsSignedIn || reply.value("status").toString() == QLatin1String("ok");
        obsRefusals += reply.value("error").toString() == QLatin1String("Authentication Failed.");
    });
    KdEmu::FakeSlobsServer slobs;
    slobs.loadDefaultModel();
    slobs.setToken(kSlobsToken);
    QVERIFY(slobs.listenWebSocket(quint16(qEnvironmentVariableIntValue(kSlobsPortVariable))));
    QStringList slobsTokens;
    connect(&slobs, &KdEmu::FakeSlobsServer::requestReceived, this, [&](const QJsonObject &request) {
        if (request.value("method").toString() == QLatin1String("auth"))
            slobsTokens << request.value("params").toObject().value("args").toArray().at(0).toString();
    });

    // The keyring daemon stops answering until both have asked.
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QVERIFY(bus);
    const uint keyring = bus->servicePid(QStringLiteral("org.freedesktop.secrets")).value();
    QVERIFY(keyring > 0);
    QCOMPARE(::kill(pid_t(keyring), SIGSTOP), 0);
    bool held = true;
    const auto release = [&] {
        if (std::exchange(held, false))
            ::kill(pid_t(keyring), SIGCONT);
    };
    const auto releaseAtEnd = qScopeGuard(release);
    bool obsAskedWhileHeld = false;
    bool pageAskedWhileHeld = false;
    g_previousHandler = qInstallMessageHandler(watchLines);
    const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(g_previousHandler); });
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        obsAskedWhileHeld = obsAskedWhileHeld || (held && g_obsAnswers.loadRelaxed() > 0);
        pageAskedWhileHeld = pageAskedWhileHeld || (held && g_slobsAsks.loadRelaxed() > 0);
        if (obsAskedWhileHeld && pageAskedWhileHeld && waitMs == 0)
            release();
    });
    poll.start(20);
    // Not past the bus's own time-out for a call (25 s): a run in which they do not ask fails
    // below instead of waiting for good.
    QTimer::singleShot(scaledMs(20000), this, release);

    // The keys come with the profiles; the first secret read (a web app's token) loads the
    // secrets on the spot, and the deferred load below finds them loaded.
    startUpToTheWidgetProfiles(m_app);
    WidgetMixer *page = qobject_cast<WidgetMixer *>(m_app->uiController()->widgetMixer());
    QVERIFY(page);
    QVERIFY(!page->getPluginIdWithPos(0, 0).isEmpty());
    QVERIFY(!page->getPluginIdWithPos(4, 3).isEmpty());
    SettingsSecrets::ensureLoaded();
    // Nothing waits for the keyring: the start goes on, and both ask while it is held.
    QVERIFY(QTest::qWaitFor([&] { return obsAskedWhileHeld && pageAskedWhileHeld; }, scaledMs(10000)));
    if (waitMs > 0) {
        QVERIFY2(!SettingsSecrets::isKnown(SettingsSecrets::Secret::ObsPassword),
            "the stored password was known, though the keyring was held");
        QTest::qWait(waitMs);
        QCOMPARE(SettingsSecrets::keyring(), SettingsSecrets::Keyring::Silent);
        release();
    }
    QVERIFY2(obsAskedWhileHeld, "the OBS Studio key asked for its password only after the keyring had answered");
    QVERIFY2(pageAskedWhileHeld, "the web app asked for its token only after the keyring had answered");
    QVERIFY(SettingsSecrets::isPersistent());

    QVERIFY2(QTest::qWaitFor([&] { return obsSignedIn; }, scaledMs(10000)),
        qPrintable(QStringLiteral("OBS Studio saw no sign-in with the stored password (%1 refused)").arg(obsRefusals)));
    // The first attempt already had the stored password: OBS Studio counted no refused sign-in.
    QCOMPARE(obsRefusals, 0);
    QVERIFY2(QTest::qWaitFor([&] { return slobsTokens.contains(kSlobsToken); }, scaledMs(20000)),
        qPrintable(QStringLiteral("Streamlabs OBS saw no sign-in with the stored token (tokens: %1)")
                       .arg(slobsTokens.join(QLatin1Char(',')))));
}

} // namespace

class TestSecretsRestart : public QObject {
    Q_OBJECT
public:
    explicit TestSecretsRestart(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void restartSignsInWithTheStoredSecrets_data();
    void restartSignsInWithTheStoredSecrets();
    void lostDisplayKeepsTheRefreshedTokens_data();
    void lostDisplayKeepsTheRefreshedTokens();

private:
    MainController *m_app;
    QTemporaryDir m_dir;
    quint16 m_obsPort = 0;
    quint16 m_slobsPort = 0;
};

void TestSecretsRestart::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no private session bus with a keyring (run through with-private-keyring.sh)");
    usePaths(m_dir.path());
    startUpToTheWidgetProfiles(m_app);
    m_app->eventReceived(m_app, EVENT_INIT_MIXER_PROFILES, QVariant(0));
    QVERIFY(SettingsSecrets::isPersistent());
    WidgetMixer *page = qobject_cast<WidgetMixer *>(m_app->uiController()->widgetMixer());
    QVERIFY(page);
    // The OBS key first in the profile, the web app after it.
    m_app->eventReceived(m_app->uiController(), EVENT_CREATE_PLUGIN,
        pluginRow(PluginOBSScenes::kCategory, page->currentPage(), 0, 0, QStringLiteral("Scene")));
    m_app->eventReceived(m_app->uiController(), EVENT_CREATE_PLUGIN,
        pluginRow(kSlobsScene, page->currentPage(), 4, 3, QStringLiteral("Scene")));
    QVERIFY(!page->getPluginIdWithPos(0, 0).isEmpty());
    QVERIFY(!page->getPluginIdWithPos(4, 3).isEmpty());

    // As the accounts dialog stores them.
    m_obsPort = freePort();
    m_slobsPort = freePort();
    QVERIFY(m_obsPort && m_slobsPort);
    m_app->eventReceived(m_app, EVENT_SET_OBS_WEBSOCKETS_INFO, QVariantList { int(m_obsPort), kObsPassword });
    m_app->eventReceived(m_app, EVENT_SET_STREAMLABS_TOKEN, QVariantList { kSlobsToken, int(m_slobsPort) });
    // Until the keyring has taken them, the settings file calls its items out of date.
    bool saved = false;
    QList<SettingsSecrets::Secret> notSaved { SettingsSecrets::Secret::ObsPassword };
    SettingsSecrets::finish(scaledMs(20000), [&](const QList<SettingsSecrets::Secret> &secrets) {
        saved = true;
        notSaved = secrets;
    });
    QTRY_VERIFY_WITH_TIMEOUT(saved, scaledMs(30000));
    QCOMPARE(notSaved, QList<SettingsSecrets::Secret>());
    QVERIFY(SettingsSecrets::isPersistent());
}

void TestSecretsRestart::restartSignsInWithTheStoredSecrets_data()
{
    QTest::addColumn<int>("waitMs"); // how much longer the keyring stays silent once both asked
    QTest::newRow("keyring slow") << 0;
    QTest::newRow("keyring silent for a while") << 2000;
}

void TestSecretsRestart::restartSignsInWithTheStoredSecrets()
{
    QFETCH(int, waitMs);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (waitMs > 0)
        env.insert(kWaitVariable, QString::number(waitMs));
    env.insert(kHomeVariable, m_dir.path());
    env.insert(kObsPortVariable, QString::number(m_obsPort));
    env.insert(kSlobsPortVariable, QString::number(m_slobsPort));
    // What the keys and the web plug-ins' server tell, for the new run to follow.
    env.insert("QT_LOGGING_RULES", "*.debug=false;default.debug=true;orvel.plugins.v2.debug=true");
    const QByteArray failure = failureOfNewRun(env, scaledMs(120000));
    QVERIFY2(failure.isEmpty(), failure.constData());
}

void TestSecretsRestart::lostDisplayKeepsTheRefreshedTokens_data()
{
    QTest::addColumn<QString>("tokens");
    QTest::newRow("first sign-in") << QStringLiteral("first-access-token first-refresh-token");
    QTest::newRow("refresh over stored tokens")
        << QStringLiteral("older-access-token older-refresh-token newer-access-token newer-refresh-token");
}

void TestSecretsRestart::lostDisplayKeepsTheRefreshedTokens()
{
    QFETCH(QString, tokens);
    const QStringList keys { QStringLiteral("TOKEN/accessToken"), QStringLiteral("TOKEN/refreshToken") };
    KeychainSecretStore keyring(QStringLiteral("OrvelHub"));
    // Nothing of an earlier row's.
    for (const QString &key : keys) {
        bool removed = false;
        keyring.remove(key, false, [&removed](SecretStore::Result, const QString &) { removed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(removed, scaledMs(20000));
    }
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kLostDisplayVariable, home.path());
    env.insert(kTokensVariable, tokens);
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(run.waitForFinished(scaledMs(60000)));
    const QByteArray output = run.readAll();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 1, output.right(2000).constData());

    // The next start reads the new tokens.
    const QStringList words = tokens.split(' ');
    for (int i = 0; i < keys.size(); ++i) {
        bool read = false;
        QString value;
        keyring.read(keys.at(i), false, [&](SecretStore::Result result, const QString &found) {
            read = true;
            value = result == SecretStore::Done ? found : QStringLiteral("(none: %1)").arg(int(result));
        });
        QTRY_VERIFY_WITH_TIMEOUT(read, scaledMs(20000));
        QCOMPARE(value, words.at(words.size() - 2 + i));
    }
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    WebPluginScheme::registerScheme();
    const QString key = QStringLiteral("tst_app_secretsrestart-%1").arg(QCoreApplication::applicationPid());
    if (qEnvironmentVariableIsSet(kLostDisplayVariable)) {
        MainController app(argc, argv, key + QStringLiteral("-lost"));
        return loseTheDisplayAfterARefresh(qEnvironmentVariable(kLostDisplayVariable));
    }
    if (qEnvironmentVariableIsSet(kHomeVariable)) {
        MainController app(argc, argv, key);
        RestartedRun run(&app);
        char *own[] = { argv[0] };
        return QTest::qExec(&run, 1, own);
    }
    MainController app(argc, argv, key);
    TestSecretsRestart test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_secretsrestart.moc"
