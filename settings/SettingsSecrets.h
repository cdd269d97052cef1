#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSettings;
class SecretStore;
class SecretsNotifier;

// Every secret the settings files hold (sign-in tokens, the Streamlabs token, the OBS
// password, the Spotify tokens) is read and written here and nowhere else. The files
// keep each secret's key with empty text, so their layout and the "configured or not"
// tests (a port of -1) stay as they were; the secret itself lives in a SecretStore, the
// user's keyring (Secret Service) unless another store is installed.
//
// The keyring answers asynchronously, and may answer late or not at all (a login keyring
// waiting for its unlock prompt, a daemon stopped or still starting, none on the bus), while
// the settings getters return at once. So each secret has a state of its own: not yet known,
// or known (what the keyring holds, plain text found in a file, what the user set, or known to
// be absent: no key in the file, nothing in the keyring). A getter returns what memory holds
// (empty while the secret is not known); the readers ask isKnown() and are told through
// notifier() when a secret becomes known or the keyring's answer changed it. Nothing here waits.
//
// load() starts reading. A plain-text secret in a file is known at once, used, and moved into
// the keyring when it takes it (then blanked in the file). A secret whose key is missing is
// known absent. The keyring is asked only for what it may hold and for what the user sets: a
// search that finds nothing of ours prompts nobody, and nothing but the user's words and the
// reads of what they stored may prompt. Calls go one at a time, so at most one prompt is open;
// after a dismissed prompt, or a call the keyring left unanswered, nothing prompts again until
// the user sets a secret or asks to retry. The store says when the keyring changed (appeared,
// was unlocked, showed life): what waits is asked again then, without a prompt. Nothing here
// closes a prompt of the keyring's: a quit only stops waiting for the one in flight.
//
// The user's last word wins and is never lost without a word: what is set is known at once,
// and until the keyring has taken it the settings file names it (never its value) under
// "KEYRING/pendingRemovals" (the keyring's entry is stale: removed, never read again, once a
// start finds the keyring open; a newer value that reaches the keyring, the user's or plain text
// moved from a file, replaces it and drops the mark) and, for a value, "KEYRING/notSaved" (the next start tells the
// user to enter it again). A run that writes nothing to its settings folder writes neither, and
// blanks no plain text there.
//
// There is no plain-text fallback: without a keyring that takes them, secrets set in this
// session live in memory only; one warning (which holds no secret) says so, and each secret set
// that the keyring did not take gets an info line naming it and goes to the not-kept reporter.
class SettingsSecrets {
public:
    // What a secret is for, as the user knows it.
    enum class Secret { CloudSignIn, StreamlabsToken, ObsPassword, SpotifySignIn };
    // How the keyring is, as far as OrvelHub knows.
    enum class Keyring {
        NotAsked,
        Answering,
        // A call has gone unanswered for a while, or past its time: a daemon stopped, hung or
        // still starting.
        Silent,
        Prompting, // its unlock (or create) prompt is open
        Locked, // it stays locked (its prompt dismissed): asked again when the user acts
        Absent, // no Secret Service on the bus (or its daemon could not start)
        Refusing, // it answers with errors
        // A keyring may run, but this run cannot hear it: Qt runs its own event loop, not GLib's
        // (QT_NO_GLIB), and the keyring's answers arrive through GLib's.
        OutOfReach,
    };

    // Told, on the application thread, of each secret set that the store did not keep (it
    // lasts this session only). The windows install one to tell the user.
    using NotKeptReporter = std::function<void(Secret)>;
    static void setNotKeptReporter(NotKeptReporter reporter);
    // Lives on the application thread; its signals come from there.
    static SecretsNotifier *notifier();

    // Starts reading the secrets (again); returns at once. Before anything reads a secret:
    // CommonSettingController::init() calls it, or the application once its event loop runs. A
    // getter that runs first starts it.
    static void load();
    static void ensureLoaded();
    // Whether the secret's value is known (see above); false before load().
    static bool isKnown(Secret secret);
    static Keyring keyring();
    // Whether secrets set now are kept across restarts (false: this session only, for now).
    static bool isPersistent();
    // The user asks for the keyring again (after a dismissed prompt): it may prompt once more.
    static void retry();
    // Before quitting: `done` runs on the application thread once the keyring has taken every
    // secret set, or after waitMs; what it has not taken stays named in the settings file.
    // The words the keyring has not taken then stay on their way until the process ends: one it
    // takes later is kept (its mark dropped from the file); endOfRun() names what it never took.
    // From then on nothing prompts and the readers are told nothing more (they are going).
    static void finish(int waitMs, std::function<void(const QList<Secret> &notSaved)> done);
    // Whether the wait a quit began (finish) is over: it ran out, or the keyring took every word.
    // Any thread.
    static bool quitMomentOver();
    // Whether a word set (a value or a removal) is still on its way to the keyring. Any thread.
    static bool wordsOnTheirWay();
    // The last thing a run that quit does: names (never the value) in an info line and in the
    // settings file each word the keyring never took. Once; nothing before a finish().
    static void endOfRun();
    // For an end that cannot wait for the event loop (the display ended, and Qt ends the process
    // right after): the words the keyring has not taken yet, set or on their way to it, are
    // handed to the store's blocking write, for waitMs at most; what it takes is no longer named
    // in the settings file, what it does not stays named. Nothing else runs meanwhile.
    static void saveBeforeExit(int waitMs);
    // The secrets a run set and could not save before it ended, named by that run; told once
    // (the names are dropped from the file then).
    // noKeyring, when given, tells whether no keyring ran at all when that run ended (rather than
    // one that had not taken them yet).
    static QList<Secret> takeNotSavedLastRun(bool *noKeyring = nullptr);
    // Whether the keyring has said, for each secret the last run named not saved, whether it holds
    // a word newer than that name (taken by a run that could not write the settings file): such a
    // secret is used and not named. Told through notifier()'s lastRunChecked once it has.
    static bool lastRunChecked();
    // Whether this run may write the settings folder (false: it keeps its settings in memory). The
    // keyring is written all the same: only the file's marks wait, and are written as memory has
    // them once the folder can be.
    static void setFilesWritable(bool writable);

    // Read and write the secret under key in the open group of settings. A key missing
    // from the file reads as missing, whatever the store holds; a key with empty text
    // reads as the secret in memory. Writing an empty text deletes the secret.
    static QString read(QSettings &settings, const QString &key, const QString &missing);
    static void write(QSettings &settings, const QString &key, const QString &value);
    // For a run that keeps its settings in memory (its folder cannot be written now): the secret
    // named group/key, whose key the run keeps with empty text, read and set as read and write do.
    // What is set goes to the keyring now, whatever the folder; only the file's marks wait for it.
    static QString readKept(const QString &group, const QString &key);
    static void writeKept(const QString &group, const QString &key, const QString &value);
    // A key a new user's settings file (none was there) is made with, empty. It is nobody's
    // word: whatever the keyring holds under it is an earlier install's, never read, and removed
    // when the keyring is open anyway (never prompting for it).
    static void writeCreated(QSettings &settings, const QString &key);
    // A key a settings file re-made after damage (or found empty) is made with, empty. The file is
    // the same user's: the keyring's item stays, and is read.
    static void writeRemade(QSettings &settings, const QString &key);
    // Whether the call in flight has gone unanswered past its wait: silent, or its prompt open
    // that long (the user may not find it, or its daemon hangs).
    static bool keptWaiting();
    // How long what the keyring was sent may go unanswered before it counts as silent (0: the
    // default): counted from a message the store has sent, as the store counts it, and looked at
    // once the event loop runs; a call not sent yet is no silence.
    static void setSilentAfter(int ms);

    // Installs the store and forgets what was loaded, as a restart does (tests install an
    // InMemorySecretStore). Without one, the keyring store is made on first use (an
    // in-memory one while QStandardPaths' test mode is on).
    static void setStore(std::shared_ptr<SecretStore> store);
    static std::shared_ptr<SecretStore> store();

    // The name of every entry the store may hold for OrvelHub (the uninstaller removes them).
    static QStringList entryNames();
    // What the entry named so keeps (a name of no secret gives CloudSignIn).
    static Secret secretOf(const QString &entry);

private:
    // The user's word for the entry: known now, on its way to the keyring.
    static void setWord(const QString &name, const QString &value);
};

// Tells the readers of secrets what changed; on the application thread.
class SecretsNotifier : public QObject {
    Q_OBJECT
signals:
    // The secret became known, or the keyring's answer changed what the getters return. Not
    // told for what the user sets: whoever sets a secret tells its readers.
    void secretChanged(SettingsSecrets::Secret secret);
    void keyringChanged(SettingsSecrets::Keyring keyring);
    // See SettingsSecrets::lastRunChecked().
    void lastRunChecked();
};

Q_DECLARE_METATYPE(SettingsSecrets::Secret)
Q_DECLARE_METATYPE(SettingsSecrets::Keyring)
