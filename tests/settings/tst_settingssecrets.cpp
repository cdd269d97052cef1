#include "InterruptedStore.h"
#include "SecretsFixture.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QScopeGuard>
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

// Warnings and info lines of the secrets layer, as the user's log would get them.
QStringList g_warnings;
QStringList g_infos;
QtMessageHandler g_previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QLatin1String(context.category) == QLatin1String("orvel.secrets")) {
        if (type == QtWarningMsg)
            g_warnings << message;
        else if (type == QtInfoMsg)
            g_infos << message;
    }
    g_previousHandler(type, context, message);
}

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
    void keyringThatStopsAnsweringCostsOneFailedCall();
    void secretNotKeptIsLoggedNamingIt_data();
    void secretNotKeptIsLoggedNamingIt();
    void workerWriteNeverWaitsForTheMainThread();
    void readsDuringTheLoadAreToldAgainAndWritesKept();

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
// A keyring that may fall silent at its first write (and carry that write out when it runs again).
class LateStore : public InMemorySecretStore {
public:
    using InMemorySecretStore::InMemorySecretStore;
    bool holdAtFirstWrite = false;
    Result write(const QString &key, const QString &value) override
    {
        if (std::exchange(holdAtFirstWrite, false))
            hold();
        return InMemorySecretStore::write(key, value);
    }
};
} // namespace

void TestSettingsSecrets::keyringThatAnswersLaterInTheRunIsUsed_data()
{
    QTest::addColumn<QString>("late"); // how the keyring is late
    QTest::addColumn<bool>("setMeanwhile"); // the OBS account deleted and set again meanwhile
    for (const char *late : { "silent", "absent", "silent at the probe" }) {
        QTest::newRow(late) << late << false;
        QTest::newRow(qPrintable(QString(late) + ", set meanwhile")) << late << true;
    }
}

void TestSettingsSecrets::keyringThatAnswersLaterInTheRunIsUsed()
{
    QFETCH(QString, late);
    QFETCH(bool, setMeanwhile);
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    auto keyring = std::make_shared<LateStore>(m_keyring->entries());
    SettingsSecrets::setStore(keyring);
    QStringList told;
    SettingsSecrets::setArrivalListener([&told](const QStringList &readEarly) { told << readEarly; });
    const auto noListener = qScopeGuard([] { SettingsSecrets::setArrivalListener(nullptr); });
    QList<SettingsSecrets::Secret> notKept;
    SettingsSecrets::setNotKeptReporter([&notKept](SettingsSecrets::Secret secret) { notKept << secret; });
    const auto noReporter = qScopeGuard([] { SettingsSecrets::setNotKeptReporter(nullptr); });
    if (late == "silent")
        keyring->hold(); // a login keyring waiting for its unlock prompt, a stopped daemon
    else if (late == "absent")
        keyring->setReachable(false); // a daemon that starts later
    else
        keyring->holdAtFirstWrite = true; // it answers every read, then is silent from the probe's write on
    g_warnings.clear();
    g_infos.clear();
    QVERIFY(settingsStore()->init());
    QVERIFY(!SettingsSecrets::isLoaded() || late == "absent");
    const QVariantMap early = readEverything();
    if (late != "silent at the probe")
        QCOMPARE(early.value("obs password"), QVariant(QString()));
    const QString password = kObsPassword + "-again";
    if (setMeanwhile) {
        int port = -1;
        QString none;
        settingsStore()->setObsWebSocketsInfo(port, none);
        port = 4455;
        QString again = password;
        settingsStore()->setObsWebSocketsInfo(port, again);
    }
    // Only a keyring that is not there is told as such; a silent one is not called absent and
    // what is set meanwhile is not yet "not saved".
    QCOMPARE(g_warnings.size(), late == "absent" ? 1 : 0);
    QCOMPARE(notKept.isEmpty(), late != "absent" || !setMeanwhile);
    QCoreApplication::processEvents();
    QVERIFY(told.isEmpty() || late == "silent at the probe");

    if (late == "absent")
        keyring->setReachable(true);
    else
        keyring->release();
    QTRY_VERIFY(SettingsSecrets::isLoaded() && SettingsSecrets::isPersistent());
    QTRY_VERIFY(!told.isEmpty());
    QVariantMap expected = signedInEverywhere();
    if (setMeanwhile)
        expected.insert("obs password", password);
    QCOMPARE(readEverything(), expected);
    // The early reader of the password is told again, unless the user's own word replaced it.
    QVERIFY2(told.contains("OBSWEBSOCKETS/password") == !setMeanwhile, qPrintable(told.join(", ")));
    // The keyring keeps the user's last word and nothing of the store's own probing.
    QHash<QString, QString> stored = m_keyring->entries();
    stored.insert("OBSWEBSOCKETS/password", expected.value("obs password").toString());
    QCOMPARE(keyring->entries(), stored);
    QVERIFY(!rawValue(commonFile(), "KEYRING/pendingRemovals").isValid());
}

void TestSettingsSecrets::setAgainWithoutKeyringIsNeverUndone_data()
{
    QTest::addColumn<QString>("password"); // set after the account was deleted
    QTest::addColumn<QString>("nextStart"); // what the next start with the keyring reads
    QTest::newRow("the same password") << kObsPassword << kObsPassword;
    // Not saved (the user was told): the keyring keeps the password it had, never nothing.
    QTest::newRow("another password") << "another-password-3e" << kObsPassword;
    QTest::newRow("deleted for good") << QString() << QString();
}

void TestSettingsSecrets::setAgainWithoutKeyringIsNeverUndone()
{
    QFETCH(QString, password);
    QFETCH(QString, nextStart);
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    restart(false);
    // The account deleted and, but for the last row, set again in a run without the keyring.
    int port = -1;
    QString none;
    settingsStore()->setObsWebSocketsInfo(port, none);
    if (!password.isEmpty()) {
        port = 4455;
        QString again = password;
        settingsStore()->setObsWebSocketsInfo(port, again);
    }
    restart(true);
    QCOMPARE(readEverything().value("obs password").toString(), nextStart);
    QCOMPARE(m_keyring->entries().value("OBSWEBSOCKETS/password"), nextStart);
    restart(true);
    QCOMPARE(readEverything().value("obs password").toString(), nextStart);
}

namespace {
// A keyring that answers the probe and then stops answering, as a frozen daemon does.
class FreezingStore : public SecretStore {
public:
    int calls = 0;
    Result read(const QString &, QString &) override { return ++calls, Failed; }
    Result write(const QString &, const QString &) override { return ++calls, Done; }
    Result remove(const QString &) override { return ++calls, Done; }
};
} // namespace

void TestSettingsSecrets::keyringThatStopsAnsweringCostsOneFailedCall()
{
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    auto frozen = std::make_shared<FreezingStore>();
    SettingsSecrets::setStore(frozen);
    g_warnings.clear();
    QVERIFY(settingsStore()->init());
    // One read that fails: each call could have cost a time-out on the main thread, so no
    // further call is made (the probe's write comes after the reads).
    QCOMPARE(frozen->calls, 1);
    QCOMPARE(SettingsSecrets::isPersistent(), false);
    QCOMPARE(g_warnings.size(), 1);
    frozen->calls = 0;
    signOutEverywhere();
    QCOMPARE(frozen->calls, 0);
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
    Result write(const QString &key, const QString &value) override
    {
        onMainThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
        return InMemorySecretStore::write(key, value);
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
    QVERIFY(settingsStore()->init());
    signInEverywhere();
    auto keyring = std::make_shared<InterruptedStore>(m_keyring->entries());
    SettingsSecrets::setStore(keyring);
    QList<QStringList> told;
    SettingsSecrets::setArrivalListener([&told](const QStringList &readEarly) { told << readEarly; });
    const auto noListener = qScopeGuard([] { SettingsSecrets::setArrivalListener(nullptr); });
    int port = 0;
    QString early;
    // After the keyring has answered for the token, before the load ends: the load holds the
    // old token, which must not undo the new one.
    keyring->after = "STREAMLABS/token";
    keyring->meanwhile = [&] {
        settingsStore()->getObsWebSocketsInfo(port, early);
        settingsStore()->setStreamlabsToken("set-while-loading", 59651);
    };
    QVERIFY(settingsStore()->init());
    QVERIFY(SettingsSecrets::isLoaded());
    QCOMPARE(early, QString()); // nothing in memory yet: the listener must hear of it
    QVERIFY2(told.isEmpty(), "told from inside the load, where the reader may still be waiting");
    QCoreApplication::processEvents();
    QCOMPARE(told, QList<QStringList>({ { "OBSWEBSOCKETS/password" } }));

    QString password;
    settingsStore()->getObsWebSocketsInfo(port, password);
    QCOMPARE(password, kObsPassword);
    // What the user set during the load is newer than what the load read.
    QString token;
    settingsStore()->getStreamlabsToken(token, port);
    QCOMPARE(token, QString("set-while-loading"));
    QCOMPARE(keyring->entries().value("STREAMLABS/token"), QString("set-while-loading"));

    // The next load has nothing to tell.
    QVERIFY(settingsStore()->init());
    QCoreApplication::processEvents();
    QCOMPARE(told.size(), 1);
}

QTEST_GUILESS_MAIN(TestSettingsSecrets)
#include "tst_settingssecrets.moc"
