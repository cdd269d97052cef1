#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

#include "device/AudioMixer.h"
#include "device/KdKnob.h"

namespace KdSdk {
class KdCore;
}

// The console's six knobs and its mixer routing: which mix each volume or mute goes
// to, the headphone and line-out sources, the microphone source and monitoring.
// Setters answer -1 while an upgrade runs, without a console or for an argument out
// of range, else the library's result. Main thread only.
class KdKnobInterface : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxKnobs = 6;
    static constexpr int kVolumeDebounceMs = 100;

    KdKnobInterface(KdSdk::KdCore *core, QObject *parent = nullptr);
    ~KdKnobInterface() override;

    bool init(int count);
    void uninit();
    KdKnob *findKnob(int id) const;
    KdKnob *findKnob(KnobButton::TYPE type) const;
    int count() const { return m_knobs.size(); }

    int setLineOutSource(KnobButton::MIXER mixer);
    int getLineOutSource() const { return m_lineOutSource; }
    int setSpeakerSource(KnobButton::MIXER mixer);
    int getSpeakerSource() const { return m_speakerSource; }
    int setMicSource(AudioMixer::MicSource source);
    int getMicSource() const { return m_micSource; }
    int setMicMode(KnobButton::MIXER mix, AudioMixer::MicSource source);
    int setSpeakerVolume(int percent);
    int setLineOutVolume(int percent);

    // Maps value in [low, high] onto the knob range 0..20.
    quint8 getMappingResult(quint8 value, quint8 low, quint8 high) const;

    int setMixerMode(int mode, int mix);
    int getMixerMode() const { return m_mixerMode; }

    int enableMonitor(bool on, int mix);
    int enableMonitor(const AudioMixer::PluginAudioMixerNode &node, int mix);
    int enableMonitor(const AudioMixer::PluginAudioMixerNode &node);
    bool isMonitor() const { return m_monitor; }

    // Debounced: only the last call within 100 ms reaches the console.
    int setMixerVolume(int mix, int channel, int percent);
    int setMixerVolume(int mix, int channel, quint8 value, bool writeNow);
    int setMixerMute(int mix, int channel, bool mute);
    int setMixerMute(int mix, int channel, bool mute, bool writeNow);
    int getMixerMute(int mix, int channel, bool &muted);
    int setMixerVolumeAndMute(const AudioMixer::PluginAudioMixerNode &node);
    int setMixerMute(const AudioMixer::PluginAudioMixerNode &node);

    // The knob value 0..20 of a volume percentage.
    static quint8 knobValue(int percent);

signals:
    void knobEvent(int id, KdKnob::Event event);
    void knobTurned(int id, quint8 value);

public slots:
    void onKnobStatusChanged(quint8 flags);
    void onClicked(ClickableButton::Event event);
    void onKnobValueChanged(quint8 id, quint8 value);
    void onUpdateMixerVolume();

private:
    bool usable() const;
    // The library mix a volume or mute of (mix, channel) goes to in the current
    // mixer mode; -1 for a mix other than 0 or 1.
    int mappedMixer(int mix, int channel) const;
    // mappedMixer, or -1 while the console cannot be written or the channel is out of range.
    int writableMixer(int mix, int channel) const;
    // Writes the node's knobs in order, each to its writable mixer, and stops at the first
    // knob that has none or whose write fails: the update that follows reports. Returns the
    // mixers that hold cached values to update, in first-use order: in single-mix mode a
    // deck's channels live in another mixer than the deck's own, and the microphone is
    // written at once. A node without such knobs gives its own deck.
    QList<int> writeKnobs(const AudioMixer::PluginAudioMixerNode &node,
        const std::function<int(int mixer, const AudioMixer::PluginAudioMixerSub &knob)> &write);

    KdSdk::KdCore *m_core;
    QList<KdKnob *> m_knobs;
    int m_lineOutSource = -1;
    int m_speakerSource = -1;
    int m_micSource = -1;
    int m_mixerMode = -1;
    bool m_monitor = false;
    QTimer m_volumeTimer;
    int m_pendingMix = 0;
    int m_pendingChannel = 0;
    int m_pendingPercent = 0;
};
