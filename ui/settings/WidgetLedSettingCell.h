#pragma once

#include "device/LedSetting.h"

#include <QColor>
#include <QList>
#include <QWidget>

class ButtonColorCell;
class QComboBox;
class QSlider;

// A compact editor of one light effect: mode, brightness, frequency and one of ten colours.
// It keeps no setting; its owner does, from the signals. It shows only the rows the mode uses
// and fits its height to them.
class WidgetLedSettingCell : public QWidget {
    Q_OBJECT
public:
    // Mode m (1 to 7) is offered when bit 4 x (m - 1) is set; "Off" always is.
    enum MODE_FLAG : quint32 {
        FLAG_CONSTANT = 0x1,
        FLAG_IMAGE_COLOR = 0x10,
        FLAG_BREATHE = 0x100,
        FLAG_RAINBOW_BREATHE = 0x1000,
        FLAG_BLINK = 0x10000,
        FLAG_RAINBOW_BLINK = 0x100000,
        FLAG_WAVE = 0x1000000,
    };

    explicit WidgetLedSettingCell(QWidget *parent = nullptr);

    void setModeFlag(quint32 flags);
    void setupUiByLedSetting(const LedSetting &setting);
    void setupUiByMode(LedSetting::LED_MODE mode);
    void setupUiByBright(int value);
    void setupUiByFrequency(int value);
    void setupUiByColor(const QColor &color);

signals:
    void contextChanged();
    void modeChanged(int mode);
    void frequencyChanged(int frequency);
    void colorChanged(const QColor &color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_cbMode_currentIndexChanged(int index);
    void on_sdrBrightness_valueChanged(int value);
    void onRadioButtonColorClicked();

private:
    void setupUi();
    QColor currentColor() const;
    void fixHeight(int height);

    ButtonColorCell *m_currentSwatch = nullptr;
    QList<ButtonColorCell *> m_swatches;
    QWidget *wdtMode = nullptr;
    QWidget *wdtBrightness = nullptr;
    QWidget *wdtFrequency = nullptr;
    QWidget *wdtColor = nullptr;
    QComboBox *cbMode = nullptr;
    QSlider *sdrBrightness = nullptr;
    QSlider *sdrFrequency = nullptr;
};
