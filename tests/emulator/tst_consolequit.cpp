// orvel-console's "quit": answered "ok" on stdin and on the control socket, the program it
// started is ended gently, and the emulator's own status says how the program ended.
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr int kWaitMs = 15000;

// orvel-console exits 2 before running anything when umockdev cannot work here.
constexpr int kCannotEmulate = 2;

QString consolePath()
{
    return QStringLiteral(ORVEL_CONSOLE_PATH);
}

// Reads the process's standard output until a line equal to `line` arrives.
bool waitForLine(QProcess &process, QByteArray &seen, const QByteArray &line)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kWaitMs) {
        seen += process.readAllStandardOutput();
        if (seen.split('\n').contains(line))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(100);
    }
    return false;
}
} // namespace

class TestConsoleQuit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void quitEndsTheProgramAndAnswersOk_data();
    void quitEndsTheProgramAndAnswersOk();
    void programEndingByItselfGivesItsStatus();

private:
    QTemporaryDir m_dir;
};

void TestConsoleQuit::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QProcess probe;
    probe.start(consolePath(), QStringList());
    QVERIFY(probe.waitForStarted());
    probe.write("quit\n");
    QVERIFY(probe.waitForFinished(kWaitMs));
    if (probe.exitCode() == kCannotEmulate)
        QSKIP(qPrintable("orvel-console cannot run here: " + probe.readAllStandardError()));
    QCOMPARE(probe.exitCode(), 0);
}

void TestConsoleQuit::quitEndsTheProgramAndAnswersOk_data()
{
    QTest::addColumn<bool>("onSocket");
    QTest::newRow("standard input") << false;
    QTest::newRow("control socket") << true;
}

void TestConsoleQuit::quitEndsTheProgramAndAnswersOk()
{
    QFETCH(bool, onSocket);
    const QString socketName = m_dir.filePath(QStringLiteral("control-%1").arg(onSocket));
    const QString marker = m_dir.filePath(QStringLiteral("started-%1").arg(onSocket));
    QProcess console;
    QStringList args;
    if (onSocket)
        args << "--control" << socketName;
    // The program says when it runs, then waits far longer than the test.
    args << "--" << "/bin/sh" << "-c" << QStringLiteral("touch '%1'; exec sleep 600").arg(marker);
    console.start(consolePath(), args);
    QVERIFY(console.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), kWaitMs);

    QByteArray reply;
    if (onSocket) {
        QLocalSocket socket;
        socket.connectToServer(socketName);
        QVERIFY(socket.waitForConnected(kWaitMs));
        socket.write("quit\n");
        QTRY_VERIFY_WITH_TIMEOUT((reply += socket.readAll()).contains('\n'), kWaitMs);
        QCOMPARE(reply, QByteArray("ok\n"));
    } else {
        console.write("quit\n");
        QVERIFY2(waitForLine(console, reply, "ok"), reply.constData());
    }
    // The wait for the answer runs the event loop: the program may have ended during it
    // already, and waitForFinished() is false for a program that is no longer running.
    QVERIFY(console.state() == QProcess::NotRunning || console.waitForFinished(kWaitMs));
    QCOMPARE(console.exitStatus(), QProcess::NormalExit);
    QCOMPARE(console.exitCode(), 0);
}

void TestConsoleQuit::programEndingByItselfGivesItsStatus()
{
    QProcess console;
    console.start(consolePath(), { "--", "/bin/sh", "-c", "exit 3" });
    QVERIFY(console.waitForStarted());
    QVERIFY(console.waitForFinished(kWaitMs));
    QCOMPARE(console.exitCode(), 3);
}

QTEST_GUILESS_MAIN(TestConsoleQuit)
#include "tst_consolequit.moc"
