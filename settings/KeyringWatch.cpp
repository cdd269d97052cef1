/*
 * Waits for the Secret Service to be usable again and then tells its caller once. watch() stores
 * the callback and subscribes to the service's CollectionCreated and CollectionChanged signals and
 * to changes of its bus name's owner. Each of these events calls look(), which sends one
 * asynchronous search for our items at a time and folds events that arrive meanwhile into one more
 * look. searched() keeps watching after an error or a locked result; on an answer with nothing
 * locked it unsubscribes and runs the callback, which is cleared first.
 */
#include "settings/KeyringWatch.h"

#include "settings/SecretServiceEntry.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>
#include <QMap>

Q_DECLARE_LOGGING_CATEGORY(lcKeychain)

using namespace SecretService;

namespace {

// A user may take this long over an unlock prompt; a stopped daemon answers when it runs again.
constexpr int kSearchWaitMs = 10 * 60 * 1000;

} // namespace

KeyringWatch::KeyringWatch(const QString &service, QObject *parent)
    : QObject(parent)
    , m_bus(QDBusConnection::sessionBus())
    , m_service(service)
{
}

KeyringWatch::~KeyringWatch()
{
    // listen(false) does nothing when not subscribed, so destroying a watch that was never armed
    // is harmless.
    listen(false);
}

void KeyringWatch::watch(std::function<void()> answered)
{
    m_answered = std::move(answered);
    listen(true);
}

void KeyringWatch::listen(bool on)
{
    // m_listening keeps repeated watch() calls from subscribing twice; without a bus nothing is
    // subscribed and m_listening stays false.
    if (on == m_listening || !m_bus.isConnected())
        return;
    m_listening = on;
    const char *slot = SLOT(look());
    for (const char *signal : { "CollectionCreated", "CollectionChanged" }) {
        if (on)
            m_bus.connect(kDestination, kServicePath, kServiceInterface, QLatin1String(signal), this, slot);
        else
            m_bus.disconnect(kDestination, kServicePath, kServiceInterface, QLatin1String(signal), this, slot);
    }
    if (on) {
        // Registration and owner change are both watched, so the service first appearing and a new
        // daemon taking the name each trigger a look.
        m_serviceWatcher = std::make_unique<QDBusServiceWatcher>(
            kDestination, m_bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForOwnerChange);
        connect(m_serviceWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this, &KeyringWatch::look);
    } else {
        m_serviceWatcher.reset();
    }
}

void KeyringWatch::look()
{
    if (!m_answered || !m_bus.isConnected())
        return;
    // While a search is out, further events only set m_lookAgain, so at most one search is in
    // flight, with one more to follow.
    if (m_looking) {
        m_lookAgain = true;
        return;
    }
    QDBusConnectionInterface *bus = m_bus.interface();
    if (!bus || !bus->isServiceRegistered(kDestination).value())
        return; // the service watcher tells when it comes
    m_looking = true;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(searchItems(m_service), kSearchWaitMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &KeyringWatch::searched);
}

void KeyringWatch::searched(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    m_looking = false;
    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = *call;
    const bool again = std::exchange(m_lookAgain, false);
    if (reply.isError()) {
        qCDebug(lcKeychain) << "the Secret Service is not answering yet:" << reply.error().message();
        if (again)
            look();
        return;
    }
    if (!reply.argumentAt<1>().isEmpty()) {
        // Still locked: the next unlock (prompt or the keyring's own window) changes the collection.
        qCDebug(lcKeychain) << "the keyring answers but our items are still locked";
        if (again)
            look();
        return;
    }
    // The watch is taken down before the callback runs, so a callback that calls watch() again
    // subscribes afresh.
    listen(false);
    if (auto answered = std::exchange(m_answered, nullptr))
        answered();
}
