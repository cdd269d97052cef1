/*
 * Tests the device's key and knob layer. ClickableButton is timed by a test clock, and KdButton
 * filters bounce. KdButtonInterface turns key bitmasks into one pressed key at a time, and
 * KdKnobInterface handles knob reports and mixer controls. Mixer tests run against DeviceBench's
 * emulated console, whose journal the tests read as two-digit hex "register=value" strings and
 * clear between steps. A short press is expected to give events 3, 4 and 0, and a hold gives 1
 * while down, then 4 and 2. The global isFwUpdating is reset before each test, since one test sets
 * it to block traffic.
 */
#include "DeviceBench.h"

#include "device/AudioMixer.h"
#include "device/ClickableButton.h"
#include "device/IsFwUpdating.h"
#include "device/KdButton.h"
#include "device/KdButtonInterface.h"
#include "device/KdKnobInterface.h"

#include <QSignalSpy>
#include <QtTest>

using KdEmu::JournalEntry;

namespace {
// Collects "id:event" words from a key or knob interface.
struct EventLog : QObject {
    // Events since the last take, each as "id:event" with the event as its integer value.
    QStringList words;
    void add(int id, ClickableButton::Event event) { words << QStringLiteral("%1:%2").arg(id).arg(int(event)); }
    // Joins and clears the words, so each comparison sees only the events that came after the
    // previous take.
    QString take()
    {
        const QString text = words.join(' ');
        words.clear();
        return text;
    }
};

// Moves the clock ClickableButton measures durations with; the tests use it so press lengths don't
// depend on real elapsed time.
void advance(qint64 ms)
{
    ClickableButton::advanceClockForTesting(ms);
}

// Builds one mixer sub-entry; monitor defaults to false.
AudioMixer::PluginAudioMixerSub sub(int deck, int category, int volume, bool muted, bool monitor = false)
{
    AudioMixer::PluginAudioMixerSub s;
    s.deck = deck;
    s.category = category;
    s.volume = volume;
    s.muted = muted;
    s.monitor = monitor;
    return s;
}
} // namespace

class TestKeysKnobs : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, undoing the flag refusedWithoutTraffic sets.
    void init() { isFwUpdating = false; }
    void shortAndLongPress();
    void keyBounceIgnored();
    void oneKeyAtATime_data();
    void oneKeyAtATime();
    void countLimits();
    void keyPictureAndBrightness();
    void knobReports();
    void mixMapping_data();
    void mixMapping();
    void volumeDebounceSendsLastOnly();
    void refusedWithoutTraffic_data();
    void refusedWithoutTraffic();
    void routingOperations();
    void monitorOffInSingleMode();
    void nodeVolumesAndMutes();
};

void TestKeysKnobs::shortAndLongPress()
{
    ClickableButton button(0);
    QStringList events;
    connect(&button, &ClickableButton::clicked, [&events](ClickableButton::Event e) { events << QString::number(e); });

    // A 400 ms press gives 3 on the press, then 4 and 0 on release.
    button.setCurrentStatus(ClickableButton::PRESSED);
    advance(400);
    button.setCurrentStatus(ClickableButton::RELEASED);
    QCOMPARE(events.join(' '), QStringLiteral("3 4 0"));

    // Released after 999 ms: still a click; the border is one whole second.
    events.clear();
    button.setCurrentStatus(ClickableButton::PRESSED);
    advance(999);
    button.setCurrentStatus(ClickableButton::RELEASED);
    QCOMPARE(events.join(' '), QStringLiteral("3 4 0"));

    // Held: the hold event comes from the real one-second timer while still down.
    events.clear();
    button.setCurrentStatus(ClickableButton::PRESSED);
    // Waits up to 1500 ms of real time for the hold event from the timer.
    QTRY_COMPARE_WITH_TIMEOUT(events.join(' '), QStringLiteral("3 1"), 1500);
    // Also moves the test clock, so the release is measured as a long press and ends with 2
    // instead of 0.
    advance(1500);
    button.setCurrentStatus(ClickableButton::RELEASED);
    QCOMPARE(events.join(' '), QStringLiteral("3 1 4 2"));

    // Repeated statuses are no events.
    events.clear();
    // The button is already released, so this repeat must emit nothing.
    button.setCurrentStatus(ClickableButton::RELEASED);
    QVERIFY(events.isEmpty());
}

void TestKeysKnobs::keyBounceIgnored()
{
    KdButton key(0);
    QStringList events;
    connect(&key, &ClickableButton::clicked, [&events](ClickableButton::Event e) { events << QString::number(e); });

    // Within 16 ms of construction (the last "release"): ignored, status not stored.
    key.setCurrentStatus(ClickableButton::PRESSED);
    QVERIFY(events.isEmpty());
    QCOMPARE(key.getCurrentStatus(), ClickableButton::RELEASED);

    // 20 ms is past the 16 ms bounce window counted from construction.
    advance(20);
    key.setCurrentStatus(ClickableButton::PRESSED);
    advance(100);
    key.setCurrentStatus(ClickableButton::RELEASED);
    QCOMPARE(events.join(' '), QStringLiteral("3 4 0"));

    // Press and release 10 ms after that release: both ignored.
    events.clear();
    advance(10);
    key.setCurrentStatus(ClickableButton::PRESSED);
    key.setCurrentStatus(ClickableButton::RELEASED);
    QVERIFY(events.isEmpty());

    // "Still up" repeats of an idle key must not keep restarting the bounce window.
    advance(10);
    key.setCurrentStatus(ClickableButton::RELEASED);
    advance(10);
    // The real release was 30 ms ago but the ignored one 20 ms ago; the press at 30 ms is accepted
    // only if neither the ignored release nor the repeat at 20 ms restarted the window.
    key.setCurrentStatus(ClickableButton::PRESSED);
    QCOMPARE(events.join(' '), QStringLiteral("3"));
}

// Columns are the number of keys, the status masks sent in order, and the expected events; with
// several keys down only one is reported, and the next becomes pressed when the first is released.
void TestKeysKnobs::oneKeyAtATime_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<QList<int>>("masks");
    QTest::addColumn<QString>("events");

    QTest::newRow("short press of key 1") << 4 << QList<int> { 0x02, 0x00 } << "1:3 1:4 1:0";
    QTest::newRow("keys 0 and 2 together, then 0 up")
        << 4 << QList<int> { 0x05, 0x04, 0x00 } << "0:3 0:4 0:0 2:3 2:4 2:0";
    QTest::newRow("other key lost while one is held")
        << 4 << QList<int> { 0x01, 0x03, 0x02, 0x00 } << "0:3 0:4 0:0 1:3 1:4 1:0";
    QTest::newRow("key 3 has bit 0x08") << 4 << QList<int> { 0x08, 0x00 } << "3:3 3:4 3:0";
    // With 8 keys, 0xF0 still gives no events, so bits 4 to 7 never press a key; 0xFF then presses
    // key 0 alone.
    QTest::newRow("keys 4 to 7 never pressed") << 8 << QList<int> { 0xF0, 0x00, 0xFF } << "0:3";
    QTest::newRow("bits of missing keys ignored") << 2 << QList<int> { 0x0C, 0x00 } << "";
}

void TestKeysKnobs::oneKeyAtATime()
{
    QFETCH(int, keys);
    QFETCH(QList<int>, masks);
    QFETCH(QString, events);

    KdButtonInterface buttons(nullptr);
    QVERIFY(buttons.init(keys));
    EventLog log;
    connect(&buttons, &KdButtonInterface::buttonEvent, &log, &EventLog::add);
    for (int mask : masks) {
        advance(20); // past the bounce window
        // The mask is cut to one byte before it is passed on.
        buttons.onButtonStatusChanged(quint8(mask));
    }
    QCOMPARE(log.take(), events);
}

// Up to 8 keys and 6 knobs are accepted; a refused init leaves the count at 0, uninit empties it,
// and findButton returns null past the last id.
void TestKeysKnobs::countLimits()
{
    KdButtonInterface buttons(nullptr);
    QVERIFY(!buttons.init(9));
    QCOMPARE(buttons.count(), 0);
    QVERIFY(buttons.init(4));
    QCOMPARE(buttons.count(), 4);
    QCOMPARE(buttons.findButton(3)->getId(), 3);
    QVERIFY(!buttons.findButton(4));
    buttons.uninit();
    QCOMPARE(buttons.count(), 0);

    KdKnobInterface knobs(nullptr);
    QVERIFY(!knobs.init(7));
    QVERIFY(knobs.init(6));
    QCOMPARE(knobs.findKnob(KnobButton::TYPE_CHAT)->getId(), 5);
}

void TestKeysKnobs::keyPictureAndBrightness()
{
    KdButton key(0);
    key.setPluginColor(QColor(255, 0, 0));
    // Setting a colour marks the key for refresh.
    QVERIFY(key.isNeedRefresh());
    QCOMPARE(key.getPluginColor(), QColor(255, 0, 0));
    QVERIFY(!key.isNeedRefresh()); // reading the colour counts as shown

    key.setBrightness(150); // clamps to 100, which it already is
    QCOMPARE(key.getBrightness(), 100);
    QVERIFY(!key.isNeedRefresh());
    key.setBrightness(50);
    QCOMPARE(key.getBrightness(), 50);
    QVERIFY(key.isNeedRefresh());
    // Brightness 50 scales the HSV value of full red from 255 to 127, keeping hue and saturation.
    const QColor dimmed = key.getPluginColor();
    QCOMPARE(dimmed.value(), 127);
    QCOMPARE(dimmed.hsvHue(), 0);
    QCOMPARE(dimmed.hsvSaturation(), 255);

    QImage blue(40, 40, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    key.setPluginIcon(blue);
    QVERIFY(key.isNeedRefresh());
    QCOMPARE(key.getPluginIcon(), blue);
    // Reading the colour clears the refresh flag before the next check.
    key.getPluginColor();

    // Another picture with the same dominant colour is not taken.
    QImage sameColour(20, 20, QImage::Format_RGB32);
    sameColour.fill(QColor(0, 0, 255));
    key.setPluginIcon(sameColour);
    QVERIFY(!key.isNeedRefresh());
    // The key keeps the 40x40 picture because the new one was not taken.
    QCOMPARE(key.getPluginIcon().size(), QSize(40, 40));
}

void TestKeysKnobs::knobReports()
{
    DeviceBench bench;
    // initResult 0 is checked first, so the later failures can't come from a bench that failed to
    // start.
    QCOMPARE(bench.initResult, 0);
    KdKnobInterface knobs(bench.core.data());
    QVERIFY(knobs.init(6));
    QSignalSpy turned(&knobs, &KdKnobInterface::knobTurned);
    EventLog log;
    connect(&knobs, &KdKnobInterface::knobEvent, &log, &EventLog::add);

    // The library's signals reach the interface.
    emit bench.d()->knobValue(3, 12);
    // QTRY waits on the event loop, so the test doesn't need the signal to be delivered directly.
    QTRY_COMPARE(turned.size(), 1);
    QCOMPARE(turned.at(0).at(0).toInt(), 3);
    QCOMPARE(turned.at(0).at(1).value<quint8>(), quint8(12));

    knobs.onKnobValueChanged(3, 21); // above 20: dropped, old value kept
    knobs.onKnobValueChanged(9, 5); // no such knob
    QCOMPARE(turned.size(), 1);
    QCOMPARE(knobs.findKnob(3)->getValue(), quint8(12));
    // 20 is accepted, so the upper bound is inclusive.
    knobs.onKnobValueChanged(3, 20);
    QCOMPARE(turned.size(), 2);

    // Any number of knobs may be down at once; bits above knob 5 are ignored.
    knobs.onKnobStatusChanged(0x05 | 0x40);
    // Unlike keys, both knob 0 and knob 2 are reported pressed from 0x05, and the 0x40 bit gives
    // nothing.
    QCOMPARE(log.take(), QStringLiteral("0:3 2:3"));
    knobs.onKnobStatusChanged(0x04);
    // Knob 0 is released while knob 2 stays down, so only knob 0 gets 4 and 0.
    QCOMPARE(log.take(), QStringLiteral("0:4 0:0"));

    // Function-key reports reach the key interface the same way.
    KdButtonInterface buttons(bench.core.data());
    QVERIFY(buttons.init(4));
    connect(&buttons, &KdButtonInterface::buttonEvent, &log, &EventLog::add);
    // Moves the clock past the bounce window before the key report.
    advance(20);
    emit bench.d()->functionKey(0x02);
    QTRY_COMPARE(log.words, QStringList { QStringLiteral("1:3") });
}

// Columns are the mixer mode, the mix, the channel and the expected mixer index; in mode 0 the
// microphone goes to mixer 2 and other channels to mixer 1, and in mode 1 other channels follow
// the mix.
void TestKeysKnobs::mixMapping_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("mix");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("mixer");

    // mode -1: never set
    QTest::newRow("unset, mix 0 mic") << -1 << 0 << 0 << 0;
    QTest::newRow("unset, mix 1 mic") << -1 << 1 << 0 << 1;
    QTest::newRow("unset, mix 1 game") << -1 << 1 << 4 << 1;
    QTest::newRow("mode 0, mix 0 mic") << 0 << 0 << 0 << 2;
    QTest::newRow("mode 0, mix 1 mic") << 0 << 1 << 0 << 2;
    QTest::newRow("mode 0, mix 0 chat") << 0 << 0 << 5 << 1;
    QTest::newRow("mode 0, mix 1 line in") << 0 << 1 << 1 << 1;
    QTest::newRow("mode 1, mix 0 mic") << 1 << 0 << 0 << 2;
    QTest::newRow("mode 1, mix 1 mic") << 1 << 1 << 0 << 1;
    QTest::newRow("mode 1, mix 0 system") << 1 << 0 << 3 << 0;
    QTest::newRow("mode 1, mix 1 console") << 1 << 1 << 2 << 1;
}

void TestKeysKnobs::mixMapping()
{
    QFETCH(int, mode);
    QFETCH(int, mix);
    QFETCH(int, channel);
    QFETCH(int, mixer);

    DeviceBench bench;
    KdKnobInterface knobs(bench.core.data());
    if (mode != -1) {
        // The mode change writes registers, so the journal is cleared to leave only the volume and
        // mute writes.
        QCOMPARE(knobs.setMixerMode(mode, 0), 0);
        QCOMPARE(knobs.getMixerMode(), mode);
        bench.console.clearJournal();
    }
    // With the fourth argument true, the write shows in the journal at once, unlike the queued
    // writes in volumeDebounceSendsLastOnly.
    QCOMPARE(knobs.setMixerVolume(mix, channel, quint8(7), true), 0);
    QCOMPARE(knobs.setMixerMute(mix, channel, true), 0);
    // Volume register is 0x27 + 7 * mixer + channel and mute register is 0x11 + mixer with bit 1
    // << channel: mode 0, mix 0 chat gives "2d=07" and "12=20".
    const QString volume = QStringLiteral("%1=07").arg(0x27 + 7 * mixer + channel, 2, 16, QLatin1Char('0'));
    const QString mute
        = QStringLiteral("%1=%2").arg(0x11 + mixer, 2, 16, QLatin1Char('0')).arg(1 << channel, 2, 16, QLatin1Char('0'));
    QCOMPARE(bench.registerWrites(), QStringList({ volume, mute }));

    bool muted = false;
    // Reads back the mute just set and expects it to be reported.
    QCOMPARE(knobs.getMixerMute(mix, channel, muted), 0);
    QVERIFY(muted);
}

void TestKeysKnobs::volumeDebounceSendsLastOnly()
{
    DeviceBench bench;
    KdKnobInterface knobs(bench.core.data());
    QCOMPARE(knobs.setMixerVolume(0, 3, 50), 0);
    QTest::qWait(50);
    // Arrives 50 ms after the first change and restarts the wait, so the first change (mix 0,
    // channel 3) is never written.
    QCOMPARE(knobs.setMixerVolume(1, 4, 80), 0);
    QTest::qWait(60); // 110 ms after the first change: the restart kept it waiting
    QVERIFY(bench.registerWrites().isEmpty());
    // With the mode unset, mix 1 maps to mixer 1, so channel 4 lands at 0x27 + 7 + 4 = 0x32.
    QTRY_COMPARE(bench.registerWrites(), QStringList { QStringLiteral("32=10") }); // mix 1 game, 80 % = 16
    QTest::qWait(120);
    // The extra wait shows that no later write follows.
    QCOMPARE(bench.registerWrites().size(), 1);

    // With monitoring on, the microphone of mix 0 also drives the monitor volume.
    QCOMPARE(knobs.setMixerMode(1, 0), 0);
    QCOMPARE(knobs.enableMonitor(true, 0), 0);
    bench.console.clearJournal();
    knobs.setMixerVolume(0, 0, 100);
    // 100 % becomes 20 (0x14), written first to 0x35 (mode 1, mix 0 microphone in mixer 2) and
    // then to 0x27, mixer 0 channel 0.
    QTRY_COMPARE(bench.registerWrites(), QStringList({ QStringLiteral("35=14"), QStringLiteral("27=14") }));
}

void TestKeysKnobs::refusedWithoutTraffic_data()
{
    QTest::addColumn<bool>("upgrading");
    QTest::addColumn<bool>("withCore");
    QTest::newRow("upgrade running") << true << true;
    QTest::newRow("no console") << false << false;
}

void TestKeysKnobs::refusedWithoutTraffic()
{
    QFETCH(bool, upgrading);
    QFETCH(bool, withCore);

    DeviceBench bench;
    KdKnobInterface knobs(withCore ? bench.core.data() : nullptr);
    // Set after the interface is built, so the check has to happen on each call.
    isFwUpdating = upgrading;
    QCOMPARE(knobs.setLineOutSource(KnobButton::AUDIENCE_MIX), -1);
    QCOMPARE(knobs.setSpeakerSource(KnobButton::AUDIENCE_MIX), -1);
    QCOMPARE(knobs.setMicSource(AudioMixer::MIC_SOURCE_1), -1);
    QCOMPARE(knobs.setMicMode(KnobButton::CHAT_MIC, AudioMixer::MIC_SOURCE_1), -1);
    QCOMPARE(knobs.setSpeakerVolume(50), -1);
    QCOMPARE(knobs.setLineOutVolume(50), -1);
    QCOMPARE(knobs.setMixerMode(1, 1), -1);
    QCOMPARE(knobs.enableMonitor(true, 0), -1);
    QCOMPARE(knobs.setMixerVolume(0, 0, quint8(5), true), -1);
    QCOMPARE(knobs.setMixerMute(0, 0, true), -1);
    QCOMPARE(knobs.setMixerVolume(0, 1, 50), 0); // queued; checked when the timer fires
    AudioMixer::PluginAudioMixerNode node;
    node.knobs << sub(0, 0, 50, false);
    QCOMPARE(knobs.setMixerVolumeAndMute(node), -1);
    // Waits past the debounce so the queued volume has had its chance to fire; the journal must
    // still be empty.
    QTest::qWait(150);
    QCOMPARE(bench.console.journal().size(), 0);
    // The refused mode call must leave the mode unset.
    QCOMPARE(knobs.getMixerMode(), -1);
    isFwUpdating = false;
}

void TestKeysKnobs::routingOperations()
{
    DeviceBench bench;
    KdKnobInterface knobs(bench.core.data());

    // Arguments out of range: -1 and no traffic.
    QCOMPARE(knobs.setLineOutSource(KnobButton::MIXER(3)), -1);
    QCOMPARE(knobs.setMicSource(AudioMixer::MicSource(2)), -1);
    QCOMPARE(knobs.setMicMode(KnobButton::MIXER(3), AudioMixer::MIC_SOURCE_0), -1);
    QCOMPARE(knobs.setMixerVolume(2, 0, quint8(5), true), -1);
    QCOMPARE(knobs.setMixerMute(-1, 0, true), -1);
    QCOMPARE(bench.console.journal().size(), 0);

    QCOMPARE(knobs.setLineOutSource(KnobButton::CHAT_MIC), 0);
    // The getters return the enum's integer: CHAT_MIC as 2 and AUDIENCE_MIX as 1.
    QCOMPARE(knobs.getLineOutSource(), 2);
    QCOMPARE(knobs.setSpeakerSource(KnobButton::AUDIENCE_MIX), 0);
    QCOMPARE(knobs.getSpeakerSource(), 1);
    QCOMPARE(knobs.setSpeakerVolume(100), 0);
    QCOMPARE(knobs.setLineOutVolume(55), 0); // 55 % = 11
    // Registers 0x14 and 0x15 take the sources, and 0x3c and 0x3d the volumes scaled from 0-100 to
    // 0-20: 100 % becomes 0x14 and 55 % becomes 0x0b.
    QCOMPARE(bench.registerWrites(),
        QStringList(
            { QStringLiteral("14=02"), QStringLiteral("15=01"), QStringLiteral("3c=14"), QStringLiteral("3d=0b") }));

    // The microphone source is remembered only for the chat mix.
    bench.console.clearJournal();
    QCOMPARE(knobs.setMicMode(KnobButton::AUDIENCE_MIX, AudioMixer::MIC_SOURCE_1), 0);
    QCOMPARE(knobs.getMicSource(), -1);
    // The audience mix choice still sets bit 0x04 of register 0x20, though getMicSource stays -1.
    QCOMPARE(bench.console.reg(0x20) & 0x04, 0x04);
    QCOMPARE(knobs.setMicMode(KnobButton::CHAT_MIC, AudioMixer::MIC_SOURCE_1), 0);
    QCOMPARE(knobs.getMicSource(), 1);
    QCOMPARE(knobs.setMicSource(AudioMixer::MIC_SOURCE_0), 0);
    QCOMPARE(knobs.getMicSource(), 0);
    // Choosing source 0 for the chat mix leaves bit 0x08 of register 0x20 clear.
    QCOMPARE(bench.console.reg(0x20) & 0x08, 0x00);

    // Mixer mode 1 drives the knobs of the chosen mix unlinked; other modes link them on mix 0.
    QCOMPARE(knobs.setMixerMode(1, 1), 0);
    // Mode 1 on mix 1 writes 0x01 to register 0x21, and mode 0 writes 0x80.
    QCOMPARE(bench.console.reg(0x21), uchar(0x01));
    QCOMPARE(knobs.setMixerMode(0, 1), 0);
    QCOMPARE(bench.console.reg(0x21), uchar(0x80));

    // 50 in the range 0-100 maps to 10, in line with 55 % becoming 11 above; a range of zero width
    // maps to 0.
    QCOMPARE(knobs.getMappingResult(50, 0, 100), quint8(10));
    QCOMPARE(knobs.getMappingResult(7, 7, 7), quint8(0));
}

void TestKeysKnobs::monitorOffInSingleMode()
{
    DeviceBench bench;
    KdKnobInterface knobs(bench.core.data());
    QCOMPARE(knobs.setMixerMode(0, 0), 0);
    QCOMPARE(knobs.enableMonitor(true, 0), 0);
    QVERIFY(knobs.isMonitor());
    bench.console.clearJournal();

    QCOMPARE(knobs.enableMonitor(false, 0), 0);
    QVERIFY(!knobs.isMonitor());
    // MIXER_MIC 2 with sync 3, then the monitor volume (mix 0, microphone) to zero.
    QCOMPARE(bench.registerWrites(), QStringList({ QStringLiteral("22=32"), QStringLiteral("27=00") }));

    // A failed control keeps the flag.
    bench.console.failNextTransfers(1);
    QVERIFY(knobs.enableMonitor(true, 0) != 0);
    QVERIFY(!knobs.isMonitor());
}

void TestKeysKnobs::nodeVolumesAndMutes()
{
    DeviceBench bench;
    KdKnobInterface knobs(bench.core.data());
    // Mode 1 on mix 1 makes deck 1's channels write to mixer 1, at registers 0x2e to 0x34.
    QCOMPARE(knobs.setMixerMode(1, 1), 0);
    bench.console.clearJournal();

    AudioMixer::PluginAudioMixerNode node;
    node.deck = 1;
    // The channel 0 microphone is at 50 %, muted and monitored, channel 3 at 100 %, and channel 5
    // at 25 %, muted.
    node.knobs << sub(1, 0, 50, true, true) << sub(1, 3, 100, false) << sub(1, 5, 25, true);
    QCOMPARE(knobs.setMixerVolumeAndMute(node), 0);
    // Microphone written at once (mix 1 maps it to mixer 1), the rest cached and written
    // in one block, then the mute mask of deck 1 with channels 0 and 5.
    QCOMPARE(bench.registerWrites(),
        QStringList({ QStringLiteral("2e=0a"), QStringLiteral("2e=0a"), QStringLiteral("2f=00"),
            QStringLiteral("30=00"), QStringLiteral("31=14"), QStringLiteral("32=00"), QStringLiteral("33=05"),
            QStringLiteral("34=00"), QStringLiteral("12=01"), QStringLiteral("12=21") }));

    // Monitoring from the node: mix 1 with the microphone monitored also sets the monitor volume.
    bench.console.clearJournal();
    QCOMPARE(knobs.enableMonitor(node, 1), 0);
    QVERIFY(knobs.isMonitor());
    // The monitor volume at 0x27 copies the microphone's 0x0a.
    QCOMPARE(bench.registerWrites(), QStringList({ QStringLiteral("22=01"), QStringLiteral("27=0a") }));

    AudioMixer::PluginAudioMixerNode noMic;
    noMic.knobs << sub(0, 2, 10, false);
    // The node has no channel 0 microphone entry, so there is nothing to monitor and the call
    // returns -1.
    QCOMPARE(knobs.enableMonitor(noMic), -1);

    // Single mix: deck 0's channels live in the Audience Mix and its microphone in the chat
    // microphone mixer, so the update goes there, not to deck 0's own mask.
    QCOMPARE(knobs.setMixerMode(0, 0), 0);
    bench.console.clearJournal();
    AudioMixer::PluginAudioMixerNode single;
    single.deck = 0;
    single.knobs << sub(0, 0, 50, true) << sub(0, 3, 50, true) << sub(0, 4, 50, false);
    QCOMPARE(knobs.setMixerMute(single), 0);
    // The Audience Mix's whole cached mask follows (its other channels keep their state).
    const QStringList writes = bench.registerWrites();
    // 0x13 is mixer 2's mute register, getting bit 0x01 for the microphone, and the second write
    // is the Audience Mix mask at 0x12.
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes.at(0), QStringLiteral("13=01"));
    QVERIFY2(writes.at(1).startsWith("12="), qPrintable(writes.at(1)));
    for (const auto &[channel, expected] : { std::pair<int, bool> { 0, true }, { 3, true }, { 4, false } }) {
        // Starting from the opposite value makes the check fail unless getMixerMute really writes
        // the result.
        bool muted = !expected;
        QCOMPARE(knobs.getMixerMute(0, channel, muted), 0);
        QCOMPARE(muted, expected);
    }
}

QTEST_MAIN(TestKeysKnobs)
#include "tst_device_keysknobs.moc"
