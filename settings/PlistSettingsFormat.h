#pragma once

#include <QtCore/QSettings>

class QIODevice;

// QSettings format for the property-list files the settings and profile stores
// keep. It writes what QSettings writes on macOS: an XML property list with one
// flat dictionary, keys mapped "/" -> "." and "." -> "·", typed values, strings
// with QSettings' "@" escaping, data for byte arrays. Reads XML and binary lists.
class PlistSettingsFormat {
public:
    static QSettings::Format format();

    static bool read(QIODevice &device, QSettings::SettingsMap &map);
    static bool write(QIODevice &device, const QSettings::SettingsMap &map);

    static QString toPlistKey(const QString &settingsKey);
    static QString fromPlistKey(const QString &plistKey);
};
