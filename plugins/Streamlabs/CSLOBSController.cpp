#include "plugins/Streamlabs/CSLOBSController.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QStandardPaths>

namespace QrvPluginSlobs {

namespace {
QString &dataFolderOverride()
{
    static QString folder;
    return folder;
}

QString nameIdText(const QString &name, const QString &id)
{
    return name + QLatin1Char('\n') + id;
}

QJsonArray itemsOf(const QJsonObject &root, const char *member)
{
    return root.value(QLatin1String(member)).toObject().value(QStringLiteral("items")).toArray();
}
} // namespace

CSLOBSController::CSLOBSController(QObject *parent, const QJsonObject *buttonInfo)
    : QObject(parent)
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
    listSourceKindPrefix = QStringList { QStringLiteral("vlc_source_"), QStringLiteral("wasapi_output_capture_"),
        QStringLiteral("wasapi_input_capture_"), QStringLiteral("dshow_input_"), QStringLiteral("ffmpeg_source_"),
        QStringLiteral("browser_source_") };
}

CSLOBSController::~CSLOBSController() = default;

QString CSLOBSController::slobsDataFolder()
{
    if (!dataFolderOverride().isEmpty())
        return dataFolderOverride();
    // The generic data folder, not the application name swapped around the query: another
    // thread could read the process-wide name in between.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/slobs-client");
}

void CSLOBSController::setSlobsDataFolder(const QString &folder)
{
    dataFolderOverride() = folder;
}

QString CSLOBSController::idOf(const QString &nameIdText)
{
    const QStringList lines = nameIdText.split(QLatin1Char('\n'));
    return lines.size() > 1 ? lines.at(1) : QString();
}

QString CSLOBSController::collectionFile(const QString &folder, const QString &collectionId)
{
    // The id comes from the peer or from stored settings and is pasted into a path.
    if (collectionId.isEmpty() || collectionId.startsWith(QLatin1Char('.')) || collectionId.contains(QLatin1Char('/'))
        || collectionId.contains(QLatin1Char('\\')) || collectionId.contains(QChar(0)))
        return QString();
    const QString sceneCollections = folder.isEmpty() ? folder : folder + QStringLiteral("/SceneCollections");
    return sceneCollections + QLatin1Char('/') + collectionId + QStringLiteral(".json");
}

bool CSLOBSController::loadCollection(const QString &collection, const char *loggedList, QJsonObject *root)
{
    const QString folder = slobsDataFolder();
    qDebug().noquote() << "[READ Scene List] Data Path:" << folder;
    const QString path = collectionFile(folder, idOf(collection));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "[READ Scene List] FAIL to open file!";
        return false;
    }
    QByteArray bytes = file.readAll();
    file.close();
    const qint64 size = bytes.size();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    *root = QJsonDocument::fromJson(bytes).object();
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

void CSLOBSController::readSceneList(QString collection, QJsonArray *list)
{
    if (!list || !collection.contains(QLatin1Char('\n')))
        return;
    QJsonObject root;
    if (!loadCollection(collection, "scenes", &root) || root.isEmpty())
        return;
    for (const QJsonValue &value : itemsOf(root, "scenes")) {
        const QJsonObject scene = value.toObject();
        list->append(QJsonObject { { QStringLiteral("name"),
            nameIdText(
                scene.value(QStringLiteral("name")).toString(), scene.value(QStringLiteral("id")).toString()) } });
    }
}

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

bool CSLOBSController::IsSlobsAudioSource(QString id)
{
    for (const QString &prefix : qAsConst(listSourceKindPrefix))
        if (id.contains(prefix))
            return true;
    return false;
}

bool CSLOBSController::IsSlobsSceneSource(QString id)
{
    return id.contains(QStringLiteral("scene_"));
}

} // namespace QrvPluginSlobs
