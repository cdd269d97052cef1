#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QString>

class QEventLoop;

// The Secret Service on the session bus.
namespace SecretService {
inline const QString kDestination = QStringLiteral("org.freedesktop.secrets");
inline const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
inline const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
// A search for our items by the attributes QtKeychain gives each item it writes: every item
// of the service, or the one of key.
QDBusMessage searchItems(const QString &service, const QString &key = QString());
} // namespace SecretService

// One of our keyring entries as the Secret Service itself holds it, found by the attributes
// QtKeychain gives its items. QtKeychain deletes only unlocked items and reports success for
// whatever it left locked, so a removal asks the service to unlock the entry first (the
// service's prompt may ask the user) and looks again afterwards. Blocking; the prompt's wait
// runs a local event loop without user input.
class SecretServiceEntry : public QObject {
    Q_OBJECT
public:
    enum State {
        Absent,
        Unlocked,
        Locked,
        Unknown, // no Secret Service here (none on the bus, or another keyring backend)
        NoAnswer, // the service did not answer in time
    };

    // How long a user may take to answer the unlock prompt.
    static constexpr int kPromptWaitMs = 120000;

    SecretServiceEntry(const QString &service, const QString &key, int timeoutMs);

    State state();
    // Asks the service to unlock the locked items state() found; true when none stays locked.
    bool unlock(int promptWaitMs = kPromptWaitMs);

private slots:
    void promptCompleted(bool dismissed, const QDBusVariant &result);

private:
    QDBusConnection m_bus;
    QString m_service;
    QString m_key;
    int m_timeoutMs;
    QList<QDBusObjectPath> m_locked;
    bool m_promptDone = false;
    bool m_promptDismissed = false;
    QEventLoop *m_promptLoop = nullptr;
};
