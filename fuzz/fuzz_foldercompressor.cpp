// FolderCompressor::decompressFolder on an arbitrary archive, into a fresh folder inside
// a private sandbox. Whatever the archive holds, nothing may appear in the sandbox
// outside the destination, and only folders and regular files inside it.
#include "FuzzSupport.h"

#include "device/FolderCompressor.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> sandbox;

bool onlyFoldersAndFiles(const QString &folder)
{
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink() || !(info.isDir() || info.isFile()))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::quietMessages();
    sandbox = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvel-fuzz-archive-XXXXXX"));
    if (!sandbox->isValid())
        FuzzSupport::fail("no sandbox folder");
    return 0;
}

// Heap: 8 MB and 64 bytes for each input byte; CPU: 0.5 s and 4 s for each MB. The archive
// unpacks to at most a megabyte here.
constexpr FuzzSupport::CostBound kCost { 8 << 20, 64, 0.5, 4.0 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzSupport::CostScope cost(kCost, size);
    const QString base = sandbox->path();
    const QString archive = base + QStringLiteral("/package.bin");
    const QString destination = base + QStringLiteral("/out/dest");
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FuzzSupport::fail("cannot write the archive");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    FolderCompressor compressor;
    // Keep single runs small; the size limit itself is exercised at this scale too.
    compressor.setMaxUnpackedSize(qint64(1) << 20);
    const bool unpacked = compressor.decompressFolder(archive, destination);

    // A refused archive leaves nothing behind; an unpacked one only its destination.
    const QStringList inBase
        = QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QStringList inOut = QDir(base + QStringLiteral("/out"))
                                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (inBase != QStringList({ QStringLiteral("out"), QStringLiteral("package.bin") }))
        FuzzSupport::fail("the archive wrote outside its destination");
    if (inOut != (unpacked ? QStringList({ QStringLiteral("dest") }) : QStringList()))
        FuzzSupport::fail(unpacked ? "the archive wrote outside its destination" : "a refused archive left files");
    if (!onlyFoldersAndFiles(destination))
        FuzzSupport::fail("the archive made something other than folders and regular files");
    QFile check(archive);
    if (check.size() != qint64(size))
        FuzzSupport::fail("the archive itself was changed");
    QDir(base + QStringLiteral("/out")).removeRecursively();
    return 0;
}
