/*
 * Draws a push button from three pictures per state: a left cap, a middle tile repeated across the
 * text, and a right cap. Each paint works out the tile count from the text width and raises the
 * minimum width when the text needs more. It then picks the picture set and pen by priority:
 * disabled first, then pressed, then hover. The mouse handlers only set those flags and repaint.
 */
#include "ByPushButton.h"

#include "UninstallerProgram.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

ByPushButton::ByPushButton(QWidget *parent)
    : QPushButton(parent)
    , m_normal(load("n"))
    , m_hover(load("m"))
    , m_pressedSlices(load("c"))
    , m_disabled(load("d"))
{
}

// The path is built from the state letter and the part letter: load("n") gives
// ":/IMAGE/component_btn_l_n.png" for the left cap, and likewise m and r for the other two.
ByPushButton::Slices ByPushButton::load(const char *state)
{
    UninstallerProgram::initResources();
    const QString base = QStringLiteral(":/IMAGE/component_btn_%1_") + QLatin1String(state) + QStringLiteral(".png");
    return { QPixmap(base.arg('l')), QPixmap(base.arg('m')), QPixmap(base.arg('r')) };
}

void ByPushButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int textWidth = int(QFontMetricsF(painter.font()).horizontalAdvance(text()));
    const int wl = m_normal.left.width();
    // A middle picture that failed to load counts as 1 px, not as a division by zero.
    const int wm = qMax(1, m_normal.middle.width());
    const int wr = m_normal.right.width();
    const int hm = m_normal.middle.height();

    // The tiles alone span the text plus both cap widths. With text 60, caps 10 and 10 and tile 8,
    // this gives ceil(80/8) = 10 tiles, and the button needs 100 px. With a minimum width of 120,
    // it becomes ceil(100/8) = 13 tiles, drawn 124 px wide.
    int tiles = int(std::ceil(double(textWidth + wl + wr) / wm));
    const int needed = wl + tiles * wm + wr;
    if (minimumWidth() < needed)
        setMinimumWidth(needed);
    else
        tiles = int(std::ceil(double(minimumWidth() - wl - wr) / wm));
    m_tiles = tiles;
    // Positions come from the normal pictures; the pictures of the current state are drawn at
    // them.
    const int rightX = wl + tiles * wm;
    setMaximumHeight(hm);
    const QRect textRect(wl, 0, tiles * wm, hm);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Slices *slices = &m_normal;
    const QPen *pen = &m_penNormal;
    if (!isEnabled()) {
        slices = &m_disabled;
        pen = &m_penDisabled;
    } else if (m_pressedFlag) {
        slices = &m_pressedSlices;
        pen = &m_penPressed;
    } else if (m_hoverFlag) {
        slices = &m_hover;
        pen = &m_penHover;
    }
    painter.drawPixmap(0, 0, slices->left);
    const int step = qMax(1, slices->middle.width());
    for (int i = 0; i < tiles; ++i)
        painter.drawPixmap(slices->left.width() + i * step, 0, slices->middle);
    painter.drawPixmap(rightX, 0, slices->right);
    painter.setPen(*pen);
    painter.drawText(textRect, Qt::AlignCenter, text());
}

void ByPushButton::mousePressEvent(QMouseEvent *)
{
    m_pressedFlag = true;
    emit pressed();
    update();
}

void ByPushButton::mouseReleaseEvent(QMouseEvent *)
{
    // Wherever the pointer is now: a release is a click.
    setChecked(true);
    m_pressedFlag = false;
    update();
    emit released();
    emit clicked(true);
}

void ByPushButton::enterEvent(QEvent *)
{
    m_hoverFlag = true;
    update();
}

void ByPushButton::leaveEvent(QEvent *)
{
    m_hoverFlag = false;
    update();
}
