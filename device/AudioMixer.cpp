/*
 * Converts a stored microphone gain into the whole-dB form the panel shows, and registers the
 * shared records with Qt's meta-type system under the names that signals and variants use.
 */
#include "device/AudioMixer.h"

#include "device/BackgroundSetting.h"
#include "device/KdEffectMetaTypes.h"
#include "device/LedSetting.h"

namespace AudioMixer {

int micGainShown(int micType, int gain)
{
    // The upper bound in whole dB: 40 for the jack, and 10 for both XLR types.
    const int steps = micType == MIC_TYPE_JACK ? 40 : 10;
    // Integer division drops a half-dB step toward zero, so gain 7 gives 3 dB and gain -3 gives -1
    // dB, which the clamp then raises to 0.
    const int dB = gain / 2;
    // Clamps to 0..steps and doubles back to half-dB units; for example an XLR gain of 25 gives 12
    // dB, clamped to 10, returned as 20.
    return 2 * (dB < 0 ? 0 : dB > steps ? steps : dB);
}

void registerMetaTypes()
{
    // The string names match the aliases spelled in signal signatures, so string-based queued
    // connections can find these types by name.
    qRegisterMetaType<PluginAudioMixerSub>("AudioMixer::PluginAudioMixerSub");
    qRegisterMetaType<PluginAudioMixerNode>("AudioMixer::PluginAudioMixerNode");
    qRegisterMetaType<QList<PluginAudioMixerNode>>("QList<AudioMixer::PluginAudioMixerNode>");
    qRegisterMetaType<PluginHotKeySub>("AudioMixer::PluginHotKeySub");
    qRegisterMetaType<PluginHotKeyNode>("AudioMixer::PluginHotKeyNode");
    qRegisterMetaType<WidgetsProfiles>("AudioMixer::WidgetsProfiles");
    qRegisterMetaType<MixerProfiles>("AudioMixer::MixerProfiles");
    qRegisterMetaType<SoftwareInfo>("AudioMixer::SoftwareInfo");
    qRegisterMetaType<MicNoiseGate>("AudioMixer::MicNoiseGate");
    qRegisterMetaType<MicCompressor>("AudioMixer::MicCompressor");
    qRegisterMetaType<MicEcho>("AudioMixer::MicEcho");
    qRegisterMetaType<MicReverb>("AudioMixer::MicReverb");
    qRegisterMetaType<MicEQ>("AudioMixer::MicEQ");
    qRegisterMetaType<MicCoreData>("AudioMixer::MicCoreData");
    // These two records are registered under unqualified names, as they are declared outside the
    // AudioMixer namespace.
    qRegisterMetaType<BackgroundSetting>("BackgroundSetting");
    qRegisterMetaType<LedSetting>("LedSetting");
    qRegisterMetaType<KdSdk::LedControl>("LedControl");
    qRegisterMetaType<KdEffect::Echo>("KdEffect::Echo");
    qRegisterMetaType<KdEffect::Reverb>("KdEffect::Reverb");
    qRegisterMetaType<KdEffect::NoiseGate>("KdEffect::NoiseGate");
    qRegisterMetaType<KdEffect::DynamicRangeCompression>("KdEffect::DynamicRangeCompression");
    qRegisterMetaType<KdEffect::Equalizer>("KdEffect::Equalizer");
}

} // namespace AudioMixer
