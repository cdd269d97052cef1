/*
 * Builds the echo page with level, time, delay and a dry gain column, each bound to a field of
 * m_record. setupEcho replaces the record and calls fill(true) to show it. The dry column is made
 * inert, so only three of the columns bind values the page works with.
 */
#include "ui/WidgetMicEcho.h"

#include "ui/MicEffectBindings.h"

#include <QCoreApplication>

using MicEffectBindings::bind;
using MicEffectBindings::spec;

namespace {
QString txt(const char *key)
{
    return QCoreApplication::translate("WidgetMicEcho", key);
}
} // namespace

WidgetMicEcho::WidgetMicEcho(QWidget *parent)
    : WidgetMicEffectPage(QStringLiteral("Echo"), txt("LAB_MICEF_ECHO"), { 1056, 1057, 1058 }, parent)
{
    setObjectName(QStringLiteral("WidgetMicEcho"));
    // Level and delay use the default form. Only time uses the shortest number form.
    auto level = spec("Level", txt("LAB_MICEF_LEVEL"), "dB", "Db", -96, 0, -12, "0", "-96", true);
    level.scaleFromRecord = true;
    addColumn(level, bind(m_record.level));
    auto time = spec("Time", txt("LAB_MICEF_TIME"), "s", "Db", 2, 90, 5, "90", "2");
    time.form = MicEffectColumn::Form::Shortest;
    time.scaleFromRecord = true;
    addColumn(time, bind(m_record.time, true));
    auto delay = spec("Delay", txt("LAB_MICEF_DELAY"), "ms", "Ms", 81, 250, 150, "250", "81");
    delay.scaleFromRecord = true;
    addColumn(delay, bind(m_record.delay));
    // The console takes no dry gain from us (the application sends its second level as 0), so
    // the column only shows the record's field and reports nothing.
    auto dry = spec("DryGain", QStringLiteral("Dry\nGain"), "ms", "Ms", 0, 99, 50, "0", "-96");
    dry.editText = QStringLiteral("-48");
    dry.scaleFromRecord = true;
    // addColumn returns the column, so it can be made inert right after it is bound.
    MicEffectColumn *dryColumn = addColumn(dry, bind(m_record.secondLevel));
    dryColumn->makeInert();
    finishStrip();
}

// The record is assigned before fill(true), so the columns read the new fields.
void WidgetMicEcho::setupEcho(AudioMixer::MicEcho record)
{
    m_record = record;
    fill(true);
}
