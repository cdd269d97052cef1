// A Source settings page handling the all-at-once answer of a large Streamlabs OBS setup:
// 200 collections, 200 scenes and 200 scene items, every selector refilled and the names
// reported. The controller is a stand-in that answers inside the request, as the real one
// does. Run by hand: build/bin/bench_slobsbuttons.

#include "plugins/Streamlabs/PluginSlobs.h"
#include "plugins/streaming/StreamButtonController.h"
#include "plugins/streaming/StreamButtonRecord.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

using namespace QrvPluginSlobs;

namespace {
class QuietController : public StreamButtonController {
public:
    using StreamButtonController::StreamButtonController;
    void SendRequest(const QString &) override { }
    void ReconnectToObs() override { }
    void setLock() override { }
    void setUnlock() override { }
    void answer(const QString &reply) { emit eventSentToSetup(reply); }
};

QJsonArray entries(const QString &prefix, int count, int fields)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        QString text = QStringLiteral("%1 %2\n%1-id-%2").arg(prefix).arg(i);
        if (fields == 3)
            text += QStringLiteral("\nitem-%1").arg(i);
        list.append(QJsonObject { { "name", text } });
    }
    return list;
}

void BM_Source3Lists(benchmark::State &state)
{
    const int n = int(state.range(0));
    QObject owner;
    auto *controller = new QuietController(&owner);
    StreamButtonRecord record;
    record.type = 9;
    record.uuid = "bench-page";
    record.WidgetUuid = "bench";
    record.AppName = 1;
    PluginSlobs page;
    page.setController(controller);
    page.init(record.toButtonInfo());
    const QJsonArray collections = entries("Collection", n, 2);
    const QJsonArray scenes = entries("Scene", n, 2);
    const QJsonArray items = entries("Source", n, 3);
    // Alternate between two selections so every answer changes the stored names.
    QStringList replies;
    for (int pick : { n - 1, 0 })
        replies << QString::fromUtf8(QJsonDocument(
            QJsonObject { { "reply", "GetSource3Lists" }, { "CollectionList", collections }, { "SceneList", scenes },
                { "SourceList", items }, { "CollectionName", collections[pick].toObject().value("name") },
                { "SceneName", scenes[pick].toObject().value("name") },
                { "SourceName", items[pick].toObject().value("name") } })
                                         .toJson(QJsonDocument::Compact));
    int i = 0;
    for (auto _ : state)
        controller->answer(replies[i++ % 2]);
    state.SetItemsProcessed(state.iterations() * 3 * n);
}
BENCHMARK(BM_Source3Lists)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
