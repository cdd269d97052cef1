#include "device/FixedPortNotice.h"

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
