/*
 * Turns the login manager's PrepareForSleep signal on a D-Bus connection into willSleep and
 * didWake signals. The constructor subscribes at once, so if the bus is not connected or the
 * subscription fails, nothing is ever emitted and only the log says why.
 */
#include "platform/SleepWakeMonitor.h"

#include <QDBusError>
#include <QDebug>

SleepWakeMonitor::SleepWakeMonitor(QObject *parent)
    : SleepWakeMonitor(QDBusConnection::systemBus(), parent)
{
}

SleepWakeMonitor::SleepWakeMonitor(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    watch();
}

SleepWakeMonitor::~SleepWakeMonitor() = default;

void SleepWakeMonitor::watch()
{
    if (!m_bus.isConnected()) {
        qInfo() << "[SleepWakeMonitor] no system bus: sleep and wake are not watched";
        return;
    }
    // Matching on the sender's well-known name also catches a logind that starts later.
    m_watching = m_bus.connect(serviceName(), objectPath(), interfaceName(), QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
    if (!m_watching)
        qInfo() << "[SleepWakeMonitor] cannot watch the login manager:" << m_bus.lastError().message();
}

// The signal's argument is true just before sleep and false after waking.
void SleepWakeMonitor::onPrepareForSleep(bool start)
{
    if (start)
        emit willSleep();
    else
        emit didWake();
}
