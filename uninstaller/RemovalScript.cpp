/*
 * Checks and runs a removal script at a given path. refusal() resolves the path to its real
 * location, then checks the file and each folder above it up to "/". It returns the first reason
 * not to run, or an empty string. run() calls refusal() first, then starts /bin/sh on the resolved
 * path with a small fixed environment, waits for it to start and then to finish, and keeps its
 * standard output for output().
 */
#include "RemovalScript.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool trustedOwner(const struct stat &st)
{
    // The real user id of this process, so a file owned by root or by the user who ran the
    // uninstaller passes.
    return st.st_uid == 0 || st.st_uid == getuid();
}

// A folder others may write to is still safe when the sticky bit keeps them from renaming
// or removing what is not theirs, and root owns it (/tmp).
bool trustedFolder(const struct stat &st)
{
    if (!trustedOwner(st))
        return false;
    // Example: mode 0755 passes here; a root-owned 1777 folder passes through the sticky bit
    // below; a user-owned 0777 folder fails.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    return (st.st_mode & S_ISVTX) && st.st_uid == 0;
}

} // namespace

RemovalScript::RemovalScript(const QString &path)
    : m_path(path)
{
}

QString RemovalScript::refusal() const
{
    // Symlinks and ".." are resolved first, so the checks apply to the file that will really run;
    // empty when nothing exists at the path.
    const QString real = QFileInfo(m_path).canonicalFilePath();
    if (real.isEmpty())
        return QStringLiteral("no script at ") + m_path;
    struct stat st;
    if (::stat(QFile::encodeName(real).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return real + QStringLiteral(" is not a regular file");
    if (!trustedOwner(st))
        return real + QStringLiteral(" belongs to another user");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return real + QStringLiteral(" is writable by others");
    QString folder = QFileInfo(real).path();
    // Walks upwards: for "/usr/lib/x/deleteFile" it checks "/usr/lib/x", "/usr/lib", "/usr", then
    // "/".
    for (;;) {
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !trustedFolder(st))
            return QStringLiteral("the folder ") + folder + QStringLiteral(" is not safe");
        if (folder == QLatin1String("/"))
            break;
        // QFileInfo("/usr").path() is "/", so every walk ends at the root check above.
        folder = QFileInfo(folder).path();
    }
    return QString();
}

int RemovalScript::run(int waitMs)
{
    const QString why = refusal();
    if (!why.isEmpty()) {
        qWarning() << "Removal script refused:" << why;
        return -1;
    }
    const QString real = QFileInfo(m_path).canonicalFilePath();
    // Made with no parent, so it can be left alive after a timed-out wait.
    auto *process = new QProcess;
    // Starts empty: only the variables inserted below reach the script.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), QDir::homePath());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    const QByteArray stateHome = qgetenv("XDG_STATE_HOME");
    // The user's own folders, when moved, so the script removes the right ones.
    if (!dataHome.isEmpty())
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromLocal8Bit(dataHome));
    if (!configHome.isEmpty())
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromLocal8Bit(configHome));
    if (!cacheHome.isEmpty())
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromLocal8Bit(cacheHome));
    if (!stateHome.isEmpty())
        environment.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromLocal8Bit(stateHome));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(QStringLiteral("/"));
    // The file is passed to sh as an argument, so it needs no execute bit.
    process->start(QStringLiteral("/bin/sh"), { real });
    if (!process->waitForStarted()) {
        qWarning() << "Removal script could not start:" << process->errorString();
        delete process;
        return -1;
    }
    if (!process->waitForFinished(waitMs)) {
        // Left to finish: the process object is let go without being destroyed, as
        // destroying it would kill the script half-way.
        qWarning() << "Removal script still running after" << waitMs << "ms; left to finish";
        process->closeReadChannel(QProcess::StandardOutput);
        return -1;
    }
    m_output = process->readAllStandardOutput();
    qDebug() << "Osacript result" << m_output;
    // A crash yields -1, the same value as a refusal or a timeout.
    const int status = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    qDebug() << "Removal script exit code" << status;
    delete process;
    return status;
}
