/*
 * Builds the eight-band equaliser page and keeps five presets, each with its own curve. The
 * constructor adds one column per band bound to m_eq, draws the bass, mid and treble captions and
 * rules, and loads the factory curves, starting on preset 0. setupEq replaces the presets with
 * saved ones. onPresetsIndexChanged stores the edited curve in its slot and loads another.
 * setGroup moves a group of bands to one gain.
 */
#include "ui/WidgetMicEqualizer.h"

#include "ui/MicEffectBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>

using MicEffectBindings::bind;
using MicEffectBindings::spec;

namespace {
QString txt(const char *key)
{
    return QCoreApplication::translate("WidgetMicEqualizer", key);
}

struct Band {
    const char *token;
    const char *label;
    int pageStep;
};
// The 500 Hz to 4 kHz bands take page steps of 5, the outer bands 10.
const Band kBands[AudioMixer::MicEQ::BandCount]
    = { { "50Hz", "50 Hz", 10 }, { "100Hz", "100 Hz", 10 }, { "250Hz", "250 Hz", 10 }, { "500Hz", "500 Hz", 5 },
          { "1kHz", "1000 Hz", 5 }, { "4kHz", "4000 Hz", 5 }, { "8kHz", "8000 Hz", 10 }, { "16kHz", "16000 Hz", 10 } };

// One row per preset, in the preset box's order, with one gain per band. Row 0 is flat and stands
// for Custom.
const int kCurves[WidgetMicEqualizer::PresetCount][AudioMixer::MicEQ::BandCount] = {
    { 0, 0, 0, 0, 0, 0, 0, 0 },
    { 5, 2, 1, 0, 0, 3, 5, 7 },
    { 0, 0, 0, 0, 0, 2, 5, 3 },
    { 0, 0, 1, 2, 2, 0, 0, 0 },
    { 6, 2, 1, 0, 0, 0, 0, 0 },
};
} // namespace

// index must lie from 0 to PresetCount - 1, because kCurves is read without a check. Each band
// gets -9 and 9 and the curve value twice.
AudioMixer::MicEQ WidgetMicEqualizer::factoryPreset(int index)
{
    AudioMixer::MicEQ eq;
    eq.id = index;
    for (int band = 0; band < AudioMixer::MicEQ::BandCount; ++band)
        eq.bands[band] = { -9, 9, kCurves[index][band], kCurves[index][band] };
    return eq;
}

WidgetMicEqualizer::WidgetMicEqualizer(QWidget *parent)
    : WidgetMicEffectPage(QStringLiteral("Eq"), txt("LAB_MICEF_EQUALIZER"), { 1062, 1063, 1064 }, parent)
{
    setObjectName(QStringLiteral("WidgetMicEqualizer"));
    m_switch->move(18, 20);
    m_strip->move(-2, 70);
    for (int band = 0; band < AudioMixer::MicEQ::BandCount; ++band) {
        // 15-pixel gaps split the bands into 0 to 2, 3 to 5 and 6 to 7, the same ranges the bass,
        // mid and treble updates pass to setGroup.
        if (band == 3 || band == 6)
            addGap(15);
        auto column = spec(kBands[band].token, QLatin1String(kBands[band].label), "dB", "Db", -9, 9, 0, "9", "-9");
        column.pageStep = kBands[band].pageStep;
        addColumn(column, bind(m_eq.bands[band]));
    }
    finishStrip();

    const struct {
        const char *key;
        int x;
        int ruleX;
        int ruleW;
    } groups[] = { { "LAB_MICEF_BASS", 140, 40, 300 }, { "LAB_MICEF_MID", 471, 372, 300 },
        { "LAB_MICEF_TREBLE", 748, 702, 195 } };
    for (const auto &g : groups) {
        auto *caption = new QLabel(this);
        caption->setGeometry(g.x, 56, 100, 22);
        caption->setAlignment(Qt::AlignCenter);
        caption->setStyleSheet(
            QStringLiteral("background:transparent;color:rgb(197,107,0);font-weight:bold;font-size:12pt;"));
        caption->setText(txt(g.key));
        auto *rule = new QFrame(this);
        rule->setGeometry(g.ruleX, 80, g.ruleW, 3);
        rule->setStyleSheet(QStringLiteral("background-color:rgb(197,107,0);border:none;"));
    }
    for (int x : { 25, 356, 687, 910 }) {
        auto *rule = new QFrame(this);
        rule->setGeometry(x, 74, 1, 316);
        rule->setStyleSheet(QStringLiteral("background-color:rgb(0,0,0);border:none;"));
    }

    addPresetBox({ txt("LAB_MICEF_CUSTOM"), txt("LAB_MICEF_BB"), txt("LAB_MICEF_PRESENCE"), txt("LAB_MICEF_MIDSBOOST"),
        txt("LAB_MICEF_ULTRABB") });
    // Queued, so the handler runs after the combo box has finished changing. setupEq's blocker
    // keeps its own setCurrentIndex from reaching the handler.
    connect(m_presets, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &WidgetMicEqualizer::onPresetsIndexChanged, Qt::QueuedConnection);
    m_eqPresets.reserve(PresetCount);
    for (int i = 0; i < PresetCount; ++i)
        m_eqPresets.append(factoryPreset(i));
    m_eq = m_eqPresets.first();
}

void WidgetMicEqualizer::setupEq(QList<AudioMixer::MicEQ> presets, int index)
{
    // A damaged settings file may hold fewer presets or a preset number out of range: the
    // missing presets keep their factory curves and a bad number means Custom.
    const bool enable = presets.isEmpty() ? m_eq.enable : presets.first().enable;
    // Example: two saved presets get factory presets 2, 3 and 4 appended, each taking the first
    // saved preset's enable flag. mid then drops anything past five.
    while (presets.size() < PresetCount) {
        AudioMixer::MicEQ missing = factoryPreset(presets.size());
        missing.enable = enable;
        presets.append(missing);
    }
    presets = presets.mid(0, PresetCount);
    if (index < 0 || index >= PresetCount)
        index = 0;
    m_eqPresets = presets;
    m_eqPresetIndex = index;
    m_eq = m_eqPresets.at(index);
    m_eq.presetId = index;
    {
        const QSignalBlocker quiet(m_presets);
        m_presets->setCurrentIndex(index);
    }
    fill(true);
}

void WidgetMicEqualizer::onPresetsIndexChanged(int index)
{
    if (index < 0 || index >= m_eqPresets.size() || index == m_eqPresetIndex)
        return;
    // The edited curve goes back into the slot it came from before the new one loads, so each
    // preset keeps its own edits.
    m_eqPresets[m_eqPresetIndex] = m_eq;
    m_eqPresetIndex = index;
    const bool enable = m_eq.enable;
    m_eq = m_eqPresets.at(index);
    // The enable flag carries over from the previous record, not from the stored preset.
    m_eq.enable = enable;
    m_eq.presetId = index;
    updateEq();
    // 1064 is the same number as this page's changed code.
    send(1064);
}

void WidgetMicEqualizer::setGroup(int first, int end, int percent)
{
    // end is exclusive. Example: 50 gives 18*50/100 - 9 = 0, and 25 gives 450/100 truncated to 4,
    // minus 9, which is -5.
    const int gain = groupGain(percent);
    for (int band = first; band < end; ++band)
        columns().at(band)->mirror(gain);
}
