#pragma once

#include "AudioSystem.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <pulse/channelmap.h>
#include <pulse/def.h>
#include <pulse/sample.h>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;
struct OperationState;

// The audio system on the desktop's sound server (PulseAudio, or PipeWire's
// PulseAudio server), through libpulse's threaded main loop.
//
// A device is one sink with the source that belongs to it: for a virtual device
// of ours the source over its monitor (or the monitor itself), for a USB device
// the source with the same USB ids and serial (the monitor when it has none),
// for any other sink its monitor. Sources left over are devices of their own.
// I/O units are one playback or record stream each, moving 32-bit float samples
// in blocks of the unit's frame size, in the device's own channel map so the
// server never remixes them. A rate set on a device is the rate OrvelHub's
// streams to and from it run at; the server converts where the hardware differs.
// Every server call waits at most the wait given, so a hung server never blocks
// the caller for longer.
class PulseAudioSystem : public KdSdk::AudioSystem {
public:
    static constexpr int kDefaultWaitMs = 1500;

    explicit PulseAudioSystem(int waitMs = kDefaultWaitMs);
    ~PulseAudioSystem() override;
    PulseAudioSystem(const PulseAudioSystem &) = delete;
    PulseAudioSystem &operator=(const PulseAudioSystem &) = delete;

    // False when no server answers within the wait.
    bool connect();
    bool isAvailable() const override;

    // The device id of a sink or source known to the server by `serverName`, or 0.
    KdSdk::AudioObjectID findDevice(const QString &serverName);

    int deviceList(QVector<KdSdk::AudioObjectID> &devices) override;
    int streamList(
        KdSdk::AudioObjectID device, KdSdk::AudioScope scope, QVector<KdSdk::AudioObjectID> &streams) override;
    int stringProperty(KdSdk::AudioObjectID device, quint32 selector, QString &value) override;
    int isAlive(KdSdk::AudioObjectID device, KdSdk::AudioScope scope, int &alive) override;
    int bufferFrameSizeRange(KdSdk::AudioObjectID device, quint32 &minimum, quint32 &maximum) override;
    int bufferFrameSize(KdSdk::AudioObjectID device, quint32 &frames) override;
    int setBufferFrameSize(KdSdk::AudioObjectID device, quint32 frames) override;
    int mute(KdSdk::AudioObjectID device, KdSdk::AudioScope scope, bool &mute) override;
    int setMute(KdSdk::AudioObjectID device, KdSdk::AudioScope scope, bool mute) override;
    int physicalFormat(KdSdk::AudioObjectID stream, KdSdk::AudioStreamBasicDescription &format) override;
    int setPhysicalFormat(KdSdk::AudioObjectID stream, const KdSdk::AudioStreamBasicDescription &format) override;
    int availablePhysicalFormats(
        KdSdk::AudioObjectID stream, QVector<KdSdk::AudioStreamRangedDescription> &formats) override;
    int setListenerRunLoopNone() override { return 0; }
    int addPropertyListener(KdSdk::AudioObjectID object, const KdSdk::AudioPropertyAddress &address,
        KdSdk::AudioPropertyListener listener, void *data) override;
    int removePropertyListener(KdSdk::AudioObjectID object, const KdSdk::AudioPropertyAddress &address,
        KdSdk::AudioPropertyListener listener, void *data) override;
    int newUnit(KdSdk::AudioUnitID &unit) override;
    int disposeUnit(KdSdk::AudioUnitID unit) override;
    int setUnitEnableIO(KdSdk::AudioUnitID unit, KdSdk::AudioScope scope, quint32 element, bool enable) override;
    int setUnitDevice(KdSdk::AudioUnitID unit, KdSdk::AudioObjectID device) override;
    int initializeUnit(KdSdk::AudioUnitID unit) override;
    int uninitializeUnit(KdSdk::AudioUnitID unit) override;
    int unitFormat(KdSdk::AudioUnitID unit, KdSdk::AudioScope scope, quint32 element,
        KdSdk::AudioStreamBasicDescription &format) override;
    int setUnitFormat(KdSdk::AudioUnitID unit, KdSdk::AudioScope scope, quint32 element,
        const KdSdk::AudioStreamBasicDescription &format) override;
    int unitFrameSizeRange(KdSdk::AudioUnitID unit, quint32 &minimum, quint32 &maximum) override;
    int unitFrameSize(KdSdk::AudioUnitID unit, quint32 &frames) override;
    int setUnitFrameSize(KdSdk::AudioUnitID unit, quint32 frames) override;
    int setUnitInputCallback(KdSdk::AudioUnitID unit, KdSdk::AudioRenderCallback callback, void *context) override;
    int setUnitRenderCallback(KdSdk::AudioUnitID unit, KdSdk::AudioRenderCallback callback, void *context) override;
    int startUnit(KdSdk::AudioUnitID unit) override;
    int stopUnit(KdSdk::AudioUnitID unit) override;
    int renderUnit(KdSdk::AudioUnitID unit, quint32 *flags, const KdSdk::AudioTimeStamp *timeStamp, quint32 bus,
        quint32 frames, KdSdk::AudioBufferList *data) override;

    static constexpr quint32 kMinimumFrames = 64;
    static constexpr quint32 kMaximumFrames = 4096;

    struct Endpoint {
        QString name; // the server's name of the sink or source
        QString description;
        bool sink = false;
        bool mute = false;
        pa_sample_spec spec {};
        pa_channel_map map {};
        QString monitorOf; // sources over a sink's monitor
        QString monitorSource; // sinks
        QMap<QString, QString> properties;
    };
    struct Unit;

private:
    struct Device {
        KdSdk::AudioObjectID id = 0;
        KdSdk::AudioObjectID inputStream = 0;
        KdSdk::AudioObjectID outputStream = 0;
        QString key;
        QString name;
        QString uid;
        QString model;
        bool hasSink = false;
        bool hasSource = false;
        Endpoint sink;
        Endpoint source;
        bool alive = true;
    };
    struct Listener {
        KdSdk::AudioObjectID object;
        quint32 selector;
        KdSdk::AudioPropertyListener listener;
        void *data;
    };

    bool refresh();
    bool queryEndpoints(QList<Endpoint> &sinks, QList<Endpoint> &sources);
    bool waitFor(pa_operation *operation, OperationState &state);
    KdSdk::AudioObjectID idFor(const QString &key);
    const Device *deviceLocked(KdSdk::AudioObjectID id) const;
    const Device *deviceOfStreamLocked(KdSdk::AudioObjectID stream, bool *input) const;
    double rateLocked(const Device &device, bool input) const;
    KdSdk::AudioStreamBasicDescription deviceSideLocked(const Device &device, bool input) const;
    std::shared_ptr<Unit> unitOf(KdSdk::AudioUnitID id) const;
    void post(KdSdk::AudioObjectID object, quint32 selector);
    void notifierLoop();
    void onServerEvent();
    void stopStream(Unit &unit);

    static void serverEvent(pa_context *context, pa_subscription_event_type_t event, quint32 index, void *self);

    const int m_waitMs;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;

    mutable std::mutex m_mutex; // registry, units, listeners; never held while taking the loop's lock
    std::map<KdSdk::AudioObjectID, Device> m_devices;
    QHash<QString, KdSdk::AudioObjectID> m_ids; // stable ids by server name and side
    QHash<QString, double> m_rates; // rates set by OrvelHub, by endpoint name
    QHash<KdSdk::AudioObjectID, quint32> m_bufferFrames;
    std::map<KdSdk::AudioUnitID, std::shared_ptr<Unit>> m_units;
    KdSdk::AudioObjectID m_nextId = 1;
    KdSdk::AudioUnitID m_nextUnit = 1;

    // Listeners run on a thread of our own, never on the server's loop.
    QVector<Listener> m_listeners;
    std::deque<std::pair<KdSdk::AudioObjectID, quint32>> m_notifications;
    bool m_registryDirty = false;
    std::condition_variable m_notifyCv;
    std::condition_variable m_idleCv;
    bool m_dispatching = false;
    bool m_stopping = false;
    std::thread::id m_notifierId;
    std::thread m_notifier;
};
