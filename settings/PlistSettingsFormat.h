#pragma once

#include <QtCore/QSettings>

#include <functional>

class QIODevice;

// QSettings format for the property-list files the settings and profile stores
// keep. It writes what QSettings writes on macOS: an XML property list with one
// flat dictionary, keys mapped "/" -> "." and "." -> "·", typed values, strings
// with QSettings' "@" escaping, data for byte arrays. Reads XML and binary lists.
class PlistSettingsFormat {
public:
    // No store file is ever this large: a larger one is refused as damaged, never read whole.
    static constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

    static QSettings::Format format();

    static bool read(QIODevice &device, QSettings::SettingsMap &map);
    static bool write(QIODevice &device, const QSettings::SettingsMap &map);

    static QString toPlistKey(const QString &settingsKey);
    static QString fromPlistKey(const QString &plistKey);

    // What became of the last write into a file on this thread (QSettings keeps it to itself,
    // and its status stays an error once one happened): whether one was made, whether every
    // byte reached the disk (written and synced), and else the system's error number.
    struct WriteRecord {
        bool made = false;
        bool done = false;
        int error = 0;
        QString file;
    };
    static WriteRecord takeWriteRecord();

    // For tests: a write into the named file fails with that error, part way through the bytes
    // (as on a full disk) or after all of them, when they are synced (as a failed flush does).
    struct WriteFault {
        int error = 0;
        bool atSync = false;
    };
    using WriteFaults = std::function<WriteFault(const QString &file)>;
    static void setWriteFaults(WriteFaults faults);
};
