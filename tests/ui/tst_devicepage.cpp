/*
 * Drives a device page widget through synthetic mouse, key and drawer events, then checks the
 * events it dispatches, the plug-in faces it places and the frames it draws. Each test gets a
 * fresh page from init, with a one-group drawer catalogue. cleanup deletes the page, every face
 * and settings page the helpers made, and flushes deferred deletes. The page's outgoing events are
 * captured by an EventRecorder and looked up by code. Tests that need the application's replies
 * call runCore, which answers from the rows in m_stored and the widgets in m_coreFaces. Helpers
 * map grid cells to pixel centres and send press, move and release events straight to the page.
 */
#include "UiTestSupport.h"

#include "device/FunctionKeyLedColorList.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetKnobInfoCell.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetMixerForm.h"
#include "ui/WidgetVirtualPanel.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {
// Builds a parentless face that the caller must own. The two properties are keyed by the id
// itself: id "red" gets property "redtitle" = "Title red" and "redcategory" = the category.
QWidget *makeFace(const QString &id, const QString &category, QSize size, const QColor &color = Qt::red)
{
    auto *face = new QWidget;
    face->setObjectName(id);
    face->resize(size);
    // A plain QWidget paints its stylesheet background only with this attribute. Without it, the
    // solid colour that replicaFaceAppearsInTheFrame looks for in the rendered frame would not be
    // drawn.
    face->setAttribute(Qt::WA_StyledBackground, true);
    face->setStyleSheet(QStringLiteral("background-color:%1;").arg(color.name()));
    face->setProperty((id + "title").toUtf8().constData(), QStringLiteral("Title ") + id);
    face->setProperty((id + "category").toUtf8().constData(), category);
    return face;
}

// Maps a picture slot to its centre in page coordinates: the slot's left and top edges, plus half
// a slot. For example, (2,1) gives (513+37, 210+27) = (550,237). The arrays are indexed unchecked,
// so column must be 0–4 and row 0–3.
const QPoint slotCentre(int column, int row)
{
    const int lefts[5] = { 355, 434, 513, 592, 670 };
    const int tops[4] = { 152, 210, 268, 326 };
    return QPoint(lefts[column] + 37, tops[row] + 27);
}
// Centres of the four function keys, in the order the tests call A to D. Index 1 is key B
// (imgFK_B), index 2 drops at column 100, row 101, and index 3 is reported in a move update as
// column 1, row 1.
const QPoint keyCentre[4] = { { 866, 192 }, { 979, 192 }, { 866, 330 }, { 979, 330 } };

// The one drawer group every test starts with. Drawer item 0 comes before the entries, so entry n
// is item n+1. The last two numbers of an entry come back as the drop's span at indexes 8 and 9:
// 1×1 for the first entry, 3×2 for the second.
AudioMixer::PluginHotKeyNode catalogue()
{
    AudioMixer::PluginHotKeyNode group;
    group.title = QStringLiteral("System");
    group.subnodes.append({ "com.quorvex.system.openurl", "Website", "", "", "", "hotkey", "", 1, 1 });
    group.subnodes.append({ "com.quorvex.spotify.info", "Now playing", "", "", "", "widget", "", 3, 2 });
    group.subnodes.append({ "com.quorvex.twitch.viewer", "Viewers", "", "", "", "widget", "", 2, 2 });
    group.loaded = 1; // the catalogue reader opens every group
    return group;
}
} // namespace

// Each private slot is run by Qt Test as a separate test. The *_data slots supply the rows for the
// slot of the same name.
class TestDevicePage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function, and before every data row, and calls cleanup
    // after each one.
    void init();
    void cleanup();

    void panelPositions_data();
    void panelPositions();
    void borderTransparency_data();
    void borderTransparency();
    void functionKeyLooks_data();
    void functionKeyLooks();
    void replicaFaceAppearsInTheFrame();
    void placedWidgetsAndTriggers();

    void dropOnAnEmptySlotCreates();
    void dropOnAKeyCreatesAndRendersKeys();
    void nowPlayingNeverEndsPastColumnFour();
    void dropOverAButtonAsksToOverwrite_data();
    void dropOverAButtonAsksToOverwrite();
    void leavingThePageCreatesNothingAndFramesResume();
    void drawerClickWithoutMoveDoesNotOverwrite();

    void moveSendsOneUpdate();
    void dropOnAButtonSwaps();
    void blockedDropReturnsAndReportsTheStartCell();
    void pressWithoutMoveSelectsOnly();
    void framesStandOnTheSelectionOnly_data();
    void framesStandOnTheSelectionOnly();
    void settingsPageHidesTheKnobPanel();
    void deleteKeyWithoutConfirmation();
    void mixerNodePressAlwaysReports();

    void loadSelectsNothingForTheDeleteKey_data();
    void loadSelectsNothingForTheDeleteKey();
    void deleteConfirmationNamesThePlugin();
    void changeDuringADragEndsItAndFramesResume_data();
    void changeDuringADragEndsItAndFramesResume();
    void confirmedDeleteRemovesThePluginItNames_data();
    void confirmedDeleteRemovesThePluginItNames();
    void reloadAfterADropLeavesTheInfoPanelEmpty_data();
    void reloadAfterADropLeavesTheInfoPanelEmpty();
    void draggedOutOfThePictureIsDeselected();
    void gotoMixerMicModeSelectsTheMicrophone();

private:
    // The mouse helpers take page-local points and also move the real cursor, because some checks
    // depend only on where the cursor is.
    void press(const QPoint &p, Qt::MouseButton button = Qt::LeftButton);
    void moveTo(const QPoint &p);
    void release(const QPoint &p);
    void drag(const QPoint &from, const QPoint &to);
    // Starts a drag from drawer entry number entry (0-based, not counting the list's first item)
    // and drops it at page point to.
    void drawerDrag(int entry, const QPoint &to);
    // Puts a new face on the page that is shown now. The default size is one slot's face.
    QWidget *place(const QString &id, int column, int row, const QString &category = "com.quorvex.system.openurl",
        QSize size = { 150, 108 });
    // The application core's side of the page, as far as the page sees it: the stored plug-ins
    // come back for the page shown (557) or a widgets profile (554), each row (404) and each
    // drop (400) is placed, and a property request (407) is answered with a settings page.
    void runCore();
    // Appends a row in the layout runCore hands back on a load: index 0 id, 1 category, 2 title, 3
    // placement kind, 5 page, 6 column and 7 row. Indexes 4 and 8–10 stay invalid QVariants.
    void store(const QString &id, int page, int column, int row);
    // Returns the face for a stored id, making it once per id.
    QWidget *coreFace(const QString &id);
    bool focusFrameShown() const;
    QList<QRect> shownFrames() const;

    // The page under test and the recorder of its dispatched events. Both are rebuilt for each
    // test.
    UiTestHome m_home;
    std::unique_ptr<WidgetMixer> m_page;
    std::unique_ptr<EventRecorder<WidgetMixer>> m_events;
    // Every face the test made. QPointer turns null if the page deletes one first, so cleanup
    // never deletes an object twice.
    QList<QPointer<QWidget>> m_faces;
    // The core's stored plug-in rows, in the 11-value layout that store writes.
    QList<QVariantList> m_stored;
    QMap<QString, QPointer<QWidget>> m_coreFaces;
    QList<QPointer<QWidget>> m_settingsPages;
    // Counts drops answered by runCore. It gives the new ids "new-1", "new-2" and so on.
    int m_created = 0;
};

void TestDevicePage::init()
{
    // initUi must come before the drawer is filled from the catalogue.
    m_page = std::make_unique<WidgetMixer>();
    m_page->initUi();
    m_page->setupPluginCategory({ catalogue() });
    m_page->updateHotKeyComDrawer();
    // Waiting until the window is exposed makes the visibility and geometry checks meaningful.
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    // The recorder is made last, so the events sent during setup are not recorded.
    m_events = std::make_unique<EventRecorder<WidgetMixer>>(m_page.get());
}

void TestDevicePage::cleanup()
{
    // The recorder goes first, so it never outlives the page it watches.
    m_events.reset();
    m_page.reset();
    // Faces that were reparented into the page died with it. Their QPointer is null then, and
    // deleting a null pointer does nothing.
    for (const QPointer<QWidget> &face : qAsConst(m_faces))
        delete face.data();
    m_faces.clear();
    for (const QPointer<QWidget> &settings : qAsConst(m_settingsPages))
        delete settings.data();
    m_settingsPages.clear();
    m_stored.clear();
    m_coreFaces.clear();
    m_created = 0;
    // Runs pending deleteLater calls now, so objects from this test do not linger into the next
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDevicePage::store(const QString &id, int page, int column, int row)
{
    QVariantList values;
    for (int i = 0; i < 11; ++i)
        values << QVariant();
    values[0] = id;
    values[1] = QStringLiteral("com.quorvex.system.openurl");
    values[2] = QStringLiteral("Title ") + id;
    // A column of 100 or more marks a function key. For example, store("key", 0, 101, 101) writes
    // "function_key".
    values[3] = column >= 100 ? QStringLiteral("function_key") : QStringLiteral("widget");
    values[5] = page;
    values[6] = column;
    values[7] = row;
    m_stored.append(values);
}

QWidget *TestDevicePage::coreFace(const QString &id)
{
    // The QPointer check also makes a new face if the page deleted the earlier one. While the face
    // lives, the same id always gives the same widget.
    if (!m_coreFaces.value(id)) {
        QWidget *face = makeFace(id, "com.quorvex.system.openurl", { 150, 108 });
        m_faces.append(face);
        m_coreFaces.insert(id, face);
    }
    return m_coreFaces.value(id);
}

void TestDevicePage::runCore()
{
    // Hands back every row of the asked page, and every function-key row whatever its page. The
    // keys therefore come back with each page load.
    const auto load = [this](int page) {
        QList<QVector<QVariant>> rows;
        for (const QVariantList &row : qAsConst(m_stored))
            if (row.at(5).toInt() == page || row.at(6).toInt() >= 100)
                rows.append(row.toVector());
        m_page->setupWidgetProfileContent(rows);
    };
    // The recorder is the connection's context, so this handler is disconnected when cleanup
    // resets the recorder.
    connect(m_page.get(), &WidgetMixer::eventDidDispatch, m_events.get(),
        [this, load](QObject *, int code, const QVariant &value) {
            const QVariantList list = value.toList();
            if (code == 557) {
                // For 557 the value is the page number itself. For 554 it is a list whose index 5
                // holds the page.
                load(value.toInt());
            } else if (code == 554) {
                load(list.at(5).toInt());
            } else if (code == 404) {
                m_page->setupPluginPos(
                    coreFace(list.at(0).toString()), list.at(5).toInt(), list.at(6).toInt(), list.at(7).toInt());
            } else if (code == 400) {
                // A drop is stored under a fresh id before it is placed, so any later load of that
                // page brings it back.
                const QString id = QStringLiteral("new-%1").arg(++m_created);
                store(id, list.at(5).toInt(), list.at(6).toInt(), list.at(7).toInt());
                m_page->setupPluginPos(coreFace(id), list.at(5).toInt(), list.at(6).toInt(), list.at(7).toInt());
            } else if (code == 407 && value.toString() != QLatin1String("LEAVE_PROPERTY")) {
                auto *settings = new QWidget;
                settings->setObjectName(value.toString());
                settings->resize(300, 100);
                m_settingsPages.append(settings);
                m_page->setupPluginInfo(settings);
            } else if (code == 402) {
                for (int i = m_stored.size() - 1; i >= 0; --i)
                    if (m_stored.at(i).at(0).toString() == value.toString())
                        m_stored.removeAt(i);
            }
        });
}

bool TestDevicePage::focusFrameShown() const
{
    // Looks only at the page's direct child labels. The focus frame is known by that colour in its
    // stylesheet, and hidden labels do not count.
    for (QLabel *label : m_page->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label->isVisible() && label->styleSheet().contains(QLatin1String("rgb(255,153,0)")))
            return true;
    return false;
}

// The outer lines of every frame drawn on the picture (selection, move and pointer frames).
QList<QRect> TestDevicePage::shownFrames() const
{
    QList<QRect> frames;
    for (QLabel *label : m_page->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label->isVisible() && label->styleSheet().contains(QLatin1String("border-radius:2.5px")))
            frames.append(label->geometry());
    return frames;
}

QWidget *TestDevicePage::place(const QString &id, int column, int row, const QString &category, QSize size)
{
    QWidget *face = makeFace(id, category, size);
    m_faces.append(face);
    // Places the face on the current page, so it is visible and gets an overlay in the picture.
    m_page->setupPluginPos(face, m_page->currentPage(), column, row);
    return face;
}

void TestDevicePage::press(const QPoint &p, Qt::MouseButton button)
{
    QCursor::setPos(m_page->mapToGlobal(p));
    // The event is sent synchronously, so the page has handled it before this helper returns.
    QMouseEvent event(QEvent::MouseButtonPress, p, m_page->mapToGlobal(p), button, button, Qt::NoModifier);
    QApplication::sendEvent(m_page.get(), &event);
}

void TestDevicePage::moveTo(const QPoint &p)
{
    QCursor::setPos(m_page->mapToGlobal(p));
    // No button changes in a move, but the left button counts as held down, so the page treats the
    // move as part of a drag.
    QMouseEvent event(QEvent::MouseMove, p, m_page->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_page.get(), &event);
}

void TestDevicePage::release(const QPoint &p)
{
    QCursor::setPos(m_page->mapToGlobal(p));
    QMouseEvent event(
        QEvent::MouseButtonRelease, p, m_page->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_page.get(), &event);
}

void TestDevicePage::drag(const QPoint &from, const QPoint &to)
{
    press(from);
    // QPoint division rounds. From slotCentre(0,0) = (392,179) to slotCentre(2,1) = (550,237), the
    // step is (158,58)/4 = (40,15). The moves go to (432,194), (472,209) and (512,224), then to
    // the target, which is sent on its own so rounding never shifts the end point.
    const QPoint step = (to - from) / 4;
    for (int i = 1; i < 4; ++i)
        moveTo(from + step * i);
    moveTo(to);
    release(to);
}

void TestDevicePage::drawerDrag(int entry, const QPoint &to)
{
    QListWidget *list = m_page->form()->listWidgetComDrawer;
    // The cursor is put over the drawer before the item is pressed, as it would be for a real
    // click.
    QCursor::setPos(m_page->mapToGlobal(QPoint(100, 100)));
    m_page->on_listWidgetComDrawer_itemPressed(list->item(1 + entry));
    // A failed QVERIFY here returns only from this helper, not from the test that called it.
    QVERIFY(m_page->dragFace());
    // The moves go over (200,300), then to the midpoint, then to the target, and the button is
    // released there.
    moveTo(QPoint(200, 300));
    moveTo((QPoint(200, 300) + to) / 2);
    moveTo(to);
    release(to);
}

void TestDevicePage::panelPositions_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QPoint>("expected");
    // Slot (c,r) sits at (136+158c, 192+116r). For (2,3) that is (136+316, 192+348) = (452,540).
    QTest::newRow("(2,3)") << 2 << 3 << QPoint(452, 540);
    QTest::newRow("key D") << 101 << 101 << QPoint(1310, 494);
    QTest::newRow("key A") << 100 << 100 << QPoint(1084, 218);
    // A slot column with a key row names no place, and the face is left at (0,0).
    QTest::newRow("(0,100) is no place") << 0 << 100 << QPoint(0, 0);
}

void TestDevicePage::panelPositions()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QPoint, expected);
    WidgetVirtualPanel panel;
    QWidget face;
    face.resize(308, 224);
    // Placing a face reparents it into the panel and keeps its size. Removing it takes the parent
    // away again.
    panel.setupPluginPos(&face, column, row);
    QCOMPARE(face.parentWidget(), &panel);
    QCOMPARE(face.pos(), expected);
    QCOMPARE(face.size(), QSize(308, 224));
    panel.removePluginPos(&face);
    QCOMPARE(face.parentWidget(), nullptr);
}

void TestDevicePage::borderTransparency_data()
{
    QTest::addColumn<bool>("autoHide");
    QTest::addColumn<bool>("show");
    QTest::addColumn<int>("percent");
    // With auto-hide on, a shown border uses 50% and a hidden one 0%, whatever value was set.
    // Without auto-hide, the set 30% holds either way.
    QTest::newRow("auto-hide, shown") << true << true << 50;
    QTest::newRow("auto-hide, hidden") << true << false << 0;
    QTest::newRow("fixed, shown") << false << true << 30;
    QTest::newRow("fixed, hidden") << false << false << 30;
}

void TestDevicePage::borderTransparency()
{
    QFETCH(bool, autoHide);
    QFETCH(bool, show);
    QFETCH(int, percent);
    WidgetVirtualPanel panel;
    panel.setBorderTransparency(30);
    panel.setBorderAutoHide(autoHide);
    panel.execBorderTransparency(show);
    const QString expected = QStringLiteral("rgba(40,40,40,%1%)").arg(percent);
    // The first slot and the last slot use different greys, but both carry the same percentage.
    QVERIFY(panel.slotLabel(0, 0)->styleSheet().contains(expected));
    QVERIFY(panel.slotLabel(4, 3)->styleSheet().contains(QStringLiteral("rgba(90,90,90,%1%)").arg(percent)));
}

void TestDevicePage::functionKeyLooks_data()
{
    QTest::addColumn<QColor>("key");
    QTest::addColumn<int>("mode");
    // lightValue is the expected HSV value of the key's LED colour. The look column picks which
    // stylesheet and mask checks apply.
    QTest::addColumn<QString>("look"); // grey, constant, picture, none
    QTest::addColumn<int>("lightValue"); // -1: invalid light
    QTest::newRow("black in mode 2 is grey") << QColor(0, 0, 0) << 2 << "grey" << -1;
    // These two rows differ by one unit of blue and by mode, and they give different looks.
    QTest::newRow("(9,55,25) grey in any mode") << QColor(9, 55, 25) << 1 << "grey" << -1;
    QTest::newRow("(9,55,24) picture in mode 2") << QColor(9, 55, 24) << 2 << "picture" << 65;
    QTest::newRow("(100,120,90) dim picture") << QColor(100, 120, 90) << 2 << "picture" << 65;
    QTest::newRow("(121,0,0) bright picture") << QColor(121, 0, 0) << 2 << "picture" << 255;
    // A constant dim key shows the settings colour at 50% and lights at a quarter of the stored
    // colour's value: 200/4 = 50.
    QTest::newRow("(26,15,0) constant dim") << QColor(26, 15, 0) << 1 << "constant-dim" << 200 / 4;
    QTest::newRow("(200,10,10) constant") << QColor(200, 10, 10) << 1 << "constant" << 200;
    QTest::newRow("mode 4 changes nothing") << QColor(200, 10, 10) << 4 << "none" << 0;
}

void TestDevicePage::functionKeyLooks()
{
    QFETCH(QColor, key);
    QFETCH(int, mode);
    QFETCH(QString, look);
    QFETCH(int, lightValue);
    WidgetVirtualPanel panel;
    // The LED list is global. It is seeded again in every row, so the "none" case can tell whether
    // index 1 was touched.
    functionKeyLedColorList[1] = QColor(1, 2, 3);
    const QString before = panel.functionKeyBackground(1)->styleSheet();
    const QColor settings(10, 20, 30);
    // Constant looks take this colour's hue (30) and value (200) for the LED. Picture looks keep
    // the key's own hue.
    const QColor stored = QColor::fromHsv(30, 200, 200);
    panel.setFunctionKeyColor(1, key, mode, settings, stored);
    const QString style = panel.functionKeyBackground(1)->styleSheet();
    if (look == "none") {
        QCOMPARE(style, before);
        QCOMPARE(functionKeyLedColorList.at(1), QColor(1, 2, 3));
        return;
    }
    if (lightValue < 0)
        QVERIFY(!functionKeyLedColorList.at(1).isValid());
    else
        QCOMPARE(functionKeyLedColorList.at(1).value(), lightValue);
    if (look == "grey") {
        QVERIFY(style.contains("rgb(119,119,119)"));
        QVERIFY(!panel.functionKeyMask(1)->isHidden());
    } else if (look == "picture") {
        QVERIFY(style.contains(QStringLiteral("rgb(%1,%2,%3)").arg(key.red()).arg(key.green()).arg(key.blue())));
        QVERIFY(panel.functionKeyMask(1)->isHidden());
        QCOMPARE(functionKeyLedColorList.at(1).hsvHue(), key.hsvHue());
    } else if (look == "constant-dim") {
        QVERIFY(style.contains("rgba(10,20,30,50%)"));
    } else {
        QVERIFY(style.contains("rgba(10,20,30)"));
        QCOMPARE(functionKeyLedColorList.at(1).hsvHue(), 30);
    }
}

void TestDevicePage::replicaFaceAppearsInTheFrame()
{
    place("red", 0, 0, "com.quorvex.system.openurl");
    // The disconnect mask is hidden first, so a render tick dispatches a frame: an event 265 that
    // carries a QImage.
    m_page->showDisconnectMask(false);
    m_page->onTouchPanelRender();
    const QList<DispatchedEvent> frames = m_events->ofCode(265);
    QVERIFY(!frames.isEmpty());
    const QImage frame = frames.last().value.value<QImage>();
    // The face's colour begins at frame pixel (10,10). Pixel (9,9), just outside, must not be that
    // colour.
    QCOMPARE(QColor(frame.pixel(10, 10)), QColor(Qt::red));
    QVERIFY(QColor(frame.pixel(9, 9)) != QColor(Qt::red));
}

void TestDevicePage::placedWidgetsAndTriggers()
{
    place("wide", 1, 1, "com.quorvex.twitch.viewer", { 308, 224 });
    QWidget *overlay = m_page->getUiPluginById("wide");
    QVERIFY(overlay);
    // A 308×224 face at (1,1) covers 2×2 slots. Its picture overlay is half size at the slot's
    // corner, and the panel face sits at (136+158, 192+116).
    QCOMPARE(overlay->geometry(), QRect(434, 210, 154, 112));
    QCOMPARE(m_page->getPluginById("wide")->pos(), QPoint(294, 308));
    place("other-page", 0, 0);
    // Page 4 is not the one shown, so the face is placed without an overlay. The face is not in
    // m_faces, so it is deleted by hand.
    m_page->setupPluginPos(makeFace("hidden", "x", { 150, 108 }), 4, 3, 3);
    QVERIFY(!m_page->getUiPluginById("hidden"));
    QVERIFY(m_page->getPluginById("hidden"));
    delete m_page->getPluginById("hidden");

    m_events->events.clear();
    // Cell (2,2) lies inside the wide face's 2×2 area, so that face is triggered and a 406 event
    // names it.
    m_page->triggerScreenPlugin(2, 2);
    QCOMPARE(m_events->ofCode(406).size(), 1);
    QCOMPARE(m_events->ofCode(406).first().value.toString(), QStringLiteral("wide"));
    QCOMPARE(m_page->getPluginIdWithPos(4, 3), QString());

    place("key-a1", 100, 100);
    place("key-a2", 100, 100);
    m_events->events.clear();
    // Key index 4 is past the four keys and triggers nothing. Key 0 triggers both faces placed on
    // key A.
    m_page->triggerFunctionKeyPlugin(4);
    QVERIFY(m_events->events.isEmpty());
    m_page->triggerFunctionKeyPlugin(0);
    QCOMPARE(m_events->ofCode(406).size(), 2);
    QCOMPARE(m_page->getFunctionKeyPosWithId("key-a1"), 0);
    QCOMPARE(m_page->getFunctionKeyPosWithId("wide"), -1);
    QCOMPARE(m_page->getUiPluginById("key-a1")->size(), QSize(75, 54));
}

void TestDevicePage::dropOnAnEmptySlotCreates()
{
    // Entry 0 is dropped on the empty slot (2,1) of page 2.
    drawerDrag(0, slotCentre(2, 1));
    const QList<DispatchedEvent> creates = m_events->ofCode(400);
    QCOMPARE(creates.size(), 1);
    const QVariantList list = creates.first().value.toList();
    QCOMPARE(list.size(), 30);
    QCOMPARE(list.at(1).toString(), QStringLiteral("com.quorvex.system.openurl"));
    // The title joins the group title and the entry title. Index 3 is the placement kind and index
    // 4 the entry's own type.
    QCOMPARE(list.at(2).toString(), QStringLiteral("System - Website"));
    QCOMPARE(list.at(3).toString(), QStringLiteral("widget"));
    QCOMPARE(list.at(4).toString(), QStringLiteral("hotkey"));
    QCOMPARE(list.at(5).toInt(), 2);
    QCOMPARE(list.at(6).toInt(), 2);
    QCOMPARE(list.at(7).toInt(), 1);
    QCOMPARE(list.at(8).toInt(), 1);
    QCOMPARE(list.at(9).toInt(), 1);
    // A new plug-in has no id (index 0) yet, and index 10 stays invalid.
    QVERIFY(!list.at(0).isValid() && !list.at(10).isValid());
    QVERIFY(!m_page->isDragging());
    // The core answers with the new instance: its property page is asked for.
    m_events->events.clear();
    // The face that the core sends back after a drop makes the page ask for its property page.
    place("created", 2, 1);
    QCOMPARE(m_events->ofCode(407).size(), 1);
    QCOMPARE(m_events->ofCode(407).first().value.toString(), QStringLiteral("created"));
}

void TestDevicePage::dropOnAKeyCreatesAndRendersKeys()
{
    drawerDrag(0, keyCentre[2]);
    const QList<DispatchedEvent> creates = m_events->ofCode(400);
    QCOMPARE(creates.size(), 1);
    const QVariantList list = creates.first().value.toList();
    QCOMPARE(list.at(3).toString(), QStringLiteral("function_key"));
    QCOMPARE(list.at(6).toInt(), 100);
    QCOMPARE(list.at(7).toInt(), 101);
    // Key renders (266) are not dispatched during the drop. All four come later, which is why QTRY
    // is used.
    QVERIFY(m_events->ofCode(266).isEmpty());
    QTRY_COMPARE(m_events->ofCode(266).size(), 4);
}

void TestDevicePage::nowPlayingNeverEndsPastColumnFour()
{
    // The 3-wide entry is dropped right of column 4's centre. Its start is moved back so it ends
    // at column 4: it starts at 2, and 2+3-1 = 4.
    drawerDrag(1, slotCentre(4, 1) + QPoint(30, 0));
    const QList<DispatchedEvent> creates = m_events->ofCode(400);
    QCOMPARE(creates.size(), 1);
    const QVariantList list = creates.first().value.toList();
    QCOMPARE(list.size(), 20);
    QCOMPARE(list.at(4).toString(), QStringLiteral("widget"));
    QCOMPARE(list.at(6).toInt() + list.at(8).toInt() - 1, 4);
    QCOMPARE(list.at(8).toInt(), 3);
    QCOMPARE(list.at(9).toInt(), 2);
}

void TestDevicePage::dropOverAButtonAsksToOverwrite_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestDevicePage::dropOverAButtonAsksToOverwrite()
{
    QFETCH(bool, ok);
    place("button", 2, 2);
    m_events->events.clear();
    int asked = 0;
    // The answerer runs for each dialog the page opens. It counts the question and clicks OK or
    // Cancel by the button's object name.
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *dialog) {
        ++asked;
        auto *button = dialog->findChild<QPushButton *>(ok ? "btnOk" : "btnCancel");
        QVERIFY(button);
        button->click();
    });
    // Drops the 2×2 entry next to the button's slot, so the new plug-in would cover the button.
    drawerDrag(2, slotCentre(2, 2) + QPoint(40, 29));
    QCOMPARE(asked, 1);
    if (ok) {
        QCOMPARE(m_events->codes().indexOf(402) >= 0, true);
        // With OK, the button is deleted (402) before the new plug-in is created (400).
        QVERIFY(m_events->codes().indexOf(402) < m_events->codes().indexOf(400));
        QCOMPARE(m_events->ofCode(402).first().value.toString(), QStringLiteral("button"));
        QVERIFY(!m_page->getUiPluginById("button"));
    } else {
        QVERIFY(m_events->ofCode(402).isEmpty());
        QVERIFY(m_events->ofCode(400).isEmpty());
        QVERIFY(m_page->getUiPluginById("button"));
        // With Cancel, nothing is sent, the button stays, and the moving frame is hidden again.
        QVERIFY(!m_page->movingBorder()->isVisible());
    }
}

void TestDevicePage::leavingThePageCreatesNothingAndFramesResume()
{
    m_page->showDisconnectMask(false);
    QListWidget *list = m_page->form()->listWidgetComDrawer;
    QCursor::setPos(m_page->mapToGlobal(QPoint(100, 100)));
    m_page->on_listWidgetComDrawer_itemPressed(list->item(1));
    moveTo(slotCentre(1, 1));
    QVERIFY(m_page->isDragging());
    m_events->events.clear();
    // During a drawer drag, a render tick dispatches no frame.
    m_page->onTouchPanelRender();
    QVERIFY(m_events->ofCode(265).isEmpty());
    // Releasing outside the page, at x = -5, ends the drag without a drop. The next tick
    // dispatches a frame again.
    moveTo(QPoint(-5, 300));
    release(QPoint(-5, 300));
    QVERIFY(m_events->ofCode(400).isEmpty());
    QVERIFY(!m_page->isDragging());
    m_page->onTouchPanelRender();
    QCOMPARE(m_events->ofCode(265).size(), 1);
}

void TestDevicePage::drawerClickWithoutMoveDoesNotOverwrite()
{
    // Code 1001 is sent with the value true before the plug-in is selected.
    m_page->eventReceived(nullptr, 1001, true);
    place("selected", 0, 0);
    press(slotCentre(0, 0));
    release(slotCentre(0, 0));
    m_events->events.clear();
    QListWidget *list = m_page->form()->listWidgetComDrawer;
    QCursor::setPos(m_page->mapToGlobal(QPoint(100, 100)));
    m_page->on_listWidgetComDrawer_itemPressed(list->item(1));
    // The release happens at the point where the drawer was pressed, so no move happened in
    // between. Nothing is deleted or created, and the selected plug-in stays.
    release(QPoint(100, 100));
    QVERIFY(m_events->ofCode(402).isEmpty());
    QVERIFY(m_events->ofCode(400).isEmpty());
    QVERIFY(m_page->getUiPluginById("selected"));
}

void TestDevicePage::moveSendsOneUpdate()
{
    place("button", 0, 0);
    m_events->events.clear();
    drag(slotCentre(0, 0), slotCentre(2, 1));
    const QList<DispatchedEvent> updates = m_events->ofCode(401);
    QCOMPARE(updates.size(), 1);
    const QVariantList list = updates.first().value.toList();
    // A move update has 50 values. Index 10 is a valid empty string, unlike the invalid one in a
    // drop.
    QCOMPARE(list.size(), 50);
    QCOMPARE(list.at(0).toString(), QStringLiteral("button"));
    QCOMPARE(list.at(3).toString(), QStringLiteral("widget"));
    QCOMPARE(list.at(5).toInt(), 2);
    QCOMPARE(list.at(6).toInt(), 2);
    QCOMPARE(list.at(7).toInt(), 1);
    QCOMPARE(list.at(10).toString(), QString());
    QVERIFY(list.at(10).isValid());
    // The panel face goes to slot (2,1): (136+2·158, 192+116) = (452,308).
    QCOMPARE(m_page->getPluginById("button")->pos(), QPoint(136 + 2 * 158, 192 + 116));

    m_events->events.clear();
    // Moving onto key D reports function_key with column 1 and row 1. The four key renders arrive
    // later.
    drag(slotCentre(2, 1), keyCentre[3]);
    const QVariantList key = m_events->ofCode(401).first().value.toList();
    QCOMPARE(key.at(3).toString(), QStringLiteral("function_key"));
    QCOMPARE(key.at(6).toInt(), 1);
    QCOMPARE(key.at(7).toInt(), 1);
    QTRY_COMPARE(m_events->ofCode(266).size(), 4);
}

void TestDevicePage::dropOnAButtonSwaps()
{
    place("dragged", 0, 0);
    place("partner", 3, 2);
    m_events->events.clear();
    drag(slotCentre(0, 0), slotCentre(3, 2));
    const QList<DispatchedEvent> updates = m_events->ofCode(401);
    // A swap sends two updates: first the dragged plug-in with the partner's cell, then the
    // partner with the start cell.
    QCOMPARE(updates.size(), 2);
    QCOMPARE(updates.at(0).value.toList().at(0).toString(), QStringLiteral("dragged"));
    QCOMPARE(updates.at(0).value.toList().at(6).toInt(), 3);
    QCOMPARE(updates.at(0).value.toList().at(7).toInt(), 2);
    QCOMPARE(updates.at(1).value.toList().at(0).toString(), QStringLiteral("partner"));
    QCOMPARE(updates.at(1).value.toList().at(6).toInt(), 0);
    QCOMPARE(updates.at(1).value.toList().at(7).toInt(), 0);
    QCOMPARE(m_page->getPluginById("partner")->pos(), QPoint(136, 192));
    // The dragged overlay now sits at the left of column 3 and the top of row 2: (592,268).
    QCOMPARE(m_page->getUiPluginById("dragged")->pos(), QPoint(592, 268));
}

void TestDevicePage::blockedDropReturnsAndReportsTheStartCell()
{
    place("wide", 0, 0, "com.quorvex.twitch.viewer", { 308, 224 });
    place("a", 2, 1);
    place("b", 3, 2);
    m_events->events.clear();
    // Snaps to (2,1), where it would cover both buttons.
    drag(QPoint(355 + 77, 152 + 56), QPoint(513 + 77, 210 + 56));
    const QList<DispatchedEvent> updates = m_events->ofCode(401);
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates.first().value.toList().at(6).toInt(), 0);
    QCOMPARE(updates.first().value.toList().at(7).toInt(), 0);
    // The only update names the start cell (0,0), and the overlay goes back to that slot's corner.
    QCOMPARE(m_page->getUiPluginById("wide")->pos(), QPoint(355, 152));
}

void TestDevicePage::pressWithoutMoveSelectsOnly()
{
    place("button", 1, 1);
    // A placement that is no drop (a profile being loaded) asks for no property page.
    QVERIFY(m_events->ofCode(407).isEmpty());
    // Turns the info page off before the click, so the click leaves that page and opens another.
    m_page->setPluginInfoData(false);
    m_events->events.clear();
    press(slotCentre(1, 1));
    release(slotCentre(1, 1));
    // The press first leaves the previous property page, then opens this plug-in's.
    QCOMPARE(m_events->ofCode(407).size(), 2);
    QCOMPARE(m_events->ofCode(407).last().value.toString(), QStringLiteral("button"));
    // A press and release with no move sends no update. It only selects the plug-in's overlay.
    QVERIFY(m_events->ofCode(401).isEmpty());
    QCOMPARE(m_page->selectedPlugin(), m_page->getUiPluginById("button"));
}

void TestDevicePage::framesStandOnTheSelectionOnly_data()
{
    QTest::addColumn<QPoint>("second");
    // The expected selection after the second click. An empty string means nothing is selected.
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("pointerFrame"); // the empty place under the pointer
    QTest::newRow("empty slot") << slotCentre(3, 2) << QString() << "slot";
    QTest::newRow("empty function key") << keyCentre[1] << QString() << "key B";
    QTest::newRow("other key") << slotCentre(3, 2) << QStringLiteral("other") << QString();
    QTest::newRow("beside the picture") << QPoint(150, 300) << QStringLiteral("first") << QString();
}

void TestDevicePage::framesStandOnTheSelectionOnly()
{
    QFETCH(QPoint, second);
    QFETCH(QString, selected);
    QFETCH(QString, pointerFrame);
    runCore();
    place("first", 1, 1);
    if (selected == "other")
        place("other", 3, 2);
    // Several frame labels can share one rectangle, so duplicates are dropped before comparing.
    const auto distinctFrames = [this] {
        QList<QRect> frames;
        for (const QRect &frame : shownFrames())
            if (!frames.contains(frame))
                frames.append(frame);
        return frames;
    };
    // A few render ticks, the replica unchanged after the first.
    const auto ticks = [this] {
        for (int i = 0; i < 3; ++i) {
            m_page->onTouchPanelRender();
            QCoreApplication::processEvents();
        }
    };
    press(slotCentre(1, 1));
    release(slotCentre(1, 1));
    press(second);
    release(second);
    ticks();
    QCOMPARE(m_page->selectedPlugin(), m_page->getUiPluginById(selected));
    QList<QRect> expected;
    if (!selected.isEmpty())
        expected << m_page->getUiPluginById(selected)->geometry().adjusted(-1, -1, 1, 1);
    else if (pointerFrame == "slot")
        expected << m_page->form()->imgFK[3][2]->geometry().adjusted(-1, -1, 1, 1);
    else
        expected << QRect(m_page->form()->imgFK_B->pos() - QPoint(1, 1), QSize(77, 56));
    QCOMPARE(distinctFrames(), expected);

    // The pointer leaves the picture: the selection's frame stays, the pointer's goes.
    QCursor::setPos(m_page->mapToGlobal(QPoint(700, 800)));
    ticks();
    if (selected.isEmpty())
        expected.clear();
    QCOMPARE(distinctFrames(), expected);
}

void TestDevicePage::settingsPageHidesTheKnobPanel()
{
    // A knob chosen on the mixer side, then a plug-in selected: its settings page is narrower
    // than the area and the knob panel must not show beside it.
    m_page->setMixerInfoData(0);
    // Choosing a knob first makes the knob panel visible.
    QVERIFY(m_page->knobInfoPanel()->isVisible());
    place("button", 1, 1);
    press(slotCentre(1, 1));
    release(slotCentre(1, 1));
    QWidget settingsPage;
    settingsPage.resize(300, 100);
    m_page->setupPluginInfo(&settingsPage);
    QVERIFY(settingsPage.isVisible());
    QVERIFY(!m_page->knobInfoPanel()->isVisible());
    settingsPage.setParent(nullptr);
}

void TestDevicePage::deleteKeyWithoutConfirmation()
{
    // With nothing selected, Delete sends nothing.
    QTest::keyClick(m_page.get(), Qt::Key_Delete);
    QVERIFY(m_events->ofCode(402).isEmpty());
    // Code 1000 with true is the value the data rows of loadSelectsNothingForTheDeleteKey call
    // confirmation off. No dialog answerer is installed here.
    m_page->eventReceived(nullptr, 1000, true);
    place("button", 1, 1);
    press(slotCentre(1, 1));
    release(slotCentre(1, 1));
    m_events->events.clear();
    QTest::keyClick(m_page.get(), Qt::Key_Delete);
    QCOMPARE(m_events->ofCode(402).size(), 1);
    QCOMPARE(m_events->ofCode(402).first().value.toString(), QStringLiteral("button"));
    QVERIFY(!m_page->getUiPluginById("button"));
}

void TestDevicePage::mixerNodePressAlwaysReports()
{
    AudioMixer::PluginAudioMixerNode node;
    node.id = QStringLiteral("mixer-1");
    node.title = QStringLiteral("Creator Mix");
    for (int c = 0; c < 6; ++c)
        node.knobs.append({ "mixer-1", 0, c, "mic", "Mic", 50, false, false });
    AudioMixer::PluginAudioMixerNode second = node;
    second.deck = 1;
    m_page->setupMixerProfileContent({ node, second });
    m_page->updateMixerCurrentModeAndOutput(1, 0);
    m_page->updateAudioMixerComDrawer();
    QListWidget *list = m_page->form()->listWidgetComDrawer;
    m_events->events.clear();
    // Pressing drawer item 0 reports once: index 18 holds the mixer id, 19 holds 0 and 23 holds
    // false.
    m_page->on_listWidgetComDrawer_itemPressed(list->item(0));
    QCOMPARE(m_events->ofCode(509).size(), 1);
    const QVariantList report = m_events->ofCode(509).first().value.toList();
    QCOMPARE(report.at(18).toString(), QStringLiteral("mixer-1"));
    QCOMPARE(report.at(19).toInt(), 0);
    QCOMPARE(report.at(23).toBool(), false);
    // A channel of the shown mix reports nothing; one of the other mix reports once.
    m_events->events.clear();
    m_page->on_listWidgetComDrawer_itemPressed(m_page->form()->listWidgetComDrawer->item(1));
    QVERIFY(m_events->ofCode(509).isEmpty());
    QListWidget *drawer = m_page->form()->listWidgetComDrawer;
    // The last drawer item belongs to deck 1. Pressing it reports once and makes deck 1 current.
    m_page->on_listWidgetComDrawer_itemPressed(drawer->item(drawer->count() - 1));
    QCOMPARE(m_events->ofCode(509).size(), 1);
    QCOMPARE(m_page->getCurrentMixerDeck(), 1);
}

void TestDevicePage::loadSelectsNothingForTheDeleteKey_data()
{
    QTest::addColumn<bool>("confirmationOff");
    QTest::addColumn<QString>("before"); // what the user did before the load
    QTest::newRow("start, asked") << false << "nothing";
    QTest::newRow("start, not asked") << true << "nothing";
    QTest::newRow("empty slot clicked, page changed") << false << "empty slot";
    QTest::newRow("plug-in selected, page changed, not asked") << true << "selected";
}

void TestDevicePage::loadSelectsNothingForTheDeleteKey()
{
    QFETCH(bool, confirmationOff);
    QFETCH(QString, before);
    runCore();
    m_page->eventReceived(nullptr, 1000, confirmationOff);
    store("home", 2, 0, 0);
    store("dashboard", 3, 1, 1);
    store("key", 0, 101, 101);
    if (before == "nothing") {
        // "nothing" feeds the profile straight in, with the home row and the key row.
        m_page->setupWidgetProfileContent({ m_stored.at(0).toVector(), m_stored.at(2).toVector() });
    } else {
        // Clicking page 2 asks runCore to load it, so "home" is placed at (0,0).
        m_page->onIndicatorPageClicked(2);
        if (before == "empty slot") {
            press(slotCentre(4, 3));
            release(slotCentre(4, 3));
        } else {
            press(slotCentre(0, 0));
            release(slotCentre(0, 0));
            QCOMPARE(m_page->selectedPlugin(), m_page->getUiPluginById("home"));
        }
        // switchWidgetsPage counts from 0. In the swipe case of
        // confirmedDeleteRemovesThePluginItNames, currentPage() reads 3 after
        // switchWidgetsPage(2).
        m_page->switchWidgetsPage(2); // the console's swipe to page 3
        QVERIFY(m_page->getUiPluginById("dashboard"));
    }
    QVERIFY(m_page->getUiPluginById("key"));
    // Whatever happened before, the load leaves nothing selected and no focus frame shown.
    QVERIFY(!m_page->selectedPlugin());
    QVERIFY(!focusFrameShown());
    int asked = 0;
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *dialog) {
        ++asked;
        dialog->findChild<QPushButton *>("btnOk")->click();
    });
    m_events->events.clear();
    QTest::keyClick(m_page.get(), Qt::Key_Delete);
    // Neither key opens a question or sends a delete, and all three stored rows stay.
    QTest::keyClick(m_page.get(), Qt::Key_Backspace);
    QCOMPARE(asked, 0);
    QVERIFY(m_events->ofCode(402).isEmpty());
    QCOMPARE(m_stored.size(), 3);
}

void TestDevicePage::deleteConfirmationNamesThePlugin()
{
    place("button", 1, 1);
    press(slotCentre(1, 1));
    release(slotCentre(1, 1));
    QString question;
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *dialog) {
        // The question's text is read before Cancel is clicked. It must contain the face's title,
        // "Title button", which makeFace gave it.
        question = dialog->findChild<QLabel *>("lblInfo1")->text();
        dialog->findChild<QPushButton *>("btnCancel")->click();
    });
    QTest::keyClick(m_page.get(), Qt::Key_Delete);
    QVERIFY2(question.contains(QLatin1String("Title button")), qPrintable(question));
    QVERIFY(m_page->getUiPluginById("button"));
}

void TestDevicePage::changeDuringADragEndsItAndFramesResume_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("console swipe") << "swipe";
    QTest::newRow("console home gesture") << "home";
    QTest::newRow("hub switches the widgets profile") << "profile";
}

void TestDevicePage::changeDuringADragEndsItAndFramesResume()
{
    QFETCH(QString, change);
    runCore();
    // Two widgets profiles with profile 0 current, so "profile" can switch to "p2".
    m_page->setupWidgetsProfiles({ { "p1", "hotkey", "One" }, { "p2", "hotkey", "Two" } }, 0);
    m_page->showDisconnectMask(false);
    store("button", 2, 0, 0);
    m_page->onIndicatorPageClicked(2);
    press(slotCentre(0, 0));
    // Two moves away from the pressed slot start a drag of the stored button.
    moveTo(slotCentre(1, 0));
    moveTo(slotCentre(2, 1));
    QVERIFY(m_page->isDragging());
    if (change == "swipe")
        m_page->switchWidgetsPage(2);
    else if (change == "home")
        m_page->switchWidgetsPage(0);
    else
        m_page->updateWidgetProfile("p2");
    QVERIFY(!m_page->isDragging());
    m_events->events.clear();
    m_page->onTouchPanelRender();
    // After the change ends the drag, a render tick dispatches a frame again.
    QCOMPARE(m_events->ofCode(265).size(), 1);
    // The release, wherever it lands, moves nothing: the plug-in stays where it was stored.
    moveTo(slotCentre(3, 2));
    release(slotCentre(3, 2));
    QVERIFY(m_events->ofCode(401).isEmpty());
    QCOMPARE(m_stored.first().at(6).toInt(), 0);
    // Showing page 2 again makes runCore load the stored row. The button comes back at slot (0,0),
    // panel position (136,192).
    m_page->onIndicatorPageClicked(2);
    QCOMPARE(m_page->getPluginIdWithPos(0, 0), QStringLiteral("button"));
    QCOMPARE(m_page->getPluginById("button")->pos(), QPoint(136, 192));
}

void TestDevicePage::confirmedDeleteRemovesThePluginItNames_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("console swipe") << "swipe";
    QTest::newRow("hub switches the widgets profile") << "profile";
}

void TestDevicePage::confirmedDeleteRemovesThePluginItNames()
{
    QFETCH(QString, change);
    runCore();
    m_page->setupWidgetsProfiles({ { "p1", "hotkey", "One" }, { "p2", "hotkey", "Two" } }, 0);
    // A function-key row that comes with every page, as runCore's load shows.
    store("key", 0, 100, 100);
    store("home", 2, 0, 0);
    store("third", 3, 1, 1);
    m_page->onIndicatorPageClicked(2);
    press(keyCentre[0]);
    release(keyCentre[0]);
    QCOMPARE(m_page->selectedPlugin(), m_page->getUiPluginById("key"));
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *dialog) {
        // While the question is open, the console swipes to page 3, or a hub client chooses a
        // widgets profile (which shows page 2 again).
        if (change == "swipe") {
            m_page->switchWidgetsPage(2);
        } else {
            // This appends a second "third" row rather than changing the first. Both rows stay
            // stored.
            store("third", 2, 1, 1); // the other profile's button, on its page 2
            m_page->updateWidgetProfile("p2");
        }
        dialog->findChild<QPushButton *>("btnOk")->click();
    });
    m_events->events.clear();
    QTest::keyClick(m_page.get(), Qt::Key_Delete);
    // Exactly one delete goes out, and it names the key chosen before the change, not whatever is
    // shown now.
    QCOMPARE(m_events->ofCode(402).size(), 1);
    QCOMPARE(m_events->ofCode(402).first().value.toString(), QStringLiteral("key"));
    QVERIFY(!m_page->getUiPluginById("key"));
    QVERIFY(!m_page->getPluginById("key"));
    QVERIFY(m_page->getUiPluginById("third"));
    QVERIFY(m_page->getPluginById("third")->isVisibleTo(m_page->virtualPanel()));
    // A swipe leaves page 3 shown. The profile change shows page 2.
    QCOMPARE(m_page->currentPage(), change == "swipe" ? 3 : 2);
}

void TestDevicePage::reloadAfterADropLeavesTheInfoPanelEmpty_data()
{
    QTest::addColumn<QString>("reload");
    QTest::newRow("page button") << "page";
    QTest::newRow("console swipe") << "swipe";
    QTest::newRow("profile chosen") << "profile";
}

void TestDevicePage::reloadAfterADropLeavesTheInfoPanelEmpty()
{
    QFETCH(QString, reload);
    runCore();
    m_page->setupWidgetsProfiles({ { "p1", "hotkey", "One" }, { "p2", "hotkey", "Two" } }, 0);
    // The key row comes back with every load, so it is still there after each kind of reload.
    store("capture", 0, 101, 101); // function key D
    store("other", 3, 2, 2);
    m_page->onIndicatorPageClicked(2);
    // A drop: the new plug-in is selected and its settings are shown.
    drawerDrag(0, slotCentre(2, 1));
    // runCore answered the drop with a face. Placing that face asked for one settings page, which
    // is shown now.
    QCOMPARE(m_settingsPages.size(), 1);
    QVERIFY(m_settingsPages.last()->isVisible());
    if (reload == "page")
        m_page->onIndicatorPageClicked(3);
    else if (reload == "swipe")
        m_page->switchWidgetsPage(2);
    else
        m_page->onProfileChanged(1);
    QVERIFY(m_page->getUiPluginById("capture"));
    QVERIFY(!m_page->selectedPlugin());
    for (const QPointer<QWidget> &settings : qAsConst(m_settingsPages))
        QVERIFY2(!settings || !settings->isVisible(), qPrintable(settings ? settings->objectName() : QString()));
    QVERIFY(m_page->emptyInfoPanel() && m_page->emptyInfoPanel()->isVisible());
    QVERIFY(!m_page->form()->btnDeletePlugin->isEnabled());
}

void TestDevicePage::draggedOutOfThePictureIsDeselected()
{
    runCore();
    place("button", 1, 1);
    press(slotCentre(1, 1));
    moveTo(slotCentre(2, 1));
    // The release over the drawer, outside the picture, sends no update.
    moveTo(QPoint(150, 300)); // over the drawer
    release(QPoint(150, 300));
    QVERIFY(!m_settingsPages.isEmpty()); // it was selected, with its settings shown
    QVERIFY(m_events->ofCode(401).isEmpty());
    // The overlay goes back to slot (1,1)'s corner, and the plug-in is deselected with its delete
    // button disabled.
    QCOMPARE(m_page->getUiPluginById("button")->pos(), QPoint(434, 210));
    QVERIFY(!m_page->selectedPlugin());
    QVERIFY(!focusFrameShown());
    QVERIFY(!m_page->form()->btnDeletePlugin->isEnabled());
}

void TestDevicePage::gotoMixerMicModeSelectsTheMicrophone()
{
    AudioMixer::PluginAudioMixerNode node;
    node.id = QStringLiteral("mixer-1");
    for (int c = 0; c < 6; ++c)
        node.knobs.append({ "mixer-1", 0, c, c == 0 ? "mic" : "game", "Input", 50, false, false });
    m_page->setupMixerProfileContent({ node });
    // Switches to audio-mixer mode and focuses the mic knob, 0. The mark and the knob panel, with
    // its monitor check box, become visible.
    m_page->gotoMixerMicMode();
    QCOMPARE(m_page->getComMode(), int(AudioMixer::MIX_COM_AUDIO_MIXER));
    QCOMPARE(m_page->focusedKnob(), 0);
    QVERIFY(m_page->form()->imgAudioMixerMark->isVisible());
    auto *monitor = m_page->knobInfoPanel()->findChild<QWidget *>("ckbMonitor");
    QVERIFY(monitor && monitor->isVisible());
    QVERIFY(m_page->knobInfoPanel()->isVisible());
}

// QTEST_MAIN builds the QApplication these widget tests need. The .moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestDevicePage)
#include "tst_devicepage.moc"
