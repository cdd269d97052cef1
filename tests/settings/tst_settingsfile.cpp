#include "../core/LogCapture.h"
#include "FullProfiles.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Step = SettingsFile::WriteStep;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Written in place, as another program would (same inode).
bool writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// What the file holds, read without QSettings; false when it is no list (or missing, or empty).
bool readList(const QString &path, QSettings::SettingsMap &map)
{
    QByteArray bytes = readBytes(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return !bytes.isEmpty() && PlistSettingsFormat::read(buffer, map, path);
}

struct FileState {
    bool exists = false;
    ino_t inode = 0;
    int mode = 0;
};

FileState stateOf(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return { true, info.st_ino, int(info.st_mode & 0777) };
}

// A store of a few megabytes: its write takes several write calls.
QSettings::SettingsMap storeOf(int entries, const QString &mark)
{
    QSettings::SettingsMap map;
    for (int i = 0; i < entries; ++i)
        map.insert(QStringLiteral("Group%1/key%2").arg(i / 100).arg(i), mark + QString(400, QLatin1Char('v')));
    return map;
}

QByteArray damagedHead(QByteArray bytes)
{
    // The head overwritten, as a tool that writes over the file in place would leave it.
    bytes.replace(0, 64, QByteArray(64, '#'));
    return bytes;
}

enum class Kind { Save, Sync, FirstSync, RemakeDamaged, RemakeEmptied, LastTryDamaged };

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void writerStoppedAtAnyStepLeavesOldOrNew_data();
    void writerStoppedAtAnyStepLeavesOldOrNew();
    void lastTryRemakesLargeStoreWhole_data();
    void lastTryRemakesLargeStoreWhole();
    void holdsLastWrite_data();
    void holdsLastWrite();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettingsFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SettingsFile::forgetLastRead();
}

void TestSettingsFile::cleanup()
{
    SettingsFile::setWriteSteps(nullptr);
    SettingsFile::setRemake(nullptr);
    PlistSettingsFormat::setWriteFaults(nullptr);
    m_dir.reset();
}

void TestSettingsFile::writerStoppedAtAnyStepLeavesOldOrNew_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("ordinary save of a whole file") << Kind::Save << "KdHotkeyProfiles.plist";
    QTest::newRow("a QSettings sync") << Kind::Sync << "CommonSetting.plist";
    QTest::newRow("a QSettings sync of a file not there yet") << Kind::FirstSync << "SpotifyConfiguration.plist";
    QTest::newRow("remake of a damaged file at an opening") << Kind::RemakeDamaged << "KdMixerProfiles.plist";
    QTest::newRow("remake of an emptied file at the end's last try") << Kind::RemakeEmptied << "KdHotkeyProfiles.plist";
    QTest::newRow("remake of a damaged file at the end's last try") << Kind::LastTryDamaged << "CommonSetting.plist";
}

// The writer stopped at each of its steps (a child process that ends there at once, as a
// SIGKILL or a power cut would end it): the path holds the version before or the new one,
// whole, never less.
void TestSettingsFile::writerStoppedAtAnyStepLeavesOldOrNew()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    const QString path = m_dir->filePath(name);
    const QSettings::SettingsMap old = storeOf(6000, QStringLiteral("old"));
    QVERIFY(SettingsFile::writeWhole(path, old).written);
    const QByteArray oldBytes = readBytes(path);
    QVERIFY(oldBytes.size() > 2 * 1024 * 1024);

    QSettings::SettingsMap expected = old;
    QByteArray before = oldBytes; // what the path holds as the write begins
    const bool damaged = kind == Kind::RemakeDamaged || kind == Kind::LastTryDamaged;
    if (kind == Kind::Save)
        expected = storeOf(6000, QStringLiteral("new"));
    else if (kind == Kind::FirstSync)
        expected = { { QStringLiteral("Extra/setting"), 42 } };
    else if (kind == Kind::Sync)
        expected.insert(QStringLiteral("Extra/setting"), 42);
    else if (kind == Kind::RemakeEmptied)
        before = QByteArray();
    else
        before = damagedHead(oldBytes);

    const auto restore = [&] {
        for (const QString &entry : QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden))
            if (entry != name)
                QFile::remove(m_dir->filePath(entry));
        if (kind == Kind::FirstSync)
            return !QFileInfo::exists(path) || QFile::remove(path);
        return writeInPlace(path, before);
    };
    const auto act = [&] {
        switch (kind) {
        case Kind::Save:
            SettingsFile::writeWhole(path, expected);
            break;
        case Kind::Sync:
        case Kind::FirstSync: {
            SettingsFile file(path, SettingsFile::ReadWrite);
            file.settings().setValue(QStringLiteral("Extra/setting"), 42);
            file.sync();
            break;
        }
        case Kind::RemakeDamaged: {
            const SettingsFile file(path, SettingsFile::ReadOnly);
            break;
        }
        case Kind::RemakeEmptied:
        case Kind::LastTryDamaged:
            SettingsFile::lastTryForUnsaved();
            break;
        }
    };
    // Each child ends at step `stopAt` (counted from 1), or runs through (0) and tells the steps
    // it met through a pipe.
    const auto runChild = [&](int stopAt, QList<Step> *met) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            int count = 0;
            SettingsFile::setWriteSteps([&](Step step) {
                const char byte = char(step);
                (void)!::write(pipeEnds[1], &byte, 1);
                if (++count == stopAt)
                    ::_exit(0);
            });
            act();
            ::_exit(stopAt ? 3 : 0);
        }
        ::close(pipeEnds[1]);
        char byte = 0;
        while (::read(pipeEnds[0], &byte, 1) == 1)
            if (met)
                met->append(Step(byte));
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    QVERIFY(restore());
    QList<Step> steps;
    QCOMPARE(runChild(0, &steps), 0);
    // Through the whole writer: made beside, written in several calls, flushed, renamed over.
    QVERIFY2(steps.count(Step::Wrote) >= (kind == Kind::FirstSync ? 1 : 3), qPrintable(QString::number(steps.count(Step::Wrote))));
    for (const Step step : { Step::Opened, Step::Flushing, Step::Flushed, Step::Renaming, Step::Renamed })
        QCOMPARE(steps.count(step), 1);
    QCOMPARE(steps.count(Step::KeptAside), damaged ? 1 : 0);
    QSettings::SettingsMap done;
    QVERIFY(readList(path, done));
    QCOMPARE(done, expected);
    QCOMPARE(stateOf(path).mode, 0600);

    for (int stopAt = 1; stopAt <= steps.size(); ++stopAt) {
        const QByteArray at = QByteArray("stopped at step ") + QByteArray::number(stopAt) + " ("
            + QByteArray::number(int(steps.at(stopAt - 1))) + ")";
        QVERIFY(restore());
        QCOMPARE(runChild(stopAt, nullptr), 0);
        const QByteArray now = readBytes(path);
        QSettings::SettingsMap map;
        const bool isNew = readList(path, map) && map == expected;
        // A file not there yet is there whole or not at all: never an empty file that a start
        // would take for one emptied.
        QVERIFY2(stateOf(path).exists || kind == Kind::FirstSync, at.constData());
        QVERIFY2(isNew || (kind == Kind::FirstSync ? !stateOf(path).exists : now == before), at.constData());
        if (isNew)
            QVERIFY2(stateOf(path).mode == 0600, at.constData());
        // A damaged file is kept aside whole from the moment it is.
        for (const QString &aside : QDir(m_dir->path()).entryList({ name + ".damaged-*" }))
            QVERIFY2(readBytes(m_dir->filePath(aside)) == before, at.constData());
    }
}

void TestSettingsFile::lastTryRemakesLargeStoreWhole_data()
{
    QTest::addColumn<bool>("damaged"); // else emptied
    QTest::addColumn<bool>("fails"); // the disk is full as the remake writes
    QTest::newRow("emptied") << false << false;
    QTest::newRow("damaged") << true << false;
    QTest::newRow("emptied, the remake fails") << false << true;
    QTest::newRow("damaged, the remake fails") << true << true;
}

// The end's last try meets a large store emptied or damaged behind the run's back: it writes
// the file's defaults and what the run last read of it through the writer, in one whole write,
// and says what it did only once it is done; a remake that fails says so, and where the damaged
// copy is.
void TestSettingsFile::lastTryRemakesLargeStoreWhole()
{
    QFETCH(bool, damaged);
    QFETCH(bool, fails);
    const QString path = m_dir->filePath(QStringLiteral("KdHotkeyProfiles.plist"));
    const QSettings::SettingsMap store = FullProfiles::map(60);
    QVERIFY(SettingsFile::writeWhole(path, store).written);
    const QByteArray bytes = readBytes(path);
    const QByteArray broken = damaged ? damagedHead(bytes) : QByteArray();
    QVERIFY(writeInPlace(path, broken));
    SettingsFile::setRemake([&path](const QString &file, QSettings &settings) {
        if (file == path)
            settings.setValue(QStringLiteral("App Info/Default"), 1);
    });
    QSettings::SettingsMap expected = store;
    expected.insert(QStringLiteral("App Info/Default"), 1);

    // A line that says the file was made anew comes after the new file took its place.
    LogCapture log(LogCapture::Everything);
    int linesAtRename = -1;
    int opened = 0;
    int renamed = 0;
    QString pathHeldAtKeptAside = QStringLiteral("(never kept aside)");
    SettingsFile::setWriteSteps([&](Step step) {
        opened += step == Step::Opened;
        renamed += step == Step::Renamed;
        if (step == Step::Renamed)
            linesAtRename = log.lines().size();
        if (step == Step::KeptAside)
            pathHeldAtKeptAside = readBytes(path) == broken ? QStringLiteral("damaged") : QStringLiteral("other");
    });
    if (fails)
        PlistSettingsFormat::setWriteFaults([](const QString &) { return PlistSettingsFormat::WriteFault { ENOSPC, false }; });
    SettingsFile::lastTryForUnsaved();
    PlistSettingsFormat::setWriteFaults(nullptr);
    SettingsFile::setWriteSteps(nullptr);
    const QStringList lines = log.take();

    const QStringList aside = QDir(m_dir->path()).entryList({ "KdHotkeyProfiles.plist.damaged-*" });
    QCOMPARE(aside.size(), damaged ? 1 : 0);
    if (damaged) {
        QCOMPARE(readBytes(m_dir->filePath(aside.first())), broken);
        // Kept aside by a link or a copy: the path never held less than the damaged file.
        QCOMPARE(pathHeldAtKeptAside, QStringLiteral("damaged"));
    }
    QList<int> madeAnew;
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(QLatin1String("and made anew")))
            madeAnew << i;
    if (fails) {
        // The path holds what it held; nothing claims the file was made anew, and the log says
        // it could not be, and where the damaged copy is.
        QCOMPARE(readBytes(path), broken);
        QVERIFY2(madeAnew.isEmpty(), qPrintable(lines.join('\n')));
        const auto toldFailed = [&](const QString &line) {
            return line.contains(path) && line.contains("could not be made anew")
                && (!damaged || line.contains(m_dir->filePath(aside.first())));
        };
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), toldFailed), qPrintable(lines.join('\n')));
        QVERIFY(!SettingsFile::holdsLastWrite(path));
        return;
    }
    QSettings::SettingsMap onDisk;
    QVERIFY(readList(path, onDisk));
    QCOMPARE(onDisk.size(), expected.size());
    QVERIFY(onDisk == expected);
    QVERIFY(SettingsFile::holdsLastWrite(path));
    // One pass of the writer, told once it is done.
    QCOMPARE(opened, 1);
    QCOMPARE(renamed, 1);
    QCOMPARE(madeAnew.size(), 1);
    QVERIFY2(madeAnew.first() >= linesAtRename, qPrintable(lines.join('\n')));
}

using Change = std::function<void(const QString &path)>;
Q_DECLARE_METATYPE(Change)

void TestSettingsFile::holdsLastWrite_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("held");
    QTest::newRow("after the run's write") << Change([](const QString &) {}) << true;
    QTest::newRow("emptied") << Change([](const QString &path) { QVERIFY(writeInPlace(path, {})); }) << false;
    QTest::newRow("replaced by another program, same size") << Change([](const QString &path) {
        const QByteArray bytes = readBytes(path);
        QByteArray other = bytes;
        other.replace(other.indexOf("first"), 5, "other");
        QVERIFY(other != bytes);
        QFile::remove(path + ".new");
        QFile next(path + ".new");
        QVERIFY(next.open(QIODevice::WriteOnly) && next.write(other) == other.size());
        next.close();
        QVERIFY(::rename(QFile::encodeName(next.fileName()).constData(), QFile::encodeName(path).constData()) == 0);
    }) << false;
    QTest::newRow("written over in place by another program, same size") << Change([](const QString &path) {
        QByteArray other = readBytes(path);
        other.replace(other.indexOf("first"), 5, "other");
        QVERIFY(writeInPlace(path, other));
    }) << false;
    QTest::newRow("damaged") << Change([](const QString &path) {
        QVERIFY(writeInPlace(path, damagedHead(readBytes(path))));
    }) << false;
    QTest::newRow("removed") << Change([](const QString &path) { QVERIFY(QFile::remove(path)); }) << false;
}

// Whether the disk still holds the version the run wrote, by the stamp the writer took of it:
// whatever changed it since, at once after the write too, is seen.
void TestSettingsFile::holdsLastWrite()
{
    QFETCH(Change, change);
    QFETCH(bool, held);
    const QString path = m_dir->filePath(QStringLiteral("KdHotkeyProfiles.plist"));
    // Never read nor written by this run; then read whole.
    QVERIFY(writeInPlace(path, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a.b</key>"
                               "<string>x</string></dict></plist>"));
    QVERIFY(!SettingsFile::holdsLastWrite(path));
    {
        const SettingsFile file(path, SettingsFile::ReadOnly);
        QCOMPARE(const_cast<SettingsFile &>(file).settings().value("a/b").toString(), QStringLiteral("x"));
    }
    QVERIFY(SettingsFile::holdsLastWrite(path));
    const SettingsFile::Outcome outcome = SettingsFile::writeWhole(path,
        { { QStringLiteral("a/b"), QStringLiteral("first") }, { QStringLiteral("a/c"), 2 } });
    QVERIFY(outcome.written);
    QVERIFY(SettingsFile::holdsLastWrite(path));
    change(path);
    QCOMPARE(SettingsFile::holdsLastWrite(path), held);
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
