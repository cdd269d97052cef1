/*
 * Resolves the per-user folders the application writes to. userHomeFolder tries HOME, then the
 * password-database entry, then the temporary folder, and takes only absolute paths. productFolder
 * starts from Qt's writable location and falls back to home plus the XDG default when that
 * location is relative or empty. It then appends the product name and a trailing slash, so callers
 * can append file names directly.
 */
#include "device/KdStrings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace {
// An XDG base folder: a relative or empty value is invalid and replaced by the
// XDG default below the home folder.
QString productFolder(QStandardPaths::StandardLocation location, const char *homeFallback)
{
    QString base = QStandardPaths::writableLocation(location);
    if (!QDir::isAbsolutePath(base))
        base = KdApp::userHomeFolder() + QLatin1String(homeFallback);
    // For a base of /home/u/.config the result is /home/u/.config/<product name>/; cleanPath first
    // removes any doubled or trailing separators from the base.
    return QDir::cleanPath(base) + QLatin1Char('/') + KdApp::kProductName + QLatin1Char('/');
}
} // namespace

namespace KdApp {

QString userHomeFolder()
{
    const QString home = QFile::decodeName(qgetenv("HOME"));
    if (QDir::isAbsolutePath(home))
        return QDir::cleanPath(home);
    // getpwuid may return null, and pw_dir may be null or relative; each case falls through to the
    // temporary folder.
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir && QDir::isAbsolutePath(entry->pw_dir))
        return QDir::cleanPath(QFile::decodeName(entry->pw_dir));
    return QDir::tempPath();
}

QString appConfigFolder()
{
    return productFolder(QStandardPaths::GenericConfigLocation, "/.config");
}

QString commonSettingPath()
{
    return appConfigFolder() + kCommonSettingFileName;
}

QString appDataFolder()
{
    return productFolder(QStandardPaths::GenericDataLocation, "/.local/share");
}

QString virtualDriverPath()
{
    return appDataFolder() + QStringLiteral("driver/QRVAudioMixerPlugIn.driver");
}

} // namespace KdApp
