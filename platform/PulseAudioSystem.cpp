/*
 * Presents the PulseAudio sound server through a device-and-unit interface: refresh queries sinks
 * and sources, pairs each sink with at most one source into a Device under stable ids, and queues
 * notifications when a device disappears or a rate changes. A threaded main loop runs the server's
 * callbacks; public calls take its lock briefly, start an operation and wait on an OperationState
 * for at most m_waitMs. A notifier thread started by connect reruns refresh after server events
 * and delivers queued notifications to registered listeners outside m_mutex. Units are configured
 * (enabled direction, device, formats, callbacks), initialized, then started, which opens one
 * record or playback stream. That stream's callbacks run on the loop thread and exchange blocks of
 * unit->frames frames with the client callbacks.
 */
#include "platform/PulseAudioSystem.h"

#include "platform/PulseClient.h"

#include <QElapsedTimer>
#include <QtDebug>

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstring>

using namespace KdSdk;

// Held by shared_ptr so that disposeUnit and the destructor can keep a unit alive until stopStream
// has removed the stream's callbacks, which hold a raw pointer to it.
struct PulseAudioSystem::Unit {
    AudioUnitID id = 0;
    AudioObjectID device = 0;
    bool input = false; // element 1 enabled: records from the device
    bool output = true; // element 0 enabled: plays to the device
    bool initialized = false;
    bool clientSet = false;
    // Client-side format; it is read only while clientSet is true, and setUnitDevice clears that
    // flag.
    AudioStreamBasicDescription client;
    // Frames per block handed to the client callbacks, and the stream's request and fragment size;
    // it stays at 512 until setUnitFrameSize changes it, which is refused while a stream exists.
    quint32 frames = 512;
    AudioRenderCallback inputCallback = nullptr;
    void *inputContext = nullptr;
    AudioRenderCallback renderCallback = nullptr;
    void *renderContext = nullptr;

    // Touched only on the server's loop thread, or under the loop's lock.
    pa_stream *stream = nullptr;
    bool startedLate = false; // the server had not answered when startUnit returned
    quint32 channels = 0;
    // Captured samples accumulate at the end; readOffset counts those handed out during the
    // current read callback, and that prefix is erased before the callback returns.
    std::vector<float> captured; // interleaved, not yet handed out
    size_t readOffset = 0;
    // One float buffer of frames samples per channel, set up by startUnit and filled by the render
    // callback.
    AudioBufferList blocks;
    // One block in the server's interleaved layout, copied from blocks before each write.
    std::vector<float> interleaved;
    // Frames delivered since startUnit, passed to the callbacks as mSampleTime.
    double sampleTime = 0;
};

// Completion record for one server operation: the loop thread's callback calls finish, and waitFor
// sleeps on cv until done is set or time runs out.
struct OperationState {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool ok = true;

    void finish(bool success)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // ok can only go from true to false, so any failed report makes the whole operation fail.
        ok = ok && success;
        done = true;
        cv.notify_all();
    }
};

namespace {
// Set only while readCallback runs a unit's input callback, so renderUnit, called from inside that
// callback on the same thread, can find the unit and its captured samples.
thread_local PulseAudioSystem::Unit *t_capturing = nullptr;

// The cross product gives availablePhysicalFormats eight entries: four rates, each at 16 and 24
// bits.
const QVector<double> kOfferedRates { 44100, 48000, 88200, 96000 };
const QVector<quint32> kOfferedBits { 16, 24 };

// Monotonic host time in nanoseconds for callback timestamps.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QMap<QString, QString> propertiesOf(const pa_proplist *list)
{
    QMap<QString, QString> properties;
    void *state = nullptr;
    // Walks every key of the list; keys without a string value are left out.
    while (const char *key = pa_proplist_iterate(list, &state)) {
        if (const char *value = pa_proplist_gets(list, key))
            properties.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    }
    return properties;
}

// One sink or source list query: the info callback appends an Endpoint per entry until the
// end-of-list call finishes the state.
struct EndpointQuery : OperationState {
    QList<PulseAudioSystem::Endpoint> *endpoints = nullptr;
};

template <typename Info> PulseAudioSystem::Endpoint endpointOf(const Info *info)
{
    PulseAudioSystem::Endpoint endpoint;
    endpoint.name = QString::fromUtf8(info->name);
    // A missing description falls back to the name.
    endpoint.description = QString::fromUtf8(info->description ? info->description : info->name);
    endpoint.mute = info->mute;
    endpoint.spec = info->sample_spec;
    endpoint.map = info->channel_map;
    endpoint.properties = propertiesOf(info->proplist);
    return endpoint;
}

void sinkInfo(pa_context *, const pa_sink_info *info, int eol, void *data)
{
    auto *query = static_cast<EndpointQuery *>(data);
    // eol is positive at the end of the list and negative on failure; either ends the wait, but
    // only a positive one counts as success.
    if (eol != 0) {
        query->finish(eol > 0);
        return;
    }
    PulseAudioSystem::Endpoint endpoint = endpointOf(info);
    endpoint.sink = true;
    // A sink without a monitor source name gets an empty string, which refresh treats as no
    // monitor.
    endpoint.monitorSource = QString::fromUtf8(info->monitor_source_name ? info->monitor_source_name : "");
    query->endpoints->append(endpoint);
}

void sourceInfo(pa_context *, const pa_source_info *info, int eol, void *data)
{
    auto *query = static_cast<EndpointQuery *>(data);
    if (eol != 0) {
        query->finish(eol > 0);
        return;
    }
    PulseAudioSystem::Endpoint endpoint = endpointOf(info);
    // Only monitor sources get monitorOf, holding the monitored sink's index as text; refresh
    // skips such sources as standalone devices and prefers non-monitor sources when pairing by
    // uid.
    if (info->monitor_of_sink != PA_INVALID_INDEX)
        endpoint.monitorOf = QString::number(info->monitor_of_sink);
    query->endpoints->append(endpoint);
}

void successCallback(pa_context *, int success, void *data)
{
    static_cast<OperationState *>(data)->finish(success != 0);
}

// Bits per sample for physicalFormat; 32-bit integer and float formats fall to the default, so
// FLOAT32LE gives 32.
quint32 bitsOf(pa_sample_format_t format)
{
    switch (format) {
    case PA_SAMPLE_U8:
    case PA_SAMPLE_ALAW:
    case PA_SAMPLE_ULAW:
        return 8;
    case PA_SAMPLE_S16LE:
    case PA_SAMPLE_S16BE:
        return 16;
    case PA_SAMPLE_S24LE:
    case PA_SAMPLE_S24BE:
    case PA_SAMPLE_S24_32LE:
    case PA_SAMPLE_S24_32BE:
        return 24;
    default:
        return 32;
    }
}

// Ids and names inside a uid are separated by colons: none may come from a property.
QString uidField(const QString &text)
{
    // For example "AB:12   x" becomes "AB_12 x": colons are replaced, then whitespace runs are
    // collapsed and the ends trimmed.
    QString field = text;
    field.replace(QLatin1Char(':'), QLatin1Char('_'));
    return field.simplified();
}

quint16 hexProperty(const QMap<QString, QString> &properties, const char *key, bool *ok)
{
    // Parses the property as hexadecimal, so "0a1f" gives 0x0a1f; a missing property, non-hex text
    // or a value above 0xffff sets *ok to false.
    const uint value = properties.value(QLatin1String(key)).toUInt(ok, 16);
    *ok = *ok && value <= 0xffff;
    return quint16(value);
}

PulseClient::Device asClientDevice(const PulseAudioSystem::Endpoint &endpoint)
{
    PulseClient::Device device;
    device.name = endpoint.name;
    device.description = endpoint.description;
    device.properties = endpoint.properties;
    // Monitor sources get device.class set to monitor, replacing any class property they had,
    // before the list is passed to PulseClient.
    if (!endpoint.monitorOf.isEmpty())
        device.properties.insert(QStringLiteral("device.class"), QStringLiteral("monitor"));
    return device;
}

void writeCallback(pa_stream *stream, size_t bytes, void *data);
void readCallback(pa_stream *stream, size_t bytes, void *data);
} // namespace

// waitMs bounds each wait for the server: connecting, every operation, and the start of a stream.
PulseAudioSystem::PulseAudioSystem(int waitMs)
    : m_waitMs(waitMs)
{
}

// Order matters here. Units are taken out and m_stopping is set under m_mutex so the notifier
// leaves its loop. Streams are stopped while the loop still runs. The notifier is joined before
// the loop stops, because a refresh in progress waits for loop callbacks. The context is
// disconnected after the loop thread has stopped, and the loop is freed last.
PulseAudioSystem::~PulseAudioSystem()
{
    std::vector<std::shared_ptr<Unit>> units;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &entry : m_units)
            units.push_back(entry.second);
        m_units.clear();
        m_stopping = true;
        m_notifyCv.notify_all();
    }
    for (auto &unit : units)
        stopStream(*unit);
    if (m_notifier.joinable())
        m_notifier.join();
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

// Once a context exists, a repeated call only reports whether it is ready; after a failed attempt
// m_loop and m_context stay set, so later calls return false. Otherwise it creates the loop and
// context, connects without autospawn, starts the loop, polls for readiness, subscribes to sink
// and source events, starts the notifier and ends with a first refresh.
bool PulseAudioSystem::connect()
{
    if (m_context)
        return isAvailable();
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return false;
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "OrvelHub");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "OrvelHub audio", properties);
    pa_proplist_free(properties);
    if (!m_context)
        return false;
    // Events arrive on the loop thread and only mark the registry dirty; the notifier then does
    // the refresh.
    pa_context_set_subscribe_callback(m_context, &PulseAudioSystem::serverEvent, this);
    // Never spawn a server: with none running the null backend answers instead.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(m_loop) < 0) {
        qInfo() << "[PulseAudioSystem] no sound server:" << pa_strerror(pa_context_errno(m_context));
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    pa_context_state_t state = PA_CONTEXT_CONNECTING;
    // The state is read under the loop lock every 5 ms, stopping early on READY or on any failed
    // or terminated state; if the time runs out, state still holds the last value read.
    while (timer.elapsed() < m_waitMs) {
        pa_threaded_mainloop_lock(m_loop);
        state = pa_context_get_state(m_context);
        pa_threaded_mainloop_unlock(m_loop);
        if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (state != PA_CONTEXT_READY) {
        qInfo() << "[PulseAudioSystem] no sound server answers";
        return false;
    }
    // The subscription result lands in this state; waitFor cancels the operation on timeout, so
    // its callback cannot run afterwards.
    auto subscribed = std::make_shared<OperationState>();
    pa_threaded_mainloop_lock(m_loop);
    pa_operation *operation = pa_context_subscribe(m_context,
        pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE), successCallback,
        subscribed.get());
    pa_threaded_mainloop_unlock(m_loop);
    // A failed subscription returns before the notifier starts, so m_notifier stays unjoinable and
    // the destructor skips the join.
    if (!waitFor(operation, *subscribed))
        return false;
    m_notifier = std::thread([this] { notifierLoop(); });
    return refresh();
}

bool PulseAudioSystem::isAvailable() const
{
    if (!m_context || !m_loop)
        return false;
    pa_threaded_mainloop_lock(m_loop);
    const bool ready = pa_context_get_state(m_context) == PA_CONTEXT_READY;
    pa_threaded_mainloop_unlock(m_loop);
    return ready;
}

// A null operation means the request was never sent and fails at once. The wait happens without
// the loop lock because the callback needs that lock to run. On timeout the operation is cancelled
// under the lock, so a callback cannot later reach a state that often lives on the caller's stack.
// A callback that finishes between the timeout and the cancel still counts, because done is read
// again at the end.
bool PulseAudioSystem::waitFor(pa_operation *operation, OperationState &state)
{
    if (!operation)
        return false;
    bool finished = false;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        finished = state.cv.wait_for(lock, std::chrono::milliseconds(m_waitMs), [&] { return state.done; });
    }
    pa_threaded_mainloop_lock(m_loop);
    if (!finished)
        pa_operation_cancel(operation); // its callback never runs after this
    pa_operation_unref(operation);
    pa_threaded_mainloop_unlock(m_loop);
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.done && state.ok;
}

bool PulseAudioSystem::queryEndpoints(QList<Endpoint> &sinks, QList<Endpoint> &sources)
{
    if (!isAvailable())
        return false;
    // Both requests are sent under one loop lock and then awaited in turn; the query states live
    // on this stack, which the cancel on timeout in waitFor keeps valid.
    EndpointQuery sinkQuery;
    sinkQuery.endpoints = &sinks;
    EndpointQuery sourceQuery;
    sourceQuery.endpoints = &sources;
    pa_threaded_mainloop_lock(m_loop);
    pa_operation *sinkOperation = pa_context_get_sink_info_list(m_context, sinkInfo, &sinkQuery);
    pa_operation *sourceOperation = pa_context_get_source_info_list(m_context, sourceInfo, &sourceQuery);
    pa_threaded_mainloop_unlock(m_loop);
    const bool sinksOk = waitFor(sinkOperation, sinkQuery);
    const bool sourcesOk = waitFor(sourceOperation, sourceQuery);
    return sinksOk && sourcesOk;
}

// Caller holds m_mutex. A key keeps its id forever and ids are never reused, so a device that
// disappears and comes back gets the same id.
AudioObjectID PulseAudioSystem::idFor(const QString &key)
{
    auto found = m_ids.constFind(key);
    if (found != m_ids.constEnd())
        return found.value();
    const AudioObjectID id = m_nextId++;
    m_ids.insert(key, id);
    return id;
}

bool PulseAudioSystem::refresh()
{
    QList<Endpoint> sinks;
    QList<Endpoint> sources;
    if (!queryEndpoints(sinks, sources))
        return false;

    // Built in the same order as sources, so an index found in this list also indexes sources.
    QList<PulseClient::Device> sourceDevices;
    for (const Endpoint &source : qAsConst(sources))
        sourceDevices.append(asClientDevice(source));
    // Marks sources already paired with a sink, so they do not also become input-only devices.
    QVector<bool> used(sources.size(), false);
    auto sourceNamed = [&](const QString &name) {
        for (int i = 0; i < sources.size(); ++i) {
            if (sources.at(i).name == name)
                return i;
        }
        return -1;
    };
    const QLatin1String uidKey("orvel.uid");
    const QLatin1String modelKey("orvel.model");

    QList<Device> found;
    // Each sink becomes one device keyed "sink:<name>". It is paired with at most one source,
    // using the first rule that finds one: a published orvel.uid, then the USB vendor, product and
    // serial, then the sink's own monitor source.
    for (const Endpoint &sink : qAsConst(sinks)) {
        Device device;
        device.key = QStringLiteral("sink:") + sink.name;
        device.hasSink = true;
        device.sink = sink;
        device.name = sink.description;
        device.uid = sink.name;
        device.model = QStringLiteral("pulse:") + sink.properties.value(QStringLiteral("device.api"));
        int source = -1;
        const QString published = sink.properties.value(uidKey);
        bool vendorOk = false;
        bool productOk = false;
        const quint16 vendor = hexProperty(sink.properties, "device.vendor.id", &vendorOk);
        const quint16 product = hexProperty(sink.properties, "device.product.id", &productOk);
        if (!published.isEmpty()) {
            // A virtual device of ours: programs record its source over the monitor.
            device.uid = published;
            device.model = sink.properties.value(modelKey);
            for (int i = 0; i < sources.size() && source < 0; ++i) {
                // Only a non-monitor source carrying the same orvel.uid qualifies, and the first
                // one found wins.
                if (sources.at(i).monitorOf.isEmpty() && sources.at(i).properties.value(uidKey) == published)
                    source = i;
            }
        } else if (vendorOk && productOk
            && sink.properties.value(QStringLiteral("device.bus")) == QLatin1String("usb")) {
            // USB sinks need both hex ids valid and device.bus equal to usb; a failed lookup
            // leaves source negative for the monitor fallback below.
            const QString serial = sink.properties.value(QStringLiteral("device.serial"));
            source = PulseClient::findUsbDevice(sourceDevices, vendor, product, serial);
            const QString product_name = sink.properties.value(QStringLiteral("device.product.name"));
            if (!product_name.isEmpty())
                device.name = product_name;
            // Example: vendor 0x1234, product 0xab and serial "A:1" give uid
            // usb-audio:1234:00ab:A_1:1 and model <name>:1234:00ab, with the name also passed
            // through uidField.
            device.uid = QStringLiteral("usb-audio:%1:%2:%3:1")
                             .arg(vendor, 4, 16, QLatin1Char('0'))
                             .arg(product, 4, 16, QLatin1Char('0'))
                             .arg(uidField(serial));
            device.model = QStringLiteral("%1:%2:%3")
                               .arg(uidField(device.name))
                               .arg(vendor, 4, 16, QLatin1Char('0'))
                               .arg(product, 4, 16, QLatin1Char('0'));
        }
        // Reached by every sink that still has no source, including a USB sink whose source was
        // not found; a monitor chosen here is marked used like any other source.
        if (source < 0 && !sink.monitorSource.isEmpty())
            source = sourceNamed(sink.monitorSource);
        if (source >= 0) {
            device.hasSource = true;
            device.source = sources.at(source);
            used[source] = true;
        }
        found.append(device);
    }
    // Sources neither paired with a sink nor monitors become input-only devices keyed
    // "source:<name>".
    for (int i = 0; i < sources.size(); ++i) {
        const Endpoint &source = sources.at(i);
        if (used.at(i) || !source.monitorOf.isEmpty())
            continue;
        Device device;
        device.key = QStringLiteral("source:") + source.name;
        device.hasSource = true;
        device.source = source;
        device.name = source.description;
        device.uid = source.name;
        device.model = QStringLiteral("pulse:") + source.properties.value(QStringLiteral("device.api"));
        found.append(device);
    }

    // From here on the work runs under m_mutex: ids are assigned and the new map is compared with
    // the old one before the swap.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::map<AudioObjectID, Device> next;
    for (Device &device : found) {
        device.id = idFor(device.key);
        // Stream ids come from their own keys, for example "sink:x#in", so they are stable too and
        // never equal a device id.
        if (device.hasSource)
            device.inputStream = idFor(device.key + QStringLiteral("#in"));
        if (device.hasSink)
            device.outputStream = idFor(device.key + QStringLiteral("#out"));
        next[device.id] = device;
    }
    for (auto &entry : m_devices) {
        const Device &old = entry.second;
        auto now = next.find(entry.first);
        if (now == next.end()) {
            // A vanished device is kept with alive false and posted once, on the first refresh
            // that misses it; one already dead is carried over unchanged, so its id keeps
            // answering queries.
            if (old.alive) {
                Device gone = old;
                gone.alive = false;
                next[gone.id] = gone;
                post(gone.id, kSelectorIsAlive);
            } else {
                next[old.id] = old;
            }
            continue;
        }
        if (m_rates.contains(old.key))
            continue; // OrvelHub's rate holds for its streams whatever the server's is
        // post requires m_mutex, which is held here; the notifier delivers these posts after
        // refresh returns.
        if (old.hasSource && now->second.hasSource && old.source.spec.rate != now->second.source.spec.rate)
            post(old.inputStream, kSelectorPhysicalFormat);
        if (old.hasSink && now->second.hasSink && old.sink.spec.rate != now->second.sink.spec.rate)
            post(old.outputStream, kSelectorPhysicalFormat);
    }
    // The swap replaces the whole map at once, so readers holding m_mutex never see a half-built
    // device list.
    m_devices.swap(next);
    return true;
}

// Refreshes first so that a server name added just now is found; if that refresh fails, the
// previous map is searched. Only alive devices match, on either side's server name.
AudioObjectID PulseAudioSystem::findDevice(const QString &serverName)
{
    refresh();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &entry : m_devices) {
        const Device &device = entry.second;
        if (device.alive
            && ((device.hasSink && device.sink.name == serverName)
                || (device.hasSource && device.source.name == serverName)))
            return device.id;
    }
    return kAudioObjectUnknown;
}

const PulseAudioSystem::Device *PulseAudioSystem::deviceLocked(AudioObjectID id) const
{
    auto found = m_devices.find(id);
    return found == m_devices.end() ? nullptr : &found->second;
}

// A linear search over alive devices only, so format calls on the stream ids of a dead device
// fail.
const PulseAudioSystem::Device *PulseAudioSystem::deviceOfStreamLocked(AudioObjectID stream, bool *input) const
{
    for (const auto &entry : m_devices) {
        const Device &device = entry.second;
        if (!device.alive)
            continue;
        if (device.hasSource && device.inputStream == stream) {
            *input = true;
            return &device;
        }
        if (device.hasSink && device.outputStream == stream) {
            *input = false;
            return &device;
        }
    }
    return nullptr;
}

// A rate set through setPhysicalFormat applies to both sides of the device and overrides the
// server's; for example, 48000 set while the sink runs at 44100 reports 48000 for the source as
// well.
double PulseAudioSystem::rateLocked(const Device &device, bool input) const
{
    auto set = m_rates.constFind(device.key);
    if (set != m_rates.constEnd())
        return set.value();
    return (input ? device.source.spec.rate : device.sink.spec.rate);
}

// The format a unit exchanges by default: 32-bit float with one buffer per channel, hence 4 bytes
// per frame, at the effective rate and with that side's channel count.
AudioStreamBasicDescription PulseAudioSystem::deviceSideLocked(const Device &device, bool input) const
{
    AudioStreamBasicDescription format;
    format.mSampleRate = rateLocked(device, input);
    format.mFormatFlags = kFormatIsFloat | kFormatIsNonInterleaved;
    format.mChannelsPerFrame = input ? device.source.spec.channels : device.sink.spec.channels;
    format.mBitsPerChannel = 32;
    format.mBytesPerFrame = 4;
    return format;
}

// A failed refresh returns -1 with the list left empty.
int PulseAudioSystem::deviceList(QVector<AudioObjectID> &devices)
{
    devices.clear();
    if (!refresh())
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &entry : m_devices) {
        if (entry.second.alive)
            devices.append(entry.first);
    }
    return 0;
}

int PulseAudioSystem::streamList(AudioObjectID id, AudioScope scope, QVector<AudioObjectID> &streams)
{
    streams.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    const Device *device = deviceLocked(id);
    if (!device || !device->alive)
        return -1;
    // Any scope other than output includes the input stream, and any scope other than input
    // includes the output stream, so a global scope lists both, input first.
    if (scope != kScopeOutput && device->hasSource)
        streams.append(device->inputStream);
    if (scope != kScopeInput && device->hasSink)
        streams.append(device->outputStream);
    return 0;
}

// No alive check here: a dead device still reports its name, uid and model.
int PulseAudioSystem::stringProperty(AudioObjectID id, quint32 selector, QString &value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Device *device = deviceLocked(id);
    if (!device)
        return -1;
    switch (selector) {
    case kSelectorName:
        value = device->name;
        return 0;
    case kSelectorDeviceUID:
        value = device->uid;
        return 0;
    case kSelectorModelUID:
        value = device->model;
        return 0;
    default:
        return -1;
    }
}

// Dead devices answer with 0; only an id that was never assigned gives -1.
int PulseAudioSystem::isAlive(AudioObjectID id, AudioScope, int &alive)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Device *device = deviceLocked(id);
    if (!device)
        return -1;
    alive = device->alive ? 1 : 0;
    return 0;
}

int PulseAudioSystem::bufferFrameSizeRange(AudioObjectID id, quint32 &minimum, quint32 &maximum)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!deviceLocked(id))
        return -1;
    minimum = kMinimumFrames;
    maximum = kMaximumFrames;
    return 0;
}

int PulseAudioSystem::bufferFrameSize(AudioObjectID id, quint32 &frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!deviceLocked(id))
        return -1;
    // Kept per device id with 512 as the default; units take their block size from
    // setUnitFrameSize instead.
    frames = m_bufferFrames.value(id, 512);
    return 0;
}

int PulseAudioSystem::setBufferFrameSize(AudioObjectID id, quint32 frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!deviceLocked(id) || frames < kMinimumFrames || frames > kMaximumFrames)
        return -1;
    m_bufferFrames.insert(id, frames);
    return 0;
}

int PulseAudioSystem::mute(AudioObjectID id, AudioScope scope, bool &muted)
{
    // The cached mute is only as recent as the last refresh, hence the refresh first.
    refresh();
    std::lock_guard<std::mutex> lock(m_mutex);
    const Device *device = deviceLocked(id);
    if (!device || !device->alive)
        return -1;
    const bool input = scope == kScopeInput;
    if (input ? !device->hasSource : !device->hasSink)
        return -1;
    muted = input ? device->source.mute : device->sink.mute;
    return 0;
}

int PulseAudioSystem::setMute(AudioObjectID id, AudioScope scope, bool muted)
{
    QByteArray name;
    const bool input = scope == kScopeInput;
    {
        // The name is copied and m_mutex released before the server is contacted, so the wait of
        // up to m_waitMs does not hold up the notifier or other property calls.
        std::lock_guard<std::mutex> lock(m_mutex);
        const Device *device = deviceLocked(id);
        if (!device || !device->alive || (input ? !device->hasSource : !device->hasSink))
            return -1;
        name = (input ? device->source.name : device->sink.name).toUtf8();
    }
    if (!isAvailable())
        return -1;
    OperationState state;
    pa_threaded_mainloop_lock(m_loop);
    pa_operation *operation = input
        ? pa_context_set_source_mute_by_name(m_context, name.constData(), muted, successCallback, &state)
        : pa_context_set_sink_mute_by_name(m_context, name.constData(), muted, successCallback, &state);
    pa_threaded_mainloop_unlock(m_loop);
    return waitFor(operation, state) ? 0 : -1;
}

// Describes the server's own sample format at the effective rate; for example, S16LE stereo gives
// 16 bits, 4 bytes per frame and no float flag.
int PulseAudioSystem::physicalFormat(AudioObjectID stream, AudioStreamBasicDescription &format)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool input = false;
    const Device *device = deviceOfStreamLocked(stream, &input);
    if (!device)
        return -1;
    const pa_sample_spec &spec = input ? device->source.spec : device->sink.spec;
    format = AudioStreamBasicDescription();
    format.mSampleRate = rateLocked(*device, input);
    format.mChannelsPerFrame = spec.channels;
    format.mBitsPerChannel = bitsOf(spec.format);
    format.mFormatFlags
        = spec.format == PA_SAMPLE_FLOAT32LE || spec.format == PA_SAMPLE_FLOAT32BE ? quint32(kFormatIsFloat) : 0u;
    format.mBytesPerFrame = quint32(pa_frame_size(&spec));
    return 0;
}

int PulseAudioSystem::setPhysicalFormat(AudioObjectID stream, const AudioStreamBasicDescription &format)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool input = false;
    const Device *device = deviceOfStreamLocked(stream, &input);
    if (!device)
        return -1;
    // Accepts 8000 up to PA_RATE_MAX; a NaN rate fails the comparison and is refused.
    if (!(format.mSampleRate >= 8000 && format.mSampleRate <= PA_RATE_MAX))
        return -1;
    const bool changed = rateLocked(*device, input) != format.mSampleRate;
    // Stored even when unchanged; from then on refresh ignores server rate changes for this
    // device.
    m_rates.insert(device->key, format.mSampleRate);
    if (!changed)
        return 0;
    // One rate for both sides of a device, as a sound card's clock has.
    if (device->hasSource)
        post(device->inputStream, kSelectorPhysicalFormat);
    if (device->hasSink)
        post(device->outputStream, kSelectorPhysicalFormat);
    return 0;
}

// Each entry has its minimum equal to its maximum; 2 channels at 24 bits gives 6 bytes per frame.
int PulseAudioSystem::availablePhysicalFormats(AudioObjectID stream, QVector<AudioStreamRangedDescription> &formats)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool input = false;
    const Device *device = deviceOfStreamLocked(stream, &input);
    if (!device)
        return -1;
    formats.clear();
    const pa_sample_spec &spec = input ? device->source.spec : device->sink.spec;
    // The server converts any rate and depth; these are the ones offered to a person.
    for (double rate : kOfferedRates) {
        for (quint32 bits : kOfferedBits) {
            AudioStreamRangedDescription ranged;
            ranged.mFormat.mSampleRate = rate;
            ranged.mFormat.mChannelsPerFrame = spec.channels;
            ranged.mFormat.mBitsPerChannel = bits;
            ranged.mFormat.mBytesPerFrame = spec.channels * bits / 8;
            ranged.mMinimum = rate;
            ranged.mMaximum = rate;
            formats.append(ranged);
        }
    }
    return 0;
}

// Caller holds m_mutex: the queue itself is not locked here, and the notifier reads it under that
// mutex.
void PulseAudioSystem::post(AudioObjectID object, quint32 selector)
{
    m_notifications.emplace_back(object, selector);
    m_notifyCv.notify_all();
}

// Duplicates are kept, so a listener registered twice is called twice for each notification.
int PulseAudioSystem::addPropertyListener(
    AudioObjectID object, const AudioPropertyAddress &address, AudioPropertyListener listener, void *data)
{
    if (!listener)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listeners.append({ object, address.mSelector, listener, data });
    return 0;
}

// Removes every matching registration, then waits until no dispatch is running, so once it returns
// the listener is not being called with data. It still returns -1 when nothing matched.
int PulseAudioSystem::removePropertyListener(
    AudioObjectID object, const AudioPropertyAddress &address, AudioPropertyListener listener, void *data)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    bool removed = false;
    for (int i = m_listeners.size() - 1; i >= 0; --i) {
        const Listener &entry = m_listeners.at(i);
        if (entry.object == object && entry.selector == address.mSelector && entry.listener == listener
            && entry.data == data) {
            m_listeners.remove(i);
            removed = true;
        }
    }
    // On the notifier thread, inside a listener, m_dispatching is already true, so waiting there
    // would never end.
    if (std::this_thread::get_id() != m_notifierId)
        m_idleCv.wait(lock, [&] { return !m_dispatching; });
    return removed ? 0 : -1;
}

// Runs on the loop thread. It only sets a flag: a refresh here would wait for loop callbacks that
// cannot run while this thread is busy.
void PulseAudioSystem::onServerEvent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_registryDirty = true;
    m_notifyCv.notify_all();
}

void PulseAudioSystem::serverEvent(pa_context *, pa_subscription_event_type_t, quint32, void *self)
{
    static_cast<PulseAudioSystem *>(self)->onServerEvent();
}

// Holds m_mutex except while refreshing or calling listeners; records its thread id for
// removePropertyListener.
void PulseAudioSystem::notifierLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_notifierId = std::this_thread::get_id();
    while (true) {
        // Stopping takes precedence: notifications still queued are dropped.
        m_notifyCv.wait(lock, [&] { return m_stopping || m_registryDirty || !m_notifications.empty(); });
        if (m_stopping)
            break;
        // A dirty registry is handled before queued notifications, so the posts that a refresh
        // makes are delivered afterwards, in order.
        if (m_registryDirty) {
            m_registryDirty = false;
            lock.unlock();
            refresh(); // posts what changed
            lock.lock();
            continue;
        }
        const auto notification = m_notifications.front();
        m_notifications.pop_front();
        QVector<Listener> due;
        for (const Listener &entry : qAsConst(m_listeners)) {
            if (entry.object == notification.first && entry.selector == notification.second)
                due.append(entry);
        }
        if (due.isEmpty())
            continue;
        // The due listeners are copied under the lock and called without it; m_dispatching lets
        // removePropertyListener wait until they return.
        m_dispatching = true;
        lock.unlock();
        // Each call reports one address: the posted selector, global scope, element 0.
        const AudioPropertyAddress address { notification.second, kScopeGlobal, 0 };
        for (const Listener &entry : qAsConst(due))
            entry.listener(notification.first, 1, &address, entry.data);
        lock.lock();
        m_dispatching = false;
        m_idleCv.notify_all();
    }
}

// Returns a shared copy, so the unit outlives its removal from m_units while the caller holds it.
std::shared_ptr<PulseAudioSystem::Unit> PulseAudioSystem::unitOf(AudioUnitID id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_units.find(id);
    return found == m_units.end() ? nullptr : found->second;
}

// Unit ids only increase, so a disposed id is never given out again.
int PulseAudioSystem::newUnit(AudioUnitID &id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto unit = std::make_shared<Unit>();
    unit->id = m_nextUnit++;
    m_units[unit->id] = unit;
    id = unit->id;
    return 0;
}

// The unit leaves m_units under the lock; the stream is stopped after the lock is released.
int PulseAudioSystem::disposeUnit(AudioUnitID id)
{
    std::shared_ptr<Unit> unit;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_units.find(id);
        if (found == m_units.end())
            return -1;
        unit = found->second;
        m_units.erase(found);
    }
    // Not under m_mutex: the loop thread can sit in onServerEvent, waiting for m_mutex while
    // holding the loop lock, so taking the loop lock under m_mutex could deadlock.
    stopStream(*unit);
    return 0;
}

// Allowed only before initializeUnit. Element 1 in input scope is recording and element 0 in
// output scope is playback; any other pair fails. Output starts on and input off, so a recorder
// enables input and disables output, because initializeUnit wants exactly one of the two.
int PulseAudioSystem::setUnitEnableIO(AudioUnitID id, AudioScope scope, quint32 element, bool enable)
{
    std::shared_ptr<Unit> unit = unitOf(id);
    if (!unit || unit->initialized)
        return -1;
    if (scope == kScopeInput && element == 1)
        unit->input = enable;
    else if (scope == kScopeOutput && element == 0)
        unit->output = enable;
    else
        return -1;
    return 0;
}

int PulseAudioSystem::setUnitDevice(AudioUnitID id, AudioObjectID device)
{
    // unitOf takes m_mutex itself, so it runs before the lock here; std::mutex is not recursive.
    // The same order appears in initializeUnit and unitFormat.
    std::shared_ptr<Unit> unit = unitOf(id);
    std::lock_guard<std::mutex> lock(m_mutex);
    const Device *found = deviceLocked(device);
    if (!unit || unit->initialized || !found || !found->alive)
        return -1;
    unit->device = device;
    // A client format set for the old device is discarded, so format reads fall back to the new
    // device's side.
    unit->clientSet = false;
    return 0;
}

int PulseAudioSystem::initializeUnit(AudioUnitID id)
{
    std::shared_ptr<Unit> unit = unitOf(id);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!unit)
        return -1;
    // Validates the chosen device and direction against the current map; failures leave the unit
    // uninitialized.
    const Device *device = deviceLocked(unit->device);
    // One direction per unit: a record stream or a playback stream.
    if (!device || !device->alive || unit->input == unit->output)
        return -1;
    if (unit->input ? !device->hasSource : !device->hasSink)
        return -1;
    unit->initialized = true;
    return 0;
}

int PulseAudioSystem::uninitializeUnit(AudioUnitID id)
{
    std::shared_ptr<Unit> unit = unitOf(id);
    if (!unit)
        return -1;
    stopStream(*unit);
    unit->initialized = false;
    return 0;
}

int PulseAudioSystem::unitFormat(AudioUnitID id, AudioScope scope, quint32 element, AudioStreamBasicDescription &format)
{
    std::shared_ptr<Unit> unit = unitOf(id);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!unit)
        return -1;
    const Device *device = deviceLocked(unit->device);
    if (!device || element > 1)
        return -1;
    const bool input = element == 1;
    if (input ? !device->hasSource : !device->hasSink)
        return -1;
    // The device's side: input scope of the input bus, output scope of the output bus.
    const bool deviceSide = (input && scope == kScopeInput) || (!input && scope == kScopeOutput);
    // The client side reports the set format only when one exists for the unit's own direction;
    // otherwise it reports the device's default float format. For example, element 1 in output
    // scope on a recorder with a 48000 Hz mono client format returns that format.
    if (deviceSide || !unit->clientSet || unit->input != input)
        format = deviceSideLocked(*device, input);
    else
        format = unit->client;
    return 0;
}

// Only the client side of the unit's own direction can be set: output scope of element 1 for a
// recorder, input scope of element 0 for a player. initialized is not checked, so a change after
// initializeUnit still reaches the next startUnit.
int PulseAudioSystem::setUnitFormat(
    AudioUnitID id, AudioScope scope, quint32 element, const AudioStreamBasicDescription &format)
{
    std::shared_ptr<Unit> unit = unitOf(id);
    if (!unit || element > 1)
        return -1;
    const bool input = element == 1;
    const bool clientSide = (input && scope == kScopeOutput) || (!input && scope == kScopeInput);
    // The streams move 32-bit float, one buffer per channel, at most the server's channel count.
    if (!clientSide || input != unit->input || !(format.mFormatFlags & kFormatIsFloat)
        || !(format.mFormatFlags & kFormatIsNonInterleaved) || format.mBitsPerChannel != 32
        || format.mChannelsPerFrame == 0 || format.mChannelsPerFrame > PA_CHANNELS_MAX
        || !(format.mSampleRate >= 8000 && format.mSampleRate <= PA_RATE_MAX))
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    unit->client = format;
    // Forced to 4 whatever the caller passed, since each buffer carries one channel.
    unit->client.mBytesPerFrame = 4;
    unit->clientSet = true;
    return 0;
}

int PulseAudioSystem::unitFrameSizeRange(AudioUnitID id, quint32 &minimum, quint32 &maximum)
{
    if (!unitOf(id))
        return -1;
    minimum = kMinimumFrames;
    maximum = kMaximumFrames;
    return 0;
}

int PulseAudioSystem::unitFrameSize(AudioUnitID id, quint32 &frames)
{
    std::shared_ptr<Unit> unit = unitOf(id);
    if (!unit)
        return -1;
    frames = unit->frames;
    return 0;
}

int PulseAudioSystem::setUnitFrameSize(AudioUnitID id, quint32 frames)
{
    std::shared_ptr<Unit> unit = unitOf(id);
    // Refused while a stream exists, because its buffers and server attributes were sized for the
    // old frame count.
    if (!unit || unit->stream || frames < kMinimumFrames || frames > kMaximumFrames)
        return -1;
    unit->frames = frames;
    return 0;
}

int PulseAudioSystem::setUnitInputCallback(AudioUnitID id, AudioRenderCallback callback, void *context)
{
    std::shared_ptr<Unit> unit = unitOf(id);
    // Refused while streaming, because the loop thread reads the callback and context without a
    // lock.
    if (!unit || unit->stream)
        return -1;
    unit->inputCallback = callback;
    unit->inputContext = context;
    return 0;
}

int PulseAudioSystem::setUnitRenderCallback(AudioUnitID id, AudioRenderCallback callback, void *context)
{
    std::shared_ptr<Unit> unit = unitOf(id);
    if (!unit || unit->stream)
        return -1;
    unit->renderCallback = callback;
    unit->renderContext = context;
    return 0;
}

namespace {
// Runs on the loop thread for each server request. Each pass zeroes the channel buffers, asks the
// render callback for one block on bus 0, interleaves it and writes it. A request that is not a
// multiple of the block size is rounded up: with 512 frames in stereo a block is 4096 bytes, so a
// request for 6000 bytes writes two blocks, 8192 bytes.
void writeCallback(pa_stream *stream, size_t bytes, void *data)
{
    auto *unit = static_cast<PulseAudioSystem::Unit *>(data);
    const quint32 channels = unit->channels;
    const size_t block = size_t(unit->frames) * channels * sizeof(float);
    // Whole blocks only: the render callback's ring math counts in blocks.
    for (size_t written = 0; written < bytes; written += block) {
        // Zeroed first, so channels the callback leaves untouched play silence.
        for (int c = 0; c < unit->blocks.mBuffers.size(); ++c)
            std::memset(unit->blocks.mBuffers[c].mData, 0, unit->blocks.mBuffers[c].mDataByteSize);
        quint32 flags = 0;
        AudioTimeStamp stamp;
        stamp.mSampleTime = unit->sampleTime;
        stamp.mHostTimeNs = nowNs();
        unit->renderCallback(unit->renderContext, &flags, &stamp, 0, unit->frames, &unit->blocks);
        // Sample f of channel c goes to index f * channels + c; in stereo, frame 3 of channel 1
        // lands at 7.
        for (quint32 c = 0; c < channels; ++c) {
            const float *from = static_cast<const float *>(unit->blocks.mBuffers[int(c)].mData);
            for (quint32 f = 0; f < unit->frames; ++f)
                unit->interleaved[f * channels + c] = from[f];
        }
        // Always right after the last block: through an underrun the server holds its read
        // position and fills up again before it plays on, so nothing written is skipped,
        // while a seek to the read position would overwrite the blocks written since.
        pa_stream_write(stream, unit->interleaved.data(), block, nullptr, 0, PA_SEEK_RELATIVE);
        unit->sampleTime += unit->frames;
    }
}

// Logs only for streams returned from startUnit before the server answered; failures during
// startUnit's own wait are reported there.
void stateCallback(pa_stream *stream, void *data)
{
    auto *unit = static_cast<PulseAudioSystem::Unit *>(data);
    if (unit->startedLate && pa_stream_get_state(stream) == PA_STREAM_FAILED)
        qWarning() << "[PulseAudioSystem] the sound server refused a stream late:"
                   << pa_strerror(pa_context_errno(pa_stream_get_context(stream)));
}

// Drains every readable fragment into captured, then hands out whole blocks, calling the input
// callback once per block with t_capturing set so renderUnit can copy from readOffset. Samples
// short of a block wait for the next call. With 512 frames in stereo a block is 1024 samples, so
// 2500 captured samples give two callbacks and leave 452.
void readCallback(pa_stream *stream, size_t, void *data)
{
    auto *unit = static_cast<PulseAudioSystem::Unit *>(data);
    while (pa_stream_readable_size(stream) > 0) {
        const void *bytes = nullptr;
        size_t length = 0;
        // A failed peek or an empty fragment ends the drain instead of spinning on it.
        if (pa_stream_peek(stream, &bytes, &length) < 0 || length == 0)
            break;
        // Bytes become samples because the stream format is 32-bit float.
        const size_t samples = length / sizeof(float);
        if (bytes) {
            const float *from = static_cast<const float *>(bytes);
            unit->captured.insert(unit->captured.end(), from, from + samples);
        } else {
            unit->captured.insert(unit->captured.end(), samples, 0.0f); // a hole: silence keeps the timing
        }
        // Dropped only after copying, holes included, so the server can reuse the fragment.
        pa_stream_drop(stream);
    }
    const size_t block = size_t(unit->frames) * unit->channels;
    while (unit->captured.size() - unit->readOffset >= block) {
        quint32 flags = 0;
        AudioTimeStamp stamp;
        stamp.mSampleTime = unit->sampleTime;
        stamp.mHostTimeNs = nowNs();
        // Cleared right after the callback, so renderUnit called at any other time finds no unit
        // and fails.
        t_capturing = unit;
        unit->inputCallback(unit->inputContext, &flags, &stamp, 1, unit->frames, nullptr);
        t_capturing = nullptr;
        unit->readOffset += block;
        unit->sampleTime += unit->frames;
    }
    // Only the consumed prefix is removed; the remainder moves to the front for the next callback.
    unit->captured.erase(unit->captured.begin(), unit->captured.begin() + std::ptrdiff_t(unit->readOffset));
    unit->readOffset = 0;
}
} // namespace

// Requires initializeUnit and the callback for the unit's direction; while a stream exists,
// further calls return 0 and change nothing.
int PulseAudioSystem::startUnit(AudioUnitID id)
{
    std::shared_ptr<Unit> unit = unitOf(id);
    if (!unit || !unit->initialized || !isAvailable())
        return -1;
    // Checked before the callback requirement, so a unit already streaming reports success.
    if (unit->stream)
        return 0;
    if (unit->input ? !unit->inputCallback : !unit->renderCallback)
        return -1;
    QByteArray endpoint;
    pa_sample_spec spec {};
    pa_channel_map map {};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Device *device = deviceLocked(unit->device);
        if (!device || !device->alive)
            return -1;
        const Endpoint &side = unit->input ? device->source : device->sink;
        // Without a client format the stream runs in the device's default float format.
        const AudioStreamBasicDescription client
            = unit->clientSet ? unit->client : deviceSideLocked(*device, unit->input);
        endpoint = side.name.toUtf8();
        spec.format = PA_SAMPLE_FLOAT32NE;
        spec.rate = quint32(client.mSampleRate);
        // With a 48000 Hz stereo client format this gives FLOAT32NE at 48000 with 2 channels, so a
        // block is 512 × 8 = 4096 bytes.
        spec.channels = quint8(client.mChannelsPerFrame);
        // The device's own channel map: the server then moves channel n to channel n.
        if (side.map.channels == spec.channels)
            map = side.map;
        else
            pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_AUX);
    }
    // Rejects, for instance, a channel count of zero.
    if (!pa_sample_spec_valid(&spec))
        return -1;
    // Buffers are sized here for this stream's frames and channels; this is why the frame size and
    // callbacks are locked while a stream exists.
    unit->channels = spec.channels;
    unit->captured.clear();
    // Room for eight blocks; this reserves capacity only, so captured grows further if needed.
    unit->captured.reserve(size_t(unit->frames) * spec.channels * 8);
    unit->readOffset = 0;
    unit->interleaved.assign(size_t(unit->frames) * spec.channels, 0.0f);
    unit->blocks.mBuffers.resize(int(spec.channels));
    unit->blocks.storage.resize(int(spec.channels));
    for (int c = 0; c < int(spec.channels); ++c) {
        unit->blocks.storage[c] = QByteArray(int(unit->frames * sizeof(float)), '\0');
        unit->blocks.mBuffers[c].mNumberChannels = 1;
        unit->blocks.mBuffers[c].mDataByteSize = unit->frames * sizeof(float);
        unit->blocks.mBuffers[c].mData = unit->blocks.storage[c].data();
    }
    unit->sampleTime = 0;

    // Bytes per block, frames times the frame size; tlength, minreq and fragsize below are all
    // counted in it.
    const quint32 block = unit->frames * quint32(pa_frame_size(&spec));
    pa_buffer_attr attributes;
    // The value -1 lets the server choose the maximum queue length.
    attributes.maxlength = quint32(-1);
    attributes.prebuf = quint32(-1); // after an underrun the server waits for a full queue again
    // Four blocks queued for playback (two run dry on a busy machine), one block per record fragment.
    attributes.tlength = 4 * block;
    attributes.minreq = block;
    attributes.fragsize = block;
    // DONT_MOVE keeps the stream on the chosen device, NO_REMIX_CHANNELS keeps the server from
    // remixing between channel layouts, and ADJUST_LATENCY lets the server set the device latency
    // from the requested buffer sizes.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE | PA_STREAM_NO_REMIX_CHANNELS);

    // The stream is created and its callbacks attached under the loop lock, so no callback runs
    // before unit->stream is set.
    pa_threaded_mainloop_lock(m_loop);
    pa_stream *stream = pa_stream_new(m_context, unit->input ? "OrvelHub capture" : "OrvelHub playback", &spec, &map);
    int rc = -1;
    unit->startedLate = false;
    if (stream) {
        // The callbacks receive the raw unit pointer; stopStream removes them before any owner
        // drops the unit.
        pa_stream_set_state_callback(stream, stateCallback, unit.get());
        if (unit->input) {
            pa_stream_set_read_callback(stream, readCallback, unit.get());
            rc = pa_stream_connect_record(stream, endpoint.constData(), &attributes, flags);
        } else {
            pa_stream_set_write_callback(stream, writeCallback, unit.get());
            rc = pa_stream_connect_playback(stream, endpoint.constData(), &attributes, flags, nullptr, nullptr);
        }
    }
    // Stored even when the connect call failed, so stopStream below can release it.
    unit->stream = stream;
    pa_threaded_mainloop_unlock(m_loop);
    if (!stream)
        return -1;

    QElapsedTimer timer;
    timer.start();
    pa_stream_state_t state = PA_STREAM_CREATING;
    // Polls every 2 ms; a failed connect skips the wait and leaves state at CREATING, which then
    // counts as failure.
    while (rc == 0 && timer.elapsed() < m_waitMs) {
        pa_threaded_mainloop_lock(m_loop);
        state = pa_stream_get_state(stream);
        pa_threaded_mainloop_unlock(m_loop);
        if (state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The wait timed out while the stream was still being created.
    if (rc == 0 && state == PA_STREAM_CREATING) {
        // A server that has not answered yet (a loaded machine) has not refused: the stream
        // plays once it does, rather than never. A refusal then is logged.
        pa_threaded_mainloop_lock(m_loop);
        // Read once more under the lock, since the state may have moved after the last poll.
        state = pa_stream_get_state(stream);
        unit->startedLate = state == PA_STREAM_CREATING;
        pa_threaded_mainloop_unlock(m_loop);
        if (unit->startedLate) {
            qInfo() << "[PulseAudioSystem] the sound server has not answered yet: streaming"
                    << (unit->input ? "from" : "to") << endpoint << "starts when it does";
            // Success while the stream is not yet ready; stateCallback logs it if the server later
            // refuses.
            return 0;
        }
    }
    // Any state other than READY, a failed connect included, releases the stream and fails.
    if (state != PA_STREAM_READY) {
        qWarning() << "[PulseAudioSystem] cannot stream" << (unit->input ? "from" : "to") << endpoint;
        stopStream(*unit);
        return -1;
    }
    return 0;
}

// Does nothing when connect never created a loop. Calling it again does no harm, since a null
// stream is skipped. It must not be called with m_mutex held (see disposeUnit).
void PulseAudioSystem::stopStream(Unit &unit)
{
    if (!m_loop)
        return;
    // Under the loop's lock no callback of the stream runs; after this none will.
    pa_threaded_mainloop_lock(m_loop);
    // The callbacks are detached before the disconnect, so none runs against this unit afterwards.
    if (unit.stream) {
        pa_stream_set_state_callback(unit.stream, nullptr, nullptr);
        pa_stream_set_read_callback(unit.stream, nullptr, nullptr);
        pa_stream_set_write_callback(unit.stream, nullptr, nullptr);
        pa_stream_disconnect(unit.stream);
        pa_stream_unref(unit.stream);
        unit.stream = nullptr;
    }
    pa_threaded_mainloop_unlock(m_loop);
}

// The unit stays initialized; a later startUnit opens a new stream with fresh buffers and
// sampleTime back at 0.
int PulseAudioSystem::stopUnit(AudioUnitID id)
{
    std::shared_ptr<Unit> unit = unitOf(id);
    if (!unit)
        return -1;
    stopStream(*unit);
    return 0;
}

// Deinterleaves frames samples per channel from captured, starting at readOffset, into the
// caller's buffers. In stereo, buffer 0 gets the samples at readOffset + 0, 2, 4 and so on.
// Buffers beyond the stream's channel count are left untouched, and a buffer whose mData is null
// is skipped.
int PulseAudioSystem::renderUnit(
    AudioUnitID id, quint32 *, const AudioTimeStamp *, quint32 bus, quint32 frames, AudioBufferList *data)
{
    // Only from within the unit's own input callback, on the server's loop thread.
    Unit *unit = t_capturing;
    // frames no larger than the unit's block keeps every read inside the block that readCallback
    // has ensured is captured.
    if (!unit || unit->id != id || bus != 1 || !data || frames > unit->frames)
        return -1;
    const quint32 channels = unit->channels;
    const float *from = unit->captured.data() + unit->readOffset;
    for (quint32 c = 0; c < channels && int(c) < data->mBuffers.size(); ++c) {
        AudioBuffer &buffer = data->mBuffers[int(c)];
        auto *to = static_cast<float *>(buffer.mData);
        // A buffer shorter than frames receives only as many samples as fit.
        const quint32 count = qMin(frames, buffer.mDataByteSize / quint32(sizeof(float)));
        for (quint32 f = 0; to && f < count; ++f)
            to[f] = from[f * channels + c];
    }
    return 0;
}
