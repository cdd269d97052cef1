/*
 * Lets the user pick an image and previews it rendered into a kIconWidth×kIconHeight icon in one
 * of five modes chosen in the combo box. On Ok, the file is copied into the icon folder and the
 * rendered image is written over the copy. setImagePath and the combo's change signal both run
 * setupImage. A GIF plays unchanged as a movie with the modes disabled; any other file is rendered
 * by getIconTransform into m_resultImage. Ok keeps the copy's path, or clears the path if copying
 * failed, while Cancel, Escape and closing the window all clear it. runIconBuilder runs the dialog
 * modally and returns getImagePath(). Pressing in the title bar area drags the frameless window.
 */
#include "ui/DialogIconBuilder.h"

#include "platform/ImageFile.h"
#include "settings/CommonSettingController.h"
#include "ui/DialogStyle.h"
#include "ui/IconFolder.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QListView>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>

using namespace DialogStyle;

namespace {
Q_LOGGING_CATEGORY(lcBuilder, "orvel.ui.iconbuilder")

QImage readPicture(const QString &path)
{
    // An unreadable file gives a null image, which getIconTransform turns into an empty result.
    QImage image = ImageFile::read(path);
    if (image.isNull())
        return image;
    // Painting needs a true-colour format; keep the alpha channel exactly when there is one.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// The canvas is the icon's size in the source's format, so drawing onto it needs no conversion.
QImage clearCanvas(QImage::Format format)
{
    QImage canvas(DialogIconBuilder::kIconWidth, DialogIconBuilder::kIconHeight, format);
    canvas.fill(Qt::transparent); // black where the format has no alpha
    return canvas;
}
} // namespace

// m_clock supplies the time handed to IconFolder::copyIn; it defaults to the current date and
// time.
DialogIconBuilder::DialogIconBuilder(QWidget *parent)
    : QDialog(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    setupUi();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The popup becomes a QListView, which the QAbstractItemView rule in setupUi's stylesheet
    // matches.
    cbBuilderList->setView(new QListView(cbBuilderList));
    // This connection is made after setupUi, so the initial setCurrentIndex(ModeFill) there does
    // not run setupImage.
    connect(cbBuilderList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &DialogIconBuilder::onBuilderListChanged);
}

DialogIconBuilder::~DialogIconBuilder() = default;

void DialogIconBuilder::setupUi()
{
    initResources();
    setObjectName(QStringLiteral("DialogIconBuilder"));
    setFixedSize(526, 450);
    setStyleSheet(QStringLiteral("QDialog#DialogIconBuilder { background-color: rgb(20,20,20); }"));

    widgetTitlebar = panel(this, "widgetTitlebar", QRect(3, 3, 520, 34), background("#1C1C1C"));
    lblTitle = label(widgetTitlebar, "lblTitle", QRect(10, 8, 500, 20),
        QStringLiteral("color: #A1A1A1; font-weight: bold; font-size: 13px; background: transparent;"));
    rule(this, "line", QRect(3, 38, 520, 2), "#474747");

    QWidget *widgetContent = panel(this, "widgetContent", QRect(3, 41, 520, 342),
        QStringLiteral("QWidget#widgetContent { background-color: rgb(41,41,41); margin: 0px; padding: 0px;"
                       " border: none; }"));
    label(widgetContent, "imgBg", QRect(150, 40, 220, 188),
        QStringLiteral("background-color: rgb(30,30,30); border-radius: 4px;"));
    imgIcon = label(widgetContent, "imgIcon", QRect(185, 80, 150, 108),
        QStringLiteral("background: transparent; border-radius: 3px;"));
    imgIcon->setAlignment(Qt::AlignCenter);
    btnOpenFile = button(widgetContent, "btnOpenFile", QRect(338, 196, 22, 22),
        QStringLiteral("QPushButton { border: none; image: url(:/images/component_btn_photo_n.png); }"
                       "QPushButton:hover { image: url(:/images/component_btn_photo_m.png); }"
                       "QPushButton:disabled { image: url(:/images/component_btn_photo_d.png); }"
                       "QPushButton:pressed { image: url(:/images/component_btn_photo_c.png); }"));
    lblFit = label(widgetContent, "lblFit", QRect(90, 250, 342, 20),
        QStringLiteral("color: #A1A1A1; font-weight: bold; font-size: 13px; background: transparent;"));
    cbBuilderList = new QComboBox(widgetContent);
    cbBuilderList->setObjectName(QStringLiteral("cbBuilderList"));
    cbBuilderList->setGeometry(88, 272, 344, 24);
    cbBuilderList->setFocusPolicy(Qt::NoFocus);
    cbBuilderList->setStyleSheet(QStringLiteral(
        "QComboBox { color: rgb(161,161,161); font-size: 13px; background-color: rgb(30,30,30);"
        " padding-left: 9px; border: none; border-radius: 3px; }"
        "QComboBox:disabled { color: #5E5E5E; }"
        "QComboBox::drop-down { width: 22px; height: 22px; border: none; subcontrol-position: center right; }"
        "QComboBox::down-arrow { image: url(:/images/component_btn_dropdown_n.png); width: 22px; height: 22px; }"
        "QComboBox QAbstractItemView { color: rgb(161,161,161); background-color: rgb(30,30,30); border: none;"
        " outline: none; selection-color: #ffaa00; selection-background-color: rgb(41,41,41); }"));
    // There is one placeholder item per mode. retranslateUi names the items using the Mode
    // constants as indexes, and setupImage receives the index as the mode.
    for (int i = 0; i < 5; ++i)
        cbBuilderList->addItem(QString());

    QWidget *widgetFooter = panel(this, "widgetFooter", QRect(3, 383, 520, 64), background("rgb(38,38,38)"));
    btnOk = button(widgetFooter, "btnOk", QRect(240, 20, 120, 22), greyButton(13));
    btnCancel = button(widgetFooter, "btnCancel", QRect(380, 20, 120, 22), greyButton(13));

    retranslateUi();
    // Fill is the default mode.
    cbBuilderList->setCurrentIndex(ModeFill);
    QMetaObject::connectSlotsByName(this);
}

void DialogIconBuilder::retranslateUi()
{
    setTitle(lblTitle, tr("LAB_FILTER_IMAGE_SELECT"));
    btnOpenFile->setToolTip(tr("LAB_IMG_PX"));
    lblFit->setText(tr("Fit"));
    cbBuilderList->setItemText(ModeFill, tr("LAB_SET_BG_PIC_FILL"));
    cbBuilderList->setItemText(ModeFit, tr("LAB_SET_BG_PIC_FIT"));
    cbBuilderList->setItemText(ModeStretch, tr("LAB_SET_BG_PIC_STRETCH"));
    cbBuilderList->setItemText(ModeTile, tr("LAB_SET_BG_PIC_TILE"));
    cbBuilderList->setItemText(ModeCenter, tr("LAB_SET_BG_PIC_CENTER"));
    btnOk->setText(tr("LAB_OK"));
    btnCancel->setText(tr("LAB_CANCEL"));
}

// A new path is rendered at once in whichever mode is currently selected.
void DialogIconBuilder::setImagePath(const QString &path)
{
    m_imagePath = path;
    setupImage(cbBuilderList->currentIndex());
}

void DialogIconBuilder::onBuilderListChanged(int mode)
{
    setupImage(mode);
}

// An empty or missing path returns early, leaving the previous preview and m_resultImage
// untouched.
void DialogIconBuilder::setupImage(int mode)
{
    const QFileInfo info(m_imagePath);
    if (m_imagePath.isEmpty() || !info.exists())
        return;

    // The label lets go of the old movie before it is deleted, so it never points to a destroyed
    // movie.
    if (m_movie) {
        imgIcon->setMovie(nullptr);
        delete m_movie;
        m_movie = nullptr;
    }
    // Only a lower-case "gif" suffix counts as an animation; any other file, "GIF" included, takes
    // the still-image path.
    if (info.suffix() == QLatin1String("gif")) {
        // The modes are disabled because the movie plays unchanged. m_resultImage keeps whatever
        // the last still image produced, but Ok never writes it into a GIF copy.
        cbBuilderList->setEnabled(false);
        m_movie = new QMovie(this);
        ImageFile::play(*m_movie, m_imagePath);
        imgIcon->setMovie(m_movie);
        m_movie->start();
        return;
    }
    cbBuilderList->setEnabled(true);
    // A picture that cannot be read leaves m_resultImage null, and Ok then writes nothing.
    m_resultImage = getIconTransform(m_imagePath, mode);
    imgIcon->setPixmap(QPixmap::fromImage(m_resultImage));
}

// Illustrated with a 100×50 icon. Fill scales a 400×100 picture to 200×50 and crops 50 px from
// each side. Fit scales it to 100×25 and draws it at y 12. Stretch scales straight to 100×50. Tile
// repeats the picture from the top left. Center places the picture unscaled.
QImage DialogIconBuilder::getIconTransform(const QString &path, int mode)
{
    const QImage picture = readPicture(path);
    if (picture.isNull())
        return QImage();
    const QSize canvasSize(kIconWidth, kIconHeight);

    switch (mode) {
    case ModeFill: {
        const QImage scaled = picture.scaled(canvasSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return scaled.copy(
            (scaled.width() - kIconWidth) / 2, (scaled.height() - kIconHeight) / 2, kIconWidth, kIconHeight);
    }
    case ModeFit: {
        const QImage scaled = picture.scaled(canvasSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The bars around a fitted picture stay transparent, or black when the format has no
        // alpha.
        QImage canvas = clearCanvas(scaled.format());
        QPainter painter(&canvas);
        painter.drawImage((kIconWidth - scaled.width()) / 2, (kIconHeight - scaled.height()) / 2, scaled);
        return canvas;
    }
    case ModeStretch:
        return picture.scaled(canvasSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    case ModeTile: {
        QImage canvas = clearCanvas(picture.format());
        QPainter painter(&canvas);
        // The picture is not null, so its width and height are positive and both loops end. Tiles
        // that run past the right or bottom edge are clipped by the canvas.
        for (int y = 0; y < kIconHeight; y += picture.height())
            for (int x = 0; x < kIconWidth; x += picture.width())
                painter.drawImage(x, y, picture);
        return canvas;
    }
    case ModeCenter: {
        QImage canvas = clearCanvas(picture.format());
        const int w = picture.width(), h = picture.height();
        // A side longer than the icon is cropped around its middle; a shorter one is offset into
        // the middle. For example, a 300 px wide picture reads from x 100 with width 100, while a
        // 40 px wide one is drawn at x 30.
        const QRect source(w > kIconWidth ? (w - kIconWidth) / 2 : 0, h > kIconHeight ? (h - kIconHeight) / 2 : 0,
            qMin(w, kIconWidth), qMin(h, kIconHeight));
        const QPoint target(w < kIconWidth ? (kIconWidth - w) / 2 : 0, h < kIconHeight ? (kIconHeight - h) / 2 : 0);
        QPainter painter(&canvas);
        painter.drawImage(target, picture, source);
        return canvas;
    }
    // Any mode outside the five constants logs a warning and yields a null image.
    default:
        qCWarning(lcBuilder, "[%s] Unexpect background mode", Q_FUNC_INFO);
        return QImage();
    }
}

// The picked file's folder is remembered for later file dialogs even when copying fails. On
// success, m_imagePath becomes the copy's path.
bool DialogIconBuilder::copyImage()
{
    const QFileInfo picked(m_imagePath);
    CommonSettingController::getInstance()->setFileDialogDir(picked.absolutePath());
    const QString copy = IconFolder::copyIn(m_imagePath, m_clock());
    if (copy.isEmpty())
        return false;
    m_imagePath = copy;
    return true;
}

void DialogIconBuilder::on_btnOk_clicked()
{
    if (!m_imagePath.isEmpty()) {
        if (!copyImage()) {
            // Nothing was stored; an empty path tells the caller so.
            m_imagePath.clear();
        } else {
            // Only the copy is written, and never as GIF, so animations stay byte for byte.
            const QString suffix = QFileInfo(m_imagePath).suffix().toLower();
            // The suffix is mapped to a QImageWriter format name. A suffix outside the supported
            // formats skips writing, so the copy keeps the original bytes.
            const QByteArray format = suffix == QLatin1String("jpg") ? QByteArray("jpeg") : suffix.toLatin1();
            if (!m_resultImage.isNull() && suffix != QLatin1String("gif")
                && QImageWriter::supportedImageFormats().contains(format)) {
                // The rendered icon overwrites the copy. A failed write is only logged, and the
                // copy's path is still returned with its original bytes.
                QImageWriter writer(m_imagePath, format);
                if (!writer.write(m_resultImage))
                    qCWarning(lcBuilder) << "cannot write the key image" << writer.errorString();
            }
        }
    }
    // accept() rather than close(): closing runs reject(), which is Cancel.
    accept();
}

// Cancel goes through the overridden reject(), so it also clears the path.
void DialogIconBuilder::on_btnCancel_clicked()
{
    reject();
}

void DialogIconBuilder::reject()
{
    // Cancel, Escape and a closed window all mean: no new image.
    m_imagePath.clear();
    QDialog::reject();
}

void DialogIconBuilder::on_btnOpenFile_clicked()
{
    // The file dialog always starts in the user's pictures folder, not in the folder copyImage
    // remembers.
    const QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString chosen = ModalRunner::getOpenFileName(this, tr("LAB_FILTER_IMAGE_SELECT"), start,
        tr("LAB_FILTER_IMAGE_FILES") + QStringLiteral("(*.jpg *.png *.gif)"));
    // An empty result means the user cancelled, so the current image stays.
    if (chosen.isEmpty())
        return;
    setImagePath(chosen);
}

// Only a press inside the title bar's rectangle, in dialog coordinates, arms a drag; any other
// press disarms it.
void DialogIconBuilder::mousePressEvent(QMouseEvent *event)
{
    m_dragArmed = false;
    const QPoint at = event->pos();
    if (widgetTitlebar->geometry().contains(at)) {
        m_pressX = at.x();
        m_pressY = at.y();
        m_dragArmed = true;
    }
}

void DialogIconBuilder::mouseMoveEvent(QMouseEvent *event)
{
    // The window moves by the cursor's offset from the press point, which keeps that point under
    // the cursor. For example, a press at (50, 10) followed by a move to (60, 12) shifts the
    // window by (10, 2).
    if (m_dragArmed)
        move(pos() + event->pos() - QPoint(m_pressX, m_pressY));
}

// A drag lasts only while the button is held.
void DialogIconBuilder::mouseReleaseEvent(QMouseEvent *)
{
    m_dragArmed = false;
}

// The path is set before the modal run, so the preview is already rendered when the dialog
// appears.
QString runIconBuilder(const QString &path)
{
    DialogIconBuilder builder;
    builder.setImagePath(path);
    builder.raise();
    builder.activateWindow();
    ModalRunner::exec(&builder);
    return builder.getImagePath();
}
