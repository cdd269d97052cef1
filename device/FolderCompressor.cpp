#include "device/FolderCompressor.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>

#include <zlib.h>

Q_LOGGING_CATEGORY(lcArchive, "orvel.archive")

namespace {
constexpr int CompressedHeaderSize = 4; // qCompress: big-endian uncompressed length first

bool isInside(const QString &canonicalRoot, const QString &canonicalPath)
{
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

// Stored paths separate folders with "/" or "\"; a ".." anywhere could leave the destination.
bool hasUnsafeComponent(const QString &storedPath)
{
    if (storedPath.contains(QChar(0)))
        return true;
    const QStringList parts = storedPath.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    return parts.contains(QStringLiteral(".."));
}

// The deepest folder of `path` that already exists must lie inside the destination, so
// creating the rest of the path cannot follow a link out of it.
bool existingAncestorInside(const QString &canonicalRoot, const QString &path)
{
    QFileInfo info(path);
    while (!info.exists() && !info.isSymLink()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return false;
        info = QFileInfo(parent);
    }
    const QString canonical = info.canonicalFilePath();
    return !canonical.isEmpty() && isInside(canonicalRoot, canonical);
}
enum class Inflated { Ok, Corrupt, WriteFailed };

// Inflates a qCompress'd entry into `out` one piece at a time, so memory stays small
// whatever the entry holds, and stops as soon as the output passes the size the entry
// declares (which the caller has checked against the cap).
Inflated inflateEntry(const QByteArray &data, quint32 declaredSize, QIODevice &out)
{
    if (data.size() == CompressedHeaderSize) // how qCompress stores empty data
        return declaredSize == 0 ? Inflated::Ok : Inflated::Corrupt;
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return Inflated::Corrupt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData())) + CompressedHeaderSize;
    stream.avail_in = uInt(data.size() - CompressedHeaderSize);
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    quint64 total = 0;
    Inflated result = Inflated::Ok;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_out = uInt(piece.size());
        const int rc = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR: no progress possible, the stream ends before its end mark.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            result = Inflated::Corrupt;
            break;
        }
        const qint64 produced = piece.size() - qint64(stream.avail_out);
        total += quint64(produced);
        if (total > declaredSize) {
            result = Inflated::Corrupt;
            break;
        }
        if (produced > 0 && out.write(piece.constData(), produced) != produced) {
            result = Inflated::WriteFailed;
            break;
        }
        if (rc == Z_STREAM_END) {
            if (total != declaredSize)
                result = Inflated::Corrupt;
            break;
        }
    }
    inflateEnd(&stream);
    return result;
}
} // namespace

FolderCompressor::FolderCompressor(QObject *parent)
    : QObject(parent)
{
}

bool FolderCompressor::compressFolder(const QString &sourceFolder, const QString &archivePath)
{
    if (!QDir(sourceFolder).exists())
        return false;
    m_file.setFileName(archivePath);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    m_dataStream.setDevice(&m_file);
    bool ok = compress(sourceFolder, QString());
    // A short write (full disk) must not pass for a complete package.
    ok = ok && m_dataStream.status() == QDataStream::Ok;
    m_dataStream.setDevice(nullptr);
    m_file.close();
    return ok && m_file.error() == QFileDevice::NoError;
}

bool FolderCompressor::compress(const QString &folder, const QString &prefix)
{
    QDir dir(folder);
    if (!dir.exists())
        return false;

    // Sub-folders first, depth first; hidden entries are left out.
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : folders)
        compress(dir.absolutePath() + QLatin1Char('/') + name, prefix + QLatin1Char('/') + name);

    const QStringList files = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : files) {
        QFile file(dir.absolutePath() + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        m_dataStream << QString(prefix + QLatin1Char('/') + name);
        m_dataStream << qCompress(file.readAll());
        file.close();
    }
    return true;
}

bool FolderCompressor::decompressFolder(const QString &archivePath, const QString &destinationFolder)
{
    if (!QFileInfo::exists(archivePath) || destinationFolder.isEmpty())
        return false;
    const QFileInfo destination(QDir::cleanPath(QFileInfo(destinationFolder).absoluteFilePath()));
    if (destination.exists() && (destination.isSymLink() || !destination.isDir()))
        return false;
    if (!QDir().mkpath(destination.absolutePath()))
        return false;
    m_file.setFileName(archivePath);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    // A package that fails half-way must leave nothing behind: it is unpacked beside the
    // destination first and moved into place only once every entry was good.
    QTemporaryDir staging(destination.absolutePath() + QStringLiteral("/.") + destination.fileName()
        + QStringLiteral(".unpacking-XXXXXX"));
    bool ok = staging.isValid();
    if (ok) {
        m_dataStream.setDevice(&m_file);
        m_dataStream.resetStatus(); // a failed call before must not fail this one
        ok = unpackEntries(staging.path());
        m_dataStream.setDevice(nullptr);
    } else {
        qCWarning(lcArchive) << "cannot make a folder to unpack" << m_file.fileName() << "beside"
                             << destination.filePath();
    }
    m_file.close();
    if (!ok)
        return false;
    if (!destination.exists()) {
        if (!QDir().rename(staging.path(), destination.filePath())) {
            qCWarning(lcArchive) << "cannot move the unpacked archive to" << destination.filePath();
            return false;
        }
        staging.setAutoRemove(false);
        return true;
    }
    // Into an existing folder: every move is checked before the first one is made.
    if (!canMoveInto(staging.path(), destination.filePath())) {
        qCWarning(lcArchive) << "archive" << m_file.fileName() << "does not fit into" << destination.filePath();
        return false;
    }
    if (!moveInto(staging.path(), destination.filePath())) {
        qCWarning(lcArchive) << "cannot move the unpacked archive into" << destination.filePath();
        return false;
    }
    return true;
}

bool FolderCompressor::canMoveInto(const QString &from, const QString &to)
{
    const QFileInfoList entries
        = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QFileInfo target(to + QLatin1Char('/') + entry.fileName());
        // Never through a link, and a file only where there is no file or a regular one.
        if (target.isSymLink())
            return false;
        if (entry.isDir()) {
            if (target.exists() && (!target.isDir() || !canMoveInto(entry.filePath(), target.filePath())))
                return false;
        } else if (target.exists() && !target.isFile()) {
            return false;
        }
    }
    return true;
}

bool FolderCompressor::moveInto(const QString &from, const QString &to)
{
    const QFileInfoList entries
        = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() && QFileInfo(target).isDir()) {
            if (!moveInto(entry.filePath(), target))
                return false;
            continue;
        }
        // rename() replaces a file at the target in one step (a hard link there keeps the
        // file it shares unchanged).
        if (::rename(QFile::encodeName(entry.filePath()).constData(), QFile::encodeName(target).constData()) != 0)
            return false;
    }
    return true;
}

bool FolderCompressor::unpackEntries(const QString &destinationFolder)
{
    const QString root = QFileInfo(destinationFolder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    qint64 unpackedTotal = 0;

    while (!m_dataStream.atEnd()) {
        QString storedPath;
        QByteArray data;
        m_dataStream >> storedPath >> data;
        if (m_dataStream.status() != QDataStream::Ok) {
            qCWarning(lcArchive) << "archive" << m_file.fileName() << "is truncated or malformed";
            return false;
        }

        const QString target = root + QLatin1Char('/') + storedPath;
        if (storedPath.isEmpty() || hasUnsafeComponent(storedPath) || !isInside(root, QDir::cleanPath(target))
            || QDir::cleanPath(target) == root) {
            qCWarning(lcArchive) << "archive entry" << storedPath << "points outside the destination";
            return false;
        }

        // Check what can be checked before anything is created for this entry.
        if (data.size() < CompressedHeaderSize) {
            qCWarning(lcArchive) << "archive entry" << storedPath << "has corrupt data";
            return false;
        }
        const quint32 declaredSize = qFromBigEndian<quint32>(data.constData());
        unpackedTotal += declaredSize;
        if (unpackedTotal > m_maxUnpackedSize) {
            qCWarning(lcArchive) << "archive" << m_file.fileName() << "unpacks to more than" << m_maxUnpackedSize
                                 << "bytes";
            return false;
        }

        // The entry's folder ends at its last separator; a separator in first position makes none.
        for (int i = storedPath.size() - 1; i >= 1; --i) {
            const QChar c = storedPath.at(i);
            if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
                const QString folder = root + QLatin1Char('/') + storedPath.left(i);
                if (!existingAncestorInside(root, folder) || !QDir().mkpath(folder)) {
                    qCWarning(lcArchive) << "cannot create the folder of archive entry" << storedPath;
                    return false;
                }
                break;
            }
        }

        // Only regular files inside the destination are written; never through a link.
        const QFileInfo targetInfo(target);
        const QString parent = QFileInfo(targetInfo.absolutePath()).canonicalFilePath();
        if (parent.isEmpty() || !isInside(root, parent) || targetInfo.isSymLink()
            || (targetInfo.exists() && !targetInfo.isFile())) {
            qCWarning(lcArchive) << "archive entry" << storedPath << "is not a regular file inside the destination";
            return false;
        }
        // A new file renamed into place: a hard link already at the target keeps the
        // file it shares (maybe outside the destination) unchanged.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly)) {
            qCWarning(lcArchive) << "cannot write archive entry" << storedPath << file.errorString();
            return false;
        }
        switch (inflateEntry(data, declaredSize, file)) {
        case Inflated::Ok:
            break;
        case Inflated::Corrupt:
            qCWarning(lcArchive) << "archive entry" << storedPath << "has corrupt data";
            file.cancelWriting();
            return false;
        case Inflated::WriteFailed:
            qCWarning(lcArchive) << "cannot write archive entry" << storedPath << file.errorString();
            file.cancelWriting();
            return false;
        }
        if (!file.commit()) {
            qCWarning(lcArchive) << "cannot write archive entry" << storedPath << file.errorString();
            return false;
        }
    }
    return true;
}
