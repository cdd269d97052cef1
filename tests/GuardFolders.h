#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QSysInfo>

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
