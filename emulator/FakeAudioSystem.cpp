/*
 * Simulates an audio hardware layer in process for tests: a registry of devices with input and
 * output streams, audio units bound to them, property listeners and injectable failures. Each
 * device has its own I/O thread that runs one cycle per buffer period, either on real time divided
 * by m_timeScale or, after setManualClock, once per tick that advance hands out. A cycle builds
 * the captured block (generator, loopback queue or silence), calls input callbacks, which pull
 * that block through renderUnit, then render callbacks, whose output goes to a sink or the played
 * record and into the loopback queue. Format changes queue notifications that a separate thread
 * delivers to listeners. m_mutex guards registry state, and each device's cycleMutex is held for a
 * whole cycle so stopUnit and takePlayed can wait out work in flight.
 */
#include "FakeAudioSystem.h"

#include "KdClock.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <pthread.h>

using namespace KdSdk;

namespace KdEmulator {

namespace {
// Side codes set by deviceOfStreamLocked and taken by physicalLocked and deviceSideLocked; any
// value other than kInputSide is treated as output there.
constexpr int kInputSide = 1;
constexpr int kOutputSide = 2;
// Bounds for device and unit frame sizes: setters refuse values outside 16 to 4096, and both range
// queries report them.
constexpr quint32 kMinFrames = 16;
constexpr quint32 kMaxFrames = 4096;
// Samples kept per channel in the played record: takePlayed returns at most this many, the newest,
// and runCycle lets the record grow to twice this before trimming.
constexpr int kPlayedCap = 48000 * 8;
// Longest loopback queue per channel; output appended past it drops the oldest samples, so input
// never lags output by more than this many samples.
constexpr int kLoopCap = 48000;
constexpr float kStaleMarker = 12345.0f; // what an output buffer holds before anyone wrote it
} // namespace

// The fields cycleInput, loop, played and inputFrame belong to the cycle and are touched under
// cycleMutex; the rest change under m_mutex, and spec is set once in addDevice.
struct FakeAudioSystem::Device {
    AudioObjectID id = 0;
    DeviceSpec spec;
    // Start from the spec and change afterwards only through applyRateLocked.
    double rate = 48000;
    quint32 bits = 24;
    // Frames per cycle; the period is frames / trueRate(), e.g. 512 frames at 48000 Hz is about
    // 10.67 ms.
    quint32 frames = 512;
    double clockRate = 0;
    bool alive = true;
    // Indexed directly by the scope value passed to mute and setMute.
    bool muted[3] = { false, false, false };
    Generator generator;
    Sink sink;
    QVector<QVector<float>> played;
    // One queue per channel up to the larger of the input and output counts; an output channel
    // feeds the input channel with the same number.
    QVector<std::deque<float>> loop;
    // This cycle's captured block per input channel, which renderUnit copies into a client's
    // buffers.
    QVector<QVector<float>> cycleInput;
    // Frames captured so far; it is the generator's frame argument base and the time stamp's
    // sample time.
    qint64 inputFrame = 0;
    // I/O thread
    std::thread thread;
    // Woken for stop, a started unit, a new tick or the switch to manual mode.
    std::condition_variable cv;
    // Held by runCycle for the whole cycle, so taking it means any cycle in flight has ended.
    std::mutex cycleMutex;
    bool stop = false;
    // Manual mode: cycles granted by advance and not yet run; the I/O thread decrements it after
    // each cycle and advance waits for 0, while done counts cycles run.
    int ticks = 0;
    int done = 0;
    // Manual-time due moment of the next cycle, kept as a double so periods that are not whole
    // nanoseconds do not accumulate error; only meaningful while scheduled is set.
    double dueNs = 0;
    bool scheduled = false;

    // Stream ids are the device id plus 1 for input or plus 2 for output, or 0 when the device has
    // no channels on that side; addDevice reserves all three ids either way.
    AudioObjectID inStream() const { return spec.inputChannels > 0 ? id + 1 : 0; }
    AudioObjectID outStream() const { return spec.outputChannels > 0 ? id + 2 : 0; }
    // Paces cycles only: with rate 48000 and clockRate 48048, 512-frame cycles come every ~10.656
    // ms instead of ~10.667 ms, while sampleRate still reports 48000.
    double trueRate() const { return clockRate > 0 ? clockRate : rate; }
};

// Registry fields change under m_mutex; outStorage and outList are used only inside runCycle of
// the bound device.
struct FakeAudioSystem::Unit {
    AudioUnitID id = 0;
    AudioObjectID device = 0;
    // Input starts off and output on; setUnitEnableIO may change them only before initializeUnit.
    bool enableInput = false;
    bool enableOutput = true;
    bool initialized = false;
    bool running = false;
    AudioRenderCallback inputCallback = nullptr;
    void *inputContext = nullptr;
    AudioRenderCallback renderCallback = nullptr;
    void *renderContext = nullptr;
    AudioStreamBasicDescription clientIn; // input scope, element 0: what the client plays
    AudioStreamBasicDescription clientOut; // output scope, element 1: what the client records
    bool clientInSet = false;
    bool clientOutSet = false;
    // Set by setUnitFrameSize, 0 meaning the device's size is reported; cycles always use the
    // device's frames, not this.
    quint32 frames = 0;
    // Per-channel render buffers handed to the render callback through outList; they persist
    // across cycles.
    QVector<QVector<float>> outStorage;
    AudioBufferList outList;
};

FakeAudioSystem::FakeAudioSystem()
{
    // The notifier's id lets removePropertyListener skip waiting on the dispatch lock when a
    // listener calls it, since that thread already holds the lock.
    m_notifier = std::thread([this] { notificationThread(); });
    m_notifierId = m_notifier.get_id();
}

FakeAudioSystem::~FakeAudioSystem()
{
    // Threads are collected under the lock but joined after it is released, because each I/O
    // thread and the notifier must take m_mutex to see the stop flags and return.
    std::vector<std::shared_ptr<Device>> devices;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (auto &entry : m_devices) {
            entry.second->stop = true;
            entry.second->cv.notify_all();
            devices.push_back(entry.second);
        }
        m_devices.clear();
    }
    m_notifyCv.notify_all();
    for (auto &device : devices) {
        if (device->thread.joinable())
            device->thread.join();
    }
    if (m_notifier.joinable())
        m_notifier.join();
}

// ---- registry management --------------------------------------------------

AudioObjectID FakeAudioSystem::addDevice(const DeviceSpec &spec)
{
    auto device = std::make_shared<Device>();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Ids advance in steps of three, e.g. a device given 10 has streams 11 and 12 and the next
        // device gets 13.
        device->id = m_nextId;
        m_nextId += 3; // device, input stream, output stream
        device->spec = spec;
        device->rate = spec.sampleRate;
        device->bits = spec.bitsPerChannel;
        device->frames = spec.bufferFrameSize;
        device->played.resize(spec.outputChannels);
        // Sized to the larger count so runCycle can index loop by either input or output channel;
        // runCycle still checks the bounds.
        device->loop.resize(qMax(spec.inputChannels, spec.outputChannels));
        m_devices[device->id] = device;
        // Started while m_mutex is held; the thread's first step takes m_mutex, so it cannot run
        // until the device is fully registered.
        device->thread = std::thread([this, device] { ioThread(device); });
    }
    return device->id;
}

bool FakeAudioSystem::removeDevice(AudioObjectID id)
{
    std::shared_ptr<Device> device;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_devices.find(id);
        if (it == m_devices.end())
            return false;
        device = it->second;
        m_devices.erase(it);
        // Units bound to the device stop but stay bound; the conductor is woken so a pending
        // advance stops waiting for ticks this thread will never run.
        device->alive = false;
        device->stop = true;
        for (auto &unit : m_units) {
            if (unit.second->device == id)
                unit.second->running = false;
        }
        device->cv.notify_all();
        m_conductorCv.notify_all();
    }
    // Joined outside m_mutex since the thread needs it to exit, and not joined when called on the
    // device's own I/O thread, which cannot join itself.
    if (device->thread.joinable() && device->thread.get_id() != std::this_thread::get_id())
        device->thread.join();
    return true;
}

// Linear search by uid; returns the first match, or 0 when none matches.
AudioObjectID FakeAudioSystem::findDevice(const QString &uid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &entry : m_devices) {
        if (entry.second->spec.uid == uid)
            return entry.first;
    }
    return 0;
}

AudioObjectID FakeAudioSystem::streamOf(AudioObjectID id, AudioScope scope) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = deviceLocked(id);
    if (!device)
        return 0;
    return scope == kScopeInput ? device->inStream() : device->outStream();
}

double FakeAudioSystem::sampleRate(AudioObjectID id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = deviceLocked(id);
    return device ? device->rate : 0;
}

void FakeAudioSystem::setSampleRateFromOutside(AudioObjectID id, double rate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = deviceLocked(id);
    if (device)
        applyRateLocked(*device, rate, device->bits);
}

void FakeAudioSystem::setInputGenerator(AudioObjectID id, Generator generator)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (auto device = deviceLocked(id))
        device->generator = std::move(generator);
}

void FakeAudioSystem::setOutputSink(AudioObjectID id, Sink sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (auto device = deviceLocked(id))
        device->sink = std::move(sink);
}

QVector<QVector<float>> FakeAudioSystem::takePlayed(AudioObjectID id)
{
    std::shared_ptr<Device> device;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        device = deviceLocked(id);
    }
    if (!device)
        return {};
    // The I/O thread appends under the cycle lock.
    std::lock_guard<std::mutex> cycle(device->cycleMutex);
    QVector<QVector<float>> played = device->played;
    for (auto &channel : device->played)
        channel.clear();
    // Between trims the record can hold up to twice kPlayedCap; the copy is cut to the newest
    // kPlayedCap samples per channel.
    for (auto &channel : played) {
        if (channel.size() > kPlayedCap)
            channel.remove(0, channel.size() - kPlayedCap);
    }
    return played;
}

void FakeAudioSystem::setKeepPlayed(bool keep)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keepPlayed = keep;
}

void FakeAudioSystem::setClockRate(AudioObjectID id, double hz)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (auto device = deviceLocked(id))
        device->clockRate = hz;
}

// Device 0 makes the failure apply to every device (see failingLocked); removing first keeps each
// device in a list at most once.
void FakeAudioSystem::setFailure(Failure failure, AudioObjectID device, bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QVector<AudioObjectID> &list = m_failures[failure];
    list.removeAll(device);
    if (on)
        list.append(device);
}

void FakeAudioSystem::setTimeScale(double scale)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A non-positive scale falls back to 1.0; ioThread divides real-time periods by it, so 2.0
    // runs cycles twice as often.
    m_timeScale = scale > 0 ? scale : 1.0;
}

// Each I/O thread is woken so one waiting on a real-time deadline sees m_manual and switches to
// waiting for ticks from advance.
void FakeAudioSystem::setManualClock(TestClock *clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_manual = true;
    m_clock = clock;
    for (auto &entry : m_devices)
        entry.second->cv.notify_all();
}

int FakeAudioSystem::unitCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_units.size());
}

int FakeAudioSystem::runningUnitCount(AudioObjectID device) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = 0;
    for (const auto &unit : m_units)
        count += unit.second->running && (!device || unit.second->device == device);
    return count;
}

int FakeAudioSystem::listenerCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listeners.size();
}

int FakeAudioSystem::physicalFormatWrites() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_formatWrites;
}

// ---- helpers (m_mutex held) -----------------------------------------------

std::shared_ptr<FakeAudioSystem::Device> FakeAudioSystem::deviceLocked(AudioObjectID id) const
{
    auto it = m_devices.find(id);
    return it == m_devices.end() ? nullptr : it->second;
}

// Linear search over devices; stream 0 never matches, and *side is written only when a device is
// found.
std::shared_ptr<FakeAudioSystem::Device> FakeAudioSystem::deviceOfStreamLocked(AudioObjectID stream, int *side) const
{
    for (const auto &entry : m_devices) {
        const Device &device = *entry.second;
        if (stream && stream == device.inStream()) {
            *side = kInputSide;
            return entry.second;
        }
        if (stream && stream == device.outStream()) {
            *side = kOutputSide;
            return entry.second;
        }
    }
    return nullptr;
}

std::shared_ptr<FakeAudioSystem::Unit> FakeAudioSystem::unitLocked(AudioUnitID id) const
{
    auto it = m_units.find(id);
    return it == m_units.end() ? nullptr : it->second;
}

bool FakeAudioSystem::failingLocked(Failure failure, AudioObjectID device) const
{
    const auto it = m_failures.constFind(failure);
    if (it == m_failures.constEnd())
        return false;
    // A list containing 0 fails every device, including calls such as newUnit that pass device 0;
    // otherwise only listed devices fail.
    return it->contains(0) || (device && it->contains(device));
}

bool FakeAudioSystem::hasRunningLocked(const Device &device) const
{
    for (const auto &unit : m_units) {
        if (unit.second->running && unit.second->device == device.id)
            return true;
    }
    return false;
}

// Interleaved, with the float flag only for float specs; bytes per frame is channels × bits / 8,
// e.g. 2 channels at 24 bits gives 6.
AudioStreamBasicDescription FakeAudioSystem::physicalLocked(const Device &device, int side) const
{
    AudioStreamBasicDescription format;
    format.mSampleRate = device.rate;
    format.mFormatFlags = device.spec.isFloat ? quint32(kFormatIsFloat) : 0u;
    format.mBitsPerChannel = device.bits;
    format.mChannelsPerFrame = quint32(side == kInputSide ? device.spec.inputChannels : device.spec.outputChannels);
    format.mBytesPerFrame = format.mChannelsPerFrame * device.bits / 8;
    return format;
}

// The unit-facing side is 32-bit float non-interleaved, one channel per buffer and 4 bytes per
// frame whatever the physical depth.
AudioStreamBasicDescription FakeAudioSystem::deviceSideLocked(const Device &device, int side) const
{
    AudioStreamBasicDescription format;
    format.mSampleRate = device.rate;
    format.mFormatFlags = kFormatIsFloat | kFormatIsNonInterleaved;
    format.mBitsPerChannel = 32;
    format.mBytesPerFrame = 4;
    format.mChannelsPerFrame = quint32(side == kInputSide ? device.spec.inputChannels : device.spec.outputChannels);
    return format;
}

void FakeAudioSystem::applyRateLocked(Device &device, double rate, quint32 bits)
{
    // Nothing changes and nothing is notified when rate and depth are already these; otherwise the
    // device is unscheduled so advance starts its period afresh from the current time.
    if (device.rate == rate && device.bits == bits)
        return;
    device.rate = rate;
    device.bits = bits;
    device.scheduled = false;
    for (AudioObjectID stream : { device.inStream(), device.outStream() }) {
        if (stream)
            m_notifications.push_back({ stream, { kSelectorPhysicalFormat, kScopeGlobal, 0 } });
    }
    m_notifyCv.notify_all();
}

void FakeAudioSystem::scheduleLocked(Device &device)
{
    // The first cycle after scheduling comes one full period after m_now.
    device.dueNs = double(m_now) + double(device.frames) * 1e9 / device.trueRate();
    device.scheduled = true;
}

// ---- I/O ------------------------------------------------------------------

void FakeAudioSystem::advance(qint64 ns)
{
    // Runs each due cycle in time order: it finds the earliest due time among devices with a
    // running unit, grants one tick to every device due at exactly that time, waits until those
    // cycles finish, and repeats. Only the manual branch of ioThread consumes ticks, so this
    // relies on setManualClock having been called.
    std::unique_lock<std::mutex> lock(m_mutex);
    const qint64 target = m_now + ns;
    for (;;) {
        std::vector<std::shared_ptr<Device>> due;
        double next = 0;
        for (auto &entry : m_devices) {
            Device &device = *entry.second;
            // A device with no running unit is unscheduled, so a unit started later gets its first
            // cycle one period after that moment.
            if (!hasRunningLocked(device)) {
                device.scheduled = false;
                continue;
            }
            if (!device.scheduled)
                scheduleLocked(device);
            // next holds the earliest due time and due all devices sharing it; a strictly earlier
            // device clears the list.
            if (due.empty() || device.dueNs < next) {
                due.clear();
                next = device.dueNs;
            }
            if (device.dueNs == next)
                due.push_back(entry.second);
        }
        // Example: 512 frames at 48000 Hz with cycles due at +10.67 ms and +21.33 ms; advance(25
        // ms) runs two cycles and ends at +25 ms, since the third, at +32 ms, is past target.
        const qint64 step = due.empty() ? target : qint64(std::llround(next));
        if (due.empty() || step > target) {
            if (m_clock)
                m_clock->advanceNs(target - m_now);
            m_now = target;
            return;
        }
        if (m_clock)
            m_clock->advanceNs(step - m_now);
        // Manual time never moves backward, even when a rounded due time lies before m_now.
        m_now = qMax(m_now, step);
        for (auto &device : due) {
            // The period is added to the unrounded due time, not to step, so fractional periods do
            // not drift.
            device->dueNs += double(device->frames) * 1e9 / device->trueRate();
            device->ticks++;
            device->cv.notify_all();
        }
        // Waits until each granted tick is consumed; a stopped device counts as done so a removal
        // cannot leave advance waiting.
        m_conductorCv.wait(lock, [&] {
            for (auto &device : due) {
                if (device->ticks > 0 && !device->stop)
                    return false;
            }
            return true;
        });
    }
}

void FakeAudioSystem::ioThread(std::shared_ptr<Device> device)
{
    pthread_setname_np(pthread_self(), "FakeAudioIO"); // apart from the program's own threads in /proc
    using Clock = std::chrono::steady_clock;
    // Real-time cycle n is due at start plus n periods, so the time a cycle takes does not push
    // later cycles back.
    Clock::time_point start = Clock::now();
    qint64 cycles = 0;
    // m_mutex is held except while a cycle runs, since runCycle takes it itself and callbacks may
    // call methods that lock it.
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!device->stop) {
        if (m_manual) {
            device->cv.wait(lock, [&] { return device->stop || device->ticks > 0; });
            if (device->stop)
                break;
            lock.unlock();
            runCycle(*device);
            lock.lock();
            device->ticks--;
            device->done++;
            m_conductorCv.notify_all();
            continue;
        }
        // With no running unit the thread polls every 50 ms or wakes on notify, and restarts its
        // schedule so the first cycle after startUnit comes one period later.
        if (!hasRunningLocked(*device)) {
            device->cv.wait_for(lock, std::chrono::milliseconds(50));
            start = Clock::now();
            cycles = 0;
            continue;
        }
        // Recomputed each pass so rate, frame-size and time-scale changes apply; e.g. 512 frames
        // at 48000 Hz with scale 4 gives about 2.67 ms.
        const double periodNs = double(device->frames) * 1e9 / device->trueRate() / m_timeScale;
        const auto due = start + std::chrono::nanoseconds(qint64(periodNs * double(cycles + 1)));
        // True only if stop or manual mode came first; the loop then rechecks without running a
        // cycle.
        if (device->cv.wait_until(lock, due, [&] { return device->stop || m_manual; }))
            continue;
        ++cycles;
        lock.unlock();
        runCycle(*device);
        lock.lock();
    }
}

void FakeAudioSystem::runCycle(Device &device)
{
    // Registry state is copied under m_mutex below so the callbacks run with m_mutex free; a unit
    // stopped after the copy still gets this cycle's callbacks, and stopUnit waits for the cycle
    // to end.
    std::lock_guard<std::mutex> cycle(device.cycleMutex);
    std::vector<std::shared_ptr<Unit>> units;
    quint32 frames = 0;
    Generator generator;
    Sink sink;
    bool keepPlayed = true;
    AudioTimeStamp stamp;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        keepPlayed = m_keepPlayed;
        for (auto &unit : m_units) {
            if (unit.second->running && unit.second->device == device.id)
                units.push_back(unit.second);
        }
        frames = device.frames;
        generator = device.generator;
        sink = device.sink;
        // Manual time in manual mode, otherwise the process clock.
        stamp.mHostTimeNs = m_manual ? m_now : KdClock::instance()->nowNs();
    }
    if (units.empty() || frames == 0)
        return;
    // The sample time is the block's first frame, e.g. 0, then 512, then 1024 for 512-frame
    // cycles.
    stamp.mSampleTime = double(device.inputFrame);

    // The captured block of this cycle: a generator, what was played into a
    // loopback device, or silence.
    const int inputs = device.spec.inputChannels;
    device.cycleInput.resize(inputs);
    for (int channel = 0; channel < inputs; ++channel) {
        QVector<float> &block = device.cycleInput[channel];
        block.resize(int(frames));
        for (int frame = 0; frame < int(frames); ++frame) {
            float value = 0;
            // A generator takes precedence over loopback; a loopback channel that runs out of
            // queued samples yields silence for the rest of the block.
            if (generator) {
                value = generator(channel, device.inputFrame + frame);
            } else if (device.spec.loopback && channel < device.loop.size() && !device.loop[channel].empty()) {
                value = device.loop[channel].front();
                device.loop[channel].pop_front();
            }
            block[frame] = value;
        }
    }
    device.inputFrame += frames;

    // Input callbacks get bus 1 and a null buffer list; they can pull the block through
    // renderUnit, which reads cycleInput.
    for (auto &unit : units) {
        if (unit->enableInput && unit->inputCallback) {
            quint32 flags = 0;
            unit->inputCallback(unit->inputContext, &flags, &stamp, 1, frames, nullptr);
        }
    }
    for (auto &unit : units) {
        // Only output-only units render: a unit with input enabled gets no render callback even
        // when output is enabled too.
        if (unit->enableInput || !unit->enableOutput || !unit->renderCallback)
            continue;
        // The client play format sets the buffer count; startUnit defaults it to the device's
        // output channel count.
        const int channels = int(unit->clientIn.mChannelsPerFrame);
        // The buffers persist between cycles, so whatever a client leaves unwritten
        // is played again, as a real device would.
        if (unit->outStorage.size() != channels)
            unit->outStorage.resize(channels);
        unit->outList.mBuffers.resize(channels);
        for (int channel = 0; channel < channels; ++channel) {
            QVector<float> &storage = unit->outStorage[channel];
            // Refilled with the marker only when the frame count changes, which includes the first
            // cycle.
            if (storage.size() != int(frames))
                storage.fill(kStaleMarker, int(frames));
            KdSdk::AudioBuffer &buffer = unit->outList.mBuffers[channel];
            buffer.mNumberChannels = 1;
            buffer.mDataByteSize = frames * 4;
            buffer.mData = storage.data();
        }
        quint32 flags = 0;
        unit->renderCallback(unit->renderContext, &flags, &stamp, 0, frames, &unit->outList);
        // Client channels beyond the device's outputs are rendered but dropped.
        const int playable = qMin(channels, device.spec.outputChannels);
        for (int channel = 0; channel < playable; ++channel) {
            const QVector<float> &samples = unit->outStorage[channel];
            // A sink replaces the played record, so keepPlayed matters only without one; loopback
            // is fed either way.
            if (sink) {
                sink(channel, samples.constData(), int(frames));
            } else if (keepPlayed) {
                QVector<float> &played = device.played[channel];
                played += samples;
                // Trimmed in batches: moving the whole kept span on every cycle cost more
                // than all the rest of the fake's work together.
                if (played.size() > 2 * kPlayedCap)
                    played.remove(0, played.size() - kPlayedCap);
            }
            if (device.spec.loopback && channel < device.loop.size()) {
                std::deque<float> &loop = device.loop[channel];
                loop.insert(loop.end(), samples.constBegin(), samples.constEnd());
                while (int(loop.size()) > kLoopCap)
                    loop.pop_front();
            }
        }
    }
}

// ---- notifications --------------------------------------------------------

void FakeAudioSystem::notificationThread()
{
    pthread_setname_np(pthread_self(), "FakeAudioNotify");
    // Each pass delivers one notification: it waits for the queue, takes m_dispatchMutex before
    // m_mutex, pops the front, copies the listeners for its object and selector, and calls them
    // with m_mutex released so they may add or remove listeners.
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_notifyCv.wait(lock, [this] { return m_stopping || !m_notifications.empty(); });
            if (m_stopping)
                return;
        }
        // Holding the dispatch lock from the snapshot to the last call lets a
        // remover wait until its listener is no longer in use.
        std::unique_lock<std::mutex> dispatch(m_dispatchMutex);
        std::unique_lock<std::mutex> lock(m_mutex);
        // Stop is rechecked because it may have been set while this thread waited for the locks.
        if (m_stopping)
            return;
        if (m_notifications.empty())
            continue;
        const Notification notification = m_notifications.front();
        m_notifications.pop_front();
        QVector<Listener> targets;
        for (const Listener &listener : qAsConst(m_listeners)) {
            if (listener.object == notification.object && listener.selector == notification.address.mSelector)
                targets.append(listener);
        }
        // Popping and setting m_dispatching happen in one hold of m_mutex, so waitForNotifications
        // never sees an empty queue while a delivery is still unmarked.
        m_dispatching = true;
        lock.unlock();
        for (const Listener &listener : qAsConst(targets))
            listener.listener(notification.object, 1, &notification.address, listener.data);
        lock.lock();
        m_dispatching = false;
        m_idleCv.notify_all();
    }
}

void FakeAudioSystem::waitForNotifications()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns once the queue is empty and no delivery runs, or after 10 s, without telling which.
    m_idleCv.wait_for(lock, std::chrono::seconds(10), [this] { return m_notifications.empty() && !m_dispatching; });
}

int FakeAudioSystem::addPropertyListener(
    AudioObjectID object, const AudioPropertyAddress &address, AudioPropertyListener listener, void *data)
{
    // The address's scope and element are not stored, so a listener matches every notification for
    // its object and selector; a duplicate registration is stored again and called twice.
    if (!listener)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listeners.append({ object, address.mSelector, listener, data });
    return 0;
}

int FakeAudioSystem::removePropertyListener(
    AudioObjectID object, const AudioPropertyAddress &address, AudioPropertyListener listener, void *data)
{
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each matching entry is removed, duplicates included; the result says only whether any
        // was.
        for (int i = m_listeners.size() - 1; i >= 0; --i) {
            const Listener &entry = m_listeners[i];
            if (entry.object == object && entry.selector == address.mSelector && entry.listener == listener
                && entry.data == data) {
                m_listeners.remove(i);
                found = true;
            }
        }
    }
    // Wait for a dispatch that may still be calling it.
    if (std::this_thread::get_id() != m_notifierId)
        std::lock_guard<std::mutex> dispatch(m_dispatchMutex);
    return found ? 0 : -1;
}

// ---- registry properties --------------------------------------------------

int FakeAudioSystem::deviceList(QVector<AudioObjectID> &devices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    devices.clear();
    for (const auto &entry : m_devices)
        devices.append(entry.first);
    return 0;
}

int FakeAudioSystem::streamList(AudioObjectID id, AudioScope scope, QVector<AudioObjectID> &streams)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    streams.clear();
    auto device = deviceLocked(id);
    if (!device)
        return -1;
    // Input scope gives only the input stream, output scope only the output stream, and any other
    // scope both; a side without channels is left out.
    if (scope != kScopeOutput && device->inStream())
        streams.append(device->inStream());
    if (scope != kScopeInput && device->outStream())
        streams.append(device->outStream());
    return 0;
}

int FakeAudioSystem::stringProperty(AudioObjectID id, quint32 selector, QString &value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = deviceLocked(id);
    if (!device)
        return -1;
    switch (selector) {
    case kSelectorName:
        value = device->spec.name;
        return 0;
    case kSelectorDeviceUID:
        value = device->spec.uid;
        return 0;
    case kSelectorModelUID:
        value = device->spec.modelUid;
        return 0;
    default:
        return -1;
    }
}

int FakeAudioSystem::isAlive(AudioObjectID id, AudioScope, int &alive)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = deviceLocked(id);
    if (!device)
        return -1;
    alive = device->alive ? 1 : 0;
    return 0;
}

int FakeAudioSystem::bufferFrameSizeRange(AudioObjectID id, quint32 &minimum, quint32 &maximum)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!deviceLocked(id))
        return -1;
    minimum = kMinFrames;
    maximum = kMaxFrames;
    return 0;
}

int FakeAudioSystem::bufferFrameSize(AudioObjectID id, quint32 &frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = deviceLocked(id);
    if (!device)
        return -1;
    frames = device->frames;
    return 0;
}

int FakeAudioSystem::setBufferFrameSize(AudioObjectID id, quint32 frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = deviceLocked(id);
    // No rescheduling happens: a pending manual-mode due time keeps the old period and later ones
    // use the new.
    if (!device || frames < kMinFrames || frames > kMaxFrames)
        return -1;
    device->frames = frames;
    return 0;
}

int FakeAudioSystem::mute(AudioObjectID id, AudioScope scope, bool &mute)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = deviceLocked(id);
    if (!device)
        return -1;
    mute = device->muted[scope];
    return 0;
}

int FakeAudioSystem::setMute(AudioObjectID id, AudioScope scope, bool mute)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = deviceLocked(id);
    if (!device)
        return -1;
    device->muted[scope] = mute;
    return 0;
}

int FakeAudioSystem::physicalFormat(AudioObjectID stream, AudioStreamBasicDescription &format)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int side = 0;
    auto device = deviceOfStreamLocked(stream, &side);
    if (!device || failingLocked(FailPhysicalFormat, device->id))
        return -1;
    format = physicalLocked(*device, side);
    return 0;
}

int FakeAudioSystem::setPhysicalFormat(AudioObjectID stream, const AudioStreamBasicDescription &format)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int side = 0;
    auto device = deviceOfStreamLocked(stream, &side);
    if (!device || failingLocked(FailSetPhysicalFormat, device->id))
        return -1;
    const AudioStreamBasicDescription current = physicalLocked(*device, side);
    // Rate and depth must each be in the spec's lists and the channel count must equal the
    // stream's current one; format flags are not compared.
    if (!device->spec.rates.contains(format.mSampleRate) || !device->spec.bitDepths.contains(format.mBitsPerChannel)
        || format.mChannelsPerFrame != current.mChannelsPerFrame)
        return -1;
    // Counted for each accepted write, including one that changes nothing and so queues no
    // notification.
    ++m_formatWrites;
    // A write on either stream sets rate and depth for the whole device.
    applyRateLocked(*device, format.mSampleRate, format.mBitsPerChannel);
    return 0;
}

int FakeAudioSystem::availablePhysicalFormats(AudioObjectID stream, QVector<AudioStreamRangedDescription> &formats)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int side = 0;
    auto device = deviceOfStreamLocked(stream, &side);
    if (!device)
        return -1;
    formats.clear();
    // The current channel count comes first, then each distinct extra count; entries are the
    // product of rates, depths and layouts, e.g. rates {44100, 48000}, depths {16, 24} and layouts
    // {2, 8} give 8 single-rate entries.
    QVector<int> layouts { side == kInputSide ? device->spec.inputChannels : device->spec.outputChannels };
    for (int layout : qAsConst(device->spec.channelLayouts)) {
        if (!layouts.contains(layout))
            layouts.append(layout);
    }
    for (double rate : qAsConst(device->spec.rates)) {
        for (quint32 bits : qAsConst(device->spec.bitDepths)) {
            for (int channels : qAsConst(layouts)) {
                AudioStreamRangedDescription ranged;
                ranged.mFormat = physicalLocked(*device, side);
                ranged.mFormat.mSampleRate = rate;
                ranged.mFormat.mBitsPerChannel = bits;
                ranged.mFormat.mChannelsPerFrame = quint32(channels);
                ranged.mFormat.mBytesPerFrame = quint32(channels) * bits / 8;
                ranged.mMinimum = ranged.mMaximum = rate;
                formats.append(ranged);
            }
        }
    }
    return 0;
}

// ---- units ----------------------------------------------------------------

int FakeAudioSystem::newUnit(AudioUnitID &id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only a failure set for device 0 can refuse this, since no device is passed; ids come from
    // m_nextUnit and are not reused.
    if (failingLocked(FailNewUnit, 0))
        return -1;
    auto unit = std::make_shared<Unit>();
    unit->id = m_nextUnit++;
    m_units[unit->id] = unit;
    id = unit->id;
    return 0;
}

int FakeAudioSystem::disposeUnit(AudioUnitID id)
{
    // Stopping first waits for a cycle in flight; the unit is erased whatever stopUnit returns.
    stopUnit(id);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_units.erase(id) ? 0 : -1;
}

int FakeAudioSystem::setUnitEnableIO(AudioUnitID id, AudioScope scope, quint32 element, bool enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto unit = unitLocked(id);
    if (!unit || unit->initialized)
        return -1;
    // Input is element 1 of input scope and output element 0 of output scope; other pairs are
    // refused.
    if (scope == kScopeInput && element == 1)
        unit->enableInput = enable;
    else if (scope == kScopeOutput && element == 0)
        unit->enableOutput = enable;
    else
        return -1;
    return 0;
}

int FakeAudioSystem::setUnitDevice(AudioUnitID id, AudioObjectID device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto unit = unitLocked(id);
    auto target = deviceLocked(device);
    if (!unit || !target || unit->running)
        return -1;
    // Checked against the enable flags at binding time, so setUnitEnableIO comes first: an input
    // unit needs input channels, an output-only unit output channels.
    if ((unit->enableInput && target->spec.inputChannels == 0)
        || (!unit->enableInput && unit->enableOutput && target->spec.outputChannels == 0))
        return -1;
    unit->device = device;
    return 0;
}

int FakeAudioSystem::initializeUnit(AudioUnitID id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto unit = unitLocked(id);
    // Requires a bound device that still exists; once initialized, the enable flags are locked.
    if (!unit || !deviceLocked(unit->device) || failingLocked(FailInitializeUnit, unit->device))
        return -1;
    unit->initialized = true;
    return 0;
}

int FakeAudioSystem::uninitializeUnit(AudioUnitID id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto unit = unitLocked(id);
    if (!unit)
        return -1;
    unit->initialized = false;
    return 0;
}

int FakeAudioSystem::unitFormat(AudioUnitID id, AudioScope scope, quint32 element, AudioStreamBasicDescription &format)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto unit = unitLocked(id);
    auto device = unit ? deviceLocked(unit->device) : nullptr;
    if (!device)
        return -1;
    // The client record side (output scope, element 1) defaults to the device input format and the
    // client play side (input scope, element 0) to the device output format.
    if (scope == kScopeInput && element == 1)
        format = deviceSideLocked(*device, kInputSide);
    else if (scope == kScopeOutput && element == 0)
        format = deviceSideLocked(*device, kOutputSide);
    else if (scope == kScopeOutput && element == 1)
        format = unit->clientOutSet ? unit->clientOut : deviceSideLocked(*device, kInputSide);
    else if (scope == kScopeInput && element == 0)
        format = unit->clientInSet ? unit->clientIn : deviceSideLocked(*device, kOutputSide);
    else
        return -1;
    return 0;
}

int FakeAudioSystem::setUnitFormat(
    AudioUnitID id, AudioScope scope, quint32 element, const AudioStreamBasicDescription &format)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto unit = unitLocked(id);
    if (!unit || unit->running || failingLocked(FailSetUnitFormat, unit->device))
        return -1;
    const quint32 wanted = kFormatIsFloat | kFormatIsNonInterleaved;
    // The rate is not compared with the device's, and no conversion happens.
    if ((format.mFormatFlags & wanted) != wanted || format.mBytesPerFrame != 4 || format.mChannelsPerFrame == 0
        || format.mSampleRate <= 0)
        return -1;
    if (scope == kScopeOutput && element == 1) {
        unit->clientOut = format;
        unit->clientOutSet = true;
    } else if (scope == kScopeInput && element == 0) {
        unit->clientIn = format;
        unit->clientInSet = true;
    } else {
        return -1; // the device side follows the device
    }
    return 0;
}

int FakeAudioSystem::unitFrameSizeRange(AudioUnitID id, quint32 &minimum, quint32 &maximum)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!unitLocked(id))
        return -1;
    minimum = kMinFrames;
    maximum = kMaxFrames;
    return 0;
}

int FakeAudioSystem::unitFrameSize(AudioUnitID id, quint32 &frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto unit = unitLocked(id);
    if (!unit)
        return -1;
    auto device = deviceLocked(unit->device);
    frames = unit->frames ? unit->frames : (device ? device->frames : 0);
    return 0;
}

int FakeAudioSystem::setUnitFrameSize(AudioUnitID id, quint32 frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto unit = unitLocked(id);
    if (!unit || frames < kMinFrames || frames > kMaxFrames)
        return -1;
    unit->frames = frames;
    return 0;
}

int FakeAudioSystem::setUnitInputCallback(AudioUnitID id, AudioRenderCallback callback, void *context)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto unit = unitLocked(id);
    if (!unit || unit->running)
        return -1;
    unit->inputCallback = callback;
    unit->inputContext = context;
    return 0;
}

int FakeAudioSystem::setUnitRenderCallback(AudioUnitID id, AudioRenderCallback callback, void *context)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto unit = unitLocked(id);
    if (!unit || unit->running)
        return -1;
    unit->renderCallback = callback;
    unit->renderContext = context;
    return 0;
}

int FakeAudioSystem::startUnit(AudioUnitID id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto unit = unitLocked(id);
    if (!unit || !unit->initialized || failingLocked(FailStartUnit, unit->device))
        return -1;
    auto device = deviceLocked(unit->device);
    if (!device)
        return -1;
    // Without a client play format the device output format is used, so runCycle renders one
    // buffer per device output channel.
    if (!unit->clientInSet)
        unit->clientIn = deviceSideLocked(*device, kOutputSide);
    unit->running = true;
    // Wakes a real-time I/O thread out of its idle 50 ms wait.
    device->cv.notify_all();
    return 0;
}

int FakeAudioSystem::stopUnit(AudioUnitID id)
{
    std::shared_ptr<Device> device;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto unit = unitLocked(id);
        if (!unit)
            return -1;
        // FailStopUnit applies only to a running unit, so stopping an existing stopped unit always
        // succeeds.
        if (unit->running && failingLocked(FailStopUnit, unit->device))
            return -1;
        unit->running = false;
        device = deviceLocked(unit->device);
    }
    // Wait for a cycle that may still be calling the unit's callback.
    if (device)
        std::lock_guard<std::mutex> cycle(device->cycleMutex);
    return 0;
}

int FakeAudioSystem::renderUnit(
    AudioUnitID id, quint32 *, const AudioTimeStamp *, quint32, quint32 frames, AudioBufferList *data)
{
    std::shared_ptr<Device> device;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto unit = unitLocked(id);
        // Only input-enabled units can pull; the flags, time stamp and bus arguments are ignored.
        if (!unit || !unit->enableInput || !data)
            return -1;
        device = deviceLocked(unit->device);
    }
    if (!device)
        return -1;
    // Called from the input callback on the device's own I/O thread.
    for (int channel = 0; channel < data->mBuffers.size(); ++channel) {
        KdSdk::AudioBuffer &buffer = data->mBuffers[channel];
        // Copies the least of frames, the buffer's room in floats and the block length; a channel
        // beyond the device's inputs is zeroed and a buffer without data or room is skipped.
        const int count = qMin(int(frames), int(buffer.mDataByteSize / 4));
        if (!buffer.mData || count <= 0)
            continue;
        if (channel < device->cycleInput.size())
            std::memcpy(buffer.mData, device->cycleInput[channel].constData(),
                size_t(qMin(count, device->cycleInput[channel].size())) * 4);
        else
            std::memset(buffer.mData, 0, size_t(count) * 4);
    }
    return 0;
}

} // namespace KdEmulator
