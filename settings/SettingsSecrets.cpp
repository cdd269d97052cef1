#include "settings/SettingsSecrets.h"

#include "device/KdStrings.h"
#include "settings/InMemorySecretStore.h"
#include "settings/KeychainSecretStore.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsPathProvider.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

Q_LOGGING_CATEGORY(lcSecrets, "orvel.secrets")

namespace {

using Secret = SettingsSecrets::Secret;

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

// Written and removed again at load: reads and deletes answer "not found" or succeed even
// when the keyring cannot store anything, so only a write tells. It is written only once every
// read has been answered, so a keyring that is not answering is left nothing of ours to carry
// out later; a probe whose removal did not come through is removed by the next load.
const QString kProbeKey = QStringLiteral("probe");

// How the keyring last answered.
enum class Keyring {
    NotAsked,
    Answered, // it reads and keeps secrets
    CannotStore, // it reads, but took no write (locked and left locked, nothing to write in)
    Waiting, // no answer yet: an unlock prompt open, a daemon starting or stopped
    Absent, // none on the bus, or it refused
};

struct State {
    QMutex lock;
    std::shared_ptr<SecretStore> store;
    QHash<QString, QString> values; // entry name -> secret, what the getters merge back
    bool loaded = false; // a load has ended: getters no longer load on the spot
    bool loading = false;
    Keyring keyring = Keyring::NotAsked;
    bool warned = false; // the keyring's absence was told
    bool toldWaiting = false; // its silence was told
    bool awaitingAnswer = false; // the store calls back when it may answer
    SettingsSecrets::NotKeptReporter notKeptReporter;
    SettingsSecrets::ArrivalListener arrivalListener;
    QStringList readUnanswered; // entries handed out before the keyring's answer had come
    // Set since the keyring last took them: the user's latest word, in memory. Written when
    // the keyring answers, and never overwritten by what it held before.
    QStringList unsaved;
    QSet<QString> reportedNotKept;
};

State &state()
{
    static State s;
    return s;
}

std::shared_ptr<SecretStore> currentStore()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    if (!s.store) {
        // A test that keeps away from the user's folders keeps away from the user's keyring too.
        if (QStandardPaths::isTestModeEnabled())
            s.store = std::make_shared<InMemorySecretStore>();
        else
            s.store = std::make_shared<KeychainSecretStore>(QString(KdApp::kProductName));
    }
    return s.store;
}

QString entryName(const QString &group, const QString &key)
{
    return group.isEmpty() ? key : group + QLatin1Char('/') + key;
}

bool keepsSecrets(Keyring keyring)
{
    return keyring != Keyring::CannotStore && keyring != Keyring::Absent;
}

// Keyring entries whose removal (a sign-out, an account forgotten) could not reach the
// keyring: only their names, in the settings file, so the removal is carried out at the next
// start that reaches the keyring instead of being undone by the old entry. A name stays here
// only while a removal is the last thing the user did to it.
const QString kPendingRemovals = QStringLiteral("KEYRING/pendingRemovals");

QStringList pendingRemovals()
{
    SettingsFile settingsFile(SettingsPathProvider::current().settingsFilePath(), SettingsFile::ReadOnly);
    return settingsFile.settings().value(kPendingRemovals).toStringList();
}

void setPendingRemovals(const QStringList &names)
{
    SettingsFile settingsFile(SettingsPathProvider::current().settingsFilePath(), SettingsFile::ReadWrite);
    if (names.isEmpty())
        settingsFile.settings().remove(kPendingRemovals);
    else
        settingsFile.settings().setValue(kPendingRemovals, names);
    settingsFile.sync();
}

void markPendingRemoval(const QString &name, bool pending)
{
    QStringList names = pendingRemovals();
    if (names.contains(name) == pending)
        return;
    if (pending)
        names.append(name);
    else
        names.removeAll(name);
    setPendingRemovals(names);
}

void blankInFile(const QString &file, const QString &name)
{
    SettingsFile settingsFile(file, SettingsFile::ReadWrite);
    settingsFile.settings().setValue(name, QString());
    settingsFile.sync();
}

// A secret set that the store did not take: the log and the user hear which one, once.
void reportNotKept(const QString &name)
{
    SettingsSecrets::NotKeptReporter reporter;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        if (s.reportedNotKept.contains(name))
            return;
        s.reportedNotKept.insert(name);
        reporter = s.notKeptReporter;
    }
    const Secret secret = SettingsSecrets::secretOf(name);
    const char *what = "";
    switch (secret) {
    case Secret::CloudSignIn:
        what = "cloud sign-in token";
        break;
    case Secret::StreamlabsToken:
        what = "Streamlabs OBS token";
        break;
    case Secret::ObsPassword:
        what = "OBS Studio password";
        break;
    case Secret::SpotifySignIn:
        what = "Spotify sign-in token";
        break;
    }
    qCInfo(lcSecrets).noquote() << "Not saved: the" << what << "(" + name + ")"
                                << "could not be written to the keyring; it lasts until OrvelHub quits";
    if (reporter)
        reporter(secret);
}

void loadWhenAnswering();

// The keyring did not take what it was given: says so once, truthfully, tells the user of
// every secret set that is therefore not saved, and watches for a later answer.
void keyringTrouble(Keyring keyring)
{
    QStringList notKept;
    bool tellWaiting = false;
    bool warn = false;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        s.keyring = keyring;
        if (keyring == Keyring::Waiting) {
            tellWaiting = !std::exchange(s.toldWaiting, true);
        } else {
            warn = !std::exchange(s.warned, true);
            for (const QString &name : qAsConst(s.unsaved))
                if (!s.values.value(name).isEmpty())
                    notKept << name;
        }
    }
    if (tellWaiting)
        qCInfo(lcSecrets) << "The keyring has not answered yet (it may be waiting to be unlocked, or still starting): "
                             "the stored passwords and tokens are used as soon as it answers, and what is set "
                             "meanwhile is saved then";
    if (warn && keyring == Keyring::CannotStore)
        qCWarning(lcSecrets) << "The keyring answers but saves nothing (it stays locked, or has no collection to "
                                "save in): passwords and tokens set now are kept for this session only, unless it "
                                "takes them later in this session";
    else if (warn)
        qCWarning(lcSecrets) << "No Secret Service is reachable: passwords and tokens set now are kept for this "
                                "session only, unless one answers later in this session";
    for (const QString &name : qAsConst(notKept))
        reportNotKept(name);
    loadWhenAnswering();
}

void loadWhenAnswering()
{
    std::shared_ptr<SecretStore> secrets;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        if (s.awaitingAnswer)
            return;
        s.awaitingAnswer = true;
        secrets = s.store;
    }
    if (!secrets)
        return;
    const std::weak_ptr<SecretStore> asked = secrets;
    secrets->whenAnswering([asked] {
        State &s = state();
        {
            QMutexLocker locker(&s.lock);
            // A store installed since (a test's restart) is not this one's business.
            if (s.store != asked.lock())
                return;
            s.awaitingAnswer = false;
        }
        SettingsSecrets::load();
    });
}

// Writes what memory now holds under name to the store (an empty value removes it).
// Returns the store's answer.
SecretStore::Result saveLatest(const std::shared_ptr<SecretStore> &secrets, const QString &name)
{
    QString value;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        value = s.values.value(name);
    }
    // Signing out or forgetting an account stores empty text: the keyring entry goes.
    const SecretStore::Result result = value.isEmpty() ? secrets->remove(name) : secrets->write(name, value);
    if (result == SecretStore::Done) {
        State &s = state();
        QMutexLocker locker(&s.lock);
        // Set again meanwhile (a nested wait): that newer value is still to be written.
        if (s.values.value(name) == value)
            s.unsaved.removeAll(name);
        s.reportedNotKept.remove(name);
    }
    return result;
}

} // namespace

bool SettingsSecrets::load()
{
    State &s = state();
    QStringList unsaved;
    {
        QMutexLocker locker(&s.lock);
        if (s.loading)
            return keepsSecrets(s.keyring);
        s.loading = true;
        unsaved = s.unsaved;
    }
    const std::shared_ptr<SecretStore> secrets = currentStore();
    const Keyring before = [&] {
        QMutexLocker locker(&s.lock);
        return s.keyring;
    }();
    Keyring outcome = Keyring::Answered;
    const auto trouble = [&outcome](SecretStore::Result result) {
        outcome = result == SecretStore::NoAnswer ? Keyring::Waiting : Keyring::Absent;
    };

    QHash<QString, QString> found;
    QStringList gone;
    QStringList pending = pendingRemovals();
    struct Plain {
        QString file;
        QString name;
        QString text;
    };
    QList<Plain> plainTexts;
    const SettingsPathProvider paths = SettingsPathProvider::current();
    // Reads first: they leave nothing behind in a keyring that is not answering.
    for (const Location &location : kLocations) {
        const QString file = (paths.*location.file)();
        const QString name = entryName(location.group, location.key);
        QString plain;
        {
            SettingsFile settingsFile(file, SettingsFile::ReadOnly);
            plain = settingsFile.settings().value(name).toString();
        }
        if (!plain.isEmpty()) {
            // Left by an older version or copied in: moved into the keyring below. Until then
            // it stays in the file, where the getter still finds it.
            plainTexts.append({ file, name, plain });
            continue;
        }
        // A removal still to be carried out names a stale entry; the user's newer word wins.
        if (pending.contains(name) || unsaved.contains(name))
            continue;
        QString value;
        const SecretStore::Result result = secrets->read(name, value);
        if (result == SecretStore::Done) {
            found.insert(name, value);
        } else if (result == SecretStore::NotFound) {
            gone << name;
        } else {
            // A keyring that does not answer would cost a wait per secret on the main thread.
            if (result == SecretStore::Failed)
                qCDebug(lcSecrets) << "could not read" << name << "from the keyring";
            trouble(result);
            break;
        }
    }
    if (outcome == Keyring::Answered) {
        SecretStore::Result result = secrets->write(kProbeKey, QStringLiteral("1"));
        if (result == SecretStore::Done)
            result = secrets->remove(kProbeKey);
        if (result == SecretStore::Failed)
            outcome = Keyring::CannotStore;
        else if (result == SecretStore::NoAnswer)
            outcome = Keyring::Waiting;
    }
    if (outcome == Keyring::Answered && !pending.isEmpty()) {
        // Removals left over from a session without the keyring.
        const QStringList names = pending;
        for (const QString &name : names) {
            const SecretStore::Result result = secrets->remove(name);
            if (result != SecretStore::Done) {
                trouble(result);
                break;
            }
            pending.removeAll(name);
            if (!unsaved.contains(name))
                gone << name;
        }
        setPendingRemovals(pending);
    }
    if (outcome == Keyring::Answered) {
        for (const Plain &plain : qAsConst(plainTexts)) {
            // The user's newer word is written below instead; the old text must not stay.
            const SecretStore::Result result
                = unsaved.contains(plain.name) ? SecretStore::Done : secrets->write(plain.name, plain.text);
            if (result != SecretStore::Done) {
                trouble(result);
                break;
            }
            blankInFile(plain.file, plain.name);
            if (!unsaved.contains(plain.name)) {
                found.insert(plain.name, plain.text);
                qCInfo(lcSecrets) << "moved" << plain.name << "from" << plain.file << "into the keyring";
            }
        }
    }
    QStringList saved;
    if (outcome == Keyring::Answered) {
        // What the user set while the keyring could not take it: the last word wins. Sets made
        // during these very calls (a nested wait) are taken too.
        for (;;) {
            QString next;
            {
                QMutexLocker locker(&s.lock);
                for (const QString &name : qAsConst(s.unsaved))
                    if (!saved.contains(name)) {
                        next = name;
                        break;
                    }
            }
            if (next.isEmpty())
                break;
            const SecretStore::Result result = saveLatest(secrets, next);
            if (result != SecretStore::Done) {
                trouble(result);
                break;
            }
            markPendingRemoval(next, false);
            saved << next;
        }
    }

    QStringList readEarly;
    SettingsSecrets::ArrivalListener listener;
    bool result = false;
    {
        QMutexLocker locker(&s.lock);
        // What the user set (saved just now, or still to be) is newer than what was read.
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            if (!s.unsaved.contains(it.key()) && !saved.contains(it.key()))
                s.values.insert(it.key(), it.value());
        // A keyring that takes no write may be a locked one, whose reads find nothing.
        if (outcome == Keyring::Answered)
            for (const QString &name : qAsConst(gone))
                if (!s.unsaved.contains(name) && !saved.contains(name))
                    s.values.remove(name);
        s.loaded = true;
        s.loading = false;
        s.keyring = outcome;
        if (outcome == Keyring::Answered) {
            readEarly.swap(s.readUnanswered);
            listener = s.arrivalListener;
        }
        result = keepsSecrets(outcome);
    }
    if (outcome != Keyring::Answered)
        keyringTrouble(outcome);
    else if (before == Keyring::Waiting || before == Keyring::Absent || before == Keyring::CannotStore)
        qCInfo(lcSecrets) << "The keyring answered: the stored passwords and tokens are in use;" << saved.size()
                          << "set meanwhile saved";
    if (!readEarly.isEmpty()) {
        qCDebug(lcSecrets) << "read before the keyring had answered, handed out again:" << readEarly;
        // Queued: the readers are told after this load has returned to its caller, never
        // from inside the wait that let them read early.
        if (QCoreApplication *app = QCoreApplication::instance(); app && listener)
            QMetaObject::invokeMethod(
                app, [listener, readEarly] { listener(readEarly); }, Qt::QueuedConnection);
    }
    return result;
}

void SettingsSecrets::ensureLoaded()
{
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        if (s.loaded || s.loading)
            return;
    }
    load();
}

bool SettingsSecrets::isLoaded()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    return s.loaded && !s.loading && s.keyring != Keyring::Waiting;
}

bool SettingsSecrets::isPersistent()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    return keepsSecrets(s.keyring);
}

QString SettingsSecrets::read(QSettings &settings, const QString &key, const QString &missing)
{
    const QVariant raw = settings.value(key);
    if (!raw.isValid())
        return missing;
    const QString text = raw.toString();
    if (!text.isEmpty())
        return text; // plain text not moved yet (the file changed after start-up, or no keyring)
    ensureLoaded();
    State &s = state();
    QMutexLocker locker(&s.lock);
    const QString name = entryName(settings.group(), key);
    // Until the keyring has answered, what memory holds may be out of date: the reader is
    // told again when the answer comes, at whatever moment of the run.
    const bool answered = !s.loading && s.keyring == Keyring::Answered;
    if (!answered && !s.unsaved.contains(name) && !s.readUnanswered.contains(name))
        s.readUnanswered << name;
    return s.values.value(name);
}

namespace {

// Hands what memory now holds under name to the keyring, or keeps it for when the keyring answers.
void writeLatestToStore(const QString &name)
{
    State &s = state();
    Keyring keyring;
    QString value;
    {
        QMutexLocker locker(&s.lock);
        keyring = s.loading ? Keyring::Waiting : s.keyring;
        value = s.values.value(name);
    }
    bool asked = false;
    if (keyring == Keyring::Answered || keyring == Keyring::NotAsked) {
        asked = true;
        const SecretStore::Result result = saveLatest(currentStore(), name);
        if (result == SecretStore::Done) {
            markPendingRemoval(name, false);
            return;
        }
        keyring = result == SecretStore::NoAnswer ? Keyring::Waiting : Keyring::CannotStore;
    }
    // Not taken now (a load under way, a keyring that has not answered, or none): a removal is
    // carried out at the next start that reaches the keyring, unless the user sets the secret
    // again; a value set lasts this session and is written if the keyring answers in it.
    markPendingRemoval(name, value.isEmpty());
    if (asked)
        keyringTrouble(keyring);
    else if (keyring != Keyring::Waiting && !value.isEmpty())
        reportNotKept(name);
}

} // namespace

void SettingsSecrets::write(QSettings &settings, const QString &key, const QString &value)
{
    settings.setValue(key, QString());
    const QString name = entryName(settings.group(), key);
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        if (value.isEmpty())
            s.values.remove(name);
        else
            s.values.insert(name, value);
        if (!s.unsaved.contains(name))
            s.unsaved << name;
        s.readUnanswered.removeAll(name);
        s.reportedNotKept.remove(name);
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The keyring is driven from the application thread, and that thread may be
        // waiting for this one (a worker being joined): hand the write over, never wait.
        // The getters see the new value at once; the keyring gets the latest one.
        QMetaObject::invokeMethod(
            app, [name] { writeLatestToStore(name); }, Qt::QueuedConnection);
        return;
    }
    writeLatestToStore(name);
}

void SettingsSecrets::setStore(std::shared_ptr<SecretStore> store)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    s.store = std::move(store);
    s.values.clear();
    s.readUnanswered.clear();
    s.unsaved.clear();
    s.reportedNotKept.clear();
    s.loaded = false;
    s.keyring = Keyring::NotAsked;
    s.warned = false;
    s.toldWaiting = false;
    s.awaitingAnswer = false;
}

void SettingsSecrets::setArrivalListener(ArrivalListener listener)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    s.arrivalListener = std::move(listener);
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
    for (const Location &location : kLocations) {
        if (entryName(QString::fromLatin1(location.group), QString::fromLatin1(location.key)) == entry)
            return location.secret;
    }
    return Secret::CloudSignIn;
}

QStringList SettingsSecrets::entryNames()
{
    QStringList names { kProbeKey };
    for (const Location &location : kLocations)
        names << entryName(QString::fromLatin1(location.group), QString::fromLatin1(location.key));
    return names;
}
