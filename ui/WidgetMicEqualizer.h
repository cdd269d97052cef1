#pragma once

#include "device/AudioMixer.h"
#include "ui/WidgetMicEffectPage.h"

// The equaliser page: eight bands, five presets that each keep their own curve, and the
// three band groups the quick sliders move.
class WidgetMicEqualizer : public WidgetMicEffectPage {
    Q_OBJECT
public:
    static constexpr int PresetCount = 5;

    explicit WidgetMicEqualizer(QWidget *parent = nullptr);

    void setupEq(QList<AudioMixer::MicEQ> presets, int index);
    void updateEqEnable(bool on) { mirrorEnable(on); }
    void updateEqBass(int percent) { setGroup(0, 3, percent); }
    void updateEqMid(int percent) { setGroup(3, 6, percent); }
    void updateEqTreble(int percent) { setGroup(6, 8, percent); }
    void updateEqUi(bool on) { setActive(on); }

    const AudioMixer::MicEQ &record() const { return m_eq; }
    int presetIndex() const { return m_eqPresetIndex; }
    // The gain of a quick group value p (0 to 100).
    static int groupGain(int percent) { return (18 * percent) / 100 - 9; }
    static AudioMixer::MicEQ factoryPreset(int index);

protected:
    QVariant recordValue() const override { return QVariant::fromValue(m_eq); }
    bool recordEnable() const override { return m_eq.enable; }
    void setRecordEnable(bool on) override { m_eq.enable = on; }

private:
    void onPresetsIndexChanged(int index);
    void updateEq() { fill(false); }
    void setGroup(int first, int end, int percent);

    QList<AudioMixer::MicEQ> m_eqPresets;
    int m_eqPresetIndex = 0;
    AudioMixer::MicEQ m_eq;
};
