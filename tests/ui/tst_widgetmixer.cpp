/*
 * Drives WidgetMixer through its eventReceived entry point, its slots and its render calls, then
 * checks what it passes on to the EventRecorder, what it stores in its mixes and profile lists,
 * and which pictures it draws. Each test starts from init, which builds a fresh page holding two
 * mixes of six inputs each and attaches the recorder last, so recording starts after that setup.
 * Plug-in faces come from the helpers in the anonymous namespace and are placed through place,
 * which keeps QPointers to them so cleanup can delete whatever the page left alive. The picture
 * tests compare the page's kept replica, and the frames it sends, against a full QWidget::render
 * of the virtual panel cropped to the touch-screen area.
 */
#include "UiTestSupport.h"

#include "device/FunctionKeyLedColorList.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetMixerForm.h"
#include "ui/WidgetVirtualPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {
// Builds one mix whose fields all differ, so a test can tell which field an event wrote. Input c
// gets volume 20 + c, which is 20 to 25. Odd inputs start muted, only input 0 starts with monitor
// on, and the mix itself starts at volume 70.
AudioMixer::PluginAudioMixerNode mixNode(const QString &id, int deck)
{
    AudioMixer::PluginAudioMixerNode node;
    node.id = id;
    node.deck = deck;
    node.title = deck == 0 ? QStringLiteral("Creator Mix") : QStringLiteral("Stream Mix");
    node.volume = 70;
    for (int c = 0; c < 6; ++c) {
        AudioMixer::PluginAudioMixerSub sub;
        sub.id = id;
        sub.deck = deck;
        sub.category = c;
        sub.volume = 20 + c;
        // The int is converted to bool, so inputs 1, 3 and 5 start muted and inputs 0, 2 and 4
        // start unmuted.
        sub.muted = c % 2;
        sub.monitor = c == 0;
        node.knobs.append(sub);
    }
    return node;
}

// A key face as a plug-in hands it over: named by its instance id, filled with one colour.
QWidget *makeFace(const QString &id, const QColor &color, QSize size = QSize(150, 108))
{
    auto *face = new QWidget;
    face->setObjectName(id);
    face->resize(size);
    // A plain QWidget draws its style-sheet background only when this attribute is set. Without it
    // the face would stay unpainted and the colour checks would see the slot behind it.
    face->setAttribute(Qt::WA_StyledBackground, true);
    face->setStyleSheet(QStringLiteral("background-color:%1;").arg(color.name()));
    // Sets a dynamic property whose name is the id followed by "title", holding "Title of " plus
    // the id.
    face->setProperty((id + "title").toUtf8().constData(), QStringLiteral("Title of ") + id);
    return face;
}
// A face that paints itself, as meters and animations do: a new colour only asks for a repaint.
class LampFace : public QWidget {
public:
    explicit LampFace(const QString &id)
    {
        setObjectName(id);
        resize(150, 108);
    }
    // Only stores the colour and schedules a repaint. Nothing else learns of the change, so the
    // page has to notice the repaint by itself.
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_color);
    }

private:
    QColor m_color = Qt::darkGreen;
};

// Serves as the reference picture: the whole panel at the page's render size, with background and
// children drawn afresh rather than taken from a kept background.
QImage fullRender(QWidget *panel)
{
    QImage whole(WidgetMixer::RenderWidth, WidgetMixer::RenderHeight, QImage::Format_RGB32);
    panel->render(&whole, QPoint(), QRegion(0, 0, whole.width(), whole.height()),
        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return whole;
}

// Crops a replica to the touch-screen rectangle, which is what a sent frame should equal. The
// format is converted so that QImage comparisons are not thrown off by format differences.
QImage screenArea(const QImage &replica)
{
    return replica.copy(WidgetMixer::ScreenX, WidgetMixer::ScreenY, WidgetMixer::ScreenWidth, WidgetMixer::ScreenHeight)
        .convertToFormat(QImage::Format_RGB32);
}
} // namespace

// Each private slot is a test case. A slot with a _data twin runs once per row that the twin adds.
class TestWidgetMixer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void codesAbove999ArePassedOn_data();
    void codesAbove999ArePassedOn();
    void unnamedCodesArePassedOnUnchanged_data();
    void unnamedCodesArePassedOnUnchanged();
    void mixerCodesWriteTheStoredMixes_data();
    void mixerCodesWriteTheStoredMixes();
    void outOfRangeMixerEventsAreIgnored_data();
    void outOfRangeMixerEventsAreIgnored();
    void oneDashboardRefreshPerBurst();
    void deleteMenuWithoutConfirmationDeletesTheSelection();
    void deleteOfAFunctionKeyPluginRendersTheKeysLater();
    void overwriteDeletesEveryNamedPluginInOrder();
    void groupRowExpandsAndIgnoresUnknownGroups();
    void knobClickFocusesTheSendingKnob();
    void widgetsProfileCodesGoBackToPageTwo_data();
    void widgetsProfileCodesGoBackToPageTwo();
    void deleteWidgetsProfileSelectsTheLastRow();
    void renameChangesTheSelectedRow();
    void restoreMixerProfileResetsTheMixes();
    void mixerProfileCreatePassesOnFirst();
    void deleteMixerProfileKeepsTheStoredList();
    void deleteMixerProfileSwitchesToTheNewLastRow_data();
    void deleteMixerProfileSwitchesToTheNewLastRow();

    void frameIsTheScreenAreaOfTheReplica();
    void keptBackgroundDrawsWhatAFullRenderDraws();
    void noFrameWhileDisconnected();
    void quietTicksDrawNothing();
    void changesReachTheNextFrame_data();
    void changesReachTheNextFrame();
    void liveFaceReachesTheConsoleByItself();
    void disconnectInMixerDrawerReturnsToPlugins();
    void functionKeysWithoutPluginsAreNullAndBlack();
    void functionKeyWithAPluginGivesItsPicture();
    void destroyingThePageSparesTheFaces();
    void deletedFacesAreSkipped();

private:
    // Declared first, so on destruction it outlives the page and the recorder.
    UiTestHome m_home;
    std::unique_ptr<WidgetMixer> m_page;
    // Declared after m_page, so it is destroyed before the page it watches. cleanup resets the two
    // in the same order.
    std::unique_ptr<EventRecorder<WidgetMixer>> m_events;
    // QPointers turn null when a face is deleted elsewhere, by the page or by a test. That lets
    // cleanup delete the list without a double delete.
    QList<QPointer<QWidget>> m_faces;

    // Places a new face on the page's current page at the given slot. In these tests, column and
    // row values of 100 and up put a face on a function key rather than on the grid.
    QWidget *place(const QString &id, int column, int row, const QColor &color = Qt::red, QSize size = { 150, 108 })
    {
        QWidget *face = makeFace(id, color, size);
        m_faces.append(face);
        m_page->setupPluginPos(face, m_page->currentPage(), column, row);
        return face;
    }

    // The page renders the keys once by itself a while after it opens; counts of key
    // pictures start after that render, so it cannot be taken for one an action asked.
    void passOpeningKeyRender()
    {
        // Waits up to 30 s for four key pictures with code 266, one per function key as the later
        // tests show. It then drops everything recorded so far.
        QTRY_COMPARE_WITH_TIMEOUT(m_events->ofCode(266).size(), 4, 30000);
        m_events->events.clear();
    }

    // Until any key render an action scheduled just before has run: timers due at the same
    // time fire in the order they were started, however late the machine serves them.
    static void passScheduledKeyRenders()
    {
        QTimer after;
        after.setSingleShot(true);
        // A precise timer keeps its interval exact. Started after the action with the page's own
        // delay, it fires after the page's timer, so any render that timer triggers has been
        // recorded by then.
        after.setTimerType(Qt::PreciseTimer);
        QSignalSpy fired(&after, &QTimer::timeout);
        after.start(WidgetMixer::FunctionKeyRenderDelayMs);
        // wait runs the event loop, which is what lets the page's scheduled render run at all.
        QVERIFY(fired.wait(30000));
    }
};

// A fresh page per test keeps no state from one test to the next. initUi must come before the mix
// content is set up. Both mixes share the id "mixer-1" and differ only in deck (0 and 1);
// restoreMixerProfileResetsTheMixes expects that id back.
void TestWidgetMixer::init()
{
    m_page = std::make_unique<WidgetMixer>();
    m_page->initUi();
    m_page->setupMixerProfileContent({ mixNode("mixer-1", 0), mixNode("mixer-1", 1) });
    m_events = std::make_unique<EventRecorder<WidgetMixer>>(m_page.get());
}

// The order matters. The recorder goes first so it never outlives the page. The page goes before
// the faces, since destroyingThePageSparesTheFaces shows that the page unparents them instead of
// deleting them.
void TestWidgetMixer::cleanup()
{
    m_events.reset();
    m_page.reset();
    for (const QPointer<QWidget> &face : qAsConst(m_faces))
        delete face.data();
    m_faces.clear();
    // Flushes pending deleteLater calls now, so widgets queued for deletion are not left over into
    // the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWidgetMixer::codesAbove999ArePassedOn_data()
{
    // skipDelete and skipOverwrite are the expected states of the two confirmation switches after
    // the event.
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("skipDelete");
    QTest::addColumn<bool>("skipOverwrite");
    // Code 1000 with true turns off only the delete confirmation, and code 1001 turns off only the
    // overwrite one. The other rows change neither.
    QTest::newRow("1000 true") << 1000 << QVariant(true) << true << false;
    QTest::newRow("1001 true") << 1001 << QVariant(true) << false << true;
    QTest::newRow("1052 effect") << 1052 << QVariant(QVariantList { 3, 4 }) << false << false;
    QTest::newRow("1262") << 1262 << QVariant(0) << false << false;
}

// Each of these codes must come out exactly once, with the page as sender and with code and value
// unchanged, whatever it also does to the confirmation switches.
void TestWidgetMixer::codesAbove999ArePassedOn()
{
    QFETCH(int, code);
    QFETCH(QVariant, value);
    QFETCH(bool, skipDelete);
    QFETCH(bool, skipOverwrite);
    m_page->eventReceived(nullptr, code, value);
    QCOMPARE(m_events->events.size(), 1);
    QCOMPARE(m_events->events.first().sender, m_page.get());
    QCOMPARE(m_events->events.first().code, code);
    QCOMPARE(m_events->events.first().value, value);
    QCOMPARE(m_page->deleteConfirmationOff(), skipDelete);
    QCOMPARE(m_page->overwriteConfirmationOff(), skipOverwrite);
}

void TestWidgetMixer::unnamedCodesArePassedOnUnchanged_data()
{
    // Codes the page has no handling for. Zero and 999 sit just below the range the previous test
    // covers.
    QTest::addColumn<int>("code");
    QTest::newRow("507 sync") << 507;
    QTest::newRow("511") << 511;
    QTest::newRow("512") << 512;
    QTest::newRow("999") << 999;
    QTest::newRow("0") << 0;
}

void TestWidgetMixer::unnamedCodesArePassedOnUnchanged()
{
    QFETCH(int, code);
    // A parameter list of the same shape as the mixer events, so the pass-through is checked with
    // a value the page could otherwise read.
    const QVariant value = parameters({ { 17, 0 }, { 1, 2 } });
    m_page->eventReceived(nullptr, code, value);
    QCOMPARE(m_events->codes(), QList<int> { code });
    QCOMPARE(m_events->events.first().value, value);
}

void TestWidgetMixer::mixerCodesWriteTheStoredMixes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
    // In these rows, key 17 picks the mix and key 1 picks the input. Key 14 carries muted, key 15
    // volume and key 16 monitor, as the field each row checks shows.
    QTest::newRow("502 deck muted") << 502 << QVariant(parameters({ { 17, 1 }, { 14, true } })) << "deck.muted"
                                    << QVariant(true);
    // Volume 0 is stored even though it is falsy, and mix 1 starts at 70, so the write is visible.
    QTest::newRow("503 deck volume 0 on mix 1")
        << 503 << QVariant(parameters({ { 17, 1 }, { 15, 0 } })) << "deck.volume" << QVariant(0);
    QTest::newRow("504 input muted") << 504 << QVariant(parameters({ { 17, 1 }, { 1, 3 }, { 14, true } }))
                                     << "input.muted" << QVariant(true);
    QTest::newRow("505 input volume") << 505 << QVariant(parameters({ { 17, 1 }, { 1, 3 }, { 15, 88 } }))
                                      << "input.volume" << QVariant(88);
    QTest::newRow("506 input monitor") << 506 << QVariant(parameters({ { 17, 1 }, { 1, 3 }, { 16, true } }))
                                       << "input.monitor" << QVariant(true);
}

// Each event is checked three ways: the stored field of mix 1 or its input 3, a single
// pass-through with the value unchanged, and mix 0 left at its starting volume.
void TestWidgetMixer::mixerCodesWriteTheStoredMixes()
{
    QFETCH(int, code);
    QFETCH(QVariant, value);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    m_page->eventReceived(nullptr, code, value);
    const AudioMixer::PluginAudioMixerNode node = m_page->getMixerData(1);
    const AudioMixer::PluginAudioMixerSub input = node.knobs.at(3);
    QVariant actual;
    // Maps the row's field name to the member it names. Any other name falls through to
    // input.monitor.
    if (field == "deck.muted")
        actual = node.muted;
    else if (field == "deck.volume")
        actual = node.volume;
    else if (field == "input.muted")
        actual = input.muted;
    else if (field == "input.volume")
        actual = input.volume;
    else
        actual = input.monitor;
    QCOMPARE(actual, expected);
    QCOMPARE(m_events->codes(), QList<int> { code });
    QCOMPARE(m_events->events.first().value, value);
    // The first mix is untouched.
    QCOMPARE(m_page->getMixerData(0).volume, 70);
}

void TestWidgetMixer::outOfRangeMixerEventsAreIgnored_data()
{
    // Every row fails a bound: mix index 2 or -1 with only two mixes, input 6 with inputs 0 to 5,
    // a two-item list, a string instead of a list, and group 17 for code 500.
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("502 mix 2") << 502 << QVariant(parameters({ { 17, 2 }, { 14, true } }));
    QTest::newRow("503 mix -1") << 503 << QVariant(parameters({ { 17, -1 }, { 15, 1 } }));
    QTest::newRow("504 channel 6") << 504 << QVariant(parameters({ { 17, 0 }, { 1, 6 }, { 14, true } }));
    QTest::newRow("505 short list") << 505 << QVariant(QVariantList { 0, 9 });
    QTest::newRow("506 no list") << 506 << QVariant(QStringLiteral("x"));
    QTest::newRow("500 group 17") << 500 << QVariant(parameters({ { 0, 17 }, { 1, true } }));
}

void TestWidgetMixer::outOfRangeMixerEventsAreIgnored()
{
    QFETCH(int, code);
    QFETCH(QVariant, value);
    // Such events are dropped entirely. Not even the pass-through that valid mixer codes get is
    // recorded.
    m_page->eventReceived(nullptr, code, value);
    QVERIFY(m_events->events.isEmpty());
}

// Four mixer events in a row produce three refresh signals, because the monitor change (506) asks
// for none.
void TestWidgetMixer::oneDashboardRefreshPerBurst()
{
    // The spy is read right after the calls without running the event loop, so each refresh has to
    // be emitted during its own eventReceived call.
    QSignalSpy refreshes(m_page.get(), &WidgetMixer::requestUpdateKnobAudioVolume);
    int dashboardRuns = 0;
    connect(m_page.get(), &WidgetMixer::requestUpdateKnobAudioVolume, this, [&] { ++dashboardRuns; });
    m_page->eventReceived(nullptr, 503, parameters({ { 17, 1 }, { 15, 0 } }));
    m_page->eventReceived(nullptr, 502, parameters({ { 17, 1 }, { 14, true } }));
    m_page->eventReceived(nullptr, 505, parameters({ { 17, 0 }, { 1, 0 }, { 15, 5 } }));
    m_page->eventReceived(nullptr, 506, parameters({ { 17, 0 }, { 1, 0 }, { 16, true } }));
    QCOMPARE(refreshes.size(), 3); // 506 asks for none
    QCOMPARE(m_page->getMixerData(1).volume, 0);
}

void TestWidgetMixer::deleteMenuWithoutConfirmationDeletesTheSelection()
{
    // Turns off the delete confirmation first (code 1000, as in codesAbove999ArePassedOn), so code
    // 2 deletes at once instead of asking.
    m_page->eventReceived(nullptr, 1000, true);
    QWidget *face = place("plugin-a", 1, 1);
    QVERIFY(m_page->getUiPluginById("plugin-a"));
    // Clears what placing recorded, so only the delete's own events are checked.
    m_events->events.clear();
    // Code 2 acts on the selection, which here is the face just placed.
    m_page->eventReceived(nullptr, 2, 0);
    QVERIFY(!m_page->getUiPluginById("plugin-a"));
    QVERIFY(!m_page->getPluginById("plugin-a"));
    // Off the replica, hidden, and no stray window of its own.
    QVERIFY(face->parentWidget() != m_page->virtualPanel());
    QVERIFY(!face->isWindow() && !face->isVisible());
    // The delete goes out as a single code-402 event carrying the plug-in id as a plain string.
    // Code 2 itself is not passed on.
    const QList<DispatchedEvent> deletes = m_events->ofCode(402);
    QCOMPARE(deletes.size(), 1);
    QCOMPARE(deletes.first().value.type(), QVariant::String);
    QCOMPARE(deletes.first().value.toString(), QStringLiteral("plugin-a"));
    QVERIFY(m_events->ofCode(2).isEmpty());
}

// Removing a face that sits on a function key re-renders the four key pictures, but only later
// through a timer, never within the call. Removing a grid face schedules no key render at all.
void TestWidgetMixer::deleteOfAFunctionKeyPluginRendersTheKeysLater()
{
    passOpeningKeyRender();
    place("key-c", 100, 101);
    m_events->events.clear();
    // Key 20 carries the id of the plug-in to remove.
    m_page->eventReceived(nullptr, 402, parameters({ { 20, QStringLiteral("key-c") } }));
    // Checked straight after the call: nothing has been rendered yet.
    QVERIFY(m_events->ofCode(266).isEmpty());
    QTRY_COMPARE(m_events->ofCode(266).size(), 4);

    place("grid", 0, 0);
    m_events->events.clear();
    m_page->eventReceived(nullptr, 402, parameters({ { 20, QStringLiteral("grid") } }));
    // Waits past the render delay, so a render that was wrongly scheduled would have shown up by
    // now.
    passScheduledKeyRenders();
    QVERIFY(m_events->ofCode(266).isEmpty());
}

void TestWidgetMixer::overwriteDeletesEveryNamedPluginInOrder()
{
    place("a", 0, 0);
    place("b", 1, 0);
    place("c", 2, 0);
    m_events->events.clear();
    // Key 21 lists the ids to overwrite. Each one becomes its own 402 delete, in list order rather
    // than placement order, and code 408 itself is not passed on.
    m_page->eventReceived(nullptr, 408, parameters({ { 21, QStringList { "c", "a", "b" } } }));
    QStringList ids;
    for (const DispatchedEvent &e : m_events->ofCode(402))
        ids << e.value.toString();
    QCOMPARE(ids, (QStringList { "c", "a", "b" }));
    QVERIFY(m_events->ofCode(408).isEmpty());
    QVERIFY(!m_page->getPluginById("a") && !m_page->getUiPluginById("b"));
}

void TestWidgetMixer::groupRowExpandsAndIgnoresUnknownGroups()
{
    AudioMixer::PluginHotKeyNode group;
    group.title = QStringLiteral("System");
    // Two categories with the same title. Only index 1 should change, which shows that the group
    // is chosen by index, not by title.
    m_page->setupPluginCategory({ group, group });
    // Key 0 is the group index and key 1 the expand flag. The flag sets loaded to 1 on that group
    // only.
    m_page->eventReceived(nullptr, 500, parameters({ { 0, 1 }, { 1, true } }));
    QCOMPARE(m_page->pluginCategories().at(1).loaded, 1);
    QCOMPARE(m_page->pluginCategories().at(0).loaded, 0);
    QVERIFY(m_events->ofCode(500).isEmpty());
}

void TestWidgetMixer::knobClickFocusesTheSendingKnob()
{
    // The sender decides which knob gets focus. The S/PDIF knob widget maps to knob 2, and any
    // sender that is not one of the page's knobs clears the focus to -1. Code 510 is consumed, not
    // passed on.
    m_page->eventReceived(m_page->form()->widgetSpdifKnob, 510, QVariant());
    QCOMPARE(m_page->focusedKnob(), 2);
    QVERIFY(m_events->ofCode(510).isEmpty());
    m_page->eventReceived(this, 510, QVariant());
    QCOMPARE(m_page->focusedKnob(), -1);
}

void TestWidgetMixer::widgetsProfileCodesGoBackToPageTwo_data()
{
    QTest::addColumn<int>("code");
    // rendersKeys tells whether the code also schedules the four key pictures: create and restore
    // do, copy does not.
    QTest::addColumn<bool>("rendersKeys");
    QTest::newRow("550 create") << 550 << true;
    QTest::newRow("556 restore") << 556 << true;
    QTest::newRow("551 copy") << 551 << false;
}

void TestWidgetMixer::widgetsProfileCodesGoBackToPageTwo()
{
    QFETCH(int, code);
    QFETCH(bool, rendersKeys);
    passOpeningKeyRender();
    // Leaves page 2 first, so the return to page 2 is observable.
    m_page->onIndicatorPageClicked(4);
    place("p", 0, 0);
    m_events->events.clear();
    const QVariant value = parameters({ { 2, QStringLiteral("New") } });
    // Whatever the code, the page switches to page 2, checks its indicator button, clears the
    // placed plug-in, and passes the code on once.
    m_page->eventReceived(nullptr, code, value);
    QCOMPARE(m_page->currentPage(), 2);
    QVERIFY(m_page->form()->btnIndicatorPage[2]->isChecked());
    QVERIFY(!m_page->getUiPluginById("p"));
    QCOMPARE(m_events->ofCode(code).size(), 1);
    passScheduledKeyRenders();
    QCOMPARE(m_events->ofCode(266).size(), rendersKeys ? 4 : 0);
}

void TestWidgetMixer::deleteWidgetsProfileSelectsTheLastRow()
{
    QList<AudioMixer::WidgetsProfiles> profiles;
    // For each profile, the lower-case name is the id that key 18 names and the capitalised name
    // is the text the selector shows.
    for (const char *name : { "Default", "Second", "Third" })
        profiles.append({ QString::fromLatin1(name).toLower(), QStringLiteral("hotkey"), QString::fromLatin1(name) });
    // Selects row 1, "Second", which is the row about to be deleted.
    m_page->setupWidgetsProfiles(profiles, 1);
    // After the delete the selector keeps two rows and shows the last one, "Third", rather than
    // the row that took the deleted one's place.
    m_page->eventReceived(nullptr, 552, parameters({ { 18, QStringLiteral("second") } }));
    QComboBox *box = m_page->form()->cbProfileList;
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->currentText(), QStringLiteral("Third"));
    QCOMPARE(m_events->ofCode(552).size(), 1);
}

void TestWidgetMixer::renameChangesTheSelectedRow()
{
    m_page->setupWidgetsProfiles({ { "a", "hotkey", "A" }, { "b", "hotkey", "B" } }, 1);
    // Key 2 holds the new name. It replaces the text of the selected row, row 1, and the code is
    // still passed on once.
    m_page->eventReceived(nullptr, 553, parameters({ { 2, QStringLiteral("Renamed") } }));
    QCOMPARE(m_page->form()->cbProfileList->itemText(1), QStringLiteral("Renamed"));
    QCOMPARE(m_events->ofCode(553).size(), 1);
}

void TestWidgetMixer::restoreMixerProfileResetsTheMixes()
{
    // Sets a non-zero mode and deck first, so the reset to 0 is observable.
    m_page->updateMixerCurrentModeAndOutput(1, 1);
    // The value sent in is ignored: the event passed on carries the mix id "mixer-1" in its place.
    // Both mixes go back to volume 100, unmuted, with every input at 50 and neither muted nor
    // monitored.
    m_page->eventReceived(nullptr, 564, QStringLiteral("received"));
    for (int mix = 0; mix < 2; ++mix) {
        const AudioMixer::PluginAudioMixerNode node = m_page->getMixerData(mix);
        QCOMPARE(node.volume, 100);
        QVERIFY(!node.muted);
        for (const AudioMixer::PluginAudioMixerSub &input : node.knobs) {
            QCOMPARE(input.volume, 50);
            QVERIFY(!input.muted && !input.monitor);
        }
    }
    QCOMPARE(m_page->getMixerMode(), 0);
    QCOMPARE(m_page->getCurrentMixerDeck(), 0);
    QCOMPARE(m_page->focusedKnob(), -1);
    const QList<DispatchedEvent> restores = m_events->ofCode(564);
    QCOMPARE(restores.size(), 1);
    QCOMPARE(restores.first().value.toString(), QStringLiteral("mixer-1"));
}

void TestWidgetMixer::mixerProfileCreatePassesOnFirst()
{
    // The create code goes out first. The event right after it carries the string "LEAVE_PROPERTY"
    // as its value.
    m_page->eventReceived(nullptr, 558, parameters({ { 2, QStringLiteral("New") } }));
    const QList<int> codes = m_events->codes();
    QVERIFY(codes.size() >= 2);
    QCOMPARE(codes.first(), 558);
    QCOMPARE(m_events->events.at(1).value.toString(), QStringLiteral("LEAVE_PROPERTY"));
}

void TestWidgetMixer::deleteMixerProfileKeepsTheStoredList()
{
    // Switches the profile selector to mixer profiles. disconnectInMixerDrawerReturnsToPlugins
    // shows that this sets the communication mode to 151.
    m_page->updateAudioMixerComDrawer();
    m_page->setupMixerProfiles({ { "m1", "mixer", "M1", 0, 0 }, { "m2", "mixer", "M2", 1, 1 } }, 1);
    // Key 18 names the profile to delete. Of two rows, one remains in the selector.
    m_page->eventReceived(nullptr, 560, parameters({ { 18, QStringLiteral("m2") } }));
    QCOMPARE(m_page->form()->cbProfileList->count(), 1);
    QCOMPARE(m_events->ofCode(560).size(), 1);
}

void TestWidgetMixer::deleteMixerProfileSwitchesToTheNewLastRow_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("chosen");
    // Deleting row 1 leaves default and m2, so the last row is m2. Deleting row 2 leaves default
    // and m1, so it is m1.
    QTest::newRow("middle row") << 1 << "m2";
    QTest::newRow("last row") << 2 << "m1";
}

void TestWidgetMixer::deleteMixerProfileSwitchesToTheNewLastRow()
{
    QFETCH(int, deleted);
    QFETCH(QString, chosen);
    m_page->updateAudioMixerComDrawer();
    const QList<AudioMixer::MixerProfiles> profiles { { "default", "mixer", "Mixer Default", 0, 0 },
        { "m1", "mixer", "M1", 0, 0 }, { "m2", "mixer", "M2", 1, 1 } };
    m_page->setupMixerProfiles(profiles, deleted);
    m_page->eventReceived(nullptr, 560, parameters({ { 18, profiles.at(deleted).id } }));
    QCOMPARE(m_events->ofCode(560).size(), 1);
    // The selector's own change arrives queued, once, naming the row it now shows.
    QVERIFY(m_events->ofCode(563).isEmpty());
    // Posted events are drained twice before the check, so queued work started by the first pass
    // also runs.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QList<DispatchedEvent> switches = m_events->ofCode(563);
    QCOMPARE(switches.size(), 1);
    QCOMPARE(switches.first().value.toList().at(18).toString(), chosen);
    // The selector shows the display name, which in this data is the id in upper case.
    QCOMPARE(m_page->form()->cbProfileList->currentText(), chosen.toUpper());
    // The delete is passed on before the switch it causes.
    QCOMPARE(m_events->codes().indexOf(560) < m_events->codes().indexOf(563), true);
}

void TestWidgetMixer::frameIsTheScreenAreaOfTheReplica()
{
    WidgetVirtualPanel *panel = m_page->virtualPanel();
    // Known colours: one block inside the touch screen, one outside it.
    auto *inside = new QWidget(panel);
    inside->setAttribute(Qt::WA_StyledBackground, true);
    inside->setStyleSheet(QStringLiteral("background-color:#00ff00;"));
    // The green block sits 30, 40 into the touch screen at 60 by 20, so it covers frame pixels 30
    // to 89 across and 40 to 59 down. The pixel at 29 is just left of it.
    inside->setGeometry(WidgetMixer::ScreenX + 30, WidgetMixer::ScreenY + 40, 60, 20);
    inside->show();
    auto *outside = new QWidget(panel);
    outside->setAttribute(Qt::WA_StyledBackground, true);
    outside->setStyleSheet(QStringLiteral("background-color:#0000ff;"));
    outside->setGeometry(10, 10, 50, 50);
    outside->show();

    // The page starts out disconnected and sends no frames until the mask is turned off;
    // noFrameWhileDisconnected checks that.
    m_page->showDisconnectMask(false);
    m_page->onTouchPanelRender();
    const QList<DispatchedEvent> frames = m_events->ofCode(265);
    QCOMPARE(frames.size(), 1);
    const QImage frame = frames.first().value.value<QImage>().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame.size(), QSize(800, 480));
    QCOMPARE(QColor(frame.pixel(30, 40)), QColor(0, 255, 0));
    QCOMPARE(QColor(frame.pixel(89, 59)), QColor(0, 255, 0));
    QVERIFY(QColor(frame.pixel(29, 40)) != QColor(0, 255, 0));

    QPixmap whole(WidgetMixer::RenderWidth, WidgetMixer::RenderHeight);
    panel->render(&whole, QPoint(), QRegion(0, 0, whole.width(), whole.height()),
        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // A direct crop of a fresh full render must match the sent frame pixel for pixel. This ties
    // the screen constants to these literal coordinates.
    const QImage expected = whole.copy(126, 182, 800, 480).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame, expected);

    // The page shows the same picture at half size once it is seen.
    m_page->show();
    // Once shown, the page's background label holds the whole replica and shrinks it through
    // scaled contents, rather than holding a copy drawn at the smaller size.
    m_page->onTouchPanelRender();
    QCOMPARE(m_page->form()->bgWidgets->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32),
        whole.toImage().convertToFormat(QImage::Format_RGB32));
    QVERIFY(m_page->form()->bgWidgets->hasScaledContents());
    QCOMPARE(m_page->form()->bgWidgets->size(), QSize(776, 382));
}

// The replica is drawn from a kept background with the faces over it; after any change of
// faces or of the panel's own look, the picture must be the one a full render gives.
void TestWidgetMixer::keptBackgroundDrawsWhatAFullRenderDraws()
{
    WidgetVirtualPanel *panel = m_page->virtualPanel();
    const QSize size(WidgetMixer::RenderWidth, WidgetMixer::RenderHeight);
    int step = 0;
    // Compares the kept-background replica with a full render after each change. The step counter
    // makes a failure report name the change that broke the match.
    auto same = [&]() {
        ++step;
        const QImage kept = panel->renderReplica(size).convertToFormat(QImage::Format_RGB32);
        QImage full(size, QImage::Format_RGB32);
        panel->render(&full, QPoint(), QRegion(QRect(QPoint(), size)),
            QWidget::DrawWindowBackground | QWidget::DrawChildren);
        if (kept != full)
            qWarning() << "differs after step" << step;
        return kept == full;
    };
    QVERIFY(same());
    QWidget *red = place("red", 0, 0, Qt::red);
    QWidget *green = place("green", 2, 1, Qt::green);
    // Half see-through and with rounded corners, so the kept background must blend correctly where
    // the face overlaps slots.
    auto *glass = makeFace("glass", QColor(0, 0, 255, 90)); // half see-through, over two slots
    m_faces.append(glass);
    glass->setStyleSheet(QStringLiteral("background-color:rgba(0,0,255,90);border-radius:20px;"));
    m_page->setupPluginPos(glass, m_page->currentPage(), 3, 2);
    // Resized after placing, so it reaches beyond its own slot.
    glass->resize(230, 150);
    QWidget *key = place("key-a", 100, 100, Qt::yellow);
    QVERIFY(same());
    QVERIFY(same()); // nothing changed: only the faces drawn again
    red->move(red->pos() + QPoint(37, 21)); // moved: its old place shows the slot again
    QVERIFY(same());
    green->hide();
    QVERIFY(same());
    green->show();
    green->setStyleSheet(QStringLiteral("background-color:#804020;"));
    QVERIFY(same());
    panel->removePluginPos(key); // taken off the panel: its key shows the empty slot again
    QVERIFY(same());
    panel->execBorderTransparency(true);
    QVERIFY(same());
    panel->setIndicatorPage(3);
    QVERIFY(same());
    // Changes a function-key light on the panel, which lies outside the faces.
    panel->setFunctionKeyColor(2, QColor(200, 30, 30), 1, QColor(0, 200, 0), QColor(0, 200, 0));
    QVERIFY(same());
    panel->setHotkeyWidgetsBg(QPixmap(QStringLiteral(":/images/img_mixer_cover_bg_2x.png")));
    QVERIFY(same());
    panel->setPanelBg(QPixmap(QStringLiteral(":/images/img_mixer_cover_bg_2x.png")));
    QVERIFY(same());
    // Puts a slot above the faces, so the replica cannot simply draw every face over the
    // background.
    panel->slotLabel(1, 1)->raise(); // a slot over the faces: still what a full render draws
    panel->slotLabel(1, 1)->move(panel->slotLabel(0, 0)->pos() + QPoint(20, 10));
    QVERIFY(same());
    panel->slotLabel(1, 1)->lower();
    QVERIFY(same());
    // A face deleted without being taken off the panel must vanish from the replica too.
    delete red;
    QVERIFY(same());
}

void TestWidgetMixer::noFrameWhileDisconnected()
{
    // No frame, because a fresh page starts behind the disconnect mask.
    m_page->onTouchPanelRender();
    QVERIFY(m_events->ofCode(265).isEmpty());
    m_page->showDisconnectMask(false);
    m_page->onTouchPanelRender();
    QCOMPARE(m_events->ofCode(265).size(), 1);
    // The slot form of the mask call stops frames just as showDisconnectMask does.
    m_page->onShowDisconnectMask(true);
    m_page->onTouchPanelRender();
    QCOMPARE(m_events->ofCode(265).size(), 1);
    // The render timer itself sends frames while connected.
    m_page->showDisconnectMask(false);
    // Without any direct render call, the page's own timer must send at least two more frames
    // within QTRY's default timeout.
    QTRY_VERIFY(m_events->ofCode(265).size() >= 3);
}

// Nothing on the replica changes: the ticks go on sending the picture, but neither the replica
// nor the half-size picture is drawn again.
void TestWidgetMixer::quietTicksDrawNothing()
{
    place("face", 1, 1, Qt::red);
    m_page->show();
    // Lets the first layout and paints finish, so later ticks find nothing to redraw.
    QCoreApplication::processEvents(); // the first showing lays everything out
    m_page->showDisconnectMask(false);
    m_page->onTouchPanelRender();
    // cacheKey identifies the pixmap's data, so an unchanged key means the half-size picture was
    // never replaced.
    const qint64 picture = m_page->form()->bgWidgets->pixmap(Qt::ReturnByValue).cacheKey();
    for (int i = 0; i < 4; ++i) {
        // Runs pending events between ticks, so a repaint that was wrongly pending would have its
        // chance to mark a change.
        QCoreApplication::processEvents();
        m_page->onTouchPanelRender();
    }
    const QList<DispatchedEvent> frames = m_events->ofCode(265);
    // Five direct calls give at least five frames; the page's timer may add more.
    QVERIFY(frames.size() >= 5);
    const QImage first = frames.first().value.value<QImage>();
    QCOMPARE(first.convertToFormat(QImage::Format_RGB32), screenArea(fullRender(m_page->virtualPanel())));
    for (const DispatchedEvent &frame : frames)
        QCOMPARE(frame.value.value<QImage>().cacheKey(), first.cacheKey());
    QCOMPARE(m_page->form()->bgWidgets->pixmap(Qt::ReturnByValue).cacheKey(), picture);
}

// Whatever changes on the replica is in the next tick's picture, drawn as a full render draws it.
void TestWidgetMixer::changesReachTheNextFrame_data()
{
    QTest::addColumn<QString>("change");
    // Only the function-key light lies outside the touch screen. Its change alters the replica but
    // not the frame.
    QTest::addColumn<bool>("onScreen"); // the change lies in the touch-screen area
    QTest::newRow("face text") << "text" << true;
    QTest::newRow("face repaints itself") << "lamp" << true;
    QTest::newRow("face moved") << "move" << true;
    QTest::newRow("face hidden") << "hide" << true;
    QTest::newRow("face placed") << "place" << true;
    QTest::newRow("face taken off") << "remove" << true;
    QTest::newRow("face restyled") << "style" << true;
    QTest::newRow("slot borders") << "borders" << true;
    QTest::newRow("widgets background") << "background" << true;
    QTest::newRow("page indicator") << "page" << true;
    QTest::newRow("function-key light") << "light" << false;
    QTest::newRow("while the page is hidden") << "hidden page" << true;
    QTest::newRow("while disconnected") << "disconnected" << true;
}

void TestWidgetMixer::changesReachTheNextFrame()
{
    QFETCH(QString, change);
    QFETCH(bool, onScreen);
    WidgetVirtualPanel *panel = m_page->virtualPanel();
    QWidget *face = place("face", 1, 1, Qt::red);
    auto *text = new QLabel(QStringLiteral("1"), face);
    text->setStyleSheet(QStringLiteral("color:white;font-size:40px;"));
    text->setGeometry(10, 10, 120, 80);
    text->show();
    auto *lamp = new LampFace(QStringLiteral("lamp"));
    m_faces.append(lamp);
    // The lamp repaints itself when its colour changes, which covers a face the page never hears
    // about directly.
    m_page->setupPluginPos(lamp, m_page->currentPage(), 3, 2);
    m_page->show();
    m_page->showDisconnectMask(false);
    // Two renders with an event pass between them let the first layout settle, so the picture in
    // before is stable.
    m_page->onTouchPanelRender();
    QCoreApplication::processEvents();
    m_page->onTouchPanelRender();
    // A deep copy, so before keeps its pixels even if the replica's buffer is drawn into again.
    const QImage before = panel->lastReplica().copy();

    if (change == "text") {
        text->setText(QStringLiteral("2"));
    } else if (change == "lamp") {
        lamp->setColor(Qt::magenta);
    } else if (change == "move") {
        face->move(face->pos() + QPoint(160, 0));
    } else if (change == "hide") {
        face->hide();
    } else if (change == "place") {
        place("new", 4, 3, Qt::blue);
    } else if (change == "remove") {
        panel->removePluginPos(lamp);
    } else if (change == "style") {
        face->setStyleSheet(QStringLiteral("background-color:#2040c0;"));
    } else if (change == "borders") {
        panel->setBorderTransparency(90);
        panel->execBorderTransparency(false);
    } else if (change == "background") {
        QPixmap pixmap(400, 300);
        pixmap.fill(Qt::darkYellow);
        m_page->setWidgetsBg(pixmap.toImage());
    } else if (change == "page") {
        panel->setIndicatorPage(4);
    } else if (change == "light") {
        panel->setFunctionKeyColor(1, QColor(200, 30, 30), 1, QColor(0, 200, 0), QColor(0, 200, 0));
    } else if (change == "hidden page") {
        // Hidden page: the change still reaches the frame, but the background-label check below is
        // skipped.
        m_page->hide();
        text->setText(QStringLiteral("3"));
    } else if (change == "disconnected") {
        // Renders while disconnected send nothing. A change made then must still reach the first
        // frame after reconnecting.
        m_page->showDisconnectMask(true);
        m_page->onTouchPanelRender();
        text->setText(QStringLiteral("4"));
        m_page->onTouchPanelRender();
        m_page->showDisconnectMask(false);
    }
    // Counted before the single render below, so exactly one new frame is expected.
    const int sent = m_events->ofCode(265).size();
    m_page->onTouchPanelRender();
    const QImage after = panel->lastReplica();
    const QImage full = fullRender(panel);
    QVERIFY(after.convertToFormat(QImage::Format_RGB32) != before.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(after.convertToFormat(QImage::Format_RGB32), full);
    const QList<DispatchedEvent> frames = m_events->ofCode(265);
    QCOMPARE(frames.size(), sent + 1);
    const QImage frame = frames.last().value.value<QImage>().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame, screenArea(full));
    // A change outside the touch screen leaves the frame equal to the earlier screen area.
    QCOMPARE(frame != screenArea(before), onScreen);
    if (m_page->isVisible())
        QCOMPARE(m_page->form()->bgWidgets->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32),
            full);
}

// A face that changes by itself (a clock, a meter, an animation) reaches the console through
// the render timer alone.
void TestWidgetMixer::liveFaceReachesTheConsoleByItself()
{
    auto *lamp = new LampFace(QStringLiteral("lamp"));
    m_faces.append(lamp);
    m_page->setupPluginPos(lamp, m_page->currentPage(), 0, 0);
    // Cycles through three colours every 20 ms. Seeing all three at the lamp's centre in sent
    // frames proves the timer alone carries them, since the page is never shown and no render is
    // called directly.
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue };
    int step = 0;
    QTimer animation;
    connect(&animation, &QTimer::timeout, lamp, [&] { lamp->setColor(colours[++step % 3]); });
    animation.start(20);
    m_page->showDisconnectMask(false);
    // The lamp's centre on the panel, moved into frame coordinates by subtracting the screen's
    // origin.
    const QPoint inFace = lamp->geometry().center() - QPoint(WidgetMixer::ScreenX, WidgetMixer::ScreenY);
    QSet<QRgb> seen;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const DispatchedEvent &frame : m_events->ofCode(265))
                seen.insert(frame.value.value<QImage>().pixel(inFace) & 0xffffff);
            return seen.size() >= 3;
        }(),
        20000);
}

void TestWidgetMixer::disconnectInMixerDrawerReturnsToPlugins()
{
    m_page->updateAudioMixerComDrawer();
    // The drawer starts in mode 151. A disconnect falls back to mode 150 and marks the page as not
    // connected.
    QCOMPARE(m_page->getComMode(), 151);
    m_page->showDisconnectMask(true);
    QCOMPARE(m_page->getComMode(), 150);
    QVERIFY(!m_page->isConnected());
}

void TestWidgetMixer::functionKeysWithoutPluginsAreNullAndBlack()
{
    place("grid", 0, 0, Qt::red);
    // With only a grid face placed, every function key has no plug-in.
    m_page->updateFunctionKeyLedSetting(2, QColor(), QColor(255, 0, 0));
    m_page->onFunctionKeyLedRender();
    const QList<DispatchedEvent> keys = m_events->ofCode(266);
    QCOMPARE(keys.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // Each key picture is a pair: the key index, then a null image when the key has no
        // plug-in.
        const QVariantList value = keys.at(i).value.toList();
        QCOMPARE(value.size(), 2);
        QCOMPARE(value.at(0).toInt(), i);
        QVERIFY(value.at(1).value<QImage>().isNull());
        // Black is one of the dark colours: the grey look and no light of its own.
        QVERIFY(!functionKeyLedColorList.at(i).isValid());
        // The snapshot still has the key picture size of 75 by 54 even when nothing was sent for
        // the key.
        QCOMPARE(m_page->getFunctionKeySnapshot(i).size(), QSize(75, 54));
    }
    // Indexes outside 0 to 3 give a null snapshot instead of failing.
    QVERIFY(m_page->getFunctionKeySnapshot(-1).isNull());
    QVERIFY(m_page->getFunctionKeySnapshot(4).isNull());
}

void TestWidgetMixer::functionKeyWithAPluginGivesItsPicture()
{
    // Column 100, row 101 is key 2 and column 101, row 100 is key 1. Two faces placed on key 1
    // leave the second one as its plug-in.
    place("key-c", 100, 101, QColor(200, 0, 0));
    place("key-b-first", 101, 100, QColor(0, 0, 200));
    place("key-b-second", 101, 100, QColor(0, 200, 0));
    QCOMPARE(m_page->getFunctionKeyPluginsId().value(1), QStringLiteral("key-b-second"));
    m_page->updateFunctionKeyLedSetting(2, QColor(), QColor());
    m_page->onFunctionKeyLedRender();
    const QList<DispatchedEvent> keys = m_events->ofCode(266);
    QCOMPARE(keys.size(), 4);
    const QImage c = keys.at(2).value.toList().at(1).value<QImage>();
    QCOMPARE(c.size(), QSize(75, 54));
    QVERIFY(keys.at(0).value.toList().at(1).value<QImage>().isNull());
    QVERIFY(keys.at(3).value.toList().at(1).value<QImage>().isNull());
    // 37, 27 is the centre of the 75 by 54 picture, so it shows the face's red of 200.
    QCOMPARE(QColor(c.pixel(37, 27)).red(), 200);
    QCOMPARE(m_page->getFunctionKeySnapshot(2).pixel(37, 27), c.pixel(37, 27));
    // Picture-colour look: the key's light is the picture's hue at full value.
    QCOMPARE(functionKeyLedColorList.at(2).hsvHue(), 0);
    QCOMPARE(functionKeyLedColorList.at(2).value(), 255);
}

void TestWidgetMixer::destroyingThePageSparesTheFaces()
{
    QPointer<QWidget> face = place("survivor", 0, 0);
    QPointer<QWidget> key = place("key", 100, 100);
    // The recorder goes before the page, as in cleanup.
    m_events.reset();
    m_page.reset();
    // Both the grid face and the key face outlive the page without a parent. cleanup deletes them
    // through m_faces.
    QVERIFY(face && key);
    QCOMPARE(face->parent(), nullptr);
    QCOMPARE(key->parent(), nullptr);
}

void TestWidgetMixer::deletedFacesAreSkipped()
{
    // A function-key face, so the key render below would touch it if the page kept using it.
    QWidget *face = place("gone", 100, 100);
    place("kept", 0, 0);
    delete face; // the host deleted the plug-in behind the page's back
    // The page drops a deleted face from its lookup.
    QCOMPARE(m_page->getPluginById("gone"), nullptr);
    m_page->clearPluginsWidget();
    m_page->onFunctionKeyLedRender();
    // Clearing and rendering still give all four key pictures without touching the deleted widget.
    QCOMPARE(m_events->ofCode(266).size(), 4);
}

// Generates main, which builds the application object and runs every private slot of
// TestWidgetMixer.
QTEST_MAIN(TestWidgetMixer)
#include "tst_widgetmixer.moc"
