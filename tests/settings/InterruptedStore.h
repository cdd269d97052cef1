#pragma once

#include "settings/InMemorySecretStore.h"

#include <functional>
#include <utility>

// A keyring whose first read lets other work run before it answers, as the wait for a slow
// keyring does: there the readers read what memory holds and the user may set a secret.
class InterruptedStore : public InMemorySecretStore {
public:
    using InMemorySecretStore::InMemorySecretStore;
    std::function<void()> meanwhile;
    Result read(const QString &key, QString &value) override
    {
        if (auto work = std::exchange(meanwhile, nullptr))
            work();
        return InMemorySecretStore::read(key, value);
    }
};
