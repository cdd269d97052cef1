#include "settings/SettingsFile.h"

#include "platform/RegularFile.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsFileNotifier.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSettingsFile, "orvel.settings.file")

namespace {
constexpr QFileDevice::Permissions kPrivateFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// QFile reports the owner bits twice (owner and user); compare only what we set.
QFileDevice::Permissions unixBits(QFileDevice::Permissions permissions)
{
    return permissions & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// Takes the rights of group and others away. The owner's own rights are left as they are: a
// store file or folder its user may not read could hold settings that a write would replace;
// and a folder where a file belongs (or the reverse) is not the store's to change.
void keepPrivate(const QString &path, QFileDevice::Permissions wanted)
{
    const QFileInfo info(path);
    if ((wanted & QFileDevice::ExeOwner) ? !info.isDir() : !info.isFile())
        return;
    const QFileDevice::Permissions now = unixBits(QFile::permissions(path));
    const QFileDevice::Permissions kept = now & wanted;
    if (now != kept && !QFile::setPermissions(path, kept))
        qCWarning(lcSettingsFile) << "cannot make" << path << "private";
}

// What identifies one version of a file: a rewrite puts a new file (inode) in its place.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modifiedNs = 0;
    bool regular = false;
    bool operator==(const Stamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs;
    }
    // A regular file with nothing in it (a FIFO or a device tells a size of 0 too).
    bool emptied() const { return regular && size == 0; }
};

Stamp stampOf(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return { info.st_dev, info.st_ino, info.st_size, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
        S_ISREG(info.st_mode) };
}

// Whether QSettings, which opens the file itself and reads it whole, may be given the path: a
// FIFO or a device would block its open() for good, a huge file would fill the memory.
bool safeForQSettings(const QString &path)
{
    return RegularFile::safeToOpen(path, PlistSettingsFormat::maxFileBytes(path));
}

// The file's first bytes are none a property list starts with: after a byte-order mark, if any,
// spaces and then "<" (XML), or "bplist" (binary). What the readers refuse anyway, told at once.
bool headIsNoList(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    char head[256];
    ssize_t got = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        got = ::read(fd, head, sizeof head);
    ::close(fd);
    if (got <= 0)
        return false;
    const QByteArray bytes(head, int(got));
    // UTF-16 and UTF-32, with a mark or without: left to the readers.
    if (bytes.startsWith("\xfe\xff") || bytes.startsWith("\xff\xfe") || bytes.startsWith(QByteArray("\0", 1))
        || (bytes.size() > 1 && bytes.at(1) == '\0'))
        return false;
    if (bytes.startsWith("bplist"))
        return false;
    int i = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
    while (i < bytes.size() && (bytes.at(i) == ' ' || bytes.at(i) == '\t' || bytes.at(i) == '\r' || bytes.at(i) == '\n'))
        ++i;
    return i < bytes.size() && bytes.at(i) != '<';
}

// What QSettings is given in place of a file it may not open: a path that cannot exist (below a
// device), where it reads nothing and writes nothing. One for each file, so that what openings of
// that file keep in memory meanwhile is theirs alone, as for the file itself.
QString standInFor(const QString &path)
{
    return QStringLiteral("/dev/null/")
        + QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha1).toHex());
}

// What memory holds of one file beyond the disk: what a failed write left to be written, and
// what the run last read or wrote of it.
struct KeptFile {
    QSettings::SettingsMap unsaved;
    bool hasUnsaved = false;
    int error = 0;
    QSettings::SettingsMap lastRead;
    bool hasLastRead = false;
    Stamp stamp;
    // Where the damaged version `asideOf` is kept (see keepDamagedAside).
    QString aside;
    Stamp asideOf;
};

struct Kept {
    QMutex lock;
    QHash<QString, KeptFile> files; // by clean absolute path
    SettingsFile::Remake remake;
    bool remadeOnRead = true;
    SettingsFile::HeldWriter heldWriter;
    QStringList heldPaths; // clean absolute paths
    QSet<QString> toldHeld; // held files the log named
    std::function<void()> openingWaits; // set before the threads that open files start
    QHash<QString, QSettings *> parsed; // see keepParsed
};

Kept &kept()
{
    // Never freed: at the process's end the million entries of a large store's last read would
    // take seconds to give back one by one, within the quit's grace; the end takes them whole.
    static Kept *state = new Kept;
    return *state;
}

// Held while a file is opened (and, found damaged, made anew); a thread may open a file again
// from there (a signal told at once).
QRecursiveMutex &openingLock()
{
    static QRecursiveMutex lock;
    return lock;
}

QString keyOf(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The file is the very one this run last read or wrote whole: reading it again to see whether it
// is damaged would only cost its size again (a large profile file at every save).
// The stamp of the version this run last read or wrote whole (none when it read none).
Stamp lastStampOf(const QString &path)
{
    QMutexLocker locker(&kept().lock);
    const auto it = kept().files.constFind(keyOf(path));
    return it == kept().files.cend() || !it->hasLastRead ? Stamp() : it->stamp;
}

bool unchangedSinceRunReadIt(const QString &path)
{
    const Stamp last = lastStampOf(path);
    return last.regular && last.size > 0 && stampOf(path) == last;
}

QSettings::SettingsMap contentOf(QSettings &settings)
{
    QSettings::SettingsMap content;
    for (const QString &key : settings.allKeys())
        content.insert(key, settings.value(key));
    return content;
}

// Runs `act` on the settings at their root, whatever group they are in; they are left in it.
template <typename Act> void atRoot(QSettings &settings, Act act)
{
    const QString group = settings.group();
    QStringList levels;
    while (!settings.group().isEmpty()) {
        levels.prepend(settings.group());
        settings.endGroup();
    }
    act();
    QString open;
    for (const QString &level : qAsConst(levels)) {
        settings.beginGroup(level.mid(open.isEmpty() ? 0 : open.size() + 1));
        open = level;
    }
    Q_ASSERT(settings.group() == group);
}

// The whole of what the settings hold, whatever group they are in.
QSettings::SettingsMap rootContentOf(QSettings &settings)
{
    QSettings::SettingsMap content;
    atRoot(settings, [&] { content = contentOf(settings); });
    return content;
}

// What the process's QSettings holds of the file now, changes not yet written included (all
// openings of one file share them).
QSettings::SettingsMap contentOf(const QString &path)
{
    QSettings view(safeForQSettings(path) ? path : standInFor(path), PlistSettingsFormat::format());
    return contentOf(view);
}

// Puts the values in, each only when it differs; `exact` also removes what is not among them.
void put(QSettings &settings, const QSettings::SettingsMap &values, bool exact)
{
    if (exact)
        for (const QString &key : settings.allKeys())
            if (!values.contains(key))
                settings.remove(key);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant now = settings.value(it.key());
        if (!now.isValid() || now.userType() != it.value().userType() || now != it.value())
            settings.setValue(it.key(), it.value());
    }
}

// Why a file with bytes in it cannot be made beside the path (as the writer and QSettings' lock
// file do), or the file itself opened for writing; 0 when both can. An empty file can be made on
// a full disk: the bytes are what needs room.
int writeProblem(const QString &path)
{
    QByteArray probe = QFile::encodeName(QFileInfo(path).absolutePath()) + "/.orvel-write-XXXXXX";
    const int made = ::mkostemp(probe.data(), O_CLOEXEC);
    if (made < 0)
        return errno;
    // More than QSettings' lock file holds (its pid, program and host).
    const QByteArray bytes(512, '\n');
    const bool written = ::write(made, bytes.constData(), size_t(bytes.size())) == bytes.size();
    const int writeError = errno;
    ::close(made);
    ::unlink(probe.constData());
    if (!written)
        return writeError ? writeError : EIO;
    const QByteArray name = QFile::encodeName(path);
    if (::access(name.constData(), F_OK) != 0)
        return 0;
    // Non-blocking: a FIFO with no reader would hold a plain open() for good.
    const int file = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return errno;
    ::close(file);
    return 0;
}
} // namespace

namespace {
std::function<void(SettingsFile::WriteStep)> &writeSteps()
{
    static std::function<void(SettingsFile::WriteStep)> steps;
    return steps;
}

void step(SettingsFile::WriteStep at)
{
    if (const auto &steps = writeSteps())
        steps(at);
}

// A write of one store file on this thread, from the new file's making to its rename: what the
// file held before, and the stamp of what was written, taken of the new file before it takes
// the old one's place.
struct Writing {
    QString key;
    Stamp before;
    Stamp written;
};
thread_local Writing *t_writing = nullptr;

// Other openings of this process tell versions of a file apart by size and millisecond, and
// another program's write in place of the same size within the same clock tick would keep the
// inode and the time: a version this process writes gets a time of its own, past the millisecond
// of the one before, with a mark in its nanoseconds that a clock seldom gives.
constexpr qint64 kWrittenMarkNs = 777777;

int watchWrite(PlistSettingsFormat::WriteStage stage, QFileDevice &file)
{
    Writing *writing = t_writing;
    if (!writing || keyOf(file.fileName()) != writing->key)
        return 0;
    const int fd = file.handle();
    switch (stage) {
    case PlistSettingsFormat::WriteStage::Opened:
        // Owner-only before its first byte, whatever mode the new file was made with.
        if (fd >= 0 && ::fchmod(fd, 0600) != 0)
            return errno;
        step(SettingsFile::WriteStep::Opened);
        break;
    case PlistSettingsFormat::WriteStage::Wrote:
        step(SettingsFile::WriteStep::Wrote);
        break;
    case PlistSettingsFormat::WriteStage::Flushing:
        step(SettingsFile::WriteStep::Flushing);
        break;
    case PlistSettingsFormat::WriteStage::Flushed: {
        struct stat info { };
        if (fd < 0 || ::fstat(fd, &info) != 0)
            break;
        qint64 ms = (qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec) / 1000000;
        if (writing->before.regular && ms <= writing->before.modifiedNs / 1000000)
            ms = writing->before.modifiedNs / 1000000 + 1;
        const qint64 ns = ms * 1000000 + kWrittenMarkNs;
        const struct timespec times[2] = { { 0, UTIME_OMIT }, { time_t(ns / 1000000000), long(ns % 1000000000) } };
        ::futimens(fd, times);
        break;
    }
    case PlistSettingsFormat::WriteStage::Synced: {
        step(SettingsFile::WriteStep::Flushed);
        struct stat info { };
        if (fd < 0 || ::fstat(fd, &info) != 0)
            return errno ? errno : EIO;
        writing->written = { info.st_dev, info.st_ino, info.st_size,
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, S_ISREG(info.st_mode) };
        step(SettingsFile::WriteStep::Renaming);
        break;
    }
    }
    return 0;
}

// Watches the writes of one file on this thread while it lives.
class WriteWatch {
public:
    explicit WriteWatch(const QString &path)
    {
        m_writing.key = keyOf(path);
        m_writing.before = stampOf(path);
        m_outer = std::exchange(t_writing, &m_writing);
        PlistSettingsFormat::setWriteWatch(watchWrite);
    }
    ~WriteWatch()
    {
        // A write told of this one's outcome (a slot that saves another file) is over by now.
        t_writing = m_outer;
        PlistSettingsFormat::setWriteWatch(m_outer ? PlistSettingsFormat::WriteWatch(watchWrite) : nullptr);
    }
    WriteWatch(const WriteWatch &) = delete;
    WriteWatch &operator=(const WriteWatch &) = delete;
    // What was written, when a write got as far as its rename; else no stamp (size -1).
    const Stamp &written() const { return m_writing.written; }
    // The new file took the old one's place: the path holds what was written. Its folder is
    // synced, so that the rename too is on the disk.
    bool renamed() const
    {
        const Stamp now = stampOf(m_path());
        if (m_writing.written.size < 0 || now.device != m_writing.written.device
            || now.inode != m_writing.written.inode)
            return false;
        const int folder = ::open(QFile::encodeName(QFileInfo(m_path()).absolutePath()).constData(),
            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        step(SettingsFile::WriteStep::Renamed);
        return true;
    }

private:
    const QString &m_path() const { return m_writing.key; }
    Writing m_writing;
    Writing *m_outer = nullptr;
};

// After a write: what the file holds now (`content`, stamped `written` by the writer), or on
// `error` what is kept to write again, in memory and told. No `written` stamp (size -1): the
// write had nothing to write, and what the run last read of the file stays as it was.
bool settleWrite(const QString &path, int error, const QSettings::SettingsMap &content, const Stamp &written)
{
    bool told = false;
    {
        QMutexLocker locker(&kept().lock);
        KeptFile &entry = kept().files[keyOf(path)];
        told = entry.hasUnsaved;
        if (error) {
            entry.unsaved = content;
            entry.hasUnsaved = true;
            entry.error = error;
        } else {
            entry.unsaved.clear();
            entry.hasUnsaved = false;
            entry.error = 0;
            if (written.size >= 0) {
                entry.lastRead = content;
                entry.hasLastRead = true;
                entry.stamp = written;
            }
        }
    }
    if (error) {
        if (!told) {
            // At the default filter, so also on the terminal: the log file may be on that disk.
            qCInfo(lcSettingsFile).noquote() << "[Settings]" << path
                                             << "could not be written (" + qt_error_string(error)
                    + ") - what was set is kept in memory and written as soon as the file can be";
            emit SettingsFile::notifier()->writeFailed(path, error);
        }
        SettingsFile::notifier()->retrySoon();
        return false;
    }
    if (told) {
        qCInfo(lcSettingsFile).noquote() << "[Settings]" << path
                                         << "written: what was kept in memory since its write failed is saved";
        emit SettingsFile::notifier()->writtenAgain(path);
    }
    return true;
}

// Files from this size on are kept parsed for the run (a few thousand entries).
constexpr qint64 kKeptParsedFrom = qint64(256) << 10;

// QSettings keeps a file it parsed for the next opening of the same path only while one is
// open, or in a small cache that turns away a file of more than about 100,000 entries: every
// opening of a large store file read and parsed it whole again (a second of a 30 MB settings
// file, at every setting read or written). One QSettings kept open for the run holds it; the
// next opening reads the file again only if it changed on disk. It is never deleted: its
// destructor would write the file after the run's end.
void keepParsed(const QString &path)
{
    if (stampOf(path).size < kKeptParsedFrom)
        return;
    QMutexLocker locker(&kept().lock);
    const QString key = keyOf(path);
    if (!kept().parsed.contains(key))
        kept().parsed.insert(key, new QSettings(path, PlistSettingsFormat::format()));
}
} // namespace

SettingsFile::SettingsFile(const QString &path, Access access)
    : m_path(path)
{
    // No opening meets a file that another thread is making anew: it finds it before or after.
    std::unique_lock<QRecursiveMutex> opening(openingLock(), std::try_to_lock);
    if (!opening.owns_lock()) {
        if (const std::function<void()> told = kept().openingWaits)
            told();
        opening.lock();
    }
    // A file damaged or emptied since the run read it is made whole by the first opening that
    // meets it, a read's too: what it lacks would otherwise be taken for the user's settings. It
    // is written whole before QSettings reads it; a remake that fails leaves what it was to hold
    // in memory, which this opening takes up below.
    const bool remake = brokenSinceRead(m_path, access);
    QString aside;
    if ((access == ReadWrite || remake) && !isHeld(m_path) && prepareForWriting(m_path, remake, aside))
        makeWhole(m_path, aside, {});
    // A FIFO, a device or a huge file still there (a read, or a folder that keeps it in place) is
    // a file it cannot read: QSettings gets a stand-in, never the path, and the next write that
    // can keeps it aside.
    m_held = isHeld(m_path);
    m_standIn = m_held || !safeForQSettings(m_path);
    // What QSettings reads of the file now, if it reads it, is what the disk holds.
    const Stamp beforeRead = stampOf(m_path);
    PlistSettingsFormat::takeReadRecord();
    PlistSettingsFormat::keepReadContent(true);
    {
        // QSettings writes as it opens what an earlier opening of the file left pending (a sync
        // that failed): through the writer's steps too, and what it wrote is what the run holds.
        PlistSettingsFormat::takeWriteRecord();
        WriteWatch watch(m_path);
        m_settings = std::make_unique<QSettings>(m_standIn ? standInFor(m_path) : m_path, PlistSettingsFormat::format());
        const PlistSettingsFormat::WriteRecord wrote = PlistSettingsFormat::takeWriteRecord();
        if (!m_standIn && wrote.done && watch.renamed()) {
            QMutexLocker locker(&kept().lock);
            KeptFile &entry = kept().files[keyOf(m_path)];
            entry.lastRead = wrote.content;
            entry.hasLastRead = true;
            entry.stamp = watch.written();
        }
    }
    PlistSettingsFormat::keepReadContent(false);
    PlistSettingsFormat::ReadRecord read = PlistSettingsFormat::takeReadRecord();
    if (!m_standIn)
        keepParsed(m_path);
    // Of the version there before and after: else takeUpKept reads it again.
    if (!m_standIn && read.hasContent && keyOf(read.file) == keyOf(m_path) && stampOf(m_path) == beforeRead) {
        m_readNow = std::move(read.content);
        m_hasReadNow = true;
    }
    takeUpKept();
    m_readNow = QSettings::SettingsMap();
    m_hasReadNow = false;
}

SettingsFile::~SettingsFile()
{
    if (m_mustWrite)
        sync();
}

void SettingsFile::takeUpKept()
{
    KeptFile file;
    {
        QMutexLocker locker(&kept().lock);
        file = kept().files.value(keyOf(m_path));
    }
    if (file.hasUnsaved) {
        put(*m_settings, file.unsaved, true);
        m_mustWrite = true;
        return;
    }
    // What the run reads of the file, for a remake should it be damaged while the run goes on, as
    // the disk holds it: QSettings is no witness, as once it failed to read a version of the file
    // it gives that version as empty, with no error, until the file changes again. What the
    // format gave QSettings in this opening is (a large file is not parsed twice).
    const Stamp now = stampOf(m_path);
    if (m_standIn || now.size <= 0 || (file.hasLastRead && file.stamp == now))
        return;
    QSettings::SettingsMap content;
    if (m_hasReadNow)
        content = m_readNow;
    else if (readFile(m_path, content) != Readable || !(stampOf(m_path) == now))
        return;
    QMutexLocker locker(&kept().lock);
    KeptFile &entry = kept().files[keyOf(m_path)];
    entry.lastRead = content;
    entry.hasLastRead = true;
    entry.stamp = now;
}

bool SettingsFile::prepareForWriting(const QString &path, bool remake, QString &aside)
{
    ensurePrivateFolder(QFileInfo(path).absolutePath());
    bool madeAnew = false;
    if (remake && stampOf(path).emptied()) {
        // An emptied file holds nothing to keep: the new file takes its place.
        madeAnew = true;
    } else if (remake || (!unchangedSinceRunReadIt(path) && isDamaged(path))) {
        aside = keepDamagedAside(path);
        madeAnew = !aside.isEmpty();
    }
    // The writer makes the new file owner-only; the old one is kept so until it is replaced.
    keepPrivate(path, kPrivateFile);
    return madeAnew;
}

bool SettingsFile::sync()
{
    m_mustWrite = false;
    if (m_held) {
        bool told = false;
        {
            QMutexLocker locker(&kept().lock);
            told = kept().toldHeld.contains(keyOf(m_path));
            kept().toldHeld.insert(keyOf(m_path));
        }
        if (!told)
            qCInfo(lcSettingsFile).noquote()
                << "[Settings]" << m_path
                << "is not written: this run could not read it (or its folder) at its start and writes nothing "
                   "over it; what it sets there is kept in memory for this run only";
        return false;
    }
    if (!m_standIn && !safeForQSettings(m_path)) {
        // Put in the file's place since this opening looked at it: QSettings would open it again
        // to read what changed. What it holds goes to a stand-in (this QSettings, which would
        // write and so read the file as it goes, is left unfinished), and once the file is kept
        // aside the writer makes it whole with it.
        std::lock_guard<QRecursiveMutex> opening(openingLock());
        const QSettings::SettingsMap held = rootContentOf(*m_settings);
        (void)m_settings.release();
        m_standIn = true;
        m_settings = std::make_unique<QSettings>(standInFor(m_path), PlistSettingsFormat::format());
        put(*m_settings, held, true);
        const QString aside = keepDamagedAside(m_path);
        if (!aside.isEmpty()) {
            const Outcome outcome = makeWhole(m_path, aside, held);
            m_full = outcome.full;
            m_refused = outcome.refused;
            return outcome.written;
        }
    }
    PlistSettingsFormat::takeWriteRecord();
    // QSettings writes through the writer's steps: QSaveFile makes the new file beside the old
    // one, the format writes, flushes and syncs it, the watch makes it owner-only and stamps it,
    // and QSaveFile renames it over the old one.
    WriteWatch watch(m_path);
    m_settings->sync();
    const bool renamed = watch.renamed();
    // QSettings' status stays an error once one happened: what the writer did tells.
    const PlistSettingsFormat::WriteRecord record = PlistSettingsFormat::takeWriteRecord();
    m_full = record.refused && record.full;
    m_refused = record.refused;
    if (record.refused) {
        keepAsOnDisk(record.full, record.error);
        return false;
    }
    int error = 0;
    if (m_standIn) {
        // Nothing can be written while it is in the way; the folder's own problem first.
        error = writeProblem(m_path);
        if (!error)
            error = EEXIST;
    } else if (record.made && !record.done) {
        error = record.error;
    } else if (record.made && !renamed) { // written, but it did not take the file's place
        error = writeProblem(m_path);
        if (!error)
            error = EIO;
    } else if (!record.made) { // nothing to write, or the new file could not even be made
        error = writeProblem(m_path);
    }
    keepPrivate(m_path, kPrivateFile);

    // What was written is what the file holds now: no walk of every key to learn it again.
    const QSettings::SettingsMap content = m_standIn ? rootContentOf(*m_settings)
        : !error && record.done                      ? record.content
        : error                                      ? contentOf(m_path)
                                                     : QSettings::SettingsMap();
    return settleWrite(m_path, error, content, renamed && !error ? watch.written() : Stamp());
}

void SettingsFile::keepAsOnDisk(bool full, int error)
{
    // What the file holds stays the file, and the settings' memory with it: the change is
    // dropped, so that the next one that fits is written, and nothing is tried again for it.
    QSettings::SettingsMap onDisk;
    bool known = false;
    {
        QMutexLocker locker(&kept().lock);
        const KeptFile file = kept().files.value(keyOf(m_path));
        if (file.hasLastRead && file.stamp == stampOf(m_path)) {
            onDisk = file.lastRead;
            known = true;
        }
    }
    if (!known && readFile(m_path, onDisk) == Unreadable)
        onDisk.clear();
    atRoot(*m_settings, [&] { put(*m_settings, onDisk, true); });
    dropRefused(m_path, full, error);
}

void SettingsFile::dropRefused(const QString &path, bool full, int error)
{
    {
        QMutexLocker locker(&kept().lock);
        KeptFile &entry = kept().files[keyOf(path)];
        entry.unsaved.clear();
        entry.hasUnsaved = false;
        entry.error = 0;
    }
    qCWarning(lcSettingsFile).noquote()
        << "[Settings]" << path
        << (full ? "is full: the change would take it past what a read of it takes; it is not saved and the file "
                   "keeps what it held"
                 : "is not written: the change holds a value the file could not give back; it is not saved and the "
                   "file keeps what it held");
    emit notifier()->writeRefused(path, full, error);
}

SettingsFile::Outcome SettingsFile::writeWhole(const QString &path, const QSettings::SettingsMap &content)
{
    std::unique_lock<QRecursiveMutex> opening(openingLock());
    QString aside;
    const bool held = isHeld(path);
    const bool madeAnew = !held && prepareForWriting(path, false, aside);
    if (held || (!madeAnew && !safeForQSettings(path))) {
        // Held in memory, or something other than a file in its place that could not be kept
        // aside: an opening knows what to do with either.
        opening.unlock();
        Outcome outcome;
        SettingsFile file(path, ReadWrite);
        atRoot(file.settings(), [&] { put(file.settings(), content, true); });
        outcome.written = file.sync();
        outcome.full = file.full();
        outcome.refused = file.refused();
        return outcome;
    }
    if (madeAnew) {
        // Kept aside, the damaged file is still at the path until the new one takes its place:
        // no opening may meet it meanwhile and make it anew a second time.
        const Outcome outcome = writeFile(path, content);
        if (!outcome.gaveWay)
            tellMadeAnew(path, aside, true, outcome.written ? 0 : outcome.refused ? EFBIG : unsavedError(path));
        return outcome;
    }
    // The new file takes the old one's place whole: openings of other files, or of this one, need
    // not wait for the seconds a large file's write takes.
    opening.unlock();
    return writeFile(path, content);
}

SettingsFile::Outcome SettingsFile::writeFile(const QString &path, const QSettings::SettingsMap &content)
{
    Outcome outcome;
    // Locked as QSettings locks it, for a writer of another process that goes through it.
    QLockFile lock(path + QStringLiteral(".lock"));
    int error = 0;
    Stamp written;
    if (!lock.lock()) {
        error = writeProblem(path);
        if (!error)
            error = EACCES;
    } else {
        // QSaveFile makes the new file beside the old one; the format writes, flushes and syncs
        // it; the watch makes it owner-only and stamps it; the commit renames it over the old one.
        // Not committed, the new file is removed and the old one stays.
        WriteWatch watch(path);
        QSaveFile out(path);
        PlistSettingsFormat::takeWriteRecord();
        bool ok = out.open(QIODevice::WriteOnly);
        if (ok)
            ok = PlistSettingsFormat::write(out, content);
        const PlistSettingsFormat::WriteRecord record = PlistSettingsFormat::takeWriteRecord();
        if (ok)
            ok = out.commit() && watch.renamed();
        lock.unlock();
        if (record.gaveWay) {
            outcome.gaveWay = true;
            return outcome;
        }
        if (record.refused) {
            outcome.full = record.full;
            outcome.refused = true;
            dropRefused(path, record.full, record.error);
            return outcome;
        }
        if (!ok || !record.done) {
            error = record.error ? record.error : writeProblem(path);
            if (!error)
                error = EIO;
        } else {
            written = watch.written();
        }
    }
    // What QSettings kept parsed of the file is of an older version now: the memory goes back.
    {
        QMutexLocker locker(&kept().lock);
        delete kept().parsed.take(keyOf(path));
    }
    outcome.written = settleWrite(path, error, content, written);
    return outcome;
}

SettingsFile::Outcome SettingsFile::makeWhole(const QString &path, const QString &aside, const QSettings::SettingsMap &over)
{
    KeptFile file;
    Remake remake;
    {
        QMutexLocker locker(&kept().lock);
        file = kept().files.value(keyOf(path));
        remake = kept().remake;
    }
    // What a failed write left is the whole file. Else the file's defaults, made in a QSettings
    // that writes nowhere, under what the run last read or wrote of it, with no walk of a large
    // store's million entries one by one.
    QSettings::SettingsMap content = file.hasUnsaved ? file.unsaved : file.lastRead;
    if (remake && !file.hasUnsaved) {
        QSettings defaults(standInFor(path) + QStringLiteral("-defaults"), PlistSettingsFormat::format());
        defaults.clear();
        remake(path, defaults);
        for (const QString &key : defaults.allKeys())
            if (!content.contains(key))
                content.insert(key, defaults.value(key));
        defaults.clear();
    }
    for (auto it = over.cbegin(); it != over.cend(); ++it)
        content.insert(it.key(), it.value());
    const bool runValues = file.hasUnsaved || file.hasLastRead || !over.isEmpty();
    const Outcome outcome = writeFile(path, content);
    // A write given up for a newer one made nothing, and tells nothing.
    if (!outcome.gaveWay)
        tellMadeAnew(path, aside, runValues, outcome.written ? 0 : outcome.refused ? EFBIG : unsavedError(path));
    return outcome;
}

bool SettingsFile::holdsLastWrite(const QString &path)
{
    const Stamp last = lastStampOf(path);
    return last.regular && stampOf(path) == last;
}

void SettingsFile::setWriteSteps(std::function<void(WriteStep)> steps)
{
    writeSteps() = std::move(steps);
}

SettingsFileNotifier *SettingsFile::notifier()
{
    static QPointer<SettingsFileNotifier> notifier;
    static QMutex made;
    QMutexLocker locker(&made);
    if (!notifier) {
        notifier = new SettingsFileNotifier;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            notifier->moveToThread(app->thread());
            // Gone with the application, whose thread it answers on.
            QObject::connect(app, &QObject::destroyed, notifier, &QObject::deleteLater);
        }
    }
    return notifier;
}

QStringList SettingsFile::unsavedFiles()
{
    QMutexLocker locker(&kept().lock);
    QStringList files;
    for (auto it = kept().files.cbegin(); it != kept().files.cend(); ++it)
        if (it->hasUnsaved)
            files << it.key();
    files.sort();
    return files;
}

int SettingsFile::unsavedError(const QString &path)
{
    QMutexLocker locker(&kept().lock);
    return kept().files.value(keyOf(path)).error;
}

bool SettingsFile::writeUnsaved()
{
    return writeHeldAndUnsaved(false);
}

bool SettingsFile::writeHeldAndUnsaved(bool last)
{
    HeldWriter writer;
    {
        QMutexLocker locker(&kept().lock);
        writer = kept().heldWriter;
    }
    const bool nothingHeld = !writer || writer(last);
    // What a failed write left is the whole file: written whole, as a store writes its own.
    for (const QString &path : unsavedFiles()) {
        QSettings::SettingsMap content;
        {
            QMutexLocker locker(&kept().lock);
            const auto file = kept().files.constFind(keyOf(path));
            if (file == kept().files.cend() || !file->hasUnsaved)
                continue;
            content = file->unsaved;
        }
        writeWhole(path, content);
    }
    return unsavedFiles().isEmpty() && nothingHeld;
}

void SettingsFile::lastTryForUnsaved()
{
    // A file damaged or emptied since the run last read or wrote it, that no opening met since,
    // is made whole now as the next opening would have: else the next start would find it so and
    // take the defaults for the user's settings. What a run begun unable to write its folder holds
    // goes first: once the folder can be written, the run is one that saves, and remakes.
    HeldWriter writer;
    {
        QMutexLocker locker(&kept().lock);
        writer = kept().heldWriter;
    }
    if (writer)
        writer(true);
    QStringList read;
    {
        QMutexLocker locker(&kept().lock);
        for (auto it = kept().files.cbegin(); it != kept().files.cend(); ++it)
            if (it->hasLastRead)
                read << it.key();
    }
    for (const QString &path : qAsConst(read))
        remakeIfBroken(path);
    if (writeHeldAndUnsaved(false))
        return;
    for (const QString &path : unsavedFiles())
        qCInfo(lcSettingsFile).noquote() << "[Settings]" << path
                                         << "could not be saved (" + qt_error_string(unsavedError(path))
                + ") - what was set since its last write is lost with this run";
}

bool SettingsFile::remakeIfBroken(const QString &path)
{
    // Made whole by the writer in one whole write, as an opening would.
    std::lock_guard<QRecursiveMutex> opening(openingLock());
    QString aside;
    if (!brokenSinceRead(path, ReadOnly) || isHeld(path) || !prepareForWriting(path, true, aside))
        return false;
    return makeWhole(path, aside, {}).written;
}

void SettingsFile::setRemake(Remake remake)
{
    QMutexLocker locker(&kept().lock);
    kept().remake = std::move(remake);
}

void SettingsFile::setRemadeOnRead(bool remade)
{
    QMutexLocker locker(&kept().lock);
    kept().remadeOnRead = remade;
}

void SettingsFile::setHeldWriter(HeldWriter writer)
{
    QMutexLocker locker(&kept().lock);
    kept().heldWriter = std::move(writer);
}

void SettingsFile::setHeldPaths(const QStringList &paths)
{
    QMutexLocker locker(&kept().lock);
    kept().heldPaths.clear();
    for (const QString &path : paths)
        kept().heldPaths << keyOf(path);
    kept().toldHeld.clear();
}

bool SettingsFile::isHeld(const QString &path)
{
    const QString key = keyOf(path);
    QMutexLocker locker(&kept().lock);
    return std::any_of(kept().heldPaths.cbegin(), kept().heldPaths.cend(),
        [&key](const QString &held) { return key == held || key.startsWith(held + QLatin1Char('/')); });
}

void SettingsFile::setOpeningWaits(std::function<void()> told)
{
    kept().openingWaits = std::move(told);
}

void SettingsFile::forgetLastRead()
{
    QMutexLocker locker(&kept().lock);
    for (KeptFile &entry : kept().files) {
        entry.lastRead.clear();
        entry.hasLastRead = false;
        entry.stamp = Stamp();
    }
}

bool SettingsFile::ensurePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path)) {
        qCWarning(lcSettingsFile) << "cannot create" << path;
        return false;
    }
    keepPrivate(path, kPrivateFolder);
    return true;
}

QString SettingsFile::accessProblem(const QString &path, Kind kind, int *errorCode)
{
    int ignored = 0;
    int &told = errorCode ? *errorCode : ignored;
    told = 0;
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    if (::lstat(name.constData(), &info) != 0) {
        const int error = errno;
        told = error == ENOENT ? 0 : error;
        if (error == EACCES) {
            // Whether it is there cannot be known: the folder that keeps it out of reach is named.
            const QString closed = closedFolderAbove(path);
            if (!closed.isEmpty())
                return QStringLiteral("the folder above it, %1, cannot be entered (%2)")
                    .arg(closed, qt_error_string(error));
        }
        if (error != ENOENT)
            return qt_error_string(error);
        // Missing: made on the first write, when the nearest folder there lets it.
        QString parent = QFileInfo(path).absolutePath();
        while (parent != QLatin1String("/") && !QFileInfo::exists(parent) && !QFileInfo(parent).isSymLink())
            parent = QFileInfo(parent).absolutePath();
        const QString problem = accessProblem(parent, Folder, &told);
        if (problem.isEmpty())
            return QString();
        // Said of that folder in the log's words for an entry ("can be read but not written").
        QString state;
        if (problem.startsWith(QLatin1String("it ")))
            state = problem.mid(3);
        else if (::access(QFile::encodeName(parent).constData(), R_OK | X_OK) == 0)
            state = QStringLiteral("can be read but not written (%1)").arg(problem);
        else
            state = QStringLiteral("cannot be read (%1)").arg(problem);
        return QStringLiteral("the folder above it, %1, %2").arg(parent, state);
    }
    // Each reason goes on the log's "<path> <what is wrong>:" as a clause of its own.
    // A link counts as what it leads to; one that leads nowhere is no folder and no file.
    if (S_ISLNK(info.st_mode) && ::stat(name.constData(), &info) != 0) {
        told = errno;
        return QStringLiteral("it is a link that leads nowhere (%1)").arg(qt_error_string(told));
    }
    if (kind == Folder && !S_ISDIR(info.st_mode))
        return QStringLiteral("it is not a folder");
    // A folder may hold what its user put there: it is named, never moved. A FIFO, a device or a
    // socket is a file no property list can be read from: a damaged file, kept aside and made
    // anew by the store as any other.
    if (kind == File && S_ISDIR(info.st_mode))
        return QStringLiteral("it is not a regular file");
    if (kind == File && !S_ISREG(info.st_mode))
        return QString();
    if (::access(name.constData(), kind == Folder ? R_OK | W_OK | X_OK : R_OK | W_OK) != 0) {
        told = errno;
        return qt_error_string(told);
    }
    return QString();
}

QString SettingsFile::closedFolderAbove(const QString &path)
{
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // From the root down: the first folder that may not be entered keeps all below it out of reach.
    for (int slash = full.indexOf(QLatin1Char('/'), 1); slash > 0; slash = full.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString folder = full.left(slash);
        if (::access(QFile::encodeName(folder).constData(), X_OK) != 0 && errno == EACCES)
            return folder;
    }
    return QString();
}

bool SettingsFile::isDamaged(const QString &path)
{
    QSettings::SettingsMap map;
    return readFile(path, map) == Unreadable;
}

SettingsFile::Reading SettingsFile::readFile(const QString &path, QSettings::SettingsMap &map)
{
    // A folder in the file's place is something in the way (the start names it), not a damaged
    // file: it is never moved.
    if (RegularFile::kindOf(path) == RegularFile::Folder)
        return NotRead;
    QByteArray bytes;
    switch (RegularFile::read(path, PlistSettingsFormat::maxFileBytes(path), bytes)) {
    case RegularFile::Read:
        break;
    case RegularFile::NotRegular:
    case RegularFile::TooLarge:
        return Unreadable;
    case RegularFile::NotThere:
    case RegularFile::Failed:
        return NotRead;
    }
    if (bytes.isEmpty())
        return Emptied;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return PlistSettingsFormat::read(buffer, map, path) ? Readable : Unreadable;
}

bool SettingsFile::brokenSinceRead(const QString &path, Access access)
{
    KeptFile file;
    {
        QMutexLocker locker(&kept().lock);
        file = kept().files.value(keyOf(path));
        // What a failed write left in memory is the whole file; a run that saves none of its
        // settings remakes nothing when it reads.
        if (file.hasUnsaved || !file.hasLastRead || file.lastRead.isEmpty()
            || (access == ReadOnly && !kept().remadeOnRead))
            return false;
    }
    const Stamp now = stampOf(path);
    // Unchanged since the run read or wrote it, or gone (its user's doing).
    if (now == file.stamp || now.size < 0)
        return false;
    // A head no property list starts with is told without reading the rest: at the end's last
    // try, a large store's read would take most of the grace.
    if (now.regular && headIsNoList(path))
        return true;
    QSettings::SettingsMap map;
    const Reading reading = readFile(path, map);
    return reading == Emptied || reading == Unreadable;
}

namespace {
QString asidePath(const QString &path)
{
    const QString stem
        = path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    return target;
}
} // namespace

QString SettingsFile::keepDamagedAside(const QString &path)
{
    const Stamp damaged = stampOf(path);
    {
        QMutexLocker locker(&kept().lock);
        const auto file = kept().files.constFind(keyOf(path));
        if (file != kept().files.cend() && !file->aside.isEmpty() && damaged.size >= 0 && file->asideOf == damaged
            && RegularFile::kindOf(file->aside) != RegularFile::Missing)
            return file->aside;
    }
    // What no property list can be is named: the notice's "cannot be read" says the rest.
    qint64 size = 0;
    const RegularFile::Kind kind = RegularFile::kindOf(path, &size);
    const qint64 cap = PlistSettingsFormat::maxFileBytes(path);
    if (kind == RegularFile::Special)
        qCInfo(lcSettingsFile) << "settings file" << path << "is not a regular file (a FIFO, a device or a socket)";
    else if (kind == RegularFile::Regular && size > cap)
        qCInfo(lcSettingsFile) << "settings file" << path << "holds" << size << "bytes, more than any settings file";
    const QString target = asidePath(path);
    step(WriteStep::KeepingAside);
    // A second name for the damaged file: the path holds it until the new file takes its place.
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(target);
    // One the user made read-only is moved instead: the new file could not replace it.
    const bool writable = ::access(from.constData(), W_OK) == 0;
    bool done = writable && ::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0;
    bool moved = false;
    if (!done && writable && kind == RegularFile::Regular && size <= cap) {
        // A file system without links: a copy, made whole before it takes its name.
        QByteArray bytes;
        QSaveFile copy(target);
        done = RegularFile::read(path, cap, bytes) == RegularFile::Read && copy.open(QIODevice::WriteOnly)
            && ::fchmod(copy.handle(), 0600) == 0 && copy.write(bytes) == bytes.size() && copy.commit();
    }
    if (!done) {
        // Neither (read-only, or a FIFO or a huge file where there are no links): moved, the path
        // left without it until the new file takes its place.
        done = moved = QFile::rename(path, target);
    }
    step(WriteStep::KeptAside);
    if (!done) {
        qCWarning(lcSettingsFile) << "settings file" << path << "cannot be read and cannot be moved aside";
        return QString();
    }
    // Kept aside (a second name, a copy, or the file itself moved), it holds the store's
    // settings: owner-only.
    keepPrivate(target, kPrivateFile);
    QMutexLocker locker(&kept().lock);
    KeptFile &file = kept().files[keyOf(path)];
    file.aside = target;
    file.asideOf = moved ? Stamp() : damaged;
    return target;
}

void SettingsFile::tellMadeAnew(const QString &path, const QString &aside, bool runValues, int error)
{
    if (error) {
        // Nothing claims what did not happen: where the damaged file is, and that the run keeps
        // what it holds of it in memory (the failed write told how, and tries again).
        if (aside.isEmpty())
            qCWarning(lcSettingsFile).noquote()
                << "settings file" << path << "was found empty and could not be made anew ("
                    + qt_error_string(error) + ")";
        else
            qCWarning(lcSettingsFile).noquote()
                << "settings file" << path << "cannot be read; kept as" << aside
                << "; it could not be made anew (" + qt_error_string(error) + ")";
        return;
    }
    const char *made = runValues ? "and made anew with the settings this run uses" : "and made anew from defaults";
    // At the default filter: every setting it held may be back to its default.
    if (aside.isEmpty())
        qCInfo(lcSettingsFile) << "settings file" << path << "was found empty" << made;
    else
        qCInfo(lcSettingsFile) << "settings file" << path << "cannot be read; kept as" << aside << made;
    emit notifier()->damagedFileKeptAside(path, aside, runValues);
}

QString SettingsFile::keepCopyAside(const QString &path, const QString &reason)
{
    // A store that loads the same file again before saving keeps one copy of it.
    static QMutex copiedLock;
    static QHash<QString, QPair<QByteArray, QString>> copied; // path -> digest, copy
    QByteArray bytes;
    int error = 0;
    const qint64 cap = PlistSettingsFormat::maxFileBytes(path);
    const RegularFile::Result read = RegularFile::read(path, cap, bytes, &error);
    if (read != RegularFile::Read) {
        qCWarning(lcSettingsFile).noquote()
            << "settings file" << path << reason
            << "and cannot be copied aside (" + RegularFile::describe(read, cap, error) + ")";
        return QString();
    }
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    QMutexLocker locker(&copiedLock);
    const auto earlier = copied.constFind(path);
    if (earlier != copied.cend() && earlier->first == digest && QFileInfo::exists(earlier->second))
        return earlier->second;

    const QString target = asidePath(path);
    QFile copy(target);
    bool done = copy.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (done) {
        keepPrivate(target, kPrivateFile);
        done = copy.write(bytes) == bytes.size() && copy.flush();
        copy.close();
        if (!done)
            copy.remove();
    }
    if (!done) {
        qCWarning(lcSettingsFile) << "settings file" << path << reason << "and cannot be copied aside";
        return QString();
    }
    copied.insert(path, qMakePair(digest, target));
    qCWarning(lcSettingsFile) << "settings file" << path << reason << "; a copy is kept as" << target;
    return target;
}

QList<int> SettingsFile::arrayEntries(QSettings &settings, const QString &array, bool &consistent)
{
    settings.beginGroup(array);
    const QStringList groups = settings.childGroups();
    const QVariant size = settings.value(QStringLiteral("size"));
    settings.endGroup();

    QList<int> indexes;
    for (const QString &group : groups) {
        bool number = false;
        const int n = group.toInt(&number);
        if (number && n >= 1 && QString::number(n) == group)
            indexes.append(n - 1);
        else
            consistent = false;
    }
    std::sort(indexes.begin(), indexes.end());
    bool sizeIsNumber = false;
    const int declared = size.toInt(&sizeIsNumber);
    if (size.isValid() ? (!sizeIsNumber || declared != indexes.size()) : !indexes.isEmpty())
        consistent = false;
    if (!indexes.isEmpty() && indexes.constLast() != indexes.size() - 1)
        consistent = false;
    return indexes;
}
