// The microphone effect pages, their dialog and the knob panel's quick effect rows: typed
// values and their completion, sliders, Restore, presets, relays and mirrors.
#include "UiTestSupport.h"
#include "profiles/ParserTaskCommand.h"
#include "settings/CommonSettingController.h"
#include "ui/DialogMicAudioEffect.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetKnobInfoCell.h"
#include "ui/WidgetMicCompressor.h"
#include "ui/WidgetMicEcho.h"
#include "ui/WidgetMicEqualizer.h"
#include "ui/WidgetMicNoiseGate.h"
#include "ui/WidgetMicReverb.h"
#include "ui/WidgetMixer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <kd520core/KdCore.h>

using AudioMixer::MicEQ;
using AudioMixer::MicReverb;

namespace {
// Looks up the page's line edit by object name, "ed" plus the token, for example
// "edOpenThreshold". The `template` keyword is needed because `W` is a dependent type and
// findChild is a member template. Qt's findChild returns null when no child has that name.
template <class W> QLineEdit *edit(W *w, const QString &token)
{
    return w->template findChild<QLineEdit *>(QStringLiteral("ed") + token);
}
// Same lookup for the column's slider, named "slider" plus the same token, so an edit and its
// slider are found from one token.
template <class W> QSlider *slider(W *w, const QString &token)
{
    return w->template findChild<QSlider *>(QStringLiteral("slider") + token);
}

// Builds the five factory equaliser presets, 0 to 4, in order. Each record is stamped with the
// same enable flag and preset number, so tests can mimic a stored list where every record carries
// the current preset.
QList<MicEQ> eqPresets(bool enable, int presetId)
{
    QList<MicEQ> list;
    for (int i = 0; i < 5; ++i) {
        MicEQ eq = WidgetMicEqualizer::factoryPreset(i);
        eq.enable = enable;
        eq.presetId = presetId;
        list << eq;
    }
    return list;
}

// Reverb counterpart of eqPresets: the four factory presets, 0 to 3, each stamped with the same
// enable flag and preset number.
QList<MicReverb> reverbPresets(bool enable, int presetId)
{
    QList<MicReverb> list;
    for (int i = 0; i < 4; ++i) {
        MicReverb r = WidgetMicReverb::factoryPreset(i);
        r.enable = enable;
        r.presetId = presetId;
        list << r;
    }
    return list;
}

// Collects each band's current gain in band order, so one QList comparison checks a whole
// eight-band curve.
QList<int> bandsOf(const MicEQ &eq)
{
    QList<int> out;
    for (const auto &band : eq.bands)
        out << band.current;
    return out;
}

// A loaded record for the dialog and the knob panel: noise gate, compressor and echo switched on,
// the reverb list on preset 0 and every equaliser record marked preset 1.
AudioMixer::MicCoreData coreData()
{
    AudioMixer::MicCoreData data;
    data.noiseGate.enable = true;
    data.compressor.enable = true;
    data.echo.enable = true;
    data.reverbs = reverbPresets(true, 0);
    data.eqs = eqPresets(true, 1);
    for (auto &eq : data.eqs)
        eq.presetId = 1; // the stored current preset: Brighter & Bassy, 5 2 1 0 0 3 5 7
    return data;
}
} // namespace

// Qt Test object: each private slot is one test, and a slot ending in _data supplies the rows for
// the test of the same name. initTestCase runs once before any test.
class TestMicEffects : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AudioMixer::registerMetaTypes(); }
    void editRules_data();
    void editRules();
    void validatorRefusesLetters();
    void sliderDragSendsEachValue();
    void switchAndEnabledState();
    void setupAndMirrorsSendNothing();
    void compressorRestoreAndClamps();
    void echoRestoreAndClamps();
    void equaliserPresets();
    void reverbPresetsAndRoomSize();
    void damagedPresetListsMeanCustom();
    void dialogRelaysAndTabs();
    void dialogMovesByItsTitleBar();
    void quickRowsFromBands();
    void quickRowsReportAndMirror();
    void quickChangesBeforeTheFirstLoadAreIgnored();
    void panelDeletesItsDialog();
    void quickEqualiserPercentSurvivesTheRoundTrip_data();
    void quickEqualiserPercentSurvivesTheRoundTrip();
    void closeComesBackOnceAnEditIsRefilled_data();
    void closeComesBackOnceAnEditIsRefilled();
    void presetListsAreDark_data();
    void presetListsAreDark();
    void knobPanelSlidersKeepTheirSidePadding();
    void pageRangesAreWhatTheConsoleTakes_data();
    void pageRangesAreWhatTheConsoleTakes();
    void titleBarButtonOpensTheDialog();

private:
    // Built with the test object, so it lives across every test function.
    UiTestHome m_home;
};

// Each row types one text into a noise-gate edit and states the text left in the edit, the codes
// the page reports and the parameter's value afterwards.
void TestMicEffects::editRules_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // the edit's text afterwards
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("value"); // the parameter afterwards

    // A usable text makes the page report the whole record under 1052, followed by code 0 carrying
    // true.
    const QList<int> applied { 1052, 0 };
    // A text that cannot be used yet reports only code 0, carrying false, and the parameter keeps
    // its value.
    const QList<int> invalid { 0 };
    // Open threshold: signed, -70 to 0 (starts at -26).
    QTest::newRow("lone minus") << "OpenThreshold"
                                << "-"
                                << "-" << invalid << -26;
    QTest::newRow("minus 45") << "OpenThreshold"
                              << "-45"
                              << "-45" << applied << -45;
    // Completion clamps to the range: 5 is above the top, so the edit is refilled with 0.
    QTest::newRow("5 above the top") << "OpenThreshold"
                                     << "5"
                                     << "0" << applied << 0;
    // A redundant zero collapses: "00" is shown as "0".
    QTest::newRow("00") << "OpenThreshold"
                        << "00"
                        << "0" << applied << 0;
    // On the signed range a lone "+" counts as 0, which is inside -70..0, so it is applied.
    QTest::newRow("plus") << "OpenThreshold"
                          << "+"
                          << "0" << applied << 0;
    // "-0" is normalised to "0".
    QTest::newRow("minus 0") << "OpenThreshold"
                             << "-0"
                             << "0" << applied << 0;
    // An empty edit stays empty and is not applied; the threshold keeps its starting -26.
    QTest::newRow("empty") << "OpenThreshold"
                           << ""
                           << "" << invalid << -26;
    // -99 is below the bottom, so it becomes -70.
    QTest::newRow("below the bottom") << "OpenThreshold"
                                      << "-99"
                                      << "-70" << applied << -70;
    // Hold time: unsigned, 10 to 200: "00", "+" and small numbers become the minimum.
    QTest::newRow("hold 5") << "HoldTime"
                            << "5"
                            << "10" << applied << 10;
    // On the unsigned 10..200 range "00" reads as 0, below the minimum, so it is raised to 10.
    QTest::newRow("hold 00") << "HoldTime"
                             << "00"
                             << "10" << applied << 10;
    // "+" also reads as 0 here and so becomes the minimum, 10.
    QTest::newRow("hold plus") << "HoldTime"
                               << "+"
                               << "10" << applied << 10;
    // An in-range value is kept exactly as typed.
    QTest::newRow("hold 150") << "HoldTime"
                              << "150"
                              << "150" << applied << 150;
    // Empty attack time: not applied, so the attack keeps the 20 it starts with.
    QTest::newRow("attack empty") << "AttackTime"
                                  << ""
                                  << "" << invalid << 20;
}

// Runs one editRules row on a fresh, enabled noise-gate page. The recorder is attached after
// setup, so only the typing's reports are counted.
void TestMicEffects::editRules()
{
    QFETCH(QString, token);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QList<int>, codes);
    QFETCH(int, value);
    // Repeated here so the test can tell an applied row from an unusable one.
    const QList<int> applied { 1052, 0 };
    WidgetMicNoiseGate page;
    AudioMixer::MicNoiseGate record;
    record.enable = true;
    page.setupNoiseGate(record);
    EventRecorder<WidgetMicEffectPage> log(&page);
    edit(&page, token)->setText(typed);
    QCOMPARE(log.codes(), codes);
    QCOMPARE(edit(&page, token)->text(), shown);
    const auto &r = page.record();
    // Chooses the record field that belongs to the token; any token other than the two named falls
    // through to the attack time.
    const int now = token == "OpenThreshold" ? r.openThreshold.current
        : token == "HoldTime"                ? r.holdTime.current
                                             : r.attackTime.current;
    QCOMPARE(now, value);
    // The close threshold follows the open threshold at 6 below: typing -45 gives -51. When
    // nothing is applied it keeps -32, which is 6 below the starting -26.
    if (token == "OpenThreshold")
        QCOMPARE(r.closeThreshold.current, codes == applied ? value - 6 : -32);
    // Only an applied text moves the slider. The first 1052 must carry both thresholds as the
    // record now holds them, and the page itself is the sender.
    if (codes == applied) {
        QCOMPARE(slider(&page, token)->value(), value);
        const auto sent = log.ofCode(1052).first().value.value<AudioMixer::MicNoiseGate>();
        QCOMPARE(sent.openThreshold.current, r.openThreshold.current);
        QCOMPARE(sent.closeThreshold.current, r.closeThreshold.current);
        QCOMPARE(log.ofCode(0).last().value.toBool(), true);
        QCOMPARE(log.events.first().sender, static_cast<QObject *>(&page));
    } else {
        QCOMPARE(log.ofCode(0).first().value.toBool(), false);
    }
}

// keyClicks types "x" and then "7" one key at a time. The validator refuses the letter, so only
// "7" reaches the text, the record and the report.
void TestMicEffects::validatorRefusesLetters()
{
    WidgetMicCompressor page;
    AudioMixer::MicCompressor record;
    record.enable = true;
    page.setupCompressor(record);
    QLineEdit *gain = edit(&page, "OutputGain");
    // Cleared before the recorder is attached, so clearing's own reports are not logged.
    gain->clear();
    EventRecorder<WidgetMicEffectPage> log(&page);
    QTest::keyClicks(gain, "x7");
    QCOMPARE(gain->text(), QString("7"));
    QCOMPARE(page.record().outputGain.current, 7);
    QCOMPARE(log.codes(), QList<int>({ 1055, 0 }));
}

// A drag reports every step it passes, not just the release, and the scale's top label is shown
// only while the slider is held. The signals are emitted directly to stand for a mouse press and
// release.
void TestMicEffects::sliderDragSendsEachValue()
{
    WidgetMicNoiseGate page;
    page.setupNoiseGate(AudioMixer::MicNoiseGate());
    EventRecorder<WidgetMicEffectPage> log(&page);
    QSlider *s = slider(&page, "OpenThreshold");
    QLabel *top = page.findChild<QLabel *>("lblOpenThresholdMax");
    QVERIFY(top->isHidden());
    emit s->sliderPressed();
    QVERIFY(!top->isHidden());
    // From the default -26, three single steps down give -27, -28 and -29. A slider move reports
    // no code 0, unlike typing.
    for (int i = 0; i < 3; ++i)
        s->triggerAction(QAbstractSlider::SliderSingleStepSub);
    emit s->sliderReleased();
    QVERIFY(top->isHidden());
    QCOMPARE(log.codes(), QList<int>({ 1052, 1052, 1052 }));
    QList<int> opens;
    for (const auto &e : log.events)
        opens << e.value.value<AudioMixer::MicNoiseGate>().openThreshold.current;
    QCOMPARE(opens, QList<int>({ -27, -28, -29 }));
    // The close threshold trails the last open value by 6: -29 gives -35.
    QCOMPARE(log.events.last().value.value<AudioMixer::MicNoiseGate>().closeThreshold.current, -35);
    QCOMPARE(edit(&page, "OpenThreshold")->text(), QString("-29"));
}

// The echo switch reports the whole record under 1056 with enable cleared. Switching off disables
// sliders, edits and Restore but never the switch itself. The enable mirror re-enables the page
// without reporting anything.
void TestMicEffects::switchAndEnabledState()
{
    WidgetMicEcho page;
    AudioMixer::MicEcho record;
    record.enable = true;
    // Gives the secondary level a current value of -48, so the report can show it is passed along
    // untouched.
    record.secondLevel = { -96, 0, -48, -48 };
    page.setupEcho(record);
    EventRecorder<WidgetMicEffectPage> log(&page);
    page.switchBox()->click();
    QCOMPARE(log.codes(), QList<int>({ 1056 }));
    const auto sent = log.events.first().value.value<AudioMixer::MicEcho>();
    QCOMPARE(sent.enable, false);
    QCOMPARE(sent.level.current, -12);
    QCOMPARE(sent.secondLevel.current, -48); // carried unchanged
    QVERIFY(!slider(&page, "Level")->isEnabled());
    QVERIFY(!edit(&page, "Delay")->isEnabled());
    QVERIFY(!page.restoreButton()->isEnabled());
    QVERIFY(page.switchBox()->isEnabled());
    // A mirror call: the controls come back on, but the event count stays at one.
    page.updateEchoEnable(true);
    QVERIFY(slider(&page, "Level")->isEnabled());
    QCOMPARE(log.events.size(), 1);
    // The dry-gain column shows the record's field and reports nothing.
    QCOMPARE(edit(&page, "DryGain")->text(), QString("-48"));
    // Moving the dry-gain slider reports nothing; the count is still one.
    slider(&page, "DryGain")->setValue(10);
    QCOMPARE(log.events.size(), 1);
}

// The recorder is attached before setup here, so setup and the update mirrors are proved silent. A
// later user change still carries what the mirrors set.
void TestMicEffects::setupAndMirrorsSendNothing()
{
    WidgetMicCompressor page;
    EventRecorder<WidgetMicEffectPage> log(&page);
    AudioMixer::MicCompressor record;
    record.threshold.current = -18.5;
    page.setupCompressor(record);
    // The slider holds whole numbers and shows -18, while the edit keeps the record's -18.5.
    QCOMPARE(slider(&page, "Threshold")->value(), -18);
    QCOMPARE(edit(&page, "Threshold")->text(), QString("-18.5"));
    page.updateCompressorThreshold(-10);
    page.updateCompressorEnable(false);
    QVERIFY(log.events.isEmpty());
    QCOMPARE(edit(&page, "Threshold")->text(), QString("-10"));
    page.updateCompressorEnable(true);
    // The first real change reports the mirrored threshold, -10, together with the new ratio of
    // 40.
    slider(&page, "Ratio")->setValue(40);
    QCOMPARE(log.codes(), QList<int>({ 1055 }));
    QCOMPARE(log.events.first().value.value<AudioMixer::MicCompressor>().threshold.current, -10.0);
    QCOMPARE(log.events.first().value.value<AudioMixer::MicCompressor>().ratio.current, 40.0);

    // The noise gate's threshold mirror is the one that reports, even for the value it holds.
    WidgetMicNoiseGate gate;
    gate.setupNoiseGate(AudioMixer::MicNoiseGate());
    EventRecorder<WidgetMicEffectPage> gateLog(&gate);
    // Unlike the compressor's mirrors, this one reports 1052 on every call, even when the value is
    // unchanged. The close threshold follows at -36.
    gate.updateNoiseGateOpenThreshold(-30);
    gate.updateNoiseGateOpenThreshold(-30);
    QCOMPARE(gateLog.codes(), QList<int>({ 1052, 1052 }));
    QCOMPARE(gateLog.events.first().value.value<AudioMixer::MicNoiseGate>().closeThreshold.current, -36);
    QCOMPARE(slider(&gate, "OpenThreshold")->value(), -30);
}

// Restore reports under its own code, 1054 rather than the 1055 used for edits. It keeps the
// switch on and refills every edit and slider with the page's restore values.
void TestMicEffects::compressorRestoreAndClamps()
{
    WidgetMicCompressor page;
    AudioMixer::MicCompressor record;
    record.enable = true;
    record.threshold.current = -25;
    record.ratio.current = 70;
    record.attackTime.current = 100;
    record.releaseTime.current = 150;
    record.outputGain.current = 9;
    page.setupCompressor(record);
    EventRecorder<WidgetMicEffectPage> log(&page);
    page.restoreButton()->click();
    QCOMPARE(log.codes(), QList<int>({ 1054 }));
    const auto sent = log.events.first().value.value<AudioMixer::MicCompressor>();
    QCOMPARE(sent.enable, true);
    QCOMPARE(sent.threshold.current, -18.0);
    QCOMPARE(sent.ratio.current, 30.0);
    QCOMPARE(sent.attackTime.current, 6);
    QCOMPARE(sent.releaseTime.current, 60);
    QCOMPARE(sent.outputGain.current, 5);
    QStringList texts;
    for (const char *t : { "Threshold", "Ratio", "AttackTime", "ReleaseTime", "OutputGain" })
        texts << edit(&page, t)->text();
    QCOMPARE(texts, QStringList({ "-18", "30", "6", "60", "5" }));
    QCOMPARE(slider(&page, "OutputGain")->value(), 5);

    // Each edit clamps to its own parameter's range, and keeps working after Restore.
    log.events.clear();
    // Each edit clamps to its own range. Output gain accepts 0, while attack time raises 0 to 1.
    edit(&page, "OutputGain")->setText("0");
    QCOMPARE(page.record().outputGain.current, 0);
    QCOMPARE(edit(&page, "OutputGain")->text(), QString("0"));
    edit(&page, "AttackTime")->setText("0");
    QCOMPARE(edit(&page, "AttackTime")->text(), QString("1"));
    // A threshold of 5 is completed to 0 in both the edit and the record.
    edit(&page, "Threshold")->setText("5");
    QCOMPARE(edit(&page, "Threshold")->text(), QString("0"));
    QCOMPARE(page.record().threshold.current, 0.0);
    // A lone "+" on the ratio becomes 0.
    edit(&page, "Ratio")->setText("+");
    QCOMPARE(edit(&page, "Ratio")->text(), QString("0"));
    edit(&page, "OutputGain")->setText("7");
    QCOMPARE(page.record().outputGain.current, 7);
    // Five edits applied since the clear give five 1055 reports.
    QCOMPARE(log.ofCode(1055).size(), 5);
    // The ratio's scale ends are the form's.
    QCOMPARE(page.findChild<QLabel *>("lblRatioMax")->text(), QString("100"));
}

// The echo time edit keeps one decimal while its slider holds whole numbers. Each edit clamps to
// its range and reports 1058 then code 0; Restore reports 1057 and refills the page.
void TestMicEffects::echoRestoreAndClamps()
{
    WidgetMicEcho page;
    AudioMixer::MicEcho record;
    record.enable = true;
    record.level.current = -40;
    record.time.current = 45.5;
    record.delay.current = 200;
    page.setupEcho(record);
    QCOMPARE(edit(&page, "Time")->text(), QString("45.5"));
    QCOMPARE(slider(&page, "Time")->value(), 45);
    EventRecorder<WidgetMicEffectPage> log(&page);
    // A time of 1 is below the range, so it becomes 2 in both the text and the record.
    edit(&page, "Time")->setText("1");
    QCOMPARE(edit(&page, "Time")->text(), QString("2"));
    QCOMPARE(page.record().time.current, 2.0);
    // A delay of 9 is completed to 81.
    edit(&page, "Delay")->setText("9");
    QCOMPARE(edit(&page, "Delay")->text(), QString("81"));
    // A level of 5 is above the top, so it becomes 0.
    edit(&page, "Level")->setText("5");
    QCOMPARE(edit(&page, "Level")->text(), QString("0"));
    QCOMPARE(log.codes(), QList<int>({ 1058, 0, 1058, 0, 1058, 0 }));
    log.events.clear();
    page.restoreButton()->click();
    QCOMPARE(log.codes(), QList<int>({ 1057 }));
    const auto sent = log.events.first().value.value<AudioMixer::MicEcho>();
    QCOMPARE(sent.level.current, -12);
    QCOMPARE(sent.time.current, 5.0);
    QCOMPARE(sent.delay.current, 150);
    QCOMPARE(edit(&page, "Time")->text(), QString("5"));
    QCOMPARE(slider(&page, "Delay")->value(), 150);
}

// The equaliser keeps edits per preset. A curve edited under preset 2 is still there after a trip
// to preset 3, and every report uses 1064, never 1062.
void TestMicEffects::equaliserPresets()
{
    WidgetMicEqualizer page;
    // The second argument selects which list entry is the current preset, here index 2.
    page.setupEq(eqPresets(true, 2), 2);
    auto *box = page.findChild<QComboBox *>("cbPresets");
    QCOMPARE(box->currentIndex(), 2);
    QCOMPARE(bandsOf(page.record()), QList<int>({ 0, 0, 0, 0, 0, 2, 5, 3 }));
    EventRecorder<WidgetMicEffectPage> log(&page);
    edit(&page, "500Hz")->setText("-5");
    QCOMPARE(log.codes(), QList<int>({ 1064, 0 }));
    box->setCurrentIndex(3); // Mids Boost
    QCOMPARE(log.ofCode(1064).size(), 1); // the choice takes effect from the event loop
    QTRY_COMPARE(log.ofCode(1064).size(), 2);
    QCOMPARE(bandsOf(page.record()), QList<int>({ 0, 0, 1, 2, 2, 0, 0, 0 }));
    box->setCurrentIndex(2);
    QTRY_COMPARE(log.ofCode(1064).size(), 3);
    // Back on preset 2, its curve still holds the -5 typed into the 500 Hz band.
    QCOMPARE(bandsOf(page.record()), QList<int>({ 0, 0, 0, -5, 0, 2, 5, 3 }));
    const auto last = log.ofCode(1064).last().value.value<MicEQ>();
    QCOMPARE(last.presetId, 2);
    QCOMPARE(last.enable, true);
    QVERIFY(log.ofCode(1062).isEmpty());

    // Restore puts the chosen preset back on its factory curve.
    box->setCurrentIndex(1);
    QTRY_COMPARE(log.ofCode(1064).size(), 4);
    // Detunes band 0 so that Restore has something to put back.
    page.columns().at(0)->slider()->setValue(-9);
    log.events.clear();
    page.restoreButton()->click();
    // Restore reports 1063 with preset 1's curve, 5 2 1 0 0 3 5 7, and refills the edits, so the
    // 16 kHz edit shows 7.
    QCOMPARE(log.codes(), QList<int>({ 1063 }));
    QCOMPARE(bandsOf(log.events.first().value.value<MicEQ>()), QList<int>({ 5, 2, 1, 0, 0, 3, 5, 7 }));
    QCOMPARE(edit(&page, "16kHz")->text(), QString("7"));

    // Quick groups move their bands quietly.
    log.events.clear();
    // The group mirrors set the bass group (bands 0 to 2), mid (3 to 5) and treble (6 to 7), and
    // report nothing. A mid of 56 gives 1, a bass of 5 gives -9 and a treble of 100 gives 9.
    page.updateEqMid(56);
    page.updateEqBass(5);
    page.updateEqTreble(100);
    QCOMPARE(bandsOf(page.record()), QList<int>({ -9, -9, -9, 1, 1, 1, 9, 9 }));
    QVERIFY(log.events.isEmpty());
    // groupGain maps a percent to a gain step: 55 is still 0 dB, and 99 is 8, one short of the
    // top.
    QCOMPARE(WidgetMicEqualizer::groupGain(55), 0);
    QCOMPARE(WidgetMicEqualizer::groupGain(99), 8);

    // Off: bands, presets and Restore disabled, the switch not.
    page.updateEqEnable(false);
    QVERIFY(!box->isEnabled());
    QVERIFY(!page.restoreButton()->isEnabled());
    QVERIFY(page.switchBox()->isEnabled());
    QVERIFY(log.events.isEmpty());
}

// Room size is shown with two decimals while its slider counts hundredths. The edit refuses rooms
// below the smallest one, and reverb edits complete "+", "0" and "00" their own way.
void TestMicEffects::reverbPresetsAndRoomSize()
{
    WidgetMicReverb page;
    page.setupReverb(reverbPresets(true, 2), 2);
    auto *box = page.findChild<QComboBox *>("cbPresets");
    EventRecorder<WidgetMicEffectPage> log(&page);
    QCOMPARE(edit(&page, "RoomSize")->text(), QString("20.00"));
    // Below the smallest room the console takes: that room.
    edit(&page, "RoomSize")->setText("1");
    // Typing 1 is completed to 12.15, which is also the slider's minimum of 1215.
    QCOMPARE(edit(&page, "RoomSize")->text(), QString("12.15"));
    QCOMPARE(slider(&page, "RoomSize")->value(), 1215);
    QCOMPARE(slider(&page, "RoomSize")->minimum(), 1215);
    // 16.15 times 100 lands just below 1615 in binary. The whole-number slider therefore shows
    // 1614, while the record holds the product itself.
    edit(&page, "RoomSize")->setText("16.15");
    QCOMPARE(slider(&page, "RoomSize")->value(), 1614);
    QCOMPARE(page.record().roomSize.current, 16.15 * 100);
    slider(&page, "RoomSize")->setValue(1850);
    QCOMPARE(edit(&page, "RoomSize")->text(), QString("18.50"));
    QCOMPARE(page.record().roomSize.current, 1850.0);
    edit(&page, "Damp")->setText("+");
    QCOMPARE(edit(&page, "Damp")->text(), QString("0"));
    // Unlike the noise gate's edits, the damp edit leaves "00" as it was typed.
    edit(&page, "Damp")->setText("00");
    QCOMPARE(edit(&page, "Damp")->text(), QString("00"));
    edit(&page, "Damp")->setText("33");
    // A reverb time of 0 becomes 1.
    edit(&page, "Time")->setText("0");
    QCOMPARE(edit(&page, "Time")->text(), QString("1"));

    // The edited Medium Space survives a trip to Small Space.
    box->setCurrentIndex(1);
    QTRY_COMPARE(page.presetIndex(), 1);
    QCOMPARE(page.record().damp.current, 100.0);
    log.events.clear();
    box->setCurrentIndex(2);
    QTRY_COMPARE(log.ofCode(1061).size(), 1);
    QCOMPARE(log.codes(), QList<int>({ 1061 }));
    QCOMPARE(page.record().damp.current, 33.0);
    QCOMPARE(log.events.first().value.value<MicReverb>().presetId, 2);

    box->setCurrentIndex(3);
    QTRY_COMPARE(page.presetIndex(), 3);
    log.events.clear();
    // Restore reports 1060 and refills every column with preset 3's values. The level mirror then
    // moves the slider without adding a report.
    page.restoreButton()->click();
    QCOMPARE(log.codes(), QList<int>({ 1060 }));
    QStringList texts;
    for (const char *t : { "Level", "Time", "RoomSize", "Damp", "Deffusion", "Density" })
        texts << edit(&page, t)->text();
    QCOMPARE(texts, QStringList({ "-6", "2", "23.00", "60", "60", "100" }));
    page.updateReverbLevel(-30);
    QCOMPARE(slider(&page, "Level")->value(), -30);
    QCOMPARE(log.events.size(), 1);
}

// A preset number that is out of range, or a list that is too short or empty, falls back to index
// 0 and the first stored record.
void TestMicEffects::damagedPresetListsMeanCustom()
{
    // A preset number outside the list, or a list cut short, must neither crash nor pick a
    // record that is not there.
    WidgetMicEqualizer eq;
    QList<MicEQ> three = eqPresets(true, 9).mid(0, 3);
    three[0].bands[0].current = 4;
    eq.setupEq(three, 9);
    QCOMPARE(eq.presetIndex(), 0);
    QCOMPARE(eq.record().bands[0].current, 4);
    EventRecorder<WidgetMicEffectPage> log(&eq);
    // Index 4 is beyond the three stored records, so the page takes the factory curve for that
    // index, 6 2 1 0 0 0 0 0, and reports it.
    eq.findChild<QComboBox *>("cbPresets")->setCurrentIndex(4);
    QTRY_COMPARE(log.ofCode(1064).size(), 1);
    QCOMPARE(bandsOf(eq.record()), QList<int>({ 6, 2, 1, 0, 0, 0, 0, 0 }));
    WidgetMicEqualizer empty;
    empty.setupEq({}, -1);
    QCOMPARE(empty.presetIndex(), 0);

    WidgetMicReverb reverb;
    reverb.setupReverb(reverbPresets(true, 7).mid(0, 1), 7);
    QCOMPARE(reverb.presetIndex(), 0);
    // With one stored record and preset 7, the page uses that record, whose room size is 1215.
    QCOMPARE(reverb.record().roomSize.current, 1215.0);

    DialogMicAudioEffect dialog;
    AudioMixer::MicCoreData data;
    data.eqs = eqPresets(true, 12);
    data.reverbs = reverbPresets(false, -3);
    // Out-of-range numbers arriving through the dialog, 12 and -3, also select index 0 on both
    // pages.
    dialog.setupMicCoreData(data);
    QCOMPARE(dialog.equalizerPage()->presetIndex(), 0);
    QCOMPARE(dialog.reverbPage()->presetIndex(), 0);
}

// The dialog passes each page's report on with itself as the sender. It passes on no code-0
// events; an empty edit instead disables Close until the edit is filled again.
void TestMicEffects::dialogRelaysAndTabs()
{
    DialogMicAudioEffect dialog;
    dialog.setupMicCoreData(coreData());
    EventRecorder<DialogMicAudioEffect> log(&dialog);
    slider(dialog.noiseGatePage(), "AttackTime")->setValue(5);
    QCOMPARE(log.codes(), QList<int>({ 1052 }));
    QCOMPARE(log.events.first().sender, static_cast<QObject *>(&dialog));
    QCOMPARE(log.events.first().value.value<AudioMixer::MicNoiseGate>().attackTime.current, 5);

    edit(dialog.echoPage(), "Level")->setText("");
    QVERIFY(!dialog.closeButton()->isEnabled());
    edit(dialog.echoPage(), "Level")->setText("-20");
    QVERIFY(dialog.closeButton()->isEnabled());
    QCOMPARE(log.codes(), QList<int>({ 1052, 1058 }));

    dialog.show();
    QVERIFY(dialog.noiseGatePage()->isVisible());
    // Choosing a page checks its tab button, unchecks the others and shows only that page.
    dialog.setMicCorePage(AudioMixer::MIC_CORE_ECHO);
    QVERIFY(dialog.findChild<QPushButton *>("btnEcho")->isChecked());
    QVERIFY(!dialog.findChild<QPushButton *>("btnNoiseGate")->isChecked());
    QVERIFY(dialog.echoPage()->isVisible());
    QVERIFY(!dialog.noiseGatePage()->isVisible());
    // Index 5 is past the last of the five pages, so every page is hidden.
    dialog.onMicCoreClicked(5);
    for (int i = 0; i < 5; ++i)
        QVERIFY(!dialog.page(i)->isVisible());

    // Close ends a run and only hides the dialog.
    ModalRunner::ScopedDialogAnswerer answer(
        [](QDialog *d) { static_cast<DialogMicAudioEffect *>(d)->closeButton()->click(); });
    // The answerer clicks Close while the dialog runs. Afterwards the dialog is hidden, but its
    // pages still hold -20.
    ModalRunner::exec(&dialog);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.echoPage()->record().level.current, -20);
}

// Dragging from the title bar moves the dialog by the pointer's travel. A press at (50, 20) moved
// to (80, 30) shifts it by (30, 10), from (100, 100) to (130, 110).
void TestMicEffects::dialogMovesByItsTitleBar()
{
    DialogMicAudioEffect dialog;
    dialog.show();
    dialog.move(100, 100);
    // Waits until the window system has applied the move before the drag starts.
    QTRY_COMPARE(dialog.pos(), QPoint(100, 100));
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(50, 20));
    // The move carries no triggering button, but the left button is held, as in a real drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(80, 30));
    QCOMPARE(dialog.pos(), QPoint(130, 110));
    // Below the title bar a press arms nothing.
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(50, 60));
    QMouseEvent below(QEvent::MouseMove, QPointF(90, 90), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &below);
    QCOMPARE(dialog.pos(), QPoint(130, 110));
}

// With coreData's bands 5 2 1 | 0 0 3 | 5 7, the panel derives each group's percent from its mean
// gain, and the slider shows the same percent as the label.
void TestMicEffects::quickRowsFromBands()
{
    WidgetKnobInfoCell panel;
    panel.setupMicCoreData(coreData());
    const auto value = [&panel](const char *name) { return panel.findChild<QLabel *>(name)->text().toInt(); };
    // The smallest percent of each group's mean gain (2.7, 1 and 6 dB): 65, 56 and 84, which
    // give 2, 1 and 6 dB back.
    QCOMPARE(value("lblEQBassValue"), 65);
    QCOMPARE(value("lblEQMidValue"), 56);
    QCOMPARE(value("lblEQTrebleValue"), 84);
    QCOMPARE(panel.findChild<QSlider *>("sliderEQBass")->value(), 65);
    MicEQ flat;
    // A flat curve sits at 50, all bands at 9 give 100 and all bands at -9 give 0.
    QCOMPARE(WidgetKnobInfoCell::eqPercent(flat, 0, 3), 50);
    for (auto &band : flat.bands)
        band.current = 9;
    QCOMPARE(WidgetKnobInfoCell::eqPercent(flat, 6, 8), 100);
    for (auto &band : flat.bands)
        band.current = -9;
    QCOMPARE(WidgetKnobInfoCell::eqPercent(flat, 3, 6), 0);
}

// The panel and the dialog keep one shared state. Quick rows report and update the dialog's pages,
// while the dialog's reports update the rows and are passed on with the panel as sender.
void TestMicEffects::quickRowsReportAndMirror()
{
    WidgetKnobInfoCell panel;
    AudioMixer::MicCoreData data = coreData();
    for (auto &eq : data.eqs)
        eq.presetId = 0; // Custom, flat: every group at 50
    panel.setupMicCoreData(data);
    DialogMicAudioEffect *dialog = panel.effectDialog();
    QVERIFY(dialog);
    EventRecorder<WidgetKnobInfoCell> log(&panel);

    // Bass 64: bands 0 to 2 at 2 dB, one 1064 for the preset in use; the page follows quietly.
    panel.findChild<QSlider *>("sliderEQBass")->setValue(64);
    QCOMPARE(log.codes(), QList<int>({ 1064 }));
    // The report carries the preset in use, 0, with only the bass bands moved.
    const auto eq = log.events.first().value.value<MicEQ>();
    QCOMPARE(bandsOf(eq), QList<int>({ 2, 2, 2, 0, 0, 0, 0, 0 }));
    QCOMPARE(eq.presetId, 0);
    QCOMPARE(bandsOf(dialog->equalizerPage()->record()), bandsOf(eq));

    // The noise-gate slider leaves its report to the page, which comes back through the dialog.
    log.events.clear();
    panel.findChild<QSlider *>("sliderNoiseGate")->setValue(-40);
    QCOMPARE(log.codes(), QList<int>({ 1052 }));
    QCOMPARE(log.events.first().sender, static_cast<QObject *>(&panel));
    QCOMPARE(log.events.first().value.value<AudioMixer::MicNoiseGate>().closeThreshold.current, -46);

    // Switch off: the row dims but its switch stays usable.
    log.events.clear();
    // Switching reverb off reports 1059 and disables the row's slider and label, and the dialog's
    // reverb columns as well.
    panel.findChild<QCheckBox *>("ckbReverb")->click();
    QCOMPARE(log.codes(), QList<int>({ 1059 }));
    QCOMPARE(log.events.first().value.value<MicReverb>().enable, false);
    QVERIFY(!panel.findChild<QSlider *>("sliderReverb")->isEnabled());
    QVERIFY(!panel.findChild<QLabel *>("lblReverbValue")->isEnabled());
    QVERIFY(panel.findChild<QCheckBox *>("ckbReverb")->isEnabled());
    QVERIFY(!dialog->reverbPage()->columns().first()->slider()->isEnabled());

    // Every code the dialog reports is mirrored and passed on with the panel as sender.
    log.events.clear();
    // Typing passes on only 1055, no code 0. Together with the threshold slider that makes two
    // 1055 reports, and the DRC row follows the threshold to -7.
    edit(dialog->compressorPage(), "Ratio")->setText("55");
    slider(dialog->compressorPage(), "Threshold")->setValue(-7);
    QCOMPARE(panel.findChild<QSlider *>("sliderDRC")->value(), -7);
    QCOMPARE(panel.findChild<QLabel *>("lblDRCValue")->text(), QString("-7"));
    dialog->echoPage()->switchBox()->click();
    QVERIFY(!panel.findChild<QCheckBox *>("ckbEcho")->isChecked());
    QVERIFY(!panel.findChild<QSlider *>("sliderEcho")->isEnabled());
    // Choosing preset 4 reaches the panel from the event loop. Its bass bands 6, 2 and 1 average 3
    // dB, shown as 67.
    dialog->equalizerPage()->findChild<QComboBox *>("cbPresets")->setCurrentIndex(4);
    QTRY_VERIFY(log.codes().contains(1064));
    QCOMPARE(panel.findChild<QLabel *>("lblEQBassValue")->text(), QString("67")); // 6 2 1
    QCOMPARE(log.codes(), QList<int>({ 1055, 1055, 1056, 1064 }));
    for (const auto &e : log.events)
        QCOMPARE(e.sender, static_cast<QObject *>(&panel));
    // A quick change afterwards carries what the dialog changed.
    log.events.clear();
    // The panel's compressor record has taken the dialog's ratio of 55, so a quick change sends it
    // along.
    panel.findChild<QSlider *>("sliderDRC")->setValue(-12);
    QCOMPARE(log.events.first().value.value<AudioMixer::MicCompressor>().ratio.current, 55.0);
    // A code of no effect is passed on unchanged.
    panel.eventReceived(dialog, 1234, 5);
    QCOMPARE(log.events.last().code, 1234);

    // A second load reloads the rows and leaves the dialog's pages as they are.
    panel.setupMicCoreData(coreData());
    QCOMPARE(panel.effectDialog(), dialog);
    QCOMPARE(dialog->equalizerPage()->presetIndex(), 4);
}

void TestMicEffects::quickChangesBeforeTheFirstLoadAreIgnored()
{
    // Before the stored settings arrive the panel holds no real record: nothing may be
    // reported that would overwrite them.
    WidgetKnobInfoCell panel;
    EventRecorder<WidgetKnobInfoCell> log(&panel);
    // None of these changes produces a report, and no dialog exists yet.
    panel.findChild<QSlider *>("sliderNoiseGate")->setValue(20);
    panel.findChild<QSlider *>("sliderEQMid")->setValue(80);
    panel.findChild<QCheckBox *>("ckbDRC")->click();
    QVERIFY(log.events.isEmpty());
    // The DRC box ends up checked even though nothing was reported.
    QVERIFY(panel.findChild<QCheckBox *>("ckbDRC")->isChecked());
    QVERIFY(!panel.effectDialog());
    // Must simply return, because there is no dialog to open.
    panel.showMicAudioEffect(); // nothing to show yet
}

void TestMicEffects::panelDeletesItsDialog()
{
    // A QPointer becomes null once its object is destroyed, so it shows whether the panel deleted
    // the dialog when it went out of scope.
    QPointer<DialogMicAudioEffect> dialog;
    {
        WidgetKnobInfoCell panel;
        panel.setupMicCoreData(coreData());
        dialog = panel.effectDialog();
        QVERIFY(dialog);
        // The row button opens the dialog on its page.
        ModalRunner::ScopedDialogAnswerer answer([](QDialog *d) { d->done(0); });
        panel.findChild<QPushButton *>("btnReverb")->click();
        // isVisibleTo is used because the dialog was hidden again once its run ended. It shows
        // that the reverb page is the one selected inside it.
        QVERIFY(dialog->reverbPage()->isVisibleTo(dialog));
        QVERIFY(dialog->findChild<QPushButton *>("btnReverb")->isChecked());
    }
    QVERIFY(dialog.isNull());
}

// Each row sets the bass slider to a percent. It states the percent snapped to the first percent
// of that gain step, and the gain in dB that is sent. For example, 62 to 66 are all the 2 dB step,
// shown as 62.
void TestMicEffects::quickEqualiserPercentSurvivesTheRoundTrip_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("gain");
    QTest::newRow("bottom") << 0 << 0 << -9;
    QTest::newRow("still the bottom step") << 5 << 0 << -9;
    QTest::newRow("next step") << 6 << 6 << -8;
    QTest::newRow("middle step") << 53 << 50 << 0;
    QTest::newRow("64 is the 2 dB step") << 64 << 62 << 2;
    QTest::newRow("first percent of a step") << 62 << 62 << 2;
    QTest::newRow("last percent of a step") << 66 << 62 << 2;
    QTest::newRow("below the top") << 99 << 95 << 8;
    QTest::newRow("top") << 100 << 100 << 9;
}

void TestMicEffects::quickEqualiserPercentSurvivesTheRoundTrip()
{
    // What the Bass group shows once set is what it shows when the stored bands are loaded
    // again (after a restart), and it is the percent of the gain the console plays.
    QFETCH(int, set);
    QFETCH(int, shown);
    QFETCH(int, gain);
    // All records are marked preset 0, so the bass change is reported in record 0. The stored list
    // is then rebuilt from that report.
    AudioMixer::MicCoreData data = coreData();
    for (auto &eq : data.eqs)
        eq.presetId = 0;
    WidgetKnobInfoCell panel;
    panel.setupMicCoreData(data);
    EventRecorder<WidgetKnobInfoCell> log(&panel);
    panel.findChild<QSlider *>("sliderEQBass")->setValue(set);
    QCOMPARE(log.ofCode(1064).size(), 1);
    const MicEQ sent = log.ofCode(1064).first().value.value<MicEQ>();
    QCOMPARE(bandsOf(sent).mid(0, 3), QList<int>({ gain, gain, gain }));
    QCOMPARE(panel.findChild<QLabel *>("lblEQBassValue")->text().toInt(), shown);
    // The slider snaps back to the step's first percent, so 64 is shown as 62.
    QCOMPARE(panel.findChild<QSlider *>("sliderEQBass")->value(), shown);

    // Loaded again from what was stored.
    data.eqs[0] = sent;
    WidgetKnobInfoCell restarted;
    restarted.setupMicCoreData(data);
    QCOMPARE(restarted.findChild<QLabel *>("lblEQBassValue")->text().toInt(), shown);
    QCOMPARE(restarted.findChild<QSlider *>("sliderEQBass")->value(), shown);
    // The shown percent maps back to the same gain, so a second round trip changes nothing.
    QCOMPARE(WidgetKnobInfoCell::eqGroupGain(shown), gain);
}

void TestMicEffects::closeComesBackOnceAnEditIsRefilled_data()
{
    QTest::addColumn<QString>("refill");
    QTest::newRow("the slider moved") << "slider";
    QTest::newRow("Restore") << "restore";
    QTest::newRow("the quick row's mirror") << "mirror";
    QTest::newRow("a usable text typed") << "typed";
}

// Empties the echo level edit, which disables Close, then refills it one of four ways. Each way
// must put text back in the edit and re-enable Close.
void TestMicEffects::closeComesBackOnceAnEditIsRefilled()
{
    QFETCH(QString, refill);
    WidgetKnobInfoCell panel;
    panel.setupMicCoreData(coreData());
    DialogMicAudioEffect *dialog = panel.effectDialog();
    QVERIFY(dialog);
    QLineEdit *level = edit(dialog->echoPage(), "Level");
    level->setText("");
    QVERIFY(!dialog->closeButton()->isEnabled());
    if (refill == "slider")
        slider(dialog->echoPage(), "Level")->setValue(-33);
    else if (refill == "restore")
        dialog->echoPage()->restoreButton()->click();
    else if (refill == "mirror")
        panel.findChild<QSlider *>("sliderEcho")->setValue(-33);
    else
        level->setText("-33");
    QVERIFY(!level->text().isEmpty());
    QVERIFY(dialog->closeButton()->isEnabled());
}

void TestMicEffects::presetListsAreDark_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("equaliser") << int(AudioMixer::MIC_CORE_EQUALIZER);
    QTest::newRow("reverb") << int(AudioMixer::MIC_CORE_REVERB);
}

void TestMicEffects::presetListsAreDark()
{
    // The pop-up list: dark rows, the chosen one orange on a lighter grey, never the
    // platform's light list with its blue highlight.
    QFETCH(int, page);
    // Shows the chosen page's preset list as a pop-up and samples the background 2 pixels inside
    // the left edge of the current row and of another row.
    DialogMicAudioEffect dialog;
    dialog.setupMicCoreData(coreData());
    dialog.setMicCorePage(AudioMixer::MicCoreType(page));
    dialog.show();
    // Waits until the window is on screen, so the grab below captures painted pixels.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *box = dialog.page(page)->findChild<QComboBox *>("cbPresets");
    QVERIFY(box);
    box->showPopup();
    QAbstractItemView *view = box->view();
    QTRY_VERIFY(view->isVisible());
    const QImage shot = view->grab().toImage();
    const QRect current = view->visualRect(box->model()->index(box->currentIndex(), 0));
    // If the current row is 0, row 1 is used for the other colour.
    const QRect other = view->visualRect(box->model()->index(box->currentIndex() == 0 ? 1 : 0, 0));
    const QColor currentColour = shot.pixelColor(current.left() + 2, current.center().y());
    const QColor otherColour = shot.pixelColor(other.left() + 2, other.center().y());
    box->hidePopup();
    QCOMPARE(otherColour, QColor(30, 30, 30));
    QCOMPARE(currentColour, QColor(41, 41, 41));
}

// Sets each slider to its maximum and scans the middle pixel row from the left for the first exact
// orange pixel; it must be at x = 11. If no orange pixel is found, first stays -1 and the
// comparison fails.
void TestMicEffects::knobPanelSlidersKeepTheirSidePadding()
{
    // 11 pixels each side: at its maximum the slider's orange part starts 11 pixels in.
    WidgetKnobInfoCell panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    for (const char *name : { "sliderVolume", "sliderGain", "sliderEQBass" }) {
        QSlider *s = panel.findChild<QSlider *>(QLatin1String(name));
        QVERIFY2(s, name);
        s->setValue(s->maximum());
        const QImage shot = s->grab().toImage();
        int first = -1;
        for (int x = 0; x < shot.width() && first < 0; ++x) {
            if (shot.pixelColor(x, shot.height() / 2) == QColor(255, 153, 0))
                first = x;
        }
        QCOMPARE(first, 11);
    }
}

void TestMicEffects::pageRangesAreWhatTheConsoleTakes_data()
{
    // Each parameter a page sets: its column, its range as the page offers it after the stored
    // record was loaded, in the console library's units, and the library's accepted range.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("token");
    QTest::addColumn<double>("scale"); // page value x scale = the library's value
    QTest::addColumn<double>("libraryMin");
    QTest::addColumn<double>("libraryMax");
    QTest::addColumn<bool>("whole"); // the page offers the library's whole range

    // Asks the console library for each effect's minimum and maximum. The compressor getters fill
    // two structures plus an output gain; the rows use the second structure for the compressor
    // fields.
    KdSdk::KdCore core;
    KdEffect::NoiseGate gateMin, gateMax;
    core.getNoiseGateMin(gateMin);
    core.getNoiseGateMax(gateMax);
    KdEffect::DynamicRangeCompression firstMin, secondMin, firstMax, secondMax;
    int gainMin = 0, gainMax = 0;
    core.getDRCMin(firstMin, secondMin, gainMin);
    core.getDRCMax(firstMax, secondMax, gainMax);
    KdEffect::Echo echoMin, echoMax;
    core.getEchoMin(echoMin);
    core.getEchoMax(echoMax);
    KdEffect::Reverb reverbMin, reverbMax;
    core.getReverbMin(reverbMin);
    core.getReverbMax(reverbMax);
    KdEffect::Equalizer eqMin, eqMax;
    core.getEQMin(eqMin);
    core.getEQMax(eqMax);

    const int gate = AudioMixer::MIC_CORE_NOISE_GATE, drc = AudioMixer::MIC_CORE_COMPRESSOR,
              echo = AudioMixer::MIC_CORE_ECHO, reverb = AudioMixer::MIC_CORE_REVERB,
              eq = AudioMixer::MIC_CORE_EQUALIZER;
    QTest::newRow("gate open threshold") << gate << "OpenThreshold" << 1.0 << double(gateMin.openThreshold)
                                         << double(gateMax.openThreshold) << false;
    QTest::newRow("gate attack") << gate << "AttackTime" << 1.0 << double(gateMin.attackTime)
                                 << double(gateMax.attackTime) << false;
    QTest::newRow("gate hold") << gate << "HoldTime" << 1.0 << double(gateMin.holdTime) << double(gateMax.holdTime)
                               << false;
    QTest::newRow("gate release") << gate << "ReleaseTime" << 1.0 << double(gateMin.releaseTime)
                                  << double(gateMax.releaseTime) << false;
    QTest::newRow("compressor threshold") << drc << "Threshold" << 1.0 << secondMin.threshold << secondMax.threshold
                                          << false;
    QTest::newRow("compressor ratio") << drc << "Ratio" << 0.01 << secondMin.ratio << secondMax.ratio << false;
    QTest::newRow("compressor attack") << drc << "AttackTime" << 1.0 << double(secondMin.attackTime)
                                       << double(secondMax.attackTime) << false;
    QTest::newRow("compressor release") << drc << "ReleaseTime" << 1.0 << double(secondMin.releaseTime)
                                        << double(secondMax.releaseTime) << false;
    QTest::newRow("compressor output gain") << drc << "OutputGain" << 1.0 << double(gainMin) << double(gainMax)
                                            << false;
    QTest::newRow("echo level") << echo << "Level" << 1.0 << double(echoMin.gain) << double(echoMax.gain) << false;
    QTest::newRow("echo time") << echo << "Time" << 1.0 << echoMin.time << echoMax.time << false;
    QTest::newRow("echo delay") << echo << "Delay" << 1.0 << double(echoMin.delay) << double(echoMax.delay) << false;
    QTest::newRow("reverb level") << reverb << "Level" << 1.0 << double(reverbMin.gain) << double(reverbMax.gain)
                                  << false;
    QTest::newRow("reverb time") << reverb << "Time" << 1.0 << reverbMin.time << reverbMax.time << false;
    // Room size is the only row that must offer the library's whole range, not just stay inside
    // it.
    QTest::newRow("reverb room size") << reverb << "RoomSize" << 0.01 << reverbMin.roomSize << reverbMax.roomSize
                                      << true;
    QTest::newRow("reverb damp") << reverb << "Damp" << 0.01 << reverbMin.damp << reverbMax.damp << false;
    QTest::newRow("reverb diffusion") << reverb << "Deffusion" << 0.01 << reverbMin.diffusion << reverbMax.diffusion
                                      << false;
    QTest::newRow("reverb density") << reverb << "Density" << 0.01 << reverbMin.density << reverbMax.density
                                    << false;
    // The three bands tested share the library's single equaliser gain range.
    for (const char *band : { "50Hz", "1kHz", "16kHz" })
        QTest::newRow(qPrintable(QStringLiteral("equaliser %1").arg(band)))
            << eq << band << 1.0 << double(eqMin.gain) << double(eqMax.gain) << false;
}

// Loads the stored microphone settings into a dialog and finds the column whose slider matches the
// token; if two match, the last one is used. Both slider ends, and the values that out-of-range
// text completes to, must fall inside the library's range once scaled.
void TestMicEffects::pageRangesAreWhatTheConsoleTakes()
{
    QFETCH(int, page);
    QFETCH(QString, token);
    QFETCH(double, scale);
    QFETCH(double, libraryMin);
    QFETCH(double, libraryMax);
    QFETCH(bool, whole);
    QVERIFY(CommonSettingController::getInstance()->init());
    DialogMicAudioEffect dialog;
    dialog.setupMicCoreData(ParserTaskCommand().getMicCoreData(CommonSettingController::getInstance()));
    MicEffectColumn *column = nullptr;
    for (MicEffectColumn *c : qobject_cast<WidgetMicEffectPage *>(dialog.page(page))->columns()) {
        if (c->slider()->objectName() == QStringLiteral("slider") + token)
            column = c;
    }
    QVERIFY(column);
    // The ends of the slider and what the edit completes typed text to, both within the
    // library's range (a hair of binary error allowed on scaled values).
    const double tolerance = 1e-9;
    const double sliderMin = column->slider()->minimum() * scale;
    const double sliderMax = column->slider()->maximum() * scale;
    QVERIFY2(sliderMin >= libraryMin - tolerance, qPrintable(QString::number(sliderMin)));
    QVERIFY2(sliderMax <= libraryMax + tolerance, qPrintable(QString::number(sliderMax)));
    // Typing far beyond both ends forces the edit to complete to its limits, which the slider then
    // shows.
    column->edit()->setText(QStringLiteral("-999999"));
    const double typedLow = column->slider()->value() * scale;
    column->edit()->setText(QStringLiteral("999999"));
    const double typedHigh = column->slider()->value() * scale;
    QVERIFY2(typedLow >= libraryMin - tolerance, qPrintable(QString::number(typedLow)));
    QVERIFY2(typedHigh <= libraryMax + tolerance, qPrintable(QString::number(typedHigh)));
    // For a whole-range column, the slider ends must be the library's bounds rounded inward to
    // whole page units.
    if (whole) {
        QCOMPARE(qRound(sliderMin / scale), qRound(std::ceil(libraryMin / scale - tolerance)));
        QCOMPARE(qRound(sliderMax / scale), qRound(std::floor(libraryMax / scale + tolerance)));
    }
}

// The answerer records every dialog it runs and ends each one with done(0). Exactly one dialog
// must open, and it must be the effect dialog.
void TestMicEffects::titleBarButtonOpensTheDialog()
{
    // The "..." in the microphone panel's title bar opens the effect dialog, as a click on a
    // quick row does.
    WidgetMixer mixer;
    mixer.initUi();
    mixer.setupMicCoreData(coreData());
    auto *button = mixer.findChild<QPushButton *>("btnMicAudioEffect");
    QVERIFY(button);
    QList<QDialog *> opened;
    ModalRunner::ScopedDialogAnswerer answer([&opened](QDialog *d) {
        opened << d;
        d->done(0);
    });
    button->click();
    QCOMPARE(opened.size(), 1);
    QVERIFY(qobject_cast<DialogMicAudioEffect *>(opened.first()));
}

QTEST_MAIN(TestMicEffects)
#include "tst_miceffectpages.moc"
