/*
 * Handles the console's audio effects: echo, reverb, noise gate, two-stage compressor, eight
 * equalizer bands, voice changer and system sounds. A setter checks its input against the
 * KdEffectRanges bounds and returns -9 before taking any lock if a value is out of range or not
 * finite. It then takes m_outerLock and m_innerLock, stores the parameters under the leaf lock
 * m_effectLock, and encodes the held copy into the data of one audioProcessorCommand. Getters read
 * only that held copy under m_effectLock and never ask the console. Noise-gate and compressor
 * parameters are stored at any time but sent only while their switch is on.
 */
#include "KdCorePrivate.h"

#include "BiquadDesign.h"
#include "KdEffectRanges.h"

#include <QtCore/QMutexLocker>

#include <cmath>

namespace KdSdk {

namespace {
// Audio-processor command bytes; each is paired with the data built in this file and framed by
// buildAudioProcessorReport.
constexpr uchar kEchoReverbUnit = 0x85;
constexpr uchar kTreble = 0x87;
constexpr uchar kBass = 0x88;
constexpr uchar kEchoReverbParameters = 0x94;
constexpr uchar kVoiceChanger = 0x95;
constexpr uchar kSystemSound = 0x98;
constexpr uchar kNoiseGateSwitch = 0x9A;
constexpr uchar kCompressorSwitch = 0x9B;
constexpr uchar kEqPreset = 0x9C;
constexpr uchar kNoiseGateParameters = 0x9E;
constexpr uchar kCompressorParameters = 0x9F;
constexpr uchar kEqBand = 0xA3;

// Bits of m_echoReverbEnable; the whole mask also goes out as byte 18 of the echo/reverb parameter
// block.
constexpr uchar kReverbBit = 0x01;
constexpr uchar kEchoBit = 0x02;
// Equalizer bands are indexes 0..7, both in m_eqBands and in setEQ's range check.
constexpr int kBandCount = 8;

using namespace KdEffectRanges;

// Inclusive at both ends; NaN and infinities fail, so no encoder below ever sees them.
bool within(double value, double min, double max)
{
    return std::isfinite(value) && value >= min && value <= max;
}

// One failing field is enough for the setter to return -9 with no state changed.
bool validEcho(const KdEffect::Echo &e)
{
    return within(e.time, kEchoMin.time, kEchoMax.time) && within(e.delay, kEchoMin.delay, kEchoMax.delay)
        && within(e.gain, kEchoMin.gain, kEchoMax.gain)
        && within(e.secondGain, kEchoMin.secondGain, kEchoMax.secondGain);
}

bool validReverb(const KdEffect::Reverb &r)
{
    const KdEffect::Reverb &lo = kReverbMin, &hi = kReverbMax;
    return within(r.time, lo.time, hi.time) && within(r.roomSize, lo.roomSize, hi.roomSize)
        && within(r.damp, lo.damp, hi.damp) && within(r.mode, lo.mode, hi.mode)
        && within(r.diffusion, lo.diffusion, hi.diffusion) && within(r.density, lo.density, hi.density)
        && within(r.gain, lo.gain, hi.gain) && within(r.wetGain, lo.wetGain, hi.wetGain);
}

bool validNoiseGate(const KdEffect::NoiseGate &g)
{
    const KdEffect::NoiseGate &lo = kNoiseGateMin, &hi = kNoiseGateMax;
    return within(g.openThreshold, lo.openThreshold, hi.openThreshold)
        && within(g.closeThreshold, lo.closeThreshold, hi.closeThreshold)
        && within(g.attackTime, lo.attackTime, hi.attackTime)
        && within(g.attackDebonce, lo.attackDebonce, hi.attackDebonce) && within(g.holdTime, lo.holdTime, hi.holdTime)
        && within(g.releaseTime, lo.releaseTime, hi.releaseTime) && within(g.wetRatio, lo.wetRatio, hi.wetRatio);
}

// Takes its bounds as arguments because the first and second compressor stages have separate
// ranges.
bool validStage(const KdEffect::DynamicRangeCompression &d, const KdEffect::DynamicRangeCompression &lo,
    const KdEffect::DynamicRangeCompression &hi)
{
    return within(d.threshold, lo.threshold, hi.threshold) && within(d.ratio, lo.ratio, hi.ratio)
        && within(d.attackTime, lo.attackTime, hi.attackTime) && within(d.releaseTime, lo.releaseTime, hi.releaseTime);
}

// A type of 0 is treated throughout as a band that is off.
bool validEqualizer(const KdEffect::Equalizer &eq)
{
    return eq.type >= 0 && eq.type <= BiquadDesign::kMaxType && within(eq.frequency, kEqFrequencyMin, kEqFrequencyMax)
        && within(eq.gain, kEqGainMin, kEqGainMax) && within(eq.q, kEqQMin, kEqQMax);
}

// Decibels to a linear factor: 0 gives 1, -6 about 0.501, -12 about 0.251.
double dB(double x)
{
    return std::pow(10.0, x / 20.0);
}

// int(x) keeping the low 8 bits; inputs are validated, so x is small and finite.
char lowByte(double x)
{
    // Truncates toward zero; a negative value keeps its two's-complement low byte, e.g. -1 gives
    // 0xFF and 256 gives 0x00. Example: dB(-12) × 255 ≈ 64.05 gives 64.
    return char(qint64(x) & 0xFF);
}

// int(x) limited to 0..255.
char clampedByte(double x)
{
    // Truncates, then clamps: -3.2 gives 0, 12.9 gives 12, 300 gives 255.
    const double truncated = std::trunc(x);
    return char(uchar(truncated < 0 ? 0 : truncated > 255 ? 255 : truncated));
}

// Low byte first; bits above 16 are dropped, e.g. 70000 (0x11170) gives 0x70, 0x11.
void appendLe16(QByteArray &out, qint64 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Four bytes, low byte first; bits above 32 are dropped.
void appendLe32(QByteArray &out, qint64 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

QByteArray oneByte(uchar value)
{
    return QByteArray(1, char(value));
}
} // namespace

// Resets only the held copy; no command is sent here. All eight bands get type 0, so each counts
// as off until setEQ.
void KdCorePrivate::initEffectDefaults()
{
    QMutexLocker state(&m_effectLock);
    m_echo = KdEffect::Echo { 45.0, 272, -12, -6 };
    m_reverb = KdEffect::Reverb { 11.3, 23.13, 0.5, 0.5, 0.5, 0.0, 0, 0 };
    m_echoReverbEnable = 0;
    m_reverbMode = 1;
    m_noiseGate = KdEffect::NoiseGate { -96, -96, 0, 0, 0, 0, 0.0 };
    m_noiseGateEnable = false;
    m_drcFirst = KdEffect::DynamicRangeCompression { -20.5, 1.6, 10, 100 };
    m_drcSecond = KdEffect::DynamicRangeCompression { -6.5, 0.3, 50, 1000 };
    m_drcGain = 0;
    m_drcEnable = false;
    m_eqBands.clear();
    for (int band = 0; band < kBandCount; ++band)
        m_eqBands.insert(band, KdEffect::Equalizer { 0, 10, 0, 0.7 });
    m_eqEnable = false;
}

QByteArray KdCorePrivate::echoReverbParameters() const
{
    QMutexLocker state(&m_effectLock);
    const KdEffect::Echo &e = m_echo;
    const KdEffect::Reverb &r = m_reverb;
    // The reverb and echo decay factors: 10^(-3 x length / (1000 x time)) mapped
    // from 0.7..0.98 onto 0..255.
    auto decay = [](double length, double time) {
        // Example: decay(272, 45) is 10^(-0.01813) ≈ 0.9591, and (0.9591 - 0.7) / 0.28 × 255 ≈
        // 235.97, truncated to 235; factors below 0.7 clamp to 0 and above 0.98 to 255.
        return clampedByte((std::pow(10.0, -3.0 * length / (1000.0 * time)) - 0.7) / 0.28 * 255.0);
    };
    // The reverb mode goes in the high nibble, e.g. 1 gives 0x10; the same byte goes at positions
    // 13 and 24.
    const char mode = char(m_reverbMode << 4);
    QByteArray data; // trailing numbers: byte positions in the report
    // Positions count from the start of the report (0xFE, 0, length, command), so data begins at
    // byte 4 and this block is 21 bytes long.
    data.append(lowByte(dB(e.gain) * 255)); // 4
    data.append(decay(r.roomSize, r.time)); // 5
    data.append(lowByte(r.damp * 255)); // 6
    data.append(lowByte(dB(r.gain) * 255)); // 7
    data.append(char(0x40)); // 8
    data.append(lowByte(dB(e.secondGain) * 255)); // 9
    // The wet gain is scaled by 128, unlike the other gains, which are scaled by 255.
    data.append(lowByte(dB(r.wetGain) * 128)); // 10
    data.append(decay(e.delay, e.time)); // 11
    data.append(lowByte(r.diffusion * 255)); // 12
    data.append(mode); // 13
    data.append(lowByte(r.diffusion * r.mode * 255)); // 14
    data.append(char(0x4E)); // 15
    data.append(char(0x04)); // 16
    data.append(char(0x40)); // 17
    // The enable mask travels in this block, which is why echoReverbSwitch can turn one effect off
    // by resending the block while the other stays on.
    data.append(char(m_echoReverbEnable)); // 18
    // The delay is truncated to an integer before scaling: 272 gives 2998800 / 1000 = 2998, so
    // 3000 - 2998 = 2. A longer delay makes this negative, and it is sent as its 16-bit two's
    // complement.
    appendLe16(data, 3000 - (qint64(e.delay) * 11025 / 1000)); // 19, 20
    data.append(lowByte(r.density * 255)); // 21
    // Example: roomSize 10 gives 1500 - 648.53 = 851.47, sent as 851; 23.13 gives about -0.05,
    // truncated to 0.
    appendLe16(data, qint64(r.roomSize * -22050 / 340 + 1500)); // 22, 23
    data.append(mode); // 24
    return data;
}

// Builds a 22-byte block: two thresholds as linear factors × 32767 (dB(-20) gives 3276, dB(-96)
// gives 0), times × 44.1 (10 gives 441), and the wet ratio × 32767.
QByteArray KdCorePrivate::noiseGateParameters() const
{
    QMutexLocker state(&m_effectLock);
    const KdEffect::NoiseGate &g = m_noiseGate;
    const qint64 attack = qint64(g.attackTime * 44.1);
    const qint64 release = qint64(g.releaseTime * 44.1);
    QByteArray data;
    appendLe16(data, qint64(dB(g.openThreshold) * 32767));
    appendLe16(data, qint64(dB(g.closeThreshold) * 32767));
    appendLe16(data, attack);
    appendLe16(data, qint64(g.attackDebonce * 44.1));
    appendLe16(data, qint64(g.holdTime * 44.1));
    appendLe32(data, release);
    appendLe16(data, qint64(g.wetRatio * 32767));
    // Reciprocals of the attack and release counts; the +1 keeps a zero time from dividing by
    // zero. Attack 441 gives 32767 / 442 = 74, and attack 0 gives 32767.
    appendLe16(data, 32767 / (qint16(attack) + 1));
    appendLe32(data, 2147483647LL / (qint32(release) + 1));
    return data;
}

// Builds 17 bytes: eight per stage, then the make-up gain. Example stage: threshold -20.5 × 256 =
// -5248, ratio 1.6 × 4096 = 6553, attack 10 gives 7430 / 11 → 675, release 100 gives 73.
QByteArray KdCorePrivate::compressorParameters() const
{
    QMutexLocker state(&m_effectLock);
    QByteArray data;
    for (const KdEffect::DynamicRangeCompression *stage : { &m_drcFirst, &m_drcSecond }) {
        appendLe16(data, qint64(stage->threshold * 256));
        appendLe16(data, qint64(stage->ratio * 4096));
        appendLe16(data, 7430 / (stage->attackTime + 1));
        appendLe16(data, 7430 / (stage->releaseTime + 1));
    }
    // Gain as a linear factor × 16: 0 dB gives 16, 6 dB gives 31.
    data.append(lowByte(dB(m_drcGain) * 16));
    return data;
}

// Each of these wraps one byte and returns audioProcessorCommand's status unchanged.
int KdCorePrivate::setReverbPreset(uchar preset) const
{
    return audioProcessorCommand(kEchoReverbUnit, oneByte(preset));
}

int KdCorePrivate::setTrebleLevel(uchar level) const
{
    return audioProcessorCommand(kTreble, oneByte(level));
}

int KdCorePrivate::setBassLevel(uchar level) const
{
    return audioProcessorCommand(kBass, oneByte(level));
}

int KdCorePrivate::setEQPreset(uchar preset) const
{
    return audioProcessorCommand(kEqPreset, oneByte(preset));
}

int KdCorePrivate::setNoiseGateEnable() const
{
    // The flag is copied under the leaf lock and the lock is released before sending, so
    // m_effectLock is never held during console traffic.
    bool enable;
    {
        QMutexLocker state(&m_effectLock);
        enable = m_noiseGateEnable;
    }
    return audioProcessorCommand(kNoiseGateSwitch, oneByte(enable ? 1 : 0));
}

int KdCorePrivate::setDRCEnable() const
{
    bool enable;
    {
        QMutexLocker state(&m_effectLock);
        enable = m_drcEnable;
    }
    return audioProcessorCommand(kCompressorSwitch, oneByte(enable ? 1 : 0));
}

// Echo and reverb share one unit: it is switched on with the first of them and off
// with the last; in between only the parameter block (carrying the enable bits) changes.
int KdCorePrivate::echoReverbSwitch(uchar bit, bool enable)
{
    // Same lock order as every command operation, outer then inner, so it cannot deadlock against
    // them or the render thread.
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    uchar bits;
    {
        QMutexLocker state(&m_effectLock);
        bits = m_echoReverbEnable;
    }
    if (enable) {
        // Example: turning echo on while reverb is off sends preset 1, sets bit 0x02, then sends
        // the block with byte 18 = 0x02. If the preset fails, nothing is stored or sent.
        if (bits == 0) {
            const int rc = setReverbPreset(1);
            if (rc != 0)
                return rc;
        }
        {
            QMutexLocker state(&m_effectLock);
            m_echoReverbEnable |= bit;
        }
        return audioProcessorCommand(kEchoReverbParameters, echoReverbParameters());
    }
    bool otherOn;
    {
        QMutexLocker state(&m_effectLock);
        // The bit is cleared before anything is sent. Switching off the last effect sends only
        // preset 0, not the block.
        m_echoReverbEnable &= uchar(~bit);
        otherOn = m_echoReverbEnable != 0;
    }
    if (otherOn)
        return audioProcessorCommand(kEchoReverbParameters, echoReverbParameters());
    return setReverbPreset(0);
}

int KdCorePrivate::setEchoEnable(const bool &enable)
{
    return echoReverbSwitch(kEchoBit, enable);
}

int KdCorePrivate::getEchoEnable(bool &enable) const
{
    QMutexLocker state(&m_effectLock);
    // Any nonzero masked value converts to true.
    enable = m_echoReverbEnable & kEchoBit;
    return 0;
}

int KdCorePrivate::setReverbEnable(const bool &enable)
{
    return echoReverbSwitch(kReverbBit, enable);
}

int KdCorePrivate::getReverbEnable(bool &enable) const
{
    QMutexLocker state(&m_effectLock);
    enable = m_echoReverbEnable & kReverbBit;
    return 0;
}

int KdCorePrivate::setNoiseGateEnable(const bool &enable)
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    {
        QMutexLocker state(&m_effectLock);
        m_noiseGateEnable = enable;
    }
    // Switching on sends the parameter block rather than the switch command. The flag is stored
    // first, so it changes whatever the send returns.
    if (enable)
        return audioProcessorCommand(kNoiseGateParameters, noiseGateParameters());
    // Calls the private overload, which sends the switch with the flag just stored, here 0.
    return setNoiseGateEnable();
}

int KdCorePrivate::getNoiseGateEnable(bool &enable) const
{
    QMutexLocker state(&m_effectLock);
    enable = m_noiseGateEnable;
    return 0;
}

int KdCorePrivate::setDRCEnable(const bool &enable)
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    {
        QMutexLocker state(&m_effectLock);
        m_drcEnable = enable;
    }
    if (enable)
        return audioProcessorCommand(kCompressorParameters, compressorParameters());
    return setDRCEnable();
}

int KdCorePrivate::getDRCEnable(bool &enable) const
{
    QMutexLocker state(&m_effectLock);
    enable = m_drcEnable;
    return 0;
}

int KdCorePrivate::sendEqBand(int band)
{
    // value() gives a default-constructed Equalizer for a band the map does not hold.
    KdEffect::Equalizer eq;
    {
        QMutexLocker state(&m_effectLock);
        eq = m_eqBands.value(band);
    }
    int exponent = 0;
    BiquadDesign::FixedCoefficients fixed;
    const int rc = BiquadDesign::encode(eq, exponent, fixed);
    // An encoding error is returned before anything is sent.
    if (rc != 0)
        return rc;
    QByteArray data;
    // Data layout: band index, 1 if the type is not 0, the exponent as a signed byte, then each
    // fixed coefficient as four little-endian bytes.
    data.append(char(band));
    data.append(char(eq.type != 0 ? 1 : 0));
    data.append(char(qint8(exponent)));
    for (qint32 coefficient : fixed)
        appendLe32(data, coefficient);
    return audioProcessorCommand(kEqBand, data);
}

int KdCorePrivate::setEQEnable(const bool &enable)
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // Bands with a nonzero type are collected under the leaf lock, so the sends below run without
    // holding it.
    QList<int> activeBands;
    {
        QMutexLocker state(&m_effectLock);
        m_eqEnable = enable;
        for (auto it = m_eqBands.cbegin(); it != m_eqBands.cend(); ++it) {
            if (it.value().type != 0)
                activeBands.append(it.key());
        }
    }
    // Treble, bass and preset each get 1 or 0, stopping at the first failure. Switching off sends
    // these three commands and no band.
    const uchar value = enable ? 1 : 0;
    int rc = setTrebleLevel(value);
    if (rc == 0)
        rc = setBassLevel(value);
    if (rc == 0)
        rc = setEQPreset(value);
    if (rc != 0 || !enable)
        return rc;
    // A band that fails is resent with the next change or switch; the switch itself took.
    for (int band : activeBands)
        sendEqBand(band);
    return 0;
}

int KdCorePrivate::getEQEnable(bool &enable) const
{
    QMutexLocker state(&m_effectLock);
    enable = m_eqEnable;
    return 0;
}

int KdCorePrivate::setEcho(const KdEffect::Echo &echo)
{
    // Validation comes before locking, so a bad argument returns -9 without waiting for the render
    // thread or a running command.
    if (!validEcho(echo))
        return -9;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    {
        QMutexLocker state(&m_effectLock);
        m_echo = echo;
    }
    // The block is sent even when both echo and reverb are switched off; the parameters travel
    // with the enable bits.
    return audioProcessorCommand(kEchoReverbParameters, echoReverbParameters());
}

int KdCorePrivate::getEcho(KdEffect::Echo &echo) const
{
    QMutexLocker state(&m_effectLock);
    echo = m_echo;
    return 0;
}

int KdCorePrivate::getEchoMax(KdEffect::Echo &echo) const
{
    echo = kEchoMax;
    return 0;
}

int KdCorePrivate::getEchoMin(KdEffect::Echo &echo) const
{
    echo = kEchoMin;
    return 0;
}

int KdCorePrivate::setReverb(const KdEffect::Reverb &reverb)
{
    if (!validReverb(reverb))
        return -9;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    {
        QMutexLocker state(&m_effectLock);
        m_reverb = reverb;
    }
    return audioProcessorCommand(kEchoReverbParameters, echoReverbParameters());
}

int KdCorePrivate::getReverb(KdEffect::Reverb &reverb) const
{
    QMutexLocker state(&m_effectLock);
    reverb = m_reverb;
    return 0;
}

int KdCorePrivate::getReverbMax(KdEffect::Reverb &reverb) const
{
    reverb = kReverbMax;
    return 0;
}

int KdCorePrivate::getReverbMin(KdEffect::Reverb &reverb) const
{
    reverb = kReverbMin;
    return 0;
}

int KdCorePrivate::setNoiseGate(const KdEffect::NoiseGate &gate)
{
    if (!validNoiseGate(gate))
        return -9;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    bool enabled;
    {
        QMutexLocker state(&m_effectLock);
        m_noiseGate = gate;
        enabled = m_noiseGateEnable;
    }
    // While the gate is off, the parameters are only stored and 0 is returned; the next enable
    // sends them.
    return enabled ? audioProcessorCommand(kNoiseGateParameters, noiseGateParameters()) : 0;
}

int KdCorePrivate::getNoiseGate(KdEffect::NoiseGate &gate) const
{
    QMutexLocker state(&m_effectLock);
    gate = m_noiseGate;
    return 0;
}

int KdCorePrivate::getNoiseGateMax(KdEffect::NoiseGate &gate) const
{
    gate = kNoiseGateMax;
    return 0;
}

int KdCorePrivate::getNoiseGateMin(KdEffect::NoiseGate &gate) const
{
    gate = kNoiseGateMin;
    return 0;
}

int KdCorePrivate::setDRC(
    const KdEffect::DynamicRangeCompression &first, const KdEffect::DynamicRangeCompression &second, const int &gain)
{
    // The gain is an int compared directly with kDrcGainMin and kDrcGainMax.
    if (!validStage(first, kDrcFirstMin, kDrcFirstMax) || !validStage(second, kDrcSecondMin, kDrcSecondMax)
        || gain < kDrcGainMin || gain > kDrcGainMax)
        return -9;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    bool enabled;
    {
        QMutexLocker state(&m_effectLock);
        m_drcFirst = first;
        m_drcSecond = second;
        m_drcGain = gain;
        enabled = m_drcEnable;
    }
    return enabled ? audioProcessorCommand(kCompressorParameters, compressorParameters()) : 0;
}

int KdCorePrivate::getDRC(
    KdEffect::DynamicRangeCompression &first, KdEffect::DynamicRangeCompression &second, int &gain) const
{
    QMutexLocker state(&m_effectLock);
    first = m_drcFirst;
    second = m_drcSecond;
    gain = m_drcGain;
    return 0;
}

int KdCorePrivate::getDRCMax(
    KdEffect::DynamicRangeCompression &first, KdEffect::DynamicRangeCompression &second, int &gain) const
{
    first = kDrcFirstMax;
    second = kDrcSecondMax;
    gain = kDrcGainMax;
    return 0;
}

int KdCorePrivate::getDRCMin(
    KdEffect::DynamicRangeCompression &first, KdEffect::DynamicRangeCompression &second, int &gain) const
{
    first = kDrcFirstMin;
    second = kDrcSecondMin;
    gain = kDrcGainMin;
    return 0;
}

int KdCorePrivate::setEQ(const KdEffect::Equalizer::BAND &band, const KdEffect::Equalizer &eq)
{
    const int index = int(band);
    // The band index must lie in 0..7, matching the bands initEffectDefaults creates.
    if (index < 0 || index >= kBandCount || !validEqualizer(eq))
        return -9;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    int previousType;
    bool enabled;
    {
        QMutexLocker state(&m_effectLock);
        previousType = m_eqBands.value(index).type; // a band not held yet counts as off
        m_eqBands.insert(index, eq);
        enabled = m_eqEnable;
    }
    // A band that was off and stays off is only stored. Example: type 0 to 0 sends nothing, while
    // type 2 to 0 sends the band so the console gets the off band.
    if (enabled && (previousType != 0 || eq.type != 0))
        return sendEqBand(index);
    return 0;
}

int KdCorePrivate::getEQ(const KdEffect::Equalizer::BAND &band, KdEffect::Equalizer &eq) const
{
    QMutexLocker state(&m_effectLock);
    const auto it = m_eqBands.constFind(int(band));
    // Returns -9 for a band the map does not hold, such as an index outside 0..7.
    if (it == m_eqBands.cend())
        return -9;
    eq = it.value();
    return 0;
}

int KdCorePrivate::getEQMax(KdEffect::Equalizer &eq) const
{
    // Only frequency, gain and q are filled; every other field keeps the caller's value.
    eq.frequency = kEqFrequencyMax;
    eq.gain = kEqGainMax;
    eq.q = kEqQMax;
    return 0;
}

int KdCorePrivate::getEQMin(KdEffect::Equalizer &eq) const
{
    eq.frequency = kEqFrequencyMin;
    eq.gain = kEqGainMin;
    eq.q = kEqQMin;
    return 0;
}

int KdCorePrivate::setVoiceChanger(const VOICE_CHANGER &preset)
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // The preset's enum value is sent as a single byte without a range check.
    return audioProcessorCommand(kVoiceChanger, oneByte(uchar(preset)));
}

int KdCorePrivate::setSystemSoundPlay(const uchar &sound)
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // The sound byte is passed through unchecked.
    return audioProcessorCommand(kSystemSound, oneByte(sound));
}

} // namespace KdSdk
