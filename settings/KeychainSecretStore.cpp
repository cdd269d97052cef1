#include "settings/KeychainSecretStore.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string.h>
#include <thread>

// GLib's headers name struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
// The path-level calls (a search's paths, one item at a time) are what lets an item another
// program deletes meanwhile be skipped rather than fail the whole search; they have kept their
// form since libsecret 0.18.
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>
#pragma pop_macro("signals")

Q_LOGGING_CATEGORY(lcKeychain, "orvel.secrets.keychain")

namespace {

const char kBusName[] = "org.freedesktop.secrets";
const char kServicePath[] = "/org/freedesktop/secrets";
const char kWatchKey[] = "orvel-prompt-watch";
// A step that meets an item (or collection) another program deleted meanwhile looks again, this
// many times in a call at most.
constexpr int kLooks = 6;
// A call whose keyring went away under it (it quit or was restarted) starts over this often.
constexpr int kRestarts = 2;

// QtKeychain's schema: what earlier versions stored is found, and matching its name
// (xdg:schema) keeps other programs' items with the same server and user out.
const SecretSchema *itemSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema made {};
        made.name = "org.qt.keychain";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = { "server", SECRET_SCHEMA_ATTRIBUTE_STRING };
        made.attributes[1] = { "user", SECRET_SCHEMA_ATTRIBUTE_STRING };
        made.attributes[2] = { "type", SECRET_SCHEMA_ATTRIBUTE_STRING };
        return made;
    }();
    return &schema;
}

// The same attributes, searched without the schema's name: a keyring loaded locked from its file
// keeps the attributes of its items hashed, and its search matches no xdg:schema until it is
// unlocked. Whose an item is, is told from what it shows (ownerOf).
const SecretSchema *lookupSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema made = *itemSchema();
        made.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        return made;
    }();
    return &schema;
}

enum class Owner {
    Ours,
    Foreign, // another program's item under the same names
    Unknown, // locked, its attributes hashed: told once it is unlocked
};

Owner ownerOf(SecretItem *item, const QByteArray &server)
{
    GHashTable *attributes = secret_item_get_attributes(item);
    const char *schema
        = attributes ? static_cast<const char *>(g_hash_table_lookup(attributes, "xdg:schema")) : nullptr;
    const char *itemServer
        = attributes ? static_cast<const char *>(g_hash_table_lookup(attributes, "server")) : nullptr;
    Owner owner = Owner::Unknown;
    if (schema && strcmp(schema, itemSchema()->name) == 0)
        owner = Owner::Ours;
    else if (!secret_item_get_locked(item) || (itemServer && server == itemServer))
        owner = Owner::Foreign;
    if (attributes)
        g_hash_table_unref(attributes);
    return owner;
}

struct HashTableUnref {
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

Attributes attributesOf(const QString &server, const QString &user, const char *type = nullptr)
{
    GHashTable *table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(table, g_strdup("server"), g_strdup(server.toUtf8().constData()));
    g_hash_table_insert(table, g_strdup("user"), g_strdup(user.toUtf8().constData()));
    if (type)
        g_hash_table_insert(table, g_strdup("type"), g_strdup(type));
    return Attributes(table);
}

struct ErrorFree {
    void operator()(GError *error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

// The service's answer that the session a call names is not one of its own: it was opened with
// a daemon that has been replaced since. libsecret names no error for it, so it is named here.
GQuark staleSessionQuark()
{
    static const GQuark quark = [] {
        const GQuark made = g_quark_from_static_string("orvel-secret-service-error");
        g_dbus_error_register_error(made, 1, "org.freedesktop.Secret.Error.NoSession");
        return made;
    }();
    return quark;
}

enum class Meaning {
    Vanished, // the item, collection or prompt asked about is gone (another program deleted it)
    CannotStart, // D-Bus could not start the service's daemon
    Locked,
    Gone, // nobody owns the service's name (any more)
    NoReply, // the bus says the service did not answer (it went away, or the bus gave up)
    StaleSession, // the session was opened with a daemon that has been replaced since
    Silent, // the call ran out of time
    Other,
};

// onObject: the call addressed an item or collection object, or loaded one.
Meaning meaningOf(const GError *error, bool onObject)
{
    if (error->domain == staleSessionQuark())
        return Meaning::StaleSession;
    if (error->domain == SECRET_ERROR) {
        if (error->code == SECRET_ERROR_IS_LOCKED)
            return Meaning::Locked;
        return error->code == SECRET_ERROR_NO_SUCH_OBJECT ? Meaning::Vanished : Meaning::Other;
    }
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_UNKNOWN_OBJECT:
            return Meaning::Vanished;
        case G_DBUS_ERROR_UNKNOWN_METHOD:
            // What gnome-keyring answers for an object path that no longer exists ("Object does
            // not exist at path"), and libsecret's word for an item whose properties it could not
            // load ("No such secret item at path").
            return onObject || g_str_has_prefix(error->message, "No such secret") ? Meaning::Vanished : Meaning::Other;
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_NO_SERVER:
            return Meaning::Gone;
        case G_DBUS_ERROR_NO_REPLY:
            return Meaning::NoReply;
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FORK_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
        case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
        case G_DBUS_ERROR_SPAWN_FILE_INVALID:
        case G_DBUS_ERROR_SPAWN_NO_MEMORY:
            return Meaning::CannotStart;
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
            return Meaning::Silent;
        default:
            return Meaning::Other;
        }
    }
    if (error->domain == G_IO_ERROR) {
        if (error->code == G_IO_ERROR_TIMED_OUT)
            return Meaning::Silent;
        if (error->code == G_IO_ERROR_CLOSED)
            return Meaning::Gone;
    }
    return Meaning::Other;
}

bool glibRunsTheLoop()
{
    QCoreApplication *app = QCoreApplication::instance();
    const QAbstractEventDispatcher *dispatcher = app ? QAbstractEventDispatcher::instance(app->thread()) : nullptr;
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

QString pathOf(SecretItem *item)
{
    return QString::fromUtf8(g_dbus_proxy_get_object_path(G_DBUS_PROXY(item)));
}

void wipe(QByteArray &bytes)
{
    explicit_bzero(bytes.data(), size_t(bytes.size()));
}

// What the service's prompts tell the store that opened it.
struct PromptWatch {
    // Whether the call may show it; one that may not never shows it and answers as locked.
    std::function<bool(GCancellable *)> allowed;
    std::function<void(GCancellable *)> opened;
    std::function<void(GCancellable *)> closed;
};

// The Secret Service as libsecret sees it, but telling when a prompt opens and closes (the
// store says so, prompting, and does not count the user's time against the call's), and never
// dismissing one: libsecret's own prompt handling sends Prompt.Dismiss when the call's
// cancellable is cancelled, which makes Debian 12's gnome-keyring abort with the prompt open.
// So a prompt is performed here without the call's cancellable; a call that ends meanwhile just
// drops what the prompt brings later.
struct OrvelSecretService {
    SecretService parent;
};
struct OrvelSecretServiceClass {
    SecretServiceClass parent;
};
G_DEFINE_TYPE(OrvelSecretService, orvel_secret_service, SECRET_TYPE_SERVICE)

struct PromptCall {
    std::shared_ptr<PromptWatch> watch;
    GCancellable *cancellable; // the call's, only to tell which call the prompt was for
    GTask *task;
};

void promptDone(GObject *source, GAsyncResult *result, gpointer data)
{
    const std::unique_ptr<PromptCall> call(static_cast<PromptCall *>(data));
    GError *error = nullptr;
    GVariant *value = secret_prompt_perform_finish(SECRET_PROMPT(source), result, &error);
    if (call->watch)
        call->watch->closed(call->cancellable);
    if (call->cancellable)
        g_object_unref(call->cancellable);
    if (value)
        g_task_return_pointer(call->task, value, reinterpret_cast<GDestroyNotify>(g_variant_unref));
    else if (error)
        g_task_return_error(call->task, error);
    else
        // The service left the bus with its prompt open (libsecret has no answer then, and would
        // hand its caller neither a result nor an error).
        g_task_return_new_error(call->task, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER,
            "The Secret Service left the bus during its prompt");
    g_object_unref(call->task);
}

void promptAsync(SecretService *self, SecretPrompt *prompt, const GVariantType *type, GCancellable *cancellable,
    GAsyncReadyCallback callback, gpointer data)
{
    const auto *watch = static_cast<std::shared_ptr<PromptWatch> *>(g_object_get_data(G_OBJECT(self), kWatchKey));
    // No cancellable: nothing of ours ends the prompt.
    GTask *task = g_task_new(self, nullptr, callback, data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(promptAsync));
    if (!watch || !(*watch)->allowed(cancellable)) {
        // Never shown: answered as a locked keyring, which every caller in libsecret passes on.
        g_task_return_new_error(task, SECRET_ERROR, SECRET_ERROR_IS_LOCKED, "The call may not prompt");
        g_object_unref(task);
        return;
    }
    auto *call = new PromptCall { *watch, cancellable ? G_CANCELLABLE(g_object_ref(cancellable)) : nullptr, task };
    call->watch->opened(cancellable);
    secret_prompt_perform(prompt, nullptr, type, nullptr, promptDone, call);
}

GVariant *promptFinish(SecretService *self, GAsyncResult *result, GError **error)
{
    g_return_val_if_fail(g_task_is_valid(result, self), nullptr);
    return static_cast<GVariant *>(g_task_propagate_pointer(G_TASK(result), error));
}

// libsecret folds the service's and collections' older signals (CollectionCreated, ItemDeleted...)
// into the proxy's cached list, and unreferences that list even when the proxy holds none: a
// daemon that starts, or a successor of one that left, signals before the proxy has loaded its
// properties, and GLib criticals follow. Such a signal is passed on only over a loaded list;
// the store reads none of these lists anyway.
template <GDBusProxyClass *(*Parent)()>
void signalOverList(GDBusProxy *proxy, const gchar *sender, const gchar *signal, GVariant *parameters, const char *list)
{
    GVariant *cached = g_dbus_proxy_get_cached_property(proxy, list);
    if (!cached)
        return;
    g_variant_unref(cached);
    Parent()->g_signal(proxy, sender, signal, parameters);
}

struct OrvelSecretCollection {
    SecretCollection parent;
};
struct OrvelSecretCollectionClass {
    SecretCollectionClass parent;
};
G_DEFINE_TYPE(OrvelSecretCollection, orvel_secret_collection, SECRET_TYPE_COLLECTION)

GDBusProxyClass *collectionParent()
{
    return G_DBUS_PROXY_CLASS(orvel_secret_collection_parent_class);
}

GDBusProxyClass *serviceParent()
{
    return G_DBUS_PROXY_CLASS(orvel_secret_service_parent_class);
}

void orvel_secret_collection_class_init(OrvelSecretCollectionClass *type)
{
    G_DBUS_PROXY_CLASS(type)->g_signal
        = [](GDBusProxy *proxy, const gchar *sender, const gchar *signal, GVariant *parameters) {
              signalOverList<collectionParent>(proxy, sender, signal, parameters, "Items");
          };
}

void orvel_secret_collection_init(OrvelSecretCollection *)
{
}

void orvel_secret_service_class_init(OrvelSecretServiceClass *type)
{
    SECRET_SERVICE_CLASS(type)->prompt_async = promptAsync;
    SECRET_SERVICE_CLASS(type)->prompt_finish = promptFinish;
    SECRET_SERVICE_CLASS(type)->get_collection_gtype
        = [](SecretService *) -> GType { return orvel_secret_collection_get_type(); };
    G_DBUS_PROXY_CLASS(type)->g_signal
        = [](GDBusProxy *proxy, const gchar *sender, const gchar *signal, GVariant *parameters) {
              signalOverList<serviceParent>(proxy, sender, signal, parameters, "Collections");
          };
}

void orvel_secret_service_init(OrvelSecretService *)
{
}

// One key's value written at once, nothing prompting: every item of ours for it in an open
// collection takes it (whichever a later read finds holds it), else a new item in the default
// collection, when that one is open.
bool storeNow(
    SecretService *service, const QString &server, const QString &key, const QString &value, GCancellable *cancellable)
{
    GError *error = nullptr;
    const Attributes attributes = attributesOf(server, key);
    GList *found
        = secret_service_search_sync(service, lookupSchema(), attributes.get(), SECRET_SEARCH_ALL, cancellable, &error);
    if (error) {
        qCInfo(lcKeychain) << "the keyring was not searched for" << key << "at the end:" << error->message;
        g_error_free(error);
        return false;
    }
    QByteArray bytes = value.toUtf8();
    SecretValue *secret = secret_value_new(bytes.constData(), bytes.size(), "text/plain");
    wipe(bytes);
    const QByteArray serverName = server.toUtf8();
    bool stored = false;
    bool failed = false;
    for (GList *each = found; each; each = each->next) {
        SecretItem *item = static_cast<SecretItem *>(each->data);
        if (secret_item_get_locked(item) || ownerOf(item, serverName) != Owner::Ours)
            continue;
        if (secret_item_set_secret_sync(item, secret, cancellable, &error)) {
            stored = true;
        } else {
            failed = true;
            g_clear_error(&error);
        }
    }
    g_list_free_full(found, g_object_unref);
    if (!stored && !failed) {
        const Attributes created = attributesOf(server, key, "plaintext");
        stored = secret_service_store_sync(service, itemSchema(), created.get(), SECRET_COLLECTION_DEFAULT,
            serverName.constData(), secret, cancellable, &error);
        if (error) {
            qCInfo(lcKeychain) << "the keyring did not take" << key << "at the end:" << error->message;
            g_error_free(error);
        }
    }
    secret_value_unref(secret);
    return stored && !failed;
}

} // namespace

struct KeychainSecretStore::Call {
    enum Kind { Read, Write, Remove } kind;
    QString key;
    QString value;
    bool mayPrompt;
    Reply reply;
    int looks = 0;
    int restarts = 0;
    // It has had its unlock prompt: another would ask the user a second time.
    bool unlocked = false;
    // A removal of a stale item: an item changed after this (seconds since the epoch) stays.
    qint64 keepNewerThan = -1;
};

// Shared with every callback handed to libsecret and GDBus: the store they may still reach.
struct KeychainSecretStore::Link {
    KeychainSecretStore *store = nullptr;
};

// The Secret Service's messages as the bus's worker thread sends them and reads their answers:
// when each call still waiting for its answer was sent, and when the service last said anything.
struct KeychainSecretStore::Wire {
    std::shared_ptr<Link> link;
    QMutex lock;
    QElapsedTimer clock;
    QHash<quint32, qint64> waiting; // serial: when it was sent
    qint64 lastWord = -1;
};

GDBusMessage *KeychainSecretStore::watchWire(GDBusConnection *, GDBusMessage *message, int incoming, void *data)
{
    const std::shared_ptr<Wire> &wire = *static_cast<std::shared_ptr<Wire> *>(data);
    const GDBusMessageType type = g_dbus_message_get_message_type(message);
    const char *path = g_dbus_message_get_path(message);
    const bool service = path && g_str_has_prefix(path, kServicePath);
    if (!incoming) {
        if (type != G_DBUS_MESSAGE_TYPE_METHOD_CALL || !service
            || (g_dbus_message_get_flags(message) & G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED))
            return message;
        {
            QMutexLocker locker(&wire->lock);
            wire->waiting.insert(g_dbus_message_get_serial(message), wire->clock.elapsed());
        }
        // Told where the store lives.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [link = wire->link] {
                    if (link->store)
                        emit link->store->sent();
                },
                Qt::QueuedConnection);
        return message;
    }
    QMutexLocker locker(&wire->lock);
    if (type == G_DBUS_MESSAGE_TYPE_METHOD_RETURN || type == G_DBUS_MESSAGE_TYPE_ERROR) {
        if (wire->waiting.remove(g_dbus_message_get_reply_serial(message)))
            wire->lastWord = wire->clock.elapsed();
    } else if (type == G_DBUS_MESSAGE_TYPE_SIGNAL && service) {
        wire->lastWord = wire->clock.elapsed();
    }
    return message;
}

struct KeychainSecretStore::Pending {
    std::shared_ptr<Link> link;
    quint64 generation;
    Then then;
};

struct KeychainSecretStore::Glib {
    GDBusConnection *bus = nullptr;
    // Asked for once, by the store rather than by a call, so that a call running out while the
    // bus is slow to answer leaves the store its watch of the bus.
    bool busAsked = false;
    SecretService *service = nullptr;
    QString serviceOwner;
    // The current call's: cancelled when the call ends early, unless its prompt is open.
    GCancellable *call = nullptr;
    // The call whose prompt the store left open (leavePrompt), until the prompt closes.
    GCancellable *leftPrompt = nullptr;
    GCancellable *ping = nullptr;
    guint wireFilter = 0;
    guint serviceSignals = 0;
    guint collectionSignals = 0;
    guint ownerWatch = 0;
    bool toldNoGlib = false;
    bool toldPlain = false;
    bool toldCannotStart = false;

    void dropService()
    {
        if (service)
            g_object_unref(std::exchange(service, nullptr));
        serviceOwner.clear();
    }
    // A call with its prompt open is not cancelled: the prompt was never handed its
    // cancellable anyway, and what comes back later is dropped.
    void endCall(bool promptOpen)
    {
        if (!call)
            return;
        if (!promptOpen)
            g_cancellable_cancel(call);
        g_object_unref(std::exchange(call, nullptr));
    }
};

KeychainSecretStore::KeychainSecretStore(const QString &service, int callWaitMs)
    : m_service(service)
    , m_glib(std::make_unique<Glib>())
    , m_link(std::make_shared<Link>())
    , m_wire(std::make_shared<Wire>())
    , m_callTimer(this)
{
    m_link->store = this;
    m_wire->link = m_link;
    m_wire->clock.start();
    m_callTimer.setSingleShot(true);
    m_callTimer.setInterval(callWaitMs);
    connect(&m_callTimer, &QTimer::timeout, this, &KeychainSecretStore::noAnswer);
    // libsecret's errors (locked, no such object) arrive in its own domain once it is registered.
    (void)secret_error_get_quark();
    (void)staleSessionQuark();
    // Made where a getter first needed it; its calls and their answers belong to the
    // application thread, whose GLib main context libsecret answers on.
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

KeychainSecretStore::~KeychainSecretStore()
{
    // Whatever libsecret brings later finds no store; its prompt stays with the keyring.
    m_link->store = nullptr;
    m_glib->endCall(m_promptOpen);
    if (m_glib->leftPrompt)
        g_object_unref(m_glib->leftPrompt);
    if (m_glib->ping) {
        g_cancellable_cancel(m_glib->ping);
        g_object_unref(m_glib->ping);
    }
    if (GDBusConnection *bus = m_glib->bus) {
        if (m_glib->wireFilter)
            g_dbus_connection_remove_filter(bus, m_glib->wireFilter);
        if (m_glib->serviceSignals)
            g_dbus_connection_signal_unsubscribe(bus, m_glib->serviceSignals);
        if (m_glib->collectionSignals)
            g_dbus_connection_signal_unsubscribe(bus, m_glib->collectionSignals);
        if (m_glib->ownerWatch)
            g_bus_unwatch_name(m_glib->ownerWatch);
        // Nothing synchronous on the bus here: a quit must not wait for it.
        g_object_unref(bus);
    }
    m_glib->dropService();
}

void KeychainSecretStore::read(const QString &key, bool mayPrompt, Reply reply)
{
    enqueue(std::make_shared<Call>(Call { Call::Read, key, QString(), mayPrompt, std::move(reply) }));
}

void KeychainSecretStore::write(const QString &key, const QString &value, bool mayPrompt, Reply reply)
{
    enqueue(std::make_shared<Call>(Call { Call::Write, key, value, mayPrompt, std::move(reply) }));
}

void KeychainSecretStore::remove(const QString &key, bool mayPrompt, Reply reply)
{
    enqueue(std::make_shared<Call>(Call { Call::Remove, key, QString(), mayPrompt, std::move(reply) }));
}

void KeychainSecretStore::removeStale(const QString &key, qint64 markedAt, Reply reply)
{
    auto call = std::make_shared<Call>(Call { Call::Remove, key, QString(), false, std::move(reply) });
    call->keepNewerThan = markedAt;
    enqueue(call);
}

bool KeychainSecretStore::reachable() const
{
    return glibRunsTheLoop();
}

QStringList KeychainSecretStore::writeNow(const QList<QPair<QString, QString>> &words, int waitMs)
{
    struct Shared {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        QStringList taken;
        GCancellable *cancellable = g_cancellable_new();
        ~Shared() { g_object_unref(cancellable); }
    };
    const auto shared = std::make_shared<Shared>();
    const QString server = m_service;
    // Left behind when the keyring is slow: the process ends right after.
    std::thread([shared, words, server] {
        GMainContext *context = g_main_context_new();
        g_main_context_push_thread_default(context);
        GError *error = nullptr;
        SecretService *service = secret_service_open_sync(
            SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, shared->cancellable, &error);
        if (service) {
            for (const auto &[key, value] : words) {
                if (g_cancellable_is_cancelled(shared->cancellable))
                    break;
                if (storeNow(service, server, key, value, shared->cancellable)) {
                    std::lock_guard<std::mutex> locker(shared->lock);
                    shared->taken << key;
                }
            }
            g_object_unref(service);
        } else if (error) {
            qCInfo(lcKeychain) << "no keyring to take what waits at the end:" << error->message;
            g_error_free(error);
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
        std::lock_guard<std::mutex> locker(shared->lock);
        shared->done = true;
        shared->finished.notify_all();
    }).detach();
    std::unique_lock<std::mutex> locker(shared->lock);
    if (!shared->finished.wait_for(locker, std::chrono::milliseconds(waitMs), [&shared] { return shared->done; }))
        g_cancellable_cancel(shared->cancellable);
    return shared->taken;
}

qint64 KeychainSecretStore::unansweredMs() const
{
    QMutexLocker locker(&m_wire->lock);
    if (m_wire->waiting.isEmpty())
        return -1;
    const auto values = m_wire->waiting.values();
    const qint64 first = *std::min_element(values.cbegin(), values.cend());
    return m_wire->clock.elapsed() - qMax(first, m_wire->lastWord);
}

void KeychainSecretStore::leavePrompt()
{
    if (!m_current || !m_promptOpen || !m_glib->call)
        return;
    // The settings' own line tells the user; this one only marks the moment among the store's.
    qCDebug(lcKeychain) << "OrvelHub stops waiting for the keyring's prompt; the prompt stays with the keyring, "
                           "whose user may still answer it";
    if (m_glib->leftPrompt)
        g_object_unref(m_glib->leftPrompt);
    m_glib->leftPrompt = G_CANCELLABLE(g_object_ref(m_glib->call));
    finish(Locked);
}

void KeychainSecretStore::setStepHook(std::function<void(Step)> hook)
{
    m_hook = std::move(hook);
}

void KeychainSecretStore::enqueue(std::shared_ptr<Call> call)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        call->reply(Absent, QString());
        return;
    }
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, call] { enqueue(call); }, Qt::QueuedConnection);
        return;
    }
    m_queue << std::move(call);
    // Answered after the caller has returned, as every later answer is.
    if (!m_current)
        QMetaObject::invokeMethod(this, &KeychainSecretStore::startNext, Qt::QueuedConnection);
}

void KeychainSecretStore::startNext()
{
    if (m_current || m_queue.isEmpty())
        return;
    m_current = m_queue.takeFirst();
    if (!glibRunsTheLoop()) {
        if (!std::exchange(m_glib->toldNoGlib, true))
            qCWarning(lcKeychain) << "Qt runs its own event loop here, not GLib's (is QT_NO_GLIB set?): the "
                                     "keyring's answers would never arrive, so it counts as absent";
        finish(Absent);
        return;
    }
    m_glib->call = g_cancellable_new();
    withService([this] { run(); });
}

bool KeychainSecretStore::stopCall()
{
    m_callTimer.stop();
    ++m_generation;
    m_waitingForBus = false;
    m_glib->endCall(m_promptOpen);
    const QPointer<KeychainSecretStore> self(this);
    if (std::exchange(m_promptOpen, false))
        emit prompting(false);
    return bool(self);
}

void KeychainSecretStore::lookAgain(std::function<void()> again)
{
    if (++m_current->looks < kLooks) {
        again();
        return;
    }
    // Another program keeps changing what the call looks at: it is asked again once the
    // keyring next shows life (that program's own changes do).
    qCInfo(lcKeychain) << "the keyring's items for" << m_current->key
                       << "kept changing under the call (another program writes them); asked again later";
    m_silent = true;
    finish(NoAnswer);
}

void KeychainSecretStore::finish(Result result, const QString &value)
{
    const QPointer<KeychainSecretStore> self(this);
    if (!stopCall())
        return;
    const std::shared_ptr<Call> done = std::exchange(m_current, nullptr);
    if (done) {
        if (result != Done && result != NotFound)
            qCDebug(lcKeychain) << "keyring call for" << done->key << "ended:" << result;
        done->reply(result, value);
        if (!self)
            return;
    }
    startNext();
}

void KeychainSecretStore::restart()
{
    ++m_current->restarts;
    if (!stopCall() || !m_current)
        return;
    m_glib->dropService();
    m_glib->call = g_cancellable_new();
    m_current->looks = 0;
    withService([this] { run(); });
}

void *KeychainSecretStore::next(Then then)
{
    m_callTimer.start();
    return new Pending { m_link, m_generation, std::move(then) };
}

void KeychainSecretStore::done(GObject *, GAsyncResult *result, void *data)
{
    const std::unique_ptr<Pending> pending(static_cast<Pending *>(data));
    KeychainSecretStore *store = pending->link->store;
    if (!store || store->m_generation != pending->generation)
        return;
    store->m_callTimer.stop();
    // An error may be the bus's rather than the keyring's (no owner, a daemon that could not
    // start): fail() tells which errors are the keyring's answer.
    if (!G_IS_TASK(result) || !g_task_had_error(G_TASK(result)))
        store->showedLife();
    // Told changed(), a listener may have ended the store or its call.
    if (pending->link->store && store->m_generation == pending->generation)
        pending->then(result);
}

void KeychainSecretStore::withService(std::function<void()> then)
{
    if (m_glib->service) {
        then();
        return;
    }
    if (!m_glib->bus) {
        // Carried on once the bus connection is made (busReady); the call's time runs meanwhile.
        m_waitingForBus = true;
        m_callTimer.start();
        askForBus();
        return;
    }
    secret_service_open(orvel_secret_service_get_type(), nullptr, SECRET_SERVICE_OPEN_SESSION, m_glib->call,
        &KeychainSecretStore::done, next([this, then](GAsyncResult *result) {
            GError *error = nullptr;
            SecretService *service = secret_service_open_finish(result, &error);
            if (!service) {
                fail(error, true);
                return;
            }
            auto watch = std::make_shared<PromptWatch>();
            watch->allowed = [link = m_link](GCancellable *cancellable) {
                return link->store && link->store->promptAllowed(cancellable);
            };
            watch->opened = [link = m_link](GCancellable *cancellable) {
                if (link->store)
                    link->store->promptOpened(cancellable);
            };
            watch->closed = [link = m_link](GCancellable *cancellable) {
                if (link->store)
                    link->store->promptClosed(cancellable);
            };
            g_object_set_data_full(G_OBJECT(service), kWatchKey, new std::shared_ptr<PromptWatch>(std::move(watch)),
                [](gpointer data) { delete static_cast<std::shared_ptr<PromptWatch> *>(data); });
            m_glib->service = service;
            gchar *owner = g_dbus_proxy_get_name_owner(G_DBUS_PROXY(service));
            m_glib->serviceOwner = QString::fromUtf8(owner);
            g_free(owner);
            // libsecret asks for an encrypted session and falls back to "plain" only where the
            // service refuses it.
            const char *algorithm = secret_service_get_session_algorithms(service);
            if (qstrcmp(algorithm, "plain") == 0) {
                if (!std::exchange(m_glib->toldPlain, true))
                    qCWarning(lcKeychain) << "the Secret Service refuses an encrypted session: secrets cross the "
                                             "session bus in the clear";
            } else {
                qCDebug(lcKeychain) << "keyring session:" << algorithm;
            }
            then();
        }));
}

void KeychainSecretStore::askForBus()
{
    if (std::exchange(m_glib->busAsked, true))
        return;
    g_bus_get(
        G_BUS_TYPE_SESSION, nullptr,
        [](GObject *, GAsyncResult *result, gpointer data) {
            const std::unique_ptr<std::shared_ptr<Link>> link(static_cast<std::shared_ptr<Link> *>(data));
            GError *error = nullptr;
            GDBusConnection *bus = g_bus_get_finish(result, &error);
            KeychainSecretStore *store = (*link)->store;
            if (!store) {
                if (bus)
                    g_object_unref(bus);
                if (error)
                    g_error_free(error);
                return;
            }
            store->busReady(bus, error);
        },
        new std::shared_ptr<Link>(m_link));
}

void KeychainSecretStore::busReady(GDBusConnection *bus, GError *error)
{
    const Error owned(error);
    const bool waiting = std::exchange(m_waitingForBus, false);
    if (!bus) {
        m_glib->busAsked = false;
        qCInfo(lcKeychain) << "no session bus to find a keyring on:" << error->message;
        if (waiting && m_current)
            finish(Absent);
        return;
    }
    // A session bus that goes away ends the keyring's use, not the program.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    m_glib->bus = bus;
    m_glib->wireFilter = g_dbus_connection_add_filter(bus, watchWire, new std::shared_ptr<Wire>(m_wire),
        [](gpointer data) { delete static_cast<std::shared_ptr<Wire> *>(data); });
    listen();
    // A call that ran out while the bus was silent: the keyring is probed now.
    if (m_silent)
        ping();
    if (waiting && m_current) {
        m_callTimer.stop();
        withService([this] { run(); });
    }
}

void KeychainSecretStore::run()
{
    switch (m_current->kind) {
    case Call::Read:
        search([this](const Items &items) { readFound(items); });
        break;
    case Call::Write:
        writeToDefault();
        break;
    case Call::Remove:
        search([this](const Items &items) { removeFound(items); });
        break;
    }
}

void KeychainSecretStore::search(std::function<void(const Items &)> found)
{
    const Attributes attributes = attributesOf(m_service, m_current->key);
    secret_service_search_for_dbus_paths(m_glib->service, lookupSchema(), attributes.get(), m_glib->call,
        &KeychainSecretStore::done, next([this, found](GAsyncResult *result) {
            GError *error = nullptr;
            gchar **unlocked = nullptr;
            gchar **locked = nullptr;
            if (!secret_service_search_for_dbus_paths_finish(m_glib->service, result, &unlocked, &locked, &error)) {
                fail(error);
                return;
            }
            QStringList paths;
            for (gchar **each = unlocked; each && *each; ++each)
                paths << QString::fromUtf8(*each);
            for (gchar **each = locked; each && *each; ++each)
                paths << QString::fromUtf8(*each);
            g_strfreev(unlocked);
            g_strfreev(locked);
            loadItems(paths, {}, found);
        }));
}

void KeychainSecretStore::loadItems(QStringList paths, Items loaded, std::function<void(const Items &)> found)
{
    if (paths.isEmpty()) {
        // Only OrvelHub's own items, and locked ones that may be (told once unlocked).
        Items items;
        const QByteArray server = m_service.toUtf8();
        for (const Item &item : qAsConst(loaded))
            if (ownerOf(item.get(), server) != Owner::Foreign)
                items << item;
        found(items);
        return;
    }
    const QByteArray path = paths.takeFirst().toUtf8();
    secret_item_new_for_dbus_path(m_glib->service, path.constData(), SECRET_ITEM_NONE, m_glib->call,
        &KeychainSecretStore::done, next([this, paths, loaded, found](GAsyncResult *result) mutable {
            GError *error = nullptr;
            if (SecretItem *item = secret_item_new_for_dbus_path_finish(result, &error)) {
                loaded << Item(item, g_object_unref);
            } else if (meaningOf(error, true) == Meaning::Vanished) {
                // Deleted by another program since the search: not there, so not found.
                qCDebug(lcKeychain) << "an item went while the keyring was searched:" << error->message;
                g_error_free(error);
            } else {
                fail(error);
                return;
            }
            loadItems(paths, loaded, found);
        }));
}

void KeychainSecretStore::readFound(const Items &items)
{
    if (items.isEmpty()) {
        finish(NotFound);
        return;
    }
    if (m_hook)
        m_hook(Step::Found);
    // The newest item that reads without a prompt; a locked one only when there is no other.
    Items ordered = items;
    std::stable_sort(ordered.begin(), ordered.end(), [](const Item &a, const Item &b) {
        const bool aLocked = secret_item_get_locked(a.get());
        const bool bLocked = secret_item_get_locked(b.get());
        if (aLocked != bLocked)
            return bLocked;
        return secret_item_get_modified(a.get()) > secret_item_get_modified(b.get());
    });
    const Item item = ordered.first();
    if (!secret_item_get_locked(item.get())) {
        readItem(item);
        return;
    }
    if (!m_current->mayPrompt || m_current->unlocked) {
        finish(Locked);
        return;
    }
    // Looked at again once unlocked: an item whose attributes were hashed shows then whose it is.
    unlock({ Object(item, G_DBUS_PROXY(item.get())) }, [this] { run(); });
}

void KeychainSecretStore::readItem(const Item &item)
{
    secret_item_load_secret(
        item.get(), m_glib->call, &KeychainSecretStore::done, next([this, item](GAsyncResult *result) {
            GError *error = nullptr;
            SecretValue *value = nullptr;
            if (secret_item_load_secret_finish(item.get(), result, &error))
                value = secret_item_get_secret(item.get());
            if (error && meaningOf(error, true) != Meaning::Vanished) {
                fail(error);
                return;
            }
            if (!value) {
                // Deleted by another program since the search: whatever is stored now is read.
                qCDebug(lcKeychain) << "the item found for" << m_current->key << "went meanwhile";
                if (error)
                    g_error_free(error);
                lookAgain([this] { run(); });
                return;
            }
            gsize length = 0;
            const gchar *bytes = secret_value_get(value, &length);
            const QString text = QString::fromUtf8(bytes, int(length));
            secret_value_unref(value);
            finish(Done, text);
        }));
}

void KeychainSecretStore::writeToDefault()
{
    secret_collection_for_alias(m_glib->service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, m_glib->call,
        &KeychainSecretStore::done, next([this](GAsyncResult *result) {
            GError *error = nullptr;
            SecretCollection *found = secret_collection_for_alias_finish(result, &error);
            if (error) {
                // The alias names a collection deleted since.
                fail(error);
                return;
            }
            if (found) {
                writeTo(Collection(found, g_object_unref));
                return;
            }
            // No keyring to keep secrets in yet: making one asks the user for its password.
            if (!m_current->mayPrompt) {
                finish(Locked);
                return;
            }
            secret_collection_create(m_glib->service, "Login", SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_CREATE_NONE,
                m_glib->call, &KeychainSecretStore::done, next([this](GAsyncResult *created) {
                    GError *error = nullptr;
                    SecretCollection *made = secret_collection_create_finish(created, &error);
                    if (!made) {
                        if (error)
                            fail(error);
                        else
                            finish(Locked); // its prompt was dismissed
                        return;
                    }
                    m_current->unlocked = true;
                    writeTo(Collection(made, g_object_unref));
                }));
        }));
}

void KeychainSecretStore::writeTo(const Collection &collection)
{
    if (!secret_collection_get_locked(collection.get())) {
        createItem(collection);
        return;
    }
    if (!m_current->mayPrompt || m_current->unlocked) {
        finish(Locked);
        return;
    }
    unlock({ Object(collection, G_DBUS_PROXY(collection.get())) }, [this, collection] { createItem(collection); });
}

void KeychainSecretStore::createItem(const Collection &collection)
{
    const Attributes attributes = attributesOf(m_service, m_current->key, "plaintext");
    QByteArray bytes = m_current->value.toUtf8();
    SecretValue *secret = secret_value_new(bytes.constData(), bytes.size(), "text/plain");
    wipe(bytes);
    // A new item of its own, which no other program holds the path of: one that writes and
    // deletes items under the same attributes meanwhile never deletes this one. Others of ours
    // are removed once it is stored.
    secret_item_create(collection.get(), itemSchema(), attributes.get(), m_service.toUtf8().constData(), secret,
        SECRET_ITEM_CREATE_NONE, m_glib->call, &KeychainSecretStore::done,
        next([this, collection](GAsyncResult *result) {
            GError *error = nullptr;
            SecretItem *item = secret_item_create_finish(result, &error);
            if (item) {
                const QString kept = pathOf(item);
                g_object_unref(item);
                cleanUp(kept);
                return;
            }
            if (!error) {
                finish(Locked); // the service's prompt for it was dismissed
                return;
            }
            switch (meaningOf(error, true)) {
            case Meaning::Locked:
                // Locked since it was looked at: unlocked through its prompt and asked again, once.
                g_error_free(error);
                if (!m_current->mayPrompt || m_current->unlocked)
                    finish(Locked);
                else
                    unlock({ Object(collection, G_DBUS_PROXY(collection.get())) },
                        [this, collection] { createItem(collection); });
                return;
            case Meaning::Vanished:
                // The collection was deleted meanwhile, or the new item right after it was
                // made: written again, from the default collection as it is now.
                g_error_free(error);
                lookAgain([this] { writeToDefault(); });
                return;
            default:
                fail(error);
                return;
            }
        }));
    secret_value_unref(secret);
}

void KeychainSecretStore::cleanUp(const QString &kept)
{
    // An item of ours left by an earlier writer (another collection, another type) would be
    // read instead of the new one.
    search([this, kept](const Items &items) {
        Items others;
        for (const Item &item : items)
            if (pathOf(item.get()) != kept)
                others << item;
        if (others.isEmpty()) {
            finish(Done);
            return;
        }
        if (m_hook)
            m_hook(Step::Others);
        // One in a locked collection stays: removing it would take a prompt.
        Items removable;
        for (const Item &item : others)
            if (!secret_item_get_locked(item.get()))
                removable << item;
        if (removable.size() < others.size())
            qCInfo(lcKeychain) << "an older item for" << m_current->key << "stays in a locked keyring";
        removeEach(removable, [this] { finish(Done); });
    });
}

void KeychainSecretStore::removeFound(const Items &items)
{
    if (items.isEmpty()) {
        finish(Done);
        return;
    }
    if (m_hook)
        m_hook(Step::Found);
    // The keyring took a word after the file named the item stale: the item is the newer word.
    if (m_current->keepNewerThan >= 0 && std::any_of(items.cbegin(), items.cend(), [this](const Item &item) {
            return qint64(secret_item_get_modified(item.get())) > m_current->keepNewerThan;
        })) {
        finish(Newer);
        return;
    }
    QList<Object> locked;
    for (const Item &item : items)
        if (secret_item_get_locked(item.get()))
            locked << Object(item, G_DBUS_PROXY(item.get()));
    if (!locked.isEmpty()) {
        // A locked item would survive a removal that reported success.
        if (!m_current->mayPrompt || m_current->unlocked)
            finish(Locked);
        else
            unlock(locked, [this] { run(); });
        return;
    }
    removeEach(items, [this] {
        // Gone once the keyring holds nothing of ours under the key.
        search([this](const Items &left) {
            if (left.isEmpty())
                finish(Done);
            else
                lookAgain([this, left] { removeFound(left); });
        });
    });
}

void KeychainSecretStore::removeEach(Items items, std::function<void()> then)
{
    if (items.isEmpty()) {
        then();
        return;
    }
    const Item item = items.takeFirst();
    secret_item_delete(
        item.get(), m_glib->call, &KeychainSecretStore::done, next([this, item, items, then](GAsyncResult *result) {
            GError *error = nullptr;
            if (!secret_item_delete_finish(item.get(), result, &error)) {
                if (!error) {
                    finish(Locked); // the service's prompt for it was dismissed
                    return;
                }
                switch (meaningOf(error, true)) {
                case Meaning::Vanished:
                    // Another program deleted it first: gone, as asked.
                    break;
                case Meaning::Locked:
                    if (m_current->kind == Call::Write) {
                        qCInfo(lcKeychain) << "an older item for" << m_current->key << "stays in a locked keyring";
                        break;
                    }
                    [[fallthrough]];
                default:
                    fail(error);
                    return;
                }
                g_error_free(error);
            }
            removeEach(items, then);
        }));
}

void KeychainSecretStore::unlock(const QList<Object> &objects, std::function<void()> then)
{
    m_current->unlocked = true;
    GList *list = nullptr;
    for (const Object &object : objects)
        list = g_list_append(list, object.get());
    secret_service_unlock(m_glib->service, list, m_glib->call, &KeychainSecretStore::done,
        next([this, objects, then](GAsyncResult *result) {
            GError *error = nullptr;
            GList *unlocked = nullptr;
            const gint count = secret_service_unlock_finish(m_glib->service, result, &unlocked, &error);
            g_list_free_full(unlocked, g_object_unref);
            if (error && meaningOf(error, true) == Meaning::Vanished) {
                // Its prompt, or what it unlocks, went meanwhile: the call looks again at what
                // is there now, without a second prompt.
                g_error_free(error);
                lookAgain([this] { run(); });
                return;
            }
            if (error) {
                fail(error);
                return;
            }
            // The service decides what it unlocked, whatever its prompt said: the desktop may have
            // unlocked it while the prompt was failing or dismissed. Looked at again, without a
            // second prompt; still locked, the call answers Locked.
            if (count < objects.size()) {
                qCDebug(lcKeychain) << "the keyring's prompt unlocked nothing; looking again";
                run();
                return;
            }
            then();
        }));
    g_list_free(list);
}

void KeychainSecretStore::fail(GError *error, bool openingService)
{
    const Error owned(error);
    const Meaning meaning = meaningOf(error, false);
    // The keyring's own answer, as opposed to the bus's. Told changed(), a listener may have
    // ended the store or its call.
    if (meaning == Meaning::Locked || meaning == Meaning::Vanished || meaning == Meaning::Other) {
        const QPointer<KeychainSecretStore> self(this);
        const quint64 generation = m_generation;
        showedLife();
        if (!self || m_generation != generation)
            return;
    }
    if (!m_current)
        return;
    switch (meaning) {
    case Meaning::Locked:
        finish(Locked);
        return;
    case Meaning::CannotStart:
        // No keyring to ask: D-Bus could not start it (said once until one runs).
        if (!std::exchange(m_glib->toldCannotStart, true))
            qCInfo(lcKeychain) << "the session bus could not start the Secret Service:" << error->message;
        finish(Absent);
        return;
    case Meaning::Vanished:
        // Something another program deleted meanwhile: looked at again as it is now.
        lookAgain([this] { run(); });
        return;
    case Meaning::Silent:
        noAnswer();
        return;
    case Meaning::Gone:
        if (openingService) {
            // Nobody owns the name and nobody could be started for it.
            qCInfo(lcKeychain) << "no Secret Service on the session bus:" << error->message;
            finish(Absent);
            return;
        }
        [[fallthrough]];
    case Meaning::NoReply:
    case Meaning::StaleSession:
        // It went away under the call (it quit or was restarted): asked anew.
        if (m_current->restarts < kRestarts) {
            qCInfo(lcKeychain) << "the Secret Service went away during a call; asking it again:" << error->message;
            restart();
        } else if (meaning == Meaning::NoReply) {
            noAnswer();
        } else {
            m_failed = true;
            finish(Failed);
        }
        return;
    case Meaning::Other:
        qCInfo(lcKeychain) << "the Secret Service answered with an error:" << error->message;
        m_failed = true;
        finish(Failed);
        return;
    }
}

void KeychainSecretStore::listen()
{
    GDBusConnection *bus = m_glib->bus;
    const auto linkData = [this] { return new std::shared_ptr<Link>(m_link); };
    const GDestroyNotify freeLink = [](gpointer data) { delete static_cast<std::shared_ptr<Link> *>(data); };
    m_glib->serviceSignals = g_dbus_connection_signal_subscribe(
        bus, kBusName, "org.freedesktop.Secret.Service", nullptr, kServicePath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *signal, GVariant *,
            gpointer data) {
            KeychainSecretStore *store = (*static_cast<std::shared_ptr<Link> *>(data))->store;
            // A collection was created, deleted, unlocked or locked: the keyring may answer
            // differently now.
            if (!store || !g_str_has_prefix(signal, "Collection"))
                return;
            if (store->m_silent || store->m_failed)
                store->showedLife(true);
            else
                emit store->changed();
        },
        linkData(), freeLink);
    // An item of any collection changing shows that the keyring runs.
    m_glib->collectionSignals = g_dbus_connection_signal_subscribe(
        bus, kBusName, "org.freedesktop.Secret.Collection", nullptr, nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *, GVariant *, gpointer data) {
            if (KeychainSecretStore *store = (*static_cast<std::shared_ptr<Link> *>(data))->store)
                store->showedLife(true);
        },
        linkData(), freeLink);
    m_glib->ownerWatch = g_bus_watch_name_on_connection(
        bus, kBusName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection *, const gchar *, const gchar *owner, gpointer data) {
            if (KeychainSecretStore *store = (*static_cast<std::shared_ptr<Link> *>(data))->store)
                store->ownerChanged(QString::fromUtf8(owner));
        },
        [](GDBusConnection *, const gchar *, gpointer data) {
            if (KeychainSecretStore *store = (*static_cast<std::shared_ptr<Link> *>(data))->store)
                store->ownerChanged(QString());
        },
        linkData(), freeLink);
}

void KeychainSecretStore::ownerChanged(const QString &owner)
{
    // The first report is how things stand, not a change.
    if (!std::exchange(m_ownerKnown, true)) {
        m_owner = owner;
        return;
    }
    if (owner == m_owner)
        return;
    m_owner = owner;
    qCInfo(lcKeychain).noquote() << (owner.isEmpty() ? QStringLiteral("the Secret Service left the session bus")
                                                     : "the Secret Service on the session bus is " + owner);
    // A service opened while its daemon was being started may not have known its owner yet.
    if (m_glib->service && m_glib->serviceOwner.isEmpty())
        m_glib->serviceOwner = owner;
    // What libsecret opened with the one that left (its session above all) means nothing to
    // its successor; a call under way is asked again of the new one.
    const bool stale = m_glib->service && m_glib->serviceOwner != owner;
    if (stale)
        m_glib->dropService();
    if (!owner.isEmpty())
        m_glib->toldCannotStart = false;
    const QPointer<KeychainSecretStore> self(this);
    if ((m_silent || m_failed) && !owner.isEmpty())
        showedLife(true);
    else
        emit changed();
    if (self && stale && m_current) {
        if (m_current->restarts < kRestarts)
            restart();
        else
            finish(owner.isEmpty() ? Absent : Failed);
    }
}

bool KeychainSecretStore::promptAllowed(void *cancellable) const
{
    if (!m_current || cancellable != m_glib->call)
        return false;
    if (m_glib->leftPrompt && m_current->mayPrompt) {
        qCInfo(lcKeychain) << "the keyring's earlier prompt is still open: none is stacked over it for"
                           << m_current->key;
        return false;
    }
    if (!m_current->mayPrompt)
        qCInfo(lcKeychain) << "the keyring wants to ask the user about" << m_current->key
                           << "in a call that may not: taken as dismissed";
    return m_current->mayPrompt;
}

void KeychainSecretStore::promptOpened(void *cancellable)
{
    if (!m_current || cancellable != m_glib->call || g_cancellable_is_cancelled(m_glib->call))
        return;
    // The user's answer takes what it takes.
    m_callTimer.stop();
    m_promptOpen = true;
    qCInfo(lcKeychain) << "the keyring asks the user to unlock it (or to make one)";
    emit prompting(true);
}

void KeychainSecretStore::promptClosed(void *cancellable)
{
    if (cancellable && cancellable == m_glib->leftPrompt) {
        // Answered by the user, or gone with its keyring; an unlock there says changed().
        g_object_unref(std::exchange(m_glib->leftPrompt, nullptr));
        return;
    }
    if (!m_current || cancellable != m_glib->call || !m_promptOpen)
        return;
    m_promptOpen = false;
    m_callTimer.start();
    emit prompting(false);
}

void KeychainSecretStore::noAnswer()
{
    if (!m_current)
        return;
    qCInfo(lcKeychain) << "the keyring has not answered in" << m_callTimer.interval() << "ms; the call for"
                       << m_current->key << "is given up";
    m_silent = true;
    ping();
    finish(NoAnswer);
}

void KeychainSecretStore::showedLife(bool outside)
{
    // A call that failed is asked again only at a sign from outside: asking on the answer to
    // another call of ours could go round for ever.
    const bool wasFailed = outside && std::exchange(m_failed, false);
    if (!std::exchange(m_silent, false) && !wasFailed)
        return;
    qCInfo(lcKeychain) << "the keyring shows life again";
    emit changed();
}

void KeychainSecretStore::ping()
{
    if (m_pinging || !m_glib->bus)
        return;
    m_pinging = true;
    if (!m_glib->ping)
        m_glib->ping = g_cancellable_new();
    // One cheap call without a time limit, never repeated: a stopped daemon answers it when it
    // runs again, and a bus that lost it says so. A property of the service rather than the
    // bus's Ping, which a daemon's D-Bus thread answers even while the service itself hangs.
    g_dbus_connection_call(
        m_glib->bus, kBusName, kServicePath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.Secret.Service", "Collections"), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, G_MAXINT, m_glib->ping,
        [](GObject *source, GAsyncResult *result, gpointer data) {
            const std::unique_ptr<std::shared_ptr<Link>> link(static_cast<std::shared_ptr<Link> *>(data));
            GError *error = nullptr;
            if (GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error))
                g_variant_unref(reply);
            const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            const bool answered = !error;
            if (error) {
                // No owner yet (a daemon still being started), or it went: an error is not life.
                // Its owner appearing, or one of its signals, is.
                qCDebug(lcKeychain) << "the keyring's probe found no keyring:" << error->message;
                g_error_free(error);
            }
            KeychainSecretStore *store = (*link)->store;
            if (!store || cancelled)
                return;
            store->m_pinging = false;
            if (answered)
                store->showedLife();
        },
        new std::shared_ptr<Link>(m_link));
}
