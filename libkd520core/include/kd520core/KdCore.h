/*
 * Declares the library's public surface: plain records that callers fill or receive by reference,
 * the KdCore class for one console, and the KdDeviceManager singleton whose openDevice and
 * closeDevice take a KdCore. Each class keeps its state behind one pointer to a private class
 * declared here by name only, so the private side can grow without touching this header. Most
 * KdCore calls return an int and hand results back through non-const reference parameters, with
 * the getters marked const. Input, upgrade, level and format events reach callers as Qt signals.
 */
#pragma once

// Public interface of libkd520core. Both the library and OrvelHub compile against
// this header, so record layouts are binding. Nothing but the two classes and the
// KdSdk / KdEffect records may be declared here; cmake/CheckPublicHeader.cmake
// enforces that at build time.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#if defined(KD520CORE_BUILD)
// With KD520CORE_BUILD defined, the classes get default symbol visibility, so they stay exported
// even when the rest of the build hides symbols; in any other build the macro expands to nothing.
#define KD520CORE_EXPORT __attribute__((visibility("default")))
#else
#define KD520CORE_EXPORT
#endif

namespace KdSdk {

// Named only, never defined here: the public classes reach them through their d pointers, so their
// contents never enter this header.
class KdCorePrivate;
class KdDeviceManagerPrivate;

struct Frame {
    QByteArray data; // one encoded JPEG image, at most 200000 bytes
    quint16 headerWord1 = 0;
    quint16 headerWord2 = 0;
    quint8 headerByte = 0;
};

// componentVersion packs three four-byte versions back to back, so version n starts at byte 4*n;
// the third one fills bytes 8 to 11.
struct FirmwareVersion {
    quint8 componentVersion[12] = {}; // N9H26, NUC100, XMOS: four bytes each
    quint8 mainVersion[4] = {};
    qint32 extraVersion = 0;
    quint8 touchVersion = 0;
    quint16 dspVersion = 0;
};

struct AudioFormat {
    quint32 sampleRate = 0;
    quint8 bitsPerSample = 0;
    quint8 channels = 0;
};

// Level, volume and mute records list the same six channels in the same field order, which differs
// from MIXER_CHANNEL numbering (there CHANNEL_MIC is 0 and CHANNEL_SYSTEM is 3), so a channel
// value must be mapped by name, never used as a field offset.
struct MixerLevel {
    quint16 system = 0;
    quint16 game = 0;
    quint16 chat = 0;
    quint16 mic = 0;
    quint16 lineIn = 0;
    quint16 console = 0;
};

// One byte per channel, unlike MixerLevel's 16-bit fields; getMixerVolumeMax and getMixerVolumeMin
// fill this same record type.
struct MixerVolume {
    quint8 system = 0;
    quint8 game = 0;
    quint8 chat = 0;
    quint8 mic = 0;
    quint8 lineIn = 0;
    quint8 console = 0;
};

struct MixerMute {
    bool system = false;
    bool game = false;
    bool chat = false;
    bool mic = false;
    bool lineIn = false;
    bool console = false;
};

// The colour is three 8-bit components; group, flashMode and speed are plain signed ints, and this
// header states a range only for group.
struct LedControl {
    qint32 group = 0; // 0 knob rings, 1 all function keys, 2..5 one function key, 6 surround
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    qint32 flashMode = 0;
    qint32 speed = 0;
};

} // namespace KdSdk

namespace KdEffect {

// The KdEffect records carry nonzero defaults, so a default-constructed record is not all zeros.
// Each getter takes one by non-const reference and overwrites it, and the Max and Min getters fill
// the same type.
struct Echo {
    double time = 45.0;
    qint32 delay = 272;
    qint32 gain = -12;
    qint32 secondGain = -6;
};

struct Reverb {
    double time = 11.3;
    double roomSize = 23.13;
    double damp = 0.5;
    double mode = 0.5;
    double diffusion = 0.5;
    double density = 0.0;
    qint32 gain = 0;
    qint32 wetGain = 0;
};

struct NoiseGate {
    qint32 openThreshold = -96;
    qint32 closeThreshold = -96;
    qint32 attackTime = 0;
    qint32 attackDebonce = 0;
    qint32 holdTime = 0;
    qint32 releaseTime = 0;
    double wetRatio = 0.0;
};

// setDRC and getDRC work on two records of this type plus one shared int gain, not on a single
// record.
struct DynamicRangeCompression {
    double threshold = -20.5;
    double ratio = 1.6;
    qint32 attackTime = 10;
    qint32 releaseTime = 100;
};

// Eight bands numbered from 0. setEQ and getEQ address one band per call, while getEQMax and
// getEQMin take no band, so one pair of bounds serves all eight.
struct Equalizer {
    // A fixed type keeps any int a caller converts a valid value, so the range checks stay meaningful.
    enum BAND : int { BAND_1 = 0, BAND_2, BAND_3, BAND_4, BAND_5, BAND_6, BAND_7, BAND_8 };
    qint32 type = 0; // 0 off, 1 low-pass, 2 high-pass, 3 band-pass, 4 low shelf, 5 high shelf, 6 peaking, 7 notch
    qint32 frequency = 10;
    qint32 gain = 0;
    double q = 0.7;
};

} // namespace KdEffect

namespace KdSdk {

// One object per console. Copying is disabled and all state sits behind d.
class KD520CORE_EXPORT KdCore : public QObject {
    Q_OBJECT
public:
    // A fixed type keeps any int a caller converts a valid value, so the range checks stay meaningful.
    enum MIXER : int { CREATOR_MIX = 0, AUDIENCE_MIX = 1, CHAT_MIC = 2 };
    // setMixerVolume and setMixerMute take one of these to address a single channel, while the
    // matching getters return all six channels at once in a record.
    enum MIXER_CHANNEL : int {
        CHANNEL_MIC = 0,
        CHANNEL_LINE_IN = 1,
        CHANNEL_CONSOLE = 2,
        CHANNEL_SYSTEM = 3,
        CHANNEL_GAME = 4,
        CHANNEL_CHAT = 5
    };
    // Repeats MIXER's three mixes under other names; it selects the mix in the knob-control
    // overloads that pair it with a MIC_MODE or a MIXER_MIC_SYNC.
    enum MIXER_MIC : int { MIC_CREATOR_MIX = 0, MIC_AUDIENCE_MIX = 1, MIC_CHAT_MIC = 2 };
    enum MIC_MODE : int { MIC_MODE_0 = 0, MIC_MODE_1 = 1 };
    enum MIXER_MIC_SYNC : int { SYNC_NONE = 0, SYNC_ALL = 1, SYNC_MIX_0 = 2, SYNC_MIX_1 = 3 };
    // Only the off preset has a name; the underlying type is quint8, so any other preset has to be
    // converted from a byte.
    enum VOICE_CHANGER : quint8 { VOICE_CHANGER_OFF = 0 };

    KdCore();
    ~KdCore() override;

    // construction and identity
    int init(KdDeviceManagerPrivate *manager, const QString &deviceId, void *usbHandle, bool flag);
    // Static, so it needs no opened device.
    static void getSdkVersion(QString &version);
    int getDriverVersion(QString &version) const;
    // Returns the size itself rather than an int code, so it has no separate failure result.
    QSize getPanelSize() const;
    int showDeviceOpening() const;

    // raw feature reports
    int setFeature(uchar *data, ulong length);
    int getFeature(uchar *data, ulong length);
    void setTransferDelay(qint64 nanoseconds);

    // audio format
    int getAudioFormats(QList<KdSdk::AudioFormat> &formats) const;
    int getAudioFormat(KdSdk::AudioFormat &format) const;
    int setAudioFormat(const KdSdk::AudioFormat &format);

    // routing
    int setLineOutSource(const MIXER &mixer);
    // Line out and speaker each have a source chosen from the three mixes and a one-byte volume.
    int getLineOutSource(MIXER &mixer) const;
    int setLineOutVolume(uchar volume);
    int getLineOutVolume(uchar &volume) const;
    int setSpeakerSource(const MIXER &mixer);
    int getSpeakerSource(MIXER &mixer) const;
    int setSpeakerVolume(uchar volume);
    int getSpeakerVolume(uchar &volume) const;

    // knob control
    int setKnobControl(const MIXER_MIC &mic, const MIC_MODE &mode);
    // The three set/get overload pairs differ only in argument types. Because an int does not
    // convert to an enum implicitly, a plain integer argument matches none of them, so callers
    // must pass the enum types.
    int getKnobControl(const MIXER_MIC &mic, MIC_MODE &mode) const;
    int setKnobControl(const MIXER_MIC &mic, const MIXER_MIC_SYNC &sync);
    // Unlike the MIC_MODE getter above, mic is an out-parameter here, not an input.
    int getKnobControl(MIXER_MIC &mic, MIXER_MIC_SYNC &sync) const;
    int setKnobControl(const MIXER &mixer, const bool &link);
    int getKnobControl(MIXER &mixer, bool &link) const;

    // mixer
    int setMixerVolume(const MIXER &mixer, const MIXER_CHANNEL &channel, const uchar &volume, const bool &write);
    int updateMixerVolume(const MIXER &mixer);
    int getMixerVolume(const MIXER &mixer, KdSdk::MixerVolume &volume) const;
    int getMixerVolumeMax(KdSdk::MixerVolume &volume) const;
    int getMixerVolumeMin(KdSdk::MixerVolume &volume) const;
    int setMixerMute(const MIXER &mixer, const MIXER_CHANNEL &channel, const bool &mute, const bool &write);
    int updateMixerMute(const MIXER &mixer);
    int getMixerMute(const MIXER &mixer, KdSdk::MixerMute &mute) const;
    // Fills one record, whereas the mixerLevel signal carries a left and a right record together.
    int getMixerLevel(KdSdk::MixerLevel &level) const;
    int getMixerLevelMax(KdSdk::MixerLevel &level) const;
    int getMixerLevelMin(KdSdk::MixerLevel &level) const;
    int setMixerLevelEnable(bool enable);

    // microphone input
    int set48V(const bool &enable);
    int get48V(bool &enable) const;
    int setPGAGain(const int &gain);
    // One call returns the current gain together with its bounds, unlike the effects, which have
    // separate Max and Min getters.
    int getPGAGain(int &gain, int &min, int &max) const;

    // effects
    int setEchoEnable(const bool &enable);
    int getEchoEnable(bool &enable) const;
    int setReverbEnable(const bool &enable);
    int getReverbEnable(bool &enable) const;
    int setNoiseGateEnable(const bool &enable);
    int getNoiseGateEnable(bool &enable) const;
    int setDRCEnable(const bool &enable);
    int getDRCEnable(bool &enable) const;
    int setEQEnable(const bool &enable);
    int getEQEnable(bool &enable) const;
    int setEcho(const KdEffect::Echo &echo);
    int getEcho(KdEffect::Echo &echo) const;
    int getEchoMax(KdEffect::Echo &echo) const;
    int getEchoMin(KdEffect::Echo &echo) const;
    int setReverb(const KdEffect::Reverb &reverb);
    int getReverb(KdEffect::Reverb &reverb) const;
    int getReverbMax(KdEffect::Reverb &reverb) const;
    int getReverbMin(KdEffect::Reverb &reverb) const;
    int setNoiseGate(const KdEffect::NoiseGate &gate);
    int getNoiseGate(KdEffect::NoiseGate &gate) const;
    int getNoiseGateMax(KdEffect::NoiseGate &gate) const;
    int getNoiseGateMin(KdEffect::NoiseGate &gate) const;
    int setDRC(const KdEffect::DynamicRangeCompression &first, const KdEffect::DynamicRangeCompression &second,
        const int &gain);
    int getDRC(KdEffect::DynamicRangeCompression &first, KdEffect::DynamicRangeCompression &second, int &gain) const;
    int getDRCMax(KdEffect::DynamicRangeCompression &first, KdEffect::DynamicRangeCompression &second, int &gain) const;
    int getDRCMin(KdEffect::DynamicRangeCompression &first, KdEffect::DynamicRangeCompression &second, int &gain) const;
    int setEQ(const KdEffect::Equalizer::BAND &band, const KdEffect::Equalizer &eq);
    int getEQ(const KdEffect::Equalizer::BAND &band, KdEffect::Equalizer &eq) const;
    int getEQMax(KdEffect::Equalizer &eq) const;
    int getEQMin(KdEffect::Equalizer &eq) const;
    int setVoiceChanger(const VOICE_CHANGER &preset);
    int setSystemSoundPlay(const uchar &sound);

    // lights and power
    int setLedControl(const KdSdk::LedControl &control);
    int setBackLight(uchar level);
    // Same current-plus-bounds pattern as getPGAGain.
    int getBackLight(uchar &level, uchar &min, uchar &max) const;
    // An enable flag plus a one-byte delay, so the delay cannot exceed 255.
    int setPowerSaving(const bool &enable, const uchar &delay);
    int getPowerSaving(bool &enable, uchar &delay) const;
    int startPowerSaving() const;
    int stopPowerSaving() const;
    int saveToFlash() const;

    // identity
    int getFirmwareVersion(KdSdk::FirmwareVersion &version) const;
    int setProjectVersion(const KdSdk::FirmwareVersion &version);
    int setN9h26SerialNumber(const QString &serial);
    int getN9h26SerialNumber(QString &serial) const;
    int setXmosSerialNumber(const QString &serial);
    int getXmosSerialNumber(QString &serial) const;
    int setCheckXmosEnable(const bool &enable);
    int getCheckXmosEnable(bool &enable) const;

    // firmware
    int setN9h26UpgradeFile(const QString &path, bool enable);
    int setNuc100UpgradeFile(const QString &path, bool enable);
    int setXmosUpgradeFile(const QString &path, bool enable);
    int setTouchUpgradeFile(const QString &path, bool enable);
    // Each set…UpgradeFile call takes a path and an enable flag for one component; upgradeProgress
    // reports done and total as 64-bit counts.
    int upgradeFirmware(const KdSdk::FirmwareVersion &version);
    int setMCoreIspEnable(const bool &enable);
    int getMCoreIspEnable(bool &enable) const;

    // frames
    int pushFrame(KdSdk::Frame *frame);
    // pushFrame takes a non-const pointer, so it may change the frame it is given, while render
    // only reads its argument.
    int render(const KdSdk::Frame &frame);
    // A 16-bit count, so the largest size it can express is 65535.
    void setFrameBufferSize(quint16 size);

signals:
    // These signals carry raw device values: a key mask, gesture bits, 16-bit touch coordinates,
    // knob flags and a per-knob byte.
    void functionKey(quint8 mask);
    void gestureEvent(quint8 bits);
    void touchEvent(quint16 x, quint16 y);
    void knobKey(quint8 flags);
    void knobValue(quint8 knob, quint8 value);
    void upgradeProgress(quint64 done, quint64 total);
    void upgradeStatus(int code);
    // mix arrives as a plain int, not a MIXER value, so receivers convert it themselves.
    void mixerLevel(
        int mix, const KdSdk::MixerLevel &left, const KdSdk::MixerLevel &right, const quint16 a, const quint16 b);
    // AudioFormat and MixerLevel are the two records these signals carry, which is why they get
    // the meta-type declarations at the end.
    void audioFormatChanged(const KdSdk::AudioFormat &format);
    void renderStatus(int result, qint64 milliseconds);

private:
    // d is a raw pointer; with copying disabled, no two cores can hold the same private object.
    Q_DISABLE_COPY(KdCore)
    KdCorePrivate *d;
};

// Its only constructor is private and copying is disabled, so getInstance is the sole way to
// obtain one; the private class is a friend so it can reach that constructor and the d member.
class KD520CORE_EXPORT KdDeviceManager : public QWidget {
    Q_OBJECT
public:
    static KdDeviceManager *getInstance();
    ~KdDeviceManager() override;

    // The result is a QMap, so entries come back sorted by key.
    int getDeviceList(QMap<QString, QString> &devices);
    // deviceId is passed by non-const reference, so the call is allowed to rewrite it.
    int openDevice(QString &deviceId, KdSdk::KdCore *core, bool flag);
    void closeDevice(KdSdk::KdCore *core);

signals:
    // deviceLeft carries only the id, so a receiver that needs the product name must keep it from
    // deviceArrived.
    void deviceArrived(QString productName, QString deviceId);
    void deviceLeft(QString deviceId);

private:
    KdDeviceManager();
    Q_DISABLE_COPY(KdDeviceManager)
    friend class KdDeviceManagerPrivate;
    KdDeviceManagerPrivate *d;
};

} // namespace KdSdk

// Makes the two signal payload records known to QMetaType so they can be held in QVariant; the
// macro is used outside the namespace, as it requires.
Q_DECLARE_METATYPE(KdSdk::MixerLevel)
Q_DECLARE_METATYPE(KdSdk::AudioFormat)
