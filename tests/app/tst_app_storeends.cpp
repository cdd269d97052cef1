// Every end of a run keeps the change the window answered last, and leaves the profile file whole:
// the main window closed (without a tray, the quit), SIGTERM (the console's quit), SIGINT, SIGHUP
// and a lost display, each at each moment of a large store's save: the save still waiting
// to be handed over, its write under way, written with its outcome not yet taken, and the file
// emptied or damaged by another program after it was written. Each run is this program again
// (ORVEL_STOREENDS_RUN), which stops itself at the moment (ORVEL_PAUSE_AT) for the test to end it.
#include "../FullProfiles.h"
#include "../TestTime.h"
#include "NewRun.h"
#include "RunOutput.h"
#include "app/EventCode.h"
#include "app/LostDisplayEnd.h"
#include "app/MainController.h"
#include "app/QrvLogger.h"
#include "platform/TerminationSignals.h"
#include "pluginhost/PluginV2Controller.h"
#include "plugins/feeds/ChatboxSessionManager.h"
#include "profiles/KdProfileController.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/InMemorySecretStore.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QX11Info>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const char *const kRunVariable = "ORVEL_STOREENDS_RUN"; // the end: "window", "SIGTERM", ..., "display"
const char *const kHomeVariable = "ORVEL_STOREENDS_HOME";
const char *const kMomentVariable = "ORVEL_STOREENDS_MOMENT";
const char *const kAnswered = "the change is answered";
const QString kNewTitle = QStringLiteral("Renamed just before the end");
// Large enough that its writes go on beside the window (a megabyte and more).
constexpr int kProfiles = 8;

QString profileFile(const QString &home)
{
    return home + "/settings/KdHotkeyProfiles.plist";
}

int signalNamed(const QByteArray &name)
{
    return name == "SIGTERM" ? SIGTERM : name == "SIGINT" ? SIGINT : name == "SIGHUP" ? SIGHUP : 0;
}

// A run with a large profile store, which renames its current profile and ends: at once, by
// itself ("answered": the save still waits to be handed over), or as the test ends it while the
// run is stopped at a moment of the save's write.
int endRun(int argc, char **argv, const QByteArray &end)
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    const QByteArray moment = qgetenv(kMomentVariable);
    QrvLogger::holdUntilOpen();
    TerminationSignals::catchEarly();
    if (end == "display")
        LostDisplayEnd::install();
    int result = 0;
    {
        MainController app(argc, argv, QStringLiteral("tst_app_storeends-%1").arg(::getpid()));
        QrvLogger::openLogger(home + "/run.log", QString());
        QStandardPaths::setTestModeEnabled(true);
        SettingsPathProvider::setCurrent(SettingsPathProvider(home + "/settings", home + "/data"));
        SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
        PluginV2Controller::setDefaultPort(0);
        ChatboxSessionManager::setDefaultPort(0);
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, &MainController::quitOnSignal);
        for (const int code : { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_LANGUAGE, EVENT_INIT_MAIN_UI,
                 EVENT_INIT_REMOTE_COMMAND_AND_PROFILE })
            app.eventReceived(&app, code, QVariant(0));
        const auto closeTheWindow = [] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->inherits("MainWindow"))
                    window->close();
        };
        // The test's word to close the main window, while the run is stopped.
        QSocketNotifier told(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&told, &QSocketNotifier::activated, &app, [&told, closeTheWindow] {
            char word[16] = {};
            if (::read(STDIN_FILENO, word, sizeof word) <= 0)
                told.setEnabled(false);
            else
                closeTheWindow();
        });
        KdProfileController *profiles = app.profileController();
        if (!profiles)
            return 3;
        // The start's own writes are done, the keys' hand-overs that follow it too: the next write
        // is the change's.
        profiles->flushSaves();
        QCoreApplication::processEvents();
        profiles->flushSaves();
        if (moment != "answered")
            qputenv("ORVEL_PAUSE_AT", moment);
        const PluginTaskCommand tasks;
        QJsonObject recent;
        QJsonObject renamed;
        profiles->executeTask(tasks.recentUsedWidgetsProfile(), recent);
        profiles->executeTask(
            tasks.updateWidgetsProfileTitle(recent.value("success").toObject().value("id").toString(), kNewTitle),
            renamed);
        if (!renamed.contains("success"))
            return 4;
        std::printf("%s\n", kAnswered);
        std::fflush(stdout);
        if (moment == "answered") {
            // Before the save is handed over: in this turn of the event loop.
            if (end == "window")
                closeTheWindow();
            else if (end == "display")
                ::shutdown(xcb_get_file_descriptor(QX11Info::connection()), SHUT_RDWR);
            else
                ::kill(::getpid(), signalNamed(end));
        }
        result = app.run({}, nullptr);
    }
    QrvLogger::closeLogger();
    return result;
}

// What the profile file holds, read as a start reads it.
QSettings::SettingsMap onDisk(const QString &path)
{
    QFile file(path);
    QSettings::SettingsMap map;
    if (!file.open(QIODevice::ReadOnly) || !PlistSettingsFormat::read(file, map))
        return {};
    return map;
}

QStringList titlesIn(const QSettings::SettingsMap &map)
{
    QStringList titles;
    for (int i = 1; i <= kProfiles; ++i)
        titles << map.value(QStringLiteral("ProfileGroup/ProfileArray/%1/title").arg(i)).toString();
    return titles;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestStoreEnds : public QObject {
    Q_OBJECT
private slots:
    void answeredChangeOutlivesEveryEnd_data();
    void answeredChangeOutlivesEveryEnd();
};

void TestStoreEnds::answeredChangeOutlivesEveryEnd_data()
{
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<QByteArray>("moment"); // "answered", or where the run stops itself
    QTest::addColumn<QByteArray>("between"); // what another program does to the file meanwhile
    const QByteArray garbage("\x00\x17\xffnot a property list\x01", 24);
    for (const QByteArray end : { "window", "SIGTERM", "SIGINT", "SIGHUP", "display" }) {
        QTest::newRow(end + ", save waiting") << end << QByteArray("answered") << QByteArray();
        QTest::newRow(end + ", write under way") << end << QByteArray("store-write") << QByteArray();
        QTest::newRow(end + ", written, not taken") << end << QByteArray("store-written") << QByteArray();
        QTest::newRow(end + ", written, then emptied") << end << QByteArray("store-written") << QByteArray("");
        QTest::newRow(end + ", written, then damaged") << end << QByteArray("store-written") << garbage;
    }
}

void TestStoreEnds::answeredChangeOutlivesEveryEnd()
{
    QFETCH(QByteArray, end);
    QFETCH(QByteArray, moment);
    QFETCH(QByteArray, between);
    const bool display = end == "display";
    if (display && QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed (package xvfb)");
    const bool changes = QTest::currentDataTag() != QByteArray(end + ", written, not taken")
        && moment == "store-written";
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir().mkpath(home.filePath("settings")));
    const QStringList ids = FullProfiles::writeFullHotkeyProfiles(profileFile(home.path()), kProfiles);
    QCOMPARE(ids.size(), kProfiles);

    QProcessEnvironment env = ownHomeEnvironment(home);
    env.insert(kRunVariable, QString::fromLatin1(end));
    env.insert(kHomeVariable, home.path());
    env.insert(kMomentVariable, QString::fromLatin1(moment));
    QProcess server;
    QVERIFY(showRunOn(env, server, display));
    QProcess run;
    QVERIFY(startNewRun(run, env));
    QByteArray output;
    if (moment != "answered") {
        const qint64 pid = pausedPid(run, output, moment);
        QVERIFY2(pid == run.processId(), (lastLines(output) + readAll(home.filePath("run.log")).right(2000)).constData());
        QVERIFY(output.contains(kAnswered));
        if (changes) {
            QFile file(profileFile(home.path()));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(between), between.size());
        }
        // The end comes while the run is stopped; it meets it as it goes on.
        if (display) {
            server.terminate();
            QVERIFY(server.waitForFinished(scaledMs(30000)));
        } else if (end == "window") {
            QCOMPARE(run.write("close\n"), 6);
            QVERIFY(run.waitForBytesWritten(scaledMs(10000)));
        } else {
            QCOMPARE(::kill(pid_t(pid), signalNamed(end)), 0);
        }
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
    }
    QVERIFY(run.waitForFinished(scaledMs(120000)));
    output += run.readAll();
    const QByteArray said = "status " + QByteArray::number(run.exitCode()) + "\n" + lastLines(output)
        + readAll(home.filePath("run.log")).right(2500);
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == (display ? 1 : 0), said.constData());

    // The answered change is on disk, in a whole file: every profile, every key.
    const QSettings::SettingsMap written = onDisk(profileFile(home.path()));
    QVERIFY2(!written.isEmpty(), said.constData());
    QStringList expected;
    for (int i = 0; i < kProfiles; ++i)
        expected << FullProfiles::textOf(32, i);
    expected[0] = kNewTitle;
    QCOMPARE(titlesIn(written), expected);
    for (int i = 1; i <= kProfiles; ++i)
        QCOMPARE(written.value(QStringLiteral("ProfileGroup/ProfileArray/%1/plugins/size").arg(i)).toInt(),
            FullProfiles::kKeysPerProfile);
    QVERIFY2(!QFile::exists(profileFile(home.path()) + ".lock"), said.constData());
}

int main(int argc, char **argv)
{
    // The rows send these signals; one ignored as this program started (a shell's background
    // job starts with SIGINT ignored) would stay ignored in every run it starts.
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP })
        std::signal(signalNumber, SIG_DFL);
    const QByteArray end = qgetenv(kRunVariable);
    if (!end.isEmpty())
        return endRun(argc, argv, end);
    QCoreApplication app(argc, argv);
    TestStoreEnds test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_storeends.moc"
