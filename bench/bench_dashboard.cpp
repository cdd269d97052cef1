// The mixer dashboard's face under live levels: K peak reports for all six input
// knobs (each one queued refresh and repaint), then one render of the whole face as
// the screen's replica takes it. "ms_per_update" is the cost of one such round, to
// be read against the touch screen's 65 ms frame ("of_frame").

#include "plugins/QrvMixer/MixerDashboard/WidgetMixerDashboardIcon.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

using namespace QrvMixerDashboard;

namespace {
constexpr double kFrameMs = 65.0;

void BM_PeakUpdates(benchmark::State &state)
{
    const int reports = int(state.range(0));
    WidgetMixerDashboardIcon face;
    face.setMixerMode(DUAL);
    face.lockKnob(CREATOR);
    face.setKnobInputType(PEAK);
    QImage replica(face.size(), QImage::Format_ARGB32_Premultiplied);
    QCoreApplication::processEvents();
    int level = 0;
    qint64 rounds = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        for (int k = 0; k < reports; ++k) {
            for (int knob = MIC; knob <= CHAT; ++knob)
                face.setKnobPeak(Knob(knob), (level + knob * 17) % 101);
            level = (level + 7) % 101;
            QCoreApplication::processEvents(); // the queued refreshes
        }
        face.render(&replica);
        benchmark::DoNotOptimize(replica.constBits());
        ++rounds;
    }
    const double ms = rounds ? timer.nsecsElapsed() / 1e6 / rounds : 0.0;
    state.counters["ms_per_update"] = ms;
    state.counters["of_frame"] = ms / kFrameMs;
    state.SetLabel(std::to_string(reports) + " peak reports x 6 knobs + 1 face render");
}
} // namespace

BENCHMARK(BM_PeakUpdates)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(0.3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
