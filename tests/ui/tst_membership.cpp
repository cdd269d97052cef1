// The Membership tab, the two connection dialogs and the problem-report form.
#include "../StderrCapture.h"
#include "UiTestSupport.h"
#include "WindowManagers.h"

#include "app/QrvLogger.h"
#include "cloud/MemberSetting.h"
#include "cloud/spotify/SpotifyService.h"
#include "device/LogRedactor.h"
#include "emulator/FakeHttpServer.h"
#include "platform/FixedSystemFactsSource.h"
#include "platform/LogFolder.h"
#include "platform/WindowPlaces.h"
#include "plugins/feeds/RefreshToken.h"
#include "settings/CommonSettingController.h"
#include "ui/DialogCdnAccountEventMessage.h"
#include "ui/DialogSpotifyWarning.h"
#include "ui/DialogSuggestMessage.h"
#include "ui/ModalRunner.h"
#include "ui/cloud/DialogInternetError.h"
#include "ui/settings/DialogObsPortAndPassword.h"
#include "ui/settings/DialogStreamlabsToken.h"
#include "ui/settings/DialogSuggestFeedback.h"
#include "ui/settings/WidgetAppSetting.h"

#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <fcntl.h>
#include <unistd.h>

// Drives the settings window's Membership tab, the OBS and Streamlabs connection dialogs and the
// problem-report form through Qt Test, and checks the event codes they dispatch, the dialogs they
// open, and what reaches the log and the network. Before every row, init() points XDG_STATE_HOME
// at a temporary folder, builds a fresh UiTestHome and resets the CommonSettingController and
// MemberSetting singletons, so one row's settings do not carry into the next. Menus and modal
// dialogs never block: ModalRunner's scoped answerers receive each one, record what it showed, and
// then pick an entry or reject it. EventRecorder collects the window's dispatched events as code
// and value pairs for comparison, and the report tests point the probe and support URLs at a local
// FakeHttpServer. QList<int> is declared as a metatype so it can serve as a data column.
Q_DECLARE_METATYPE(QList<int>)

namespace {
// Builds an AccountInfo with only the fields these tests look at. main sets loginAccount, which
// makes the removal button show a different notice and send no event.
AccountInfo account(
    const QString &id, const QString &email, const QString &name, AccountInfo::TYPE type, bool main = false)
{
    AccountInfo a;
    a.id = id;
    a.email = email;
    a.username = name;
    a.type = type;
    a.loginAccount = main;
    return a;
}

// Returns the account list's row texts in display order. The list is looked up by object name and
// used without a null check, so the window must have built it.
QStringList rowTexts(WidgetAppSetting &window)
{
    auto *list = window.findChild<QListWidget *>("widgetAccountList");
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// A fixed hardware report for FixedSystemFactsSource, with indented "Key: value" lines under
// section headings, so the report form's hardware fields do not depend on the machine running the
// test.
const QByteArray kFacts = "Hardware:\n  Model Identifier: Box1\n  Processor Name: Cpu\n  Processor Speed: 3 GHz\n"
                          "  Memory: 8 GB\nGraphics:\n  Chipset Model: Gpu\n";

// Debug lines on, whatever the test's environment filters out, while it lives.
class DebugLinesOn {
public:
    // installFilter returns the filter that was active before. It is kept so that enable can chain
    // to it and the destructor can put it back.
    DebugLinesOn() { s_previous = QLoggingCategory::installFilter(enable); }
    ~DebugLinesOn() { QLoggingCategory::installFilter(s_previous); }

private:
    // Runs the earlier filter first, so its choices for other levels stand, and then forces debug
    // on for every category, whatever that filter decided.
    static void enable(QLoggingCategory *category)
    {
        if (s_previous)
            s_previous(category);
        category->setEnabled(QtDebugMsg, true);
    }
    // Static because a category filter is a bare function pointer and cannot reach an object.
    static inline QLoggingCategory::CategoryFilter s_previous = nullptr;
};

// Reads the whole file as raw bytes, so searches compare against the UTF-8 bytes of the secret.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Sets one secret of the settings store, the others at values of their own.
void setSecret(const QString &entry, const QString &value)
{
    CommonSettingController *settings = CommonSettingController::getInstance();
    // Returns the secret only for the named entry. Other fields of the same record get their own
    // filler, so for "TOKEN/refreshToken" the refresh token is the secret and the access token is
    // "cloud-access-other-31d6".
    const auto valueOr = [&](const char *name, const QString &other) { return entry == name ? value : other; };
    // Both TOKEN/ entries live in one access-token record, so each call rewrites the whole record.
    if (entry.startsWith("TOKEN/")) {
        settings->setAccessTokenInfo({ "10234", valueOr("TOKEN/accessToken", "cloud-access-other-31d6"),
            valueOr("TOKEN/refreshToken", "cloud-refresh-other-7a02"), "member@example.com",
            QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC), "google" });
    } else if (entry == "STREAMLABS/token") {
        // Port 59650 is the port the Streamlabs row and the log line checked later are expected to
        // show.
        settings->setStreamlabsToken(value, 59650);
    } else if (entry == "OBSWEBSOCKETS/password") {
        int port = 4455;
        QString password = value;
        settings->setObsWebSocketsInfo(port, password);
    } else {
        settings->setSpotifyInfo({ { "user id", "sp-user" }, { "user email", "sp@example.com" }, { "user name", "Sp" },
            { "access token", valueOr("SPOTIFY/access token", "spotify-access-other-55e1") },
            { "refresh token", valueOr("SPOTIFY/refresh token", "spotify-refresh-other-c3b9") },
            { "product", "premium" } });
    }
}

// The title a notice of that kind shows.
QString noticeTitle(int kind)
{
    // Builds a notice of that event kind and reads its lblTitle, so expected titles follow the
    // dialog's own text rather than strings copied into the test.
    DialogCdnAccountEventMessage notice { DialogCdnAccountEventMessage::EVENT(kind) };
    return notice.findChild<QLabel *>(QStringLiteral("lblTitle"))->text();
}
} // namespace

// Qt Test runs the private slots in declaration order. Each data-driven slot runs once per row of
// its _data slot, with init() and cleanup() around every row.
class MembershipTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestHome> m_home;
    // One temporary folder for the whole run. It lives as long as the test object, and init()
    // sends XDG_STATE_HOME to it before each row.
    QTemporaryDir m_state;

private slots:
    void initTestCase()
    {
        // As the application does at its start.
        WindowPlaces::watch();
    }
    void init()
    {
        // Set first, so everything built below sees the temporary folder and not the user's state
        // directory.
        qputenv("XDG_STATE_HOME", m_state.path().toUtf8());
        m_home = std::make_unique<UiTestHome>();
        CommonSettingController::getInstance()->init();
        MemberSetting::getInstance()->clear();
        // Reset to empty lists, so report programs set by one row do not reach the next.
        DialogSuggestFeedback::setReportPrograms({}, {});
    }
    // The windows are locals and are already gone by now; this drops the per-row home that init()
    // made.
    void cleanup() { m_home.reset(); }

    void rowsInOrderWithTheTokenHidden()
    {
        CommonSettingController *settings = CommonSettingController::getInstance();
        // Streamlabs, OBS and Spotify are stored before the window is built; their rows come from
        // the settings, not from the list passed below.
        settings->setStreamlabsToken(QStringLiteral("sl-secret-token"), 59650);
        int port = 4444;
        QString password = QStringLiteral("obs-pass");
        settings->setObsWebSocketsInfo(port, password);
        settings->setSpotifyInfo(QJsonObject { { "user id", "sp1" }, { "user email", "me@sp.test" },
            { "user name", "Me" }, { "access token", "a" }, { "refresh token", "r" }, { "product", "premium" } });
        WidgetAppSetting window;
        // Expected order: the passed accounts first, then Streamlabs, OBS WebSockets and Spotify.
        // The two service rows show their ports (59650, 4444) and never the token or password.
        window.setMembershipAccountList({ account("1", "yt@x.test", "Tuber", AccountInfo::YOUTUBE, true),
                                            account("2", "tw@x.test", "Twitcher", AccountInfo::TWITCH) },
            QStringLiteral("Facebook"));
        QCOMPARE(rowTexts(window),
            (QStringList { "Tuber (yt@x.test)", "Twitcher (tw@x.test)", "Streamlabs OBS (59650)",
                "OBS WebSockets (4444)", "Me (me@sp.test)" }));
        for (const QString &text : rowTexts(window)) {
            QVERIFY(!text.contains("sl-secret-token"));
            QVERIFY(!text.contains("obs-pass"));
        }
        // Two passed accounts plus three from the settings gives five in MemberSetting, with a
        // single Streamlabs entry.
        QCOMPARE(MemberSetting::getInstance()->getAccountCount(AccountInfo::STREAMLABS_OBS), 1);
        QCOMPARE(MemberSetting::getInstance()->getAccountList().size(), 5);
        QVERIFY(!window.findChild<QLabel *>("lblProfileIcon")->pixmap(Qt::ReturnByValue).isNull());

        // No port, no row; a missing refresh token, no Spotify row.
        settings->setStreamlabsToken(QStringLiteral("sl-secret-token"), -1);
        settings->setSpotifyInfo(QJsonObject { { "access token", "a" }, { "refresh token", "" } });
        window.setMembershipAccountList({}, QStringLiteral("facebook"));
        QCOMPARE(rowTexts(window), QStringList { "OBS WebSockets (4444)" });
    }

    void addMenuLimits_data()
    {
        // entry is the menu text to pick. type is cast to AccountInfo::TYPE for the accounts
        // already present. sent is the value expected with event 305, and dialog is the notice
        // title or class name expected, with an empty string meaning no dialog.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("sent"); // -1: none
        QTest::addColumn<QString>("dialog");
        // Two YouTube accounts still allow an add and three stop it. Streamlabs and OBS stop at
        // one, and a second Spotify brings its own warning dialog instead of a notice.
        QTest::newRow("two YouTube: add") << "YouTube" << 1 << 2 << 1 << "";
        QTest::newRow("three YouTube: limit") << "YouTube" << 1 << 3 << -1 << noticeTitle(0);
        QTest::newRow("three Twitch: limit") << "Twitch" << 2 << 3 << -1 << noticeTitle(1);
        QTest::newRow("no Streamlabs: add") << "Streamlabs OBS" << 3 << 0 << 3 << "";
        QTest::newRow("one Streamlabs: limit") << "Streamlabs OBS" << 3 << 1 << -1 << noticeTitle(2);
        QTest::newRow("no Spotify: add") << "Spotify" << 6 << 0 << 6 << "";
        QTest::newRow("one Spotify: warning") << "Spotify" << 6 << 1 << -1 << "DialogSpotifyWarning";
        QTest::newRow("one OBS: limit") << "OBS WebSockets" << 7 << 1 << -1 << noticeTitle(5);
        QTest::newRow("no OBS: add") << "OBS WebSockets" << 7 << 0 << 7 << "";
    }
    void addMenuLimits()
    {
        QFETCH(QString, entry);
        QFETCH(int, type);
        QFETCH(int, present);
        QFETCH(int, sent);
        QFETCH(QString, dialog);
        // Accounts are added to MemberSetting before the window exists, so the "+" button counts
        // them.
        for (int i = 0; i < present; ++i)
            MemberSetting::getInstance()->addAccount(account(QString::number(i), "e", "u", AccountInfo::TYPE(type)));
        // An account service is configured: every entry is offered.
        CommonSettingController::getInstance()->setCloudAccountUrl(QStringLiteral("https://accounts.example.com"));
        WidgetAppSetting window;
        EventRecorder<WidgetAppSetting> events(&window);
        // Picks the action whose text matches entry, or returns nullptr when none does.
        ModalRunner::ScopedMenuAnswerer menu([&](QMenu *m, const QPoint &) -> QAction * {
            for (QAction *action : m->actions())
                if (action->text() == entry)
                    return action;
            return nullptr;
        });
        QString shown;
        // Notices are identified by their title and other dialogs by class name, which is how the
        // Spotify row matches "DialogSpotifyWarning". Rejecting lets the click return.
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
            if (auto *notice = qobject_cast<DialogCdnAccountEventMessage *>(d))
                shown = notice->findChild<QLabel *>("lblTitle")->text();
            else
                shown = QString::fromLatin1(d->metaObject()->className());
            d->reject();
        });
        window.findChild<QToolButton *>("btnAddAccount")->click();
        // Cleared right after the click, before any check can end the row early, so later rows do
        // not inherit the service URL.
        CommonSettingController::getInstance()->setCloudAccountUrl(QString());
        QCOMPARE(shown, dialog);
        // A dialog in the way means nothing is sent. Otherwise exactly one event 305 is sent,
        // carrying the account type as its value.
        if (sent < 0) {
            QCOMPARE(events.codes(), QList<int>());
        } else {
            QCOMPARE(events.codes(), QList<int> { 305 });
            QCOMPARE(events.events.at(0).value, QVariant(sent));
        }
    }

    void withoutAccountServiceTheLocalAccounts_data()
    {
        // page is the expected index of stackWidgetAccountList: 1 is the list with its add button
        // and 0 is the sign-in buttons. The last three columns give the visible sign-in buttons in
        // order and the code and value each click must send.
        QTest::addColumn<QString>("service");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("signIn");
        QTest::addColumn<QList<int>>("signInCodes");
        QTest::addColumn<QVariantList>("signInValues");
        // Without a service only what needs none: the connections to OBS Studio and Streamlabs
        // OBS, in the account list's menu and in the sign-in box alike.
        QTest::newRow("none configured") << QString() << 1 << QStringList { "Streamlabs OBS", "OBS WebSockets" }
                                         << QStringList { "btnSlobsLogin", "btnObsLogin" } << QList<int> { 305, 305 }
                                         << QVariantList { 3, 7 };
        // With a service configured and the member signed out, the sign-in page shows only YouTube
        // and Twitch, each sending 300 with 1 or 2.
        QTest::newRow("a service, signed out")
            << "https://accounts.example.com" << 0 << QStringList() << QStringList { "btnYtLogin", "btnTwLogin" }
            << QList<int> { 300, 300 } << QVariantList { 1, 2 };
    }
    void withoutAccountServiceTheLocalAccounts()
    {
        QFETCH(QString, service);
        QFETCH(int, page);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, signIn);
        QFETCH(QList<int>, signInCodes);
        QFETCH(QVariantList, signInValues);
        // An empty QString in the first row leaves no account service configured.
        CommonSettingController::getInstance()->setCloudAccountUrl(service);
        WidgetAppSetting window;
        // Status 0 puts the profile stack on its signed-out page, as statusAndSignOut checks.
        window.setMembershipStatus(0);
        // The list with its add button, or the sign-in buttons.
        QCOMPARE(window.findChild<QStackedWidget *>("stackWidgetAccountList")->currentIndex(), page);
        QStringList texts;
        // Records every offered entry and picks none, so only the offer list is compared.
        ModalRunner::ScopedMenuAnswerer menu([&](QMenu *m, const QPoint &) -> QAction * {
            for (QAction *action : m->actions())
                texts << action->text();
            return nullptr;
        });
        // Only the list page has an add button to click.
        if (page == 1) {
            window.findChild<QToolButton *>("btnAddAccount")->click();
            QCOMPARE(texts, offered);
        }
        // The sign-in box offers only what can work, and each entry starts its own flow.
        auto *box = window.findChild<QWidget *>("gbxLoginMethod");
        QStringList shown;
        // isVisibleTo(box) judges visibility relative to the box, so hidden buttons are told apart
        // even though the window is never shown.
        for (QPushButton *button : box->findChildren<QPushButton *>())
            if (button->isVisibleTo(box))
                shown << button->objectName();
        QCOMPARE(shown, signIn);
        EventRecorder<WidgetAppSetting> events(&window);
        // Any dialog a sign-in click opens is rejected, so only the dispatched events remain to
        // compare.
        ModalRunner::ScopedDialogAnswerer answer([](QDialog *d) { d->reject(); });
        for (const QString &name : signIn)
            box->findChild<QPushButton *>(name)->click();
        // Cleared before the checks, for the same reason as in addMenuLimits.
        CommonSettingController::getInstance()->setCloudAccountUrl(QString());
        QCOMPARE(events.codes(), signInCodes);
        QVariantList values;
        for (const auto &event : events.events)
            values << event.value;
        QCOMPARE(values, signInValues);
    }

    void removalCodesByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("main");
        QTest::addColumn<bool>("confirm");
        // code is the single event expected after the notice is confirmed, or -1 when nothing may
        // be sent.
        QTest::addColumn<int>("code"); // -1: nothing
        QTest::newRow("Spotify") << 6 << false << true << 312;
        QTest::newRow("Streamlabs OBS") << 3 << false << true << 310;
        QTest::newRow("OBS WebSockets") << 7 << false << true << 311;
        QTest::newRow("YouTube") << 1 << false << true << 313;
        QTest::newRow("Twitch") << 2 << false << true << 313;
        // Cancelling sends nothing. The main account gets its own notice, and even confirming it
        // sends nothing.
        QTest::newRow("cancelled") << 1 << false << false << -1;
        QTest::newRow("main account") << 1 << true << true << -1;
    }
    void removalCodesByType()
    {
        QFETCH(int, type);
        QFETCH(bool, main);
        QFETCH(bool, confirm);
        QFETCH(int, code);
        WidgetAppSetting window;
        const AccountInfo row = account("9", "x@y.test", "X", AccountInfo::TYPE(type), main);
        // The only row in the list, selected so the remove button acts on it.
        window.addMembershipAccount(row);
        auto *list = window.findChild<QListWidget *>("widgetAccountList");
        list->setCurrentRow(0);
        EventRecorder<WidgetAppSetting> events(&window);
        QStringList titles;
        // Records each dialog's title, then clicks OK or Cancel as the row says.
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
            titles.append(d->findChild<QLabel *>("lblTitle")->text());
            if (confirm)
                d->findChild<QPushButton *>("btnOk")->click();
            else
                d->findChild<QPushButton *>("btnCancel")->click();
        });
        window.findChild<QToolButton *>("btnRemoveAccount")->click();
        // Exactly one notice: kind 4 for the main account, kind 3 for any other.
        QCOMPARE(titles, QStringList { noticeTitle(main ? 4 : 3) });
        if (code < 0) {
            QCOMPARE(events.codes(), QList<int>());
        } else {
            QCOMPARE(events.codes(), QList<int> { code });
            // The event's value carries the removed AccountInfo itself, equal to the row.
            QVERIFY(events.events.at(0).value.value<AccountInfo>() == row);
        }
        // The row stays until the core answers.
        QCOMPARE(list->count(), 1);
    }

    // Whatever the dialog, it opens over the Settings window, wherever that stands.
    void dialogsOpenOverTheSettingsWindow_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QPoint>("at");
        // "": the test places the window (offscreen); else the window manager of WindowManagers.h
        // places the window, shown for the first time (the test's _display run).
        QTest::addColumn<QString>("placedBy");
        // Five dialogs times five placements. In two, the test moves the window itself, one of
        // them with a negative y. In the other three, a window manager places the window on its
        // first showing, so at stays a null QPoint.
        for (const char *dialog :
            { "Delete Account", "main account", "Limit Reached", "Spotify", "no update service" }) {
            QTest::newRow(qPrintable(QStringLiteral("%1, window on the left").arg(dialog)))
                << dialog << QPoint(0, 0) << QString();
            QTest::newRow(qPrintable(QStringLiteral("%1, window on the right").arg(dialog)))
                << dialog << QPoint(200, -60) << QString();
            for (const char *manager : { "openbox", "late frame", "late frame, at once" })
                QTest::newRow(qPrintable(QStringLiteral("%1, first opening, %2").arg(dialog, manager)))
                    << dialog << QPoint() << manager;
        }
    }
    // The dialogs, and the "+" menu some go through (at its button), open over the window,
    // wherever the window manager put it; and Qt knows where the window is, for what it opens
    // itself from it (the combo boxes' lists).
    void dialogsOpenOverTheSettingsWindow()
    {
        QFETCH(QString, dialog);
        QFETCH(QPoint, at);
        QFETCH(QString, placedBy);
        // Built from placedBy; an empty string means the test places the window itself. unmet()
        // names anything the row needs that this run lacks, and the row is skipped with that text.
        WindowManagers::RowWindowManager manager(placedBy);
        if (!manager.unmet().isEmpty())
            QSKIP(qPrintable(manager.unmet()));
        // With a window manager, where the widget actually appears on screen; otherwise Qt's own
        // mapping of its top-left, with its size.
        const auto onScreen = [&manager](QWidget *widget) {
            return manager.placesWindows() ? WindowManagers::shownOnScreen(widget)
                                           : QRect(widget->mapToGlobal(QPoint()), widget->size());
        };
        // Three YouTube accounts and one Spotify account make the "+" menu lead to the YouTube
        // limit notice or the Spotify warning, as in the addMenuLimits rows.
        CommonSettingController::getInstance()->setCloudAccountUrl(QStringLiteral("https://accounts.example.com"));
        for (int i = 0; i < 3; ++i)
            MemberSetting::getInstance()->addAccount(account(QString::number(i), "e", "u", AccountInfo::YOUTUBE));
        MemberSetting::getInstance()->addAccount(account("s", "e", "u", AccountInfo::SPOTIFY));
        WidgetAppSetting window;
        // loginAccount is true only for the "main account" row, so removing it opens the
        // main-account notice instead of the delete confirmation.
        window.addMembershipAccount(account("9", "x@y.test", "X", AccountInfo::YOUTUBE, dialog == "main account"));
        if (manager.placesWindows()) {
            // Not moved: it opens where Qt centres it, wherever the manager frames it first.
            QVERIFY(manager.showFirstTime(&window));
        } else {
            window.move(at);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        auto *addButton = window.findChild<QToolButton *>("btnAddAccount");
        QList<QPoint> menus;
        // Records where each menu opens and picks Spotify or YouTube depending on the row.
        ModalRunner::ScopedMenuAnswerer menu([&](QMenu *m, const QPoint &pos) -> QAction * {
            menus << pos;
            for (QAction *action : m->actions())
                if (action->text() == (dialog == "Spotify" ? "Spotify" : "YouTube"))
                    return action;
            return nullptr;
        });
        // The windows with their frames: a dialog is centred over its owner's frame.
        const auto frameOnScreen = [&manager](QWidget *window) {
            return manager.placesWindows() ? WindowManagers::frameOnScreen(window) : window->frameGeometry();
        };
        QList<QRect> opened;
        // Waits for the window manager to settle the dialog before reading its frame, then rejects
        // it.
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
            QVERIFY(manager.settle(d));
            opened << frameOnScreen(d);
            d->reject();
        });
        if (dialog == "Delete Account" || dialog == "main account") {
            window.findChild<QListWidget *>("widgetAccountList")->setCurrentRow(0);
            window.findChild<QToolButton *>("btnRemoveAccount")->click();
        } else if (dialog == "no update service") {
            // The button that opens the dialog these rows call "no update service".
            window.findChild<QPushButton *>("btnClose_5")->click();
        } else {
            addButton->click();
        }
        CommonSettingController::getInstance()->setCloudAccountUrl(QString());
        // Each path must open exactly one dialog.
        QCOMPARE(opened.size(), 1);
        // A window manager's border (a pixel a side) may move a centre by as much.
        const int slack = manager.placesWindows() ? 2 : 1;
        const QPoint off = opened.first().center() - frameOnScreen(&window).center();
        QVERIFY2(off.manhattanLength() <= slack,
            qPrintable(QStringLiteral("%1 off the window's centre by %2, %3").arg(dialog).arg(off.x()).arg(off.y())));
        // Only these two dialogs go through the "+" menu, which must open at the add button's
        // top-left on screen.
        if (dialog == "Limit Reached" || dialog == "Spotify") {
            QCOMPARE(menus.size(), 1);
            QCOMPARE(menus.first(), onScreen(addButton).topLeft());
        }
        // QTRY allows time for Qt's record of the window's position and frame to catch up with
        // where it is actually shown.
        QTRY_COMPARE(window.mapToGlobal(QPoint()), onScreen(&window).topLeft());
        QTRY_COMPARE(window.windowHandle()->frameGeometry(), frameOnScreen(&window));
    }

    // Every secret OrvelHub holds is masked in every line from the moment it is in memory,
    // whoever brought it: the keyring, the user, a peer. The account list and its "+" name each
    // account (the Streamlabs one by its service, its user name being its token) and carry no
    // secret, at the debug filter, in the log, its previous copy and on standard error.
    void noSecretReachesTheLog_data()
    {
        // entry is empty for the last three rows, whose secret never passes through a settings
        // entry.
        QTest::addColumn<QString>("entry"); // the settings entry that keeps it, if one does
        QTest::addColumn<QString>("from");
        // Each stored secret is tried twice: set directly, and loaded back from the secret store
        // as on a later start.
        for (const char *entry : { "TOKEN/accessToken", "TOKEN/refreshToken", "STREAMLABS/token",
                 "OBSWEBSOCKETS/password", "SPOTIFY/access token", "SPOTIFY/refresh token" }) {
            QTest::newRow(qPrintable(QString(entry) + ", typed")) << entry << "typed";
            QTest::newRow(qPrintable(QString(entry) + ", from the keyring")) << entry << "keyring";
        }
        QTest::newRow("cloud token of the member record") << ""
                                                          << "member record";
        QTest::newRow("Spotify token of its service's start") << ""
                                                              << "Spotify service";
        QTest::newRow("YouTube and Twitch token of the feeds' refresher") << ""
                                                                          << "feeds refresher";
    }
    void noSecretReachesTheLog()
    {
        QFETCH(QString, entry);
        QFETCH(QString, from);
        // made counts rows across the whole run, so every row's secret is distinct. For tag
        // "TOKEN/accessToken, typed" (24 characters) in the first row, it is "row1-secret-190056",
        // since 24 × 7919 = 190056.
        static int made = 0;
        const QString secret
            = QStringLiteral("row%1-secret-%2").arg(++made).arg(QString(QTest::currentDataTag()).size() * 7919);
        // Forces debug lines on, so the qDebug lines below reach the logger even where the
        // environment filters them out.
        const DebugLinesOn debugLines;
        QTemporaryDir logs;
        const QString path = logs.filePath("QuorvexORVELApp.log");
        // The same path is opened again further down to make this log the previous copy.
        QVERIFY(QrvLogger::openLogger(path, QStringLiteral("debug,warning,critical")));
        // Closes the logger and restores Qt's default message handler on every exit, including a
        // failed check that returns early.
        const auto closed = qScopeGuard([] {
            QrvLogger::closeLogger();
            qInstallMessageHandler(nullptr);
        });
        // Captures standard error into a file, so it can be searched for the secret after the run.
        StderrCapture capture(logs.filePath("stderr"));

        CommonSettingController *settings = CommonSettingController::getInstance();
        // A second Streamlabs token, which must not reach the previous log either.
        settings->setStreamlabsToken(QStringLiteral("streamlabs-other-e8f4"), 59650);
        std::unique_ptr<SpotifyService> spotify;
        RefreshToken refresher;
        if (from == "typed") {
            setSecret(entry, secret);
        } else if (from == "keyring") {
            // The file names the entry; the keyring of a later start holds the secret.
            setSecret(entry, QStringLiteral("placeholder-%1").arg(made));
            QHash<QString, QString> stored
                = std::static_pointer_cast<InMemorySecretStore>(SettingsSecrets::store())->entries();
            stored.insert(entry, secret);
            SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>(stored));
            SettingsSecrets::load();
            QTRY_VERIFY(SettingsSecrets::isKnown(SettingsSecrets::secretOf(entry)));
        } else if (from == "member record") {
            MemberSetting::getInstance()->setTokenInfo({ "10234", secret, secret + "-refresh", "member@example.com",
                QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC), "google" });
        } else if (from == "Spotify service") {
            // Without a refresh token it asks the accounts service nothing.
            spotify = std::make_unique<SpotifyService>();
            spotify->init({ { "payload", QJsonObject { { "user id", "sp-user" }, { "access token", secret } } } });
        } else {
            refresher.tokenReceived(secret);
        }

        // The settings window's account list, and its "+" (which counts the accounts).
        {
            // Scoped, so the window is built, used and destroyed before the lines below are
            // written.
            WidgetAppSetting window;
            window.setMembershipAccountList({ account("1", "yt@x.test", "Tuber", AccountInfo::YOUTUBE, true),
                                                account("2", "tw@x.test", "Twitcher", AccountInfo::TWITCH) },
                QStringLiteral("Quorvex"));
            // Picks Streamlabs from the "+" menu. With a Streamlabs connection already stored,
            // this opens a dialog, which is rejected.
            ModalRunner::ScopedMenuAnswerer menu([&](QMenu *m, const QPoint &) -> QAction * {
                for (QAction *action : m->actions())
                    if (action->text() == "Streamlabs OBS")
                        return action;
                return nullptr;
            });
            ModalRunner::ScopedDialogAnswerer answer([](QDialog *d) { d->reject(); });
            window.findChild<QToolButton *>("btnAddAccount")->click();
        }
        // Any other line that prints it, whatever its form.
        qDebug() << "a line holding" << secret;
        qDebug().noquote() << "ws://127.0.0.1:1/?session=" + secret;
        qWarning().noquote() << QJsonDocument(QJsonObject { { "value", secret } }).toJson(QJsonDocument::Compact);
        // The next start keeps this log as its previous copy.
        QVERIFY(QrvLogger::openLogger(path, QStringLiteral("debug,warning,critical")));
        // Written to the new log after the reopen.
        qInfo() << "the next run";
        const QByteArray err = capture.take();
        const QByteArray previous = fileBytes(QrvLogger::previousLogPath(path));
        const QByteArray current = fileBytes(path);
        // QVERIFY2 prints the whole file on failure, so the line that leaked can be read.
        QVERIFY2(!previous.contains(secret.toUtf8()), previous.constData());
        QVERIFY(!current.contains(secret.toUtf8()));
        QVERIFY2(!err.contains(secret.toUtf8()), err.constData());
        QVERIFY(!previous.contains("streamlabs-other-e8f4"));
        // The lines are there, masked, and the Streamlabs account is named by its service.
        QVERIFY(previous.count(LogRedactor::kMask.data()) >= 3);
        // The account is logged as a field list with its port and service name in place of a user
        // name.
        QVERIFY2(previous.contains(R"("-1" 3 "59650" "Streamlabs OBS" false)"), previous.constData());
    }

    void removingTakesTheLaterOfTwoEqualRows()
    {
        WidgetAppSetting window;
        const AccountInfo same = account("5", "a@b.test", "A", AccountInfo::YOUTUBE);
        window.setMembershipAccountList({ same, account("6", "c@d.test", "C", AccountInfo::TWITCH), same }, QString());
        // The list holds the same account twice. Removing the later copy leaves "A", "C", while
        // removing the first would have left "C", "A".
        window.removeMembershipAccount(same);
        QCOMPARE(rowTexts(window), (QStringList { "A (a@b.test)", "C (c@d.test)" }));
        QCOMPARE(MemberSetting::getInstance()->getAccountCount(AccountInfo::YOUTUBE), 1);
        // An account that is not listed changes nothing.
        window.removeMembershipAccount(account("7", "none", "N", AccountInfo::YOUTUBE));
        QCOMPARE(rowTexts(window).size(), 2);
    }

    void openingOnTheMembershipTabShowsTheStoredStatus()
    {
        WidgetAppSetting window;
        EventRecorder<WidgetAppSetting> events(&window);
        // The window is built on the first tab.
        QCOMPARE(window.findChild<QTabWidget *>("tabWidget")->currentIndex(), 0);
        window.show();
        QCOMPARE(window.findChild<QStackedWidget *>("stackWidgetProfile")->currentIndex(), 0); // signed out
        // Showing the window alone dispatches 303 and then 304.
        QCOMPARE(events.codes(), (QList<int> { 303, 304 }));
    }

    void statusAndSignOut()
    {
        WidgetAppSetting window;
        EventRecorder<WidgetAppSetting> events(&window);
        // The window controller reaches the setters by name.
        QVERIFY(QMetaObject::invokeMethod(&window, "setMembershipStatus", Q_ARG(int, 0)));
        QCOMPARE(events.codes(), (QList<int> { 303, 304 }));
        QCOMPARE(window.findChild<QStackedWidget *>("stackWidgetProfile")->currentIndex(), 0);
        window.setMembershipStatus(WidgetAppSetting::LOGIN);
        window.setMembershipProfile({ "id", "Member", "m@x.test" });
        QCOMPARE(window.findChild<QLabel *>("lblName")->text(), QStringLiteral("Member"));
        // The status events are dropped, so the clicks' events start at index 0.
        events.events.clear();
        window.findChild<QPushButton *>("btnLogout")->click();
        window.findChild<QPushButton *>("btnYtLogin")->click();
        window.findChild<QPushButton *>("btnTwLogin")->click();
        // Sign-out sends 3 and then 302. The sign-in buttons each send 300, with values 1 and 2 at
        // indices 2 and 3.
        QCOMPARE(events.codes(), (QList<int> { 3, 302, 300, 300 }));
        QCOMPARE(events.events.at(2).value, QVariant(1));
        QCOMPARE(events.events.at(3).value, QVariant(2));
    }

    // Connection dialogs.

    void connectionDialogsSendTheirFields_data()
    {
        QTest::addColumn<bool>("obs");
        // A null QString leaves that field as the dialog opened it. value is the list sent with
        // the event: port then password for OBS, token then port for Streamlabs.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QVariantList>("value");
        // Untouched OBS fields send port 4444 and an empty password.
        QTest::newRow("OBS unchanged") << true << QString() << QString() << QVariantList { 4444, "" };
        // The password is sent as text, leading zeros kept.
        QTest::newRow("OBS password as typed") << true << QString() << "0042ab" << QVariantList { 4444, "0042ab" };
        QTest::newRow("OBS short port") << true << "80" << QString() << QVariantList { 80, "" };
        QTest::newRow("Streamlabs token") << false << "tok+en/1" << QString() << QVariantList { "tok+en/1", 59650 };
        // A port that is not a number is sent as 0.
        QTest::newRow("Streamlabs port abc") << false << "t"
                                             << "abc" << QVariantList { "t", 0 };
    }
    void connectionDialogsSendTheirFields()
    {
        QFETCH(bool, obs);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QVariantList, value);
        std::unique_ptr<ConnectionDialogBase> dialog;
        if (obs)
            dialog = std::make_unique<DialogObsPortAndPassword>();
        else
            dialog = std::make_unique<DialogStreamlabsToken>();
        // Argument 1 of eventDidDispatch is the code and argument 2 is the value list.
        QSignalSpy sent(dialog.get(), &ConnectionDialogBase::eventDidDispatch);
        const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
        QLineEdit *firstEdit = dialog->findChild<QLineEdit *>(obs ? "edPort" : "letToken");
        QLineEdit *secondEdit = dialog->findChild<QLineEdit *>(obs ? "edPassword" : "letPort");
        // isNull separates "leave the field" from typing. The field is cleared first, so the typed
        // text replaces its contents.
        if (!first.isNull()) {
            firstEdit->clear();
            QTest::keyClicks(firstEdit, first);
        }
        if (!second.isNull()) {
            secondEdit->clear();
            QTest::keyClicks(secondEdit, second);
        }
        dialog->findChild<QPushButton *>("btnOK")->click();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(1).toInt(), obs ? 309 : 308);
        QCOMPARE(sent.at(0).at(2).toList(), value);
        // Each dialog has exactly these two line edits.
        QCOMPARE(edits.size(), 2);
    }

    void connectionDialogsGuardTheirFields()
    {
        DialogObsPortAndPassword obs;
        auto *port = obs.findChild<QLineEdit *>("edPort");
        port->clear();
        // The fifth keystroke is refused, so "50000" ends up as "5000".
        QTest::keyClicks(port, "50000");
        QCOMPARE(port->text(), QStringLiteral("5000"));
        QCOMPARE(obs.findChild<QLineEdit *>("edPassword")->echoMode(), QLineEdit::Password);
        QSignalSpy obsSent(&obs, &ConnectionDialogBase::eventDidDispatch);
        obs.findChild<QPushButton *>("btnCancel")->click();
        // Cancel sends nothing.
        QCOMPARE(obsSent.count(), 0);

        DialogStreamlabsToken slobs;
        QCOMPARE(slobs.findChild<QLineEdit *>("letToken")->echoMode(), QLineEdit::PasswordEchoOnEdit);
        QSignalSpy slobsSent(&slobs, &ConnectionDialogBase::eventDidDispatch);
        // Neither closing nor cancelling sends anything.
        slobs.findChild<QPushButton *>("btnCloseApp")->click();
        slobs.findChild<QPushButton *>("btnCancel")->click();
        QCOMPARE(slobsSent.count(), 0);
    }

    // Problem-report form.

    void emailRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        // The part after the last dot must be two to four letters, in any case; spaces and a
        // missing @ fail.
        QTest::newRow("two letters") << "a@b.cc" << true;
        QTest::newRow("four letters, capitals") << "A.B+c@EX-1.Info" << true;
        QTest::newRow("five letters") << "a@b.abcde" << false;
        QTest::newRow("one letter") << "a@b.c" << false;
        QTest::newRow("blank") << "a b@c.de" << false;
        QTest::newRow("no at") << "ab.cd" << false;
    }
    void emailRule()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        // Called as a static function, without building the form.
        QCOMPARE(DialogSuggestFeedback::isEmailAddrValidate(address), valid);
    }

    void reportPostsTheFormOnce_data()
    {
        QTest::addColumn<bool>("diagnostics");
        QTest::addColumn<int>("category");
        QTest::newRow("problem with diagnostics") << true << 0;
        QTest::newRow("suggestion without diagnostics") << false << 1;
    }
    void reportPostsTheFormOnce()
    {
        QFETCH(bool, diagnostics);
        QFETCH(int, category);
        FakeHttpServer server;
        QVERIFY(server.listen());
        // The probe answers "ok" and the support path answers "1".
        server.route("GET", "/probe", [](const FakeHttpRequest &) { return FakeHttpResponse::text("ok"); });
        server.route("POST", "/Vidorra_support/vidorra_support_api.php",
            [](const FakeHttpRequest &) { return FakeHttpResponse::text("1"); });
        CommonSettingController *settings = CommonSettingController::getInstance();
        // The probe URL is the server's /probe. The support URL is the server's base, to which the
        // form adds its own path.
        settings->setNetworkProbeUrl(server.baseUrl().toString() + "/probe");
        settings->setSupportApiUrl(server.baseUrl().toString());
        QVERIFY(LogFolder::ensureFolder());
        QFile log(LogFolder::logFilePath());
        QVERIFY(log.open(QIODevice::WriteOnly));
        // The log holds one plain line and three secrets: one in JSON, one in a query string and
        // one after "password:". The uploaded copy must carry none of them.
        log.write("started ok\n{\"accessToken\":\"at-SECRET-1\",\"user\":\"u\"}\nrefresh_token=rt-SECRET-2&x=1\n"
                  "password: pw-SECRET-3\n");
        log.close();

        auto facts = std::make_shared<FixedSystemFactsSource>(kFacts, "US", "English");
        DialogSuggestFeedback form(nullptr, facts);
        // The second argument comes back as driver_ver when diagnostics are included.
        form.initSuggestData(diagnostics, QStringLiteral("0.0.2"));
        form.findChild<QComboBox *>("cbSuggestCategory")->setCurrentIndex(category);
        // Holds +, #, space and &, each of which must be percent-encoded in the body.
        QTest::keyClicks(form.findChild<QPlainTextEdit *>("edSuggestDescribe"), "a+b #1 & c");
        QTest::keyClicks(form.findChild<QLineEdit *>("edReportName"), "Ann");
        auto *send = form.findChild<QPushButton *>("btnSuggestConfirm");
        // Send stays disabled until the e-mail field holds a valid address.
        QVERIFY(!send->isEnabled());
        QTest::keyClicks(form.findChild<QLineEdit *>("edReportEmail"), "ann+x@mail.test");
        QVERIFY(send->isEnabled());

        QStringList messages;
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
            messages.append(QString::fromLatin1(d->metaObject()->className()));
            d->reject();
        });
        form.show();
        send->click();
        // The first click disables Send while it probes, so the second click posts nothing.
        send->click(); // disabled while probing: no second post
        QVERIFY(!send->isEnabled());
        QTRY_COMPARE(server.count("POST", "/Vidorra_support/vidorra_support_api.php"), 1);
        QTRY_COMPARE(messages, QStringList { "DialogSuggestMessage" });
        // A successful post shows DialogSuggestMessage and hides the form.
        QVERIFY(!form.isVisible());

        const FakeHttpRequest request = server.requests("POST /Vidorra_support/vidorra_support_api.php").first();
        QStringList keys;
        // The name before each '=' gives the body's keys in the order they were sent.
        for (const QByteArray &pair : request.body.split('&'))
            keys.append(QString::fromLatin1(pair.left(pair.indexOf('='))));
        QStringList expected { "email", "country", "phone", "product", "description", "ap_ver", "driver_ver",
            "pc_model", "pc_chipset", "pc_memory", "p_serial", "p_other", "platform", "pc_cpu", "pc_os", "pc_vga",
            "pc_sound", "name", "other_platform", "buy_status", "where_buy" };
        QCOMPARE(keys, expected);
        // "a+b #1 & c" must arrive as "a%2Bb%20%231%20%26%20c".
        QVERIFY(request.body.contains("description=a%2Bb%20%231%20%26%20c"));
        QVERIFY(request.body.contains("email=ann%2Bx%40mail.test"));
        // Category 0 sends one product name and any other category sends "none".
        QCOMPARE(request.formField("product"), category == 0 ? QStringLiteral("OrvelHub") : QStringLiteral("none"));
        QCOMPARE(request.formField("ap_ver"), QStringLiteral("v1.0.0.31"));
        QVERIFY(!request.formField("pc_os").isEmpty());
        const QString uploadedLog = request.formField("other_platform");
        QVERIFY(!uploadedLog.contains("SECRET"));
        if (diagnostics) {
            QCOMPARE(request.formField("driver_ver"), QStringLiteral("0.0.2"));
            QVERIFY(!request.formField("pc_cpu").isEmpty());
            // The log's first line reaches the upload only with diagnostics, in the form's own
            // encoding.
            QVERIFY(uploadedLog.contains("started$ok##"));
        } else {
            // Without diagnostics every machine and log field is sent empty.
            for (const char *key : { "driver_ver", "pc_model", "pc_chipset", "pc_memory", "p_serial", "p_other",
                     "pc_cpu", "pc_vga", "other_platform" })
                QCOMPARE(request.formField(key), QString());
        }
    }

    void reportFailuresKeepTheForm_data()
    {
        QTest::addColumn<bool>("probeHangs");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("probe times out") << true << "DialogInternetError";
        QTest::newRow("post refused") << false << "DialogSuggestMessage";
    }
    void reportFailuresKeepTheForm()
    {
        QFETCH(bool, probeHangs);
        QFETCH(QString, dialog);
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.route("GET", "/probe", [](const FakeHttpRequest &) { return FakeHttpResponse::text("ok"); });
        server.route("POST", "/Vidorra_support/vidorra_support_api.php",
            [](const FakeHttpRequest &) { return FakeHttpResponse::text("no", 500); });
        if (probeHangs) {
            // The probe never answers.
            FakeHttpServer::Fault hang;
            hang.kind = FakeHttpServer::Fault::Hang;
            server.setFault("GET", "/probe", hang);
        }
        CommonSettingController::getInstance()->setNetworkProbeUrl(server.baseUrl().toString() + "/probe");
        CommonSettingController::getInstance()->setSupportApiUrl(server.baseUrl().toString());
        DialogSuggestFeedback form(nullptr, std::make_shared<FixedSystemFactsSource>(kFacts, "US", "English"));
        form.initSuggestData(true, QString());
        // Short only where the probe hangs: a loaded machine may take longer than that to answer it.
        form.setProbeTimeout(probeHangs ? 50 : DialogSuggestFeedback::kProbeTimeoutMs);
        QTest::keyClicks(form.findChild<QPlainTextEdit *>("edSuggestDescribe"), "text");
        QTest::keyClicks(form.findChild<QLineEdit *>("edReportName"), "Ann");
        QTest::keyClicks(form.findChild<QLineEdit *>("edReportEmail"), "ann@mail.test");
        QStringList shown;
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
            shown.append(QString::fromLatin1(d->metaObject()->className()));
            d->reject();
        });
        // probeFinished's first argument is true when the probe succeeded.
        QSignalSpy probes(&form, &DialogSuggestFeedback::probeFinished);
        form.show();
        auto *send = form.findChild<QPushButton *>("btnSuggestConfirm");
        send->click();
        // Waits for the one dialog the failure brings up.
        QTRY_COMPARE(shown, QStringList { dialog });
        QCOMPARE(probes.count(), 1);
        QCOMPARE(probes.at(0).at(0).toBool(), !probeHangs);
        // A failed probe means no post is attempted.
        QCOMPARE(server.count("POST", "/Vidorra_support/vidorra_support_api.php"), probeHangs ? 0 : 1);
        // On either failure the form stays open, Send comes back and the description is kept.
        QVERIFY(form.isVisible());
        QVERIFY(send->isEnabled());
        QCOMPARE(form.findChild<QPlainTextEdit *>("edSuggestDescribe")->toPlainText(), QStringLiteral("text"));
    }

    void grabDialogs()
    {
        const QString dir = qEnvironmentVariable("ORVEL_GRAB_DIR");
        // Runs only on request; otherwise the row is skipped.
        if (dir.isEmpty())
            QSKIP("set ORVEL_GRAB_DIR to save the dialogs as pictures");
        // Loaded from the resources and installed, so the pictures show English text. QTranslator
        // removes itself from the application when destroyed at the end of the test.
        QTranslator english;
        QVERIFY(english.load(":/languages/language_en_US.qm"));
        QCoreApplication::installTranslator(&english);
        DialogObsPortAndPassword obs;
        obs.show();
        obs.grab().save(dir + "/dialog_obs.png");
        DialogStreamlabsToken slobs;
        slobs.show();
        slobs.grab().save(dir + "/dialog_slobs.png");
        DialogSuggestFeedback form(nullptr, std::make_shared<FixedSystemFactsSource>(kFacts, "US", "English"));
        form.initSuggestData(true, QString());
        form.show();
        form.grab().save(dir + "/dialog_suggest.png");
    }

    void hardwareFactsMoveUpWhenOneIsMissing()
    {
        // A report with no Model Identifier line.
        class Facts : public SystemFactsSource {
        public:
            QByteArray report() override
            {
                return "Hardware:\n  Processor Name: Cpu X\n  Processor Speed: 3 GHz\n  Memory: 16 GB\n"
                       "Graphics:\n  Chipset Model: Gpu Y\n";
            }
            QString countryName() override { return {}; }
            QString languageName() override { return {}; }
        };
        DialogSuggestFeedback form(nullptr, std::make_shared<Facts>());
        // The missing model takes no slot, so each remaining fact moves up: processor name and
        // speed joined, then memory, then chipset, each keeping its leading space.
        QCOMPARE(form.getSystemInfoHardware(), (QStringList { " Cpu X  3 GHz", " 16 GB", " Gpu Y" }));
    }
};

// Creates the application object and runs every slot. The moc include supplies the Q_OBJECT code
// for a class defined in a .cpp file.
QTEST_MAIN(MembershipTest)
#include "tst_membership.moc"
