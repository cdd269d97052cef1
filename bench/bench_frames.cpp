// The screen frame path: JPEG encoding of one panel image, and frame transfer
// through the library's render thread to the in-process console emulator.
//
// Physical limit of the transfer: one 1024-byte packet per 125 us microframe,
// 8.192 MB/s on the wire; "of_8192kBps" is the achieved share of it.

#include "BusyProcesses.h"
#include "ConsoleEmulator.h"
#include "EmulatedUsbBackend.h"
#include "KdClock.h"
#include "KdCorePrivate.h"
#include "KdJpegEncoderVT.h"
#include "device/FrameEncoder.h"
#include "device/Screen.h"
#include "ui/WidgetMixer.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

using namespace KdSdk;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kQuality = 90;
constexpr double kFrameCap = 200000.0;
constexpr double kWireBytesPerSecond = 8192000.0;

enum Content { KeyFaces, Photo, Noise };

const char *contentName(int content)
{
    switch (content) {
    case KeyFaces:
        return "key faces";
    case Photo:
        return "photo";
    default:
        return "noise";
    }
}

// A dark page of 15 key faces with icons and labels, as the panel mostly shows.
QImage keyFaces(quint32 seed = 7, QSize size = QSize(kWidth, kHeight))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(18, 19, 24));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(double(size.width()) / kWidth, double(size.height()) / kHeight);
    QRandomGenerator random(seed);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column) {
            const QRect key(16 + column * 156, 16 + row * 152, 140, 140);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(36, 38, 46));
            painter.drawRoundedRect(key, 14, 14);
            const QColor accent = QColor::fromHsv(int(random.bounded(360)), 180, 230);
            painter.setBrush(accent);
            painter.drawEllipse(key.center() - QPoint(0, 14), 34, 34);
            painter.setPen(QPen(Qt::white, 4));
            painter.drawLine(key.center() + QPoint(-16, -14), key.center() + QPoint(16, -14));
            painter.setPen(QColor(220, 220, 228));
            painter.drawText(
                key.adjusted(0, 96, 0, 0), Qt::AlignHCenter, QStringLiteral("Key %1").arg(row * 5 + column));
        }
    }
    return image;
}

// A photograph stand-in: smooth sky, layered hills and fine multi-scale texture.
QImage photo(quint32 seed = 11, QSize size = QSize(kWidth, kHeight))
{
    const int width = size.width();
    const int height = size.height();
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    const double phase = random.generateDouble() * 6.28;
    QVector<double> grain(width * height);
    for (double &g : grain)
        g = random.generateDouble() - 0.5;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double ridge
                = 260 + 40 * std::sin(x / 57.0 + phase) + 25 * std::sin(x / 13.0 + 1.3) + 8 * std::sin(x / 3.7);
            const double texture = 18 * std::sin(x / 5.0 + y / 7.0) * std::sin(y / 4.0) + 22 * grain[y * width + x];
            double r, g, b;
            if (y < ridge) {
                const double t = y / ridge;
                r = 90 + 100 * t;
                g = 140 + 70 * t;
                b = 220 - 30 * t;
            } else {
                const double t = (y - ridge) / (height - ridge + 1);
                r = 70 + 60 * t + texture;
                g = 110 - 30 * t + texture;
                b = 40 + 20 * t + texture * 0.6;
            }
            line[x] = qRgb(qBound(0, int(r), 255), qBound(0, int(g), 255), qBound(0, int(b), 255));
        }
    }
    return image;
}

QImage noise(quint32 seed = 3, QSize size = QSize(kWidth, kHeight))
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

QImage content(int kind, quint32 seed = 0, QSize size = QSize(kWidth, kHeight))
{
    switch (kind) {
    case KeyFaces:
        return seed ? keyFaces(seed, size) : keyFaces(7, size);
    case Photo:
        return seed ? photo(seed, size) : photo(11, size);
    default:
        return seed ? noise(seed, size) : noise(3, size);
    }
}

void reportSize(benchmark::State &state, int bytes)
{
    state.counters["jpeg_bytes"] = bytes;
    state.counters["of_cap"] = bytes / kFrameCap;
    state.SetLabel(contentName(int(state.range(0))));
}

void BM_EncodeQt(benchmark::State &state)
{
    const QImage image = content(int(state.range(0)));
    int bytes = 0;
    for (auto _ : state) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPG");
        writer.setQuality(kQuality);
        if (!writer.write(image)) {
            state.SkipWithError("Qt's JPEG writer failed");
            return;
        }
        bytes = data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    reportSize(state, bytes);
}

void BM_EncodeTurbo(benchmark::State &state)
{
    QImage image = content(int(state.range(0)));
    KdJpegEncoderVT encoder;
    Frame frame;
    for (auto _ : state) {
        if (encoder.encodeFrame(image, &frame, kQuality) != 0) {
            state.SkipWithError("libturbojpeg failed");
            return;
        }
        benchmark::DoNotOptimize(frame.data.constData());
    }
    reportSize(state, frame.data.size());
}

// The reference: what tjbench measures, libturbojpeg called directly on the panel's
// 800 x 480 pixels at quality 90 (4:2:0), its output buffer allocated once.
struct ReferenceEncoder {
    tjhandle handle = tjInitCompress();
    QByteArray out = QByteArray(int(tjBufSize(kWidth, kHeight, TJSAMP_420)), Qt::Uninitialized);
    ~ReferenceEncoder() { tjDestroy(handle); }
    unsigned long encode(const QImage &image)
    {
        auto *buffer = reinterpret_cast<uchar *>(out.data());
        unsigned long length = static_cast<unsigned long>(out.size());
        tjCompress2(handle, image.constBits(), image.width(), int(image.bytesPerLine()), image.height(), TJPF_BGRX,
            &buffer, &length, TJSAMP_420, kQuality, TJFLAG_NOREALLOC);
        return length;
    }
};

void BM_ReferenceEncode(benchmark::State &state)
{
    const QImage image = content(int(state.range(0)));
    ReferenceEncoder reference;
    unsigned long bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = reference.encode(image));
    reportSize(state, int(bytes));
}

// The screen's work on the main thread per frame tick: the rendered replica of the
// panel (eight variants per content kind) at the console's size or larger, scaled
// once, encoded by the screen's encoder within the frame limit. Each tick is followed
// by the reference encode of another of the eight pictures at 800 x 480, so both meet
// the same machine. "tick_ratio" is the ticks' thread CPU time over the references',
// "wall_ratio" the same in wall time (which takes in what other processes steal);
// "encodes_per_tick" counts the encodes after the first tick, "q" is the mean quality
// sent and "max_bytes" the largest frame. The time shown is the tick's.
void BM_ScreenTick(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const QSize replica(int(state.range(1)), int(state.range(1)) * kHeight / kWidth);
    QVector<QImage> images;
    QVector<QImage> panel;
    for (quint32 seed = 1; seed <= 8; ++seed) {
        images << content(kind, seed * 101, replica);
        panel << FrameEncoder::toSize(images.last(), QSize(kWidth, kHeight));
    }
    FrameEncoder encoder(Screen::kJpegQuality, Screen::kMaxFrameBytes);
    ReferenceEncoder reference;
    const auto cpuNow = [] {
        timespec ts {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
    };
    const auto wallNow = [] { return std::chrono::steady_clock::now(); };
    qint64 ticks = 0, bytes = 0, qualitySum = 0, failed = 0, laterEncodes = 0, maxBytes = 0;
    double tickCpu = 0, tickWall = 0, referenceCpu = 0, referenceWall = 0;
    for (auto _ : state) {
        QByteArray data;
        const int at = int(ticks % images.size());
        auto wall = wallNow();
        double cpu = cpuNow();
        const int quality = encoder.encode(images.at(at), QSize(kWidth, kHeight), data);
        benchmark::DoNotOptimize(data.constData());
        double cpuDone = cpuNow();
        auto wallDone = wallNow();
        const double wallNs = std::chrono::duration<double, std::nano>(wallDone - wall).count();
        tickCpu += cpuDone - cpu;
        tickWall += wallNs;
        state.SetIterationTime(wallNs / 1e9);

        wall = wallNow();
        cpu = cpuNow();
        benchmark::DoNotOptimize(reference.encode(panel.at((at + panel.size() / 2) % panel.size())));
        referenceCpu += cpuNow() - cpu;
        referenceWall += std::chrono::duration<double, std::nano>(wallNow() - wall).count();

        if (ticks > 0)
            laterEncodes += encoder.lastEncodes();
        ++ticks;
        failed += quality < 0;
        bytes += data.size();
        maxBytes = std::max<qint64>(maxBytes, data.size());
        qualitySum += quality;
    }
    if (failed)
        state.SkipWithError("a frame did not fit at any quality");
    state.counters["tick_ratio"] = referenceCpu > 0 ? tickCpu / referenceCpu : 0.0;
    state.counters["wall_ratio"] = referenceWall > 0 ? tickWall / referenceWall : 0.0;
    state.counters["reference_ms"] = ticks ? referenceWall / ticks / 1e6 : 0.0;
    state.counters["encodes_per_tick"] = ticks > 1 ? double(laterEncodes) / (ticks - 1) : 0.0;
    state.counters["q"] = ticks ? double(qualitySum) / ticks : 0.0;
    state.counters["jpeg_bytes"] = ticks ? double(bytes) / ticks : 0.0;
    state.counters["max_bytes"] = double(maxBytes);
    state.SetLabel(QStringLiteral("%1, replica %2x%3")
                       .arg(QLatin1String(contentName(kind)))
                       .arg(replica.width())
                       .arg(replica.height())
                       .toStdString());
}

// The device page's tick: render the replica (20 static key faces) into the 1552 x 764
// picture, show it at half size, cut the 800 x 480 screen and hand it on (265), then the
// JPEG encode at quality 90 the application does with it. p50/p95 of one tick in ms.
void BM_PageRender(benchmark::State &state)
{
    WidgetMixer page;
    page.initUi();
    const QImage faces = keyFaces(11, QSize(kWidth, kHeight));
    QList<QLabel *> labels;
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 4; ++row) {
            auto *face = new QLabel;
            face->setObjectName(QStringLiteral("face-%1-%2").arg(column).arg(row));
            face->resize(150, 108);
            face->setPixmap(QPixmap::fromImage(faces.copy((column % 5) * 150, (row % 4) * 108, 150, 108)));
            page.setupPluginPos(face, page.currentPage(), column, row);
            labels << face;
        }
    }
    page.showDisconnectMask(false);
    page.show(); // the half-size picture is only kept up to date while the page is seen
    QImage frame;
    QObject::connect(&page, &WidgetMixer::eventDidDispatch, [&frame](QObject *, int code, QVariant value) {
        if (code == 265)
            frame = value.value<QImage>();
    });
    std::vector<double> ms;
    std::vector<double> renderMs;
    int fallback = 75;
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        page.onTouchPanelRender();
        renderMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        QByteArray data;
        Screen::encodeFrame(frame, QSize(kWidth, kHeight), data, &fallback);
        benchmark::DoNotOptimize(data.constData());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        bytes += data.size();
    }
    auto quantile = [](std::vector<double> &v, double q) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(q * v.size()))];
    };
    state.counters["p50_ms"] = quantile(ms, 0.50);
    state.counters["p95_ms"] = quantile(ms, 0.95);
    state.counters["render_p50_ms"] = quantile(renderMs, 0.50);
    state.counters["render_p95_ms"] = quantile(renderMs, 0.95);
    state.counters["jpeg_bytes"] = ms.empty() ? 0.0 : double(bytes) / double(ms.size());
    page.clearPluginsWidget();
    qDeleteAll(labels);
}

qint64 threadCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// One opened console on the in-process bus. The open's fixed settle waits run on
// virtual time; the transfer itself runs on the system clock.
struct TransferRig {
    TestClock openClock; // outlives the core: its threads may still be reading it
    KdEmu::EmulatedUsbBackend usb;
    KdEmu::ConsoleEmulator console;
    std::unique_ptr<KdCorePrivate> core;

    // Frames in the rig at once while it streams: enough for those the render thread
    // keeps on the bus and one more waiting in the queue, as when the screen ticks faster
    // than frames go out.
    static constexpr int kInRig = KdCorePrivate::kFramesOnBus + 1;

    std::mutex mutex;
    std::condition_variable sent;
    int frames = 0;
    int failures = 0;
    int inRig = 0; // pushed and not yet reported
    qint64 renderCpuNs = 0; // the render thread's CPU time at its last status
    pid_t renderTid = 0;
    QByteArray next; // while set, each status queues it again

    bool open()
    {
        KdClock::setInstance(&openClock);
        UsbBackend::setInstance(&usb);
        usb.plug(&console);
        usb.setDeviceThread(true); // the console's work is not the sending thread's
        console.frames().setDecoding(false);
        core = std::make_unique<KdCorePrivate>();
        core->setFrameBufferSize(kInRig); // nothing is dropped: every frame is counted
        QObject::connect(
            core.get(), &KdCorePrivate::renderStatus, core.get(),
            [this](int result, qint64) {
                const qint64 cpu = threadCpuNs(); // runs on the render thread
                std::lock_guard<std::mutex> lock(mutex);
                renderTid = pid_t(syscall(SYS_gettid));
                ++frames;
                --inRig;
                failures += result != 0;
                renderCpuNs = cpu;
                // A frame for the one that ended, so one always waits in the queue: the
                // render thread never waits for the screen and the figures are the
                // transfer's own.
                if (!next.isEmpty())
                    push(next);
                sent.notify_all();
            },
            Qt::DirectConnection);
        const int rc = core->init(nullptr, QStringLiteral("BENCH"), usb.openConsole(&console), true);
        KdClock::setInstance(nullptr);
        return rc == 0;
    }
    void close()
    {
        core.reset();
        UsbBackend::setInstance(nullptr);
    }
    void push(const QByteArray &data) // under mutex
    {
        auto frame = std::make_unique<Frame>();
        frame->data = data;
        if (core->pushFrame(frame.get()) == 0) {
            frame.release();
            ++inRig;
        }
    }
    // Starts sending `data` over and over, or stops with an empty one and waits until
    // the frames still in the rig are out.
    void stream(const QByteArray &data)
    {
        std::unique_lock<std::mutex> lock(mutex);
        next = data;
        while (!data.isEmpty() && inRig < kInRig)
            push(data);
        if (data.isEmpty())
            sent.wait(lock, [&] { return inRig == 0; });
    }
    // Waits until the render thread has reported `count` frames more than `from`.
    void waitFor(int from, int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        sent.wait(lock, [&] { return frames - from >= count; });
    }
};

// Context switches of a thread so far (voluntary: it slept; involuntary: preempted).
std::pair<qint64, qint64> contextSwitches(pid_t tid)
{
    QFile file(QStringLiteral("/proc/self/task/%1/status").arg(tid));
    qint64 voluntary = 0, involuntary = 0;
    if (tid > 0 && file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                voluntary = line.mid(24).trimmed().toLongLong();
            else if (line.startsWith("nonvoluntary_ctxt_switches:"))
                involuntary = line.mid(27).trimmed().toLongLong();
        }
    }
    return { voluntary, involuntary };
}

qint64 processCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

TransferRig *g_rig = nullptr;

// Frames of range(0) KB back to back at a transfer delay of range(1) ns, with
// range(2) busy-looping processes running beside it at niceness range(3). "of_ceiling" is the rate over
// the pacing ceiling (a frame of n packets takes at least n delays), "cpu_share" the
// sending thread's CPU time over the wall time, "other_cpu_share" the rest of the
// process's (mostly the emulated console), "sleeps_per_frame" and
// "preempted_per_frame" the sending thread's context switches.
void BM_Transfer(benchmark::State &state)
{
    const int bytes = int(state.range(0)) * 1000;
    const qint64 delayNs = state.range(1);
    const int busy = int(state.range(2));
    const int niceness = int(state.range(3));
    QByteArray data(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        data[i] = char(i * 13);
    TransferRig &rig = *g_rig;
    rig.core->setTransferDelay(delayNs);
    BusyProcesses load(busy, niceness);
    int from;
    {
        std::lock_guard<std::mutex> lock(rig.mutex);
        from = rig.frames;
    }
    rig.stream(data);
    rig.waitFor(from, 2); // warm-up, and a starting point for the CPU time
    qint64 cpuStart;
    int failuresStart;
    {
        std::lock_guard<std::mutex> lock(rig.mutex);
        cpuStart = rig.renderCpuNs;
        failuresStart = rig.failures;
        from = rig.frames;
    }
    int frames = 0;
    rig.usb.takeLateness();
    pid_t renderTid;
    {
        std::lock_guard<std::mutex> lock(rig.mutex);
        renderTid = rig.renderTid;
    }
    const auto switchesStart = contextSwitches(renderTid);
    const qint64 processStart = processCpuNs();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        rig.waitFor(from, ++frames);
        if (frames % 32 == 0)
            rig.console.clearJournal(); // the journal keeps every packet
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const qint64 processNs = processCpuNs() - processStart;
    const auto switchesEnd = contextSwitches(renderTid);
    std::unique_lock<std::mutex> lock(rig.mutex);
    const int done = rig.frames - from;
    const qint64 cpuNs = rig.renderCpuNs - cpuStart;
    const bool failed = rig.failures != failuresStart;
    lock.unlock();
    rig.stream(QByteArray()); // and the frames still on their way
    const double bytesPerSecond = seconds > 0 ? double(done) * bytes / seconds : 0.0;
    // How late the sending thread heard that a frame had left (queued transfers only).
    const KdEmu::EmulatedUsbBackend::Lateness late = rig.usb.takeLateness();
    state.counters["wake_late_ms"] = late.count ? double(late.totalNs) / late.count / 1e6 : 0.0;
    state.counters["wake_late_max_ms"] = double(late.maxNs) / 1e6;
    if (failed)
        state.SkipWithError("a frame failed");
    state.SetBytesProcessed(qint64(frames) * bytes);
    state.counters["fps"] = seconds > 0 ? done / seconds : 0.0;
    state.counters["MB_per_s"] = bytesPerSecond / 1e6;
    state.counters["of_8192kBps"] = bytesPerSecond / kWireBytesPerSecond;
    state.counters["render_cpu_ms"] = done ? double(cpuNs) / done / 1e6 : 0.0;
    // The pacing ceiling: a frame of n packets cannot take less than n transfer delays.
    const qint64 packets = (bytes + 1011) / 1012;
    const double ceiling = delayNs > 0 ? double(bytes) / (double(packets) * delayNs / 1e9) : 0.0;
    state.counters["of_ceiling"] = ceiling > 0 ? bytesPerSecond / ceiling : 0.0;
    state.counters["cpu_share"] = seconds > 0 ? double(cpuNs) / 1e9 / seconds : 0.0;
    // Everything else the process spent meanwhile: mostly the emulated console's thread
    // taking the packets, which a real console does on its own processor.
    state.counters["other_cpu_share"] = seconds > 0 ? double(processNs - cpuNs) / 1e9 / seconds : 0.0;
    // How often the sending thread slept and was preempted, per frame.
    state.counters["sleeps_per_frame"] = done ? double(switchesEnd.first - switchesStart.first) / done : 0.0;
    state.counters["preempted_per_frame"] = done ? double(switchesEnd.second - switchesStart.second) / done : 0.0;
    state.counters["busy"] = busy;
    state.SetLabel(QStringLiteral("%1 KB, delay %2 us, %3 busy at nice %4")
                       .arg(bytes / 1000)
                       .arg(delayNs / 1000)
                       .arg(busy)
                       .arg(niceness)
                       .toStdString());
}

} // namespace

BENCHMARK(BM_EncodeQt)->DenseRange(KeyFaces, Noise)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_ReferenceEncode)->DenseRange(KeyFaces, Noise)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_ScreenTick)
    ->ArgsProduct({ { KeyFaces, Photo, Noise }, { kWidth, 1000 } })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(0.5);
BENCHMARK(BM_PageRender)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EncodeTurbo)->DenseRange(KeyFaces, Noise)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_Transfer)
    ->ArgsProduct({ { 50, 100, 150, 200 }, { 125000 }, { 0 }, { 0 } })
    ->ArgsProduct({ { 50, 100, 150, 200 }, { 125000 }, { 2, 8 }, { 0 } })
    ->ArgsProduct({ { 50, 100, 150, 200 }, { 125000 }, { 8 }, { 19 } })
    ->Args({ 200, 0, 0, 0 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true); // the device page asks the settings store
    QApplication app(argc, argv); // fonts for the key labels, widgets for the device page
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TransferRig rig;
    if (!rig.open())
        return 1;
    g_rig = &rig;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_rig = nullptr;
    rig.close();
    return 0;
}
