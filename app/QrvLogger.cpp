#include "app/QrvLogger.h"

#include "device/LogRedactor.h"
#include "platform/LogFolder.h"
#include "settings/CommonSettingController.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QTextStream>
#include <QTime>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One lock for the file, the stream and the filter: messages come from every thread. It is
// recursive so that a message raised while a line is written cannot dead-lock the thread.
std::recursive_mutex g_lock;
QFile g_file;
std::unique_ptr<QTextStream> g_stream;
QString g_levels;

} // namespace

void QrvLogger::openLogger()
{
    LogFolder::ensureFolder();
    QString levels;
    CommonSettingController::getInstance()->getLogLevels(levels);
    openLogger(LogFolder::logFilePath(), levels);
}

bool QrvLogger::openLogger(const QString &path, const QString &levels)
{
    qDebug().noquote() << Q_FUNC_INFO << path;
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
        qCritical() << "Can not install message handler" << path;
        return false;
    }
    g_stream = std::make_unique<QTextStream>(&g_file);
    g_levels = levels;
    qInstallMessageHandler(qrvMessageOutput);
    qInfo().noquote() << "App Log output filter: " + g_levels;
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

    std::lock_guard<std::recursive_mutex> lock(g_lock);
    const char *tag = nullptr;
    switch (type) {
    case QtDebugMsg:
        if (!g_levels.contains(QLatin1String("debug")))
            return;
        fprintf(stderr, "%s Debug: %s\n", time.constData(), text.constData());
        tag = "[Debug] ";
        break;
    case QtWarningMsg:
        if (!g_levels.contains(QLatin1String("warning")))
            return;
        fprintf(stderr, "%s Warning: %s\n", time.constData(), text.constData());
        tag = "[Warning] ";
        break;
    case QtCriticalMsg:
        if (!g_levels.contains(QLatin1String("critical")))
            return;
        fprintf(stderr, "%s Critical: %s\n", time.constData(), text.constData());
        tag = "[Critical] ";
        break;
    case QtFatalMsg:
        if (!g_levels.contains(QLatin1String("fatal")))
            return;
        fprintf(stderr, "%s Fatal: %s (%s:%u, %s)\n", time.constData(), text.constData(),
            context.file ? context.file : "", context.line, context.function ? context.function : "");
        tag = "[Fatal] ";
        break;
    case QtInfoMsg:
        fprintf(stderr, "%s Info: %s\n", time.constData(), text.constData());
        tag = "[Info] ";
        break;
    }
    if (!g_stream || !tag)
        return;
    *g_stream << QString::fromUtf8(time) << tag << QString::fromLocal8Bit(text) << Qt::endl;
}
