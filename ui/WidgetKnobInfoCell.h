#pragma once

#include "device/AudioMixer.h"

#include <QVariant>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QRadioButton;
class QSlider;

// The property panel of the mixer input chosen on the device page: volume, mute, monitor and
// level, and for the microphone its gain and type. User changes go upwards as events; values
// from elsewhere are shown without being reported again.
class WidgetKnobInfoCell : public QWidget {
    Q_OBJECT
public:
    struct Form {
        QLabel *lblTypeName = nullptr;
        QSlider *sliderVolume = nullptr;
        QCheckBox *ckbMute = nullptr;
        QCheckBox *ckbMonitor = nullptr;
        QLabel *bgAudioLevel = nullptr;
        QLabel *imgAudioLevel = nullptr;
        QWidget *widgetMicGain = nullptr;
        QLabel *lblGainTitle = nullptr;
        QSlider *sliderGain = nullptr;
        QLabel *lblGainValue = nullptr;
        QLabel *lblGainDb = nullptr;
        QLabel *lblMicTitle = nullptr;
        QRadioButton *btnXLRDynamic = nullptr;
        QRadioButton *btnXLR48v = nullptr;
        QRadioButton *btn63mm = nullptr;
        QWidget *widgetMicCore = nullptr;
    };

    explicit WidgetKnobInfoCell(QWidget *parent = nullptr);
    ~WidgetKnobInfoCell() override;

    void setupKnobData(AudioMixer::PluginAudioMixerSub input, bool singleMix);
    void setupKnobData(AudioMixer::PluginAudioMixerSub input);
    AudioMixer::PluginAudioMixerSub getKnobData() const { return m_input; }
    void updateKnobVolume(int volume);
    void updateKnobMuted(bool muted);
    void updateKnobAudioLevel(int level);
    void setupMicType(AudioMixer::MicType type);
    int micType() const { return m_micType; }
    void updateMicGain(int gain);
    void showMicMonitor(bool show);
    void updateMicMonitor(bool on);

    const Form &form() const { return ui; }

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

public slots:
    void on_sliderVolume_valueChanged(int value);
    void on_ckbMute_clicked(bool checked);
    void on_ckbMonitor_clicked(bool on);
    void onRadioButtonXLRClicked();
    void on_sliderGain_valueChanged(int value);

private:
    QVariantList eventList() const;
    void attachHandlers();
    void showGain(int sliderValue);
    void checkQuietly(QRadioButton *button);

    Form ui;
    AudioMixer::PluginAudioMixerSub m_input;
    int m_micType = AudioMixer::MIC_TYPE_XLR_DYNAMIC;
};
