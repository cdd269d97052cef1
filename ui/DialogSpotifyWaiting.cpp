/*
 * Shows a frameless waiting dialog with an animated picture, a header, a subtitle and a stop
 * button, and the stop button ends it with done(0). With no system title bar, the three mouse
 * handlers let the user drag the window by its own title bar. A press records where it landed, the
 * move handler shifts the window by the pointer's offset from that spot, and a release stops the
 * drag.
 */
#include "ui/DialogSpotifyWaiting.h"

#include "ui/DialogStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>

using namespace DialogStyle;

DialogSpotifyWaiting::DialogSpotifyWaiting(QWidget *parent)
    : QDialog(parent)
{
    setupUi();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The movie is parented to the dialog and deleted with it. It starts at once, so the animation
    // runs for as long as the dialog exists.
    m_movie = new QMovie(QStringLiteral(":/images/img_spotify_loading.gif"), QByteArray(), this);
    lblIcon->setMovie(m_movie);
    m_movie->start();
    connect(btnCancel, &QPushButton::clicked, this, &DialogSpotifyWaiting::onCancel);
}

DialogSpotifyWaiting::~DialogSpotifyWaiting() = default;

void DialogSpotifyWaiting::setupUi()
{
    initResources();
    setObjectName(QStringLiteral("DialogSpotifyWaiting"));
    resize(526, 450);
    setStyleSheet(QStringLiteral("background-color:rgb(20,20,20);"));

    QWidget *canvas = panel(this, "widgetCanvas", QRect(3, 42, 520, 405), background("rgb(41,41,41)"));
    widgetTitlebar = panel(this, "widgetTitlebar", QRect(3, 3, 520, 39), background("rgb(28,28,28)"));
    // The title bar is created after the canvas and sits outside it, but it is raised anyway to
    // stay above everything else.
    widgetTitlebar->raise();
    QFrame *line1 = rule(widgetTitlebar, "line_1", QRect(0, 33, 520, 1), "rgb(0,0,0)");
    QFrame *line2 = rule(widgetTitlebar, "line_2", QRect(0, 35, 520, 1), "rgb(71,71,71)");
    lblTitle = DialogStyle::label(widgetTitlebar, "lblTitle", QRect(10, 7, 400, 18),
        QStringLiteral("background-color:rgba(0,0,0,0%);\ncolor:rgb(161,161,161);\nfont-size:13px;"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    QFrame *line3 = rule(widgetTitlebar, "line_3", QRect(0, 37, 520, 1), "rgb(0,0,0)");
    for (QFrame *line : { line1, line2, line3 })
        line->setMinimumSize(520, 1);

    lblIcon = DialogStyle::label(canvas, "lblIcon", QRect(180, 20, 160, 160), QString());
    lblHeader = DialogStyle::label(canvas, "lblHeader", QRect(20, 149, 480, 71),
        QStringLiteral("color:rgb(255,153,0);\nfont-size:17px;\nbackground:transparent;"));
    // The header's box starts inside the icon's area (y 149 to 180). Aligning the text to the
    // bottom keeps short headers clear of the picture.
    lblHeader->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    lblHeader->setWordWrap(true);
    lblSubtitle = DialogStyle::label(canvas, "lblSubtitle", QRect(20, 232, 480, 90),
        QStringLiteral("color:rgb(161,161,161);\nfont-size:13px;\nbackground:transparent;"));
    lblSubtitle->setAlignment(Qt::AlignCenter);
    lblSubtitle->setWordWrap(true);

    QWidget *footer = panel(canvas, "widgetFooter", QRect(0, 341, 520, 64), background("rgb(37,37,37)"));
    auto *layout = new QHBoxLayout(footer);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->addItem(new QSpacerItem(309, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnCancel = new QPushButton(footer);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setMaximumHeight(22);
    // The button has no fixed width, so the padding widens it around the translated text, and the
    // expanding spacer pushes it to the right.
    btnCancel->setStyleSheet(greyButton() + QStringLiteral("QPushButton { padding-left: 25px; padding-right: 25px; }"));
    layout->addWidget(btnCancel);

    retranslateUi();
}

void DialogSpotifyWaiting::retranslateUi()
{
    DialogStyle::setTitle(lblTitle, tr("LAB_POPUP_SP_AU_TITLE"));
    lblHeader->setText(tr("LAB_POPUP_SP_AU_TITLE2"));
    lblSubtitle->setText(tr("LAB_POPUP_SP_AU_IFO"));
    btnCancel->setText(tr("LAB_STOP_AU"));
}

void DialogSpotifyWaiting::onCancel()
{
    done(0);
}

void DialogSpotifyWaiting::mousePressEvent(QMouseEvent *event)
{
    if (!widgetTitlebar)
        return;
    // The drag is reset on every press, so only a press in the top band starts a new one.
    m_dragging = false;
    const QPoint pos = event->localPos().toPoint();
    // Local y up to the title bar's height (39) counts as the top band, even though the bar itself
    // starts at y 3.
    if (pos.y() <= widgetTitlebar->height())
        m_dragging = true;
    // The press point is stored only inside the title bar's rectangle. Other presses keep the
    // earlier point, and -1 marks that none has been stored yet.
    if (widgetTitlebar->geometry().contains(pos)) {
        m_pressX = pos.x();
        m_pressY = pos.y();
    }
}

void DialogSpotifyWaiting::mouseMoveEvent(QMouseEvent *event)
{
    if (!widgetTitlebar || m_pressX == -1 || m_pressY == -1 || !m_dragging)
        return;
    const QPoint pos = event->localPos().toPoint();
    // With a press at (100, 20) and a move to (110, 25), the window shifts by (10, 5). The pointer
    // then sits at (100, 20) again in local terms, so each move event adds only the new offset.
    move(this->pos() + (pos - QPoint(m_pressX, m_pressY)));
}

void DialogSpotifyWaiting::mouseReleaseEvent(QMouseEvent *)
{
    // Releasing stops the drag but keeps the stored point.
    m_dragging = false;
}
