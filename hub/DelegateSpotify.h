#pragma once

#include "hub/HubClientSocket.h"
#include <QJsonObject>

#include <QObject>
#include <QString>
#include <QStringList>

// The Spotify buttons' client of the command hub: one connection, one method per Spotify
// task, and every frame from the hub (greeting, answers, the Spotify pushes) handed on
// through response. Like the other hub clients it never reconnects; a task sent while the
// connection is not open is lost.
class DelegateSpotify : public QObject {
    Q_OBJECT
public:
    explicit DelegateSpotify(QObject *parent = nullptr);
    ~DelegateSpotify() override;

    void connectToServer();

    void subscribeSubjects(const QStringList &subjects);
    void queryAuthorizationState();
    void queryDevices();
    void transferDevice(const QString &deviceId);
    void play();
    void pause();
    void nextTrack();
    void prevTrack();
    // Not clamped here: the hub clamps.
    void setVolume(int volume);
    void setShuffleState(bool state);
    void setRepeateState(int state);

signals:
    void response(const QJsonObject &message);

private:
    void onConnected();
    void onTextMessageReceived(const QString &message);
    void sendTask(const QJsonObject &frame);

    // Aborted when the client goes, and deleted once no frame is being handed on.
    HubClientSocket m_socket { HubClientSocket::Close::Abort };
};
