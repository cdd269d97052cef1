#include "device/KdAudioEffectInterface.h"

#include "device/DeviceTaskThread.h"
#include "device/IsFwUpdating.h"
#include "device/KdEffectMetaTypes.h"

KdAudioEffectInterface::KdAudioEffectInterface(KdSdk::KdCore *core, QObject *parent)
    : QObject(parent)
    , m_core(core)
{
    m_sendTimer.setSingleShot(true);
    m_sendTimer.setInterval(kSendDelayMs);
    connect(&m_sendTimer, &QTimer::timeout, this, &KdAudioEffectInterface::sentDeviceTask);
}

KdAudioEffectInterface::~KdAudioEffectInterface() = default;

bool KdAudioEffectInterface::init()
{
    if (!m_core)
        return false;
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
    for (int result : results) {
        if (result != 0)
            return false;
    }
    return true;
}

void KdAudioEffectInterface::uninit()
{
}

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

bool KdAudioEffectInterface::setEcho(const KdEffect::Echo &echo)
{
    if (isFwUpdating)
        return false;
    m_echo = echo;
    m_echoPending = true;
    m_sendTimer.start();
    return true;
}

bool KdAudioEffectInterface::setReverb(const KdEffect::Reverb &reverb)
{
    if (isFwUpdating)
        return false;
    m_reverb = reverb;
    m_reverbPending = true;
    m_sendTimer.start();
    return true;
}

bool KdAudioEffectInterface::setNoiseGate(const KdEffect::NoiseGate &gate)
{
    if (isFwUpdating)
        return false;
    m_noiseGate = gate;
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
    m_drcFirst = first;
    m_drcSecond = second;
    m_drcGain = gain;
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
    m_eq[band].setItem(band, eq);
    m_sendTimer.start();
    return true;
}

void KdAudioEffectInterface::sentDeviceTask()
{
    if (isFwUpdating) {
        // Nothing reaches the console during an upgrade; changes made before it are dropped.
        m_echoPending = m_reverbPending = m_noiseGatePending = m_drcPending = false;
        for (EqItem &item : m_eq)
            item.setChanged(false);
        return;
    }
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
        emit deviceTask(this, DeviceTaskThread::TASK_DRC,
            QVariantList { QVariant::fromValue(m_drcFirst), QVariant::fromValue(m_drcSecond), m_drcGain });
    }
    for (int band = 0; band < kBandCount; ++band) {
        if (!m_eq[band].isChanged())
            continue;
        m_eq[band].setChanged(false);
        emit deviceTask(
            this, DeviceTaskThread::TASK_EQ, QVariantList { band, QVariant::fromValue(m_eq[band].getEq()) });
    }
}
