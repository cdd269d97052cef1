#pragma once

#include <kd520core/KdCore.h>

#include <array>

namespace KdSdk {

// The equaliser's filter design for the audio processor: one biquad per band at
// 44100 Hz, scaled by a power of two into [-1, 1) and sent as Q31 fixed point.
class BiquadDesign {
public:
    static constexpr double kSampleRate = 44100.0;
    static constexpr int kMaxType = 7;
    // b0, b1, b2, a1, a2
    using Coefficients = std::array<double, 5>;
    using FixedCoefficients = std::array<qint32, 5>;

    // Unscaled coefficients of a filter type 1..7 (type 0, the band off, gives zeros).
    // False for an unknown type or a non-finite result.
    static bool design(int type, double frequency, double gain, double q, Coefficients &coefficients);
    // Halves or doubles until the largest magnitude lies in [0.5, 1) and divides
    // every coefficient by 2^exponent. False when every coefficient is zero or one
    // is not finite: the halving loops would never end.
    static bool scale(Coefficients &coefficients, int &exponent);
    // c x 2^31 rounded half away from zero, saturated to 32 bits.
    static qint32 toQ31(double coefficient);
    // The whole band: design, scale, range check and conversion. Type 0 gives
    // zeros with exponent 0. Returns 0 or -9.
    static int encode(const KdEffect::Equalizer &band, int &exponent, FixedCoefficients &fixed);
};

} // namespace KdSdk
