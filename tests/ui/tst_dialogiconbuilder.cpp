/*
 * Drives the key-image builder dialog in two ways: through its static layout function, and through
 * ModalRunner, whose scoped answerers click buttons or pick files in place of a user. Pictures are
 * generated once into a temporary folder with a block pattern, so each canvas pixel can be traced
 * back to its source pixel. SHA-256 digests prove that an original file is left untouched. Each
 * test starts with the icon folder removed, and a fixed clock injected through setClock makes
 * stored names predictable. The tests check the five layouts pixel by pixel, what OK stores, and
 * that Cancel, Escape and failures store nothing.
 */
#include "settings/CommonSettingController.h"
#include "settings/SettingsPathProvider.h"
#include "ui/DialogIconBuilder.h"
#include "ui/IconFolder.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A picture whose every 25 x 9 block has its own colour, so a pixel tells where it came from
// even after JPEG coding.
QImage pattern(int w, int h)
{
    // ARGB32 so that the PNG copy keeps an alpha channel; picture() drops it for JPEG. Every
    // channel is at least 40, so no pattern pixel is opaque black, which is how layouts() tells
    // painted canvas from cleared canvas.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(40 + (x / 25) * 17 % 200, 40 + (y / 9) * 15 % 200, 200, 255));
    return image;
}

// Hashes the whole file. A digest taken before a dialog run is compared with one taken after, to
// show the original was not rewritten.
QByteArray digest(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Compares red, green and blue only, each within the tolerance; alpha is ignored, so callers check
// opacity on their own.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A small GIF: Qt reads GIF but cannot write it.
const QByteArray kGif = QByteArray::fromBase64("R0lGODlhAgACAPAAAP8AAAAA/ywAAAAAAgACAAACAoRRADs=");
} // namespace

// The key-image builder: the five layouts pinned by pixels, and what OK, Cancel and
// Escape leave in the icon folder.
class TestDialogIconBuilder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void layouts_data();
    void layouts();
    void unknownModeAndUnreadableFile();
    void okStoresTheLaidOutCopyAndLeavesTheOriginal_data();
    void okStoresTheLaidOutCopyAndLeavesTheOriginal();
    void collidingStampGetsANewName();
    void cancelEscapeAndFailuresReturnEmpty_data();
    void cancelEscapeAndFailuresReturnEmpty();
    void gifPassesThroughUnchanged_data();
    void gifPassesThroughUnchanged();
    void modeChangeRedrawsAndStoredFileUsesShownMode();
    void openFileButtonChoosesAnotherPicture();

private:
    QString picture(const QString &name, int w, int h);
    // Holds the settings, data and generated pictures for the whole run.
    QTemporaryDir m_dir;
    // Fed to every builder through setClock. Its minute and second end the stored stamp as 0709,
    // and collidingStampGetsANewName changes only the hour.
    const QDateTime m_now = QDateTime(QDate(2026, 3, 4), QTime(15, 7, 9));
};

void TestDialogIconBuilder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The settings and data paths are redirected before any dialog is built; only the settings and
    // pictures folders are created here.
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    QDir().mkpath(m_dir.filePath("settings"));
    QDir().mkpath(m_dir.filePath("pictures"));
}

void TestDialogIconBuilder::init()
{
    // Runs before each test function and each data row, so every case starts with no stored icons.
    // The collision test needs the first name to be free, and the cancel test needs an empty
    // folder.
    QDir(IconFolder::path()).removeRecursively();
    // removeRecursively handles only a directory, so the plain file left at that path needs its
    // own remove.
    QFile::remove(IconFolder::path()); // the blocking file of a failure case
}

QString TestDialogIconBuilder::picture(const QString &name, int w, int h)
{
    const QString path = m_dir.filePath("pictures/" + name);
    // Files are cached by name across rows and tests, so a name must be asked for with one size
    // only; the names used here either encode their size or are reused with the same size.
    if (!QFile::exists(path)) {
        const bool jpeg = name.endsWith("jpg");
        // JPEG has no alpha, so the pattern is converted to RGB32 and saved at quality 100 to keep
        // colour drift within the tolerance layouts() allows; PNG uses the writer's default.
        const QImage image = jpeg ? pattern(w, h).convertToFormat(QImage::Format_RGB32) : pattern(w, h);
        image.save(path, jpeg ? "JPEG" : "PNG", jpeg ? 100 : -1);
    }
    return path;
}

void TestDialogIconBuilder::layouts_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRect>("painted"); // where the picture lands on the canvas
    QTest::addColumn<QPoint>("offset"); // canvas point + offset = source point (unscaled layouts)
    QTest::addColumn<bool>("scaled");
    QTest::addColumn<bool>("tiled");

    // The canvas is 150 x 108. For a 300 x 108 source, fit scales by min(150/300, 108/108) = 0.5
    // to 150 x 54 and places it at y = (108 - 54) / 2 = 27. Fill and centred keep scale 1 and crop
    // the middle, so canvas x reads source x + (300 - 150) / 2 = x + 75.
    const QRect all(0, 0, 150, 108);
    QTest::newRow("300x108 fill") << QSize(300, 108) << 0 << all << QPoint(75, 0) << false << false;
    QTest::newRow("300x108 fit") << QSize(300, 108) << 1 << QRect(0, 27, 150, 54) << QPoint() << true << false;
    QTest::newRow("300x108 stretch") << QSize(300, 108) << 2 << all << QPoint() << true << false;
    // A source larger than the canvas tiles as a plain copy from the origin, so this row is
    // checked through the zero offset rather than the tiled wrap.
    QTest::newRow("300x108 tile") << QSize(300, 108) << 3 << all << QPoint(0, 0) << false << false;
    QTest::newRow("300x108 centred") << QSize(300, 108) << 4 << all << QPoint(75, 0) << false << false;
    // For 100 x 50, fill needs scale max(1.5, 2.16) and fit needs min(1.5, 2.16) = 1.5, which
    // gives 150 x 75 at y = (108 - 75) / 2 = 16 after truncation. Both rows are scaled, so only
    // coverage is checked.
    QTest::newRow("100x50 fill") << QSize(100, 50) << 0 << all << QPoint() << true << false;
    QTest::newRow("100x50 fit") << QSize(100, 50) << 1 << QRect(0, 16, 150, 75) << QPoint() << true << false;
    QTest::newRow("100x50 stretch") << QSize(100, 50) << 2 << all << QPoint() << true << false;
    // Tiling wraps: canvas (120, 60) comes from source (120 % 100, 60 % 50) = (20, 10).
    QTest::newRow("100x50 tile") << QSize(100, 50) << 3 << all << QPoint() << false << true;
    // Centred without scaling leaves margins of (150 - 100) / 2 = 25 and (108 - 50) / 2 = 29, so
    // source = canvas - (25, 29).
    QTest::newRow("100x50 centred") << QSize(100, 50) << 4 << QRect(25, 29, 100, 50) << QPoint(-25, -29) << false
                                    << false;
    // A source of exactly the canvas size is expected to come out unchanged in every mode.
    for (int mode = 0; mode < 5; ++mode)
        QTest::newRow(qPrintable(QString("150x108 mode %1").arg(mode)))
            << QSize(150, 108) << mode << all << QPoint(0, 0) << false << false;
}

void TestDialogIconBuilder::layouts()
{
    QFETCH(QSize, size);
    QFETCH(int, mode);
    QFETCH(QRect, painted);
    QFETCH(QPoint, offset);
    QFETCH(bool, scaled);
    QFETCH(bool, tiled);

    // Each row runs twice on the same pattern: once as PNG with alpha and once as opaque JPEG.
    for (const bool jpeg : { false, true }) {
        const QString name = QString("p%1x%2.%3").arg(size.width()).arg(size.height()).arg(jpeg ? "jpg" : "png");
        const QString path = picture(name, size.width(), size.height());
        const QImage source(path);
        const QImage result = DialogIconBuilder::getIconTransform(path, mode);
        QCOMPARE(result.size(), QSize(150, 108));
        // The result has an alpha channel exactly when the source has one.
        QCOMPARE(result.hasAlphaChannel(), !jpeg);
        // JPEG shifts each channel slightly even at quality 100. A tolerance of 12 absorbs that
        // shift but stays below the 17 and 15 steps between neighbouring blocks, so a pixel from
        // the wrong block still fails.
        const int tolerance = jpeg ? 12 : 0;
        for (int y = 0; y < 108; ++y)
            for (int x = 0; x < 150; ++x) {
                const QRgb got = result.pixel(x, y);
                if (!painted.contains(x, y)) {
                    // Cleared canvas: transparent with an alpha channel, black without.
                    if (jpeg)
                        QVERIFY2(got == qRgb(0, 0, 0), qPrintable(QString("%1 at %2,%3").arg(name).arg(x).arg(y)));
                    else
                        QVERIFY2(qAlpha(got) == 0, qPrintable(QString("%1 at %2,%3").arg(name).arg(x).arg(y)));
                    continue;
                }
                // Painted pixels must be opaque and not black. The pattern never yields black, so
                // a hole left by the layout is caught even in scaled rows.
                QVERIFY2(qAlpha(got) == 255 && got != qRgb(0, 0, 0),
                    qPrintable(QString("%1 unpainted at %2,%3").arg(name).arg(x).arg(y)));
                // Scaled layouts resample, so their pixels are not traced back to a single source
                // pixel.
                if (scaled)
                    continue;
                // Example for the 300 x 108 fill row: canvas (10, 4) reads source (85, 4). For
                // JPEG, only points 3 to 21 columns and 2 to 6 rows into a block are compared, so
                // source x = 52 (2 into its block) is skipped and x = 55 is checked.
                const QPoint from = tiled ? QPoint(x % size.width(), y % size.height()) : QPoint(x, y) + offset;
                // Sample away from block edges where JPEG blurs.
                if (jpeg && (from.x() % 25 < 3 || from.x() % 25 > 21 || from.y() % 9 < 2 || from.y() % 9 > 6))
                    continue;
                QVERIFY2(near(got, source.pixel(from), tolerance),
                    qPrintable(QString("%1 at %2,%3 from %4,%5").arg(name).arg(x).arg(y).arg(from.x()).arg(from.y())));
            }
    }
}

void TestDialogIconBuilder::unknownModeAndUnreadableFile()
{
    // Modes outside 0 to 4, here 5 and -1, must give a null image along with this warning. Each
    // ignoreMessage covers one warning, so it is repeated before the second call.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unexpect background mode"));
    QVERIFY(DialogIconBuilder::getIconTransform(picture("u.png", 150, 108), 5).isNull());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unexpect background mode"));
    QVERIFY(DialogIconBuilder::getIconTransform(picture("u.png", 150, 108), -1).isNull());
    // A file with an image suffix but no image data, and a path that does not exist, both give a
    // null image in mode 0, which is otherwise valid.
    const QString junk = m_dir.filePath("pictures/junk.png");
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    QVERIFY(DialogIconBuilder::getIconTransform(junk, 0).isNull());
    QVERIFY(DialogIconBuilder::getIconTransform(m_dir.filePath("pictures/none.png"), 0).isNull());
}

void TestDialogIconBuilder::okStoresTheLaidOutCopyAndLeavesTheOriginal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png fit") << "wide.png" << 1 << QByteArray("png");
    QTest::newRow("jpg fit") << "wide.jpg" << 1 << QByteArray("jpeg");
    QTest::newRow("png centred") << "wide.png" << 4 << QByteArray("png");
}

void TestDialogIconBuilder::okStoresTheLaidOutCopyAndLeavesTheOriginal()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(QByteArray, format);
    // The source is twice the canvas width, so fit leaves empty bands above and below it, and
    // centred crops the sides.
    const QString original = picture(name, 300, 108);
    const QByteArray before = digest(original);

    DialogIconBuilder builder;
    builder.setClock([this] { return m_now; });
    builder.setImagePath(original);
    // The list index is the mode number; it is chosen before the run so that the stored copy uses
    // it.
    builder.findChild<QComboBox *>("cbBuilderList")->setCurrentIndex(mode);
    // Once ModalRunner::exec shows the dialog, the answerer clicks OK in place of a user.
    ModalRunner::ScopedDialogAnswerer answer(
        [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton); });
    QCOMPARE(ModalRunner::exec(&builder), int(QDialog::Accepted));

    const QString stored = builder.getImagePath();
    // The stored name is the clock's date digits followed by its minute and second (07:09 gives
    // 0709), plus the original suffix, inside the icon folder.
    QCOMPARE(stored,
        IconFolder::path()
            + "/20260304"
              "0709."
            + QFileInfo(name).suffix());
    // The original's bytes are unchanged; the laid-out copy is a separate file.
    QCOMPARE(digest(original), before);
    QImageReader reader(stored);
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(150, 108));
    const QImage expected = DialogIconBuilder::getIconTransform(original, mode);
    // PNG is lossless, so the stored copy must equal the static layout pixel for pixel. JPEG gets
    // a spot check at (75, 5), inside the 27 rows that fit leaves empty above the picture.
    if (format == "png")
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    else
        QVERIFY(near(image.pixel(75, 5), qRgb(0, 0, 0), 8)); // the black band of the fit layout
    // OK also records the original's folder as the directory the next file dialog opens in.
    QCOMPARE(CommonSettingController::getInstance()->getFileDialogDir(), QFileInfo(original).absolutePath());
}

void TestDialogIconBuilder::collidingStampGetsANewName()
{
    // The stamp has no hour: 15:07:09 and 16:07:09 of one day give one name.
    const QString first = picture("first.png", 150, 108);
    // The second picture is 100 x 50, so its copies differ from the first one's.
    const QString second = picture("second.png", 100, 50);
    // One answerer serves all three runs and clicks OK each time.
    ModalRunner::ScopedDialogAnswerer answer(
        [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton); });
    QStringList stored;
    // Hours 15, 16 and 17 all give a stamp ending in 0709. The first run takes the plain name, and
    // the later runs add -1 and -2.
    for (const auto &[path, hour] : { std::pair<QString, int>(first, 15), { second, 16 }, { second, 17 } }) {
        DialogIconBuilder builder;
        // An init-capture copies hour, because a structured binding cannot be named in a lambda
        // capture before C++20.
        builder.setClock([&, hour = hour] { return QDateTime(m_now.date(), QTime(hour, 7, 9)); });
        builder.setImagePath(path);
        ModalRunner::exec(&builder);
        stored << builder.getImagePath();
    }
    QCOMPARE(stored,
        QStringList({ IconFolder::path() + "/202603040709.png", IconFolder::path() + "/202603040709-1.png",
            IconFolder::path() + "/202603040709-2.png" }));
    // The first copy is first.png in fill mode, which for a canvas-sized picture equals the
    // picture.
    QCOMPARE(QImage(stored[0]).size(), QSize(150, 108));
    // The first copy was not overwritten by the later ones.
    QCOMPARE(QImage(stored[0]).convertToFormat(QImage::Format_ARGB32),
        DialogIconBuilder::getIconTransform(first, 0).convertToFormat(QImage::Format_ARGB32));
}

void TestDialogIconBuilder::cancelEscapeAndFailuresReturnEmpty_data()
{
    // pathKind picks the source: a real picture, none, a missing file, or a real picture with the
    // icon folder's path taken by a file. action says how the dialog is left.
    QTest::addColumn<QString>("pathKind");
    QTest::addColumn<QString>("action");
    QTest::newRow("cancel") << "picture"
                            << "cancel";
    QTest::newRow("escape") << "picture"
                            << "escape";
    QTest::newRow("window closed") << "picture"
                                   << "close";
    QTest::newRow("ok without a picture") << "empty"
                                          << "ok";
    QTest::newRow("ok on a missing file") << "missing"
                                          << "ok";
    QTest::newRow("ok with the icon folder blocked") << "blocked"
                                                     << "ok";
}

void TestDialogIconBuilder::cancelEscapeAndFailuresReturnEmpty()
{
    QFETCH(QString, pathKind);
    QFETCH(QString, action);
    QString path;
    if (pathKind == "picture" || pathKind == "blocked")
        path = picture("plain.png", 150, 108);
    else if (pathKind == "missing")
        path = m_dir.filePath("pictures/missing.png");
    // Opening for writing creates the empty file, and it closes at the end of this block, before
    // the dialog runs.
    if (pathKind == "blocked") {
        QFile blocker(IconFolder::path()); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // A digest is taken only when the source exists; the empty and missing cases have nothing to
    // compare.
    const QByteArray before = path.isEmpty() || pathKind == "missing" ? QByteArray() : digest(path);

    DialogIconBuilder builder;
    builder.setClock([this] { return m_now; });
    builder.setImagePath(path);
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
        if (action == "cancel")
            QTest::mouseClick(d->findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
        else if (action == "escape")
            QTest::keyClick(d, Qt::Key_Escape);
        else if (action == "close")
            d->close();
        else
            QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
    });
    ModalRunner::exec(&builder);
    // Every way out, including OK when nothing can be stored, leaves the returned path empty.
    QCOMPARE(builder.getImagePath(), QString());
    if (!before.isEmpty())
        QCOMPARE(digest(path), before);
    // Listing a folder that does not exist gives no entries, so this holds whether no folder
    // exists or an empty one was made. With the blocker, the path is a file, so the check is
    // skipped.
    if (pathKind != "blocked")
        QVERIFY(QDir(IconFolder::path()).entryList(QDir::Files).isEmpty());
}

void TestDialogIconBuilder::gifPassesThroughUnchanged_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("listEnabled");
    // Lower case expects the layout list disabled and the preview label running a movie.
    QTest::newRow("gif") << "gif" << false;
    QTest::newRow("GIF") << "GIF" << true; // previewed as a still, stored all the same
}

void TestDialogIconBuilder::gifPassesThroughUnchanged()
{
    QFETCH(QString, suffix);
    QFETCH(bool, listEnabled);
    const QString path = m_dir.filePath("pictures/anim." + suffix);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kGif);
    file.close();

    DialogIconBuilder builder;
    builder.setClock([this] { return m_now; });
    builder.setImagePath(path);
    QCOMPARE(builder.findChild<QComboBox *>("cbBuilderList")->isEnabled(), listEnabled);
    QCOMPARE(builder.findChild<QLabel *>("imgIcon")->movie() != nullptr, !listEnabled);
    ModalRunner::ScopedDialogAnswerer answer(
        [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton); });
    ModalRunner::exec(&builder);
    // The stored name keeps the suffix's case, and the content is the written bytes exactly; no
    // layout is applied.
    QCOMPARE(builder.getImagePath(), IconFolder::path() + "/202603040709." + suffix);
    QFile stored(builder.getImagePath());
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), kGif);
}

void TestDialogIconBuilder::modeChangeRedrawsAndStoredFileUsesShownMode()
{
    const QString path = picture("wide.png", 300, 108);
    DialogIconBuilder builder;
    builder.setClock([this] { return m_now; });
    builder.setImagePath(path);
    auto *list = builder.findChild<QComboBox *>("cbBuilderList");
    // A freshly loaded picture starts in mode 0, with five modes listed.
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(list->count(), 5);
    QCOMPARE(builder.resultImage(), DialogIconBuilder::getIconTransform(path, 0));
    // Changing the index redraws both the kept result and the preview label at once, without OK.
    list->setCurrentIndex(3);
    QCOMPARE(builder.resultImage(), DialogIconBuilder::getIconTransform(path, 3));
    QCOMPARE(builder.findChild<QLabel *>("imgIcon")
                 ->pixmap(Qt::ReturnByValue)
                 .toImage()
                 .convertToFormat(QImage::Format_ARGB32),
        DialogIconBuilder::getIconTransform(path, 3).convertToFormat(QImage::Format_ARGB32));
    // This choice on the first builder does not carry over to the dialog that runIconBuilder
    // creates.
    list->setCurrentIndex(1);

    // runIconBuilder goes through the same seam and starts again on mode 0.
    ModalRunner::ScopedDialogAnswerer answer([](QDialog *d) {
        QCOMPARE(d->findChild<QComboBox *>("cbBuilderList")->currentIndex(), 0);
        d->findChild<QComboBox *>("cbBuilderList")->setCurrentIndex(2);
        QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
    });
    // runIconBuilder returns the stored path after OK. The answerer picks stretch (mode 2) before
    // accepting, so the file must match that layout.
    const QString stored = runIconBuilder(path);
    QVERIFY(stored.startsWith(IconFolder::path() + "/"));
    QCOMPARE(QImage(stored).convertToFormat(QImage::Format_ARGB32),
        DialogIconBuilder::getIconTransform(path, 2).convertToFormat(QImage::Format_ARGB32));
}

void TestDialogIconBuilder::openFileButtonChoosesAnotherPicture()
{
    const QString first = picture("plain.png", 150, 108);
    const QString second = picture("small.png", 100, 50);
    DialogIconBuilder builder;
    builder.setImagePath(first);
    QList<ModalRunner::FileRequest> asked;
    // The first request is answered with nothing, like a cancelled file dialog; the second with
    // the small picture.
    QStringList answers { QString(), second };
    ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &request) {
        asked << request;
        // asked has already grown, so asked.size() - 1 is this request's index. value() returns an
        // empty string past the end, which turns any further request into a cancel.
        return answers.value(asked.size() - 1).isEmpty() ? QStringList() : QStringList { answers[asked.size() - 1] };
    });
    auto *open = builder.findChild<QPushButton *>("btnOpenFile");
    QTest::mouseClick(open, Qt::LeftButton); // cancelled: nothing changes
    QCOMPARE(builder.getImagePath(), first);
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(builder.getImagePath(), second);
    // The result is redrawn from the new file in mode 0.
    QCOMPARE(builder.resultImage(), DialogIconBuilder::getIconTransform(second, 0));
    QCOMPARE(asked[0].kind, ModalRunner::FileKind::OpenFile);
    // No translator is installed in this test, so the caption and filter appear as their raw keys,
    // which pins the keys the dialog passes.
    QCOMPARE(asked[0].caption, QString("LAB_FILTER_IMAGE_SELECT"));
    QCOMPARE(asked[0].filter, QString("LAB_FILTER_IMAGE_FILES(*.jpg *.png *.gif)"));
}

QTEST_MAIN(TestDialogIconBuilder)
#include "tst_dialogiconbuilder.moc"
