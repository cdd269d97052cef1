#pragma once

#include <QtCore/QSettings>

#include <functional>

class QIODevice;

// QSettings format for the property-list files the settings and profile stores
// keep. It writes what QSettings writes on macOS: an XML property list with one
// flat dictionary, keys mapped "/" -> "." and "." -> "·", typed values, strings
// with QSettings' "@" escaping, data for byte arrays (libplist writes it). It reads
// XML and binary lists with readers of its own, each in one pass bounded by fixed
// limits (the file's size here; nesting, values and bytes made in PlistReading): a
// file beyond them, or one they cannot read, is a damaged file (false, and a warning
// saying why).
class PlistSettingsFormat {
public:
    static QSettings::Format format();

    // Larger files are refused without being read: the stores write a few hundred kilobytes
    // at most (a plug-in's settings come in messages of 256 KiB at most), so this is room for
    // a hundred plug-ins' settings at that size, and no more than a read may hold in memory.
    static constexpr qint64 kMaxFileBytes = qint64(32) << 20;
    // The cap for a file, by its name.
    static qint64 maxFileBytes(const QString &fileName);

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
        // Refused (EFBIG): the file would pass a reader limit; the old file is kept.
        bool full = false;
    };
    static WriteRecord takeWriteRecord();

    // What the last read on this thread did: the bytes it took from the device, the values
    // (nodes) and bytes it made, the deepest nesting it met, and why it refused, if it did.
    struct ReadRecord {
        qint64 bytesTaken = 0;
        int values = 0;
        qint64 valueBytes = 0;
        int deepest = 0;
        QString refusal;
    };
    static ReadRecord takeReadRecord();

    // For tests: a write into the named file fails with that error, part way through the bytes
    // (as on a full disk) or after all of them, when they are synced (as a failed flush does).
    struct WriteFault {
        int error = 0;
        bool atSync = false;
    };
    using WriteFaults = std::function<WriteFault(const QString &file)>;
    static void setWriteFaults(WriteFaults faults);
};
