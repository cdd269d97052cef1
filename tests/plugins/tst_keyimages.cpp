// A key's picture is a file the user chose, named in a profile: whatever lies at that path by
// the time OrvelHub reads it (a FIFO, a device, a folder, a huge file, a picture claiming more
// pixels than any screen) is read without waiting and within bounds, or not at all.
#include "../FifoWatch.h"
#include "platform/ImageFile.h"
#include "plugins/base/ButtonKeyFace.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QMovie>
#include <QRect>
#include <QTemporaryDir>
#include <QVector>
#include <QtTest/QtTest>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <vector>

namespace {
QByteArray png(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG whose header claims the size: its pixels never follow.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray bytes = png(QSize(1, 1));
    // IHDR's width and height sit right after the signature (8), the length (4) and "IHDR" (4).
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = char(width >> (24 - 8 * i));
        bytes[20 + i] = char(height >> (24 - 8 * i));
    }
    return bytes;
}

void putLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i)));
}

void putBe32(QByteArray &out, quint32 value)
{
    for (int i = 3; i >= 0; --i)
        out.append(char(value >> (8 * i)));
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    putBe32(chunk, quint32(data.size()));
    const QByteArray body = QByteArray(type) + data;
    chunk += body;
    putBe32(chunk, crc32(body));
    return chunk;
}

// A whole, honest 1-bit PNG of that size, all black: a few kilobytes for any size.
QByteArray blackPng(quint32 width, quint32 height)
{
    QByteArray header;
    putBe32(header, width);
    putBe32(header, height);
    header += QByteArray("\x01\x00\x00\x00\x00", 5); // 1 bit, greyscale, no interlace
    const QByteArray rows(int(height * (1 + (width + 7) / 8)), '\0');
    const QByteArray zlib = qCompress(rows, 9).mid(4); // qCompress puts the length first
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib)
        + pngChunk("IEND", QByteArray());
}

// A BMP whose header is all there is: 24 bits a pixel, the height negative (top-down).
QByteArray bmpClaiming(qint32 width, qint32 height)
{
    QByteArray bytes("BM");
    putLe(bytes, 70, 4);
    putLe(bytes, 0, 4);
    putLe(bytes, 54, 4);
    putLe(bytes, 40, 4);
    putLe(bytes, quint32(width), 4);
    putLe(bytes, quint32(height), 4);
    putLe(bytes, 1, 2);
    putLe(bytes, 24, 2);
    putLe(bytes, 0, 4);
    bytes += QByteArray(70 - bytes.size(), '\0');
    return bytes;
}

// An icon whose one directory entry says 256 x 256 (a 0 byte), around the given image.
QByteArray iconAround(const QByteArray &image)
{
    QByteArray bytes;
    putLe(bytes, 0, 2);
    putLe(bytes, 1, 2);
    putLe(bytes, 1, 2);
    bytes += QByteArray("\x00\x00\x00\x00", 4);
    putLe(bytes, 1, 2);
    putLe(bytes, 32, 2);
    putLe(bytes, quint32(image.size()), 4);
    putLe(bytes, 22, 4);
    return bytes + image;
}

// An icon whose one entry names the image and claims that many bytes for it.
QByteArray iconClaiming(const QByteArray &image, quint32 bytes)
{
    QByteArray icon = iconAround(image);
    for (int i = 0; i < 4; ++i)
        icon[14 + i] = char(bytes >> (8 * i));
    return icon;
}

// A GIF whose one frame, at the given place and of the given size, draws one pixel, on a screen
// of the given size.
QByteArray gif(quint16 screenWidth, quint16 screenHeight, quint16 frameWidth = 1, quint16 frameHeight = 1,
    quint16 left = 0, quint16 top = 0)
{
    QByteArray bytes("GIF89a");
    putLe(bytes, screenWidth, 2);
    putLe(bytes, screenHeight, 2);
    bytes += QByteArray("\x80\x00\x00", 3); // a global table of 2 colours
    bytes += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    bytes += ',';
    putLe(bytes, left, 2);
    putLe(bytes, top, 2);
    putLe(bytes, frameWidth, 2);
    putLe(bytes, frameHeight, 2);
    bytes += QByteArray("\x00\x02\x02\x44\x01\x00;", 7);
    return bytes;
}

// A frame's colour indices coded as an encoder codes them: 8-bit colours, a clear code first and
// whenever the table of 4,096 strings is full, the end code last, in sub-blocks of 255 bytes.
QByteArray lzwData(const QByteArray &indices)
{
    constexpr uint kClear = 256;
    QByteArray codes;
    quint32 accumulator = 0;
    uint bits = 0;
    uint codeSize = 9;
    const auto put = [&](uint code) {
        accumulator |= code << bits;
        for (bits += codeSize; bits >= 8; bits -= 8, accumulator >>= 8)
            codes += char(accumulator);
    };
    QHash<quint32, uint> strings;
    uint next = kClear + 2;
    put(kClear);
    uint prefix = uchar(indices.at(0));
    for (int i = 1; i < indices.size(); ++i) {
        const quint32 key = prefix << 8 | uchar(indices.at(i));
        const auto known = strings.constFind(key);
        if (known != strings.constEnd()) {
            prefix = known.value();
            continue;
        }
        put(prefix);
        if (next < 4096) {
            strings.insert(key, next++);
            if (next > 1u << codeSize && codeSize < 12)
                ++codeSize;
        } else {
            put(kClear);
            strings.clear();
            next = kClear + 2;
            codeSize = 9;
        }
        prefix = uchar(indices.at(i));
    }
    put(prefix);
    put(kClear + 1);
    if (bits)
        codes += char(accumulator);
    QByteArray data(1, '\x08');
    for (int at = 0; at < codes.size(); at += 255) {
        data += char(std::min(255, codes.size() - at));
        data += codes.mid(at, 255);
    }
    return data + '\0';
}

// A GIF as an encoder writes it: a screen with a 256-grey table, each frame (its place and its
// colour indices, row by row) behind a control block that keeps it on the screen.
QByteArray gifOf(const QSize &screen, const QVector<QPair<QRect, QByteArray>> &frames)
{
    QByteArray bytes("GIF89a");
    putLe(bytes, quint32(screen.width()), 2);
    putLe(bytes, quint32(screen.height()), 2);
    bytes += QByteArray("\xf7\x00\x00", 3);
    for (int grey = 0; grey < 256; ++grey)
        bytes += QByteArray(3, char(grey));
    for (const auto &frame : frames) {
        bytes += QByteArray("!\xf9\x04\x04\x0a\x00\x00\x00", 8);
        bytes += ',';
        putLe(bytes, quint32(frame.first.x()), 2);
        putLe(bytes, quint32(frame.first.y()), 2);
        putLe(bytes, quint32(frame.first.width()), 2);
        putLe(bytes, quint32(frame.first.height()), 2);
        bytes += '\0';
        bytes += lzwData(frame.second);
    }
    return bytes + ';';
}

// Colour indices of a frame: one flat colour, or a pattern that changes at every pixel.
QByteArray flatIndices(const QSize &size)
{
    return QByteArray(size.width() * size.height(), '\x05');
}

QByteArray speckledIndices(const QSize &size)
{
    QByteArray indices(size.width() * size.height(), '\0');
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            indices[y * size.width() + x] = char((x * 7 + y * 3) ^ (x / 5));
    }
    return indices;
}

// The chunks put right after IHDR (8 bytes of signature, 25 of IHDR).
QByteArray withChunks(const QByteArray &png, const QByteArray &chunks)
{
    return png.left(33) + chunks + png.mid(33);
}

// Text chunks whose words inflate to 7 MB each (just under libpng's cap for one chunk), a few
// kilobytes each in the file.
QByteArray inflatingTexts(int count)
{
    const QByteArray packed = qCompress(QByteArray(7 << 20, 'a'), 9).mid(4);
    QByteArray chunks;
    for (int i = 0; i < count; ++i) {
        chunks += i % 2 ? pngChunk("zTXt", QByteArray("Comment\0\0", 9) + packed)
                        : pngChunk("iTXt", QByteArray("Comment\0\1\0en\0Comment\0", 21) + packed);
    }
    return chunks;
}

// An RLE8 (bits 8) or RLE4 (bits 4) bitmap of two colours around the codes given, ended by an
// end-of-bitmap code.
QByteArray rleBmp(qint32 width, qint32 height, int bits, const QByteArray &codes)
{
    const QByteArray data = codes + QByteArray("\0\1", 2);
    QByteArray bytes("BM");
    putLe(bytes, 14 + 40 + 8 + quint32(data.size()), 4);
    putLe(bytes, 0, 4);
    putLe(bytes, 14 + 40 + 8, 4);
    putLe(bytes, 40, 4);
    putLe(bytes, quint32(width), 4);
    putLe(bytes, quint32(height), 4);
    putLe(bytes, 1, 2);
    putLe(bytes, quint32(bits), 2);
    putLe(bytes, bits == 8 ? 1 : 2, 4);
    putLe(bytes, quint32(data.size()), 4);
    putLe(bytes, 0, 8);
    putLe(bytes, 2, 4);
    putLe(bytes, 0, 4);
    return bytes + QByteArray("\0\0\0\0\xff\xff\xff\0", 8) + data;
}

// Every pixel of the bitmap drawn by runs of 255 at most, each row ended by an end-of-line code.
QByteArray rleRows(int width, int height, int bits)
{
    QByteArray row;
    for (int left = width; left > 0; left -= 255)
        row += char(std::min(left, 255)) + QByteArray(1, bits == 4 ? '\x11' : '\x01');
    row += QByteArray("\0\0", 2);
    return row.repeated(height);
}

// The JPEG's frame header made to claim the size.
QByteArray jpegClaiming(QByteArray jpeg, quint16 width, quint16 height)
{
    int at = jpeg.indexOf("\xff\xc2");
    if (at < 0)
        at = jpeg.indexOf("\xff\xc0");
    jpeg[at + 5] = char(height >> 8);
    jpeg[at + 6] = char(height);
    jpeg[at + 7] = char(width >> 8);
    jpeg[at + 8] = char(width);
    return jpeg;
}

QByteArray progressiveJpeg(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(picture);
    return bytes;
}

// A picture with something in each block: a sound photo's first scan is far above one bit a block.
QImage speckled(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7 + y * 3) & 255, (x ^ y) & 255, (x * y) & 255);
    }
    return picture;
}

// The peak memory one call adds (kB): the high-water mark reset to the resident size first.
qint64 peakKbOf(const std::function<void()> &call)
{
    const auto statusKb = [](const char *field) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
        }
        return qint64(-1);
    };
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    refs.close();
    const qint64 before = statusKb("VmHWM:");
    call();
    return statusKb("VmHWM:") - before;
}

QByteArray image(const QImage &picture, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(50);
    writer.write(picture);
    return bytes;
}
} // namespace

class TestKeyImages : public QObject {
    Q_OBJECT
private slots:
    void pictureIsReadWithinBounds_data();
    void pictureIsReadWithinBounds();
    void keyFaceNeverWaitsOnItsPicture_data();
    void keyFaceNeverWaitsOnItsPicture();
    void craftedPicturesStayWithinTheBudget_data();
    void craftedPicturesStayWithinTheBudget();
    void decoderSeesOnlyWhatDrawsThePicture_data();
    void decoderSeesOnlyWhatDrawsThePicture();
    void sidesAreCheckedBeforeTheirProduct_data();
    void sidesAreCheckedBeforeTheirProduct();
    void pictureOnManyKeysIsDecodedOnce();

private:
    QString plant(const QString &kind);
    QTemporaryDir m_dir;
    std::unique_ptr<FifoWatch> m_fifo;
};

// Puts what the row names at a path of the folder and gives the path.
QString TestKeyImages::plant(const QString &kind)
{
    const QString path = m_dir.filePath(kind + (kind.endsWith("gif") ? "" : ".png"));
    QFile::remove(path);
    if (kind.startsWith("fifo")) {
        // Anything that opens it to read is let go at once (and counted), never left waiting.
        m_fifo = std::make_unique<FifoWatch>(path);
        return m_fifo->made() ? path : QString();
    }
    if (kind == "folder")
        return QDir().mkpath(path) ? path : QString();
    if (kind == "device")
        return QStringLiteral("/dev/zero");
    if (kind == "resource")
        return QStringLiteral(":/images/mainpage_btn_spotify_volumeup.png");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    if (kind == "huge file")
        return file.resize(qint64(1) << 30) ? path : QString();
    if (kind == "claims.gif")
        file.write(gif(65535, 65535));
    else
        file.write(kind == "picture" ? png(QSize(72, 72)) : pngClaiming(60000, 60000));
    return path;
}

void TestKeyImages::pictureIsReadWithinBounds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::newRow("a picture") << "picture" << QSize(72, 72);
    QTest::newRow("one of the program's own") << "resource" << QSize(150, 108);
    QTest::newRow("a FIFO") << "fifo" << QSize();
    QTest::newRow("a device") << "device" << QSize();
    QTest::newRow("a folder") << "folder" << QSize();
    QTest::newRow("a 1 GB file") << "huge file" << QSize();
    QTest::newRow("a PNG claiming 60000 x 60000") << "claims" << QSize();
}

void TestKeyImages::pictureIsReadWithinBounds()
{
    m_fifo.reset();
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    const QString path = plant(kind);
    QVERIFY(!path.isEmpty());
    const QImage image = ImageFile::read(path);
    if (m_fifo)
        QCOMPARE(m_fifo->openedToRead(), 0);
    if (size.isValid())
        QVERIFY2(image.size() == size || kind == "resource", qPrintable(path));
    else
        QVERIFY(image.isNull());
    if (kind == "resource")
        QVERIFY(!image.isNull());
}

void TestKeyImages::keyFaceNeverWaitsOnItsPicture_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("shown");
    QTest::newRow("a picture") << "picture" << true;
    QTest::newRow("a FIFO") << "fifo" << false;
    QTest::newRow("a FIFO named as a GIF") << "fifo.gif" << false;
    QTest::newRow("a PNG claiming 60000 x 60000") << "claims" << false;
    QTest::newRow("a GIF whose screen claims 65535 x 65535") << "claims.gif" << false;
}

void TestKeyImages::keyFaceNeverWaitsOnItsPicture()
{
    m_fifo.reset();
    QFETCH(QString, kind);
    QFETCH(bool, shown);
    const QString path = plant(kind);
    QVERIFY(!path.isEmpty());
    ButtonKeyFace face(QStringLiteral("face"));
    face.resize(100, 100);
    face.setImage(path);
    if (m_fifo)
        QCOMPARE(m_fifo->openedToRead(), 0);
    const auto *image = face.findChild<QLabel *>(QStringLiteral("lblImage"));
    QVERIFY(image);
    const bool hasPicture = !image->pixmap(Qt::ReturnByValue).isNull();
    QCOMPARE(hasPicture || face.movie()->isValid(), shown);
    face.movie()->stop();
}

// Whatever a picture's bytes claim, its decode takes no more than the budget: the size it decodes
// to is read from the format's own structure first. Honest large photos are shown, decoded at the
// size the key needs.
void TestKeyImages::craftedPicturesStayWithinTheBudget_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("fit");
    QTest::addColumn<QSize>("shown"); // invalid: refused
    QTest::newRow("top-down BMP of 70 bytes, height -16000") << bmpClaiming(16000, -16000) << QSize() << QSize();
    QTest::newRow("top-down BMP of 70 bytes, 2000 x -2000") << bmpClaiming(2000, -2000) << QSize() << QSize();
    QTest::newRow("icon saying 256 x 256 around a PNG claiming 20000 x 20000")
        << iconAround(pngClaiming(20000, 20000)) << QSize(100, 100) << QSize();
    QTest::newRow("icon saying 256 x 256 around a whole PNG of 12000 x 12000")
        << iconAround(blackPng(12000, 12000)) << QSize(100, 100) << QSize();
    QTest::newRow("GIF on a 1 x 1 screen, its frame 30000 x 30000") << gif(1, 1, 30000, 30000) << QSize() << QSize();
    QTest::newRow("GIF on a screen of 65535 x 65535") << gif(65535, 65535) << QSize() << QSize();
    QTest::newRow("an icon of 48 x 48 around a PNG") << iconAround(blackPng(48, 48)) << QSize() << QSize(48, 48);
    QTest::newRow("a BMP of 64 x 32") << image(QImage(64, 32, QImage::Format_RGB32), "bmp") << QSize() << QSize(64, 32);
    QTest::newRow("a top-down BMP with its pixels") << [] {
        QByteArray bytes = bmpClaiming(4, -2).left(54) + QByteArray(2 * 12, '\x7f');
        bytes[2] = char(bytes.size());
        return bytes;
    }() << QSize() << QSize(4, 2);
    QImage gray(9000, 6000, QImage::Format_Grayscale8);
    gray.fill(128);
    QTest::newRow("a 54-megapixel camera JPEG (9000 x 6000) on a key")
        << image(gray, "jpeg") << QSize(150, 108) << QSize(162, 108);
    QTest::newRow("a PNG of 5000 x 5000 on a key") << blackPng(5000, 5000) << QSize(150, 108) << QSize(150, 150);
    // Claims the bytes cannot back: each RLE code pair draws at most 255 pixels, a JPEG's first
    // scan takes a bit a block at least. Sound pictures of the kind past 4 megapixels still show.
    QTest::newRow("RLE4 BMP of 320 bytes claiming 11000 x 11000")
        << rleBmp(11000, 11000, 4, QByteArray("\xff\x11", 2).repeated(128)) << QSize(150, 108) << QSize();
    QTest::newRow("RLE8 BMP of 320 bytes claiming 11000 x 11000")
        << rleBmp(11000, 11000, 8, QByteArray("\xff\x01", 2).repeated(128)) << QSize(150, 108) << QSize();
    QTest::newRow("RLE8 BMP of 3000 x 2000, every pixel drawn")
        << rleBmp(3000, 2000, 8, rleRows(3000, 2000, 8)) << QSize(150, 108) << QSize(162, 108);
    QTest::newRow("RLE4 BMP of 3000 x 2000, every pixel drawn")
        << rleBmp(3000, 2000, 4, rleRows(3000, 2000, 4)) << QSize(150, 108) << QSize(162, 108);
    QTest::newRow("progressive JPEG of 64 x 48 made to claim 8000 x 8000")
        << jpegClaiming(progressiveJpeg(speckled(64, 48)), 8000, 8000) << QSize(150, 108) << QSize();
    QTest::newRow("JPEG of 64 x 48 made to claim 8000 x 8000")
        << jpegClaiming(image(speckled(64, 48), "jpeg"), 8000, 8000) << QSize(150, 108) << QSize();
    QImage flat(3000, 2000, QImage::Format_RGB32);
    flat.fill(QColor(40, 90, 160));
    QTest::newRow("progressive JPEG of 3000 x 2000, one flat colour")
        << progressiveJpeg(flat) << QSize(150, 108) << QSize(162, 108);
    QTest::newRow("progressive JPEG of 3000 x 2000, speckled")
        << progressiveJpeg(speckled(3000, 2000)) << QSize(150, 108) << QSize(162, 108);
    // A GIF's screen is made whole before its first frame: past 4 megapixels, its frames' codes
    // draw it (each code one pixel longer at most than a string before it). Sound GIFs of the kind
    // still show: flat, speckled, a frame a little within its screen, an animation.
    QTest::newRow("GIF of 30 bytes on a screen of 3000 x 2000") << gif(3000, 2000) << QSize(150, 108) << QSize();
    QTest::newRow("GIF of 30 bytes, its frame of 4000 x 4000 drawing one pixel")
        << gif(100, 100, 4000, 4000) << QSize(150, 108) << QSize();
    QTest::newRow("GIF of 30 bytes on a screen of no width, a frame placed at 60000")
        << gif(0, 1028, 256, 256, 60000, 73) << QSize(150, 108) << QSize();
    QTest::newRow("GIF of 3000 x 2000, one flat colour")
        << gifOf(QSize(3000, 2000), { { QRect(0, 0, 3000, 2000), flatIndices(QSize(3000, 2000)) } }) << QSize(150, 108)
        << QSize(162, 108);
    QTest::newRow("GIF of 2400 x 2000, speckled")
        << gifOf(QSize(2400, 2000), { { QRect(0, 0, 2400, 2000), speckledIndices(QSize(2400, 2000)) } })
        << QSize(150, 108) << QSize(150, 125);
    QTest::newRow("GIF of 3000 x 2000, its frame 10 pixels within the screen")
        << gifOf(QSize(3000, 2000), { { QRect(10, 10, 2980, 1980), flatIndices(QSize(2980, 1980)) } })
        << QSize(150, 108) << QSize(162, 108);
    const QVector<QPair<QRect, QByteArray>> animation { { QRect(0, 0, 3000, 2000), flatIndices(QSize(3000, 2000)) },
        { QRect(100, 100, 64, 64), speckledIndices(QSize(64, 64)) },
        { QRect(2000, 1000, 900, 900), speckledIndices(QSize(900, 900)) } };
    QTest::newRow("GIF animation of 3000 x 2000, three frames")
        << gifOf(QSize(3000, 2000), animation) << QSize(150, 108) << QSize(162, 108);
    // A netpbm picture is made whole from its header before its pixels are read: past 4
    // megapixels, the file holds them (a raw bitmap packs 8 to a byte).
    QTest::newRow("PPM of 121 bytes claiming 6000 x 6000")
        << QByteArray("P6\n6000 6000\n255\n").leftJustified(121, '\xff') << QSize(150, 108) << QSize();
    QTest::newRow("PGM of 2100 x 2100 with its pixels")
        << image(QImage(2100, 2100, QImage::Format_Grayscale8), "pgm") << QSize(150, 108) << QSize(150, 150);
    QTest::newRow("PBM of 4000 x 4000 with its bits")
        << image(QImage(4000, 4000, QImage::Format_Mono), "pbm") << QSize(150, 108) << QSize(150, 150);
    // An icon's reader reads a PNG entry in one piece of the size the entry claims.
    QTest::newRow("icon whose PNG entry claims 4 GB")
        << iconClaiming(blackPng(48, 48), 0xfffdff45u) << QSize() << QSize();
    QTest::newRow("icon whose PNG entry, with texts, claims 4 GB")
        << iconClaiming(withChunks(blackPng(48, 48), inflatingTexts(2)), 0xfffdff45u) << QSize() << QSize();
    QTest::newRow("icon whose PNG entry claims 8 bytes past the end")
        << iconClaiming(blackPng(48, 48), quint32(blackPng(48, 48).size() + 8)) << QSize() << QSize();
}

void TestKeyImages::craftedPicturesStayWithinTheBudget()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, fit);
    QFETCH(QSize, shown);
    const QString path = m_dir.filePath(QStringLiteral("crafted"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    const QImage picture = ImageFile::read(path, fit);
    QVERIFY(picture.sizeInBytes() <= ImageFile::kMaxDecodeBytes);
    QCOMPARE(picture.size(), shown.isValid() ? shown : QSize(0, 0));
    // What the decode was given memory for, known before it ran.
    const ImageFile::Probe probe = ImageFile::probe(bytes, fit);
    QCOMPARE(probe.refusal.isEmpty(), shown.isValid());
    if (shown.isValid()) {
        QVERIFY(probe.decodeBytes <= ImageFile::kMaxDecodeBytes);
        QVERIFY2(probe.decodeBytes >= picture.sizeInBytes(), qPrintable(QString::number(probe.decodeBytes)));
    }

    // An animation takes the same path.
    QMovie movie;
    QCOMPARE(ImageFile::play(movie, path), shown.isValid());
    QCOMPARE(movie.isValid(), shown.isValid());
}

// A PNG's text chunks (zTXt and iTXt inflate to megabytes each, and each is copied again into the
// picture's texts) never reach its decoder, alone or inside an icon: the picture shows as the same
// PNG without them, within a small part of the budget.
void TestKeyImages::decoderSeesOnlyWhatDrawsThePicture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("plain");
    const QByteArray plain = image(speckled(2, 2), "png");
    const QByteArray texts = withChunks(plain, inflatingTexts(24));
    QTest::newRow("PNG of 2 x 2 with 24 text chunks of 7 MB") << texts << plain;
    QTest::newRow("the same inside an icon") << iconAround(texts) << iconAround(plain);
    const QByteArray small = pngChunk("tEXt", QByteArray("Title\0a key", 11));
    QTest::newRow("PNG with a short text") << withChunks(plain, small) << plain;
    // Transparency is part of what draws a picture: a palette PNG whose tRNS makes index 0 clear.
    QByteArray header;
    putBe32(header, 2);
    putBe32(header, 1);
    header += QByteArray("\x08\x03\x00\x00\x00", 5);
    const QByteArray palette
        = pngChunk("PLTE", QByteArray("\xff\x00\x00\x00\x00\xff", 6)) + pngChunk("tRNS", QByteArray("\x00", 1));
    const QByteArray indexed = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + palette
        + pngChunk("IDAT", qCompress(QByteArray("\x00\x00\x01", 3), 9).mid(4)) + pngChunk("IEND", QByteArray());
    QTest::newRow("palette PNG with transparency and texts") << withChunks(indexed, inflatingTexts(2)) << indexed;
}

void TestKeyImages::decoderSeesOnlyWhatDrawsThePicture()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, plain);
    // The texts the picture would carry (an icon's reader adds one of its own, "_q_icoOrigDepth").
    const auto texts = [](const QImage &picture) {
        QStringList keys;
        for (const QString &key : picture.textKeys()) {
            if (!key.startsWith(QLatin1String("_q_")))
                keys << key;
        }
        return keys.join(QLatin1Char(','));
    };
    QImage picture;
    const qint64 peakKb = peakKbOf([&] { picture = ImageFile::decode(bytes); });
    QVERIFY2(peakKb < 16 * 1024, qPrintable(QStringLiteral("%1 kB").arg(peakKb)));
    const QImage expected = ImageFile::decode(plain);
    QVERIFY(!expected.isNull());
    QCOMPARE(picture.size(), expected.size());
    QCOMPARE(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied),
        expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QCOMPARE(texts(picture), QString());

    // The same bytes from a file, and as an animation.
    const QString path = m_dir.filePath(QStringLiteral("texts.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QCOMPARE(ImageFile::read(path).convertToFormat(QImage::Format_ARGB32_Premultiplied),
        expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QMovie movie;
    QVERIFY(ImageFile::play(movie, path));
    QVERIFY(movie.jumpToFrame(0));
    QCOMPARE(texts(movie.currentImage()), QString());
    QCOMPARE(movie.currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
        expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// A width and a height that no product of theirs fits are refused on their own: no multiplication
// is made of them (the refusal names the sides, not the pixel count).
void TestKeyImages::sidesAreCheckedBeforeTheirProduct_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("PNG claiming 4294967295 x 4294967295") << pngClaiming(0xffffffffu, 0xffffffffu);
    QTest::newRow("icon around a PNG claiming 4294967295 x 4294967295")
        << iconAround(pngClaiming(0xffffffffu, 0xffffffffu));
    QTest::newRow("PNG claiming 4294967295 x 1") << pngClaiming(0xffffffffu, 1);
    QTest::newRow("BMP claiming 2147483647 x 2147483647") << bmpClaiming(0x7fffffff, 0x7fffffff);
    QTest::newRow("RLE8 BMP claiming 2147483647 x -2147483648")
        << rleBmp(0x7fffffff, qint32(0x80000000), 8, QByteArray());
}

void TestKeyImages::sidesAreCheckedBeforeTheirProduct()
{
    QFETCH(QByteArray, bytes);
    const ImageFile::Probe probe = ImageFile::probe(bytes, QSize(150, 108));
    QVERIFY2(probe.refusal.contains(QLatin1String("wider or taller")), qPrintable(probe.refusal));
    QVERIFY(ImageFile::decode(bytes, QSize(150, 108)).isNull());
}

// A picture named by many keys (a profile's keys, a page of them, a switch back to it) is decoded
// once at the size a key shows it, while its file stays as it was; a new file is decoded anew.
void TestKeyImages::pictureOnManyKeysIsDecodedOnce()
{
    const QString path = m_dir.filePath(QStringLiteral("shared.png"));
    const auto put = [&path](const QColor &colour, const QDateTime &when) {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(colour);
        if (!picture.save(path, "PNG"))
            return false;
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
    };
    const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    QVERIFY(put(Qt::red, hourAgo));
    const auto shown = [](const ButtonKeyFace &face) {
        const auto *image = face.findChild<QLabel *>(QStringLiteral("lblImage"));
        return image->pixmap(Qt::ReturnByValue).toImage().pixelColor(75, 54);
    };

    const quint64 before = ImageFile::decodeCount();
    std::vector<std::unique_ptr<ButtonKeyFace>> faces;
    for (int key = 0; key < 12; ++key) {
        faces.push_back(std::make_unique<ButtonKeyFace>(QStringLiteral("face%1").arg(key)));
        faces.back()->setImage(path);
    }
    for (int page = 0; page < 3; ++page) {
        for (const auto &face : faces)
            face->setImage(path);
    }
    QCOMPARE(ImageFile::decodeCount() - before, quint64(1));
    for (const auto &face : faces)
        QCOMPARE(shown(*face), QColor(Qt::red));

    // Another picture at the same path: read and decoded again, once.
    QVERIFY(put(Qt::blue, hourAgo.addSecs(60)));
    for (const auto &face : faces)
        face->setImage(path);
    QCOMPARE(ImageFile::decodeCount() - before, quint64(2));
    for (const auto &face : faces)
        QCOMPARE(shown(*face), QColor(Qt::blue));
}

QTEST_MAIN(TestKeyImages)
#include "tst_keyimages.moc"
