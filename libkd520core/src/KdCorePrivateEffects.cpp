#include "KdCorePrivate.h"

namespace KdSdk {

int KdCorePrivate::setEchoEnable(const bool &)
{
    return -8;
}

int KdCorePrivate::getEchoEnable(bool &) const
{
    return -8;
}

int KdCorePrivate::setReverbEnable(const bool &)
{
    return -8;
}

int KdCorePrivate::getReverbEnable(bool &) const
{
    return -8;
}

int KdCorePrivate::setNoiseGateEnable(const bool &)
{
    return -8;
}

int KdCorePrivate::getNoiseGateEnable(bool &) const
{
    return -8;
}

int KdCorePrivate::setDRCEnable(const bool &)
{
    return -8;
}

int KdCorePrivate::getDRCEnable(bool &) const
{
    return -8;
}

int KdCorePrivate::setEQEnable(const bool &)
{
    return -8;
}

int KdCorePrivate::getEQEnable(bool &) const
{
    return -8;
}

int KdCorePrivate::setEcho(const KdEffect::Echo &)
{
    return -8;
}

int KdCorePrivate::getEcho(KdEffect::Echo &) const
{
    return -8;
}

int KdCorePrivate::getEchoMax(KdEffect::Echo &) const
{
    return -8;
}

int KdCorePrivate::getEchoMin(KdEffect::Echo &) const
{
    return -8;
}

int KdCorePrivate::setReverb(const KdEffect::Reverb &)
{
    return -8;
}

int KdCorePrivate::getReverb(KdEffect::Reverb &) const
{
    return -8;
}

int KdCorePrivate::getReverbMax(KdEffect::Reverb &) const
{
    return -8;
}

int KdCorePrivate::getReverbMin(KdEffect::Reverb &) const
{
    return -8;
}

int KdCorePrivate::setNoiseGate(const KdEffect::NoiseGate &)
{
    return -8;
}

int KdCorePrivate::getNoiseGate(KdEffect::NoiseGate &) const
{
    return -8;
}

int KdCorePrivate::getNoiseGateMax(KdEffect::NoiseGate &) const
{
    return -8;
}

int KdCorePrivate::getNoiseGateMin(KdEffect::NoiseGate &) const
{
    return -8;
}

int KdCorePrivate::setDRC(const KdEffect::DynamicRangeCompression &, const KdEffect::DynamicRangeCompression &, const int &)
{
    return -8;
}

int KdCorePrivate::getDRC(KdEffect::DynamicRangeCompression &, KdEffect::DynamicRangeCompression &, int &) const
{
    return -8;
}

int KdCorePrivate::getDRCMax(KdEffect::DynamicRangeCompression &, KdEffect::DynamicRangeCompression &, int &) const
{
    return -8;
}

int KdCorePrivate::getDRCMin(KdEffect::DynamicRangeCompression &, KdEffect::DynamicRangeCompression &, int &) const
{
    return -8;
}

int KdCorePrivate::setEQ(const KdEffect::Equalizer::BAND &, const KdEffect::Equalizer &)
{
    return -8;
}

int KdCorePrivate::getEQ(const KdEffect::Equalizer::BAND &, KdEffect::Equalizer &) const
{
    return -8;
}

int KdCorePrivate::getEQMax(KdEffect::Equalizer &) const
{
    return -8;
}

int KdCorePrivate::getEQMin(KdEffect::Equalizer &) const
{
    return -8;
}

int KdCorePrivate::setVoiceChanger(const VOICE_CHANGER &)
{
    return -8;
}

int KdCorePrivate::setSystemSoundPlay(const uchar &)
{
    return -8;
}

} // namespace KdSdk
