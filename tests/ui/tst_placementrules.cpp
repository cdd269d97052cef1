/*
 * Checks PlacementRules against the page's real geometry, which pageRules builds: five slot
 * columns, four slot rows and four key labels. Data-driven cases fix four behaviours: where
 * rect2Coordinate snaps a dragged rectangle, which slot or key rect2Grid reports, how touching
 * neighbours are listed without counting as overlap, and what evaluate decides for a drop or a
 * creation. Each case builds its own PlacementRules, so no state passes from one case to the next.
 * kinds covers the static per-kind footprints.
 */
#include "ui/PlacementRules.h"

#include <QtTest>

// Registering both types lets QTest columns and QFETCH carry Outcome values and lists of Placed.
Q_DECLARE_METATYPE(PlacementRules::Outcome)
Q_DECLARE_METATYPE(PlacementRules::Placed)

namespace {
// The page form's slot and key labels.
PlacementRules pageRules()
{
    // Arguments are the five column lefts, the four row tops, one slot's 75x54 size, and then the
    // four key rectangles, which share the slot size and sit right of the grid.
    return PlacementRules({ 355, 434, 513, 592, 670 }, { 152, 210, 268, 326 }, QSize(75, 54),
        { QRect(829, 165, 75, 54), QRect(942, 165, 75, 54), QRect(829, 303, 75, 54), QRect(942, 303, 75, 54) });
}

// Returns the pixel rectangle of a block whose top-left is slot (column, row) and which spans
// columns by rows slots. Widths grow by 79 per extra column and heights by 58 per extra row, so
// cell(1, 0, 2, 2) is 434,152 sized 154x112. column must be 0..4 and row 0..3.
QRect cell(int column, int row, int columns = 1, int rows = 1)
{
    const int lefts[5] = { 355, 434, 513, 592, 670 };
    const int tops[4] = { 152, 210, 268, 326 };
    return QRect(lefts[column], tops[row], 75 + 79 * (columns - 1), 54 + 58 * (rows - 1));
}
} // namespace

class TestPlacementRules : public QObject {
    Q_OBJECT
private slots:
    void snapping_data();
    void snapping();
    void cellOfARectangle_data();
    void cellOfARectangle();
    void touchingIsListedButDoesNotOverlap();
    void evaluation_data();
    void evaluation();
    void kinds();
};

void TestPlacementRules::snapping_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QPoint>("expected");
    // L2 and L3 are the lefts of columns 2 and 3. The first two rows fix the snap boundary: a 1x1
    // whose left edge is 37 px past 513 (at 550) stays in column 2, while one 38 px past (at 551)
    // moves to 592.
    const int L2 = 513, L3 = 592;
    QTest::newRow("1x1 37 px right of column 2 stays") << QRect(L2 + 37, 160, 75, 54) << QPoint(513, 152);
    QTest::newRow("1x1 38 px right of column 2 goes to 3") << QRect(L2 + 38, 160, 75, 54) << QPoint(592, 152);
    // A 3-wide block can start no later than column 2, so it covers 2, 3 and 4, and any 233-wide
    // rectangle further right still snaps to 513. In the same way, 5 columns force column 0 and 4
    // rows force row 0.
    QTest::newRow("3x2 centre right of column 3 ends in column 4")
        << QRect(L3 - 100, 160, 233, 112) << QPoint(513, 152);
    QTest::newRow("3x2 far right still column 2") << QRect(700, 160, 233, 112) << QPoint(513, 152);
    QTest::newRow("5x3 always column 0") << QRect(600, 150, 391, 170) << QPoint(355, 152);
    // A 3-row block can start only in row 0 or 1. Here its centre, 190 + 85 = 275, lies below row
    // 2's top of 268, and the block snaps to row 1, so it ends in the last row.
    QTest::newRow("5x3 centre below row 2 top: row 1") << QRect(400, 190, 391, 170) << QPoint(355, 210);
    QTest::newRow("2x2 38 px right of column 3 stays in 3") << QRect(L3 + 38, 160, 154, 112) << QPoint(592, 152);
    QTest::newRow("2x4 always row 0") << QRect(440, 300, 154, 228) << QPoint(434, 152);
    // Key rectangles snap by their centre. 886 + 37 = 923 is the middle of the gap between key A's
    // right edge at 904 and key B at 942, and it stays on A; one pixel further goes to B.
    QTest::newRow("key A up to the middle of the gap") << QRect(923 - 37, 170, 75, 54) << QPoint(829, 165);
    QTest::newRow("key B past the middle") << QRect(924 - 37, 170, 75, 54) << QPoint(942, 165);
    QTest::newRow("key C below") << QRect(830, 300, 75, 54) << QPoint(829, 303);
    QTest::newRow("row 3") << QRect(360, 330, 75, 54) << QPoint(355, 326);
}

void TestPlacementRules::snapping()
{
    QFETCH(QRect, rect);
    QFETCH(QPoint, expected);
    int x = 0, y = 0;
    pageRules().rect2Coordinate(rect, x, y);
    QCOMPARE(QPoint(x, y), expected);
}

void TestPlacementRules::cellOfARectangle_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QPoint>("expected");
    // A rectangle one pixel larger than a slot on every side still maps to that slot. Keys report
    // values from 100 upward: key C gives (100, 101) and key B gives (101, 100), so the first
    // value follows the key's column and the second its row.
    QTest::newRow("outer border of slot (1,1)") << cell(1, 1).adjusted(-1, -1, 1, 1) << QPoint(1, 1);
    QTest::newRow("slot (4,3)") << cell(4, 3) << QPoint(4, 3);
    QTest::newRow("outer border of key C") << QRect(828, 302, 77, 56) << QPoint(100, 101);
    QTest::newRow("key B") << QRect(942, 165, 75, 54) << QPoint(101, 100);
    QTest::newRow("key D") << QRect(942, 303, 75, 54) << QPoint(101, 101);
    // A 2x2 at y 330 overhangs the bottom of the grid. rect2Grid keeps it inside by reporting row
    // 2, so the block covers rows 2 and 3.
    QTest::newRow("2x2 below row 2 ends in the grid") << QRect(434, 330, 154, 112) << QPoint(1, 2);
}

void TestPlacementRules::cellOfARectangle()
{
    QFETCH(QRect, rect);
    QFETCH(QPoint, expected);
    // Both outputs start at -5, so a call that leaves them unset fails the comparison.
    int col = -5, row = -5;
    pageRules().rect2Grid(rect, col, row);
    QCOMPARE(QPoint(col, row), expected);
}

void TestPlacementRules::touchingIsListedButDoesNotOverlap()
{
    const QRect rect = cell(0, 0);
    // QRect's right() is x + width - 1, so a neighbour starting at x + width shares an edge
    // without sharing a pixel. getOverlayPluginIdList lists it, yet isOverlay is false; one pixel
    // further away it is not listed at all.
    const QList<PlacementRules::Placed> touching { { "next", QRect(rect.x() + rect.width(), 152, 75, 54) } };
    QVERIFY(!PlacementRules::isOverlay(rect, touching, false));
    QCOMPARE(PlacementRules::getOverlayPluginIdList(rect, touching, false), QStringList { "next" });
    const QList<PlacementRules::Placed> apart { { "far", QRect(rect.x() + rect.width() + 1, 152, 75, 54) } };
    QVERIFY(PlacementRules::getOverlayPluginIdList(rect, apart, false).isEmpty());
    // The selected plug-in is an obstacle only while a new one is created.
    const QList<PlacementRules::Placed> self { { "me", rect, false, true } };
    QVERIFY(!PlacementRules::isOverlay(rect, self, false));
    QVERIFY(PlacementRules::isOverlay(rect, self, true));
}

void TestPlacementRules::evaluation_data()
{
    using P = PlacementRules::Placed;
    using O = PlacementRules::Outcome;
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("multiCell");
    QTest::addColumn<QList<P>>("placed");
    QTest::addColumn<QRect>("start");
    QTest::addColumn<bool>("creating");
    QTest::addColumn<O>("outcome");
    QTest::addColumn<QString>("partner");

    // The dragged plug-in is a selected 1x1 button at slot (0, 0), which is also the start of each
    // move case. The third Placed flag marks a multi-cell widget.
    const P button { "button", cell(0, 0), false, true };
    QTest::newRow("free slot") << cell(2, 1) << false << QList<P> { button } << cell(0, 0) << false << O::Placeable
                               << "";
    // A multi-cell rectangle whose centre falls on the key area is out of bounds, while a single
    // slot dropped on a key is placeable.
    QTest::newRow("multi-cell centre on the keys")
        << QRect(860, 180, 154, 112) << true << QList<P>() << QRect() << true << O::OutOfBounds << "";
    QTest::newRow("single slot on a key")
        << QRect(830, 166, 75, 54) << false << QList<P>() << QRect() << true << O::Placeable << "";
    QTest::newRow("1x1 onto 1x1 swaps") << cell(3, 2) << false << QList<P> { button, { "other", cell(3, 2) } }
                                        << cell(0, 0) << false << O::Swap << "other";
    // Moved to slot (0, 0), the 2x2 would cover columns 0-1 and rows 0-1, slot (1, 0) included,
    // and the test expects Blocked. From (3, 2) the 2x2 fits at (0, 0), and the swap is allowed.
    QTest::newRow("1x1 onto adjacent 2x2 blocked")
        << cell(1, 0) << false << QList<P> { button, { "wide", cell(1, 0, 2, 2), true } } << cell(0, 0) << false
        << O::Blocked << "";
    QTest::newRow("1x1 onto far 2x2 with room swaps")
        << cell(3, 2) << false << QList<P> { button, { "wide", cell(3, 2, 2, 2), true } } << cell(0, 0) << false
        << O::Swap << "wide";
    // A 2x2 that lands on two different buttons, a at (2, 1) and b at (3, 2), is blocked rather
    // than swapped.
    QTest::newRow("2x2 over two buttons blocked")
        << cell(2, 1, 2, 2) << true
        << QList<P> { { "wide", cell(0, 0, 2, 2), true, true }, { "a", cell(2, 1) }, { "b", cell(3, 2) } }
        << cell(0, 0, 2, 2) << false << O::Blocked << "";
    const P keyButton { "key", QRect(829, 165, 75, 54), false, true };
    // Starting on a key, a swap would have to put the 2x2 widget onto that key, and the test
    // expects a block instead.
    QTest::newRow("from a key onto a multi-cell widget blocked")
        << cell(3, 2) << false << QList<P> { keyButton, { "wide", cell(3, 2, 2, 2), true } } << QRect(829, 165, 75, 54)
        << false << O::Blocked << "";
    // While creating there is no start rectangle, and an occupied slot still reads as Placeable
    // with no partner.
    QTest::newRow("creating never swaps")
        << cell(3, 2) << false << QList<P> { { "other", cell(3, 2) } } << QRect() << true << O::Placeable << "";
}

void TestPlacementRules::evaluation()
{
    QFETCH(QRect, rect);
    QFETCH(bool, multiCell);
    QFETCH(QList<PlacementRules::Placed>, placed);
    QFETCH(QRect, start);
    QFETCH(bool, creating);
    QFETCH(PlacementRules::Outcome, outcome);
    QFETCH(QString, partner);
    const PlacementRules::Evaluation e = pageRules().evaluate(rect, multiCell, placed, start, creating);
    QCOMPARE(e.outcome, outcome);
    QCOMPARE(e.swapPartner, partner);
    // Blocked and Swap send the drop back to the start rectangle. Only Swap sets swapTarget, whose
    // corner must match the start's. A placeable move drops on the snapped rectangle, and an
    // out-of-bounds one on a null rectangle.
    if (outcome == PlacementRules::Outcome::Blocked || outcome == PlacementRules::Outcome::Swap)
        QCOMPARE(e.dropTarget, start);
    if (outcome == PlacementRules::Outcome::Swap)
        QCOMPARE(e.swapTarget.topLeft(), start.topLeft());
    if (outcome == PlacementRules::Outcome::Placeable && !creating)
        QCOMPARE(e.dropTarget, e.snapped);
    if (outcome == PlacementRules::Outcome::OutOfBounds)
        QVERIFY(e.dropTarget.isNull());
}

void TestPlacementRules::kinds()
{
    // footprintOf answers in slots and dragFootprint in pixels. 5x3 slots give 75 + 4*79 = 391 by
    // 54 + 2*58 = 170, and 2x4 give 154 by 228, the same sizes that cell() builds.
    QCOMPARE(PlacementRules::footprintOf("com.quorvex.spotify.info"), QSize(3, 2));
    QCOMPARE(PlacementRules::footprintOf("com.quorvex.system.openurl"), QSize(1, 1));
    QCOMPARE(
        PlacementRules::dragFootprint("com.quorvex.mixer.mixer.volumes", QPoint(500, 300)).size(), QSize(391, 170));
    QCOMPARE(PlacementRules::dragFootprint("com.quorvex.twitch.chatbox", QPoint(500, 300)).size(), QSize(154, 228));
    QVERIFY(!PlacementRules::isMultiCellKind("com.quorvex.system.hotkey"));
}

QTEST_MAIN(TestPlacementRules)
#include "tst_placementrules.moc"
