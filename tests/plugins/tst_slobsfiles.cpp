// Reading the streaming application's scene-collection files: the three list readers, the two
// source-kind tests, the folder, ids that could escape it, and what the log may hold.
#include "../device/MessageLog.h"
#include "FakeSlobsServer.h"
#include "plugins/Streamlabs/CSLOBSController.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using QrvPluginSlobs::CSLOBSController;

namespace {
// Builds a collection root in the nesting the readers expect: sources and scenes each keep their
// array under an "items" key.
QJsonObject file(const QJsonArray &sources, const QJsonArray &scenes)
{
    return { { "sources", QJsonObject { { "items", sources } } }, { "scenes", QJsonObject { { "items", scenes } } } };
}

// A scene element keeps its items one level down, under sceneItems.items, so the readers must go
// through that extra object.
QJsonObject scene(const QString &id, const QString &name, const QJsonArray &items)
{
    return { { "id", id }, { "name", name }, { "sceneItems", QJsonObject { { "items", items } } } };
}

// The item's sourceId is what the readers match against a source's id to find the item's name.
QJsonObject item(const QString &id, const QString &sourceId)
{
    return { { "id", id }, { "sourceId", sourceId }, { "visible", true } };
}

// Collects each element's "name". A non-object element or a missing name gives an empty string.
// The readers pack several parts into the name, joined by '\n' (for example "Live\nscene_a"), so
// comparing these lists checks the parts together.
QStringList names(const QJsonArray &list)
{
    QStringList out;
    for (const QJsonValue &v : list)
        out << v.toObject().value("name").toString();
    return out;
}
} // namespace

class TestSlobsFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sceneListReadsEveryScene();
    void sceneItemsOfTheFirstMatchingScene_data();
    void sceneItemsOfTheFirstMatchingScene();
    void audioListTakesSourcesWithMixers();
    void unreadableOrEscapingFilesReadNothing_data();
    void unreadableOrEscapingFilesReadNothing();
    void kindTests_data();
    void kindTests();
    void defaultFolderIsTheGenericDataFolder();
    void readersReadTheFakesFiles();

private:
    void write(const QString &id, const QByteArray &bytes);
    void write(const QString &id, const QJsonObject &root) { write(id, QJsonDocument(root).toJson()); }

    // All three members are rebuilt by init for every test function and dropped by cleanup, so no
    // test sees another's files, controller or log.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSLOBSController> m_controller;
    std::unique_ptr<MessageLog> m_log;
};

// The data folder is set before the controller is built, and the SceneCollections folder is
// created first, so every reader call in the tests resolves ids inside this temporary tree.
void TestSlobsFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir(m_dir->path()).mkpath("slobs-client/SceneCollections");
    CSLOBSController::setSlobsDataFolder(m_dir->filePath("slobs-client"));
    const QJsonObject info { { "type", 1 }, { "uuid", "u-1" } };
    m_controller = std::make_unique<CSLOBSController>(nullptr, &info);
    m_log = std::make_unique<MessageLog>();
}

// The folder override is static state shared by every test, so it is cleared here. That keeps the
// next init, and defaultFolderIsTheGenericDataFolder, starting from no override.
void TestSlobsFiles::cleanup()
{
    m_log.reset();
    CSLOBSController::setSlobsDataFolder(QString());
    m_controller.reset();
    m_dir.reset();
}

// An id "c1" becomes SceneCollections/c1.json. A failing QVERIFY here returns only from this
// helper; the test itself carries on.
void TestSlobsFiles::write(const QString &id, const QByteArray &bytes)
{
    QFile f(m_dir->filePath("slobs-client/SceneCollections/" + id + ".json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The collection argument is "name\nid", and only the part after the newline picks the file. The
// third element has no id and a non-string name, so it reads as "\n".
void TestSlobsFiles::sceneListReadsEveryScene()
{
    write(
        "c1", file({}, { scene("scene_a", "Live", {}), scene("scene_b", "Live", {}), QJsonObject { { "name", 3 } } }));
    QJsonArray list { QJsonObject { { "name", "kept\n1" } }, QJsonObject { { "name", "kept\n2" } } };
    m_controller->readSceneList("Main\nc1", &list);
    // Appended after what was there; equal names stay apart by id; a bad element reads empty.
    QCOMPARE(names(list), (QStringList { "kept\n1", "kept\n2", "Live\nscene_a", "Live\nscene_b", "\n" }));
    // The kind test depends only on the id: scene_a contains the lower-case "scene" that kindTests
    // shows is enough.
    QCOMPARE(m_controller->IsSlobsSceneSource("scene_a"), true);
    m_controller->readSceneList("Main\nc1", nullptr); // returns at once
}

// The scene argument is "name\nid", and both parts must match exactly, with case counting. With
// two scenes sharing name and id, only the first is read, so its i1 and i2 appear and the later
// scene's i9 never does.
void TestSlobsFiles::sceneItemsOfTheFirstMatchingScene_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("first of two equal scenes")
        << "Live\nscene_a" << QStringList { "Camera\ncam\ni1", "Overlay\nov\ni2" };
    QTest::newRow("unknown source id reads empty") << "Other\nscene_b" << QStringList { "\nnone\ni3" };
    QTest::newRow("no such scene") << "Live\nscene_zz" << QStringList {};
    QTest::newRow("name differs in case") << "live\nscene_a" << QStringList {};
}

void TestSlobsFiles::sceneItemsOfTheFirstMatchingScene()
{
    QFETCH(QString, scene);
    QFETCH(QStringList, expected);
    // Two sources share the id "cam". The expected "Camera" shows that the later one in the array
    // names the item. A sourceId with no source, "none", still lists the item with an empty name.
    const QJsonArray sources { QJsonObject { { "id", "cam" }, { "name", "Old Camera" } },
        QJsonObject { { "id", "ov" }, { "name", "Overlay" } }, QJsonObject { { "id", "cam" }, { "name", "Camera" } } };
    write("c1",
        file(sources,
            { ::scene("scene_a", "Live", { item("i1", "cam"), item("i2", "ov") }),
                ::scene("scene_b", "Other", { item("i3", "none") }),
                ::scene("scene_a", "Live", { item("i9", "ov") }) }));
    QJsonArray list;
    m_controller->readSceneSourceList("Main\nc1", scene, &list);
    QCOMPARE(names(list), expected);
}

// A source is listed when it has an "audioMixers" key, whatever the key's value: null, an empty
// array and a number all qualify. The first source has no such key and is left out.
void TestSlobsFiles::audioListTakesSourcesWithMixers()
{
    const QJsonArray sources { QJsonObject { { "id", "wasapi_input_capture_1" }, { "name", "No mixers" } },
        QJsonObject { { "id", "x1" }, { "name", "Null" }, { "audioMixers", QJsonValue() } },
        QJsonObject { { "id", "x2" }, { "name", "Empty" }, { "audioMixers", QJsonArray() } },
        QJsonObject { { "id", "x3" }, { "name", "Full" }, { "audioMixers", 255 } } };
    write("c1", file(sources, {}));
    QJsonArray list;
    m_controller->readAudioSourceList("Main\nc1", &list);
    QCOMPARE(names(list), (QStringList { "Null\nx1", "Empty\nx2", "Full\nx3" }));
}

// openFails marks ids that leave the folder or name no file. Each of the three readers logs one
// open failure for them. The other rows either carry no id at all, or open a file that is not JSON
// or holds no lists, and they log no open failure.
void TestSlobsFiles::unreadableOrEscapingFilesReadNothing_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<bool>("openFails");
    QTest::newRow("missing file") << "Main\nmissing" << true;
    QTest::newRow("parent folder") << "Main\n../../secret" << true;
    QTest::newRow("slash") << "Main\nsub/c1" << true;
    QTest::newRow("backslash") << "Main\n..\\c1" << true;
    QTest::newRow("leading dot") << "Main\n.hidden" << true;
    QTest::newRow("NUL") << QString("Main\nc1") + QChar(0) << true;
    QTest::newRow("no id at all") << "Main" << false;
    QTest::newRow("not json") << "Main\nbroken" << false;
    QTest::newRow("empty object") << "Main\nempty" << false;
}

void TestSlobsFiles::unreadableOrEscapingFilesReadNothing()
{
    QFETCH(QString, collection);
    QFETCH(bool, openFails);
    // A readable JSON file outside the folder that an escaping id would reach.
    QFile secret(m_dir->filePath("secret.json"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write(QJsonDocument(file({ QJsonObject { { "id", "s" }, { "name", "Leak" }, { "audioMixers", 1 } } },
                                   { scene("scene_s", "Leak", {}) }))
                     .toJson());
    secret.close();
    write("c1",
        file({ QJsonObject { { "id", "a" }, { "name", "A" }, { "audioMixers", 1 } } }, { scene("scene_c", "C", {}) }));
    // A real sub/c1.json gives the slash row a file it could reach if the separator were allowed.
    QDir(m_dir->filePath("slobs-client/SceneCollections")).mkpath("sub");
    QFile::copy(m_dir->filePath("slobs-client/SceneCollections/c1.json"),
        m_dir->filePath("slobs-client/SceneCollections/sub/c1.json"));
    write("broken", QByteArray("{ not json"));
    write("empty", QByteArray("{}"));

    // The single kept element proves that all three readers leave an existing list untouched when
    // they read nothing.
    QJsonArray list { QJsonObject { { "name", "kept\n1" } } };
    m_controller->readSceneList(collection, &list);
    m_controller->readAudioSourceList(collection, &list);
    m_controller->readSceneSourceList(collection, "Leak\nscene_s", &list);
    QCOMPARE(names(list), QStringList { "kept\n1" });
    QCOMPARE(m_log->lines().filter("[READ Scene List] FAIL to open file!").size(), openFails ? 3 : 0);
}

// As the rows show, the audio test matches its lower-case prefixes anywhere in the id, and the
// scene test matches a lower-case "scene" anywhere. Ids in other cases fail both tests.
void TestSlobsFiles::kindTests_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("scene");
    QTest::newRow("browser source") << "browser_source_1" << true << false;
    QTest::newRow("prefix in the middle") << "x_dshow_input_2" << true << false;
    QTest::newRow("each prefix: vlc") << "vlc_source_3" << true << false;
    QTest::newRow("each prefix: wasapi out") << "wasapi_output_capture_3" << true << false;
    QTest::newRow("each prefix: ffmpeg") << "ffmpeg_source_3" << true << false;
    QTest::newRow("image") << "image_source_4" << false << false;
    QTest::newRow("upper case") << "BROWSER_SOURCE_5" << false << false;
    QTest::newRow("scene") << "scene_6" << false << true;
    QTest::newRow("scene in the middle") << "my_scene_7" << false << true;
    QTest::newRow("scene in another case") << "Scene_8" << false << false;
}

void TestSlobsFiles::kindTests()
{
    QFETCH(QString, id);
    QFETCH(bool, audio);
    QFETCH(bool, scene);
    QCOMPARE(m_controller->IsSlobsAudioSource(id), audio);
    QCOMPARE(m_controller->IsSlobsSceneSource(id), scene);
    // Clearing the public prefix list makes every id fail the audio test. This shows the test
    // reads the list at each call.
    m_controller->listSourceKindPrefix.clear();
    QCOMPARE(m_controller->IsSlobsAudioSource(id), false);
}

// With no override, the folder comes from XDG_DATA_HOME plus "slobs-client". The variable is
// restored so later tests see the original environment.
void TestSlobsFiles::defaultFolderIsTheGenericDataFolder()
{
    CSLOBSController::setSlobsDataFolder(QString());
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_dir->filePath("data").toUtf8());
    QCOMPARE(CSLOBSController::slobsDataFolder(), m_dir->filePath("data/slobs-client"));
    // The application's own name is never touched.
    QCOMPARE(QCoreApplication::applicationName(), QString("tst_slobsfiles"));
    qputenv("XDG_DATA_HOME", saved);
    // With an empty folder the result is "/" + id + ".json", which shows how collectionFile joins
    // its parts.
    QCOMPARE(CSLOBSController::collectionFile(QString(), "c1"), QString("/c1.json"));
}

// The fake lays out its collection under the temporary tree. The readers find it through the
// folder that init pointed at m_dir/slobs-client.
void TestSlobsFiles::readersReadTheFakesFiles()
{
    KdEmu::FakeSlobsServer fake;
    fake.setDataFolder(m_dir->path());
    fake.loadDefaultModel();
    const auto *main = fake.collection(fake.activeCollectionId());
    const QString collection = main->name + '\n' + main->id;
    QJsonArray scenes, items, audio;
    m_controller->readSceneList(collection, &scenes);
    QCOMPARE(names(scenes), (QStringList { "Live\n" + main->scenes[0].id, "Be Right Back\n" + main->scenes[1].id }));
    // The first scene entry, "Live\n<id>", is passed back unchanged as the scene argument.
    m_controller->readSceneSourceList(collection, names(scenes)[0], &items);
    QCOMPARE(items.size(), 2);
    QVERIFY(names(items)[0].startsWith("Camera\ndshow_input_"));
    m_controller->readAudioSourceList(collection, &audio);
    QCOMPARE(audio.size(), 3);
    // section('\n', 1) takes the id half of each "name\nid" entry. Every listed audio source must
    // also pass the kind test.
    for (const QJsonValue &v : audio)
        QVERIFY(m_controller->IsSlobsAudioSource(v.toObject().value("name").toString().section('\n', 1)));
    // The log names the file and its size, never its content.
    QVERIFY(!m_log->lines().filter("[READ Scene List] J-Data:").isEmpty());
    // Any line mentioning J-Data must not contain a brace or a "sceneItems" key, so the parsed
    // JSON is never dumped into the log.
    for (const QString &line : m_log->lines().filter("J-Data"))
        QVERIFY2(!line.contains("sceneItems") && !line.contains('{'), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestSlobsFiles)
#include "tst_slobsfiles.moc"
