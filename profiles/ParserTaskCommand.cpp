/*
 * Turns the JSON replies of the profile tasks into the lists and records the windows show, and
 * reads the microphone effect settings into range-carrying records. The drawer parse rebuilds the
 * side-bar mapping table and fills categoryLabels; the profile and content parses read those two
 * members afterwards to translate titles and to label rows. Every reader goes through the same
 * lenient helpers, so malformed input yields defaults rather than errors. getMicCoreData stands
 * apart: it reads the settings store, never a reply, and pairs each stored value with its page
 * range and factory default.
 */
#include "profiles/ParserTaskCommand.h"

#include "settings/CommonSettingController.h"
#include "profiles/MicEffectJson.h"
#include "device/KdStrings.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <cmath>
#include <limits>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
// Calling it from here also keeps the catalogues in binaries that link the static library.
static void initLanguageResource()
{
    // The constructor reaches this through a function-local static, so the resource is registered
    // once per process however many parsers are built.
    Q_INIT_RESOURCE(languages);
}

namespace {

namespace Keys = KdProfileKeys;

// Joins a drawer group title and an entry title into the entry's label: group "Hotkey" and entry
// "Text" give "Hotkey - Text".
const QString kLabelFormat = QStringLiteral("%1 - %2");

// The side-bar keys, in the order they enter the table; their texts live in the catalogues
// under the context "QObject".
const char *const kMappingKeys[] = {
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_GROUP_QM"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_QM_GROUP"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_QM_MUTE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_QM_EQUALIZER"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_QM_HK_PROFILE_SWITCH"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_QM_MX_PROFILE_SWITCH"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_QM_MONITOR"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_QM_SOUNDBOARD_PLAYER"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_QM_SOUNDBOARD_STOP"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_GROUP_SYSTEM"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_SYSTEM_SWITCH_M1_M2"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_SYSTEM_APP_FILE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_SYSTEM_HOTKEY"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_SYSTEM_MULTIMEDIA"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_SYSTEM_TEXT"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_VIDORRA_SCENE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_VIDORRA_SCREENSHOT"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_VIDORRA_RECORD"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_VIDORRA_STREAM"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_VIDORRA_SOURCE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_GROUP_STLOBS"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_STLOBS_SCENE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_STLOBS_MIXER_AUDIO"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_STLOBS_RECORD"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_STLOBS_STREAM"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_STLOBS_SOURCE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_GROUP_OBS"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_OBS_SCENE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_OBS_MIXER_AUDIO"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_OBS_RECORD"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_OBS_STREAM"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_OBS_SOURCE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_GROUP_YT"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_YT_MESSAGE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_YT_WATCH"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_YT_CHATBOX"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_GROUP_TW"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_TW_MESSAGE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_TW_VEIWER"),
    QT_TRANSLATE_NOOP("QObject", "LAB_HOTKEY_TW_CHATBOX"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_QM_SWITCH"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_QM_PLAYER"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_QM_STOP"),
    QT_TRANSLATE_NOOP("QObject", "LAB_PANEL_HW_DEFAULT"),
    QT_TRANSLATE_NOOP("QObject", "LAB_PANEL_MIX_DEFAULT"),
    QT_TRANSLATE_NOOP("QObject", "LAB_QM_MIC"),
    QT_TRANSLATE_NOOP("QObject", "LAB_QM_LINEIN"),
    QT_TRANSLATE_NOOP("QObject", "LAB_QM_CONSOLE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_QM_SYSTEM"),
    QT_TRANSLATE_NOOP("QObject", "LAB_QM_GAME"),
    QT_TRANSLATE_NOOP("QObject", "LAB_QM_CHAT"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_GROUP_VIDORRA"),
    QT_TRANSLATE_NOOP("QObject", "LAB_PLUGIN_MULTIMEDIA_PLAY_PAUSE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_PLUGIN_MULTIMEDIA_PREVIOUS_TRACK"),
    QT_TRANSLATE_NOOP("QObject", "LAB_PLUGIN_MULTIMEDIA_NEXT_TRACK"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_SP_PLAY_URL"),
    QT_TRANSLATE_NOOP("QObject", "LAB_PLUGIN_MULTIMEDIA_VOLUME_INCREASE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_PLUGIN_MULTIMEDIA_VOLUME_DECREASE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_SP_SHUFFLE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_SP_REPEAT"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_SP_PLAYING_NOW"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_YT_SUBSCRIBE"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_TW_FOLLOWER"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_QM_MIXER_DASHBOARD"),
    QT_TRANSLATE_NOOP("QObject", "LAB_SIDEBAR_QM_MIX_SWITCH"),
};

// A missing success key, or one holding an array or a scalar, gives an empty object, so every
// field read from it falls back to its default.
QJsonObject successObject(const QJsonObject &reply)
{
    return reply.value(Keys::kSuccess).toObject();
}

// QJsonValue::toString gives an empty text for a missing key or a non-string value.
QString text(const QJsonObject &object, QLatin1String key)
{
    return object.value(key).toString();
}

int number(const QJsonObject &object, QLatin1String key)
{
    return object.value(key).toInt();
}

// QJsonValue::toBool gives false for anything but a JSON boolean, so the number 1 reads as false.
bool flag(const QJsonObject &object, QLatin1String key)
{
    return object.value(key).toBool();
}

// Column order must match the header's row description; the label comes from labels by category
// and is empty when the drawer never listed that category. With offset 100, x 2 and y 0 become 102
// and 100.
QVector<QVariant> contentRow(const QJsonObject &entry, const QMap<QString, QString> &labels, int offset)
{
    const QString category = text(entry, Keys::kCategory);
    return { text(entry, Keys::kId), category, labels.value(category), text(entry, Keys::kSlot),
        text(entry, Keys::kType), number(entry, Keys::kPage), number(entry, Keys::kX) + offset,
        number(entry, Keys::kY) + offset };
}

// Aggregate order is minimum, maximum, current, default; the same order holds for the two helpers
// below.
AudioMixer::IntGroup intGroup(int minimum, int maximum, int current, int defaultValue)
{
    return { minimum, maximum, current, defaultValue };
}

AudioMixer::DoubleGroup doubleGroup(double minimum, double maximum, double current, double defaultValue)
{
    return { minimum, maximum, current, defaultValue };
}

AudioMixer::IntRangeDoubleGroup intRangeDoubleGroup(int minimum, int maximum, double current, double defaultValue)
{
    return { minimum, maximum, current, defaultValue };
}

// Toward zero; a value beyond the int range (only a hand-edited file holds one) reads 0.
int truncated(double value)
{
    // The guard is needed because casting a NaN or out-of-range double to int is undefined
    // behaviour. For example -3.7 gives -3, and 1e10 or NaN give 0.
    if (!std::isfinite(value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(value);
}

// A stored fraction (or cubic metres) in the pages' hundredths. Rounded to the nearest: 0.29 x 100
// is 28.999... in binary, and the pages' sliders would show 28 for it.
double hundredths(double value)
{
    // For example 0.29 gives 29, 0.85 gives 85 and 12.15 gives 1215.
    return std::round(value * 100.0);
}

// The ranges the device core library accepts for the values no effect page shows.
constexpr int kEchoSecondLevelMin = -96;
constexpr int kEchoSecondLevelMax = 0;
constexpr int kDrcFirstThresholdMin = -96;
constexpr int kDrcFirstThresholdMax = -2;
constexpr int kDrcFirstAttackMin = 1;
constexpr int kDrcFirstAttackMax = 200;
constexpr int kDrcFirstReleaseMin = 1;
constexpr int kDrcFirstReleaseMax = 1000;
// The wet gain record always shows 0 within this range, whatever the store holds.
constexpr int kReverbWetGainMin = -96;
constexpr int kReverbWetGainMax = 0;

// Factory defaults of the four reverb presets, in the pages' units.
constexpr int kReverbLevelDefault[MicEffectJson::kReverbPresetCount] = { -10, -10, -8, -6 };
// Each table is indexed by the preset number n of the reverb loop, 0 up to kReverbPresetCount - 1.
constexpr int kReverbTimeDefault[MicEffectJson::kReverbPresetCount] = { 1, 1, 1, 2 };
constexpr double kReverbRoomDefault[MicEffectJson::kReverbPresetCount] = { 1215.0, 1800.0, 2000.0, 2300.0 };
constexpr double kReverbDampDefault[MicEffectJson::kReverbPresetCount] = { 100.0, 100.0, 85.0, 60.0 };
constexpr double kReverbDiffusionDefault[MicEffectJson::kReverbPresetCount] = { 100.0, 40.0, 50.0, 60.0 };
// One default serves all four presets.
constexpr int kReverbWetGainDefault = -2;

} // namespace

ParserTaskCommand::ParserTaskCommand()
{
    // A local static is initialised once, and thread-safely, in C++11 and later; the comma
    // expression runs the initialiser and yields true to hold it.
    static const bool resourceReady = (initLanguageResource(), true);
    Q_UNUSED(resourceReady)
}

// Plug-in drawer --------------------------------------------------------------------------

QList<AudioMixer::PluginHotKeyNode> ParserTaskCommand::parserPluginCategory(QJsonObject &reply)
{
    // The table is rebuilt on every drawer parse from the catalogue installed at that moment, so
    // titles follow a language change; insert overwrites, so repeated calls add no duplicates.
    initMappingTable();
    const QJsonObject param = reply.value(Keys::kParam).toObject();
    // A missing or non-array built-in key gives no groups, and the V2 groups still follow.
    QJsonArray groups = param.value(Keys::kBuiltIn).toArray();
    // Web plug-in groups follow the built-in ones.
    for (const QJsonValue &group : param.value(QLatin1String("V2")).toArray())
        groups.append(group);

    QList<AudioMixer::PluginHotKeyNode> result;
    for (const QJsonValue &groupValue : groups) {
        const QJsonObject group = groupValue.toObject();
        AudioMixer::PluginHotKeyNode node;
        node.category = text(group, Keys::kCategory);
        node.menu_icon = text(group, Keys::kMenuIcon);
        // A title with no table entry is shown as received.
        node.title = getMappingTable(text(group, Keys::kTitle));
        // Every group read starts open in the drawer.
        node.loaded = 1;
        for (const QJsonValue &entryValue : group.value(Keys::kSubnode).toArray()) {
            const QJsonObject entry = entryValue.toObject();
            AudioMixer::PluginHotKeySub sub;
            sub.category = text(entry, Keys::kCategory);
            sub.title = getMappingTable(text(entry, Keys::kTitle));
            sub.subtitle = text(entry, Keys::kSubtitle);
            sub.menu_icon = text(entry, Keys::kMenuIcon);
            sub.panel_icon = text(entry, Keys::kPanelIcon);
            sub.type = text(entry, Keys::kType);
            // The label uses the mapped titles, so it is in the current language.
            sub.label = kLabelFormat.arg(node.title, sub.title);
            // categoryLabels is never cleared: a later entry with the same category replaces the
            // earlier label, and categories from earlier calls stay.
            categoryLabels.insert(sub.category, sub.label);
            // Only a widget spans cells; a button is always one.
            const bool widget = sub.type == Keys::kWidgets;
            // A widget missing its width or height key reads 0 cells in that direction.
            sub.width = widget ? number(entry, Keys::kWidth) : 1;
            sub.height = widget ? number(entry, Keys::kHeight) : 1;
            node.subnodes.append(sub);
        }
        result.append(node);
    }
    return result;
}

// Profile lists ---------------------------------------------------------------------------

QList<AudioMixer::WidgetsProfiles> ParserTaskCommand::parserWidgetsProfiles(QJsonObject &reply)
{
    QList<AudioMixer::WidgetsProfiles> result;
    // Unlike the other replies, success is read as an array here; an object or missing value gives
    // an empty list.
    for (const QJsonValue &value : reply.value(Keys::kSuccess).toArray()) {
        const QJsonObject entry = value.toObject();
        // Aggregate order is id, type, mapped title.
        result.append({ text(entry, Keys::kId), text(entry, Keys::kType), getMappingTable(text(entry, Keys::kTitle)) });
    }
    return result;
}

int ParserTaskCommand::parserRecentUsedWidgetsProfile(QJsonObject &reply, QList<AudioMixer::WidgetsProfiles> profiles)
{
    // A reply without an id names no profile, not one whose id is empty.
    const QString id = text(successObject(reply), Keys::kId);
    // An empty id would otherwise match a profile whose id is missing.
    if (id.isEmpty())
        return 0;
    // Scans front to back, so the first of several entries with the id wins, unlike the mixer
    // version. A reply naming no listed id also returns 0, the same as a match on the first entry.
    for (int i = 0; i < profiles.size(); ++i) {
        if (profiles.at(i).id == id)
            return i;
    }
    return 0;
}

QList<AudioMixer::MixerProfiles> ParserTaskCommand::parserMixerProfiles(QJsonObject &reply)
{
    QList<AudioMixer::MixerProfiles> result;
    for (const QJsonValue &value : reply.value(Keys::kSuccess).toArray()) {
        const QJsonObject entry = value.toObject();
        AudioMixer::MixerProfiles profile;
        profile.id = text(entry, Keys::kId);
        profile.type = text(entry, Keys::kType);
        profile.title = getMappingTable(text(entry, Keys::kTitle));
        result.append(profile);
    }
    return result;
}

int ParserTaskCommand::parserRecentUsedMixerProfile(QJsonObject &reply, QList<AudioMixer::MixerProfiles> profiles)
{
    // The last of several entries with the id, as the mixer list has always answered.
    const QString id = text(successObject(reply), Keys::kId);
    if (id.isEmpty())
        return 0;
    // Scans back to front, so with ids a, b, a and a reply naming a, the result is 2.
    for (int i = profiles.size() - 1; i >= 0; --i) {
        if (profiles.at(i).id == id)
            return i;
    }
    return 0;
}

// Profile contents ------------------------------------------------------------------------

QList<QVector<QVariant>> ParserTaskCommand::parserWidgetsProfileContent(QJsonObject &reply)
{
    // Widget rows are appended before function-key rows, and only function keys are shifted by
    // kFunctionKeyOffset.
    const QJsonObject success = successObject(reply);
    QList<QVector<QVariant>> rows;
    for (const QJsonValue &value : success.value(Keys::kWidget).toArray())
        rows.append(contentRow(value.toObject(), categoryLabels, 0));
    for (const QJsonValue &value : success.value(Keys::kFunctionKey).toArray())
        rows.append(contentRow(value.toObject(), categoryLabels, kFunctionKeyOffset));
    return rows;
}

QList<AudioMixer::PluginAudioMixerNode> ParserTaskCommand::parserMixerProfileContent(QJsonObject &reply)
{
    const QJsonObject success = successObject(reply);
    const QString profileId = text(success, Keys::kId);
    QList<AudioMixer::PluginAudioMixerNode> decks;
    for (const QJsonValue &deckValue : success.value(Keys::kDecks).toArray()) {
        const QJsonObject deckObject = deckValue.toObject();
        AudioMixer::PluginAudioMixerNode deck;
        // The profile id is copied into every deck and knob, so each carries the id the update
        // tasks need.
        deck.id = profileId;
        deck.deck = number(deckObject, Keys::kDeck);
        // Mix names are shown as stored.
        deck.title = text(deckObject, Keys::kTitle);
        deck.volume = number(deckObject, Keys::kVolume);
        deck.muted = flag(deckObject, Keys::kMuted);
        for (const QJsonValue &knobValue : deckObject.value(Keys::kKnobs).toArray()) {
            const QJsonObject knobObject = knobValue.toObject();
            AudioMixer::PluginAudioMixerSub knob;
            knob.id = profileId;
            knob.deck = deck.deck;
            // Knob categories are read as numbers, whereas drawer categories are texts; a text
            // category here reads 0.
            knob.category = number(knobObject, Keys::kCategory);
            // Knob titles go through the mapping table while deck titles do not.
            knob.title = getMappingTable(text(knobObject, Keys::kTitle));
            knob.type = text(knobObject, Keys::kType);
            knob.volume = number(knobObject, Keys::kVolume);
            knob.muted = flag(knobObject, Keys::kMuted);
            knob.monitor = flag(knobObject, Keys::kMonitor);
            deck.knobs.append(knob);
        }
        decks.append(deck);
    }
    return decks;
}

int ParserTaskCommand::parserMixerMode(QJsonObject &reply)
{
    // 0 when success or mode is missing; the output parse below behaves the same way.
    return number(successObject(reply), Keys::kMode);
}

int ParserTaskCommand::parserMixerOutput(QJsonObject &reply)
{
    return number(successObject(reply), Keys::kOutput);
}

// Side-bar mapping ------------------------------------------------------------------------

void ParserTaskCommand::initMappingTable()
{
    // QCoreApplication::translate returns the key itself when the catalogue has no text for it, so
    // every key maps to something.
    for (const char *key : kMappingKeys)
        mappingTable.insert(QString::fromLatin1(key), QCoreApplication::translate("QObject", key));
}

QString ParserTaskCommand::getMappingTable(QString key)
{
    const auto found = mappingTable.constFind(key);
    // A lookup miss hands back the key unchanged; the drawer, profile and knob titles rely on
    // this.
    return found == mappingTable.constEnd() ? key : found.value();
}

// Microphone effects ----------------------------------------------------------------------

AudioMixer::MicCoreData ParserTaskCommand::getMicCoreData(CommonSettingController *settings)
{
    // Passing null selects the shared instance, so callers need not fetch it.
    if (!settings)
        settings = CommonSettingController::getInstance();
    AudioMixer::MicCoreData data;

    // Each record starts from the values the page shows when its text cannot be read.
    KdEffect::NoiseGate gate;
    gate.openThreshold = -96;
    gate.closeThreshold = -96;
    gate.attackTime = 0;
    gate.attackDebonce = 0;
    gate.holdTime = 0;
    gate.releaseTime = 0;
    gate.wetRatio = 0.0;
    settings->getNoiseGate(gate);
    const bool gateEnable = settings->getNoiseGateEnable();

    KdEffect::DynamicRangeCompression drcFirst { 0.0, 0.0, 0, 0 };
    KdEffect::DynamicRangeCompression drcSecond { 0.0, 0.0, 0, 0 };
    int drcGain = 0;
    settings->getDRC(drcFirst, drcSecond, drcGain);
    const bool drcEnable = settings->getDRCEnable();

    KdEffect::Echo echo;
    echo.time = 45.0;
    echo.delay = 272;
    echo.gain = -12;
    echo.secondGain = -6;
    settings->getEcho(echo);
    const bool echoEnable = settings->getEchoEnable();

    // The current preset id starts at 1 for reverb and 0 for the equaliser when the store does not
    // set it; every record of a kind carries the same id.
    int reverbPreset = 1;
    settings->getReverbCurrentPresetId(reverbPreset);
    for (int n = 0; n < MicEffectJson::kReverbPresetCount; ++n) {
        KdEffect::Reverb reverb { 11.3, 23.13, 0.5, 0.5, 0.5, 0.0, 0, 0 };
        // Each preset starts from the same seed values before the store overwrites them.
        settings->getReverb(n, reverb);
        AudioMixer::MicReverb record;
        // One enable flag serves all reverb presets, read again for each record.
        record.enable = settings->getReverbEnable();
        record.flag = false;
        // The level is carried in dB as stored, with no scaling, while its default differs per
        // preset.
        record.level = intGroup(-96, 0, reverb.gain, kReverbLevelDefault[n]);
        // A stored time of 2.9 shows as 2.
        record.time = intGroup(1, 23, truncated(reverb.time), kReverbTimeDefault[n]);
        // A room size the console refuses (files written before the ranges were shared may
        // hold 12.00) is shown as the nearest size it takes, which is what it is sent.
        record.roomSize = doubleGroup(AudioMixer::kReverbRoomSizeMin, AudioMixer::kReverbRoomSizeMax,
            qBound<double>(AudioMixer::kReverbRoomSizeMin, hundredths(reverb.roomSize), AudioMixer::kReverbRoomSizeMax),
            kReverbRoomDefault[n]);
        record.damp = doubleGroup(0.0, 100.0, hundredths(reverb.damp), kReverbDampDefault[n]);
        // The mode is carried unscaled, unlike the damp, diffusion and density fractions around
        // it.
        record.mode = doubleGroup(0.0, 10.0, reverb.mode, 0.0);
        record.diffusion = doubleGroup(0.0, 100.0, hundredths(reverb.diffusion), kReverbDiffusionDefault[n]);
        // Density has the same default of 100 for every preset.
        record.density = doubleGroup(0.0, 100.0, hundredths(reverb.density), 100.0);
        // The stored wet gain is not carried; the page does not show it.
        record.wetGain = intGroup(kReverbWetGainMin, kReverbWetGainMax, 0, kReverbWetGainDefault);
        record.texts.clear();
        record.presetId = reverbPreset;
        data.reverbs.append(record);
    }

    int eqPreset = 0;
    settings->getEQCurrentPresetId(eqPreset);
    for (int n = 0; n < MicEffectJson::kEqPresetCount; ++n) {
        KdEffect::Equalizer bands[MicEffectJson::kEqBandCount];
        settings->getEQ(n, bands);
        AudioMixer::MicEQ record;
        record.enable = settings->getEqEnable();
        record.flag = false;
        for (int b = 0; b < MicEffectJson::kEqBandCount; ++b)
            record.bands[b] = intGroup(-9, 9, bands[b].gain, MicEffectJson::factoryEqGain(n, b));
        // The record's id is its preset index, 0 up to kEqPresetCount - 1.
        record.id = n;
        record.texts.clear();
        record.presetId = eqPreset;
        data.eqs.append(record);
    }

    AudioMixer::MicNoiseGate &g = data.noiseGate;
    g.enable = gateEnable;
    g.flag = false;
    // Current values are passed as read and are not bounded to these ranges, so the seed of -96
    // stays below the open-threshold minimum of -70; only the reverb room size is bounded.
    g.openThreshold = intGroup(-70, 0, gate.openThreshold, -26);
    g.closeThreshold = intGroup(-76, -6, gate.closeThreshold, -32);
    g.attackTime = intGroup(0, 20, gate.attackTime, 20);
    g.holdTime = intGroup(10, 200, gate.holdTime, 200);
    g.releaseTime = intGroup(10, 2000, gate.releaseTime, 150);

    // The first stage is not shown and always carries its fixed values; the stored one is
    // not consulted.
    AudioMixer::MicCompressor &c = data.compressor;
    c.enable = drcEnable;
    c.flag = false;
    // Integer limits with a double current value: the first-stage threshold is fixed at -96.0.
    c.stage1Threshold = intRangeDoubleGroup(kDrcFirstThresholdMin, kDrcFirstThresholdMax, -96.0, -96.0);
    c.stage1Ratio = doubleGroup(1.0, 7.9, 1.0, 1.0);
    c.stage1AttackTime = intGroup(kDrcFirstAttackMin, kDrcFirstAttackMax, 1, 1);
    c.stage1ReleaseTime = intGroup(kDrcFirstReleaseMin, kDrcFirstReleaseMax, 1, 1);
    c.threshold = intRangeDoubleGroup(-30, 0, drcSecond.threshold, -18.0);
    // A stored ratio of 0.3 shows as 30.
    c.ratio = doubleGroup(0.0, 100.0, hundredths(drcSecond.ratio), 30.0);
    c.attackTime = intGroup(1, 200, drcSecond.attackTime, 6);
    c.releaseTime = intGroup(1, 200, drcSecond.releaseTime, 60);
    // The output gain comes from the third value getDRC fills, not from either stage.
    c.outputGain = intGroup(0, 12, drcGain, 5);

    AudioMixer::MicEcho &e = data.echo;
    e.enable = echoEnable;
    e.flag = false;
    e.level = intGroup(-96, 0, echo.gain, -12);
    // The echo time is carried unscaled as a double, unlike the reverb fractions.
    e.time = doubleGroup(2.0, 90.0, echo.time, 5.0);
    e.delay = intGroup(81, 250, echo.delay, 150);
    // The dry gain is not stored: the page shows the level the echo starts from.
    e.secondLevel = intGroup(kEchoSecondLevelMin, kEchoSecondLevelMax, echo.secondGain, echo.secondGain);
    return data;
}
