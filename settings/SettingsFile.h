#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class SettingsFileNotifier;

// One short-lived access to a property-list store file. Opening for writing makes the
// folder private (no access for group and others) and the file private, and first moves a
// damaged file aside, so that a write never replaces settings that could not be read. It
// never adds the owner's own rights back: a folder its user cannot read is told, not forced.
//
// Every write of a store file, a sync, a whole write and a remake alike, goes through one writer:
// a new file beside the old one, owner-only from its first byte, every byte on the disk, stamped
// (holdsLastWrite), then renamed over the old one. The path never holds an empty placeholder nor
// less than the version before: a write that fails (a full disk, a read-only file system, an I/O
// error) or a process that ends part way leaves the old file whole. What the file should then
// hold is kept in memory: every opening of the file reads it, and the next write, or the
// notifier's timer, puts it on disk. A file found damaged or emptied while the run uses it is
// made anew whole by the first opening that meets it, a read's too, or by the end's last try when
// none does, in one whole write: the file's defaults (see setRemake), then what the run last read
// or wrote of it. A damaged file is kept aside first, without leaving the path where the file
// system allows it (see keepDamagedAside); an emptied one holds nothing to keep.
//
// A change the file's format refuses, as its reader would not read the file back (past the
// file's size cap, say: PlistSettingsFormat::maxFileBytes), is dropped: the file keeps what it
// holds, nothing is kept to write again, and the write tells (full(), a warning, the notifier).
//
// A FIFO, a device or a socket in the file's place, or a file larger than its store's cap
// (PlistSettingsFormat::maxFileBytes), is a damaged file too. It is never opened in a way that
// waits nor read whole: QSettings, which opens and reads its file itself, gets a stand-in path
// instead (it reads and writes nothing there) until a write keeps the file aside.
class SettingsFile {
public:
    enum Access { ReadOnly, ReadWrite };

    SettingsFile(const QString &path, Access access);
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    QSettings &settings() { return *m_settings; }
    // Writes the changes to disk now; false when they could not be (kept in memory, told), or
    // were refused (see full()).
    bool sync();
    // The last sync was refused as the file would pass a limit of its reader (its size cap, the
    // nesting or the values a read takes): the store is full. The change is dropped; the file
    // and the settings hold what they held.
    bool full() const { return m_full; }
    // The last sync was refused, full or for a value the reader would not give back.
    bool refused() const { return m_refused; }

    // Writes `content` as all the file is to hold, in place of what it holds, without reading it
    // first nor going through QSettings, whose merge of a large store's million entries into what
    // it read takes seconds: a store that keeps its whole content in memory writes it so. The same
    // guards as a sync: a damaged file kept aside first, a failed write kept in memory and told, a
    // refused one dropped with the file kept (full()/refused() as below). Any thread.
    struct Outcome {
        bool written = false;
        bool full = false;
        bool refused = false;
        // Given up for a newer write (PlistSettingsFormat::setGiveWay): nothing changed or told.
        bool gaveWay = false;
    };
    static Outcome writeWhole(const QString &path, const QSettings::SettingsMap &content);

    // True when the file on disk is the very version this run last wrote or read whole (by the
    // stamp the writer took of what it wrote: device, inode, size, modification time); false
    // when it was emptied, damaged, replaced or removed since, or the run never read it.
    static bool holdsLastWrite(const QString &path);

    // Tests: told at each step of every write of a store file, on the writing thread, to stop
    // the writer there. Set while no other thread writes.
    enum class WriteStep {
        KeepingAside, // a damaged file is about to be kept aside
        KeptAside,
        Opened, // the new file is made beside the old one, nothing written yet
        Wrote, // after each write call
        Flushing,
        Flushed, // every byte on the disk
        Renaming, // stamped, about to take the old file's place
        Renamed,
    };
    static void setWriteSteps(std::function<void(WriteStep step)> steps);

    // Tells what became of the files; lives on the application thread.
    static SettingsFileNotifier *notifier();
    // The files whose last write failed, and why (the system's error number; 0 when saved).
    static QStringList unsavedFiles();
    static int unsavedError(const QString &path);
    // Tries to write them now (and what the held writer holds), each whole through the writer;
    // true when none is left unsaved.
    static bool writeUnsaved();
    // The run ends: a last try for them, once nothing else will write; what still cannot be
    // written is named in the log (and on the terminal) as lost with this run. A file damaged or
    // emptied since the run last read or wrote it is made whole first, in one whole write of
    // the writer (its defaults, then what the run last read or wrote of it).
    // Any thread; nothing of it needs the event loop or the display.
    static void lastTryForUnsaved();
    // What the end's last try does for one file: damaged or emptied since the run last read or
    // wrote it, it is made whole from what the run holds of it (no store needs to turn its content
    // into entries again). True when it was, and is written.
    static bool remakeIfBroken(const QString &path);

    // What a damaged file is made anew from before what the run holds of it: the file's defaults,
    // set into `settings` (empty, at its root, writing nowhere: the writer writes the whole).
    using Remake = std::function<void(const QString &path, QSettings &settings)>;
    static void setRemake(Remake remake);
    // A run starts: what an earlier one read of the files is not this run's.
    static void forgetLastRead();
    // Whether a read that finds a file damaged or emptied since the run read it makes it anew
    // (a run that saves its settings), or leaves that to the next write.
    static void setRemadeOnRead(bool remade);
    // What a store holds in memory outside the files (a run begun unable to write its settings
    // folder): written, when it can be, by writeUnsaved (so the notifier's timer) and the end's
    // last try (`last`), first. Returns true when nothing is held any longer.
    using HeldWriter = std::function<bool(bool last)>;
    static void setHeldWriter(HeldWriter writer);
    // Files and folders this run writes nothing in, even once it can (it could not read them at
    // its start): their files' openings read and change a copy in memory.
    static void setHeldPaths(const QStringList &paths);
    // Tests: told on the opening thread when an opening waits for another thread's (one that
    // makes the file anew, say); set while no other thread opens files.
    static void setOpeningWaits(std::function<void()> told);

    // Creates the folder (and its parents) when missing and keeps it owner-only.
    static bool ensurePrivateFolder(const QString &path);
    enum Kind { Folder, File };
    // Why a folder or file of the store that is there (or a path that leads to it) cannot be
    // read and written as that kind, in words for the log; empty when it can, or when it is
    // missing and can be made. Looked at as this process's user: root reads any mode.
    // `error`, when given, gets the system's error number behind it (0 for none).
    static QString accessProblem(const QString &path, Kind kind, int *error = nullptr);
    // The first folder on the way to the path that this user may not enter (no search
    // right), so that nothing below it can be reached; empty when there is none.
    static QString closedFolderAbove(const QString &path);
    // True when the file exists, holds bytes and is no property list we can read.
    static bool isDamaged(const QString &path);
    // Keeps the damaged file as "<name>.damaged-<yyyyMMdd-HHmmss>" beside it: a second name for
    // it (else a copy, else, for what can be neither, a rename), so that the path holds it until
    // the new file takes its place. Returns the kept path (the same one for the same damaged
    // version), or an empty text when it could not be kept. What became of the file is told once
    // it is made anew, or could not be.
    static QString keepDamagedAside(const QString &path);
    // For a file that can be read but disagrees with itself: copies it byte for byte to
    // the same kind of name (mode 0600) before the store rewrites it; logs why. Returns
    // the copy's path, or an empty text when it could not be made.
    static QString keepCopyAside(const QString &path, const QString &reason);

    // The entries an array in the open group of settings really holds, as array indexes
    // (ascending), whatever its stored "size" says: loops over an array are bounded by
    // what the file holds. `consistent` turns false when the size disagrees with the
    // entries or they are not numbered 1..n.
    static QList<int> arrayEntries(QSettings &settings, const QString &array, bool &consistent);

private:
    enum Reading { NotRead, Emptied, Unreadable, Readable };
    static Reading readFile(const QString &path, QSettings::SettingsMap &map);
    static bool isHeld(const QString &path);
    static bool writeHeldAndUnsaved(bool last);
    // Damaged or emptied since the run last read or wrote it, while it holds what it read.
    static bool brokenSinceRead(const QString &path, Access access);
    // Logs and tells what became of a file found damaged or emptied: made anew (`error` 0) with
    // what this run holds of it (`runValues`) or from its defaults, or not (the system's error);
    // `aside`: where the damaged file is kept, empty for a file found empty.
    static void tellMadeAnew(const QString &path, const QString &aside, bool runValues, int error);
    // Whether the file is to be made anew: found damaged and kept aside (`aside`) or, `remake`
    // (damaged or emptied since the run read it), found emptied. Nothing is written yet.
    static bool prepareForWriting(const QString &path, bool remake, QString &aside);
    // Makes a file found damaged or emptied whole through the writer: its defaults, what the run
    // last read or wrote of it, or what a failed write left, then `over`; told when done.
    static Outcome makeWhole(const QString &path, const QString &aside, const QSettings::SettingsMap &over);
    // The one writer of every store file: a new file beside the old one (owner-only), every byte
    // flushed to the disk, stamped, then renamed over the old one; never an empty file in its
    // place. What the file holds then is kept in memory and told. The caller kept a damaged file
    // aside first.
    static Outcome writeFile(const QString &path, const QSettings::SettingsMap &content);
    // A refused change: nothing of it is kept to write again; told.
    static void dropRefused(const QString &path, bool full, int error);
    // After a refused write: the settings back to what the file holds; told.
    void keepAsOnDisk(bool full, int error);
    void takeUpKept();

    QString m_path;
    std::unique_ptr<QSettings> m_settings;
    // Holds what memory kept of the file that is not on disk yet: written when it closes.
    bool m_mustWrite = false;
    // QSettings was given a stand-in: what is at the path cannot be opened by it (see the
    // constructor).
    bool m_standIn = false;
    // Held (see setHeldPaths): never written this run.
    bool m_held = false;
    bool m_full = false;
    bool m_refused = false;
    // What QSettings read of the file as this opening began, if it read it.
    QSettings::SettingsMap m_readNow;
    bool m_hasReadNow = false;
};
