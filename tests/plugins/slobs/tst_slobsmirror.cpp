// The Streamlabs OBS controller's mirror: the maps rebuilt from the collection files, the list
// and state queries answered from them, and button states read from the files.
#include "../../device/MessageLog.h"
#include "SlobsTestSupport.h"

#include <QDir>

using namespace SlobsTest;

namespace {
// Builds the root of a scene-collection file: the sources and the scenes each sit as an array
// under their own "items" member, which is the shape the controller's file reads walk.
QJsonObject fileOf(const QJsonArray &sources, const QJsonArray &scenes)
{
    return { { "sources", QJsonObject { { "items", sources } } }, { "scenes", QJsonObject { { "items", scenes } } } };
}

// A scene carries its id, its name and its items under "sceneItems"."items"; the default empty
// array gives a scene with no items, like "Pause" or the two "Same" scenes.
QJsonObject sceneOf(const QString &id, const QString &name, const QJsonArray &items = {})
{
    return { { "id", id }, { "name", name }, { "sceneItems", QJsonObject { { "items", items } } } };
}

// The "visible" member is only written when a value is passed, so a test can tell an item with no
// visibility at all (the "visible missing" case) from a hidden one.
QJsonObject itemOf(const QString &id, const QString &sourceId, const QJsonValue &visible = QJsonValue::Undefined)
{
    QJsonObject item { { "id", id }, { "sourceId", sourceId } };
    if (!visible.isUndefined())
        item.insert("visible", visible);
    return item;
}

// The keys are written only when asked for. With mixers false there is no "audioMixers" key at
// all. A Null mixerValue writes the key with a null value. An Undefined muted leaves "muted" out.
// The file-state cases use these to tell a missing key from a present but empty one.
QJsonObject sourceOf(const QString &id, const QString &name, const QJsonValue &muted = QJsonValue::Undefined,
    bool mixers = true, const QJsonValue &mixerValue = 1)
{
    QJsonObject source { { "id", id }, { "name", name } };
    if (mixers)
        source.insert("audioMixers", mixerValue);
    if (!muted.isUndefined())
        source.insert("muted", muted);
    return source;
}

// Gives the shape of arrCollectionList: one object per collection text under "sc-name", in the
// order given.
QJsonArray collections(const QStringList &texts)
{
    QJsonArray list;
    for (const QString &t : texts)
        list.append(QJsonObject { { "sc-name", t } });
    return list;
}

// Gives the shape of the map values and of the expected reply lists: one {"name": text} object per
// entry.
QJsonArray names(const QStringList &texts)
{
    QJsonArray list;
    for (const QString &t : texts)
        list.append(QJsonObject { { "name", t } });
    return list;
}
} // namespace

// Each test works against collection files in a temporary directory. init points XDG_DATA_HOME at
// that directory, and cleanup puts the variable back and deletes the directory.
class TestSlobsMirror : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void refresh_data();
    void refresh();
    void refreshRebuildsTheMapsOfItsType_data();
    void refreshRebuildsTheMapsOfItsType();
    void queries_data();
    void queries();
    void fileStates_data();
    void fileStates();

private:
    // Files are named after the collection id plus ".json". A failed open stops only this helper,
    // through QVERIFY's return, and marks the test failed.
    void write(const QString &id, const QJsonObject &root);

    // Owned here; resetting it in cleanup deletes the directory with every file written during the
    // test.
    std::unique_ptr<QTemporaryDir> m_home;
    // Saved before the override so that cleanup can put the caller's value back.
    QByteArray m_previousHome;
};

void TestSlobsMirror::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_previousHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_home->path().toUtf8());
    CSLOBSController::setSlobsDataFolder(QString());
    // Creates the folder that write() puts files into, because QFile does not create missing
    // directories.
    QDir().mkpath(m_home->path() + "/slobs-client/SceneCollections");
}

void TestSlobsMirror::cleanup()
{
    qputenv("XDG_DATA_HOME", m_previousHome);
    m_home.reset();
}

void TestSlobsMirror::write(const QString &id, const QJsonObject &root)
{
    QFile file(m_home->path() + "/slobs-client/SceneCollections/" + id + ".json");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson());
}

// "list" is what goes into arrCollectionList. The next three columns are the keys each map must
// hold afterwards, in QMap key order. "itemsOfFirstKey" is the size of the first item list, and -1
// skips that check.
void TestSlobsMirror::refresh_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("sceneKeys");
    QTest::addColumn<QStringList>("itemKeys");
    QTest::addColumn<QStringList>("audioKeys");
    QTest::addColumn<int>("itemsOfFirstKey");

    // The item keys below show that nameId joins a name and an id with a line feed, e.g.
    // nameId("Live", "scene_1") is "Live\nscene_1". "Gone" points at the id "nofile", and no file
    // is ever written for it.
    const QString a = nameId("A", "a"), b = nameId("B", "b"), gone = nameId("Gone", "nofile");
    // An empty collection list must also drop the "Old" entries seeded before the refresh.
    QTest::newRow("empty list empties every map")
        << QStringList {} << QStringList {} << QStringList {} << QStringList {} << -1;
    // A collection whose file is missing still gets a scene key and an audio key, both with empty
    // lists, but no item keys because it has no scenes.
    QTest::newRow("missing file keeps its key")
        << QStringList { gone } << QStringList { gone } << QStringList {} << QStringList { gone } << -1;
    // File "a" has "Live" with two items and "Pause" with none, so both scenes get an item key.
    // Only the camera shows up under the audio key, since the image source has no "audioMixers".
    QTest::newRow("two scenes, two item keys")
        << QStringList { a } << QStringList { a } << QStringList { a + ".Live\nscene_1", a + ".Pause\nscene_2" }
        << QStringList { a } << 2;
    // The list order b, a comes back as a, b because the maps are ordered by key. Both scenes
    // named "Same" keep their own item key because the scene id is part of it.
    QTest::newRow("same-named scenes differ in their id")
        << QStringList { b, a } << QStringList { a, b }
        << QStringList { a + ".Live\nscene_1", a + ".Pause\nscene_2", b + ".Same\nscene_x", b + ".Same\nscene_y" }
        << QStringList { a, b } << 2;
}

void TestSlobsMirror::refresh()
{
    QFETCH(QStringList, list);
    QFETCH(QStringList, sceneKeys);
    QFETCH(QStringList, itemKeys);
    QFETCH(QStringList, audioKeys);
    QFETCH(int, itemsOfFirstKey);

    // Collection "a": "Camera" has mixers and "Image" does not, and scene_1 holds one item for
    // each source.
    write("a",
        fileOf({ sourceOf("cam", "Camera"), sourceOf("img", "Image", QJsonValue::Undefined, false) },
            { sceneOf("scene_1", "Live", { itemOf("i1", "cam"), itemOf("i2", "img") }), sceneOf("scene_2", "Pause") }));
    // Collection "b" has no sources, and its two scenes share a name but differ in id.
    write("b", fileOf({}, { sceneOf("scene_x", "Same"), sceneOf("scene_y", "Same") }));

    // The second argument is the port, as makeController(type, peer.server.port()) shows in
    // another test. Here the update methods are called directly and only read files.
    auto controller = makeController(5, 1);
    // Whatever was there before is gone, not merged.
    controller->mapSceneList.insert(nameId("Old", "old"), names({ "x" }));
    controller->mapSceneItemList.insert(nameId("Old", "old") + ".x", names({ "x" }));
    controller->mapAudioSourceList.insert(nameId("Old", "old"), names({ "x" }));
    // The collection list decides which files are read; map keys not named here must disappear.
    controller->arrCollectionList = collections(list);
    // Running both rounds on the same files checks that a refresh rebuilds the maps and does not
    // add to them.
    for (int round = 0; round < 2; ++round) { // a second refresh of unchanged files is the same
        controller->updateAllSceneList();
        controller->updateAllSceneSourceList();
        controller->updateAllCollectionAudioSourceList();
        QCOMPARE(controller->mapSceneList.keys(), sceneKeys);
        QCOMPARE(controller->mapSceneItemList.keys(), itemKeys);
        QCOMPARE(controller->mapAudioSourceList.keys(), audioKeys);
        if (itemsOfFirstKey >= 0) {
            QCOMPARE(controller->mapSceneItemList.first().size(), itemsOfFirstKey);
            // An item key is collection text, ".", scene text. Each text holds one line feed, so
            // the key holds two, e.g. "A\na.Live\nscene_1".
            QCOMPARE(controller->mapSceneItemList.firstKey().count('\n'), 2);
        }
        // The audio entries use the form name, line feed, id. "Image" is dropped because its
        // source has no "audioMixers" key.
        for (const QString &key : audioKeys)
            if (key == nameId("A", "a"))
                QCOMPARE(controller->mapAudioSourceList.value(key), names({ "Camera\ncam" }));
    }
    // The missing file leaves its key in place but with an empty scene list.
    if (list.contains(nameId("Gone", "nofile")))
        QVERIFY(controller->mapSceneList.value(nameId("Gone", "nofile")).isEmpty());
}

// The row names tie the numbers to the kinds: 1 scene, 4 source, 5 audio. The columns say whether
// that kind rebuilds the item map and the audio map.
void TestSlobsMirror::refreshRebuildsTheMapsOfItsType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("items");
    QTest::addColumn<bool>("audio");
    QTest::newRow("scene") << 1 << false << false;
    QTest::newRow("source") << 4 << true << false;
    QTest::newRow("audio") << 5 << true << true;
}

// After the start-up, the answer to request id 6 is sent again with the fake's own collection
// list. Only the maps of the controller's kind must be rebuilt, which a sentinel key shows.
void TestSlobsMirror::refreshRebuildsTheMapsOfItsType()
{
    QFETCH(int, type);
    QFETCH(bool, items);
    QFETCH(bool, audio);
    Peer peer;
    QVERIFY(peer.listen());
    // The fake listens on a free port and the controller connects to it there.
    auto controller = makeController(type, peer.server.port());
    Views views(controller.get());
    controller->ReconnectToObs();
    QTRY_COMPARE(views.initCompleted, 1);
    QTRY_COMPARE(peer.ids().size(), 15); // the start-up's requests and the second "activeCollection"
    // Gives the start-up's last answers time to arrive before the sentinel is planted, so that no
    // start-up rebuild removes it.
    QTest::qWait(50);
    const QString sentinel = nameId("Sentinel", "s");
    // No real collection text has this form, so the sentinel survives only where the map is left
    // untouched.
    controller->mapSceneItemList.insert(sentinel, {});
    controller->mapAudioSourceList.insert(sentinel, {});
    // The count before the answer, so that exactly one request can be waited for after it.
    const int requests = peer.ids().size();
    QJsonArray list;
    // The list sent is the fake's current list, so the refresh meets no changed collections.
    for (const auto &c : peer.server.collections())
        list.append(QJsonObject { { "id", c.id }, { "name", c.name } });
    peer.server.sendAnswer(6, list);
    QTRY_COMPARE(peer.ids().size(), requests + 1); // the "activeCollection" after the refresh
    // The last request must carry id 8, which the comment above ties to "activeCollection".
    QCOMPARE(peer.ids().last(), 8);
    // The fake has two collections, and every kind rebuilds the scene map from them.
    QCOMPARE(controller->mapSceneList.size(), 2);
    // A source controller rebuilds items but not audio, and an audio controller rebuilds both, so
    // the sentinel must be gone from just those maps.
    QCOMPARE(controller->mapSceneItemList.contains(sentinel), !items);
    QCOMPARE(controller->mapAudioSourceList.contains(sentinel), !audio);
}

// "empty" queries a fresh controller and "fixture" one filled in queries(). Only the members
// listed in "expected" are compared, and an empty "expected" means the query must get no reply at
// all.
void TestSlobsMirror::queries_data()
{
    QTest::addColumn<QString>("mirror"); // "empty", "fixture"
    QTest::addColumn<int>("type");
    QTest::addColumn<QJsonObject>("query");
    QTest::addColumn<QJsonObject>("expected"); // members that must match; {} for no answer

    // These texts match the ones queries() puts into the fixture. "apple" starts in lower case, so
    // it sorts after the upper-case names.
    const QString z = nameId("Zed", "z"), a = nameId("apple", "a"), lone = nameId("Lone", "l"),
                  extra = nameId("Extra", "e");
    const QString zs1 = nameId("One", "scene_1"), zs2 = nameId("Two", "scene_2"), as1 = nameId("Fruit", "scene_f");
    // An item text is source name, source id and item id, each separated by a line feed.
    const QString item = "Cam\ncam\ni1";

    // With nothing mirrored, both lists come back empty and both chosen names are empty strings.
    QTest::newRow("empty: 2 lists") << "empty" << 1 << QJsonObject { { "request-type", "GetScene2Lists" } }
                                    << QJsonObject { { "reply", "GetScene2Lists" }, { "CollectionList", QJsonArray() },
                                           { "SceneList", QJsonArray() }, { "CollectionName", "" },
                                           { "SceneName", "" } };
    QTest::newRow("empty: collections") << "empty" << 1 << QJsonObject { { "request-type", "GetSceneCollectionList" } }
                                        << QJsonObject { { "CollectionList", QJsonArray() } };
    // Asking for the sources of a collection the mirror does not know gets an "error" member that
    // names the field at fault.
    QTest::newRow("empty: sources") << "empty" << 4
                                    << QJsonObject { { "request-type", "GetSourceList" }, { "CollectionName", z } }
                                    << QJsonObject { { "error", "CollectionName" } };
    // The list is taken from the scene-map keys and not from arrCollectionList: "Extra" appears
    // although it is not listed, and "Lone" is absent although it is. The order is by code unit:
    // "Extra\ne" and "Zed\nz" come before "apple\na" because capitals sort first.
    QTest::newRow("collections are the scene-list keys, in key order")
        << "fixture" << 1 << QJsonObject { { "request-type", "GetSceneCollectionList" } }
        << QJsonObject { { "CollectionList",
               QJsonArray { QJsonObject { { "sc-name", extra } }, QJsonObject { { "sc-name", z } },
                   QJsonObject { { "sc-name", a } } } } };
    // "Lone" is in arrCollectionList but has no scene-map key, so its scene list is empty.
    QTest::newRow("listed without scenes: scene list")
        << "fixture" << 1 << QJsonObject { { "request-type", "GetSceneList" }, { "CollectionName", lone } }
        << QJsonObject { { "SceneList", QJsonArray() } };
    // Without a scene list for "Lone", the scene given is not found, and the error names
    // "SceneName".
    QTest::newRow("listed without scenes: sources")
        << "fixture" << 4
        << QJsonObject { { "request-type", "GetSourceList" }, { "CollectionName", lone }, { "SceneName", zs1 } }
        << QJsonObject { { "error", "SceneName" } };
    // "Extra" has scenes in the map but is not in arrCollectionList, and a plain scene-list query
    // still answers empty.
    QTest::newRow("unlisted key: scene list empty")
        << "fixture" << 1 << QJsonObject { { "request-type", "GetSceneList" }, { "CollectionName", extra } }
        << QJsonObject { { "SceneList", QJsonArray() } };
    // The two-list query offers "Extra" anyway, with entries under "name" instead of the "sc-name"
    // used above. With an empty scene name it picks the collection's first scene, "X".
    QTest::newRow("unlisted key offered and chosen")
        << "fixture" << 1
        << QJsonObject { { "request-type", "GetScene2Lists" }, { "CollectionName", extra }, { "SceneName", "" } }
        << QJsonObject { { "CollectionName", extra }, { "SceneName", nameId("X", "scene_x") },
               { "CollectionList",
                   QJsonArray { QJsonObject { { "name", extra } }, QJsonObject { { "name", z } },
                       QJsonObject { { "name", a } } } } };
    // A collection that is not a key falls back to the first key in key order, "Extra", and to its
    // first scene, so the requested scene is dropped as well.
    QTest::newRow("vanished collection: first and its first scene")
        << "fixture" << 1
        << QJsonObject { { "request-type", "GetScene2Lists" }, { "CollectionName", nameId("Gone", "g") },
               { "SceneName", zs2 } }
        << QJsonObject { { "CollectionName", extra }, { "SceneName", nameId("X", "scene_x") } };
    // "Two" belongs to "Zed", so for "apple" the answer switches to apple's first scene, "Fruit".
    QTest::newRow("foreign scene: the collection's first")
        << "fixture" << 1
        << QJsonObject { { "request-type", "GetScene2Lists" }, { "CollectionName", a }, { "SceneName", zs2 } }
        << QJsonObject { { "CollectionName", a }, { "SceneName", as1 } };
    // A known collection with one of its own scenes comes back unchanged, along with that
    // collection's full scene list.
    QTest::newRow("requested pair kept") << "fixture" << 1
                                         << QJsonObject { { "request-type", "GetScene2Lists" }, { "CollectionName", z },
                                                { "SceneName", zs2 } }
                                         << QJsonObject { { "CollectionName", z }, { "SceneName", zs2 },
                                                { "SceneList", names({ zs1, zs2 }) } };
    // "Two" has no item key, so the source list is empty and the requested source is cleared to
    // "".
    QTest::newRow("scene without items: empty source list")
        << "fixture" << 4
        << QJsonObject { { "request-type", "GetSource3Lists" }, { "CollectionName", z }, { "SceneName", zs2 },
               { "SourceName", item } }
        << QJsonObject { { "SourceList", QJsonArray() }, { "SourceName", "" }, { "SceneName", zs2 } };
    // The source is kept because it is in the item list of "Zed" and "One", which is given in
    // stored order.
    QTest::newRow("source kept") << "fixture" << 4
                                 << QJsonObject { { "request-type", "GetSource3Lists" }, { "CollectionName", z },
                                        { "SceneName", zs1 }, { "SourceName", item } }
                                 << QJsonObject { { "SourceList", names({ "Other\no\ni0", item }) },
                                        { "SourceName", item } };
    // With no names given, the first audio-map key and its first entry are chosen. The collection
    // list comes from the audio map, which holds only "Zed".
    QTest::newRow("audio first of the audio map")
        << "fixture" << 5 << QJsonObject { { "request-type", "GetAudio2Lists" } }
        << QJsonObject { { "CollectionName", z }, { "AudioName", "Mic\nmic" },
               { "CollectionList", QJsonArray { QJsonObject { { "name", z } } } } };
    QTest::newRow("audio list known") << "fixture" << 5
                                      << QJsonObject { { "request-type", "GetAudioList" }, { "CollectionName", z } }
                                      << QJsonObject { { "AudioList", names({ "Mic\nmic" }) } };
    // A record controller answers its own state query under the reply name "ButtonRecordState" and
    // not the request type, with false on a fresh controller.
    QTest::newRow("record state on record")
        << "fixture" << 2 << QJsonObject { { "request-type", "GetRecordButtonState" } }
        << QJsonObject { { "reply", "ButtonRecordState" }, { "RecordButtonState", false } };
    // A stream controller does not answer the record query, and a scene controller does not answer
    // the stream query.
    QTest::newRow("record state on stream")
        << "fixture" << 3 << QJsonObject { { "request-type", "GetRecordButtonState" } } << QJsonObject {};
    QTest::newRow("stream state on scene")
        << "fixture" << 1 << QJsonObject { { "request-type", "GetStreamButtonState" } } << QJsonObject {};
    // A request type the controller does not know gets no reply.
    QTest::newRow("unknown query") << "fixture" << 1 << QJsonObject { { "request-type", "GetEverything" } }
                                   << QJsonObject {};
}

void TestSlobsMirror::queries()
{
    QFETCH(QString, mirror);
    QFETCH(int, type);
    QFETCH(QJsonObject, query);
    QFETCH(QJsonObject, expected);
    auto c = makeController(type, 1);
    // The fixture gives the three lists different members on purpose: "Lone" is only in
    // arrCollectionList, "Extra" is only in the scene map, and items and audio exist only under
    // "Zed".
    if (mirror == "fixture") {
        const QString z = nameId("Zed", "z"), a = nameId("apple", "a"), lone = nameId("Lone", "l"),
                      extra = nameId("Extra", "e");
        c->arrCollectionList = collections({ a, z, lone });
        c->mapSceneList.insert(z, names({ nameId("One", "scene_1"), nameId("Two", "scene_2") }));
        c->mapSceneList.insert(a, names({ nameId("Fruit", "scene_f") }));
        c->mapSceneList.insert(extra, names({ nameId("X", "scene_x") }));
        c->mapSceneItemList.insert(z + "." + nameId("One", "scene_1"), names({ "Other\no\ni0", "Cam\ncam\ni1" }));
        c->mapAudioSourceList.insert(z, names({ "Mic\nmic" }));
    }
    // Key snapshots taken before the query, so that any key a query adds would show up below.
    const auto sceneKeys = c->mapSceneList.keys();
    const auto itemKeys = c->mapSceneItemList.keys();
    const auto audioKeys = c->mapAudioSourceList.keys();
    Views views(c.get());
    // compact turns the query object into the text form that SendRequest reads.
    c->SendRequest(compact(query));
    // Queries only read: no key appears.
    QCOMPARE(c->mapSceneList.keys(), sceneKeys);
    QCOMPARE(c->mapSceneItemList.keys(), itemKeys);
    QCOMPARE(c->mapAudioSourceList.keys(), audioKeys);
    // No reply expected means no view may have received anything.
    if (expected.isEmpty()) {
        QVERIFY(views.all.isEmpty());
        return;
    }
    QCOMPARE(views.all.size(), 1);
    // State answers go to view 1 and carry no UUID; list answers go to view 2.
    const bool state = query.value("request-type").toString().endsWith("ButtonState");
    QCOMPARE(views.all.first().view, state ? 1 : 2);
    const QJsonObject answer = views.all.first().reply;
    if (state)
        QVERIFY(!answer.contains("UUID"));
    // Unless a row names the reply itself, the reply echoes the request type.
    if (!expected.contains("reply"))
        QCOMPARE(answer.value("reply").toString(), query.value("request-type").toString());
    // On a mismatch, the failure message shows the member's key and the whole answer as one
    // compact line.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QVERIFY2(answer.value(it.key()) == it.value(),
            qPrintable(it.key() + " = " + QJsonDocument(answer).toJson(QJsonDocument::Compact)));
}

// "expected" is empty when nothing may be sent, and otherwise is "state,enabled". "failLines"
// counts the log lines saying the file could not be opened.
void TestSlobsMirror::fileStates_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("expected"); // "" nothing sent; else "state,enabled"
    QTest::addColumn<int>("failLines");

    // A scene controller answers neither file read.
    QTest::newRow("scene controller") << 1 << "visible"
                                      << "" << 0;
    // An audio controller answers only the audio read. In this file there is no "mic" source, so
    // the state is false while the button stays enabled.
    QTest::newRow("audio sends only its own state") << 5 << "visible"
                                                    << "false,true" << 0;
    // When the button's collection is not the current one, the answer is false and disabled, with
    // no open failure logged even though the file has been deleted.
    QTest::newRow("other collection") << 4 << "other collection"
                                      << "false,false" << 0;
    QTest::newRow("audio other collection") << 5 << "other collection"
                                            << "false,false" << 0;
    // A missing file logs one failure and answers false but enabled.
    QTest::newRow("missing file") << 4 << "missing file"
                                  << "false,true" << 1;
    QTest::newRow("audio missing file") << 5 << "missing file"
                                        << "false,true" << 1;
    // A collection text without an id part also fails to open, with one logged line.
    QTest::newRow("no collection id") << 4 << "no id"
                                      << "false,true" << 1;
    QTest::newRow("visible") << 4 << "visible"
                             << "true,true" << 0;
    QTest::newRow("hidden") << 4 << "hidden"
                            << "false,true" << 0;
    // An item without a "visible" member reads as not visible.
    QTest::newRow("visible missing") << 4 << "visible missing"
                                     << "false,true" << 0;
    // An item whose source is not in the file matches a text with an empty name, "\nghost\ni9",
    // and its visibility is read.
    QTest::newRow("source missing matches a leading line feed") << 4 << "orphan"
                                                                << "true,true" << 0;
    // Two items share an id; the first, hidden one decides, so the later visible one is never
    // reached.
    QTest::newRow("first equal item decides") << 4 << "twice"
                                              << "false,true" << 0;
    // Two scenes share an id; only the first is searched, and it has no items, so the item is not
    // found.
    QTest::newRow("item only in the second equal scene") << 4 << "second scene"
                                                         << "false,true" << 0;
    QTest::newRow("audio unmuted") << 5 << "unmuted"
                                   << "true,true" << 0;
    // A source without a "muted" member counts as unmuted, so the state is true.
    QTest::newRow("audio muted missing") << 5 << "muted missing"
                                         << "true,true" << 0;
    QTest::newRow("audio muted") << 5 << "muted"
                                 << "false,true" << 0;
    // Without an "audioMixers" key the source is skipped; a null value still counts as present.
    QTest::newRow("audio without mixers is not found") << 5 << "no mixers"
                                                       << "false,true" << 0;
    QTest::newRow("audio null mixers is found") << 5 << "null mixers"
                                                << "true,true" << 0;
    // Two sources share the id "mic"; the first, muted one gives false.
    QTest::newRow("audio first match decides") << 5 << "two matches"
                                               << "false,true" << 0;
}

void TestSlobsMirror::fileStates()
{
    QFETCH(int, type);
    QFETCH(QString, case_);
    QFETCH(QString, expected);
    QFETCH(int, failLines);

    // A button in the collection "Main" (id "main"), pointing at the camera item in scene_1 or at
    // the source "mic".
    const QString collection = nameId("Main", "main");
    QString scene = nameId("Live", "scene_1");
    QString item = "Cam\ncam\ni1";
    QString audio = nameId("Mic", "mic");
    QJsonArray sources { sourceOf("cam", "Camera") };
    QJsonArray scenes;
    QJsonArray items;
    // The case picks the items of the single scene; cases not listed here leave that scene empty.
    if (case_ == "visible" || case_ == "other collection")
        items = { itemOf("i1", "cam", true) };
    else if (case_ == "hidden")
        items = { itemOf("i1", "cam", false) };
    else if (case_ == "visible missing")
        items = { itemOf("i1", "cam") };
    else if (case_ == "orphan") {
        // Empty name and the source id "ghost", which no source in the file has.
        item = "\nghost\ni9";
        items = { itemOf("i9", "ghost", true) };
    } else if (case_ == "twice") {
        items = { itemOf("i1", "cam", false), itemOf("i1", "cam", true) };
    }
    sources = { sourceOf("cam", "Cam") };
    scenes = { sceneOf("scene_1", "Live", items) };
    // Both scenes carry the id scene_1; only the second one holds the item.
    if (case_ == "second scene")
        scenes = { sceneOf("scene_1", "Live"), sceneOf("scene_1", "Live", { itemOf("i1", "cam", true) }) };
    // The audio cases add a "mic" source next to the camera, with the muted and mixer keys the
    // case calls for.
    if (case_ == "unmuted")
        sources.append(sourceOf("mic", "Mic", false));
    else if (case_ == "muted missing")
        sources.append(sourceOf("mic", "Mic"));
    else if (case_ == "muted")
        sources.append(sourceOf("mic", "Mic", true));
    else if (case_ == "no mixers")
        sources.append(sourceOf("mic", "Mic", false, false));
    else if (case_ == "null mixers")
        sources.append(sourceOf("mic", "Mic", false, true, QJsonValue::Null));
    else if (case_ == "two matches") {
        sources.append(sourceOf("mic", "Mic", true));
        sources.append(sourceOf("mic", "Mic", false));
    }
    // The "missing file" case writes no file at all; every other case writes "main.json".
    if (case_ != "missing file")
        write("main", fileOf(sources, scenes));

    auto c = makeController(type, 1);
    // The first value, "su" or "au", comes back as the reply's UUID.
    c->SourceButtonInfo = { "su", collection, scene, item };
    c->AudioButtonInfo = { "au", collection, audio };
    // Only "other collection" points the controller at a different current collection than the
    // button's.
    c->strCurrentCollection = case_ == "other collection" ? nameId("Other", "other") : collection;
    // The button and the current collection agree, so the collection check passes, but the text
    // has no id to name a file with.
    if (case_ == "no id") {
        c->SourceButtonInfo.CollectionName = "Main";
        c->strCurrentCollection = "Main";
    }
    // After the file is gone, an attempt to read it would log a failure. A count of zero shows the
    // file was never opened.
    if (case_ == "other collection") // no file access at all: even a missing file says nothing
        QFile::remove(m_home->path() + "/slobs-client/SceneCollections/main.json");
    Views views(c.get());
    // Collects the log lines written while it exists, so the failure count covers only the two
    // reads below.
    MessageLog log;
    // Both reads run on every controller; the controller's own kind decides which of them replies.
    c->replySourceButtonStateFrJsonFile();
    c->replyAudioButtonStateFrJsonFile();
    // Only the log line of the controller's own kind is counted; other kinds must log no failure
    // of that kind.
    QCOMPARE(log.starting(type == 5 ? "[GetAudioStateFrJsonFile] FAIL to open file!"
                                    : "[GetSourceStateFrJsonFile] FAIL to open file!")
                 .size(),
        failLines);
    if (expected.isEmpty()) {
        QVERIFY(views.all.isEmpty());
        return;
    }
    QCOMPARE(views.all.size(), 1);
    const QJsonObject reply = views.all.first().reply;
    QCOMPARE(views.all.first().view, 1);
    const QStringList parts = expected.split(',');
    // The state member is named after the kind, and "Enabled" comes second, as in "state,enabled".
    QCOMPARE(reply.value(type == 5 ? "AudioButtonState" : "SourceButtonState").toBool(), parts[0] == "true");
    QCOMPARE(reply.value("Enabled").toBool(), parts[1] == "true");
    QCOMPARE(reply.value("UUID").toString(), QString(type == 5 ? "au" : "su"));
    // The live state is left alone.
    QVERIFY(!c->bSourceVisible && !c->bAudioMuted);
}

QTEST_MAIN(TestSlobsMirror)
#include "tst_slobsmirror.moc"
