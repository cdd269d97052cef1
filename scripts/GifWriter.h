#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QImage>
#include <QList>
#include <QVector>

#include <algorithm>

// A small animated-GIF writer for the drawn animations (Qt reads GIF but cannot write it):
// one global palette of at most 256 colours chosen from the frames, LZW-coded frames.
class GifWriter {
public:
    static QByteArray encode(const QList<QImage> &frames, int delayMs)
    {
        QVector<QRgb> palette = buildPalette(frames);
        while (palette.size() < 256)
            palette.append(qRgb(0, 0, 0));
        QHash<QRgb, int> nearestCache;
        QByteArray out("GIF89a");
        const int w = frames.first().width(), h = frames.first().height();
        put16(out, w);
        put16(out, h);
        out.append(char(0xF7)); // global table, 8 bits of colour, 256 entries
        out.append(char(0));
        out.append(char(0));
        for (QRgb c : palette) {
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
        // Loop forever.
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
        for (const QImage &frame : frames) {
            const QImage img = frame.convertToFormat(QImage::Format_RGB32);
            out.append("\x21\xF9\x04\x04", 4);
            put16(out, delayMs / 10);
            out.append(char(0));
            out.append(char(0));
            out.append(char(0x2C));
            put16(out, 0);
            put16(out, 0);
            put16(out, w);
            put16(out, h);
            out.append(char(0));
            QByteArray indices;
            indices.reserve(w * h);
            for (int y = 0; y < h; ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
                for (int x = 0; x < w; ++x)
                    indices.append(char(nearest(palette, nearestCache, line[x] | 0xFF000000u)));
            }
            out.append(char(8));
            const QByteArray data = lzw(indices);
            for (int i = 0; i < data.size(); i += 255) {
                const QByteArray block = data.mid(i, 255);
                out.append(char(block.size()));
                out.append(block);
            }
            out.append(char(0));
        }
        out.append(char(0x3B));
        return out;
    }

private:
    static void put16(QByteArray &out, int v)
    {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }

    static QVector<QRgb> buildPalette(const QList<QImage> &frames)
    {
        struct Bucket {
            qint64 r = 0, g = 0, b = 0, n = 0;
        };
        // Ordered buckets and a stable sort: equal counts keep colour order, so the same frames
        // always give the same file (a hash's order changes from run to run).
        QMap<int, Bucket> buckets;
        for (const QImage &frame : frames) {
            const QImage img = frame.convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < img.height(); ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
                for (int x = 0; x < img.width(); ++x) {
                    const QRgb c = line[x];
                    const int key = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
                    Bucket &b = buckets[key];
                    b.r += qRed(c);
                    b.g += qGreen(c);
                    b.b += qBlue(c);
                    ++b.n;
                }
            }
        }
        QList<Bucket> sorted = buckets.values();
        std::stable_sort(sorted.begin(), sorted.end(), [](const Bucket &a, const Bucket &b) { return a.n > b.n; });
        QVector<QRgb> palette;
        for (const Bucket &b : sorted) {
            if (palette.size() == 256)
                break;
            palette.append(qRgb(int(b.r / b.n), int(b.g / b.n), int(b.b / b.n)));
        }
        return palette;
    }

    static int nearest(const QVector<QRgb> &palette, QHash<QRgb, int> &cache, QRgb c)
    {
        auto it = cache.constFind(c);
        if (it != cache.constEnd())
            return it.value();
        int best = 0;
        int bestDistance = INT_MAX;
        for (int i = 0; i < palette.size(); ++i) {
            const int dr = qRed(palette[i]) - qRed(c), dg = qGreen(palette[i]) - qGreen(c),
                      db = qBlue(palette[i]) - qBlue(c);
            const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        cache.insert(c, best);
        return best;
    }

    static QByteArray lzw(const QByteArray &indices)
    {
        const int clear = 256, end = 257;
        QByteArray out;
        quint32 bitBuffer = 0;
        int bitCount = 0;
        int codeSize = 9;
        auto emitCode = [&](int code) {
            bitBuffer |= quint32(code) << bitCount;
            bitCount += codeSize;
            while (bitCount >= 8) {
                out.append(char(bitBuffer & 0xFF));
                bitBuffer >>= 8;
                bitCount -= 8;
            }
        };
        QHash<quint32, int> table;
        int next = 258;
        emitCode(clear);
        if (indices.isEmpty()) {
            emitCode(end);
        } else {
            int prefix = quint8(indices[0]);
            for (int i = 1; i < indices.size(); ++i) {
                const int k = quint8(indices[i]);
                const quint32 key = (quint32(prefix) << 8) | quint32(k);
                auto it = table.constFind(key);
                if (it != table.constEnd()) {
                    prefix = it.value();
                    continue;
                }
                emitCode(prefix);
                if (next < 4096) {
                    table.insert(key, next++);
                    if (next > (1 << codeSize) && codeSize < 12)
                        ++codeSize;
                } else {
                    emitCode(clear);
                    table.clear();
                    next = 258;
                    codeSize = 9;
                }
                prefix = k;
            }
            emitCode(prefix);
            emitCode(end);
        }
        if (bitCount > 0)
            out.append(char(bitBuffer & 0xFF));
        return out;
    }
};
