/*
 * Tests KdCore's HID command transport against an emulated console on an emulated USB backend. The
 * test clock records sleeps and spins instead of waiting. Each test builds a CoreBench, usually
 * attaches the driver and settles it, then issues a transaction. It compares the recorded waits,
 * the console's journal entries and the returned code. Coverage includes flag-driven waits,
 * audio-processor status mapping and report layout, failure codes, hold-off after a frame, HID
 * interface claiming, init results, signal relaying across threads, and byte helpers.
 */
#include "CoreBench.h"

#include <kd520core/KdCore.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace KdSdk;
using KdEmu::ConsoleEmulator;
using KdEmu::EmulatedUsbBackend;
using KdEmu::JournalEntry;

namespace {
// Nanoseconds per millisecond, matching the clock's nanosecond waits.
constexpr qint64 kMs = 1000000;

using Bench = CoreBench;

// Turns recorded waits into one comparable string such as "sleep 75ms, spin 60us". Whole
// milliseconds print as ms and anything else as microseconds; for example 60000 ns prints as "spin
// 60us". An empty list gives an empty string.
QByteArray waitsText(const QList<TestClock::Wait> &waits)
{
    QStringList parts;
    for (const TestClock::Wait &wait : waits) {
        const bool whole = wait.ns % kMs == 0;
        parts << QStringLiteral("%1 %2%3")
                     .arg(wait.kind == TestClock::Wait::Sleep ? "sleep" : "spin")
                     .arg(whole ? wait.ns / kMs : wait.ns / 1000)
                     .arg(whole ? "ms" : "us");
    }
    return parts.join(", ").toLatin1();
}
} // namespace

class TestCommandTransport : public QObject {
    Q_OBJECT
private slots:
    void consoleCommandWaits_data();
    void consoleCommandWaits();
    void audioProcessorReply_data();
    void audioProcessorReply();
    void audioProcessorReportLayout();
    void failures_data();
    void failures();
    void holdOffAfterFrame_data();
    void holdOffAfterFrame();
    void driverClaimsHidInterfaceWithoutUnconfiguring();
    void driverSetsConfigurationWhenUnconfigured();
    void driverFallsBackToInterfaceZero();
    void initResults();
    void signalsRelayedOnce();
    void helpers();
};

void TestCommandTransport::consoleCommandWaits_data()
{
    // Columns: the flags byte of the report, the flags the console puts in its reply, the expected
    // wait sequence, and the expected number of feature reads.
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("replyFlags");
    QTest::addColumn<QByteArray>("waits");
    QTest::addColumn<int>("reads");

    QTest::newRow("0x01 write waits 75 ms") << 0x01 << 0 << QByteArray("sleep 75ms") << 0;
    QTest::newRow("0x02 write spins 60 us") << 0x02 << 0 << QByteArray("spin 60us") << 0;
    QTest::newRow("0x00 write does not wait") << 0x00 << 0 << QByteArray("") << 0;
    QTest::newRow("0x81 read, plain reply") << 0x81 << 0 << QByteArray("sleep 75ms") << 1;
    QTest::newRow("0x81 read, reply asks 75 ms") << 0x81 << 0x01 << QByteArray("sleep 75ms, sleep 75ms") << 1;
    QTest::newRow("0x80 read, reply asks 60 us") << 0x80 << 0x02 << QByteArray("spin 60us") << 1;
}

void TestCommandTransport::consoleCommandWaits()
{
    QFETCH(int, flags);
    QFETCH(int, replyFlags);
    QFETCH(QByteArray, waits);
    QFETCH(int, reads);

    Bench bench;
    QCOMPARE(bench.attachDriver(), 0);
    bench.console.setReplyFlags(uchar(replyFlags));
    bench.console.setReg(0x21, 0x5A);
    bench.settle();

    // Report bytes: flags, 0x10, register 0x21, count 1. A read writes the register value back at
    // byte 4.
    uchar report[64] = {uchar(flags), 0x10, 0x21, 1};
    QCOMPARE(bench.core->commandTransaction(report, 64), 0);
    QCOMPARE(waitsText(bench.clock.takeWaits()), waits);
    QCOMPARE(bench.console.journal(JournalEntry::Command).size(), 1);
    QCOMPARE(bench.console.journal(JournalEntry::FeatureRead).size(), reads);
    if (reads)
        QCOMPARE(report[4], uchar(0x5A)); // register value read back in place
}

void TestCommandTransport::audioProcessorReply_data()
{
    // Maps the console's acknowledgement and status byte to commandTransaction-style return codes;
    // statuses outside the listed ones count as success.
    QTest::addColumn<bool>("ack");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("result");

    QTest::newRow("acknowledged") << true << 0 << 0;
    QTest::newRow("missing 0x8F") << false << 0 << -1;
    QTest::newRow("status 1") << true << 0x01 << -17;
    QTest::newRow("status 0x11") << true << 0x11 << -11;
    QTest::newRow("status 0x21") << true << 0x21 << -16;
    QTest::newRow("other status is success") << true << 0x05 << 0;
}

void TestCommandTransport::audioProcessorReply()
{
    QFETCH(bool, ack);
    QFETCH(int, status);
    QFETCH(int, result);

    Bench bench;
    QCOMPARE(bench.attachDriver(), 0);
    bench.console.setAudioProcessorAck(ack);
    bench.console.setAudioProcessorStatus(uchar(status));
    bench.settle();

    QCOMPARE(bench.core->audioProcessorCommand(0x9A, QByteArray("\x01", 1)), result);
    // Every row, including the missing acknowledgement, records a single 200 ms sleep.
    QCOMPARE(waitsText(bench.clock.takeWaits()), QByteArray("sleep 200ms"));
    QCOMPARE(bench.console.journal(JournalEntry::Rejected).size(), 0);
}

void TestCommandTransport::audioProcessorReportLayout()
{
    Bench bench;
    uchar report[64];
    // Checksum trace: 0x08 + 0x94 + 0x01 + 0x02 + 0xfe = 0x19d, whose low byte is 0x9d.
    QCOMPARE(bench.core->buildAudioProcessorReport(0x94, QByteArray::fromHex("0102fe"), report), 0);
    // FE 00 | length 8 | command | data | low byte of the sum of bytes 2..6
    QCOMPARE(QByteArray(reinterpret_cast<char *>(report), 9).toHex(), QByteArray("fe0008940102fe9d00"));
    // 60 data bytes do not fit in the 64-byte report along with the header and checksum, so the
    // build returns -9.
    QCOMPARE(bench.core->buildAudioProcessorReport(0x94, QByteArray(60, '\0'), report), -9);

    QCOMPARE(bench.attachDriver(), 0);
    bench.settle();
    // A code without a fixed length in the console's table, so only the checksum decides.
    QCOMPARE(bench.core->audioProcessorCommand(0x7E, QByteArray::fromHex("0102fe")), 0);
    QCOMPARE(bench.console.lastAudioParameters(0x7E).toHex(), QByteArray("0102fe")); // checksum accepted
}

void TestCommandTransport::failures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("result");
    QTest::newRow("null report") << "null" << -9;
    QTest::newRow("failed send") << "send" << -8;
    QTest::newRow("failed read-back") << "read" << -8;
    QTest::newRow("unplugged console") << "unplugged" << -8;
    QTest::newRow("no driver handle") << "nohandle" << -8;
}

void TestCommandTransport::failures()
{
    QFETCH(QString, fault);
    QFETCH(int, result);

    // A null report returns -9 before anything is sent, which is why the journal stays empty.
    // Every transport-side fault returns -8.
    Bench bench;
    // Leaving the driver unattached gives the core no device handle to send through.
    if (fault != "nohandle")
        QCOMPARE(bench.attachDriver(), 0);
    bench.settle();
    uchar report[64] = {0x81, 0x10, 0x20, 1};
    uchar *target = report;
    if (fault == "null")
        target = nullptr;
    else if (fault == "send")
        bench.console.failNextTransfers(1);
    else if (fault == "read")
        bench.console.failNextFeatureReads(1);
    else if (fault == "unplugged")
        bench.usb.unplug(&bench.console);
    QCOMPARE(bench.core->commandTransaction(target, 64), result);
    if (fault == "null")
        QVERIFY(bench.console.journal().isEmpty());
}

void TestCommandTransport::holdOffAfterFrame_data()
{
    // Commands are held off until 100 ms after the last frame, so the wait is 100 minus the
    // elapsed time. A stamp 20 ms ahead of the clock therefore waits 120 ms.
    QTest::addColumn<int>("sinceFrameMs");
    QTest::addColumn<QByteArray>("waits");
    QTest::newRow("30 ms after a frame waits 70 ms more") << 30 << QByteArray("sleep 70ms");
    QTest::newRow("at once waits 100 ms") << 0 << QByteArray("sleep 100ms");
    QTest::newRow("100 ms after a frame goes at once") << 100 << QByteArray("");
    QTest::newRow("frame stamped in the future waits longer") << -20 << QByteArray("sleep 120ms");
}

void TestCommandTransport::holdOffAfterFrame()
{
    QFETCH(int, sinceFrameMs);
    QFETCH(QByteArray, waits);

    Bench bench;
    QCOMPARE(bench.attachDriver(), 0);
    bench.settle();
    if (sinceFrameMs >= 0) {
        bench.core->stampLastFrameTime();
        bench.console.markFrameEnd();
        bench.clock.advanceNs(sinceFrameMs * kMs);
    } else {
        // To stamp a frame in the future, the clock is moved forward, the frame is stamped, and
        // the clock is then moved back by the same amount.
        bench.clock.advanceNs(-sinceFrameMs * kMs);
        bench.core->stampLastFrameTime();
        bench.console.markFrameEnd();
        bench.clock.advanceNs(sinceFrameMs * kMs);
    }
    // Flags 0x00 add no wait of their own, so only the hold-off appears in the waits.
    uchar report[64] = {0x00, 0x10, 0x20, 1, 0x07};
    QCOMPARE(bench.core->commandTransaction(report, 64), 0);
    QCOMPARE(waitsText(bench.clock.takeWaits()), waits);
    // The console logs no command that arrived inside its post-frame window.
    QVERIFY(bench.console.journal(JournalEntry::TimingViolation).isEmpty());
}

void TestCommandTransport::driverClaimsHidInterfaceWithoutUnconfiguring()
{
    // The console comes configured with kernel drivers bound, its HID interface at 3.
    Bench bench;
    // Attaching to a configured console claims interface 3 and unbinds its kernel driver without
    // calling SetConfiguration.
    QCOMPARE(bench.attachDriver(), 0);
    QCOMPARE(bench.console.setConfigurationCalls(), 0);
    QCOMPARE(bench.console.activeConfiguration(), 1);
    QCOMPARE(int(bench.core->hidDriver()->hidInterface()), 3);
    QVERIFY(bench.console.isClaimed(3));
    QVERIFY(!bench.console.isKernelDriverBound(3));
    // Feature reports address the HID interface (the console stalls others).
    uchar report[64] = {0x81, 0x10, 0x20, 1};
    bench.settle();
    QCOMPARE(bench.core->commandTransaction(report, 64), 0);
    QVERIFY(bench.console.journal(JournalEntry::Rejected).isEmpty());
}

void TestCommandTransport::driverSetsConfigurationWhenUnconfigured()
{
    Bench bench;
    // With no kernel drivers bound and configuration 0, the driver itself selects configuration 1
    // before claiming.
    for (int i = 0; i < 4; ++i)
        bench.console.setKernelDriverBound(i, false);
    bench.console.setConfiguration(0);
    QCOMPARE(bench.attachDriver(), 0);
    QCOMPARE(bench.console.activeConfiguration(), 1);
    QVERIFY(bench.console.isClaimed(3));
}

void TestCommandTransport::driverFallsBackToInterfaceZero()
{
    Bench bench;
    QList<KdEmu::InterfaceModel> interfaces = bench.console.interfaces();
    interfaces.last().subClass = 1; // a boot-protocol HID interface is not ours
    bench.console.setInterfaces(interfaces);
    QCOMPARE(bench.attachDriver(), 0);
    QCOMPARE(int(bench.core->hidDriver()->hidInterface()), 0);
    QVERIFY(bench.console.isClaimed(0));
}

// init returns -10 for a null handle or when no interface can be claimed, -3 when the core's
// threads are dropped, and 0 on success.
void TestCommandTransport::initResults()
{
    {
        Bench bench;
        QCOMPARE(bench.core->init(nullptr, "ID", nullptr, true), -10);
    }
    {
        Bench bench;
        bench.console.setKernelDriverBound(3, true);
        bench.console.failNextTransfers(0);
        QList<KdEmu::InterfaceModel> none;
        bench.console.setInterfaces(none); // nothing to claim
        QCOMPARE(bench.core->init(nullptr, "ID", bench.usb.openConsole(&bench.console), true), -10);
    }
    {
        Bench bench;
        bench.core->dropThreadsForTesting();
        QCOMPARE(bench.core->init(nullptr, "ID", bench.usb.openConsole(&bench.console), true), -3);
    }
    {
        Bench bench; // the null audio backend lets the open succeed
        QCOMPARE(bench.core->init(nullptr, "ID", bench.usb.openConsole(&bench.console), true), 0);
        QCOMPARE(bench.core->deviceId(), QString("ID"));
        bench.core.reset();
        // Destroying the core closes the console handle it opened.
        QCOMPARE(bench.usb.openHandles(), 0); // destruction closes the console
    }
}

// Each signal emitted on KdCorePrivate must reach KdCore exactly once, and a receiver living in
// another thread must get it on that thread.
void TestCommandTransport::signalsRelayedOnce()
{
    KdCore core;
    auto *d = core.findChild<KdCorePrivate *>();
    QVERIFY(d);

    QThread receiverThread;
    QObject receiver;
    receiver.moveToThread(&receiverThread);
    receiverThread.start();
    QList<QThread *> threads;
    QMutex mutex;
    connect(&core, &KdCore::functionKey, &receiver, [&] {
        QMutexLocker lock(&mutex);
        threads << QThread::currentThread();
    });

    QList<QSignalSpy *> spies;
    const QMetaObject *meta = &KdCore::staticMetaObject;
    int relayed = 0;
    // Starting at methodOffset skips QObject's own methods, so only the signals KdCore declares
    // are counted.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        ++relayed;
        // The "2" prefix is what Qt's SIGNAL() macro prepends to a signature; QSignalSpy expects a
        // signal given in that form.
        spies << new QSignalSpy(&core, QByteArray("2" + method.methodSignature()).constData());
    }
    QCOMPARE(relayed, 10);

    const MixerLevel level{1, 2, 3, 4, 5, 6};
    emit d->functionKey(0x04);
    emit d->gestureEvent(2);
    emit d->touchEvent(10, 20);
    emit d->knobKey(1);
    emit d->knobValue(3, 15);
    emit d->upgradeProgress(5, 10);
    emit d->upgradeStatus(-2);
    emit d->mixerLevel(1, level, level, 7, 8);
    emit d->audioFormatChanged(AudioFormat{48000, 24, 2});
    emit d->renderStatus(0, 12);
    for (QSignalSpy *spy : spies)
        QCOMPARE(spy->count(), 1);
    // Spies are in KdCore's method order; the check confirms the second argument arrived as a
    // MixerLevel whose console field is 6.
    QCOMPARE(spies[7]->at(0).at(1).value<MixerLevel>().console, quint16(6));

    // The receiver thread appends under the mutex, so the list is read under it too.
    const auto delivered = [&] {
        QMutexLocker lock(&mutex);
        return threads;
    };
    // QTRY_COMPARE keeps the event loop running until the queued call lands on the receiver
    // thread.
    QTRY_COMPARE(delivered().size(), 1);
    QCOMPARE(delivered().first(), &receiverThread);
    receiverThread.quit();
    receiverThread.wait();
    qDeleteAll(spies);
}

void TestCommandTransport::helpers()
{
    Bench bench;
    KdCorePrivate &core = *bench.core;
    const uchar bytes[] = {0xff, 0x02, 0x01};
    // 0xff + 0x02 + 0x01 = 0x102, whose low byte is 0x02; a zero length gives 0.
    QCOMPARE(core.checksumCalculate(bytes, 3), uchar(0x02));
    QCOMPARE(core.checksumCalculate(bytes, 0), uchar(0));
    uchar buffer[] = {1, 2, 3, 4};
    // Reverses the bytes in place; a length of 1 leaves the buffer unchanged.
    core.reorderByte(buffer, 4);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), 4).toHex(), QByteArray("04030201"));
    core.reorderByte(buffer, 1);
    QCOMPARE(buffer[0], uchar(4));
    QString text;
    uchar seventeen[17] = {0x0a};
    core.dumpHexString(text, seventeen, 17);
    // Each byte prints as two hex digits and a space, with a newline after 16 bytes, so the
    // seventeenth byte starts a second line.
    QCOMPARE(text, QString("0a ") + QString("00 ").repeated(15) + "\n00 ");

    QString version = "old";
    // The version is overwritten, not appended to.
    KdCore::getSdkVersion(version);
    QCOMPARE(version, QString("v2.1.3"));
    KdCore unopened;
    // Even a core that was never opened reports an 800 × 480 panel.
    QCOMPARE(unopened.getPanelSize(), QSize(800, 480));

    // The thread bodies ignore a missing object instead of crashing.
    KdCorePrivate::eventCallback(nullptr);
    KdCorePrivate::renderCallback(nullptr);
    KdCorePrivate::upgradeCallback(nullptr);
}

// QTEST_MAIN creates the application object, so the queued signal delivery in signalsRelayedOnce
// has an event loop to run in.
QTEST_MAIN(TestCommandTransport)
#include "tst_commandtransport.moc"
