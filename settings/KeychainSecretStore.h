#pragma once

#include "settings/SecretStore.h"

#include <QDBusObjectPath>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QDBusMessage;
class QDBusServiceWatcher;
class QDBusVariant;

// Secrets in the user's keyring, through the Secret Service on the session bus, asked
// asynchronously: nothing here blocks or runs an event loop of its own, so a keyring that is
// stopped, still starting or waiting for its unlock prompt never holds the program up. Items
// keep the attributes QtKeychain gives them (server, user, type), so what earlier versions
// stored is found and what is stored now is found by them.
//
// Calls are carried out one after another, so at most one prompt of ours is open. A locked
// item or collection is unlocked through the service's own prompt only when the call may
// prompt; a search that finds nothing of ours asks nothing of the user.
class KeychainSecretStore : public SecretStore {
    Q_OBJECT
public:
    // callWaitMs: how long one bus call may go unanswered before it counts as failed (a
    // stopped daemon answers when it runs again, so this is long).
    explicit KeychainSecretStore(const QString &service, int callWaitMs = 10 * 60 * 1000);
    ~KeychainSecretStore() override;

    void read(const QString &key, bool mayPrompt, Reply reply) override;
    void write(const QString &key, const QString &value, bool mayPrompt, Reply reply) override;
    void remove(const QString &key, bool mayPrompt, Reply reply) override;
    void dismissPrompt() override;

private slots:
    void promptCompleted(bool dismissed, const QDBusVariant &result);
    void collectionChanged();

private:
    struct Call;
    using Then = std::function<void(const QDBusMessage &reply)>;
    // Takes an error reply the step knows what to do with; true when it did.
    using Handled = std::function<bool(const QDBusMessage &reply)>;
    using Paths = QList<QDBusObjectPath>;

    void enqueue(std::shared_ptr<Call> call);
    void startNext();
    void finish(Result result, const QString &value = QString());
    // Each step below continues the current call.
    void ask(const QDBusMessage &message, Then then, Handled handled = nullptr);
    void withSession(std::function<void()> then);
    void search(std::function<void(const Paths &unlocked, const Paths &locked)> then);
    void unlock(const Paths &locked, std::function<void()> then);
    void prompt(const QString &path, std::function<void(const QDBusVariant &result)> then);
    void readSecret(const QDBusObjectPath &item);
    void writeTo(const QDBusObjectPath &collection, bool unlocked);
    void removeOthers(const QDBusObjectPath &kept);
    void removeEach(Paths items, std::function<void()> then);
    // Ends the current call with what an error reply means.
    void failWith(const QDBusMessage &reply);
    void listen();

    QString m_service;
    int m_callWaitMs;
    QList<std::shared_ptr<Call>> m_queue;
    std::shared_ptr<Call> m_current;
    QString m_session;
    QString m_promptPath;
    std::function<void(const QDBusVariant &)> m_promptThen;
    std::unique_ptr<QDBusServiceWatcher> m_serviceWatcher;
    bool m_listening = false;
};
