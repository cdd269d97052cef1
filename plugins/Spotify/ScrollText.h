#pragma once

#include <QImage>
#include <QStaticText>
#include <QTimer>
#include <QWidget>

// A one-line label that shows its text still when it fits and otherwise scrolls it right to
// left in an endless loop (the text, a separator, the text again), after a short pause. It
// paints through an off-screen buffer, as the console's faces are rendered off screen.
class ScrollText : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString separator READ separator WRITE setSeparator)
public:
    static constexpr int kTickMs = 50;
    static constexpr int kStep = 2;
    static constexpr int kStartPosition = -64;

    ScrollText(QWidget *parent, const QString &family, int pixelSize);

    QString text() const { return m_text; }
    QString separator() const { return m_separator; }
    bool isScrolling() const { return m_scrollEnabled; }
    int scrollPosition() const { return m_scrollPos; }
    int singleTextWidth() const { return m_singleTextWidth; }
    int wholeTextWidth() const { return m_wholeTextSize.width(); }
    QTimer *timer() { return &m_timer; }

public slots:
    void setText(const QString &text);
    void setSeparator(const QString &separator);
    // One step of the scroll; the timer drives it, tests may call it directly.
    void timer_timeout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateText();

    QString m_text;
    QString m_separator;
    QStaticText m_staticText;
    int m_singleTextWidth = 0;
    QSize m_wholeTextSize { -1, -1 };
    bool m_scrollEnabled = false;
    int m_scrollPos = 0;
    QImage m_buffer;
    QTimer m_timer;
};
