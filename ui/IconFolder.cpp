/*
 * Picks collision-free file names in the icon folder and copies pictures into them. newFilePath
 * makes the folder, then tries the time-stamp name and numbered variants until one is free. copyIn
 * asks it for a name and copies there, retrying a few times.
 */
#include "ui/IconFolder.h"

#include "settings/CommonSettingController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcIcons, "orvel.ui.icons")
constexpr int kMaxCounter = 10000;
} // namespace

namespace IconFolder {

QString path()
{
    return getSettingsDirPath() + QStringLiteral("/icon");
}

QString newFilePath(const QString &suffix, const QDateTime &now)
{
    const QString folder = path();
    if (!QDir().mkpath(folder)) {
        qCWarning(lcIcons) << "cannot create the icon folder" << folder;
        return QString();
    }
    const QString stamp = now.toString(QStringLiteral("yyyyMMddmmss"));
    const QString dotSuffix = suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
    QString candidate = folder + QLatin1Char('/') + stamp + dotSuffix;
    // A dangling symlink reports as not existing, so it is tested separately. If <stamp>.png and
    // <stamp>-1.png are taken, <stamp>-2.png is returned; past 10000 numbers the result is empty.
    for (int counter = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++counter) {
        if (counter > kMaxCounter)
            return QString();
        candidate = folder + QLatin1Char('/') + stamp + QLatin1Char('-') + QString::number(counter) + dotSuffix;
    }
    return candidate;
}

QString copyIn(const QString &source, const QDateTime &now)
{
    const QFileInfo info(source);
    if (!info.isFile()) {
        qCWarning(lcIcons) << "no picture to copy at" << source;
        return QString();
    }
    // The name is checked free first; QFile::copy still refuses to replace a file that
    // appeared meanwhile, and then the next free name is tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString target = newFilePath(info.suffix(), now);
        if (target.isEmpty())
            return QString();
        if (QFile::copy(source, target)) {
            // The copy is left readable and writable by its owner only.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
            return target;
        }
    }
    qCWarning(lcIcons) << "cannot copy" << source << "into the icon folder";
    return QString();
}

} // namespace IconFolder
