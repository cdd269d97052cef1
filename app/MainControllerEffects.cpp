// The microphone effect codes 1050 to 1064 in MainController: the switch and the parameters
// go to the console's effect interface, the switch to the settings store, the parameters to
// the profile worker (the equaliser's straight to the settings store).
#include "app/EventCode.h"
#include "app/MainController.h"
#include "device/AudioMixer.h"
#include "device/KdAudioEffectInterface.h"
#include "device/KdEffectMetaTypes.h"
#include "settings/CommonSettingController.h"

#include <QDebug>

namespace {

// The current value of a parameter, or its default for a restore.
template <typename Group> auto pick(const Group &group, bool defaults) -> decltype(group.current)
{
    // Gives the default on a restore and the current value otherwise; the result takes the type of
    // `current`.
    return defaults ? group.defaultValue : group.current;
}

// The filter type and frequency that one equaliser band always gets; only the band's gain comes
// from the record.
struct BandFilter {
    int type;
    int frequency;
};
// Indexed by band number: entry 0 feeds band 0 in applyEqualizer, through to entry 7 for band 7.
const BandFilter kBands[8]
    = { { 2, 50 }, { 6, 100 }, { 6, 250 }, { 6, 500 }, { 6, 1000 }, { 6, 4000 }, { 6, 8000 }, { 1, 16000 } };

} // namespace

// Returns false when either the settings store or the effect interface is missing, so callers that
// get true may use both without checking.
template <typename Record> bool MainController::effectRecord(const QVariant &value, Record &record, int code)
{
    if (!m_settingController || !m_audioEffectInterface)
        return false;
    // A value that is no record of the effect would switch it off and zero every parameter.
    if (value.userType() != qMetaTypeId<Record>() && !value.canConvert<Record>()) {
        qWarning("[MainController] effect code %d without its record: ignored", code);
        return false;
    }
    record = value.value<Record>();
    return true;
}

// Copies the five gate parameters; the two fields the record lacks are always zero. The gate goes
// to the console and, as profile task 6, to the profile worker.
void MainController::applyNoiseGate(const AudioMixer::MicNoiseGate &record, bool defaults)
{
    KdEffect::NoiseGate gate;
    gate.openThreshold = pick(record.openThreshold, defaults);
    gate.closeThreshold = pick(record.closeThreshold, defaults);
    gate.attackTime = pick(record.attackTime, defaults);
    gate.holdTime = pick(record.holdTime, defaults);
    gate.releaseTime = pick(record.releaseTime, defaults);
    gate.attackDebonce = 0;
    gate.wetRatio = 0.0;
    m_audioEffectInterface->setNoiseGate(gate);
    emit profileTask(this, 6, QVariant::fromValue(gate));
}

// The first stage is fixed and only the second follows the record; both stages and the output gain
// go to the console and, as profile task 7, to the profile worker.
void MainController::applyCompressor(const AudioMixer::MicCompressor &record, bool defaults)
{
    KdEffect::DynamicRangeCompression first;
    first.threshold = -96.0;
    first.ratio = 1.0;
    first.attackTime = 1;
    first.releaseTime = 1;
    KdEffect::DynamicRangeCompression second;
    second.threshold = pick(record.threshold, defaults);
    // The current ratio is stored as a hundredfold value, so a current of 250 becomes 2.5; on a
    // restore the default is divided by the record's maximum instead.
    second.ratio = defaults ? record.ratio.defaultValue / record.ratio.maximum : record.ratio.current / 100.0;
    second.attackTime = pick(record.attackTime, defaults);
    second.releaseTime = pick(record.releaseTime, defaults);
    const int gain = pick(record.outputGain, defaults);
    m_audioEffectInterface->setDRC(first, second, gain);
    emit profileTask(this, 7, QVariantList { QVariant::fromValue(first), QVariant::fromValue(second), gain });
}

// The record's level becomes the echo gain and the second gain is always zero; profile task 4
// carries the echo.
void MainController::applyEcho(const AudioMixer::MicEcho &record, bool defaults)
{
    KdEffect::Echo echo;
    echo.time = pick(record.time, defaults);
    echo.delay = pick(record.delay, defaults);
    echo.gain = pick(record.level, defaults);
    echo.secondGain = 0;
    m_audioEffectInterface->setEcho(echo);
    emit profileTask(this, 4, QVariant::fromValue(echo));
}

// Room size, damping, diffusion and density arrive as percentages and are scaled to fractions, so
// a room size of 50 becomes 0.5.
void MainController::applyReverb(const AudioMixer::MicReverb &record, bool defaults)
{
    KdEffect::Reverb reverb;
    reverb.time = double(pick(record.time, defaults));
    reverb.roomSize = pick(record.roomSize, defaults) / 100.0;
    reverb.damp = pick(record.damp, defaults) / 100.0;
    reverb.diffusion = pick(record.diffusion, defaults) / 100.0;
    reverb.density = pick(record.density, defaults) / 100.0;
    reverb.mode = 0.0;
    reverb.gain = pick(record.level, defaults);
    reverb.wetGain = -2;
    m_audioEffectInterface->setReverb(reverb);
    // The preset id is stored even though the parameters themselves go only to the console and the
    // profile worker.
    m_settingController->setReverbCurrentPresetId(record.presetId);
    emit profileTask(this, 5, QVariantList { record.presetId, QVariant::fromValue(reverb) });
}

// Every band is sent to the console and also written to the settings store under the record's
// preset; the equaliser emits no profile task.
void MainController::applyEqualizer(const AudioMixer::MicEQ &record, bool defaults)
{
    for (int band = 0; band < 8; ++band) {
        KdEffect::Equalizer eq;
        eq.type = kBands[band].type;
        eq.frequency = kBands[band].frequency;
        eq.q = 0.7;
        eq.gain = pick(record.bands[band], defaults);
        m_audioEffectInterface->setEQ(KdEffect::Equalizer::BAND(band), eq);
        m_settingController->setEQ(record.presetId, band, eq);
    }
    m_settingController->setEQCurrentPresetId(record.presetId);
}

void MainController::onEffectCode(QObject *, const QVariant &value, int code)
{
    // Three codes per effect: switch, switch with the defaults (restore), parameters.
    const int step = (code - EVENT_SET_NOISE_GATE_ENABLE) % 3;
    const bool switchIt = step != 2;
    const bool parameters = step != 0;
    const bool defaults = step == 1;
    // Groups 0 to 4 are the noise gate, compressor, echo, reverb and equaliser; later offsets
    // reach default.
    switch ((code - EVENT_SET_NOISE_GATE_ENABLE) / 3) {
    case 0: {
        AudioMixer::MicNoiseGate record;
        if (!effectRecord(value, record, code))
            return;
        // The switch is applied to the console first, then stored, so a later settings push sees
        // the same state.
        if (switchIt) {
            m_audioEffectInterface->setNoiseGateEnable(record.enable);
            m_settingController->setNoiseGateEnable(record.enable);
        }
        if (parameters)
            applyNoiseGate(record, defaults);
        return;
    }
    case 1: {
        AudioMixer::MicCompressor record;
        if (!effectRecord(value, record, code))
            return;
        if (switchIt) {
            m_audioEffectInterface->setDRCEnable(record.enable);
            m_settingController->setDRCEnable(record.enable);
        }
        if (parameters)
            applyCompressor(record, defaults);
        return;
    }
    case 2: {
        AudioMixer::MicEcho record;
        if (!effectRecord(value, record, code))
            return;
        if (switchIt) {
            m_audioEffectInterface->setEchoEnable(record.enable);
            m_settingController->setEchoEnable(record.enable);
        }
        if (parameters)
            applyEcho(record, defaults);
        return;
    }
    case 3: {
        AudioMixer::MicReverb record;
        if (!effectRecord(value, record, code))
            return;
        if (switchIt) {
            m_audioEffectInterface->setReverbEnable(record.enable);
            m_settingController->setReverbEnable(record.enable);
        }
        if (parameters)
            applyReverb(record, defaults);
        return;
    }
    case 4: {
        AudioMixer::MicEQ record;
        if (!effectRecord(value, record, code))
            return;
        if (switchIt) {
            m_audioEffectInterface->setEQEnable(record.enable);
            m_settingController->setEqEnable(record.enable);
        }
        if (parameters)
            applyEqualizer(record, defaults);
        return;
    }
    // Codes outside the five groups are ignored.
    default:
        return;
    }
}
