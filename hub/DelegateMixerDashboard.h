#pragma once

#include "hub/HubClientSocket.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

// The mixer dashboard's own client of the command hub: it subscribes to the mixer-parameter
// subject, asks for the parameters, and hands every frame back as one JSON object without
// reading it. One connection, opened once: nothing is queued and nothing reconnects.
class DelegateMixerDashboard : public QObject {
    Q_OBJECT
public:
    explicit DelegateMixerDashboard(QObject *parent = nullptr);
    ~DelegateMixerDashboard() override;

    void connectToServer();
    void subscribeSubjects(const QStringList &subjects);
    void requestParams();

signals:
    void response(const QJsonObject &message);

private:
    void onConnected();
    void onTextMessageReceived(const QString &message);
    void send(const QJsonObject &frame);

    // The owner may delete this client from its response handler: see HubClientSocket.
    HubClientSocket m_socket { HubClientSocket::Close::Abort };
};
