/*
 * Decides where a plug-in dragged over the device page's grid lands. It works only from the column
 * lefts, row tops, slot size and key rectangles given to the constructor, plus the geometry of the
 * placed plug-ins. evaluate handles one drag position: it checks that the footprint's centre lies
 * on the grid, snaps it with rect2Coordinate, and reports Placeable if the snapped spot is free.
 * When a moving plug-in hits another, getSwitchPlugin picks a single partner and four tests choose
 * between Swap and Blocked. Multi-cell kinds come from a fixed table keyed by category, and no
 * state is kept between calls.
 */
#include "ui/PlacementRules.h"

#include <QHash>

namespace {
// Cell count of a multi-cell kind plus the offsets from the cursor to each edge of its drag
// footprint.
struct Kind {
    QSize cells;
    int left, right, top, bottom; // drag footprint around the cursor
};

const QHash<QString, Kind> &multiCellKinds()
{
    // Built on the first call; any category not in the table counts as single-cell.
    static const QHash<QString, Kind> kinds {
        { QStringLiteral("com.quorvex.youtube.follower"), { { 2, 2 }, -77, 76, -56, 55 } },
        { QStringLiteral("com.quorvex.twitch.viewer"), { { 2, 2 }, -77, 76, -56, 55 } },
        { QStringLiteral("com.quorvex.twitch.follower"), { { 2, 2 }, -77, 76, -56, 55 } },
        { QStringLiteral("com.quorvex.youtube.subscribe"), { { 2, 2 }, -77, 76, -56, 55 } },
        { QStringLiteral("com.quorvex.youtube.chatbox"), { { 2, 4 }, -77, 76, -114, 113 } },
        { QStringLiteral("com.quorvex.twitch.chatbox"), { { 2, 4 }, -77, 76, -114, 113 } },
        { QStringLiteral("com.quorvex.spotify.info"), { { 3, 2 }, -116, 116, -56, 55 } },
        { QStringLiteral("com.quorvex.mixer.mixer.volumes"), { { 5, 3 }, -196, 194, -85, 84 } },
    };
    return kinds;
}

// One past the last pixel, as the overlap tests count.
int rightOf(const QRect &r)
{
    // For example, x 10 and width 5 give 15, so a rectangle ending at pixel 14 and one starting at
    // 15 do not overlap under the strict tests.
    return r.x() + r.width();
}
int bottomOf(const QRect &r)
{
    return r.y() + r.height();
}
} // namespace

PlacementRules::PlacementRules(
    const QList<int> &columnLefts, const QList<int> &rowTops, QSize slot, const QList<QRect> &keys)
    : m_columns(columnLefts)
    , m_rows(rowTops)
    , m_slot(slot)
    , m_keys(keys)
{
}

bool PlacementRules::isMultiCellKind(const QString &category)
{
    return multiCellKinds().contains(category);
}

QSize PlacementRules::footprintOf(const QString &category)
{
    return multiCellKinds().value(category, Kind { { 1, 1 }, 0, 0, 0, 0 }).cells;
}

QRect PlacementRules::dragFootprint(const QString &category, const QPoint &cursor)
{
    // For an unknown category, value() yields a zeroed Kind, so the result is a 1 x 1 rectangle at
    // the cursor.
    const Kind kind = multiCellKinds().value(category);
    return QRect(QPoint(cursor.x() + kind.left, cursor.y() + kind.top),
        QPoint(cursor.x() + kind.right, cursor.y() + kind.bottom));
}

// Takes the first column whose slot's right edge lies past rect's left edge, and likewise the
// first row by top. Outside the columns, or right of column 4, the answers 100 or 101 come from
// comparing with key A.
void PlacementRules::rect2Grid(const QRect &rect, int &col, int &row) const
{
    const int left = rect.left();
    const int top = rect.top();
    const QRect A = key(0);
    col = -1;
    for (int c = 0; c < 5; ++c) {
        if (left < L(c) + W()) {
            col = c;
            break;
        }
    }
    if (col < 0)
        col = left < A.left() + W() ? 100 : 101;

    if (left > L(4) + W()) {
        row = top < A.top() + H() ? 100 : 101;
        return;
    }
    for (int r = 0; r < 3; ++r) {
        if (top < T(r) + H()) {
            row = r;
            return;
        }
    }
    // Below row 2 the height decides: 112 or more gives row 2, and 54 or more gives row 3.
    // Anything shorter leaves row as the caller passed it.
    const int height = rect.height();
    if (height >= 112)
        row = 2;
    else if (height >= 54)
        row = 3;
}

void PlacementRules::rect2Coordinate(const QRect &rect, int &x, int &y) const
{
    const int left = rect.left();
    const int top = rect.top();
    const int width = rect.width();
    const int height = rect.height();
    const QRect A = key(0);
    const QRect B = key(1);
    const QRect C = key(2);

    // x
    bool done = false;
    // Wide footprints are pinned before any column test: width 391 or more goes to column 0, and
    // width 233 or more whose centre lies past L(3) goes to column 2.
    if (width >= 391) {
        x = L(0);
        done = true;
    } else if (width >= 233 && left + width / 2 > L(3)) {
        x = L(2);
        done = true;
    }
    // Adding half a slot means a column wins once its slot holds more than half a slot width. For
    // example, with W 80, L(0) 0 and L(1) 90, left 30 gives 70 < 80, so column 0; left 50 gives
    // 90, so column 1.
    for (int c = 0; !done && c < 4; ++c) {
        if (left + W() / 2 < L(c) + W()) {
            x = L(c);
            done = true;
        }
    }
    if (!done) {
        if (left + W() / 2 < L(4) + W()) {
            x = height >= 112 ? L(3) : L(4);
        } else {
            const int p = left + W() / 2;
            // m is halfway between A's right edge and B's left edge; points beyond B's right edge
            // plus half a slot fall back to A.
            const int m = (A.left() + W() + B.left()) / 2;
            if (p <= m)
                x = A.left();
            else if (p < B.left() + W() + W() / 2)
                x = B.left();
            else
                x = A.left();
        }
    }

    // y
    const bool k = left + W() / 2 >= L(4) + W();
    // k marks a point right of the grid, where y snaps to key A or C instead of a row top.
    const int cy = top + height / 2;
    // Tall footprints are pinned first: 228 or more goes to row 0, and 170 or more with the centre
    // below T(2) goes to row 1.
    if (height >= 228) {
        y = T(0);
        return;
    }
    if (height >= 170 && cy > T(2)) {
        y = T(1);
        return;
    }
    if (k && top <= A.top() + H()) {
        y = A.top();
        return;
    }
    if (k && top <= C.top() + H()) {
        y = C.top();
        return;
    }
    // Right of the grid and lower than a slot below C's top, the footprint still snaps to C.
    if (top > C.top() + H() && left > L(4) + W()) {
        y = C.top();
        return;
    }
    for (int r = 0; r < 3; ++r) {
        if (top + H() / 2 < T(r) + H()) {
            y = T(r);
            return;
        }
    }
    if (height >= 112 && cy < T(3) + H()) {
        y = T(2);
        return;
    }
    // Under 54 tall, y is left as the caller passed it, as in rect2Grid.
    if (cy < T(3) + H()) {
        if (height >= 54)
            y = T(3);
        return;
    }
    if (height < 54)
        return;
    // A footprint snapped onto key A goes to C's top; otherwise it goes to row 3.
    y = x == A.left() ? C.top() : T(3);
}

// Uses strict tests, so touching edges are not overlap. Unless creating, the selected plug-in is
// skipped, so the dragged one never hits itself.
bool PlacementRules::isOverlay(const QRect &rect, const QList<Placed> &placed, bool creating)
{
    for (const Placed &w : placed) {
        if (w.selected && !creating)
            continue;
        const QRect &g = w.geometry;
        if (g.x() < rightOf(rect) && rect.x() < rightOf(g) && g.y() < bottomOf(rect) && rect.y() < bottomOf(g))
            return true;
    }
    return false;
}

// Always skips the selected plug-in and the one whose id is except, so a swap partner is not
// counted against its own spot.
bool PlacementRules::isOverlayByPlugin(const QRect &rect, const QList<Placed> &placed, const QString &except)
{
    for (const Placed &w : placed) {
        if (w.selected || w.id == except)
            continue;
        const QRect &g = w.geometry;
        if (g.x() < rightOf(rect) && rect.x() < rightOf(g) && g.y() < bottomOf(rect) && rect.y() < bottomOf(g))
            return true;
    }
    return false;
}

// Uses >= tests, so plug-ins that only touch rect's edges are listed as well, unlike in isOverlay.
QStringList PlacementRules::getOverlayPluginIdList(const QRect &rect, const QList<Placed> &placed, bool creating)
{
    QStringList ids;
    for (const Placed &w : placed) {
        if (w.selected && !creating)
            continue;
        const QRect &g = w.geometry;
        if (rightOf(rect) >= g.x() && rightOf(g) >= rect.x() && bottomOf(rect) >= g.y() && bottomOf(g) >= rect.y())
            ids.append(w.id);
    }
    return ids;
}

// Returns the first unselected plug-in, in list order, that overlaps or touches the given
// rectangle.
int PlacementRules::getSwitchPlugin(int x, int y, int width, int height, const QList<Placed> &placed)
{
    for (int i = 0; i < placed.size(); ++i) {
        const Placed &w = placed.at(i);
        if (w.selected)
            continue;
        const QRect &g = w.geometry;
        if (x + width >= g.x() && rightOf(g) >= x && y + height >= g.y() && bottomOf(g) >= y)
            return i;
    }
    return -1;
}

// Equal sizes never count. Otherwise the result is true when the smaller rectangle lies fully
// inside the larger; areas use 64 bits so width times height cannot overflow.
bool PlacementRules::isSwitchOverlay(const QRect &a, const QRect &b)
{
    if (a.size() == b.size())
        return false;
    auto inside = [](const QRect &inner, const QRect &outer) {
        return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top()
            && inner.bottom() <= outer.bottom();
    };
    const qint64 areaA = qint64(a.width()) * a.height();
    const qint64 areaB = qint64(b.width()) * b.height();
    return areaB < areaA ? inside(b, a) : inside(a, b);
}

// Past the grid's right edge, the partner's multi-cell flag decides. Otherwise the swap is allowed
// when each rectangle, moved to the other's top-left, stays inside the grid's right and bottom
// edges plus 3 pixels. Failing that, only two rectangles each one slot wide may swap.
bool PlacementRules::isSwitchOverEdge(const QRect &start, const QRect &partner, bool multiCell) const
{
    if (start.left() > L(4) + W())
        return multiCell;
    const int gridRight = L(4) + W() + 3;
    const int gridBottom = T(3) + H() + 3;
    if (start.left() + partner.width() <= gridRight && start.top() + partner.height() <= gridBottom
        && partner.left() + start.width() <= gridRight && partner.top() + start.height() <= gridBottom)
        return false;
    return !(start.width() == W() && partner.width() == W());
}

PlacementRules::Evaluation PlacementRules::evaluate(
    const QRect &rect, bool multiCell, const QList<Placed> &placed, const QRect &start, bool creating) const
{
    Evaluation result;
    const int cx = rect.left() + rect.width() / 2;
    const int cy = rect.top() + rect.height() / 2;
    // Multi-cell footprints must centre within columns 0 to 4 and rows 0 to 3, less 2 pixels.
    // Single-slot footprints may also centre as far right as key B's right edge.
    const bool inside = multiCell ? (L(0) <= cx && cx <= L(4) + W() && T(0) <= cy && cy <= T(3) + H() - 2)
                                  : (L(0) <= cx && cx <= key(1).left() + W() && T(0) <= cy && cy <= T(3) + H());
    if (!inside)
        return result;

    int x = 0;
    int y = 0;
    rect2Coordinate(rect, x, y);
    const QRect R(QPoint(x, y), rect.size());
    result.snapped = R;

    // Only a moving plug-in is checked for a swap. While creating, overlap still reports
    // Placeable, with no drop target.
    if (isOverlay(R, placed, creating) && !creating) {
        bool blocked = false;
        int partnerIndex = -1;
        // Two or more plug-ins touching the snapped spot block the drop outright.
        if (getOverlayPluginIdList(R, placed, creating).size() >= 2) {
            blocked = true;
        } else {
            partnerIndex = getSwitchPlugin(x, y, rect.width(), rect.height(), placed);
            if (partnerIndex < 0) {
                blocked = true;
            } else {
                const Placed &partner = placed.at(partnerIndex);
                const QRect partnerAtStart(start.topLeft(), partner.geometry.size());
                const QRect draggedAtPartner(partner.geometry.topLeft(), rect.size());
                // The swap is blocked if any of these holds: the partner at the start spot would
                // hit anything, the dragged plug-in at the partner's spot would hit anyone but the
                // partner, one rectangle would sit inside the other, or the swap leaves the grid.
                blocked = isOverlay(partnerAtStart, placed, creating)
                    || isOverlayByPlugin(draggedAtPartner, placed, partner.id)
                    || isSwitchOverlay(draggedAtPartner, partnerAtStart)
                    || isSwitchOverEdge(start, partner.geometry, partner.multiCell);
            }
        }
        if (blocked) {
            result.outcome = Outcome::Blocked;
        } else {
            const Placed &partner = placed.at(partnerIndex);
            result.outcome = Outcome::Swap;
            result.swapTarget = QRect(start.topLeft(), partner.geometry.size());
            result.swapPartner = partner.id;
        }
        // Swap and Blocked both report start as the drop target.
        result.dropTarget = start;
        return result;
    }
    result.outcome = Outcome::Placeable;
    if (!creating)
        result.dropTarget = R;
    return result;
}
