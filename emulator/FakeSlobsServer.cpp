#include "FakeSlobsServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>

namespace KdEmu {

namespace {
// Far above any request a client sends; a longer line is dropped with its client.
constexpr int kMaxLineBytes = 1 << 20;

// Resource class names matched in answer. kWebSocketPath is the only request path on which a
// WebSocket connection is kept.
const char kStreaming[] = "StreamingService";
const char kCollections[] = "SceneCollectionsService";
const char kScenes[] = "ScenesService";
const char kSources[] = "SourcesService";
const char kAudio[] = "AudioService";
const char kTcpServer[] = "TcpServerService";
const char kWebSocketPath[] = "/api/websocket";

// The events each service offers; calling one as a method subscribes to it.
const QMap<QString, QStringList> &serviceEvents()
{
    // Built once on first use. AudioService and TcpServerService have no entry, so no event can be
    // subscribed on them, and an unlisted method falls through to normal dispatch.
    static const QMap<QString, QStringList> events {
        { kStreaming, { "recordingStatusChange", "streamingStatusChange", "replayBufferStatusChange" } },
        { kCollections,
            { "collectionAdded", "collectionRemoved", "collectionUpdated", "collectionSwitched",
                "collectionWillSwitch" } },
        { kScenes, { "sceneAdded", "sceneRemoved", "sceneSwitched", "itemAdded", "itemRemoved", "itemUpdated" } },
        { kSources, { "sourceAdded", "sourceRemoved", "sourceUpdated" } },
    };
    return events;
}

// Used to test the request id: null, undefined, false, 0 and "" all count as missing, so a request
// with id 0 gets "Invalid params", while id 1 or "1" is accepted.
bool isTruthy(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0;
    case QJsonValue::String:
        return !value.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    default:
        return false;
    }
}

// "Scene[\"a\",\"b\"]" -> class "Scene", ids ["a", "b"]; a service name has no ids.
bool parseResource(const QString &resource, QString *className, QStringList *ids)
{
    // With no '[' the whole string is a service name such as "ScenesService", and ids is emptied.
    const int open = resource.indexOf('[');
    if (open < 0) {
        *className = resource;
        ids->clear();
        return true;
    }
    *className = resource.left(open);
    // The bracketed tail must be a JSON array of strings, so Scene["a"] gives ids ["a"], while
    // Scene[a] or Scene[1] returns false and answer reports "Invalid resource".
    const QJsonDocument doc = QJsonDocument::fromJson(resource.mid(open).toUtf8());
    if (!doc.isArray())
        return false;
    ids->clear();
    for (const QJsonValue &v : doc.array()) {
        if (!v.isString())
            return false;
        ids->append(v.toString());
    }
    return true;
}

// The JSON-RPC error member that every failing reply carries.
QJsonObject errorObject(int code, const QString &message)
{
    return { { "code", code }, { "message", message } };
}
} // namespace

// Per-connection state; exactly one of socket and webSocket is set when the client is created. The
// QPointers become null once the socket is deleted after disconnecting, which is how isOpen tells
// that a connection is gone.
struct FakeSlobsServer::Client {
    QPointer<QTcpSocket> socket;
    QPointer<QWebSocket> webSocket; // a WebSocket client has this instead of a socket
    // Checked only for WebSocket clients; TCP clients are answered without auth.
    bool authorised = false;
    // buffer holds TCP bytes not yet ended by a newline. received keeps every byte received, with
    // each WebSocket message stored as a line, until forgetReceived clears it.
    QByteArray buffer;
    QByteArray received;
    // Holds "Service.event" strings, the same form emitEvent matches against.
    QSet<QString> subscriptions;
    // Counts newlines handed to writeBytes, counted before any batching or splitting.
    int sentLines = 0;
    QByteArray delayed; // the rest of a split line, and what was written after it
};

FakeSlobsServer::FakeSlobsServer(QObject *parent)
    : QObject(parent)
    , m_webSocketServer(QStringLiteral("fake-slobs"), QWebSocketServer::NonSecureMode)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeSlobsServer::onNewConnection);
    connect(&m_webSocketServer, &QWebSocketServer::newConnection, this, &FakeSlobsServer::onNewWebSocket);
}

FakeSlobsServer::~FakeSlobsServer()
{
    // Each socket is aborted before its record is deleted; the sockets themselves are children of
    // this object and are destroyed with it.
    for (Client *client : qAsConst(m_clients)) {
        if (client->socket)
            client->socket->abort();
        if (client->webSocket)
            client->webSocket->abort();
        delete client;
    }
}

// Client records outlive their connection, so every path that holds a Client pointer checks this
// before writing.
bool FakeSlobsServer::isOpen(const Client *client)
{
    return client->socket || client->webSocket;
}

bool FakeSlobsServer::listen(quint16 port)
{
    // Binds to the loopback address only. Port 0 lets the system choose; m_port keeps the real
    // port, which listenAgain reuses.
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

bool FakeSlobsServer::listenWebSocket(quint16 port)
{
    if (!m_webSocketServer.listen(QHostAddress::LocalHost, port))
        return false;
    m_webSocketPort = m_webSocketServer.serverPort();
    return true;
}

void FakeSlobsServer::setDataFolder(const QString &folder)
{
    m_dataFolder = folder;
    // Calls writeFiles directly, so it writes even while m_holdFiles is set; with no collections
    // yet this only creates the folder.
    writeFiles();
}

QString FakeSlobsServer::sceneCollectionsFolder() const
{
    // An empty data folder turns off all file writing and removal.
    return m_dataFolder.isEmpty() ? QString() : m_dataFolder + QStringLiteral("/slobs-client/SceneCollections");
}

// Seeds "Main" with Mic, Desktop Audio, Camera and Overlay, scenes "Live" (Camera, Overlay) and
// "Be Right Back" (Overlay), and "Second" with Game Capture, Music and a "Gaming" scene. Writes
// are held so the files are written once at the end, and the caller's hold state is restored
// afterwards.
void FakeSlobsServer::loadDefaultModel()
{
    const bool hold = m_holdFiles;
    m_holdFiles = true; // one write at the end
    // Main becomes active before its sources and scenes are added, so those additions raise
    // events; the additions to Second raise none because Second is never switched to.
    const QString main = addCollection(QStringLiteral("Main"));
    switchCollection(main);
    const QString mic = addSource(main, QStringLiteral("Mic"), QStringLiteral("wasapi_input_capture_"), true);
    const QString desktop
        = addSource(main, QStringLiteral("Desktop Audio"), QStringLiteral("wasapi_output_capture_"), true);
    const QString camera = addSource(main, QStringLiteral("Camera"), QStringLiteral("dshow_input_"), true);
    const QString overlay = addSource(main, QStringLiteral("Overlay"), QStringLiteral("image_source_"), false);
    // Mic and Desktop Audio are put in no scene, so audioSourcesOfScene lists them for every
    // scene.
    Q_UNUSED(mic)
    Q_UNUSED(desktop)
    const QString live = addScene(main, QStringLiteral("Live"));
    addItem(main, live, camera);
    addItem(main, live, overlay);
    const QString brb = addScene(main, QStringLiteral("Be Right Back"));
    addItem(main, brb, overlay);
    // addScene already made Live active as Main's first scene; this call still sends sceneSwitched
    // and marks a change.
    switchScene(main, live);

    const QString second = addCollection(QStringLiteral("Second"));
    const QString game = addSource(second, QStringLiteral("Game Capture"), QStringLiteral("game_capture_"), false);
    addSource(second, QStringLiteral("Music"), QStringLiteral("ffmpeg_source_"), true);
    const QString gaming = addScene(second, QStringLiteral("Gaming"));
    addItem(second, gaming, game);
    m_holdFiles = hold;
    writeFiles();
}

// Model lookups ------------------------------------------------------------------------

const FakeSlobsServer::Collection *FakeSlobsServer::collection(const QString &id) const
{
    // Linear search; the pointer points into m_collections and is valid only until that list is
    // next changed.
    for (const Collection &c : m_collections)
        if (c.id == id)
            return &c;
    return nullptr;
}

const FakeSlobsServer::Scene *FakeSlobsServer::scene(const QString &collectionId, const QString &sceneId) const
{
    if (const Collection *c = collection(collectionId))
        for (const Scene &s : c->scenes)
            if (s.id == sceneId)
                return &s;
    return nullptr;
}

const FakeSlobsServer::Source *FakeSlobsServer::source(const QString &collectionId, const QString &sourceId) const
{
    if (const Collection *c = collection(collectionId))
        for (const Source &s : c->sources)
            if (s.id == sourceId)
                return &s;
    return nullptr;
}

FakeSlobsServer::Collection *FakeSlobsServer::findCollection(const QString &id)
{
    // Reuses the const lookup so the search exists once; the caller gets a writable pointer
    // because this overload is non-const.
    return const_cast<Collection *>(collection(id));
}

// A null collection gives null, so callers can pass findCollection's result straight in and check
// just once.
FakeSlobsServer::Scene *FakeSlobsServer::findScene(Collection *c, const QString &id)
{
    if (c)
        for (Scene &s : c->scenes)
            if (s.id == id)
                return &s;
    return nullptr;
}

FakeSlobsServer::Source *FakeSlobsServer::findSource(Collection *c, const QString &id)
{
    if (c)
        for (Source &s : c->sources)
            if (s.id == id)
                return &s;
    return nullptr;
}

// Each node is the item model plus "id" set to the item id and sceneNodeType "item"; only item
// nodes are produced.
QJsonArray FakeSlobsServer::sceneNodes(const Collection &c, const Scene &scene) const
{
    QJsonArray nodes;
    for (const SceneItem &item : scene.items) {
        QJsonObject node = itemModel(c, scene, item);
        node.insert(QStringLiteral("id"), item.id);
        node.insert(QStringLiteral("sceneNodeType"), QStringLiteral("item"));
        nodes.append(node);
    }
    return nodes;
}

// The audio of a scene: its items' sources, and the sources shown in no scene (the
// desktop's and the microphone's, heard everywhere).
QJsonArray FakeSlobsServer::audioSourcesOfScene(const Collection &c, const Scene *scene) const
{
    // Example in the default model: for Live this gives Mic, Desktop Audio and Camera; for Be
    // Right Back only Mic and Desktop Audio, since Overlay is not audio. Order follows c.sources.
    QJsonArray list;
    for (const Source &s : c.sources) {
        if (!s.audio)
            continue;
        // inAny says whether any scene of the collection shows the source, inScene whether the
        // given scene does; with a null scene only sources shown nowhere are listed.
        bool inScene = false;
        bool inAny = false;
        for (const Scene &other : c.scenes)
            for (const SceneItem &item : other.items)
                if (item.sourceId == s.id) {
                    inAny = true;
                    // Compares addresses, so scene must point into c.scenes of this same
                    // collection.
                    inScene = inScene || &other == scene;
                }
        if (inScene || !inAny)
            list.append(sourceModel(s));
    }
    return list;
}

QString FakeSlobsServer::newId(const QString &prefix)
{
    // Prefix, then the first 8 hex digits of a random UUID, then a running counter, e.g. "scene_"
    // plus 8 digits plus "5"; the counter keeps ids distinct within one server.
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8) + QString::number(m_nextId++);
}

// The collection argument is unused. resourceId uses the Scene["id"] form that parseResource reads
// back into one id.
QJsonObject FakeSlobsServer::sceneModel(const Collection &, const Scene &scene) const
{
    return { { "id", scene.id }, { "name", scene.name },
        { "resourceId", QStringLiteral("Scene[\"%1\"]").arg(scene.id) } };
}

QJsonObject FakeSlobsServer::itemModel(const Collection &c, const Scene &scene, const SceneItem &item) const
{
    // The item's name comes from its source, or from a scene with that id when a scene is shown
    // inside another; checked after the sources, a scene match wins, and with no match the name is
    // empty.
    QString name;
    for (const Source &s : c.sources)
        if (s.id == item.sourceId)
            name = s.name;
    for (const Scene &s : c.scenes) // a scene shown inside another
        if (s.id == item.sourceId)
            name = s.name;
    // The resourceId holds scene id, item id and source id in that order; answer reads the first
    // two and does not check the third.
    return { { "sceneItemId", item.id }, { "sourceId", item.sourceId }, { "sceneId", scene.id }, { "name", name },
        { "visible", item.visible },
        { "resourceId", QStringLiteral("SceneItem[\"%1\",\"%2\",\"%3\"]").arg(scene.id, item.id, item.sourceId) } };
}

QJsonObject FakeSlobsServer::sourceModel(const Source &source) const
{
    // sourceId and id carry the same value.
    return { { "sourceId", source.id }, { "id", source.id }, { "name", source.name }, { "muted", source.muted },
        { "audio", source.audio }, { "resourceId", QStringLiteral("Source[\"%1\"]").arg(source.id) } };
}

// Test controls --------------------------------------------------------------------------

QString FakeSlobsServer::addCollection(const QString &name)
{
    // Collection ids have no prefix. collectionAdded is sent whether or not any collection is
    // active.
    Collection c;
    c.id = newId(QString());
    c.name = name;
    m_collections.append(c);
    emitEvent(
        QStringLiteral("SceneCollectionsService.collectionAdded"), QJsonObject { { "id", c.id }, { "name", name } });
    modelChanged();
    return c.id;
}

// Removing a collection deletes its file when a data folder is set. If the active collection was
// the last one, m_activeCollection keeps the removed id, findCollection returns null for it, and
// queries answer as if none were active.
bool FakeSlobsServer::removeCollection(const QString &id)
{
    for (int i = 0; i < m_collections.size(); ++i) {
        if (m_collections[i].id != id)
            continue;
        const QString name = m_collections[i].name;
        m_collections.removeAt(i);
        if (!m_dataFolder.isEmpty())
            QFile::remove(sceneCollectionsFolder() + '/' + id + QStringLiteral(".json"));
        emitEvent(QStringLiteral("SceneCollectionsService.collectionRemoved"),
            QJsonObject { { "id", id }, { "name", name } });
        // Falls back to the first remaining collection; switchCollection sends collectionSwitched
        // and sceneSwitched for it.
        if (m_activeCollection == id && !m_collections.isEmpty())
            switchCollection(m_collections.first().id);
        modelChanged();
        return true;
    }
    return false;
}

bool FakeSlobsServer::renameCollection(const QString &id, const QString &name)
{
    Collection *c = findCollection(id);
    if (!c)
        return false;
    c->name = name;
    emitEvent(
        QStringLiteral("SceneCollectionsService.collectionUpdated"), QJsonObject { { "id", id }, { "name", name } });
    modelChanged();
    return true;
}

bool FakeSlobsServer::switchCollection(const QString &id)
{
    Collection *c = findCollection(id);
    if (!c)
        return false;
    // collectionSwitched goes out before sceneSwitched, the latter only when the collection has an
    // active scene.
    m_activeCollection = id;
    emitEvent(QStringLiteral("SceneCollectionsService.collectionSwitched"),
        QJsonObject { { "id", id }, { "name", c->name } });
    if (const Scene *s = findScene(c, c->activeSceneId))
        emitEvent(QStringLiteral("ScenesService.sceneSwitched"), sceneModel(*c, *s));
    modelChanged();
    return true;
}

QString FakeSlobsServer::addScene(const QString &collectionId, const QString &name)
{
    Collection *c = findCollection(collectionId);
    if (!c)
        return QString();
    Scene s;
    s.id = newId(QStringLiteral("scene_"));
    s.name = name;
    c->scenes.append(s);
    // The first scene added to a collection becomes its active scene.
    if (c->activeSceneId.isEmpty())
        c->activeSceneId = s.id;
    // Scenes are sources too, and are reported as such.
    if (isActive(collectionId))
        emitEvent(QStringLiteral("SourcesService.sourceAdded"), QJsonObject { { "id", s.id }, { "name", name } });
    modelChanged();
    return s.id;
}

bool FakeSlobsServer::removeScene(const QString &collectionId, const QString &sceneId)
{
    Collection *c = findCollection(collectionId);
    if (!c)
        return false;
    for (int i = 0; i < c->scenes.size(); ++i) {
        if (c->scenes[i].id != sceneId)
            continue;
        const QString name = c->scenes[i].name;
        c->scenes.removeAt(i);
        // When the active scene is removed, the first remaining scene takes its place, or none; no
        // sceneSwitched event is sent for that change.
        if (c->activeSceneId == sceneId)
            c->activeSceneId = c->scenes.isEmpty() ? QString() : c->scenes.first().id;
        if (isActive(collectionId))
            emitEvent(
                QStringLiteral("SourcesService.sourceRemoved"), QJsonObject { { "id", sceneId }, { "name", name } });
        modelChanged();
        return true;
    }
    return false;
}

bool FakeSlobsServer::renameScene(const QString &collectionId, const QString &sceneId, const QString &name)
{
    Collection *c = findCollection(collectionId);
    // findScene returns null for a null collection, so this one check covers both an unknown
    // collection and an unknown scene.
    Scene *s = findScene(c, sceneId);
    if (!s)
        return false;
    s->name = name;
    // A scene rename is reported as a source update, with muted fixed at false.
    if (isActive(collectionId))
        emitEvent(QStringLiteral("SourcesService.sourceUpdated"),
            QJsonObject { { "id", sceneId }, { "sourceId", sceneId }, { "name", name }, { "muted", false } });
    modelChanged();
    return true;
}

bool FakeSlobsServer::switchScene(const QString &collectionId, const QString &sceneId)
{
    Collection *c = findCollection(collectionId);
    Scene *s = findScene(c, sceneId);
    if (!s)
        return false;
    // The active scene is stored even for an inactive collection, and switchCollection reports it
    // when that collection becomes active.
    c->activeSceneId = sceneId;
    if (isActive(collectionId))
        emitEvent(QStringLiteral("ScenesService.sceneSwitched"), sceneModel(*c, *s));
    modelChanged();
    return true;
}

QString FakeSlobsServer::addSource(
    const QString &collectionId, const QString &name, const QString &kindPrefix, bool audio)
{
    Collection *c = findCollection(collectionId);
    if (!c)
        return QString();
    Source s;
    // kindPrefix starts the id, e.g. "wasapi_input_capture_" followed by 8 hex digits and the
    // counter.
    s.id = newId(kindPrefix);
    s.name = name;
    s.audio = audio;
    c->sources.append(s);
    if (isActive(collectionId))
        emitEvent(QStringLiteral("SourcesService.sourceAdded"), sourceModel(s));
    modelChanged();
    return s.id;
}

bool FakeSlobsServer::removeSource(const QString &collectionId, const QString &sourceId)
{
    Collection *c = findCollection(collectionId);
    if (!c)
        return false;
    for (int i = 0; i < c->sources.size(); ++i) {
        if (c->sources[i].id != sourceId)
            continue;
        // Every item showing the source is removed from every scene of the collection, each with
        // its own itemRemoved event sent before sourceRemoved.
        const Source gone = c->sources.takeAt(i);
        // Walking each item list backwards keeps takeAt from skipping the element that moves into
        // the freed index.
        for (Scene &scene : c->scenes)
            for (int k = scene.items.size() - 1; k >= 0; --k)
                if (scene.items[k].sourceId == sourceId) {
                    const SceneItem item = scene.items.takeAt(k);
                    if (isActive(collectionId))
                        emitEvent(QStringLiteral("ScenesService.itemRemoved"),
                            QJsonObject {
                                { "sceneItemId", item.id }, { "sourceId", sourceId }, { "sceneId", scene.id } });
                }
        if (isActive(collectionId))
            emitEvent(QStringLiteral("SourcesService.sourceRemoved"), sourceModel(gone));
        modelChanged();
        return true;
    }
    return false;
}

bool FakeSlobsServer::renameSource(const QString &collectionId, const QString &sourceId, const QString &name)
{
    Source *s = findSource(findCollection(collectionId), sourceId);
    if (!s)
        return false;
    s->name = name;
    if (isActive(collectionId))
        emitEvent(QStringLiteral("SourcesService.sourceUpdated"), sourceModel(*s));
    modelChanged();
    return true;
}

bool FakeSlobsServer::setMuted(const QString &collectionId, const QString &sourceId, bool muted)
{
    Source *s = findSource(findCollection(collectionId), sourceId);
    if (!s)
        return false;
    s->muted = muted;
    if (isActive(collectionId))
        emitEvent(QStringLiteral("SourcesService.sourceUpdated"), sourceModel(*s));
    modelChanged();
    return true;
}

QString FakeSlobsServer::addItem(const QString &collectionId, const QString &sceneId, const QString &sourceId)
{
    Collection *c = findCollection(collectionId);
    Scene *s = findScene(c, sceneId);
    if (!s)
        return QString();
    SceneItem item;
    // Item ids have no prefix. The source id is not checked against the collection.
    item.id = newId(QString());
    item.sourceId = sourceId;
    s->items.append(item);
    if (isActive(collectionId))
        emitEvent(QStringLiteral("ScenesService.itemAdded"), itemModel(*c, *s, item));
    modelChanged();
    return item.id;
}

bool FakeSlobsServer::removeItem(const QString &collectionId, const QString &sceneId, const QString &itemId)
{
    Collection *c = findCollection(collectionId);
    Scene *s = findScene(c, sceneId);
    if (!s)
        return false;
    for (int i = 0; i < s->items.size(); ++i) {
        if (s->items[i].id != itemId)
            continue;
        const SceneItem item = s->items.takeAt(i);
        // The removed copy is used to build the event's item model; s still points into the
        // collection.
        if (isActive(collectionId))
            emitEvent(QStringLiteral("ScenesService.itemRemoved"), itemModel(*c, *s, item));
        modelChanged();
        return true;
    }
    return false;
}

bool FakeSlobsServer::setItemVisible(
    const QString &collectionId, const QString &sceneId, const QString &itemId, bool visible)
{
    Collection *c = findCollection(collectionId);
    Scene *s = findScene(c, sceneId);
    if (!s)
        return false;
    for (SceneItem &item : s->items) {
        if (item.id != itemId)
            continue;
        item.visible = visible;
        if (isActive(collectionId))
            emitEvent(QStringLiteral("ScenesService.itemUpdated"), itemModel(*c, *s, item));
        modelChanged();
        return true;
    }
    return false;
}

// Sets the status at once with a single event and no transition states; the stdin "record" command
// uses this.
void FakeSlobsServer::setRecordingStatus(const QString &status)
{
    m_recordingStatus = status;
    emitEvent(QStringLiteral("StreamingService.recordingStatusChange"), status);
}

void FakeSlobsServer::setStreamingStatus(const QString &status)
{
    m_streamingStatus = status;
    emitEvent(QStringLiteral("StreamingService.streamingStatusChange"), status);
}

void FakeSlobsServer::toggleRecording()
{
    // After the answer: the transition, then the settled state.
    const bool start = m_recordingStatus == QLatin1String("offline");
    // Nested zero-length timers put the reply line first, then "starting" or "stopping", then
    // "recording" or "offline", each in its own turn of the event loop. The direction is fixed
    // when the call is made.
    QTimer::singleShot(0, this, [this, start] {
        setRecordingStatus(start ? QStringLiteral("starting") : QStringLiteral("stopping"));
        QTimer::singleShot(0, this,
            [this, start] { setRecordingStatus(start ? QStringLiteral("recording") : QStringLiteral("offline")); });
    });
}

// Works like toggleRecording but the stop transition is "ending". Once the status settles, the
// promise uuid given in the reply is resolved with null data, if the client's connection still
// exists.
void FakeSlobsServer::toggleStreaming(Client *client, const QString &uuid)
{
    const bool start = m_streamingStatus == QLatin1String("offline");
    QTimer::singleShot(0, this, [this, start, client, uuid] {
        setStreamingStatus(start ? QStringLiteral("starting") : QStringLiteral("ending"));
        QTimer::singleShot(0, this, [this, start, client, uuid] {
            setStreamingStatus(start ? QStringLiteral("live") : QStringLiteral("offline"));
            if (isOpen(client))
                emitPromise(client, uuid, QJsonValue());
        });
    });
}

// Files ----------------------------------------------------------------------------------

void FakeSlobsServer::setHoldFiles(bool hold)
{
    // Releasing the hold writes once, capturing every change made while held.
    m_holdFiles = hold;
    if (!hold)
        writeFiles();
}

void FakeSlobsServer::modelChanged()
{
    // Every model change ends here; while held, the files wait for setHoldFiles(false) or the end
    // of loadDefaultModel.
    if (!m_holdFiles)
        writeFiles();
}

void FakeSlobsServer::writeFiles()
{
    const QString folder = sceneCollectionsFolder();
    // Writing is skipped without a data folder or when the folder cannot be created.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    // One <id>.json per collection, with sources and scenes each wrapped as {"items": [...]}.
    // Audio sources get audioMixers 255 and others have no such key. Collection names and active
    // scenes are not stored.
    for (const Collection &c : qAsConst(m_collections)) {
        QJsonArray sources;
        for (const Source &s : c.sources) {
            QJsonObject o { { "id", s.id }, { "name", s.name }, { "muted", s.muted } };
            if (s.audio)
                o.insert(QStringLiteral("audioMixers"), 255);
            sources.append(o);
        }
        QJsonArray scenes;
        for (const Scene &s : c.scenes) {
            QJsonArray items;
            for (const SceneItem &i : s.items)
                items.append(QJsonObject { { "id", i.id }, { "sourceId", i.sourceId }, { "visible", i.visible } });
            scenes.append(QJsonObject {
                { "id", s.id }, { "name", s.name }, { "sceneItems", QJsonObject { { "items", items } } } });
        }
        const QJsonObject root { { "sources", QJsonObject { { "items", sources } } },
            { "scenes", QJsonObject { { "items", scenes } } } };
        // QSaveFile replaces the old file only on commit, so a failed write leaves the previous
        // file in place.
        QSaveFile file(folder + '/' + c.id + QStringLiteral(".json"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
            file.commit();
        }
    }
}

// Clients --------------------------------------------------------------------------------

void FakeSlobsServer::onNewConnection()
{
    // Accepts every pending connection in one call. The socket is parented to this object and
    // deleted after it disconnects, which nulls the Client's QPointer while the record stays in
    // m_clients.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *client = new Client;
        client->socket = socket;
        socket->setParent(this);
        // Answers and events leave at once, not held back for the client's acknowledgement.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_clients.append(client);
        // The raw client pointer is captured; onReadyRead checks the socket before using it.
        connect(socket, &QTcpSocket::readyRead, this, [this, client] { onReadyRead(client); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        emit clientConnected();
    }
}

void FakeSlobsServer::onNewWebSocket()
{
    // Connections on any path but kWebSocketPath are closed with the policy-violation code and
    // deleted without getting a client record.
    while (QWebSocket *socket = m_webSocketServer.nextPendingConnection()) {
        socket->setParent(this);
        if (socket->requestUrl().path() != QLatin1String(kWebSocketPath)) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Not found"));
            socket->deleteLater();
            continue;
        }
        auto *client = new Client;
        client->webSocket = socket;
        // Applies the same size limit as a TCP line.
        socket->setMaxAllowedIncomingMessageSize(kMaxLineBytes);
        m_clients.append(client);
        // One request per message, as a line is on the other side.
        connect(socket, &QWebSocket::textMessageReceived, this, [this, client](const QString &message) {
            const QByteArray bytes = message.toUtf8();
            // Storing each message with a newline makes receivedBytes read the same for both
            // transports.
            client->received += bytes + '\n';
            handleLine(client, bytes);
        });
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        emit clientConnected();
    }
}

void FakeSlobsServer::onReadyRead(Client *client)
{
    if (!client->socket)
        return;
    // Every byte is recorded in received before parsing; complete lines are handled in arrival
    // order and a trailing partial line waits in buffer.
    const QByteArray bytes = client->socket->readAll();
    client->received += bytes;
    client->buffer += bytes;
    int end;
    // The socket is checked on every pass so handling stops if the connection was destroyed while
    // a line was being handled.
    while (client->socket && (end = client->buffer.indexOf('\n')) >= 0) {
        const QByteArray line = client->buffer.left(end);
        client->buffer.remove(0, end + 1);
        handleLine(client, line);
    }
    // Only the unterminated remainder is measured: once it exceeds 1,048,576 bytes, it is
    // discarded and the connection aborted.
    if (client->socket && client->buffer.size() > kMaxLineBytes) {
        client->buffer.clear();
        client->socket->abort();
    }
}

void FakeSlobsServer::handleLine(Client *client, const QByteArray &line)
{
    // Blank lines get no reply at all.
    if (line.trimmed().isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    // An unparseable line or a non-object gets -32600 with a null id, since no id can be read.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        writeLine(client,
            { { "jsonrpc", "2.0" }, { "id", QJsonValue() }, { "error", errorObject(-32600, "Invalid Request") } });
        return;
    }
    const QJsonObject request = doc.object();
    emit requestReceived(request);
    const QJsonValue id = request.value(QStringLiteral("id"));
    const QString resource
        = request.value(QStringLiteral("params")).toObject().value(QStringLiteral("resource")).toString();
    // Missing or falsy id, or an empty resource, gives -32602; the id is echoed as given, and only
    // an absent id becomes null.
    if (!isTruthy(id) || resource.isEmpty()) {
        writeLine(client,
            { { "jsonrpc", "2.0" }, { "id", id.isUndefined() ? QJsonValue() : id },
                { "error", errorObject(-32602, "Invalid params") } });
        return;
    }
    // A WebSocket client must succeed with auth before anything else is answered. Only the method
    // name is checked here; answer then requires the TcpServerService class for auth.
    if (client->webSocket && !client->authorised
        && request.value(QStringLiteral("method")).toString() != QLatin1String("auth")) {
        writeLine(
            client, { { "jsonrpc", "2.0" }, { "id", id }, { "error", errorObject(-32600, "Authorization required") } });
        return;
    }
    // m_busyAnswers counts down: with 2, the next two valid requests from any client get -32000
    // and are not carried out.
    if (m_busyAnswers > 0) {
        --m_busyAnswers;
        writeLine(
            client, { { "jsonrpc", "2.0" }, { "id", id }, { "error", errorObject(-32000, "API server is busy") } });
        return;
    }
    bool handled = false;
    // answer sets handled, and exactly one of result or error is copied; ok(QJsonValue()) leaves a
    // null result.
    const QJsonObject reply = answer(client, request, &handled);
    QJsonObject line2 { { "jsonrpc", "2.0" }, { "id", id } };
    if (handled)
        line2.insert(QStringLiteral("result"), reply.value(QStringLiteral("result")));
    else
        line2.insert(QStringLiteral("error"), reply.value(QStringLiteral("error")));
    writeLine(client, line2);
    // A second, identical reply with the same id is sent when m_repeatAnswers is set.
    if (m_repeatAnswers)
        writeLine(client, line2);
}

QJsonObject FakeSlobsServer::answer(Client *client, const QJsonObject &request, bool *handled)
{
    const QString method = request.value(QStringLiteral("method")).toString();
    const QJsonObject params = request.value(QStringLiteral("params")).toObject();
    const QJsonArray args = params.value(QStringLiteral("args")).toArray();
    QString className;
    QStringList ids;
    // Both helpers set *handled as they build the reply, so every return path records success or
    // failure.
    auto fail = [handled](int code, const QString &message) {
        *handled = false;
        return QJsonObject { { "error", errorObject(code, message) } };
    };
    auto ok = [handled](const QJsonValue &result) {
        *handled = true;
        return QJsonObject { { "result", result } };
    };
    if (!parseResource(params.value(QStringLiteral("resource")).toString(), &className, &ids))
        return fail(-32602, QStringLiteral("Invalid resource"));

    // An event name called on its service subscribes this client.
    if (ids.isEmpty() && serviceEvents().value(className).contains(method)) {
        // Only service names without ids subscribe: calling "sceneSwitched" on ScenesService
        // stores "ScenesService.sceneSwitched", the string emitEvent matches. A repeated
        // subscription adds nothing to the set.
        const QString resourceId = className + '.' + method;
        client->subscriptions.insert(resourceId);
        return ok(QJsonObject { { "_type", "SUBSCRIPTION" }, { "resourceId", resourceId }, { "emitter", "STREAM" } });
    }

    // Read once per request; null when no collection is active, and each branch below handles
    // that.
    Collection *active = findCollection(m_activeCollection);
    if (className == QLatin1String(kTcpServer) && method == QLatin1String("auth")) {
        // A missing argument reads as an empty string and fails, and an empty m_token rejects
        // every token. A TCP client can also call auth, but TCP requests never check the flag.
        if (m_token.isEmpty() || args.at(0).toString() != m_token)
            return fail(-32600, QStringLiteral("Invalid token"));
        client->authorised = true;
        return ok(true);
    }
    if (className == QLatin1String(kStreaming)) {
        if (method == QLatin1String("getModel"))
            return ok(
                QJsonObject { { "recordingStatus", m_recordingStatus }, { "streamingStatus", m_streamingStatus } });
        // Answers null at once; the status changes follow later as events.
        if (method == QLatin1String("toggleRecording")) {
            toggleRecording();
            return ok(QJsonValue());
        }
        // The reply is a PROMISE subscription named by a fresh uuid; toggleStreaming later sends
        // an EVENT with that uuid as resourceId.
        if (method == QLatin1String("toggleStreaming")) {
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            toggleStreaming(client, uuid);
            return ok(QJsonObject { { "_type", "SUBSCRIPTION" }, { "resourceId", uuid }, { "emitter", "PROMISE" } });
        }
    } else if (className == QLatin1String(kCollections)) {
        if (method == QLatin1String("collections")) {
            QJsonArray list;
            for (const Collection &c : qAsConst(m_collections))
                list.append(QJsonObject { { "id", c.id }, { "name", c.name } });
            return ok(list);
        }
        if (method == QLatin1String("activeCollection")) {
            if (!active)
                return ok(QJsonValue());
            return ok(QJsonObject { { "id", active->id }, { "name", active->name } });
        }
        // The id is validated at once but the switch happens on the next event loop turn, so the
        // reply goes out before collectionSwitched and before the promise resolves.
        if (method == QLatin1String("load")) {
            const QString id = args.at(0).toString();
            if (!collection(id))
                return fail(-32602, QStringLiteral("Scene collection not found"));
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            QTimer::singleShot(0, this, [this, id, client, uuid] {
                switchCollection(id);
                if (isOpen(client))
                    emitPromise(client, uuid, QJsonValue());
            });
            return ok(QJsonObject { { "_type", "SUBSCRIPTION" }, { "resourceId", uuid }, { "emitter", "PROMISE" } });
        }
    } else if (className == QLatin1String(kScenes)) {
        if (method == QLatin1String("activeSceneId")) // a property, read like a method
            return ok(active ? QJsonValue(active->activeSceneId) : QJsonValue());
        if (method == QLatin1String("activeScene")) {
            const Scene *s = active ? findScene(active, active->activeSceneId) : nullptr;
            return ok(s ? QJsonValue(sceneModel(*active, *s)) : QJsonValue());
        }
        // An unknown scene or no active collection answers false rather than an error.
        if (method == QLatin1String("makeSceneActive")) {
            const QString id = args.at(0).toString();
            if (!active || !findScene(active, id))
                return ok(false);
            switchScene(active->id, id);
            return ok(true);
        }
        if (method == QLatin1String("getScenes")) {
            QJsonArray list;
            if (active)
                for (const Scene &s : active->scenes) {
                    QJsonObject model = sceneModel(*active, s);
                    model.insert(QStringLiteral("nodes"), sceneNodes(*active, s));
                    list.append(model);
                }
            return ok(list);
        }
    } else if (className == QLatin1String("Scene") && ids.size() == 1) {
        // Scenes are looked up only in the active collection, so an id from another collection, or
        // no active collection, gives "Scene not found".
        const Scene *s = findScene(active, ids[0]);
        if (!s)
            return fail(-32602, QStringLiteral("Scene not found"));
        if (method == QLatin1String("getItems")) {
            QJsonArray list;
            for (const SceneItem &i : s->items)
                list.append(itemModel(*active, *s, i));
            return ok(list);
        }
        if (method == QLatin1String("getModel"))
            return ok(sceneModel(*active, *s));
        if (method == QLatin1String("getItem")) {
            // The item id comes from the first argument; an unknown id answers null rather than an
            // error.
            for (const SceneItem &i : s->items)
                if (i.id == args.at(0).toString())
                    return ok(itemModel(*active, *s, i));
            return ok(QJsonValue());
        }
    } else if (className == QLatin1String("SceneItem") && ids.size() == 3) {
        Scene *s = findScene(active, ids[0]);
        SceneItem *item = nullptr;
        // The item is found by ids[1] alone; the source id in ids[2] is not compared.
        if (s)
            for (SceneItem &i : s->items)
                if (i.id == ids[1])
                    item = &i;
        if (!item)
            return fail(-32602, QStringLiteral("Scene item not found"));
        if (method == QLatin1String("getModel"))
            return ok(itemModel(*active, *s, *item));
        if (method == QLatin1String("setVisibility")) {
            // toBool reads only JSON booleans; a numeric argument such as 1 counts as false.
            // setItemVisible looks the item up again and sends itemUpdated.
            setItemVisible(active->id, s->id, item->id, args.at(0).toBool());
            return ok(QJsonValue());
        }
    } else if (className == QLatin1String("AudioSource") && ids.size() == 1) {
        // A source that exists but is not audio fails the same way as an unknown id.
        const Source *s = findSource(active, ids[0]);
        if (!s || !s->audio)
            return fail(-32602, QStringLiteral("Audio source not found"));
        if (method == QLatin1String("getModel"))
            return ok(sourceModel(*s));
        if (method == QLatin1String("setMuted")) {
            setMuted(active->id, s->id, args.at(0).toBool());
            return ok(QJsonValue());
        }
    } else if (className == QLatin1String(kAudio)) {
        if (method == QLatin1String("getSources")) {
            QJsonArray list;
            if (active)
                for (const Source &s : active->sources)
                    if (s.audio)
                        list.append(sourceModel(s));
            return ok(list);
        }
        // With no active scene, audioSourcesOfScene receives null and lists only sources shown in
        // no scene.
        if (method == QLatin1String("getSourcesForCurrentScene"))
            return ok(active ? audioSourcesOfScene(*active, findScene(active, active->activeSceneId)) : QJsonArray());
    } else if (className == QLatin1String(kSources)) {
        if (method == QLatin1String("getSources")) {
            QJsonArray list;
            if (active)
                for (const Source &s : active->sources)
                    list.append(sourceModel(s));
            return ok(list);
        }
        if (method == QLatin1String("getSource")) {
            const Source *s = findSource(active, args.at(0).toString());
            return ok(s ? QJsonValue(sourceModel(*s)) : QJsonValue());
        }
    }
    // Everything unmatched ends here, including known classes with an unknown method and Scene or
    // SceneItem resources with the wrong number of ids.
    return fail(-32601, QStringLiteral("Method not found: %1 on %2").arg(method, className));
}

void FakeSlobsServer::emitEvent(const QString &resourceId, const QJsonValue &data)
{
    // Events are results with a null id, marked _type EVENT with a STREAM emitter.
    const QJsonObject line { { "jsonrpc", "2.0" }, { "id", QJsonValue() },
        { "result",
            QJsonObject {
                { "_type", "EVENT" }, { "emitter", "STREAM" }, { "resourceId", resourceId }, { "data", data } } } };
    // Only open clients that subscribed to exactly this resourceId receive it.
    for (Client *client : qAsConst(m_clients))
        if (isOpen(client) && client->subscriptions.contains(resourceId))
            writeLine(client, line);
}

void FakeSlobsServer::emitPromise(Client *client, const QString &uuid, const QJsonValue &data)
{
    // Resolves one client's promise directly, without any subscription check.
    writeLine(client,
        { { "jsonrpc", "2.0" }, { "id", QJsonValue() },
            { "result",
                QJsonObject {
                    { "_type", "EVENT" }, { "emitter", "PROMISE" }, { "resourceId", uuid }, { "data", data } } } });
}

void FakeSlobsServer::sendEvent(const QString &resourceId, const QJsonValue &data, bool subscribersOnly)
{
    // With subscribersOnly false the event goes to every open client, subscribed or not.
    if (subscribersOnly) {
        emitEvent(resourceId, data);
        return;
    }
    const QJsonObject line { { "jsonrpc", "2.0" }, { "id", QJsonValue() },
        { "result",
            QJsonObject {
                { "_type", "EVENT" }, { "emitter", "STREAM" }, { "resourceId", resourceId }, { "data", data } } } };
    for (Client *client : qAsConst(m_clients))
        if (isOpen(client))
            writeLine(client, line);
}

void FakeSlobsServer::sendAnswer(int id, const QJsonValue &result)
{
    // Sends an unsolicited answer with the chosen id to every open client.
    for (Client *client : qAsConst(m_clients))
        if (isOpen(client))
            writeLine(client, { { "jsonrpc", "2.0" }, { "id", id }, { "result", result } });
}

void FakeSlobsServer::sendRaw(const QByteArray &bytes)
{
    // Raw bytes skip JSON encoding but still pass through writeBytes, so the TCP batching and
    // splitting rules apply to them.
    for (Client *client : qAsConst(m_clients))
        if (isOpen(client))
            writeBytes(client, bytes);
}

void FakeSlobsServer::writeLine(Client *client, const QJsonObject &object)
{
    // Compact JSON has no newlines inside, so each object leaves as exactly one line.
    writeBytes(client, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void FakeSlobsServer::writeBytes(Client *client, const QByteArray &bytes)
{
    // A WebSocket client gets one text message per call, with one trailing newline removed;
    // several lines written together arrive as one message, and batching and splitting are
    // skipped.
    if (client->webSocket) {
        // A message per line; the splitting and batching knobs are about the line stream.
        client->sentLines += bytes.count('\n');
        client->webSocket->sendTextMessage(QString::fromUtf8(bytes.endsWith('\n') ? bytes.chopped(1) : bytes));
        return;
    }
    if (!client->socket || !client->socket->isOpen())
        return; // dropped
    // Counted before batching or splitting, so sentLines counts lines handed over, not lines
    // already on the wire.
    client->sentLines += bytes.count('\n');
    // While a batch is open, writes to any TCP client are collected; the last one triggers
    // flushBatch. Batched writes bypass the delayed-half handling below.
    if (m_batchLines > 0) {
        m_batch.append({ client->socket, bytes });
        if (--m_batchLines == 0)
            flushBatch();
        return;
    }
    // While a split line's second half is pending, later writes queue behind it so the peer still
    // reads them in order.
    if (!client->delayed.isEmpty()) {
        client->delayed += bytes; // behind the half line still to go, in order
        return;
    }
    // Example: a 11-byte line sends 5 bytes now and the other 6 about 50 ms later. Lines of one
    // byte are never split.
    if (m_splitLines && bytes.size() > 1) {
        // The second half leaves later, so the peer reads the line in two pieces.
        const int half = bytes.size() / 2;
        client->socket->write(bytes.left(half));
        client->socket->flush();
        client->delayed = bytes.mid(half);
        // The QPointer lets the timer skip writing if the socket is gone; delayed is cleared in
        // either case.
        QPointer<QTcpSocket> socket = client->socket;
        QTimer::singleShot(50, this, [client, socket] {
            if (socket)
                socket->write(client->delayed);
            client->delayed.clear();
        });
        return;
    }
    client->socket->write(bytes);
}

void FakeSlobsServer::batchNextLines(int count)
{
    // Starting a batch discards entries not yet flushed; a count of 0 turns batching off.
    m_batchLines = count;
    m_batch.clear();
}

void FakeSlobsServer::flushBatch()
{
    // order keeps each socket's first appearance, and entries whose socket was destroyed are
    // skipped; each remaining socket gets one write of its lines joined in order, so the peer may
    // read several lines in one read.
    QList<QPointer<QTcpSocket>> order;
    QHash<QTcpSocket *, QByteArray> joined;
    for (const auto &entry : qAsConst(m_batch)) {
        if (!entry.first)
            continue;
        if (!joined.contains(entry.first))
            order.append(entry.first);
        joined[entry.first] += entry.second;
    }
    m_batch.clear();
    for (const QPointer<QTcpSocket> &socket : qAsConst(order))
        if (socket)
            socket->write(joined.value(socket));
}

void FakeSlobsServer::dropClients()
{
    // Connections are aborted but the records stay in m_clients until forgetReceived.
    for (Client *client : qAsConst(m_clients)) {
        if (client->socket)
            client->socket->abort();
        if (client->webSocket)
            client->webSocket->abort();
    }
}

void FakeSlobsServer::stopListening()
{
    // Only the TCP listener is closed; the WebSocket listener and existing connections stay open.
    m_server.close();
}

bool FakeSlobsServer::listenAgain()
{
    // Rebinds to the port first obtained, so a port chosen by the system is kept; already
    // listening counts as success.
    return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, m_port);
}

int FakeSlobsServer::clientCount() const
{
    return m_clients.size();
}

int FakeSlobsServer::sentLines(int client) const
{
    // Indexes follow connection order and include closed clients not yet forgotten; an index out
    // of range gives 0.
    return client >= 0 && client < m_clients.size() ? m_clients.at(client)->sentLines : 0;
}

QByteArray FakeSlobsServer::receivedBytes(int client) const
{
    return client >= 0 && client < m_clients.size() ? m_clients[client]->received : QByteArray();
}

void FakeSlobsServer::forgetReceived()
{
    // Clears every client's received bytes and frees closed clients, which shifts the indexes used
    // by sentLines, receivedBytes and subscriptions.
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        Client *client = *it;
        client->received.clear();
        if (isOpen(client)) {
            ++it;
            continue;
        }
        delete client;
        it = m_clients.erase(it);
    }
}

QSet<QString> FakeSlobsServer::subscriptions(int client) const
{
    return client >= 0 && client < m_clients.size() ? m_clients[client]->subscriptions : QSet<QString>();
}

} // namespace KdEmu
