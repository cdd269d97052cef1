/*
 * Turns one equaliser band into biquad coefficients for a 44100 Hz processor and then into fixed
 * point. design evaluates bilinear-transform formulas with K = tan(pi f / fs) and divides each one
 * by the filter's own denominator. scale pulls every coefficient below magnitude 1 by one shared
 * power of two, and toQ31 rounds each to 32 bits. encode runs these steps in that order and
 * reports any failure as -9.
 */
#include "BiquadDesign.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace KdSdk {

bool BiquadDesign::design(int type, double frequency, double gain, double q, Coefficients &c)
{
    // Cleared first, so type 0 and an out-of-range type both leave zeros.
    c.fill(0.0);
    if (type == 0)
        return true;
    if (type < 0 || type > kMaxType)
        return false;

    // Linear amplitude of the gain's magnitude: 6 dB gives V ≈ 1.995. The sign of the gain only
    // picks boost or cut below.
    const double V = std::pow(10.0, std::fabs(gain) / 20.0);
    const double K = std::tan(M_PI * frequency / kSampleRate);
    const double KK = K * K;
    // The shelves use s where the other filters use K / q, so their slope ignores q.
    const double s = std::sqrt(2.0) * K;
    const double t = std::sqrt(2.0 * V) * K;
    const double N = 1.0 + K / q + KK;
    // Zero gain counts as boost. V is then 1, so the peaking numerator equals its denominator and
    // the response is flat.
    const bool boost = gain >= 0;

    // Numerators b0, b1, b2, a1, a2 over the common denominator D.
    Coefficients n {};
    double D = N;
    switch (type) {
    case 1: // low-pass
        n = { KK, 2 * KK, KK, 2 * (KK - 1), 1 - K / q + KK };
        break;
    case 2: // high-pass
        n = { 1, -2, 1, 2 * (KK - 1), 1 - K / q + KK };
        break;
    case 3: // band-pass
        n = { K / q, 0, -(K / q), 2 * (KK - 1), 1 - K / q + KK };
        break;
    case 4: // low shelf
        // Each cut form swaps the boost form's numerator and denominator, so cutting by g dB
        // exactly undoes boosting by g dB.
        if (boost) {
            D = 1 + s + KK;
            n = { 1 + t + V * KK, 2 * (V * KK - 1), 1 - t + V * KK, 2 * (KK - 1), 1 - s + KK };
        } else {
            D = 1 + t + V * KK;
            n = { 1 + s + KK, 2 * (KK - 1), 1 - s + KK, 2 * (V * KK - 1), 1 - t + V * KK };
        }
        break;
    case 5: // high shelf
        if (boost) {
            D = 1 + s + KK;
            n = { V + t + KK, 2 * (KK - V), V - t + KK, 2 * (KK - 1), 1 - s + KK };
        } else {
            D = V + t + KK;
            n = { 1 + s + KK, 2 * (KK - 1), 1 - s + KK, 2 * (KK - V), V - t + KK };
        }
        break;
    case 6: // peaking
        if (boost) {
            n = { 1 + V * K / q + KK, 2 * (KK - 1), 1 - V * K / q + KK, 2 * (KK - 1), 1 - K / q + KK };
        } else {
            D = 1 + V * K / q + KK;
            n = { 1 + K / q + KK, 2 * (KK - 1), 1 - K / q + KK, 2 * (KK - 1), 1 - V * K / q + KK };
        }
        break;
    case 7: // notch
        n = { 1 + KK, 2 * (KK - 1), 1 + KK, 2 * (KK - 1), 1 - K / q + KK };
        break;
    }
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = n[i] / D;
    // Rejects degenerate input such as q = 0. There K / q is infinite, and a2 becomes infinity
    // over infinity.
    return std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
}

bool BiquadDesign::scale(Coefficients &c, int &exponent)
{
    exponent = 0;
    double largest = 0.0;
    for (double v : c) {
        if (!std::isfinite(v))
            return false;
        largest = std::max(largest, std::fabs(v));
    }
    if (largest == 0.0)
        return false;
    // A largest magnitude of 3.2 halves twice to 0.8, giving exponent 2. A largest magnitude of
    // 0.2 doubles twice, giving -2.
    while (largest >= 1.0) {
        largest /= 2.0;
        ++exponent;
    }
    while (largest < 0.5) {
        largest *= 2.0;
        --exponent;
    }
    for (double &v : c)
        v = std::ldexp(v, -exponent);
    return true;
}

qint32 BiquadDesign::toQ31(double coefficient)
{
    double scaled = coefficient * 2147483648.0;
    scaled += coefficient > 0 ? 0.5 : -0.5;
    // The negated comparison also sends NaN to the maximum. A coefficient of 1.0 gives
    // 2147483648.5 and saturates.
    if (!(scaled < 2147483647.0))
        return std::numeric_limits<qint32>::max();
    if (!(scaled > -2147483648.0))
        return std::numeric_limits<qint32>::min();
    return qint32(scaled); // truncates toward zero
}

int BiquadDesign::encode(const KdEffect::Equalizer &band, int &exponent, FixedCoefficients &fixed)
{
    exponent = 0;
    fixed.fill(0);
    if (band.type == 0)
        return 0;
    Coefficients c;
    if (!design(band.type, band.frequency, band.gain, band.q, c) || !scale(c, exponent))
        return -9;
    // The exponent travels as a signed byte.
    if (exponent < -128 || exponent > 127)
        return -9;
    for (double v : c) {
        if (!(v >= -1.0 && v < 1.0)) {
            qDebug("gain is too large");
            return -9;
        }
    }
    for (size_t i = 0; i < c.size(); ++i)
        fixed[i] = toQ31(c[i]);
    return 0;
}

} // namespace KdSdk
