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

    // The readers fill the record only from a JSON object that carries every required key
    // of its form; otherwise they return false and leave the record exactly as it was. A
    // double field that is no number reads 0.0; an int field that is no whole number within
    // the int range reads 0. The reverb's "wetGain" is never read.
    static bool echoFromJson(const QString &text, KdEffect::Echo &echo);
    static bool noiseGateFromJson(const QString &text, KdEffect::NoiseGate &gate);
    static bool drcFromJson(const QString &text, KdEffect::DynamicRangeCompression &drc);
    static bool reverbFromJson(const QString &text, KdEffect::Reverb &reverb);
    static bool equalizerFromJson(const QString &text, KdEffect::Equalizer &band);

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
