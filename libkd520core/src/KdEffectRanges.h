#pragma once

#include <kd520core/KdCore.h>

// The effect parameter ranges the library accepts: its setters refuse anything outside them
// (or not finite), since the encodings divide by times and ratios and the filter design needs
// a frequency below half the sample rate, and its min and max getters answer them. Kept out
// of the public header; OrvelHub derives its effect pages' ranges from here, so a page never
// offers what the console would refuse.
namespace KdEffectRanges {

inline constexpr KdEffect::Echo kEchoMin { 1.99, 81, -96, -96 };
inline constexpr KdEffect::Echo kEchoMax { 92.98, 272, 0, 0 };
inline constexpr KdEffect::Reverb kReverbMin { 0.7, 12.15, 0, 0, 0, 0, -96, -96 };
inline constexpr KdEffect::Reverb kReverbMax { 23.28, 23.13, 1, 1, 1, 1, 0, 0 };
inline constexpr KdEffect::NoiseGate kNoiseGateMin { -96, -96, 0, 0, 0, 0, 0.0 };
inline constexpr KdEffect::NoiseGate kNoiseGateMax { 0, 0, 20, 20, 200, 2000, 1.0 };
inline constexpr KdEffect::DynamicRangeCompression kDrcFirstMin { -96.0, 1.0, 1, 1 };
inline constexpr KdEffect::DynamicRangeCompression kDrcFirstMax { -2.0, 7.9, 200, 1000 };
inline constexpr KdEffect::DynamicRangeCompression kDrcSecondMin { -95.0, 0.0, 1, 1 };
inline constexpr KdEffect::DynamicRangeCompression kDrcSecondMax { 0.0, 1.0, 200, 1000 };
inline constexpr int kDrcGainMin = 0;
inline constexpr int kDrcGainMax = 12;
inline constexpr int kEqFrequencyMin = 10;
inline constexpr int kEqFrequencyMax = 20000;
inline constexpr int kEqGainMin = -9;
inline constexpr int kEqGainMax = 9;
inline constexpr double kEqQMin = 0.1;
inline constexpr double kEqQMax = 9.0;

// A bound in hundredths that stays inside the range once divided by 100 again: the lower
// bound rounded up, the upper one rounded down (12.15 gives 1215, never 1216 through the
// binary error of 12.15 x 100).
constexpr int hundredthsAtLeast(double value)
{
    const double scaled = value * 100.0;
    int h = int(scaled + (scaled < 0 ? -0.5 : 0.5));
    if (double(h) / 100.0 < value)
        ++h;
    return h;
}
constexpr int hundredthsAtMost(double value)
{
    const double scaled = value * 100.0;
    int h = int(scaled + (scaled < 0 ? -0.5 : 0.5));
    if (double(h) / 100.0 > value)
        --h;
    return h;
}

} // namespace KdEffectRanges
