// Runs through with-private-keyring.sh: a real gnome-keyring in a private D-Bus session.
#include "../SecretStoreCalls.h"
#include "../TestTime.h"
#include "FakeSystemPrompter.h"
#include "SecretServiceTypes.h"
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
#include <QDateTime>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <qt5keychain/keychain.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// GLib's headers name struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#include <glib.h>
#pragma pop_macro("signals")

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

using Attributes = QMap<QString, QString>;

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kSecretsPath = QStringLiteral("/org/freedesktop/secrets");

QDBusMessage serviceCall(const QString &method)
{
    return QDBusMessage::createMethodCall(
        kSecrets, kSecretsPath, QStringLiteral("org.freedesktop.Secret.Service"), method);
}

// A session of the test's own for setting items up: plain, as its secrets are not worth hiding.
QDBusObjectPath plainSession()
{
    QDBusMessage open = serviceCall("OpenSession");
    open << QString("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage session = QDBusConnection::sessionBus().call(open);
    return session.arguments().value(1).value<QDBusObjectPath>();
}

// The attributes of OrvelHub's items, as earlier versions wrote them through QtKeychain.
Attributes ours(const QString &key, const QString &type = QStringLiteral("plaintext"))
{
    return { { "server", QString(KdApp::kProductName) }, { "user", key }, { "type", type },
        { "xdg:schema", "org.qt.keychain" } };
}

// Another program's item that happens to carry OrvelHub's server and user.
Attributes foreign(const QString &key)
{
    Attributes attributes = ours(key);
    attributes.insert("xdg:schema", "org.example.OtherProgram");
    return attributes;
}

QList<QDBusObjectPath> itemsWith(const Attributes &attributes)
{
    QDBusMessage search = serviceCall("SearchItems");
    search << QVariant::fromValue(attributes);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(search);
    return qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(0))
        + qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(1));
}

bool itemExists(const QDBusObjectPath &item)
{
    QDBusMessage get = QDBusMessage::createMethodCall(kSecrets, item.path(), "org.freedesktop.DBus.Properties", "Get");
    get << QString("org.freedesktop.Secret.Item") << QString("Label");
    return QDBusConnection::sessionBus().call(get).type() == QDBusMessage::ReplyMessage;
}

// Deleted as another program deletes it (no prompt: the test keyring is unlocked).
bool deleteItem(const QDBusObjectPath &item)
{
    return QDBusConnection::sessionBus()
               .call(QDBusMessage::createMethodCall(kSecrets, item.path(), "org.freedesktop.Secret.Item", "Delete"))
               .type()
        == QDBusMessage::ReplyMessage;
}

// A new item in the default collection, next to any other with the same attributes.
QDBusObjectPath createItem(const Attributes &attributes, const QByteArray &secret)
{
    const QVariantMap properties { { "org.freedesktop.Secret.Item.Label", QString(KdApp::kProductName) },
        { "org.freedesktop.Secret.Item.Attributes", QVariant::fromValue(attributes) } };
    QDBusMessage create = QDBusMessage::createMethodCall(
        kSecrets, defaultCollection().path(), "org.freedesktop.Secret.Collection", "CreateItem");
    create << properties << QVariant::fromValue(ServiceSecret { plainSession(), {}, secret, QString("text/plain") })
           << false;
    return QDBusConnection::sessionBus().call(create).arguments().value(0).value<QDBusObjectPath>();
}

pid_t keyringDaemon()
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    return bus ? pid_t(bus->servicePid(kSecrets).value()) : 0;
}

// Stops the keyring daemon, as a session that has not started it yet.
bool stopKeyringDaemon()
{
    QDBusConnection::sessionBus().interface()->startService(kSecrets);
    const pid_t daemon = keyringDaemon();
    if (daemon <= 0 || ::kill(daemon, SIGTERM) != 0)
        return false;
    return QTest::qWaitFor(
        [] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets); }, 30000);
}

bool reloadBusConfig()
{
    return QDBusConnection::sessionBus()
               .call(QDBusMessage::createMethodCall(
                   "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReloadConfig"))
               .type()
        == QDBusMessage::ReplyMessage;
}

// While it lives, D-Bus starts the keyring with `script` (a shell script) rather than
// gnome-keyring's own service file; afterwards the private session's own keyring is started
// again and unlocked for the next test.
class KeyringStartedBy {
public:
    KeyringStartedBy(const QString &folder, const QByteArray &script)
        : m_file(qEnvironmentVariable("XDG_DATA_HOME") + "/dbus-1/services/org.freedesktop.secrets.service")
    {
        m_ready = stopKeyringDaemon();
        const QString program = folder + "/start-keyring.sh";
        QFile exec(program);
        m_ready = m_ready && exec.open(QIODevice::WriteOnly) && exec.write("#!/bin/sh\n" + script) > 0;
        exec.close();
        m_ready = m_ready && exec.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(QFileInfo(m_file).path());
        QFile service(m_file);
        m_ready = m_ready && service.open(QIODevice::WriteOnly)
            && service.write("[D-BUS Service]\nName=org.freedesktop.secrets\nExec=" + program.toUtf8() + "\n") > 0;
        service.close();
        m_ready = m_ready && reloadBusConfig();
    }
    ~KeyringStartedBy()
    {
        QFile::remove(m_file);
        reloadBusConfig();
        unlockKeyring();
    }
    bool ready() const { return m_ready; }

private:
    QString m_file;
    bool m_ready = false;
};

// Until GLib's own connection to the session bus has handed over everything the bus sent it
// before this call's answer (the store's calls share that connection).
bool glibBusRoundTrip()
{
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    bool answered = false;
    g_dbus_connection_call(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", nullptr, nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        [](GObject *source, GAsyncResult *result, gpointer data) {
            if (GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr))
                g_variant_unref(reply);
            *static_cast<bool *>(data) = true;
        },
        &answered);
    const bool done = QTest::qWaitFor([&] { return answered; }, 30000);
    g_object_unref(bus);
    return done;
}

// What crosses the private session bus while it lives, as the bus's own monitor sees it
// (raw messages, so a secret in the clear shows as its bytes).
class BusCapture {
public:
    ~BusCapture()
    {
        m_monitor.kill();
        m_monitor.waitForFinished();
    }
    bool start()
    {
        m_monitor.start("dbus-monitor", { "--session", "--pcap" });
        return m_monitor.waitForStarted(5000) && sync();
    }
    // Until a mark sent now is in: what was sent before it is in too.
    bool sync()
    {
        const QByteArray mark = "orvel-capture-mark-" + QByteArray::number(++m_marks);
        return QTest::qWaitFor(
            [&] {
                QDBusMessage signal = QDBusMessage::createSignal("/org/orvel/test", "org.orvel.Test", "Mark");
                signal << QString::fromLatin1(mark);
                QDBusConnection::sessionBus().send(signal);
                m_bytes += m_monitor.readAllStandardOutput();
                return m_bytes.contains(mark);
            },
            10000);
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QProcess m_monitor;
    QByteArray m_bytes;
    int m_marks = 0;
};

const char *const kSecretEntries[] = { "TOKEN/accessToken", "TOKEN/refreshToken", "STREAMLABS/token",
    "OBSWEBSOCKETS/password", "SPOTIFY/access token", "SPOTIFY/refresh token" };

int g_secretWarnings = 0;
QtMessageHandler g_previousHandler = nullptr;

// GLib's criticals in this process (libsecret's misuse of GLib shows as one): none is allowed.
int g_glibCriticals = 0;

void countGlibCriticals(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer)
{
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR))
        ++g_glibCriticals;
    g_log_default_handler(domain, level, message, nullptr);
}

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

// Made as OrvelHub makes its own: it outlives the application object.
std::shared_ptr<SecretStore> g_childStore;

QStringList g_keyringLines;

void keepKeyringLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QLatin1String(context.category) == QLatin1String("orvel.secrets.keychain"))
        g_keyringLines << message;
    g_previousHandler(type, context, message);
}

// The second process: starts on the settings folder another one left, as OrvelHub does.
int runChild(const QString &mode, const QString &folder)
{
    if (mode == QLatin1String("prompt-then-quit")) {
        // The program quits (when its parent writes a line) while the keyring's prompt is open.
        g_childStore = std::make_shared<KeychainSecretStore>(QString(KdApp::kProductName));
        bool prompted = false;
        QObject::connect(g_childStore.get(), &SecretStore::prompting, [&prompted](bool open) {
            prompted = prompted || open;
            if (open)
                std::printf("prompting\n");
            std::fflush(stdout);
        });
        g_childStore->write("OBSWEBSOCKETS/password", kObsPassword, true,
            [](SecretStore::Result, const QString &) { QCoreApplication::exit(11); });
        QSocketNotifier quit(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&quit, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
        const int status = QCoreApplication::exec();
        g_childStore.reset();
        if (g_glibCriticals > 0)
            return 16;
        return prompted ? status : 12;
    }
    if (mode == QLatin1String("qtkeychain-write")) {
        auto *job = new QKeychain::WritePasswordJob(QString(KdApp::kProductName));
        job->setKey("OBSWEBSOCKETS/password");
        job->setTextData("written-by-qtkeychain");
        job->setInsecureFallback(false);
        QSignalSpy done(job, &QKeychain::Job::finished);
        job->start();
        return done.wait(30000) && job->error() == QKeychain::NoError ? 0 : 17;
    }
    if (mode == QLatin1String("qtkeychain-read")) {
        auto *job = new QKeychain::ReadPasswordJob(QString(KdApp::kProductName));
        job->setKey("OBSWEBSOCKETS/password");
        job->setInsecureFallback(false);
        QSignalSpy done(job, &QKeychain::Job::finished);
        job->start();
        if (!done.wait(30000) || job->error() != QKeychain::NoError)
            return 18;
        return job->textData() == QLatin1String("written-by-orvelhub") ? 0 : 19;
    }
    if (mode == QLatin1String("stalled-bus")) {
        KeychainSecretStore keyring { QString(KdApp::kProductName), 300 };
        QSignalSpy changed(&keyring, &SecretStore::changed);
        QString value;
        const auto say = [](const char *line) {
            std::printf("%s\n", line);
            std::fflush(stdout);
        };
        if (folder == QLatin1String("during")) {
            if (SecretStoreCalls::read(keyring, "TOKEN/accessToken", value) != SecretStore::NotFound)
                return 21;
            say("connected");
            char go[8];
            if (!std::fgets(go, sizeof go, stdin))
                return 22;
        }
        if (SecretStoreCalls::read(keyring, "TOKEN/accessToken", value) != SecretStore::NoAnswer)
            return 23;
        say("no answer");
        if (!waitFor([&] { return changed.count() > 0; }, 30000))
            return 24;
        return SecretStoreCalls::read(keyring, "TOKEN/accessToken", value) == SecretStore::NotFound ? 0 : 25;
    }
    if (mode == QLatin1String("racer")) {
        // Another client that keeps creating an item under OrvelHub's exact names and deleting
        // it again, until its parent writes a line.
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<ServiceSecret>();
        const QString key = folder;
        for (int round = 0;; ++round) {
            const QDBusObjectPath item = createItem(ours(key), "racer-" + QByteArray::number(round));
            if (item.path().isEmpty())
                return 20;
            // OrvelHub's write may have removed it first, as an older item of its own.
            deleteItem(item);
            if (round == 0) {
                std::printf("racing\n");
                std::fflush(stdout);
            }
            pollfd input { STDIN_FILENO, POLLIN, 0 };
            if (::poll(&input, 1, 0) > 0)
                return 0;
        }
    }
    if (mode == QLatin1String("no-glib")) {
        g_previousHandler = qInstallMessageHandler(keepKeyringLines);
        KeychainSecretStore keyring { QString(KdApp::kProductName) };
        QString value;
        QElapsedTimer clock;
        clock.start();
        if (SecretStoreCalls::read(keyring, "OBSWEBSOCKETS/password", value) != SecretStore::Absent)
            return 13;
        if (clock.elapsed() > 5000)
            return 14;
        return g_keyringLines.filter("GLib").size() == 1 ? 0 : 15;
    }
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
    void initTestCase();
    void init();
    void cleanup();

    void secretsSurviveARestartOutsideTheFiles();
    void plainTextIsMovedIntoTheKeyring();
    void unreachableKeyringKeepsSecretsForTheSession();
    void keyringThatAnswersLateIsStillUsed_data();
    void keyringThatAnswersLateIsStillUsed();
    void busyStartIsNoSilence();
    void newUserWithALockedKeyringIsNotPromptedAtStart();
    void changeWhileStoppedThenQuitIsNeverUndone();
    void itemsAreSharedWithQtKeychain();
    void staleRemovalLeavesAnItemChangedSince();
    void busCarriesNoClearSecret();
    void keyringLoadedLockedStillHoldsOurs();
    void foreignItemsAreLeftAlone_data();
    void foreignItemsAreLeftAlone();
    void writeAmidAnotherClientKeepsTheNewestValue_data();
    void writeAmidAnotherClientKeepsTheNewestValue();
    void itemGoneMeanwhileIsNotAnAbsentKeyring_data();
    void itemGoneMeanwhileIsNotAnAbsentKeyring();
    void silentKeyringAnswersNoAnswerThenSaysItLives_data();
    void silentKeyringAnswersNoAnswerThenSaysItLives();
    void keyringUnlockedWhileItsPromptIsOpenIsUsed();
    void openPromptIsLeftToTheKeyring_data();
    void openPromptIsLeftToTheKeyring();
    void keyringThatStartsSlowlyIsAskedAgainOnceItLives();
    void keyringThatCannotStartIsAbsent();
    void stalledBusLeavesTheStoreItsWatch_data();
    void stalledBusLeavesTheStoreItsWatch();
    void withoutGLibsEventLoopTheKeyringIsAbsent();
    void keyringStartedAnewIsAskedInASessionOfItsOwn();

private:
    // Runs this program again as a child in the given mode; returns its exit code.
    int child(const QString &mode, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    QString folder() const { return m_home->filePath("Quorvex Orvel"); }

    std::unique_ptr<QTemporaryDir> m_home;
};

void TestKeychainSecrets::initTestCase()
{
    qDBusRegisterMetaType<Attributes>();
    qDBusRegisterMetaType<ServiceSecret>();
}

void TestKeychainSecrets::init()
{
    g_glibCriticals = 0;
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    useSettingsFolder(folder());
}

void TestKeychainSecrets::cleanup()
{
    QCOMPARE(g_glibCriticals, 0);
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

    // A new run whose keyring is stopped (a daemon still starting or frozen) or locked; the
    // keyring counts as silent sooner than in a real run.
    SettingsSecrets::setSilentAfter(1000);
    const auto silentAfter = qScopeGuard([] { SettingsSecrets::setSilentAfter(0); });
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
    // Nothing waits for the keyring (a call that did would wait for its 20 s, or D-Bus's 25 s).
    QVERIFY(clock.elapsed() < 10000);
    int port = 0;
    QString password;
    settingsStore()->getObsWebSocketsInfo(port, password);
    QCOMPARE(password, QString()); // not there yet: its reader is told when it comes
    if (late == "stopped") {
        QVERIFY(waitFor([] { return SettingsSecrets::keyring() == SettingsSecrets::Keyring::Silent; }));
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

// A start on a busy machine: the application thread is held up right after its event loop's
// first turn, before the store could send the keyring anything. The keyring, which answers at
// once, is never taken for a silent one.
void TestKeychainSecrets::busyStartIsNoSilence()
{
    using Keyring = SettingsSecrets::Keyring;
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    QCOMPARE(saved(), QList<SettingsSecrets::Secret>());
    constexpr int kWaitMs = 2000;
    SettingsSecrets::setSilentAfter(kWaitMs);
    const auto silentAfter = qScopeGuard([] { SettingsSecrets::setSilentAfter(0); });
    SettingsSecrets::setStore(std::make_shared<KeychainSecretStore>(QString(KdApp::kProductName)));
    QList<Keyring> told;
    const QMetaObject::Connection listening = connect(SettingsSecrets::notifier(), &SecretsNotifier::keyringChanged,
        this, [&told](Keyring keyring) { told << keyring; });
    const auto noListener = qScopeGuard([&] { disconnect(listening); });
    QVERIFY(settingsStore()->init());
    // The loop's first turn: the store asks for its bus connection.
    QCoreApplication::processEvents();
    QThread::msleep(kWaitMs + 1000);
    QVERIFY(waitFor(everythingKnown));
    QCOMPARE(readEverything(), signedInEverywhere());
    QVERIFY(waitFor([] { return SettingsSecrets::keyring() == Keyring::Answering; }));
    QVERIFY2(!told.contains(Keyring::Silent), "the keyring was taken for silent");
    QVERIFY(!SettingsSecrets::keptWaiting());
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
    // found by it. QtKeychain runs in a child: its libsecret keeps a connection of its own to the
    // service, which later daemon restarts here would reach.
    const QString service = QString(KdApp::kProductName);
    QCOMPARE(child("qtkeychain-write"), 0);
    QCOMPARE(keyringValue("OBSWEBSOCKETS/password"), QString("written-by-qtkeychain"));
    KeychainSecretStore keyring { service };
    QCOMPARE(SecretStoreCalls::write(keyring, "OBSWEBSOCKETS/password", "written-by-orvelhub"), SecretStore::Done);
    QCOMPARE(child("qtkeychain-read"), 0);
    // One item, not one per writer.
    QCOMPARE(SecretStoreCalls::remove(keyring, "OBSWEBSOCKETS/password"), SecretStore::Done);
    SecretStore::Result result;
    keyringValue("OBSWEBSOCKETS/password", &result);
    QCOMPARE(result, SecretStore::NotFound);
}

void TestKeychainSecrets::staleRemovalLeavesAnItemChangedSince()
{
    // A settings file named the item stale; the keyring took a later word (a run that could not
    // write the file to say so): that item stays. One no newer than the mark goes.
    KeychainSecretStore keyring { QString(KdApp::kProductName) };
    const QString key = QStringLiteral("OBSWEBSOCKETS/password");
    QCOMPARE(SecretStoreCalls::write(keyring, key, "taken-after-the-mark"), SecretStore::Done);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto removeStale = [&keyring, &key](qint64 markedAt) {
        return SecretStoreCalls::await(
            [&](SecretStore::Reply reply) { keyring.removeStale(key, markedAt, std::move(reply)); });
    };
    QCOMPARE(removeStale(now - 100), SecretStore::Newer);
    QCOMPARE(keyringValue(key), QString("taken-after-the-mark"));
    QCOMPARE(removeStale(now + 100), SecretStore::Done);
    SecretStore::Result result;
    keyringValue(key, &result);
    QCOMPARE(result, SecretStore::NotFound);
}

void TestKeychainSecrets::busCarriesNoClearSecret()
{
    const QString key = QStringLiteral("OBSWEBSOCKETS/password");
    const QString secret = QStringLiteral("clear-text-canary-5e1f0a77c3");
    BusCapture capture;
    QVERIFY2(capture.start(), "dbus-monitor should capture the private session bus");
    {
        KeychainSecretStore keyring { QString(KdApp::kProductName) };
        QCOMPARE(SecretStoreCalls::write(keyring, key, secret), SecretStore::Done);
        QString read;
        QCOMPARE(SecretStoreCalls::read(keyring, key, read), SecretStore::Done);
        QCOMPARE(read, secret);
        QCOMPARE(SecretStoreCalls::remove(keyring, key), SecretStore::Done);
    }
    QVERIFY(capture.sync());
    QVERIFY2(capture.bytes().contains(key.toUtf8()), "the store's calls should be in the capture");
    QVERIFY2(!capture.bytes().contains(secret.toUtf8()), "the password crossed the bus in the clear");
    // The session the store opened encrypts.
    QVERIFY(capture.bytes().contains("dh-ietf1024-sha256-aes128-cbc-pkcs7"));
}

void TestKeychainSecrets::keyringLoadedLockedStillHoldsOurs()
{
    // A login keyring loaded from its file and not unlocked yet (an autologin, a daemon started
    // on demand) keeps its items' attributes hashed: ours are there, locked, beside another
    // program's item under the same names.
    const QString key = QStringLiteral("TOKEN/accessToken");
    const QDBusObjectPath other = createItem(foreign(key), "another program's secret");
    KeychainSecretStore keyring { QString(KdApp::kProductName) };
    QCOMPARE(SecretStoreCalls::write(keyring, key, "ours"), SecretStore::Done);
    const pid_t daemon = keyringDaemon();
    QVERIFY(daemon > 0);
    QCOMPARE(::kill(daemon, SIGTERM), 0);
    QVERIFY(waitFor([] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets); }));
    const auto unlockAtEnd = qScopeGuard([&] {
        unlockKeyring();
        deleteItem(other);
    });
    // Locked, not missing: without a prompt it stays unread, and nothing is removed.
    QString value;
    QCOMPARE(SecretStoreCalls::read(keyring, key, value), SecretStore::Locked);
    QCOMPARE(SecretStoreCalls::remove(keyring, key), SecretStore::Locked);
    // Unlocked by the desktop: ours is read, the other program's is neither read nor deleted.
    QVERIFY(unlockKeyring());
    QCOMPARE(SecretStoreCalls::read(keyring, key, value), SecretStore::Done);
    QCOMPARE(value, QString("ours"));
    QCOMPARE(SecretStoreCalls::remove(keyring, key), SecretStore::Done);
    QVERIFY2(itemExists(other), "another program's item was deleted");
}

void TestKeychainSecrets::foreignItemsAreLeftAlone_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("oursToo"); // an item of ours under the same key beside it
    QTest::newRow("read: nothing of ours") << "read" << false;
    QTest::newRow("read: ours beside it") << "read" << true;
    QTest::newRow("write, and its clean-up") << "write" << false;
    QTest::newRow("remove") << "remove" << true;
}

void TestKeychainSecrets::foreignItemsAreLeftAlone()
{
    // Another program's item with OrvelHub's server and user but a schema of its own.
    QFETCH(QString, call);
    QFETCH(bool, oursToo);
    const QString key = QStringLiteral("STREAMLABS/token");
    const QDBusObjectPath other = createItem(foreign(key), "another program's secret");
    QVERIFY(itemExists(other));
    const auto cleanUp = qScopeGuard([&] {
        deleteItem(other);
        for (const QDBusObjectPath &item : itemsWith(ours(key)))
            deleteItem(item);
    });
    KeychainSecretStore keyring { QString(KdApp::kProductName) };
    if (oursToo)
        QCOMPARE(SecretStoreCalls::write(keyring, key, "ours"), SecretStore::Done);
    QString value;
    if (call == "read") {
        QCOMPARE(SecretStoreCalls::read(keyring, key, value), oursToo ? SecretStore::Done : SecretStore::NotFound);
        QCOMPARE(value, oursToo ? QString("ours") : QString());
    } else if (call == "write") {
        QCOMPARE(SecretStoreCalls::write(keyring, key, "ours, newer"), SecretStore::Done);
        QCOMPARE(SecretStoreCalls::read(keyring, key, value), SecretStore::Done);
        QCOMPARE(value, QString("ours, newer"));
    } else {
        QCOMPARE(SecretStoreCalls::remove(keyring, key), SecretStore::Done);
        QCOMPARE(SecretStoreCalls::read(keyring, key, value), SecretStore::NotFound);
    }
    QVERIFY2(itemExists(other), "another program's item was deleted");
}

void TestKeychainSecrets::writeAmidAnotherClientKeepsTheNewestValue_data()
{
    QTest::addColumn<bool>("racing");
    // Its item was there before the write, and it deletes it (by its path) after.
    QTest::newRow("another client deletes its own item after the write") << false;
    QTest::newRow("another client creates and deletes items all along") << true;
}

void TestKeychainSecrets::writeAmidAnotherClientKeepsTheNewestValue()
{
    QFETCH(bool, racing);
    const QString key = QStringLiteral("OBSWEBSOCKETS/password");
    const auto cleanUp = qScopeGuard([&] {
        for (const QDBusObjectPath &item : itemsWith(ours(key)))
            deleteItem(item);
    });
    KeychainSecretStore keyring { QString(KdApp::kProductName) };
    QString value;
    if (!racing) {
        const QDBusObjectPath theirs = createItem(ours(key), "another client's");
        QVERIFY(itemExists(theirs));
        QCOMPARE(SecretStoreCalls::write(keyring, key, "ours"), SecretStore::Done);
        deleteItem(theirs);
        QCOMPARE(SecretStoreCalls::read(keyring, key, value), SecretStore::Done);
        QCOMPARE(value, QString("ours"));
        return;
    }
    QProcess racer;
    racer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The racer's key comes where a child's folder does.
    racer.start(QCoreApplication::applicationFilePath(), { "--child", "racer", key });
    QVERIFY(racer.waitForStarted());
    const auto stopRacer = qScopeGuard([&] {
        racer.write("stop\n");
        if (!racer.waitForFinished(30000))
            racer.kill();
    });
    QVERIFY(waitFor([&] { return racer.readAllStandardOutput().contains("racing"); }));
    // Every write and read of the user meets the other client's items coming and going.
    for (int round = 0; round < 30; ++round) {
        const QString mine = "ours-" + QString::number(round);
        QCOMPARE(SecretStoreCalls::write(keyring, key, mine), SecretStore::Done);
        QCOMPARE(SecretStoreCalls::read(keyring, key, value), SecretStore::Done);
        QVERIFY2(value == mine || value.startsWith("racer-"), qPrintable(value));
    }
    QCOMPARE(racer.state(), QProcess::Running);
    racer.write("stop\n");
    QVERIFY(racer.waitForFinished(30000));
    QCOMPARE(racer.exitCode(), 0);
    QCOMPARE(SecretStoreCalls::read(keyring, key, value), SecretStore::Done);
    QCOMPARE(value, QString("ours-29"));
    QCOMPARE(itemsWith(ours(key)).size(), 1);
}

void TestKeychainSecrets::itemGoneMeanwhileIsNotAnAbsentKeyring_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<SecretStore::Result>("expected");
    QTest::newRow("read: nothing stored") << "read" << SecretStore::NotFound;
    QTest::newRow("remove: removed") << "remove" << SecretStore::Done;
    QTest::newRow("write whose clean-up meets it: saved") << "write" << SecretStore::Done;
}

void TestKeychainSecrets::itemGoneMeanwhileIsNotAnAbsentKeyring()
{
    // Another program deletes the item between the store's search and its next step.
    QFETCH(QString, call);
    QFETCH(SecretStore::Result, expected);
    using Step = KeychainSecretStore::Step;
    const QString key = QStringLiteral("SPOTIFY/refresh token");
    Attributes anyType = ours(key);
    anyType.remove("type");
    const auto cleanUp = qScopeGuard([&] {
        for (const QDBusObjectPath &item : itemsWith(anyType))
            deleteItem(item);
    });
    KeychainSecretStore keyring { QString(KdApp::kProductName) };
    QDBusObjectPath older;
    if (call == "write")
        older = createItem(ours(key, "base64"), "older"); // an older item of ours, which the write replaces
    else
        QCOMPARE(SecretStoreCalls::write(keyring, key, "stored"), SecretStore::Done);
    int deleted = 0;
    keyring.setStepHook([&](Step step) {
        if (step != (call == "write" ? Step::Others : Step::Found))
            return;
        const QList<QDBusObjectPath> items = call == "write" ? QList<QDBusObjectPath> { older } : itemsWith(anyType);
        for (const QDBusObjectPath &item : items)
            deleted += deleteItem(item);
    });
    QString value;
    SecretStore::Result result = SecretStore::Failed;
    if (call == "read")
        result = SecretStoreCalls::read(keyring, key, value);
    else if (call == "remove")
        result = SecretStoreCalls::remove(keyring, key);
    else
        result = SecretStoreCalls::write(keyring, key, "new");
    QCOMPARE(result, expected);
    QCOMPARE(deleted, 1);
    keyring.setStepHook(nullptr);
    QCOMPARE(SecretStoreCalls::read(keyring, key, value), call == "write" ? SecretStore::Done : SecretStore::NotFound);
    QCOMPARE(value, call == "write" ? QString("new") : QString());
    QCOMPARE(itemsWith(anyType).size(), call == "write" ? 1 : 0);
}

void TestKeychainSecrets::silentKeyringAnswersNoAnswerThenSaysItLives_data()
{
    QTest::addColumn<bool>("answeredBefore");
    QTest::newRow("stopped before its first answer") << false;
    QTest::newRow("stopped after answering") << true;
}

void TestKeychainSecrets::silentKeyringAnswersNoAnswerThenSaysItLives()
{
    QFETCH(bool, answeredBefore);
    KeychainSecretStore keyring { QString(KdApp::kProductName), 300 };
    QSignalSpy changed(&keyring, &SecretStore::changed);
    QString value;
    if (answeredBefore)
        QCOMPARE(SecretStoreCalls::read(keyring, "TOKEN/accessToken", value), SecretStore::NotFound);
    const pid_t daemon = keyringDaemon();
    QVERIFY(daemon > 0);
    QCOMPARE(::kill(daemon, SIGSTOP), 0);
    auto resume = qScopeGuard([&] { ::kill(daemon, SIGCONT); });
    QCOMPARE(SecretStoreCalls::read(keyring, "TOKEN/accessToken", value), SecretStore::NoAnswer);
    // Nothing to tell while it stays silent.
    QTest::qWait(300);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(::kill(daemon, SIGCONT), 0);
    resume.dismiss();
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);
    QTest::qWait(300);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(SecretStoreCalls::read(keyring, "TOKEN/accessToken", value), SecretStore::NotFound);
}

void TestKeychainSecrets::keyringUnlockedWhileItsPromptIsOpenIsUsed()
{
    // The desktop unlocks the keyring (its own unlock at login, say) while the store's prompt
    // is open, then the prompt is cancelled: the keyring is open, and the call is carried out.
    FakeSystemPrompter prompter;
    QVERIFY(prompter.registered());
    QVERIFY(lockKeyring());
    const auto unlock = qScopeGuard([] { unlockKeyring(); });
    KeychainSecretStore keyring { QString(KdApp::kProductName) };
    bool answered = false;
    SecretStore::Result result = SecretStore::Failed;
    keyring.write("OBSWEBSOCKETS/password", kObsPassword, true, [&](SecretStore::Result r, const QString &) {
        answered = true;
        result = r;
    });
    QVERIFY(waitFor([&] { return prompter.shown() == 1; }));
    QVERIFY(unlockKeyring());
    QVERIFY(prompter.cancel());
    QVERIFY(waitFor([&] { return answered; }));
    QCOMPARE(result, SecretStore::Done);
    QCOMPARE(keyringValue("OBSWEBSOCKETS/password"), kObsPassword);
    QCOMPARE(SecretStoreCalls::remove(keyring, "OBSWEBSOCKETS/password"), SecretStore::Done);
}

void TestKeychainSecrets::openPromptIsLeftToTheKeyring_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("leavePrompt") << "leave";
    QTest::newRow("the store is destroyed") << "destroy";
    QTest::newRow("the program quits") << "quit";
}

void TestKeychainSecrets::openPromptIsLeftToTheKeyring()
{
    // Debian 12's gnome-keyring aborts when an open unlock prompt is dismissed, and every
    // program on the desktop loses the keyring with it: the prompt is the keyring's to close.
    QFETCH(QString, how);
    FakeSystemPrompter prompter;
    QVERIFY(prompter.registered());
    QVERIFY(lockKeyring());
    const auto unlock = qScopeGuard([] { unlockKeyring(); });
    const pid_t daemon = keyringDaemon();
    const QString owner = QDBusConnection::sessionBus().interface()->serviceOwner(kSecrets);
    QVERIFY(daemon > 0);
    BusCapture capture;
    QVERIFY2(capture.start(), "dbus-monitor should capture the private session bus");
    if (how == "quit") {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(), { "--child", "prompt-then-quit", folder() });
        QVERIFY(program.waitForStarted());
        QVERIFY(waitFor([&] { return prompter.shown() == 1; }));
        QVERIFY(waitFor([&] { return program.readAllStandardOutput().contains("prompting"); }));
        program.write("quit\n");
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    } else {
        // Short, but long enough for a busy keyring to reach its prompt before the call runs out.
        const int callWaitMs = scaledMs(300);
        auto keyring = std::make_unique<KeychainSecretStore>(QString(KdApp::kProductName), callWaitMs);
        QSignalSpy prompting(keyring.get(), &SecretStore::prompting);
        bool answered = false;
        SecretStore::Result result = SecretStore::Failed;
        keyring->write("OBSWEBSOCKETS/password", kObsPassword, true, [&](SecretStore::Result r, const QString &) {
            answered = true;
            result = r;
        });
        QVERIFY(waitFor([&] { return prompter.shown() == 1; }));
        QCOMPARE(prompting.count(), 1);
        QCOMPARE(prompting.at(0).at(0).toBool(), true);
        // The user's answer is not bounded by the call's time: the call's timer, had it kept
        // running, would have run out before this later and longer one.
        QTimer callTime;
        callTime.setSingleShot(true);
        callTime.setTimerType(Qt::PreciseTimer);
        QSignalSpy ranOut(&callTime, &QTimer::timeout);
        callTime.start(callWaitMs + callWaitMs / 10 + 1);
        QVERIFY(ranOut.wait(30000));
        QVERIFY(!answered);
        if (how == "leave") {
            keyring->leavePrompt();
            QVERIFY(answered);
            QCOMPARE(result, SecretStore::Locked);
            QCOMPARE(prompting.count(), 2);
            QCOMPARE(prompting.at(1).at(0).toBool(), false);
            // While the prompt stays on screen, no second one is stacked over it.
            QCOMPARE(
                SecretStoreCalls::write(*keyring, "OBSWEBSOCKETS/password", kObsPassword, true), SecretStore::Locked);
            QCOMPARE(prompter.shown(), 1);
        } else {
            keyring.reset();
        }
    }
    QCOMPARE(prompter.open(), 1);
    // The user still answers it, with the keyring that showed it.
    QVERIFY(prompter.cancel());
    QVERIFY2(waitFor([&] { return prompter.closed() == 1; }, 30000), "the keyring's prompt is still open");
    QCOMPARE(prompter.callerLeft(), 0);
    QCOMPARE(keyringDaemon(), daemon);
    QCOMPARE(QDBusConnection::sessionBus().interface()->serviceOwner(kSecrets), owner);
    QVERIFY(capture.sync());
    QVERIFY2(!capture.bytes().contains("Dismiss"), "a Dismiss of the keyring's prompt crossed the bus");
}

void TestKeychainSecrets::keyringThatStartsSlowlyIsAskedAgainOnceItLives()
{
    // D-Bus starts the daemon on the first call, but it takes its time (a loaded login): its
    // name has no owner meanwhile, and a probe for life meets an error, which is not life.
    const QByteArray fifo = m_home->filePath("let-the-keyring-start").toUtf8();
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    KeyringStartedBy starter(m_home->path(),
        "read go < '" + fifo + "'\nexec gnome-keyring-daemon --start --foreground --components=secrets\n");
    QVERIFY(starter.ready());
    bool started = false;
    const auto letItStart = [&] {
        // The starter waits in its read: a writer is there at once.
        const int start = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        started = start >= 0 && ::write(start, "go\n", 3) == 3;
        if (start >= 0)
            ::close(start);
    };
    const auto startAnyway = qScopeGuard([&] {
        if (!started)
            letItStart();
    });
    KeychainSecretStore keyring { QString(KdApp::kProductName), 300 };
    QSignalSpy changed(&keyring, &SecretStore::changed);
    QString value;
    QCOMPARE(SecretStoreCalls::read(keyring, "TOKEN/accessToken", value), SecretStore::NoAnswer);
    // The store's probe, sent as the call ran out, has had its answer by now.
    QVERIFY(glibBusRoundTrip());
    QCOMPARE(changed.count(), 0);
    // The daemon starts and takes its name: the store says so, once, and is answered.
    letItStart();
    QVERIFY(started);
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 30000);
    QCOMPARE(SecretStoreCalls::read(keyring, "TOKEN/accessToken", value), SecretStore::NotFound);
    QCOMPARE(changed.count(), 1);
}

void TestKeychainSecrets::keyringThatCannotStartIsAbsent()
{
    // There is no keyring to ask when D-Bus cannot start one: not a keyring that answers with
    // errors. The log says why, once.
    KeyringStartedBy starter(m_home->path(), "exit 3\n");
    QVERIFY(starter.ready());
    g_keyringLines.clear();
    g_previousHandler = qInstallMessageHandler(keepKeyringLines);
    const auto restore = qScopeGuard([] { qInstallMessageHandler(g_previousHandler); });
    KeychainSecretStore keyring { QString(KdApp::kProductName), 5000 };
    QString value;
    QCOMPARE(SecretStoreCalls::read(keyring, "TOKEN/accessToken", value), SecretStore::Absent);
    QCOMPARE(SecretStoreCalls::write(keyring, "TOKEN/accessToken", "new"), SecretStore::Absent);
    QCOMPARE(g_keyringLines.filter("could not start").size(), 1);
}

void TestKeychainSecrets::stalledBusLeavesTheStoreItsWatch_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("stalled before the store's first connection") << "before";
    QTest::newRow("stalled during a call") << "during";
}

void TestKeychainSecrets::stalledBusLeavesTheStoreItsWatch()
{
    // The session bus itself stops answering for longer than a call waits, then resumes: the
    // store finds the keyring again by itself. Its calls run in a child, as this program's
    // own use of the bus would stall with it.
    QFETCH(QString, when);
    const pid_t bus = pid_t(QDBusConnection::sessionBus().interface()->servicePid("org.freedesktop.DBus").value());
    QVERIFY(bus > 0);
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto resume = qScopeGuard([&] { ::kill(bus, SIGCONT); });
    const auto output = [&](const QByteArray &line) {
        return waitFor([&] {
            program.waitForReadyRead(100);
            return program.peek(1 << 16).contains(line);
        });
    };
    if (when == "before")
        QCOMPARE(::kill(bus, SIGSTOP), 0);
    program.start(QCoreApplication::applicationFilePath(), { "--child", "stalled-bus", when });
    QVERIFY(program.waitForStarted());
    if (when == "during") {
        QVERIFY(output("connected"));
        QCOMPARE(::kill(bus, SIGSTOP), 0);
        program.write("go\n");
    }
    QVERIFY(output("no answer"));
    QCOMPARE(::kill(bus, SIGCONT), 0);
    resume.dismiss();
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void TestKeychainSecrets::withoutGLibsEventLoopTheKeyringIsAbsent()
{
    // libsecret answers on GLib's main context, which Qt runs only with its GLib event loop.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_NO_GLIB", "1");
    QCOMPARE(child("no-glib", environment), 0);
}

void TestKeychainSecrets::keyringStartedAnewIsAskedInASessionOfItsOwn()
{
    // A daemon that quits and is started again on demand knows nothing of the session opened
    // with the one before.
    const QString key = QStringLiteral("TOKEN/refreshToken");
    KeychainSecretStore keyring { QString(KdApp::kProductName) };
    QCOMPARE(SecretStoreCalls::write(keyring, key, "before the restart"), SecretStore::Done);
    const pid_t daemon = keyringDaemon();
    QVERIFY(daemon > 0);
    QCOMPARE(::kill(daemon, SIGTERM), 0);
    QVERIFY(waitFor([] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets); }));
    // Its successor starts with the login keyring locked, until the desktop unlocks it.
    QVERIFY(unlockKeyring());
    QString value;
    QCOMPARE(SecretStoreCalls::read(keyring, key, value), SecretStore::Done);
    QCOMPARE(value, QString("before the restart"));
    QCOMPARE(SecretStoreCalls::remove(keyring, key), SecretStore::Done);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName("OrvelHub");
    g_log_set_default_handler(countGlibCriticals, nullptr);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--child"))
        return runChild(arguments.at(2), arguments.at(3));
    TestKeychainSecrets test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keychainsecrets.moc"
