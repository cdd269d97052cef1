/*
 * Finds the per-user state folder for the log by the XDG base directory rules, and creates it
 * readable by its owner only when it is missing.
 */
#include "platform/LogFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

Q_LOGGING_CATEGORY(lcProgramOutput, kProgramOutputCategory)

QString LogFolder::folderPath()
{
    QString state = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    // The base directory specification ignores relative values.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    // cleanPath removes doubled or trailing slashes from the variable: "/x/state/" becomes
    // "/x/state/OrvelHub".
    return QDir::cleanPath(state + QStringLiteral("/OrvelHub"));
}

QString LogFolder::logFilePath()
{
    return folderPath() + QStringLiteral("/QuorvexORVELApp.log");
}

bool LogFolder::ensureFolder()
{
    const QString path = folderPath();
    // A folder that already exists is accepted as it is, and its permissions are not changed.
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(path))
        return false;
    // Only the user reads what the program logs.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
