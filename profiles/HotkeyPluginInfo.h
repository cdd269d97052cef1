#pragma once

#include <QJsonObject>
#include <QString>

// One plug-in placed in a hotkey/widget profile; the same record carries the presets of the
// default layout.
struct HotkeyPluginInfo {
    // Instance id of the live plug-in, given by the plug-in host; empty in a preset.
    QString id;
    QString category;
    // "hotkey" for a one-cell button, "widgets" for a widget spanning several cells.
    QString type = QStringLiteral("hotkey");
    // "widget" for a touch-screen cell, "function_key" for a function key.
    QString slot = QStringLiteral("widgets");
    // The group (folder) button the plug-in lies in; empty at the top level.
    QString groupId;
    int page = 0;
    int x = 0;
    int y = 0;
    // The plug-in's own settings, as it handed them over.
    QJsonObject payload;
    // Initial settings of a preset; never stored.
    QJsonObject preset;
};
