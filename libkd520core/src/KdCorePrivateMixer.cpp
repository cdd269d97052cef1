#include "KdCorePrivate.h"

namespace KdSdk {

int KdCorePrivate::setLineOutSource(const MIXER &)
{
    return -8;
}

int KdCorePrivate::getLineOutSource(MIXER &) const
{
    return -8;
}

int KdCorePrivate::setLineOutVolume(uchar)
{
    return -8;
}

int KdCorePrivate::getLineOutVolume(uchar &) const
{
    return -8;
}

int KdCorePrivate::setSpeakerSource(const MIXER &)
{
    return -8;
}

int KdCorePrivate::getSpeakerSource(MIXER &) const
{
    return -8;
}

int KdCorePrivate::setSpeakerVolume(uchar)
{
    return -8;
}

int KdCorePrivate::getSpeakerVolume(uchar &) const
{
    return -8;
}

int KdCorePrivate::setKnobControl(const MIXER_MIC &, const MIC_MODE &)
{
    return -8;
}

int KdCorePrivate::getKnobControl(const MIXER_MIC &, MIC_MODE &) const
{
    return -8;
}

int KdCorePrivate::setKnobControl(const MIXER_MIC &, const MIXER_MIC_SYNC &)
{
    return -8;
}

int KdCorePrivate::getKnobControl(MIXER_MIC &, MIXER_MIC_SYNC &) const
{
    return -8;
}

int KdCorePrivate::setKnobControl(const MIXER &, const bool &)
{
    return -8;
}

int KdCorePrivate::getKnobControl(MIXER &, bool &) const
{
    return -8;
}

int KdCorePrivate::setMixerVolume(const MIXER &, const MIXER_CHANNEL &, const uchar &, const bool &)
{
    return -8;
}

int KdCorePrivate::updateMixerVolume(const MIXER &)
{
    return -8;
}

int KdCorePrivate::getMixerVolume(const MIXER &, KdSdk::MixerVolume &) const
{
    return -8;
}

int KdCorePrivate::getMixerVolumeMax(KdSdk::MixerVolume &) const
{
    return -8;
}

int KdCorePrivate::getMixerVolumeMin(KdSdk::MixerVolume &) const
{
    return -8;
}

int KdCorePrivate::setMixerMute(const MIXER &, const MIXER_CHANNEL &, const bool &, const bool &)
{
    return -8;
}

int KdCorePrivate::updateMixerMute(const MIXER &)
{
    return -8;
}

int KdCorePrivate::getMixerMute(const MIXER &, KdSdk::MixerMute &) const
{
    return -8;
}

int KdCorePrivate::getMixerLevel(KdSdk::MixerLevel &) const
{
    return -8;
}

int KdCorePrivate::getMixerLevelMax(KdSdk::MixerLevel &) const
{
    return -8;
}

int KdCorePrivate::getMixerLevelMin(KdSdk::MixerLevel &) const
{
    return -8;
}

int KdCorePrivate::setMixerLevelEnable(bool)
{
    return -8;
}

int KdCorePrivate::set48V(const bool &)
{
    return -8;
}

int KdCorePrivate::get48V(bool &) const
{
    return -8;
}

int KdCorePrivate::setPGAGain(const int &)
{
    return -8;
}

int KdCorePrivate::getPGAGain(int &, int &, int &) const
{
    return -8;
}
void KdCorePrivate::readInitialState() {}

} // namespace KdSdk
