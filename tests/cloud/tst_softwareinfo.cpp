/*
 * Checks the software-information path from version text to the reported reply.
 * version2VerionNumber turns a dotted version into an int. SoftwareInfoParser reads a JSON reply
 * into SoftwareInfo items, and haveNewUpdateInfo removes the items that are not newer than what is
 * installed. SoftwareInfoApi posts the query to a FakeCloudService and reports the reply text
 * through eventDidDispatch. The network tests point the settings paths at a temporary directory
 * and set the service address before building the api, then wait for the event.
 */
#include "../core/LogCapture.h"
#include "../hub/HubTestClient.h"

#include "FakeCloudService.h"
#include "cloud/SoftwareInfoApi.h"
#include "cloud/SoftwareInfoParser.h"
#include "settings/CommonSettingController.h"
#include "settings/SettingsPathProvider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>

// The software-information query against the fake service, the reply's reader and the
// filter that keeps only newer items, and the version numbers they compare.
class TestSoftwareInfo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void versionNumbers_data();
    void versionNumbers();
    void parseAndFilter_data();
    void parseAndFilter();
    void readsEveryField();
    void queryFormAndEvent();
    void boundedReplies_data();
    void boundedReplies();
};

void TestSoftwareInfo::initTestCase()
{
    // Test mode moves QStandardPaths to test locations, so these tests leave the user's real
    // directories alone.
    QStandardPaths::setTestModeEnabled(true);
}

void TestSoftwareInfo::versionNumbers_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("number");
    // Four parts weigh 1000000, 10000, 100 and 1: 1*1000000 + 2*10000 + 3*100 + 4 = 1020304.
    QTest::newRow("four parts") << "1.2.3.4" << 1020304;
    // Three parts take the lower three weights: 1*10000 + 2*100 + 3 = 10203.
    QTest::newRow("three parts") << "1.2.3" << 10203;
    // Any other count of parts gives 0.
    QTest::newRow("two parts") << "1.2" << 0;
    QTest::newRow("five parts") << "1.2.3.4.5" << 0;
    // An empty or non-numeric part counts as 0, and the other parts still add up.
    QTest::newRow("empty part") << "1..3.4" << 1000304;
    QTest::newRow("letters") << "1.x.0.0" << 1000000;
    // Blanks around the whole string are ignored.
    QTest::newRow("blanks around parts") << " 1.4.9.13 " << 1040913;
    // The sum is clamped to the int range instead of wrapping, since 3000*1000000 exceeds
    // 2147483647.
    QTest::newRow("first part 2148 held to int") << "3000.0.0.0" << std::numeric_limits<int>::max();
    // 2147*1000000 + 48*10000 + 36*100 + 47 = 2147483647 exactly, the largest value that is kept
    // unclamped.
    QTest::newRow("2147.48.36.47 still fits") << "2147.48.36.47" << 2147483647;
    QTest::newRow("huge part") << "99999999999999999999.0.0.0" << 0; // does not convert: 0
    QTest::newRow("negative held") << "-3000.0.0.0" << std::numeric_limits<int>::min();
}

void TestSoftwareInfo::versionNumbers()
{
    QFETCH(QString, version);
    QFETCH(int, number);
    QCOMPARE(version2VerionNumber(version), number);
}

void TestSoftwareInfo::parseAndFilter_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("firmware"); // installed
    QTest::addColumn<int>("parsed");
    QTest::addColumn<QList<int>>("keptTypes");
    QTest::addColumn<bool>("newer");

    // Category 20 is read as the firmware, type 2, and compared against the firmware argument.
    const QString fw = R"({"p_category_s":"20","version":"1.4.9.14"})";
    QTest::newRow("empty reply") << ""
                                 << "0.0.0.0" << 0 << QList<int> {} << false;
    QTest::newRow("object, not array") << fw << "0.0.0.0" << 0 << QList<int> {} << false;
    QTest::newRow("newer firmware stays") << "[" + fw + "]"
                                          << "1.4.9.13 " << 1 << QList<int> { 2 } << true;
    QTest::newRow("same firmware removed") << "[" + fw + "]"
                                           << "1.4.9.14" << 1 << QList<int> {} << false;
    // A numeric version reads as empty, so as 0, which is not newer than 0.0.0.0.
    QTest::newRow("version as a number removed") << R"([{"p_category_s":"20","version":1.5}])"
                                                 << "0.0.0.0" << 1 << QList<int> {} << false;
    // Category 99 becomes type 0. It is neither dropped nor counted as an update, so newer stays
    // false while the equal firmware is removed.
    QTest::newRow("unknown category is type 0 and stays") << "[" + fw + R"(,{"p_category_s":"99","version":"9.9.9.9"}])"
                                                          << "1.4.9.14" << 2 << QList<int> { 0 } << false;
    QTest::newRow("nothing installed yet") << "[" + fw + "]"
                                           << "0.0.0.0" << 1 << QList<int> { 2 } << true;
    QTest::newRow("all three kinds")
        << R"([{"p_category_s":"120","version":"1.0.0.32"},{"p_category_s":"20","version":"1.4.9.13"},)"
           R"({"p_category_s":"10","version":"0.0.3.0"}])"
        << "1.4.9.13" << 3 << QList<int> { 1, 3 } << true;
}

void TestSoftwareInfo::parseAndFilter()
{
    QFETCH(QString, reply);
    QFETCH(QString, firmware);
    QFETCH(int, parsed);
    QFETCH(QList<int>, keptTypes);
    QFETCH(bool, newer);
    SoftwareInfoParser parser;
    QList<AudioMixer::SoftwareInfo> list = parser.parserSoftwareInfo(reply);
    QCOMPARE(list.size(), parsed);
    // The app and driver versions are fixed and only the firmware varies by row. The list is
    // filtered in place, so the types below are read after removal, while parsed was counted
    // before it.
    QCOMPARE(parser.haveNewUpdateInfo(list, "1.0.0.31", firmware, "0.0.2.0"), newer);
    QList<int> types;
    for (const auto &info : list)
        types.append(info.type);
    QCOMPARE(types, keptTypes);
}

void TestSoftwareInfo::readsEveryField()
{
    const QString reply = R"([{"p_category_s":"20","version":"1.4.9.14","os":"7","country":"tw",
        "description":"notes","download_global":"https://a/f.bin","download_ftp":"https://b/f.bin",
        "show_download":"2","type_os":"3","teach_url":"https://t","show_beta":"1","sha256":"AB12",
        "extra":"ignored"},{"p_category_s":"10","version":"1.0","os":7}])";
    const QList<AudioMixer::SoftwareInfo> list = SoftwareInfoParser().parserSoftwareInfo(reply);
    QCOMPARE(list.size(), 2);
    const AudioMixer::SoftwareInfo &a = list.at(0);
    QCOMPARE(a.type, 2);
    QCOMPARE(a.name, QString("Orvel Firmware"));
    // 1*1000000 + 4*10000 + 9*100 + 14 = 1040914.
    QCOMPARE(a.versionNumber, 1040914);
    QCOMPARE(a.os, 7);
    QCOMPARE(a.country, QString("tw"));
    QCOMPARE(a.description, QString("notes"));
    QCOMPARE(a.downloadGlobal, QString("https://a/f.bin"));
    QCOMPARE(a.downloadFtp, QString("https://b/f.bin"));
    QCOMPARE(a.showDownload, 2);
    QVERIFY(a.showDownloadIsTwo);
    QCOMPARE(a.typeOs, 3);
    QCOMPARE(a.teachUrl, QString("https://t"));
    QCOMPARE(a.showBeta, 1);
    // The digest is kept in lower case.
    QCOMPARE(a.sha256, QString("ab12"));
    // Only strings are read: a number reads as empty, and so as 0.
    const AudioMixer::SoftwareInfo &b = list.at(1);
    QCOMPARE(b.name, QString("Orvel Driver"));
    QCOMPARE(b.versionNumber, 0);
    QCOMPARE(b.os, 0);
    QVERIFY(!b.showDownloadIsTwo);
}

void TestSoftwareInfo::queryFormAndEvent()
{
    QTemporaryDir home;
    // Settings go to a throwaway directory, and the service address is set before SoftwareInfoApi
    // is built, so its query reaches the fake.
    SettingsPathProvider::setCurrent(SettingsPathProvider(home.filePath("config"), home.filePath("data")));
    FakeCloudService fake;
    QVERIFY(fake.listen());
    CommonSettingController::getInstance()->setSoftwareInfoUrl(fake.baseUrl().toString());

    SoftwareInfoApi api;
    QList<QPair<int, QString>> events;
    connect(&api, &SoftwareInfoApi::eventDidDispatch, this, [&](QObject *sender, int code, const QVariant &value) {
        // The sender argument is the api itself.
        QCOMPARE(sender, &api);
        events.append({ code, value.toString() });
    });
    api.requestLatestAppVersion();
    QVERIFY(waitUntil([&] { return events.size() == 1; }));
    const FakeHttpRequest r = fake.http().requests("softwareInfo").value(0);
    // The fields are sent as a URL-encoded form, in this order, and are compared byte for byte.
    QCOMPARE(r.body, QByteArray("os=7&p_id=26&p_category_s=120&p_category=1&quorvex_api=vidorra_express"));
    QCOMPARE(r.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // The event carries the raw reply text, compared as JSON with the items the fake serves.
    QCOMPARE(events.first().first, 700);
    QCOMPARE(QJsonDocument::fromJson(events.first().second.toUtf8()).array(), fake.softwareItems());

    // A dropped connection still gives the event, with an empty text.
    FakeHttpFault reset;
    reset.reset = true;
    reset.emptyBody = true;
    fake.http().setFault("softwareInfo", reset);
    api.requestLatestAppVersion();
    QVERIFY(waitUntil([&] { return events.size() == 2; }));
    QCOMPARE(events.last(), qMakePair(700, QString()));

    // No usable address: nothing is asked, nothing reported.
    api.setBaseUrl(QUrl("http://software.example"));
    api.requestLatestAppVersion();
    // Checked through the api's child QNetworkReply objects; no event is expected, so there is
    // nothing to wait for.
    QCOMPARE(api.findChildren<QNetworkReply *>().size(), 0);
}

void TestSoftwareInfo::boundedReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("passedOn"); // the text reaches the event whole; otherwise empty
    QTest::newRow("1 MiB of text: passed on whole, logged as an excerpt") << "1 MiB" << true;
    QTest::newRow("a valid list padded past the cap") << "padded" << false;
    QTest::newRow("1 GB without a length") << "1 GB" << false;
    QTest::newRow("no answer at all") << "hang" << false;
}

void TestSoftwareInfo::boundedReplies()
{
    QFETCH(QString, reply);
    QFETCH(bool, passedOn);
    QTemporaryDir home;
    SettingsPathProvider::setCurrent(SettingsPathProvider(home.filePath("config"), home.filePath("data")));
    FakeCloudService fake;
    QVERIFY(fake.listen());
    CommonSettingController::getInstance()->setSoftwareInfoUrl(fake.baseUrl().toString());
    // The normal body is the fake's item list as compact JSON, and the rows below replace or pad
    // it.
    QByteArray body = QJsonDocument(fake.softwareItems()).toJson(QJsonDocument::Compact);
    if (reply == "1 MiB")
        body = QByteArray(1024 * 1024, 'v');
    else if (reply == "padded")
        body += QByteArray(5 * 1024 * 1024, ' ');
    fake.http().overrideRoute("softwareInfo", [=](const FakeHttpRequest &) {
        // 1 << 30 = 1073741824 bytes, produced without an announced length.
        return reply == "1 GB" ? FakeHttpResponse::generated(1LL << 30, false)
                               : FakeHttpResponse::text(body, 200, "application/json");
    });
    if (reply == "hang") {
        // The reply is held open, so only the api's timeout can end it.
        FakeHttpFault hang;
        hang.hang = true;
        fake.http().setFault("softwareInfo", hang);
    }

    LogCapture log(LogCapture::Everything);
    SoftwareInfoApi api;
    // Short only where the wait is the point: a large reply may take a while on a busy machine.
    api.setTimeout(reply == "hang" ? 300 : 30000);
    QList<QPair<int, QString>> events;
    connect(&api, &SoftwareInfoApi::eventDidDispatch, this, [&](QObject *, int code, const QVariant &value) {
        events.append({ code, value.toString() });
    });
    api.requestLatestAppVersion();
    // Every row, the hang included, must end in exactly one event within 30 s.
    QVERIFY(waitUntil([&] { return events.size() == 1; }, 30000));
    QCOMPARE(events.first().first, 700);
    // Text that is passed on equals the body read as UTF-8; otherwise the event text is empty.
    QCOMPARE(events.first().second, passedOn ? QString::fromUtf8(body) : QString());
    for (const QString &line : log.lines())
        QVERIFY2(line.size() < 2048, qPrintable(QString("a log line of %1 characters").arg(line.size())));
}

QTEST_GUILESS_MAIN(TestSoftwareInfo)
#include "tst_softwareinfo.moc"
