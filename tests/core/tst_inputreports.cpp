/*
 * Drives KdCore through an emulated console on the in-process USB backend and checks what raw
 * 42-byte input reports turn into. Each test builds a Bench, which installs a test clock and the
 * emulated backend, plugs the console, creates the core and logs every public input signal as the
 * main thread receives it. Reports are queued on the console, and settle() follows them with a
 * sentinel report so a test knows when everything before it has been handled. Other tests check
 * mixer caches against console registers, level-meter scaling, failing reads, two static helpers
 * and the reading thread's scheduler turn.
 */
#include "ConsoleEmulator.h"
#include "ConsoleInput.h"
#include "EmulatedUsbBackend.h"
#include "InterruptIn.h"
#include "KdClock.h"
#include "KdCorePrivate.h"
#include "LogCapture.h"

#include <kd520core/KdCore.h>
#include "KdThreadSlice.h"

#include <QtTest/QtTest>

#include <thread>

using namespace KdSdk;
using KdEmu::ConsoleEmulator;
using KdEmu::ConsoleInput;
using KdEmu::EmulatedUsbBackend;

namespace {

// Joins the six fields in the order system, game, chat, mic, line in, console, which is the order
// the expected level strings in levelMeters use.
QString levelText(const MixerLevel &l)
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(l.system)
        .arg(l.game)
        .arg(l.chat)
        .arg(l.mic)
        .arg(l.lineIn)
        .arg(l.console);
}

// An opened console: a KdCore initialised over the in-process bus, with every one of
// its input signals written to a log as the main thread receives it.
struct Bench {
    TestClock clock;
    EmulatedUsbBackend usb;
    ConsoleEmulator console;
    // Built on console, so it must stay declared after it: members are constructed in declaration
    // order.
    ConsoleInput input { console };
    QScopedPointer<KdCore> core;
    // The core's private object, found as its child; tests reach its caches and internals through
    // it.
    KdCorePrivate *d = nullptr;
    // Context object for the logging connections; it lives on the main thread, so signals emitted
    // on another thread arrive queued.
    QObject receiver;
    QStringList log;
    // Counts log entries written on a thread other than the main one; reportsToSignals expects
    // zero.
    int offMainThread = 0;
    // Written from whichever thread emits the private functionKey signal, which is not the main
    // thread, hence atomic.
    QAtomicPointer<QThread> emitter;

    Bench()
    {
        // Clock and backend are installed, and the console plugged in, before the core is created,
        // so the core is built against them.
        KdClock::setInstance(&clock);
        UsbBackend::setInstance(&usb);
        console.setInputWaitCapMs(20); // a reading thread notices shutdown quickly
        usb.plug(&console);
        core.reset(new KdCore);
        d = core->findChild<KdCorePrivate *>();
        auto note = [this](const QString &line) {
            if (QThread::currentThread() != qApp->thread())
                ++offMainThread;
            log << line;
        };
        // Each public signal becomes one log line; key masks and knob press bytes are printed in
        // hex, other values in decimal.
        QObject::connect(core.data(), &KdCore::functionKey, &receiver,
            [=](quint8 mask) { note(QStringLiteral("key %1").arg(mask, 0, 16)); });
        QObject::connect(core.data(), &KdCore::touchEvent, &receiver,
            [=](quint16 x, quint16 y) { note(QStringLiteral("touch %1,%2").arg(x).arg(y)); });
        QObject::connect(core.data(), &KdCore::gestureEvent, &receiver,
            [=](quint8 g) { note(QStringLiteral("gesture %1").arg(g)); });
        QObject::connect(core.data(), &KdCore::knobKey, &receiver,
            [=](quint8 b) { note(QStringLiteral("knobKey %1").arg(b, 0, 16)); });
        QObject::connect(core.data(), &KdCore::knobValue, &receiver,
            [=](quint8 k, quint8 v) { note(QStringLiteral("knob %1=%2").arg(k).arg(v)); });
        QObject::connect(core.data(), &KdCore::mixerLevel, &receiver,
            [=](int mix, const MixerLevel &a, const MixerLevel &b, quint16 outA, quint16 outB) {
                note(QStringLiteral("level %1 %2 / %3 out %4,%5")
                         .arg(mix)
                         .arg(levelText(a), levelText(b))
                         .arg(outA)
                         .arg(outB));
            });
        // A direct connection runs on the emitting thread, so the slot records that thread for the
        // tests to compare with the main thread.
        QObject::connect(
            d, &KdCorePrivate::functionKey, d, [this] { emitter.storeRelaxed(QThread::currentThread()); },
            Qt::DirectConnection);
    }
    ~Bench()
    {
        // The core is destroyed first, while the clock and backend it was created with are still
        // installed.
        core.reset();
        UsbBackend::setInstance(nullptr);
        KdClock::setInstance(nullptr);
    }
    // Initialises the core over a handle the backend opens on the plugged console; init returns 0
    // on success.
    bool open() { return core->init(nullptr, QStringLiteral("ID"), usb.openConsole(&console), true) == 0; }

    // Queues a sentinel that only flips the function keys after the given last
    // report, waits for it, and returns the log before it: everything the reports
    // before the sentinel produced.
    QString settle(QByteArray last)
    {
        // Pads with zeros or truncates to 42 bytes so the sentinel is a full report and the
        // indexed writes below stay inside it.
        last = last.leftJustified(42, '\0', true);
        // Flipping the low four bits of byte 0 makes the function-key state differ from the last
        // report, so a key signal is certain; e.g. 0x08 becomes 0x07.
        last[0] = char(uchar(last[0]) ^ 0x0f);
        // Byte 7 carries the knob turn bits in the reports below and byte 17 is the byte set in
        // levelMeters' level report; clearing both keeps the sentinel from repeating a knob value
        // or producing level signals.
        last[7] = 0;
        last[17] = 0;
        // The expected mask reverses the four key bits, bit 3 to bit 0 and bit 0 to bit 3.
        // Example: 0x08 flipped to 0x07 gives 0b1110, so the sentinel line is "key e".
        const QString sentinel
            = QStringLiteral("key %1").arg(quint8((uchar(last[0]) >> 3 & 1) | (uchar(last[0]) >> 2 & 1) << 1
                                               | (uchar(last[0]) >> 1 & 1) << 2 | (uchar(last[0]) & 1) << 3),
                0, 16);
        console.queueInputReport(last);
        // qWaitFor spins the event loop, which delivers the queued signals; without the sentinel
        // within 5 s the whole log comes back with a marker so the comparison fails visibly.
        if (!QTest::qWaitFor([&] { return !log.isEmpty() && log.last() == sentinel; }, 5000))
            return QStringLiteral("<no sentinel> ") + log.join("; ");
        // Drops the sentinel's own entry; every report queued earlier was handled before it.
        return log.mid(0, log.size() - 1).join("; ");
    }
};

// "len=3 0=11 2=05": byte index (decimal) = value (hex); len cuts the report short.
QByteArray parseReport(const QString &text)
{
    // Starts as a full 42-byte zero report; the last len token wins, and left() cuts after the
    // writes, so bytes past len are dropped even if named.
    QByteArray bytes(42, '\0');
    int length = 42;
    for (const QString &token : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = token.split('=');
        if (parts[0] == "len")
            length = parts[1].toInt();
        else
            bytes[parts[0].toInt()] = char(parts[1].toInt(nullptr, 16));
    }
    return bytes.left(length);
}

// The ids of this process's threads with the given name.
QList<int> threadsNamed(const QByteArray &name)
{
    QList<int> ids;
    // Linux only: each entry of /proc/self/task is a thread id, and its comm file holds the thread
    // name followed by a newline, hence trimmed().
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        // Entries whose comm file cannot be opened are skipped.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ids << tid.toInt();
    }
    return ids;
}

} // namespace

// Qt Test runs each private slot as a test; a slot with a _data partner runs once per row added
// there, reading the columns with QFETCH.
class TestInputReports : public QObject {
    Q_OBJECT
private slots:
    void reportsToSignals_data();
    void reportsToSignals();
    void knobsKeepCachesInStep_data();
    void knobsKeepCachesInStep();
    void levelMeters_data();
    void levelMeters();
    void transferErrors_data();
    void transferErrors();
    void cacheUpdateHelpers();
    void inputThreadRunsInShortTurns();
};

// Each row lists reports separated by '|' in parseReport syntax and the log expected before the
// sentinel. Touch coordinates are little-endian: bytes 2,3 = 34,12 give x 0x1234 = 4660, bytes 4,5
// = 78,02 give y 632.
void TestInputReports::reportsToSignals_data()
{
    QTest::addColumn<QString>("reports");
    QTest::addColumn<QString>("expected");

    QTest::newRow("function keys in reverse bit order, repeats silent") << "0=01 | 0=08 | 0=08 | 0=0f | 0=00"
                                                                        << "key 8; key 1; key f; key 0";
    QTest::newRow("touch, move, single release")
        << "0=10 2=34 3=12 4=78 5=02 | 0=10 2=34 3=12 4=78 5=02 | 0=10 2=35 3=12 4=78 5=02 | "
           "0=00 2=35 3=12 4=78 5=02 | 0=00"
        << "touch 4660,632; touch 4661,632; touch 0,0";
    // Bit 4 of byte 0 is set but x and y are zero, so nothing is logged, and the release that
    // follows logs nothing either.
    QTest::newRow("touch at the origin is silent") << "0=10 | 0=00"
                                                   << "";
    QTest::newRow("gesture map") << "1=10 | 1=00 | 1=14 | 1=18 | 1=1c | 1=05"
                                 << "gesture 2; gesture 4; gesture 1; gesture 8; gesture 0";
    // A report without a gesture between two equal ones lets the second one through.
    QTest::newRow("same gesture twice is reported once") << "1=10 | 1=10 | 1=00 | 1=10"
                                                         << "gesture 2; gesture 2";
    QTest::newRow("knob press byte on every change") << "6=01 | 6=03 | 6=03 | 6=02 | 6=00"
                                                     << "knobKey 1; knobKey 3; knobKey 2; knobKey 0";
    // Byte 7 marks which knobs turned and byte 8 + k holds knob k's value: bits 1 and 2 with bytes
    // 9 and 10 give knob 1=7 and knob 2=9; the repeated report is silent.
    QTest::newRow("two knobs in one report, each its own value")
        << "7=06 9=07 10=09 | 7=06 9=07 10=09 | 7=02 9=08 | 9=09"
        << "knob 1=7; knob 2=9; knob 1=8";
    QTest::newRow("value without its turn bit is silent") << "9=05 | 7=01 8=00"
                                                          << "";
    // The report is cut to 3 bytes, so x is 5 from byte 2 while y comes from absent bytes and
    // reads 0.
    QTest::newRow("short report reads as zeros") << "len=3 0=11 2=05"
                                                 << "key 8; touch 5,0";
    // Signals from one report come in a fixed order: keys, touch, gesture, knob press, knob value.
    QTest::newRow("order within one report") << "0=18 1=18 2=01 6=01 7=01 8=03"
                                             << "key 1; touch 1,0; gesture 1; knobKey 1; knob 0=3";
}

void TestInputReports::reportsToSignals()
{
    QFETCH(QString, reports);
    QFETCH(QString, expected);

    Bench bench;
    QVERIFY(bench.open());
    QByteArray last;
    // All reports are queued before settling, and the last one seeds the sentinel.
    for (const QString &text : reports.split('|')) {
        last = parseReport(text);
        bench.console.queueInputReport(last);
    }
    QCOMPARE(bench.settle(last), expected);
    // Emitted on the console's event thread, received queued on the main thread.
    QCOMPARE(bench.offMainThread, 0);
    // The sentinel always changes the keys, so the private functionKey signal fired and the
    // emitter is set even in rows without key changes.
    QVERIFY(bench.emitter.loadRelaxed());
    QVERIFY(bench.emitter.loadRelaxed() != qApp->thread());
}

// Rows give the two knob registers, each mix's mute mask before, knob actions (down k, up k, turn
// k value), the masks expected after, and chosen cached volumes. Bit n is channel n in the order
// mic, line in, console, system, game, chat used below.
void TestInputReports::knobsKeepCachesInStep_data()
{
    QTest::addColumn<int>("micRegister"); // 0x22: mic knob mix | sync << 4
    QTest::addColumn<int>("knobRegister"); // 0x21: knob mix | link << 7
    QTest::addColumn<QList<int>>("mutes"); // mute masks of mixes 0-2 before, bit n = channel n
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QList<int>>("mutesAfter");
    QTest::addColumn<QString>("volumes"); // mix:channel=volume expected afterwards

    // 0x12 puts the mic knob on mix 2 with sync 1; mix 2's mic is unmuted, so the press mutes it
    // and mixes 0 and 1 follow.
    QTest::newRow("mic press, sync all: mix 2 decides for all three")
        << 0x12 << 0x00 << QList<int> { 0x01, 0x00, 0x00 } << "down 0; up 0" << QList<int> { 0x01, 0x01, 0x01 } << "";
    QTest::newRow("linked press toggles each mix on its own")
        << 0x00 << 0x80 << QList<int> { 0x08, 0x00, 0x00 } << "down 3; up 3" << QList<int> { 0x00, 0x08, 0x00 } << "";
    QTest::newRow("a second knob does not re-toggle the held one")
        << 0x00 << 0x01 << QList<int> { 0, 0, 0 } << "down 1; down 2; up 1; up 2" << QList<int> { 0, 0x06, 0 } << "";
    QTest::newRow("mic knob held with another: each knob its own mixes")
        << 0x00 << 0x01 << QList<int> { 0, 0, 0 } << "down 0; down 4; up 4; up 0" << QList<int> { 0x01, 0x10, 0 } << "";
    QTest::newRow("press and release toggle once")
        << 0x00 << 0x02 << QList<int> { 0, 0, 0x02 } << "down 1; up 1" << QList<int> { 0, 0, 0 } << "";
    // Knob 4 is game, bit 0x10; turning it on mix 1 sets that mix's game volume to 7 and clears
    // only its mute.
    QTest::newRow("turn game knob with mix 1 unmutes only mix 1")
        << 0x00 << 0x01 << QList<int> { 0x10, 0x10, 0x10 } << "turn 4 7" << QList<int> { 0x10, 0x00, 0x10 }
        << "1:4=7 0:4=0 2:4=0";
    QTest::newRow("mic turn with sync mix 0 reaches mixes 0 and 2")
        << 0x22 << 0x00 << QList<int> { 0x01, 0x01, 0x01 } << "turn 0 5" << QList<int> { 0x00, 0x01, 0x00 }
        << "0:0=5 1:0=0 2:0=5";
    QTest::newRow("linked turn reaches mixes 0 and 1")
        << 0x00 << 0x80 << QList<int> { 0, 0, 0 } << "turn 5 12; turn 5 3" << QList<int> { 0, 0, 0 }
        << "0:5=3 1:5=3 2:5=0";
    QTest::newRow("mic knob on an unknown mix does nothing")
        << 0x05 << 0x00 << QList<int> { 0, 0, 0 } << "down 0; turn 0 9" << QList<int> { 0, 0, 0 }
        << "0:0=0 1:0=0 2:0=0";
}

// Gives console and cache the same knob registers, mutes and zero volumes, replays the actions
// through ConsoleInput, waits, then compares the cache with the console's registers and the
// expected values.
void TestInputReports::knobsKeepCachesInStep()
{
    QFETCH(int, micRegister);
    QFETCH(int, knobRegister);
    QFETCH(QList<int>, mutes);
    QFETCH(QString, actions);
    QFETCH(QList<int>, mutesAfter);
    QFETCH(QString, volumes);

    Bench bench;
    QVERIFY(bench.open());
    // Console and library start from the same mixer state.
    bench.console.setReg(ConsoleInput::kMicKnobRegister, uchar(micRegister));
    bench.console.setReg(ConsoleInput::kKnobMixRegister, uchar(knobRegister));
    // Example: micRegister 0x22 gives mic mix 2 and sync 2; knobRegister 0x80 gives knob mix 0
    // with link set.
    bench.d->setCachedKnobControl(micRegister & 0x0f, micRegister >> 4, knobRegister & 0x7f, knobRegister & 0x80);
    for (int mix = 0; mix < 3; ++mix) {
        bench.console.setReg(uchar(ConsoleInput::kMuteRegister + mix), uchar(mutes[mix]));
        MixerMute mute;
        // The pointers put the named flags in channel order, so bit c of the mask maps to
        // flags[c].
        bool *flags[] = { &mute.mic, &mute.lineIn, &mute.console, &mute.system, &mute.game, &mute.chat };
        for (int c = 0; c < 6; ++c)
            *flags[c] = mutes[mix] & (1 << c);
        bench.d->setCachedMixer(mix, MixerVolume(), mute);
    }

    for (const QString &action : actions.split(';')) {
        const QStringList words = action.split(' ', Qt::SkipEmptyParts);
        if (words[0] == "down" || words[0] == "up")
            bench.input.setKnobDown(words[1].toInt(), words[0] == "down");
        else
            bench.input.turnKnob(words[1].toInt(), uchar(words[2].toInt()));
    }
    // Only the wait matters: the sentinel is queued after whatever the actions queued, so those
    // reports have been handled once it shows up.
    bench.settle(bench.input.report());

    for (int mix = 0; mix < 3; ++mix) {
        const MixerMute mute = bench.d->cachedMixerMute(mix);
        const MixerVolume volume = bench.d->cachedMixerVolume(mix);
        const bool flags[] = { mute.mic, mute.lineIn, mute.console, mute.system, mute.game, mute.chat };
        const quint8 levels[] = { volume.mic, volume.lineIn, volume.console, volume.system, volume.game, volume.chat };
        int mask = 0;
        for (int c = 0; c < 6; ++c) {
            mask |= flags[c] ? 1 << c : 0;
            // The library's cache follows what the console did to its own registers.
            QCOMPARE(int(levels[c]), int(bench.console.reg(uchar(ConsoleInput::kVolumeRegister + 7 * mix + c))));
        }
        QCOMPARE(mask, mutesAfter[mix]);
        // The console's own mute register must agree as well, so both sides changed together.
        QCOMPARE(mask, int(bench.console.reg(uchar(ConsoleInput::kMuteRegister + mix))));
    }
    for (const QString &check : volumes.split(' ', Qt::SkipEmptyParts)) {
        const int mix = check.section(':', 0, 0).toInt();
        // "1:4=7" parses to mix 1, channel 4 (game), expected volume 7.
        const int channel = check.section(':', 1).section('=', 0, 0).toInt();
        const MixerVolume volume = bench.d->cachedMixerVolume(mix);
        const quint8 levels[] = { volume.mic, volume.lineIn, volume.console, volume.system, volume.game, volume.chat };
        QCOMPARE(int(levels[channel]), check.section('=', 1).toInt());
    }
}

void TestInputReports::levelMeters_data()
{
    // Columns: extra volumes and mutes as mix:channel entries in the mute-flag channel order, the
    // cached speaker and line-out volumes, the two raw values sent for every channel, and the
    // expected log.
    QTest::addColumn<QString>("volumes"); // mix:channel=volume, others 20
    QTest::addColumn<QString>("muted"); // mix:channel
    QTest::addColumn<int>("speaker");
    QTest::addColumn<int>("lineOut");
    QTest::addColumn<int>("rawFirst");
    QTest::addColumn<int>("rawSecond");
    QTest::addColumn<QString>("expected");

    // At raw 32767 every level equals its volume; mix 0's outputs follow the speaker volume 10 and
    // mix 1's the line-out volume 4.
    QTest::newRow("full scale, mixes 0 and 1 only") << ""
                                                    << "" << 10 << 4 << 32767 << 32767
                                                    << "level 0 20,20,20,20,20,20 / 20,20,20,20,20,20 out 10,10; "
                                                       "level 1 20,20,20,20,20,20 / 20,20,20,20,20,20 out 4,4";
    // Levels are listed system, game, chat, mic, line in, console.
    QTest::newRow("mix 0 meters its microphone with mix 2's volume and mute")
        << "0:0=3 2:0=10 1:0=5"
        << "0:0" << 20 << 20 << 32767 << 16384
        << "level 0 20,20,20,10,20,20 / 10,10,10,5,10,10 out 20,10; "
           "level 1 20,20,20,5,20,20 / 10,10,10,2,10,10 out 20,10";
    // Raw 8000 of 32767 scales down with truncation: volume 8 gives 1, volume 20 gives 4, speaker
    // 15 gives 3; mix 0's mic reads 0 because mix 2's mic is muted, and line-out 0 leaves mix 1's
    // outputs at 0.
    QTest::newRow("muted channels read zero, output scales the loudest")
        << "0:3=8 1:3=8"
        << "2:0 0:4 1:4 1:1" << 15 << 0 << 32767 << 8000
        << "level 0 8,0,20,0,20,20 / 1,0,4,0,4,4 out 15,3; "
           "level 1 8,0,20,20,0,20 / 1,0,4,4,0,4 out 0,0";
}

// Seeds all three mixes in the cache, sends one level report with the same raw pair for each of
// the six channels, compares the logged mixerLevel signals, then calls the scaler directly for mix
// 2.
void TestInputReports::levelMeters()
{
    QFETCH(QString, volumes);
    QFETCH(QString, muted);
    QFETCH(int, speaker);
    QFETCH(int, lineOut);
    QFETCH(int, rawFirst);
    QFETCH(int, rawSecond);
    QFETCH(QString, expected);

    Bench bench;
    QVERIFY(bench.open());
    for (int mix = 0; mix < 3; ++mix) {
        // Every channel starts at 20; matching entries then override single channels of this mix.
        MixerVolume volume { 20, 20, 20, 20, 20, 20 };
        MixerMute mute;
        quint8 *levels[] = { &volume.mic, &volume.lineIn, &volume.console, &volume.system, &volume.game, &volume.chat };
        bool *flags[] = { &mute.mic, &mute.lineIn, &mute.console, &mute.system, &mute.game, &mute.chat };
        for (const QString &entry : volumes.split(' ', Qt::SkipEmptyParts)) {
            if (entry.section(':', 0, 0).toInt() == mix)
                *levels[entry.section(':', 1).section('=', 0, 0).toInt()] = quint8(entry.section('=', 1).toInt());
        }
        for (const QString &entry : muted.split(' ', Qt::SkipEmptyParts)) {
            if (entry.section(':', 0, 0).toInt() == mix)
                *flags[entry.section(':', 1).toInt()] = true;
        }
        bench.d->setCachedMixer(mix, volume, mute);
    }
    // The out values in the log are scaled from these two volumes.
    bench.d->setCachedOutputVolumes(quint8(speaker), quint8(lineOut));

    // Six channels, each with a first and a second raw value.
    std::array<std::array<uint16_t, 2>, 6> raw;
    for (auto &channel : raw)
        channel = { uint16_t(rawFirst), uint16_t(rawSecond) };
    // Level reports come only while the host has them switched on.
    QVERIFY(!bench.input.sendLevels(raw));
    // Nothing was queued either, so the report sent next is the only level report.
    QVERIFY(!bench.console.hasInputReport());
    QCOMPARE(bench.d->setMixerLevelEnable(true), 0);
    QVERIFY(bench.input.sendLevels(raw));
    QCOMPARE(bench.settle(bench.input.report()), expected);

    // Mix 2 gets no meters from reports, but its output value is 0 when asked.
    QSignalSpy spy(bench.d, &KdCorePrivate::mixerLevel);
    // 42 bytes, the size decode() is given: 18 bytes with only byte 17 set, then 24 bytes of 0x7f.
    const QByteArray full = QByteArray::fromHex("000000000000000000000000000000000001") + QByteArray(24, '\x7f');
    bench.d->levelScaleAndEmit(
        InterruptIn::decode(reinterpret_cast<const uchar *>(full.constData()), 42), KdCore::CHAT_MIC);
    QCOMPARE(spy.count(), 1);
    // Arguments 3 and 4 are the two output values, both expected 0 for mix 2.
    QCOMPARE(spy.at(0).at(3).toInt(), 0);
    QCOMPARE(spy.at(0).at(4).toInt(), 0);
}

void TestInputReports::transferErrors_data()
{
    // error is the code each failing read returns, count how many reads in a row fail, closes
    // whether the core ends up closed.
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("maxReads"); // reads the loop made for the injected errors

    QTest::newRow("pipe error closes at once") << -9 << 1 << true << 1;
    QTest::newRow("lost device closes at once") << -4 << 1 << true << 1;
    QTest::newRow("a few I/O errors are ridden out") << -1 << 3 << false << 3;
    // 100000 failures would keep a reader spinning; the row requires the core to close after
    // exactly 8 reads.
    QTest::newRow("a run of I/O errors is a lost console, no busy loop") << -1 << 100000 << true << 8;
    QTest::newRow("time-outs are ignored") << -7 << 50 << false << 50;
}

void TestInputReports::transferErrors()
{
    QFETCH(int, error);
    QFETCH(int, count);
    QFETCH(bool, closes);
    QFETCH(int, maxReads);

    LogCapture logs;
    Bench bench;
    // Armed before open, so the reading thread meets the failures from its first read.
    bench.console.failNextInputReads(count, error);
    const int readsBefore = bench.console.inputReads();
    QVERIFY(bench.open());

    if (closes) {
        QTRY_VERIFY(bench.d->isClosed());
        QVERIFY(logs.contains(QStringLiteral("failed to transfer %1").arg(error)));
        // The 50 ms pause gives a reader still running time to make extra reads, which the
        // equality below would catch.
        QTest::qWait(50);
        QCOMPARE(bench.console.inputReads() - readsBefore, maxReads); // no further reads once closed
        // A report queued after closing must produce no signal.
        bench.console.queueInputReport(parseReport("0=08"));
        QTest::qWait(50);
        QVERIFY(bench.log.isEmpty());
        bench.console.clearJournal();
        // A command on the closed core must fail with -8 without anything reaching the console,
        // which the cleared journal shows.
        uchar report[64] = { 0x81, 0x10, 0x20, 1 };
        QCOMPARE(bench.d->commandTransaction(report, 64), -8);
        QVERIFY(bench.console.journal().isEmpty());
    } else {
        // settle queues only the sentinel, so an empty result means reports are still delivered
        // after the errors.
        QCOMPARE(bench.settle(parseReport("0=08")), QString());
        QVERIFY(!bench.d->isClosed());
        // At least, since the injected failures are used up before the sentinel is read and
        // reading goes on afterwards.
        QVERIFY(bench.console.inputReads() - readsBefore >= maxReads);
        QVERIFY(!logs.lines().join('\n').contains("failed to transfer"));
    }
}

void TestInputReports::cacheUpdateHelpers()
{
    // Calls the static helpers directly on local values, with no console involved.
    MixerVolume volume;
    MixerMute mute { true, true, true, true, true, true };
    KdCorePrivate::updateMixerVolume(0x12, 9, volume, mute); // knobs 1 (line in) and 4 (game)
    QCOMPARE(int(volume.lineIn), 9);
    QCOMPARE(int(volume.game), 9);
    QCOMPARE(int(volume.mic), 0);
    // Besides setting volumes, updateMixerVolume clears the mute of each knob in the mask and
    // leaves the others muted.
    QVERIFY(!mute.lineIn && !mute.game && mute.mic && mute.system);

    MixerMute target;
    const MixerMute source { false, true, false, true, false, false }; // game and mic muted
    KdCorePrivate::updateMixerMute(0x11, target, source); // knobs 0 (mic) and 4 (game)
    QVERIFY(!target.mic && !target.game && !target.system);
    // Target and source may be the same object.
    KdCorePrivate::updateMixerMute(0x01, target, target); // in place: toggles
    QVERIFY(target.mic);
}

// A touch must reach the application soon after the console reports it, also while an
// encoder keeps every core busy: the reading thread asks for short turns, so the scheduler
// lets it in as it wakes instead of after a busy program's whole turn.
void TestInputReports::inputThreadRunsInShortTurns()
{
    // Stays -1 if the request fails, which also leads to the skip below.
    long probed = -1;
    // A separate thread, so the main thread's turn stays at its default.
    std::thread probe([&] {
        if (requestShortTimeSlice())
            probed = timeSliceUs();
    });
    probe.join();
    if (probed != kShortTimeSliceUs)
        QSKIP("this kernel keeps no custom scheduler turns");
    // New threads inherit scheduler settings from their creator; since the main thread keeps the
    // default, a short turn seen on the reader was set by the reader itself.
    QVERIFY(timeSliceUs() != kShortTimeSliceUs); // not inherited from here

    Bench bench;
    QVERIFY(bench.open());
    // The same report passed to settle only seeds the sentinel, which changes the keys alone, so
    // one touch is logged.
    bench.console.queueInputReport(parseReport("0=10 2=01"));
    QCOMPARE(bench.settle(parseReport("0=10 2=01")), QStringLiteral("touch 1,0"));
    // KdInput is the name the reading thread carries in its comm file.
    const QList<int> readers = threadsNamed("KdInput");
    QVERIFY(!readers.isEmpty());
    for (const int tid : readers)
        QCOMPARE(timeSliceUs(tid), kShortTimeSliceUs);
}

// QTEST_MAIN creates the application object that qApp refers to and runs every test slot.
QTEST_MAIN(TestInputReports)
#include "tst_inputreports.moc"
