// Runs through with-private-keyring.sh: a real gnome-keyring in a private D-Bus session.
#include "SecretsFixture.h"
#include "device/KdStrings.h"
#include "settings/CommonSettingController.h"
#include "settings/KeychainSecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>

using namespace SecretsFixture;

// A secret as the Secret Service passes it: (session, parameters, value, content type).
struct ServiceSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
Q_DECLARE_METATYPE(ServiceSecret)

QDBusArgument &operator<<(QDBusArgument &argument, const ServiceSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ServiceSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

namespace {

// The test keyring's own collection, locked as a login keyring is before its user unlocks it,
// and unlocked again with its password the way the desktop's unlock does it.
QDBusObjectPath defaultCollection()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias");
    call << QString("default");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    return reply.arguments().value(0).value<QDBusObjectPath>();
}

bool lockKeyring()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock");
    call << QVariant::fromValue(QList<QDBusObjectPath> { defaultCollection() });
    return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
}

bool unlockKeyring()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage open = QDBusMessage::createMethodCall(
        "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession");
    open << QString("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage session = bus.call(open);
    if (session.type() != QDBusMessage::ReplyMessage || session.arguments().size() != 2)
        return false;
    QDBusMessage unlock = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword");
    unlock << QVariant::fromValue(defaultCollection())
           << QVariant::fromValue(ServiceSecret { session.arguments().at(1).value<QDBusObjectPath>(), {},
                  QByteArray("orvel-test-password"), QString("text/plain") });
    const QDBusMessage reply = bus.call(unlock);
    if (reply.type() != QDBusMessage::ReplyMessage)
        qWarning() << "unlock:" << reply.errorMessage();
    return reply.type() == QDBusMessage::ReplyMessage;
}

const char *const kSecretEntries[] = { "TOKEN/accessToken", "TOKEN/refreshToken", "STREAMLABS/token",
    "OBSWEBSOCKETS/password", "SPOTIFY/access token", "SPOTIFY/refresh token" };

int g_secretWarnings = 0;
QtMessageHandler g_previousHandler = nullptr;

void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("orvel.secrets"))
        ++g_secretWarnings;
    g_previousHandler(type, context, message);
}

void useSettingsFolder(const QString &folder)
{
    SettingsPathProvider::setCurrent(SettingsPathProvider(folder, folder + "/data"));
    // The store the program makes for itself: the keyring.
    SettingsSecrets::setStore(nullptr);
}

// The second process: starts on the settings folder another one left, as OrvelHub does.
int runChild(const QString &mode, const QString &folder)
{
    g_previousHandler = qInstallMessageHandler(countWarnings);
    useSettingsFolder(folder);
    settingsStore()->init();
    if (mode == QLatin1String("verify")) {
        const QVariantMap read = readEverything();
        if (!SettingsSecrets::isPersistent() || read != signedInEverywhere()) {
            std::fprintf(stderr, "after the restart: %s\n",
                qPrintable(QJsonDocument(QJsonObject::fromVariantMap(read)).toJson(QJsonDocument::Compact)));
            return 1;
        }
        return filesHolding(folder, allSecrets()).isEmpty() ? 0 : 2;
    }
    if (mode == QLatin1String("unreachable")) {
        signInEverywhere();
        if (SettingsSecrets::isPersistent() || readEverything() != signedInEverywhere())
            return 3;
        if (!filesHolding(folder, allSecrets()).isEmpty())
            return 4;
        return g_secretWarnings == 1 ? 0 : 5;
    }
    return 9;
}

} // namespace

class TestKeychainSecrets : public QObject {
    Q_OBJECT
private slots:
    void init();

    void secretsSurviveARestartOutsideTheFiles();
    void plainTextIsMovedIntoTheKeyring();
    void unreachableKeyringKeepsSecretsForTheSession();
    void keyringThatAnswersLateIsStillUsed_data();
    void keyringThatAnswersLateIsStillUsed();

private:
    // Runs this program again as a child in the given mode; returns its exit code.
    int child(const QString &mode, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    QString folder() const { return m_home->filePath("Quorvex Orvel"); }

    std::unique_ptr<QTemporaryDir> m_home;
};

void TestKeychainSecrets::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    useSettingsFolder(folder());
}

int TestKeychainSecrets::child(const QString &mode, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QCoreApplication::applicationFilePath(), { "--child", mode, folder() });
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

void TestKeychainSecrets::secretsSurviveARestartOutsideTheFiles()
{
    QVERIFY(settingsStore()->init());
    QVERIFY2(SettingsSecrets::isPersistent(), "the private keyring should be usable");
    signInEverywhere();
    QCOMPARE(filesHolding(folder(), allSecrets()), QStringList());
    QCOMPARE(child("verify"), 0);

    // Signing out leaves nothing in the keyring.
    signOutEverywhere();
    KeychainSecretStore keyring { QString(KdApp::kProductName) };
    for (const char *entry : kSecretEntries) {
        QString value;
        QCOMPARE(keyring.read(entry, value), SecretStore::NotFound);
    }
}

void TestKeychainSecrets::plainTextIsMovedIntoTheKeyring()
{
    const SettingsPathProvider paths = SettingsPathProvider::current();
    writePlainTextFiles(paths.settingsFilePath(), paths.spotifyConfigurationFilePath());
    QCOMPARE(filesHolding(folder(), allSecrets()).size(), 6);
    QVERIFY(settingsStore()->init());
    QCOMPARE(filesHolding(folder(), allSecrets()), QStringList());
    QCOMPARE(child("verify"), 0);
    signOutEverywhere();
}

void TestKeychainSecrets::unreachableKeyringKeepsSecretsForTheSession()
{
    // No Secret Service on this bus address: jobs fail, never in plain text.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_home->filePath("no-bus"));
    QCOMPARE(child("unreachable", environment), 0);
}

void TestKeychainSecrets::keyringThatAnswersLateIsStillUsed_data()
{
    QTest::addColumn<QString>("late"); // "stopped": its daemon; "locked": its collection
    QTest::addColumn<bool>("setMeanwhile");
    QTest::newRow("stopped: stored secrets reach their readers") << "stopped" << false;
    // Deleted and set again while the keyring is silent: the last word is what it keeps.
    QTest::newRow("stopped: set while it was silent") << "stopped" << true;
    QTest::newRow("locked: stored secrets reach their readers") << "locked" << false;
    QTest::newRow("locked: set while it was locked") << "locked" << true;
}

void TestKeychainSecrets::keyringThatAnswersLateIsStillUsed()
{
    QFETCH(QString, late);
    QFETCH(bool, setMeanwhile);
    qDBusRegisterMetaType<ServiceSecret>();
    QVERIFY(settingsStore()->init());
    signInEverywhere();

    // A new run whose keyring is stopped (a daemon still starting, a login keyring waiting for
    // its unlock prompt) for longer than the store waits for an answer.
    const int waitMs = 300;
    SettingsSecrets::setStore(std::make_shared<KeychainSecretStore>(QString(KdApp::kProductName), waitMs));
    QStringList told;
    SettingsSecrets::setArrivalListener([&told](const QStringList &readEarly) { told << readEarly; });
    const auto noListener = qScopeGuard([] { SettingsSecrets::setArrivalListener(nullptr); });
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QVERIFY(bus);
    const uint daemon = bus->servicePid(QStringLiteral("org.freedesktop.secrets")).value();
    QVERIFY(daemon > 0);
    bool stopped = late == "stopped";
    if (stopped)
        QCOMPARE(::kill(pid_t(daemon), SIGSTOP), 0);
    else
        QVERIFY(lockKeyring());
    const auto resume = qScopeGuard([&] {
        if (stopped)
            ::kill(pid_t(daemon), SIGCONT);
        else
            unlockKeyring();
    });
    g_secretWarnings = 0;
    QVERIFY(settingsStore()->init());
    if (late == "stopped")
        QVERIFY(!SettingsSecrets::isLoaded());
    int port = 0;
    QString password;
    settingsStore()->getObsWebSocketsInfo(port, password);
    QCOMPARE(password, QString()); // not there yet: its reader is told when it comes
    if (setMeanwhile) {
        int none = -1;
        QString empty;
        settingsStore()->setObsWebSocketsInfo(none, empty);
        port = 4455;
        QString again = kObsPassword + "-new";
        settingsStore()->setObsWebSocketsInfo(port, again);
    }
    QTest::qWait(3 * waitMs);
    if (stopped)
        QCOMPARE(::kill(pid_t(daemon), SIGCONT), 0);
    else
        QVERIFY(unlockKeyring());
    stopped = false;

    QTRY_VERIFY_WITH_TIMEOUT(SettingsSecrets::isLoaded() && SettingsSecrets::isPersistent(), 30000);
    if (late == "stopped")
        QCOMPARE(g_secretWarnings, 0); // nothing claimed the keyring absent
    QVariantMap expected = signedInEverywhere();
    if (setMeanwhile)
        expected.insert("obs password", kObsPassword + "-new");
    QCOMPARE(readEverything(), expected);
    if (!setMeanwhile)
        QTRY_VERIFY(told.contains("OBSWEBSOCKETS/password"));
    // What the next start finds: the user's last word, and nothing of the store's own probing.
    KeychainSecretStore keyring { QString(KdApp::kProductName) };
    QString stored;
    QCOMPARE(keyring.read("OBSWEBSOCKETS/password", stored), SecretStore::Done);
    QCOMPARE(stored, expected.value("obs password").toString());
    QCOMPARE(keyring.read("probe", stored), SecretStore::NotFound);
    signOutEverywhere();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName("OrvelHub");
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--child"))
        return runChild(arguments.at(2), arguments.at(3));
    TestKeychainSecrets test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keychainsecrets.moc"
