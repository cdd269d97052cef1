#pragma once

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QWebSocketServer>

class QTcpSocket;
class QWebSocket;

namespace KdEmu {

// A stand-in for the streaming application's JSON-RPC interface: compact JSON lines over
// TCP on the loopback address, and the same requests as WebSocket messages at
// "/api/websocket" (after "auth" with the token), as the web apps speak them; the services
// and events the Streamlabs OBS buttons use, a
// model of collections, scenes, items and sources that test controls change (with the
// events they cause), the scene-collection files written beside it, and knobs for the
// faults a real peer can show.
class FakeSlobsServer : public QObject {
    Q_OBJECT
public:
    struct Source {
        QString id;
        QString name;
        bool audio = false;
        bool muted = false;
    };
    struct SceneItem {
        QString id;
        QString sourceId;
        bool visible = true;
    };
    struct Scene {
        QString id;
        QString name;
        QList<SceneItem> items;
    };
    struct Collection {
        QString id;
        QString name;
        QList<Source> sources;
        QList<Scene> scenes;
        QString activeSceneId;
    };

    explicit FakeSlobsServer(QObject *parent = nullptr);
    ~FakeSlobsServer() override;

    // Port 0 lets the system pick one; the data folder receives "slobs-client/SceneCollections".
    bool listen(quint16 port = 0);
    quint16 port() const { return m_port; }
    // The WebSocket side, on a port of its own; its clients share the model and the events.
    bool listenWebSocket(quint16 port = 0);
    quint16 webSocketPort() const { return m_webSocketPort; }
    void setToken(const QString &token) { m_token = token; }
    QString token() const { return m_token; }
    void setDataFolder(const QString &folder);
    QString sceneCollectionsFolder() const;

    // A small model to start from: two collections, scenes with items, audio sources.
    void loadDefaultModel();

    // The model.
    QList<Collection> collections() const { return m_collections; }
    QString activeCollectionId() const { return m_activeCollection; }
    QString recordingStatus() const { return m_recordingStatus; }
    QString streamingStatus() const { return m_streamingStatus; }
    const Collection *collection(const QString &id) const;
    const Scene *scene(const QString &collectionId, const QString &sceneId) const;
    const Source *source(const QString &collectionId, const QString &sourceId) const;

    // Test controls: each changes the model, rewrites the files and sends the event the real
    // application would (scene and source events only for the active collection).
    QString addCollection(const QString &name);
    bool removeCollection(const QString &id);
    bool renameCollection(const QString &id, const QString &name);
    bool switchCollection(const QString &id);
    QString addScene(const QString &collectionId, const QString &name);
    bool removeScene(const QString &collectionId, const QString &sceneId);
    bool renameScene(const QString &collectionId, const QString &sceneId, const QString &name);
    bool switchScene(const QString &collectionId, const QString &sceneId);
    // kindPrefix: "" for a source without audio, or one of the audio kinds ("wasapi_input_capture_"...).
    QString addSource(const QString &collectionId, const QString &name, const QString &kindPrefix, bool audio);
    bool removeSource(const QString &collectionId, const QString &sourceId);
    bool renameSource(const QString &collectionId, const QString &sourceId, const QString &name);
    bool setMuted(const QString &collectionId, const QString &sourceId, bool muted);
    QString addItem(const QString &collectionId, const QString &sceneId, const QString &sourceId);
    bool removeItem(const QString &collectionId, const QString &sceneId, const QString &itemId);
    bool setItemVisible(const QString &collectionId, const QString &sceneId, const QString &itemId, bool visible);
    void setRecordingStatus(const QString &status);
    void setStreamingStatus(const QString &status);

    // Files: held back while set (written on release), as the application saves lazily.
    void setHoldFiles(bool hold);
    void writeFiles();

    // Fault knobs.
    void setSplitLines(bool split) { m_splitLines = split; } // every line in two writes
    void batchNextLines(int count); // the next lines in one write
    void setBusyAnswers(int count) { m_busyAnswers = count; } // "API server is busy" errors
    void setRepeatAnswers(bool repeat) { m_repeatAnswers = repeat; }
    void sendRaw(const QByteArray &bytes); // to every client, as given
    void sendAnswer(int id, const QJsonValue &result); // an answer nobody asked for
    void sendEvent(const QString &resourceId, const QJsonValue &data, bool subscribersOnly = true);
    void dropClients();
    void stopListening(); // refuses new connections (the port stays known)
    bool listenAgain(); // on the same port

    // What clients sent, byte for byte, in the order they connected.
    int clientCount() const;
    QByteArray receivedBytes(int client) const;
    // Line feeds written to a client, whole lines and raw bytes alike.
    int sentLines(int client) const;
    QSet<QString> subscriptions(int client) const;
    // Drops the clients that have gone and what the others sent so far (a long run's records).
    void forgetReceived();

signals:
    void requestReceived(const QJsonObject &request);
    void clientConnected();

private:
    struct Client;

    void onNewConnection();
    void onNewWebSocket();
    static bool isOpen(const Client *client);
    void onReadyRead(Client *client);
    void handleLine(Client *client, const QByteArray &line);
    QJsonObject answer(Client *client, const QJsonObject &request, bool *handled);
    void writeLine(Client *client, const QJsonObject &object);
    void writeBytes(Client *client, const QByteArray &bytes);
    void flushBatch();
    void emitEvent(const QString &resourceId, const QJsonValue &data);
    void emitPromise(Client *client, const QString &uuid, const QJsonValue &data);
    void modelChanged();
    Collection *findCollection(const QString &id);
    Scene *findScene(Collection *collection, const QString &id);
    Source *findSource(Collection *collection, const QString &id);
    QJsonObject sceneModel(const Collection &collection, const Scene &scene) const;
    QJsonObject itemModel(const Collection &collection, const Scene &scene, const SceneItem &item) const;
    QJsonObject sourceModel(const Source &source) const;
    QJsonArray sceneNodes(const Collection &collection, const Scene &scene) const;
    QJsonArray audioSourcesOfScene(const Collection &collection, const Scene *scene) const;
    QString newId(const QString &prefix);
    bool isActive(const QString &collectionId) const { return collectionId == m_activeCollection; }
    void toggleRecording();
    void toggleStreaming(Client *client, const QString &uuid);

    QTcpServer m_server;
    quint16 m_port = 0;
    QWebSocketServer m_webSocketServer;
    quint16 m_webSocketPort = 0;
    QString m_token;
    QString m_dataFolder;
    QList<Client *> m_clients; // owned; kept after disconnection for their bytes
    QList<Collection> m_collections;
    QString m_activeCollection;
    QString m_recordingStatus = QStringLiteral("offline");
    QString m_streamingStatus = QStringLiteral("offline");
    bool m_holdFiles = false;
    bool m_splitLines = false;
    int m_batchLines = 0;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_batch;
    int m_busyAnswers = 0;
    bool m_repeatAnswers = false;
    int m_nextId = 1;
};

} // namespace KdEmu
