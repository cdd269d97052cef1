#pragma once

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

// A Secret Service that takes every call and holds it: a keyring daemon that hangs, or, once
// refuse() is called, one that was slow and then answers every call, held or new, with an error.
// Calls arrive on the bus's thread.
class HeldKeyring : public QDBusVirtualObject {
public:
    ~HeldKeyring() override { QDBusConnection::disconnectFromBus(kName); }
    bool serve(const QString &address)
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, kName);
        return bus.registerVirtualObject("/", this, QDBusConnection::SubPath)
            && bus.registerService("org.freedesktop.secrets");
    }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        m_calls.fetchAndAddRelaxed(1);
        QMutexLocker locker(&m_lock);
        if (m_refusing)
            QDBusConnection(kName).send(refusal(message));
        else
            m_held << message;
        return true;
    }
    QString introspect(const QString &) const override { return QString(); }
    int calls() const { return m_calls.loadRelaxed(); }
    void refuse()
    {
        QMutexLocker locker(&m_lock);
        m_refusing = true;
        for (const QDBusMessage &message : qAsConst(m_held))
            QDBusConnection(kName).send(refusal(message));
        m_held.clear();
    }

private:
    static QDBusMessage refusal(const QDBusMessage &message)
    {
        return message.createErrorReply(QDBusError::Failed, QStringLiteral("the keyring refuses"));
    }
    static constexpr const char *kName = "held-keyring";
    QAtomicInt m_calls;
    QMutex m_lock;
    QList<QDBusMessage> m_held;
    bool m_refusing = false;
};
