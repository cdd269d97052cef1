#pragma once

#include <QString>
#include <QVariantList>

// What the window sends to place a plug-in (the plug-in creation code's value): its category
// and title, and the page, column and row of the cell.
inline QVariantList pluginRow(
    const QString &category, int page, int column, int row, const QString &title = QStringLiteral("Title"))
{
    QVariantList values;
    for (int i = 0; i < 11; ++i)
        values << QVariant();
    values[0] = QString();
    values[1] = category;
    values[2] = title;
    values[3] = QStringLiteral("widget");
    values[4] = QStringLiteral("hotkey");
    values[5] = page;
    values[6] = column;
    values[7] = row;
    return values;
}
