/*
 * Declares the effect front end: the ranges init reads once, the clamped latest parameters with
 * their pending marks, and the one timer whose timeout sends them. Clamping only takes effect
 * after a successful init, and the range getters return nothing meaningful before then.
 */
#pragma once

#include <QObject>
#include <QTimer>
#include <QVariant>

#include <kd520core/KdCore.h>

#include "device/EqItem.h"

// The microphone effects of the console: switches go to the library at once,
// parameter changes leave as device tasks 200 ms after the last change.
// Main thread only.
class KdAudioEffectInterface : public QObject {
    Q_OBJECT
public:
    // Delay between the last parameter change and its send; every parameter setter restarts the
    // timer with it.
    static constexpr int kSendDelayMs = 200;
    // Number of equalizer band slots. setEQ refuses indexes outside 0 to 7, and sentDeviceTask
    // walks all of them.
    static constexpr int kBandCount = 8;

    KdAudioEffectInterface(KdSdk::KdCore *core, QObject *parent = nullptr);
    ~KdAudioEffectInterface() override;

    bool init();
    void uninit();

    void getEchoRange(KdEffect::Echo &min, KdEffect::Echo &max) const;
    void getReverbRange(KdEffect::Reverb &min, KdEffect::Reverb &max) const;
    void getNoiseGateRange(KdEffect::NoiseGate &min, KdEffect::NoiseGate &max) const;
    void getDRCRange(KdEffect::DynamicRangeCompression &firstMin, KdEffect::DynamicRangeCompression &firstMax,
        KdEffect::DynamicRangeCompression &secondMin, KdEffect::DynamicRangeCompression &secondMax, int &gainMin,
        int &gainMax) const;
    void getEQRange(KdEffect::Equalizer &min, KdEffect::Equalizer &max) const;

    bool setEchoEnable(const bool &enable);
    bool setReverbEnable(const bool &enable);
    bool setNoiseGateEnable(const bool &enable);
    bool setDRCEnable(const bool &enable);
    bool setEQEnable(const bool &enable);
    bool setVoiceChanger(int preset);
    bool setSystemSoundPlay(const quint8 &sound);

    bool setEcho(const KdEffect::Echo &echo);
    bool setReverb(const KdEffect::Reverb &reverb);
    bool setNoiseGate(const KdEffect::NoiseGate &gate);
    bool setDRC(const KdEffect::DynamicRangeCompression &first, const KdEffect::DynamicRangeCompression &second,
        const int &gain);
    bool setEQ(const KdEffect::Equalizer::BAND &band, const KdEffect::Equalizer &eq);

signals:
    // sender is this object, and task is a DeviceTaskThread task code. value holds the effect's
    // settings, as a list for DRC and EQ.
    void deviceTask(QObject *sender, int task, QVariant value);

public slots:
    // Runs on the timer's timeout; being a public slot, calling it directly sends whatever is
    // pending at once.
    void sentDeviceTask();

private:
    bool usable() const;
    // The value the library accepts nearest to the given one (unchanged before init).
    KdEffect::Echo accepted(KdEffect::Echo echo) const;
    KdEffect::Reverb accepted(KdEffect::Reverb reverb) const;
    KdEffect::NoiseGate accepted(KdEffect::NoiseGate gate) const;
    KdEffect::DynamicRangeCompression accepted(KdEffect::DynamicRangeCompression stage,
        const KdEffect::DynamicRangeCompression &lo, const KdEffect::DynamicRangeCompression &hi) const;

    KdSdk::KdCore *m_core;
    // Set only when all ten range queries in init return zero, and checked before every clamp.
    bool m_rangesKnown = false;
    KdEffect::Echo m_echoMin, m_echoMax;
    KdEffect::Reverb m_reverbMin, m_reverbMax;
    KdEffect::NoiseGate m_noiseGateMin, m_noiseGateMax;
    // The DRC has two stages, each with its own range, plus one gain range split across these int
    // members.
    KdEffect::DynamicRangeCompression m_drcFirstMin, m_drcSecondMin;
    int m_drcGainMin = 0;
    KdEffect::DynamicRangeCompression m_drcFirstMax, m_drcSecondMax;
    int m_drcGainMax = 0;
    KdEffect::Equalizer m_eqMin, m_eqMax;

    // Started by the parameter setters; its timeout runs sentDeviceTask.
    QTimer m_sendTimer;
    // Latest accepted values waiting for the next timeout, each paired with a flag saying it still
    // has to be sent.
    KdEffect::Echo m_echo;
    bool m_echoPending = false;
    KdEffect::Reverb m_reverb;
    bool m_reverbPending = false;
    KdEffect::NoiseGate m_noiseGate;
    bool m_noiseGatePending = false;
    KdEffect::DynamicRangeCompression m_drcFirst, m_drcSecond;
    int m_drcGain = 0;
    bool m_drcPending = false;
    // One EqItem per band, indexed by band number; each item's own changed mark takes the place of
    // a pending flag.
    EqItem m_eq[kBandCount];
};
