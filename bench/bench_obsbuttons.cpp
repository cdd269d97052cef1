// From a key trigger to the key face's new state, through the real controller and the fake
// obs-websocket 4.x server on loopback (on a thread of its own, as OBS Studio is another
// process): a Record key started and stopped, and a Scene key switching between two scenes.
// Reports, in microseconds, p50 and p99 of: the trigger to the key's handling done
// ("handled"; the request is written by then), the trigger to the request arriving at OBS
// Studio ("wire"), OBS Studio sending the event that changes the face to the face showing
// it ("reply_face"), and the whole way ("face"); "busy" busy-looping processes run beside.
// Run by hand: build/bin/bench_obsbuttons.

#include "../libkd520core/src/KdThreadSlice.h"
#include "BusyProcesses.h"
#include "FakeObsStudio.h"
#include "plugins/OBS/COBSConnector.h"
#include "plugins/OBS/COBSController.h"
#include "plugins/OBS/PluginObsStudio.h"
#include "plugins/streaming/StreamButtonRecord.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <QTemporaryDir>

#include <QJsonDocument>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

using namespace QrvPluginObsStudio;

namespace {
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Times, on the fake's thread, the first request of one type and the first event of one
// type after being armed.
struct Probe {
    QString request;
    QString event;
    std::atomic<bool> armed { false };
    std::atomic<qint64> wireNs { 0 };
    std::atomic<qint64> eventNs { 0 };

    void attach(FakeObsStudio *obs)
    {
        QObject::connect(
            obs, &FakeObsStudio::frameReceived, obs,
            [this](int, const QString &text) {
                if (armed && !wireNs && field(text, "request-type") == request)
                    wireNs = nowNs();
            },
            Qt::DirectConnection);
        QObject::connect(
            obs, &FakeObsStudio::frameSent, obs,
            [this](int, const QString &text) {
                if (armed && !eventNs && field(text, "update-type") == event)
                    eventNs = nowNs();
            },
            Qt::DirectConnection);
    }
    void arm(const QString &requestType, const QString &eventType)
    {
        armed = false;
        request = requestType;
        event = eventType;
        wireNs = 0;
        eventNs = 0;
        armed = true;
    }
    static QString field(const QString &text, const char *key)
    {
        return QJsonDocument::fromJson(text.toUtf8()).object().value(QLatin1String(key)).toString();
    }
};

struct Rig {
    QTemporaryDir dir;
    std::unique_ptr<FakeObsStudio> obs = std::make_unique<FakeObsStudio>();
    std::unique_ptr<PluginObsStudio> face, page;
    Probe probe;

    explicit Rig(int kind, const QJsonObject &names)
    {
        COBSConnector::resetGlobalsForTests();
        const QString folder = dir.path();
        COBSController::setSceneFolderProvider([folder] { return folder; });
        obs->setSceneFolder(folder);
        obs->setModel(FakeObsStudio::demoModel());
        obs->listen(0);
        probe.attach(obs.get());
        obs->startThread();
        // OBS Studio is another program: its thread keeps the scheduler's ordinary turns.
        QMetaObject::invokeMethod(
            obs.get(), [] { KdSdk::requestDefaultTimeSlice(); }, Qt::BlockingQueuedConnection);
        COBSConnector::setDefaultPort(obs->port());
        StreamButtonRecord record;
        record.uuid = "bench";
        record.type = kind;
        record.CollectionName = names.value("CollectionName").toString();
        record.SceneName = names.value("SceneName").toString();
        face = std::make_unique<PluginObsStudio>();
        face->init(record.toButtonInfo());
        record.type = kind + 5;
        record.uuid = "bench-page";
        record.WidgetUuid = "bench";
        page = std::make_unique<PluginObsStudio>();
        page->setController(face->controller());
        page->init(record.toButtonInfo());
        wait([this] { return face->controller() && !face->isConnectionBroken(); }, 5000);
        wait([] { return false; }, 300); // the initial state settles
    }
    ~Rig()
    {
        face.reset();
        page.reset();
        obs.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        COBSConnector::resetGlobalsForTests();
        COBSController::setSceneFolderProvider({});
    }
    // Sleeps in the event loop, as the application does, until done() or ms have passed.
    template <typename F> static bool wait(F done, int ms)
    {
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.start(ms);
        while (!done() && deadline.isActive())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return done();
    }
};

struct Samples {
    std::vector<double> handled, wire, replyFace, face;

    // One run: trigger at `start`, the key's handling done at `handledNs`; the probe's
    // times and the face's at `faceNs`.
    void add(qint64 start, qint64 handledNs, const Probe &probe, qint64 faceNs)
    {
        handled.push_back((handledNs - start) / 1000.0);
        face.push_back((faceNs - start) / 1000.0);
        if (probe.wireNs)
            wire.push_back((probe.wireNs - start) / 1000.0);
        if (probe.eventNs)
            replyFace.push_back((faceNs - probe.eventNs) / 1000.0);
    }
    static void put(benchmark::State &state, const char *name, std::vector<double> &micros)
    {
        if (micros.empty())
            return;
        std::sort(micros.begin(), micros.end());
        state.counters[std::string(name) + "_p50_us"] = micros[micros.size() / 2];
        state.counters[std::string(name) + "_p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    void report(benchmark::State &state, int busy)
    {
        put(state, "handled", handled);
        put(state, "wire", wire);
        put(state, "reply_face", replyFace);
        put(state, "face", face);
        state.counters["busy"] = busy;
    }
};

void BM_RecordTriggerToFace(benchmark::State &state)
{
    Rig rig(2, {});
    BusyProcesses load(int(state.range(0)));
    Samples samples;
    for (auto _ : state) {
        const bool before = rig.face->settings(2).state;
        rig.probe.arm(QStringLiteral("StartStopRecording"),
            before ? QStringLiteral("RecordingStopped") : QStringLiteral("RecordingStarted"));
        QJsonObject info;
        const qint64 start = nowNs();
        rig.face->buttonRun(info);
        const qint64 handled = nowNs();
        if (!Rig::wait([&] { return rig.face->settings(2).state != before; }, 2000)) {
            state.SkipWithError("no state reply");
            break;
        }
        samples.add(start, handled, rig.probe, nowNs());
    }
    samples.report(state, load.count());
}
BENCHMARK(BM_RecordTriggerToFace)->ArgName("busy")->Arg(0)->Arg(2)->Arg(8)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_SceneTriggerToFace(benchmark::State &state)
{
    Rig rig(1, { { "CollectionName", "Live Show" }, { "SceneName", "Main" } });
    BusyProcesses load(int(state.range(0)));
    Samples samples;
    for (auto _ : state) {
        // Elsewhere first (not timed), then the key.
        rig.obs->sendEvent("SwitchScenes", { { "scene-name", "Intro" } });
        Rig::wait([&] { return !rig.face->settings(1).state; }, 500);
        rig.probe.arm(QStringLiteral("SetCurrentScene"), QStringLiteral("SwitchScenes"));
        QJsonObject info;
        const qint64 start = nowNs();
        rig.face->buttonRun(info);
        const qint64 handled = nowNs();
        if (!Rig::wait([&] { return rig.face->settings(1).state; }, 2000)) {
            state.SkipWithError("no state reply");
            break;
        }
        samples.add(start, handled, rig.probe, nowNs());
    }
    samples.report(state, load.count());
}
BENCHMARK(BM_SceneTriggerToFace)->ArgName("busy")->Arg(0)->Arg(2)->Arg(8)->Iterations(100)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KdSdk::requestShortTimeSlice(); // as the application's main thread does
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
