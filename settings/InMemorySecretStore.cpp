#include "settings/InMemorySecretStore.h"

#include <QCoreApplication>
#include <QMutexLocker>

InMemorySecretStore::InMemorySecretStore(const QHash<QString, QString> &entries)
    : m_entries(entries)
{
}

SecretStore::Result InMemorySecretStore::read(const QString &key, QString &value)
{
    QMutexLocker locker(&m_lock);
    if (m_held)
        return NoAnswer;
    if (!m_reachable)
        return Failed;
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return NotFound;
    value = *it;
    return Done;
}

SecretStore::Result InMemorySecretStore::write(const QString &key, const QString &value)
{
    QMutexLocker locker(&m_lock);
    if (m_held) {
        m_heldWork << [this, key, value] { m_entries.insert(key, value); };
        return NoAnswer;
    }
    if (!m_reachable)
        return Failed;
    m_entries.insert(key, value);
    return Done;
}

SecretStore::Result InMemorySecretStore::remove(const QString &key)
{
    QMutexLocker locker(&m_lock);
    if (m_held) {
        m_heldWork << [this, key] { m_entries.remove(key); };
        return NoAnswer;
    }
    if (!m_reachable)
        return Failed;
    m_entries.remove(key);
    return Done;
}

void InMemorySecretStore::whenAnswering(std::function<void()> answered)
{
    QMutexLocker locker(&m_lock);
    m_waiters << std::move(answered);
}

QHash<QString, QString> InMemorySecretStore::entries() const
{
    QMutexLocker locker(&m_lock);
    return m_entries;
}

void InMemorySecretStore::setReachable(bool reachable)
{
    QMutexLocker locker(&m_lock);
    const bool comesBack = reachable && !m_reachable;
    m_reachable = reachable;
    if (comesBack && !m_held)
        tellWaiters();
}

void InMemorySecretStore::hold()
{
    QMutexLocker locker(&m_lock);
    m_held = true;
}

void InMemorySecretStore::release()
{
    QMutexLocker locker(&m_lock);
    m_held = false;
    for (const auto &work : qAsConst(m_heldWork))
        work();
    m_heldWork.clear();
    if (m_reachable)
        tellWaiters();
}

void InMemorySecretStore::tellWaiters()
{
    // Told on the application thread, after the call that released the store has returned.
    QCoreApplication *app = QCoreApplication::instance();
    for (auto &waiter : m_waiters)
        if (app)
            QMetaObject::invokeMethod(app, std::move(waiter), Qt::QueuedConnection);
    m_waiters.clear();
}
