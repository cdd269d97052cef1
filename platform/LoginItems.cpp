#include "platform/LoginItems.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString configHome()
{
    QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config);
}

// Quoting of an Exec argument by the desktop entry specification.
QString quotedExecArgument(const QString &argument)
{
    QString quoted = argument;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\\\\\"));
    for (const char c : { '"', '`', '$' })
        quoted.replace(QLatin1Char(c), QStringLiteral("\\\\") + QLatin1Char(c));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString LoginItems::autostartFilePath(const QString &identifier)
{
    return configHome() + QStringLiteral("/autostart/") + identifier + QStringLiteral(".desktop");
}

QString LoginItems::launcherPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + launcherName();
}

bool LoginItems::setLoginItemEnabled(const QString &identifier, bool enabled)
{
    return setLoginItemEnabled(identifier, enabled, launcherPath());
}

bool LoginItems::setLoginItemEnabled(const QString &identifier, bool enabled, const QString &launcher)
{
    // The identifier becomes a file name: nothing that could leave the folder.
    if (identifier.isEmpty() || identifier.contains(QLatin1Char('/')) || identifier.startsWith(QLatin1Char('.'))) {
        qWarning() << "Failed to enabled helper" << identifier;
        return false;
    }
    const QString path = autostartFilePath(identifier);
    if (!enabled) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            qWarning() << "Failed to enabled helper" << path;
            return false;
        }
        return true;
    }
    if (!QFileInfo(launcher).isExecutable()) {
        qWarning() << "Failed to enabled helper" << launcher << "is not installed";
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).path())) {
        qWarning() << "Failed to enabled helper" << path;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning() << "Failed to enabled helper" << path;
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=ORVEL Helper\n"
                                         "Comment=Starts OrvelHub when you log in\n"
                                         "Exec=%1\n"
                                         "NoDisplay=true\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(quotedExecArgument(launcher));
    file.write(entry.toUtf8());
    if (!file.commit()) {
        qWarning() << "Failed to enabled helper" << path;
        return false;
    }
    return true;
}
