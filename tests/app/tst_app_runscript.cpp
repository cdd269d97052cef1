// The run command without a display: an Xvfb that never gets ready ends the run after a
// bounded wait, saying so, and an interrupt during that wait leaves nothing running.
#include "../TestTime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const char kMarkName[] = "TST_RUNSCRIPT_MARK";

bool writeScript(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A copy of the run command beside a build step that does nothing and programs that are never
// reached, with an Xvfb first on PATH that never gets ready. Every process of the run carries
// this tree's own mark in its environment: that is how the test finds them, and how the tree
// ends whatever a failing run left.
class RunTree {
public:
    RunTree()
    {
        const QString root = m_dir.path();
        for (const char *folder : { "/src/scripts", "/build/bin", "/path", "/tmp" })
            QDir().mkpath(root + folder);
        QFile source(QStringLiteral(ORVEL_RUN_SCRIPT));
        m_ready = source.open(QIODevice::ReadOnly) && writeScript(root + "/src/scripts/run.sh", source.readAll())
            && writeScript(root + "/src/scripts/build.sh", "#!/bin/sh\nexit 0\n")
            && writeScript(root + "/build/bin/OrvelHub", "#!/bin/sh\nexit 0\n")
            && writeScript(root + "/build/bin/orvel-console", "#!/bin/sh\nexit 0\n")
            && writeScript(root + "/path/Xvfb", "#!/bin/sh\ntouch \"$0.started\"\nexec sleep 100000\n");
    }
    ~RunTree()
    {
        for (const qint64 pid : processes())
            ::kill(pid_t(pid), SIGKILL);
    }

    bool isReady() const { return m_dir.isValid() && m_ready; }

    void start(QProcess &process, const QString &wait) const
    {
        const QString root = m_dir.path();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("PATH", root + "/path:" + env.value("PATH"));
        env.insert("TMPDIR", root + "/tmp");
        env.insert("ORVEL_BUILD_DIR", root + "/build");
        env.insert("ORVEL_EMULATED", "1");
        env.insert("ORVEL_XVFB_WAIT", wait);
        env.insert(kMarkName, root);
        process.setProcessEnvironment(env);
        process.start(root + "/src/scripts/run.sh", QStringList());
    }

    bool xvfbStarted() const { return QFile::exists(m_dir.path() + "/path/Xvfb.started"); }
    QStringList tmpLeft() const
    {
        return QDir(m_dir.path() + "/tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // The living processes that carry this tree's mark.
    QList<qint64> processes() const
    {
        const QByteArray mark = QByteArray(kMarkName) + '=' + QFile::encodeName(m_dir.path());
        QList<qint64> found;
        for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
            if (number && environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(mark))
                found.append(pid);
        }
        return found;
    }
    QString describe(const QList<qint64> &pids) const
    {
        QStringList named;
        for (const qint64 pid : pids) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            cmdline.open(QIODevice::ReadOnly);
            named << QStringLiteral("%1 %2").arg(pid).arg(
                QString::fromLocal8Bit(cmdline.read(60).replace('\0', ' ')).simplified());
        }
        return named.join("; ");
    }

private:
    QTemporaryDir m_dir;
    bool m_ready = false;
};

} // namespace

class TestRunScript : public QObject {
    Q_OBJECT

private slots:
    void xvfbThatNeverGetsReadyLeavesNothing_data()
    {
        QTest::addColumn<int>("interrupt"); // 0: none, the wait runs out
        QTest::newRow("the wait runs out") << 0;
        QTest::newRow("SIGINT during the wait") << int(SIGINT);
        QTest::newRow("SIGTERM during the wait") << int(SIGTERM);
    }
    void xvfbThatNeverGetsReadyLeavesNothing()
    {
        QFETCH(int, interrupt);
        RunTree tree;
        QVERIFY(tree.isReady());
        // Interrupted, the wait is far longer than the test.
        const int waitMs = interrupt ? 600000 : 1000;
        QProcess run;
        QElapsedTimer timer;
        timer.start();
        tree.start(run, QString::number(waitMs / 1000));
        QVERIFY(run.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(tree.xvfbStarted(), scaledMs(10000));
        if (interrupt)
            ::kill(pid_t(run.processId()), interrupt);
        QVERIFY2(run.waitForFinished(scaledMs(10000) + (interrupt ? 0 : waitMs)),
            qPrintable("the run still waits; running: " + tree.describe(tree.processes())));
        QVERIFY(run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0);
        const QString told = QString::fromLocal8Bit(run.readAllStandardError());
        if (!interrupt) {
            QVERIFY2(timer.elapsed() >= waitMs, qPrintable(told));
            QVERIFY2(told.contains("Xvfb did not get ready within 1 s"), qPrintable(told));
        }
        // The watcher may still be removing its folder as the script ends.
        QTRY_VERIFY2_WITH_TIMEOUT(tree.processes().isEmpty(), qPrintable(tree.describe(tree.processes())), 5000);
        QVERIFY2(tree.tmpLeft().isEmpty(), qPrintable(tree.tmpLeft().join(' ')));
    }
};

QTEST_GUILESS_MAIN(TestRunScript)
#include "tst_app_runscript.moc"
