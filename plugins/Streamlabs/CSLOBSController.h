#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include "plugins/streaming/StreamButtonController.h"

#include <functional>

namespace QrvPluginSlobs {

// The object behind one Streamlabs OBS button: its own JSON-RPC link to the application on
// the loopback address, the mirror of its collections, scenes, items and sources (partly read
// from the application's scene-collection files), the replies to the button's two views and
// the button's actions.
class CSLOBSController : public StreamButtonController {
    Q_OBJECT
public:
    // Reply targets.
    enum { C_ICON_EVENT = 1, C_SETUP_EVENT = 2, C_BOTH_EVENT = 3 };

    // Longest line accepted from the peer; past it the link is dropped and tried again later.
    static constexpr int kMaxLineBytes = 16 * 1024 * 1024;
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLongestRetryMs = 10000;

    CSLOBSController(QObject *parent, const QJsonObject *buttonInfo);
    ~CSLOBSController() override;

    // Views' side.
    void SendRequest(const QString &request) override;
    void ReconnectToObs() override;
    void setLock() override;
    void setUnlock() override;
    void beDeleted() override;
    void on_pushButton_StartStopRecording_clicked();
    void on_pushButton_StartStopStreaming_clicked();

    // The link.
    bool sendSLObsRequest(QString method, int id, QString resource, QJsonArray args);
    // Resource ids: the class name and the ids as a compact JSON array of strings, so an id
    // holding a quote cannot name another object.
    static QString sceneResource(const QString &sceneId);
    static QString sceneItemResource(const QString &sceneId, const QString &sceneItemId, const QString &sourceId);
    static QString audioSourceResource(const QString &sourceId);
    // Line n (from 1) of a name-id or scene-item text; "" when the text has fewer lines.
    static QString part(const QString &text, int n);

    // The reader without a socket (fuzzing): takes the bytes as if they had been read.
    void readLines(const QByteArray &bytes);
    // Complete lines handled since construction.
    quint64 linesRead() const { return m_linesRead; }

    // Replies.
    void SendBackData(int target, const QJsonObject &reply);
    void replyObsConnectionBreak_items(int target, bool connectionBreak);
    void replySceneButtonState();
    void replySourceButtonState();
    void replyAudioButtonState();
    void replyRecordButtonState();
    void replyStreamButtonState();
    void replyObsEvent_CollectionListChanged_SceneSetup(const QJsonArray &collections);
    void replyObsEvent_CollectionListChanged_SourceSetup(const QJsonArray &collections);
    void replyObsEvent_CollectionListChanged_AudioSetup(const QJsonArray &collections);
    void replyObsEvent_SceneListChanged_SceneSetup(const QString &collection, const QJsonArray &scenes);
    void replyObsEvent_SceneListChanged_SourceSetup(const QString &collection, const QJsonArray &scenes);
    void replyObsEvent_SourceListChanged(const QString &collection, const QString &scene, const QJsonArray &sources);
    void replyObsEvent_AudioListChanged(const QString &collection, const QJsonArray &audio);

    // States read from the scene-collection files.
    void replySourceButtonStateFrJsonFile();
    void replyAudioButtonStateFrJsonFile();
    bool GetSourceStateFrJsonFile(QString collection, QString scene, QString sceneItem);
    bool GetAudioStateFrJsonFile(QString collection, QString audioSource);

    // Mirror refresh from the files.
    void updateAllSceneList();
    void updateAllSceneSourceList();
    void updateAllCollectionAudioSourceList();

    // Scene-collection files. The first argument is a collection's name-id text (name, line
    // feed, id); the readers append to the array and never clear it. readSceneList is false
    // when the collection's file could not be read.
    bool readSceneList(QString collection, QJsonArray *list);
    void readSceneSourceList(QString collection, QString scene, QJsonArray *list);
    void readAudioSourceList(QString collection, QJsonArray *list);
    bool IsSlobsAudioSource(QString id);
    bool IsSlobsSceneSource(QString id);

    // Rename tracking: true when the id is known under another name, which goes to `former`.
    bool IsSlobsCollectionRename(QString name, QString id, QString *former);
    bool IsSlobsSourceRename(QString name, QString id, QString *former);
    void updateAllCollectionListEx_SLOBS_CollectionRename();
    void updateAllSceneSourceListEx_SLOBS_CollectionRename();

    // The application's data folder ("slobs-client" in the user's data folder); tests and
    // unusual installations may point it elsewhere. An empty override restores the default.
    static QString slobsDataFolder();
    static void setSlobsDataFolder(const QString &folder);

    // The id part of a name-id text: its second line.
    static QString idOf(const QString &nameIdText);
    // A collection's file, or "" when the id could lead outside the folder.
    static QString collectionFile(const QString &folder, const QString &collectionId);

    // Whoever listens on the port is trusted with the buttons, so only a listener of our own
    // user is. `tables` are kernel TCP tables in the /proc/net/tcp layout.
    static bool listenerIsOurs(quint16 port, const QStringList &tables, uint uid);
    static void setListenerTables(const QStringList &tables); // empty: the kernel's own
    static QStringList listenerTables();

    // Seams: when a retry runs (default: a timer on this controller), and the port.
    using RetryScheduler = std::function<void(int delayMs, std::function<void()> task)>;
    void setRetryScheduler(RetryScheduler scheduler);
    void setSlobsPort(int port) { nSlobsPort = port; }
    int nextRetryDelayMs() const { return m_retryDelayMs; }

    struct SceneInfo {
        QString UUID, CollectionName, SceneName;
    };
    struct SourceInfo {
        QString UUID, CollectionName, SceneName, SourceName;
    };
    struct AudioInfo {
        QString UUID, CollectionName, SourceName;
    };
    struct RenameRecord {
        QString CollectionName, SceneName, OldName, NewName;
    };

    // Identity and configuration.
    QString strUuid;
    int nType = 0;
    int nSlobsPort = 28194;
    QMap<QString, int> mapEventNumber;
    QStringList listSourceKindPrefix;

    // Button records.
    SceneInfo SceneButtonInfo;
    SourceInfo SourceButtonInfo;
    AudioInfo AudioButtonInfo;

    // Connection and start-up.
    QTcpSocket tcpSocket;
    bool bIsConnected = false;
    bool bIsConnectionBreak = true;
    bool bIsDeleted = false;
    bool bIsInitialising = true;
    bool bIsOBSonOpenSent = false;
    bool bFaceConnectionStatePending = true;
    bool bSetupConnectionStatePending = true;
    int nBytesToWrite = 0;
    int nBytesWritten = 0;
    bool bIsLock = false;
    bool bHasMissedUpdate = false;

    // Mirror.
    QString strCurrentCollection;
    QString strCurrentScene;
    QJsonArray arrCollectionList;
    QMap<QString, QJsonArray> mapSceneList;
    QMap<QString, QJsonArray> mapSceneItemList;
    QMap<QString, QJsonArray> mapAudioSourceList;
    // Ids of the collections whose file could not be read at the last refresh: their empty
    // lists do not mean that Streamlabs OBS has no such scene, item or audio source.
    QSet<QString> unreadableCollectionIds;
    int nRecordState = 4;
    int nStreamState = 4;
    int nRecordStateSent = 4;
    int nStreamStateSent = 4;
    QString strStateCollection, strStateScene, strStateSource;
    bool bSourceVisible = false;
    bool bSourceEnabled = false;
    QString strStateAudioSource;
    bool bAudioMuted = false;
    bool bAudioEnabled = false;
    bool bSourceStateUnresolved = false;
    bool bAudioStateUnresolved = false;

    // Pending work and rename tracking.
    bool bSceneSwitchPending = false;
    QString strSceneSwitchTarget;
    QString strSceneSwitchCollection; // the collection "load" asked for
    bool bSourceTogglePending = false;
    bool bAudioTogglePending = false;
    bool bCollectionListChangedScene = false;
    bool bCollectionListChangedSource = false;
    bool bCollectionListChangedAudio = false;
    bool bAddedSourceIsAudio = false;
    bool bAddedSourceIsScene = false;
    bool bRemovedSourceIsAudio = false;
    bool bSceneRenamePending = false;
    bool bSourceRenamePending = false;
    QString strAddedCollection, strOldCollectionName, strNewCollectionName;
    QString strSceneRenameCollection, strSceneRenameOld, strSceneRenameNew;
    RenameRecord RenameInfo;
    quint16 nSourceStateBackup = 0;
    quint16 nAudioStateBackup = 0;

signals:
    // Besides the views' eventSentToIconButton, eventSentToSetup and eventInitCompleted.
    void eventProc_SourceRename();
    void eventProc_SceneRename();
    void eventProc_CollectionRename();

public slots:
    void onOpened();
    void onClosed();
    void ConnectToObs();
    void on_eventSourceRename();
    void on_eventSceneRename();
    void on_eventCollectionRename();
    void onTcpRead();
    void onUpdateClientProgress(qint64 bytes);
    void onDisplayError(QAbstractSocket::SocketError error);

private:
    // Where each "getItems" answer goes: true for the scene a source addition named.
    struct ItemsRequest {
        bool addedScene = false;
        QString key; // the mirror entry the answer fills
    };

    void scheduleRetry();
    void handleLine(const QByteArray &line);
    void handleResponse(int id, const QJsonObject &message);
    void handleEvent(const QJsonObject &message);
    void handleSourceEvent(int number, const QJsonObject &data);
    void onEventCollectionSwitched(const QString &collection);
    QString sceneOfItemEvent(const QString &sceneId) const;
    void answerQuery(const QJsonObject &request);
    void createWidgetButton(const QJsonObject &request);
    bool runWidgetButton(const QJsonObject &request);
    void updateWidgetButton(const QJsonObject &request);
    void activeSetup();
    bool readSourceItemState();
    void requestItems(const QString &sceneId, bool addedScene);
    bool requestAudioState(const QString &audioSource);
    void runListRequest();
    // The audio face's collection is the active one: its state asked for.
    void requestAudioHere();
    // The audio or source face's collection is not the active one: its state is off and unusable.
    void replyAudioElsewhere();
    void replySourceElsewhere();
    void onAnswerStatus(const QJsonObject &result);
    void onAnswerCollections(const QJsonArray &result);
    void onAnswerActiveCollection(const QJsonObject &result);
    void onAnswerActiveScene(const QJsonObject &result);
    void onAnswerItems(const QJsonArray &result);
    void onAnswerSceneItem(const QJsonObject &result);
    void onAnswerAudioSource(const QJsonObject &result);
    void onAnswerAudioSources(const QJsonArray &result);
    bool loadCollection(const QString &collection, const char *loggedList, QJsonObject *root);
    // Marks a list reply whose collection's file could not be read.
    void markUnreadable(QJsonObject &reply, const QString &collection) const;

    void handleBuffer();

    QByteArray m_readBuffer;
    quint64 m_linesRead = 0;
    quint64 m_linkGeneration = 0;
    bool m_abortedForLength = false;
    int m_retryDelayMs = kFirstRetryMs;
    bool m_retryPending = false;
    int m_bothConnectionState = -1; // last "ConnectionState" told both views; -1 none yet
    RetryScheduler m_scheduler;
    QList<ItemsRequest> m_itemsRequests;
};

} // namespace QrvPluginSlobs
