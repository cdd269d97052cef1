/*
 * Tests the server-side virtual devices that PulseVirtualDriver makes on request of
 * VirtualDriverControl over the driver's port, by comparing snapshots of the sound server's
 * modules, sinks and sources taken before and after each request. state() reads those snapshots
 * through a separate PulseClient, and ours() counts the entries that carry the driver's
 * device-name prefix. init() clears leftover devices so that every case starts from the same
 * server. For the crash case, main() re-runs this same binary with kCrashVariable set. The child
 * makes the six devices and kills itself, and the parent then checks what survived.
 */
#include "PulseFixture.h"

#include "VirtualDriverControl.h"
#include "platform/PulseClient.h"
#include "platform/PulseVirtualDriver.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <csignal>

using KdSdk::VirtualDriverControl;

namespace {
// When this variable is set, main() takes the child path: it creates the six devices and dies
// instead of running the tests.
constexpr char kCrashVariable[] = "ORVEL_PULSE_CRASH_PORT";
const QStringList kMixNames = { "Creator Mix", "Audience Mix", "Chat Mic", "System", "Game", "Chat" };

// Vendor and product as four lowercase hex digits, an empty serial, then the index: index 2 gives
// "1209:0520::2".
QString uidOf(int index)
{
    return QStringLiteral("%1:%2:%3:%4")
        .arg(0x1209, 4, 16, QLatin1Char('0'))
        .arg(0x0520, 4, 16, QLatin1Char('0'))
        .arg(QString())
        .arg(index);
}

// The six requests the library's mixer makes, through the real control client.
int createSix(quint16 port)
{
    VirtualDriverControl control;
    control.setPort(port);
    // Each create that answers nonzero adds one, so 0 means all six requests succeeded.
    int failures = 0;
    for (int i = 0; i < 6; ++i)
        failures += control.create(kMixNames[i] + QStringLiteral(" (KD520 Console)"), uidOf(i)) != 0;
    return failures;
}

int removeSix(quint16 port)
{
    VirtualDriverControl control;
    control.setPort(port);
    int failures = 0;
    for (int i = 0; i < 6; ++i)
        failures += control.remove(uidOf(i)) != 0;
    return failures;
}

struct ServerState {
    QStringList modules; // "name argument", in index order
    QStringList sinks; // "name|description"
    QStringList sources; // without monitors
};

ServerState state()
{
    // A client of its own, separate from the driver's, so the snapshot shows what the server holds
    // rather than what the driver believes.
    PulseClient client(QStringLiteral("test"));
    ServerState s;
    QList<PulseClient::Module> modules;
    QList<PulseClient::Device> devices;
    // A daemon that does not answer ends the whole run, because no comparison of states would mean
    // anything then.
    if (!client.modules(modules) || !client.sinks(devices))
        qFatal("the fixture's daemon does not answer: %s", qPrintable(client.lastError()));
    for (const auto &module : modules)
        s.modules << module.name + QLatin1Char(' ') + module.argument;
    for (const auto &sink : devices)
        s.sinks << sink.name + QLatin1Char('|') + sink.description;
    client.sources(devices);
    // Monitors are dropped so that the sources list holds only devices a program could record from
    // directly.
    for (const auto &source : devices) {
        if (!source.name.endsWith(QLatin1String(".monitor")))
            s.sources << source.name + QLatin1Char('|') + source.description;
    }
    return s;
}

// Entries begin with the device name, so the prefix test counts the driver's devices for this
// vendor and product in either list.
int ours(const QStringList &entries)
{
    int count = 0;
    for (const QString &entry : entries)
        count += entry.startsWith(QLatin1String("orvel_1209_0520"));
    return count;
}
} // namespace

class TestPulseVirtualDevices : public QObject {
    Q_OBJECT
private slots:
    void init();
    void createSixOnceAndRemove();
    void crashLeavesNoDuplicates();
    void badRequestsRefused_data();
    void badRequestsRefused();
    void namesCannotAddArguments();
    void consoleFoundByUsbIds_data();
    void consoleFoundByUsbIds();
};

void TestPulseVirtualDevices::init()
{
    PulseVirtualDriver driver;
    QCOMPARE(driver.clearDevices(), 0); // whatever an earlier case left
}

void TestPulseVirtualDevices::createSixOnceAndRemove()
{
    const ServerState before = state();
    PulseVirtualDriver driver;
    QVERIFY(driver.start(0));
    QCOMPARE(createSix(driver.port()), 0);

    const ServerState created = state();
    QCOMPARE(created.modules.size(), before.modules.size() + 9); // three sinks with a source, three sinks
    // What a streaming program sees: three sources to record, three sinks to play into.
    for (int i = 0; i < 3; ++i) {
        const QString entry
            = QStringLiteral("%1|%2 (KD520 Console)").arg(PulseVirtualDriver::deviceName(uidOf(i)), kMixNames[i]);
        QVERIFY2(created.sources.contains(entry), qPrintable(created.sources.join('\n')));
    }
    for (int i = 3; i < 6; ++i) {
        const QString entry
            = QStringLiteral("%1|%2 (KD520 Console)").arg(PulseVirtualDriver::deviceName(uidOf(i)), kMixNames[i]);
        QVERIFY2(created.sinks.contains(entry), qPrintable(created.sinks.join('\n')));
    }
    // Only three, because state() has already dropped the monitors of the six sinks.
    QCOMPARE(ours(created.sources), 3);
    QCOMPARE(ours(created.sinks), 6); // the three playback devices and the feeds of the three mixes

    // The devices carry the published uid and the driver's model, as the mixer looks them up.
    PulseClient client(QStringLiteral("test"));
    QList<PulseClient::Device> sources;
    QVERIFY(client.sources(sources));
    // Exactly one source may carry the published uid of index 1; a second would mean the uid is
    // not unique.
    int tagged = 0;
    for (const auto &source : sources) {
        if (source.properties.value(QLatin1String(PulseVirtualDriver::kUidProperty))
            == PulseVirtualDriver::publishedUid(uidOf(1))) {
            QCOMPARE(source.properties.value(QLatin1String(PulseVirtualDriver::kModelProperty)),
                QLatin1String(PulseVirtualDriver::kModelUid));
            ++tagged;
        }
    }
    QCOMPARE(tagged, 1);

    QCOMPARE(createSix(driver.port()), 0); // a second create adds none
    // The whole list is compared, not its size, so a second create must not even reload a module
    // with other arguments.
    QCOMPARE(state().modules, created.modules);

    QCOMPARE(removeSix(driver.port()), 0);
    const ServerState after = state();
    QCOMPARE(after.modules, before.modules);
    QCOMPARE(after.sinks, before.sinks);
    QCOMPARE(after.sources, before.sources);
}

// The devices outlive OrvelHub, as a driver's do; a new run finds them by uid.
void TestPulseVirtualDevices::crashLeavesNoDuplicates()
{
    const ServerState before = state();
    QProcess child;
    // The child is this same binary, so it runs the real driver and control client against the
    // same daemon.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kCrashVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(30000));
    // A clean exit, including the child's return 1 after a failed create, fails here, since only
    // SIGKILL gives CrashExit.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit); // killed with the devices made
    // Nothing unloaded the nine modules, so they stay on the server after their maker died.
    QCOMPARE(state().modules.size(), before.modules.size() + 9);

    PulseVirtualDriver driver;
    QVERIFY(driver.start(0));
    // A fresh driver with a new port asks for the same six; the unchanged counts show it adopted
    // the survivors by uid instead of adding copies.
    QCOMPARE(createSix(driver.port()), 0);
    const ServerState again = state();
    QCOMPARE(again.modules.size(), before.modules.size() + 9);
    QCOMPARE(ours(again.sources), 3);
    QCOMPARE(ours(again.sinks), 6);
    QCOMPARE(removeSix(driver.port()), 0);
    // Removing through the new driver also clears what the dead process made, back to the first
    // snapshot.
    QCOMPARE(state().modules, before.modules);
}

void TestPulseVirtualDevices::badRequestsRefused_data()
{
    // Each uid breaks the expected vendor:product:serial:index form or carries text that could end
    // up as module arguments.
    QTest::addColumn<QString>("uid");
    QTest::newRow("empty") << QString();
    QTest::newRow("index past the six") << QStringLiteral("1209:0520::6");
    QTest::newRow("no index") << QStringLiteral("1209:0520:");
    QTest::newRow("argument in the filter") << QStringLiteral("1209:0520:x sink_name=y:0");
    QTest::newRow("quote in the filter") << QStringLiteral("1209:0520:a'b:0");
}

void TestPulseVirtualDevices::badRequestsRefused()
{
    QFETCH(QString, uid);
    const ServerState before = state();
    PulseVirtualDriver driver;
    QVERIFY(driver.start(0));
    VirtualDriverControl control;
    control.setPort(driver.port());
    QCOMPARE(control.create(QStringLiteral("Creator Mix"), uid), -1);
    QCOMPARE(control.remove(uid), -1);
    // Neither refused request may have loaded or unloaded anything.
    QCOMPARE(state().modules, before.modules);
}

// The device name comes from the sound card: quotes in it stay text.
void TestPulseVirtualDevices::namesCannotAddArguments()
{
    const ServerState before = state();
    PulseVirtualDriver driver;
    // The name tries to close the quoted value, set another uid and add a sink_name argument of
    // its own.
    QCOMPARE(
        driver.createDevice(QStringLiteral("Game' orvel.uid='QRVAudio:1209:0520::0\" sink_name=evil"), uidOf(4)), 0);
    PulseClient client(QStringLiteral("test"));
    QList<PulseClient::Device> sinks;
    QVERIFY(client.sinks(sinks));
    int found = 0;
    for (const auto &sink : sinks) {
        // A sink called "evil" would mean the name had become a module argument.
        QVERIFY(sink.name != QLatin1String("evil"));
        if (sink.name == PulseVirtualDriver::deviceName(uidOf(4))) {
            ++found;
            QCOMPARE(sink.properties.value(QLatin1String(PulseVirtualDriver::kUidProperty)),
                PulseVirtualDriver::publishedUid(uidOf(4)));
            // The description keeps the leading text of the name, so the name was accepted and
            // passed through rather than dropped.
            QVERIFY(sink.description.startsWith(QLatin1String("Game")));
        }
    }
    QCOMPARE(found, 1);
    QCOMPARE(driver.removeDevice(uidOf(4)), 0);
    QCOMPARE(state().modules, before.modules);
}

void TestPulseVirtualDevices::consoleFoundByUsbIds_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("found");
    // An empty serial matches by ids alone, while a serial that is given must match the card's
    // own.
    QTest::newRow("by ids") << 0x0520 << QString() << true;
    QTest::newRow("by ids and serial") << 0x0520 << QStringLiteral("ORVELTEST") << true;
    QTest::newRow("another serial") << 0x0520 << QStringLiteral("OTHER") << false;
    QTest::newRow("another product") << 0x0521 << QString() << false;
}

// The fixture's stand-in for the console's USB audio device carries the console's
// USB properties, as the sound server gives them for a real USB card.
void TestPulseVirtualDevices::consoleFoundByUsbIds()
{
    QFETCH(int, product);
    QFETCH(QString, serial);
    QFETCH(bool, found);
    PulseClient client(QStringLiteral("test"));
    QList<PulseClient::Device> sinks;
    QList<PulseClient::Device> sources;
    QVERIFY(client.sinks(sinks));
    QVERIFY(client.sources(sources));
    // The index of the matching sink in the list, or a negative value when none matches.
    const int sink = PulseClient::findUsbDevice(sinks, 0x1209, quint16(product), serial);
    QCOMPARE(sink >= 0, found);
    if (found)
        QCOMPARE(sinks.at(sink).name, QStringLiteral("orvel_test_console"));
    // The sink's monitor is not the console's capture side.
    QCOMPARE(PulseClient::findUsbDevice(sources, 0x1209, quint16(product), serial), -1);
}

int main(int argc, char **argv)
{
    // Without the fixture's daemon, the skip code is returned before any test or child runs.
    if (const int skip = PulseFixture::skipWithoutDaemon())
        return skip;
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kCrashVariable)) {
        PulseVirtualDriver driver;
        // A failed setup exits normally with 1, which the parent's CrashExit check reports as a
        // failure.
        if (!driver.start(0) || createSix(driver.port()) != 0)
            return 1;
        std::raise(SIGKILL); // no clean-up of any kind
    }
    TestPulseVirtualDevices test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pulsevirtualdevices.moc"
