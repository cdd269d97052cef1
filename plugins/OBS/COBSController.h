#pragma once

#include "plugins/streaming/StreamButtonController.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QWebSocket;

namespace QrvPluginObsStudio {

// Source kind -> capabilities (1 audio, 2 video, 3 both), from OBS Studio's list of
// source types; shared by every controller.
extern QMap<QString, int> OBSSourceTypeList;

// obs-websocket requests a controller sends; message id = objectId * 1000 + code.
enum ObsRequestCode {
    ObsStartStopRecording = 17,
    ObsSetCurrentSceneCollection = 28,
    ObsGetCurrentSceneCollection = 29,
    ObsListSceneCollections = 30,
    ObsGetSceneItemProperties = 31,
    ObsSetSceneItemProperties = 32,
    ObsSetCurrentScene = 40,
    ObsGetCurrentScene = 41,
    ObsGetSceneList = 42,
    ObsGetSourceTypesList = 45,
    ObsGetMute = 48,
    ObsSetMute = 49,
    ObsGetStreamingStatus = 71,
    ObsStartStopStreaming = 72,
};

// The partner of one OBS Studio button: mirrors what the button needs of OBS Studio,
// reads OBS Studio's scene-collection files, answers the button's key face and settings
// page, and carries out the button's actions through the shared connector.
class COBSController : public StreamButtonController {
    Q_OBJECT
public:
    COBSController(QObject *parent, const QJsonObject *buttonInfo);
    ~COBSController() override;

    // Where OBS Studio keeps its scene-collection files (empty: nowhere). Tests put their
    // own folder in place; an empty function restores the default.
    static void setSceneFolderProvider(const std::function<QString()> &provider);
    static QString sceneFolder();
    static QString defaultSceneFolder();

    void beDeleted() override;
    void ReconnectToObs() override;

    bool sendObsRequest(QWebSocket *socket, const QString &requestType, const QString &code);
    QString encodeMsgId(int code) const;
    void SendBackData(int target, const QJsonObject &reply);
    void replyObsConnectionBreak_items(int target, bool broken);

    void replySceneButtonState();
    void replySourceButtonState();
    void replySourceButtonStateFrJsonFile();
    void replyAudioButtonState();
    void replyAudioButtonStateFrJsonFile();
    void replyRecordButtonState();
    void replyStreamButtonState();
    void replyObsEvent_SceneListChanged_SceneSetup(const QString &collection, const QJsonArray &scenes);
    void replyObsEvent_SceneListChanged_SourceSetup(const QString &collection, const QJsonArray &scenes);
    void replyObsEvent_SourceListChanged(const QString &collection, const QString &scene, const QJsonArray &sources);
    void replyObsEvent_AudioListChanged(const QString &collection, const QJsonArray &audio);

    // Views' requests.
    void SendRequest(const QString &request) override;
    void setLock() override;
    void setUnlock() override;
    void setWebsocketPortNumber(int port) override;
    void setWebsocketPassword(const QString &password, bool isFinal = true) override;
    void on_pushButton_StartStopRecording_clicked();
    void on_pushButton_StartStopStreaming_clicked();

    int decoderMsgId(const QString &messageId) const;

    // Scene-collection files.
    QString generateSceneListFilename(const QString &collection, const QString &folder);
    bool checkFileCollectionName(const QString &folder, const QString &fileName, const QString &collection);
    void readSceneList(const QString &collection, QJsonArray *out);
    void readSceneSourceList(const QString &collection, const QString &scene, QJsonArray *out);
    void readAudioSourceList(const QString &collection, QJsonArray *out);
    bool GetSourceStateFrJsonFile(const QString &collection, const QString &scene, const QString &item);
    bool GetAudioStateFrJsonFile(const QString &collection, const QString &audio);
    void updateAllSceneList();
    void updateAllSceneSourceList();
    void updateAllCollectionAudioSourceList();
    // Reads a list up to three times, 100 ms apart, until the test accepts it: OBS Studio
    // writes its files a little after it announced a change.
    bool waitForFile(const std::function<void(QJsonArray *)> &read, const std::function<bool(const QJsonArray &)> &test,
        QJsonArray *list);
    // The base name a collection's file starts with.
    static QString sceneFileBaseName(const QString &collection);

    // Read access for tests and the views.
    int getObjectId() const { return objectId; }
    int getButtonType() const { return buttonType; }

signals:
    void eventProc_SourceRename();
    void eventProc_SceneRename();

public slots:
    void onOpened();
    void onClosed();
    void onMessage(const QString &message);
    // One message of OBS Studio as the connector parsed it.
    void onMessageObject(const QJsonObject &object);
    void ConnectToObs();
    void on_eventSourceRename();
    void on_eventSceneRename();
    void onObsAuthenticationStateChanged(bool failed);

public:
    // The mirror is public so the tests and benchmarks can seed and inspect it.
    QString uuid;
    int buttonType = 0;
    int objectId = -1;

    QString sceneButtonUuid, sceneButtonCollection, sceneButtonScene;
    QString sourceButtonUuid, sourceButtonCollection, sourceButtonScene, sourceButtonSource;
    QString audioButtonUuid, audioButtonCollection, audioButtonSource;

    bool obsConnected = false;
    bool connectionBroken = true;
    bool beingDeleted = false;
    bool initialSetupPending = true;
    bool onOpenAnnounced = false;
    bool faceStatePending = true;
    bool setupStatePending = true;
    bool locked = false;
    bool refreshOnActivate = false;
    bool reopenRefreshPending = false; // a reconnection: the page gets fresh lists after the list answer

    QJsonArray collectionList;
    QMap<QString, QJsonArray> sceneListByCollection;
    QMap<QString, QJsonArray> sourceListByScene;
    QMap<QString, QJsonArray> audioListByCollection;
    // Collections whose file could not be read at the last scene-list refresh: their empty
    // lists do not mean that OBS Studio has no such scene, item or audio source.
    QSet<QString> unreadableCollections;
    QString obsCurrentCollection, obsCurrentScene;
    int recordState = 4;
    int streamState = 4;
    int reportedRecordState = 4;
    int reportedStreamState = 4;
    QString stateCollection, stateScene, stateItem;
    bool itemVisible = false;
    bool itemEnabled = false;
    QString stateAudioSource;
    bool sourceMuted = false;
    bool muteEnabled = false;

    bool setSceneAfterSwitch = false;
    QString sceneToSetAfterSwitch;
    bool sourceTogglePending = false;
    bool sourceToggleNamedPending = false;
    // The item a Source run toggles, kept apart from the reported state, which OBS Studio's
    // visibility events overwrite while the run waits for its answer.
    QString sourceToggleScene, sourceToggleItem;
    bool muteTogglePending = false;
    bool muteToggleNamedPending = false;
    QString muteToggleSource;
    bool sceneRefreshPending = false;
    bool sourceRefreshPending = false;
    bool audioRefreshPending = false;
    bool lockedSceneRefresh = false;
    bool lockedSourceRefresh = false;
    bool lockedAudioRefresh = false;
    bool audioListsAwaitTypes = false;
    bool sceneListForSetup = false;

    bool renameCheckPending = false;
    QString renamePreviousName, renameNewName;
    bool sceneRenamePending = false;
    QString sceneRenameCollection, sceneRenameOldName, sceneRenameNewName;
    QString sourceRenameCollection, sourceRenameScene;

private:
    // Writes a request with fields beyond type and id; true when it was handed to a
    // connection that is up.
    bool sendFullRequest(QJsonObject request, int code);
    // The two state questions about the button's item, never with a name still unknown.
    bool askItemProperties(const QString &scene, const QString &item);
    bool askMute(const QString &source);
    // The button's whole choice is known and its collection is OBS Studio's current one.
    bool sourceChoiceCurrent() const;
    bool audioChoiceCurrent() const;
    bool canSend() const;
    QJsonObject readCollectionFile(const QString &collection, const char *failureLog, bool *ok);
    bool readSceneListFile(const QString &collection, QJsonArray *out);
    // Marks a list reply whose collection could not be read.
    void markUnreadable(QJsonObject &reply, const QString &collection) const;
    void sendSettingsRefresh(int kind);
    void handleAnswer(int code, const QJsonObject &answer);
    void handleErrorAnswer(int code);
    void handleEvent(const QString &type, const QJsonObject &event);
    void onCollectionAnswer(const QJsonObject &answer);
    void onCollectionListAnswer(const QJsonObject &answer);
    void onSceneListAnswer(const QJsonObject &answer);
    void onCollectionChange();
    void onScenesChanged();
    void onItemsChanged(bool added, const QString &scene, const QString &item);
    void onAudioSourceChanged(bool created, const QString &name);
    void setRecordState(int state);
    void setStreamState(int state);
    void sendGetMuteForButton();
    void queryReply(const QJsonObject &request);
    void operation(const QString &op, const QJsonObject &request);
};

} // namespace QrvPluginObsStudio
