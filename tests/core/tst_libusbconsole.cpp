// The production libusb backend against the console emulator on umockdev's fake
// USB bus: what a user's machine does, down to the usbdevfs URBs.
#include "ConsoleEmulator.h"
#include "ConsolePanel.h"
#include "KdClock.h"
#include "KdCorePrivate.h"
#include "UmockdevBridge.h"
#include "UsbBackend.h"
#include "UsbHidDriver.h"
#include "UsbIds.h"

#include <kd520core/KdCore.h>

#include <QtCore/QBuffer>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <atomic>
#include <cstdio>
#include <memory>

using namespace KdSdk;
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
} // namespace

class TestLibusbConsole : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listsAndOpensWithStrings();
    void openClaimsHidInterfaceByDetaching();
    void featureReportRoundTrip_data();
    void featureReportRoundTrip();
    void refusedClassRequestIsAStall();
    void inputReportWhileControlTransfersRun();
    void inputReadTimesOut();
    void framePushedAndDecoded();
    void unplugFailsCommands();
    void hotplugArrivalAndDeparture();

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

void TestLibusbConsole::openClaimsHidInterfaceByDetaching()
{
    TestClock clock;
    KdClock::setInstance(&clock);
    {
        Bus bus;
        KdCorePrivate core;
        QCOMPARE(core.init(nullptr, QStringLiteral("1209:0520:KD520EMU0001"), bus.openConsole(), false), 0);
        QCOMPARE(core.hidDriver()->hidInterface(), uint16_t(3));
        QVERIFY(m_console->isClaimed(3));
        QVERIFY(!m_console->isKernelDriverBound(3)); // libusb's DISCONNECT_CLAIM unbound the HID driver
        QVERIFY(m_console->isKernelDriverBound(0)); // the audio interfaces keep theirs
        QCOMPARE(m_console->setConfigurationCalls(), 0); // already configured: left alone
    }
    KdClock::setInstance(nullptr);
}

void TestLibusbConsole::featureReportRoundTrip_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::newRow("register 0x21") << 0x21 << 0x5A;
    QTest::newRow("register 0xff") << 0xff << 0x01;
}

void TestLibusbConsole::featureReportRoundTrip()
{
    QFETCH(int, address);
    QFETCH(int, value);
    TestClock clock;
    KdClock::setInstance(&clock);
    {
        Bus bus;
        KdCorePrivate core;
        QCOMPARE(core.init(nullptr, QStringLiteral("1209:0520:KD520EMU0001"), bus.openConsole(), false), 0);
        m_console->clearJournal();

        uchar write[64] = { 0x00, 0x10, uchar(address), 1, uchar(value) };
        QCOMPARE(core.setFeature(write, 64), 0);
        QCOMPARE(int(m_console->reg(uchar(address))), value);

        uchar read[64] = { 0x81, 0x10, uchar(address), 1 };
        QCOMPARE(core.setFeature(read, 64), 0);
        uchar reply[64] = {};
        QCOMPARE(core.getFeature(reply, 64), 0);
        QCOMPARE(int(reply[4]), value);
        QCOMPARE(m_console->journal(JournalEntry::Command).size(), 2);
        QCOMPARE(m_console->journal(JournalEntry::FeatureRead).size(), 1);
        QCOMPARE(m_console->journal(JournalEntry::Rejected).size(), 0);
    }
    KdClock::setInstance(nullptr);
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

    KdEmu::ConsolePanel panel(m_console.get());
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

void TestLibusbConsole::framePushedAndDecoded()
{
    TestClock clock;
    KdClock::setInstance(&clock);
    {
        Bus bus;
        KdCorePrivate core;
        QCOMPARE(core.init(nullptr, QStringLiteral("1209:0520:KD520EMU0001"), bus.openConsole(), false), 0);
        core.setTransferDelay(0);
        const QByteArray jpeg = panelJpeg();
        QVERIFY(!jpeg.isEmpty());
        auto *frame = new Frame;
        frame->data = jpeg;
        frame->headerWord1 = 0x1234;
        QCOMPARE(core.pushFrame(frame), 0); // the queue owns it now
        QTRY_COMPARE_WITH_TIMEOUT(m_console->frames().completedFrames(), 1, 3000);
        const KdEmu::ReceivedFrame received = m_console->frames().frames().constLast();
        QCOMPARE(received.data, jpeg);
        QCOMPARE(received.headerWord1, uint16_t(0x1234));
        QCOMPARE(received.packets, KdCorePrivate::framePacketCount(jpeg.size()));
        QVERIFY2(received.jpeg.problems.isEmpty(), qPrintable(received.jpeg.problems.join("; ")));
        QCOMPARE(m_console->journal(JournalEntry::Rejected).size(), 0);
    }
    KdClock::setInstance(nullptr);
}

void TestLibusbConsole::unplugFailsCommands()
{
    TestClock clock;
    KdClock::setInstance(&clock);
    {
        Bus bus;
        KdCorePrivate core;
        QCOMPARE(core.init(nullptr, QStringLiteral("1209:0520:KD520EMU0001"), bus.openConsole(), false), 0);
        uchar report[64] = { 0x00, 0x10, 0x21, 1, 0x11 };
        QCOMPARE(core.setFeature(report, 64), 0);

        gBridge->unplug();
        QCOMPARE(core.setFeature(report, 64), -8);
        QCOMPARE(core.getFeature(report, 64), -8);
        QCOMPARE(core.commandTransaction(report, 64), -8);
        // The device is gone from the bus as well.
        Bus after;
        QVERIFY(!after.openConsole());
    }
    KdClock::setInstance(nullptr);
}

namespace {
struct HotplugLog {
    QMutex mutex;
    QList<int> events;
};

int LIBUSB_CALL onHotplug(libusb_context *, libusb_device *, libusb_hotplug_event event, void *user)
{
    auto *log = static_cast<HotplugLog *>(user);
    QMutexLocker lock(&log->mutex);
    log->events.append(int(event));
    return 0;
}
} // namespace

void TestLibusbConsole::hotplugArrivalAndDeparture()
{
    Bus bus;
    QVERIFY(bus.usb->has_capability(LIBUSB_CAP_HAS_HOTPLUG));
    HotplugLog log;
    libusb_hotplug_callback_handle callback = 0;
    QCOMPARE(bus.usb->hotplug_register_callback(bus.ctx,
                 LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, 0, UsbIds::kVendorId,
                 UsbIds::kProductId, LIBUSB_HOTPLUG_MATCH_ANY, &onHotplug, &log, &callback),
        0);
    const auto pump = [&](int count) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 3000) {
            timeval tv { 0, 20000 };
            bus.usb->handle_events_timeout_completed(bus.ctx, &tv, nullptr);
            QMutexLocker lock(&log.mutex);
            if (log.events.size() >= count)
                return true;
        }
        return false;
    };
    gBridge->unplug();
    QVERIFY(pump(1));
    ConsoleEmulator second;
    QVERIFY(gBridge->plug(&second));
    QVERIFY(pump(2));
    {
        QMutexLocker lock(&log.mutex);
        QCOMPARE(log.events,
            QList<int>({ int(LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT), int(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED) }));
    }
    libusb_device_handle *handle = bus.openConsole();
    QVERIFY(handle);
    bus.usb->close(handle);
    bus.usb->hotplug_deregister_callback(bus.ctx, callback);
    gBridge->unplug();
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
