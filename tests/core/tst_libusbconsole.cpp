// The production libusb backend against the console emulator on umockdev's fake
// USB bus: what a user's machine does, down to the usbdevfs URBs.
#include "ConsoleEmulator.h"
#include "ConsoleInput.h"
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
    void framePushedAndDecoded();
    void unplugClosesConsoleAndIsReported();
    void managerReportsArrival();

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
