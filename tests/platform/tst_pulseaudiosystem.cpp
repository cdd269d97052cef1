#include "PulseFixture.h"

#include "AudioMixer.h"
#include "AudioSystem.h"
#include "VirtualDriverControl.h"
#include "platform/PulseAudioSystem.h"
#include "platform/PulseClient.h"
#include "platform/PulseVirtualDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace KdSdk;

namespace {
constexpr quint16 kVendor = 0x1209;
constexpr quint16 kProduct = 0x0520;
const char kConsoleSink[] = "orvel_test_console";

QString virtualName(int index)
{
    return PulseVirtualDriver::deviceName(AudioMixer::virtualDeviceUid(kVendor, kProduct, QString(), index));
}

QStringList moduleList()
{
    PulseClient client(QStringLiteral("test"));
    QList<PulseClient::Module> modules;
    if (!client.modules(modules))
        qFatal("the fixture's daemon does not answer: %s", qPrintable(client.lastError()));
    QStringList list;
    for (const auto &module : modules)
        list << module.name + QLatin1Char(' ') + module.argument;
    return list;
}

constexpr qint16 kSteadyA = 8000;
constexpr qint16 kSteadyB = 4000;

// A frame number in two 16-bit channels, never zero, so silence tells itself apart.
constexpr int kSpan = 16000;
void encode(qint64 frame, qint16 *a, qint16 *b)
{
    *a = qint16(frame % kSpan + 1);
    *b = qint16(frame / kSpan + 1);
}
qint64 decode(qint16 a, qint16 b)
{
    return (a <= 0 || b <= 0) ? -1 : qint64(b - 1) * kSpan + (a - 1);
}

// A real client of the server playing numbered frames into two channels of a sink
// until stopped.
class Player {
public:
    // Numbered frames, or (steady) one level per channel, which survives the server's rate conversion.
    Player(const QString &sink, int channels, int first, bool steady = false)
    {
        pa_sample_spec spec { PA_SAMPLE_S16LE, 48000, quint8(channels) };
        m_stream = pa_simple_new(nullptr, "test player", PA_STREAM_PLAYBACK, sink.toUtf8().constData(), "numbers",
            &spec, nullptr, nullptr, nullptr);
        if (!m_stream)
            return;
        m_thread = std::thread([this, channels, first, steady] {
            std::vector<qint16> chunk(size_t(480 * channels), 0);
            qint64 frame = 0;
            while (!m_stop) {
                for (int f = 0; f < 480; ++f, ++frame) {
                    qint16 *a = &chunk[size_t(f * channels + first)];
                    qint16 *b = &chunk[size_t(f * channels + first + 1)];
                    if (steady) {
                        *a = kSteadyA;
                        *b = kSteadyB;
                    } else {
                        encode(frame, a, b);
                    }
                }
                if (pa_simple_write(m_stream, chunk.data(), chunk.size() * 2, nullptr) < 0)
                    break;
            }
        });
    }
    ~Player()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_stream)
            pa_simple_free(m_stream);
    }
    bool ok() const { return m_stream; }

private:
    pa_simple *m_stream = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
};

// A null sink of the test's own at 48 kHz stereo, unloaded at the end of the scope.
struct NullSink {
    explicit NullSink(const QString &name, const QString &more = QString())
        : module(client.loadModule(QStringLiteral("module-null-sink"),
            QStringLiteral("sink_name=%1 rate=48000 channels=2 %2").arg(name, more).trimmed()))
    {
    }
    ~NullSink()
    {
        if (module >= 0)
            client.unloadModule(quint32(module));
    }
    PulseClient client { QStringLiteral("test") };
    const qint64 module;
};

// An output unit that plays what render gives, as 48 kHz float stereo, on device: 0, or the
// first failing step's answer.
int openStereoOutput(
    PulseAudioSystem &system, AudioObjectID device, AudioRenderCallback render, void *context, AudioUnitID &unit)
{
    AudioStreamBasicDescription format;
    format.mFormatFlags = kFormatIsFloat | kFormatIsNonInterleaved;
    format.mBitsPerChannel = 32;
    format.mBytesPerFrame = 4;
    format.mChannelsPerFrame = 2;
    format.mSampleRate = 48000;
    const std::function<int()> steps[] = {
        [&] { return system.newUnit(unit); },
        [&] { return system.setUnitEnableIO(unit, kScopeInput, 1, false); },
        [&] { return system.setUnitEnableIO(unit, kScopeOutput, 0, true); },
        [&] { return system.setUnitDevice(unit, device); },
        [&] { return system.initializeUnit(unit); },
        [&] { return system.setUnitFormat(unit, kScopeInput, 0, format); },
        [&] { return system.setUnitRenderCallback(unit, render, context); },
    };
    for (const auto &step : steps) {
        if (const int result = step())
            return result;
    }
    return 0;
}

// The fixture's daemon, for tests that hold it as a loaded machine would.
pid_t daemonPid()
{
    QFile pidFile(PulseFixture::folder() + QStringLiteral("/runtime/pulse/pid"));
    return pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readAll().trimmed().toInt()) : 0;
}

// How long the threads of this process and of the server were ready to run but waited for a
// core: the stalls a busy machine gives the streams, whatever else runs there.
qint64 waitedNs()
{
    qint64 sum = 0;
    for (const pid_t pid : { ::getpid(), daemonPid() }) {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
            if (stat.open(QIODevice::ReadOnly))
                sum += stat.readAll().split(' ').value(1).toLongLong();
        }
    }
    return sum;
}

struct Received {
    QVector<qint64> frames; // decoded, silence left out
    qint64 waitedNs = 0; // the scheduler's delays of this process and the server meanwhile
    int steady = 0; // frames at the steady levels, within 3 %
    QString error;
};

// Records two channels of a source until `wanted` numbered frames arrived or the wait ran out.
// onFrames, if given, hears the count of frames received after each read.
Received record(const QString &source, int channels, int first, int wanted, const std::function<void()> &whileOpen,
    const std::function<void(int)> &onFrames = {})
{
    Received received;
    pa_sample_spec spec { PA_SAMPLE_S16LE, 48000, quint8(channels) };
    pa_simple *stream = pa_simple_new(nullptr, "test recorder", PA_STREAM_RECORD, source.toUtf8().constData(),
        "numbers", &spec, nullptr, nullptr, nullptr);
    if (!stream) {
        received.error = QStringLiteral("cannot record from ") + source;
        return received;
    }
    whileOpen();
    const qint64 waitedBefore = waitedNs();
    std::vector<qint16> chunk(size_t(480 * channels));
    QElapsedTimer timer;
    timer.start();
    while (received.frames.size() < wanted && received.steady < wanted && timer.elapsed() < 10000) {
        if (pa_simple_read(stream, chunk.data(), chunk.size() * 2, nullptr) < 0)
            break;
        for (int f = 0; f < 480; ++f) {
            const qint16 a = chunk[size_t(f * channels + first)];
            const qint16 b = chunk[size_t(f * channels + first + 1)];
            received.steady += qAbs(a - kSteadyA) < kSteadyA * 3 / 100 && qAbs(b - kSteadyB) < kSteadyB * 3 / 100;
            const qint64 frame = decode(a, b);
            if (frame >= 0)
                received.frames.append(frame);
        }
        if (onFrames)
            onFrames(received.frames.size());
    }
    received.waitedNs = waitedNs() - waitedBefore;
    pa_simple_free(stream);
    return received;
}

// In order and whole: never backwards, a sample repeated only by the mixer's own drift
// correction (one per 200 ms). A stall of the streams longer than the mixer's buffers loses
// audio: the mixer plays on from the newest rather than late. So the loss allowed is what
// the streams' threads waited for a core (or were held, heldMs), and a ring's worth for the
// server's uneven bursts; on a calm machine that is a ring.
QString orderProblem(const Received &got, int wanted, int heldMs = 0)
{
    const QVector<qint64> &frames = got.frames;
    if (frames.size() < wanted)
        return QStringLiteral("only %1 of %2 frames arrived").arg(frames.size()).arg(wanted);
    int repeated = 0;
    qint64 lost = 0;
    for (int i = 1; i < frames.size(); ++i) {
        const qint64 step = frames[i] - frames[i - 1];
        if (step < 0)
            return QStringLiteral("frame %1 follows %2").arg(frames[i]).arg(frames[i - 1]);
        repeated += step == 0;
        lost += qMax<qint64>(0, step - 1);
    }
    if (repeated > frames.size() / 9600 + 2)
        return QStringLiteral("%1 repeated samples in %2 frames").arg(repeated).arg(frames.size());
    const qint64 stalledMs = got.waitedNs / 1000000 + heldMs;
    if (lost > stalledMs * 48 + qint64(AudioMixer::kFrameSize) * AudioMixer::kRingBlocks)
        return QStringLiteral("%1 samples lost in %2 frames, the streams stalled %3 ms")
            .arg(lost)
            .arg(frames.size())
            .arg(stalledMs);
    return QString();
}

// stallMs: the server is held that long once a quarter of the frames arrived.
QString routeProblem(const QString &sink, int sinkChannels, int playOn, const QString &source, int sourceChannels,
    int recordOn, int stallMs)
{
    std::unique_ptr<Player> player;
    const int wanted = 48000;
    const pid_t daemon = stallMs > 0 ? daemonPid() : 0;
    if (stallMs > 0 && daemon <= 0)
        return QStringLiteral("the fixture's daemon has no pid file");
    bool stalled = false;
    const Received got = record(
        source, sourceChannels, recordOn, wanted,
        [&] { player = std::make_unique<Player>(sink, sinkChannels, playOn); },
        [&](int frames) {
            if (stallMs <= 0 || stalled || frames < wanted / 4)
                return;
            stalled = true;
            ::kill(daemon, SIGSTOP);
            std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
            ::kill(daemon, SIGCONT);
        });
    if (!got.error.isEmpty())
        return got.error;
    if (!player->ok())
        return QStringLiteral("cannot play into ") + sink;
    return orderProblem(got, wanted, stallMs);
}

double rateOf(PulseAudioSystem &system, AudioObjectID device, AudioScope scope)
{
    QVector<AudioObjectID> streams;
    AudioStreamBasicDescription format;
    if (system.streamList(device, scope, streams) != 0 || streams.isEmpty()
        || system.physicalFormat(streams.first(), format) != 0)
        return -1;
    return format.mSampleRate;
}
} // namespace

class TestPulseAudioSystem : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void registryHoldsConsoleAndSixDevices();
    void routesThroughTheMixer_data();
    void routesThroughTheMixer();
    void keepsOneRateAndSettles();
    void removedDeviceIsReported();
    void playbackStallsLoseNothing();
    void streamStartsWhenTheServerAnswersLate();
    void unitRefusesWhatItCannotStream_data();
    void unitRefusesWhatItCannotStream();
    void noServerIsUnavailable();

private:
    PulseAudioSystem m_system;
    PulseVirtualDriver m_driver;
    QStringList m_modulesBefore;
};

void TestPulseAudioSystem::initTestCase()
{
    QVERIFY(m_system.connect());
    QVERIFY(m_system.isAvailable());
    AudioSystem::setInstance(&m_system);
    QVERIFY(m_driver.start(0));
    VirtualDriverControl::setDefaultPort(m_driver.port());
    QCOMPARE(m_driver.clearDevices(), 0);
    m_modulesBefore = moduleList();
}

void TestPulseAudioSystem::cleanupTestCase()
{
    m_driver.stop();
    AudioSystem::setInstance(nullptr);
}

void TestPulseAudioSystem::init()
{
    QCOMPARE(m_driver.clearDevices(), 0);
}

void TestPulseAudioSystem::registryHoldsConsoleAndSixDevices()
{
    {
        AudioMixer mixer;
        QCOMPARE(mixer.create(kVendor, kProduct, QString(), false), 0);

        // The console: both sides on one device, found by its USB ids and serial.
        const AudioDevice console = AudioMixer::getDevice(AudioDevice::INPUT, kVendor, kProduct, QString());
        QVERIFY(console.getType() == AudioDevice::INPUT);
        QCOMPARE(console.getDeviceUID(), QStringLiteral("usb-audio:1209:0520:ORVELTEST:1"));
        QCOMPARE(console.getModelUID(), QStringLiteral("KD520 Console:1209:0520"));
        QCOMPARE(AudioMixer::getDevice(AudioDevice::OUTPUT, kVendor, kProduct, QString()).getId(), console.getId());
        AudioStreamBasicDescription format;
        QCOMPARE(console.getStreamFormat(&format), 0);
        QCOMPARE(format.mChannelsPerFrame, 6u);
        QCOMPARE(format.mSampleRate, 48000.0);

        const QStringList names = { "Creator Mix", "Audience Mix", "Chat Mic", "System", "Game", "Chat" };
        for (int i = 0; i < AudioMixer::kVirtualDeviceCount; ++i) {
            const AudioDevice device = AudioMixer::getVirtualDevice(
                i < 3 ? AudioDevice::OUTPUT : AudioDevice::INPUT, kVendor, kProduct, QString(), i);
            QVERIFY2(device.getType() != AudioDevice::NONE, qPrintable(names[i]));
            QCOMPARE(device.getDeviceName(), names[i] + QStringLiteral(" (KD520 Console)"));
            QCOMPARE(device.getDeviceUID(),
                PulseVirtualDriver::publishedUid(AudioMixer::virtualDeviceUid(kVendor, kProduct, QString(), i)));
        }
        const QStringList created = moduleList();
        QCOMPARE(created.size(), m_modulesBefore.size() + 9);

        // A second console session finds the devices and makes none.
        AudioMixer second;
        QCOMPARE(second.create(kVendor, kProduct, QString(), false), 0);
        QCOMPARE(moduleList().size(), created.size());
        second.destory();
    }
    // Removing unloads exactly what was loaded.
    QCOMPARE(moduleList(), m_modulesBefore);
}

void TestPulseAudioSystem::routesThroughTheMixer_data()
{
    QTest::addColumn<QString>("sink");
    QTest::addColumn<int>("sinkChannels");
    QTest::addColumn<int>("playOn");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("sourceChannels");
    QTest::addColumn<int>("recordOn");
    QTest::addColumn<int>("stallMs");
    const QString console = QLatin1String(kConsoleSink);
    const QString consoleMonitor = console + QStringLiteral(".monitor");
    QTest::newRow("console 0-1 -> Creator Mix") << console << 6 << 0 << virtualName(0) << 2 << 0 << 0;
    QTest::newRow("console 4-5 -> Chat Mic") << console << 6 << 4 << virtualName(2) << 2 << 0 << 0;
    QTest::newRow("Game -> console 2-3") << virtualName(4) << 2 << 0 << consoleMonitor << 6 << 2 << 0;
    // A stall longer than the mixer's buffers, as a busy machine makes: heard as a gap of
    // silence, the audio after it whole and in order.
    QTest::newRow("Game -> console 2-3, the server held 0.6 s")
        << virtualName(4) << 2 << 0 << consoleMonitor << 6 << 2 << 600;
}

void TestPulseAudioSystem::routesThroughTheMixer()
{
    QFETCH(QString, sink);
    QFETCH(int, sinkChannels);
    QFETCH(int, playOn);
    QFETCH(QString, source);
    QFETCH(int, sourceChannels);
    QFETCH(int, recordOn);
    QFETCH(int, stallMs);
    AudioMixer mixer;
    QCOMPARE(mixer.create(kVendor, kProduct, QString(), false), 0);
    const QString problem = routeProblem(sink, sinkChannels, playOn, source, sourceChannels, recordOn, stallMs);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestPulseAudioSystem::keepsOneRateAndSettles()
{
    AudioMixer mixer;
    std::atomic<int> announced { 0 };
    std::atomic<quint32> announcedRate { 0 };
    connect(
        &mixer, &AudioMixer::audioFormatChanged, this,
        [&](const KdSdk::AudioFormat &format) {
            announcedRate = format.sampleRate;
            ++announced;
        },
        Qt::DirectConnection);
    QCOMPARE(mixer.create(kVendor, kProduct, QString(), false), 0);
    const AudioObjectID console = AudioMixer::getDevice(AudioDevice::INPUT, kVendor, kProduct, QString()).getId();
    auto allAt = [&](double rate) {
        if (rateOf(m_system, console, kScopeInput) != rate)
            return false;
        for (int i = 0; i < AudioMixer::kVirtualDeviceCount; ++i) {
            const auto type = i < 3 ? AudioDevice::OUTPUT : AudioDevice::INPUT;
            const AudioDevice device = AudioMixer::getVirtualDevice(type, kVendor, kProduct, QString(), i);
            if (rateOf(m_system, device.getId(), device.scope()) != rate)
                return false;
        }
        return true;
    };
    QVERIFY(allAt(48000));
    announced = 0;

    // A rate chosen by a person: every device follows, the streams restart once all settled.
    QCOMPARE(mixer.setAudioFormat({ 44100, 24, 2 }), 0);
    QTRY_VERIFY_WITH_TIMEOUT(announced.load() >= 1, 5000);
    QCOMPARE(announcedRate.load(), 44100u);
    QVERIFY(allAt(44100));

    // Another program changes the console's rate: the kept rate comes back everywhere.
    QVector<AudioObjectID> streams;
    QCOMPARE(m_system.streamList(console, kScopeInput, streams), 0);
    AudioStreamBasicDescription format;
    QCOMPARE(m_system.physicalFormat(streams.first(), format), 0);
    format.mSampleRate = 96000;
    const int before = announced.load();
    QCOMPARE(m_system.setPhysicalFormat(streams.first(), format), 0);
    QTRY_VERIFY_WITH_TIMEOUT(announced.load() > before, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(allAt(44100), 5000);

    // And the audio still flows at the kept rate (converted by the server, so levels, not numbers).
    std::unique_ptr<Player> player;
    const Received got = record(virtualName(0), 2, 0, 24000,
        [&] { player = std::make_unique<Player>(QLatin1String(kConsoleSink), 6, 0, true); });
    QVERIFY2(got.error.isEmpty(), qPrintable(got.error));
    QVERIFY2(got.steady >= 24000 * 9 / 10, qPrintable(QString::number(got.steady)));
}

void TestPulseAudioSystem::removedDeviceIsReported()
{
    PulseClient client(QStringLiteral("test"));
    const qint64 module = client.loadModule(QStringLiteral("module-null-sink"), QStringLiteral("sink_name=orvel_gone"));
    QVERIFY(module >= 0);
    const AudioObjectID device = m_system.findDevice(QStringLiteral("orvel_gone"));
    QVERIFY(device != kAudioObjectUnknown);
    std::atomic<int> calls { 0 };
    auto listener = [](AudioObjectID, quint32, const AudioPropertyAddress *, void *data) {
        ++*static_cast<std::atomic<int> *>(data);
        return 0;
    };
    QCOMPARE(m_system.addPropertyListener(device, { kSelectorIsAlive, kScopeGlobal, 0 }, listener, &calls), 0);
    QVERIFY(client.unloadModule(quint32(module)));
    QTRY_COMPARE_WITH_TIMEOUT(calls.load(), 1, 5000);
    int alive = 1;
    QCOMPARE(m_system.isAlive(device, kScopeGlobal, alive), 0);
    QCOMPARE(alive, 0);
    QVector<AudioObjectID> devices;
    QCOMPARE(m_system.deviceList(devices), 0);
    QVERIFY(!devices.contains(device));
    QCOMPARE(m_system.removePropertyListener(device, { kSelectorIsAlive, kScopeGlobal, 0 }, listener, &calls), 0);
}

// Numbered frames rendered into a sink; every 40th block stalls the server's loop for
// longer than the queue lasts, as a busy machine does, so the server runs dry. Whatever
// was written afterwards must still play whole and in order. The sink never rewinds, so
// its monitor hears exactly what was played.
void TestPulseAudioSystem::playbackStallsLoseNothing()
{
    struct Feed {
        qint64 frame = 0;
        int blocks = 0;
    } feed;
    auto render = [](void *context, quint32 *, const AudioTimeStamp *, quint32, quint32 frames, AudioBufferList *data) {
        auto *feed = static_cast<Feed *>(context);
        auto *a = static_cast<float *>(data->mBuffers[0].mData);
        auto *b = static_cast<float *>(data->mBuffers[1].mData);
        for (quint32 f = 0; f < frames; ++f, ++feed->frame) {
            qint16 first = 0;
            qint16 second = 0;
            encode(feed->frame, &first, &second);
            a[f] = float(first) / 32767.0f;
            b[f] = float(second) / 32767.0f;
        }
        if (++feed->blocks % 40 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
        return 0;
    };
    const QString sink = QStringLiteral("orvel_test_stalls");
    NullSink nullSink(sink, QStringLiteral("norewinds=1"));
    QVERIFY2(nullSink.module >= 0, qPrintable(nullSink.client.lastError()));
    QTRY_VERIFY_WITH_TIMEOUT(m_system.findDevice(sink) != kAudioObjectUnknown, 5000);
    AudioUnitID unit = 0;
    QCOMPARE(openStereoOutput(m_system, m_system.findDevice(sink), render, &feed, unit), 0);
    int started = -1;
    const int wanted = 2 * 48000;
    const Received got
        = record(sink + QStringLiteral(".monitor"), 2, 0, wanted, [&] { started = m_system.startUnit(unit); });
    QCOMPARE(m_system.stopUnit(unit), 0);
    QCOMPARE(m_system.disposeUnit(unit), 0);
    QCOMPARE(started, 0);
    QVERIFY2(got.error.isEmpty(), qPrintable(got.error));
    QVERIFY2(got.frames.size() >= wanted, qPrintable(QString::number(got.frames.size())));
    QStringList gaps;
    for (int i = 1; i < got.frames.size(); ++i) {
        if (got.frames[i] != got.frames[i - 1] + 1)
            gaps << QStringLiteral("%1 after %2").arg(got.frames[i]).arg(got.frames[i - 1]);
    }
    QVERIFY2(gaps.isEmpty(), qPrintable(gaps.join(QStringLiteral(", "))));
}

// The server stopped for longer than a stream's start waits for it, as a loaded machine
// holds it: the stream is kept and plays once the server answers, instead of never.
void TestPulseAudioSystem::streamStartsWhenTheServerAnswersLate()
{
    const pid_t daemon = daemonPid();
    QVERIFY(daemon > 0);
    const QString sink = QStringLiteral("orvel_test_late");
    NullSink nullSink(sink);
    QVERIFY2(nullSink.module >= 0, qPrintable(nullSink.client.lastError()));
    PulseAudioSystem late(300);
    QVERIFY(late.connect());
    QTRY_VERIFY_WITH_TIMEOUT(late.findDevice(sink) != kAudioObjectUnknown, 5000);
    auto render = [](void *, quint32 *, const AudioTimeStamp *, quint32, quint32 frames, AudioBufferList *data) {
        for (quint32 f = 0; f < frames; ++f) {
            static_cast<float *>(data->mBuffers[0].mData)[f] = float(kSteadyA) / 32767.0f;
            static_cast<float *>(data->mBuffers[1].mData)[f] = float(kSteadyB) / 32767.0f;
        }
        return 0;
    };
    AudioUnitID unit = 0;
    QCOMPARE(openStereoOutput(late, late.findDevice(sink), render, nullptr, unit), 0);

    // Stopped across the whole of the start's wait: the stream is answered only after it.
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume { daemon };
    QCOMPARE(::kill(daemon, SIGSTOP), 0);
    const int started = late.startUnit(unit);
    QCOMPARE(::kill(daemon, SIGCONT), 0);
    QCOMPARE(started, 0);
    const Received got = record(sink + QStringLiteral(".monitor"), 2, 0, 24000, [] {});
    QCOMPARE(late.stopUnit(unit), 0);
    QCOMPARE(late.disposeUnit(unit), 0);
    QVERIFY2(got.error.isEmpty(), qPrintable(got.error));
    QVERIFY2(got.steady >= 24000, qPrintable(QString::number(got.steady)));
}

void TestPulseAudioSystem::unitRefusesWhatItCannotStream_data()
{
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<quint32>("channels");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("accepted");
    const quint32 floatNi = kFormatIsFloat | kFormatIsNonInterleaved;
    QTest::newRow("float, one buffer per channel") << floatNi << 32u << 6u << 48000.0 << true;
    QTest::newRow("integer samples") << quint32(kFormatIsNonInterleaved) << 16u << 6u << 48000.0 << false;
    QTest::newRow("interleaved") << quint32(kFormatIsFloat) << 32u << 6u << 48000.0 << false;
    QTest::newRow("no channels") << floatNi << 32u << 0u << 48000.0 << false;
    QTest::newRow("no rate") << floatNi << 32u << 6u << 0.0 << false;
    QTest::newRow("absurd rate") << floatNi << 32u << 6u << 1e9 << false;
}

void TestPulseAudioSystem::unitRefusesWhatItCannotStream()
{
    QFETCH(quint32, flags);
    QFETCH(quint32, bits);
    QFETCH(quint32, channels);
    QFETCH(double, rate);
    QFETCH(bool, accepted);
    const AudioObjectID console = m_system.findDevice(QLatin1String(kConsoleSink));
    QVERIFY(console != kAudioObjectUnknown);
    AudioUnitID unit = 0;
    QCOMPARE(m_system.newUnit(unit), 0);
    QCOMPARE(m_system.setUnitEnableIO(unit, kScopeInput, 1, true), 0);
    QCOMPARE(m_system.setUnitEnableIO(unit, kScopeOutput, 0, false), 0);
    QCOMPARE(m_system.setUnitDevice(unit, console), 0);
    QCOMPARE(m_system.initializeUnit(unit), 0);
    AudioStreamBasicDescription format;
    format.mFormatFlags = flags;
    format.mBitsPerChannel = bits;
    format.mChannelsPerFrame = channels;
    format.mSampleRate = rate;
    format.mBytesPerFrame = bits / 8;
    QCOMPARE(m_system.setUnitFormat(unit, kScopeOutput, 1, format) == 0, accepted);
    // Without a callback there is nothing to stream to.
    QVERIFY(m_system.startUnit(unit) != 0);
    QCOMPARE(m_system.disposeUnit(unit), 0);
    QVERIFY(m_system.disposeUnit(unit) != 0);
}

void TestPulseAudioSystem::noServerIsUnavailable()
{
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/orvel/native");
    PulseAudioSystem none(200);
    const bool connected = none.connect();
    qputenv("PULSE_SERVER", server);
    QVERIFY(!connected);
    QVERIFY(!none.isAvailable());
    QVector<AudioObjectID> devices;
    QVERIFY(none.deviceList(devices) != 0);
    AudioUnitID unit = 0;
    QCOMPARE(none.newUnit(unit), 0);
    QVERIFY(none.startUnit(unit) != 0);
}

int main(int argc, char **argv)
{
    if (const int skip = PulseFixture::skipWithoutDaemon())
        return skip;
    QCoreApplication app(argc, argv);
    TestPulseAudioSystem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pulseaudiosystem.moc"
