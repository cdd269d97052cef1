#include "ConsoleEmulator.h"
#include "ConsoleFrames.h"
#include "EmulatedUsbBackend.h"
#include "KdClock.h"
#include "KdCorePrivate.h"
#include "KdJpegEncoder.h"
#include "KdJpegEncoderVT.h"
#include "UsbHidDriver.h"
#include "UsbIds.h"

#include <kd520core/KdCore.h>

#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <turbojpeg.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace KdSdk;
using KdEmu::ConsoleEmulator;
using KdEmu::ConsoleFrames;
using KdEmu::EmulatedUsbBackend;
using KdEmu::JournalEntry;
using KdEmu::ReceivedFrame;

namespace {
constexpr qint64 kMs = 1000000;
constexpr int kBig = 200000; // two frames this size fill the bus: a third waits in the queue

// The in-process bus, recording the time-out of every interrupt OUT write.
class RecordingUsbBackend : public EmulatedUsbBackend {
public:
    int interrupt_transfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data, int length,
        int *transferred, unsigned int timeout) override
    {
        if (!(endpoint & LIBUSB_ENDPOINT_IN)) {
            QMutexLocker lock(&mutex);
            outTimeouts.append(timeout);
        }
        return EmulatedUsbBackend::interrupt_transfer(handle, endpoint, data, length, transferred, timeout);
    }
    int submit_transfer(libusb_transfer *transfer) override
    {
        if (transfer && !(transfer->endpoint & LIBUSB_ENDPOINT_IN)) {
            QMutexLocker lock(&mutex);
            outTimeouts.append(transfer->timeout);
        }
        return EmulatedUsbBackend::submit_transfer(transfer);
    }
    QMutex mutex;
    QList<unsigned int> outTimeouts;
};

struct Bench {
    TestClock clock;
    RecordingUsbBackend usb;
    ConsoleEmulator console;
    QScopedPointer<KdCorePrivate> core;
    QObject receiver; // lives on the test thread: renderStatus arrives queued
    QList<int> statuses;

    Bench()
    {
        KdClock::setInstance(&clock);
        UsbBackend::setInstance(&usb);
        usb.plug(&console);
        core.reset(new KdCorePrivate);
        QObject::connect(core.data(), &KdCorePrivate::renderStatus, &receiver,
            [this](int result, qint64) { statuses.append(result); });
    }
    ~Bench()
    {
        core.reset();
        UsbBackend::setInstance(nullptr);
        KdClock::setInstance(nullptr);
    }
    int attachDriver() { return core->hidDriver()->init(usb.openConsole(&console)); }
    // Opens the console fully, which starts the render thread.
    int open() { return core->init(nullptr, "ID", usb.openConsole(&console), true); }
    void settle()
    {
        clock.advanceNs(200 * kMs);
        clock.takeWaits();
        console.clearJournal();
        console.frames().clear();
    }
    // One command as a public operation runs it: both locks, outer first.
    int command()
    {
        QMutexLocker outer(&core->outerLock());
        QMutexLocker inner(&core->innerLock());
        uchar report[64] = { 0x00, 0x10, 0x20, 1, 0x07 };
        return core->commandTransaction(report, 64);
    }
};

QByteArray pattern(int size, int seed = 0)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + seed * 31 + (i >> 8)) & 0xff);
    return data;
}

std::unique_ptr<Frame> makeFrame(int size, int seed = 0)
{
    auto frame = std::make_unique<Frame>();
    frame->data = pattern(size, seed);
    return frame;
}

QImage keyFaces()
{
    QImage image(800, 480, QImage::Format_RGB32);
    image.fill(QColor(20, 22, 28));
    QPainter painter(&image);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column)
            painter.fillRect(20 + column * 156, 20 + row * 150, 136, 136, QColor(40 + column * 40, 200 - row * 60, 90));
    }
    return image;
}

QByteArray turboJpeg(const QImage &source, int subsampling, int flags)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    tjhandle handle = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, image.constBits(), image.width(), int(image.bytesPerLine()), image.height(),
        TJPF_BGRX, &out, &size, subsampling, 90, flags);
    QByteArray data = rc == 0 ? QByteArray(reinterpret_cast<const char *>(out), int(size)) : QByteArray();
    tjFree(out);
    tjDestroy(handle);
    return data;
}

bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 12 && qAbs(qGreen(a) - qGreen(b)) < 12 && qAbs(qBlue(a) - qBlue(b)) < 12;
}
} // namespace

class TestFrames : public QObject {
    Q_OBJECT
private slots:
    void packetLayout_data();
    void packetLayout();
    void pacingOnTheSystemClock_data();
    void pacingOnTheSystemClock();
    void sequenceWrapsAfter255_data();
    void sequenceWrapsAfter255();
    void refusedFramesStayWithCaller_data();
    void refusedFramesStayWithCaller();
    void queueKeepsNewestFrames_data();
    void queueKeepsNewestFrames();
    void stalledWriteEndsFrame();
    void nextFrameQueuedBehindTheOneOnTheBus_data();
    void nextFrameQueuedBehindTheOneOnTheBus();
    void pushWhileOnTheBusQueuesBehindAndNewestWaits();
    void waitingCommandGoesBeforeFurtherFrames();
    void framesOnTheBusWhenTheConsoleGoes_data();
    void framesOnTheBusWhenTheConsoleGoes();
    void commandsNeverCutFrames();
    void asyncWritesReportFrameEnd();
    void encoderCachesIdenticalImage();
    void acceleratedEncoder_data();
    void acceleratedEncoder();
    void emulatorChecksJpeg_data();
    void emulatorChecksJpeg();
    void emulatorRejectsBadPackets_data();
    void emulatorRejectsBadPackets();
};

void TestFrames::packetLayout_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("delayNs");
    QTest::addColumn<int>("packets");

    // The console's endpoint is polled every 125 us: up to that delay the bus spaces
    // the queued packets, a longer one is kept by the sending thread.
    QTest::newRow("1012 bytes: one full packet") << 1012 << qint64(125000) << 1;
    QTest::newRow("1013 bytes: second packet holds 1 byte") << 1013 << qint64(125000) << 2;
    QTest::newRow("2024 bytes: full last packet still marked") << 2024 << qint64(125000) << 2;
    QTest::newRow("200000 bytes: 198 packets") << 200000 << qint64(125000) << 198;
    QTest::newRow("delay 0: back to back") << 5000 << qint64(0) << 5;
    QTest::newRow("300 us: longer than the bus keeps, paced") << 5000 << qint64(300000) << 5;
}

void TestFrames::packetLayout()
{
    QFETCH(int, size);
    QFETCH(qint64, delayNs);
    QFETCH(int, packets);

    Bench bench;
    QCOMPARE(bench.attachDriver(), 0);
    bench.settle();
    bench.core->setTransferDelay(delayNs);
    Frame frame;
    frame.data = pattern(size);
    frame.headerByte = 0xA5;
    frame.headerWord1 = 0x1234;
    frame.headerWord2 = 0xBEEF;
    QCOMPARE(bench.core->render(frame), 0);

    const QList<JournalEntry> sent = bench.console.journal(JournalEntry::FramePacket);
    QCOMPARE(sent.size(), packets);
    for (int i = 0; i < packets; ++i) {
        const auto *p = reinterpret_cast<const uchar *>(sent[i].data.constData());
        const bool last = i == packets - 1;
        const int length = last ? size - i * 1012 : 1012;
        QCOMPARE(sent[i].data.size(), 1024);
        QCOMPARE(int(p[0]), i);
        QCOMPARE(int(p[1]), last ? 1 : 0);
        QCOMPARE(int(p[2]), last ? 1 : 0);
        QCOMPARE(QByteArray(sent[i].data.constData() + 3, 5), QByteArray::fromHex("a53412efbe"));
        QCOMPARE(p[8] | (p[9] << 8), length);
        QCOMPARE(p[10] | p[11], 0);
        QCOMPARE(sent[i].data.mid(12, length), frame.data.mid(i * 1012, length));
        QCOMPARE(sent[i].data.mid(12 + length), QByteArray(1012 - length, '\0'));
    }
    const QList<ReceivedFrame> received = bench.console.frames().frames();
    QCOMPARE(received.size(), 1);
    QCOMPARE(received[0].data, frame.data);
    QCOMPARE(received[0].headerWord2, quint16(0xBEEF));

    // Pacing: up to the endpoint's interval the packets are queued and the bus spaces
    // them (on real time: pacingOnTheSystemClock checks the gaps), so the thread waits
    // for nothing itself; a longer delay is a paced wait after each packet, so no
    // packet leaves earlier than the delay after the previous one.
    const bool paced = delayNs > bench.core->hidDriver()->outIntervalNs();
    const QList<TestClock::Wait> waits = bench.clock.takeWaits();
    QCOMPARE(waits.size(), paced ? packets : 0);
    for (const TestClock::Wait &wait : waits) {
        QCOMPARE(wait.kind, TestClock::Wait::Pace);
        QCOMPARE(wait.ns, delayNs);
    }
    for (int i = 1; paced && i < packets; ++i)
        QVERIFY2(sent[i].timeNs - sent[i - 1].timeNs >= delayNs, qPrintable(QString::number(i)));

    // The frame end starts the hold-off of the next command.
    QCOMPARE(bench.command(), 0);
    const QList<TestClock::Wait> holdOff = bench.clock.takeWaits();
    QCOMPARE(holdOff.size(), 1);
    QCOMPARE(holdOff[0].ns, 100 * kMs);
    QVERIFY(bench.console.journal(JournalEntry::TimingViolation).isEmpty());
    QVERIFY(bench.console.journal(JournalEntry::Rejected).isEmpty());
}

void TestFrames::pacingOnTheSystemClock_data()
{
    QTest::addColumn<qint64>("delayNs");
    QTest::newRow("default 125 us: the bus's own interval") << qint64(125000);
    QTest::newRow("300 us: long enough to sleep") << qint64(300000);
    QTest::newRow("20 us: within the bus's interval") << qint64(20000);
}

// However late or early the thread wakes, no packet may leave before the delay after
// the previous one: the bus keeps the gap up to its polling interval, the paced wait
// (sleeping for most of it) a longer one.
void TestFrames::pacingOnTheSystemClock()
{
    QFETCH(qint64, delayNs);
    Bench bench;
    QCOMPARE(bench.attachDriver(), 0);
    bench.settle();
    KdClock::setInstance(nullptr); // the journal stamps with the same system clock
    bench.core->setTransferDelay(delayNs);
    Frame frame;
    frame.data = pattern(40 * 1012);
    QCOMPARE(bench.core->render(frame), 0);
    KdClock::setInstance(&bench.clock);
    const QList<JournalEntry> sent = bench.console.journal(JournalEntry::FramePacket);
    QCOMPARE(sent.size(), 40);
    for (int i = 1; i < sent.size(); ++i)
        QVERIFY2(sent[i].timeNs - sent[i - 1].timeNs >= delayNs,
            qPrintable(QStringLiteral("packet %1 after %2 ns").arg(i).arg(sent[i].timeNs - sent[i - 1].timeNs)));
    QCOMPARE(bench.console.frames().frames().size(), 1);
}

void TestFrames::sequenceWrapsAfter255_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<bool>("last");
    QTest::newRow("packet 255") << 255 << 255 << false;
    QTest::newRow("packet 256 wraps to 0") << 256 << 0 << false;
    QTest::newRow("packet 299 is the last") << 299 << 43 << true;
}

void TestFrames::sequenceWrapsAfter255()
{
    QFETCH(int, index);
    QFETCH(int, sequence);
    QFETCH(bool, last);

    Frame frame;
    frame.data = pattern(300 * 1012);
    uchar packet[1024];
    KdCorePrivate::fillFramePacket(frame, index, packet);
    QCOMPARE(int(packet[0]), sequence);
    QCOMPARE(int(packet[1]), last ? 1 : 0);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(packet) + 12, 1012), frame.data.mid(index * 1012, 1012));
}

void TestFrames::refusedFramesStayWithCaller_data()
{
    QTest::addColumn<int>("size"); // -1: null frame
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("result");

    QTest::newRow("null frame") << -1 << false << -9;
    QTest::newRow("empty data") << 0 << false << -9;
    QTest::newRow("200001 bytes") << 200001 << false << -18;
    QTest::newRow("closed console") << 1000 << true << -8;
    QTest::newRow("closed wins over empty") << 0 << true << -8;
    QTest::newRow("200000 bytes accepted") << 200000 << false << 0;
}

void TestFrames::refusedFramesStayWithCaller()
{
    QFETCH(int, size);
    QFETCH(bool, closed);
    QFETCH(int, result);

    Bench bench;
    QCOMPARE(bench.attachDriver(), 0);
    bench.settle();
    if (closed)
        bench.core->markClosedForTesting();
    std::unique_ptr<Frame> frame = size < 0 ? nullptr : makeFrame(size);
    QCOMPARE(bench.core->pushFrame(frame.get()), result);
    if (result == 0) {
        frame.release(); // the library owns it now
        return;
    }
    if (frame) {
        QCOMPARE(frame->data, pattern(size)); // untouched and still ours
        QCOMPARE(bench.core->render(*frame), result);
    }
    QVERIFY(bench.console.journal(JournalEntry::FramePacket).isEmpty());
}

void TestFrames::queueKeepsNewestFrames_data()
{
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<int>("pushes");
    QTest::addColumn<QList<int>>("sent");

    QTest::newRow("size 1: newer frame replaces the waiting one") << 1 << 2 << QList<int> { 1 };
    QTest::newRow("size 3: oldest first, fourth drops the first") << 3 << 4 << QList<int> { 1, 2, 3 };
    QTest::newRow("size 3: two frames both sent") << 3 << 2 << QList<int> { 0, 1 };
    QTest::newRow("size 0 acts as 1") << 0 << 2 << QList<int> { 1 };
}

void TestFrames::queueKeepsNewestFrames()
{
    QFETCH(int, bufferSize);
    QFETCH(int, pushes);
    QFETCH(QList<int>, sent);

    Bench bench;
    bench.core->setFrameBufferSize(quint16(bufferSize));
    // Before the console is open the render thread is not running: frames wait.
    for (int i = 0; i < pushes; ++i)
        QCOMPARE(bench.core->pushFrame(makeFrame(3000, i).release()), 0);
    QCOMPARE(bench.open(), 0);

    QTRY_COMPARE(bench.statuses.size(), sent.size());
    QCOMPARE(bench.statuses, QVector<int>(sent.size(), 0).toList());
    const QList<ReceivedFrame> received = bench.console.frames().frames();
    QCOMPARE(received.size(), sent.size());
    for (int i = 0; i < sent.size(); ++i)
        QCOMPARE(received[i].data, pattern(3000, sent[i]));
}

void TestFrames::stalledWriteEndsFrame()
{
    {
        Bench bench;
        QCOMPARE(bench.attachDriver(), 0);
        bench.settle();
        const std::unique_ptr<Frame> frame = makeFrame(5000);

        bench.console.frames().stallPackets(2);
        QCOMPARE(bench.core->render(*frame), -22);
        QCOMPARE(bench.console.journal(JournalEntry::FramePacket).size(), 2);
        // The inner lock is free again and the failed frame started no hold-off.
        QVERIFY(bench.core->innerLock().tryLock());
        bench.core->innerLock().unlock();
        bench.clock.takeWaits();
        QCOMPARE(bench.command(), 0);
        QVERIFY(bench.clock.takeWaits().isEmpty());
        {
            QMutexLocker lock(&bench.usb.mutex);
            QVERIFY(!bench.usb.outTimeouts.isEmpty());
            for (unsigned int timeout : qAsConst(bench.usb.outTimeouts))
                QVERIFY(timeout > 0); // finite: a stalled endpoint cannot hold the lock forever
        }

        // The next frame starts again at sequence 0 and arrives whole.
        bench.console.clearJournal();
        QCOMPARE(bench.core->render(*frame), 0);
        QCOMPARE(int(uchar(bench.console.journal(JournalEntry::FramePacket).first().data[0])), 0);
        QCOMPARE(bench.console.frames().frames().last().data, frame->data);
    }

    // The same through the render thread: the failure is reported, the frame
    // deleted, and the next frame goes out.
    Bench threaded;
    QCOMPARE(threaded.open(), 0);
    threaded.console.frames().stallPackets(1);
    QCOMPARE(threaded.core->pushFrame(makeFrame(5000, 1).release()), 0);
    QTRY_COMPARE(threaded.statuses, QList<int> { -22 });
    QCOMPARE(threaded.core->pushFrame(makeFrame(5000, 2).release()), 0);
    QTRY_COMPARE(threaded.statuses, (QList<int> { -22, 0 }));
    QCOMPARE(threaded.console.frames().frames().last().data, pattern(5000, 2));
}

void TestFrames::nextFrameQueuedBehindTheOneOnTheBus_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pushes");
    QTest::addColumn<int>("onBus");
    QTest::newRow("small frames: three on the bus, the fourth waits") << 3000 << 4 << 3;
    QTest::newRow("200 KB frames: the one behind covers a late wake-up, the third waits") << 200000 << 3 << 2;
}

// The bus keeps the next frames' packets queued behind the last packet of the one going
// out, so no wake-up of the sending thread stands between frames, and no more than that
// covers; the queue still sends oldest first, each frame once.
void TestFrames::nextFrameQueuedBehindTheOneOnTheBus()
{
    QFETCH(int, size);
    QFETCH(int, pushes);
    QFETCH(int, onBus);

    Bench bench;
    bench.usb.holdOutTransfers(true); // the console takes nothing until released
    bench.core->setFrameBufferSize(quint16(pushes));
    for (int i = 0; i < pushes; ++i)
        QCOMPARE(bench.core->pushFrame(makeFrame(size, i).release()), 0);
    QCOMPARE(bench.open(), 0);

    QTRY_COMPARE(bench.usb.outTransfersOnBus(), onBus);
    QVERIFY(bench.statuses.isEmpty());
    bench.usb.holdOutTransfers(false);

    QTRY_COMPARE(bench.statuses, QVector<int>(pushes, 0).toList());
    QCOMPARE(bench.usb.outTransfersOnBus(), 0);
    const QList<ReceivedFrame> received = bench.console.frames().frames();
    QCOMPARE(received.size(), pushes);
    for (int i = 0; i < pushes; ++i)
        QCOMPARE(received[i].data, pattern(size, i));
    QVERIFY(bench.console.journal(JournalEntry::Rejected).isEmpty());
}

// A frame pushed while one is on the bus goes on the bus behind it at once; with two
// 200 KB frames on the bus, a newer frame replaces the one waiting in the queue.
void TestFrames::pushWhileOnTheBusQueuesBehindAndNewestWaits()
{
    Bench bench;
    QCOMPARE(bench.open(), 0);
    bench.usb.holdOutTransfers(true);
    QCOMPARE(bench.core->pushFrame(makeFrame(kBig, 0).release()), 0);
    QTRY_COMPARE(bench.usb.outTransfersOnBus(), 1);
    QCOMPARE(bench.core->pushFrame(makeFrame(kBig, 1).release()), 0);
    QTRY_COMPARE(bench.usb.outTransfersOnBus(), 2);
    QCOMPARE(bench.core->pushFrame(makeFrame(kBig, 2).release()), 0);
    QCOMPARE(bench.core->pushFrame(makeFrame(kBig, 3).release()), 0);
    bench.usb.holdOutTransfers(false);

    QTRY_COMPARE(bench.statuses, (QList<int> { 0, 0, 0 }));
    const QList<ReceivedFrame> received = bench.console.frames().frames();
    QCOMPARE(received.size(), 3);
    QCOMPARE(received[0].data, pattern(kBig, 0));
    QCOMPARE(received[1].data, pattern(kBig, 1));
    QCOMPARE(received[2].data, pattern(kBig, 3));
}

// Frames streaming back to back must not keep a command out: one that waits goes before
// any frame not yet on the bus, once the bus has drained.
void TestFrames::waitingCommandGoesBeforeFurtherFrames()
{
    Bench bench;
    bench.usb.holdOutTransfers(true);
    bench.core->setFrameBufferSize(3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(bench.core->pushFrame(makeFrame(kBig, i).release()), 0);
    QCOMPARE(bench.open(), 0);
    QTRY_COMPARE(bench.usb.outTransfersOnBus(), 2);

    // The command goes from this thread, whose waits run on the test clock; another
    // lets the console take packets once the command waits for the bus.
    std::atomic<bool> commandStarted { false };
    std::thread release([&] {
        const auto outerHeld = [&] {
            if (!bench.core->outerLock().tryLock())
                return true;
            bench.core->outerLock().unlock();
            return false;
        };
        QDeadlineTimer deadline(30000);
        while (!(commandStarted && outerHeld()) && !deadline.hasExpired())
            QThread::usleep(100);
        bench.usb.holdOutTransfers(false);
    });
    commandStarted = true;
    QCOMPARE(bench.command(), 0);
    release.join();
    QTRY_COMPARE(bench.statuses, (QList<int> { 0, 0, 0 }));

    // In the order the console saw them after the opening's own commands: the packets
    // of the two frames on the bus, the command, then the third frame's packets.
    QList<int> order; // a run of frame packets as 0, a command as 1
    for (const JournalEntry &entry : bench.console.journal()) {
        if (entry.kind == JournalEntry::FramePacket && (order.isEmpty() || order.last() != 0))
            order << 0;
        else if (entry.kind == JournalEntry::Command && !order.isEmpty())
            order << 1;
    }
    QCOMPARE(order, (QList<int> { 0, 1, 0 }));
    QCOMPARE(bench.console.frames().frames().size(), 3);
    QVERIFY(bench.console.journal(JournalEntry::TimingViolation).isEmpty());
}

void TestFrames::framesOnTheBusWhenTheConsoleGoes_data()
{
    QTest::addColumn<bool>("unplug"); // else the console object is destroyed
    QTest::newRow("console unplugged: both frames fail") << true;
    QTest::newRow("console closed: both frames cancelled") << false;
}

// Frames on the bus when the console goes end, reported once each; nothing is left on
// the bus and nothing crashes.
void TestFrames::framesOnTheBusWhenTheConsoleGoes()
{
    QFETCH(bool, unplug);
    Bench bench;
    bench.usb.holdOutTransfers(true);
    bench.core->setFrameBufferSize(3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(bench.core->pushFrame(makeFrame(kBig, i).release()), 0);
    QCOMPARE(bench.open(), 0);
    QTRY_COMPARE(bench.usb.outTransfersOnBus(), 2);

    if (unplug) {
        bench.usb.unplug(&bench.console);
        QTRY_COMPARE(bench.statuses.size(), 3);
        // The third frame is refused: the console is gone, or already marked closed.
        QCOMPARE(bench.statuses.mid(0, 2), (QList<int> { -22, -22 }));
        QVERIFY(bench.statuses[2] == -22 || bench.statuses[2] == -8);
    }
    bench.core.reset(); // stops the render thread, which waits for what it put on the bus
    QCOMPARE(bench.usb.outTransfersOnBus(), 0);
    QCoreApplication::processEvents(); // statuses queued before the object went
    if (!unplug)
        QCOMPARE(bench.statuses, (QList<int> { -22, -22 }));
}

void TestFrames::commandsNeverCutFrames()
{
    Bench bench;
    QCOMPARE(bench.open(), 0);
    bench.settle();
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(bench.core->pushFrame(makeFrame(200000, i).release()), 0);
        if (i % 2 == 0) {
            // Issue the command while the frame is on the wire.
            QDeadlineTimer deadline(2000);
            while (!bench.console.frames().inFrame() && !deadline.hasExpired())
                QThread::usleep(50);
        }
        QCOMPARE(bench.command(), 0);
    }
    QTRY_VERIFY(!bench.statuses.isEmpty());
    bench.core.reset(); // finishes the frame in progress and stops the render thread
    QVERIFY(!bench.console.frames().inFrame());
    QVERIFY(bench.console.journal(JournalEntry::TimingViolation).isEmpty());
    QVERIFY(bench.console.journal(JournalEntry::Rejected).isEmpty());
    QCOMPARE(bench.console.journal(JournalEntry::Command).size(), 8);
}

void TestFrames::asyncWritesReportFrameEnd()
{
    Bench bench;
    QCOMPARE(bench.attachDriver(), 0);
    QCOMPARE(bench.core->render(*makeFrame(1013)), 0);
    QSignalSpy spy(bench.core.data(), &KdCorePrivate::renderStatus);
    emit bench.core->hidDriver()->writeFinished(1000);
    emit bench.core->hidDriver()->writeFinished(-1); // a failed write adds nothing
    QCOMPARE(spy.size(), 0);
    emit bench.core->hidDriver()->writeFinished(24);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toInt(), 0);
    emit bench.core->hidDriver()->writeFinished(1000); // the sum started again
    QCOMPARE(spy.size(), 1);
}

void TestFrames::encoderCachesIdenticalImage()
{
    KdJpegEncoder *encoder = KdJpegEncoder::getInstance();
    QCOMPARE(KdJpegEncoder::getInstance(), encoder);
    QImage image = keyFaces();
    Frame first;
    QCOMPARE(encoder->encodeFrame(image, &first, 90), 0);
    const KdEmu::JpegInfo info = ConsoleFrames::inspectJpeg(first.data);
    QVERIFY2(info.problems.isEmpty(), qPrintable(info.problems.join("; ")));

    QImage same = image.copy(); // equal pixels, another image object
    Frame second;
    QCOMPARE(encoder->encodeFrame(same, &second, 90), 0);
    QCOMPARE(second.data.constData(), first.data.constData()); // the cached bytes, not a new encoding

    Frame otherQuality;
    QCOMPARE(encoder->encodeFrame(same, &otherQuality, 40), 0);
    QVERIFY(otherQuality.data.size() < first.data.size());

    QImage changed = image.copy();
    changed.setPixel(400, 240, qRgb(255, 255, 255));
    Frame third;
    QCOMPARE(encoder->encodeFrame(changed, &third, 40), 0);
    QVERIFY(third.data != otherQuality.data);

    QCOMPARE(encoder->encodeFrame(image, nullptr, 90), -9);
    QImage none; // neither encoder can write it: a failure, not an empty success
    Frame failed;
    QCOMPARE(encoder->encodeFrame(none, &failed, 90), -21);
    QVERIFY(failed.data.isEmpty());
}

void TestFrames::acceleratedEncoder_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("RGB32") << int(QImage::Format_RGB32);
    QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
    QTest::newRow("RGB888 is converted, not over-read") << int(QImage::Format_RGB888);
    QTest::newRow("RGBA8888 is converted, colours kept") << int(QImage::Format_RGBA8888);
}

void TestFrames::acceleratedEncoder()
{
    QFETCH(int, format);

    KdJpegEncoderVT encoder;
    QImage image = keyFaces().convertToFormat(QImage::Format(format));
    Frame frame;
    QCOMPARE(encoder.encodeFrame(image, &frame, 90), 0);
    const KdEmu::JpegInfo info = ConsoleFrames::inspectJpeg(frame.data);
    QVERIFY2(info.problems.isEmpty(), qPrintable(info.problems.join("; ")));
    QVERIFY(info.decoded);
    for (const QPoint &point : { QPoint(88, 88), QPoint(400, 240), QPoint(10, 470), QPoint(712, 400) })
        QVERIFY2(near(info.image.pixel(point), image.pixel(point)), qPrintable(QString::number(point.x())));

    QCOMPARE(encoder.encodeFrame(image, nullptr, 90), -9);
    QImage none;
    QCOMPARE(encoder.encodeFrame(none, &frame, 90), -21);
    QImage small = image.scaled(400, 240);
    QCOMPARE(encoder.encodeFrame(small, &frame, 90), 0); // a new size makes a new compressor
    QCOMPARE(encoder.size, QSize(400, 240));
}

void TestFrames::emulatorChecksJpeg_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QString>("problem");

    const QImage image = keyFaces();
    QTest::newRow("baseline 800 x 480 4:2:0") << turboJpeg(image, TJSAMP_420, 0) << QString();
    QTest::newRow("4:4:4") << turboJpeg(image, TJSAMP_444, 0) << QString("subsampling");
    QTest::newRow("progressive") << turboJpeg(image, TJSAMP_420, TJFLAG_PROGRESSIVE) << QString("not baseline");
    QTest::newRow("640 x 480") << turboJpeg(image.copy(0, 0, 640, 480), TJSAMP_420, 0) << QString("size 640 x 480");
    QTest::newRow("not a JPEG") << pattern(3000) << QString("not a JPEG");
}

void TestFrames::emulatorChecksJpeg()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(QString, problem);

    Bench bench;
    QCOMPARE(bench.attachDriver(), 0);
    bench.core->setTransferDelay(0);
    Frame frame;
    frame.data = jpeg;
    QCOMPARE(bench.core->render(frame), 0);
    const QList<ReceivedFrame> received = bench.console.frames().frames();
    QCOMPARE(received.size(), 1);
    QCOMPARE(received[0].data, jpeg);
    const QString problems = received[0].jpeg.problems.join("; ");
    if (problem.isEmpty())
        QVERIFY2(problems.isEmpty() && received[0].jpeg.decoded, qPrintable(problems));
    else
        QVERIFY2(problems.contains(problem), qPrintable(problems));
}

void TestFrames::emulatorRejectsBadPackets_data()
{
    QTest::addColumn<QList<QByteArray>>("packets");
    QTest::addColumn<QString>("reason");

    auto packet = [](int sequence, bool last, int length) {
        QByteArray p(1024, '\0');
        p[0] = char(sequence);
        p[1] = p[2] = char(last ? 1 : 0);
        p[8] = char(length & 0xff);
        p[9] = char(length >> 8);
        for (int i = 0; i < length && i < 1012; ++i)
            p[12 + i] = 'x';
        return p;
    };
    QByteArray dirty = packet(0, true, 10);
    dirty[500] = 1;
    QTest::newRow("sequence gap") << QList<QByteArray> { packet(0, false, 1012), packet(2, true, 5) }
                                  << QString("expected 1");
    QTest::newRow("frame not starting at 0") << QList<QByteArray> { packet(1, true, 5) } << QString("outside a frame");
    QTest::newRow("padding not zero") << QList<QByteArray> { dirty } << QString("padding");
    QTest::newRow("short middle packet") << QList<QByteArray> { packet(0, false, 100) } << QString("payload length");
    QTest::newRow("short packet") << QList<QByteArray> { QByteArray(64, '\0') } << QString("packet length 64");
}

void TestFrames::emulatorRejectsBadPackets()
{
    QFETCH(QList<QByteArray>, packets);
    QFETCH(QString, reason);

    Bench bench;
    libusb_device_handle *handle = bench.usb.openConsole(&bench.console);
    for (QByteArray packet : packets) {
        int transferred = 0;
        bench.usb.interrupt_transfer(handle, UsbIds::kInterruptOutEndpoint, reinterpret_cast<uchar *>(packet.data()),
            packet.size(), &transferred, 1000);
    }
    const QList<JournalEntry> rejected = bench.console.journal(JournalEntry::Rejected);
    QCOMPARE(rejected.size(), 1);
    QVERIFY2(QString::fromLatin1(rejected[0].data).contains(reason), rejected[0].data.constData());
    QCOMPARE(bench.console.frames().completedFrames(), 0);
    QVERIFY(!bench.console.frames().inFrame());
    bench.usb.close(handle);
}

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
