// The controller's reading of OBS Studio's scene-collection files.
#include "plugins/OBS/COBSController.h"

#include "plugins/OBS/COBSConnector.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

namespace QrvPluginObsStudio {

namespace {
// Number of reads waitForFile makes before giving up. With kFileWaitMs between reads, three reads
// mean at most two 100 ms sleeps, about 200 ms of blocking in total.
constexpr int kFileWaitReads = 3;
constexpr int kFileWaitMs = 100;

// A function-local static holds the folder override, shared by every caller in this file. An empty
// std::function means "no override", and sceneFolder then falls back to defaultSceneFolder.
std::function<QString()> &sceneFolderProvider()
{
    static std::function<QString()> provider;
    return provider;
}

// The global audio devices, in the order they are listed.
QStringList globalAudioKeys()
{
    // The order matters. readAudioSourceList lists these devices first, in this order.
    // GetAudioStateFrJsonFile checks them before the "sources" array, so a device whose name
    // matches wins over a source of the same name.
    return { QStringLiteral("AuxAudioDevice1"), QStringLiteral("AuxAudioDevice2"), QStringLiteral("AuxAudioDevice3"),
        QStringLiteral("AuxAudioDevice4"), QStringLiteral("DesktopAudioDevice1"),
        QStringLiteral("DesktopAudioDevice2") };
}
} // namespace

// Replaces the override for all later reads. Passing an empty function restores the default folder
// lookup.
void COBSController::setSceneFolderProvider(const std::function<QString()> &provider)
{
    sceneFolderProvider() = provider;
}

QString COBSController::sceneFolder()
{
    // The provider is consulted on every call, so a change of override takes effect at the next
    // file read without any cache to clear.
    return sceneFolderProvider() ? sceneFolderProvider()() : defaultSceneFolder();
}

QString COBSController::defaultSceneFolder()
{
    // OBS Studio on Linux keeps its configuration, scene files included, under the
    // configuration folder; the Flatpak and the snap packages under their own folders.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // No configuration location at all gives an empty folder, which readCollectionFile treats as
    // nothing to read.
    if (config.isEmpty())
        return QString();
    const QString native = config + QStringLiteral("/obs-studio/basic/scenes");
    const QString home = QDir::homePath();
    const QStringList packaged { home + QStringLiteral("/.var/app/com.obsproject.Studio/config/obs-studio/basic/scenes"),
        home + QStringLiteral("/snap/obs-studio/current/.config/obs-studio/basic/scenes") };
    // The native folder wins whenever it exists. The packaged folders are tried only when it does
    // not, Flatpak before snap. If none exists, the native path is still returned and the later
    // open fails.
    if (!QFileInfo(native).isDir()) {
        for (const QString &folder : packaged)
            if (QFileInfo(folder).isDir())
                return folder;
    }
    return native;
}

QString COBSController::sceneFileBaseName(const QString &collection)
{
    // Same order as OBS Studio's own file names; it also keeps a collection name from
    // reaching outside the folder (no "/", "." or wildcard characters survive).
    QString name = collection;
    // Example: "My Show-2 (new)" becomes "My_Show-2_(new)" here, "My_Show2_(new)" after the hyphen
    // is removed, and "My_Show2_new" after the parentheses go. Letters, digits and underscores are
    // kept.
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name.remove(QLatin1Char('-'));
    static const QString kRemoved = QStringLiteral("`~!@#$%^&*()=+[]{}\\|;:'\",.<>/?");
    for (const QChar c : kRemoved)
        name.remove(c);
    return name;
}

// The base name is used as a glob prefix, so "Show*" also matches "Show2.json". Each candidate is
// therefore opened and kept only if its JSON "name" equals the collection. QDir::Unsorted leaves
// the order among several matches to the directory listing. When nothing matches, the plain
// "<base>.json" is returned whether or not it exists.
QString COBSController::generateSceneListFilename(const QString &collection, const QString &folder)
{
    const QString base = sceneFileBaseName(collection);
    const QDir dir(folder);
    const QDir::Filters filters = QDir::Files;
    QStringList candidates;
    if (!base.isEmpty()) {
        candidates = dir.entryList({ base + QStringLiteral("*.json") }, filters, QDir::Unsorted);
        candidates += dir.entryList({ base + QStringLiteral("*.json.tmp") }, filters, QDir::Unsorted);
    } else {
        candidates = dir.entryList({ QStringLiteral("characters_only*.json") }, filters, QDir::Unsorted);
    }
    for (const QString &candidate : qAsConst(candidates))
        if (checkFileCollectionName(folder, candidate, collection))
            return candidate;
    return base + QStringLiteral(".json");
}

bool COBSController::checkFileCollectionName(const QString &folder, const QString &fileName, const QString &collection)
{
    // Each candidate is opened and parsed in full, so the cost grows with the number of files that
    // share the prefix.
    QFile file(folder + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "[checkFileCollectionName] FAIL to open file!";
        return false;
    }
    // Unparseable JSON, or a document whose top level is not an object, yields an empty object and
    // so a false result.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject object = document.object();
    return !object.isEmpty() && object.value(QStringLiteral("name")).toString() == collection;
}

// The caller must pass a non-null ok. It is set false first, so every early return reports
// failure. It turns true only when the file parsed to a non-empty object. failureLog is printed
// only when the open fails.
QJsonObject COBSController::readCollectionFile(const QString &collection, const char *failureLog, bool *ok)
{
    *ok = false;
    const QString folder = sceneFolder();
    // No folder at all: nothing to read (not a file at the root of the file system).
    if (folder.isEmpty())
        return {};
    QFile file(folder + QLatin1Char('/') + generateSceneListFilename(collection, folder));
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << failureLog;
        return {};
    }
    QByteArray bytes = file.readAll();
    // Everything from the first NUL byte on is dropped before parsing, so a file with trailing
    // zero bytes still parses as the JSON before them.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    *ok = !object.isEmpty();
    return object;
}

// Drops the success flag. Callers that must know whether the file was readable use
// readSceneListFile instead.
void COBSController::readSceneList(const QString &collection, QJsonArray *out)
{
    readSceneListFile(collection, out);
}

bool COBSController::readSceneListFile(const QString &collection, QJsonArray *out)
{
    bool ok = false;
    const QJsonObject file = readCollectionFile(collection, "[READ Scene List] FAIL to open file!", &ok);
    if (ok)
        *out = file.value(QStringLiteral("scene_order")).toArray();
    return ok;
}

// unreadableCollections is filled only by updateAllSceneList, so the flag reflects the last time
// the scene lists were rebuilt.
void COBSController::markUnreadable(QJsonObject &reply, const QString &collection) const
{
    if (unreadableCollections.contains(collection))
        reply.insert(QStringLiteral("ListsUnreadable"), true);
}

// Appends, never clears, one {"name"} object per item of the first "scene" source with that name.
// An item without a name gives an empty-string entry. An unreadable file or an unknown scene
// leaves out untouched.
void COBSController::readSceneSourceList(const QString &collection, const QString &scene, QJsonArray *out)
{
    bool ok = false;
    const QJsonObject file = readCollectionFile(collection, "[READ Scene List] FAIL to open file!", &ok);
    if (!ok)
        return;
    for (const QJsonValue &value : file.value(QStringLiteral("sources")).toArray()) {
        const QJsonObject source = value.toObject();
        if (source.value(QStringLiteral("id")).toString() != QLatin1String("scene")
            || source.value(QStringLiteral("name")).toString() != scene)
            continue;
        const QJsonArray items
            = source.value(QStringLiteral("settings")).toObject().value(QStringLiteral("items")).toArray();
        for (const QJsonValue &item : items)
            out->append(QJsonObject { { "name", item.toObject().value(QStringLiteral("name")).toString() } });
        return;
    }
}

void COBSController::readAudioSourceList(const QString &collection, QJsonArray *out)
{
    QSet<QString> usedNames;
    // usedNames is built only for the collection OBS has open, from the cached scene list and the
    // "collection.scene" source lists. Those caches must therefore be current before this runs.
    // For any other collection the set stays empty and every audio-capable source passes.
    if (!collection.isEmpty() && collection == obsCurrentCollection) {
        for (const QJsonValue &scene : sceneListByCollection.value(collection)) {
            const QString key
                = collection + QLatin1Char('.') + scene.toObject().value(QStringLiteral("name")).toString();
            for (const QJsonValue &item : sourceListByScene.value(key))
                usedNames.insert(item.toObject().value(QStringLiteral("name")).toString());
        }
    }
    bool ok = false;
    const QJsonObject file = readCollectionFile(collection, "[READ Scene List] FAIL to open file!", &ok);
    if (!ok)
        return;
    // Global devices come first and are listed without the type filter applied to ordinary
    // sources.
    for (const QString &key : globalAudioKeys()) {
        const QJsonObject device = file.value(key).toObject();
        if (!device.isEmpty())
            out->append(QJsonObject { { "name", device.value(QStringLiteral("name")).toString() } });
    }
    for (const QJsonValue &value : file.value(QStringLiteral("sources")).toArray()) {
        const QJsonObject source = value.toObject();
        const QString kind = source.value(QStringLiteral("id")).toString();
        if (kind == QLatin1String("scene"))
            continue;
        const QString name = source.value(QStringLiteral("name")).toString();
        // Bit 1 is "hasAudio" from the GetSourceTypesList answer. An unknown kind gives value() 0
        // and is left out. With an empty OBSSourceTypeList no ordinary source passes, which is why
        // the audio-list rebuild first asks for the types.
        if ((OBSSourceTypeList.value(kind) & 1) && (usedNames.isEmpty() || usedNames.contains(name)))
            out->append(QJsonObject { { "name", name } });
    }
}

// Returns the "visible" flag of the first item with that name in a scene of that name. It returns
// false when the file is unreadable, the scene or item is missing, or the key is absent. A
// matching scene without the item does not stop the search.
bool COBSController::GetSourceStateFrJsonFile(const QString &collection, const QString &scene, const QString &item)
{
    bool ok = false;
    const QJsonObject file = readCollectionFile(collection, "[GetSourceStateFrJsonFile] FAIL to open file!", &ok);
    if (!ok)
        return false;
    for (const QJsonValue &value : file.value(QStringLiteral("sources")).toArray()) {
        const QJsonObject source = value.toObject();
        if (source.value(QStringLiteral("id")).toString() != QLatin1String("scene")
            || source.value(QStringLiteral("name")).toString() != scene)
            continue;
        const QJsonArray items
            = source.value(QStringLiteral("settings")).toObject().value(QStringLiteral("items")).toArray();
        for (const QJsonValue &entry : items) {
            const QJsonObject object = entry.toObject();
            if (object.value(QStringLiteral("name")).toString() == item)
                return object.value(QStringLiteral("visible")).toBool(false);
        }
    }
    return false;
}

// Returns the "muted" flag, defaulting to true (muted) when the file is unreadable, no source has
// that name, or the key is missing. Global devices are checked before the other sources, and scene
// entries are skipped.
bool COBSController::GetAudioStateFrJsonFile(const QString &collection, const QString &audio)
{
    bool ok = false;
    const QJsonObject file = readCollectionFile(collection, "[GetAudioStateFrJsonFile] FAIL to open file!", &ok);
    if (!ok)
        return true;
    const auto mutedOf = [](const QJsonObject &source) { return source.value(QStringLiteral("muted")).toBool(true); };
    for (const QString &key : globalAudioKeys()) {
        const QJsonObject device = file.value(key).toObject();
        if (!device.isEmpty() && device.value(QStringLiteral("name")).toString() == audio)
            return mutedOf(device);
    }
    for (const QJsonValue &value : file.value(QStringLiteral("sources")).toArray()) {
        const QJsonObject source = value.toObject();
        if (source.value(QStringLiteral("id")).toString() != QLatin1String("scene")
            && source.value(QStringLiteral("name")).toString() == audio)
            return mutedOf(source);
    }
    return true;
}

// Rebuilds the whole cache from collectionList. An unreadable collection still gets an entry, with
// an empty scene list, and is recorded in unreadableCollections for markUnreadable.
void COBSController::updateAllSceneList()
{
    sceneListByCollection.clear();
    unreadableCollections.clear();
    for (const QJsonValue &entry : qAsConst(collectionList)) {
        const QString name = entry.toObject().value(QStringLiteral("sc-name")).toString();
        QJsonArray scenes;
        if (!readSceneListFile(name, &scenes))
            unreadableCollections.insert(name);
        sceneListByCollection.insert(name, scenes);
    }
    if (!unreadableCollections.isEmpty())
        qDebug().noquote() << "[COBSController] scene-collection files not readable in" << sceneFolder() << "for"
                           << unreadableCollections.size() << "collection(s); stored choices stay";
}

// Keys are "collection.scene", for example "Main.Intro". The file is read once for the scene list
// and once more per scene, so a collection with N scenes costs N+1 reads.
void COBSController::updateAllSceneSourceList()
{
    sourceListByScene.clear();
    for (const QJsonValue &entry : qAsConst(collectionList)) {
        const QString name = entry.toObject().value(QStringLiteral("sc-name")).toString();
        QJsonArray scenes;
        readSceneList(name, &scenes);
        for (const QJsonValue &scene : qAsConst(scenes)) {
            const QString sceneName = scene.toObject().value(QStringLiteral("name")).toString();
            QJsonArray items;
            readSceneSourceList(name, sceneName, &items);
            sourceListByScene.insert(name + QLatin1Char('.') + sceneName, items);
        }
    }
}

void COBSController::updateAllCollectionAudioSourceList()
{
    // Without source types no audio list can be filtered. The types are requested, and the flag
    // makes the GetSourceTypesList answer call this again. Until then audioListByCollection keeps
    // its old contents.
    if (OBSSourceTypeList.isEmpty()) {
        sendObsRequest(nullptr, QStringLiteral("GetSourceTypesList"), QString::number(ObsGetSourceTypesList));
        audioListsAwaitTypes = true;
        return;
    }
    audioListByCollection.clear();
    for (const QJsonValue &entry : qAsConst(collectionList)) {
        const QString name = entry.toObject().value(QStringLiteral("sc-name")).toString();
        QJsonArray audio;
        readAudioSourceList(name, &audio);
        audioListByCollection.insert(name, audio);
    }
}

// Blocks the calling thread for up to kFileWaitReads reads with kFileWaitMs sleeps between them.
// The list is cleared before each retry because the read functions append. Example: the test
// passes on the second read, costing one 100 ms sleep. On failure, list keeps what the last read
// appended.
bool COBSController::waitForFile(const std::function<void(QJsonArray *)> &read,
    const std::function<bool(const QJsonArray &)> &test, QJsonArray *list)
{
    for (int attempt = 1;; ++attempt) {
        read(list);
        if (test(*list))
            return true;
        if (attempt >= kFileWaitReads)
            return false;
        *list = QJsonArray();
        QThread::msleep(kFileWaitMs);
    }
}

} // namespace QrvPluginObsStudio
