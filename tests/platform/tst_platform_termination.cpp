// Termination signals reach the main thread once each, also one that came before the
// application object existed (the start of the program, when the handlers are put in first);
// a signal the starting shell set to be ignored (nohup, a background job) stays ignored; each
// names the process that sent it.
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

const char kChildMode[] = "ORVEL_TERMINATION_CHILD";
constexpr int kNothingArrived = 99;
constexpr int kWrongSender = 98;

// The child: raises the signal before or after the application object exists; exits with
// the number that arrived, or kNothingArrived.
int runChild(int argc, char **argv, const QByteArray &mode)
{
    const QList<QByteArray> parts = mode.split(':');
    const int number = parts.value(0).toInt();
    const bool early = parts.value(1) == "early";
    if (early) {
        TerminationSignals::catchEarly();
        ::raise(number);
    }
    QCoreApplication app(argc, argv);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [](int arrived, qint64 senderPid) {
        // The first one that arrived is the answer; raise() names this process as sender.
        static const int first = senderPid == QCoreApplication::applicationPid() ? arrived : kWrongSender;
        QCoreApplication::exit(first);
    });
    if (!early)
        ::raise(number);
    // One the parent ignores is raised first: were it caught, it would be the one to arrive.
    if (parts.value(2) == "then-term")
        ::raise(SIGTERM);
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(kNothingArrived); });
    return app.exec();
}

} // namespace

class TestTermination : public QObject {
    Q_OBJECT

private slots:
    void signalReachesTheMainThread_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("early");
        QTest::addColumn<QString>("ignoredByParent"); // the shell's trap name, or empty
        QTest::addColumn<int>("arrives");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false << QString() << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT) << false << QString() << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP) << false << QString() << int(SIGHUP);
        QTest::newRow("SIGTERM before the application object") << int(SIGTERM) << true << QString() << int(SIGTERM);
        QTest::newRow("SIGHUP ignored by the parent (nohup), then SIGTERM")
            << int(SIGHUP) << true << "HUP" << int(SIGTERM);
        QTest::newRow("SIGINT ignored by the parent (a background job), then SIGTERM")
            << int(SIGINT) << false << "INT" << int(SIGTERM);
    }
    void signalReachesTheMainThread()
    {
        QFETCH(int, number);
        QFETCH(bool, early);
        QFETCH(QString, ignoredByParent);
        QFETCH(int, arrives);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildMode,
            QStringLiteral("%1:%2:%3")
                .arg(number)
                .arg(early ? "early" : "late", ignoredByParent.isEmpty() ? "" : "then-term"));
        child.setProcessEnvironment(env);
        if (ignoredByParent.isEmpty()) {
            child.start(QCoreApplication::applicationFilePath(), QStringList());
        } else {
            // As nohup and a shell's background job start a program: the signal ignored, then exec.
            child.start(QStringLiteral("/bin/sh"),
                { "-c", QStringLiteral("trap '' %1; exec \"$0\"").arg(ignoredByParent),
                    QCoreApplication::applicationFilePath() });
        }
        QVERIFY(child.waitForStarted());
        // A bounded wait, not a speed target.
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), arrives);
    }
};

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv(kChildMode);
    if (!mode.isEmpty())
        return runChild(argc, argv, mode);
    QCoreApplication app(argc, argv);
    TestTermination test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform_termination.moc"
