#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include "libkd520core/src/KdEffectRanges.h"

// Small model records and enumerations shared by the profile store, the windows and
// the device interfaces. Plain values: implicit copy and destruction.
namespace AudioMixer {

enum MicType : int { MIC_TYPE_XLR_DYNAMIC = 0, MIC_TYPE_XLR_CONDENSER = 1, MIC_TYPE_JACK = 2 };
// The two microphone sources of a mix, in the order of the settings page's list.
enum MicSource : int { MIC_SOURCE_0 = 0, MIC_SOURCE_1 = 1 };
// Pages of the microphone effect dialog.
enum MicCoreType : int {
    MIC_CORE_NOISE_GATE = 0,
    MIC_CORE_COMPRESSOR = 1,
    MIC_CORE_EQUALIZER = 2,
    MIC_CORE_ECHO = 3,
    MIC_CORE_REVERB = 4,
};
enum MixerMode : int { MIXER_MODE_SINGLE = 0, MIXER_MODE_DUAL = 1 };
// What the drawer of the main device page lists.
enum MixComMode : int { MIX_COM_PLUGINS = 150, MIX_COM_AUDIO_MIXER = 151 };
// Pages of the device-status widget.
enum OrvelInfoEvent : int { ORVEL_INFO_FIRST_PAGE = 1201, ORVEL_INFO_CONNECT_PAGE = 1202 };

// One mixer input (knob) of a deck.
struct PluginAudioMixerSub {
    QString id; // the mixer profile's id
    int deck = 0; // 0 or 1
    int category = 0; // channel: 0 mic, 1 line in, 2 console, 3 system, 4 game, 5 chat
    QString type;
    QString title;
    int volume = 0; // percent 0..100
    bool muted = false;
    bool monitor = false;
};

// One deck of a mixer profile.
struct PluginAudioMixerNode {
    QString id;
    int deck = 0;
    QString title;
    bool muted = false;
    int volume = 0;
    QList<PluginAudioMixerSub> knobs; // in channel order
};

// One plug-in entry of the drawer.
struct PluginHotKeySub {
    QString category;
    QString title;
    QString subtitle;
    QString menu_icon;
    QString panel_icon;
    QString type; // "hotkey" or "widgets"
    QString label; // "<group title> - <entry title>"
    int width = 1;
    int height = 1;
};

// One plug-in group of the drawer.
struct PluginHotKeyNode {
    QString category;
    QString menu_icon;
    QString title;
    QList<PluginHotKeySub> subnodes;
    int loaded = 0; // 1 for every group read
};

struct WidgetsProfiles {
    QString id;
    QString type;
    QString title;
};

struct MixerProfiles {
    QString id;
    QString type;
    QString title;
    int mixerMode = 0; // values of MixerMode
    int mixerOutput = 0; // 0 the first mix, otherwise the second
};

// One entry of the software-information reply.
struct SoftwareInfo {
    int type = 0; // 1 application, 2 firmware, 3 driver
    QString version;
    int os = 0;
    int versionNumber = 0;
    QString name;
    QString country;
    QString description;
    QString downloadGlobal;
    QString downloadFtp;
    int showDownload = 0;
    int typeOs = 0;
    QString teachUrl;
    int showBeta = 0;
    bool showDownloadIsTwo = false; // showDownload == 2
    QString sha256; // the file's SHA-256 in hex, when the service publishes one
};

// One effect parameter: minimum, maximum, current and default value, in this order.
template <typename Range, typename Value = Range> struct ParamGroup {
    Range minimum {};
    Range maximum {};
    Value current {};
    Value defaultValue {};
};
using IntGroup = ParamGroup<int>;
using DoubleGroup = ParamGroup<double>;
using IntRangeDoubleGroup = ParamGroup<int, double>;

struct MicNoiseGate {
    bool enable = false;
    bool flag = false;
    IntGroup openThreshold { -70, 0, -26, -26 }; // dB
    IntGroup closeThreshold { -76, -6, -32, -32 }; // dB, the second level
    IntGroup attackTime { 0, 20, 20, 20 };
    IntGroup holdTime { 10, 200, 200, 200 };
    IntGroup releaseTime { 10, 2000, 150, 150 };
};

struct MicCompressor {
    bool enable = false;
    bool flag = false;
    // First stage: fixed values, not shown by the effect page.
    IntRangeDoubleGroup stage1Threshold { 0, 0, -96.0, -96.0 };
    DoubleGroup stage1Ratio { 1.0, 7.9, 1.0, 1.0 };
    IntGroup stage1AttackTime { 0, 0, 1, 1 };
    IntGroup stage1ReleaseTime { 0, 0, 1, 1 };
    // Second stage and output gain: what the effect page shows.
    IntRangeDoubleGroup threshold { -30, 0, -18.0, -18.0 }; // dB
    DoubleGroup ratio { 0.0, 100.0, 30.0, 30.0 }; // hundredths
    IntGroup attackTime { 1, 200, 6, 6 };
    IntGroup releaseTime { 1, 200, 60, 60 };
    IntGroup outputGain { 0, 12, 5, 5 }; // dB
};

struct MicEcho {
    bool enable = false;
    bool flag = false;
    IntGroup level { -96, 0, -12, -12 }; // dB
    DoubleGroup time { 2.0, 90.0, 5.0, 5.0 };
    IntGroup delay { 81, 250, 150, 150 }; // ms
    IntGroup secondLevel; // dB, not shown
};

// The reverb room size in hundredths of a cubic metre: exactly what the device core library
// accepts, so the page, the stored record and the console share one range.
inline constexpr int kReverbRoomSizeMin = KdEffectRanges::hundredthsAtLeast(KdEffectRanges::kReverbMin.roomSize);
inline constexpr int kReverbRoomSizeMax = KdEffectRanges::hundredthsAtMost(KdEffectRanges::kReverbMax.roomSize);

// One reverb preset.
struct MicReverb {
    bool enable = false;
    bool flag = false;
    IntGroup level { -96, 0, 0, 0 }; // dB
    IntGroup time { 1, 23, 1, 1 };
    DoubleGroup roomSize { kReverbRoomSizeMin, kReverbRoomSizeMax, kReverbRoomSizeMin, kReverbRoomSizeMin };
    DoubleGroup damp { 0.0, 100.0, 0.0, 0.0 }; // percent
    DoubleGroup mode { 0.0, 10.0, 0.0, 0.0 }; // not shown
    DoubleGroup diffusion { 0.0, 100.0, 0.0, 0.0 }; // percent
    DoubleGroup density { 0.0, 100.0, 0.0, 0.0 }; // percent
    IntGroup wetGain;
    QStringList texts;
    int presetId = 0; // the reverb preset currently chosen
};

// One equaliser preset: the gain of each band.
struct MicEQ {
    static constexpr int BandCount = 8;
    bool enable = false;
    bool flag = false;
    IntGroup bands[BandCount] = {
        { -9, 9, 0, 0 },
        { -9, 9, 0, 0 },
        { -9, 9, 0, 0 },
        { -9, 9, 0, 0 },
        { -9, 9, 0, 0 },
        { -9, 9, 0, 0 },
        { -9, 9, 0, 0 },
        { -9, 9, 0, 0 },
    };
    int id = 0; // this preset's number
    QStringList texts;
    int presetId = 0; // the equaliser preset currently chosen
};

// All microphone effect settings in one value.
struct MicCoreData {
    MicNoiseGate noiseGate;
    MicCompressor compressor;
    MicEcho echo;
    QList<MicReverb> reverbs;
    QList<MicEQ> eqs;
};

// The microphone gain in console units (half-dB steps) as the microphone panel shows and sets
// it: whole dB only, from 0 to 10 dB for the XLR types and 0 to 40 dB for the jack. A stored
// gain goes to the console in this form, so the console plays what the panel shows.
int micGainShown(int micType, int gain);

// Registers the records that travel in QVariant and queued signals; call once at start-up.
void registerMetaTypes();

} // namespace AudioMixer

Q_DECLARE_METATYPE(AudioMixer::PluginAudioMixerSub)
Q_DECLARE_METATYPE(AudioMixer::PluginAudioMixerNode)
Q_DECLARE_METATYPE(AudioMixer::PluginHotKeySub)
Q_DECLARE_METATYPE(AudioMixer::PluginHotKeyNode)
Q_DECLARE_METATYPE(AudioMixer::WidgetsProfiles)
Q_DECLARE_METATYPE(AudioMixer::MixerProfiles)
Q_DECLARE_METATYPE(AudioMixer::SoftwareInfo)
Q_DECLARE_METATYPE(AudioMixer::MicNoiseGate)
Q_DECLARE_METATYPE(AudioMixer::MicCompressor)
Q_DECLARE_METATYPE(AudioMixer::MicEcho)
Q_DECLARE_METATYPE(AudioMixer::MicReverb)
Q_DECLARE_METATYPE(AudioMixer::MicEQ)
Q_DECLARE_METATYPE(AudioMixer::MicCoreData)
