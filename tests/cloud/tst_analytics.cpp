/*
 * Tests the analytics sender against a FakeCollector on loopback, reading its log lines through
 * LogCapture. init gives each test a fresh settings folder and points the collector setting at the
 * fake. It then deletes the singleton, so the next analytics() call builds a sender from those
 * settings; cleanup deletes it again before the collector and folder go. The cases check that
 * nothing goes out until consent and a client id are both set, the exact form-encoded POST body,
 * the client id kept from the first serial, the track id and collector read from settings with
 * fallbacks, calls made on a worker thread, and a single logged reply with no retry.
 */
#include "../core/LogCapture.h"
#include "FakeCollector.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "settings/CommonSettingController.h"
#include "settings/SettingsPathProvider.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {
DelegateGoogleAnalytics *analytics()
{
    return DelegateGoogleAnalytics::getInstance();
}

// Counts only lines that begin with the prefix, so a line that merely contains it elsewhere is not
// counted.
int countLines(const LogCapture &log, const QString &start)
{
    int count = 0;
    for (const QString &line : log.lines())
        count += line.startsWith(start) ? 1 : 0;
    return count;
}

// The sender writes one line starting with this prefix for each event it goes on to post, so the
// tests count these lines to see how many sends were attempted.
const QString kPrepare = QStringLiteral("[GA][Prepare to Upload tracking data]");
} // namespace

class TestAnalytics : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nothingSentWithoutConsentOrClientId_data();
    void nothingSentWithoutConsentOrClientId();
    void eventIsOneFormPostInFieldOrder_data();
    void eventIsOneFormPostInFieldOrder();
    void clientIdIsTheMd5OfTheFirstSerial_data();
    void clientIdIsTheMd5OfTheFirstSerial();
    void configurationComesFromTheSettings_data();
    void configurationComesFromTheSettings();
    void callsFromAnotherThreadArePostedFromTheMainThread();
    void replyIsLoggedAndNotRetried_data();
    void replyIsLoggedAndNotRetried();

private:
    // Held by pointer so init and cleanup can make and drop a fresh folder and collector for every
    // test function and data row.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<FakeCollector> m_collector;
};

void TestAnalytics::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestAnalytics::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_home->filePath("config"), m_home->filePath("data")));
    m_collector = std::make_unique<FakeCollector>();
    // The setting is written before deleteInstance, so the sender built next reads the fake's
    // address and not the standard one.
    CommonSettingController::getInstance()->setGoogleAnalyticsCollectorUrl(m_collector->url().toString());
    // Each test is a fresh run of the application.
    DelegateGoogleAnalytics::deleteInstance();
}

void TestAnalytics::cleanup()
{
    DelegateGoogleAnalytics::deleteInstance();
    m_collector.reset();
    m_home.reset();
}

void TestAnalytics::nothingSentWithoutConsentOrClientId_data()
{
    QTest::addColumn<bool>("consent");
    QTest::addColumn<QString>("serial"); // null: no console opened yet
    QTest::newRow("consent off, client id set") << false << "KD520-0001";
    QTest::newRow("consent on, no client id") << true << QString();
    QTest::newRow("neither") << false << QString();
}

// The five earlier events must be dropped rather than queued. Once consent and a client id are
// set, only the marker reaches the collector and only one prepare line appears.
void TestAnalytics::nothingSentWithoutConsentOrClientId()
{
    QFETCH(bool, consent);
    QFETCH(QString, serial);
    LogCapture log;
    analytics()->setUserGa(consent);
    if (!serial.isNull())
        analytics()->setClientId(serial);
    for (uint i = 0; i < 5; ++i)
        analytics()->updateTrackingData("Profile", "Select Mixer Profile", QString::number(i), i);

    // Once both are there the next event goes out, and it is the only one the collector sees.
    analytics()->setUserGa(true);
    analytics()->setClientId("KD520-0001");
    analytics()->updateTrackingData("Profile", "Marker", "", 0);
    QTRY_COMPARE(m_collector->requests().size(), 1);
    // Waits and counts again, so a delayed extra request would still be caught.
    QTest::qWait(50);
    QCOMPARE(m_collector->requests().size(), 1);
    QCOMPARE(m_collector->requests()[0].field("ea"), QString("Marker"));
    QCOMPARE(countLines(log, kPrepare), 1);
}

void TestAnalytics::eventIsOneFormPostInFieldOrder_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("label");
    QTest::addColumn<uint>("value");
    QTest::addColumn<QByteArray>("body"); // CID stands for the client id

    // CID is replaced in the test body by the client id expected for the serial "SERIAL-1".
    const QByteArray head = "v=1&t=event&tid=UA-57151580-2&cid=CID";
    // In these bodies a blank becomes %20, not '+'. A '+' becomes %2B, '&' %26, '=' %3D, ',' %2C
    // and '%' %25, and non-ASCII goes out as percent-encoded UTF-8. Empty texts leave their field
    // out, while ev is always sent, even at 0 and at 4294967295, the largest uint.
    QTest::newRow("empty label, value 0")
        << "Profile"
        << "Select Mixer Profile" << QString() << 0u << head + "&ec=Profile&ea=Select%20Mixer%20Profile&ev=0";
    QTest::newRow("delimiters and plus inside texts")
        << "A&B=C"
        << "x+y"
        << "1 + 1 = 2 & more" << 7u << head + "&ec=A%26B%3DC&ea=x%2By&el=1%20%2B%201%20%3D%202%20%26%20more&ev=7";
    QTest::newRow("percent and non-ASCII")
        << "Audio Mixer"
        << "Mic Type"
        << "100%41 \u00e9" << 0u << head + "&ec=Audio%20Mixer&ea=Mic%20Type&el=100%2541%20%C3%A9&ev=0";
    QTest::newRow("empty category and action, largest value")
        << QString() << QString() << "On" << 4294967295u << head + "&el=On&ev=4294967295";
    QTest::newRow("leading blanks kept") << "model id  WS14,2"
                                         << "Processor Name"
                                         << " 8-Core" << 0u
                                         << head + "&ec=model%20id%20%20WS14%2C2&ea=Processor%20Name&el=%208-Core&ev=0";
}

void TestAnalytics::eventIsOneFormPostInFieldOrder()
{
    QFETCH(QString, category);
    QFETCH(QString, action);
    QFETCH(QString, label);
    QFETCH(uint, value);
    QFETCH(QByteArray, body);
    analytics()->setUserGa(true);
    analytics()->setClientId("SERIAL-1");
    analytics()->updateTrackingData(category, action, label, value);

    QTRY_COMPARE(m_collector->requests().size(), 1);
    const FakeCollector::Request request = m_collector->requests()[0];
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/collect"));
    QCOMPARE(request.contentType, QByteArray("application/x-www-form-urlencoded"));
    // QByteArray(body) is a copy, so replace() changes only that copy and not the fetched data.
    QCOMPARE(request.body, QByteArray(body).replace("CID", "05141168d61ccdcd7268f8dbcb4223cf"));
    // What the collector decodes is exactly what was sent.
    if (!category.isEmpty())
        QCOMPARE(request.field("ec"), category);
    if (!action.isEmpty())
        QCOMPARE(request.field("ea"), action);
    if (!label.isEmpty())
        QCOMPARE(request.field("el"), label);
}

void TestAnalytics::clientIdIsTheMd5OfTheFirstSerial_data()
{
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QString>("clientId");
    QTest::newRow("one serial") << QStringList { "KD520-0001" } << "dfefc339546ab7d3415cb3f852baad40";
    // The second serial does not change the id, so the expected value is the one that follows from
    // "A" alone.
    QTest::newRow("a second console keeps the first id")
        << QStringList { "A", "B" } << "7fc56270e7a70fa81a5935b72eacbe29";
    QTest::newRow("empty serial") << QStringList { "" } << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("hashed as UTF-8") << QStringList { "\u00f1" } << "94e9342ecbb1458b6043ecd3bfcbc192";
}

void TestAnalytics::clientIdIsTheMd5OfTheFirstSerial()
{
    QFETCH(QStringList, serials);
    QFETCH(QString, clientId);
    // A freshly built sender starts with an empty client id.
    QVERIFY(analytics()->clientId().isEmpty());
    for (const QString &serial : serials)
        analytics()->setClientId(serial);
    QCOMPARE(analytics()->clientId(), clientId);

    analytics()->setUserGa(true);
    analytics()->updateTrackingData("Device", "Firmware Version", "1.0.3", 0);
    QTRY_COMPARE(m_collector->requests().size(), 1);
    QCOMPARE(m_collector->requests()[0].field("cid"), clientId);

    // A new run starts without a client id and without consent.
    DelegateGoogleAnalytics::deleteInstance();
    QVERIFY(analytics()->clientId().isEmpty());
    QVERIFY(!analytics()->userGa());
}

void TestAnalytics::configurationComesFromTheSettings_data()
{
    QTest::addColumn<QString>("storedTrackId"); // null: none stored
    QTest::addColumn<QString>("storedCollector"); // null: none stored
    QTest::addColumn<QString>("trackId");
    QTest::addColumn<QString>("collector");
    // The address the sender falls back to when nothing is stored or the stored one is rejected.
    const QString standard = "http://www.google-analytics.com/collect";
    QTest::newRow("nothing stored") << QString() << QString() << "UA-57151580-2" << standard;
    QTest::newRow("stored track id") << "UA-1-1" << QString() << "UA-1-1" << standard;
    // A stored but empty track id falls back to the default one.
    QTest::newRow("empty track id") << "" << QString() << "UA-57151580-2" << standard;
    QTest::newRow("https collector") << QString() << "https://collector.example/collect"
                                     << "UA-57151580-2"
                                     << "https://collector.example/collect";
    // A scheme other than http or https, or an address with no host, is rejected and replaced by
    // the standard address.
    QTest::newRow("other scheme") << QString() << "ftp://collector.example/collect"
                                  << "UA-57151580-2" << standard;
    QTest::newRow("no host") << QString() << "http:///collect"
                             << "UA-57151580-2" << standard;
}

void TestAnalytics::configurationComesFromTheSettings()
{
    QFETCH(QString, storedTrackId);
    QFETCH(QString, storedCollector);
    QFETCH(QString, trackId);
    QFETCH(QString, collector);
    auto *settings = CommonSettingController::getInstance();
    const QString file = SettingsPathProvider::current().googleAnalyticsFilePath();
    // The file exists because init already stored the fake's collector address, and QVERIFY fails
    // if it did not. Removing it makes each row start with nothing stored.
    QVERIFY(QFile::remove(file));
    if (!storedTrackId.isNull())
        settings->setGoogleAnalyticsTrackId(storedTrackId);
    if (!storedCollector.isNull())
        settings->setGoogleAnalyticsCollectorUrl(storedCollector);
    // When a stored address is expected to be replaced, the sender must warn about it, and an
    // expected message that never comes fails the test.
    if (!storedCollector.isNull() && collector != storedCollector)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unusable collector address"));

    DelegateGoogleAnalytics::deleteInstance();
    QCOMPARE(analytics()->trackingId(), trackId);
    QCOMPARE(analytics()->collectorUrl(), QUrl(collector));
    // Reading the configuration writes nothing.
    QCOMPARE(QFile::exists(file), !storedTrackId.isNull() || !storedCollector.isNull());
}

void TestAnalytics::callsFromAnotherThreadArePostedFromTheMainThread()
{
    LogCapture log;
    // The profile worker may be the first to ask for the sender.
    std::unique_ptr<QThread> worker(QThread::create([] {
        DelegateGoogleAnalytics *onWorker = DelegateGoogleAnalytics::getInstance();
        onWorker->setUserGa(true);
        onWorker->setClientId("KD520-0001");
        for (uint i = 0; i < 5; ++i)
            onWorker->updateTrackingData("Profile", "Update Knob Volume", QString::number(i), i);
    }));
    worker->start();
    QVERIFY(worker->wait(10000));
    QCOMPARE(analytics()->thread(), QThread::currentThread());

    // The requests may reach the collector in any order, so their labels are sorted first; the
    // order of the calls is checked through the log lines below.
    QTRY_COMPARE(m_collector->requests().size(), 5);
    QStringList labels;
    for (const auto &request : m_collector->requests())
        labels << request.field("el");
    labels.sort();
    QCOMPARE(labels, QStringList({ "0", "1", "2", "3", "4" }));
    // Posted in the order they were made.
    QStringList prepared = log.lines().filter(kPrepare);
    QCOMPARE(prepared.size(), 5);
    for (int i = 0; i < 5; ++i)
        QVERIFY2(prepared[i].endsWith(QString("\"%1\"").arg(i)), qPrintable(prepared[i]));
}

void TestAnalytics::replyIsLoggedAndNotRetried_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("finished");
    QTest::newRow("collector answers") << true << "The request is finished 200";
    QTest::newRow("collector unreachable") << false << "The request is finished 0";
}

void TestAnalytics::replyIsLoggedAndNotRetried()
{
    QFETCH(bool, reachable);
    QFETCH(QString, finished);
    if (!reachable) {
        // Listening on a port and then closing it gives an address where nothing accepts
        // connections, so the reply is logged with status 0.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        CommonSettingController::getInstance()->setGoogleAnalyticsCollectorUrl(
            QString("http://127.0.0.1:%1/collect").arg(port));
        // Rebuilds the sender so it reads the closed-port address.
        DelegateGoogleAnalytics::deleteInstance();
    }
    LogCapture log;
    analytics()->setUserGa(true);
    analytics()->setClientId("KD520-0001");
    analytics()->updateTrackingData("Device", "App Version", "1.0.0", 0);

    // The prepare line holds the consent flag, the client id, category, action and label, in that
    // order.
    QCOMPARE(log.lines().value(0),
        kPrepare + " true \"dfefc339546ab7d3415cb3f852baad40\" \"Device\" \"App Version\" \"1.0.0\"");
    QTRY_VERIFY(log.contains(finished));
    QVERIFY(log.contains(
        reachable ? QString("[GA][RequestDidFinish] \"accepted\"") : QString("[GA][RequestDidFinish] \"\"")));
    // Gives a retry time to appear, which would show up as a second prepare or finished line.
    QTest::qWait(50);
    QCOMPARE(countLines(log, kPrepare), 1);
    QCOMPARE(countLines(log, "The request is finished"), 1);
}

QTEST_MAIN(TestAnalytics)
#include "tst_analytics.moc"
