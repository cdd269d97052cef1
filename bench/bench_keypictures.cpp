// Key pictures whose header says another size than what they decode to (a top-down BMP of 70
// bytes claiming 16000 x 16000, an icon saying 256 x 256 around a PNG of 12000 x 12000 or one
// claiming 20000 x 20000, a GIF screen of 65535 x 65535) and honest large photos (a 54-megapixel
// JPEG, a 100-megapixel PNG) decoded for a key face: the time of each decode, what the probe
// gave it memory for, the picture's bytes, and the peak memory of one decode in a child process
// of its own (VmHWM above its resident size before the decode: this program again, with
// --peak-of <shape number>). Then pictures whose cost lies past their header: a PNG of 2 x 2
// carrying 60 compressed text chunks of 7.8 MB each, alone and in an icon, an RLE4 bitmap of 320
// bytes claiming 11000 x 11000, a progressive JPEG of 64 x 48 claiming 8000 x 8000. Last, one
// picture file named by 1, 4 and 16 keys, each key reading it for its face as a key face does:
// the time for all of them and the decodes they cost.
//
// Run by hand: build/bin/bench_keypictures

#include "ProcStatus.h"
#include "platform/ImageFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <functional>
#include <utility>
#include <vector>
#include <zlib.h>

namespace {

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

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    putBe32(chunk, quint32(data.size()));
    const QByteArray body = QByteArray(type) + data;
    chunk += body;
    putBe32(chunk, quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    return chunk;
}

// A PNG of that size, all black, `rows` of its rows there; 1 bit a pixel, or 8-bit RGBA.
QByteArray png(quint32 width, quint32 height, bool rgba, quint32 rows)
{
    QByteArray header;
    putBe32(header, width);
    putBe32(header, height);
    header += rgba ? QByteArray("\x08\x06\x00\x00\x00", 5) : QByteArray("\x01\x00\x00\x00\x00", 5);
    const QByteArray row(int(1 + (rgba ? width * 4 : (width + 7) / 8)), '\0');
    z_stream stream {};
    deflateInit(&stream, 1);
    QByteArray idat;
    QByteArray out(1 << 16, '\0');
    for (quint32 r = 0; r <= rows; ++r) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        stream.avail_in = r < rows ? uInt(row.size()) : 0;
        const int flush = r < rows ? Z_NO_FLUSH : Z_FINISH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            idat.append(out.constData(), out.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", idat)
        + pngChunk("IEND", QByteArray());
}

QByteArray topDownBmp()
{
    QByteArray bytes("BM");
    for (quint32 value : { 70u, 0u, 54u, 40u, 16000u, quint32(-16000) })
        putLe(bytes, value, 4);
    putLe(bytes, 1, 2);
    putLe(bytes, 24, 2);
    return bytes + QByteArray(70 - bytes.size() - 0, '\0');
}

QByteArray iconAround(const QByteArray &image)
{
    QByteArray bytes;
    for (quint32 value : { 0u, 1u, 1u })
        putLe(bytes, value, 2);
    bytes += QByteArray("\x00\x00\x00\x00", 4);
    putLe(bytes, 1, 2);
    putLe(bytes, 32, 2);
    putLe(bytes, quint32(image.size()), 4);
    putLe(bytes, 22, 4);
    return bytes + image;
}

QByteArray gifScreen(quint16 side)
{
    QByteArray bytes("GIF89a");
    putLe(bytes, side, 2);
    putLe(bytes, side, 2);
    bytes += QByteArray(
        "\x80\x00\x00\x00\x00\x00\xff\xff\xff,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 26);
    return bytes;
}

// A PNG of 2 x 2 carrying `count` zTXt and iTXt chunks whose words inflate to 7.8 MB each (just
// under libpng's cap for one chunk).
QByteArray textChunkPng(int count)
{
    const QByteArray plain = png(2, 2, true, 2);
    const QByteArray words(7800000, 'a');
    QByteArray packed(int(compressBound(uLong(words.size()))), '\0');
    uLongf packedSize = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize, reinterpret_cast<const Bytef *>(words.constData()),
        uLong(words.size()), 9);
    packed.truncate(int(packedSize));
    QByteArray chunks;
    for (int i = 0; i < count; ++i) {
        chunks += i % 2 ? pngChunk("zTXt", QByteArray("Comment\0\0", 9) + packed)
                        : pngChunk("iTXt", QByteArray("Comment\0\1\0en\0Comment\0", 21) + packed);
    }
    return plain.left(33) + chunks + plain.mid(33);
}

// An RLE4 bitmap of 320 bytes claiming 11000 x 11000: runs of 255, then the end of the bitmap.
QByteArray rle4Claiming()
{
    QByteArray bytes("BM");
    for (quint32 value : { 320u, 0u, 62u, 40u, 11000u, 11000u })
        putLe(bytes, value, 4);
    putLe(bytes, 1, 2);
    putLe(bytes, 4, 2);
    for (quint32 value : { 2u, 258u, 0u, 0u, 2u, 0u })
        putLe(bytes, value, 4);
    bytes += QByteArray("\0\0\0\0\xff\xff\xff\0", 8);
    return bytes + QByteArray("\xff\x11", 2).repeated(128) + QByteArray("\0\1", 2);
}

// A progressive JPEG of 64 x 48 whose frame header claims 8000 x 8000.
QByteArray progressiveJpegClaiming()
{
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 255));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(picture);
    const int at = bytes.indexOf("\xff\xc2");
    for (int i : { 5, 7 }) {
        bytes[at + i] = char(8000 >> 8);
        bytes[at + i + 1] = char(8000 & 255);
    }
    return bytes;
}

QByteArray cameraJpeg(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.write(picture);
    return bytes;
}

const QSize kKeyFace(150, 108);

// The peak memory (kB) one decode adds, in a process of its own (this program again, started
// fresh: a forked child has no thread pool for Qt's smooth scaling) so nothing before counts.
qint64 peakOfOneDecode(int shape)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--peak-of"), QString::number(shape) });
    if (!child.waitForFinished(600000))
        return -1;
    bool ok = false;
    const qint64 peak = child.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? peak : -1;
}

// In the child: VmHWM reset to the resident size, one decode, what it added.
int measurePeak(const QByteArray &bytes)
{
    const int refs = open("/proc/self/clear_refs", O_WRONLY);
    if (refs >= 0) {
        (void)!write(refs, "5", 1);
        close(refs);
    }
    const qint64 before = statusKb("VmHWM:");
    const QImage image = ImageFile::decode(bytes, kKeyFace);
    std::printf("%lld\n", static_cast<long long>(statusKb("VmHWM:") - before));
    return image.isNull() ? 1 : 0;
}

void decodePicture(benchmark::State &state, const std::function<QByteArray()> &make, int shape)
{
    const QByteArray bytes = make();
    QImage image;
    for (auto _ : state) {
        image = ImageFile::decode(bytes, kKeyFace);
        benchmark::DoNotOptimize(image);
    }
    const ImageFile::Probe probe = ImageFile::probe(bytes, kKeyFace);
    state.counters["file_bytes"] = double(bytes.size());
    state.counters["decode_budget_MB"] = double(probe.decodeBytes) / (1 << 20);
    state.counters["image_bytes"] = double(image.sizeInBytes());
    state.counters["peak_MB"] = double(peakOfOneDecode(shape)) / 1024;
    state.SetLabel(probe.refusal.isEmpty() ? QStringLiteral("%1 x %2 shown at %3 x %4")
                                                 .arg(probe.size.width())
                                                 .arg(probe.size.height())
                                                 .arg(image.width())
                                                 .arg(image.height())
                                                 .toStdString()
                                           : probe.refusal.toStdString());
}

// One picture file on state.range(0) keys, each reading it for its face (ImageFile::read at the
// face's size, as ButtonKeyFace does), the file settled (changed an hour ago) as a profile's are.
void pictureOnKeys(benchmark::State &state, const std::function<QByteArray()> &make)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(make()) < 0) {
        state.SkipWithError("the picture cannot be written");
        return;
    }
    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime);
    file.close();
    quint64 decodes = 0;
    for (auto _ : state) {
        const quint64 before = ImageFile::decodeCount();
        for (int key = 0; key < state.range(0); ++key)
            benchmark::DoNotOptimize(ImageFile::read(path, kKeyFace));
        decodes += ImageFile::decodeCount() - before;
    }
    state.counters["decodes"] = double(decodes);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false\norvel.*=false"));
    using Make = std::function<QByteArray()>;
    const std::vector<std::pair<const char *, Make>> shapes {
        { "top-down BMP of 70 bytes, 16000 x -16000", topDownBmp },
        { "icon of 256 x 256 around a PNG claiming 20000 x 20000",
            [] { return iconAround(png(20000, 20000, true, 0)); } },
        { "icon of 256 x 256 around a 1-bit PNG of 12000 x 12000",
            [] { return iconAround(png(12000, 12000, false, 12000)); } },
        { "GIF screen of 65535 x 65535", [] { return gifScreen(65535); } },
        { "camera JPEG of 9000 x 6000 (54 MP)", [] { return cameraJpeg(9000, 6000); } },
        { "camera JPEG of 12000 x 8400 (100 MP)", [] { return cameraJpeg(12000, 8400); } },
        { "PNG of 12000 x 8400 (100 MP), 1 bit", [] { return png(12000, 8400, false, 8400); } },
        { "PNG of 2 x 2 with 60 text chunks of 7.8 MB", [] { return textChunkPng(60); } },
        { "icon around a PNG of 2 x 2 with 60 text chunks of 7.8 MB", [] { return iconAround(textChunkPng(60)); } },
        { "RLE4 BMP of 320 bytes claiming 11000 x 11000", rle4Claiming },
        { "progressive JPEG of 64 x 48 claiming 8000 x 8000", progressiveJpegClaiming },
    };
    if (argc == 3 && qstrcmp(argv[1], "--peak-of") == 0) {
        const size_t shape = size_t(QByteArray(argv[2]).toInt());
        return shape < shapes.size() ? measurePeak(shapes[shape].second()) : 2;
    }
    for (size_t i = 0; i < shapes.size(); ++i)
        benchmark::RegisterBenchmark(shapes[i].first, decodePicture, shapes[i].second, int(i))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::RegisterBenchmark(
        "camera JPEG of 9000 x 6000 on keys", pictureOnKeys, [] { return cameraJpeg(9000, 6000); })
        ->Arg(1)
        ->Arg(4)
        ->Arg(16)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("PNG with 60 text chunks on keys", pictureOnKeys, [] { return textChunkPng(60); })
        ->Arg(1)
        ->Arg(4)
        ->Arg(16)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
