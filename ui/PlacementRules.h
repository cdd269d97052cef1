#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The placement rules of the device page's grid, over the live slot rectangles: which cell
// a rectangle stands on, where a dragged footprint snaps, overlap and swap tests, and the
// evaluation of one drag position. Pure: the page passes its labels' geometry and the
// placed plug-ins, and applies the outcome (borders, cursor, drop target) itself.
class PlacementRules {
public:
    // One placed plug-in as the rules see it.
    struct Placed {
        QString id;
        QRect geometry;
        bool multiCell = false;
        bool selected = false;
    };

    enum class Outcome { OutOfBounds, Placeable, Swap, Blocked };
    struct Evaluation {
        Outcome outcome = Outcome::OutOfBounds;
        QRect snapped; // R: the footprint at its snapped place
        QRect dropTarget; // where the plug-in goes on release; null when unchanged
        QRect swapTarget; // where the partner goes; null for no swap
        QString swapPartner;
    };

    // columnLefts: L(0)..L(4); rowTops: T(0)..T(3); keys: A, B, C, D.
    PlacementRules(const QList<int> &columnLefts, const QList<int> &rowTops, QSize slot, const QList<QRect> &keys);

    void rect2Grid(const QRect &rect, int &col, int &row) const;
    void rect2Coordinate(const QRect &rect, int &x, int &y) const;

    static bool isOverlay(const QRect &rect, const QList<Placed> &placed, bool creating);
    static bool isOverlayByPlugin(const QRect &rect, const QList<Placed> &placed, const QString &except);
    static QStringList getOverlayPluginIdList(const QRect &rect, const QList<Placed> &placed, bool creating);
    // Index into placed, -1 when none.
    static int getSwitchPlugin(int x, int y, int width, int height, const QList<Placed> &placed);
    static bool isSwitchOverlay(const QRect &a, const QRect &b);
    bool isSwitchOverEdge(const QRect &start, const QRect &partner, bool multiCell) const;

    // One drag position: rect is the dragged footprint, start the selected plug-in's start
    // geometry.
    Evaluation evaluate(
        const QRect &rect, bool multiCell, const QList<Placed> &placed, const QRect &start, bool creating) const;

    static bool isMultiCellKind(const QString &category);
    // Footprint in cells of a plug-in kind (1 x 1 for single-slot kinds).
    static QSize footprintOf(const QString &category);
    // The drag footprint of a multi-cell kind around the cursor (inclusive edges).
    static QRect dragFootprint(const QString &category, const QPoint &cursor);

    int L(int column) const { return m_columns.value(column); }
    int T(int row) const { return m_rows.value(row); }
    QRect key(int index) const { return m_keys.value(index); }
    int W() const { return m_slot.width(); }
    int H() const { return m_slot.height(); }

private:
    QList<int> m_columns;
    QList<int> m_rows;
    QSize m_slot;
    QList<QRect> m_keys;
};
