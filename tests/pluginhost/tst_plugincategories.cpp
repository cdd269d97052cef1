/*
 * Tests the built-in plug-in catalogue and category lookup of KdOrvelPluginSystem. The catalogue
 * returned by queryAllPluginCategory is checked against the shipped JSON resource, against
 * structural rules, and against the tables written out here. The supported list is checked for
 * exact order, and each identifier is checked for its Construction kind. Each supported identifier
 * is then checked to build whatever creator was registered for it, with TestPlugin as the
 * registered class. Every test makes its own host; all but the registration test call init before
 * querying, so no state carries from one test or data row to the next.
 */
#include "TestPlugin.h"

#include "pluginhost/KdOrvelPluginSystem.h"
#include "device/KdStrings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPair>
#include <QSet>
#include <QtTest>

using Construction = KdOrvelPluginSystem::Construction;
// Lets Construction be the type of a QTest data column and be read back with QFETCH in
// lookupOrder; without it addColumn<Construction> does not compile.
Q_DECLARE_METATYPE(KdOrvelPluginSystem::Construction)

namespace {
// Written out here, independent of the code, so a misspelt identifier cannot pass.
// The 49 supported identifiers in the order of the supported list, with how each is built.
const QList<QPair<QString, Construction>> kSupported {
    { "com.quorvex.mixer.mixer.volumes", Construction::DashboardCreator },
    { "com.quorvex.quorvexMixer.group", Construction::Direct },
    { "com.quorvex.quorvexMixer.muteAudioChannel", Construction::Direct },
    { "com.quorvex.quorvexMixer.EQ", Construction::Direct },
    { "com.quorvex.quorvexMixer.switchHotkeyProfile", Construction::Direct },
    { "com.quorvex.quorvexMixer.switchMixerProfile", Construction::Direct },
    { "com.quorvex.quorvexMixer.monitor", Construction::Direct },
    { "com.quorvex.quorvexMixer.mixSwitch", Construction::Direct },
    { "com.quorvex.mixer.soundboard.player", Construction::Direct },
    { "com.quorvex.mixer.soundboard.stop", Construction::Direct },
    { "com.quorvex.system.openurl", Construction::Direct },
    { "com.quorvex.system.openapp", Construction::Direct },
    { "com.quorvex.system.hotkey", Construction::Direct },
    { "com.quorvex.system.text", Construction::Direct },
    { "com.quorvex.system.multimedia", Construction::Direct },
    { "com.quorvex.obsStudio.scene", Construction::Direct },
    { "com.quorvex.obsStudio.source", Construction::Direct },
    { "com.quorvex.obsStudio.mixerAudio", Construction::Direct },
    { "com.quorvex.obsStudio.record", Construction::Direct },
    { "com.quorvex.obsStudio.stream", Construction::Direct },
    { "com.quorvex.vidorra.scene", Construction::Direct },
    { "com.quorvex.vidorra.source", Construction::Direct },
    { "com.quorvex.vidorra.screenshot", Construction::Direct },
    { "com.quorvex.vidorra.record", Construction::Direct },
    { "com.quorvex.vidorra.stream", Construction::Direct },
    { "com.quorvex.youtube.follower", Construction::Direct },
    { "com.quorvex.youtube.subscribe", Construction::Direct },
    { "com.quorvex.youtube.chatbox", Construction::Direct },
    { "com.quorvex.twitch.chatbox", Construction::Direct },
    { "com.quorvex.twitch.viewer", Construction::Direct },
    { "com.quorvex.twitch.follower", Construction::Direct },
    { "com.quorvex.spotify.play", Construction::Direct },
    { "com.quorvex.spotify.next", Construction::Direct },
    { "com.quorvex.spotify.previous", Construction::Direct },
    { "com.quorvex.spotify.volume.up", Construction::Direct },
    { "com.quorvex.spotify.volume.down", Construction::Direct },
    { "com.quorvex.spotify.shuffle", Construction::Direct },
    { "com.quorvex.spotify.repeat", Construction::Direct },
    { "com.quorvex.spotify.info", Construction::Direct },
    { "com.quorvex.slobs.webapp.record", Construction::WebAppCreator },
    { "com.quorvex.slobs.webapp.stream", Construction::WebAppCreator },
    { "com.quorvex.slobs.webapp.scene", Construction::WebAppCreator },
    { "com.quorvex.slobs.webapp.mute", Construction::WebAppCreator },
    { "com.quorvex.slobs.webapp.source", Construction::WebAppCreator },
    { "com.quorvex.slobs.mixeraudio", Construction::PlainCreator },
    { "com.quorvex.slobs.record", Construction::PlainCreator },
    { "com.quorvex.slobs.stream", Construction::PlainCreator },
    { "com.quorvex.slobs.scene", Construction::PlainCreator },
    { "com.quorvex.slobs.source", Construction::PlainCreator },
};

// One drawer entry as the catalogue lists it. expectedCatalogue turns each row into a JSON object:
// a null subtitle leaves out the "subtitle" key, and a zero width leaves out both "width" and
// "height", whatever height holds.
struct CatalogueEntry {
    const char *group; // family of the group that lists it
    const char *category;
    const char *title;
    const char *subtitle; // null: none
    const char *type;
    int width; // 0: a button, no size
    // Read only when width is nonzero; hotkey rows carry 0 here only to fill the slot.
    int height;
    // Emitted under the key "menu_icon", not "icon"; only groups use "icon".
    const char *icon;
};

// The groups of the built-in catalogue in file order: identifier, icon, title.
const QList<QStringList> kGroups {
    { "com.quorvex.quorvexMixer", ":/images/Kd520_Appicon_128.png", "LAB_SIDEBAR_GROUP_QM" },
    { "com.quorvex.system", ":/images/Kd520_Appicon_128.png", "LAB_SIDEBAR_GROUP_SYSTEM" },
    { "com.quorvex.obsStudio", ":/images/Kd520_Appicon_128.png", "LAB_SIDEBAR_GROUP_OBS" },
    { "com.quorvex.youtube", ":/images/Kd520_Appicon_128.png", "LAB_SIDEBAR_GROUP_YT" },
    { "com.quorvex.twitch", ":/images/Kd520_Appicon_128.png", "LAB_SIDEBAR_GROUP_TW" },
    { "com.quorvex.spotify", ":/images/Kd520_Appicon_128.png", "Spotify" },
};

// Its entries, in file order within each group.
const QList<CatalogueEntry> kEntries {
    { "quorvexMixer", "com.quorvex.quorvexMixer.monitor", "LAB_SIDEBAR_QM_MONITOR", "Monitor", "hotkey", 0, 0,
        ":/images/mainpage_btn_kd_monitor_on.png" },
    { "quorvexMixer", "com.quorvex.quorvexMixer.mixSwitch", "LAB_SIDEBAR_QM_MIX_SWITCH", "Mix Switch", "hotkey", 0, 0,
        ":/images/mainpage_btn_kd_switchmx_m1.png" },
    { "quorvexMixer", "com.quorvex.quorvexMixer.muteAudioChannel", "LAB_SIDEBAR_QM_MUTE", "Mute", "hotkey", 0, 0,
        ":/images/mainpage_btn_kd_mute_off.png" },
    { "quorvexMixer", "com.quorvex.mixer.soundboard.player", "LAB_SIDEBAR_QM_SOUNDBOARD_PLAYER", "Player", "hotkey", 0,
        0, ":/images/mainpage_btn_kd_soundboard_play.png" },
    { "quorvexMixer", "com.quorvex.mixer.soundboard.stop", "LAB_SIDEBAR_QM_SOUNDBOARD_STOP", "Stop", "hotkey", 0, 0,
        ":/images/mainpage_btn_kd_soundboard_stop.png" },
    { "quorvexMixer", "com.quorvex.quorvexMixer.switchHotkeyProfile", "LAB_SIDEBAR_QM_HK_PROFILE_SWITCH", "Switch",
        "hotkey", 0, 0, ":/images/mainpage_btn_kd_hkswitch.png" },
    { "quorvexMixer", "com.quorvex.quorvexMixer.switchMixerProfile", "LAB_SIDEBAR_QM_MX_PROFILE_SWITCH", "Switch",
        "hotkey", 0, 0, ":/images/mainpage_btn_kd_mxswitch.png" },
    { "quorvexMixer", "com.quorvex.mixer.mixer.volumes", "LAB_SIDEBAR_QM_MIXER_DASHBOARD", nullptr, "widgets", 5, 3,
        ":/images/touchpanel_widget_kd_volume.png" },
    { "system", "com.quorvex.system.openurl", "LAB_SIDEBAR_SYSTEM_SWITCH_M1_M2", "Website", "hotkey", 0, 0,
        ":/images/mainpage_btn_url.png" },
    { "system", "com.quorvex.system.openapp", "LAB_SIDEBAR_SYSTEM_APP_FILE", "App/File", "hotkey", 0, 0,
        ":/images/mainpage_btn_app.png" },
    { "system", "com.quorvex.system.hotkey", "LAB_SIDEBAR_SYSTEM_HOTKEY", "Hotkey", "hotkey", 0, 0,
        ":/images/mainpage_btn_hotkey.png" },
    { "system", "com.quorvex.system.multimedia", "LAB_SIDEBAR_SYSTEM_MULTIMEDIA", "Multimedia", "hotkey", 0, 0,
        ":/images/mainpage_btn_multimedia.png" },
    { "system", "com.quorvex.system.text", "LAB_SIDEBAR_SYSTEM_TEXT", "Text", "hotkey", 0, 0,
        ":/images/mainpage_btn_text.png" },
    { "obsStudio", "com.quorvex.obsStudio.scene", "LAB_SIDEBAR_STLOBS_SCENE", "Scene", "hotkey", 0, 0,
        ":/images/mainpage_btn_obs_scenes_on.png" },
    { "obsStudio", "com.quorvex.obsStudio.mixerAudio", "LAB_SIDEBAR_STLOBS_MIXER_AUDIO", "Mute", "hotkey", 0, 0,
        ":/images/mainpage_btn_obs_mixer_on.png" },
    { "obsStudio", "com.quorvex.obsStudio.record", "LAB_SIDEBAR_VIDORRA_RECORD", "Record", "hotkey", 0, 0,
        ":/images/mainpage_btn_obs_record_n.png" },
    { "obsStudio", "com.quorvex.obsStudio.stream", "LAB_SIDEBAR_VIDORRA_STREAM", "Stream", "hotkey", 0, 0,
        ":/images/mainpage_btn_obs_stream_n.png" },
    { "obsStudio", "com.quorvex.obsStudio.source", "LAB_SIDEBAR_VIDORRA_SOURCE", "Source", "hotkey", 0, 0,
        ":/images/mainpage_btn_obs_source_n.png" },
    { "youtube", "com.quorvex.youtube.follower", "LAB_SIDEBAR_YT_WATCH", nullptr, "widgets", 2, 2,
        ":/images/touchpanel_widget_yt_view.png" },
    { "youtube", "com.quorvex.youtube.subscribe", "LAB_SIDEBAR_YT_SUBSCRIBE", nullptr, "widgets", 2, 2,
        ":/images/touchpanel_widget_yt_sub.png" },
    { "youtube", "com.quorvex.youtube.chatbox", "LAB_SIDEBAR_YT_CHATBOX", nullptr, "widgets", 2, 4,
        ":/images/touchpanel_widget_yt_chatbox.png" },
    { "twitch", "com.quorvex.twitch.viewer", "LAB_SIDEBAR_TW_VEIWER", nullptr, "widgets", 2, 2,
        ":/images/touchpanel_widget_tw_view.png" },
    { "twitch", "com.quorvex.twitch.follower", "LAB_SIDEBAR_TW_FOLLOWER", nullptr, "widgets", 2, 2,
        ":/images/touchpanel_widget_tw_follower.png" },
    { "twitch", "com.quorvex.twitch.chatbox", "LAB_HOTKEY_TW_CHATBOX", nullptr, "widgets", 2, 4,
        ":/images/touchpanel_widget_tw_chatbox.png" },
    { "spotify", "com.quorvex.spotify.play", "LAB_PLUGIN_MULTIMEDIA_PLAY_PAUSE", "Play", "hotkey", 0, 0,
        ":/images/mainpage_btn_spotify_play_on.png" },
    { "spotify", "com.quorvex.spotify.previous", "LAB_PLUGIN_MULTIMEDIA_PREVIOUS_TRACK", "Previous", "hotkey", 0, 0,
        ":/images/mainpage_btn_spotify_previous.png" },
    { "spotify", "com.quorvex.spotify.next", "LAB_PLUGIN_MULTIMEDIA_NEXT_TRACK", "Next", "hotkey", 0, 0,
        ":/images/mainpage_btn_spotify_next.png" },
    { "spotify", "com.quorvex.spotify.volume.up", "LAB_PLUGIN_MULTIMEDIA_VOLUME_INCREASE", "Vol Up", "hotkey", 0, 0,
        ":/images/mainpage_btn_spotify_volumeup.png" },
    { "spotify", "com.quorvex.spotify.volume.down", "LAB_PLUGIN_MULTIMEDIA_VOLUME_DECREASE", "Vol down", "hotkey", 0, 0,
        ":/images/mainpage_btn_spotify_volumedown.png" },
    { "spotify", "com.quorvex.spotify.shuffle", "LAB_SIDEBAR_SP_SHUFFLE", "Shuffle", "hotkey", 0, 0,
        ":/images/mainpage_btn_spotify_shuffle_on.png" },
    { "spotify", "com.quorvex.spotify.repeat", "LAB_SIDEBAR_SP_REPEAT", "Repeat", "hotkey", 0, 0,
        ":/images/mainpage_btn_spotify_repeat_on.png" },
    { "spotify", "com.quorvex.spotify.info", "LAB_SIDEBAR_SP_PLAYING_NOW", nullptr, "widgets", 3, 2,
        ":/images/touchpanel_widget_spotify_songinfor.png" },
};

// The catalogue as the tables above describe it.
QJsonArray expectedCatalogue()
{
    // Groups come out in kGroups order and each group's entries in kEntries order, so kEntries
    // must list every group's entries in the order the resource has them.
    QJsonArray groups;
    for (const QStringList &group : kGroups) {
        QJsonArray entries;
        // section('.', 2) keeps everything from the third dot-separated field to the end, so
        // "com.quorvex.system" gives "system", the value matched against CatalogueEntry::group.
        const QString family = group.at(0).section('.', 2);
        for (const CatalogueEntry &e : kEntries) {
            // A row whose family matches no group is silently left out here; the whole-catalogue
            // comparison still catches it, because the real catalogue would then hold an entry the
            // expected one lacks.
            if (family != QLatin1String(e.group))
                continue;
            // QJsonObject orders its keys itself, so the order written here has no effect on the
            // comparison.
            QJsonObject entry { { "category", e.category }, { "title", e.title }, { "menu_icon", e.icon },
                { "type", e.type } };
            if (e.subtitle)
                entry.insert("subtitle", e.subtitle);
            // Example: the mixer dashboard row (5, 3) gets width 5 and height 3, while the monitor
            // row (0, 0) gets neither key.
            if (e.width) {
                entry.insert("width", e.width);
                entry.insert("height", e.height);
            }
            entries.append(entry);
        }
        // The four keys here are exactly the set shippedCatalogue requires of every group.
        groups.append(QJsonObject {
            { "category", group.at(0) }, { "icon", group.at(1) }, { "title", group.at(2) }, { "subnode", entries } });
    }
    return groups;
}
} // namespace

// Each private slot is one QtTest case, run in declaration order; a slot with a _data partner runs
// once per data row.
class TestPluginCategories : public QObject {
    Q_OBJECT
private slots:
    void shippedCatalogue();
    void catalogueEntries_data();
    void catalogueEntries();
    void supportedList();
    void wholeCatalogue();
    void lookupOrder_data();
    void lookupOrder();
    void registrationOnlyForSupportedCategories();

private:
    // Builds a fresh, initialised host for every call, so each data row of catalogueEntries reads
    // the catalogue anew. If "built_in" is missing, this returns an empty array, and lookups on it
    // yield undefined values, so comparisons fail rather than crash.
    QJsonArray groups()
    {
        KdOrvelPluginSystem host;
        host.init();
        QJsonObject tree;
        // The catalogue is written into the object passed in, not returned.
        host.queryAllPluginCategory(tree);
        return tree.value("built_in").toArray();
    }
};

void TestPluginCategories::shippedCatalogue()
{
    KdOrvelPluginSystem host;
    // If init fails, the catalogue checks below would compare against nothing, so failing here
    // gives the clearer message.
    QVERIFY(host.init());
    QJsonObject tree;
    host.queryAllPluginCategory(tree);
    // The shipped catalogue under "built_in", the web plug-ins' under "V2".
    QCOMPARE(tree.keys(), (QStringList { "V2", "built_in" }));
    // Only the type of the web part is pinned; its content is not checked here.
    QVERIFY(tree.value("V2").isArray());

    // The built-in part is the resource as shipped.
    QFile file(":/Resources/builtInPluginCategory_mac.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Comparing the copy with "V2" removed proves the rest of the tree is exactly the resource,
    // with no extra top-level keys.
    QJsonObject builtIn = tree;
    builtIn.remove("V2");
    // A resource that fails to parse gives an empty object here, so the comparison fails instead
    // of passing by accident.
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).object(), builtIn);

    const QJsonArray built = tree.value("built_in").toArray();
    QStringList groupIds;
    QSet<QString> entryIds;
    int entries = 0;
    const QStringList supported = host.supportedCategoryList();
    for (const QJsonValue &g : built) {
        const QJsonObject group = g.toObject();
        // keys() is sorted, so this pins the exact key set of each group, not just that these keys
        // are present.
        QCOMPARE(group.keys(), (QStringList { "category", "icon", "subnode", "title" }));
        groupIds << group.value("category").toString();
        for (const QJsonValue &e : group.value("subnode").toArray()) {
            const QJsonObject entry = e.toObject();
            const QString id = entry.value("category").toString();
            // QVERIFY2 prints the offending identifier, so a catalogue entry missing from the
            // supported list is named in the failure.
            QVERIFY2(supported.contains(id), qPrintable(id));
            entryIds.insert(id);
            ++entries;
            // Each entry's type must be one of the two known values, and the size keys must appear
            // exactly for widgets.
            const bool widget = entry.value("type").toString() == "widgets";
            QVERIFY(widget || entry.value("type").toString() == "hotkey");
            QCOMPARE(entry.contains("width"), widget);
            QCOMPARE(entry.contains("height"), widget);
        }
    }
    QCOMPARE(groupIds,
        (QStringList { "com.quorvex.quorvexMixer", "com.quorvex.system", "com.quorvex.obsStudio", "com.quorvex.youtube",
            "com.quorvex.twitch", "com.quorvex.spotify" }));
    // entries counts every occurrence while entryIds drops repeats; both being 32 means no
    // identifier is listed twice across groups.
    QCOMPARE(entries, 32);
    QCOMPARE(entryIds.size(), 32);
    // Supported but not offered by the drawer.
    for (const char *hidden : { "com.quorvex.quorvexMixer.group", "com.quorvex.quorvexMixer.EQ",
             "com.quorvex.vidorra.scene", "com.quorvex.slobs.webapp.mute", "com.quorvex.slobs.source" })
        QVERIFY(!entryIds.contains(hidden));
}

// Spot checks by position: group is the index into "built_in", index the position inside that
// group's "subnode".
void TestPluginCategories::catalogueEntries_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("index");
    QTest::addColumn<QJsonObject>("entry");

    // The first row of the first group, a hotkey entry with a subtitle and no size.
    QTest::newRow("first mixer entry") << 0 << 0
                                       << QJsonObject { { "category", "com.quorvex.quorvexMixer.monitor" },
                                              { "title", "LAB_SIDEBAR_QM_MONITOR" }, { "subtitle", "Monitor" },
                                              { "menu_icon", ":/images/mainpage_btn_kd_monitor_on.png" },
                                              { "type", "hotkey" } };
    // Index 7 is the last of the eight mixer entries: a widget with its 5 by 3 size and no
    // subtitle.
    QTest::newRow("mixer dashboard") << 0 << 7
                                     << QJsonObject { { "category", "com.quorvex.mixer.mixer.volumes" },
                                            { "title", "LAB_SIDEBAR_QM_MIXER_DASHBOARD" },
                                            { "menu_icon", ":/images/touchpanel_widget_kd_volume.png" },
                                            { "type", "widgets" }, { "width", 5 }, { "height", 3 } };
    // Pins this entry's title key as shipped, which uses a different prefix from its group's other
    // entries.
    QTest::newRow("twitch chat box") << 4 << 2
                                     << QJsonObject { { "category", "com.quorvex.twitch.chatbox" },
                                            { "title", "LAB_HOTKEY_TW_CHATBOX" },
                                            { "menu_icon", ":/images/touchpanel_widget_tw_chatbox.png" },
                                            { "type", "widgets" }, { "width", 2 }, { "height", 4 } };
    // Pins the subtitle's exact casing, which differs from its "Vol Up" neighbour.
    QTest::newRow("spotify volume down") << 5 << 4
                                         << QJsonObject { { "category", "com.quorvex.spotify.volume.down" },
                                                { "title", "LAB_PLUGIN_MULTIMEDIA_VOLUME_DECREASE" },
                                                { "subtitle", "Vol down" },
                                                { "menu_icon", ":/images/mainpage_btn_spotify_volumedown.png" },
                                                { "type", "hotkey" } };
    // Index 7 is the last of the eight entries in group 5, sized 3 by 2.
    QTest::newRow("last spotify entry") << 5 << 7
                                        << QJsonObject { { "category", "com.quorvex.spotify.info" },
                                               { "title", "LAB_SIDEBAR_SP_PLAYING_NOW" },
                                               { "menu_icon", ":/images/touchpanel_widget_spotify_songinfor.png" },
                                               { "type", "widgets" }, { "width", 3 }, { "height", 2 } };
}

// The rows check single entries by position, so a failure points at one entry rather than at the
// whole catalogue.
void TestPluginCategories::catalogueEntries()
{
    QFETCH(int, group);
    QFETCH(int, index);
    QFETCH(QJsonObject, entry);
    const QJsonArray all = groups();
    // The whole entry object is compared, so any extra or missing key fails the row, not only a
    // wrong value.
    QCOMPARE(all.at(group).toObject().value("subnode").toArray().at(index).toObject(), entry);
    // The last group's title is plain text rather than a label key; this is checked again in every
    // row.
    QCOMPARE(all.at(5).toObject().value("title").toString(), QString("Spotify"));
}

// Compares the list position by position, so both the order and the spelling of all 49 identifiers
// are pinned.
void TestPluginCategories::supportedList()
{
    KdOrvelPluginSystem host;
    host.init();
    QStringList expected;
    for (const auto &supported : kSupported)
        expected.append(supported.first);
    // Guards the table itself, so a row dropped from kSupported cannot shrink the expectation
    // unnoticed.
    QCOMPARE(expected.size(), 49);
    QCOMPARE(host.supportedCategoryList(), expected);
}

// Compares the full catalogue against expectedCatalogue, order included, after checking that the
// table still holds all 32 entries.
void TestPluginCategories::wholeCatalogue()
{
    QCOMPARE(kEntries.size(), 32);
    QCOMPARE(groups(), expectedCatalogue());
}

// Gives one row per supported identifier, named after it, plus three rows that must be
// unsupported.
void TestPluginCategories::lookupOrder_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<Construction>("construction");

    for (const auto &supported : kSupported)
        QTest::newRow(qPrintable(supported.first)) << supported.first << supported.second;
    // Lookup is case-sensitive: "EQ" is supported, but the lower-case spelling is not.
    QTest::newRow("lower-case EQ") << "com.quorvex.quorvexMixer.eq" << Construction::Unsupported;
    // A group identifier from the catalogue is not itself a category that can be built.
    QTest::newRow("group id") << "com.quorvex.system" << Construction::Unsupported;
    // This is the shared prefix of the WebAppCreator identifiers; the prefix alone must not match.
    QTest::newRow("web group id") << "com.quorvex.slobs.webapp" << Construction::Unsupported;
}

// For each row, checks the Construction kind reported for the identifier, then creates an instance
// through the public request path.
void TestPluginCategories::lookupOrder()
{
    QFETCH(QString, category);
    QFETCH(Construction, construction);

    KdOrvelPluginSystem host;
    host.init();
    // The kind must match the table exactly, so Direct, DashboardCreator, WebAppCreator and
    // PlainCreator must not be confused with one another.
    QCOMPARE(host.constructionOf(category), construction);

    // Every supported identifier builds the class registered for it, which is told its category.
    QString builtFor;
    // Registration is only attempted for supported identifiers;
    // registrationOnlyForSupportedCategories shows that other identifiers are refused.
    if (construction != Construction::Unsupported)
        QVERIFY(host.registerPluginClass(category, [&](const QString &c) {
            builtFor = c;
            return std::unique_ptr<KDPlugin>(new TestPlugin());
        }));
    QJsonObject reply;
    // The request carries only a category and an id; the outcome is written into reply.
    host.createPluginInstance(QJsonObject { { "category", category }, { "id", "x" } }, reply);
    if (construction == Construction::Unsupported) {
        // An unsupported category must give exactly this one-key reply, with no id echoed.
        QCOMPARE(reply, (QJsonObject { { "error", 404 } }));
    } else {
        // On success, the reply echoes only the id; builtFor then shows the registered creator ran
        // for this category, whatever its construction kind.
        QCOMPARE(reply, (QJsonObject { { "id", "x" } }));
        QCOMPARE(builtFor, category);
    }
}

// No init is called, so registration is checked on a host that has not been initialised.
void TestPluginCategories::registrationOnlyForSupportedCategories()
{
    KdOrvelPluginSystem host;
    // QtTest fails this test if no matching warning appears, so the refusal must also be logged,
    // not just returned as false.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a supported category"));
    // A group identifier is refused even with a valid creator.
    QVERIFY(!host.registerPluginClass("com.quorvex.system", KdOrvelPluginSystem::creatorOf<TestPlugin>()));
    // Registration with the named category constant must succeed; this fails if that constant's
    // value is not in the supported list.
    QVERIFY(host.registerPluginClass(KdPluginCategory::kSpotifyRepeat, KdOrvelPluginSystem::creatorOf<TestPlugin>()));
}

// Supplies main and the application object; TestPlugin owns QWidget members, so a widget-capable
// application must exist before any test creates one.
QTEST_MAIN(TestPluginCategories)
#include "tst_plugincategories.moc"
