#pragma once

#include <kd520core/KdCore.h>

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QWaitCondition>

#include <atomic>
#include <memory>

struct libusb_context;
struct libusb_device_handle;

namespace KdSdk {

class AudioMixer;
class Thread;
class UsbHidDriver;
struct InterruptIn;

// Everything one opened console does. KdCore only forwards here.
//
// Locking: every public command operation takes m_outerLock then m_innerLock
// around its whole exchange and calls commandTransaction() without locking; both
// locks are non-recursive, so internal helpers never lock again. The render thread
// takes only m_innerLock, for one whole frame or a run of frames queued on the bus
// back to back, and lets a command that waits for it in between frames.
class KdCorePrivate : public QObject {
    Q_OBJECT
public:
    using MIXER = KdCore::MIXER;
    using MIXER_CHANNEL = KdCore::MIXER_CHANNEL;
    using MIXER_MIC = KdCore::MIXER_MIC;
    using MIC_MODE = KdCore::MIC_MODE;
    using MIXER_MIC_SYNC = KdCore::MIXER_MIC_SYNC;
    using VOICE_CHANGER = KdCore::VOICE_CHANGER;

    static constexpr int kReportSize = 64;
    static constexpr int kInputReportSize = 42;
    static constexpr qint64 kFrameHoldOffMs = 100;

    KdCorePrivate();
    ~KdCorePrivate() override;

    int init(KdDeviceManagerPrivate *manager, const QString &deviceId, libusb_device_handle *handle, bool flag);

    // transport
    int commandTransaction(uchar *report, long length) const;
    // Checks an audio-processor reply: acknowledgement byte and status.
    static int audioProcessorResult(const uchar *reply);
    // Fills a 64-byte audio-processor report: 0xFE, 0, length, command, data, checksum.
    // Returns -9 when the data does not fit.
    int buildAudioProcessorReport(uchar command, const QByteArray &data, uchar *report) const;
    // One audio-processor command with its acknowledgement check; takes no lock.
    int audioProcessorCommand(uchar command, const QByteArray &data) const;
    void nanoSecondDelay(qint64 nanoseconds) const;
    uchar checksumCalculate(const uchar *data, ulong length) const;
    void reorderByte(uchar *data, ulong length) const;
    void dumpInterruptInData(const uchar *data) const;
    void dumpFeatureData(const uchar *data) const;
    void dumpHexString(QString &text, const uchar *data, ulong length) const;
    static void renderCallback(void *object);
    static void eventCallback(void *object);
    static void upgradeThreadCallback(void *object);

    UsbHidDriver *hidDriver() const { return m_hid; }
    QString deviceId() const { return m_deviceId; }
    bool isClosed() const { return m_closed; }
    QMutex &outerLock() const { return m_outerLock; }
    QMutex &innerLock() const { return m_innerLock; }
    void stampLastFrameTime();

    // public operations, forwarded by KdCore
    int getDriverVersion(QString &version) const;
    int showDeviceOpening() const;
    int setFeature(uchar *data, ulong length);
    int getFeature(uchar *data, ulong length);
    void setTransferDelay(qint64 nanoseconds);
    int getAudioFormats(QList<KdSdk::AudioFormat> &formats) const;
    int getAudioFormat(KdSdk::AudioFormat &format) const;
    int setAudioFormat(const KdSdk::AudioFormat &format);
    int setLineOutSource(const MIXER &mixer);
    int getLineOutSource(MIXER &mixer) const;
    int setLineOutVolume(uchar volume);
    int getLineOutVolume(uchar &volume) const;
    int setSpeakerSource(const MIXER &mixer);
    int getSpeakerSource(MIXER &mixer) const;
    int setSpeakerVolume(uchar volume);
    int getSpeakerVolume(uchar &volume) const;
    int setKnobControl(const MIXER_MIC &mic, const MIC_MODE &mode);
    int getKnobControl(const MIXER_MIC &mic, MIC_MODE &mode) const;
    int setKnobControl(const MIXER_MIC &mic, const MIXER_MIC_SYNC &sync);
    int getKnobControl(MIXER_MIC &mic, MIXER_MIC_SYNC &sync) const;
    int setKnobControl(const MIXER &mixer, const bool &link);
    int getKnobControl(MIXER &mixer, bool &link) const;
    int setMixerVolume(const MIXER &mixer, const MIXER_CHANNEL &channel, const uchar &volume, const bool &write);
    int updateMixerVolume(const MIXER &mixer);
    int getMixerVolume(const MIXER &mixer, KdSdk::MixerVolume &volume) const;
    int getMixerVolumeMax(KdSdk::MixerVolume &volume) const;
    int getMixerVolumeMin(KdSdk::MixerVolume &volume) const;
    int setMixerMute(const MIXER &mixer, const MIXER_CHANNEL &channel, const bool &mute, const bool &write);
    int updateMixerMute(const MIXER &mixer);
    int getMixerMute(const MIXER &mixer, KdSdk::MixerMute &mute) const;
    int getMixerLevel(KdSdk::MixerLevel &level) const;
    int getMixerLevelMax(KdSdk::MixerLevel &level) const;
    int getMixerLevelMin(KdSdk::MixerLevel &level) const;
    int setMixerLevelEnable(bool enable);
    int set48V(const bool &enable);
    int get48V(bool &enable) const;
    int setPGAGain(const int &gain);
    int getPGAGain(int &gain, int &min, int &max) const;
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
    int setDRC(const KdEffect::DynamicRangeCompression &first, const KdEffect::DynamicRangeCompression &second, const int &gain);
    int getDRC(KdEffect::DynamicRangeCompression &first, KdEffect::DynamicRangeCompression &second, int &gain) const;
    int getDRCMax(KdEffect::DynamicRangeCompression &first, KdEffect::DynamicRangeCompression &second, int &gain) const;
    int getDRCMin(KdEffect::DynamicRangeCompression &first, KdEffect::DynamicRangeCompression &second, int &gain) const;
    int setEQ(const KdEffect::Equalizer::BAND &band, const KdEffect::Equalizer &eq);
    int getEQ(const KdEffect::Equalizer::BAND &band, KdEffect::Equalizer &eq) const;
    int getEQMax(KdEffect::Equalizer &eq) const;
    int getEQMin(KdEffect::Equalizer &eq) const;
    int setVoiceChanger(const VOICE_CHANGER &preset);
    int setSystemSoundPlay(const uchar &sound);
    int setLedControl(const KdSdk::LedControl &control);
    int setBackLight(uchar level);
    int getBackLight(uchar &level, uchar &min, uchar &max) const;
    int setPowerSaving(const bool &enable, const uchar &delay);
    int getPowerSaving(bool &enable, uchar &delay) const;
    int startPowerSaving() const;
    int stopPowerSaving() const;
    int saveToFlash() const;
    int getFirmwareVersion(KdSdk::FirmwareVersion &version) const;
    int setProjectVersion(const KdSdk::FirmwareVersion &version);
    int setN9h26SerialNumber(const QString &serial);
    int getN9h26SerialNumber(QString &serial) const;
    int setXmosSerialNumber(const QString &serial);
    int getXmosSerialNumber(QString &serial) const;
    int setCheckXmosEnable(const bool &enable);
    int getCheckXmosEnable(bool &enable) const;
    int setN9h26UpgradeFile(const QString &path, bool enable);
    int setNuc100UpgradeFile(const QString &path, bool enable);
    int setXmosUpgradeFile(const QString &path, bool enable);
    int setTouchUpgradeFile(const QString &path, bool enable);
    int upgradeFirmware(const KdSdk::FirmwareVersion &version);
    int setMCoreIspEnable(const bool &enable);
    int getMCoreIspEnable(bool &enable) const;
    int pushFrame(KdSdk::Frame *frame);
    int render(const KdSdk::Frame &frame);
    void setFrameBufferSize(quint16 size);

    // frames
    static constexpr int kFramePacketSize = 1024;
    static constexpr int kFramePacketHeader = 12;
    static constexpr int kFramePayload = kFramePacketSize - kFramePacketHeader;
    static constexpr int kMaxFrameBytes = 200000;
    static int framePacketCount(int bytes);
    // Fills packet number `index` (0-based) of a frame; the sequence byte wraps after 255.
    static void fillFramePacket(const KdSdk::Frame &frame, int index, uchar *packet);
    void renderLoop();
    // Frames the render thread keeps on the bus: the one going out and the next, queued
    // behind it so the bus, not this thread's wake-up, starts it; a third while the
    // frames behind the first take less than kBusAheadNs, so a wake-up that late on a
    // loaded machine (several ms are common) leaves no gap. More would only add latency.
    static constexpr int kFramesOnBus = 3;
    static constexpr qint64 kBusAheadNs = 20000000;
    // The input thread sets the closed flag when it loses the console; tests set it here.
    void markClosedForTesting() { m_closed = true; }

    // A closing asks the input thread to end without waiting for it: its last read's wait (up to
    // the read's time-out) runs out while the closing's commands go out, and the deletion then
    // joins it at once. Commands do not need it.
    void stopInputThread();

    // internal steps of init(), called under no lock while no other thread runs
    void readInitialState();

    // mixer and lights: operations without a public forwarder
    int setConfigure1(uchar value) const;   // takes no lock
    int getConfigure1(uchar &value) const;  // takes no lock
    int setMixerLevelEnableInternal(bool enable) const; // takes no lock, stores no flag
    int setMixerMicVolumeInternal(const MIXER &mixer, uchar volume) const; // takes no lock
    int setPowerControl(uchar value);
    int setDeviceControl(uchar value);
    int getDeviceControl(uchar &value) const;
    int getMCoreFirmwareVersionInternal(quint16 &version) const; // takes no lock

signals:
    void functionKey(quint8 mask);
    void gestureEvent(quint8 bits);
    void touchEvent(quint16 x, quint16 y);
    void knobKey(quint8 flags);
    void knobValue(quint8 knob, quint8 value);
    void upgradeProgress(quint64 done, quint64 total);
    void upgradeStatus(int code);
    void mixerLevel(int mix, const KdSdk::MixerLevel &left, const KdSdk::MixerLevel &right, const quint16 a,
                    const quint16 b);
    void audioFormatChanged(const KdSdk::AudioFormat &format);
    void renderStatus(int result, qint64 milliseconds);

public:
    // Lets tests reach the open path's check for a half-built object.
    void dropThreadsForTesting();
    // The data bytes of the effect parameter commands for the held parameters (tests compare
    // them with what the console received).
    QByteArray echoReverbParameters() const;
    QByteArray noiseGateParameters() const;
    QByteArray compressorParameters() const;

    // input reports (KdCorePrivateInput.cpp)
    void eventLoop();
    void levelScaleAndEmit(const InterruptIn &report, MIXER mix);
    // Knob turn into one mix's caches: for each bit i of turnMask, channel i takes
    // value and is unmuted.
    static void updateMixerVolume(quint8 turnMask, quint8 value, KdSdk::MixerVolume &volume, KdSdk::MixerMute &mute);
    // Knob press into one mix's mute cache: for each bit i of pressByte, channel i of
    // target becomes the inverse of channel i of source.
    static void updateMixerMute(quint8 pressByte, KdSdk::MixerMute &target, const KdSdk::MixerMute &source);
    // The mixer caches the knobs keep in step; each call takes m_mixerCacheLock.
    KdSdk::MixerVolume cachedMixerVolume(int mix) const;
    KdSdk::MixerMute cachedMixerMute(int mix) const;
    void setCachedMixer(int mix, const KdSdk::MixerVolume &volume, const KdSdk::MixerMute &mute);
    void setCachedKnobControl(int micMix, int micSync, int knobMix, bool knobLink);
    void setCachedOutputVolumes(quint8 speakerVolume, quint8 lineOutVolume);

private slots:
    void writeFinished(int length);

private:
    // effects: held parameters and switches, read by the getters under m_effectLock
    // (a leaf lock, never held while sending); senders snapshot them and send with
    // both command locks held.
    void initEffectDefaults();
    int echoReverbSwitch(uchar bit, bool enable);
    int sendEqBand(int band);
    // Single commands that take no lock: the caller holds both command locks.
    int setReverbPreset(uchar preset) const;
    int setTrebleLevel(uchar level) const;
    int setBassLevel(uchar level) const;
    int setEQPreset(uchar preset) const;
    int setNoiseGateEnable() const;
    int setDRCEnable() const;
    mutable QMutex m_effectLock;
    KdEffect::Echo m_echo;
    KdEffect::Reverb m_reverb;
    uchar m_echoReverbEnable = 0; // bit 0 reverb, bit 1 echo
    uchar m_reverbMode = 1;
    KdEffect::NoiseGate m_noiseGate;
    bool m_noiseGateEnable = false;
    KdEffect::DynamicRangeCompression m_drcFirst;
    KdEffect::DynamicRangeCompression m_drcSecond;
    int m_drcGain = 0;
    bool m_drcEnable = false;
    QMap<int, KdEffect::Equalizer> m_eqBands;
    bool m_eqEnable = false;

private:
    // Area state. Each area's operations live in KdCorePrivate<Area>.cpp.
    KdDeviceManagerPrivate *m_manager = nullptr;
    QString m_deviceId;
    UsbHidDriver *m_hid = nullptr;
    uchar m_inputReport[kInputReportSize] = {};
    Thread *m_eventThread = nullptr;
    Thread *m_renderThread = nullptr;
    Thread *m_upgradeThread = nullptr;
    std::atomic<bool> m_closed{false};
    std::atomic<qint64> m_transferDelayNs{125000};

    // frames
    QList<KdSdk::Frame *> m_frameQueue;
    mutable QMutex m_frameLock;
    quint16 m_frameBufferSize = 1;
    std::atomic<qint32> m_lastFrameSize{0}; // written by the render thread, read by writeFinished
    QWaitCondition m_frameQueued;           // wakes the render thread early; guarded by m_frameLock
    std::atomic<qint64> m_renderStartNs{0}; // when the render thread took the current frame
    qint64 m_writtenBytes = 0;              // running sum of asynchronous packet writes
    // Frames queued on the bus ahead (see kFramesOnBus), sent in order, until the queue
    // runs dry, a command waits or the thread stops; then the bus drains.
    void streamFrames(std::unique_ptr<KdSdk::Frame> first);
    // Up to the endpoint's polling interval, the bus spaces the packets by itself.
    bool busSpacesPackets() const;
    libusb_context *usbContext() const;
    // Wakes the render thread wherever it waits, to see a stop.
    void wakeRenderThread();
    int m_renderWake = 0;            // the render thread's completed flag in libusb's event handling
    bool m_renderWaitsOnBus = false; // it waits there; under m_frameLock
    bool m_renderHasRoom = false;    // ... with room on the bus for one more frame; under m_frameLock

    AudioMixer *m_audioMixer = nullptr;

    mutable QMutex m_outerLock;
    mutable QMutex m_innerLock;
    std::atomic<qint64> m_lastFrameTimeNs{0}; // on KdClock's time base

    mutable KdSdk::FirmwareVersion m_firmwareVersion; // the last version read; under m_outerLock

    // input reports, mixer and microphone caches. The event thread applies the
    // console's own knob turns and presses to the mixer caches below, which the mixer
    // operations also read and write: every access goes through m_mixerCacheLock, a
    // leaf lock never held across console traffic or while a signal is emitted.
    static constexpr int kMixes = 3;
    quint8 m_functionKeyMask = 0; // event thread only
    int m_inputErrorRun = 0;      // event thread only: consecutive I/O errors
    mutable QMutex m_mixerCacheLock;
    KdSdk::MixerVolume m_cachedMixerVolume[kMixes];
    mutable KdSdk::MixerMute m_cachedMixerMute[kMixes]; // getMixerMute refreshes it
    int m_cachedMicKnobMix = 0; // MIXER_MIC
    int m_cachedMicSync = 0;    // MIXER_MIC_SYNC
    int m_cachedKnobMix = 0;    // MIXER
    bool m_cachedKnobLink = true;
    quint8 m_cachedSpeakerVolume = 0;
    quint8 m_cachedLineOutVolume = 0;
    quint8 m_cachedMicConfig = 0; // bit 0 48 V, bits 1..3 microphone source of mixes 0..2
    std::atomic<bool> m_levelReportEnabled{false};
    qint64 m_lastMuteWriteNs = -1; // KdClock time the last mute write ended; under m_outerLock

    int consoleRegisterRead(uchar first, uchar count, uchar *values) const;
    int consoleRegisterWrite(uchar first, const uchar *values, uchar count) const;
    int consoleRegisterWrite(uchar address, uchar value) const { return consoleRegisterWrite(address, &value, 1); }
    // Mixes a volume or mute given for (mix, channel) lands in; caller holds m_mixerCacheLock.
    QList<int> linkedMixesLocked(int mix, int channel) const;
    void cacheVolume(int mix, int channel, uchar volume);
    void cacheMute(int mix, int channel, bool mute) const;
    uchar muteMaskLocked(int mix) const;
    // Spaces mute writes 100 ms apart; the caller holds both command locks.
    int writeMuteMask(int mix, uchar mask, bool stampOnFailure);
    // Line-out and speaker routing: one register each, written under both command locks;
    // a cached copy (if given) follows only a write that succeeded.
    int writeRoutingRegister(uchar address, uchar value, quint8 *cache = nullptr);
    int readRoutingSource(uchar address, MIXER &mixer) const;

    // lights and identity
    int writeLightCommand(uchar kind, uchar index, uchar count, const KdSdk::LedControl &control, uchar mode) const;
    int writeSurroundCommand(const KdSdk::LedControl &control) const;
    int readFirmwareVersionUnlocked() const;
    int writeSerialNumber(uchar block, const QString &serial) const;
    int readSerialNumber(uchar block, QString &serial) const;

public:
    // firmware upgrade (KdCorePrivateFirmware.cpp; controller programming in
    // KdCorePrivateIsp.cpp, touch panel in KdCorePrivateFts.cpp, audio processor in
    // KdCorePrivateXmos.cpp)
    enum ISP_CHIP {
        ISP_CHIP_NONE = -1,
        ISP_CHIP_0 = 0,
        ISP_CHIP_1 = 1,
        ISP_CHIP_N9H26 = 2,
        ISP_CHIP_NUC100 = 3,
        ISP_CHIP_XMOS = 4,
        ISP_CHIP_FTS = 5,
    };
    // Touch-panel boot states by the boot loader's id reply; only 4 means "ready".
    enum FW_STATUS { FW_STATUS_UNKNOWN = 0, FW_STATUS_ID_22 = 2, FW_STATUS_NO_ID = 3, FW_STATUS_BOOT_READY = 4 };
    static constexpr int kIspPageSize = 256;
    static constexpr int kIspPiece = 60;
    static constexpr int kTouchFileMinimum = 62464;
    static constexpr int kXmosBlockSize = 64;
    static constexpr int kXmosSwitchAttempts = 11;

    // Image preparation (pure, so tests pin the formats).
    static QByteArray prepareN9h26Image(const QByteArray &file, const QString &path);
    static QByteArray prepareNuc100Image(const QByteArray &file);
    static int prepareTouchImage(const QByteArray &file, QByteArray &image);
    QByteArray upgradeImage(ISP_CHIP chip) const;
    void setUpgradeImageForTesting(ISP_CHIP chip, const QByteArray &image);
    void setManagerForTesting(KdDeviceManagerPrivate *manager) { m_manager = manager; }
    void setUpgradeVersionForTesting(const KdSdk::FirmwareVersion &version) { m_upgradeVersion = version; }
    int currentChip() const { return m_currentChip; }

    // The upgrade run and its steps; the upgrade thread runs startUpgrade(), tests
    // may call the steps on their own thread (where the test clock moves).
    static void upgradeCallback(void *self);
    int startUpgrade();
    int startUpgrade(ISP_CHIP chip, const QByteArray &image);
    int startFtsUpgrade(const QByteArray &image);
    int startXmosUpgrade(const QByteArray &image);
    int waitXmosReady();
    int resetNuc100();
    int switchAPROMAndReset();

    // In-system programming commands; the caller holds both command locks.
    int ispSelectChip(ISP_CHIP chip);
    int ispNuc100CurrentBoot(uchar &selection);
    int ispNuc100Boot(uchar selection);
    int ispNuc100LDROMVersion(QString &version);
    int ispEraseFlash(int blocks);
    int ispWriteBuffer(int page, uchar offset, const uchar *data, uchar count);
    int ispWriteFlash(int page);
    int ispReadFlash(int page);
    int ispReadBuffer(int page, uchar offset, uchar *data, uchar count);
    int ispBufferChecksum(int page, quint16 &checksum);

    // Touch-panel commands through the console's pass-through; caller holds both locks.
    int ispFtsWrite(const uchar *data, int length);
    int ispFtsRead(uchar *data, int length);
    int ispFtsWriteReg(uchar reg, uchar value);
    int ispFtsReadReg(uchar reg, uchar &value);
    bool ispFtsCheckFwValid();
    int ispFtsResetToBoot();
    int ispFtsHid2Std();
    int ispFtsGetBootState(FW_STATUS &state);
    int ispFtsEnterIntoBoot();
    bool ispFtsCheckState(FW_STATUS wanted);
    int ispFtsGetVersionInTp(uchar &version);
    int ispFtsEraseApp(int sleepMs);
    int ispFtsReadFlashStatus(quint16 &status);
    bool ispFtsCheckFlashStatus(quint16 expected, int tries, int delayMs);
    int ispFtsWriteFlash(quint32 address, const uchar *data, quint32 length, uchar &ecc);
    int ispFtsEccCal(quint32 start, quint32 length, uchar &ecc);
    int ispFtsReadFlash(quint32 address, uchar *buffer, quint32 length);
    int ispFtsResetInBoot();

private:
    int loadUpgradeFile(ISP_CHIP chip, const QString &path, bool force);
    void addUpgradeProgress(quint64 bytes);
    bool upgradeStopRequested() const;
    mutable QMutex m_upgradeLock; // leaf lock over the four images
    QByteArray m_n9h26Image;
    QByteArray m_nuc100Image;
    QByteArray m_xmosImage;
    QByteArray m_touchImage;
    KdSdk::FirmwareVersion m_upgradeVersion;
    std::atomic<bool> m_upgradeRunning{false};
    std::atomic<int> m_currentChip{ISP_CHIP_NONE};
    // progress: the upgrade thread (or a test driving the steps) only
    quint64 m_progressDone = 0;
    quint64 m_progressTotal = 0;
    quint64 m_waitStep = 0;
    quint64 m_waitProgress = 0;
    quint64 m_waitBudget = 0;
};

} // namespace KdSdk
