/*
 * Runs DownloadManager against a local FakeCloudService that serves stored files and can inject
 * faults. Before every test, init starts a fresh fake server and an empty temporary folder, and
 * cleanup drops both. makeManager builds a manager that writes into that folder with no start
 * delay and tallies its signals in m_out. runToEnd starts a transfer and waits for a finish or
 * fail signal or for a transport failure. The tests cover the size, speed and time texts, where
 * files land and under which names, progress reports, refused addresses, stopping, and a folder
 * that cannot be written.
 */
#include "../hub/HubTestClient.h"

#include "FakeCloudService.h"
#include "cloud/DownloadManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

// The download manager against the fake download storage: where the bytes land, what is
// reported, and what is refused; and the progress texts.
class TestDownloadManager : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sizeTexts_data();
    void sizeTexts();
    void speedTexts_data();
    void speedTexts();
    void timeTexts_data();
    void timeTexts();

    void download_data();
    void download();
    void namesStayInTheFolder_data();
    void namesStayInTheFolder();
    void throttledProgressOnlyGrows();
    void unknownTotalGivesNoNegativeReport();
    void refusedAddresses_data();
    void refusedAddresses();
    void stopBeforeStartSendsNothing();
    void stopDuringTransferDeletesThePart();
    void unwritableFolderFails();

private:
    // Tallies the signals of one test; init resets it, so counts never carry over between tests.
    struct Outcome {
        int finished = 0;
        int failed = 0;
        QList<QStringList> infos; // received, total, speed, remaining
        // Percentages in the order they were emitted, so tests can check that they never drop.
        QList<int> percents;
    };
    std::unique_ptr<DownloadManager> makeManager();
    bool runToEnd(DownloadManager &manager, const QUrl &url, int timeoutMs = 10000);
    // Hidden files are listed too, so a saved name that kept a leading dot would still be seen.
    QStringList folderEntries() const { return QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden); }

    QTranslator m_english;
    std::unique_ptr<FakeCloudService> m_fake;
    std::unique_ptr<QTemporaryDir> m_folder;
    Outcome m_out;
};

// Outside any namespace, as the resource macro requires: the catalogues live in orvel.
static void initLanguages()
{
    // Registers the compiled languages resource, so the translation file under ":/languages" can
    // be opened.
    Q_INIT_RESOURCE(languages);
}

void TestDownloadManager::initTestCase()
{
    initLanguages();
    // The product's English wording of the progress keys.
    QVERIFY(m_english.load(":/languages/language_en_US.qm"));
    QCoreApplication::installTranslator(&m_english);
}

void TestDownloadManager::init()
{
    // A fresh server in every test keeps stored files, routes, faults and the request log from
    // leaking between tests.
    m_fake = std::make_unique<FakeCloudService>();
    QVERIFY(m_fake->listen());
    m_folder = std::make_unique<QTemporaryDir>();
    m_out = Outcome();
}

void TestDownloadManager::cleanup()
{
    m_fake.reset();
    m_folder.reset();
}

std::unique_ptr<DownloadManager> TestDownloadManager::makeManager()
{
    auto manager = std::make_unique<DownloadManager>();
    manager->setDownloadFolder(m_folder->path());
    // No start delay, so execute begins at once; the stop-before-start test sets a delay again.
    manager->setStartDelay(0);
    // The name used when the URL path gives none, as in the row whose path ends in a slash.
    manager->setDefaultFileName("firmware.bin");
    connect(manager.get(), &DownloadManager::dloadFinished, this, [this] { ++m_out.finished; });
    connect(manager.get(), &DownloadManager::dloadFail, this, [this] { ++m_out.failed; });
    connect(manager.get(), &DownloadManager::dloadInfo, this,
        [this](int percent, const QString &speed, const QString &remaining, const QString &received,
            const QString &total) {
            m_out.percents.append(percent);
            // Stored as received, total, speed, remaining, which differs from the signal's
            // argument order; tests index by the stored order.
            m_out.infos.append({ received, total, speed, remaining });
        });
    return manager;
}

bool TestDownloadManager::runToEnd(DownloadManager &manager, const QUrl &url, int timeoutMs)
{
    manager.execute(url);
    // Ended: a signal, or the reply is gone after a transport failure.
    return waitUntil(
        [&] {
            // A connection reset emits neither signal, so an ended transfer is also detected once
            // a request has reached the fake and the manager has stopped running. The request
            // check keeps a manager that has not started yet from counting as ended.
            return m_out.finished + m_out.failed > 0 || (m_fake->http().requests().size() > 0 && !manager.isRunning());
        },
        timeoutMs);
}

// Texts -----------------------------------------------------------------------------

void TestDownloadManager::sizeTexts_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    // Sizes step by 1000: 999 stays in bytes, 1000 gives "1.0 Kb", and 999999 gives "1000.0 Kb"
    // because the unit is picked before rounding.
    QTest::newRow("0") << qint64(0) << "0.0 bytes";
    QTest::newRow("999") << qint64(999) << "999.0 bytes";
    QTest::newRow("1000") << qint64(1000) << "1.0 Kb";
    QTest::newRow("1500") << qint64(1500) << "1.5 Kb";
    QTest::newRow("999999") << qint64(999999) << "1000.0 Kb";
    QTest::newRow("1000000") << qint64(1000000) << "1.0 Mb";
    QTest::newRow("1500000000") << qint64(1500000000) << "1.5 Gb";
}

void TestDownloadManager::sizeTexts()
{
    QFETCH(qint64, size);
    QFETCH(QString, text);
    QCOMPARE(DownloadManager().fileSizeFormat(size), text);
}

void TestDownloadManager::speedTexts_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("text");
    // Speeds step by 1024 and use capital units, so 1023.9 stays in bytes and 1024 becomes "1.0 KB
    // / sec".
    QTest::newRow("1023.9") << 1023.9 << "1023.9 bytes / sec";
    QTest::newRow("1024") << 1024.0 << "1.0 KB / sec";
    QTest::newRow("1048576") << 1048576.0 << "1.0 MB / sec";
}

void TestDownloadManager::speedTexts()
{
    QFETCH(double, speed);
    QFETCH(QString, text);
    QCOMPARE(DownloadManager().speedUnitFormat(speed), text);
}

void TestDownloadManager::timeTexts_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    // Zero and negative remaining times both read "Complete".
    QTest::newRow("0") << 0 << "Complete";
    QTest::newRow("-1") << -1 << "Complete";
    QTest::newRow("59") << 59 << "Remaining 59 sec";
    QTest::newRow("60") << 60 << "Remaining 1 min";
    QTest::newRow("61") << 61 << "Remaining 1 min 1 sec";
    QTest::newRow("3600") << 3600 << "Remaining 1 hr";
    // Zero parts are left out: 3601 seconds reads as hours and seconds, with no minutes.
    QTest::newRow("3601") << 3601 << "Remaining 1 hr 1 sec";
    QTest::newRow("3661") << 3661 << "Remaining 1 hr 1 min 1 sec";
}

void TestDownloadManager::timeTexts()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(DownloadManager().timeFormat(seconds), text);
}

// Downloads -------------------------------------------------------------------------

void TestDownloadManager::download_data()
{
    QTest::addColumn<QString>("stored"); // path in the storage; empty: none
    QTest::addColumn<int>("faultStatus");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("sha256"); // "good", "bad" or empty
    QTest::addColumn<int>("finished");
    QTest::addColumn<int>("failed");
    QTest::addColumn<bool>("fileThere");

    QTest::newRow("200") << "KD520/fw.bin" << 0 << false << "" << 1 << 0 << true;
    QTest::newRow("200 with matching sha256") << "KD520/fw.bin" << 0 << false << "good" << 1 << 0 << true;
    // A digest that does not match fails the transfer and must leave no file behind.
    QTest::newRow("wrong sha256") << "KD520/fw.bin" << 0 << false << "bad" << 0 << 1 << false;
    // Nothing is stored, so the fake answers 404 and the transfer fails.
    QTest::newRow("404") << "" << 0 << false << "" << 0 << 1 << false;
    QTest::newRow("500 with a body") << "KD520/fw.bin" << 500 << false << "" << 0 << 1 << false;
    // A reset connection emits neither signal; runToEnd still returns once the manager stops
    // running.
    QTest::newRow("connection reset") << "KD520/fw.bin" << 0 << true << "" << 0 << 0 << false;
}

void TestDownloadManager::download()
{
    QFETCH(QString, stored);
    QFETCH(int, faultStatus);
    QFETCH(bool, reset);
    QFETCH(QString, sha256);
    QFETCH(int, finished);
    QFETCH(int, failed);
    QFETCH(bool, fileThere);

    // A 700 KiB body with a repeating pattern, so a truncated or misplaced write shows in the byte
    // comparison.
    QByteArray content(700 * 1024, Qt::Uninitialized);
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    if (!stored.isEmpty())
        m_fake->storeFile(stored, content);
    FakeHttpFault fault;
    fault.status = faultStatus;
    fault.reset = reset;
    m_fake->http().setFault("storage", fault);

    auto manager = makeManager();
    const QByteArray good = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    if (sha256 == "good")
        manager->setExpectedSha256(QString::fromLatin1(good).toUpper());
    else if (sha256 == "bad")
        manager->setExpectedSha256(QString(64, QLatin1Char('0')));
    QVERIFY(runToEnd(*manager, m_fake->storageUrl("KD520/fw.bin")));
    QCOMPARE(m_out.finished, finished);
    QCOMPARE(m_out.failed, failed);
    const QString target = m_folder->filePath("fw.bin");
    // The target is the folder plus the last path segment, in every row, failures included.
    QCOMPARE(manager->targetPath(), target);
    QCOMPARE(QFile::exists(target), fileThere);
    // No ".part" file may remain in any row, successful or not.
    QVERIFY(!QFile::exists(target + ".part"));
    if (fileThere) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        QCOMPARE(manager->verification(),
            sha256 == "good" ? DownloadManager::Sha256Match : DownloadManager::NotVerified); // loopback http
    }
    // The folder holds the finished file and nothing else, or nothing at all.
    QCOMPARE(folderEntries(), fileThere ? QStringList { "fw.bin" } : QStringList {});
}

void TestDownloadManager::namesStayInTheFolder_data()
{
    QTest::addColumn<QString>("path"); // as sent, percent-encoded
    QTest::addColumn<QString>("stored"); // what the storage route sees
    QTest::addColumn<QString>("name");
    // A path ending in a slash falls back to the default name; the rows below need an encoded
    // "../" reduced to its last segment, leading dots stripped, control characters dropped and a
    // backslash treated as a separator.
    QTest::newRow("ends in /") << "KD520/"
                               << "KD520/"
                               << "firmware.bin";
    QTest::newRow("encoded ../") << "KD520/..%2F..%2Fescape.bin"
                                 << "KD520/../../escape.bin"
                                 << "escape.bin";
    QTest::newRow("leading dots") << "KD520/..profile"
                                  << "KD520/..profile"
                                  << "profile";
    QTest::newRow("control character") << "KD520/a%0Ab.bin"
                                       << "KD520/a\nb.bin"
                                       << "ab.bin";
    QTest::newRow("encoded backslash") << "KD520/x%5C..%5Cy.bin"
                                       << "KD520/x\\..\\y.bin"
                                       << "y.bin";
}

void TestDownloadManager::namesStayInTheFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, stored);
    QFETCH(QString, name);
    m_fake->storeFile(stored, QByteArray("payload"));
    auto manager = makeManager();
    // Built from encoded bytes, so the escapes reach the fake as sent instead of being decoded
    // into path separators first.
    const QUrl url = QUrl::fromEncoded(m_fake->baseUrl().toEncoded() + "/web_release_www/" + path.toLatin1());
    // The name is checked before the transfer and must match the file the transfer writes.
    QCOMPARE(manager->saveFileName(url), m_folder->filePath(name));
    QVERIFY(runToEnd(*manager, url));
    QCOMPARE(m_out.finished, 1);
    QCOMPARE(folderEntries(), QStringList { name });
    // Nothing may be written above the download folder.
    QVERIFY(!QFile::exists(m_folder->filePath("../escape.bin")));
}

void TestDownloadManager::throttledProgressOnlyGrows()
{
    FakeCloudService::StoredFile file;
    // The network layer reports progress at most every 100 ms or so: spread the body wider.
    file.generatedSize = 64 * 1024;
    file.chunkBytes = 4 * 1024;
    file.chunkIntervalMs = 35;
    m_fake->storeFile("KD520/slow.bin", file);
    auto manager = makeManager();
    QVERIFY(runToEnd(*manager, m_fake->storageUrl("KD520/slow.bin")));
    QCOMPARE(m_out.finished, 1);
    QVERIFY(m_out.percents.size() >= 4);
    for (int i = 1; i < m_out.percents.size(); ++i)
        QVERIFY(m_out.percents.at(i) >= m_out.percents.at(i - 1));
    QCOMPARE(m_out.percents.last(), 100);
    // 65536 bytes in steps of 1000 read as "65.5 Kb" for both received and total.
    QCOMPARE(m_out.infos.last().at(0), QString("65.5 Kb"));
    QCOMPARE(m_out.infos.last().at(1), QString("65.5 Kb"));
    // The speed is worked out once time and bytes have passed.
    QVERIFY(m_out.infos.last().at(2).endsWith(" / sec"));
    // The file on disk holds exactly the bytes that were served.
    QCOMPARE(QFileInfo(m_folder->filePath("slow.bin")).size(), qint64(64 * 1024));
}

void TestDownloadManager::unknownTotalGivesNoNegativeReport()
{
    FakeCloudService::StoredFile file;
    file.generatedSize = 300 * 1024;
    // No length is announced, so the network layer reports the total as unknown (-1); neither the
    // percentage nor the total text may turn negative.
    file.announceLength = false;
    file.chunkBytes = 32 * 1024;
    file.chunkIntervalMs = 2;
    m_fake->storeFile("KD520/stream.bin", file);
    auto manager = makeManager();
    QVERIFY(runToEnd(*manager, m_fake->storageUrl("KD520/stream.bin")));
    QCOMPARE(m_out.finished, 1);
    for (int percent : qAsConst(m_out.percents))
        QVERIFY(percent >= 0);
    for (const QStringList &info : qAsConst(m_out.infos))
        QVERIFY(!info.at(1).startsWith("-"));
    QCOMPARE(QFileInfo(m_folder->filePath("stream.bin")).size(), qint64(300 * 1024));
}

void TestDownloadManager::refusedAddresses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("http to another host") << "http";
    QTest::newRow("redirect to another host") << "redirect-away";
    QTest::newRow("redirect to another scheme") << "redirect-ftp";
}

void TestDownloadManager::refusedAddresses()
{
    QFETCH(QString, kind);
    m_fake->storeFile("KD520/fw.bin", QByteArray("payload"));
    auto manager = makeManager();
    QUrl url = m_fake->storageUrl("KD520/fw.bin");
    if (kind == "http") {
        // Plain http to a host other than the fake must be refused before any request is sent.
        url = QUrl("http://downloads.example/KD520/fw.bin");
    } else {
        const QByteArray target
            = kind == "redirect-away" ? "http://downloads.example/fw.bin" : "ftp://127.0.0.1/fw.bin";
        // A route outside the storage answers with a redirect to another host or to ftp, so the
        // refusal happens at the redirect.
        m_fake->http().addRoute("moved", "GET", "/moved/fw.bin",
            [target](const FakeHttpRequest &) { return FakeHttpResponse::redirect(target); });
        url = QUrl(m_fake->baseUrl().toString() + "/moved/fw.bin");
    }
    manager->execute(url);
    QVERIFY(waitUntil([&] { return m_out.failed == 1; }));
    QCOMPARE(m_out.finished, 0);
    // The storage route is never reached, whichever case is tested.
    QCOMPARE(m_fake->http().requestCount("storage"), 0);
    QCOMPARE(folderEntries(), QStringList {});

    // The rule itself, https included.
    QVERIFY(DownloadManager::isRedirectAllowed(QUrl("https://a/x"), QUrl("https://b/y")));
    QVERIFY(!DownloadManager::isRedirectAllowed(QUrl("https://a/x"), QUrl("http://127.0.0.1/y")));
    QVERIFY(DownloadManager::isRedirectAllowed(QUrl("http://127.0.0.1/x"), QUrl("https://b/y")));
}

void TestDownloadManager::stopBeforeStartSendsNothing()
{
    m_fake->storeFile("KD520/fw.bin", QByteArray("payload"));
    auto manager = makeManager();
    // A 30 ms start delay, and the stop comes inside it.
    manager->setStartDelay(30);
    manager->execute(m_fake->storageUrl("KD520/fw.bin"));
    manager->downloadStop();
    // Well past the start time: still nothing asked, nothing written.
    QTest::qWait(120);
    QCOMPARE(m_fake->http().requests().size(), 0);
    QCOMPARE(folderEntries(), QStringList {});
    QCOMPARE(m_out.finished + m_out.failed, 0);
}

void TestDownloadManager::stopDuringTransferDeletesThePart()
{
    FakeCloudService::StoredFile file;
    // 1 MiB in 16 KiB chunks every 20 ms takes about 1.3 s, so the transfer is still running when
    // the first report arrives.
    file.generatedSize = 1024 * 1024;
    file.chunkBytes = 16 * 1024;
    file.chunkIntervalMs = 20;
    m_fake->storeFile("KD520/big.bin", file);
    auto manager = makeManager();
    manager->execute(m_fake->storageUrl("KD520/big.bin"));
    QVERIFY(waitUntil([&] { return !m_out.percents.isEmpty(); }));
    // While running, the bytes go to a ".part" file beside the target.
    QVERIFY(QFile::exists(m_folder->filePath("big.bin.part")));
    manager->downloadStop();
    // The stop removes the part file at once; this is checked without waiting.
    QCOMPARE(folderEntries(), QStringList {});
    QTest::qWait(50);
    QCOMPARE(m_out.finished + m_out.failed, 0); // a cancel reports nothing
}

void TestDownloadManager::unwritableFolderFails()
{
    m_fake->storeFile("KD520/fw.bin", QByteArray("payload"));
    auto manager = makeManager();
    QFile blocker(m_folder->filePath("blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    // The download folder is set to a path that is a regular file.
    manager->setDownloadFolder(blocker.fileName());
    manager->execute(m_fake->storageUrl("KD520/fw.bin"));
    QVERIFY(waitUntil([&] { return m_out.failed == 1; }));
    QCOMPARE(m_out.finished, 0);
    // The failure comes before any request reaches the storage.
    QCOMPARE(m_fake->http().requestCount("storage"), 0);
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDownloadManager)
#include "tst_downloadmanager.moc"
