/*
 * Tests the Twitch chat box in three layers: WidgetTwitchChatboxIcon fed JSON chat entries with
 * the web engine switched off, WidgetTwitchChatboxProperty as the account page, and
 * PluginTwitchChatBox driven through a LinkedAccountHarness that links accounts and serves a fake
 * cloud. init builds a fresh harness for each test with one GOOGLE and two TWITCH accounts and
 * gives tw-1 an active stream at the harness site's chat address, so a default plugin reaches
 * state 105; cleanup destroys it. Plugin states are polled with waitFor because replies arrive
 * from the network later. Small helpers build chat entries from text parts, and a key-up event.
 */
#include "LinkedAccountHarness.h"
#include "plugins/Twitch/PluginTwitchChatBox.h"
#include "plugins/Twitch/WidgetTwitchChatboxIcon.h"
#include "plugins/feeds/FeedWebView.h"
#include "plugins/feeds/WidgetChatboxStatus.h"

#include <QComboBox>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextEdit>

namespace {
const QString kGoogle = "GOOGLE";
const QString kTwitch = "TWITCH";
// One text part; entries hold lists of these.
QJsonObject text(const QString &payload)
{
    return { { "type", "text" }, { "payload", payload } };
}
// The id parts render as the sender and the message parts as the text, so entry({text("n2")},
// {text("m")}) shows as "n2: m".
QJsonObject entry(const QJsonArray &id, const QJsonArray &message)
{
    return { { "id", id }, { "message", message } };
}
QJsonObject keyUp()
{
    return { { "event", QJsonObject { { "type", "qrv.kd.plugin.event.key.up" } } } };
}
} // namespace

// The Twitch chat box: its face without a web engine, its page, and the plug-in against the
// real hub and the fake cloud.
class TestTwitchChatBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void faceKeepsTwentyFiveLines();
    void faceSameAddressKeepsLines();
    void faceRendersRepliesSvgAndEscapes();
    void faceDocumentArrivesAfterTheCall();
    void faceBanner_data();
    void faceBanner();
    void pluginReplies_data();
    void pluginReplies();
    void pluginTimesOut();
    void eachRequestCarriesItsKind();
    void keyUpAndEmptyChoice();
    void tokenPushes();
    void pageStates();

private:
    // Polls state() until it equals state; false after the time-out, 8 s by default.
    bool waitFor(PluginTwitchChatBox &plugin, int state, int timeoutMs = 8000)
    {
        return QTest::qWaitFor([&] { return int(plugin.state()) == state; }, timeoutMs);
    }
    std::unique_ptr<LinkedAccountHarness> h;
};

void TestTwitchChatBox::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // With the web view off, faces render chat into their text display.
    FeedWebView::setEnabledForTests(false);
}

void TestTwitchChatBox::init()
{
    h = std::make_unique<LinkedAccountHarness>();
    h->link({ { "yt-1", kGoogle }, { "tw-1", kTwitch }, { "tw-2", kTwitch } });
    // tw-1 is the account the plugin settles on, as the related-URL request path below shows.
    h->cloud.setStreams("tw-1", { FakeCloudService::stream("active", h->site.twitchChatUrl().toString()) });
}

void TestTwitchChatBox::cleanup()
{
    h.reset();
}

void TestTwitchChatBox::faceKeepsTwentyFiveLines()
{
    WidgetTwitchChatboxIcon face;
    QCOMPARE(face.objectName(), QString("WidgetTwitchChatboxIcon"));
    QJsonArray batch;
    // 26 entries for a 25-line cap: n1 is dropped, so the first kept line is n2.
    for (int i = 1; i <= 26; ++i)
        batch.append(entry({ text(QString("n%1").arg(i)) }, { text("m") }));
    face.updateChatboxContent(batch);
    QCOMPARE(face.chatLines().size(), 25);
    QVERIFY(face.chatLines().first().contains(">n2</span>"));
    // QTRY because the document reaches the display after the call returns.
    QTRY_VERIFY(face.textDisplay()->toPlainText().startsWith("n2: m"));
}

void TestTwitchChatBox::faceSameAddressKeepsLines()
{
    WidgetTwitchChatboxIcon face;
    const QUrl chat("https://www.twitch.tv/popout/a/chat");
    face.loadUrl(chat);
    face.updateChatboxContent({ entry({ text("a") }, { text("b") }) });
    // Reloading the same address keeps the lines; another address clears them and resets the
    // document.
    face.loadUrl(chat);
    QCOMPARE(face.chatLines().size(), 1);
    face.loadUrl(QUrl("https://www.twitch.tv/popout/b/chat"));
    QVERIFY(face.chatLines().isEmpty());
    QCOMPARE(face.document(), WidgetChatboxIcon::kEmptyDocument);
}

void TestTwitchChatBox::faceRendersRepliesSvgAndEscapes()
{
    WidgetTwitchChatboxIcon face;
    const QJsonObject svg { { "type", "svg" }, { "payload", "<path/>" }, { "html", "<path/>" } };
    // The first entry's id holds an svg part and a reply quote; the last has only an svg id and
    // markup as its message.
    face.updateChatboxContent({ entry({ svg, text("Replying to @Ann") }, { text(": earlier") }),
        entry({ text("Bob") }, { text("agreed") }), entry({ svg }, { text("<script>") }) });
    const QStringList lines = face.chatLines();
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].contains("Replying to @Ann</span>")); // the quote first
    QVERIFY(lines[1].contains(">Bob</span>"));
    // An svg-only id renders as an empty name span, and the message text is HTML-escaped inside
    // the second span.
    QCOMPARE(lines[2],
        QString("<div style=\"text-align: left\"><span style=\"font-size: 20px; color: #ff9900\"></span><span "
                "style=\"font-size: 20px; color: #ffffff\";>: &lt;script&gt;</span></div>"));
    // The display shows the escaped text as plain characters.
    QTRY_VERIFY(face.textDisplay()->toPlainText().contains(": <script>"));
}

void TestTwitchChatBox::faceDocumentArrivesAfterTheCall()
{
    WidgetTwitchChatboxIcon face;
    QSignalSpy document(&face, &WidgetChatboxIcon::onContentDidUpdate);
    face.updateChatboxContent({ entry({ text("late") }, { text("x") }) });
    // The signal fires during the call, while the display updates through a queued step.
    QCOMPARE(document.count(), 1);
    QVERIFY(!face.textDisplay()->toPlainText().contains("late")); // not yet: queued
    QTRY_VERIFY(face.textDisplay()->toPlainText().contains("late: x"));
}

void TestTwitchChatBox::faceBanner_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("info");
    QTest::addColumn<bool>("timer");
    // States 0 and 1 both show connecting; only state 3 starts the banner timer.
    QTest::newRow("0") << 0 << "LAB_CONNECTING" << false;
    QTest::newRow("1") << 1 << "LAB_CONNECTING" << false;
    QTest::newRow("2") << 2 << "LAB_SELECT_ACCOUNT" << false;
    QTest::newRow("3 online") << 3 << "LAB_HELLO_CHAT" << true;
}

void TestTwitchChatBox::faceBanner()
{
    QFETCH(int, state);
    QFETCH(QString, info);
    QFETCH(bool, timer);
    WidgetTwitchChatboxIcon face;
    face.setState(WidgetChatboxIcon::State(state));
    QCOMPARE(face.banner()->infoText(), info);
    QCOMPARE(face.bannerTimer()->isActive(), timer);
    QVERIFY(!face.banner()->isHidden());
    if (timer) {
        QCOMPARE(face.bannerTimer()->interval(), 1000);
        // Firing timeout directly shows the online banner hides itself, without waiting the full
        // second.
        QMetaObject::invokeMethod(face.bannerTimer(), "timeout");
        QVERIFY(face.banner()->isHidden());
    }
}

void TestTwitchChatBox::pluginReplies_data()
{
    QTest::addColumn<QStringList>("providers");
    QTest::addColumn<QJsonArray>("streams");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("face");
    QTest::addColumn<QString>("chatUrl");
    auto s = [](const QString &status, const QString &url) { return FakeCloudService::stream(status, url); };
    // With several streams the second is chosen; a non-active or address-less stream still ends at
    // 105, and an address off the Twitch hosts is cleared.
    QTest::newRow("three streams -> the second")
        << QStringList { kTwitch } << QJsonArray { s("active", "FIRST"), s("active", "FIXTURE"), s("active", "THIRD") }
        << 105 << 3 << "FIXTURE";
    QTest::newRow("one stream not active -> online")
        << QStringList { kTwitch } << QJsonArray { s("offline", "FIXTURE") } << 105 << 3 << "FIXTURE";
    QTest::newRow("no chat_url -> empty address, online")
        << QStringList { kTwitch } << QJsonArray { QJsonObject { { "status", "active" } } } << 105 << 3 << "";
    QTest::newRow("address off the Twitch hosts -> empty")
        << QStringList { kTwitch } << QJsonArray { s("active", "https://evil.example/chat") } << 105 << 3 << "";
    // No streams gives 106 with face 0; only GOOGLE accounts give 107 with face 1; no accounts
    // give 106.
    QTest::newRow("no streams -> 106") << QStringList { kTwitch } << QJsonArray {} << 106 << 0 << "";
    QTest::newRow("only GOOGLE accounts -> 107") << QStringList { kGoogle } << QJsonArray {} << 107 << 1 << "";
    QTest::newRow("empty accounts -> 106") << QStringList {} << QJsonArray {} << 106 << 0 << "";
}

void TestTwitchChatBox::pluginReplies()
{
    QFETCH(QStringList, providers);
    QFETCH(QJsonArray, streams);
    QFETCH(int, state);
    QFETCH(int, face);
    QFETCH(QString, chatUrl);
    QList<QPair<QString, QString>> accounts;
    for (int i = 0; i < providers.size(); ++i)
        accounts.append({ QString("a%1").arg(i), providers[i] });
    h->link(accounts);
    const QString fixture = h->site.twitchChatUrl().toString();
    QJsonArray named;
    for (const QJsonValue &v : streams) {
        QJsonObject o = v.toObject();
        if (o.value("chat_url").toString() == "FIXTURE")
            o.insert("chat_url", fixture);
        named.append(o);
    }
    h->cloud.setStreams("a0", named);
    PluginTwitchChatBox plugin;
    QSignalSpy online(&plugin, &LinkedAccountPlugin::online);
    plugin.init("tw-chat", QJsonObject());
    QVERIFY(waitFor(plugin, state));
    // Re-checked after 100 ms so a late reply cannot move the state away.
    QTest::qWait(100);
    QCOMPARE(int(plugin.state()), state);
    QCOMPARE(int(plugin.face()->currentState()), face);
    QCOMPARE(plugin.page()->pageState(), face);
    QCOMPARE(plugin.face()->chatUrl().toString(), chatUrl == "FIXTURE" ? fixture : chatUrl);
    // online is emitted only on reaching 105, and once.
    QCOMPARE(online.count(), state == 105 ? 1 : 0);
}

void TestTwitchChatBox::pluginTimesOut()
{
    FakeHttpFault slow;
    slow.delayMs = 1500;
    // The related-URL reply is delayed 1.5 s against a 300 ms reply time-out, so the plugin gives
    // up at 106 with the refresher running.
    h->cloud.http().setFault("relatedUrls", slow);
    PluginTwitchChatBox plugin;
    plugin.setReplyTimeoutForTests(300);
    plugin.init("tw-chat", QJsonObject());
    QVERIFY(waitFor(plugin, 106));
    QVERIFY(plugin.tokenRefresher().isRunning());
}

void TestTwitchChatBox::eachRequestCarriesItsKind()
{
    QCOMPARE(
        QMetaEnum::fromType<PluginTwitchChatBox::TWITCH_CHATBOX_API>().valueToKey(2), "TWITCH_CHATBOX_QUERY_CHAT_URL");
    {
        PluginTwitchChatBox online;
        QList<QPair<QString, int>> kinds;
        // Records each finished reply's path and the kind stored in its User attribute.
        connect(&online.network(), &QNetworkAccessManager::finished, this, [&](QNetworkReply *reply) {
            kinds.append({ reply->url().path(), reply->request().attribute(QNetworkRequest::User).toInt() });
        });
        online.init("tw-chat", QJsonObject());
        QVERIFY(waitFor(online, 105));
        // The account request, kind 1, comes first, then the related-URL request for tw-1, kind 2.
        const QList<QPair<QString, int>> expected { { "/api/v2/qrv/platform/accounts/", 1 },
            { "/api/v2/qrv/related/urls/tw-1/", 2 } };
        QCOMPARE(kinds, expected);
    }
    h->cloud.http().clearRequests();
    // An empty token still sends the account request; the cloud's refusal leads to 106.
    h->signOut();
    MemberSetting::getInstance()->setTokenInfo({ "1", "", "refresh-only", "", {}, "" });
    PluginTwitchChatBox plugin;
    // Replays the register step and an account-info reply whose access token is empty.
    plugin.response(QJsonObject { { "task", "remote.command.register.to.server" } });
    plugin.response(QJsonObject { { "task", "remote.command.query.cdn.account.info" },
        { "success", QJsonObject { { "access_token", "" }, { "refresh_token", "r" } } } });
    QVERIFY(waitFor(plugin, 106));
    QCOMPARE(h->cloud.http().requestCount("accounts"), 1);
    // The header carries "Bearer " with nothing after it.
    QCOMPARE(h->cloud.http().requests("accounts").first().header("authorization"), QByteArray("Bearer "));
}

void TestTwitchChatBox::keyUpAndEmptyChoice()
{
    PluginTwitchChatBox plugin;
    plugin.init("tw-chat", QJsonObject());
    QVERIFY(waitFor(plugin, 105));
    PluginRecord record(&plugin);
    QJsonObject reply;
    plugin.eventReceived(keyUp(), reply);
    // A key-up is answered with success true.
    QCOMPARE(reply, QJsonObject({ { "success", true } }));
    QJsonObject settingsReply;
    plugin.eventReceived(
        QJsonObject { { "event", QJsonObject { { "type", "qrv.kd.plugin.event.did.receive.settings" } } } },
        settingsReply);
    // The settings event gets no reply.
    QVERIFY(settingsReply.isEmpty());
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    // An empty choice changes nothing: state stays 105, nothing is saved and no new related-URL
    // request goes out; the single report carries the current id.
    emit plugin.page()->currentAccountIdChanged(QString());
    QTest::qWait(100);
    QCOMPARE(int(plugin.state()), 105);
    QVERIFY(record.saves.isEmpty());
    QVERIFY(record.states.isEmpty());
    QCOMPARE(h->cloud.http().requestCount("relatedUrls"), 1);
    const auto reports = LinkedAccountHarness::reports();
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].action, QString("PluginTwitchChat"));
    QCOMPARE(reports[0].label, QString("tw-1")); // the current id
}

void TestTwitchChatBox::tokenPushes()
{
    // Signed out, so init ends at 106.
    h->signOut();
    PluginTwitchChatBox plugin;
    plugin.init("tw-chat", QJsonObject());
    QVERIFY(waitFor(plugin, 106));
    // An empty access token keeps 106 and leaves the refresher running.
    h->pushTokens("", "r");
    QTest::qWait(200);
    QCOMPARE(int(plugin.state()), 106);
    QVERIFY(plugin.tokenRefresher().isRunning());
    QTest::ignoreMessage(QtWarningMsg, "Failed to query token");
    // An update-token task with no tokens logs the warning and stays at 106.
    plugin.response(QJsonObject { { "task", "remote.command.update.CDN.access.token" } });
    QCOMPARE(int(plugin.state()), 106);
    h->signIn();
    const auto token = MemberSetting::getInstance()->getTokenInfo();
    // Pushing real tokens after signing in brings the plugin online at 105.
    h->pushTokens(token.accessToken, token.refreshToken);
    QVERIFY(waitFor(plugin, 105));
}

void TestTwitchChatBox::pageStates()
{
    WidgetTwitchChatboxProperty page;
    QCOMPARE(page.iconTitle(), QString("Twitch Chatbox"));
    QVERIFY(!page.refreshButton());
    // The box and button sit at fixed geometries on the page.
    QCOMPARE(page.accountBox()->geometry(), QRect(286, 84, 316, 22));
    QCOMPARE(page.loginButton()->geometry(), QRect(608, 84, 22, 22));
    DelegateGoogleAnalytics *ga = DelegateGoogleAnalytics::getInstance();
    page.SetDelegateGAPtr(ga);
    ga->clearRecordedTrackingData();
    QSignalSpy chosen(&page, &AccountChooserPage::currentAccountIdChanged);
    const QList<QrvChatBox::AccountInfo> two { { "a", "", "Ann", true }, { "b", "", "Bob", true } };
    // State 3 with known accounts leaves the status label empty.
    page.setData(3, "b", two);
    QCOMPARE(page.statusLabel()->text(), QString());
    page.accountBox()->setCurrentIndex(0); // any index counts online
    QCOMPARE(chosen.takeFirst().first().toString(), QString("a"));
    // State 2 with an unknown current id puts an empty placeholder at index 0, so index 1 is Ann.
    page.setData(2, "gone", two);
    QCOMPARE(page.accountBox()->itemText(0), QString());
    page.accountBox()->setCurrentIndex(1);
    page.accountBox()->setCurrentIndex(0); // the placeholder: nothing
    // Only the choice of Ann at index 1 was emitted after the first.
    QCOMPARE(chosen.count(), 1);
    const auto reports = ga->recordedTrackingData();
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports[0].label, QString("Ann")); // state 3: the user name alone
    QCOMPARE(reports[1].label, QString("a.Ann")); // state 2: id.username
    // State 1 leaves one item and disables the box.
    page.setData(1, "a", two);
    QCOMPARE(page.accountBox()->count(), 1);
    QVERIFY(!page.accountBox()->isEnabled());
}

QTEST_MAIN(TestTwitchChatBox)
#include "tst_twitchchatbox.moc"
