#include "platform/ImageFile.h"

#include "platform/RegularFile.h"

#include <QBuffer>
#include <QCache>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMovie>
#include <QMutex>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

Q_LOGGING_CATEGORY(lcImageFile, "orvel.platform.image")

namespace {
bool isResource(const QString &path)
{
    return path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("qrc:"));
}

// Bounds-checked reads of the bytes; 0 past the end (`ok` cleared).
class Bytes {
public:
    explicit Bytes(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_size(bytes.size())
    {
    }
    qint64 size() const { return m_size; }
    bool has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at <= m_size - count; }
    uint u8(qint64 at) const { return has(at, 1) ? m_data[at] : (m_ok = false, 0u); }
    uint le16(qint64 at) const { return u8(at) | u8(at + 1) << 8; }
    uint be16(qint64 at) const { return u8(at) << 8 | u8(at + 1); }
    quint32 le32(qint64 at) const { return le16(at) | quint32(le16(at + 2)) << 16; }
    quint32 be32(qint64 at) const { return quint32(be16(at)) << 16 | be16(at + 2); }
    bool startsWith(qint64 at, const char *magic, int count) const
    {
        return has(at, count) && std::equal(m_data + at, m_data + at + count, reinterpret_cast<const uchar *>(magic));
    }
    bool ok() const { return m_ok; }
    // Where the next byte of that value is from `at` on; size() when there is none.
    qint64 find(qint64 at, uchar value) const
    {
        if (at < 0 || at >= m_size)
            return m_size;
        const void *found = std::memchr(m_data + at, value, size_t(m_size - at));
        return found ? static_cast<const uchar *>(found) - m_data : m_size;
    }

private:
    const uchar *m_data;
    qint64 m_size;
    mutable bool m_ok = true;
};

// What a decoder of one picture makes: its size and the bytes a pixel takes there.
struct Extent {
    qint64 width = 0;
    qint64 height = 0;
    int bytesPerPixel = 4;
};

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// The widest and tallest picture any decoder here makes (GIF's 16-bit sides, 8 times over). Sides
// are checked against it before anything is multiplied by them.
constexpr qint64 kMaxSide = 65535 * 8;
// Up to this many pixels (16 MB at 4 bytes a pixel) a picture decodes cheaply whatever its bytes
// hold; past it, a claim the format lets us weigh must be backed by the bytes (RLE codes, a JPEG's
// first scan), so a file of a few hundred bytes never costs a decode at the full budget.
constexpr qint64 kUncheckedPixels = qint64(4) << 20;
// A code pair of an RLE bitmap draws at most 255 pixels: 127.5 pixels a byte at best.
constexpr qint64 kRlePixelsPerByte = 128;
// A progressive JPEG's decoder passes over every block at each scan. Encoders write about ten;
// more than this is no picture's need.
constexpr int kMaxJpegScans = 100;

bool sidesWithinLimits(const Extent &extent)
{
    return extent.width > 0 && extent.height > 0 && extent.width <= kMaxSide && extent.height <= kMaxSide;
}

// PNG: the IHDR chunk, which libpng reads before anything and allocates from. 16-bit samples
// decode to 8 bytes a pixel.
bool pngExtent(const Bytes &b, qint64 at, Extent &out)
{
    if (!b.startsWith(at, kPngSignature, 8) || b.be32(at + 8) != 13 || !b.startsWith(at + 12, "IHDR", 4))
        return false;
    out.width = b.be32(at + 16);
    out.height = b.be32(at + 20);
    out.bytesPerPixel = b.u8(at + 24) == 16 ? 8 : 4;
    return b.ok();
}

// What a JPEG's scans hold, weighed against what its frame claims.
struct JpegScans {
    bool progressive = false;
    bool huffman = true; // arithmetic coding has no floor in bits a block
    int count = 0;
    bool firstIsDc = true; // the first scan codes DC coefficients (Ss = 0), as a progression must begin
    qint64 firstBlocks = 0; // the blocks of the components the first scan codes
    qint64 firstBytes = 0; // its entropy-coded bytes, restart markers included
};

// The entropy-coded bytes of a scan end at the first marker that is no restart marker (a 0xff
// 0x00 pair is a stuffed byte); the position of that marker, or the end of the bytes.
qint64 endOfScanData(const Bytes &b, qint64 at)
{
    for (at = b.find(at, 0xff); b.has(at, 2); at = b.find(at + 1, 0xff)) {
        const uint next = b.u8(at + 1);
        if (next != 0x00 && next != 0xff && !(next >= 0xd0 && next <= 0xd7))
            return at;
    }
    return b.size();
}

// JPEG: the frame header (SOFn) gives the size; a progressive picture, or one whose first scan
// does not hold every component, is buffered whole as DCT coefficients (2 bytes a sample) by
// libjpeg, at its own size whatever the scale of the output. Every scan is counted, and the first
// one's bytes and blocks kept.
bool jpegExtent(const Bytes &b, Extent &out, qint64 &coefficientBytes, JpegScans &scans, QString &why)
{
    if (!b.startsWith(0, "\xff\xd8", 2))
        return false;
    qint64 at = 2;
    bool frame = false;
    int components = 0;
    qint64 blocks = 0;
    struct Component {
        uint id = 0;
        qint64 blocks = 0; // its own blocks, without an interleaved scan's padding
    };
    std::vector<Component> frameComponents;
    for (;;) {
        // Fill bytes (0xff) may come before a marker.
        while (b.u8(at) == 0xff && b.u8(at + 1) == 0xff)
            ++at;
        if (!b.ok() || b.u8(at) != 0xff) {
            // Past the first scan, what follows is the decoder's to judge (a picture cut short
            // decodes up to there).
            if (scans.count == 0)
                why = QStringLiteral("its JPEG markers cannot be read");
            return true;
        }
        const uint marker = b.u8(at + 1);
        at += 2;
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue;
        if (marker == 0xd9) {
            if (scans.count == 0)
                why = QStringLiteral("its JPEG holds no picture");
            return true;
        }
        const qint64 length = b.be16(at);
        if (!b.ok() || length < 2) {
            if (scans.count == 0)
                why = QStringLiteral("its JPEG markers cannot be read");
            return true;
        }
        const bool sof = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (sof && !frame) {
            frame = true;
            scans.progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
            scans.huffman = marker < 0xc9;
            out.height = b.be16(at + 3);
            out.width = b.be16(at + 5);
            components = int(b.u8(at + 7));
            int hMax = 1;
            int vMax = 1;
            for (int i = 0; i < components; ++i) {
                hMax = std::max<int>(hMax, b.u8(at + 8 + 3 * i + 1) >> 4);
                vMax = std::max<int>(vMax, b.u8(at + 8 + 3 * i + 1) & 15);
            }
            for (int i = 0; i < components; ++i) {
                const int h = std::max<int>(1, b.u8(at + 8 + 3 * i + 1) >> 4);
                const int v = std::max<int>(1, b.u8(at + 8 + 3 * i + 1) & 15);
                const qint64 w = (out.width * h + hMax - 1) / hMax;
                const qint64 hh = (out.height * v + vMax - 1) / vMax;
                blocks += ((w + 7) / 8 + h) * ((hh + 7) / 8 + v);
                frameComponents.push_back({ b.u8(at + 8 + 3 * i), ((w + 7) / 8) * ((hh + 7) / 8) });
            }
            if (!b.ok() || components < 1 || out.height == 0) {
                why = QStringLiteral("its JPEG frame header cannot be read");
                return true;
            }
        } else if (marker == 0xda) {
            if (!frame) {
                if (scans.count == 0)
                    why = QStringLiteral("its JPEG scan comes before its frame");
                return true;
            }
            const int inScan = int(b.u8(at + 2));
            if (scans.count == 0) {
                if (scans.progressive || inScan < components)
                    coefficientBytes = blocks * 64 * 2;
                for (int i = 0; i < inScan; ++i) {
                    const uint id = b.u8(at + 3 + 2 * i);
                    for (const Component &component : frameComponents) {
                        if (component.id == id) {
                            scans.firstBlocks += component.blocks;
                            break;
                        }
                    }
                }
                scans.firstIsDc = b.u8(at + 3 + 2 * inScan) == 0;
            }
            const qint64 data = at + length;
            const qint64 end = endOfScanData(b, data);
            if (scans.count == 0)
                scans.firstBytes = std::max<qint64>(0, end - data);
            ++scans.count;
            at = end;
            continue;
        }
        at += length;
    }
}

// The pixels one GIF frame's LZW codes draw, read as the decoder reads them from the sub-blocks
// at `at` (which is left past them); counting stops at `enough`, at the end code, or where the
// decoder would stop on a code naming no string yet. Each code draws the string it names, at most
// one pixel longer than a string named before it (a table of 4,096 strings of 12-bit codes at
// most): a few hundred bytes draw thousands of pixels, never millions.
// `lengths` holds a string length for each of the 4,096 codes; each is written before it is read.
qint64 lzwPixels(const Bytes &b, qint64 &at, qint64 enough, std::vector<quint16> &lengths)
{
    constexpr uint kMaxCodes = 1u << 12;
    const uint minimumSize = b.u8(at++);
    bool drawing = b.ok() && minimumSize <= 12;
    const uint clear = 1u << std::min(minimumSize, 12u);
    uint codeSize = minimumSize + 1;
    uint nextCode = clear + 2;
    bool first = true;
    uint previous = 0;
    quint32 accumulator = 0;
    uint bits = 0;
    qint64 drawn = 0;
    // A code's string length, 0 when it names none yet.
    const auto lengthOf = [&](uint code) -> uint {
        return code < clear ? 1 : code >= clear + 2 && code < nextCode ? lengths[code] : 0;
    };
    while (b.has(at, 1)) {
        const qint64 length = b.u8(at);
        const qint64 data = at + 1;
        at = data + length;
        if (length == 0)
            break;
        for (qint64 i = data; drawing && i < std::min(at, b.size()); ++i) {
            accumulator |= quint32(b.u8(i)) << bits;
            bits += 8;
            while (drawing && bits >= codeSize) {
                const uint code = accumulator & ((1u << codeSize) - 1);
                accumulator >>= codeSize;
                bits -= codeSize;
                if (code == clear) {
                    codeSize = minimumSize + 1;
                    nextCode = clear + 2;
                    first = true;
                    continue;
                }
                if (code == clear + 1) {
                    drawing = false;
                    break;
                }
                if (first) {
                    drawn += 1;
                    previous = code;
                    first = false;
                    continue;
                }
                const uint before = lengthOf(previous);
                const uint named = code >= nextCode ? (before ? before + 1 : 0) : lengthOf(code);
                if (before == 0 || named == 0) {
                    drawing = false;
                    break;
                }
                drawn += named;
                if (nextCode < kMaxCodes) {
                    lengths[nextCode] = quint16(std::min<uint>(before + 1, kMaxCodes));
                    if (++nextCode >= 1u << codeSize && codeSize < 12)
                        ++codeSize;
                }
                previous = code;
            }
            drawing = drawing && drawn < enough;
        }
    }
    return std::min(drawn, enough);
}

// GIF: the logical screen and every frame (a frame outside the screen is decoded at its own
// size), each decoded into the screen's image with a backing image beside it. `drawn`: the
// pixels the frames' codes draw, each frame's up to its own area.
bool gifExtent(const Bytes &b, Extent &out, qint64 &drawn)
{
    if (!b.startsWith(0, "GIF87a", 6) && !b.startsWith(0, "GIF89a", 6))
        return false;
    out.width = b.le16(6);
    out.height = b.le16(8);
    out.bytesPerPixel = 8;
    drawn = 0;
    std::vector<quint16> lengths(1u << 12);
    const uint flags = b.u8(10);
    qint64 at = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
    const auto skipBlocks = [&b](qint64 &pos) {
        while (b.has(pos, 1)) {
            const uint length = b.u8(pos);
            pos += 1 + length;
            if (length == 0)
                return;
        }
    };
    // The frames up to the end of the bytes (a picture cut short decodes up to there).
    while (b.has(at, 1)) {
        const uint kind = b.u8(at);
        if (kind == 0x2c) {
            if (!b.has(at, 10))
                break;
            out.width = std::max<qint64>(out.width, qint64(b.le16(at + 1)) + b.le16(at + 5));
            out.height = std::max<qint64>(out.height, qint64(b.le16(at + 3)) + b.le16(at + 7));
            const qint64 area = qint64(b.le16(at + 5)) * b.le16(at + 7);
            const uint local = b.u8(at + 9);
            at += 10 + ((local & 0x80) ? 3 * (2 << (local & 7)) : 0);
            if (!b.has(at, 1))
                break;
            drawn += lzwPixels(b, at, area, lengths);
        } else if (kind == 0x21) {
            at += 2;
            skipBlocks(at);
        } else {
            break;
        }
    }
    return true;
}

// A DIB header (in a BMP file or an icon): width and signed height (negative: top-down).
bool dibExtent(const Bytes &b, qint64 at, Extent &out, int &bitsPerPixel, uint &compression)
{
    const quint32 headerSize = b.le32(at);
    if (headerSize == 12) {
        out.width = b.le16(at + 4);
        out.height = b.le16(at + 6);
        bitsPerPixel = int(b.le16(at + 10));
        compression = 0;
    } else if (headerSize >= 16) {
        out.width = qint32(b.le32(at + 4));
        out.height = qint32(b.le32(at + 8));
        out.height = out.height < 0 ? -out.height : out.height;
        bitsPerPixel = int(b.le16(at + 14));
        compression = headerSize >= 20 ? b.le32(at + 16) : 0;
    } else {
        return false;
    }
    out.width = out.width < 0 ? 0 : out.width;
    return b.ok();
}

// BMP: its header is the truth only with the pixels behind it, which an uncompressed picture
// must hold in full.
bool bmpExtent(const Bytes &b, Extent &out, QString &why)
{
    if (!b.startsWith(0, "BM", 2))
        return false;
    int bits = 0;
    uint compression = 0;
    if (!dibExtent(b, 14, out, bits, compression)) {
        why = QStringLiteral("its BMP header cannot be read");
        return true;
    }
    // Sides beyond any picture's are refused by the probe before anything is multiplied by them.
    if (!sidesWithinLimits(out))
        return true;
    const qint64 offset = b.le32(10);
    const bool holds = b.ok() && offset <= b.size();
    if (compression == 0 || compression == 3 || compression == 6) {
        if (!holds || bits < 1 || bits > 32 || ((out.width * bits + 31) / 32) * 4 * out.height > b.size() - offset)
            why = QStringLiteral("it claims %1 x %2 pixels the file does not hold").arg(out.width).arg(out.height);
    } else if (compression == 1 || compression == 2) {
        // RLE8, RLE4: each code pair draws at most 255 pixels. What end-of-line, delta and
        // end-of-bitmap codes leave undrawn is no picture past the size that decodes cheaply.
        const qint64 pixels = out.width * out.height;
        if (!holds || (pixels > kUncheckedPixels && pixels > (b.size() - offset) * kRlePixelsPerByte))
            why = QStringLiteral("its RLE codes cannot draw the %1 x %2 pixels it claims")
                      .arg(out.width)
                      .arg(out.height);
    }
    return true;
}

// ICO and CUR: each icon's own header (an embedded PNG's IHDR, or a DIB whose height counts the
// mask too), never the directory's word alone. A PNG entry's claimed byte size lies within the
// file (a DIB is read by its own header, whatever its entry's size says).
bool iconExtent(const Bytes &b, Extent &out, QByteArray &format, QString &why)
{
    const uint type = b.le16(2);
    const uint count = b.le16(4);
    if (b.size() < 22 || b.le16(0) != 0 || (type != 1 && type != 2) || count == 0)
        return false;
    format = type == 1 ? "ico" : "cur";
    for (uint i = 0; i < count; ++i) {
        const qint64 entry = 6 + 16 * qint64(i);
        const qint64 offset = b.le32(entry + 12);
        if (!b.has(entry, 16) || !b.has(offset, 16)) {
            why = QStringLiteral("its icon directory points outside the file");
            return true;
        }
        Extent icon;
        icon.width = b.u8(entry) ? b.u8(entry) : 256;
        icon.height = b.u8(entry + 1) ? b.u8(entry + 1) : 256;
        Extent inner;
        int bits = 0;
        uint compression = 0;
        if (b.startsWith(offset, kPngSignature, 8)) {
            // The decoder reads a PNG entry's bytes in one piece of the size its entry claims,
            // made before a byte is read: that size must lie within the file.
            if (!b.has(offset, b.le32(entry + 8))) {
                why = QStringLiteral("an icon's entry claims %1 bytes at %2, beyond the file's end")
                          .arg(b.le32(entry + 8))
                          .arg(offset);
                return true;
            }
            if (!pngExtent(b, offset, inner)) {
                why = QStringLiteral("an icon's PNG header cannot be read");
                return true;
            }
        } else if (!dibExtent(b, offset, inner, bits, compression)) {
            why = QStringLiteral("an icon's header cannot be read");
            return true;
        }
        out.width = std::max({ out.width, icon.width, inner.width });
        out.height = std::max({ out.height, icon.height, inner.height });
        out.bytesPerPixel = std::max(out.bytesPerPixel, inner.bytesPerPixel);
    }
    return true;
}

// The target a picture of `size` is decoded at to fill `fit`: never larger than the picture.
QSize fitted(const QSize &size, const QSize &fit)
{
    if (fit.isEmpty() || (size.width() <= fit.width() && size.height() <= fit.height()))
        return size;
    const QSize scaled = size.scaled(fit, Qt::KeepAspectRatioByExpanding);
    return scaled.boundedTo(size).expandedTo(QSize(1, 1));
}

// The scale libjpeg decodes at for a target, as Qt's JPEG reader picks it: 1/1, 1/2, 1/4, 1/8.
int jpegScale(const QSize &size, const QSize &target)
{
    if (target == size || target.isEmpty())
        return 1;
    const int ratio = std::min(size.width() / target.width(), size.height() / target.height());
    return ratio >= 8 ? 8 : ratio >= 4 ? 4 : ratio >= 2 ? 2 : 1;
}

// The chunks of a PNG that draw it as Qt shows it: the critical ones (an unknown critical chunk is
// kept, for libpng to refuse), the transparency, and the small fixed-size colour chunks that set
// the picture's colour space. Text (zTXt and iTXt inflate up to 8 MB each, tEXt is copied into
// the picture), an ICC profile (inflated too) and every other ancillary chunk are left out.
bool drawsPng(const uchar *type)
{
    if (!(type[0] & 0x20))
        return true;
    static const char *const kKept[] = { "tRNS", "gAMA", "cHRM", "sRGB" };
    for (const char *kept : kKept) {
        if (std::equal(type, type + 4, reinterpret_cast<const uchar *>(kept)))
            return true;
    }
    return false;
}

// The PNG at [at, end) with only the chunks that draw it, each copied whole (its CRC with it); a
// chunk cut short by the end is copied as it is when it draws (the decoder tells what it makes of
// it), and ends the picture when it does not. `changed` tells whether anything was left out.
QByteArray drawnPng(const QByteArray &bytes, qint64 at, qint64 end, bool &changed)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const Bytes b(bytes);
    QByteArray out(bytes.constData() + at, 8);
    changed = false;
    qint64 pos = at + 8;
    while (pos < end) {
        if (end - pos < 12) {
            out.append(bytes.constData() + pos, int(end - pos));
            break;
        }
        const qint64 length = b.be32(pos);
        const uchar *type = data + pos + 4;
        const qint64 size = std::min(12 + length, end - pos);
        if (drawsPng(type))
            out.append(bytes.constData() + pos, int(size));
        else
            changed = true;
        if (size < 12 + length || std::equal(type, type + 4, reinterpret_cast<const uchar *>("IEND")))
            break;
        pos += size;
    }
    changed = changed || pos + 12 < end;
    return out;
}

// What a decoder is given of the bytes: a PNG, alone or inside an icon, without the chunks that do
// not draw it; anything else as it is. An icon keeps its directory and its bytes; each PNG that
// loses chunks is added after them once, and the entries that named it name the copy.
QByteArray drawnBytes(const QByteArray &bytes)
{
    const Bytes b(bytes);
    bool changed = false;
    if (b.startsWith(0, kPngSignature, 8)) {
        const QByteArray drawn = drawnPng(bytes, 0, b.size(), changed);
        return changed ? drawn : bytes;
    }
    const uint type = b.le16(2);
    const uint count = b.le16(4);
    if (b.size() < 22 || b.le16(0) != 0 || (type != 1 && type != 2) || count == 0)
        return bytes;
    QByteArray out = bytes;
    // Where a PNG was: where its drawn copy is, and its size.
    QHash<qint64, QPair<quint32, quint32>> copies;
    const auto putLe32 = [&out](qint64 at, quint32 value) {
        for (int k = 0; k < 4; ++k)
            out[int(at + k)] = char(value >> (8 * k));
    };
    for (uint i = 0; i < count; ++i) {
        const qint64 entry = 6 + 16 * qint64(i);
        if (!b.has(entry, 16))
            break;
        const qint64 offset = b.le32(entry + 12);
        // An entry claiming bytes beyond the file is left as it is, for the probe to refuse.
        if (!b.startsWith(offset, kPngSignature, 8) || !b.has(offset, b.le32(entry + 8)))
            continue;
        auto copy = copies.constFind(offset);
        if (copy == copies.constEnd()) {
            const qint64 end = offset + b.le32(entry + 8);
            // Entries may name bytes that overlap: the copies together stay within the file's own
            // size, as a real icon's do, or the icon is no picture (it would cost its size again at
            // each entry).
            if (out.size() + (end - offset) > 2 * qint64(bytes.size()))
                return QByteArray();
            const QByteArray drawn = drawnPng(bytes, offset, end, changed);
            if (!changed)
                continue;
            copy = copies.insert(offset, qMakePair(quint32(out.size()), quint32(drawn.size())));
            out += drawn;
        }
        putLe32(entry + 8, copy.value().second);
        putLe32(entry + 12, copy.value().first);
    }
    return out;
}

// The fewest bytes a picture of a format whose header is the truth (its decoder makes the whole
// picture from the header before reading a pixel) holds its pixels in: a raw bitmap (P4) and an
// XBM a bit a pixel, a raw pixmap (P6) and a plain one (P3) three bytes or characters, any other
// map and an XPM a byte or a character.
qint64 leastBytesFor(const QByteArray &format, const Bytes &b, qint64 pixels)
{
    if (format == "xbm" || (format == "pbm" && b.u8(1) == '4'))
        return pixels / 8;
    if (format == "ppm")
        return pixels * 3;
    return pixels;
}

std::atomic<quint64> decodesRun { 0 };

// Pictures read from files, at the size they were asked for, while their files stay as they were
// (device, inode, size, change and modification times); bounded in memory, the least recently
// used going first. Read from any thread.
struct Pictures {
    static constexpr int kMaxKilobytes = 32 << 10;
    QMutex mutex;
    QCache<QString, QImage> cache { kMaxKilobytes };
};

constexpr qint64 kSettledSeconds = 2;

Pictures &pictures()
{
    static Pictures kept;
    return kept;
}

// What names a regular file's picture at a size; empty when the path holds no regular file
// (what lies there is then read, or refused, and told, as ever).
QString cacheKey(const QString &path, const QSize &fit)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    // The file system stamps a change with a coarse clock: a file changed again within the same
    // tick, at the same size, would look the same. One changed lately is read each time.
    if (st.st_mtim.tv_sec >= QDateTime::currentSecsSinceEpoch() - kSettledSeconds)
        return QString();
    return QStringLiteral("%1:%2:%3:%4.%5:%6.%7:%8x%9\n%10")
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec))
        .arg(qint64(st.st_ctim.tv_sec))
        .arg(qint64(st.st_ctim.tv_nsec))
        .arg(fit.width())
        .arg(fit.height())
        .arg(path);
}

bool readBytes(const QString &path, QByteArray &bytes)
{
    int error = 0;
    const RegularFile::Result result = RegularFile::read(path, ImageFile::kMaxBytes, bytes, &error);
    if (result == RegularFile::NotThere)
        return false;
    if (result != RegularFile::Read) {
        qCInfo(lcImageFile).noquote() << "[Image]" << path
                                      << "is not read:" << RegularFile::describe(result, ImageFile::kMaxBytes, error);
        return false;
    }
    return true;
}
} // namespace

ImageFile::Probe ImageFile::probe(const QByteArray &bytes, const QSize &fit)
{
    Probe probe;
    const Bytes b(bytes);
    Extent extent;
    qint64 coefficientBytes = 0;
    JpegScans scans;
    qint64 gifDrawn = 0;
    bool headerIsTruth = false;
    QString why;
    if (pngExtent(b, 0, extent)) {
        probe.format = "png";
    } else if (jpegExtent(b, extent, coefficientBytes, scans, why)) {
        probe.format = "jpeg";
    } else if (gifExtent(b, extent, gifDrawn)) {
        probe.format = "gif";
    } else if (bmpExtent(b, extent, why)) {
        probe.format = "bmp";
    } else if (iconExtent(b, extent, probe.format, why)) {
    } else {
        // Formats whose decoder allocates from the header its size is read from.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const QByteArray format = QImageReader::imageFormat(&buffer);
        static const QList<QByteArray> kHeaderIsTruth { "pbm", "pgm", "ppm", "xbm", "xpm" };
        if (!kHeaderIsTruth.contains(format)) {
            probe.refusal = format.isEmpty()
                ? QStringLiteral("it is no picture format that is read")
                : QStringLiteral("its format (%1) does not tell its size before it is decoded")
                      .arg(QString::fromLatin1(format));
            return probe;
        }
        buffer.seek(0);
        QImageReader reader(&buffer, format);
        reader.setAutoDetectImageFormat(false);
        const QSize size = reader.size();
        if (!size.isValid()) {
            probe.refusal = QStringLiteral("its size cannot be read");
            return probe;
        }
        probe.format = format;
        headerIsTruth = true;
        extent.width = size.width();
        extent.height = size.height();
    }
    if (!why.isEmpty()) {
        probe.refusal = why;
        return probe;
    }
    // The sides first: a PNG's may be 2^32 - 1 each, whose product no integer holds.
    if (!sidesWithinLimits(extent)) {
        probe.refusal = extent.width <= 0 || extent.height <= 0
            ? QStringLiteral("it claims %1 x %2 pixels").arg(extent.width).arg(extent.height)
            : QStringLiteral("it claims %1 x %2 pixels, wider or taller than any picture is shown")
                  .arg(extent.width)
                  .arg(extent.height);
        return probe;
    }
    const qint64 pixels = extent.width * extent.height;
    if (pixels > kMaxPixels) {
        probe.refusal = QStringLiteral("it claims %1 x %2 pixels").arg(extent.width).arg(extent.height);
        return probe;
    }
    if (probe.format == "jpeg" && pixels > kUncheckedPixels) {
        // A first scan codes each of its blocks in one bit at least (a Huffman code is never
        // shorter; an arithmetic-coded one is held to the budget alone), and a progression begins
        // with the DC scan.
        if (scans.progressive && !scans.firstIsDc)
            probe.refusal = QStringLiteral("its progressive JPEG does not begin with a DC scan");
        else if (scans.huffman && scans.firstBytes * 8 < scans.firstBlocks)
            probe.refusal = QStringLiteral("its first JPEG scan (%1 bytes) cannot draw the %2 x %3 pixels it claims")
                                .arg(scans.firstBytes)
                                .arg(extent.width)
                                .arg(extent.height);
        else if (scans.count > kMaxJpegScans)
            probe.refusal = QStringLiteral("its JPEG has %1 scans").arg(scans.count);
        if (!probe.refusal.isEmpty())
            return probe;
    }
    if (headerIsTruth && pixels > kUncheckedPixels && leastBytesFor(probe.format, b, pixels) > b.size()) {
        probe.refusal = QStringLiteral("its %1 of %2 bytes cannot hold the %3 x %4 pixels it claims")
                            .arg(QString::fromLatin1(probe.format).toUpper())
                            .arg(b.size())
                            .arg(extent.width)
                            .arg(extent.height);
        return probe;
    }
    if (probe.format == "gif" && pixels - gifDrawn > kUncheckedPixels) {
        // The whole screen is made before the first frame is drawn: beyond what the frames' codes
        // draw, it may hold no more than a picture that decodes cheaply.
        probe.refusal = QStringLiteral("its GIF frames draw %1 pixels, not the %2 x %3 it claims")
                            .arg(gifDrawn)
                            .arg(extent.width)
                            .arg(extent.height);
        return probe;
    }
    probe.size = QSize(int(extent.width), int(extent.height));
    probe.decodedSize = fitted(probe.size, fit);
    const qint64 targetBytes = qint64(probe.decodedSize.width()) * probe.decodedSize.height() * 4;
    if (probe.format == "jpeg") {
        // Decoded at a scale of its own, then scaled to the target.
        const int scale = jpegScale(probe.size, probe.decodedSize);
        const qint64 scaledPixels = ((extent.width + scale - 1) / scale) * ((extent.height + scale - 1) / scale);
        probe.decodeBytes
            = scaledPixels * 4 + coefficientBytes + (scale == 1 && probe.decodedSize == probe.size ? 0 : targetBytes);
    } else {
        probe.decodeBytes = pixels * extent.bytesPerPixel + (probe.decodedSize == probe.size ? 0 : targetBytes);
    }
    if (probe.decodeBytes > kMaxDecodeBytes)
        probe.refusal = QStringLiteral("it claims %1 x %2 pixels, more than a decode is given memory for")
                            .arg(extent.width)
                            .arg(extent.height);
    return probe;
}

QImage ImageFile::decode(const QByteArray &bytes, const QSize &fit, QString *why)
{
    // The decoder reads only what draws the picture, and the probe reads what the decoder reads.
    const QByteArray drawn = drawnBytes(bytes);
    const Probe probed = probe(drawn, fit);
    if (!probed.refusal.isEmpty()) {
        if (why)
            *why = probed.refusal;
        return QImage();
    }
    decodesRun.fetch_add(1, std::memory_order_relaxed);
    QBuffer buffer;
    buffer.setData(drawn);
    buffer.open(QIODevice::ReadOnly);
    // Held to the format the size was read for: no other decoder reads the bytes its own way.
    QImageReader reader(&buffer, probed.format);
    reader.setAutoDetectImageFormat(false);
    if (probed.decodedSize != probed.size)
        reader.setScaledSize(probed.decodedSize);
    QImage image;
    if (!reader.read(&image) && why)
        *why = reader.errorString();
    return image;
}

quint64 ImageFile::decodeCount()
{
    return decodesRun.load(std::memory_order_relaxed);
}

QImage ImageFile::read(const QString &path, const QSize &fit)
{
    if (path.isEmpty())
        return QImage();
    if (isResource(path))
        return QImage(path);
    // A file read before, unchanged since, at the same size: its picture as it was decoded (or
    // refused), whichever key, page or profile asks again.
    const QString key = cacheKey(path, fit);
    if (!key.isEmpty()) {
        QMutexLocker lock(&pictures().mutex);
        if (const QImage *kept = pictures().cache.object(key))
            return *kept;
    }
    QByteArray bytes;
    if (!readBytes(path, bytes))
        return QImage();
    QString why;
    const QImage image = decode(bytes, fit, &why);
    if (image.isNull())
        qCInfo(lcImageFile).noquote() << "[Image]" << path << "is not read:" << why;
    if (!key.isEmpty()) {
        QMutexLocker lock(&pictures().mutex);
        pictures().cache.insert(key, new QImage(image), int(std::max<qint64>(1, image.sizeInBytes() >> 10)));
    }
    return image;
}

bool ImageFile::play(QMovie &movie, const QString &path)
{
    movie.stop();
    // A buffer this gave the movie before goes once the movie holds no more of it. Told apart
    // now: a device the movie's reader made itself (a file) is gone once it is replaced.
    QIODevice *device = movie.device();
    QIODevice *earlier
        = device && device->parent() == &movie && device->objectName() == QLatin1String("ImageFile") ? device : nullptr;
    const auto release = [earlier] {
        if (earlier)
            earlier->deleteLater();
    };
    if (isResource(path)) {
        movie.setFileName(path);
        release();
        return true;
    }
    QByteArray bytes;
    Probe probed;
    if (!path.isEmpty() && readBytes(path, bytes)) {
        bytes = drawnBytes(bytes);
        probed = probe(bytes);
        if (!probed.refusal.isEmpty())
            qCInfo(lcImageFile).noquote() << "[Image]" << path << "is not played:" << probed.refusal;
    }
    if (bytes.isEmpty() || !probed.refusal.isEmpty()) {
        movie.setDevice(nullptr);
        release();
        return false;
    }
    auto *buffer = new QBuffer(&movie);
    buffer->setObjectName(QStringLiteral("ImageFile"));
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    movie.setFormat(probed.format);
    movie.setDevice(buffer);
    release();
    return true;
}

bool ImageFile::safeToOpen(const QString &path)
{
    return isResource(path) || RegularFile::safeToOpen(path, kMaxBytes);
}
