/*
 * Turns a login item on or off by writing or removing a desktop entry, named after the identifier,
 * in the user's XDG autostart folder. The entry starts the launcher found beside the running
 * executable. Before enabling, an existing entry is read: it is left alone when the user switched
 * it off, or when it already starts the same launcher and is not hidden from the settings.
 * Otherwise a fresh entry replaces it through QSaveFile. registrationRefusal gives a reason not to
 * register at all, or an empty string when there is none.
 */
#include "platform/LoginItems.h"

#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace {

QString configHome()
{
    QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    // A relative XDG_CONFIG_HOME is ignored, as the base directory specification requires, and
    // ~/.config is used instead.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config);
}

// Quoting of an Exec argument by the desktop entry specification.
QString quotedExecArgument(const QString &argument)
{
    QString quoted = argument;
    // The Exec quoting rule escapes backslash, quote, backtick and dollar. The string-value
    // escaping then doubles every backslash. So a backslash becomes four backslashes, and "/a$b"
    // becomes "/a\\$b" inside quotes.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\\\\\"));
    for (const char c : { '"', '`', '$' })
        quoted.replace(QLatin1Char(c), QStringLiteral("\\\\") + QLatin1Char(c));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The keys of the "[Desktop Entry]" group of an autostart entry.
QHash<QString, QString> desktopEntryKeys(const QString &path)
{
    QHash<QString, QString> keys;
    // Never a FIFO's open(), nor a huge file read whole: an entry is a few lines.
    constexpr qint64 kMostEntryBytes = 1024 * 1024;
    QByteArray bytes;
    // An unreadable entry gives no keys. It then counts as neither switched off nor matching, and
    // is rewritten.
    if (RegularFile::read(path, kMostEntryBytes, bytes) != RegularFile::Read)
        return keys;
    bool inEntry = false;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Only keys in the "[Desktop Entry]" group are collected, and other groups such as
            // actions are skipped. When a key appears twice, the later value wins.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (!inEntry || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

bool isTrue(const QString &value)
{
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1");
}

bool isFalse(const QString &value)
{
    return value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || value == QLatin1String("0");
}

} // namespace

QString LoginItems::registrationRefusal(const QString &applicationDir, bool emulatedConsole)
{
    // A build tree mirrors the installed layout; its cache file one level up gives it away.
    if (QFileInfo::exists(applicationDir + QStringLiteral("/../CMakeCache.txt")))
        return QStringLiteral("run from a build tree");
    if (emulatedConsole)
        return QStringLiteral("run on the emulated console");
    return QString();
}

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
        // Disabling an item that has no entry still counts as success.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            qWarning() << "Failed to enabled helper" << path;
            return false;
        }
        return true;
    }
    // No entry is written for a launcher that cannot be run.
    if (!QFileInfo(launcher).isExecutable()) {
        qWarning() << "Failed to enabled helper" << launcher << "is not installed";
        return false;
    }
    const QString exec = quotedExecArgument(launcher);
    if (QFileInfo::exists(path)) {
        // The entry is the user's too: switched off in the desktop's startup settings, it stays
        // off; left as it is while it still starts this launcher where the settings show it.
        const QHash<QString, QString> keys = desktopEntryKeys(path);
        // A user's switch-off is reported as success without writing, so the item stays off.
        if (isTrue(keys.value(QStringLiteral("Hidden")))
            || isFalse(keys.value(QStringLiteral("X-GNOME-Autostart-enabled")))) {
            qInfo() << "[LoginItems] the login item was switched off by the user: left off" << path;
            return true;
        }
        // An entry marked NoDisplay is rewritten, so the item shows again in the startup settings.
        if (keys.value(QStringLiteral("Exec")) == exec && !isTrue(keys.value(QStringLiteral("NoDisplay"))))
            return true;
    }
    if (!QDir().mkpath(QFileInfo(path).path())) {
        qWarning() << "Failed to enabled helper" << path;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves the old entry in place.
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
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(exec);
    file.write(entry.toUtf8());
    if (!file.commit()) {
        qWarning() << "Failed to enabled helper" << path;
        return false;
    }
    return true;
}
