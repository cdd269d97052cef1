// Real OrvelHub processes: a second copy of the same user exits at once and the first shows
// its window, whatever the second session's environment, while another user's copy (its own
// guard folder, the same temporary folder) runs beside it; a first instance killed outright
// leaves no guard behind, also where its lock cannot be removed (the next place serves); a
// second copy says why it ends, and fails when it cannot reach the first; SIGTERM ends a run
// cleanly, also while the program's libraries are still loading or the start-up waits (for
// the start-up dialog's answer, or for a keyring that never answers); a run from the build
// tree registers no login item; the closing line names the signal and its sender; a signal
// the parent ignores (nohup) stays ignored; another user who takes the guard's folder name
// first does not switch the guard off, and a run that has no guard at all says so; a start
// that aborts because no window can open says why on the terminal; a start removes the
// temporary folders of runs that were killed, and only theirs.
#include "../GuardFolders.h"
#include "../HeldKeyring.h"
#include "../PrivateBus.h"
#include "../TestTime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

class Run {
public:
    // The temporary folder is the run's own unless one is given (users share /tmp).
    explicit Run(const QTemporaryDir &home, const QString &tmp = QString())
        : m_home(home.path())
        , m_tmp(tmp.isEmpty() ? home.path() + "/tmp" : tmp)
    {
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home);
        env.insert("XDG_CONFIG_HOME", m_home + "/config");
        env.insert("XDG_DATA_HOME", m_home + "/data");
        env.insert("XDG_STATE_HOME", m_home + "/state");
        env.insert("XDG_CACHE_HOME", m_home + "/cache");
        env.insert("XDG_RUNTIME_DIR", m_home + "/runtime");
        env.insert("TMPDIR", m_tmp);
        // The guard's folder for this user: the run's own, as another user's would be.
        env.insert("ORVEL_INSTANCE_BASE", m_home);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // No keyring, no system bus: the program must go on without them.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_home + "/no-bus");
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + m_home + "/no-bus");
        env.remove("UMOCKDEV_DIR");
        env.remove("LD_PRELOAD");
        for (auto it = m_extra.cbegin(); it != m_extra.cend(); ++it) {
            if (it.value().isNull())
                env.remove(it.key());
            else
                env.insert(it.key(), it.value());
        }
        return env;
    }
    // A null value removes the variable.
    void setEnvironment(const QString &name, const QString &value) { m_extra.insert(name, value); }
    // What starts the program (it follows as the last argument) instead of starting it directly.
    void setStarter(const QStringList &starter) { m_starter = starter; }

    // `ignored`: the signals (the shell's trap names) the starting shell sets to be ignored
    // before it execs the program, as nohup does.
    void start(QProcess &process, const QString &ignored = QString()) const
    {
        QDir().mkpath(m_tmp);
        QDir().mkpath(m_home + "/runtime");
        QFile::setPermissions(m_home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (!m_starter.isEmpty())
            process.start(m_starter.first(), m_starter.mid(1) + QStringList { QStringLiteral(ORVELHUB_PATH) });
        else if (ignored.isEmpty())
            process.start(QStringLiteral(ORVELHUB_PATH), QStringList());
        else
            process.start(QStringLiteral("/bin/sh"),
                { "-c", QStringLiteral("trap '' %1; exec \"$0\"").arg(ignored), QStringLiteral(ORVELHUB_PATH) });
    }

    QString logPath() const { return m_home + "/state/OrvelHub/QuorvexORVELApp.log"; }
    QString autostartEntry() const { return m_home + "/config/autostart/com.quorvex.Quorvex-Orvel-Helper.desktop"; }

    QString log() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

    // A bounded wait for a line in the log, not a speed target.
    bool waitForLog(const QString &text, int timeoutMs = scaledMs(60000)) const
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (log().contains(text))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

private:
    QString m_home;
    QString m_tmp;
    QHash<QString, QString> m_extra;
    QStringList m_starter;
};

// Ends a run with SIGTERM and waits for its normal end (a bounded wait, not a speed target);
// the closing line says who asked.
void terminate(QProcess &process, const Run &run)
{
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY2(process.waitForFinished(scaledMs(60000)), "SIGTERM did not end the run");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString closing
        = QStringLiteral("[MainController] closing: SIGTERM from pid %1 (").arg(QCoreApplication::applicationPid());
    QVERIFY2(run.log().contains(closing), qPrintable(run.log()));
}

const QString kStartedUp = QStringLiteral("[MAIN] started");

// One line of /proc/<pid>/status as a signal mask ("SigBlk", "SigCgt"); 0 once the process is gone.
quint64 signalMask(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16);
    }
    return 0;
}

// The temporary folders of runs in `tmp`, by the name every run gives them.
QStringList runFolders(const QString &tmp)
{
    return QDir(tmp).entryList({ QStringLiteral("OrvelHub-??????") }, QDir::AllEntries | QDir::System);
}

bool mapsQt(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt5Core");
}

} // namespace

// A run started, then killed outright once it runs: it leaves its lock; its log is removed.
void startThenKill(Run &run)
{
    QProcess killed;
    run.start(killed);
    QVERIFY(killed.waitForStarted());
    QVERIFY2(run.waitForLog(kStartedUp), qPrintable(run.log()));
    killed.kill();
    QVERIFY(killed.waitForFinished(scaledMs(30000)));
    QFile::remove(run.logPath());
}

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void secondCopyExitsAndFirstShowsItsWindow_data()
    {
        // What the second copy's session sets otherwise (a null value: unset), as su and ssh
        // sessions of the same user do.
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::newRow("the same session") << QString() << QString();
        QTest::newRow("no runtime folder") << "XDG_RUNTIME_DIR" << QString();
        QTest::newRow("another runtime folder") << "XDG_RUNTIME_DIR"
                                                << "other-runtime";
    }
    void secondCopyExitsAndFirstShowsItsWindow()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QTemporaryDir home;
        Run run(home);
        QProcess first;
        run.start(first);
        QVERIFY(first.waitForStarted());
        QVERIFY2(run.waitForLog(kStartedUp), qPrintable(run.log()));
        // The build tree is nobody's installation: nothing to start at every login.
        QVERIFY(!QFile::exists(run.autostartEntry()));

        QProcess second;
        Run session(run);
        if (!variable.isEmpty()) {
            if (!value.isNull()) {
                QVERIFY(QDir().mkpath(home.filePath(value)));
                QFile::setPermissions(home.filePath(value), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
            session.setEnvironment(variable, value.isNull() ? QString() : home.filePath(value));
        }
        session.start(second);
        QVERIFY(second.waitForFinished(scaledMs(60000)));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(run.waitForLog("another copy was started: showing the main window"), qPrintable(run.log()));
        QCOMPARE(first.state(), QProcess::Running);
        terminate(first, run);
    }

    // The guard's folder name in a shared base (as /tmp was) taken first by another user must
    // not switch the guard off, nor a home whose cache folder cannot hold it: the second start
    // still ends and the first shows its window.
    void guardFolderTakenByAnotherUserStillGuards_data()
    {
        QTest::addColumn<QString>("taken"); // as makeGuardFolder makes it
        // "usable", or how the home's cache cannot hold the guard: "cache unwritable" (as one
        // root made), "link" (a link at the guard's own name there)
        QTest::addColumn<QString>("homeCache");
        QTest::newRow("another user's folder") << "others"
                                               << "usable";
        QTest::newRow("a link") << "link"
                                << "usable";
        QTest::newRow("a folder open to others") << "open"
                                                 << "usable";
        QTest::newRow("and a cache folder this user cannot write") << "link"
                                                                   << "cache unwritable";
        QTest::newRow("and a link at the guard's name in the cache") << "link"
                                                                     << "link";
    }
    void guardFolderTakenByAnotherUserStillGuards()
    {
        QFETCH(QString, taken);
        QFETCH(QString, homeCache);
        if (taken == "others" && ::geteuid() != 0)
            QSKIP("only root can hand a folder to another user");
        QTemporaryDir shared;
        QTemporaryDir home;
        QVERIFY(takeGuardFolderIn(shared.path(), taken, shared.filePath("elsewhere")));
        if (homeCache == "cache unwritable")
            QVERIFY(makeGuardFolder(home.filePath(".cache"), "unwritable", QString()));
        else if (homeCache == "link")
            QVERIFY(QDir().mkpath(home.filePath(".cache"))
                && makeGuardFolder(home.filePath(".cache/" + homeGuardName()), "link", home.filePath("elsewhere")));
        Run run(home);
        run.setEnvironment("ORVEL_INSTANCE_BASE", shared.path());
        QProcess first;
        run.start(first);
        QVERIFY(first.waitForStarted());
        QVERIFY2(run.waitForLog(kStartedUp), qPrintable(run.log()));

        QProcess second;
        run.start(second);
        const bool ended = second.waitForFinished(scaledMs(60000));
        QVERIFY2(ended, qPrintable("the second copy runs beside the first:\n" + second.readAll()));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(run.waitForLog("another copy was started: showing the main window"), qPrintable(run.log()));
        QCOMPARE(first.state(), QProcess::Running);
        // Said at the log's default filter.
        QVERIFY2(run.log().contains("not a private folder of this user"), qPrintable(run.log()));
        terminate(first, run);
    }

    // The user's private folder where the lock cannot be made (a name there taken, as a full or
    // read-only file system would keep it from being made): the guard lies in the next place,
    // and a second start still finds the first instead of running beside it.
    void lockThatCannotBeMadeInAPrivateFolderStillGuards_data()
    {
        QTest::addColumn<QString>("name"); // a folder at that name in the base's guard folder
        QTest::newRow("the lock's name taken") << "com.quorvex.ORVEL.lock";
        QTest::newRow("the request byte's name taken") << "com.quorvex.ORVEL.notify";
    }
    void lockThatCannotBeMadeInAPrivateFolderStillGuards()
    {
        QFETCH(QString, name);
        QTemporaryDir home;
        const QString own = home.filePath("orvelhub-" + QString::number(::geteuid()));
        QVERIFY(makeGuardFolder(own, "private", QString()) && QDir().mkpath(own + "/" + name));
        Run run(home);
        QProcess first;
        run.start(first);
        QVERIFY(first.waitForStarted());
        QVERIFY2(run.waitForLog(kStartedUp), qPrintable(run.log() + first.readAll()));

        QProcess second;
        run.start(second);
        const bool ended = second.waitForFinished(scaledMs(60000));
        QVERIFY2(ended, qPrintable("the second copy runs beside the first:\n" + second.readAll()));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(run.waitForLog("another copy was started: showing the main window"), qPrintable(run.log()));
        QCOMPARE(first.state(), QProcess::Running);
        // The first's log, not started afresh by the second; the place passed over and why.
        const QString log = run.log();
        QVERIFY2(log.contains(kStartedUp), qPrintable(log));
        QVERIFY2(log.contains("[SingleInstanceGuard] the guard cannot lie in " + own + " - its "), qPrintable(log));
        QVERIFY2(!log.contains("running without the single-instance guard"), qPrintable(log));
        terminate(first, run);
    }

    // No private folder at all for the guard: the run goes on, and its log says what that means.
    void runWithoutAGuardSaysSo()
    {
        QTemporaryDir shared;
        QTemporaryDir home;
        QVERIFY(leaveNoGuardFolder(shared.path(), home.path()));
        Run run(home);
        run.setEnvironment("ORVEL_INSTANCE_BASE", shared.path());
        QProcess process;
        run.start(process);
        QVERIFY(process.waitForStarted());
        QVERIFY2(run.waitForLog(kStartedUp), qPrintable(run.log()));
        QVERIFY2(run.log().contains("running without the single-instance guard"), qPrintable(run.log()));
        terminate(process, run);
    }

    void anotherUsersRunIsNoSecondCopy()
    {
        QTemporaryDir shared;
        QTemporaryDir homeA;
        QTemporaryDir homeB;
        Run runA(homeA, shared.path());
        Run runB(homeB, shared.path());
        QProcess a;
        runA.start(a);
        QVERIFY(a.waitForStarted());
        QVERIFY2(runA.waitForLog(kStartedUp), qPrintable(runA.log()));

        QProcess b;
        runB.start(b);
        QVERIFY(b.waitForStarted());
        QVERIFY2(runB.waitForLog(kStartedUp), qPrintable(runB.log() + b.readAll()));
        QCOMPARE(b.state(), QProcess::Running);
        QCOMPARE(a.state(), QProcess::Running);
        terminate(b, runB);
        terminate(a, runA);
    }

    void terminationDuringAStartUpWaitEndsTheRun()
    {
        QTemporaryDir home;
        Run run(home);
        // A display without key input: the start-up check asks the user about it and waits.
        run.setEnvironment("DISPLAY", ":65000");
        QProcess process;
        run.start(process);
        QVERIFY(process.waitForStarted());
        QVERIFY2(run.waitForLog("key input is unavailable"), qPrintable(run.log()));
        terminate(process, run);
        // The normal closing sequence ran once, and the rest of the start-up never did.
        QCOMPARE(run.log().count("[MainController] closing"), 1);
        QVERIFY(!run.log().contains(kStartedUp));
    }

    // A keyring that never answers (a stopped daemon) holds neither the start nor the closing up.
    void silentKeyringHoldsNothingUp()
    {
        QTemporaryDir home;
        Run run(home);
        PrivateBus bus;
        if (bus.address().isEmpty())
            QSKIP("dbus-daemon is not available");
        HeldKeyring silent; // never answers
        QVERIFY(silent.serve(bus.address()));
        run.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
        QProcess process;
        run.start(process);
        QVERIFY(process.waitForStarted());
        QVERIFY2(run.waitForLog(kStartedUp), qPrintable(run.log()));
        QTRY_VERIFY_WITH_TIMEOUT(silent.calls() > 0, scaledMs(60000));
        terminate(process, run);
        QCOMPARE(run.log().count("[MainController] closing"), 1);
    }

    // The dynamic loader takes a while for the program's many libraries (most under load): a
    // termination that comes then, before any code of ours runs, still ends the run in order.
    void terminationWhileTheLibrariesLoadEndsTheRun()
    {
        const quint64 term = quint64(1) << (SIGTERM - 1);
        // A test descheduled for the whole load finds the handlers in already: that run ends
        // as any other, and the next one is watched.
        bool seen = false;
        for (int attempt = 0; attempt < 5 && !seen; ++attempt) {
            QTemporaryDir home;
            Run run(home);
            QProcess process;
            run.start(process);
            QVERIFY(process.waitForStarted());
            const qint64 pid = process.processId();
            // The moment: the signal is held for the program, or Qt is being mapped while
            // nothing catches it yet.
            bool caught = false;
            QElapsedTimer timer;
            timer.start();
            while (!seen && !caught && timer.elapsed() < scaledMs(30000) && process.state() == QProcess::Running) {
                const bool mapped = mapsQt(pid);
                caught = signalMask(pid, "SigCgt") & term;
                seen = (signalMask(pid, "SigBlk") & term) || (mapped && !caught);
            }
            terminate(process, run);
            QCOMPARE(run.log().count("[MainController] closing"), 1);
            if (seen)
                QVERIFY(!run.log().contains(kStartedUp));
        }
        QVERIFY2(seen, "the program's libraries were never seen loading");
    }

    // nohup, or a shell's background job: what the parent ignores stays ignored (the terminal
    // that closes does not end the run), while SIGTERM still ends it in order.
    void signalIgnoredByTheParentStaysIgnored_data()
    {
        QTest::addColumn<QString>("trap");
        QTest::addColumn<int>("number");
        QTest::newRow("SIGHUP (nohup)") << "HUP" << int(SIGHUP);
        QTest::newRow("SIGINT (background job)") << "INT" << int(SIGINT);
    }
    void signalIgnoredByTheParentStaysIgnored()
    {
        QFETCH(QString, trap);
        QFETCH(int, number);
        QTemporaryDir home;
        Run run(home);
        QProcess process;
        run.start(process, trap);
        QVERIFY(process.waitForStarted());
        QVERIFY2(run.waitForLog(kStartedUp), qPrintable(run.log()));
        const quint64 bit = quint64(1) << (number - 1);
        QVERIFY(signalMask(process.processId(), "SigIgn") & bit);
        QVERIFY(!(signalMask(process.processId(), "SigCgt") & bit));
        // Were it caught, the ignored one would be read first and be the one that closes.
        ::kill(pid_t(process.processId()), number);
        terminate(process, run);
        QCOMPARE(run.log().count("[MainController] closing"), 1);
    }

    // No window can open: the terminal says why, not only "Aborted". With no display named the
    // end is a plain status 1 with our own advice; any other plug-in failure stays Qt's own.
    void startWithoutAWindowSystemSaysWhy_data()
    {
        QTest::addColumn<QString>("platform"); // null: unset
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<bool>("plainEnd");
        QTest::newRow("no display") << QString()
                                    << QStringList { "no display is named (DISPLAY is not set)", "./scripts/run.sh" }
                                    << true;
        QTest::newRow("unknown platform plug-in") << "bogus"
                                                  << QStringList { "Could not find the Qt platform plugin \"bogus\"",
                                                         "no Qt platform plugin could be initialized" }
                                                  << false;
    }
    void startWithoutAWindowSystemSaysWhy()
    {
        QFETCH(QString, platform);
        QFETCH(QStringList, told);
        QFETCH(bool, plainEnd);
        QTemporaryDir home;
        Run run(home);
        run.setEnvironment("QT_QPA_PLATFORM", platform);
        run.setEnvironment("DISPLAY", QString());
        run.setEnvironment("WAYLAND_DISPLAY", QString());
        QProcess process;
        run.start(process);
        QVERIFY(process.waitForFinished(scaledMs(60000)));
        const QString output = QString::fromLocal8Bit(process.readAll());
        for (const QString &text : told)
            QVERIFY2(output.contains(text), qPrintable(text + " not in:\n" + output));
        QVERIFY(process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0);
        if (plainEnd) {
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), 1);
            QVERIFY2(!output.contains("Reinstalling the application"), qPrintable(output));
        }
    }

    void killedOwnerLeavesNoGuard()
    {
        QTemporaryDir home;
        Run run(home);
        startThenKill(run);
        if (QTest::currentTestFailed())
            return;

        QProcess next;
        run.start(next);
        QVERIFY(next.waitForStarted());
        QVERIFY2(run.waitForLog(kStartedUp), qPrintable(run.log()));
        QCOMPARE(next.state(), QProcess::Running);
        terminate(next, run);
    }

    // A run killed outright leaves its lock in the guard's folder, which has since become
    // read-only (as a file system remounted so): the lock cannot be removed, yet no copy runs.
    // The next start must not take it for a running copy and end without a word: the guard
    // lies in the next place, and a second start still finds that first one.
    void staleLockInAReadOnlyFolderMovesTheGuardOn()
    {
        QTemporaryDir home;
        Run run(home);
        startThenKill(run);
        if (QTest::currentTestFailed())
            return;
        const QString own = home.filePath("orvelhub-" + QString::number(::geteuid()));
        QVERIFY(QFile::exists(own + "/com.quorvex.ORVEL.lock"));

        QString why;
        const QStringList starter = readOnlyStarter(own, &why);
        if (starter.isEmpty())
            QSKIP(qPrintable("this machine cannot make a folder read-only for the test: " + why));
        run.setStarter(starter);
        QProcess first;
        run.start(first);
        QVERIFY(first.waitForStarted());
        // Started, or ended early: either is seen at once.
        QTRY_VERIFY_WITH_TIMEOUT(
            run.log().contains(kStartedUp) || first.state() == QProcess::NotRunning, scaledMs(60000));
        QVERIFY2(first.state() == QProcess::Running,
            qPrintable(QStringLiteral("the start ended (status %1):\n").arg(first.exitCode()) + first.readAll()));
        const QString log = run.log();
        QVERIFY2(
            log.contains("[SingleInstanceGuard] the guard cannot lie in " + own + " - its lock "), qPrintable(log));
        QVERIFY2(log.contains("cannot be removed (Read-only file system)"), qPrintable(log));
        QVERIFY2(!log.contains("running without the single-instance guard"), qPrintable(log));

        QProcess second;
        run.start(second);
        const bool ended = second.waitForFinished(scaledMs(60000));
        const QString said = second.readAll();
        QVERIFY2(ended, qPrintable("the second copy runs beside the first:\n" + said));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(said.contains("OrvelHub already runs for this user: its window was asked to show"), qPrintable(said));
        QVERIFY2(run.waitForLog("another copy was started: showing the main window"), qPrintable(run.log()));
        terminate(first, run);
    }

    // A second start that finds the first but cannot reach it (the guard's folder became
    // read-only under it) ends with a word and a failure status, never silently as if it had
    // shown the first.
    void secondCopyThatCannotAskTheFirstSaysSo()
    {
        QTemporaryDir home;
        Run run(home);
        QProcess first;
        run.start(first);
        QVERIFY(first.waitForStarted());
        QVERIFY2(run.waitForLog(kStartedUp), qPrintable(run.log()));
        const QString own = home.filePath("orvelhub-" + QString::number(::geteuid()));
        QString why;
        Run session(run);
        session.setStarter(readOnlyStarter(own, &why));
        if (!why.isEmpty()) {
            terminate(first, run);
            QSKIP(qPrintable("this machine cannot make a folder read-only for the test: " + why));
        }
        QProcess second;
        session.start(second);
        QVERIFY(second.waitForFinished(scaledMs(60000)));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        const QString said = second.readAll();
        QVERIFY2(said.contains("OrvelHub already runs for this user, but it cannot be asked to show its window"),
            qPrintable(said));
        QCOMPARE(first.state(), QProcess::Running);
        terminate(first, run);
    }

    // A run killed outright leaves its temporary folders: the next start removes them, never
    // those of a run that goes on (another session's, beside it in the same temporary folder),
    // nor what a link by the same name leads to.
    void killedRunsFoldersGoAtTheNextStart()
    {
        QTemporaryDir shared;
        QTemporaryDir homeA;
        QTemporaryDir homeB;
        Run living(homeA, shared.path());
        Run killed(homeB, shared.path());
        QProcess a;
        living.start(a);
        QVERIFY(a.waitForStarted());
        QVERIFY2(living.waitForLog(kStartedUp), qPrintable(living.log()));
        const QStringList livingFolders = runFolders(shared.path());
        QVERIFY(!livingFolders.isEmpty());

        QProcess first;
        killed.start(first);
        QVERIFY(first.waitForStarted());
        QVERIFY2(killed.waitForLog(kStartedUp), qPrintable(killed.log()));
        QStringList killedFolders = runFolders(shared.path());
        for (const QString &folder : livingFolders)
            killedFolders.removeAll(folder);
        QVERIFY(!killedFolders.isEmpty());
        first.kill();
        QVERIFY(first.waitForFinished(scaledMs(30000)));
        QCOMPARE(runFolders(shared.path()).size(), livingFolders.size() + killedFolders.size());
        // An ended run's folder elsewhere, reached through a link that bears our name.
        const QString elsewhere = homeB.filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        for (const QString &file : QDir(shared.filePath(killedFolders.first())).entryList(QDir::Files | QDir::Hidden))
            QVERIFY(QFile::copy(shared.filePath(killedFolders.first() + '/' + file), elsewhere + '/' + file));
        const QStringList elsewhereFiles = QDir(elsewhere).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(QFile::link(elsewhere, shared.filePath("OrvelHub-linked")));
        QFile::remove(killed.logPath());

        QProcess next;
        killed.start(next);
        QVERIFY(next.waitForStarted());
        QVERIFY2(killed.waitForLog(kStartedUp), qPrintable(killed.log()));
        const QStringList now = runFolders(shared.path());
        for (const QString &folder : killedFolders)
            QVERIFY2(!now.contains(folder), qPrintable(folder + " is still there: " + now.join(' ')));
        for (const QString &folder : livingFolders)
            QVERIFY2(now.contains(folder), qPrintable(folder + " is gone: " + now.join(' ')));
        QVERIFY(now.contains("OrvelHub-linked"));
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), elsewhereFiles);

        // Runs that end in order take their own folders with them.
        terminate(next, killed);
        terminate(a, living);
        QCOMPARE(runFolders(shared.path()), QStringList { "OrvelHub-linked" });
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_app_singleinstance.moc"
