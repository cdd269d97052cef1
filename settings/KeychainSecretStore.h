#pragma once

#include "settings/SecretStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

// libsecret's and GLib's types, only named here: their headers stay out of the rest of OrvelHub.
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;
typedef struct _GError GError;
typedef struct _GDBusProxy GDBusProxy;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusMessage GDBusMessage;
typedef struct _SecretItem SecretItem;
typedef struct _SecretCollection SecretCollection;

// Secrets in the user's keyring, through the Secret Service on the session bus, with libsecret,
// asynchronously: nothing here blocks or runs an event loop of its own, so a keyring that is
// stopped, still starting or waiting for its unlock prompt never holds the program up.
// libsecret answers on GLib's default main context, which Qt's GLib event loop runs (without
// it, QT_NO_GLIB, the keyring counts as absent and the log says why).
//
// Items keep the schema and attributes QtKeychain gives them (xdg:schema "org.qt.keychain",
// server, user, type), so what earlier versions stored is found and only OrvelHub's own items
// are ever read or deleted. Secrets cross the bus in an encrypted session.
//
// Calls are carried out one after another, so at most one prompt of ours is open. A locked
// item or collection is unlocked through the service's own prompt only when the call may
// prompt; a search that finds nothing of ours asks nothing of the user. A call the keyring
// leaves without an answer for callWaitMs (the time its prompt waits for the user is not
// counted) answers NoAnswer; the store says changed() once the keyring shows life again (an
// answer, its owner appearing on the bus, one of its signals; an error is not life). After a
// Failed it says changed() at the next such sign from outside its own calls. A daemon D-Bus
// cannot start is Absent, not Failed. No prompt is ever dismissed: see leavePrompt().
class KeychainSecretStore : public SecretStore {
    Q_OBJECT
public:
    static constexpr int kDefaultCallWaitMs = 20 * 1000;

    explicit KeychainSecretStore(const QString &service, int callWaitMs = kDefaultCallWaitMs);
    // Ends the call in flight, but leaves its prompt, if one is open, to the keyring (never
    // dismissed); nothing of libsecret reaches the store afterwards, the calls not answered yet
    // stay unanswered, and nothing waits for the bus.
    ~KeychainSecretStore() override;

    void read(const QString &key, bool mayPrompt, Reply reply) override;
    void write(const QString &key, const QString &value, bool mayPrompt, Reply reply) override;
    void remove(const QString &key, bool mayPrompt, Reply reply) override;
    void removeStale(const QString &key, qint64 markedAt, Reply reply) override;
    void leavePrompt() override;
    // Only through GLib's event loop (not with QT_NO_GLIB).
    bool reachable() const override;
    // On a thread of its own with a GLib context of its own, so only libsecret's answers to it
    // run: each key's items of ours in an open collection take the value, else a new item in the
    // default collection does (a locked one is left as it is: nobody is there to unlock it).
    QStringList writeNow(const QList<QPair<QString, QString>> &words, int waitMs) override;
    // As the bus's own thread sees the Secret Service's messages go and their answers come, so a
    // busy application thread neither starts the count early nor misses an answer.
    qint64 unansweredMs() const override;

    // For tests: runs when a search of the keyring has answered with items, before the store
    // acts on them (Found: the search of a read or a removal; Others: the search of a write's
    // clean-up, when it found items of ours besides the one just written).
    enum class Step { Found, Others };
    void setStepHook(std::function<void(Step)> hook);

private:
    struct Call;
    struct Glib;
    struct Link;
    struct Pending;
    struct Wire;
    using Item = std::shared_ptr<SecretItem>;
    using Items = QList<Item>;
    using Collection = std::shared_ptr<SecretCollection>;
    // An item or a collection, as the service unlocks either.
    using Object = std::shared_ptr<GDBusProxy>;
    using Then = std::function<void(GAsyncResult *result)>;

    void enqueue(std::shared_ptr<Call> call);
    void startNext();
    void finish(Result result, const QString &value = QString());
    // Starts the current call over on a new connection to the service.
    void restart();
    // Stops what of the current call is under way, its prompt included, without answering it;
    // false when a listener of prompting() ended the store meanwhile.
    bool stopCall();
    // Something another program deleted meanwhile: `again` looks once more, a bounded number of
    // times in a call; past that the call answers NoAnswer and is asked again at the next sign
    // of life.
    void lookAgain(std::function<void()> again);
    // The data of a libsecret callback (done) that continues the current call with `then`,
    // unless the call ended meanwhile; the call's time runs until it answers.
    void *next(Then then);
    static void done(GObject *source, GAsyncResult *result, void *data);
    // A GDBus filter, on the bus's worker thread: notes the Secret Service's messages in the Wire
    // (data) and passes every message on untouched.
    static GDBusMessage *watchWire(GDBusConnection *bus, GDBusMessage *message, int incoming, void *data);

    // The steps of a call; each continues the current call or ends it.
    void withService(std::function<void()> then);
    void askForBus();
    void busReady(GDBusConnection *bus, GError *error);
    void run();
    // Our items under the current key; one deleted meanwhile is not among them.
    void search(std::function<void(const Items &)> found);
    void loadItems(QStringList paths, Items loaded, std::function<void(const Items &)> found);
    void readFound(const Items &items);
    void readItem(const Item &item);
    void writeToDefault();
    void writeTo(const Collection &collection);
    void createItem(const Collection &collection);
    void cleanUp(const QString &kept);
    void removeFound(const Items &items);
    void removeEach(Items items, std::function<void()> then);
    void unlock(const QList<Object> &objects, std::function<void()> then);
    // Ends the current call with what the error means (takes it).
    void fail(GError *error, bool openingService = false);

    void listen();
    void ownerChanged(const QString &owner);
    bool promptAllowed(void *cancellable) const;
    void promptOpened(void *cancellable);
    void promptClosed(void *cancellable);
    void noAnswer();
    // outside: a sign that is not the answer to a call of ours (an owner appearing, a signal).
    void showedLife(bool outside = false);
    void ping();

    QString m_service;
    QList<std::shared_ptr<Call>> m_queue;
    std::shared_ptr<Call> m_current;
    std::unique_ptr<Glib> m_glib;
    std::shared_ptr<Link> m_link;
    std::shared_ptr<Wire> m_wire;
    QTimer m_callTimer;
    // Counts the ends and new starts of calls: an answer for an earlier one is dropped.
    quint64 m_generation = 0;
    bool m_promptOpen = false;
    // A call went unanswered and the keyring has shown no life since.
    bool m_silent = false;
    // A call failed and the keyring has given no sign from outside since.
    bool m_failed = false;
    // The current call waits for the session bus connection.
    bool m_waitingForBus = false;
    bool m_pinging = false;
    QString m_owner;
    bool m_ownerKnown = false;
    std::function<void(Step)> m_hook;
};
