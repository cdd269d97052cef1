// The hotkey profile store with files of full profiles (104 type-text keys at their largest each,
// see tests/FullProfiles.h), with the product's plug-in host, offscreen:
// - StartToReady: the store's start (its file read, the current full profile's keys brought up by
//   the plug-in host, the file written when it changed) until the file is quiet; a start with 20
//   full profiles should take at most 1.5 times one with 1;
// - Read: the part of it that reads the file;
// - Switch: from one full profile to another (every key of one taken down, of the other brought up);
// - Save: a change (a profile's title) written into the whole file;
// - SaveNearCap: the same, the file 1 MB under its cap (the cap lowered to it): a change the file
//   might refuse holds the window no longer than any other.
// Each round lasts until the file holds what it changed; window_held_ms is the part of it the
// window's thread was held (a large file is written on a thread of its own).
// Counters: the writes of the profile file per round, the file's size, the process's peak memory.
//
// Run by hand: build/bin/bench_profiles

#include "../tests/FullProfiles.h"
#include "ProcStatus.h"

#include "pluginhost/KdOrvelPluginSystem.h"
#include "profiles/KdProfileController.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsPathProvider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>

namespace {

const PluginTaskCommand cmd;

QAtomicInt &profileWrites()
{
    static QAtomicInt writes;
    return writes;
}

// Every write passes the format's fault hook: counted there.
void countWrites()
{
    PlistSettingsFormat::setWriteFaults([](const QString &file) {
        if (QFileInfo(file).fileName().startsWith(QStringLiteral("KdHotkeyProfiles.plist")))
            profileWrites().ref();
        return PlistSettingsFormat::WriteFault();
    });
}

// One settings folder per size, its file made once and put back before each round.
struct Folder {
    QTemporaryDir dir;
    QByteArray bytes;
    QStringList ids;
    QString file() const { return dir.filePath(QStringLiteral("KdHotkeyProfiles.plist")); }
    void use() const { SettingsPathProvider::setCurrent(SettingsPathProvider(dir.path())); }
    bool restore() const
    {
        QFile out(file());
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    }
};

const Folder &folderOf(int profiles)
{
    static std::map<int, std::unique_ptr<Folder>> folders;
    auto &folder = folders[profiles];
    if (!folder) {
        folder = std::make_unique<Folder>();
        folder->ids = FullProfiles::writeFullHotkeyProfiles(folder->file(), profiles);
        QFile in(folder->file());
        if (in.open(QIODevice::ReadOnly))
            folder->bytes = in.readAll();
    }
    folder->use();
    return *folder;
}

KdOrvelPluginSystem &host()
{
    static KdOrvelPluginSystem *made = [] {
        auto *system = new KdOrvelPluginSystem(); // lives until the process ends, as the product's
        system->init();
        return system;
    }();
    return *made;
}

int listed(KdProfileController &controller)
{
    QJsonObject reply;
    controller.executeTask(cmd.queryWidgetsProfiles(), reply);
    return reply.value(QStringLiteral("success")).toArray().size();
}

// The peak memory counts from here (Linux resets it to the present size on "5" in clear_refs):
// the files' making and the benchmarks before are not the store's.
qint64 &residentAtReset()
{
    static qint64 kb = 0;
    return kb;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    residentAtReset() = statusKb("VmRSS:");
}

// `heldNs`: the time the rounds held the window's thread, for those that tell it.
void report(benchmark::State &state, const Folder &folder, int rounds, qint64 heldNs = -1)
{
    if (heldNs >= 0)
        state.counters["window_held_ms"] = rounds ? double(heldNs) / 1e6 / rounds : 0;
    state.counters["writes_per_round"] = rounds ? double(profileWrites().loadAcquire()) / rounds : 0;
    state.counters["file_MB"] = double(folder.bytes.size()) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = double(statusKb("VmHWM:")) / 1024.0;
    state.counters["peak_growth_MB"] = double(statusKb("VmHWM:") - residentAtReset()) / 1024.0;
}

// The store's end, and its keys with it.
void stop(std::unique_ptr<KdProfileController> &controller)
{
    controller.reset();
    host().deleteAllPlugins();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_StartToReady(benchmark::State &state)
{
    const int profiles = int(state.range(0));
    const Folder &folder = folderOf(profiles);
    profileWrites().storeRelease(0);
    resetPeak();
    int rounds = 0;
    qint64 heldNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!folder.restore()) {
            state.SkipWithError("the file could not be put back");
            break;
        }
        // Each round a start of its own: what the last one read is not this one's.
        SettingsFile::forgetLastRead();
        state.ResumeTiming();
        QElapsedTimer held;
        held.start();
        auto controller = std::make_unique<KdProfileController>(&host());
        if (!controller->init()) {
            state.SkipWithError("the store did not start");
            break;
        }
        // Hand-overs the keys make once they are up.
        QCoreApplication::processEvents();
        heldNs += held.nsecsElapsed();
        // Until the file is quiet.
        controller->flushSaves();
        state.PauseTiming();
        ++rounds;
        if (listed(*controller) != profiles) {
            state.SkipWithError("the file was not read whole");
            break;
        }
        stop(controller);
        state.ResumeTiming();
    }
    report(state, folder, rounds, heldNs);
}

// The part of a start that reads the file: the store made, not started.
void BM_Read(benchmark::State &state)
{
    const int profiles = int(state.range(0));
    const Folder &folder = folderOf(profiles);
    profileWrites().storeRelease(0);
    resetPeak();
    int rounds = 0;
    for (auto _ : state) {
        auto controller = std::make_unique<KdProfileController>(&host());
        state.PauseTiming();
        ++rounds;
        controller.reset();
        state.ResumeTiming();
    }
    report(state, folder, rounds);
}

// A started store over the folder's file, for the rounds of one benchmark.
std::unique_ptr<KdProfileController> started(benchmark::State &state, const Folder &folder, int profiles)
{
    resetPeak();
    if (!folder.restore()) {
        state.SkipWithError("the file could not be put back");
        return nullptr;
    }
    auto controller = std::make_unique<KdProfileController>(&host());
    if (!controller->init() || listed(*controller) != profiles) {
        state.SkipWithError("the file was not read whole");
        return nullptr;
    }
    QCoreApplication::processEvents();
    // What the start set going on the writer's thread is not the rounds'.
    controller->flushSaves();
    return controller;
}

// One profile task a round on a started store of `state.range(0)` full profiles, and what it cost.
void taskRounds(
    benchmark::State &state, const std::function<QJsonObject(const Folder &, int round)> &task, const char *refused)
{
    const int profiles = int(state.range(0));
    const Folder &folder = folderOf(profiles);
    auto controller = started(state, folder, profiles);
    if (!controller)
        return;
    profileWrites().storeRelease(0);
    int rounds = 0;
    qint64 heldNs = 0;
    for (auto _ : state) {
        QElapsedTimer held;
        held.start();
        QJsonObject reply;
        controller->executeTask(task(folder, rounds), reply);
        QCoreApplication::processEvents();
        heldNs += held.nsecsElapsed();
        // Until the file holds it.
        controller->flushSaves();
        ++rounds;
        if (!reply.contains(QStringLiteral("success"))) {
            state.SkipWithError(refused);
            break;
        }
    }
    report(state, folder, rounds, heldNs);
    stop(controller);
}

void BM_Switch(benchmark::State &state)
{
    const int profiles = int(state.range(0));
    taskRounds(
        state,
        [profiles](const Folder &folder, int round) {
            return cmd.switchWidgetsProfile(folder.ids.value((round + 1) % 2 % profiles));
        },
        "the switch failed");
}

void BM_Save(benchmark::State &state)
{
    taskRounds(
        state,
        [](const Folder &folder, int round) {
            return cmd.updateWidgetsProfileTitle(folder.ids.first(), FullProfiles::textOf(32, round));
        },
        "the change was refused");
}

void BM_SaveNearCap(benchmark::State &state)
{
    const Folder &folder = folderOf(int(state.range(0)));
    PlistSettingsFormat::setHotkeyCapForTests(folder.bytes.size() + (qint64(1) << 20));
    BM_Save(state);
    PlistSettingsFormat::setHotkeyCapForTests(0);
}

} // namespace

BENCHMARK(BM_StartToReady)
    ->ArgName("profiles")
    ->Arg(1)
    ->Arg(20)
    ->Arg(300)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Read)->ArgName("profiles")->Arg(1)->Arg(20)->Arg(300)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Switch)
    ->ArgName("profiles")
    ->Arg(1)
    ->Arg(20)
    ->Arg(300)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Save)
    ->ArgName("profiles")
    ->Arg(1)
    ->Arg(20)
    ->Arg(300)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_SaveNearCap)->ArgName("profiles")->Arg(20)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\norvel.*=false"));
    countWrites();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
