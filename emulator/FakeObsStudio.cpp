/*
 * Emulates OBS Studio speaking obs-websocket 4.x on top of FakeWebSocketPeer. Each text frame goes
 * to handleText, which checks its shape and the sign-in, lets answer build the reply and collect
 * its events, sends the reply, then broadcasts those events and any deferred ones waiting for that
 * request type. The scene model (collections, scenes, items, sources, global audio) lives in
 * m_model. The public mutators change it through runOnPeerThread, broadcast the matching events
 * and, when a scene folder is set, rewrite one JSON file per collection. Sign-in state is kept per
 * connection in Session records, and every record is reset whenever the password changes.
 */
#include "FakeObsStudio.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimer>

namespace {
// Source kinds the fake knows, with their capabilities (audio, video).
struct KindCaps {
    // Type id reported as typeId and displayName by GetSourceTypesList.
    const char *kind;
    bool audio;
    bool video;
};
// Fixed catalogue returned by GetSourceTypesList; the audio and video flags become hasAudio and
// hasVideo in each entry's caps.
constexpr KindCaps kKinds[] = {
    { "scene", false, true },
    { "group", false, true },
    { "image_source", false, true },
    { "color_source_v3", false, true },
    { "text_ft2_source_v2", false, true },
    { "xshm_input", false, true },
    { "v4l2_input", false, true },
    { "ffmpeg_source", true, true },
    { "browser_source", true, true },
    { "pulse_input_capture", true, false },
    { "pulse_output_capture", true, false },
    { "wasapi_input_capture", true, false },
    { "wasapi_output_capture", true, false },
};

// Serialises the object as indented UTF-8 JSON text; every reply, event and error frame this fake
// sends goes through here.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// Hashes the UTF-8 bytes with SHA-256 and returns the 44-character Base64 text, the building block
// of the obs-websocket 4.x secret and auth strings.
QString base64Sha256(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toBase64());
}

// Request types answered even when a password is set and the session has not signed in, so a
// client can learn that it must sign in and then do so.
const QSet<QString> &openRequests()
{
    static const QSet<QString> kOpen { QStringLiteral("GetVersion"), QStringLiteral("GetAuthRequired"),
        QStringLiteral("Authenticate") };
    return kOpen;
}
} // namespace

// The stream-status timer is created here but only started by StartStopStreaming, and it ticks at
// m_streamStatusInterval.
FakeObsStudio::FakeObsStudio(QObject *parent)
    : FakeWebSocketPeer(QStringLiteral("fake-obs"), parent)
{
    m_streamStatus = new QTimer(this);
    connect(m_streamStatus, &QTimer::timeout, this, [this] {
        // The timer stops itself once streaming is off, so a stop made any other way still ends
        // the StreamStatus events at the next tick.
        if (!m_model.streaming) {
            m_streamStatus->stop();
            return;
        }
        // Fixed sample figures; only the recording flag follows the model.
        QJsonObject status { { "streaming", true }, { "recording", m_model.recording }, { "recording-paused", false },
            { "preview-only", false }, { "bytes-per-sec", 250000 }, { "kbits-per-sec", 2000 }, { "strain", 0.0 },
            { "total-stream-time", 2 }, { "num-total-frames", 120 }, { "num-dropped-frames", 0 }, { "fps", 60.0 } };
        sendEvent(QStringLiteral("StreamStatus"), status);
    });
}

FakeObsStudio::~FakeObsStudio()
{
    stopThread();
}

void FakeObsStudio::setPassword(const QString &password)
{
    // A new password also draws a new salt, and every open session loses its sign-in, so clients
    // must fetch a fresh challenge and authenticate again.
    runOnPeerThread([&] {
        m_password = password;
        m_salt = newRandom();
        for (Session &session : m_sessions)
            session.authenticated = false;
    });
}

void FakeObsStudio::setFixedSaltAndChallenge(const QString &salt, const QString &challenge)
{
    // Fixed values take precedence over the random salt and the per-request challenge, which lets
    // a test precompute the expected auth string; an empty value restores the random one.
    runOnPeerThread([&] {
        m_fixedSalt = salt;
        m_fixedChallenge = challenge;
    });
}

// obs-websocket 4.x secret: Base64 of SHA-256 over password followed by salt.
QString FakeObsStudio::secretFor(const QString &password, const QString &salt)
{
    return base64Sha256(password + salt);
}

// The auth string a client must send: Base64 of SHA-256 over the secret followed by the session's
// challenge.
QString FakeObsStudio::authFor(const QString &secret, const QString &challenge)
{
    return base64Sha256(secret + challenge);
}

void FakeObsStudio::setModel(const Model &model)
{
    runOnPeerThread([&] {
        // Replacing the model rewrites the files at once, ignoring the file delay.
        m_model = model;
        writeFilesNow();
    });
}

FakeObsStudio::Model FakeObsStudio::model() const
{
    Model out;
    // Read through runOnPeerThread so the copy matches what request handling sees.
    runOnPeerThread([&] { out = m_model; });
    return out;
}

// Two collections for demos. Live Show starts current on Intro, and one of its sources, Unused
// Clip, appears in no scene. Talk-Set (2) has a name with punctuation, which exercises
// fileBaseName.
FakeObsStudio::Model FakeObsStudio::demoModel()
{
    Model model;
    Collection live;
    live.name = QStringLiteral("Live Show");
    live.sources = { { QStringLiteral("Camera"), QStringLiteral("v4l2_input"), false },
        { QStringLiteral("Logo"), QStringLiteral("image_source"), false },
        { QStringLiteral("Music"), QStringLiteral("ffmpeg_source"), false },
        { QStringLiteral("Caption"), QStringLiteral("text_ft2_source_v2"), false },
        { QStringLiteral("Unused Clip"), QStringLiteral("ffmpeg_source"), true } };
    live.scenes
        = { { QStringLiteral("Intro"), { { QStringLiteral("Logo"), true }, { QStringLiteral("Music"), true } } },
              { QStringLiteral("Main"), { { QStringLiteral("Camera"), true }, { QStringLiteral("Caption"), false } } },
              { QStringLiteral("Outro"), { { QStringLiteral("Logo"), false } } } };
    live.globalAudio.insert(QStringLiteral("DesktopAudioDevice1"),
        { QStringLiteral("Desktop Audio"), QStringLiteral("pulse_output_capture"), false });
    live.globalAudio.insert(
        QStringLiteral("AuxAudioDevice1"), { QStringLiteral("Mic/Aux"), QStringLiteral("pulse_input_capture"), true });
    Collection talk;
    talk.name = QStringLiteral("Talk-Set (2)");
    talk.sources = { { QStringLiteral("Guest Cam"), QStringLiteral("v4l2_input"), false },
        { QStringLiteral("Jingle"), QStringLiteral("ffmpeg_source"), false } };
    talk.scenes = { { QStringLiteral("Studio"),
        { { QStringLiteral("Guest Cam"), true }, { QStringLiteral("Jingle"), false } } } };
    talk.globalAudio.insert(QStringLiteral("DesktopAudioDevice1"),
        { QStringLiteral("Desktop Audio"), QStringLiteral("pulse_output_capture"), false });
    model.collections = { live, talk };
    model.currentCollection = live.name;
    model.currentScene = QStringLiteral("Intro");
    return model;
}

void FakeObsStudio::setSceneFolder(const QString &folder)
{
    runOnPeerThread([&] {
        m_sceneFolder = folder;
        writeFilesNow();
    });
}

void FakeObsStudio::setFileDelay(int milliseconds)
{
    // Read by writeFilesLater: negative skips writes after changes, zero writes at once, positive
    // waits that many milliseconds.
    runOnPeerThread([&] { m_fileDelay = milliseconds; });
}

QString FakeObsStudio::fileBaseName(const QString &collection)
{
    // OBS Studio's own rule for the file of a collection: no spaces, no punctuation.
    QString name = collection;
    // Example: "Talk-Set (2)" becomes "Talk-Set_(2)", then "TalkSet_(2)", then "TalkSet_2" once
    // the brackets go; underscores survive.
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name.remove(QLatin1Char('-'));
    for (QChar c : QStringLiteral("`~!@#$%^&*()=+[]{}\\|;:'\",.<>/?"))
        name.remove(c);
    // A name made only of removed characters still yields a usable file name.
    return name.isEmpty() ? QStringLiteral("characters_only") : name;
}

void FakeObsStudio::setStreamStatusInterval(int milliseconds)
{
    runOnPeerThread([&] {
        m_streamStatusInterval = milliseconds;
        // A running timer restarts at the new period; a stopped one keeps the value for its next
        // start.
        if (m_streamStatus->isActive())
            m_streamStatus->start(milliseconds);
    });
}

void FakeObsStudio::sendEvent(const QString &updateType, const QJsonObject &fields)
{
    runOnPeerThread([&] {
        // Extra fields come first, so a caller's update-type key is overwritten by updateType.
        QJsonObject event = fields;
        event.insert(QStringLiteral("update-type"), updateType);
        broadcastEvent(event);
    });
}

void FakeObsStudio::sendEventAfterAnswer(
    const QString &requestType, const QString &updateType, const QJsonObject &fields)
{
    runOnPeerThread([&] {
        QJsonObject event = fields;
        event.insert(QStringLiteral("update-type"), updateType);
        // Queued until handleText next answers requestType without error, and sent right after
        // that reply.
        m_deferred.append({ requestType, event });
    });
}

void FakeObsStudio::renameScene(const QString &oldName, const QString &newName, ScenesChangedOrder order)
{
    runOnPeerThread([&] {
        // Only scenes of the current collection can be renamed; an unknown name changes nothing
        // and sends nothing.
        Collection *collection = currentCollection();
        Scene *scene = collection ? findScene(collection, oldName) : nullptr;
        if (!scene)
            return;
        scene->name = newName;
        if (m_model.currentScene == oldName)
            m_model.currentScene = newName;
        // Scenes are renamed as sources of type scene, as OBS Studio reports them.
        broadcastEvent({ { "update-type", "SourceRenamed" }, { "previousName", oldName }, { "newName", newName },
            { "sourceType", "scene" } });
        const QJsonObject changed { { "update-type", "ScenesChanged" }, { "scenes", sceneArray(*collection) } };
        // The order decides whether the ScenesChanged event goes out now or only after the next
        // successful GetCurrentSceneCollection or GetCurrentScene reply, so clients can be tested
        // against either arrival order.
        switch (order) {
        case ScenesChangedOrder::BeforeCollectionAnswer:
            broadcastEvent(changed);
            break;
        case ScenesChangedOrder::AfterCollectionAnswer:
            m_deferred.append({ QStringLiteral("GetCurrentSceneCollection"), changed });
            break;
        case ScenesChangedOrder::AfterSceneAnswer:
            m_deferred.append({ QStringLiteral("GetCurrentScene"), changed });
            break;
        }
        writeFilesLater();
    });
}

void FakeObsStudio::renameSource(const QString &oldName, const QString &newName)
{
    runOnPeerThread([&] {
        Collection *collection = currentCollection();
        if (!collection)
            return;
        bool found = false;
        // Global audio sources can be renamed too, since findSource searches both lists.
        if (Source *source = findSource(collection, oldName)) {
            source->name = newName;
            found = true;
        }
        // Matching items are renamed whether or not a source was found; the event and the file
        // write follow only when a source was renamed.
        for (Scene &scene : collection->scenes)
            for (Item &item : scene.items)
                if (item.name == oldName)
                    item.name = newName;
        if (!found)
            return;
        broadcastEvent({ { "update-type", "SourceRenamed" }, { "previousName", oldName }, { "newName", newName },
            { "sourceType", "input" } });
        writeFilesLater();
    });
}

void FakeObsStudio::addSceneItem(const QString &sceneName, const QString &itemName, const QString &kind)
{
    runOnPeerThread([&] {
        Collection *collection = currentCollection();
        Scene *scene = collection ? findScene(collection, sceneName) : nullptr;
        if (!scene)
            return;
        // An unknown source is created as a regular, unmuted source and announced before the item,
        // so clients see SourceCreated before SceneItemAdded.
        if (!findSource(collection, itemName)) {
            collection->sources.append({ itemName, kind, false });
            broadcastEvent({ { "update-type", "SourceCreated" }, { "sourceName", itemName }, { "sourceType", "input" },
                { "sourceKind", kind }, { "sourceSettings", QJsonObject() } });
        }
        scene->items.append({ itemName, true });
        // The item id comes from a running counter, not from the item's position, so it differs
        // from the 1-based ids used by GetSceneItemProperties.
        broadcastEvent({ { "update-type", "SceneItemAdded" }, { "scene-name", sceneName }, { "item-name", itemName },
            { "item-id", m_nextItemId++ } });
        writeFilesLater();
    });
}

void FakeObsStudio::removeSceneItem(const QString &sceneName, const QString &itemName)
{
    runOnPeerThread([&] {
        Collection *collection = currentCollection();
        Scene *scene = collection ? findScene(collection, sceneName) : nullptr;
        if (!scene)
            return;
        // Only the first item with that name is removed; its item-id is its 1-based position
        // before removal.
        for (int i = 0; i < scene->items.size(); ++i) {
            if (scene->items.at(i).name == itemName) {
                scene->items.removeAt(i);
                broadcastEvent({ { "update-type", "SceneItemRemoved" }, { "scene-name", sceneName },
                    { "item-name", itemName }, { "item-id", i + 1 } });
                writeFilesLater();
                return;
            }
        }
    });
}

void FakeObsStudio::createSource(const QString &name, const QString &kind, bool global)
{
    runOnPeerThread([&] {
        Collection *collection = currentCollection();
        // A name already used by a regular or global source leaves everything unchanged.
        if (!collection || findSource(collection, name))
            return;
        if (global) {
            // Kinds naming output take DesktopAudioDevice slots 1 to 2, all others AuxAudioDevice
            // slots 1 to 4; the first free slot is used. Example: with DesktopAudioDevice1 taken,
            // a new output capture lands in DesktopAudioDevice2.
            const bool output = kind.contains(QLatin1String("output"));
            const QString prefix = output ? QStringLiteral("DesktopAudioDevice") : QStringLiteral("AuxAudioDevice");
            const int deviceCount = output ? 2 : 4;
            int slot = 1;
            while (slot <= deviceCount && collection->globalAudio.contains(prefix + QString::number(slot)))
                ++slot;
            // All slots taken: the source is not created and no event is sent.
            if (slot > deviceCount)
                return;
            collection->globalAudio.insert(prefix + QString::number(slot), { name, kind, false });
        } else {
            collection->sources.append({ name, kind, false });
        }
        broadcastEvent({ { "update-type", "SourceCreated" }, { "sourceName", name }, { "sourceType", "input" },
            { "sourceKind", kind }, { "sourceSettings", QJsonObject() } });
        writeFilesLater();
    });
}

void FakeObsStudio::destroySource(const QString &name)
{
    runOnPeerThread([&] {
        Collection *collection = currentCollection();
        if (!collection)
            return;
        // Global audio is searched first; global sources never appear as scene items, so no items
        // need removing.
        for (auto it = collection->globalAudio.begin(); it != collection->globalAudio.end(); ++it) {
            if (it->name == name) {
                const QString kind = it->kind;
                collection->globalAudio.erase(it);
                broadcastEvent({ { "update-type", "SourceDestroyed" }, { "sourceName", name },
                    { "sourceType", "input" }, { "sourceKind", kind } });
                writeFilesLater();
                return;
            }
        }
        for (int i = 0; i < collection->sources.size(); ++i) {
            if (collection->sources.at(i).name == name) {
                const QString kind = collection->sources.takeAt(i).kind;
                for (Scene &scene : collection->scenes)
                    for (int j = scene.items.size() - 1; j >= 0; --j)
                        if (scene.items.at(j).name == name)
                            scene.items.removeAt(j);
                broadcastEvent({ { "update-type", "SourceDestroyed" }, { "sourceName", name },
                    { "sourceType", "input" }, { "sourceKind", kind } });
                writeFilesLater();
                return;
            }
        }
    });
}

void FakeObsStudio::addCollection(const QString &name)
{
    runOnPeerThread([&] {
        Collection collection;
        collection.name = name;
        // A new collection gets one empty scene named Scene and does not become current.
        collection.scenes = { { QStringLiteral("Scene"), {} } };
        m_model.collections.append(collection);
        QJsonArray names;
        for (const Collection &c : qAsConst(m_model.collections))
            names.append(QJsonObject { { "name", c.name } });
        broadcastEvent({ { "update-type", "SceneCollectionListChanged" }, { "sceneCollections", names } });
        writeFilesLater();
    });
}

QList<QJsonObject> FakeObsStudio::requests() const
{
    QList<QJsonObject> out;
    // Each text received so far is parsed again; texts that are not JSON objects are skipped.
    for (const QString &text : received()) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        if (document.isObject())
            out.append(document.object());
    }
    return out;
}

QList<QJsonObject> FakeObsStudio::requests(const QString &requestType) const
{
    QList<QJsonObject> out;
    for (const QJsonObject &request : requests())
        if (request.value(QStringLiteral("request-type")).toString() == requestType)
            out.append(request);
    return out;
}

QStringList FakeObsStudio::requestTypes() const
{
    QStringList out;
    for (const QJsonObject &request : requests())
        out.append(request.value(QStringLiteral("request-type")).toString());
    return out;
}

void FakeObsStudio::handleText(int connection, const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        // Frames that are not a JSON object get an error without a message-id, since none can be
        // read.
        send(connection, compact({ { "status", "error" }, { "error", "invalid JSON payload" } }));
        return;
    }
    const QJsonObject request = document.object();
    const QString type = request.value(QStringLiteral("request-type")).toString();
    const QJsonValue id = request.value(QStringLiteral("message-id"));
    if (type.isEmpty() || !id.isString()) {
        send(connection, compact({ { "status", "error" }, { "error", "missing request parameters" } }));
        return;
    }
    QString error;
    QList<QJsonObject> events;
    QJsonObject reply;
    // Without a password every request is allowed; with one, only the open requests pass until the
    // session has signed in.
    if (!m_password.isEmpty() && !m_sessions.value(connection).authenticated && !openRequests().contains(type))
        error = QStringLiteral("Not Authenticated");
    else
        reply = answer(connection, type, request, &error, &events);
    // Set here so that even a successful empty reply carries the id.
    reply.insert(QStringLiteral("message-id"), id);
    if (error.isEmpty()) {
        reply.insert(QStringLiteral("status"), QStringLiteral("ok"));
    } else {
        // An error reply is rebuilt to hold only id, status and error, and events gathered before
        // the failure are dropped.
        reply = { { "message-id", id }, { "status", "error" }, { "error", error } };
        events.clear();
    }
    // The reply goes out before its events, so a client sees a request's answer before the events
    // it caused.
    send(connection, compact(reply));
    for (const QJsonObject &event : qAsConst(events))
        broadcastEvent(event);
    // Deferred events fire only after a successful reply to their request type; takeAt shifts the
    // list, so the index advances only when nothing was taken.
    for (int i = 0; i < m_deferred.size();) {
        if (m_deferred.at(i).first == type && error.isEmpty())
            broadcastEvent(m_deferred.takeAt(i).second);
        else
            ++i;
    }
}

void FakeObsStudio::onClientConnected(int connection)
{
    // Every connection starts signed out with no challenge.
    m_sessions.insert(connection, Session {});
}

void FakeObsStudio::onClientDisconnected(int connection)
{
    m_sessions.remove(connection);
}

QJsonObject FakeObsStudio::answer(
    int connection, const QString &type, const QJsonObject &request, QString *error, QList<QJsonObject> *events)
{
    // Reads a top-level field of the request by key.
    const auto field = [&](const char *key) { return request.value(QLatin1String(key)); };
    // Sets the shared error for absent or mistyped parameters and returns an empty reply.
    const auto missing = [&] {
        *error = QStringLiteral("missing request parameters");
        return QJsonObject();
    };
    // The advertised available-requests list names only the open requests, whatever else is
    // answered below.
    if (type == QLatin1String("GetVersion"))
        return { { "version", 1.1 }, { "obs-websocket-version", "4.9.1" }, { "obs-studio-version", "27.2.4" },
            { "available-requests", "GetVersion,GetAuthRequired,Authenticate" },
            { "supported-image-export-formats", "png,jpg" } };
    if (type == QLatin1String("GetAuthRequired")) {
        if (m_password.isEmpty())
            return { { "authRequired", false } };
        Session &session = m_sessions[connection];
        // Each call issues a new challenge, replacing any earlier one for this session.
        session.challenge = m_fixedChallenge.isEmpty() ? newRandom() : m_fixedChallenge;
        return { { "authRequired", true }, { "challenge", session.challenge },
            { "salt", m_fixedSalt.isEmpty() ? m_salt : m_fixedSalt } };
    }
    if (type == QLatin1String("Authenticate"))
        return authenticate(connection, request, error);

    // Null when currentCollection names no existing collection; every branch below checks it
    // before use.
    Collection *collection = currentCollection();
    if (type == QLatin1String("ListSceneCollections")) {
        QJsonArray names;
        for (const Collection &c : qAsConst(m_model.collections))
            names.append(QJsonObject { { "sc-name", c.name } });
        return { { "scene-collections", names } };
    }
    if (type == QLatin1String("GetCurrentSceneCollection"))
        return { { "sc-name", m_model.currentCollection } };
    if (type == QLatin1String("SetCurrentSceneCollection")) {
        const QString name = field("sc-name").toString();
        if (!field("sc-name").isString())
            return missing();
        for (const Collection &c : qAsConst(m_model.collections)) {
            if (c.name == name) {
                m_model.currentCollection = name;
                // Switching collections moves to its first scene, or to no scene when it has none.
                m_model.currentScene = c.scenes.isEmpty() ? QString() : c.scenes.first().name;
                events->append({ { "update-type", "SceneCollectionChanged" }, { "sceneCollection", name } });
                return {};
            }
        }
        *error = QStringLiteral("scene collection does not exist");
        return {};
    }
    if (type == QLatin1String("GetCurrentScene")) {
        QJsonArray items;
        // An unknown current scene still yields a reply, with an empty sources list.
        if (Scene *scene = collection ? findScene(collection, m_model.currentScene) : nullptr)
            for (const Item &item : qAsConst(scene->items))
                items.append(QJsonObject { { "name", item.name }, { "render", item.visible } });
        return { { "name", m_model.currentScene }, { "sources", items } };
    }
    if (type == QLatin1String("GetSceneList"))
        return { { "current-scene", m_model.currentScene },
            { "scenes", collection ? sceneArray(*collection) : QJsonArray() } };
    if (type == QLatin1String("SetCurrentScene")) {
        if (!field("scene-name").isString())
            return missing();
        const QString name = field("scene-name").toString();
        if (!collection || !findScene(collection, name)) {
            *error = QStringLiteral("requested scene does not exist");
            return {};
        }
        m_model.currentScene = name;
        events->append({ { "update-type", "SwitchScenes" }, { "scene-name", name }, { "sources", QJsonArray() } });
        return {};
    }
    if (type == QLatin1String("GetSceneItemProperties") || type == QLatin1String("SetSceneItemProperties")) {
        const QJsonValue itemValue = field("item");
        // The item can be given as an object with a name or as a plain name string.
        const QString itemName = itemValue.isObject() ? itemValue.toObject().value(QStringLiteral("name")).toString()
                                                      : itemValue.toString();
        if (itemName.isEmpty())
            return missing();
        const QString sceneName
            = field("scene-name").isString() ? field("scene-name").toString() : m_model.currentScene;
        Scene *scene = collection ? findScene(collection, sceneName) : nullptr;
        if (!scene) {
            *error = QStringLiteral("requested scene doesn't exist");
            return {};
        }
        for (int i = 0; i < scene->items.size(); ++i) {
            Item &item = scene->items[i];
            if (item.name != itemName)
                continue;
            if (type == QLatin1String("GetSceneItemProperties"))
                return { { "name", item.name }, { "itemId", i + 1 }, { "visible", item.visible }, { "locked", false },
                    { "position", QJsonObject { { "x", 0 }, { "y", 0 } } } };
            // Only a boolean visible that differs from the current state changes the item and
            // emits SceneItemVisibilityChanged; anything else succeeds silently.
            if (field("visible").isBool() && field("visible").toBool() != item.visible) {
                item.visible = field("visible").toBool();
                events->append({ { "update-type", "SceneItemVisibilityChanged" }, { "scene-name", sceneName },
                    { "item-name", item.name }, { "item-id", i + 1 }, { "item-visible", item.visible } });
                writeFilesLater();
            }
            return {};
        }
        *error = QStringLiteral("specified scene item doesn't exist");
        return {};
    }
    if (type == QLatin1String("GetMute") || type == QLatin1String("SetMute")) {
        if (!field("source").isString())
            return missing();
        const QString name = field("source").toString();
        // Covers both scene sources and global audio through findSource.
        Source *source = collection ? findSource(collection, name) : nullptr;
        if (!source) {
            *error = QStringLiteral("specified source doesn't exist");
            return {};
        }
        if (type == QLatin1String("GetMute"))
            return { { "name", source->name }, { "muted", source->muted } };
        if (!field("mute").isBool())
            return missing();
        // Setting the mute to its current value succeeds without an event or file write.
        if (source->muted != field("mute").toBool()) {
            source->muted = field("mute").toBool();
            events->append(
                { { "update-type", "SourceMuteStateChanged" }, { "sourceName", name }, { "muted", source->muted } });
            writeFilesLater();
        }
        return {};
    }
    if (type == QLatin1String("GetStreamingStatus"))
        return { { "streaming", m_model.streaming }, { "recording", m_model.recording }, { "recording-paused", false },
            { "preview-only", false } };
    if (type == QLatin1String("StartStopRecording")) {
        // Each call toggles recording and queues a starting/started or stopping/stopped pair.
        m_model.recording = !m_model.recording;
        if (m_model.recording) {
            events->append({ { "update-type", "RecordingStarting" } });
            events->append({ { "update-type", "RecordingStarted" }, { "recordingFilename", "/tmp/fake-obs.mkv" } });
        } else {
            events->append({ { "update-type", "RecordingStopping" }, { "recordingFilename", "/tmp/fake-obs.mkv" } });
            events->append({ { "update-type", "RecordingStopped" }, { "recordingFilename", "/tmp/fake-obs.mkv" } });
        }
        return {};
    }
    if (type == QLatin1String("StartStopStreaming")) {
        m_model.streaming = !m_model.streaming;
        if (m_model.streaming) {
            events->append({ { "update-type", "StreamStarting" }, { "preview-only", false } });
            events->append({ { "update-type", "StreamStarted" } });
            // The status timer runs only while streaming; its first StreamStatus follows one
            // interval after the start.
            startStreamStatus();
        } else {
            events->append({ { "update-type", "StreamStopping" }, { "preview-only", false } });
            events->append({ { "update-type", "StreamStopped" } });
            m_streamStatus->stop();
        }
        return {};
    }
    if (type == QLatin1String("GetSourceTypesList")) {
        QJsonArray types;
        for (const KindCaps &k : kKinds) {
            const QJsonObject caps { { "isAsync", false }, { "hasVideo", k.video }, { "hasAudio", k.audio },
                { "canInteract", false }, { "isComposite", false }, { "doNotDuplicate", false },
                { "doNotSelfMonitor", false } };
            types.append(QJsonObject { { "typeId", k.kind }, { "displayName", k.kind },
                { "type", k.video ? "input" : "input" }, { "defaultSettings", QJsonObject() }, { "caps", caps } });
        }
        return { { "types", types } };
    }
    *error = QStringLiteral("invalid request type");
    return {};
}

QJsonObject FakeObsStudio::authenticate(int connection, const QJsonObject &request, QString *error)
{
    Session &session = m_sessions[connection];
    // A session signs in at most once; a second Authenticate fails even with correct credentials.
    if (session.authenticated) {
        *error = QStringLiteral("already authenticated");
        return {};
    }
    if (!request.contains(QStringLiteral("auth"))) {
        *error = QStringLiteral("missing request parameters");
        return {};
    }
    const QString auth = request.value(QStringLiteral("auth")).toString();
    // Present but empty or not a string: the value reads as empty here.
    if (auth.isEmpty()) {
        *error = QStringLiteral("auth not specified!");
        return {};
    }
    // With no password, any non-empty auth signs the session in.
    if (m_password.isEmpty()) {
        session.authenticated = true;
        return {};
    }
    const QString salt = m_fixedSalt.isEmpty() ? m_salt : m_fixedSalt;
    // Requires a prior GetAuthRequired; example: with secret S and challenge C the client must
    // send base64Sha256(S + C).
    const bool ok = !session.challenge.isEmpty() && auth == authFor(secretFor(m_password, salt), session.challenge);
    // A challenge answers one attempt only.
    session.challenge.clear();
    if (!ok) {
        *error = QStringLiteral("Authentication Failed.");
        return {};
    }
    session.authenticated = true;
    return {};
}

void FakeObsStudio::broadcastEvent(const QJsonObject &event)
{
    const QString text = compact(event);
    // connections() comes from the base peer; a session with no record reads as signed out.
    for (int connection : connections()) {
        // Like OBS Studio, events reach only the sessions that may hear them.
        if (m_password.isEmpty() || m_sessions.value(connection).authenticated)
            send(connection, text);
    }
}

FakeObsStudio::Collection *FakeObsStudio::currentCollection()
{
    // Matched by name, so the first collection with that name wins.
    for (Collection &collection : m_model.collections)
        if (collection.name == m_model.currentCollection)
            return &collection;
    return nullptr;
}

FakeObsStudio::Scene *FakeObsStudio::findScene(Collection *collection, const QString &name)
{
    for (Scene &scene : collection->scenes)
        if (scene.name == name)
            return &scene;
    return nullptr;
}

FakeObsStudio::Source *FakeObsStudio::findSource(Collection *collection, const QString &name)
{
    for (Source &source : collection->sources)
        if (source.name == name)
            return &source;
    // Global audio is searched after regular sources, so a regular source of the same name shadows
    // it.
    for (Source &source : collection->globalAudio)
        if (source.name == name)
            return &source;
    return nullptr;
}

// The obs-websocket 4.x scene list shape, with each item's visibility reported as render.
QJsonArray FakeObsStudio::sceneArray(const Collection &collection) const
{
    QJsonArray scenes;
    for (const Scene &scene : collection.scenes) {
        QJsonArray items;
        for (const Item &item : scene.items)
            items.append(QJsonObject { { "name", item.name }, { "render", item.visible } });
        scenes.append(QJsonObject { { "name", scene.name }, { "sources", items } });
    }
    return scenes;
}

QJsonObject FakeObsStudio::collectionFile(const Collection &collection) const
{
    QJsonArray order;
    QJsonArray sources;
    for (const Scene &scene : collection.scenes) {
        order.append(QJsonObject { { "name", scene.name } });
        QJsonArray items;
        // Ids count from 1 per scene and id_counter ends at the last one; example: Intro with two
        // items gets ids 1 and 2 and id_counter 2.
        int id = 1;
        for (const Item &item : scene.items)
            items.append(QJsonObject { { "name", item.name }, { "visible", item.visible }, { "id", id++ },
                { "locked", false }, { "pos", QJsonObject { { "x", 0.0 }, { "y", 0.0 } } } });
        sources.append(QJsonObject { { "id", "scene" }, { "versioned_id", "scene" }, { "name", scene.name },
            { "muted", false }, { "volume", 1.0 },
            { "settings", QJsonObject { { "items", items }, { "id_counter", id - 1 }, { "custom_size", false } } } });
    }
    for (const Source &source : collection.sources)
        sources.append(QJsonObject { { "id", source.kind }, { "versioned_id", source.kind }, { "name", source.name },
            { "muted", source.muted }, { "volume", 1.0 }, { "settings", QJsonObject() } });
    QJsonObject file { { "name", collection.name }, { "current_scene", m_model.currentScene },
        { "current_program_scene", m_model.currentScene }, { "scene_order", order }, { "sources", sources },
        { "groups", QJsonArray() }, { "transitions", QJsonArray() }, { "current_transition", "Fade" },
        { "transition_duration", 300 } };
    // Global audio sits at the top level of the file, keyed by its slot name, not inside sources.
    for (auto it = collection.globalAudio.constBegin(); it != collection.globalAudio.constEnd(); ++it)
        file.insert(it.key(),
            QJsonObject { { "id", it->kind }, { "versioned_id", it->kind }, { "name", it->name },
                { "muted", it->muted }, { "volume", 1.0 },
                { "settings", QJsonObject { { "device_id", "default" } } } });
    return file;
}

void FakeObsStudio::writeFilesNow()
{
    // No folder set means no files are written.
    if (m_sceneFolder.isEmpty())
        return;
    QDir().mkpath(m_sceneFolder);
    QSet<QString> used;
    for (const Collection &collection : qAsConst(m_model.collections)) {
        const QString base = fileBaseName(collection.name);
        QString name = base;
        // Names colliding case-insensitively get a numeric suffix from 2; example: collections
        // Show and show yield Show.json and show2.json.
        for (int n = 2; used.contains(name.toLower()); ++n)
            name = base + QString::number(n);
        used.insert(name.toLower());
        // Whole files only: a reader never sees a half-written one.
        QSaveFile file(m_sceneFolder + QLatin1Char('/') + name + QStringLiteral(".json"));
        // QSaveFile writes to a temporary file and commit replaces the target.
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(collectionFile(collection)).toJson(QJsonDocument::Indented));
            file.commit();
        }
    }
}

void FakeObsStudio::writeFilesLater()
{
    // Only later writes are affected; setModel and setSceneFolder call writeFilesNow directly.
    if (m_fileDelay < 0)
        return;
    if (m_fileDelay == 0)
        writeFilesNow();
    else
        QTimer::singleShot(m_fileDelay, this, [this] { writeFilesNow(); });
}

QString FakeObsStudio::newRandom() const
{
    // 18 random bytes encode to exactly 24 Base64 characters with no padding.
    QByteArray bytes(18, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toBase64());
}

void FakeObsStudio::startStreamStatus()
{
    m_streamStatus->start(m_streamStatusInterval);
}
