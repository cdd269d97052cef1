/*
 * Drives the core's firmware upgrade paths against an emulated console and audio interface on an
 * in-process USB bus, timed by a virtual clock. Each test builds a Bench. The Bench installs its
 * clock and recording backend as process-wide instances, plugs the emulators, wires a device
 * manager into a core and reads the firmware version once, so the journals and waits a test
 * inspects start empty. Tests then call image preparation, per-chip setters, per-chip programming
 * and the full upgrade. They check return codes against the command journal, the audio requests,
 * the recorded clock waits and the progress pairs the core emits. The anonymous-namespace helpers
 * build deterministic byte patterns, temporary files and spaced-hex report heads to compare
 * against.
 */
#include "AudioInterfaceEmulator.h"
#include "ConsoleEmulator.h"
#include "EmulatedUsbBackend.h"
#include "KdClock.h"
#include "KdCorePrivate.h"
#include "KdDeviceManagerPrivate.h"
#include "LogCapture.h"
#include "UsbHidDriver.h"

#include <kd520core/KdCore.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstring>

using namespace KdSdk;
using KdEmu::AudioInterfaceEmulator;
using KdEmu::ConsoleEmulator;
using KdEmu::EmulatedUsbBackend;
using KdEmu::JournalEntry;

namespace {
// Nanoseconds per millisecond, since the test clock and journal times count in nanoseconds.
constexpr qint64 kMs = 1000000;
// Request codes used to filter the audio emulator's recorded requests: downloads are counted per
// block, resets into DFU once per switch attempt.
constexpr uint8_t kDownload = 1;
constexpr uint8_t kResetIntoDfu = 0xF2;

// Records the context every look-up by ids goes through.
class RecordingBackend : public EmulatedUsbBackend {
public:
    // Every context passed to the look-up, in call order with duplicates kept, so xmosDownload can
    // check each one against the manager's context.
    QList<libusb_context *> lookups;
    // Only records and then delegates, so look-up results are exactly those of the emulated bus.
    libusb_device_handle *open_device_with_vid_pid(libusb_context *ctx, uint16_t vendorId, uint16_t productId) override
    {
        lookups.append(ctx);
        return EmulatedUsbBackend::open_device_with_vid_pid(ctx, vendorId, productId);
    }
};

// A console and its audio interface on one in-process bus, the device manager that
// owns the USB context, a virtual clock, and a core whose driver holds the console.
struct Bench {
    // Declared before manager and core so that, destroyed in reverse order, the clock, bus and
    // emulators outlive both.
    TestClock clock;
    RecordingBackend usb;
    ConsoleEmulator console;
    AudioInterfaceEmulator audio;
    QScopedPointer<KdDeviceManagerPrivate> manager;
    QScopedPointer<KdCorePrivate> core;
    // Each (done, total) pair of upgradeProgress in emission order; the context-free lambda
    // connection runs in whichever thread emits.
    QList<QPair<quint64, quint64>> progress;

    // audioPlugged false leaves the audio interface off the bus (xmosNeverFound); audioInDfu
    // starts it already in its Dfu personality.
    explicit Bench(bool audioPlugged = true, bool audioInDfu = false)
    {
        // Both instances are installed before the manager and core below are built.
        KdClock::setInstance(&clock);
        UsbBackend::setInstance(&usb);
        usb.setHotplugCapability(false);
        usb.plug(&console);
        // The audio emulator is attached to the bus even when it is not plugged; plugging it is a
        // separate step below.
        audio.attachBus(&usb);
        if (audioInDfu)
            audio.setPersonality(AudioInterfaceEmulator::Personality::Dfu);
        if (audioPlugged)
            usb.plug(&audio);
        console.firmware().setAudioInterface(&audio);
        manager.reset(new KdDeviceManagerPrivate);
        core.reset(new KdCorePrivate);
        // The core uses this manager, and the manager outlives it: the destructor resets core
        // first.
        core->setManagerForTesting(manager.data());
        // The HID driver gets a console handle opened directly on the emulated bus rather than
        // found by look-up.
        core->hidDriver()->init(usb.openConsole(&console));
        // Connected before any upgrade so the first progress step is captured.
        QObject::connect(core.data(), &KdCorePrivate::upgradeProgress, [this](quint64 done, quint64 total) {
            progress.append({ done, total });
        });
        clock.advanceNs(200 * kMs);
        FirmwareVersion version;
        core->getFirmwareVersion(version); // what opening the console reads
        // Clearing the journal and taking the pending waits here means later commands(),
        // firstCommandTime() and takeWaits() calls see only what the test itself triggers.
        console.clearJournal();
        clock.takeWaits();
    }
    ~Bench()
    {
        // Core goes before manager because it was handed a pointer to the manager; the instances
        // are cleared last because they point into this Bench's own members.
        core.reset();
        manager.reset();
        UsbBackend::setInstance(nullptr);
        KdClock::setInstance(nullptr);
    }
    // Matches on byte 1 only, with byte 0 not checked, and keeps journal order; e.g. a command
    // whose head is "02 20 00 01" is found by code 0x20. Every command entry must hold at least
    // two bytes.
    QList<QByteArray> commands(uchar code) const
    {
        QList<QByteArray> out;
        for (const JournalEntry &entry : console.journal(JournalEntry::Command)) {
            if (uchar(entry.data[1]) == code)
                out.append(entry.data);
        }
        return out;
    }
    // Returns the time of the first command with this code and, when argument is 0 or more, this
    // byte 2; -1 when none matches. For example, firstCommandTime(0x14, 0xC0) skips a "02 14 40"
    // command.
    qint64 firstCommandTime(uchar code, int argument = -1) const
    {
        for (const JournalEntry &entry : console.journal(JournalEntry::Command)) {
            if (uchar(entry.data[1]) == code && (argument < 0 || uchar(entry.data[2]) == argument))
                return entry.timeNs;
        }
        return -1;
    }
    // True as soon as any single register-write entry has this address and this value.
    bool registerWritten(uchar address, uchar value) const
    {
        for (const JournalEntry &entry : console.journal(JournalEntry::RegisterWrite)) {
            if (uchar(entry.data[0]) == address && uchar(entry.data[1]) == value)
                return true;
        }
        return false;
    }
};

// Deterministic bytes that differ by seed. The i >> 8 term breaks the 256-byte period that 7 * i
// alone has: with seed 0, byte 0 is 0 but byte 256 is (1792 + 1) & 0xff = 1, so a misplaced page
// cannot compare equal.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed * 13 + (i >> 8)) & 0xff);
    return bytes;
}

// The file is closed when QFile leaves scope, so its bytes are written before the path is returned
// to the caller.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Lower-case hex of the first length bytes, space separated, e.g. "02 20 00 01", so commands
// compare as readable strings.
QByteArray head(const QByteArray &report, int length)
{
    return report.left(length).toHex(' ');
}

// A prepared N9H26 image the emulator accepts: header magic, version at 16..19.
QByteArray n9h26Image(int size, const QByteArray &version)
{
    // Bytes 0..3 become the header magic and 16..19 the version; the rest keeps the pattern.
    QByteArray image = pattern(size, 2);
    image.replace(0, 4, QByteArray::fromHex("2054564e"));
    image.replace(16, 4, version);
    return image;
}
} // namespace

// Each slot is one Qt test; a slot ending in _data supplies the rows its namesake is run with.
class TestFirmware : public QObject {
    Q_OBJECT
private slots:
    void n9h26ImagePreparation_data();
    void n9h26ImagePreparation();
    void nuc100ImagePreparation_data();
    void nuc100ImagePreparation();
    void touchImageExtraction();
    void settersSkipCurrentVersions_data();
    void settersSkipCurrentVersions();
    void settersRefuseUnreadableFiles_data();
    void settersRefuseUnreadableFiles();
    void n9h26Programming();
    void nuc100Programming_data();
    void nuc100Programming();
    void touchProgramming();
    void programmingFailures_data();
    void programmingFailures();
    void xmosDownload_data();
    void xmosDownload();
    void xmosNeverFound();
    void xmosFailures_data();
    void xmosFailures();
    void fullUpgradeOrderProgressAndVersions();
    void fullUpgradeStopsAtFirstError();
    void resetRegisterWrite_data();
    void resetRegisterWrite();
    void restartAfterUpgrade_data();
    void restartAfterUpgrade();
    void upgradeRunsOnItsThread();
    void destroyingTheCoreStopsARunningUpgrade();
    void ispEnableRegister();
};

void TestFirmware::n9h26ImagePreparation_data()
{
    // fill is the expected number of 0xFF bytes after the file. From the sizes: 240 bytes give 16
    // + 240 + 0 + 4 = 260, and 241 bytes give 16 + 241 + 255 + 4 = 516, so one byte more adds 256.
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("fill");
    QTest::addColumn<QByteArray>("word");
    QTest::newRow("fits a page") << 240 << "/fw/n9h26_01020304.bin" << 0 << QByteArray::fromHex("23121920");
    QTest::newRow("one byte over") << 241 << "/fw/n9h26_01020304.bin" << 255 << QByteArray::fromHex("23121920");
    // Eight hex digits in the file name land byte-reversed in the word; a name that does not parse
    // as hex keeps the same word as the other rows.
    QTest::newRow("touch word in name") << 240 << "/fw/N9_CTPM_1A2B3C4D.bin" << 0 << QByteArray::fromHex("4d3c2b1a");
    QTest::newRow("bad hex in name") << 240 << "/fw/N9_CTPM_1A2B3C4X.bin" << 0 << QByteArray::fromHex("23121920");
}

void TestFirmware::n9h26ImagePreparation()
{
    QFETCH(int, fileSize);
    QFETCH(QString, path);
    QFETCH(int, fill);
    QFETCH(QByteArray, word);
    const QByteArray file = pattern(fileSize, 1);
    const QByteArray image = KdCorePrivate::prepareN9h26Image(file, path);
    // Layout checked below: 16-byte header, the file unchanged, 0xFF fill, then a 4-byte trailer.
    QCOMPARE(image.size(), 16 + fileSize + fill + 4);
    QCOMPARE(image.left(4), QByteArray::fromHex("2054564e"));
    QCOMPARE(image.mid(4, 4), word);
    // Bytes 8..11 must be the file size in one low byte plus three zeros. The hex is padded to two
    // digits (240 gives "f0"), so this form holds only for sizes under 256.
    QCOMPARE(image.mid(8, 4),
        QByteArray::fromHex(QByteArray::number(fileSize, 16).rightJustified(2, '0')) + QByteArray(3, '\0'));
    QCOMPARE(image.mid(12, 4), QByteArray::fromHex("4e565420"));
    QCOMPARE(image.mid(16, fileSize), file);
    QCOMPARE(image.mid(16 + fileSize, fill), QByteArray(fill, char(0xFF)));
    QCOMPARE(image.right(4), QByteArray::fromHex("5aa55aa5"));
}

void TestFirmware::nuc100ImagePreparation_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("imageSize");
    // Sizes round up to a multiple of 512, and an exact multiple gets one more whole block: 1024
    // becomes 1536, 1000 becomes 1024 and 1 becomes 512.
    QTest::newRow("aligned gets a full block") << 1024 << 1536;
    QTest::newRow("filled to the block") << 1000 << 1024;
    QTest::newRow("one byte") << 1 << 512;
}

void TestFirmware::nuc100ImagePreparation()
{
    QFETCH(int, fileSize);
    QFETCH(int, imageSize);
    const QByteArray file = pattern(fileSize, 3);
    const QByteArray image = KdCorePrivate::prepareNuc100Image(file);
    QCOMPARE(image.size(), imageSize);
    QVERIFY(image.startsWith(file));
    // Everything after the file is 0xFF padding.
    QCOMPARE(image.mid(fileSize), QByteArray(imageSize - fileSize, char(0xFF)));
}

void TestFirmware::touchImageExtraction()
{
    const QByteArray file = pattern(KdCorePrivate::kTouchFileMinimum, 4);
    QByteArray image;
    QCOMPARE(KdCorePrivate::prepareTouchImage(file, image), 0);
    QCOMPARE(image.size(), 55296);
    // The image is file bytes 6144..54271 (48128 bytes) followed by bytes 55296..62463 (7168
    // bytes), 55296 in all.
    QCOMPARE(image, file.mid(6144, 48128) + file.mid(55296, 7168));
    // Image index 55294 lies 7166 bytes into the second part, so it comes from file offset 55296 +
    // 7166 = 62462. That is the byte the setter tests stamp with the touch version.
    QCOMPARE(image.at(image.size() - 2), file.at(62462));

    // A short file would be read past its end: refused, nothing kept.
    QCOMPARE(KdCorePrivate::prepareTouchImage(file.left(KdCorePrivate::kTouchFileMinimum - 1), image), -9);
    // The output is emptied even though it held the previous successful result.
    QVERIFY(image.isEmpty());
}

void TestFirmware::settersSkipCurrentVersions_data()
{
    // The emulated console runs N9H26 1.0.2.5, NUC100 1.0.1.2, XMOS 1.0.0.7, touch 0x21.
    QTest::addColumn<int>("chip");
    // Chip numbers are cast straight to ISP_CHIP. File names carry the version as eight hex
    // digits; the touch version is read from file byte 62462 instead.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("touchVersion");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("xmos same version") << 4 << "fw_01000007.bin" << 0 << false << false;
    QTest::newRow("xmos same version forced") << 4 << "fw_01000007.bin" << 0 << true << true;
    QTest::newRow("xmos newer") << 4 << "fw_01000008.bin" << 0 << false << true;
    QTest::newRow("n9h26 same version") << 2 << "n9_01000205.bin" << 0 << false << false;
    // This name matches the NUC100's current version, yet the N9H26 image still loads, so each
    // chip is compared only with its own version.
    QTest::newRow("n9h26 other group's version") << 2 << "n9_01000102.bin" << 0 << false << true;
    QTest::newRow("nuc100 same version") << 3 << "nuc_01000102.bin" << 0 << false << false;
    QTest::newRow("touch same version") << 5 << "tp.bin" << 0x21 << false << false;
    QTest::newRow("touch same version forced") << 5 << "tp.bin" << 0x21 << true << true;
    QTest::newRow("touch newer") << 5 << "tp.bin" << 0x22 << false << true;
}

void TestFirmware::settersSkipCurrentVersions()
{
    QFETCH(int, chip);
    QFETCH(QString, name);
    QFETCH(int, touchVersion);
    QFETCH(bool, force);
    QFETCH(bool, loaded);
    Bench bench;
    QTemporaryDir dir;
    // Only the touch file needs kTouchFileMinimum bytes so that offset 62462 exists; the other
    // chips get 3000 bytes.
    QByteArray bytes = pattern(chip == 5 ? KdCorePrivate::kTouchFileMinimum : 3000, 5);
    if (chip == 5)
        bytes[62462] = char(touchVersion);
    const QString path = writeFile(dir, name, bytes);
    const auto which = KdCorePrivate::ISP_CHIP(chip);
    // A stale image from an earlier call is cleared either way.
    bench.core->setUpgradeImageForTesting(which, QByteArray("stale"));
    int rc = -100;
    switch (chip) {
    case 2:
        rc = bench.core->setN9h26UpgradeFile(path, force);
        break;
    case 3:
        rc = bench.core->setNuc100UpgradeFile(path, force);
        break;
    case 4:
        rc = bench.core->setXmosUpgradeFile(path, force);
        break;
    default:
        rc = bench.core->setTouchUpgradeFile(path, force);
        break;
    }
    // A skipped file still returns 0; only the stored image tells loaded from skipped.
    QCOMPARE(rc, 0);
    QCOMPARE(!bench.core->upgradeImage(which).isEmpty(), loaded);
    // Only the XMOS image is checked byte for byte, since its setter keeps the file as read.
    if (loaded && chip == 4)
        QCOMPARE(bench.core->upgradeImage(which), bytes);
}

void TestFirmware::settersRefuseUnreadableFiles_data()
{
    QTest::addColumn<int>("chip");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    // A size of -1 writes no file, so the path names an absent one; every row forces, so a version
    // match is never why a file is refused.
    QTest::newRow("missing n9h26 file") << 2 << "" << -1;
    QTest::newRow("empty nuc100 file") << 3 << "nuc.bin" << 0;
    QTest::newRow("missing xmos file") << 4 << "" << -1;
    QTest::newRow("short touch file") << 5 << "tp.bin" << KdCorePrivate::kTouchFileMinimum - 1;
}

void TestFirmware::settersRefuseUnreadableFiles()
{
    QFETCH(int, chip);
    QFETCH(QString, name);
    QFETCH(int, size);
    Bench bench;
    QTemporaryDir dir;
    const QString path = size < 0 ? dir.filePath("absent.bin") : writeFile(dir, name, pattern(size, 6));
    const auto which = KdCorePrivate::ISP_CHIP(chip);
    bench.core->setUpgradeImageForTesting(which, QByteArray("stale"));
    int rc = 0;
    switch (chip) {
    case 2:
        rc = bench.core->setN9h26UpgradeFile(path, true);
        break;
    case 3:
        rc = bench.core->setNuc100UpgradeFile(path, true);
        break;
    case 4:
        rc = bench.core->setXmosUpgradeFile(path, true);
        break;
    default:
        rc = bench.core->setTouchUpgradeFile(path, true);
        break;
    }
    // Every unreadable case returns -9 and drops the stale image.
    QCOMPARE(rc, -9);
    QVERIFY(bench.core->upgradeImage(which).isEmpty());
    // With no image loaded, a whole upgrade is refused with -28.
    QCOMPARE(bench.core->upgradeFirmware(FirmwareVersion()), -28);
}

void TestFirmware::n9h26Programming()
{
    Bench bench;
    // 4100 bytes = 16 full 256-byte pages plus 4 bytes, which gives the counts below.
    const QByteArray image = pattern(4100, 7);
    QCOMPARE(bench.core->startUpgrade(KdCorePrivate::ISP_CHIP_N9H26, image), 0);

    QCOMPARE(bench.commands(0x01).size(), 1);
    QCOMPARE(head(bench.commands(0x01).first(), 3), QByteArray("02 01 02"));
    const QList<QByteArray> erase = bench.commands(0x20);
    QCOMPARE(erase.size(), 1);
    QCOMPARE(head(erase.first(), 4), QByteArray("02 20 00 01"));

    QList<QByteArray> flashWrites;
    QList<int> bufferPerPiece;
    int lastCount = 0;
    for (const JournalEntry &entry : bench.console.journal(JournalEntry::Command)) {
        const uchar code = uchar(entry.data[1]);
        // Only entries whose byte 0 is 0x02 count, for both the flash-write and the buffer codes.
        if ((code == 0x23 || code == 0x24) && uchar(entry.data[0]) == 0x02)
            flashWrites.append(entry.data);
        if ((code == 0x21 || code == 0x22) && uchar(entry.data[0]) == 0x02) {
            bufferPerPiece.append(code);
            lastCount = uchar(entry.data[3]);
        }
    }
    // One flash write per page: 16 full pages plus the 4-byte remainder make 17. The codes
    // alternate 0x23 on even pages and 0x24 on odd ones.
    QCOMPARE(flashWrites.size(), 17);
    for (int page = 0; page < 17; ++page)
        QCOMPARE(uchar(flashWrites[page][1]), uchar(0x23 + (page & 1)));
    // The last page, page 16, is even and so uses 0x23, with 0x10 in byte 3.
    QCOMPARE(head(flashWrites.last(), 4), QByteArray("02 23 00 10"));
    // Each full page goes to the buffer in 5 pieces, four 0x21 and then a 0x22; the short last
    // page needs one piece, so 16 * 5 + 1 = 81.
    QCOMPARE(bufferPerPiece.size(), 16 * 5 + 1);
    QCOMPARE(bufferPerPiece.mid(0, 6), QList<int>({ 0x21, 0x21, 0x21, 0x21, 0x21, 0x22 }));
    QCOMPARE(bufferPerPiece.last(), 0x21);
    // Byte 3 of the final piece carries the 4 leftover bytes.
    QCOMPARE(lastCount, 4);
    QCOMPARE(bench.console.firmware().n9h26Flash(0, 4100), image);
    QCOMPARE(bench.progress.last().first, quint64(4100));
    // 5 ms busy-wait after each flash write.
    int flashWaits = 0;
    for (const TestClock::Wait &wait : bench.clock.takeWaits())
        flashWaits += wait.kind == TestClock::Wait::Spin && wait.ns == 5 * kMs;
    // Exactly one 5 ms spin wait per flash write, 17 in all, because setup waits were already
    // taken.
    QCOMPARE(flashWaits, 17);
}

void TestFirmware::nuc100Programming_data()
{
    QTest::addColumn<int>("bootSelection");
    QTest::addColumn<int>("bootCommands");
    // The 0x14 command, with argument 0x40, is sent only when the NUC100 reports 0xC0; at 0x40
    // none is sent.
    QTest::newRow("already in its loader") << 0x40 << 0;
    QTest::newRow("in its application") << 0xC0 << 1;
}

void TestFirmware::nuc100Programming()
{
    QFETCH(int, bootSelection);
    QFETCH(int, bootCommands);
    Bench bench;
    bench.console.firmware().setNuc100BootSelection(uint8_t(bootSelection));
    const QByteArray image = pattern(1024, 8);
    QCOMPARE(bench.core->startUpgrade(KdCorePrivate::ISP_CHIP_NUC100, image), 0);

    QCOMPARE(bench.commands(0x14).size(), bootCommands);
    if (bootCommands)
        QCOMPARE(head(bench.commands(0x14).first(), 3), QByteArray("02 14 40"));
    // Buffers alternate per page; each flash command follows an odd page.
    QStringList sequence;
    for (const JournalEntry &entry : bench.console.journal(JournalEntry::Command)) {
        const uchar code = uchar(entry.data[1]);
        // Only buffer commands whose byte 2 is zero enter the sequence; every 0x13 command enters
        // with its head.
        if (uchar(entry.data[0]) == 0x02 && (code == 0x11 || code == 0x12) && uchar(entry.data[2]) == 0)
            sequence << QString::number(code, 16);
        if (code == 0x13)
            sequence << QString::fromLatin1(head(entry.data, 4));
    }
    // A 1024-byte image gives two pages, each written as 11 then 12 and then flashed, with the
    // page index in byte 2 (00, then 01).
    QCOMPARE(sequence, QStringList({ "11", "12", "02 13 00 00", "11", "12", "02 13 01 00" }));
    QCOMPARE(bench.console.firmware().nuc100Flash(0, 1024), image);
    QCOMPARE(bench.console.firmware().rejectedCommands(), 0);
    // A 1024-byte NUC100 image produces four progress signals.
    QCOMPARE(bench.progress.size(), 4);
}

void TestFirmware::touchProgramming()
{
    Bench bench;
    // 55296 bytes at 32 bytes a block make the 1728 blocks expected below.
    QByteArray image = pattern(55296, 9);
    // Index 55294 holds the version the panel reports after programming (0x33).
    image[55294] = char(0x33);
    QCOMPARE(bench.core->startFtsUpgrade(image), 0);
    auto &panel = bench.console.firmware().touchPanel();
    QCOMPARE(panel.blocksWritten(), 1728);
    QCOMPARE(panel.resetsToBoot(), 1);
    // The panel is reset into its loader once and has left it again by the end.
    QVERIFY(!panel.inBootLoader());
    QCOMPARE(panel.flash(0, 55296), image);
    QCOMPARE(panel.version(), uint8_t(0x33));
    QCOMPARE(bench.progress.size(), 1728);
    QCOMPARE(bench.progress.last().first, quint64(55296));
    QCOMPARE(bench.core->currentChip(), int(KdCorePrivate::ISP_CHIP_FTS));

    // The block at 0x20 goes out with its address, most significant byte first.
    bool found = false;
    for (const QByteArray &command : bench.commands(0x41)) {
        // At 32 bytes a block, address 0x20 is the second block written.
        if (head(command, 9) == QByteArray("02 41 26 bf 00 00 20 00 20"))
            found = true;
    }
    QVERIFY(found);
}

// Each value selects one fault injected into the console or touch panel emulator before
// programming starts.
enum Fault {
    TouchChecksum,
    TouchStaysInApplication,
    TouchHidSwitch,
    TouchEraseNeverDone,
    TouchBlockStatus,
    N9h26Verify,
    Nuc100Checksum,
    Nuc100StaysInApplication,
};
// Needed so a Fault can be stored in a QTest data column.
Q_DECLARE_METATYPE(Fault)

void TestFirmware::programmingFailures_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("code");
    // Several distinct faults share -12, so the code alone does not tell them apart.
    QTest::newRow("touch checksum differs") << TouchChecksum << -26;
    QTest::newRow("touch never enters its loader") << TouchStaysInApplication << -25;
    QTest::newRow("touch refuses the standard protocol") << TouchHidSwitch << -23;
    QTest::newRow("touch erase never completes") << TouchEraseNeverDone << -24;
    QTest::newRow("touch block status wrong") << TouchBlockStatus << -12;
    QTest::newRow("n9h26 page reads back wrong") << N9h26Verify << -12;
    QTest::newRow("nuc100 buffer checksum wrong") << Nuc100Checksum << -12;
    QTest::newRow("nuc100 never enters its loader") << Nuc100StaysInApplication << -20;
}

void TestFirmware::programmingFailures()
{
    QFETCH(Fault, fault);
    QFETCH(int, code);
    Bench bench;
    auto &firmware = bench.console.firmware();
    auto &panel = firmware.touchPanel();
    int rc = 0;
    switch (fault) {
    case TouchChecksum:
        panel.setChecksumError(0x01);
        break;
    case TouchStaysInApplication:
        panel.setIgnoreBootReset(true);
        break;
    case TouchHidSwitch:
        panel.setHidReply(QByteArray::fromHex("ebaa00"));
        break;
    case TouchEraseNeverDone:
        panel.setEraseBusyReads(1000);
        break;
    case TouchBlockStatus:
        panel.setBlockStatusOffset(1);
        break;
    case N9h26Verify:
        firmware.corruptNextN9h26Program();
        break;
    case Nuc100Checksum:
        firmware.setNuc100ChecksumError(true);
        break;
    case Nuc100StaysInApplication:
        firmware.setNuc100IgnoresBoot(true);
        break;
    }
    // The fault decides which chip runs: a 4100-byte N9H26 image, a 1024-byte NUC100 image, or
    // otherwise a 55296-byte touch image.
    if (fault == N9h26Verify)
        rc = bench.core->startUpgrade(KdCorePrivate::ISP_CHIP_N9H26, pattern(4100, 1));
    else if (fault == Nuc100Checksum || fault == Nuc100StaysInApplication)
        rc = bench.core->startUpgrade(KdCorePrivate::ISP_CHIP_NUC100, pattern(1024, 1));
    else
        rc = bench.core->startFtsUpgrade(pattern(55296, 1));
    QCOMPARE(rc, code);
    // A bad checksum shows only after all 1728 blocks are written, and the panel is then left in
    // its loader with no reset.
    if (fault == TouchChecksum) {
        QVERIFY(panel.inBootLoader()); // no reset after a bad checksum
        QCOMPARE(panel.blocksWritten(), 1728);
    }
}

void TestFirmware::xmosDownload_data()
{
    QTest::addColumn<bool>("startsInDfu");
    QTest::addColumn<int>("ignoredResets");
    QTest::addColumn<int>("attempts");
    // The attempt count is ignored resets plus one. Starting in DFU sends no reset requests yet
    // still logs one retry line.
    QTest::newRow("switched at the first attempt") << false << 0 << 1;
    QTest::newRow("already in update mode") << true << 0 << 1;
    QTest::newRow("two resets ignored") << false << 2 << 3;
}

void TestFirmware::xmosDownload()
{
    QFETCH(bool, startsInDfu);
    QFETCH(int, ignoredResets);
    QFETCH(int, attempts);
    // Created before the Bench so the capture covers the retry lines the upgrade logs.
    LogCapture log;
    Bench bench(true, startsInDfu);
    bench.audio.setIgnoredResets(ignoredResets);
    // Taken after setup, so the check below shows the upgrade gives back every handle it opened.
    const int handles = bench.usb.openHandles();
    const QByteArray image = pattern(200, 10);
    QCOMPARE(bench.core->startXmosUpgrade(image), 0);

    QStringList retries;
    for (const QString &line : log.lines()) {
        if (line.startsWith("retry to switch"))
            retries << line;
    }
    QCOMPARE(retries.size(), attempts);
    QCOMPARE(retries.last(), QStringLiteral("retry to switch to DFU mode(%1)").arg(attempts));
    QCOMPARE(bench.audio.requests(kResetIntoDfu).size(), startsInDfu ? 0 : attempts);

    const QList<AudioInterfaceEmulator::Request> downloads = bench.audio.requests(kDownload);
    // A 200-byte image goes out as four 64-byte blocks numbered 0 to 3, then one zero-length
    // download with value 0.
    QCOMPARE(downloads.size(), 5);
    for (int block = 0; block < 4; ++block) {
        QCOMPARE(int(downloads[block].value), block);
        QCOMPARE(int(downloads[block].length), 64);
    }
    QCOMPARE(int(downloads[4].value), 0);
    QCOMPARE(int(downloads[4].length), 0);
    // Installed, back at run time, every handle given back.
    QCOMPARE(bench.audio.firmware().left(200), image);
    // The emulator takes its reported version from the first 4 bytes of the installed image.
    QCOMPARE(bench.audio.firmwareVersion(), image.left(4));
    QCOMPARE(bench.audio.personality(), AudioInterfaceEmulator::Personality::Runtime);
    QCOMPARE(bench.usb.openHandles(), handles);
    // Every look-up went through the manager's context.
    QVERIFY(!bench.usb.lookups.isEmpty());
    for (libusb_context *ctx : bench.usb.lookups)
        QCOMPARE(ctx, bench.manager->libusbContext());
    QCOMPARE(bench.progress.last().first, quint64(200));
}

void TestFirmware::xmosNeverFound()
{
    LogCapture log;
    // With the audio interface unplugged, every switch attempt fails to find it.
    Bench bench(false);
    const qint64 start = bench.clock.nowNs();
    QCOMPARE(bench.core->startXmosUpgrade(pattern(200, 11)), -2);
    QStringList retries;
    for (const QString &line : log.lines()) {
        if (line.startsWith("retry to switch"))
            retries << line;
    }
    QStringList expected;
    for (int attempt = 1; attempt <= 11; ++attempt)
        expected << QStringLiteral("retry to switch to DFU mode(%1)").arg(attempt);
    // Eleven attempts, numbered 1 to 11, before -2 is returned.
    QCOMPARE(retries, expected);
    // Only the first wait for the processor: nothing was reset, so nothing to wait for.
    QCOMPARE((bench.clock.nowNs() - start) / kMs, qint64(10000));
}

void TestFirmware::xmosFailures_data()
{
    QTest::addColumn<int>("badStatusBlock");
    QTest::addColumn<int>("stallBlock");
    QTest::addColumn<int>("busyPolls");
    QTest::addColumn<bool>("noDfuInterface");
    QTest::addColumn<int>("code");
    // Rows in order: status 0x03 at block 1, a stall at block 2, update mode without a DFU
    // interface (-10), and two busy polls, which still succeed.
    QTest::newRow("error status") << 1 << -1 << 0 << false << -12;
    QTest::newRow("download stalls") << -1 << 2 << 0 << false << -12;
    QTest::newRow("update mode cannot be set up") << -1 << -1 << 0 << true << -10;
    QTest::newRow("busy with a poll time-out") << -1 << -1 << 2 << false << 0;
}

void TestFirmware::xmosFailures()
{
    QFETCH(int, badStatusBlock);
    QFETCH(int, stallBlock);
    QFETCH(int, busyPolls);
    QFETCH(bool, noDfuInterface);
    QFETCH(int, code);
    Bench bench;
    bench.audio.setUpdateModeWithoutDfuInterface(noDfuInterface);
    const int handles = bench.usb.openHandles();
    if (badStatusBlock >= 0)
        bench.audio.setBadStatusAtBlock(badStatusBlock, 0x03);
    if (stallBlock >= 0)
        bench.audio.failDownloadAtBlock(stallBlock);
    // Always called; with zero busy polls the 30 ms poll time-out never gives a sleep.
    bench.audio.setBusyPolls(busyPolls, 30);
    QCOMPARE(bench.core->startXmosUpgrade(pattern(200, 12)), code);
    // Handles are given back on failure as well as on success.
    QCOMPARE(bench.usb.openHandles(), handles);
    QCOMPARE(bench.audio.earlyStatusPolls(), 0);
    if (code != 0) {
        // A failed download leaves no firmware installed.
        QVERIFY(bench.audio.firmware().isEmpty());
    } else {
        int pollWaits = 0;
        for (const TestClock::Wait &wait : bench.clock.takeWaits())
            pollWaits += wait.kind == TestClock::Wait::Sleep && wait.ns == 30 * kMs;
        // Four data blocks, each answered busy busyPolls times, give 4 * 2 = 8 sleeps of 30 ms in
        // the busy row.
        QCOMPARE(pollWaits, 4 * busyPolls);
    }
}

namespace {
// One image per chip, fed to the core directly without going through the setters.
struct Images {
    QByteArray xmos, touch, n9h26, nuc100;
};

// The sizes of the progress example: 1200 + 55296 + 4096 + 2048 = 62640, each with
// a version stamp the emulator reads back after the restart.
Images exampleImages()
{
    Images images;
    // Each image carries the version read back after the restart: XMOS in bytes 0..3, touch at
    // index 55294, N9H26 in bytes 16..19 and NUC100 in bytes 0..3.
    images.xmos = pattern(1200, 13);
    images.xmos.replace(0, 4, QByteArray::fromHex("02000001"));
    images.touch = pattern(55296, 14);
    images.touch[55294] = char(0x30);
    images.n9h26 = n9h26Image(4096, QByteArray::fromHex("02000301"));
    images.nuc100 = pattern(2048, 15);
    images.nuc100.replace(0, 4, QByteArray::fromHex("02000102"));
    return images;
}

void registerImages(KdCorePrivate &core, const Images &images)
{
    core.setUpgradeImageForTesting(KdCorePrivate::ISP_CHIP_XMOS, images.xmos);
    core.setUpgradeImageForTesting(KdCorePrivate::ISP_CHIP_FTS, images.touch);
    core.setUpgradeImageForTesting(KdCorePrivate::ISP_CHIP_N9H26, images.n9h26);
    core.setUpgradeImageForTesting(KdCorePrivate::ISP_CHIP_NUC100, images.nuc100);
    FirmwareVersion target;
    const quint8 main[4] = { 2, 0, 0, 9 };
    std::memcpy(target.mainVersion, main, 4);
    core.setUpgradeVersionForTesting(target);
}

// True only when all four stored images are empty.
bool imagesCleared(const KdCorePrivate &core)
{
    return core.upgradeImage(KdCorePrivate::ISP_CHIP_XMOS).isEmpty()
        && core.upgradeImage(KdCorePrivate::ISP_CHIP_FTS).isEmpty()
        && core.upgradeImage(KdCorePrivate::ISP_CHIP_N9H26).isEmpty()
        && core.upgradeImage(KdCorePrivate::ISP_CHIP_NUC100).isEmpty();
}
} // namespace

void TestFirmware::fullUpgradeOrderProgressAndVersions()
{
    Bench bench;
    const Images images = exampleImages();
    registerImages(*bench.core, images);
    // The run itself, on this thread so the test clock carries the 10 s waits.
    QCOMPARE(bench.core->startUpgrade(), 0);

    // Order: audio processor, touch panel, N9H26, NUC100, version, restart.
    const qint64 xmosEnd = bench.audio.requests(kDownload).last().timeNs;
    const qint64 touchStart = bench.firstCommandTime(0x41);
    const qint64 n9h26Start = bench.firstCommandTime(0x21);
    const qint64 nuc100Start = bench.firstCommandTime(0x11);
    const qint64 versionWrite = bench.firstCommandTime(0xA0);
    const qint64 restart = bench.firstCommandTime(0x14, 0xC0);
    // No virtual time passes between the last download and the touch panel's first command.
    QVERIFY(xmosEnd > 0 && xmosEnd <= touchStart);
    QVERIFY(touchStart < n9h26Start);
    QVERIFY(n9h26Start < nuc100Start);
    QVERIFY(nuc100Start < versionWrite);
    QVERIFY(versionWrite < restart);
    // After the run the console's level reports are left disabled.
    QCOMPARE(bench.console.settings().levelReportsEnabled(), false);

    // Progress: 62640 bytes plus a wait budget of 120 steps of 62640 / 1200 = 52.
    const quint64 total = 62640 + 6240;
    for (const auto &step : bench.progress)
        QCOMPARE(step.second, total);
    QCOMPARE(bench.progress.first().first, quint64(52));
    QVERIFY(bench.progress.contains(qMakePair(quint64(6240), total)));
    // The run ends exactly at the total, and a successful run also clears every stored image.
    QCOMPARE(bench.progress.last().first, total);
    QVERIFY(imagesCleared(*bench.core));

    // The console restarted and reports what it was given.
    FirmwareVersion version;
    QCOMPARE(bench.core->getFirmwareVersion(version), 0);
    const QByteArray components(reinterpret_cast<const char *>(version.componentVersion), 12);
    // The twelve component bytes are the N9H26, NUC100 and XMOS versions in that order, each as
    // stamped in exampleImages.
    QCOMPARE(components, QByteArray::fromHex("020003010200010202000001"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(version.mainVersion), 4), QByteArray::fromHex("02000009"));
    QCOMPARE(int(version.touchVersion), 0x30);
}

void TestFirmware::fullUpgradeStopsAtFirstError()
{
    Bench bench;
    registerImages(*bench.core, exampleImages());
    // The touch panel is second in the run, so this fault stops it after the XMOS download.
    bench.console.firmware().touchPanel().setChecksumError(0x80);
    FirmwareVersion before;
    // Read before the journal is cleared, so this read's own commands are not checked below.
    QCOMPARE(bench.core->getFirmwareVersion(before), 0);
    bench.console.clearJournal();

    QCOMPARE(bench.core->startUpgrade(), -26);
    QVERIFY(!bench.audio.firmware().isEmpty()); // the audio processor came first
    QVERIFY(bench.commands(0x21).isEmpty());
    QVERIFY(bench.commands(0x11).isEmpty());
    QVERIFY(bench.commands(0xA0).isEmpty());
    QVERIFY(bench.commands(0x14).isEmpty());
    // Neither the register-write restart nor the 0x14 boot commands happen after a failure, yet
    // the stored images are still cleared.
    QVERIFY(!bench.registerWritten(0xCF, 0x40));
    QCOMPARE(bench.console.firmware().restarts(), 0);
    QVERIFY(imagesCleared(*bench.core));
}

// Writing 0x40 to register 0xCF restarts the console; only the 60 values a report
// carries count, whatever its count byte claims.
void TestFirmware::resetRegisterWrite_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("restarts");
    // 0xC0 with count 0x10 covers 0xC0..0xCF and so reaches the reset register; count 0x0F stops
    // at 0xCE. 0x80 with count 0xFF claims 0xCF, but the 60 values in the report end at 0xBB.
    QTest::newRow("reset register written") << 0xC0 << 0x10 << 1;
    QTest::newRow("reset register first") << 0xCF << 1 << 1;
    QTest::newRow("count stops short of it") << 0xC0 << 0x0F << 0;
    QTest::newRow("beyond the report's values") << 0x80 << 0xFF << 0;
}

void TestFirmware::resetRegisterWrite()
{
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, restarts);
    // A bare console without a Bench: only the HID interface is claimed before the report is sent.
    ConsoleEmulator console;
    QCOMPARE(console.claimInterface(console.hidInterface(), true), 0);
    // The host's buffer runs on past the 64-byte report with the reset value everywhere,
    // so a read past the report would show as a restart.
    QByteArray buffer(256, char(0x40));
    buffer[0] = 0x00;
    buffer[1] = 0x10;
    buffer[2] = char(first);
    buffer[3] = char(count);
    for (int i = 4; i < 64; ++i)
        buffer[i] = first + i - 4 == 0xCF ? char(0x40) : char(0);
    // A HID class SET_REPORT to the interface (request type 0x21, request 0x09, feature report ID
    // 0) passing only 64 of the 256 buffer bytes.
    QCOMPARE(console.controlTransfer(0x21, 0x09, 0x0300, console.hidInterface(),
                 reinterpret_cast<uint8_t *>(buffer.data()), 64),
        64);
    QCOMPARE(console.firmware().restarts(), restarts);
}

void TestFirmware::restartAfterUpgrade_data()
{
    QTest::addColumn<int>("chip");
    QTest::addColumn<bool>("registerReset");
    QTest::addColumn<QStringList>("bootCommands");
    QTest::newRow("touch panel only") << 5 << true << QStringList();
    QTest::newRow("n9h26 only") << 2 << true << QStringList();
    // The NUC100 restarts through three 0x14 commands and no register write; touch and N9H26
    // restart through register 0xCF.
    QTest::newRow("nuc100 only") << 3 << false << QStringList({ "02 14 40 00", "02 14 c0 00", "02 14 00 04" });
}

void TestFirmware::restartAfterUpgrade()
{
    QFETCH(int, chip);
    QFETCH(bool, registerReset);
    QFETCH(QStringList, bootCommands);
    Bench bench;
    const Images images = exampleImages();
    const auto which = KdCorePrivate::ISP_CHIP(chip);
    bench.core->setUpgradeImageForTesting(which, chip == 5 ? images.touch : (chip == 2 ? images.n9h26 : images.nuc100));
    QCOMPARE(bench.core->startUpgrade(), 0);
    QCOMPARE(bench.registerWritten(0xCF, 0x40), registerReset);
    QStringList boots;
    for (const QByteArray &command : bench.commands(0x14))
        boots << QString::fromLatin1(head(command, 4));
    QCOMPARE(boots, bootCommands);
    // Whichever way it happens, each single-chip run restarts the console exactly once.
    QCOMPARE(bench.console.firmware().restarts(), 1);
}

void TestFirmware::upgradeRunsOnItsThread()
{
    Bench bench;
    // With nothing loaded, the run is refused with -28 before any thread starts.
    QCOMPARE(bench.core->upgradeFirmware(FirmwareVersion()), -28);

    // The status is emitted on the upgrade thread: a spy would be appended there while this
    // thread polls it, so it is queued to a receiver living here instead.
    QList<int> status;
    QObject receiver;
    connect(bench.core.data(), &KdCorePrivate::upgradeStatus, &receiver, [&](int rc) { status << rc; });
    bench.core->setUpgradeImageForTesting(KdCorePrivate::ISP_CHIP_NUC100, pattern(1024, 16));
    QCOMPARE(bench.core->upgradeFirmware(FirmwareVersion()), 0);
    // QTRY processes events while waiting, which delivers the queued status; the 10-second limit
    // is real time, not test clock time.
    QTRY_COMPARE_WITH_TIMEOUT(status.size(), 1, 10000);
    QCOMPARE(status.first(), 0);
    QCOMPARE(bench.console.firmware().nuc100Flash(0, 1024), pattern(1024, 16));
    QCOMPARE(bench.console.firmware().restarts(), 1);

    // A second run on the same thread object starts again.
    bench.core->setUpgradeImageForTesting(KdCorePrivate::ISP_CHIP_NUC100, pattern(512, 17));
    QCOMPARE(bench.core->upgradeFirmware(FirmwareVersion()), 0);
    QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, 10000);
    QCOMPARE(status.last(), 0);
    QCOMPARE(bench.console.firmware().nuc100Flash(0, 512), pattern(512, 17));
}

void TestFirmware::destroyingTheCoreStopsARunningUpgrade()
{
    // The upgrade thread stops the render and event threads itself: destroying the
    // core at any moment of a run must join it before those two go.
    for (int round = 0; round < 20; ++round) {
        Bench bench;
        // 64 KiB keeps the run busy long enough to be destroyed mid-way; odd rounds wait 200 µs
        // first, even rounds destroy it at once.
        bench.core->setUpgradeImageForTesting(KdCorePrivate::ISP_CHIP_NUC100, pattern(64 * 1024, 18));
        QCOMPARE(bench.core->upgradeFirmware(FirmwareVersion()), 0);
        if (round % 2)
            QThread::usleep(200);
        // The Bench destructor later finds core already empty and only resets the manager.
        bench.core.reset();
    }
}

void TestFirmware::ispEnableRegister()
{
    Bench bench;
    // Starts true so the first check shows the getter wrote false.
    bool enabled = true;
    QCOMPARE(bench.core->getMCoreIspEnable(enabled), 0);
    QVERIFY(!enabled);
    QCOMPARE(bench.core->setMCoreIspEnable(true), 0);
    // Enabling writes 1 to register 0xCE, and the getter reads it back as true.
    QCOMPARE(bench.console.reg(0xCE), uint8_t(1));
    QCOMPARE(bench.core->getMCoreIspEnable(enabled), 0);
    QVERIFY(enabled);
}

// Creates the application object and runs every private slot; the moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestFirmware)
#include "tst_firmware.moc"
