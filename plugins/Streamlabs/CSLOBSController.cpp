/*
 * Controls a streaming application over a TCP socket and mirrors its scene collections by reading
 * the collection JSON files from the application's data folder. Collections, scenes and sources
 * travel as "name\nid" texts, and scene items as "name\nsourceId\nitemId". idOf takes the id from
 * such a text, and collectionFile checks that id before building a path from it. parseFile caches
 * each parsed file under its path, stamped with size, modification time and inode, so each refresh
 * pass reads the same file many times but parses it once per saved version. The reply functions
 * turn visibility and mute flags from these files into button-state messages sent through
 * SendBackData.
 */
#include "plugins/Streamlabs/CSLOBSController.h"

#include "plugins/streaming/ControllerProtocol.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QStandardPaths>

#include <sys/stat.h>

namespace QrvPluginSlobs {

namespace {
// Process-wide override of the data folder; an empty value means the standard location is used.
QString &dataFolderOverride()
{
    static QString folder;
    return folder;
}

// Declared here because loadCollection and the state readers use it, while its definition sits
// further down next to the cache.
bool parseFile(const QString &path, QJsonObject *root, qint64 *size);

// Joins a name and an id with a newline; for example, ("Main", "abc") gives "Main\nabc", which
// idOf splits back into its id.
QString nameIdText(const QString &name, const QString &id)
{
    return name + QLatin1Char('\n') + id;
}

// Reads root[member].items as an array; a missing or non-object step gives an empty array, so
// callers loop zero times.
QJsonArray itemsOf(const QJsonObject &root, const char *member)
{
    return root.value(QLatin1String(member)).toObject().value(QStringLiteral("items")).toArray();
}
} // namespace

// Takes uuid and type from the optional button info; when the pointer is null, both keep their
// default values.
CSLOBSController::CSLOBSController(QObject *parent, const QJsonObject *buttonInfo)
    : StreamButtonController(parent)
{
    if (buttonInfo) {
        strUuid = buttonInfo->value(QStringLiteral("uuid")).toString();
        nType = buttonInfo->value(QStringLiteral("type")).toInt();
    }
    mapEventNumber = {
        { QStringLiteral("StreamingService.recordingStatusChange"), 1 },
        { QStringLiteral("StreamingService.streamingStatusChange"), 2 },
        { QStringLiteral("SourcesService.sourceUpdated"), 3 },
        { QStringLiteral("SourcesService.sourceAdded"), 4 },
        { QStringLiteral("SourcesService.sourceRemoved"), 5 },
        { QStringLiteral("ScenesService.itemUpdated"), 6 },
        { QStringLiteral("ScenesService.itemAdded"), 7 },
        { QStringLiteral("ScenesService.itemRemoved"), 8 },
        { QStringLiteral("ScenesService.sceneSwitched"), 9 },
        { QStringLiteral("SceneCollectionsService.collectionUpdated"), 12 },
        { QStringLiteral("SceneCollectionsService.collectionAdded"), 13 },
        { QStringLiteral("SceneCollectionsService.collectionRemoved"), 14 },
        { QStringLiteral("SceneCollectionsService.collectionSwitched"), 15 },
    };
    // Source-kind prefixes that IsSlobsAudioSource looks for by substring.
    listSourceKindPrefix = QStringList { QStringLiteral("vlc_source_"), QStringLiteral("wasapi_output_capture_"),
        QStringLiteral("wasapi_input_capture_"), QStringLiteral("dshow_input_"), QStringLiteral("ffmpeg_source_"),
        QStringLiteral("browser_source_") };

    connect(&tcpSocket, &QTcpSocket::connected, this, &CSLOBSController::onOpened);
    connect(&tcpSocket, &QTcpSocket::disconnected, this, &CSLOBSController::onClosed);
    connect(&tcpSocket, &QTcpSocket::readyRead, this, &CSLOBSController::onTcpRead);
    connect(&tcpSocket, &QTcpSocket::bytesWritten, this, &CSLOBSController::onUpdateClientProgress);
    // The enum, not the translated text, tells what failed.
    connect(&tcpSocket, &QTcpSocket::errorOccurred, this, &CSLOBSController::onDisplayError);
    // Routes the controller's own rename signals to its slots; sender and receiver share a thread,
    // so each slot runs directly inside the emit.
    connect(this, &CSLOBSController::eventProc_SourceRename, this, &CSLOBSController::on_eventSourceRename);
    connect(this, &CSLOBSController::eventProc_SceneRename, this, &CSLOBSController::on_eventSceneRename);
    connect(this, &CSLOBSController::eventProc_CollectionRename, this, &CSLOBSController::on_eventCollectionRename);
}

CSLOBSController::~CSLOBSController()
{
    // The socket is destroyed after this body; its last "disconnected" must not reach a
    // half-destroyed controller.
    bIsDeleted = true;
    disconnect(&tcpSocket, nullptr, this, nullptr);
    // abort closes the socket at once and drops any data still waiting to be written.
    tcpSocket.abort();
}

// Returns the override if one is set; otherwise it returns <generic data>/slobs-client, or an
// empty string when Qt reports no writable generic data location.
QString CSLOBSController::slobsDataFolder()
{
    if (!dataFolderOverride().isEmpty())
        return dataFolderOverride();
    // The generic data folder, not the application name swapped around the query: another
    // thread could read the process-wide name in between.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/slobs-client");
}

// Passing an empty folder clears the override.
void CSLOBSController::setSlobsDataFolder(const QString &folder)
{
    dataFolderOverride() = folder;
}

// Returns the second line of the text. "Main\nabc" gives "abc", a text with no newline gives an
// empty string, and a three-line item text gives its source id.
QString CSLOBSController::idOf(const QString &nameIdText)
{
    const QStringList lines = nameIdText.split(QLatin1Char('\n'));
    return lines.size() > 1 ? lines.at(1) : QString();
}

// Gives an empty path for an id that is empty, starts with a dot, or contains a slash, backslash
// or NUL; parseFile then fails on that empty path.
QString CSLOBSController::collectionFile(const QString &folder, const QString &collectionId)
{
    // The id comes from the peer or from stored settings and is pasted into a path.
    if (collectionId.isEmpty() || collectionId.startsWith(QLatin1Char('.')) || collectionId.contains(QLatin1Char('/'))
        || collectionId.contains(QLatin1Char('\\')) || collectionId.contains(QChar(0)))
        return QString();
    const QString sceneCollections = folder.isEmpty() ? folder : folder + QStringLiteral("/SceneCollections");
    return sceneCollections + QLatin1Char('/') + collectionId + QStringLiteral(".json");
}

// Resolves the collection text to its file and parses it through the cache; when loggedList names
// a member, it logs the path, the byte size and that member's item count. It returns false only
// when the file cannot be opened, so a file that is not valid JSON still returns true with an
// empty root.
bool CSLOBSController::loadCollection(const QString &collection, const char *loggedList, QJsonObject *root)
{
    const QString folder = slobsDataFolder();
    qDebug().noquote() << "[READ Scene List] Data Path:" << folder;
    const QString path = collectionFile(folder, idOf(collection));
    qint64 size = 0;
    if (!parseFile(path, root, &size)) {
        qDebug().noquote() << "[READ Scene List] FAIL to open file!";
        return false;
    }
    if (loggedList) {
        // Never the content: browser sources keep tokens in their addresses.
        qDebug().noquote() << QStringLiteral("[READ Scene List] J-Data: %1, %2 bytes, %3 %4")
                                  .arg(path)
                                  .arg(size)
                                  .arg(itemsOf(*root, loggedList).size())
                                  .arg(QLatin1String(loggedList));
    }
    return true;
}

// Appends each scene as "name\nid". It returns true without reading when list is null or the text
// has no id, and false when the file cannot be opened or its root is empty, which lets
// updateAllSceneList mark the collection.
bool CSLOBSController::readSceneList(QString collection, QJsonArray *list)
{
    if (!list || !collection.contains(QLatin1Char('\n')))
        return true; // names no file
    QJsonObject root;
    if (!loadCollection(collection, "scenes", &root) || root.isEmpty())
        return false;
    for (const QJsonValue &value : itemsOf(root, "scenes")) {
        const QJsonObject scene = value.toObject();
        list->append(QJsonObject { { QStringLiteral("name"),
            nameIdText(
                scene.value(QStringLiteral("name")).toString(), scene.value(QStringLiteral("id")).toString()) } });
    }
    return true;
}

// Builds a table from source id to name, then appends each item of the first scene whose
// "name\nid" equals scene as "sourceName\nsourceId\nitemId". An item whose source id is not in the
// table gets an empty name.
void CSLOBSController::readSceneSourceList(QString collection, QString scene, QJsonArray *list)
{
    if (!list || !collection.contains(QLatin1Char('\n')))
        return;
    QJsonObject root;
    if (!loadCollection(collection, nullptr, &root) || root.isEmpty())
        return;
    QHash<QString, QString> sourceNames; // a later duplicate id wins
    for (const QJsonValue &value : itemsOf(root, "sources")) {
        const QJsonObject source = value.toObject();
        sourceNames.insert(
            source.value(QStringLiteral("id")).toString(), source.value(QStringLiteral("name")).toString());
    }
    for (const QJsonValue &value : itemsOf(root, "scenes")) {
        const QJsonObject candidate = value.toObject();
        const QString text = nameIdText(
            candidate.value(QStringLiteral("name")).toString(), candidate.value(QStringLiteral("id")).toString());
        if (text != scene)
            continue;
        const QJsonArray items
            = candidate.value(QStringLiteral("sceneItems")).toObject().value(QStringLiteral("items")).toArray();
        for (const QJsonValue &itemValue : items) {
            const QJsonObject item = itemValue.toObject();
            const QString sourceId = item.value(QStringLiteral("sourceId")).toString();
            const QString name = sourceNames.value(sourceId);
            qDebug().noquote() << "[READ Source List] Scene Name:" + scene + ",Source Name:" + name;
            list->append(QJsonObject { { QStringLiteral("name"),
                name + QLatin1Char('\n') + sourceId + QLatin1Char('\n')
                    + item.value(QStringLiteral("id")).toString() } });
        }
        return; // the first matching scene only
    }
}

// Lists only the sources that have an audioMixers key, as "name\nid"; the value of that key is
// never looked at.
void CSLOBSController::readAudioSourceList(QString collection, QJsonArray *list)
{
    if (!list || !collection.contains(QLatin1Char('\n')))
        return;
    QJsonObject root;
    if (!loadCollection(collection, "sources", &root) || root.isEmpty())
        return;
    for (const QJsonValue &value : itemsOf(root, "sources")) {
        const QJsonObject source = value.toObject();
        if (!source.contains(QStringLiteral("audioMixers")))
            continue;
        const QString name = source.value(QStringLiteral("name")).toString();
        list->append(QJsonObject {
            { QStringLiteral("name"), nameIdText(name, source.value(QStringLiteral("id")).toString()) } });
        qDebug().noquote() << "[READ Audio List] Source Name:" + name;
    }
}

// States from the files ---------------------------------------------------------------------

namespace {
// A collection file, parsed once per saved version: the refresh reads each file several times.
struct ParsedFile {
    // -1 marks a stamp that stat has never filled.
    qint64 size = -1;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    QJsonObject root;
};

// Fills size, modification time in nanoseconds and inode from stat, and returns false when stat
// fails, for example on a missing file. For example, 12 s and 5 ns give an mtimeNs of 12000000005.
bool fileStamp(const QString &path, ParsedFile *stamp)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    stamp->size = qint64(info.st_size);
    stamp->mtimeNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp->inode = quint64(info.st_ino);
    return true;
}

// Cache keyed by file path, shared by every controller in the process.
QHash<QString, ParsedFile> &parsedFiles()
{
    static QHash<QString, ParsedFile> files;
    return files;
}

// The parsed root, or false when the file cannot be opened.
bool parseFile(const QString &path, QJsonObject *root, qint64 *size)
{
    // A cache hit needs size, time and inode all to match; a file replaced by a rename gets a new
    // inode even if its size and time are unchanged.
    ParsedFile stamp;
    const bool stamped = fileStamp(path, &stamp);
    if (stamped) {
        const auto cached = parsedFiles().constFind(path);
        if (cached != parsedFiles().constEnd() && cached->size == stamp.size && cached->mtimeNs == stamp.mtimeNs
            && cached->inode == stamp.inode) {
            *root = cached->root;
            *size = stamp.size;
            return true;
        }
    }
    // Reached on a cache miss or when stat failed, in which case the file is read directly.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    *size = bytes.size();
    // Everything from the first NUL byte onward is dropped before parsing, while *size still
    // reports the full number of bytes read.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    *root = QJsonDocument::fromJson(bytes).object();
    // Cache only a file that did not change while it was read and was not written just now: a
    // second save within the file system's time step could keep size, time and inode.
    ParsedFile after;
    // Converts milliseconds to nanoseconds so the value can be compared with mtimeNs.
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    // For example, a file stamped 3 s before now passes the 2 s margin, while one written 1 s ago
    // is parsed again on the next call. The check after.size == *size also rejects a read that got
    // fewer bytes than stat reported.
    if (stamped && fileStamp(path, &after) && after.size == stamp.size && after.mtimeNs == stamp.mtimeNs
        && after.inode == stamp.inode && after.size == *size && nowNs - stamp.mtimeNs > 2000000000LL) {
        // Once there are more than 64 entries, the whole cache is emptied instead of evicting a
        // single entry.
        if (parsedFiles().size() > 64)
            parsedFiles().clear();
        stamp.root = *root;
        parsedFiles().insert(path, stamp);
    }
    return true;
}
} // namespace

// Acts only for a type-4 button. Enabled means the button's collection is the current one, and
// visible also needs the item to be visible in the file; with another collection active, both
// flags are false.
void CSLOBSController::replySourceButtonStateFrJsonFile()
{
    if (nType != 4)
        return;
    const bool enabled = SourceButtonInfo.CollectionName == strCurrentCollection;
    const bool visible = enabled
        && GetSourceStateFrJsonFile(
            SourceButtonInfo.CollectionName, SourceButtonInfo.SceneName, SourceButtonInfo.SourceName);
    SendBackData(C_ICON_EVENT,
        QJsonObject { { QStringLiteral("reply"), QStringLiteral("ButtonSourceState") },
            { QStringLiteral("UUID"), SourceButtonInfo.UUID }, { QStringLiteral("SourceButtonState"), visible },
            { QStringLiteral("Enabled"), enabled } });
}

// Acts only for a type-5 button. GetAudioStateFrJsonFile returns the mute flag, so heard is its
// negation; with the collection inactive, both flags are false.
void CSLOBSController::replyAudioButtonStateFrJsonFile()
{
    if (nType != 5)
        return;
    const bool enabled = AudioButtonInfo.CollectionName == strCurrentCollection;
    const bool heard = enabled && !GetAudioStateFrJsonFile(AudioButtonInfo.CollectionName, AudioButtonInfo.SourceName);
    SendBackData(C_ICON_EVENT,
        QJsonObject { { QStringLiteral("reply"), QStringLiteral("ButtonAudioState") },
            { QStringLiteral("UUID"), AudioButtonInfo.UUID }, { QStringLiteral("AudioButtonState"), heard },
            { QStringLiteral("Enabled"), enabled } });
}

// Returns the item's visible flag. It returns false when the file cannot be opened, the root is
// empty, or the scene or item is not found.
bool CSLOBSController::GetSourceStateFrJsonFile(QString collection, QString scene, QString sceneItem)
{
    QJsonObject root;
    qint64 size = 0;
    // A collection text without an id names no file.
    if (!collection.contains(QLatin1Char('\n'))
        || !parseFile(collectionFile(slobsDataFolder(), idOf(collection)), &root, &size)) {
        qDebug().noquote() << "[GetSourceStateFrJsonFile] FAIL to open file!";
        return false;
    }
    if (root.isEmpty())
        return false;
    QHash<QString, QString> sourceNames;
    for (const QJsonValue &value : itemsOf(root, "sources")) {
        const QJsonObject source = value.toObject();
        sourceNames.insert(
            source.value(QStringLiteral("id")).toString(), source.value(QStringLiteral("name")).toString());
    }
    for (const QJsonValue &value : itemsOf(root, "scenes")) {
        const QJsonObject candidate = value.toObject();
        if (nameIdText(
                candidate.value(QStringLiteral("name")).toString(), candidate.value(QStringLiteral("id")).toString())
            != scene)
            continue;
        const QJsonArray items
            = candidate.value(QStringLiteral("sceneItems")).toObject().value(QStringLiteral("items")).toArray();
        for (const QJsonValue &itemValue : items) {
            const QJsonObject item = itemValue.toObject();
            const QString sourceId = item.value(QStringLiteral("sourceId")).toString();
            if (sourceNames.value(sourceId) + QLatin1Char('\n') + sourceId + QLatin1Char('\n')
                    + item.value(QStringLiteral("id")).toString()
                == sceneItem)
                return item.value(QStringLiteral("visible")).toBool();
        }
        return false; // the first scene of that text decides
    }
    return false;
}

// Returns the source's muted flag, and returns true whenever the file, the root or the source is
// missing, so an unknown source is reported as not heard.
bool CSLOBSController::GetAudioStateFrJsonFile(QString collection, QString audioSource)
{
    QJsonObject root;
    qint64 size = 0;
    if (!collection.contains(QLatin1Char('\n'))
        || !parseFile(collectionFile(slobsDataFolder(), idOf(collection)), &root, &size)) {
        qDebug().noquote() << "[GetAudioStateFrJsonFile] FAIL to open file!";
        return true;
    }
    if (root.isEmpty())
        return true;
    for (const QJsonValue &value : itemsOf(root, "sources")) {
        const QJsonObject source = value.toObject();
        if (!source.contains(QStringLiteral("audioMixers")))
            continue;
        if (nameIdText(source.value(QStringLiteral("name")).toString(), source.value(QStringLiteral("id")).toString())
            == audioSource)
            return source.value(QStringLiteral("muted")).toBool();
    }
    return true;
}

// Mirror refresh ----------------------------------------------------------------------------

namespace {
// Reads sc-name from one list element; a non-object element or a missing field gives an empty
// string.
QString collectionText(const QJsonValue &element)
{
    return element.toObject().value(QStringLiteral("sc-name")).toString();
}
} // namespace

// Rebuilds mapSceneList from arrCollectionList. A collection whose file cannot be read still gets
// an entry holding an empty array, and its id goes into unreadableCollectionIds for
// markUnreadable.
void CSLOBSController::updateAllSceneList()
{
    mapSceneList.clear();
    unreadableCollectionIds.clear();
    for (const QJsonValue &element : qAsConst(arrCollectionList)) {
        const QString collection = collectionText(element);
        QJsonArray scenes;
        if (!readSceneList(collection, &scenes))
            unreadableCollectionIds.insert(idOf(collection));
        mapSceneList.insert(collection, scenes);
    }
    if (!unreadableCollectionIds.isEmpty())
        qDebug().noquote() << "[CSLOBSController] scene-collection files not readable in" << slobsDataFolder() << "for"
                           << unreadableCollectionIds.size() << "collection(s); stored choices stay";
}

// Marks the reply with kListsUnreadable when this collection's id failed in the last
// updateAllSceneList.
void CSLOBSController::markUnreadable(QJsonObject &reply, const QString &collection) const
{
    // By id: a renamed collection keeps its file.
    if (!collection.isEmpty() && unreadableCollectionIds.contains(idOf(collection)))
        reply.insert(ControllerProtocol::kListsUnreadable, true);
}

// Keys are the collection text, a dot, and the scene text. Each scene rereads the same file, and
// the parse cache absorbs those repeated reads.
void CSLOBSController::updateAllSceneSourceList()
{
    mapSceneItemList.clear();
    for (const QJsonValue &element : qAsConst(arrCollectionList)) {
        const QString collection = collectionText(element);
        QJsonArray scenes;
        readSceneList(collection, &scenes);
        for (const QJsonValue &scene : qAsConst(scenes)) {
            const QString sceneText = scene.toObject().value(QStringLiteral("name")).toString();
            QJsonArray items;
            readSceneSourceList(collection, sceneText, &items);
            mapSceneItemList.insert(collection + QLatin1Char('.') + sceneText, items);
        }
    }
}

// One entry per collection, holding an empty array when the file cannot be read.
void CSLOBSController::updateAllCollectionAudioSourceList()
{
    mapAudioSourceList.clear();
    for (const QJsonValue &element : qAsConst(arrCollectionList)) {
        const QString collection = collectionText(element);
        QJsonArray sources;
        readAudioSourceList(collection, &sources);
        mapAudioSourceList.insert(collection, sources);
    }
}

// Matches the prefix anywhere in id, not only at its start, so "my_vlc_source_1" counts as an
// audio source.
bool CSLOBSController::IsSlobsAudioSource(QString id)
{
    for (const QString &prefix : qAsConst(listSourceKindPrefix))
        if (id.contains(prefix))
            return true;
    return false;
}

// True for any id that contains "scene_" anywhere.
bool CSLOBSController::IsSlobsSceneSource(QString id)
{
    return id.contains(QStringLiteral("scene_"));
}

} // namespace QrvPluginSlobs
