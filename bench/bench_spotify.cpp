// How many requests the Spotify service loop sends over 10 minutes of virtual time against
// the fake Spotify: counters per endpoint, signed in and idle, and signed out.
#include "../tests/cloud/SpotifyTestSupport.h"

#include <benchmark/benchmark.h>

namespace {

// Each iteration builds a fresh fixture with one active device and one playing track, stops the
// service's own timer and drives onServiceLoop by hand every 50 ms of the fixture's clock: 10
// minutes make 12000 calls without real waiting between them.
void runTenMinutes(benchmark::State &state, bool signedIn)
{
    for (auto _ : state) {
        SpotifyTest::Fixture f;
        f.fake.setDevices({ { "d1", "Desk", "Computer", 40 } });
        f.fake.setActiveDevice("d1");
        f.fake.setQueue({ { false, "First Light", 215000, "Morning Album", "The Fake Band", "" } });
        f.fake.setPlaying(true);
        std::unique_ptr<SpotifyService> service;
        if (signedIn) {
            service = f.signedInService();
        } else {
            service = f.makeService();
            service->init(QJsonObject());
        }
        service->stopLoopTimer();
        // Requests made while signing in are cleared, so the counters show only the loop's own.
        f.fake.server().clearRequests();
        const qint64 end = f.clock + 10 * 60 * 1000;
        while (f.clock < end) {
            f.clock += 50;
            service->onServiceLoop();
            // Each step waits until no reply is pending, so the next step sees the answers of this
            // one.
            SpotifyTest::waitFor([&] { return service->pendingReplies() == 0; });
        }
        // Counters come from the last iteration; with one iteration that is the only run.
        state.counters["player"] = f.fake.server().count("GET", "/v1/me/player");
        state.counters["devices"] = f.fake.server().count("GET", "/v1/me/player/devices");
        state.counters["token"] = f.fake.server().count("POST", "/api/token");
        state.counters["all"] = f.fake.server().requests().size();
    }
}

void BM_SpotifyLoopSignedInIdle(benchmark::State &state)
{
    runTenMinutes(state, true);
}
BENCHMARK(BM_SpotifyLoopSignedInIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SpotifyLoopSignedOut(benchmark::State &state)
{
    runTenMinutes(state, false);
}
BENCHMARK(BM_SpotifyLoopSignedOut)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
