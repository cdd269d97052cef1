/*
 * Tests how COBSController handles scene-collection files. It checks how a collection name becomes
 * a file base name and which JSON file in the scene folder is picked for it. It also covers
 * reading scenes, scene items, visibility and mute flags and audio sources, finding the default
 * folder, and retrying reads through waitForFile. init gives each test a fresh ObsFixture with one
 * controller, points the class-wide scene-folder provider at an "own" subfolder, and sets the
 * class-wide source-type table that decides which source ids count as audio; cleanup drops the
 * fixture.
 */
#include "ObsTestSupport.h"

#include "../../core/LogCapture.h"

#include <QDir>
#include <QThread>
#include <QtTest>

#include <atomic>

using namespace ObsTest;

namespace {
// Smallest collection file: the inner "name", which file selection checks against the requested
// collection, and a single scene "A".
QJsonObject collectionFile(const QString &name)
{
    return { { "name", name }, { "scene_order", QJsonArray { QJsonObject { { "name", "A" } } } } };
}

// A collection file with the cases the readers must get right.
QJsonObject richFile()
{
    // Items of scene Main: Cam has visible true, NoFlag has no "visible" key and reads as hidden,
    // and Music has visible false.
    const QJsonArray mainItems { QJsonObject { { "name", "Cam" }, { "visible", true } },
        QJsonObject { { "name", "NoFlag" } }, QJsonObject { { "name", "Music" }, { "visible", false } } };
    // Other shows Cam hidden, so visibility is looked up per scene. Unused appears in no scene,
    // and Mystery's id is missing from the type table set in init.
    const QJsonArray sources { QJsonObject { { "id", "scene" }, { "name", "Main" },
                                   { "settings", QJsonObject { { "items", mainItems } } } },
        QJsonObject { { "id", "scene" }, { "name", "Other" },
            { "settings",
                QJsonObject { { "items", QJsonArray { QJsonObject { { "name", "Cam" }, { "visible", false } } } } } } },
        QJsonObject { { "id", "v4l2_input" }, { "name", "Cam" }, { "muted", false } },
        QJsonObject { { "id", "ffmpeg_source" }, { "name", "Music" }, { "muted", false } },
        QJsonObject { { "id", "ffmpeg_source" }, { "name", "Unused" } },
        QJsonObject { { "id", "strange_kind" }, { "name", "Mystery" }, { "muted", false } } };
    // AuxAudioDevice2 is an empty object and never shows up in the audio lists. Desktop has no
    // "muted" key, unlike Mic.
    return { { "name", "Rich" },
        { "scene_order", QJsonArray { QJsonObject { { "name", "Main" } }, QJsonObject { { "name", "Other" } } } },
        { "sources", sources },
        { "AuxAudioDevice1", QJsonObject { { "id", "pulse_input_capture" }, { "name", "Mic" }, { "muted", false } } },
        { "AuxAudioDevice2", QJsonObject() },
        { "DesktopAudioDevice1", QJsonObject { { "id", "pulse_output_capture" }, { "name", "Desktop" } } } };
}

// Gathers each entry's "name" in list order; an entry without one gives an empty string.
QStringList names(const QJsonArray &list)
{
    QStringList out;
    for (const QJsonValue &entry : list)
        out.append(entry.toObject().value("name").toString());
    return out;
}
} // namespace

class TestObsSceneFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void baseNames_data();
    void baseNames();
    void fileChosenByInnerName();
    void readers();
    void audioSourcesByTypeAndScene();
    void noFolderReadsNothing();
    void defaultFolder_data();
    void defaultFolder();
    void fileWaitReadsThreeTimes();

private:
    // Replaced in every init, so each test and each data row starts with a new controller and
    // temporary folder.
    std::unique_ptr<ObsFixture> m_fixture;
    COBSController *m_c = nullptr;
    // The folder that the scene-folder provider returns during the test.
    QString m_folder;
};

void TestObsSceneFiles::init()
{
    m_fixture = std::make_unique<ObsFixture>();
    m_c = m_fixture->add(5);
    m_folder = m_fixture->folder.path() + QStringLiteral("/own");
    QDir().mkpath(m_folder);
    const QString folder = m_folder;
    // The provider is set for the whole class, so every controller reads from this folder; the
    // lambda keeps its own copy of the path.
    COBSController::setSceneFolderProvider([folder] { return folder; });
    // Only ids in this table are treated as audio-capable; "scene" and "strange_kind" are left out
    // on purpose.
    QrvPluginObsStudio::OBSSourceTypeList
        = { { "v4l2_input", 2 }, { "ffmpeg_source", 3 }, { "pulse_input_capture", 1 }, { "pulse_output_capture", 1 } };
}

void TestObsSceneFiles::cleanup()
{
    m_fixture.reset();
}

void TestObsSceneFiles::baseNames_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("base");
    // Spaces become underscores, the listed punctuation is removed, and all other characters,
    // including non-ASCII letters and underscores, stay. A name made only of removed characters
    // gives an empty base.
    QTest::newRow("space") << "My Scenes"
                           << "My_Scenes";
    QTest::newRow("hyphen and brackets") << "Live-Set (2)"
                                         << "LiveSet_2";
    QTest::newRow("only removed characters") << "---"
                                             << "";
    QTest::newRow("path characters") << "../../etc/passwd*"
                                     << "etcpasswd";
    QTest::newRow("every listed character") << "a`~!@#$%^&*()=+[]{}\\|;:'\",.<>/?b"
                                            << "ab";
    QTest::newRow("other characters stay") << QString::fromUtf8("Käse_1") << QString::fromUtf8("Käse_1");
}

void TestObsSceneFiles::baseNames()
{
    QFETCH(QString, collection);
    QFETCH(QString, base);
    QCOMPARE(COBSController::sceneFileBaseName(collection), base);
}

void TestObsSceneFiles::fileChosenByInnerName()
{
    // Both files are candidates for "Show"; the "name" inside decides, whatever the order.
    writeJson(m_folder + "/Show2.json", collectionFile("Show2"));
    writeJson(m_folder + "/Show.json", collectionFile("Show"));
    // The result is a bare file name, not a path. Here both "Show" and "Show2" match the "Show"
    // wildcard, so only the inner name separates them.
    QCOMPARE(m_c->generateSceneListFilename("Show", m_folder), QStringLiteral("Show.json"));
    QCOMPARE(m_c->generateSceneListFilename("Show2", m_folder), QStringLiteral("Show2.json"));
    // The wildcard ignores case; the name check uses the name as given.
    writeJson(m_folder + "/my_scenes.json", collectionFile("My Scenes"));
    // "My Scenes" becomes base "My_Scenes", which matches my_scenes.json regardless of case, and
    // that file's inner name agrees.
    QCOMPARE(m_c->generateSceneListFilename("My Scenes", m_folder), QStringLiteral("my_scenes.json"));
    // Same base and same candidate, but the inner name "My Scenes" differs from "My_Scenes", so
    // the result falls back to the base name plus ".json".
    QCOMPARE(m_c->generateSceneListFilename("My_Scenes", m_folder), QStringLiteral("My_Scenes.json"));
    // Nothing but removed characters.
    writeJson(m_folder + "/characters_only.json", collectionFile("---"));
    QCOMPARE(m_c->generateSceneListFilename("---", m_folder), QStringLiteral("characters_only.json"));
    // "***" also reduces to an empty base, and no candidate has that inner name, so the result is
    // just ".json".
    QCOMPARE(m_c->generateSceneListFilename("***", m_folder), QStringLiteral(".json"));
    // A file OBS Studio is still writing only when nothing else matches.
    writeJson(m_folder + "/Tmp.json", collectionFile("Another"));
    writeJson(m_folder + "/Tmp.json.tmp", collectionFile("Tmp"));
    // Tmp.json names "Another", so only the .tmp file carries "Tmp".
    QCOMPARE(m_c->generateSceneListFilename("Tmp", m_folder), QStringLiteral("Tmp.json.tmp"));
    writeJson(m_folder + "/Tmp2.json", collectionFile("Tmp"));
    // Tmp2.json also matches the "Tmp" wildcard and names "Tmp"; a finished file is preferred over
    // the .tmp one.
    QCOMPARE(m_c->generateSceneListFilename("Tmp", m_folder), QStringLiteral("Tmp2.json"));
    // No candidate carries the name: the plain name, even though it does not exist.
    QCOMPARE(m_c->generateSceneListFilename("Nowhere Land", m_folder), QStringLiteral("Nowhere_Land.json"));
    // A broken candidate is passed over.
    writeFile(m_folder + "/Broken.json", "{ not json");
    // Broken.json cannot be parsed, so it is skipped; the fallback plain name happens to be that
    // same file.
    QCOMPARE(m_c->generateSceneListFilename("Broken", m_folder), QStringLiteral("Broken.json"));
}

void TestObsSceneFiles::readers()
{
    writeJson(m_folder + "/Rich.json", richFile());
    // The "stale" entry is gone after the read, so readSceneList replaces the list, unlike
    // readSceneSourceList below.
    QJsonArray scenes { QJsonObject { { "name", "stale" } } };
    m_c->readSceneList("Rich", &scenes);
    QCOMPARE(names(scenes), (QStringList { "Main", "Other" }));

    // Appends, never clears; the first scene of that name only.
    QJsonArray items { QJsonObject { { "name", "kept" } } };
    m_c->readSceneSourceList("Rich", "Main", &items);
    QCOMPARE(names(items), (QStringList { "kept", "Cam", "NoFlag", "Music" }));
    // An unknown scene adds nothing, so the count stays at the earlier 4.
    m_c->readSceneSourceList("Rich", "Missing", &items);
    QCOMPARE(items.size(), 4);

    // True only when that scene's item has visible true; a missing flag, a missing item or visible
    // false in another scene all give false.
    QCOMPARE(m_c->GetSourceStateFrJsonFile("Rich", "Main", "Cam"), true);
    QCOMPARE(m_c->GetSourceStateFrJsonFile("Rich", "Other", "Cam"), false);
    QCOMPARE(m_c->GetSourceStateFrJsonFile("Rich", "Main", "NoFlag"), false);
    QCOMPARE(m_c->GetSourceStateFrJsonFile("Rich", "Main", "Missing"), false);
    // Only a source with muted false reads as false. Sources without the key (Desktop, Unused) and
    // unknown names read as true, and Music is found among the plain sources.
    QCOMPARE(m_c->GetAudioStateFrJsonFile("Rich", "Mic"), false);
    QCOMPARE(m_c->GetAudioStateFrJsonFile("Rich", "Desktop"), true);
    QCOMPARE(m_c->GetAudioStateFrJsonFile("Rich", "Music"), false);
    QCOMPARE(m_c->GetAudioStateFrJsonFile("Rich", "Unused"), true);
    QCOMPARE(m_c->GetAudioStateFrJsonFile("Rich", "Missing"), true);

    // Text after a NUL is ignored, so a file padded with zeros still reads.
    QByteArray padded = QJsonDocument(richFile()).toJson();
    // Renames the inner collection so the file is chosen for "Padded" and not for "Rich".
    padded.replace("\"Rich\"", "\"Padded\"");
    // Three NUL bytes, then text that is not JSON.
    writeFile(m_folder + "/Padded.json", padded + QByteArray(3, '\0') + "garbage");
    scenes = QJsonArray();
    m_c->readSceneList("Padded", &scenes);
    QCOMPARE(names(scenes), (QStringList { "Main", "Other" }));

    // Unreadable or damaged files give the failure results.
    writeFile(m_folder + "/Damaged.json", "{\"name\": \"Damaged\", ");
    // A file that is there but cut short, and a file that does not exist, give the same results.
    for (const QString &collection : { QStringLiteral("Damaged"), QStringLiteral("Absent") }) {
        scenes = QJsonArray { QJsonObject { { "name", "kept" } } };
        m_c->readSceneList(collection, &scenes);
        QCOMPARE(names(scenes), QStringList { "kept" });
        QCOMPARE(m_c->GetSourceStateFrJsonFile(collection, "Main", "Cam"), false);
        QCOMPARE(m_c->GetAudioStateFrJsonFile(collection, "Mic"), true);
    }
}

void TestObsSceneFiles::audioSourcesByTypeAndScene()
{
    writeJson(m_folder + "/Rich.json", richFile());
    // Another collection: every audio-capable source, the global devices first.
    QJsonArray audio { QJsonObject { { "name", "kept" } } };
    // Not the current collection: first the global devices Mic and Desktop, then typed sources in
    // file order (Music, Unused). Scenes and Mystery are skipped because their ids are not in the
    // type table. New entries are added after "kept".
    m_c->readAudioSourceList("Rich", &audio);
    QCOMPARE(names(audio), (QStringList { "kept", "Mic", "Desktop", "Music", "Unused" }));

    // The current collection with filled caches: only sources some scene uses.
    m_c->obsCurrentCollection = QStringLiteral("Rich");
    m_c->collectionList = QJsonArray { QJsonObject { { "sc-name", "Rich" } } };
    m_c->updateAllSceneList();
    m_c->updateAllSceneSourceList();
    // Cache keys are the collection and scene names joined with a dot.
    QCOMPARE(m_c->sourceListByScene.keys(), (QStringList { "Rich.Main", "Rich.Other" }));
    audio = QJsonArray();
    m_c->readAudioSourceList("Rich", &audio);
    // With the caches filled, Unused drops out because no scene item names it.
    QCOMPARE(names(audio), (QStringList { "Mic", "Desktop", "Music" }));
    m_c->updateAllCollectionAudioSourceList();
    QCOMPARE(names(m_c->audioListByCollection.value("Rich")), (QStringList { "Mic", "Desktop", "Music" }));

    // Without source types nothing counts as audio, and the refresh asks OBS Studio first.
    QrvPluginObsStudio::OBSSourceTypeList.clear();
    audio = QJsonArray();
    m_c->readAudioSourceList("Other", &audio);
    m_c->obsCurrentCollection.clear();
    m_c->readAudioSourceList("Rich", &audio);
    QCOMPARE(names(audio), (QStringList { "Mic", "Desktop" }));
    m_c->updateAllCollectionAudioSourceList();
    QVERIFY(m_c->audioListsAwaitTypes);
    // The cached Rich list keeps its earlier three entries while the refresh waits for types.
    QCOMPARE(names(m_c->audioListByCollection.value("Rich")), (QStringList { "Mic", "Desktop", "Music" }));

    // "a.b"+"c" and "a"+"b.c" share one entry.
    writeJson(m_folder + "/ab.json",
        { { "name", "a.b" }, { "scene_order", QJsonArray { QJsonObject { { "name", "c" } } } },
            { "sources",
                QJsonArray { QJsonObject { { "id", "scene" }, { "name", "c" },
                    { "settings",
                        QJsonObject { { "items", QJsonArray { QJsonObject { { "name", "first" } } } } } } } } } });
    writeJson(m_folder + "/a.json",
        { { "name", "a" }, { "scene_order", QJsonArray { QJsonObject { { "name", "b.c" } } } },
            { "sources",
                QJsonArray { QJsonObject { { "id", "scene" }, { "name", "b.c" },
                    { "settings",
                        QJsonObject { { "items", QJsonArray { QJsonObject { { "name", "second" } } } } } } } } } });
    // Both files are read in this order, so the later collection "a" writes the shared key last.
    m_c->collectionList = QJsonArray { QJsonObject { { "sc-name", "a.b" } }, QJsonObject { { "sc-name", "a" } } };
    m_c->updateAllSceneSourceList();
    QCOMPARE(m_c->sourceListByScene.keys(), QStringList { "a.b.c" });
    // Only "second" remains, because the second write replaced the first.
    QCOMPARE(names(m_c->sourceListByScene.value("a.b.c")), QStringList { "second" });
}

void TestObsSceneFiles::noFolderReadsNothing()
{
    // An empty folder makes each reader return its failure result without touching the file
    // system.
    COBSController::setSceneFolderProvider([] { return QString(); });
    // Collects log lines written during this test, so the test can show that no open was
    // attempted.
    LogCapture log;
    QJsonArray scenes { QJsonObject { { "name", "kept" } } };
    m_c->readSceneList("Live Show", &scenes);
    m_c->readSceneSourceList("Live Show", "Intro", &scenes);
    m_c->readAudioSourceList("Live Show", &scenes);
    QCOMPARE(names(scenes), QStringList { "kept" });
    QCOMPARE(m_c->GetSourceStateFrJsonFile("Live Show", "Intro", "Logo"), false);
    // Same results as for an absent file: hidden, and true for the audio state.
    QCOMPARE(m_c->GetAudioStateFrJsonFile("Live Show", "Mic/Aux"), true);
    // Nothing was even tried (a try would log its failure to open "/Live_Show.json").
    QCOMPARE(log.lines(), QStringList());
}

void TestObsSceneFiles::defaultFolder_data()
{
    QTest::addColumn<bool>("native");
    QTest::addColumn<bool>("flatpak");
    QTest::addColumn<bool>("snap");
    QTest::addColumn<QString>("expected");
    // The config folder wins whenever it exists; the flatpak or snap folder is chosen only when it
    // alone exists. With none, the config path is still returned.
    QTest::newRow("neither") << false << false << false << "config";
    QTest::newRow("native") << true << false << false << "config";
    QTest::newRow("flatpak only") << false << true << false << "flatpak";
    QTest::newRow("both") << true << true << false << "config";
    QTest::newRow("snap only") << false << false << true << "snap";
    QTest::newRow("native and snap") << true << false << true << "config";
}

void TestObsSceneFiles::defaultFolder()
{
    QFETCH(bool, native);
    QFETCH(bool, flatpak);
    QFETCH(bool, snap);
    QFETCH(QString, expected);
    const QString root = m_fixture->folder.path();
    const QString config = root + "/config/obs-studio/basic/scenes";
    const QString flat = root + "/home/.var/app/com.obsproject.Studio/config/obs-studio/basic/scenes";
    const QString snapped = root + "/home/snap/obs-studio/current/.config/obs-studio/basic/scenes";
    // Removes the folders so that only the ones this row creates exist; HOME itself is always
    // present.
    QDir(root + "/config").removeRecursively();
    QDir(root + "/home").removeRecursively();
    QDir().mkpath(root + "/home");
    if (native)
        QDir().mkpath(config);
    if (flatpak)
        QDir().mkpath(flat);
    if (snap)
        QDir().mkpath(snapped);
    // HOME and XDG_CONFIG_HOME are changed only around the lookup and restored before any
    // QCOMPARE, so a failing row cannot leave them redirected.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", (root + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    const QString folder = COBSController::defaultSceneFolder();
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    // The config candidate comes from XDG_CONFIG_HOME; the flatpak and snap candidates come from
    // HOME.
    QCOMPARE(folder, expected == "config" ? config : expected == "flatpak" ? flat : snapped);
    // Checks that the lookup left the application name as this test's own.
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("tst_obsscenefiles"));
}

void TestObsSceneFiles::fileWaitReadsThreeTimes()
{
    const QString path = m_folder + "/Late.json";
    QJsonObject file = collectionFile("Late");
    writeJson(path, file);
    const auto readScenes = [this](QJsonArray *list) { m_c->readSceneList("Late", list); };
    const auto showsB = [](const QJsonArray &list) { return names(list).contains("B"); };

    // Another thread writes the change between the second and the third read (the wait
    // blocks this one).
    std::atomic<int> reads { 0 };
    QJsonArray list;
    // The writer waits until two reads have finished. It then writes to a ".new" file and renames
    // it into place, so the third read sees a complete file.
    QThread *writer = QThread::create([&] {
        while (reads.load() < 2)
            QThread::msleep(1);
        QJsonObject changed = file;
        changed["scene_order"] = QJsonArray { QJsonObject { { "name", "B" } } };
        writeJson(path + ".new", changed);
        QFile::remove(path);
        QFile::rename(path + ".new", path);
    });
    writer->start();
    // waitForFile calls the reader, tests the result with the predicate, and retries up to three
    // reads in all, blocking this thread between reads. It returns whether the predicate held.
    const bool shown = m_c->waitForFile(
        [&](QJsonArray *out) {
            readScenes(out);
            ++reads;
        },
        showsB, &list);
    // Joins the writer before deleting it; the thread has no parent, so it is deleted here.
    writer->wait();
    delete writer;
    QVERIFY(shown);
    // The change only becomes visible on the third read.
    QCOMPARE(reads.load(), 3);
    QCOMPARE(names(list), QStringList { "B" });

    // Never there: three reads, then the wait gives up with what the last read gave.
    reads = 0;
    list = QJsonArray();
    // "Late" has no sources, so scene A's item list stays empty, the predicate never holds, and
    // the result is false.
    QVERIFY(!m_c->waitForFile(
        [&](QJsonArray *out) {
            ++reads;
            m_c->readSceneSourceList("Late", "A", out);
        },
        [](const QJsonArray &l) { return !l.isEmpty(); }, &list));
    QCOMPARE(reads.load(), 3);
}

QTEST_MAIN(TestObsSceneFiles)
#include "tst_obsscenefiles.moc"
