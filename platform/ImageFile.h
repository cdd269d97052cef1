#pragma once

#include <QImage>
#include <QString>

// Pictures the user chose (a key's image, a light's picture), read from paths that a profile or
// a settings file names: whatever lies there by then is read without waiting and within bounds.
// A FIFO, a device or a folder is no picture; neither is a file larger than any picture a key
// shows, nor one that claims more pixels than a decoder should be given memory for.
class ImageFile {
public:
    static constexpr qint64 kMaxBytes = qint64(32) << 20;
    static constexpr int kMaxSide = 16384;
    static constexpr qint64 kMaxPixels = qint64(50) << 20;

    // The picture, or a null image (logged) when the path holds none that may be read. The
    // program's own pictures (":/...") are read as they are.
    static QImage read(const QString &path);
    // Whether the path may be handed to a reader that opens the file itself (an animation).
    static bool safeToOpen(const QString &path);
};
