#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

namespace QrvPluginSlobs {

// The object behind one Streamlabs OBS button: its link to the application, the mirror of
// its collections, scenes, items and sources, and the readers of the application's
// scene-collection files.
class CSLOBSController : public QObject {
    Q_OBJECT
public:
    CSLOBSController(QObject *parent, const QJsonObject *buttonInfo);
    ~CSLOBSController() override;

    // Scene-collection files. The first argument is a collection's name-id text (name, line
    // feed, id); the readers append to the array and never clear it.
    void readSceneList(QString collection, QJsonArray *list);
    void readSceneSourceList(QString collection, QString scene, QJsonArray *list);
    void readAudioSourceList(QString collection, QJsonArray *list);
    bool IsSlobsAudioSource(QString id);
    bool IsSlobsSceneSource(QString id);

    // The application's data folder ("slobs-client" in the user's data folder); tests and
    // unusual installations may point it elsewhere. An empty override restores the default.
    static QString slobsDataFolder();
    static void setSlobsDataFolder(const QString &folder);

    // The id part of a name-id text: its second line.
    static QString idOf(const QString &nameIdText);
    // A collection's file, or "" when the id could lead outside the folder.
    static QString collectionFile(const QString &folder, const QString &collectionId);

    QString strUuid;
    int nType = 0;
    int nSlobsPort = 28194;
    QMap<QString, int> mapEventNumber;
    QStringList listSourceKindPrefix;

private:
    // Finds, opens and parses a collection's file; false (with the log line) when it cannot be
    // opened. An empty root object comes back empty. With `loggedList` ("scenes", "sources") the
    // file's path, size and that list's length are logged.
    bool loadCollection(const QString &collection, const char *loggedList, QJsonObject *root);
};

} // namespace QrvPluginSlobs
