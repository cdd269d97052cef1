// The sound-board player against the desktop's sound server (run it with
// PULSE_SERVER pointing at a server; it adds and removes its own null sinks):
// the time from play() until the server takes the stream ("to_stream_ms") and
// until the first audio shows on the sink's monitor ("first_audio_ms"), the setFile
// time for 5 s WAV and MP3 clips (the MP3 made by sox when it is installed),
// getDeviceList with 2 and 10 sinks, and the memory that playing a one-hour file adds
// to the process ("rss_added_mb", at its most over the first seconds; goal: under 32).

#include "../tests/platform/SoundClips.h"
#include "platform/LinuxSoundPlayer.h"
#include "platform/PulseClient.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>

namespace {
// Set once in main before any benchmark runs; g_mp3 stays empty when sox fails, which
// BM_FirstAudio turns into a skip.
QTemporaryDir *g_dir = nullptr;
QString g_wav;
QString g_mp3;
QString g_hour;

// Builds a 16-bit stereo 48 kHz PCM WAV of a 440 Hz sine: the header, then each frame as the same
// sample twice; 5 s gives 240000 frames and 960000 data bytes.
QByteArray toneWav(double seconds)
{
    const int rate = 48000;
    const int frames = int(seconds * rate);
    QByteArray wav("RIFF", 4);
    auto u32 = [&wav](quint32 v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char *>(&v), 4);
    };
    auto u16 = [&wav](quint16 v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char *>(&v), 2);
    };
    // The RIFF size counts from "WAVE" on: 4 bytes, the 24-byte fmt chunk and the 8-byte data
    // header make 36, plus the data; 960036 for 5 s.
    u32(36 + frames * 4);
    wav.append("WAVEfmt ");
    // fmt chunk: size 16, PCM format 1, 2 channels, the rate, rate * 4 bytes a second, 4-byte
    // frames, 16 bits a sample.
    u32(16), u16(1), u16(2), u32(rate), u32(rate * 4), u16(4), u16(16);
    wav.append("data");
    u32(quint32(frames * 4));
    for (int i = 0; i < frames; ++i) {
        // At amplitude 16000 the tone passes msToFirstAudio's threshold of 1000 within the third
        // sample: sin(2π·440·2/48000)·16000 is about 1840.
        const auto value = qToLittleEndian(qint16(std::lround(16000 * std::sin(2 * M_PI * 440 * i / rate))));
        wav.append(reinterpret_cast<const char *>(&value), 2);
        wav.append(reinterpret_cast<const char *>(&value), 2);
    }
    return wav;
}

// Waits until the monitor of `sink` carries sound; milliseconds, or -1.
double msToFirstAudio(QProcess &recorder, const QElapsedTimer &since, int limitMs)
{
    // Polls events and the recorder in 2 ms steps; returns the time since `since` at the first
    // sample whose size exceeds 1000, or -1 once limitMs has passed.
    while (since.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (!recorder.waitForReadyRead(2))
            continue;
        const QByteArray data = recorder.readAllStandardOutput();
        // Raw s16le output, read as 16-bit samples; an odd trailing byte is left out by size / 2.
        const auto *samples = reinterpret_cast<const qint16 *>(data.constData());
        for (int i = 0; i < data.size() / 2; ++i) {
            if (std::abs(int(qFromLittleEndian(samples[i]))) > 1000)
                return since.nsecsElapsed() / 1e6;
        }
    }
    return -1;
}

void BM_FirstAudio(benchmark::State &state)
{
    // Argument 1 picks the MP3, 0 the WAV.
    const QString clip = state.range(0) ? g_mp3 : g_wav;
    if (clip.isEmpty()) {
        state.SkipWithError("no MP3 clip: sox with MP3 support is not installed");
        return;
    }
    double firstSum = 0, setFileSum = 0, streamSum = 0;
    int runs = 0;
    for (auto _ : state) {
        QProcess recorder;
        // Records the sink's monitor raw in the clip's own format, with 5 ms latency to keep
        // capture delay small.
        recorder.start(QStringLiteral("parec"),
            { "-d", "bench_sink.monitor", "--format=s16le", "--channels=2", "--rate=48000", "--raw",
                "--latency-msec=5" });
        // Recording must be under way before play(), or the first audio could pass unseen.
        recorder.waitForStarted(3000);
        LinuxSoundPlayer player;
        player.setOutputDevice(QStringLiteral("bench_sink"));
        QElapsedTimer timer;
        timer.start();
        player.setFile(clip);
        setFileSum += timer.nsecsElapsed() / 1e6;
        QElapsedTimer sincePlay;
        sincePlay.start();
        player.play();
        // to_stream_ms is the time until the player reports streaming, at most 5 s.
        while (!player.isStreaming() && sincePlay.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        streamSum += sincePlay.nsecsElapsed() / 1e6;
        // Measured from the same play() moment, so first_audio_ms includes the time to stream.
        const double first = msToFirstAudio(recorder, sincePlay, 5000);
        if (first < 0) {
            state.SkipWithError("no audio arrived");
            return;
        }
        firstSum += first;
        ++runs;
        player.stop();
        recorder.kill();
        recorder.waitForFinished(2000);
    }
    // Means over completed runs; 0 when none finished.
    state.counters["first_audio_ms"] = runs ? firstSum / runs : 0;
    state.counters["setFile_ms"] = runs ? setFileSum / runs : 0;
    state.counters["to_stream_ms"] = runs ? streamSum / runs : 0;
    state.SetLabel(state.range(0) ? "5 s MP3" : "5 s WAV");
}

void BM_DeviceList(benchmark::State &state)
{
    PulseClient client(QStringLiteral("bench"));
    QList<quint32> modules;
    // The bench sink loaded by main counts as one, so argument 10 adds nine extra null sinks and
    // argument 2 adds one.
    for (int i = 1; i < state.range(0); ++i) // the bench sink is one of them
        modules << quint32(
            client.loadModule(QStringLiteral("module-null-sink"), QStringLiteral("sink_name=bench_extra_%1").arg(i)));
    LinuxSoundPlayer player;
    int devices = 0;
    for (auto _ : state) {
        QMap<QString, QString> list;
        player.getDeviceList(list);
        devices = list.size();
    }
    // The extra sinks are removed only after the timing loop, so every iteration lists the same
    // count.
    for (quint32 module : modules)
        client.unloadModule(module);
    // The size of the last list fetched.
    state.counters["devices"] = devices;
}

void BM_HourLongFileMemory(benchmark::State &state)
{
    double addedMb = 0;
    for (auto _ : state) {
        LinuxSoundPlayer player;
        player.setOutputDevice(QStringLiteral("bench_sink"));
        // Taken before setFile, so memory the decoder takes while opening the file counts too.
        const qint64 before = SoundClips::residentBytes();
        qint64 most = before;
        player.setFile(g_hour);
        player.play();
        QElapsedTimer playing;
        playing.start();
        // Samples the resident size every 50 ms for range(0) seconds, 10 here, keeping the
        // highest.
        while (playing.elapsed() < state.range(0) * 1000) {
            QEventLoop wait;
            QTimer::singleShot(50, &wait, &QEventLoop::quit);
            wait.exec();
            most = std::max(most, SoundClips::residentBytes());
        }
        if (!player.isPlaying()) {
            state.SkipWithError("the hour-long file stopped playing");
            return;
        }
        player.stop();
        // Bytes to MiB: 20971520 bytes more than at the start reads as 20.
        addedMb = std::max(addedMb, (most - before) / 1048576.0);
    }
    state.counters["rss_added_mb"] = addedMb;
    state.SetLabel("1 h WAV, first seconds of playing");
}
} // namespace

BENCHMARK(BM_FirstAudio)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceList)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HourLongFileMemory)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown flags end the run with 1 before any sink is loaded.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PulseClient client(QStringLiteral("bench"));
    // A negative result means no module was loaded, and so no server to measure.
    const qint64 sink = client.loadModule(QStringLiteral("module-null-sink"), QStringLiteral("sink_name=bench_sink"));
    if (sink < 0) {
        fprintf(stderr, "no sound server: %s\n", qPrintable(client.lastError()));
        return 1;
    }
    QTemporaryDir dir;
    // Points at a folder on main's stack, which lives until main returns, after the benchmarks.
    g_dir = &dir;
    g_wav = dir.filePath(QStringLiteral("clip.wav"));
    QFile wav(g_wav);
    wav.open(QIODevice::WriteOnly);
    wav.write(toneWav(5));
    wav.close();
    const QString mp3 = dir.filePath(QStringLiteral("clip.mp3"));
    // execute returns the exit code; anything but 0, including sox missing, leaves g_mp3 empty.
    if (QProcess::execute(QStringLiteral("sox"), { g_wav, mp3 }) == 0)
        g_mp3 = mp3;
    g_hour = dir.filePath(QStringLiteral("hour.wav"));
    if (!SoundClips::writeHourLongWav(g_hour)) {
        fprintf(stderr, "cannot write %s\n", qPrintable(g_hour));
        client.unloadModule(quint32(sink));
        return 1;
    }
    {
        LinuxSoundPlayer warm; // the first decode of a run builds GStreamer's registry
        warm.setFile(g_wav);
        QElapsedTimer timer;
        timer.start();
        // Events keep running for 1.5 s so the warm-up work ends before any timing starts.
        while (timer.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The bench sink is removed only after all benchmarks have run.
    client.unloadModule(quint32(sink));
    return 0;
}
