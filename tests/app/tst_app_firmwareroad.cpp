// The firmware road as the running application has it: a firmware download in the update
// list travels up as code 4 to the window controller, which opens the firmware dialog and
// disables the list; the upgrade of the emulated console then drives the dialog, the
// loading pages, the clean-up and the restart, and a failure the failure page.
#include "../device/DeviceBench.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/FolderCompressor.h"
#include "device/KdDeviceInterface.h"
#include "emulator/FakeCloudService.h"
#include "platform/RecordingAppLauncher.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/ModalRunner.h"
#include "ui/cloud/DialogDeviceUpgrade.h"
#include "ui/cloud/DialogDownloadManager.h"
#include "ui/cloud/DialogFirmwareUpgrade.h"
#include "ui/cloud/WidgetLoading.h"
#include "ui/settings/WidgetAppSetting.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
void makeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Waits in a nested event loop of its own: unlike QTest's waits it leaves objects that
// the code below on the stack released with deleteLater alone.
bool spin(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(10);
    if (!done())
        loop.exec();
    return done();
}

QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + (i >> 8)) & 0xff);
    return bytes;
}
} // namespace

class TestFirmwareRoad : public QObject {
    Q_OBJECT
public:
    explicit TestFirmwareRoad(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void updateListPassesTheFirmwareUp();
    void failedUpgradeShowsTheFailurePage();
    void upgradeOfTheEmulatedConsole();
    void cleanupTestCase();

private:
    WidgetAppSetting *window() const
    {
        return qobject_cast<WidgetAppSetting *>(m_app->uiController()->widgetAppSetting());
    }
    WidgetLoading *loading() const { return qobject_cast<WidgetLoading *>(m_app->uiController()->widgetLoading()); }
    void attachConsole();
    // Code 4 as the update list passes it up: the dialog opens and the upgrade starts.
    DialogFirmwareUpgrade *startUpgrade();

    MainController *m_app;
    QTemporaryDir m_dir;
    std::unique_ptr<DeviceBench> m_bench;
    RecordingAppLauncher m_launcher;
    QString m_package;
};

void TestFirmwareRoad::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    AppLauncher::setInstance(&m_launcher);
    for (const int code : { 129, 100, 125, 126, 127, 128 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(window());

    // The image the application ships, as a package of one controller image: 100 or 200
    // pages, so the progress passes 95 exactly.
    const QString source = m_dir.filePath("package");
    makeFile(source + "/MCU_fw.bin", pattern(51199));
    makeFile(source + "/Version.txt", "2.0.0.9\n");
    m_package = m_dir.filePath("Resources/OrvelFW.bin");
    QDir().mkpath(m_dir.filePath("Resources"));
    QVERIFY(FolderCompressor().compressFolder(source, m_package));
    MainController::setFirmwareSource(m_package);
}

void TestFirmwareRoad::updateListPassesTheFirmwareUp()
{
    // The update check against the fake storage: one firmware item, newer than the console's.
    FakeCloudService service;
    QVERIFY(service.listen());
    const QByteArray firmware = pattern(4096);
    service.storeFile("KD520/KD520_FW_2.0.0.9.bin", firmware);
    service.storeFile("probe", "ok");
    const QString sha = QCryptographicHash::hash(firmware, QCryptographicHash::Sha256).toHex();
    const QJsonArray items { QJsonObject { { "p_category_s", "20" }, { "version", "2.0.0.9" }, { "os", "7" },
        { "country", "global" }, { "description", "Steadier knobs." },
        { "download_global", service.storageUrl("KD520/KD520_FW_2.0.0.9.bin").toString() },
        { "download_ftp", service.storageUrl("mirror/KD520_FW_2.0.0.9.bin").toString() }, { "show_download", "1" },
        { "type_os", "2" }, { "teach_url", "" }, { "show_beta", "0" }, { "sha256", sha } } };
    service.setSoftwareItems(items);
    CommonSettingController::getInstance()->setSoftwareInfoUrl(service.baseUrl().toString());
    QTemporaryDir downloads;
    DialogDownloadManager::setDownloadFolder(downloads.path());
    DialogDownloadManager::setStartDelay(0);

    WidgetAppSetting *settings = window();
    settings->setFirmwareVersion("2.0.0.8");
    settings->setProbeUrl(service.storageUrl("probe"));
    settings->eventReceived(settings, WidgetAppSetting::CodeSoftwareInfo,
        QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact)));

    QSignalSpy passedOn(m_app->uiController(), &UiController::eventDidDispatch);
    bool listSeen = false;
    QStringList others;
    bool dialogOpened = false;
    bool listDisabled = false;
    bool listEnabledAgain = false;
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *shown) {
        if (auto *download = qobject_cast<DialogDownloadManager *>(shown)) {
            QVERIFY(spin([download] { return download->isDownloaded(); }));
            download->findChild<QPushButton *>("btnOk")->click(); // "Update"
            return;
        }
        auto *list = qobject_cast<DialogDeviceUpgrade *>(shown);
        if (!list) {
            others << shown->metaObject()->className();
            shown->reject();
            return;
        }
        listSeen = true;
        QCOMPARE(settings->getUpgradeDialog(), list);
        auto *rows = list->findChild<QListWidget *>("listWidgetDevicesList");
        QCOMPARE(rows->count(), 1);
        QPushButton *later = list->findChild<QPushButton *>("btnUpgradeLater");
        rows->itemWidget(rows->item(0))->findChild<QPushButton *>("btnDownload")->click();

        DialogFirmwareUpgrade *dialog = m_app->uiController()->getDialogFirmwareUpgrade();
        dialogOpened = dialog && dialog->parent() == list && dialog->isVisible()
            && dialog->currentPage()->objectName() == QLatin1String("pageBurning");
        listDisabled = !later->isEnabled() && !rows->itemWidget(rows->item(0))->isEnabled();
        // Escape on the firmware dialog closes it through code 5: the list is usable again.
        if (dialog) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(dialog, &escape);
        }
        listEnabledAgain = later->isEnabled() && !m_app->uiController()->getDialogFirmwareUpgrade();
        later->click();
    });
    QTest::mouseClick(settings->findChild<QPushButton *>("btnClose_5"), Qt::LeftButton);
    QTRY_VERIFY2(listSeen, qPrintable(others.join(' ')));
    QVERIFY(dialogOpened);
    QVERIFY(listDisabled);
    QVERIFY(listEnabledAgain);
    // The window controller passed the download on as the start of an upgrade.
    bool started = false;
    for (const QList<QVariant> &event : passedOn)
        started |= event.at(1).toInt() == EVENT_START_FW_UPGRADE
            && event.at(2).toString() == downloads.path() + "/KD520_FW_2.0.0.9.bin";
    QVERIFY(started);
    DialogDownloadManager::setDownloadFolder(QString());
}

void TestFirmwareRoad::attachConsole()
{
    if (m_bench)
        return;
    m_bench = std::make_unique<DeviceBench>();
    QCOMPARE(m_bench->initResult, 0);
    m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
}

DialogFirmwareUpgrade *TestFirmwareRoad::startUpgrade()
{
    m_app->uiController()->eventReceived(window(), EVENT_FW_FILE_DOWNLOADED, m_dir.filePath("downloaded.bin"));
    return m_app->uiController()->getDialogFirmwareUpgrade();
}

void TestFirmwareRoad::failedUpgradeShowsTheFailurePage()
{
    attachConsole();
    m_bench->console.firmware().setNuc100ChecksumError(true);
    DialogFirmwareUpgrade *dialog = startUpgrade();
    QVERIFY(dialog);
    QCOMPARE(m_app->uiController()->currentPageId(), int(UiController::PAGE_FW_INSTALLING));
    QTRY_COMPARE_WITH_TIMEOUT(m_app->uiController()->currentPageId(), int(UiController::PAGE_FW_FAILED), 15000);
    QCOMPARE(dialog->currentPage()->objectName(), QStringLiteral("pageFailed"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("LAB_OK"));

    // "Try Again" on the failure page: the loading page, waiting for the console.
    QWidget *failure = m_app->uiController()->widgetUpgradeFirmwareFail();
    QVERIFY(failure);
    failure->findChild<QPushButton *>("btnRetry")->click();
    QCOMPARE(m_app->uiController()->currentPageId(), int(UiController::PAGE_LOADING));

    // OK on the failed page releases the dialog.
    dialog->confirmButton()->click();
    QTRY_VERIFY(!m_app->uiController()->getDialogFirmwareUpgrade());
    m_bench->console.firmware().setNuc100ChecksumError(false);
}

void TestFirmwareRoad::upgradeOfTheEmulatedConsole()
{
    attachConsole();
    QSignalSpy passedOn(m_app->uiController(), &UiController::eventDidDispatch);
    // The log says why the run ended.
    QTest::ignoreMessage(QtInfoMsg, "[MainController] closing: restart after a firmware update");
    DialogFirmwareUpgrade *dialog = startUpgrade();
    QVERIFY(dialog);
    QCOMPARE(dialog->currentPage()->objectName(), QStringLiteral("pageBurning"));
    QList<int> percents;
    connect(m_app->deviceInterface(), &KdDeviceInterface::upgradeProgress, this, [&](int p) { percents << p; });

    // The finished page: the dialog reached 100 and asked for the clean-up (802).
    QTRY_VERIFY_WITH_TIMEOUT(dialog->currentPage()->objectName() == QLatin1String("pageFinished"), 15000);
    QVERIFY(percents.contains(95));
    QCOMPARE(percents.last(), 100);
    QCOMPARE(dialog->progressText(), QStringLiteral("100%"));
    QCOMPARE(loading()->progress(), 100);
    QVERIFY(loading()->isProgressShown());
    QCOMPARE(m_app->uiController()->currentPageId(), int(UiController::PAGE_FW_DONE));
    QString cleaned;
    for (const QList<QVariant> &event : passedOn)
        if (event.at(1).toInt() == EVENT_TYPE_FW_UPDATE_DONE)
            cleaned = event.at(2).toString();
    QCOMPARE(cleaned, MainController::firmwareWorkingCopyPath());
    QVERIFY(!QFileInfo::exists(cleaned));
    QVERIFY(!QFileInfo::exists(KdDeviceInterface::unpackFolderOf(cleaned)));
    // The console holds the new image.
    QCOMPARE(m_bench->console.firmware().nuc100Flash(0, 1024), pattern(51199).left(1024));

    // Code 6 restarted the application: a new process of the same program.
    QTRY_COMPARE(m_launcher.started.size(), 1);
    QCOMPARE(m_launcher.started.first().first, QCoreApplication::applicationFilePath());
    // This was the second upgrade on the same console: its progress was followed once, so
    // the end of it restarts once.
    QTest::qWait(100);
    QCOMPARE(m_launcher.started.size(), 1);
}

void TestFirmwareRoad::cleanupTestCase()
{
    m_app->closeDevice();
    m_bench.reset();
    AppLauncher::setInstance(nullptr);
    MainController::setFirmwareSource(QString());
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MainController app(argc, argv, QStringLiteral("tst_app_firmwareroad-%1").arg(QCoreApplication::applicationPid()));
    TestFirmwareRoad test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_firmwareroad.moc"
