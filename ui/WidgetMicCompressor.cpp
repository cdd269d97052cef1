/*
 * Builds the compressor page. Each column spec is bound to a field of m_record, and the columns
 * are added in order: threshold, ratio, attack time, release time, then output gain. finishStrip
 * closes the strip. setupCompressor replaces the whole record and calls fill(true) to show it.
 * Because threshold is added first, the header's updateCompressorThreshold reaches it through
 * columns().first().
 */
#include "ui/WidgetMicCompressor.h"

#include "ui/MicEffectBindings.h"

#include <QCoreApplication>

using MicEffectBindings::bind;
using MicEffectBindings::spec;

namespace {
QString txt(const char *key)
{
    return QCoreApplication::translate("WidgetMicCompressor", key);
}
} // namespace

WidgetMicCompressor::WidgetMicCompressor(QWidget *parent)
    : WidgetMicEffectPage(QStringLiteral("Compressor"), txt("LAB_MICEF_COMPRESSOR"), { 1053, 1054, 1055 }, parent)
{
    setObjectName(QStringLiteral("WidgetMicCompressor"));
    // The threshold is the only column here given a trailing true in its spec.
    auto threshold = spec("Threshold", txt("LAB_MICEF_THRESHOLD"), "dB", "Db", -30, 0, -18, "0", "-30", true);
    threshold.form = MicEffectColumn::Form::Shortest;
    threshold.rangeFromRecord = threshold.scaleFromRecord = true;
    addColumn(threshold, bind(m_record.threshold, true));
    // The ratio keeps the form's range and scale ends whatever the record says.
    auto ratio = spec("Ratio", txt("LAB_MICEF_RATIO"), "%", "Db", 0, 100, 30, "100", "0");
    ratio.form = MicEffectColumn::Form::Shortest;
    addColumn(ratio, bind(m_record.ratio, true));
    // The loop variable is a copy, so setting the record flags changes only the spec that is
    // passed to addColumn.
    for (auto column : { spec("AttackTime", txt("LAB_MICEF_ATK_TIME"), "ms", "Ms", 10, 200, 6, "200", "10"),
             spec("ReleaseTime", txt("LAB_MICEF_RELEASE_TIME"), "ms", "Ms", 10, 200, 60, "200", "10"),
             spec("OutputGain", txt("LAB_MICEF_OUTPUT_GAIN"), "dB", "Ms", 0, 12, 5, "12", "0") }) {
        column.rangeFromRecord = column.scaleFromRecord = true;
        // The token picks the bound field. Any token other than AttackTime or ReleaseTime binds to
        // outputGain.
        AudioMixer::IntGroup &group = column.token == QLatin1String("AttackTime") ? m_record.attackTime
            : column.token == QLatin1String("ReleaseTime")                        ? m_record.releaseTime
                                                                                  : m_record.outputGain;
        addColumn(column, bind(group));
    }
    // Called once, after all columns are added.
    finishStrip();
}

void WidgetMicCompressor::setupCompressor(AudioMixer::MicCompressor record)
{
    // The record is stored first, so fill(true) shows the new values.
    m_record = record;
    fill(true);
}
