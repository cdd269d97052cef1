#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Folders as a single-instance guard may find them where other users can reach: the name the
// guard would use made first, by another user or so that others can use it.

// Makes `path` the given way: "none" leaves it missing; "private" a folder of this user, 0700;
// "open" one others may write to; "link" a link to `elsewhere`, a private folder; "others" a
// private folder of another user (nobody's: only root can make one, so the caller skips
// otherwise); "unwritable" one this user cannot make anything in (as one root made: another
// user's when run as root, whom permissions do not stop, else one without write permission).
inline bool makeGuardFolder(const QString &path, const QString &how, const QString &elsewhere)
{
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (how == "none")
        return true;
    if (how == "link")
        return QDir().mkpath(elsewhere) && QFile::setPermissions(elsewhere, own) && QFile::link(elsewhere, path);
    if (!QDir().mkpath(path))
        return false;
    if (how == "open")
        return QFile::setPermissions(path,
            own | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                | QFile::ExeOther);
    if (how == "unwritable" && ::geteuid() != 0)
        return QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    if (!QFile::setPermissions(path, own))
        return false;
    return how == "private" || ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

// `base` becomes a folder every user may write to, as /tmp is (sticky, mode 1777), in which
// this user's guard folder <base>/orvelhub-<uid> was made first the given way.
inline bool takeGuardFolderIn(const QString &base, const QString &how, const QString &elsewhere)
{
    return ::chmod(QFile::encodeName(base).constData(), 01777) == 0
        && makeGuardFolder(base + "/orvelhub-" + QString::number(::geteuid()), how, elsewhere);
}

// The name of the guard's folder in a home: the host's part.
inline QString homeGuardName()
{
    const QString host = QSysInfo::machineHostName();
    return "orvelhub-" + (host.isEmpty() ? QStringLiteral("localhost") : host);
}

// No folder can hold the guard: the shared one was taken first (a link elsewhere) and the
// home is open to every user, so nothing in it is private.
inline bool leaveNoGuardFolder(const QString &shared, const QString &home)
{
    return takeGuardFolderIn(shared, "link", shared + "/elsewhere")
        && QFile::setPermissions(home,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

// A folder becomes read-only as a read-only file system is, for root too (whom permissions do
// not stop): a read-only bind mount of it in a mount namespace of the process's own, so nothing
// outside the test sees it. Only root can: another user would need a user namespace, which maps
// that user alone, so every folder above (root's /tmp) would look like nobody's, and the guard
// rightly refuses a folder in those.
inline QString whyNoReadOnlyMount()
{
    return ::geteuid() == 0 ? QString()
                            : QStringLiteral("only root can mount a folder read-only with the folders above it as "
                                             "they are (a user namespace would show them as nobody's)");
}

// This process's calling thread (the main thread, where the guard is used) sees `folder`
// read-only from now on; undone by unmountHere. Empty when done, else why this machine cannot.
inline QString mountReadOnlyHere(const QString &folder)
{
    static QString entered = [] {
        // Once per process; a thread's own mount namespace, the mounts in it private.
        if (!whyNoReadOnlyMount().isEmpty())
            return whyNoReadOnlyMount();
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace of its own (%1)")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("the mounts cannot be made private (%1)")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }();
    if (!entered.isEmpty())
        return entered;
    const QByteArray path = QFile::encodeName(folder);
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return QStringLiteral("no bind mount (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        const int error = errno;
        ::umount2(path.constData(), MNT_DETACH);
        return QStringLiteral("no read-only remount (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
    return QString();
}

inline void unmountHere(const QString &folder)
{
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

// What starts a program so that it sees `folder` read-only (the program and its arguments
// follow): a shell in a mount namespace of its own that mounts it so, then execs the program
// in its place (the same process). Empty, with `why` set, when this machine cannot.
inline QStringList readOnlyStarter(const QString &folder, QString *why)
{
    *why = whyNoReadOnlyMount();
    if (!why->isEmpty())
        return QStringList();
    const QStringList starter { "unshare", "--mount", "/bin/sh", "-c",
        "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\"", folder };
    // Tried once: the folder must refuse a new file, and the program must run.
    QProcess probe;
    probe.start(
        starter.first(), starter.mid(1) + QStringList { "/bin/sh", "-c", "! touch \"$0/.probe\" 2>/dev/null", folder });
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
        *why = QStringLiteral("no read-only mount in a namespace of its own (%1)")
                   .arg(probe.error() == QProcess::FailedToStart ? probe.errorString()
                           : said.isEmpty()                      ? QStringLiteral("the folder stayed writable")
                                                                 : said);
        return QStringList();
    }
    return starter;
}
