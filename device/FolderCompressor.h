#pragma once

#include <QDataStream>
#include <QFile>
#include <QObject>
#include <QString>

// Packs a folder into the archive format of firmware and driver packages and unpacks
// it again. The archive is a plain sequence of (path, qCompress'd data) pairs in
// QDataStream form; paths are "/"-prefixed and relative to the packed folder.
// One object serves one call at a time.
class FolderCompressor : public QObject {
    Q_OBJECT
public:
    // Packages come from downloads: refuse archives that would unpack to more than this.
    static constexpr qint64 DefaultMaxUnpackedSize = qint64(1) << 30;

    explicit FolderCompressor(QObject *parent = nullptr);

    bool compressFolder(const QString &sourceFolder, const QString &archivePath);
    bool compress(const QString &folder, const QString &prefix);
    bool decompressFolder(const QString &archivePath, const QString &destinationFolder);

    qint64 maxUnpackedSize() const { return m_maxUnpackedSize; }
    void setMaxUnpackedSize(qint64 bytes) { m_maxUnpackedSize = bytes; }

private:
    bool unpackEntries(const QString &destinationFolder);
    static bool canMoveInto(const QString &from, const QString &to);
    static bool moveInto(const QString &from, const QString &to);

    QFile m_file;
    QDataStream m_dataStream;
    qint64 m_maxUnpackedSize = DefaultMaxUnpackedSize;
};
