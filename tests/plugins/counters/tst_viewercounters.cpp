/*
 * Runs the Twitch and YouTube viewer-counter plug-ins against a fake cloud account service and a
 * live remote command hub, and checks their faces and settings pages on their own. initTestCase
 * starts the service, points the cloud URL at it, turns on analytics recording and starts the hub,
 * keeping every command the hub dispatches in m_forwarded. init gives each test a freshly issued
 * token, three member accounts and per-account stream counts, and cleanup signs out and puts back
 * the default streams route. Plug-ins are built through make, which keeps every set-settings
 * payload in m_saved, and signedIn waits until sign-in and the first read have settled. Tests then
 * push hub subject messages, replace HTTP routes or inject failures, and read counts, timers,
 * chooser items and request tallies.
 */
#include "FakeCloudService.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "cloud/MemberSetting.h"
#include "device/KdOrvelAttr.h"
#include "hub/RemoteCommandController.h"
#include "plugins/Twitch/PluginTwitchViewer.h"
#include "plugins/Twitch/WidgetIconPluginTwitchViewer.h"
#include "plugins/Twitch/WidgetPluginTwitchViewer.h"
#include "plugins/Youtube/PluginYoutubeFollower.h"
#include "plugins/Youtube/WidgetIconPluginYoutubeFollower.h"
#include "settings/CommonSettingController.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWebSocket>

#include <memory>

namespace {
// Hub subject the plug-ins subscribe to for login and logout pushes; tests count its subscribers
// and send messages on it.
const QString kLoginSubject = QStringLiteral("remote.subject.login.status");
// Task name of the command a plug-in has the hub forward after a failed read; refreshCommands
// counts it in m_forwarded.
const QString kRefreshTask = QStringLiteral("remote.command.update.refresh.cdn.account.token");

// Builds an event addressed to "counter-1", the id make passes to init. An undefined payload
// leaves the "payload" key out entirely, which eventsAndReports uses to deliver settings with no
// payload at all.
QJsonObject pluginEvent(const QString &type, const QJsonValue &payload = QJsonValue::Undefined)
{
    QJsonObject inner { { "type", type } };
    if (!payload.isUndefined())
        inner.insert("payload", payload);
    return { { "target", "counter-1" }, { "event", inner } };
}

// A stored-settings delivery as the host sends it for a profile; the default title "My counter" is
// what youtubeDeliveryAndRequest later finds in m_saved.
QJsonObject settingsDelivery(const QString &accountId, const QString &title = QStringLiteral("My counter"))
{
    return pluginEvent("qrv.kd.plugin.event.did.receive.settings",
        QJsonObject { { "title", title }, { "currentAccountId", accountId } });
}

// Item texts in chooser order, so a whole chooser can be checked with one QCOMPARE against a list.
QStringList comboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}
} // namespace

// The Twitch and YouTube viewer counters against the real command hub and the fake account
// service: sign-in road, the reply table, the failure pause, the face's count and badges and
// the settings page's chooser.
class TestViewerCounters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs before each test function and each data row, so every row starts from the same
    // accounts, counts and token.
    void init();
    // Runs after each test function and row, including failed ones, so a replaced streams route
    // never leaks into the next test.
    void cleanup();

    void signInRoadAndPushes();
    void firstCountComesWithTheAccount_data();
    void firstCountComesWithTheAccount();
    void renewedTokenIsTakenAtOnce();
    void firstAccountTakenByTwitchOnly();
    void replyTable_data();
    void replyTable();
    void failureWaitsOnATimer();
    void hangingRequestIsAloneAndTimesOut();
    void onlyGoogleAccountsLeaveTwitchWithNone();
    void eventsAndReports();
    void youtubeDeliveryAndRequest();

    void countText_data();
    void countText();
    void badges();
    void badgeFollowsTheSeed();

    void pageChooser();

private:
    // Builds and inits a plug-in; with signIn false the stored token is cleared first, so it
    // starts signed out.
    template <class Plugin> std::unique_ptr<Plugin> make(bool signIn = true);
    // Waits until the plug-in has its token from the hub and the list is in.
    template <class Plugin> bool signedIn(Plugin &plugin);
    // Number of refresh-token commands the hub has forwarded since init cleared m_forwarded.
    int refreshCommands() const;
    // Requests the fake service recorded on a named route since the last clearRequests.
    int requests(const QString &route) { return m_cloud.http().requestCount(route); }

    FakeCloudService m_cloud;
    // Created once in initTestCase, after the fake service is listening, and shared by all tests.
    std::unique_ptr<RemoteCommandController> m_hub;
    QList<QJsonObject> m_forwarded; // commands the hub handed to the application
    // Payloads of set.settings events sent by any plug-in made through make, in order; init clears
    // it.
    QList<QJsonObject> m_saved;
    // The valid access token issued in init; signedIn waits for the plug-in to hold exactly this
    // one.
    QString m_token;
};

void TestViewerCounters::initTestCase()
{
    // Test mode sends QStandardPaths writable locations to test directories, so settings written
    // during the run stay out of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_cloud.listen());
    // Account and stream requests must reach the fake service, so its URL is set before the hub or
    // any plug-in exists.
    CommonSettingController::getInstance()->setCloudAccountUrl(m_cloud.baseUrl().toString());
    // Recording lets tests read tracking calls back with recordedTrackingData.
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
    m_hub = std::make_unique<RemoteCommandController>();
    QVERIFY(m_hub->init());
    // Every command the hub dispatches to the application is kept; refreshCommands and
    // failureWaitsOnATimer read it.
    connect(m_hub.get(), &RemoteCommandController::eventDidDispatch, this,
        [this](QWebSocket *, const QJsonObject &request) { m_forwarded << request; });
}

void TestViewerCounters::init()
{
    // issueTokens returns a pair whose first member is the access token; a new one per test keeps
    // signedIn from matching a token left over from an earlier test.
    m_token = m_cloud.issueTokens().first;
    AccessTokenInfo info;
    info.userId = "10234";
    info.accessToken = m_token;
    info.refreshToken = "refresh";
    MemberSetting::getInstance()->setTokenInfo(info);
    // One GOOGLE account and two TWITCH accounts, listed in this order, so tw-1 is the first
    // Twitch account.
    m_cloud.member().accounts = { { "yt-1", "a@example.com", "Tube One", "GOOGLE", true },
        { "tw-1", "b@example.com", "Twitcher One", "TWITCH", false },
        { "tw-2", "c@example.com", "Twitcher Two", "TWITCH", false } };
    // View counts per stream for each account id; tw-1 has two streams, and the counters show the
    // last, so it reads 7.
    m_cloud.viewCounts = { { "tw-1", { 5, 7 } }, { "tw-2", { 40 } }, { "yt-1", { 12 } } };
    // Injected failures and recorded requests from the previous test are dropped, so tallies start
    // at zero.
    m_cloud.http().clearFaults();
    m_cloud.http().clearRequests();
    m_forwarded.clear();
    m_saved.clear();
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
}

void TestViewerCounters::cleanup()
{
    MemberSetting::getInstance()->clear();
    // Routes a test replaced go back to the service's own answers.
    m_cloud.http().overrideRoute("streams", [this](const FakeHttpRequest &r) {
        if (!m_cloud.isAccessTokenValid(r.bearerToken()))
            return FakeHttpResponse::json(QJsonObject { { "message", "Invalid Token" } });
        QJsonArray streams;
        // The first path capture is the account id; an unknown id gives an empty list, so the
        // answer has total_results 0 and no streams.
        const QList<int> counts = m_cloud.viewCounts.value(r.captures.value(0));
        for (int count : counts)
            streams.append(QJsonObject { { "view_count", count } });
        return FakeHttpResponse::json(QJsonObject { { "total_results", counts.size() }, { "streams", streams } });
    });
}

template <class Plugin> std::unique_ptr<Plugin> TestViewerCounters::make(bool signIn)
{
    if (!signIn)
        MemberSetting::getInstance()->clear();
    auto plugin = std::make_unique<Plugin>();
    // Only set.settings events are kept, reduced to their event.payload object, so tests compare
    // saved settings directly.
    connect(plugin.get(), &KDPlugin::eventSent, this, [this](const QJsonObject &e) {
        if (e.value("event").toObject().value("type").toString() == "qrv.kd.plugin.event.set.settings")
            m_saved << e.value("event").toObject().value("payload").toObject();
    });
    // The target id matches the one pluginEvent writes, so events built there reach this plug-in.
    plugin->init("counter-1");
    return plugin;
}

template <class Plugin> bool TestViewerCounters::signedIn(Plugin &plugin)
{
    // Then the first count the account brought (Twitch takes the first account) is in.
    return QTest::qWaitFor(
        [&] {
            // All four must hold at once: the current token, at least one accounts fetch, a filled
            // chooser (a lone "None" counts) and no read in flight. qWaitFor gives up and returns
            // false after 5000 ms.
            return plugin.accessToken() == m_token && requests("accounts") >= 1
                && plugin.page()->accountChooser()->count() > 0 && !plugin.isViewerRequestRunning();
        },
        5000);
}

int TestViewerCounters::refreshCommands() const
{
    int count = 0;
    for (const QJsonObject &request : m_forwarded)
        count += request.value("task").toString() == kRefreshTask;
    return count;
}

void TestViewerCounters::signInRoadAndPushes()
{
    auto plugin = make<PluginTwitchViewer>();
    // The greeting brings the query and the subscription.
    QTRY_COMPARE(m_hub->subscribers(kLoginSubject).size(), 1);
    QVERIFY(signedIn(*plugin));
    // Startup fetches the account list exactly once.
    QCOMPARE(requests("accounts"), 1);
    QVERIFY(plugin->pollTimer()->isActive());
    // Twitch polls every 3000 ms; firstAccountTakenByTwitchOnly checks YouTube's 30000.
    QCOMPARE(plugin->pollTimer()->interval(), 3000);
    QVERIFY(plugin->face()->badgeTimer()->isActive());

    // A login push fetches the list at once and again after the answer.
    m_cloud.http().clearRequests();
    m_hub->sendSubjectMessage(kLoginSubject,
        QJsonObject { { "task", "remote.command.query.login" },
            { "success", QJsonObject { { "type", "QueryMemberCdnList" } } } });
    // After the push exactly two fetches happen; the 100 ms wait shows no third one follows.
    QTRY_COMPARE(requests("accounts"), 2);
    QTest::qWait(100);
    QCOMPARE(requests("accounts"), 2);

    // A logout push stops polling: later ticks send nothing and the face shows 0.
    QVERIFY(QMetaObject::invokeMethod(plugin.get(), "getViewrCount"));
    // tw-1's last stream holds 7.
    QTRY_COMPARE(plugin->face()->countText(), QString("7"));
    QTRY_VERIFY(!plugin->isViewerRequestRunning());
    m_hub->sendSubjectMessage(kLoginSubject, QJsonObject { { "task", "remote.command.query.logout" } });
    QTRY_VERIFY(!plugin->pollTimer()->isActive());
    // After logout the face is back to "--", the text it shows before any read.
    QCOMPARE(plugin->face()->countText(), QString("--"));
    QVERIFY(!plugin->face()->badgeTimer()->isActive());
    // The chooser is reduced to a single "None" item.
    QCOMPARE(comboTexts(plugin->page()->accountChooser()), QStringList { "None" });
    m_cloud.http().clearRequests();
    // With polling stopped and signed out, even a direct call sends no streams request.
    QVERIFY(QMetaObject::invokeMethod(plugin.get(), "getViewrCount"));
    QTest::qWait(100);
    QCOMPARE(requests("streams"), 0);

    // A subject message asks again; signed out now, the answer stops the poll and shows 0.
    MemberSetting::getInstance()->clear();
    // Both timers are restarted by hand so the test can see the signed-out answer stop them again.
    plugin->pollTimer()->start();
    plugin->face()->startTimer();
    m_hub->sendSubjectMessage(kLoginSubject, QJsonObject { { "task", "remote.command.subject.message" } });
    QTRY_VERIFY(!plugin->pollTimer()->isActive());
    QVERIFY(!plugin->face()->badgeTimer()->isActive());
    QVERIFY(!plugin->isSignedIn());
    QCOMPARE(comboTexts(plugin->page()->accountChooser()), QStringList { "None" });
}

void TestViewerCounters::firstCountComesWithTheAccount_data()
{
    QTest::addColumn<bool>("twitch");
    // Only the last row starts signed out; it covers YouTube signing in after the settings
    // arrived.
    QTest::addColumn<bool>("signedInAtStart"); // false: the member signs in after the key asked
    QTest::addColumn<QString>("stored"); // the account the profile keeps
    QTest::addColumn<QString>("count");
    QTest::newRow("YouTube watching now, start") << false << true << "yt-1"
                                                 << "12";
    QTest::newRow("Twitch viewers, start") << true << true << "tw-2"
                                           << "40";
    // No stored account: no delivery is sent and Twitch takes tw-1 on its own, whose last stream
    // is 7.
    QTest::newRow("Twitch viewers, first account, start") << true << true << QString() << "7";
    QTest::newRow("YouTube watching now, sign-in later") << false << false << "yt-1"
                                                         << "12";
}

void TestViewerCounters::firstCountComesWithTheAccount()
{
    QFETCH(bool, twitch);
    QFETCH(bool, signedInAtStart);
    QFETCH(QString, stored);
    QFETCH(QString, count);
    // What the face shows while each read is on its way: never a number it has not read.
    QStringList shownWhileReading;
    // Stays null until the plug-in exists and is reset before the test ends, so reads outside that
    // window record nothing.
    ViewerCounterPlugin *counter = nullptr;
    // Samples the face text when each request reaches the service, that is while the read is still
    // unanswered.
    m_cloud.http().overrideRoute("streams", [&](const FakeHttpRequest &r) {
        if (counter)
            shownWhileReading << counter->face()->countText();
        QJsonArray streams;
        const QList<int> counts = m_cloud.viewCounts.value(r.captures.value(0));
        for (int viewers : counts)
            streams.append(QJsonObject { { "view_count", viewers } });
        return FakeHttpResponse::json(QJsonObject { { "total_results", counts.size() }, { "streams", streams } });
    });
    std::unique_ptr<ViewerCounterPlugin> plugin;
    if (twitch)
        plugin = make<PluginTwitchViewer>(signedInAtStart);
    else
        plugin = make<PluginYoutubeFollower>(signedInAtStart);
    counter = plugin.get();
    // Only the first read counts: the interval would time the test out.
    plugin->pollTimer()->setInterval(3600 * 1000);
    // Nothing has been read yet, so the face shows the unread text.
    QCOMPARE(plugin->face()->countText(), QString("--"));
    // The profile's settings reach the key before the hub's first answer, as at every start
    // and profile switch.
    QJsonObject reply;
    // Rows with a stored account deliver it first, before the hub's first answer, as at a start or
    // profile switch.
    if (!stored.isEmpty())
        plugin->eventReceived(settingsDelivery(stored), reply);
    // A delivery alone must not put a number on the face.
    QCOMPARE(plugin->face()->countText(), QString("--"));
    if (!signedInAtStart) {
        // Waits until the plug-in has subscribed while still signed out, so the login push below
        // reaches it.
        QTRY_VERIFY(!plugin->isSignedIn() && m_hub->subscribers(kLoginSubject).size() == 1);
        QCOMPARE(plugin->face()->countText(), QString("--"));
        // Signs in with the same token init issued, then sends the login push a signed-in
        // application sends.
        AccessTokenInfo info;
        info.userId = "10234";
        info.accessToken = m_token;
        info.refreshToken = "refresh";
        MemberSetting::getInstance()->setTokenInfo(info);
        m_hub->sendSubjectMessage(kLoginSubject,
            QJsonObject { { "task", "remote.command.query.login" },
                { "success", QJsonObject { { "type", "QueryMemberCdnList" } } } });
    }
    // Up to 10 s, since the late sign-in row needs the push, the list fetch and then the read.
    QTRY_COMPARE_WITH_TIMEOUT(plugin->face()->countText(), count, 10000);
    // The first read started with "--" on the face.
    QCOMPARE(shownWhileReading.value(0), QString("--"));
    // No read ever showed a placeholder 0; the joined samples are printed if one did.
    QVERIFY2(!shownWhileReading.contains("0"), qPrintable(shownWhileReading.join(',')));
    QVERIFY(plugin->pollTimer()->isActive());
    counter = nullptr;
    // The plug-in must not be destroyed with a read still running.
    QTRY_VERIFY(!plugin->isViewerRequestRunning());
}

void TestViewerCounters::renewedTokenIsTakenAtOnce()
{
    auto plugin = make<PluginTwitchViewer>();
    QVERIFY(signedIn(*plugin));
    // One hour, so the only read in the window is the one the renewed token causes.
    plugin->pollTimer()->setInterval(3600 * 1000);
    // The application renewed the member's token (the old one may be refused from now on).
    const QString renewed = m_cloud.issueTokens().first;
    m_cloud.http().clearRequests();
    // Renewals arrive on their own subject, with both tokens inside "success".
    m_hub->sendSubjectMessage(QStringLiteral("remote.subject.cdn.token.updated"),
        QJsonObject { { "task", "remote.command.update.CDN.access.token" },
            { "success", QJsonObject { { "access_token", renewed }, { "refresh_token", "refresh-2" } } } });
    QTRY_COMPARE(plugin->accessToken(), renewed);
    // Exactly one read follows, and it already carries the renewed bearer token.
    QTRY_COMPARE(requests("streams"), 1);
    QCOMPARE(m_cloud.http().requests("streams").last().header("authorization"), "Bearer " + renewed.toLatin1());
    QTRY_VERIFY(!plugin->isViewerRequestRunning());
}

void TestViewerCounters::firstAccountTakenByTwitchOnly()
{
    auto twitch = make<PluginTwitchViewer>();
    QVERIFY(signedIn(*twitch));
    QCOMPARE(twitch->currentAccountId(), QString("tw-1"));
    QVERIFY(!m_saved.isEmpty());
    // Twitch's automatic choice is saved along with the default title "Twitch Viewer".
    QCOMPARE(m_saved.last(), (QJsonObject { { "title", "Twitch Viewer" }, { "currentAccountId", "tw-1" } }));
    // Only TWITCH accounts are listed, by display name and in service order; each item's data
    // holds the account id.
    QCOMPARE(comboTexts(twitch->page()->accountChooser()), (QStringList { "Twitcher One", "Twitcher Two" }));
    QCOMPARE(twitch->page()->accountChooser()->itemData(1).toString(), QString("tw-2"));
    QCOMPARE(twitch->page()->accountChooser()->currentIndex(), 0);
    // Its viewers show at the next tick.
    twitch->pollTimer()->setInterval(20);
    twitch->pollTimer()->start();
    QTRY_COMPARE(twitch->face()->countText(), QString("7"));
    twitch->pollTimer()->stop();
    QTRY_VERIFY(!twitch->isViewerRequestRunning());
    // Destroyed before the YouTube plug-in exists, so only the YouTube one answers later events
    // and saves.
    twitch.reset();

    m_saved.clear();
    m_cloud.http().clearRequests();
    auto youtube = make<PluginYoutubeFollower>();
    QVERIFY(signedIn(*youtube));
    // YouTube polls every 30000 ms.
    QCOMPARE(youtube->pollTimer()->interval(), 30000);
    // YouTube picks nothing on its own: no id, no save, and its Google account listed but
    // unselected (index -1).
    QCOMPARE(youtube->currentAccountId(), QString());
    QVERIFY(m_saved.isEmpty());
    QCOMPARE(comboTexts(youtube->page()->accountChooser()), QStringList { "Tube One" });
    QCOMPARE(youtube->page()->accountChooser()->currentIndex(), -1);
    youtube->pollTimer()->setInterval(20);
    youtube->pollTimer()->start();
    // About seven 20 ms ticks pass; with no account chosen none of them sends a request.
    QTest::qWait(150);
    QCOMPARE(requests("streams"), 0);
    QCOMPARE(youtube->face()->countText(), QString("--"));
}

void TestViewerCounters::replyTable_data()
{
    QTest::addColumn<bool>("twitch");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    // Counts account-list fetches, since each login-status query shows up as one.
    QTest::addColumn<int>("queries"); // login-status queries the reply caused

    // With two streams both plug-ins show the last count, 7, not the sum 12.
    const QByteArray two = R"({"total_results":2,"streams":[{"view_count":5},{"view_count":7}]})";
    QTest::newRow("twitch two streams: the last") << true << two << "7" << 0;
    QTest::newRow("youtube two streams: the last") << false << two << "7" << 0;
    // A zero total with no streams key reads as a count of 0.
    QTest::newRow("no results") << true << QByteArray(R"({"total_results":0})") << "0" << 0;
    QTest::newRow("results without streams") << true << QByteArray(R"({"total_results":1,"streams":[]})") << "0" << 0;
    // A negative total: Twitch shows 0, while YouTube still reads the streams and shows 9.
    const QByteArray negative = R"({"total_results":-1,"streams":[{"view_count":9}]})";
    QTest::newRow("twitch negative total") << true << negative << "0" << 0;
    QTest::newRow("youtube negative total reads streams") << false << negative << "9" << 0;
    // Every failing row keeps the 3 the test put on the face; only "Invalid Token" also causes one
    // login-status query.
    QTest::newRow("invalid token keeps the count") << true << QByteArray(R"({"message":"Invalid Token"})") << "3" << 1;
    QTest::newRow("other message") << true << QByteArray(R"({"message":"Busy"})") << "3" << 0;
    QTest::newRow("not JSON") << true << QByteArray("<html>") << "3" << 0;
    QTest::newRow("an array") << true << QByteArray("[1]") << "3" << 0;
    // Counts of 1000 and more use the k form with two decimals.
    QTest::newRow("large count") << true << QByteArray(R"({"total_results":1,"streams":[{"view_count":1234}]})")
                                 << "1.23k" << 0;
}

void TestViewerCounters::replyTable()
{
    QFETCH(bool, twitch);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    QFETCH(int, queries);

    std::unique_ptr<ViewerCounterPlugin> plugin;
    if (twitch)
        plugin = make<PluginTwitchViewer>();
    else
        plugin = make<PluginYoutubeFollower>();
    // signedIn is a template over the concrete type, so the base pointer is cast to the type this
    // row built.
    QVERIFY(twitch ? signedIn(static_cast<PluginTwitchViewer &>(*plugin))
                   : signedIn(static_cast<PluginYoutubeFollower &>(*plugin)));
    // YouTube has no account yet, so its tally is 0 here.
    const int first = requests("streams"); // Twitch read its first account's already
    QJsonObject reply;
    // Twitch switches from tw-1 to tw-2, YouTube chooses yt-1; both differ from the account read
    // so far.
    plugin->eventReceived(settingsDelivery(twitch ? "tw-2" : "yt-1"), reply);
    QVERIFY(plugin->isViewerRequestRunning()); // signed in with an account: asked at once
    // Polling stops so the only later read is the explicit call below.
    plugin->pollTimer()->stop();
    QTRY_VERIFY(!plugin->isViewerRequestRunning());
    QCOMPARE(requests("streams"), first + 1);
    // tw-2's only stream holds 40, yt-1's holds 12.
    QTRY_COMPARE(plugin->face()->countText(), QString(twitch ? "40" : "12"));
    // 3 marks the face, so rows whose reply is not taken can be told apart from rows that set 0.
    plugin->face()->updateViewerCount(3);

    // Every streams request now gets the row's raw body, whatever its token or account.
    m_cloud.http().overrideRoute("streams", [body](const FakeHttpRequest &) {
        FakeHttpResponse response;
        response.body = body;
        return response;
    });
    // Baseline, so only fetches caused by this reply are counted.
    const int accountsBefore = requests("accounts");
    QVERIFY(QMetaObject::invokeMethod(plugin.get(), "getViewrCount"));
    // Exactly one more streams request: the explicit call.
    QTRY_COMPARE(requests("streams"), first + 2);
    QTRY_VERIFY(!plugin->isViewerRequestRunning());
    // Each query's answer carries the token and fetches the list once: through the hub and
    // back to the service, which may hear of it after the pause a quiet machine needs.
    QTest::qWait(100);
    QCOMPARE(plugin->face()->countText(), shown);
    QTRY_COMPARE(requests("accounts") - accountsBefore, queries);
    // No reply in the table, not even "Invalid Token", forwards a refresh command; that comes only
    // after a failed request.
    QCOMPARE(refreshCommands(), 0);
}

void TestViewerCounters::failureWaitsOnATimer()
{
    auto plugin = make<PluginTwitchViewer>();
    QVERIFY(signedIn(*plugin));
    QTRY_COMPARE(plugin->currentAccountId(), QString("tw-1"));
    // A known count on the face, so the test can see the failure clear it.
    plugin->face()->updateViewerCount(40);
    // The pause after a failure lasts 500 ms by default.
    QCOMPARE(plugin->retryTimer()->interval(), 500);
    // Longer here, so a loaded machine still sees the pause before it ends.
    plugin->retryTimer()->setInterval(1500);
    FakeHttpFault fault;
    fault.status = 500;
    // Every streams request now answers with HTTP status 500.
    m_cloud.http().setFault("streams", fault);

    bool zeroTimerFired = false;
    bool retryPendingThen = false;
    bool pollStoppedThen = false;
    QVERIFY(QMetaObject::invokeMethod(plugin.get(), "getViewrCount"));
    // The failure forwards exactly one refresh command, naming only the account read.
    QTRY_COMPARE(refreshCommands(), 1);
    QCOMPARE(m_forwarded.last(), (QJsonObject { { "task", kRefreshTask }, { "accounts_id", "tw-1" } }));
    // The pause is a timer: the thread goes on meanwhile.
    QVERIFY(plugin->retryTimer()->isActive());
    QVERIFY(!plugin->pollTimer()->isActive());
    // The count shown before is not known any more; no number stands for it.
    QCOMPARE(plugin->face()->countText(), QString("--"));
    // A zero-delay timer runs only once the event loop turns; if the pause blocked the thread, it
    // would run after the pause and see the retry timer stopped.
    QTimer::singleShot(0, this, [&] {
        zeroTimerFired = true;
        retryPendingThen = plugin->retryTimer()->isActive();
        pollStoppedThen = !plugin->pollTimer()->isActive();
    });
    QTRY_VERIFY(zeroTimerFired);
    QVERIFY(retryPendingThen);
    QVERIFY(pollStoppedThen);
    // When the pause ends polling resumes; the wait allows for the 1500 ms pause on a loaded
    // machine.
    QTRY_VERIFY_WITH_TIMEOUT(plugin->pollTimer()->isActive(), 5000);
    // Still a single refresh command once polling is back.
    QCOMPARE(refreshCommands(), 1);
}

void TestViewerCounters::hangingRequestIsAloneAndTimesOut()
{
    auto plugin = make<PluginTwitchViewer>();
    QVERIFY(signedIn(*plugin));
    QTRY_COMPARE(plugin->currentAccountId(), QString("tw-1"));
    plugin->pollTimer()->stop();
    m_cloud.http().clearRequests();
    // Any read unanswered after 400 ms ends.
    plugin->setRequestTimeout(400);
    FakeHttpFault fault;
    // The service accepts streams requests but never answers them.
    fault.hang = true;
    m_cloud.http().setFault("streams", fault);
    // Four calls 30 ms apart, all well inside the 400 ms limit while the first still hangs.
    for (int tick = 0; tick < 4; ++tick) {
        QVERIFY(QMetaObject::invokeMethod(plugin.get(), "getViewrCount"));
        QTest::qWait(30);
    }
    // Only the first call reached the service; the others found a read already running.
    QTRY_COMPARE(requests("streams"), 1);
    QVERIFY(plugin->isViewerRequestRunning());
    QTest::qWait(50);
    // 50 ms more and still one request: the later calls were not queued either.
    QCOMPARE(requests("streams"), 1);
    // The time-out ends it as a failure.
    QTRY_COMPARE_WITH_TIMEOUT(refreshCommands(), 1, 3000);
    QVERIFY(!plugin->isViewerRequestRunning());
}

void TestViewerCounters::onlyGoogleAccountsLeaveTwitchWithNone()
{
    // Only a GOOGLE account remains, so Twitch has nothing to list.
    m_cloud.member().accounts = { { "yt-1", "a@example.com", "Tube One", "GOOGLE", true } };
    auto plugin = make<PluginTwitchViewer>();
    QVERIFY(signedIn(*plugin));
    QCOMPARE(comboTexts(plugin->page()->accountChooser()), QStringList { "None" });
    QCOMPARE(plugin->currentAccountId(), QString());
}

void TestViewerCounters::eventsAndReports()
{
    // Signed out, so no account fetch or read gets in the way of the event replies.
    auto plugin = make<PluginTwitchViewer>(false);
    QSignalSpy sent(plugin.get(), &KDPlugin::eventSent);
    QJsonObject down;
    // key.down answers with a fixed pair of messages.
    plugin->eventReceived(pluginEvent("qrv.kd.plugin.event.key.down"), down);
    QCOMPARE(down,
        (QJsonObject { { "success", "test to show key down success message" },
            { "error", "test to show key down fail message" } }));
    // These types, including an unknown one, leave the reply object untouched.
    for (const char *type : { "qrv.kd.plugin.event.key.up", "qrv.kd.plugin.event.app.triggered",
             "qrv.kd.plugin.event.plugin.will.appear", "qrv.kd.plugin.event.unknown" }) {
        QJsonObject reply;
        plugin->eventReceived(pluginEvent(type), reply);
        QVERIFY2(reply.isEmpty(), type);
    }
    // A new widget only reports.
    QJsonObject reply;
    // No payload: no event is sent back, and exactly one tracking record is made.
    plugin->eventReceived(pluginEvent("qrv.kd.plugin.event.did.receive.settings"), reply);
    QCOMPARE(sent.count(), 0);
    auto recorded = DelegateGoogleAnalytics::getInstance()->recordedTrackingData();
    QCOMPARE(recorded.size(), 1);
    // Category, action and label are joined with no separator and compared as one string.
    QCOMPARE(recorded[0].category + recorded[0].action + recorded[0].label, QString("CreateWidgetPluginTwitchFollwer"));

    // A stored one: title to the page, the id saved, the execute report.
    plugin->eventReceived(settingsDelivery("tw-2", "Stored"), reply);
    QCOMPARE(plugin->page()->title(), QString("Stored"));
    QCOMPARE(m_saved.last(), (QJsonObject { { "title", "Stored" }, { "currentAccountId", "tw-2" } }));
    recorded = DelegateGoogleAnalytics::getInstance()->recordedTrackingData();
    // The execute record's text ends with the delivered account id.
    QCOMPARE(recorded.last().category + recorded.last().action + recorded.last().label,
        QString("ExecuteWidgetPluginTwitchViewertw-2"));
    // Not signed in: the page offers nothing.
    QCOMPARE(comboTexts(plugin->page()->accountChooser()), QStringList { "None" });
    // A title keystroke saves; the face keeps its caption.
    QTest::keyClicks(plugin->page()->findChild<QLineEdit *>("txtEditPluginTitle"), "!");
    QCOMPARE(m_saved.last(), (QJsonObject { { "title", "Stored!" }, { "currentAccountId", "tw-2" } }));
    QCOMPARE(plugin->face()->caption(), QString("Viewer"));
    // Asking for the face saves first (Twitch only).
    const int saves = m_saved.size();
    // pluginWidget hands back the face itself, sending exactly one save on the way.
    QCOMPARE(plugin->pluginWidget(), static_cast<QWidget *>(plugin->face()));
    QCOMPARE(m_saved.size(), saves + 1);

    // The YouTube twin's words.
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    // Tracking was cleared first, so its records are read from an empty list.
    auto youtube = make<PluginYoutubeFollower>(false);
    QCOMPARE(youtube->face()->caption(), QString("Watching Now"));
    QCOMPARE(youtube->page()->title(), QString("YouTube Watching Now"));
    youtube->eventReceived(pluginEvent("qrv.kd.plugin.event.did.receive.settings"), reply);
    recorded = DelegateGoogleAnalytics::getInstance()->recordedTrackingData();
    QCOMPARE(recorded.last().category + recorded.last().action + recorded.last().label,
        QString("CreateWidgetPluginYoutubeFollwer"));
    QSignalSpy asked(youtube.get(), &KDPlugin::eventSent);
    // callBackToRequestInfo sends exactly one get.settings event carrying both version strings.
    youtube->callBackToRequestInfo();
    QCOMPARE(asked.count(), 1);
    const QJsonObject request = asked[0][0].toJsonObject();
    QCOMPARE(request.value("target").toString(), QString("counter-1"));
    QCOMPARE(request.value("event").toObject(),
        (QJsonObject {
            { "type", "qrv.kd.plugin.event.get.settings" }, { "SDKVersion", "1.0.0" }, { "AppVersion", "1.0.0" } }));
}

void TestViewerCounters::youtubeDeliveryAndRequest()
{
    auto plugin = make<PluginYoutubeFollower>();
    QVERIFY(signedIn(*plugin));
    // An empty stored id leaves the current one alone and asks nothing.
    QJsonObject reply;
    // The delivery carries an empty account id; nothing is read or saved after it.
    plugin->eventReceived(settingsDelivery(""), reply);
    QTest::qWait(50);
    QCOMPARE(requests("streams"), 0);
    QVERIFY(m_saved.isEmpty());
    // The user's choice: saved once, polled from the next tick.
    QComboBox *box = plugin->page()->accountChooser();
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to stand for
    // the user's pick.
    box->setCurrentIndex(0);
    emit box->activated(0);
    QCOMPARE(plugin->currentAccountId(), QString("yt-1"));
    QCOMPARE(m_saved.size(), 1);
    QCOMPARE(m_saved.last(), (QJsonObject { { "title", "My counter" }, { "currentAccountId", "yt-1" } }));
    // Choosing saves but does not read until the next call.
    QCOMPARE(requests("streams"), 0);
    QVERIFY(QMetaObject::invokeMethod(plugin.get(), "getViewrCount"));
    QTRY_COMPARE(plugin->face()->countText(), QString("12"));
    const FakeHttpRequest sentRequest = m_cloud.http().requests("streams").last();
    // The account id is the last path segment, followed by a trailing slash.
    QCOMPARE(sentRequest.path, QString("/api/v2/qrv/streams/yt-1/"));
    QCOMPARE(sentRequest.header("authorization"), "Bearer " + m_token.toLatin1());
    // An id that would leave its path segment is sent encoded.
    plugin->page()->addAccountItem("odd", "../user/");
    box->setCurrentIndex(1);
    emit box->activated(1);
    QVERIFY(QMetaObject::invokeMethod(plugin.get(), "getViewrCount"));
    QTRY_COMPARE(requests("streams"), 2);
    // Slashes are percent-encoded as %2F while dots stay, so the id cannot reach another path.
    QCOMPARE(m_cloud.http().requests("streams").last().path, QString("/api/v2/qrv/streams/..%2Fuser%2F/"));
}

void TestViewerCounters::countText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << "0";
    QTest::newRow("57") << 57.0 << "57";
    QTest::newRow("999") << 999.0 << "999";
    // Four digits switch to k form; 1999 gives 1.999, which rounds to "2.00k".
    QTest::newRow("1000") << 1000.0 << "1.00k";
    QTest::newRow("1234") << 1234.0 << "1.23k";
    QTest::newRow("1999") << 1999.0 << "2.00k";
    QTest::newRow("25000") << 25000.0 << "25.00k";
}

void TestViewerCounters::countText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // Both faces must format the same value the same way.
    WidgetIconPluginTwitchViewer twitch;
    twitch.updateViewerCount(value);
    QCOMPARE(twitch.countText(), text);
    WidgetIconPluginYoutubeFollower youtube;
    youtube.updateViewerCount(value);
    QCOMPARE(youtube.countText(), text);
}

void TestViewerCounters::badges()
{
    WidgetIconPluginTwitchViewer face;
    // A fixed seed makes the badge draws repeatable.
    face.seedBadges(1);
    face.updateViewerCount(0);
    face.updateViewerCount(1);
    // A reading of 0 followed by 1 adds nothing to the badge count.
    QCOMPARE(face.showAddCount(), 0);
    face.updateViewerCount(3);
    QCOMPARE(face.showAddCount(), 1); // 1 -> 3
    face.updateViewerCount(0);
    face.updateViewerCount(3);
    // The count keeps adding: from 1 after the first rise to 3 after this one.
    QCOMPARE(face.showAddCount(), 3); // 0 -> 3: two more
    face.updateViewerCount(2);
    QCOMPARE(face.showAddCount(), 3); // falling
    // The thousands read back as 0; two million returns at once with every badge up.
    face.hideAdd();
    QElapsedTimer clock;
    clock.start();
    face.updateViewerCount(2000000);
    // The huge rise must return within a second.
    QVERIFY(clock.elapsed() < 1000);
    // The count grows by exactly kMaxBadgeCalls for the two-million jump.
    QCOMPARE(face.showAddCount(), 3 + ViewerCounterFace::kMaxBadgeCalls);
    QCOMPARE(face.visibleBadges(), (std::array<bool, 5> { true, true, true, true, true }));
    // The fifth badge's place on the Twitch face.
    QCOMPARE(face.findChild<QLabel *>("lblAdd5")->geometry(), QRect(240, 50, 30, 26));
    // They go at the next tick of the badge timer.
    face.badgeTimer()->setInterval(10);
    face.startTimer();
    QTRY_COMPARE(face.visibleBadges(), (std::array<bool, 5> {}));

    WidgetIconPluginYoutubeFollower youtube;
    // YouTube's badges last 1500 ms, and its fifth badge sits 10 px further right than Twitch's.
    QCOMPARE(youtube.badgeTimer()->interval(), 1500);
    QCOMPARE(youtube.findChild<QLabel *>("lblAdd5")->geometry(), QRect(250, 50, 30, 26));
    QCOMPARE(youtube.minimumSize(), QSize(154, 112));
}

void TestViewerCounters::badgeFollowsTheSeed()
{
    WidgetIconPluginTwitchViewer face;
    // Each showAdd must light exactly the badge a QRandomGenerator with the same seed selects,
    // generate() modulo 5, over 25 draws.
    face.seedBadges(4242);
    QRandomGenerator expected(4242);
    for (int draw = 0; draw < 25; ++draw) {
        // Hiding first leaves only the new draw's badge visible.
        face.hideAdd();
        face.showAdd();
        std::array<bool, 5> one {};
        one[expected.generate() % 5] = true;
        QCOMPARE(face.visibleBadges(), one);
    }
}

void TestViewerCounters::pageChooser()
{
    WidgetPluginTwitchViewer page;
    // The page's choices are reported through the shared analytics instance the tests read back.
    page.SetDelegateGAPtr(DelegateGoogleAnalytics::getInstance());
    QSignalSpy changed(&page, &ViewerCounterPage::settingDidChange);
    QSignalSpy titled(&page, &ViewerCounterPage::titleDidChange);
    QSignalSpy open(&page, &ViewerCounterPage::settingOpenSettingPage);
    QComboBox *box = page.accountChooser();
    QCOMPARE(page.size(), QSize(970, 228));
    // The page and its chooser have fixed sizes and positions.
    QCOMPARE(box->geometry(), QRect(286, 84, 316, 22));

    // What the plug-in fills or selects emits nothing.
    page.addAccountItem("Alpha", "id-a");
    page.addAccountItem("Beta", "id-b");
    // setCurrentAccountItem selects by item data, not text, so "id-b" picks index 1.
    page.setCurrentAccountItem("id-b");
    QCOMPARE(box->currentIndex(), 1);
    QCOMPARE(page.currentAccountData().toString(), QString("id-b"));
    // An unknown id clears the selection and leaves no current data.
    page.setCurrentAccountItem("unknown");
    QCOMPARE(box->currentIndex(), -1);
    QVERIFY(!page.currentAccountData().isValid());
    page.setTitle("Set");
    // None of the page's own setters emit either signal.
    QCOMPARE(changed.count() + titled.count(), 0);

    // The user's choice emits and reports "id.text".
    box->setCurrentIndex(0);
    // Emitted by hand, as setCurrentIndex does not emit activated.
    emit box->activated(0);
    QCOMPARE(changed.count(), 1);
    auto recorded = DelegateGoogleAnalytics::getInstance()->recordedTrackingData();
    // The label joins the item's data and text with a dot: "id-a.Alpha".
    QCOMPARE(recorded.last().category + "|" + recorded.last().action + "|" + recorded.last().label,
        QString("ExecuteWebUserInfo|PluginTwitchViewer|id-a.Alpha"));
    // "None" emits nothing but reports ".None".
    page.noneAccountItem();
    QCOMPARE(comboTexts(box), QStringList { "None" });
    QVERIFY(!page.currentAccountData().isValid());
    emit box->activated(0);
    QCOMPARE(changed.count(), 1);
    recorded = DelegateGoogleAnalytics::getInstance()->recordedTrackingData();
    // Its data is empty, so the label is only the dot and "None".
    QCOMPARE(recorded.last().label, QString(".None"));

    QTest::keyClicks(page.findChild<QLineEdit *>("txtEditPluginTitle"), "ab");
    // One titleDidChange per keystroke.
    QCOMPARE(titled.count(), 2);
    // The title set earlier without a signal is the base the keystrokes extend.
    QCOMPARE(titled.last().at(0).toString(), QString("Setab"));
    // The open-settings button emits settingOpenSettingPage once per click.
    page.findChild<QPushButton *>("btnPluginOpenSettingPage")->click();
    QCOMPARE(open.count(), 1);
}

// QTEST_MAIN writes main for this class; the moc include is needed because a Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestViewerCounters)
#include "tst_viewercounters.moc"
