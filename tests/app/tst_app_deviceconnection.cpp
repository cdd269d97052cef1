// The console's connection seen from the application: which version read starts an upgrade,
// that an arrival or another console's departure leaves the working console alone, and that
// an unplug or a wake during the settings push neither crashes nor pushes twice, and that a
// console too old for this build, which carries no firmware image, is used as it is.
#include "../device/DeviceBench.h"
#include "../pluginhost/TestPlugin.h"
#include "NoticeWindows.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "cloud/DelegateGoogleAnalytics.h"
#include "device/KdDeviceInterface.h"
#include "device/KdStrings.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "profiles/KdProfileController.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString kHotkey = KdPluginCategory::kSystemHotkey;

// The console's version reply: twelve component bytes, the four-part main version, one extra
// byte and the touch version.
QByteArray versionBytes(const QByteArray &main, int touch)
{
    return QByteArray::fromHex("010002050100010201000007") + main + QByteArray(1, '\0') + QByteArray(1, char(touch));
}

} // namespace

class TestDeviceConnection : public QObject {
    Q_OBJECT
public:
    explicit TestDeviceConnection(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void versionReadsDecideTheUpgrade_data();
    void versionReadsDecideTheUpgrade();
    void windowAndPlugin();
    void arrivalWhileOpenKeepsTheConsole();
    void anotherConsoleLeavingKeepsTheConsole();
    void unplugDuringTheSettingsPush();
    void wakeDuringTheSettingsPushIsRefused();
    void oldFirmwareWithoutAnImageKeepsTheConsole();
    // Last: the upgrade count stays for the rest of the process.
    void consoleMissingAfterASecondUpgradeWaitsForIt();
    void cleanup();

private:
    // An emulated console reporting the given versions, opened and handed to the application.
    void attach(const QByteArray &main = QByteArray::fromHex("0104090e"), int touch = 165);
    int count(int code) const { return m_codes.count(code); }

    MainController *m_app;
    QTemporaryDir m_dir;
    KdOrvelPluginSystem m_host;
    QVector<QPointer<TestPlugin>> m_made;
    std::unique_ptr<DeviceBench> m_bench;
    QList<int> m_codes;
    QString m_image;
};

void TestDeviceConnection::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    m_host.init();
    QVERIFY(m_host.registerPluginClass(kHotkey, [this](const QString &) {
        auto plugin = std::make_unique<TestPlugin>();
        m_made.append(plugin.get());
        return std::unique_ptr<KDPlugin>(std::move(plugin));
    }));
    m_app->setPluginHost(&m_host);
    m_app->setSettingsPushWaitMs(300);
    // An image to upgrade from, as an installed application has; it holds no real package.
    m_image = m_dir.filePath("Resources/OrvelFW.bin");
    QVERIFY(QDir().mkpath(m_dir.filePath("Resources")));
    QFile image(m_image);
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write("not a firmware package");
    image.close();
    MainController::setFirmwareSource(m_image);
    // No window yet: the application's own codes are only recorded, an upgrade is not started.
    for (const int code : { 129, 125, 128 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->profileController());
    connect(m_app, &MainController::eventDidDispatch, this, [this](QObject *, int code) { m_codes << code; });
}

void TestDeviceConnection::attach(const QByteArray &main, int touch)
{
    m_bench = std::make_unique<DeviceBench>();
    QCOMPARE(m_bench->initResult, 0);
    m_bench->console.settings().setVersionBytes(versionBytes(main, touch));
    m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("console-1"));
    QVERIFY(m_app->isDeviceOpened());
    m_codes.clear();
}

void TestDeviceConnection::cleanup()
{
    if (m_app->core())
        m_app->closeDevice();
    m_bench.reset();
}

void TestDeviceConnection::versionReadsDecideTheUpgrade_data()
{
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<int>("touch");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<bool>("upgrade");
    QTest::newRow("1.4.9.13 upgrades") << QByteArray::fromHex("0104090d") << 200 << false << true;
    QTest::newRow("1.4.9.14 touch 165 runs") << QByteArray::fromHex("0104090e") << 165 << false << false;
    QTest::newRow("1.4.9.14 touch 164 upgrades") << QByteArray::fromHex("0104090e") << 164 << false << true;
    // A console that cannot be read is not taken for an old one.
    QTest::newRow("old but unreadable runs") << QByteArray::fromHex("01000003") << 100 << true << false;
}

void TestDeviceConnection::versionReadsDecideTheUpgrade()
{
    QFETCH(QByteArray, main);
    QFETCH(int, touch);
    QFETCH(bool, unreadable);
    QFETCH(bool, upgrade);
    attach(main, touch);
    if (unreadable)
        m_bench->console.failNextFeatureReads(1000);
    m_app->eventReceived(m_app, DEVICE_EVENT_DEVICE_CONNECTED, QVariant(0));
    m_bench->console.failNextFeatureReads(0);
    QCOMPARE(count(EVENT_START_FW_UPGRADE), upgrade ? 1 : 0);
    // Without an upgrade the stored lights are pushed: function keys, surround, volume.
    QCOMPARE(count(EVENT_SET_LED), upgrade ? 0 : 3);
    // Usage statistics count this console by its serial number, hashed.
    if (!unreadable) {
        QString serial;
        QCOMPARE(m_app->core()->getN9h26SerialNumber(serial), 0);
        QVERIFY(!serial.isEmpty());
        QTRY_COMPARE(DelegateGoogleAnalytics::getInstance()->clientId(),
            QString::fromLatin1(QCryptographicHash::hash(serial.toUtf8(), QCryptographicHash::Md5).toHex()));
    }
}

void TestDeviceConnection::windowAndPlugin()
{
    m_app->eventReceived(m_app, 100, QVariant(0));
    m_app->eventReceived(m_app, 127, QVariant(0));
    QVERIFY(m_app->uiController());
    QJsonObject reply;
    m_app->profileController()->executeTask(
        PluginTaskCommand().createPlugin("", kHotkey, "hotkey", "widget", 2, 1, 1), reply);
    QVERIFY(reply.contains("success"));
    QVERIFY(!m_made.isEmpty());
}

void TestDeviceConnection::arrivalWhileOpenKeepsTheConsole()
{
    attach();
    KdSdk::KdCore *core = m_app->core();
    KdDeviceInterface *device = m_app->deviceInterface();
    m_app->eventReceived(m_app, EVENT_TRY_OPEN_DEVICE, QVariant(0));
    m_app->tryOpenDevice();
    QTest::qWait(50);
    QCOMPARE(m_app->core(), core);
    QCOMPARE(m_app->deviceInterface(), device);
    QVERIFY(m_app->isDeviceOpened());
}

void TestDeviceConnection::anotherConsoleLeavingKeepsTheConsole()
{
    attach();
    KdSdk::KdCore *core = m_app->core();
    TestPlugin *plugin = m_made.last();
    plugin->events.clear();
    m_app->onDeviceLeftWithId(QStringLiteral("console-2"));
    QCOMPARE(m_app->core(), core);
    QVERIFY(m_app->isDeviceOpened());
    QVERIFY(plugin->events.isEmpty());

    // Its own departure tears down, tells the plug-ins and asks to connect the console.
    m_app->onDeviceLeftWithId(QStringLiteral("CONSOLE-1"));
    QVERIFY(!m_app->isDeviceOpened());
    QVERIFY(!m_app->core());
    QVERIFY(!m_app->deviceInterface());
    QCOMPARE(m_app->uiController()->currentPageId(), int(UiController::PAGE_ORVEL_INFO));
    QCOMPARE(plugin->events.size(), 1);
    QCOMPARE(plugin->events.first().value("event").toObject().value("type").toString(),
        QString("qrv.kd.plugin.event.device.did.disconnect"));
}

void TestDeviceConnection::unplugDuringTheSettingsPush()
{
    attach();
    QVERIFY(!m_made.isEmpty());
    TestPlugin *plugin = m_made.last();
    plugin->events.clear();
    // The console goes away while the push waits for the console's first reports.
    QTimer::singleShot(100, m_app, [this] { m_app->onDeviceLeftWithId(QStringLiteral("console-1")); });
    m_app->eventReceived(m_app, DEVICE_EVENT_DEVICE_CONNECTED, QVariant(0));
    QVERIFY(!m_app->isDeviceOpened());
    QVERIFY(!m_app->core());
    // The sources and the microphone went out before the wait; nothing after it.
    for (const int code :
        { EVENT_SET_LINEOUT_SOURCE, EVENT_SET_MIC_SOURCE, EVENT_CHANCE_MIC_XLR, EVENT_CHANCE_MIC_GAIN })
        QCOMPARE(count(code), 1);
    QCOMPARE(count(EVENT_SET_LED), 0);
    QCOMPARE(m_app->uiController()->currentPageId(), int(UiController::PAGE_ORVEL_INFO));
    // The plug-ins hear that the console left, and nothing after it: a "connected" would
    // wake the mixer dashboard for a console that is not there.
    QStringList heard;
    for (const QJsonObject &event : plugin->events)
        heard << event.value("event").toObject().value("type").toString();
    QCOMPARE(heard, QStringList { "qrv.kd.plugin.event.device.did.disconnect" });
}

void TestDeviceConnection::wakeDuringTheSettingsPushIsRefused()
{
    attach();
    QTimer::singleShot(100, m_app, [this] { m_app->eventReceived(m_app, DEVICE_EVENT_DEVICE_CONNECTED, QVariant(0)); });
    m_app->eventReceived(m_app, DEVICE_EVENT_DEVICE_CONNECTED, QVariant(0));
    QVERIFY(m_app->isDeviceOpened());
    // One push, whole: the second connect found one running and left it alone.
    QCOMPARE(count(EVENT_SET_LINEOUT_SOURCE), 1);
    QCOMPARE(count(EVENT_SET_LED), 3);
}

void TestDeviceConnection::oldFirmwareWithoutAnImageKeepsTheConsole()
{
    // A build without a firmware image (every build tree, for one).
    MainController::setFirmwareSource(m_dir.filePath("none/OrvelFW.bin"));
    attach(QByteArray::fromHex("0104090d"), 200);
    TestPlugin *plugin = m_made.last();
    plugin->events.clear();
    const int upgrades = m_app->firmwareUpgradeCount();
    m_app->eventReceived(m_app, DEVICE_EVENT_DEVICE_CONNECTED, QVariant(0));
    MainController::setFirmwareSource(m_image);

    // No endless "do not remove the device": the console is set up and used as it is.
    QCOMPARE(m_app->firmwareUpgradeCount(), upgrades);
    QVERIFY(m_app->isDeviceOpened());
    QCOMPARE(m_app->uiController()->currentPageId(), int(UiController::PAGE_MIXER));
    QCOMPARE(count(EVENT_SET_LED), 3);
    QCOMPARE(plugin->events.size(), 1);
    QCOMPARE(plugin->events.first().value("event").toObject().value("type").toString(),
        QString("qrv.kd.plugin.event.device.did.connect"));
    // And the user is told why it keeps its firmware.
    // A first-run guide or another notice still open goes first: this one follows, on top.
    closeDialogsInFront({ QStringLiteral("DialogTutorial"), QStringLiteral("DialogSuggestMessage") });
    QTRY_VERIFY(shownWindow(QStringLiteral("DialogNoticeMessage")));
    shownWindow(QStringLiteral("DialogNoticeMessage"))->close();
}

void TestDeviceConnection::consoleMissingAfterASecondUpgradeWaitsForIt()
{
    attach();
    // Two upgrades on this console; the image holds no package, so each stops after counting
    // and showing the upgrade page.
    m_app->eventReceived(m_app, EVENT_START_FW_UPGRADE, QVariant(0));
    m_app->eventReceived(m_app, EVENT_START_FW_UPGRADE, QVariant(0));
    QVERIFY(m_app->firmwareUpgradeCount() >= 2);
    const int upgrading = m_app->uiController()->currentPageId();
    m_app->closeDevice();
    // The console restarting from its upgrade is not lost: no "connect the console" page yet.
    m_app->eventReceived(nullptr, DEVICE_EVENT_DEVICE_CONNECT_FAILED, QVariant(0));
    m_app->showDeviceDisconnected();
    QCOMPARE(m_app->uiController()->currentPageId(), upgrading);
    QVERIFY(upgrading != int(UiController::PAGE_ORVEL_INFO));
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MainController app(
        argc, argv, QStringLiteral("tst_app_deviceconnection-%1").arg(QCoreApplication::applicationPid()));
    TestDeviceConnection test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_deviceconnection.moc"
