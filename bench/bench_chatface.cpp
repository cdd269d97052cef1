// One chat batch rendered by the YouTube chat face while it keeps 25, 100 or 1000 lines:
// what the bound on kept lines saves per batch. build/bin/bench_chatface
#include "plugins/feeds/FeedWebView.h"
#include "plugins/feeds/WidgetChatboxIcon.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QtWidgets/QApplication>

namespace {
// The face with a chosen bound (the protected form every platform's face uses).
class BoundFace : public WidgetChatboxIcon {
public:
    explicit BoundFace(int lines)
        : WidgetChatboxIcon(look(lines), nullptr)
    {
    }
    static Look look(int lines)
    {
        Look l;
        l.objectName = QStringLiteral("WidgetChatboxIcon");
        l.logName = QStringLiteral("[bench]");
        l.maxLines = lines;
        return l;
    }
};

QJsonArray batch(int entries)
{
    QJsonArray out;
    for (int i = 0; i < entries; ++i)
        out.append(QJsonObject {
            { "id", QJsonArray { QJsonObject { { "type", "text" }, { "payload", QString("viewer %1").arg(i) } } } },
            { "message",
                QJsonArray { QJsonObject {
                    { "type", "text" }, { "payload", "a chat line of ordinary length, typed by hand" } } } } });
    return out;
}

void BM_RenderBatch(benchmark::State &state)
{
    const int kept = int(state.range(0));
    BoundFace face(kept);
    face.updateChatboxContent(batch(kept)); // the face already keeps its bound
    const QJsonArray next = batch(5); // a batch of the script's usual size
    for (auto _ : state)
        face.updateChatboxContent(next);
    state.SetLabel(QString("%1 lines kept").arg(face.chatLines().size()).toStdString());
}
BENCHMARK(BM_RenderBatch)->Arg(25)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FeedWebView::setEnabledForTests(false); // rendering only: no page is read
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
