#include "platform/SingleInstanceGuard.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The key becomes a file name: nothing that could leave the folder.
QString fileNameOf(const QString &key)
{
    QString name = key;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    return name;
}

bool writeByte(const QString &path, char byte, bool create)
{
    const int flags = O_WRONLY | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
    if (fd < 0)
        return false;
    const bool written = ::pwrite(fd, &byte, 1, 0) == 1;
    ::close(fd);
    return written;
}

// A folder itself (no link) of this user that nobody else may enter.
bool isPrivateFolder(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

} // namespace

QString SingleInstanceGuard::folderPath()
{
    const QString base = qEnvironmentVariable("ORVEL_INSTANCE_BASE");
    if (QDir::isAbsolutePath(base))
        return folderPathIn(QString(), base);
    return folderPathIn(QStringLiteral("/run/user"), QStringLiteral("/tmp"));
}

QString SingleInstanceGuard::folderPathIn(const QString &runtimeRoot, const QString &sharedRoot)
{
    const QString uid = QString::number(::geteuid());
    // Present while the user has any session, whichever session started this copy.
    if (!runtimeRoot.isEmpty()) {
        const QString runtime = QDir::cleanPath(runtimeRoot + QLatin1Char('/') + uid);
        if (isPrivateFolder(runtime))
            return runtime;
    }
    // No login manager's folder: one in the shared folder, which another user may have
    // made first, so only a private folder of this user counts.
    const QString folder = QDir::cleanPath(sharedRoot + QStringLiteral("/orvelhub-") + uid);
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) == 0)
        ::chmod(path.constData(), 0700); // whatever the umask took away
    if (isPrivateFolder(folder))
        return folder;
    qWarning() << "[SingleInstanceGuard] not a private folder of this user:" << folder;
    return QString();
}

SingleInstanceGuard::SingleInstanceGuard(const QString &key)
{
    const QString folder = folderPath();
    if (folder.isEmpty()) {
        qDebug() << "Unable to create single instance.";
        return;
    }
    const QString name = fileNameOf(key);
    m_lockPath = folder + QLatin1Char('/') + name + QStringLiteral(".lock");
    m_notificationPath = folder + QLatin1Char('/') + name + QStringLiteral(".notify");
    auto lock = std::make_unique<QLockFile>(m_lockPath);
    // Only a live owner counts: a lock whose process is gone is stale at once.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        m_otherRunning = lock->error() == QLockFile::LockFailedError;
        if (!m_otherRunning)
            qDebug() << "Unable to create single instance." << m_lockPath;
        else if (!lock->getLockInfo(&m_ownerPid, nullptr, nullptr))
            m_ownerPid = 0;
        return;
    }
    m_lock = std::move(lock);
    if (!writeByte(m_notificationPath, '0', true))
        qDebug() << "Unable to create single instance." << m_notificationPath;
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

namespace {

char readByte(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray first = file.read(1);
    return first.isEmpty() ? 0 : first.at(0);
}

} // namespace

bool SingleInstanceGuard::notifyOwner()
{
    if (!m_otherRunning)
        return false;
    // Showing a window that is about to close would not help anybody.
    if (readByte(m_notificationPath) == '2')
        return true;
    return writeByte(m_notificationPath, '1', false);
}

bool SingleInstanceGuard::askOwnerToQuit()
{
    if (!m_otherRunning)
        return false;
    return writeByte(m_notificationPath, '2', false);
}

bool SingleInstanceGuard::ownerRuns() const
{
    if (m_ownerPid <= 0)
        return false;
    if (::kill(pid_t(m_ownerPid), 0) != 0 && errno == ESRCH)
        return false;
    // "pid (name) state ...": a zombie has ended, whatever its parent does.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_ownerPid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    const int end = fields.lastIndexOf(')');
    return end < 0 || fields.mid(end + 2, 1) != "Z";
}

SingleInstanceGuard::Request SingleInstanceGuard::takeNotification()
{
    if (!m_lock)
        return NoRequest;
    const char byte = readByte(m_notificationPath);
    if (byte != '1' && byte != '2')
        return NoRequest;
    writeByte(m_notificationPath, '0', false);
    return byte == '2' ? QuitRequest : ShowRequest;
}

void SingleInstanceGuard::release()
{
    if (!m_lock)
        return;
    QFile::remove(m_notificationPath);
    m_lock->unlock();
    m_lock.reset();
}
