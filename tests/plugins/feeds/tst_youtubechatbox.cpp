/*
 * Drives PluginYoutubeChatBox end to end through LinkedAccountHarness. The per-test init rebuilds
 * the harness with two GOOGLE accounts, one TWITCH account, and an active stream for each GOOGLE
 * one. A test starts a plug-in with init, waits for a state number, and then checks three things:
 * the face and page states, the saved payload, and the requests the cloud recorded. Table tests
 * vary the linked providers, the stored payload, the streams and the related-urls fault. Other
 * tests hand events and hub responses in directly, push login and token messages through the
 * harness, or drive the settings page and the session server's web socket on their own.
 */
#include "LinkedAccountHarness.h"
#include "plugins/Youtube/PluginYoutubeChatBox.h"
#include "plugins/feeds/FeedWebView.h"
#include "plugins/feeds/WidgetChatboxIcon.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QWebSocket>

namespace {
// Provider strings the harness links accounts under. Only GOOGLE accounts are offered and chosen,
// as the replyTable rows show: with TWITCH listed first, the first GOOGLE account a1 is picked.
const QString kGoogle = "GOOGLE";
const QString kTwitch = "TWITCH";

// Builds the stored settings shape init restores from. usageReportsAndPayload shows that the title
// reaches the page and the account id picks the account.
QJsonObject storedPayload(const QString &title, const QString &accountId)
{
    return { { "payload", QJsonObject { { "title", title }, { "account_id", accountId } } } };
}
// replyTable expects this page state to equal faceState at every settled state, so the two are
// read side by side.
int pageState(PluginYoutubeChatBox &plugin)
{
    return plugin.page()->pageState();
}
int faceState(PluginYoutubeChatBox &plugin)
{
    return int(plugin.face()->currentState());
}
} // namespace

// The YouTube chat box and the family it stands for, against the real hub, the fake cloud,
// the fixture site and the session server; faces render without a web engine.
class TestYoutubeChatBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void roadToOnline();
    void replyTable_data();
    void replyTable();
    void keyReleaseOnAWaitingFaceAsksAgain();
    void enteringTheCurrentStateDoesNothing();
    void loginPushStartsOver();
    void tokenRenewalIn106();
    void eventTable_data();
    void eventTable();
    void usageReportsAndPayload();
    void sessionsPerPluginAndTeardown();
    void pageScriptWaitsWhileThePortIsTaken();
    void pageTable_data();
    void pageTable();
    void pageSignals();
    void noTokenInTheLog();

private:
    std::unique_ptr<PluginYoutubeChatBox> start(const QJsonObject &data = {}, const QString &id = "yt-chat-1");
    // Polls until the plug-in's state equals the given number. The 8 second default covers the
    // several cloud round trips on the way to 105.
    bool waitFor(PluginYoutubeChatBox &plugin, int state, int timeoutMs = 8000)
    {
        return QTest::qWaitFor([&] { return int(plugin.state()) == state; }, timeoutMs);
    }
    // Rebuilt in init and dropped in cleanup, so linked accounts, streams, faults and session
    // counts never carry from one test to the next.
    std::unique_ptr<LinkedAccountHarness> h;
};

void TestYoutubeChatBox::initTestCase()
{
    // Qt's test mode sends standard paths to test locations, so saved settings stay apart from the
    // user's own.
    QStandardPaths::setTestModeEnabled(true);
    FeedWebView::setEnabledForTests(false);
}

void TestYoutubeChatBox::init()
{
    h = std::make_unique<LinkedAccountHarness>();
    // yt-1 is the first GOOGLE account, which roadToOnline expects to be chosen; yt-2 has a chat
    // address of its own, used when a test switches accounts.
    h->link({ { "yt-1", kGoogle }, { "tw-1", kTwitch }, { "yt-2", kGoogle } });
    // Tests that need other streams overwrite these with setStreams before starting a plug-in.
    h->cloud.setStreams("yt-1", { FakeCloudService::stream("active", h->site.youtubeChatUrl().toString()) });
    h->cloud.setStreams("yt-2", { FakeCloudService::stream("active", h->site.url("/live_chat2").toString()) });
}

void TestYoutubeChatBox::cleanup()
{
    h.reset();
}

std::unique_ptr<PluginYoutubeChatBox> TestYoutubeChatBox::start(const QJsonObject &data, const QString &id)
{
    // Tests that must watch states from the very first one construct the plug-in by hand instead,
    // so they can connect before init runs.
    auto plugin = std::make_unique<PluginYoutubeChatBox>();
    plugin->init(id, data);
    return plugin;
}

void TestYoutubeChatBox::roadToOnline()
{
    auto plugin = std::make_unique<PluginYoutubeChatBox>();
    // Before init the plug-in sits at 100 and its face at 0.
    QCOMPARE(int(plugin->state()), 100);
    QCOMPARE(faceState(*plugin), 0);
    QList<QList<int>> steps;
    // Records each entered state together with the face and page states at that moment. The
    // expected list therefore also pins down when the face and page change: 0 through 101 and 102,
    // 1 at 103, and 4 only at 105.
    connect(plugin.get(), &LinkedAccountPlugin::stateEntered, this, [&](int s) {
        steps << QList<int> { s, faceState(*plugin), pageState(*plugin) };
    });
    plugin->init("yt-chat-1", QJsonObject());
    QVERIFY(waitFor(*plugin, 105));
    const QList<QList<int>> expected { { 101, 0, 0 }, { 102, 0, 0 }, { 103, 1, 1 }, { 104, 1, 1 }, { 105, 4, 4 } };
    QCOMPARE(steps, expected);
    QCOMPARE(plugin->chatUrl(), h->site.youtubeChatUrl().toString());
    QCOMPARE(plugin->face()->chatUrl(), h->site.youtubeChatUrl());
    QCOMPARE(plugin->accountId(), QString("yt-1")); // the first GOOGLE account, saved
    // Only the two GOOGLE accounts are listed; the TWITCH one is left out.
    QCOMPARE(plugin->page()->accountBox()->count(), 2);
    QCOMPARE(plugin->page()->accountBox()->currentText(), QString("user yt-1"));
    // Both requests carried the member's token.
    const auto lists = h->cloud.http().requests("accounts");
    // The account list is asked for exactly once on the way to 105.
    QCOMPARE(lists.size(), 1);
    QVERIFY(!lists.first().bearerToken().isEmpty());
    QCOMPARE(lists.first().header("content-type"), QByteArray("application/json"));
    // The chosen account's id ends the related-urls path.
    QCOMPARE(h->cloud.http().requests("relatedUrls").first().path, QString("/api/v2/qrv/related/urls/yt-1/"));
}

void TestYoutubeChatBox::replyTable_data()
{
    QTest::addColumn<QStringList>("providers"); // the linked accounts' providers, ids a0, a1, ...
    QTest::addColumn<QString>("saved"); // account id of the stored payload; null: none stored
    QTest::addColumn<QJsonArray>("streams"); // of the chosen account; "FIXTURE" names the fixture chat
    QTest::addColumn<int>("chatStatus"); // > 0: the related-urls route answers this status
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("face");
    QTest::addColumn<QString>("savedId");
    QTest::addColumn<QString>("chatUrl");
    // The placeholder "FIXTURE" is swapped in replyTable for the harness site's chat address,
    // which is only known once the harness is running.
    const QJsonArray live { FakeCloudService::stream("active", "FIXTURE") };
    // With no accounts linked nothing is chosen, the face stays at 0, and replyTable also checks
    // that the token refresher runs.
    QTest::newRow("empty accounts -> 106") << QStringList {} << QString() << live << 0 << 106 << 0 << ""
                                           << "";
    QTest::newRow("only TWITCH accounts -> 107")
        << QStringList { kTwitch, kTwitch } << QString() << live << 0 << 107 << 1 << ""
        << "";
    // The saved id is kept in the payload even though no listed account matches it, and the face
    // shows 2.
    QTest::newRow("saved id not listed -> 108, kept")
        << QStringList { kGoogle } << "gone" << live << 0 << 108 << 2 << "gone"
        << "";
    QTest::newRow("no saved id -> first GOOGLE")
        << QStringList { kTwitch, kGoogle, kGoogle } << QString() << live << 0 << 105 << 4 << "a1"
        << "FIXTURE";
    QTest::newRow("saved id listed") << QStringList { kGoogle, kGoogle } << "a1" << live << 0 << 105 << 4 << "a1"
                                     << "FIXTURE";
    QTest::newRow("no active stream -> waiting")
        << QStringList { kGoogle } << QString() << QJsonArray { FakeCloudService::stream("upcoming", "FIXTURE") } << 0
        << 105 << 3 << "a0"
        << "";
    QTest::newRow("no streams at all -> waiting")
        << QStringList { kGoogle } << QString() << QJsonArray {} << 0 << 105 << 3 << "a0"
        << "";
    // The row expects the second stream's address, so the stream whose status is "Active" is not
    // the one loaded, and the third is never reached.
    QTest::newRow("two active streams -> the first")
        << QStringList { kGoogle } << QString()
        << QJsonArray { FakeCloudService::stream("Active", "https://www.youtube.com/x"),
               FakeCloudService::stream("active", "FIXTURE"),
               FakeCloudService::stream("active", "https://www.youtube.com/live_chat?v=second") }
        << 0 << 105 << 4 << "a0"
        << "FIXTURE";
    // A failing related-urls answer sends the plug-in back to 100 and clears the saved account id.
    QTest::newRow("chat address answer 500 -> 100, id forgotten")
        << QStringList { kGoogle } << QString() << live << 500 << 100 << 0 << ""
        << "";
    // The stream is active but its address is refused, so the face ends at 3 (waiting) with no
    // chat address.
    QTest::newRow("address outside the allow-list loads nothing")
        << QStringList { kGoogle } << QString()
        << QJsonArray { FakeCloudService::stream("active", "https://evil.example/live_chat") } << 0 << 105 << 3 << "a0"
        << "";
    QTest::newRow("http address on the platform's host loads nothing")
        << QStringList { kGoogle } << QString()
        << QJsonArray { FakeCloudService::stream("active", "http://www.youtube.com/live_chat") } << 0 << 105 << 3
        << "a0"
        << "";
}

void TestYoutubeChatBox::replyTable()
{
    QFETCH(QStringList, providers);
    QFETCH(QString, saved);
    QFETCH(QJsonArray, streams);
    QFETCH(int, chatStatus);
    QFETCH(int, state);
    QFETCH(int, face);
    QFETCH(QString, savedId);
    QFETCH(QString, chatUrl);
    QList<QPair<QString, QString>> accounts;
    // Accounts are named a0, a1, … in the order of providers, so savedId "a1" means the second row
    // entry.
    for (int i = 0; i < providers.size(); ++i)
        accounts.append({ QString("a%1").arg(i), providers[i] });
    h->link(accounts);
    const QString fixture = h->site.youtubeChatUrl().toString();
    QJsonArray named;
    for (const QJsonValue &s : streams) {
        QJsonObject o = s.toObject();
        if (o.value("chat_url").toString() == "FIXTURE")
            o.insert("chat_url", fixture);
        named.append(o);
    }
    // Every account gets the same streams, so whichever one is chosen sees the row's list.
    for (const auto &a : accounts)
        h->cloud.setStreams(a.first, named);
    // The fault is set before init, so the very first related-urls request already fails.
    if (chatStatus > 0) {
        FakeHttpFault fault;
        fault.status = chatStatus;
        h->cloud.http().setFault("relatedUrls", fault);
    }
    auto plugin = std::make_unique<PluginYoutubeChatBox>();
    PluginRecord record(plugin.get());
    // A null saved id means no payload at all; otherwise a payload titled "Mine" with that id is
    // passed in.
    plugin->init("yt-chat-1", saved.isNull() ? QJsonObject() : storedPayload("Mine", saved));
    QTRY_VERIFY_WITH_TIMEOUT(record.states.contains(state), 8000);
    QTest::qWait(100); // nothing further follows
    // The state must still be the awaited one after the extra wait.
    QCOMPARE(int(plugin->state()), state);
    QCOMPARE(faceState(*plugin), face);
    QCOMPARE(pageState(*plugin), face);
    // A missing account_id reads as an empty string, so an expected "" covers both no save and a
    // save with an empty id.
    QCOMPARE(record.lastPayload().value("account_id").toString(), savedId);
    if (chatUrl == "FIXTURE")
        chatUrl = fixture;
    QCOMPARE(plugin->face()->chatUrl().toString(), chatUrl);
    // Only state 106 leaves the token refresher running.
    if (state == 106)
        QVERIFY(plugin->tokenRefresher().isRunning());
}

void TestYoutubeChatBox::keyReleaseOnAWaitingFaceAsksAgain()
{
    // With no streams the plug-in settles at 105 with face 3 after one related-urls request.
    h->cloud.setStreams("yt-1", {});
    auto plugin = start();
    QVERIFY(waitFor(*plugin, 105));
    QCOMPARE(faceState(*plugin), 3);
    QCOMPARE(h->cloud.http().requestCount("relatedUrls"), 1);
    h->cloud.setStreams("yt-1", { FakeCloudService::stream("active", h->site.youtubeChatUrl().toString()) });
    QJsonObject reply;
    // A key release on a waiting face answers success, re-enters 104 at once, and asks for related
    // urls a second time.
    plugin->eventReceived(QJsonObject { { "event", QJsonObject { { "type", "qrv.kd.plugin.event.key.up" } } } }, reply);
    QCOMPARE(reply, QJsonObject({ { "success", true } }));
    QCOMPARE(int(plugin->state()), 104);
    QTRY_COMPARE(faceState(*plugin), 4);
    QCOMPARE(h->cloud.http().requestCount("relatedUrls"), 2);
    // A key release while the chat runs only answers.
    plugin->eventReceived(QJsonObject { { "event", QJsonObject { { "type", "qrv.kd.plugin.event.key.up" } } } }, reply);
    QCOMPARE(int(plugin->state()), 105);
    QTest::qWait(100);
    QCOMPARE(h->cloud.http().requestCount("relatedUrls"), 2);
}

// Sets up a plug-in that never called init, so the hub responses are its only input.
void TestYoutubeChatBox::enteringTheCurrentStateDoesNothing()
{
    // Not connected to the hub: greetings are handed in by hand and the plug-in stays in 102.
    PluginYoutubeChatBox plugin;
    PluginRecord record(&plugin);
    // The register answer moves a fresh plug-in straight to 102.
    plugin.response(QJsonObject { { "task", "remote.command.register.to.server" } });
    QCOMPARE(int(plugin.state()), 102);
    QCOMPARE(record.states, QList<int> { 102 });
    // Saves are counted after the first entry. Re-entering 102, and every response after it, must
    // add no state and no save.
    const int saves = record.saves.size();
    plugin.response(QJsonObject { { "task", "remote.command.register.to.server" } });
    // A token update arriving while not in 106 is ignored.
    plugin.response(QJsonObject { { "task", "remote.command.update.CDN.access.token" },
        { "success", QJsonObject { { "access_token", "a" }, { "refresh_token", "r" } } } }); // outside 106
    plugin.response(QJsonObject { { "task", "remote.command.query.cdn.account.info" },
        { "success", QJsonObject { { "access_token", "a" } } } }); // lacks a key: nothing
    plugin.response(QJsonObject { { "task", "unknown" } });
    plugin.response(QJsonObject { { "no task", 1 } });
    QCOMPARE(int(plugin.state()), 102);
    QCOMPARE(record.saves.size(), saves);
    QCOMPARE(record.states, QList<int> { 102 });
    QVERIFY(!plugin.tokenRefresher().isRunning());
}

void TestYoutubeChatBox::loginPushStartsOver()
{
    auto plugin = start();
    QVERIFY(waitFor(*plugin, 105));
    // Recording starts after 105, so the list holds only what the login push causes.
    PluginRecord record(plugin.get());
    h->link({ { "yt-2", kGoogle } }); // the member's accounts changed: the saved one is gone
    h->pushLogin();
    QVERIFY(waitFor(*plugin, 108));
    // The push starts over at 102 and stops at 108, because the saved yt-1 is no longer listed.
    QCOMPARE(record.states, (QList<int> { 102, 103, 108 }));
    QCOMPARE(plugin->accountList().size(), 1);
    // The user picks the listed account: its chat is fetched.
    plugin->page()->accountBox()->setCurrentIndex(1);
    QVERIFY(waitFor(*plugin, 105));
    QCOMPARE(plugin->accountId(), QString("yt-2"));
    QCOMPARE(plugin->face()->chatUrl(), h->site.url("/live_chat2"));
    // A logout push empties the list and asks the hub again: no tokens now.
    h->signOut();
    // The logout push, with the member signed out, leaves no tokens, so the plug-in waits in 106.
    h->push("remote.subject.login.status", QJsonObject { { "task", "remote.command.query.logout" } });
    QVERIFY(waitFor(*plugin, 106));
}

void TestYoutubeChatBox::tokenRenewalIn106()
{
    // Signed out, the plug-in stops at 106 without ever asking for accounts.
    h->signOut();
    auto plugin = start();
    QVERIFY(waitFor(*plugin, 106));
    QCOMPARE(faceState(*plugin), 0);
    QVERIFY(plugin->tokenRefresher().isRunning());
    QCOMPARE(h->cloud.http().requestCount("accounts"), 0);
    // The refresher asks the hub; the application (here: the test) answers with a push.
    QSignalSpy asked(&plugin->tokenRefresher(), &RefreshToken::refreshToken);
    // Fires the refresher's timer directly instead of waiting out its interval.
    QMetaObject::invokeMethod(plugin->tokenRefresher().timer(), "timeout");
    QCOMPARE(asked.count(), 1);
    // A push with an empty access token is not enough: the plug-in stays in 106 and the refresher
    // keeps running.
    h->pushTokens("", "r");
    QTest::qWait(200);
    QCOMPARE(int(plugin->state()), 106);
    QVERIFY(plugin->tokenRefresher().isRunning());
    // An update push with no success object is also ignored.
    h->push("remote.subject.cdn.token.updated", QJsonObject { { "task", "remote.command.update.CDN.access.token" } });
    QTest::qWait(100);
    QCOMPARE(int(plugin->state()), 106);
    h->signIn();
    const auto token = MemberSetting::getInstance()->getTokenInfo();
    // Real tokens pushed in 106 carry the plug-in through to 105 and stop the refresher.
    h->pushTokens(token.accessToken, token.refreshToken);
    QVERIFY(waitFor(*plugin, 105));
    QVERIFY(!plugin->tokenRefresher().isRunning());
}

void TestYoutubeChatBox::eventTable_data()
{
    QTest::addColumn<QJsonObject>("event");
    QTest::addColumn<QString>("replyKey");
    auto event = [](const QString &type) {
        // Every event targets "yt-chat-1"; only the inner type varies.
        return QJsonObject { { "target", "yt-chat-1" }, { "event", QJsonObject { { "type", type } } } };
    };
    QTest::newRow("key down") << event("qrv.kd.plugin.event.key.down") << "success";
    QTest::newRow("key up") << event("qrv.kd.plugin.event.key.up") << "success";
    QTest::newRow("did receive settings") << event("qrv.kd.plugin.event.did.receive.settings") << "success";
    QTest::newRow("set settings") << event("qrv.kd.plugin.event.set.settings") << "success";
    QTest::newRow("app triggered") << event("qrv.kd.plugin.event.app.triggered") << "error";
    QTest::newRow("unknown") << event("qrv.kd.plugin.event.other") << "error";
    QTest::newRow("no event") << QJsonObject { { "target", "yt-chat-1" } } << "error";
}

void TestYoutubeChatBox::eventTable()
{
    QFETCH(QJsonObject, event);
    QFETCH(QString, replyKey);
    // An uninitialised plug-in still answers each event, and state 341 checks that none of them
    // moves it off 100.
    PluginYoutubeChatBox plugin;
    QJsonObject reply;
    plugin.eventReceived(event, reply);
    // The reply holds exactly one key, success or error, never both.
    QCOMPARE(reply.keys(), QStringList { replyKey });
    if (replyKey == "error")
        QCOMPARE(reply.value("error").toString(), QString("No such event or event is invalid"));
    else if (event.value("event").toObject().value("type") == "qrv.kd.plugin.event.set.settings")
        QCOMPARE(reply.value("success").toObject().value("event").toObject().value("type").toString(),
            QString("qrv.kd.plugin.event.set.settings"));
    else
        QCOMPARE(reply.value("success"), QJsonValue(true));
    QCOMPARE(int(plugin.state()), 100);
}

void TestYoutubeChatBox::usageReportsAndPayload()
{
    {
        auto plugin = start();
        QVERIFY(waitFor(*plugin, 105));
    }
    auto fresh = LinkedAccountHarness::reports();
    QCOMPARE(fresh.size(), 1);
    QCOMPARE(QStringList({ fresh[0].category, fresh[0].action, fresh[0].label }),
        QStringList({ "CreateWidget", "PluginYoutube", "Chat" }));
    // Clears the recorded reports so the next check sees only the second plug-in's.
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();

    auto plugin = std::make_unique<PluginYoutubeChatBox>();
    PluginRecord record(plugin.get());
    plugin->init("yt-chat-2", storedPayload("My chat", "yt-1"));
    QCOMPARE(plugin->page()->iconTitle(), QString("My chat"));
    QVERIFY(waitFor(*plugin, 105));
    // The page's choice reports twice: the plug-in's (while the page emits) and the page's own.
    plugin->page()->accountBox()->setCurrentIndex(1);
    QVERIFY(waitFor(*plugin, 105));
    const auto reports = LinkedAccountHarness::reports();
    QStringList seen;
    for (const auto &r : reports)
        seen << r.category + "|" + r.action + "|" + r.label;
    QCOMPARE(seen,
        (QStringList { "ExecuteWidget|PluginYoutubeChat|yt-1", "ExecuteWidget|PluginYoutubeChat|yt-2",
            "ExecuteWebUserInfo|PluginYoutubeChat|yt-2.user yt-2" }));
    // Every save is the set-settings envelope with exactly the title and the account id.
    plugin->page()->titleEdit()->setText("");
    QTest::keyClicks(plugin->page()->titleEdit(), "T");
    QVERIFY(!record.saves.isEmpty());
    for (const QJsonObject &save : qAsConst(record.saves)) {
        QCOMPARE(save.value("target").toString(), QString("yt-chat-2"));
        const QJsonObject event = save.value("event").toObject();
        QCOMPARE(event.value("type").toString(), QString("qrv.kd.plugin.event.set.settings"));
        QCOMPARE(event.value("SDKVersion").toString(), QString("1.0.0"));
        QCOMPARE(event.value("payload").toObject().keys(), (QStringList { "account_id", "title" }));
    }
    QCOMPARE(record.lastPayload(), QJsonObject({ { "title", "T" }, { "account_id", "yt-2" } }));
}

void TestYoutubeChatBox::sessionsPerPluginAndTeardown()
{
    // Two plug-ins, each with its own session: a restores nothing and picks yt-1, and b restores
    // yt-2.
    auto a = start({}, "chat-a");
    auto b = start(storedPayload("B", "yt-2"), "chat-b");
    QVERIFY(waitFor(*a, 105));
    QVERIFY(waitFor(*b, 105));
    QCOMPARE(h->sessions->sessionCount(), 2);
    // A second online (refresh) keeps the one session.
    emit a->page()->refreshYoutubeConnection();
    QCOMPARE(faceState(*a), 0);
    QVERIFY(waitFor(*a, 105));
    QCOMPARE(h->sessions->sessionCount(), 2);

    // Each page's script reports with its own token; each face shows only its own lines.
    h->sessions->registerPageOrigin(h->site.origin());
    QWebSocket socket(h->site.origin());
    socket.open(QUrl(QString("ws://127.0.0.1:%1/").arg(h->sessions->port())));
    QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
    // Builds an UpdateContent message tagged with the plug-in's session token. The server routes
    // it by that token to that plug-in's face alone.
    auto send = [&](LinkedAccountPlugin *p, const QString &name) {
        const QJsonArray batch { QJsonObject {
            { "id", QJsonArray { QJsonObject { { "type", "text" }, { "payload", name } } } },
            { "message", QJsonArray {} } } };
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(
            QJsonObject { { "method", "UpdateContent" },
                { "params", QJsonObject { { "id", h->sessions->sessionToken(p) }, { "payload", batch } } } })
                                                     .toJson(QJsonDocument::Compact)));
    };
    send(a.get(), "for-a");
    send(b.get(), "for-b");
    QTRY_COMPARE(a->face()->chatLines().size(), 1);
    QTRY_COMPARE(b->face()->chatLines().size(), 1);
    QVERIFY(a->face()->chatLines()[0].contains("for-a"));
    QVERIFY(b->face()->chatLines()[0].contains("for-b"));

    // Destroying a plug-in removes its session from the server.
    a.reset(); // leaves its session
    QCOMPARE(h->sessions->sessionCount(), 1);
    b.reset();
    QCOMPARE(h->sessions->sessionCount(), 0);
}

void TestYoutubeChatBox::pageScriptWaitsWhileThePortIsTaken()
{
    // Another program holds the session server's port (our own, for this test) from the start.
    QTcpServer squatter;
    // Port 0 lets the system pick a free port; the squatter then holds it.
    QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
    const quint16 port = squatter.serverPort();
    ChatboxSessionManager::setListenRetryInterval(20);
    // Replaces the harness's session server with one aimed at the taken port; it cannot listen
    // yet.
    h->sessions = std::make_unique<ChatboxSessionManager>(port);
    QVERIFY(!h->sessions->isListening());
    auto plugin = start();
    QVERIFY(waitFor(*plugin, 105));
    QCOMPARE(h->sessions->sessionCount(), 1);
    // The page script is not sent anywhere; once the port is free it reaches our server.
    QTest::qWait(100);
    // While the server is not listening the face is given port 0.
    QCOMPARE(plugin->face()->sessionPort(), 0);
    squatter.close();
    // After the port is freed, a retry binds it and the face learns the real port.
    QTRY_COMPARE(plugin->face()->sessionPort(), int(port));
    QVERIFY(h->sessions->isListening());
    ChatboxSessionManager::setListenRetryInterval(ChatboxSessionManager::kDefaultListenRetryMs);
}

void TestYoutubeChatBox::pageTable_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("refresh");
    QTest::addColumn<QString>("status");
    // States 0 and 1 show a single disabled "No account." entry whatever accounts are given.
    QTest::newRow("0 shows only No account.") << 0 << "a" << QStringList { "No account." } << 0 << false << false << "";
    QTest::newRow("1 with accounts shows only No account.")
        << 1 << "a" << QStringList { "No account." } << 0 << false << false << "";
    // An id that is not listed in state 2 selects the blank first entry and shows
    // LAB_INVALID_SELECTION.
    QTest::newRow("2 blank entry first and selected")
        << 2 << "gone" << QStringList { "", "Ann", "Bob" } << 0 << true << false << "LAB_INVALID_SELECTION";
    // A new button has chosen nothing yet: nothing is wrong.
    QTest::newRow("2 nothing chosen yet") << 2 << "" << QStringList { "", "Ann", "Bob" } << 0 << true << false << "";
    // Only states 3 and 4 enable the refresh button. State 3 selects the listed id and shows
    // "Offline".
    QTest::newRow("3 offline") << 3 << "b" << QStringList { "Ann", "Bob" } << 1 << true << true << "Offline";
    QTest::newRow("4 online, id not listed") << 4 << "zz" << QStringList { "Ann", "Bob" } << 0 << true << true << "";
}

void TestYoutubeChatBox::pageTable()
{
    QFETCH(int, state);
    QFETCH(QString, id);
    QFETCH(QStringList, items);
    QFETCH(int, current);
    QFETCH(bool, enabled);
    QFETCH(bool, refresh);
    QFETCH(QString, status);
    WidgetChatboxProperty page;
    QCOMPARE(page.iconTitle(), QString("YouTube Chatbox"));
    QVERIFY(!page.refreshButton()->isEnabled());
    QCOMPARE(page.statusLabel()->text(), QString()); // before anything is known
    QSignalSpy chosen(&page, &AccountChooserPage::currentAccountIdChanged);
    // Two accounts with ids a and b and names Ann and Bob; the table checks what the box, buttons
    // and label show for each state.
    page.setData(state, id, { { "a", "", "Ann", true }, { "b", "", "Bob", true } });
    QStringList shown;
    for (int i = 0; i < page.accountBox()->count(); ++i)
        shown << page.accountBox()->itemText(i);
    QCOMPARE(shown, items);
    QCOMPARE(page.accountBox()->currentIndex(), current);
    QCOMPARE(page.accountBox()->isEnabled(), enabled);
    QCOMPARE(page.refreshButton()->isEnabled(), refresh);
    QCOMPARE(page.statusLabel()->text(), status);
    // Reversing the order with current id "a" moves the current item. This programmatic refill
    // must not emit a choice.
    page.setData(state, "a", { { "b", "", "Bob", true }, { "a", "", "Ann", true } }); // refill moves the current item
    QCOMPARE(chosen.count(), 0); // a refill never emits
}

void TestYoutubeChatBox::pageSignals()
{
    WidgetChatboxProperty page;
    QSignalSpy chosen(&page, &AccountChooserPage::currentAccountIdChanged);
    QSignalSpy title(&page, &AccountChooserPage::titleChanged);
    QSignalSpy login(&page, &AccountChooserPage::requestToLogin);
    const QList<QrvChatBox::AccountInfo> two { { "a", "", "Ann", true }, { "b", "", "Bob", true } };
    // In state 2 the blank entry comes first, so index 1 is account a.
    page.setData(2, "gone", two);
    page.accountBox()->setCurrentIndex(1);
    QCOMPARE(chosen.takeFirst().first().toString(), QString("a"));
    page.accountBox()->setCurrentIndex(0); // the blank entry: nothing
    QCOMPARE(chosen.count(), 0);
    // State 3 has no blank entry and current id b sits at index 1, so choosing index 0 emits a.
    page.setData(3, "b", two);
    page.accountBox()->setCurrentIndex(0);
    QCOMPARE(chosen.takeFirst().first().toString(), QString("a"));
    page.setData(1, "a", two);
    // In states 0 and 1 even an explicit index change emits nothing.
    page.currentAccountIndex(0); // states 0 and 1 never choose
    QCOMPARE(chosen.count(), 0);
    // A programmatic title emits nothing, while typing emits once per keystroke: two for "xy".
    page.setIconTitle("Set");
    QCOMPARE(title.count(), 0);
    QTest::keyClicks(page.titleEdit(), "xy");
    QCOMPARE(title.count(), 2);
    page.loginButton()->click();
    QCOMPARE(login.count(), 1);
}

namespace {
// Collects every message while captureLog is installed. noTokenInTheLog clears it before use.
QString g_log;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log += message + '\n';
}
} // namespace

void TestYoutubeChatBox::noTokenInTheLog()
{
    QLoggingCategory::setFilterRules("orvel.*.debug=true");
    const bool debugOn = QLoggingCategory("orvel.feeds.plugin").isDebugEnabled(); // the run's rules may win
    g_log.clear();
    qInstallMessageHandler(captureLog);
    auto plugin = start();
    const bool online = waitFor(*plugin, 105);
    qInstallMessageHandler(nullptr);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(online);
    // The presence line is checked only when debug output really was on.
    if (debugOn)
        QVERIFY(g_log.contains("[Plugin][YouTube Chatbox][Query Accounts with Token] present"));
    const auto token = MemberSetting::getInstance()->getTokenInfo();
    // Neither token string may appear in anything logged on the way to 105.
    QVERIFY(!g_log.contains(token.accessToken));
    QVERIFY(!g_log.contains(token.refreshToken));
}

QTEST_MAIN(TestYoutubeChatBox)
#include "tst_youtubechatbox.moc"
