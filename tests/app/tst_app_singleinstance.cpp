// Two real OrvelHub processes: the second exits at once and the first shows its window; a
// first instance killed outright leaves no guard behind; SIGTERM ends a run cleanly.
#include "../TestTime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

class Run {
public:
    explicit Run(const QTemporaryDir &home)
        : m_home(home.path())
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
        // The guard's key lives in the temporary folder: this run's own.
        env.insert("TMPDIR", m_home + "/tmp");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // No keyring, no system bus: the program must go on without them.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_home + "/no-bus");
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + m_home + "/no-bus");
        env.remove("UMOCKDEV_DIR");
        env.remove("LD_PRELOAD");
        return env;
    }

    void start(QProcess &process) const
    {
        QDir().mkpath(m_home + "/tmp");
        QDir().mkpath(m_home + "/runtime");
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(ORVELHUB_PATH), QStringList());
    }

    QString logPath() const { return m_home + "/state/OrvelHub/QuorvexORVELApp.log"; }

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
};

const QString kStartedUp = QStringLiteral("[MAIN] started");

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void secondCopyExitsAndFirstShowsItsWindow()
    {
        QTemporaryDir home;
        Run run(home);
        QProcess first;
        run.start(first);
        QVERIFY(first.waitForStarted());
        QVERIFY2(run.waitForLog(kStartedUp), qPrintable(run.log()));

        QProcess second;
        run.start(second);
        QVERIFY(second.waitForFinished(scaledMs(60000)));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(run.waitForLog("another copy was started: showing the main window"), qPrintable(run.log()));
        QCOMPARE(first.state(), QProcess::Running);

        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(scaledMs(60000)));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
    }

    void killedOwnerLeavesNoGuard()
    {
        QTemporaryDir home;
        Run run(home);
        QProcess first;
        run.start(first);
        QVERIFY(first.waitForStarted());
        QVERIFY2(run.waitForLog(kStartedUp), qPrintable(run.log()));
        first.kill();
        QVERIFY(first.waitForFinished(scaledMs(30000)));
        QFile::remove(run.logPath());

        QProcess next;
        run.start(next);
        QVERIFY(next.waitForStarted());
        QVERIFY2(run.waitForLog(kStartedUp), qPrintable(run.log()));
        QCOMPARE(next.state(), QProcess::Running);
        ::kill(pid_t(next.processId()), SIGTERM);
        QVERIFY(next.waitForFinished(scaledMs(60000)));
        QCOMPARE(next.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_app_singleinstance.moc"
