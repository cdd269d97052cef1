#pragma once

#include <QString>

#include <functional>

// Where secrets are kept outside the settings files. Every call blocks until the store
// has answered or its wait is over.
class SecretStore {
public:
    enum Result {
        Done,
        NotFound, // only from read
        Failed, // the store answered no, or is not there at all
        // No answer within the wait: the store may still be working on it (a keyring waiting
        // for its unlock prompt, a daemon being started) and may carry the call out later.
        NoAnswer,
    };

    virtual ~SecretStore() = default;

    virtual Result read(const QString &key, QString &value) = 0;
    virtual Result write(const QString &key, const QString &value) = 0;
    // Removing a key that is not stored is Done.
    virtual Result remove(const QString &key) = 0;

    // After a call that gave NoAnswer or Failed: calls `answered` once, on the application
    // thread, when the store may answer again (the late answer came, the service appeared or
    // was unlocked). A store that cannot tell never calls it.
    virtual void whenAnswering(std::function<void()> answered) { (void)answered; }
};
