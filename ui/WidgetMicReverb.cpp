/*
 * Builds the reverb page from six columns bound to m_reverb and keeps four presets that each hold
 * their own values. The constructor loads the factory values and starts on preset 0. setupReverb
 * replaces them with saved presets, and onPresetsIndexChanged stores the edited record in its slot
 * before loading another. Level, time and room size each get their own column settings, and damp,
 * diffusion and density share one percent layout.
 */
#include "ui/WidgetMicReverb.h"

#include "ui/MicEffectBindings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSignalBlocker>

using MicEffectBindings::bind;
using MicEffectBindings::spec;

namespace {
QString txt(const char *key)
{
    return QCoreApplication::translate("WidgetMicReverb", key);
}

struct Factory {
    int level;
    int time;
    double roomSize;
    double damp;
    double diffusion;
    double density;
};
// One row per preset, in the preset box's order. Room size is kept in hundredths, matching the
// room column's 12.15 edit text for 1215.
const Factory kFactory[WidgetMicReverb::PresetCount] = {
    { -10, 1, 1215, 100, 100, 100 },
    { -10, 1, 1800, 100, 40, 100 },
    { -8, 1, 2000, 85, 50, 100 },
    { -6, 2, 2300, 60, 60, 100 },
};
} // namespace

AudioMixer::MicReverb WidgetMicReverb::factoryPreset(int index)
{
    // index must lie from 0 to PresetCount - 1, because kFactory is read without a check.
    const Factory &f = kFactory[index];
    AudioMixer::MicReverb r;
    // Each field gets its fixed bounds and the factory value in both remaining places.
    r.level = { -96, 0, f.level, f.level };
    r.time = { 1, 23, f.time, f.time };
    r.roomSize = { AudioMixer::kReverbRoomSizeMin, AudioMixer::kReverbRoomSizeMax, f.roomSize, f.roomSize };
    r.damp = { 0, 100, f.damp, f.damp };
    r.diffusion = { 0, 100, f.diffusion, f.diffusion };
    r.density = { 0, 100, f.density, f.density };
    r.presetId = index;
    return r;
}

WidgetMicReverb::WidgetMicReverb(QWidget *parent)
    : WidgetMicEffectPage(QStringLiteral("Reverb"), txt("LAB_MICEF_REVERB"), { 1059, 1060, 1061 }, parent)
{
    setObjectName(QStringLiteral("WidgetMicReverb"));
    addColumn(spec("Level", txt("LAB_MICEF_LEVEL"), "dB", "Db", -96, 0, -10, "0", "-96", true), bind(m_reverb.level));
    // For time only the scale follows the record. Room size below takes both its range and its
    // scale from the record.
    auto time = spec("Time", txt("LAB_MICEF_TIME"), "s", "Db", 1, 23, 1, "23", "1");
    time.scaleFromRecord = true;
    addColumn(time, bind(m_reverb.time));
    // Only the sizes the console takes: the slider follows the record's range.
    auto room = spec("RoomSize", txt("LAB_MICEF_ROOM_SIZE"), "m³", "Ms", AudioMixer::kReverbRoomSizeMin,
        AudioMixer::kReverbRoomSizeMax, 1215, "23", "12");
    room.rangeFromRecord = true;
    room.rule = MicEffectColumn::Rule::Hundredths;
    room.form = MicEffectColumn::Form::Hundredths;
    room.editText = QStringLiteral("12.15");
    room.scaleFromRecord = true;
    room.scaleDivisor = 100;
    addColumn(room, bind(m_reverb.roomSize));
    const struct {
        const char *token;
        const char *key;
        // Pointers into m_reverb, so each column binds to its own field of the live record.
        AudioMixer::DoubleGroup *group;
    } percents[]
        = { { "Damp", "LAB_MICEF_DAMP", &m_reverb.damp }, { "Deffusion", "LAB_MICEF_DIFFUSION", &m_reverb.diffusion },
              { "Density", "LAB_MICEF_DENSITY", &m_reverb.density } };
    // Damp, diffusion and density all run from 0 to 100, start at 100 and page by 5.
    for (const auto &p : percents) {
        auto column = spec(p.token, txt(p.key), "%", "Ms", 0, 100, 100, "100", "0");
        column.pageStep = 5;
        column.rule = MicEffectColumn::Rule::Decimal;
        column.form = MicEffectColumn::Form::Shortest;
        addColumn(column, bind(*p.group));
    }
    finishStrip();

    addPresetBox({ txt("LAB_MICEF_CUSTOM"), txt("LAB_MICEF_OUTPUT_SMALL"), txt("LAB_MICEF_OUTPUT_MEDIUM"),
        txt("LAB_MICEF_OUTPUT_LARGE") });
    connect(m_presets, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &WidgetMicReverb::onPresetsIndexChanged, Qt::QueuedConnection);
    for (int i = 0; i < PresetCount; ++i)
        m_reverbPresets.append(factoryPreset(i));
    m_reverb = m_reverbPresets.first();
}

void WidgetMicReverb::setupReverb(QList<AudioMixer::MicReverb> presets, int index)
{
    // A damaged settings file may hold fewer presets or a preset number out of range: the
    // missing presets keep their factory values and a bad number means Custom.
    const bool enable = presets.isEmpty() ? m_reverb.enable : presets.first().enable;
    // Missing presets get factory values with the first saved enable flag, anything past four is
    // cut, and a bad index becomes 0.
    while (presets.size() < PresetCount) {
        AudioMixer::MicReverb missing = factoryPreset(presets.size());
        missing.enable = enable;
        presets.append(missing);
    }
    presets = presets.mid(0, PresetCount);
    if (index < 0 || index >= PresetCount)
        index = 0;
    m_reverbPresets = presets;
    m_reverbPresetIndex = index;
    m_reverb = m_reverbPresets.at(index);
    m_reverb.presetId = index;
    {
        const QSignalBlocker quiet(m_presets);
        m_presets->setCurrentIndex(index);
    }
    fill(true);
}

void WidgetMicReverb::onPresetsIndexChanged(int index)
{
    if (index < 0 || index >= m_reverbPresets.size() || index == m_reverbPresetIndex)
        return;
    // The edited values go back into their slot before the new preset loads, and the enable flag
    // carries over from the old record.
    m_reverbPresets[m_reverbPresetIndex] = m_reverb;
    m_reverbPresetIndex = index;
    const bool enable = m_reverb.enable;
    m_reverb = m_reverbPresets.at(index);
    m_reverb.enable = enable;
    m_reverb.presetId = index;
    updateReverb();
    // 1061 is the same number as this page's changed code.
    send(1061);
}
