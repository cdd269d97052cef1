/*
 * Builds the noise gate page from four columns bound to the gate record. It keeps the unshown
 * close threshold 6 dB below the open threshold, both after user edits and after outside updates.
 * The local spec helper marks every column to take its range and scale from the record.
 */
#include "ui/WidgetMicNoiseGate.h"

#include "ui/MicEffectBindings.h"

#include <QCoreApplication>

using MicEffectBindings::bind;

namespace {
QString txt(const char *key)
{
    return QCoreApplication::translate("WidgetMicNoiseGate", key);
}

MicEffectColumn::Spec spec(const char *token, const QString &title, const char *unit, const char *suffix, int lo,
    int hi, int value, const char *top, const char *bottom, bool first = false)
{
    MicEffectColumn::Spec s = MicEffectBindings::spec(token, title, unit, suffix, lo, hi, value, top, bottom, first);
    s.rangeFromRecord = true;
    s.scaleFromRecord = true;
    return s;
}
} // namespace

WidgetMicNoiseGate::WidgetMicNoiseGate(QWidget *parent)
    : WidgetMicEffectPage(QStringLiteral("NoiseGate"), txt("LAB_MICEF_NOISEGATE"), { 1050, 1051, 1052 }, parent)
{
    setObjectName(QStringLiteral("WidgetMicNoiseGate"));
    // The open threshold column must stay first, because columnApplied and
    // updateNoiseGateOpenThreshold find it as columns().first().
    addColumn(spec("OpenThreshold", txt("LAB_MICEF_THRESHOLD"), "dB", "Db", -70, 0, -26, "0", "-70", true),
        bind(m_record.openThreshold));
    addColumn(
        spec("AttackTime", txt("LAB_MICEF_ATK_TIME"), "ms", "Ms", 0, 20, 20, "20", "0"), bind(m_record.attackTime));
    addColumn(
        spec("HoldTime", txt("LAB_MICEF_HOLD_TIME"), "ms", "Ms", 10, 200, 200, "200", "10"), bind(m_record.holdTime));
    addColumn(spec("ReleaseTime", txt("LAB_MICEF_RELEASE_TIME"), "ms", "Ms", 10, 2000, 150, "2K", "10"),
        bind(m_record.releaseTime));
    finishStrip();
}

void WidgetMicNoiseGate::setupNoiseGate(AudioMixer::MicNoiseGate record)
{
    m_record = record;
    fill(true);
}

void WidgetMicNoiseGate::updateNoiseGateEnable(bool on)
{
    mirrorEnable(on);
}

void WidgetMicNoiseGate::updateNoiseGateOpenThreshold(int value)
{
    // Example: an open threshold of -26 sets the close threshold to -32 before the report. The
    // report uses 1052, this page's changed code.
    columns().first()->mirror(value);
    m_record.closeThreshold.current = value - 6;
    send(1052);
}

void WidgetMicNoiseGate::columnApplied(MicEffectColumn *column)
{
    // The gate closes 6 dB below where it opens; the close level is never shown.
    if (column == columns().first())
        m_record.closeThreshold.current = m_record.openThreshold.current - 6;
}

void WidgetMicNoiseGate::restoredHidden()
{
    // Restore sets the close threshold to its own default, not to the open default minus 6.
    m_record.closeThreshold.current = m_record.closeThreshold.defaultValue;
}
