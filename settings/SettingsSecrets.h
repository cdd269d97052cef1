#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSettings;
class SecretStore;

// Every secret the settings files hold (sign-in tokens, the Streamlabs token, the OBS
// password, the Spotify tokens) is read and written here and nowhere else. The files
// keep each secret's key with empty text, so their layout and the "configured or not"
// tests (a port of -1) stay as they were; the secret itself lives in a SecretStore, the
// user's keyring (Secret Service) unless another store is installed.
//
// Keyring calls are asynchronous while the settings getters are not, so the secrets are
// held in memory once loaded. load() is the start-up entry point: it waits for the keyring's
// answer (up to the store's time-out), moves any secret still found in plain text in a file
// into the keyring and blanks it there, and must run before anything reads a secret: before
// the start-up sign-in and before the command hub answers. CommonSettingController::init()
// calls it, or the application right after, once its event loop runs. A getter that runs
// first loads on the spot.
//
// A keyring may answer late: a login keyring waiting for its unlock prompt, a daemon still
// starting or one that appears later in the session. A load that got no answer, or found no
// keyring, ends for now; the store tells when the keyring may answer again and the load runs
// again then, at whatever moment of the run. Every entry read before the keyring's answer
// came (the getters handed out what memory held) is named to the arrival listener once it
// has come, and its readers are given the stored value then. What the user set meanwhile is
// the last word: it is written when the keyring answers and is never replaced by what the
// keyring held before.
//
// There is no plain-text fallback: without a keyring that takes them, secrets set in this
// session live in memory only, and one warning (which holds no secret) says so. Each
// secret set that the keyring did not take gets an info line naming it and goes to the
// not-kept reporter, so the user learns what will be gone after a restart; a keyring that is
// only slow to answer is not reported so. Plain text already in a file is left where it is
// until the keyring takes it.
class SettingsSecrets {
public:
    // What a secret is for, as the user knows it.
    enum class Secret { CloudSignIn, StreamlabsToken, ObsPassword, SpotifySignIn };
    // Told, on the application thread, of each secret set that the store did not keep (it
    // lasts this session only). The windows install one to tell the user.
    using NotKeptReporter = std::function<void(Secret)>;
    static void setNotKeptReporter(NotKeptReporter reporter);
    // Told, on the application thread and after the load has returned, of the entries
    // (group/key, as entryNames() gives them) that were read before the keyring had answered.
    using ArrivalListener = std::function<void(const QStringList &readEarly)>;
    static void setArrivalListener(ArrivalListener listener);

    // Loads (again) from the store; returns whether the store can keep secrets.
    static bool load();
    // load() unless done (or under way): what a getter does before it reads.
    static void ensureLoaded();
    // Whether the keyring's answer is in: its secrets are in memory, or it is known to keep
    // none (absent, refusing). False while a load waits and while the keyring has not answered.
    static bool isLoaded();
    // Whether secrets are kept across restarts (false: this session only).
    static bool isPersistent();

    // Read and write the secret under key in the open group of settings. A key missing
    // from the file reads as missing, whatever the store holds; a key with empty text
    // reads as the stored secret. Writing an empty text deletes the secret.
    static QString read(QSettings &settings, const QString &key, const QString &missing);
    static void write(QSettings &settings, const QString &key, const QString &value);

    // Installs the store and forgets what was loaded, as a restart does (tests install an
    // InMemorySecretStore). Without one, the keyring store is made on first use (an
    // in-memory one while QStandardPaths' test mode is on).
    static void setStore(std::shared_ptr<SecretStore> store);
    static std::shared_ptr<SecretStore> store();

    // The name of every entry the store may hold for OrvelHub (the uninstaller removes them).
    static QStringList entryNames();
    // What the entry named so keeps (a name of no secret gives CloudSignIn).
    static Secret secretOf(const QString &entry);
};
