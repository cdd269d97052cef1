// How an orvel-console run ends: "quit" (answered "ok" on stdin and on the control socket),
// the end of its input and a termination signal all end the program it started gently, and
// the emulator's own status says how the program ended.
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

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

// The program orvel-console runs in these tests: says when it runs, and on SIGTERM notes
// that it ended in order; without one it waits far longer than any test.
const char *const kProgram = "trap 'echo TERM > \"$2\"; kill $!; exit 0' TERM; touch \"$1\"; sleep 600 & wait";

bool sendLine(QLocalSocket &socket, const QString &name, const QByteArray &line, QByteArray &reply)
{
    if (socket.state() != QLocalSocket::ConnectedState) {
        socket.connectToServer(name);
        if (!socket.waitForConnected(kWaitMs))
            return false;
    }
    socket.write(line + '\n');
    reply.clear();
    QElapsedTimer timer;
    timer.start();
    while (!reply.contains('\n') && timer.elapsed() < kWaitMs) {
        socket.waitForReadyRead(100);
        reply += socket.readAll();
    }
    return reply.contains('\n');
}
} // namespace

class TestConsoleQuit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void runEndsAsQuitDoes_data();
    void runEndsAsQuitDoes();
    void inputThatNeverWasKeepsTheRun_data();
    void inputThatNeverWasKeepsTheRun();
    void programEndingByItselfGivesItsStatus();
    void statusTellsHowTheProgramEnded_data();
    void statusTellsHowTheProgramEnded();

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

enum class Ending { QuitOnStdin, QuitOnSocket, EndOfInput, Signal };
Q_DECLARE_METATYPE(Ending)

void TestConsoleQuit::runEndsAsQuitDoes_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("quit on standard input") << Ending::QuitOnStdin << 0;
    QTest::newRow("quit on the control socket") << Ending::QuitOnSocket << 0;
    // A person's Ctrl-D, or a script's pipe that closes.
    QTest::newRow("end of input") << Ending::EndOfInput << 0;
    // Ctrl-C, or a terminal that closes, reaches orvel-console too.
    QTest::newRow("SIGINT") << Ending::Signal << int(SIGINT);
    QTest::newRow("SIGTERM") << Ending::Signal << int(SIGTERM);
    QTest::newRow("SIGHUP") << Ending::Signal << int(SIGHUP);
}

// However the run is asked to end, the program gets SIGTERM to end in order, and the
// emulator says the run ended well.
void TestConsoleQuit::runEndsAsQuitDoes()
{
    QFETCH(Ending, ending);
    QFETCH(int, signalNumber);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString socketName = m_dir.filePath(QStringLiteral("control-") + tag);
    const QString marker = m_dir.filePath(QStringLiteral("started-") + tag);
    const QString ended = m_dir.filePath(QStringLiteral("ended-") + tag);
    QProcess console;
    QStringList args;
    if (ending == Ending::QuitOnSocket)
        args << "--control" << socketName;
    args += QStringList { "--", "/bin/sh", "-c", kProgram, "sh", marker, ended };
    console.start(consolePath(), args);
    QVERIFY(console.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), kWaitMs);

    QByteArray reply;
    switch (ending) {
    case Ending::QuitOnSocket: {
        QLocalSocket socket;
        QVERIFY(sendLine(socket, socketName, "quit", reply));
        QCOMPARE(reply, QByteArray("ok\n"));
        break;
    }
    case Ending::QuitOnStdin:
        console.write("quit\n");
        QVERIFY2(waitForLine(console, reply, "ok"), reply.constData());
        break;
    case Ending::EndOfInput:
        console.closeWriteChannel();
        break;
    case Ending::Signal:
        QCOMPARE(::kill(pid_t(console.processId()), signalNumber), 0);
        break;
    }
    // The wait for the answer runs the event loop: the program may have ended during it
    // already, and waitForFinished() is false for a program that is no longer running.
    QVERIFY(console.state() == QProcess::NotRunning || console.waitForFinished(kWaitMs));
    QCOMPARE(console.exitStatus(), QProcess::NormalExit);
    QCOMPARE(console.exitCode(), 0);
    QFile note(ended);
    QVERIFY2(note.open(QIODevice::ReadOnly), "the program was not ended by SIGTERM");
    QCOMPARE(note.readAll().trimmed(), QByteArray("TERM"));
}

void TestConsoleQuit::inputThatNeverWasKeepsTheRun_data()
{
    QTest::addColumn<bool>("commandFile");
    // As for a run a script or CI starts in the background.
    QTest::newRow("/dev/null") << false;
    QTest::newRow("a file of commands") << true;
}

// Standard input whose end nobody chose (/dev/null, a file) does not end the run: the control
// socket or a signal does. The commands of a file are run.
void TestConsoleQuit::inputThatNeverWasKeepsTheRun()
{
    QFETCH(bool, commandFile);
    const QString tag = commandFile ? QStringLiteral("file") : QStringLiteral("null");
    const QString socketName = m_dir.filePath(QStringLiteral("control-") + tag);
    const QString marker = m_dir.filePath(QStringLiteral("started-") + tag);
    const QString ended = m_dir.filePath(QStringLiteral("ended-") + tag);
    const QString frames = m_dir.filePath(QStringLiteral("frames-") + tag);
    QProcess console;
    if (commandFile) {
        QFile file(m_dir.filePath(QStringLiteral("commands")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("frames " + frames.toUtf8() + '\n');
        file.close();
        console.setStandardInputFile(file.fileName());
    } else {
        console.setStandardInputFile(QProcess::nullDevice());
    }
    console.start(consolePath(), { "--control", socketName, "--", "/bin/sh", "-c", kProgram, "sh", marker, ended });
    QVERIFY(console.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), kWaitMs);
    // Both are always readable: the emulator's loop has seen their end long before it answers
    // a command on the socket.
    QLocalSocket socket;
    QByteArray reply;
    QVERIFY(sendLine(socket, socketName, "stats", reply));
    QVERIFY2(reply.startsWith("control "), reply.constData());
    QCOMPARE(console.state(), QProcess::Running);
    QVERIFY(!QFile::exists(ended));
    QCOMPARE(QFileInfo(frames).isDir(), commandFile);
    QVERIFY(sendLine(socket, socketName, "quit", reply));
    QVERIFY(console.state() == QProcess::NotRunning || console.waitForFinished(kWaitMs));
    QCOMPARE(console.exitCode(), 0);
    QVERIFY(QFile::exists(ended));
}

void TestConsoleQuit::programEndingByItselfGivesItsStatus()
{
    QProcess console;
    console.start(consolePath(), { "--", "/bin/sh", "-c", "exit 3" });
    QVERIFY(console.waitForStarted());
    QVERIFY(console.waitForFinished(kWaitMs));
    QCOMPARE(console.exitCode(), 3);
}

void TestConsoleQuit::statusTellsHowTheProgramEnded_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("quit");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("line");
    // $1 is the marker the program touches once its trap is set.
    const QString waits = QStringLiteral("touch \"$1\"; sleep 600 & wait");
    QTest::newRow("exits 0 on SIGTERM") << "trap 'kill $!; exit 0' TERM; " + waits << true << QStringList() << 0
                                        << QByteArray();
    QTest::newRow("exits 3 on SIGTERM") << "trap 'kill $!; exit 3' TERM; " + waits << true << QStringList() << 3
                                        << QByteArray();
    QTest::newRow("dies of SIGSEGV on SIGTERM")
        << "trap 'kill $!; ulimit -c 0; kill -SEGV $$' TERM; " + waits << true << QStringList() << 128 + SIGSEGV
        << QByteArray("orvel-console: the program ended by signal SIGSEGV");
    // Ignored signals stay ignored across exec, so nothing is left behind once it is killed.
    QTest::newRow("ignores SIGTERM") << QStringLiteral("trap '' TERM; touch \"$1\"; exec sleep 600") << true
                                     << QStringList { "--grace-ms", "100" } << 128 + SIGKILL
                                     << QByteArray("orvel-console: the program did not end within 100 ms of SIGTERM");
    QTest::newRow("dies of SIGABRT by itself")
        << QStringLiteral("ulimit -c 0; touch \"$1\"; kill -ABRT $$") << false << QStringList() << 128 + SIGABRT
        << QByteArray("orvel-console: the program ended by signal SIGABRT");
}

// Scripts and tests tell a clean end from a crash by the emulator's status: it is the program's
// own, 128 + the signal that ended it, and a line says what went wrong.
void TestConsoleQuit::statusTellsHowTheProgramEnded()
{
    QFETCH(QString, program);
    QFETCH(bool, quit);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, line);
    const QString marker = m_dir.filePath(QStringLiteral("status-")
        + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QProcess console;
    console.start(consolePath(), options + QStringList { "--", "/bin/sh", "-c", program, "sh", marker });
    QVERIFY(console.waitForStarted());
    if (quit) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), kWaitMs);
        console.write("quit\n");
    }
    QVERIFY(console.waitForFinished(kWaitMs));
    const QByteArray errors = console.readAllStandardError();
    QCOMPARE(console.exitStatus(), QProcess::NormalExit);
    QCOMPARE(console.exitCode(), exitCode);
    if (line.isEmpty())
        QVERIFY2(!errors.contains("orvel-console: the program"), errors.constData());
    else
        QVERIFY2(errors.contains(line), errors.constData());
}

QTEST_GUILESS_MAIN(TestConsoleQuit)
#include "tst_consolequit.moc"
