// What the keyring takes at a quit: the user's last word reached it just before the quit (the
// cloud's answer to a token refresh, which refuses the old refresh token from then on; a password
// typed into Settings), the keyring is slow (each call a few round trips heard through the event
// loop, as on a busy machine) and the console is slow to close (it holds its flash save until the
// keyring has taken that word, or for seconds). The quit is a SIGTERM 0 to 400 ms after that word.
// In some rows the keyring is stopped from that word on: it answers only once the quit's moment
// for it is over, while the console still closes (the flash save sets it going), or never.
// Each row is two runs of this program: the quit run, then the next start, which must find the
// member signed in (or the password stored) with the fake cloud this process serves throughout,
// or, when the keyring never took the word, be told so.
// A run begun with its settings folder read-only (a read-only bind mount in a mount namespace of
// the run's own) gives the keyring the words set in it all the same: the next start, the folder
// writable again just before that run's quit or never, finds the member signed in (the cloud no
// longer accepts the refresh token the run began with) and the password or token typed, and is
// told of nothing lost.
#include "../TestTime.h"
#include "ConsoleEmulator.h"
#include "EmulatedUsbBackend.h"
#include "FakeCloudService.h"
#include "KdClock.h"
#include "KdCorePrivate.h"
#include "NewRun.h"
#include "UsbHidDriver.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "cloud/CloudAccountClient.h"
#include "cloud/MemberSetting.h"
#include "hub/RemoteCommandController.h"
#include "platform/TerminationSignals.h"
#include "settings/AccessTokenInfo.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <kd520core/KdCore.h>

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const char *const kRunVariable = "ORVEL_QUITKEYRING_RUN"; // "quit", "read-only" or "next"
const char *const kHomeVariable = "ORVEL_QUITKEYRING_HOME";
const char *const kCloudVariable = "ORVEL_QUITKEYRING_CLOUD";
const char *const kTokensVariable = "ORVEL_QUITKEYRING_TOKENS"; // access and refresh token, space between
const char *const kWordVariable = "ORVEL_QUITKEYRING_WORD"; // "refresh", "password" or "streamlabs"
// The read-only run: "writable" (the folder made writable just before the quit) or "read-only"
const char *const kEndVariable = "ORVEL_QUITKEYRING_END";
const char *const kNoMount = "no file system may be mounted here";
const QString kStreamlabsToken = QStringLiteral("streamlabs-token-typed-while-read-only");
const char *const kQuitAfterVariable = "ORVEL_QUITKEYRING_QUIT_AFTER_MS";
// "busy"; "late": stopped until the quit's moment for the keyring is over; "never": stopped to the end
const char *const kKeyringVariable = "ORVEL_QUITKEYRING_KEYRING";
const QString kObsPassword = QStringLiteral("obs-password-typed-before-quit");

QString keyringFile(const QString &home)
{
    return home + QStringLiteral("/keyring.json");
}

bool writeKeyring(const QString &home, const QHash<QString, QString> &entries);

// A keyring on a busy machine as this program hears it over the bus: every call takes a few
// round trips, each answered a while later through the application's event loop; a write is
// stored at its last one. What it holds outlives the run: a file, for the next start, written as
// it takes each call. Stopped, it answers nothing until set going again.
class BusyKeyring : public SecretStore {
public:
    static constexpr int kTrips = 3;
    static constexpr int kTripMs = 150;

    BusyKeyring(const QString &home, const QHash<QString, QString> &entries)
        : m_home(home)
        , m_kept(std::make_shared<InMemorySecretStore>(entries))
    {
    }
    void read(const QString &key, bool mayPrompt, Reply reply) override
    {
        ask([=] { m_kept->read(key, mayPrompt, reply); });
    }
    void write(const QString &key, const QString &value, bool mayPrompt, Reply reply) override
    {
        ask([=] { m_kept->write(key, value, mayPrompt, kept(reply)); });
    }
    void remove(const QString &key, bool mayPrompt, Reply reply) override
    {
        ask([=] { m_kept->remove(key, mayPrompt, kept(reply)); });
    }
    void leavePrompt() override { m_kept->leavePrompt(); }
    // Any thread.
    bool holds(const QString &value) const { return m_kept->entries().values().contains(value); }
    void stop()
    {
        QMutexLocker locker(&m_lock);
        m_stopped = true;
    }
    // Any thread: what it was asked meanwhile goes on through the application's event loop.
    void setGoing()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                QList<std::function<void()>> asked;
                {
                    QMutexLocker locker(&m_lock);
                    m_stopped = false;
                    asked.swap(m_asked);
                }
                for (const auto &call : qAsConst(asked))
                    later(kTrips, call);
            },
            Qt::QueuedConnection);
    }

private:
    void ask(std::function<void()> last)
    {
        {
            QMutexLocker locker(&m_lock);
            if (m_stopped) {
                m_asked << std::move(last);
                return;
            }
        }
        later(kTrips, std::move(last));
    }
    void later(int trips, std::function<void()> last)
    {
        QTimer::singleShot(kTripMs, this, [=] {
            if (trips > 1)
                later(trips - 1, last);
            else
                last();
        });
    }
    // Kept on disk before the answer is heard.
    Reply kept(Reply reply)
    {
        return [this, reply](Result result, const QString &value) {
            if (!writeKeyring(m_home, m_kept->entries()))
                qFatal("the test's keyring file could not be written");
            reply(result, value);
        };
    }
    const QString m_home;
    std::shared_ptr<InMemorySecretStore> m_kept;
    QMutex m_lock;
    bool m_stopped = false;
    QList<std::function<void()>> m_asked;
};

QHash<QString, QString> readKeyring(const QString &home)
{
    QFile file(keyringFile(home));
    QHash<QString, QString> entries;
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        entries.insert(it.key(), it.value().toString());
    return entries;
}

bool writeKeyring(const QString &home, const QHash<QString, QString> &entries)
{
    QJsonObject stored;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        stored.insert(it.key(), it.value());
    QFile file(keyringFile(home));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(stored).toJson()) > 0;
}

// Set once the device manager is gone (any thread).
QAtomicInt g_managerGone;

// The emulated console, slow to save its settings to flash: the save waits until the keyring
// holds the awaited word, or for kSlowSaveMs at most (the bad order: the keyring's answer comes
// while the console still closes, every time). With a stopped keyring it first waits for the
// quit's moment for the keyring to be over, then sets the keyring going (or not).
class SlowClosingConsole : public KdEmu::ConsoleEmulator {
public:
    static constexpr int kSlowSaveMs = 4000;

    void awaitInKeyring(std::shared_ptr<BusyKeyring> keyring, const QString &word, const QString &kind)
    {
        QMutexLocker locker(&m_lock);
        m_keyring = std::move(keyring);
        m_word = word;
        m_kind = kind;
    }
    int flashSaves() const { return m_flashSaves.loadRelaxed(); }
    // Whether the keyring held the word by the time the console had saved its settings.
    bool keyringHeldItDuringTheSave() const { return m_heldDuringSave.loadRelaxed() != 0; }

    // Whether a transfer of the closing came once the device manager was gone.
    bool closedAfterTheManagerWent() const { return m_afterManagerGone.loadRelaxed() != 0; }

    int controlTransfer(
        uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t *data, uint16_t length) override
    {
        if (g_managerGone.loadAcquire())
            m_afterManagerGone.storeRelaxed(1);
        // SET_REPORT of the register command writing 2 into register 0x0F: the flash save.
        const bool flashSave = requestType == 0x21 && request == 0x09 && length >= 5 && data[1] == 0x10
            && data[2] == 0x0F && data[4] == 0x02;
        if (flashSave) {
            std::shared_ptr<BusyKeyring> keyring;
            QString word;
            QString kind;
            {
                QMutexLocker locker(&m_lock);
                keyring = m_keyring;
                word = m_word;
                kind = m_kind;
            }
            if (kind != QLatin1String("busy")) {
                QElapsedTimer waiting;
                waiting.start();
                while (!SettingsSecrets::quitMomentOver() && waiting.elapsed() < scaledMs(20000))
                    QThread::msleep(10);
                if (kind == QLatin1String("late"))
                    keyring->setGoing();
                else
                    keyring.reset();
            }
            QElapsedTimer saving;
            saving.start();
            // A keyring set going late has the whole closing: only a keyring that is not heard then
            // never holds the word.
            const qint64 savingMs = kind == QLatin1String("late") ? scaledMs(20000) : kSlowSaveMs;
            while (keyring && !keyring->holds(word) && saving.elapsed() < savingMs)
                QThread::msleep(10);
            m_heldDuringSave.storeRelaxed(keyring && keyring->holds(word));
            m_flashSaves.fetchAndAddRelaxed(1);
        }
        return ConsoleEmulator::controlTransfer(requestType, request, value, index, data, length);
    }

private:
    QMutex m_lock;
    std::shared_ptr<BusyKeyring> m_keyring;
    QString m_word;
    QString m_kind;
    QAtomicInt m_flashSaves;
    QAtomicInt m_heldDuringSave;
    QAtomicInt m_afterManagerGone;
};

// That console, opened over the in-process USB backend on a virtual clock, as the tests of the
// device layer open theirs (without the library's input and render threads).
struct SlowClosingBench {
    KdSdk::TestClock clock;
    KdEmu::EmulatedUsbBackend usb;
    SlowClosingConsole console;
    KdSdk::KdCore *core = nullptr; // the application's once attached

    SlowClosingBench()
    {
        KdSdk::KdClock::setInstance(&clock);
        KdSdk::UsbBackend::setInstance(&usb);
        usb.plug(&console);
        core = new KdSdk::KdCore;
        auto *d = core->findChild<KdSdk::KdCorePrivate *>();
        d->hidDriver()->init(usb.openConsole(&console));
        d->readInitialState();
        clock.advanceNs(200LL * 1000000);
        console.clearJournal();
    }
    ~SlowClosingBench()
    {
        KdSdk::UsbBackend::setInstance(nullptr);
        KdSdk::KdClock::setInstance(nullptr);
    }
};

// Outlives the application object: the console may close while it ends.
std::unique_ptr<SlowClosingBench> g_bench;

void usePaths(const QString &home)
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(home + "/settings", home + "/data"));
}

void startUp(MainController *app)
{
    for (const int code : { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_MAIN_UI })
        app->eventReceived(app, code, QVariant(0));
}

void pointAtTheCloud(MainController *app)
{
    const QString url = qEnvironmentVariable(kCloudVariable);
    CommonSettingController *settings = app->settingController();
    settings->setCloudAccountUrl(url);
    settings->setCloudClientId(FakeCloudService::kClientId);
    settings->setCloudClientSecret(FakeCloudService::kClientSecret);
    CloudAccountClient *client = app->accountClient();
    client->setBaseUrl(QUrl(url));
    client->setClientCredentials(FakeCloudService::kClientId, FakeCloudService::kClientSecret);
}

// The run that quits.
class QuitRun : public QObject {
    Q_OBJECT
public:
    explicit QuitRun(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void quitSoonAfterTheLastWord();

private:
    MainController *m_app;
};

void QuitRun::quitSoonAfterTheLastWord()
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    const bool refresh = qEnvironmentVariable(kWordVariable) == QLatin1String("refresh");
    const QString kind = qEnvironmentVariable(kKeyringVariable);
    usePaths(home);
    auto keyring = std::make_shared<BusyKeyring>(home, readKeyring(home));
    SettingsSecrets::setStore(keyring);
    TerminationSignals termination;
    connect(&termination, &TerminationSignals::terminationRequested, m_app, &MainController::quitOnSignal);
    startUp(m_app);
    pointAtTheCloud(m_app);

    // The member signed in with "keep me signed in"; the keyring has taken the sign-in.
    const QStringList tokens = qEnvironmentVariable(kTokensVariable).split(QLatin1Char(' '));
    QCOMPARE(tokens.size(), 2);
    AccessTokenInfo info;
    info.userId = "10234";
    info.accessToken = tokens.at(0);
    info.refreshToken = tokens.at(1);
    info.loginType = "Quorvex";
    CommonSettingController *settings = m_app->settingController();
    settings->setKeepAutoLogin(true);
    settings->setAccessTokenInfo(info);
    QTRY_VERIFY_WITH_TIMEOUT(keyring->holds(tokens.at(1)), scaledMs(20000));

    g_bench = std::make_unique<SlowClosingBench>();
    SlowClosingBench &bench = *g_bench;
    m_app->attachOpenedConsole(bench.core, QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
    if (kind != QLatin1String("busy"))
        keyring->stop();

    QString word;
    if (refresh) {
        // The twelve-hourly refresh: the cloud answers with new tokens and refuses the old refresh
        // token from then on.
        QSignalSpy refreshed(m_app->accountClient(), &CloudAccountClient::updateMembershipSettingToken);
        m_app->onAccessTokeInvalid();
        QVERIFY(refreshed.wait(scaledMs(20000)));
        word = MemberSetting::getInstance()->getTokenInfo().refreshToken;
        QVERIFY(!word.isEmpty());
        QVERIFY(word != tokens.at(1));
    } else {
        // A password typed into Settings.
        word = kObsPassword;
        m_app->eventReceived(m_app, EVENT_SET_OBS_WEBSOCKETS_INFO, QVariantList { 4455, word });
    }
    QVERIFY2(!keyring->holds(word), "the keyring took the word before the quit: the row shows nothing");
    bench.console.awaitInKeyring(keyring, word, kind);

    // The quit a terminating parent asks for.
    QTimer::singleShot(qEnvironmentVariableIntValue(kQuitAfterVariable), [] { ::kill(::getpid(), SIGTERM); });
    QCOMPARE(m_app->run({}, nullptr), 0);
    // The rest is the application's end, as any quit's: the next start tells what it left.
    if (kind != QLatin1String("busy"))
        return;

    // The console received its closing, and the keyring took the word while the console still
    // closed.
    QTRY_VERIFY_WITH_TIMEOUT(!m_app->consoleClosing(), scaledMs(20000));
    QCOMPARE(bench.console.flashSaves(), 1);
    QVERIFY2(
        bench.console.keyringHeldItDuringTheSave(), "the keyring's answers were not heard while the console closed");
}

// Before anything starts a thread: a mount namespace of the run's own (gone with it) in which the
// settings folder is a bind mount of itself, made read-only and writable again while the folder's
// files stay those the test and the next start see.
bool bindOwnMount(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) == 0;
}

bool remountReadOnly(const QString &path, bool readOnly)
{
    return ::mount(nullptr, QFile::encodeName(path).constData(), nullptr,
               MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0), nullptr)
        == 0;
}

// A start of the member signed in with their settings folder read-only: the kept sign-in's
// tokens refreshed (the cloud accepts only the new refresh token from then on), or a password or
// token typed; then the quit, the folder made writable just before it or not.
class ReadOnlyRun : public QObject {
    Q_OBJECT
public:
    explicit ReadOnlyRun(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void wordsReachTheKeyring();

private:
    MainController *m_app;
};

void ReadOnlyRun::wordsReachTheKeyring()
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    const QString word = qEnvironmentVariable(kWordVariable);
    usePaths(home);
    auto keyring = std::make_shared<BusyKeyring>(home, readKeyring(home));
    SettingsSecrets::setStore(keyring);
    TerminationSignals termination;
    connect(&termination, &TerminationSignals::terminationRequested, m_app, &MainController::quitOnSignal);
    QVERIFY(remountReadOnly(home + "/settings", true));
    startUp(m_app);
    QCOMPARE(m_app->settingController()->runSettings(), CommonSettingController::RunSettings::StoredNotSaved);
    pointAtTheCloud(m_app);
    QTRY_VERIFY_WITH_TIMEOUT(SettingsSecrets::isKnown(SettingsSecrets::Secret::CloudSignIn), scaledMs(20000));
    // Silent from the word to the end: the keyring never has it.
    const bool silent = qEnvironmentVariable(kKeyringVariable) == QLatin1String("never");
    if (silent)
        keyring->stop();

    QString kept;
    if (word == QLatin1String("refresh")) {
        const QString before = m_app->settingController()->getAccessTokenInfo().refreshToken;
        QVERIFY(!before.isEmpty());
        QSignalSpy refreshed(m_app->accountClient(), &CloudAccountClient::updateMembershipSettingToken);
        m_app->onAccessTokeInvalid();
        QVERIFY(refreshed.wait(scaledMs(20000)));
        kept = MemberSetting::getInstance()->getTokenInfo().refreshToken;
        QVERIFY(!kept.isEmpty() && kept != before);
    } else if (word == QLatin1String("password")) {
        kept = kObsPassword;
        m_app->eventReceived(m_app, EVENT_SET_OBS_WEBSOCKETS_INFO, QVariantList { 4455, kept });
    } else {
        kept = kStreamlabsToken;
        m_app->eventReceived(m_app, EVENT_SET_STREAMLABS_TOKEN, QVariantList { kept, 59650 });
    }
    // Given to the keyring while the folder is read-only; the quit comes all the same.
    const bool given = !silent && QTest::qWaitFor([&] { return keyring->holds(kept); }, scaledMs(20000));

    if (qEnvironmentVariable(kEndVariable) == QLatin1String("writable"))
        QVERIFY(remountReadOnly(home + "/settings", false));
    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
    QCOMPARE(m_app->run({}, nullptr), 0);
    QVERIFY2(given != silent, "the keyring was not given the word while the folder was read-only");
}

// The next start.
class NextStart : public QObject {
    Q_OBJECT
public:
    explicit NextStart(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void lastWordKept();

private:
    MainController *m_app;
};

void NextStart::lastWordKept()
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    // The keyring never took the word: the next start says so, and asks for it again.
    const bool lost = qEnvironmentVariable(kKeyringVariable) == QLatin1String("never");
    usePaths(home);
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>(readKeyring(home)));
    startUp(m_app);
    pointAtTheCloud(m_app);
    // Read before the window's own reading takes them.
    const bool namedNotSaved = !SettingsSecrets::takeNotSavedLastRun().isEmpty();

    if (qEnvironmentVariable(kWordVariable) == QLatin1String("refresh")) {
        // The kept sign-in refreshes its tokens with the cloud; a refused one shows the sign-in page.
        QSignalSpy refreshed(m_app->accountClient(), &CloudAccountClient::updateMembershipSettingToken);
        m_app->eventReceived(m_app, EVENT_CHECK_ACCOUNT_LOGIN, QVariant(0));
        const auto onSignIn = [this] { return m_app->uiController()->currentPageId() == UiController::PAGE_LOGIN; };
        QTRY_VERIFY_WITH_TIMEOUT(refreshed.count() > 0 || onSignIn(), scaledMs(20000));
        if (lost) {
            QVERIFY2(onSignIn(), "the next start signed in without the word the keyring never took");
            QVERIFY2(namedNotSaved, "the last run did not name the secret the keyring never took");
            return;
        }
        QVERIFY2(!onSignIn(), "the next start showed the sign-in page");
        QVERIFY(!MemberSetting::getInstance()->getTokenInfo().accessToken.isEmpty());
    } else if (qEnvironmentVariable(kWordVariable) == QLatin1String("streamlabs")) {
        QTRY_VERIFY_WITH_TIMEOUT(SettingsSecrets::isKnown(SettingsSecrets::Secret::StreamlabsToken), scaledMs(20000));
        QString token;
        int port = 0;
        m_app->settingController()->getStreamlabsToken(token, port);
        QCOMPARE(token, kStreamlabsToken);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(SettingsSecrets::isKnown(SettingsSecrets::Secret::ObsPassword), scaledMs(20000));
        int port = 0;
        QString password;
        m_app->settingController()->getObsWebSocketsInfo(port, password);
        QCOMPARE(password, kObsPassword);
    }
    QVERIFY2(!namedNotSaved, "the last run named a secret the keyring had not taken");
}

// Like failureOfNewRun, but this process's event loop runs meanwhile: the cloud answers. The run's
// whole output goes to `output` when given.
QByteArray failureOfRunServing(const QProcessEnvironment &environment, int timeoutMs, QByteArray *output = nullptr)
{
    qRegisterMetaType<QProcess::ExitStatus>();
    QProcess next;
    next.setProcessEnvironment(environment);
    next.setProcessChannelMode(QProcess::MergedChannels);
    QSignalSpy ended(&next, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    next.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!ended.wait(timeoutMs)) {
        next.kill();
        next.waitForFinished();
        return QByteArrayLiteral("the run did not end: ") + next.readAll().right(3000);
    }
    const QByteArray said = next.readAll();
    if (output)
        *output = said;
    if (next.exitStatus() == QProcess::NormalExit && next.exitCode() == 0
        && said.contains(" passed, 0 failed, 0 skipped"))
        return QByteArray();
    const int failure = said.indexOf("FAIL!");
    const QByteArray told = failure >= 0 ? said.mid(failure, 1500) : said.right(3000);
    return told.isEmpty() ? QByteArrayLiteral("the run ended without a word") : told;
}

} // namespace

class TestQuitKeyring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lastWordSurvivesTheQuit_data();
    void lastWordSurvivesTheQuit();
    void readOnlyRunKeepsItsWords_data();
    void readOnlyRunKeepsItsWords();

private:
    FakeCloudService m_cloud;
};

// What a past run left: the member signed in with "keep me signed in", the OBS password and the
// Streamlabs token set; the settings file holds their keys, the keyring (a file) their values.
static bool storePastRun(const QString &home, const QPair<QString, QString> &tokens)
{
    usePaths(home);
    auto keyring = std::make_shared<InMemorySecretStore>();
    SettingsSecrets::setStore(keyring);
    CommonSettingController *settings = CommonSettingController::getInstance();
    settings->createCommonSettingsFile();
    settings->setFirstRun(false);
    settings->setKeepAutoLogin(true);
    AccessTokenInfo info;
    info.userId = "10234";
    info.accessToken = tokens.first;
    info.refreshToken = tokens.second;
    info.loginType = "Quorvex";
    settings->setAccessTokenInfo(info);
    int port = 4455;
    QString password = QStringLiteral("obs-password-of-a-past-run");
    settings->setObsWebSocketsInfo(port, password);
    settings->setStreamlabsToken(QStringLiteral("streamlabs-token-of-a-past-run"), 59650);
    const QString file = home + "/settings/CommonSetting.plist";
    const bool settled = QTest::qWaitFor(
        [&] {
            return keyring->entries().size() == 4
                && QSettings(file, PlistSettingsFormat::format()).allKeys().filter("KEYRING/").isEmpty();
        },
        scaledMs(20000));
    const bool written = settled && writeKeyring(home, keyring->entries());
    SettingsSecrets::setStore(nullptr);
    return written;
}

void TestQuitKeyring::readOnlyRunKeepsItsWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("keyring");
    QTest::newRow("token refresh, folder writable just before the quit") << "refresh"
                                                                         << "writable" << "busy";
    QTest::newRow("token refresh, folder read-only to the end") << "refresh"
                                                                << "read-only" << "busy";
    QTest::newRow("OBS password typed, folder writable just before the quit") << "password"
                                                                              << "writable" << "busy";
    QTest::newRow("OBS password typed, folder read-only to the end") << "password"
                                                                     << "read-only" << "busy";
    QTest::newRow("Streamlabs token typed, folder writable just before the quit") << "streamlabs"
                                                                                  << "writable" << "busy";
    QTest::newRow("Streamlabs token typed, folder read-only to the end") << "streamlabs"
                                                                         << "read-only" << "busy";
    // Nothing can keep the mark that the keyring never took it: the end's lines say so, and claim
    // neither that the keyring has it nor that the next start asks for it.
    QTest::newRow("OBS password typed, keyring silent from then to the end, folder read-only to the end")
        << "password" << "read-only" << "never";
}

void TestQuitKeyring::readOnlyRunKeepsItsWords()
{
    QFETCH(QString, word);
    QFETCH(QString, end);
    QFETCH(QString, keyring);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const auto tokens = m_cloud.issueTokens();
    QVERIFY(storePastRun(home.path(), tokens));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHomeVariable, home.path());
    env.insert(kCloudVariable, m_cloud.baseUrl().toString());
    env.insert(kWordVariable, word);
    env.insert(kEndVariable, end);
    env.insert(kKeyringVariable, keyring);

    env.insert(kRunVariable, "read-only");
    QByteArray runOutput;
    const QByteArray readOnlyRun = failureOfRunServing(env, scaledMs(120000), &runOutput);
    if (runOutput.contains(kNoMount))
        QSKIP(kNoMount);
    if (keyring == QLatin1String("never")) {
        QVERIFY2(readOnlyRun.isEmpty(), readOnlyRun.constData());
        QVERIFY2(runOutput.contains("The keyring had not taken OBSWEBSOCKETS/password"), runOutput.right(3000).constData());
        QVERIFY2(runOutput.contains("nothing keeps it"), runOutput.right(3000).constData());
        QVERIFY2(!runOutput.contains("the next start asks for it again"), runOutput.right(3000).constData());
        QVERIFY2(!runOutput.contains("given to the keyring as"), runOutput.right(3000).constData());
        return;
    }
    env.insert(kRunVariable, "next");
    const QByteArray nextStart = failureOfRunServing(env, scaledMs(120000));
    QVERIFY2(readOnlyRun.isEmpty() && nextStart.isEmpty(),
        ("the read-only run: " + (readOnlyRun.isEmpty() ? "passed" : readOnlyRun)
            + "\nthe next start: " + (nextStart.isEmpty() ? "passed" : nextStart))
            .constData());
    // The keyring took every word: nothing blames it.
    QVERIFY2(!runOutput.contains("The keyring had not taken"), runOutput.right(3000).constData());
    if (word == QLatin1String("refresh"))
        QVERIFY(!readKeyring(home.path()).values().contains(tokens.second));
}

void TestQuitKeyring::initTestCase()
{
    QVERIFY(m_cloud.listen());
}

void TestQuitKeyring::lastWordSurvivesTheQuit_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("quitAfterMs");
    QTest::addColumn<QString>("keyring");
    QTest::newRow("token refresh, SIGTERM at once") << "refresh" << 0 << "busy";
    QTest::newRow("token refresh, SIGTERM 100 ms later") << "refresh" << 100 << "busy";
    QTest::newRow("token refresh, SIGTERM 200 ms later") << "refresh" << 200 << "busy";
    QTest::newRow("token refresh, SIGTERM 400 ms later") << "refresh" << 400 << "busy";
    QTest::newRow("password typed into Settings, SIGTERM at once") << "password" << 0 << "busy";
    QTest::newRow("token refresh, keyring silent at the quit's moment, answering while the console closes")
        << "refresh" << 0 << "late";
    QTest::newRow("password typed into Settings, keyring silent at the quit's moment, answering while the "
                  "console closes")
        << "password" << 0 << "late";
    QTest::newRow("token refresh, keyring silent to the end") << "refresh" << 0 << "never";
}

void TestQuitKeyring::lastWordSurvivesTheQuit()
{
    QFETCH(QString, word);
    QFETCH(int, quitAfterMs);
    QFETCH(QString, keyring);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const auto tokens = m_cloud.issueTokens();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHomeVariable, home.path());
    env.insert(kCloudVariable, m_cloud.baseUrl().toString());
    env.insert(kTokensVariable, tokens.first + QLatin1Char(' ') + tokens.second);
    env.insert(kWordVariable, word);
    env.insert(kQuitAfterVariable, QString::number(quitAfterMs));
    env.insert(kKeyringVariable, keyring);

    env.insert(kRunVariable, "quit");
    QByteArray quitOutput;
    const QByteArray quitRun = failureOfRunServing(env, scaledMs(120000), &quitOutput);
    env.insert(kRunVariable, "next");
    const QByteArray nextStart = failureOfRunServing(env, scaledMs(120000));
    QVERIFY2(quitRun.isEmpty() && nextStart.isEmpty(),
        ("the quit run: " + (quitRun.isEmpty() ? "passed" : quitRun)
            + "\nthe next start: " + (nextStart.isEmpty() ? "passed" : nextStart))
            .constData());
    // The log names only what the keyring never took.
    const bool named = quitOutput.contains("The keyring had not taken");
    QVERIFY2(named == (keyring == "never"), quitOutput.right(3000).constData());
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString run = qEnvironmentVariable(kRunVariable);
    const QString key = QStringLiteral("tst_app_quitkeyring-%1").arg(QCoreApplication::applicationPid());
    char *own[] = { argv[0] };
    if (run == QLatin1String("quit")) {
        int result = 0;
        {
            MainController app(argc, argv, key);
            QuitRun test(&app);
            result = QTest::qExec(&test, 1, own);
            // As the program's own main does, before the application object ends (and with it the
            // console's closing): the device manager, whose USB context the closing uses, is let
            // go later.
            KdSdk::KdDeviceManager *manager = KdSdk::KdDeviceManager::getInstance();
            QObject::connect(manager, &QObject::destroyed, [] { g_managerGone.storeRelease(1); });
            manager->deleteLater();
        }
        if (g_bench && g_bench->console.closedAfterTheManagerWent()) {
            fprintf(stderr, "FAIL!  : the device manager was let go while the console still closed\n");
            return 1;
        }
        return result;
    }
    if (run == QLatin1String("read-only")
        && !bindOwnMount(qEnvironmentVariable(kHomeVariable) + QStringLiteral("/settings"))) {
        std::printf("%s\n", kNoMount);
        return 5;
    }
    MainController app(argc, argv, key);
    if (run == QLatin1String("read-only")) {
        ReadOnlyRun test(&app);
        return QTest::qExec(&test, 1, own);
    }
    if (run == QLatin1String("next")) {
        NextStart test(&app);
        return QTest::qExec(&test, 1, own);
    }
    TestQuitKeyring test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_quitkeyring.moc"
