/*
 * Declares the reverb page. It keeps the list of preset records, the index in use and the record
 * being edited, and gives the base class that record's value and enable flag.
 */
#pragma once

#include "device/AudioMixer.h"
#include "ui/WidgetMicEffectPage.h"

// The reverb page: level, time, room size, damp, diffusion and density, and four presets
// that each keep their own values.
class WidgetMicReverb : public WidgetMicEffectPage {
    Q_OBJECT
public:
    // Sizes both the factory table and the preset list, and matches the preset box's four entries.
    static constexpr int PresetCount = 4;

    explicit WidgetMicReverb(QWidget *parent = nullptr);

    void setupReverb(QList<AudioMixer::MicReverb> presets, int index);
    void updateReverbEnable(bool on) { mirrorEnable(on); }
    void updateReverbLevel(int value) { columns().first()->mirror(value); }
    void updateReverbUi(bool on) { setActive(on); }

    const AudioMixer::MicReverb &record() const { return m_reverb; }
    int presetIndex() const { return m_reverbPresetIndex; }
    static AudioMixer::MicReverb factoryPreset(int index);

protected:
    QVariant recordValue() const override { return QVariant::fromValue(m_reverb); }
    bool recordEnable() const override { return m_reverb.enable; }
    void setRecordEnable(bool on) override { m_reverb.enable = on; }

private:
    void onPresetsIndexChanged(int index);
    // Reloads the columns only and leaves the switch as it is.
    void updateReverb() { fill(false); }

    QList<AudioMixer::MicReverb> m_reverbPresets;
    int m_reverbPresetIndex = 0;
    AudioMixer::MicReverb m_reverb;
};
