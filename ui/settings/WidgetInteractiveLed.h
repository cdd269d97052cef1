#pragma once

#include "device/LedSetting.h"

#include <QVariant>
#include <QWidget>

class QPushButton;
class QRadioButton;
class QVBoxLayout;
class WidgetLedSettingCell;

// Edits the stream light, the record light and which of them wins while both run. Reports a
// changed light as 321, a chosen priority as 322 and a restore as 323.
class WidgetInteractiveLed : public QWidget {
    Q_OBJECT
public:
    static constexpr int CodeSetInteractiveLed = 321;
    static constexpr int CodeSetStreamFirst = 322;
    static constexpr int CodeRestoreInteractiveLed = 323;
    static constexpr quint32 kModeFlag = 0x1111101;

    explicit WidgetInteractiveLed(QWidget *parent = nullptr);

    void initUi(const LedSetting &stream, const LedSetting &record, bool streamFirst);
    LedSetting streamLight() const { return m_stream; }
    LedSetting recordLight() const { return m_record; }

signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);

private slots:
    void onContextChanged();
    void onModeChanged(int mode);
    void onFrequencyChanged(int frequency);
    void onColorChanged(const QColor &color);
    void onOrderChanged();
    void on_btnRestore_clicked();

private:
    void setupUi();
    // Applies a change to the sending editor's light; [] for an unknown sender.
    template <class Change> void changeLight(Change change);

    LedSetting m_stream;
    LedSetting m_record;
    bool m_streamFirst = true;

    QWidget *widget_3 = nullptr;
    QVBoxLayout *m_panelLayout = nullptr;
    WidgetLedSettingCell *wdtStreamLed = nullptr;
    WidgetLedSettingCell *wdtRecordLed = nullptr;
    QRadioButton *btnStreamFirst = nullptr;
    QRadioButton *btnRecordFirst = nullptr;
    QPushButton *btnRestore = nullptr;
};
