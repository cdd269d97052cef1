#pragma once

#include <QPen>
#include <QPixmap>
#include <QPushButton>

// The uninstaller's push button: a left cap, a middle tile repeated to fit the text and a
// right cap, one picture set per state (normal, hover, pressed, disabled). It widens itself
// while painting and tracks hover and press with flags of its own; a release anywhere
// counts as a click.
class ByPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit ByPushButton(QWidget *parent = nullptr);

    // The tiles the last paint drew between the caps.
    int tileCount() const { return m_tiles; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Slices {
        QPixmap left;
        QPixmap middle;
        QPixmap right;
    };
    static Slices load(const char *state);

    Slices m_normal;
    Slices m_hover;
    Slices m_pressedSlices;
    Slices m_disabled;
    QPen m_penNormal { QColor(255, 255, 255) };
    QPen m_penDisabled { QColor(180, 180, 180) };
    QPen m_penPressed { QColor(255, 255, 255) };
    QPen m_penHover { QColor(255, 255, 255) };
    bool m_hoverFlag = false;
    bool m_pressedFlag = false;
    int m_tiles = 0;
};
