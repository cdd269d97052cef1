#include "platform/ImageFile.h"

#include "platform/RegularFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcImageFile, "orvel.platform.image")

namespace {
bool isResource(const QString &path)
{
    return path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("qrc:"));
}
} // namespace

QImage ImageFile::read(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    if (isResource(path))
        return QImage(path);
    QByteArray bytes;
    int error = 0;
    const RegularFile::Result result = RegularFile::read(path, kMaxBytes, bytes, &error);
    if (result == RegularFile::NotThere)
        return QImage();
    if (result != RegularFile::Read) {
        qCInfo(lcImageFile).noquote() << "[Image]" << path
                                      << "is not read:" << RegularFile::describe(result, kMaxBytes, error);
        return QImage();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size the header claims, before a decoder is given memory for it.
    const QSize size = reader.size();
    if (size.isValid()
        && (size.width() > kMaxSide || size.height() > kMaxSide || qint64(size.width()) * size.height() > kMaxPixels)) {
        qCInfo(lcImageFile).noquote() << "[Image]" << path << "is not read: it claims" << size.width() << "x"
                                      << size.height() << "pixels";
        return QImage();
    }
    QImage image;
    if (!reader.read(&image))
        qCInfo(lcImageFile).noquote() << "[Image]" << path << "is not read:" << reader.errorString();
    return image;
}

bool ImageFile::safeToOpen(const QString &path)
{
    return isResource(path) || RegularFile::safeToOpen(path, kMaxBytes);
}
