// The settings window's frame, touch-screen page, output tab, language, help and consents.
#include "UiTestSupport.h"

#include "cloud/MemberSetting.h"
#include "emulator/FakeHttpServer.h"
#include "platform/RecordingDesktopOpener.h"
#include "settings/CommonSettingController.h"
#include "ui/DialogCdnAccountEventMessage.h"
#include "ui/DialogRestartMessage.h"
#include "ui/IconFolder.h"
#include "ui/ModalRunner.h"
#include "ui/OpenFileDialogAndCopy.h"
#include "ui/cloud/DialogDeviceUpgrade.h"
#include "ui/cloud/DialogInternetError.h"
#include "ui/cloud/DialogLatestVerMessage.h"
#include "ui/settings/ButtonColorCell.h"
#include "ui/settings/WidgetAppSetting.h"
#include "ui/settings/WidgetSettingLineOut.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <QWheelEvent>

// Makes QList<int> usable as a QTest data column, as the codes column of switchPage_data needs.
Q_DECLARE_METATYPE(QList<int>)

using Recorder = EventRecorder<WidgetAppSetting>;

// Each slot runs against a fresh settings home from init, so stored values do not leak between
// rows. Tests build a WidgetAppSetting, attach a Recorder only after any setup whose events they
// must not count, drive a control or call, then compare the recorded codes and values.
class WidgetAppSettingTest : public QObject {
    Q_OBJECT

private:
    // Looks a child up by object name and ends the whole run with qFatal when it is absent, so a
    // renamed widget stops the run at once instead of handing null to the caller.
    template <class T> static T *child(QObject *window, const char *name)
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }
    // Writes a 40×24 dark cyan image into m_pictures under the given name and returns its path.
    // tileIconShowsTheFrameWhenSelected relies on that size and colour.
    QString picture(const QString &name, const char *format = "PNG")
    {
        const QString path = m_pictures.filePath(name);
        QImage image(40, 24, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path, format);
        return path;
    }
    // Reduces full paths to file names, so comparisons hold whatever temporary folder the settings
    // live in.
    static QStringList backgroundNames(const QStringList &paths)
    {
        QStringList names;
        for (const QString &path : paths)
            names.append(QFileInfo(path).fileName());
        return names;
    }

    // Rebuilt by init and dropped by cleanup, so each row gets new settings paths and a new secret
    // store.
    std::unique_ptr<UiTestHome> m_home;
    // Lives as long as the test object, so pictures made by picture() stay across rows. Rows that
    // share this folder give their files different names.
    QTemporaryDir m_pictures;

private slots:
    // The order matters. The home must redirect the settings paths before the settings controller
    // is initialised. The member singleton is cleared so accounts added by switchPage rows do not
    // carry over into later rows.
    void init()
    {
        m_home = std::make_unique<UiTestHome>();
        CommonSettingController::getInstance()->init();
        MemberSetting::getInstance()->clear();
    }
    // Widgets are locals of the test functions, so they are gone before the home and its folder
    // go.
    void cleanup() { m_home.reset(); }

    // Codes 4, 5 and 801 must leave with the value they came with. Code 700 is read by the window
    // itself, so what it sends on is its own verdict, not the input.
    void relaysEveryCodeButTheSoftwareReply_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("relayedUnchanged");
        QTest::newRow("4 from the update list") << 4 << QVariant(QStringLiteral("/tmp/fw.bin")) << true;
        QTest::newRow("5") << 5 << QVariant() << true;
        QTest::newRow("801") << 801 << QVariant(7) << true;
        QTest::newRow("700 is answered, not relayed") << 700 << QVariant(QStringLiteral("not json")) << false;
    }
    // Whatever sender comes in, exactly one event leaves per call, and it names the window as its
    // sender.
    void relaysEveryCodeButTheSoftwareReply()
    {
        QFETCH(int, code);
        QFETCH(QVariant, value);
        QFETCH(bool, relayedUnchanged);
        WidgetAppSetting window;
        Recorder events(&window);
        // A foreign QObject as sender shows that the window puts itself in its place.
        QObject other;
        window.eventReceived(&other, code, value);
        QCOMPARE(events.events.size(), 1);
        QCOMPARE(events.events.at(0).sender, &window);
        QCOMPARE(events.events.at(0).code, code);
        if (relayedUnchanged)
            QCOMPARE(events.events.at(0).value, value);
        else
            QCOMPARE(events.events.at(0).value, QVariant(false)); // unreadable reply: nothing newer
    }

    void softwareReplySetsBadgeAndFlag_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<bool>("newer");
        const QString list = QStringLiteral("[{\"p_category_s\":\"20\",\"version\":\"1.2.3.5\"}]");
        QTest::newRow("newer firmware") << list << "1.2.3.4" << true;
        QTest::newRow("same firmware, beta suffix cut") << list << "1.2.3.5(beta)" << false;
        QTest::newRow("unparsable reply") << "<html>"
                                          << "1.2.3.4" << false;
    }
    // The badge's visibility must follow the same flag that code 700 carries out.
    void softwareReplySetsBadgeAndFlag()
    {
        QFETCH(QString, reply);
        QFETCH(QString, firmware);
        QFETCH(bool, newer);
        WidgetAppSetting window;
        window.setFirmwareVersion(firmware);
        // The label shows the version exactly as given, suffix included.
        QCOMPARE(child<QLabel>(&window, "lbFwVersion")->text(), firmware);
        Recorder events(&window);
        // A null sender is accepted for code 700.
        window.eventReceived(nullptr, 700, reply);
        QCOMPARE(events.ofCode(700).size(), 1);
        QCOMPARE(events.ofCode(700).at(0).value.toBool(), newer);
        QCOMPARE(!child<QLabel>(&window, "imgUpgradeTip")->isHidden(), newer);
    }

    void firmwareVersionComparedUpToTheBracket()
    {
        WidgetAppSetting window;
        window.setFirmwareVersion(QStringLiteral("1.2.3.4 (beta)"));
        QCOMPARE(window.getFirmwareVersion(), QStringLiteral("1.2.3.4 "));
        window.setFirmwareVersion(QStringLiteral("1.2.3.4"));
        QCOMPARE(window.getFirmwareVersion(), QStringLiteral("1.2.3.4"));
        // The application version comes back as the fixed value shown here, whatever firmware is
        // set.
        QCOMPARE(window.getApplicationVersion(), QStringLiteral("1.0.0.31"));
    }

    // The columns are the requested page, how many accounts of each limited kind exist beforehand,
    // the return of switchPage, the tab index afterwards, the codes dispatched, and the notice
    // kind whose title should show. For example, request 4 with one account already present still
    // moves to tab 0 and sends 303 and 304. It does not send 305, and it shows notice kind 2.
    void switchPage_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("streamlabsAccounts");
        QTest::addColumn<int>("obsAccounts");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<int>("noticeKind"); // -1: none
        QTest::newRow("0 keeps the tab") << 0 << 0 << 0 << true << 2 << QList<int>() << -1;
        QTest::newRow("3 keeps the tab") << 3 << 0 << 0 << true << 2 << QList<int>() << -1;
        QTest::newRow("4 without Streamlabs adds one")
            << 4 << 0 << 0 << true << 0 << QList<int> { 303, 304, 305 } << -1;
        QTest::newRow("4 with Streamlabs: limit") << 4 << 1 << 0 << true << 0 << QList<int> { 303, 304 } << 2;
        QTest::newRow("5 no account notice") << 5 << 0 << 0 << true << 0 << QList<int> { 303, 304 } << 6;
        QTest::newRow("6 without OBS adds one") << 6 << 0 << 0 << true << 0 << QList<int> { 303, 304, 305 } << -1;
        QTest::newRow("6 with OBS: limit") << 6 << 0 << 1 << true << 0 << QList<int> { 303, 304 } << 5;
        QTest::newRow("7 Membership tab") << 7 << 0 << 0 << true << 0 << QList<int> { 303, 304 } << -1;
        QTest::newRow("8 refused") << 8 << 0 << 0 << false << 2 << QList<int>() << -1;
        QTest::newRow("-1 refused") << -1 << 0 << 0 << false << 2 << QList<int>() << -1;
    }
    // Every row starts from tab 2, so a tab of 2 afterwards means the request left the tab alone.
    void switchPage()
    {
        QFETCH(int, request);
        QFETCH(int, streamlabsAccounts);
        QFETCH(int, obsAccounts);
        QFETCH(bool, result);
        QFETCH(int, tab);
        QFETCH(QList<int>, codes);
        QFETCH(int, noticeKind);
        // Accounts go into the member singleton before the window is built, so they are in place
        // when switchPage runs.
        for (int i = 0; i < streamlabsAccounts; ++i)
            MemberSetting::getInstance()->addAccount({ "-1", "59650", "t", AccountInfo::STREAMLABS_OBS, false });
        for (int i = 0; i < obsAccounts; ++i)
            MemberSetting::getInstance()->addAccount(
                { "-1", "4444", "OBS WebSockets", AccountInfo::OBS_WEBSOCKETS, false });
        WidgetAppSetting window;
        child<QTabWidget>(&window, "tabWidget")->setCurrentIndex(2);
        Recorder events(&window);
        QStringList notices;
        // Answers every modal the window opens. It records the class name, and also the title for
        // the account-event notice. It then rejects the dialog so switchPage can go on.
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
            notices.append(QString::fromLatin1(d->metaObject()->className()));
            if (auto *notice = qobject_cast<DialogCdnAccountEventMessage *>(d)) {
                // The shown page tells the kind: its title differs per kind.
                notices.append(notice->findChild<QLabel *>(QStringLiteral("lblTitle"))->text());
            }
            d->reject();
        });
        QCOMPARE(window.switchPage(request), result);
        QCOMPARE(child<QTabWidget>(&window, "tabWidget")->currentIndex(), tab);
        QCOMPARE(events.codes(), codes);
        // Code 305 carries a value that depends on the request: 3 for request 4 and 7 for request
        // 6.
        if (codes.contains(305))
            QCOMPARE(events.ofCode(305).at(0).value.toInt(), request == 4 ? 3 : 7);
        // A row with a notice kind of -1 must see no dialog at all.
        QCOMPARE(notices.isEmpty(), noticeKind < 0);
        // notices holds the class name and then the title, so entry 1 is the title shown.
        if (noticeKind >= 0) {
            // A second notice built with the expected kind gives the reference title without
            // writing its translated text into the test.
            DialogCdnAccountEventMessage expected { DialogCdnAccountEventMessage::EVENT(noticeKind) };
            QCOMPARE(notices.at(1), expected.findChild<QLabel *>(QStringLiteral("lblTitle"))->text());
        }
    }

    // Moving to tab 3 sends 330 with no value on each visit. Moving to tab 0 sends 303 and then
    // 304. Moving to tab 1 sends nothing. That is how the four moves give 330, 330, 303, 304.
    void tabChangesAskTheCore()
    {
        WidgetAppSetting window;
        Recorder events(&window);
        auto *tabs = child<QTabWidget>(&window, "tabWidget");
        tabs->setCurrentIndex(3);
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(3);
        tabs->setCurrentIndex(0);
        QCOMPARE(events.codes(), (QList<int> { 330, 330, 303, 304 }));
        QVERIFY(!events.ofCode(330).at(0).value.isValid());
    }

    // The close button must send code 3 alone, with an invalid QVariant.
    void closeSendsThreeOnly()
    {
        WidgetAppSetting window;
        Recorder events(&window);
        child<QPushButton>(&window, "btnClose")->click();
        QCOMPARE(events.codes(), QList<int> { 3 });
        QVERIFY(!events.events.at(0).value.isValid());
    }

    // Press points are in window coordinates. y 15 lies in the title bar, 300 in the body and 700
    // in the bottom bar.
    void dragStartsOnlyInTheTitleBar_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<bool>("moves");
        QTest::newRow("title bar") << QPoint(100, 15) << true;
        QTest::newRow("below the title bar") << QPoint(100, 300) << false;
        QTest::newRow("bottom bar") << QPoint(100, 700) << false;
    }
    // Events go straight to the window with sendEvent, so any move of 30,20 comes from the
    // window's own mouse handlers.
    void dragStartsOnlyInTheTitleBar()
    {
        QFETCH(QPoint, press);
        QFETCH(bool, moves);
        WidgetAppSetting window;
        window.move(100, 100);
        window.show();
        // The start position is read after show, because showing may place the window away from
        // where move put it.
        const QPoint start = window.pos();
        QMouseEvent down(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &down);
        // The move event carries the left button as held, as a drag does.
        QMouseEvent drag(QEvent::MouseMove, press + QPoint(30, 20), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drag);
        QMouseEvent up(
            QEvent::MouseButtonRelease, press + QPoint(30, 20), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &up);
        QCOMPARE(window.pos(), moves ? start + QPoint(30, 20) : start);
        // After the release a move drags nothing.
        QCoreApplication::sendEvent(&window, &drag);
        QCOMPARE(window.pos(), moves ? start + QPoint(30, 20) : start);
    }

    // Wheel events are sent straight to each control, with no focus set, and none of them may
    // dispatch a value change.
    void wheelChangesNoValue()
    {
        WidgetAppSetting window;
        Recorder events(&window);
        for (const char *name : { "sdrBrightness", "sdrGridAlpha", "cbSleepTime", "cbBackground", "cbDisplayMethod" }) {
            QWidget *control = child<QWidget>(&window, name);
            // One downward notch of 120 at (5,5) inside the control.
            QWheelEvent wheel(QPointF(5, 5), control->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(control, &wheel);
        }
        QCOMPARE(events.codes(), QList<int>());
    }

    // Each row names a control inside the Hardware tab's scroll area. The last row focuses the
    // control first, and then the scroll area must stay where it is.
    void wheelOverAControlScrollsTheHardwareTab_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("focused");
        QTest::newRow("sleep list") << "cbSleepTime" << false;
        QTest::newRow("brightness slider") << "sdrBrightness" << false;
        QTest::newRow("background list") << "cbBackground" << false;
        QTest::newRow("a light editor's mode list") << "cbMode" << false;
        QTest::newRow("a light editor's speed slider") << "sdrSpeed" << false;
        QTest::newRow("the focused sleep list keeps the wheel") << "cbSleepTime" << true;
    }
    void wheelOverAControlScrollsTheHardwareTab()
    {
        // Scrolling goes on under the pointer; the control's value never changes by the wheel.
        QFETCH(QString, control);
        QFETCH(bool, focused);
        WidgetAppSetting window;
        // The size leaves the tab's content taller than its viewport. The QVERIFY2 below stops the
        // row if it does not.
        window.resize(600, 724);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        child<QTabWidget>(&window, "tabWidget")->setCurrentIndex(2);
        auto *area = child<QScrollArea>(&window, "scrollArea_3");
        QScrollBar *bar = area->verticalScrollBar();
        QVERIFY2(bar->maximum() > 0, "the Hardware tab scrolls");
        QWidget *target = nullptr;
        // Several editors can carry the same object name, so the first visible match is used.
        for (QWidget *w : area->widget()->findChildren<QWidget *>(control)) {
            if (w->isVisible()) {
                target = w;
                break;
            }
        }
        QVERIFY(target);
        // A widget takes focus only in an active window, so QTRY_VERIFY waits for the platform to
        // hand focus over.
        if (focused) {
            window.activateWindow();
            target->setFocus();
            QTRY_VERIFY(target->hasFocus());
        }
        // The recorder starts after focusing, so only what the wheel causes is checked.
        Recorder events(&window);
        const int before = bar->value();
        QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &wheel);
        QCOMPARE(events.codes(), QList<int>());
        // When focused, the control keeps the wheel and still changes no value. When not, the
        // wheel passes on to the scroll area, whose bar must move down.
        if (focused)
            QCOMPARE(bar->value(), before);
        else
            QVERIFY2(bar->value() > before, qPrintable(QString::number(bar->value())));
    }

    // Touch screen.

    void loadsStoredValuesSilently()
    {
        // Values are stored before the window exists, and building the window must load each one
        // into its control. Grid auto-hide being on disables the opacity slider, background mode 1
        // shows stack page 1, and the stored colour checks swatch 9.
        CommonSettingController *settings = CommonSettingController::getInstance();
        settings->setPowerSaving(3600);
        settings->setScreenBrightness(70);
        settings->setScreenGridAlpha(20);
        settings->setScreenGridAutoHide(true);
        settings->setScreenBgSetting(QStringLiteral(
            "{\"backgroundMode\":1,\"color\":\"#FF00FF\",\"displayMode\":3,\"imagePath\":\"\",\"powerSaving\":0}"));
        WidgetAppSetting window;
        QCOMPARE(child<QComboBox>(&window, "cbSleepTime")->currentData().toInt(), 3600);
        QCOMPARE(child<QSlider>(&window, "sdrBrightness")->value(), 70);
        QCOMPARE(child<QSlider>(&window, "sdrGridAlpha")->value(), 20);
        QVERIFY(!child<QSlider>(&window, "sdrGridAlpha")->isEnabled());
        QCOMPARE(child<QStackedWidget>(&window, "stackWidgetBG")->currentIndex(), 1);
        QCOMPARE(child<QComboBox>(&window, "cbDisplayMethod")->currentData().toInt(), 3);
        QVERIFY(child<ButtonColorCell>(&window, "btnColor9")->isChecked());
        QCOMPARE(window.getBackgroundSetting().getColor(), QColor("#FF00FF"));
    }

    // The rows differ in which background page shows when Reset is pressed.
    void panelResetSequence_data()
    {
        QTest::addColumn<bool>("fromPicturePage");
        QTest::newRow("colour page showing") << false;
        QTest::newRow("picture page showing") << true;
    }
    void panelResetSequence()
    {
        QFETCH(bool, fromPicturePage);
        // Stored background mode 0 starts on the picture page and mode 1 on the colour page.
        CommonSettingController::getInstance()->setScreenBgSetting(QStringLiteral(
            "{\"backgroundMode\":%1,\"color\":\"#0000FF\",\"displayMode\":2,\"imagePath\":\"x\",\"powerSaving\":0}")
                                                                       .arg(fromPicturePage ? 0 : 1));
        WidgetAppSetting window;
        // Swatch 4 and sleep index 1 are changed first, so the reset has something to undo. The
        // recorder starts only after these changes.
        child<ButtonColorCell>(&window, "btnColor4")->click();
        child<QComboBox>(&window, "cbSleepTime")->setCurrentIndex(1);
        Recorder events(&window);
        child<QPushButton>(&window, "btnPanelReset")->click();
        // Reset sends 315 with a sleep time of 1200, 317 with brightness 50, 327 with opacity 50,
        // 328 with [false, 50], and then 319 with the background. Starting from the picture page
        // adds a second 319.
        const QList<int> expected
            = fromPicturePage ? QList<int> { 315, 317, 327, 328, 319, 319 } : QList<int> { 315, 317, 327, 328, 319 };
        QCOMPARE(events.codes(), expected);
        QCOMPARE(events.events.at(0).value, QVariant(1200));
        QCOMPARE(events.events.at(1).value, QVariant(50));
        QCOMPARE(events.events.at(2).value, QVariant(50));
        QCOMPARE(events.events.at(3).value.toList(), (QVariantList { false, 50 }));
        // In both rows the last 319 carries colour mode, fill display and an empty image path.
        const auto last = events.events.last().value.value<BackgroundSetting>();
        QCOMPARE(int(last.getBackgroundMode()), int(BackgroundSetting::BG_MODE_COLOR));
        QCOMPARE(int(last.getDisplayMode()), int(BackgroundSetting::DISPLAY_FILL));
        QCOMPARE(last.getImagePath(), QString());
        // The swatch clicked last (4) is the colour the picture page's switch picks.
        QCOMPARE(last.getColor(), fromPicturePage ? QColor("#00FF1E") : QColor("#111111"));
        QCOMPARE(child<QComboBox>(&window, "cbSleepTime")->currentData().toInt(), 1200);
    }

    // The stored brightness of 90 lies above the new range of 10 to 80. It is clamped to 80 and
    // reported once, as 317.
    void brightnessRangeClampsAndReports()
    {
        CommonSettingController::getInstance()->setScreenBrightness(90);
        WidgetAppSetting window;
        Recorder events(&window);
        window.setScreenBrightnessRange(10, 80);
        QCOMPARE(events.codes(), QList<int> { 317 });
        QCOMPARE(events.events.at(0).value, QVariant(80));
    }

    // Disabling power saving moves the sleep list to its 0 entry without dispatching anything.
    void powerSavingDisableSendsNothing()
    {
        CommonSettingController::getInstance()->setPowerSaving(300);
        WidgetAppSetting window;
        Recorder events(&window);
        window.setPowerSavingDisable();
        QCOMPARE(child<QComboBox>(&window, "cbSleepTime")->currentData().toInt(), 0);
        QCOMPARE(events.codes(), QList<int>());
    }

    // Each toggle sends 328 with [hidden, opacity], and the opacity stays at its default of 50.
    void hideGridSendsStateAndOpacity()
    {
        WidgetAppSetting window;
        Recorder events(&window);
        auto *box = child<QCheckBox>(&window, "cbxHideGrid");
        box->setChecked(true);
        box->setChecked(false);
        QCOMPARE(events.codes(), (QList<int> { 328, 328 }));
        QCOMPARE(events.events.at(0).value.toList(), (QVariantList { true, 50 }));
        QCOMPARE(events.events.at(1).value.toList(), (QVariantList { false, 50 }));
    }

    // Tile 0 is the add tile. Seven clicks on it, each answered with the same picture, save copies
    // named back_ground_1 to 5 and then wrap round to 1 and 2.
    void backgroundsNumberedOneToFiveThenOne()
    {
        const QString source = picture(QStringLiteral("chosen.png"));
        WidgetAppSetting window;
        Recorder events(&window);
        ModalRunner::ScopedFileAnswerer answer(
            [&](const ModalRunner::FileRequest &) { return QStringList { source }; });
        auto *list = child<QListWidget>(&window, "listWidgetBG");
        QStringList names;
        for (int i = 0; i < 7; ++i) {
            emit list->itemClicked(list->item(0));
            // Each 318 carries the stored list newest first, so its first entry is the copy just
            // made.
            names.append(QFileInfo(events.ofCode(318).last().value.toStringList().first()).fileName());
        }
        QCOMPARE(names,
            (QStringList { "back_ground_1.png", "back_ground_2.png", "back_ground_3.png", "back_ground_4.png",
                "back_ground_5.png", "back_ground_1.png", "back_ground_2.png" }));
        // A sixth picture dropped the oldest path and tile: five pictures behind the add tile.
        const QStringList stored = events.ofCode(318).last().value.toStringList();
        QCOMPARE(backgroundNames(stored),
            (QStringList { "back_ground_2.png", "back_ground_1.png", "back_ground_5.png", "back_ground_4.png",
                "back_ground_3.png" }));
        // Six tiles means the add tile plus five pictures. The newest picture takes row 1, becomes
        // current and keeps its path under UserRole.
        QCOMPARE(list->count(), 6);
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(list->item(1)->data(Qt::UserRole).toString(), stored.first());
        // Each addition: the new tile's 319 first, then 318.
        QCOMPARE(events.codes().mid(0, 2), (QList<int> { 319, 318 }));
        // The image path of the first 319 is the newest entry of the first 318.
        QCOMPARE(events.events.at(0).value.value<BackgroundSetting>().getImagePath(),
            events.events.at(1).value.toStringList().first());
        // The copy really exists on disk.
        QVERIFY(QFileInfo(stored.first()).isFile());
    }

    // Two stored themes, newest first, are 5 and then 4. The next number follows the newest, so it
    // is 6, and then it wraps round to 1. The extension follows the chosen file, here jpg.
    void storedNewestFiveMakesTheNextSixThenOne()
    {
        // Stored theme paths live in the settings folder, which the home has redirected.
        const QString dir = getSettingsDirPath();
        CommonSettingController::getInstance()->addScreenBgThemes(
            { dir + "/back_ground_5.png", dir + "/back_ground_4.png" });
        const QString source = picture(QStringLiteral("next.jpg"), "JPG");
        WidgetAppSetting window;
        Recorder events(&window);
        ModalRunner::ScopedFileAnswerer answer(
            [&](const ModalRunner::FileRequest &) { return QStringList { source }; });
        auto *list = child<QListWidget>(&window, "listWidgetBG");
        emit list->itemClicked(list->item(0));
        emit list->itemClicked(list->item(0));
        const QList<DispatchedEvent> themes = events.ofCode(318);
        QCOMPARE(QFileInfo(themes.at(0).value.toStringList().first()).fileName(), QStringLiteral("back_ground_6.jpg"));
        QCOMPARE(QFileInfo(themes.at(1).value.toStringList().first()).fileName(), QStringLiteral("back_ground_1.jpg"));
    }

    // The rows cover a file that is no image, a copy the settings folder cannot take, and a
    // chooser that returns nothing.
    void unusablePictureTakesNoSlot_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a picture") << "garbage";
        QTest::newRow("cannot be saved") << "unsaveable";
        QTest::newRow("chooser cancelled") << "cancel";
    }
    // In every case the add click must dispatch nothing and leave six tiles, with row 1 still
    // holding no path.
    void unusablePictureTakesNoSlot()
    {
        QFETCH(QString, kind);
        QString source;
        // Bytes that no image reader accepts.
        if (kind == "garbage") {
            source = m_pictures.filePath("broken.png");
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a png");
        } else if (kind == "unsaveable") {
            source = picture(QStringLiteral("fine.png"));
        }
        WidgetAppSetting window;
        if (kind == "unsaveable") {
            // The settings folder cannot take the copy: a folder sits where the file goes.
            QVERIFY(QDir().mkpath(getSettingsDirPath() + "/back_ground_1.png"));
        }
        Recorder events(&window);
        ModalRunner::ScopedFileAnswerer answer([&](const ModalRunner::FileRequest &) {
            // An empty list stands for a cancelled chooser.
            return source.isEmpty() ? QStringList() : QStringList { source };
        });
        auto *list = child<QListWidget>(&window, "listWidgetBG");
        emit list->itemClicked(list->item(0));
        QCOMPARE(events.codes(), QList<int>());
        QCOMPARE(list->count(), 6);
        // A null UserRole on row 1 shows that no path was put on a tile.
        QVERIFY(list->item(1)->data(Qt::UserRole).isNull());
    }

    void tilesAndSwatchesSendTheBackground()
    {
        // Picture mode with display method 0 is stored, so the window starts on the picture page.
        CommonSettingController::getInstance()->setScreenBgSetting(QString::fromLatin1(
            "{\"backgroundMode\":0,\"color\":\"#111111\",\"displayMode\":0,\"imagePath\":\"\",\"powerSaving\":0}"));
        WidgetAppSetting window;
        Recorder events(&window);
        auto *list = child<QListWidget>(&window, "listWidgetBG");
        // Display method with the add tile current sends nothing.
        list->setCurrentRow(0);
        child<QComboBox>(&window, "cbDisplayMethod")->setCurrentIndex(1);
        QCOMPARE(events.codes(), QList<int>());
        // An empty tile sends an empty path.
        list->setCurrentRow(2);
        // Row 2 holds no picture. Clicking it sends 319 with an empty path and display mode 1, the
        // method chosen just before while the add tile was current.
        emit list->itemClicked(list->item(2));
        QCOMPARE(events.codes(), QList<int> { 319 });
        QCOMPARE(events.events.at(0).value.value<BackgroundSetting>().getImagePath(), QString());
        QCOMPARE(int(events.events.at(0).value.value<BackgroundSetting>().getDisplayMode()), 1);
        // The first switch to colour fill clicks swatch 1.
        child<QComboBox>(&window, "cbBackground")->setCurrentIndex(1);
        QCOMPARE(events.codes(), (QList<int> { 319, 319 }));
        // The colour of swatch 1 reads as #111111 here.
        QCOMPARE(events.events.at(1).value.value<BackgroundSetting>().getColor(), QColor("#111111"));
        QVERIFY(child<ButtonColorCell>(&window, "btnColor1")->isChecked());
    }

    // The mixed icon comes out at 80×48, twice the 40×24 picture.
    void tileIconShowsTheFrameWhenSelected()
    {
        WidgetAppSetting window;
        const QImage mixed = window.calculateMixResult(
            picture(QStringLiteral("wide.png")), QStringLiteral(":/images/component_photo_empty_c.png"));
        QCOMPARE(mixed.size(), QSize(80, 48));
        // The frame's orange border lies over the picture's edge; the picture shows inside.
        QCOMPARE(QColor(mixed.pixel(1, 24)).red(), 255);
        QCOMPARE(QColor(mixed.pixel(40, 24)), QColor(Qt::darkCyan));
    }

    void copiesNeverCollide()
    {
        const QString source = picture(QStringLiteral("key.png"));
        ModalRunner::ScopedFileAnswerer answer([&](const ModalRunner::FileRequest &request) {
            return request.dir.isNull() && false ? QStringList() : QStringList { source };
        });
        // With the last argument true, the chosen file is copied into the icon folder under a
        // fresh name on each call. So the two results differ from each other and from the source.
        const QString first = openFileDialogAndCopy(nullptr, "c", "f", nullptr, {}, true);
        const QString second = openFileDialogAndCopy(nullptr, "c", "f", nullptr, {}, true);
        QVERIFY(first != second);
        QVERIFY(first != source);
        QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(IconFolder::path()).absoluteFilePath());
        QCOMPARE(QFileInfo(second).absolutePath(), QFileInfo(IconFolder::path()).absoluteFilePath());
        // Without the copy argument, the chosen path itself is returned.
        QCOMPARE(openFileDialogAndCopy(nullptr, "c", "f"), source);
        // The folder of the chosen file is remembered as the chooser's next start folder.
        QCOMPARE(CommonSettingController::getInstance()->getFileDialogDir(), QFileInfo(source).absolutePath());
    }

    // The stored folder is handed to the chooser as its start directory. A cancelled chooser, an
    // empty list, gives an empty result.
    void fileDialogStartsInTheLastFolder()
    {
        CommonSettingController::getInstance()->setFileDialogDir(m_pictures.path());
        QString startDir;
        ModalRunner::ScopedFileAnswerer answer([&](const ModalRunner::FileRequest &request) {
            startDir = request.dir;
            return QStringList();
        });
        QCOMPARE(openFileDialogAndCopy(nullptr, "c", "f", nullptr, {}, true), QString());
        QCOMPARE(startDir, m_pictures.path());
    }

    // Output.

    void outputListsAndChoices()
    {
        WidgetAppSetting window;
        Recorder events(&window);
        auto *source = child<QComboBox>(&window, "cbSource");
        // Only two of the three sources get entries, because MIXER(5) is left out. Filling the
        // list dispatches nothing.
        window.setLineOutSources({ KnobButton::CHAT_MIC, KnobButton::CREATOR_MIX, KnobButton::MIXER(5) });
        QCOMPARE(source->count(), 2);
        QCOMPARE(source->itemText(0), QStringLiteral("Chat Mic"));
        QCOMPARE(source->itemText(1), QStringLiteral("Creator Mix"));
        QCOMPARE(events.codes(), QList<int>());
        // A differing current source is reported back; the one shown is not.
        window.setCurrentLineOutSource(KnobButton::CREATOR_MIX);
        window.setCurrentLineOutSource(KnobButton::CREATOR_MIX);
        QCOMPARE(events.codes(), QList<int> { 325 });
        // The reported value is 0.
        QCOMPARE(events.events.at(0).value, QVariant(0));
        // A source that is not in the list changes nothing and sends nothing.
        window.setCurrentLineOutSource(KnobButton::MIXER(9));
        QCOMPARE(events.codes(), QList<int> { 325 });

        window.setMicSources({ AudioMixer::MIC_SOURCE_0, AudioMixer::MIC_SOURCE_1 });
        // A change of the mic-source list to index 1 sends 326 carrying 1.
        child<QComboBox>(&window, "cbMicSource")->setCurrentIndex(1);
        QCOMPARE(events.codes(), (QList<int> { 325, 326 }));
        QCOMPARE(events.events.at(1).value, QVariant(1));

        auto *formats = child<QComboBox>(&window, "cbSampling");
        window.setAudioFormatList({ { 48000, 24, 2 }, { 96000, 24, 2 } });
        // An empty format list leaves the two entries already there.
        window.setAudioFormatList({});
        QCOMPARE(formats->count(), 2);
        // Items read as the bit depth followed by the sample rate.
        QCOMPARE(formats->itemText(1), QStringLiteral("24bit 96000Hz"));
        window.setCurrentAudioFormat({ 96000, 24, 2 });
        QCOMPARE(events.codes(), (QList<int> { 325, 326, 324 }));
        // 324 carries the whole format record, read back as KdSdk::AudioFormat.
        const auto format = events.events.at(2).value.value<KdSdk::AudioFormat>();
        QCOMPARE(format.sampleRate, 96000u);
        // A format that is not offered keeps the current item and sends nothing.
        window.setCurrentAudioFormat({ 44100, 16, 2 });
        QCOMPARE(formats->currentIndex(), 1);
        QCOMPARE(events.codes().size(), 3);
    }

    void outputFormatsMatchTheWholeRecordAndChoicesSendTheirNumber()
    {
        WidgetAppSetting window;
        Recorder events(&window);
        auto *formats = child<QComboBox>(&window, "cbSampling");
        // Mono and stereo read alike in the list: the channel count picks the item.
        window.setAudioFormatList({ { 48000, 24, 1 }, { 48000, 24, 2 }, { 96000, 24, 2 } });
        QCOMPARE(events.codes(), QList<int>());
        window.setCurrentAudioFormat({ 48000, 24, 2 });
        // The first entry also reads as "24bit 48000Hz", so index 1 shows that the stereo record
        // was matched.
        QCOMPARE(formats->currentIndex(), 1);
        QCOMPARE(events.codes(), QList<int> { 324 });
        QCOMPARE(int(events.events.at(0).value.value<KdSdk::AudioFormat>().channels), 2);

        // Refilling the source list sends nothing.
        window.setLineOutSources({ KnobButton::CREATOR_MIX, KnobButton::AUDIENCE_MIX, KnobButton::CHAT_MIC });
        QCOMPARE(events.codes(), QList<int> { 324 });
        child<QComboBox>(&window, "cbSource")->setCurrentIndex(1); // the user's choice
        QCOMPARE(events.codes(), (QList<int> { 324, 325 }));
        // The chosen index is sent as the value.
        QCOMPARE(events.events.at(1).value, QVariant(1));
    }

    void lineOutPageIgnoresPlaceholdersAndUnknownNames()
    {
        // On a fresh page, changes in either combo emit nothing. Once mixers are set, an empty
        // current source emits nothing and a known name emits once with that name.
        WidgetSettingLineOut page;
        QSignalSpy formats(&page, &WidgetSettingLineOut::onAudioFormatChanged);
        QSignalSpy sources(&page, &WidgetSettingLineOut::onSourceChanged);
        page.findChild<QComboBox *>("cbSampling")->setCurrentIndex(1);
        page.findChild<QComboBox *>("cbSource")->setCurrentIndex(2);
        QCOMPARE(formats.count(), 0);
        QCOMPARE(sources.count(), 0);
        page.setMixers({ "Creator Mix", "Audience Mix" });
        page.setCurrentSource(QString());
        QCOMPARE(sources.count(), 0);
        page.setCurrentSource("Audience Mix");
        QCOMPARE(sources.count(), 1);
        QCOMPARE(sources.at(0).at(0).toString(), QStringLiteral("Audience Mix"));

        WidgetAppSetting window;
        Recorder events(&window);
        // The slot is reached by name, so it must stay a slot called onAudioSourceChanged. An
        // unknown name reaching it is sent on as 325 with 0.
        QMetaObject::invokeMethod(&window, "onAudioSourceChanged", Q_ARG(QString, QStringLiteral("Nobody")));
        QCOMPARE(events.events.at(0).code, 325);
        QCOMPARE(events.events.at(0).value, QVariant(0));
    }

    // Language, help and consents.

    void applyStoresSendsAndShowsOneNotice()
    {
        WidgetAppSetting window;
        // initLanguage only sets the choice; the check below shows that it dispatches nothing.
        window.initLanguage(2);
        Recorder events(&window);
        QCOMPARE(events.codes(), QList<int>());
        int notices = 0;
        bool nested = false;
        // Rejects anything but the restart notice. Inside the first notice it presses Apply once
        // more, to show that the nested press opens no second notice.
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
            QVERIFY(qobject_cast<DialogRestartMessage *>(d));
            ++notices;
            // A second Apply while the notice runs opens no second one.
            if (!nested) {
                nested = true;
                child<QPushButton>(&window, "btnLanguageApply")->click();
            }
            d->accept();
        });
        // The outer press and the nested press each send 331, but only the outer one opens a
        // notice. Once it is closed, a later press opens another.
        child<QPushButton>(&window, "btnLanguageApply")->click();
        QCOMPARE(notices, 1);
        QCOMPARE(events.codes(), (QList<int> { 331, 331 }));
        // The value is the language index 2 set by initLanguage, which is also stored in the
        // settings.
        QCOMPARE(events.events.at(0).value, QVariant(2));
        QCOMPARE(CommonSettingController::getInstance()->getLanguage(), 2);
        child<QPushButton>(&window, "btnLanguageApply")->click();
        QCOMPARE(notices, 2);
    }

    // initUserGa and initUserBetaRelease dispatch only when the value differs from the box's
    // current tick. Unticked to true and ticked to false each send once; matching states send
    // nothing.
    void consentsSendOnlyOnAChange_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("value");
        QTest::addColumn<int>("sent");
        QTest::newRow("unticked, true") << false << true << 1;
        QTest::newRow("ticked, true") << true << true << 0;
        QTest::newRow("ticked, false") << true << false << 1;
        QTest::newRow("unticked, false") << false << false << 0;
    }
    void consentsSendOnlyOnAChange()
    {
        QFETCH(bool, ticked);
        QFETCH(bool, value);
        QFETCH(int, sent);
        WidgetAppSetting window;
        // The boxes are ticked before the recorder starts, so their own sends are not counted.
        child<QCheckBox>(&window, "cbUserGa")->setChecked(ticked);
        child<QCheckBox>(&window, "cbUserBetaRelease")->setChecked(ticked);
        Recorder events(&window);
        window.initUserGa(value);
        window.initUserBetaRelease(value);
        QCOMPARE(events.ofCode(335).size(), sent);
        QCOMPARE(events.ofCode(336).size(), sent);
        if (sent)
            QCOMPARE(events.ofCode(335).at(0).value, QVariant(value));
    }

    // The FAQ and suggestion buttons open fixed paths under the configured site, and the share
    // label's link is joined to that site. Opening goes through the recording opener, which only
    // notes the address.
    void helpLinksOpenOnTheConfiguredSite()
    {
        CommonSettingController::getInstance()->setWebSiteUrl(QStringLiteral("https://www.example.test"));
        auto opener = std::make_shared<RecordingDesktopOpener>();
        DesktopOpener::setInstance(opener);
        WidgetAppSetting window;
        window.show();
        child<QPushButton>(&window, "btnFaq")->click();
        child<QPushButton>(&window, "btnSuggest")->click();
        emit child<QLabel>(&window, "lblShare")->linkActivated(QStringLiteral("/app_privacy/privacy_policy.html"));
        QCOMPARE(opener->opened,
            (QList<QUrl> { QUrl("https://www.example.test/tw/support/faq"),
                QUrl("https://www.example.test/tw/support/technical"),
                QUrl("https://www.example.test/app_privacy/privacy_policy.html") }));
        // Opening a link leaves the settings window shown.
        QVERIFY(window.isVisible());
        QVERIFY(child<QLabel>(&window, "lblShare")->text().contains("privacy_policy.html"));
        // Without a configured site nothing is opened.
        CommonSettingController::getInstance()->setWebSiteUrl(QString());
        // With no site a notice appears. Rejecting it lets the test go on, and the opener's count
        // stays at three.
        ModalRunner::ScopedDialogAnswerer dismiss([](QDialog *d) { d->reject(); });
        child<QPushButton>(&window, "btnFaq")->click();
        QCOMPARE(opener->opened.size(), 3);
        // The opener is set globally, so it is put back before later tests run.
        DesktopOpener::setInstance(nullptr);
    }

    // Update check against a loopback service.

    void updateButtonShowsOneDialogByOutcome_data()
    {
        // reachable picks whether the probe address answers, and newer picks whether the service
        // lists a newer version. Together they decide which of the three dialogs must appear.
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("no network") << false << false << "DialogInternetError";
        QTest::newRow("up to date") << true << false << "DialogLatestVerMessage";
        QTest::newRow("newer firmware") << true << true << "DialogDeviceUpgrade";
    }
    void updateButtonShowsOneDialogByOutcome()
    {
        QFETCH(bool, reachable);
        QFETCH(bool, newer);
        QFETCH(QString, dialog);
        FakeHttpServer server;
        QVERIFY(server.listen());
        const QByteArray list = newer ? "[{\"p_category_s\":\"20\",\"version\":\"9.0.0.0\"}]" : "[]";
        server.route("POST", "/software/software_api.php",
            [&](const FakeHttpRequest &) { return FakeHttpResponse::text(list, 200, "application/json"); });
        server.route("GET", "/", [](const FakeHttpRequest &) { return FakeHttpResponse::text("ok"); });
        CommonSettingController::getInstance()->setSoftwareInfoUrl(server.baseUrl().toString());

        WidgetAppSetting window;
        window.setFirmwareVersion(QStringLiteral("1.0.0.0"));
        // Port 1 on loopback serves as a probe address where nothing answers.
        window.setProbeUrl(reachable ? QUrl(server.baseUrl().toString() + "/") : QUrl("http://127.0.0.1:1/"));
        Recorder events(&window);
        QStringList shown;
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
            shown.append(QString::fromLatin1(d->metaObject()->className()));
            if (auto *error = qobject_cast<DialogInternetError *>(d))
                QCOMPARE(error->title(), QStringLiteral("LAB_NETWORK_OR_SERVER_UNRESPONSIVE"));
            // The upgrade dialog must be the window's current one and list one update. A code 4 it
            // emits must come out of the window.
            if (auto *updates = qobject_cast<DialogDeviceUpgrade *>(d)) {
                QCOMPARE(window.getUpgradeDialog(), updates);
                QCOMPARE(updates->updates().size(), 1);
                // Codes of the list leave the window with the window as sender.
                emit updates->eventDidDispatch(updates, 4, QStringLiteral("/tmp/fw.bin"));
            }
            d->reject();
        });
        // The reply lands first so the flag is known when the probe ends.
        QMetaObject::invokeMethod(&window, "queryAppVersion");
        // QTRY waits for the reply, which arrives asynchronously.
        QTRY_COMPARE(events.ofCode(700).size(), 1);
        // The button's slot is invoked by name, so it must keep the name on_btnClose_5_clicked.
        QMetaObject::invokeMethod(&window, "on_btnClose_5_clicked");
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.first(), dialog);
        QCOMPARE(events.ofCode(4).size(), newer ? 1 : 0);
        // Once the dialog has closed, the window holds no upgrade dialog.
        QVERIFY(!window.getUpgradeDialog());
        // After the first closed, the next click shows it again.
        QMetaObject::invokeMethod(&window, "on_btnClose_5_clicked");
        QTRY_COMPARE(shown.size(), 2);
    }

    // Without a test address the check probes the service it asks, whatever the web site is.
    void updateCheckProbesItsOwnService_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("rootPage");
        QTest::addColumn<int>("softwareStatus");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("probes");
        // The columns are whether a service address is set, whether the server has a root page,
        // the status the service answers with, the expected dialog, and how many GETs the root
        // receives.
        QTest::newRow("service answers at its root") << true << true << 200 << "DialogLatestVerMessage" << 1;
        QTest::newRow("service without a root page is reachable all the same")
            << true << false << 200 << "DialogLatestVerMessage" << 1;
        QTest::newRow("service failing: no response") << true << true << 503 << "DialogInternetError" << 1;
        QTest::newRow("no service configured: the user is told, nothing is asked")
            << false << true << 200 << "DialogNoticeMessage" << 0;
    }
    void updateCheckProbesItsOwnService()
    {
        QFETCH(bool, configured);
        QFETCH(bool, rootPage);
        QFETCH(int, softwareStatus);
        QFETCH(QString, dialog);
        QFETCH(int, probes);
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.route("POST", "/software/software_api.php",
            [](const FakeHttpRequest &) { return FakeHttpResponse::text("[]", 200, "application/json"); });
        if (rootPage)
            server.route("GET", "/", [](const FakeHttpRequest &) { return FakeHttpResponse::text("ok"); });
        // A fault makes both the service and its root answer with the given status.
        if (softwareStatus != 200) {
            FakeHttpServer::Fault fault;
            fault.kind = FakeHttpServer::Fault::Status;
            fault.status = softwareStatus;
            server.setFault("POST", "/software/software_api.php", fault);
            server.setFault("GET", "/", fault);
        }
        // The web site is cleared, so any probe can only go to the service's own address.
        CommonSettingController::getInstance()->setWebSiteUrl(QString());
        CommonSettingController::getInstance()->setSoftwareInfoUrl(
            configured ? server.baseUrl().toString() : QString());

        WidgetAppSetting window;
        QStringList shown;
        QString text;
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
            shown.append(d->objectName());
            const QList<QLabel *> labels = d->findChildren<QLabel *>();
            for (QLabel *label : labels)
                text += label->text() + QLatin1Char('\n');
            d->reject();
        });
        QMetaObject::invokeMethod(&window, "on_btnClose_5_clicked");
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.first(), dialog);
        // When a service is configured, the root receives one GET even where no root route exists.
        // When none is configured, it receives no GET.
        QCOMPARE(server.count("GET", "/"), probes);
        if (!configured) {
            QVERIFY2(text.contains("LAB_NO_UPDATE_SERVICE"), qPrintable(text));
            // No request of any kind reaches the server.
            QCOMPARE(server.requests().size(), 0);
        }
    }

    // Both help buttons show a notice whose text holds LAB_NO_WEB_SITE, and the opener records
    // nothing.
    void helpLinksWithoutASiteTellTheUser()
    {
        CommonSettingController::getInstance()->setWebSiteUrl(QString());
        auto opener = std::make_shared<RecordingDesktopOpener>();
        DesktopOpener::setInstance(opener);
        WidgetAppSetting window;
        QStringList shown;
        QString text;
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
            shown.append(d->objectName());
            for (QLabel *label : d->findChildren<QLabel *>())
                text += label->text() + QLatin1Char('\n');
            d->reject();
        });
        child<QPushButton>(&window, "btnFaq")->click();
        child<QPushButton>(&window, "btnSuggest")->click();
        QCOMPARE(shown, (QStringList { "DialogNoticeMessage", "DialogNoticeMessage" }));
        QVERIFY2(text.contains("LAB_NO_WEB_SITE"), qPrintable(text));
        QVERIFY(opener->opened.isEmpty());
        // The opener is set globally, so it is put back for later tests.
        DesktopOpener::setInstance(nullptr);
    }

    // Pictures of every tab and notice for a person to look at; runs only when asked for.
    void grabPages()
    {
        // The test is skipped unless this environment variable names a folder to save into.
        const QString dir = qEnvironmentVariable("ORVEL_GRAB_DIR");
        if (dir.isEmpty())
            QSKIP("set ORVEL_GRAB_DIR to save the pages as pictures");
        // The English translation is installed so the saved pictures show translated text.
        QTranslator english;
        QVERIFY(english.load(":/languages/language_en_US.qm"));
        QCoreApplication::installTranslator(&english);
        CommonSettingController::getInstance()->setStreamlabsToken("secret", 59650);
        WidgetAppSetting window;
        window.show();
        window.setFirmwareVersion("1.2.3.4 (beta)");
        window.setDriverVersion("0.0.2.0");
        window.setAudioFormatList({ { 48000, 24, 2 }, { 96000, 24, 2 } });
        window.setMembershipStatus(WidgetAppSetting::LOGIN);
        window.setMembershipProfile({ "1", "Streamer", "streamer@mail.test" });
        window.setMembershipAccountList({ { "1", "yt@mail.test", "Tuber", AccountInfo::YOUTUBE, true },
                                            { "2", "tw@mail.test", "Twitcher", AccountInfo::TWITCH, false } },
            "Quorvex");
        auto *tabs = child<QTabWidget>(&window, "tabWidget");
        // Saves each of the four tabs as settings_tab0 to settings_tab3.
        for (int i = 0; i < 4; ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            window.grab().save(QStringLiteral("%1/settings_tab%2.png").arg(dir).arg(i));
        }
        auto *scroll = child<QScrollArea>(&window, "scrollArea_3");
        tabs->setCurrentIndex(2);
        // The Hardware tab is saved again scrolled to its bottom and to its middle, since one view
        // does not hold all of it.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        window.grab().save(dir + "/settings_tab2_bottom.png");
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
        QCoreApplication::processEvents();
        window.grab().save(dir + "/settings_tab2_middle.png");
        // The two notice dialogs are shown on their own and saved as well.
        DialogInternetError error;
        error.show();
        error.grab().save(dir + "/notice_internet_error.png");
        DialogLatestVerMessage latest;
        latest.show();
        latest.grab().save(dir + "/notice_latest.png");
    }
};

// QTEST_MAIN supplies a main that creates the application object widgets need. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(WidgetAppSettingTest)
#include "tst_appsetting.moc"
