#pragma once

#include "settings/SecretStore.h"

#include <QHash>
#include <QMutex>

// A secret store in memory, for tests: it can be seeded with what an earlier run left,
// shows what it holds, and can play a keyring that is not reachable.
class InMemorySecretStore : public SecretStore {
public:
    explicit InMemorySecretStore(const QHash<QString, QString> &entries = {});

    Result read(const QString &key, QString &value) override;
    Result write(const QString &key, const QString &value) override;
    Result remove(const QString &key) override;

    QHash<QString, QString> entries() const;
    // An unreachable store fails every call and keeps what it holds.
    void setReachable(bool reachable);

private:
    mutable QMutex m_lock;
    QHash<QString, QString> m_entries;
    bool m_reachable = true;
};
