#pragma once

#include "AudioSystem.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace KdSdk {
class TestClock;
}

namespace KdEmulator {

using KdSdk::AudioObjectID;
using KdSdk::AudioUnitID;

// An in-memory audio system: a registry of devices with physical formats,
// property listeners called on a notification thread of its own, and I/O units
// whose callbacks run on one I/O thread per device. Units move 32-bit float,
// non-interleaved samples. The I/O clock either runs free (real time, scaled) or,
// after setManualClock(), only inside advance(), which drives every due cycle on
// the device threads in virtual time and moves the test clock along.
class FakeAudioSystem : public KdSdk::AudioSystem {
public:
    struct DeviceSpec {
        QString name;
        QString uid;
        QString modelUid;
        int inputChannels = 0;
        int outputChannels = 0;
        double sampleRate = 48000;
        quint32 bitsPerChannel = 24;
        bool isFloat = false;
        QVector<double> rates { 44100, 48000, 96000 };
        QVector<quint32> bitDepths { 16, 24 };
        QVector<int> channelLayouts; // extra layouts offered besides the streams' own
        quint32 bufferFrameSize = 512;
        bool loopback = false; // what is played to it can be recorded from it
    };
    enum Failure {
        FailNewUnit,
        FailInitializeUnit,
        FailSetUnitFormat,
        FailStartUnit,
        FailStopUnit,
        FailPhysicalFormat,
        FailSetPhysicalFormat,
    };
    using Generator = std::function<float(int channel, qint64 frame)>;
    using Sink = std::function<void(int channel, const float *samples, int frames)>;

    FakeAudioSystem();
    ~FakeAudioSystem() override;

    AudioObjectID addDevice(const DeviceSpec &spec);
    bool removeDevice(AudioObjectID device);
    AudioObjectID findDevice(const QString &uid) const;
    AudioObjectID streamOf(AudioObjectID device, KdSdk::AudioScope scope) const;
    double sampleRate(AudioObjectID device) const;
    void setSampleRateFromOutside(AudioObjectID device, double rate); // as another program would
    void setInputGenerator(AudioObjectID device, Generator generator);
    void setOutputSink(AudioObjectID device, Sink sink);
    QVector<QVector<float>> takePlayed(AudioObjectID device);
    // What a device without a sink plays is kept for takePlayed (the last seconds of each
    // channel); a run that never asks for it keeps nothing.
    void setKeepPlayed(bool keep);
    void setClockRate(AudioObjectID device, double hz); // the device's true rate; 0 follows its format
    void setFailure(Failure failure, AudioObjectID device = 0, bool on = true); // device 0: every device

    void setTimeScale(double scale); // free-running I/O speed, 1 = real time
    void setManualClock(KdSdk::TestClock *clock);
    void advance(qint64 ns);
    void waitForNotifications();

    int unitCount() const;
    int runningUnitCount(AudioObjectID device = 0) const;
    int listenerCount() const;
    int physicalFormatWrites() const;

    // AudioSystem
    int deviceList(QVector<AudioObjectID> &devices) override;
    int streamList(AudioObjectID device, KdSdk::AudioScope scope, QVector<AudioObjectID> &streams) override;
    int stringProperty(AudioObjectID device, quint32 selector, QString &value) override;
    int isAlive(AudioObjectID device, KdSdk::AudioScope scope, int &alive) override;
    int bufferFrameSizeRange(AudioObjectID device, quint32 &minimum, quint32 &maximum) override;
    int bufferFrameSize(AudioObjectID device, quint32 &frames) override;
    int setBufferFrameSize(AudioObjectID device, quint32 frames) override;
    int mute(AudioObjectID device, KdSdk::AudioScope scope, bool &mute) override;
    int setMute(AudioObjectID device, KdSdk::AudioScope scope, bool mute) override;
    int physicalFormat(AudioObjectID stream, KdSdk::AudioStreamBasicDescription &format) override;
    int setPhysicalFormat(AudioObjectID stream, const KdSdk::AudioStreamBasicDescription &format) override;
    int availablePhysicalFormats(AudioObjectID stream, QVector<KdSdk::AudioStreamRangedDescription> &formats) override;
    int setListenerRunLoopNone() override { return 0; }
    int addPropertyListener(AudioObjectID object, const KdSdk::AudioPropertyAddress &address,
        KdSdk::AudioPropertyListener listener, void *data) override;
    int removePropertyListener(AudioObjectID object, const KdSdk::AudioPropertyAddress &address,
        KdSdk::AudioPropertyListener listener, void *data) override;
    int newUnit(AudioUnitID &unit) override;
    int disposeUnit(AudioUnitID unit) override;
    int setUnitEnableIO(AudioUnitID unit, KdSdk::AudioScope scope, quint32 element, bool enable) override;
    int setUnitDevice(AudioUnitID unit, AudioObjectID device) override;
    int initializeUnit(AudioUnitID unit) override;
    int uninitializeUnit(AudioUnitID unit) override;
    int unitFormat(AudioUnitID unit, KdSdk::AudioScope scope, quint32 element,
        KdSdk::AudioStreamBasicDescription &format) override;
    int setUnitFormat(AudioUnitID unit, KdSdk::AudioScope scope, quint32 element,
        const KdSdk::AudioStreamBasicDescription &format) override;
    int unitFrameSizeRange(AudioUnitID unit, quint32 &minimum, quint32 &maximum) override;
    int unitFrameSize(AudioUnitID unit, quint32 &frames) override;
    int setUnitFrameSize(AudioUnitID unit, quint32 frames) override;
    int setUnitInputCallback(AudioUnitID unit, KdSdk::AudioRenderCallback callback, void *context) override;
    int setUnitRenderCallback(AudioUnitID unit, KdSdk::AudioRenderCallback callback, void *context) override;
    int startUnit(AudioUnitID unit) override;
    int stopUnit(AudioUnitID unit) override;
    int renderUnit(AudioUnitID unit, quint32 *flags, const KdSdk::AudioTimeStamp *timeStamp, quint32 bus,
        quint32 frames, KdSdk::AudioBufferList *data) override;

private:
    struct Device;
    struct Unit;
    struct Listener {
        AudioObjectID object;
        quint32 selector;
        KdSdk::AudioPropertyListener listener;
        void *data;
    };
    struct Notification {
        AudioObjectID object;
        KdSdk::AudioPropertyAddress address;
    };

    std::shared_ptr<Device> deviceLocked(AudioObjectID id) const;
    std::shared_ptr<Device> deviceOfStreamLocked(AudioObjectID stream, int *side) const;
    std::shared_ptr<Unit> unitLocked(AudioUnitID id) const;
    bool failingLocked(Failure failure, AudioObjectID device) const;
    bool hasRunningLocked(const Device &device) const;
    KdSdk::AudioStreamBasicDescription physicalLocked(const Device &device, int side) const;
    KdSdk::AudioStreamBasicDescription deviceSideLocked(const Device &device, int side) const;
    void applyRateLocked(Device &device, double rate, quint32 bits);
    void scheduleLocked(Device &device);
    void ioThread(std::shared_ptr<Device> device);
    void runCycle(Device &device);
    void notificationThread();

    mutable std::mutex m_mutex;
    std::mutex m_dispatchMutex;
    std::condition_variable m_notifyCv;
    std::condition_variable m_idleCv;
    std::condition_variable m_conductorCv;
    std::map<AudioObjectID, std::shared_ptr<Device>> m_devices;
    std::map<AudioUnitID, std::shared_ptr<Unit>> m_units;
    QVector<Listener> m_listeners;
    std::deque<Notification> m_notifications;
    bool m_dispatching = false;
    bool m_stopping = false;
    std::thread::id m_notifierId;
    std::thread m_notifier;
    QHash<int, QVector<AudioObjectID>> m_failures;
    AudioObjectID m_nextId = 100;
    AudioUnitID m_nextUnit = 1;
    int m_formatWrites = 0;
    double m_timeScale = 1.0;
    bool m_manual = false;
    bool m_keepPlayed = true;
    KdSdk::TestClock *m_clock = nullptr;
    qint64 m_now = 0; // virtual time in manual mode
};

} // namespace KdEmulator
