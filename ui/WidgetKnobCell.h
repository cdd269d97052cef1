#pragma once

#include <QColor>
#include <QVariant>
#include <QWidget>

class QLabel;
class QPushButton;

// One dial of the knob dashboard: a ring of light (the channel volume) seen through the
// dashes of the knob picture, the volume in the centre and the channel's name picture below.
// A click reports 510; the page tells the dials apart by the sender.
class WidgetKnobCell : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int m_minValue READ getMinValue WRITE setMinValue)
    Q_PROPERTY(int m_maxValue READ getMaxValue WRITE setMaxValue)
    Q_PROPERTY(int m_value READ getValue WRITE setValue)
    Q_PROPERTY(int m_minPosition READ getMinPosition WRITE setMinPosition)
    Q_PROPERTY(int m_lineWidth READ getLineWidth WRITE setLineWidth)
    Q_PROPERTY(QColor m_usedColor READ getUsedColor WRITE setUsedColor)
    Q_PROPERTY(QColor m_freeColor READ getFreeColor WRITE setFreeColor)
public:
    // The two parts of the ring in sixteenths of a degree, as QPainter::drawArc takes them.
    struct Arc {
        int usedStart = 0;
        int usedSpan = 0;
        int freeStart = 0;
        int freeSpan = 0;
    };
    static Arc arcFor(int value, int minValue, int maxValue, int minPosition);

    explicit WidgetKnobCell(QWidget *parent = nullptr);

    int getMinValue() const { return m_minValue; }
    int getMaxValue() const { return m_maxValue; }
    int getValue() const { return m_value; }
    int getMinPosition() const { return m_minPosition; }
    int getLineWidth() const { return m_lineWidth; }
    QColor getUsedColor() const { return m_usedColor; }
    QColor getFreeColor() const { return m_freeColor; }
    QString getName() const { return m_name; }
    bool isMuted() const { return m_muted; }
    bool hasFocus() const { return m_focus; }
    bool isHover() const { return m_hover; }
    QPushButton *knobButton() const { return btnKnob; }
    QLabel *nameLabel() const { return lblName; }

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

public slots:
    void setName(const QString &name);
    void setRange(int minValue, int maxValue);
    void setMinValue(int value);
    void setMaxValue(int value);
    void setValue(int value);
    void setMinPosition(int position);
    void setLineWidth(int width);
    void setUsedColor(const QColor &color);
    void setFreeColor(const QColor &color);
    void setEnable();
    void setDisable();
    void setMuteState(bool muted);
    void setMouseHover(bool on);
    void setFocus(bool focus);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onKnobClicked();
    void applyNamePicture();
    QColor mutedColor() const;

    QPushButton *btnKnob = nullptr;
    QLabel *lblName = nullptr;
    int m_minValue = 0;
    int m_maxValue = 100;
    int m_value = 0;
    int m_minPosition = 225;
    int m_lineWidth = 30;
    QColor m_usedColor = QColor(32, 178, 218, 255);
    QColor m_freeColor = QColor(0, 0, 0, 255);
    QString m_name;
    bool m_muted = false;
    bool m_focus = false;
    bool m_hover = false;
};
