#include "settings/KeychainSecretStore.h"

#include "settings/SecretServiceTypes.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QMap>
#include <QThread>

Q_LOGGING_CATEGORY(lcKeychain, "orvel.secrets.keychain")

namespace {

const QString kDestination = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString kItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString kPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString kNoPrompt = QStringLiteral("/");

using Attributes = QMap<QString, QString>;

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<ServiceSecret>();
        return true;
    }();
    Q_UNUSED(registered)
}

QDBusMessage serviceCall(const QString &method)
{
    return QDBusMessage::createMethodCall(kDestination, kServicePath, kServiceInterface, method);
}

QList<QDBusObjectPath> pathsOf(const QVariant &argument)
{
    return qdbus_cast<QList<QDBusObjectPath>>(argument);
}

QString pathOf(const QVariant &argument)
{
    return qdbus_cast<QDBusObjectPath>(argument).path();
}

bool isError(const QDBusMessage &reply)
{
    return reply.type() != QDBusMessage::ReplyMessage;
}

} // namespace

struct KeychainSecretStore::Call {
    enum Kind { Read, Write, Remove } kind;
    QString key;
    QString value;
    bool mayPrompt;
    Reply reply;
};

KeychainSecretStore::KeychainSecretStore(const QString &service, int callWaitMs)
    : m_service(service)
    , m_callWaitMs(callWaitMs)
{
    registerTypes();
    // Made where a getter first needed it; its calls and their answers belong to the
    // application thread.
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

KeychainSecretStore::~KeychainSecretStore()
{
    // Once the application is gone the bus may be too: nothing is left to tell.
    if (!QCoreApplication::instance()) {
        (void)m_serviceWatcher.release();
        return;
    }
    if (m_listening) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        for (const char *signal : { "CollectionCreated", "CollectionChanged", "CollectionDeleted" })
            bus.disconnect(
                kDestination, kServicePath, kServiceInterface, QLatin1String(signal), this, SLOT(collectionChanged()));
    }
    if (!m_promptPath.isEmpty())
        QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(kDestination, m_promptPath, kPromptInterface, QStringLiteral("Dismiss")),
            QDBus::NoBlock);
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

void KeychainSecretStore::dismissPrompt()
{
    // finish() dismisses the prompt this call opened.
    if (m_current && !m_promptPath.isEmpty())
        finish(Locked);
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
    listen();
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
    if (!QDBusConnection::sessionBus().isConnected()) {
        finish(Absent);
        return;
    }
    withSession([this] {
        switch (m_current->kind) {
        case Call::Read:
            search([this](const Paths &unlocked, const Paths &locked) {
                if (!unlocked.isEmpty())
                    readSecret(unlocked.first());
                else if (locked.isEmpty())
                    finish(NotFound);
                else
                    unlock(locked, [this, locked] { readSecret(locked.first()); });
            });
            break;
        case Call::Write: {
            QDBusMessage alias = serviceCall(QStringLiteral("ReadAlias"));
            alias << QStringLiteral("default");
            ask(alias, [this](const QDBusMessage &reply) {
                const QString collection = pathOf(reply.arguments().value(0));
                if (!collection.isEmpty() && collection != kNoPrompt) {
                    writeTo(QDBusObjectPath(collection), false);
                    return;
                }
                // No keyring to keep secrets in yet: making one asks the user for its password.
                if (!m_current->mayPrompt) {
                    finish(Locked);
                    return;
                }
                QDBusMessage create = serviceCall(QStringLiteral("CreateCollection"));
                create << QVariantMap {
                    { QStringLiteral("org.freedesktop.Secret.Collection.Label"), QStringLiteral("Login") }
                } << QStringLiteral("default");
                ask(create, [this](const QDBusMessage &created) {
                    const QString made = pathOf(created.arguments().value(0));
                    if (!made.isEmpty() && made != kNoPrompt) {
                        writeTo(QDBusObjectPath(made), true);
                        return;
                    }
                    prompt(pathOf(created.arguments().value(1)), [this](const QDBusVariant &result) {
                        const QString path = pathOf(result.variant());
                        if (path.isEmpty() || path == kNoPrompt)
                            finish(Locked);
                        else
                            writeTo(QDBusObjectPath(path), true);
                    });
                });
            });
            break;
        }
        case Call::Remove:
            search([this](const Paths &unlocked, const Paths &locked) {
                if (unlocked.isEmpty() && locked.isEmpty()) {
                    finish(Done);
                    return;
                }
                // A locked item would survive a removal that reported success.
                const auto removeAll = [this, unlocked, locked] {
                    removeEach(unlocked + locked, [this] {
                        search([this](const Paths &left, const Paths &leftLocked) {
                            if (!leftLocked.isEmpty())
                                finish(Locked);
                            else
                                finish(left.isEmpty() ? Done : Failed);
                        });
                    });
                };
                if (locked.isEmpty())
                    removeAll();
                else
                    unlock(locked, removeAll);
            });
            break;
        }
    });
}

void KeychainSecretStore::finish(Result result, const QString &value)
{
    // A prompt still open belongs to this call: its late completion must not reach the next one.
    if (const QString path = std::exchange(m_promptPath, QString()); !path.isEmpty()) {
        m_promptThen = nullptr;
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.disconnect(kDestination, path, kPromptInterface, QStringLiteral("Completed"), this,
            SLOT(promptCompleted(bool, QDBusVariant)));
        bus.asyncCall(QDBusMessage::createMethodCall(kDestination, path, kPromptInterface, QStringLiteral("Dismiss")));
        emit prompting(false);
    }
    const std::shared_ptr<Call> done = std::move(m_current);
    m_current.reset();
    if (done) {
        if (result != Done && result != NotFound)
            qCDebug(lcKeychain) << "keyring call for" << done->key << "ended:" << result;
        done->reply(result, value);
    }
    startNext();
}

void KeychainSecretStore::ask(const QDBusMessage &message, Then then, Handled handled)
{
    const std::shared_ptr<Call> call = m_current;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, m_callWaitMs), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this, call, then, handled](QDBusPendingCallWatcher *done) {
            done->deleteLater();
            // Given up on meanwhile (the service went away): the call has been answered already.
            if (m_current != call)
                return;
            const QDBusMessage reply = done->reply();
            if (isError(reply)) {
                if (!handled || !handled(reply))
                    failWith(reply);
                return;
            }
            then(reply);
        });
}

void KeychainSecretStore::failWith(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    qCDebug(lcKeychain) << "the Secret Service answered" << name << reply.errorMessage();
    if (name == QLatin1String("org.freedesktop.Secret.Error.NoSession"))
        m_session.clear();
    if (name == QLatin1String("org.freedesktop.Secret.Error.IsLocked")) {
        finish(Locked);
        return;
    }
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        // Nobody, or something that is no Secret Service, answers there.
        m_session.clear();
        finish(Absent);
        return;
    default:
        finish(Failed);
        return;
    }
}

void KeychainSecretStore::withSession(std::function<void()> then)
{
    if (!m_session.isEmpty()) {
        then();
        return;
    }
    // Secrets travel in the clear over the user's own session bus, as with every client that
    // asks for the "plain" algorithm; they are never written anywhere by us.
    QDBusMessage open = serviceCall(QStringLiteral("OpenSession"));
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    ask(open, [this, then](const QDBusMessage &reply) {
        m_session = pathOf(reply.arguments().value(1));
        then();
    });
}

void KeychainSecretStore::search(std::function<void(const Paths &, const Paths &)> then)
{
    QDBusMessage call = serviceCall(QStringLiteral("SearchItems"));
    call << QVariant::fromValue(
        Attributes { { QStringLiteral("server"), m_service }, { QStringLiteral("user"), m_current->key } });
    ask(call, [then](const QDBusMessage &reply) {
        then(pathsOf(reply.arguments().value(0)), pathsOf(reply.arguments().value(1)));
    });
}

void KeychainSecretStore::unlock(const Paths &locked, std::function<void()> then)
{
    if (!m_current->mayPrompt) {
        finish(Locked);
        return;
    }
    QDBusMessage call = serviceCall(QStringLiteral("Unlock"));
    call << QVariant::fromValue(locked);
    ask(call, [this, locked, then](const QDBusMessage &reply) {
        const QString path = pathOf(reply.arguments().value(1));
        if (path.isEmpty() || path == kNoPrompt) {
            if (pathsOf(reply.arguments().value(0)).size() < locked.size())
                finish(Locked);
            else
                then();
            return;
        }
        prompt(path, [this, locked, then](const QDBusVariant &result) {
            // The service decides what it unlocked, whatever the prompt said.
            if (pathsOf(result.variant()).size() < locked.size())
                finish(Locked);
            else
                then();
        });
    });
}

void KeychainSecretStore::prompt(const QString &path, std::function<void(const QDBusVariant &)> then)
{
    if (path.isEmpty() || path == kNoPrompt) {
        finish(Failed);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_promptPath = path;
    m_promptThen = std::move(then);
    bus.connect(kDestination, path, kPromptInterface, QStringLiteral("Completed"), this,
        SLOT(promptCompleted(bool, QDBusVariant)));
    QDBusMessage show = QDBusMessage::createMethodCall(kDestination, path, kPromptInterface, QStringLiteral("Prompt"));
    show << QString(); // no parent window the service could use
    qCInfo(lcKeychain) << "the keyring asks the user to unlock it (or to make one)";
    emit prompting(true);
    ask(show, [](const QDBusMessage &) {});
}

void KeychainSecretStore::promptCompleted(bool dismissed, const QDBusVariant &result)
{
    const QString path = std::exchange(m_promptPath, QString());
    auto then = std::exchange(m_promptThen, nullptr);
    if (path.isEmpty())
        return;
    QDBusConnection::sessionBus().disconnect(kDestination, path, kPromptInterface, QStringLiteral("Completed"), this,
        SLOT(promptCompleted(bool, QDBusVariant)));
    emit prompting(false);
    if (!m_current)
        return;
    if (dismissed) {
        qCInfo(lcKeychain) << "the keyring's prompt was dismissed";
        finish(Locked);
        return;
    }
    if (then)
        then(result);
}

void KeychainSecretStore::readSecret(const QDBusObjectPath &item)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kDestination, item.path(), kItemInterface, QStringLiteral("GetSecret"));
    call << QVariant::fromValue(QDBusObjectPath(m_session));
    ask(call, [this](const QDBusMessage &reply) {
        const ServiceSecret secret = qdbus_cast<ServiceSecret>(reply.arguments().value(0));
        finish(Done, QString::fromUtf8(secret.value));
    });
}

void KeychainSecretStore::writeTo(const QDBusObjectPath &collection, bool unlocked)
{
    const QVariantMap properties { { QStringLiteral("org.freedesktop.Secret.Item.Label"), m_service },
        { QStringLiteral("org.freedesktop.Secret.Item.Attributes"),
            QVariant::fromValue(Attributes { { QStringLiteral("server"), m_service },
                { QStringLiteral("user"), m_current->key }, { QStringLiteral("type"), QStringLiteral("plaintext") },
                { QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain") } }) } };
    const ServiceSecret secret { QDBusObjectPath(m_session), QByteArray(), m_current->value.toUtf8(),
        QStringLiteral("text/plain") };
    QDBusMessage call = QDBusMessage::createMethodCall(
        kDestination, collection.path(), kCollectionInterface, QStringLiteral("CreateItem"));
    call << properties << QVariant::fromValue(secret) << true;
    const auto created = [this](const QDBusMessage &reply) {
        const QString item = pathOf(reply.arguments().value(0));
        if (!item.isEmpty() && item != kNoPrompt) {
            removeOthers(QDBusObjectPath(item));
            return;
        }
        prompt(pathOf(reply.arguments().value(1)),
            [this](const QDBusVariant &result) { removeOthers(qdbus_cast<QDBusObjectPath>(result.variant())); });
    };
    // The login keyring is locked: it is unlocked (through its prompt) and asked again, once.
    const auto locked = [this, collection, unlocked](const QDBusMessage &reply) {
        if (unlocked || reply.errorName() != QLatin1String("org.freedesktop.Secret.Error.IsLocked"))
            return false;
        unlock({ collection }, [this, collection] { writeTo(collection, true); });
        return true;
    };
    ask(call, created, locked);
}

void KeychainSecretStore::removeOthers(const QDBusObjectPath &kept)
{
    // An item left by another writer under other attributes would be read instead of this one.
    search([this, kept](const Paths &unlocked, const Paths &) {
        Paths others = unlocked;
        others.removeAll(kept);
        removeEach(others, [this] { finish(Done); });
    });
}

void KeychainSecretStore::removeEach(Paths items, std::function<void()> then)
{
    if (items.isEmpty()) {
        then();
        return;
    }
    const QDBusObjectPath item = items.takeFirst();
    ask(QDBusMessage::createMethodCall(kDestination, item.path(), kItemInterface, QStringLiteral("Delete")),
        [this, items, then](const QDBusMessage &reply) {
            const QString path = pathOf(reply.arguments().value(0));
            if (path.isEmpty() || path == kNoPrompt)
                removeEach(items, then);
            else
                prompt(path, [this, items, then](const QDBusVariant &) { removeEach(items, then); });
        });
}

void KeychainSecretStore::listen()
{
    if (m_listening)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    m_listening = true;
    for (const char *signal : { "CollectionCreated", "CollectionChanged", "CollectionDeleted" })
        bus.connect(
            kDestination, kServicePath, kServiceInterface, QLatin1String(signal), this, SLOT(collectionChanged()));
    m_serviceWatcher = std::make_unique<QDBusServiceWatcher>(
        kDestination, bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForOwnerChange);
    connect(m_serviceWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString &, const QString &oldOwner, const QString &newOwner) {
            // A service started on demand for the current call answers it: only one that went
            // away (or was replaced) leaves the call, and its prompt, unanswered.
            if (!oldOwner.isEmpty()) {
                m_session.clear();
                if (m_current)
                    finish(newOwner.isEmpty() ? Absent : Failed);
            }
            emit changed();
        });
}

void KeychainSecretStore::collectionChanged()
{
    emit changed();
}
