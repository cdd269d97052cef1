#pragma once

#include "FakeWebSocketPeer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>

class QTimer;

// OBS Studio as an obs-websocket 4.x server on loopback: password authentication with
// salt and challenge, the requests the OBS Studio buttons use answered from a small model,
// the events those requests cause (in OBS Studio's order), and the scene-collection files
// OBS Studio would write, optionally late, into a scene folder.
class FakeObsStudio : public FakeWebSocketPeer {
    Q_OBJECT
public:
    struct Item {
        QString name;
        bool visible = true;
    };
    struct Scene {
        QString name;
        QList<Item> items;
    };
    struct Source {
        QString name;
        QString kind;
        bool muted = false;
    };
    struct Collection {
        QString name;
        QList<Scene> scenes;
        // Ordinary sources (scene items refer to them by name) and the global audio
        // devices under their file keys ("DesktopAudioDevice1", "AuxAudioDevice1"...).
        QList<Source> sources;
        QMap<QString, Source> globalAudio;
    };
    struct Model {
        QList<Collection> collections;
        QString currentCollection;
        QString currentScene;
        bool recording = false;
        bool streaming = false;
    };

    explicit FakeObsStudio(QObject *parent = nullptr);
    ~FakeObsStudio() override;

    // An empty password switches authentication off. Each change draws a new salt.
    void setPassword(const QString &password);
    // Fixes salt and challenge (empty: random again), for known-answer tests.
    void setFixedSaltAndChallenge(const QString &salt, const QString &challenge);
    static QString secretFor(const QString &password, const QString &salt);
    static QString authFor(const QString &secret, const QString &challenge);

    void setModel(const Model &model);
    Model model() const;
    // A model with two collections, three scenes, items and audio sources, used by the
    // tests and by the demo program.
    static Model demoModel();

    // The folder OBS Studio keeps its scene-collection files in; every collection is
    // written there now and after each change. A delay (ms) postpones the write after an
    // announcing event; a negative one means the files are not rewritten at all.
    void setSceneFolder(const QString &folder);
    void setFileDelay(int milliseconds);
    static QString fileBaseName(const QString &collection);

    void setStreamStatusInterval(int milliseconds);

    // Events and scripted changes.
    void sendEvent(const QString &updateType, const QJsonObject &fields = {});
    // The event goes out right after the next answer to a request of that type.
    void sendEventAfterAnswer(const QString &requestType, const QString &updateType, const QJsonObject &fields = {});
    enum class ScenesChangedOrder { BeforeCollectionAnswer, AfterCollectionAnswer, AfterSceneAnswer };
    void renameScene(const QString &oldName, const QString &newName, ScenesChangedOrder order);
    void renameSource(const QString &oldName, const QString &newName);
    void addSceneItem(const QString &scene, const QString &item, const QString &kind = QStringLiteral("image_source"));
    void removeSceneItem(const QString &scene, const QString &item);
    // A global source is one of the audio devices of OBS Studio's audio settings (a free
    // "AuxAudioDevice" key, or "DesktopAudioDevice" for output kinds).
    void createSource(const QString &name, const QString &kind, bool global = false);
    void destroySource(const QString &name);
    void addCollection(const QString &name);

    // Every request as received (parsed), and the ones of one type.
    QList<QJsonObject> requests() const;
    QList<QJsonObject> requests(const QString &requestType) const;
    QStringList requestTypes() const;

protected:
    void handleText(int connection, const QString &text) override;
    void onClientConnected(int connection) override;
    void onClientDisconnected(int connection) override;

private:
    struct Session {
        bool authenticated = false;
        QString challenge;
    };
    QJsonObject answer(
        int connection, const QString &type, const QJsonObject &request, QString *error, QList<QJsonObject> *events);
    QJsonObject authenticate(int connection, const QJsonObject &request, QString *error);
    void broadcastEvent(const QJsonObject &event);
    Collection *currentCollection();
    Scene *findScene(Collection *collection, const QString &name);
    Source *findSource(Collection *collection, const QString &name);
    QJsonArray sceneArray(const Collection &collection) const;
    QJsonObject collectionFile(const Collection &collection) const;
    void writeFilesNow();
    void writeFilesLater();
    QString newRandom() const;
    void startStreamStatus();

    Model m_model;
    QString m_password;
    QString m_salt;
    QString m_fixedSalt;
    QString m_fixedChallenge;
    QMap<int, Session> m_sessions;
    QString m_sceneFolder;
    int m_fileDelay = 0;
    int m_streamStatusInterval = 2000;
    QTimer *m_streamStatus = nullptr;
    QList<QPair<QString, QJsonObject>> m_deferred;
    int m_nextItemId = 1;
};
