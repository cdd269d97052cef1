// The OBS Studio controllers' work on the main thread: rebuilding the caches from OBS
// Studio's scene-collection files, and what ScenesChanged, SceneItemAdded and SourceRenamed
// cost from the event to the controllers' replies (file waits and settling sleeps
// included), with 1, 5 and 10 buttons. 5 collections x 10 scenes, files of about 100 KB.
// Run by hand: build/bin/bench_obs.

#include "plugins/OBS/COBSConnector.h"
#include "plugins/OBS/COBSController.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace QrvPluginObsStudio;

namespace {
// Writes five scene-collection JSON files into a temporary folder, builds a Rig of COBSController
// objects whose fields are set as after a set-up, then feeds OBS Studio messages through
// g_ObsConnector->onMessage and times them. Each event benchmark writes the files before making
// its Rig, because the Rig's constructor fills the controllers' mirrors from those files. Replies
// from the controllers stamp the Rig's clock, giving the first and last reply, while the time
// until delivery returns is reported as blocked. main points the controllers' scene folder at
// g_folder before any benchmark runs, and each Rig's destructor resets the connector's globals so
// the next benchmark starts fresh.
constexpr int kCollections = 5;
constexpr int kScenes = 10;
constexpr int kItemsPerScene = 20;
constexpr int kSources = 200;

QString g_folder;

QString collectionName(int c)
{
    return QStringLiteral("Collection %1").arg(c);
}

void writeCollection(int c, const QString &renamedFrom = QString(), const QString &renamedTo = QString(),
    const QString &addedItem = QString())
{
    // Each of the 200 sources carries this 400-character setting, which gives about 80,000
    // characters of each file's size.
    const QString filler(400, QLatin1Char('x'));
    QJsonArray order;
    QJsonArray sources;
    // Swaps renamedFrom for renamedTo, so scene items and the source list both carry the new name;
    // with renamedFrom "Source 1", index 1 yields "Renamed".
    const auto itemName = [&](int i) {
        const QString name = QStringLiteral("Source %1").arg(i);
        return name == renamedFrom ? renamedTo : name;
    };
    for (int s = 0; s < kScenes; ++s) {
        const QString scene = QStringLiteral("Scene %1").arg(s);
        order.append(QJsonObject { { "name", scene } });
        QJsonArray items;
        // Scene s holds sources s*20 to s*20+19, taken modulo 200; scene 3 holds Source 60 to
        // Source 79. With 10 scenes of 20 items, each of the 200 sources appears in exactly one
        // scene.
        for (int i = 0; i < kItemsPerScene; ++i)
            items.append(
                QJsonObject { { "name", itemName((s * kItemsPerScene + i) % kSources) }, { "visible", true } });
        // Only scene 0 gets the added item, the scene that BM_SceneItemAdded's event names.
        if (s == 0 && !addedItem.isEmpty())
            items.append(QJsonObject { { "name", addedItem }, { "visible", true } });
        sources.append(
            QJsonObject { { "id", "scene" }, { "name", scene }, { "settings", QJsonObject { { "items", items } } } });
    }
    // Indices divisible by 4 give ffmpeg_source, and all others give image_source, so 50 of the
    // 200 sources are ffmpeg_source.
    for (int i = 0; i < kSources; ++i)
        sources.append(QJsonObject { { "id", i % 4 ? "image_source" : "ffmpeg_source" }, { "name", itemName(i) },
            { "muted", false }, { "settings", QJsonObject { { "file", filler } } } });
    const QJsonObject file { { "name", collectionName(c) }, { "scene_order", order }, { "sources", sources },
        { "DesktopAudioDevice1", QJsonObject { { "id", "pulse_output_capture" }, { "name", "Desktop Audio" } } } };
    // The file name takes an underscore, Collection_3.json, while the JSON "name" is "Collection
    // 3", the name the controllers use.
    QFile out(g_folder + QStringLiteral("/Collection_%1.json").arg(c));
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(QJsonDocument(file).toJson());
}

void writeAll(const QString &from = QString(), const QString &to = QString(), const QString &added = QString())
{
    for (int c = 0; c < kCollections; ++c)
        writeCollection(c, from, to, added);
}

// Each entry carries an "sc-name", one per collection, the list each controller is given as its
// known collections.
QJsonArray collectionList()
{
    QJsonArray out;
    for (int c = 0; c < kCollections; ++c)
        out.append(QJsonObject { { "sc-name", collectionName(c) } });
    return out;
}

QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// Source buttons on scene 0 of the current collection, mirrors filled as after a set-up.
struct Rig {
    explicit Rig(int count)
    {
        OBSSourceTypeList = { { "image_source", 2 }, { "ffmpeg_source", 3 }, { "pulse_output_capture", 1 } };
        for (int i = 0; i < count; ++i) {
            // Each controller gets a distinct uuid, face-0, face-1 and so on.
            const QJsonObject info { { "uuid", QStringLiteral("face-%1").arg(i) }, { "type", 4 } };
            auto c = std::make_unique<COBSController>(nullptr, &info);
            // Fields are set directly, so each controller acts as connected and set up without any
            // handshake with a server.
            c->connectionBroken = false;
            c->initialSetupPending = false;
            c->collectionList = collectionList();
            c->obsCurrentCollection = collectionName(0);
            c->obsCurrentScene = QStringLiteral("Scene 0");
            c->sourceButtonCollection = collectionName(0);
            c->sourceButtonScene = QStringLiteral("Scene 0");
            c->sourceButtonSource = QStringLiteral("Source 1");
            // These calls read the collection files under the scene folder, so the files must be
            // written before a Rig is built.
            c->updateAllSceneList();
            c->updateAllSceneSourceList();
            // Both signals stamp the clock, so first is the earliest reply from any controller and
            // last is the latest.
            QObject::connect(c.get(), &COBSController::eventSentToSetup, [this](const QString &) { stamp(); });
            QObject::connect(c.get(), &COBSController::eventSentToIconButton, [this](const QString &) { stamp(); });
            controllers.push_back(std::move(c));
        }
    }
    ~Rig()
    {
        controllers.clear();
        COBSConnector::resetGlobalsForTests();
    }
    void start()
    {
        // The value -1 means no reply yet; if none arrives, report passes -1 on to the counters.
        first = last = -1;
        clock.start();
    }
    void stamp()
    {
        // Converts nanoseconds to milliseconds; for example, 2,500,000 ns gives 2.5.
        const double ms = clock.nsecsElapsed() / 1e6;
        if (first < 0)
            first = ms;
        last = ms;
    }
    // What the connector does with every message: parse it once, hand it to every controller.
    void deliver(const QJsonObject &message) { g_ObsConnector->onMessage(text(message)); }
    void answerEach(int code, QJsonObject answer)
    {
        answer.insert("status", "ok");
        for (const auto &c : controllers) {
            // The same answer object is reused with only its message-id replaced, so each copy
            // carries the id encoded for one controller's request.
            answer.insert("message-id", c->encodeMsgId(code));
            deliver(answer);
        }
    }

    std::vector<std::unique_ptr<COBSController>> controllers;
    QElapsedTimer clock;
    double first = -1;
    double last = -1;
};

void report(benchmark::State &state, const Rig &rig, double blocked)
{
    state.counters["first_reply_ms"] = rig.first;
    state.counters["last_reply_ms"] = rig.last;
    state.counters["blocked_ms"] = blocked;
}
} // namespace

static void BM_UpdateAllSceneSourceList(benchmark::State &state)
{
    writeAll();
    Rig rig(1);
    for (auto _ : state)
        rig.controllers.front()->updateAllSceneSourceList();
    // A fixed count, 5 collections × (1 + 10 scenes) = 55, and not a measured value.
    state.counters["files_read"] = kCollections * (1 + kScenes);
}

static void BM_ScenesChanged(benchmark::State &state)
{
    writeAll();
    Rig rig(int(state.range(0)));
    double blocked = 0;
    for (auto _ : state) {
        rig.start();
        rig.deliver({ { "update-type", "ScenesChanged" } });
        // OBS Studio's answers to each controller's scene-list request.
        rig.answerEach(ObsGetSceneList, { { "scenes", QJsonArray() } });
        // Covers the event and every answer up to their return; only the last iteration's value
        // reaches the counters.
        blocked = rig.clock.nsecsElapsed() / 1e6;
    }
    report(state, rig, blocked);
}

static void BM_SceneItemAdded(benchmark::State &state)
{
    writeAll(QString(), QString(), QStringLiteral("Banner"));
    Rig rig(int(state.range(0)));
    double blocked = 0;
    for (auto _ : state) {
        rig.start();
        rig.deliver({ { "update-type", "SceneItemAdded" }, { "scene-name", "Scene 0" }, { "item-name", "Banner" } });
        blocked = rig.clock.nsecsElapsed() / 1e6;
    }
    report(state, rig, blocked);
}

static void BM_SourceRenamed(benchmark::State &state)
{
    writeAll(QStringLiteral("Source 1"), QStringLiteral("Renamed"));
    Rig rig(int(state.range(0)));
    double blocked = 0;
    for (auto _ : state) {
        for (const auto &c : rig.controllers)
            c->sourceButtonSource = QStringLiteral("Source 1");
        rig.start();
        rig.deliver({ { "update-type", "SourceRenamed" }, { "previousName", "Source 1" }, { "newName", "Renamed" } });
        // Each controller gets an answer for the current collection, then one for the current
        // scene, in that order.
        rig.answerEach(ObsGetCurrentSceneCollection, { { "sc-name", collectionName(0) } });
        rig.answerEach(ObsGetCurrentScene, { { "name", "Scene 0" } });
        blocked = rig.clock.nsecsElapsed() / 1e6;
    }
    report(state, rig, blocked);
}

// One large message OBS Studio sends (a scene list of 2000 scenes with 20 items each, about
// 6.5 MB as indented text) reaching 1 and 6 controllers: parsed once by the connector, or by
// each controller from its text as before.
static void BM_LargeMessage(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    QJsonArray scenes;
    for (int s = 0; s < 2000; ++s) {
        QJsonArray items;
        for (int i = 0; i < 20; ++i)
            items.append(QJsonObject { { "name", QStringLiteral("Item %1-%2").arg(s).arg(i) }, { "render", true },
                { "type", "image_source" } });
        scenes.append(QJsonObject { { "name", QStringLiteral("Scene %1").arg(s) }, { "sources", items } });
    }
    const QString message = text({ { "message-id", "1042" }, { "status", "ok" }, { "scenes", scenes } });
    // With the second argument at 1, the connector parses the text once and hands the result on;
    // with 0, each controller parses the whole text itself.
    const bool once = state.range(1) == 1;
    for (auto _ : state) {
        if (once) {
            g_ObsConnector->onMessage(message);
        } else {
            for (const auto &c : rig.controllers)
                c->onMessage(message);
        }
    }
    // Counts UTF-8 bytes, the size of the text as it arrives on the wire.
    state.counters["bytes"] = message.toUtf8().size();
}

BENCHMARK(BM_LargeMessage)
    ->Args({ 1, 1 })
    ->Args({ 6, 1 })
    ->Args({ 6, 0 })
    ->ArgNames({ "controllers", "parsed_once" })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_UpdateAllSceneSourceList)->Unit(benchmark::kMillisecond)->MinTime(0.5);
// Three iterations are measured in real time, because the event paths include file waits and
// settling sleeps that CPU time would miss.
BENCHMARK(BM_ScenesChanged)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SceneItemAdded)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SourceRenamed)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    // The temporary folder lives until main returns, so the files written by every benchmark stay
    // readable throughout the run.
    g_folder = folder.path();
    const QString path = g_folder;
    // The path is captured by value, so the provider keeps returning it regardless of g_folder.
    COBSController::setSceneFolderProvider([path] { return path; });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
