/*
 * Drives the YouTube subscriber and Twitch follower plug-ins with the feed web view switched off,
 * against a fresh LinkedAccountHarness per test whose fake cloud answers the accounts, channel and
 * relatedUrls routes. Each test builds a plug-in, a bare face or a settings page, starts it with
 * init, and waits on its numeric state through waitFor or a PluginRecord. It then checks the
 * face's counter and state, the page's state, the saved payload and the requests the fake cloud
 * recorded. Data-driven tests feed fault statuses, provider lists and reply bodies through their
 * _data tables. init links four accounts and seeds one channel and one stream before every test,
 * and cleanup drops the harness so nothing carries over between tests.
 */
#include "../feeds/LinkedAccountHarness.h"
#include "plugins/Twitch/PluginTwitchChatBox.h"
#include "plugins/Twitch/PluginTwitchFollower.h"
#include "plugins/Twitch/WidgetIconPluginTwitchFollower.h"
#include "plugins/Twitch/WidgetPluginTwitchFollower.h"
#include "plugins/Youtube/PluginYoutubeChatBox.h"
#include "plugins/Youtube/PluginYoutubeSubscribe.h"
#include "plugins/Youtube/WidgetSubscribeIcon.h"
#include "plugins/Youtube/WidgetSubscribeProperty.h"
#include "plugins/Youtube/WidgetSubscribeStatus.h"
#include "plugins/feeds/FeedWebView.h"
#include "plugins/feeds/WidgetChatboxStatus.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QNetworkProxy>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {
// Provider names as the fake cloud lists them; subscribeAccountList and followerReplies show the
// plug-ins choosing accounts by these values.
const QString kGoogle = "GOOGLE";
const QString kTwitch = "TWITCH";
// Fixture addresses on the YouTube and Twitch hosts; rows that expect a loaded address use these,
// while off-host addresses are expected to come back blank.
const QString kChannel = "https://www.youtube.com/channel/UC-fixture";
const QString kFollowers = "https://www.twitch.tv/fixture/followers";

// Wraps the type in the nested shape eventReceived reads, e.g. typed("x") gives
// {"event":{"type":"x"}}.
QJsonObject typed(const char *type)
{
    return { { "event", QJsonObject { { "type", type } } } };
}

// A null followerUrl leaves the follower_url key out entirely, which differs from an empty string,
// so followerReplies can test the missing-key case by passing QString().
QJsonObject stream(const QString &status, const QString &followerUrl)
{
    QJsonObject s { { "status", status }, { "chat_url", "" } };
    if (!followerUrl.isNull())
        s.insert("follower_url", followerUrl);
    return s;
}

// The four linked-account widgets that ask the cloud with the member's token.
std::unique_ptr<LinkedAccountPlugin> linkedPlugin(const QString &kind)
{
    if (kind == "youtubeChat")
        return std::make_unique<PluginYoutubeChatBox>();
    if (kind == "twitchChat")
        return std::make_unique<PluginTwitchChatBox>();
    if (kind == "youtubeSubscribe")
        return std::make_unique<PluginYoutubeSubscribe>();
    // Any kind not matched above falls through to the Twitch follower, so the tables'
    // "twitchFollower" lands here.
    return std::make_unique<PluginTwitchFollower>();
}

// Collects item texts in order so a whole combo box can be compared in one QCOMPARE; an empty box
// gives an empty list.
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}
} // namespace

// The YouTube subscriber and Twitch follower counters without a web engine: their plug-ins
// against the real hub and the fake cloud, their faces and their pages.
class TestLinkedCounters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Each _data slot fills the table that its namesake then runs once per row.
    void subscribeAccountList_data();
    void subscribeAccountList();
    void subscribeChannelReplies_data();
    void subscribeChannelReplies();
    void subscribeChoiceBlanksFirst();
    void subscribeEventsAndTitle();
    void subscribeFaceLooksTheSameInEveryState();
    void subscribeCounterAndPage();

    void followerReplies_data();
    void followerReplies();
    void followerRefusedTokenWaitsForAPush();
    void followerTimesOut();
    void followerEventsAndContent();
    void followerFaceTitleAndBanner();
    void followerPage();

    void tokenOnlyToASafeAddress_data();
    void tokenOnlyToASafeAddress();
    void accountIdIsOnePathSegment_data();
    void accountIdIsOnePathSegment();
    void oversizeAccountListIsRefused_data();
    void oversizeAccountListIsRefused();

private:
    // Polls the state as an int while events are processed, until it equals state or timeoutMs
    // passes, and returns false on timeout. A state reached only in passing also counts, which is
    // why several tests wait briefly and compare again.
    template <class Plugin> bool waitFor(Plugin &plugin, int state, int timeoutMs = 8000)
    {
        return QTest::qWaitFor([&] { return int(plugin.state()) == state; }, timeoutMs);
    }
    // Rebuilt in init and reset in cleanup, so each test function gets its own hub, fake cloud and
    // linked accounts.
    std::unique_ptr<LinkedAccountHarness> h;
};

void TestLinkedCounters::initTestCase()
{
    // Test mode keeps settings in test locations, and the web view is switched off once for the
    // whole run, so counts reach the faces only through updateChatboxContent calls made here.
    QStandardPaths::setTestModeEnabled(true);
    FeedWebView::setEnabledForTests(false);
}

void TestLinkedCounters::init()
{
    h = std::make_unique<LinkedAccountHarness>();
    LinkedAccountPlugin::setAllowedOriginsForTests("youtube", {});
    LinkedAccountPlugin::setAllowedOriginsForTests("twitch", {});
    // Two accounts per provider, in mixed order. Rows with an empty provider list expect the
    // empty-accounts state, so the later link calls in tests rely on replacing this set rather
    // than adding to it.
    h->link({ { "yt-1", kGoogle }, { "tw-1", kTwitch }, { "yt-2", kGoogle }, { "tw-2", kTwitch } });
    // Only yt-1 has a channel record and only tw-1 a stream with a follower address; the default
    // online paths go through these two.
    h->cloud.channels.insert("yt-1", { { "channel_url", kChannel }, { "id", 7 }, { "title", "Tube" } });
    h->cloud.setStreams("tw-1", { stream("active", kFollowers) });
}

void TestLinkedCounters::cleanup()
{
    h.reset();
}

void TestLinkedCounters::subscribeAccountList_data()
{
    QTest::addColumn<int>("status"); // a fault status of the account route, 0: none
    QTest::addColumn<QStringList>("providers");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("face");
    QTest::addColumn<QString>("chosen");
    // face is the face's state index, which the page's state must match too; chosen is the
    // expected account id, empty when none is picked.
    QTest::newRow("HTTP error stays in 103") << 500 << QStringList { kGoogle } << 103 << 1 << "";
    QTest::newRow("empty accounts -> 106") << 0 << QStringList {} << 106 << 0 << "";
    QTest::newRow("only Twitch -> 107") << 0 << QStringList { kTwitch } << 107 << 1 << "";
    // Ids follow list position, so {TWITCH, GOOGLE, GOOGLE} becomes a0, a1, a2, and the first
    // GOOGLE account is a1.
    QTest::newRow("two GOOGLE, none saved -> the first, online")
        << 0 << QStringList { kTwitch, kGoogle, kGoogle } << 105 << 4 << "a1";
}

void TestLinkedCounters::subscribeAccountList()
{
    QFETCH(int, status);
    QFETCH(QStringList, providers);
    QFETCH(int, state);
    QFETCH(int, face);
    QFETCH(QString, chosen);
    QList<QPair<QString, QString>> accounts;
    for (int i = 0; i < providers.size(); ++i)
        accounts.append({ QString("a%1").arg(i), providers[i] });
    h->link(accounts);
    // a1 gets a channel in every row, but the channel request is only checked when an account is
    // chosen.
    h->cloud.channels.insert("a1", { { "channel_url", kChannel } });
    // A non-zero status makes the accounts route answer with that fault status instead of the
    // list.
    if (status) {
        FakeHttpFault fault;
        fault.status = status;
        h->cloud.http().setFault("accounts", fault);
    }
    PluginYoutubeSubscribe plugin;
    PluginRecord record(&plugin);
    plugin.init("yt-sub", QJsonObject());
    // First confirms that the account list was asked for exactly once; waitFor then waits for the
    // outcome of that reply.
    QVERIFY(QTest::qWaitFor([&] { return h->cloud.http().requestCount("accounts") == 1; }, 8000));
    QVERIFY(waitFor(plugin, state));
    // The short wait and the second compare catch a state that was only passed through and then
    // left.
    QTest::qWait(100);
    QCOMPARE(int(plugin.state()), state);
    QCOMPARE(int(plugin.face()->currentState()), face);
    QCOMPARE(plugin.page()->pageState(), face);
    QCOMPARE(plugin.accountId(), chosen);
    if (!chosen.isEmpty()) {
        // The chosen account is saved with the default title, and its id forms the final segment
        // of the channel route path.
        QCOMPARE(record.lastPayload(), (QJsonObject { { "title", "YouTube Subscribe" }, { "account_id", chosen } }));
        QCOMPARE(h->cloud.http().requests("channel").first().path, "/api/v2/qrv/channel/" + chosen + "/");
    }
}

void TestLinkedCounters::subscribeChannelReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("saved");
    // A 404 is expected to end in 100 with an empty account id saved.
    QTest::newRow("404 -> 100, empty id saved") << 404 << QJsonObject() << 100 << ""
                                                << "";
    QTest::newRow("an address -> online")
        << 200 << QJsonObject { { "channel_url", kChannel } } << 105 << kChannel << "yt-1";
    // An id without an address still reaches 105 but loads nothing, so no online signal is
    // expected.
    QTest::newRow("no address but id -> blank, online")
        << 200 << QJsonObject { { "channel_url", "" }, { "id", 3 }, { "title", "T" } } << 105 << ""
        << "yt-1";
    QTest::newRow("neither -> 100") << 200 << QJsonObject { { "title", "T" } } << 100 << ""
                                    << "";
    // An address off the YouTube hosts is dropped: the face loads nothing, though the state
    // reaches 105 and the account is still saved.
    QTest::newRow("off the YouTube hosts -> blank, online")
        << 200 << QJsonObject { { "channel_url", "https://evil.example/c" }, { "id", 1 } } << 105 << ""
        << "yt-1";
}

void TestLinkedCounters::subscribeChannelReplies()
{
    QFETCH(int, status);
    QFETCH(QJsonObject, body);
    QFETCH(int, state);
    QFETCH(QString, loaded);
    QFETCH(QString, saved);
    // Every channel request in this test gets the row's body and status.
    h->cloud.http().overrideRoute(
        "channel", [=](const FakeHttpRequest &) { return FakeHttpResponse::json(body, status); });
    PluginYoutubeSubscribe plugin;
    PluginRecord record(&plugin);
    QSignalSpy online(&plugin, &LinkedAccountPlugin::online);
    // Only a successful reply that carries neither key must log this critical message;
    // ignoreMessage also fails the test if the message never appears.
    if (status < 400 && !body.contains("channel_url") && !body.contains("id"))
        QTest::ignoreMessage(QtCriticalMsg, "[Plugin][YouTube Subscribe][No Id]");
    plugin.init("yt-sub", QJsonObject { { "payload", QJsonObject { { "title", "T" }, { "account_id", "yt-1" } } } });
    QVERIFY(QTest::qWaitFor([&] { return h->cloud.http().requestCount("channel") == 1; }, 8000));
    QVERIFY(waitFor(plugin, state));
    QTest::qWait(50);
    // The counter stays "--" in every row because no count is fed in this test.
    QCOMPARE(plugin.face()->channelUrl().toString(), loaded);
    QCOMPARE(plugin.face()->counterText(), QString("--"));
    // online fires once only when an address was loaded; e.g. the "no address but id" row reaches
    // 105 with zero signals.
    QCOMPARE(online.count(), loaded.isEmpty() ? 0 : 1);
    QCOMPARE(record.lastPayload().value("account_id").toString(), saved);
    if (state == 105) {
        QCOMPARE(int(plugin.face()->currentState()), 4);
        QCOMPARE(plugin.page()->pageState(), 4);
    }
}

void TestLinkedCounters::subscribeChoiceBlanksFirst()
{
    // Gives yt-2 its own address, so a switch to it can be told apart from yt-1.
    h->cloud.channels.insert("yt-2", { { "channel_url", kChannel + "2" } });
    LinkedAccountPlugin::setAllowedOriginsForTests("youtube", {});
    PluginYoutubeSubscribe plugin;
    plugin.init("yt-sub", QJsonObject());
    QVERIFY(waitFor(plugin, 105));
    // Feeds a count by hand, since no web engine runs here.
    plugin.updateChatboxContent(QJsonValue("1.2K subscribers"));
    QCOMPARE(plugin.face()->counterText(), QString("1.2K subscribers"));
    // The channel request of the new account hangs: the old count is already gone.
    FakeHttpFault hang;
    // With channel requests never answered, the checks right after the emit can only see what the
    // switch did synchronously.
    hang.hang = true;
    h->cloud.http().setFault("channel", hang);
    // Clears earlier analytics so that the switch's single report can be counted.
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    // Emitting the page's choice signal directly selects yt-2 without touching the combo box.
    emit plugin.page()->currentAccountIdChanged("yt-2");
    QCOMPARE(plugin.face()->counterText(), QString("--"));
    QCOMPARE(plugin.face()->channelUrl(), QUrl());
    // 104 is held while the hung channel request stays open.
    QCOMPARE(int(plugin.state()), 104);
    const auto reports = LinkedAccountHarness::reports();
    QCOMPARE(reports.size(), 1);
    // The three report fields are joined; the label carries the newly chosen id, yt-2.
    QCOMPARE(reports[0].category + reports[0].action + reports[0].label, QString("ExecuteWidgetPluginYoutubeChatyt-2"));
}

void TestLinkedCounters::subscribeEventsAndTitle()
{
    PluginYoutubeSubscribe plugin;
    plugin.init("yt-sub", QJsonObject());
    QVERIFY(waitFor(plugin, 105));
    // Baseline count, so the key events below can be shown to send no channel request.
    const int channelRequests = h->cloud.http().requestCount("channel");
    QJsonObject reply;
    // Key up and key down both reply with success; any other type gets the error reply.
    plugin.eventReceived(typed("qrv.kd.plugin.event.key.up"), reply);
    QCOMPARE(reply, QJsonObject({ { "success", true } }));
    QJsonObject down;
    plugin.eventReceived(typed("qrv.kd.plugin.event.key.down"), down);
    QCOMPARE(down, QJsonObject({ { "success", true } }));
    QJsonObject other;
    plugin.eventReceived(typed("qrv.kd.plugin.event.app.triggered"), other);
    QCOMPARE(other, QJsonObject({ { "error", "No such event or event is invalid" } }));
    QTest::qWait(100);
    QCOMPARE(h->cloud.http().requestCount("channel"), channelRequests); // key up asks nothing

    // The typed title is saved, never shown.
    PluginRecord record(&plugin);
    // The title edit starts with "YouTube Subscribe", so one typed "!" saves "YouTube Subscribe!"
    // while the face keeps its fixed label.
    QTest::keyClicks(plugin.page()->titleEdit(), "!");
    QCOMPARE(record.lastPayload().value("title").toString(), QString("YouTube Subscribe!"));
    QCOMPARE(plugin.face()->titleText(), QString("Subscribe"));

    // Counts: "0" and a number show "--" and nothing; text as sent.
    plugin.updateChatboxContent(QJsonValue("0"));
    QCOMPARE(plugin.face()->counterText(), QString("--"));
    plugin.updateChatboxContent(QJsonValue(1200));
    QCOMPARE(plugin.face()->counterText(), QString());
    plugin.updateChatboxContent(QJsonValue("1.2K subscribers"));
    QCOMPARE(plugin.face()->counterText(), QString("1.2K subscribers"));
}

void TestLinkedCounters::subscribeFaceLooksTheSameInEveryState()
{
    WidgetSubscribeIcon face;
    // A count is set first so the reference image includes it; no state may change those pixels.
    face.updateSubscribeContent("12K subscribers");
    const QImage before = face.grab().toImage();
    // Expected banner text per state 0 to 4; states 0 and 1 share a text, and so do 3 and 4.
    const QStringList infos { "LAB_CONNECTING", "LAB_CONNECTING", "LAB_SELECT_ACCOUNT", "LAB_HELLO_CHAT",
        "LAB_HELLO_CHAT" };
    for (int state = 0; state <= 4; ++state) {
        face.setState(WidgetSubscribeIcon::State(state));
        QCOMPARE(int(face.currentState()), state);
        QCOMPARE(face.statusBanner()->infoText(), infos[state]);
        // The banner keeps a zero size in every state, so it covers nothing of the face.
        QCOMPARE(face.statusBanner()->size(), QSize(0, 0));
        const QImage after = face.grab().toImage();
        // Four sample points, from near the top-left corner to 300,220 inside the 308 by 224 face,
        // are compared with the reference.
        for (const QPoint &p : { QPoint(10, 10), QPoint(154, 112), QPoint(154, 180), QPoint(300, 220) })
            QCOMPARE(after.pixel(p), before.pixel(p));
    }
    QCOMPARE(face.size(), QSize(308, 224));
    QCOMPARE(face.titleText(), QString("Subscribe"));
}

void TestLinkedCounters::subscribeCounterAndPage()
{
    WidgetSubscribeIcon face;
    // A fresh face shows "--" before any count arrives.
    QCOMPARE(face.counterText(), QString("--"));
    face.loadUrl(QUrl(kChannel));
    face.updateSubscribeContent("5 subscribers");
    // stop clears both the count, back to "--", and the loaded channel address.
    face.stop();
    QCOMPARE(face.counterText(), QString("--"));
    QCOMPARE(face.channelUrl(), QUrl());
    // An empty string is shown as empty rather than "--"; only resetCounter brings the dashes
    // back.
    face.updateSubscribeContent("");
    QCOMPARE(face.counterText(), QString());
    face.resetCounter();
    QCOMPARE(face.counterText(), QString("--"));

    WidgetSubscribeStatus banner;
    const char *pictures[] = { ":/images/img_widget_viewer_wait.png", ":/images/img_widget_viewer_connect.png",
        ":/images/img_widget_viewer_select.png", ":/images/img_widget_chatroom_start.png" };
    // Each of states 0 to 3 maps to its own picture, and each picture must load from resources.
    for (int state = 0; state < 4; ++state) {
        banner.setState(state);
        QCOMPARE(banner.picture(), QString(pictures[state]));
        QVERIFY(!QPixmap(banner.picture()).isNull());
    }
    // An out-of-range state such as 9 falls back to the last picture.
    banner.setState(9);
    QCOMPARE(banner.picture(), QString(pictures[3]));

    WidgetSubscribeProperty page;
    QSignalSpy chosen(&page, &AccountChooserPage::currentAccountIdChanged);
    QCOMPARE(page.iconTitle(), QString("YouTube Subscribe"));
    QVERIFY(page.refreshButton());
    const QList<QrvChatBox::AccountInfo> two { { "a", "", "Ann", true }, { "b", "", "Bob", true } };
    // The refresh button stays disabled in every listed state, and the account box is enabled only
    // from state 2 up, e.g. disabled for 0 and 1.
    for (int state : { 0, 1, 2, 4 }) {
        page.setData(state, "b", two);
        QVERIFY2(!page.refreshButton()->isEnabled(), qPrintable(QString::number(state)));
        QCOMPARE(page.accountBox()->isEnabled(), state >= 2);
    }
    // The last refill, state 4 with current id "b", shows both names with Bob at index 1.
    QCOMPARE(items(page.accountBox()), (QStringList { "Ann", "Bob" }));
    QCOMPARE(page.accountBox()->currentIndex(), 1);
    QCOMPARE(chosen.count(), 0); // refills never emit
}

void TestLinkedCounters::followerReplies_data()
{
    QTest::addColumn<QStringList>("providers");
    QTest::addColumn<QJsonArray>("streams");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("face");
    QTest::addColumn<QString>("address");
    // A second address under the fixture's followers path, so a row can tell which stream's
    // address was taken.
    const QString other = kFollowers + "/other";
    // Expects the middle stream's address; the outer two carry the other address, so taking either
    // of them would show.
    QTest::newRow("three streams -> the second")
        << QStringList { kTwitch, kTwitch }
        << QJsonArray { stream("active", other), stream("active", kFollowers), stream("active", other) } << 105 << 3
        << kFollowers;
    // A stream that is not active is still used for its address.
    QTest::newRow("not active -> used") << QStringList { kTwitch, kTwitch }
                                        << QJsonArray { stream("offline", kFollowers) } << 105 << 3 << kFollowers;
    // A missing follower_url leaves the address empty while the plug-in still goes online.
    QTest::newRow("no follower_url -> empty address, online")
        << QStringList { kTwitch, kTwitch } << QJsonArray { stream("active", QString()) } << 105 << 3 << "";
    QTest::newRow("off the Twitch hosts -> empty")
        << QStringList { kTwitch, kTwitch } << QJsonArray { stream("active", "https://evil.example/f") } << 105 << 3
        << "";
    // Streams go only to a0, so one Twitch account with an empty stream list expects 106.
    QTest::newRow("no streams -> 106") << QStringList { kTwitch } << QJsonArray {} << 106 << 0 << "";
    QTest::newRow("only GOOGLE -> 107") << QStringList { kGoogle } << QJsonArray {} << 107 << 1 << "";
    QTest::newRow("empty accounts -> 106") << QStringList {} << QJsonArray {} << 106 << 0 << "";
}

void TestLinkedCounters::followerReplies()
{
    QFETCH(QStringList, providers);
    QFETCH(QJsonArray, streams);
    QFETCH(int, state);
    QFETCH(int, face);
    QFETCH(QString, address);
    QList<QPair<QString, QString>> accounts;
    for (int i = 0; i < providers.size(); ++i)
        accounts.append({ QString("a%1").arg(i), providers[i] });
    h->link(accounts);
    // Only the first account gets the row's streams; a1, when present, has none.
    h->cloud.setStreams("a0", streams);
    PluginTwitchFollower plugin;
    PluginRecord record(&plugin);
    QSignalSpy online(&plugin, &LinkedAccountPlugin::online);
    plugin.init("tw-follow", QJsonObject());
    QVERIFY(waitFor(plugin, state));
    QTest::qWait(100);
    QCOMPARE(int(plugin.state()), state);
    QCOMPARE(int(plugin.face()->currentState()), face);
    QCOMPARE(plugin.page()->pageState(), face);
    QCOMPARE(plugin.face()->pageUrl().toString(), address);
    // online fires exactly once in each row that reaches 105, including the rows with an empty
    // address, unlike the subscriber.
    QCOMPARE(online.count(), state == 105 ? 1 : 0);
    if (state == 105) // the first Twitch account, saved with the title
        QCOMPARE(record.lastPayload(), (QJsonObject { { "title", "Twitch Follower" }, { "account_id", "a0" } }));
}

void TestLinkedCounters::followerRefusedTokenWaitsForAPush()
{
    // One 401 on the accounts route, then normal replies.
    FakeHttpFault refused;
    refused.status = 401;
    refused.times = 1;
    h->cloud.http().setFault("accounts", refused);
    PluginTwitchFollower plugin;
    // A long refresh interval keeps the refresher from asking on its own during the test, so the
    // only second request can come from the pushed tokens.
    plugin.tokenRefresher().setInterval(60000);
    plugin.init("tw-follow", QJsonObject());
    QVERIFY(waitFor(plugin, 106));
    // After the refusal the refresher is running, yet no new accounts request goes out within 300
    // ms.
    QVERIFY(plugin.tokenRefresher().isRunning());
    QTest::qWait(300);
    QCOMPARE(h->cloud.http().requestCount("accounts"), 1); // nothing more until a token arrives
    const auto token = MemberSetting::getInstance()->getTokenInfo();
    // Pushing the member's current tokens through the hub is what brings the second accounts
    // request.
    h->pushTokens(token.accessToken, token.refreshToken);
    QVERIFY(waitFor(plugin, 105));
    QCOMPARE(h->cloud.http().requestCount("accounts"), 2);
    // Signed out afterwards, the page still drives the counter.
    plugin.response(QJsonObject { { "task", "remote.command.query.logout" } });
    plugin.updateChatboxContent(QJsonValue("1,024"));
    QCOMPARE(plugin.face()->counterText(), QString("1,024"));
}

void TestLinkedCounters::followerTimesOut()
{
    // Pins the enum's key names at values 1 and 2.
    QCOMPARE(QMetaEnum::fromType<PluginTwitchFollower::TWITCH_FOLLOWER_API>().valueToKey(1),
        "TWITCH_FOLLOWER_QUERY_ACCOUNT_LIST");
    QCOMPARE(QMetaEnum::fromType<PluginTwitchFollower::TWITCH_FOLLOWER_API>().valueToKey(2),
        "TWITCH_FOLLOWER_QUERY_CHAT_URL");
    FakeHttpFault slow;
    // relatedUrls answers after 1500 ms while the plug-in waits only 300 ms, so the reply times
    // out.
    slow.delayMs = 1500;
    h->cloud.http().setFault("relatedUrls", slow);
    PluginTwitchFollower plugin;
    plugin.setReplyTimeoutForTests(300);
    plugin.init("tw-follow", QJsonObject());
    // A timeout ends in the same state as a refused token, with the refresher running.
    QVERIFY(waitFor(plugin, 106));
    QVERIFY(plugin.tokenRefresher().isRunning());
}

void TestLinkedCounters::followerEventsAndContent()
{
    PluginTwitchFollower plugin;
    plugin.init("tw-follow", QJsonObject());
    QVERIFY(waitFor(plugin, 105));
    // Baseline of relatedUrls requests; none of the events below may add one.
    const int asked = h->cloud.http().requestCount("relatedUrls");
    for (const char *type : { "qrv.kd.plugin.event.key.up", "qrv.kd.plugin.event.key.down" }) {
        QJsonObject reply;
        plugin.eventReceived(typed(type), reply);
        QCOMPARE(reply, QJsonObject({ { "success", true } }));
    }
    QJsonObject reply;
    plugin.eventReceived(typed("qrv.kd.plugin.event.app.triggered"), reply);
    QCOMPARE(reply, QJsonObject({ { "error", "No such event or event is invalid" } }));
    // The settings event leaves a pre-filled reply untouched, unlike the unknown type, which
    // writes an error.
    QJsonObject settingsReply { { "kept", 1 } };
    plugin.eventReceived(typed("qrv.kd.plugin.event.did.receive.settings"), settingsReply);
    QCOMPARE(settingsReply, QJsonObject({ { "kept", 1 } }));
    QTest::qWait(100);
    QCOMPARE(h->cloud.http().requestCount("relatedUrls"), asked);

    // Strings are shown as sent, while numbers and objects clear the counter, e.g. -1 and 7 both
    // give empty text.
    const QList<QPair<QJsonValue, QString>> contents { { QJsonValue("12,345"), "12,345" }, { QJsonValue(-1), "" },
        { QJsonValue("2.1K followers"), "2.1K followers" }, { QJsonValue(7), "" }, { QJsonValue(QJsonObject()), "" } };
    for (const auto &c : contents) {
        plugin.updateChatboxContent(c.first);
        QCOMPARE(plugin.face()->counterText(), c.second);
    }
}

void TestLinkedCounters::followerFaceTitleAndBanner()
{
    PluginTwitchFollower plugin;
    QCOMPARE(plugin.face()->counterText(), QString("--"));
    // The payload's title reaches both the face and the settings page, and typing on the page
    // updates the face at once.
    plugin.init(
        "tw-follow", QJsonObject { { "payload", QJsonObject { { "title", "Fans" }, { "account_id", "tw-1" } } } });
    QCOMPARE(plugin.face()->pluginTitle(), QString("Fans"));
    QCOMPARE(plugin.page()->iconTitle(), QString("Fans"));
    QTest::keyClicks(plugin.page()->titleEdit(), "!");
    QCOMPARE(plugin.face()->pluginTitle(), QString("Fans!"));

    WidgetIconPluginTwitchFollower face;
    // A bare face starts its reload timer at 60000 ms and has no session port until one is set.
    QCOMPARE(face.reloadTimer()->interval(), 60000);
    QVERIFY(face.reloadTimer()->isActive());
    QCOMPARE(face.sessionPort(), 0);
    // States 0 to 2: the banner covers the face.
    const QStringList infos { "LAB_CONNECTING", "LAB_CONNECTING", "LAB_SELECT_ACCOUNT" };
    for (int state = 0; state <= 2; ++state) {
        face.setState(WidgetIconPluginTwitchFollower::State(state));
        QCOMPARE(face.statusBanner()->infoText(), infos[state]);
        // For states 0 to 2 the banner fills the whole face, and the sampled pixel is its dark
        // colour 30,30,30.
        QCOMPARE(face.statusBanner()->geometry(), face.rect());
        QVERIFY(!face.statusBanner()->isHidden());
        const QImage shown = face.grab().toImage();
        QCOMPARE(QColor(shown.pixel(150, 200)), QColor(30, 30, 30));
        // The hide timer stays idle while the banner must stay up.
        QVERIFY(!face.bannerTimer()->isActive());
    }
    // State 3 twice within the second: up until 1000 ms after the second.
    face.setState(WidgetIconPluginTwitchFollower::STATE_ONLINE);
    // Calls at 0 ms and at 600 ms: at 1200 ms the banner is still up because the second call
    // restarted the 1000 ms timer, and it hides by about 1600 ms.
    QCOMPARE(face.bannerTimer()->interval(), 1000);
    QTest::qWait(600);
    face.setState(WidgetIconPluginTwitchFollower::STATE_ONLINE);
    QTest::qWait(600);
    QVERIFY(!face.statusBanner()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(face.statusBanner()->isHidden(), 2000);
    // After hiding, the banner keeps the online text and the sampled pixel no longer shows the
    // dark colour.
    QCOMPARE(face.statusBanner()->infoText(), QString("LAB_HELLO_CHAT"));
    const QImage online = face.grab().toImage();
    QVERIFY(QColor(online.pixel(150, 200)) != QColor(30, 30, 30));
}

void TestLinkedCounters::followerPage()
{
    WidgetPluginTwitchFollower page;
    QCOMPARE(page.objectName(), QString("WidgetPluginTwitchFollower"));
    QCOMPARE(page.iconTitle(), QString("Twitch Follower"));
    // Unlike the subscriber page, this page has no refresh button.
    QVERIFY(!page.refreshButton());
    QCOMPARE(page.accountBox()->geometry(), QRect(286, 84, 316, 22));
    QCOMPARE(page.loginButton()->geometry(), QRect(608, 84, 22, 22));
    QVERIFY(page.findChild<QLabel *>("imgIcon"));
    QSignalSpy chosen(&page, &AccountChooserPage::currentAccountIdChanged);
    QSignalSpy titled(&page, &AccountChooserPage::titleChanged);
    const QList<QrvChatBox::AccountInfo> two { { "a", "", "Ann", true }, { "b", "", "Bob", true } };

    // States 0 and 1 show a single placeholder item, whatever accounts are passed.
    page.setData(0, "a", two);
    QCOMPARE(items(page.accountBox()), QStringList { "No account." });
    QVERIFY(!page.accountBox()->isEnabled());
    page.setData(1, "a", two);
    QCOMPARE(items(page.accountBox()), QStringList { "No account." });
    // State 2 with an id not in the list puts a blank first item, selects it and shows the
    // invalid-selection text.
    page.setData(2, "gone", two);
    QCOMPARE(items(page.accountBox()), (QStringList { "", "Ann", "Bob" }));
    QCOMPARE(page.accountBox()->currentIndex(), 0);
    QCOMPARE(page.statusLabel()->text(), QString("LAB_INVALID_SELECTION"));
    // A user change emits the chosen id; index 1 is Ann because of the leading blank.
    page.accountBox()->setCurrentIndex(1);
    QCOMPARE(chosen.takeFirst().first().toString(), QString("a"));
    // From state 3 the blank item is gone and "b" is selected at index 1.
    page.setData(3, "b", two);
    QCOMPARE(items(page.accountBox()), (QStringList { "Ann", "Bob" }));
    QCOMPARE(page.statusLabel()->text(), QString());
    page.accountBox()->setCurrentIndex(1); // already selected: nothing
    QCOMPARE(chosen.count(), 0);
    // Index 0 now gives "a", since the blank item is gone.
    page.accountBox()->setCurrentIndex(0);
    QCOMPARE(chosen.takeFirst().first().toString(), QString("a"));
    // Setting the title from code does not emit titleChanged.
    page.setIconTitle("Set");
    QCOMPARE(titled.count(), 0);
}

void TestLinkedCounters::tokenOnlyToASafeAddress_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("failed"); // the state a failed page request leads to
    // Both YouTube plug-ins expect 100 after the failed page request, and both Twitch plug-ins
    // expect 106.
    QTest::newRow("YouTube chat box") << "youtubeChat"
                                      << "yt-1" << 100;
    QTest::newRow("Twitch chat box") << "twitchChat"
                                     << "tw-1" << 106;
    QTest::newRow("YouTube subscriber") << "youtubeSubscribe"
                                        << "yt-1" << 100;
    QTest::newRow("Twitch follower") << "twitchFollower"
                                     << "tw-1" << 106;
}

void TestLinkedCounters::tokenOnlyToASafeAddress()
{
    QFETCH(QString, kind);
    QFETCH(QString, account);
    QFETCH(int, failed);
    // Whatever reaches the network layer for an address that is not loopback lands in this
    // recorder instead: nothing leaves the machine.
    FakeHttpServer network;
    QVERIFY(network.listen());
    // The application-wide proxy routes requests into the recorder, and the scope guard resets it
    // to no proxy even when a check returns early.
    QNetworkProxy::setApplicationProxy(network.asProxy());
    const auto restore = qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); });
    // Points the cloud at an address that is not loopback, so its requests are the ones the
    // recorder would take.
    CommonSettingController::getInstance()->setCloudAccountUrl("http://192.0.2.2:18081");

    const std::unique_ptr<LinkedAccountPlugin> plugin = linkedPlugin(kind);
    PluginRecord record(plugin.get());
    plugin->init("unsafe", QJsonObject());
    // The hub handed over the tokens and the account list was asked for.
    QVERIFY(QTest::qWaitFor([&] { return record.states.contains(103); }, 8000));
    // Then the account's page, which fails like any failed request.
    plugin->accountIdSelected(account);
    // True once 104 is recorded and failed appears at a later position, so a failure recorded
    // before the page request does not count.
    const auto failedAfterAsking = [&] {
        const int asked = record.states.indexOf(104);
        return asked >= 0 && record.states.indexOf(failed, asked) > asked;
    };
    QVERIFY(QTest::qWaitFor(failedAfterAsking, 8000));
    QTest::qWait(20);
    // Each recorded request is checked first so that a failure names its target; then none may
    // have been recorded at all.
    for (const FakeHttpRequest &r : network.requests())
        QVERIFY2(r.bearerToken().isEmpty(), r.target.constData());
    QCOMPARE(network.requests().size(), 0);
}

void TestLinkedCounters::accountIdIsOnePathSegment_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("id");
    // An id with dot-dot segments, a query and a fragment.
    const QString climbing = "../../token/revoke?x=1#";
    QTest::newRow("YouTube chat box, a climbing id") << "youtubeChat" << kGoogle << "relatedUrls" << climbing;
    QTest::newRow("Twitch follower, a climbing id") << "twitchFollower" << kTwitch << "relatedUrls" << climbing;
    QTest::newRow("YouTube subscriber, a climbing id") << "youtubeSubscribe" << kGoogle << "channel" << climbing;
    // Blanks, a question mark and an ampersand, which must stay inside the one path segment
    // instead of starting a query.
    QTest::newRow("YouTube subscriber, blanks and a query") << "youtubeSubscribe" << kGoogle << "channel"
                                                            << "a b?c=d&e";
}

void TestLinkedCounters::accountIdIsOnePathSegment()
{
    QFETCH(QString, kind);
    QFETCH(QString, provider);
    QFETCH(QString, route);
    QFETCH(QString, id);
    // The odd id becomes the only linked account, under the row's provider.
    h->link({ { id, provider } });
    const std::unique_ptr<LinkedAccountPlugin> plugin = linkedPlugin(kind);
    plugin->init("odd", QJsonObject { { "payload", QJsonObject { { "title", "T" }, { "account_id", id } } } });
    // Two requests are expected: the account list, then the route for the saved id.
    QVERIFY(QTest::qWaitFor([&] { return h->cloud.http().requests().size() >= 2; }, 8000));
    QTest::qWait(20);
    // The service saw the id as it is, as one segment of the route meant for it; no other route.
    QCOMPARE(h->cloud.http().requests(route).size(), 1);
    // The route's single capture equals the id exactly, so the fake cloud read one segment that
    // decodes back to the original text.
    QCOMPARE(h->cloud.http().requests(route).first().captures, QStringList { id });
    for (const FakeHttpRequest &r : h->cloud.http().requests())
        QVERIFY2(r.route == "accounts" || r.route == route, r.target.constData());
}

void TestLinkedCounters::oversizeAccountListIsRefused_data()
{
    QTest::addColumn<QString>("body"); // "padded": a valid list padded past the cap; "1 GB"
    QTest::addColumn<bool>("announced");
    QTest::newRow("a valid list padded past the cap") << "padded" << true;
    QTest::newRow("1 GB, announced") << "1 GB" << true;
    QTest::newRow("1 GB, without a length") << "1 GB" << false;
}

void TestLinkedCounters::oversizeAccountListIsRefused()
{
    QFETCH(QString, body);
    QFETCH(bool, announced);
    // A well-formed list with one Twitch account, so only its size can lead to the refusal.
    const QJsonObject list { { "accounts",
        QJsonArray { QJsonObject { { "id", "tw-1" }, { "provider", kTwitch }, { "username", "u" } } } } };
    h->cloud.http().overrideRoute("accounts", [=](const FakeHttpRequest &) {
        if (body == "1 GB")
            return FakeHttpResponse::generated(1LL << 30, announced);
        FakeHttpResponse r = FakeHttpResponse::json(list);
        // Three MiB of spaces after valid JSON; the document would still parse, so only its length
        // can be refused.
        r.body += QByteArray(3 * 1024 * 1024, ' ');
        return r;
    });
    PluginTwitchFollower plugin;
    PluginRecord record(&plugin);
    plugin.init("big", QJsonObject());
    // Refused as a failed request is: the token is taken for spent, no page is asked for.
    QVERIFY(QTest::qWaitFor([&] { return record.states.contains(106); }, 8000));
    // 104 is never recorded, which matches the zero relatedUrls requests: no page was asked for.
    QVERIFY(!record.states.contains(104));
    QCOMPARE(h->cloud.http().requestCount("relatedUrls"), 0);
}

// Plain QTEST_MAIN entry point; the moc include supplies the meta-object code for this Q_OBJECT
// class, which is defined in the .cpp.
QTEST_MAIN(TestLinkedCounters)
#include "tst_linkedcounters.moc"
