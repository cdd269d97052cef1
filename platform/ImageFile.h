#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QMovie;

// Pictures the user chose (a key's image, a light's picture, an animation), read from paths that
// a profile or a settings file names: whatever lies there by then is read without waiting and
// within bounds. A FIFO, a device or a folder is no picture; neither is a file larger than any
// picture a key shows. The size a picture decodes to is read from the format's own structure
// (PNG's IHDR, JPEG's frame header and first scan, every GIF frame, the BMP header with its
// signed height, the image inside each icon rather than the icon's directory) before a decoder
// is handed the bytes, and the decoder is then held to that format, so no decode takes more
// memory than a fixed budget whatever the header claims. A large photo is decoded at the size
// it is shown at where the format scales while it decodes (JPEG), else at its own size within
// the budget and scaled after. Sides are checked before any product is made of them. Past 4
// megapixels, a claim is weighed against the bytes where the format lets it be: an RLE bitmap
// draws at most 255 pixels a code pair, a Huffman-coded JPEG's first scan at least one bit a block
// (and a progressive one begins with its DC scan, in at most 100 scans), a GIF's screen beyond 4
// megapixels is drawn by its frames' LZW codes, a netpbm, XBM or XPM file holds its pixels. A
// PNG's decoder is given only the chunks that draw it, and an icon's PNG entry lies within the
// file.
class ImageFile {
public:
    static constexpr qint64 kMaxBytes = qint64(64) << 20;
    // What one decode may take: the pixels it makes (a 128-megapixel picture at 4 bytes a
    // pixel), and a JPEG decoder's coefficients when it reads the picture in several scans.
    static constexpr qint64 kMaxDecodeBytes = qint64(512) << 20;
    // Pixels a picture may have at its own size, whatever the scale it decodes at.
    static constexpr qint64 kMaxPixels = qint64(256) << 20;

    struct Probe {
        QByteArray format; // the decoder the bytes go to ("png", "jpeg", "gif", "bmp", "ico", ...)
        QSize size; // what the picture is at its own size (its largest frame or icon)
        QSize decodedSize; // what the decode gives (the size fitted, or the picture's own)
        qint64 decodeBytes = 0; // memory the decode takes for that, at most
        QString refusal; // why the bytes are not decoded; empty when they may be
    };
    // `fit`: the size the picture is shown at, filled (the picture covers it, aspect kept);
    // empty: the picture's own size.
    static Probe probe(const QByteArray &bytes, const QSize &fit = QSize());
    // A PNG, alone or inside an icon, reaches its decoder with only the chunks that draw it (no
    // text, no ICC profile: nothing the decoder would inflate beyond the budget).
    static QImage decode(const QByteArray &bytes, const QSize &fit = QSize(), QString *why = nullptr);
    // Decodes run so far, in this process.
    static quint64 decodeCount();

    // The picture, or a null image (logged) when the path holds none that may be read. The
    // program's own pictures (":/...") are read as they are. A file's picture is decoded once at
    // each size asked for and kept while the file stays unchanged (within 32 MB of pictures), so
    // the keys, pages and profiles that show it never pay for its decode again (a file changed
    // in the last two seconds is read each time: its stamp may not yet tell a further change).
    static QImage read(const QString &path, const QSize &fit = QSize());
    // `movie` plays the file's bytes, read once and checked as read() checks them (it never
    // opens the path itself); false, and the movie left without a picture, when they are not
    // fit to decode.
    static bool play(QMovie &movie, const QString &path);
    // Whether the path may be handed to a reader that opens the file itself.
    static bool safeToOpen(const QString &path);
};
