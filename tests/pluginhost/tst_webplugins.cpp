/*
 * Tests PluginV2Controller: the web plug-in catalogue read from manifests in a temporary folder,
 * the language choice, the orvel scheme's file resolution, and the local WebSocket server that
 * plug-in pages connect to. The server checks origin and token, answers JSON-RPC registrations,
 * relays between plug-in and property pages, hands page requests on as sentEventV2, and turns
 * dispatchEvent input into notifications. init() writes a fresh plug-in folder for each test, and
 * controller() stores the language before construction because the controller reads it then. Ports
 * default to 0 so each controller takes a free one, and the last test runs the same pages through
 * KdOrvelPluginSystem.
 */
#include "../core/RawHandshake.h"
#include "TestPlugin.h"
#include "WebPluginFixture.h"

#include "device/FixedPortNotice.h"
#include "device/KdStrings.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/feeds/ChatboxSessionManager.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QSignalSpy>
#include <QTcpServer>

using namespace WebPluginFixture;

namespace {
// The two web-app categories the fixture writes in both languages.
const QString kMute = QStringLiteral("com.quorvex.slobs.webapp.mute");
const QString kRecord = QStringLiteral("com.quorvex.slobs.webapp.record");

// Filled by captureLog under g_logLock, since a message handler can be called from any thread.
QStringList g_log;
QMutex g_logLock;
// Kept so allOfOurs can chain to the filter it replaced and tokensNeverLogged can restore it.
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;
// Every line of ours, whatever the run's logging rules say.
void allOfOurs(QLoggingCategory *category)
{
    // The previous filter runs first so that the enabling below has the last word for "orvel."
    // categories, whatever the run's rules say.
    if (g_previousFilter)
        g_previousFilter(category);
    if (QByteArray(category->categoryName()).startsWith("orvel."))
        for (QtMsgType type : { QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg })
            category->setEnabled(type, true);
}

void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_logLock);
    g_log.append(message);
}

// The lines an empty level filter keeps: info lines (the log's default).
QStringList g_infoLines;
// Keeps only info messages. Unlike captureLog it takes no lock, and it is installed only around a
// controller's construction.
void captureInfo(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtInfoMsg)
        g_infoLines.append(message);
}

// A web-app stand-in that records the page requests the host hands it.
class V2Plugin : public TestPlugin {
public:
    using TestPlugin::eventReceived;
    // Overrides the version-taking overload, recording each page request with its version and
    // answering success.
    void eventReceived(const QJsonObject &event, QJsonObject &reply, int version) override
    {
        requests.append(event);
        versions.append(version);
        reply.insert("success", true);
    }
    // Lets a test emit the instance's eventPassThrough signal directly.
    void passThrough(const QJsonObject &event) { emit eventPassThrough(event); }
    QVector<QJsonObject> requests;
    QVector<int> versions;
};
} // namespace

class TestWebPlugins : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void languageChoice_data();
    void languageChoice();
    void manifestsInTheChosenLanguageOnly();
    void catalogueAndInformation();
    void malformedManifestsAndGroups();
    void missingCategoryGivesAnEmptyRecord();
    void missingFolderGivesNothing();
    void schemeServesOnlyInsidePluginFolders_data();
    void schemeServesOnlyInsidePluginFolders();

    void refusedPages_data();
    void refusedPages();
    void foreignOriginRefusedAtHandshake_data();
    void foreignOriginRefusedAtHandshake();
    void takenPortIsToldAndRetried();
    void registrationResultsAndLanguage();
    void relaysFailOverAfterDisconnect();
    void unknownMethodsAndBrokenFramesGetNothing();
    void requestsReachTheHost();
    void notifications_data();
    void notifications();
    void streamlabsParametersOnlyForLiveWebApps();
    void tokensNeverLogged();
    void closedSocketsAreFreed();

    void hostHandsOverToWebApps();

private:
    // Writes the standard fixture: two groups, one of them empty, and one plug-in per case.
    void writeFixture();
    // Stores the given language index in m_settings, then builds a controller that reads it.
    std::unique_ptr<PluginV2Controller> controller(int language = 1);
    std::unique_ptr<PageClient> page(PluginV2Controller &c, const QString &category = kMute);

    // Created once for the whole run. m_plugins is replaced in each init(), which removes the
    // previous test's folder.
    QTemporaryDir m_settings;
    std::unique_ptr<QTemporaryDir> m_plugins;
    QString m_root;
};

// Port 0 lets the system pick a free port for both servers, so tests do not clash with each other
// or with other programs.
void TestWebPlugins::initTestCase()
{
    QVERIFY(m_settings.isValid());
    PluginV2Controller::setDefaultPort(0);
    ChatboxSessionManager::setDefaultPort(0);
}

void TestWebPlugins::init()
{
    m_plugins = std::make_unique<QTemporaryDir>();
    // The trailing slash matters: every path below is built by plain concatenation.
    m_root = m_plugins->path() + "/Plugins/";
    PluginV2Controller::setPluginsFolder(m_root);
    writeFixture();
}

void TestWebPlugins::cleanup()
{
    // Clears the folder setting so nothing later reads the temporary folder after it is removed.
    PluginV2Controller::setPluginsFolder(QString());
}

// Group b.slobs has mute and record in both languages and scene in English only; a.empty has a
// manifest and no plug-ins; c.nomanifest has plug-ins but no group manifest.
void TestWebPlugins::writeFixture()
{
    const QString group = m_root + "b.slobs/";
    for (const char *lang : { "en.json", "tw.json" }) {
        QVERIFY(writeFile(group + lang,
            json({ { "Group", "com.quorvex.webgroup" }, { "Name", QString("Streamlabs ") + lang },
                { "Description", "d" }, { "Icons", QJsonArray { "group.png", "other.png" } } })));
        QVERIFY(writeFile(group + "mute/" + lang, json(manifest(kMute, QString("Mute ") + lang))));
        QVERIFY(writeFile(group + "record/" + lang, json(manifest(kRecord, QString("Record ") + lang))));
    }
    // A plug-in with English only, and one of a second group.
    QVERIFY(writeFile(group + "scene/en.json", json(manifest("com.quorvex.slobs.webapp.scene", "Scene"))));
    // A group with a manifest, no icons and no plug-ins; it sorts first.
    QVERIFY(writeFile(m_root + "a.empty/en.json", json({ { "Group", "com.quorvex.empty" }, { "Name", "Empty" },
                                                       { "Icons", QJsonArray() } })));
    QVERIFY(writeFile(m_root + "a.empty/tw.json", json({ { "Group", "com.quorvex.empty" }, { "Name", "Empty" } })));
    // A folder without a group manifest is left out with its plug-ins.
    QVERIFY(writeFile(m_root + "c.nomanifest/x/en.json", json(manifest("com.quorvex.x", "X"))));
}

std::unique_ptr<PluginV2Controller> TestWebPlugins::controller(int language)
{
    useSettings(m_settings, language);
    return std::make_unique<PluginV2Controller>();
}

// The page's origin comes from the category's scheme host, so it passes the controller's origin
// check. Returns nullptr when the connection is refused, which callers check with QVERIFY.
std::unique_ptr<PageClient> TestWebPlugins::page(PluginV2Controller &c, const QString &category)
{
    auto client = std::make_unique<PageClient>(WebPluginScheme::originOf(WebPluginScheme::hostFor(category)));
    if (!client->open(PageClient::url(c.port())))
        return nullptr;
    return client;
}

// Language -1 (nothing stored) falls back to English. Index 2 reads the English manifests but has
// no language code, so its set-language notification carries "".
void TestWebPlugins::languageChoice_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("manifest");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("groupName");
    QTest::newRow("none stored") << -1 << "en.json" << "en_us" << "Streamlabs en.json";
    QTest::newRow("traditional chinese") << 0 << "tw.json" << "zh_tw" << "Streamlabs tw.json";
    QTest::newRow("english") << 1 << "en.json" << "en_us" << "Streamlabs en.json";
    QTest::newRow("japanese reads english") << 2 << "en.json" << "" << "Streamlabs en.json";
}

void TestWebPlugins::languageChoice()
{
    QFETCH(int, language);
    QFETCH(QString, manifest);
    QFETCH(QString, code);
    QFETCH(QString, groupName);
    auto c = controller(language);
    QCOMPARE(c->manifestFileName(), manifest);
    QCOMPARE(c->languageCode(), code);
    const QJsonArray catalog = c->catalog();
    // a.empty and b.slobs, with c.nomanifest left out. Folders sort by name, which puts b.slobs at
    // index 1.
    QCOMPARE(catalog.size(), 2);
    QCOMPARE(catalog.at(1).toObject().value("title").toString(), groupName);

    // The language goes to each plug-in page once, with its registration.
    auto client = page(*c);
    QVERIFY(client);
    // A plug-in registration is answered with two frames: the result, then plugin.set.language.
    client->registerAs("plugin.register.plugin", "a");
    QVERIFY(client->waitFrames(2));
    QCOMPARE(client->frames.at(1),
        QJsonObject({ { "jsonrpc", "2.0" }, { "method", "plugin.set.language" },
            { "params", QJsonObject { { "language", code } } } }));
}

void TestWebPlugins::manifestsInTheChosenLanguageOnly()
{
    auto tw = controller(0);
    auto en = controller(1);
    // Flattens the plug-in categories of every group in catalogue order.
    const auto categories = [](PluginV2Controller &c) {
        QStringList out;
        for (const QJsonValue &g : c.catalog())
            for (const QJsonValue &p : g.toObject().value("subnode").toArray())
                out << p.toObject().value("category").toString();
        return out;
    };
    // No fallback to the other language: the English-only scene is missing in Chinese.
    QCOMPARE(categories(*tw), (QStringList { kMute, kRecord }));
    QCOMPARE(categories(*en), (QStringList { kMute, kRecord, "com.quorvex.slobs.webapp.scene" }));
    // The Chinese controller counts only the plug-ins with a tw.json, mute and record, across both
    // groups.
    QCOMPARE(tw->pluginCount(), 2);
    QCOMPARE(tw->groupCount(), 2);
}

// In the catalogue, the group icon is the first of "Icons" joined with the group folder, and
// menu_icon is joined with the plug-in folder. pluginInfo keeps "Icon" bare but joins pages and
// state images.
void TestWebPlugins::catalogueAndInformation()
{
    auto c = controller(1);
    const QString group = m_root + "b.slobs/";
    const QJsonArray catalog = c->catalog();
    QCOMPARE(catalog.at(1).toObject().value("icon").toString(), group + "group.png");
    QCOMPARE(catalog.at(1).toObject().value("category").toString(), QString("com.quorvex.webgroup"));
    const QJsonObject mute = catalog.at(1).toObject().value("subnode").toArray().at(0).toObject();
    QCOMPARE(mute,
        QJsonObject({ { "category", kMute }, { "title", "Mute en.json" }, { "subtitle", "Mute en.json description" },
            { "menu_icon", group + "mute/menu.png" }, { "type", "hotkey" }, { "width", 1 }, { "height", 1 } }));

    // "Icon" bare, every page and picture joined with the plug-in's folder.
    QCOMPARE(c->pluginInfo(kMute),
        QJsonObject({ { "Category", kMute }, { "Type", "hotkey" }, { "Width", 1 }, { "Height", 1 },
            { "Title", "Mute en.json" }, { "CodePath", group + "mute/index.html" }, { "Icon", "menu.png" },
            { "PropertyInspectorPath", group + "mute/property.html" },
            { "States",
                QJsonArray { QJsonObject { { "Id", 0 }, { "Image", group + "mute/off.png" } },
                    QJsonObject { { "Id", 1 }, { "Image", group + "mute/on.png" } } } },
            { "Version", "1.0.0" } }));
}

// Adds a non-JSON manifest, a JSON array, an object with wrong types and no sizes, and a second
// mute plug-in in a later folder.
void TestWebPlugins::malformedManifestsAndGroups()
{
    const QString group = m_root + "b.slobs/";
    // Not JSON at all, a JSON array, and wrong types with no sizes.
    QVERIFY(writeFile(group + "d.broken/en.json", "{ not json"));
    QVERIFY(writeFile(group + "e.array/en.json", "[1, 2]"));
    QJsonObject odd = manifest("com.quorvex.odd", "Odd");
    odd.remove("Width");
    odd.remove("Height");
    odd.insert("Name", 12);
    odd.insert("States", "none");
    QVERIFY(writeFile(group + "f.odd/en.json", json(odd)));
    // A second plug-in of the mute category, loaded after the first.
    QVERIFY(writeFile(group + "z.mute2/en.json", json(manifest(kMute, "Second mute"))));

    auto c = controller(1);
    const QJsonArray groups = c->catalog();
    // The empty group: no icon (its "Icons" is empty) and no plug-ins.
    QCOMPARE(groups.at(0).toObject(),
        QJsonObject({ { "category", "com.quorvex.empty" }, { "icon", "" }, { "title", "Empty" },
            { "subnode", QJsonArray() } }));
    const QJsonArray plugins = groups.at(1).toObject().value("subnode").toArray();
    QStringList categories;
    for (const QJsonValue &p : plugins)
        categories << p.toObject().value("category").toString();
    // Folders in name order; broken manifests still make a record.
    QCOMPARE(categories, (QStringList { "", "", "com.quorvex.odd", kMute, kRecord, "com.quorvex.slobs.webapp.scene",
                             kMute }));
    const QJsonObject broken = plugins.at(0).toObject();
    QCOMPARE(broken.value("title").toString(), QString());
    QCOMPARE(broken.value("width").toInt(-1), 0);
    // With no icon name, menu_icon is just the plug-in's folder path.
    QCOMPARE(broken.value("menu_icon").toString(), group + "d.broken/");
    const QJsonObject oddEntry = plugins.at(2).toObject();
    QCOMPARE(oddEntry.value("title").toString(), QString());
    QCOMPARE(oddEntry.value("width").toInt(-1), 0);
    QCOMPARE(oddEntry.value("height").toInt(-1), 0);
    const QJsonObject oddInfo = c->pluginInfo("com.quorvex.odd");
    QCOMPARE(oddInfo.value("Width").toInt(-1), 0);
    // A non-array "States" reads as an empty array, and a missing width reads as 0.
    QCOMPARE(oddInfo.value("States").toArray(), QJsonArray());
    // Two plug-ins with one category: the first loaded answers.
    QCOMPARE(c->pluginInfo(kMute).value("Title").toString(), QString("Mute en.json"));
}

void TestWebPlugins::missingCategoryGivesAnEmptyRecord()
{
    auto c = controller(1);
    // An unknown category gives an empty object, not an error.
    QCOMPARE(c->pluginInfo("com.quorvex.slobs.webapp.source"), QJsonObject());
}

void TestWebPlugins::missingFolderGivesNothing()
{
    // Points the controller at a folder that does not exist before it is built; the catalogue and
    // the lookup both come back empty.
    PluginV2Controller::setPluginsFolder(m_plugins->path() + "/nowhere/");
    auto c = controller(1);
    QCOMPARE(c->catalog(), QJsonArray());
    QCOMPARE(c->pluginInfo(kMute), QJsonObject());
}

// resolve returns the canonical path only for an existing regular file inside the named plug-in's
// folder. Parent steps (even percent-encoded), a link leading outside, a folder, a missing file,
// an unknown host and another scheme all give an empty string.
void TestWebPlugins::schemeServesOnlyInsidePluginFolders_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QString>("served"); // relative to the mute plug-in's folder; empty: refused
    const QByteArray mute = "orvel://" + WebPluginScheme::hostFor(kMute).toUtf8();
    QTest::newRow("page") << mute + "/index.html" << "index.html";
    QTest::newRow("page in a sub-folder") << mute + "/sub/page.html" << "sub/page.html";
    QTest::newRow("manifest") << mute + "/en.json" << "en.json";
    QTest::newRow("parent") << mute + "/../record/en.json" << "";
    QTest::newRow("encoded parent") << mute + "/%2e%2e/record/en.json" << "";
    QTest::newRow("link leading out") << mute + "/link.txt" << "";
    QTest::newRow("folder") << mute + "/sub" << "";
    QTest::newRow("missing") << mute + "/nothing.html" << "";
    QTest::newRow("unknown plug-in") << QByteArray("orvel://com.quorvex.elsewhere/index.html") << "";
    QTest::newRow("another scheme") << QByteArray("file:///etc/passwd") << "";
}

void TestWebPlugins::schemeServesOnlyInsidePluginFolders()
{
    QFETCH(QByteArray, url);
    QFETCH(QString, served);
    const QString folder = m_root + "b.slobs/mute/";
    QVERIFY(writeFile(folder + "index.html", "<html></html>"));
    QVERIFY(writeFile(folder + "sub/page.html", "<html></html>"));
    QVERIFY(writeFile(m_root + "secret.txt", "secret"));
    // A link inside the plug-in folder that points at a file one level above it, outside every
    // plug-in folder.
    QVERIFY(QFile::link(m_root + "secret.txt", folder + "link.txt"));
    auto c = controller(1);
    // Comparing canonical paths keeps the test correct where the temporary folder itself sits
    // behind a symbolic link.
    const QString expected = served.isEmpty() ? QString() : QFileInfo(folder + served).canonicalFilePath();
    QCOMPARE(WebPluginSchemeHandler::resolve(QUrl::fromEncoded(url)), expected);
    // Our views load pages by the same rule.
    if (!served.isEmpty())
        QCOMPARE(WebPluginScheme::pageUrl(folder + served).toString(), QString(url));
}

void TestWebPlugins::refusedPages_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("kept");
    const QString own = WebPluginScheme::originOf(WebPluginScheme::hostFor(kMute));
    const QString token = PluginV2Controller::pageToken();
    QTest::newRow("our page") << own << token << "127.0.0.1" << true;
    QTest::newRow("our page, localhost") << own << token << "localhost" << true;
    QTest::newRow("http page") << "http://example.com" << token << "127.0.0.1" << false;
    QTest::newRow("https page") << "https://127.0.0.1" << token << "127.0.0.1" << false;
    QTest::newRow("null origin") << "null" << token << "127.0.0.1" << false;
    QTest::newRow("file page") << "file://" << token << "127.0.0.1" << false;
    QTest::newRow("no origin") << "" << token << "127.0.0.1" << false;
    QTest::newRow("unknown plug-in") << "orvel://com.quorvex.elsewhere" << token << "127.0.0.1" << false;
    QTest::newRow("no token") << own << QString() << "127.0.0.1" << false;
    QTest::newRow("wrong token") << own << "guess" << "127.0.0.1" << false;
}

void TestWebPlugins::refusedPages()
{
    QFETCH(QString, origin);
    QFETCH(QString, token);
    QFETCH(QString, host);
    QFETCH(bool, kept);
    auto c = controller(1);
    QVERIFY(c->isListening());
    PageClient client(origin);
    // open returns false when the server refuses, and a refused page must leave no client behind.
    QCOMPARE(client.open(PageClient::url(c->port(), token, host)), kept);
    if (!kept) {
        QCOMPARE(c->clientCount(), 0);
        return;
    }
    client.registerAs("plugin.register.plugin", "x");
    QVERIFY(client.waitFrames(1));
}

// Raw handshakes: the plug-in's own origin gets a 101 upgrade, and every other origin, or none,
// gets 403.
void TestWebPlugins::foreignOriginRefusedAtHandshake_data()
{
    QTest::addColumn<QByteArray>("originHeader");
    QTest::addColumn<QByteArray>("status");
    const QByteArray own = WebPluginScheme::originOf(WebPluginScheme::hostFor(kMute)).toUtf8();
    QTest::newRow("our page") << "Origin: " + own + "\r\n" << QByteArray("HTTP/1.1 101");
    QTest::newRow("http page") << QByteArray("Origin: http://example.com\r\n") << QByteArray("HTTP/1.1 403");
    QTest::newRow("null origin") << QByteArray("Origin: null\r\n") << QByteArray("HTTP/1.1 403");
    QTest::newRow("file page") << QByteArray("Origin: file://\r\n") << QByteArray("HTTP/1.1 403");
    QTest::newRow("unknown plug-in") << QByteArray("Origin: orvel://com.quorvex.elsewhere\r\n")
                                     << QByteArray("HTTP/1.1 403");
    QTest::newRow("no origin") << QByteArray() << QByteArray("HTTP/1.1 403");
}

void TestWebPlugins::foreignOriginRefusedAtHandshake()
{
    QFETCH(QByteArray, originHeader);
    QFETCH(QByteArray, status);
    auto c = controller(1);
    QVERIFY(c->isListening());
    // A foreign page learns nothing: no upgrade, so no socket that opens and closes.
    const QByteArray target = "/?token=" + QUrl::toPercentEncoding(PluginV2Controller::pageToken());
    const std::optional<QByteArray> answer = rawHandshake(c->port(), target, originHeader);
    QVERIFY2(answer, "no answer to the handshake within 5 s");
    QVERIFY2(answer->startsWith(status), answer->constData());
    // Only the upgraded handshake leaves a counted client.
    QCOMPARE(c->clientCount(), status.endsWith("101") ? 1 : 0);
}

// When the fixed port is taken, the controller does not listen and reports port 0, and portTaken
// fires once with that port. Once the port is freed, a retry every 20 ms takes it, emits listening
// once, clears the port from takenPorts, and does not notify a second time.
void TestWebPlugins::takenPortIsToldAndRetried()
{
    // Our own fixed port, taken before the controller starts.
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
    const quint16 port = squatter.serverPort();
    PluginV2Controller::setDefaultPort(port);
    PluginV2Controller::setListenRetryInterval(20);
    QSignalSpy told(FixedPortNotice::getInstance(), &FixedPortNotice::portTaken);
    g_infoLines.clear();
    // The handler is installed only while the controller is built, so the single info line counted
    // comes from its start-up.
    const QtMessageHandler previous = qInstallMessageHandler(captureInfo);
    auto c = controller(1);
    qInstallMessageHandler(previous);
    // Reset at once so the controllers of later tests take free ports again.
    PluginV2Controller::setDefaultPort(0);

    // Nothing listens, and no page is handed the port another program holds.
    QVERIFY(!c->isListening());
    QCOMPARE(c->port(), quint16(0));
    QCOMPARE(PluginV2Controller::servingPort(), quint16(0));
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).at(0).toUInt(), uint(port));
    QVERIFY(FixedPortNotice::getInstance()->takenPorts().contains(port));
    QVERIFY2(g_infoLines.filter(QString::number(port)).size() == 1, qPrintable(g_infoLines.join('\n')));

    // Once the port is free the controller takes it, and pages may connect.
    QSignalSpy listening(c.get(), &PluginV2Controller::listening);
    squatter.close();
    QVERIFY(waitUntil([&] { return c->isListening(); }));
    // Restored before the comparisons, since a failing QCOMPARE returns early and would leave the
    // 20 ms interval for later tests.
    PluginV2Controller::setListenRetryInterval(PluginV2Controller::kDefaultListenRetryMs);
    QCOMPARE(c->port(), port);
    QCOMPARE(PluginV2Controller::servingPort(), port);
    QCOMPARE(listening.size(), 1);
    QVERIFY(!FixedPortNotice::getInstance()->takenPorts().contains(port));
    QVERIFY(page(*c));
    QCOMPARE(told.size(), 1);
}

// The registration result always has id 0. A second registration on the same socket gets another
// result but no second language, and replaces the id: only events for "second" arrive afterwards.
void TestWebPlugins::registrationResultsAndLanguage()
{
    auto c = controller(1);
    auto client = page(*c);
    QVERIFY(client);
    // The result's id is 0 whatever the request's id.
    client->send({ { "jsonrpc", "2.0" }, { "method", "plugin.register.plugin" }, { "params", QJsonObject { { "id", "first" } } },
        { "id", 7 } });
    QVERIFY(client->waitFrames(2));
    QCOMPARE(client->frames.at(0),
        QJsonObject({ { "jsonrpc", "2.0" }, { "result", "plugin.register.plugin" }, { "id", 0 } }));
    QCOMPARE(client->frames.at(1).value("method").toString(), QString("plugin.set.language"));

    // Registering again: one more result, no second language, the new id replaces the old.
    client->registerAs("plugin.register.plugin", "second");
    QVERIFY(client->waitFrames(3));
    QCOMPARE(client->frames.at(2).value("result").toString(), QString("plugin.register.plugin"));
    c->dispatchEvent({ { "target", "first" }, { "event", QJsonObject { { "type", "qrv.kd.plugin.event.key.up" } } } });
    c->dispatchEvent({ { "target", "second" }, { "event", QJsonObject { { "type", "qrv.kd.plugin.event.key.up" } } } });
    QVERIFY(client->waitFrames(4));
    // Waits for stray frames so the exact count of 4 proves the event for "first" sent nothing.
    settle();
    QCOMPARE(client->frames.size(), 4);
    QCOMPARE(client->frames.at(3).value("params").toObject().value("id").toString(), QString("second"));

    // A property registration: its own result, no language.
    auto property = page(*c);
    QVERIFY(property);
    property->registerAs("plugin.register.property", "second");
    QVERIFY(property->waitFrames(1));
    settle();
    QCOMPARE(property->frames,
        QList<QJsonObject> { QJsonObject({ { "jsonrpc", "2.0" }, { "result", "plugin.register.property" }, { "id", 0 } }) });
}

// plugin.send.to.property goes to the first property page registered for the id, and
// plugin.send.to.plugin goes to the plug-in page. When the first property page disconnects, the
// next relay goes to the second.
void TestWebPlugins::relaysFailOverAfterDisconnect()
{
    auto c = controller(1);
    auto first = page(*c);
    auto second = page(*c);
    auto plugin = page(*c);
    QVERIFY(first && second && plugin);
    first->registerAs("plugin.register.property", "btn");
    QVERIFY(first->waitFrames(1));
    second->registerAs("plugin.register.property", "btn");
    QVERIFY(second->waitFrames(1));
    plugin->registerAs("plugin.register.plugin", "btn");
    QVERIFY(plugin->waitFrames(2));

    const QJsonObject toProperty { { "jsonrpc", "2.0" }, { "method", "plugin.send.to.property" },
        { "params", QJsonObject { { "id", "btn" }, { "payload", QJsonObject { { "n", 1 } } } } } };
    plugin->send(toProperty);
    QVERIFY(first->waitFrames(2));
    QCOMPARE(first->frames.at(1), toProperty);
    settle();
    QCOMPARE(second->frames.size(), 1);

    // Relays to nobody, or without params, send nothing.
    plugin->send({ { "method", "plugin.send.to.property" }, { "params", QJsonObject { { "id", "other" } } } });
    plugin->send({ { "method", "plugin.send.to.property" } });
    // The other direction reaches the plug-in page.
    const QJsonObject toPlugin { { "method", "plugin.send.to.plugin" }, { "params", QJsonObject { { "id", "btn" } } } };
    first->send(toPlugin);
    QVERIFY(plugin->waitFrames(3));
    QCOMPARE(plugin->frames.at(2), toPlugin);

    first->socket.close();
    QVERIFY(waitUntil([&] { return c->clientCount() == 2; }));
    plugin->send(toProperty);
    QVERIFY(second->waitFrames(2));
    QCOMPARE(second->frames.at(1), toProperty);
    QCOMPARE(first->frames.size(), 2);
}

// An unknown method, text that is not JSON, a JSON array, a frame with no method, hosting-app news
// without params and an oversized message each get no reply frame and no sentEventV2.
void TestWebPlugins::unknownMethodsAndBrokenFramesGetNothing()
{
    auto c = controller(1);
    auto client = page(*c);
    QVERIFY(client);
    QSignalSpy handed(c.get(), &PluginV2Controller::sentEventV2);
    client->send({ { "jsonrpc", "2.0" }, { "method", "plugin.do.anything" }, { "params", QJsonObject { { "id", "a" } } } });
    client->sendText("not json at all");
    client->sendText("[1,2,3]");
    client->send({ { "jsonrpc", "2.0" }, { "params", QJsonObject { { "id", "a" } } } });
    // Hosting-app news without params is not handed on either.
    client->send({ { "method", "plugin.notify.hosting.app.connection" } });
    // Ten characters over kMaxMessageSize.
    client->sendText(QString(int(PluginV2Controller::kMaxMessageSize) + 10, QLatin1Char('x')));
    settle(300);
    QCOMPARE(client->frames, QList<QJsonObject>());
    QCOMPARE(handed.count(), 0);
}

// The five request methods, each with params, are handed on unchanged and in order as sentEventV2,
// and the page gets no direct reply.
void TestWebPlugins::requestsReachTheHost()
{
    auto c = controller(1);
    auto client = page(*c);
    QVERIFY(client);
    QSignalSpy handed(c.get(), &PluginV2Controller::sentEventV2);
    QList<QJsonObject> sent;
    for (const char *method : { "plugin.get.settings", "plugin.set.settings", "plugin.set.style", "plugin.set.states",
             "plugin.notify.hosting.app.connection" }) {
        const QJsonObject request { { "jsonrpc", "2.0" }, { "method", method },
            { "params", QJsonObject { { "id", "btn" }, { "payload", QJsonObject { { "state", 1 } } } } }, { "id", 3 } };
        sent << request;
        client->send(request);
    }
    QVERIFY(waitUntil([&] { return handed.count() == 5; }));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(handed.at(i).at(0).toJsonObject(), sent.at(i));
    QCOMPARE(client->frames, QList<QJsonObject>());
}

void TestWebPlugins::notifications_data()
{
    QTest::addColumn<QJsonObject>("event");
    QTest::addColumn<QJsonObject>("expected");
    // What both pages show (the stored settings, the Streamlabs parameters) reaches the
    // property page too; the rest only the plug-in page.
    QTest::addColumn<bool>("bothPages");
    // Each case is a host event addressed to "btn" and, when one is expected, the JSON-RPC
    // notification the first plug-in page should receive.
    const auto evt = [](const QJsonObject &inner) { return QJsonObject { { "target", "btn" }, { "event", inner } }; };
    const auto note = [](const char *method, const QJsonObject &params) {
        return QJsonObject { { "jsonrpc", "2.0" }, { "method", method }, { "params", params } };
    };
    const QJsonObject id { { "id", "btn" } };
    QTest::newRow("key up") << evt({ { "type", "qrv.kd.plugin.event.key.up" } }) << note("plugin.key.up", id) << false;
    QTest::newRow("key down") << evt({ { "type", "qrv.kd.plugin.event.key.down" } }) << note("plugin.key.down", id)
                              << false;
    QTest::newRow("triggered") << evt({ { "type", "qrv.kd.plugin.event.app.triggered" } })
                               << note("plugin.app.triggered", id) << false;
    const QJsonObject nested { { "scene", QJsonObject { { "name", "Main" }, { "items", QJsonArray { 1, 2 } } } } };
    // The notification takes the settings payload's inner "payload" and drops the other keys, such
    // as "title". Without an inner payload it sends {}.
    QTest::newRow("settings, nested") << evt({ { "type", "qrv.kd.plugin.event.did.receive.settings" },
        { "payload", QJsonObject { { "payload", nested }, { "title", QJsonArray { "a" } } } } })
                                      << note("plugin.did.receive.settings", { { "id", "btn" }, { "payload", nested } })
                                      << true;
    QTest::newRow("settings without inner payload")
        << evt({ { "type", "qrv.kd.plugin.event.did.receive.settings" }, { "payload", QJsonObject { { "x", 1 } } } })
        << note("plugin.did.receive.settings", { { "id", "btn" }, { "payload", QJsonObject() } }) << true;
    // The event's own language is ignored; the page gets the code chosen when the controller was
    // built.
    QTest::newRow("language: the one chosen at start")
        << evt({ { "type", "qrv.set.language" }, { "language", "ja" } })
        << note("plugin.set.language", { { "language", "en_us" } }) << false;
    QTest::newRow("streamlabs parameters")
        << evt({ { "type", "qrv.set.slobs.param" }, { "token", "tok" }, { "port", 59650 } })
        << note("plugin.set.slobs.param", { { "token", "tok" }, { "port", 59650 } }) << true;
    // A missing port is sent as 0.
    QTest::newRow("streamlabs parameters without port")
        << evt({ { "type", "qrv.set.slobs.param" }, { "token", "tok" } })
        << note("plugin.set.slobs.param", { { "token", "tok" }, { "port", 0 } }) << true;
    QTest::newRow("no task") << evt({ { "type", "qrv.kd.plugin.event.device.did.connect" } }) << QJsonObject() << false;
    QTest::newRow("another target") << QJsonObject { { "target", "other" },
        { "event", QJsonObject { { "type", "qrv.kd.plugin.event.key.up" } } } }
                                    << QJsonObject() << false;
}

// Two plug-in pages and a property page all register for "btn". Only the first plug-in page
// receives the notification, and the property page also gets the kinds marked bothPages.
void TestWebPlugins::notifications()
{
    QFETCH(QJsonObject, event);
    QFETCH(QJsonObject, expected);
    QFETCH(bool, bothPages);
    auto c = controller(1);
    auto first = page(*c);
    auto second = page(*c);
    auto property = page(*c);
    QVERIFY(first && second && property);
    first->registerAs("plugin.register.plugin", "btn");
    QVERIFY(first->waitFrames(2));
    second->registerAs("plugin.register.plugin", "btn");
    QVERIFY(second->waitFrames(2));
    property->registerAs("plugin.register.property", "btn");
    QVERIFY(property->waitFrames(1));

    c->dispatchEvent(event);
    if (!expected.isEmpty()) {
        QVERIFY(first->waitFrames(3));
        QCOMPARE(first->frames.at(2), expected);
    }
    if (bothPages)
        QVERIFY(property->waitFrames(2));
    settle();
    QCOMPARE(first->frames.size(), expected.isEmpty() ? 2 : 3);
    // Only the first plug-in page of the target, and its property page for what both show.
    QCOMPARE(second->frames.size(), 2);
    QCOMPARE(property->frames.size(), bothPages ? 2 : 1);
    if (bothPages)
        QCOMPARE(property->frames.at(1), expected);
}

// The token-and-port answer goes only to pages registered for an id the instance check accepts,
// property pages included. Unregistered pages get nothing, and pages for rejected ids keep just
// their two registration frames. Language index 2 has no code, hence the empty "language".
void TestWebPlugins::streamlabsParametersOnlyForLiveWebApps()
{
    auto c = controller(2);
    CommonSettingController::getInstance()->setStreamlabsToken("slobs-token-77", 59650);
    c->setWebAppInstanceCheck([](const QString &id) { return id == "live"; });
    auto unregistered = page(*c);
    auto dead = page(*c);
    auto live = page(*c);
    auto liveProperty = page(*c);
    QVERIFY(unregistered && dead && live && liveProperty);
    dead->registerAs("plugin.register.plugin", "gone");
    live->registerAs("plugin.register.plugin", "live");
    liveProperty->registerAs("plugin.register.property", "live");
    QVERIFY(dead->waitFrames(2) && live->waitFrames(2) && liveProperty->waitFrames(1));

    const QJsonObject ask { { "jsonrpc", "2.0" }, { "method", "plugin.get.slobs.param" } };
    for (PageClient *client : { unregistered.get(), dead.get(), live.get(), liveProperty.get() })
        client->send(ask);
    const QJsonObject answer { { "jsonrpc", "2.0" }, { "method", "plugin.set.slobs.param" },
        { "params", QJsonObject { { "token", "slobs-token-77" }, { "port", 59650 }, { "language", "" } } } };
    QVERIFY(live->waitFrames(3));
    QVERIFY(liveProperty->waitFrames(2));
    QCOMPARE(live->frames.at(2), answer);
    QCOMPARE(liveProperty->frames.at(1), answer);
    settle();
    QCOMPARE(unregistered->frames.size(), 0);
    QCOMPARE(dead->frames.size(), 2);
}

// Turns on every "orvel." category and captures all messages. The controller and its pages live
// inside the inner scope, so their shutdown logging is captured too. The checks confirm the
// relevant lines were logged while neither the page token nor the stored token value appears in
// them.
void TestWebPlugins::tokensNeverLogged()
{
    g_previousFilter = QLoggingCategory::installFilter(allOfOurs);
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    {
        auto c = controller(1);
        CommonSettingController::getInstance()->setStreamlabsToken("slobs-secret-4242", 59650);
        c->setWebAppInstanceCheck([](const QString &) { return true; });
        auto client = page(*c);
        QVERIFY(client);
        client->registerAs("plugin.register.plugin", "btn");
        client->send({ { "method", "plugin.get.slobs.param" } });
        QVERIFY(client->waitFrames(3));
        c->dispatchEvent({ { "target", "btn" },
            { "event", QJsonObject { { "type", "qrv.set.slobs.param" }, { "token", "slobs-secret-4242" } } } });
        QVERIFY(client->waitFrames(4));
        // A refused page logs its refusal, not its URL.
        PageClient refused("http://evil.example");
        QVERIFY(!refused.open(PageClient::url(c->port())));
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::installFilter(g_previousFilter);
    const QString all = g_log.join('\n');
    QVERIFY(all.contains("Set SLOBS Param"));
    QVERIFY(all.contains("refused"));
    QVERIFY(!all.contains(PluginV2Controller::pageToken()));
    QVERIFY(!all.contains("slobs-secret-4242"));
}

void TestWebPlugins::closedSocketsAreFreed()
{
    auto c = controller(1);
    QList<std::shared_ptr<PageClient>> clients;
    for (int i = 0; i < 3; ++i) {
        auto client = page(*c);
        QVERIFY(client);
        // Alternates plug-in, property, plug-in registrations; waitFrames(1) fits both, since each
        // kind's first frame is its result.
        client->registerAs(i % 2 ? "plugin.register.property" : "plugin.register.plugin", "btn");
        QVERIFY(client->waitFrames(1));
        clients << std::shared_ptr<PageClient>(std::move(client));
    }
    QCOMPARE(c->clientCount(), 3);
    for (const auto &client : qAsConst(clients))
        client->socket.close();
    // Closing the sockets must bring the controller's client count back to 0.
    QVERIFY(waitUntil([&] { return c->clientCount() == 0; }));
    // A new page at whatever address registers afresh and gets its language again.
    auto again = page(*c);
    QVERIFY(again);
    again->registerAs("plugin.register.plugin", "btn");
    QVERIFY(again->waitFrames(2));
    // The language is sent again because it goes out once per registered connection, not once per
    // id.
    QCOMPARE(again->frames.at(1).value("method").toString(), QString("plugin.set.language"));
}

// Runs web pages through the plug-in host. Instances of web-app categories get the controller's
// pluginInfo in their init data, page requests reach the named instance with version 2, and a web
// app's pass-through reaches its page. The token-and-port answer stops once the instance is
// deleted.
void TestWebPlugins::hostHandsOverToWebApps()
{
    useSettings(m_settings, 1);
    KdOrvelPluginSystem host;
    QVERIFY(host.init());
    QVector<QPointer<V2Plugin>> made;
    for (const QString &category : { kMute, kRecord, QString(KdPluginCategory::kSystemHotkey) })
        host.registerPluginClass(category, [&made](const QString &) {
            auto plugin = std::make_unique<V2Plugin>();
            made.append(plugin.get());
            return std::unique_ptr<KDPlugin>(std::move(plugin));
        });
    QJsonObject tree;
    host.queryAllPluginCategory(tree);
    QCOMPARE(tree.keys(), (QStringList { "V2", "built_in" }));
    QCOMPARE(tree.value("V2").toArray().size(), 2);

    PluginV2Controller *web = host.webPluginController();
    QVERIFY(web && web->isListening());
    QJsonObject reply;
    host.createPluginInstance({ { "category", kMute }, { "id", "m1" } }, reply);
    QCOMPARE(reply.value("id").toString(), QString("m1"));
    host.createPluginInstance({ { "category", KdPluginCategory::kSystemHotkey }, { "id", "h1" } }, reply);
    // One instance per creation: the mute web app first, then the hotkey.
    QCOMPARE(made.size(), 2);
    QCOMPARE(made.at(0)->initData.value("pluginInfo").toObject(), web->pluginInfo(kMute));
    QVERIFY(!made.at(1)->initData.contains("pluginInfo"));

    // Page requests reach the instance they name, with version 2.
    auto client = page(*web);
    QVERIFY(client);
    client->registerAs("plugin.register.plugin", "m1");
    QVERIFY(client->waitFrames(2));
    const QJsonObject style { { "jsonrpc", "2.0" }, { "method", "plugin.set.style" },
        { "params", QJsonObject { { "id", "m1" }, { "payload", QJsonObject { { "alpha", 50 } } } } } };
    client->send(style);
    // An unknown id and a request without params reach no instance.
    client->send({ { "method", "plugin.set.style" }, { "params", QJsonObject { { "id", "nobody" } } } });
    client->send({ { "method", "plugin.set.style" } });
    QVERIFY(waitUntil([&] { return made.at(0)->requests.size() == 1; }));
    settle();
    QCOMPARE(made.at(0)->requests, QVector<QJsonObject> { style });
    QCOMPARE(made.at(0)->versions, QVector<int> { 2 });
    QVERIFY(made.at(1)->requests.isEmpty());

    // What a web app passes through reaches its page; other plug-ins' pass-through goes nowhere.
    made.at(1)->passThrough({ { "target", "m1" }, { "event", QJsonObject { { "type", "qrv.kd.plugin.event.key.up" } } } });
    made.at(0)->passThrough({ { "target", "m1" }, { "event", QJsonObject { { "type", "qrv.kd.plugin.event.key.down" } } } });
    QVERIFY(client->waitFrames(3));
    settle();
    QCOMPARE(client->frames.size(), 3);
    QCOMPARE(client->frames.at(2).value("method").toString(), QString("plugin.key.down"));

    // The Streamlabs parameters go to the pages of live web apps only.
    client->send({ { "method", "plugin.get.slobs.param" } });
    QVERIFY(client->waitFrames(4));
    // After the delete, m1 is no longer a live instance, so the second request gets no answer.
    host.deletePluginInstance("m1", reply);
    client->send({ { "method", "plugin.get.slobs.param" } });
    settle();
    QCOMPARE(client->frames.size(), 4);
}

QTEST_MAIN(TestWebPlugins)
#include "tst_webplugins.moc"
