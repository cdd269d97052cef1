/*
 * Drives the core's light, back-light, power-saving, device-control, serial-number and version
 * calls against an emulated console, then checks the exact commands the console journals, the
 * settings it ends up holding and the return codes. Each test builds a fresh Bench, so only the
 * call under test shows in the journal. Accepted calls return 0. Refused arguments return -9 with
 * nothing sent, and failures injected into the console's transfers or feature reads return -8.
 * Waits come from the test clock, so the spacing between writes is compared in whole milliseconds.
 */
#include "CoreBench.h"

#include <kd520core/KdCore.h>

#include <QtTest/QtTest>

#include <cstring>

using namespace KdSdk;
using KdEmu::ConsoleEmulator;
using KdEmu::ConsoleSettings;
using KdEmu::EmulatedUsbBackend;
using KdEmu::JournalEntry;

namespace {
// Nanoseconds per millisecond; clock waits and journal times are in nanoseconds and are divided by
// this.
constexpr qint64 kMs = 1000000;

// An emulated console, a virtual clock and an attached core, with the start-up
// traffic already forgotten.
struct Bench : CoreBench {
    Bench()
    {
        attachDriver();
        // Runs after attachDriver(), since attaching is what produces the start-up traffic that
        // gets dropped.
        settle();
    }
    // Each console command as hexadecimal: register commands up to their last value,
    // other commands up to `otherLength` bytes.
    QByteArray commands(int otherLength = 4) const
    {
        QList<QByteArray> out;
        for (const JournalEntry &entry : console.journal(JournalEntry::Command)) {
            const QByteArray &report = entry.data;
            const bool registers = report[1] == 0x10;
            // Byte 1 equal to 0x10 marks a register command. If byte 0 has 0x80 set, only the
            // 4-byte header is kept; otherwise the header plus the value count in byte 3 is kept,
            // so "01 10 c0 0a ..." keeps 4 + 0x0a = 14 bytes. Whatever follows those lengths stays
            // out of the comparison.
            const int length = registers ? (uchar(report[0]) & 0x80 ? 4 : 4 + uchar(report[3])) : otherLength;
            out << report.left(length).toHex(' ');
        }
        // Joined with " | ", the separator the expected rows use.
        return out.join(" | ");
    }
    QByteArray waits()
    {
        QStringList parts;
        // Integer division truncates each wait to whole milliseconds.
        for (const TestClock::Wait &wait : clock.takeWaits())
            parts << QString::number(wait.ns / kMs);
        return parts.join(' ').toLatin1();
    }
};

// The defaults are what the expected rows carry after the group bytes: 10 20 30 in the colour
// positions, then 05 00 in the speed position.
LedControl led(int group, int flashMode, uchar red = 0x10, uchar green = 0x20, uchar blue = 0x30, int speed = 0x105)
{
    LedControl control;
    control.group = group;
    control.flashMode = flashMode;
    control.red = red;
    control.green = green;
    control.blue = blue;
    control.speed = speed;
    return control;
}
} // namespace

// Lets LedControl be used as a QTest data column.
Q_DECLARE_METATYPE(KdSdk::LedControl)

class TestLights : public QObject {
    Q_OBJECT
private slots:
    void ledControl_data();
    void ledControl();
    void allFunctionKeys();
    void backLight_data();
    void backLight();
    void powerSaving();
    void simpleCommands();
    void deviceControl();
    void serialWrite_data();
    void serialWrite();
    void serialRead_data();
    void serialRead();
    void projectVersion();
    void firmwareVersion();
};

void TestLights::ledControl_data()
{
    QTest::addColumn<KdSdk::LedControl>("control");
    QTest::addColumn<int>("configure1");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("commands");

    // Knob rings (group 0) first read register 0x1E, then write it back changed according to the
    // mode, and only then send the 0xC0 block; configure1 seeds that register.
    QTest::newRow("knob rings, mode 7") << led(0, 7) << 0xFF << 0
                                        << QByteArray("81 10 1e 01 | 01 10 1e 01 fb | "
                                                      "01 10 c0 0a 01 c0 12 10 20 30 05 00 1f 80");
    QTest::newRow("knob rings, mode 0") << led(0, 0) << 0xFF << 0
                                        << QByteArray("81 10 1e 01 | 01 10 1e 01 f9 | "
                                                      "01 10 c0 0a 01 c0 12 10 20 30 05 00 00 80");
    // With 0x1E at 0x00 the rewritten value is 04, against fb and f9 from 0xFF, so the written
    // byte depends on the value read and not only on the mode.
    QTest::newRow("knob rings, mode 2") << led(0, 2) << 0x00 << 0
                                        << QByteArray("81 10 1e 01 | 01 10 1e 01 04 | "
                                                      "01 10 c0 0a 01 c0 12 10 20 30 05 00 17 80");
    // Groups 2 to 5 each send one 0xC0 block carrying 00 and a per-group code (3c, 3d, 3f, 3e)
    // before the colour; allFunctionKeys shows group 1 sending all four.
    QTest::newRow("key group 2") << led(2, 1) << 0 << 0 << QByteArray("01 10 c0 0a 00 3c 01 10 20 30 05 00 0f 80");
    QTest::newRow("key group 3, mode 0") << led(3, 0) << 0 << 0
                                         << QByteArray("01 10 c0 0a 00 3d 01 10 20 30 05 00 00 80");
    QTest::newRow("key group 4") << led(4, 7) << 0 << 0 << QByteArray("01 10 c0 0a 00 3f 01 10 20 30 05 00 3f 80");
    QTest::newRow("key group 5") << led(5, 3) << 0 << 0 << QByteArray("01 10 c0 0a 00 3e 01 10 20 30 05 00 1f 80");
    // Group 6 goes to register 0xE0 in a different layout with the colour last, and the same block
    // is sent twice.
    QTest::newRow("surround, mode 0: no colour, sent twice")
        << led(6, 0) << 0 << 0
        << QByteArray("01 10 e0 0a 01 34 01 20 05 00 00 00 00 00 | 01 10 e0 0a 01 34 01 20 05 00 00 00 00 00");
    QTest::newRow("surround, mode 4") << led(6, 4) << 0 << 0
                                      << QByteArray("01 10 e0 0a 01 28 01 20 05 00 00 10 20 30 | "
                                                    "01 10 e0 0a 01 28 01 20 05 00 00 10 20 30");
    QTest::newRow("surround, mode 9") << led(6, 9, 1, 2, 3, 7) << 0 << 0
                                      << QByteArray("01 10 e0 0a 01 20 01 20 07 00 00 01 02 03 | "
                                                    "01 10 e0 0a 01 20 01 20 07 00 00 01 02 03");
    // Group 7 and group -1 are refused with -9 before any traffic, so the journal stays empty.
    QTest::newRow("group 7") << led(7, 0) << 0 << -9 << QByteArray();
    QTest::newRow("group -1") << led(-1, 0) << 0 << -9 << QByteArray();
}

// Each light group goes out as its exact register blocks.
void TestLights::ledControl()
{
    QFETCH(KdSdk::LedControl, control);
    QFETCH(int, configure1);
    QFETCH(int, result);
    QFETCH(QByteArray, commands);

    Bench bench;
    // Only the knob-ring rows read this register; for the other groups the seeded value has no
    // effect on the commands.
    bench.console.setReg(0x1E, uchar(configure1));
    QCOMPARE(bench.core->setLedControl(control), result);
    QCOMPARE(bench.commands(), commands);
}

void TestLights::allFunctionKeys()
{
    Bench bench;
    // Group 1 fans out to the four key blocks of groups 2, 3, 4 and 5, in the order 3c, 3d, 3f,
    // 3e, each with the same colour and speed.
    QCOMPARE(bench.core->setLedControl(led(1, 0, 1, 2, 3, 4)), 0);
    QCOMPARE(bench.commands(),
        QByteArray("01 10 c0 0a 00 3c 01 01 02 03 04 00 00 80 | "
                   "01 10 c0 0a 00 3d 01 01 02 03 04 00 00 80 | "
                   "01 10 c0 0a 00 3f 01 01 02 03 04 00 00 80 | "
                   "01 10 c0 0a 00 3e 01 01 02 03 04 00 00 80"));
    // 75 ms after each write, then 200 ms before the next key.
    QCOMPARE(bench.waits(), QByteArray("75 200 75 200 75 200 75 200"));

    // The first failure ends the operation.
    bench.console.clearJournal();
    // The failing transfer is not journaled, so an empty journal shows that none of the remaining
    // keys was sent after the first failure.
    bench.console.failNextTransfers(1);
    QCOMPARE(bench.core->setLedControl(led(1, 0)), -8);
    QCOMPARE(bench.commands(), QByteArray());

    // A failed read of configuration byte 1 leaves the knob rings alone.
    bench.console.failNextFeatureReads(1);
    // Group 0 needs the 0x1E read before any write, so failing that read returns -8 before the
    // 0x1E rewrite or the 0xC0 block.
    QCOMPARE(bench.core->setLedControl(led(0, 7)), -8);
    QCOMPARE(bench.console.journal(JournalEntry::RegisterWrite).size(), 0);
}

void TestLights::backLight_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("result");

    // Accepted levels are 1 to 100 inclusive, the same bounds getBackLight reports; 0, 101 and 255
    // return -9.
    QTest::newRow("0") << 0 << -9;
    QTest::newRow("1") << 1 << 0;
    QTest::newRow("100") << 100 << 0;
    QTest::newRow("101") << 101 << -9;
    QTest::newRow("255") << 255 << -9;
}

void TestLights::backLight()
{
    QFETCH(int, level);
    QFETCH(int, result);

    Bench bench;
    // 42 is a level no row sets, so a refused call can be seen leaving the console's level in
    // place.
    bench.console.settings().setBackLight(42);
    QCOMPARE(bench.core->setBackLight(uchar(level)), result);
    // An accepted level is sent as exactly one command; a refused one sends none.
    QCOMPARE(bench.console.journal(JournalEntry::Command).size(), result == 0 ? 1 : 0);
    const int held = result == 0 ? level : 42;
    QCOMPARE(int(bench.console.settings().backLight()), held);

    bench.console.clearJournal();
    uchar current = 7, min = 0, max = 0;
    // The getter reports the console's current level, which is either the new level or the
    // untouched 42, together with the bounds 1 and 100.
    QCOMPARE(bench.core->getBackLight(current, min, max), 0);
    QCOMPARE(bench.commands(3), QByteArray("81 0a 07")); // the caller's value travels along
    QCOMPARE(int(current), held);
    QCOMPARE(int(min), 1);
    QCOMPARE(int(max), 100);

    // A failed feature read returns -8 and writes none of the three outputs, which were zeroed so
    // that any write would show.
    bench.console.failNextFeatureReads(1);
    current = min = max = 0;
    QCOMPARE(bench.core->getBackLight(current, min, max), -8);
    QCOMPARE(int(current + min + max), 0);
}

void TestLights::powerSaving()
{
    Bench bench;
    QCOMPARE(bench.core->setPowerSaving(true, 5), 0);
    QCOMPARE(bench.console.journal(JournalEntry::Command).size(), 1);
    // The enable flag and the minutes land as two bytes at offset 21 of the main configuration
    // block, 01 05 for (true, 5).
    QCOMPARE(bench.console.settings().configField(ConsoleSettings::kMainBlock, 21, 2), QByteArray("\x01\x05", 2));

    // With level reports on, they are switched on again after the change.
    bench.core->setMixerLevelEnable(true);
    bench.console.clearJournal();
    // The configuration write (01 a0 00) is followed by the level-report switch (01 03 01), the
    // same command setMixerLevelEnable(true) sends.
    QCOMPARE(bench.core->setPowerSaving(false, 30), 0);
    QCOMPARE(bench.commands(3), QByteArray("01 a0 00 | 01 03 01"));
    QCOMPARE(uchar(bench.console.journal(JournalEntry::Command).first().data[3]), uchar(0x04));

    bool on = true;
    uchar minutes = 0;
    // Preset to true so that the getter has to overwrite it with the false just written.
    QCOMPARE(bench.core->getPowerSaving(on, minutes), 0);
    QVERIFY(!on);
    QCOMPARE(int(minutes), 30);

    // A failed configuration write does not re-send the level switch.
    bench.console.clearJournal();
    // A failed transfer is not journaled, so zero commands also shows that no level switch went
    // out after the failure.
    bench.console.failNextTransfers(1);
    QCOMPARE(bench.core->setPowerSaving(true, 1), -8);
    QCOMPARE(bench.console.journal(JournalEntry::Command).size(), 0);
}

void TestLights::simpleCommands()
{
    Bench bench;
    QCOMPARE(bench.core->startPowerSaving(), 0);
    QVERIFY(bench.console.settings().powerSavingActive());
    QCOMPARE(bench.core->stopPowerSaving(), 0);
    QVERIFY(!bench.console.settings().powerSavingActive());
    QCOMPARE(bench.core->showDeviceOpening(), 0);
    QCOMPARE(bench.console.settings().openingScreensShown(), 1);
    QCOMPARE(bench.core->saveToFlash(), 0);
    QCOMPARE(bench.core->setPowerControl(0x5A), 0);
    // The five calls map in order to these commands. startPowerSaving and stopPowerSaving differ
    // only in their last byte, and saveToFlash and setPowerControl are register writes, with 0x10
    // in byte 1.
    QCOMPARE(bench.commands(), QByteArray("01 09 02 01 | 01 09 02 00 | 01 04 01 00 | 01 10 0f 01 02 | 01 10 cd 01 5a"));

    // Once the console is unplugged, these calls return -8, the transfer-failure code, not the -9
    // of a refusal.
    bench.console.setUnplugged(true);
    QCOMPARE(bench.core->showDeviceOpening(), -8);
    QCOMPARE(bench.core->saveToFlash(), -8);
}

void TestLights::deviceControl()
{
    Bench bench;
    bench.console.setReg(0xCC, 0xFF);
    // The register is replaced whole rather than merged: 0xFF becomes 0x00 here, and 0x13 becomes
    // 0x20 below.
    QCOMPARE(bench.core->setCheckXmosEnable(false), 0);
    QCOMPARE(int(bench.console.reg(0xCC)), 0x00);
    bool check = true;
    QCOMPARE(bench.core->getCheckXmosEnable(check), 0);
    QVERIFY(!check);

    // Preset with bits that the enable must not keep, as the 0x20 result shows.
    bench.console.setReg(0xCC, 0x13);
    QCOMPARE(bench.core->setCheckXmosEnable(true), 0);
    QCOMPARE(int(bench.console.reg(0xCC)), 0x20);
    QCOMPARE(bench.core->getCheckXmosEnable(check), 0);
    QVERIFY(check);

    // setDeviceControl shares its state with the check flag: after 0xDF, which lacks the 0x20 bit,
    // the check reads as off.
    QCOMPARE(bench.core->setDeviceControl(0xDF), 0);
    uchar value = 0;
    QCOMPARE(bench.core->getDeviceControl(value), 0);
    QCOMPARE(int(value), 0xDF);
    QCOMPARE(bench.core->getCheckXmosEnable(check), 0);
    QVERIFY(!check);
}

void TestLights::serialWrite_data()
{
    QTest::addColumn<bool>("audio");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QByteArray>("field"); // bytes 4..16 of the block

    // The serial field is 13 bytes; each row pads its expected bytes with zeros up to that size.
    const QByteArray zeros(13, '\0');
    // 3 + 10 = 13 bytes.
    QTest::newRow("short") << false << QStringLiteral("ABC") << QByteArray("ABC") + zeros.left(10);
    QTest::newRow("20 characters cut to 13 bytes")
        << false << QStringLiteral("ABCDEFGHIJKLMNOPQRST") << QByteArray("ABCDEFGHIJKLM");
    // Seven two-byte characters: the seventh would split, so six are sent.
    QTest::newRow("cut at a character boundary")
        << false << QString::fromUtf8("\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84")
        << QByteArray("\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84") + zeros.left(1);
    // Four four-byte characters need 16 bytes; three fit in 12, and the 13th byte is zero.
    QTest::newRow("four-byte characters")
        << true << QString::fromUtf8("\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80")
        << QByteArray("\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80") + zeros.left(1);
    // The string holds a NUL after AB; the write stops there, so the other 11 bytes are zero.
    QTest::newRow("stops at NUL") << true << QString::fromLatin1("AB\0CD", 5) << QByteArray("AB") + zeros.left(11);
    // 7 + 6 = 13 bytes; the audio flag selects the audio processor's block instead of the main
    // one.
    QTest::newRow("audio processor block")
        << true << QStringLiteral("XM-0042") << QByteArray("XM-0042") + zeros.left(6);
}

void TestLights::serialWrite()
{
    QFETCH(bool, audio);
    QFETCH(QString, serial);
    QFETCH(QByteArray, field);

    Bench bench;
    // Both setters fill the same 13-byte field at offset 4, each in its own block.
    const uchar block = audio ? ConsoleSettings::kAudioBlock : ConsoleSettings::kMainBlock;
    QCOMPARE(audio ? bench.core->setXmosSerialNumber(serial) : bench.core->setN9h26SerialNumber(serial), 0);
    // A single configuration command per write, whose second byte names the block.
    QCOMPARE(bench.commands(4), QByteArray("01 ") + QByteArray(1, char(block)).toHex() + " 00 01");
    QCOMPARE(bench.console.settings().configField(block, 4, 13), field);

    QString back;
    QCOMPARE(audio ? bench.core->getXmosSerialNumber(back) : bench.core->getN9h26SerialNumber(back), 0);
    // QString::fromUtf8 on constData() stops at the first NUL. The 20-character row has no NUL in
    // its field, but it still ends after 13 bytes because QByteArray keeps a terminator after its
    // data.
    QCOMPARE(back, QString::fromUtf8(field.constData()));
}

void TestLights::serialRead_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("serial");

    QTest::newRow("trailing NULs are cut") << QByteArray("ABC") + QByteArray(10, '\0') << QStringLiteral("ABC");
    QTest::newRow("all 13 bytes") << QByteArray("0123456789ABC") << QStringLiteral("0123456789ABC");
    // Only the bytes before the first NUL count, even when text follows it.
    QTest::newRow("bytes after a NUL ignored") << QByteArray("AB\0CD\0\0\0\0\0\0\0\0", 13) << QStringLiteral("AB");
    QTest::newRow("UTF-8") << QByteArray("\xc3\x84-1") + QByteArray(9, '\0') << QString::fromUtf8("\xc3\x84-1");
    // An all-zero field reads back as an empty string, which replaces the caller's text.
    QTest::newRow("empty") << QByteArray(13, '\0') << QString();
}

void TestLights::serialRead()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, serial);

    // Each row is checked against both getters, with a fresh bench per block.
    for (const bool audio : { false, true }) {
        Bench bench;
        bench.console.settings().setConfigField(
            audio ? ConsoleSettings::kAudioBlock : ConsoleSettings::kMainBlock, 4, field);
        // Preset so the test shows that the getter overwrites the string on success and leaves it
        // alone on failure.
        QString read = QStringLiteral("unchanged");
        QCOMPARE(audio ? bench.core->getXmosSerialNumber(read) : bench.core->getN9h26SerialNumber(read), 0);
        QCOMPARE(read, serial);
        QCOMPARE(read.size(), serial.size());

        bench.console.failNextFeatureReads(1);
        read = QStringLiteral("unchanged");
        QCOMPARE(audio ? bench.core->getXmosSerialNumber(read) : bench.core->getN9h26SerialNumber(read), -8);
        QCOMPARE(read, QStringLiteral("unchanged"));
    }
}

void TestLights::projectVersion()
{
    Bench bench;
    FirmwareVersion version;
    const quint8 main[4] = { 2, 1, 0, 9 };
    std::memcpy(version.mainVersion, main, 4);
    version.componentVersion[0] = 0x77; // not part of the project version
    QCOMPARE(bench.core->setProjectVersion(version), 0);
    // One configuration write of the main block.
    QCOMPARE(bench.commands(4), QByteArray("01 a0 00 02"));
    // The four main-version bytes land at offset 17 in the order given.
    QCOMPARE(
        bench.console.settings().configField(ConsoleSettings::kMainBlock, 17, 4), QByteArray("\x02\x01\x00\x09", 4));
    // The serial number beside it is untouched.
    QCOMPARE(bench.console.settings().configField(ConsoleSettings::kMainBlock, 4, 3), QByteArray("N9E"));
}

void TestLights::firmwareVersion()
{
    Bench bench;
    // The version bytes are laid out as 12 component bytes, 4 main bytes, one extra byte and one
    // touch byte, in that order, as the checks below split them.
    bench.console.settings().setVersionBytes(QByteArray::fromHex("0102030405060708090a0b0c"
                                                                 "11121314"
                                                                 "ee"
                                                                 "21"));
    // The DSP version comes from the audio processor, not from the version bytes.
    bench.console.settings().setDspVersion(0x0A0B);

    FirmwareVersion version;
    QCOMPARE(bench.core->getFirmwareVersion(version), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(version.componentVersion), 12).toHex(),
        QByteArray("0102030405060708090a0b0c"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(version.mainVersion), 4).toHex(), QByteArray("11121314"));
    QCOMPARE(version.extraVersion, 0xEE); // zero-extended
    QCOMPARE(int(version.touchVersion), 0x21);
    QCOMPARE(int(version.dspVersion), 0x0A0B);
    // One feature read, shown by its first two bytes, plus one audio-processor command fetch the
    // whole record.
    QCOMPARE(bench.commands(2), QByteArray("81 01"));
    const QList<JournalEntry> audio = bench.console.journal(JournalEntry::AudioCommand);
    QCOMPARE(audio.size(), 1);
    QCOMPARE(audio[0].data.left(6).toHex(' '), QByteArray("fe 00 05 b2 b7 00"));

    // The version reply is not an acknowledgement: a missing 0x8F still reads.
    bench.console.setAudioProcessorAck(false);
    bench.console.settings().setDspVersion(0x0C0D);
    QCOMPARE(bench.core->getFirmwareVersion(version), 0);
    QCOMPARE(int(version.dspVersion), 0x0C0D);
    bench.console.setAudioProcessorAck(true);

    // A failed read leaves the caller's record as it was.
    bench.console.failNextFeatureReads(1);
    // dspVersion keeps the 0 of a freshly constructed record, checked below alongside the preset
    // touch byte.
    FirmwareVersion kept;
    kept.touchVersion = 0x99;
    QCOMPARE(bench.core->getFirmwareVersion(kept), -8);
    QCOMPARE(int(kept.touchVersion), 0x99);
    QCOMPARE(int(kept.dspVersion), 0);
    quint16 dsp = 0x1234;
    // The DSP-only read fails the same way and leaves its output untouched.
    bench.console.failNextFeatureReads(1);
    QCOMPARE(bench.core->getMCoreFirmwareVersionInternal(dsp), -8);
    QCOMPARE(int(dsp), 0x1234);
}

// Runs the test slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestLights)
#include "tst_lights.moc"
