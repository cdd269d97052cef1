/*
 * Checks the static readers of CloudResponseParser against reply bodies. Each reader test pairs a
 * data function, which lists rows, with a test function that fetches them. Most test functions
 * feed one body to two readers and require the same result from both, so paired readers are held
 * to one behaviour. Output arguments start with preset values, so a failed read can be seen to
 * leave them alone or, where a row says so, to overwrite them. The last test points the settings
 * at a temporary directory and checks the API addresses built from a configured account URL.
 */
#include "cloud/CloudResponseParser.h"
#include "cloud/KdCloudAccount.h"
#include "settings/CommonSettingController.h"
#include "settings/SettingsPathProvider.h"

#include <QTemporaryDir>
#include <QtTest>

// Each reader against the replies the service may give: complete ones, missing and
// mistyped keys, bodies that are no JSON object.
class TestCloudParser : public QObject {
    Q_OBJECT
private slots:
    void loginReply_data();
    void loginReply();
    void requestAndAccountIds_data();
    void requestAndAccountIds();
    void accountList_data();
    void accountList();
    void profile_data();
    void profile();
    void messageReplies_data();
    void messageReplies();
    void refreshTokens_data();
    void refreshTokens();
    void sharedTexts();
};

void TestCloudParser::loginReply_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<qint64>("expiresSecs");

    // The complete reply: expires_in 3600 must come back as 3600 seconds after the epoch, that is
    // 01:00 UTC on the first day, and not as now plus an hour.
    const QString full = R"({"access_token":"a","refresh_token":"r","expires_in":3600,"user_id":77,"email":"m@x"})";
    QTest::newRow("complete, expires_in 3600") << full << true << true << "77" << qint64(3600);
    // A reply holding only account_id counts as success, yet filled is false: the structure must
    // stay exactly as it was.
    QTest::newRow("account_id alone") << R"({"account_id":"yt-1"})" << true << false << "" << qint64(0);
    // Without email both readers fail, even though every token field is present.
    QTest::newRow("no email") << R"({"access_token":"a","refresh_token":"r","expires_in":1,"user_id":1})" << false
                              << false << "" << qint64(0);
    // A user_id given as text still succeeds, but the id reads as "0": only a JSON number yields
    // the real id.
    QTest::newRow("user id as text")
        << R"({"access_token":"a","refresh_token":"r","expires_in":5,"user_id":"77","email":"m"})" << true << true
        << "0" << qint64(5);
    QTest::newRow("empty body") << "" << false << false << "" << qint64(0);
    QTest::newRow("not JSON") << "<html>" << false << false << "" << qint64(0);
    // A top-level array is refused, even though its single element would pass as the account_id
    // row above.
    QTest::newRow("array") << R"([{"account_id":"x"}])" << false << false << "" << qint64(0);
}

void TestCloudParser::loginReply()
{
    QFETCH(QString, body);
    QFETCH(bool, success);
    QFETCH(bool, filled);
    QFETCH(QString, userId);
    QFETCH(qint64, expiresSecs);

    // Every field holds a "keep" value, so any partial write on a failed or unfilled row shows up
    // when info is compared with before.
    const AccessTokenInfo before { "keep", "keep-a", "keep-r", "keep@x", QDateTime(), "Quorvex" };
    AccessTokenInfo info = before;
    QCOMPARE(CloudResponseParser::parseLoginResponse(body, info), success);
    AccessTokenInfo check = before;
    QCOMPARE(CloudResponseParser::parseCheckLoginResponse(body, check), success);
    // Both readers must build identical structures from the same body, whatever the row.
    QCOMPARE(check, info);
    if (!filled) {
        QCOMPARE(info, before);
        return;
    }
    QCOMPARE(info.userId, userId);
    QCOMPARE(info.accessToken, QString("a"));
    QCOMPARE(info.refreshToken, QString("r"));
    // Seconds after the epoch, not after now, and local time; never null.
    QVERIFY(!info.expireOn.isNull());
    QCOMPARE(info.expireOn.timeSpec(), Qt::LocalTime);
    QCOMPARE(info.expireOn.toSecsSinceEpoch(), expiresSecs);
}

void TestCloudParser::requestAndAccountIds_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("requestId");
    QTest::addColumn<QString>("accountId");
    QTest::newRow("both") << R"({"request_id":"q1","account_id":"a1"})"
                          << "q1"
                          << "a1";
    QTest::newRow("empty texts") << R"({"request_id":"","account_id":""})"
                                 << ""
                                 << "";
    QTest::newRow("numbers") << R"({"request_id":12,"account_id":13})"
                             << ""
                             << "";
    QTest::newRow("no JSON") << ""
                             << ""
                             << "";
}

void TestCloudParser::requestAndAccountIds()
{
    QFETCH(QString, body);
    QFETCH(QString, requestId);
    QFETCH(QString, accountId);
    QString request = "old"; // assigned even when the reply has none
    QCOMPARE(CloudResponseParser::parseRequestIdResponse(body, request), !requestId.isEmpty());
    QCOMPARE(request, requestId);
    QString account;
    QCOMPARE(CloudResponseParser::parseAddAccountResponse(body, account), !accountId.isEmpty());
    QCOMPARE(account, accountId);
}

// The expected type per account follows the provider text: GOOGLE 1, TWITCH 2, FACEBOOK 4,
// anything else 0.
void TestCloudParser::accountList_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QList<int>>("types");

    const QString google = R"({"id":"g","email":"e","username":"u","provider":"GOOGLE","login_account":true})";
    const QString twitch = R"({"id":"t","email":"e","username":"u","provider":"TWITCH","login_account":false})";
    QTest::newRow("two accounts") << QString(R"({"accounts":[%1,%2]})").arg(google, twitch) << true
                                  << QList<int> { 1, 2 };
    QTest::newRow("empty list") << R"({"accounts":[]})" << true << QList<int> {};
    // The second account lacks login_account, so reading fails, but the first account stays in the
    // list: results read before the failure are kept.
    QTest::newRow("second incomplete")
        << QString(R"({"accounts":[%1,{"id":"t","email":"e","username":"u","provider":"TWITCH"}]})").arg(google)
        << false << QList<int> { 1 };
    // Provider matching is case-sensitive: "Google" is not GOOGLE and gives type 0.
    QTest::newRow("provider case differs")
        << R"({"accounts":[{"id":"g","email":"e","username":"u","provider":"Google","login_account":true}]})" << true
        << QList<int> { 0 };
    QTest::newRow("facebook and other")
        << R"({"accounts":[{"id":"f","email":"e","username":"u","provider":"FACEBOOK","login_account":false},)"
           R"({"id":"o","email":"e","username":"u","provider":"MIXER","login_account":false}]})"
        << true << QList<int> { 4, 0 };
    // A list element that is not an object fails the read and appends nothing.
    QTest::newRow("element not an object") << R"({"accounts":[3]})" << false << QList<int> {};
    QTest::newRow("no accounts key") << R"({"detail":"x"})" << false << QList<int> {};
}

void TestCloudParser::accountList()
{
    QFETCH(QString, body);
    QFETCH(bool, success);
    QFETCH(QList<int>, types);
    QList<AccountInfo> accounts;
    QCOMPARE(CloudResponseParser::parseAccountListResponse(body, accounts), success);
    QList<int> got;
    for (const AccountInfo &a : accounts)
        got.append(a.type);
    QCOMPARE(got, types);
    // Id and login flag are checked only for rows whose first account is the Google one.
    if (!accounts.isEmpty() && types.first() == 1) {
        QCOMPARE(accounts.first().id, QString("g"));
        QVERIFY(accounts.first().loginAccount);
    }
}

void TestCloudParser::profile_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("id");
    QTest::newRow("complete") << R"({"id":42,"username":"u","email":"e"})" << true << "42";
    // A text id is not converted: the read succeeds, but the id reads as "0".
    QTest::newRow("id as text reads 0") << R"({"id":"42","username":"u","email":"e"})" << true << "0";
    // A missing user name fails the read, yet the id has already been stored as "42".
    QTest::newRow("no user name") << R"({"id":42,"email":"e"})" << false << "42";
    QTest::newRow("not JSON") << "x" << false << "0";
}

void TestCloudParser::profile()
{
    QFETCH(QString, body);
    QFETCH(bool, success);
    QFETCH(QString, id);
    Profile profile;
    QCOMPARE(CloudResponseParser::parseGetProfileResponse(body, profile), success);
    QCOMPARE(profile.id, id);
}

void TestCloudParser::messageReplies_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("success");
    // Only the exact lowercase text "success" is accepted; a capital letter or a different key
    // fails.
    QTest::newRow("success") << R"({"message":"success"})" << true;
    QTest::newRow("capital Success") << R"({"message":"Success"})" << false;
    QTest::newRow("no message") << R"({"detail":"success"})" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCloudParser::messageReplies()
{
    QFETCH(QString, body);
    QFETCH(bool, success);
    // The revoke and remove readers share one rule, so every row expects the same answer from
    // both.
    QCOMPARE(CloudResponseParser::parseRevokeTokenResponse(body), success);
    QCOMPARE(CloudResponseParser::parseRemoveAccountResponse(body), success);
}

void TestCloudParser::refreshTokens_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("tokens");
    QTest::addColumn<bool>("cdn");
    QTest::newRow("both tokens") << R"({"access_token":"a","refresh_token":"r"})" << true << false;
    // Empty token values still succeed: only the presence of both keys decides.
    QTest::newRow("empty values accepted") << R"({"access_token":"","refresh_token":""})" << true << false;
    QTest::newRow("no refresh token") << R"({"access_token":"a"})" << false << false;
    // These rows expect only the first element's message to decide: success first gives true,
    // failed first gives false, an empty list false.
    QTest::newRow("cdn success") << R"({"accounts":[{"message":"success"},{"message":"failed"}]})" << false << true;
    QTest::newRow("cdn first failed") << R"({"accounts":[{"message":"failed"},{"message":"success"}]})" << false
                                      << false;
    QTest::newRow("cdn empty list") << R"({"accounts":[]})" << false << false;
}

void TestCloudParser::refreshTokens()
{
    QFETCH(QString, body);
    QFETCH(bool, tokens);
    QFETCH(bool, cdn);
    QString access = "old-a";
    QString refresh = "old-r";
    // The same body feeds both readers, so the token rows expect false from the CDN reader and the
    // CDN rows false from the token reader.
    QCOMPARE(CloudResponseParser::parseRefreshTokenResponse(body, access, refresh), tokens);
    if (!tokens)
        QCOMPARE(access, QString("old-a"));
    QCOMPARE(CloudResponseParser::parseRefreshCdnAccountTokenResponse(body), cdn);
}

void TestCloudParser::sharedTexts()
{
    QTemporaryDir home;
    // Settings are read from a fresh temporary location, so the account URL starts unset for this
    // test.
    SettingsPathProvider::setCurrent(SettingsPathProvider(home.filePath("config"), home.filePath("data")));
    QCOMPARE(KdCloudAccount::kRelatedUrlsApi(), QString()); // nothing configured
    CommonSettingController::getInstance()->setCloudAccountUrl("https://account.example/");
    // The address is the configured URL with "api/v2/qrv/related/urls/" appended; the URL's own
    // trailing slash supplies the separator.
    QCOMPARE(KdCloudAccount::kRelatedUrlsApi(), QString("https://account.example/api/v2/qrv/related/urls/"));
    QCOMPARE(KdCloudAccount::kPlatformAccountsApi(), QString("https://account.example/api/v2/qrv/platform/accounts/"));
    QCOMPARE(QString(KdCloudAccount::kAccountName), QString("accound_name"));
    // The built-in client identity, unless the configuration names another.
    QCOMPARE(CommonSettingController::getInstance()->getCloudClientId().size(), 40);
    // Only the lengths of the client id and secret are compared.
    QCOMPARE(CommonSettingController::getInstance()->getCloudClientSecret().size(), 100);
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCloudParser)
#include "tst_cloudparser.moc"
