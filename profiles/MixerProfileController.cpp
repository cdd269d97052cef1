/*
 * Keeps the user's mixer profiles as a list of owned ProfileInfo records and mirrors them to a
 * settings file. Each profile holds decks, and each deck holds knobs; the file stores these as
 * arrays nested three deep. loadProfiles rebuilds the whole model from the file, and saveProfiles
 * rewrites the whole file from the model. Every public operation except the static
 * profileInfo2JsonObject takes m_lock first, then works through private helpers that assume the
 * lock is held. profileOrFail and deckOrFail write the reply's error and return nullptr when
 * something is missing, and most changes finish by calling saveProfiles.
 */
#include "profiles/MixerProfileController.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "profiles/KdMixerProfilesSetting.h"
#include "settings/SettingsFile.h"
#include "device/KdStrings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUuid>

#include <algorithm>

namespace {
// Category for this file's warnings and debug lines, so they can be switched on or off as a group.
Q_LOGGING_CATEGORY(lcMixerProfiles, "orvel.profiles.mixer")

namespace Keys = KdProfileKeys;
namespace Task = KdProfileTask;

// File keys of "KdMixerProfiles.plist".
const QString kGroupAppInfo = QStringLiteral("AppInfo");
const QString kRecentUsedMixerProfileId = QStringLiteral("RecentUsedMixerProfileId");
const QString kGroupProfileInfo = QStringLiteral("ProfileInfo");
const QString kArrayProfile = QStringLiteral("ArrayProfile");
const QString kArrayDeck = QStringLiteral("ArrayDeck");
const QString kArrayKnob = QStringLiteral("ArrayKnob");
// The profile keys sit in each entry of ArrayProfile. The deck keys sit in each profile's
// ArrayDeck, and the knob keys in each deck's ArrayKnob.
const QString kProfileId = QStringLiteral("profile.id");
const QString kProfileTitle = QStringLiteral("profile.title");
const QString kProfileType = QStringLiteral("profile.type");
const QString kProfileOn48V = QStringLiteral("profile.on48V");
const QString kProfileMicGain = QStringLiteral("profile.micgain");
const QString kProfileMixerMode = QStringLiteral("profile.mixer_mode");
const QString kProfileMixerOutput = QStringLiteral("profile.mixer_output");
const QString kDeckIndex = QStringLiteral("deck.index");
const QString kDeckTitle = QStringLiteral("deck.title");
const QString kDeckLevel = QStringLiteral("deck.level");
const QString kDeckMuted = QStringLiteral("deck.muted");
const QString kKnobTitle = QStringLiteral("knob.title");
const QString kKnobType = QStringLiteral("knob.type");
const QString kKnobCategory = QStringLiteral("knob.category");
const QString kKnobLevel = QStringLiteral("knob.level");
const QString kKnobMuted = QStringLiteral("knob.muted");
const QString kKnobMonitor = QStringLiteral("knob.monitor");

const QString kMixerProfileType = QStringLiteral("mixer_profile");
// Taken from the task namespace so this store's "no such profile" reply uses the same text as the
// rest of the profile tasks.
const QString kErrorNoSuchProfile = Task::kErrorNoSuchProfile;
const QString kErrorInvalidProfileId = QStringLiteral("Invalid profile id");
const QString kErrorInvalidOrEmptyId = QStringLiteral("Invalid or empty profile id");
const QString kErrorDeckWrong = QStringLiteral("Deck is wrong");
const QString kErrorDeckOutOfRange = QStringLiteral("Deck is out of range");
const QString kErrorCategoryOutOfRange = QStringLiteral("Category is out of range");

// What a profile made by the system holds: two decks of six knobs.
constexpr int kDeckCount = 2;
constexpr int kKnobCount = 6;
// Levels given to decks and knobs that the system creates, whether in a new profile or to fill
// gaps in a copied one.
constexpr int kNewDeckVolume = 100;
constexpr int kNewKnobVolume = 50;

// Without braces, an id is the 36-character hyphenated form, and that form is what replies and the
// file carry.
QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The reply gets an error by inserting Task::kError, so a second call on the same reply replaces
// the earlier message.
void fail(QJsonObject &reply, const QString &message)
{
    reply.insert(Task::kError, message);
}

} // namespace

// The three lists are read by position: knobTitles[i] goes with knobTypes[i] for knob i, and
// deckTitles[d] names deck d. Their sizes match kKnobCount (6) and kDeckCount (2).
MixerProfileController::MixerProfileController(QObject *parent)
    : QObject(parent)
    , knobTitles({ QStringLiteral("LAB_QM_MIC"), QStringLiteral("LAB_QM_LINEIN"), QStringLiteral("LAB_QM_CONSOLE"),
          QStringLiteral("LAB_QM_SYSTEM"), QStringLiteral("LAB_QM_GAME"), QStringLiteral("LAB_QM_CHAT") })
    , knobTypes({ Keys::kMic, Keys::kLineIn, Keys::kConsole, Keys::kSystem, Keys::kGame, Keys::kChat })
    , deckTitles({ KdMixerName::kCreatorMix, KdMixerName::kAudienceMix })
{
}

MixerProfileController::~MixerProfileController() = default;

bool MixerProfileController::init(const QJsonObject &param)
{
    Q_UNUSED(param)
    const std::lock_guard<std::mutex> locker(m_lock);
    // The lock is held across both loading and creation. std::mutex is not recursive, so the
    // public createProfileFromScratch, which locks again, cannot be called from here.
    loadProfiles();
    if (!profiles.empty())
        return true;

    QJsonObject reply;
    // An empty param means the new profile gets the translated default title. createFromScratch
    // saves the file before this method sets recentProfileId.
    createFromScratch(QJsonObject(), reply);
    if (reply.contains(Task::kError))
        return false;
    // In memory only: the file keeps the id it had until the next save.
    recentProfileId = reply.value(Task::kSuccess).toObject().value(Keys::kId).toString();
    return true;
}

// File ------------------------------------------------------------------------------------

void MixerProfileController::onLoadProfiles()
{
    const std::lock_guard<std::mutex> locker(m_lock);
    loadProfiles();
}

void MixerProfileController::onSaveProfiles()
{
    const std::lock_guard<std::mutex> locker(m_lock);
    saveProfiles();
}

// Callers hold m_lock. The model is cleared first, so a file that cannot be read leaves no
// profiles, and init then creates a default one.
void MixerProfileController::loadProfiles()
{
    profiles.clear();
    const QString path = KdMixerProfilesSetting::getKdMixerProfilesSettingsPath();
    SettingsFile file(path, SettingsFile::ReadOnly);
    QSettings &settings = file.settings();
    if (settings.status() != QSettings::NoError)
        qCWarning(lcMixerProfiles) << "[MixerProfileController][LoadProfiles] cannot read" << path
                                   << "; it is kept aside at the next save";

    settings.beginGroup(kGroupAppInfo);
    // Read whether or not that profile exists; a missing key gives an empty id.
    recentProfileId = settings.value(kRecentUsedMixerProfileId).toString();
    settings.endGroup();

    // The stored sizes are not trusted: the loops go over the entries the file holds.
    bool consistent = true;
    settings.beginGroup(kGroupProfileInfo);
    // One flag is shared by every arrayEntries call at all three levels, so a disagreement
    // anywhere marks the whole file.
    const QList<int> profileEntries = SettingsFile::arrayEntries(settings, kArrayProfile, consistent);
    settings.beginReadArray(kArrayProfile);
    for (const int i : profileEntries) {
        // The index comes from the file's own entries, not from a counter. Profiles are appended
        // in that order, so entries 0 and 2 load as two profiles and are saved back as 0 and 1.
        settings.setArrayIndex(i);
        auto profile = std::make_unique<ProfileInfo>();
        profile->id = settings.value(kProfileId).toString();
        profile->title = settings.value(kProfileTitle).toString();
        profile->type = settings.value(kProfileType).toString();
        // Missing keys fall back to these defaults. Note that a deck or knob with no muted key
        // loads as muted, whereas defaultDeck and defaultKnob build them unmuted.
        profile->on48V = settings.value(kProfileOn48V, false).toBool();
        profile->micGain = settings.value(kProfileMicGain, 0).toInt();
        profile->mixerMode = settings.value(kProfileMixerMode, 0).toInt();
        profile->mixerOutput = settings.value(kProfileMixerOutput, 0).toInt();

        // Called after setArrayIndex, so it looks inside the current profile's entry for that
        // profile's own decks.
        const QList<int> deckEntries = SettingsFile::arrayEntries(settings, kArrayDeck, consistent);
        settings.beginReadArray(kArrayDeck);
        for (const int j : deckEntries) {
            settings.setArrayIndex(j);
            DeckInfo deck;
            // Kept only to be written back; decks are looked up by their position in the vector,
            // never by this value.
            deck.index = settings.value(kDeckIndex, 0).toInt();
            deck.title = settings.value(kDeckTitle).toString();
            deck.volume = settings.value(kDeckLevel, 0).toInt();
            deck.muted = settings.value(kDeckMuted, true).toBool();

            const QList<int> knobEntries = SettingsFile::arrayEntries(settings, kArrayKnob, consistent);
            settings.beginReadArray(kArrayKnob);
            for (const int k : knobEntries) {
                settings.setArrayIndex(k);
                KnobInfo knob;
                knob.category = settings.value(kKnobCategory, 0).toInt();
                knob.title = settings.value(kKnobTitle).toString();
                knob.type = settings.value(kKnobType).toString();
                knob.volume = settings.value(kKnobLevel, 0).toInt();
                knob.muted = settings.value(kKnobMuted, true).toBool();
                knob.monitor = settings.value(kKnobMonitor, false).toBool();
                deck.knobs.append(knob);
            }
            settings.endArray();
            profile->decks.append(deck);
        }
        settings.endArray();
        profiles.push_back(std::move(profile));
    }
    settings.endArray();
    settings.endGroup();
    if (!consistent) // kept as it was before the next save rewrites it
        SettingsFile::keepCopyAside(path, QStringLiteral("disagrees with itself"));
}

// Callers hold m_lock. The file is rebuilt entirely from the model, and every array is renumbered
// from 0 in vector order.
void MixerProfileController::saveProfiles()
{
    // Opened for writing: a file that could not be read is moved aside first, not overwritten.
    SettingsFile file(KdMixerProfilesSetting::getKdMixerProfilesSettingsPath(), SettingsFile::ReadWrite);
    QSettings &settings = file.settings();
    // Clearing first means keys not written below, such as a deleted profile's entries, do not
    // survive the save.
    settings.clear();

    settings.beginGroup(kGroupAppInfo);
    settings.setValue(kRecentUsedMixerProfileId, recentProfileId);
    settings.endGroup();

    settings.beginGroup(kGroupProfileInfo);
    settings.beginWriteArray(kArrayProfile);
    // profiles is a std::vector, so its size_t size and index are cast to fit QSettings' int array
    // index.
    for (int i = 0; i < int(profiles.size()); ++i) {
        const ProfileInfo &profile = *profiles[size_t(i)];
        settings.setArrayIndex(i);
        settings.setValue(kProfileId, profile.id);
        settings.setValue(kProfileTitle, profile.title);
        settings.setValue(kProfileType, profile.type);
        settings.setValue(kProfileOn48V, profile.on48V);
        settings.setValue(kProfileMicGain, profile.micGain);
        settings.setValue(kProfileMixerMode, profile.mixerMode);
        settings.setValue(kProfileMixerOutput, profile.mixerOutput);
        settings.beginWriteArray(kArrayDeck);
        for (int j = 0; j < profile.decks.size(); ++j) {
            const DeckInfo &deck = profile.decks.at(j);
            settings.setArrayIndex(j);
            settings.setValue(kDeckIndex, deck.index);
            settings.setValue(kDeckTitle, deck.title);
            settings.setValue(kDeckLevel, deck.volume);
            settings.setValue(kDeckMuted, deck.muted);
            settings.beginWriteArray(kArrayKnob);
            for (int k = 0; k < deck.knobs.size(); ++k) {
                const KnobInfo &knob = deck.knobs.at(k);
                settings.setArrayIndex(k);
                settings.setValue(kKnobTitle, knob.title);
                settings.setValue(kKnobType, knob.type);
                // The stored category is written back as loaded, even though replies report the
                // knob's position instead.
                settings.setValue(kKnobCategory, knob.category);
                settings.setValue(kKnobLevel, knob.volume);
                settings.setValue(kKnobMuted, knob.muted);
                settings.setValue(kKnobMonitor, knob.monitor);
            }
            settings.endArray();
        }
        settings.endArray();
    }
    settings.endArray();
    settings.endGroup();
    // Flushes the rewritten content. The result is not returned, so callers cannot tell whether
    // the write reached the disk.
    file.sync();
}

// Model helpers ---------------------------------------------------------------------------

MixerProfileController::ProfileInfo *MixerProfileController::getProfileInfo(const QString &id) const
{
    // Linear search that returns the first profile with this id. get() on the const unique_ptr
    // still yields a non-const pointer, which lets update callers modify the profile.
    const auto it = std::find_if(profiles.cbegin(), profiles.cend(),
        [&id](const std::unique_ptr<ProfileInfo> &profile) { return profile->id == id; });
    return it == profiles.cend() ? nullptr : it->get();
}

MixerProfileController::ProfileInfo *MixerProfileController::profileOrFail(
    const QString &id, const QString &emptyIdError, QJsonObject &reply) const
{
    // An empty id reports the caller's own message; only a non-empty unknown id gets
    // kErrorNoSuchProfile.
    if (id.isEmpty()) {
        fail(reply, emptyIdError);
        return nullptr;
    }
    ProfileInfo *profile = getProfileInfo(id);
    if (!profile)
        fail(reply, kErrorNoSuchProfile);
    return profile;
}

MixerProfileController::DeckInfo *MixerProfileController::deckOrFail(const QJsonObject &param, QJsonObject &reply)
{
    // The checks run in order: id key, profile, deck key, range. A missing id key and an unknown
    // id both report "no such profile", while an empty id reports kErrorInvalidProfileId.
    if (!param.contains(Keys::kId)) {
        fail(reply, kErrorNoSuchProfile);
        return nullptr;
    }
    ProfileInfo *profile = profileOrFail(param.value(Keys::kId).toString(), kErrorInvalidProfileId, reply);
    if (!profile)
        return nullptr;
    if (!param.contains(Keys::kDeck)) {
        fail(reply, kErrorDeckWrong);
        return nullptr;
    }
    // toInt gives 0 for a non-number or a fraction, so "deck": "1" addresses deck 0. With two
    // decks, 2 or -1 is out of range.
    const int deckNumber = param.value(Keys::kDeck).toInt();
    if (deckNumber < 0 || deckNumber >= profile->decks.size()) {
        fail(reply, kErrorDeckOutOfRange);
        return nullptr;
    }
    // Points into the profile's deck vector, so it is only usable while the lock is held and the
    // decks are not resized.
    return &profile->decks[deckNumber];
}

// A position past the six-entry lists gives an empty title and type, because QStringList::value
// returns an empty string there.
MixerProfileController::KnobInfo MixerProfileController::defaultKnob(int position) const
{
    KnobInfo knob;
    knob.category = position;
    knob.title = knobTitles.value(position);
    knob.type = knobTypes.value(position);
    knob.volume = kNewKnobVolume;
    knob.muted = false;
    knob.monitor = false;
    return knob;
}

MixerProfileController::DeckInfo MixerProfileController::defaultDeck(int position) const
{
    DeckInfo deck;
    // Every deck the system makes carries index 0; decks are found by position.
    deck.index = 0;
    deck.title = deckTitles.value(position);
    deck.volume = kNewDeckVolume;
    deck.muted = false;
    // Knobs 0 to 5 get categories equal to their positions, with the titles and types from the
    // constructor's lists.
    for (int c = 0; c < kKnobCount; ++c)
        deck.knobs.append(defaultKnob(c));
    return deck;
}

void MixerProfileController::track(const QString &action, const QString &label) const
{
    // Safe from the profile worker: the sender hands calls from other threads to its own.
    DelegateGoogleAnalytics::getInstance()->updateTrackingData(KdAnalytics::kCategoryProfile, action, label, 0);
}

// Static and takes no lock, so callers pass a profile they already hold under m_lock. The deck
// number and knob category in the output are positions d and k, not the stored index and category.
// A knob stored with category 3 at position 0 is reported as category 0.
void MixerProfileController::profileInfo2JsonObject(const ProfileInfo &info, QJsonObject &json)
{
    QJsonArray decks;
    for (int d = 0; d < info.decks.size(); ++d) {
        const DeckInfo &deck = info.decks.at(d);
        QJsonArray knobs;
        for (int k = 0; k < deck.knobs.size(); ++k) {
            const KnobInfo &knob = deck.knobs.at(k);
            knobs.append(QJsonObject { { Keys::kCategory, k }, { Keys::kTitle, knob.title }, { Keys::kType, knob.type },
                { Keys::kVolume, knob.volume }, { Keys::kMuted, knob.muted }, { Keys::kMonitor, knob.monitor } });
        }
        decks.append(QJsonObject { { Keys::kDeck, d }, { Keys::kTitle, deck.title }, { Keys::kVolume, deck.volume },
            { Keys::kMuted, deck.muted }, { Keys::kKnobs, knobs } });
    }
    json.insert(Keys::kId, info.id);
    json.insert(Keys::kTitle, info.title);
    json.insert(Keys::kType, info.type);
    json.insert(Task::kMic48V, info.on48V);
    json.insert(Task::kMicGain, info.micGain);
    json.insert(Keys::kMode, info.mixerMode);
    json.insert(Keys::kOutput, info.mixerOutput);
    json.insert(Keys::kDecks, decks);
}

// Creation and the list -------------------------------------------------------------------

void MixerProfileController::createProfileFromScratch(const QJsonObject &param, QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    createFromScratch(param, reply);
}

void MixerProfileController::createFromScratch(const QJsonObject &param, QJsonObject &reply)
{
    // Only param.target.title is read; an absent or non-string title gives an empty string, which
    // selects the translated default.
    const QString wanted = param.value(Task::kTarget).toObject().value(Keys::kTitle).toString();
    auto profile = std::make_unique<ProfileInfo>();
    profile->id = newUuid();
    profile->title = wanted.isEmpty() ? tr("LAB_PANEL_MIX_DEFAULT") : wanted;
    // on48V, micGain, mode and output keep the ProfileInfo defaults, and decks 0 and 1 are built
    // with default titles and levels.
    profile->type = kMixerProfileType;
    for (int d = 0; d < kDeckCount; ++d)
        profile->decks.append(defaultDeck(d));

    QJsonObject json;
    // The JSON must be built before the move below, because after push_back the local unique_ptr
    // is empty.
    profileInfo2JsonObject(*profile, json);
    profiles.push_back(std::move(profile));
    reply.insert(Task::kSuccess, json);
    // The reply is filled before the save, and the save's outcome does not change it.
    saveProfiles();
}

void MixerProfileController::createProfileWithExisted(const QJsonObject &param, QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // An empty source id and an unknown one both report kErrorNoSuchProfile. The lock covers the
    // lookup and the append below, so the source pointer stays valid.
    const ProfileInfo *source = profileOrFail(param.value(Task::kSource).toString(), kErrorNoSuchProfile, reply);
    if (!source)
        return;

    // The type is not copied; it takes the ProfileInfo default.
    auto profile = std::make_unique<ProfileInfo>();
    profile->id = newUuid();
    const QString wanted = param.value(Task::kTarget).toObject().value(Keys::kTitle).toString();
    profile->title = wanted.isEmpty() ? source->title : wanted;
    profile->on48V = source->on48V;
    profile->micGain = source->micGain;
    profile->mixerMode = source->mixerMode;
    profile->mixerOutput = source->mixerOutput;
    // Two decks of six knobs, whatever the source holds: a source written by another program
    // may lack some, and those come as a new profile would have them.
    for (int d = 0; d < kDeckCount; ++d) {
        if (d >= source->decks.size()) {
            profile->decks.append(defaultDeck(d));
            continue;
        }
        const DeckInfo &from = source->decks.at(d);
        // The deck index is not copied, so it starts at 0. Knobs present in the source are copied
        // whole, stored category included.
        DeckInfo deck;
        deck.title = from.title;
        deck.volume = from.volume;
        deck.muted = from.muted;
        for (int k = 0; k < kKnobCount; ++k)
            deck.knobs.append(k < from.knobs.size() ? from.knobs.at(k) : defaultKnob(k));
        profile->decks.append(deck);
    }

    QJsonObject json;
    profileInfo2JsonObject(*profile, json);
    profiles.push_back(std::move(profile));
    reply.insert(Task::kSuccess, json);
    saveProfiles();
}

void MixerProfileController::queryProfileList(QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // An empty list is reported as an error rather than as an empty array.
    if (profiles.empty()) {
        fail(reply, QStringLiteral("Profile list is empty"));
        return;
    }
    QJsonArray list;
    for (const auto &profile : profiles)
        list.append(QJsonObject {
            { Keys::kId, profile->id }, { Keys::kType, profile->type }, { Keys::kTitle, profile->title } });
    reply.insert(Task::kSuccess, list);
}

// Profile operations ----------------------------------------------------------------------

void MixerProfileController::queryProfileContent(const QString &id, QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // getProfileInfo is used directly, so an empty id gives "No such profile: " rather than an
    // empty-id message.
    const ProfileInfo *profile = getProfileInfo(id);
    if (!profile) {
        fail(reply, QStringLiteral("No such profile: %1").arg(id));
        return;
    }
    QJsonObject json;
    profileInfo2JsonObject(*profile, json);
    reply.insert(Task::kSuccess, json);
}

void MixerProfileController::updateProfileTitle(const QJsonObject &param, QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    ProfileInfo *profile = profileOrFail(param.value(Keys::kId).toString(), kErrorNoSuchProfile, reply);
    if (!profile)
        return;
    // A missing or non-string title key sets the title to an empty string.
    profile->title = param.value(Keys::kTitle).toString();
    reply.insert(Task::kSuccess, QJsonObject { { Keys::kId, profile->id }, { Keys::kTitle, profile->title } });
    saveProfiles();
}

void MixerProfileController::updateProfileMicParam(const QJsonObject &param, QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    ProfileInfo *profile = profileOrFail(param.value(Keys::kId).toString(), kErrorNoSuchProfile, reply);
    if (!profile)
        return;
    // Each key present overwrites its field, and the file is saved only when at least one key was
    // present.
    bool changed = false;
    if (param.contains(Task::kMic48V)) {
        profile->on48V = param.value(Task::kMic48V).toBool();
        changed = true;
    }
    if (param.contains(Task::kMicGain)) {
        profile->micGain = param.value(Task::kMicGain).toInt();
        changed = true;
    }
    if (changed)
        saveProfiles();
}

void MixerProfileController::updateDeckParam(const QJsonObject &param, QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    DeckInfo *deck = deckOrFail(param, reply);
    if (!deck)
        return;
    const QString id = param.value(Keys::kId).toString();
    const int deckNumber = param.value(Keys::kDeck).toInt();
    const QString title = param.value(Keys::kTitle).toString();
    // An empty or missing title leaves the deck's title unchanged, whereas volume and muted are
    // taken whenever their keys are present.
    if (param.contains(Keys::kTitle) && !title.isEmpty()) {
        deck->title = title;
        track(KdAnalytics::kActionUpdateDeckTitle, deck->title);
    }
    if (param.contains(Keys::kVolume)) {
        deck->volume = param.value(Keys::kVolume).toInt();
        track(KdAnalytics::kActionUpdateDeckVolume, QString::number(deck->volume));
    }
    if (param.contains(Keys::kMuted)) {
        deck->muted = param.value(Keys::kMuted).toBool();
        track(deck->muted ? KdAnalytics::kActionMuteDeck : KdAnalytics::kActionUnmuteDeck, QString::number(deckNumber));
    }
    // The reply echoes the full deck state after the changes. The file is saved even when no field
    // key was present.
    reply.insert(Task::kSuccess,
        QJsonObject { { Keys::kId, id }, { Keys::kDeck, deckNumber }, { Keys::kTitle, deck->title },
            { Keys::kVolume, deck->volume }, { Keys::kMuted, deck->muted } });
    saveProfiles();
}

void MixerProfileController::updateKnobParam(const QJsonObject &param, QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    DeckInfo *deck = deckOrFail(param, reply);
    if (!deck)
        return;
    const QString id = param.value(Keys::kId).toString();
    const int deckNumber = param.value(Keys::kDeck).toInt();
    // A missing category reads 0, which addresses the mic knob. With six knobs, 6 or -1 is out of
    // range.
    const int category = param.value(Keys::kCategory).toInt();
    if (category < 0 || category >= deck->knobs.size()) {
        fail(reply, kErrorCategoryOutOfRange);
        return;
    }

    KnobInfo &knob = deck->knobs[category];
    if (param.contains(Keys::kTitle)) {
        knob.title = param.value(Keys::kTitle).toString();
        track(KdAnalytics::kActionUpdateKnobTitle, knob.title);
    }
    if (param.contains(Keys::kType)) {
        knob.type = param.value(Keys::kType).toString();
        track(KdAnalytics::kActionUpdateKnobType, knob.type);
    }
    if (param.contains(Keys::kVolume)) {
        knob.volume = param.value(Keys::kVolume).toInt();
        track(KdAnalytics::kActionUpdateKnobVolume, QString::number(knob.volume));
    }
    if (param.contains(Keys::kMuted)) {
        knob.muted = param.value(Keys::kMuted).toBool();
        track(knob.muted ? KdAnalytics::kActionMuteKnob : KdAnalytics::kActionUnmuteKnob, QString::number(category));
    }
    // Monitor changes are stored and echoed but not tracked.
    if (param.contains(Keys::kMonitor))
        knob.monitor = param.value(Keys::kMonitor).toBool();
    reply.insert(Task::kSuccess,
        QJsonObject { { Keys::kId, id }, { Keys::kDeck, deckNumber }, { Keys::kCategory, category },
            { Keys::kTitle, knob.title }, { Keys::kType, knob.type }, { Keys::kVolume, knob.volume },
            { Keys::kMuted, knob.muted }, { Keys::kMonitor, knob.monitor } });
    saveProfiles();
}

void MixerProfileController::switchProfile(const QJsonObject &param, QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // Only checks that the profile exists and records the choice. Neither recentProfileId nor the
    // file changes here.
    const QString id = param.value(Keys::kId).toString();
    if (!profileOrFail(id, kErrorNoSuchProfile, reply))
        return;
    reply.insert(Task::kSuccess, QJsonObject { { Keys::kId, id } });
    track(KdAnalytics::kActionSelectMixerProfile, id);
}

void MixerProfileController::deleteProfile(const QString &id, QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // Matches the first profile with this id, and an empty id can match a profile loaded without
    // one. recentProfileId is left as it was.
    const auto it = std::find_if(profiles.begin(), profiles.end(),
        [&id](const std::unique_ptr<ProfileInfo> &profile) { return profile->id == id; });
    if (it == profiles.end()) {
        fail(reply, kErrorInvalidProfileId);
        return;
    }
    profiles.erase(it);
    reply.insert(Task::kSuccess, QJsonObject { { Keys::kId, id } });
    saveProfiles();
    track(KdAnalytics::kActionDeleteMixerProfile, id);
}

void MixerProfileController::queryProfileMixerMode(const QString &id, QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    const ProfileInfo *profile = profileOrFail(id, kErrorInvalidOrEmptyId, reply);
    if (!profile)
        return;
    reply.insert(Task::kSuccess, QJsonObject { { Keys::kMode, profile->mixerMode } });
}

void MixerProfileController::updateProfileMixerMode(const QString &id, int mode, QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    ProfileInfo *profile = profileOrFail(id, kErrorInvalidOrEmptyId, reply);
    if (!profile)
        return;
    // The profile is checked before the mode, so an unknown id is reported even when the mode is
    // also bad. The file is saved before success is inserted.
    if (mode != 0 && mode != 1) {
        fail(reply, QStringLiteral("Mode is invalid, it should be 0 or 1"));
        return;
    }
    profile->mixerMode = mode;
    saveProfiles();
    reply.insert(Task::kSuccess, QJsonObject { { Keys::kMode, mode } });
}

void MixerProfileController::queryProfileMixerOutput(const QString &id, QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    const ProfileInfo *profile = profileOrFail(id, kErrorInvalidOrEmptyId, reply);
    if (!profile)
        return;
    reply.insert(Task::kSuccess, QJsonObject { { Keys::kOutput, profile->mixerOutput } });
}

void MixerProfileController::updateProfileMixerOutput(const QString &id, int output, QJsonObject &reply)
{
    // Logged before the lock is taken, so the debug line appears even while another operation
    // holds the store.
    qCDebug(lcMixerProfiles) << "[MixerProfileController][update profile mixer output]" << id << output;
    const std::lock_guard<std::mutex> locker(m_lock);
    ProfileInfo *profile = profileOrFail(id, kErrorInvalidOrEmptyId, reply);
    if (!profile)
        return;
    // Only 0 and 1 are accepted, matching the two decks that dual-mix output can choose between.
    if (output != 0 && output != 1) {
        fail(reply, QStringLiteral("Output is invalid"));
        return;
    }
    profile->mixerOutput = output;
    saveProfiles();
    reply.insert(Task::kSuccess, QJsonObject { { Keys::kOutput, output } });
}

void MixerProfileController::queryRecentProfile(QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // Only checks that an id is set, not that a profile with that id still exists.
    if (recentProfileId.isEmpty()) {
        fail(reply, QStringLiteral("Profile is not existed"));
        return;
    }
    reply.insert(Task::kSuccess, QJsonObject { { Keys::kId, recentProfileId } });
}

void MixerProfileController::updateRecentProfile(const QString &id, QJsonObject &reply)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // The id must name an existing profile; only then does the choice become the recent one and
    // reach the file at this save.
    if (!profileOrFail(id, kErrorNoSuchProfile, reply))
        return;
    recentProfileId = id;
    reply.insert(Task::kSuccess, QJsonObject { { Keys::kId, id } });
    saveProfiles();
}
