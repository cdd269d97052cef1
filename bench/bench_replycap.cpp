// A 1 GB reply (streamed by the loopback fake, no Content-Length) to the cloud account
// service's sign-in and to the software-information query: both are refused at their cap,
// and the process's peak memory grows by a few MiB, not by the reply.
//
// Run by hand: build/bin/bench_replycap (or under /usr/bin/time -v for the whole run's peak)

#include "FakeCloudService.h"
#include "ProcStatus.h"
#include "cloud/CloudAccountClient.h"
#include "cloud/SoftwareInfoApi.h"
#include "hub/RemoteCommandController.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// 1 << 30 is 1 073 741 824 bytes, so a client that kept the whole reply would lift peak_growth_MB
// by about 1024, while a reply refused at its cap keeps it to a few.
constexpr qint64 kReplyBytes = 1LL << 30;

// Gives each benchmark its own settings folders and an in-memory secret store, starts the fake and
// routes both services to it; the temporary home is removed when the fixture is destroyed at the
// end of the benchmark.
struct Fixture {
    QTemporaryDir home;
    FakeCloudService fake;
    Fixture()
    {
        SettingsPathProvider::setCurrent(SettingsPathProvider(home.filePath("config"), home.filePath("data")));
        SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
        fake.listen();
        // One handler serves both routes, so the sign-in and the software-information query meet
        // the same kReplyBytes reply.
        const auto huge = [](const FakeHttpRequest &) { return FakeHttpResponse::generated(kReplyBytes, false); };
        fake.http().overrideRoute("login", huge);
        fake.http().overrideRoute("softwareInfo", huge);
        // Set before any client exists: CloudAccountClient reads the account address in its
        // constructor, so a client made earlier would keep the old one.
        CommonSettingController::getInstance()->setCloudAccountUrl(fake.baseUrl().toString());
        CommonSettingController::getInstance()->setSoftwareInfoUrl(fake.baseUrl().toString());
    }
};

// VmHWM is the process's peak resident size in kB and only rises, so the difference is what the
// iterations added, in MiB: 3072 kB more reads as 3.0.
void report(benchmark::State &state, qint64 hwmBefore)
{
    state.counters["peak_growth_MB"] = double(statusKb("VmHWM:") - hwmBefore) / 1024.0;
}

void BM_SignInReplyOf1GB(benchmark::State &state)
{
    Fixture f;
    // Read after the fixture is built, so the fake's own start-up is not counted in the growth.
    const qint64 hwmBefore = statusKb("VmHWM:");
    for (auto _ : state) {
        CloudAccountClient client;
        QEventLoop loop;
        // Either signal ends the wait: a refused or incomplete reply gives the login error, a
        // complete sign-in enters the application.
        QObject::connect(&client, &CloudAccountClient::showLoginErrorMsg, &loop, &QEventLoop::quit);
        QObject::connect(&client, &CloudAccountClient::enterApplication, &loop, &QEventLoop::quit);
        client.doQuorvexLogin(FakeCloudService::kEmail, FakeCloudService::kPassword);
        loop.exec();
    }
    report(state, hwmBefore);
}

void BM_SoftwareInfoReplyOf1GB(benchmark::State &state)
{
    Fixture f;
    const qint64 hwmBefore = statusKb("VmHWM:");
    for (auto _ : state) {
        SoftwareInfoApi api;
        QEventLoop loop;
        // The wait ends on eventDidDispatch, the only signal connected here, whatever the query's
        // outcome.
        QObject::connect(&api, &SoftwareInfoApi::eventDidDispatch, &loop, &QEventLoop::quit);
        api.requestLatestAppVersion();
        loop.exec();
    }
    report(state, hwmBefore);
}

} // namespace

// Three iterations each, measured in wall time because the work is mostly waiting on the loopback
// transfer.
BENCHMARK(BM_SignInReplyOf1GB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SoftwareInfoReplyOf1GB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Test mode makes QStandardPaths return test locations, keeping anything resolved through it
    // away from the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
