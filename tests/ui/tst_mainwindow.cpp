/*
 * Checks the main window and the dialogs and notices around it: its fixed size and frame, pages
 * built on first request by numeric id and reused, closing that minimises or asks to quit
 * depending on a tray probe, and pages that outlive the window until deferred deletes run.
 * Language tests install a compiled catalogue and then a LookupRecorder above it; shown labels and
 * buttons, the notices UiController opens and every dialog from dialogMakers are scanned for raw
 * LAB_ keys, clipped text and wrong window titles. Problems are gathered into string lists and
 * printed in full before the test fails. The settings placement test runs only where
 * WindowManagers can provide its row's window manager, and skips otherwise.
 */
#include "LanguageFont.h"
#include "RawKeyScan.h"
#include "UiTestSupport.h"
#include "WindowManagers.h"

#include "app/UiController.h"
#include "platform/WindowPlaces.h"
#include "plugins/Spotify/SpotifyKeyFace.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyNext.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyPlayInfo.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyPlayPause.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyPrevious.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyRepeat.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyShuffle.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyVolDown.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyVolUp.h"
#include "settings/SettingsSecrets.h"
#include "ui/DialogCdnAccountEventMessage.h"
#include "ui/DialogIconBuilder.h"
#include "ui/DialogMicAudioEffect.h"
#include "ui/DialogMixerModeMenu.h"
#include "ui/DialogMultiDevMessage.h"
#include "ui/DialogNoticeMessage.h"
#include "ui/DialogPluginCtrlMenu.h"
#include "ui/DialogPrivacy.h"
#include "ui/DialogProfileEventMessage.h"
#include "ui/DialogRestartMessage.h"
#include "ui/DialogSpotifyWaiting.h"
#include "ui/DialogSpotifyWarning.h"
#include "ui/DialogSuggestMessage.h"
#include "ui/DialogTutorial.h"
#include "ui/DialogXLR48VMessage.h"
#include "ui/MainWindow.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetOrvelInfo.h"
#include "ui/WidgetTitleBar.h"
#include "ui/cloud/DialogDeviceUpgrade.h"
#include "ui/cloud/DialogFirmwareUpgrade.h"
#include "ui/cloud/DialogInternetError.h"
#include "ui/cloud/DialogLatestVerMessage.h"
#include "ui/cloud/WidgetLoading.h"
#include "ui/login/WidgetLoginWeb.h"
#include "ui/settings/DialogObsPortAndPassword.h"
#include "ui/settings/DialogStreamlabsToken.h"
#include "ui/settings/DialogSuggestFeedback.h"
#include "ui/settings/WidgetAppSetting.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <cerrno>
#include <functional>

namespace {

// Sits on top of the catalogues and notes every lookup; it answers none, so the catalogue
// underneath gives the text.
class LookupRecorder : public QTranslator {
public:
    // A bare QTranslator with nothing loaded reports itself empty; this one always reports false,
    // since it loads nothing yet has to answer every lookup through translate.
    bool isEmpty() const override { return false; }
    // Notes the context and source pair of every lookup that has both, ignoring disambiguation and
    // plural count. It returns an empty string, which Qt treats as no answer, so the next
    // translator installed beneath it supplies the text.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (context && source)
            lookups.insert(qMakePair(QString::fromUtf8(context), QString::fromUtf8(source)));
        return QString();
    }
    // Mutable because translate is const. As a set it keeps a key looked up many times only once.
    mutable QSet<QPair<QString, QString>> lookups;
};

// Every dialog, notice and menu the windows open, made as their openers make them; with
// "codes", the profile dialog also with the kinds it only reports (never opened with).
using DialogMaker = std::function<QDialog *()>;
// Each factory makes a new dialog with no parent, which the caller owns and must delete. The list
// holds 17 fixed dialogs, then 3 restart messages, a privacy dialog for every style from
// Accessibility to Camera inclusive, a CDN account message for every event from YtAccountFull to
// NoAccount inclusive, and 12 profile event kinds. With codes it holds 14 profile event kinds.
QList<DialogMaker> dialogMakers(bool codes = true)
{
    QList<DialogMaker> dialogs {
        [] { return new DialogDeviceUpgrade; },
        [] { return new DialogFirmwareUpgrade; },
        [] { return new DialogInternetError; },
        [] { return new DialogLatestVerMessage; },
        [] { return new DialogIconBuilder; },
        [] { return new DialogMicAudioEffect; },
        [] { return new DialogMixerModeMenu(nullptr, 0); },
        [] { return new DialogMixerModeMenu(nullptr, 1); },
        [] { return new DialogMultiDevMessage; },
        [] { return new DialogPluginCtrlMenu(nullptr); },
        [] { return new DialogSpotifyWaiting; },
        [] { return new DialogSpotifyWarning; },
        [] { return new DialogTutorial; },
        [] { return new DialogXLR48VMessage; },
        [] { return new DialogObsPortAndPassword; },
        [] { return new DialogStreamlabsToken; },
        [] { return new DialogSuggestFeedback; },
    };
    // Languages 0 to 2 match the language column of noPageOrDialogShowsARawKey_data, where 0 goes
    // with zh_TW, 1 with en_US and 2 with ja_JP.
    for (int language : { 0, 1, 2 })
        dialogs << [language] { return new DialogRestartMessage(nullptr, language); };
    // Every int between the two enum values is made into a style, so any value added inside that
    // range is covered without changing this loop.
    for (int style = DialogPrivacy::Accessibility; style <= DialogPrivacy::Camera; ++style)
        dialogs << [style] {
            auto *dialog = new DialogPrivacy;
            dialog->setStyle(style);
            return dialog;
        };
    for (int event = DialogCdnAccountEventMessage::YtAccountFull; event <= DialogCdnAccountEventMessage::NoAccount;
         ++event)
        dialogs << [event] { return new DialogCdnAccountEventMessage(DialogCdnAccountEventMessage::EVENT(event)); };
    // With codes false, as everyDialogIsNamedByItsTitle passes, kinds 1000 and 1001 are left out
    // and 12 kinds remain.
    QList<int> kinds { 402, 408, 550, 551, 552, 553, 556, 558, 559, 560, 561, 564 };
    if (codes)
        kinds << 1000 << 1001;
    for (int kind : kinds)
        dialogs << [kind] {
            // Every profile notice names the same single id and profile name, so only the kind
            // changes its text.
            return new DialogProfileEventMessage(nullptr, kind, { QStringLiteral("id-1") }, QStringLiteral("Profile"));
        };
    return dialogs;
}

} // namespace

// The private slots run in the order they are declared. A matching _data slot gives the rows its
// test runs once per row. m_home lives as long as the test object, so one UiTestHome serves every
// test.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void fixedSizeAndFrame();
    void pagesAreCreatedOnceById_data();
    void pagesAreCreatedOnceById();
    void unknownIdsCreateNothing_data();
    void unknownIdsCreateNothing();
    void mixerQueriesBeforeThePageExists();
    void closeMinimisesOnlyWithATray_data();
    void closeMinimisesOnlyWithATray();
    void destructionSparesThePagesUntilTheEventLoop();
    void noVisibleTextIsARawKey_data();
    void noVisibleTextIsARawKey();
    void noPageOrDialogShowsARawKey_data();
    void noPageOrDialogShowsARawKey();
    void everyDialogIsNamedByItsTitle_data();
    void everyDialogIsNamedByItsTitle();
    void settingsOpensOverTheMainWindow_data();
    void settingsOpensOverTheMainWindow();
    void keyringPageHeadingSaysWhatTheWaitIs_data();
    void keyringPageHeadingSaysWhatTheWaitIs();

private:
    UiTestHome m_home;
};

// Equal minimum and maximum sizes pin the window at 1080 by 898. The page area starts 3 pixels
// down, so its height is 898 - 3 = 895. The 22 by 22 title area ends at x 1041 + 22 = 1063, inside
// the width.
void TestMainWindow::fixedSizeAndFrame()
{
    MainWindow window;
    QCOMPARE(window.size(), QSize(1080, 898));
    QCOMPARE(window.minimumSize(), QSize(1080, 898));
    QCOMPARE(window.maximumSize(), QSize(1080, 898));
    QCOMPARE(window.windowTitle(), QStringLiteral("ORVEL"));
    auto *titleArea = window.findChild<QWidget *>(QStringLiteral("widgetTitleBar"));
    auto *pageArea = window.findChild<QWidget *>(QStringLiteral("widgetMixer"));
    QVERIFY(titleArea && pageArea);
    QCOMPARE(titleArea->geometry(), QRect(1041, 19, 22, 22));
    QCOMPARE(pageArea->geometry(), QRect(0, 3, 1080, 895));
    // The settings button lies above every page.
    const QObjectList siblings = titleArea->parentWidget()->children();
    // Among siblings, a later child is drawn over an earlier one. A higher index for the title
    // area keeps it over the page area.
    QVERIFY(siblings.indexOf(titleArea) > siblings.indexOf(pageArea));
}

// Each row gives a page id, the class getWidgetById should build for it, and the object name of
// the parent it must land in. Only the title bar has a container of its own; every other page goes
// into widgetMixer.
void TestMainWindow::pagesAreCreatedOnceById_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("container");
    QTest::newRow("title bar") << 200 << "WidgetTitleBar"
                               << "widgetTitleBar";
    QTest::newRow("device page") << 201 << "WidgetMixer"
                                 << "widgetMixer";
    QTest::newRow("device status") << 209 << "WidgetOrvelInfo"
                                   << "widgetMixer";
    QTest::newRow("sign-in") << 202 << "WidgetLoginAndSignUp"
                             << "widgetMixer";
    QTest::newRow("loading") << 204 << "WidgetLoading"
                             << "widgetMixer";
    QTest::newRow("firmware failed") << 208 << "WidgetUpgradeFirmwareFail"
                                     << "widgetMixer";
}

// The first request builds the page and a second returns the very same pointer, so each id is
// built at most once per window.
void TestMainWindow::pagesAreCreatedOnceById()
{
    QFETCH(int, id);
    QFETCH(QString, className);
    QFETCH(QString, container);
    MainWindow window;
    QWidget *page = window.getWidgetById(id);
    QVERIFY(page);
    QCOMPARE(QString::fromLatin1(page->metaObject()->className()), className);
    QCOMPARE(page->parentWidget()->objectName(), container);
    // Every page fills its container: nothing of the window shows around it.
    QCOMPARE(page->size(), page->parentWidget()->size());
    QCOMPARE(window.getWidgetById(id), page);
}

void TestMainWindow::unknownIdsCreateNothing_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("205") << 205;
    QTest::newRow("210") << 210;
    QTest::newRow("-1") << -1;
}

// The child count is taken before and after, so an unknown id must return null without building a
// widget and leaving it behind.
void TestMainWindow::unknownIdsCreateNothing()
{
    QFETCH(int, id);
    MainWindow window;
    const int before = window.findChildren<QWidget *>().size();
    QCOMPARE(window.getWidgetById(id), nullptr);
    QCOMPARE(window.findChildren<QWidget *>().size(), before);
}

// Before any request for id 201 the window answers with defaults: a null key snapshot and mixer
// number 0. Once the mixer page exists, the number follows it, here 1 after
// updateMixerCurrentModeAndOutput(1, 1).
void TestMainWindow::mixerQueriesBeforeThePageExists()
{
    MainWindow window;
    QVERIFY(window.getFunctionKeySnapshot(0).isNull());
    QCOMPARE(window.getWidgetMixerCurrentMixerNumber(), 0);
    auto *mixer = qobject_cast<WidgetMixer *>(window.getWidgetById(201));
    QVERIFY(mixer);
    mixer->updateMixerCurrentModeAndOutput(1, 1);
    QCOMPARE(window.getWidgetMixerCurrentMixerNumber(), 1);
}

void TestMainWindow::closeMinimisesOnlyWithATray_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("with tray: minimised") << true;
    // Nothing else could end the application: the close asks for the normal quit, once.
    QTest::newRow("without tray: quit asked for") << false;
}

// The probe replaces the window's own tray check. close() returning false means the close was
// refused, so the window stays visible either way. It is shown and exposed first so that
// isMinimized reflects the window system.
void TestMainWindow::closeMinimisesOnlyWithATray()
{
    QFETCH(bool, tray);
    MainWindow window;
    window.setTrayProbe([tray] { return tray; });
    QSignalSpy quits(&window, &MainWindow::quitRequested);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(window.isMinimized(), tray);
    QCOMPARE(quits.count(), tray ? 0 : 1);
    // The quit closes the window again on its way out: no second request.
    window.close();
    QCOMPARE(quits.count(), tray ? 0 : 1);
}

// Destroying the window leaves the pages alive and parentless. The still-valid QPointers show they
// were not deleted with their parent. Sending the posted DeferredDelete events, as the event loop
// would, finally destroys them and clears both pointers.
void TestMainWindow::destructionSparesThePagesUntilTheEventLoop()
{
    auto window = std::make_unique<MainWindow>();
    QPointer<QWidget> mixer = window->getWidgetById(201);
    QPointer<QWidget> info = window->getWidgetById(209);
    window.reset();
    QVERIFY(mixer && info);
    QCOMPARE(mixer->parent(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!mixer && !info);
}

// Three catalogues by two status pages make six rows, tagged for example "ja_JP, status 1205",
// each row naming the catalogue's resource path.
void TestMainWindow::noVisibleTextIsARawKey_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("statusPage");
    for (const char *language : { "en_US", "ja_JP", "zh_TW" })
        for (int page : { 1202, 1205 })
            QTest::newRow(qPrintable(QStringLiteral("%1, status %2").arg(QLatin1String(language)).arg(page)))
                << QStringLiteral(":/languages/language_%1.qm").arg(QLatin1String(language)) << page;
}

// The block ends the window's life while the catalogue is still installed; only after that is the
// translator removed.
void TestMainWindow::noVisibleTextIsARawKey()
{
    QFETCH(QString, catalogue);
    QFETCH(int, statusPage);
    QTranslator translator;
    QVERIFY(translator.load(catalogue));
    QCoreApplication::installTranslator(&translator);
    {
        MainWindow window;
        for (int id : { 200, 201, 209 })
            QVERIFY(window.getWidgetById(id));
        auto *mixer = qobject_cast<WidgetMixer *>(window.getWidgetById(201));
        auto *status = qobject_cast<WidgetOrvelInfo *>(window.getWidgetById(209));
        // The status page is set before the window is shown. The loop then shows the mixer and the
        // status page one at a time, hiding both first, so only one page's widgets are visible
        // when the scan runs.
        status->setStackPage(statusPage);
        window.show();
        for (QWidget *page : { static_cast<QWidget *>(mixer), static_cast<QWidget *>(status) }) {
            window.getWidgetById(201)->hide();
            status->hide();
            page->show();
            // The mixer is filled with plugin, mixer and hotkey data so its drawers show their
            // texts; -1 is passed to setMixerInfoData as it stands.
            if (page == mixer) {
                mixer->setPluginInfoData(false);
                mixer->updateAudioMixerComDrawer();
                mixer->setMixerInfoData(-1);
                mixer->updateHotKeyComDrawer();
            }
            // Only widgets visible relative to the window count. Text is read from labels and
            // buttons only, and the first one holding "LAB_" fails the row, naming the widget and
            // its text.
            for (QWidget *w : window.findChildren<QWidget *>()) {
                if (!w->isVisibleTo(&window))
                    continue;
                QString text;
                if (auto *label = qobject_cast<QLabel *>(w))
                    text = label->text();
                else if (auto *button = qobject_cast<QAbstractButton *>(w))
                    text = button->text();
                if (text.contains(QLatin1String("LAB_")))
                    QFAIL(qPrintable(QStringLiteral("%1 shows %2").arg(w->objectName(), text)));
            }
        }
    }
    QCoreApplication::removeTranslator(&translator);
}

// The language int picks the font given to ScopedLanguageFont for that catalogue.
void TestMainWindow::noPageOrDialogShowsARawKey_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("language");
    QTest::newRow("en_US") << ":/languages/language_en_US.qm" << 1;
    QTest::newRow("ja_JP") << ":/languages/language_ja_JP.qm" << 2;
    QTest::newRow("zh_TW") << ":/languages/language_zh_TW.qm" << 0;
}

// Each language's own catalogue alone, with no English underneath: a key it lacks shows.
// In the language's font every text fits the widget that shows it.
void TestMainWindow::noPageOrDialogShowsARawKey()
{
    QFETCH(QString, catalogue);
    QFETCH(int, language);
    QTranslator translator;
    QVERIFY(translator.load(catalogue));
    // The recorder is installed after the catalogue, so it is asked first. It records each lookup
    // and falls through to the catalogue, so both what was shown and what was only looked up are
    // known.
    QCoreApplication::installTranslator(&translator);
    LookupRecorder recorder;
    QCoreApplication::installTranslator(&recorder);
    // The font object lasts to the end of the test, and its missingFamilies list is the last thing
    // checked.
    const ScopedLanguageFont font(language);
    QStringList shown;
    QStringList clipped;
    {
        // The window gets an object name so the reports can name it. Each page is built by id and
        // passed to the controller's setup before any is shown through showWidgetById.
        MainWindow window;
        window.setObjectName(QStringLiteral("MainWindow"));
        UiController controller;
        controller.setupWidgetTitleBar(window.getWidgetById(UiController::PAGE_TITLE_BAR));
        controller.setupWidgetMixer(window.getWidgetById(UiController::PAGE_MIXER));
        controller.setupWidgetLoginAndSignUp(window.getWidgetById(UiController::PAGE_LOGIN));
        controller.setupWidgetOrvelInfo(window.getWidgetById(UiController::PAGE_ORVEL_INFO));
        controller.setupWidgetUpgradeFirmwareFail(window.getWidgetById(UiController::PAGE_FW_FAILED));
        controller.setupWidgetLoading(window.getWidgetById(UiController::PAGE_LOADING));
        window.show();
        // Each id shown through the controller is scanned in the whole window. Every finding is
        // prefixed with the page id, so one key on two pages is reported twice.
        for (int id : { 201, 202, 204, 205, 206, 207, 208, 209 }) {
            controller.showWidgetById(id);
            for (const QString &raw : rawKeysIn(&window))
                shown << QStringLiteral("page %1 %2").arg(id).arg(raw);
            for (const QString &cut : clippedTextsIn(&window))
                clipped << QStringLiteral("page %1 %2").arg(id).arg(cut);
        }
        // The loading page while a kept sign-in waits for the keyring, in each of its states, with
        // the buttons each offers.
        controller.showWidgetById(UiController::PAGE_LOADING);
        using Keyring = SettingsSecrets::Keyring;
        // Every keyring state is shown on the loading page in turn, and findings are tagged with
        // the state's int value.
        for (Keyring keyring : { Keyring::Answering, Keyring::Silent, Keyring::Prompting, Keyring::Locked,
                 Keyring::Absent, Keyring::Refusing, Keyring::OutOfReach }) {
            controller.showKeyringWait(keyring);
            for (const QString &raw : rawKeysIn(&window))
                shown << QStringLiteral("keyring %1 %2").arg(int(keyring)).arg(raw);
            for (const QString &cut : clippedTextsIn(&window))
                clipped << QStringLiteral("keyring %1 %2").arg(int(keyring)).arg(cut);
        }
        auto *settings = qobject_cast<WidgetAppSetting *>(controller.widgetAppSetting());
        QVERIFY(settings);
        // The settings widget is scanned signed out and signed in. Its findings have no prefix, so
        // duplicates collapse later.
        for (int status : { int(WidgetAppSetting::LOGOUT), int(WidgetAppSetting::LOGIN) }) {
            settings->setMembershipStatus(status);
            settings->show();
            shown << rawKeysIn(settings);
            clipped << clippedTextsIn(settings);
        }
        settings->hide();
        // The notice of each kind of store problem, with folders as long as a user's are: a
        // start with sudo leaves the settings and data folders unreadable or read-only, or
        // something stands in their way.
        using Problem = CommonSettingController::StoreProblem;
        using Run = CommonSettingController::RunSettings;
        const QString config = QStringLiteral("/home/someone/.config/Quorvex Orvel");
        const QString data = QStringLiteral("/home/someone/.local/share/Quorvex Orvel");
        // Each case pairs the problems found with a run setting. The problems include two at once,
        // one alone, a single file, a blocking folder, and system errors given as errno values.
        const QList<QPair<QList<Problem>, Run>> cases {
            { { { config, {}, Problem::NotReadable, true }, { data, {}, Problem::NotReadable, false } },
                Run::NewUserNotSaved },
            { { { config, {}, Problem::NotWritable, true } }, Run::StoredNotSaved },
            { { { data, {}, Problem::NotReadable, false } }, Run::Saved },
            { { { config, {}, Problem::InTheWay, true }, { data, {}, Problem::NotWritable, false } },
                Run::NewUserNotSaved },
            { { { config, {}, Problem::CannotBeMade, true }, { data, {}, Problem::CannotBeMade, false } },
                Run::NewUserNotSaved },
            { { { config, {}, Problem::Unreachable, true, QStringLiteral("/home/someone/.config") },
                  { data, {}, Problem::Unreachable, false, QStringLiteral("/home/someone/.local") } },
                Run::NewUserNotSaved },
            { { { config + "/KdHotkeyProfiles.plist", {}, Problem::NotReadable, true },
                  { config + "/KdMixerProfiles.plist", {}, Problem::InTheWay, true } },
                Run::StoredNotSaved },
            // Each with the cause the system gave, and its advice.
            { { { config, {}, Problem::NotWritable, true, {}, EROFS },
                  { data, {}, Problem::NotReadable, false, {}, EACCES } },
                Run::StoredNotSaved },
            { { { config, {}, Problem::NotWritable, true, {}, ENOSPC },
                  { data, {}, Problem::NotWritable, false, {}, EIO } },
                Run::StoredNotSaved },
            { { { config, {}, Problem::NotWritable, true, {}, EPERM } }, Run::StoredNotSaved },
            // A read-only settings file in a folder that can be written: the notice names the file.
            { { { config + "/CommonSetting.plist", {}, Problem::NotWritable, true, {}, EACCES } },
                Run::StoredNotSaved },
            { { { config + "/CommonSetting.plist", {}, Problem::NotReadable, true, {}, ENAMETOOLONG } },
                Run::NewUserNotSaved },
        };
        for (const auto &problems : cases) {
            // The notice is returned by the call, scanned while open and closed before the next
            // case.
            QDialog *notice = controller.showStoreProblemsMessage(problems.first, problems.second);
            shown << rawKeysIn(notice);
            clipped << clippedTextsIn(notice);
            notice->close();
        }
        // The profile file without room for changes, every kind of change named.
        {
            using Change = KdProfileController::Change;
            QDialog *notice = controller.showProfileStoreFull(
                { Change::NewProfile, Change::CopyOfProfile, Change::ProfileName, Change::ProfileChosen,
                    Change::ProfileDeleted, Change::ProfileReset, Change::KeySettings, Change::NewKey, Change::KeyMoved,
                    Change::KeyRemoved, Change::Other },
                config + "/KdHotkeyProfiles.plist");
            // Events are processed after showing the notice so it is laid out before the scan, and
            // again after closing it so the close completes before the next notice.
            QCoreApplication::processEvents();
            shown << rawKeysIn(notice);
            clipped << clippedTextsIn(notice);
            notice->close();
            QCoreApplication::processEvents();
        }
        // A settings file made anew after damage, at the start and during a run, and writes that
        // fail, each cause joining the notice.
        const QString common = config + "/CommonSetting.plist";
        // Both runValuesKept values are tried; the damaged copy's name is the settings file's name
        // with a suffix.
        for (const bool runValuesKept : { false, true }) {
            QDialog *notice
                = controller.showSettingsFileRemade(common, common + ".damaged-20261216-180102", runValuesKept);
            QCoreApplication::processEvents();
            shown << rawKeysIn(notice);
            clipped << clippedTextsIn(notice);
            notice->close();
            QCoreApplication::processEvents();
        }
        // Six failed writes are reported. Only the EIO one names the mixer profiles file; the
        // others name the settings file. They are not scanned here; the notices they leave are
        // scanned by the loops that follow.
        for (const int error : { ENOSPC, EROFS, EACCES, EPERM, EIO, EFBIG }) {
            controller.showSettingsNotSaved(error == EIO ? config + "/KdMixerProfiles.plist" : common, error);
            QCoreApplication::processEvents();
        }
        // One of them written again, then the other: the notice says which are saved.
        for (const QString &file : { common, config + "/KdMixerProfiles.plist" }) {
            controller.showSettingsWrittenAgain(file);
            QCoreApplication::processEvents();
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *notice = qobject_cast<QDialog *>(top); notice && notice->isVisible()) {
                    shown << rawKeysIn(notice);
                    clipped << clippedTextsIn(notice);
                }
        }
        // The final sweep scans and then closes every dialog still visible, so none remains for
        // the secret notices below.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *notice = qobject_cast<QDialog *>(top); notice && notice->isVisible()) {
                shown << rawKeysIn(notice);
                clipped << clippedTextsIn(notice);
                notice->close();
            }
        QCoreApplication::processEvents();
        // The notices of secrets not saved, with a keyring that did not take them or none at all,
        // during the run and at the next start.
        using Secret = SettingsSecrets::Secret;
        const QList<std::function<void()>> secretNotices {
            [&] { controller.showSecretNotKeptMessage(Secret::StreamlabsToken); },
            [&] { controller.showSecretNotKeptMessage(Secret::SpotifySignIn, true); },
            [&] {
                controller.showSecretsNotSavedAtQuit({ Secret::CloudSignIn, Secret::ObsPassword });
            },
            [&] {
                controller.showSecretsNotSavedAtQuit({ Secret::CloudSignIn, Secret::ObsPassword }, true);
            },
        };
        // Each secret notice must leave exactly one visible dialog. It is scanned and closed, and
        // events are processed before the next notice is shown.
        for (const auto &show : secretNotices) {
            show();
            QCoreApplication::processEvents();
            int open = 0;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *notice = qobject_cast<QDialog *>(top); notice && notice->isVisible()) {
                    ++open;
                    shown << rawKeysIn(notice);
                    clipped << clippedTextsIn(notice);
                    notice->close();
                }
            QCOMPARE(open, 1);
            QCoreApplication::processEvents();
        }
    }

    // These dialogs are made after the window's block has ended, each on its own. One with no
    // object name takes its class name so a finding can be traced, and the unique_ptr deletes it
    // before the next is made.
    for (const DialogMaker &make : dialogMakers()) {
        std::unique_ptr<QDialog> dialog(make());
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QString::fromLatin1(dialog->metaObject()->className()));
        dialog->show();
        shown << rawKeysIn(dialog.get());
        clipped << clippedTextsIn(dialog.get());
    }
    // The Spotify key pages with each line they may show under their title: signed out,
    // premium needed, and the two-line hint that asks for a device.
    const QList<std::function<SpotifyPropertyPage *()>> spotifyPages {
        [] { return new WidgetPropertyPluginSpotifyNext; },
        [] { return new WidgetPropertyPluginSpotifyPrevious; },
        [] { return new WidgetPropertyPluginSpotifyVolUp; },
        [] { return new WidgetPropertyPluginSpotifyVolDown; },
        [] { return new WidgetPropertyPluginSpotifyShuffle; },
        [] { return new WidgetPropertyPluginSpotifyRepeat; },
        [] { return new WidgetPropertyPluginSpotifyPlayInfo; },
        [] { return new WidgetPropertyPluginSpotifyPlayPause; },
    };
    // Eight pages by three states make 24 pages, each built fresh. The play-pause page always gets
    // an empty settings object instead of the zero-device warning, which the other pages get only
    // in the normal state.
    for (const auto &make : spotifyPages) {
        for (int state : { int(STATE_SPOTIFY_WO_LOGIN), int(STATE_SPOTIFY_NEED_PREMIUM), int(STATE_SPOTIFY_NORMAL) }) {
            std::unique_ptr<SpotifyPropertyPage> page(make());
            page->SpotifyStateChanged(state);
            if (auto *playPause = qobject_cast<WidgetPropertyPluginSpotifyPlayPause *>(page.get())) {
                // A new key: no device chosen, none listed.
                QJsonObject settings;
                playPause->showWidgetUi(settings, false);
            } else if (state == STATE_SPOTIFY_NORMAL) {
                page->setWarningZeroDevice(true);
            }
            page->show();
            shown << rawKeysIn(page.get());
            clipped << clippedTextsIn(page.get());
            // What it looks like, when ORVEL_SCREENSHOTS names a folder.
            if (const QString folder = qEnvironmentVariable("ORVEL_SCREENSHOTS"); !folder.isEmpty())
                page->grab().save(QStringLiteral("%1/%2-%3-%4.png")
                                      .arg(folder, QLatin1String(QTest::currentDataTag()), page->objectName())
                                      .arg(state));
        }
    }
    // With the recorder removed, no further lookups are noted; the direct translator.translate
    // calls below do not go through the application anyway.
    QCoreApplication::removeTranslator(&recorder);

    // Every key looked up on the way, shown or not, is in the catalogue; the mixer page's
    // indicator buttons alone keep their key, pushed out of view by design.
    QStringList missing;
    // A LAB_ key counts as missing when this catalogue alone gives it no text for its context.
    // Keys without that prefix are not checked, and LAB_MAN is exempt.
    for (const auto &lookup : qAsConst(recorder.lookups)) {
        if (lookup.second.startsWith(QLatin1String("LAB_")) && lookup.second != QLatin1String("LAB_MAN")
            && translator.translate(qPrintable(lookup.first), qPrintable(lookup.second)).isEmpty())
            missing << QStringLiteral("%1 / %2").arg(lookup.first, lookup.second);
    }
    QCoreApplication::removeTranslator(&translator);
    // Duplicates come from notices scanned more than once. Every line is printed before the first
    // check, so one failing run shows all raw keys, missing keys and clipped texts together.
    shown.removeDuplicates();
    clipped.removeDuplicates();
    missing.sort();
    for (const QString &line : shown + missing + clipped)
        qWarning().noquote() << line;
    QVERIFY2(shown.isEmpty(), qPrintable(QStringLiteral("%1 raw keys shown").arg(shown.size())));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 keys missing").arg(missing.size())));
    QVERIFY2(clipped.isEmpty(), qPrintable(QStringLiteral("%1 texts cut off").arg(clipped.size())));
    QVERIFY2(font.missingFamilies().isEmpty(), qPrintable(font.missingFamilies().join(", ") + " not installed"));
}

void TestMainWindow::everyDialogIsNamedByItsTitle_data()
{
    // The same three catalogue rows are reused; only the catalogue column is read here.
    noPageOrDialogShowsARawKey_data();
}

// What task lists and screen readers show of a dialog or notice is its own title, in the
// language of its texts: the title it draws, or for one that draws none a name of its own;
// never Designer's "Form" or "Dialog", nothing, or a key.
void TestMainWindow::everyDialogIsNamedByItsTitle()
{
    QFETCH(QString, catalogue);
    QTranslator translator;
    QVERIFY(translator.load(catalogue));
    QCoreApplication::installTranslator(&translator);
    QStringList wrong;
    // The drawn title is the text of the first label found among the four names, in that order.
    // Any blank, "Form", "Dialog" or LAB_ window title fails. With a drawn title present, the
    // window title must equal it exactly. For example, a title of "Dialog" fails even when no
    // label is found.
    const auto check = [&wrong](QWidget *window) {
        QString drawn;
        for (const char *name : { "lblTitle", "lblPluginInfoTitle", "lblTitleName", "label_12" }) {
            if (auto *label = window->findChild<QLabel *>(QLatin1String(name))) {
                drawn = label->text();
                break;
            }
        }
        const QString named = window->windowTitle();
        if (named.isEmpty() || named == QLatin1String("Form") || named == QLatin1String("Dialog")
            || named.contains(QLatin1String("LAB_")) || (!drawn.isEmpty() && named != drawn))
            wrong << QStringLiteral("%1 (%2) is named \"%3\", draws \"%4\"")
                         .arg(QString::fromLatin1(window->metaObject()->className()), window->objectName(), named,
                             drawn);
    };
    // On top of the shared list come three notice kinds, the three internet error pages and the
    // three firmware pages, chosen by 0, 1 and 2. The dialogs are never shown, since only their
    // titles are read.
    QList<DialogMaker> makers = dialogMakers(false);
    for (auto kind : { DialogNoticeMessage::FirmwareUnavailable, DialogNoticeMessage::NoUpdateService,
             DialogNoticeMessage::NoWebSite })
        makers << [kind] { return new DialogNoticeMessage(kind); };
    makers << [] {
        auto *dialog = new DialogInternetError;
        dialog->change2NoInternetPage();
        return dialog;
    } << [] {
        auto *dialog = new DialogInternetError;
        dialog->change2InternetInteruptPage();
        return dialog;
    } << [] {
        auto *dialog = new DialogInternetError;
        dialog->change2NoResponsePage();
        return dialog;
    };
    for (int page : { 0, 1, 2 })
        makers << [page] {
            auto *dialog = new DialogFirmwareUpgrade;
            if (page == 0)
                dialog->change2BurningPage();
            else if (page == 1)
                dialog->change2FinishPage();
            else
                dialog->change2FailedPage();
            return dialog;
        };
    for (const DialogMaker &make : makers) {
        std::unique_ptr<QDialog> dialog(make());
        check(dialog.get());
    }
    {
        // The settings widget and the web sign-in window are also their own windows. Both are
        // destroyed at the end of the block, before the controller part builds a main window.
        WidgetAppSetting settings;
        check(&settings);
        WidgetLoginWeb signIn;
        check(&signIn);
    }
    // The notices the window controller makes, each shown in its turn.
    {
        MainWindow window;
        UiController controller;
        controller.setupWidgetMixer(window.getWidgetById(UiController::PAGE_MIXER));
        // Collects every visible top-level dialog. Each notice must be the only one, so a notice
        // left open by the previous step would make the count wrong.
        const auto shownNotices = [] {
            QList<QDialog *> shown;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                    shown << dialog;
            return shown;
        };
        const QList<std::function<void()>> notices {
            [&] { controller.showSecretsNotSavedAtQuit({ SettingsSecrets::Secret::ObsPassword }); },
            [&] { controller.showSecretsNotSavedAtQuit({ SettingsSecrets::Secret::ObsPassword }, true); },
            [&] { controller.showSecretNotKeptMessage(SettingsSecrets::Secret::StreamlabsToken); },
            [&] { controller.showSecretNotKeptMessage(SettingsSecrets::Secret::ObsPassword, true); },
            [&] { controller.showPortTakenMessage({ 4455 }); },
            [&] { controller.showFirmwareUnavailableMessage(); },
            [&] {
                using Problem = CommonSettingController::StoreProblem;
                controller.showStoreProblemsMessage(
                    { { QStringLiteral("/home/someone/.config/Quorvex Orvel"), {}, Problem::NotWritable, true } },
                    CommonSettingController::RunSettings::StoredNotSaved);
            },
            [&] { controller.showSettingsNotSaved(QStringLiteral("/home/someone/CommonSetting.plist"), ENOSPC); },
            [&] {
                controller.showProfileStoreFull({ KdProfileController::Change::NewProfile },
                    QStringLiteral("/home/someone/KdHotkeyProfiles.plist"));
            },
            [&] {
                controller.showSettingsFileRemade(QStringLiteral("/home/someone/CommonSetting.plist"),
                    QStringLiteral("/home/someone/CommonSetting.plist.damaged-20261216-180102"), false);
            },
        };
        // Events are processed after each show so the notice is visible, and after each close so
        // it is gone before the next show.
        for (const auto &show : notices) {
            show();
            QCoreApplication::processEvents();
            const QList<QDialog *> shown = shownNotices();
            QCOMPARE(shown.size(), 1);
            check(shown.first());
            shown.first()->close();
            QCoreApplication::processEvents();
        }
    }
    QCoreApplication::removeTranslator(&translator);
    for (const QString &line : qAsConst(wrong))
        qWarning().noquote() << line;
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 windows not named by their title").arg(wrong.size())));
}

// Two orders of positions for each of three placement modes make six rows. The mode name is
// appended to the data tag, except for the offscreen row, whose name is empty.
void TestMainWindow::settingsOpensOverTheMainWindow_data()
{
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("then");
    // "": the test places the windows (offscreen); else on the test's own display (its _display
    // run), where the X server or a window manager of WindowManagers.h shows them.
    QTest::addColumn<QString>("placedBy");
    for (const char *manager : { "", "no manager", "openbox" }) {
        const QString by = *manager ? QStringLiteral(", %1").arg(manager) : QString();
        QTest::newRow(qPrintable("at the corner, then moved" + by)) << QPoint(0, 0) << QPoint(200, 126) << manager;
        QTest::newRow(qPrintable("moved, then at the corner" + by)) << QPoint(200, 126) << QPoint(0, 0) << manager;
    }
}

// Settings, a window of its own, opens over the main window wherever that is (kept on the
// screen), whether a window manager places new windows or leaves them where they ask to be;
// and again over it once the main window has moved.
void TestMainWindow::settingsOpensOverTheMainWindow()
{
    // An unmet requirement of the row's mode is given as the skip message, and the row is skipped
    // instead of failing.
    QFETCH(QPoint, first);
    QFETCH(QPoint, then);
    QFETCH(QString, placedBy);
    WindowManagers::RowWindowManager manager(placedBy);
    if (!manager.unmet().isEmpty())
        QSKIP(qPrintable(manager.unmet()));
    // As the application does at its start.
    WindowPlaces::watch();
    // When a window manager places windows, the frame is read from what is on screen; otherwise it
    // is the widget's own frame geometry.
    const auto frameOnScreen = [&manager](QWidget *window) {
        return manager.placesWindows() ? WindowManagers::frameOnScreen(window) : window->frameGeometry();
    };
    MainWindow window;
    UiController controller;
    controller.setupWidgetMixer(window.getWidgetById(UiController::PAGE_MIXER));
    QWidget *settings = controller.widgetAppSetting();
    QVERIFY(settings);
    // The window is moved before its first show, so the first position is where it is asked to
    // appear.
    window.move(first);
    QVERIFY(manager.showFirstTime(&window));

    // In the first pass a placing manager has already shown the window at its spot, so no move is
    // made. Any other pass moves the window and, under a manager, waits up to 10 s for the frame
    // to change and match the window handle's frame.
    for (const QPoint &at : { first, then }) {
        if (at != first || !manager.placesWindows()) {
            const QRect before = frameOnScreen(&window);
            window.move(at);
            QTRY_VERIFY_WITH_TIMEOUT(!manager.placesWindows()
                    || (frameOnScreen(&window) != before
                        && window.windowHandle()->frameGeometry() == frameOnScreen(&window)),
                10000);
        }
        controller.openAppSetting(0);
        QVERIFY(manager.settle(settings));
        // Over the main window's frame, kept on its screen.
        const QRect over = frameOnScreen(&window);
        // The settings frame is centred on the main frame's centre, then clamped into the
        // available screen area. For example, with an area 0 to 1919 wide and a 600-wide frame,
        // left may run from 0 to 1919 - 600 + 1 = 1320, so a centre at x 200 gives left 0.
        const QRect area = QGuiApplication::screenAt(over.center())->availableGeometry();
        QRect wanted(QPoint(), frameOnScreen(settings).size());
        wanted.moveCenter(over.center());
        wanted.moveTopLeft(QPoint(qBound(area.left(), wanted.left(), area.right() - wanted.width() + 1),
            qBound(area.top(), wanted.top(), area.bottom() - wanted.height() + 1)));
        // A window manager's border (a pixel a side) may move a centre by as much.
        const auto off = [&] { return frameOnScreen(settings).center() - wanted.center(); };
        // The centre may be off by at most 2 pixels in x and y together, retried for up to 5 s.
        // The message gives the main frame's position and the offset.
        QTRY_VERIFY2_WITH_TIMEOUT(off().manhattanLength() <= 2,
            qPrintable(QStringLiteral("the main window at %1, %2: Settings' centre off by %3, %4")
                           .arg(over.x())
                           .arg(over.y())
                           .arg(off().x())
                           .arg(off().y())),
            5000);
        // Under a manager, the test waits until the settings frame is gone from the screen before
        // the next pass opens it again.
        controller.closeAppSetting();
        QTRY_VERIFY_WITH_TIMEOUT(!manager.placesWindows() || frameOnScreen(settings).isNull(), 10000);
    }
}

// No catalogue is installed in this test, so each expected heading is compared as its key text.
void TestMainWindow::keyringPageHeadingSaysWhatTheWaitIs_data()
{
    using Keyring = SettingsSecrets::Keyring;
    QTest::addColumn<int>("keyring");
    QTest::addColumn<QString>("heading");
    QTest::newRow("answering") << int(Keyring::Answering) << "LAB_WAIT_KEYRING";
    QTest::newRow("silent") << int(Keyring::Silent) << "LAB_WAIT_KEYRING";
    // Nothing to wait for: without GLib's loop (QT_NO_GLIB) no answer can reach this run.
    QTest::newRow("out of reach") << int(Keyring::OutOfReach) << "LAB_KEYRING_OUT_OF_REACH";
}

// The loading page while a kept sign-in waits for the keyring: its heading agrees with its text.
void TestMainWindow::keyringPageHeadingSaysWhatTheWaitIs()
{
    QFETCH(int, keyring);
    QFETCH(QString, heading);
    MainWindow window;
    UiController controller;
    controller.setupWidgetLoading(window.getWidgetById(UiController::PAGE_LOADING));
    controller.showWidgetById(UiController::PAGE_LOADING);
    // The keyring state is applied only after the loading page has been set up and shown;
    // findChild then finds the one loading page the window holds.
    controller.showKeyringWait(SettingsSecrets::Keyring(keyring));
    auto *loading = window.findChild<WidgetLoading *>();
    QVERIFY(loading);
    QCOMPARE(loading->message(), heading);
}

// The moc include is needed because TestMainWindow, a Q_OBJECT class, is declared in this source
// file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
