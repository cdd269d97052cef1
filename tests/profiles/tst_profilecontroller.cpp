/*
 * Exercises the profile controller end to end against the real plug-in host, whose registered
 * factories make recording test plug-ins, with settings kept in a plist file inside a temporary
 * folder. A typical test builds a Fixture, seeds the file with writeProfileFile, calls start() to
 * construct and initialise the controller, then sends JSON task requests through run or success.
 * It checks the replies, the set of live plug-ins, the events recorded by the analytics singleton,
 * and the file as read back by readProfileFile. The Fixture's member order matters: the controller
 * is destroyed first, so its shutdown save runs while the host and the plug-ins still exist.
 * AllLogs captures every log line for the test that checks payload content stays out of the log.
 */
#include "../pluginhost/TestPlugin.h"
#include "ProfileTestSupport.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "profiles/KdProfileController.h"
#include "settings/PlistSettingsFormat.h"
#include "profiles/PluginTaskCommand.h"
#include "profiles/QrvMixerHelper.h"
#include "settings/SettingsPathProvider.h"
#include "device/KdStrings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace ProfileTestSupport;

// The Fixture registers test plug-in classes for these categories and for kBroken. kRetired has no
// registered class at all, so records of that category cannot be created.
const QString kOpenUrl = KdPluginCategory::kSystemOpenurl;
const QString kHotkey = KdPluginCategory::kSystemHotkey;
const QString kText = KdPluginCategory::kSystemText;
// Its plug-in refuses to initialise.
const QString kBroken = KdPluginCategory::kSystemMultimedia;
// A category this build no longer supports.
const QString kRetired = QStringLiteral("com.quorvex.system.retired");

// A single const builder of the JSON task requests. Every test takes its requests from it, so one
// instance serves them all.
const PluginTaskCommand cmd;

// One placed plug-in as the file keeps it; "payload" is stored as given (bytes).
struct StoredPlugin {
    // Each field maps to one key of a plug-in entry in the file. Brace initialisers fill the
    // fields in declaration order (id, category, slot, payload, page, x, y, type, groupId). For
    // example, { "a1", kHotkey, "widget", R"({"k":1})", 0, 1, 2 } places a1 on page 0 at x 1, y 2.
    QString id;
    QString category;
    QString slot;
    // The default payload is the bytes of an empty JSON object. This is also what the round-trip
    // test expects the controller to write back for a payload it cannot parse.
    QByteArray payload = "{}";
    int page = 0;
    int x = 0;
    int y = 0;
    // Type defaults to "hotkey", so records given only id, category and slot count as hotkeys.
    QString type = QStringLiteral("hotkey");
    QString groupId = QString();
};

// One profile entry. Its plugins list is written as a nested "plugins" array under the profile's
// array index.
struct StoredProfile {
    QString id;
    QString title;
    QVariant type = QStringLiteral("widgets"); // invalid: key left out
    QList<StoredPlugin> plugins;
};

// Writes the layout the controller reads. The "App Info" group holds the recent and default
// profile ids, and "ProfileGroup/ProfileArray" holds one entry per profile with a nested "plugins"
// array. beginWriteArray records each array's size key, which is the value
// storedSizesAreNotTrusted later overwrites. sync() puts everything on disk before the controller
// opens the file.
void writeProfileFile(
    const QString &path, const QString &recent, const QString &defaultId, const QList<StoredProfile> &profiles)
{
    // Uses the custom plist format from PlistSettingsFormat, so the helpers read and write the
    // same encoding as the file under test.
    QSettings s(path, PlistSettingsFormat::format());
    s.beginGroup("App Info");
    s.setValue("RecentUsedHotkeyProfileId", recent);
    s.setValue("DefaultHotkeyProfileId", defaultId);
    s.endGroup();
    s.beginGroup("ProfileGroup");
    s.beginWriteArray("ProfileArray", profiles.size());
    for (int i = 0; i < profiles.size(); ++i) {
        s.setArrayIndex(i);
        s.setValue("profile_id", profiles[i].id);
        s.setValue("title", profiles[i].title);
        // An invalid QVariant leaves the "type" key out entirely. This lets a test present a
        // profile with no type key, which is different from an empty string.
        if (profiles[i].type.isValid())
            s.setValue("type", profiles[i].type);
        s.beginWriteArray("plugins", profiles[i].plugins.size());
        for (int j = 0; j < profiles[i].plugins.size(); ++j) {
            const StoredPlugin &p = profiles[i].plugins[j];
            s.setArrayIndex(j);
            s.setValue("id", p.id);
            s.setValue("category", p.category);
            s.setValue("type", p.type);
            s.setValue("slot", p.slot);
            s.setValue("groupId", p.groupId);
            s.setValue("page", p.page);
            s.setValue("x", p.x);
            s.setValue("y", p.y);
            // The payload goes in as raw bytes, never parsed, so tests can store non-JSON text or
            // indented JSON exactly as given.
            s.setValue("payload", p.payload);
        }
        s.endArray();
    }
    s.endArray();
    s.endGroup();
    s.sync();
}

// Mirrors writeProfileFile key by key, so tests can inspect what the controller saved. recent and
// defaultId are filled only when the caller passes them. Missing keys read back as empty strings
// or zero. "type" stays a raw QVariant so a test can tell a written empty string from an absent
// key.
QList<StoredProfile> readProfileFile(const QString &path, QString *recent = nullptr, QString *defaultId = nullptr)
{
    QSettings s(path, PlistSettingsFormat::format());
    if (recent)
        *recent = s.value("App Info/RecentUsedHotkeyProfileId").toString();
    if (defaultId)
        *defaultId = s.value("App Info/DefaultHotkeyProfileId").toString();
    QList<StoredProfile> profiles;
    s.beginGroup("ProfileGroup");
    // The count is the array's stored size key, not a count of the entries actually present.
    const int count = s.beginReadArray("ProfileArray");
    for (int i = 0; i < count; ++i) {
        s.setArrayIndex(i);
        // Aggregate initialisation in field order: id, title, raw type, then an empty plugin list
        // that the loop below fills.
        StoredProfile profile { s.value("profile_id").toString(), s.value("title").toString(), s.value("type"), {} };
        const int plugins = s.beginReadArray("plugins");
        for (int j = 0; j < plugins; ++j) {
            s.setArrayIndex(j);
            StoredPlugin p;
            p.id = s.value("id").toString();
            p.category = s.value("category").toString();
            p.slot = s.value("slot").toString();
            p.payload = s.value("payload").toByteArray();
            p.page = s.value("page").toInt();
            p.x = s.value("x").toInt();
            p.y = s.value("y").toInt();
            p.type = s.value("type").toString();
            p.groupId = s.value("groupId").toString();
            profile.plugins.append(p);
        }
        s.endArray();
        profiles.append(profile);
    }
    return profiles;
}

// Collects the "id" member of each record, in order. A record that is not an object, or has no id,
// contributes an empty string, so the result always has as many entries as the array.
QStringList idsOf(const QJsonArray &records)
{
    QStringList ids;
    for (const QJsonValue &record : records)
        ids.append(record.toObject().value("id").toString());
    return ids;
}

// Takes the list by value and returns a sorted copy, so comparisons of id sets do not depend on
// creation order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A temporary settings folder, the real plug-in host with test plug-ins for a few categories,
// and the controller under test (made by start()).
struct Fixture {
    // Declared first, so it is destroyed last, after the controller and the host have stopped
    // using the settings file inside it.
    QTemporaryDir dir;
    // Each test plug-in receives a pointer to this shared journal. It is declared before host, so
    // it outlives every plug-in the host owns.
    QStringList journal;
    // Every test plug-in the factories produced, held as guarded pointers. An entry turns null
    // once the host deletes that instance, which is how tests tell destroyed objects from live
    // ones.
    QVector<QPointer<TestPlugin>> made;
    // Runs on every new test plug-in before the host initialises it.
    std::function<void(TestPlugin &)> onMake;
    // The real plug-in host, owning the instances its factories return.
    KdOrvelPluginSystem host;
    // Last: it goes first and saves while the host and the plug-ins still exist.
    std::unique_ptr<KdProfileController> controller;

    // Points the settings path provider at the temporary folder before the host or the controller
    // can read settings. It also switches on event recording and clears events left by earlier
    // fixtures, so tracked() sees only this fixture's events.
    Fixture()
    {
        SettingsPathProvider::setCurrent(SettingsPathProvider(dir.path()));
        DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
        DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
        // The host is initialised before the test classes are registered on it.
        host.init();
        for (const QString &category : { kOpenUrl, kHotkey, kText, kBroken })
            host.registerPluginClass(category, [this, category](const QString &) {
                auto plugin = std::make_unique<TestPlugin>(&journal);
                plugin->initResult = category != kBroken;
                // Recorded before onMake runs and before initialisation, so plug-ins that later
                // fail to initialise still count in made.
                made.append(plugin.get());
                if (onMake)
                    onMake(*plugin);
                // Ownership passes to the host as a base-class pointer. The QPointer in made still
                // tracks the object.
                return std::unique_ptr<KDPlugin>(std::move(plugin));
            });
    }

    // The file name the controller uses in the settings folder. Copies it sets aside get this name
    // plus a ".damaged-" suffix.
    QString file() const { return dir.filePath("KdHotkeyProfiles.plist"); }

    // The controller is built only on demand, so tests can seed the file first. The return value
    // is whatever init() reports.
    bool start()
    {
        controller = std::make_unique<KdProfileController>(&host);
        return controller->init();
    }

    // run returns the whole reply. current reads the "id" of the recent-profile answer, and list
    // reads the "success" array of the profile query directly.
    QJsonObject run(const QJsonObject &request) { return runTask(*controller, request); }
    QJsonObject success(const QJsonObject &request) { return successOf(*controller, request); }
    QString current() { return success(cmd.recentUsedWidgetsProfile()).value("id").toString(); }
    QJsonArray list() { return run(cmd.queryWidgetsProfiles()).value("success").toArray(); }

    // Drops plug-ins the host has already destroyed. The result is what the controller currently
    // keeps alive.
    QList<TestPlugin *> live() const
    {
        QList<TestPlugin *> plugins;
        for (const auto &plugin : made)
            if (plugin)
                plugins.append(plugin.data());
        return plugins;
    }
    // Sorted ids of the live instances. Tests compare this against sorted expected lists.
    QStringList liveIds() const
    {
        QStringList ids;
        for (TestPlugin *plugin : live())
            ids.append(plugin->id());
        return sorted(ids);
    }
    // After a switch, old and new objects can carry the same id, but only the new one is still
    // live, so only that one can be returned. Returns nullptr when no live plug-in has the id.
    TestPlugin *liveOne(const QString &id) const
    {
        for (TestPlugin *plugin : live())
            if (plugin->id() == id)
                return plugin;
        return nullptr;
    }
    // Matches only events of category "Profile" with the given action and label and a value of 0.
    // Other events are ignored, so tests that need an exact count clear the record first.
    bool tracked(const QString &action, const QString &label) const
    {
        for (const auto &event : DelegateGoogleAnalytics::getInstance()->recordedTrackingData())
            if (event.category == "Profile" && event.action == action && event.label == label && event.value == 0)
                return true;
        return false;
    }
};

// Two profiles: "A" (current) with a button and a function key, "B" (default) with one button.
QList<StoredProfile> twoProfiles()
{
    // a1 is a hotkey widget on page 0 at x 1, y 2, and a2 is an open-url function key at x 1, y 0.
    // b1 is a text widget at page 0, x 0, y 0.
    return {
        { "A", "Alpha", QStringLiteral("widgets"),
            { { "a1", kHotkey, "widget", R"({"k":1})", 0, 1, 2 }, { "a2", kOpenUrl, "function_key", "{}", 0, 1, 0 } } },
        { "B", "Beta", QStringLiteral("widgets"), { { "b1", kText, "widget", R"({"text":"hi"})" } } },
    };
}

// Everything the process logs while it lives, debug included.
class AllLogs {
public:
    // The message handler is a captureless lambda, because qInstallMessageHandler needs a plain
    // function pointer. That is why the instance is reached through a function-local static
    // pointer instead of a capture. The filter enables debug, info, warning and critical output
    // for every category, so nothing is dropped before the handler sees it. A second live instance
    // would take over that pointer.
    AllLogs()
    {
        self() = this;
        m_filter = QLoggingCategory::installFilter([](QLoggingCategory *category) {
            for (QtMsgType type : { QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg })
                category->setEnabled(type, true);
        });
        m_handler = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { self()->lines.append(message); });
    }
    // Restores the previous handler and filter, then clears the static pointer so no later message
    // reaches a destroyed object.
    ~AllLogs()
    {
        qInstallMessageHandler(m_handler);
        QLoggingCategory::installFilter(m_filter);
        self() = nullptr;
    }
    QStringList lines;

private:
    static AllLogs *&self()
    {
        static AllLogs *current = nullptr;
        return current;
    }
    // The filter and the handler that were active before this object replaced them. The destructor
    // puts both back.
    QLoggingCategory::CategoryFilter m_filter;
    QtMessageHandler m_handler;
};

} // namespace

// Each private slot is a Qt Test case. A slot ending in _data supplies rows for the test slot of
// the same name.
class TestProfileController : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void openUrlPresetsBecomeStoredSettings();

    void dispatcherReplyForms_data();
    void dispatcherReplyForms();
    void dispatcherAnswersCatalogueAndIgnoresParam();
    void pluginEventReplies_data();
    void pluginEventReplies();
    void tasksBeforeStartUpAreRefused();

    void firstStartCreatesDefaultProfile();
    void damagedFileKeptAsideAndStartedAfresh();
    void roundTripKeepsProfilesAndPayloads();
    void switchRecreatesUnderSameIdsAndPrunes();
    void danglingStoredIdsFallBack_data();
    void danglingStoredIdsFallBack();
    void duplicateProfileIdsStayApart();
    void storedSizesAreNotTrusted_data();
    void storedSizesAreNotTrusted();
    void payloadContentNeverLogged();

    void createAndCopyProfiles();
    void renameAndDeleteProfiles();
    void restoreKeepsLivePluginsInStep();

    void placementsCreatedMovedReadAndDeleted();
    void createVariants();
    void placementWithoutProfiles();
    void settingsHandOver();
    void eventsReachPlugins();
    void imageCleanUp_data();
    void imageCleanUp();
};

// Test mode makes QStandardPaths return test locations instead of the user's own folders. The
// application name feeds those locations.
void TestProfileController::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName("OrvelHub");
}

// Each row pairs a raw request with the exact reply expected. A missing or unknown task name gives
// a nested "result" object holding "Unknown Error", and names are matched case-sensitively. A task
// that is not text is echoed as an empty string. A known task reports "error" at the top level,
// and a param that is not an object behaves like one naming no profile.
void TestProfileController::dispatcherReplyForms_data()
{
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QJsonObject>("expected");

    QTest::newRow("no task") << QJsonObject() << json(R"({"result":{"error":"Unknown Error"}})");
    QTest::newRow("no task, param only") << json(R"({"param":{"id":"A"}})")
                                         << json(R"({"result":{"error":"Unknown Error"}})");
    QTest::newRow("unknown name")
        << json(R"({"task":"profile.controller.task.nothing"})")
        << json(R"({"task":"profile.controller.task.nothing","result":{"error":"Unknown Error"}})");
    QTest::newRow("letter case differs")
        << json(R"({"task":"profile.controller.task.Query.Profiles"})")
        << json(R"({"task":"profile.controller.task.Query.Profiles","result":{"error":"Unknown Error"}})");
    QTest::newRow("task not text") << json(R"({"task":7})")
                                   << json(R"({"task":"","result":{"error":"Unknown Error"}})");
    QTest::newRow("known name") << cmd.queryWidgetsProfileContent("nope")
                                << json(R"({"task":"profile.controller.task.query.profile.content",
                                            "error":"No such profile"})");
    QTest::newRow("param not an object")
        << json(R"({"task":"profile.controller.task.switch.hotkey.profile","param":"A"})")
        << json(R"({"task":"profile.controller.task.switch.hotkey.profile","error":"No such profile"})");
}

// The whole reply is compared, so any extra member fails the row. compact prints the actual reply
// on failure.
void TestProfileController::dispatcherReplyForms()
{
    QFETCH(QJsonObject, request);
    QFETCH(QJsonObject, expected);
    Fixture f;
    QVERIFY(f.start());
    const QJsonObject reply = f.run(request);
    QVERIFY2(reply == expected, qPrintable(compact(reply)));
}

// The category catalogue comes back under "param" instead of "success", with nothing beside
// "task". It must equal what the host itself reports.
void TestProfileController::dispatcherAnswersCatalogueAndIgnoresParam()
{
    Fixture f;
    QVERIFY(f.start());

    const QJsonObject catalogue = f.run(cmd.queryPluginCategory());
    QCOMPARE(catalogue.keys(), QStringList({ "param", "task" }));
    QJsonObject expected;
    f.host.queryAllPluginCategory(expected);
    QCOMPARE(catalogue.value("param").toObject(), expected);
    QVERIFY(expected.contains("built_in"));

    // A param added to a task that takes none must leave the reply unchanged.
    QJsonObject withParam = cmd.recentUsedWidgetsProfile();
    withParam.insert("param", QJsonObject { { "id", "something else" } });
    QCOMPARE(f.run(withParam), f.run(cmd.recentUsedWidgetsProfile()));
}

// Rows describe what the addressed plug-in writes into its reply and how the controller forwards
// it. An "error" from the plug-in wins, and its success and unknown members are dropped. An
// unknown target is answered with the controller's own error.
void TestProfileController::pluginEventReplies_data()
{
    QTest::addColumn<QString>("answer"); // what the addressed plug-in writes into its reply
    QTest::addColumn<bool>("targeted");
    QTest::addColumn<QJsonObject>("expectedExtra"); // the reply beside "task"

    QTest::newRow("plug-in silent") << "{}" << true << QJsonObject();
    QTest::newRow("success") << R"({"success":{"ok":1}})" << true << json(R"({"success":{"ok":1}})");
    QTest::newRow("error wins, extras dropped")
        << R"({"success":1,"error":"busy","extra":2})" << true << json(R"({"error":"busy"})");
    QTest::newRow("unknown target") << "{}" << false << json(R"({"error":"The target is invalid"})");
}

// Targets the first live plug-in, one of the four keys start() creates for the fresh default
// profile. Its handler copies the row's answer into its reply.
void TestProfileController::pluginEventReplies()
{
    QFETCH(QString, answer);
    QFETCH(bool, targeted);
    QFETCH(QJsonObject, expectedExtra);

    Fixture f;
    QVERIFY(f.start());
    TestPlugin *plugin = f.live().value(0);
    QVERIFY(plugin);
    const QJsonObject written = QJsonDocument::fromJson(answer.toUtf8()).object();
    plugin->onEvent = [written](TestPlugin &, const QJsonObject &, QJsonObject &reply) {
        for (auto it = written.begin(); it != written.end(); ++it)
            reply.insert(it.key(), it.value());
    };

    // The untargeted row sends to an id no instance has, so the plug-in should see only its
    // creation-time event.
    const QString target = targeted ? plugin->id() : QStringLiteral("no-such-instance");
    const QJsonObject reply = f.run(cmd.execPluginTask(target));
    QJsonObject expected = expectedExtra;
    expected.insert("task", "profile.controller.task.sent.event.to.plugin");
    QVERIFY2(reply == expected, qPrintable(compact(reply)));
    QCOMPARE(plugin->events.size(), targeted ? 2 : 1); // the settings on creation, then the press
    // The run is counted even for an unknown target, labelled with the id that was sent.
    QVERIFY(f.tracked("Run Widget", target));
}

// Uses a controller that was never initialised. Every task, including switch and restore, is
// refused with the same error. The seeded file must yield no live plug-ins.
void TestProfileController::tasksBeforeStartUpAreRefused()
{
    Fixture f;
    writeProfileFile(f.file(), "A", "B", twoProfiles());
    KdProfileController controller(&f.host);
    for (const QJsonObject &request : { cmd.queryWidgetsProfiles(), cmd.switchWidgetsProfile("A"),
             cmd.restoreWidgetsProfile("A"), cmd.keyDownEvent("a1") }) {
        QJsonObject reply;
        controller.executeTask(request, reply);
        QCOMPARE(reply.value("error").toString(), QString("The profile controller is not initialised"));
    }
    QVERIFY(f.live().isEmpty());
}

// With no file present, init creates one profile with a fresh id, no widgets, and four open-url
// function keys, and makes that profile both current and default.
void TestProfileController::firstStartCreatesDefaultProfile()
{
    Fixture f;
    // The one text the profile controller asks for.
    OneTextCatalogue english("KdProfileController", "LAB_PANEL_HW_DEFAULT", "Hotkeys & Widgets Default");
    // The title checked below comes from the one catalogue entry built above.
    QVERIFY(startWith(f, english));

    const QJsonArray list = f.list();
    QCOMPARE(list.size(), 1);
    const QJsonObject entry = list.first().toObject();
    const QString id = entry.value("id").toString();
    QVERIFY(isNewId(id));
    QCOMPARE(entry.value("title").toString(), QString("Hotkeys & Widgets Default"));
    QCOMPARE(entry.value("type").toString(), QString("widgets"));
    QCOMPARE(f.current(), id);

    const QJsonObject content = f.success(cmd.queryWidgetsProfileContent(id));
    QCOMPARE(content.value("widget").toArray(), QJsonArray());
    const QJsonArray keys = content.value("function_key").toArray();
    QStringList places;
    for (const QJsonValue &key : keys) {
        const QJsonObject k = key.toObject();
        QCOMPARE(k.value("category").toString(), kOpenUrl);
        QCOMPARE(k.value("type").toString(), QString("hotkey"));
        QCOMPARE(k.value("slot").toString(), QString("function_key"));
        QCOMPARE(k.value("group_id").toString(), QString(""));
        places.append(
            QString("%1:%2,%3").arg(k.value("page").toInt()).arg(k.value("x").toInt()).arg(k.value("y").toInt()));
    }
    // Each place reads page:x,y. The four keys fill a two-by-two grid on page 0, listed row by
    // row: (0,0), (1,0), (0,1), (1,1).
    QCOMPARE(places, QStringList({ "0:0,0", "0:1,0", "0:0,1", "0:1,1" }));

    // The four presets are live under the recorded ids and were initialised with their presets.
    QCOMPARE(f.liveIds(), sorted(idsOf(keys)));
    QStringList titles;
    for (const QString &keyId : idsOf(keys))
        titles.append(f.liveOne(keyId)->initData.value("preset").toObject().value("title").toString());
    QCOMPARE(titles, QStringList({ "Quorvex", "Orvel", "Microphone", "Capture" }));

    QString recent, defaultId;
    const QList<StoredProfile> stored = readProfileFile(f.file(), &recent, &defaultId);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().plugins.size(), 4);
    QCOMPARE(recent, id);
    QCOMPARE(defaultId, id);
    // Owner read and write only.
    QCOMPARE(modeOf(f.file()), 0600);
    // The first start records both a create event and a reset event under the new profile's id.
    QVERIFY(f.tracked("Create Widget Profile", id));
    QVERIFY(f.tracked("Reset Widget Profile", id));
}

// A plist cut off mid-key cannot be parsed. The controller keeps those exact bytes under a
// ".damaged-" name and writes a fresh file holding one default profile.
void TestProfileController::damagedFileKeptAsideAndStartedAfresh()
{
    Fixture f;
    const QByteArray garbage = "<?xml version=\"1.0\"?><plist><dict><key>half";
    QVERIFY(writeFileBytes(f.file(), garbage));
    QVERIFY(f.start());
    QCOMPARE(f.list().size(), 1);
    const QStringList aside = QDir(f.dir.path()).entryList({ "KdHotkeyProfiles.plist.damaged-*" });
    QCOMPARE(aside.size(), 1);
    QCOMPARE(fileBytes(f.dir.filePath(aside.first())), garbage);
    QCOMPARE(readProfileFile(f.file()).size(), 1);
}

// Seeds payloads of several shapes: indented JSON, text that is not JSON, and a JSON array. Only
// the object reaches its plug-in intact; the other two arrive as empty objects. a3 has slot
// "widgets", which is neither "widget" nor "function_key", so it appears in neither content list
// yet is still created and saved. B is written with no type key at all.
void TestProfileController::roundTripKeepsProfilesAndPayloads()
{
    Fixture f;
    const QJsonObject nested = json(R"({"list":[1,{"k":[true,null,"x y"]}],"obj":{"s":"z","n":-2.5}})");
    QList<StoredProfile> stored {
        { "A", "Alpha", QStringLiteral("widgets"),
            { { "a1", kHotkey, "widget", QJsonDocument(nested).toJson(QJsonDocument::Indented), 1, 2, 3, "hotkey",
                  "g1" },
                { "a2", kOpenUrl, "function_key", "not json at all", 0, 1, 0 },
                { "a3", kText, "widgets", "[1,2]", 0, 4, 4, "widgets" } } },
        { "B", "Beta", QVariant(), { { "b1", kHotkey, "widget" } } },
    };
    writeProfileFile(f.file(), "A", "B", stored);
    QVERIFY(f.start());

    const QJsonObject a = f.success(cmd.queryWidgetsProfileContent("A"));
    QCOMPARE(idsOf(a.value("widget").toArray()), QStringList({ "a1" }));
    QCOMPARE(idsOf(a.value("function_key").toArray()), QStringList({ "a2" }));
    // The reply for a placement uses "group_id", while the file uses "groupId". The payload is not
    // part of this record.
    QCOMPARE(a.value("widget").toArray().first().toObject(),
        json(R"({"id":"a1","category":"com.quorvex.system.hotkey","type":"hotkey","slot":"widget",
                 "page":1,"x":2,"y":3,"group_id":"g1"})"));
    QCOMPARE(f.liveIds(), QStringList({ "a1", "a2", "a3" }));
    QCOMPARE(f.liveOne("a1")->initData.value("payload").toObject(), nested);
    QCOMPARE(f.liveOne("a2")->initData.value("payload").toObject(), QJsonObject());
    QCOMPARE(f.liveOne("a3")->initData.value("payload").toObject(), QJsonObject());
    QCOMPARE(f.success(cmd.queryWidgetsProfileContent("B")).value("type").toString(), QString(""));

    // Removing the file before resetting the controller proves that shutdown writes the file even
    // when nothing changed.
    QVERIFY(QFile::remove(f.file()));
    f.controller.reset(); // shutdown saves, changed or not
    QString recent, defaultId;
    const QList<StoredProfile> saved = readProfileFile(f.file(), &recent, &defaultId);
    QCOMPARE(recent, QString("A"));
    QCOMPARE(defaultId, QString("B"));
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved[0].id, QString("A"));
    QCOMPARE(saved[0].title, QString("Alpha"));
    QCOMPARE(saved[1].id, QString("B"));
    QCOMPARE(saved[1].type, QVariant(QString(""))); // written back, empty
    QCOMPARE(saved[0].plugins.size(), 3);
    const StoredPlugin &a1 = saved[0].plugins[0];
    // The indented input comes back in compact form, so the payload is re-serialised rather than
    // copied byte for byte.
    QCOMPARE(a1.payload, QJsonDocument(nested).toJson(QJsonDocument::Compact));
    QCOMPARE(QList<QVariant>({ a1.id, a1.category, a1.type, a1.slot, a1.groupId, a1.page, a1.x, a1.y }),
        QList<QVariant>({ "a1", kHotkey, "hotkey", "widget", "g1", 1, 2, 3 }));
    // Text that was not JSON is saved back as an empty object.
    QCOMPARE(saved[0].plugins[1].payload, QByteArray("{}"));
    QCOMPARE(saved[0].plugins[2].slot, QString("widgets"));
    QCOMPARE(saved[0].plugins[2].type, QString("widgets"));
    QCOMPARE(saved[1].plugins.size(), 1);
}

// Profile A gets one record of an unregistered category and one whose plug-in fails to initialise.
// Starting on B makes only b1 live.
void TestProfileController::switchRecreatesUnderSameIdsAndPrunes()
{
    Fixture f;
    QList<StoredProfile> stored = twoProfiles();
    stored[0].plugins.append({ "a-retired", kRetired, "widget" });
    stored[0].plugins.append({ "a-broken", kBroken, "widget", R"({"k":2})" });
    writeProfileFile(f.file(), "B", "B", stored);
    QVERIFY(f.start());
    QCOMPARE(f.liveIds(), QStringList({ "b1" }));
    QPointer<TestPlugin> b1 = f.liveOne("b1");

    // The switch destroys b1 and creates a1 and a2. a-broken stays listed and saved, while the
    // record of the retired category disappears from both the reply and the file.
    const QJsonObject switched = f.success(cmd.switchWidgetsProfile("A"));
    QCOMPARE(idsOf(switched.value("widget").toArray()), QStringList({ "a1", "a-broken" }));
    QCOMPARE(f.liveIds(), QStringList({ "a1", "a2" })); // the broken plug-in is skipped, not dropped
    QVERIFY(!b1);
    QCOMPARE(f.current(), QString("A"));
    QVERIFY(f.tracked("Select Widget Profile", "A"));
    QCOMPARE(f.liveOne("a1")->initData.value("payload").toObject(), json(R"({"k":1})"));

    QString recent;
    QList<StoredProfile> saved = readProfileFile(f.file(), &recent);
    QCOMPARE(recent, QString("A"));
    QStringList savedIds;
    for (const StoredPlugin &p : saved[0].plugins)
        savedIds.append(p.id);
    QCOMPARE(savedIds, QStringList({ "a1", "a2", "a-broken" }));

    // Again: new objects under the same ids.
    QPointer<TestPlugin> a1 = f.liveOne("a1");
    QVERIFY(f.run(cmd.switchWidgetsProfile("A")).contains("success"));
    QVERIFY(!a1);
    QCOMPARE(f.liveIds(), QStringList({ "a1", "a2" }));

    // No such profile: nothing moves.
    const QByteArray before = fileBytes(f.file());
    a1 = f.liveOne("a1");
    const QJsonObject refused = f.run(cmd.switchWidgetsProfile("gone"));
    QCOMPARE(refused, json(R"({"task":"profile.controller.task.switch.hotkey.profile","error":"No such profile"})"));
    QVERIFY(a1);
    QCOMPARE(f.liveIds(), QStringList({ "a1", "a2" }));
    QCOMPARE(f.current(), QString("A"));
    QCOMPARE(fileBytes(f.file()), before);
}

// The current profile falls back to the stored default when its own id is empty or names no
// profile, and then to the first profile. The default falls back to the first profile on its own.
// Example row "default gone, current kept": recent "B" is kept, and the default "gone" becomes
// "A".
void TestProfileController::danglingStoredIdsFallBack_data()
{
    QTest::addColumn<QString>("storedRecent");
    QTest::addColumn<QString>("storedDefault");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("defaultId");

    QTest::newRow("both valid") << "A"
                                << "B"
                                << "A"
                                << "B";
    QTest::newRow("both empty") << ""
                                << ""
                                << "A"
                                << "A";
    QTest::newRow("current gone: the default") << "gone"
                                               << "B"
                                               << "B"
                                               << "B";
    QTest::newRow("both gone: the first") << "gone"
                                          << "gone too"
                                          << "A"
                                          << "A";
    QTest::newRow("default gone, current kept") << "B"
                                                << "gone"
                                                << "B"
                                                << "A";
}

// After start, the repaired ids must also be written back to the file, and the live plug-ins must
// be those of the profile chosen.
void TestProfileController::danglingStoredIdsFallBack()
{
    QFETCH(QString, storedRecent);
    QFETCH(QString, storedDefault);
    QFETCH(QString, current);
    QFETCH(QString, defaultId);

    Fixture f;
    writeProfileFile(f.file(), storedRecent, storedDefault, twoProfiles());
    QVERIFY(f.start());
    QCOMPARE(f.current(), current);
    QCOMPARE(f.liveIds(), current == "A" ? QStringList({ "a1", "a2" }) : QStringList({ "b1" }));
    QString recent, savedDefault;
    readProfileFile(f.file(), &recent, &savedDefault);
    QCOMPARE(recent, current);
    QCOMPARE(savedDefault, defaultId);
}

// The second profile reuses id "A". It keeps its title and plug-ins but gets a new non-empty id,
// so deleting "A" removes only the first profile.
void TestProfileController::duplicateProfileIdsStayApart()
{
    Fixture f;
    QList<StoredProfile> stored = twoProfiles();
    stored[1].id = "A";
    writeProfileFile(f.file(), "A", "A", stored);
    QVERIFY(f.start());

    QJsonArray list = f.list();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].toObject().value("id").toString(), QString("A"));
    const QString other = list[1].toObject().value("id").toString();
    QVERIFY(other != "A" && !other.isEmpty());
    QCOMPARE(list[1].toObject().value("title").toString(), QString("Beta"));

    QVERIFY(f.run(cmd.deleteWidgetsProfile("A")).contains("success"));
    list = f.list();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].toObject().value("id").toString(), other);
    QCOMPARE(idsOf(f.success(cmd.queryWidgetsProfileContent(other)).value("widget").toArray()), QStringList({ "b1" }));
    QCOMPARE(f.run(cmd.queryWidgetsProfileContent("A")).value("error").toString(), QString("No such profile"));
    QCOMPARE(readProfileFile(f.file()).size(), 1);
}

// QSettings stores array entries under 1-based index keys next to a "size" key, so
// ".../ProfileArray/1/plugins/size" is the plug-in count of profile A. Every row except "as
// written" gives a size that differs from the entries present: huge, negative, missing, or too
// large.
void TestProfileController::storedSizesAreNotTrusted_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("size"); // invalid: the key is removed
    QTest::addColumn<bool>("repaired");
    const QString profiles = "ProfileGroup/ProfileArray/size";
    const QString plugins = "ProfileGroup/ProfileArray/1/plugins/size";
    QTest::newRow("as written") << profiles << QVariant(2) << false;
    QTest::newRow("profiles 2000000000") << profiles << QVariant(2000000000) << true;
    QTest::newRow("profiles -1") << profiles << QVariant(-1) << true;
    QTest::newRow("profiles missing") << profiles << QVariant() << true;
    QTest::newRow("profiles more than present") << profiles << QVariant(5) << true;
    QTest::newRow("plug-ins 2000000000") << plugins << QVariant(2000000000) << true;
}

// The controller must load exactly the entries present. When it does not trust the size, it keeps
// a copy of the tampered bytes aside, with mode 0600.
void TestProfileController::storedSizesAreNotTrusted()
{
    QFETCH(QString, key);
    QFETCH(QVariant, size);
    QFETCH(bool, repaired);
    Fixture f;
    writeProfileFile(f.file(), "A", "A", twoProfiles());
    {
        QSettings s(f.file(), PlistSettingsFormat::format());
        if (size.isValid())
            s.setValue(key, size);
        else
            s.remove(key);
    }
    const QByteArray before = fileBytes(f.file());
    QVERIFY(f.start());

    // The entries the file holds, no more and no fewer.
    QCOMPARE(idsOf(f.list()), QStringList({ "A", "B" }));
    QCOMPARE(idsOf(f.success(cmd.queryWidgetsProfileContent("A")).value("widget").toArray()).size()
            + idsOf(f.success(cmd.queryWidgetsProfileContent("A")).value("function_key").toArray()).size(),
        2);
    const QStringList aside = QDir(f.dir.path()).entryList({ "KdHotkeyProfiles.plist.damaged-*" });
    QCOMPARE(aside.size(), repaired ? 1 : 0);
    if (repaired) {
        QCOMPARE(fileBytes(f.dir.filePath(aside.first())), before);
        QCOMPARE(modeOf(f.dir.filePath(aside.first())), 0600);
    }
}

// Two records carry a payload with a marker string; one of them is of the category whose plug-in
// fails to initialise. The log across start, a copy and shutdown must say payloads were loaded,
// yet never contain the marker. The test accepts the failure message listing the payload's keys in
// either order.
void TestProfileController::payloadContentNeverLogged()
{
    Fixture f;
    const QByteArray typed = R"({"text":"typed-secret-123","speed":3})";
    QList<StoredProfile> stored = twoProfiles();
    stored[0].plugins.append({ "a-text", kText, "widget", typed });
    stored[0].plugins.append({ "a-broken", kBroken, "widget", typed });
    writeProfileFile(f.file(), "A", "A", stored);

    AllLogs logs;
    QVERIFY(f.start());
    QVERIFY(f.run(cmd.copyWidgetsProfile("A", "Copy")).contains("success"));
    f.controller.reset();

    QVERIFY(!logs.lines.filter("We load the payload of plugin").isEmpty());
    QCOMPARE(logs.lines.filter("typed-secret-123"), QStringList());
    // The failed creation is still reported, with the payload's keys in place of its content.
    const QStringList failures = logs.lines.filter("FailedToCreatePluginInstance");
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains("text,speed") || failures.first().contains("speed,text"),
        qPrintable(failures.first()));
}

// Profile A is given type "custom" and a third plug-in, so the copy below can be checked for type,
// places and payloads.
void TestProfileController::createAndCopyProfiles()
{
    Fixture f;
    QList<StoredProfile> stored = twoProfiles();
    stored[0].type = QStringLiteral("custom");
    stored[0].plugins.append({ "a3", kText, "widget", R"({"text":"copied","n":[1,2]})", 2, 3, 1 });
    writeProfileFile(f.file(), "B", "B", stored);
    QVERIFY(f.start());

    // A new profile: last in the list, of type "widgets", empty.
    const QJsonObject created = f.success(cmd.createWidgetsProfile("Stream"));
    QCOMPARE(created.value("title").toString(), QString("Stream"));
    QCOMPARE(created.value("type").toString(), QString("widgets"));
    QCOMPARE(created.value("widget").toArray(), QJsonArray());
    QCOMPARE(created.value("function_key").toArray(), QJsonArray());
    QCOMPARE(f.list().last().toObject().value("id").toString(), created.value("id").toString());
    QCOMPARE(readProfileFile(f.file()).size(), 3);
    QCOMPARE(f.current(), QString("B"));

    // Titles: absent "target" or "title" gives the default title, an empty one stays empty.
    const QString task = KdProfileTask::kCreateWidgetProfile;
    QCOMPARE(f.success(QJsonObject { { "task", task }, { "param", QJsonObject { { "source", "" } } } })
                 .value("title")
                 .toString(),
        QString("New Hotkey Profile"));
    QCOMPARE(
        f.success(QJsonObject { { "task", task }, { "param", json(R"({"target":{}})") } }).value("title").toString(),
        QString("New Hotkey Profile"));
    QCOMPARE(f.success(cmd.createWidgetsProfile("")).value("title").toString(), QString(""));

    // A copy: new ids, same categories, places and payloads, the source's type, nothing live.
    const int madeBefore = f.made.size();
    const QJsonObject copy = f.success(cmd.copyWidgetsProfile("A", "Copy"));
    QCOMPARE(copy.value("type").toString(), QString("custom"));
    QCOMPARE(f.made.size(), madeBefore);
    QCOMPARE(f.liveIds(), QStringList({ "b1" }));
    const QList<StoredProfile> saved = readProfileFile(f.file());
    const StoredProfile &source = saved[0];
    const StoredProfile &copied = saved.last();
    QCOMPARE(copied.id, copy.value("id").toString());
    QCOMPARE(copied.plugins.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const StoredPlugin &s = source.plugins[i];
        const StoredPlugin &c = copied.plugins[i];
        QVERIFY(c.id != s.id && c.id.size() == 36);
        QCOMPARE(QList<QVariant>({ c.category, c.type, c.slot, c.groupId, c.page, c.x, c.y, c.payload }),
            QList<QVariant>({ s.category, s.type, s.slot, s.groupId, s.page, s.x, s.y, s.payload }));
    }

    // A copy of nothing: refused, nothing added, the attempt still counted.
    const int count = f.list().size();
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    QCOMPARE(f.run(cmd.copyWidgetsProfile("gone", "X")).value("error").toString(), QString("No such profile"));
    QCOMPARE(f.list().size(), count);
    const auto events = DelegateGoogleAnalytics::getInstance()->recordedTrackingData();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().action, QString("Create Widget Profile"));
}

// A rename is tracked with the label id_title, so renaming B to "" gives "B_".
void TestProfileController::renameAndDeleteProfiles()
{
    Fixture f;
    writeProfileFile(f.file(), "A", "A", twoProfiles());
    QVERIFY(f.start());
    QPointer<TestPlugin> a1 = f.liveOne("a1");

    QCOMPARE(f.success(cmd.updateWidgetsProfileTitle("B", "")), json(R"({"id":"B","title":""})"));
    QCOMPARE(f.list()[1].toObject().value("title").toString(), QString(""));
    QVERIFY(f.tracked("Update Widget Profile Title", "B_"));
    QCOMPARE(f.run(cmd.updateWidgetsProfileTitle("gone", "T")).value("error").toString(), QString("No such profile"));

    // Not the current one: the live plug-ins stay.
    QCOMPARE(f.success(cmd.deleteWidgetsProfile("B")), json(R"({"id":"B"})"));
    QVERIFY(a1);
    QCOMPARE(f.list().size(), 1);
    QVERIFY(f.tracked("Delete Widget Profile", "B"));
    QCOMPARE(f.run(cmd.deleteWidgetsProfile("B")).value("error").toString(), QString("No such profile"));

    // The current one: no profile is current and nothing is live.
    QVERIFY(f.run(cmd.deleteWidgetsProfile("A")).contains("success"));
    QVERIFY(f.live().isEmpty());
    QCOMPARE(f.success(cmd.recentUsedWidgetsProfile()), json(R"({"id":""})"));
    QCOMPARE(f.run(cmd.queryWidgetsProfiles()),
        json(R"({"task":"profile.controller.task.query.profiles","error":"No profile existed !!"})"));
    QString recent, defaultId;
    QCOMPARE(readProfileFile(f.file(), &recent, &defaultId).size(), 0);
    QCOMPARE(recent, QString(""));
    QCOMPARE(defaultId, QString("A")); // left as it was; the next start repairs it
}

// Restoring a profile replaces its records with the default layout of four new function keys and
// no widgets.
void TestProfileController::restoreKeepsLivePluginsInStep()
{
    Fixture f;
    writeProfileFile(f.file(), "A", "A", twoProfiles());
    QVERIFY(f.start());
    QPointer<TestPlugin> a1 = f.liveOne("a1");

    // Another profile: it gets the default layout, while the current profile's plug-ins stay live.
    const QJsonObject restored = f.success(cmd.restoreWidgetsProfile("B"));
    const QStringList keys = idsOf(restored.value("function_key").toArray());
    QCOMPARE(keys.size(), 4);
    QCOMPARE(restored.value("widget").toArray(), QJsonArray());
    QVERIFY(!keys.contains("b1"));
    QCOMPARE(f.current(), QString("A"));
    QCOMPARE(f.liveIds(), QStringList({ "a1", "a2" }));
    QVERIFY(f.tracked("Reset Widget Profile", "B"));
    QCOMPARE(readProfileFile(f.file())[1].plugins.size(), 4);

    // The current profile: its live plug-ins become the default layout.
    const QJsonObject own = f.success(cmd.restoreWidgetsProfile("A"));
    QCOMPARE(f.liveIds(), sorted(idsOf(own.value("function_key").toArray())));
    QCOMPARE(f.liveIds().size(), 4);
    QCOMPARE(f.run(cmd.restoreWidgetsProfile("gone")).value("error").toString(), QString("No such profile"));
    QCOMPARE(f.liveIds().size(), 4);

    // No current profile: nothing may be live after a reset.
    QVERIFY(f.run(cmd.deleteWidgetsProfile("A")).contains("success"));
    QVERIFY(f.run(cmd.restoreWidgetsProfile("B")).contains("success"));
    QVERIFY(f.live().isEmpty());
}

// Profile A is current, so every placement made here goes into it.
void TestProfileController::placementsCreatedMovedReadAndDeleted()
{
    Fixture f;
    writeProfileFile(f.file(), "A", "A", twoProfiles());
    QVERIFY(f.start());

    // A one-cell button: the host names it, the record goes to the current profile.
    const QJsonObject key = f.success(cmd.createPlugin("g1", kText, "hotkey", "widget", 2, 3, 1));
    const QString id = key.value("id").toString();
    QCOMPARE(id.size(), 36);
    QCOMPARE(key,
        QJsonObject({ { "profile_id", "A" }, { "id", id }, { "category", kText }, { "type", "hotkey" },
            { "slot", "widget" }, { "group_id", "g1" }, { "page", 2 }, { "x", 3 }, { "y", 1 } }));
    QVERIFY(f.liveOne(id));
    // Type "hotkey" is tracked as a function key with label "[category]_[X:x, Y:y]". The "widgets"
    // type below is tracked as a widget with page, x and y.
    QVERIFY(f.tracked("Create Fn Key", "[com.quorvex.system.text]_[X:3, Y:1]"));
    QCOMPARE(readProfileFile(f.file())[0].plugins.last().id, id);
    const QString widgetId
        = f.success(cmd.createPlugin("", kHotkey, "widgets", "widget", 1, 2, 0)).value("id").toString();
    QVERIFY(f.tracked("Create Widget", "[com.quorvex.system.hotkey]_[P:1_X:2_Y:0]"));

    // Moving changes the record only: the instance and its payload stay.
    QPointer<TestPlugin> instance = f.liveOne(id);
    // A move label pairs the old and new page, x, y. Here [2, 3, 1] becomes [0, 4, 5].
    const QJsonObject move = cmd.updatePlugin(id, "", "function_key", 0, 4, 5);
    QCOMPARE(f.success(move), move.value("param").toObject());
    QVERIFY(f.tracked("Move Fn Key", "[2, 3, 1][0, 4, 5]"));
    QVERIFY(f.run(cmd.updatePlugin("a2", "g2", "widget", 1, 0, 2)).contains("success"));
    QVERIFY(f.tracked("Move Widget", "[0, 1, 0][1, 0, 2]"));
    QVERIFY(instance);
    QCOMPARE(f.success(cmd.readPlugin(id)),
        QJsonObject({ { "id", id }, { "category", kText }, { "type", "hotkey" }, { "slot", "function_key" },
            { "group_id", "" }, { "page", 0 }, { "x", 4 }, { "y", 5 } }));
    // Record 1 is a2. Moving it left its stored payload as it was.
    QCOMPARE(readProfileFile(f.file())[0].plugins[1].payload, QByteArray("{}"));
    // b1 belongs to profile B, which is not current, so it cannot be read here.
    QCOMPARE(f.run(cmd.readPlugin("b1")).value("error").toString(), QString("No such plugin"));
    QCOMPARE(
        f.run(cmd.updatePlugin("nope", "", "widget", 0, 0, 0)).value("error").toString(), QString("No such plugin"));

    // Deleting: the host answers, the record goes, one event per removed record.
    QCOMPARE(f.success(cmd.deletePlugin(id)), QJsonObject({ { "id", id } }));
    QVERIFY(!instance);
    QVERIFY(f.tracked("Delete Fn Key", id));
    QVERIFY(f.run(cmd.deletePlugin(widgetId)).contains("success"));
    QVERIFY(f.tracked("Delete Widget", widgetId));
    QCOMPARE(readProfileFile(f.file())[0].plugins.size(), 2);

    // An id the current profile does not hold: no answer at all, nothing written.
    const QByteArray before = fileBytes(f.file());
    QCOMPARE(f.run(cmd.deletePlugin("b1")), json(R"({"task":"profile.controller.task.delete.plugin"})"));
    QCOMPARE(fileBytes(f.file()), before);
}

void TestProfileController::createVariants()
{
    Fixture f;
    writeProfileFile(f.file(), "A", "A", twoProfiles());
    QVERIFY(f.start());
    // Builds a create request from a complete default param, with the given members overriding it.
    const auto create = [](const QJsonObject &extra) {
        QJsonObject param { { "id", "" }, { "category", kText }, { "type", "hotkey" }, { "slot", "widget" },
            { "group_id", "" }, { "page", 0 }, { "x", 1 }, { "y", 1 } };
        for (auto it = extra.begin(); it != extra.end(); ++it)
            param.insert(it.key(), it.value());
        return QJsonObject { { "task", KdProfileTask::kCreatePlugin }, { "param", param } };
    };

    // A copy of a placed button takes its payload to the new instance and into the reply.
    QJsonObject copied = f.success(create(json(R"({"source_id":"a1","payload":{"ignored":true}})")));
    QCOMPARE(copied.value("payload").toObject(), json(R"({"k":1})"));
    QCOMPARE(f.liveOne(copied.value("id").toString())->initData.value("payload").toObject(), json(R"({"k":1})"));
    copied = f.success(create(json(R"({"source_id":"nothing"})")));
    QCOMPARE(copied.value("payload").toObject(), QJsonObject());

    // A profile id naming no profile: the first profile gets it; the reply repeats the id sent.
    const QJsonObject elsewhere = f.success(create(json(R"({"profile_id":"gone","id":"fixed-id"})")));
    QCOMPARE(elsewhere.value("profile_id").toString(), QString("gone"));
    QCOMPARE(elsewhere.value("id").toString(), QString("fixed-id"));
    QCOMPARE(readProfileFile(f.file())[0].plugins.last().id, QString("fixed-id"));

    // Settings a new plug-in hands over while it is being created are kept.
    f.onMake = [](TestPlugin &plugin) {
        plugin.onInit = [](TestPlugin &self) { self.send(KdPluginEvent::kSetSettings, json(R"({"early":1})")); };
    };
    const QString early = f.success(create(QJsonObject())).value("id").toString();
    f.onMake = nullptr;
    QCOMPARE(readProfileFile(f.file())[0].plugins.last().id, early);
    QCOMPARE(readProfileFile(f.file())[0].plugins.last().payload, QByteArray(R"({"early":1})"));

    // Refused by the host: the reply is replaced whole, nothing is stored or counted, also when
    // the plug-in handed settings over before it failed.
    const QByteArray before = fileBytes(f.file());
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    // A category whose plug-in fails to initialise and a category with no class get the same
    // reply, {"error":false}, with no "task" member.
    QCOMPARE(f.run(create(json(R"({"category":"com.quorvex.system.multimedia"})"))), json(R"({"error":false})"));
    QCOMPARE(f.run(create(json(R"({"category":"com.quorvex.nothing"})"))), json(R"({"error":false})"));
    QCOMPARE(fileBytes(f.file()), before);
    // Settings handed over by a plug-in that then fails to initialise must not leave a record. The
    // last stored id is still the earlier one.
    f.onMake = [](TestPlugin &plugin) {
        plugin.initResult = false;
        plugin.onInit = [](TestPlugin &self) { self.send(KdPluginEvent::kSetSettings, json(R"({"late":1})")); };
    };
    QCOMPARE(f.run(create(QJsonObject())), json(R"({"error":false})"));
    QCOMPARE(readProfileFile(f.file())[0].plugins.last().id, early);
    QVERIFY(DelegateGoogleAnalytics::getInstance()->recordedTrackingData().isEmpty());
}

// The only profile is deleted first. Every placement task is then refused, and no plug-in is made.
void TestProfileController::placementWithoutProfiles()
{
    Fixture f;
    writeProfileFile(f.file(), "A", "A", twoProfiles().mid(0, 1));
    QVERIFY(f.start());
    QVERIFY(f.run(cmd.deleteWidgetsProfile("A")).contains("success"));
    const int made = f.made.size();

    QCOMPARE(f.run(cmd.createPlugin("", kText, "hotkey", "widget", 0, 0, 0)).value("error").toString(),
        QString("No such profile"));
    QCOMPARE(f.made.size(), made);
    QCOMPARE(f.run(cmd.readPlugin("a1")).value("error").toString(), QString("No such profile"));
    QCOMPARE(
        f.run(cmd.updatePlugin("a1", "", "widget", 0, 0, 0)).value("error").toString(), QString("No such profile"));
    QCOMPARE(f.run(cmd.deletePlugin("a1")).value("error").toString(), QString("No Such Profile"));
}

// a1 has payload {"k":1} and a2 has {}, so the two hand-over directions can be told apart.
void TestProfileController::settingsHandOver()
{
    Fixture f;
    writeProfileFile(f.file(), "A", "A", twoProfiles());
    QVERIFY(f.start());
    TestPlugin *a1 = f.liveOne("a1");
    TestPlugin *a2 = f.liveOne("a2");

    // Asked for, the stored settings come back without version members; empty as {}.
    a1->events.clear();
    a1->askForSettings();
    QCOMPARE(a1->events.size(), 1);
    QCOMPARE(a1->events.first(),
        json(R"({"target":"a1","event":{"type":"qrv.kd.plugin.event.did.receive.settings","payload":{"k":1}}})"));
    a2->events.clear();
    a2->askForSettings();
    QCOMPARE(a2->events.first().value("event").toObject().value("payload"), QJsonValue(QJsonObject()));

    // Handed over, they replace the stored settings whole and are written once the hand-overs of
    // that moment are in.
    a1->send(KdPluginEvent::kSetSettings, json(R"({"z":2})"));
    QTRY_COMPARE(readProfileFile(f.file())[0].plugins[0].payload, QByteArray(R"({"z":2})"));
    a1->send(KdPluginEvent::kSetSettings);
    QTRY_COMPARE(readProfileFile(f.file())[0].plugins[0].payload, QByteArray("{}"));
    a1->events.clear();
    a1->askForSettings();
    QCOMPARE(a1->events.first().value("event").toObject().value("payload"), QJsonValue(QJsonObject()));

    // Envelopes lacking a member, and other types, change nothing.
    const QByteArray before = fileBytes(f.file());
    a1->send(json(R"({"target":"a1"})"));
    a1->send(json(R"({"event":{"type":"qrv.kd.plugin.event.set.settings","payload":{"x":1}}})"));
    a1->send(KdPluginEvent::kKeyDown, json(R"({"x":1})"));
    f.controller->flushSaves();
    QCOMPARE(fileBytes(f.file()), before);
}

// The event record is cleared after start, so the check below covers only the events sent in this
// test.
void TestProfileController::eventsReachPlugins()
{
    Fixture f;
    writeProfileFile(f.file(), "A", "A", twoProfiles());
    QVERIFY(f.start());
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();

    // An empty target is a broadcast, and still answered as an invalid target.
    const QJsonObject broadcast = f.run(cmd.setLanguageEvent(2));
    QVERIFY2(
        broadcast == json(R"({"task":"profile.controller.task.sent.event.to.plugin","error":"The target is invalid"})"),
        qPrintable(compact(broadcast)));
    for (TestPlugin *plugin : f.live())
        QCOMPARE(plugin->events.last().value("event").toObject().value("type").toString(), QString("qrv.set.language"));

    // Key events give a reply with only "task" and record no analytics.
    QCOMPARE(f.run(cmd.keyDownEvent("a1")), json(R"({"task":"profile.controller.task.sent.event.to.plugin"})"));
    QVERIFY(f.run(cmd.keyUpEvent("a1")).keys() == QStringList({ "task" }));
    QVERIFY(DelegateGoogleAnalytics::getInstance()->recordedTrackingData().isEmpty());
    // The widgets returned are the live instance's own objects. b1 is not live, so it has no
    // widget.
    QCOMPARE(f.controller->queryPluginWidget("a1"), &f.liveOne("a1")->face);
    QCOMPARE(f.controller->queryPluginPropertyWidget("a1"), &f.liveOne("a1")->page);
    QCOMPARE(f.controller->queryPluginWidget("b1"), nullptr);
}

// Only a regular file that sits directly inside the icon folder, named by an absolute path, no
// longer used by any profile, and whose owner is not live may be deleted. Every other row must
// leave its file in place.
void TestProfileController::imageCleanUp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("direct child of the icon folder") << "direct" << true;
    QTest::newRow("icon/sub/x") << "sub" << false;
    QTest::newRow("icon/../CommonSetting.plist") << "dotdot" << false;
    QTest::newRow("icon/../icon/x") << "dotdot-back" << false;
    QTest::newRow("symbolic link in the icon folder") << "link" << false;
    QTest::newRow("resource path") << "resource" << false;
    QTest::newRow("relative path") << "relative" << false;
    QTest::newRow("still used by another profile") << "shared" << false;
    QTest::newRow("instance live again") << "live" << false;
    QTest::newRow("live instance without a face") << "faceless" << false;
}

// Profile B's b1 lists shared.png among its images, so that file counts as in use. Each row
// registers one pending image under an owner, deletes a2 to start the clean-up, then checks
// whether victim survived. The pending map must be empty afterwards either way.
void TestProfileController::imageCleanUp()
{
    QFETCH(QString, kind);
    QFETCH(bool, deleted);

    Fixture f;
    const QString icon = f.dir.filePath("icon");
    QVERIFY(QDir().mkpath(icon + "/sub"));
    const auto touch = [](const QString &path) { QVERIFY(writeFileBytes(path, "picture")); };
    const QString shared = icon + "/shared.png";
    QList<StoredProfile> stored = twoProfiles();
    stored[1].plugins[0].payload
        = QJsonDocument(QJsonObject { { "images", QJsonArray { "", shared } } }).toJson(QJsonDocument::Compact);
    writeProfileFile(f.file(), "A", "A", stored);
    QVERIFY(f.start());

    // The default owner names no live instance. "live" and "faceless" use a1, which is live, with
    // and without its face widget.
    QString owner = "gone-instance";
    QString path = icon + "/x.png";
    QString victim = path;
    // Saved so the relative-path row can change the working directory and restore it afterwards.
    const QString previous = QDir::currentPath();
    if (kind == "sub") {
        path = victim = icon + "/sub/x.png";
    } else if (kind == "dotdot") {
        victim = f.dir.filePath("CommonSetting.plist");
        path = icon + "/../CommonSetting.plist";
    } else if (kind == "dotdot-back") {
        path = icon + "/../icon/x.png";
    } else if (kind == "link") {
        victim = f.dir.filePath("outside.png");
        QVERIFY(QFile::link(victim, path));
    } else if (kind == "resource") {
        // A resource path starting with ':' is not on disk, so it is not created below.
        path = victim = ":/Resources/defaultHotkeyProfileConfiguration.json";
    } else if (kind == "relative") {
        QDir::setCurrent(f.dir.path());
        path = "icon/x.png";
    } else if (kind == "shared") {
        path = victim = shared;
    } else if (kind == "live") {
        owner = "a1";
    } else if (kind == "faceless") {
        owner = "a1";
        f.liveOne("a1")->withFace = false;
    }
    if (!victim.startsWith(':'))
        touch(victim);
    // Only the second member of the pending pair carries a path here.
    QrvMixerHelper::maybeUnlessImages.insert(owner, { QString(), path });

    QVERIFY(f.run(cmd.deletePlugin("a2")).contains("success"));
    // The working directory is restored before any check, so a failing check cannot leave it
    // changed for later tests.
    QDir::setCurrent(previous);
    QCOMPARE(QFileInfo::exists(victim), !deleted);
    if (kind == "link")
        QVERIFY(QFileInfo(path).isSymLink());
    QVERIFY(QrvMixerHelper::maybeUnlessImages.isEmpty());
    // removeIconFolderImage reports true when it deletes the file and false when the file is
    // already gone.
    if (kind == "direct") {
        touch(victim);
        QCOMPARE(removeIconFolderImage(victim), true);
        QCOMPARE(removeIconFolderImage(victim), false); // gone already
    }
}

// The default profile's function keys are real web-address buttons made from presets: one
// fetch of each key face turns the presets into stored settings.
void TestProfileController::openUrlPresetsBecomeStoredSettings()
{
    // Uses its own folder and a host with only its built-in classes instead of the Fixture, so the
    // four function keys are real open-url buttons.
    QTemporaryDir dir;
    SettingsPathProvider::setCurrent(SettingsPathProvider(dir.path()));
    KdOrvelPluginSystem host; // the built-in classes
    KdProfileController controller(&host);
    QVERIFY(controller.init());
    const QString profile = successOf(controller, cmd.recentUsedWidgetsProfile()).value("id").toString();
    const QJsonArray keys
        = successOf(controller, cmd.queryWidgetsProfileContent(profile)).value("function_key").toArray();
    QCOMPARE(keys.size(), 4);
    for (const QJsonValue &key : keys)
        QVERIFY(controller.queryPluginWidget(key.toObject().value("id").toString()));
    QStringList titles;
    // Written together once the keys' hand-overs of that moment are in.
    const auto handedOver = [&dir] {
        int count = 0;
        for (const StoredPlugin &plugin : readProfileFile(dir.filePath("KdHotkeyProfiles.plist")).value(0).plugins)
            count += plugin.slot == "function_key" && plugin.payload != "{}";
        return count;
    };
    QTRY_COMPARE(handedOver(), 4);
    const auto stored = readProfileFile(dir.filePath("KdHotkeyProfiles.plist"));
    QVERIFY(!stored.isEmpty());
    for (const StoredPlugin &plugin : stored[0].plugins) {
        if (plugin.slot != "function_key")
            continue;
        const QJsonObject payload = QJsonDocument::fromJson(plugin.payload).object();
        // Each key's stored settings hold exactly a title, an address and an image path. The
        // address and the image path must start with fixed prefixes.
        QCOMPARE(sorted(payload.keys()), QStringList({ "ImagePath", "Title", "Url" }));
        QVERIFY(payload.value("Url").toString().startsWith("https://www.quorvex.com/"));
        QVERIFY(payload.value("ImagePath").toString().startsWith(":/images/mainpage_btn_hk_"));
        titles << payload.value("Title").toString();
    }
    QCOMPARE(titles.size(), 4);
    QVERIFY(titles.contains("Quorvex"));
}

// QTEST_MAIN supplies main(), creates the application object and runs every slot. Including the
// .moc file is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestProfileController)
#include "tst_profilecontroller.moc"
