#include "settings/InMemorySecretStore.h"

#include <QMutexLocker>

InMemorySecretStore::InMemorySecretStore(const QHash<QString, QString> &entries)
    : m_entries(entries)
{
}

SecretStore::Result InMemorySecretStore::read(const QString &key, QString &value)
{
    QMutexLocker locker(&m_lock);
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
    if (!m_reachable)
        return Failed;
    m_entries.insert(key, value);
    return Done;
}

SecretStore::Result InMemorySecretStore::remove(const QString &key)
{
    QMutexLocker locker(&m_lock);
    if (!m_reachable)
        return Failed;
    m_entries.remove(key);
    return Done;
}

QHash<QString, QString> InMemorySecretStore::entries() const
{
    QMutexLocker locker(&m_lock);
    return m_entries;
}

void InMemorySecretStore::setReachable(bool reachable)
{
    QMutexLocker locker(&m_lock);
    m_reachable = reachable;
}
