#include "TestPlugin.h"

#include "pluginhost/KdOrvelPluginSystem.h"
#include "device/KdStrings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtTest>

using Construction = KdOrvelPluginSystem::Construction;
Q_DECLARE_METATYPE(KdOrvelPluginSystem::Construction)

class TestPluginCategories : public QObject {
    Q_OBJECT
private slots:
    void shippedCatalogue();
    void catalogueEntries_data();
    void catalogueEntries();
    void supportedList();
    void lookupOrder_data();
    void lookupOrder();
    void registrationOnlyForSupportedCategories();

private:
    QJsonArray groups()
    {
        KdOrvelPluginSystem host;
        host.init();
        QJsonObject tree;
        host.queryAllPluginCategory(tree);
        return tree.value("built_in").toArray();
    }
};

void TestPluginCategories::shippedCatalogue()
{
    KdOrvelPluginSystem host;
    QVERIFY(host.init());
    QJsonObject tree;
    host.queryAllPluginCategory(tree);
    QCOMPARE(tree.keys(), QStringList { "built_in" });

    // The tree is the resource as shipped.
    QFile file(":/Resources/builtInPluginCategory_mac.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).object(), tree);

    const QJsonArray built = tree.value("built_in").toArray();
    QStringList groupIds;
    QSet<QString> entryIds;
    int entries = 0;
    const QStringList supported = host.supportedCategoryList();
    for (const QJsonValue &g : built) {
        const QJsonObject group = g.toObject();
        QCOMPARE(group.keys(), (QStringList { "category", "icon", "subnode", "title" }));
        groupIds << group.value("category").toString();
        for (const QJsonValue &e : group.value("subnode").toArray()) {
            const QJsonObject entry = e.toObject();
            const QString id = entry.value("category").toString();
            QVERIFY2(supported.contains(id), qPrintable(id));
            entryIds.insert(id);
            ++entries;
            const bool widget = entry.value("type").toString() == "widgets";
            QVERIFY(widget || entry.value("type").toString() == "hotkey");
            QCOMPARE(entry.contains("width"), widget);
            QCOMPARE(entry.contains("height"), widget);
        }
    }
    QCOMPARE(groupIds,
        (QStringList { "com.quorvex.quorvexMixer", "com.quorvex.system", "com.quorvex.obsStudio", "com.quorvex.youtube",
            "com.quorvex.twitch", "com.quorvex.spotify" }));
    QCOMPARE(entries, 32);
    QCOMPARE(entryIds.size(), 32);
    // Supported but not offered by the drawer.
    for (const char *hidden : { "com.quorvex.quorvexMixer.group", "com.quorvex.quorvexMixer.EQ",
             "com.quorvex.vidorra.scene", "com.quorvex.slobs.webapp.mute", "com.quorvex.slobs.source" })
        QVERIFY(!entryIds.contains(hidden));
}

void TestPluginCategories::catalogueEntries_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("index");
    QTest::addColumn<QJsonObject>("entry");

    QTest::newRow("first mixer entry") << 0 << 0
                                       << QJsonObject { { "category", "com.quorvex.quorvexMixer.monitor" },
                                              { "title", "LAB_SIDEBAR_QM_MONITOR" }, { "subtitle", "Monitor" },
                                              { "menu_icon", ":/images/mainpage_btn_kd_monitor_on.png" },
                                              { "type", "hotkey" } };
    QTest::newRow("mixer dashboard") << 0 << 7
                                     << QJsonObject { { "category", "com.quorvex.mixer.mixer.volumes" },
                                            { "title", "LAB_SIDEBAR_QM_MIXER_DASHBOARD" },
                                            { "menu_icon", ":/images/touchpanel_widget_kd_volume.png" },
                                            { "type", "widgets" }, { "width", 5 }, { "height", 3 } };
    QTest::newRow("twitch chat box") << 4 << 2
                                     << QJsonObject { { "category", "com.quorvex.twitch.chatbox" },
                                            { "title", "LAB_HOTKEY_TW_CHATBOX" },
                                            { "menu_icon", ":/images/touchpanel_widget_tw_chatbox.png" },
                                            { "type", "widgets" }, { "width", 2 }, { "height", 4 } };
    QTest::newRow("spotify volume down") << 5 << 4
                                         << QJsonObject { { "category", "com.quorvex.spotify.volume.down" },
                                                { "title", "LAB_PLUGIN_MULTIMEDIA_VOLUME_DECREASE" },
                                                { "subtitle", "Vol down" },
                                                { "menu_icon", ":/images/mainpage_btn_spotify_volumedown.png" },
                                                { "type", "hotkey" } };
    QTest::newRow("last spotify entry") << 5 << 7
                                        << QJsonObject { { "category", "com.quorvex.spotify.info" },
                                               { "title", "LAB_SIDEBAR_SP_PLAYING_NOW" },
                                               { "menu_icon", ":/images/touchpanel_widget_spotify_songinfor.png" },
                                               { "type", "widgets" }, { "width", 3 }, { "height", 2 } };
}

void TestPluginCategories::catalogueEntries()
{
    QFETCH(int, group);
    QFETCH(int, index);
    QFETCH(QJsonObject, entry);
    const QJsonArray all = groups();
    QCOMPARE(all.at(group).toObject().value("subnode").toArray().at(index).toObject(), entry);
    QCOMPARE(all.at(5).toObject().value("title").toString(), QString("Spotify"));
}

void TestPluginCategories::supportedList()
{
    KdOrvelPluginSystem host;
    host.init();
    const QStringList list = host.supportedCategoryList();
    QCOMPARE(list.size(), 49);
    QCOMPARE(QSet<QString>(list.cbegin(), list.cend()).size(), 49);
    QCOMPARE(list.first(), QString("com.quorvex.mixer.mixer.volumes"));
    QCOMPARE(list.at(38), QString("com.quorvex.spotify.info"));
    QCOMPARE(list.at(39), QString("com.quorvex.slobs.webapp.record"));
    QCOMPARE(list.last(), QString("com.quorvex.slobs.source"));
}

void TestPluginCategories::lookupOrder_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<Construction>("construction");

    KdOrvelPluginSystem host;
    host.init();
    const QStringList list = host.supportedCategoryList();
    for (int n = 0; n < list.size(); ++n) {
        Construction expected = Construction::Direct;
        if (n == 0)
            expected = Construction::DashboardCreator;
        else if (n >= 39 && n <= 43)
            expected = Construction::WebAppCreator;
        else if (n >= 44)
            expected = Construction::PlainCreator;
        QTest::newRow(qPrintable(list.at(n))) << list.at(n) << expected;
    }
    QTest::newRow("lower-case EQ") << "com.quorvex.quorvexMixer.eq" << Construction::Unsupported;
    QTest::newRow("group id") << "com.quorvex.system" << Construction::Unsupported;
    QTest::newRow("web group id") << "com.quorvex.slobs.webapp" << Construction::Unsupported;
}

void TestPluginCategories::lookupOrder()
{
    QFETCH(QString, category);
    QFETCH(Construction, construction);

    KdOrvelPluginSystem host;
    host.init();
    QCOMPARE(host.constructionOf(category), construction);

    // Every supported identifier builds the class registered for it, which is told its category.
    QString builtFor;
    if (construction != Construction::Unsupported)
        QVERIFY(host.registerPluginClass(category, [&](const QString &c) {
            builtFor = c;
            return std::unique_ptr<KDPlugin>(new TestPlugin());
        }));
    QJsonObject reply;
    host.createPluginInstance(QJsonObject { { "category", category }, { "id", "x" } }, reply);
    if (construction == Construction::Unsupported) {
        QCOMPARE(reply, (QJsonObject { { "error", 404 } }));
    } else {
        QCOMPARE(reply, (QJsonObject { { "id", "x" } }));
        QCOMPARE(builtFor, category);
    }
}

void TestPluginCategories::registrationOnlyForSupportedCategories()
{
    KdOrvelPluginSystem host;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a supported category"));
    QVERIFY(!host.registerPluginClass("com.quorvex.system", KdOrvelPluginSystem::creatorOf<TestPlugin>()));
    QVERIFY(host.registerPluginClass(KdPluginCategory::kSpotifyRepeat, KdOrvelPluginSystem::creatorOf<TestPlugin>()));
}

QTEST_MAIN(TestPluginCategories)
#include "tst_plugincategories.moc"
