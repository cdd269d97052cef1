// The drawer's rows: what each one reports, what the page's updates change, and their looks.
#include "ui/WidgetAudioMixerNodeCell.h"
#include "ui/WidgetAudioMixerSubCell.h"
#include "ui/WidgetEmptyInfoCell.h"
#include "ui/WidgetHotKeyNodeCell.h"
#include "ui/WidgetHotKeySubCell.h"

#include "UiTestSupport.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using Sent = QList<QPair<int, QVariantList>>;

// Collects every eventDidDispatch emission made while act runs, as pairs of the code and the value
// turned into a list. The lambda holds sent by reference, so the connection must be gone before
// sent leaves scope.
template <class Cell> Sent record(Cell *cell, const std::function<void()> &act)
{
    Sent sent;
    QObject::connect(cell, &Cell::eventDidDispatch, cell, [&sent](QObject *, int code, QVariant value) {
        sent.append({ code, value.toList() });
    });
    act();
    // Removes every connection from this signal whose receiver is the cell, so the next record
    // call on the same cell starts from an empty list.
    QObject::disconnect(cell, &Cell::eventDidDispatch, cell, nullptr);
    return sent;
}

// Every row event is a 50-entry list with only the named positions filled.
void checkOnlyFilled(const QVariantList &list, const QList<int> &filled)
{
    // Each row event payload is a fixed list of 50 positions, whatever the code.
    QCOMPARE(list.size(), 50);
    // An unfilled position holds a default QVariant, so isValid tells filled from empty; a filled
    // false or 0 still counts as filled.
    for (int i = 0; i < 50; ++i)
        QCOMPARE(list.at(i).isValid(), filled.contains(i));
}

bool showsPicture(const QLabel *label, const QString &path)
{
    // A label without a picture gives a null pixmap, which is rejected first so two null pictures
    // never pass as equal.
    const QPixmap shown = label->pixmap(Qt::ReturnByValue);
    // QPixmap has no equality operator, so the pixels are compared as QImage; a path that fails to
    // load gives a null image and never matches.
    return !shown.isNull() && shown.toImage() == QPixmap(path).toImage();
}

// Input row data for the mixer "mixer-7" with index 1, the given type and channel, and the title
// "Chat" that inputRowLooks expects; the other fields are fixed.
AudioMixer::PluginAudioMixerSub input(const QString &type, int channel = 0)
{
    return { QStringLiteral("mixer-7"), 1, channel, type, QStringLiteral("Chat"), 30, false, false };
}
} // namespace

class TestDrawerCells : public QObject {
    Q_OBJECT
private slots:
    void mixRowSliderMutesAtZero_data();
    void mixRowSliderMutesAtZero();
    void inputRowReportsVolumeTwiceAndMute();
    void updatesSendNothing();
    void levelBar_data();
    void levelBar();
    void inputRowLooks_data();
    void inputRowLooks();
    void mixRowIcons_data();
    void mixRowIcons();
    void headerReportsItsExpander();
    void pluginRowShowsFootprintAndIcon();
    void emptyPanelMessage();
};

// Each row gives the starting volume and mute state, the slider target, the expected event codes
// in order, and the mute state afterwards. For example, 30 to 0 expects 502 then 503 and a checked
// box.
void TestDrawerCells::mixRowSliderMutesAtZero_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<bool>("mutedAfter");
    QTest::newRow("30 to 0 mutes first") << 30 << false << 0 << QList<int> { 502, 503 } << true;
    QTest::newRow("0 to 10 while muted unmutes first") << 0 << true << 10 << QList<int> { 502, 503 } << false;
    QTest::newRow("30 to 40 volume only") << 30 << false << 40 << QList<int> { 503 } << false;
}

void TestDrawerCells::mixRowSliderMutesAtZero()
{
    QFETCH(int, start);
    QFETCH(bool, muted);
    QFETCH(int, target);
    QFETCH(QList<int>, codes);
    QFETCH(bool, mutedAfter);
    WidgetAudioMixerNodeCell cell;
    AudioMixer::PluginAudioMixerNode node { QStringLiteral("mixer-7"), 1, QStringLiteral("Audience"), muted, start,
        {} };
    // Index 1 and no focus; this call fills the widgets before recording starts.
    cell.setUiStatus(1, node, false);
    // setValue from code emits valueChanged as a drag would, so the cell reports it.
    const Sent sent = record(&cell, [&] { cell.form().sliderVolume->setValue(target); });
    QList<int> got;
    for (const auto &e : sent)
        got.append(e.first);
    // Comparing whole lists also checks order, so 502 must come before 503 when the mute state
    // flips.
    QCOMPARE(got, codes);
    for (const auto &e : sent) {
        // Every event carries the mixer id at position 18 and the 1 from the node's second field
        // at position 17.
        QCOMPARE(e.second.at(18).toString(), QStringLiteral("mixer-7"));
        QCOMPARE(e.second.at(17).toInt(), 1);
        if (e.first == 502) {
            // A 502 event carries the new mute state at position 14 and nothing else beyond the
            // identifiers.
            checkOnlyFilled(e.second, { 14, 17, 18 });
            QCOMPARE(e.second.at(14).toBool(), mutedAfter);
        } else {
            checkOnlyFilled(e.second, { 15, 17, 18 });
            QCOMPARE(e.second.at(15).toInt(), target);
        }
    }
    // The box ends up matching the mute state the 502 event reported, or stays unchanged when only
    // the volume moved.
    QCOMPARE(cell.form().ckbMute->isChecked(), mutedAfter);
}

void TestDrawerCells::inputRowReportsVolumeTwiceAndMute()
{
    WidgetAudioMixerSubCell cell;
    cell.setUiStatus(input(QStringLiteral("chat"), 5), true, false);
    // A single slider move to 0 on an input row gives two events, 505 then 507, with identical
    // payloads.
    Sent sent = record(&cell, [&] { cell.form().sliderVolume->setValue(0); });
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).first, 505);
    QCOMPARE(sent.at(1).first, 507);
    QCOMPARE(sent.at(0).second, sent.at(1).second);
    checkOnlyFilled(sent.at(0).second, { 1, 15, 17, 18 });
    // Position 1 carries the channel given to input(), here 5.
    QCOMPARE(sent.at(0).second.at(1).toInt(), 5);
    QCOMPARE(sent.at(0).second.at(15).toInt(), 0);
    // The box follows the slider only when the application answers 507.
    QCOMPARE(cell.form().ckbMute->isChecked(), false);

    // A click turns the unchecked box on and reports only 504; the slider is not touched.
    sent = record(&cell, [&] { cell.form().ckbMute->click(); });
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).first, 504);
    checkOnlyFilled(sent.at(0).second, { 1, 14, 17, 18 });
    QCOMPARE(sent.at(0).second.at(14).toBool(), true);
}

// updateKnobVolume and updateKnobMuted set widgets from the page's side and must not echo back as
// row events.
void TestDrawerCells::updatesSendNothing()
{
    WidgetAudioMixerSubCell cell;
    cell.setUiStatus(input(QStringLiteral("mic")), true, true);
    const Sent sent = record(&cell, [&] {
        cell.updateKnobVolume(77);
        cell.updateKnobMuted(true);
        cell.updateKnobMuted(false);
    });
    QVERIFY(sent.isEmpty());
    QCOMPARE(cell.form().sliderVolume->value(), 77);
    // After true then false, the box shows the last state given.
    QCOMPARE(cell.form().ckbMute->isChecked(), false);
    // Reconnected afterwards: the user's next move is reported again.
    const Sent later = record(&cell, [&] { cell.form().sliderVolume->setValue(78); });
    // Two events, the same 505 and 507 pair a user move gave above.
    QCOMPARE(later.size(), 2);
}

// The bar width is the level scaled onto an 80-pixel meter and cut to 0..80. For example, 99 gives
// 99 * 80 / 100 = 79.2, kept as 79.
void TestDrawerCells::levelBar_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("width");
    QTest::newRow("50") << 50 << 40;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("99 truncates") << 99 << 79;
    QTest::newRow("100") << 100 << 80;
    QTest::newRow("above 100 held to the meter") << 160 << 80;
    QTest::newRow("negative") << -20 << 0;
}

void TestDrawerCells::levelBar()
{
    QFETCH(int, level);
    QFETCH(int, width);
    WidgetAudioMixerSubCell cell;
    // No setUiStatus is needed before a level update; the height stays 2.
    cell.updateKnobAudioLevel(level);
    QCOMPARE(cell.form().imgAudioLevel->size(), QSize(width, 2));

    WidgetAudioMixerNodeCell mix;
    const QSize before = mix.form().imgAudioLevel->size();
    mix.updateKnobAudioLevel(level);
    // The mix row ignores level updates: its bar keeps whatever size it had.
    QCOMPARE(mix.form().imgAudioLevel->size(), before);
}

void TestDrawerCells::inputRowLooks_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("background");
    QTest::addColumn<bool>("orangeTitle");
    QTest::addColumn<bool>("micBox");
    const QString plain = QStringLiteral(":/images/img_kd_sourcebg.png");
    const QString focus = QStringLiteral(":/images/img_kd_sourcebg_f.png");
    // A shown row gets the _focus background. For mic, being shown also picks the focus icon, and
    // console switches to the spdif_mic icon. An unknown type such as browser gets the computer
    // icon.
    QTest::newRow("mic, other mix") << "mic" << false << true << ":/images/component_source_mic.png" << plain << false
                                    << true;
    // The orange title needs both shown and selected; "mic, other mix" is selected but not shown
    // and stays plain.
    QTest::newRow("mic, selected") << "mic" << true << true << ":/images/component_source_mic_focus.png" << focus
                                   << true << true;
    QTest::newRow("line in, shown") << "line_in" << true << false << ":/images/component_source_linein_focus.png"
                                    << focus << false << false;
    QTest::newRow("console, shown") << "console" << true << false << ":/images/component_source_spdif_mic.png" << focus
                                    << false << false;
    QTest::newRow("console, other mix") << "console" << false << false << ":/images/component_source_spdif.png" << plain
                                        << false << false;
    QTest::newRow("unknown type is a computer")
        << "browser" << false << false << ":/images/component_source_pc.png" << plain << false << false;
    QTest::newRow("game, shown") << "game" << true << false << ":/images/component_source_pc_focus.png" << focus
                                 << false << false;
}

void TestDrawerCells::inputRowLooks()
{
    QFETCH(QString, type);
    QFETCH(bool, shown);
    QFETCH(bool, selected);
    QFETCH(QString, icon);
    QFETCH(QString, background);
    QFETCH(bool, orangeTitle);
    QFETCH(bool, micBox);
    WidgetAudioMixerSubCell cell;
    cell.setUiStatus(input(type), shown, selected);
    QVERIFY(showsPicture(cell.form().imgType, icon));
    QVERIFY(showsPicture(cell.form().bgSubCell, background));
    // The title colour is checked through the style sheet text alone.
    QCOMPARE(cell.form().lblTitle->styleSheet().contains(QStringLiteral("rgb(255,153,0)")), orangeTitle);
    // Only mic rows get the micmute box style, whether shown or not.
    QCOMPARE(cell.form().ckbMute->styleSheet().contains(QStringLiteral("micmute")), micBox);
    QCOMPARE(cell.form().lblTitle->text(), QStringLiteral("Chat"));

    // setUiSelected alone switches the title colour, even on a row that is not shown.
    cell.setUiSelected(!orangeTitle);
    QCOMPARE(cell.form().lblTitle->styleSheet().contains(QStringLiteral("rgb(255,153,0)")), !orangeTitle);
}

void TestDrawerCells::mixRowIcons_data()
{
    // Deck 0 gets the headset pictures and deck 1 the broadcast ones, with select or unselect by
    // focus.
    QTest::addColumn<int>("deck");
    QTest::addColumn<bool>("focus");
    QTest::addColumn<QString>("icon");
    QTest::newRow("deck 0 plain") << 0 << false << ":/images/component_btn_headset_unselect..png";
    QTest::newRow("deck 0 focused") << 0 << true << ":/images/component_btn_headset_select.png";
    QTest::newRow("deck 1 plain") << 1 << false << ":/images/component_btn_broadcast_unselect.png";
    QTest::newRow("deck 1 focused") << 1 << true << ":/images/component_btn_broadcast_select.png";
}

void TestDrawerCells::mixRowIcons()
{
    QFETCH(int, deck);
    QFETCH(bool, focus);
    QFETCH(QString, icon);
    WidgetAudioMixerNodeCell cell;
    // Node index 4 is held apart from the node data and returned by getNodeIndex.
    cell.setUiStatus(4, { QStringLiteral("m"), deck, QStringLiteral("Mix"), false, 60, {} }, focus);
    // Confirms the expected picture loads, so a mismatch below means the cell chose another
    // picture.
    QVERIFY(!QPixmap(icon).isNull());
    QVERIFY(showsPicture(cell.form().imgType, icon));
    QCOMPARE(cell.getNodeIndex(), 4);
    QCOMPARE(cell.form().lblTitle->text(), QStringLiteral("Mix"));
    // Focus shows only through the groupbar_focus style on the background.
    QCOMPARE(cell.form().bgNodeCell->styleSheet().contains(QStringLiteral("groupbar_focus")), focus);
}

void TestDrawerCells::headerReportsItsExpander()
{
    WidgetHotKeyNodeCell header;
    header.setUiStatus(2, true, QStringLiteral("OBS Studio"));
    // The header must be on screen before mouseClick can reach the expand box.
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    // The header starts expanded, so the first click reports index 2 with false. This payload is a
    // plain two-entry list, not the 50-position row list.
    const Sent first = record(&header, [&] { QTest::mouseClick(header.form().ckbExpand, Qt::LeftButton); });
    QCOMPARE(first.size(), 1);
    QCOMPARE(first.at(0).first, 500);
    QCOMPARE(first.at(0).second, (QVariantList { 2, false }));
    const Sent second = record(&header, [&] { QTest::mouseClick(header.form().ckbExpand, Qt::LeftButton); });
    QCOMPARE(second.at(0).second, (QVariantList { 2, true }));
    QCOMPARE(header.form().lblTitle->text(), QStringLiteral("OBS Studio"));
}

void TestDrawerCells::pluginRowShowsFootprintAndIcon()
{
    QTemporaryDir dir;
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    // A 2:1 picture; the icon below is expected at 72 x 36, the same ratio.
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(wide));

    WidgetHotKeySubCell row;
    AudioMixer::PluginHotKeySub entry;
    entry.title = QStringLiteral("Chat box");
    entry.menu_icon = wide;
    entry.width = 5;
    entry.height = 3;
    row.setUiStatus(entry);
    QCOMPARE(row.form().lblSize->text(), QStringLiteral("5 x 3"));
    QCOMPARE(row.form().lblTitle->text(), QStringLiteral("Chat box"));
    // The subtitle was never set, so its label stays empty.
    QVERIFY(row.form().lblSubtitle->text().isEmpty());
    QVERIFY(!row.form().imgIcon->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(row.form().imgIcon->pixmap(Qt::ReturnByValue).size(), QSize(72, 36));
    QVERIFY(row.form().imgIcon->hasScaledContents());

    // The file does not exist, so the earlier icon must be cleared, not kept.
    entry.menu_icon = dir.filePath(QStringLiteral("missing.png"));
    entry.subtitle = QStringLiteral("LIVE");
    entry.width = entry.height = 1;
    row.setUiStatus(entry);
    QVERIFY(row.form().imgIcon->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(row.form().lblSize->text(), QStringLiteral("1 x 1"));
    QCOMPARE(row.form().lblSubtitle->text(), QStringLiteral("LIVE"));
}

void TestDrawerCells::emptyPanelMessage()
{
    WidgetEmptyInfoCell panel;
    // The panel has this fixed size right after construction, before any message is set.
    QCOMPARE(panel.size(), QSize(810, 228));
    panel.setEmptyMsg(QStringLiteral("first"));
    // A second message replaces the first rather than adding to it.
    panel.setEmptyMsg(QStringLiteral("second"));
    QCOMPARE(panel.emptyMsg(), QStringLiteral("second"));
}

QTEST_MAIN(TestDrawerCells)
#include "tst_drawercells.moc"
