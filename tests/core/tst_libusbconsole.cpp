// The production libusb backend against the console emulator on umockdev's fake
// USB bus: what a user's machine does, down to the usbdevfs URBs.
#include "AudioInterfaceEmulator.h"
#include "ConsoleControl.h"
#include "ConsoleEmulator.h"
#include "ConsoleFirmware.h"
#include "ConsoleInput.h"
#include "KdClock.h"
#include "KdCorePrivate.h"
#include "KdDeviceManagerPrivate.h"
#include "LogCapture.h"
#include "UmockdevBridge.h"
#include "UsbBackend.h"
#include "UsbHidDriver.h"
#include "UsbIds.h"

#include <kd520core/KdCore.h>

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

using namespace KdSdk;
using KdEmu::AudioInterfaceEmulator;
using KdEmu::ConsoleEmulator;
using KdEmu::JournalEntry;
using KdEmu::UmockdevBridge;

namespace {
constexpr int kSkipCode = 77;
UmockdevBridge *gBridge = nullptr;

// A libusb context (through the library's USB seam, which defaults to libusb)
// and the console found on it.
struct Bus {
    UsbBackend *usb = UsbBackend::instance();
    libusb_context *ctx = nullptr;
    Bus() { usb->init(&ctx); }
    ~Bus()
    {
        if (ctx)
            usb->exit(ctx);
    }
    // The product ids of the bus's devices, as a fresh device list sees them.
    QList<int> productIds()
    {
        QList<int> ids;
        libusb_device **list = nullptr;
        const ssize_t count = usb->get_device_list(ctx, &list);
        for (ssize_t i = 0; i < count; ++i) {
            libusb_device_descriptor desc {};
            if (usb->get_device_descriptor(list[i], &desc) == 0 && desc.idVendor == UsbIds::kVendorId)
                ids.append(desc.idProduct);
        }
        if (list)
            usb->free_device_list(list, 1);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    libusb_device_handle *openConsole()
    {
        libusb_device **list = nullptr;
        const ssize_t count = usb->get_device_list(ctx, &list);
        libusb_device_handle *handle = nullptr;
        for (ssize_t i = 0; i < count && !handle; ++i) {
            libusb_device_descriptor desc {};
            if (usb->get_device_descriptor(list[i], &desc) == 0 && desc.idVendor == UsbIds::kVendorId
                && desc.idProduct == UsbIds::kProductId && usb->open(list[i], &handle) != 0)
                handle = nullptr;
        }
        if (list)
            usb->free_device_list(list, 1);
        return handle;
    }
};

QByteArray panelJpeg()
{
    QImage image(800, 480, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    writer.write(image);
    return bytes;
}
// The device manager and one console opened through it, on a virtual clock so
// the fixed waits of opening cost nothing. Unplugging first ends the input
// thread's read at once, so closing does not wait for its time-out.
struct Session {
    TestClock clock;
    KdDeviceManager *manager = nullptr;
    std::unique_ptr<KdCore> core;
    QString id;

    Session()
    {
        KdClock::setInstance(&clock);
        manager = KdDeviceManager::getInstance();
    }
    ~Session()
    {
        gBridge->unplug();
        core.reset();
        delete manager;
        KdClock::setInstance(nullptr);
    }
    int open()
    {
        QMap<QString, QString> devices;
        manager->getDeviceList(devices);
        if (devices.size() != 1)
            return -100;
        id = devices.firstKey();
        core.reset(new KdCore);
        return manager->openDevice(id, core.get(), false);
    }
};
} // namespace

class TestLibusbConsole : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listsAndOpensWithStrings();
    void managerListsAndOpens();
    void featureReportRoundTrip_data();
    void featureReportRoundTrip();
    void refusedClassRequestIsAStall();
    void inputReportWhileControlTransfersRun();
    void inputReadTimesOut();
    void inputReportsBecomeSignals();
    void swipeCommandIsOneQuickTouch_data();
    void swipeCommandIsOneQuickTouch();
    void framePushedAndDecoded();
    void unplugClosesConsoleAndIsReported();
    void managerReportsArrival();
    void unplugWhileStringsAreReadNeverHangs();
    void xmosUpdate_data();
    void xmosUpdate();
    void xmosUpdateFailures_data();
    void xmosUpdateFailures();

private:
    std::unique_ptr<ConsoleEmulator> m_console;
};

void TestLibusbConsole::init()
{
    m_console.reset(new ConsoleEmulator);
    QVERIFY2(gBridge->plug(m_console.get()), qPrintable(gBridge->errorString()));
}

void TestLibusbConsole::cleanup()
{
    gBridge->unplug();
    m_console.reset();
}

void TestLibusbConsole::listsAndOpensWithStrings()
{
    Bus bus;
    QVERIFY(bus.ctx);
    libusb_device_handle *handle = bus.openConsole();
    QVERIFY(handle);
    unsigned char text[64] = {};
    QCOMPARE(bus.usb->get_string_descriptor_ascii(handle, ConsoleEmulator::kProductIndex, text, sizeof(text)), 5);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(text)), QByteArray("ORVEL"));
    QVERIFY(bus.usb->get_string_descriptor_ascii(handle, ConsoleEmulator::kSerialIndex, text, sizeof(text)) > 0);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(text)), QByteArray("kd520emu0001"));
    // An index the console does not know stalls.
    QCOMPARE(bus.usb->get_string_descriptor_ascii(handle, 9, text, sizeof(text)), int(LIBUSB_ERROR_PIPE));
    int config = 0;
    QCOMPARE(bus.usb->get_configuration(handle, &config), 0);
    QCOMPARE(config, 1);
    bus.usb->close(handle);
}

void TestLibusbConsole::managerListsAndOpens()
{
    Session session;
    QMap<QString, QString> devices;
    QCOMPARE(session.manager->getDeviceList(devices), 0);
    QCOMPARE(
        devices, (QMap<QString, QString> { { QStringLiteral("1209:0520:KD520EMU0001"), QStringLiteral("ORVEL") } }));
    QCOMPARE(session.open(), 0);
    QVERIFY(m_console->isClaimed(3));
    QVERIFY(!m_console->isKernelDriverBound(3)); // libusb's DISCONNECT_CLAIM unbound the HID driver
    QVERIFY(m_console->isKernelDriverBound(0)); // the audio interfaces keep theirs
    QCOMPARE(m_console->setConfigurationCalls(), 0); // already configured: left alone
}

void TestLibusbConsole::featureReportRoundTrip_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::newRow("register 0x30") << 0x30 << 0x5A;
    QTest::newRow("register 0xff") << 0xff << 0x01;
}

void TestLibusbConsole::featureReportRoundTrip()
{
    QFETCH(int, address);
    QFETCH(int, value);
    Session session;
    QCOMPARE(session.open(), 0);
    m_console->clearJournal();

    uchar write[64] = { 0x00, 0x10, uchar(address), 1, uchar(value) };
    QCOMPARE(session.core->setFeature(write, 64), 0);
    QCOMPARE(int(m_console->reg(uchar(address))), value);

    uchar read[64] = { 0x81, 0x10, uchar(address), 1 };
    QCOMPARE(session.core->setFeature(read, 64), 0);
    uchar reply[64] = {};
    QCOMPARE(session.core->getFeature(reply, 64), 0);
    QCOMPARE(int(reply[4]), value);
    QCOMPARE(m_console->journal(JournalEntry::Command).size(), 2);
    QCOMPARE(m_console->journal(JournalEntry::FeatureRead).size(), 1);
    QCOMPARE(m_console->journal(JournalEntry::Rejected).size(), 0);
}

void TestLibusbConsole::refusedClassRequestIsAStall()
{
    Bus bus;
    libusb_device_handle *handle = bus.openConsole();
    QVERIFY(handle);
    bus.usb->set_auto_detach_kernel_driver(handle, 1);
    QCOMPARE(bus.usb->claim_interface(handle, 3), 0);
    uchar report[64] = {};
    // An output report (type 2) is not part of the console's protocol.
    QCOMPARE(bus.usb->control_transfer(handle, 0x21, 0x09, 0x0200, 3, report, 64, 500), int(LIBUSB_ERROR_PIPE));
    // A feature report of the wrong length is refused the same way.
    QCOMPARE(bus.usb->control_transfer(handle, 0x21, 0x09, 0x0300, 3, report, 32, 500), int(LIBUSB_ERROR_PIPE));
    m_console->failNextTransfers(1);
    QCOMPARE(bus.usb->control_transfer(handle, 0x21, 0x09, 0x0300, 3, report, 64, 500), int(LIBUSB_ERROR_IO));
    QCOMPARE(bus.usb->control_transfer(handle, 0x21, 0x09, 0x0300, 3, report, 64, 500), 64);
    QCOMPARE(bus.usb->release_interface(handle, 3), 0);
    bus.usb->close(handle);
}

void TestLibusbConsole::inputReportWhileControlTransfersRun()
{
    Bus bus;
    libusb_device_handle *handle = bus.openConsole();
    QVERIFY(handle);
    bus.usb->set_auto_detach_kernel_driver(handle, 1);
    QCOMPARE(bus.usb->claim_interface(handle, 3), 0);

    // A reader waits in interrupt IN while this thread runs feature reports.
    std::atomic<int> result { 1 };
    unsigned char in[64] = {};
    int transferred = 0;
    std::unique_ptr<QThread> reader(QThread::create([&] {
        result = bus.usb->interrupt_transfer(handle, UsbIds::kInterruptInEndpoint, in, 64, &transferred, 3000);
    }));
    reader->start();
    for (int i = 0; i < 20; ++i) {
        uchar report[64] = { 0x00, 0x10, 0x30, 1, uchar(i) };
        QCOMPARE(bus.usb->control_transfer(handle, 0x21, 0x09, 0x0300, 3, report, 64, 500), 64);
    }
    QCOMPARE(int(m_console->reg(0x30)), 19);
    QCOMPARE(result.load(), 1); // still waiting: no report yet

    KdEmu::ConsoleInput panel(*m_console);
    panel.setKey(0, true);
    QVERIFY(reader->wait(3000));
    QCOMPARE(result.load(), 0);
    QCOMPARE(transferred, ConsoleEmulator::kInputReportSize);
    QCOMPARE(int(in[0]), 0x08); // key 0 is bit 3 on the wire
    bus.usb->close(handle);
}

void TestLibusbConsole::inputReadTimesOut()
{
    Bus bus;
    libusb_device_handle *handle = bus.openConsole();
    QVERIFY(handle);
    bus.usb->set_auto_detach_kernel_driver(handle, 1);
    QCOMPARE(bus.usb->claim_interface(handle, 3), 0);
    unsigned char in[64] = {};
    int transferred = -1;
    // libusb cancels the URB (DISCARDURB) at its time-out.
    QCOMPARE(bus.usb->interrupt_transfer(handle, UsbIds::kInterruptInEndpoint, in, 64, &transferred, 50),
        int(LIBUSB_ERROR_TIMEOUT));
    QCOMPARE(transferred, 0);
    QVERIFY(gBridge->stats().discardedUrbs >= 1);
    // The discarded URB took no report: the next one goes to the next read.
    m_console->queueInputReport(QByteArray(42, '\x02'));
    QCOMPARE(bus.usb->interrupt_transfer(handle, UsbIds::kInterruptInEndpoint, in, 64, &transferred, 1000), 0);
    QCOMPARE(transferred, 42);
    QCOMPARE(int(in[0]), 0x02);
    bus.usb->close(handle);
}

void TestLibusbConsole::inputReportsBecomeSignals()
{
    Session session;
    QCOMPARE(session.open(), 0);
    QSignalSpy keys(session.core.get(), &KdCore::functionKey);
    QSignalSpy touches(session.core.get(), &KdCore::touchEvent);
    KdEmu::ConsoleInput input(*m_console);
    input.setKey(0, true);
    QTRY_COMPARE_WITH_TIMEOUT(keys.size(), 1, 3000);
    QCOMPARE(keys.at(0).at(0).value<quint8>(), quint8(0x01));
    input.touch(400, 240);
    QTRY_COMPARE_WITH_TIMEOUT(touches.size(), 1, 3000);
    QCOMPARE(touches.at(0).at(0).value<quint16>(), quint16(400));
    QCOMPARE(touches.at(0).at(1).value<quint16>(), quint16(240));
    // The event thread's read stays in flight while commands run beside it.
    uchar report[64] = { 0x00, 0x10, 0x30, 1, 0x42 };
    QCOMPARE(session.core->setFeature(report, 64), 0);
    QCOMPARE(int(m_console->reg(0x30)), 0x42);
    QCOMPARE(keys.size(), 1);
}

void TestLibusbConsole::swipeCommandIsOneQuickTouch_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    // The library's gesture bits: 4 is OrvelHub's next page, 8 the previous one, 1 the middle one.
    QTest::newRow("next") << "swipe next"
                          << "touch 600,240; touch 400,240; touch 200,240; gesture 4; touch 0,0";
    QTest::newRow("back") << "swipe back"
                          << "touch 200,240; touch 400,240; touch 600,240; gesture 8; touch 0,0";
    QTest::newRow("middle") << "swipe middle"
                            << "touch 600,240; touch 400,240; touch 200,240; gesture 1; touch 0,0";
    QTest::newRow("raw code") << "swipe 20"
                              << "touch 600,240; touch 400,240; touch 200,240; gesture 4; touch 0,0";
    QTest::newRow("no direction") << "swipe"
                                  << "";
    QTest::newRow("unknown direction") << "swipe up"
                                       << "";
}

// A person types one line for a swipe: OrvelHub takes the gesture only from a touch shorter
// than half a second, so the touch, the gesture and the release arrive together.
void TestLibusbConsole::swipeCommandIsOneQuickTouch()
{
    QFETCH(QString, command);
    QFETCH(QString, expected);
    constexpr qint64 kGestureWindowMs = 500; // OrvelHub's screen

    Session session;
    QCOMPARE(session.open(), 0);
    QStringList seen;
    QElapsedTimer touchTime;
    qint64 touchMs = -1;
    connect(session.core.get(), &KdCore::touchEvent, this, [&](quint16 x, quint16 y) {
        if (seen.isEmpty())
            touchTime.start();
        if (x == 0 && y == 0)
            touchMs = touchTime.elapsed();
        seen << QStringLiteral("touch %1,%2").arg(x).arg(y);
    });
    connect(session.core.get(), &KdCore::gestureEvent, this,
        [&](quint8 bits) { seen << QStringLiteral("gesture %1").arg(bits); });
    KdEmu::ConsoleInput input(*m_console);
    KdEmu::ConsoleControl control(gBridge, m_console.get(), &input);

    const QString reply = control.execute(command);
    if (expected.isEmpty()) {
        QVERIFY2(reply.startsWith(QLatin1String("error: swipe needs")), qPrintable(reply));
        // A key press after it is the first thing the console reports.
        QSignalSpy keys(session.core.get(), &KdCore::functionKey);
        input.setKey(0, true);
        QTRY_COMPARE_WITH_TIMEOUT(keys.size(), 1, 3000);
        QCOMPARE(seen.join(QLatin1String("; ")), QString());
        return;
    }
    QCOMPARE(reply, QStringLiteral("ok"));
    QTRY_VERIFY_WITH_TIMEOUT(seen.contains(QLatin1String("touch 0,0")), 3000);
    QCOMPARE(seen.join(QLatin1String("; ")), expected);
    QVERIFY2(touchMs < kGestureWindowMs, qPrintable(QString::number(touchMs)));
}

void TestLibusbConsole::framePushedAndDecoded()
{
    Session session;
    QCOMPARE(session.open(), 0);
    session.core->setTransferDelay(0);
    const QByteArray jpeg = panelJpeg();
    QVERIFY(!jpeg.isEmpty());
    auto *frame = new Frame;
    frame->data = jpeg;
    frame->headerWord1 = 0x1234;
    QCOMPARE(session.core->pushFrame(frame), 0); // the queue owns it now
    QTRY_COMPARE_WITH_TIMEOUT(m_console->frames().completedFrames(), 1, 3000);
    const KdEmu::ReceivedFrame received = m_console->frames().frames().constLast();
    QCOMPARE(received.data, jpeg);
    QCOMPARE(received.headerWord1, uint16_t(0x1234));
    QCOMPARE(received.packets, KdCorePrivate::framePacketCount(jpeg.size()));
    QVERIFY2(received.jpeg.problems.isEmpty(), qPrintable(received.jpeg.problems.join("; ")));
    QCOMPARE(m_console->journal(JournalEntry::Rejected).size(), 0);
}

void TestLibusbConsole::unplugClosesConsoleAndIsReported()
{
    Session session;
    QCOMPARE(session.open(), 0);
    QSignalSpy left(session.manager, &KdDeviceManager::deviceLeft);
    uchar report[64] = { 0x00, 0x10, 0x21, 1, 0x11 };
    QCOMPARE(session.core->setFeature(report, 64), 0);

    gBridge->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(left.size(), 1, 3000);
    QCOMPARE(left.at(0).at(0).toString(), session.id);
    QCOMPARE(session.core->setFeature(report, 64), -8);
    QCOMPARE(session.core->getFeature(report, 64), -8);
    // The input thread's read ends with the device and marks the console closed.
    Frame frame;
    frame.data = panelJpeg();
    QTRY_COMPARE_WITH_TIMEOUT(session.core->render(frame), -8, 3000);
    QMap<QString, QString> devices;
    QCOMPARE(session.manager->getDeviceList(devices), 0);
    QVERIFY(devices.isEmpty());
}

void TestLibusbConsole::managerReportsArrival()
{
    gBridge->unplug();
    ConsoleEmulator second; // outlives the session, which unplugs it
    Session session;
    QSignalSpy arrived(session.manager, &KdDeviceManager::deviceArrived);
    second.setStrings(QStringLiteral("Quorvex"), QStringLiteral("ORVEL"), QStringLiteral("later"));
    QVERIFY(gBridge->plug(&second));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 3000);
    QCOMPARE(arrived.at(0).at(0).toString(), QStringLiteral("ORVEL"));
    QCOMPARE(arrived.at(0).at(1).toString(), QStringLiteral("1209:0520:LATER"));
    QCOMPARE(session.open(), 0);
    QCOMPARE(session.id, QStringLiteral("1209:0520:LATER"));
    QVERIFY(second.isClaimed(3));
}

void TestLibusbConsole::unplugWhileStringsAreReadNeverHangs()
{
    // A console leaving while the arrival step reads its strings (one restarting
    // after an upgrade does) must leave the manager and the open console working.
    // A regression hangs threads for good, so what they hold is left behind then.
    auto session = std::make_unique<Session>();
    QCOMPARE(session->open(), 0);
    ConsoleEmulator leaving;
    leaving.setStrings(QStringLiteral("Quorvex"), QStringLiteral("ORVEL"), QStringLiteral("leaving"));
    std::atomic<int> unplugs { 0 };
    gBridge->setControlObserver([&](ConsoleEmulator *device, uint8_t type, uint8_t request, uint16_t value) {
        if (device != &leaving || type != 0x80 || request != 0x06 || value != (0x0300 | ConsoleEmulator::kSerialIndex))
            return;
        gBridge->unplug(device);
        // Time for the event thread to take the departure before the reader goes on to close.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        ++unplugs;
    });
    struct ObserverReset {
        ~ObserverReset() { gBridge->setControlObserver({}); }
    } observerReset;

    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        QVERIFY(gBridge->plug(&leaving));
        QElapsedTimer waited;
        waited.start();
        while (unplugs.load() <= round && waited.elapsed() < 3000)
            QThread::msleep(1);
        QVERIFY2(unplugs.load() > round, qPrintable(QStringLiteral("round %1: strings never read").arg(round)));

        struct Results {
            std::atomic<int> listed { -1 };
            std::atomic<int> commanded { -1 };
        };
        auto results = std::make_shared<Results>(); // outlives a hung probe
        KdDeviceManager *manager = session->manager;
        KdCore *core = session->core.get();
        QThread *probe = QThread::create([results, manager, core] {
            QMap<QString, QString> devices;
            results->listed = manager->getDeviceList(devices) == 0 ? devices.size() : -2;
            uchar report[64] = { 0x00, 0x10, 0x30, 1, 0x5A };
            results->commanded = core->setFeature(report, 64);
        });
        probe->start();
        if (!probe->wait(5000)) {
            (void)session.release();
            QFAIL(qPrintable(QStringLiteral("round %1: the manager or the open console hangs").arg(round)));
        }
        delete probe;
        QCOMPARE(results->listed.load(), 1);
        QCOMPARE(results->commanded.load(), 0);
    }
    QCOMPARE(KdDeviceManagerPrivate::of(session->manager)->knownDevices(), 1);
}

namespace {
constexpr uint8_t kDfuDownload = 1;
constexpr uint8_t kDfuGetStatus = 3;
constexpr uint8_t kResetIntoDfu = 0xF2;

QByteArray xmosImage(int size, const QByteArray &version)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 11 + 5) & 0xff);
    bytes.replace(0, 4, version);
    return bytes;
}

int retryLines(const LogCapture &log)
{
    int count = 0;
    for (const QString &line : log.lines())
        count += line.startsWith(QLatin1String("retry to switch to DFU mode("));
    return count;
}

// The console opened through the device manager with its audio interface on the
// bus beside it; the update runs on the test thread, where the virtual clock
// carries the seconds-long waits of the switch.
struct DfuSession : Session {
    ConsoleEmulator &console;
    AudioInterfaceEmulator audio;
    KdCorePrivate *d = nullptr;

    DfuSession(ConsoleEmulator &console, bool audioPlugged, bool startsInDfu)
        : console(console)
    {
        audio.attachBus(gBridge);
        if (startsInDfu)
            audio.setPersonality(AudioInterfaceEmulator::Personality::Dfu);
        console.firmware().setAudioInterface(&audio);
        if (audioPlugged)
            gBridge->plug(&audio);
    }
    ~DfuSession()
    {
        gBridge->unplug(&audio);
        console.firmware().setAudioInterface(nullptr);
    }
    bool openCore()
    {
        if (open() != 0)
            return false;
        d = core->findChild<KdCorePrivate *>();
        return d != nullptr;
    }
};
} // namespace

void TestLibusbConsole::xmosUpdate_data()
{
    QTest::addColumn<bool>("startsInDfu");
    QTest::addColumn<int>("ignoredResets");
    QTest::addColumn<int>("busyPolls");
    QTest::addColumn<int>("imageSize");
    QTest::newRow("switched at the first attempt") << false << 0 << 0 << 1200;
    QTest::newRow("two resets ignored") << false << 2 << 0 << 200;
    QTest::newRow("already in update mode") << true << 0 << 0 << 200;
    QTest::newRow("busy with a poll time-out") << false << 0 << 2 << 200;
}

void TestLibusbConsole::xmosUpdate()
{
    QFETCH(bool, startsInDfu);
    QFETCH(int, ignoredResets);
    QFETCH(int, busyPolls);
    QFETCH(int, imageSize);
    LogCapture log;
    DfuSession session(*m_console, true, startsInDfu);
    QVERIFY(session.openCore());
    session.audio.setIgnoredResets(ignoredResets);
    session.audio.setBusyPolls(busyPolls, 30);
    const QString nodeBefore = gBridge->deviceNode(&session.audio);
    const int connections = gBridge->stats().openConnections;
    const int reenumerationsBefore = gBridge->stats().reenumerations;
    const QByteArray image = xmosImage(imageSize, QByteArray::fromHex("02000001"));

    QElapsedTimer timer;
    timer.start();
    const int rc = session.d->startXmosUpgrade(image);
    if (rc != 0) // the capture keeps the library's lines from the run's output
        qWarning().noquote() << log.lines().join('\n');
    QCOMPARE(rc, 0);
    qInfo("update of %d bytes through libusb: %lld ms", imageSize, timer.elapsed());

    // The switch: one reset request per attempt, each answered before the device
    // left the bus and came back under the update-mode id.
    const int attempts = ignoredResets + 1;
    QCOMPARE(retryLines(log), attempts);
    QCOMPARE(session.audio.requests(kResetIntoDfu).size(), startsInDfu ? 0 : attempts);
    QVERIFY(!log.contains(QStringLiteral("failed to reset into dfu")));
    // Into update mode (unless it was there) and back at run time after installing.
    const int reenumerations = startsInDfu ? 1 : 2;
    QCOMPARE(session.audio.reenumerations(), reenumerations);
    QCOMPARE(gBridge->stats().reenumerations - reenumerationsBefore, reenumerations);

    // Full 64-byte blocks numbered from 0, each followed by status polls, then the
    // empty block that ends the download.
    const QList<AudioInterfaceEmulator::Request> downloads = session.audio.requests(kDfuDownload);
    const int blocks = (imageSize + 63) / 64;
    QCOMPARE(downloads.size(), blocks + 1);
    for (int block = 0; block < blocks; ++block) {
        QCOMPARE(int(downloads[block].value), block);
        QCOMPARE(int(downloads[block].length), 64);
        QCOMPARE(downloads[block].data.left(64), image.mid(block * 64, 64).leftJustified(64, '\xff'));
    }
    QCOMPARE(int(downloads.last().length), 0);
    QCOMPARE(session.audio.requests(kDfuGetStatus).size(), blocks * (1 + busyPolls) + 1);
    QCOMPARE(session.audio.earlyStatusPolls(), 0);

    // Back on the bus at run time as a new device, with the new firmware.
    QCOMPARE(session.audio.personality(), AudioInterfaceEmulator::Personality::Runtime);
    QCOMPARE(session.audio.firmware().left(imageSize), image);
    QVERIFY(gBridge->isPlugged(&session.audio));
    QVERIFY(gBridge->deviceNode(&session.audio) != nodeBefore);
    Bus bus;
    QCOMPARE(bus.productIds(), (QList<int> { UsbIds::kProductId, UsbIds::kAudioRuntimeProductId }));
    // The console reports it once restarted, as the full upgrade run ends.
    QCOMPARE(session.d->resetNuc100(), 0);
    FirmwareVersion version;
    QCOMPARE(session.core->getFirmwareVersion(version), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(version.componentVersion) + 8, 4), image.left(4));
    // Every node the update opened was closed again.
    QTRY_COMPARE_WITH_TIMEOUT(gBridge->stats().openConnections, connections, 2000);
}

void TestLibusbConsole::xmosUpdateFailures_data()
{
    QTest::addColumn<bool>("audioPlugged");
    QTest::addColumn<int>("badStatusBlock");
    QTest::addColumn<int>("stallBlock");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("attempts");
    QTest::newRow("never in update mode") << false << -1 << -1 << -2 << 11;
    QTest::newRow("error status") << true << 1 << -1 << -12 << 1;
    QTest::newRow("download stalls") << true << -1 << 2 << -12 << 1;
}

void TestLibusbConsole::xmosUpdateFailures()
{
    QFETCH(bool, audioPlugged);
    QFETCH(int, badStatusBlock);
    QFETCH(int, stallBlock);
    QFETCH(int, code);
    QFETCH(int, attempts);
    LogCapture log;
    DfuSession session(*m_console, audioPlugged, false);
    QVERIFY(session.openCore());
    if (badStatusBlock >= 0)
        session.audio.setBadStatusAtBlock(badStatusBlock, 0x03);
    if (stallBlock >= 0)
        session.audio.failDownloadAtBlock(stallBlock);
    const int connections = gBridge->stats().openConnections;

    const qint64 start = session.clock.nowNs();
    QCOMPARE(session.d->startXmosUpgrade(xmosImage(300, QByteArray::fromHex("02000001"))), code);
    // The waits for the processor (10 s each) passed on the virtual clock only.
    QVERIFY(session.clock.nowNs() - start >= 10000000000LL);
    QCOMPARE(retryLines(log), attempts);
    QVERIFY(session.audio.firmware().isEmpty());
    if (audioPlugged) {
        // Left in update mode, where a later attempt finds it.
        QCOMPARE(session.audio.personality(), AudioInterfaceEmulator::Personality::Dfu);
        Bus bus;
        QCOMPARE(bus.productIds(), (QList<int> { UsbIds::kProductId, UsbIds::kAudioDfuProductId }));
    }
    QTRY_COMPARE_WITH_TIMEOUT(gBridge->stats().openConnections, connections, 2000);
}

int main(int argc, char **argv)
{
    // umockdev only works inside a process that runs under its preload library.
    UmockdevBridge::reexecUnderPreload(argv);
    if (!UmockdevBridge::preloadActive()) {
        std::fprintf(stderr, "SKIP: umockdev's preload library (%s) cannot be used here\n",
            qPrintable(UmockdevBridge::preloadLibrary()));
        return kSkipCode;
    }
    QApplication app(argc, argv);
    UmockdevBridge bridge;
    if (!bridge.isValid()) {
        std::fprintf(stderr, "SKIP: %s\n", qPrintable(bridge.errorString()));
        return kSkipCode;
    }
    // Short hold: the tests wait in libusb on several threads.
    bridge.setNothingReadyHoldUs(200);
    gBridge = &bridge;
    TestLibusbConsole test;
    const int rc = QTest::qExec(&test, argc, argv);
    gBridge = nullptr;
    return rc;
}

#include "tst_libusbconsole.moc"
