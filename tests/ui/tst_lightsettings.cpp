// The light editors of the settings window: section editors, the compact editor, the
// interactive lights and the window's light plumbing.
#include "UiTestSupport.h"

#include "device/KdStrings.h"
#include "settings/CommonSettingController.h"
#include "ui/ModalRunner.h"
#include "ui/settings/ButtonColorCell.h"
#include "ui/settings/CustomColorButton.h"
#include "ui/settings/WidgetAppSetting.h"
#include "ui/settings/WidgetInteractiveLed.h"
#include "ui/settings/WidgetLedSettingCell.h"
#include "ui/settings/WidgetLightSettingCell.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

namespace {
// Builds one LED setting for a section and then sets the mode, colour, speed and peak on it. The
// tests below build their editors and expected values with it.
LedSetting led(LedSetting::LED_SECTION section, LedSetting::LED_MODE mode, const QColor &color, int speed, bool peak)
{
    LedSetting s(section);
    s.setMode(mode);
    s.setColor(color);
    s.setSpeed(speed);
    s.setPeakEnable(peak);
    return s;
}

// Appends each dispatch's sender, code and value to the caller's list, which is captured by
// reference and must outlive the widget's dispatches. The returned copy is taken at connect time;
// callers read the list they passed in.
template <class W> QList<DispatchedEvent> record(W *widget, QList<DispatchedEvent> &into)
{
    QObject::connect(widget, &W::eventDidDispatch, widget, [&into](QObject *sender, int code, QVariant value) {
        into.append({ sender, code, value });
    });
    return into;
}
} // namespace

// init and cleanup run around every slot, so each slot gets its own UiTestHome and a fresh call to
// the settings controller's init.
class LightSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestHome> m_home;

private slots:
    void init()
    {
        m_home = std::make_unique<UiTestHome>();
        CommonSettingController::getInstance()->init();
    }
    void cleanup() { m_home.reset(); }

    void editorStartValuesWithAnEmptyStore()
    {
        // Every light's stored text is set to "0", which the window does not load as a setting, so
        // its start values apply. Keys start at mode 2 in blue, surround at mode 7 with speed 1,
        // and volume at mode 8 with peak on.
        for (auto id : { CommonSettingController::LED_ID_BUTTON, CommonSettingController::LED_ID_KNOB,
                 CommonSettingController::LED_ID_AURA })
            CommonSettingController::getInstance()->setLedSetting(id, QStringLiteral("0"));
        WidgetAppSetting window;
        const LedSetting keys = window.getCurrentLedSetting(LedSetting::SECTION_FUNCTION_KEY);
        QCOMPARE(int(keys.getMode()), 2);
        QCOMPARE(keys.getColor(), QColor(Qt::blue));
        const LedSetting aura = window.getCurrentLedSetting(LedSetting::SECTION_SURROUND);
        QCOMPARE(int(aura.getMode()), 7);
        QCOMPARE(aura.getSpeed(), 1);
        const LedSetting knob = window.getCurrentLedSetting(LedSetting::SECTION_VOLUME);
        QCOMPARE(int(knob.getMode()), 8);
        QVERIFY(knob.getPeakEnable());
        // SECTION_NONE yields a setting with section 0, mode 0 and no on-screen colour.
        const LedSetting none = window.getCurrentLedSetting(LedSetting::SECTION_NONE);
        QCOMPARE(int(none.getSection()), 0);
        QCOMPARE(int(none.getMode()), 0);
        QVERIFY(!window.getCurrentLedColorOnAp(LedSetting::SECTION_NONE).isValid());
        // Blue matches swatch 7 of the function keys: its on-screen colour is reported.
        QCOMPARE(window.getCurrentLedColorOnAp(LedSetting::SECTION_FUNCTION_KEY), QColor("#0000FF"));
    }

    // The surround text lacks peakEnable, so none of it is used and surround keeps its start mode
    // 7. The function-key text is complete, so its mode 1 and red load.
    void incompleteStoredTextIsIgnoredAsAWhole()
    {
        CommonSettingController::getInstance()->setLedSetting(CommonSettingController::LED_ID_AURA,
            QStringLiteral("{\"color\":\"#ff0000\",\"mode\":1,\"section\":3,\"speed\":4}"));
        CommonSettingController::getInstance()->setLedSetting(CommonSettingController::LED_ID_BUTTON,
            QStringLiteral("{\"color\":\"#ff0000\",\"mode\":1,\"peakEnable\":false,\"section\":1,\"speed\":0}"));
        WidgetAppSetting window;
        QCOMPARE(int(window.getCurrentLedSetting(LedSetting::SECTION_SURROUND).getMode()), 7);
        QCOMPARE(int(window.getCurrentLedSetting(LedSetting::SECTION_FUNCTION_KEY).getMode()), 1);
        QCOMPARE(window.getCurrentLedSetting(LedSetting::SECTION_FUNCTION_KEY).getColor(), QColor(Qt::red));
    }

    // Each row gives the reset button's name, the default text for its light and the section
    // number.
    void resetSendsEditorEventsThenTheWindowsDefault_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<int>("section");
        QTest::newRow("function keys") << "btnButtonLedReset" << QString(KdDefaults::kLedButton) << 1;
        QTest::newRow("volume indicators") << "btnKnobLedReset" << QString(KdDefaults::kLedKnob) << 2;
        QTest::newRow("surround lights") << "btnAuraLedReset" << QString(KdDefaults::kLedAura) << 3;
    }
    // After a reset click, every event carries code 320. All events but the last come from the
    // light editors; the last comes from the window and carries the default setting. The window's
    // current setting must then equal the default.
    void resetSendsEditorEventsThenTheWindowsDefault()
    {
        QFETCH(QString, button);
        QFETCH(QString, defaultText);
        QFETCH(int, section);
        WidgetAppSetting window;
        EventRecorder<WidgetAppSetting> events(&window);
        window.findChild<QPushButton *>(button)->click();
        QVERIFY(!events.events.isEmpty());
        for (const DispatchedEvent &e : events.events)
            QCOMPARE(e.code, 320);
        QCOMPARE(events.events.last().sender, &window);
        // Only the last event may come from the window; the ones before must come from
        // WidgetLightSettingCell editors.
        for (int i = 0; i + 1 < events.events.size(); ++i)
            QCOMPARE(qobject_cast<WidgetLightSettingCell *>(events.events.at(i).sender) != nullptr, true);
        QCOMPARE(events.events.last().value.value<LedSetting>().toString(), defaultText);
        QCOMPARE(window.getCurrentLedSetting(LedSetting::LED_SECTION(section)).toString(), defaultText);
    }

    void loadEmitsUpToFourEventsEndingWithTheLoadedSetting()
    {
        // Solid keeps the slider's wide range, so speed 0 stands until a pulsing mode clamps it.
        WidgetLightSettingCell editor(led(LedSetting::SECTION_SURROUND, LedSetting::MODE_CONSTANT, Qt::blue, 0, false));
        // Recording starts after the editor is built, so only the events from setLedSetting are
        // counted.
        QList<DispatchedEvent> events;
        record(&editor, events);
        const LedSetting loaded
            = led(LedSetting::SECTION_SURROUND, LedSetting::MODE_BREATHE, QColor::fromHsv(0, 255, 128), 0, false);
        editor.setLedSetting(loaded);
        // setLedSetting emits between one and four events, all with code 320 from the editor. Only
        // the last one is checked for content.
        QVERIFY(events.size() >= 1 && events.size() <= 4);
        for (const DispatchedEvent &e : events) {
            QCOMPARE(e.code, 320);
            QCOMPARE(e.sender, &editor);
        }
        // A speed outside 1-10 was clamped into the breathe range and reported so.
        const LedSetting last = events.last().value.value<LedSetting>();
        QCOMPARE(int(last.getMode()), 3);
        QCOMPARE(last.getSpeed(), 1);
        // The loaded colour's HSV value of 128 is reported unchanged.
        QCOMPARE(last.getColor().value(), 128);
        // The colour matched the red swatch silently: its on-screen colour is current.
        QCOMPARE(editor.getLedColorOnAp(), QColor("#FF0000"));
    }

    // A swatch matches when the hue and saturation are each within 2 of it, whatever the
    // brightness. Hue +2 matches and +3 does not. Saturation 253 matches blue's 255 and 252 does
    // not. Grey matches nothing. The reported colour is the swatch's on-screen colour, so
    // "#006EE8" is reported as "#0099FF".
    void swatchMatchingWithinTwo_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("onScreen"); // invalid: no swatch chosen
        QTest::newRow("exact surround LED colour") << QColor("#006EE8") << QColor("#0099FF");
        QTest::newRow("hue +2") << QColor::fromHsv(QColor("#006EE8").hsvHue() + 2, QColor("#006EE8").hsvSaturation(),
            200) << QColor("#0099FF");
        QTest::newRow("hue +3") << QColor::fromHsv(QColor("#006EE8").hsvHue() + 3, QColor("#006EE8").hsvSaturation(),
            200) << QColor();
        QTest::newRow("saturation -3") << QColor::fromHsv(240, 252, 200) << QColor();
        QTest::newRow("saturation -2") << QColor::fromHsv(240, 253, 200) << QColor("#0000FF");
        QTest::newRow("grey matches nothing") << QColor(128, 128, 128) << QColor();
    }
    void swatchMatchingWithinTwo()
    {
        QFETCH(QColor, color);
        QFETCH(QColor, onScreen);
        WidgetLightSettingCell editor(led(LedSetting::SECTION_SURROUND, LedSetting::MODE_CONSTANT, color, 1, false));
        // An invalid expected colour means no swatch was chosen when the editor was built.
        QCOMPARE(editor.getLedColorOnAp(), onScreen);
        // No match later keeps the swatch chosen before.
        editor.setupUiByColor(QColor("#FF0000"));
        // Light grey matches no swatch, so the red chosen just before stays current.
        editor.setupUiByColor(QColor(200, 200, 200));
        QCOMPARE(editor.getLedColorOnAp(), QColor("#FF0000"));
    }

    // Sets brightness 100 and then clicks swatch btn1. The colour sent keeps btn1's hue (that of
    // "#FF5000") with an HSV value of 100.
    void brightnessIsTheHsvValueOfTheChosenSwatch()
    {
        WidgetLightSettingCell editor(
            led(LedSetting::SECTION_FUNCTION_KEY, LedSetting::MODE_CONSTANT, Qt::red, 0, false));
        QList<DispatchedEvent> events;
        record(&editor, events);
        editor.findChild<QSlider *>("sdrBrightness")->setValue(100);
        editor.findChild<ButtonColorCell *>("btn1")->click();
        const QColor sent = events.last().value.value<LedSetting>().getColor();
        QCOMPARE(sent.toHsv().value(), 100);
        QCOMPARE(sent.toHsv().hsvHue(), QColor("#FF5000").hsvHue());
        // Clicking the checked swatch again reports again.
        editor.findChild<ButtonColorCell *>("btn1")->click();
        // Three events in total: one from the slider and one for each of the two clicks.
        QCOMPARE(events.size(), 3);
    }

    // Sections are 1 function keys, 2 volume indicators and 3 surround. The volume indicators show
    // no mode row at all.
    void rowsFollowSectionAndMode_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("rows"); // M mode, B brightness, S speed, C colour, P peak, I info
        QTest::newRow("keys off") << 1 << 0 << "M";
        QTest::newRow("keys solid") << 1 << 1 << "MBC";
        QTest::newRow("keys icon colour") << 1 << 2 << "MI";
        QTest::newRow("surround pulsing") << 3 << 3 << "MBSC";
        QTest::newRow("surround scrolling") << 3 << 7 << "MS";
        QTest::newRow("volume indicators") << 2 << 8 << "CP";
    }
    void rowsFollowSectionAndMode()
    {
        QFETCH(int, section);
        QFETCH(int, mode);
        QFETCH(QString, rows);
        WidgetLightSettingCell editor(
            led(LedSetting::LED_SECTION(section), LedSetting::LED_MODE(mode), Qt::blue, 5, false));
        // The letters are added in the fixed order of the names list, so a plain string comparison
        // checks which rows are shown.
        QString shown;
        const QList<QPair<QChar, const char *>> names = { { 'M', "widgetMode" }, { 'B', "widgetBrightness" },
            { 'S', "widgetSpeed" }, { 'C', "widgetColor" }, { 'P', "widgetPeak" }, { 'I', "btnButtonLedInfo" } };
        // isVisibleTo is used because the editor is never shown.
        for (const auto &name : names)
            if (editor.findChild<QWidget *>(name.second)->isVisibleTo(&editor))
                shown += name.first;
        QCOMPARE(shown, rows);
    }

    // With kModeFlag the combo box lists seven untranslated mode keys.
    void compactEditorModesAndHeights()
    {
        WidgetLedSettingCell cell;
        cell.setModeFlag(WidgetInteractiveLed::kModeFlag);
        auto *modes = cell.findChild<QComboBox *>("cbMode");
        QStringList texts;
        for (int i = 0; i < modes->count(); ++i)
            texts.append(modes->itemText(i));
        QCOMPARE(texts,
            (QStringList { "LAB_SET_MODE_OFF", "LAB_SET_MODE_CONSTANT", "LAB_SET_MODE_BREATHE",
                "LAB_SET_MODE_RAINBOW_BREATHE", "LAB_SET_MODE_BLINK", "LAB_SET_MODE_RAINBOW_BLINK",
                "LAB_SET_MODE_WAVE" }));
        // Heights by mode: 0 gives 22, 1 gives 102, 3 and 5 give 134, 4 and 7 give 68.
        const QList<QPair<int, int>> heights = { { 0, 22 }, { 1, 102 }, { 3, 134 }, { 4, 68 }, { 5, 134 }, { 7, 68 } };
        for (const auto &entry : heights) {
            cell.setupUiByMode(LedSetting::LED_MODE(entry.first));
            QCOMPARE(cell.height(), entry.second);
        }
        // Mode 2 keeps the previous height.
        cell.setupUiByMode(LedSetting::MODE_IMAGE_COLOR);
        QCOMPARE(cell.height(), 68);
    }

    // Loading a setting emits no frequencyChanged. colorChanged fires only when the colour snaps
    // to a swatch.
    void compactEditorLoadsSilentlyButSnapsTheColour()
    {
        WidgetLedSettingCell cell;
        cell.setModeFlag(WidgetInteractiveLed::kModeFlag);
        QSignalSpy colors(&cell, &WidgetLedSettingCell::colorChanged);
        QSignalSpy frequencies(&cell, &WidgetLedSettingCell::frequencyChanged);
        // Grey matches no swatch, so nothing is emitted.
        cell.setupUiByLedSetting(
            led(LedSetting::SECTION_SURROUND, LedSetting::MODE_BLINK, QColor(128, 128, 128), 9, false));
        QCOMPARE(colors.count(), 0);
        QCOMPARE(frequencies.count(), 0);
        // One hue step off "#357CFF" snaps to that swatch's hue and emits colorChanged once. The
        // loaded brightness of 90 is kept.
        cell.setupUiByLedSetting(led(LedSetting::SECTION_SURROUND, LedSetting::MODE_BLINK,
            QColor::fromHsv(QColor("#357CFF").hsvHue() + 1, 202, 90), 3, false));
        QCOMPARE(colors.count(), 1);
        const QColor snapped = colors.at(0).at(0).value<QColor>();
        QCOMPARE(snapped.hsvHue(), QColor("#357CFF").hsvHue());
        QCOMPARE(snapped.value(), 90);
    }

    // The stream light reports kind 1 and the record light kind 0. Each event's list holds the
    // kind and then the light's whole setting.
    void interactiveLightsReportTheirKind()
    {
        WidgetInteractiveLed editor;
        QList<DispatchedEvent> events;
        record(&editor, events);
        auto *stream = editor.findChild<WidgetLedSettingCell *>("wdtStreamLed");
        auto *record = editor.findChild<WidgetLedSettingCell *>("wdtRecordLed");
        // Combo index 2 on the stream light gives mode 3, so the index and the mode number differ.
        stream->findChild<QComboBox *>("cbMode")->setCurrentIndex(2);
        record->findChild<QSlider *>("sdrFrequency")->setValue(8);
        QCOMPARE(events.size(), 2);
        const QVariantList first = events.at(0).value.toList();
        QCOMPARE(first.at(0).toInt(), 1);
        QCOMPARE(int(first.at(1).value<LedSetting>().getMode()), 3);
        const QVariantList second = events.at(1).value.toList();
        QCOMPARE(second.at(0).toInt(), 0);
        QCOMPARE(second.at(1).value<LedSetting>().getSpeed(), 8);
        // The record light's other fields stand as they were.
        QCOMPARE(int(second.at(1).value<LedSetting>().getMode()), 0);

        // Each click on btnRecordFirst dispatches 322 with value 0, even when it is already
        // checked.
        editor.findChild<QRadioButton *>("btnRecordFirst")->click();
        editor.findChild<QRadioButton *>("btnRecordFirst")->click();
        QCOMPARE(events.at(2).code, 322);
        QCOMPARE(events.at(2).value, QVariant(0));
        QCOMPARE(events.at(3).value, QVariant(0));
    }

    // Restoring sends the light events with code 321, then ends with 323 and value 0.
    void restoreSendsUpToTwoLightsThenThree23()
    {
        WidgetInteractiveLed editor;
        QList<DispatchedEvent> events;
        record(&editor, events);
        editor.findChild<QPushButton *>("btnRestore")->click();
        // Any number of events from one to three is allowed here, but the kinds check below
        // requires both lights, stream (1) before record (0).
        QVERIFY(events.size() >= 1 && events.size() <= 3);
        QCOMPARE(events.last().code, 323);
        QCOMPARE(events.last().value, QVariant(0));
        QList<int> kinds;
        for (int i = 0; i + 1 < events.size(); ++i) {
            QCOMPARE(events.at(i).code, 321);
            kinds.append(events.at(i).value.toList().at(0).toInt());
        }
        // After restore, stream comes first with a blue stream light and a red record light, and
        // the stream editor is 134 high.
        QCOMPARE(kinds, (QList<int> { 1, 0 }));
        QVERIFY(editor.findChild<QRadioButton *>("btnStreamFirst")->isChecked());
        QCOMPARE(editor.streamLight().getColor().rgb(), QColor(Qt::blue).rgb());
        QCOMPARE(editor.recordLight().getColor().rgb(), QColor(Qt::red).rgb());
        QCOMPARE(editor.findChild<WidgetLedSettingCell *>("wdtStreamLed")->height(), 134);
    }

    void openingLoadsTheInteractiveLightsFromTheStore()
    {
        CommonSettingController *settings = CommonSettingController::getInstance();
        // The stream light is stored with its default text and the record light as "0", with
        // stream-first off.
        settings->setLedSetting(CommonSettingController::LED_ID_STREAM, KdDefaults::kLedStream);
        settings->setLedSetting(CommonSettingController::LED_ID_RECORD, QStringLiteral("0"));
        settings->setStreamFirst(false);
        WidgetAppSetting window;
        EventRecorder<WidgetAppSetting> events(&window);
        window.initLedSettingUi();
        // Both colours (the stored blue, the default blue of a missing record light) match a
        // swatch: one 321 per light, stream first, from the editor.
        QCOMPARE(events.codes(), (QList<int> { 321, 321 }));
        QVERIFY(qobject_cast<WidgetInteractiveLed *>(events.events.at(0).sender));
        QCOMPARE(events.events.at(0).value.toList().at(0).toInt(), 1);
        QCOMPARE(events.events.at(1).value.toList().at(0).toInt(), 0);
        QVERIFY(window.findChild<QRadioButton *>("btnRecordFirst")->isChecked());
    }

    // Swatch buttons start white. setChecked does not emit clicked. Siblings under one parent are
    // exclusive, so clicking the second unchecks the first.
    void swatchAndCustomColourButtons()
    {
        QWidget row;
        ButtonColorCell first(&row);
        ButtonColorCell second(&row);
        QCOMPARE(first.getLedColor(), QColor(Qt::white));
        QSignalSpy clicks(&first, &ButtonColorCell::clicked);
        first.setChecked(true);
        QCOMPARE(clicks.count(), 0);
        // After the second is clicked, the unchecked first's wdtSelect must name exactly one
        // background-image.
        second.click();
        QVERIFY(!first.isChecked());
        QVERIFY(first.findChild<QWidget *>("wdtSelect")->styleSheet().count("background-image") == 1);

        CustomColorButton custom;
        QSignalSpy picked(&custom, &CustomColorButton::colorChanged);
        {
            // The inner scope ends the cancelling answerer before the picking one is set. An
            // invalid colour counts as a cancel: no signal, and the button stays unchecked.
            ModalRunner::ScopedColorAnswerer cancel([](const ModalRunner::ColorRequest &) { return QColor(); });
            custom.click();
        }
        QCOMPARE(picked.count(), 0);
        QVERIFY(!custom.isChecked());
        // A valid colour emits colorChanged on every click, checks the button and stores the
        // colour.
        ModalRunner::ScopedColorAnswerer pick([](const ModalRunner::ColorRequest &) { return QColor(10, 20, 30); });
        custom.click();
        custom.click();
        QCOMPARE(picked.count(), 2);
        QVERIFY(custom.isChecked());
        QCOMPARE(custom.color(), QColor(10, 20, 30));
    }

    // One downward wheel notch is sent over the mode box and over the brightness and speed
    // sliders. Only the absence of dispatched events is checked, not the controls' values.
    void wheelChangesNoLight()
    {
        WidgetLightSettingCell editor(led(LedSetting::SECTION_SURROUND, LedSetting::MODE_BREATHE, Qt::red, 5, false));
        QList<DispatchedEvent> events;
        record(&editor, events);
        for (const char *name : { "cbMode", "sdrBrightness", "sdrSpeed" }) {
            QWidget *control = editor.findChild<QWidget *>(name);
            QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(control, &wheel);
        }
        QCOMPARE(events.size(), 0);
    }
};

QTEST_MAIN(LightSettingsTest)
#include "tst_lightsettings.moc"
