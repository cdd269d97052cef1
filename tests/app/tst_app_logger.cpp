// The log: line format, level filter, one run per file with the run before kept beside it,
// owner-only mode, redaction, whole lines when many threads write at once, and the line of a
// fatal error, which no filter keeps from the terminal and the file.
#include "../StderrCapture.h"
#include "app/QrvLogger.h"
#include "device/LogRedactor.h"
#include "platform/LogFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcPlatform, "qt.qpa.xcb")

const char kFatalChild[] = "ORVEL_LOGGER_FATAL_CHILD";
const char kEndingChild[] = "ORVEL_LOGGER_ENDING_CHILD";
const char kRunSecret[] = "hubtoken-fedcba9876543210";

// The child: the log opened with `levels` (or not yet: "held"), a warning as the platform
// plug-in raises one, then a fatal error, which ends the process.
int runFatalChild(const QString &path, const QByteArray &levels)
{
    if (levels == "held")
        QrvLogger::holdUntilOpen();
    else if (!QrvLogger::openLogger(path, QString::fromUtf8(levels)))
        return 2;
    qCWarning(lcPlatform) << "could not connect to display";
    qDebug("held-debug");
    qFatal("the-fatal-line");
    return 0;
}

// Says its last words from its destructor, as a library's static object does while the
// process ends.
struct LastWords {
    ~LastWords() { qWarning().noquote() << "last words ws://127.0.0.1/?token=query-secret" << kRunSecret; }
};

// The child: made before the log and the redactor (so it is destroyed after whatever they
// made), it speaks once they were used and static objects are being destroyed.
int runEndingChild(const QString &path)
{
    static LastWords lastWords;
    LogRedactor::addSecret(QString::fromLatin1(kRunSecret));
    if (!QrvLogger::openLogger(path, QStringLiteral("warning")))
        return 2;
    qWarning().noquote() << "first words ws://127.0.0.1/?token=query-secret" << kRunSecret;
    return 0;
}

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestLogger : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        QrvLogger::closeLogger();
        qInstallMessageHandler(nullptr);
    }

    void levelFilterDecidesFileAndStderr_data()
    {
        QTest::addColumn<QString>("levels");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("empty filter: info only") << QString() << QStringList { "Info" };
        QTest::newRow("debug") << "debug" << QStringList { "Debug", "Info" };
        QTest::newRow("warning and critical") << "warning,critical" << QStringList { "Warning", "Critical", "Info" };
        QTest::newRow("all") << "debug|warning|critical" << QStringList { "Debug", "Warning", "Critical", "Info" };
        QTest::newRow("case-sensitive") << "DEBUG,Warning" << QStringList { "Info" };
    }
    void levelFilterDecidesFileAndStderr()
    {
        QFETCH(QString, levels);
        QFETCH(QStringList, tags);
        QTemporaryDir dir;
        const QString path = dir.filePath("QuorvexORVELApp.log");
        QVERIFY(QrvLogger::openLogger(path, levels));
        StderrCapture capture(dir.filePath("stderr"));
        qDebug("d-line");
        qWarning("w-line");
        qCritical("c-line");
        qInfo("i-line");
        const QString err = QString::fromUtf8(capture.take());
        QrvLogger::closeLogger();

        const QStringList lines = fileLines(path);
        // The first line reports the filter itself, and without one how to widen it.
        QVERIFY2(lines.value(0).endsWith("[Info] App Log output filter: "
                     + (levels.isEmpty() ? QStringLiteral("info and fatal only (the \"LogLevels\" setting, key "
                                                          "\"ORVEL Configuration.LogLevels\" of "
                                                          "ORVEL_Configuration.plist in the settings folder, adds "
                                                          "debug, warning, critical)")
                                         : levels)),
            qPrintable(lines.value(0)));
        QStringList seen;
        const QRegularExpression format(R"(^\[\d\d:\d\d:\d\d \d\d\d\] \[(\w+)\] (\w)-line$)");
        for (const QString &line : lines.mid(1)) {
            const QRegularExpressionMatch match = format.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            seen << match.captured(1);
            QVERIFY2(err.contains(QStringLiteral("]  %1: %2-line\n").arg(match.captured(1), match.captured(2))),
                qPrintable(err));
        }
        QCOMPARE(seen, tags);
        QCOMPARE(err.count(QStringLiteral("-line")), tags.size());
    }

    // Lines raised before the log opens (the settings store reads its file first) pass the
    // filter the settings name, once, on the terminal and in the file; a run that ends before
    // its log opens still tells what the default filter keeps.
    void linesBeforeTheLogOpenFollowItsFilter_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("levels");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("default filter") << true << QString() << QStringList { "early-i", "late-i" };
        QTest::newRow("debug filter") << true << "debug" << QStringList { "early-d", "early-i", "late-i" };
        QTest::newRow("ends unopened") << false << QString() << QStringList { "early-i" };
    }
    void linesBeforeTheLogOpenFollowItsFilter()
    {
        QFETCH(bool, opens);
        QFETCH(QString, levels);
        QFETCH(QStringList, told);
        QTemporaryDir dir;
        const QString path = dir.filePath("QuorvexORVELApp.log");
        StderrCapture capture(dir.filePath("stderr"));
        QrvLogger::holdUntilOpen();
        qDebug("early-d");
        qInfo("early-i");
        if (opens) {
            QVERIFY(QrvLogger::openLogger(path, levels));
            qInfo("late-i");
        }
        QrvLogger::closeLogger();
        const QString err = QString::fromUtf8(capture.take());
        QStringList onTerminal;
        for (const QString &line : err.split('\n', Qt::SkipEmptyParts))
            if (line.contains("-"))
                onTerminal << line.section(": ", 1);
        QCOMPARE(onTerminal, told);
        if (!opens)
            return;
        QStringList inFile;
        for (const QString &line : fileLines(path).mid(1))
            inFile << line.section("] ", 2);
        QCOMPARE(inFile, told);
    }

    // What a started program prints is kept in the file, off the terminal; our own line about
    // it goes to both.
    void programOutputStaysInTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("QuorvexORVELApp.log");
        QVERIFY(QrvLogger::openLogger(path, QString()));
        StderrCapture capture(dir.filePath("stderr"));
        qCInfo(lcProgramOutput) << "program says";
        qInfo() << "we say";
        const QString err = QString::fromUtf8(capture.take());
        QrvLogger::closeLogger();
        QVERIFY2(!err.contains("program says") && err.contains("we say"), qPrintable(err));
        const QString all = fileLines(path).join('\n');
        QVERIFY(all.contains("[Info] program says") && all.contains("[Info] we say"));
    }

    void eachRunStartsAFreshOwnerOnlyFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("QuorvexORVELApp.log");
        const QString previous = dir.filePath("QuorvexORVELApp.previous.log");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("a line of the previous run\n");
            old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
        }
        QVERIFY(QrvLogger::openLogger(path, QString()));
        qInfo("this run");
        QrvLogger::closeLogger();
        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(1).endsWith("[Info] this run"));
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        QCOMPARE(QFile(path).permissions(), ownerOnly);
        // The run before stays beside it, whole and no longer readable by others: a crash is
        // still in the log after the restart that follows it.
        QCOMPARE(fileLines(previous), QStringList { "a line of the previous run" });
        QCOMPARE(QFile(previous).permissions(), ownerOnly);

        // One previous run is kept, not a growing row of files.
        QVERIFY(QrvLogger::openLogger(path, QString()));
        qInfo("the next run");
        QrvLogger::closeLogger();
        QVERIFY(fileLines(previous).value(1).endsWith("[Info] this run"));
        QVERIFY(fileLines(path).value(1).endsWith("[Info] the next run"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    void unopenableFileLeavesDefaultOutput()
    {
        QTemporaryDir dir;
        QVERIFY(!QrvLogger::openLogger(dir.filePath("missing-folder/x.log"), "debug"));
        QVERIFY(!QrvLogger::isOpen());
    }

    void secretsNeverReachTheLog()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("QuorvexORVELApp.log");
        const QString token = QStringLiteral("hubtoken-0123456789abcdef0123456789abcdef");
        LogRedactor::addSecret(token);
        QVERIFY(QrvLogger::openLogger(path, "debug"));
        StderrCapture capture(dir.filePath("stderr"));
        qInfo().noquote() << "ws://127.0.0.1:1234/?token=" + token;
        qDebug().noquote() << "GET http://127.0.0.1/callback?state=1&token=abc-secret-value";
        const QByteArray err = capture.take();
        QrvLogger::closeLogger();
        const QString all = fileLines(path).join('\n');
        QVERIFY(!all.contains(token));
        QVERIFY(!all.contains("abc-secret-value"));
        QVERIFY(!err.contains(token.toUtf8()));
        QVERIFY(all.contains(LogRedactor::kMask));
    }

    // A fatal error ends the run: its line reaches the terminal and the log whatever the filter,
    // and a run that ends so before its log opens prints what it held as Qt itself would (the
    // platform plug-in's reason why no window can open).
    // A log file that cannot grow (its disk full: here the kernel's limit on a file's size, which
    // stops a write the same way) says so once on the terminal, where the lines go on.
    void logFileThatCannotGrowIsToldOnTheTerminal()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("QuorvexORVELApp.log");
        QVERIFY(QrvLogger::openLogger(path, QString()));
        // Larger than what the terminal's capture gets, which the limit also holds.
        for (int i = 0; i < 40; ++i)
            qInfo("filler line %d of the log before its disk fills up .......................", i);
        StderrCapture capture(dir.filePath("stderr"));
        rlimit before {};
        ::getrlimit(RLIMIT_FSIZE, &before);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit full { rlim_t(QFileInfo(path).size()), before.rlim_max };
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &full), 0);
        qInfo("first-after");
        qInfo("second-after");
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
        const QString err = QString::fromUtf8(capture.take());
        QrvLogger::closeLogger();

        QCOMPARE(err.count("the log file cannot grow (File too large)"), 1);
        QVERIFY2(
            err.indexOf("cannot grow") > err.indexOf("first-after") && err.contains("second-after"), qPrintable(err));
        QVERIFY(!fileLines(path).join('\n').contains("first-after"));
    }

    void fatalLineIsAlwaysTold_data()
    {
        QTest::addColumn<QByteArray>("levels"); // "held": the log does not open
        QTest::addColumn<QStringList>("onTerminal");
        QTest::addColumn<QStringList>("inFile");
        QTest::newRow("filter without fatal")
            << QByteArray("debug,warning,critical") << QStringList { "Fatal: the-fatal-line (" }
            << QStringList { "[Warning] could not connect to display", "[Debug] held-debug", "[Fatal] the-fatal-line" };
        QTest::newRow("default filter") << QByteArray() << QStringList { "Fatal: the-fatal-line (" }
                                        << QStringList { "[Fatal] the-fatal-line" };
        QTest::newRow("ends before the log opens")
            << QByteArray("held")
            << QStringList { "\nqt.qpa.xcb: could not connect to display\n", "\nheld-debug\n", "\nthe-fatal-line\n" }
            << QStringList();
    }
    void fatalLineIsAlwaysTold()
    {
        QFETCH(QByteArray, levels);
        QFETCH(QStringList, onTerminal);
        QFETCH(QStringList, inFile);
        QTemporaryDir dir;
        const QString path = dir.filePath("QuorvexORVELApp.log");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kFatalChild, levels.isEmpty() ? QStringLiteral("-") : QString::fromUtf8(levels));
        env.insert("ORVEL_LOGGER_PATH", path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QString err = "\n" + QString::fromLocal8Bit(child.readAllStandardError());
        for (const QString &text : onTerminal)
            QVERIFY2(err.contains(text), qPrintable(text + " not in:" + err));
        const QString all = fileLines(path).join('\n');
        for (const QString &text : inFile)
            QVERIFY2(all.contains(text), qPrintable(text + " not in:\n" + all));
        QVERIFY(levels != "held" || !QFile::exists(path));
    }

    // Lines raised while the process ends, after static objects were destroyed, still reach the
    // terminal and the file, masked: the run ends as it would have.
    void linesWhileTheProcessEndsAreToldMasked()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("QuorvexORVELApp.log");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kEndingChild, path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(60000));
        const QString err = QString::fromUtf8(child.readAllStandardError());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QString all = fileLines(path).join('\n');
        for (const QString &said : { err, all }) {
            QVERIFY2(said.contains("first words") && said.contains("last words"), qPrintable(said));
            QVERIFY2(!said.contains("query-secret") && !said.contains(kRunSecret), qPrintable(said));
        }
    }

    void linesStayWholeUnderManyThreads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("QuorvexORVELApp.log");
        QVERIFY(QrvLogger::openLogger(path, QString()));
        StderrCapture capture(dir.filePath("stderr"));
        constexpr int kThreads = 8;
        constexpr int kLines = 200;
        QList<QThread *> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads << QThread::create([t] {
                for (int i = 0; i < kLines; ++i)
                    qInfo("thread %d line %d end", t, i);
            });
            threads.last()->start();
        }
        for (QThread *thread : threads) {
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        capture.take();
        QrvLogger::closeLogger();
        const QStringList lines = fileLines(path).mid(1);
        QCOMPARE(lines.size(), kThreads * kLines);
        const QRegularExpression whole(R"(^\[[\d: ]+\] \[Info\] thread \d+ line \d+ end$)");
        for (const QString &line : lines)
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    }
};

int main(int argc, char **argv)
{
    // The filter under test decides the debug lines, not the test runner's logging rules.
    qunsetenv("QT_LOGGING_RULES");
    if (qEnvironmentVariableIsSet(kEndingChild))
        return runEndingChild(qEnvironmentVariable(kEndingChild));
    if (qEnvironmentVariableIsSet(kFatalChild)) {
        const QByteArray levels = qgetenv(kFatalChild);
        return runFatalChild(qEnvironmentVariable("ORVEL_LOGGER_PATH"), levels == "-" ? QByteArray() : levels);
    }
    QCoreApplication app(argc, argv);
    TestLogger test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_app_logger.moc"
