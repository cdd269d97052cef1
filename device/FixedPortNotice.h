#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QTimer;

// The local servers that our pages reach on a fixed port (web plug-ins, chat boxes) report
// here when another program holds that port, so that the application can tell the user.
// Main thread only.
class FixedPortNotice : public QObject {
    Q_OBJECT
public:
    static FixedPortNotice *getInstance();

    // A server could not listen on port; portTaken is emitted the first time only.
    void reportTaken(quint16 port);
    // The server listens on port after all, or no longer wants it.
    void reportFree(quint16 port);
    // Reports port taken and calls listen every intervalMs until it returns true; then
    // reports the port free and calls listening. The timer is a child of owner.
    QTimer *retryUntilListening(QObject *owner, quint16 port, int intervalMs, std::function<bool()> listen,
        std::function<void()> listening);
    // The ports still held by another program, in the order they were reported.
    QList<quint16> takenPorts() const { return m_taken; }

signals:
    void portTaken(quint16 port);

private:
    FixedPortNotice() = default;

    QList<quint16> m_taken;
};
