/*
 * Records which fixed ports another program holds, in report order and without duplicates, and
 * emits portTaken only when a port is first reported. retryUntilListening polls a listen callback
 * on a timer until it succeeds.
 */
#include "device/FixedPortNotice.h"

#include <QTimer>

FixedPortNotice *FixedPortNotice::getInstance()
{
    static FixedPortNotice instance;
    return &instance;
}

void FixedPortNotice::reportTaken(quint16 port)
{
    if (m_taken.contains(port))
        return;
    m_taken.append(port);
    emit portTaken(port);
}

void FixedPortNotice::reportFree(quint16 port)
{
    m_taken.removeAll(port);
}

QTimer *FixedPortNotice::retryUntilListening(QObject *owner, quint16 port, int intervalMs,
    std::function<bool()> listen, std::function<void()> listening)
{
    reportTaken(port);
    auto *timer = new QTimer(owner);
    connect(timer, &QTimer::timeout, owner, [this, timer, port, listen, listening] {
        // A failed attempt leaves the timer running and the port still reported taken, so the next
        // timeout tries again.
        if (!listen())
            return;
        timer->stop();
        reportFree(port);
        listening();
    });
    timer->start(intervalMs);
    return timer;
}
