/*
 * Keeps the console's microphone effect settings in step with the device. init reads each effect's
 * minimum and maximum from the core once. The parameter setters pull values into those ranges,
 * store them with a pending mark and restart one single-shot timer. When the timer fires,
 * sentDeviceTask turns everything pending into deviceTask signals for the worker. The on/off
 * switches, voice changer and system sound skip the timer and call the core directly. The shared
 * isFwUpdating flag blocks both paths: setters refuse, and a timeout during an upgrade throws away
 * what was pending.
 */
#include "device/KdAudioEffectInterface.h"

#include "device/DeviceTaskThread.h"
#include "device/IsFwUpdating.h"
#include "device/KdEffectMetaTypes.h"

namespace {

// Returns lo below the range, hi above it, otherwise value: clamped(250.0, 0.0, 200.0) gives
// 200.0. A NaN fails both comparisons and comes back unchanged.
double clamped(double value, double lo, double hi)
{
    return value < lo ? lo : value > hi ? hi : value;
}

// Integer twin with the same rule, used for int values such as the DRC gain: clamped(15, -10, 10)
// gives 10.
int clamped(int value, int lo, int hi)
{
    return value < lo ? lo : value > hi ? hi : value;
}

} // namespace

KdAudioEffectInterface::KdAudioEffectInterface(KdSdk::KdCore *core, QObject *parent)
    : QObject(parent)
    , m_core(core)
{
    // Single-shot with a fixed interval, so each start() in a setter pushes the timeout back. Five
    // echo changes 50 ms apart produce one echo task, 200 ms after the last change.
    m_sendTimer.setSingleShot(true);
    m_sendTimer.setInterval(kSendDelayMs);
    connect(&m_sendTimer, &QTimer::timeout, this, &KdAudioEffectInterface::sentDeviceTask);
}

KdAudioEffectInterface::~KdAudioEffectInterface() = default;

bool KdAudioEffectInterface::init()
{
    // Without a core no ranges are read and m_rangesKnown stays false, so the setters store values
    // exactly as given.
    if (!m_core)
        return false;
    // All ten queries run left to right, as a braced list is evaluated in order, even when an
    // early one fails. Some range members may then hold values read from the core while others
    // were never filled.
    const int results[] = {
        m_core->getEchoMin(m_echoMin),
        m_core->getEchoMax(m_echoMax),
        m_core->getReverbMin(m_reverbMin),
        m_core->getReverbMax(m_reverbMax),
        m_core->getNoiseGateMin(m_noiseGateMin),
        m_core->getNoiseGateMax(m_noiseGateMax),
        m_core->getDRCMin(m_drcFirstMin, m_drcSecondMin, m_drcGainMin),
        m_core->getDRCMax(m_drcFirstMax, m_drcSecondMax, m_drcGainMax),
        m_core->getEQMin(m_eqMin),
        m_core->getEQMax(m_eqMax),
    };
    // One nonzero result from any query leaves m_rangesKnown false. That turns every accepted
    // overload, the DRC gain clamp and the EQ clamp into pass-throughs.
    for (int result : results) {
        if (result != 0)
            return false;
    }
    m_rangesKnown = true;
    return true;
}

// The library refuses a parameter outside its ranges and keeps what it had, so the console
// would go on with other values than the caller stored; the nearest accepted value is sent
// instead. A value that is no number has no nearest one and is still refused (and logged).
KdEffect::Echo KdAudioEffectInterface::accepted(KdEffect::Echo e) const
{
    if (!m_rangesKnown)
        return e;
    // Each field is clamped on its own against the same field of the min and max records read by
    // init.
    e.time = clamped(e.time, m_echoMin.time, m_echoMax.time);
    e.delay = clamped(e.delay, m_echoMin.delay, m_echoMax.delay);
    e.gain = clamped(e.gain, m_echoMin.gain, m_echoMax.gain);
    e.secondGain = clamped(e.secondGain, m_echoMin.secondGain, m_echoMax.secondGain);
    return e;
}

KdEffect::Reverb KdAudioEffectInterface::accepted(KdEffect::Reverb r) const
{
    if (!m_rangesKnown)
        return r;
    const KdEffect::Reverb &lo = m_reverbMin, &hi = m_reverbMax;
    r.time = clamped(r.time, lo.time, hi.time);
    r.roomSize = clamped(r.roomSize, lo.roomSize, hi.roomSize);
    r.damp = clamped(r.damp, lo.damp, hi.damp);
    r.mode = clamped(r.mode, lo.mode, hi.mode);
    r.diffusion = clamped(r.diffusion, lo.diffusion, hi.diffusion);
    r.density = clamped(r.density, lo.density, hi.density);
    r.gain = clamped(r.gain, lo.gain, hi.gain);
    r.wetGain = clamped(r.wetGain, lo.wetGain, hi.wetGain);
    return r;
}

KdEffect::NoiseGate KdAudioEffectInterface::accepted(KdEffect::NoiseGate g) const
{
    if (!m_rangesKnown)
        return g;
    const KdEffect::NoiseGate &lo = m_noiseGateMin, &hi = m_noiseGateMax;
    g.openThreshold = clamped(g.openThreshold, lo.openThreshold, hi.openThreshold);
    g.closeThreshold = clamped(g.closeThreshold, lo.closeThreshold, hi.closeThreshold);
    g.attackTime = clamped(g.attackTime, lo.attackTime, hi.attackTime);
    g.attackDebonce = clamped(g.attackDebonce, lo.attackDebonce, hi.attackDebonce);
    g.holdTime = clamped(g.holdTime, lo.holdTime, hi.holdTime);
    g.releaseTime = clamped(g.releaseTime, lo.releaseTime, hi.releaseTime);
    g.wetRatio = clamped(g.wetRatio, lo.wetRatio, hi.wetRatio);
    return g;
}

// The two DRC stages have separate ranges, so the bounds arrive as arguments instead of from one
// fixed member pair.
KdEffect::DynamicRangeCompression KdAudioEffectInterface::accepted(KdEffect::DynamicRangeCompression d,
    const KdEffect::DynamicRangeCompression &lo, const KdEffect::DynamicRangeCompression &hi) const
{
    if (!m_rangesKnown)
        return d;
    d.threshold = clamped(d.threshold, lo.threshold, hi.threshold);
    d.ratio = clamped(d.ratio, lo.ratio, hi.ratio);
    d.attackTime = clamped(d.attackTime, lo.attackTime, hi.attackTime);
    d.releaseTime = clamped(d.releaseTime, lo.releaseTime, hi.releaseTime);
    return d;
}

void KdAudioEffectInterface::uninit()
{
}

// The range getters hand back copies of what init stored. Before a successful init they hold
// nothing read from the core.
void KdAudioEffectInterface::getEchoRange(KdEffect::Echo &min, KdEffect::Echo &max) const
{
    min = m_echoMin;
    max = m_echoMax;
}

void KdAudioEffectInterface::getReverbRange(KdEffect::Reverb &min, KdEffect::Reverb &max) const
{
    min = m_reverbMin;
    max = m_reverbMax;
}

void KdAudioEffectInterface::getNoiseGateRange(KdEffect::NoiseGate &min, KdEffect::NoiseGate &max) const
{
    min = m_noiseGateMin;
    max = m_noiseGateMax;
}

void KdAudioEffectInterface::getDRCRange(KdEffect::DynamicRangeCompression &firstMin,
    KdEffect::DynamicRangeCompression &firstMax, KdEffect::DynamicRangeCompression &secondMin,
    KdEffect::DynamicRangeCompression &secondMax, int &gainMin, int &gainMax) const
{
    firstMin = m_drcFirstMin;
    firstMax = m_drcFirstMax;
    secondMin = m_drcSecondMin;
    secondMax = m_drcSecondMax;
    gainMin = m_drcGainMin;
    gainMax = m_drcGainMax;
}

void KdAudioEffectInterface::getEQRange(KdEffect::Equalizer &min, KdEffect::Equalizer &max) const
{
    min = m_eqMin;
    max = m_eqMax;
}

// The switches below need both a core and no upgrade in progress, and they count only a zero
// result from the core as success.
bool KdAudioEffectInterface::usable() const
{
    return m_core && !isFwUpdating;
}

bool KdAudioEffectInterface::setEchoEnable(const bool &enable)
{
    return usable() && m_core->setEchoEnable(enable) == 0;
}

bool KdAudioEffectInterface::setReverbEnable(const bool &enable)
{
    return usable() && m_core->setReverbEnable(enable) == 0;
}

bool KdAudioEffectInterface::setNoiseGateEnable(const bool &enable)
{
    return usable() && m_core->setNoiseGateEnable(enable) == 0;
}

bool KdAudioEffectInterface::setDRCEnable(const bool &enable)
{
    return usable() && m_core->setDRCEnable(enable) == 0;
}

bool KdAudioEffectInterface::setEQEnable(const bool &enable)
{
    return usable() && m_core->setEQEnable(enable) == 0;
}

bool KdAudioEffectInterface::setVoiceChanger(int preset)
{
    return usable() && m_core->setVoiceChanger(KdSdk::KdCore::VOICE_CHANGER(preset)) == 0;
}

bool KdAudioEffectInterface::setSystemSoundPlay(const quint8 &sound)
{
    return usable() && m_core->setSystemSoundPlay(sound) == 0;
}

// Unlike the switches, the parameter setters do not check m_core. They only store and queue, so
// they return true even before init.
bool KdAudioEffectInterface::setEcho(const KdEffect::Echo &echo)
{
    if (isFwUpdating)
        return false;
    m_echo = accepted(echo);
    // A second call before the timeout just overwrites m_echo, so only the latest value is sent.
    m_echoPending = true;
    m_sendTimer.start();
    return true;
}

bool KdAudioEffectInterface::setReverb(const KdEffect::Reverb &reverb)
{
    if (isFwUpdating)
        return false;
    m_reverb = accepted(reverb);
    m_reverbPending = true;
    m_sendTimer.start();
    return true;
}

bool KdAudioEffectInterface::setNoiseGate(const KdEffect::NoiseGate &gate)
{
    if (isFwUpdating)
        return false;
    m_noiseGate = accepted(gate);
    m_noiseGate.wetRatio = 1.0; // the gate always works fully wet
    m_noiseGatePending = true;
    m_sendTimer.start();
    return true;
}

bool KdAudioEffectInterface::setDRC(
    const KdEffect::DynamicRangeCompression &first, const KdEffect::DynamicRangeCompression &second, const int &gain)
{
    if (isFwUpdating)
        return false;
    m_drcFirst = accepted(first, m_drcFirstMin, m_drcFirstMax);
    m_drcSecond = accepted(second, m_drcSecondMin, m_drcSecondMax);
    // The gain has no range record of its own, so it is clamped directly against the two ints init
    // read.
    m_drcGain = m_rangesKnown ? clamped(gain, m_drcGainMin, m_drcGainMax) : gain;
    m_drcPending = true;
    m_sendTimer.start();
    return true;
}

bool KdAudioEffectInterface::setEQ(const KdEffect::Equalizer::BAND &band, const KdEffect::Equalizer &eq)
{
    if (isFwUpdating)
        return false;
    // Eight band slots exist; anything else would write outside them.
    if (int(band) < 0 || int(band) >= kBandCount)
        return false;
    // All eight bands share one frequency, gain and q range.
    KdEffect::Equalizer item = eq;
    if (m_rangesKnown) {
        item.frequency = clamped(item.frequency, m_eqMin.frequency, m_eqMax.frequency);
        item.gain = clamped(item.gain, m_eqMin.gain, m_eqMax.gain);
        item.q = clamped(item.q, m_eqMin.q, m_eqMax.q);
    }
    // Bands have no pending flag here; sentDeviceTask sends a band only when its EqItem reports
    // isChanged.
    m_eq[band].setItem(band, item);
    m_sendTimer.start();
    return true;
}

void KdAudioEffectInterface::sentDeviceTask()
{
    if (isFwUpdating) {
        // Nothing reaches the console during an upgrade; changes made before it are dropped.
        m_echoPending = m_reverbPending = m_noiseGatePending = m_drcPending = false;
        // Clearing each band's changed mark stops a later timeout, after the upgrade, from sending
        // it.
        for (EqItem &item : m_eq)
            item.setChanged(false);
        return;
    }
    // Several effects changed in the same window each get their own task from one timeout. They go
    // out in the order echo, reverb, noise gate, DRC, then bands, and each flag is cleared as its
    // task is sent.
    if (m_echoPending) {
        m_echoPending = false;
        emit deviceTask(this, DeviceTaskThread::TASK_ECHO, QVariant::fromValue(m_echo));
    }
    if (m_reverbPending) {
        m_reverbPending = false;
        emit deviceTask(this, DeviceTaskThread::TASK_REVERB, QVariant::fromValue(m_reverb));
    }
    if (m_noiseGatePending) {
        m_noiseGatePending = false;
        emit deviceTask(this, DeviceTaskThread::TASK_NOISE_GATE, QVariant::fromValue(m_noiseGate));
    }
    if (m_drcPending) {
        m_drcPending = false;
        // The DRC task value is a three-entry list: first stage, second stage, then the gain as an
        // int.
        emit deviceTask(this, DeviceTaskThread::TASK_DRC,
            QVariantList { QVariant::fromValue(m_drcFirst), QVariant::fromValue(m_drcSecond), m_drcGain });
    }
    // Each changed band becomes its own TASK_EQ carrying the band index and its settings. If bands
    // 2 and 5 changed, two tasks are sent in that order.
    for (int band = 0; band < kBandCount; ++band) {
        if (!m_eq[band].isChanged())
            continue;
        m_eq[band].setChanged(false);
        emit deviceTask(
            this, DeviceTaskThread::TASK_EQ, QVariantList { band, QVariant::fromValue(m_eq[band].getEq()) });
    }
}
