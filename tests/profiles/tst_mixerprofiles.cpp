/*
 * Drives the mixer-profile tasks end to end. Each test writes a plist profile file field by field
 * (or lets a first start make one), starts a KdProfileController over the real plug-in host in a
 * temporary settings folder, sends requests built by PluginTaskCommand, and checks the JSON
 * replies, the file on disk and the recorded analytics events. Fixture ties these together: its
 * constructor points SettingsPathProvider at the folder and empties the event log, and start()
 * must run before any task is sent. Some tests then start a separate MixerProfileController on the
 * same folder to see what a save left in the file.
 */
#include "ProfileTestSupport.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "profiles/KdProfileController.h"
#include "profiles/MixerProfileController.h"
#include "settings/PlistSettingsFormat.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/SettingsPathProvider.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

using namespace ProfileTestSupport;

// One builder of request objects, shared by all tests.
const PluginTaskCommand cmd;

QJsonObject task(const QString &name, const QJsonObject &param)
{
    // Builds a raw request for parameter sets the builder does not produce, such as missing or
    // empty fields; task("switch.mixer.profile", p) names
    // "profile.controller.task.switch.mixer.profile".
    return QJsonObject { { "task", QString("profile.controller.task.") + name }, { "param", param } };
}

// A file of one profile "P" written field by field; a key given the invalid QVariant is left out.
struct FileKnob {
    // Keys written as they stand under one knob index.
    QVariantMap keys;
};
struct FileDeck {
    // Deck keys, followed by the knob array written under it.
    QVariantMap keys;
    QList<FileKnob> knobs;
};
struct FileProfile {
    // Profile keys, followed by the deck array written under it.
    QVariantMap keys;
    QList<FileDeck> decks;
};

void writeMixerFile(const QString &path, const QString &recent, const QList<FileProfile> &profiles)
{
    // Rewrites the whole file. QSettings arrays store a "size" key and 1-based element groups, so
    // the first profile's second deck lands under ProfileInfo/ArrayProfile/1/ArrayDeck/2; the
    // tests read keys back by those paths.
    QSettings s(path, PlistSettingsFormat::format());
    // clear() drops whatever an earlier write or a start left in the file.
    s.clear();
    s.setValue("AppInfo/RecentUsedMixerProfileId", recent);
    s.beginGroup("ProfileInfo");
    s.beginWriteArray("ArrayProfile");
    for (int i = 0; i < profiles.size(); ++i) {
        s.setArrayIndex(i);
        for (auto it = profiles[i].keys.cbegin(); it != profiles[i].keys.cend(); ++it)
            s.setValue(it.key(), it.value());
        s.beginWriteArray("ArrayDeck");
        for (int j = 0; j < profiles[i].decks.size(); ++j) {
            s.setArrayIndex(j);
            const FileDeck &deck = profiles[i].decks[j];
            for (auto it = deck.keys.cbegin(); it != deck.keys.cend(); ++it)
                s.setValue(it.key(), it.value());
            s.beginWriteArray("ArrayKnob");
            for (int k = 0; k < deck.knobs.size(); ++k) {
                s.setArrayIndex(k);
                for (auto it = deck.knobs[k].keys.cbegin(); it != deck.knobs[k].keys.cend(); ++it)
                    s.setValue(it.key(), it.value());
            }
            s.endArray();
        }
        s.endArray();
    }
    s.endArray();
    s.endGroup();
    // Flushes to disk before the controller or another QSettings reads the file.
    s.sync();
}

FileKnob knob(int category, int volume, QVariantMap extra = {})
{
    // Category c gets title "T<c>" and type "t<c>". Muted defaults to false unless extra sets it,
    // and knob.monitor is written only when extra supplies it.
    extra.insert("knob.category", category);
    extra.insert("knob.title", QString("T%1").arg(category));
    extra.insert("knob.type", QString("t%1").arg(category));
    extra.insert("knob.level", volume);
    if (!extra.contains("knob.muted"))
        extra.insert("knob.muted", false);
    return { extra };
}

FileDeck deck(int index, const QString &title, QList<FileKnob> knobs, QVariantMap extra = {})
{
    // The level is always 70; muted defaults to false unless extra gives it or a test removes it
    // afterwards.
    extra.insert("deck.index", index);
    extra.insert("deck.title", title);
    extra.insert("deck.level", 70);
    if (!extra.contains("deck.muted"))
        extra.insert("deck.muted", false);
    return { extra, knobs };
}

QList<FileKnob> sixKnobs(int volume)
{
    // Category c gets volume volume+c, so sixKnobs(20) holds volumes 20 to 25.
    QList<FileKnob> knobs;
    for (int c = 0; c < 6; ++c)
        knobs.append(knob(c, volume + c));
    return knobs;
}

FileProfile profile(const QString &id, QList<FileDeck> decks)
{
    // Every profile built here starts with 48V on, mic gain 7, mode 1 and output 1, which the mode
    // and output tests read back.
    return { QVariantMap { { "profile.id", id }, { "profile.title", "Title " + id },
                 { "profile.type", "mixer_profile" }, { "profile.on48V", true }, { "profile.micgain", 7 },
                 { "profile.mixer_mode", 1 }, { "profile.mixer_output", 1 } },
        decks };
}

FileProfile standardProfile(const QString &id)
{
    // Both decks are stored with deck.index 0, yet the replies number them 0 and 1.
    return profile(id, { deck(0, "Creator Mix", sixKnobs(10)), deck(0, "Audience Mix", sixKnobs(20)) });
}

// A temporary settings folder with the real plug-in host and the profile controller.
struct Fixture {
    QTemporaryDir dir;
    KdOrvelPluginSystem host;
    std::unique_ptr<KdProfileController> controller;

    Fixture()
    {
        // The path provider is process-wide, so each fixture points it at its own folder before
        // the host and the controller start.
        SettingsPathProvider::setCurrent(SettingsPathProvider(dir.path()));
        // Recording is switched on and emptied for each fixture, so events() sees only this test's
        // events.
        DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
        DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
        host.init();
    }
    QString file() const { return dir.filePath("KdMixerProfiles.plist"); }
    bool start()
    {
        // A fresh controller on each call; run(), success(), content() and list() all need it.
        controller = std::make_unique<KdProfileController>(&host);
        const bool started = controller->init();
        // The hotkey profiles' own start-up events are not what these tests look at.
        clearEvents();
        return started;
    }
    QJsonObject run(const QJsonObject &request) { return runTask(*controller, request); }
    QJsonObject success(const QJsonObject &request) { return successOf(*controller, request); }
    QString error(const QJsonObject &request) { return run(request).value("error").toString(); }
    QJsonObject content(const QString &id) { return success(cmd.queryMixerProfileContent(id)); }
    QJsonArray list() { return run(cmd.queryMixerProfiles()).value("success").toArray(); }
    QStringList events() const
    {
        QStringList lines;
        // Each event becomes "action|label". An event outside the "Profile" category, or with a
        // nonzero value, adds an "unexpected" line first, so any event comparison fails on it.
        for (const auto &event : DelegateGoogleAnalytics::getInstance()->recordedTrackingData()) {
            if (event.category != "Profile" || event.value != 0)
                lines.append("unexpected " + event.category);
            lines.append(event.action + "|" + event.label);
        }
        return lines;
    }
    void clearEvents() { DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData(); }
};

QJsonObject knobOf(const QJsonObject &profile, int deckNumber, int category)
{
    // deckNumber and category are positions in the reply's arrays; a position out of range yields
    // an empty object.
    return profile.value("decks").toArray().at(deckNumber).toObject().value("knobs").toArray().at(category).toObject();
}

QJsonObject deckOf(const QJsonObject &profile, int deckNumber)
{
    // Removes the knobs, so deck comparisons cover only the deck's own fields.
    QJsonObject deckObject = profile.value("decks").toArray().at(deckNumber).toObject();
    deckObject.remove("knobs");
    return deckObject;
}

} // namespace

class TestMixerProfiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void firstStartCreatesMixerDefault();
    void damagedFileKeptAside();
    void oddFilesLoadAsWritten();
    void storedSizesAreNotTrusted_data();
    void storedSizesAreNotTrusted();
    void saveAndReloadKeepsEverything();

    void deckAndKnobErrors_data();
    void deckAndKnobErrors();
    void deckAndKnobUpdates();
    void createAndCopy();
    void shortProfileCopiedWithDefaults();
    void validationTexts_data();
    void validationTexts();
    void switchRecentAndRemove();

    void workerAndMainThreadTakeTurns();
};

void TestMixerProfiles::initTestCase()
{
    // Test mode makes QStandardPaths return test locations instead of the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName("OrvelHub");
    // The hotkey default layout names plug-ins this test registers no class for.
    QLoggingCategory::setFilterRules("orvel.*.critical=false\norvel.*.warning=false");
}

void TestMixerProfiles::firstStartCreatesMixerDefault()
{
    Fixture f;
    // Only the default profile title is translated; knob titles stay as their source texts, such
    // as "LAB_QM_MIC".
    OneTextCatalogue english("MixerProfileController", "LAB_PANEL_MIX_DEFAULT", "Mixer Default");
    QVERIFY(startWith(f, english));

    const QJsonArray list = f.list();
    QCOMPARE(list.size(), 1);
    const QString id = list.first().toObject().value("id").toString();
    QVERIFY(isNewId(id));
    // List entries carry only id, title and type.
    QCOMPARE(list.first().toObject().keys(), QStringList({ "id", "title", "type" }));

    // The defaults: 48V off; mic gain, mode and output 0; two decks at volume 100, each with six
    // knobs at volume 50, none muted or monitored.
    QJsonObject expected { { "id", id }, { "title", "Mixer Default" }, { "type", "mixer_profile" }, { "48V", false },
        { "micGain", 0 }, { "mode", 0 }, { "output", 0 } };
    QJsonArray decks;
    const QStringList types { "mic", "line_in", "console", "system", "game", "chat" };
    const QStringList titles { "LAB_QM_MIC", "LAB_QM_LINEIN", "LAB_QM_CONSOLE", "LAB_QM_SYSTEM", "LAB_QM_GAME",
        "LAB_QM_CHAT" };
    for (int d = 0; d < 2; ++d) {
        QJsonArray knobs;
        for (int c = 0; c < 6; ++c)
            knobs.append(QJsonObject { { "category", c }, { "title", titles[c] }, { "type", types[c] },
                { "volume", 50 }, { "muted", false }, { "monitor", false } });
        decks.append(QJsonObject { { "deck", d }, { "title", d == 0 ? "Creator Mix" : "Audience Mix" },
            { "volume", 100 }, { "muted", false }, { "knobs", knobs } });
    }
    expected.insert("decks", decks);
    QCOMPARE(f.content(id), expected);

    // The recent profile is the new one in memory; the file still holds what it had (nothing).
    QCOMPARE(f.success(cmd.queryRcentUsedMixerProfile()), QJsonObject({ { "id", id } }));
    QSettings s(f.file(), PlistSettingsFormat::format());
    QCOMPARE(s.value("AppInfo/RecentUsedMixerProfileId").toString(), QString(""));
    // Both stored decks carry deck.index 0, while the reply numbers them 0 and 1.
    QCOMPARE(s.value("ProfileInfo/ArrayProfile/1/ArrayDeck/1/deck.index").toInt(), 0);
    QCOMPARE(s.value("ProfileInfo/ArrayProfile/1/ArrayDeck/2/deck.index").toInt(), 0);
    QCOMPARE(s.value("ProfileInfo/ArrayProfile/1/ArrayDeck/2/deck.index").toInt(), 0);
    // Owner read and write only.
    QCOMPARE(modeOf(f.file()), 0600);
}

void TestMixerProfiles::damagedFileKeptAside()
{
    Fixture f;
    // A plist cut off mid-document. The start must still succeed with one profile, and the
    // original bytes must be kept in exactly one "damaged-" file.
    const QByteArray garbage = "<?xml version=\"1.0\"?><plist><dict><key>ProfileInfo";
    QVERIFY(writeFileBytes(f.file(), garbage));
    QVERIFY(f.start());
    QCOMPARE(f.list().size(), 1);
    const QStringList aside = QDir(f.dir.path()).entryList({ "KdMixerProfiles.plist.damaged-*" });
    QCOMPARE(aside.size(), 1);
    QCOMPARE(fileBytes(f.dir.filePath(aside.first())), garbage);
}

void TestMixerProfiles::oddFilesLoadAsWritten()
{
    Fixture f;
    FileProfile odd = profile("P", {});
    odd.keys.remove("profile.title");
    odd.keys.remove("profile.type");
    // No "deck.muted" and no "knob.muted"/"knob.monitor": muted, not monitored.
    FileDeck first = deck(5, "One", { knob(0, 1, { { "knob.monitor", true } }), knob(1, 2), knob(2, 3), knob(3, 4) });
    first.keys.remove("deck.muted");
    first.knobs[1].keys.remove("knob.muted");
    first.knobs[1].keys.remove("knob.monitor");
    // Decks with stored indexes 5, 7 and 0 and with four, six and no knobs; the first deck also
    // lacks deck.muted, and its second knob lacks both knob flags.
    odd.decks = { first, deck(7, "Two", sixKnobs(0)), deck(0, "Three", {}) };
    writeMixerFile(f.file(), "P", { odd });
    QVERIFY(f.start());

    const QJsonObject loaded = f.content("P");
    QCOMPARE(loaded.value("title").toString(), QString(""));
    QCOMPARE(loaded.value("type").toString(), QString(""));
    const QJsonArray decks = loaded.value("decks").toArray();
    QCOMPARE(decks.size(), 3);
    // The reply numbers the deck by its position (0), and the missing deck.muted loads as muted.
    QCOMPARE(deckOf(loaded, 0), json(R"({"deck":0,"title":"One","volume":70,"muted":true})"));
    QCOMPARE(deckOf(loaded, 1).value("deck").toInt(), 1);
    // A short deck keeps its four knobs, and the empty deck stays empty; neither is padded on
    // load.
    QCOMPARE(decks[0].toObject().value("knobs").toArray().size(), 4);
    QCOMPARE(decks[2].toObject().value("knobs").toArray().size(), 0);
    QCOMPARE(knobOf(loaded, 0, 0), json(R"({"category":0,"title":"T0","type":"t0","volume":1,"muted":false,
                                           "monitor":true})"));
    QCOMPARE(knobOf(loaded, 0, 1).value("muted").toBool(), true);
    QCOMPARE(knobOf(loaded, 0, 1).value("monitor").toBool(), false);

    // A knob beyond the deck's four is out of range, not a crash.
    QCOMPARE(f.error(cmd.updateMixerKnobVolume("P", 0, 4, 9)), QString("Category is out of range"));

    // The stored indexes survive a save.
    QVERIFY(f.run(cmd.updateMixerDeckVolume("P", 1, 33)).contains("success"));
    QSettings s(f.file(), PlistSettingsFormat::format());
    QCOMPARE(s.value("ProfileInfo/ArrayProfile/1/ArrayDeck/1/deck.index").toInt(), 5);
    QCOMPARE(s.value("ProfileInfo/ArrayProfile/1/ArrayDeck/2/deck.index").toInt(), 7);
    QCOMPARE(s.value("ProfileInfo/ArrayProfile/1/ArrayDeck/size").toInt(), 3);
    QCOMPARE(s.value("ProfileInfo/ArrayProfile/1/profile.title").toString(), QString(""));
}

void TestMixerProfiles::storedSizesAreNotTrusted_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("size"); // invalid: the key is removed
    QTest::addColumn<bool>("repaired");
    const QString profiles = "ProfileInfo/ArrayProfile/size";
    // The second profile's deck count, and the knob count of the first profile's first deck.
    const QString decks = "ProfileInfo/ArrayProfile/2/ArrayDeck/size";
    const QString knobs = "ProfileInfo/ArrayProfile/1/ArrayDeck/1/ArrayKnob/size";
    QTest::newRow("as written") << profiles << QVariant(2) << false;
    QTest::newRow("profiles 2000000000") << profiles << QVariant(2000000000) << true;
    QTest::newRow("profiles -1") << profiles << QVariant(-1) << true;
    QTest::newRow("profiles missing") << profiles << QVariant() << true;
    QTest::newRow("profiles more than present") << profiles << QVariant(5) << true;
    QTest::newRow("decks 2000000000") << decks << QVariant(2000000000) << true;
    QTest::newRow("knobs missing") << knobs << QVariant() << true;
}

void TestMixerProfiles::storedSizesAreNotTrusted()
{
    QFETCH(QString, key);
    QFETCH(QVariant, size);
    QFETCH(bool, repaired);
    Fixture f;
    writeMixerFile(f.file(), "B", { standardProfile("A"), standardProfile("B") });
    {
        // Scoped, so the altered size reaches the file before the bytes are taken and the
        // controller starts.
        QSettings s(f.file(), PlistSettingsFormat::format());
        if (size.isValid())
            s.setValue(key, size);
        else
            s.remove(key);
    }
    const QByteArray before = fileBytes(f.file());
    QVERIFY(f.start());

    // The user's profiles as the file holds them, not a fresh default.
    QCOMPARE(f.list().size(), 2);
    for (const char *id : { "A", "B" }) {
        const QJsonObject loaded = f.content(id);
        QCOMPARE(loaded.value("decks").toArray().size(), 2);
        QCOMPARE(loaded.value("decks").toArray().at(0).toObject().value("knobs").toArray().size(), 6);
        // Second deck, knob category 5: sixKnobs(20) gives 20 + 5 = 25, so the knobs were read in
        // full despite the altered size.
        QCOMPARE(knobOf(loaded, 1, 5).value("volume").toInt(), 25);
    }
    const QStringList aside = QDir(f.dir.path()).entryList({ "KdMixerProfiles.plist.damaged-*" });
    QCOMPARE(aside.size(), repaired ? 1 : 0);
    if (repaired) {
        QCOMPARE(fileBytes(f.dir.filePath(aside.first())), before);
        // The set-aside copy holds the altered bytes and is readable and writable by its owner
        // only.
        QCOMPARE(modeOf(f.dir.filePath(aside.first())), 0600);
        // Saving rewrites the file whole and consistent.
        QVERIFY(f.run(cmd.updateMixerDeckVolume("A", 1, 33)).contains("success"));
        // The size is back to 2, even in the rows where it had been 2000000000, -1 or missing.
        QCOMPARE(QSettings(f.file(), PlistSettingsFormat::format()).value("ProfileInfo/ArrayProfile/size").toInt(), 2);
    }
}

void TestMixerProfiles::saveAndReloadKeepsEverything()
{
    Fixture f;
    writeMixerFile(f.file(), "B", { standardProfile("A"), standardProfile("B") });
    QVERIFY(f.start());
    // A change to profile B, so that the reload below must find it saved.
    QVERIFY(f.run(cmd.updateMixerKnobMonitor("B", 1, 5, true)).contains("success"));
    const QJsonObject a = f.content("A");
    const QJsonObject b = f.content("B");

    // A second controller given no parameters must report the same content and recent id; this
    // holds only if the first controller's saves reached the file.
    MixerProfileController reloaded;
    QVERIFY(reloaded.init(QJsonObject()));
    QJsonObject reply;
    reloaded.queryProfileContent("A", reply);
    QCOMPARE(reply.value("success").toObject(), a);
    reply = {};
    reloaded.queryProfileContent("B", reply);
    QCOMPARE(reply.value("success").toObject(), b);
    reply = {};
    reloaded.queryRecentProfile(reply);
    QCOMPARE(reply, json(R"({"success":{"id":"B"}})"));
}

void TestMixerProfiles::deckAndKnobErrors_data()
{
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QString>("error");

    const QString d = "update.mixer.profile.deck.parameters";
    const QString k = "update.mixer.profile.knob.parameters";
    // A missing id reads as "No such profile" and an empty one as "Invalid profile id". A missing
    // deck is "Deck is wrong", while 2 and -1 are out of range.
    QTest::newRow("deck: no id") << task(d, json(R"({"deck":0,"volume":1})")) << "No such profile";
    QTest::newRow("deck: empty id") << task(d, json(R"({"id":"","deck":0,"volume":1})")) << "Invalid profile id";
    QTest::newRow("deck: unknown id") << task(d, json(R"({"id":"nope","deck":0,"volume":1})")) << "No such profile";
    QTest::newRow("deck: no deck") << task(d, json(R"({"id":"A","volume":1})")) << "Deck is wrong";
    QTest::newRow("deck 2") << task(d, json(R"({"id":"A","deck":2,"volume":1})")) << "Deck is out of range";
    QTest::newRow("deck -1") << task(d, json(R"({"id":"A","deck":-1,"volume":1})")) << "Deck is out of range";
    QTest::newRow("knob: no id") << task(k, json(R"({"deck":0,"category":0,"volume":1})")) << "No such profile";
    QTest::newRow("knob: empty id") << task(k, json(R"({"id":"","deck":0,"volume":1})")) << "Invalid profile id";
    QTest::newRow("knob: unknown id") << task(k, json(R"({"id":"nope","deck":0,"volume":1})")) << "No such profile";
    QTest::newRow("knob: no deck") << task(k, json(R"({"id":"A","category":0,"volume":1})")) << "Deck is wrong";
    QTest::newRow("knob: deck 2") << task(k, json(R"({"id":"A","deck":2,"volume":1})")) << "Deck is out of range";
    // Categories are checked against the six knobs of the standard deck.
    QTest::newRow("knob: category 6") << task(k, json(R"({"id":"A","deck":0,"category":6,"volume":1})"))
                                      << "Category is out of range";
    QTest::newRow("knob: category -1") << task(k, json(R"({"id":"A","deck":1,"category":-1,"volume":1})"))
                                       << "Category is out of range";
}

void TestMixerProfiles::deckAndKnobErrors()
{
    QFETCH(QJsonObject, request);
    QFETCH(QString, error);
    Fixture f;
    writeMixerFile(f.file(), "A", { standardProfile("A") });
    QVERIFY(f.start());
    const QJsonObject before = f.content("A");
    const QByteArray bytes = fileBytes(f.file());

    const QJsonObject reply = f.run(request);
    // Only "error" and "task" appear in the reply, and the content, the file bytes and the event
    // log must all be untouched.
    QCOMPARE(reply.keys(), QStringList({ "error", "task" }));
    QCOMPARE(reply.value("error").toString(), error);
    QCOMPARE(f.content("A"), before);
    QCOMPARE(fileBytes(f.file()), bytes);
    QVERIFY(f.events().isEmpty());
}

void TestMixerProfiles::deckAndKnobUpdates()
{
    Fixture f;
    writeMixerFile(f.file(), "A", { standardProfile("A") });
    QVERIFY(f.start());
    const QJsonObject before = f.content("A");

    // Deck: volume kept as given, unmute reported with the deck number; the other deck stays.
    QCOMPARE(f.success(cmd.updateMixerDeckMutedAndVolume("A", 1, false, 150)),
        json(R"({"id":"A","deck":1,"title":"Audience Mix","volume":150,"muted":false})"));
    // The reply above keeps 150 unclamped, and -5 is kept too. The events list the volume change
    // before the unmute.
    QCOMPARE(f.success(cmd.updateMixerDeckVolume("A", 0, -5)).value("volume").toInt(), -5);
    QCOMPARE(f.events(), QStringList({ "Update Deck Volume|150", "Unmute Deck|1", "Update Deck Volume|-5" }));
    f.clearEvents();

    // An empty deck title is ignored; only "id" and "deck" still rewrite the file.
    QFile::remove(f.file());
    // The file was removed just before, so its return shows the reply rewrote it even though the
    // empty title changed nothing; the deck keeps volume -5 from above.
    QCOMPARE(f.success(task("update.mixer.profile.deck.parameters", json(R"({"id":"A","deck":0,"title":""})"))),
        json(R"({"id":"A","deck":0,"title":"Creator Mix","volume":-5,"muted":false})"));
    QVERIFY(QFile::exists(f.file()));
    QCOMPARE(f.success(task("update.mixer.profile.deck.parameters", json(R"({"id":"A","deck":0,"title":"Mine"})")))
                 .value("title")
                 .toString(),
        QString("Mine"));

    // Knob: without "category" the microphone; mute reported with the category number.
    QCOMPARE(f.success(task("update.mixer.profile.knob.parameters", json(R"({"id":"A","deck":1,"muted":true})"))),
        json(R"({"id":"A","deck":1,"category":0,"title":"T0","type":"t0","volume":20,"muted":true,
                 "monitor":false})"));
    // The reply above shows deck 1's knob 0 at volume 20, from sixKnobs(20). Here a mute records
    // "Mute Knob|3", while the monitor change on the next line records no event at all.
    QVERIFY(f.run(cmd.updateMixerKnobMuted("A", 0, 3, true)).contains("success"));
    QVERIFY(f.run(cmd.updateMixerKnobMonitor("A", 0, 2, true)).contains("success"));
    // Unlike the deck title, an empty knob title is applied and reported as "Update Knob Title|".
    QVERIFY(f.run(task("update.mixer.profile.knob.parameters",
                      json(R"({"id":"A","deck":0,"category":4,"title":"","type":"x","volume":77})")))
                .contains("success"));
    QCOMPARE(f.events(),
        QStringList({ "Update Deck Title|Mine", "Mute Knob|0", "Mute Knob|3", "Update Knob Title|",
            "Update Knob Type|x", "Update Knob Volume|77" }));

    // Only the addressed knob changed; the same channel of the other deck kept its values.
    const QJsonObject after = f.content("A");
    QCOMPARE(knobOf(after, 0, 2).value("monitor").toBool(), true);
    QCOMPARE(knobOf(after, 1, 2), knobOf(before, 1, 2));
    QCOMPARE(knobOf(after, 0, 4), json(R"({"category":4,"title":"","type":"x","volume":77,"muted":false,
                                          "monitor":false})"));
    QCOMPARE(knobOf(after, 1, 4), knobOf(before, 1, 4));
    QCOMPARE(knobOf(after, 0, 0), knobOf(before, 0, 0));
}

void TestMixerProfiles::createAndCopy()
{
    Fixture f;
    FileProfile source = standardProfile("A");
    // An odd type, a knob category of 9 and a stored deck index of 4, to see what a copy carries
    // over.
    source.keys["profile.type"] = "other";
    source.decks[1].knobs[2].keys["knob.category"] = 9;
    source.decks[1].keys["deck.index"] = 4;
    writeMixerFile(f.file(), "A", { source });
    QVERIFY(f.start());
    const QJsonObject a = f.content("A");

    // A copy without a title: the source's title, type "mixer_profile", every value copied.
    const QJsonObject copy = f.success(cmd.copyMixerProfile("A", ""));
    QVERIFY(copy.value("id").toString() != "A");
    // 36 characters, the length of a hyphenated UUID.
    QCOMPARE(copy.value("id").toString().size(), 36);
    QJsonObject expected = a;
    expected.insert("id", copy.value("id"));
    expected.insert("type", "mixer_profile");
    QCOMPARE(copy, expected);
    QCOMPARE(f.list().last().toObject().value("id"), copy.value("id"));
    // Copying does not make the copy the recent profile.
    QCOMPARE(f.success(cmd.queryRcentUsedMixerProfile()).value("id").toString(), QString("A"));
    QSettings s(f.file(), PlistSettingsFormat::format());
    // ArrayProfile/2 is the copy. Its second deck is stored with index 0 although the source had
    // 4, while knob 3 keeps its category 9.
    QCOMPARE(s.value("ProfileInfo/ArrayProfile/2/ArrayDeck/2/deck.index").toInt(), 0);
    QCOMPARE(s.value("ProfileInfo/ArrayProfile/2/ArrayDeck/2/ArrayKnob/3/knob.category").toInt(), 9);

    QCOMPARE(f.success(cmd.copyMixerProfile("A", "Named")).value("title").toString(), QString("Named"));
    QCOMPARE(f.events(), QStringList({ "Create Mixer Profile|WITH EXISTED", "Create Mixer Profile|WITH EXISTED" }));
    f.clearEvents();

    // Unknown source: refused, counted all the same.
    QCOMPARE(f.error(cmd.copyMixerProfile("nope", "X")), QString("No such profile"));
    QCOMPARE(f.events(), QStringList({ "Create Mixer Profile|WITH EXISTED" }));
    QCOMPARE(f.list().size(), 3);
    f.clearEvents();

    // No source, or an empty one: from scratch, with the default title unless one is given.
    const QJsonObject scratch = f.success(task("create.mixer.profile", QJsonObject()));
    QCOMPARE(scratch.value("title").toString(), QString("LAB_PANEL_MIX_DEFAULT")); // no catalogue loaded
    QCOMPARE(f.success(cmd.createMixerProfile("Live")).value("title").toString(), QString("Live"));
    QCOMPARE(f.success(task("create.mixer.profile", json(R"({"source":"","target":{"title":""}})")))
                 .value("title")
                 .toString(),
        QString("LAB_PANEL_MIX_DEFAULT"));
    QCOMPARE(f.events(),
        QStringList({ "Create Mixer Profile|FROM SCRATCH", "Create Mixer Profile|FROM SCRATCH",
            "Create Mixer Profile|FROM SCRATCH" }));
    // The source, two copies and three profiles from scratch make 6; the refused copy added none.
    QCOMPARE(f.list().size(), 6);
}

void TestMixerProfiles::shortProfileCopiedWithDefaults()
{
    Fixture f;
    // One deck with only two knobs.
    writeMixerFile(f.file(), "S", { profile("S", { deck(0, "Only", { knob(0, 11), knob(1, 12) }) }) });
    QVERIFY(f.start());

    const QJsonObject copy = f.success(cmd.copyMixerProfile("S", "Full"));
    const QJsonArray decks = copy.value("decks").toArray();
    QCOMPARE(decks.size(), 2);
    QCOMPARE(decks[0].toObject().value("knobs").toArray().size(), 6);
    QCOMPARE(knobOf(copy, 0, 1).value("volume").toInt(), 12);
    // Missing knobs take the first-start defaults, and the missing second deck takes the default
    // deck.
    QCOMPARE(knobOf(copy, 0, 5), json(R"({"category":5,"title":"LAB_QM_CHAT","type":"chat","volume":50,
                                         "muted":false,"monitor":false})"));
    QCOMPARE(deckOf(copy, 1), json(R"({"deck":1,"title":"Audience Mix","volume":100,"muted":false})"));
    QCOMPARE(decks[1].toObject().value("knobs").toArray().size(), 6);
    // The copy is complete, so every knob of it can be addressed.
    QVERIFY(f.run(cmd.updateMixerKnobVolume(copy.value("id").toString(), 1, 5, 3)).contains("success"));
}

void TestMixerProfiles::validationTexts_data()
{
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QJsonObject>("reply"); // beside "task"
    QTest::addColumn<QStringList>("events");

    QTest::newRow("content: empty id") << cmd.queryMixerProfileContent("")
                                       << json(R"({"error":"The profile id is empty !!"})") << QStringList();
    QTest::newRow("content: no id") << task("query.mixer.profile.content", QJsonObject())
                                    << json(R"({"error":"The profile id is empty !!"})") << QStringList();
    QTest::newRow("content: unknown") << cmd.queryMixerProfileContent("abc")
                                      << json(R"({"error":"No such profile: abc"})") << QStringList();
    // The title update records its event even when the profile is unknown.
    QTest::newRow("title: unknown") << cmd.updateMixerProfileTitle("abc", "T") << json(R"({"error":"No such profile"})")
                                    << QStringList({ "Update Mixer Profile Title|T" });
    // Without a title, the update succeeds and sets an empty one.
    QTest::newRow("title: none") << task("update.mixer.profile.title", json(R"({"id":"A"})"))
                                 << json(R"({"success":{"id":"A","title":""}})") << QStringList();
    QTest::newRow("mic: unknown") << cmd.setMixerMicGain("abc", 3) << json(R"({"error":"No such profile"})")
                                  << QStringList();
    // With nothing to change, the reply holds only "task".
    QTest::newRow("mic: nothing to change")
        << task("update.mixer.profile.mic.param", json(R"({"id":"A"})")) << QJsonObject() << QStringList();
    QTest::newRow("switch: empty") << task("switch.mixer.profile", json(R"({"id":""})"))
                                   << json(R"({"error":"No such profile"})") << QStringList();
    QTest::newRow("switch: unknown") << task("switch.mixer.profile", json(R"({"id":"abc"})"))
                                     << json(R"({"error":"No such profile"})") << QStringList();
    QTest::newRow("remove: no id") << task("remove.mixer.profile", QJsonObject())
                                   << json(R"({"error":"No such profile"})") << QStringList();
    // Removal answers an unknown id with "Invalid profile id", while a missing id gets "No such
    // profile".
    QTest::newRow("remove: unknown") << cmd.deleteMixerProfile("abc") << json(R"({"error":"Invalid profile id"})")
                                     << QStringList();
    QTest::newRow("mode query: no id") << task("query.profile.mixer.mode", QJsonObject())
                                       << json(R"({"error":"Invalid or empty profile id"})") << QStringList();
    QTest::newRow("mode query: unknown") << cmd.queryMixerMode("abc") << json(R"({"error":"No such profile"})")
                                         << QStringList();
    QTest::newRow("mode: no mode") << task("update.profile.mixer.mode", json(R"({"id":"A"})"))
                                   << json(R"({"error":"Can not found the argument: mode"})") << QStringList();
    QTest::newRow("mode: no id") << task("update.profile.mixer.mode", json(R"({"mode":1})"))
                                 << json(R"({"error":"Invalid or empty profile id"})") << QStringList();
    QTest::newRow("mode 2") << cmd.updateMixerProfileMode("A", 2)
                            << json(R"({"error":"Mode is invalid, it should be 0 or 1"})") << QStringList();
    QTest::newRow("mode -1") << cmd.updateMixerProfileMode("A", -1)
                             << json(R"({"error":"Mode is invalid, it should be 0 or 1"})") << QStringList();
    QTest::newRow("mode: unknown") << cmd.updateMixerProfileMode("abc", 1) << json(R"({"error":"No such profile"})")
                                   << QStringList();
    QTest::newRow("output query: empty") << cmd.queryMixerOutput("")
                                         << json(R"({"error":"Invalid or empty profile id"})") << QStringList();
    QTest::newRow("output: no output") << task("update.profile.mixer.output", json(R"({"id":"A"})"))
                                       << json(R"({"error":"Can not found the argument: output"})") << QStringList();
    QTest::newRow("output 2") << cmd.updateMixerProfileOutput("A", 2) << json(R"({"error":"Output is invalid"})")
                              << QStringList();
    QTest::newRow("output: unknown") << cmd.updateMixerProfileOutput("abc", 0) << json(R"({"error":"No such profile"})")
                                     << QStringList();
    QTest::newRow("recent: no id") << task("update.recent.used.mixer.profile", QJsonObject())
                                   << json(R"({"error":"No such profile"})") << QStringList();
}

void TestMixerProfiles::validationTexts()
{
    QFETCH(QJsonObject, request);
    QFETCH(QJsonObject, reply);
    QFETCH(QStringList, events);
    Fixture f;
    writeMixerFile(f.file(), "A", { standardProfile("A") });
    QVERIFY(f.start());
    const QJsonObject before = f.content("A");
    // Only successful rows may change the profile, so content and bytes are compared for the rest
    // alone.
    const bool changes = reply.contains("success");
    const QByteArray bytes = fileBytes(f.file());

    QJsonObject expected = reply;
    expected.insert("task", request.value("task"));
    const QJsonObject answer = f.run(request);
    // The whole reply is compared, and printed on failure.
    QVERIFY2(answer == expected, qPrintable(compact(answer)));
    if (!changes) {
        QCOMPARE(f.content("A"), before);
        QCOMPARE(fileBytes(f.file()), bytes);
    }
    QCOMPARE(f.events(), events);
}

void TestMixerProfiles::switchRecentAndRemove()
{
    Fixture f;
    writeMixerFile(f.file(), "A", { standardProfile("A"), standardProfile("B") });
    QVERIFY(f.start());

    // Mode, output and microphone: stored and read back.
    QCOMPARE(f.success(cmd.updateMixerProfileMode("B", 0)), json(R"({"mode":0})"));
    QCOMPARE(f.success(cmd.queryMixerMode("B")), json(R"({"mode":0})"));
    QCOMPARE(f.success(cmd.updateMixerProfileOutput("B", 0)), json(R"({"output":0})"));
    QCOMPARE(f.success(cmd.queryMixerOutput("B")), json(R"({"output":0})"));
    QCOMPARE(f.success(cmd.queryMixerOutput("A")), json(R"({"output":1})"));
    // 48V given as the number 1 is not taken as true, so the stored true becomes false. The mic
    // gain 300 is kept as given, and the reply holds only "task".
    QCOMPARE(f.run(task("update.mixer.profile.mic.param", json(R"({"id":"B","48V":1,"micGain":300})"))).keys(),
        QStringList({ "task" }));
    QCOMPARE(f.content("B").value("48V").toBool(), false);
    QCOMPARE(f.content("B").value("micGain").toInt(), 300);
    QVERIFY(f.events().isEmpty());

    // A switch checks and reports; the recent profile moves only with the recent update.
    QCOMPARE(f.success(task("switch.mixer.profile", json(R"({"id":"B"})"))), json(R"({"id":"B"})"));
    QCOMPARE(f.success(cmd.queryRcentUsedMixerProfile()), json(R"({"id":"A"})"));
    QCOMPARE(f.success(cmd.updateRcentUsedMixerProfile("B")), json(R"({"id":"B"})"));
    // The recent update is written to the file at once.
    QCOMPARE(QSettings(f.file(), PlistSettingsFormat::format()).value("AppInfo/RecentUsedMixerProfileId").toString(),
        QString("B"));
    QCOMPARE(f.error(cmd.updateRcentUsedMixerProfile("nope")), QString("No such profile"));

    // Removing the recent profile leaves its id as the recent one.
    QCOMPARE(f.success(cmd.deleteMixerProfile("B")), json(R"({"id":"B"})"));
    QCOMPARE(f.success(cmd.queryRcentUsedMixerProfile()), json(R"({"id":"B"})"));
    QCOMPARE(f.error(cmd.updateRcentUsedMixerProfile("B")), QString("No such profile"));
    QCOMPARE(f.events(), QStringList({ "Select Mixer Profile|B", "Delete Mixer Profile|B" }));

    // The last one can go too.
    QVERIFY(f.run(cmd.deleteMixerProfile("A")).contains("success"));
    // An empty list is answered with an error, not with an empty success.
    QCOMPARE(f.run(cmd.queryMixerProfiles()),
        json(R"({"task":"profile.controller.task.query.mixer.profiles","error":"Profile list is empty"})"));
}

void TestMixerProfiles::workerAndMainThreadTakeTurns()
{
    Fixture f;
    writeMixerFile(f.file(), "A", { standardProfile("A"), standardProfile("B") });
    QVERIFY(f.start());

    // The profile worker's share: deck volume, knob volume and knob mute of profile A.
    constexpr int kRounds = 60;
    std::atomic<bool> workerFailed { false };
    // The worker uses f.controller while the main thread does; any reply without success sets the
    // atomic flag, which is checked after join().
    std::thread worker([&] {
        for (int i = 1; i <= kRounds; ++i) {
            // Round i writes deck i%2 and then knob category i%6 of that deck, both to volume i.
            for (const QJsonObject &request : { cmd.updateMixerDeckVolume("A", i % 2, i),
                     cmd.updateMixerKnobMutedAndVolume("A", i % 2, i % 6, i % 3 == 0, i) }) {
                if (!runTask(*f.controller, request).contains("success"))
                    workerFailed = true;
            }
        }
    });
    // Meanwhile the main thread copies, renames, reads and removes.
    QStringList copies;
    // The 30 rounds add 30 copies and remove one every third round, 10 in all, so the list grows
    // to 2 + 20.
    for (int i = 0; i < kRounds / 2; ++i) {
        copies.append(f.success(cmd.copyMixerProfile("A", QString("Copy %1").arg(i))).value("id").toString());
        QVERIFY(f.run(cmd.updateMixerProfileTitle("B", QString("B %1").arg(i))).contains("success"));
        QVERIFY(f.run(cmd.queryMixerProfileContent("A")).contains("success"));
        QVERIFY(f.run(cmd.updateMixerProfileMode("A", i % 2)).contains("success"));
        if (i % 3 == 2)
            QVERIFY(f.run(cmd.deleteMixerProfile(copies.takeFirst())).contains("success"));
        QCOMPARE(f.list().size(), 2 + copies.size());
    }
    worker.join();
    QVERIFY(!workerFailed);

    // The last values the worker wrote are those in memory and in the file.
    const QJsonObject a = f.content("A");
    // The last round is i = 60: deck 0 and category 0, both at volume 60.
    QCOMPARE(deckOf(a, kRounds % 2).value("volume").toInt(), kRounds);
    QCOMPARE(knobOf(a, kRounds % 2, kRounds % 6).value("volume").toInt(), kRounds);
    // A controller started from the file alone must match the first one's content and list, so the
    // concurrent saves left the file consistent.
    MixerProfileController reloaded;
    QVERIFY(reloaded.init(QJsonObject()));
    QJsonObject reply;
    reloaded.queryProfileContent("A", reply);
    QCOMPARE(reply.value("success").toObject(), a);
    reply = {};
    reloaded.queryProfileList(reply);
    QCOMPARE(reply.value("success").toArray(), f.list());
}

QTEST_MAIN(TestMixerProfiles)
#include "tst_mixerprofiles.moc"
