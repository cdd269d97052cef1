/*
 * Implements the scrolling label. updateText measures the text against the widget width, decides
 * whether to scroll, prepares the static text, and starts or stops the timer. Each timer tick
 * advances the scroll position, and paintEvent draws either the still text or enough repeated
 * copies through the buffer to cover the width. setText, setSeparator and any resize that flips
 * the fit verdict all go back through updateText, which resets the position.
 */
#include "plugins/Spotify/ScrollText.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QPainter>
#include <QResizeEvent>

ScrollText::ScrollText(QWidget *parent, const QString &family, int pixelSize)
    : QWidget(parent)
    , m_separator(QStringLiteral("  "))
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    setFont(font);
    setFixedHeight(QFontMetrics(font).lineSpacing() + 6);
    m_staticText.setTextFormat(Qt::PlainText);
    updateText();
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &ScrollText::timer_timeout);
}

void ScrollText::setText(const QString &text)
{
    m_text = text;
    updateText();
    update();
}

void ScrollText::setSeparator(const QString &separator)
{
    m_separator = separator;
    updateText();
    update();
}

void ScrollText::updateText()
{
    m_timer.stop();
    const QFontMetrics metrics(font());
    m_singleTextWidth = metrics.horizontalAdvance(m_text);
    // Only the text itself is measured for the verdict, not the separator: in a 200 px widget, a
    // 200 px text stays still and a 201 px text scrolls.
    m_scrollEnabled = m_singleTextWidth > width();
    qDebug() << "[MSG][FONT] singleTextWidth=" << m_singleTextWidth << "[MSG][FONT] width=" << width();
    if (m_scrollEnabled) {
        // The position starts at -64 and moves 2 px per 50 ms tick, so it reaches 0 after 32
        // ticks; paint draws at x = 0 while the position is negative, so the text stands still for
        // about 1.6 s first.
        m_scrollPos = kStartPosition;
        m_staticText.setText(m_text + m_separator);
        m_timer.start();
    } else {
        m_staticText.setText(m_text);
    }
    m_staticText.prepare(QTransform(), font());
    // The whole width, separator included when scrolling, is the loop's period; e.g. a 300 px text
    // with a 10 px separator repeats every 310 px.
    m_wholeTextSize = QSize(metrics.horizontalAdvance(m_staticText.text()), metrics.height());
}

void ScrollText::timer_timeout()
{
    // A text of no width has nothing to wrap around.
    m_scrollPos = m_wholeTextSize.width() > 0 ? (m_scrollPos + kStep) % m_wholeTextSize.width() : 0;
    update();
}

void ScrollText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_scrollEnabled) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawStaticText(QPointF(0, (height() - m_wholeTextSize.height()) / 2), m_staticText);
        return;
    }
    if (m_buffer.size() != size())
        m_buffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_buffer.fill(Qt::transparent);
    QPainter buffer(&m_buffer);
    buffer.setPen(palette().color(QPalette::WindowText));
    buffer.setFont(font());
    const int step = qMax(1, m_wholeTextSize.width());
    // Copies start left of the edge by the position: with position 100, period 310 and a 400 px
    // widget, copies go at -100 and 210. A non-positive position draws from 0, holding the text
    // still.
    for (int x = m_scrollPos > 0 ? -m_scrollPos : 0; x < width(); x += step)
        buffer.drawStaticText(QPointF(x + 2, (height() - m_wholeTextSize.height()) / 2 + 2), m_staticText);
    buffer.end();
    painter.drawImage(0, 0, m_buffer);
}

void ScrollText::resizeEvent(QResizeEvent *event)
{
    m_buffer = QImage(event->size(), QImage::Format_ARGB32_Premultiplied);
    // Recomputes only when the fit verdict flips, so an ordinary resize of a scrolling label keeps
    // its position; width() already reports the new size here, and updateText relies on that.
    if ((m_singleTextWidth > event->size().width()) != m_scrollEnabled)
        updateText();
    QWidget::resizeEvent(event);
}
