/*
 * Checks the core's mixer caches and register traffic against an emulated console. It covers
 * volumes, mutes, knob and microphone linking, microphone input, output routing, level meters and
 * the state read at opening. A test seeds console registers, then open() has the core read its
 * caches and forgets that traffic, so cache updates can be told apart from writes. flushVolumes
 * and flushMutes expose the cache by having the core write each whole mix and reading the
 * console's registers back. Calls return 0 on success, -9 for refused arguments and -8 when an
 * injected transfer or feature read fails.
 */
#include "CoreBench.h"

#include <kd520core/KdCore.h>

#include <QtTest/QtTest>

#include <type_traits>

using namespace KdSdk;
using KdEmu::ConsoleEmulator;
using KdEmu::EmulatedUsbBackend;
using KdEmu::JournalEntry;

namespace {
// The refused-value rows below convert ints outside the enumerators; that is only defined
// behaviour while the enums keep a fixed underlying type.
template <typename E> constexpr bool kHoldsAnyInt = std::is_same_v<std::underlying_type_t<E>, int>;
// Compilation stops if one of these enums gets an underlying type other than int.
static_assert(kHoldsAnyInt<KdCore::MIXER> && kHoldsAnyInt<KdCore::MIXER_CHANNEL>);
static_assert(kHoldsAnyInt<KdCore::MIXER_MIC> && kHoldsAnyInt<KdCore::MIXER_MIC_SYNC>);
static_assert(kHoldsAnyInt<KdCore::MIC_MODE>);

// Nanoseconds per millisecond, for journal timestamps and clock advances.
constexpr qint64 kMs = 1000000;

using MIXER = KdCore::MIXER;
using MIXER_CHANNEL = KdCore::MIXER_CHANNEL;

// An emulated console, a virtual clock and an attached core whose caches were read
// from the console's registers, as at opening.
struct Bench : CoreBench {
    // Neither reads the caches nor settles, so tests can seed registers before open() reads them.
    Bench() { attachDriver(); }
    // Reads the caches from the console and forgets the traffic that took.
    void open()
    {
        clock.advanceNs(200 * kMs);
        // settle() after readInitialState() drops the opening reads, so the journal starts empty
        // for the call under test.
        core->readInitialState();
        settle();
    }
    // Counts only Command entries.
    int commands() const { return console.journal(JournalEntry::Command).size(); }
    // The whole volume and mute caches as the console receives them from the
    // whole-mix writes.
    QByteArray flushVolumes()
    {
        QByteArray out;
        // Mix m's channel c sits at register 0x27 + 7m + c, so mix 1's game (channel 4) is 0x32.
        // The whole-mix write sends the cache, including the seventh register of each mix, so the
        // 21 bytes read back mirror the cache.
        for (int mix = 0; mix < 3; ++mix) {
            core->updateMixerVolume(MIXER(mix));
            for (int channel = 0; channel < 7; ++channel)
                out.append(char(console.reg(uchar(0x27 + 7 * mix + channel))));
        }
        return out;
    }
    QByteArray flushMutes()
    {
        QByteArray out;
        for (int mix = 0; mix < 3; ++mix) {
            // Mute masks sit at 0x11 + mix, with bit c for channel c.
            core->updateMixerMute(MIXER(mix));
            out.append(char(console.reg(uchar(0x11 + mix))));
        }
        return out;
    }
};

// Register writes of the journal as "reg=value" pairs in hexadecimal.
QByteArray registerWrites(const ConsoleEmulator &console)
{
    QStringList parts;
    // data[0] is the register and data[1] the value, printed as two hex digits each: 12 written to
    // 0x32 reads "32=0c".
    for (const JournalEntry &entry : console.journal(JournalEntry::RegisterWrite))
        parts << QStringLiteral("%1=%2")
                     .arg(uchar(entry.data[0]), 2, 16, QLatin1Char('0'))
                     .arg(uchar(entry.data[1]), 2, 16, QLatin1Char('0'));
    return parts.join(' ').toLatin1();
}

QByteArray hex(const QByteArray &bytes, int length)
{
    return bytes.left(length).toHex(' ');
}
} // namespace

class TestMixer : public QObject {
    Q_OBJECT
private slots:
    void linkingRule_data();
    void linkingRule();
    void volumeAndMuteWrites_data();
    void volumeAndMuteWrites();
    void wholeMixVolumeBlock();
    void muteSpacing_data();
    void muteSpacing();
    void muteReadRefreshesCache();
    void knobControl_data();
    void knobControl();
    void micSyncCopiesLeaderVolume();
    void microphoneInput_data();
    void microphoneInput();
    void routing();
    void levels();
    void initialState_data();
    void initialState();
};

void TestMixer::linkingRule_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("link");
    QTest::addColumn<int>("sync");
    QTest::addColumn<int>("mix");
    QTest::addColumn<int>("mixes"); // bit m = mix m holds the value

    // Channels as the rows use them: 0 microphone, 1 line in, 2 console, 3 system, 4 game, 5 chat;
    // channel 6 is the seventh register and is not cached.
    QTest::newRow("game, unlinked, mix 0") << 4 << false << 0 << 0 << 0b001;
    QTest::newRow("game, unlinked, mix 1") << 4 << false << 0 << 1 << 0b010;
    QTest::newRow("game, unlinked, mix 2") << 4 << false << 0 << 2 << 0b100;
    // With 0x21 at 0x80, a linked channel set in mix 0 or 1 lands in both, while mix 2 stays on
    // its own.
    QTest::newRow("line in, linked, mix 0") << 1 << true << 0 << 0 << 0b011;
    QTest::newRow("game, linked, mix 1") << 4 << true << 0 << 1 << 0b011;
    QTest::newRow("chat, linked, mix 2") << 5 << true << 0 << 2 << 0b100;
    // With the link on, a microphone value set in mix 0 still lands only in mix 0; the microphone
    // follows the sync value in 0x22 instead.
    QTest::newRow("mic ignores link") << 0 << true << 0 << 0 << 0b001;
    QTest::newRow("mic, sync 0, mix 1") << 0 << false << 0 << 1 << 0b010;
    QTest::newRow("mic, sync 0, mix 2") << 0 << false << 0 << 2 << 0b100;
    // Sync 1: only mix 2 holds the microphone, and a value given for mix 2 reaches all three
    // mixes.
    QTest::newRow("mic, sync 1, mix 0") << 0 << false << 1 << 0 << 0;
    QTest::newRow("mic, sync 1, mix 1") << 0 << false << 1 << 1 << 0;
    QTest::newRow("mic, sync 1, mix 2") << 0 << false << 1 << 2 << 0b111;
    // Sync 2: mix 0 follows mix 2, so a value given for mix 0 is dropped and mix 2's value lands
    // in mixes 0 and 2.
    QTest::newRow("mic, sync 2, mix 0") << 0 << false << 2 << 0 << 0;
    QTest::newRow("mic, sync 2, mix 1") << 0 << false << 2 << 1 << 0b010;
    QTest::newRow("mic, sync 2, mix 2") << 0 << false << 2 << 2 << 0b101;
    // Sync 3: mix 1 follows mix 2, while mix 0 keeps its own value.
    QTest::newRow("mic, sync 3, mix 0") << 0 << false << 3 << 0 << 0b001;
    QTest::newRow("mic, sync 3, mix 1") << 0 << false << 3 << 1 << 0;
    QTest::newRow("mic, sync 3, mix 2") << 0 << false << 3 << 2 << 0b110;
    // Sync 4, channel 6 and mix 3 cache nothing, yet a call without a write still returns 0.
    QTest::newRow("mic, sync 4 caches nothing") << 0 << false << 4 << 2 << 0;
    QTest::newRow("channel 6 caches nothing") << 6 << true << 0 << 0 << 0;
    QTest::newRow("mix 3 caches nothing") << 3 << false << 0 << 3 << 0;
}

// A value given without a write lands in the cached mixes the knob and microphone
// linking names, and a volume unmutes its channel there.
void TestMixer::linkingRule()
{
    QFETCH(int, channel);
    QFETCH(bool, link);
    QFETCH(int, sync);
    QFETCH(int, mix);
    QFETCH(int, mixes);

    for (const bool volume : { true, false }) {
        Bench bench;
        // 0x80 is the link flag, with the knobs on mix 0.
        bench.console.setReg(0x21, link ? 0x80 : 0x00);
        // High nibble is the sync, low nibble the microphone knob's mix, here always 2: sync 1
        // gives 0x12.
        bench.console.setReg(0x22, uchar(sync << 4 | 2));
        // In the volume pass every channel starts muted (0x3F), so the unmuting that a volume
        // causes shows as a cleared bit.
        for (int m = 0; m < 3 && volume; ++m)
            bench.console.setReg(uchar(0x11 + m), 0x3F);
        bench.open();

        // write = false changes only the cache, which the zero command count then confirms.
        const int rc = volume ? bench.core->setMixerVolume(MIXER(mix), MIXER_CHANNEL(channel), 12, false)
                              : bench.core->setMixerMute(MIXER(mix), MIXER_CHANNEL(channel), true, false);
        QCOMPARE(rc, 0);
        QCOMPARE(bench.commands(), 0);

        const QByteArray volumes = bench.flushVolumes();
        const QByteArray mutes = bench.flushMutes();
        for (int m = 0; m < 3; ++m) {
            const bool hit = mixes & (1 << m);
            const int position = 7 * m + channel;
            // Channel 6 has no mute bit, so its expected mask stays unchanged.
            const uchar bit = channel < 6 ? uchar(1 << channel) : 0;
            if (volume) {
                // Mixes the value did not reach keep the 0 read at opening.
                QCOMPARE(int(volumes[position]), channel < 6 && hit ? 12 : 0);
                QCOMPARE(uchar(mutes[m]), uchar(hit ? 0x3F & ~bit : 0x3F));
            } else {
                QCOMPARE(uchar(mutes[m]), uchar(hit ? bit : 0));
            }
        }
    }
}

void TestMixer::volumeAndMuteWrites_data()
{
    QTest::addColumn<bool>("mute");
    QTest::addColumn<int>("mix");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("writes");
    QTest::addColumn<bool>("cached");

    // Register 0x27 + 7m + c: mix 1 game is 0x2E + 4 = 0x32, mix 2 chat is 0x35 + 5 = 0x3A, each
    // written with 12 = 0x0c.
    QTest::newRow("volume mix 1 game") << false << 1 << 4 << true << 0 << 0 << QByteArray("32=0c") << true;
    QTest::newRow("volume mix 2 chat") << false << 2 << 5 << true << 0 << 0 << QByteArray("3a=0c") << true;
    // Sync 1 lets only mix 2 carry the microphone: written, never cached.
    QTest::newRow("volume mic of a following mix") << false << 0 << 0 << true << 0 << 0 << QByteArray("27=0c") << false;
    // Refused with -9 before any write.
    QTest::newRow("volume mix 3") << false << 3 << 1 << true << 0 << -9 << QByteArray() << false;
    QTest::newRow("volume channel 6") << false << 0 << 6 << true << 0 << -9 << QByteArray() << false;
    // The failed transfer is not journaled and nothing is cached, so the cache only follows a
    // write the console accepted.
    QTest::newRow("volume write fails") << false << 1 << 4 << true << 1 << -8 << QByteArray() << false;
    QTest::newRow("volume without write") << false << 1 << 4 << false << 0 << 0 << QByteArray() << true;
    // Without a write, an out-of-range mix returns 0 but caches nothing, unlike the -9 of the
    // write path.
    QTest::newRow("volume mix 3 without write") << false << 3 << 1 << false << 0 << 0 << QByteArray() << false;
    // Chat is bit 5, so mix 2's mask becomes 0x20.
    QTest::newRow("mute mix 2 chat") << true << 2 << 5 << true << 0 << 0 << QByteArray("13=20") << true;
    // Line in is bit 1, merged with the system bit 0x08 already set in mix 0, giving 0x0a.
    QTest::newRow("mute mix 0 line in keeps others") << true << 0 << 1 << true << 0 << 0 << QByteArray("11=0a") << true;
    QTest::newRow("mute mix 3") << true << 3 << 1 << true << 0 << -9 << QByteArray() << false;
    QTest::newRow("mute channel 6") << true << 1 << 6 << true << 0 << -9 << QByteArray() << false;
    QTest::newRow("mute write fails") << true << 2 << 5 << true << 1 << -8 << QByteArray() << false;
    QTest::newRow("mute without write") << true << 2 << 5 << false << 0 << 0 << QByteArray() << true;
}

// The write path sends one register (or the mix's mute mask) and caches only
// after the console took it; refusals send nothing.
void TestMixer::volumeAndMuteWrites()
{
    QFETCH(bool, mute);
    QFETCH(int, mix);
    QFETCH(int, channel);
    QFETCH(bool, write);
    QFETCH(int, failures);
    QFETCH(int, result);
    QFETCH(QByteArray, writes);
    QFETCH(bool, cached);

    Bench bench;
    bench.console.setReg(0x21, 0x00);
    bench.console.setReg(0x22, 0x12); // microphone knob on mix 2, sync 1
    bench.console.setReg(0x11, 0x08); // mix 0: system muted
    bench.open();

    bench.console.failNextTransfers(failures);
    const int rc = mute ? bench.core->setMixerMute(MIXER(mix), MIXER_CHANNEL(channel), true, write)
                        : bench.core->setMixerVolume(MIXER(mix), MIXER_CHANNEL(channel), 12, write);
    QCOMPARE(rc, result);
    QCOMPARE(registerWrites(bench.console), writes);

    bench.console.clearJournal();
    const QByteArray volumes = bench.flushVolumes();
    const QByteArray mutes = bench.flushMutes();
    bool found = false;
    // Found when any mix holds the value: a set mute bit, or a volume of 12, which no register
    // held at opening. For channel 6 the loop does not run and found stays false.
    for (int m = 0; m < 3 && channel < 6; ++m) {
        found = found || (mute ? (uchar(mutes[m]) & (1 << channel)) : volumes[7 * m + channel] == 12);
    }
    QCOMPARE(found, cached);
}

void TestMixer::wholeMixVolumeBlock()
{
    Bench bench;
    // The seventh register is seeded with 9 so the test shows the whole-mix write replacing it.
    const uchar seeded[7] = { 1, 2, 3, 4, 5, 6, 9 };
    for (int i = 0; i < 7; ++i)
        bench.console.setReg(uchar(0x2E + i), seeded[i]);
    bench.open();

    QCOMPARE(bench.core->updateMixerVolume(MIXER(1)), 0);
    const QList<JournalEntry> commands = bench.console.journal(JournalEntry::Command);
    QCOMPARE(commands.size(), 1);
    // Channels 0..5 from the cache, the seventh register always 0.
    QCOMPARE(hex(commands[0].data, 11), QByteArray("01 10 2e 07 01 02 03 04 05 06 00"));

    // A refused mix sends nothing; the count stays at the one earlier command.
    QCOMPARE(bench.core->updateMixerVolume(MIXER(3)), -9);
    QCOMPARE(bench.commands(), 1);

    // A read of the console leaves the cache alone.
    bench.console.setReg(0x2E, 17);
    // getMixerVolume reads the console afresh, so it sees the 17 seeded after opening.
    MixerVolume read;
    QCOMPARE(bench.core->getMixerVolume(MIXER(1), read), 0);
    QCOMPARE(int(read.mic), 17);
    // Chat is channel 5, seeded with 6.
    QCOMPARE(int(read.chat), 6);
    // Mix 1's cache still holds the opening values, with its seventh byte written as 0.
    QCOMPARE(bench.flushVolumes().mid(7, 7), QByteArray("\x01\x02\x03\x04\x05\x06\x00", 7));

    // A failed read is reported and leaves the record as it was.
    bench.console.failNextFeatureReads(1);
    MixerVolume untouched;
    untouched.mic = 99;
    QCOMPARE(bench.core->getMixerVolume(MIXER(1), untouched), -8);
    QCOMPARE(int(untouched.mic), 99);

    MixerVolume max, min;
    // Preset so that the check shows getMixerVolumeMin writing the field.
    min.game = 5;
    QCOMPARE(bench.core->getMixerVolumeMax(max), 0);
    QCOMPARE(bench.core->getMixerVolumeMin(min), 0);
    QCOMPARE(int(max.system + max.game + max.chat + max.mic + max.lineIn + max.console), 120);
    QCOMPARE(int(min.game), 0);
}

void TestMixer::muteSpacing_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<qint64>("gapMs"); // from the end of the first call to the second write

    // The second write waits the full 100 ms, because the first call ended right after its write.
    QTest::newRow("update then update") << QStringLiteral("update") << qint64(100);
    QTest::newRow("set then update") << QStringLiteral("set") << qint64(100);
    // A failed set still starts the 100 ms spacing.
    QTest::newRow("failed set still counts") << QStringLiteral("set failing") << qint64(100);
    // A failed update leaves no spacing, so the next write goes out at once.
    QTest::newRow("failed update does not count") << QStringLiteral("update failing") << qint64(0);
}

// Mute writes are spaced 100 ms apart, counted from the end of the last write.
void TestMixer::muteSpacing()
{
    QFETCH(QString, first);
    QFETCH(qint64, gapMs);

    Bench bench;
    bench.open();
    // Failed transfers are not journaled, so in the failing rows only the second write appears.
    if (first.endsWith(QLatin1String("failing")))
        bench.console.failNextTransfers(1);
    if (first.startsWith(QLatin1String("set")))
        bench.core->setMixerMute(MIXER(0), MIXER_CHANNEL(3), true, true);
    else
        bench.core->updateMixerMute(MIXER(1));
    const qint64 firstEnded = bench.clock.nowNs();

    QCOMPARE(bench.core->updateMixerMute(MIXER(2)), 0);
    const QList<JournalEntry> commands = bench.console.journal(JournalEntry::Command);
    QVERIFY(!commands.isEmpty());
    // Time of the second write minus the end of the first call, truncated to whole milliseconds.
    QCOMPARE((commands.last().timeNs - firstEnded) / kMs, gapMs);
    // Only the succeeding rows journal both writes; their spacing is also checked directly.
    if (commands.size() == 2)
        QVERIFY(commands[1].timeNs - commands[0].timeNs >= 100 * kMs);
}

void TestMixer::muteReadRefreshesCache()
{
    Bench bench;
    bench.console.setReg(0x21, 0x80); // knobs linked
    bench.open();

    bench.console.setReg(0x12, 0x25); // mix 1: mic, console, chat muted
    MixerMute mute;
    // The read pushes mix 1's mask into the cache through the knob link: 0x24 for mix 0 is 0x25
    // without the microphone bit 0x01, and mix 2 stays 0x00.
    QCOMPARE(bench.core->getMixerMute(MIXER(1), mute), 0);
    QVERIFY(mute.mic && mute.console && mute.chat);
    QVERIFY(!mute.lineIn && !mute.system && !mute.game);
    // Linked knobs carry console and chat into mix 0; the microphone stays in mix 1.
    QCOMPARE(bench.flushMutes(), QByteArray("\x24\x25\x00", 3));

    // Refused before any read.
    QCOMPARE(bench.core->getMixerMute(MIXER(3), mute), -9);
    bench.console.failNextFeatureReads(1);
    MixerMute untouched;
    // A fresh record has console false; the failed read must leave it so.
    QCOMPARE(bench.core->getMixerMute(MIXER(0), untouched), -8);
    QVERIFY(!untouched.console);
}

void TestMixer::knobControl_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("writes");

    // Cached microphone configuration 0x08: mix 2 already takes source 1.
    QTest::newRow("mode already set sends nothing") << "mode" << 2 << 1 << 0 << QByteArray();
    // In 0x20, mix m's source bit is 1 << (m + 1): mix 0 adds 0x02 to 0x08, giving 0x0a.
    QTest::newRow("mode set for mix 0") << "mode" << 0 << 1 << 0 << QByteArray("20=0a");
    // Clearing mix 2's bit 0x08 leaves 0x00.
    QTest::newRow("mode cleared for mix 2") << "mode" << 2 << 0 << 0 << QByteArray("20=00");
    QTest::newRow("mode for mix 3") << "mode" << 3 << 1 << -9 << QByteArray();
    // Sync 2 with the microphone on mix 1 is refused, while sync 0 on mix 1 is accepted below.
    QTest::newRow("sync on mix 1 refused") << "sync" << 1 << 2 << -9 << QByteArray();
    QTest::newRow("sync 4 refused") << "sync" << 2 << 4 << -9 << QByteArray();
    // Sync in the high nibble of 0x22 and the mix in the low one: sync 1 on mix 2 is 0x12.
    QTest::newRow("sync 1 on mix 2") << "sync" << 2 << 1 << 0 << QByteArray("22=12");
    QTest::newRow("no sync on mix 1") << "sync" << 1 << 0 << 0 << QByteArray("22=01");
    // 0x21 carries the link flag 0x80 and the knob mix: mix 1 linked is 0x81, mix 2 unlinked is
    // 0x02.
    QTest::newRow("knobs on mix 1, linked") << "knob" << 1 << 1 << 0 << QByteArray("21=81");
    QTest::newRow("knobs on mix 2, unlinked") << "knob" << 2 << 0 << 0 << QByteArray("21=02");
    QTest::newRow("knobs on mix 3") << "knob" << 3 << 0 << -9 << QByteArray();
}

// Each knob-control form writes its register and answers what it cached.
void TestMixer::knobControl()
{
    QFETCH(QString, call);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, result);
    QFETCH(QByteArray, writes);

    Bench bench;
    bench.console.setReg(0x20, 0x08);
    bench.console.setReg(0x21, 0x80);
    bench.open();
    // These outputs start uninitialised; each branch reads only those its getter fills.
    KdCore::MIC_MODE mode;
    KdCore::MIXER_MIC mic;
    KdCore::MIXER_MIC_SYNC sync;
    MIXER knobMix;
    bool link;
    if (call == QLatin1String("mode")) {
        QCOMPARE(bench.core->setKnobControl(KdCore::MIXER_MIC(a), KdCore::MIC_MODE(b)), result);
        if (result == 0) {
            QCOMPARE(bench.core->getKnobControl(KdCore::MIXER_MIC(a), mode), 0);
            QCOMPARE(int(mode), b);
        }
    } else if (call == QLatin1String("sync")) {
        QCOMPARE(bench.core->setKnobControl(KdCore::MIXER_MIC(a), KdCore::MIXER_MIC_SYNC(b)), result);
        QCOMPARE(bench.core->getKnobControl(mic, sync), 0);
        // After a refusal the getter reports the opening state: 0x22 was never seeded, so mix 0
        // and sync 0.
        QCOMPARE(int(mic), result == 0 ? a : 0);
        QCOMPARE(int(sync), result == 0 ? b : 0);
    } else {
        QCOMPARE(bench.core->setKnobControl(MIXER(a), bool(b)), result);
        QCOMPARE(bench.core->getKnobControl(knobMix, link), 0);
        QCOMPARE(int(knobMix), result == 0 ? a : 0);
        // Likewise, 0x21 seeded at 0x80 reads back as mix 0, linked.
        QCOMPARE(link, result == 0 ? bool(b) : true);
    }
    QCOMPARE(registerWrites(bench.console), writes);
}

void TestMixer::micSyncCopiesLeaderVolume()
{
    Bench bench;
    // Microphone volumes of mixes 0, 1 and 2 sit at 0x27, 0x2E and 0x35.
    bench.console.setReg(0x27, 3);
    bench.console.setReg(0x2E, 4);
    bench.console.setReg(0x35, 15); // mix 2 microphone
    bench.open();

    // Setting sync 2 copies the cached volume of mix 2, the leader, into mix 0 at once, without a
    // volume call.
    QCOMPARE(bench.core->setKnobControl(KdCore::MIXER_MIC(2), KdCore::MIXER_MIC_SYNC(2)), 0);
    const QByteArray volumes = bench.flushVolumes();
    QCOMPARE(int(volumes[0]), 15); // mix 0 follows mix 2
    QCOMPARE(int(volumes[7]), 4); // mix 1 keeps its own
    QCOMPARE(int(volumes[14]), 15);
}

void TestMixer::microphoneInput_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("writes");

    // 48 V is bit 0 of 0x20; toggling it keeps the source bit 0x08.
    QTest::newRow("48 V on keeps sources") << "48v" << 1 << 0 << QByteArray("20=09");
    QTest::newRow("48 V off") << "48v" << 0 << 0 << QByteArray("20=08");
    QTest::newRow("gain 0") << "pga" << 0 << 0 << QByteArray("1f=00");
    // 119 is the highest accepted gain, matching the max getPGAGain reports; 120 and -1 are
    // refused.
    QTest::newRow("gain 119") << "pga" << 119 << 0 << QByteArray("1f=77");
    QTest::newRow("gain 120") << "pga" << 120 << -9 << QByteArray();
    QTest::newRow("gain -1") << "pga" << -1 << -9 << QByteArray();
}

void TestMixer::microphoneInput()
{
    QFETCH(QString, call);
    QFETCH(int, value);
    QFETCH(int, result);
    QFETCH(QByteArray, writes);

    Bench bench;
    bench.console.setReg(0x20, 0x08);
    bench.console.setReg(0x1F, 33);
    bench.open();
    if (call == QLatin1String("48v")) {
        QCOMPARE(bench.core->set48V(bool(value)), result);
        // Starts as the opposite of the expected value, so the getter has to write it.
        bool on = !value;
        QCOMPARE(bench.core->get48V(on), 0);
        QCOMPARE(on, bool(value));
    } else {
        QCOMPARE(bench.core->setPGAGain(value), result);
        int gain = -5, min = -5, max = -5;
        QCOMPARE(bench.core->getPGAGain(gain, min, max), 0);
        // A refused gain keeps the 33 read at opening.
        QCOMPARE(gain, result == 0 ? value : 33);
        QCOMPARE(min, 0);
        QCOMPARE(max, 119);
    }
    QCOMPARE(registerWrites(bench.console), writes);
}

void TestMixer::routing()
{
    Bench bench;
    // Line out (0x3D) and speaker (0x3C) volumes are seeded with values the calls replace, so the
    // getters show the new values.
    bench.console.setReg(0x3D, 7);
    bench.console.setReg(0x3C, 9);
    bench.open();

    QCOMPARE(bench.core->setLineOutSource(MIXER(2)), 0);
    QCOMPARE(bench.core->setSpeakerSource(MIXER(1)), 0);
    QCOMPARE(bench.core->setLineOutVolume(14), 0);
    QCOMPARE(bench.core->setSpeakerVolume(18), 0);
    // Sources go to 0x14 (line out) and 0x15 (speaker), volumes to 0x3D and 0x3C; 14 and 18 are
    // 0x0e and 0x12.
    QCOMPARE(registerWrites(bench.console), QByteArray("14=02 15=01 3d=0e 3c=12"));

    MIXER source = MIXER(0);
    QCOMPARE(bench.core->getLineOutSource(source), 0);
    QCOMPARE(int(source), 2);
    QCOMPARE(bench.core->getSpeakerSource(source), 0);
    QCOMPARE(int(source), 1);

    // A failed write keeps the cached volume.
    bench.console.failNextTransfers(1);
    QCOMPARE(bench.core->setLineOutVolume(3), -8);
    // The getters answer from the cache: no command is journaled and the failed 3 never replaces
    // 14.
    bench.console.clearJournal();
    uchar volume = 0;
    QCOMPARE(bench.core->getLineOutVolume(volume), 0);
    QCOMPARE(int(volume), 14);
    QCOMPARE(bench.core->getSpeakerVolume(volume), 0);
    QCOMPARE(int(volume), 18);
    QCOMPARE(bench.commands(), 0);
}

void TestMixer::levels()
{
    Bench bench;
    bench.open();
    // Six 4-byte meters from 0x94, in the order system, game, chat, mic, line in, console. Each
    // level is the integer mean of a meter's two big-endian 16-bit halves: 0x0100 and 0x0001 give
    // (256 + 1) / 2 = 128, 0x0014 and 0x0016 give 21, 0x0002 and 0x0003 give 2.
    const QByteArray meters = QByteArray::fromHex("01000001"
                                                  "00140016"
                                                  "00000000"
                                                  "ffffffff"
                                                  "00020003"
                                                  "00000001");
    for (int i = 0; i < meters.size(); ++i)
        bench.console.setReg(uchar(0x94 + i), uchar(meters[i]));

    MixerLevel level;
    QCOMPARE(bench.core->getMixerLevel(level), 0);
    // Reading the levels first writes 0x40 to 0x3F.
    QCOMPARE(registerWrites(bench.console), QByteArray("3f=40"));
    QCOMPARE(int(level.system), 128);
    QCOMPARE(int(level.game), 21);
    QCOMPARE(int(level.chat), 0);
    QCOMPARE(int(level.mic), 65535);
    QCOMPARE(int(level.lineIn), 2);
    QCOMPARE(int(level.console), 0);

    bench.console.failNextFeatureReads(1);
    QCOMPARE(bench.core->getMixerLevel(level), -8);

    QCOMPARE(bench.core->setMixerLevelEnable(true), 0);
    QVERIFY(bench.console.settings().levelReportsEnabled());
    const QList<JournalEntry> commands = bench.console.journal(JournalEntry::Command);
    // Enabling level reports sends a command starting 01 03 01, and the console records the
    // reports as on.
    QCOMPARE(hex(commands.last().data, 3), QByteArray("01 03 01"));
    QCOMPARE(bench.core->setMixerLevelEnable(false), 0);
    QVERIFY(!bench.console.settings().levelReportsEnabled());
}

void TestMixer::initialState_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<QByteArray>("volumes"); // mixes 0..2, six channels each
    QTest::addColumn<int>("lineOut");

    QTest::newRow("all reads succeed") << 0
                                       << QByteArray::fromHex("010203040506"
                                                              "070809"
                                                              "0a0b0c"
                                                              "0d0e0f101112")
                                       << 5;
    // The first read is mix 0's volume block: that mix stays at zero.
    QTest::newRow("first read fails") << 1
                                      << QByteArray::fromHex("000000000000"
                                                             "070809"
                                                             "0a0b0c"
                                                             "0d0e0f101112")
                                      << 5;
}

void TestMixer::initialState()
{
    QFETCH(int, failures);
    QFETCH(QByteArray, volumes);
    QFETCH(int, lineOut);

    Bench bench;
    // Register 0x27 + 7m + c gets 1 + 6m + c, so a full read caches 1 to 18 in order.
    for (int mix = 0; mix < 3; ++mix) {
        for (int channel = 0; channel < 6; ++channel)
            bench.console.setReg(uchar(0x27 + 7 * mix + channel), uchar(1 + 6 * mix + channel));
    }
    // Mute masks 0x01 for mix 0 and 0x20 for mix 2. 0x20 = 0x05 sets 48 V and mix 1's source, 0x22
    // = 0x32 puts the microphone on mix 2 with sync 3, and 0x21 = 0x01 puts the knobs on mix 1
    // without the link.
    bench.console.setReg(0x11, 0x01);
    bench.console.setReg(0x13, 0x20);
    bench.console.setReg(0x20, 0x05);
    bench.console.setReg(0x22, 0x32);
    bench.console.setReg(0x21, 0x01);
    bench.console.setReg(0x3D, uchar(lineOut));
    bench.console.setReg(0x3C, 6);
    // The injected failure hits open()'s first read, yet the rest of the opening still runs, so
    // the later mixes and registers are cached.
    bench.console.failNextTransfers(failures);
    bench.open();

    QByteArray cached = bench.flushVolumes();
    // Drops each mix's seventh byte, going from the last mix down so the earlier offsets stay
    // valid.
    for (int mix = 2; mix >= 0; --mix)
        cached.remove(7 * mix + 6, 1);
    QCOMPARE(cached, volumes);
    // Mutes are taken per mix as the console holds them, not through the linking.
    QCOMPARE(bench.flushMutes(), QByteArray("\x01\x00\x20", 3));

    uchar volume = 0;
    // Return codes are not checked here; the values come from the cache filled at opening.
    bench.core->getLineOutVolume(volume);
    QCOMPARE(int(volume), lineOut);
    bench.core->getSpeakerVolume(volume);
    QCOMPARE(int(volume), 6);
    bool on = false;
    bench.core->get48V(on);
    QVERIFY(on);
    KdCore::MIC_MODE mode;
    bench.core->getKnobControl(KdCore::MIXER_MIC(0), mode);
    QCOMPARE(int(mode), 0);
    bench.core->getKnobControl(KdCore::MIXER_MIC(1), mode);
    QCOMPARE(int(mode), 1);
    KdCore::MIXER_MIC mic;
    KdCore::MIXER_MIC_SYNC sync;
    bench.core->getKnobControl(mic, sync);
    QCOMPARE(int(mic), 2);
    QCOMPARE(int(sync), 3);
    MIXER knobMix;
    bool link = true;
    bench.core->getKnobControl(knobMix, link);
    QCOMPARE(int(knobMix), 1);
    QVERIFY(!link);
}

// Runs the test slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestMixer)
#include "tst_mixer.moc"
