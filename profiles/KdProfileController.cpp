/*
 * Keeps the hotkey/widget profile store: reads it from its settings file, answers JSON tasks
 * through a route table, and keeps the plug-in host's live instances matching the current
 * profile's records. A task or the start-up is one burst (saveHolds), and the saves it asks for
 * are written once at its end; a hand-over outside a burst waits on a 250 ms single-shot timer.
 * Writes run on a LatestJobThread, and takeWriteOutcome takes their result back on the
 * controller's thread. A write the file has no room for can make undoRefused return the store and
 * plug-ins to the last written snapshot. Mixer tasks go to MixerProfileController outside this
 * scheme.
 */
#include "profiles/KdProfileController.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "profiles/KdProfileControllerPrivate.h"
#include "profiles/LatestJobThread.h"
#include "profiles/MixerProfileController.h"
#include "profiles/QrvMixerHelper.h"
#include "platform/DisplayLoss.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsPathProvider.h"
#include "device/KdStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <array>
#include <numeric>
#include <cerrno>
#include <cstdlib>
#include <utility>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
// Calling it from here also keeps the resource in binaries that link the static library.
static void initDefaultHotkeyProfileResource()
{
    // Registers the compiled resource holding the shipped default layout, so that readPresets can
    // open its ":/" path.
    Q_INIT_RESOURCE(defaultHotkeyProfile);
}

namespace {
Q_LOGGING_CATEGORY(lcProfiles, "orvel.profiles.hotkey")

namespace Keys = KdProfileKeys;
namespace Task = KdProfileTask;

// Named in fatalStop's messages as the place the stop came from.
const char kSourceFile[] = "profiles/KdProfileController";
// The shipped layout that readPresets reads; if it is missing, unreadable or not a JSON object,
// the process stops.
const QString kDefaultProfileResource = QStringLiteral(":/Resources/defaultHotkeyProfileConfiguration.json");

// File keys of "KdHotkeyProfiles.plist".
const QString kGroupAppInfo = QStringLiteral("App Info");
// The current profile's id: read at load into recentProfileId and written beside the default
// profile's id under the app-info group.
const QString kRecentUsedHotkeyProfileId = QStringLiteral("RecentUsedHotkeyProfileId");
const QString kDefaultHotkeyProfileId = QStringLiteral("DefaultHotkeyProfileId");
// The group holding the profile array; each array entry keeps its plug-ins in a nested array named
// by kPluginArray.
const QString kGroupProfiles = QStringLiteral("ProfileGroup");
const QString kProfileArray = QStringLiteral("ProfileArray");
const QString kPluginArray = QStringLiteral("plugins");
// The plug-in's group id in the file: onLoadProfiles reads it and fileContentOf writes it under
// this key, so the two agree only while both use it.
const QString kFileGroupId = QStringLiteral("groupId");

// A stop that holds in every build: going on would run without the state the stop guards.
[[noreturn]] void fatalStop(const char *function, const char *what)
{
    // qFatal logs the function, the reason and kSourceFile; the std::abort after it keeps the
    // [[noreturn]] promise even if the message handling returns.
    qFatal("%s: %s (%s)", function, what, kSourceFile);
    std::abort();
}

QString newUuid()
{
    // The 36-character form without braces, used for profile ids and plug-in ids alike.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Payloads may hold what users typed (the type-text button, sign-in fields of web plug-ins):
// logs get their size and keys only.
QString describePayload(const QJsonObject &payload)
{
    // Example: the payload {"a":1,"b":"x"} is 15 bytes in compact form and is logged as "{15
    // bytes, keys: a,b}"; the values and any nested keys are not shown.
    const QByteArray json = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    return QStringLiteral("{%1 bytes, keys: %2}").arg(json.size()).arg(payload.keys().join(QLatin1Char(',')));
}

QJsonObject redacted(QJsonObject request)
{
    // Works on its own copy of the request: only the payload member is swapped for its
    // description, and the rest of the request is logged as it is.
    if (request.contains(KdPluginHost::kPayload))
        request.insert(KdPluginHost::kPayload, describePayload(request.value(KdPluginHost::kPayload).toObject()));
    return request;
}

QString logText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject parsePayload(const QByteArray &bytes)
{
    // Anything other than a JSON object (an array, unreadable bytes, an empty entry) becomes an
    // empty payload, so a damaged entry loads as a plug-in with no settings.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    return document.isObject() ? document.object() : QJsonObject();
}

bool hasError(const QJsonObject &reply)
{
    // An error member marks a host reply as failed, even when the reply also carries a success
    // member.
    return reply.contains(Task::kError);
}

// Goes into the reply that executeTask puts in place of a task's own reply when the task is undone
// for want of room.
const QString kErrorStoreFull = QStringLiteral("The profile store is full");

// Hand-overs that come within this time of each other are written together.
constexpr int kHandOverSaveDelayMs = 250;

// A file of this size and more takes long enough to write to be felt: its writes go on while the
// window goes on, near its cap too (a full profile is a quarter of a megabyte).
constexpr qint64 kWrittenAsideFrom = qint64(1) << 20;

// What a profile holds in bytes before the file's own encoding: the file's size is in
// proportion to it, as every profile is kept in the same form.
qint64 rawBytesOfHead(const KdProfileController::HotkeyProfileInfo &profile)
{
    // A fixed overhead plus lengths in UTF-16 units: a 36-character id, a 7-character title and a
    // 7-character type give 256 + 36 + 7 + 7 = 306.
    return 256 + profile.profile_id.size() + profile.title.size() + profile.type.size();
}

qint64 rawBytesOfPlugin(const HotkeyPluginInfo &plugin, qint64 payloadBytes)
{
    // payloadBytes is the compact JSON's byte count. With a 36-character id, a category, type and
    // slot of 10, 6 and 6 characters, no group and a 40-byte payload, this gives 512 + 36 + 10 + 6
    // + 6 + 0 + 40 = 610.
    return 512 + plugin.id.size() + plugin.category.size() + plugin.type.size() + plugin.slot.size()
        + plugin.groupId.size() + payloadBytes;
}

qint64 rawBytesOf(const KdProfileController::HotkeyProfileInfo &profile)
{
    qint64 bytes = rawBytesOfHead(profile);
    for (const HotkeyPluginInfo &plugin : profile.plugins)
        bytes += rawBytesOfPlugin(plugin, QJsonDocument(plugin.payload).toJson(QJsonDocument::Compact).size());
    return bytes;
}

// The controllers alive, for an end that cannot go through their destructors (a lost display's).
struct LiveControllers {
    // The mutex guards the list: the constructor appends, the destructor removes and endSavesOfAll
    // walks it, each under this lock.
    std::mutex lock;
    QList<KdProfileController *> controllers;
};

LiveControllers &liveControllers()
{
    // Never freed: a lost display's end may reach it while the process's statics go.
    static LiveControllers *live = new LiveControllers;
    // A function-local static is built once, on first use, so every controller and endSavesOfAll
    // see the same list.
    return *live;
}

} // namespace

// With no host given, initHotkeyProfileController makes one and owns it.
KdProfileController::KdProfileController(QObject *parent)
    : KdProfileController(nullptr, parent)
{
}

KdProfileController::KdProfileController(KdOrvelPluginSystem *pluginHost, QObject *parent)
    : QObject(parent)
    , pluginSystem(pluginHost)
{
    // The static runs the registration once per process, however many controllers are built.
    static const bool resourceReady = (initDefaultHotkeyProfileResource(), true);
    Q_UNUSED(resourceReady)
    writer = std::make_unique<LatestJobThread>();
    saveTimer = new QTimer(this);
    saveTimer->setSingleShot(true);
    // Restarting the single-shot timer pushes the write back: hand-overs 100 ms apart end in one
    // write 250 ms after the last one.
    saveTimer->setInterval(kHandOverSaveDelayMs);
    // Lets QList<Change> travel through queued signal connections; storeFull carries one.
    qRegisterMetaType<QList<KdProfileController::Change>>("QList<KdProfileController::Change>");
    connect(saveTimer, &QTimer::timeout, this, [this] {
        if (saveHolds > 0) // a burst under way writes at its end
            return;
        // The hand-overs do not fit: the buttons show the settings the file holds again.
        if (writeIfDirty(WriteMode::MayGoAside) == WriteResult::Full)
            undoRefused();
    });
    // The store comes from the file before the presets are read. A missing, unreadable or
    // unparsable preset resource then stops the process.
    onLoadProfiles();
    readPresets();
    // Registered last, so that endSavesOfAll reaches only controllers that are fully built.
    std::lock_guard<std::mutex> locker(liveControllers().lock);
    liveControllers().controllers.append(this);
}

KdProfileController::~KdProfileController()
{
    // Emitted first, while the store and the plug-in host are still there for listeners.
    emit destroying();
    {
        // Waits for an end under way on another thread, which then has this store's saves done.
        std::lock_guard<std::mutex> locker(liveControllers().lock);
        liveControllers().controllers.removeAll(this);
    }
    // Writes what is waiting and waits for the writer before the writer itself is released below.
    endSaves();
    writer.reset();
    // When storeLeftToProcessEnd is set, the store's members are moved into a heap object that is
    // not freed, so their destructors do not run with the controller's.
    if (storeLeftToProcessEnd) {
        struct Store {
            std::vector<std::unique_ptr<HotkeyProfileInfo>> profiles;
            PayloadTexts payloadTexts;
            std::shared_ptr<const StoreSnapshot> lastWritten;
        };
        // Deliberately never deleted (see leaveStoreToProcessEnd).
        new Store { std::move(profiles), std::move(payloadTexts), std::move(lastWritten) };
    }
}

// Returns false only when SettingsFile says the file holds this run's last write, and true
// otherwise. A missing file returns true without a log line.
bool KdProfileController::fileIsNotTheWriters() const
{
    const QString path = KdProfileControllerPrivate::getKdProfileSettingsPath();
    if (SettingsFile::holdsLastWrite(path))
        return false;
    // At the default filter: every profile would be lost with it. A file removed (its folder
    // with it, say) is written again as it always was, and said nothing of.
    if (QFileInfo::exists(path))
        qInfo().noquote() << "[Settings]" << path
                          << "is no longer the file this run last wrote (emptied, damaged or replaced by another "
                             "program): the profiles this run holds are written to it whole again";
    return true;
}

void KdProfileController::beginEndSaves()
{
    // The quit's first moment: what waits, or a file to make whole again, is written beside the
    // console's closing, so that the end waits for little or nothing. A write under way gives
    // the file the store; the end looks at it again once it is done. A refusal from here on
    // leaves the store as it is: the window is going.
    ending = true;
    saveTimer->stop();
    // With changes waiting, the write is posted: for a file of 1 MiB or more it goes aside and
    // this returns at once; a smaller file is written and waited for here.
    if (saveDirty) {
        writeIfDirty(WriteMode::MayGoAside);
        return;
    }
    // Returns when a write is under way, or when the file still holds this run's last write.
    if (writer->busy() || !fileIsNotTheWriters())
        return;
    // Nothing new since the last write: the file is made whole from what that write held, without
    // turning a large store into its million entries again (seconds of the quit's grace).
    writer->post([] { SettingsFile::remakeIfBroken(KdProfileControllerPrivate::getKdProfileSettingsPath()); });
}

void KdProfileController::endSaves()
{
    ending = true;
    // QTimer belongs to the controller's thread. endSavesOfAll may call this from another thread,
    // and there the timer is left alone.
    if (QThread::currentThread() == thread())
        saveTimer->stop();
    // What waits goes first: a write under way gives way to it, so the end waits for one.
    qCDebug(lcProfiles) << "[KdProfileController] the end: changes waiting" << saveDirty << "- a write under way"
                        << writer->busy();
    // Posts whatever is dirty; waitForWrites below then makes sure every posted write has ended,
    // and takes its outcome, before the file is checked.
    writeIfDirty();
    waitForWrites();
    // Only what the file lacks: a large file is not written again at every end. One emptied or
    // damaged since the writer made it is made whole from what that write held; one replaced or
    // removed gets the store whole again.
    const QString path = KdProfileControllerPrivate::getKdProfileSettingsPath();
    // Example: a file that another program replaced still does not match after remakeIfBroken, so
    // the store is marked dirty and written whole. An emptied file that remakeIfBroken restores
    // ends the check here.
    if (fileIsNotTheWriters() && !SettingsFile::remakeIfBroken(path) && !SettingsFile::holdsLastWrite(path)) {
        saveDirty = true;
        writeIfDirty();
    }
}

void KdProfileController::endSavesOfAll()
{
    // Holding the lock keeps a destructor on another thread from finishing until these ends are
    // done. Each endSaves may run off its controller's thread.
    std::lock_guard<std::mutex> locker(liveControllers().lock);
    for (KdProfileController *controller : qAsConst(liveControllers().controllers))
        controller->endSaves();
}

void KdProfileController::flushSaves()
{
    // Unlike endSaves, this leaves ending unset: later changes are still written, and refused
    // aside writes are still undone.
    saveTimer->stop();
    writeIfDirty();
    waitForWrites();
}

// Start-up --------------------------------------------------------------------------------

bool KdProfileController::init()
{
    // The start is one burst: the current profile's plug-ins hand their settings over as they
    // come up, and the file is written once at the end.
    ++saveHolds;
    // The guard runs on every return, including the ones that return false. It writes with
    // AsideWithWhatFollows: for a large file that only restarts the timer, so the plug-ins' first
    // hand-overs join the same write.
    const auto endOfBurst = qScopeGuard([this] {
        --saveHolds;
        writeIfDirty(WriteMode::AsideWithWhatFollows);
    });
    // A host that fails to start leaves pluginSystemReady false, and plug-in tasks then answer
    // not-initialised.
    if (!initHotkeyProfileController())
        return false;
    if (!initMixerProfileController())
        return false;

    // For an existing store, the stored ids are made valid first, then the current profile's
    // plug-ins are brought up.
    if (!profiles.empty()) {
        repairProfileIds();
        QJsonObject reply;
        // Called directly rather than through executeTask, so no change is noted. Switching to the
        // id that is already recent asks for no save.
        onSwitchHotkeyProfile(QJsonObject { { Keys::kId, recentProfileId } }, reply);
        if (!reply.contains(Task::kSuccess))
            qCCritical(lcProfiles) << "[KdProfileController][Init] cannot switch to" << recentProfileId
                                   << logText(reply);
        return true;
    }

    // First start, or no readable profile file: the default profile with the shipped layout.
    const QJsonObject create { { Task::kTask, Task::kCreateWidgetProfile },
        { Task::kParam,
            QJsonObject { { Task::kSource, QString("") },
                { Task::kTarget, QJsonObject { { Keys::kTitle, tr("LAB_PANEL_HW_DEFAULT") } } } } } };
    QJsonObject created;
    // Runs inside the burst, so executeTask sees saveHolds above zero: it notes no change and
    // leaves the write to the guard above.
    executeTask(create, created);
    if (!created.contains(Task::kSuccess))
        fatalStop("bool KdProfileController::init()", "Failed to create the default hotkey profile");
    // The new profile becomes both the current and the default profile.
    recentProfileId = created.value(Task::kSuccess).toObject().value(Keys::kId).toString();
    defaultProfileId = recentProfileId;

    QJsonObject restored;
    // Fills the empty default profile with the preset plug-ins and brings them up. As it is also
    // the current profile, no other profile is reactivated.
    onRestoreHotkeyProfile(QJsonObject { { Keys::kId, defaultProfileId } }, restored);
    if (!restored.contains(Task::kSuccess))
        fatalStop("bool KdProfileController::init()", "Failed to restore the default hotkey profile");
    return true;
}

bool KdProfileController::initHotkeyProfileController()
{
    if (!pluginSystem) {
        pluginSystem = new KdOrvelPluginSystem();
        // ownsPluginSystem lets deleteLivePlugins act; a host handed in by the caller is left for
        // its owner to clear.
        ownsPluginSystem = true;
    }
    if (!pluginSystem->init())
        return false;
    pluginSystemReady = true;
    // UniqueConnection keeps a second init from delivering each event twice.
    connect(pluginSystem, &KdInterfacePluginSystem::eventSent, this, &KdProfileController::eventReceived,
        Qt::UniqueConnection);
    return true;
}

bool KdProfileController::initMixerProfileController()
{
    // A second start-up reloads the store under its own lock; the store itself stays, as
    // the profile worker may be using it.
    if (!mixerProfileController)
        mixerProfileController = std::make_unique<MixerProfileController>();
    // Called with an empty options object; its result is the answer of this start-up step.
    return mixerProfileController->init(QJsonObject());
}

void KdProfileController::repairProfileIds()
{
    // An id that names no stored profile would leave no plug-in live and the id dangling.
    if (!profileIds.contains(defaultProfileId)) {
        // Reached only with a non-empty store, so profileIds.first() below exists. An empty
        // default id is replaced without a warning.
        if (!defaultProfileId.isEmpty())
            qCWarning(lcProfiles) << "[KdProfileController][Init] the default profile" << defaultProfileId
                                  << "does not exist; the first profile becomes the default";
        defaultProfileId = profileIds.first();
        onSaveProfiles();
    }
    // Checked after the default id, so a dangling current id falls back to the default that was
    // already repaired.
    if (!profileIds.contains(recentProfileId)) {
        if (!recentProfileId.isEmpty())
            qCWarning(lcProfiles) << "[KdProfileController][Init] the current profile" << recentProfileId
                                  << "does not exist; the default profile becomes current";
        recentProfileId = defaultProfileId;
        // Inside init's burst these saves only mark the store dirty; init's guard writes it.
        onSaveProfiles();
    }
}

void KdProfileController::readPresets()
{
    // Turns the shipped layout into widget presets and function-key presets. Each array element
    // becomes a HotkeyPluginInfo with its preset object and no id or payload.
    QFile file(kDefaultProfileResource);
    if (!file.exists()) {
        qCCritical(lcProfiles) << "Failed to find default restore profile json file from bundle.Resources"
                               << kDefaultProfileResource;
        fatalStop("KdProfileController::KdProfileController(QObject*)", "default profile resource missing");
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcProfiles) << "Failed to load default restore profile json file from bundle.Resources";
        fatalStop("KdProfileController::KdProfileController(QObject*)", "default profile resource not readable");
    }
    QByteArray text = file.readAll().simplified();
    text.replace('\n', QByteArray());
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCCritical(lcProfiles) << "default restore profile json file does not parse:" << error.errorString();
        fatalStop("KdProfileController::KdProfileController(QObject*)", "default profile resource not valid");
    }
    const QJsonObject layout = document.object();

    // Missing members read as empty texts or 0. The payload stays empty, so when bringUp creates
    // the plug-in the host gets only the preset.
    const auto readArray = [](const QJsonArray &array, const char *logTag) {
        QList<HotkeyPluginInfo> presets;
        for (const QJsonValue &value : array) {
            const QJsonObject element = value.toObject();
            HotkeyPluginInfo preset;
            preset.category = element.value(Keys::kCategory).toString();
            preset.type = element.value(Keys::kType).toString();
            preset.slot = element.value(Keys::kSlot).toString();
            preset.page = element.value(Keys::kPage).toInt();
            preset.x = element.value(Keys::kX).toInt();
            preset.y = element.value(Keys::kY).toInt();
            preset.groupId = element.value(Keys::kGroupId).toString();
            preset.preset = element.value(KdPluginHost::kPreset).toObject();
            qCDebug(lcProfiles) << logTag << logText(preset.preset);
            presets.append(preset);
        }
        return presets;
    };
    // A layout without one of the two arrays gives an empty preset list for that slot.
    widgetPresets = readArray(layout.value(Keys::kWidget).toArray(), "[Widget Plugin Preset]");
    qCDebug(lcProfiles) << "[Profile Controller][Load Plugin Count]" << widgetPresets.size()
                        << "widget plugins to restore profile";
    functionKeyPresets = readArray(layout.value(Keys::kFunctionKey).toArray(), "[Function Key Plugin Preset]");
    qCDebug(lcProfiles) << "[Profile Controller][Load Plugin Count]"
                        << "Load" << functionKeyPresets.size() << "function key plugins to restore profile";
}

// Dispatcher ------------------------------------------------------------------------------

const QList<KdProfileController::TaskRoute> &KdProfileController::taskRoutes()
{
    using C = KdProfileController;
    // Built once, on the first call. executeTask takes the first route whose name matches; needs
    // decides the readiness check and whether the run counts as a saving burst.
    static const QList<TaskRoute> routes {
        { Task::kQueryPluginCategory, TaskNeeds::PluginHost,
            [](C &c, const QJsonObject &, QJsonObject &reply) {
                // The categories go under kParam rather than kSuccess, unlike the replies of the
                // profile queries.
                QJsonObject categories;
                c.pluginSystem->queryAllPluginCategory(categories);
                reply.insert(Task::kParam, categories);
            } },
        { Task::kQueryProfiles, TaskNeeds::PluginHost,
            [](C &c, const QJsonObject &, QJsonObject &reply) { c.onQueryAllProfiles(reply); } },
        { Task::kQueryProfileContent, TaskNeeds::PluginHost,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onQueryWidgetProfileContent(param, reply); } },
        { Task::kCreateWidgetProfile, TaskNeeds::PluginHost,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onCreateWidgetProfile(param, reply); } },
        { Task::kUpdateHotkeyProfileTitle, TaskNeeds::PluginHost,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onUpdateHotkeyProfileTitle(param, reply); } },
        { Task::kSwitchHotkeyProfile, TaskNeeds::PluginHost,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onSwitchHotkeyProfile(param, reply); } },
        { Task::kDeleteWidgetProfile, TaskNeeds::PluginHost,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onDeleteHotkeyProfile(param, reply); } },
        { Task::kQueryRecentUsedHotkeyProfile, TaskNeeds::PluginHost,
            [](C &c, const QJsonObject &, QJsonObject &reply) { c.onQueryRecentUsedHotkeyProfile(reply); } },
        { Task::kRestoreHotkeyProfileTitle, TaskNeeds::PluginHost,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onRestoreHotkeyProfile(param, reply); } },
        { Task::kCreatePlugin, TaskNeeds::PluginHost,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onCreatePlugin(param, reply); } },
        { Task::kUpdatePluginSlot, TaskNeeds::PluginHost,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onUpdatePluginSlot(param, reply); } },
        { Task::kQueryPlugin, TaskNeeds::PluginHost,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onQueryPlugin(param, reply); } },
        { Task::kDeletePlugin, TaskNeeds::PluginHost,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onDeletePlugin(param, reply); } },
        { Task::kQueryMixerProfiles, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &, QJsonObject &reply) { c.mixerProfileController->queryProfileList(reply); } },
        { Task::kCreateMixerProfile, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onCreateMixerProfile(param, reply); } },
        { Task::kQueryMixerProfileContent, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onQueryMixerProfileContent(param, reply); } },
        { Task::kUpdateMixerProfileTitle, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onUpdateMixerProfileTitle(param, reply); } },
        { Task::kUpdateMixerProfileMicParam, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &param, QJsonObject &reply) {
                c.mixerProfileController->updateProfileMicParam(param, reply);
            } },
        { Task::kUpdateMixerProfileDeckParameters, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &param, QJsonObject &reply) {
                c.mixerProfileController->updateDeckParam(param, reply);
            } },
        { Task::kUpdateMixerProfileKnobParameters, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &param, QJsonObject &reply) {
                c.mixerProfileController->updateKnobParam(param, reply);
            } },
        { Task::kSwitchMixerProfile, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &param, QJsonObject &reply) {
                c.mixerProfileController->switchProfile(param, reply);
            } },
        { Task::kRemoveMixerProfile, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onDeleteMixerProfile(param, reply); } },
        { Task::kQueryProfileMixerMode, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onQueryProfileMixerMode(param, reply); } },
        { Task::kUpdateProfileMixerMode, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onUpdateProfileMixerMode(param, reply); } },
        { Task::kQueryProfileMixerOutput, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onQueryProfileMixerOutput(param, reply); } },
        { Task::kUpdateProfileMixerOutput, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &param, QJsonObject &reply) { c.onUpdateProfileMixerOutput(param, reply); } },
        { Task::kQueryRecentUsedMixerProfile, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &, QJsonObject &reply) {
                c.mixerProfileController->queryRecentProfile(reply);
            } },
        { Task::kUpdateRecentUsedMixerProfile, TaskNeeds::MixerStore,
            [](C &c, const QJsonObject &param, QJsonObject &reply) {
                c.onUpdateRecentUsedMixerProfile(param, reply);
            } },
        { Task::kSentEventToPlugin, TaskNeeds::PluginHost,
            [](C &c, const QJsonObject &param, QJsonObject &reply) {
                // The plug-in answers into a reply of its own; only its verdict reaches the caller.
                QJsonObject answer;
                c.onSentEventToPlugin(param, answer);
                reply.insert(Task::kTask, Task::kSentEventToPlugin);
                // The plug-in's own reply stays here. When it carries both an error and a success,
                // the error wins.
                if (answer.contains(Task::kError))
                    reply.insert(Task::kError, answer.value(Task::kError));
                else if (answer.contains(Task::kSuccess))
                    reply.insert(Task::kSuccess, answer.value(Task::kSuccess));
            } },
    };
    return routes;
}

void KdProfileController::executeTask(const QJsonObject &request, QJsonObject &reply)
{
    // Emitted for every request, malformed ones included, before any check.
    emit taskDidArrive(request);
    const QJsonObject unknown { { Task::kError, Task::kErrorUnknown } };
    // With no task name, the reply carries only the unknown result and no task member.
    if (!request.contains(Task::kTask)) {
        reply.insert(Task::kResult, unknown);
        return;
    }
    const QString name = request.value(Task::kTask).toString();
    // Echoed in every later reply, the store-full reply included.
    reply.insert(Task::kTask, name);

    const QList<TaskRoute> &routes = taskRoutes();
    const auto route = std::find_if(
        routes.cbegin(), routes.cend(), [&name](const TaskRoute &candidate) { return candidate.name == name; });
    if (route == routes.cend()) {
        reply.insert(Task::kResult, unknown);
        return;
    }
    // Host tasks need a started host and mixer tasks need a mixer store; neither exists before
    // init.
    const bool ready = route->needs == TaskNeeds::PluginHost ? pluginSystemReady : mixerProfileController != nullptr;
    if (!ready) {
        qCWarning(lcProfiles) << "[KdProfileController][ExecuteTask] task before start-up:" << name;
        reply.insert(Task::kError, Task::kErrorNotInitialised);
        return;
    }
    // Mixer tasks (also from the profile worker's thread) keep their own store.
    if (route->needs != TaskNeeds::PluginHost) {
        route->run(*this, request.value(Task::kParam).toObject(), reply);
        return;
    }
    // A task is one burst of changes, written once at its end; one the file has no room for is
    // undone whole, with whatever else waited to be written: the store is what the file holds.
    const bool outermost = saveHolds == 0;
    // Comparing saveCount tells whether a handler asked to save: switching to the profile that is
    // already current asks none, so nothing is noted.
    const int savesBefore = saveCount;
    const QJsonObject param = request.value(Task::kParam).toObject();
    ++saveHolds;
    route->run(*this, param, reply);
    --saveHolds;
    if (outermost && saveCount != savesBefore)
        noteChange(changeOfTask(name, param));
    // Nested runs return here. For a large file, AsideWithWhatFollows only restarts the timer and
    // reports Written; a smaller file is written and waited for, and a Full result undoes the
    // store.
    if (!outermost || writeIfDirty(WriteMode::AsideWithWhatFollows) != WriteResult::Full)
        return;
    undoRefused();
    // The handler's reply is replaced whole, so a created profile's success member does not reach
    // the caller.
    reply = QJsonObject { { Task::kTask, name }, { Task::kError, kErrorStoreFull } };
}

KdProfileController::Change KdProfileController::changeOfTask(const QString &name, const QJsonObject &param)
{
    if (name == Task::kCreateWidgetProfile)
        return param.value(Task::kSource).toString().isEmpty() ? Change::NewProfile : Change::CopyOfProfile;
    if (name == Task::kUpdateHotkeyProfileTitle)
        return Change::ProfileName;
    if (name == Task::kSwitchHotkeyProfile)
        return Change::ProfileChosen;
    if (name == Task::kDeleteWidgetProfile)
        return Change::ProfileDeleted;
    if (name == Task::kRestoreHotkeyProfileTitle)
        return Change::ProfileReset;
    if (name == Task::kCreatePlugin)
        return Change::NewKey;
    if (name == Task::kUpdatePluginSlot)
        return Change::KeyMoved;
    if (name == Task::kDeletePlugin)
        return Change::KeyRemoved;
    if (name == Task::kSentEventToPlugin)
        return Change::KeySettings;
    // Queries and every other task fall here, but only tasks that asked to save are noted.
    return Change::Other;
}

QString KdProfileController::changeInWords(Change change)
{
    switch (change) {
    case Change::NewProfile:
        return QStringLiteral("a new profile");
    case Change::CopyOfProfile:
        return QStringLiteral("a copy of a profile");
    case Change::ProfileName:
        return QStringLiteral("a profile's new name");
    case Change::ProfileChosen:
        return QStringLiteral("the choice of the current profile");
    case Change::ProfileDeleted:
        return QStringLiteral("a profile's deletion");
    case Change::ProfileReset:
        return QStringLiteral("a profile's reset to the default buttons");
    case Change::KeySettings:
        return QStringLiteral("a button's settings");
    case Change::NewKey:
        return QStringLiteral("a new button");
    case Change::KeyMoved:
        return QStringLiteral("a button's new place");
    case Change::KeyRemoved:
        return QStringLiteral("a button's removal");
    case Change::Other:
        break;
    }
    return QStringLiteral("a change of the profiles");
}

void KdProfileController::noteChange(Change change)
{
    // The pre-increment numbers the first change 1. takeWriteOutcome drops every note up to a
    // written snapshot's changesUpTo.
    unwrittenChanges.append(qMakePair(++changeSerial, change));
}

void KdProfileController::undoRefused()
{
    // Duplicates collapse in first-seen order: [NewProfile, ProfileChosen, NewProfile] gives
    // [NewProfile, ProfileChosen]. ProfileChosen is then dropped, leaving [NewProfile].
    QList<Change> changes;
    for (const auto &noted : qAsConst(unwrittenChanges))
        if (!changes.contains(noted.second))
            changes.append(noted.second);
    unwrittenChanges.clear();
    // Choosing the profile a refused "+" or copy made is part of that change.
    if (changes.size() > 1)
        changes.removeAll(Change::ProfileChosen);
    // With nothing noted, the report still names one change: Other.
    if (changes.isEmpty())
        changes.append(Change::Other);
    // The log comes first. storeRevertedToFile follows only when the revert changed the profiles,
    // the ids or the live keys, while storeFull is emitted in every case.
    tellStoreFull(changes);
    if (revertToWritten())
        emit storeRevertedToFile();
    emit storeFull(changes);
}

// Hotkey/widget profile store -------------------------------------------------------------

bool KdProfileController::onLoadProfiles()
{
    // Every cache goes with the store: the payload texts, the ids and the raw sizes that
    // profileBytes scales by.
    payloadTexts.clear();
    profiles.clear();
    profileIds.clear();
    lastRawBytes = 0;
    rawBytesByProfile.clear();

    const QString path = KdProfileControllerPrivate::getKdProfileSettingsPath();
    const QFileInfo found(path);
    // A zero-size file is logged and read as empty, which makes init create the default profile.
    if (found.isFile() && found.size() == 0)
        qInfo().noquote() << "[Settings]" << path
                          << "is empty (emptied by another program, or a run killed before it wrote it): the profiles "
                             "start from the default profile";
    SettingsFile file(path, SettingsFile::ReadOnly);
    QSettings &settings = file.settings();
    // Loading goes on with whatever QSettings could read.
    if (settings.status() != QSettings::NoError)
        qCWarning(lcProfiles) << "[KdProfileController][LoadProfiles] cannot read" << path
                              << "; it is kept aside at the next save";

    settings.beginGroup(kGroupAppInfo);
    // Ids that name no stored profile are dealt with later, by repairProfileIds in init.
    recentProfileId = settings.value(kRecentUsedHotkeyProfileId).toString();
    defaultProfileId = settings.value(kDefaultHotkeyProfileId).toString();
    settings.endGroup();

    // The stored sizes are not trusted: the loops go over the entries the file holds.
    bool consistent = true;
    settings.beginGroup(kGroupProfiles);
    // consistent is passed so that SettingsFile can flag a file that disagrees with itself; such a
    // file is kept aside below. The index i counts from 0.
    const QList<int> profileEntries = SettingsFile::arrayEntries(settings, kProfileArray, consistent);
    settings.beginReadArray(kProfileArray);
    for (const int i : profileEntries) {
        settings.setArrayIndex(i);
        auto profile = std::make_unique<HotkeyProfileInfo>();
        profile->profile_id = settings.value(Task::kProfileId).toString();
        profile->title = settings.value(Keys::kTitle).toString();
        profile->type = settings.value(Keys::kType).toString();
        // raw sums the same estimate that fileContentOf makes, so profileBytes has a per-profile
        // size from the start.
        qint64 raw = rawBytesOfHead(*profile);

        const QList<int> pluginEntries = SettingsFile::arrayEntries(settings, kPluginArray, consistent);
        settings.beginReadArray(kPluginArray);
        for (const int j : pluginEntries) {
            settings.setArrayIndex(j);
            HotkeyPluginInfo plugin;
            plugin.id = settings.value(Keys::kId).toString();
            plugin.category = settings.value(Keys::kCategory).toString();
            plugin.type = settings.value(Keys::kType).toString();
            plugin.slot = settings.value(Keys::kSlot).toString();
            plugin.groupId = settings.value(kFileGroupId).toString();
            plugin.page = settings.value(Keys::kPage).toInt();
            plugin.x = settings.value(Keys::kX).toInt();
            plugin.y = settings.value(Keys::kY).toInt();
            const QByteArray payload = settings.value(KdPluginHost::kPayload).toByteArray();
            plugin.payload = parsePayload(payload);
            qCDebug(lcProfiles) << "We load the payload of plugin" << plugin.id << describePayload(plugin.payload);
            // The payload's bytes as stored count toward raw, not a new serialisation of the
            // parsed object.
            raw += rawBytesOfPlugin(plugin, payload.size());
            profile->plugins.append(plugin);
        }
        settings.endArray();

        // Every profile must be addressable on its own: a missing or repeated id gets a new one.
        if (profile->profile_id.isEmpty() || profileIds.contains(profile->profile_id)) {
            const QString fresh = newUuid();
            // i + 1 is the entry's number as QSettings writes it in the file, where array keys
            // count from 1.
            qCWarning(lcProfiles) << "[KdProfileController][LoadProfiles] profile" << (i + 1)
                                  << "has a missing or repeated id" << profile->profile_id << "; it becomes" << fresh;
            profile->profile_id = fresh;
        }
        const QString id = profile->profile_id;
        // The size is filed under the final id, which is the fresh one when the id was replaced.
        rawBytesByProfile.insert(id, raw);
        lastRawBytes += raw;
        insertProfileToList(id, std::move(profile));
    }
    settings.endArray();
    settings.endGroup();
    if (!consistent) // kept as it was before the next save rewrites it
        SettingsFile::keepCopyAside(path, QStringLiteral("disagrees with itself"));
    // Zero when the file is missing, which keeps mayGoAside false and keeps profileBytes on its
    // doubling estimate.
    lastFileBytes = QFileInfo(path).size();
    // The snapshot holds the store as loaded, with ids repaired. A refused write before any
    // successful one returns the store to it.
    lastWritten = std::make_shared<const StoreSnapshot>(snapshot());
    // The payloads' texts are made ahead of the first write of a large store, on the writer's
    // thread while the start goes on, so that a change soon after the start, or at the quit, is
    // written as fast as any later one. A write handed over meanwhile makes the rest itself.
    if (lastFileBytes >= kWrittenAsideFrom) {
        // The lambda holds its own copy of the snapshot, so later changes to the store do not
        // reach it. It stops at the next profile once another job waits or the quit has begun.
        writer->post([this, store = *lastWritten] {
            for (const HotkeyProfileInfo &profile : store.profiles) {
                if (writer->waiting() || ending)
                    return;
                for (const HotkeyPluginInfo &plugin : profile.plugins)
                    payloadTexts.insert(
                        plugin.id, { plugin.payload, QJsonDocument(plugin.payload).toJson(QJsonDocument::Compact) });
            }
        });
    }
    return true;
}

void KdProfileController::onSaveProfiles()
{
    // saveCount counts every request to save; executeTask and onCreatePlugin compare it around a
    // call to see whether anything asked.
    ++saveCount;
    saveDirty = true;
    // Inside a burst only the dirty flag is set, and the burst's end writes.
    if (saveHolds == 0)
        saveTimer->start();
}

KdProfileController::WriteResult KdProfileController::writeIfDirty(WriteMode mode)
{
    // Nothing dirty counts as written, with no job posted and no outcome taken.
    if (!saveDirty)
        return WriteResult::Written;
    // Wait mode never goes aside; the other modes do for a file of kWrittenAsideFrom bytes or
    // more.
    const bool aside = mode != WriteMode::Wait && mayGoAside();
    if (aside && mode == WriteMode::AsideWithWhatFollows) {
        // The keys a task or a start brought up hand their settings over just after it: one
        // write for them all. Nothing waits for this write's outcome.
        saveTimer->start();
        return WriteResult::Written;
    }
    // Cleared before the snapshot is taken, so a change made while the job runs marks the store
    // dirty again.
    saveDirty = false;
    if (QThread::currentThread() == thread())
        saveTimer->stop();
    // Tickets order the writes: takeWriteOutcome ignores an outcome no newer than the last one
    // taken, and undoes an aside refusal only for the newest ticket.
    const std::uint64_t ticket = ++writeTickets;
    // The snapshot and changeSerial are taken at posting time; the job works on its own copy.
    writer->post([this, ticket, aside, changesUpTo = changeSerial, store = snapshot()] {
        WriteDone done;
        done.ticket = ticket;
        done.aside = aside;
        done.changesUpTo = changesUpTo;
        {
            // A newer store waiting makes this one's file of no use: it gives way (so a quit
            // waits for one write at most), and the newer one tells the outcome.
            const auto newerWaits = [this] { return writer->waiting(); };
            const QSettings::SettingsMap content
                = fileContentOf(store, done.rawBytes, done.rawByProfile, payloadTexts, newerWaits);
            // A job that gives way leaves no outcome: its ticket is never taken, and the newer
            // job's outcome stands for both.
            if (newerWaits())
                return;
            // The same test is handed to the plist writer for the length of this write and cleared
            // after it.
            PlistSettingsFormat::setGiveWay(newerWaits);
            DisplayLoss::pauseAt("store-write");
            const SettingsFile::Outcome outcome
                = SettingsFile::writeWhole(KdProfileControllerPrivate::getKdProfileSettingsPath(), content);
            PlistSettingsFormat::setGiveWay(nullptr);
            if (outcome.gaveWay)
                return;
            // An outcome that is neither written nor full counts as Failed, which takeWriteOutcome
            // reports but does not undo.
            done.result = outcome.written ? WriteResult::Written
                : outcome.full            ? WriteResult::Full
                                          : WriteResult::Failed;
            // Measured after the write. It becomes lastFileBytes and, together with rawBytes,
            // gives the ratio that profileBytes scales by.
            done.fileBytes = QFileInfo(KdProfileControllerPrivate::getKdProfileSettingsPath()).size();
            // Written, its outcome not yet taken: an end may come between.
            DisplayLoss::pauseAt("store-written");
        }
        done.written = store;
        {
            // There is one slot: an outcome not yet taken is overwritten by a newer one, whose
            // ticket is then the one taken.
            std::lock_guard<std::mutex> locker(writeDoneLock);
            writeDone = std::move(done);
        }
        // Queued to the controller's thread. If waitForWrites has already taken the outcome, this
        // call finds nothing to do.
        QMetaObject::invokeMethod(this, [this] { takeWriteOutcome(); }, Qt::QueuedConnection);
    });
    // An aside write is reported as Written now; its real outcome arrives later through
    // takeWriteOutcome.
    if (aside)
        return WriteResult::Written;
    return waitForWrites();
}

// Example: a 2 MiB file is written aside, while a 500 KiB file is written while the caller waits.
bool KdProfileController::mayGoAside() const
{
    // Near its cap too: a refusal that comes after the answer takes the store and the window back
    // to what the file holds, and is told (takeWriteOutcome).
    return lastFileBytes >= kWrittenAsideFrom;
}

KdProfileController::WriteResult KdProfileController::waitForWrites()
{
    // Waiting first puts the last job's outcome in the slot before it is taken here.
    writer->waitIdle();
    return takeWriteOutcome();
}

KdProfileController::WriteResult KdProfileController::takeWriteOutcome()
{
    WriteDone done;
    {
        std::lock_guard<std::mutex> locker(writeDoneLock);
        // When nothing is newer than the last taken ticket, including an outcome that
        // waitForWrites already took, the answer is Written.
        if (writeDone.ticket <= takenTicket)
            return WriteResult::Written;
        done = std::move(writeDone);
    }
    takenTicket = done.ticket;
    const QString path = KdProfileControllerPrivate::getKdProfileSettingsPath();
    if (done.result == WriteResult::Written) {
        lastFileBytes = done.fileBytes;
        lastRawBytes = done.rawBytes;
        rawBytesByProfile = std::move(done.rawByProfile);
        lastWritten = std::make_shared<const StoreSnapshot>(std::move(done.written));
        // Notes up to the snapshot's changeSerial are written. Later notes stay for a future write
        // or refusal.
        const auto written
            = [&done](const QPair<std::uint64_t, Change> &noted) { return noted.first <= done.changesUpTo; };
        unwrittenChanges.erase(
            std::remove_if(unwrittenChanges.begin(), unwrittenChanges.end(), written), unwrittenChanges.end());
    } else if (done.result == WriteResult::Full) {
        // The estimate was short (a file written in another form, say): the store is taken as
        // full until a write tells its size again, so the "+" and copy buttons say so.
        lastFileBytes = qMax(lastFileBytes, PlistSettingsFormat::maxFileBytes(QFileInfo(path).fileName()));
    }
    // Emitted for every outcome taken, Failed included.
    emit storeRoomChanged();
    // A refused write that went aside was answered already: what the file holds is the store
    // again. A newer write under way holds the same changes and more, and tells its own outcome.
    if (done.result == WriteResult::Full && done.aside && !ending && done.ticket == writeTickets)
        undoRefused();
    return done.result;
}

namespace {
// Whether two lists of keys hold the same keys in the same places (settings aside).
bool samePlaces(const QList<HotkeyPluginInfo> &a, const QList<HotkeyPluginInfo> &b)
{
    // std::equal over both ranges returns false for lists of different lengths; payloads are left
    // out of the comparison.
    return std::equal(
        a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const HotkeyPluginInfo &x, const HotkeyPluginInfo &y) {
            return x.id == y.id && x.category == y.category && x.type == y.type && x.slot == y.slot
                && x.groupId == y.groupId && x.page == y.page && x.x == y.x && x.y == y.y;
        });
}
} // namespace

QStringList KdProfileController::profilesAsShown() const
{
    // The two ids come first, then one line per profile. Comparing the lists from before and after
    // a revert tells whether anything shown changed.
    QStringList shown { recentProfileId, defaultProfileId };
    for (const auto &profile : profiles)
        shown << profile->profile_id + QLatin1Char('\n') + profile->title + QLatin1Char('\n') + profile->type;
    return shown;
}

bool KdProfileController::revertToWritten()
{
    saveTimer->stop();
    saveDirty = false;
    // Without a snapshot the store stays as it is, and false tells the caller that nothing was
    // reverted.
    if (!lastWritten)
        return false;
    // Taken before the store is replaced. The live profile's plug-in list is copied because
    // restoreStoreState destroys the objects it lives in.
    const QStringList shownBefore = profilesAsShown();
    const QString liveProfileId = recentProfileId;
    const HotkeyProfileInfo *liveProfile = findProfile(recentProfileId);
    const QList<HotkeyPluginInfo> live = liveProfile ? liveProfile->plugins : QList<HotkeyPluginInfo>();
    StoreState state;
    state.defaultProfileId = lastWritten->defaultProfileId;
    state.recentProfileId = lastWritten->recentProfileId;
    for (const HotkeyProfileInfo &profile : lastWritten->profiles) {
        state.profileIds << profile.profile_id;
        state.profiles.push_back(std::make_unique<HotkeyProfileInfo>(profile));
    }
    restoreStoreState(std::move(state));
    HotkeyProfileInfo *current = findProfile(recentProfileId);
    // The same current profile with its keys in the same places means the live plug-ins can stay.
    const bool sameKeys = current && recentProfileId == liveProfileId && samePlaces(live, current->plugins);
    // The keys show what the file holds; their hand-overs ask for no write of their own. Keys
    // that stay where they are are told their settings again (their pages and faces show them,
    // a page open stays open); other changes bring the current profile's keys up again.
    ++saveHolds;
    if (pluginSystemReady) {
        if (sameKeys) {
            const QList<HotkeyPluginInfo> stored = current->plugins;
            // samePlaces guaranteed equal lengths, so live.at(i) is in range. Only keys whose
            // stored settings differ from the live ones are told.
            for (int i = 0; i < stored.size(); ++i)
                if (stored.at(i).payload != live.at(i).payload)
                    tellStoredSettings(stored.at(i));
        } else if (current) {
            // Any other difference recreates every plug-in of the reverted current profile.
            activateProfile(*current);
        } else {
            pluginSystem->deleteAllPlugins();
        }
    }
    --saveHolds;
    // Hand-overs during the steps above may have asked to save, but the store is now what the file
    // holds, so it stays clean.
    saveDirty = false;
    // True when plug-ins were rebuilt, or when the profile list or the current or default id
    // changed.
    return !sameKeys || profilesAsShown() != shownBefore;
}

void KdProfileController::tellStoredSettings(const HotkeyPluginInfo &plugin)
{
    // A DidReceiveSettings event aimed at one plug-in and carrying the stored payload; the host's
    // reply is discarded.
    const QJsonObject answer { { KdPluginEvent::kTarget, plugin.id },
        { KdPluginEvent::kEvent,
            QJsonObject { { KdPluginEvent::kType, KdPluginEvent::kDidReceiveSettings },
                { KdPluginEvent::kPayload, plugin.payload } } } };
    QJsonObject dropped;
    pluginSystem->sentEvent(answer, dropped);
}

KdProfileController::StoreSnapshot KdProfileController::snapshot() const
{
    // A copy by value of every profile, unaffected by later changes to the store, so a writer job
    // can read it.
    StoreSnapshot store;
    store.defaultProfileId = defaultProfileId;
    store.recentProfileId = recentProfileId;
    store.profiles.reserve(int(profiles.size()));
    for (const auto &profile : profiles)
        store.profiles.append(*profile);
    return store;
}

namespace {
// The numbers 1..count in the order of their texts, as a map of texts keeps them ("1", "10",
// "100", "2"...).
QVector<int> numbersInTextOrder(int count)
{
    QVector<int> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 1);
    // Example: a count of 12 gives 1, 10, 11, 12, 2, 3, …, 9. This matches the file's keys, where
    // "1/" sorts before "10/" and "10/" before "2/".
    std::sort(numbers.begin(), numbers.end(),
        [](int a, int b) { return QString::number(a) < QString::number(b); });
    return numbers;
}

// Names in the order of their texts, each with what it stands for.
template <typename Field, size_t N>
std::array<std::pair<QString, Field>, N> inTextOrder(std::array<std::pair<QString, Field>, N> names)
{
    // Sorted by text so the names can be walked in key order.
    std::sort(names.begin(), names.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return names;
}
} // namespace

// Builds the flat key map that QSettings would make of the store, one key per value, and measures
// its raw size. Keys are produced in ascending order so that each add lands at the map's end.
// texts holds compact payload texts by plug-in id; a text is reused while its payload is
// unchanged, and texts is then replaced by the set this store used. giveWay is asked once per
// profile; when it answers yes, the result is an empty map and texts stays as it was.
QSettings::SettingsMap KdProfileController::fileContentOf(const StoreSnapshot &store, qint64 &rawBytes,
    QHash<QString, qint64> &rawByProfile, PayloadTexts &texts, const std::function<bool()> &giveWay)
{
    PayloadTexts nowTexts;
    nowTexts.reserve(texts.size());
    // The entries QSettings makes of the groups and arrays the store is read back with, made in
    // the map's own order and put at its end: a million of them cost no search.
    QSettings::SettingsMap content;
    const auto add = [&content](const QString &key, QVariant value) {
        // Inserting at cend relies on each key coming after every key already in the map.
        content.insert(content.cend(), key, std::move(value));
    };
    enum class Head { ProfileId, Title, Type, Plugins };
    enum class Field { Id, Category, Type, Slot, GroupId, Page, X, Y, Payload };
    // "plugins/" sorts as one name, because every key below it starts with that prefix.
    static const auto headOrder = inTextOrder<Head, 4>({ { { QString(Task::kProfileId), Head::ProfileId },
        { QString(Keys::kTitle), Head::Title }, { QString(Keys::kType), Head::Type },
        { kPluginArray + QLatin1Char('/'), Head::Plugins } } });
    static const auto fieldOrder = inTextOrder<Field, 9>({ { { QString(Keys::kId), Field::Id },
        { QString(Keys::kCategory), Field::Category }, { QString(Keys::kType), Field::Type },
        { QString(Keys::kSlot), Field::Slot }, { kFileGroupId, Field::GroupId }, { QString(Keys::kPage), Field::Page },
        { QString(Keys::kX), Field::X }, { QString(Keys::kY), Field::Y },
        { QString(KdPluginHost::kPayload), Field::Payload } } });
    QHash<int, QVector<int>> orders;
    // Text orders are cached per count, so profiles with equal plug-in counts share one order.
    const auto orderOf = [&orders](int count) -> const QVector<int> & {
        auto it = orders.find(count);
        if (it == orders.end())
            it = orders.insert(count, numbersInTextOrder(count));
        return *it;
    };

    const QString appInfo = kGroupAppInfo + QLatin1Char('/');
    const QString recentKey = appInfo + kRecentUsedHotkeyProfileId;
    const QString defaultKey = appInfo + kDefaultHotkeyProfileId;
    // The two app-info keys go in in text order with their matching values; both sort before the
    // ProfileGroup keys.
    add(std::min(recentKey, defaultKey), recentKey < defaultKey ? store.recentProfileId : store.defaultProfileId);
    add(std::max(recentKey, defaultKey), recentKey < defaultKey ? store.defaultProfileId : store.recentProfileId);

    const QString array = kGroupProfiles + QLatin1Char('/') + kProfileArray + QLatin1Char('/');
    rawBytes = 0;
    rawByProfile.clear();
    // number is the 1-based array index as QSettings writes it, so the profile sits at number - 1.
    for (const int number : orderOf(store.profiles.size())) {
        // Checked between profiles; an empty map tells the caller to stop.
        if (giveWay && giveWay())
            return {};
        const HotkeyProfileInfo &profile = store.profiles.at(number - 1);
        qint64 raw = rawBytesOfHead(profile);
        const QString at = array + QString::number(number) + QLatin1Char('/');
        for (const auto &head : headOrder) {
            switch (head.second) {
            case Head::ProfileId:
                add(at + head.first, profile.profile_id);
                break;
            case Head::Title:
                add(at + head.first, profile.title);
                break;
            case Head::Type:
                add(at + head.first, profile.type);
                break;
            case Head::Plugins: {
                const QString plugins = at + head.first;
                for (const int index : orderOf(profile.plugins.size())) {
                    const HotkeyPluginInfo &plugin = profile.plugins.at(index - 1);
                    const QString entry = plugins + QString::number(index) + QLatin1Char('/');
                    for (const auto &field : fieldOrder) {
                        const QString key = entry + field.first;
                        switch (field.second) {
                        case Field::Id: add(key, plugin.id); break;
                        case Field::Category: add(key, plugin.category); break;
                        case Field::Type: add(key, plugin.type); break;
                        case Field::Slot: add(key, plugin.slot); break;
                        case Field::GroupId: add(key, plugin.groupId); break;
                        case Field::Page: add(key, plugin.page); break;
                        case Field::X: add(key, plugin.x); break;
                        case Field::Y: add(key, plugin.y); break;
                        case Field::Payload: {
                            // The same object (shared, as it is unless changed) compares at once.
                            const auto known = texts.constFind(plugin.id);
                            // A cached text is reused when its payload compares equal; otherwise
                            // the payload is serialised again.
                            const QByteArray payload = known != texts.cend() && known->payload == plugin.payload
                                ? known->text
                                : QJsonDocument(plugin.payload).toJson(QJsonDocument::Compact);
                            // Only plug-ins in this store go into the new texts, so a removed
                            // plug-in's text is dropped when texts is replaced.
                            nowTexts.insert(plugin.id, { plugin.payload, payload });
                            raw += rawBytesOfPlugin(plugin, payload.size());
                            add(key, payload);
                            break;
                        }
                        }
                    }
                }
                // "size" follows the numbered entries, since digits sort before 's'.
                add(plugins + QStringLiteral("size"), int(profile.plugins.size()));
                break;
            }
            }
        }
        rawByProfile.insert(profile.profile_id, raw);
        rawBytes += raw;
    }
    // The same rule holds for the profile array's size key, which becomes the map's last entry.
    add(array + QStringLiteral("size"), int(store.profiles.size()));
    texts = std::move(nowTexts);
    return content;
}

void KdProfileController::restoreStoreState(StoreState state)
{
    // The four members are replaced together, so the id list and the profile list stay in step.
    defaultProfileId = std::move(state.defaultProfileId);
    recentProfileId = std::move(state.recentProfileId);
    profileIds = std::move(state.profileIds);
    profiles = std::move(state.profiles);
}

void KdProfileController::tellStoreFull(const QList<Change> &changes) const
{
    QStringList words;
    for (const Change change : changes)
        words << changeInWords(change);
    // The path and the cap are read now, so the log names the file this run writes and its current
    // cap.
    const QString path = KdProfileControllerPrivate::getKdProfileSettingsPath();
    // In the default log, not only in the profiles' own category.
    qWarning().noquote() << "[Profiles]" << path << "has no room for" << words.join(QStringLiteral(", "))
                         << "(its cap is" << PlistSettingsFormat::maxFileBytes(QFileInfo(path).fileName())
                         << "bytes): not saved; the file keeps what it held, and the profiles, their buttons and "
                            "the window are back to it";
}

qint64 KdProfileController::profileBytes(const HotkeyProfileInfo &profile) const
{
    const auto cached = rawBytesByProfile.constFind(profile.profile_id);
    // A profile that was never loaded or written has no cached size and is measured here.
    const qint64 raw = cached != rawBytesByProfile.cend() ? cached.value() : rawBytesOf(profile);
    // Before the first write the file's form is taken at twice the raw size, which it is not above.
    if (lastRawBytes <= 0 || lastFileBytes <= 0)
        return raw * 2;
    // Example: raw 10,000 with lastFileBytes 3,000,000 and lastRawBytes 1,500,000 gives 20,000 + 1
    // = 20,001 bytes; the + 1 covers what the conversion truncates.
    return qint64(double(raw) * double(lastFileBytes) / double(lastRawBytes)) + 1;
}

qint64 KdProfileController::fileRoom() const
{
    // Can be zero or negative, for instance after a Full outcome has raised lastFileBytes to the
    // cap.
    return PlistSettingsFormat::maxFileBytes(QFileInfo(KdProfileControllerPrivate::getKdProfileSettingsPath()).fileName()) - lastFileBytes;
}

bool KdProfileController::hasRoomForNewProfile() const
{
    // Measures an empty profile like the ones onCreateWidgetProfile makes. The strict < gives a
    // profile that would fill the room exactly no room.
    HotkeyProfileInfo empty;
    empty.profile_id = QUuid().toString(QUuid::WithoutBraces);
    empty.type = Keys::kWidgets;
    empty.title = QString(Task::kNewHotkeyProfileTitle);
    return profileBytes(empty) < fileRoom();
}

bool KdProfileController::hasRoomForCopyOf(const QString &profileId) const
{
    const HotkeyProfileInfo *profile = findProfile(profileId);
    // An unknown id answers false. A copy keeps payloads and id lengths, so the source's size
    // stands for the copy's.
    return profile && profileBytes(*profile) < fileRoom();
}

QStringList KdProfileController::profilesWithoutRoomToCopy() const
{
    QStringList ids;
    const qint64 room = fileRoom();
    for (const auto &profile : profiles)
        if (profileBytes(*profile) >= room)
            ids.append(profile->profile_id);
    return ids;
}

KdProfileController::HotkeyProfileInfo *KdProfileController::findProfile(const QString &id) const
{
    // Searches the profile list alone, without the id list and without dropping any plug-ins.
    const auto it = std::find_if(profiles.cbegin(), profiles.cend(),
        [&id](const std::unique_ptr<HotkeyProfileInfo> &profile) { return profile->profile_id == id; });
    return it == profiles.cend() ? nullptr : it->get();
}

KdProfileController::HotkeyProfileInfo *KdProfileController::hotkeyProfileOrFail(const QString &id, QJsonObject &reply)
{
    HotkeyProfileInfo *profile = getHotkeyProfile(id);
    // The error is added to the reply; the caller still decides how to return.
    if (!profile)
        reply.insert(Task::kError, Task::kErrorNoSuchProfile);
    return profile;
}

KdProfileController::HotkeyProfileInfo *KdProfileController::getHotkeyProfile(const QString &id)
{
    // The id must be in both lists, and a profile that is found is pruned before it is returned.
    HotkeyProfileInfo *profile = profileIds.contains(id) ? findProfile(id) : nullptr;
    if (!profile) {
        qCCritical(lcProfiles) << "[KdProfileController][GetHotkeyProfile][InvalidProfileId]" << id;
        return nullptr;
    }
    // Without a host (before init), the profile comes back unpruned.
    if (!pluginSystem)
        return profile;
    // Plug-ins of categories this build cannot create any more are dropped for good.
    const QStringList supportedList = pluginSystem->supportedCategoryList();
    const QSet<QString> supported(supportedList.cbegin(), supportedList.cend());
    for (auto it = profile->plugins.begin(); it != profile->plugins.end();) {
        if (supported.contains(it->category)) {
            ++it;
            continue;
        }
        qCDebug(lcProfiles) << "[KdProfileController][GetHotkeyProfile][InvalidCategory]" << it->category;
        // The records leave the store in memory without a save being asked; the file loses them at
        // its next write of the store.
        it = profile->plugins.erase(it);
    }
    return profile;
}

QJsonObject KdProfileController::hotkeyProfile2Json(const HotkeyProfileInfo &profile) const
{
    QJsonArray widget;
    QJsonArray functionKey;
    for (const HotkeyPluginInfo &plugin : profile.plugins) {
        const QJsonObject json { { Keys::kId, plugin.id }, { Keys::kCategory, plugin.category },
            { Keys::kType, plugin.type }, { Keys::kSlot, plugin.slot }, { Keys::kPage, plugin.page },
            { Keys::kX, plugin.x }, { Keys::kY, plugin.y }, { Keys::kGroupId, plugin.groupId } };
        // Plug-ins of any other slot stay in the store but are left out of this JSON; no payload
        // is part of it.
        if (plugin.slot == Keys::kWidget)
            widget.append(json);
        else if (plugin.slot == Keys::kFunctionKey)
            functionKey.append(json);
    }
    return QJsonObject { { Keys::kId, profile.profile_id }, { Keys::kType, profile.type },
        { Keys::kTitle, profile.title }, { Keys::kWidget, widget }, { Keys::kFunctionKey, functionKey } };
}

void KdProfileController::insertProfileToList(const QString &id, std::unique_ptr<HotkeyProfileInfo> profile)
{
    profileIds.append(id);
    profiles.push_back(std::move(profile));
}

void KdProfileController::removeProfile(const QString &id)
{
    // One id and one profile per removed profile, so the two lists stay in step.
    profileIds.removeOne(id);
    const auto it = std::find_if(profiles.begin(), profiles.end(),
        [&id](const std::unique_ptr<HotkeyProfileInfo> &profile) { return profile->profile_id == id; });
    if (it != profiles.end())
        profiles.erase(it);
}

void KdProfileController::activateProfile(HotkeyProfileInfo &profile)
{
    // Every live plug-in is deleted first, so only this profile's records become live.
    pluginSystem->deleteAllPlugins();
    // A copy: new plug-ins may hand settings over while they are being created.
    const QList<HotkeyPluginInfo> records = profile.plugins;
    // Each plug-in is created under its stored id with its stored payload. One that fails is
    // logged, and its record is kept.
    for (const HotkeyPluginInfo &plugin : records) {
        const QJsonObject request { { KdPluginHost::kId, plugin.id }, { KdPluginHost::kCategory, plugin.category },
            { KdPluginHost::kPayload, plugin.payload } };
        QJsonObject hostReply;
        pluginSystem->createPluginInstance(request, hostReply);
        if (hasError(hostReply))
            qCCritical(lcProfiles) << "[KdProfileController][onSwitchHotkeyProfile][FailedToCreatePluginInstance]"
                                   << logText(redacted(request)) << logText(hostReply);
    }
}

void KdProfileController::onSwitchHotkeyProfile(const QJsonObject &param, QJsonObject &reply)
{
    const QString id = param.value(Keys::kId).toString();
    // getHotkeyProfile also drops plug-ins of unsupported categories before they are brought up.
    HotkeyProfileInfo *profile = profileIds.contains(id) ? getHotkeyProfile(id) : nullptr;
    if (!profile) {
        reply.insert(Task::kError, Task::kErrorNoSuchProfile);
        return;
    }
    // Brought up again even when id is already current, so switching to the current profile
    // reloads its plug-ins.
    activateProfile(*profile);
    // The keys' hand-overs ask for a save when they change what is stored; bringing up the
    // current profile again changes nothing else.
    const bool changed = recentProfileId != id;
    recentProfileId = id;
    reply.insert(Task::kSuccess, hotkeyProfile2Json(*profile));
    // Tracked on every success, including a switch to the current profile.
    trackProfileEvent(KdAnalytics::kActionSelectWidgetProfile, profile->profile_id);
    if (changed)
        onSaveProfiles();
}

void KdProfileController::trackProfileEvent(const QString &action, const QString &label) const
{
    // Every profile event is sent with the value 0.
    DelegateGoogleAnalytics::getInstance()->updateTrackingData(KdAnalytics::kCategoryProfile, action, label, 0);
}

// Widget profile operations ---------------------------------------------------------------

void KdProfileController::onQueryAllProfiles(QJsonObject &reply)
{
    // An empty store answers with an error rather than an empty list.
    if (profiles.empty()) {
        reply.insert(Task::kError, Task::kErrorNoProfileExisted);
        return;
    }
    QJsonArray list;
    for (const auto &profile : profiles)
        list.append(QJsonObject {
            { Keys::kId, profile->profile_id }, { Keys::kType, profile->type }, { Keys::kTitle, profile->title } });
    reply.insert(Task::kSuccess, list);
}

void KdProfileController::onQueryWidgetProfileContent(const QJsonObject &param, QJsonObject &reply)
{
    const QString id = param.value(Keys::kId).toString();
    HotkeyProfileInfo *profile = profileIds.contains(id) ? getHotkeyProfile(id) : nullptr;
    if (!profile) {
        reply.insert(Task::kError, Task::kErrorNoSuchProfile);
        return;
    }
    reply.insert(Task::kSuccess, hotkeyProfile2Json(*profile));
}

void KdProfileController::onCreateWidgetProfile(const QJsonObject &param, QJsonObject &reply)
{
    auto profile = std::make_unique<HotkeyProfileInfo>();
    profile->profile_id = newUuid();
    // A new profile is of the widgets type; a copy takes its source's type below.
    profile->type = Keys::kWidgets;
    const QJsonObject target = param.value(Task::kTarget).toObject();
    profile->title = param.contains(Task::kTarget) && target.contains(Keys::kTitle)
        ? target.value(Keys::kTitle).toString()
        : QString(Task::kNewHotkeyProfileTitle);
    // Tracked before the source is looked up, so a request that names an unknown source is tracked
    // as well.
    trackProfileEvent(KdAnalytics::kActionCreateWidgetProfile, profile->profile_id);

    const QString sourceId = param.value(Task::kSource).toString();
    if (!sourceId.isEmpty()) {
        const HotkeyProfileInfo *source = hotkeyProfileOrFail(sourceId, reply);
        if (!source)
            return;
        profile->type = source->type;
        // Each copied record gets a new id and no preset but keeps its payload. No plug-in is
        // created, so the copy's plug-ins become live only when the copy is switched to.
        for (const HotkeyPluginInfo &original : source->plugins) {
            HotkeyPluginInfo copy = original;
            copy.id = newUuid();
            copy.preset = QJsonObject();
            profile->plugins.append(copy);
        }
    }

    const QJsonObject json = hotkeyProfile2Json(*profile);
    const QString id = profile->profile_id;
    insertProfileToList(id, std::move(profile));
    reply.insert(Task::kSuccess, json);
    onSaveProfiles();
}

void KdProfileController::onUpdateHotkeyProfileTitle(const QJsonObject &param, QJsonObject &reply)
{
    HotkeyProfileInfo *profile = hotkeyProfileOrFail(param.value(Keys::kId).toString(), reply);
    if (!profile)
        return;
    // A missing title reads as an empty one and is stored as such.
    profile->title = param.value(Keys::kTitle).toString();
    trackProfileEvent(
        KdAnalytics::kActionUpdateWidgetProfileTitle, profile->profile_id + QLatin1Char('_') + profile->title);
    reply.insert(Task::kSuccess, QJsonObject { { Keys::kId, profile->profile_id }, { Keys::kTitle, profile->title } });
    onSaveProfiles();
}

void KdProfileController::onDeleteHotkeyProfile(const QJsonObject &param, QJsonObject &reply)
{
    const HotkeyProfileInfo *profile = hotkeyProfileOrFail(param.value(Keys::kId).toString(), reply);
    if (!profile)
        return;
    const QString id = profile->profile_id;
    // Deleting the current profile leaves no profile current and no plug-in live. The default id
    // is not touched here; at the next start, repairProfileIds sets both ids again.
    if (id == recentProfileId) {
        recentProfileId.clear();
        pluginSystem->deleteAllPlugins();
    }
    removeProfile(id);
    reply.insert(Task::kSuccess, QJsonObject { { Keys::kId, id } });
    trackProfileEvent(KdAnalytics::kActionDeleteWidgetProfile, id);
    onSaveProfiles();
    // Pictures recorded for removal go, unless a stored plug-in still names them.
    clearUnusedImages();
}

void KdProfileController::onRestoreHotkeyProfile(const QJsonObject &param, QJsonObject &reply)
{
    HotkeyProfileInfo *profile = hotkeyProfileOrFail(param.value(Keys::kId).toString(), reply);
    if (!profile)
        return;
    pluginSystem->deleteAllPlugins();
    // Live plug-ins go and the record list is emptied, so the profile holds only what bringUp
    // adds.
    profile->plugins.clear();

    // The host initialises each new plug-in with its preset; the record starts with an empty
    // payload until the plug-in hands its settings over.
    const auto bringUp = [this, profile](const QList<HotkeyPluginInfo> &presets, const char *failureTag) {
        // Each preset becomes a live plug-in under a new uuid, and the id from the host's reply
        // goes into the record. A preset that fails leaves no record.
        for (const HotkeyPluginInfo &preset : presets) {
            const QJsonObject request { { KdPluginHost::kId, newUuid() }, { KdPluginHost::kCategory, preset.category },
                { KdPluginHost::kPayload, preset.payload }, { KdPluginHost::kPreset, preset.preset } };
            QJsonObject hostReply;
            pluginSystem->createPluginInstance(request, hostReply);
            if (hasError(hostReply)) {
                qCCritical(lcProfiles) << failureTag << logText(redacted(request)) << logText(hostReply);
                continue;
            }
            HotkeyPluginInfo record;
            record.id = hostReply.value(KdPluginHost::kId).toString();
            record.category = preset.category;
            record.type = preset.type;
            record.slot = preset.slot;
            record.groupId = preset.groupId;
            record.page = preset.page;
            record.x = preset.x;
            record.y = preset.y;
            profile->plugins.append(record);
        }
    };
    bringUp(widgetPresets,
        "[KdProfileController][onRestoreHotkeyProfile][DefaultWidgetPlugin][FailedToCreatePluginInstance]");
    bringUp(functionKeyPresets,
        "[KdProfileController][onRestoreHotkeyProfile][DefaultFunctionKeyPlugin][FailedToCreatePluginInstance]");

    reply.insert(Task::kSuccess, hotkeyProfile2Json(*profile));
    trackProfileEvent(KdAnalytics::kActionResetWidgetProfile, profile->profile_id);

    // Only the current profile's plug-ins may be live: after resetting another profile, the
    // current one comes back (or none, when no profile is current).
    if (profile->profile_id != recentProfileId) {
        HotkeyProfileInfo *current = findProfile(recentProfileId);
        if (current)
            activateProfile(*current);
        else
            pluginSystem->deleteAllPlugins();
    }
    onSaveProfiles();
    clearUnusedImages();
}

void KdProfileController::onQueryRecentUsedHotkeyProfile(QJsonObject &reply)
{
    // Empty after the current profile has been deleted.
    reply.insert(Task::kSuccess, QJsonObject { { Keys::kId, recentProfileId } });
}

// Placed plug-ins ----------------------------------------------------------------------------

namespace {
const QString kErrorNoSuchProfileCapital = QStringLiteral("No Such Profile");

// Every text of a payload, at any depth: the places where a button may name a picture.
void collectTexts(const QJsonValue &value, QStringList &texts)
{
    // Only values are collected, not object keys; numbers and booleans are skipped.
    if (value.isString()) {
        texts.append(value.toString());
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            collectTexts(element, texts);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            collectTexts(it.value(), texts);
    }
}

// The forms under which an absolute path may be compared: as written (cleaned) and as the
// file it reaches.
QStringList pathForms(const QString &text)
{
    // Relative texts give no forms and mark no file as used. Example: "/a/b/../c.png" gives
    // "/a/c.png", plus the canonical path with symbolic links resolved when the file exists.
    if (!QDir::isAbsolutePath(text))
        return {};
    QStringList forms { QDir::cleanPath(text) };
    // canonicalFilePath is empty for a missing file, which then gets only its cleaned form.
    const QString canonical = QFileInfo(text).canonicalFilePath();
    if (!canonical.isEmpty())
        forms.append(canonical);
    return forms;
}
} // namespace

HotkeyPluginInfo *KdProfileController::getPlugin(HotkeyProfileInfo *profile, const QString &id) const
{
    if (!profile)
        return nullptr;
    // The first record with the id wins.
    for (HotkeyPluginInfo &plugin : profile->plugins)
        if (plugin.id == id)
            return &plugin;
    return nullptr;
}

bool KdProfileController::isPluginExisted(HotkeyProfileInfo *profile, const QString &id) const
{
    return getPlugin(profile, id) != nullptr;
}

HotkeyPluginInfo *KdProfileController::currentPlugin(const QString &id)
{
    return getPlugin(findProfile(recentProfileId), id);
}

HotkeyPluginInfo *KdProfileController::currentPluginOrFail(const QString &id, QJsonObject &reply)
{
    // This can fail two ways: there is no current profile, or the current profile has no such
    // plug-in.
    HotkeyProfileInfo *profile = hotkeyProfileOrFail(recentProfileId, reply);
    if (!profile)
        return nullptr;
    HotkeyPluginInfo *plugin = getPlugin(profile, id);
    if (!plugin)
        reply.insert(Task::kError, KdPluginHost::kErrorNoSuchPlugin);
    return plugin;
}

void KdProfileController::removePlugin(HotkeyProfileInfo *profile, const QString &id)
{
    if (!profile)
        return;
    // Every record with the id is removed, with one analytics event for each.
    for (auto it = profile->plugins.begin(); it != profile->plugins.end();) {
        if (it->id != id) {
            ++it;
            continue;
        }
        const bool functionKey = it->slot == Keys::kFunctionKey;
        it = profile->plugins.erase(it);
        trackProfileEvent(functionKey ? KdAnalytics::kActionDeleteFnKey : KdAnalytics::kActionDeleteWidget, id);
    }
}

void KdProfileController::onCreatePlugin(const QJsonObject &param, QJsonObject &reply)
{
    if (profiles.empty()) {
        reply.insert(Task::kError, Task::kErrorNoSuchProfile);
        return;
    }
    const QString requestedProfile = param.value(Task::kProfileId).toString();
    const QString profileId = requestedProfile.isEmpty() ? recentProfileId : requestedProfile;
    // An unknown id, or an empty current id, falls back to the store's first profile.
    HotkeyProfileInfo *target = profileIds.contains(profileId) ? getHotkeyProfile(profileId) : nullptr;
    if (!target)
        target = profiles.front().get();
    const QString targetId = target->profile_id;

    QJsonObject request = param;
    // The copied settings come from a plug-in of the target profile; an unknown source id copies
    // nothing.
    if (param.contains(Task::kSourceId)) {
        const HotkeyPluginInfo *source = getPlugin(target, param.value(Task::kSourceId).toString());
        if (source)
            request.insert(KdPluginHost::kPayload, source->payload);
    }

    // The record goes in before the plug-in exists: a new plug-in may hand its settings over
    // while the host is still creating it, and they must find their record.
    QString id = request.value(KdPluginHost::kId).toString();
    if (id.isEmpty())
        id = newUuid();
    request.insert(KdPluginHost::kId, id);
    HotkeyPluginInfo record;
    record.id = id;
    record.category = param.value(Keys::kCategory).toString();
    record.type = param.value(Keys::kType).toString();
    record.slot = param.value(Keys::kSlot).toString();
    record.groupId = param.value(Keys::kGroupId).toString();
    record.page = param.value(Keys::kPage).toInt();
    record.x = param.value(Keys::kX).toInt();
    record.y = param.value(Keys::kY).toInt();
    record.payload = request.value(KdPluginHost::kPayload).toObject();
    target->plugins.append(record);

    // Compared after the host call, because a hand-over during creation will have asked to save.
    const int savesBefore = saveCount;
    // The reply starts with the id the caller gave; the host may replace it with the instance's
    // own id.
    QJsonObject hostReply { { KdPluginHost::kId, param.value(Keys::kId).toString() } };
    pluginSystem->createPluginInstance(request, hostReply);

    // Found again: the list may have changed while the plug-in ran.
    target = findProfile(targetId);
    int position = -1;
    if (target) {
        // Searched from the end, for the newest record with the id.
        for (int i = target->plugins.size() - 1; i >= 0 && position < 0; --i)
            if (target->plugins.at(i).id == id)
                position = i;
    }
    // On failure, the record goes, the reply becomes an error of false and nothing is tracked.
    if (hasError(hostReply) || position < 0) {
        qCCritical(lcProfiles) << "[KdProfileController][onCreatePlugin][FailedToCreatePluginInstance]"
                               << logText(redacted(request)) << logText(hostReply);
        if (position >= 0)
            target->plugins.removeAt(position);
        // The plug-in's settings hand-over asked to store the record that is now gone: what is
        // written is the store without it.
        if (saveCount != savesBefore)
            onSaveProfiles();
        reply = QJsonObject { { Task::kError, false } };
        return;
    }

    HotkeyPluginInfo &created = target->plugins[position];
    const QString hostId = hostReply.value(KdPluginHost::kId).toString();
    // A non-empty host id replaces the record's id.
    if (!hostId.isEmpty())
        created.id = hostId;
    QJsonObject success { { Task::kProfileId, profileId }, { Keys::kId, created.id },
        { Keys::kCategory, created.category }, { Keys::kType, created.type }, { Keys::kSlot, created.slot },
        { Keys::kGroupId, created.groupId }, { Keys::kPage, created.page }, { Keys::kX, created.x },
        { Keys::kY, created.y } };
    // The payload is echoed only for a copy made from a source plug-in.
    if (param.contains(Task::kSourceId))
        success.insert(KdPluginHost::kPayload, created.payload);
    reply.insert(Task::kSuccess, success);
    const HotkeyPluginInfo placed = created;
    onSaveProfiles();

    // Example: category "x" at page 1, x 2, y 3 gives "[x]_[P:1_X:2_Y:3]"; function-key labels
    // leave the page out.
    if (placed.type == Keys::kWidgets)
        trackProfileEvent(KdAnalytics::kActionCreateWidget,
            QStringLiteral("[%1]_[P:%2_X:%3_Y:%4]").arg(placed.category).arg(placed.page).arg(placed.x).arg(placed.y));
    else
        trackProfileEvent(KdAnalytics::kActionCreateFnKey,
            QStringLiteral("[%1]_[X:%2, Y:%3]").arg(placed.category).arg(placed.x).arg(placed.y));
}

void KdProfileController::onUpdatePluginSlot(const QJsonObject &param, QJsonObject &reply)
{
    // Only plug-ins of the current profile can move. Members missing from param become empty texts
    // or 0.
    HotkeyPluginInfo *plugin = currentPluginOrFail(param.value(Keys::kId).toString(), reply);
    if (!plugin)
        return;
    const int oldPage = plugin->page;
    const int oldX = plugin->x;
    const int oldY = plugin->y;
    plugin->groupId = param.value(Keys::kGroupId).toString();
    plugin->slot = param.value(Keys::kSlot).toString();
    plugin->page = param.value(Keys::kPage).toInt();
    plugin->x = param.value(Keys::kX).toInt();
    plugin->y = param.value(Keys::kY).toInt();
    const HotkeyPluginInfo moved = *plugin;
    // The reply echoes the request's parameters as they came.
    reply.insert(Task::kSuccess, param);
    onSaveProfiles();
    // The label holds the old and the new page, x and y: a move on page 0 from x 1 to x 3 at y 2
    // gives "[0, 1, 2][0, 3, 2]".
    trackProfileEvent(moved.slot == Keys::kFunctionKey ? KdAnalytics::kActionMoveFnKey : KdAnalytics::kActionMoveWidget,
        QStringLiteral("[%1, %2, %3][%4, %5, %6]")
            .arg(oldPage)
            .arg(oldX)
            .arg(oldY)
            .arg(moved.page)
            .arg(moved.x)
            .arg(moved.y));
}

void KdProfileController::onQueryPlugin(const QJsonObject &param, QJsonObject &reply)
{
    // Answers with the placement only, without the payload.
    const HotkeyPluginInfo *plugin = currentPluginOrFail(param.value(Keys::kId).toString(), reply);
    if (!plugin)
        return;
    reply.insert(Task::kSuccess,
        QJsonObject { { Keys::kId, plugin->id }, { Keys::kCategory, plugin->category }, { Keys::kType, plugin->type },
            { Keys::kSlot, plugin->slot }, { Keys::kGroupId, plugin->groupId }, { Keys::kPage, plugin->page },
            { Keys::kX, plugin->x }, { Keys::kY, plugin->y } });
}

void KdProfileController::onDeletePlugin(const QJsonObject &param, QJsonObject &reply)
{
    HotkeyProfileInfo *profile = getHotkeyProfile(recentProfileId);
    if (!profile) {
        // The error text used here is a different constant from the one hotkeyProfileOrFail puts
        // into a reply.
        reply.insert(Task::kError, kErrorNoSuchProfileCapital);
        return;
    }
    const QString id = param.value(Keys::kId).toString();
    // An unknown id returns with the reply untouched, carrying neither an error nor a success
    // member.
    if (!isPluginExisted(profile, id))
        return;
    pluginSystem->deletePluginInstance(id, reply);
    // The record goes only when the host confirms; the save and the picture clean-up run either
    // way.
    if (reply.contains(Task::kSuccess))
        removePlugin(findProfile(recentProfileId), id);
    onSaveProfiles();
    clearUnusedImages();
}

QWidget *KdProfileController::queryPluginWidget(const QString &id)
{
    // Null until the host has started.
    return pluginSystemReady ? pluginSystem->queryPluginWidget(id) : nullptr;
}

QWidget *KdProfileController::queryPluginPropertyWidget(const QString &id)
{
    return pluginSystemReady ? pluginSystem->queryPluginPropertyWidget(id) : nullptr;
}

void KdProfileController::deleteLivePlugins()
{
    // A host handed in by the caller keeps its plug-ins.
    if (ownsPluginSystem)
        pluginSystem->deleteAllPlugins();
}

// Plug-in events --------------------------------------------------------------------------

void KdProfileController::onSentEventToPlugin(const QJsonObject &param, QJsonObject &reply)
{
    // The host's reply goes back through executeTask's route, which keeps only its error or its
    // success.
    pluginSystem->sentEvent(param, reply);
    // A broadcast names no instance: after every live plug-in has had it, it is answered as
    // an invalid target (the host leaves the reply to the plug-ins).
    if (param.value(Task::kTarget).toString().isEmpty())
        reply.insert(Task::kError, KdPluginHost::kErrorTargetInvalid);
    const QJsonObject event = param.value(Task::kEvent).toObject();
    // Only app-triggered events are tracked, labelled with the target id.
    if (event.value(KdPluginEvent::kType).toString() == KdPluginEvent::kAppTriggered)
        trackProfileEvent(KdAnalytics::kActionRunWidget, param.value(Task::kTarget).toString());
}

void KdProfileController::eventReceived(const QJsonObject &event)
{
    // Events without a target or a body are dropped.
    if (!event.contains(KdPluginEvent::kTarget) || !event.contains(KdPluginEvent::kEvent))
        return;
    const QString target = event.value(KdPluginEvent::kTarget).toString();
    const QJsonObject body = event.value(KdPluginEvent::kEvent).toObject();
    const QString type = body.value(KdPluginEvent::kType).toString();

    if (type == KdPluginEvent::kGetSettings) {
        // Only the current profile's plug-ins are answered; others, and any that ask before the
        // host has started, get nothing.
        const HotkeyPluginInfo *plugin = currentPlugin(target);
        if (!plugin || !pluginSystemReady)
            return;
        tellStoredSettings(*plugin);
    } else if (type == KdPluginEvent::kSetSettings) {
        HotkeyPluginInfo *plugin = currentPlugin(target);
        if (!plugin)
            return;
        const QJsonObject payload = body.value(KdPluginEvent::kPayload).toObject();
        // Keys hand over what they were given as they come up: only a change is written.
        if (payload == plugin->payload)
            return;
        // The store changes at once; the write comes with the burst's end or with the timer.
        plugin->payload = payload;
        // Within a task it is the task's change; on its own, the button's.
        if (saveHolds == 0)
            noteChange(Change::KeySettings);
        onSaveProfiles();
    }
}

void KdProfileController::clearUnusedImages()
{
    // Copies and other profiles share pictures with the placement that is gone: a file that
    // any stored placement still names stays.
    QSet<QString> inUse;
    // The set holds the cleaned form and, where one exists, the canonical form of every absolute
    // path that a stored payload in any profile names.
    for (const auto &profile : profiles) {
        for (const HotkeyPluginInfo &plugin : qAsConst(profile->plugins)) {
            QStringList texts;
            collectTexts(plugin.payload, texts);
            for (const QString &text : qAsConst(texts))
                for (const QString &form : pathForms(text))
                    inUse.insert(form);
        }
    }

    QMap<QString, QStringList> recorded;
    // Swapping takes the recorded paths and leaves the helper's map empty, so entries skipped
    // below are not looked at again.
    recorded.swap(QrvMixerHelper::maybeUnlessImages);
    for (auto it = recorded.constBegin(); it != recorded.constEnd(); ++it) {
        // The instance is live again (a switch back re-created it under the same id).
        if (pluginSystemReady && pluginSystem->hasPluginInstance(it.key()))
            continue;
        // A path is removed only when none of its forms is in use.
        for (const QString &path : it.value()) {
            const QStringList forms = pathForms(path);
            const bool used = std::any_of(
                forms.cbegin(), forms.cend(), [&inUse](const QString &form) { return inUse.contains(form); });
            if (used) {
                qCDebug(lcProfiles) << "[KdProfileController][ClearUnusedImages] still used:" << path;
                continue;
            }
            removeIconFolderImage(path);
        }
    }
}

// Mixer profile operations ----------------------------------------------------------------

void KdProfileController::onCreateMixerProfile(const QJsonObject &param, QJsonObject &reply)
{
    // A non-empty source copies an existing mixer profile; the event labels tell the two kinds
    // apart.
    if (!param.value(Task::kSource).toString().isEmpty()) {
        mixerProfileController->createProfileWithExisted(param, reply);
        trackProfileEvent(KdAnalytics::kActionCreateMixerProfile, QStringLiteral("WITH EXISTED"));
        return;
    }
    trackProfileEvent(KdAnalytics::kActionCreateMixerProfile, QStringLiteral("FROM SCRATCH"));
    mixerProfileController->createProfileFromScratch(param, reply);
}

void KdProfileController::onQueryMixerProfileContent(const QJsonObject &param, QJsonObject &reply)
{
    const QString id = param.value(Keys::kId).toString();
    // An empty id is refused here, before the mixer store sees it.
    if (id.isEmpty()) {
        reply.insert(Task::kError, QStringLiteral("The profile id is empty !!"));
        return;
    }
    mixerProfileController->queryProfileContent(id, reply);
}

void KdProfileController::onUpdateMixerProfileTitle(const QJsonObject &param, QJsonObject &reply)
{
    mixerProfileController->updateProfileTitle(param, reply);
    // Tracked whenever a title was given, whatever the mixer store answered.
    if (param.contains(Keys::kTitle))
        trackProfileEvent(KdAnalytics::kActionUpdateMixerProfileTitle, param.value(Keys::kTitle).toString());
}

void KdProfileController::onDeleteMixerProfile(const QJsonObject &param, QJsonObject &reply)
{
    const QString id = param.value(Keys::kId).toString();
    // An empty id answers that there is no such profile, without asking the mixer store.
    if (id.isEmpty()) {
        reply.insert(Task::kError, Task::kErrorNoSuchProfile);
        return;
    }
    mixerProfileController->deleteProfile(id, reply);
}

void KdProfileController::onQueryProfileMixerMode(const QJsonObject &param, QJsonObject &reply)
{
    mixerProfileController->queryProfileMixerMode(param.value(Keys::kId).toString(), reply);
}

void KdProfileController::onUpdateProfileMixerMode(const QJsonObject &param, QJsonObject &reply)
{
    // A missing mode is refused; a mode that is present but not a number reads as 0.
    if (!param.contains(Keys::kMode)) {
        reply.insert(Task::kError, QStringLiteral("Can not found the argument: mode"));
        return;
    }
    mixerProfileController->updateProfileMixerMode(
        param.value(Keys::kId).toString(), param.value(Keys::kMode).toInt(), reply);
}

void KdProfileController::onQueryProfileMixerOutput(const QJsonObject &param, QJsonObject &reply)
{
    mixerProfileController->queryProfileMixerOutput(param.value(Keys::kId).toString(), reply);
}

void KdProfileController::onUpdateProfileMixerOutput(const QJsonObject &param, QJsonObject &reply)
{
    qCDebug(lcProfiles) << "[KdProfileController][onUpdateProfileMixerOutput]" << logText(param);
    // A missing output is refused; an output that is present but not a number reads as 0.
    if (!param.contains(Keys::kOutput)) {
        reply.insert(Task::kError, QStringLiteral("Can not found the argument: output"));
        return;
    }
    mixerProfileController->updateProfileMixerOutput(
        param.value(Keys::kId).toString(), param.value(Keys::kOutput).toInt(), reply);
}

void KdProfileController::onUpdateRecentUsedMixerProfile(const QJsonObject &param, QJsonObject &reply)
{
    // A missing id is passed on as an empty text.
    mixerProfileController->updateRecentProfile(param.value(Keys::kId).toString(), reply);
}
