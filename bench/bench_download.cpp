// Downloads a 200 MB file from the fake download storage on loopback through the download
// manager and reports the throughput and how much the process grew: the bytes are streamed
// to disk, so the growth stays small whatever the file's size.
//
// Run by hand: build/bin/bench_download

#include "FakeCloudService.h"
#include "ProcStatus.h"
#include "cloud/DownloadManager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kFileBytes = 200LL * 1000 * 1000;

void BM_Download200MB(benchmark::State &state)
{
    FakeCloudService fake;
    fake.listen();
    FakeCloudService::StoredFile file;
    file.generatedSize = kFileBytes;
    fake.storeFile(QStringLiteral("KD520/big.bin"), file);
    QTemporaryDir folder;

    const qint64 rssBefore = statusKb("VmRSS:");
    qint64 peakGrowthKb = 0;
    for (auto _ : state) {
        DownloadManager manager;
        manager.setDownloadFolder(folder.path());
        manager.setStartDelay(0);
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&manager, &DownloadManager::dloadFinished, &loop, [&] {
            ok = true;
            loop.quit();
        });
        QObject::connect(&manager, &DownloadManager::dloadFail, &loop, &QEventLoop::quit);
        manager.execute(fake.storageUrl(QStringLiteral("KD520/big.bin")));
        loop.exec();
        peakGrowthKb = qMax(peakGrowthKb, statusKb("VmHWM:") - rssBefore);
        if (!ok || QFileInfo(folder.filePath(QStringLiteral("big.bin"))).size() != kFileBytes) {
            state.SkipWithError("download did not complete");
            break;
        }
        QFile::remove(folder.filePath(QStringLiteral("big.bin")));
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    state.counters["rss_growth_MB"] = double(statusKb("VmRSS:") - rssBefore) / 1024.0;
    state.counters["peak_growth_MB"] = double(peakGrowthKb) / 1024.0;
}

} // namespace

BENCHMARK(BM_Download200MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
