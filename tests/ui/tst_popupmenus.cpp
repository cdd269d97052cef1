/*
 * Drives the mixer page's popups through real clicks and events: the single/dual mode menu, the
 * plug-in control menu and the profile box's list. ModalRunner::ScopedDialogAnswerer registers a
 * callback that runs once a modal dialog is up, so each test arms it before the click that opens
 * the dialog and acts from inside it. ModalRunner::exec then returns the dialog's result.
 * EventRecorder collects the events a widget dispatches, read back by code, and WindowManagers
 * optionally brings in a window manager so popup placement is also checked where a desktop places
 * windows.
 */
#include "UiTestSupport.h"
#include "WindowManagers.h"

#include "platform/WindowPlaces.h"

#include "ui/DialogMixerModeMenu.h"
#include "ui/DialogPluginCtrlMenu.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetMixerForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

class TestPopupMenus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void modeMenuResults_data();
    void modeMenuResults();
    void deleteMenu();
    void modeButtonOnThePage_data();
    void modeButtonOnThePage();
    void popupsOpenAtTheirButton_data();
    void popupsOpenAtTheirButton();
    void rightClickReusesTheMenu();

private:
    // One UiTestHome serves every test in this class for the whole run.
    UiTestHome m_home;
};

void TestPopupMenus::initTestCase()
{
    // As the application does at its start.
    WindowPlaces::watch();
}

void TestPopupMenus::modeMenuResults_data()
{
    // opened is the mode the menu starts in, 0 for single and 1 for dual. result is what exec must
    // return.
    QTest::addColumn<int>("opened");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("single from dual") << 1 << "basic" << 0;
    QTest::newRow("dual again") << 1 << "advance" << 1;
    QTest::newRow("dual from single") << 0 << "advance" << 1;
    QTest::newRow("leave in dual") << 1 << "leave" << 1;
    QTest::newRow("leave in single") << 0 << "leave" << 0;
    QTest::newRow("escape in dual keeps dual") << 1 << "escape" << 1;
}

void TestPopupMenus::modeMenuResults()
{
    QFETCH(int, opened);
    QFETCH(QString, action);
    QFETCH(int, result);
    DialogMixerModeMenu menu(nullptr, opened);
    // The 3x30 marker sits beside the checked item, at y 0 for single and at y 30 for dual.
    QCOMPARE(menu.marker()->geometry(), QRect(0, opened ? 30 : 0, 3, 30));
    QCOMPARE((opened ? menu.advanceButton() : menu.basicButton())->isChecked(), true);
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *dialog) {
        if (action == "basic")
            menu.basicButton()->click();
        else if (action == "advance")
            menu.advanceButton()->click();
        else if (action == "leave") {
            // Leaving a single item is just moving between items and must not close the menu. Only
            // a Leave on the dialog itself closes it, which returns the mode it was opened in.
            QEvent leaveItem(QEvent::Leave);
            QApplication::sendEvent(menu.basicButton(), &leaveItem); // between items: stays open
            QVERIFY(dialog->isVisible());
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(dialog, &leave);
        } else {
            // Escape also keeps the current mode: this row starts in dual and expects 1.
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    QCOMPARE(ModalRunner::exec(&menu), result);
}

void TestPopupMenus::deleteMenu()
{
    // The menu is a child of parent, so it is destroyed together with parent at the end of the
    // test.
    QWidget parent;
    auto *menu = new DialogPluginCtrlMenu(&parent);
    EventRecorder<DialogPluginCtrlMenu> events(menu);
    menu->show();
    menu->deleteButton()->click();
    // Delete dispatches exactly one event, code 2 with value 0, and hides the menu.
    QCOMPARE(events.codes(), QList<int> { 2 });
    QCOMPARE(events.events.first().value, QVariant(0));
    QVERIFY(!menu->isVisible());
    // Shown again and closed by a Leave, the menu dispatches nothing more, so the count stays at
    // 1.
    menu->show();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(menu, &leave);
    QVERIFY(!menu->isVisible());
    QCOMPARE(events.events.size(), 1);
}

void TestPopupMenus::modeButtonOnThePage_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("mix");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("newMode");
    QTest::addColumn<int>("newMix");
    QTest::addColumn<bool>("changed");
    // Dropping to single mode also resets the deck from 1 to 0. Leaving keeps both values, and
    // going to dual keeps deck 0.
    QTest::newRow("single mix on mixer 1") << 1 << 1 << "basic" << 0 << 0 << true;
    QTest::newRow("leave keeps all") << 1 << 1 << "leave" << 1 << 1 << false;
    QTest::newRow("dual from single") << 0 << 0 << "advance" << 1 << 0 << true;
}

void TestPopupMenus::modeButtonOnThePage()
{
    QFETCH(int, mode);
    QFETCH(int, mix);
    QFETCH(QString, choice);
    QFETCH(int, newMode);
    QFETCH(int, newMix);
    QFETCH(bool, changed);
    WidgetMixer page;
    page.initUi();
    AudioMixer::PluginAudioMixerNode node;
    node.id = QStringLiteral("mx");
    // Two content nodes share the id mx, and one profile names that id with the row's mode and
    // deck as its last two values.
    page.setupMixerProfileContent({ node, node });
    page.setupMixerProfiles({ { "mx", "mixer", "Mixer", mode, mix } }, 0);
    EventRecorder<WidgetMixer> events(&page);
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *dialog) {
        auto *menu = qobject_cast<DialogMixerModeMenu *>(dialog);
        QVERIFY(menu);
        if (choice == "basic")
            menu->basicButton()->click();
        else if (choice == "advance")
            menu->advanceButton()->click();
        else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(menu, &leave);
        }
    });
    // The click opens the menu modally. By the time click() returns, the answerer has made its
    // choice and the page has updated.
    page.form()->btnChangeMode->click();
    QCOMPARE(page.getMixerMode(), newMode);
    QCOMPARE(page.getCurrentMixerDeck(), newMix);
    // Exactly one event 509 follows each choice, even a Leave. Its list value carries the mode at
    // index 22 and a changed flag at index 23.
    const QList<DispatchedEvent> reports = events.ofCode(509);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().value.toList().at(23).toBool(), changed);
    QCOMPARE(reports.first().value.toList().at(22).toInt(), newMode);
}

void TestPopupMenus::popupsOpenAtTheirButton_data()
{
    QTest::addColumn<QString>("popup"); // ours: "mode menu"; Qt's own: "profile list"
    // "": the test places the page (offscreen); else the window manager of WindowManagers.h
    // places it, shown for the first time (the test's _display run).
    QTest::addColumn<QString>("placedBy");
    QTest::newRow("mode menu, page placed by the test") << "mode menu"
                                                        << "";
    for (const char *manager : { "openbox", "late frame", "late frame, at once" })
        QTest::newRow(qPrintable(QStringLiteral("mode menu, page shown for the first time, %1").arg(manager)))
            << "mode menu" << manager;
    // Qt places its own lists from what it knows of the window, once told (not at once).
    for (const char *manager : { "openbox", "late frame" })
        QTest::newRow(qPrintable(QStringLiteral("profile list, page shown for the first time, %1").arg(manager)))
            << "profile list" << manager;
}

// The mode menu opens just right of the mixer's title bar, and the profile box's list over the
// box, where the page really is.
void TestPopupMenus::popupsOpenAtTheirButton()
{
    QFETCH(QString, popup);
    QFETCH(QString, placedBy);
    // An empty placedBy means nothing places the window. Otherwise unmet() names what the chosen
    // manager needs but the machine lacks, and the row is skipped.
    WindowManagers::RowWindowManager manager(placedBy);
    if (!manager.unmet().isEmpty())
        QSKIP(qPrintable(manager.unmet()));
    WidgetMixer page;
    page.initUi();
    AudioMixer::PluginAudioMixerNode node;
    node.id = QStringLiteral("mx");
    page.setupMixerProfileContent({ node, node });
    page.setupMixerProfiles({ { "mx", "mixer", "Mixer", 1, 0 } }, 0);
    // The page is moved before its first show, so a manager that places windows may put it
    // somewhere else. Positions are therefore read back through onScreen.
    page.move(300, 60);
    if (manager.placesWindows()) {
        QVERIFY(manager.showFirstTime(&page));
    } else {
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
    }
    // Under a window manager this reports where the manager really shows the widget; without one,
    // the widget's own global position and size.
    const auto onScreen = [&manager](QWidget *widget) {
        return manager.placesWindows() ? WindowManagers::shownOnScreen(widget)
                                       : QRect(widget->mapToGlobal(QPoint()), widget->size());
    };
    // A window manager's border (a pixel a side) may move a popup by as much.
    const int slack = manager.placesWindows() ? 2 : 0;
    if (popup == "mode menu") {
        QRect shownAt;
        ModalRunner::ScopedDialogAnswerer answer([&](QDialog *dialog) {
            QVERIFY(manager.settle(dialog));
            shownAt = manager.placesWindows() ? WindowManagers::frameOnScreen(dialog) : dialog->frameGeometry();
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(dialog, &leave);
        });
        page.form()->btnChangeMode->click();
        // The menu's frame must sit 273 px right of and 2 px below the title bar's on-screen
        // corner, within slack summed over x and y.
        const QPoint off = shownAt.topLeft() - (onScreen(page.form()->widgetMixerTitlebar).topLeft() + QPoint(273, 2));
        QVERIFY2(off.manhattanLength() <= slack,
            qPrintable(QStringLiteral("off its place by %1, %2").arg(off.x()).arg(off.y())));
    } else {
        // Qt learns where the page is without a word from us...
        QTRY_COMPARE(page.mapToGlobal(QPoint()), onScreen(&page).topLeft());
        // ...and so opens its list at the box.
        QComboBox *box = page.form()->cbProfileList;
        box->addItems({ QStringLiteral("Streaming"), QStringLiteral("Gaming") });
        box->showPopup();
        QWidget *list = box->view()->window();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        const QRect shownList = onScreen(list);
        const QRect shownBox = onScreen(box);
        // The list's left edge must match the box's within slack + 2, and its vertical span must
        // reach the box's within the same margin. The list may therefore cover the box or sit
        // directly above or below it.
        QVERIFY2(qAbs(shownList.left() - shownBox.left()) <= slack + 2
                && shownList.top() <= shownBox.bottom() + slack + 2 && shownList.bottom() >= shownBox.top() - slack - 2,
            qPrintable(QStringLiteral("list at %1, %2, box at %3, %4")
                           .arg(shownList.x())
                           .arg(shownList.y())
                           .arg(shownBox.x())
                           .arg(shownBox.y())));
        box->hidePopup();
    }
}

void TestPopupMenus::rightClickReusesTheMenu()
{
    WidgetMixer page;
    page.initUi();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The label has no parent. setupPluginPos places it at slot (1, 1) of the current page, and
    // the test deletes it itself, after clearPluginsWidget.
    auto *face = new QLabel;
    face->setObjectName("face");
    face->resize(150, 108);
    page.setupPluginPos(face, page.currentPage(), 1, 1);
    // p is slot (1, 1)'s top-left, 434,210, plus 37,27, so the click lands inside the plug-in
    // placed there.
    const QPoint p(434 + 37, 210 + 27);
    auto rightClick = [&] {
        // The cursor is put at the same global point that the mouse events carry.
        QCursor::setPos(page.mapToGlobal(p));
        QMouseEvent press(
            QEvent::MouseButtonPress, p, page.mapToGlobal(p), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &press);
        QMouseEvent release(
            QEvent::MouseButtonRelease, p, page.mapToGlobal(p), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &release);
    };
    rightClick();
    QPointer<QWidget> menu = page.pluginCtrlMenu();
    QVERIFY(menu && menu->isVisible());
    // The menu opens at the click's global point, shifted 66 px left and 16 px up.
    QCOMPARE(menu->pos(), page.mapToGlobal(p) - QPoint(66, 16));
    menu->hide();
    rightClick();
    // A second right-click must show the same menu object; the QPointer would be null if the first
    // menu had been deleted.
    QCOMPARE(page.pluginCtrlMenu(), menu.data());
    QVERIFY(page.selectedPlugin());
    // "Delete" with "don't ask again" removes the plug-in once.
    EventRecorder<WidgetMixer> events(&page);
    page.eventReceived(nullptr, 1000, true);
    menu->findChild<QPushButton *>("btnDeletePlugin")->click();
    // The single click on Delete must produce exactly one event 402.
    QCOMPARE(events.ofCode(402).size(), 1);
    page.clearPluginsWidget();
    delete face;
}

QTEST_MAIN(TestPopupMenus)
#include "tst_popupmenus.moc"
