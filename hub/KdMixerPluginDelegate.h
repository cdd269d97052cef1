#pragma once

#include "hub/HubClientSocket.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QWebSocket;

// The command-hub client a button plug-in owns: one connection per plug-in instance, one
// method per command, and every frame from the hub (answers, greeting and pushes alike)
// handed to the owner through response. It does not reconnect: a command sent while the
// connection is not open is lost. Deleting it from a response handler is safe; no frame
// reaches the owner after that.
class KdMixerPluginDelegate : public QObject {
    Q_OBJECT
public:
    explicit KdMixerPluginDelegate(QObject *parent = nullptr);
    ~KdMixerPluginDelegate() override;

    void connectToServer();
    // Whether the hub accepted the connection: a frame sent otherwise is lost.
    bool isConnected() const;

    void subscribeSubjects(const QStringList &subjects);
    void subscribeSubject(const QString &subject);
    void subjectSendMessage(const QString &subject);
    void queryLoginStatus();
    void updateSettingLoginPage();
    void queryMixerMute();
    void updateMixerMute(bool muted, const QJsonArray &mixers);
    void queryHeadphoneOutput();
    void updateHeadphoneOutput(bool on);
    void queryMonitor();
    void updateMonitor(bool on);
    void queryAccountInfo();
    void queryHotkeyProfile();
    void updateHotkeyProfile(const QString &profileId);
    void queryMixerProfile();
    void updateMixerProfile(const QString &profileId);
    void updateFunctionKeyLedLevel(const QString &sender, int level);
    void updateFunctionKeyLedAppControl(
        const QString &sender, const QString &appName, const QString &functionName, bool status);
    void updateFunctionKeyImageColor(const QString &sender);
    void refreshAccessToken();
    void updateRefreshCdnAccountToken(const QString &accountId);
    void queryObsWebSocketsInfo();
    void LaunchSettingOBSAuthenticationPage();
    void LaunchSettingMembershipPage();
    void LaunchSettingHWPage();

signals:
    void response(const QJsonObject &message);

private:
    void onConnected();
    void onTextMessageReceived(const QString &message);
    void sendTask(const QJsonObject &frame);
    void launchSettingPage(int page);

    // The owner may delete this client from its response handler: see HubClientSocket.
    HubClientSocket m_socket { HubClientSocket::Close::Abort };
};
