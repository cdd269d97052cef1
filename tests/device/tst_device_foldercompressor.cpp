/*
 * Tests FolderCompressor against an archive format that the helpers below can also write and read
 * by hand: a headerless run of QDataStream pairs, each a stored path and that file's qCompress'd
 * bytes. Round-trip tests go through compressFolder and then decompressFolder. Most of the other
 * tests hand-build damaged or hostile archives: paths leaving the destination, truncation, bad
 * zlib data, links, size caps and inflation bombs. They check that decompressFolder fails and that
 * the destination and its neighbours look as before. Files under m_tmp are shared by all test
 * functions of one run, so names such as bad.bin are overwritten from row to row.
 */
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "device/FolderCompressor.h"

#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

namespace {
using Entry = QPair<QString, QByteArray>; // stored path, stored (compressed) data
using EntryList = QList<Entry>;

// Creates the parent folders first so callers can name nested paths directly; a failed open makes
// QVERIFY return from this helper only, and the calling test carries on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that can't be opened reads as "<missing>", so it compares unequal even to an expected
// empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes no header or entry count, so an empty list yields a zero-byte file, the same form
// compressFolder gives an empty folder.
void writeArchive(const QString &path, const EntryList &entries)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream stream(&file);
    for (const Entry &entry : entries)
        stream << entry.first << entry.second;
}

// Reads path/data pairs until the end of the file and returns an empty list when the file can't be
// opened; stream status isn't checked.
EntryList readArchive(const QString &path)
{
    EntryList entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QDataStream stream(&file);
    while (!stream.atEnd()) {
        Entry entry;
        stream >> entry.first >> entry.second;
        entries.append(entry);
    }
    return entries;
}

// Every file below `root`, hidden ones too, as relative paths.
QStringList allFiles(const QString &root)
{
    QStringList files;
    // Hidden and System are included so that hidden files which were wrongly packed or unpacked
    // would show up in the comparisons.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // QStringList::sort is case-sensitive here, so "B.bin" sorts before "a.bin", as the expected
    // lists rely on.
    files.sort();
    return files;
}
// qCompress's form (big-endian length, then a zlib stream) of `size` zero bytes, made in
// pieces so the test itself never holds them; `declared` is the length written first.
QByteArray zerosEntry(qint64 size, quint32 declared)
{
    // The header carries `declared` rather than `size`, so rows can build entries whose header
    // lies about the inflated length.
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(declared, out.data());
    z_stream stream {};
    deflateInit(&stream, Z_BEST_SPEED);
    // One MiB of zeros serves as the input on every pass, so a 900 MiB entry takes 900 passes and
    // the test never holds the whole output.
    const QByteArray zeros(1 << 20, '\0');
    QByteArray piece(1 << 16, Qt::Uninitialized);
    // Each pass feeds up to 1 MiB; the pass that takes the last bytes finishes the stream, and
    // with size 0 the first pass feeds nothing and emits only an empty finished stream.
    for (qint64 left = size;;) {
        const qint64 now = qMin<qint64>(left, zeros.size());
        left -= now;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(now);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int rc = Z_OK;
        // Drains output in 64 KiB pieces, repeating while a piece came back full or, on the
        // finishing pass, until deflate reports Z_STREAM_END.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(piece.data());
            stream.avail_out = uInt(piece.size());
            rc = deflate(&stream, flush);
            // Appends only the bytes deflate produced in this piece, which is the piece size minus
            // what is left in avail_out.
            out.append(piece.constData(), piece.size() - int(stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        if (left == 0)
            break;
    }
    deflateEnd(&stream);
    return out;
}

// Peak resident size of the process, with ru_maxrss scaled by 1024 as kilobytes; being a
// high-water mark, the difference of two reads is how far the peak rose in between.
qint64 peakMemoryBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}
} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the slot of the
// same name.
class TestFolderCompressor : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsDepthFirstOrderAndSkipsHidden();
    void unpacksStoredPaths_data();
    void unpacksStoredPaths();
    void emptyArchiveGivesEmptyFolder();
    void missingInputsFail();
    void refusesEntriesOutsideDestination_data();
    void refusesEntriesOutsideDestination();
    void failedUnpackLeavesNothing_data();
    void failedUnpackLeavesNothing();
    void refusesWritingThroughLinks();
    void badEntryDataFails_data();
    void badEntryDataFails();
    void capsTotalUnpackedSize();
    void inflationStopsAtTheDeclaredSize_data();
    void inflationStopsAtTheDeclaredSize();
    void hardLinkInDestinationIsReplacedNotWrittenThrough();

private:
    // Lives as long as the test object, so files from earlier test functions are still there
    // later.
    QTemporaryDir m_tmp;
};

// The source mixes visible files, an empty file, hidden files, a hidden folder and an empty
// folder, and only the visible files are expected back.
void TestFolderCompressor::roundTripKeepsDepthFirstOrderAndSkipsHidden()
{
    const QString source = m_tmp.path() + "/rt/source";
    writeFile(source + "/a.bin", "alpha");
    writeFile(source + "/B.bin", QByteArray(5000, 'b'));
    writeFile(source + "/sub/b.bin", "beta");
    writeFile(source + "/sub/deep/c.bin", QByteArray());
    writeFile(source + "/.x", "hidden");
    writeFile(source + "/.hiddendir/y.bin", "hidden too");
    QVERIFY(QDir().mkpath(source + "/emptydir"));

    const QString archive = m_tmp.path() + "/rt/package.bin";
    // The archive path already holds bytes, so readArchive below would see them first if
    // compressFolder appended instead of replacing the file.
    writeFile(archive, "old content is replaced");
    FolderCompressor compressor;
    QVERIFY(compressor.compressFolder(source, archive));

    const EntryList entries = readArchive(archive);
    QStringList paths;
    for (const Entry &entry : entries)
        paths << entry.first;
    // The expected order puts a folder's sub-folders before its own files, deepest first, with
    // a.bin before B.bin; emptydir leaves no entry, so empty folders don't come back.
    QCOMPARE(paths, (QStringList { "/sub/deep/c.bin", "/sub/b.bin", "/a.bin", "/B.bin" }));
    // Data is qCompress'd: big-endian uncompressed length, then the zlib stream.
    QCOMPARE(entries.at(2).second.left(4), QByteArray::fromHex("00000005"));
    // The 5000-byte entry shows that the data is qCompress output even when it is larger than the
    // header.
    QCOMPARE(qUncompress(entries.at(3).second), QByteArray(5000, 'b'));

    // Neither out nor nested exists yet, so success here means decompressFolder creates every
    // missing level.
    const QString destination = m_tmp.path() + "/rt/out/nested";
    QVERIFY(compressor.decompressFolder(archive, destination));
    QCOMPARE(allFiles(destination), (QStringList { "B.bin", "a.bin", "sub/b.bin", "sub/deep/c.bin" }));
    QCOMPARE(readFile(destination + "/a.bin"), QByteArray("alpha"));
    QCOMPARE(readFile(destination + "/B.bin"), QByteArray(5000, 'b'));
    QCOMPARE(readFile(destination + "/sub/deep/c.bin"), QByteArray());
}

// Columns are the stored path, the relative file expected after unpacking, and a folder that must
// exist (empty means none to check).
void TestFolderCompressor::unpacksStoredPaths_data()
{
    QTest::addColumn<QString>("storedPath");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::newRow("top level") << "/a.bin"
                               << "a.bin" << QString();
    QTest::newRow("sub-folder") << "/fw/CTPM.bin"
                                << "fw/CTPM.bin"
                                << "fw";
    QTest::newRow("no leading separator") << "fw/m.bin"
                                          << "fw/m.bin"
                                          << "fw";
    // A backslash makes the folder before it, and stays part of the file name here.
    QTest::newRow("backslash") << "fw\\m.bin"
                               << "fw\\m.bin"
                               << "fw";
}

void TestFolderCompressor::unpacksStoredPaths()
{
    QFETCH(QString, storedPath);
    QFETCH(QString, file);
    QFETCH(QString, folder);
    const QString archive = m_tmp.path() + "/paths.bin";
    // One entry per row; the archive path is shared by all rows and rewritten each time.
    writeArchive(archive, { { storedPath, qCompress("payload") } });
    QTemporaryDir destination;
    FolderCompressor compressor;
    QVERIFY(compressor.decompressFolder(archive, destination.path()));
    QCOMPARE(allFiles(destination.path()), QStringList { file });
    QCOMPARE(readFile(destination.path() + "/" + file), QByteArray("payload"));
    if (!folder.isEmpty())
        QVERIFY(QFileInfo(destination.path() + "/" + folder).isDir());
}

// Covers both directions: unpacking an entry-free archive still creates the destination, and
// packing an empty folder yields a zero-byte archive.
void TestFolderCompressor::emptyArchiveGivesEmptyFolder()
{
    const QString archive = m_tmp.path() + "/empty.bin";
    writeArchive(archive, {});
    const QString destination = m_tmp.path() + "/empty/out";
    FolderCompressor compressor;
    QVERIFY(compressor.decompressFolder(archive, destination));
    QVERIFY(QFileInfo(destination).isDir());
    QVERIFY(QDir(destination).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    QTemporaryDir emptySource;
    // Reuses the same archive path, so the size check also shows that the old file is replaced.
    QVERIFY(compressor.compressFolder(emptySource.path(), archive));
    QCOMPARE(QFileInfo(archive).size(), 0);
}

// Failure must create nothing: neither the archive file nor the destination folder appears.
void TestFolderCompressor::missingInputsFail()
{
    FolderCompressor compressor;
    QVERIFY(!compressor.compressFolder(m_tmp.path() + "/no-such-folder", m_tmp.path() + "/x.bin"));
    QVERIFY(!QFile::exists(m_tmp.path() + "/x.bin"));
    QVERIFY(!compressor.decompressFolder(m_tmp.path() + "/no-such-archive.bin", m_tmp.path() + "/x"));
    QVERIFY(!QFile::exists(m_tmp.path() + "/x"));
}

// Each row is a path that climbs out of the destination, names the destination itself, or is
// empty.
void TestFolderCompressor::refusesEntriesOutsideDestination_data()
{
    QTest::addColumn<QString>("storedPath");
    QTest::newRow("up twice") << "/../../x";
    QTest::newRow("up from a sub-folder") << "/sub/../../x";
    QTest::newRow("up with backslashes") << "\\..\\..\\x";
    QTest::newRow("bare parent") << "..";
    QTest::newRow("destination itself") << "/";
    QTest::newRow("empty") << "";
}

void TestFolderCompressor::refusesEntriesOutsideDestination()
{
    QFETCH(QString, storedPath);
    QTemporaryDir box;
    // The destination sits three levels into box, so "/../../x" would land at a/x and
    // "/sub/../../x" at a/b/x, both places allFiles(box) can see.
    const QString destination = box.path() + "/a/b/dest";
    const QString archive = box.path() + "/evil.bin";
    // A good entry comes first, so the test also checks that entries unpacked before the bad one
    // are removed.
    writeArchive(archive, { { "/first.bin", qCompress("ok") }, { storedPath, qCompress("evil") } });

    FolderCompressor compressor;
    QVERIFY(!compressor.decompressFolder(archive, destination));
    // Nothing lands outside the destination, and the entries before the bad one go too.
    QCOMPARE(allFiles(box.path()), QStringList { "evil.bin" });
}

// tail is appended after a good "/ok.txt" entry, and destinationExists makes the package folder
// hold old.txt beforehand.
void TestFolderCompressor::failedUnpackLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("tail"); // what follows the good entry "/ok.txt"
    QTest::addColumn<bool>("destinationExists");
    // The second entry is serialized once and the rows cut it differently: its path takes 4 + 30
    // bytes and the data length 4 more, so left(40) stops 2 bytes into the compressed data.
    QByteArray entry;
    {
        QDataStream stream(&entry, QIODevice::WriteOnly);
        stream << QStringLiteral("/sub/second.bin") << qCompress(QByteArray(300, 'z'));
    }
    QTest::newRow("truncated archive, new destination") << entry.left(40) << false;
    QTest::newRow("truncated archive, existing destination") << entry.left(40) << true;
    // Two bytes end the stream in the middle of the path's length field.
    QTest::newRow("truncated length field") << entry.left(2) << false;
    // Keeping the length and replacing the last 5 bytes leaves the entry readable but damages the
    // end of its zlib stream.
    QTest::newRow("corrupt second entry") << entry.left(entry.size() - 5) + QByteArray(5, 'x') << true;
}

void TestFolderCompressor::failedUnpackLeavesNothing()
{
    QFETCH(QByteArray, tail);
    QFETCH(bool, destinationExists);
    QTemporaryDir box;
    const QString destination = box.path() + "/package";
    // The existing folder and old.txt must survive a failed unpack unchanged.
    if (destinationExists)
        writeFile(destination + "/old.txt", "kept");
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << QStringLiteral("/ok.txt") << qCompress("fine");
    }
    QFile file(box.path() + "/package.bin");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes + tail);
    file.close();

    FolderCompressor compressor;
    QVERIFY(!compressor.decompressFolder(file.fileName(), destination));
    // Neither the good entry nor a half-unpacked folder beside the destination stays.
    QCOMPARE(allFiles(box.path()),
        (destinationExists ? QStringList { "package.bin", "package/old.txt" } : QStringList { "package.bin" }));
    // The top-level listing includes hidden entries, so a staging or backup folder left beside the
    // destination would fail this comparison.
    QCOMPARE(QDir(box.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (destinationExists ? QStringList({ "package", "package.bin" }) : QStringList { "package.bin" }));

    // The whole archive unpacks into the same place afterwards.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Reopening WriteOnly truncates the file, leaving only the good entry.
    file.write(bytes);
    file.close();
    QVERIFY(compressor.decompressFolder(file.fileName(), destination));
    QCOMPARE(readFile(destination + "/ok.txt"), QByteArray("fine"));
    // A successful unpack must also leave nothing beside the destination.
    QCOMPARE(QDir(box.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ "package", "package.bin" }));
}

// Symbolic links inside the destination point outside it: one to a folder and one to a file, and
// each of the three archives aims at a different one.
void TestFolderCompressor::refusesWritingThroughLinks()
{
    QTemporaryDir box;
    const QString destination = box.path() + "/dest";
    const QString outside = box.path() + "/outside";
    QVERIFY(QDir().mkpath(destination));
    QVERIFY(QDir().mkpath(outside));
    writeFile(outside + "/victim.bin", "original");
    QVERIFY(QFile::link(outside, destination + "/linkdir"));
    QVERIFY(QFile::link(outside + "/victim.bin", destination + "/victim.bin"));

    FolderCompressor compressor;
    const QString archive = box.path() + "/evil.bin";
    // The entry goes through the linked folder into a sub-folder that doesn't exist yet, so
    // refusing here needs checks on folder creation as well.
    writeArchive(archive, { { "/linkdir/new/planted.bin", qCompress("evil") } });
    QVERIFY(!compressor.decompressFolder(archive, destination));
    writeArchive(archive, { { "/linkdir/planted.bin", qCompress("evil") } });
    QVERIFY(!compressor.decompressFolder(archive, destination));
    writeArchive(archive, { { "/victim.bin", qCompress("evil") } });
    QVERIFY(!compressor.decompressFolder(archive, destination));

    // The outside folder must end with only its original file and its original content.
    QCOMPARE(allFiles(outside), QStringList { "victim.bin" });
    QCOMPARE(readFile(outside + "/victim.bin"), QByteArray("original"));
}

void TestFolderCompressor::badEntryDataFails_data()
{
    QTest::addColumn<QByteArray>("archiveBytes");
    auto archiveOf = [](const QByteArray &data) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << QStringLiteral("/bad.bin") << data;
        return bytes;
    };
    // The qCompress header is big-endian, so byte 3 is the low byte: the header now declares 100
    // bytes while the stream inflates to 5.
    QByteArray wrongLength = qCompress("12345");
    wrongLength[3] = 100;
    QTest::newRow("not a zlib stream") << archiveOf(QByteArray::fromHex("00000010") + "garbage!");
    // Two bytes are shorter than the 4-byte length header.
    QTest::newRow("shorter than its header") << archiveOf(QByteArray::fromHex("0000"));
    QTest::newRow("length header disagrees") << archiveOf(wrongLength);
    // This cuts the whole serialized archive, not the entry data, so the stream ends in the middle
    // of the entry.
    QTest::newRow("truncated archive") << archiveOf(qCompress(QByteArray(300, 'z'))).left(40);
}

void TestFolderCompressor::badEntryDataFails()
{
    QFETCH(QByteArray, archiveBytes);
    const QString archive = m_tmp.path() + "/bad.bin";
    QFile file(archive);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(archiveBytes);
    file.close();

    QTemporaryDir destination;
    FolderCompressor compressor;
    QVERIFY(!compressor.decompressFolder(archive, destination.path()));
    // A failed entry must not leave a partial file behind.
    QVERIFY(!QFile::exists(destination.path() + "/bad.bin"));
}

void TestFolderCompressor::capsTotalUnpackedSize()
{
    const QString archive = m_tmp.path() + "/cap.bin";
    writeArchive(archive, { { "/a.bin", qCompress(QByteArray(6, 'a')) }, { "/b.bin", qCompress(QByteArray(4, 'b')) } });
    FolderCompressor compressor;
    QCOMPARE(compressor.maxUnpackedSize(), FolderCompressor::DefaultMaxUnpackedSize);

    QTemporaryDir fits;
    compressor.setMaxUnpackedSize(10);
    QVERIFY(compressor.decompressFolder(archive, fits.path()));

    QTemporaryDir tooBig;
    compressor.setMaxUnpackedSize(9);
    QVERIFY(!compressor.decompressFolder(archive, tooBig.path()));
    QVERIFY(!QFile::exists(tooBig.path() + "/b.bin"));
}

// Columns are the real inflated size, the size the header declares, and whether the unpack should
// succeed; the test sets a 4 MiB cap.
void TestFolderCompressor::inflationStopsAtTheDeclaredSize_data()
{
    QTest::addColumn<qint64>("inflated");
    QTest::addColumn<quint32>("declared");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("900 MiB declaring 1 byte") << (qint64(900) << 20) << quint32(1) << false;
    QTest::newRow("900 MiB declaring 2 MiB") << (qint64(900) << 20) << quint32(2 << 20) << false;
    // Declaring more than the stream yields is refused too, even though both sizes are under the
    // cap.
    QTest::newRow("2 MiB declaring 3 MiB") << (qint64(2) << 20) << quint32(3 << 20) << false;
    QTest::newRow("2 MiB as declared") << (qint64(2) << 20) << quint32(2 << 20) << true;
}

void TestFolderCompressor::inflationStopsAtTheDeclaredSize()
{
    QFETCH(qint64, inflated);
    QFETCH(quint32, declared);
    QFETCH(bool, accepted);
    const QString archive = m_tmp.path() + "/bomb.bin";
    // The archive file name is reused across rows and rewritten each time.
    writeArchive(archive, { { "/bomb.bin", zerosEntry(inflated, declared) } });
    QTemporaryDir destination;
    FolderCompressor compressor;
    compressor.setMaxUnpackedSize(4 << 20);
    // The peak is read before unpacking, so only the rise caused by decompressFolder is measured.
    const qint64 peakBefore = peakMemoryBytes();
    QCOMPARE(compressor.decompressFolder(archive, destination.path()), accepted);
    // The output is never held whole: the peak grows by far less than it.
    QVERIFY2(peakMemoryBytes() - peakBefore < (qint64(64) << 20),
        qPrintable(QString("peak grew by %1 MiB").arg((peakMemoryBytes() - peakBefore) >> 20)));
    // A refused entry leaves no file, and QFileInfo reports size 0 for a missing file.
    QCOMPARE(QFileInfo(destination.path() + "/bomb.bin").size(), accepted ? inflated : 0);
    QCOMPARE(allFiles(destination.path()), accepted ? QStringList { "bomb.bin" } : QStringList());
}

// A hard link shares the file's storage, so writing into the existing destination file would
// change the outside file too; success with the outside file still "original" means the entry was
// replaced rather than written in place.
void TestFolderCompressor::hardLinkInDestinationIsReplacedNotWrittenThrough()
{
    QTemporaryDir box;
    const QString destination = box.path() + "/dest";
    const QString outside = box.path() + "/outside";
    QVERIFY(QDir().mkpath(destination));
    writeFile(outside + "/victim.bin", "original");
    // POSIX link() returns 0 on success.
    QCOMPARE(::link(QFile::encodeName(outside + "/victim.bin").constData(),
                 QFile::encodeName(destination + "/victim.bin").constData()),
        0);
    const QString archive = box.path() + "/update.bin";
    writeArchive(archive, { { "/victim.bin", qCompress("new content") } });
    FolderCompressor compressor;
    QVERIFY(compressor.decompressFolder(archive, destination));
    QCOMPARE(readFile(destination + "/victim.bin"), QByteArray("new content"));
    QCOMPARE(readFile(outside + "/victim.bin"), QByteArray("original"));
}

QTEST_GUILESS_MAIN(TestFolderCompressor)
#include "tst_device_foldercompressor.moc"
