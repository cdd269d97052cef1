#pragma once

#include "settings/SecretStore.h"

#include <QHash>
#include <QList>
#include <QMutex>

#include <functional>

// A secret store in memory, for tests: it can be seeded with what an earlier run left,
// shows what it holds, and can play a keyring that is not reachable or that is slow.
class InMemorySecretStore : public SecretStore {
public:
    explicit InMemorySecretStore(const QHash<QString, QString> &entries = {});

    Result read(const QString &key, QString &value) override;
    Result write(const QString &key, const QString &value) override;
    Result remove(const QString &key) override;
    void whenAnswering(std::function<void()> answered) override;

    QHash<QString, QString> entries() const;
    // An unreachable store fails every call and keeps what it holds; made reachable again it
    // tells whoever waits for its answer.
    void setReachable(bool reachable);
    // A held store answers no call (NoAnswer), as a keyring waiting for its unlock prompt or a
    // stopped daemon does; what it was asked to write or remove meanwhile is carried out on
    // release, as such a keyring does once it runs again, and then the waiters are told.
    void hold();
    void release();

private:
    void tellWaiters(); // with m_lock held

    mutable QMutex m_lock;
    QHash<QString, QString> m_entries;
    bool m_reachable = true;
    bool m_held = false;
    QList<std::function<void()>> m_heldWork;
    QList<std::function<void()>> m_waiters;
};
