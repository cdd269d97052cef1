// The login item as an XDG autostart entry (visible in the desktop's startup settings, a
// user's "off" kept, never registered by a trial run), the log folder's place and mode, and
// the single-instance guard's per-user folder and its one-byte message.
#include "platform/LogFolder.h"
#include "platform/LoginItems.h"
#include "platform/SingleInstanceGuard.h"

#include "../GuardFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The guard's base and the home for one test, put back as they were when it ends.
class GuardPlaces {
public:
    GuardPlaces(const QString &base, const QString &home)
        : m_base(qgetenv("ORVEL_INSTANCE_BASE"))
        , m_home(qgetenv("HOME"))
    {
        qputenv("ORVEL_INSTANCE_BASE", QFile::encodeName(base));
        qputenv("HOME", QFile::encodeName(home));
    }
    ~GuardPlaces()
    {
        qputenv("ORVEL_INSTANCE_BASE", m_base);
        qputenv("HOME", m_home);
    }

private:
    const QByteArray m_base;
    const QByteArray m_home;
};

// A lock as QLockFile writes one for this program, naming process `pid` as its owner.
bool writeLockOf(qint64 pid, const QString &path)
{
    QTemporaryDir scratch;
    QLockFile model(scratch.filePath("model.lock"));
    if (!model.tryLock(0))
        return false;
    QFile made(scratch.filePath("model.lock"));
    if (!made.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = made.readAll();
    text = QByteArray::number(pid) + text.mid(text.indexOf('\n'));
    QFile lock(path);
    return lock.open(QIODevice::WriteOnly) && lock.write(text) == text.size();
}

class TestLoginItem : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        qputenv("XDG_STATE_HOME", m_dir.filePath("state").toUtf8());
        QFile::remove(entryPath());
    }

    void entryStartsTheLauncher_data()
    {
        QTest::addColumn<QString>("launcherName");
        QTest::addColumn<QString>("execLine");
        QTest::newRow("plain path") << "Quorvex-Orvel-Helper"
                                    << "\"%1/Quorvex-Orvel-Helper\"";
        QTest::newRow("blank and dollar quoted") << "my $HOME helper"
                                                 << "\"%1/my \\\\$HOME helper\"";
    }
    void entryStartsTheLauncher()
    {
        QFETCH(QString, launcherName);
        QFETCH(QString, execLine);
        const QString launcher = makeLauncher(launcherName);
        QVERIFY(LoginItems::setLoginItemEnabled("com.quorvex.Quorvex-Orvel-Helper", true, launcher));
        const QString path = m_dir.filePath("config/autostart/com.quorvex.Quorvex-Orvel-Helper.desktop");
        QCOMPARE(LoginItems::autostartFilePath("com.quorvex.Quorvex-Orvel-Helper"), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("Type=Application\n"));
        QVERIFY2(text.contains("Exec=" + execLine.arg(m_dir.path()) + "\n"), qPrintable(text));

        QVERIFY(LoginItems::setLoginItemEnabled("com.quorvex.Quorvex-Orvel-Helper", false, launcher));
        QVERIFY(!QFile::exists(path));
        // Removing an entry that is not there is no failure.
        QVERIFY(LoginItems::setLoginItemEnabled("com.quorvex.Quorvex-Orvel-Helper", false, launcher));
    }

    void entryIsVisibleInTheStartupSettings()
    {
        const QString launcher = makeLauncher("Quorvex-Orvel-Helper");
        QVERIFY(LoginItems::setLoginItemEnabled("com.quorvex.Quorvex-Orvel-Helper", true, launcher));
        const QString text = entryText();
        QVERIFY2(!text.contains("NoDisplay=true"), qPrintable(text));
        QVERIFY2(!text.contains("Hidden=true"), qPrintable(text));
    }

    void usersChoiceInTheEntryIsKept_data()
    {
        QTest::addColumn<QString>("entry"); // %1 is the launcher's path
        QTest::addColumn<bool>("rewritten");
        const QString head = "[Desktop Entry]\nType=Application\nName=ORVEL Helper\nExec=\"%1\"\n";
        QTest::newRow("hidden by the user") << head + "Hidden=true\n" << false;
        QTest::newRow("switched off in GNOME") << head + "X-GNOME-Autostart-enabled=false\n" << false;
        QTest::newRow("switched off, other spelling") << head + "Hidden=True\nX-GNOME-Autostart-enabled=true\n"
                                                      << false;
        QTest::newRow("as we wrote it, with extra keys of the user")
            << head + "Terminal=false\nX-GNOME-Autostart-enabled=true\nX-GNOME-Autostart-Delay=10\n"
            << false;
        QTest::newRow("an earlier version's entry, hidden from the settings") << head
                + "NoDisplay=true\nX-GNOME-Autostart-enabled=true\n" << true;
        QTest::newRow("a launcher that moved")
            << QString("[Desktop Entry]\nType=Application\nExec=/gone/helper\n") << true;
        QTest::newRow("switched off in another group only")
            << head + "NoDisplay=true\n[Desktop Action x]\nHidden=true\n"
            << true;
    }
    void usersChoiceInTheEntryIsKept()
    {
        QFETCH(QString, entry);
        QFETCH(bool, rewritten);
        const QString launcher = makeLauncher("Quorvex-Orvel-Helper");
        const QString before = entry.arg(launcher);
        QVERIFY(QDir().mkpath(m_dir.filePath("config/autostart")));
        QFile file(entryPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(before.toUtf8());
        file.close();

        QVERIFY(LoginItems::setLoginItemEnabled("com.quorvex.Quorvex-Orvel-Helper", true, launcher));
        const QString after = entryText();
        if (!rewritten) {
            QCOMPARE(after, before);
            return;
        }
        QVERIFY(after != before);
        QVERIFY2(after.contains(QString("Exec=\"%1\"\n").arg(launcher)), qPrintable(after));
        QVERIFY(!after.contains("NoDisplay=true"));
        QVERIFY(after.contains("X-GNOME-Autostart-enabled=true\n"));
    }

    void trialRunsRegisterNothing_data()
    {
        QTest::addColumn<bool>("buildTree");
        QTest::addColumn<bool>("emulatedConsole");
        QTest::addColumn<bool>("registered");
        QTest::newRow("installed") << false << false << true;
        QTest::newRow("build tree") << true << false << false;
        QTest::newRow("emulated console") << false << true << false;
    }
    void trialRunsRegisterNothing()
    {
        QFETCH(bool, buildTree);
        QFETCH(bool, emulatedConsole);
        QFETCH(bool, registered);
        QTemporaryDir tree;
        QVERIFY(QDir().mkpath(tree.filePath("bin")));
        if (buildTree) {
            QFile cache(tree.filePath("CMakeCache.txt"));
            QVERIFY(cache.open(QIODevice::WriteOnly));
        }
        QCOMPARE(LoginItems::registrationRefusal(tree.filePath("bin"), emulatedConsole).isEmpty(), registered);
    }

    void refusedWithoutLauncherOrWithAPathAsIdentifier()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to enabled helper"));
        QVERIFY(!LoginItems::setLoginItemEnabled("com.quorvex.Quorvex-Orvel-Helper", true, m_dir.filePath("none")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to enabled helper"));
        QVERIFY(!LoginItems::setLoginItemEnabled("../evil", true, makeLauncher("helper")));
        QVERIFY(!QFile::exists(m_dir.filePath("config/autostart/com.quorvex.Quorvex-Orvel-Helper.desktop")));
    }

    void logFolderFollowsXdgStateHome()
    {
        QCOMPARE(LogFolder::logFilePath(), m_dir.filePath("state/OrvelHub/QuorvexORVELApp.log"));
        QVERIFY(LogFolder::ensureFolder());
        QCOMPARE(QFile::permissions(m_dir.filePath("state/OrvelHub")) & 0x0777,
            QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        // A relative value is ignored, as the base directory specification says.
        qputenv("XDG_STATE_HOME", "relative/state");
        QVERIFY(LogFolder::folderPath().endsWith("/.local/state/OrvelHub"));
        QVERIFY(!LogFolder::folderPath().contains("relative"));
    }

    void guardFolderIsTheUsersOwn_data()
    {
        // How each candidate folder is found: "none", "private" (the user's, 0700), "open"
        // (the user's, 0777), "link" (a link to a private folder), "others" (another user's);
        // for the home, also "cache of others" (its .cache folder is another user's), "cache
        // unwritable" (one this user cannot write, as makeGuardFolder makes it), "cache and
        // configuration unwritable", "open to others" (the home itself).
        QTest::addColumn<QString>("runtime"); // <runtime root>/<uid>
        QTest::addColumn<QString>("home"); // <home>/.cache/orvelhub-<host> unless said otherwise
        // "runtime", "cache", "configuration" (<home>/.config/orvelhub-<host>), "home"
        // (<home>/.orvelhub-<host>) or "" (no guard)
        QTest::addColumn<QString>("expected");
        QTest::newRow("the user's runtime folder") << "private"
                                                   << "none"
                                                   << "runtime";
        QTest::newRow("no runtime folder: a private one in the home") << "none"
                                                                      << "none"
                                                                      << "cache";
        QTest::newRow("the private home folder again") << "none"
                                                       << "private"
                                                       << "cache";
        QTest::newRow("runtime folder open to others: passed over") << "open"
                                                                    << "none"
                                                                    << "cache";
        QTest::newRow("runtime folder as a link: passed over") << "link"
                                                               << "none"
                                                               << "cache";
        QTest::newRow("another user's runtime folder: passed over") << "others"
                                                                    << "none"
                                                                    << "cache";
        QTest::newRow("cache's folder open to others: the configuration folder's") << "none"
                                                                                   << "open"
                                                                                   << "configuration";
        QTest::newRow("cache's folder as a link: the configuration folder's") << "none"
                                                                              << "link"
                                                                              << "configuration";
        QTest::newRow("another user's folder in the cache: the configuration folder's") << "none"
                                                                                        << "others"
                                                                                        << "configuration";
        QTest::newRow("another user's cache folder: the configuration folder's") << "none"
                                                                                 << "cache of others"
                                                                                 << "configuration";
        QTest::newRow("a cache folder this user cannot write: the configuration folder's") << "none"
                                                                                           << "cache unwritable"
                                                                                           << "configuration";
        QTest::newRow("neither can be written: one in the home itself") << "none"
                                                                        << "cache and configuration unwritable"
                                                                        << "home";
        QTest::newRow("a home open to others: refused") << "none"
                                                        << "open to others"
                                                        << "";
        QTest::newRow("a cache folder that is a link to nowhere: the configuration folder's")
            << "none"
            << "cache a link to nowhere"
            << "configuration";
    }
    void guardFolderIsTheUsersOwn()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        if ((runtime == "others" || home.contains("others")) && ::geteuid() != 0)
            QSKIP("only root can hand a folder to another user");
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("run")) && QDir().mkpath(dir.filePath("home")));
        const QString uid = QString::number(::geteuid());
        const QString runtimeFolder = dir.filePath("run/" + uid);
        const QHash<QString, QString> places { { "runtime", runtimeFolder },
            { "cache", dir.filePath("home/.cache/" + homeGuardName()) },
            { "configuration", dir.filePath("home/.config/" + homeGuardName()) },
            { "home", dir.filePath("home/." + homeGuardName()) } };
        QVERIFY(makeGuardFolder(runtimeFolder, runtime, dir.filePath("elsewhere-run")));
        if (home == "cache of others") {
            QVERIFY(makeGuardFolder(dir.filePath("home/.cache"), "others", QString()));
        } else if (home == "cache a link to nowhere") {
            QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("home/.cache")));
        } else if (home.startsWith("cache")) {
            QVERIFY(makeGuardFolder(dir.filePath("home/.cache"), "unwritable", QString()));
            if (home.contains("configuration"))
                QVERIFY(makeGuardFolder(dir.filePath("home/.config"), "unwritable", QString()));
        } else if (home == "open to others") {
            QVERIFY(makeGuardFolder(dir.filePath("home"), "open", QString()));
        } else {
            QVERIFY(QDir().mkpath(dir.filePath("home/.cache"))
                && makeGuardFolder(places.value("cache"), home, dir.filePath("elsewhere-home")));
        }
        // Whatever the session's environment says.
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
        // A folder passed over in the home says why, at the log's default filter, and the true
        // reason when that is the folder it lies in.
        if (home == "cache a link to nowhere")
            QTest::ignoreMessage(QtInfoMsg,
                QRegularExpression("not a private folder of this user: .* - it cannot be made \\(No such file or "
                                   "directory\\): .*/home/\\.cache is a link to .*/gone, which is missing$"));
        else if (expected != "runtime" && expected != "cache")
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("not a private folder of this user"));
        const QString folder = SingleInstanceGuard::folderPathIn(dir.filePath("run"), dir.filePath("home"));
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        QCOMPARE(folder, places.value(expected));
        if (!folder.isEmpty())
            QCOMPARE(QFile::permissions(folder) & 0x0777, QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    }

    // The case a program run with sudo leaves: the cache folder is root's. An ordinary user cannot
    // make the guard's folder in it, and the log says so rather than that the folder is missing.
    void anotherUsersCacheFolderIsToldAsSuch()
    {
        if (::geteuid() != 0)
            QSKIP("only root can be another user to an ordinary one");
        QTemporaryDir top;
        const QString home = top.filePath("home");
        // The ordinary user (nobody) reaches its home, and owns it; the cache is root's.
        QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0711) == 0);
        QVERIFY(QDir().mkpath(home + "/.cache"));
        QVERIFY(::chmod(QFile::encodeName(home).constData(), 0700) == 0
            && ::chown(QFile::encodeName(home).constData(), 65534, 65534) == 0);
        QVERIFY(::chmod(QFile::encodeName(home + "/.cache").constData(), 0700) == 0);
        int said[2];
        QVERIFY(::pipe(said) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(said[0]);
            static int out = said[1];
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
                const QByteArray line = text.toUtf8() + '\n';
                [[maybe_unused]] const ssize_t n = ::write(out, line.constData(), size_t(line.size()));
            });
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            if (::access(QFile::encodeName(home).constData(), X_OK) != 0)
                ::_exit(77);
            const QByteArray folder = SingleInstanceGuard::folderPathIn(QString(), home).toUtf8();
            [[maybe_unused]] const ssize_t n = ::write(out, "folder: " + folder + '\n', size_t(folder.size()) + 9);
            ::_exit(0);
        }
        ::close(said[1]);
        QByteArray text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, int(n));
        ::close(said[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
            QSKIP("the temporary folder lies out of an ordinary user's reach");
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, text.constData());
        QVERIFY2(text.contains("folder: " + QFile::encodeName(home + "/.config/" + homeGuardName()) + '\n'),
            text.constData());
        const QByteArray reason = "not a private folder of this user: " + QFile::encodeName(home) + "/.cache/"
            + homeGuardName().toUtf8() + " - it cannot be made (Permission denied): " + QFile::encodeName(home)
            + "/.cache belongs to another user (uid 0, mode 0700)";
        QVERIFY2(text.contains(reason), text.constData());
    }

    // A private folder where the lock cannot be made (whatever the reason: a name taken, a full
    // or read-only file system) is passed over as a folder open to others is: the copies meet
    // in the next place, and the log says why.
    void guardPassesOverAPlaceWhereItsLockCannotBeMade_data()
    {
        QTest::addColumn<QString>("name"); // what stands at that name in the base's folder
        QTest::addColumn<QString>("what"); // "folder" or "pipe"
        QTest::addColumn<QString>("reason"); // how the log tells it
        QTest::newRow("the lock's name is a folder") << "com.quorvex.ORVEL.lock"
                                                     << "folder"
                                                     << "its lock .*/com\\.quorvex\\.ORVEL\\.lock is a folder$";
        QTest::newRow("the lock's name is a pipe") << "com.quorvex.ORVEL.lock"
                                                   << "pipe"
                                                   << "its lock .*/com\\.quorvex\\.ORVEL\\.lock is a pipe$";
        QTest::newRow("the request byte's name is a folder")
            << "com.quorvex.ORVEL.notify"
            << "folder"
            << "its request byte .*/com\\.quorvex\\.ORVEL\\.notify cannot be made \\(Is a directory\\)$";
    }
    void guardPassesOverAPlaceWhereItsLockCannotBeMade()
    {
        QFETCH(QString, name);
        QFETCH(QString, what);
        QFETCH(QString, reason);
        QTemporaryDir base;
        QTemporaryDir home;
        const QString own = base.filePath("orvelhub-" + QString::number(::geteuid()));
        QVERIFY(makeGuardFolder(own, "private", QString()));
        const QByteArray taken = QFile::encodeName(own + "/" + name);
        QVERIFY(what == "folder" ? ::mkdir(taken.constData(), 0700) == 0 : ::mkfifo(taken.constData(), 0600) == 0);
        const GuardPlaces forThisTest(base.path(), home.path());
        const QString next = home.filePath(".cache/" + homeGuardName());
        QTest::ignoreMessage(QtInfoMsg,
            QRegularExpression("^\\[SingleInstanceGuard\\] the guard cannot lie in " + QRegularExpression::escape(own)
                + " - " + reason));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("the guard lies in the home folder instead"));
        SingleInstanceGuard first("com.quorvex.ORVEL");
        QVERIFY(first.isOwner());
        QVERIFY2(first.problem().isEmpty(), qPrintable(first.problem()));
        QVERIFY(QFile::exists(next + "/com.quorvex.ORVEL.lock"));
        // The second copy walks the same places and finds the first.
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression("the guard cannot lie in " + QRegularExpression::escape(own)));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("the guard lies in the home folder instead"));
        SingleInstanceGuard second("com.quorvex.ORVEL");
        QVERIFY(!second.isOwner());
        QVERIFY(second.otherInstanceRunning());
        QCOMPARE(second.ownerPid(), QCoreApplication::applicationPid());
        QVERIFY(second.notifyOwner());
        QCOMPARE(first.takeNotification(), SingleInstanceGuard::ShowRequest);
        // What stood in the way is left as it was, and nothing else is left there.
        QFileInfo left(QFile::decodeName(taken));
        QVERIFY(what == "folder" ? left.isDir() : !left.isFile() && left.exists());
        QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList { name });
    }

    // A lock left by a run that ended is taken over where it lies, and so is one whose process
    // number another program has since (QLockFile tells them by the program's name); one whose
    // process runs on means another copy runs, wherever it lies. A stale lock that cannot be
    // removed (its folder became read-only) passes the guard on to the next place, and the log
    // says why, as for a lock that cannot be made.
    void staleLockIsTakenOverOrPassedOver_data()
    {
        // "ended", "another program", "nobody" (an empty lock, as a run killed while it made
        // its lock leaves), "this copy"
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("outcome"); // "taken over", "passed over", "another copy runs"
        QTest::newRow("ended run") << "ended" << false << "taken over";
        QTest::newRow("its number another program's") << "another program" << false << "taken over";
        QTest::newRow("naming nobody") << "nobody" << false << "taken over";
        QTest::newRow("ended run, read-only folder") << "ended" << true << "passed over";
        QTest::newRow("its number another program's, read-only folder") << "another program" << true << "passed over";
        QTest::newRow("naming nobody, read-only folder") << "nobody" << true << "passed over";
        QTest::newRow("running copy, read-only folder") << "this copy" << true << "another copy runs";
    }
    void staleLockIsTakenOverOrPassedOver()
    {
        QFETCH(QString, owner);
        QFETCH(bool, readOnly);
        QFETCH(QString, outcome);
        QTemporaryDir base;
        QTemporaryDir home;
        const GuardPlaces forThisTest(base.path(), home.path());
        const QString own = base.filePath("orvelhub-" + QString::number(::geteuid()));
        QVERIFY(makeGuardFolder(own, "private", QString()));
        const QString lock = own + "/com.quorvex.ORVEL.lock";
        QProcess other;
        const auto stopOther = qScopeGuard([&other] {
            other.kill();
            other.waitForFinished();
        });
        std::unique_ptr<SingleInstanceGuard> running;
        qint64 pid = QCoreApplication::applicationPid();
        if (owner == "this copy") {
            running = std::make_unique<SingleInstanceGuard>("com.quorvex.ORVEL");
            QVERIFY(running->isOwner());
        } else if (owner == "nobody") {
            QFile empty(lock);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else {
            // As QLockFile wrote it for this program, with the number of a process that ended
            // (reaped) or of another program.
            other.start(owner == "ended" ? "true" : "sleep", owner == "ended" ? QStringList() : QStringList { "600" });
            QVERIFY(other.waitForStarted());
            pid = other.processId();
            if (owner == "ended")
                QVERIFY(other.waitForFinished());
            QVERIFY(writeLockOf(pid, lock));
        }
        if (readOnly) {
            const QString why = mountReadOnlyHere(own);
            if (!why.isEmpty())
                QSKIP(qPrintable("this machine cannot make a folder read-only for the test: " + why));
        }
        const auto unmount = qScopeGuard([&] {
            if (readOnly)
                unmountHere(own);
        });
        const QString next = home.filePath(".cache/" + homeGuardName());
        const QHash<QString, QString> staleness { { "ended", "process " + QString::number(pid) + " has ended" },
            { "another program", "process " + QString::number(pid) + " now runs another program \\(sleep\\)" },
            { "nobody", "it names no owner" } };
        if (outcome == "passed over") {
            QTest::ignoreMessage(QtInfoMsg,
                QRegularExpression("^\\[SingleInstanceGuard\\] the guard cannot lie in "
                    + QRegularExpression::escape(own) + " - its lock " + QRegularExpression::escape(lock)
                    + " is stale \\(" + staleness.value(owner)
                    + "\\) but cannot be removed \\(Read-only file system\\)$"));
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("the guard lies in the home folder instead"));
        }
        SingleInstanceGuard guard("com.quorvex.ORVEL");
        QVERIFY2(guard.problem().isEmpty(), qPrintable(guard.problem()));
        if (outcome == "another copy runs") {
            QVERIFY(!guard.isOwner());
            QVERIFY(guard.otherInstanceRunning());
            QCOMPARE(guard.ownerPid(), pid);
            QVERIFY(guard.ownerRuns());
            return;
        }
        QVERIFY(guard.isOwner());
        QVERIFY(!guard.otherInstanceRunning());
        qint64 holder = 0;
        const QString held = outcome == "taken over" ? lock : next + "/com.quorvex.ORVEL.lock";
        QVERIFY(QLockFile(held).getLockInfo(&holder, nullptr, nullptr));
        QCOMPARE(holder, QCoreApplication::applicationPid());
        // A second copy meets it there.
        if (outcome == "passed over") {
            QTest::ignoreMessage(
                QtInfoMsg, QRegularExpression("the guard cannot lie in " + QRegularExpression::escape(own)));
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("the guard lies in the home folder instead"));
        }
        SingleInstanceGuard second("com.quorvex.ORVEL");
        QVERIFY(second.otherInstanceRunning());
        QVERIFY(second.notifyOwner());
        QCOMPARE(guard.takeNotification(), SingleInstanceGuard::ShowRequest);
    }

    // A lock no place can make (here a name too long for any file system) leaves the run
    // without a guard, and every place passed over says why.
    void lockNoPlaceCanMakeIsToldPlaceByPlace()
    {
        QTemporaryDir base;
        QTemporaryDir home;
        const GuardPlaces forThisTest(base.path(), home.path());
        const QString key = "com.quorvex." + QString(300, QLatin1Char('k'));
        const QStringList places { base.filePath("orvelhub-" + QString::number(::geteuid())),
            home.filePath(".cache/" + homeGuardName()), home.filePath(".config/" + homeGuardName()),
            home.filePath("." + homeGuardName()) };
        for (const QString &place : places)
            QTest::ignoreMessage(QtInfoMsg,
                QRegularExpression("the guard cannot lie in " + QRegularExpression::escape(place)
                    + " - its lock .* cannot be made \\(File name too long\\)$"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("the guard lies in the home folder instead"));
        SingleInstanceGuard guard(key);
        QVERIFY(!guard.isOwner());
        QVERIFY(!guard.otherInstanceRunning());
        for (const QString &place : places)
            QVERIFY2(guard.problem().contains(place + ": its lock "), qPrintable(guard.problem()));
        QVERIFY2(guard.problem().contains("(File name too long)"), qPrintable(guard.problem()));
    }

    // The users' case: the base folder is shared (as /tmp is) and the guard's folder name in it
    // was taken first. That must not switch the guard off: the run's home holds it instead.
    void takenBaseLeavesTheGuardInTheHome_data()
    {
        QTest::addColumn<QString>("taken"); // as makeGuardFolder makes it
        QTest::newRow("another user's folder") << "others";
        QTest::newRow("a link") << "link";
        QTest::newRow("a folder open to others") << "open";
    }
    void takenBaseLeavesTheGuardInTheHome()
    {
        QFETCH(QString, taken);
        if (taken == "others" && ::geteuid() != 0)
            QSKIP("only root can hand a folder to another user");
        QTemporaryDir shared;
        QTemporaryDir home;
        QVERIFY(takeGuardFolderIn(shared.path(), taken, home.filePath("elsewhere")));
        const QByteArray savedBase = qgetenv("ORVEL_INSTANCE_BASE");
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("ORVEL_INSTANCE_BASE", QFile::encodeName(shared.path()));
        qputenv("HOME", QFile::encodeName(home.path()));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("not a private folder of this user"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("in the home folder instead"));
        const QString folder = SingleInstanceGuard::folderPath();
        qputenv("ORVEL_INSTANCE_BASE", savedBase);
        qputenv("HOME", savedHome);
        QCOMPARE(folder, home.filePath(".cache/" + homeGuardName()));
    }

    void guardKeepsOneCopyAndPassesTheRequest()
    {
        QTemporaryDir dir;
        const QByteArray saved = qgetenv("ORVEL_INSTANCE_BASE");
        qputenv("ORVEL_INSTANCE_BASE", dir.path().toUtf8());
        {
            SingleInstanceGuard first("com.quorvex.ORVEL");
            QVERIFY(first.isOwner());
            QVERIFY(!first.otherInstanceRunning());
            QVERIFY(!first.takeNotification());
            SingleInstanceGuard second("com.quorvex.ORVEL");
            QVERIFY(!second.isOwner());
            QVERIFY(second.otherInstanceRunning());
            QCOMPARE(second.ownerPid(), QCoreApplication::applicationPid());
            QVERIFY(second.ownerRuns());
            QVERIFY(second.notifyOwner());
            QCOMPARE(first.takeNotification(), SingleInstanceGuard::ShowRequest);
            // Taken once: the byte is back to "nothing asked".
            QCOMPARE(first.takeNotification(), SingleInstanceGuard::NoRequest);
            // Whoever is at the byte holds its file's lock: the owner looks again later rather
            // than lose what is written between its read and its write.
            QVERIFY(second.notifyOwner());
            const QString notification
                = dir.filePath("orvelhub-" + QString::number(::geteuid()) + "/com.quorvex.ORVEL.notify");
            const int held = ::open(QFile::encodeName(notification).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(held >= 0);
            QCOMPARE(::flock(held, LOCK_EX), 0);
            QCOMPARE(first.takeNotification(), SingleInstanceGuard::NoRequest);
            ::close(held);
            QCOMPARE(first.takeNotification(), SingleInstanceGuard::ShowRequest);
            // The uninstaller's quit, which a second copy's start does not turn into a show.
            QVERIFY(second.askOwnerToQuit());
            QVERIFY(second.notifyOwner());
            QCOMPARE(first.takeNotification(), SingleInstanceGuard::QuitRequest);
            QCOMPARE(first.takeNotification(), SingleInstanceGuard::NoRequest);
            // The uninstaller cancelled: its quit, not yet taken, is taken back; one the owner
            // took is not, nor a show written after it.
            QVERIFY(!second.withdrawQuitRequest());
            QVERIFY(second.askOwnerToQuit());
            QVERIFY(second.withdrawQuitRequest());
            QCOMPARE(first.takeNotification(), SingleInstanceGuard::NoRequest);
            QVERIFY(second.askOwnerToQuit());
            QCOMPARE(first.takeNotification(), SingleInstanceGuard::QuitRequest);
            QVERIFY(second.notifyOwner());
            QVERIFY(!second.withdrawQuitRequest());
            QCOMPARE(first.takeNotification(), SingleInstanceGuard::ShowRequest);
            // Another key is another program.
            SingleInstanceGuard other("com.quorvex.Other");
            QVERIFY(other.isOwner());
            // Released (a restart), the guard is free for the next process.
            first.release();
            SingleInstanceGuard next("com.quorvex.ORVEL");
            QVERIFY(next.isOwner());
        }
        // Nothing is left behind by the owners.
        const QString folder = dir.filePath("orvelhub-" + QString::number(::geteuid()));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        qputenv("ORVEL_INSTANCE_BASE", saved);
    }

private:
    QString entryPath() const { return m_dir.filePath("config/autostart/com.quorvex.Quorvex-Orvel-Helper.desktop"); }
    QString entryText() const
    {
        QFile file(entryPath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString();
        return QString::fromUtf8(file.readAll());
    }
    QString makeLauncher(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestLoginItem)
#include "tst_platform_loginitem.moc"
