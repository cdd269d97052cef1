// The device page's drawer: the rows it builds from the catalogue and the mixes, the row
// data the press reads, the markers, the level meters and the pointer's slot frame.
#include "UiTestSupport.h"
#include "ui/WidgetAudioMixerHalfCell.h"
#include "ui/WidgetAudioMixerNodeCell.h"
#include "ui/WidgetAudioMixerSubCell.h"
#include "ui/WidgetEmptyInfoCell.h"
#include "ui/WidgetHotKeyNodeCell.h"
#include "ui/WidgetHotKeySubCell.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetMixerForm.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

namespace {
// Unit tests for the device page's drawer, built on a fresh WidgetMixer in each test. catalogue()
// and mixes() supply fixed plug-in groups and two stored decks. Each test loads one or both into
// the page, picks a drawer through the setup calls, a row press, or a press on the picture, then
// checks the result. The checks cover list row counts, the QVariantList stored on each row, cell
// widgets and size hints, marker geometry, and the codes the EventRecorder captured. Tests that
// dispatch events clear the recorder first, so that only the step under test is counted.
QList<AudioMixer::PluginHotKeyNode> catalogue()
{
    QList<AudioMixer::PluginHotKeyNode> groups;
    // Three groups of one header row plus two key rows give the nine rows pluginDrawerRows
    // expects, with headers at rows 0, 3 and 6.
    for (int g = 0; g < 3; ++g) {
        AudioMixer::PluginHotKeyNode group;
        group.title = QStringLiteral("Group %1").arg(g);
        // Each group starts with loaded set to 1, and the drawer shows such groups expanded;
        // collapsing group 2 later sets it to 0.
        group.loaded = 1;
        group.subnodes.append({ QStringLiteral("com.quorvex.g%1.key").arg(g), QStringLiteral("Key"), QString(),
            QStringLiteral(":/images/mainpage_btn_hk_orvel.png"), QString(), QStringLiteral("hotkey"), QString(), 1,
            1 });
        // The two trailing numbers reappear as row fields 8 and 9 and as the "5 x 3" size label of
        // the chat cell.
        group.subnodes.append({ QStringLiteral("com.quorvex.g%1.chat").arg(g), QStringLiteral("Chat"), QString(),
            QString(), QString(), QStringLiteral("widgets"), QString(), 5, 3 });
        groups.append(group);
    }
    return groups;
}

QList<AudioMixer::PluginAudioMixerNode> mixes()
{
    // Knob c takes types[c], so knob 0 is the mic, knob 2 the console and knob 3 the system input,
    // as the row indexes in later tests assume.
    static const char *const types[6] = { "mic", "line_in", "console", "system", "game", "chat" };
    QList<AudioMixer::PluginAudioMixerNode> nodes;
    for (int deck = 0; deck < 2; ++deck) {
        // The stored title survives only where the page keeps it: the first node shows "Master
        // Mix" or "Creator Mix", while deck 1's header and name label show "Stored 1".
        AudioMixer::PluginAudioMixerNode node { QStringLiteral("mixer-1"), deck, QStringLiteral("Stored %1").arg(deck),
            false, 80, {} };
        for (int c = 0; c < 6; ++c)
            node.knobs.append({ QStringLiteral("mixer-1"), deck, c, QString::fromLatin1(types[c]),
                QStringLiteral("In %1").arg(c), 10 * c, false, false });
        nodes.append(node);
    }
    return nodes;
}

// Reads the per-row list that the drawer stores under item data role -1; header rows hold 20
// entries and the dual-mix divider holds 50.
QVariantList rowOf(QListWidget *list, int i)
{
    return list->item(i)->data(-1).toList();
}
} // namespace

class TestDrawer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pluginDrawerRows();
    void collapsingAGroupFromItsHeader();
    void mixerLayouts_data();
    void mixerLayouts();
    void mixerModeOnThePicture_data();
    void mixerModeOnThePicture();
    void levelsReachOnlyMatchingRows();
    void barSettersUpdateRowsSilently();
    void rowEventsReachThePage();
    void infoPanelHints();
    void slotFrame_data();
    void slotFrame();
    void hoverMarks();
    void pressesOnThePictureSwitchTheDrawer();
    void otherMixFromTheHubOrTheButtons_data();
    void otherMixFromTheHubOrTheButtons();

private:
    UiTestHome m_home;
    // The recorder is created from this page, so cleanup destroys it before the page.
    std::unique_ptr<WidgetMixer> m_page;
    std::unique_ptr<EventRecorder<WidgetMixer>> m_events;
    QListWidget *list() const { return m_page->form()->listWidgetComDrawer; }
};

void TestDrawer::init()
{
    m_page = std::make_unique<WidgetMixer>();
    // initUi must run before the recorder is attached and before any test reaches form() widgets.
    m_page->initUi();
    m_events = std::make_unique<EventRecorder<WidgetMixer>>(m_page.get());
}

void TestDrawer::cleanup()
{
    m_events.reset();
    m_page.reset();
    // Flushes cells that were queued with deleteLater so they are actually destroyed before the
    // next test builds a new page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDrawer::pluginDrawerRows()
{
    m_page->setupPluginCategory(catalogue());
    // setupPluginCategory switches the drawer itself, so no explicit update call is needed for
    // mode 150.
    QCOMPARE(m_page->getComMode(), 150);
    QCOMPARE(list()->count(), 9);
    for (int g = 0; g < 3; ++g) {
        const int header = 3 * g;
        auto *cell = qobject_cast<WidgetHotKeyNodeCell *>(list()->itemWidget(list()->item(header)));
        QVERIFY(cell);
        QCOMPARE(cell->form().lblTitle->text(), QStringLiteral("Group %1").arg(g));
        QVERIFY(cell->form().ckbExpand->isChecked());
        // Group header rows are 34 pixels tall, while key rows are 52 and mixer channel rows are
        // 55.
        QCOMPARE(list()->item(header)->sizeHint(), QSize(261, 34));
        const QVariantList headerRow = rowOf(list(), header);
        QCOMPARE(headerRow.size(), 20);
        // The header's row list marks its kind in field 11; the key rows use "sub" in field 12.
        QCOMPARE(headerRow.at(11).toString(), QStringLiteral("widgets_node"));
    }
    const QVariantList key = rowOf(list(), 1);
    QCOMPARE(key.size(), 20);
    QCOMPARE(key.at(1).toString(), QStringLiteral("com.quorvex.g0.key"));
    // The key row's title joins the group title and the key title with " - ".
    QCOMPARE(key.at(2).toString(), QStringLiteral("Group 0 - Key"));
    QCOMPARE(key.at(4).toString(), QStringLiteral("hotkey"));
    QCOMPARE(key.at(8).toInt(), 1);
    QCOMPARE(key.at(9).toInt(), 1);
    QCOMPARE(key.at(12).toString(), QStringLiteral("sub"));
    QCOMPARE(key.at(13).toString(), QStringLiteral(":/images/mainpage_btn_hk_orvel.png"));
    const QVariantList chat = rowOf(list(), 5);
    QCOMPARE(chat.at(8).toInt(), 5);
    QCOMPARE(chat.at(9).toInt(), 3);
    auto *chatCell = qobject_cast<WidgetHotKeySubCell *>(list()->itemWidget(list()->item(5)));
    QVERIFY(chatCell);
    QCOMPARE(chatCell->form().lblSize->text(), QStringLiteral("5 x 3"));
    QCOMPARE(list()->item(5)->sizeHint(), QSize(261, 52));
    // The audio-mix line stays hidden while the plug-in drawer is shown.
    QVERIFY(!m_page->form()->lineAudioMix->isVisibleTo(m_page.get()));
}

void TestDrawer::collapsingAGroupFromItsHeader()
{
    m_page->setupPluginCategory(catalogue());
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    // A QPointer, so the test can see when the old header cell is destroyed.
    QPointer<WidgetHotKeyNodeCell> header = qobject_cast<WidgetHotKeyNodeCell *>(list()->itemWidget(list()->item(6)));
    QVERIFY(header);
    // A real click: the rebuild runs inside the header's own handler.
    QTest::mouseClick(header->form().ckbExpand, Qt::LeftButton, {}, QPoint(11, 11));
    // The old cell must outlive the rebuild started from its own click; it is only released
    // through deferred deletion.
    QVERIFY(header); // still alive after its handler returned
    // Collapsing group 2 removes its two key rows, so 9 becomes 7.
    QCOMPARE(list()->count(), 7);
    QCOMPARE(m_page->pluginCategories().at(2).loaded, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!header);
    // Collapsing a group dispatches no event with code 500.
    QVERIFY(m_events->ofCode(500).isEmpty());

    auto *rebuilt = qobject_cast<WidgetHotKeyNodeCell *>(list()->itemWidget(list()->item(6)));
    QVERIFY(rebuilt);
    QVERIFY(!rebuilt->form().ckbExpand->isChecked());
    QTest::mouseClick(rebuilt->form().ckbExpand, Qt::LeftButton, {}, QPoint(11, 11));
    // Expanding again restores the two rows: 7 + 2 = 9.
    QCOMPARE(list()->count(), 9);
    // Group rows keep their indexes.
    QCOMPARE(qobject_cast<WidgetHotKeyNodeCell *>(list()->itemWidget(list()->item(3)))->form().lblTitle->text(),
        QStringLiteral("Group 1"));
}

void TestDrawer::mixerLayouts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("mix");
    QTest::addColumn<int>("knob");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstTitle");
    QTest::addColumn<QString>("barTitle");
    QTest::addColumn<QRect>("line");
    QTest::addColumn<int>("markY"); // -1 hidden
    // Single mode lists one header and six channels, 7 rows; dual mode adds a divider, a second
    // header and six more channels, 7 + 1 + 7 = 15.
    QTest::newRow("single") << 0 << 0 << -1 << 7 << "Master Mix"
                            << "Audio Mixer - Single Mix" << QRect(0, 40, 3, 379) << -1;
    QTest::newRow("single, microphone") << 0 << 0 << 0 << 7 << "Master Mix"
                                        << "Audio Mixer - Single Mix" << QRect(0, 40, 3, 379) << 114;
    QTest::newRow("dual, mix 0") << 1 << 0 << -1 << 15 << "Creator Mix"
                                 << "Audio Mixer - Dual Mix" << QRect(0, 40, 3, 379) << -1;
    // Deck 1's knob 2 sits at row 9 + 2 = 11; the line moves down to the second deck and the
    // marker follows.
    QTest::newRow("dual, mix 1, console") << 1 << 1 << 2 << 15 << "Creator Mix"
                                          << "Audio Mixer - Dual Mix" << QRect(0, 452, 3, 379) << 635;
}

void TestDrawer::mixerLayouts()
{
    QFETCH(int, mode);
    QFETCH(int, mix);
    QFETCH(int, knob);
    QFETCH(int, rows);
    QFETCH(QString, firstTitle);
    QFETCH(QString, barTitle);
    QFETCH(QRect, line);
    QFETCH(int, markY);
    m_page->setupMixerProfileContent(mixes());
    m_page->setupMixerProfiles({ { QStringLiteral("mixer-1"), QString(), QStringLiteral("Mixer"), mode, mix } }, 0);
    if (knob >= 0) {
        // A press on the channel row selects it, as the user does.
        m_page->updateAudioMixerComDrawer();
        // Deck 0 channels follow its header at row 0, and deck 1 channels follow its header at row
        // 8, so deck 1 knob k is at 9 + k.
        const int row = mix == 0 ? 1 + knob : 9 + knob;
        // Called directly as the slot, which is what the row press invokes.
        m_page->on_listWidgetComDrawer_itemPressed(list()->item(row));
    }
    // The second update checks that a rebuild keeps the selection, so the marker still shows.
    m_page->updateAudioMixerComDrawer();
    QCOMPARE(m_page->getComMode(), 151);
    QCOMPARE(list()->count(), rows);
    QCOMPARE(m_page->mixerNodes().first().title, firstTitle);
    QCOMPARE(m_page->form()->lblMixerTitle->text(), barTitle);
    auto *first = qobject_cast<WidgetAudioMixerNodeCell *>(list()->itemWidget(list()->item(0)));
    QVERIFY(first);
    QCOMPARE(first->form().lblTitle->text(), firstTitle);
    QCOMPARE(rowOf(list(), 0).at(11).toString(), QStringLiteral("mixer_node"));
    const QVariantList mic = rowOf(list(), 1);
    QCOMPARE(mic.at(4).toString(), QStringLiteral("mic"));
    QCOMPARE(mic.at(12).toString(), QStringLiteral("sub"));
    // Field 19 holds the deck index: 0 for deck 0's rows and 1 for deck 1's header at row 8.
    QCOMPARE(mic.at(19).toInt(), 0);
    QCOMPARE(list()->item(1)->sizeHint(), QSize(261, 55));
    if (mode == 1) {
        QVERIFY(qobject_cast<WidgetAudioMixerHalfCell *>(list()->itemWidget(list()->item(7))));
        QCOMPARE(rowOf(list(), 7).size(), 50);
        QCOMPARE(rowOf(list(), 7).at(11).toString(), QStringLiteral("mixer_half"));
        QCOMPARE(list()->item(7)->sizeHint(), QSize(261, 30));
        auto *second = qobject_cast<WidgetAudioMixerNodeCell *>(list()->itemWidget(list()->item(8)));
        QCOMPARE(second->form().lblTitle->text(), QStringLiteral("Stored 1"));
        QCOMPARE(rowOf(list(), 8).at(19).toInt(), 1);
    }
    QCOMPARE(m_page->form()->lineAudioMix->geometry(), line);
    QVERIFY(m_page->form()->lineAudioMix->isVisibleTo(m_page.get()));
    // The marker shows only once a channel row is selected; with knob -1 it stays hidden.
    QCOMPARE(m_page->form()->imgAudioMixerMark->isVisibleTo(m_page.get()), markY >= 0);
    if (markY >= 0)
        QCOMPARE(m_page->form()->imgAudioMixerMark->geometry(), QRect(1, markY, 12, 12));
}

void TestDrawer::mixerModeOnThePicture_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("buttons");
    QTest::newRow("single") << 0 << "Master Mix" << false;
    QTest::newRow("dual shows the current mix") << 1 << "Stored 1" << true;
    // Mode -1 hides both mix buttons but leaves the name label untouched.
    QTest::newRow("-1 only hides the buttons") << -1 << "before" << false;
    // Any mode besides 0, 1 and -1 leaves both the label and the buttons as they were.
    QTest::newRow("other values change nothing") << 7 << "before" << true;
}

void TestDrawer::mixerModeOnThePicture()
{
    QFETCH(int, mode);
    QFETCH(QString, label);
    QFETCH(bool, buttons);
    m_page->setupMixerProfileContent(mixes());
    // Sets deck 1 as current beforehand, so dual mode names deck 1's stored title.
    m_page->updateMixerCurrentModeAndOutput(1, 1);
    m_page->setupMixerProfiles({ { QStringLiteral("mixer-1"), QString(), QStringLiteral("Mixer"), 1, 1 } }, 0);
    m_page->form()->btnIndicatorMixer1->show();
    m_page->form()->btnIndicatorMixer2->show();
    m_page->form()->lblMixerName->setText(QStringLiteral("before"));
    m_page->setAudioMixerModeUi(mode);
    QCOMPARE(m_page->form()->lblMixerName->text(), label);
    QCOMPARE(m_page->form()->btnIndicatorMixer1->isVisibleTo(m_page.get()), buttons);
    QCOMPARE(m_page->form()->btnIndicatorMixer2->isVisibleTo(m_page.get()), buttons);
    if (mode == 1)
        QVERIFY(m_page->form()->btnIndicatorMixer2->isChecked());
}

void TestDrawer::levelsReachOnlyMatchingRows()
{
    m_page->setupMixerProfileContent(mixes());
    m_page->setupMixerProfiles({ { QStringLiteral("mixer-1"), QString(), QStringLiteral("Mixer"), 1, 0 } }, 0);
    m_page->updateAudioMixerComDrawer();
    m_page->updateKnobAudioLevel(1, QStringLiteral("mic"), 50);
    for (int i = 0; i < list()->count(); ++i) {
        auto *cell = qobject_cast<WidgetAudioMixerSubCell *>(list()->itemWidget(list()->item(i)));
        if (!cell)
            continue;
        // Only deck 1's mic row, row 9, takes the level (width 40 for level 50); deck 0's mic row
        // at row 1 stays at 0.
        QCOMPARE(cell->form().imgAudioLevel->width(), i == 9 ? 40 : 0);
    }
    // The plug-in drawer ignores levels.
    m_page->updateHotKeyComDrawer();
    // These calls come while the plug-in drawer is shown; the test only requires that they return
    // without failure.
    m_page->updateKnobAudioLevel(0, QStringLiteral("mic"), 50);
    m_page->updateOutputAudioLevel(0, 50);
}

void TestDrawer::barSettersUpdateRowsSilently()
{
    m_page->setupMixerProfileContent(mixes());
    m_page->setupMixerProfiles({ { QStringLiteral("mixer-1"), QString(), QStringLiteral("Mixer"), 1, 0 } }, 0);
    m_page->updateAudioMixerComDrawer();
    m_events->events.clear();
    // Deck 1's system knob is row 9 + 3 = 12, and deck 0's is row 1 + 3 = 4, which must stay at
    // its stored 30.
    m_page->setupMixerBarVolume(1, 3, 91);
    m_page->setupMixerBarMuted(1, 3, true);
    auto *system1 = qobject_cast<WidgetAudioMixerSubCell *>(list()->itemWidget(list()->item(12)));
    auto *system0 = qobject_cast<WidgetAudioMixerSubCell *>(list()->itemWidget(list()->item(4)));
    QCOMPARE(system1->form().sliderVolume->value(), 91);
    QVERIFY(system1->form().ckbMute->isChecked());
    QCOMPARE(system0->form().sliderVolume->value(), 30);
    QVERIFY(!system0->form().ckbMute->isChecked());
    // Neither setter dispatches any event.
    QVERIFY(m_events->events.isEmpty());
    // The volume setter leaves the stored mixes alone; the mute setter stores.
    QCOMPARE(m_page->getMixerData(1).knobs.at(3).volume, 30);
    QCOMPARE(m_page->getMixerData(1).knobs.at(3).muted, true);
    // An input the mixer does not list only refreshes.
    m_page->setupAudioMixerDashboardVolume(1, 9, 5);
    m_page->setupAudioMixerDashboardVolume(1, 4, 5);
    QCOMPARE(m_page->getMixerData(1).knobs.at(4).volume, 5);
}

void TestDrawer::rowEventsReachThePage()
{
    m_page->setupMixerProfileContent(mixes());
    m_page->setupMixerProfiles({ { QStringLiteral("mixer-1"), QString(), QStringLiteral("Mixer"), 0, 0 } }, 0);
    m_page->updateAudioMixerComDrawer();
    m_events->events.clear();
    auto *line = qobject_cast<WidgetAudioMixerSubCell *>(list()->itemWidget(list()->item(2)));
    // Row 2 is deck 0's line-in channel; moving its slider dispatches 505 and then 507 and stores
    // 64 into knob 1.
    line->form().sliderVolume->setValue(64);
    QCOMPARE(m_events->codes(), (QList<int> { 505, 507 }));
    QCOMPARE(m_page->getMixerData(0).knobs.at(1).volume, 64);
    // Events from cells are reported with the page as sender, not the cell.
    QCOMPARE(m_events->events.first().sender, m_page.get());
}

void TestDrawer::infoPanelHints()
{
    m_page->setPluginInfoData(false);
    // The page creates the panel itself and keeps returning the same instance.
    auto *panel = qobject_cast<WidgetEmptyInfoCell *>(m_page->emptyInfoPanel());
    QVERIFY(panel);
    QCOMPARE(panel->parentWidget(), m_page->form()->widgetPluginInfo);
    QCOMPARE(panel->emptyMsg(), QStringLiteral("LAB_SETBLOCK_EMPTY_KEY_IFO"));
    m_page->setupMixerProfileContent(mixes());
    m_page->setupMixerProfiles({ { QStringLiteral("mixer-1"), QString(), QStringLiteral("Mixer"), 1, 1 } }, 0);
    // -1 means no channel is selected, so the panel asks for a selection and the title names the
    // current mix (deck 1 here).
    m_page->setMixerInfoData(-1);
    QCOMPARE(m_page->emptyInfoPanel(), panel);
    QCOMPARE(panel->emptyMsg(), QStringLiteral("LAB_SETBLOCK_SELECT_IFO"));
    QCOMPARE(m_page->form()->lblPluginInfoTitle->text(), QStringLiteral("Audience Mix"));
    m_page->setupMixerProfiles({ { QStringLiteral("mixer-1"), QString(), QStringLiteral("Mixer"), 1, 0 } }, 0);
    m_page->setMixerInfoData(0);
    // With a channel selected, the title appends that channel's label to the mix title.
    QCOMPARE(m_page->form()->lblPluginInfoTitle->text(), QStringLiteral("Creator Mix - In 0"));
    QVERIFY(m_page->form()->btnMicAudioEffect->isVisibleTo(m_page.get()));
    m_page->setMixerInfoData(3);
    // The audio effect button shows for knob 0 (mic) but not for knob 3 (system).
    QVERIFY(!m_page->form()->btnMicAudioEffect->isVisibleTo(m_page.get()));
}

void TestDrawer::slotFrame_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QRect>("outer"); // null: hidden
    // Slot columns at x 355, 434, ...; rows at y 152, 210, 268, 326; keys A (829,165), C (829,303).
    QTest::newRow("inside slot 0,0") << QPoint(380, 170) << QRect(354, 151, 77, 56);
    // Column 0 ends at 355 + 75 = 430, so x 432 in the column gap snaps to column 1 at 434, and y
    // 280 picks row 2 at 268.
    QTest::newRow("gap between columns 0 and 1, row 2") << QPoint(432, 280) << QRect(433, 267, 77, 56);
    QTest::newRow("function key A") << QPoint(850, 190) << QRect(828, 164, 77, 56);
    QTest::newRow("between keys A and C") << QPoint(850, 260) << QRect();
    QTest::newRow("left of the grid") << QPoint(300, 170) << QRect();
    QTest::newRow("between the grid and the keys") << QPoint(800, 170) << QRect();
    // Row 0 ends at 152 + 54 = 206 and row 1 starts at 210, so y 208 in the row gap hides the
    // frame, unlike a gap between columns.
    QTest::newRow("gap between rows") << QPoint(380, 208) << QRect();
}

void TestDrawer::slotFrame()
{
    QFETCH(QPoint, point);
    QFETCH(QRect, outer);
    m_page->drawEmptyBorder(point.x(), point.y(), 75, 54);
    QLabel *frame = m_page->hoverBorder();
    QCOMPARE(frame->isVisibleTo(m_page.get()), !outer.isNull());
    if (!outer.isNull()) {
        QCOMPARE(frame->geometry(), outer);
        // A shown frame uses this border colour in its style sheet.
        QVERIFY(frame->styleSheet().contains(QStringLiteral("rgb(128,87,26)")));
    }
}

void TestDrawer::hoverMarks()
{
    m_page->show();
    m_page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
    // Marks are only checked with the device connected, so the disconnect mask is turned off
    // first.
    m_page->showDisconnectMask(false); // connected
    const auto at = [this](const QPoint &p) {
        // The cursor is moved for real, and an UpdateRequest is passed straight to eventFilter for
        // bgWidgets so the page re-reads the cursor position.
        QCursor::setPos(m_page->mapToGlobal(p));
        QEvent paint(QEvent::UpdateRequest);
        m_page->eventFilter(m_page->form()->bgWidgets, &paint);
    };
    at(QPoint(500, 500)); // over the knobs
    QVERIFY(m_page->form()->imgKnobHoverL->isVisible());
    QVERIFY(!m_page->form()->imgHotkeyHoverL->isVisible());
    at(QPoint(500, 300));
    // In the plug-in drawer, the key area gets no knob mark.
    QVERIFY(!m_page->form()->imgKnobHoverL->isVisible());
    // In the mixer drawer the key area is marked instead.
    m_page->updateAudioMixerComDrawer();
    at(QPoint(500, 300));
    QVERIFY(m_page->form()->imgHotkeyHoverL->isVisible());
    // Entry 3 of the function-key marks shows along with the key-area mark.
    QVERIFY(m_page->form()->imgHoverFunctionkey[3]->isVisible());
    at(QPoint(500, 500));
    QVERIFY(!m_page->form()->imgHotkeyHoverL->isVisible());
    QVERIFY(!m_page->form()->imgKnobHoverL->isVisible());
}

void TestDrawer::pressesOnThePictureSwitchTheDrawer()
{
    m_page->setupPluginCategory(catalogue());
    m_page->setupMixerProfileContent(mixes());
    const auto pressAt = [this](const QPoint &p) {
        // A press followed by a release, sent synchronously, so the drawer has switched before the
        // checks run.
        QMouseEvent press(QEvent::MouseButtonPress, p, m_page->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(m_page.get(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, m_page->mapToGlobal(p), Qt::LeftButton, {}, {});
        QApplication::sendEvent(m_page.get(), &release);
    };
    auto *panel = qobject_cast<WidgetEmptyInfoCell *>(m_page->emptyInfoPanel());
    // A press in the knob area opens the mixer drawer: single mode from setupMixerProfileContent
    // alone gives 7 rows, and the info panel asks for a selection.
    pressAt(QPoint(295, 500)); // the knob area, beside the first dial
    QCOMPARE(m_page->getComMode(), 151);
    QCOMPARE(list()->count(), 7);
    QCOMPARE(panel->emptyMsg(), QStringLiteral("LAB_SETBLOCK_SELECT_IFO"));
    // A press in the key area returns to the plug-in drawer with its nine rows.
    pressAt(QPoint(300, 300)); // the key area
    QCOMPARE(m_page->getComMode(), 150);
    QCOMPARE(list()->count(), 9);
    QCOMPARE(panel->emptyMsg(), QStringLiteral("LAB_SETBLOCK_EMPTY_KEY_IFO"));
}

void TestDrawer::otherMixFromTheHubOrTheButtons_data()
{
    QTest::addColumn<bool>("button");
    QTest::addColumn<int>("drawer");
    QTest::newRow("hub, plug-in drawer") << false << 150;
    QTest::newRow("hub, mixer drawer") << false << 151;
    QTest::newRow("mix button") << true << 151;
}

void TestDrawer::otherMixFromTheHubOrTheButtons()
{
    QFETCH(bool, button);
    QFETCH(int, drawer);
    m_page->setupMixerProfiles({ { QStringLiteral("mixer-1"), QString(), QStringLiteral("Mixer"), 1, 0 } }, 0);
    m_page->setupMixerProfileContent(mixes());
    if (drawer == 151) {
        m_page->updateAudioMixerComDrawer();
        // Row 3 is deck 0's console channel (knob 2), so a knob is focused before the switch.
        m_page->on_listWidgetComDrawer_itemPressed(list()->item(3)); // select mix 0's console
        QCOMPARE(m_page->focusedKnob(), 2);
    } else {
        m_page->updateHotKeyComDrawer();
    }
    m_events->events.clear();
    const auto show = [&](int mix) {
        if (button)
            m_page->onIndicatorMixerClicked(mix);
        else
            m_page->updateMixerDeck(mix);
    };
    // Deck 0 is already current, so switching to it does nothing and dispatches nothing.
    show(0); // already shown: nothing
    QVERIFY(m_events->events.isEmpty());
    show(1);
    QCOMPARE(m_page->getCurrentMixerDeck(), 1);
    // Switching decks clears the focused knob and keeps whichever drawer was shown.
    QCOMPARE(m_page->focusedKnob(), -1);
    QCOMPARE(m_page->getComMode(), drawer);
    const QList<DispatchedEvent> reports = m_events->ofCode(509);
    QCOMPARE(reports.size(), 1);
    // The single 509 report carries the new deck (1) in field 19 and false in field 23.
    QCOMPARE(reports.first().value.toList().at(19).toInt(), 1);
    QCOMPARE(reports.first().value.toList().at(23).toBool(), false);
    QCOMPARE(m_events->ofCode(407).size(), 1); // the information area leaves any property page
}

QTEST_MAIN(TestDrawer)
#include "tst_drawer.moc"
