/*
 * Runs the device manager against an emulated USB bus and a test clock. Console emulators are
 * plugged and unplugged, and the tests check the id-to-name map from getDeviceList, the
 * deviceArrived and deviceLeft signals, openDevice's return codes and log lines, and that handles
 * and device references are given back. Bus installs the clock and the USB backend as process-wide
 * instances in its constructor and clears them in its destructor after deleting the manager, so it
 * must exist before start() and outlive every use of the manager. start() records the public
 * signals as text in events, and through direct connections on the private object it records the
 * threads that emitted them. The last tests drive KdDeviceManagerPrivate's slots and step methods
 * by hand instead of through its threads.
 */
#include "ConsoleEmulator.h"
#include "EmulatedUsbBackend.h"
#include "KdClock.h"
#include "KdCorePrivate.h"
#include "KdDeviceManagerPrivate.h"
#include "LogCapture.h"
#include "UsbIds.h"

#include <kd520core/KdCore.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using namespace KdSdk;
using KdEmu::ConsoleEmulator;
using KdEmu::EmulatedUsbBackend;

namespace {

// An in-process bus with consoles on it, a virtual clock, and the device manager
// singleton, which is deleted again at the end so every test starts afresh.
struct Bus {
    TestClock clock;
    EmulatedUsbBackend usb;
    std::vector<std::unique_ptr<ConsoleEmulator>> consoles;
    KdDeviceManager *manager = nullptr;
    QObject receiver;
    QStringList events; // as received on the main thread
    // Counts notes taken off the main thread. hotplugLifecycle expects zero: the receiver lives on
    // the main thread, so signals emitted on the manager's threads reach it queued.
    int offMainThread = 0;
    // Guards emitters, which the direct-connected recorder appends to from whatever thread emits
    // while the test reads it on the main thread.
    QMutex emitterMutex;
    QList<QThread *> emitters; // threads the private object emitted on

    Bus()
    {
        // Both instances are set before any manager exists, since only start() creates one, and
        // they stay set until the destructor.
        KdClock::setInstance(&clock);
        UsbBackend::setInstance(&usb);
    }
    ~Bus()
    {
        // The manager goes first so that its teardown runs while the emulated backend is still
        // installed. Deleting nullptr is a no-op when start() was never called or a test already
        // deleted the manager itself.
        delete manager;
        UsbBackend::setInstance(nullptr);
        KdClock::setInstance(nullptr);
    }
    ConsoleEmulator *console(const QString &serial, const QString &product = QStringLiteral("ORVEL"))
    {
        // The vector owns every emulator, so each pointer handed out stays valid after its console
        // is unplugged and for the rest of the test.
        consoles.push_back(std::make_unique<ConsoleEmulator>());
        ConsoleEmulator *c = consoles.back().get();
        c->setStrings(QStringLiteral("Quorvex"), product, serial);
        c->setInputWaitCapMs(20);
        return c;
    }
    ConsoleEmulator *plug(const QString &serial, const QString &product = QStringLiteral("ORVEL"))
    {
        // console() alone builds an emulator that is not on the bus yet, which lets deviceIds
        // change its ids before plugging it.
        ConsoleEmulator *c = console(serial, product);
        usb.plug(c);
        return c;
    }
    KdDeviceManager *start()
    {
        manager = KdDeviceManager::getInstance();
        auto note = [this](const QString &line) {
            if (QThread::currentThread() != qApp->thread())
                ++offMainThread;
            events << line;
        };
        // The receiver is the context object, so these lambdas run on the receiver's thread. When
        // the signal comes from another thread, Qt queues the call there.
        QObject::connect(manager, &KdDeviceManager::deviceArrived, &receiver,
            [=](QString name, QString id) { note("arrived " + name + " " + id); });
        QObject::connect(manager, &KdDeviceManager::deviceLeft, &receiver, [=](QString id) { note("left " + id); });
        // of() may give null, in which case only the public signals are recorded and emitters
        // stays empty.
        auto *d = KdDeviceManagerPrivate::of(manager);
        auto recordEmitter = [this] {
            QMutexLocker lock(&emitterMutex);
            emitters << QThread::currentThread();
        };
        if (d) {
            // qOverload picks the two-string signal because deviceArrived also exists without
            // arguments, as arrivalStep calls it. DirectConnection runs recordEmitter on the
            // emitting thread, so currentThread() names that thread.
            QObject::connect(d, qOverload<QString, QString>(&KdDeviceManagerPrivate::deviceArrived), d, recordEmitter,
                Qt::DirectConnection);
            QObject::connect(d, &KdDeviceManagerPrivate::deviceLeft, d, recordEmitter, Qt::DirectConnection);
        }
        return manager;
    }
    QMap<QString, QString> list()
    {
        QMap<QString, QString> devices;
        // getDeviceList adds to the map it is given, as hotplugLifecycle shows, so starting from
        // an empty map yields only the manager's entries.
        manager->getDeviceList(devices);
        return devices;
    }
    // Lets the manager's threads run for a while (they poll every 2 ms on the test clock).
    void idle(int ms = 60) { QTest::qWait(ms); }
};

} // namespace

// Each slot builds its own Bus, so the singleton, the clock and the bus never carry state from one
// test into the next.
class TestDeviceManager : public QObject {
    Q_OBJECT
private slots:
    void hotplugLifecycle();
    void pendingUntilProductReadable();
    void deviceIds_data();
    void deviceIds();
    void duplicateKeysKeepFirst();
    void openDeviceFailures_data();
    void openDeviceFailures();
    void withoutHotplugOrUsb();
    void arrivalStep();
};

void TestDeviceManager::hotplugLifecycle()
{
    Bus bus;
    bus.plug("present");
    KdDeviceManager *manager = bus.start();
    QVERIFY(manager);
    QCOMPARE(KdDeviceManager::getInstance(), manager);
    // The pre-filled entry shows that getDeviceList merges into the caller's map instead of
    // clearing it.
    QMap<QString, QString> listed { { "earlier", "kept" } };
    manager->getDeviceList(listed);
    // The id is 1209:0520: followed by the serial in upper case, so "present" is listed as
    // 1209:0520:PRESENT, with the product string as its name.
    QCOMPARE(listed, (QMap<QString, QString> { { "earlier", "kept" }, { "1209:0520:PRESENT", "ORVEL" } }));

    bus.idle();
    QVERIFY(bus.events.isEmpty()); // present at start: listed, not announced

    ConsoleEmulator *later = bus.plug("later");
    QTRY_COMPARE(bus.events, QStringList { "arrived ORVEL 1209:0520:LATER" });
    bus.idle();
    QCOMPARE(bus.events.size(), 1); // once
    // QMap keys come out sorted, so LATER precedes PRESENT whatever the plug order.
    QCOMPARE(bus.list().keys(), (QStringList { "1209:0520:LATER", "1209:0520:PRESENT" }));

    bus.usb.unplug(later);
    QTRY_COMPARE(bus.events.size(), 2);
    QCOMPARE(bus.events.last(), QString("left 1209:0520:LATER"));
    QCOMPARE(bus.list().keys(), QStringList { "1209:0520:PRESENT" });

    // A console that never made it into the map leaves silently.
    ConsoleEmulator *nameless = bus.plug("nameless", QString());
    bus.idle();
    bus.usb.unplug(nameless);
    bus.idle();
    // Still two events: the nameless console produced neither an arrival nor a departure.
    QCOMPARE(bus.events.size(), 2);

    // Emitted on the manager's own threads, delivered queued on the main thread.
    QCOMPARE(bus.offMainThread, 0);
    // Two emissions, one arrival and one departure; neither the console present at start nor the
    // nameless one emitted anything.
    QCOMPARE(bus.emitters.size(), 2);
    for (QThread *thread : qAsConst(bus.emitters))
        QVERIFY(thread != qApp->thread());

    // Nulling bus.manager keeps the Bus destructor from deleting it a second time.
    delete bus.manager;
    bus.manager = nullptr;
    QCOMPARE(bus.usb.deviceReferences(), 0); // every reference the manager took is returned
    // After deletion getInstance builds a new manager, which the test deletes itself because Bus
    // no longer holds it.
    QVERIFY(KdDeviceManager::getInstance() != nullptr);
    delete KdDeviceManager::getInstance();
}

void TestDeviceManager::pendingUntilProductReadable()
{
    Bus bus;
    bus.start();
    auto *d = KdDeviceManagerPrivate::of(bus.manager);
    QVERIFY(d);

    // An empty product string makes the console unreadable, so it is held as pending instead of
    // being listed or announced.
    ConsoleEmulator *console = bus.plug("slow", QString());
    QTRY_VERIFY(d->hasPendingDevice());
    bus.idle(); // retried many times meanwhile, still not readable
    QVERIFY(bus.events.isEmpty());
    QVERIFY(d->hasPendingDevice());
    // Once the product string is readable, a later retry lists and announces the console, with the
    // serial upper-cased in the id.
    console->setStrings("Quorvex", "ORVEL", "slow");
    QTRY_COMPARE(bus.events, QStringList { "arrived ORVEL 1209:0520:SLOW" });
    QVERIFY(!d->hasPendingDevice());

    // A pending console that leaves frees the slot (and its reference).
    ConsoleEmulator *gone = bus.plug("gone", QString());
    QTRY_VERIFY(d->hasPendingDevice());
    bus.usb.unplug(gone);
    QTRY_VERIFY(!d->hasPendingDevice());
    QCOMPARE(bus.events.size(), 1);
}

void TestDeviceManager::deviceIds_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");

    // Only the serial is upper-cased; the product becomes the name exactly as given.
    QTest::newRow("serial upper-cased, product kept") << "Orvel Mini"
                                                      << "kd520emu0001"
                                                      << "1209:0520:KD520EMU0001"
                                                      << "Orvel Mini";
    QTest::newRow("no serial: id ends in a colon") << "ORVEL"
                                                   << ""
                                                   << "1209:0520:"
                                                   << "ORVEL";
    // Percent sequences pass through as literal characters and are upper-cased only in the serial
    // part.
    QTest::newRow("format directives are plain text") << "%s%n%s"
                                                      << "%n%s%x"
                                                      << "1209:0520:%N%S%X"
                                                      << "%s%n%s";
    // 126 UTF-16 characters is the most a USB string descriptor, with its one-byte length, can
    // carry, so this row checks that nothing is lost at that limit.
    QTest::newRow("longest USB string arrives whole")
        << QString(126, 'p') << QString(126, 's') << "1209:0520:" + QString(126, 'S') << QString(126, 'p');
    // At most 255 bytes are asked for, and libusb keeps the last for its terminator.
    QTest::newRow("oversized strings are cut, never overrun")
        << QString(300, 'p') << QString(300, 's') << "1209:0520:" + QString(254, 'S') << QString(254, 'p');
}

void TestDeviceManager::deviceIds()
{
    QFETCH(QString, product);
    QFETCH(QString, serial);
    QFETCH(QString, id);
    QFETCH(QString, name);

    LogCapture logs;
    Bus bus;
    ConsoleEmulator *console = bus.plug(serial, product);
    // Same vendor id but a different product id, so the manager must leave this device out of the
    // list.
    bus.console("other")->setIds(UsbIds::kVendorId, UsbIds::kAudioRuntimeProductId);
    bus.usb.plug(bus.consoles.back().get()); // not a console: never listed
    bus.start();
    QCOMPARE(bus.list(), (QMap<QString, QString> { { id, name } }));

    KdCore core;
    QCOMPARE(bus.manager->openDevice(id, &core, true), 0);
    QVERIFY(console->isClaimed(console->hidInterface()));
    bus.manager->closeDevice(&core); // does nothing: the console stays open
    QVERIFY(console->isClaimed(console->hidInterface()));
    // One handle: only the console under test was opened, and the filtered device never was.
    QCOMPARE(bus.usb.openHandles(), 1);

    QString missing = id + "X";
    // A well-formed id that matches no listed console gives -2.
    QCOMPARE(bus.manager->openDevice(missing, &core, true), -2);
}

void TestDeviceManager::duplicateKeysKeepFirst()
{
    Bus bus;
    ConsoleEmulator *first = bus.plug("twin");
    ConsoleEmulator *second = bus.plug("twin");
    bus.start();
    QCOMPARE(bus.list(), (QMap<QString, QString> { { "1209:0520:TWIN", "ORVEL" } }));
    KdCore core;
    QString id = "1209:0520:TWIN";
    QCOMPARE(bus.manager->openDevice(id, &core, true), 0);
    // The console enumerated first owns the shared id, so only it is claimed by openDevice.
    QVERIFY(first->isClaimed(3));
    QVERIFY(!second->isClaimed(3));

    // A twin arriving later keeps the first one's entry and is not announced.
    bus.plug("twin");
    bus.idle();
    QVERIFY(bus.events.isEmpty());
    QCOMPARE(bus.list().size(), 1);
}

void TestDeviceManager::openDeviceFailures_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("logLine");

    // A malformed id gives -2 and logs the parse error. A well-formed id naming no listed console
    // also gives -2 but logs nothing, which the test checks by forbidding that line.
    QTest::newRow("empty id") << ""
                              << "" << -2 << "invalid device id";
    QTest::newRow("id without colons") << "12090520X"
                                       << "" << -2 << "invalid device id";
    QTest::newRow("too many parts") << "1209:0520:A:B"
                                    << "" << -2 << "invalid device id";
    QTest::newRow("unknown console") << "1209:0520:NOBODY"
                                     << "" << -2 << "";
    // The entry stays listed because hot-plug is off, so the open reaches USB and its failure code
    // is logged with the id.
    QTest::newRow("unplugged but still listed") << "1209:0520:%N%S"
                                                << "unplugged" << -2 << "failed to open 1209:0520:%N%S -4";
    QTest::newRow("no console object") << "1209:0520:%N%S"
                                       << "nocore" << -3 << "";
    // With the emulator's interfaces removed, HID setup fails after the device was found, giving
    // -10.
    QTest::newRow("HID interface cannot be set up") << "1209:0520:%N%S"
                                                    << "nohid" << -10 << "";
}

void TestDeviceManager::openDeviceFailures()
{
    QFETCH(QString, id);
    QFETCH(QString, fault);
    QFETCH(int, result);
    QFETCH(QString, logLine);

    LogCapture logs;
    Bus bus;
    bus.usb.setHotplugCapability(false); // the map keeps what the first enumeration saw
    ConsoleEmulator *console = bus.plug("%n%s");
    bus.start();
    // Unplugging after start() leaves the entry in the map, since without hot-plug nothing removes
    // it.
    if (fault == "unplugged")
        bus.usb.unplug(console);
    if (fault == "nohid")
        console->setInterfaces({});

    KdCore core;
    QCOMPARE(bus.manager->openDevice(id, fault == "nocore" ? nullptr : &core, true), result);
    if (!logLine.isEmpty())
        QVERIFY2(logs.contains(logLine), qPrintable(logs.lines().join('\n')));
    // Rows with a well-formed id must not log the parse error, which keeps parsing failures and
    // lookup failures distinguishable.
    if (logLine != "invalid device id")
        QVERIFY(!logs.contains("invalid device id"));
    QCOMPARE(bus.usb.openHandles(), 0); // nothing left open on failure
}

void TestDeviceManager::withoutHotplugOrUsb()
{
    {
        LogCapture logs;
        Bus bus;
        // With USB init failing, the manager lists nothing even though a console is plugged, and
        // opening that console's id gives -2.
        bus.usb.setInitResult(-99);
        bus.plug("present");
        bus.start();
        QVERIFY(logs.contains("failed to init usb -99"));
        QVERIFY(bus.list().isEmpty());
        KdCore core;
        QString id = "1209:0520:PRESENT";
        QCOMPARE(bus.manager->openDevice(id, &core, true), -2);
    }
    {
        Bus bus;
        bus.usb.setHotplugCapability(false);
        bus.plug("present");
        bus.start();
        QCOMPARE(bus.list().keys(), QStringList { "1209:0520:PRESENT" });
        bus.plug("later");
        bus.idle();
        QVERIFY(bus.events.isEmpty()); // nobody watches the bus
        auto *d = KdDeviceManagerPrivate::of(bus.manager);
        // No hot-plug callback was registered, which is why the later console went unnoticed.
        QVERIFY(d && !d->hotplugRegistered());
        // The slots re-enumerate and announce.
        d->onDeviceArrived("1209:0520:LATER");
        QTRY_COMPARE(bus.events, QStringList { "arrived ORVEL 1209:0520:LATER" });
        QCOMPARE(bus.list().size(), 2);
        // consoles.front() is the "present" console. It is unplugged first so that onDeviceLeft
        // finds it gone.
        bus.usb.unplug(bus.consoles.front().get());
        d->onDeviceLeft("1209:0520:PRESENT");
        QTRY_COMPARE(bus.events.size(), 2);
        QCOMPARE(bus.list().keys(), QStringList { "1209:0520:LATER" });
    }
}

void TestDeviceManager::arrivalStep()
{
    // Driven by hand: without hot-plug the private object runs no threads.
    Bus bus;
    bus.usb.setHotplugCapability(false);
    KdDeviceManagerPrivate d;
    QSignalSpy arrived(&d, qOverload<QString, QString>(&KdDeviceManagerPrivate::deviceArrived));
    QSignalSpy left(&d, &KdDeviceManagerPrivate::deviceLeft);
    bus.plug("first");
    bus.plug("second");
    libusb_device **list = nullptr;
    // The emulated backend accepts a null context, and the two devices come back in plug order.
    QCOMPARE(bus.usb.get_device_list(nullptr, &list), ssize_t(2));

    // Two arrivals within one period: only the later one is processed.
    d.checkHotplugDevice(list[0], LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    d.checkHotplugDevice(list[1], LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    d.deviceArrived();
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(arrived.at(0), (QVariantList { "ORVEL", "1209:0520:SECOND" }));
    d.deviceArrived(); // nothing pending any more
    QCOMPARE(arrived.count(), 1);

    d.checkHotplugDevice(list[0], LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT); // never in the map
    QCOMPARE(left.count(), 0);
    d.checkHotplugDevice(list[1], LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
    QCOMPARE(left.count(), 1);
    QCOMPARE(left.at(0).at(0).toString(), QString("1209:0520:SECOND"));
    // FIRST was never added and SECOND was removed, so the map is empty.
    QCOMPARE(d.knownDevices(), 0);

    // A key joins the name and the upper-cased id with '#', and the two getters split it back at
    // that sign.
    QCOMPARE(d.getDeviceKey("Name", "1209:0520:ab"), QString("Name#1209:0520:AB"));
    QCOMPARE(d.getDeviceNameByKey("Name#1209:0520:AB"), QString("Name"));
    QCOMPARE(d.getDeviceIdByKey("Name#1209:0520:AB"), QString("1209:0520:AB"));
    // The second argument 1 asks the backend to drop the references the list held, as libusb's
    // free_device_list does.
    bus.usb.free_device_list(list, 1);
}

QTEST_MAIN(TestDeviceManager)
#include "tst_devicemanager.moc"
