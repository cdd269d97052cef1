// What a failed settings write left in memory (a full disk) at the end of a run, and what the
// user is told of it. A quit gives it a last try once the windows and controllers have written
// theirs (the profile controller writes its file as it goes); the display's end gives it one
// too; the log's last word on each file is true: written, or lost with this run. The "Settings
// not saved" notice follows the files (written again), names the cause the system gave, is seen
// over the first-run guide, and a damaged-file notice does not open under the language's restart
// notice. A settings file damaged or emptied just before the end's last try, with nothing
// meeting it between, is made whole from what the run holds by that try, at a quit and at the
// display's end alike. A run begun with its settings folder read-only writes what it set once the
// folder can be written, and makes an emptied file whole at its end; one begun unable to read the
// folder writes nothing there, even once it can. Each run is this program again
// (ORVEL_UNSAVED_RUN), as the store and the windows are made once a process.
#include "../TestTime.h"
#include "../settings/SecretsFixture.h"
#include "NewRun.h"
#include "NoticeWindows.h"
#include "OwnXServer.h"
#include "RunOutput.h"
#include "app/EventCode.h"
#include "app/LostDisplayEnd.h"
#include "app/MainController.h"
#include "app/QrvLogger.h"
#include "app/UiController.h"
#include "pluginhost/PluginV2Controller.h"
#include "plugins/feeds/ChatboxSessionManager.h"
#include "profiles/KdProfileController.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFileNotifier.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/DialogTutorial.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "quit", "display" or "notices"; "signed-in quit" or "signed-in display", then "next start"
const char *const kRunVariable = "ORVEL_UNSAVED_RUN";
const char *const kHomeVariable = "ORVEL_UNSAVED_HOME";
const char *const kFreedVariable = "ORVEL_UNSAVED_FREED"; // "1": the disk has room again before the end
// "1": the run starts as a user whom file modes stop (the test runs as root).
const char *const kDropVariable = "ORVEL_UNSAVED_UNPRIVILEGED";
const char *const kNoMount = "no file system of its own may be mounted here";
constexpr uid_t kUnprivileged = 65534;
constexpr int kStoredBrightness = 73;
const char *const kReady = "a failed write waits";
const char *const kSettled = "signed in, all saved";
constexpr int kSetBrightness = 44;

std::atomic<bool> g_diskFull { false };

// keyring: what the user's keyring holds as the run starts.
void usePaths(const QString &home, const QHash<QString, QString> &keyring = {})
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(home + "/settings", home + "/data"));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>(keyring));
}

// The keyring of a user signed in everywhere: it outlives the runs of one home.
QHash<QString, QString> signedInKeyring()
{
    using namespace SecretsFixture;
    return { { "TOKEN/accessToken", kAccessToken }, { "TOKEN/refreshToken", kRefreshToken },
        { "STREAMLABS/token", kStreamlabsToken }, { "OBSWEBSOCKETS/password", kObsPassword },
        { "SPOTIFY/access token", kSpotifyAccess }, { "SPOTIFY/refresh token", kSpotifyRefresh } };
}

// From now on every settings write meets a full disk until g_diskFull is cleared.
void fillTheDisk()
{
    g_diskFull = true;
    PlistSettingsFormat::setWriteFaults([](const QString &) {
        return g_diskFull ? PlistSettingsFormat::WriteFault { ENOSPC } : PlistSettingsFormat::WriteFault {};
    });
    // Only the end (or the test) writes again: no timer's try in between.
    SettingsFile::notifier()->setRetryIntervalMs(3600 * 1000);
}

// The settings store and the profile controller as a start makes them, then a change the full
// disk keeps in memory. Returns false when the change was not kept waiting.
bool startWithAFailedWrite(MainController &app, const QString &home)
{
    usePaths(home);
    // The local servers of fixed ports take any free one: nothing of other runs is in the way.
    PluginV2Controller::setDefaultPort(0);
    ChatboxSessionManager::setDefaultPort(0);
    for (const int code : { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_REMOTE_COMMAND_AND_PROFILE })
        app.eventReceived(&app, code, QVariant(0));
    if (!app.settingController() || !app.profileController())
        return false;
    fillTheDisk();
    app.settingController()->setScreenBrightness(kSetBrightness);
    return !SettingsFile::unsavedFiles().isEmpty();
}

// A run that quits with failed writes waiting (a setting, a profile's new title); the disk gets
// room again as the profile controller goes (freed), or never.
int quitRun(int argc, char **argv)
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    QrvLogger::holdUntilOpen();
    int result = 0;
    {
        MainController app(argc, argv, QStringLiteral("tst_app_unsavedsettings-%1").arg(::getpid()));
        QrvLogger::openLogger(home + "/run.log", QString());
        if (!startWithAFailedWrite(app, home))
            return 3;
        // The profile file is written when it changes (not again at every quit): a change the
        // full disk refuses waits for the last try too.
        const PluginTaskCommand tasks;
        QJsonObject recent;
        QJsonObject renamed;
        app.profileController()->executeTask(tasks.recentUsedWidgetsProfile(), recent);
        app.profileController()->executeTask(
            tasks.updateWidgetsProfileTitle(recent.value("success").toObject().value("id").toString(), "renamed"),
            renamed);
        if (!renamed.contains("success"))
            return 4;
        if (qEnvironmentVariableIntValue(kFreedVariable))
            QObject::connect(app.profileController(), &KdProfileController::destroying, [] { g_diskFull = false; });
        app.quitAp();
        result = app.run({}, nullptr);
    }
    QrvLogger::closeLogger();
    return result;
}

// A run whose display ends with a failed write waiting (the disk freed as it ends, or still full).
int displayRun(int argc, char **argv)
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    QrvLogger::holdUntilOpen();
    LostDisplayEnd::install();
    MainController app(argc, argv, QStringLiteral("tst_app_unsavedsettings-%1").arg(::getpid()));
    QrvLogger::openLogger(home + "/run.log", QString());
    if (!startWithAFailedWrite(app, home))
        return 3;
    // The disk has room again as the display ends (Qt's warning is the first word of it).
    static QtMessageHandler logger = nullptr;
    if (qEnvironmentVariableIntValue(kFreedVariable))
        logger = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (text.contains(QLatin1String("X11 connection broke")))
                g_diskFull = false;
            logger(type, context, text);
        });
    std::printf("%s\n", kReady);
    std::fflush(stdout);
    return app.exec();
}

// What a settings file holds on disk, read without QSettings.
QVariantMap onDisk(const QString &path)
{
    QFile file(path);
    QSettings::SettingsMap map;
    if (!file.open(QIODevice::ReadOnly) || !PlistSettingsFormat::read(file, map))
        return {};
    return map;
}

QVariant onDisk(const QString &path, const QString &key)
{
    return onDisk(path).value(key);
}

// A run signed in everywhere, past its first-run guide, with a setting changed, whose keyring has
// taken every secret: nothing of it is still on its way to the settings file. Then it quits, or
// waits for its display to end; its end stops itself just before its last try (ORVEL_PAUSE_AT).
int signedInRun(int argc, char **argv, bool display)
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    QrvLogger::holdUntilOpen();
    if (display)
        LostDisplayEnd::install();
    int result = 0;
    {
        MainController app(argc, argv, QStringLiteral("tst_app_unsavedsettings-%1").arg(::getpid()));
        QrvLogger::openLogger(home + "/run.log", QString());
        usePaths(home, signedInKeyring());
        PluginV2Controller::setDefaultPort(0);
        ChatboxSessionManager::setDefaultPort(0);
        app.eventReceived(&app, EVENT_INIT_COMMON_SETTING_PROFILE, QVariant(0));
        CommonSettingController *settings = app.settingController();
        if (!settings)
            return 3;
        SecretsFixture::signInEverywhere();
        settings->setFirstRun(false);
        settings->setScreenBrightness(kSetBrightness);
        const QString file = home + "/settings/CommonSetting.plist";
        const auto settled = [&file] {
            const auto keyring = std::static_pointer_cast<InMemorySecretStore>(SettingsSecrets::store());
            return SecretsFixture::everythingKnown() && keyring->entries() == signedInKeyring()
                && !onDisk(file).isEmpty() && onDisk(file).keys().filter(QStringLiteral("KEYRING/")).isEmpty();
        };
        if (!QTest::qWaitFor(settled, scaledMs(30000)))
            return 4;
        if (!display) {
            app.quitAp();
            result = app.run({}, nullptr);
        } else {
            std::printf("%s\n", kSettled);
            std::fflush(stdout);
            result = app.exec();
        }
    }
    QrvLogger::closeLogger();
    return result;
}

// Before anything starts a thread: a mount namespace of the run's own (gone with it) and a small
// file system at the path, which the run makes read-only and writable again as root may not
// otherwise be kept from writing.
bool mountOwnFileSystem(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    return QDir().mkpath(path) && ::unshare(CLONE_NEWNS) == 0
        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount("tmpfs", name.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0700") == 0;
}

bool remount(const QString &path, bool readOnly)
{
    return ::mount(nullptr, QFile::encodeName(path).constData(), nullptr,
               MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0), nullptr)
        == 0;
}

// A past run's settings, written by the store: a new user's, with the screen changed.
bool storeSettings()
{
    CommonSettingController *settings = CommonSettingController::getInstance();
    settings->createCommonSettingsFile();
    settings->setScreenBrightness(kStoredBrightness);
    return onDisk(SettingsPathProvider::current().settingsFilePath(), "SCREEN/brightness").toInt() == kStoredBrightness;
}

// A run begun with its settings folder read-only (a file system of its own), made writable while
// it runs: then a change ("change"), the notifier's timer ("timer"), or the file emptied before a
// quit ("emptied"). Ends with the quit; the test reads the file after.
int readOnlyRun(int argc, char **argv, const QByteArray &how)
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    const QString folder = home + "/settings";
    if (!mountOwnFileSystem(folder)) {
        std::printf("%s\n", kNoMount);
        return 5;
    }
    QrvLogger::holdUntilOpen();
    int result = 0;
    const QString file = folder + "/CommonSetting.plist";
    {
        MainController app(argc, argv, QStringLiteral("tst_app_unsavedsettings-%1").arg(::getpid()));
        QrvLogger::openLogger(home + "/run.log", QString());
        usePaths(home);
        PluginV2Controller::setDefaultPort(0);
        ChatboxSessionManager::setDefaultPort(0);
        if (!storeSettings() || !remount(folder, true))
            return 6;
        for (const int code : { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_REMOTE_COMMAND_AND_PROFILE })
            app.eventReceived(&app, code, QVariant(0));
        CommonSettingController *settings = app.settingController();
        if (!settings || settings->runSettings() != CommonSettingController::RunSettings::StoredNotSaved)
            return 7;
        SettingsFile::notifier()->setRetryIntervalMs(how == "timer" ? 20 : 3600 * 1000);
        settings->setScreenBrightness(kSetBrightness);
        if (onDisk(file, "SCREEN/brightness").toInt() != kStoredBrightness)
            return 8;
        if (!remount(folder, false))
            return 6;
        if (how == "change") {
            // The next change writes both.
            settings->setMicGain(31);
            if (onDisk(file, "AUDIO/micGain").toInt() != 31
                || onDisk(file, "SCREEN/brightness").toInt() != kSetBrightness)
                return 9;
        } else if (how == "timer") {
            if (!QTest::qWaitFor(
                    [&file] { return onDisk(file, "SCREEN/brightness").toInt() == kSetBrightness; }, scaledMs(30000)))
                return 10;
        } else {
            QFile emptied(file);
            if (!emptied.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 11;
        }
        app.quitAp();
        result = app.run({}, nullptr);
    }
    QrvLogger::closeLogger();
    // Its own file system goes with it: what it holds is looked at here. Whole (a new user's
    // settings and more), with what the run set.
    const QVariantMap written = onDisk(file);
    std::printf("on disk: %d keys, brightness %d\n", written.size(), written.value("SCREEN/brightness").toInt());
    if (written.value("SCREEN/brightness").toInt() != kSetBrightness || written.size() < 70)
        return 12;
    return result;
}

// A run begun unable to read its settings folder (mode 000), which becomes readable and writable
// while it runs: a change, a try of what waits, then a quit. Nothing of the folder is written.
int unreadableRun(int argc, char **argv)
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    if (qEnvironmentVariableIntValue(kDropVariable)
        && (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivileged) != 0 || ::setuid(kUnprivileged) != 0))
        return 5;
    const QString folder = home + "/settings";
    QrvLogger::holdUntilOpen();
    int result = 0;
    {
        MainController app(argc, argv, QStringLiteral("tst_app_unsavedsettings-%1").arg(::getpid()));
        QrvLogger::openLogger(home + "/run.log", QString());
        usePaths(home);
        PluginV2Controller::setDefaultPort(0);
        ChatboxSessionManager::setDefaultPort(0);
        if (!storeSettings())
            return 6;
        {
            // The user's profiles, as a past run left them.
            QSettings profiles(folder + "/KdHotkeyProfiles.plist", PlistSettingsFormat::format());
            profiles.setValue("APPINFO/recentUsedHotkeyProfileId", "the user's own");
        }
        if (::chmod(QFile::encodeName(folder).constData(), 0) != 0)
            return 6;
        for (const int code : { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_REMOTE_COMMAND_AND_PROFILE })
            app.eventReceived(&app, code, QVariant(0));
        CommonSettingController *settings = app.settingController();
        if (!settings || settings->runSettings() != CommonSettingController::RunSettings::NewUserNotSaved)
            return 7;
        settings->setScreenBrightness(kSetBrightness);
        if (::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
            return 6;
        settings->setMicGain(31);
        SettingsFile::writeUnsaved();
        app.quitAp();
        result = app.run({}, nullptr);
    }
    QrvLogger::closeLogger();
    return result;
}

// The start after it: signed in everywhere, no first-run guide, the setting as it was changed.
class NextStart : public QObject {
    Q_OBJECT
private slots:
    void signedInWithNoGuide()
    {
        usePaths(qEnvironmentVariable(kHomeVariable), signedInKeyring());
        CommonSettingController *settings = CommonSettingController::getInstance();
        QVERIFY(settings->init());
        QTRY_VERIFY_WITH_TIMEOUT(SecretsFixture::everythingKnown(), scaledMs(10000));
        QCOMPARE(SecretsFixture::readEverything(), SecretsFixture::signedInEverywhere());
        QVERIFY(!settings->getFirstRun());
        QCOMPARE(settings->getScreenBrightness(), kSetBrightness);
    }
};

// The last line of the log that names the file.
QByteArray lastWordOn(const QByteArray &log, const QString &path)
{
    QByteArray last;
    for (const QByteArray &line : log.split('\n'))
        if (line.contains(QFile::encodeName(path)) && line.contains("[Settings]"))
            last = line;
    return last;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QProcessEnvironment runEnvironment(const QTemporaryDir &home, const char *run, bool freed)
{
    QProcessEnvironment env = ownHomeEnvironment(home);
    env.insert(kRunVariable, QString::fromLatin1(run));
    env.insert(kHomeVariable, home.path());
    env.insert(kFreedVariable, freed ? "1" : "0");
    return env;
}

// The shown dialogs of the class.
int shown(const char *className)
{
    int count = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        count += window->inherits(className) && window->isVisible() ? 1 : 0;
    return count;
}

// The notices of one run: the window's start-up, then a full disk.
class Notices : public QObject {
    Q_OBJECT
public:
    explicit Notices(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void writtenAgainChangesTheNotice();
    void causeTheSystemGaveIsNamed_data();
    void causeTheSystemGaveIsNamed();
    void seenOverTheFirstRunGuide();
    void damagedFileNoticeFollowsTheRestartNotice();
    void cleanup();

private:
    MainController *m_app;
    QString m_file;
};

void Notices::initTestCase()
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    usePaths(home);
    for (const int code : { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_LANGUAGE, EVENT_INIT_MAIN_UI })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->uiController());
    m_file = home + "/settings/CommonSetting.plist";
    QVERIFY(QFile::exists(m_file));
    QVERIFY(closeDialogsInFront());
}

void Notices::cleanup()
{
    PlistSettingsFormat::setWriteFaults(nullptr);
    SettingsFile::writeUnsaved();
    QVERIFY(closeDialogsInFront());
}

void Notices::writtenAgainChangesTheNotice()
{
    fillTheDisk();
    m_app->settingController()->setScreenBrightness(kSetBrightness);
    QTRY_VERIFY_WITH_TIMEOUT(!noticeSaying({ "Settings not saved", m_file }).isEmpty(), scaledMs(5000));
    QVERIFY(noticeSaying({ "Settings not saved", m_file }).join('\n').contains("lost"));

    // Room again: the next try writes the file, and the notice stops saying it is not saved.
    QSignalSpy written(SettingsFile::notifier(), &SettingsFileNotifier::writtenAgain);
    g_diskFull = false;
    QVERIFY(SettingsFile::writeUnsaved());
    QCOMPARE(written.size(), 1);
    QCOMPARE(onDisk(m_file, "SCREEN/brightness").toInt(), kSetBrightness);
    QTRY_VERIFY_WITH_TIMEOUT(noticeSaying({ "Settings not saved" }).isEmpty(), scaledMs(5000));
    // Still on screen, it says they are saved; else it closed.
    const QString said = noticeSaying({ m_file }).join('\n');
    QVERIFY2(said.isEmpty() || (said.contains("saved") && !said.contains("lost")), qPrintable(said));
}

void Notices::causeTheSystemGaveIsNamed_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("saysNot");
    QTest::newRow("not permitted (an immutable file)") << EPERM << "not permitted"
                                                       << "sudo";
    QTest::newRow("permission denied") << EACCES << "permission denied"
                                       << "not permitted";
    QTest::newRow("disk full") << ENOSPC << "no space left"
                               << "sudo";
    QTest::newRow("read-only file system") << EROFS << "read-only"
                                           << "sudo";
}

void Notices::causeTheSystemGaveIsNamed()
{
    QFETCH(int, error);
    QFETCH(QString, says);
    QFETCH(QString, saysNot);
    PlistSettingsFormat::setWriteFaults([error](const QString &) { return PlistSettingsFormat::WriteFault { error }; });
    m_app->settingController()->setScreenGridAlpha(30 + error);
    QTRY_VERIFY_WITH_TIMEOUT(!noticeSaying({ "Settings not saved", m_file }).isEmpty(), scaledMs(5000));
    const QString said = noticeSaying({ "Settings not saved", m_file }).join('\n');
    QVERIFY2(said.contains(says) && !said.contains(saysNot), qPrintable(said));
}

void Notices::seenOverTheFirstRunGuide()
{
    m_app->uiController()->showDialogTutorialHintMessage();
    QTRY_COMPARE(shown("DialogTutorial"), 1);
    fillTheDisk();
    // A choice made in the guide meets the full disk.
    m_app->settingController()->setPowerSaving(600);
    QTRY_VERIFY_WITH_TIMEOUT(!noticeSaying({ "Settings not saved", m_file }).isEmpty(), scaledMs(5000));
    QCOMPARE(shown("DialogTutorial"), 1);
}

void Notices::damagedFileNoticeFollowsTheRestartNotice()
{
    m_app->uiController()->openAppSetting(0);
    QWidget *settings = m_app->uiController()->widgetAppSetting();
    QVERIFY(settings && settings->isVisible());
    auto *apply = settings->findChild<QAbstractButton *>(QStringLiteral("btnLanguageApply"));
    QVERIFY(apply);
    QFile damaged(m_file);
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate) && damaged.write("<plist><dict><key>") > 0);
    damaged.close();
    QSignalSpy keptAside(SettingsFile::notifier(), &SettingsFileNotifier::damagedFileKeptAside);
    bool restartShown = false;
    bool damagedShown = true;
    // While the restart notice is open (its own event loop): the damaged-file notice waits.
    QTimer::singleShot(0, this, [&] {
        const auto closeIt = qScopeGuard([] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->inherits("DialogRestartMessage"))
                    window->close();
        });
        QTRY_COMPARE_WITH_TIMEOUT(keptAside.size(), 1, scaledMs(5000));
        restartShown = shown("DialogRestartMessage") == 1;
        // What was queued for the windows has had its turn.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        damagedShown = !noticeSaying({ "Settings file damaged" }).isEmpty();
    });
    apply->click();
    QCOMPARE(keptAside.size(), 1);
    QVERIFY(restartShown);
    QVERIFY2(!damagedShown, "the damaged-file notice opened under the restart notice");
    // Then it opens, whole in the language in use.
    QTRY_VERIFY_WITH_TIMEOUT(!noticeSaying({ "Settings file damaged", m_file }).isEmpty(), scaledMs(5000));
}

} // namespace

class TestUnsavedSettings : public QObject {
    Q_OBJECT
private slots:
    void lastTryAfterTheWindowsWrites_data();
    void lastTryAfterTheWindowsWrites();
    void lostDisplayGivesTheLastTry_data();
    void lostDisplayGivesTheLastTry();
    void noticesFollowTheFiles();
    void fileDamagedAtTheEndIsMadeWhole_data();
    void fileDamagedAtTheEndIsMadeWhole();
    void readOnlyFolderWrittenOnceWritable_data();
    void readOnlyFolderWrittenOnceWritable();
    void unreadableFolderNeverWritten();
};

void TestUnsavedSettings::lastTryAfterTheWindowsWrites_data()
{
    QTest::addColumn<bool>("freed");
    QTest::newRow("disk freed while the windows write") << true;
    QTest::newRow("disk full to the end") << false;
}

void TestUnsavedSettings::lastTryAfterTheWindowsWrites()
{
    QFETCH(bool, freed);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = runEnvironment(home, "quit", freed);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(run.waitForFinished(scaledMs(60000)));
    const QByteArray log = readAll(home.filePath("run.log"));
    const QByteArray said = "status " + QByteArray::number(run.exitCode()) + "\n" + log.right(3000);
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, said.constData());

    const QString settings = home.filePath("settings/CommonSetting.plist");
    const QString profiles = home.filePath("settings/KdHotkeyProfiles.plist");
    QVERIFY2(QFile::exists(profiles), qPrintable(QDir(home.filePath("settings")).entryList().join(' ')));
    if (freed) {
        QCOMPARE(onDisk(settings, "SCREEN/brightness").toInt(), kSetBrightness);
        QVERIFY2(lastWordOn(log, settings).contains("written"), said.constData());
        return;
    }
    QVERIFY(onDisk(settings, "SCREEN/brightness").toInt() != kSetBrightness);
    // Each file's last word: lost with this run, the profile file written on the way out too.
    for (const QString &file : { settings, profiles })
        QVERIFY2(lastWordOn(log, file).contains("lost with this run"), qPrintable(file + "\n" + said));
}

void TestUnsavedSettings::lostDisplayGivesTheLastTry_data()
{
    QTest::addColumn<bool>("freed");
    QTest::newRow("disk freed as the display ends") << true;
    QTest::newRow("disk still full") << false;
}

void TestUnsavedSettings::lostDisplayGivesTheLastTry()
{
    QFETCH(bool, freed);
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed (package xvfb)");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess server;
    const QString display = startServer(server);
    QVERIFY(!display.isEmpty());
    QProcessEnvironment env = runEnvironment(home, "display", freed);
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    QProcess run;
    QVERIFY(startNewRun(run, env));
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains(kReady) && run.state() == QProcess::Running && waited.elapsed() < scaledMs(60000)) {
        run.waitForReadyRead(500);
        output += run.readAll();
    }
    QVERIFY2(output.contains(kReady), (output + readAll(home.filePath("run.log"))).right(3000).constData());

    server.terminate();
    QVERIFY(server.waitForFinished(scaledMs(30000)));
    QVERIFY(run.waitForFinished(scaledMs(60000)));
    const QByteArray log = readAll(home.filePath("run.log"));
    const QByteArray said = "status " + QByteArray::number(run.exitCode()) + "\n" + log.right(3000);
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 1, said.constData());
    const QString settings = home.filePath("settings/CommonSetting.plist");
    if (freed) {
        QCOMPARE(onDisk(settings, "SCREEN/brightness").toInt(), kSetBrightness);
        QVERIFY2(lastWordOn(log, settings).contains("written"), said.constData());
    } else {
        QVERIFY2(lastWordOn(log, settings).contains("lost with this run"), said.constData());
    }
}

void TestUnsavedSettings::noticesFollowTheFiles()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = runEnvironment(home, "notices", false);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QByteArray failure = failureOfNewRun(env, scaledMs(120000));
    QVERIFY2(failure.isEmpty(), failure.constData());
}

void TestUnsavedSettings::fileDamagedAtTheEndIsMadeWhole_data()
{
    QTest::addColumn<bool>("display"); // the display ends, else a quit
    QTest::addColumn<QByteArray>("damage"); // what the file holds as the end's last try comes
    const QByteArray garbage("\x00\x17\xffnot a property list\x01", 24);
    QTest::newRow("emptied, then a quit") << false << QByteArray();
    QTest::newRow("damaged, then a quit") << false << garbage;
    QTest::newRow("emptied, then the display ends") << true << QByteArray();
    QTest::newRow("damaged, then the display ends") << true << garbage;
}

void TestUnsavedSettings::fileDamagedAtTheEndIsMadeWhole()
{
    QFETCH(bool, display);
    QFETCH(QByteArray, damage);
    if (display && QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed (package xvfb)");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = runEnvironment(home, display ? "signed-in display" : "signed-in quit", false);
    env.insert("ORVEL_PAUSE_AT", "last-try");
    QProcess server;
    QVERIFY(showRunOn(env, server, display));
    QProcess run;
    QVERIFY(startNewRun(run, env));
    QByteArray output;
    if (display) {
        QVERIFY2(waitForText(run, output, kSettled, scaledMs(60000)), lastLines(output).constData());
        server.terminate();
        QVERIFY(server.waitForFinished(scaledMs(30000)));
    }
    // Stopped just before the last try: nothing meets the file between its damage and that try.
    const qint64 pid = pausedPid(run, output, "last-try");
    QVERIFY2(pid == run.processId(), (lastLines(output) + readAll(home.filePath("run.log")).right(2000)).constData());
    const QString settings = home.filePath("settings/CommonSetting.plist");
    const QVariantMap before = onDisk(settings);
    QVERIFY(before.contains("TOKEN/email"));
    {
        QFile damaged(settings);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(damaged.write(damage), damage.size());
    }
    QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
    QVERIFY(run.waitForFinished(scaledMs(60000)));
    output += run.readAll();
    const QByteArray said = "status " + QByteArray::number(run.exitCode()) + "\n" + lastLines(output)
        + readAll(home.filePath("run.log")).right(2000);
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == (display ? 1 : 0), said.constData());

    // Every key as the run left it; a damaged file kept beside it, an emptied one not.
    QCOMPARE(onDisk(settings), before);
    const QStringList aside = QDir(home.filePath("settings")).entryList({ "CommonSetting.plist.damaged-*" });
    QCOMPARE(aside.size(), damage.isEmpty() ? 0 : 1);
    env = runEnvironment(home, "next start", false);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QByteArray failure = failureOfNewRun(env, scaledMs(60000));
    QVERIFY2(failure.isEmpty(), failure.constData());
}

void TestUnsavedSettings::readOnlyFolderWrittenOnceWritable_data()
{
    QTest::addColumn<QByteArray>("how");
    QTest::newRow("then a change") << QByteArray("change");
    QTest::newRow("then the timer") << QByteArray("timer");
    QTest::newRow("then the file emptied and a quit") << QByteArray("emptied");
}

void TestUnsavedSettings::readOnlyFolderWrittenOnceWritable()
{
    QFETCH(QByteArray, how);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = runEnvironment(home, "read-only " + how, false);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(run.waitForFinished(scaledMs(60000)));
    const QByteArray output = run.readAll();
    if (output.contains(kNoMount))
        QSKIP(kNoMount);
    const QByteArray log = readAll(home.filePath("run.log"));
    const QByteArray said
        = "status " + QByteArray::number(run.exitCode()) + "\n" + output.right(1500) + log.right(3000);
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, said.constData());
    // The run's own file system is gone with it: the log says what it wrote.
    QVERIFY2(log.contains("can be written now: what this run set is saved there"), said.constData());
    QVERIFY2(!log.contains("lost with"), said.constData());
}

void TestUnsavedSettings::unreadableFolderNeverWritten()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = runEnvironment(home, "unreadable", false);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0) {
        env.insert(kDropVariable, "1");
        for (const QString &path : { home.path(), home.filePath("runtime") })
            if (::chown(QFile::encodeName(path).constData(), kUnprivileged, kUnprivileged) != 0)
                QSKIP("file modes stop nobody here: root cannot hand a folder to another user");
    }
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(run.waitForFinished(scaledMs(60000)));
    const QByteArray log = readAll(home.filePath("run.log"));
    const QByteArray said
        = "status " + QByteArray::number(run.exitCode()) + "\n" + run.readAll().right(1500) + log.right(3000);
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, said.constData());
    const QString folder = home.filePath("settings");
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // What the past run left, as it left it: nothing written over, nothing kept aside.
    QCOMPARE(onDisk(folder + "/CommonSetting.plist", "SCREEN/brightness").toInt(), kStoredBrightness);
    QCOMPARE(onDisk(folder + "/KdHotkeyProfiles.plist"),
        QVariantMap({ { "APPINFO/recentUsedHotkeyProfileId", QStringLiteral("the user's own") } }));
    QCOMPARE(QDir(folder).entryList({ "*.damaged-*" }), QStringList());
}

int main(int argc, char **argv)
{
    const QByteArray run = qgetenv(kRunVariable);
    if (run.startsWith("read-only "))
        return readOnlyRun(argc, argv, run.mid(10));
    if (run == "unreadable")
        return unreadableRun(argc, argv);
    if (run == "signed-in quit" || run == "signed-in display")
        return signedInRun(argc, argv, run == "signed-in display");
    if (run == "next start") {
        QCoreApplication app(argc, argv);
        NextStart start;
        char *own[] = { argv[0] };
        return QTest::qExec(&start, 1, own);
    }
    if (run == "quit")
        return quitRun(argc, argv);
    if (run == "display")
        return displayRun(argc, argv);
    if (run == "notices") {
        MainController app(argc, argv, QStringLiteral("tst_app_unsavedsettings-%1").arg(::getpid()));
        Notices notices(&app);
        char *own[] = { argv[0] };
        return QTest::qExec(&notices, 1, own);
    }
    QCoreApplication app(argc, argv);
    TestUnsavedSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_unsavedsettings.moc"
