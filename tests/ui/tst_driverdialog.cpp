// The driver installation dialog: the two file-name helpers, the verified download of the
// installer archive from the download storage, the installer seam, the looks and the deadline.
#include "UiTestSupport.h"

#include "device/FolderCompressor.h"
#include "emulator/FakeCloudService.h"
#include "platform/RecordingDriverInstaller.h"
#include "settings/CommonSettingController.h"
#include "ui/cloud/DialogCheckDriver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace {
// Path of the archive inside the storage; the dialog names its download and its unpack folder
// after the last part of it.
const QString kArchivePath = QStringLiteral("KD520/KD520_Mac_Drv_V0.0.2_Installer.bin");

// QVERIFY on a failed open marks the test failed but returns only from this helper, so the caller
// carries on.
void makeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class DriverDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestHome> m_home;
    // Recreated in init, so every test function gets its own download, source and storage folders.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeCloudService> m_storage;
    // Shared because init hands it to DriverInstaller::setInstance while the tests read what it
    // recorded.
    std::shared_ptr<RecordingDriverInstaller> m_installer;
    // Passed to each dialog and used directly for the storage folder requests.
    QNetworkAccessManager m_manager;
    // The archive exactly as built, the source of the pinned hash and of the tampered copy.
    QByteArray m_archive;
    // What the dialog's driver check returns; closesAtTheFirstPositiveLook sets it to true
    // mid-test.
    bool m_driverPresent = false;

    QString downloads() const { return m_dir->filePath("Downloads"); }
    QString sha(const QByteArray &bytes) const
    {
        // Lowercase hex SHA-256, the form pinned in the settings by init.
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

private slots:
    // Runs before each test: it builds a fresh archive and serves it from a new fake storage. It
    // also points the settings at that storage with the archive's hash, and plugs the recording
    // installer, the driver check, the download folder and short timings into the dialog.
    void init()
    {
        m_home = std::make_unique<UiTestHome>();
        m_dir = std::make_unique<QTemporaryDir>();
        // An installer archive as the storage holds it: the driver package and a note.
        const QString source = m_dir->filePath("source");
        makeFile(source + "/Orvel_Drv_Installer.pkg", "driver package");
        makeFile(source + "/readme.txt", "notes");
        // The archive the storage serves is a FolderCompressor archive of the two files above, so
        // a good download unpacks to both.
        QVERIFY(FolderCompressor().compressFolder(source, m_dir->filePath("archive.bin")));
        QFile archive(m_dir->filePath("archive.bin"));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        m_archive = archive.readAll();

        m_storage = std::make_unique<FakeCloudService>();
        QVERIFY(m_storage->listen());
        m_storage->storeFile(kArchivePath, m_archive);
        CommonSettingController::getInstance()->setDriverStorageUrl(m_storage->baseUrl().toString());
        CommonSettingController::getInstance()->setDriverInstallerSha256(sha(m_archive));

        m_installer = std::make_shared<RecordingDriverInstaller>();
        DriverInstaller::setInstance(m_installer);
        m_driverPresent = false;
        // The check captures this; cleanup clears it so no dialog calls into a finished test
        // object.
        DialogCheckDriver::setDriverCheck([this] { return m_driverPresent; });
        DialogCheckDriver::setDownloadFolder(downloads());
        // The order, taken from the constants cleanup restores, is poll, deadline, install
        // timeout: polling every 20 with a deadline of 10000.
        DialogCheckDriver::setTimings(20, 10000, 30000);
    }
    void cleanup()
    {
        // Puts the dialog's static seams back to their constants and defaults, since they outlive
        // each test function.
        DialogCheckDriver::setTimings(
            DialogCheckDriver::kPollMs, DialogCheckDriver::kDeadlineMs, DialogCheckDriver::kInstallTimeoutMs);
        DialogCheckDriver::setDriverCheck(nullptr);
        DialogCheckDriver::setDownloadFolder(QString());
        // The installer seam is cleared before the object it pointed to is released.
        DriverInstaller::setInstance(nullptr);
        m_installer.reset();
        m_storage.reset();
        m_dir.reset();
        m_home.reset();
    }

    // The suffix is cut from the last dot anywhere in the text, even inside a folder name:
    // "/x/a.b/file" loses ".b/file", and ".hidden" becomes empty.
    void removeFileSuffix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("archive name") << "KD520_Mac_Drv_V0.0.2_Installer.bin"
                                      << "KD520_Mac_Drv_V0.0.2_Installer";
        QTest::newRow("two extensions") << "a.tar.gz"
                                        << "a.tar";
        QTest::newRow("no dot") << "archive"
                                << "archive";
        QTest::newRow("trailing dot") << "archive."
                                      << "archive";
        QTest::newRow("only a leading dot") << ".hidden"
                                            << "";
        QTest::newRow("two dots in a row") << "a..b"
                                           << "a.";
        QTest::newRow("dotted folder") << "/x/a.b/file"
                                       << "/x/a";
    }
    void removeFileSuffix()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The leading :: calls the free function of the same name, not this slot.
        QCOMPARE(::removeFileSuffix(text), expected);
    }

    void findFileInFolder_data()
    {
        QTest::addColumn<QStringList>("entries"); // files; a trailing "/" makes a folder
        QTest::addColumn<QString>("folder"); // relative to the temporary folder; "+/" adds a slash
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // the name after "<folder>/"; empty: nothing found
        QTest::newRow("any case") << QStringList { "Orvel_Drv.pkg" } << "f"
                                  << "drv"
                                  << "Orvel_Drv.pkg";
        // Matching ignores case and the first match in case-blind order wins, so A_DRV.pkg comes
        // before b_drv.pkg and the folder c_Drv.
        QTest::newRow("first in case-blind order") << QStringList { "b_drv.pkg", "A_DRV.pkg", "c_Drv/" } << "f"
                                                   << "Drv"
                                                   << "A_DRV.pkg";
        QTest::newRow("a folder counts") << QStringList { "Drv.bundle/", "notes.txt" } << "f"
                                         << "Drv"
                                         << "Drv.bundle";
        QTest::newRow("hidden left out") << QStringList { ".Drv", "readme" } << "f"
                                         << "Drv"
                                         << "";
        // A folder given with a trailing slash is joined as is, so the result holds a double
        // slash.
        QTest::newRow("trailing slash") << QStringList { "Drv.pkg" } << "f+/"
                                        << "Drv"
                                        << "/Drv.pkg";
        // A folder that does not exist gives an empty result.
        QTest::newRow("missing folder") << QStringList {} << "missing"
                                        << "Drv"
                                        << "";
    }
    void findFileInFolder()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, folder);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString base = m_dir->filePath("f");
        QDir().mkpath(base);
        for (const QString &entry : entries) {
            if (entry.endsWith('/'))
                QDir().mkpath(base + "/" + entry);
            else
                makeFile(base + "/" + entry, "x");
        }
        // The "+/" row swaps the odd path filePath makes for the real folder with a slash added.
        QString given = m_dir->filePath(folder);
        if (folder.endsWith("+/"))
            given = base + "/";
        const QString found = ::findFileInFolder(given, text);
        // The expected path is the folder as given, a slash and the name, with the row's leading
        // slash dropped. In the trailing-slash row this gives ".../f//Drv.pkg".
        QCOMPARE(found, expected.isEmpty() ? QString() : given + "/" + expected.mid(expected.startsWith('/') ? 1 : 0));
        if (folder.endsWith("+/") && !expected.isEmpty())
            QVERIFY(found.contains("//"));
    }

    void verifiedArchiveReachesTheInstaller_data()
    {
        QTest::addColumn<QString>("storage"); // what the storage does
        QTest::addColumn<bool>("installed");
        QTest::newRow("good archive") << "good" << true;
        QTest::newRow("good archive from a folder") << "folder" << true;
        QTest::newRow("tampered archive") << "tampered" << false;
        QTest::newRow("nothing pinned") << "unpinned" << false;
        QTest::newRow("not found") << "404" << false;
        QTest::newRow("connection reset") << "reset" << false;
    }
    void verifiedArchiveReachesTheInstaller()
    {
        QFETCH(QString, storage);
        QFETCH(bool, installed);
        if (storage == "tampered") {
            QByteArray changed = m_archive;
            // Flips bits in one middle byte with 0x55, so the size stays but the SHA-256 no longer
            // matches the pin.
            changed[changed.size() / 2] = char(changed.at(changed.size() / 2) ^ 0x55);
            m_storage->storeFile(kArchivePath, changed);
        } else if (storage == "unpinned") {
            // With no hash pinned, the download must not reach the installer.
            CommonSettingController::getInstance()->setDriverInstallerSha256(QString());
        } else if (storage == "404") {
            // A fresh storage that holds nothing, so the archive request finds no file.
            m_storage = std::make_unique<FakeCloudService>(); // holds no archive
            QVERIFY(m_storage->listen());
            CommonSettingController::getInstance()->setDriverStorageUrl(m_storage->baseUrl().toString());
        } else if (storage == "folder") {
            // Here the storage serves the archive from a folder on disk instead of from memory.
            makeFile(m_dir->filePath("storage/") + kArchivePath, m_archive);
            m_storage = std::make_unique<FakeCloudService>();
            QVERIFY(m_storage->listen());
            m_storage->setStorageFolder(m_dir->filePath("storage"));
            CommonSettingController::getInstance()->setDriverStorageUrl(m_storage->baseUrl().toString());
        } else if (storage == "reset") {
            FakeHttpFault fault;
            fault.reset = true;
            // The storage connection is reset, so the transfer fails partway.
            m_storage->http().setFault("storage", fault);
        }
        // Showing the dialog starts the download and the driver polling.
        DialogCheckDriver dialog(&m_manager);
        dialog.show();
        QSignalSpy finished(&dialog, &DialogCheckDriver::dloadFinished);
        QSignalSpy failed(&dialog, &DialogCheckDriver::dloadFail);
        // Waits until the download has ended, whichever way it ended.
        QTRY_VERIFY(!dialog.isDownloading());
        const QString archive = downloads() + "/KD520_Mac_Drv_V0.0.2_Installer.bin";
        const QString folder = downloads() + "/KD520_Mac_Drv_V0.0.2_Installer";
        // The .part file is never left behind, whether the download succeeded or failed.
        QVERIFY(!QFileInfo::exists(archive + ".part"));
        if (installed) {
            QCOMPARE(finished.count(), 1);
            QCOMPARE(dialog.percent(), 100);
            // The unpack folder is the archive name without its suffix, and the installer gets the
            // .pkg inside it.
            QCOMPARE(m_installer->installed, QStringList { folder + "/Orvel_Drv_Installer.pkg" });
            QVERIFY(QFileInfo(folder + "/readme.txt").isFile());
        } else {
            // Gives a late install time to appear before asserting that none happened.
            QTest::qWait(50);
            QVERIFY(m_installer->installed.isEmpty());
            QVERIFY(!QFileInfo::exists(folder));
            if (storage == "404" || storage == "reset") {
                QCOMPARE(finished.count(), 0);
                QVERIFY(failed.count() >= 1);
                QVERIFY(!QFileInfo::exists(archive));
            }
            // A download that fails the hash check leaves no archive behind.
            if (storage == "tampered")
                QVERIFY(!QFileInfo::exists(archive));
        }
    }

    // The storage folder must answer only for regular files inside it. Encoded ".." steps, a link
    // pointing outside and a bare folder name must each give 404.
    void storageFolderServesOnlyItsOwnFiles()
    {
        makeFile(m_dir->filePath("storage/KD520/inside.bin"), "inside");
        makeFile(m_dir->filePath("secret.txt"), "outside");
        QVERIFY(QFile::link(m_dir->filePath("secret.txt"), m_dir->filePath("storage/KD520/link.bin")));
        m_storage->setStorageFolder(m_dir->filePath("storage"));
        const auto status = [this](const QString &path) {
            // Files are requested under /web_release_www/ on the storage's base URL.
            QNetworkRequest request(QUrl(m_storage->baseUrl().toString() + "/web_release_www/" + path));
            std::unique_ptr<QNetworkReply> reply(m_manager.get(request));
            QEventLoop wait;
            connect(reply.get(), &QNetworkReply::finished, &wait, &QEventLoop::quit);
            // A local event loop blocks this test until the reply has finished.
            wait.exec();
            return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        };
        QCOMPARE(status("KD520/inside.bin"), 200);
        QCOMPARE(status("..%2Fsecret.txt"), 404);
        QCOMPARE(status("KD520/..%2F..%2Fsecret.txt"), 404);
        QCOMPARE(status("KD520/link.bin"), 404);
        QCOMPARE(status("KD520"), 404);
    }

    void installerRunsWithoutBlocking()
    {
        // The installer runs 300 ms, long enough to check that the event loop keeps turning
        // meanwhile.
        m_installer->runMs = 300;
        DialogCheckDriver dialog(&m_manager);
        dialog.show();
        QList<QString> order;
        connect(m_installer.get(), &DriverInstaller::finished, this, [&] { order << "installer ended"; });
        QTRY_COMPARE(m_installer->installed.size(), 1);
        QVERIFY(m_installer->isRunning());
        QTimer::singleShot(0, this, [&] { order << "timer"; });
        QTRY_COMPARE(order.size(), 2);
        // A zero timer posted after the install started fires before the installer ends, so the
        // install does not block the event loop.
        QCOMPARE(order, (QList<QString> { "timer", "installer ended" }));
    }

    void installerGivenUpAfterItsTime()
    {
        // An install timeout of 100 against an installer running 5000, so the dialog must cancel
        // it exactly once.
        DialogCheckDriver::setTimings(20, 10000, 100);
        m_installer->runMs = 5000;
        DialogCheckDriver dialog(&m_manager);
        dialog.show();
        QTRY_COMPARE(m_installer->installed.size(), 1);
        QTRY_COMPARE(m_installer->cancelled, 1);
        QVERIFY(!m_installer->isRunning());
    }

    void closesAtTheFirstPositiveLook()
    {
        DialogCheckDriver dialog(&m_manager);
        dialog.show();
        // With a 20 ms poll, several negative checks pass in 100 ms, and each one leaves the
        // dialog open.
        QTest::qWait(100);
        QVERIFY(dialog.isVisible());
        m_driverPresent = true;
        // The first positive check closes the dialog and stops the polling.
        QTRY_VERIFY(!dialog.isVisible());
        QVERIFY(!dialog.isPolling());
    }

    void closesAtTheDeadlineAndStopsTheDownload()
    {
        // A slow transfer that cannot end before the deadline.
        FakeCloudService::StoredFile slow;
        slow.content = m_archive;
        // 16 bytes every 50 ms cannot finish the archive inside the 300 deadline set below.
        slow.chunkBytes = 16;
        slow.chunkIntervalMs = 50;
        m_storage->storeFile(kArchivePath, slow);
        DialogCheckDriver::setTimings(20, 300, 30000);
        DialogCheckDriver dialog(&m_manager);
        dialog.show();
        // The .part file appearing shows the transfer had started before the deadline struck.
        QTRY_VERIFY(QFileInfo::exists(downloads() + "/KD520_Mac_Drv_V0.0.2_Installer.bin.part"));
        QTRY_VERIFY(!dialog.isVisible());
        QVERIFY(!dialog.isDownloading());
        QVERIFY(!dialog.isPolling());
        // Closing at the deadline stops the download and deletes its partial file.
        QVERIFY(!QFileInfo::exists(downloads() + "/KD520_Mac_Drv_V0.0.2_Installer.bin.part"));
        // Makes sure the stopped download does not lead to a late install.
        QTest::qWait(200);
        QVERIFY(m_installer->installed.isEmpty());
    }

    void statusTextFollowsTheSystemLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // Only zh_TW and ja_JP have their own text; zh_HK and a bare zh fall back to English.
        QTest::newRow("zh_TW") << "zh_TW" << QStringLiteral("安裝驅動中…");
        QTest::newRow("ja_JP") << "ja_JP" << QStringLiteral("ドライバーをインストールしています…");
        QTest::newRow("zh_HK") << "zh_HK" << QStringLiteral("Installing Driver…");
        QTest::newRow("no country") << "zh" << QStringLiteral("Installing Driver…");
        QTest::newRow("en_US") << "en_US" << QStringLiteral("Installing Driver…");
    }
    void statusTextFollowsTheSystemLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(DialogCheckDriver::getLanguageFile(locale), text);
    }

    void grabDialog()
    {
        // Saves a picture of the dialog mid-download only when this variable names a folder;
        // otherwise the test is skipped.
        const QString dir = qEnvironmentVariable("ORVEL_GRAB_DIR");
        if (dir.isEmpty())
            QSKIP("set ORVEL_GRAB_DIR to save the dialog as a picture");
        FakeCloudService::StoredFile slow;
        slow.content = m_archive;
        // About a third of the archive per 300 ms chunk, so the picture is taken with the progress
        // somewhere between 0 and 100.
        slow.chunkBytes = qMax(1, m_archive.size() / 3);
        slow.chunkIntervalMs = 300;
        m_storage->storeFile(kArchivePath, slow);
        DialogCheckDriver dialog(&m_manager);
        dialog.show();
        QTRY_VERIFY(dialog.percent() > 0);
        dialog.grab().save(dir + "/driver_dialog.png");
    }
};

QTEST_MAIN(DriverDialogTest)
#include "tst_driverdialog.moc"
