/*
 * Drives SpotifyService's service loop by hand against a fake Spotify Web API and checks which
 * requests each pass sends and what the service reports. Before each test a fresh Fixture is set
 * up with two devices, a two-item queue and playback on, a signed-in service whose loop timer is
 * stopped, and an emptied request log. Each pass moves the fixture's virtual clock, calls
 * onServiceLoop and waits until no reply is pending, so a request and its answer finish within one
 * step. apiRequests and without turn the fake's request log into ordered "METHOD target" lists
 * that tests can compare. Cleanup destroys the service before the fixture and fails the test if
 * any log line held a secret.
 */
#include "SpotifyTestSupport.h"

#include <QSignalSpy>

using namespace SpotifyTest;

namespace {
// "METHOD target" of every request the fake saw, less the accounts service's, from index on.
QStringList apiRequests(const FakeSpotify &fake, int from = 0)
{
    // Starting at from lets a test compare only the requests sent after a mark it took earlier, as
    // passSchedules does with the log size after priming.
    QStringList out;
    const auto requests = const_cast<FakeSpotify &>(fake).server().requests();
    for (int i = from; i < requests.size(); ++i)
        out << QString::fromLatin1(requests.at(i).method + ' ' + requests.at(i).target);
    return out;
}

// The list is taken by value, so the caller's copy is left as it was; every occurrence of each
// dropped entry goes and the rest keep their order, e.g. {poll, "POST /v1/me/player/next", poll}
// less {kPoll} leaves {"POST /v1/me/player/next"}.
QStringList without(QStringList list, const QStringList &dropped)
{
    for (const QString &d : dropped)
        list.removeAll(d);
    return list;
}

// These are whole strings, so a poll with "?additional_types=episode" is a different entry and has
// to be dropped by name, as the last comparison in passSchedules does.
const QString kPoll = "GET /v1/me/player";
const QString kDevices = "GET /v1/me/player/devices";
} // namespace

// QtTest runs each private slot as a test, with init before it and cleanup after it, so every test
// starts from a new fixture and service.
class TestSpotifyLoop : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void passSchedules_data();
    void passSchedules();
    void firstAuthorisedPassRefreshes();
    void deviceLists();
    void playingInfo();
    void errorsAndLimits_data();
    void errorsAndLimits();
    void offlineRefreshBacksOff();
    void offlineStartAuthorisesLater();

private:
    // One 50 ms pass on the virtual clock, then the replies it caused.
    void pass(int ms = 50)
    {
        // The clock moves before onServiceLoop so the loop judges what is due against the new
        // time; pass(0) is used where the test has already moved the clock itself.
        f->clock += ms;
        service->onServiceLoop();
        // QVERIFY inside this helper returns from pass only, not from the calling test, so a
        // time-out here is recorded as a failure while the test goes on running.
        QVERIFY(waitFor([&] { return service->pendingReplies() == 0; }));
    }
    // Passes until a player reply has been seen (the first one consumes the start-up state).
    void primePlayer()
    {
        // Twenty passes move the virtual clock 1000 ms; the tests rely on at least one player poll
        // and its reply falling inside that span.
        for (int i = 0; i < 20; ++i)
            pass();
    }

    std::unique_ptr<Fixture> f;
    // Built from the fixture, so cleanup resets it before f.
    std::unique_ptr<SpotifyService> service;
};

void TestSpotifyLoop::init()
{
    f = std::make_unique<Fixture>();
    // Each entry is id, name, type and volume, as deviceLists reads them back from getDevicesJson.
    f->fake.setDevices({ { "d1", "Desk", "Computer", 40 }, { "d2", "Phone", "Smartphone", 70 } });
    f->fake.setActiveDevice("d1");
    // Each entry is an episode flag, name, duration in ms, album or show, artist or publisher and
    // image address; playingInfo shows the episode's fields landing in album and artist.
    f->fake.setQueue({ { false, "First Light", 215000, "Morning Album", "The Fake Band", "https://img.test/1.jpg" },
        { true, "Episode 12", 1800000, "A Fake Show", "Fake Publisher", "https://img.test/show.jpg" } });
    f->fake.setPlaying(true);
    service = f->signedInService();
    service->stopLoopTimer(); // passes run only when a test says so
    QVERIFY(service->oauthorized());
    // Emptied after sign-in so counts and request lists in the tests hold only what the test
    // itself caused.
    f->fake.server().clearRequests();
}

void TestSpotifyLoop::cleanup()
{
    // The log is printed only for a failed test and only when SPOTIFY_TEST_LOG is set, so passing
    // runs stay quiet.
    if (QTest::currentTestFailed() && qEnvironmentVariableIsSet("SPOTIFY_TEST_LOG"))
        for (const QString &line : f->log.lines())
            fprintf(stderr, "  log: %s\n", qPrintable(line));
    // The service is destroyed before the leak check so that lines written during its teardown are
    // checked too.
    service.reset();
    const QStringList leaks = f->leakedSecrets();
    f.reset();
    // Checked after f is reset, so the fixture is torn down even when this check fails.
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join('\n')));
}

void TestSpotifyLoop::passSchedules_data()
{
    QTest::addColumn<QString>("scenario");
    // Each row names a scenario that passSchedules branches on, and the requests it must have sent
    // after priming.
    QTest::addColumn<QStringList>("sent"); // requests other than polls and device queries, in order
    QTest::newRow("three next tracks, one per pass")
        << "next3" << QStringList { "POST /v1/me/player/next", "POST /v1/me/player/next", "POST /v1/me/player/next" };
    // A next followed by a previous leaves a skip pending before the pass and nothing sent after
    // it.
    QTest::newRow("next then previous cancel out") << "next-prev" << QStringList();
    QTest::newRow("only the latest volume") << "volume" << QStringList { "PUT /v1/me/player/volume?volume_percent=40" };
    QTest::newRow("repeat already as asked") << "repeat-same" << QStringList();
    QTest::newRow("repeat and shuffle that differ")
        << "repeat-shuffle"
        << QStringList { "PUT /v1/me/player/repeat?state=track", "PUT /v1/me/player/shuffle?state=true" };
    QTest::newRow("play waits for a reply with a body") << "play-later" << QStringList { "PUT /v1/me/player/play" };
    // Play and repeat asked for before any player reply never go out; only the loop's own volume
    // request does.
    QTest::newRow("requests before the first playing-info are dropped") << "before-first" << QStringList();
    QTest::newRow("transfer after the due device query") << "transfer" << QStringList { "PUT /v1/me/player" };
}

void TestSpotifyLoop::passSchedules()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, sent);

    // This row does not prime first, so the requests are made while the service has not yet seen a
    // player reply.
    if (scenario == "before-first") {
        service->play();
        service->setVolume(10); // the volume is sent by the loop itself, before the first reply
        service->setRepeatMode(1);
        primePlayer();
        // Compared against the whole log, since no mark was taken for this row.
        QCOMPARE(without(apiRequests(f->fake), { kPoll, kDevices }),
            QStringList { "PUT /v1/me/player/volume?volume_percent=10" });
        return;
    }
    primePlayer();
    // The mark after priming keeps the start-up polls and volume out of the final comparison.
    const int from = f->fake.server().requests().size();
    if (scenario == "next3") {
        service->nextTrack();
        service->nextTrack();
        service->nextTrack();
        // Each next waits for the one before: held on the line, the second cannot leave.
        f->fake.server().setFault("POST", "/v1/me/player/next", { FakeHttpServer::Fault::Delay, 0, 100, 1 });
        // Two passes 50 ms apart fall inside the first next's delayed reply, so the second pass
        // finds a skip still in flight and sends nothing more.
        f->clock += 50;
        service->onServiceLoop();
        QVERIFY(service->skipInFlight());
        f->clock += 50;
        service->onServiceLoop();
        QVERIFY(waitFor([&] { return service->pendingReplies() == 0; }));
        // Once the delayed reply is in, the server has counted exactly one next.
        QCOMPARE(f->fake.server().count("POST", "/v1/me/player/next"), 1);
        for (int i = 0; i < 4; ++i)
            pass();
        // Four more passes send the other two nexts one at a time; a skip count of 0 and nothing
        // pending means all three left, matching the three entries in sent.
        QCOMPARE(service->skipCount(), 0);
        QVERIFY(!service->skipPending());
    } else if (scenario == "next-prev") {
        service->nextTrack();
        service->prevTrack();
        QVERIFY(service->skipPending());
        pass();
        QVERIFY(!service->skipPending());
    } else if (scenario == "volume") {
        // Only the later value goes out; the fake's volume of 40 and a single volume request in
        // sent show 30 was replaced, not sent.
        service->setVolume(30);
        service->setVolume(40);
        pass();
        pass();
        QCOMPARE(f->fake.volume(), 40);
    } else if (scenario == "repeat-same") {
        // The row expects nothing sent, so repeat mode 2 must read as equal to the fake's
        // "context" state once a reply has shown it.
        f->fake.setRepeat("context");
        primePlayer();
        service->setRepeatMode(2);
        primePlayer();
    } else if (scenario == "repeat-shuffle") {
        // Mode 1 goes out as state=track and shuffle as state=true, in that order, as the row's
        // sent list requires.
        service->setRepeatMode(1);
        service->setShuffle(true);
        primePlayer();
        QCOMPARE(f->fake.repeat(), QString("track"));
        QVERIFY(f->fake.shuffle());
    } else if (scenario == "play-later") {
        // With no active device the fake answers polls with 204 and no body, and the queued play
        // waits; it leaves only after a reply with a body arrives.
        f->fake.setPlaying(false);
        f->fake.setActiveDevice(QString()); // 204, no body
        service->play();
        primePlayer();
        QVERIFY(!f->fake.isPlaying());
        f->fake.setActiveDevice("d1");
        primePlayer();
        QVERIFY(f->fake.isPlaying());
    } else if (scenario == "transfer") {
        // Moving the clock 6000 ms makes the device query due, so the first pass sends it last and
        // the transfer waits for the next pass.
        f->clock += 6000; // the device query is due
        service->transferDevice("d2");
        pass();
        QCOMPARE(apiRequests(f->fake, from).last(), kDevices);
        pass();
        QCOMPARE(f->fake.activeDevice(), QString("d2"));
        const auto requests = f->fake.server().requests();
        // The transfer is a PUT /v1/me/player whose JSON body lists only the chosen device.
        QCOMPARE(requests.last().body, QByteArray("{\"device_ids\":[\"d2\"]}"));
        QCOMPARE(requests.last().header("content-type"), QByteArray("application/json"));
    }
    QCOMPARE(
        without(apiRequests(f->fake, from), { kPoll, kDevices, "GET /v1/me/player?additional_types=episode" }), sent);
}

void TestSpotifyLoop::firstAuthorisedPassRefreshes()
{
    // Signed in through the browser: the first pass refreshes, later ones wait 30 minutes.
    auto fresh = f->makeService();
    // Made without a payload and signed in through the browser double, then a profile read, as a
    // fresh sign-in does.
    fresh->init(QJsonObject());
    fresh->stopLoopTimer();
    fresh->login([](const QJsonObject &) {});
    QJsonObject profile;
    fresh->execute(QJsonObject { { "method", SpotifyMethod::kQueryUserProfile } }, profile);
    // Cleared so the counts below hold only what the loop sends after sign-in.
    f->fake.server().clearRequests();
    f->clock += 50;
    fresh->onServiceLoop();
    // The very first pass sends one refresh and sets the refresh interval to the full period.
    QCOMPARE(f->fake.server().count("POST", "/api/token"), 1);
    QCOMPARE(fresh->tokenRefreshInterval(), SpotifyService::kTokenRefreshPeriodMs);
    // 200 passes of 50 ms make 10000 ms, which is expected to hold no second refresh and exactly
    // one device query.
    for (int i = 0; i < 200; ++i) {
        f->clock += 50;
        fresh->onServiceLoop();
        QVERIFY(waitFor([&] { return fresh->pendingReplies() == 0; }));
    }
    QCOMPARE(f->fake.server().count("POST", "/api/token"), 1);
    // Devices every 6000 ms: 10 s of passes hold one query.
    QCOMPARE(f->fake.server().count("GET", "/v1/me/player/devices"), 1);
}

void TestSpotifyLoop::deviceLists()
{
    QSignalSpy done(service.get(), &SpotifyService::queryDeviceListDidDone);
    // Each device pass moves the clock 6000 ms, enough for the device query to be due, then runs a
    // pass without moving it further.
    auto devicePass = [&] {
        f->clock += 6000;
        pass(0);
    };
    devicePass();
    QJsonArray list;
    service->getDevicesJson(list);
    // is_active is true only for d1, the active device set in init; the other fields come from the
    // fake's device tuples.
    QCOMPARE(list,
        (QJsonArray { QJsonObject { { "id", "d1" }, { "name", "Desk" }, { "is_active", true }, { "type", "Computer" },
                          { "volume", 40 } },
            QJsonObject { { "id", "d2" }, { "name", "Phone" }, { "is_active", false }, { "type", "Smartphone" },
                { "volume", 70 } } }));

    // A reply that is not JSON keeps the list and still signals.
    f->fake.server().setFault("GET", "/v1/me/player/devices", { FakeHttpServer::Fault::BadBody, 0, 0, 1 });
    const int before = done.size();
    devicePass();
    // The bad body still emits queryDeviceListDidDone once, and the two stored devices stay.
    QCOMPARE(done.size(), before + 1);
    QVector<SpotifyDevice> kept;
    service->queryCurrentDevices(kept);
    QCOMPARE(kept.size(), 2);

    // Empty lists: four leave the old list, the fifth empties it.
    f->fake.setDevices({});
    // Cleared so that only the RemainTimes lines from the empty-list loop below are gathered.
    f->log.clear();
    for (int i = 1; i <= 5; ++i) {
        devicePass();
        QJsonArray now;
        service->getDevicesJson(now);
        // Traced: passes 1 to 4 each get an empty list and keep both devices; pass 5 clears the
        // list to 0.
        QCOMPARE(now.size(), i < 5 ? 2 : 0);
    }
    QStringList counts;
    // The last space-separated word of each RemainTimes line is a count, and the five empty
    // replies log 5, 4, 3, 2, 1 in turn.
    for (const QString &line : f->log.lines())
        if (line.startsWith("[SpotifyService][Impl::ParseDevice][RemainTimes]"))
            counts << line.section(' ', -1);
    QCOMPARE(counts, (QStringList { "5", "4", "3", "2", "1" }));
}

void TestSpotifyLoop::playingInfo()
{
    QList<QJsonObject> pushed;
    // Only the "success" object of each pushed update is kept, so an update without it is stored
    // as an empty object.
    connect(service.get(), &SpotifyService::playingInfoDidUpdate, this,
        [&](const QJsonObject &info) { pushed.append(info.value("success").toObject()); });
    // 900 ms makes a poll due; progress_ms in the expected object equals the 900 ms the clock
    // moved.
    f->clock += 900;
    pass(0);
    const QJsonObject track {
        { "album", QJsonObject { { "name", "Morning Album" }, { "image_url", "https://img.test/1.jpg" } } },
        { "artist", QJsonObject { { "name", "The Fake Band" } } },
        { "track",
            QJsonObject {
                { "name", "First Light" }, { "duration_ms", 215000 }, { "progress_ms", 900 }, { "volume", 40 } } },
        { "device", QJsonObject { { "id", "d1" }, { "name", "Desk" }, { "volume", 40 } } }, { "shuffle_state", false },
        { "repeat_state", 0 }, { "is_playing", true }
    };
    QCOMPARE(pushed.size(), 1);
    QCOMPARE(pushed.last(), track);
    QJsonObject available;
    service->execute(QJsonObject { { "method", SpotifyMethod::kQueryPlayer } }, available);
    // Once a player reply has been seen, kQueryPlayer answers with success alone.
    QCOMPARE(available, (QJsonObject { { "success", true } }));

    // An episode: the first reply names no item (not asked for), so the track's texts stay;
    // the next poll asks for episodes and takes the show's name and publisher.
    f->fake.setQueue({ { true, "Episode 12", 1800000, "A Fake Show", "Fake Publisher", "https://img.test/show.jpg" } });
    f->clock += 900;
    pass(0);
    QCOMPARE(pushed.last().value("track").toObject().value("name").toString(), QString("First Light"));
    QCOMPARE(pushed.last().value("album").toObject().value("name").toString(), QString("Morning Album"));
    f->clock += 900;
    pass(0);
    // The second poll asks for episodes, and its reply puts the show and publisher into album and
    // artist.
    QCOMPARE(f->fake.server().requests().last().target, QByteArray("/v1/me/player?additional_types=episode"));
    QCOMPARE(pushed.last().value("album").toObject(),
        (QJsonObject { { "name", "A Fake Show" }, { "image_url", "https://img.test/show.jpg" } }));
    QCOMPARE(pushed.last().value("artist").toObject().value("name").toString(), QString("Fake Publisher"));
    QCOMPARE(pushed.last().value("track").toObject().value("name").toString(), QString("Episode 12"));

    // Nothing active: 204 and the reduced object.
    f->fake.setActiveDevice(QString());
    // With no active device the fake answers 204, and the pushed object shrinks to is_playing
    // false and an empty device.
    f->clock += 900;
    pass(0);
    QCOMPARE(pushed.last(), (QJsonObject { { "is_playing", false }, { "device", QJsonObject() } }));

    // An error reply: the last state repeats and the player reads as unavailable.
    f->fake.setActiveDevice("d1");
    f->clock += 900;
    pass(0);
    const QJsonObject last = pushed.last();
    // Expired access tokens and a refresh that hangs for good make the poll fail with nothing to
    // recover it; the 50 ms wait keeps the pass short.
    f->fake.expireAccessTokens();
    f->fake.server().setFault("POST", "/api/token", { FakeHttpServer::Fault::Hang, 0, 0, -1 }); // no rescue
    service->setWaitTimeout(50);
    f->clock += 900;
    pass(0);
    // The failed poll pushes the last state again unchanged.
    QCOMPARE(pushed.last(), last);
    QJsonObject unavailable;
    service->execute(QJsonObject { { "method", SpotifyMethod::kQueryPlayer } }, unavailable);
    // After the failure kQueryPlayer reports the player unavailable rather than success.
    QCOMPARE(unavailable, (QJsonObject { { "error", "Service is unavailable" } }));
}

void TestSpotifyLoop::errorsAndLimits_data()
{
    QTest::addColumn<QString>("error");
    QTest::newRow("401 refreshes once on the next pass") << "401";
    QTest::newRow("429 holds requests for Retry-After") << "429";
    QTest::newRow("a hung next is cleared by the time-out") << "hang";
}

void TestSpotifyLoop::errorsAndLimits()
{
    QFETCH(QString, error);
    // Primed, then the log is emptied, so every count below starts from zero.
    primePlayer();
    f->fake.server().clearRequests();
    if (error == "401") {
        f->fake.expireAccessTokens();
        f->clock += 900;
        // The 401 poll does not refresh in the same pass; the refresh goes out on the next pass.
        pass(0); // the poll gets 401
        QCOMPARE(f->fake.server().count("POST", "/api/token"), 0);
        pass(); // refreshes
        QCOMPARE(f->fake.server().count("POST", "/api/token"), 1);
        // Further passes poll with the new token and send no second refresh.
        primePlayer();
        QCOMPARE(f->fake.server().count("POST", "/api/token"), 1);
        QCOMPARE(f->fake.server().requests().last().method, QByteArray("GET")); // the player answers again
    } else if (error == "429") {
        // After the rate-limited poll the test checks that polls and the requested volume are held
        // for the time traced below.
        f->fake.rateLimit("/v1/me/player", 2);
        f->clock += 900;
        pass(0);
        const int polls = f->fake.server().count("GET", "/v1/me/player");
        service->setVolume(20);
        // 39 passes of 50 ms move the clock 1950 ms, during which nothing leaves: the log still
        // holds only the limited poll.
        for (int t = 0; t < 1950; t += 50)
            pass();
        QCOMPARE(f->fake.server().count("GET", "/v1/me/player"), polls);
        QCOMPARE(f->fake.server().requests().size(), 1);
        // At 2050 ms the hold is over, and both a poll and the held volume go out.
        pass(100);
        QVERIFY(f->fake.server().count("GET", "/v1/me/player") > polls);
        QCOMPARE(f->fake.volume(), 20);
    } else {
        // The first next hangs with no reply; a 150 ms request time-out is expected to end it so
        // the second next can go.
        service->setRequestTimeout(150);
        f->fake.server().setFault("POST", "/v1/me/player/next", { FakeHttpServer::Fault::Hang, 0, 0, 1 });
        service->nextTrack();
        service->nextTrack();
        f->clock += 50;
        service->onServiceLoop();
        QVERIFY(service->skipInFlight());
        // The time-out runs on real time, so this waits up to 3000 ms for the in-flight skip to
        // clear.
        QVERIFY(waitFor([&] { return !service->skipInFlight(); }, 3000));
        pass();
        // The next pass sends the second next, giving two in all.
        QCOMPARE(f->fake.server().count("POST", "/v1/me/player/next"), 2);
    }
}

void TestSpotifyLoop::offlineRefreshBacksOff()
{
    // Every refresh gets a body that is not JSON, and the fault never runs out.
    f->fake.server().setFault("POST", "/api/token", { FakeHttpServer::Fault::BadBody, 0, 0, -1 });
    // A full refresh period makes the first refresh due at once.
    f->clock += SpotifyService::kTokenRefreshPeriodMs;
    QList<int> intervals;
    for (int i = 0; i < 9; ++i) {
        const int before = f->fake.server().count("POST", "/api/token");
        // Just before the retry is due nothing goes out; at the due time one refresh does.
        if (i > 0) {
            // Each round first stops 50 ms short of the interval set by the last failure and
            // checks that nothing was sent, then one 50 ms pass sends exactly one refresh.
            f->clock += intervals.last() - 50;
            pass(0);
            QCOMPARE(f->fake.server().count("POST", "/api/token"), before);
        }
        pass();
        QCOMPARE(f->fake.server().count("POST", "/api/token"), before + 1);
        intervals << service->tokenRefreshInterval();
    }
    // The interval doubles from 1000 ms on each failure and is held at 60000: 32000 would double
    // to 64000, so 60000 is used from then on.
    QCOMPARE(intervals, (QList<int> { 1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000 }));
    QVERIFY(service->oauthorized()); // the old token still serves meanwhile
    f->fake.server().clearFaults();
    f->clock += 60000;
    // A successful refresh after the faults are cleared puts the interval back to the full period.
    pass();
    QCOMPARE(service->tokenRefreshInterval(), SpotifyService::kTokenRefreshPeriodMs);
}

void TestSpotifyLoop::offlineStartAuthorisesLater()
{
    // Every refresh is answered 503 throughout the start-up and the first retries.
    f->fake.server().setFault("POST", "/api/token", { FakeHttpServer::Fault::Status, 503, 0, -1 });
    auto offline = f->makeService();
    // A stored record makes init send a refresh without any loop pass, which the waitFor below
    // sees.
    offline->init(QJsonObject { { "payload", f->grantedRecord() } });
    offline->stopLoopTimer();
    QVERIFY(waitFor([&] { return f->fake.server().count("POST", "/api/token") >= 1; }));
    settle(50);
    QVERIFY(!offline->oauthorized());
    // Retries on the back-off while the service answers nothing.
    for (int i = 0; i < 3; ++i) {
        f->clock += offline->tokenRefreshInterval();
        offline->onServiceLoop();
    }
    // One refresh at start-up plus one per back-off pass makes four.
    QCOMPARE(f->fake.server().count("POST", "/api/token"), 4);
    f->fake.server().clearFaults();
    f->clock += offline->tokenRefreshInterval();
    offline->onServiceLoop();
    QVERIFY(offline->oauthorized());
    // The refresh that succeeds is followed by a profile read, which ends the work phase at 0 and
    // counts one GET /v1/me.
    QVERIFY(waitFor([&] { return offline->workPhase() == 0; }));
    QCOMPARE(f->fake.server().count("GET", "/v1/me"), 1);
}

QTEST_GUILESS_MAIN(TestSpotifyLoop)
#include "tst_spotifyloop.moc"
