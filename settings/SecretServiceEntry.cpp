/*
 * Asks the desktop's Secret Service over the session bus about the items QtKeychain wrote for one
 * service and key, and unlocks them. state() searches by the "server" and "user" attributes and
 * keeps the locked item paths it found; unlock() asks the service to unlock exactly those, so
 * state() must run first. When the service answers with a prompt, unlock() shows it and waits in a
 * local event loop until promptCompleted() ends the loop or the timer runs out. Then it asks
 * state() again.
 */
#include "settings/SecretServiceEntry.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMap>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcKeychain)

using namespace SecretService;

namespace {

using Attributes = QMap<QString, QString>;

const QString kPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");

QList<QDBusObjectPath> paths(const QVariant &argument)
{
    // SearchItems answers two arrays of object paths, unlocked then locked; qdbus_cast turns one
    // of those arguments into a list.
    return qdbus_cast<QList<QDBusObjectPath>>(argument);
}

} // namespace

QDBusMessage SecretService::searchItems(const QString &service, const QString &key)
{
    // The map type must be registered before QVariant::fromValue so that it goes on the bus as a
    // string-to-string dictionary.
    qDBusRegisterMetaType<Attributes>();
    Attributes attributes { { QStringLiteral("server"), service } };
    if (!key.isEmpty())
        attributes.insert(QStringLiteral("user"), key);
    QDBusMessage search
        = QDBusMessage::createMethodCall(kDestination, kServicePath, kServiceInterface, QStringLiteral("SearchItems"));
    search << QVariant::fromValue(attributes);
    return search;
}

SecretServiceEntry::SecretServiceEntry(const QString &service, const QString &key, int timeoutMs)
    : m_bus(QDBusConnection::sessionBus())
    , m_service(service)
    , m_key(key)
    , m_timeoutMs(timeoutMs)
{
    qDBusRegisterMetaType<Attributes>();
}

SecretServiceEntry::State SecretServiceEntry::state()
{
    // Cleared first: after a failed search, m_locked is empty and unlock() returns true without
    // calling the service.
    m_locked.clear();
    if (!m_bus.isConnected())
        return Unknown;
    const QDBusMessage reply = m_bus.call(searchItems(m_service, m_key), QDBus::Block, m_timeoutMs);
    // Any reply that is not two arguments counts as no search. Of its errors, only NoReply and
    // Timeout give NoAnswer; all others give Unknown.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        qCDebug(lcKeychain) << "the Secret Service did not search for" << m_key << ":" << reply.errorMessage();
        const QDBusError::ErrorType error = QDBusError(reply).type();
        return error == QDBusError::NoReply || error == QDBusError::Timeout ? NoAnswer : Unknown;
    }
    m_locked = paths(reply.arguments().at(1));
    // Locked items come first: a search that finds both locked and unlocked items answers Locked.
    if (!m_locked.isEmpty())
        return Locked;
    return paths(reply.arguments().at(0)).isEmpty() ? Absent : Unlocked;
}

bool SecretServiceEntry::unlock(int promptWaitMs)
{
    if (m_locked.isEmpty())
        return true;
    QDBusMessage call
        = QDBusMessage::createMethodCall(kDestination, kServicePath, kServiceInterface, QStringLiteral("Unlock"));
    call << QVariant::fromValue(m_locked);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        qCDebug(lcKeychain) << "the Secret Service did not unlock" << m_key << ":" << reply.errorMessage();
        return false;
    }
    // Unlock's second argument is a prompt path; empty or "/" means the service needs no prompt.
    const QString prompt = reply.arguments().at(1).value<QDBusObjectPath>().path();
    if (!prompt.isEmpty() && prompt != QLatin1String("/")) {
        m_promptDone = false;
        m_promptDismissed = false;
        // The slot is connected before Prompt is called, and m_promptDone is checked after the
        // blocking call, so a Completed that has already come needs no wait.
        m_bus.connect(kDestination, prompt, kPromptInterface, QStringLiteral("Completed"), this,
            SLOT(promptCompleted(bool, QDBusVariant)));
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QDBusMessage show
            = QDBusMessage::createMethodCall(kDestination, prompt, kPromptInterface, QStringLiteral("Prompt"));
        show << QString(); // no parent window
        const QDBusMessage shown = m_bus.call(show, QDBus::Block, m_timeoutMs);
        if (shown.type() == QDBusMessage::ReplyMessage && !m_promptDone) {
            timer.start(promptWaitMs);
            m_promptLoop = &loop;
            // The loop ends when promptCompleted() quits it or the single-shot timer fires after
            // promptWaitMs.
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            m_promptLoop = nullptr;
        }
        if (!m_promptDone) {
            // Nobody answered in time: take the question back.
            m_bus.call(
                QDBusMessage::createMethodCall(kDestination, prompt, kPromptInterface, QStringLiteral("Dismiss")),
                QDBus::NoBlock);
            qCDebug(lcKeychain) << "no answer to the keyring's unlock prompt for" << m_key;
        } else if (m_promptDismissed) {
            qCDebug(lcKeychain) << "the keyring's unlock prompt for" << m_key << "was dismissed";
        }
        m_bus.disconnect(kDestination, prompt, kPromptInterface, QStringLiteral("Completed"), this,
            SLOT(promptCompleted(bool, QDBusVariant)));
    }
    // Whatever the prompt said, the service decides.
    return state() != Locked;
}

void SecretServiceEntry::promptCompleted(bool dismissed, const QDBusVariant &)
{
    m_promptDone = true;
    m_promptDismissed = dismissed;
    // m_promptLoop is set only while the loop runs; a Completed that arrives outside it just
    // records the answer.
    if (m_promptLoop)
        m_promptLoop->quit();
}
