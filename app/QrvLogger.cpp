#include "app/QrvLogger.h"

#include "device/LogRedactor.h"
#include "platform/LogFolder.h"
#include "settings/CommonSettingController.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QList>
#include <QTextStream>
#include <QTime>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// One lock for the file, the stream and the filter: messages come from every thread. It is
// recursive so that a message raised while a line is written cannot dead-lock the thread.
std::recursive_mutex g_lock;
QFile g_file;
std::unique_ptr<QTextStream> g_stream;
QString g_levels;
// Lines raised before the filter is known (the settings store reads its file before the log
// opens): held, then told once the filter decides, so the default filter holds from the start.
struct HeldLine {
    QtMsgType type;
    QByteArray time;
    QByteArray text;
    bool fileOnly;
    QByteArray category;
};
bool g_holding = false;
QList<HeldLine> g_held;
constexpr int kHeldLines = 500;

bool passes(QtMsgType type, const QString &levels)
{
    switch (type) {
    case QtDebugMsg:
        return levels.contains(QLatin1String("debug"));
    case QtWarningMsg:
        return levels.contains(QLatin1String("warning"));
    case QtCriticalMsg:
        return levels.contains(QLatin1String("critical"));
    case QtFatalMsg: // the program ends: its last words are never filtered
    case QtInfoMsg:
        return true;
    }
    return false;
}

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "Debug";
    case QtWarningMsg:
        return "Warning";
    case QtCriticalMsg:
        return "Critical";
    case QtFatalMsg:
        return "Fatal";
    case QtInfoMsg:
        return "Info";
    }
    return "Info";
}

// Caller holds g_lock.
void tell(QtMsgType type, const QByteArray &time, const QByteArray &text, const char *where = "", bool fileOnly = false)
{
    if (!passes(type, g_levels))
        return;
    if (!fileOnly)
        fprintf(stderr, "%s %s: %s%s\n", time.constData(), levelName(type), text.constData(), where);
    if (g_stream)
        *g_stream << QString::fromUtf8(time) << '[' << levelName(type) << "] " << QString::fromLocal8Bit(text)
                  << Qt::endl;
}

// Caller holds g_lock.
void releaseHeld()
{
    g_holding = false;
    const QList<HeldLine> held = std::exchange(g_held, {});
    for (const HeldLine &line : held)
        tell(line.type, line.time, line.text, "", line.fileOnly);
}

// Caller holds g_lock. The run ends before its log opened (Qt found no window system, say):
// everything held goes to the terminal as Qt itself prints it, unfiltered, because those lines
// are all there is to tell why.
void tellHeldAsQtWould(const char *category, const QByteArray &fatalText)
{
    g_holding = false;
    const QList<HeldLine> held = std::exchange(g_held, {});
    for (const HeldLine &line : held) {
        if (line.fileOnly)
            continue;
        const QMessageLogContext context(nullptr, 0, nullptr, line.category.constData());
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(line.type, context, QString::fromLocal8Bit(line.text))));
    }
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(QtFatalMsg, context, QString::fromLocal8Bit(fatalText))));
    fflush(stderr);
}

} // namespace

void QrvLogger::openLogger()
{
    LogFolder::ensureFolder();
    QString levels;
    CommonSettingController::getInstance()->getLogLevels(levels);
    openLogger(LogFolder::logFilePath(), levels);
}

void QrvLogger::holdUntilOpen()
{
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    g_levels.clear(); // the default filter, until the settings name another
    g_holding = true;
    qInstallMessageHandler(qrvMessageOutput);
}

bool QrvLogger::openLogger(const QString &path, const QString &levels)
{
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (g_file.isOpen())
        g_file.close();
    g_stream.reset();
    // Only this run's lines, in a file only the user may read (callers log what they hold).
    // The run before is kept beside it, one file, so a crash's log survives the restart.
    const QString previous = previousLogPath(path);
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(previous);
    if (::rename(from.constData(), to.constData()) == 0)
        ::chmod(to.constData(), 0600);
    else
        QFile::remove(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    g_file.setFileName(path);
    if (fd < 0 || !g_file.open(fd, QIODevice::WriteOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        g_levels = levels;
        releaseHeld();
        qCritical() << "Can not install message handler" << path;
        return false;
    }
    g_stream = std::make_unique<QTextStream>(&g_file);
    g_levels = levels;
    g_holding = false; // the filter line comes first, then what was held
    qInstallMessageHandler(qrvMessageOutput);
    // Says how to see more when only the info lines are kept.
    if (g_levels.isEmpty())
        qInfo().noquote() << "App Log output filter: info and fatal only (the \"LogLevels\" setting, key "
                             "\"ORVEL Configuration.LogLevels\" of ORVEL_Configuration.plist in the settings folder, "
                             "adds debug, warning, critical)";
    else
        qInfo().noquote() << "App Log output filter: " + g_levels;
    releaseHeld();
    return true;
}

QString QrvLogger::previousLogPath(const QString &path)
{
    const QLatin1String suffix(".log");
    if (path.endsWith(suffix))
        return path.left(path.size() - suffix.size()) + QStringLiteral(".previous") + suffix;
    return path + QStringLiteral(".previous");
}

void QrvLogger::closeLogger()
{
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    // A run that ends before its log opened (a second copy) still tells what passes the
    // default filter.
    releaseHeld();
    if (g_file.isOpen()) {
        if (g_stream)
            g_stream->flush();
        g_file.close();
    }
    g_stream.reset();
}

bool QrvLogger::isOpen()
{
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    return g_stream != nullptr;
}

QString QrvLogger::levels()
{
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    return g_levels;
}

void QrvLogger::qrvMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray time = QTime::currentTime().toString(QStringLiteral("[hh:mm:ss zzz] ")).toUtf8();
    const QByteArray text = LogRedactor::redact(message).toLocal8Bit();

    const bool fileOnly = context.category && qstrcmp(context.category, lcProgramOutput().categoryName()) == 0;

    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (g_holding && type != QtFatalMsg) {
        if (g_held.size() < kHeldLines)
            g_held.append({ type, time, text, fileOnly, QByteArray(context.category ? context.category : "default") });
        return;
    }
    if (type == QtFatalMsg && g_holding) {
        tellHeldAsQtWould(context.category ? context.category : "default", text);
        return;
    }
    if (type == QtFatalMsg) {
        // The program ends after this line: what was held goes first.
        releaseHeld();
        const QByteArray where = " (" + QByteArray(context.file ? context.file : "") + ':'
            + QByteArray::number(context.line) + ", " + QByteArray(context.function ? context.function : "") + ')';
        tell(type, time, text, where.constData());
        return;
    }
    tell(type, time, text, "", fileOnly);
}
