#include "profiles/QrvMixerHelper.h"

#include "settings/SettingsPathProvider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcIconImages, "orvel.profiles.images")
} // namespace

QMap<QString, QStringList> QrvMixerHelper::maybeUnlessImages;

bool removeIconFolderImage(const QString &path)
{
    // The paths come from plug-in payloads, which the user's file or a web plug-in may have
    // written: judge the path as given, never a folder it leads to through "..".
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')) || !QDir::isAbsolutePath(path))
        return false;
    if (path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return false;

    const QFileInfo file(path);
    if (file.isSymLink() || !file.isFile())
        return false;
    const QString iconFolder = QFileInfo(SettingsPathProvider::current().iconDirPath()).canonicalFilePath();
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (iconFolder.isEmpty() || folder != iconFolder)
        return false;

    const bool removed = QFile::remove(file.absoluteFilePath());
    if (!removed)
        qCWarning(lcIconImages) << "[removeIconFolderImage] cannot delete" << path;
    return removed;
}
