/*
 * Tests WidgetMixer's profile lists, page buttons, gestures and plugin faces, then
 * WidgetOrvelInfo's status pages, the title bar and the tray icon. init builds a fresh initialised
 * WidgetMixer and an EventRecorder on it before each test. cleanup drops both with the faces made
 * by place, then runs pending deferred deletes so nothing carries into the next test. Checks read
 * what a widget reports through its recorder, by numeric code. Some reports are queued and arrive
 * only after the triggering call returns, hence QTRY_ and qWait. ModalRunner answerers stand in
 * for the user in the dialogs that buttons open.
 */
#include "UiTestSupport.h"

#include "ui/ModalRunner.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetMixerForm.h"
#include "ui/WidgetOrvelInfo.h"
#include "ui/WidgetTitleBar.h"
#include "ui/WidgetTrayIcon.h"
#include "ui/WidgetVirtualPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

class TestPageLists : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void refillsNeverReport();
    void choosingAWidgetsProfile_data();
    void choosingAWidgetsProfile();
    void choosingAMixerProfile();
    void selectingProfilesById();
    void buttonStates_data();
    void buttonStates();
    void restoreUserParamsOnce();
    void profileButtonsRunTheDialog();
    void gestures_data();
    void gestures();
    void pageButtonsAtTheEnds();
    void pageChangeDropsTheSelection();
    void clearedFacesAreParkedAndOverlaysDeleted();
    void keySnapshotsAndRenders();

    void statusPages_data();
    void statusPages();
    void statusButtons();
    void faqLinkHasThePageLook();
    void titleBar();
    void trayIcon();

private:
    // Makes a 150x108 label named id, records it in m_faces for cleanup, and places it at column,
    // row on the page's current page.
    QWidget *place(const QString &id, int column, int row);

    UiTestHome m_home;
    std::unique_ptr<WidgetMixer> m_page;
    // Records what m_page reports; it is reset before the page so it never outlives what it
    // watches.
    std::unique_ptr<EventRecorder<WidgetMixer>> m_events;
    // QPointer so cleanup's delete sees null for faces the page already deleted, and deleting null
    // does nothing.
    QList<QPointer<QWidget>> m_faces;
};

namespace {
// Builds count profiles with ids w0, w1 and so on, one hotkey field, and names Profile 0 and up.
// Tests find them by index, so w2 is at index 2.
QList<AudioMixer::WidgetsProfiles> widgetsProfiles(int count)
{
    QList<AudioMixer::WidgetsProfiles> list;
    for (int i = 0; i < count; ++i)
        list.append({ QStringLiteral("w%1").arg(i), QStringLiteral("hotkey"), QStringLiteral("Profile %1").arg(i) });
    return list;
}
} // namespace

void TestPageLists::init()
{
    m_page = std::make_unique<WidgetMixer>();
    m_page->initUi();
    m_events = std::make_unique<EventRecorder<WidgetMixer>>(m_page.get());
}

void TestPageLists::cleanup()
{
    m_events.reset();
    m_page.reset();
    for (const QPointer<QWidget> &face : qAsConst(m_faces))
        delete face.data();
    m_faces.clear();
    // Runs deletions queued with deleteLater, such as overlays, now rather than inside the next
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget *TestPageLists::place(const QString &id, int column, int row)
{
    auto *face = new QLabel;
    face->setObjectName(id);
    face->resize(150, 108);
    m_faces.append(face);
    m_page->setupPluginPos(face, m_page->currentPage(), column, row);
    return face;
}

// Refilling both lists, switching between them and rebuilding the mixer drawer must send neither
// 554 nor 563, even after queued events have had time to run. The last mixer refill selects m1,
// and mode and deck are then both expected to be 1.
void TestPageLists::refillsNeverReport()
{
    m_page->setupWidgetsProfiles(widgetsProfiles(3), 1);
    m_page->setupWidgetsProfiles(widgetsProfiles(4), 3);
    m_page->switchProfileList();
    m_page->setupMixerProfiles({ { "m0", "mixer", "M0", 0, 0 }, { "m1", "mixer", "M1", 1, 1 } }, 1);
    m_page->updateAudioMixerComDrawer();
    m_page->switchProfileList();
    QTest::qWait(10);
    QVERIFY(m_events->ofCode(554).isEmpty());
    QVERIFY(m_events->ofCode(563).isEmpty());
    QCOMPARE(m_page->getMixerMode(), 1);
    QCOMPARE(m_page->getCurrentMixerDeck(), 1);
}

void TestPageLists::choosingAWidgetsProfile_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("with content") << 2;
    QTest::newRow("empty profile") << 0;
}

void TestPageLists::choosingAWidgetsProfile()
{
    QFETCH(int, rows);
    m_page->setupWidgetsProfiles(widgetsProfiles(3), 0);
    // Moving to page 4 and placing a face there makes the later switch to page 2 and the face's
    // removal observable.
    m_page->onIndicatorPageClicked(4);
    place("face", 1, 1);
    // Cleared so only reports caused by the combo change are counted.
    m_events->events.clear();
    m_page->form()->cbProfileList->setCurrentIndex(2);
    // A list change reports 554 once, with a 50-entry list: entry 18 is the chosen id w2 and entry
    // 5 is 2.
    QVERIFY(m_events->ofCode(554).isEmpty()); // queued: after the change has returned
    QTRY_COMPARE(m_events->ofCode(554).size(), 1);
    const QVariantList list = m_events->ofCode(554).first().value.toList();
    QCOMPARE(list.size(), 50);
    QCOMPARE(list.at(18).toString(), QStringLiteral("w2"));
    QCOMPARE(list.at(5).toInt(), 2);
    QCOMPARE(m_page->currentPage(), 2);
    QVERIFY(!m_page->getUiPluginById("face"));
    QList<QVector<QVariant>> content;
    for (int i = 0; i < rows; ++i)
        content.append(QVector<QVariant> { QStringLiteral("row%1").arg(i), i });
    m_page->setupWidgetProfileContent(content);
    QCOMPARE(m_events->ofCode(404).size(), rows);
    // With rows 2 there are two 404 reports and no 405; with rows 0 there is no 404 and one 405.
    QCOMPARE(m_events->ofCode(405).size(), rows ? 0 : 1);
    if (rows)
        QCOMPARE(m_events->ofCode(404).at(1).value.toList(), (QVariantList { "row1", 1 }));
    QVERIFY(m_events->ofCode(266).isEmpty());
    // 266 is queued too: none right after the content is set, then four.
    QTRY_COMPARE(m_events->ofCode(266).size(), 4);
}

// Choosing a mixer profile in the combo reports 563, carrying the id at entry 18, before 509,
// whose entry 23 is true. The same entry is false when the profile is chosen by id in
// selectingProfilesById.
void TestPageLists::choosingAMixerProfile()
{
    m_page->updateAudioMixerComDrawer();
    m_page->setupMixerProfiles({ { "m0", "mixer", "M0", 0, 0 }, { "m1", "mixer", "M1", 0, 0 } }, 0);
    m_events->events.clear();
    m_page->form()->cbProfileList->setCurrentIndex(1);
    QTRY_COMPARE(m_events->ofCode(563).size(), 1);
    QCOMPARE(m_events->ofCode(563).first().value.toList().at(18).toString(), QStringLiteral("m1"));
    const QList<int> codes = m_events->codes();
    QVERIFY(codes.indexOf(563) < codes.indexOf(509));
    QCOMPARE(m_events->ofCode(509).first().value.toList().at(23).toBool(), true);
}

// Unknown ids change and report nothing. A known id reports once, at once, and moves the combo,
// and the combo's own change must not add a second 554 even after waiting.
void TestPageLists::selectingProfilesById()
{
    m_page->setupWidgetsProfiles(widgetsProfiles(3), 0);
    m_page->setupMixerProfiles({ { "m0", "mixer", "M0", 0, 0 } }, 0);
    m_page->updateWidgetProfile("nope");
    m_page->updateMixerProfile("nope");
    QVERIFY(m_events->events.isEmpty());
    m_page->updateWidgetProfile("w1");
    QCOMPARE(m_events->ofCode(554).size(), 1);
    QCOMPARE(m_page->form()->cbProfileList->currentIndex(), 1);
    m_page->updateMixerProfile("m0");
    QCOMPARE(m_events->ofCode(563).size(), 1);
    QCOMPARE(m_events->ofCode(509).last().value.toList().at(23).toBool(), false);
    QTest::qWait(20);
    QCOMPARE(m_events->ofCode(554).size(), 1); // the reselection itself reports nothing
}

// Add is off at 1024 profiles or when newFits is false. Copy is off likewise, or when the selected
// row's id is in tooLargeToCopy. Delete is off on row 0, and restore is always delete's opposite.
// For example, at row 1 (w1), w1 in the list turns copy off, while w2 leaves it on.
void TestPageLists::buttonStates_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("addEnabled");
    QTest::addColumn<bool>("deleteEnabled");
    // The hotkey profile file's room: for a new profile, and the profiles a copy of which it has no
    // room for; the buttons without room say the store is full.
    QTest::addColumn<bool>("newFits");
    QTest::addColumn<QStringList>("tooLargeToCopy");
    QTest::addColumn<bool>("copyEnabled");
    QTest::newRow("first row") << 3 << 0 << true << false << true << QStringList() << true;
    QTest::newRow("second row") << 3 << 1 << true << true << true << QStringList() << true;
    QTest::newRow("1023 rows") << 1023 << 5 << true << true << true << QStringList() << true;
    QTest::newRow("1024 rows") << 1024 << 5 << false << true << true << QStringList() << false;
    QTest::newRow("store full") << 3 << 1 << false << true << false << QStringList({ "w0", "w1", "w2" }) << false;
    QTest::newRow("no room for a copy of this one") << 3 << 1 << true << true << true << QStringList({ "w1" })
                                                    << false;
    QTest::newRow("no room for a copy of another") << 3 << 1 << true << true << true << QStringList({ "w2" })
                                                   << true;
}

void TestPageLists::buttonStates()
{
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(bool, addEnabled);
    QFETCH(bool, deleteEnabled);
    QFETCH(bool, newFits);
    QFETCH(QStringList, tooLargeToCopy);
    QFETCH(bool, copyEnabled);
    m_page->setWidgetsProfileRoom(newFits, tooLargeToCopy);
    m_page->setupWidgetsProfiles(widgetsProfiles(count), row);
    QCOMPARE(m_page->form()->btnAddProfile->isEnabled(), addEnabled);
    QCOMPARE(m_page->form()->btnCopyProfile->isEnabled(), copyEnabled);
    const QString full = QCoreApplication::translate("WidgetMixer", "TIP_PROFILE_STORE_FULL");
    // The store-full tip shows only below 1024 profiles: with 1024 rows both buttons are off but
    // both tips are empty, while store full at 3 rows shows the tip on both.
    QCOMPARE(m_page->form()->btnAddProfile->toolTip(), count < 1024 && !newFits ? full : QString());
    QCOMPARE(m_page->form()->btnCopyProfile->toolTip(), count < 1024 && !copyEnabled ? full : QString());
    QCOMPARE(m_page->form()->btnDeleteProfile->isEnabled(), deleteEnabled);
    QCOMPARE(m_page->form()->btnRestoreProfile->isEnabled(), !deleteEnabled);
}

void TestPageLists::restoreUserParamsOnce()
{
    // Only the first restore applies, and the second call's values are ignored. Page 4 is the last
    // page, so only the backward button is visible.
    m_page->restoreUserParams(4, 1, true, true);
    m_page->restoreUserParams(1, 0, false, false);
    QCOMPARE(m_page->currentPage(), 4);
    QCOMPARE(m_page->getMixerMode(), 1);
    QVERIFY(m_page->deleteConfirmationOff());
    QVERIFY(m_page->overwriteConfirmationOff());
    QVERIFY(m_page->form()->btnIndicatorPageBackward->isVisibleTo(m_page.get()));
    QVERIFY(!m_page->form()->btnIndicatorPageForward->isVisibleTo(m_page.get()));
}

// Row 1 selects w1, so delete is enabled. The delete opens one dialog through ModalRunner, and
// clicking its btnOk lets it go through: 552 carries w1 at entry 18 and one profile is left.
void TestPageLists::profileButtonsRunTheDialog()
{
    m_page->setupWidgetsProfiles(widgetsProfiles(2), 1);
    QStringList titles;
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *dialog) {
        titles << dialog->windowTitle();
        dialog->findChild<QPushButton *>("btnOk")->click();
    });
    QVERIFY(m_page->form()->btnDeleteProfile->isEnabled());
    m_page->form()->btnDeleteProfile->click();
    QCOMPARE(titles.size(), 1);
    QCOMPARE(m_events->ofCode(552).size(), 1);
    QCOMPARE(m_events->ofCode(552).first().value.toList().at(18).toString(), QStringLiteral("w1"));
    QCOMPARE(m_page->form()->cbProfileList->count(), 1);
}

void TestPageLists::gestures_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("gesture");
    // Row names call gesture 2 next, 3 previous and 0 home. Next on 4 and previous on 0 are at the
    // ends, so nothing is sent and the face stays. Next on 1 and previous on 3 both send 2, and
    // unknown gesture 7 re-sends the current page 3.
    QTest::addColumn<int>("expected"); // -1: nothing sent
    QTest::newRow("next on 4") << 4 << 2 << -1;
    QTest::newRow("previous on 0") << 0 << 3 << -1;
    QTest::newRow("home on 2") << 2 << 0 << 2;
    QTest::newRow("next on 1") << 1 << 2 << 2;
    QTest::newRow("previous on 3") << 3 << 3 << 2;
    QTest::newRow("unknown re-sends") << 3 << 7 << 3;
}

void TestPageLists::gestures()
{
    QFETCH(int, page);
    QFETCH(int, gesture);
    QFETCH(int, expected);
    m_page->onIndicatorPageClicked(page);
    place("face", 0, 0);
    m_events->events.clear();
    m_page->switchWidgetsPage(gesture);
    if (expected < 0) {
        QVERIFY(m_events->ofCode(557).isEmpty());
        QVERIFY(m_page->getUiPluginById("face"));
        QCOMPARE(m_page->currentPage(), page);
    } else {
        // Any 557 report also clears the placed face from the page.
        QCOMPARE(m_events->ofCode(557).size(), 1);
        QCOMPARE(m_events->ofCode(557).first().value.toInt(), expected);
        QVERIFY(!m_page->getUiPluginById("face"));
    }
}

void TestPageLists::pageButtonsAtTheEnds()
{
    // Forward from 3 reaches 4 and hides forward; backward from 1 reaches 0 and hides backward.
    m_page->onIndicatorPageClicked(3);
    m_page->form()->btnIndicatorPageForward->click();
    QCOMPARE(m_page->currentPage(), 4);
    QVERIFY(!m_page->form()->btnIndicatorPageForward->isVisibleTo(m_page.get()));
    m_page->onIndicatorPageClicked(1);
    m_page->form()->btnIndicatorPageBackward->click();
    QCOMPARE(m_page->currentPage(), 0);
    QVERIFY(!m_page->form()->btnIndicatorPageBackward->isVisibleTo(m_page.get()));
}

void TestPageLists::pageChangeDropsTheSelection()
{
    // Placing a face selects it, and any page change clears that selection.
    place("face", 0, 0);
    QVERIFY(m_page->selectedPlugin());
    m_page->onIndicatorPageClicked(1);
    QVERIFY(!m_page->selectedPlugin());
}

void TestPageLists::clearedFacesAreParkedAndOverlaysDeleted()
{
    QWidget *face = place("face", 1, 1);
    // The overlay may be deleted only through deferred deletion, so posted deletes are run before
    // it is checked. The face itself survives, hidden, under a parent.
    QPointer<QWidget> overlay = m_page->getUiPluginById("face");
    m_page->clearPluginsWidget();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!overlay);
    QVERIFY(face->parentWidget()); // never a stray top-level window
    QVERIFY(!face->isWindow());
    QVERIFY(!face->isVisible());
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(top != face);
}

void TestPageLists::keySnapshotsAndRenders()
{
    // Key indexes -1 and 4 give null snapshots.
    QVERIFY(m_page->getFunctionKeySnapshot(-1).isNull());
    QVERIFY(m_page->getFunctionKeySnapshot(4).isNull());
    QImage image(10, 10, QImage::Format_RGB32);
    m_page->updateFunctionKeyLedSetting(2, QColor(), QColor());
    m_page->setupFunctionKeyRender(1, image, 2, QColor(), QColor());
    // The image passed to the render call is expected to be null afterwards.
    QVERIFY(image.isNull());
    QVERIFY(m_page->virtualPanel()->functionKeyBackground(1)->styleSheet().contains("rgb(119,119,119)"));
}

void TestPageLists::statusPages_data()
{
    // The stack starts on 1200. 1202 and 1205 show named pages; 1300 leaves the connect page
    // shown, although getStackPate still returns 1300.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1202 connect") << 1202 << "pageConnectOrvel";
    QTest::newRow("1205 no network") << 1205 << "pageInternetError";
    QTest::newRow("1300 unchanged") << 1300 << "pageConnectOrvel";
}

void TestPageLists::statusPages()
{
    QFETCH(int, page);
    QFETCH(QString, shown);
    WidgetOrvelInfo info;
    QCOMPARE(info.getStackPate(), 1200);
    info.setStackPage(page);
    QCOMPARE(info.getStackPate(), page);
    QCOMPARE(info.stack()->currentWidget()->objectName(), shown);
    if (page == 1202) {
        QVERIFY(info.connectInfoLabel()->text().startsWith("<span>"));
        QVERIFY(info.connectInfoLabel()->text().contains(WidgetOrvelInfo::faqAddress()));
    }
}

// Grabs the label and counts pixels by colour. The link must show in more than 5 accent pixels
// (high red, middling green, low blue) and in no pixel of a dark saturated blue like Qt's default
// link colour.
void TestPageLists::faqLinkHasThePageLook()
{
    WidgetOrvelInfo info;
    info.setStackPage(1202);
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    QLabel *label = info.connectInfoLabel();
    const QImage picture = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int accent = 0;
    int defaultBlue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c(picture.pixel(x, y));
            if (c.red() > 200 && c.green() > 110 && c.green() < 190 && c.blue() < 60)
                ++accent;
            if (c.blue() > 150 && c.red() < 90 && c.green() < 90)
                ++defaultBlue;
        }
    QCOMPARE(defaultBlue, 0);
    QVERIFY(accent > 5);
}

void TestPageLists::statusButtons()
{
    WidgetOrvelInfo info;
    EventRecorder<WidgetOrvelInfo> events(&info);
    info.findChild<QPushButton *>("btnConnectRetry")->click();
    info.findChild<QPushButton *>("btnConnectQuit")->click();
    info.findChild<QPushButton *>("btnInternetQuit")->click();
    // Retry reports 12 with value 0, and both quit buttons report 1262.
    QCOMPARE(events.codes(), (QList<int> { 12, 1262, 1262 }));
    QCOMPARE(events.events.first().value, QVariant(0));
}

void TestPageLists::titleBar()
{
    QWidget area;
    auto *bar = new WidgetTitleBar(&area);
    bar->initUi();
    EventRecorder<WidgetTitleBar> events(bar);
    bar->settingsButton()->click();
    bar->settingsButton()->click();
    // Each settings click reports 2. The upgrade tip swaps the stylesheet for one naming
    // stting_update, and turning it off restores the exact earlier sheet.
    QCOMPARE(events.codes(), (QList<int> { 2, 2 }));
    const QString normal = bar->settingsButton()->styleSheet();
    bar->showUpgradeTip(true);
    QVERIFY(bar->settingsButton()->styleSheet().contains("stting_update"));
    bar->showUpgradeTip(false);
    QCOMPARE(bar->settingsButton()->styleSheet(), normal);
}

void TestPageLists::trayIcon()
{
    WidgetTrayIcon tray;
    tray.init();
    QSystemTrayIcon *icon = tray.trayIcon();
    // A second init must keep the same QSystemTrayIcon and not add another child.
    tray.init();
    QCOMPARE(tray.trayIcon(), icon);
    QCOMPARE(tray.findChildren<QSystemTrayIcon *>().size(), 1);
    QVERIFY(tray.menu());
    EventRecorder<WidgetTrayIcon> events(&tray);
    for (auto reason : { QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown,
             QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Trigger })
        tray.iconActivated(reason);
    // Of the five activation reasons sent, exactly two report 103. Triggering the menu's first
    // action reports 7.
    QCOMPARE(events.codes(), (QList<int> { 103, 103 }));
    tray.menu()->actions().first()->trigger();
    QCOMPARE(events.codes().last(), 7);
}

QTEST_MAIN(TestPageLists)
#include "tst_pagelists.moc"
