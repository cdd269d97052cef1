#include "app/RunFolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kLockName[] = "run.lock";

// The folders of this run that exist. Never destroyed: an end may come while static objects go.
std::mutex g_ownLock;
std::vector<RunFolder *> &own()
{
    static auto *folders = new std::vector<RunFolder *>;
    return *folders;
}

QString folderPrefix()
{
    return QDir::tempPath() + QLatin1Char('/') + QCoreApplication::applicationName() + QLatin1Char('-');
}

// Empties an ended run's folder through its descriptor, so that no link is ever followed. The
// run makes files only: anything else keeps the folder.
bool removeContents(int folder)
{
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0)
            ::close(listed);
        return false;
    }
    bool emptied = true;
    while (const dirent *entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (::unlinkat(::dirfd(listing), entry->d_name, 0) != 0)
            emptied = false;
    }
    ::closedir(listing);
    return emptied;
}

} // namespace

RunFolder::RunFolder()
    : m_dir(folderPrefix() + QStringLiteral("XXXXXX"))
{
    if (!m_dir.isValid())
        return;
    {
        const std::lock_guard<std::mutex> lock(g_ownLock);
        own().push_back(this);
    }
    // Locked under another name before it takes its own: a lock file that a start sees is
    // held for as long as its run lives.
    const QByteArray fresh = QFile::encodeName(m_dir.filePath(QStringLiteral("run.lock.new")));
    const QByteArray lock = QFile::encodeName(m_dir.filePath(QLatin1String(kLockName)));
    const int fd = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::rename(fresh.constData(), lock.constData()) == 0) {
        m_lock = fd;
        return;
    }
    const int error = errno;
    qWarning().noquote() << "[RunFolder] no lock in" << m_dir.path() << "(" << std::strerror(error)
                         << "): a later start cannot tell when this run ends";
    if (fd >= 0)
        ::close(fd);
    ::unlink(fresh.constData());
}

RunFolder::~RunFolder()
{
    {
        const std::lock_guard<std::mutex> lock(g_ownLock);
        own().erase(std::remove(own().begin(), own().end(), this), own().end());
    }
    m_dir.remove();
    if (m_lock >= 0)
        ::close(m_lock);
}

int RunFolder::removeEnded()
{
    const QString prefix = folderPrefix();
    const QString base = QFileInfo(prefix).fileName();
    const QRegularExpression ours(
        QLatin1Char('^') + QRegularExpression::escape(base) + QStringLiteral("[A-Za-z0-9]{6}$"));
    const QDir tmp(QFileInfo(prefix).path());
    int removed = 0;
    const QStringList names = tmp.entryList(
        { base + QStringLiteral("??????") }, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!ours.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(tmp.filePath(name));
        const int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            continue;
        struct stat info { };
        int lock = -1;
        if (::fstat(folder, &info) == 0 && info.st_uid == ::getuid())
            lock = ::openat(folder, kLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat lockInfo { };
        // A lock that is free: its run has ended, killed or not. One held: the run lives.
        const bool ended = lock >= 0 && ::fstat(lock, &lockInfo) == 0 && S_ISREG(lockInfo.st_mode)
            && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        if (ended && removeContents(folder) && ::rmdir(path.constData()) == 0)
            ++removed;
        if (lock >= 0)
            ::close(lock);
        ::close(folder);
    }
    if (removed > 0)
        qInfo().noquote() << "[RunFolder] removed" << removed << "temporary folders of runs that ended";
    return removed;
}

void RunFolder::removeOwnNow()
{
    const std::lock_guard<std::mutex> lock(g_ownLock);
    for (RunFolder *folder : own())
        folder->m_dir.remove();
}
