#pragma once

#include "AudioDevice.h"
#include "VirtualDriverControl.h"

#include <kd520core/KdCore.h>

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace KdSdk {

class AudioRingBuffer;
class AudioStream;

// Presents the console's capture channels as three stereo sources ("Creator Mix",
// "Audience Mix", "Chat Mic") and three stereo sinks ("System", "Game", "Chat") as
// its playback channels, through six virtual devices the virtual driver creates.
// Keeps every device on one sample rate and restarts the audio after a change.
//
// Locking: m_mutex guards the streams, rings and formats against the audio
// system's notification thread; it is never held while the signal is emitted.
class AudioMixer : public QObject {
    Q_OBJECT
public:
    static constexpr int kVirtualDeviceCount = 6;
    static constexpr quint32 kFrameSize = 512;
    static constexpr int kRingBlocks = 10;
    static constexpr int kReadyPolls = 10;
    static constexpr int kReadyPollMs = 100;

    explicit AudioMixer(QObject *parent = nullptr);
    ~AudioMixer() override;

    int create(quint16 vendorId, quint16 productId, const QString &nameFilter, bool flag);
    void destory();
    int getDriverVersion(QString &version) const;
    int getAudioFormats(QList<KdSdk::AudioFormat> &formats) const;
    int getAudioFormat(KdSdk::AudioFormat &format) const;
    int setAudioFormat(const KdSdk::AudioFormat &format);

    QString getDriverVersionByCmd() const;
    static AudioDevice getDevice(
        AudioDevice::DEVICE_TYPE type, quint16 vendorId, quint16 productId, const QString &nameFilter);
    static AudioDevice getVirtualDevice(
        AudioDevice::DEVICE_TYPE type, quint16 vendorId, quint16 productId, const QString &nameFilter, int index);
    bool virtualDeviceReady() const;

    static QString virtualDeviceName(int index, const QString &consoleName);
    static QString virtualDeviceUid(quint16 vendorId, quint16 productId, const QString &nameFilter, int index);
    static KdSdk::AudioFormat toAudioFormat(const AudioStreamBasicDescription &format);
    static const char *driverBundleId() { return "com.quorvex.QRVAudioPlugIn"; }

    // The stand-in driver's version file (its first line is the version).
    static void setDriverVersionFile(const QString &path);
    static QString driverVersionFile();

    // For tests: the driver client the mixer talks through.
    VirtualDriverControl &control() { return m_control; }

signals:
    void audioFormatChanged(const KdSdk::AudioFormat &format);

private:
    int createVirtualDevice();
    int initialAllDevice(bool &changed);
    void removeVirtualDevice();
    void teardown();
    int mixerInputStreamStart();
    int mixerOutputStreamStart();
    void mixerInputStreamStop();
    void mixerOutputStreamStop();
    int initialInputDevice(AudioStream &stream, AudioStreamBasicDescription *format);
    int initialOutputDevice(AudioStream &stream, AudioStreamBasicDescription *format);
    static void allocateRingBuffer(std::vector<std::unique_ptr<AudioRingBuffer>> &list, int count, int blockBytes);
    static void releaseRingBuffer(std::vector<std::unique_ptr<AudioRingBuffer>> &list);
    int setSampleRate(double rate, bool &ready);
    int formatChangeById(quint32 streamId, bool &changed);
    void addFormatListener(AudioStream &stream);
    void removeFormatListeners();
    static int streamFormatListener(
        AudioObjectID object, quint32 count, const AudioPropertyAddress *addresses, void *data);

    mutable std::mutex m_mutex;
    std::atomic<bool> m_closing { false };
    VirtualDriverControl m_control;
    std::unique_ptr<AudioStream> m_consoleInput;
    std::vector<std::unique_ptr<AudioStream>> m_virtualOutputs;
    std::vector<std::unique_ptr<AudioRingBuffer>> m_inputRings;
    std::unique_ptr<AudioStream> m_consoleOutput;
    std::vector<std::unique_ptr<AudioStream>> m_virtualInputs;
    std::vector<std::unique_ptr<AudioRingBuffer>> m_outputRings;
    QMap<quint32, bool> m_pendingFormats;
    QList<quint32> m_listenedStreams;
    AudioStreamBasicDescription m_wantedFormat;
    AudioStreamBasicDescription m_lastFormat;
    quint16 m_vendorId = 0;
    quint16 m_productId = 0;
    QString m_nameFilter;
    QString m_driverVersion;
    bool m_devicesRequested = false; // the driver may hold devices of ours to remove
};

} // namespace KdSdk
