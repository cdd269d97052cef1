// The update list, the download dialog and the network notices.
#include "UiTestSupport.h"

#include "emulator/FakeHttpServer.h"
#include "platform/RecordingDesktopOpener.h"
#include "ui/ModalRunner.h"
#include "ui/cloud/DialogDeviceUpgrade.h"
#include "ui/cloud/DialogDownloadManager.h"
#include "ui/cloud/DialogInternetError.h"
#include "ui/cloud/DialogLatestVerMessage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

namespace {
// Builds one update entry. The tests use type 1 for application, 2 for firmware and 3 for driver
// entries. The name is derived from the version, and url, notes and sha256 are optional.
AudioMixer::SoftwareInfo entry(int type, const QString &version, const QString &url = QString(),
    const QString &notes = QString(), const QString &sha = QString())
{
    AudioMixer::SoftwareInfo info;
    info.type = type;
    info.version = version;
    info.name = QStringLiteral("Item %1").arg(version);
    info.downloadGlobal = url;
    info.description = notes;
    info.sha256 = sha;
    return info;
}

// Sends one mouse event of the given type straight to w. The button is always LeftButton and
// buttons is the held state, so a MouseMove with LeftButton held reads as a drag.
void press(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}
} // namespace

class UpdateDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestHome> m_home;
    // One temporary folder serves the whole run; init empties it before each test.
    QTemporaryDir m_downloads;
    // Created in init and deleted in cleanup, so each test gets a fresh server and request counts
    // start at zero.
    FakeHttpServer *m_server = nullptr;
    // These are the bytes every file route serves: 300 KiB of 'F'.
    QByteArray m_package;

    // Returns the lowercase hex SHA-256, the form passed to the dialogs as a published hash.
    QString sha(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }
    // Returns the URL of name under the server's /files/ route.
    QUrl fileUrl(const QString &name) { return QUrl(m_server->baseUrl().toString() + "/files/" + name); }

private slots:
    void init()
    {
        m_home = std::make_unique<UiTestHome>();
        m_server = new FakeHttpServer(this);
        QVERIFY(m_server->listen());
        m_package = QByteArray(300 * 1024, 'F');
        // Handles every /files/<name> request. missing.bin gets a 404 and any other name gets the
        // whole package at once. slow.bin gets the same bytes streamed 4096 at a time every 50 ms,
        // which is 300 * 1024 / 4096 = 75 chunks or about 3.75 s, so a download can be watched and
        // cancelled midway.
        m_server->addRoute("file", "GET", "/files/([^/]+)", [this](const FakeHttpRequest &request) {
            if (request.captures.value(0) == QLatin1String("missing.bin"))
                return FakeHttpResponse::text("no", 404);
            FakeHttpResponse response = FakeHttpResponse::text(m_package, 200, "application/octet-stream");
            if (request.captures.value(0) == QLatin1String("slow.bin")) {
                response.body.clear();
                response.streamLength = m_package.size();
                response.stream = [this](qint64 offset, qint64 max) { return m_package.mid(offset, max); };
                response.chunkBytes = 4096;
                response.chunkIntervalMs = 50;
            }
            return response;
        });
        // Removing and recreating the folder clears files left by an earlier test, which the
        // existing-file shortcut would otherwise pick up.
        QDir(m_downloads.path()).removeRecursively();
        QDir().mkpath(m_downloads.path());
        // Downloads go into that folder and start without delay, so tests need not wait out a
        // timer.
        DialogDownloadManager::setDownloadFolder(m_downloads.path());
        DialogDownloadManager::setStartDelay(0);
    }
    void cleanup()
    {
        delete m_server;
        m_server = nullptr;
        m_home.reset();
        // Drops any opener a test installed, so later tests use the default one.
        DesktopOpener::setInstance(nullptr);
    }

    void versionText_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("later");
        QTest::newRow("last part higher") << "1.4.9.14"
                                          << "1.4.9.13" << true;
        QTest::newRow("equal") << "1.4.9.13"
                               << "1.4.9.13" << false;
        QTest::newRow("part counts differ") << "1.0.0.32"
                                            << "1.0.31" << false;
        QTest::newRow("walk ends at first difference") << "1.0.5"
                                                       << "2.0.1" << false;
        QTest::newRow("installed unknown") << "9.9.9.9"
                                           << "0.0.0.0" << false;
        QTest::newRow("offered zero") << "0.0.0.0"
                                      << "0.0.0.0" << false;
    }
    void versionText()
    {
        QFETCH(QString, offered);
        QFETCH(QString, installed);
        QFETCH(bool, later);
        QCOMPARE(DialogDeviceUpgrade::isVersionTextLater(offered, installed), later);
    }

    void rowsOnlyForNewerEntriesWithTheirPosition()
    {
        DialogDeviceUpgrade list;
        list.setCurrentSoftwareVersion("1.0.0.31");
        list.setCurrentFirmwareVersion("1.2.0.0");
        list.setupUpgrade(
            { entry(1, "1.0.0.30", "", "old app"), entry(2, "1.3.0.0", fileUrl("b.bin").toString(), "fw notes"),
                entry(4, "9.0.0.0"), entry(3, "0.0.3.0", "", "driver") });
        auto *rows = list.findChild<QListWidget *>("listWidgetDevicesList");
        QCOMPARE(rows->count(), 1);
        QCOMPARE(rows->currentRow(), 0);
        QCOMPARE(list.findChild<QPlainTextEdit *>("txtUpdateInfo")->toPlainText(), QStringLiteral("fw notes"));
        auto *cell = rows->itemWidget(rows->item(0));
        list.move(40, 30);
        list.show();
        QString opened;
        QPoint openedAt;
        // The answerer records which file the download dialog would write and where the dialog
        // opened, then rejects it so that click() returns.
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
            if (auto *download = qobject_cast<DialogDownloadManager *>(d))
                opened = QFileInfo(download->targetPath()).fileName();
            openedAt = d->frameGeometry().center();
            d->reject();
        });
        cell->findChild<QPushButton *>("btnDownload")->click();
        QCOMPARE(opened, QStringLiteral("b.bin"));
        // Over the list it was opened from.
        QCOMPARE(openedAt, list.frameGeometry().center());

        // Disabling covers the row widgets and the later button; enabling again restores the row.
        list.setUpgradeDialogButtonDisable(true);
        QVERIFY(!cell->isEnabled());
        QVERIFY(!list.findChild<QPushButton *>("btnUpgradeLater")->isEnabled());
        list.setUpgradeDialogButtonDisable(false);
        QVERIFY(cell->isEnabled());
    }

    void noRowsWhenNothingIsNewer()
    {
        DialogDeviceUpgrade list;
        list.setCurrentSoftwareVersion("1.0.0.31");
        // An equal version, a version with a different part count, and a firmware entry with no
        // installed firmware set all give no row, so there is no current row either.
        list.setupUpgrade({ entry(1, "1.0.0.31"), entry(1, "1.0.32"), entry(2, "2.0.0.0") });
        auto *rows = list.findChild<QListWidget *>("listWidgetDevicesList");
        QCOMPARE(rows->count(), 0);
        QCOMPARE(rows->currentRow(), -1);
    }

    void notesFollowTheCurrentRow()
    {
        DialogDeviceUpgrade list;
        list.setCurrentSoftwareVersion("1.0.0.1");
        list.setCurrentDriverVersion("0.0.1.0");
        list.setupUpgrade({ entry(1, "1.0.0.2", "", "app notes"), entry(3, "0.0.2.0", "", "driver notes") });
        auto *rows = list.findChild<QListWidget *>("listWidgetDevicesList");
        // Row 1 is the driver entry, and its notes replace the application's.
        rows->setCurrentRow(1);
        QCOMPARE(list.findChild<QPlainTextEdit *>("txtUpdateInfo")->toPlainText(), QStringLiteral("driver notes"));
    }

    void firmwareDownloadIsPassedOnOnlyWhenVerified_data()
    {
        QTest::addColumn<bool>("publishedHashMatches");
        QTest::addColumn<bool>("hashPublished");
        QTest::newRow("matching hash") << true << true;
        QTest::newRow("mismatching hash") << false << true;
        QTest::newRow("no hash published") << true << false;
    }
    void firmwareDownloadIsPassedOnOnlyWhenVerified()
    {
        QFETCH(bool, publishedHashMatches);
        QFETCH(bool, hashPublished);
        // Per row, the published hash is empty, the package's own, or that of other bytes.
        const QString hash = !hashPublished ? QString() : publishedHashMatches ? sha(m_package) : sha("other");
        DialogDeviceUpgrade list;
        list.setCurrentFirmwareVersion("1.0.0.0");
        list.setupUpgrade({ entry(2, "1.0.0.1", fileUrl("fw.bin").toString(), "", hash) });
        QSignalSpy passed(&list, &DialogDeviceUpgrade::eventDidDispatch);
        QStringList notices;
        // Both kinds of dialog pass through this one answerer. The download is answered once it
        // has finished or a notice has come up. Meanwhile QTRY_VERIFY spins the event loop, which
        // lets the download run and lets this same callback answer nested notices and record their
        // titles.
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
            if (auto *download = qobject_cast<DialogDownloadManager *>(d)) {
                QTRY_VERIFY(download->isDownloaded() || !notices.isEmpty());
                if (download->isDownloaded()) {
                    QCOMPARE(download->percent(), 100);
                    QCOMPARE(download->statusText(), QStringLiteral("LAB_DOWNLOAD_FIN"));
                    QCOMPARE(download->buttonText(), QStringLiteral("LAB_UPDATE"));
                }
                download->findChild<QPushButton *>("btnOk")->click();
                return;
            }
            if (auto *error = qobject_cast<DialogInternetError *>(d))
                notices.append(error->title());
            d->reject();
        });
        auto *rows = list.findChild<QListWidget *>("listWidgetDevicesList");
        rows->itemWidget(rows->item(0))->findChild<QPushButton *>("btnDownload")->click();
        const QString target = QDir(m_downloads.path()).absoluteFilePath("fw.bin");
        // A verified firmware file is passed on once through eventDidDispatch as (list, 4, full
        // target path), and no notice appears.
        if (publishedHashMatches && hashPublished) {
            QCOMPARE(passed.count(), 1);
            QCOMPARE(passed.at(0).at(0).value<QObject *>(), &list);
            QCOMPARE(passed.at(0).at(1).toInt(), 4);
            QCOMPARE(passed.at(0).at(2).toString(), target);
            QVERIFY(notices.isEmpty());
        } else {
            QCOMPARE(passed.count(), 0);
            QCOMPARE(notices.size(), 1);
            // A mismatch gives the no-response notice and removes the file. With no hash, the file
            // is kept but the update-failed notice shows. Either way, nothing is passed on.
            QCOMPARE(notices.first(),
                hashPublished ? QStringLiteral("LAB_NETWORK_OR_SERVER_UNRESPONSIVE")
                              : QStringLiteral("LAB_TITLE_UPDATE_FAIL"));
            QCOMPARE(QFileInfo::exists(target), !hashPublished);
        }
    }

    void otherKindsOpenTheDownloadsFolder()
    {
        // The recording opener stands in for the desktop during this test; cleanup removes it.
        auto opener = std::make_shared<RecordingDesktopOpener>();
        DesktopOpener::setInstance(opener);
        DialogDownloadManager download(nullptr, DialogDownloadManager::DRIVER, fileUrl("drv.pkg"), QUrl());
        QSignalSpy passed(&download, &DialogDownloadManager::eventDidDispatch);
        QTRY_VERIFY(download.isDownloaded());
        QCOMPARE(download.buttonText(), QStringLiteral("LAB_OPENFILE"));
        download.findChild<QPushButton *>("btnOk")->click();
        // For a driver, Ok opens the downloads folder instead of passing the file on.
        QCOMPARE(opener->opened, QList<QUrl> { QUrl::fromLocalFile(m_downloads.path()) });
        QCOMPARE(passed.count(), 0);
    }

    void refusedDownloadShowsTheNoResponseNotice()
    {
        QStringList notices;
        // The answerer is armed before the dialog is built, because the 404 can raise the notice
        // as soon as the download starts. The notice is the only dialog expected here.
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
            notices.append(static_cast<DialogInternetError *>(d)->title());
            d->reject();
        });
        DialogDownloadManager download(nullptr, DialogDownloadManager::FIRMWARE, fileUrl("missing.bin"), QUrl());
        QTRY_COMPARE(notices, QStringList { "LAB_NETWORK_OR_SERVER_UNRESPONSIVE" });
        // After the failure the dialog offers Cancel and hides its retry button.
        QVERIFY(!download.isDownloaded());
        QCOMPARE(download.buttonText(), QStringLiteral("LAB_CANCEL"));
        QVERIFY(download.findChild<QPushButton *>("btnRefresh")->isHidden());
    }

    void progressFollowsAndCancelDropsThePartFile()
    {
        DialogDownloadManager download(nullptr, DialogDownloadManager::FIRMWARE, fileUrl("slow.bin"), QUrl());
        download.show();
        // Waiting for some progress lands in mid-stream. While the download runs, the status shows
        // "done / total" and the bytes go to a .part file beside the target.
        QTRY_VERIFY(download.percent() > 0);
        QVERIFY(download.statusText().contains(" / "));
        QVERIFY(QFileInfo::exists(m_downloads.path() + "/slow.bin.part"));
        // Pressing Ok while downloading cancels: the dialog hides, and neither the part file nor
        // the finished file remains.
        download.findChild<QPushButton *>("btnOk")->click();
        QVERIFY(!download.isVisible());
        QVERIFY(!QFileInfo::exists(m_downloads.path() + "/slow.bin.part"));
        QVERIFY(!QFileInfo::exists(m_downloads.path() + "/slow.bin"));
    }

    void existingFileShortcut_data()
    {
        QTest::addColumn<QString>("existing"); // what lies at the target name
        QTest::addColumn<bool>("immediate");
        QTest::newRow("complete file") << "file" << true;
        QTest::newRow("dmg twin") << "twin" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("empty file") << "empty" << false;
        QTest::newRow("file with another hash") << "other" << false;
    }
    void existingFileShortcut()
    {
        QFETCH(QString, existing);
        QFETCH(bool, immediate);
        // A download that cannot replace a folder fails with the notice; answer it.
        ModalRunner::ScopedDialogAnswerer answer([](QDialog *d) { d->reject(); });
        // The twin row asks for pkg.zip while pkg.dmg lies in the folder, and it still counts as
        // already downloaded.
        const QString name = existing == "twin" ? "pkg.zip" : "pkg.bin";
        const QString path = m_downloads.path() + "/" + (existing == "twin" ? "pkg.dmg" : "pkg.bin");
        if (existing == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            // The QFile closes at the end of this block, so its bytes are on disk before the
            // dialog looks for them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (existing != "empty")
                file.write(existing == "other" ? QByteArray("changed") : m_package);
        }
        // With a published hash equal to the package's, a complete matching file is used at once
        // at 100 % and the server is never asked. A folder, an empty file or different contents
        // each lead to one real request.
        DialogDownloadManager download(
            nullptr, DialogDownloadManager::APPLICATION, fileUrl(name), QUrl(), sha(m_package));
        QCOMPARE(download.isDownloaded(), immediate);
        QCOMPARE(download.percent(), immediate ? 100 : 0);
        if (immediate) {
            QCOMPARE(m_server->requestCount("file"), 0);
        } else {
            QTRY_COMPARE(m_server->requestCount("file"), 1);
        }
    }

    void noticesPagesAndDragging()
    {
        // A new notice opens on the no-response page.
        DialogInternetError error;
        QCOMPARE(error.title(), QStringLiteral("LAB_NETWORK_OR_SERVER_UNRESPONSIVE"));
        QCOMPARE(error.currentPage()->objectName(), QStringLiteral("pageNoResponse"));
        error.move(200, 200);
        error.show();
        error.change2InternetInteruptPage();
        QCOMPARE(error.title(), QStringLiteral("LAB_TITLE_UPDATE_FAIL"));
        QCOMPARE(error.currentPage()->findChild<QLabel *>("label_10")->text(), error.title());
        // Switching pages leaves the window where it was.
        QCOMPARE(error.pos(), QPoint(200, 200));
        // A drag begun outside the header moves nothing; one begun inside moves it.
        press(&error, QEvent::MouseButtonPress, QPoint(100, 150), Qt::LeftButton);
        press(&error, QEvent::MouseMove, QPoint(120, 20), Qt::LeftButton);
        QCOMPARE(error.pos(), QPoint(200, 200));
        press(&error, QEvent::MouseButtonPress, QPoint(100, 20), Qt::LeftButton);
        press(&error, QEvent::MouseMove, QPoint(110, 25), Qt::LeftButton);
        QCOMPARE(error.pos(), QPoint(210, 205));

        // Each notice shows its warning picture.
        for (const char *name : { "label", "label_2", "label_3" }) {
            const QLabel *picture = error.findChild<QLabel *>(name);
            QVERIFY2(picture && !picture->pixmap(Qt::ReturnByValue).isNull(), name);
        }

        DialogLatestVerMessage latest;
        const QLabel *info = latest.findChild<QLabel *>("imgInfo");
        QVERIFY(info && info->styleSheet().contains(":/images/img_warning_infor_48.png"));
        QVERIFY(!QPixmap(":/images/img_warning_infor_48.png").isNull());
        latest.move(300, 300);
        latest.show();
        // The same kind of drag, begun at y 20, does not move the latest-version notice.
        press(&latest, QEvent::MouseButtonPress, QPoint(100, 20), Qt::LeftButton);
        press(&latest, QEvent::MouseMove, QPoint(140, 40), Qt::LeftButton);
        QCOMPARE(latest.pos(), QPoint(300, 300));

        // Run modally and answered by clicking its first push button, each notice must return
        // Rejected.
        for (QDialog *d : { static_cast<QDialog *>(&error), static_cast<QDialog *>(&latest) }) {
            int result = -1;
            ModalRunner::ScopedDialogAnswerer answer([](QDialog *shown) {
                const QList<QPushButton *> buttons = shown->findChildren<QPushButton *>();
                buttons.first()->click();
            });
            result = ModalRunner::exec(d);
            QCOMPARE(result, int(QDialog::Rejected));
        }
    }

    void grabNotices()
    {
        // Saving pictures is opt-in: without the environment variable the test is skipped.
        const QString dir = qEnvironmentVariable("ORVEL_GRAB_DIR");
        if (dir.isEmpty())
            QSKIP("set ORVEL_GRAB_DIR to save the dialogs as pictures");
        // Installing the English translation makes the dialogs show translated text in place of
        // their LAB_ keys.
        QTranslator english;
        QVERIFY(english.load(":/languages/language_en_US.qm"));
        QCoreApplication::installTranslator(&english);
        DialogDeviceUpgrade list;
        list.setCurrentFirmwareVersion("1.0.0.0");
        list.setCurrentSoftwareVersion("1.0.0.31");
        list.setupUpgrade({ entry(2, "1.0.0.1", "", "Firmware 1.0.0.1\n- steadier knobs\n- faster screen"),
            entry(1, "1.0.0.32", "", "Application 1.0.0.32") });
        list.show();
        // A short wait lets pending layout and paint events run before the grab.
        QTest::qWait(50);
        list.grab().save(dir + "/update_list.png");
        // A file is written at the download's target name before the dialog is built, so the
        // dialog finds it already there.
        QFile file(m_downloads.path() + "/done.bin");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        DialogDownloadManager download(nullptr, DialogDownloadManager::FIRMWARE, fileUrl("done.bin"), QUrl());
        download.show();
        download.grab().save(dir + "/download_done.png");
        DialogInternetError error;
        error.show();
        error.grab().save(dir + "/notice_no_response.png");
        error.change2InternetInteruptPage();
        error.grab().save(dir + "/notice_update_failed.png");
        DialogLatestVerMessage latest;
        latest.show();
        latest.grab().save(dir + "/notice_latest.png");
    }
};

QTEST_MAIN(UpdateDialogsTest)
#include "tst_updatedialogs.moc"
