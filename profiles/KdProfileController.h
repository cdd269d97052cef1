#pragma once

#include "profiles/HotkeyPluginInfo.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <QHash>
#include <QMap>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class KdOrvelPluginSystem;
class LatestJobThread;
class MixerProfileController;
class QTimer;
class QWidget;

// The one door to the profiles: answers profile tasks (see PluginTaskCommand), keeps the
// hotkey/widget profiles and their file "KdHotkeyProfiles.plist", owns the plug-in host whose
// live plug-ins are those of the current profile, and the mixer profile store.
// Used from the main thread only, except for the mixer tasks the profile worker sends.
class KdProfileController : public QObject {
    Q_OBJECT
public:
    // What a change the file refused was, as the user made it.
    enum class Change {
        NewProfile,
        CopyOfProfile,
        ProfileName,
        ProfileChosen,
        ProfileDeleted,
        ProfileReset,
        KeySettings,
        NewKey,
        KeyMoved,
        KeyRemoved,
        Other,
    };
    Q_ENUM(Change)
    // The change in the words of a log line ("a new profile").
    static QString changeInWords(Change change);

    struct HotkeyProfileInfo {
        QString profile_id;
        QString title;
        QString type;
        // In placement order; the profile owns its records.
        QList<HotkeyPluginInfo> plugins;
    };

    // Loads the profile file and the default layout; init() must run before any task.
    explicit KdProfileController(QObject *parent = nullptr);
    // As above, with a plug-in host the caller made and keeps alive for longer than this
    // controller; init() then starts that host instead of creating one.
    explicit KdProfileController(KdOrvelPluginSystem *pluginHost, QObject *parent = nullptr);
    // Writes what is not yet in the profile file.
    ~KdProfileController() override;

    // Starts the plug-in host and the mixer profile store and makes a profile current (creating
    // the default profile on first start). False when the host or the store cannot start.
    bool init();
    bool initHotkeyProfileController();
    // Creates the mixer profile store once and loads it; a later call reloads the same store.
    bool initMixerProfileController();

    // Runs one profile task {"task", "param"} on the caller's thread and fills reply, which the
    // caller passes in empty: "task" repeated, then "success" or "error" as the handler writes.
    void executeTask(const QJsonObject &request, QJsonObject &reply);

    // The key face and the settings page of a live plug-in (owned by the plug-in), or null.
    QWidget *queryPluginWidget(const QString &id);
    QWidget *queryPluginPropertyWidget(const QString &id);
    // At quit, while the windows that show their faces still exist: deletes every live plug-in
    // of the host this controller made (a host handed in is its maker's to empty).
    void deleteLivePlugins();

    // Whether the profile file has room for a new profile, and for a copy of each profile: a
    // change that would take it past its cap (PlistSettingsFormat::maxFileBytes) is refused.
    // Estimated from the last write; the writer has the last word.
    bool hasRoomForNewProfile() const;
    bool hasRoomForCopyOf(const QString &profileId) const;
    QStringList profilesWithoutRoomToCopy() const;
    // The process ends after this controller: its destructor leaves the store's memory to the
    // process's end, which takes it whole, rather than giving a large store's million pieces back
    // one by one within the quit's grace.
    void leaveStoreToProcessEnd() { storeLeftToProcessEnd = true; }
    // Writes now what is waiting for the end of a burst of changes, and returns once the file
    // holds the store as it is (the quit does it too).
    void flushSaves();
    // Every end of the run, on whichever thread runs it (a lost display's end runs on one of its
    // own while the window's thread stays stopped): what waits is handed over, the write under
    // way waited for; a file emptied or damaged since the writer made it is made whole from what
    // that write held, one replaced or removed gets the store whole. Nothing reaches the windows.
    void endSaves();
    // endSaves for every controller alive: for an end that cannot go through their destructors.
    static void endSavesOfAll();
    // The quit begins (on the window's thread): what endSaves would write is started now, beside
    // the rest of the closing, without waiting for it.
    void beginEndSaves();

signals:
    // Emitted first thing in the destructor, while everything still works: the profile
    // worker stops and joins here, so it never writes into a controller being freed.
    void destroying();
    // Each task as it is handed to executeTask, on the caller's thread (for observers).
    void taskDidArrive(const QJsonObject &request);
    // The room the profile file has changed (see hasRoomForNewProfile).
    void storeRoomChanged();
    // The file refused changes: the store is back to what the file holds, and the profiles or the
    // current profile's buttons differ from what the window shows (new instances of the buttons):
    // whatever shows them shows them again. A refusal of buttons' settings alone is not told
    // here: the buttons were told the stored settings again and show them.
    void storeRevertedToFile();
    // The file had no room for these changes (answered or not): they are undone, as above; the
    // user is to be told. Every refusal, whatever its path, comes here once.
    void storeFull(const QList<KdProfileController::Change> &changes);

public slots:
    // Events that live plug-ins send to the application (through the plug-in host): a plug-in
    // asks for its stored settings ("get.settings") or hands them over ("set.settings").
    void eventReceived(const QJsonObject &event);

private:
    // What a task needs to exist before it may run.
    enum class TaskNeeds { PluginHost, MixerStore };
    struct TaskRoute {
        QString name;
        TaskNeeds needs;
        void (*run)(KdProfileController &controller, const QJsonObject &param, QJsonObject &reply);
    };
    // The dispatch table: task name -> handler. Later task families append their rows here.
    static const QList<TaskRoute> &taskRoutes();

    void readPresets();
    HotkeyProfileInfo *findProfile(const QString &id) const;
    // Turns the stored current and default ids into ids of stored profiles.
    void repairProfileIds();
    // Deletes every live plug-in and brings up those of the profile under their stored ids.
    void activateProfile(HotkeyProfileInfo &profile);
    void trackProfileEvent(const QString &action, const QString &label) const;

    // The hotkey/widget profile store and its file.
    bool onLoadProfiles();
    // Asks for a save: the file is written once at the end of the burst of changes it belongs
    // to (a task, a start, the plug-ins' hand-overs of one moment), not once per change.
    void onSaveProfiles();
    // What the file gets: the store at one moment; its lists share their data with the store's
    // until the store changes them.
    struct StoreSnapshot {
        QString defaultProfileId;
        QString recentProfileId;
        QList<HotkeyProfileInfo> profiles;
    };
    StoreSnapshot snapshot() const;
    // The file's entries for a snapshot, and the raw bytes of each profile (see profileBytes).
    // A payload's JSON text, kept for the next write while the payload is the same: the texts of
    // a large store take longer to make than the rest of its file.
    struct PayloadText {
        QJsonObject payload;
        QByteArray text;
    };
    using PayloadTexts = QHash<QString, PayloadText>;
    // `giveWay` true stops it early (an empty content).
    static QSettings::SettingsMap fileContentOf(const StoreSnapshot &store, qint64 &rawBytes,
        QHash<QString, qint64> &rawByProfile, PayloadTexts &texts, const std::function<bool()> &giveWay);
    // WriteResult::Full when the writer refused the store as past the file's cap (the old file is kept).
    enum class WriteResult { Written, Failed, Full };
    // A write waits for its outcome, or, when the file is large (near its cap too), may go on
    // while the window goes on: at once, or with the hand-overs that follow within their delay.
    // A refusal that comes after the answer is undone then (takeWriteOutcome).
    enum class WriteMode { Wait, MayGoAside, AsideWithWhatFollows };
    bool mayGoAside() const;
    // Writes what waits, if anything, on the writer's thread; Full as above. A write that went
    // aside answers Written; its outcome comes later (takeWriteOutcome).
    WriteResult writeIfDirty(WriteMode mode = WriteMode::Wait);
    // One write's outcome, from the writer's thread.
    struct WriteDone {
        std::uint64_t ticket = 0;
        bool aside = false;
        // The changes noted up to the write's start (see noteChange): written with it.
        std::uint64_t changesUpTo = 0;
        WriteResult result = WriteResult::Written;
        qint64 rawBytes = 0;
        // The file's size as the writer left it.
        qint64 fileBytes = 0;
        QHash<QString, qint64> rawByProfile;
        StoreSnapshot written;
    };
    // Takes the newest outcome not yet taken: the sizes for the store's room, and, for a write
    // that went aside and was refused, the store back to what the file holds. The outcome's.
    WriteResult takeWriteOutcome();
    // Waits for every write handed to the writer and takes its outcome.
    WriteResult waitForWrites();
    // The file is no longer the one the writer made (emptied, damaged, replaced or removed since);
    // the log names one that is still there.
    bool fileIsNotTheWriters() const;
    // The store back to the last one written (or read), its current profile's plug-ins with it:
    // true when the profiles or the current profile's buttons changed (the window shows them again).
    bool revertToWritten();
    // The profiles as the window lists them, and which is current and default.
    QStringList profilesAsShown() const;
    // Tells a live plug-in its stored settings ("did.receive.settings").
    void tellStoredSettings(const HotkeyPluginInfo &plugin);
    // A change made and not yet written; what a task's change was.
    void noteChange(Change change);
    static Change changeOfTask(const QString &name, const QJsonObject &param);
    // The file refused what the store holds beyond it: the store, the live plug-ins and the window
    // back to what the file holds, told in the log and to the window (storeFull).
    void undoRefused();
    // What the store is set back to when the file has no room for a change.
    struct StoreState {
        QString defaultProfileId;
        QString recentProfileId;
        std::vector<std::unique_ptr<HotkeyProfileInfo>> profiles;
        QStringList profileIds;
    };
    void restoreStoreState(StoreState state);
    // The file refused changes: told in the log, naming the file and the changes.
    void tellStoreFull(const QList<Change> &changes) const;
    // The file's bytes a profile takes, from the last write's size and each profile's share.
    qint64 profileBytes(const HotkeyProfileInfo &profile) const;
    qint64 fileRoom() const;
    HotkeyProfileInfo *getHotkeyProfile(const QString &id);
    // getHotkeyProfile, with the reply's "no such profile" error when there is none.
    HotkeyProfileInfo *hotkeyProfileOrFail(const QString &id, QJsonObject &reply);
    QJsonObject hotkeyProfile2Json(const HotkeyProfileInfo &profile) const;
    void insertProfileToList(const QString &id, std::unique_ptr<HotkeyProfileInfo> profile);
    void removeProfile(const QString &id);
    void onSwitchHotkeyProfile(const QJsonObject &param, QJsonObject &reply);

    // The widget profile operations.
    void onQueryAllProfiles(QJsonObject &reply);
    void onQueryWidgetProfileContent(const QJsonObject &param, QJsonObject &reply);
    void onCreateWidgetProfile(const QJsonObject &param, QJsonObject &reply);
    void onUpdateHotkeyProfileTitle(const QJsonObject &param, QJsonObject &reply);
    void onDeleteHotkeyProfile(const QJsonObject &param, QJsonObject &reply);
    void onRestoreHotkeyProfile(const QJsonObject &param, QJsonObject &reply);
    void onQueryRecentUsedHotkeyProfile(QJsonObject &reply);

    // Placed plug-ins, plug-in events and the key images of buttons that are gone.
    void onCreatePlugin(const QJsonObject &param, QJsonObject &reply);
    void onUpdatePluginSlot(const QJsonObject &param, QJsonObject &reply);
    void onQueryPlugin(const QJsonObject &param, QJsonObject &reply);
    void onDeletePlugin(const QJsonObject &param, QJsonObject &reply);
    void onSentEventToPlugin(const QJsonObject &param, QJsonObject &reply);
    // The current profile's record of a live instance, or null.
    HotkeyPluginInfo *currentPlugin(const QString &id);
    // The same record through the current profile's full lookup, with the reply's error when
    // the profile or the plug-in is missing.
    HotkeyPluginInfo *currentPluginOrFail(const QString &id, QJsonObject &reply);
    HotkeyPluginInfo *getPlugin(HotkeyProfileInfo *profile, const QString &id) const;
    bool isPluginExisted(HotkeyProfileInfo *profile, const QString &id) const;
    void removePlugin(HotkeyProfileInfo *profile, const QString &id);
    // Deletes the recorded images of buttons that are gone, unless a stored placement of any
    // profile still names the file; then forgets every record.
    void clearUnusedImages();

    // The mixer profile operations.
    void onCreateMixerProfile(const QJsonObject &param, QJsonObject &reply);
    void onQueryMixerProfileContent(const QJsonObject &param, QJsonObject &reply);
    void onUpdateMixerProfileTitle(const QJsonObject &param, QJsonObject &reply);
    void onDeleteMixerProfile(const QJsonObject &param, QJsonObject &reply);
    void onQueryProfileMixerMode(const QJsonObject &param, QJsonObject &reply);
    void onUpdateProfileMixerMode(const QJsonObject &param, QJsonObject &reply);
    void onQueryProfileMixerOutput(const QJsonObject &param, QJsonObject &reply);
    void onUpdateProfileMixerOutput(const QJsonObject &param, QJsonObject &reply);
    void onUpdateRecentUsedMixerProfile(const QJsonObject &param, QJsonObject &reply);

    // Lives until the process ends; its live plug-ins go earlier (deleteLivePlugins), before
    // the windows that may hold their widgets.
    KdOrvelPluginSystem *pluginSystem = nullptr;
    bool ownsPluginSystem = false;
    // The host has started; until then no task may reach it.
    bool pluginSystemReady = false;
    // Freed with this controller, which goes after the profile worker has stopped; the store
    // keeps nothing unsaved, so freeing it at shutdown loses nothing.
    std::unique_ptr<MixerProfileController> mixerProfileController;
    // Counts the saves asked for, so that a failed creation can tell whether the plug-in's
    // settings hand-over asked to store its record.
    int saveCount = 0;
    // Bursts of changes under way (tasks, the start): their saves wait for the outermost end.
    int saveHolds = 0;
    // A save was asked for and the file does not have it yet.
    bool saveDirty = false;
    // Collects the hand-overs plug-ins make on their own into one write.
    QTimer *saveTimer = nullptr;
    // The changes made since the last write that holds them, in order, each with its serial.
    QList<QPair<std::uint64_t, Change>> unwrittenChanges;
    std::uint64_t changeSerial = 0;
    // The file's size after the last write or read, and the raw size of what it held then.
    qint64 lastFileBytes = 0;
    qint64 lastRawBytes = 0;
    QHash<QString, qint64> rawBytesByProfile;
    QString defaultProfileId;
    QString recentProfileId;
    std::vector<std::unique_ptr<HotkeyProfileInfo>> profiles;
    QList<HotkeyPluginInfo> widgetPresets;
    QList<HotkeyPluginInfo> functionKeyPresets;
    QStringList profileIds;
    // What the file holds as the run last wrote or read it.
    std::shared_ptr<const StoreSnapshot> lastWritten;
    // The profile file's writes, one at a time, off the window's thread; its newest outcome.
    std::unique_ptr<LatestJobThread> writer;
    std::uint64_t writeTickets = 0;
    bool storeLeftToProcessEnd = false;
    // The controller is going: a refused write leaves the store as it is; the payloads' texts are
    // no longer made ahead.
    std::atomic<bool> ending { false };
    std::uint64_t takenTicket = 0;
    std::mutex writeDoneLock;
    WriteDone writeDone;
    // By plug-in id; the writer thread's alone.
    PayloadTexts payloadTexts;
};
