#include "platform/SingleInstanceGuard.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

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

} // namespace

QString SingleInstanceGuard::folderPath()
{
    // The session's runtime folder is the user's alone; it is only taken when it is theirs.
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        const QFileInfo info(runtime);
        if (info.isDir() && info.ownerId() == ::geteuid())
            return QDir::cleanPath(runtime);
    }
    // No session folder (a plain su or ssh login): one in the user's own cache folder.
    QString cache = QFile::decodeName(qgetenv("XDG_CACHE_HOME"));
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = QDir::cleanPath(cache + QStringLiteral("/OrvelHub"));
    if (!QDir().mkpath(folder))
        return QString();
    const QFileInfo info(folder);
    if (info.ownerId() != ::geteuid())
        return QString();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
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

bool SingleInstanceGuard::notifyOwner()
{
    if (!m_otherRunning)
        return false;
    return writeByte(m_notificationPath, '1', false);
}

bool SingleInstanceGuard::takeNotification()
{
    if (!m_lock)
        return false;
    QFile file(m_notificationPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray first = file.read(1);
    file.close();
    if (first.isEmpty() || first.at(0) == '0')
        return false;
    writeByte(m_notificationPath, '0', false);
    return true;
}

void SingleInstanceGuard::release()
{
    if (!m_lock)
        return;
    QFile::remove(m_notificationPath);
    m_lock->unlock();
    m_lock.reset();
}
