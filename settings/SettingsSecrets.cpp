#include "settings/SettingsSecrets.h"

#include "device/KdStrings.h"
#include "device/LogRedactor.h"
#include "settings/InMemorySecretStore.h"
#include "settings/KeychainSecretStore.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsPathProvider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <tuple>

Q_LOGGING_CATEGORY(lcSecrets, "orvel.secrets")

namespace {

using Secret = SettingsSecrets::Secret;
using Keyring = SettingsSecrets::Keyring;

struct Location {
    QString (SettingsPathProvider::*file)() const;
    const char *group;
    const char *key;
    Secret secret;
};

// Where each secret has its (empty) key in the files.
const Location kLocations[] = {
    { &SettingsPathProvider::settingsFilePath, "TOKEN", "accessToken", Secret::CloudSignIn },
    { &SettingsPathProvider::settingsFilePath, "TOKEN", "refreshToken", Secret::CloudSignIn },
    { &SettingsPathProvider::settingsFilePath, "STREAMLABS", "token", Secret::StreamlabsToken },
    { &SettingsPathProvider::settingsFilePath, "OBSWEBSOCKETS", "password", Secret::ObsPassword },
    { &SettingsPathProvider::spotifyConfigurationFilePath, "SPOTIFY", "access token", Secret::SpotifySignIn },
    { &SettingsPathProvider::spotifyConfigurationFilePath, "SPOTIFY", "refresh token", Secret::SpotifySignIn },
};

// Earlier versions wrote and removed this entry to learn whether the keyring took writes; the
// uninstaller still removes one that was left behind.
const QString kProbeKey = QStringLiteral("probe");

// Entries whose keyring item is stale (the user's later word did not reach it): removed at the
// next start that reaches the keyring, never read again.
const QString kPendingRemovals = QStringLiteral("KEYRING/pendingRemovals");
// Entries the user set and the keyring had not taken when the run ended: the next start asks
// the user to enter them again.
const QString kNotSaved = QStringLiteral("KEYRING/notSaved");
// Set beside them when no keyring ran at all as that run ended (nothing had been there to take them).
const QString kNoKeyring = QStringLiteral("KEYRING/noKeyring");

// How long a call may go unanswered before the keyring counts as silent: well past what a busy
// machine's keyring takes to open its session and answer (up to about 2 s), so an ordinary start
// never says so.
constexpr int kSilentMs = 5000;

enum class Known { No, Stored, PlainText, UserSet, Absent };

struct Entry {
    Known known = Known::No;
    QString value;
    QString file; // the settings file holding its key
    bool unsaved = false; // the user's word, not yet taken by the keyring
    int generation = 0; // counts the user's words: a write's answer counts for the one it wrote
    bool plainToMove = false; // plain text found in its file, not yet in the keyring
    bool stale = false; // the keyring's item is out of date: to be removed
    // Its removal found the keyring locked: it waits for the keyring to open, never prompting.
    bool staleHeld = false;
    bool wantRead = false; // the keyring's item is to be read
    bool waited = false; // the user's word the keyring has not taken at its first asking
    // Named not saved by the last run and stale: whether the keyring holds a newer word than the
    // mark (taken by a run that could not drop the mark) is not known yet.
    bool checkPending = false;
};

struct Call {
    enum Kind { None, Read, WriteWord, RemoveWord, MovePlain, RemoveStale } kind = None;
    QString name;
    QString value;
    int generation = 0;
    bool mayPrompt = true;
    qint64 markedAt = -1; // RemoveStale: when the file named the item stale, as far as known
};

struct State {
    QMutex lock;
    std::shared_ptr<SecretStore> store;
    QMap<QString, Entry> entries;
    bool loaded = false;
    bool filesWritable = true;
    Keyring keyring = Keyring::NotAsked;
    bool paused = false; // waits for the keyring to change, or for the user
    // A prompt was dismissed, or a call went unanswered: none again until the user acts.
    bool promptRefused = false;
    int silentMs = kSilentMs;
    bool inFlight = false;
    // The call in flight has gone unanswered past its wait (silent, or its prompt open that long).
    bool overdue = false;
    int callCount = 0;
    // The wake-up that looks at the call in flight's silence (0: none set): set once the store has
    // sent the call, never from the start of the run.
    int clock = 0;
    int clockCount = 0;
    QElapsedTimer promptOpen;
    bool warned = false;
    bool toldSilent = false;
    bool toldLocked = false;
    SettingsSecrets::NotKeptReporter notKeptReporter;
    QSet<QString> reportedNotKept;
    QList<Secret> notSavedLastRun;
    bool noKeyringLastRun = false;
    std::function<void(const QList<Secret> &)> finishDone;
    // A quit began (finish): the windows and readers are going, nothing prompts, and what the
    // keyring takes until the process ends is kept; endOfRun() names what it never took.
    bool quitting = false;
    bool flaggedNoKeyring = false; // this run's quit set kNoKeyring
    bool endTold = false; // endOfRun() has spoken
    // When the settings file holding the marks was last written as the secrets were loaded
    // (seconds since the epoch; -1: not known): its marks are no newer than that.
    qint64 marksAt = -1;
    // Which finish the wait's timer belongs to: an earlier one's timer never ends a later one.
    quint64 finishRound = 0;
};

State &state()
{
    static State s;
    return s;
}

QString entryName(const QString &group, const QString &key)
{
    return group.isEmpty() ? key : group + QLatin1Char('/') + key;
}

QString entryName(const Location &location)
{
    return entryName(QString::fromLatin1(location.group), QString::fromLatin1(location.key));
}

bool onApplicationThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Runs work on the application thread: now when already there, else queued.
void onApplicationThread(std::function<void()> work)
{
    if (onApplicationThread()) {
        work();
        return;
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

// Plain text found in a file: used now and moved into the keyring when it takes it. The move
// replaces the keyring's item, so an earlier run's removal mark has nothing left to do: carried
// out after the move, it would delete the value just moved.
void takePlainText(Entry &entry, const QString &text)
{
    LogRedactor::addSecret(text);
    entry.known = Known::PlainText;
    entry.value = text;
    entry.plainToMove = true;
    entry.stale = false;
    entry.staleHeld = false;
    entry.wantRead = false;
}

// The user's words the keyring has not taken at their first asking.
void markWaiting(State &s)
{
    for (Entry &entry : s.entries)
        entry.waited = entry.waited || entry.unsaved;
}

bool knownState(const Entry &entry)
{
    return entry.known != Known::No;
}

bool isKnownLocked(State &s, Secret secret)
{
    if (!s.loaded)
        return false;
    for (const Location &location : kLocations)
        if (location.secret == secret && !knownState(s.entries.value(entryName(location))))
            return false;
    return true;
}

const char *describe(Secret secret)
{
    switch (secret) {
    case Secret::CloudSignIn:
        return "cloud sign-in token";
    case Secret::StreamlabsToken:
        return "Streamlabs OBS token";
    case Secret::ObsPassword:
        return "OBS Studio password";
    case Secret::SpotifySignIn:
        return "Spotify sign-in token";
    }
    return "";
}

// Whether this run writes its settings folder at all.
bool filesWritable()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    return s.filesWritable;
}

// Adds (or drops) name in the lists of the settings file; writes only what changes. True when
// the file holds the marks as wanted (a run that cannot write its folder keeps them in memory
// only, and a failed write leaves them out of the file).
bool markInFile(const QString &name, bool stale, bool notSaved)
{
    if (!filesWritable())
        return false;
    SettingsFile settingsFile(SettingsPathProvider::current().settingsFilePath(), SettingsFile::ReadWrite);
    QSettings &settings = settingsFile.settings();
    bool changed = false;
    for (const auto &[key, wanted] : { std::pair { kPendingRemovals, stale }, std::pair { kNotSaved, notSaved } }) {
        QStringList names = settings.value(key).toStringList();
        if (names.contains(name) == wanted)
            continue;
        if (wanted)
            names.append(name);
        else
            names.removeAll(name);
        if (names.isEmpty())
            settings.remove(key);
        else
            settings.setValue(key, names);
        changed = true;
    }
    return !changed || settingsFile.sync();
}

// Sets (or drops) a flag of the settings file; writes only what changes.
void flagInFile(const QString &key, bool set)
{
    if (!filesWritable())
        return;
    SettingsFile settingsFile(SettingsPathProvider::current().settingsFilePath(), SettingsFile::ReadWrite);
    QSettings &settings = settingsFile.settings();
    if (settings.value(key).toBool() == set)
        return;
    if (set)
        settings.setValue(key, true);
    else
        settings.remove(key);
    settingsFile.sync();
}

// The file's marks as memory has them now, in one write: for a run that could not write them as
// they changed (its folder could not be written), once it can. What the keyring has not taken
// yet is named; what an earlier run named and this one has settled (taken by the keyring, told to
// the user, removed) is no longer.
void writeMarks()
{
    QMap<QString, Entry> entries;
    QList<Secret> toTell;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        entries = s.entries;
        toTell = s.notSavedLastRun;
    }
    SettingsFile settingsFile(SettingsPathProvider::current().settingsFilePath(), SettingsFile::ReadWrite);
    QSettings &settings = settingsFile.settings();
    const QStringList stale = settings.value(kPendingRemovals).toStringList();
    const QStringList notSaved = settings.value(kNotSaved).toStringList();
    QStringList wantedStale, wantedNotSaved;
    for (const Location &location : kLocations) {
        const QString name = entryName(location);
        const Entry entry = entries.value(name);
        if (entry.unsaved || entry.stale)
            wantedStale << name;
        if ((entry.unsaved && !entry.value.isEmpty())
            || (notSaved.contains(name) && toTell.contains(SettingsSecrets::secretOf(name))))
            wantedNotSaved << name;
    }
    // Names of no secret of this version stay as they are.
    const auto others = [](const QStringList &names) {
        QStringList kept;
        for (const QString &name : names)
            if (!SettingsSecrets::entryNames().contains(name))
                kept << name;
        return kept;
    };
    wantedStale = others(stale) + wantedStale;
    wantedNotSaved = others(notSaved) + wantedNotSaved;
    bool changed = false;
    for (const auto &[key, was, wanted] :
        { std::tuple { kPendingRemovals, stale, wantedStale }, std::tuple { kNotSaved, notSaved, wantedNotSaved } }) {
        if (was == wanted)
            continue;
        if (wanted.isEmpty())
            settings.remove(key);
        else
            settings.setValue(key, wanted);
        changed = true;
    }
    if (wantedNotSaved.isEmpty() && settings.contains(kNoKeyring)) {
        settings.remove(kNoKeyring);
        changed = true;
    }
    if (changed)
        settingsFile.sync();
}

bool noKeyringRuns(Keyring keyring)
{
    return keyring == Keyring::Absent || keyring == Keyring::OutOfReach;
}

void blankInFile(const QString &file, const QString &name, const QString &plain)
{
    if (!filesWritable())
        return;
    SettingsFile settingsFile(file, SettingsFile::ReadWrite);
    // Changed meanwhile (another text copied in): that one is moved by the next start.
    if (settingsFile.settings().value(name).toString() != plain)
        return;
    settingsFile.settings().setValue(name, QString());
    settingsFile.sync();
}

void tellSecretChanged(Secret secret)
{
    SecretsNotifier *notifier = SettingsSecrets::notifier();
    std::weak_ptr<SecretStore> told;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        told = s.store;
    }
    // Queued: readers are never called back from inside a getter or a store's answer. What a
    // store installed since (a restart in a test) replaced is not told, nor anything once a quit
    // has begun: the readers are going (the keyring may answer after the windows have gone).
    QMetaObject::invokeMethod(
        notifier,
        [notifier, secret, told] {
            {
                State &s = state();
                QMutexLocker locker(&s.lock);
                if (s.store != told.lock() || s.quitting)
                    return;
            }
            emit notifier->secretChanged(secret);
        },
        Qt::QueuedConnection);
}

void tellKeyringChanged(Keyring keyring)
{
    SecretsNotifier *notifier = SettingsSecrets::notifier();
    QMetaObject::invokeMethod(
        notifier,
        [notifier, keyring] {
            {
                State &s = state();
                QMutexLocker locker(&s.lock);
                if (s.quitting)
                    return;
            }
            emit notifier->keyringChanged(keyring);
        },
        Qt::QueuedConnection);
}

// A secret set that the store did not take: the log and the user hear which one, once.
void reportNotKept(const QStringList &names)
{
    SettingsSecrets::NotKeptReporter reporter;
    QStringList told;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        for (const QString &name : names)
            if (!s.reportedNotKept.contains(name)) {
                s.reportedNotKept.insert(name);
                told << name;
            }
        // While quitting the window is going: the quit's own line names what was not taken.
        if (!s.quitting)
            reporter = s.notKeptReporter;
    }
    for (const QString &name : qAsConst(told)) {
        const Secret secret = SettingsSecrets::secretOf(name);
        qCInfo(lcSecrets).noquote() << "Not saved: the" << describe(secret) << "(" + name + ")"
                                    << "could not be written to the keyring; it lasts until OrvelHub quits, unless "
                                       "the keyring takes it before";
        if (reporter)
            reporter(secret);
    }
}

QStringList unsavedValues(State &s)
{
    QStringList names;
    for (auto it = s.entries.cbegin(); it != s.entries.cend(); ++it)
        if (it->unsaved && !it->value.isEmpty())
            names << it.key();
    return names;
}

bool anyUnsaved(State &s)
{
    for (const Entry &entry : qAsConst(s.entries))
        if (entry.unsaved)
            return true;
    return false;
}

bool anyCheckPending(State &s)
{
    for (const Entry &entry : qAsConst(s.entries))
        if (entry.checkPending)
            return true;
    return false;
}

void tellLastRunChecked()
{
    SecretsNotifier *notifier = SettingsSecrets::notifier();
    QMetaObject::invokeMethod(
        notifier, [notifier] { emit notifier->lastRunChecked(); }, Qt::QueuedConnection);
}

void pump();

void endFinish()
{
    std::function<void(const QList<Secret> &)> done;
    QList<Secret> notSaved;
    QStringList names;
    bool noKeyring = false;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        done = std::exchange(s.finishDone, nullptr);
        if (!done)
            return;
        names = unsavedValues(s);
        for (const QString &name : qAsConst(names))
            if (!notSaved.contains(SettingsSecrets::secretOf(name)))
                notSaved << SettingsSecrets::secretOf(name);
        noKeyring = noKeyringRuns(s.keyring);
    }
    // Named in the file since it was set, and in the log at the end (endOfRun) unless the keyring
    // takes it meanwhile: the words stay on their way until the process ends. The flag tells the
    // next start whether any keyring ran at all.
    if (!names.isEmpty()) {
        flagInFile(kNoKeyring, noKeyring);
        State &s = state();
        QMutexLocker locker(&s.lock);
        s.flaggedNoKeyring = noKeyring;
    }
    done(notSaved);
}

void checkFinish()
{
    bool end = false;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        end = s.finishDone && !anyUnsaved(s);
    }
    if (end)
        endFinish();
}

// The next call the keyring is asked: the user's words first, then what moves plain text out
// of the files, stale items, and reads, each in the files' order (the cloud sign-in first, which
// the window may wait for); with the lock held.
Call nextCall(State &s)
{
    Call call;
    call.mayPrompt = !s.promptRefused && !s.quitting;
    for (const auto kind : { Call::WriteWord, Call::MovePlain, Call::RemoveStale, Call::Read }) {
        for (const Location &location : kLocations) {
            const QString name = entryName(location);
            const Entry &entry = s.entries[name];
            bool wanted = false;
            switch (kind) {
            case Call::WriteWord:
                wanted = entry.unsaved;
                break;
            case Call::MovePlain:
                wanted = entry.plainToMove;
                break;
            case Call::RemoveStale:
                wanted = entry.stale && !entry.staleHeld;
                break;
            default:
                wanted = entry.wantRead;
                break;
            }
            if (!wanted)
                continue;
            call.kind = kind == Call::WriteWord && entry.value.isEmpty() ? Call::RemoveWord : kind;
            // An out-of-date item is nobody's word of this run (an earlier run's, an earlier
            // install's): it goes when the keyring is open anyway, and never asks the user.
            if (call.kind == Call::RemoveStale)
                call.mayPrompt = false;
            call.name = name;
            call.value = entry.value;
            call.generation = entry.generation;
            call.markedAt = s.marksAt;
            return call;
        }
    }
    return call;
}

void answered(
    const Call &call, const std::shared_ptr<SecretStore> &asked, SecretStore::Result result, const QString &value)
{
    // Whatever becomes of it, it is in memory now.
    if (result == SecretStore::Done)
        LogRedactor::addSecret(value);
    State &s = state();
    QList<Secret> changedSecrets;
    QStringList notKept;
    Keyring before;
    Keyring now;
    bool warnAbsent = false;
    bool warnRefusing = false;
    bool tellLocked = false;
    bool tellPromptLeft = false;
    bool tellOutOfReach = false;
    bool tellNoAnswer = false;
    bool tookLateWord = false;
    bool newerThanMark = false;
    bool checked = false;
    QString blankFile;
    bool clearMarks = false;
    {
        QMutexLocker locker(&s.lock);
        // A store installed since (a test's restart) is not this answer's business.
        if (s.store != asked)
            return;
        s.inFlight = false;
        s.overdue = false;
        s.clock = 0;
        before = s.keyring;
        Entry &entry = s.entries[call.name];
        const Secret secret = SettingsSecrets::secretOf(call.name);
        const bool knownBefore = isKnownLocked(s, secret);
        const bool pendingBefore = anyCheckPending(s);
        if (call.kind == Call::RemoveStale)
            entry.checkPending = false;
        // No word of the keyring's on the marks now: the last run's are told as they stand.
        if (result != SecretStore::Done && result != SecretStore::NotFound && result != SecretStore::Newer)
            for (Entry &each : s.entries)
                each.checkPending = false;
        checked = pendingBefore && !anyCheckPending(s);
        if (result == SecretStore::Locked && call.kind == Call::RemoveStale) {
            // Not asked to prompt for it: the item stays, never read, until the keyring opens.
            entry.staleHeld = true;
            locker.unlock();
            if (checked)
                tellLastRunChecked();
            pump();
            checkFinish();
            return;
        }
        switch (result) {
        case SecretStore::Done:
        case SecretStore::NotFound:
        case SecretStore::Newer:
            s.keyring = Keyring::Answering;
            s.paused = false;
            switch (call.kind) {
            case Call::Read:
                entry.wantRead = false;
                // What the user set meanwhile is newer than what was read.
                if (!entry.unsaved && entry.known != Known::UserSet && entry.known != Known::PlainText) {
                    const QString read = result == SecretStore::Done ? value : QString();
                    const bool differs = entry.value != read || !knownState(entry);
                    entry.known = result == SecretStore::Done ? Known::Stored : Known::Absent;
                    entry.value = read;
                    if (differs && knownBefore)
                        changedSecrets << secret;
                }
                break;
            case Call::WriteWord:
            case Call::RemoveWord:
                if (entry.unsaved && entry.generation == call.generation) {
                    entry.unsaved = false;
                    entry.stale = false;
                    entry.staleHeld = false;
                    s.reportedNotKept.remove(call.name);
                    clearMarks = true;
                    tookLateWord = std::exchange(entry.waited, false) && call.kind == Call::WriteWord;
                }
                break;
            case Call::MovePlain:
                entry.plainToMove = false;
                if (!entry.unsaved) {
                    blankFile = entry.file;
                    entry.known = Known::Stored;
                    // The keyring now holds what the file held: newer than any mark of an
                    // earlier run, which would otherwise remove it.
                    entry.stale = false;
                    entry.staleHeld = false;
                    clearMarks = true;
                }
                break;
            case Call::RemoveStale:
                entry.stale = false;
                entry.staleHeld = false;
                clearMarks = !entry.unsaved;
                if (result == SecretStore::Newer && !entry.unsaved && entry.known != Known::PlainText) {
                    // The keyring took a word after the file named its item stale, and the file
                    // could not be told (a run on a read-only folder): the item is that word.
                    newerThanMark = true;
                    entry.wantRead = true;
                    s.notSavedLastRun.removeAll(secret);
                }
                break;
            case Call::None:
                break;
            }
            break;
        case SecretStore::Locked:
            s.keyring = Keyring::Locked;
            s.paused = true;
            if (s.quitting)
                // Quitting: OrvelHub stopped waiting for the prompt, which stays with the keyring.
                tellPromptLeft = before == Keyring::Prompting;
            else
                tellLocked = call.mayPrompt && !std::exchange(s.toldLocked, true);
            if (call.mayPrompt)
                s.promptRefused = true;
            notKept = unsavedValues(s);
            break;
        case SecretStore::Absent:
            // A store this run cannot hear: a keyring that runs is out of reach, and none starting
            // would change that.
            s.keyring = asked->reachable() ? Keyring::Absent : Keyring::OutOfReach;
            s.paused = true;
            if (!std::exchange(s.warned, true)) {
                tellOutOfReach = s.keyring == Keyring::OutOfReach;
                warnAbsent = !tellOutOfReach;
            }
            notKept = unsavedValues(s);
            break;
        case SecretStore::NoAnswer:
            // Stopped or hung: asked again once it shows life, without a prompt the user did not
            // ask for then. What was set waits; a quit names what it did not take.
            s.keyring = Keyring::Silent;
            s.paused = true;
            s.promptRefused = true;
            tellNoAnswer = !std::exchange(s.toldSilent, true);
            break;
        case SecretStore::Failed:
            s.keyring = Keyring::Refusing;
            s.paused = true;
            warnRefusing = !std::exchange(s.warned, true);
            notKept = unsavedValues(s);
            break;
        }
        if (result != SecretStore::Done && result != SecretStore::NotFound && result != SecretStore::Newer)
            markWaiting(s);
        if (!knownBefore && isKnownLocked(s, secret))
            changedSecrets << secret;
        now = s.keyring;
        if (now == Keyring::Answering) {
            s.toldLocked = false;
            s.toldSilent = false;
        }
    }
    if (clearMarks)
        markInFile(call.name, false, false);
    if (newerThanMark)
        qCInfo(lcSecrets).noquote() << "The keyring holds a" << describe(SettingsSecrets::secretOf(call.name))
                                    << "(" + call.name + ")"
                                    << "newer than the settings file's mark on it, which a run could not drop: "
                                       "it is used";
    if (checked)
        tellLastRunChecked();
    if (!blankFile.isEmpty()) {
        blankInFile(blankFile, call.name, call.value);
        qCInfo(lcSecrets) << "moved" << call.name << "from" << blankFile << "into the keyring";
    }
    if (before != now) {
        if (now == Keyring::Answering && before == Keyring::Prompting)
            qCInfo(lcSecrets) << "The keyring answers after its prompt: OrvelHub reads what it keeps and saves what "
                                 "was set meanwhile";
        else if (now == Keyring::Answering
            && (before == Keyring::Silent || before == Keyring::Locked || before == Keyring::Absent
                || before == Keyring::Refusing))
            qCInfo(lcSecrets) << "The keyring answers again: OrvelHub reads what it keeps and saves what was set "
                                 "meanwhile";
        tellKeyringChanged(now);
    }
    if (tookLateWord)
        qCInfo(lcSecrets).noquote() << "The keyring took the" << describe(SettingsSecrets::secretOf(call.name))
                                    << "(" + call.name + ")"
                                    << "set while it could not";
    if (tellNoAnswer)
        qCInfo(lcSecrets) << "The keyring left a call unanswered (it may be stopped or hung): the stored passwords "
                             "and tokens are read, and what is set meanwhile is saved, once it shows life again";
    if (tellLocked)
        qCInfo(lcSecrets) << "The keyring stays locked (its prompt was dismissed): the stored passwords and tokens "
                             "are not read, and what is set now is saved only once it is unlocked; OrvelHub asks "
                             "again when a password or token is set";
    if (tellPromptLeft)
        qCInfo(lcSecrets) << "OrvelHub quits and stopped waiting for the keyring's prompt, which is left open to the "
                             "keyring (answering or cancelling it later is harmless)";
    if (tellOutOfReach)
        qCInfo(lcSecrets) << "Qt runs its own event loop here, not GLib's (is QT_NO_GLIB set?), and the keyring's "
                             "answers arrive through GLib's: OrvelHub cannot use the keyring in this run, so the "
                             "stored passwords and tokens are not read and what is set now lasts this session only";
    if (warnAbsent)
        qCWarning(lcSecrets) << "No keyring answers (no Secret Service on the session bus, or its daemon could not "
                                "start): passwords and tokens set now are kept for this session only, unless one "
                                "answers later in this session";
    if (warnRefusing)
        qCWarning(lcSecrets) << "The keyring answers with errors: passwords and tokens set now are kept for this "
                                "session only, unless it takes them later in this session";
    for (Secret secret : qAsConst(changedSecrets))
        tellSecretChanged(secret);
    if (!notKept.isEmpty())
        reportNotKept(notKept);
    pump();
    checkFinish();
}

void pump()
{
    State &s = state();
    Call call;
    std::shared_ptr<SecretStore> store;
    {
        QMutexLocker locker(&s.lock);
        if (!s.loaded || s.inFlight || s.paused || !s.store)
            return;
        call = nextCall(s);
        if (call.kind == Call::None)
            return;
        s.inFlight = true;
        ++s.callCount;
        store = s.store;
    }
    // Its silence is counted once the store has sent it (sent()).
    const auto reply
        = [call, store](SecretStore::Result result, const QString &value) { answered(call, store, result, value); };
    switch (call.kind) {
    case Call::Read:
        store->read(call.name, call.mayPrompt, reply);
        break;
    case Call::WriteWord:
    case Call::MovePlain:
        store->write(call.name, call.value, call.mayPrompt, reply);
        break;
    case Call::RemoveWord:
        store->remove(call.name, call.mayPrompt, reply);
        break;
    case Call::RemoveStale:
        store->removeStale(call.name, call.markedAt, reply);
        break;
    case Call::None:
        break;
    }
}

void clockRings(int id, const std::shared_ptr<SecretStore> &store);

// Wakes in ms to look at the silence of the call in flight.
void setClock(int ms, const std::shared_ptr<SecretStore> &store)
{
    int id = 0;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        id = s.clock = ++s.clockCount;
    }
    QTimer::singleShot(qMax(0, ms), SettingsSecrets::notifier(), [id, store] { clockRings(id, store); });
}

// The store sent something of the call in flight, or its prompt opened: the clock starts unless
// it runs. Set from the event loop, for what is left of the wait counted from the send as the
// store counts it: a busy application thread takes the mark late, seconds after the send.
void startClock(const std::shared_ptr<SecretStore> &store)
{
    QMetaObject::invokeMethod(
        SettingsSecrets::notifier(),
        [store] {
            const qint64 unanswered = store->unansweredMs();
            int silentMs = 0;
            {
                State &s = state();
                QMutexLocker locker(&s.lock);
                if (s.store != store || !s.inFlight || s.clock)
                    return;
                silentMs = s.silentMs;
            }
            // Nothing sent waits (answered meanwhile, or only a prompt open): the whole wait.
            setClock(unanswered < 0 ? silentMs : int(qMax<qint64>(0, silentMs - unanswered)), store);
        },
        Qt::QueuedConnection);
}

// The keyring is silent once what it was sent has waited the whole wait for a word of it, as the
// store counts it: a call not sent yet (a busy start) or answered meanwhile is no silence.
void clockRings(int id, const std::shared_ptr<SecretStore> &store)
{
    const qint64 unanswered = store->unansweredMs();
    bool tell = false;
    int silentMs = 0;
    int again = -1;
    Keyring now;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        if (s.clock != id)
            return;
        s.clock = 0;
        if (s.store != store || !s.inFlight || s.keyring == Keyring::Silent || s.overdue)
            return;
        silentMs = s.silentMs;
        if (s.keyring == Keyring::Prompting) {
            // A prompt open that long: the user may not find it, or its daemon hangs.
            if (s.promptOpen.isValid() && s.promptOpen.elapsed() < silentMs)
                again = int(silentMs - s.promptOpen.elapsed());
            else
                s.overdue = true;
        } else if (unanswered < 0) {
            // Nothing waits for the keyring now: its next message starts the clock again.
            return;
        } else if (unanswered < silentMs) {
            again = int(silentMs - unanswered);
        } else {
            s.overdue = true;
            s.keyring = Keyring::Silent;
            tell = !std::exchange(s.toldSilent, true);
            markWaiting(s);
        }
        now = s.keyring;
    }
    if (again >= 0) {
        setClock(again, store);
        return;
    }
    if (tell)
        qCInfo(lcSecrets).noquote() << QStringLiteral(
            "The keyring has not answered for %1 s (it may be stopped, or still starting): "
            "the stored passwords and tokens are used as soon as it answers, and what is set "
            "meanwhile is saved then")
                                           .arg(silentMs / 1000.0);
    tellKeyringChanged(now);
}

// The keyring changed (appeared, unlocked): what waits is asked again, without a new prompt if
// one was dismissed.
void resume(const std::shared_ptr<SecretStore> &store)
{
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        if (s.store != store)
            return;
        bool held = false;
        for (Entry &entry : s.entries)
            held = std::exchange(entry.staleHeld, false) || held;
        if (!s.paused && !held)
            return;
        s.paused = false;
    }
    pump();
}

void promptShown(const std::shared_ptr<SecretStore> &store, bool open)
{
    Keyring now;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        if (s.store != store)
            return;
        if (open)
            s.promptOpen.start();
        // Once closed, the call's answer says how the keyring is.
        if (!open)
            return;
        s.keyring = Keyring::Prompting;
        now = s.keyring;
    }
    startClock(store);
    tellKeyringChanged(now);
}

// The store tells when the keyring changed and when its prompt is open.
void connectStore(const std::shared_ptr<SecretStore> &store)
{
    const std::weak_ptr<SecretStore> weak = store;
    SecretsNotifier *notifier = SettingsSecrets::notifier();
    QObject::connect(store.get(), &SecretStore::changed, notifier, [weak] {
        if (const auto store = weak.lock())
            resume(store);
    });
    QObject::connect(store.get(), &SecretStore::prompting, notifier, [weak](bool open) {
        if (const auto store = weak.lock())
            promptShown(store, open);
    });
    QObject::connect(store.get(), &SecretStore::sent, notifier, [weak] {
        if (const auto store = weak.lock())
            startClock(store);
    });
}

std::shared_ptr<SecretStore> currentStore()
{
    State &s = state();
    std::shared_ptr<SecretStore> store;
    {
        QMutexLocker locker(&s.lock);
        if (s.store)
            return s.store;
        // A test that keeps away from the user's folders keeps away from the user's keyring too.
        if (QStandardPaths::isTestModeEnabled())
            s.store = std::make_shared<InMemorySecretStore>();
        else
            s.store = std::make_shared<KeychainSecretStore>(QString(KdApp::kProductName));
        store = s.store;
    }
    connectStore(store);
    return store;
}

} // namespace

SecretsNotifier *SettingsSecrets::notifier()
{
    static QPointer<SecretsNotifier> notifier;
    static QMutex made;
    QMutexLocker locker(&made);
    if (!notifier) {
        qRegisterMetaType<SettingsSecrets::Secret>();
        qRegisterMetaType<SettingsSecrets::Keyring>();
        notifier = new SecretsNotifier;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            notifier->moveToThread(app->thread());
            // Gone with the application, whose thread it answers on.
            QObject::connect(app, &QObject::destroyed, notifier, &QObject::deleteLater);
            notifier->setParent(nullptr);
        }
    }
    return notifier;
}

void SettingsSecrets::load()
{
    if (!onApplicationThread()) {
        onApplicationThread([] { SettingsSecrets::load(); });
        return;
    }
    const std::shared_ptr<SecretStore> store = currentStore();
    // What the last run left waiting, named in the settings file.
    QStringList stale, notSaved;
    bool noKeyring = false;
    {
        SettingsFile settingsFile(SettingsPathProvider::current().settingsFilePath(), SettingsFile::ReadOnly);
        const QSettings &marks = settingsFile.settings();
        stale = marks.value(kPendingRemovals).toStringList();
        notSaved = marks.value(kNotSaved).toStringList();
        noKeyring = marks.value(kNoKeyring).toBool();
    }
    const QFileInfo marksFile(SettingsPathProvider::current().settingsFilePath());
    const qint64 marksAt = marksFile.isFile() ? marksFile.lastModified().toSecsSinceEpoch() : -1;
    const SettingsPathProvider paths = SettingsPathProvider::current();
    QMap<QString, QVariant> inFiles;
    QMap<QString, QString> files;
    for (const Location &location : kLocations) {
        const QString file = (paths.*location.file)();
        const QString name = entryName(location);
        SettingsFile settingsFile(file, SettingsFile::ReadOnly);
        inFiles.insert(name, settingsFile.settings().value(name));
        files.insert(name, file);
    }
    QList<Secret> nowKnown;
    State &s = state();
    {
        QMutexLocker locker(&s.lock);
        const bool firstLoad = !s.loaded;
        QList<Secret> knownBefore;
        for (const Location &location : kLocations)
            if (isKnownLocked(s, location.secret) && !knownBefore.contains(location.secret))
                knownBefore << location.secret;
        for (const Location &location : kLocations) {
            const QString name = entryName(location);
            Entry &entry = s.entries[name];
            entry.file = files.value(name);
            // An item a later word made stale is removed, never read.
            if (stale.contains(name) && !entry.unsaved)
                entry.stale = true;
            if (entry.unsaved)
                continue; // the user's word stands
            const QVariant raw = inFiles.value(name);
            const QString text = raw.toString();
            if (!raw.isValid()) {
                entry.known = Known::Absent;
                entry.value.clear();
                entry.wantRead = false;
            } else if (!text.isEmpty()) {
                // Left by an older version or copied in; it stays in the file until moved.
                takePlainText(entry, text);
            } else if (entry.stale) {
                entry.known = Known::Absent;
                entry.value.clear();
                entry.wantRead = false;
            } else {
                // Read (again): a value known already stays in use until the answer replaces it.
                entry.wantRead = true;
            }
        }
        s.marksAt = marksAt;
        if (firstLoad) {
            s.noKeyringLastRun = noKeyring;
            for (const QString &name : notSaved)
                if (s.entries.contains(name) && s.entries[name].stale)
                    s.entries[name].checkPending = true;
        }
        if (firstLoad)
            for (const QString &name : notSaved) {
                const Secret secret = secretOf(name);
                if (s.entries.contains(name) && !s.notSavedLastRun.contains(secret))
                    s.notSavedLastRun << secret;
            }
        s.loaded = true;
        for (const Location &location : kLocations)
            if (isKnownLocked(s, location.secret) && !knownBefore.contains(location.secret)
                && !nowKnown.contains(location.secret))
                nowKnown << location.secret;
    }
    for (Secret secret : qAsConst(nowKnown))
        tellSecretChanged(secret);
    pump();
}

void SettingsSecrets::ensureLoaded()
{
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        if (s.loaded)
            return;
    }
    load();
}

bool SettingsSecrets::isKnown(Secret secret)
{
    ensureLoaded();
    State &s = state();
    QMutexLocker locker(&s.lock);
    return isKnownLocked(s, secret);
}

SettingsSecrets::Keyring SettingsSecrets::keyring()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    return s.keyring;
}

bool SettingsSecrets::isPersistent()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    return !noKeyringRuns(s.keyring) && s.keyring != Keyring::Refusing && s.keyring != Keyring::Locked;
}

void SettingsSecrets::retry()
{
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        s.promptRefused = false;
        s.paused = false;
    }
    onApplicationThread([] { pump(); });
}

void SettingsSecrets::finish(int waitMs, std::function<void(const QList<Secret> &)> done)
{
    std::shared_ptr<SecretStore> store;
    quint64 round = 0;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        s.finishDone = std::move(done);
        s.quitting = true;
        round = ++s.finishRound;
        store = s.store;
    }
    onApplicationThread([waitMs, store, round] {
        // OrvelHub stops waiting for the prompt of the call in flight, if any: that call answers
        // Locked, and what it was for is named as not taken. The prompt itself is the keyring's:
        // closing it could bring the keyring down (gnome-keyring 42 aborts on it), while one
        // answered after OrvelHub has gone is harmless.
        if (store)
            store->leavePrompt();
        // The keyring gets a short moment for the user's last word; a prompt now would come
        // after the window has gone.
        QTimer::singleShot(waitMs, SettingsSecrets::notifier(), [round] {
            {
                State &s = state();
                QMutexLocker locker(&s.lock);
                if (s.finishRound != round)
                    return;
            }
            endFinish();
        });
        pump();
        checkFinish();
    });
}

bool SettingsSecrets::quitMomentOver()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    return s.quitting && !s.finishDone;
}

bool SettingsSecrets::wordsOnTheirWay()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    return anyUnsaved(s);
}

void SettingsSecrets::endOfRun()
{
    QStringList names;
    QList<QPair<QString, bool>> unsaved;
    bool noKeyring = false;
    bool unflag = false;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        if (!s.quitting || std::exchange(s.endTold, true))
            return;
        names = unsavedValues(s);
        for (auto it = s.entries.cbegin(); it != s.entries.cend(); ++it)
            if (it->unsaved)
                unsaved << qMakePair(it.key(), !it->value.isEmpty());
        noKeyring = noKeyringRuns(s.keyring);
        // Flagged at the quit's moment, and the keyring took everything since.
        unflag = names.isEmpty() && s.flaggedNoKeyring;
    }
    // The file has named each since it was set; said again, as the file may have been re-made since.
    bool marked = true;
    for (const auto &word : qAsConst(unsaved))
        marked = markInFile(word.first, true, word.second) && marked;
    if (unflag)
        flagInFile(kNoKeyring, false);
    if (names.isEmpty())
        return;
    flagInFile(kNoKeyring, noKeyring);
    // The next start asks only for what the settings file names: where it could not be marked
    // there (a folder that cannot be written), nothing keeps it, and the next start knows nothing.
    const QString next = marked
        ? QStringLiteral("the next start asks for it again")
        : QStringLiteral("the settings file could not be written to say so, so nothing keeps it: the "
                         "next start does not ask for it and uses what the keyring held before");
    if (noKeyring)
        qCInfo(lcSecrets).noquote() << "No keyring ran for OrvelHub, so" << names.join(QStringLiteral(", "))
                                    << "was not saved:" << next;
    else
        qCInfo(lcSecrets).noquote() << "The keyring had not taken" << names.join(QStringLiteral(", "))
                                    << "when OrvelHub quit:" << next;
}

void SettingsSecrets::saveBeforeExit(int waitMs)
{
    std::shared_ptr<SecretStore> store;
    QList<QPair<QString, QString>> words;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        store = s.store;
        for (auto it = s.entries.cbegin(); it != s.entries.cend(); ++it)
            if (it->unsaved && !it->value.isEmpty())
                words << qMakePair(it.key(), it->value);
    }
    if (!store || words.isEmpty())
        return;
    const QStringList taken = store->writeNow(words, waitMs);
    QStringList left;
    for (const auto &word : qAsConst(words)) {
        if (!taken.contains(word.first)) {
            left << word.first;
            continue;
        }
        {
            State &s = state();
            QMutexLocker locker(&s.lock);
            Entry &entry = s.entries[word.first];
            // A newer word set meanwhile still waits.
            if (entry.value == word.second)
                entry.unsaved = false;
        }
        markInFile(word.first, false, false);
    }
    if (left.isEmpty())
        qCInfo(lcSecrets).noquote() << "The keyring took what waited for it before the end";
    // Named in the settings file since it was set, unless the run cannot write its folder: then
    // only memory knew of it.
    else if (filesWritable())
        qCInfo(lcSecrets).noquote() << "The keyring had not taken" << left.join(QStringLiteral(", "))
                                    << "at the end: the next start asks for it again";
    else
        qCInfo(lcSecrets).noquote() << "The keyring had not taken" << left.join(QStringLiteral(", "))
                                    << "at the end, and the settings file could not be written to say so: nothing "
                                       "keeps it, and the next start does not ask for it";
}

bool SettingsSecrets::lastRunChecked()
{
    ensureLoaded();
    State &s = state();
    QMutexLocker locker(&s.lock);
    return !anyCheckPending(s);
}

QList<SettingsSecrets::Secret> SettingsSecrets::takeNotSavedLastRun(bool *noKeyring)
{
    ensureLoaded();
    QList<Secret> told;
    QStringList names;
    bool hadNoKeyring = false;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        told.swap(s.notSavedLastRun);
        hadNoKeyring = std::exchange(s.noKeyringLastRun, false) && !told.isEmpty();
        if (!told.isEmpty())
            for (auto it = s.entries.cbegin(); it != s.entries.cend(); ++it)
                if (!(it->unsaved && !it->value.isEmpty()) && told.contains(secretOf(it.key())))
                    names << it.key();
    }
    for (const QString &name : qAsConst(names)) {
        State &s = state();
        bool stale = false;
        {
            QMutexLocker locker(&s.lock);
            stale = s.entries.value(name).stale;
        }
        markInFile(name, stale, false);
    }
    if (!told.isEmpty())
        flagInFile(kNoKeyring, false);
    if (noKeyring)
        *noKeyring = hadNoKeyring;
    return told;
}

void SettingsSecrets::setFilesWritable(bool writable)
{
    bool nowWritable = false;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        nowWritable = writable && !s.filesWritable && s.loaded;
        s.filesWritable = writable;
    }
    if (nowWritable)
        writeMarks();
}

QString SettingsSecrets::read(QSettings &settings, const QString &key, const QString &missing)
{
    const QVariant raw = settings.value(key);
    if (!raw.isValid())
        return missing;
    const QString text = raw.toString();
    const QString name = entryName(settings.group(), key);
    if (!text.isEmpty()) {
        // Plain text not moved yet: known now; copied in after the load, it is moved too.
        bool found = false;
        {
            State &s = state();
            QMutexLocker locker(&s.lock);
            Entry &entry = s.entries[name];
            // Once per text: a file this run cannot blank still holds what the keyring took.
            const bool taken = (entry.known == Known::PlainText || entry.known == Known::Stored) && entry.value == text;
            if (s.loaded && !entry.unsaved && !taken) {
                takePlainText(entry, text);
                entry.file = settings.fileName();
                found = true;
            }
        }
        if (found)
            onApplicationThread([] { pump(); });
        return text;
    }
    ensureLoaded();
    State &s = state();
    QMutexLocker locker(&s.lock);
    return s.entries.value(name).value;
}

void SettingsSecrets::write(QSettings &settings, const QString &key, const QString &value)
{
    settings.setValue(key, QString());
    setWord(entryName(settings.group(), key), value);
}

QString SettingsSecrets::readKept(const QString &group, const QString &key)
{
    ensureLoaded();
    State &s = state();
    QMutexLocker locker(&s.lock);
    return s.entries.value(entryName(group, key)).value;
}

void SettingsSecrets::writeKept(const QString &group, const QString &key, const QString &value)
{
    setWord(entryName(group, key), value);
}

void SettingsSecrets::setWord(const QString &name, const QString &value)
{
    LogRedactor::addSecret(value);
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        Entry &entry = s.entries[name];
        entry.known = Known::UserSet;
        entry.value = value;
        entry.unsaved = true;
        entry.waited = s.keyring != Keyring::NotAsked && s.keyring != Keyring::Answering;
        ++entry.generation;
        entry.plainToMove = false;
        entry.wantRead = false;
        s.reportedNotKept.remove(name);
        // The user acted: the keyring may be asked (and prompt) again.
        s.promptRefused = false;
        s.paused = false;
    }
    // The keyring is driven from the application thread, and that thread may be waiting for
    // this one (a worker being joined): the rest is handed over, never waited for.
    onApplicationThread([name] {
        bool unsaved = false;
        bool hasValue = false;
        {
            State &s = state();
            QMutexLocker locker(&s.lock);
            const Entry entry = s.entries.value(name);
            unsaved = entry.unsaved;
            hasValue = !entry.value.isEmpty();
        }
        // Until the keyring takes it, the file says the stored item is out of date.
        if (unsaved)
            markInFile(name, true, hasValue);
        // Before the load it waits for it: started once the caller (which may be writing the
        // settings file) has returned.
        pump();
        QMetaObject::invokeMethod(
            SettingsSecrets::notifier(), [] { SettingsSecrets::ensureLoaded(); }, Qt::QueuedConnection);
    });
}

void SettingsSecrets::writeCreated(QSettings &settings, const QString &key)
{
    settings.setValue(key, QString());
    const QString name = entryName(settings.group(), key);
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        Entry &entry = s.entries[name];
        if (entry.unsaved)
            return;
        entry.known = Known::Absent;
        entry.value.clear();
        entry.file = settings.fileName();
        entry.plainToMove = false;
        entry.wantRead = false;
        entry.stale = true;
        entry.staleHeld = false;
    }
    // After the caller, which is writing this file, has returned. The mark keeps a later start
    // from reading the item should the keyring stay locked until then.
    QMetaObject::invokeMethod(
        SettingsSecrets::notifier(),
        [name] {
            bool stale = false;
            {
                State &s = state();
                QMutexLocker locker(&s.lock);
                stale = s.entries.value(name).stale;
            }
            if (stale)
                markInFile(name, true, false);
            pump();
        },
        Qt::QueuedConnection);
}

void SettingsSecrets::writeRemade(QSettings &settings, const QString &key)
{
    settings.setValue(key, QString());
    const QString name = entryName(settings.group(), key);
    bool read = false;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        Entry &entry = s.entries[name];
        entry.file = settings.fileName();
        // Loaded already from the damaged file, which held nothing: read now.
        read = s.loaded && !entry.unsaved && !entry.stale && entry.known != Known::PlainText;
        if (read)
            entry.wantRead = true;
    }
    if (read)
        QMetaObject::invokeMethod(
            SettingsSecrets::notifier(), [] { pump(); }, Qt::QueuedConnection);
}

bool SettingsSecrets::keptWaiting()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    return s.overdue;
}

void SettingsSecrets::setSilentAfter(int ms)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    s.silentMs = ms > 0 ? ms : kSilentMs;
}

void SettingsSecrets::setStore(std::shared_ptr<SecretStore> store)
{
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        s.store = store;
        {
            s.entries.clear();
            s.reportedNotKept.clear();
            s.notSavedLastRun.clear();
            s.loaded = false;
            s.keyring = Keyring::NotAsked;
            s.paused = false;
            s.promptRefused = false;
            s.inFlight = false;
            s.overdue = false;
            s.clock = 0;
            s.promptOpen.invalidate();
            s.noKeyringLastRun = false;
            s.warned = false;
            s.toldSilent = false;
            s.toldLocked = false;
            s.finishDone = nullptr;
            s.quitting = false;
            s.flaggedNoKeyring = false;
            s.endTold = false;
            ++s.finishRound;
        }
    }
    if (store)
        connectStore(store);
}

void SettingsSecrets::setNotKeptReporter(NotKeptReporter reporter)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    s.notKeptReporter = std::move(reporter);
}

std::shared_ptr<SecretStore> SettingsSecrets::store()
{
    return currentStore();
}

SettingsSecrets::Secret SettingsSecrets::secretOf(const QString &entry)
{
    for (const Location &location : kLocations)
        if (entryName(location) == entry)
            return location.secret;
    return Secret::CloudSignIn;
}

QStringList SettingsSecrets::entryNames()
{
    QStringList names { kProbeKey };
    for (const Location &location : kLocations)
        names << entryName(location);
    return names;
}
