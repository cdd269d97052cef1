#pragma once

#include "settings/SecretStore.h"

#include <QPointer>

class KeyringWatch;

// Secrets in the user's keyring through QtKeychain (the Secret Service on Linux).
// QtKeychain answers asynchronously, so each call runs its job in a local event loop on
// the application thread (calls from other threads are handed to it) and gives up after
// the time-out with NoAnswer: a frozen keyring daemon, or one waiting for its unlock prompt,
// must not hang the program. The job goes on; whenAnswering() tells when the keyring may
// answer again. Jobs need Qt's GLib event dispatcher, which is the default.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(const QString &service, int timeoutMs = 5000);
    ~KeychainSecretStore() override;

    Result read(const QString &key, QString &value) override;
    Result write(const QString &key, const QString &value) override;
    Result remove(const QString &key) override;
    void whenAnswering(std::function<void()> answered) override;

private:
    enum Kind { Read, Write, Remove };
    Result run(Kind kind, const QString &key, QString &value);
    Result runHere(Kind kind, const QString &key, QString &value);
    KeyringWatch *watch(); // on the application thread

    QString m_service;
    int m_timeoutMs;
    QPointer<KeyringWatch> m_watch; // on the application thread
    Result m_lastTrouble = Done;
};
