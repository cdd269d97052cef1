#pragma once

#include <QString>

// Where secrets are kept outside the settings files. Every call blocks until the store
// has answered; a store that cannot answer in time fails.
class SecretStore {
public:
    enum Result {
        Done,
        NotFound, // only from read
        Failed,
    };

    virtual ~SecretStore() = default;

    virtual Result read(const QString &key, QString &value) = 0;
    virtual Result write(const QString &key, const QString &value) = 0;
    // Removing a key that is not stored is Done.
    virtual Result remove(const QString &key) = 0;
};
