// Termination signals reach the main thread once each, also one that came before the
// application object existed (the start of the program, when the handlers are put in first).
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

const char kChildMode[] = "ORVEL_TERMINATION_CHILD";
constexpr int kNothingArrived = 99;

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
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app,
        [](int arrived) { QCoreApplication::exit(arrived); });
    if (!early)
        ::raise(number);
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
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false;
        QTest::newRow("SIGTERM before the application object") << int(SIGTERM) << true;
    }
    void signalReachesTheMainThread()
    {
        QFETCH(int, number);
        QFETCH(bool, early);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildMode, QStringLiteral("%1:%2").arg(number).arg(early ? "early" : "late"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        // A bounded wait, not a speed target.
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), number);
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
