/*
 * Exercises KdLedInterface against a DeviceBench console. setLeds only stores a request for each
 * section, and onSyncLedStatus applies it in one of two ways: as a deviceTask signal carrying a
 * KdSdk::LedControl for a whole light group, or, for function keys in image-colour mode, as
 * single-light commands written straight to the console. The two helpers turn both kinds of output
 * into strings that can be compared. init installs a four-button KdButtonInterface in the
 * KdDeviceInterface singleton and clears the global isFwUpdating flag, and cleanup undoes both, so
 * no test sees another test's buttons or upgrade state.
 */
#include "DeviceBench.h"

#include "device/AudioMixer.h"
#include "device/DeviceTaskThread.h"
#include "device/FunctionKeyLedColorList.h"
#include "device/IsFwUpdating.h"
#include "device/KdButtonInterface.h"
#include "device/KdDeviceInterface.h"
#include "device/KdLedInterface.h"
#include "device/KdLedsGroupSetting.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
KdLedsGroupSetting setting(LedSetting::LED_SECTION section, LedSetting::LED_MODE mode, const QColor &color)
{
    KdLedsGroupSetting s(section);
    s.setMode(mode);
    s.setColor(color);
    return s;
}

// "group/flash/r,g,b" of each light control task.
QStringList controls(const QSignalSpy &spy)
{
    QStringList words;
    for (const QList<QVariant> &task : spy) {
        // Argument 2 of each deviceTask emission holds the LedControl; a constant red-20 volume
        // request, for example, reads "0/3/20,0,0".
        const auto c = task.at(2).value<KdSdk::LedControl>();
        words << QStringLiteral("%1/%2/%3,%4,%5").arg(c.group).arg(c.flashMode).arg(c.red).arg(c.green).arg(c.blue);
    }
    return words;
}

// The single-light commands sent: "index:red,green,blue" (registers 0xC1, 0xC3..0xC5).
QStringList keyLights(const DeviceBench &bench)
{
    QStringList words;
    for (const QByteArray &report : bench.commands(0x10)) {
        // Skips reports whose first byte has the top bit set, whose third byte is not 0xC0 or
        // whose fifth byte is non-zero. The index is printed in hex, so key 0 appears as "3c".
        if (uchar(report.at(0)) & 0x80 || uchar(report.at(2)) != 0xC0 || report.at(4) != 0)
            continue;
        words << QStringLiteral("%1:%2,%3,%4")
                     .arg(uchar(report.at(5)), 0, 16)
                     .arg(uchar(report.at(7)))
                     .arg(uchar(report.at(8)))
                     .arg(uchar(report.at(9)));
    }
    return words;
}
} // namespace

class TestLights : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AudioMixer::registerMetaTypes(); }
    void init();
    void cleanup();
    void burstWithinPeriodSendsOnce();
    void unchangedSendsOnlyWhenForced();
    void getLedsGivesApplied();
    void imageColourKeys();
    void silentDuringUpgrade();
    void fixedPatterns();
};

void TestLights::init()
{
    isFwUpdating = false;
    // Colours are indexed by key. The invalid third entry is why key 2 lights as 0,0,0 in
    // imageColourKeys, whatever its picture is.
    functionKeyLedColorList = { QColor(255, 0, 0), QColor(0, 255, 0), QColor(), QColor(1, 2, 3) };
    auto *buttons = new KdButtonInterface(nullptr);
    // Four buttons, one for each single-light index the tests expect.
    buttons->init(4);
    KdDeviceInterface::getInstance()->setButtonInterface(buttons);
}

void TestLights::cleanup()
{
    KdDeviceInterface::getInstance()->setButtonInterface(nullptr);
    isFwUpdating = false;
}

void TestLights::burstWithinPeriodSendsOnce()
{
    DeviceBench bench;
    // The worker singleton is created on this bench's core and deleted at the end of the test, so
    // it does not outlive the bench.
    DeviceTaskThread *worker = DeviceTaskThread::getInstance(bench.core.data());
    KdLedInterface leds(bench.core.data());
    connect(&leds, &KdLedInterface::deviceTask, worker, &DeviceTaskThread::taskReceived);
    QSignalSpy tasks(&leds, &KdLedInterface::deviceTask);

    leds.setLeds(setting(LedSetting::SECTION_VOLUME, LedSetting::MODE_CONSTANT, QColor(10, 0, 0)), false);
    // Both requests fall within one sending period, so only one task goes out, and it carries the
    // later colour, 20.
    leds.setLeds(setting(LedSetting::SECTION_VOLUME, LedSetting::MODE_CONSTANT, QColor(20, 0, 0)), false);
    QTRY_COMPARE_WITH_TIMEOUT(tasks.size(), 1, 1000);
    QCOMPARE(controls(tasks), QStringList { "0/3/20,0,0" });
    // One knob-ring command reaches the console, with the second colour.
    QTRY_COMPARE(bench.trace(), QStringList({ "q1e", "r1e", "rc0" }));
    QCOMPARE(uchar(bench.commands(0x10).last().at(7)), uchar(20));
    // Waiting past the period shows that the first request did not produce a second, late task.
    QTest::qWait(350);
    QCOMPARE(tasks.size(), 1);
    DeviceTaskThread::deleteInstance();
}

void TestLights::unchangedSendsOnlyWhenForced()
{
    // There is no core here, so only the emitted tasks can be observed.
    KdLedInterface leds(nullptr);
    QSignalSpy tasks(&leds, &KdLedInterface::deviceTask);
    const KdLedsGroupSetting surround = setting(LedSetting::SECTION_SURROUND, LedSetting::MODE_WAVE, Qt::blue);
    leds.setLeds(surround, false);
    leds.onSyncLedStatus();
    // The expected task for a blue wave is group 6, flash mode 6, colour 255,255,255.
    QCOMPARE(controls(tasks), QStringList { "6/6/255,255,255" });

    // Storing an identical request sends nothing; passing true as the force flag makes the same
    // request go out once more.
    leds.setLeds(surround, false);
    leds.onSyncLedStatus();
    QCOMPARE(tasks.size(), 1);
    leds.setLeds(surround, true);
    leds.onSyncLedStatus();
    QCOMPARE(tasks.size(), 2);
    leds.onSyncLedStatus(); // the force flag was used up
    leds.setLeds(KdLedsGroupSetting(LedSetting::SECTION_NONE), true); // no section: nothing stored
    leds.onSyncLedStatus();
    QCOMPARE(tasks.size(), 2);
}

void TestLights::getLedsGivesApplied()
{
    KdLedInterface leds(nullptr);
    // A section cast from 5 comes back as SECTION_NONE. A known section starts with mode off and
    // colour 0,0,255 before anything has been applied.
    QCOMPARE(leds.getLeds(LedSetting::LED_SECTION(5)).getSection(), LedSetting::SECTION_NONE);
    QCOMPARE(leds.getLeds(LedSetting::SECTION_VOLUME).getSection(), LedSetting::SECTION_VOLUME);
    QCOMPARE(leds.getLeds(LedSetting::SECTION_VOLUME).getColor(), QColor(0, 0, 255));

    // A request still waiting is not what getLeds answers.
    leds.setLeds(setting(LedSetting::SECTION_VOLUME, LedSetting::MODE_BLINK, Qt::red), false);
    QCOMPARE(leds.getLeds(LedSetting::SECTION_VOLUME).getMode(), LedSetting::MODE_OFF);
    leds.onSyncLedStatus();
    QCOMPARE(leds.getLeds(LedSetting::SECTION_VOLUME).getMode(), LedSetting::MODE_BLINK);
}

void TestLights::imageColourKeys()
{
    DeviceBench bench;
    KdLedInterface leds(bench.core.data());
    QSignalSpy tasks(&leds, &KdLedInterface::deviceTask);
    KdButtonInterface *buttons = KdDeviceInterface::getInstance()->getButtonInterface();
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Only keys 0 and 2 get new pictures, so only they are flagged for refresh.
    buttons->findButton(0)->setPluginIcon(red);
    buttons->findButton(2)->setPluginIcon(red);

    // Image colours: each key whose picture changed gets its own light, straight from
    // the main thread, with the colour the main page gave it.
    leds.setLeds(setting(LedSetting::SECTION_FUNCTION_KEY, LedSetting::MODE_IMAGE_COLOR, Qt::blue), false);
    leds.onSyncLedStatus();
    QCOMPARE(tasks.size(), 0);
    // Only the changed keys are sent, each with its entry in functionKeyLedColorList: key 0 as
    // 255,0,0 and key 2 as 0,0,0, although both pictures are red. Keys 0 to 3 map to indexes 3c,
    // 3d, 3f and 3e.
    QCOMPARE(keyLights(bench), QStringList({ "3c:255,0,0", "3f:0,0,0" }));
    // Sending a key's light clears its refresh flag.
    QVERIFY(!buttons->findButton(0)->isNeedRefresh());

    // A picture of the same dominant colour sends nothing; a new colour sends that key only.
    bench.console.clearJournal();
    buttons->findButton(0)->setPluginIcon(red);
    // Storing the applied setting again re-runs the image-colour path without changing the
    // section.
    leds.setLeds(leds.getLeds(LedSetting::SECTION_FUNCTION_KEY), false);
    leds.onSyncLedStatus();
    QVERIFY(keyLights(bench).isEmpty());
    QImage green(20, 20, QImage::Format_RGB32);
    green.fill(Qt::green);
    buttons->findButton(1)->setPluginIcon(green);
    leds.setLeds(leds.getLeds(LedSetting::SECTION_FUNCTION_KEY), false);
    leds.onSyncLedStatus();
    QCOMPARE(keyLights(bench), QStringList { "3d:0,255,0" });

    // Back to one colour for all keys: group 1 through the worker, and every key is
    // marked so the return to image colours re-sends all four.
    bench.console.clearJournal();
    leds.setLeds(setting(LedSetting::SECTION_FUNCTION_KEY, LedSetting::MODE_CONSTANT, QColor(9, 8, 7)), false);
    leds.onSyncLedStatus();
    QCOMPARE(controls(tasks), QStringList { "1/3/9,8,7" });
    QVERIFY(keyLights(bench).isEmpty());
    leds.setLeds(setting(LedSetting::SECTION_FUNCTION_KEY, LedSetting::MODE_IMAGE_COLOR, Qt::blue), false);
    leds.onSyncLedStatus();
    // After the constant-colour spell, all four keys are sent in key order, and the task count
    // stays at the single group-1 task.
    QCOMPARE(keyLights(bench), QStringList({ "3c:255,0,0", "3d:0,255,0", "3f:0,0,0", "3e:1,2,3" }));
    QCOMPARE(tasks.size(), 1);
}

void TestLights::silentDuringUpgrade()
{
    DeviceBench bench;
    KdLedInterface leds(bench.core.data());
    QSignalSpy tasks(&leds, &KdLedInterface::deviceTask);
    KdButtonInterface *buttons = KdDeviceInterface::getInstance()->getButtonInterface();
    // This pending refresh of key 3 must survive the upgrade.
    buttons->findButton(3)->setRefresh(true);

    // While isFwUpdating is set, a sync, a single-key light and the closing pattern all stay off
    // both the signal and the console.
    isFwUpdating = true;
    leds.setLeds(setting(LedSetting::SECTION_SURROUND, LedSetting::MODE_BREATHE, Qt::red), false);
    leds.onSyncLedStatus();
    KdSdk::LedControl control;
    leds.setSingleButtonLed(3, control);
    leds.setClosingLeds();
    QCOMPARE(tasks.size(), 0);
    QCOMPARE(bench.console.journal().size(), 0);
    QVERIFY(buttons->findButton(3)->isNeedRefresh());

    // The request was kept: the first sync after the upgrade sends it.
    isFwUpdating = false;
    leds.onSyncLedStatus();
    // Breathe red goes out as group 6, flash mode 2.
    QCOMPARE(controls(tasks), QStringList { "6/2/255,0,0" });
}

void TestLights::fixedPatterns()
{
    DeviceBench bench;
    KdLedInterface leds(bench.core.data());
    QSignalSpy tasks(&leds, &KdLedInterface::deviceTask);
    // init must succeed before the fixed patterns are sent.
    QVERIFY(leds.init());

    leds.setFwUpdateLeds();
    // Keys: four single lights, constant blue; rings and surround likewise.
    QCOMPARE(keyLights(bench), QStringList({ "3c:0,0,255", "3d:0,0,255", "3f:0,0,255", "3e:0,0,255" }));
    // Only the trace entries after the first four are compared.
    QCOMPARE(bench.trace().mid(4), QStringList({ "q1e", "r1e", "rc0", "re0", "re0" }));
    QCOMPARE(bench.console.reg(0xE1), uchar(0x34));
    QCOMPARE(bench.console.reg(0xE9), uchar(255));

    bench.console.clearJournal();
    // Closing keeps the keys blue, and the register checks below show the lights off and the
    // surround colour cleared. Neither fixed pattern emits a task.
    leds.setClosingLeds();
    QCOMPARE(keyLights(bench), QStringList({ "3c:0,0,255", "3d:0,0,255", "3f:0,0,255", "3e:0,0,255" }));
    QCOMPARE(bench.console.reg(0xC8), uchar(0x00)); // lights off
    QCOMPARE(bench.console.reg(0xE9), uchar(0)); // surround colour cleared when off
    QCOMPARE(tasks.size(), 0);
}

QTEST_MAIN(TestLights)
#include "tst_device_lights.moc"
