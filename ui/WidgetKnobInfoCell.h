#pragma once

#include "device/AudioMixer.h"

#include <QVariant>
#include <QWidget>

class DialogMicAudioEffect;
class QCheckBox;
class QFrame;
class QPushButton;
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

    // The quick microphone effect rows and the effect dialog the panel owns.
    void setupMicCoreData(AudioMixer::MicCoreData data);
    void showMicAudioEffect();
    void closeAudioEffectDialog();
    void updateNoiseGateUi(bool on);
    void updateCompressorUi(bool on);
    void updateEchoUi(bool on);
    void updateReverbUi(bool on);
    void updateEqUi(bool on);
    DialogMicAudioEffect *effectDialog() const { return m_effectDialog; }
    const AudioMixer::MicCoreData &micCoreData() const { return m_micCore; }
    // Percent of an equaliser group from its bands' gains.
    static int eqPercent(const AudioMixer::MicEQ &eq, int firstBand, int endBand);
    // The gain in dB every band of a group gets for a quick percent (0 to 100).
    static int eqGroupGain(int percent);

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

public slots:
    void on_sliderVolume_valueChanged(int value);
    void on_ckbMute_clicked(bool checked);
    void on_ckbMonitor_clicked(bool on);
    void onRadioButtonXLRClicked();
    void on_sliderGain_valueChanged(int value);
    void eventReceived(QObject *sender, int code, QVariant value);

private:
    QVariantList eventList() const;
    void attachHandlers();
    void showGain(int sliderValue);
    void checkQuietly(QRadioButton *button);

    struct QuickRow {
        QCheckBox *ckb = nullptr;
        QSlider *slider = nullptr;
        QLabel *value = nullptr;
        QPushButton *button = nullptr;
        QList<QWidget *> followers; // enabled with the effect
    };
    struct QuickGroup {
        QSlider *slider = nullptr;
        QLabel *value = nullptr;
    };
    void buildQuickRows();
    QuickRow buildRow(const char *token, const char *rowName, const QRect &geometry, const char *titleKey,
        const char *captionKey, const char *captionName, const char *valueName, const char *unitName,
        const char *unitText, int lo, int hi, int value);
    void attachQuickHandlers();
    void setRowActive(QuickRow &row, bool on);
    void showSlider(QSlider *slider, QLabel *label, int value, const QString &text);
    void showSwitch(QCheckBox *box, bool on);
    void showEqGroups(const AudioMixer::MicEQ &eq);
    void runEffectDialog(AudioMixer::MicCoreType page);
    AudioMixer::MicReverb reverbInUse() const;
    AudioMixer::MicEQ eqInUse() const;
    void onQuickSwitch(int effect, bool on);
    void onQuickSlider(int effect, int value);
    void onQuickEqGroup(int group, int percent);

    Form ui;
    QuickRow m_rowNoiseGate;
    QuickRow m_rowDRC;
    QuickRow m_rowEcho;
    QuickRow m_rowReverb;
    QuickRow m_rowEQ;
    QuickGroup m_eqGroups[3]; // Treble, Mid, Bass
    AudioMixer::MicCoreData m_micCore;
    bool m_micCoreLoaded = false;
    int m_reverbPresetIndex = 0;
    int m_eqPresetIndex = 0;
    DialogMicAudioEffect *m_effectDialog = nullptr; // made once, without a parent; deleted with the panel
    AudioMixer::PluginAudioMixerSub m_input;
    int m_micType = AudioMixer::MIC_TYPE_XLR_DYNAMIC;
};
