#include "settings/SettingsFile.h"

#include "settings/PlistSettingsFormat.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <fcntl.h>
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

void keepPrivate(const QString &path, QFileDevice::Permissions wanted)
{
    if (unixBits(QFile::permissions(path)) != wanted && !QFile::setPermissions(path, wanted))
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

QString SettingsFile::keepDamagedAside(const QString &path)
{
    const QString stem
        = path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target)) {
        qCWarning(lcSettingsFile) << "settings file" << path << "cannot be read and cannot be moved aside";
        return QString();
    }
    qCWarning(lcSettingsFile) << "settings file" << path << "cannot be read; kept as" << target
                              << "and started again from defaults";
    return target;
}
