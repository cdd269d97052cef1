// Runs through with-private-keyring.sh: a real gnome-keyring in a private D-Bus session.
#include "../SecretStoreCalls.h"
#include "SecretsFixture.h"
#include "device/KdStrings.h"
#include "settings/CommonSettingController.h"
#include "settings/KeychainSecretStore.h"
#include "settings/SecretServiceTypes.h"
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

#include <qt5keychain/keychain.h>

#include <csignal>
#include <cstdio>

using namespace SecretsFixture;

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

bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    return QTest::qWaitFor(condition, ms);
}

// Until the keyring has taken what was set (or waitMs passed); what it did not take.
QList<SettingsSecrets::Secret> saved(int waitMs = 30000)
{
    bool done = false;
    QList<SettingsSecrets::Secret> notSaved;
    SettingsSecrets::finish(waitMs, [&](const QList<SettingsSecrets::Secret> &secrets) {
        done = true;
        notSaved = secrets;
    });
    waitFor([&] { return done; }, waitMs + 5000);
    return notSaved;
}

QString keyringValue(const QString &entry, SecretStore::Result *result = nullptr)
{
    KeychainSecretStore keyring { QString(KdApp::kProductName) };
    QString value;
    const SecretStore::Result read = SecretStoreCalls::read(keyring, entry, value);
    if (result)
        *result = read;
    return value;
}

// The second process: starts on the settings folder another one left, as OrvelHub does.
int runChild(const QString &mode, const QString &folder)
{
    g_previousHandler = qInstallMessageHandler(countWarnings);
    useSettingsFolder(folder);
    settingsStore()->init();
    if (mode == QLatin1String("verify")) {
        if (!waitFor(everythingKnown))
            return 6;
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
        waitFor([] { return !SettingsSecrets::isPersistent(); }, 10000);
        if (SettingsSecrets::isPersistent() || readEverything() != signedInEverywhere())
            return 3;
        if (!filesHolding(folder, allSecrets()).isEmpty())
            return 4;
        return g_secretWarnings == 1 ? 0 : 5;
    }
    if (mode == QLatin1String("change-and-quit")) {
        // The parent stopped the keyring: the password is deleted and set anew, then OrvelHub quits.
        int port = -1;
        QString none;
        settingsStore()->setObsWebSocketsInfo(port, none);
        port = 4455;
        QString again = kObsPassword + "-new";
        settingsStore()->setObsWebSocketsInfo(port, again);
        const QList<SettingsSecrets::Secret> notSaved = saved(300);
        return notSaved == QList<SettingsSecrets::Secret> { SettingsSecrets::Secret::ObsPassword } ? 0 : 7;
    }
    if (mode == QLatin1String("after-quit")) {
        if (!waitFor(everythingKnown))
            return 6;
        // The old password is never used; the user is asked for it again, once.
        QVariantMap expected = signedInEverywhere();
        expected.insert("obs password", QString());
        if (readEverything() != expected)
            return 8;
        if (SettingsSecrets::takeNotSavedLastRun()
            != QList<SettingsSecrets::Secret> { SettingsSecrets::Secret::ObsPassword })
            return 9;
        if (!waitFor([] {
                SecretStore::Result result;
                keyringValue("OBSWEBSOCKETS/password", &result);
                return result == SecretStore::NotFound;
            }))
            return 10;
        return 0;
    }
    return 99;
}

// Counts the prompts a store opens.
struct PromptCount {
    int shown = 0;
    explicit PromptCount(SecretStore *store)
    {
        QObject::connect(store, &SecretStore::prompting, [this](bool open) { shown += open; });
    }
};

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
    void newUserWithALockedKeyringIsNotPromptedAtStart();
    void changeWhileStoppedThenQuitIsNeverUndone();
    void itemsAreSharedWithQtKeychain();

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
    QVERIFY(waitFor(everythingKnown));
    QVERIFY2(SettingsSecrets::isPersistent(), "the private keyring should be usable");
    signInEverywhere();
    QCOMPARE(saved(), QList<SettingsSecrets::Secret>());
    QCOMPARE(filesHolding(folder(), allSecrets()), QStringList());
    QCOMPARE(child("verify"), 0);

    // Signing out leaves nothing in the keyring.
    signOutEverywhere();
    QCOMPARE(saved(), QList<SettingsSecrets::Secret>());
    for (const char *entry : kSecretEntries) {
        SecretStore::Result result;
        keyringValue(entry, &result);
        QCOMPARE(result, SecretStore::NotFound);
    }
}

void TestKeychainSecrets::plainTextIsMovedIntoTheKeyring()
{
    const SettingsPathProvider paths = SettingsPathProvider::current();
    writePlainTextFiles(paths.settingsFilePath(), paths.spotifyConfigurationFilePath());
    QCOMPARE(filesHolding(folder(), allSecrets()).size(), 6);
    QVERIFY(settingsStore()->init());
    // Known from the files at once, moved once the keyring has taken them.
    QVERIFY(everythingKnown());
    QVERIFY(waitFor([&] { return filesHolding(folder(), allSecrets()).isEmpty(); }));
    QCOMPARE(child("verify"), 0);
    signOutEverywhere();
    QCOMPARE(saved(), QList<SettingsSecrets::Secret>());
}

void TestKeychainSecrets::unreachableKeyringKeepsSecretsForTheSession()
{
    // No Secret Service on this bus address: never in plain text.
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
    // Its prompt has no display here: the service dismisses it; the desktop unlocks it later.
    QTest::newRow("locked: stored secrets reach their readers") << "locked" << false;
    QTest::newRow("locked: set while it was locked") << "locked" << true;
}

void TestKeychainSecrets::keyringThatAnswersLateIsStillUsed()
{
    using Secret = SettingsSecrets::Secret;
    QFETCH(QString, late);
    QFETCH(bool, setMeanwhile);
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    QCOMPARE(saved(), QList<SettingsSecrets::Secret>());

    // A new run whose keyring is stopped (a daemon still starting or frozen) or locked.
    SettingsSecrets::setStore(std::make_shared<KeychainSecretStore>(QString(KdApp::kProductName)));
    QList<Secret> told;
    const QMetaObject::Connection listening = connect(
        SettingsSecrets::notifier(), &SecretsNotifier::secretChanged, this, [&told](Secret secret) { told << secret; });
    const auto noListener = qScopeGuard([&] { disconnect(listening); });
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
    QElapsedTimer clock;
    clock.start();
    QVERIFY(settingsStore()->init());
    // Nothing waits for the keyring.
    QVERIFY(clock.elapsed() < 1000);
    int port = 0;
    QString password;
    settingsStore()->getObsWebSocketsInfo(port, password);
    QCOMPARE(password, QString()); // not there yet: its reader is told when it comes
    if (late == "stopped") {
        QTest::qWait(1500);
        QCOMPARE(SettingsSecrets::keyring(), SettingsSecrets::Keyring::Silent);
    } else {
        QVERIFY(waitFor([] { return SettingsSecrets::keyring() == SettingsSecrets::Keyring::Locked; }));
    }
    QVERIFY(!SettingsSecrets::isKnown(Secret::ObsPassword));
    if (setMeanwhile) {
        int none = -1;
        QString empty;
        settingsStore()->setObsWebSocketsInfo(none, empty);
        port = 4455;
        QString again = kObsPassword + "-new";
        settingsStore()->setObsWebSocketsInfo(port, again);
        QVERIFY(SettingsSecrets::isKnown(Secret::ObsPassword));
    }
    QTest::qWait(300);
    if (stopped)
        QCOMPARE(::kill(pid_t(daemon), SIGCONT), 0);
    else
        QVERIFY(unlockKeyring());
    stopped = false;

    QVERIFY(waitFor(everythingKnown));
    QVERIFY(waitFor([] { return SettingsSecrets::keyring() == SettingsSecrets::Keyring::Answering; }));
    QCOMPARE(g_secretWarnings, 0); // nothing claimed the keyring absent
    QVariantMap expected = signedInEverywhere();
    if (setMeanwhile)
        expected.insert("obs password", kObsPassword + "-new");
    QCOMPARE(readEverything(), expected);
    QVERIFY(waitFor([&] { return told.contains(Secret::CloudSignIn); }));
    QCOMPARE(told.contains(Secret::ObsPassword), !setMeanwhile);
    QCOMPARE(saved(), QList<SettingsSecrets::Secret>());
    // What the next start finds: the user's last word.
    QCOMPARE(keyringValue("OBSWEBSOCKETS/password"), expected.value("obs password").toString());
    signOutEverywhere();
    QCOMPARE(saved(), QList<SettingsSecrets::Secret>());
}

void TestKeychainSecrets::newUserWithALockedKeyringIsNotPromptedAtStart()
{
    using Secret = SettingsSecrets::Secret;
    QVERIFY(lockKeyring());
    const auto unlock = qScopeGuard([] { unlockKeyring(); });
    auto store = std::make_shared<KeychainSecretStore>(QString(KdApp::kProductName));
    PromptCount prompts(store.get());
    SettingsSecrets::setStore(store);
    QVERIFY(settingsStore()->init());
    // A new user: nothing stored, nothing to unlock.
    QVERIFY(everythingKnown());
    QTest::qWait(500);
    QCOMPARE(prompts.shown, 0);
    QVERIFY(SettingsSecrets::keyring() == SettingsSecrets::Keyring::Answering
        || SettingsSecrets::keyring() == SettingsSecrets::Keyring::NotAsked);

    // The first secret set asks for the unlock; the service dismisses its prompt here (no
    // display), and nothing prompts again until the user acts.
    int port = 4455;
    QString password = kObsPassword;
    settingsStore()->setObsWebSocketsInfo(port, password);
    QVERIFY(waitFor([] { return SettingsSecrets::keyring() == SettingsSecrets::Keyring::Locked; }));
    QCOMPARE(prompts.shown, 1);
    QTest::qWait(1000);
    QCOMPARE(prompts.shown, 1);
    QVERIFY(SettingsSecrets::isKnown(Secret::ObsPassword));
    QCOMPARE(readEverything().value("obs password"), QVariant(kObsPassword));

    // Unlocked by the desktop: the password is saved without another prompt.
    QVERIFY(unlockKeyring());
    QCOMPARE(saved(), QList<SettingsSecrets::Secret>());
    QCOMPARE(prompts.shown, 1);
    QCOMPARE(keyringValue("OBSWEBSOCKETS/password"), kObsPassword);
    signOutEverywhere();
    QCOMPARE(saved(), QList<SettingsSecrets::Secret>());
}

void TestKeychainSecrets::changeWhileStoppedThenQuitIsNeverUndone()
{
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    QCOMPARE(saved(), QList<SettingsSecrets::Secret>());
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QVERIFY(bus);
    const uint daemon = bus->servicePid(QStringLiteral("org.freedesktop.secrets")).value();
    QVERIFY(daemon > 0);
    QCOMPARE(::kill(pid_t(daemon), SIGSTOP), 0);
    auto resume = qScopeGuard([&] { ::kill(pid_t(daemon), SIGCONT); });
    // The run that changes the password and quits while the keyring is stopped names it.
    QCOMPARE(child("change-and-quit"), 0);
    QCOMPARE(::kill(pid_t(daemon), SIGCONT), 0);
    resume.dismiss();
    QCOMPARE(child("after-quit"), 0);
    useSettingsFolder(folder());
    QVERIFY(settingsStore()->init());
    QVERIFY(waitFor(everythingKnown));
    signOutEverywhere();
    QCOMPARE(saved(), QList<SettingsSecrets::Secret>());
}

void TestKeychainSecrets::itemsAreSharedWithQtKeychain()
{
    // What an earlier version stored through QtKeychain is found, and what is stored now is
    // found by it.
    const QString service = QString(KdApp::kProductName);
    {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setKey("OBSWEBSOCKETS/password");
        job->setTextData("written-by-qtkeychain");
        job->setInsecureFallback(false);
        QSignalSpy done(job, &QKeychain::Job::finished);
        job->start();
        QVERIFY(done.wait(30000));
        QCOMPARE(job->error(), QKeychain::NoError);
    }
    QCOMPARE(keyringValue("OBSWEBSOCKETS/password"), QString("written-by-qtkeychain"));
    KeychainSecretStore keyring { service };
    QCOMPARE(SecretStoreCalls::write(keyring, "OBSWEBSOCKETS/password", "written-by-orvelhub"), SecretStore::Done);
    {
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setKey("OBSWEBSOCKETS/password");
        job->setInsecureFallback(false);
        QSignalSpy done(job, &QKeychain::Job::finished);
        job->start();
        QVERIFY(done.wait(30000));
        QCOMPARE(job->error(), QKeychain::NoError);
        QCOMPARE(job->textData(), QString("written-by-orvelhub"));
    }
    // One item, not one per writer.
    QCOMPARE(SecretStoreCalls::remove(keyring, "OBSWEBSOCKETS/password"), SecretStore::Done);
    SecretStore::Result result;
    keyringValue("OBSWEBSOCKETS/password", &result);
    QCOMPARE(result, SecretStore::NotFound);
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
