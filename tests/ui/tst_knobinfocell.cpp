// The knob property panel: what it reports for the user's changes, what it shows quietly,
// and the microphone type changes with their gain conversions and the 48 V confirmation.
#include "UiTestSupport.h"
#include "ui/DialogXLR48VMessage.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetKnobInfoCell.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QtTest>

namespace {
// The third field is 0 only for exactly "mic" and 4 otherwise; the comparison is case-sensitive.
// The volume is 61, which later checks read back.
AudioMixer::PluginAudioMixerSub input(const QString &type)
{
    return { QStringLiteral("mixer-3"), 1, type == QLatin1String("mic") ? 0 : 4, type, QStringLiteral("In"), 61, false,
        false };
}

// Keeps each dispatch's code and value in order and drops the sender. The panel is the
// connection's context, so recording stops when the panel goes.
struct Recorder {
    explicit Recorder(WidgetKnobInfoCell *panel)
    {
        QObject::connect(
            panel, &WidgetKnobInfoCell::eventDidDispatch, panel, [this](QObject *, int code, QVariant value) {
                sent.append({ code, value });
            });
    }
    // Returns just the codes, in the order they were dispatched.
    QList<int> codes() const
    {
        QList<int> out;
        for (const auto &e : sent)
            out.append(e.first);
        return out;
    }
    QList<QPair<int, QVariant>> sent;
};
} // namespace

class TestKnobInfoCell : public QObject {
    Q_OBJECT
private slots:
    void typeDecidesTheLook_data();
    void typeDecidesTheLook();
    void userChangesAreReported();
    void quietUpdates();
    void micTypeChanges_data();
    void micTypeChanges();
    void micTypeFromTheApplicationReportsNothing_data();
    void micTypeFromTheApplicationReportsNothing();
    void gainShownIsTheSlidersValue_data();
    void gainShownIsTheSlidersValue();

private:
    UiTestHome m_home;
};

// Only lowercase "mic" gets the microphone look; "Mic" is treated like any other type.
void TestKnobInfoCell::typeDecidesTheLook_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("mic");
    QTest::newRow("mic") << "mic" << true;
    QTest::newRow("Mic is not the microphone") << "Mic" << false;
    QTest::newRow("game") << "game" << false;
}

void TestKnobInfoCell::typeDecidesTheLook()
{
    QFETCH(QString, type);
    QFETCH(bool, mic);
    WidgetKnobInfoCell panel;
    panel.setupKnobData(input(type), true);
    QCOMPARE(panel.form().lblTypeName->text(), mic ? QStringLiteral("MIC") : QStringLiteral("VOL"));
    // isVisibleTo is used because the panel is never shown, and isVisible would always be false.
    QCOMPARE(panel.form().widgetMicGain->isVisibleTo(&panel), mic);
    QCOMPARE(panel.form().widgetMicCore->isVisibleTo(&panel), mic);
    QCOMPARE(panel.form().ckbMute->styleSheet().contains(QStringLiteral("micmute")), mic);
    QCOMPARE(panel.form().sliderVolume->value(), 61);
}

void TestKnobInfoCell::userChangesAreReported()
{
    WidgetKnobInfoCell panel;
    Recorder events(&panel);
    panel.setupKnobData(input(QStringLiteral("game")), true);
    panel.setupKnobData(input(QStringLiteral("game")), false); // attached once, never twice
    QVERIFY(events.sent.isEmpty());
    // Moving the volume slider to 43 dispatches 505 and then 507. Had setup connected twice, each
    // code would appear twice.
    panel.form().sliderVolume->setValue(43);
    QCOMPARE(events.codes(), (QList<int> { 505, 507 }));
    // Both events carry the same 50-entry list with exactly four entries filled. Index 1 holds 4,
    // the third field of input(), index 15 the new volume 43, index 17 holds 1 and index 18 the
    // mixer id.
    const QVariantList list = events.sent.at(0).second.toList();
    QCOMPARE(list, events.sent.at(1).second.toList());
    QCOMPARE(list.size(), 50);
    int filled = 0;
    for (const QVariant &v : list)
        filled += v.isValid() ? 1 : 0;
    QCOMPARE(filled, 4);
    QCOMPARE(list.at(1).toInt(), 4);
    QCOMPARE(list.at(15).toInt(), 43);
    QCOMPARE(list.at(17).toInt(), 1);
    QCOMPARE(list.at(18).toString(), QStringLiteral("mixer-3"));
    events.sent.clear();
    panel.form().ckbMute->click();
    panel.form().ckbMonitor->click();
    QCOMPARE(events.codes(), (QList<int> { 504, 506 }));
    QCOMPARE(events.sent.at(0).second.toList().at(14).toBool(), true);
    QCOMPARE(events.sent.at(1).second.toList().at(16).toBool(), true);
    // User changes are only reported: the stored knob data still holds the 61 from setup.
    QCOMPARE(panel.getKnobData().volume, 61);
}

// The update calls change the controls without dispatching anything; updateMicMonitor is the one
// exception and dispatches 506.
void TestKnobInfoCell::quietUpdates()
{
    WidgetKnobInfoCell panel;
    panel.setupKnobData(input(QStringLiteral("mic")), true);
    Recorder events(&panel);
    panel.updateKnobVolume(12);
    panel.updateKnobMuted(true);
    // Gain arrives in console units and the slider shows half of it, rounded down: 15 becomes 7.
    panel.updateMicGain(15);
    panel.showMicMonitor(false);
    QVERIFY(events.sent.isEmpty());
    QCOMPARE(panel.form().sliderVolume->value(), 12);
    QVERIFY(panel.form().ckbMute->isChecked());
    QCOMPARE(panel.form().sliderGain->value(), 7);
    QCOMPARE(panel.form().lblGainValue->text(), QStringLiteral("7"));
    // showMicMonitor(false) hides the monitor checkbox.
    QVERIFY(!panel.form().ckbMonitor->isVisibleTo(&panel));
    panel.updateMicMonitor(true);
    QCOMPARE(events.codes(), QList<int> { 506 });
    QVERIFY(panel.form().ckbMonitor->isChecked());
    // A level of 50 gives the level bar a width of 80 and a height of 2; a level of 0 gives width
    // 0.
    panel.updateKnobAudioLevel(50);
    QCOMPARE(panel.form().imgAudioLevel->size(), QSize(80, 2));
    panel.updateKnobAudioLevel(0);
    QCOMPARE(panel.form().imgAudioLevel->width(), 0);
    // Another input shown: its level starts empty, not at the last one shown.
    panel.updateKnobAudioLevel(90);
    panel.setupKnobData(input(QStringLiteral("line")), true);
    QCOMPARE(panel.form().imgAudioLevel->width(), 0);
}

// Types are 0 dynamic, 1 condenser and 2 jack, matching the radio buttons checked below. Switching
// between jack and an XLR type rescales the gain: jack slider 30 becomes 7, 40 becomes 10, 20
// becomes 5, and dynamic 7 becomes jack 28. Between dynamic and condenser the value stays. The
// events are 511 with the new type, then 512 with the new gain in console units.
void TestKnobInfoCell::micTypeChanges_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("gain"); // console units
    QTest::addColumn<QString>("click");
    QTest::addColumn<QString>("answer"); // ok, cancel, escape; for the 48 V choice
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("typeAfter");
    QTest::newRow("jack 30 to dynamic") << 2 << 60 << "dynamic"
                                        << "" << QList<int> { 511, 512 } << QVariantList { 0, 14 } << 7 << 0;
    QTest::newRow("jack 40 to dynamic") << 2 << 80 << "dynamic"
                                        << "" << QList<int> { 511, 512 } << QVariantList { 0, 20 } << 10 << 0;
    QTest::newRow("dynamic 7 to jack") << 0 << 14 << "jack"
                                       << "" << QList<int> { 511, 512 } << QVariantList { 2, 56 } << 28 << 2;
    QTest::newRow("dynamic 10 to condenser, accepted")
        << 0 << 20 << "condenser"
        << "ok" << QList<int> { 511, 512 } << QVariantList { 1, 20 } << 10 << 1;
    QTest::newRow("jack 20 to condenser, accepted")
        << 2 << 40 << "condenser"
        << "ok" << QList<int> { 511, 512 } << QVariantList { 1, 10 } << 5 << 1;
    // Cancelling or escaping the 48 V question keeps the old type and dispatches nothing.
    QTest::newRow("condenser cancelled") << 0 << 8 << "condenser"
                                         << "cancel" << QList<int>() << QVariantList() << 4 << 0;
    QTest::newRow("condenser escaped") << 2 << 8 << "condenser"
                                       << "escape" << QList<int>() << QVariantList() << 4 << 2;
    // Clicking condenser while already condenser asks nothing and reports nothing. Clicking
    // dynamic again still reports 511 and 512.
    QTest::newRow("condenser again asks nothing") << 1 << 8 << "condenser"
                                                  << "" << QList<int>() << QVariantList() << 4 << 1;
    QTest::newRow("dynamic again reports again") << 0 << 8 << "dynamic"
                                                 << "" << QList<int> { 511, 512 } << QVariantList { 0, 8 } << 4 << 0;
}

void TestKnobInfoCell::micTypeChanges()
{
    QFETCH(int, type);
    QFETCH(int, gain);
    QFETCH(QString, click);
    QFETCH(QString, answer);
    QFETCH(QList<int>, codes);
    QFETCH(QVariantList, values);
    QFETCH(int, slider);
    QFETCH(int, typeAfter);
    WidgetKnobInfoCell panel;
    panel.setupKnobData(input(QStringLiteral("mic")), true);
    panel.setupMicType(AudioMixer::MicType(type));
    panel.updateMicGain(gain);
    Recorder events(&panel);
    int asked = 0;
    // The lambda counts each dialog handed to it and requires it to be the 48 V warning. It then
    // answers with OK, Cancel or Escape, as the row says.
    ModalRunner::ScopedDialogAnswerer answerer([&](QDialog *dialog) {
        auto *warning = qobject_cast<DialogXLR48VMessage *>(dialog);
        QVERIFY(warning);
        ++asked;
        if (answer == "ok") {
            warning->okButton()->click();
        } else if (answer == "cancel") {
            warning->cancelButton()->click();
        } else {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(warning, &escape);
        }
    });
    // The radio button is picked by the row's click name; anything other than dynamic or jack
    // means the condenser button.
    QRadioButton *button = click == "dynamic" ? panel.form().btnXLRDynamic
        : click == "jack"                     ? panel.form().btn63mm
                                              : panel.form().btnXLR48v;
    button->click();
    // The warning must appear exactly once, and only for rows that carry an answer.
    QCOMPARE(asked, answer.isEmpty() ? 0 : 1);
    QCOMPARE(events.codes(), codes);
    // Only the integers are compared: the type for 511 and the console gain for 512.
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(events.sent.at(i).second.toInt(), values.at(i).toInt());
    QCOMPARE(panel.form().sliderGain->value(), slider);
    QCOMPARE(panel.form().lblGainValue->text(), QString::number(slider));
    QCOMPARE(panel.micType(), typeAfter);
    // The checked button must match the resulting type, so a refused change must check the
    // previous button again.
    QRadioButton *checked = typeAfter == 0 ? panel.form().btnXLRDynamic
        : typeAfter == 1                   ? panel.form().btnXLR48v
                                           : panel.form().btn63mm;
    QVERIFY(checked->isChecked());
}

// A type set by the application dispatches nothing and sets only the slider's maximum: 10 for
// dynamic and condenser, 40 for jack. An unknown type 7 leaves the fresh panel's 30.
void TestKnobInfoCell::micTypeFromTheApplicationReportsNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("maximum");
    QTest::newRow("dynamic") << 0 << 10;
    QTest::newRow("condenser") << 1 << 10;
    QTest::newRow("jack") << 2 << 40;
    QTest::newRow("unknown keeps the range") << 7 << 30;
}

void TestKnobInfoCell::micTypeFromTheApplicationReportsNothing()
{
    QFETCH(int, type);
    QFETCH(int, maximum);
    WidgetKnobInfoCell panel;
    panel.setupKnobData(input(QStringLiteral("mic")), true);
    Recorder events(&panel);
    panel.setupMicType(AudioMixer::MicType(type));
    QVERIFY(events.sent.isEmpty());
    QCOMPARE(panel.form().sliderGain->maximum(), maximum);
}

// The slider shows half the console gain, capped at the slider's maximum. Dynamic 15 gives 7,
// dynamic 60 is capped at 10, and jack 60 gives 30.
void TestKnobInfoCell::gainShownIsTheSlidersValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("shown");
    QTest::newRow("dynamic, in range") << 0 << 15 << 7;
    QTest::newRow("dynamic, above the range") << 0 << 60 << 10;
    QTest::newRow("jack, in range") << 2 << 60 << 30;
}

void TestKnobInfoCell::gainShownIsTheSlidersValue()
{
    QFETCH(int, type);
    QFETCH(int, gain);
    QFETCH(int, shown);
    WidgetKnobInfoCell panel;
    // No knob data is set up here; the mic type alone sets the slider's range.
    panel.setupMicType(AudioMixer::MicType(type));
    panel.updateMicGain(gain);
    QCOMPARE(panel.form().sliderGain->value(), shown);
    QCOMPARE(panel.form().lblGainValue->text(), QString::number(shown));
}

QTEST_MAIN(TestKnobInfoCell)
#include "tst_knobinfocell.moc"
