// The settings store's start (CommonSettingController::init, which reads the settings file, keeps a
// damaged one aside and makes it anew) with a store-written file, a FIFO, or a sparse file of 1 GB
// in the settings file's place: the FIFO and the huge file are refused without being opened by a
// reader that waits or being read, so the start takes about as long as with a good file and the
// process's peak memory does not grow by the file.
//
// Run by hand: build/bin/bench_storefiles

#include "ProcStatus.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

namespace {

enum Kind { StoreWritten, Fifo, Huge };

bool place(Kind kind, const QString &path, const QByteArray &written)
{
    QFile::remove(path);
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case StoreWritten: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(written) == written.size();
    }
    case Fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Huge: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 30);
    }
    }
    return false;
}

void BM_StoreStartWith(benchmark::State &state)
{
    const auto kind = Kind(state.range(0));
    QTemporaryDir home;
    SettingsPathProvider::setCurrent(SettingsPathProvider(home.filePath("config"), home.filePath("data")));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    CommonSettingController *store = CommonSettingController::getInstance();
    store->init(CommonSettingController::Secrets::LoadLater);
    const QString path = SettingsPathProvider::current().settingsFilePath();
    QFile good(path);
    const QByteArray written = good.open(QIODevice::ReadOnly) ? good.readAll() : QByteArray();
    good.close();
    const qint64 hwmBefore = statusKb("VmHWM:");
    for (auto _ : state) {
        state.PauseTiming();
        // The copies kept aside by the last round go: each round meets one file.
        for (const QString &aside :
            QDir(home.filePath("config")).entryList({ "*.damaged-*" }, QDir::AllEntries | QDir::System))
            QFile::remove(home.filePath("config/" + aside));
        if (!place(kind, path, written)) {
            state.SkipWithError("the file could not be made");
            break;
        }
        state.ResumeTiming();
        store->init(CommonSettingController::Secrets::LoadLater);
    }
    state.counters["peak_growth_MB"] = double(statusKb("VmHWM:") - hwmBefore) / 1024.0;
}

} // namespace

BENCHMARK(BM_StoreStartWith)
    ->ArgName("good_fifo_1GB")
    ->Arg(StoreWritten)
    ->Arg(Fifo)
    ->Arg(Huge)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // Each round tells of the file it keeps aside: not timed, not shown.
    QLoggingCategory::setFilterRules(QStringLiteral("orvel.*=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
