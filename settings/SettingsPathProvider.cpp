/*
 * Builds absolute paths for the settings files, icon folder and consent file from a settings
 * folder and an optional application-data folder, both cleaned once in the constructor. One
 * provider is kept process-wide behind a mutex: current() builds the standard one on first use,
 * and setCurrent() replaces it.
 */
#include "settings/SettingsPathProvider.h"

#include "device/KdStrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <optional>

namespace {

QMutex g_currentLock;
// Empty until the first current() or setCurrent(), and touched only under g_currentLock.
std::optional<SettingsPathProvider> g_current;

// Cleaned, absolute and without a trailing "/".
QString absoluteFolder(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

QString absoluteOr(const QString &path, const QString &fallback)
{
    // A relative or empty path gives the fallback: "cfg" or "" yields fallback, while "/a/./b/"
    // yields "/a/b".
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : fallback;
}

} // namespace

// An empty appDataDir stays empty instead of resolving to the working folder, so consentFilePath()
// can tell that none was given.
SettingsPathProvider::SettingsPathProvider(const QString &settingsDir, const QString &appDataDir)
    : m_settingsDir(absoluteFolder(settingsDir))
    , m_appDataDir(appDataDir.isEmpty() ? QString() : absoluteFolder(appDataDir))
{
}

SettingsPathProvider SettingsPathProvider::standard()
{
    return SettingsPathProvider(KdApp::appConfigFolder());
}

QString SettingsPathProvider::settingsFilePath() const
{
    return m_settingsDir + QLatin1Char('/') + KdApp::kCommonSettingFileName;
}

QString SettingsPathProvider::configurationFilePath() const
{
    return m_settingsDir + QStringLiteral("/ORVEL_Configuration.plist");
}

QString SettingsPathProvider::spotifyConfigurationFilePath() const
{
    return m_settingsDir + QStringLiteral("/SpotifyConfiguration.plist");
}

QString SettingsPathProvider::googleAnalyticsFilePath() const
{
    return m_settingsDir + QStringLiteral("/GoogleAnalytics.plist");
}

QString SettingsPathProvider::iconDirPath() const
{
    return m_settingsDir + QStringLiteral("/icon");
}

QString SettingsPathProvider::consentFilePath() const
{
    QString folder = m_appDataDir;
    // No fixed folder: the platform's writable data location is used, or home
    // "/.local/share/<application name>" when that location is relative or empty.
    if (folder.isEmpty()) {
        // Looked up at each call: the application name decides the folder, as for the uninstaller.
        const QString name = QCoreApplication::applicationName();
        folder = absoluteOr(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
            KdApp::userHomeFolder() + QStringLiteral("/.local/share/") + name);
    }
    return folder + QStringLiteral("/ga.ini");
}

QStringList SettingsPathProvider::dataDirPaths() const
{
    QStringList folders { QFileInfo(consentFilePath()).absolutePath() };
    if (m_appDataDir.isEmpty())
        folders << QDir::cleanPath(KdApp::appDataFolder());
    // Drops the second folder when it equals the consent file's, leaving one or two entries.
    folders.removeDuplicates();
    return folders;
}

QString SettingsPathProvider::standardPath() const
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::AppConfigLocation);
    return absoluteOr(folders.value(0), m_settingsDir);
}

SettingsPathProvider SettingsPathProvider::current()
{
    QMutexLocker locker(&g_currentLock);
    // Built lazily under the lock, so concurrent first calls create the standard provider once;
    // each call returns a copy.
    if (!g_current)
        g_current = standard();
    return *g_current;
}

void SettingsPathProvider::setCurrent(const SettingsPathProvider &provider)
{
    QMutexLocker locker(&g_currentLock);
    g_current = provider;
}
