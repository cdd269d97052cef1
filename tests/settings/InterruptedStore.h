#pragma once

#include "settings/InMemorySecretStore.h"

#include <functional>
#include <utility>

// A keyring whose read lets other work run before it answers, as a slow keyring does: there
// the readers read what memory holds and the user may set a secret. The work runs in the first
// read, or, with `after` named, in the first read after that entry's read has been answered.
class InterruptedStore : public InMemorySecretStore {
public:
    using InMemorySecretStore::InMemorySecretStore;
    std::function<void()> meanwhile;
    QString after;
    void read(const QString &key, bool mayPrompt, Reply reply) override
    {
        if (after.isEmpty() || m_afterRead)
            if (auto work = std::exchange(meanwhile, nullptr))
                work();
        m_afterRead = m_afterRead || key == after;
        InMemorySecretStore::read(key, mayPrompt, std::move(reply));
    }

private:
    bool m_afterRead = false;
};
