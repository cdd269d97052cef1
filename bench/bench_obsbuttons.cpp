// From a key trigger to the key face's new state, through the real controller and the fake
// obs-websocket 4.x server on loopback: a Record key started and stopped, and a Scene key
// switching between two scenes. Reports p50 and p99 in microseconds.
// Run by hand: build/bin/bench_obsbuttons.

#include "FakeObsStudio.h"
#include "plugins/OBS/COBSConnector.h"
#include "plugins/OBS/COBSController.h"
#include "plugins/OBS/PluginObsStudio.h"
#include "plugins/streaming/StreamButtonRecord.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

using namespace QrvPluginObsStudio;

namespace {
struct Rig {
    QTemporaryDir dir;
    std::unique_ptr<FakeObsStudio> obs = std::make_unique<FakeObsStudio>();
    std::unique_ptr<PluginObsStudio> face, page;

    explicit Rig(int kind, const QJsonObject &names)
    {
        COBSConnector::resetGlobalsForTests();
        const QString folder = dir.path();
        COBSController::setSceneFolderProvider([folder] { return folder; });
        obs->setSceneFolder(folder);
        obs->setModel(FakeObsStudio::demoModel());
        obs->listen(0);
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        COBSConnector::resetGlobalsForTests();
        COBSController::setSceneFolderProvider({});
    }
    template <typename F> static bool wait(F done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }
};

void report(benchmark::State &state, std::vector<double> &micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_RecordTriggerToFace(benchmark::State &state)
{
    Rig rig(2, {});
    std::vector<double> micros;
    for (auto _ : state) {
        const bool before = rig.face->settings(2).state;
        QJsonObject info;
        QElapsedTimer t;
        t.start();
        rig.face->buttonRun(info);
        if (!Rig::wait([&] { return rig.face->settings(2).state != before; }, 2000)) {
            state.SkipWithError("no state reply");
            break;
        }
        micros.push_back(t.nsecsElapsed() / 1000.0);
    }
    report(state, micros);
}
BENCHMARK(BM_RecordTriggerToFace)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_SceneTriggerToFace(benchmark::State &state)
{
    Rig rig(1, { { "CollectionName", "Live Show" }, { "SceneName", "Main" } });
    std::vector<double> micros;
    for (auto _ : state) {
        // Elsewhere first (not timed), then the key.
        rig.obs->sendEvent("SwitchScenes", { { "scene-name", "Intro" } });
        Rig::wait([&] { return !rig.face->settings(1).state; }, 500);
        QJsonObject info;
        QElapsedTimer t;
        t.start();
        rig.face->buttonRun(info);
        if (!Rig::wait([&] { return rig.face->settings(1).state; }, 2000)) {
            state.SkipWithError("no state reply");
            break;
        }
        micros.push_back(t.nsecsElapsed() / 1000.0);
    }
    report(state, micros);
}
BENCHMARK(BM_SceneTriggerToFace)->Iterations(40)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
