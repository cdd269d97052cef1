// Streamlabs OBS controllers: CPU spent while the application is absent, the mirror refresh
// on large collection files, and a Source key press to the written "setVisibility" line.
#include "FakeSlobsServer.h"
#include "plugins/Streamlabs/CSLOBSController.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <vector>

using QrvPluginSlobs::CSLOBSController;

namespace {
// Sums user and system CPU time of the whole process in seconds: 1 s 200000 µs user and 0 s 300000
// µs system give 1.5.
double cpuSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Builds a controller from the same kind of JSON a button carries, with a uuid unique per type,
// and gives it the port; nothing connects until ReconnectToObs is called.
std::unique_ptr<CSLOBSController> controllerOf(int type, quint16 port)
{
    const QJsonObject info { { "type", type }, { "uuid", QString("bench-%1").arg(type) } };
    auto controller = std::make_unique<CSLOBSController>(nullptr, &info);
    controller->setSlobsPort(port);
    return controller;
}

// Runs a local event loop for ms milliseconds so the controllers' timers and sockets keep working
// while the benchmark waits.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Five buttons while nothing listens: they wait between attempts instead of spinning.
void BM_AbsentPeer(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<CSLOBSController>> controllers;
        for (int type = 1; type <= 5; ++type) {
            // Five controllers of types 1 to 5, each starting its own connection attempts.
            controllers.push_back(controllerOf(type, 1)); // port 1: nobody of ours listens
            controllers.back()->ReconnectToObs();
        }
        // CPU is read only around the idle wait, so building the controllers and their first
        // attempts are not counted.
        const double before = cpuSeconds();
        runFor(10000);
        // CPU milliseconds over 10 s of wall time: a value near 10000 means one core kept busy for
        // the whole wait.
        state.counters["cpu_ms_in_10s"] = (cpuSeconds() - before) * 1000;
    }
}
BENCHMARK(BM_AbsentPeer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 5 collections of 20 scenes with 30 items each, padded to about 2 MB per file.
QTemporaryDir *fixtures()
{
    // Static, so the files are written on the first call only and later calls and iterations reuse
    // them.
    static QTemporaryDir folder; // removed at exit
    static bool written = false;
    QTemporaryDir *dir = &folder;
    if (written)
        return dir;
    written = true;
    QDir().mkpath(dir->path() + "/SceneCollections");
    // 1700 characters of padding per source settings blob make the files large enough for parsing
    // time to show.
    const QString padding(1700, 'p');
    for (int c = 0; c < 5; ++c) {
        QJsonArray sources;
        // 600 sources per collection, exactly 20 scenes times 30 items, so item i of scene s
        // points at source s * 30 + i: scene 2, item 5 uses source 65.
        for (int s = 0; s < 600; ++s) {
            QJsonObject source { { "id", QString("wasapi_input_capture_%1_%2").arg(c).arg(s) },
                { "name", QString("Source %1").arg(s) }, { "settings", QJsonObject { { "blob", padding } } } };
            // Every third source gets an audioMixers field, so the audio-source refresh has a
            // subset to pick out.
            if (s % 3 == 0)
                source.insert("audioMixers", 255);
            sources.append(source);
        }
        QJsonArray scenes;
        for (int s = 0; s < 20; ++s) {
            QJsonArray items;
            for (int i = 0; i < 30; ++i)
                items.append(QJsonObject { { "id", QString("item_%1_%2").arg(s).arg(i) },
                    { "sourceId", QString("wasapi_input_capture_%1_%2").arg(c).arg(s * 30 + i) },
                    { "visible", i % 2 == 0 } });
            scenes.append(QJsonObject { { "id", QString("scene_%1").arg(s) }, { "name", QString("Scene %1").arg(s) },
                { "sceneItems", QJsonObject { { "items", items } } } });
        }
        QFile file(dir->path() + QString("/SceneCollections/collection%1.json").arg(c));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(QJsonObject { { "sources", QJsonObject { { "items", sources } } },
                                     { "scenes", QJsonObject { { "items", scenes } } } })
                       .toJson(QJsonDocument::Compact));
        // The files are dated an hour back so that BM_Refresh can set newer times that still lie
        // in the past.
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    return dir;
}

void BM_Refresh(benchmark::State &state)
{
    // Range 0 is the button type, range 1 says whether the files change before each refresh.
    const int type = int(state.range(0));
    CSLOBSController::setSlobsDataFolder(fixtures()->path());
    // Port 1: the refresh reads only the files, no connection is needed.
    auto controller = controllerOf(type, 1);
    // Each entry is "display name\nfile stem", the second line matching the collectionN.json names
    // written by fixtures().
    for (int c = 0; c < 5; ++c)
        controller->arrCollectionList.append(
            QJsonObject { { "sc-name", QString("Collection %1\ncollection%1").arg(c) } });
    const bool changed = state.range(1) != 0;
    // Starts half an hour back, after the files' hour-old time, and rises a second per changed
    // round, so every round sets a time newer than the last.
    QDateTime stamp = QDateTime::currentDateTime().addSecs(-1800);
    for (auto _ : state) {
        if (changed) { // every file saved again since the last refresh: each is parsed once
            // Touching the files is left out of the timing so only the refresh counts.
            state.PauseTiming();
            stamp = stamp.addSecs(1);
            for (int c = 0; c < 5; ++c) {
                QFile file(fixtures()->path() + QString("/SceneCollections/collection%1.json").arg(c));
                // setFileTime works only on an open file, hence the ReadWrite open.
                file.open(QIODevice::ReadWrite);
                file.setFileTime(stamp, QFileDevice::FileModificationTime);
            }
            state.ResumeTiming();
        }
        controller->updateAllSceneList();
        // Type 1 refreshes scenes only, type 4 adds the scene sources, type 5 adds the
        // collections' audio sources too.
        if (type == 4 || type == 5)
            controller->updateAllSceneSourceList();
        if (type == 5)
            controller->updateAllCollectionAudioSourceList();
        // Reading the result keeps the refresh from being judged unused and dropped.
        benchmark::DoNotOptimize(controller->mapSceneItemList.size());
    }
    state.counters["item_keys"] = controller->mapSceneItemList.size();
    // Cleared so later benchmarks do not read the fixture folder.
    CSLOBSController::setSlobsDataFolder(QString());
}
// Arguments: button type; 1 when the files changed since the last refresh.
BENCHMARK(BM_Refresh)->ArgsProduct({ { 1, 4, 5 }, { 0, 1 } })->Unit(benchmark::kMillisecond);

// A Source key press to the "setVisibility" line arriving at the application.
void BM_SourceKeyPress(benchmark::State &state)
{
    QTemporaryDir dir;
    KdEmu::FakeSlobsServer server;
    server.setDataFolder(dir.path());
    server.loadDefaultModel();
    server.listen();
    // The controller reads its collection files from a folder inside the fake's data folder.
    CSLOBSController::setSlobsDataFolder(dir.path() + "/slobs-client");
    auto controller = controllerOf(4, server.port());
    bool initialised = false;
    QObject::connect(controller.get(), &CSLOBSController::eventInitCompleted, [&] { initialised = true; });
    controller->ReconnectToObs();
    // Each pass waits up to 50 ms for events; the loop ends only once init has completed and a
    // current collection is known.
    while (!initialised || controller->strCurrentCollection.isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    const auto *main = server.collection(server.activeCollectionId());
    const auto &scene = main->scenes.first();
    const auto &item = scene.items.first();
    QString sourceName;
    // Looks up the first item's source by id; the name stays empty if no source matches.
    for (const auto &source : main->sources)
        if (source.id == item.sourceId)
            sourceName = source.name;
    // Names travel as "name\nid", the item as "source name\nsource id\nitem id", the form the
    // button payload carries.
    const QString collection = main->name + '\n' + main->id;
    const QJsonObject payload { { "SourceButtonInfo_CollectionName", collection },
        { "SourceButtonInfo_SceneName", scene.name + '\n' + scene.id },
        { "SourceButtonInfo_SourceName", sourceName + '\n' + item.sourceId + '\n' + item.id } };
    // The button is created once before timing, so each timed press finds it set up.
    controller->SendRequest(
        QJsonDocument(QJsonObject { { "UUID", "bench" }, { "CreateWidgetButton", 4 }, { "payload", payload } })
            .toJson(QJsonDocument::Compact));
    const QString press
        = QJsonDocument(QJsonObject { { "UUID", "bench" }, { "RunWidgetButton", 4 }, { "payload", payload } })
              .toJson(QJsonDocument::Compact);
    // The time is taken when the line arrives: the fake then saves its files before the loop
    // sees the flag.
    bool written = false;
    QElapsedTimer timer;
    double arrivedMicros = 0;
    // Only a setVisibility request stops the clock; other requests the fake receives leave the
    // wait running.
    QObject::connect(&server, &KdEmu::FakeSlobsServer::requestReceived, [&](const QJsonObject &request) {
        if (request.value("method").toString() == "setVisibility") {
            arrivedMicros = timer.nsecsElapsed() / 1000.0;
            written = true;
        }
    });
    std::vector<double> micros;
    for (auto _ : state) {
        // Reset per iteration, so each press waits for its own setVisibility line.
        written = false;
        timer.start();
        controller->SendRequest(press);
        while (!written)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        micros.push_back(arrivedMicros);
        // With manual time, the reported time is the arrival time, not the full loop that also
        // covers the fake's file saves.
        state.SetIterationTime(arrivedMicros / 1e6);
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        // p50 is the middle of the sorted times; p99 takes index min(size - 1, size * 99 / 100),
        // 495 of 500 samples.
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    CSLOBSController::setSlobsDataFolder(QString());
}
// UseManualTime makes the reported time the SetIterationTime values.
BENCHMARK(BM_SourceKeyPress)->Iterations(500)->Unit(benchmark::kMicrosecond)->UseManualTime();
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
