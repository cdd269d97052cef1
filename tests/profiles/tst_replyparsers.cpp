/*
 * Tests ParserTaskCommand, which turns JSON replies of the profile controller into the lists,
 * nodes and rows the interface uses, translating LAB_ keys through a 65-entry mapping table filled
 * from the installed translator. initTestCase installs the English catalogue for the whole run,
 * and one test removes it briefly and puts it back. Parsing a category reply fills categoryLabels
 * with "group - title" per category, which parsing widget profile content then looks up.
 * addCategories must therefore run before that content parse. Error replies, missing keys and
 * wrong types are expected to give empty lists or index 0.
 */
#include "pluginhost/KdOrvelPluginSystem.h"
#include "profiles/ParserTaskCommand.h"
#include "settings/SettingsPathProvider.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    // qFatal stops the run, so a mistyped literal cannot pass as an empty object.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", qPrintable(error.errorString()));
    return document.object();
}

// Joins a sub-entry's text fields with '|' and appends its size as "WxH", so a whole entry
// compares as one string.
QString describe(const AudioMixer::PluginHotKeySub &s)
{
    return QStringList { s.category, s.title, s.subtitle, s.menu_icon, s.panel_icon, s.type, s.label,
        QString("%1x%2").arg(s.width).arg(s.height) }
        .join('|');
}

// Writes each value as "type:text", so rows are checked for their QVariant types as well as their
// values, as in "int:2".
QString describe(const QVector<QVariant> &row)
{
    QStringList parts;
    for (const QVariant &value : row)
        parts.append(QString("%1:%2").arg(value.typeName(), value.toString()));
    return parts.join('|');
}

// A category reply: a built-in group with every size case, a web plug-in group after it.
const char *const kCategoryReply = R"({"task":"profile.controller.task.query.plugin.category","param":{
  "V2":[{"category":"web.spotify","icon":"spotify.png","title":"Spotify","subnode":[
      {"category":"web.spotify.play","title":"Play URL","subtitle":"web","menu_icon":"m3","type":"widgets",
       "width":2,"height":1},
      {"category":"qm.mute","title":"LAB_SIDEBAR_SP_SHUFFLE","type":"hotkey"}]}],
  "built_in":[{"category":"qm","icon":"qm.png","menu_icon":"group.png","title":"LAB_SIDEBAR_GROUP_QM","subnode":[
      {"category":"qm.mute","title":"LAB_SIDEBAR_QM_MUTE","subtitle":"sub","menu_icon":"m1","panel_icon":"p1",
       "type":"hotkey","width":3,"height":2},
      {"category":"qm.dash","title":"LAB_SIDEBAR_QM_MIXER_DASHBOARD","type":"widgets","width":4,"height":2},
      {"category":"qm.bare","title":"LAB_SIDEBAR_QM_EQUALIZER","type":"widgets"},
      {"category":"qm.singular","title":"Custom","type":"widget","width":2,"height":2}]},
    {"category":"empty","title":"LAB_SIDEBAR_GROUP_OBS"}]}})";

} // namespace

class TestReplyParsers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void mappingTable_data();
    void mappingTable();
    void mappingTableBeforeInitAndWithoutCatalogue();
    void catalogueContexts();
    void pluginCategory();
    void pluginCategoryWithoutGroups_data();
    void pluginCategoryWithoutGroups();
    void shippedCategoriesAreAllTranslated();
    void profileLists();
    void recentUsedIndex_data();
    void recentUsedIndex();
    void widgetsProfileContent();
    void mixerProfileContent();
    void mixerModeAndOutput();

private:
    static void addCategories(ParserTaskCommand &parser);

    // The translator object must live as long as it is installed, hence a member rather than a
    // local in initTestCase.
    QTranslator m_english;
};

void TestReplyParsers::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    ParserTaskCommand resourceUser; // makes the embedded catalogues available
    // Loading needs the resources registered by the line above.
    QVERIFY(m_english.load(":/languages/language_en_US.qm"));
    QVERIFY(QCoreApplication::installTranslator(&m_english));
}

void TestReplyParsers::cleanupTestCase()
{
    // Removed before m_english is destroyed, so the application holds no pointer to it.
    QCoreApplication::removeTranslator(&m_english);
}

void TestReplyParsers::addCategories(ParserTaskCommand &parser)
{
    QJsonObject reply = json(kCategoryReply);
    parser.parserPluginCategory(reply);
}

void TestReplyParsers::mappingTable_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("hotkey default") << "LAB_PANEL_HW_DEFAULT"
                                    << "Hotkeys & Widgets Default";
    QTest::newRow("mixer default") << "LAB_PANEL_MIX_DEFAULT"
                                   << "Mixer Default";
    QTest::newRow("first key") << "LAB_SIDEBAR_GROUP_QM"
                               << "ORVEL";
    QTest::newRow("last key") << "LAB_SIDEBAR_QM_MIX_SWITCH"
                              << "Mix Switch";
    QTest::newRow("trailing blank kept") << "LAB_SIDEBAR_QM_HK_PROFILE_SWITCH"
                                         << "Hotkey Profile Switch ";
    QTest::newRow("mixer switch blank") << "LAB_SIDEBAR_QM_MX_PROFILE_SWITCH"
                                        << "Mixer Profile Switch ";
    QTest::newRow("twitch chat box") << "LAB_HOTKEY_TW_CHATBOX"
                                     << "Chatbox";
    QTest::newRow("viewer count") << "LAB_SIDEBAR_TW_VEIWER"
                                  << "Viewer Count";
    QTest::newRow("knob line in") << "LAB_QM_LINEIN"
                                  << "LINE IN";
    QTest::newRow("equaliser has no text") << "LAB_SIDEBAR_QM_EQUALIZER"
                                           << "LAB_SIDEBAR_QM_EQUALIZER";
    QTest::newRow("lower case is no key") << "lab_panel_hw_default"
                                          << "lab_panel_hw_default";
    QTest::newRow("plain title") << "Spotify"
                                 << "Spotify";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("key of another table") << "LAB_MICEF_CUSTOM"
                                          << "LAB_MICEF_CUSTOM";
}

void TestReplyParsers::mappingTable()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    ParserTaskCommand parser;
    // Called twice to show that initialising again does not grow the table beyond 65 entries.
    parser.initMappingTable();
    parser.initMappingTable();
    QCOMPARE(parser.mappingTable.size(), 65);
    QCOMPARE(parser.getMappingTable(key), text);

    // Every key but the equaliser's has an English text.
    int untranslated = 0;
    // Counts entries whose text equals their key; only the equaliser key has no translation, so
    // exactly one.
    for (auto it = parser.mappingTable.cbegin(); it != parser.mappingTable.cend(); ++it)
        untranslated += it.key() == it.value() ? 1 : 0;
    QCOMPARE(untranslated, 1);
}

void TestReplyParsers::mappingTableBeforeInitAndWithoutCatalogue()
{
    ParserTaskCommand parser;
    // Before init the table is empty and a lookup returns the key itself.
    QVERIFY(parser.mappingTable.isEmpty());
    QCOMPARE(parser.getMappingTable("LAB_PANEL_HW_DEFAULT"), QString("LAB_PANEL_HW_DEFAULT"));

    // Without a catalogue every key maps to itself; a later init picks the catalogue up.
    QCoreApplication::removeTranslator(&m_english);
    parser.initMappingTable();
    QCOMPARE(parser.mappingTable.size(), 65);
    QCOMPARE(parser.getMappingTable("LAB_QM_MIC"), QString("LAB_QM_MIC"));
    QCoreApplication::installTranslator(&m_english);
    parser.initMappingTable();
    QCOMPARE(parser.mappingTable.size(), 65);
    QCOMPARE(parser.getMappingTable("LAB_QM_MIC"), QString("MIC"));
}

void TestReplyParsers::catalogueContexts()
{
    // The default profile titles are translated in their creating classes' contexts.
    QCOMPARE(QCoreApplication::translate("KdProfileController", "LAB_PANEL_HW_DEFAULT"),
        QString("Hotkeys & Widgets Default"));
    QCOMPARE(QCoreApplication::translate("MixerProfileController", "LAB_PANEL_MIX_DEFAULT"), QString("Mixer Default"));
    // The same key under a context that does not hold it returns the source text, so the context
    // in which a title is translated matters.
    QCOMPARE(QCoreApplication::translate("KdProfileController", "LAB_QM_MIC"), QString("LAB_QM_MIC"));
}

void TestReplyParsers::pluginCategory()
{
    // The parser is not initialised here, yet the table has 65 entries afterwards, so parsing
    // categories initialises it.
    ParserTaskCommand parser;
    QJsonObject reply = json(kCategoryReply);
    const QList<AudioMixer::PluginHotKeyNode> groups = parser.parserPluginCategory(reply);
    QCOMPARE(parser.mappingTable.size(), 65);

    // Built-in groups first, then the web plug-in groups; every group starts open.
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups.at(0).category, QString("qm"));
    QCOMPARE(groups.at(0).title, QString("ORVEL"));
    QCOMPARE(groups.at(0).menu_icon, QString("group.png"));
    QCOMPARE(groups.at(1).title, QString("OBS Studio"));
    QVERIFY(groups.at(1).subnodes.isEmpty());
    QCOMPARE(groups.at(2).title, QString("Spotify"));
    QCOMPARE(groups.at(2).menu_icon, QString()); // groups carry "icon", not "menu_icon"
    for (const AudioMixer::PluginHotKeyNode &group : groups)
        QCOMPARE(group.loaded, 1);

    QStringList entries;
    for (const AudioMixer::PluginHotKeyNode &group : groups)
        for (const AudioMixer::PluginHotKeySub &sub : group.subnodes)
            entries.append(describe(sub));
    // Only type "widgets" keeps the reply's size (4x2, 2x1, or 0x0 when absent); "hotkey" and
    // "widget" entries become 1x1 whatever they list. Labels join the translated group and entry
    // titles with " - ", and the untranslated equaliser key passes through unchanged.
    QCOMPARE(entries,
        QStringList({ "qm.mute|Mute|sub|m1|p1|hotkey|ORVEL - Mute|1x1",
            "qm.dash|Mixer Dashboard||||widgets|ORVEL - Mixer Dashboard|4x2",
            "qm.bare|LAB_SIDEBAR_QM_EQUALIZER||||widgets|ORVEL - LAB_SIDEBAR_QM_EQUALIZER|0x0",
            "qm.singular|Custom||||widget|ORVEL - Custom|1x1",
            "web.spotify.play|Play URL|web|m3||widgets|Spotify - Play URL|2x1",
            "qm.mute|Shuffle||||hotkey|Spotify - Shuffle|1x1" }));

    // One label per category, the one parsed last; a later parse keeps labels it does not list.
    QCOMPARE(parser.categoryLabels.value("qm.mute"), QString("Spotify - Shuffle"));
    QCOMPARE(parser.categoryLabels.size(), 5);
    QJsonObject smaller
        = json(R"({"param":{"built_in":[{"title":"G","subnode":[{"category":"qm.dash","title":"T"}]}]}})");
    // The smaller reply replaces only the "qm.dash" label ("G" is not a key, so it stays as is)
    // and leaves "qm.bare" from the first parse.
    parser.parserPluginCategory(smaller);
    QCOMPARE(parser.categoryLabels.value("qm.dash"), QString("G - T"));
    QCOMPARE(parser.categoryLabels.value("qm.bare"), QString("ORVEL - LAB_SIDEBAR_QM_EQUALIZER"));
}

void TestReplyParsers::pluginCategoryWithoutGroups_data()
{
    QTest::addColumn<QString>("reply");
    QTest::newRow("no param") << R"({"task":"profile.controller.task.query.plugin.category"})";
    QTest::newRow("empty arrays") << R"({"param":{"built_in":[],"V2":[]}})";
    QTest::newRow("arrays of another type") << R"({"param":{"built_in":{},"V2":"x"}})";
    QTest::newRow("error reply") << R"({"error":"Unknown Error"})";
}

void TestReplyParsers::pluginCategoryWithoutGroups()
{
    QFETCH(QString, reply);
    ParserTaskCommand parser;
    QJsonObject object = json(reply.toUtf8().constData());
    QVERIFY(parser.parserPluginCategory(object).isEmpty());
    QCOMPARE(parser.mappingTable.size(), 65);
    QVERIFY(parser.categoryLabels.isEmpty());
}

void TestReplyParsers::shippedCategoriesAreAllTranslated()
{
    QTemporaryDir home;
    // The real plug-in host reads from a fresh temporary settings folder, and its categories are
    // wrapped under "param" as a reply would carry them.
    SettingsPathProvider::setCurrent(SettingsPathProvider(home.path()));
    KdOrvelPluginSystem host;
    QVERIFY(host.init());
    QJsonObject categories;
    host.queryAllPluginCategory(categories);
    QJsonObject reply { { "param", categories } };

    ParserTaskCommand parser;
    const QList<AudioMixer::PluginHotKeyNode> groups = parser.parserPluginCategory(reply);
    QVERIFY(!groups.isEmpty());
    for (const AudioMixer::PluginHotKeyNode &group : groups) {
        // A title still starting with LAB_ means a shipped key has no English text.
        QVERIFY2(!group.title.startsWith("LAB_"), qPrintable(group.title));
        for (const AudioMixer::PluginHotKeySub &sub : group.subnodes) {
            QVERIFY2(!sub.title.startsWith("LAB_"), qPrintable(describe(sub)));
            QCOMPARE(parser.categoryLabels.contains(sub.category), true);
        }
    }
}

void TestReplyParsers::profileLists()
{
    ParserTaskCommand parser;
    parser.initMappingTable();
    QJsonObject widgets = json(R"({"success":[{"id":"a","type":"hotkey_profile","title":"LAB_PANEL_HW_DEFAULT"},
        {"id":"b","type":"hotkey_profile","title":"My profile"},{"id":7}]})");
    const QList<AudioMixer::WidgetsProfiles> widgetList = parser.parserWidgetsProfiles(widgets);
    QCOMPARE(widgetList.size(), 3);
    QCOMPARE(widgetList.at(0).title, QString("Hotkeys & Widgets Default"));
    QCOMPARE(widgetList.at(1).title, QString("My profile"));
    QCOMPARE(widgetList.at(2).id, QString()); // a number is no text

    QJsonObject mixers = json(R"({"success":[{"id":"m","type":"mixer_profile","title":"LAB_PANEL_MIX_DEFAULT",
        "mode":1,"output":1}]})");
    const QList<AudioMixer::MixerProfiles> mixerList = parser.parserMixerProfiles(mixers);
    QCOMPARE(mixerList.size(), 1);
    QCOMPARE(mixerList.at(0).title, QString("Mixer Default"));
    // The reply's "mode" and "output" of 1 are not read by this parser, so both stay 0.
    QCOMPARE(mixerList.at(0).mixerMode, 0); // filled by the caller from the mode reply
    QCOMPARE(mixerList.at(0).mixerOutput, 0);

    QJsonObject error = json(R"({"error":"No profile existed !!"})");
    QVERIFY(parser.parserWidgetsProfiles(error).isEmpty());
    QVERIFY(parser.parserMixerProfiles(error).isEmpty());
}

void TestReplyParsers::recentUsedIndex_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("widgetsIndex");
    QTest::addColumn<int>("mixerIndex");
    const QString replyB = R"({"success":{"id":"b"}})";
    QTest::newRow("found") << replyB << QStringList { "a", "b", "c" } << 1 << 1;
    QTest::newRow("not in the list") << R"({"success":{"id":"x"}})" << QStringList { "a", "b" } << 0 << 0;
    QTest::newRow("no id") << R"({"success":{}})" << QStringList { "a", "b" } << 0 << 0;
    // The list holds an empty id at index 1; since the expected index is 0, a reply without an id
    // must not match it.
    QTest::newRow("error reply") << R"({"error":"No such profile"})" << QStringList { "a", "" } << 0 << 0;
    QTest::newRow("empty list") << replyB << QStringList {} << 0 << 0;
    // With "b" at indices 1 and 3, the widget parser gives the first match and the mixer parser
    // the last.
    QTest::newRow("twice: first and last") << replyB << QStringList { "a", "b", "c", "b" } << 1 << 3;
}

void TestReplyParsers::recentUsedIndex()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, ids);
    QFETCH(int, widgetsIndex);
    QFETCH(int, mixerIndex);
    QList<AudioMixer::WidgetsProfiles> widgets;
    QList<AudioMixer::MixerProfiles> mixers;
    for (const QString &id : ids) {
        widgets.append({ id, "hotkey_profile", "t" });
        AudioMixer::MixerProfiles mixer;
        mixer.id = id;
        mixers.append(mixer);
    }
    ParserTaskCommand parser;
    QJsonObject object = json(reply.toUtf8().constData());
    QCOMPARE(parser.parserRecentUsedWidgetsProfile(object, widgets), widgetsIndex);
    QCOMPARE(parser.parserRecentUsedMixerProfile(object, mixers), mixerIndex);
}

void TestReplyParsers::widgetsProfileContent()
{
    ParserTaskCommand parser;
    addCategories(parser);
    // Function keys listed first in the reply still come after every widget row.
    QJsonObject reply = json(R"({"success":{"id":"p","function_key":[
        {"id":"f1","category":"qm.mute","slot":"function_key","type":"hotkey","page":0,"x":0,"y":1}],
      "widget":[{"id":"w1","category":"qm.dash","slot":"widget","type":"widgets","page":2,"x":4,"y":3,"group_id":"g"},
        {"id":"w2","category":"unknown.category","slot":"widget","type":"hotkey","page":1,"x":0,"y":0}]}})");
    QStringList rows;
    for (const QVector<QVariant> &row : parser.parserWidgetsProfileContent(reply))
        rows.append(describe(row));
    QCOMPARE(rows,
        QStringList({ "QString:w1|QString:qm.dash|QString:ORVEL - Mixer Dashboard|QString:widget|QString:widgets|int:2|"
                      "int:4|int:3",
            "QString:w2|QString:unknown.category|QString:|QString:widget|QString:hotkey|int:1|int:0|int:0",
            "QString:f1|QString:qm.mute|QString:Spotify - Shuffle|QString:function_key|QString:hotkey|int:0|int:100|"
            "int:101" }));

    // A reply with only a widget array still gives its row; with neither array, or an error, there
    // are no rows.
    QJsonObject widgetsOnly = json(R"({"success":{"widget":[{"id":"w"}]}})");
    QCOMPARE(parser.parserWidgetsProfileContent(widgetsOnly).size(), 1);
    QJsonObject neither = json(R"({"success":{"id":"p"}})");
    QVERIFY(parser.parserWidgetsProfileContent(neither).isEmpty());
    QJsonObject error = json(R"({"error":"No such profile"})");
    QVERIFY(parser.parserWidgetsProfileContent(error).isEmpty());
}

void TestReplyParsers::mixerProfileContent()
{
    ParserTaskCommand parser;
    addCategories(parser);
    // Deck 0's title is a LAB_ key that must stay untranslated, while its knob with the same key
    // becomes "MIC". The third knob has no volume, mute or monitor, so they read 0. Deck 1 has no
    // knobs array but still counts as a deck.
    QJsonObject reply = json(R"({"success":{"id":"m1","decks":[
        {"deck":0,"title":"LAB_QM_MIC","volume":80,"muted":false,"knobs":[
          {"category":0,"title":"LAB_QM_MIC","type":"mic","volume":55,"muted":true,"monitor":true},
          {"category":5,"title":"LAB_QM_CHAT","type":"chat","volume":10,"muted":false,"monitor":false},
          {"category":2,"title":"My console","type":"console"}]},
        {"deck":1,"title":"Audience Mix","volume":20,"muted":true}]}})");
    const QList<AudioMixer::PluginAudioMixerNode> decks = parser.parserMixerProfileContent(reply);
    QCOMPARE(decks.size(), 2);
    QStringList lines;
    for (const AudioMixer::PluginAudioMixerNode &deck : decks) {
        // Every deck and knob carries the profile id "m1", and each knob also carries its deck's
        // number.
        lines.append(QString("deck %1 %2 %3 %4 %5")
                         .arg(deck.id)
                         .arg(deck.deck)
                         .arg(deck.title)
                         .arg(deck.volume)
                         .arg(deck.muted));
        for (const AudioMixer::PluginAudioMixerSub &knob : deck.knobs)
            lines.append(QString("knob %1 %2 %3 %4 %5 %6 %7 %8")
                             .arg(knob.id)
                             .arg(knob.deck)
                             .arg(knob.category)
                             .arg(knob.type, knob.title)
                             .arg(knob.volume)
                             .arg(knob.muted)
                             .arg(knob.monitor));
    }
    // Deck titles stay as stored; knob titles go through the mapping table.
    QCOMPARE(lines,
        QStringList({ "deck m1 0 LAB_QM_MIC 80 0", "knob m1 0 0 mic MIC 55 1 1", "knob m1 0 5 chat CHAT 10 0 0",
            "knob m1 0 2 console My console 0 0 0", "deck m1 1 Audience Mix 20 1" }));

    // Without a decks array there are no nodes at all.
    QJsonObject noDecks = json(R"({"success":{"id":"m1"}})");
    QVERIFY(parser.parserMixerProfileContent(noDecks).isEmpty());
}

void TestReplyParsers::mixerModeAndOutput()
{
    ParserTaskCommand parser;
    QJsonObject dual = json(R"({"success":{"id":"m","mode":1,"output":1}})");
    // Mode and output come from the "success" object; an error reply gives 0 for both.
    QCOMPARE(parser.parserMixerMode(dual), 1);
    QCOMPARE(parser.parserMixerOutput(dual), 1);
    QJsonObject error = json(R"({"error":"No such profile"})");
    QCOMPARE(parser.parserMixerMode(error), 0);
    QCOMPARE(parser.parserMixerOutput(error), 0);
}

QTEST_MAIN(TestReplyParsers)
#include "tst_replyparsers.moc"
