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
// when the keyring cannot store anything, so only a write tells.
const QString kProbeKey = QStringLiteral("probe");

struct State {
    QMutex lock;
    std::shared_ptr<SecretStore> store;
    QHash<QString, QString> values; // entry name -> secret, what the getters merge back
    bool loaded = false;
    bool loading = false;
    bool persistent = true;
    bool warned = false;
    SettingsSecrets::NotKeptReporter notKeptReporter;
    SettingsSecrets::ArrivalListener arrivalListener;
    QStringList readWhileLoading; // entries handed out before the load had them
    QStringList writtenWhileLoading; // set during the load: newer than what it reads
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

// From now on this session keeps secrets in memory only.
void goSessionOnly()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    s.persistent = false;
    if (s.warned)
        return;
    s.warned = true;
    qCWarning(lcSecrets) << "No Secret Service is reachable: passwords and tokens set now are kept for this "
                            "session only and are not saved";
}

bool isPersistentNow()
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    return s.persistent;
}

// Keyring entries that could not be removed (or overwritten) when the keyring was not
// reachable: only their names, in the settings file, so a sign-out is carried out at the
// next start that reaches the keyring instead of being undone by the old entry.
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

} // namespace

bool SettingsSecrets::load()
{
    State &s = state();
    {
        QMutexLocker locker(&s.lock);
        if (s.loading)
            return s.persistent;
        s.loading = true;
    }
    const std::shared_ptr<SecretStore> secrets = currentStore();
    bool persistent = secrets->write(kProbeKey, QStringLiteral("1")) == SecretStore::Done
        && secrets->remove(kProbeKey) == SecretStore::Done;
    if (persistent) {
        QMutexLocker locker(&s.lock);
        s.persistent = true;
    } else {
        goSessionOnly();
    }

    QHash<QString, QString> found;
    QStringList gone;
    // Removals left over from a session without the keyring come first: what they
    // name is stale and must not be read back.
    QStringList pending = persistent ? pendingRemovals() : QStringList();
    if (!pending.isEmpty()) {
        const QStringList before = pending;
        for (const QString &name : before) {
            if (secrets->remove(name) != SecretStore::Done) {
                // Every call may wait for the keyring's time-out: one failure ends them all.
                persistent = false;
                goSessionOnly();
                break;
            }
            pending.removeAll(name);
            gone << name;
        }
        setPendingRemovals(pending);
    }
    const SettingsPathProvider paths = SettingsPathProvider::current();
    for (const Location &location : kLocations) {
        const QString file = (paths.*location.file)();
        const QString name = entryName(location.group, location.key);
        QString plain;
        {
            SettingsFile settingsFile(file, SettingsFile::ReadOnly);
            plain = settingsFile.settings().value(name).toString();
        }
        if (!plain.isEmpty()) {
            // Left by an older version or copied in: move it into the keyring. Without
            // one it stays in the file, where the getter still finds it.
            if (persistent && secrets->write(name, plain) == SecretStore::Done) {
                blankInFile(file, name);
                if (pending.contains(name)) {
                    pending.removeAll(name);
                    setPendingRemovals(pending);
                }
                found.insert(name, plain);
                qCInfo(lcSecrets) << "moved" << name << "from" << file << "into the keyring";
            } else if (persistent) {
                persistent = false;
                goSessionOnly();
            }
            continue;
        }
        if (!persistent || pending.contains(name))
            continue;
        QString value;
        switch (secrets->read(name, value)) {
        case SecretStore::Done:
            found.insert(name, value);
            break;
        case SecretStore::NotFound:
            gone << name;
            break;
        case SecretStore::Failed:
            // A keyring that stops answering after the probe would cost a time-out per
            // secret on the main thread: stop here and keep this session's secrets in memory.
            qCWarning(lcSecrets) << "could not read" << name << "from the keyring";
            persistent = false;
            goSessionOnly();
            break;
        }
    }

    QStringList readEarly;
    SettingsSecrets::ArrivalListener listener;
    bool result = false;
    {
        QMutexLocker locker(&s.lock);
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            if (!s.writtenWhileLoading.contains(it.key()))
                s.values.insert(it.key(), it.value());
        for (const QString &name : qAsConst(gone))
            if (!s.writtenWhileLoading.contains(name))
                s.values.remove(name);
        s.writtenWhileLoading.clear();
        s.loaded = true;
        s.loading = false;
        readEarly.swap(s.readWhileLoading);
        listener = s.arrivalListener;
        result = s.persistent;
    }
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
    return s.loaded && !s.loading;
}

bool SettingsSecrets::isPersistent()
{
    return isPersistentNow();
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
    // A load under way on this thread waits for the keyring: what memory holds may be out of date.
    if (s.loading && !s.readWhileLoading.contains(name))
        s.readWhileLoading << name;
    return s.values.value(name);
}

namespace {

// A secret set that the store did not take: the log and the user hear which one.
void reportNotKept(const QString &name)
{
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
    SettingsSecrets::NotKeptReporter reporter;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        reporter = s.notKeptReporter;
    }
    if (reporter)
        reporter(secret);
}

// Writes what memory now holds under name to the store (an empty value removes it).
void writeLatestToStore(const QString &name)
{
    QString value;
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        value = s.values.value(name);
    }
    SecretStore::Result result = SecretStore::Failed;
    if (isPersistentNow()) {
        const std::shared_ptr<SecretStore> secrets = currentStore();
        // Signing out or forgetting an account stores empty text: the keyring entry goes.
        result = value.isEmpty() ? secrets->remove(name) : secrets->write(name, value);
        if (result != SecretStore::Done)
            goSessionOnly();
    }
    // Whatever the keyring still holds under this name is out of date unless this
    // write reached it: remove it at the next start that reaches the keyring.
    markPendingRemoval(name, result != SecretStore::Done);
    if (result != SecretStore::Done && !value.isEmpty())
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
        if (s.loading && !s.writtenWhileLoading.contains(name))
            s.writtenWhileLoading << name;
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
    s.readWhileLoading.clear();
    s.writtenWhileLoading.clear();
    s.loaded = false;
    s.persistent = true;
    s.warned = false;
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
