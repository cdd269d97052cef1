/*
 * Tests the KdDeviceInterface facade against a KdCore that drives an emulated console. Most tests
 * build a Facade: a DeviceBench (virtual clock, in-process USB, emulated console) plus a device on
 * which init is called with the bench's core and uninit on the way out. Core signals are emitted
 * by hand, and the facade's eventDidDispatch signal is recorded with QSignalSpy and flattened into
 * "code:value" words by the helpers in the anonymous namespace. The global isFwUpdating flag is
 * cleared around each test, because many methods refuse to work while it is set. Other tests cover
 * OpenDeviceThread, the debounced gain task, the firmware version texts and the unpacking and
 * upgrade of a firmware package.
 */
#include "DeviceBench.h"
#include "MessageLog.h"

#include "device/AudioMixer.h"
#include "device/ClickableButton.h"
#include "device/DeviceTaskThread.h"
#include "device/FolderCompressor.h"
#include "device/IsFwUpdating.h"
#include "device/KdAudioEffectInterface.h"
#include "device/KdButtonInterface.h"
#include "device/KdDeviceInterface.h"
#include "device/KdHotKeyWidgetInterface.h"
#include "device/KdKnobInterface.h"
#include "device/KdLedInterface.h"
#include "device/OpenDeviceThread.h"
#include "device/RenderTransferFPS.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// An invalid value prints as "-" and a list is joined with commas, so a knob turn prints as "3,13"
// and an event with no value as "-".
QString valueText(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("-");
    if (value.type() == QVariant::List) {
        QStringList parts;
        for (const QVariant &item : value.toList())
            parts << item.toString();
        return parts.join(',');
    }
    return value.toString();
}

// "code:value" of each event raised, in order.
QStringList events(const QSignalSpy &spy)
{
    QStringList words;
    for (const QList<QVariant> &event : spy)
        words << QStringLiteral("%1:%2").arg(event.at(1).toInt()).arg(valueText(event.at(2)));
    return words;
}

// A facade over the emulated console; its worker is released again on the way out.
struct Facade {
    // Declaration order matters: the bench is built before the device and init runs on its core;
    // ~Facade's uninit runs before either member is destroyed.
    DeviceBench bench;
    KdDeviceInterface device { KdDeviceInterface::DEVICE_TYPE_ORVEL };
    bool initialised = device.init(bench.core.data());
    ~Facade() { device.uninit(); }
};

KdSdk::MixerLevel level(std::initializer_list<int> values)
{
    // Missing entries read as 0 through QVector::value, so level({}) is all zeros.
    const QVector<int> v(values);
    KdSdk::MixerLevel l;
    l.system = quint16(v.value(0));
    l.game = quint16(v.value(1));
    l.chat = quint16(v.value(2));
    l.mic = quint16(v.value(3));
    l.lineIn = quint16(v.value(4));
    l.console = quint16(v.value(5));
    return l;
}

QString levelText(const KdSdk::MixerLevel &l)
{
    // The order of the fields matches level(), so a text built here can be compared with a row's
    // expected string.
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(l.system)
        .arg(l.game)
        .arg(l.chat)
        .arg(l.mic)
        .arg(l.lineIn)
        .arg(l.console);
}

void makeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // The file is closed, and its content flushed, when the QFile goes out of scope at the end of
    // the helper.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class TestFacade : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the data functions that put KdSdk::MixerLevel into columns and QVariants.
    void initTestCase() { AudioMixer::registerMetaTypes(); }
    void init() { isFwUpdating = false; }
    void cleanup() { isFwUpdating = false; }
    void oneInstanceKeepsFirstType();
    void initBuildsAndUninitReleases();
    void signalTable_data();
    void signalTable();
    void levelList_data();
    void levelList();
    void renderRate_data();
    void renderRate();
    void openWorker_data();
    void openWorker();
    void gainDebounced();
    void micType_data();
    void micType();
    void versionTexts();
    void refusedDuringUpgradeOrWithoutCore();
    void unpackFolder_data();
    void unpackFolder();
    void upgradePackage_data();
    void upgradePackage();
    void upgradeProgressAndEnd();
};

void TestFacade::oneInstanceKeepsFirstType()
{
    // getInstance keeps the first object and its type; a later call with DEVICE_TYPE_NONE returns
    // the same object.
    KdDeviceInterface *first = KdDeviceInterface::getInstance(KdDeviceInterface::DEVICE_TYPE_ORVEL);
    QCOMPARE(KdDeviceInterface::getInstance(KdDeviceInterface::DEVICE_TYPE_NONE), first);
    QCOMPARE(first->getDeviceType(), KdDeviceInterface::DEVICE_TYPE_ORVEL);
}

void TestFacade::initBuildsAndUninitReleases()
{
    DeviceBench bench;
    KdDeviceInterface device(KdDeviceInterface::DEVICE_TYPE_ORVEL);
    QSignalSpy raised(&device, &KdDeviceInterface::eventDidDispatch);
    QVERIFY(device.init(bench.core.data()));
    // init raises exactly one event, code 251 with the int value 0, sent by the device itself.
    QCOMPARE(events(raised), QStringList { "251:0" });
    QCOMPARE(raised.at(0).at(0).value<QObject *>(), &device);
    QCOMPARE(raised.at(0).at(2).type(), QVariant::Int);
    // Build results for this console: 4 buttons, 1 screen and 6 knobs.
    QCOMPARE(device.getButtonInterface()->count(), 4);
    QCOMPARE(device.getScreenInterface()->count(), 1);
    QCOMPARE(device.getKnobInterface()->count(), 6);
    QVERIFY(device.getLedInterface());
    QVERIFY(device.getAudioEffectInterface());
    // init also hands the core to the shared DeviceTaskThread worker.
    QCOMPARE(DeviceTaskThread::getInstance(nullptr)->core(), bench.core.data());

    quint16 vendor = 0, product = 0;
    // The id is preset to "x", so the empty result shows that getUniqueId overwrote it.
    QString id = "x";
    device.getUniqueId(vendor, product, id);
    QCOMPARE(vendor, quint16(0x1209));
    QCOMPARE(product, quint16(0x0520));
    QVERIFY(id.isEmpty());

    // A second init replaces the first connection's objects instead of orphaning them.
    QPointer<KdButtonInterface> firstKeys = device.getButtonInterface();
    QVERIFY(device.init(bench.core.data()));
    // The QPointer nulls itself once the first button interface is deleted by the second init.
    QVERIFY(firstKeys.isNull());

    device.uninit();
    QVERIFY(!device.getButtonInterface());
    QVERIFY(!device.getScreenInterface());
    QVERIFY(!device.getKnobInterface());
    QVERIFY(!device.getLedInterface());
    QVERIFY(!device.getAudioEffectInterface());
    // uninit drops all the interfaces but keeps the core pointer.
    QCOMPARE(device.getCore(), bench.core.data());
    // The worker was released: the next one is a new one.
    QCOMPARE(DeviceTaskThread::getInstance(nullptr)->core(), nullptr);
    // Removes the new worker that the check above created, so the next test starts with none.
    DeviceTaskThread::deleteInstance();

    // Captures messages from here on, so the failed init must log exactly one line.
    MessageLog messages;
    QVERIFY(!device.init(nullptr));
    QCOMPARE(messages.lines(),
        QStringList { "[virtual bool KdDeviceInterface::init(KdSdk::KdCore*)] memory allocate failed." });
}

void TestFacade::signalTable_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");

    // Steps: "key mask" function-key report, "btn id event" key interface event,
    // "knob flags" knob-key report, "turn knob value", "t x y" touch, "g bits" gesture,
    // "ms n" time passes.
    QTest::newRow("function key pressed and clicked")
        << "ms 20; key 4; ms 100; key 0" << QStringList { "254:2", "255:2", "256:2" };
    // A button event of 1 maps to code 257, while event 2 raises nothing.
    QTest::newRow("function key held one second") << "btn 1 1" << QStringList { "257:1" };
    QTest::newRow("function key long click raises nothing") << "btn 1 2" << QStringList {};
    QTest::newRow("knob pressed; its release and click raise nothing")
        << "knob 2; ms 100; knob 0" << QStringList { "262:1" };
    QTest::newRow("knob turned") << "turn 3 13" << QStringList { "263:3,13" };
    QTest::newRow("knob value out of range") << "turn 3 21" << QStringList {};
    // A tap (touch, then 0,0) raises 258, 259 and 260 for the same grid cell; if the finger moves
    // first, 260 is not raised.
    QTest::newRow("screen tap") << "t 500 300; t 0 0" << QStringList { "258:0,3,2", "259:0,3,2", "260:0,3,2" };
    QTest::newRow("screen move: key up names the start")
        << "t 500 300; t 100 100; t 0 0" << QStringList { "258:0,3,2", "259:0,3,2" };
    QTest::newRow("screen swipe") << "t 100 100; g 4; t 0 0" << QStringList { "258:0,0,0", "259:0,0,0", "261:0,2" };
}

void TestFacade::signalTable()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);

    Facade f;
    QVERIFY(f.initialised);
    // The 5 by 4 grid must be set before any touch step, because touch events carry grid
    // positions.
    f.device.getScreenInterface()->setGridRule(5, 4);
    QSignalSpy raised(&f.device, &KdDeviceInterface::eventDidDispatch);
    KdSdk::KdCore *core = f.bench.core.data();
    // Steps are split on ';' and words on single spaces after simplified(); missing arguments read
    // as 0 through value().
    for (const QString &step : script.split(';', Qt::SkipEmptyParts)) {
        const QStringList w = step.simplified().split(' ');
        const int a = w.value(1).toInt();
        const int b = w.value(2).toInt();
        if (w.at(0) == "key")
            emit core->functionKey(quint8(a));
        else if (w.at(0) == "btn")
            emit f.device.getButtonInterface()->buttonEvent(a, ClickableButton::Event(b));
        else if (w.at(0) == "knob")
            emit core->knobKey(quint8(a));
        else if (w.at(0) == "turn")
            emit core->knobValue(quint8(a), quint8(b));
        else if (w.at(0) == "t")
            emit core->touchEvent(quint16(a), quint16(b));
        else if (w.at(0) == "g")
            emit core->gestureEvent(quint8(a));
        else if (w.at(0) == "ms")
            ClickableButton::advanceClockForTesting(a);
    }
    QCOMPARE(events(raised), expected);
    // Every event raised, whatever its code, must carry the device as its sender.
    for (const QList<QVariant> &event : raised)
        QCOMPARE(event.at(0).value<QObject *>(), &f.device);
}

void TestFacade::levelList_data()
{
    QTest::addColumn<int>("mix");
    QTest::addColumn<KdSdk::MixerLevel>("first");
    QTest::addColumn<KdSdk::MixerLevel>("second");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("levels");
    QTest::addColumn<int>("output");

    QTest::newRow("full scale gives 100") << 0 << level({ 20, 20, 20, 20, 20, 20 }) << level({ 20, 20, 20, 20, 20, 20 })
                                          << 20 << 20 << "100 100 100 100 100 100" << 100;
    // The rows fit each value being the sum of the two readings scaled so that 40 gives 100, then
    // truncated: console 6 + 1 = 7 gives 17, and output 3 + 4 gives 17.
    QTest::newRow("halves truncated") << 1 << level({ 1, 2, 3, 4, 5, 6 }) << level({ 0, 0, 0, 0, 0, 1 }) << 3 << 4
                                      << "2 5 7 10 12 17" << 17;
    QTest::newRow("silence") << 2 << level({}) << level({}) << 0 << 0 << "0 0 0 0 0 0" << 0;
}

void TestFacade::levelList()
{
    QFETCH(int, mix);
    QFETCH(KdSdk::MixerLevel, first);
    QFETCH(KdSdk::MixerLevel, second);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, levels);
    QFETCH(int, output);

    Facade f;
    QSignalSpy raised(&f.device, &KdDeviceInterface::eventDidDispatch);
    emit f.bench.core->mixerLevel(mix, first, second, quint16(x), quint16(y));
    QCOMPARE(raised.size(), 1);
    QCOMPARE(raised.at(0).at(1).toInt(), 264);
    const QVariantList list = raised.at(0).at(2).toList();
    // The value is a 50-slot list; only slots 19 (mix), 24 (levels) and 25 (output) are filled,
    // and the loop below checks that the rest are invalid.
    QCOMPARE(list.size(), 50);
    for (int i = 0; i < list.size(); ++i) {
        if (i != 19 && i != 24 && i != 25)
            QVERIFY2(!list.at(i).isValid(), qPrintable(QString::number(i)));
    }
    QCOMPARE(list.at(19), QVariant(mix));
    QVERIFY(list.at(24).canConvert<KdSdk::MixerLevel>());
    QCOMPARE(levelText(list.at(24).value<KdSdk::MixerLevel>()), levels);
    QCOMPARE(list.at(25), QVariant(output));
}

void TestFacade::renderRate_data()
{
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<double>("fps");

    // 1000 / 16 = 62.5 is truncated to 62, 1000 / 3 gives 333, and 0 ms gives 0 rather than a
    // division by zero.
    QTest::newRow("16 ms") << 16 << 62.0;
    QTest::newRow("0 ms") << 0 << 0.0;
    QTest::newRow("3 ms") << 3 << 333.0;
}

void TestFacade::renderRate()
{
    QFETCH(int, milliseconds);
    QFETCH(double, fps);

    Facade f;
    // The global is preset to -1 so the compare shows that renderStatus wrote it.
    renderTransferFPS = -1;
    emit f.bench.core->renderStatus(0, milliseconds);
    QCOMPARE(renderTransferFPS, fps);
}

void TestFacade::openWorker_data()
{
    QTest::addColumn<int>("consoles");
    QTest::addColumn<bool>("withCore");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("opened");

    // Codes seen: 251 means opened, 253 means more than one console was found, and 252 means the
    // open failed without a core; no console raises nothing.
    QTest::newRow("no console: nothing") << 0 << true << QStringList {} << false;
    QTest::newRow("one console: opened") << 1 << true << QStringList { "251:-" } << true;
    QTest::newRow("two consoles: nothing opened") << 2 << true << QStringList { "253:-" } << false;
    QTest::newRow("one console, no core: failed") << 1 << false << QStringList { "252:-" } << false;
}

void TestFacade::openWorker()
{
    QFETCH(int, consoles);
    QFETCH(bool, withCore);
    QFETCH(QStringList, expected);
    QFETCH(bool, opened);

    KdSdk::TestClock clock;
    KdSdk::KdClock::setInstance(&clock);
    KdEmu::EmulatedUsbBackend usb;
    KdSdk::UsbBackend::setInstance(&usb);
    std::vector<std::unique_ptr<KdEmu::ConsoleEmulator>> plugged;
    for (int i = 0; i < consoles; ++i) {
        plugged.push_back(std::make_unique<KdEmu::ConsoleEmulator>());
        plugged.back()->setStrings("Quorvex", "ORVEL", QStringLiteral("SERIAL%1").arg(i));
        plugged.back()->setInputWaitCapMs(20);
        usb.plug(plugged.back().get());
    }
    // The worker and core live in the inner scope, so both are gone before the manager is deleted
    // below.
    KdSdk::KdDeviceManager *manager = KdSdk::KdDeviceManager::getInstance();
    {
        auto core = std::make_unique<KdSdk::KdCore>();
        OpenDeviceThread worker;
        worker.setParameter(manager, withCore ? core.get() : nullptr);
        QSignalSpy raised(&worker, &OpenDeviceThread::eventDidDispatch);
        worker.start();
        QVERIFY(worker.wait(10000));
        QCOMPARE(events(raised), expected);
        // The result is preset to a non-null dummy, so the compare shows that getOpenResult writes
        // it, nullptr included.
        KdSdk::KdCore *result = reinterpret_cast<KdSdk::KdCore *>(1);
        QCOMPARE(worker.getOpenResult(&result), opened);
        QCOMPARE(result, withCore ? core.get() : nullptr);
        if (opened)
            QVERIFY(plugged.front()->isClaimed(plugged.front()->hidInterface()));
    }
    delete manager;
    KdSdk::UsbBackend::setInstance(nullptr);
    KdSdk::KdClock::setInstance(nullptr);

    // Without a device manager the worker ends at once.
    OpenDeviceThread idle;
    QSignalSpy raised(&idle, &OpenDeviceThread::eventDidDispatch);
    idle.start();
    QVERIFY(idle.wait(1000));
    QVERIFY(raised.isEmpty());
}

void TestFacade::gainDebounced()
{
    Facade f;
    QSignalSpy tasks(&f.device, &KdDeviceInterface::deviceTask);
    QElapsedTimer elapsed;
    elapsed.start();
    // Three calls 50 ms apart; the last one comes at about 100 ms, so a 300 ms debounce fires at
    // about 400 ms, which the check allows 20 ms of slack.
    for (int gain : { 10, 20, 30 }) {
        QVERIFY(f.device.setPGAGain(gain));
        QTest::qWait(50);
    }
    QVERIFY(tasks.wait(1000));
    QVERIFY(elapsed.elapsed() >= 100 + 300 - 20); // 300 ms after the last call
    // Waits longer than another debounce period to show that the first two calls never produce a
    // task.
    QTest::qWait(350);
    QCOMPARE(tasks.size(), 1);
    // The single task has code 7 and carries the last gain, 30.
    QCOMPARE(tasks.at(0).at(1).toInt(), 7);
    QCOMPARE(tasks.at(0).at(2), QVariant(30));

    // Without a console: refused, and nothing follows.
    KdDeviceInterface idle(KdDeviceInterface::DEVICE_TYPE_ORVEL);
    QSignalSpy idleTasks(&idle, &KdDeviceInterface::deviceTask);
    QVERIFY(!idle.setPGAGain(5));
    QTest::qWait(350);
    QVERIFY(idleTasks.isEmpty());
}

void TestFacade::micType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("phantom");

    QTest::newRow("XLR condenser: 48 V on") << int(AudioMixer::MIC_TYPE_XLR_CONDENSER) << true;
    QTest::newRow("XLR dynamic: off") << int(AudioMixer::MIC_TYPE_XLR_DYNAMIC) << false;
    QTest::newRow("jack: off") << int(AudioMixer::MIC_TYPE_JACK) << false;
}

void TestFacade::micType()
{
    QFETCH(int, type);
    QFETCH(bool, phantom);

    Facade f;
    // The 48 V state is preset to the opposite of the expected one, so the compare shows that
    // setMicType changed it.
    bool on = !phantom;
    f.bench.core->set48V(on);
    QVERIFY(f.device.setMicType(AudioMixer::MicType(type)));
    QCOMPARE(f.bench.core->get48V(on), 0);
    QCOMPARE(on, phantom);
}

void TestFacade::versionTexts()
{
    Facade f;
    QByteArray bytes;
    for (int i = 1; i <= 12; ++i)
        bytes.append(char(i));
    bytes.append(QByteArray("\x01\x00\x00\x1f", 4));
    bytes.append(char(0));
    bytes.append(char(0x0a));
    f.bench.console.settings().setVersionBytes(bytes);

    QString text;
    QVERIFY(f.device.getFirmwareMajorVersion(text));
    QCOMPARE(text, QStringLiteral("1.0.0.31"));
    QVERIFY(f.device.getFirmwareVersion(text));
    QCOMPARE(text, QStringLiteral("1.0.0.31 ( 01020304 / 05060708 / 09101112 / 0a )"));
    quint8 touch = 0;
    QVERIFY(f.device.getTouchVersion(touch));
    QCOMPARE(int(touch), 10);

    // A failed read leaves the text alone.
    f.bench.console.failNextTransfers(8);
    text = "kept";
    QVERIFY(!f.device.getFirmwareVersion(text));
    QCOMPARE(text, QStringLiteral("kept"));
}

void TestFacade::refusedDuringUpgradeOrWithoutCore()
{
    KdDeviceInterface idle(KdDeviceInterface::DEVICE_TYPE_ORVEL);
    QString text;
    QVERIFY(!idle.getDriverVersion(text));
    QVERIFY(!idle.saveToFlash());

    Facade f;
    KdSdk::AudioFormat format;
    // Null format pointers are refused even when a core is present.
    QVERIFY(!f.device.setSampleRate(nullptr));
    QVERIFY(!f.device.getSampleRate(nullptr));
    QVERIFY(f.device.getDriverVersion(text));
    // Clearing the journal leaves only traffic sent while the flag is set, which must be none.
    f.bench.console.clearJournal();

    isFwUpdating = true;
    QList<KdSdk::AudioFormat> formats;
    quint8 touch = 0;
    QVERIFY(!f.device.getAudioFormats(formats));
    QVERIFY(!f.device.getSampleRate(&format));
    QVERIFY(!f.device.setSampleRate(&format));
    QVERIFY(!f.device.saveToFlash());
    QVERIFY(!f.device.setMicType(AudioMixer::MIC_TYPE_XLR_CONDENSER));
    QVERIFY(!f.device.setMixerLevelEnable(true));
    QVERIFY(!f.device.getSN(text));
    QVERIFY(!f.device.getDriverVersion(text));
    QVERIFY(!f.device.getTouchVersion(touch));
    QVERIFY(!f.device.getFirmwareVersion(text));
    QVERIFY(!f.device.getFirmwareMajorVersion(text));
    QVERIFY(!f.device.setPGAGain(10));
    QVERIFY(!f.device.upgradeFirmware(QStringLiteral("/nonexistent/OrvelFW.bin"), true));
    QCOMPARE(f.device.getKnobInterface()->setSpeakerSource(KnobButton::MIXER(0)), -1);
    QVERIFY(!f.device.getAudioEffectInterface()->setEchoEnable(true));
    // Gives any debounced or queued work time to run before checking that nothing reached the
    // console.
    QTest::qWait(50);
    QVERIFY(f.bench.console.journal().isEmpty());
}

void TestFacade::unpackFolder_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("folder");

    // Only the last suffix of the file name is dropped; dots in folder names and a name that
    // starts with a dot are kept.
    QTest::newRow("file suffix stripped") << "/data/OrvelFW.bin"
                                          << "/data/OrvelFW";
    QTest::newRow("dotted folder kept") << "/data/fw.d/OrvelFW.bin"
                                        << "/data/fw.d/OrvelFW";
    QTest::newRow("dotted folder, bare name") << "/data/fw.d/OrvelFW"
                                              << "/data/fw.d/OrvelFW";
    QTest::newRow("only the last suffix") << "/data/OrvelFW.tar.gz"
                                          << "/data/OrvelFW.tar";
    QTest::newRow("hidden file kept whole") << "/data/.pkg"
                                            << "/data/.pkg";
    QTest::newRow("relative") << "pkg.bin"
                              << "pkg";
}

void TestFacade::unpackFolder()
{
    QFETCH(QString, package);
    QFETCH(QString, folder);
    QCOMPARE(KdDeviceInterface::unpackFolderOf(package), folder);
}

void TestFacade::upgradePackage_data()
{
    QTest::addColumn<bool>("withTouch");
    QTest::newRow("with touch") << true;
    QTest::newRow("without touch") << false;
}

void TestFacade::upgradePackage()
{
    QFETCH(bool, withTouch);

    QTemporaryDir dir;
    const QString source = dir.filePath("source");
    QVERIFY(QDir().mkpath(source));
    makeFile(source + "/CTP_touch.bin", "touch");
    makeFile(source + "/CTPM_main.bin", "n9h26");
    makeFile(source + "/mcu_v3.bin", "nuc100");
    makeFile(source + "/Mixer_v2.bin", "xmos");
    makeFile(source + "/Version.txt", "  1.2.3.40 \n");
    QVERIFY(QDir().mkpath(dir.filePath("fw.d")));
    const QString package = dir.filePath("fw.d/OrvelFW.bin");
    QVERIFY(FolderCompressor().compressFolder(source, package));

    Facade f;
    QSignalSpy versions(&f.device, &KdDeviceInterface::upgradeFwVersion);
    MessageLog messages;
    const bool started = f.device.upgradeFirmware(package, withTouch);
    // The flag stays set exactly when the upgrade started.
    QCOMPARE(isFwUpdating.load(), started);

    QCOMPARE(versions.size(), 1);
    QCOMPARE(versions.at(0), (QList<QVariant> { "1.2.3.40", package }));
    // Unpacked beside the package; the dotted folder above it is untouched.
    const QString folder = dir.filePath("fw.d/OrvelFW");
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(QFileInfo(package).isFile());
    QVERIFY(!QFileInfo::exists(dir.filePath("fw")));

    const QString prefix = "[bool KdDeviceInterface::upgradeFirmware(const QString&, bool)] set ";
    // Each upgrade file is logged in this fixed order, and the touch file only when withTouch is
    // set.
    QStringList expected { prefix + "N9h26 upgrade file(" + folder + "/CTPM_main.bin)",
        prefix + "Ncu100 upgrade file(" + folder + "/mcu_v3.bin)",
        prefix + "Xmos upgrade file(" + folder + "/Mixer_v2.bin)" };
    if (withTouch)
        expected << prefix + "Touch upgrade file(" + folder + "/CTP_touch.bin)";
    QCOMPARE(messages.starting(prefix), expected);
    if (!started)
        QCOMPARE(messages.starting("[bool KdDeviceInterface::upgradeFirmware(const QString&, bool)] Fw upgrade failed")
                     .size(),
            1);
    else
        emit f.bench.core->upgradeStatus(0);

    // A package that does not unpack: the default version, nothing registered, no start.
    messages.clear();
    versions.clear();
    QVERIFY(!f.device.upgradeFirmware(dir.filePath("missing.bin"), true));
    QCOMPARE(versions.at(0), (QList<QVariant> { "0.0.0.0", dir.filePath("missing.bin") }));
    QVERIFY(messages.starting(prefix).isEmpty());
    QVERIFY(!isFwUpdating);
}

void TestFacade::upgradeProgressAndEnd()
{
    Facade f;
    QSignalSpy progress(&f.device, &KdDeviceInterface::upgradeProgress);
    QSignalSpy failed(&f.device, &KdDeviceInterface::upgradeFailed);
    KdSdk::KdCore *core = f.bench.core.data();
    // Percent is done * 100 / total, truncated: 50 of 200 gives 25, 1 of 3 gives 33, and 7 of 7
    // gives 100.
    emit core->upgradeProgress(50, 200);
    emit core->upgradeProgress(1, 3);
    emit core->upgradeProgress(0, 0); // no total yet: 0 %, not a crash
    emit core->upgradeProgress(7, 7);
    QStringList percents;
    for (const QList<QVariant> &p : progress)
        percents << p.at(0).toString();
    QCOMPARE(percents, (QStringList { "25", "33", "0", "100" }));

    isFwUpdating = true;
    // Status 0 clears the flag without raising upgradeFailed; a negative code clears it too,
    // raises upgradeFailed once and logs the code.
    emit core->upgradeStatus(0);
    QVERIFY(!isFwUpdating);
    QVERIFY(failed.isEmpty());

    MessageLog messages;
    isFwUpdating = true;
    emit core->upgradeStatus(-21);
    QVERIFY(!isFwUpdating);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(messages.lines(),
        QStringList { "[void KdDeviceInterface::onUpgradeStatus(int)] Fw upgrade failed(ERROR_CODE: -21)" });
}

QTEST_MAIN(TestFacade)
#include "tst_device_facade.moc"
