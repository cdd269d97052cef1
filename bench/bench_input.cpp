// Input latency: from a touch report the emulated console queues to the plug-in on that
// cell receiving its key-down (and, for the lift, its key-up) event. The whole application
// path is measured: the library's input thread reading the report, the touch screen model,
// the device interface's event code, the dispatcher, the window's cell lookup and the
// profile controller's plug-in event. Reported as p50 and p99 in microseconds, with "busy"
// busy-looping processes running beside it; "read" is the part until the library's input
// thread reports the touch, "main" the rest (the main thread's) of each key-down.
// The application first finishes its start-up (the window's first paint, the first
// function-key pictures), and one tap after the busy processes started is left out of the
// figures ("first_down_us"): the processes are forks of this one, so right after they start
// every page the application writes is copied once, which no encoder beside OrvelHub causes.
//
// Run by hand: build/bin/bench_input

#include "../tests/pluginhost/TestPlugin.h"
#include "BusyProcesses.h"
#include "ConsoleEmulator.h"
#include "ConsoleInput.h"
#include "EmulatedUsbBackend.h"
#include "KdCorePrivate.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/KdDeviceInterface.h"
#include "device/KdHotKeyWidgetInterface.h"
#include "device/KdStrings.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/WidgetMixer.h"

#include <benchmark/benchmark.h>
#include <kd520core/KdCore.h>

#include <QEventLoop>
#include <QTimer>

#include <unistd.h>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

MainController *g_app = nullptr;
KdEmu::EmulatedUsbBackend *g_usb = nullptr;
KdEmu::ConsoleEmulator *g_console = nullptr;
QPointer<TestPlugin> g_plugin;
std::atomic<qint64> g_readNs { 0 }; // when the input thread last reported a touch point
int g_column = 2;
int g_row = 1;

// Sleeps in the event loop, as the application does, until the plug-in has seen count
// events; false after limitMs.
bool waitForEvents(int count, int limitMs = 2000)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(limitMs);
    while (!g_plugin || g_plugin->events.size() < count) {
        if (!deadline.isActive())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5));
    return values[index];
}

void BM_TouchToPluginEvent(benchmark::State &state)
{
    KdEmu::ConsoleInput input(*g_console);
    const uint16_t x = uint16_t(g_column * 160 + 80);
    const uint16_t y = uint16_t(g_row * 120 + 60);
    std::vector<double> downs;
    std::vector<double> ups;
    std::vector<double> reads;
    std::vector<double> mains;
    BusyProcesses load(int(state.range(0)));
    double first = 0;
    {
        const int seen = g_plugin->events.size();
        const auto touched = Clock::now();
        input.touch(x, y);
        const bool down = waitForEvents(seen + 1, 30000);
        first = std::chrono::duration<double, std::micro>(Clock::now() - touched).count();
        input.release();
        if (!down || !waitForEvents(seen + 2, 30000)) {
            state.SkipWithError("the first tap did not reach the plug-in");
            return;
        }
        QCoreApplication::processEvents();
    }
    for (auto _ : state) {
        const int seen = g_plugin->events.size();
        g_readNs = 0;
        const auto touched = Clock::now();
        input.touch(x, y);
        if (!waitForEvents(seen + 1)) {
            state.SkipWithError("no key-down reached the plug-in");
            break;
        }
        const auto down = Clock::now();
        if (g_readNs) {
            reads.push_back((g_readNs - touched.time_since_epoch().count()) / 1000.0);
            mains.push_back((down.time_since_epoch().count() - g_readNs) / 1000.0);
        }
        input.release();
        const auto lifted = Clock::now();
        if (!waitForEvents(seen + 2)) {
            state.SkipWithError("no key-up reached the plug-in");
            break;
        }
        const auto up = Clock::now();
        downs.push_back(std::chrono::duration<double, std::micro>(down - touched).count());
        ups.push_back(std::chrono::duration<double, std::micro>(up - lifted).count());
        state.SetIterationTime(std::chrono::duration<double>(down - touched).count());
        // The triggered event and anything else the tap caused.
        QCoreApplication::processEvents();
    }
    state.counters["down_p50_us"] = percentile(downs, 0.50);
    state.counters["down_p99_us"] = percentile(downs, 0.99);
    state.counters["up_p50_us"] = percentile(ups, 0.50);
    state.counters["up_p99_us"] = percentile(ups, 0.99);
    state.counters["read_p50_us"] = percentile(reads, 0.50);
    state.counters["read_p99_us"] = percentile(reads, 0.99);
    state.counters["main_p50_us"] = percentile(mains, 0.50);
    state.counters["main_p99_us"] = percentile(mains, 0.99);
    state.counters["first_down_us"] = first;
    state.counters["busy"] = load.count();
}
BENCHMARK(BM_TouchToPluginEvent)
    ->ArgName("busy")
    ->Arg(0)
    ->Arg(2)
    ->Arg(8)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// The floor under the figures above: one thread woken by another through a pipe, as the
// input thread's report wakes the main thread, with the same busy processes beside it.
void BM_ThreadWakeFloor(benchmark::State &state)
{
    int fds[2];
    if (pipe(fds) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    std::vector<double> wakes;
    std::thread reader([&] {
        qint64 sent = 0;
        while (read(fds[0], &sent, sizeof sent) == sizeof sent && sent)
            wakes.push_back((Clock::now().time_since_epoch().count() - sent) / 1000.0);
    });
    BusyProcesses load(int(state.range(0)));
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the reader is asleep again
        const qint64 now = Clock::now().time_since_epoch().count();
        if (write(fds[1], &now, sizeof now) != sizeof now)
            state.SkipWithError("pipe write failed");
    }
    const qint64 stop = 0;
    if (write(fds[1], &stop, sizeof stop) != sizeof stop)
        state.SkipWithError("pipe write failed");
    reader.join();
    close(fds[0]);
    close(fds[1]);
    state.counters["wake_p50_us"] = percentile(wakes, 0.50);
    state.counters["wake_p99_us"] = percentile(wakes, 0.99);
    state.counters["busy"] = load.count();
}
BENCHMARK(BM_ThreadWakeFloor)->ArgName("busy")->Arg(0)->Arg(2)->Arg(8)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MainController app(argc, argv, QStringLiteral("bench_input-%1").arg(QCoreApplication::applicationPid()));
    g_app = &app;
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    SettingsPathProvider::setCurrent(SettingsPathProvider(dir.filePath("settings"), dir.filePath("data")));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());

    KdOrvelPluginSystem host;
    host.init();
    host.registerPluginClass(KdPluginCategory::kSystemHotkey, [](const QString &) {
        auto plugin = std::make_unique<TestPlugin>();
        g_plugin = plugin.get();
        return std::unique_ptr<KDPlugin>(std::move(plugin));
    });
    app.setPluginHost(&host);
    for (const int code : { 129, 100, 125, 128 })
        app.eventReceived(&app, code, QVariant(0));

    // The console, opened with the library's own input thread on the in-process bus.
    KdEmu::EmulatedUsbBackend usb;
    KdEmu::ConsoleEmulator console;
    g_usb = &usb;
    g_console = &console;
    KdSdk::UsbBackend::setInstance(&usb);
    usb.plug(&console);
    // The console decodes frames on its own processor; the emulator would do it under the
    // lock that touch reports also take, and time its own decoder.
    console.frames().setDecoding(false);
    auto *core = new KdSdk::KdCore;
    if (core->findChild<KdSdk::KdCorePrivate *>()->init(
            nullptr, QStringLiteral("BENCH"), usb.openConsole(&console), true)
        != 0) {
        fprintf(stderr, "the emulated console did not open\n");
        return 1;
    }
    QObject::connect(
        core->findChild<KdSdk::KdCorePrivate *>(), &KdSdk::KdCorePrivate::touchEvent, core,
        [](quint16 x, quint16 y) {
            if (x || y)
                g_readNs = Clock::now().time_since_epoch().count();
        },
        Qt::DirectConnection);
    app.attachOpenedConsole(core, QStringLiteral("BENCH"));
    app.deviceInterface()->getScreenInterface()->setGridRule(5, 4);

    auto *page = qobject_cast<WidgetMixer *>(app.uiController()->widgetMixer());
    QVariantList row { QString(), KdPluginCategory::kSystemHotkey, QStringLiteral("Bench"), QStringLiteral("widget"),
        QStringLiteral("hotkey"), page->currentPage(), g_column, g_row, QVariant(), QVariant(), QString() };
    app.eventReceived(app.uiController(), EVENT_CREATE_PLUGIN, row);
    if (!g_plugin || page->getPluginIdWithPos(g_column, g_row).isEmpty()) {
        fprintf(stderr, "the bench plug-in was not placed\n");
        return 1;
    }

    // The window shows the device page, as while the console is in use. Attached this way,
    // without the application's page switching, every page would stay open, and the loading
    // page's animations would repaint the whole window about 20 times a second. The
    // start-up's own work (the window's first paint, the first
    // function-key pictures a little later) is done before the first touch.
    app.uiController()->showWidgetById(UiController::PAGE_MIXER);
    QEventLoop settling;
    QTimer::singleShot(WidgetMixer::FirstFunctionKeyRenderMs + 1000, &settling, &QEventLoop::quit);
    settling.exec();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    app.closeDevice();
    KdSdk::UsbBackend::setInstance(nullptr);
    return 0;
}
