#include "InterruptedStore.h"
#include "SecretsFixture.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/KeychainSecretStore.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFileNotifier.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <utility>

using namespace SecretsFixture;

namespace {

QVariant rawValue(const QString &file, const QString &key)
{
    return QSettings(file, PlistSettingsFormat::format()).value(key);
}

// What a file holds on disk, read without QSettings, whose view of a file is the process's own.
QVariantMap onDisk(const QString &path)
{
    QFile file(path);
    QSettings::SettingsMap map;
    if (!file.open(QIODevice::ReadOnly) || !PlistSettingsFormat::read(file, map))
        return {};
    return map;
}

// Warnings and info lines of the secrets layer, as the user's log would get them.
QStringList g_warnings;
QStringList g_infos;
QStringList g_settingsInfos; // the settings store's own info lines
QtMessageHandler g_previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QLatin1String(context.category) == QLatin1String("orvel.secrets")) {
        if (type == QtWarningMsg)
            g_warnings << message;
        else if (type == QtInfoMsg)
            g_infos << message;
    } else if (QLatin1String(context.category) == QLatin1String("orvel.settings") && type == QtInfoMsg) {
        g_settingsInfos << message;
    }
    g_previousHandler(type, context, message);
}

// A run of this program whose Qt runs its own event loop rather than GLib's (QT_NO_GLIB), with
// the user's keyring store: 0 when the keyring counts as out of reach and an info line says why.
const char *const kNoGlibChild = "ORVEL_SETTINGSSECRETS_NO_GLIB_HOME";
int runWithoutGlib(const QString &home)
{
    QStandardPaths::setTestModeEnabled(true);
    g_previousHandler = qInstallMessageHandler(recordWarnings);
    SettingsPathProvider::setCurrent(SettingsPathProvider(home + "/config", home + "/data"));
    SettingsSecrets::setStore(std::make_shared<KeychainSecretStore>(QStringLiteral("OrvelHub")));
    settingsStore()->init();
    signInEverywhere();
    QElapsedTimer clock;
    clock.start();
    while (SettingsSecrets::keyring() == SettingsSecrets::Keyring::NotAsked && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (SettingsSecrets::keyring() != SettingsSecrets::Keyring::OutOfReach)
        return 1;
    // At the log's default filter (info), once.
    return g_infos.filter("GLib").size() == 1 ? 0 : 2;
}

// A keyring that holds its answers (a stopped daemon, see hold()), behind a bus that may hold
// back what it is asked before sending it (a busy start: the connection not made yet).
class UnsentStore : public InMemorySecretStore {
public:
    using InMemorySecretStore::InMemorySecretStore;
    bool holdingBack = false;
    void read(const QString &key, bool mayPrompt, Reply reply) override
    {
        later([=] { InMemorySecretStore::read(key, mayPrompt, reply); });
    }
    void write(const QString &key, const QString &value, bool mayPrompt, Reply reply) override
    {
        later([=] { InMemorySecretStore::write(key, value, mayPrompt, reply); });
    }
    void remove(const QString &key, bool mayPrompt, Reply reply) override
    {
        later([=] { InMemorySecretStore::remove(key, mayPrompt, reply); });
    }
    int heldBack() const { return m_unsent.size(); }
    // What was held back goes to the keyring now.
    void send()
    {
        holdingBack = false;
        for (const auto &call : std::exchange(m_unsent, {}))
            call();
    }

private:
    void later(std::function<void()> call)
    {
        if (holdingBack)
            m_unsent << std::move(call);
        else
            call();
    }
    QList<std::function<void()>> m_unsent;
};

// A keyring that holds its answers, whose count of the silence starts lateMs before the
// application thread takes the mark of the send: as the bus's thread counts it on a busy machine,
// where the application thread comes to the mark seconds after the send.
class LateMarkStore : public InMemorySecretStore {
public:
    using InMemorySecretStore::InMemorySecretStore;
    qint64 lateMs = 0;
    qint64 unansweredMs() const override
    {
        const qint64 held = InMemorySecretStore::unansweredMs();
        return held < 0 ? held : held + lateMs;
    }
};

} // namespace

class TestSettingsSecrets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void secretsLiveInTheKeyringNotTheFiles();
    void plainTextInAFileIsMovedIntoTheKeyring_data();
    void plainTextInAFileIsMovedIntoTheKeyring();
    void signingOutDeletesTheKeyringEntries();
    void missingKeyKeepsItsDefaultAndGetterLoadsFirst();
    void withoutKeyringSecretsLastTheSessionOnly();
    void signOutWithoutKeyringIsCarriedOutAtNextStart_data();
    void signOutWithoutKeyringIsCarriedOutAtNextStart();
    void keyringThatAnswersLaterInTheRunIsUsed_data();
    void keyringThatAnswersLaterInTheRunIsUsed();
    void setAgainWithoutKeyringIsNeverUndone_data();
    void setAgainWithoutKeyringIsNeverUndone();
    void keyringThatFailsIsAskedAgainOnlyWhenTheUserActs();
    void newUserWithALockedKeyringIsPromptedOnlyForWhatTheySet();
    void plainTextIsKnownAtOnce();
    void staleMarkNeverDeletesANewerValue_data();
    void staleMarkNeverDeletesANewerValue();
    void newUserIsNeverPromptedForAnEarlierInstallsItems();
    void markARunCouldNotDropGivesWayToANewerItem_data();
    void markARunCouldNotDropGivesWayToANewerItem();
    void quitLeavesTheOpenPromptToTheKeyring();
    void wordTheKeyringTakesBeforeTheEndIsKept_data();
    void wordTheKeyringTakesBeforeTheEndIsKept();
    void earlierWaitNeverEndsALaterOne();
    void callThatRunsOutIsAskedAgainWhenTheKeyringShowsLife();
    void runThatSavesNoSettingsLeavesItsFilesAlone();
    void marksWaitForTheFolderTheWordsDoNot();
    void secretNotKeptIsLoggedNamingIt_data();
    void secretNotKeptIsLoggedNamingIt();
    void workerWriteNeverWaitsForTheMainThread();
    void readsDuringTheLoadAreToldAgainAndWritesKept();
    void remadeSettingsFileKeepsTheKeyringsItems_data();
    void remadeSettingsFileKeepsTheKeyringsItems();
    void fileDamagedInTheRunIsMadeWholeByWhatMeetsItFirst_data();
    void fileDamagedInTheRunIsMadeWholeByWhatMeetsItFirst();
    void silentClockStartsWithTheEventLoop();
    void silenceCountsFromTheCallSent_data();
    void silenceCountsFromTheCallSent();
    void silenceIsToldAtTheWaitFromTheSend_data();
    void silenceIsToldAtTheWaitFromTheSend();
    void withoutGLibsLoopTheKeyringIsOutOfReachAndTheLogSaysWhy();

private:
    QString folder() const { return SettingsPathProvider::current().settingsDirPath(); }
    QString commonFile() const { return SettingsPathProvider::current().settingsFilePath(); }
    QString spotifyFile() const { return SettingsPathProvider::current().spotifyConfigurationFilePath(); }
    // A new process: nothing in memory, the keyring keeps what it held.
    void restart(bool reachable = true);

    std::unique_ptr<QTemporaryDir> m_home;
    std::shared_ptr<InMemorySecretStore> m_keyring;
};

void TestSettingsSecrets::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName("OrvelHub");
    g_previousHandler = qInstallMessageHandler(recordWarnings);
}

void TestSettingsSecrets::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    SettingsPathProvider::setCurrent(
        SettingsPathProvider(m_home->filePath("config/Quorvex Orvel"), m_home->filePath("data/OrvelHub")));
    m_keyring = std::make_shared<InMemorySecretStore>();
    SettingsSecrets::setStore(m_keyring);
    g_warnings.clear();
    g_infos.clear();
    g_settingsInfos.clear();
}

void TestSettingsSecrets::cleanup()
{
    m_home.reset();
}

void TestSettingsSecrets::restart(bool reachable)
{
    m_keyring = std::make_shared<InMemorySecretStore>(m_keyring->entries());
    m_keyring->setReachable(reachable);
    SettingsSecrets::setStore(m_keyring);
    QVERIFY(settingsStore()->init());
}

void TestSettingsSecrets::secretsLiveInTheKeyringNotTheFiles()
{
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    QCOMPARE(readEverything(), signedInEverywhere());
    QCOMPARE(filesHolding(folder(), allSecrets()), QStringList());

    // The keys stay in the files with empty text; the rest of each record stays beside them.
    for (const char *key : { "TOKEN/accessToken", "TOKEN/refreshToken", "STREAMLABS/token", "OBSWEBSOCKETS/password" })
        QCOMPARE(rawValue(commonFile(), key), QVariant(QString()));
    for (const char *key : { "SPOTIFY/access token", "SPOTIFY/refresh token" })
        QCOMPARE(rawValue(spotifyFile(), key), QVariant(QString()));
    QCOMPARE(rawValue(commonFile(), "STREAMLABS/port"), QVariant(59650));
    QCOMPARE(rawValue(spotifyFile(), "SPOTIFY/user id"), QVariant("sp-user"));
    QCOMPARE(m_keyring->entries(),
        (QHash<QString, QString> { { "TOKEN/accessToken", kAccessToken }, { "TOKEN/refreshToken", kRefreshToken },
            { "STREAMLABS/token", kStreamlabsToken }, { "OBSWEBSOCKETS/password", kObsPassword },
            { "SPOTIFY/access token", kSpotifyAccess }, { "SPOTIFY/refresh token", kSpotifyRefresh } }));

    restart();
    QCOMPARE(readEverything(), signedInEverywhere());
    QCOMPARE(filesHolding(folder(), allSecrets()), QStringList());
    QCOMPARE(g_warnings, QStringList());
}

void TestSettingsSecrets::plainTextInAFileIsMovedIntoTheKeyring_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::newRow("keyring reachable") << true;
    // Nothing is lost: the secret stays where it was until it is set again.
    QTest::newRow("no keyring") << false;
}

void TestSettingsSecrets::plainTextInAFileIsMovedIntoTheKeyring()
{
    QFETCH(bool, reachable);
    QVERIFY(settingsStore()->init());
    writePlainTextFiles(commonFile(), spotifyFile());
    QCOMPARE(filesHolding(folder(), allSecrets()).size(), 6);

    restart(reachable);
    QCOMPARE(readEverything(), signedInEverywhere());
    if (!reachable) {
        QCOMPARE(filesHolding(folder(), allSecrets()).size(), 6);
        QCOMPARE(g_warnings.size(), 1);
        return;
    }
    QCOMPARE(filesHolding(folder(), allSecrets()), QStringList());
    QCOMPARE(rawValue(commonFile(), "OBSWEBSOCKETS/password"), QVariant(QString()));
    QCOMPARE(m_keyring->entries().size(), 6);
    restart();
    QCOMPARE(readEverything(), signedInEverywhere());
    QCOMPARE(g_warnings, QStringList());
}

void TestSettingsSecrets::signingOutDeletesTheKeyringEntries()
{
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    signOutEverywhere();
    QCOMPARE(m_keyring->entries(), (QHash<QString, QString>()));
    const QVariantMap now = readEverything();
    for (const char *key : { "accessToken", "refreshToken", "streamlabs token", "obs password" })
        QCOMPARE(now.value(key), QVariant(QString()));
    QCOMPARE(now.value("spotify").toMap().value("access token"), QVariant(QString()));
    restart();
    QCOMPARE(readEverything(), now);
}

void TestSettingsSecrets::missingKeyKeepsItsDefaultAndGetterLoadsFirst()
{
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    // A getter that runs before start-up loaded the secrets loads them itself.
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>(m_keyring->entries()));
    QCOMPARE(readEverything(), signedInEverywhere());

    // The file decides whether a secret is there at all: a key removed from it reads as
    // its default, whatever the keyring still holds.
    {
        QSettings common(commonFile(), PlistSettingsFormat::format());
        common.remove("OBSWEBSOCKETS/password");
        common.remove("STREAMLABS/token");
    }
    QString token;
    int port = 0;
    settingsStore()->getStreamlabsToken(token, port);
    QCOMPARE(token, QString("0"));
    QString password;
    settingsStore()->getObsWebSocketsInfo(port, password);
    QCOMPARE(password, QString("0"));
}

void TestSettingsSecrets::withoutKeyringSecretsLastTheSessionOnly()
{
    m_keyring->setReachable(false);
    QVERIFY(settingsStore()->init());
    QCOMPARE(SettingsSecrets::isPersistent(), false);
    signInEverywhere();
    signInEverywhere();
    // Usable for this session, never written in clear.
    QCOMPARE(readEverything(), signedInEverywhere());
    QCOMPARE(filesHolding(folder(), allSecrets()), QStringList());
    QCOMPARE(g_warnings.size(), 1);
    for (const QString &secret : allSecrets())
        QVERIFY(!g_warnings.first().contains(secret));

    restart(false);
    const QVariantMap after = readEverything();
    QCOMPARE(after.value("obs password"), QVariant(QString()));
    QCOMPARE(after.value("accessToken"), QVariant(QString()));
    QCOMPARE(after.value("obs port"), QVariant(4455));
    QCOMPARE(m_keyring->entries(), (QHash<QString, QString>()));
}

void TestSettingsSecrets::signOutWithoutKeyringIsCarriedOutAtNextStart_data()
{
    QTest::addColumn<bool>("restartedWithoutKeyring");
    QTest::newRow("keyring lost during the session") << false;
    QTest::newRow("keyring unreachable at start") << true;
}

void TestSettingsSecrets::signOutWithoutKeyringIsCarriedOutAtNextStart()
{
    QFETCH(bool, restartedWithoutKeyring);
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    if (restartedWithoutKeyring)
        restart(false);
    else
        m_keyring->setReachable(false);
    signOutEverywhere();
    const QVariantMap signedOut = readEverything();
    for (const char *key : { "accessToken", "refreshToken", "streamlabs token", "obs password" })
        QCOMPARE(signedOut.value(key), QVariant(QString()));
    QCOMPARE(m_keyring->entries().size(), 6); // out of reach: still there
    QCOMPARE(filesHolding(folder(), allSecrets()), QStringList());

    restart(false); // still no keyring: nothing comes back
    QCOMPARE(readEverything(), signedOut);
    restart(true);
    QCOMPARE(m_keyring->entries(), (QHash<QString, QString>()));
    QCOMPARE(readEverything(), signedOut);
    QVERIFY(!rawValue(commonFile(), "KEYRING/pendingRemovals").isValid());
    restart(true);
    QCOMPARE(readEverything(), signedOut);
}

namespace {
// The secrets told as known (or changed by the keyring's answer), in order.
struct ToldSecrets {
    QList<SettingsSecrets::Secret> told;
    QMetaObject::Connection connection;
    ToldSecrets()
    {
        connection = QObject::connect(SettingsSecrets::notifier(), &SecretsNotifier::secretChanged,
            [this](SettingsSecrets::Secret secret) { told << secret; });
    }
    ~ToldSecrets() { QObject::disconnect(connection); }
};

} // namespace

void TestSettingsSecrets::keyringThatAnswersLaterInTheRunIsUsed_data()
{
    QTest::addColumn<QString>("late"); // how the keyring is late
    QTest::addColumn<bool>("setMeanwhile"); // the OBS account deleted and set again meanwhile
    for (const char *late : { "silent", "absent", "locked, unlocked from outside" }) {
        QTest::newRow(late) << late << false;
        QTest::newRow(qPrintable(QString(late) + ", set meanwhile")) << late << true;
    }
}

void TestSettingsSecrets::keyringThatAnswersLaterInTheRunIsUsed()
{
    QFETCH(QString, late);
    QFETCH(bool, setMeanwhile);
    using Secret = SettingsSecrets::Secret;
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    auto keyring = std::make_shared<InMemorySecretStore>(m_keyring->entries());
    SettingsSecrets::setStore(keyring);
    ToldSecrets told;
    QList<SettingsSecrets::Secret> notKept;
    SettingsSecrets::setNotKeptReporter([&notKept](SettingsSecrets::Secret secret) { notKept << secret; });
    const auto noReporter = qScopeGuard([] { SettingsSecrets::setNotKeptReporter(nullptr); });
    // Silent soon, so that what is set meanwhile is set while it is silent.
    SettingsSecrets::setSilentAfter(20);
    const auto silentAfter = qScopeGuard([] { SettingsSecrets::setSilentAfter(0); });
    if (late == "silent")
        keyring->hold(); // a stopped daemon
    else if (late == "absent")
        keyring->setReachable(false); // a daemon that starts later
    else
        keyring->lock(); // a login keyring whose prompt was dismissed, unlocked later by the desktop
    g_warnings.clear();
    g_infos.clear();
    QVERIFY(settingsStore()->init());
    if (late.startsWith("locked")) {
        // The stored items ask for the unlock prompt: dismissed.
        QTRY_VERIFY(keyring->isPromptOpen());
        keyring->answerPrompt(false);
    }
    QVERIFY(!SettingsSecrets::isKnown(Secret::ObsPassword));
    QCOMPARE(readEverything().value("obs password"), QVariant(QString()));
    const QString password = kObsPassword + "-again";
    if (late == "silent")
        QTRY_COMPARE(SettingsSecrets::keyring(), SettingsSecrets::Keyring::Silent);
    if (setMeanwhile) {
        int port = -1;
        QString none;
        settingsStore()->setObsWebSocketsInfo(port, none);
        port = 4455;
        QString again = password;
        settingsStore()->setObsWebSocketsInfo(port, again);
        // The user's word is known at once.
        QVERIFY(SettingsSecrets::isKnown(Secret::ObsPassword));
        if (late.startsWith("locked")) {
            // The user acted: one prompt more, dismissed too.
            QTRY_VERIFY(keyring->isPromptOpen());
            keyring->answerPrompt(false);
        }
    }
    // Only a keyring that is not there is told as such; a silent one is not called absent and
    // what is set meanwhile is not yet "not saved".
    QCOMPARE(g_warnings.size(), late == "absent" ? 1 : 0);
    // A dismissed prompt refuses what was set: told as not saved (for now).
    QCOMPARE(notKept.isEmpty(), late == "silent" || !setMeanwhile);
    QCoreApplication::processEvents();
    QVERIFY(!told.told.contains(Secret::CloudSignIn));

    if (late == "absent")
        keyring->setReachable(true);
    else if (late == "silent")
        keyring->release();
    else
        keyring->unlockFromOutside();
    QTRY_VERIFY(everythingKnown());
    QVERIFY(SettingsSecrets::isPersistent());
    QCOMPARE(SettingsSecrets::keyring(), SettingsSecrets::Keyring::Answering);
    QVariantMap expected = signedInEverywhere();
    if (setMeanwhile)
        expected.insert("obs password", password);
    QCOMPARE(readEverything(), expected);
    // The readers hear of each stored secret once it is known, and of the user's own word never.
    QTRY_VERIFY(told.told.contains(Secret::CloudSignIn));
    QCOMPARE(told.told.count(Secret::CloudSignIn), 1);
    QCOMPARE(told.told.contains(Secret::ObsPassword), !setMeanwhile);
    // The keyring keeps the user's last word and nothing else of ours.
    QHash<QString, QString> stored = m_keyring->entries();
    stored.insert("OBSWEBSOCKETS/password", expected.value("obs password").toString());
    QTRY_COMPARE(keyring->entries(), stored);
    QVERIFY(!rawValue(commonFile(), "KEYRING/pendingRemovals").isValid());
    QVERIFY(!rawValue(commonFile(), "KEYRING/notSaved").isValid());
    // The log says what was saved, no more and no less.
    QCOMPARE(g_infos.filter("took the OBS Studio password").size(), setMeanwhile ? 1 : 0);
    QCOMPARE(g_infos.filter(QRegularExpression("\\d+ set meanwhile saved")), QStringList());
}

void TestSettingsSecrets::setAgainWithoutKeyringIsNeverUndone_data()
{
    QTest::addColumn<QString>("keyring"); // during the run: "absent", "silent"
    QTest::addColumn<QString>("password"); // set after the account was deleted
    for (const char *keyring : { "absent", "silent" }) {
        // Not saved: the old item is never used again, and the next start asks for the password.
        QTest::newRow(qPrintable(QString(keyring) + ": the same password")) << keyring << kObsPassword;
        QTest::newRow(qPrintable(QString(keyring) + ": another password")) << keyring << "another-password-3e";
        QTest::newRow(qPrintable(QString(keyring) + ": deleted for good")) << keyring << QString();
    }
}

void TestSettingsSecrets::setAgainWithoutKeyringIsNeverUndone()
{
    QFETCH(QString, keyring);
    QFETCH(QString, password);
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    m_keyring = std::make_shared<InMemorySecretStore>(m_keyring->entries());
    if (keyring == "absent")
        m_keyring->setReachable(false);
    else
        m_keyring->hold();
    SettingsSecrets::setStore(m_keyring);
    QVERIFY(settingsStore()->init());
    // The account deleted and, but for the last row, set again while the keyring does not take it.
    int port = -1;
    QString none;
    settingsStore()->setObsWebSocketsInfo(port, none);
    if (!password.isEmpty()) {
        port = 4455;
        QString again = password;
        settingsStore()->setObsWebSocketsInfo(port, again);
    }
    bool quitTold = false;
    QList<SettingsSecrets::Secret> notSaved;
    SettingsSecrets::finish(50, [&](const QList<SettingsSecrets::Secret> &secrets) {
        quitTold = true;
        notSaved = secrets;
    });
    QTRY_VERIFY(quitTold);
    const QList<SettingsSecrets::Secret> expected = password.isEmpty()
        ? QList<SettingsSecrets::Secret>()
        : QList<SettingsSecrets::Secret> { SettingsSecrets::Secret::ObsPassword };
    QCOMPARE(notSaved, expected);
    // The process ends with the keyring's old item in it (a stopped daemon never got the calls).
    m_keyring = std::make_shared<InMemorySecretStore>(m_keyring->entries());
    QCOMPARE(m_keyring->entries().value("OBSWEBSOCKETS/password"), kObsPassword);

    restart(true);
    QCOMPARE(readEverything().value("obs password").toString(), QString());
    // Told as it was: no keyring ran at all, or the one that ran had not taken it.
    bool noKeyring = false;
    QCOMPARE(SettingsSecrets::takeNotSavedLastRun(&noKeyring), expected);
    QCOMPARE(noKeyring, !expected.isEmpty() && keyring == "absent");
    QVERIFY(!m_keyring->entries().contains("OBSWEBSOCKETS/password"));
    // Told once: the start after says nothing more.
    restart(true);
    QCOMPARE(readEverything().value("obs password").toString(), QString());
    QCOMPARE(SettingsSecrets::takeNotSavedLastRun(&noKeyring), QList<SettingsSecrets::Secret>());
    QVERIFY(!noKeyring);
    QVERIFY(!rawValue(commonFile(), "KEYRING/pendingRemovals").isValid());
}

namespace {
// A keyring that answers every call with an error, as a broken daemon does.
class FailingStore : public SecretStore {
public:
    int calls = 0;
    void read(const QString &, bool, Reply reply) override { ++calls, reply(Failed, QString()); }
    void write(const QString &, const QString &, bool, Reply reply) override { ++calls, reply(Failed, QString()); }
    void remove(const QString &, bool, Reply reply) override { ++calls, reply(Failed, QString()); }
    void leavePrompt() override { }
};
} // namespace

void TestSettingsSecrets::keyringThatFailsIsAskedAgainOnlyWhenTheUserActs()
{
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    auto failing = std::make_shared<FailingStore>();
    SettingsSecrets::setStore(failing);
    g_warnings.clear();
    QVERIFY(settingsStore()->init());
    // One read that fails: the others would fail the same, and nothing asks again by itself.
    QCOMPARE(failing->calls, 1);
    QTest::qWait(50);
    QCOMPARE(failing->calls, 1);
    QCOMPARE(SettingsSecrets::isPersistent(), false);
    QCOMPARE(g_warnings.size(), 1);
    // A password the user sets asks once more.
    int port = 4455;
    QString password = kObsPassword;
    settingsStore()->setObsWebSocketsInfo(port, password);
    QTRY_COMPARE(failing->calls, 2);
    QTest::qWait(50);
    QCOMPARE(failing->calls, 2);
    QCOMPARE(g_warnings.size(), 1);
}

void TestSettingsSecrets::newUserWithALockedKeyringIsPromptedOnlyForWhatTheySet()
{
    using Secret = SettingsSecrets::Secret;
    m_keyring->lock();
    QVERIFY(settingsStore()->init());
    // Nothing stored: nothing to unlock, every secret known absent at once.
    QVERIFY(everythingKnown());
    QCOMPARE(m_keyring->promptsShown(), 0);
    QCOMPARE(SettingsSecrets::keyring(), SettingsSecrets::Keyring::Answering);

    // The first secret the user sets opens the prompt, once; nothing else is asked meanwhile.
    int port = 4455;
    QString password = kObsPassword;
    settingsStore()->setObsWebSocketsInfo(port, password);
    QTRY_VERIFY(m_keyring->isPromptOpen());
    QCOMPARE(SettingsSecrets::keyring(), SettingsSecrets::Keyring::Prompting);
    const int callsWithPromptOpen = m_keyring->calls();
    settingsStore()->setStreamlabsToken(kStreamlabsToken, 59650);
    QTest::qWait(50);
    QCOMPARE(m_keyring->calls(), callsWithPromptOpen);
    QCOMPARE(m_keyring->promptsShown(), 1);

    // Dismissed: no prompt again, even when the keyring says it changed, until the user acts.
    m_keyring->answerPrompt(false);
    QCOMPARE(SettingsSecrets::keyring(), SettingsSecrets::Keyring::Locked);
    emit m_keyring->changed();
    QTest::qWait(50);
    QCOMPARE(m_keyring->promptsShown(), 1);
    QVERIFY(!m_keyring->isPromptOpen());
    QCOMPARE(readEverything().value("obs password"), QVariant(kObsPassword)); // for this session
    QVERIFY(SettingsSecrets::isKnown(Secret::StreamlabsToken));

    // The user sets a secret again: one prompt, and once unlocked both are saved.
    QString another = kObsPassword + "-2";
    settingsStore()->setObsWebSocketsInfo(port, another);
    QTRY_VERIFY(m_keyring->isPromptOpen());
    QCOMPARE(m_keyring->promptsShown(), 2);
    m_keyring->answerPrompt(true);
    QTRY_COMPARE(m_keyring->entries(),
        (QHash<QString, QString> { { "OBSWEBSOCKETS/password", another }, { "STREAMLABS/token", kStreamlabsToken } }));
    QCOMPARE(m_keyring->promptsShown(), 2);
    QVERIFY(!rawValue(commonFile(), "KEYRING/notSaved").isValid());
}

void TestSettingsSecrets::plainTextIsKnownAtOnce()
{
    using Secret = SettingsSecrets::Secret;
    QVERIFY(settingsStore()->init());
    writePlainTextFiles(commonFile(), spotifyFile());
    m_keyring = std::make_shared<InMemorySecretStore>();
    m_keyring->hold();
    SettingsSecrets::setStore(m_keyring);
    QVERIFY(settingsStore()->init());
    // Known from the file while the keyring is silent; moved once it answers.
    QVERIFY(everythingKnown());
    QCOMPARE(readEverything(), signedInEverywhere());
    QCOMPARE(filesHolding(folder(), allSecrets()).size(), 6);
    m_keyring->release();
    QTRY_COMPARE(m_keyring->entries().size(), 6);
    QTRY_COMPARE(filesHolding(folder(), allSecrets()), QStringList());
    QVERIFY(SettingsSecrets::isKnown(Secret::ObsPassword));
    QCOMPARE(readEverything(), signedInEverywhere());
}

void TestSettingsSecrets::staleMarkNeverDeletesANewerValue_data()
{
    QTest::addColumn<QString>("found"); // when the plain text is found
    QTest::newRow("plain text at start") << "at start";
    QTest::newRow("plain text at start, keyring held") << "at start, held";
    QTest::newRow("copied in while the keyring is out of reach") << "copied in";
}

void TestSettingsSecrets::staleMarkNeverDeletesANewerValue()
{
    QFETCH(QString, found);
    const QString plain = QStringLiteral("plain-password-5e1c");
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    // A run quit before the keyring took a change of the password (its item is stale), and the
    // file holds a password in plain text (an older file copied in).
    const auto copyIn = [&] {
        QSettings common(commonFile(), PlistSettingsFormat::format());
        common.setValue("KEYRING/pendingRemovals", QStringList { "OBSWEBSOCKETS/password" });
        common.setValue("OBSWEBSOCKETS/password", plain);
    };
    if (found == "copied in") {
        restart(false);
        copyIn();
        int port = 0;
        QString password;
        settingsStore()->getObsWebSocketsInfo(port, password);
        QCOMPARE(password, plain);
        m_keyring->setReachable(true);
    } else {
        copyIn();
        m_keyring = std::make_shared<InMemorySecretStore>(m_keyring->entries());
        if (found.endsWith("held"))
            m_keyring->hold();
        SettingsSecrets::setStore(m_keyring);
        QVERIFY(settingsStore()->init());
        QCOMPARE(readEverything().value("obs password"), QVariant(plain));
        m_keyring->release();
    }
    // The plain text, newer than the mark, is what the keyring keeps; the mark is gone with it.
    QTRY_COMPARE(rawValue(commonFile(), "OBSWEBSOCKETS/password"), QVariant(QString()));
    QTRY_COMPARE(m_keyring->entries().value("OBSWEBSOCKETS/password"), plain);
    QCOMPARE(m_keyring->entries().size(), 6);
    QVERIFY(!rawValue(commonFile(), "KEYRING/pendingRemovals").isValid());
    restart();
    QTRY_VERIFY(everythingKnown());
    QCOMPARE(readEverything().value("obs password"), QVariant(plain));
}

void TestSettingsSecrets::markARunCouldNotDropGivesWayToANewerItem_data()
{
    QTest::addColumn<bool>("takenAfterTheMark");
    // A run on a read-only settings folder had the user enter the password again, and the keyring
    // took it; the run could not drop the file's marks.
    QTest::newRow("the keyring took a word after the file named it") << true;
    QTest::newRow("the keyring holds the word from before the file named it") << false;
}

void TestSettingsSecrets::markARunCouldNotDropGivesWayToANewerItem()
{
    QFETCH(bool, takenAfterTheMark);
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    QTRY_VERIFY(m_keyring->entries().size() == 6 && !rawValue(commonFile(), "KEYRING/pendingRemovals").isValid());
    // A run quit before the keyring took the password set last: the file names its item stale.
    {
        QSettings common(commonFile(), PlistSettingsFormat::format());
        common.setValue("KEYRING/pendingRemovals", QStringList { "OBSWEBSOCKETS/password" });
        common.setValue("KEYRING/notSaved", QStringList { "OBSWEBSOCKETS/password" });
    }
    const QString typed = QStringLiteral("typed-while-read-only-3b9e");
    bool taken = false;
    m_keyring->write("OBSWEBSOCKETS/password", typed, false,
        [&taken](SecretStore::Result result, const QString &) { taken = result == SecretStore::Done; });
    QVERIFY(taken);
    // The file was last written well before the keyring took it, or after.
    {
        QFile common(commonFile());
        QVERIFY(common.open(QIODevice::ReadWrite));
        QVERIFY(common.setFileTime(
            QDateTime::currentDateTime().addSecs(takenAfterTheMark ? -100 : 100), QFileDevice::FileModificationTime));
    }

    // The next start, the keyring as it was.
    SettingsSecrets::setStore(m_keyring);
    QVERIFY(settingsStore()->init());
    QTRY_VERIFY(everythingKnown());
    const QList<SettingsSecrets::Secret> told = SettingsSecrets::takeNotSavedLastRun();
    if (takenAfterTheMark) {
        QTRY_COMPARE(readEverything().value("obs password"), QVariant(typed));
        QCOMPARE(m_keyring->entries().value("OBSWEBSOCKETS/password"), typed);
        QCOMPARE(told, QList<SettingsSecrets::Secret>());
        QTRY_VERIFY(!rawValue(commonFile(), "KEYRING/pendingRemovals").isValid()
            && !rawValue(commonFile(), "KEYRING/notSaved").isValid());
    } else {
        QCOMPARE(readEverything().value("obs password"), QVariant(QString()));
        QVERIFY(!m_keyring->entries().contains("OBSWEBSOCKETS/password"));
        QCOMPARE(told, QList<SettingsSecrets::Secret> { SettingsSecrets::Secret::ObsPassword });
    }
}

void TestSettingsSecrets::newUserIsNeverPromptedForAnEarlierInstallsItems()
{
    // A reset settings folder (or an uninstall that could not unlock) left OrvelHub's items in a
    // login keyring that is locked at this start.
    const QHash<QString, QString> leftovers { { "STREAMLABS/token", "earlier-install-token" },
        { "OBSWEBSOCKETS/password", "earlier-install-password" } };
    for (int start = 1; start <= 2; ++start) {
        m_keyring = std::make_shared<InMemorySecretStore>(start == 1 ? leftovers : m_keyring->entries());
        m_keyring->lock();
        SettingsSecrets::setStore(m_keyring);
        QVERIFY(settingsStore()->init());
        QVERIFY(everythingKnown());
        QTest::qWait(50);
        QCOMPARE(m_keyring->promptsShown(), 0);
        // Nothing of an earlier install is read as this user's.
        QString token;
        int port = 0;
        settingsStore()->getStreamlabsToken(token, port);
        QCOMPARE(token, QString());
        // Nothing the user needs is locked away.
        QVERIFY(SettingsSecrets::keyring() == SettingsSecrets::Keyring::NotAsked
            || SettingsSecrets::keyring() == SettingsSecrets::Keyring::Answering);
    }
    // Once the desktop unlocks the keyring, the leftover the new file named goes, unasked.
    m_keyring->unlockFromOutside();
    QTRY_VERIFY(!m_keyring->entries().contains("STREAMLABS/token"));
    QTRY_VERIFY(!rawValue(commonFile(), "KEYRING/pendingRemovals").isValid());
    QCOMPARE(m_keyring->promptsShown(), 0);
}

void TestSettingsSecrets::quitLeavesTheOpenPromptToTheKeyring()
{
    m_keyring->lock();
    QVERIFY(settingsStore()->init());
    QList<SettingsSecrets::Secret> notKept;
    SettingsSecrets::setNotKeptReporter([&notKept](SettingsSecrets::Secret secret) { notKept << secret; });
    const auto noReporter = qScopeGuard([] { SettingsSecrets::setNotKeptReporter(nullptr); });
    int port = 4455;
    QString password = kObsPassword;
    settingsStore()->setObsWebSocketsInfo(port, password);
    QTRY_VERIFY(m_keyring->isPromptOpen());

    bool quitTold = false;
    QList<SettingsSecrets::Secret> notSaved;
    SettingsSecrets::finish(300, [&](const QList<SettingsSecrets::Secret> &secrets) {
        quitTold = true;
        notSaved = secrets;
    });
    // OrvelHub stops waiting for the prompt (which is the keyring's to close), within the quit's
    // moment; the quit names what the keyring did not take, and no notice opens while quitting.
    QCoreApplication::processEvents();
    QVERIFY(!quitTold);
    QTRY_VERIFY(quitTold);
    QCOMPARE(notSaved, QList<SettingsSecrets::Secret> { SettingsSecrets::Secret::ObsPassword });
    QCOMPARE(notKept, QList<SettingsSecrets::Secret>());
    QCOMPARE(m_keyring->promptsShown(), 1);
    QVERIFY(m_keyring->isPromptOpen());
    QCOMPARE(rawValue(commonFile(), "KEYRING/notSaved"), QVariant(QStringList { "OBSWEBSOCKETS/password" }));
    // The log tells what is so: nobody dismissed the prompt, and nothing runs to ask again.
    QCOMPARE(g_infos.filter("dismissed"), QStringList());
    QCOMPARE(g_infos.filter("asks again"), QStringList());
    QCOMPARE(g_infos.filter("stopped waiting for the keyring's prompt").size(), 1);
}

void TestSettingsSecrets::wordTheKeyringTakesBeforeTheEndIsKept_data()
{
    // The keyring has not taken the word when the quit's moment for it is over (the console still
    // closing), and then: "late", takes it before the process ends; "never"; "prompt", a prompt the
    // quit left open is answered (unlocked) and the word goes in then.
    QTest::addColumn<QString>("keyring");
    QTest::addColumn<bool>("kept");
    QTest::newRow("silent at the quit's moment, answers before the end") << "late" << true;
    QTest::newRow("silent to the end") << "never" << false;
    QTest::newRow("its prompt left open, unlocked before the end") << "prompt" << true;
}

void TestSettingsSecrets::wordTheKeyringTakesBeforeTheEndIsKept()
{
    QFETCH(QString, keyring);
    QFETCH(bool, kept);
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    // The twelve-hourly refresh just before the quit, the keyring stopped or locked.
    const AccessTokenInfo refreshed { "10234", "cloud-access-refreshed-5e", "cloud-refresh-refreshed-5e",
        "member@example.com", QDateTime(QDate(2026, 12, 17), QTime(1, 2, 3), Qt::UTC), "google" };
    if (keyring == "prompt")
        m_keyring->lock();
    else
        m_keyring->hold();
    settingsStore()->setAccessTokenInfo(refreshed);
    if (keyring == "prompt")
        QTRY_VERIFY(m_keyring->isPromptOpen());
    const QStringList tokens { "TOKEN/accessToken", "TOKEN/refreshToken" };
    const auto namedInFile = [this] { return rawValue(commonFile(), "KEYRING/notSaved").toStringList(); };

    bool momentOver = false;
    SettingsSecrets::finish(50, [&momentOver](const auto &) { momentOver = true; });
    QTRY_VERIFY(momentOver);
    QVERIFY(SettingsSecrets::quitMomentOver());
    // A kill from here on leaves a true word in the file; the log names nothing yet.
    QCOMPARE(namedInFile(), tokens);
    QCOMPARE(g_infos.filter("had not taken"), QStringList());

    // While the console still closes.
    if (keyring == "late")
        m_keyring->release();
    else if (keyring == "prompt")
        m_keyring->answerPrompt(true);
    if (kept)
        QTRY_COMPARE(namedInFile(), QStringList());
    else
        QVERIFY(SettingsSecrets::wordsOnTheirWay());
    SettingsSecrets::endOfRun();
    QCOMPARE(namedInFile(), kept ? QStringList() : tokens);
    const QStringList toldLost = g_infos.filter("had not taken");
    QCOMPARE(toldLost.size(), kept ? 0 : 1);
    if (!kept) {
        QVERIFY2(toldLost.first().contains("TOKEN/refreshToken"), qPrintable(toldLost.first()));
        QVERIFY2(!toldLost.first().contains(refreshed.refreshToken), "the log holds the secret");
    }
    QCOMPARE(m_keyring->promptsShown(), keyring == "prompt" ? 1 : 0);

    // The next start uses the refreshed sign-in, or asks for it again.
    restart(true);
    QTRY_VERIFY(everythingKnown());
    QCOMPARE(readEverything().value("refreshToken").toString(), kept ? refreshed.refreshToken : QString());
    QCOMPARE(SettingsSecrets::takeNotSavedLastRun(),
        kept ? QList<SettingsSecrets::Secret>()
             : QList<SettingsSecrets::Secret> { SettingsSecrets::Secret::CloudSignIn });
}

void TestSettingsSecrets::earlierWaitNeverEndsALaterOne()
{
    QVERIFY(settingsStore()->init());
    // Nothing waits for the keyring: told at once, its wait's timer still pending.
    bool firstTold = false;
    SettingsSecrets::finish(0, [&firstTold](const auto &) { firstTold = true; });
    QVERIFY(firstTold);
    m_keyring->hold();
    int port = 4455;
    QString password = kObsPassword;
    settingsStore()->setObsWebSocketsInfo(port, password);
    bool secondTold = false;
    QList<SettingsSecrets::Secret> notSaved { SettingsSecrets::Secret::ObsPassword };
    SettingsSecrets::finish(60000, [&](const QList<SettingsSecrets::Secret> &secrets) {
        secondTold = true;
        notSaved = secrets;
    });
    // The earlier timer comes due before this one; the later wait goes on past it.
    bool earlierDue = false;
    QTimer::singleShot(0, [&earlierDue] { earlierDue = true; });
    QTRY_VERIFY(earlierDue);
    QVERIFY2(!secondTold, "an earlier wait's end cut the later one short");
    m_keyring->release();
    QTRY_VERIFY(secondTold);
    QCOMPARE(notSaved, QList<SettingsSecrets::Secret>());
}

void TestSettingsSecrets::callThatRunsOutIsAskedAgainWhenTheKeyringShowsLife()
{
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    m_keyring = std::make_shared<InMemorySecretStore>(m_keyring->entries());
    m_keyring->hold(); // a daemon stopped past a call's time
    SettingsSecrets::setStore(m_keyring);
    g_warnings.clear();
    g_infos.clear();
    QVERIFY(settingsStore()->init());
    m_keyring->runOut();
    // Silent, not gone nor refusing: nothing is said lost, and nothing is asked meanwhile.
    QCOMPARE(SettingsSecrets::keyring(), SettingsSecrets::Keyring::Silent);
    QVERIFY(SettingsSecrets::isPersistent());
    QCOMPARE(g_warnings, QStringList());
    QCOMPARE(m_keyring->calls(), 1);
    int port = 4455;
    QString password = kObsPassword + "-meanwhile";
    settingsStore()->setObsWebSocketsInfo(port, password);
    QTest::qWait(50);
    QCOMPARE(m_keyring->calls(), 2); // the user acted: asked once more, held again
    m_keyring->runOut();
    QTest::qWait(50);
    QCOMPARE(m_keyring->calls(), 2);

    // It shows life: each call once, no prompt, the user's word saved.
    m_keyring->release();
    QTRY_VERIFY(everythingKnown());
    QTRY_COMPARE(m_keyring->entries().value("OBSWEBSOCKETS/password"), password);
    QTest::qWait(50);
    QCOMPARE(m_keyring->calls(), 2 + 1 + 5);
    QCOMPARE(m_keyring->promptsShown(), 0);
    QCOMPARE(SettingsSecrets::keyring(), SettingsSecrets::Keyring::Answering);
    QVERIFY(!rawValue(commonFile(), "KEYRING/pendingRemovals").isValid());
    QCOMPARE(g_infos.filter("took the OBS Studio password").size(), 1);
}

void TestSettingsSecrets::runThatSavesNoSettingsLeavesItsFilesAlone()
{
    QVERIFY(settingsStore()->init());
    writePlainTextFiles(commonFile(), spotifyFile());
    const auto bytes = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray common = bytes(commonFile());
    const QByteArray spotify = bytes(spotifyFile());
    // A run whose settings folder cannot be written (its store keeps what is set in memory): the
    // keyring still gets the secrets, the files stay exactly as they are.
    SettingsSecrets::setFilesWritable(false);
    const auto writable = qScopeGuard([] { SettingsSecrets::setFilesWritable(true); });
    m_keyring = std::make_shared<InMemorySecretStore>();
    m_keyring->setReachable(false);
    SettingsSecrets::setStore(m_keyring);
    SettingsSecrets::load();
    QCOMPARE(readEverything(), signedInEverywhere());
    // The OBS account removed while the keyring is out of reach.
    QTemporaryDir elsewhere;
    QSettings memory(elsewhere.filePath("memory.plist"), PlistSettingsFormat::format());
    memory.beginGroup("OBSWEBSOCKETS");
    SettingsSecrets::write(memory, "password", QString());
    m_keyring->setReachable(true);
    QTRY_COMPARE(m_keyring->entries().size(), 5);
    QVERIFY(!m_keyring->entries().contains("OBSWEBSOCKETS/password"));
    // The plain text the file keeps is moved once this run, not at every read.
    const int callsBefore = m_keyring->calls();
    for (int read = 0; read < 5; ++read) {
        QString token;
        int port = 0;
        settingsStore()->getStreamlabsToken(token, port);
        QCOMPARE(token, kStreamlabsToken);
    }
    QCoreApplication::processEvents();
    QCOMPARE(m_keyring->calls(), callsBefore);
    QCOMPARE(g_infos.filter("moved \"STREAMLABS/token\"").size(), 1);
    // No plain text blanked, no removal or unsaved secret noted.
    QCOMPARE(bytes(commonFile()), common);
    QCOMPARE(bytes(spotifyFile()), spotify);
}

void TestSettingsSecrets::marksWaitForTheFolderTheWordsDoNot()
{
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    QTRY_VERIFY(m_keyring->entries().size() == 6 && !rawValue(commonFile(), "KEYRING/pendingRemovals").isValid());
    // An earlier run's marks: a Streamlabs token the keyring had not taken.
    {
        QSettings common(commonFile(), PlistSettingsFormat::format());
        common.setValue("KEYRING/pendingRemovals", QStringList { "STREAMLABS/token" });
        common.setValue("KEYRING/notSaved", QStringList { "STREAMLABS/token" });
    }
    // A run whose settings folder cannot be written: what it sets goes to the keyring at once.
    m_keyring = std::make_shared<InMemorySecretStore>(m_keyring->entries());
    SettingsSecrets::setStore(m_keyring);
    QVERIFY(settingsStore()->init(CommonSettingController::Secrets::LoadLater));
    SettingsSecrets::setFilesWritable(false);
    const auto writable = qScopeGuard([] { SettingsSecrets::setFilesWritable(true); });
    SettingsSecrets::load();
    QCOMPARE(SettingsSecrets::takeNotSavedLastRun(),
        QList<SettingsSecrets::Secret> { SettingsSecrets::Secret::StreamlabsToken });
    QTemporaryDir elsewhere;
    QSettings memory(elsewhere.filePath("memory.plist"), PlistSettingsFormat::format());
    memory.beginGroup("STREAMLABS");
    SettingsSecrets::write(memory, "token", "entered-again-7d1c");
    QTRY_COMPARE(m_keyring->entries().value("STREAMLABS/token"), QString("entered-again-7d1c"));
    // Then one the keyring has not taken as the folder becomes writable.
    m_keyring->hold();
    memory.endGroup();
    memory.beginGroup("OBSWEBSOCKETS");
    SettingsSecrets::write(memory, "password", "on-its-way-42aa");
    QCOMPARE(rawValue(commonFile(), "KEYRING/notSaved"), QVariant(QStringList { "STREAMLABS/token" }));

    // The marks as they are now: the settled one gone, the one on its way named.
    SettingsSecrets::setFilesWritable(true);
    QCOMPARE(rawValue(commonFile(), "KEYRING/notSaved"), QVariant(QStringList { "OBSWEBSOCKETS/password" }));
    QCOMPARE(rawValue(commonFile(), "KEYRING/pendingRemovals"), QVariant(QStringList { "OBSWEBSOCKETS/password" }));
    m_keyring->release();
    QTRY_VERIFY(!rawValue(commonFile(), "KEYRING/pendingRemovals").isValid());
    QVERIFY(!rawValue(commonFile(), "KEYRING/notSaved").isValid());
    restart();
    QTRY_VERIFY(everythingKnown());
    QCOMPARE(SettingsSecrets::takeNotSavedLastRun(), QList<SettingsSecrets::Secret>());
    QCOMPARE(readEverything().value("streamlabs token"), QVariant("entered-again-7d1c"));
    QCOMPARE(readEverything().value("obs password"), QVariant("on-its-way-42aa"));
}

void TestSettingsSecrets::secretNotKeptIsLoggedNamingIt_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<QString>("keyring"); // "takes it", "unreachable at start", "lost later"
    QTest::addColumn<QStringList>("notKept"); // the entries an info line names
    const QStringList cloud { "TOKEN/accessToken", "TOKEN/refreshToken" };
    const QStringList spotify { "SPOTIFY/access token", "SPOTIFY/refresh token" };
    QTest::newRow("cloud sign-in") << "cloud"
                                   << "unreachable at start" << cloud;
    QTest::newRow("Streamlabs OBS token") << "streamlabs"
                                          << "unreachable at start" << QStringList { "STREAMLABS/token" };
    QTest::newRow("OBS Studio password") << "obs"
                                         << "unreachable at start" << QStringList { "OBSWEBSOCKETS/password" };
    QTest::newRow("Spotify sign-in") << "spotify"
                                     << "unreachable at start" << spotify;
    QTest::newRow("keyring lost later") << "obs"
                                        << "lost later" << QStringList { "OBSWEBSOCKETS/password" };
    QTest::newRow("keyring takes it") << "obs"
                                      << "takes it" << QStringList();
    QTest::newRow("sign-out keeps nothing") << "sign out"
                                            << "unreachable at start" << QStringList();
}

void TestSettingsSecrets::secretNotKeptIsLoggedNamingIt()
{
    QFETCH(QString, setter);
    QFETCH(QString, keyring);
    QFETCH(QStringList, notKept);
    m_keyring->setReachable(keyring != "unreachable at start");
    QVERIFY(settingsStore()->init());
    if (keyring == "lost later")
        m_keyring->setReachable(false);
    g_infos.clear();
    CommonSettingController *s = settingsStore();
    if (setter == "cloud") {
        s->setAccessTokenInfo({ "10234", kAccessToken, kRefreshToken, "member@example.com",
            QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC), "google" });
    } else if (setter == "streamlabs") {
        s->setStreamlabsToken(kStreamlabsToken, 59650);
    } else if (setter == "obs") {
        int port = 4455;
        QString password = kObsPassword;
        s->setObsWebSocketsInfo(port, password);
    } else if (setter == "spotify") {
        s->setSpotifyInfo(
            { { "user id", "sp-user" }, { "access token", kSpotifyAccess }, { "refresh token", kSpotifyRefresh } });
    } else {
        signOutEverywhere();
    }
    // One line per secret the keyring did not take, naming it and never holding it.
    QStringList named;
    for (const QString &line : qAsConst(g_infos)) {
        for (const QString &secret : allSecrets())
            QVERIFY2(!line.contains(secret), qPrintable(line));
        for (const QString &entry : notKept)
            if (line.contains(entry))
                named << entry;
    }
    QCOMPARE(named, notKept);
    QCOMPARE(g_infos.size(), notKept.size());
}

// A keyring that notes which thread each write came from.
class ThreadNotingStore : public InMemorySecretStore {
public:
    void write(const QString &key, const QString &value, bool mayPrompt, Reply reply) override
    {
        onMainThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
        InMemorySecretStore::write(key, value, mayPrompt, std::move(reply));
    }
    QList<bool> onMainThread;
};

void TestSettingsSecrets::workerWriteNeverWaitsForTheMainThread()
{
    auto store = std::make_shared<ThreadNotingStore>();
    SettingsSecrets::setStore(store);
    QVERIFY(settingsStore()->init());
    // The main thread blocks on the worker, as a shutdown joining it does: the worker's
    // write must not wait for the main thread in turn.
    std::unique_ptr<QThread> worker(
        QThread::create([] { settingsStore()->setStreamlabsToken(kStreamlabsToken, 59650); }));
    worker->start();
    QVERIFY(worker->wait(5000));
    QString token;
    int port = 0;
    settingsStore()->getStreamlabsToken(token, port);
    QCOMPARE(token, kStreamlabsToken);
    // The keyring gets it from the application thread once that thread runs again.
    QTRY_COMPARE(store->entries().value("STREAMLABS/token"), kStreamlabsToken);
    QVERIFY(!store->onMainThread.isEmpty());
    QVERIFY(!store->onMainThread.contains(false));
}

void TestSettingsSecrets::readsDuringTheLoadAreToldAgainAndWritesKept()
{
    using Secret = SettingsSecrets::Secret;
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    auto keyring = std::make_shared<InterruptedStore>(m_keyring->entries());
    SettingsSecrets::setStore(keyring);
    ToldSecrets told;
    int port = 0;
    QString early;
    bool knownEarly = true;
    // After the keyring has answered for the token, before the load ends: the load holds the
    // old token, which must not undo the new one.
    keyring->after = "STREAMLABS/token";
    keyring->meanwhile = [&] {
        settingsStore()->getObsWebSocketsInfo(port, early);
        knownEarly = SettingsSecrets::isKnown(Secret::ObsPassword);
        settingsStore()->setStreamlabsToken("set-while-loading", 59651);
    };
    QVERIFY(settingsStore()->init());
    QVERIFY(everythingKnown());
    QCOMPARE(early, QString()); // nothing in memory yet: the reader must hear of it
    QVERIFY(!knownEarly);
    QVERIFY2(told.told.isEmpty(), "told from inside the load, where the reader may still be waiting");
    QCoreApplication::processEvents();
    QVERIFY(told.told.contains(Secret::ObsPassword));

    QString password;
    settingsStore()->getObsWebSocketsInfo(port, password);
    QCOMPARE(password, kObsPassword);
    // What the user set during the load is newer than what the load read.
    QString token;
    settingsStore()->getStreamlabsToken(token, port);
    QCOMPARE(token, QString("set-while-loading"));
    QCOMPARE(keyring->entries().value("STREAMLABS/token"), QString("set-while-loading"));

    // The next load has nothing new to tell.
    const int toldBefore = told.told.size();
    QVERIFY(settingsStore()->init());
    QCoreApplication::processEvents();
    QCOMPARE(told.told.size(), toldBefore);
}

void TestSettingsSecrets::remadeSettingsFileKeepsTheKeyringsItems_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("emptied") << "emptied";
    QTest::newRow("cut short") << "cut short";
    QTest::newRow("garbage") << "garbage";
}

void TestSettingsSecrets::remadeSettingsFileKeepsTheKeyringsItems()
{
    QFETCH(QString, damage);
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    QTRY_COMPARE(m_keyring->entries().size(), 6);
    const QHash<QString, QString> stored = m_keyring->entries();
    QByteArray bytes;
    {
        QFile file(commonFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        bytes = file.readAll();
        QVERIFY(file.resize(0));
        if (damage == "cut short")
            file.write(bytes.left(bytes.size() / 2));
        else if (damage == "garbage")
            file.write(QByteArray("\x00\x17\xffnot a property list\x01", 24));
    }
    // The next start makes the settings file anew, for the same user, and tells it: an emptied
    // file lost the user's settings as surely as a damaged one.
    QSignalSpy told(SettingsFile::notifier(), &SettingsFileNotifier::damagedFileKeptAside);
    restart();
    QVERIFY(QFileInfo(commonFile()).size() > 0);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().at(0).toString(), commonFile());
    QCOMPARE(told.first().at(1).toString().isEmpty(), damage == "emptied");
    QCOMPARE(told.first().at(2).toBool(), false);
    const auto streamlabsToken = [] {
        QString token;
        int port = 0;
        settingsStore()->getStreamlabsToken(token, port);
        return token;
    };
    // The new file's Streamlabs key reads the keyring's token: nothing of the keyring's goes.
    QTRY_COMPARE(streamlabsToken(), kStreamlabsToken);
    QTRY_VERIFY(everythingKnown());
    QCoreApplication::processEvents();
    QCOMPARE(m_keyring->entries(), stored);
    QVERIFY(!rawValue(commonFile(), "KEYRING/pendingRemovals").isValid());
    QCOMPARE(g_settingsInfos.filter("the passwords and tokens in the keyring are kept").size(), 1);
    // A damaged file is kept beside the new one, and the log names where.
    const QStringList aside = QDir(folder()).entryList({ "CommonSetting.plist.damaged-*" });
    QCOMPARE(aside.size(), damage == "emptied" ? 0 : 1);
    if (!aside.isEmpty())
        QCOMPARE(g_settingsInfos.filter(aside.first()).size(), 1);

    // The settings as they were before the damage (a copy the user kept) use them all again.
    {
        QFile file(commonFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    restart();
    QTRY_VERIFY(everythingKnown());
    QCOMPARE(readEverything(), signedInEverywhere());
}

using Meeting = std::function<void()>;
Q_DECLARE_METATYPE(Meeting)

void TestSettingsSecrets::fileDamagedInTheRunIsMadeWholeByWhatMeetsItFirst_data()
{
    QTest::addColumn<bool>("spotify"); // the Spotify file is damaged, else the settings file
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<Meeting>("meet");
    // What the meeting changes in the file ("GROUP/key"), and in what the getters give.
    QTest::addColumn<QVariantMap>("written");
    QTest::addColumn<QVariantMap>("read");
    const QByteArray garbage("garbage\n");
    CommonSettingController *s = settingsStore();
    // The settings page reads what it shows before its Apply.
    const Meeting language = [s] {
        s->getLanguage();
        s->getUserGa();
        s->getUserBetaRelease();
        s->setLanguage(2);
    };
    // The worker writes while the language change makes the file anew: it waits for it.
    const Meeting languageAndWorker = [s, language] {
        std::unique_ptr<QThread> worker;
        QSemaphore waitedOrDone;
        bool arranged = false;
        SettingsFile::setOpeningWaits([&waitedOrDone] { waitedOrDone.release(); });
        PlistSettingsFormat::setWriteFaults([&](const QString &) {
            if (!worker) {
                worker.reset(QThread::create([s, &waitedOrDone] {
                    s->setMicGain(31);
                    waitedOrDone.release();
                }));
                worker->start();
                arranged = waitedOrDone.tryAcquire(1, 60000);
            }
            return PlistSettingsFormat::WriteFault {};
        });
        const auto unhooked = qScopeGuard([] {
            PlistSettingsFormat::setWriteFaults(nullptr);
            SettingsFile::setOpeningWaits(nullptr);
        });
        language();
        QVERIFY(worker && worker->wait(60000));
        QVERIFY(arranged);
    };
    const Meeting brightness = [s] { s->setScreenBrightness(80); };
    const AccessTokenInfo refreshed { "10234", "cloud-access-refreshed", "cloud-refresh-refreshed",
        "member@example.com", QDateTime(QDate(2026, 12, 17), QTime(1, 2, 3), Qt::UTC), "google" };
    const Meeting signIn = [s, refreshed] { s->setAccessTokenInfo(refreshed); };
    const Meeting guide = [s] { s->setPowerSaving(1800); };
    const Meeting ports = [s] {
        int port = 4460;
        QString password = kObsPassword;
        s->setObsWebSocketsInfo(port, password);
    };
    const Meeting readThenWrite = [s] {
        s->getPowerSaving();
        s->getPowerSaving();
        s->setMicGain(31);
    };
    const Meeting readsOnly = [s] {
        s->getFirstRun();
        s->getFirstRun();
    };
    const Meeting spotifyReadThenWrite = [s] {
        s->getSpotifyClientId();
        s->getSpotifyClientId();
        s->setSpotifyClientId("client-17");
    };
    const QVariantMap languageWritten { { "AppConfiguration/Language", 2 } };
    const QVariantMap brightnessWritten { { "SCREEN/brightness", 80 } };
    const QVariantMap signInRead { { "accessToken", refreshed.accessToken }, { "refreshToken", refreshed.refreshToken },
        { "expireOn", "2026-12-17T01:02:03Z" } };
    QTest::newRow("language change") << false << garbage << language << languageWritten << QVariantMap {};
    QTest::newRow("language change while the worker writes")
        << false << garbage << languageAndWorker
        << QVariantMap { { "AppConfiguration/Language", 2 }, { "AUDIO/micGain", 31 } } << QVariantMap {};
    QTest::newRow("brightness") << false << garbage << brightness << brightnessWritten << QVariantMap {};
    QTest::newRow("sign-in refreshed") << false << garbage << signIn
                                       << QVariantMap { { "TOKEN/expireOn", "2026-12-17T01:02:03Z" } } << signInRead;
    QTest::newRow("setting guide") << false << garbage << guide << QVariantMap { { "SCREEN/powerSaving", 1800 } }
                                   << QVariantMap {};
    QTest::newRow("ports") << false << garbage << ports << QVariantMap { { "OBSWEBSOCKETS/port", 4460 } }
                           << QVariantMap { { "obs port", 4460 } };
    QTest::newRow("a read, then a write")
        << false << garbage << readThenWrite << QVariantMap { { "AUDIO/micGain", 31 } } << QVariantMap {};
    QTest::newRow("reads only") << false << garbage << readsOnly << QVariantMap {} << QVariantMap {};
    QTest::newRow("emptied, language change") << false << QByteArray() << language << languageWritten << QVariantMap {};
    QTest::newRow("emptied, brightness") << false << QByteArray() << brightness << brightnessWritten << QVariantMap {};
    QTest::newRow("Spotify file, a read, then a write")
        << true << garbage << spotifyReadThenWrite << QVariantMap { { "SPOTIFY_SERVICE/ClientId", "client-17" } }
        << QVariantMap {};
    // Nothing meets the file before the run ends: the end's last try does.
    const Meeting theEnd = [] { SettingsFile::lastTryForUnsaved(); };
    QTest::newRow("emptied, then the end") << false << QByteArray() << theEnd << QVariantMap {} << QVariantMap {};
    QTest::newRow("damaged, then the end") << false << garbage << theEnd << QVariantMap {} << QVariantMap {};
    QTest::newRow("Spotify file emptied, then the end")
        << true << QByteArray() << theEnd << QVariantMap {} << QVariantMap {};
}

void TestSettingsSecrets::fileDamagedInTheRunIsMadeWholeByWhatMeetsItFirst()
{
    QFETCH(bool, spotify);
    QFETCH(QByteArray, damage);
    QFETCH(Meeting, meet);
    QFETCH(QVariantMap, written);
    QFETCH(QVariantMap, read);
    CommonSettingController *s = settingsStore();
    QVERIFY(s->init());
    signInEverywhere();
    s->setFirstRun(false);
    s->setPowerSaving(0);
    s->setWidgetsPage(3);
    QTRY_COMPARE(m_keyring->entries().size(), 6);
    // A run that read the files at its start.
    restart();
    QTRY_VERIFY(everythingKnown());
    QCOMPARE(readEverything(), signedInEverywhere());
    const QString file = spotify ? spotifyFile() : commonFile();
    const QVariantMap other = onDisk(spotify ? commonFile() : spotifyFile());
    QVariantMap expected = onDisk(file);
    QVERIFY(expected.contains(spotify ? "SPOTIFY/user id" : "TOKEN/email"));
    const QStringList keyringKeys = m_keyring->entries().keys();

    {
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(damaged.write(damage), damage.size());
    }
    QSignalSpy keptAside(SettingsFile::notifier(), &SettingsFileNotifier::damagedFileKeptAside);
    meet();
    if (QTest::currentTestFailed())
        return;
    // Made anew with everything the run holds, then the change; told like any damaged file. An
    // emptied file holds nothing to keep aside.
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        expected.insert(it.key(), it.value());
    QCOMPARE(onDisk(file), expected);
    QCOMPARE(onDisk(spotify ? commonFile() : spotifyFile()), other);
    const QStringList aside = QDir(folder()).entryList({ QFileInfo(file).fileName() + ".damaged-*" });
    QCOMPARE(aside.size(), damage.isEmpty() ? 0 : 1);
    QCOMPARE(keptAside.size(), 1);
    QCOMPARE(keptAside.first(),
        QVariantList({ file, aside.isEmpty() ? QString() : QDir(folder()).filePath(aside.first()), true }));
    QCOMPARE(m_keyring->entries().keys(), keyringKeys);

    // The next start is signed in everywhere and is no first start.
    restart();
    QTRY_VERIFY(everythingKnown());
    QVariantMap signedIn = signedInEverywhere();
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        signedIn.insert(it.key(), it.value());
    QCOMPARE(readEverything(), signedIn);
    QVERIFY(!s->getFirstRun());
    QCOMPARE(s->getPowerSaving(), written.value("SCREEN/powerSaving", 0).toInt());
    QCOMPARE(s->getWidgetsPage(), 3);
    QCOMPARE(m_keyring->entries().keys(), keyringKeys);
}

void TestSettingsSecrets::silentClockStartsWithTheEventLoop()
{
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    SettingsSecrets::setSilentAfter(100);
    const auto defaultWait = qScopeGuard([] { SettingsSecrets::setSilentAfter(0); });
    m_keyring = std::make_shared<InMemorySecretStore>(m_keyring->entries());
    m_keyring->hold(); // it answers once the program's event loop runs
    SettingsSecrets::setStore(m_keyring);
    g_infos.clear();
    // The first call goes out while the program is still starting, well before its event loop
    // runs (a busy machine): the keyring's answer could not have been heard meanwhile.
    QVERIFY(settingsStore()->init());
    QCOMPARE(m_keyring->calls(), 1);
    QThread::msleep(300);
    QCoreApplication::processEvents();
    QCOMPARE(SettingsSecrets::keyring(), SettingsSecrets::Keyring::NotAsked);
    QCOMPARE(g_infos.filter("has not answered"), QStringList());
    // Counted from there, the wait still ends.
    QTRY_COMPARE(SettingsSecrets::keyring(), SettingsSecrets::Keyring::Silent);
    QCOMPARE(g_infos.filter("has not answered for 0.1 s").size(), 1);
    m_keyring->release();
    QTRY_VERIFY(everythingKnown());
    QCOMPARE(readEverything(), signedInEverywhere());
}

void TestSettingsSecrets::silenceCountsFromTheCallSent_data()
{
    QTest::addColumn<bool>("answeredBefore");
    QTest::newRow("the run's first call") << false;
    QTest::newRow("a call after the keyring answered") << true;
}

// The keyring is silent only once a call it was sent has gone unanswered for the whole wait:
// time spent before the call is sent (a bus still connecting on a busy start) is no silence.
void TestSettingsSecrets::silenceCountsFromTheCallSent()
{
    QFETCH(bool, answeredBefore);
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    constexpr int kWaitMs = 50;
    SettingsSecrets::setSilentAfter(kWaitMs);
    const auto defaultWait = qScopeGuard([] { SettingsSecrets::setSilentAfter(0); });
    auto keyring = std::make_shared<UnsentStore>(m_keyring->entries());
    SettingsSecrets::setStore(keyring);
    if (answeredBefore) {
        QVERIFY(settingsStore()->init());
        QTRY_VERIFY(everythingKnown());
        QCOMPARE(SettingsSecrets::keyring(), SettingsSecrets::Keyring::Answering);
    }
    const int callsBefore = keyring->calls();
    keyring->hold();
    keyring->holdingBack = true;
    g_infos.clear();
    if (answeredBefore)
        settingsStore()->setStreamlabsToken(kStreamlabsToken + "-again", 59650);
    else
        QVERIFY(settingsStore()->init());
    // Held back many times the wait, with the event loop running.
    QTRY_COMPARE(keyring->heldBack(), 1);
    QTest::qWait(6 * kWaitMs);
    QCoreApplication::processEvents();
    QCOMPARE(keyring->calls(), callsBefore);
    QCOMPARE(g_infos.filter("has not answered"), QStringList());
    QVERIFY(SettingsSecrets::keyring() != SettingsSecrets::Keyring::Silent);
    QVERIFY(!SettingsSecrets::keptWaiting());
    // Sent and left unanswered: silent after the wait.
    QElapsedTimer sent;
    sent.start();
    keyring->send();
    QCOMPARE(keyring->calls(), callsBefore + 1);
    QTRY_COMPARE(SettingsSecrets::keyring(), SettingsSecrets::Keyring::Silent);
    QVERIFY(sent.elapsed() >= kWaitMs);
    QCOMPARE(g_infos.filter("has not answered for 0.05 s").size(), 1);
    QVERIFY(SettingsSecrets::keptWaiting());
    keyring->release();
    QTRY_VERIFY(everythingKnown());
    QTRY_COMPARE(SettingsSecrets::keyring(), SettingsSecrets::Keyring::Answering);
}

// A wait the test never sits out: what is told within it is counted from the send.
constexpr int kLongWaitMs = 60000;

void TestSettingsSecrets::silenceIsToldAtTheWaitFromTheSend_data()
{
    QTest::addColumn<int>("lateMs"); // from the send to the application thread's mark
    QTest::newRow("the mark taken after the whole wait") << kLongWaitMs;
    QTest::newRow("the mark taken within the wait") << kLongWaitMs - 300;
}

// The store marks the send where it sends; a busy application thread takes that mark late. The
// keyring's silence is told at the wait from the send, not a whole wait after the mark.
void TestSettingsSecrets::silenceIsToldAtTheWaitFromTheSend()
{
    QFETCH(int, lateMs);
    const int waitMs = kLongWaitMs;
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    SettingsSecrets::setSilentAfter(waitMs);
    const auto defaultWait = qScopeGuard([] { SettingsSecrets::setSilentAfter(0); });
    auto keyring = std::make_shared<LateMarkStore>(m_keyring->entries());
    keyring->lateMs = lateMs;
    keyring->hold();
    SettingsSecrets::setStore(keyring);
    g_infos.clear();
    QVERIFY(settingsStore()->init());
    QTRY_COMPARE_WITH_TIMEOUT(SettingsSecrets::keyring(), SettingsSecrets::Keyring::Silent, waitMs / 2);
    // Never before the wait, as the store counts it.
    QVERIFY(keyring->unansweredMs() >= waitMs);
    QCOMPARE(g_infos.filter(QStringLiteral("has not answered for %1 s").arg(waitMs / 1000)).size(), 1);
    keyring->release();
    QTRY_VERIFY(everythingKnown());
    QCOMPARE(readEverything(), signedInEverywhere());
}

void TestSettingsSecrets::withoutGLibsLoopTheKeyringIsOutOfReachAndTheLogSaysWhy()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_NO_GLIB", "1");
    environment.insert(kNoGlibChild, m_home->path());
    // Nothing of the user's session is reached.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_home->filePath("no-bus"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (const QString home = qEnvironmentVariable(kNoGlibChild); !home.isEmpty())
        return runWithoutGlib(home);
    TestSettingsSecrets test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settingssecrets.moc"
