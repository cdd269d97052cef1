#pragma once

#include <QtCore/QSettings>

#include <functional>

class QFileDevice;
class QIODevice;

// QSettings format for the property-list files the settings and profile stores
// keep. It writes what QSettings writes on macOS: an XML property list with one
// flat dictionary, keys mapped "/" -> "." and "." -> "·", typed values, strings
// with QSettings' "@" escaping, data for byte arrays. It reads XML and binary lists
// with readers of its own, each in one pass bounded by the file's size (a cap by
// store here; the nesting, and values and bytes made in proportion to the file, in
// PlistReading): a file beyond them, or one they cannot read, is a damaged file
// (false, and a warning saying why). It writes nothing its reader would refuse: such a
// write fails before the file is touched (see WriteRecord).
class PlistSettingsFormat {
public:
    static QSettings::Format format();

    // Larger files are refused without being read. The settings and mixer stores write a few
    // hundred kilobytes at most (a plug-in's settings come in messages of 256 KiB at most), so
    // this is room for a hundred plug-ins' settings at that size.
    static constexpr qint64 kMaxFileBytes = qint64(32) << 20;
    // The hotkey store: 1,024 profiles of 104 keys, each key as large as its pages let it be,
    // make 207.5 MB; this leaves a quarter more.
    static constexpr qint64 kMaxHotkeyFileBytes = qint64(256) << 20;
    static constexpr qint64 kLargestFileBytes = kMaxHotkeyFileBytes;
    // The cap of the store file of that name (a path or a name); the largest for none.
    static qint64 maxFileBytes(const QString &fileName);
    // The fewest file bytes a read of that store file takes for each value it makes. The hotkey
    // store's every entry has a key of 40 characters and more ("ProfileGroup.ProfileArray.1.
    // plugins.1.x") and a value, 35 bytes a value at the least in either form: a value for every
    // 16 bytes keeps twice that room, and holds a file at its large cap to the memory its honest
    // contents take.
    static constexpr qint64 kHotkeyBytesPerValue = 16;
    static qint64 bytesPerValue(const QString &fileName, bool binary);

    // A device that is no file is read with the largest cap; `fileName` names the store file
    // whose bytes the device holds (its cap, and the warning's name).
    static bool read(QIODevice &device, QSettings::SettingsMap &map);
    static bool read(QIODevice &device, QSettings::SettingsMap &map, const QString &fileName);
    static bool write(QIODevice &device, const QSettings::SettingsMap &map);

    static QString toPlistKey(const QString &settingsKey);
    static QString fromPlistKey(const QString &plistKey);

    // What became of the last write into a file on this thread (QSettings keeps it to itself,
    // and its status stays an error once one happened): whether one was made, whether every
    // byte reached the disk (written and synced), and else the system's error number.
    // `refused`: nothing was written, as the reader would not read the file back: `full` (error
    // EFBIG) when it would pass a limit of the reader (its size, nesting or values), else
    // (EINVAL) for a value the reader would not take.
    struct WriteRecord {
        bool made = false;
        bool done = false;
        int error = 0;
        QString file;
        bool full = false;
        bool refused = false;
        // What a write that was done put in the file (shared with what QSettings gave it).
        QSettings::SettingsMap content;
        // Given up for a newer write of the same file (see setGiveWay): nothing was written.
        bool gaveWay = false;
    };
    static WriteRecord takeWriteRecord();
    // Told, on this thread, at the stages of a write into a file: once every byte is made and
    // before the first is written (Opened), after each write call (Wrote), before the flush
    // (Flushing), after it and before the sync to disk (Flushed), and once every byte is on the
    // disk (Synced). The settings files' writer sets the file's mode and takes its stamp there.
    // A system error number fails the write, the file untouched. None by default.
    enum class WriteStage { Opened, Wrote, Flushing, Flushed, Synced };
    using WriteWatch = std::function<int(WriteStage stage, QFileDevice &file)>;
    static void setWriteWatch(WriteWatch watch);
    // Asked between the pieces of the writes on this thread: true gives the write up, the file
    // untouched (a newer content of it waits to be written). None by default.
    static void setGiveWay(std::function<bool()> check);

    // What the last read on this thread did: the bytes it took from the device, the values
    // (nodes) and bytes it made, the deepest nesting it met, and why it refused, if it did.
    struct ReadRecord {
        qint64 bytesTaken = 0;
        qint64 values = 0;
        qint64 valueBytes = 0;
        int deepest = 0;
        QString refusal;
        // With keepReadContent: the file read, and what it gave (shared with the map it filled).
        QString file;
        QSettings::SettingsMap content;
        bool hasContent = false;
    };
    static ReadRecord takeReadRecord();
    // Whether the reads on this thread keep what they gave in their record (a store that reads a
    // file through QSettings learns what the disk held without reading it again).
    static void keepReadContent(bool keep);

    // For tests: a write into the named file fails with that error, part way through the bytes
    // (as on a full disk) or after all of them, when they are synced (as a failed flush does).
    struct WriteFault {
        int error = 0;
        bool atSync = false;
    };
    using WriteFaults = std::function<WriteFault(const QString &file)>;
    static void setWriteFaults(WriteFaults faults);
    // For tests: the hotkey store's cap in place of kMaxHotkeyFileBytes (0 gives it back), so that
    // a store near its cap is a file of a few megabytes or less. Any thread.
    static void setHotkeyCapForTests(qint64 bytes);
};
