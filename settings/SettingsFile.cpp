#include "settings/SettingsFile.h"

#include "settings/PlistSettingsFormat.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>

#include <algorithm>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSettingsFile, "orvel.settings.file")

namespace {
constexpr QFileDevice::Permissions kPrivateFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// QFile reports the owner bits twice (owner and user); compare only what we set.
QFileDevice::Permissions unixBits(QFileDevice::Permissions permissions)
{
    return permissions & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// Takes the rights of group and others away. The owner's own rights are left as they are: a
// store file or folder its user may not read could hold settings that a write would replace;
// and a folder where a file belongs (or the reverse) is not the store's to change.
void keepPrivate(const QString &path, QFileDevice::Permissions wanted)
{
    const QFileInfo info(path);
    if ((wanted & QFileDevice::ExeOwner) ? !info.isDir() : !info.isFile())
        return;
    const QFileDevice::Permissions now = unixBits(QFile::permissions(path));
    const QFileDevice::Permissions kept = now & wanted;
    if (now != kept && !QFile::setPermissions(path, kept))
        qCWarning(lcSettingsFile) << "cannot make" << path << "private";
}
} // namespace

SettingsFile::SettingsFile(const QString &path, Access access)
    : m_path(path)
{
    if (access == ReadWrite)
        prepareForWriting();
    m_settings = std::make_unique<QSettings>(m_path, PlistSettingsFormat::format());
}

SettingsFile::~SettingsFile() = default;

void SettingsFile::prepareForWriting()
{
    ensurePrivateFolder(QFileInfo(m_path).absolutePath());
    if (isDamaged(m_path))
        keepDamagedAside(m_path);
    // Created owner-only before QSettings writes it; QSettings' atomic rewrites keep the
    // mode of the file they replace.
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    else
        keepPrivate(m_path, kPrivateFile);
}

void SettingsFile::sync()
{
    m_settings->sync();
    if (m_settings->status() == QSettings::AccessError)
        qCWarning(lcSettingsFile) << "cannot write" << m_path;
    keepPrivate(m_path, kPrivateFile);
}

bool SettingsFile::ensurePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path)) {
        qCWarning(lcSettingsFile) << "cannot create" << path;
        return false;
    }
    keepPrivate(path, kPrivateFolder);
    return true;
}

QString SettingsFile::accessProblem(const QString &path, Kind kind)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    if (::lstat(name.constData(), &info) != 0) {
        const int error = errno;
        if (error == EACCES) {
            // Whether it is there cannot be known: the folder that keeps it out of reach is named.
            const QString closed = closedFolderAbove(path);
            if (!closed.isEmpty())
                return QStringLiteral("the folder above it, %1, cannot be entered (%2)")
                    .arg(closed, qt_error_string(error));
        }
        if (error != ENOENT)
            return qt_error_string(error);
        // Missing: made on the first write, when the nearest folder there lets it.
        QString parent = QFileInfo(path).absolutePath();
        while (parent != QLatin1String("/") && !QFileInfo::exists(parent) && !QFileInfo(parent).isSymLink())
            parent = QFileInfo(parent).absolutePath();
        const QString problem = accessProblem(parent, Folder);
        if (problem.isEmpty())
            return QString();
        // Said of that folder in the log's words for an entry ("can be read but not written").
        QString state;
        if (problem.startsWith(QLatin1String("it ")))
            state = problem.mid(3);
        else if (::access(QFile::encodeName(parent).constData(), R_OK | X_OK) == 0)
            state = QStringLiteral("can be read but not written (%1)").arg(problem);
        else
            state = QStringLiteral("cannot be read (%1)").arg(problem);
        return QStringLiteral("the folder above it, %1, %2").arg(parent, state);
    }
    // Each reason goes on the log's "<path> <what is wrong>:" as a clause of its own.
    // A link counts as what it leads to; one that leads nowhere is no folder and no file.
    if (S_ISLNK(info.st_mode) && ::stat(name.constData(), &info) != 0)
        return QStringLiteral("it is a link that leads nowhere (%1)").arg(qt_error_string(errno));
    if (kind == Folder && !S_ISDIR(info.st_mode))
        return QStringLiteral("it is not a folder");
    if (kind == File && !S_ISREG(info.st_mode))
        return QStringLiteral("it is not a regular file");
    if (::access(name.constData(), kind == Folder ? R_OK | W_OK | X_OK : R_OK | W_OK) != 0)
        return qt_error_string(errno);
    return QString();
}

QString SettingsFile::closedFolderAbove(const QString &path)
{
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // From the root down: the first folder that may not be entered keeps all below it out of reach.
    for (int slash = full.indexOf(QLatin1Char('/'), 1); slash > 0; slash = full.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString folder = full.left(slash);
        if (::access(QFile::encodeName(folder).constData(), X_OK) != 0 && errno == EACCES)
            return folder;
    }
    return QString();
}

bool SettingsFile::isDamaged(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    return !PlistSettingsFormat::read(buffer, map);
}

namespace {
QString asidePath(const QString &path)
{
    const QString stem
        = path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    return target;
}
} // namespace

QString SettingsFile::keepDamagedAside(const QString &path)
{
    const QString target = asidePath(path);
    if (!QFile::rename(path, target)) {
        qCWarning(lcSettingsFile) << "settings file" << path << "cannot be read and cannot be moved aside";
        return QString();
    }
    // A rename keeps the old mode; the copy holds the same settings as the store file.
    keepPrivate(target, kPrivateFile);
    qCWarning(lcSettingsFile) << "settings file" << path << "cannot be read; kept as" << target
                              << "and started again from defaults";
    return target;
}

QString SettingsFile::keepCopyAside(const QString &path, const QString &reason)
{
    // A store that loads the same file again before saving keeps one copy of it.
    static QMutex copiedLock;
    static QHash<QString, QPair<QByteArray, QString>> copied; // path -> digest, copy
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        qCWarning(lcSettingsFile) << "settings file" << path << reason << "and cannot be copied aside";
        return QString();
    }
    const QByteArray bytes = source.readAll();
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    QMutexLocker locker(&copiedLock);
    const auto earlier = copied.constFind(path);
    if (earlier != copied.cend() && earlier->first == digest && QFileInfo::exists(earlier->second))
        return earlier->second;

    const QString target = asidePath(path);
    QFile copy(target);
    bool done = source.error() == QFileDevice::NoError && copy.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (done) {
        keepPrivate(target, kPrivateFile);
        done = copy.write(bytes) == bytes.size() && copy.flush();
        copy.close();
        if (!done)
            copy.remove();
    }
    if (!done) {
        qCWarning(lcSettingsFile) << "settings file" << path << reason << "and cannot be copied aside";
        return QString();
    }
    copied.insert(path, qMakePair(digest, target));
    qCWarning(lcSettingsFile) << "settings file" << path << reason << "; a copy is kept as" << target;
    return target;
}

QList<int> SettingsFile::arrayEntries(QSettings &settings, const QString &array, bool &consistent)
{
    settings.beginGroup(array);
    const QStringList groups = settings.childGroups();
    const QVariant size = settings.value(QStringLiteral("size"));
    settings.endGroup();

    QList<int> indexes;
    for (const QString &group : groups) {
        bool number = false;
        const int n = group.toInt(&number);
        if (number && n >= 1 && QString::number(n) == group)
            indexes.append(n - 1);
        else
            consistent = false;
    }
    std::sort(indexes.begin(), indexes.end());
    bool sizeIsNumber = false;
    const int declared = size.toInt(&sizeIsNumber);
    if (size.isValid() ? (!sizeIsNumber || declared != indexes.size()) : !indexes.isEmpty())
        consistent = false;
    if (!indexes.isEmpty() && indexes.constLast() != indexes.size() - 1)
        consistent = false;
    return indexes;
}
