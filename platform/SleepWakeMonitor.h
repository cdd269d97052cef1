#pragma once

#include <QDBusConnection>
#include <QObject>

// Sleep and wake of the computer, from systemd-logind's PrepareForSleep signal: true just
// before the system sleeps, false once it has woken. Without logind (no system bus, no
// login manager) it logs that and stays silent.
class SleepWakeMonitor : public QObject {
    Q_OBJECT
public:
    // The system bus, or another bus a test runs its own logind stand-in on.
    explicit SleepWakeMonitor(QObject *parent = nullptr);
    explicit SleepWakeMonitor(const QDBusConnection &bus, QObject *parent = nullptr);
    ~SleepWakeMonitor() override;

    // Whether the signal is being listened to.
    bool isWatching() const { return m_watching; }

    static QString serviceName() { return QStringLiteral("org.freedesktop.login1"); }
    static QString objectPath() { return QStringLiteral("/org/freedesktop/login1"); }
    static QString interfaceName() { return QStringLiteral("org.freedesktop.login1.Manager"); }

signals:
    void willSleep();
    void didWake();

private slots:
    void onPrepareForSleep(bool start);

private:
    void watch();

    QDBusConnection m_bus;
    bool m_watching = false;
};
