#pragma once

#include "FakeWebSocketPeer.h"

#include <QJsonObject>
#include <QStringList>

// The recorder application's local WebSocket interface on loopback: the handshake must ask
// for "/Vidorra4" with "uid=fr" (others are closed with 1008), requests are JSON objects
// with "request-type" and "message-id", and a small model of recording, streaming and
// scenes answers them and sends the events a change causes to every connection. Values the
// buttons compare are JSON strings, as the recorder sends them. Odd frames (booleans,
// arrays, text that is not JSON) go out through sendRaw.
class FakeRecorderServer : public FakeWebSocketPeer {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 4459;

    explicit FakeRecorderServer(QObject *parent = nullptr);
    ~FakeRecorderServer() override;

    // Every control is safe from any thread and sends the events the real application would.
    void setRecording(bool recording);
    void setStreaming(bool streaming);
    void setScenes(const QStringList &scenes, const QString &current);
    bool switchScene(const QString &name);
    bool recording() const;
    bool streaming() const;
    QString currentScene() const;
    QStringList scenes() const;
    int snapshots() const;
    // Connections closed for a wrong path or uid.
    int refusedHandshakes() const;
    // Request types received, in order ("GetRecordStreamStatus", ...).
    QStringList requestTypes() const;

protected:
    void handleText(int connection, const QString &text) override;
    void onClientConnected(int connection) override;

private:
    void reply(int connection, const QJsonObject &object);
    void broadcast(const QJsonObject &event);

    bool m_recording = false;
    bool m_streaming = false;
    QStringList m_scenes { QStringLiteral("Camera"), QStringLiteral("Screen"), QStringLiteral("Break") };
    QString m_currentScene = QStringLiteral("Camera");
    int m_snapshots = 0;
    int m_refused = 0;
    QStringList m_requestTypes;
};
