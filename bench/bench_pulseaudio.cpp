// Drift and latency of the console's audio routed through the sound server, over real
// streaming (60 s unless told otherwise): build/bin/bench_pulseaudio [seconds]
//
// Starts a private PulseAudio daemon (the test fixture's script, with its null sink standing
// in for the console), routes the console through OrvelHub's mixer, plays numbered frames
// into the console's channels 0-1 and records them twice: from the console's own monitor
// (the reference) and from "Creator Mix". Reports samples lost, repeated or out of order on
// the way through OrvelHub, the latency OrvelHub adds (reference to "Creator Mix") and the
// end-to-end latency (a player's write to "Creator Mix"), p50 and p99.

#include "AudioMixer.h"
#include "AudioSystem.h"
#include "VirtualDriverControl.h"
#include "platform/PulseAudioSystem.h"
#include "platform/PulseVirtualDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
constexpr int kRate = 48000;
constexpr int kChunk = 240; // 5 ms
// Frame numbers travel as two samples, frame % kSpan + 1 and frame / kSpan + 1, so both stay
// positive and within qint16; frame 50000 is sent as 2001 and 4, and a 60 s run reaches at most
// 181 in the second.
constexpr int kSpan = 16000;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Inverts that encoding. A zero or negative sample, such as silence around the stream, gives -1
// and is skipped by the caller. For example, 2001 and 4 give 3 * 16000 + 2000 = 50000.
qint64 decode(qint16 a, qint16 b)
{
    return (a <= 0 || b <= 0) ? -1 : qint64(b - 1) * kSpan + (a - 1);
}

// Sizes in bytes for a 6-channel S16 stream; fields set to quint32(-1) leave the choice to the
// server. fragsize is one 5 ms chunk (240 frames * 2 bytes * 6 channels = 2880 bytes), so a
// recorder gets data about once per chunk.
pa_buffer_attr smallBuffers()
{
    pa_buffer_attr attributes;
    attributes.maxlength = quint32(-1);
    attributes.prebuf = quint32(-1);
    attributes.minreq = quint32(-1);
    attributes.tlength = kChunk * 2 * 6 * 10; // 50 ms: the player itself never runs dry
    attributes.fragsize = kChunk * 2 * 6;
    return attributes;
}

// What one recorder saw: arrival holds the steady-clock time of each frame's first arrival, and
// the counters compare each decoded frame with the one decoded before it.
struct Recording {
    std::vector<qint64> arrival; // by frame number, 0: never arrived
    qint64 lost = 0;
    qint64 repeated = 0;
    qint64 reordered = 0;
    qint64 received = 0;
};

// Records `source` in kChunk-frame reads until `stop` is set, decoding the number carried on
// channels 0 and 1 of every frame. A stream that cannot be opened leaves `out` untouched.
void recordFrames(const char *source, int channels, std::atomic<bool> &stop, Recording &out)
{
    pa_sample_spec spec { PA_SAMPLE_S16LE, kRate, quint8(channels) };
    pa_buffer_attr attributes = smallBuffers();
    // Each recorder sizes its fragment for its own channel count, so one read of kChunk frames
    // matches one fragment.
    attributes.fragsize = quint32(kChunk * 2 * channels);
    int error = 0;
    pa_simple *stream = pa_simple_new(
        nullptr, "bench recorder", PA_STREAM_RECORD, source, "numbers", &spec, nullptr, &attributes, &error);
    if (!stream) {
        std::fprintf(stderr, "cannot record from %s: %s\n", source, pa_strerror(error));
        return;
    }
    std::vector<qint16> chunk(size_t(kChunk * channels));
    qint64 last = -1;
    // `stop` is checked only between reads, so the thread ends after the read in progress returns.
    while (!stop) {
        if (pa_simple_read(stream, chunk.data(), chunk.size() * 2, nullptr) < 0)
            break;
        // One time stamp serves the whole chunk, so arrival times are only as fine as a 5 ms read.
        const qint64 at = nowNs();
        for (int f = 0; f < kChunk; ++f) {
            const qint64 frame = decode(chunk[size_t(f * channels)], chunk[size_t(f * channels + 1)]);
            // Silence and numbers past the arrival table are neither counted nor used for
            // ordering.
            if (frame < 0 || frame >= qint64(out.arrival.size()))
                continue;
            ++out.received;
            if (out.arrival[size_t(frame)] == 0)
                out.arrival[size_t(frame)] = at;
            // A forward jump counts the skipped numbers as lost (10 after 7 adds 2). An equal
            // number counts as a repeat and a smaller one as out of order.
            if (last >= 0) {
                if (frame == last)
                    ++out.repeated;
                else if (frame < last)
                    ++out.reordered;
                else
                    out.lost += frame - last - 1;
            }
            last = frame;
        }
    }
    pa_simple_free(stream);
}

// Takes its values by copy, so sorting leaves the caller's vector untouched.
void percentiles(const char *what, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("%-48s no samples\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    // The index is p * count, held to the last element. With 100 values, p99 picks index 99 (the
    // largest) and p50 picks index 50.
    auto at = [&](double p) { return values[std::min(values.size() - 1, size_t(p * double(values.size())))]; };
    std::printf("%-48s p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms  (%zu points)\n", what, at(0.50), at(0.99),
        values.back(), values.size());
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing argument gives 60 s; zero, a negative or an unparsable number gives 1 s.
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    QTemporaryDir dir;
    const QString fixture = QStringLiteral(ORVEL_PULSE_FIXTURE_SCRIPT);
    const QString folder = dir.filePath(QStringLiteral("pulse"));
    // The fixture's script reports a daemon it could not bring up either by its exit status or by
    // leaving an "unavailable" file in the folder.
    if (QProcess::execute(fixture, { QStringLiteral("start"), folder }) != 0
        || QFile::exists(folder + QStringLiteral("/unavailable"))) {
        std::fprintf(stderr, "no private PulseAudio daemon could start\n");
        return 1;
    }
    // Points every PulseAudio client of this process, including the recorders and the player
    // below, at the private daemon; both variables are set before the first connection.
    qputenv("PULSE_SERVER", "unix:" + folder.toUtf8() + "/runtime/pulse/native");
    qputenv("XDG_RUNTIME_DIR", folder.toUtf8() + "/runtime");
    int rc = 0;
    {
        PulseAudioSystem system;
        if (!system.connect()) {
            std::fprintf(stderr, "the private daemon does not answer\n");
            QProcess::execute(fixture, { QStringLiteral("stop"), folder });
            return 1;
        }
        // The mixer and the driver reach the sound server through this instance, which is cleared
        // before `system` leaves the block.
        KdSdk::AudioSystem::setInstance(&system);
        PulseVirtualDriver driver;
        driver.start(0);
        KdSdk::VirtualDriverControl::setDefaultPort(driver.port());
        KdSdk::AudioMixer mixer;
        // create returns 0 on success. The same vendor and product ids name the Creator Mix device
        // below.
        if (mixer.create(0x1209, 0x0520, QString(), false) != 0) {
            std::fprintf(stderr, "the mixer did not start\n");
            rc = 1;
        } else {
            // The tables are indexed by frame number and are two seconds longer than the played
            // stream.
            const size_t frames = size_t(seconds + 2) * kRate;
            Recording reference;
            Recording routed;
            reference.arrival.assign(frames, 0);
            routed.arrival.assign(frames, 0);
            std::vector<qint64> written(frames, 0);
            std::atomic<bool> stop { false };
            const QByteArray creatorMix
                = PulseVirtualDriver::deviceName(KdSdk::AudioMixer::virtualDeviceUid(0x1209, 0x0520, QString(), 0))
                      .toUtf8();
            // The console monitor carries all 6 channels and serves as the reference. Creator Mix
            // has 2, which are the channels 0-1 the frames are numbered on.
            std::thread refThread([&] { recordFrames("orvel_test_console.monitor", 6, stop, reference); });
            std::thread routedThread([&] { recordFrames(creatorMix.constData(), 2, stop, routed); });
            // Lets both recorders connect before the first frame is played, so the start of the
            // stream is seen.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));

            pa_sample_spec spec { PA_SAMPLE_S16LE, kRate, 6 };
            pa_buffer_attr attributes = smallBuffers();
            // A player that cannot open leaves `player` null: nothing is played, and both latency
            // lines show no samples.
            pa_simple *player = pa_simple_new(nullptr, "bench player", PA_STREAM_PLAYBACK, "orvel_test_console",
                "numbers", &spec, nullptr, &attributes, nullptr);
            const qint64 total = qint64(seconds) * kRate;
            std::vector<qint16> chunk(size_t(kChunk * 6), 0);
            // `frame` advances inside the filling loop, so afterwards it points just past the
            // chunk.
            for (qint64 frame = 0; player && frame < total;) {
                for (int f = 0; f < kChunk; ++f, ++frame) {
                    chunk[size_t(f * 6)] = qint16(frame % kSpan + 1);
                    chunk[size_t(f * 6 + 1)] = qint16(frame / kSpan + 1);
                }
                // Every frame of the chunk gets the time just before its write. pa_simple_write
                // blocks while the 50 ms target is full, which paces this loop to the stream's
                // rate.
                const qint64 at = nowNs();
                for (qint64 f = frame - kChunk; f < frame; ++f)
                    written[size_t(f)] = at;
                if (pa_simple_write(player, chunk.data(), chunk.size() * 2, nullptr) < 0)
                    break;
            }
            if (player) {
                // Draining waits until the server has played every written frame. The 500 ms after
                // it lets those frames come out of Creator Mix before the recorders stop.
                pa_simple_drain(player, nullptr);
                pa_simple_free(player);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            stop = true;
            refThread.join();
            routedThread.join();

            std::vector<double> added;
            std::vector<double> endToEnd;
            qint64 first = -1;
            qint64 lastFrame = -1;
            for (size_t f = 0; f < size_t(total); ++f) {
                if (!routed.arrival[f])
                    continue;
                if (first < 0)
                    first = qint64(f);
                lastFrame = qint64(f);
                // Only every 480th frame (every 10 ms) gives latency points, so a 60 s run yields
                // at most 6000 per series. Every received frame still updates the first and last
                // frame numbers.
                if (f % 480 != 0)
                    continue;
                // A point needs both arrival times, so a frame missed by either recording is left
                // out.
                if (reference.arrival[f])
                    added.push_back(double(routed.arrival[f] - reference.arrival[f]) / 1e6);
                if (written[f])
                    endToEnd.push_back(double(routed.arrival[f] - written[f]) / 1e6);
            }
            std::printf("streamed %d s at %d Hz: %lld frames played\n", seconds, kRate, static_cast<long long>(total));
            std::printf("reference (console monitor): %lld received, %lld lost, %lld repeated, %lld out of order\n",
                static_cast<long long>(reference.received), static_cast<long long>(reference.lost),
                static_cast<long long>(reference.repeated), static_cast<long long>(reference.reordered));
            std::printf("through OrvelHub (Creator Mix): %lld received (frames %lld..%lld), %lld lost, %lld repeated, "
                        "%lld out of order\n",
                static_cast<long long>(routed.received), static_cast<long long>(first),
                static_cast<long long>(lastFrame), static_cast<long long>(routed.lost),
                static_cast<long long>(routed.repeated), static_cast<long long>(routed.reordered));
            percentiles("added latency (console monitor -> Creator Mix)", added);
            percentiles("end-to-end latency (player write -> Creator Mix)", endToEnd);
        }
        // Teardown runs in reverse order of setup, the mixer before the driver, and the instance
        // is cleared while `system` still exists.
        mixer.destory();
        driver.clearDevices();
        driver.stop();
        KdSdk::AudioSystem::setInstance(nullptr);
    }
    // The daemon is stopped whatever the result, after everything using it has gone out of scope.
    QProcess::execute(fixture, { QStringLiteral("stop"), folder });
    return rc;
}
