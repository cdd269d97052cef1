/*
 * Tests the hub's Spotify handling against a fake Spotify web API from SpotifyTestSupport. It
 * covers frame-to-request mapping, pushes to subscribers, sign-in and sign-out, token rotation,
 * and the DelegateSpotify client, which is tested both against a recording server and against the
 * hub. The service's own loop timer is stopped. pass() advances the fixture's virtual clock, runs
 * one service loop and waits for outstanding HTTP replies, so every request the fake sees follows
 * from a pass. HubTestClient sockets subscribe to the Spotify subject. sync() then orders a test's
 * reads behind a ping, and pushesTo() hands out only the frames not yet read. init builds a fresh
 * fixture for every test, and cleanup fails the test if the fixture reports leaked secrets.
 */
#include "../cloud/SpotifyTestSupport.h"
#include "HubTestClient.h"
#include "device/KdOrvelAttr.h"
#include "hub/DelegateSpotify.h"
#include "hub/RemoteCommandController.h"

#include <QSignalSpy>
#include <QWebSocketServer>

using SpotifyTest::Fixture;

namespace {
// Clients subscribed to this subject receive the hub's Spotify pushes.
const QString kSubject = "remote.subject.spotify";
// The exact text the hub answers a ping with. sync waits for it and pushesTo strips it out.
const QString kPing = R"({"task":"Ping"})";

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Lists the fake server's requests from index `from` on as "METHOD target" lines, for example "PUT
// /v1/me/player/volume?volume_percent=100". GET lines are dropped, so periodic queries never show
// among the commands.
QStringList commandsSince(FakeSpotify &fake, int from)
{
    QStringList out;
    const auto requests = fake.server().requests();
    for (int i = from; i < requests.size(); ++i) {
        const QString line = QString::fromLatin1(requests.at(i).method + ' ' + requests.at(i).target);
        if (!line.startsWith("GET "))
            out << line;
    }
    return out;
}

// A stand-in for the hub that records what a client sends and sends what a test wants.
class RecordingServer : public QObject {
public:
    // Listens on a free loopback port; tests copy that port into KdOrvelAttr before a client
    // connects. `peer` holds only the latest connection. The `{"task":"hello"}` greeting makes a
    // client emit `response`, which tests take as the link being open both ways.
    RecordingServer()
        : server("recorder", QWebSocketServer::NonSecureMode)
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            peer = server.nextPendingConnection();
            connect(peer, &QWebSocket::textMessageReceived, this, [this](const QString &t) { texts << t; });
            peer->sendTextMessage(R"({"task":"hello"})");
        });
    }
    QWebSocketServer server;
    QWebSocket *peer = nullptr;
    QStringList texts;
};
} // namespace

class TestSpotifyHub : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void taskTable_data();
    void taskTable();
    void pushesReachSubscribersOnly();
    void devicesAndPlayingPushes();
    void signInAndOut();
    void rotatedTokenSurvivesARestart();
    void refusedGrantStoresTheEmptyRecord();
    void delegateFrames_data();
    void delegateFrames();
    void delegateReadsWhatTheHubSends();
    void delegateAgainstTheHub();

private:
    // A hub whose service runs on the virtual clock; signed in when an account is stored.
    void startHub(bool signedIn)
    {
        // The granted record is stored before the hub is built, so the hub starts from a signed-in
        // account.
        if (signedIn)
            CommonSettingController::getInstance()->setSpotifyInfo(f->grantedRecord());
        hub = std::make_unique<RemoteCommandController>();
        QVERIFY(hub->init());
        service = hub->spotifyService();
        // With the loop timer stopped, only pass() runs the service loop, and the service reads
        // time from the fixture's clock.
        service->stopLoopTimer();
        service->setTimeSource([this] { return f->clock; });
        service->setWaitTimeout(1000);
        // A signed-in start is awaited until the service is authorised and back in work phase 0,
        // so tests begin from a settled state.
        if (signedIn)
            QVERIFY(SpotifyTest::waitFor([&] { return service->oauthorized() && service->workPhase() == 0; }));
    }
    // Each call adds `ms` to the virtual clock (50 ms by default), runs one loop, and waits until
    // no HTTP reply is pending.
    void pass(int ms = 50)
    {
        f->clock += ms;
        service->onServiceLoop();
        QVERIFY(SpotifyTest::waitFor([&] { return service->pendingReplies() == 0; }));
    }
    void passes(int count)
    {
        for (int i = 0; i < count; ++i)
            pass();
    }
    std::unique_ptr<HubTestClient> client(bool subscribed)
    {
        // Opens against the hub's URL. A subscribed client also sends the subscription for
        // kSubject.
        auto c = std::make_unique<HubTestClient>();
        c->open(KdOrvelAttr::getInstance()->hubUrl());
        if (subscribed)
            c->request(QJsonObject {
                { "task", "remote.command.subscribe.subjects" }, { "subjects", QJsonArray { kSubject } } });
        return c;
    }
    // Frames are handled in order: once this is answered, everything sent before has been.
    void sync(HubTestClient &c)
    {
        // Only texts after `before` count, so an earlier ping answer cannot end the wait. Because
        // the hub handles frames in order, every frame sent before the ping has been handled once
        // the answer arrives.
        const int before = c.texts.size();
        c.send(QJsonObject { { "task", "Ping" } });
        QVERIFY(SpotifyTest::waitFor([&] { return c.texts.mid(before).contains(kPing); }));
    }
    // What the client received since the last look, less the answers to sync.
    QStringList pushesTo(HubTestClient &c)
    {
        // `read` is a cursor into the client's texts. Calling this right after subscribing
        // discards the greeting and the subscription answer.
        QStringList out = c.texts.mid(c.read);
        out.removeAll(kPing);
        c.read = c.texts.size();
        return out;
    }

    std::unique_ptr<Fixture> f;
    std::unique_ptr<RemoteCommandController> hub;
    SpotifyService *service = nullptr;
};

void TestSpotifyHub::init()
{
    f = std::make_unique<Fixture>();
    // The expectations below rest on this state. d1 is active at volume 40 and d2 is at 70. One
    // track of 215000 ms is queued. Repeat is "track" and shuffle is on.
    f->fake.setDevices({ { "d1", "Desk", "Computer", 40 }, { "d2", "Phone", "Smartphone", 70 } });
    f->fake.setActiveDevice("d1");
    f->fake.setQueue({ { false, "First Light", 215000, "Morning Album", "The Fake Band", "https://img.test/1.jpg" } });
    f->fake.setRepeat("track");
    f->fake.setShuffle(true);
}

void TestSpotifyHub::cleanup()
{
    // The hub is destroyed first, and the leaks are read before the fixture goes. The check comes
    // after `f.reset()`, so the fixture is destroyed even when the check fails.
    hub.reset();
    const QStringList leaks = f->leakedSecrets();
    f.reset();
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join('\n')));
}

void TestSpotifyHub::taskTable_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QStringList>("sent");
    // The volume rows expect out-of-range values to be clamped: 150 gives 100 and -5 gives 0. A
    // fractional value, a text value or a missing value each give 0.
    const QString vol = "PUT /v1/me/player/volume?volume_percent=%1";
    QTest::newRow("volume 150") << R"({"task":"SpotifySetVolume","params":{"volume":150}})"
                                << QStringList { vol.arg(100) };
    QTest::newRow("volume -5") << R"({"task":"SpotifySetVolume","params":{"volume":-5}})" << QStringList { vol.arg(0) };
    QTest::newRow("volume 55.5") << R"({"task":"SpotifySetVolume","params":{"volume":55.5}})"
                                 << QStringList { vol.arg(0) };
    QTest::newRow("volume as text") << R"({"task":"SpotifySetVolume","params":{"volume":"55"}})"
                                    << QStringList { vol.arg(0) };
    QTest::newRow("volume missing") << R"({"task":"SpotifySetVolume"})" << QStringList { vol.arg(0) };
    // The repeat rows expect 3 and 7 to map to "context" and -1 to "off". State 1 sends nothing,
    // which matches the fake's current "track" mode.
    QTest::newRow("repeat 3") << R"({"task":"SpotifyRepeatMode","params":{"state":3}})"
                              << QStringList { "PUT /v1/me/player/repeat?state=context" };
    QTest::newRow("repeat 7") << R"({"task":"SpotifyRepeatMode","params":{"state":7}})"
                              << QStringList { "PUT /v1/me/player/repeat?state=context" };
    QTest::newRow("repeat -1") << R"({"task":"SpotifyRepeatMode","params":{"state":-1}})"
                               << QStringList { "PUT /v1/me/player/repeat?state=off" };
    QTest::newRow("repeat 1, as it is") << R"({"task":"SpotifyRepeatMode","params":{"state":1}})" << QStringList();
    // Both the text "true" and the number 1 give a request for shuffle state=false. The fake's
    // shuffle is on.
    QTest::newRow("shuffle as text") << R"({"task":"SpotifyShuffleState","params":{"state":"true"}})"
                                     << QStringList { "PUT /v1/me/player/shuffle?state=false" };
    QTest::newRow("shuffle as 1") << R"({"task":"SpotifyShuffleState","params":{"state":1}})"
                                  << QStringList { "PUT /v1/me/player/shuffle?state=false" };
    QTest::newRow("transfer") << R"({"task":"SpotifyTransferDevice","params":{"device_id":"d2"}})"
                              << QStringList { "PUT /v1/me/player" };
    // Without a device id no request is made. The test also checks that no "Transfer device" line
    // was logged.
    QTest::newRow("transfer without a device") << R"({"task":"SpotifyTransferDevice","params":{}})" << QStringList();
    QTest::newRow("next") << R"({"task":"SpotifyNextTrack"})" << QStringList { "POST /v1/me/player/next" };
    QTest::newRow("previous") << R"({"task":"SpotifyPrevTrack"})" << QStringList { "POST /v1/me/player/previous" };
    QTest::newRow("play") << R"({"task":"SpotifyPlay"})" << QStringList { "PUT /v1/me/player/play" };
    QTest::newRow("pause") << R"({"task":"SpotifyPause"})" << QStringList { "PUT /v1/me/player/pause" };
    // Querying devices sends no request beyond the GETs that commandsSince drops.
    QTest::newRow("query devices") << R"({"task":"SpotifyQueryDevices"})" << QStringList();
}

void TestSpotifyHub::taskTable()
{
    QFETCH(QString, frame);
    QFETCH(QStringList, sent);
    startHub(true);
    passes(20); // the first player reply consumes the start-up state
    auto sender = client(false);
    // Only requests from here on are compared. The log is cleared so that the transfer check sees
    // only this frame.
    const int from = f->fake.server().requests().size();
    f->log.clear();
    sender->socket.sendTextMessage(frame);
    // No Spotify task is answered: the next frame the sender gets answers the ping.
    sync(*sender);
    // Forty further passes give any command the service queued time to reach the fake before the
    // comparison.
    passes(40);
    QCOMPARE(commandsSince(f->fake, from), sent);
    if (QTest::currentDataTag() == QLatin1String("transfer without a device"))
        QVERIFY(f->log.lines().filter("Transfer device").isEmpty());
    // The sender is not subscribed, so it receives only the greeting and the ping's answer.
    QCOMPARE(sender->texts.size(), 2); // the greeting and the ping's answer only
}

void TestSpotifyHub::pushesReachSubscribersOnly()
{
    startHub(true);
    auto a = client(true);
    auto b = client(true);
    auto c = client(false);
    pushesTo(*a);
    pushesTo(*b);
    // The unsubscribed `c` asks for the authorisation state. The answer goes as a push to the
    // subscribers `a` and `b`, and all three are synced before reading.
    c->send(QJsonObject { { "task", "SpotifyQueryAuthorizationState" } });
    sync(*c);
    sync(*a);
    sync(*b);
    const QString push = R"({"params":true,"task":"SpotifyQueryAuthorizationState"})";
    // Each subscriber got it once; the asker, not subscribed, never.
    QCOMPARE(pushesTo(*a), QStringList { push });
    QCOMPARE(pushesTo(*b), QStringList { push });
    QCOMPARE(pushesTo(*c), QStringList());
    // A task name in another case is no Spotify task.
    QCOMPARE(c->request(QJsonObject { { "task", "spotifyplay" } }), (QJsonObject { { "task", "spotifyplay" } }));
}

void TestSpotifyHub::devicesAndPlayingPushes()
{
    startHub(true);
    auto a = client(true);
    pushesTo(*a);
    // A failed device query still pushes the list held, empty so far.
    f->fake.server().setFault("GET", "/v1/me/player/devices", { FakeHttpServer::Fault::BadBody, 0, 0, 1 });
    pass(6000);
    sync(*a);
    QCOMPARE(pushesTo(*a).value(0), QString(R"({"params":[],"task":"SpotifyQueryDevices"})"));
    pass(6000);
    sync(*a);
    const QJsonArray devices = parse(pushesTo(*a).value(0)).value("params").toArray();
    QCOMPARE(devices.size(), 2);
    // Each device is pushed with exactly these five keys; d2 is inactive with volume 70.
    QCOMPARE(devices.at(1).toObject(),
        (QJsonObject {
            { "id", "d2" }, { "name", "Phone" }, { "is_active", false }, { "type", "Smartphone" }, { "volume", 70 } }));

    // A 900 ms step brings the currently-playing push. It carries only `params` and `task`, with
    // the queued track's name.
    pass(900);
    sync(*a);
    const QJsonObject playing = parse(pushesTo(*a).value(0));
    QCOMPARE(playing.value("task").toString(), QString("NotificationSpotifyCurrentlyPlaying"));
    QCOMPARE(
        playing.value("params").toObject().value("track").toObject().value("name").toString(), QString("First Light"));
    QCOMPARE(playing.keys(), (QStringList { "params", "task" }));

    // With no active device, the push holds an empty device and `is_playing` false.
    f->fake.setActiveDevice(QString());
    pass(900);
    sync(*a);
    QCOMPARE(pushesTo(*a).value(0),
        QString(R"({"params":{"device":{},"is_playing":false},"task":"NotificationSpotifyCurrentlyPlaying"})"));

    // A report that holds no "success" pushes nothing.
    emit service->playingInfoDidUpdate(QJsonObject { { "error", "broken" } });
    sync(*a);
    QCOMPARE(pushesTo(*a), QStringList());
}

void TestSpotifyHub::signInAndOut()
{
    // The hub starts without a stored account.
    startHub(false);
    auto a = client(true);
    pushesTo(*a);
    int calls = 0;
    QJsonObject result;
    // The callback has run exactly once by the time loginSpotify returns. The success object
    // carries the fake's current refresh token.
    hub->loginSpotify([&](const QJsonObject &r) {
        ++calls;
        result = r;
    });
    QCOMPARE(calls, 1);
    QCOMPARE(result.value("success").toObject().value("refresh token").toString(), f->fake.currentRefreshToken());
    // What the application core does next: read the profile, store it, tell the faces.
    hub->requestSpotifyUserProfile();
    QJsonObject record;
    hub->querySpotifyUserProfile(record);
    QCOMPARE(record.value("user id").toString(), QString("fake-user"));
    CommonSettingController::getInstance()->setSpotifyInfo(record);
    hub->notifySpotifyAuthorizationState();
    sync(*a);
    QCOMPARE(pushesTo(*a).value(0), QString(R"({"params":true,"task":"SpotifyQueryAuthorizationState"})"));

    // Signing out pushes `false` and leaves every stored field an empty string, and the profile
    // query then gives an empty object.
    hub->logoutSpotify();
    sync(*a);
    QCOMPARE(pushesTo(*a).value(0), QString(R"({"params":false,"task":"SpotifyQueryAuthorizationState"})"));
    QJsonObject stored;
    CommonSettingController::getInstance()->getSpotifyInfo(stored);
    for (const QString &key : stored.keys())
        QVERIFY2(stored.value(key).toString().isEmpty(), qPrintable(key));
    hub->querySpotifyUserProfile(record);
    QVERIFY(record.isEmpty());

    // A cancelled sign-in completes once, with the failure.
    f->browser->mode = SpotifyTest::BrowserDouble::Stay;
    QTimer::singleShot(30, this, [&] { hub->cancelLoginSpotify(); });
    calls = 0;
    hub->loginSpotify([&](const QJsonObject &r) {
        ++calls;
        result = r;
    });
    QCOMPARE(calls, 1);
    QCOMPARE(result, (QJsonObject { { "error", "Failed to Login !!" } }));
}

void TestSpotifyHub::rotatedTokenSurvivesARestart()
{
    startHub(true);
    // The start-up refresh rotated the token already; the periodic one rotates it again.
    f->clock += SpotifyService::kTokenRefreshPeriodMs;
    pass();
    QJsonObject stored;
    CommonSettingController::getInstance()->getSpotifyInfo(stored);
    QCOMPARE(stored.value("refresh token").toString(), f->fake.currentRefreshToken());
    QCOMPARE(stored.value("user id").toString(), QString("fake-user"));

    // The rebuilt hub signs in from the stored record alone. Unlike startHub, only its loop timer
    // is stopped here.
    hub.reset();
    hub = std::make_unique<RemoteCommandController>();
    service = hub->spotifyService();
    service->stopLoopTimer();
    QVERIFY(SpotifyTest::waitFor([&] { return service->oauthorized() && service->workPhase() == 0; }));
}

void TestSpotifyHub::refusedGrantStoresTheEmptyRecord()
{
    startHub(true);
    auto a = client(true);
    pushesTo(*a);
    // With the grants revoked, the periodic refresh is refused. The service must end up
    // unauthorised, store an empty record and push `false` to subscribers.
    f->fake.revokeGrants();
    f->clock += SpotifyService::kTokenRefreshPeriodMs;
    pass();
    QVERIFY(!service->oauthorized());
    QJsonObject stored;
    CommonSettingController::getInstance()->getSpotifyInfo(stored);
    QVERIFY(stored.value("refresh token").toString().isEmpty());
    QVERIFY(stored.value("user id").toString().isEmpty());
    sync(*a);
    QCOMPARE(pushesTo(*a).value(0), QString(R"({"params":false,"task":"SpotifyQueryAuthorizationState"})"));
}

void TestSpotifyHub::delegateFrames_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("frame");
    // Expected frames are in the delegate's sorted key order. The "unclamped" rows show the
    // delegate sends -5 and 7 as given; the hub's clamping is tested in taskTable.
    QTest::newRow("subscribe")
        << "subscribe"
        << R"({"subjects":["remote.subject.spotify"],"task":"remote.command.subscribe.subjects"})";
    QTest::newRow("authorisation") << "auth"
                                   << R"({"task":"SpotifyQueryAuthorizationState"})";
    QTest::newRow("devices") << "devices"
                             << R"({"task":"SpotifyQueryDevices"})";
    QTest::newRow("transfer, empty id") << "transfer"
                                        << R"({"params":{"device_id":""},"task":"SpotifyTransferDevice"})";
    QTest::newRow("play") << "play"
                          << R"({"task":"SpotifyPlay"})";
    QTest::newRow("pause") << "pause"
                           << R"({"task":"SpotifyPause"})";
    QTest::newRow("next") << "next"
                          << R"({"task":"SpotifyNextTrack"})";
    QTest::newRow("previous") << "prev"
                              << R"({"task":"SpotifyPrevTrack"})";
    QTest::newRow("volume -5 unclamped") << "volume"
                                         << R"({"params":{"volume":-5},"task":"SpotifySetVolume"})";
    QTest::newRow("shuffle") << "shuffle"
                             << R"({"params":{"state":true},"task":"SpotifyShuffleState"})";
    QTest::newRow("repeat 7 unclamped") << "repeat"
                                        << R"({"params":{"state":7},"task":"SpotifyRepeatMode"})";
}

void TestSpotifyHub::delegateFrames()
{
    QFETCH(QString, call);
    QFETCH(QString, frame);
    // Each row gets its own recorder and delegate. The port is set before connecting, so the
    // delegate reaches the recorder and not the hub.
    RecordingServer recorder;
    KdOrvelAttr::getInstance()->setPort(recorder.server.serverPort());
    DelegateSpotify delegate;
    delegate.connectToServer();
    QSignalSpy greeted(&delegate, &DelegateSpotify::response);
    QVERIFY(SpotifyTest::waitFor([&] { return greeted.size() == 1; })); // open both ways
    // Keys must match the `call` column. An unknown key yields an empty std::function, and calling
    // it throws.
    const QHash<QString, std::function<void()>> calls {
        { "subscribe", [&] { delegate.subscribeSubjects({ kSubject }); } },
        { "auth", [&] { delegate.queryAuthorizationState(); } },
        { "devices", [&] { delegate.queryDevices(); } },
        { "transfer", [&] { delegate.transferDevice(QString()); } },
        { "play", [&] { delegate.play(); } },
        { "pause", [&] { delegate.pause(); } },
        { "next", [&] { delegate.nextTrack(); } },
        { "prev", [&] { delegate.prevTrack(); } },
        { "volume", [&] { delegate.setVolume(-5); } },
        { "shuffle", [&] { delegate.setShuffleState(true); } },
        { "repeat", [&] { delegate.setRepeateState(7); } },
    };
    calls.value(call)();
    QVERIFY(SpotifyTest::waitFor([&] { return !recorder.texts.isEmpty(); }));
    // Exactly one frame: the delegate sends no other frame once the link is up.
    QCOMPARE(recorder.texts, QStringList { frame });
}

void TestSpotifyHub::delegateReadsWhatTheHubSends()
{
    RecordingServer recorder;
    KdOrvelAttr::getInstance()->setPort(recorder.server.serverPort());
    DelegateSpotify delegate;
    QList<QJsonObject> received;
    connect(&delegate, &DelegateSpotify::response, this, [&](const QJsonObject &o) { received << o; });
    delegate.connectToServer();
    delegate.connectToServer(); // bound once all the same
    // The wait and the settle confirm that the second connectToServer adds no second greeting.
    QVERIFY(SpotifyTest::waitFor([&] { return received.size() == 1; }));
    SpotifyTest::settle(30);
    received.clear();
    // An array and a non-JSON text must both become the broken-content error. The empty object
    // must pass through as an empty object, in order.
    recorder.peer->sendTextMessage("[1,2]");
    recorder.peer->sendTextMessage("{}");
    recorder.peer->sendTextMessage("not json");
    QVERIFY(SpotifyTest::waitFor([&] { return received.size() >= 3; }));
    SpotifyTest::settle(30);
    QCOMPARE(received,
        (QList<QJsonObject> { QJsonObject { { "error", "Content was broken" } }, QJsonObject(),
            QJsonObject { { "error", "Content was broken" } } }));

    // The hub goes: later calls return quietly and nothing is sent again.
    recorder.peer->close();
    QVERIFY(SpotifyTest::waitFor([&] { return recorder.peer->state() == QAbstractSocket::UnconnectedState; }));
    SpotifyTest::settle(30);
    delegate.play();
    delegate.setVolume(10);
    SpotifyTest::settle(30);
    QVERIFY(recorder.texts.isEmpty());
}

void TestSpotifyHub::delegateAgainstTheHub()
{
    startHub(true);
    DelegateSpotify delegate;
    QList<QJsonObject> received;
    connect(&delegate, &DelegateSpotify::response, this, [&](const QJsonObject &o) { received << o; });
    delegate.connectToServer();
    // The hub's greeting arrives first.
    QVERIFY(SpotifyTest::waitFor([&] { return !received.isEmpty(); }));
    QCOMPARE(received.first().value("task").toString(), QString("remote.command.register.to.server"));
    // An empty subject list is answered with "No subject added".
    delegate.subscribeSubjects({});
    QVERIFY(SpotifyTest::waitFor([&] { return received.size() >= 2; }));
    QCOMPARE(received.at(1).value("error").toString(), QString("No subject added"));
    delegate.subscribeSubjects({ kSubject });
    delegate.queryAuthorizationState();
    // Four frames are expected: the greeting, the error, the subscription's answer, and the
    // authorisation state `true`, which arrives at index 3.
    QVERIFY(SpotifyTest::waitFor([&] { return received.size() >= 4; }));
    QCOMPARE(received.at(3), (QJsonObject { { "task", "SpotifyQueryAuthorizationState" }, { "params", true } }));

    // A client without the hub's token is refused before the greeting.
    HubTestClient stranger;
    QUrl url = KdOrvelAttr::getInstance()->hubUrl();
    // Clearing the query drops the token, so the hub must refuse the connection and `open` returns
    // false.
    url.setQuery(QString());
    QVERIFY(!stranger.open(url));
}

QTEST_GUILESS_MAIN(TestSpotifyHub)
#include "tst_spotifyhub.moc"
