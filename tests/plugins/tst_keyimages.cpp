// A key's picture is a file the user chose, named in a profile: whatever lies at that path by
// the time OrvelHub reads it (a FIFO, a device, a folder, a huge file, a picture claiming more
// pixels than any screen) is read without waiting and within bounds, or not at all.
#include "../FifoWatch.h"
#include "platform/ImageFile.h"
#include "plugins/base/ButtonKeyFace.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>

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
} // namespace

class TestKeyImages : public QObject {
    Q_OBJECT
private slots:
    void pictureIsReadWithinBounds_data();
    void pictureIsReadWithinBounds();
    void keyFaceNeverWaitsOnItsPicture_data();
    void keyFaceNeverWaitsOnItsPicture();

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

QTEST_MAIN(TestKeyImages)
#include "tst_keyimages.moc"
