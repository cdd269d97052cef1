#pragma once

#include "device/LedSetting.h"

#include <QList>
#include <QVariant>
#include <QWidget>

class ButtonColorCell;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

// Edits the light setting of one console section (function keys, volume indicators or
// surround lights): shows the rows the section and mode use and reports the whole setting
// as event 320 after every change. It neither stores nor applies anything.
class WidgetLightSettingCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int CodeSetLed = 320;

    explicit WidgetLightSettingCell(const LedSetting &setting, QWidget *parent = nullptr);

    LedSetting getLedSetting() const { return m_setting; }
    void setLedSetting(const LedSetting &setting);
    QColor getLedColorOnAp() const;
    QColor getRatioButtonRealColor(const QColor &color) const;
    void sendLedChangedSignal();

    void setupUiBySetting(const LedSetting &setting);
    void setupUiBySection(LedSetting::LED_SECTION section);
    void setupUiByMode(LedSetting::LED_MODE mode);
    void setupUiByColor(const QColor &color);
    void setupUiBySpeed(int speed);
    void setupUiByPeak(bool peak);
    void clearRatioButtonChecked();

    // True when two colours lie within 2 in HSV hue and saturation (no wrap-around).
    static bool sameSwatchColor(const QColor &a, const QColor &b);

signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onSdrBrightnessValueChanged(int value);
    void onCbModeCurrentIndexChanged(int index);
    void onSdrSpeedValueChanged(int value);
    void onRadioButtonColorClicked();
    void onRadioButtonPeakClicked();
    void on_btnButtonLedInfo_clicked();
    void on_btnPeakLedInfo_clicked();

private:
    void setupUi();
    static QColor withValue(const QColor &color, int value);

    LedSetting m_setting;
    ButtonColorCell *m_currentSwatch = nullptr;
    QList<ButtonColorCell *> m_swatches;

    QWidget *widgetMode = nullptr;
    QWidget *widgetBrightness = nullptr;
    QWidget *widgetSpeed = nullptr;
    QWidget *widgetColor = nullptr;
    QWidget *widgetPeak = nullptr;
    QComboBox *cbMode = nullptr;
    QPushButton *btnButtonLedInfo = nullptr;
    QPushButton *btnPeakLedInfo = nullptr;
    QSlider *sdrBrightness = nullptr;
    QSlider *sdrSpeed = nullptr;
    QRadioButton *btnPeakOn = nullptr;
    QRadioButton *btnPeakOff = nullptr;
};
