#include "DeviceBench.h"
#include "MessageLog.h"

#include "device/AudioMixer.h"
#include "device/ConsoleCloser.h"
#include "device/DeviceTaskThread.h"
#include "device/EqItem.h"
#include "device/IsFwUpdating.h"
#include "device/KdAudioEffectInterface.h"
#include "device/KdEffectMetaTypes.h"
#include "device/LedSetting.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using KdEmu::JournalEntry;

namespace {
// The worker for the bench's core, stopped and released at the end of the scope.
struct Worker {
    DeviceTaskThread *thread;
    explicit Worker(KdSdk::KdCore *core)
        : thread(DeviceTaskThread::getInstance(core))
    {
    }
    ~Worker() { DeviceTaskThread::deleteInstance(); }
    void post(int id, const QVariant &value) { thread->taskReceived(nullptr, id, value); }
};

// Takes the console's command lock and posts one task: the worker takes it and blocks
// in its library call, so the tasks posted next pile up into one later batch.
struct Hold {
    QMutex &lock;
    bool held = true;
    Hold(DeviceBench &bench, Worker &worker, int id, const QVariant &value)
        : lock(bench.d()->outerLock())
    {
        lock.lock();
        worker.post(id, value);
    }
    ~Hold() { release(); }
    void release()
    {
        if (held)
            lock.unlock();
        held = false;
    }
};

KdSdk::LedControl light(int group, int red)
{
    KdSdk::LedControl control;
    control.group = group;
    control.red = quint8(red);
    control.flashMode = 1;
    return control;
}

QVariantList eqTask(int band, int type, int gain)
{
    KdEffect::Equalizer eq;
    eq.type = type;
    eq.frequency = 1000;
    eq.gain = gain;
    return { band, QVariant::fromValue(eq) };
}
} // namespace

class TestTaskWorker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AudioMixer::registerMetaTypes(); }
    void init() { isFwUpdating = false; }
    void eqItemChangeMarks_data();
    void eqItemChangeMarks();
    void burstKeepsLatestValue();
    void applyOrder();
    void speakerVolumeFollowsLineOut_data();
    void speakerVolumeFollowsLineOut();
    void valuesConverted();
    void startStopNeverHangs();
    void stoppingAppliesWhatIsPending_data();
    void stoppingAppliesWhatIsPending();
    void closingSendsPendingSettingsThenItsPattern();
    void oneWorkerPerProcess();
    void effectRangesAndSwitches();
    void effectParametersDebounced();
    void effectsSilentDuringUpgrade();
    void effectsOutsideTheLibraryRanges_data();
    void effectsOutsideTheLibraryRanges();
};

void TestTaskWorker::eqItemChangeMarks_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("gain");
    QTest::addColumn<double>("q");
    QTest::addColumn<bool>("changed");

    QTest::newRow("defaults") << 0 << 0 << 10 << 0 << 0.7 << false;
    QTest::newRow("band") << 3 << 0 << 10 << 0 << 0.7 << true;
    QTest::newRow("type") << 0 << 6 << 10 << 0 << 0.7 << true;
    QTest::newRow("frequency") << 0 << 0 << 1000 << 0 << 0.7 << true;
    QTest::newRow("gain") << 0 << 0 << 10 << -3 << 0.7 << true;
    QTest::newRow("q") << 0 << 0 << 10 << 0 << 1.4 << true;
    QTest::newRow("q not a number") << 0 << 0 << 10 << 0 << std::numeric_limits<double>::quiet_NaN() << true;
}

void TestTaskWorker::eqItemChangeMarks()
{
    QFETCH(int, band);
    QFETCH(int, type);
    QFETCH(int, frequency);
    QFETCH(int, gain);
    QFETCH(double, q);
    QFETCH(bool, changed);

    EqItem item;
    KdEffect::Equalizer eq;
    eq.type = type;
    eq.frequency = frequency;
    eq.gain = gain;
    eq.q = q;
    item.setItem(KdEffect::Equalizer::BAND(band), eq);
    QCOMPARE(item.isChanged(), changed);
    QCOMPARE(int(item.getBand()), band);
    // Nothing but setChanged(false) clears the mark.
    item.setItem(KdEffect::Equalizer::BAND(band), eq);
    QCOMPARE(item.isChanged(), changed || std::isnan(q));
    item.setChanged(false);
    QVERIFY(!item.isChanged());
}

void TestTaskWorker::burstKeepsLatestValue()
{
    DeviceBench bench;
    QCOMPARE(bench.initResult, 0);
    Worker worker(bench.core.data());
    Hold hold(bench, worker, DeviceTaskThread::TASK_BACK_LIGHT, 5);
    QTRY_VERIFY(!worker.thread->hasPendingTasks());
    for (int level = 10; level <= 100; level += 10)
        worker.post(DeviceTaskThread::TASK_BACK_LIGHT, level);
    hold.release();

    QTRY_COMPARE(bench.commands(0x0A).size(), 2);
    QCOMPARE(uchar(bench.commands(0x0A).at(0).at(2)), uchar(5));
    QCOMPARE(uchar(bench.commands(0x0A).at(1).at(2)), uchar(100));
    QTest::qWait(20);
    QCOMPARE(bench.commands(0x0A).size(), 2);
}

void TestTaskWorker::applyOrder()
{
    DeviceBench bench;
    Worker worker(bench.core.data());
    Hold hold(bench, worker, DeviceTaskThread::TASK_SYSTEM_SOUND, 1);
    QTRY_VERIFY(!worker.thread->hasPendingTasks());

    // Posted in reverse order; applied in the fixed order.
    worker.post(DeviceTaskThread::TASK_SYSTEM_SOUND, 2);
    worker.post(DeviceTaskThread::TASK_VOICE_CHANGER, 3);
    worker.post(DeviceTaskThread::TASK_EQ, eqTask(2, 6, 3));
    worker.post(DeviceTaskThread::TASK_EQ_ENABLE, false);
    const KdEffect::DynamicRangeCompression second { -6.5, 0.3, 50, 1000 };
    worker.post(DeviceTaskThread::TASK_DRC,
        QVariantList { QVariant::fromValue(KdEffect::DynamicRangeCompression()), QVariant::fromValue(second), 4 });
    worker.post(DeviceTaskThread::TASK_DRC_ENABLE, true);
    worker.post(DeviceTaskThread::TASK_NOISE_GATE, QVariant::fromValue(KdEffect::NoiseGate()));
    worker.post(DeviceTaskThread::TASK_NOISE_GATE_ENABLE, false);
    worker.post(DeviceTaskThread::TASK_REVERB, QVariant::fromValue(KdEffect::Reverb()));
    worker.post(DeviceTaskThread::TASK_ECHO_ENABLE, true);
    worker.post(DeviceTaskThread::TASK_MIC_GAIN, 40);
    worker.post(DeviceTaskThread::TASK_BACK_LIGHT, 60);
    worker.post(DeviceTaskThread::TASK_LINE_OUT_VOLUME, 9);
    worker.post(DeviceTaskThread::TASK_SPEAKER_VOLUME, 8);
    worker.post(DeviceTaskThread::TASK_LINE_OUT_SOURCE, 1);
    worker.post(DeviceTaskThread::TASK_SPEAKER_SOURCE, 2);
    worker.post(DeviceTaskThread::TASK_LED_CONTROL, QVariant::fromValue(light(6, 1)));
    worker.post(DeviceTaskThread::TASK_LED_CONTROL, QVariant::fromValue(light(0, 2)));
    worker.post(DeviceTaskThread::TASK_LED_CONTROL, QVariant::fromValue(light(2, 9))); // one key: not a worker group
    worker.post(DeviceTaskThread::TASK_LED_CONTROL, QVariant::fromValue(light(1, 3)));
    hold.release();

    const QStringList expected = {
        "a98", // the batch taken before the others arrived
        "rc0",
        "rc0",
        "rc0",
        "rc0", // function keys: four single lights
        "q1e",
        "r1e",
        "rc0", // knob rings: configuration byte read and written, then the group
        "re0",
        "re0", // surround, twice
        "r15",
        "r14",
        "r3c",
        "r3d", // sources, then speaker and line-out volume (line-out on mix 1)
        "c0a",
        "r1f", // back-light, microphone gain
        "a85",
        "a94", // echo on: switch, then parameters
        "a94", // reverb parameters
        "a9a", // noise gate off
        "a9f", // compressor on sends its parameters
        "a9f", // compressor parameters
        "a87",
        "a88",
        "a9c", // equaliser off
        // band 2 is not sent while the equaliser is off
        "a95",
        "a98",
    };
    QTRY_COMPARE_WITH_TIMEOUT(bench.trace().size(), expected.size(), 3000);
    QCOMPARE(bench.trace().join(' '), expected.join(' '));
    // The line-out volume is applied as given, since the line-out carries mix 1.
    QVERIFY(bench.registerWrites().contains(QStringLiteral("3d=09")));
}

void TestTaskWorker::speakerVolumeFollowsLineOut_data()
{
    QTest::addColumn<int>("lineOutSource"); // -1: never sent
    QTest::addColumn<int>("speaker"); // -1: not pending
    QTest::addColumn<int>("lineOut"); // -1: not pending
    QTest::addColumn<QStringList>("writes");

    QTest::newRow("no source yet: line-out follows") << -1 << 12 << -1 << QStringList { "3c=0c", "3d=0c" };
    QTest::newRow("mix 0: pending line-out dropped") << 0 << 12 << 7 << QStringList { "3c=0c", "3d=0c" };
    QTest::newRow("mix 1: both as given") << 1 << 12 << 7 << QStringList { "3c=0c", "3d=07" };
    QTest::newRow("mix 0: line-out alone ignored") << 0 << -1 << 7 << QStringList {};
    QTest::newRow("mix 2: line-out alone applied") << 2 << -1 << 7 << QStringList { "3d=07" };
}

void TestTaskWorker::speakerVolumeFollowsLineOut()
{
    QFETCH(int, lineOutSource);
    QFETCH(int, speaker);
    QFETCH(int, lineOut);
    QFETCH(QStringList, writes);

    DeviceBench bench;
    Worker worker(bench.core.data());
    if (lineOutSource >= 0) {
        worker.post(DeviceTaskThread::TASK_LINE_OUT_SOURCE, lineOutSource);
        QTRY_COMPARE(bench.registerWrites().size(), 1);
        bench.console.clearJournal();
    }
    Hold hold(bench, worker, DeviceTaskThread::TASK_MIC_GAIN, 3);
    QTRY_VERIFY(!worker.thread->hasPendingTasks());
    if (speaker >= 0)
        worker.post(DeviceTaskThread::TASK_SPEAKER_VOLUME, speaker);
    if (lineOut >= 0)
        worker.post(DeviceTaskThread::TASK_LINE_OUT_VOLUME, lineOut);
    worker.post(DeviceTaskThread::TASK_MIC_GAIN, 4); // marks the end of the batch
    hold.release();

    QTRY_VERIFY(bench.registerWrites().contains(QStringLiteral("1f=04")));
    QStringList volumes = bench.registerWrites().filter(QRegularExpression("^3[cd]="));
    QCOMPARE(volumes, writes);
}

void TestTaskWorker::valuesConverted()
{
    DeviceBench bench;
    Worker worker(bench.core.data());

    // The fifth reverb value goes inverted; the others as they are.
    KdEffect::Reverb reverb;
    reverb.diffusion = 0.2;
    reverb.damp = 0.4;
    worker.post(DeviceTaskThread::TASK_REVERB, QVariant::fromValue(reverb));
    QTRY_COMPARE(bench.audioCommands(0x94).size(), 1);
    const QByteArray block = bench.audioCommands(0x94).at(0);
    QCOMPARE(uchar(block.at(12)), uchar(int(0.8 * 255))); // diffusion
    QCOMPARE(uchar(block.at(6)), uchar(int(0.4 * 255))); // damp unchanged

    // A light control that does not convert, or names a group the worker does not
    // keep, sends nothing; out-of-range equaliser bands are dropped.
    bench.console.clearJournal();
    worker.post(DeviceTaskThread::TASK_LED_CONTROL, QStringLiteral("red"));
    worker.post(DeviceTaskThread::TASK_LED_CONTROL, QVariant::fromValue(light(3, 1)));
    worker.post(DeviceTaskThread::TASK_EQ, eqTask(8, 6, 3));
    worker.post(DeviceTaskThread::TASK_EQ, eqTask(-1, 6, 3));
    worker.post(99, 1);
    QVERIFY(!worker.thread->hasPendingTasks());

    // An equaliser band reaches the library while the equaliser is on.
    worker.post(DeviceTaskThread::TASK_EQ_ENABLE, true);
    worker.post(DeviceTaskThread::TASK_EQ, eqTask(7, 6, 3));
    QTRY_COMPARE(bench.audioCommands(0xA3).size(), 1);
    QCOMPARE(uchar(bench.audioCommands(0xA3).at(0).at(4)), uchar(7));
    QCOMPARE(bench.trace(), QStringList({ "a87", "a88", "a9c", "aa3" }));
}

void TestTaskWorker::startStopNeverHangs()
{
    DeviceBench bench;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        DeviceTaskThread *worker = DeviceTaskThread::getInstance(bench.core.data());
        if (cycle % 100 == 0) // now and then with a batch in flight
            worker->taskReceived(nullptr, DeviceTaskThread::TASK_SYSTEM_SOUND, 1);
        DeviceTaskThread::deleteInstance();
    }
    // Stopping joins the worker: nothing reaches the console afterwards.
    const int sent = bench.console.journal().size();
    QTest::qWait(20);
    QCOMPARE(bench.console.journal().size(), sent);
    DeviceTaskThread::deleteInstance(); // without a worker: nothing
}

void TestTaskWorker::stoppingAppliesWhatIsPending_data()
{
    QTest::addColumn<bool>("consoleClosed");
    QTest::newRow("console open") << false;
    QTest::newRow("console already closed") << true;
}

void TestTaskWorker::stoppingAppliesWhatIsPending()
{
    QFETCH(bool, consoleClosed);
    MessageLog log;
    DeviceBench bench;
    QCOMPARE(bench.initResult, 0);
    Worker worker(bench.core.data());
    Hold hold(bench, worker, DeviceTaskThread::TASK_BACK_LIGHT, 5);
    QTRY_VERIFY(!worker.thread->hasPendingTasks());
    // Set while the worker is busy, so still pending when it is told to stop.
    worker.post(DeviceTaskThread::TASK_BACK_LIGHT, 100);
    worker.post(DeviceTaskThread::TASK_SYSTEM_SOUND, 2);
    if (consoleClosed)
        bench.d()->markClosedForTesting();
    std::unique_ptr<QThread> stopper(QThread::create([] { DeviceTaskThread::deleteInstance(); }));
    stopper->start();
    // The stop request is made while the worker is still busy.
    QTRY_VERIFY(worker.thread->isStopping());
    hold.release();
    QVERIFY(stopper->wait(5000));

    const QStringList dropped = log.starting("[DeviceTaskThread] console closed");
    if (consoleClosed) {
        for (const QByteArray &command : bench.commands(0x0A))
            QVERIFY(uchar(command.at(2)) != 100);
        QCOMPARE(dropped.size(), 1);
        return;
    }
    QCOMPARE(bench.commands(0x0A).size(), 2);
    QCOMPARE(uchar(bench.commands(0x0A).at(1).at(2)), uchar(100));
    QCOMPARE(dropped.size(), 0);
}

void TestTaskWorker::closingSendsPendingSettingsThenItsPattern()
{
    DeviceBench bench;
    QCOMPARE(bench.initResult, 0);
    Worker worker(bench.core.data());
    Hold hold(bench, worker, DeviceTaskThread::TASK_BACK_LIGHT, 5);
    QTRY_VERIFY(!worker.thread->hasPendingTasks());
    // Set while the worker is busy: still pending when the console's closing takes the worker.
    worker.post(DeviceTaskThread::TASK_BACK_LIGHT, 100);
    worker.post(DeviceTaskThread::TASK_LED_CONTROL, QVariant::fromValue(light(1, 200)));
    ConsoleCloser::Steps steps;
    steps.levelsAndFlash = steps.screen = steps.lights = true;
    ConsoleCloser closer(bench.core.take(), DeviceTaskThread::takeInstance(), nullptr, steps);
    closer.start();
    hold.release();
    QVERIFY(closer.wait(20000));

    // The pending back-light reached the console before the flash save kept the settings.
    const QStringList trace = bench.trace();
    const int flashSave = trace.indexOf("r0f");
    QVERIFY2(flashSave >= 0, qPrintable(trace.join(' ')));
    const QList<QByteArray> backLights = bench.commands(0x0A);
    QCOMPARE(backLights.size(), 2);
    QCOMPARE(uchar(backLights.at(1).at(2)), uchar(100));
    QVERIFY2(trace.lastIndexOf("c0a") < flashSave, qPrintable(trace.join(' ')));
    // The lights: the closing pattern only (blue), none of the light still pending.
    const QStringList writes = bench.registerWrites();
    QVERIFY2(!writes.contains("c3=c8"), qPrintable(writes.join(' ')));
    QVERIFY2(writes.contains("c5=ff"), qPrintable(writes.join(' ')));
    QVERIFY(trace.indexOf("rc0") > flashSave);
}

void TestTaskWorker::oneWorkerPerProcess()
{
    DeviceBench first;
    DeviceTaskThread *worker = DeviceTaskThread::getInstance(first.core.data());
    KdSdk::KdCore other;
    QCOMPARE(DeviceTaskThread::getInstance(&other), worker);
    QCOMPARE(worker->core(), first.core.data());
    DeviceTaskThread::deleteInstance();
    DeviceTaskThread *next = DeviceTaskThread::getInstance(&other);
    QCOMPARE(next->core(), &other);
    DeviceTaskThread::deleteInstance();

    // Without a core tasks are ignored.
    DeviceTaskThread *idle = DeviceTaskThread::getInstance(nullptr);
    idle->taskReceived(nullptr, DeviceTaskThread::TASK_BACK_LIGHT, 3);
    QVERIFY(!idle->hasPendingTasks());
    DeviceTaskThread::deleteInstance();
}

void TestTaskWorker::effectsOutsideTheLibraryRanges_data()
{
    QTest::addColumn<double>("roomSize");
    QTest::addColumn<double>("sent");
    QTest::newRow("below the smallest room") << 12.0 << 12.15;
    QTest::newRow("smallest room") << 12.15 << 12.15;
    QTest::newRow("largest room") << 23.13 << 23.13;
    QTest::newRow("a hair above it") << 23.130000000000003 << 23.13;
    QTest::newRow("far above") << 40.0 << 23.13;
}

void TestTaskWorker::effectsOutsideTheLibraryRanges()
{
    // The interface sends the nearest value the library takes, so the console follows; what
    // the library still refuses reaches the log instead of vanishing.
    QFETCH(double, roomSize);
    QFETCH(double, sent);
    DeviceBench bench;
    KdAudioEffectInterface effects(bench.core.data());
    QVERIFY(effects.init());
    QSignalSpy tasks(&effects, &KdAudioEffectInterface::deviceTask);
    KdEffect::Reverb reverb;
    reverb.roomSize = roomSize;
    reverb.gain = -60;
    QVERIFY(effects.setReverb(reverb));
    effects.sentDeviceTask();
    QCOMPARE(tasks.count(), 1);
    const auto clamped = tasks.at(0).at(2).value<KdEffect::Reverb>();
    QCOMPARE(clamped.roomSize, sent);
    QCOMPARE(clamped.gain, -60);

    MessageLog log;
    Worker worker(bench.core.data());
    worker.post(DeviceTaskThread::TASK_REVERB, tasks.at(0).at(2));
    QTRY_COMPARE(bench.audioCommands(0x94).size(), 1);
    KdEffect::Reverb held;
    bench.core->getReverb(held);
    QCOMPARE(held.gain, -60);
    QCOMPARE(held.roomSize, sent);
    // Straight to the worker, a refused record is logged and changes nothing.
    reverb.roomSize = 12.0;
    reverb.gain = -30;
    worker.post(DeviceTaskThread::TASK_REVERB, QVariant::fromValue(reverb));
    QTRY_VERIFY(!log.starting("[DeviceTaskThread] the console library refused the reverb settings").isEmpty());
    bench.core->getReverb(held);
    QCOMPARE(held.gain, -60);
}

void TestTaskWorker::effectRangesAndSwitches()
{
    DeviceBench bench;
    KdAudioEffectInterface effects(bench.core.data());
    QVERIFY(effects.init());
    KdEffect::Echo echoMin, echoMax;
    effects.getEchoRange(echoMin, echoMax);
    QCOMPARE(echoMin.delay, 81);
    QCOMPARE(echoMax.delay, 272);
    KdEffect::DynamicRangeCompression firstMin, firstMax, secondMin, secondMax;
    int gainMin = -1, gainMax = -1;
    effects.getDRCRange(firstMin, firstMax, secondMin, secondMax, gainMin, gainMax);
    QCOMPARE(firstMin.threshold, -96.0);
    QCOMPARE(secondMax.releaseTime, 1000);
    QCOMPARE(gainMax, 12);
    KdEffect::Equalizer eqMin, eqMax;
    effects.getEQRange(eqMin, eqMax);
    QCOMPARE(eqMax.frequency, 20000);

    // Switches go to the console at once.
    QVERIFY(effects.setEchoEnable(true));
    QVERIFY(effects.setSystemSoundPlay(4));
    QVERIFY(effects.setVoiceChanger(2));
    QCOMPARE(bench.trace(), QStringList({ "a85", "a94", "a98", "a95" }));
    bench.console.setAudioProcessorStatus(0x21);
    QVERIFY(!effects.setNoiseGateEnable(true));

    KdAudioEffectInterface detached(nullptr);
    QVERIFY(!detached.init());
    QVERIFY(!detached.setEQEnable(true));
}

void TestTaskWorker::effectParametersDebounced()
{
    DeviceBench bench;
    KdAudioEffectInterface effects(bench.core.data());
    QSignalSpy tasks(&effects, &KdAudioEffectInterface::deviceTask);

    KdEffect::Echo first;
    first.gain = -20;
    KdEffect::Echo second;
    second.gain = -6;
    QVERIFY(effects.setEcho(first));
    QTest::qWait(100);
    QVERIFY(effects.setEcho(second));
    QTest::qWait(150); // 250 ms after the first call: still waiting for the pause
    QCOMPARE(tasks.size(), 0);
    QTRY_COMPARE(tasks.size(), 1);
    QCOMPARE(tasks.at(0).at(1).toInt(), int(DeviceTaskThread::TASK_ECHO));
    QCOMPARE(tasks.at(0).at(2).value<KdEffect::Echo>().gain, -6);
    tasks.clear();

    // One task per record, in the fixed order; the gate always goes fully wet;
    // an unchanged band is not sent again.
    KdEffect::NoiseGate gate;
    gate.wetRatio = 0.3;
    KdEffect::Equalizer band;
    band.type = 6;
    band.gain = 2;
    QVERIFY(effects.setEQ(KdEffect::Equalizer::BAND_4, band));
    QVERIFY(effects.setNoiseGate(gate));
    QVERIFY(effects.setDRC(KdEffect::DynamicRangeCompression(), KdEffect::DynamicRangeCompression(), 5));
    QVERIFY(effects.setReverb(KdEffect::Reverb()));
    QVERIFY(!effects.setEQ(KdEffect::Equalizer::BAND(8), band));
    QTRY_COMPARE(tasks.size(), 4);
    QList<int> ids;
    for (const QList<QVariant> &task : tasks)
        ids << task.at(1).toInt();
    QCOMPARE(ids, QList<int>({ 11, 13, 15, 17 }));
    QCOMPARE(tasks.at(1).at(2).value<KdEffect::NoiseGate>().wetRatio, 1.0);
    QCOMPARE(tasks.at(2).at(2).toList().value(2).toInt(), 5);
    QCOMPARE(tasks.at(3).at(2).toList().value(0).toInt(), 3);
    tasks.clear();
    QVERIFY(effects.setEQ(KdEffect::Equalizer::BAND_4, band));
    QTest::qWait(250);
    QCOMPARE(tasks.size(), 0);

    // Through the worker to the console: the echo block leaves with the last gain.
    Worker worker(bench.core.data());
    connect(&effects, &KdAudioEffectInterface::deviceTask, worker.thread, &DeviceTaskThread::taskReceived);
    bench.console.clearJournal();
    effects.setEcho(first);
    effects.setEcho(second);
    QTRY_COMPARE(bench.audioCommands(0x94).size(), 1);
    QCOMPARE(uchar(bench.audioCommands(0x94).at(0).at(4)), uchar(int(std::pow(10.0, -6 / 20.0) * 255)));
}

void TestTaskWorker::effectsSilentDuringUpgrade()
{
    DeviceBench bench;
    KdAudioEffectInterface effects(bench.core.data());
    QSignalSpy tasks(&effects, &KdAudioEffectInterface::deviceTask);
    QVERIFY(effects.setEcho(KdEffect::Echo()));
    isFwUpdating = true;
    QVERIFY(!effects.setEchoEnable(true));
    QVERIFY(!effects.setReverb(KdEffect::Reverb()));
    QVERIFY(!effects.setEQ(KdEffect::Equalizer::BAND_1, KdEffect::Equalizer()));
    QTest::qWait(250); // the change made before the upgrade is dropped too
    QCOMPARE(tasks.size(), 0);
    QCOMPARE(bench.console.journal().size(), 0);
    isFwUpdating = false;
}

QTEST_MAIN(TestTaskWorker)
#include "tst_device_taskworker.moc"
