#pragma once

#include "device/AudioMixer.h"

#include <QDialog>
#include <QPoint>
#include <QVariant>

class QButtonGroup;
class QPushButton;
class QLabel;
class WidgetMicCompressor;
class WidgetMicEcho;
class WidgetMicEqualizer;
class WidgetMicNoiseGate;
class WidgetMicReverb;

// "Microphone Effects": the five effect pages behind a row of tabs. It passes its pages'
// reports on with itself as sender and keeps their input-valid notice (code 0) for its
// Close button. Made once by the knob panel and only hidden between runs, so the pages keep
// their state.
class DialogMicAudioEffect : public QDialog {
    Q_OBJECT
public:
    explicit DialogMicAudioEffect(QWidget *parent = nullptr);

    void setupMicCoreData(AudioMixer::MicCoreData data);
    void setMicCorePage(AudioMixer::MicCoreType type);

    void updateNoiseGateEnable(bool on);
    void updateCompressorEnable(bool on);
    void updateEchoEnable(bool on);
    void updateReverbEnable(bool on);
    void updateEqEnable(bool on);
    void updateNoiseGateOpenThreshold(int value);
    void updateCompressorThreshold(int value);
    void updateEchoLevel(int value);
    void updateReverbLevel(int value);
    void updateEqBass(int percent);
    void updateEqMid(int percent);
    void updateEqTreble(int percent);

    WidgetMicNoiseGate *noiseGatePage() const { return m_noiseGate; }
    WidgetMicCompressor *compressorPage() const { return m_compressor; }
    WidgetMicEqualizer *equalizerPage() const { return m_equalizer; }
    WidgetMicEcho *echoPage() const { return m_echo; }
    WidgetMicReverb *reverbPage() const { return m_reverb; }
    QPushButton *closeButton() const { return btnClose; }
    QWidget *page(int id) const;

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

public slots:
    void eventReceived(QObject *sender, int code, QVariant value);
    void onMicCoreClicked(int id);
    void on_btnClose_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void initUi();

    QWidget *widgetAudioEffect = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *m_tabs[5] = {};
    WidgetMicNoiseGate *m_noiseGate = nullptr;
    WidgetMicCompressor *m_compressor = nullptr;
    WidgetMicEqualizer *m_equalizer = nullptr;
    WidgetMicEcho *m_echo = nullptr;
    WidgetMicReverb *m_reverb = nullptr;
    QButtonGroup *m_tabGroup = nullptr;
    QPoint m_pressPoint { 0, 0 };
    bool m_dragging = false;
};
