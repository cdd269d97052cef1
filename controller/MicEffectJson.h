#pragma once

#include <QString>

#include <kd520core/KdCore.h>

// The stored forms of the microphone effects: one compact JSON object per record, keys in
// alphabetical order, and the factory values a new settings file starts with.
class MicEffectJson {
public:
    static constexpr int kReverbPresetCount = 4;
    static constexpr int kEqPresetCount = 5;
    static constexpr int kEqBandCount = 8;

    static QString echoToJson(const KdEffect::Echo &echo);
    static QString noiseGateToJson(const KdEffect::NoiseGate &gate);
    static QString drcToJson(const KdEffect::DynamicRangeCompression &drc);
    static QString reverbToJson(const KdEffect::Reverb &reverb);
    static QString equalizerToJson(const KdEffect::Equalizer &band);

    // Factory values written when the settings file is created.
    static KdEffect::Echo factoryEcho();
    static KdEffect::NoiseGate factoryNoiseGate();
    static KdEffect::DynamicRangeCompression factoryDrc1();
    static KdEffect::DynamicRangeCompression factoryDrc2();
    static constexpr int kFactoryDrcOutGain = 5;
    // The texts of the factory reverb presets 0 to 3; empty outside.
    static QString factoryReverbText(int preset);
    // The text of one factory equaliser band; empty outside the presets and bands.
    static QString factoryEqText(int preset, int band);
    // The gain in dB of one factory equaliser band; 0 outside.
    static int factoryEqGain(int preset, int band);

    // The settings keys "reverb%1" and "eq%1_b%2".
    static QString reverbKey(int preset);
    static QString eqKey(int preset, int band);
};
