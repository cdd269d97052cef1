#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

// Where a widget of a key face or a settings page stands, by its name in the form tables.
struct WidgetPlacement {
    QString name;
    QRect rect;
};

// A form's placement table. Kept in insertion order: the order is the stacking order when
// the widgets are placed, a later entry lying above an earlier one.
class PlacementTable {
public:
    struct Entry {
        QPointer<QWidget> widget;
        WidgetPlacement placement;
    };

    void clear() { m_entries.clear(); }
    // Inclusive corners, as the form tables give them.
    void insert(QWidget *widget, const QString &name, int left, int top, int right, int bottom)
    {
        for (Entry &entry : m_entries)
            if (entry.widget == widget) {
                entry.placement = { name, QRect(QPoint(left, top), QPoint(right, bottom)) };
                return;
            }
        m_entries.append({ widget, { name, QRect(QPoint(left, top), QPoint(right, bottom)) } });
    }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QVector<Entry> &entries() const { return m_entries; }
    const WidgetPlacement *find(const QWidget *widget) const
    {
        for (const Entry &entry : m_entries)
            if (entry.widget == widget)
                return &entry.placement;
        return nullptr;
    }

private:
    QVector<Entry> m_entries;
};
