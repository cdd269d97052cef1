/*
 * Draws a fixed 150 x 108 button face from three labels created in stacking order: the picture,
 * the title across the lower part, and a pressed overlay that starts hidden. setClicked shows or
 * hides the overlay, and isClicked reads that visibility back, so the pressed state lives only in
 * the overlay. setImage switches the picture label between a still pixmap and the member QMovie.
 */
#include "plugins/base/ButtonKeyFace.h"
#include "platform/ImageFile.h"

#include "plugins/base/ButtonResources.h"
#include "plugins/base/ScaleImageToFill.h"

#include <QFileInfo>
#include <QLabel>

ButtonKeyFace::ButtonKeyFace(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    // Registers the button resources before the overlay pixmap below is loaded from them.
    initButtonResources();
    setObjectName(objectName);
    setFixedSize(150, 108);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color: rgb(30, 30, 30);\nborder: 2px solid black;\nborder-radius: 3px"));

    lblImage = new QLabel(this);
    lblImage->setObjectName(QStringLiteral("lblImage"));
    lblImage->setGeometry(0, 0, 150, 108);
    lblImage->setStyleSheet(QStringLiteral("border: 0px;\nbackground-color: #00000000;"));

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(0, 72, 150, 30);
    QFont font = lblTitle->font();
    font.setWeight(QFont::Normal);
    lblTitle->setFont(font);
    lblTitle->setStyleSheet(QStringLiteral("color: white; font-size: 26px; background: transparent; border: 0px;"));
    lblTitle->setAlignment(Qt::AlignCenter);

    lblFgImage = new QLabel(this);
    lblFgImage->setObjectName(QStringLiteral("lblFgImage"));
    lblFgImage->setGeometry(0, 0, 150, 108);
    lblFgImage->setStyleSheet(QStringLiteral("background: transparent; border: 0px;"));
    lblFgImage->setPixmap(QPixmap(QStringLiteral(":/images/mainpage_btn_click.png")));
    lblFgImage->hide();
}

ButtonKeyFace::~ButtonKeyFace() = default;

QString ButtonKeyFace::title() const
{
    return lblTitle->text();
}

bool ButtonKeyFace::isClicked() const
{
    return !lblFgImage->isHidden();
}

void ButtonKeyFace::setTitle(const QString &title)
{
    lblTitle->setText(title);
}

void ButtonKeyFace::setImage(const QString &path)
{
    m_imagePath = path;
    if (QFileInfo(path).suffix() != QLatin1String("gif")) {
        // Stops and detaches any running animation before a still picture replaces it, so the
        // movie no longer drives the label.
        m_movie.stop();
        lblImage->setMovie(nullptr);
        lblImage->setPixmap(
            QPixmap::fromImage(scaleImageToFill(ImageFile::read(path, lblImage->size()), lblImage->size())));
    } else {
        m_movie.stop();
        // The animation plays the bytes read and checked once, never the path itself.
        if (ImageFile::play(m_movie, path)) {
            lblImage->setMovie(&m_movie);
            m_movie.start();
        } else {
            // When play fails, the label is emptied rather than left showing the previous picture.
            lblImage->setMovie(nullptr);
            lblImage->setPixmap(QPixmap());
        }
    }
    // Applies to both branches: animations stretch to the label size, and still pictures were
    // already fitted to it.
    lblImage->setScaledContents(true);
    lblImage->setStyleSheet(QStringLiteral("border:0px;background-color:#00000000;"));
}

void ButtonKeyFace::setClicked(bool clicked)
{
    lblFgImage->setVisible(clicked);
}
