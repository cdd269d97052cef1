/*
 * Checks that the system-fact collector parses a text report, keeps its results between runs and
 * sends them out as analytics events. A CollectSystemInfo takes ownership of a facts source and
 * runs asynchronously: exec() starts a collection, done is emitted once it ends, and the getters
 * then hold the parsed facts. The sources used here are a fixed in-memory report, a Linux source
 * that reads files below a temporary root, and the default one for this computer. Each test gets a
 * fresh temporary home that is installed as the settings location. The analytics singleton is
 * deleted before and after each test, so recording state never carries over.
 */
#include "FakeCollector.h"

#include "cloud/CollectSystemInfo.h"
#include "cloud/DelegateGoogleAnalytics.h"
#include "settings/CommonSettingController.h"
#include "settings/SettingsPathProvider.h"
#include "platform/FixedSystemFactsSource.h"
#include "platform/LinuxSystemFactsSource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
// Nine getters in the order used by the "expected" column of parserReadsEachFact; country and
// language are left out and are checked on their own.
QStringList facts(const CollectSystemInfo &info)
{
    return { info.modelId(), info.systemId(), info.processor(), info.memory(), info.chipsetModel(), info.resolution(),
        info.pixelDepth(), info.systemVersion(), info.kernelVersion() };
}

// Returns an empty array when the fixture cannot be opened; initTestCase rejects that, so no row
// quietly tests an empty report instead.
QByteArray fixtureReport()
{
    QFile file(QStringLiteral(ORVEL_TEST_DATA_DIR "/cloud/system_report.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs one collection to its end.
bool collect(CollectSystemInfo &info)
{
    // The spy exists before exec() starts, so an early done is not missed.
    QSignalSpy done(&info, &CollectSystemInfo::done);
    info.exec();
    // True only if done arrives within 5 s and has been emitted exactly once when the wait
    // returns.
    return done.wait(5000) && done.count() == 1;
}

// Action names in the order the events are sent, matching labels[i] in each data row; the model id
// is not an action here but the category shared by all ten events.
const QStringList kFactActions { "Processor Name", "RAM Size", "Chipset Model", "Resolution", "Pixel Depth",
    "System Version", "Kernel Version", "Country", "Language", "Device Name" };
} // namespace

class TestSystemInfo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factsAreReportedAsTenEvents_data();
    void factsAreReportedAsTenEvents();
    void parserReadsEachFact_data();
    void parserReadsEachFact();
    void laterCollectionKeepsFactsItDoesNotFind();
    void oneCollectionAtATimeAndNoneAfterDestruction();
    void factsAreReadOffTheMainThread();
    void linuxSourceReportIsRead_data();
    void linuxSourceReportIsRead();
    void thisComputersReportIsRead();

private:
    // Recreated for every test and released in cleanup only after the singleton is gone.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestSystemInfo::initTestCase()
{
    // Qt's test mode sends QStandardPaths to test locations, so the run stays out of the user's
    // real directories.
    QStandardPaths::setTestModeEnabled(true);
    // Every fixture row depends on this file; failing here stops the run before any test reads an
    // empty report.
    QVERIFY(!fixtureReport().isEmpty());
}

void TestSystemInfo::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_home->filePath("config"), m_home->filePath("data")));
    // A new singleton is created on the next getInstance, under this test's settings paths and
    // with nothing recorded.
    DelegateGoogleAnalytics::deleteInstance();
}

void TestSystemInfo::cleanup()
{
    DelegateGoogleAnalytics::deleteInstance();
    m_home.reset();
}

void TestSystemInfo::factsAreReportedAsTenEvents_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("category");
    // Fact labels keep the space that follows the colon in the report; country and language are
    // given by the source and have none.
    QTest::addColumn<QStringList>("labels"); // one per action, in sending order
    // Model, memory, chipset, resolution, depth, system and kernel are all present, so the
    // category is "model id" plus the value with its leading space, which gives two spaces.
    QTest::newRow("fixture report") << fixtureReport() << "Deutschland"
                                    << "Deutsch"
                                    << "model id  WS14,2"
                                    << QStringList { " 8-Core Example CPU  3.2 GHz", " 32 GB", " Example Graphics 9000",
                                           " 2560 x 1440 (QHD)", " 32-Bit Color (ARGB8888)", " Example OS 12.4 (21F79)",
                                           " Example 21.5.0", "Deutschland", "Deutsch", "Quorvex Orvel KD-520" };
    // Only a processor name, with no speed, so processor becomes "unknown" and no model gives the
    // "unknown" category. The serial line lets the test check that the serial never leaves the
    // machine.
    QTest::newRow("sparse report") << QByteArray(
        "      Processor Name: Example CPU\n      Serial Number (system): SN0042XYZ\n")
                                   << QString() << "English"
                                   << "unknown"
                                   << QStringList { "unknown", "", "", "", "", "", "", "", "English",
                                          "Quorvex Orvel KD-520" };
}

void TestSystemInfo::factsAreReportedAsTenEvents()
{
    QFETCH(QByteArray, report);
    QFETCH(QString, country);
    QFETCH(QString, language);
    QFETCH(QString, category);
    QFETCH(QStringList, labels);
    FakeCollector collector;
    // Hits go to the local fake collector instead of a real endpoint.
    CommonSettingController::getInstance()->setGoogleAnalyticsCollectorUrl(collector.url().toString());
    DelegateGoogleAnalytics *analytics = DelegateGoogleAnalytics::getInstance();
    // With recording on, recordedTrackingData lists each call, so the calls can be checked in
    // order before the network is involved.
    analytics->setRecordingEnabled(true);
    analytics->setUserGa(true);
    analytics->setClientId("KD520-0001");

    CollectSystemInfo info(std::make_unique<FixedSystemFactsSource>(report, country, language));
    QVERIFY(collect(info));
    // Called only after collect() succeeded, so the events carry this run's facts.
    info.reportTrackingData();

    const auto calls = analytics->recordedTrackingData();
    // Exactly one call per action, each with value 0.
    QCOMPARE(calls.size(), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(calls[i].category, category);
        QCOMPARE(calls[i].action, kFactActions[i]);
        QCOMPARE(calls[i].label, labels[i]);
        QCOMPARE(calls[i].value, 0u);
    }

    // Over several connections the hits may arrive in any order.
    QTRY_COMPARE(collector.requests().size(), 10);
    // Keyed by action, because the arrival order of the hits is not fixed.
    QMap<QString, QString> sent;
    for (const auto &request : collector.requests()) {
        QCOMPARE(request.field("ec"), category);
        const QStringList names = [&] {
            QStringList result;
            for (const auto &field : request.fields())
                result << field.first;
            return result;
        }();
        // Each action arrives once, so the lookup falls back to this request's own label. The el
        // field must be present exactly when that label is non-empty; for example, the sparse row
        // sends "RAM Size" without el.
        QCOMPARE(names.contains("el"), !sent.value(request.field("ea"), request.field("el")).isEmpty());
        sent.insert(request.field("ea"), request.field("el"));
        // The serial number and its digest stay on this computer.
        QVERIFY(!request.body.contains("SN0042XYZ"));
        // systemId() is the digest that stands in for the serial; neither the digest nor the
        // serial may appear in any body.
        QVERIFY(!request.body.contains(info.systemId().toLatin1()));
    }
    // Order-free check of every sent label against the data row.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(sent.value(kFactActions[i]), labels[i]);
}

void TestSystemInfo::parserReadsEachFact_data()
{
    QTest::addColumn<QByteArray>("report");
    // model, system id, processor, memory, chipset, resolution, depth, system, kernel
    QTest::addColumn<QStringList>("expected");
    // Defaults after a run that finds nothing: model "unknown", system id "unavailable", the other
    // seven empty.
    const QStringList none { "unknown", "unavailable", "", "", "", "", "", "", "" };
    // Copies the defaults and puts one expected value at the given index.
    auto with = [&](int index, const QString &value) {
        QStringList result = none;
        result[index] = value;
        return result;
    };
    QTest::newRow("empty report") << QByteArray() << none;
    // The model value keeps its leading space behind the "model id " prefix, which gives two
    // spaces.
    QTest::newRow("model found") << QByteArray("  Model Identifier: WS14,2\n") << with(0, "model id  WS14,2");
    // Only the fixed digest is expected for system id; the serial text itself never appears as a
    // fact.
    QTest::newRow("serial number line") << QByteArray("Serial Number (system): X\n")
                                        << with(1, "e8f636da272e3c89f03a3702ad6cd91f");
    // A processor name without a speed line still yields "unknown".
    QTest::newRow("processor without speed") << QByteArray("Processor Name: CPU\n") << with(2, "unknown");
    // A speed alone produces no processor fact.
    QTest::newRow("speed without processor") << QByteArray("Processor Speed: 3 GHz\n") << none;
    // Framebuffer depth is used when no Pixel Depth line exists.
    QTest::newRow("framebuffer depth only") << QByteArray("Framebuffer Depth: 24-Bit\n") << with(6, " 24-Bit");
    // With both lines present, Pixel Depth wins.
    QTest::newRow("pixel depth preferred")
        << QByteArray("Framebuffer Depth: 30-Bit\nPixel Depth: 32-Bit\n") << with(6, " 32-Bit");
    // Only the first Resolution line counts; later displays are ignored.
    QTest::newRow("first display wins") << QByteArray("Resolution: 2560 x 1440\nResolution: 1920 x 1080\n")
                                        << with(5, " 2560 x 1440");
    // Text after a second colon is cut off: "Linux 6.1: extra" keeps only " Linux 6.1".
    QTest::newRow("value ends at the second colon")
        << QByteArray("Kernel Version: Linux 6.1: extra\n") << with(8, " Linux 6.1");
    // Each byte becomes one Latin-1 character, so a two-byte UTF-8 letter shows up as two
    // characters.
    QTest::newRow("bytes read one character each")
        << QByteArray("Chipset Model: Caf\xc3\xa9\n") << with(4, QString::fromLatin1(" Caf\xc3\xa9"));
    // Parsing stops at the NUL, so the kernel line after it stays empty.
    QTest::newRow("zero byte ends the report") << QByteArray("Memory: 8 GB\n") + '\0' + "Kernel Version: K\n"
                                               << with(3, " 8 GB");
    // Lowercase keys do not match, so every fact keeps its default.
    QTest::newRow("search is case-sensitive") << QByteArray("memory: 8 GB\nsystem version: x\n") << none;
    // The bare "System Version" line has no colon and is skipped; the next line supplies " 12".
    QTest::newRow("line without colon ignored") << QByteArray("System Version\nSystem Version: 12\n") << with(7, " 12");
}

void TestSystemInfo::parserReadsEachFact()
{
    QFETCH(QByteArray, report);
    QFETCH(QStringList, expected);
    // Country and language are passed through unchanged, whatever the report contains.
    CollectSystemInfo info(std::make_unique<FixedSystemFactsSource>(report, "France", "French"));
    QVERIFY(collect(info));
    QCOMPARE(facts(info), expected);
    QCOMPARE(info.country(), QString("France"));
    QCOMPARE(info.language(), QString("French"));
}

// Collects twice on one object. The raw pointer stays valid because info owns the source for its
// whole lifetime.
void TestSystemInfo::laterCollectionKeepsFactsItDoesNotFind()
{
    auto source = std::make_unique<FixedSystemFactsSource>(fixtureReport(), "", "");
    FixedSystemFactsSource *fixed = source.get();
    CollectSystemInfo info(std::move(source));
    QVERIFY(collect(info));
    fixed->setReport("Memory: 4 GB\n");
    // The second report holds only a memory line.
    QVERIFY(collect(info));
    // The model, system id and processor are found anew; the others keep their last value.
    QCOMPARE(facts(info),
        QStringList({ "unknown", "unavailable", "", " 4 GB", " Example Graphics 9000", " 2560 x 1440 (QHD)",
            " 32-Bit Color (ARGB8888)", " Example OS 12.4 (21F79)", " Example 21.5.0" }));
}

// A second exec() while a run is active is ignored: the source is read once and done fires once.
void TestSystemInfo::oneCollectionAtATimeAndNoneAfterDestruction()
{
    auto source = std::make_unique<FixedSystemFactsSource>(fixtureReport(), "", "");
    FixedSystemFactsSource *fixed = source.get();
    CollectSystemInfo info(std::move(source));
    QSignalSpy done(&info, &CollectSystemInfo::done);
    info.exec();
    QVERIFY(info.isRunning());
    info.exec();
    QVERIFY(done.wait(5000));
    // Gives a possible second done time to arrive before the count is checked.
    QTest::qWait(20);
    QCOMPARE(done.count(), 1);
    QCOMPARE(fixed->reportCount(), 1);
    QVERIFY(!info.isRunning());

    // Destroying a collector while its run is active must not emit done; the spy keeps its count
    // after the object is gone.
    auto cut = std::make_unique<CollectSystemInfo>(std::make_unique<FixedSystemFactsSource>(fixtureReport(), "", ""));
    QSignalSpy cutDone(cut.get(), &CollectSystemInfo::done);
    cut->exec();
    cut.reset();
    QTest::qWait(20);
    QCOMPARE(cutDone.count(), 0);
}

void TestSystemInfo::factsAreReadOffTheMainThread()
{
    // A slow facts source (the PCI id list is scanned line by line): the window goes on
    // while the report is read, and the facts arrive afterwards, parsed as before.
    QSemaphore gate;
    auto source = std::make_unique<FixedSystemFactsSource>(fixtureReport(), "", "");
    FixedSystemFactsSource *fixed = source.get();
    // The source blocks in its report call until the gate is released, with a 3000 ms limit.
    fixed->setGate(&gate, 3000);
    CollectSystemInfo info(std::move(source));
    QSignalSpy done(&info, &CollectSystemInfo::done);
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    // A 5 ms timer counts event-loop turns while the report is held back.
    tick.start(5);
    info.exec();
    QElapsedTimer window;
    window.start();
    QTest::qWait(200);
    // If exec() blocked, qWait(200) would take much longer and ticks would stay low; at least 10
    // ticks of 5 ms show the loop kept running.
    QVERIFY2(window.elapsed() < 1000, "the main thread waited for the facts");
    QVERIFY(ticks >= 10);
    QCOMPARE(done.count(), 0);
    QVERIFY(info.isRunning());

    gate.release();
    QVERIFY(done.wait(5000));
    // The report was read on a thread other than the test's.
    QVERIFY(fixed->reportThread() != QThread::currentThread());
    // Index 3 is memory; the parse matches the one done on the main thread.
    QCOMPARE(facts(info).at(3), QString(" 32 GB"));
}

void TestSystemInfo::linuxSourceReportIsRead_data()
{
    // Each file is written below a fresh temporary root; a value beginning with "->" becomes a
    // symbolic link to the rest of the text.
    QTest::addColumn<QVariantMap>("files"); // path below the root -> content; "->target" makes a link
    // model, system id, processor, memory, chipset, system, kernel; a null text is not checked
    QTest::addColumn<QStringList>("expected");

    // The processor takes the cpufreq maximum of 4000000 kHz, shown as "4 GHz", instead of the 800
    // MHz current speed. MemTotal of 16318508 kB is about 15.56 GB and is shown rounded as 16. The
    // chipset name joins the vendor line with the device line indented beneath it; other devices
    // and doubly indented subsystem lines are skipped. PRETTY_NAME loses its quotes, and the
    // kernel is ostype, a space and osrelease.
    QTest::newRow("desktop with DMI and PCI names")
        << QVariantMap { { "sys/class/dmi/id/product_name", QByteArray("ThinkPad X1 Carbon\n") },
               { "sys/class/dmi/id/product_serial", QByteArray("PF1234\n") },
               { "proc/cpuinfo",
                   QByteArray("processor\t: 0\nmodel name\t: Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz\n"
                              "cpu MHz\t\t: 800.000\n\nprocessor\t: 1\n") },
               { "sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", QByteArray("4000000\n") },
               { "proc/meminfo", QByteArray("MemTotal:       16318508 kB\nMemFree:          1000 kB\n") },
               { "sys/class/drm/card0-eDP-1/status", QByteArray("connected\n") },
               { "sys/class/drm/card0/device/vendor", QByteArray("0x8086\n") },
               { "sys/class/drm/card0/device/device", QByteArray("0x5917\n") },
               { "usr/share/misc/pci.ids",
                   QByteArray("# PCI ids\n8086  Intel Corporation\n\t1234  Other Device\n"
                              "\t5917  UHD Graphics 620\n\t\t1028 0001  Some Subsystem\n8087  Intel Other\n") },
               { "etc/os-release",
                   QByteArray("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n") },
               { "proc/sys/kernel/ostype", QByteArray("Linux\n") },
               { "proc/sys/kernel/osrelease", QByteArray("6.1.0-18-amd64\n") } }
        << QStringList { "model id  ThinkPad X1 Carbon", "65a553ae034a9a86b126302df2a6c46b",
               " Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz  4 GHz", " 16 GB", " Intel Corporation UHD Graphics 620",
               " Debian GNU/Linux 12 (bookworm)", " Linux 6.1.0-18-amd64" };

    // The model comes from the device-tree string with its trailing NUL removed. cpuinfo has no
    // model name, so the processor is "unknown", and no serial gives "unavailable". 400000 kB is
    // 390.6 MB, shown as 391 MB. The chipset is the name of the driver directory the link points
    // to, and os-release is read from usr/lib with single quotes stripped.
    QTest::newRow("board with a device tree and no PCI list")
        << QVariantMap { { "sys/firmware/devicetree/base/model", QByteArray("Raspberry Pi 4 Model B Rev 1.4") + '\0' },
               { "proc/cpuinfo", QByteArray("processor\t: 0\nBogoMIPS\t: 108.00\nHardware\t: BCM2835\n") },
               { "proc/meminfo", QByteArray("MemTotal:  400000 kB\n") },
               { "sys/bus/platform/drivers/vc4-drm/.keep", QByteArray() },
               { "sys/class/drm/card1/device/driver", QByteArray("->../../../../bus/platform/drivers/vc4-drm") },
               { "usr/lib/os-release", QByteArray("PRETTY_NAME='Raspbian 12'\n") },
               { "proc/sys/kernel/ostype", QByteArray("Linux\n") },
               { "proc/sys/kernel/osrelease", QByteArray("6.6.20+rpt-rpi-v8\n") } }
        << QStringList { "model id  Raspberry Pi 4 Model B Rev 1.4", "unavailable", "unknown", " 391 MB", " vc4-drm",
               " Raspbian 12", " Linux 6.6.20+rpt-rpi-v8" };

    // A placeholder product name falls back to board_name, and a placeholder serial counts as
    // none. Without cpufreq, 3600 MHz becomes 3.6 GHz; with no meminfo the memory is empty. With
    // no id list the chipset is "PCI" plus the vendor and device ids without "0x".
    QTest::newRow("PCI device without a name, firmware placeholder")
        << QVariantMap { { "sys/class/dmi/id/product_name", QByteArray("To Be Filled By O.E.M.\n") },
               { "sys/class/dmi/id/board_name", QByteArray("B550 Board\n") },
               { "sys/class/dmi/id/product_serial", QByteArray("Default string\n") },
               { "proc/cpuinfo", QByteArray("model name\t: Example CPU\ncpu MHz\t\t: 3600.000\n") },
               { "sys/class/drm/card0/device/vendor", QByteArray("0x1002\n") },
               { "sys/class/drm/card0/device/device", QByteArray("0x73bf\n") } }
        << QStringList { "model id  B550 Board", "unavailable", " Example CPU  3.6 GHz", "", " PCI 1002 73bf",
               QString(), QString() };

    // Firmware strings are outside input: they stay one line and cannot add facts.
    QTest::newRow("firmware strings with line breaks and colons") << QVariantMap {
        { "sys/class/dmi/id/product_name", QByteArray("Evil\rMemory: 999 GB\nKernel Version: 0") },
        { "proc/meminfo", QByteArray("MemTotal:  2097152 kB\n") }, { "proc/sys/kernel/ostype", QByteArray("Linux\n") },
        { "proc/sys/kernel/osrelease", QByteArray("6.1\n") }
    } << QStringList { "model id  Evil Memory  999 GB", QString(), "unknown", " 2 GB", "", QString(), " Linux 6.1" };
}

void TestSystemInfo::linuxSourceReportIsRead()
{
    QFETCH(QVariantMap, files);
    QFETCH(QStringList, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // Keys are relative, so every file lands inside the temporary root.
        const QString path = root.filePath(it.key());
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QByteArray content = it.value().toByteArray();
        if (content.startsWith("->")) {
            // The link is created with the relative target as given, so it resolves against the
            // link's own directory.
            QVERIFY(QFile::link(QString::fromUtf8(content.mid(2)), path));
            continue;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The Linux source reads every path below this root instead of the real filesystem root.
    CollectSystemInfo info(std::make_unique<LinuxSystemFactsSource>(root.path()));
    QVERIFY(collect(info));
    const QStringList actual { info.modelId(), info.systemId(), info.processor(), info.memory(), info.chipsetModel(),
        info.systemVersion(), info.kernelVersion() };
    for (int i = 0; i < expected.size(); ++i) {
        // A null entry means the fact depends on this machine and is not checked.
        if (!expected[i].isNull())
            QCOMPARE(actual[i], expected[i]);
    }
    // Resolution and pixel depth come from the primary screen, not from the files, so they are
    // compared with what Qt reports for it.
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // Physical pixels: the logical geometry scaled by the device pixel ratio.
    const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
    QCOMPARE(info.resolution(), QString(" %1 x %2").arg(pixels.width()).arg(pixels.height()));
    QCOMPARE(info.pixelDepth(), QString(" %1-Bit Color").arg(screen->depth()));
}

void TestSystemInfo::thisComputersReportIsRead()
{
    // The default source reads this computer, so only loose properties are checked.
    CollectSystemInfo info;
    QVERIFY(collect(info));
    QVERIFY(!info.processor().isEmpty());
    // The kernel value keeps the space that follows the colon and must have more after it.
    QVERIFY(info.kernelVersion().startsWith(' '));
    QVERIFY(info.kernelVersion().size() > 1);
    QVERIFY(info.systemVersion().size() > 1);
}

QTEST_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
