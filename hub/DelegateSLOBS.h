#pragma once

#include "hub/HubClientSocket.h"
#include <QJsonObject>
#include <QObject>

#include <QScopedPointer>
#include <QString>
#include <QStringList>

class QWebSocket;
struct AccessTokenInfo;

// The command-hub client of the web-app container. Besides its hub commands it keeps the
// Streamlabs OBS connection data for the container and decides whether the container may
// run (next) and which settings page the user needs (launchSettingPage).
class DelegateSLOBS : public QObject {
    Q_OBJECT
public:
    explicit DelegateSLOBS(QObject *parent = nullptr);
    ~DelegateSLOBS() override;

    void init();
    // Re-reads token and port from the settings store; true when a token is stored, the port
    // is above 0 and the cloud sign-in is there or not needed (no account service configured).
    bool next();
    void setToken(const QString &token);
    void setPort(int port);
    QString token() const { return m_token; }
    int port() const { return m_port; }

    void subscribeSubjects(const QStringList &subjects);
    void launchSettingPage();
    void updateFunctionKeyLedLevel(const QString &sender, int level);
    void updateFunctionKeyLedAppControl(
        const QString &sender, const QString &appName, const QString &functionName, bool status);
    void updateFunctionKeyImageColor(const QString &sender);
    void openSettingLoginPage();

    // The cloud sign-in record counts as signed in when its four texts are set and it has an
    // expiry (not compared with the clock).
    static bool isSignedIn(const AccessTokenInfo &info);
    // Streamlabs OBS needs no cloud: only a configured account service asks for its sign-in.
    static bool signInMissing();

signals:
    void response(const QJsonObject &message);

private:
    void onConnected();
    void onTextMessageReceived(const QString &message);
    void sendTask(const QJsonObject &frame);

    // Closed normally and deleted later, so the closing handshake can finish after the
    // delegate is gone, and a delegate deleted from its response handler is safe.
    HubClientSocket m_socket { HubClientSocket::Close::Normal };
    QString m_token;
    int m_port = -1;
};
