#pragma once

#include <QColor>
#include <QRadioButton>

class QWidget;

// A colour swatch: shows one colour on screen and carries another for the console's lights.
// Swatches sharing a parent are mutually exclusive; owners listen to clicked() for the user's
// choice.
class ButtonColorCell : public QRadioButton {
    Q_OBJECT
public:
    explicit ButtonColorCell(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor getColor() const { return m_color; }
    void setLedColor(const QColor &color) { m_ledColor = color; }
    QColor getLedColor() const { return m_ledColor; }

public slots:
    void onToggled(bool checked);

protected:
    // The children draw the colour and the ring; the radio button's own indicator, even at
    // zero size, would leave a dot beside the swatch.
    void paintEvent(QPaintEvent *) override { }

private:
    QColor m_color = Qt::white;
    QColor m_ledColor = Qt::white;
    QWidget *wdtColor = nullptr;
    QWidget *wdtSelect = nullptr;
};
