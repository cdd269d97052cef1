#include "platform/SingleInstanceGuard.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <pwd.h>
#include <sys/file.h>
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

// How long a party waits for another to finish its look at the byte: a read and a write,
// unless that process was stopped in between.
constexpr int kByteLockTries = 100;
constexpr useconds_t kByteLockPauseUs = 5000;

// Changes the byte under an exclusive lock of its file, so that nothing another party writes
// between the read and the write is lost. `briefly`: wait a little for the lock, else try
// once. False when there is no file or the lock could not be had; `seen` gets the byte read.
bool changeByte(const QString &path, bool briefly, const std::function<char(char)> &change, char *seen = nullptr)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    int tries = briefly ? kByteLockTries : 1;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || --tries <= 0) {
            ::close(fd);
            return false;
        }
        ::usleep(kByteLockPauseUs);
    }
    char byte = 0;
    if (::pread(fd, &byte, 1, 0) != 1)
        byte = 0;
    if (seen)
        *seen = byte;
    const char next = change(byte);
    const bool written = next == byte || ::pwrite(fd, &next, 1, 0) == 1;
    ::close(fd); // and with it the lock
    return written;
}

// The owner's fresh byte: "0", whatever an earlier owner left. 0, else the error that kept it
// from being made (a folder or a pipe at its name cannot hold it).
int resetByte(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    for (int tries = kByteLockTries; ::flock(fd, LOCK_EX | LOCK_NB) != 0 && tries > 0; --tries)
        ::usleep(kByteLockPauseUs);
    const char byte = '0';
    const bool written = ::fchmod(fd, 0600) == 0 && ::pwrite(fd, &byte, 1, 0) == 1 && ::ftruncate(fd, 1) == 0;
    const int error = written ? 0 : errno;
    ::close(fd);
    return error;
}

QString errorText(int error)
{
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("unknown error");
}

QString modeText(mode_t mode)
{
    return QString::number(mode & 07777, 8).rightJustified(4, QLatin1Char('0'));
}

// Why the folder is not one this user alone may change (empty: it is): it must be a folder of
// this user (not a link), mode 0700.
QString whyNotPrivate(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        return S_ISLNK(info.st_mode) ? QStringLiteral("a link, not a folder") : QStringLiteral("not a folder");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user (uid %1)").arg(info.st_uid);
    if ((info.st_mode & 0777) != 0700)
        return QStringLiteral("others may use it (mode %1)").arg(modeText(info.st_mode));
    return QString();
}

// Why another user could rename the folder away or put another in its place (empty: nobody
// can): one of the folders it lies in is another user's, or open to others without the
// sticky bit that keeps them from what is not theirs.
QString whyOpenAbove(const QString &path)
{
    QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QStringLiteral("its parent folder cannot be read");
    for (;;) {
        struct stat info = {};
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
            return folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        const bool trustedOwner = info.st_uid == 0 || info.st_uid == ::geteuid();
        const bool openToOthers = info.st_mode & (S_IWGRP | S_IWOTH);
        if (!trustedOwner || (openToOthers && !(info.st_mode & S_ISVTX)))
            return folder
                + QStringLiteral(" may be changed by other users (uid %1, mode %2)")
                      .arg(info.st_uid)
                      .arg(modeText(info.st_mode));
        if (folder == QLatin1String("/"))
            return QString();
        folder = QFileInfo(folder).path();
    }
}

// Why the folder could not be made in its parent (mkdir's `error`): what stands in the way there
// when the parent says it (another user's, a link to nowhere, no folder), else the error itself.
QString whyNotMade(const QString &path, int error)
{
    const QString parent = QFileInfo(path).path();
    const QString cannot = QStringLiteral("it cannot be made (%1)").arg(errorText(error));
    struct stat info = {};
    if (::lstat(QFile::encodeName(parent).constData(), &info) != 0)
        return cannot + QStringLiteral(": ") + parent + QStringLiteral(" is missing");
    if (S_ISLNK(info.st_mode)) {
        const QString target = QFile::symLinkTarget(parent);
        struct stat followed = {};
        if (::stat(QFile::encodeName(parent).constData(), &followed) != 0)
            return cannot + QStringLiteral(": ") + parent + QStringLiteral(" is a link to ") + target
                + QStringLiteral(", which is missing");
        if (!S_ISDIR(followed.st_mode))
            return cannot + QStringLiteral(": ") + parent + QStringLiteral(" is a link to ") + target
                + QStringLiteral(", which is not a folder");
        info = followed;
    } else if (!S_ISDIR(info.st_mode)) {
        return cannot + QStringLiteral(": ") + parent + QStringLiteral(" is not a folder");
    }
    if (info.st_uid != ::geteuid())
        return cannot + QStringLiteral(": ") + parent
            + QStringLiteral(" belongs to another user (uid %1, mode %2)").arg(info.st_uid).arg(modeText(info.st_mode));
    return cannot;
}

// A folder of the guard's own, made when missing; empty (and the log says why) when it is not
// this user's private folder or other users could change what it lies in.
QString ownFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    int madeError = 0;
    if (::mkdir(native.constData(), 0700) == 0)
        ::chmod(native.constData(), 0700); // whatever the umask took away
    else if (errno != EEXIST)
        madeError = errno;
    struct stat info = {};
    // Not there because it could not be made: that is the reason, not its absence.
    QString why
        = madeError && ::lstat(native.constData(), &info) != 0 ? whyNotMade(path, madeError) : whyNotPrivate(path);
    if (why.isEmpty())
        why = whyOpenAbove(path);
    if (why.isEmpty())
        return path;
    qInfo().noquote() << "[SingleInstanceGuard] not a private folder of this user:" << path << "-" << why;
    return QString();
}

// The user's home as the password database has it, whatever this session's $HOME says.
QString accountHome()
{
    struct passwd entry = {};
    struct passwd *found = nullptr;
    QByteArray buffer(16384, '\0');
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), size_t(buffer.size()), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return QFile::decodeName(found->pw_dir);
    return QDir::homePath();
}

// A home folder may be shared by several machines: each has its own guard.
QString hostPart()
{
    QString host = QSysInfo::machineHostName();
    for (QChar &c : host) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    }
    return host.isEmpty() || host.startsWith(QLatin1Char('.')) ? QStringLiteral("localhost") : host;
}

// Whether the guard can be held in a folder that is the user's private one: a place where it
// cannot (its lock or request byte cannot be made there) passes to the next.
using Holds = std::function<bool(const QString &folder)>;

bool anyFolder(const QString &)
{
    return true;
}

// The first place that is the user's private folder and holds the guard; empty when none.
QString findIn(const QString &runtimeRoot, const QString &home, const Holds &holds)
{
    const QString uid = QString::number(::geteuid());
    // Present while the user has any session, whichever session started this copy.
    bool passedOver = false;
    if (!runtimeRoot.isEmpty()) {
        const QString runtime = QDir::cleanPath(runtimeRoot + QLatin1Char('/') + uid);
        if (whyNotPrivate(runtime).isEmpty()) {
            if (holds(runtime))
                return runtime;
            passedOver = true;
        }
    }
    // No login manager's folder: one in the user's home, which no other user may make first
    // (a shared folder such as /tmp lets anybody take the name).
    if (!QDir::isAbsolutePath(home)) {
        qInfo() << "[SingleInstanceGuard] no home folder for the guard";
        return QString();
    }
    // The cache folder may be another's (made by a program run with sudo) or the name there a
    // link: then the home's configuration folder, where the settings folder lies by default
    // (never $XDG_CONFIG_HOME: every session must find the same folder), and last the home
    // itself. Each start walks the same list, so every copy finds the same folder.
    const QString name = QStringLiteral("orvelhub-") + hostPart();
    const QString cleanHome = QDir::cleanPath(home);
    const QStringList places { QDir::cleanPath(cleanHome + QStringLiteral("/.cache/") + name),
        QDir::cleanPath(cleanHome + QStringLiteral("/.config/") + name),
        QDir::cleanPath(cleanHome + QStringLiteral("/.") + name) };
    for (const QString &place : places) {
        const QString parent = QFileInfo(place).path();
        if (parent != cleanHome) {
            const QByteArray native = QFile::encodeName(parent);
            if (::mkdir(native.constData(), 0700) == 0)
                ::chmod(native.constData(), 0700);
        }
        const QString folder = ownFolder(place);
        if (folder.isEmpty())
            continue;
        if (!holds(folder)) {
            passedOver = true;
            continue;
        }
        if (place != places.first() || passedOver)
            qInfo().noquote() << "[SingleInstanceGuard] the guard lies in" << folder;
        return folder;
    }
    return QString();
}

QString find(const Holds &holds)
{
    const QString base = qEnvironmentVariable("ORVEL_INSTANCE_BASE");
    if (QDir::isAbsolutePath(base)) {
        const QString folder
            = ownFolder(QDir::cleanPath(base + QStringLiteral("/orvelhub-") + QString::number(::geteuid())));
        if (!folder.isEmpty() && holds(folder))
            return folder;
        // Another user's folder there must not switch the guard off: the run's home has one.
        qInfo().noquote() << "[SingleInstanceGuard] the guard lies in the home folder instead";
        return findIn(QString(), QDir::homePath(), holds);
    }
    return findIn(QStringLiteral("/run/user"), accountHome(), holds);
}

// Why nothing but a lock file may stand at the lock's name (empty: nothing, or a file): a folder,
// link or pipe there never becomes one, and a pipe would hold the look at its contents for good.
QString whyNoLockAt(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return QString();
    const QString what = S_ISDIR(info.st_mode) ? QStringLiteral("a folder")
        : S_ISLNK(info.st_mode)                ? QStringLiteral("a link")
        : S_ISFIFO(info.st_mode)               ? QStringLiteral("a pipe")
                                               : QStringLiteral("no file");
    return QStringLiteral("its lock %1 is %2").arg(path, what);
}

// What QLockFile wrote in a lock, one a line: its owner's process number, program name, host
// name, host id and boot id.
struct LockRecord {
    qint64 pid = 0;
    QByteArray program;
    QByteArray host;
    QByteArray hostId;
    QByteArray bootId;
};

// A lock holds a few short lines: more is no lock of QLockFile's.
constexpr qint64 kLockRecordMax = 4096;

// The record in `fd`, read once with a cap; false when the file holds none (yet).
bool readLockRecord(int fd, LockRecord &record)
{
    QByteArray bytes(int(kLockRecordMax) + 1, '\0');
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t read = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += read;
    }
    if (got > kLockRecordMax)
        return false;
    bytes.truncate(int(got));
    // Written in one go, the number ended by its line's end: a shorter file is still being made.
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 2)
        return false;
    bool ok = false;
    record.pid = lines.at(0).toLongLong(&ok);
    record.program = lines.value(1);
    record.host = lines.value(2);
    record.hostId = lines.value(3);
    record.bootId = lines.value(4);
    return ok && record.pid > 0;
}

// The file name of the program process `pid` runs; "/" when it cannot be told (a zombie, a
// process gone meanwhile), which names no program; empty without /proc, where nothing is known.
QString programOf(qint64 pid)
{
    if (!QFileInfo::exists(QStringLiteral("/proc/self/exe")))
        return QString();
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (target.isEmpty())
        return QStringLiteral("/");
    const QLatin1String deleted(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return QFileInfo(target).fileName();
}

// Why the owner the record names is gone, as QLockFile judges it (empty: it may run): on this
// machine (its host id, else its name), the lock is of an earlier boot, or no process has its
// number, or the one that has runs another program (the number was used again). A lock of
// another machine is never judged.
QString whyOwnerGone(const LockRecord &record)
{
    bool sameHost = record.host.isEmpty() || QString::fromUtf8(record.host) == QSysInfo::machineHostName();
    const QByteArray hostId = QSysInfo::machineUniqueId();
    if (!record.hostId.isEmpty() && !hostId.isEmpty())
        sameHost = record.hostId == hostId;
    if (!sameHost)
        return QString();
    if (!record.bootId.isEmpty() && record.bootId != QSysInfo::bootUniqueId())
        return QStringLiteral("made before the machine last started");
    const QString process = QStringLiteral("process %1").arg(record.pid);
    if (record.pid > std::numeric_limits<pid_t>::max() || (::kill(pid_t(record.pid), 0) != 0 && errno == ESRCH))
        return process + QStringLiteral(" has ended");
    const QString program = programOf(record.pid);
    if (program == QLatin1String("/"))
        return process + QStringLiteral(" has ended");
    QFileInfo recorded(QString::fromUtf8(record.program));
    if (recorded.isSymLink())
        recorded.setFile(recorded.symLinkTarget());
    if (!program.isEmpty() && program != recorded.fileName())
        return process + QStringLiteral(" now runs another program (") + program + QLatin1Char(')');
    return QString();
}

// What a lock QLockFile would not take turned out to be.
enum class LockState {
    OwnerRuns, // its owner runs
    Removed, // stale, and removed now: it may be taken
    Kept, // stale, and it cannot be removed (why says why)
    Changing, // being made, removed or replaced by another process: look again
};

// Looks at the lock at `path` that tryLock left. One whose owner is gone, as QLockFile judges it,
// is removed here when QLockFile could not (it needs a file of its own beside it), and told when
// it cannot be. One that names no owner yet is being made (an owner writes it at once): looked
// at again; on the `last` look it is a stale lock too. A lock somebody holds (every owner holds
// its file lock for its life, and so does a copy removing it) is never removed.
LockState lookAtLock(const QString &path, bool last, qint64 *pid, QString *why)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return LockState::Changing;
        *why = QStringLiteral("its lock %1 cannot be read (%2)").arg(path, errorText(errno));
        return LockState::Kept;
    }
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        *why = QStringLiteral("its lock %1 is no file").arg(path);
        return LockState::Kept;
    }
    LockRecord record;
    const bool recorded = readLockRecord(fd, record);
    // Before its owner wrote it, the file lock is not looked at: taking it then would keep the
    // owner from its own.
    if (!recorded && !last)
        return LockState::Changing;
    QString gone = QStringLiteral("it names no owner");
    if (recorded) {
        *pid = record.pid;
        gone = whyOwnerGone(record);
        if (gone.isEmpty())
            return LockState::OwnerRuns;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR))
        return LockState::Changing;
    // Only the file looked at: one put in its place meanwhile is another's.
    struct stat named = {};
    if (::lstat(native.constData(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return LockState::Changing;
    if (::unlink(native.constData()) == 0)
        return LockState::Removed;
    *why = QStringLiteral("its lock %1 is stale (%2) but cannot be removed (%3)").arg(path, gone, errorText(errno));
    return LockState::Kept;
}

// How often a lock that is being changed is looked at again (some 0.5 s in all) before what it
// shows counts.
constexpr int kLockLooks = 100;

} // namespace

QString SingleInstanceGuard::folderPath()
{
    return find(anyFolder);
}

QString SingleInstanceGuard::folderPathIn(const QString &runtimeRoot, const QString &home)
{
    return findIn(runtimeRoot, home, anyFolder);
}

SingleInstanceGuard::SingleInstanceGuard(const QString &key)
{
    const QString name = fileNameOf(key);
    QStringList refused;
    const QString folder = find([&](const QString &place) {
        const QString why = holdIn(place, name);
        if (why.isEmpty())
            return true;
        qInfo().noquote() << "[SingleInstanceGuard] the guard cannot lie in" << place << "-" << why;
        refused << place + QStringLiteral(": ") + why;
        return false;
    });
    if (folder.isEmpty())
        m_problem = refused.isEmpty() ? QStringLiteral("no private folder of this user for its lock")
                                      : QStringLiteral("no private folder of this user can hold its lock (%1)")
                                            .arg(refused.join(QStringLiteral("; ")));
}

QString SingleInstanceGuard::holdIn(const QString &folder, const QString &name)
{
    const QString lockPath = folder + QLatin1Char('/') + name + QStringLiteral(".lock");
    const QString notificationPath = folder + QLatin1Char('/') + name + QStringLiteral(".notify");
    const QString taken = whyNoLockAt(lockPath);
    if (!taken.isEmpty())
        return taken;
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Only a live owner counts: a lock whose process is gone is stale at once.
    lock->setStaleLockTime(0);
    for (int look = 1;; ++look) {
        errno = 0;
        if (lock->tryLock(0))
            break;
        const int error = errno;
        if (lock->error() != QLockFile::LockFailedError)
            return QStringLiteral("its lock %1 cannot be made (%2)").arg(lockPath, errorText(error));
        // A live owner's, or a stale one QLockFile could not remove: a place where it cannot be
        // removed is passed over as one where it cannot be made, never taken for a running copy.
        qint64 pid = 0;
        QString why;
        const LockState state = lookAtLock(lockPath, look >= kLockLooks, &pid, &why);
        if (state == LockState::Kept)
            return why;
        // Still changing after every look: somebody is at it, as an owner is.
        if (state == LockState::OwnerRuns || (state != LockState::Removed && look >= kLockLooks)
            || look >= 2 * kLockLooks) {
            m_lockPath = lockPath;
            m_notificationPath = notificationPath;
            m_otherRunning = true;
            m_ownerPid = pid;
            return QString();
        }
        if (state == LockState::Changing)
            ::usleep(kByteLockPauseUs);
    }
    // Requests could not reach an owner here: the next place serves, for every copy alike.
    const int error = resetByte(notificationPath);
    if (error) {
        lock->unlock();
        return QStringLiteral("its request byte %1 cannot be made (%2)").arg(notificationPath, errorText(error));
    }
    m_lockPath = lockPath;
    m_notificationPath = notificationPath;
    m_lock = std::move(lock);
    return QString();
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

bool SingleInstanceGuard::notifyOwner()
{
    if (!m_otherRunning)
        return false;
    // Showing a window that is about to close would not help anybody, and a pending quit stays.
    return changeByte(m_notificationPath, true, [](char byte) { return byte == '2' ? byte : '1'; });
}

bool SingleInstanceGuard::askOwnerToQuit()
{
    if (!m_otherRunning)
        return false;
    m_askedToQuit = changeByte(m_notificationPath, true, [](char) { return '2'; });
    return m_askedToQuit;
}

bool SingleInstanceGuard::withdrawQuitRequest()
{
    if (!m_askedToQuit)
        return false;
    m_askedToQuit = false;
    // Another owner since has a byte of its own, which this request never reached.
    qint64 pid = 0;
    if (!QLockFile(m_lockPath).getLockInfo(&pid, nullptr, nullptr) || pid != m_ownerPid)
        return false;
    char seen = 0;
    // Only the quit itself: a show written after the owner took it is the second copy's.
    const bool changed = changeByte(
        m_notificationPath, true, [](char byte) { return byte == '2' ? '0' : byte; }, &seen);
    return changed && seen == '2';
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
    char seen = 0;
    // Busy (a writer is at it): the next look takes it.
    if (!changeByte(
            m_notificationPath, false, [](char byte) { return byte == '1' || byte == '2' ? '0' : byte; }, &seen))
        return NoRequest;
    if (seen == '2')
        return QuitRequest;
    return seen == '1' ? ShowRequest : NoRequest;
}

void SingleInstanceGuard::release()
{
    if (!m_lock)
        return;
    QFile::remove(m_notificationPath);
    m_lock->unlock();
    m_lock.reset();
}
