#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// Tells once when the Secret Service may answer our calls again: it has appeared on the
// session bus, a collection was unlocked or created, or a call that was given up on came
// back. Before telling it asks the service itself, without waiting on the application
// thread, whether our items are reachable, so a keyring that is still locked (its unlock
// prompt dismissed) is not asked again, and so not prompted again, until it changes.
class KeyringWatch : public QObject {
    Q_OBJECT
public:
    explicit KeyringWatch(const QString &service, QObject *parent = nullptr);
    ~KeyringWatch() override;

    // Arms the watch; `answered` runs once, on this object's thread.
    void watch(std::function<void()> answered);
    bool isWatching() const { return static_cast<bool>(m_answered); }

public slots:
    // Something happened that may mean the keyring answers again: look.
    void look();

private:
    void searched(QDBusPendingCallWatcher *call);
    void listen(bool on);

    QDBusConnection m_bus;
    QString m_service;
    std::function<void()> m_answered;
    std::unique_ptr<QDBusServiceWatcher> m_serviceWatcher;
    bool m_listening = false;
    bool m_looking = false;
    bool m_lookAgain = false;
};
