// The application object as a dispatcher: which codes it drops, the start-up codes and their
// loaders, the window controller's routing and pages, sleep and wake, and the language.
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/FixedPortNotice.h"
#include "device/KdOrvelAttr.h"
#include "hub/RemoteCommandController.h"
#include "pluginhost/PluginV2Controller.h"
#include "plugins/feeds/ChatboxSessionManager.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/DialogNoticeMessage.h"
#include "ui/DialogPrivacy.h"
#include "ui/DialogSuggestMessage.h"
#include "ui/DialogTutorial.h"
#include "ui/MainWindow.h"
#include "ui/ModalRunner.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Collects the text of every message logged while captureMessages is the installed handler.
// unknownCodesAreDroppedSilently clears it before one dispatch and requires it to be empty
// afterwards, so any log line from a dropped code fails that row.
QStringList g_messages;

// Has the QtMessageHandler signature, so qInstallMessageHandler accepts it. It ignores the type
// and context and keeps only the text, so warnings and debug lines count alike.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

// A view: raises codes the way every page does.
class FakeView : public QWidget {
    Q_OBJECT
public:
    // Emits with itself as sender. A controller's setupWidget… methods connect to this signal, so
    // calling raise stands in for a real page raising a code.
    void raise(int code, const QVariant &value) { emit eventDidDispatch(this, code, value); }
signals:
    // Same argument shape as the controllers' eventDidDispatch. windowControllerRoutesCodes reads
    // the sender, code and value of UiController's copy at positions 0, 1 and 2.
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);
};

} // namespace

// One MainController serves every slot, and slots run in declaration order. State an earlier slot
// leaves (settings, the window, the secret store, singletons) is still there for the later ones.
class TestDispatcher : public QObject {
    Q_OBJECT
public:
    // Keeps the pointer without owning it. main builds the application on its stack before this
    // object and keeps it alive until qExec returns.
    explicit TestDispatcher(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void everyHandledCodeIsNamedInTheTable();
    void unknownCodesAreDroppedSilently_data();
    void unknownCodesAreDroppedSilently();
    void ownEventsReachNobodyBeforeTheWindow();
    void startUpCodesInOrder_data();
    void startUpCodesInOrder();
    void firstStartStoresTheSettingsVersionOnce();
    void startUpNeverWaitsForTheKeyring();
    void startUpBuildsTheServicesOnce();
    void windowControllerRoutesCodes_data();
    void windowControllerRoutesCodes();
    void pagesByIdShowTheRightWidgets_data();
    void pagesByIdShowTheRightWidgets();
    void wakeWithoutConsoleDoesNothing();
    void languageTable_data();
    void languageTable();
    void aKeyTheLanguageLacksShowsEnglish();
    void connectFailureShowsTheDeviceStatusPage();
    void takenPortsAreToldOnce();
    void firstRunGuideWaitsForAnOpenQuestion();
    void noticesWaitForTheGuideThenShowOneAtATime();
    void everyButtonOpensItsWindow_data();
    void everyButtonOpensItsWindow();
    void closingTheWindowQuitsOnlyWithoutATray_data();
    void closingTheWindowQuitsOnlyWithoutATray();

private:
    // Runs the start-up codes that build the window and the services, once: a test that needs
    // them runs alone as well as after the others (a second run of the codes changes nothing).
    void startUp();

    MainController *m_app;
    // Holds the settings and data folders that initTestCase points every run path at. It is
    // removed when the test object is destroyed at the end of main.
    QTemporaryDir m_dir;
};

void TestDispatcher::startUp()
{
    // These are the start-up codes in the same relative order startUpCodes lists them, without
    // 131, 101, 250, 803, 9 and 0. Each is sent with the application as sender and 0 as the value.
    for (const int code : { 129, 130, 100, 125, 126, 127, 128 })
        m_app->eventReceived(m_app, code, QVariant(0));
}

void TestDispatcher::initTestCase()
{
    // The folder must exist before the settings and data paths below are pointed into it.
    QVERIFY(m_dir.isValid());
    // Qt's test mode moves the standard writable locations into a test-only area, so nothing the
    // run writes there reaches the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    // Every settings read and write after this lands in the temporary folder. That is why
    // firstStartStoresTheSettingsVersionOnce can expect an empty version.
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    // Secrets go to an in-memory store, so no system keyring is touched.
    // startUpNeverWaitsForTheKeyring later replaces this store with a held one.
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    // The start-up makes the plug-in host: its servers take ports of their own, never the
    // fixed ones an OrvelHub running on this machine holds.
    PluginV2Controller::setDefaultPort(0);
    ChatboxSessionManager::setDefaultPort(0);
}

void TestDispatcher::everyHandledCodeIsNamedInTheTable()
{
    const QList<int> handled = m_app->handledCodes();
    // Guards the loop below: with an empty list it would check nothing and pass.
    QVERIFY(!handled.isEmpty());
    // Every handled code needs a non-null name. The code number is the failure text, so a failing
    // run names the code without an entry.
    for (const int code : handled)
        QVERIFY2(eventCodeName(code), qPrintable(QString::number(code)));
    QCOMPARE(QString(eventCodeName(DEVICE_EVENT_KNOB_TURNED)), QString("DEVICE_EVENT_KNOB_TURNED"));
    // 13 is a gap in the table, so it has no name. It is also one of the codes the next test
    // sends.
    QCOMPARE(eventCodeName(13), nullptr);
}

// The rows cover values above the table, a negative value, gaps inside it, and one code that has a
// name but no handler. Having a name and having a handler are separate.
void TestDispatcher::unknownCodesAreDroppedSilently_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("above the table") << 1263;
    QTest::newRow("negative") << -1;
    QTest::newRow("unassigned 13") << 13;
    QTest::newRow("unassigned 102") << 102;
    QTest::newRow("unassigned 999") << 999;
    QTest::newRow("web sign-in reply has no handler") << int(EVENT_WEB_LOGIN_RESPONSE);
}

void TestDispatcher::unknownCodesAreDroppedSilently()
{
    QFETCH(int, code);
    // The spy and the handler are set up before the dispatch, so a signal or message raised during
    // it is caught.
    QSignalSpy spy(m_app, &MainController::eventDidDispatch);
    g_messages.clear();
    // The capturing handler is installed only around the one dispatch. The previous one comes back
    // at once, so QTest's own output and failure text print normally.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    m_app->eventReceived(m_app, code, QVariant(0));
    qInstallMessageHandler(previous);
    QVERIFY(g_messages.isEmpty());
    QCOMPARE(spy.count(), 0);
    // The code must be unknown to the handler table too, not merely quiet when sent.
    QVERIFY(!m_app->hasHandler(code));
}

void TestDispatcher::ownEventsReachNobodyBeforeTheWindow()
{
    // Before code 100 the dispatcher's own signal is not connected: a restart request is lost.
    QVERIFY(!m_app->uiController());
    // Counts the application's aboutToQuit. The test needs it to stay at zero after both the
    // restart request and the quit request.
    QSignalSpy aboutToQuit(m_app, &QCoreApplication::aboutToQuit);
    m_app->rebootAp();
    m_app->quitAp();
    QCOMPARE(aboutToQuit.count(), 0);
}

// Each row gives the program's arguments and whether code 0 follows the fixed list. Only a second
// argument beginning with the 18 characters "--run-from-launchd" counts, and not when a third
// argument follows it.
void TestDispatcher::startUpCodesInOrder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("runFromLaunchd");
    QTest::newRow("plain start") << QStringList { "OrvelHub" } << false;
    QTest::newRow("login item") << QStringList { "OrvelHub", "--run-from-launchd" } << true;
    QTest::newRow("first 18 characters decide") << QStringList { "OrvelHub", "--run-from-launchd=1" } << true;
    QTest::newRow("another argument") << QStringList { "OrvelHub", "--minimized" } << false;
    QTest::newRow("an extra argument") << QStringList { "OrvelHub", "--run-from-launchd", "x" } << false;
}

void TestDispatcher::startUpCodesInOrder()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, runFromLaunchd);
    // The whole list is compared, so order matters as well as membership. With the login-item
    // flag, 0 is the thirteenth and last code.
    QList<int> expected { 131, 129, 130, 100, 101, 250, 125, 126, 127, 128, 803, 9 };
    if (runFromLaunchd)
        expected << 0;
    QCOMPARE(MainController::startUpCodes(arguments), expected);
}

void TestDispatcher::firstStartStoresTheSettingsVersionOnce()
{
    CommonSettingController *settings = CommonSettingController::getInstance();
    // Empty because the settings file lives in this run's fresh folder and no earlier slot writes
    // a version.
    QVERIFY(settings->getVersion().isEmpty());
    QVERIFY(MainController::storeFirstLaunchVersion(settings));
    QCOMPARE(settings->getVersion(), QString("v1.0.0.31"));
    settings->setVersion("v2.0.0.1");
    QVERIFY(!MainController::storeFirstLaunchVersion(settings));
    QCOMPARE(settings->getVersion(), QString("v2.0.0.1"));
}

void TestDispatcher::startUpNeverWaitsForTheKeyring()
{
    // A password left in plain text in the settings file, and a keyring that does not answer (a
    // stopped daemon, a prompt nobody answers).
    auto keyring = std::make_shared<InMemorySecretStore>();
    keyring->hold();
    // Replaces the store set in initTestCase for this slot and every slot after it.
    SettingsSecrets::setStore(keyring);
    const QString file = SettingsPathProvider::current().settingsFilePath();
    // The settings file is created first, then the plain password is written into it through
    // QSettings in the same plist format.
    CommonSettingController::getInstance()->createCommonSettingsFile();
    {
        // The inner scope destroys this QSettings, which writes the value to disk before the
        // dispatch reads the file.
        QSettings settings(file, PlistSettingsFormat::format());
        settings.setValue("OBSWEBSOCKETS/password", "plain");
    }
    // The settings store starts, and the password is known from the file at once ...
    m_app->eventReceived(m_app, EVENT_INIT_COMMON_SETTING_PROFILE, QVariant(0));
    QVERIFY(m_app->settingController());
    QVERIFY(SettingsSecrets::isKnown(SettingsSecrets::Secret::ObsPassword));
    int port = 0;
    QString password;
    m_app->settingController()->getObsWebSocketsInfo(port, password);
    QCOMPARE(password, QString("plain"));
    // The held keyring has received nothing yet.
    QVERIFY(keyring->entries().isEmpty());
    // The file still has the password, so it has not been removed before the keyring took it.
    QCOMPARE(
        QSettings(file, PlistSettingsFormat::format()).value("OBSWEBSOCKETS/password").toString(), QString("plain"));
    // ... and moved into the keyring once it answers.
    keyring->release();
    // QTRY_COMPARE keeps the event loop running until the value matches or the default timeout
    // passes, so the move may happen asynchronously after release.
    QTRY_COMPARE(keyring->entries().value("OBSWEBSOCKETS/password"), QString("plain"));
    // Removal from the file follows the keyring write; after it the file holds no password.
    QTRY_COMPARE(QSettings(file, PlistSettingsFormat::format()).value("OBSWEBSOCKETS/password").toString(), QString());
    // The password still reads back as "plain" once it lives only in the keyring.
    m_app->settingController()->getObsWebSocketsInfo(port, password);
    QCOMPARE(password, QString("plain"));
}

void TestDispatcher::startUpBuildsTheServicesOnce()
{
    startUp();
    QVERIFY(m_app->settingController());
    QVERIFY(m_app->mainWindow());
    QVERIFY(m_app->uiController());
    QVERIFY(m_app->remoteCommandController());
    QVERIFY(KdOrvelAttr::getInstance()->port() > 0);
    // The application is the hub's QObject parent, so the hub is deleted with it.
    QCOMPARE(m_app->remoteCommandController()->parent(), m_app);
    QVERIFY(m_app->profileController());
    QVERIFY(m_app->profileWorker());
    // The default mixer profile is current after the loaders ran.
    QVERIFY(!m_app->mixerProfileId().isEmpty());
    QVERIFY(!m_app->mixerNodes().isEmpty());

    // These pointers are taken before codes 100, 125 and 129 are sent again. Equal pointers
    // afterwards show those codes built nothing new.
    auto *window = m_app->mainWindow();
    auto *ui = m_app->uiController();
    auto *hub = m_app->remoteCommandController();
    auto *worker = m_app->profileWorker();
    for (const int code : { 100, 125, 129 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QCOMPARE(m_app->mainWindow(), window);
    QCOMPARE(m_app->uiController(), ui);
    QCOMPARE(m_app->remoteCommandController(), hub);
    QCOMPARE(m_app->profileWorker(), worker);
}

// A forwarded value of -1 means UiController handles the code itself and re-emits nothing. Code 4
// is re-emitted as 801; 250, 1262 and unknown codes pass unchanged.
void TestDispatcher::windowControllerRoutesCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("forwarded"); // -1: consumed
    QTest::newRow("2 open settings") << 2 << -1;
    QTest::newRow("3 hide settings") << 3 << -1;
    QTest::newRow("4 firmware downloaded becomes 801") << 4 << 801;
    QTest::newRow("5 firmware dialog closed") << 5 << -1;
    QTest::newRow("450 drawer") << 450 << -1;
    QTest::newRow("700 software info") << 700 << -1;
    QTest::newRow("250 passes") << 250 << 250;
    QTest::newRow("1262 passes") << 1262 << 1262;
    QTest::newRow("unknown passes") << 999 << 999;
}

void TestDispatcher::windowControllerRoutesCodes()
{
    QFETCH(int, code);
    QFETCH(int, forwarded);
    // This is a fresh controller, not the application's, so only the fake views below are
    // connected to it.
    UiController ui;
    // A silent settings window: the real one answers an opening with events of its own.
    ui.setupWidgetAppSetting(new FakeView);
    FakeView view;
    // The fake title bar raises the codes. It is declared after ui, so it is destroyed first.
    ui.setupWidgetTitleBar(&view);
    QSignalSpy spy(&ui, &UiController::eventDidDispatch);
    // The "data" value must arrive unchanged with a forwarded code, as checked at the end of the
    // test.
    view.raise(code, QVariant(QStringLiteral("data")));
    if (forwarded < 0) {
        QCOMPARE(spy.count(), 0);
        return;
    }
    QCOMPARE(spy.count(), 1);
    // The re-emitted event names the controller as sender, not the view that raised it.
    QCOMPARE(spy.at(0).at(0).value<QObject *>(), &ui);
    QCOMPARE(spy.at(0).at(1).toInt(), forwarded);
    QCOMPARE(spy.at(0).at(2).toString(), QString("data"));
}

// Each row maps a page id to the fake pages expected visible. 204, 205 and 207 all use the loading
// page, 201 shows two pages together, and 200 and the unknown 210 show none.
void TestDispatcher::pagesByIdShowTheRightWidgets_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("visible");
    QTest::newRow("200 none") << 200 << QStringList();
    QTest::newRow("201 main page") << 201 << QStringList { "title", "mixer" };
    QTest::newRow("202 sign-in") << 202 << QStringList { "login" };
    QTest::newRow("204 loading") << 204 << QStringList { "loading" };
    QTest::newRow("205 driver install") << 205 << QStringList { "loading" };
    QTest::newRow("207 upgrade done") << 207 << QStringList { "loading" };
    QTest::newRow("208 firmware failed") << 208 << QStringList { "fwfail" };
    QTest::newRow("209 device status") << 209 << QStringList { "info" };
    QTest::newRow("210 unknown") << 210 << QStringList();
}

void TestDispatcher::pagesByIdShowTheRightWidgets()
{
    QFETCH(int, id);
    QFETCH(QStringList, visible);
    // The parent window makes isVisible reflect each page's own state. A child of a hidden parent
    // never reports itself visible.
    QWidget window;
    UiController ui;
    QMap<QString, FakeView *> pages;
    // Six fake pages are parented to the window and named for the comparison. They are deleted
    // with the window.
    for (const char *name : { "title", "mixer", "login", "loading", "info", "fwfail" }) {
        pages[name] = new FakeView;
        pages[name]->setParent(&window);
        pages[name]->setObjectName(name);
    }
    ui.setupWidgetTitleBar(pages["title"]);
    ui.setupWidgetMixer(pages["mixer"]);
    ui.setupWidgetLoginAndSignUp(pages["login"]);
    ui.setupWidgetOrvelInfo(pages["info"]);
    ui.setupWidgetUpgradeFirmwareFail(pages["fwfail"]);
    ui.setupWidgetLoading(pages["loading"]);
    // Showing the window also shows every child not explicitly hidden. An empty expected list
    // therefore means showWidgetById hid all six pages.
    window.show();
    ui.showWidgetById(id);
    QStringList shown;
    // QMap iterates in key order and the table lists names freely, so both lists are sorted before
    // comparing.
    for (FakeView *page : pages) {
        if (page->isVisible())
            shown << page->objectName();
    }
    std::sort(shown.begin(), shown.end());
    std::sort(visible.begin(), visible.end());
    QCOMPARE(shown, visible);
}

void TestDispatcher::wakeWithoutConsoleDoesNothing()
{
    // No console has been opened in this run, so core is null.
    QVERIFY(!m_app->core());
    // A wake without a sleep before it, and a wake with no console held: neither touches
    // a device interface.
    m_app->notifySystemWakeUp();
    m_app->notifySystemSleep();
    m_app->notifySystemWakeUp();
    QVERIFY(!m_app->deviceInterface());
    QVERIFY(!m_app->isDeviceOpened());
}

// Each row gives a language index with its catalogue resource, the application font families, the
// name getLanguageGA reports, and Qt's own translations of two standard strings.
void TestDispatcher::languageTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QStringList>("fonts");
    QTest::addColumn<QString>("reportName");
    QTest::addColumn<QString>("lookIn"); // Qt's own file chooser
    QTest::addColumn<QString>("cancel"); // Qt's standard buttons
    // Shared by English and by the fallback row.
    const QStringList latin { "Liberation Sans" };
    QTest::newRow("0 Traditional Chinese")
        << 0 << ":/languages/language_zh_TW.qm" << QStringList { "Noto Sans CJK TC" }
        << QString::fromUtf8("中文 (繁體, 台灣)") << QString::fromUtf8("尋找於：") << QString::fromUtf8("取消");
    QTest::newRow("1 English") << 1 << ":/languages/language_en_US.qm" << latin << "English (United States)"
                               << "Look in:"
                               << "Cancel";
    QTest::newRow("2 Japanese") << 2 << ":/languages/language_ja_JP.qm"
                                << QStringList { "Liberation Sans", "Noto Sans CJK JP" }
                                << QString::fromUtf8("日本語 (日本)") << QString::fromUtf8("アドレス:")
                                << QString::fromUtf8("キャンセル");
    // Index 7 has no entry, so it gets English's catalogue, font and report name.
    QTest::newRow("7 falls back to English")
        << 7 << ":/languages/language_en_US.qm" << latin << "English (United States)"
        << "Look in:"
        << "Cancel";
}

void TestDispatcher::languageTable()
{
    QFETCH(int, index);
    QFETCH(QString, catalogue);
    QFETCH(QStringList, fonts);
    QFETCH(QString, reportName);
    QFETCH(QString, lookIn);
    QFETCH(QString, cancel);
    // Builds the settings controller and window that setLanguage and initLanguage use, if an
    // earlier slot has not already.
    startUp();
    CommonSettingController *settings = CommonSettingController::getInstance();
    // initLanguage reads the stored index. Row 7 shows it still reads back as 7 at the end: the
    // fallback does not rewrite the setting.
    settings->setLanguage(index);
    QCOMPARE(m_app->getLanguageFile(index), catalogue);
    m_app->initLanguage();
    // QFileDialog and QPlatformTheme are Qt's own translation contexts. Their text changing with
    // the row shows Qt's catalogue is swapped along with the application's.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    const QFont font = QApplication::font();
    // The whole family list is compared: Japanese puts Liberation Sans first and the CJK face
    // after it, and family() must be the first.
    QCOMPARE(font.families(), fonts);
    QCOMPARE(font.family(), fonts.first());
    // The fonts the scripts install (packages.txt), not a substitute.
    for (const QString &family : fonts)
        QVERIFY2(QFontDatabase().families().contains(family), qPrintable(family));
    // The report name is derived from the same index as the catalogue.
    QCOMPARE(m_app->getLanguageGA(), reportName);
    QCOMPARE(settings->getLanguage(), index);
}

void TestDispatcher::aKeyTheLanguageLacksShowsEnglish()
{
    // The partial catalogue translates LAB_NEXT only. LAB_BACK and LAB_DEVICE_LOADING come out in
    // English, not as their keys, so English sits beneath the installed language.
    m_app->installCatalogue(QStringLiteral(ORVEL_PARTIAL_CATALOGUE));
    QCOMPARE(QCoreApplication::translate("DialogTutorial", "LAB_NEXT"), QString::fromUtf8("次へ"));
    QCOMPARE(QCoreApplication::translate("DialogTutorial", "LAB_BACK"), QStringLiteral("Back"));
    QCOMPARE(QCoreApplication::translate("WidgetLoading", "LAB_DEVICE_LOADING"), QString::fromUtf8("Loading…"));
    // Back in English, nothing of the other language is left installed.
    m_app->installCatalogue(m_app->getLanguageFile(1));
    QCOMPARE(QCoreApplication::translate("DialogTutorial", "LAB_NEXT"), QStringLiteral("Next"));
}

void TestDispatcher::connectFailureShowsTheDeviceStatusPage()
{
    startUp();
    QVERIFY(m_app->uiController());
    // Sent with a null sender and an empty value; the handler works from the code alone.
    m_app->eventReceived(nullptr, DEVICE_EVENT_DEVICE_CONNECT_FAILED, QVariant());
    // The failure switches the application's window controller to the device status page.
    QCOMPARE(m_app->uiController()->currentPageId(), int(UiController::PAGE_ORVEL_INFO));
    // No console is held after a failed connect.
    QVERIFY(!m_app->core());
    QVERIFY(!m_app->isDeviceOpened());
}

void TestDispatcher::takenPortsAreToldOnce()
{
    startUp();
    QVERIFY(m_app->uiController());
    // Rebuilt on each call, so the QTRY macros below poll the current set of visible port
    // messages.
    const auto messages = [] {
        QList<DialogSuggestMessage *> shown;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<DialogSuggestMessage *>(widget); dialog && dialog->isVisible())
                shown << dialog;
        return shown;
    };
    QVERIFY(messages().isEmpty());
    // Both servers report while the plug-in host starts: one message names both ports.
    FixedPortNotice::getInstance()->reportTaken(50002);
    FixedPortNotice::getInstance()->reportTaken(50001);
    // The message appears through the event loop, not during reportTaken, so this polls.
    QTRY_COMPARE(messages().size(), 1);
    auto *text = messages().first()->findChild<QLabel *>(QStringLiteral("lblContent"));
    QVERIFY(text);
    QVERIFY2(text->text().contains("50001, 50002"), qPrintable(text->text())); // in order
    QVERIFY(text->wordWrap());
    // The message shows without its image.
    QVERIFY(!messages().first()->findChild<QLabel *>(QStringLiteral("imgEvent"))->isVisible());
    // Parented to the mixer page's top-level window, so it stays with the main window.
    QCOMPARE(messages().first()->parentWidget(), m_app->uiController()->widgetMixer()->window());
    // Later reports are not told again, and closing the message frees it.
    FixedPortNotice::getInstance()->reportTaken(50003);
    // Gives any queued showing 50 ms to run before checking that 50003 opened no second message.
    QTest::qWait(50);
    QCOMPARE(messages().size(), 1);
    QPointer<DialogSuggestMessage> message = messages().first();
    message->close();
    // The QPointer becomes null once the closed message has been deleted.
    QTRY_VERIFY(message.isNull());
    // All three ports are reported free, so the singleton carries no taken ports into later slots.
    for (quint16 port : { 50001, 50002, 50003 })
        FixedPortNotice::getInstance()->reportFree(port);
}

void TestDispatcher::firstRunGuideWaitsForAnOpenQuestion()
{
    startUp();
    QVERIFY(m_app->uiController());
    // Counts visible guide windows among the top-level widgets.
    const auto guides = [] {
        int shown = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            shown += qobject_cast<DialogTutorial *>(window) && window->isVisible() ? 1 : 0;
        return shown;
    };
    QCOMPARE(guides(), 0);
    // Stays -1 if the answerer never ran, which then fails the comparison with 0.
    int whileAsked = -1;
    {
        // The console is found (and the guide asked for) while the start-up question is open.
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *dialog) {
            // Runs while the modal question is open: the guide is requested now.
            m_app->uiController()->showDialogTutorialHintMessage();
            // Waits twice the guide's own delay, so a guide that ignored the open question would
            // already be showing.
            QTest::qWait(UiController::kTutorialWaitMs * 2);
            whileAsked = guides();
            // Ends the modal question; the guide may show only after this.
            dialog->done(0);
        });
        // The question runs through ModalRunner so the scoped answerer above handles it. The
        // answerer is removed when the block ends.
        DialogPrivacy question;
        question.setStyle(DialogPrivacy::Accessibility);
        ModalRunner::exec(&question);
    }
    QCOMPARE(whileAsked, 0);
    QTRY_COMPARE(guides(), 1);
    // Closes the guide so later slots start without one.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (qobject_cast<DialogTutorial *>(window))
            window->close();
}

namespace {
// The notices a person can see now: shown, not covered by the open guide.
QList<QDialog *> shownNotices()
{
    QList<QDialog *> shown;
    // Both suggestion and notice dialogs count as notices, and only visible ones.
    for (QWidget *window : QApplication::topLevelWidgets())
        if ((qobject_cast<DialogSuggestMessage *>(window) || qobject_cast<DialogNoticeMessage *>(window))
            && window->isVisible())
            shown << static_cast<QDialog *>(window);
    return shown;
}

DialogTutorial *shownGuide()
{
    // Returns the first visible guide, or null when none is showing.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *guide = qobject_cast<DialogTutorial *>(window); guide && guide->isVisible())
            return guide;
    return nullptr;
}
} // namespace

void TestDispatcher::noticesWaitForTheGuideThenShowOneAtATime()
{
    // Uses the controller an earlier slot's startUp built; this slot does not run startUp itself.
    UiController *ui = m_app->uiController();
    QVERIFY(ui);
    QVERIFY(shownNotices().isEmpty());
    // A first start: the guide opens, then a taken port and a console on older firmware
    // without an image are told.
    ui->showDialogTutorialHintMessage();
    // The guide shows after a delay, so this polls.
    QTRY_VERIFY(shownGuide());
    ui->showPortTakenMessage({ 50005 });
    ui->showFirmwareUnavailableMessage();
    ui->showFirmwareUnavailableMessage(); // told twice, shown once
    // After 50 ms with the guide up, neither notice is showing: both wait behind it.
    QTest::qWait(50);
    QCOMPARE(shownNotices().size(), 0);

    // The guide closes: the notices follow, one at a time, on top.
    shownGuide()->close();
    // Each round must see a different dialog, so the two notices are the port message and one
    // firmware message. The duplicate firmware request adds nothing, as the empty list after the
    // loop shows.
    QSet<QDialog *> seen;
    for (int notice = 0; notice < 2; ++notice) {
        // Exactly one notice at a time, never both.
        QTRY_COMPARE(shownNotices().size(), 1);
        QPointer<QDialog> shown = shownNotices().first();
        QVERIFY(!seen.contains(shown));
        seen << shown;
        // Escape closes a QDialog.
        QTest::keyClick(shown, Qt::Key_Escape);
        // Accepts either outcome of closing: the dialog deleted (null pointer) or merely hidden.
        QTRY_VERIFY(!shown || !shown->isVisible());
    }
    QTest::qWait(50);
    QVERIFY(shownNotices().isEmpty());

    // A notice open when the guide comes steps back and follows the guide.
    ui->showFirmwareUnavailableMessage();
    QTRY_COMPARE(shownNotices().size(), 1);
    // Kept so the notice that returns after the guide can be checked to be this same dialog.
    QPointer<QDialog> first = shownNotices().first();
    ui->showDialogTutorialHintMessage();
    // Checked without waiting: the guide is up and the open notice is already hidden.
    QVERIFY(shownGuide());
    QCOMPARE(shownNotices().size(), 0);
    shownGuide()->close();
    QTRY_COMPARE(shownNotices().size(), 1);
    // The same dialog object returns, not a new one.
    QCOMPARE(shownNotices().first(), first.data());
    first->close();
    QTRY_VERIFY(shownNotices().isEmpty());
}

// Each row names a main-window button by object name and the class of the window its click must
// open.
void TestDispatcher::everyButtonOpensItsWindow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("gear: settings window") << "btnAppSetting"
                                           << "WidgetAppSetting";
    QTest::newRow("+: new profile") << "btnAddProfile"
                                    << "DialogProfileEventMessage";
    QTest::newRow("mixer mode menu") << "btnChangeMode"
                                     << "DialogMixerModeMenu";
    QTest::newRow("...: microphone effects") << "btnMicAudioEffect"
                                             << "DialogMicAudioEffect";
}

void TestDispatcher::everyButtonOpensItsWindow()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    UiController *ui = m_app->uiController();
    MainWindow *main = m_app->mainWindow();
    QVERIFY(ui && main);
    // The window is shown so its buttons are on screen.
    main->showNormal();
    // The console has told its microphone settings: the mixer page's "..." has effects to show.
    ui->setupMicCoreData(AudioMixer::MicCoreData());
    // The first start's guide and notices, all together, all closed as a person would.
    ui->showDialogTutorialHintMessage();
    ui->showPortTakenMessage({ 50006 });
    ui->showFirmwareUnavailableMessage();
    // Three closings: the guide and the two notices, whichever is on top. The guide is taken while
    // it shows.
    for (int open = 0; open < 3; ++open) {
        QTRY_VERIFY(shownGuide() || !shownNotices().isEmpty());
        QWidget *top = shownGuide() ? static_cast<QWidget *>(shownGuide()) : shownNotices().first();
        QTest::keyClick(top, Qt::Key_Escape);
        QTRY_VERIFY(!top->isVisible());
    }
    auto *target = main->findChild<QPushButton *>(button);
    QVERIFY(target);
    // Enabled whatever the console state, so the click is not ignored.
    target->setEnabled(true);
    QStringList opened;
    {
        // Records each visible modal dialog the click opens by class name, and rejects it so the
        // click returns.
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *dialog) {
            if (dialog->isVisible())
                opened << dialog->metaObject()->className();
            dialog->reject();
        });
        target->click();
    }
    // The settings window is not answered by ModalRunner, so it is checked here. It is then closed
    // so the next row starts without it.
    if (QWidget *settings = ui->widgetAppSetting(); settings && settings->isVisible()) {
        opened << settings->metaObject()->className();
        ui->closeAppSetting();
    }
    // The click opens exactly one window, of the row's class.
    QCOMPARE(opened, QStringList { window });
}

void TestDispatcher::closingTheWindowQuitsOnlyWithoutATray_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("with a tray: minimised") << true;
    QTest::newRow("without a tray: the tray's quit") << false;
}

void TestDispatcher::closingTheWindowQuitsOnlyWithoutATray()
{
    QFETCH(bool, tray);
    startUp();
    MainWindow *window = m_app->mainWindow();
    QVERIFY(window);
    // The probe replaces the tray check; the lambda holds its own copy of the row's value.
    window->setTrayProbe([tray] { return tray; });
    window->showNormal();
    QSignalSpy events(m_app, &MainController::eventDidDispatch);
    // Counts events whose code (argument 1) is EVENT_QUIT_AP among everything the application
    // dispatched since the spy was made.
    const auto quits = [&events] {
        int count = 0;
        for (const QList<QVariant> &event : qAsConst(events))
            count += event.value(1).toInt() == EVENT_QUIT_AP ? 1 : 0;
        return count;
    };
    window->close();
    if (tray) {
        // With a tray, after a 50 ms wait the window is minimised and no quit was dispatched.
        QTest::qWait(50);
        QVERIFY(window->isMinimized());
        QCOMPARE(quits(), 0);
    } else {
        // Without a tray, exactly one quit code follows the close, possibly after it returns.
        QTRY_COMPARE(quits(), 1);
    }
}

int main(int argc, char **argv)
{
    // One application object per process, under a key of this run's own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QT_QPA_PLATFORM is set before the application exists, so the offscreen platform is the one
    // it loads.
    MainController app(argc, argv, QStringLiteral("tst_app_dispatcher-%1").arg(QCoreApplication::applicationPid()));
    TestDispatcher test(&app);
    // Runs the slots in declaration order against the one application built above.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_dispatcher.moc"
