#include "app/QrvLogger.h"

#include "device/LogRedactor.h"
#include "platform/DisplayLoss.h"
#include "platform/LogFolder.h"
#include "platform/SingleInstanceGuard.h"
#include "settings/CommonSettingController.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QList>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Lines raised before the filter is known (the settings store reads its file before the log
// opens): held, then told once the filter decides, so the default filter holds from the start.
struct HeldLine {
    QtMsgType type;
    QByteArray time;
    QByteArray text;
    bool fileOnly;
    QByteArray category;
};
constexpr int kHeldLines = 500;

// Everything the handler uses. Made once and never destroyed: lines still come while the
// process ends (a library's static destructor warns, Qt ends a run whose display went away),
// after every static object has gone. The file is written through its descriptor, byte for
// byte, so no text codec (which Qt deletes at exit) is needed.
struct LogState {
    // One lock for the file and the filter: messages come from every thread. It is recursive so
    // that a message raised while a line is written cannot dead-lock the thread.
    std::recursive_mutex lock;
    int fd = -1;
    QString levels;
    bool holding = false;
    QList<HeldLine> held;
    // The file stopped taking lines (a full disk): said once on the terminal.
    bool fileStuck = false;
};

std::atomic<QrvLogger::DisplayLostEnd> g_displayLostEnd { nullptr };

LogState &state()
{
    static LogState *const kState = new LogState;
    return *kState;
}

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

// The whole line at once, so that lines of other threads (and processes) never cut into it.
// False, with errno set, when the file took less.
bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// "[hh:mm:ss zzz] " of now, from the C library alone: Qt's locale data may be gone at exit.
QByteArray timeStamp()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    ::localtime_r(&now.tv_sec, &local);
    char text[32];
    std::snprintf(text, sizeof text, "[%02d:%02d:%02d %03d] ", local.tm_hour, local.tm_min, local.tm_sec,
        int(now.tv_nsec / 1000000));
    return QByteArray(text);
}

// Caller holds the lock.
void tell(QtMsgType type, const QByteArray &time, const QByteArray &text, const char *where = "", bool fileOnly = false)
{
    LogState &s = state();
    if (!passes(type, s.levels))
        return;
    if (!fileOnly)
        fprintf(stderr, "%s %s: %s%s\n", time.constData(), levelName(type), text.constData(), where);
    if (s.fd >= 0 && !writeAll(s.fd, time + '[' + levelName(type) + "] " + text + '\n') && !s.fileStuck) {
        // The terminal is then the only place the run's lines reach (a full disk also keeps the
        // settings from being saved: their notice says so).
        s.fileStuck = true;
        fprintf(stderr, "%s Info: the log file cannot grow (%s): the lines after this one reach the terminal only\n",
            time.constData(), std::strerror(errno));
    }
}

// Caller holds the lock.
void releaseHeld()
{
    LogState &s = state();
    s.holding = false;
    const QList<HeldLine> held = std::exchange(s.held, {});
    for (const HeldLine &line : held)
        tell(line.type, line.time, line.text, "", line.fileOnly);
}

// Caller holds the lock. The run ends before its log opened (Qt found no window system, say):
// everything held goes to the terminal as Qt itself prints it, unfiltered, because those lines
// are all there is to tell why.
void tellHeldAsQtWould(const char *category, const QByteArray &fatalText)
{
    LogState &s = state();
    s.holding = false;
    const QList<HeldLine> held = std::exchange(s.held, {});
    for (const HeldLine &line : held) {
        if (line.fileOnly)
            continue;
        const QMessageLogContext context(nullptr, 0, nullptr, line.category.constData());
        fprintf(
            stderr, "%s\n", qFormatLogMessage(line.type, context, QString::fromUtf8(line.text)).toUtf8().constData());
    }
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    fprintf(stderr, "%s\n", qFormatLogMessage(QtFatalMsg, context, QString::fromUtf8(fatalText)).toUtf8().constData());
    fflush(stderr);
}

// Caller holds the lock. A new file at `path`, the one there before kept beside it; -1 when
// it cannot be made.
int openFresh(const QString &path)
{
    // Only this run's lines, in a file only the user may read. The run before is kept beside
    // it, one file, so a crash's log survives the restart.
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(QrvLogger::previousLogPath(path));
    if (::rename(from.constData(), to.constData()) == 0)
        ::chmod(to.constData(), 0600);
    else
        QFile::remove(path);
    return ::open(from.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
}

// Caller holds the lock. The line ending the run, in the open log, else (a start that ends
// before its log opened) in a new log of this start's own unless another copy writes there.
void logEnd(const QByteArray &time, const QByteArray &line, const char *level)
{
    LogState &s = state();
    if (s.fd < 0) {
        const SingleInstanceGuard guard(QString::fromLatin1(SingleInstanceGuard::kOrvelHubKey));
        if (guard.otherInstanceRunning() || !LogFolder::ensureFolder())
            return;
        s.fd = openFresh(LogFolder::logFilePath());
    }
    if (s.fd >= 0)
        writeAll(s.fd, time + level + line + '\n');
}

// Caller holds the lock.
void closeFile()
{
    LogState &s = state();
    if (s.fd >= 0)
        ::close(s.fd);
    s.fd = -1;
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
    LogState &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    s.levels.clear(); // the default filter, until the settings name another
    s.holding = true;
    qInstallMessageHandler(qrvMessageOutput);
}

bool QrvLogger::openLogger(const QString &path, const QString &levels)
{
    LogState &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    closeFile();
    // Callers log what they hold.
    const int fd = openFresh(path);
    s.levels = levels;
    if (fd < 0) {
        releaseHeld();
        qCritical() << "Can not install message handler" << path;
        return false;
    }
    s.fd = fd;
    s.fileStuck = false;
    s.holding = false; // the filter line comes first, then what was held
    qInstallMessageHandler(qrvMessageOutput);
    // Says how to see more when only the info lines are kept.
    if (s.levels.isEmpty())
        qInfo().noquote() << "App Log output filter: info and fatal only (the \"LogLevels\" setting, key "
                             "\"ORVEL Configuration.LogLevels\" of ORVEL_Configuration.plist in the settings folder, "
                             "adds debug, warning, critical)";
    else
        qInfo().noquote() << "App Log output filter: " + s.levels;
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
    LogState &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    // A run that ends before its log opened (a second copy) still tells what passes the
    // default filter.
    releaseHeld();
    closeFile();
}

namespace {

[[noreturn]] void endRun(const QByteArray &line, const char *level, int status)
{
    const QByteArray time = timeStamp();
    LogState &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    fprintf(stderr, "%s\n", line.constData());
    fflush(stderr);
    logEnd(time, line, level);
    ::_exit(status);
}

} // namespace

void QrvLogger::endWith(const QByteArray &line)
{
    endRun(line, "[Fatal] ", 1);
}

void QrvLogger::endOnSignal(const QByteArray &line)
{
    endRun(line, "[Info] ", 0);
}

bool QrvLogger::isOpen()
{
    LogState &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    return s.fd >= 0;
}

QString QrvLogger::levels()
{
    LogState &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    return s.levels;
}

namespace {

// Caller holds no lock.
void logLine(QtMsgType type, const QMessageLogContext &context, const QByteArray &time, const QByteArray &text)
{
    const bool fileOnly = context.category && qstrcmp(context.category, kProgramOutputCategory) == 0;

    LogState &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    if (s.holding && type != QtFatalMsg) {
        if (s.held.size() < kHeldLines)
            s.held.append({ type, time, text, fileOnly, QByteArray(context.category ? context.category : "default") });
        return;
    }
    if (type == QtFatalMsg && DisplayLoss::isPlatformPluginFatal(text)) {
        // No display to show anything on: one plain line says which, what is wrong with it and
        // how to get one. Qt's lines before it (the plug-in it could not load) and its abort
        // would only mislead.
        const DisplayLoss::Found found = DisplayLoss::look();
        if (found != DisplayLoss::Found::Usable) {
            s.held.clear();
            QrvLogger::endWith(DisplayLoss::unusableLine(found));
        }
    }
    if (type == QtFatalMsg && s.holding) {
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

} // namespace

void QrvLogger::setDisplayLostEnd(DisplayLostEnd end)
{
    g_displayLostEnd.store(end);
}

void QrvLogger::qrvMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray time = timeStamp();
    const QByteArray text = LogRedactor::redact(message).toUtf8();
    logLine(type, context, time, text);
    // Qt ends the process right after this warning: the run ends here, in order, instead.
    if (type == QtWarningMsg && DisplayLoss::isConnectionBroken(text)) {
        if (const DisplayLostEnd end = g_displayLostEnd.load())
            end();
    }
}
