#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

// The desktop's system prompter as gnome-keyring asks it to show its unlock and create
// prompts (gcr's prompter protocol on the session bus), for a private bus without a display:
// it opens every prompt it is asked for and keeps it open, the way a user who has not
// answered yet does, until the test answers it as the user would (cancel); it records when its
// caller closes it, or, as gcr's prompter does, closes it itself because the caller left the bus. Owns the prompter's
// well-known name while it lives; without it the keyring's prompts fail at once (no display), which is what the other
// tests rely on.
class FakeSystemPrompter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.keyring.internal.Prompter")
public:
    static constexpr const char *kName = "org.gnome.keyring.SystemPrompter";
    static constexpr const char *kPath = "/org/gnome/keyring/Prompter";

    FakeSystemPrompter()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-system-prompter")))
        , m_callers(QString(), m_bus, QDBusServiceWatcher::WatchForUnregistration)
    {
        m_registered = m_bus.registerObject(QString::fromLatin1(kPath), this, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(QString::fromLatin1(kName));
        connect(&m_callers, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &caller) {
            for (const QString &prompt :
                m_open.filter(QRegularExpression("^" + QRegularExpression::escape(caller) + "/"))) {
                m_open.removeAll(prompt);
                ++m_closed;
                ++m_callerLeft;
            }
        });
    }
    ~FakeSystemPrompter() override
    {
        m_bus.unregisterService(QString::fromLatin1(kName));
        m_bus.unregisterObject(QString::fromLatin1(kPath));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-system-prompter"));
    }

    bool registered() const { return m_registered; }
    // Prompts shown (asked for and not closed since).
    int open() const { return m_open.size(); }
    int shown() const { return m_shown; }
    int closed() const { return m_closed; }
    // Prompts closed because their caller left the bus (it quit, or crashed).
    int callerLeft() const { return m_callerLeft; }

public slots:
    void BeginPrompting(const QDBusObjectPath &callback, const QDBusMessage &message)
    {
        m_open << message.service() + callback.path();
        m_callers.addWatchedService(message.service());
        // Answered first: the caller takes "ready" only once it has its answer.
        message.setDelayedReply(true);
        m_bus.send(message.createReply());
        // Ready for the caller's first request; no secret exchange is offered, since no
        // password is ever typed here.
        QDBusMessage ready = QDBusMessage::createMethodCall(message.service(), callback.path(),
            QStringLiteral("org.gnome.keyring.internal.Prompter.Callback"), QStringLiteral("PromptReady"));
        ready << QString() << QVariantMap() << QString();
        m_bus.asyncCall(ready);
    }

    // The prompt is on screen now; its user answers only when the test says so.
    void PerformPrompt(const QDBusObjectPath &callback, const QString &, const QVariantMap &, const QString &,
        const QDBusMessage &message)
    {
        ++m_shown;
        m_onScreen = { message.service(), callback.path() };
    }

public:
    // The user cancels the prompt on screen, as with its Cancel button: the keyring that asked
    // for it gets the answer and closes it. False when no prompt is on screen.
    bool cancel()
    {
        if (m_onScreen.first.isEmpty() || !m_open.contains(m_onScreen.first + m_onScreen.second))
            return false;
        QDBusMessage answer = QDBusMessage::createMethodCall(m_onScreen.first, m_onScreen.second,
            QStringLiteral("org.gnome.keyring.internal.Prompter.Callback"), QStringLiteral("PromptReady"));
        answer << QStringLiteral("no") << QVariantMap() << QString();
        m_bus.asyncCall(answer);
        return true;
    }

public slots:

    void StopPrompting(const QDBusObjectPath &callback, const QDBusMessage &message)
    {
        if (m_open.removeAll(message.service() + callback.path()) > 0)
            ++m_closed;
        QDBusMessage done = QDBusMessage::createMethodCall(message.service(), callback.path(),
            QStringLiteral("org.gnome.keyring.internal.Prompter.Callback"), QStringLiteral("PromptDone"));
        m_bus.asyncCall(done);
    }

private:
    QDBusConnection m_bus;
    QDBusServiceWatcher m_callers;
    bool m_registered = false;
    QStringList m_open;
    // The caller and callback of the prompt last shown.
    QPair<QString, QString> m_onScreen;
    int m_shown = 0;
    int m_closed = 0;
    int m_callerLeft = 0;
};
