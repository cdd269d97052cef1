#include "WebAppTestSupport.h"

#include "FakeSlobsServer.h"

#include "../../PageScript.h"
#include "../../core/LogCapture.h"
#include "device/FixedPortNotice.h"

#include "pluginhost/KdOrvelPluginSystem.h"
#include "pluginhost/PluginEvent.h"
#include "pluginhost/PluginV2Controller.h"
#include "pluginhost/WebPluginScheme.h"
#include "plugins/container/PluginContainer.h"
#include "plugins/container/WidgetContainerIcon.h"
#include "plugins/container/WidgetContainerProperty.h"
#include "plugins/feeds/ChatboxSessionManager.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace WebAppTest;

namespace {
const QString kRecord = QStringLiteral("com.quorvex.slobs.webapp.record");
const QString kScene = QStringLiteral("com.quorvex.slobs.webapp.scene");

// Before the application object: the web engine learns our page scheme.
const bool g_scheme = (WebPluginScheme::registerScheme(), true);

// The page script every web app defines, reduced to what the test follows: it registers,
// keeps every frame, asks for its settings once registered and turns a key press into state 1.
const char kPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><script>
window.received = [];
function connectOrvelSocket(port, id, method, token) {
    var socket = new WebSocket('ws://127.0.0.1:' + port + '/?token=' + encodeURIComponent(token));
    socket.onopen = function () {
        socket.send(JSON.stringify({ jsonrpc: '2.0', method: method, params: { id: id }, id: 7 }));
    };
    socket.onmessage = function (e) {
        var m = JSON.parse(e.data);
        window.received.push(m);
        if (m.result === 'plugin.register.plugin')
            socket.send(JSON.stringify({ jsonrpc: '2.0', method: 'plugin.get.settings', params: { id: id } }));
        if (m.method === 'plugin.key.down')
            socket.send(JSON.stringify({ jsonrpc: '2.0', method: 'plugin.set.states',
                params: { id: id, payload: { state: 1 } } }));
    };
}
</script></head><body style="background:#1e1e1e"></body></html>
)";

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// What a page script holds now (its frames as JSON text), read through the page itself.
QJsonArray framesOf(QWebEngineView *view)
{
    const auto text = pageScriptAnswer(view->page(), QStringLiteral("JSON.stringify(window.received || [])"), 30000);
    return QJsonDocument::fromJson(text.value_or(QVariant()).toString().toUtf8()).array();
}

QVariant evaluate(QWebEngineView *view, const QString &script)
{
    return pageScriptAnswer(view->page(), script, 30000).value_or(QVariant());
}

// Copies a shipped web app (its pages, the shared script and pictures) into a plug-ins folder.
bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    int copied = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            return false;
        ++copied;
    }
    return copied > 0;
}

// The pages' views go later (deferred twice: the face, then its view), and must be gone
// before the web engine's profile is, at the program's end.
int views()
{
    int count = 0;
    for (QWidget *widget : QApplication::allWidgets())
        count += qobject_cast<QWebEngineView *>(widget) != nullptr;
    return count;
}

bool hasFrame(const QJsonArray &frames, const QString &key, const QString &value)
{
    for (const QJsonValue &f : frames)
        if (f.toObject().value(key).toString() == value)
            return true;
    return false;
}
} // namespace

class TestWebAppEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesRegisterAndRequestsComeBack();
    void pagesWaitWhileAnotherProgramHoldsThePort();
    void sceneWebAppSwitchesTheSceneOnStreamlabs();
    void pageThatAsksBeforeItsButtonIsMadeGetsTheToken();
    void settingsPageShowsTheStoredChoice_data();
    void settingsPageShowsTheStoredChoice();
    void requestStreamlabsRefusesIsLogged();
    void pageErrorsReachTheLogBounded();

private:
    void whileTaken(KdOrvelPluginSystem &host, QTcpServer &squatter, const int &offered, quint16 port);
    void sceneKeyActs(KdOrvelPluginSystem &host, KdEmu::FakeSlobsServer &slobs, const QString &live, const QString &brb,
        const int &sceneReads);

private:
    QTemporaryDir m_dir;
};

void TestWebAppEndToEnd::initTestCase()
{
    QVERIFY(g_scheme);
    QVERIFY(m_dir.isValid());
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.path() + "/settings"));
    CommonSettingController::getInstance()->createCommonSettingsFile();
    CommonSettingController::getInstance()->setLanguage(1);
    ChatboxSessionManager::setDefaultPort(0);
    PluginV2Controller::setDefaultPort(0);
    const QString root = m_dir.path() + "/Plugins";
    PluginV2Controller::setPluginsFolder(root);
    QVERIFY(
        writeFile(root + "/slobs/en.json", R"({"Group":"com.quorvex.webapps","Name":"Streamlabs","Icons":["g.png"]})"));
    const QString folder = root + "/slobs/record";
    QJsonObject manifest = pluginInfo(kRecord, "x");
    manifest.insert("CodePath", "index.html");
    manifest.insert("PropertyInspectorPath", "pi/property.html");
    manifest.insert("States",
        QJsonArray {
            QJsonObject { { "Id", 0 }, { "Image", "off.png" } }, QJsonObject { { "Id", 1 }, { "Image", "on.png" } } });
    QVERIFY(writeFile(folder + "/en.json", QJsonDocument(manifest).toJson()));
    QVERIFY(writeFile(folder + "/index.html", kPage));
    QVERIFY(writeFile(folder + "/pi/property.html", kPage));
    writePictures(folder);
    // The scene web app as it ships, beside the build's program.
    QVERIFY(copyFolder(QCoreApplication::applicationDirPath() + "/../Resources/Plugins/com.quorvex.slobs.webapp/scene",
        root + "/slobs/scene"));
}

void TestWebAppEndToEnd::pagesRegisterAndRequestsComeBack()
{
    FakeHub hub;
    QVERIFY(hub.listen());
    KdOrvelPluginSystem host;
    QVERIFY(host.init());
    QList<QJsonObject> saved;
    connect(&host, &KdInterfacePluginSystem::eventSent, this, [&](const QJsonObject &e) { saved.append(e); });

    QJsonObject reply;
    host.createPluginInstance({ { "category", kRecord }, { "id", "w1" },
                                  { "payload",
                                      QJsonObject { { "payload", QJsonObject { { "scene", "Main" } } },
                                          { "title", QJsonArray { "Idle", "Live" } }, { "last_state", 0 },
                                          { "states",
                                              QJsonArray { QJsonObject { { "Id", 0 }, { "Image", "gone.png" } },
                                                  QJsonObject { { "Id", 1 }, { "Image", "gone.png" } } } } } } },
        reply);
    QCOMPARE(reply, QJsonObject({ { "id", "w1" } }));
    auto *face = qobject_cast<WidgetContainerIcon *>(host.queryPluginWidget("w1"));
    auto *page = qobject_cast<WidgetContainerProperty *>(host.queryPluginPropertyWidget("w1"));
    QVERIFY(face && page);
    QVERIFY(waitUntil([&] { return face->view()->url().scheme() == "orvel"; }, 10000));

    // The key page registers after its load, asks for its settings, and the container's
    // answer comes back to it as a notification through the server.
    QJsonArray keyFrames;
    QVERIFY(waitUntil(
        [&] {
            keyFrames = framesOf(face->view());
            return hasFrame(keyFrames, "method", "plugin.did.receive.settings");
        },
        20000));
    QVERIFY(face->pageCalls() >= 1);
    QCOMPARE(keyFrames.at(0).toObject(),
        QJsonObject({ { "jsonrpc", "2.0" }, { "result", "plugin.register.plugin" }, { "id", 0 } }));
    QCOMPARE(keyFrames.at(1).toObject().value("params").toObject().value("language").toString(), QString("en_us"));
    for (const QJsonValue &f : keyFrames)
        if (f.toObject().value("method").toString() == "plugin.did.receive.settings")
            QCOMPARE(f.toObject().value("params").toObject(),
                QJsonObject({ { "id", "w1" }, { "payload", QJsonObject { { "scene", "Main" } } } }));

    // The property page registers as the property page of the same instance.
    QVERIFY(waitUntil([&] { return hasFrame(framesOf(page->view()), "result", "plugin.register.property"); }, 20000));
    // Its view then fills the area beside the preview.
    QVERIFY(waitUntil([&] { return page->view()->size() == QSize(381, 144); }));

    // The views share one off-the-record profile; pages stay on their own origin and open no windows.
    QVERIFY(WebPluginScheme::profile()->isOffTheRecord());
    QCOMPARE(face->view()->page()->profile(), WebPluginScheme::profile());
    evaluate(face->view(),
        "window.popup = window.open('orvel://" + WebPluginScheme::hostFor(kRecord) + "/index.html'); true");
    settle(300);
    QCOMPARE(evaluate(face->view(), "window.popup === null || window.popup.closed"), QVariant(true));
    evaluate(face->view(), "location.href = 'http://127.0.0.1:9/elsewhere.html'; true");
    evaluate(face->view(), "location.href = 'orvel://com.quorvex.elsewhere/index.html'; true");
    settle(500);
    QCOMPARE(face->view()->url().host(), WebPluginScheme::hostFor(kRecord));
    QVERIFY(!framesOf(face->view()).isEmpty()); // the same document, not a new one

    // A key press from the console: host -> container -> server -> page, and the page's
    // state request back: page -> server -> host -> container.
    host.sentEvent(PluginEvent::make("w1", "qrv.kd.plugin.event.key.down"), reply);
    QVERIFY(waitUntil([&] { return face->titleText() == "Live"; }, 10000));
    QCOMPARE(face->iconFile(), m_dir.path() + "/Plugins/slobs/record/on.png");
    QCOMPARE(saved.last().value("event").toObject().value("payload").toObject().value("last_state").toInt(), 1);

    // Destroying the button closes its pages' sockets.
    host.deletePluginInstance("w1", reply);
    QVERIFY(waitUntil([&] { return host.webPluginController()->clientCount() == 0; }, 10000));
}

void TestWebAppEndToEnd::pagesWaitWhileAnotherProgramHoldsThePort()
{
    // Another program listens on the server's fixed port (our own, for this test) before
    // start-up, and keeps every connection it is offered.
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
    int offered = 0;
    connect(&squatter, &QTcpServer::newConnection, this, [&] {
        while (squatter.hasPendingConnections()) {
            squatter.nextPendingConnection();
            ++offered;
        }
    });
    const quint16 port = squatter.serverPort();
    PluginV2Controller::setDefaultPort(port);
    PluginV2Controller::setListenRetryInterval(50);
    FakeHub hub;
    QVERIFY(hub.listen());
    {
        KdOrvelPluginSystem host;
        QVERIFY(host.init());
        PluginV2Controller::setDefaultPort(0);
        whileTaken(host, squatter, offered, port);
    }
    QVERIFY(waitUntil([&] { return views() == 0; }, 10000));
}

void TestWebAppEndToEnd::whileTaken(KdOrvelPluginSystem &host, QTcpServer &squatter, const int &offered, quint16 port)
{
    QVERIFY(!host.webPluginController()->isListening());
    QVERIFY(FixedPortNotice::getInstance()->takenPorts().contains(port));

    QJsonObject reply;
    host.createPluginInstance({ { "category", kRecord }, { "id", "w2" } }, reply);
    QCOMPARE(reply, QJsonObject({ { "id", "w2" } }));
    auto *face = qobject_cast<WidgetContainerIcon *>(host.queryPluginWidget("w2"));
    auto *page = qobject_cast<WidgetContainerProperty *>(host.queryPluginPropertyWidget("w2"));
    QVERIFY(face && page);
    QVERIFY(waitUntil([&] { return face->view()->url().scheme() == "orvel"; }, 10000));
    QVERIFY(waitUntil([&] { return evaluate(face->view(), "typeof connectOrvelSocket") == "function"; }, 10000));
    QVERIFY(waitUntil([&] { return evaluate(page->view(), "typeof connectOrvelSocket") == "function"; }, 10000));
    settle(300);
    // Neither page was sent anywhere: the other program saw nothing of them.
    QCOMPARE(face->pageCalls(), 0);
    QCOMPARE(page->pageCalls(), 0);
    QCOMPARE(offered, 0);

    // The port comes free: our server takes it and the loaded pages connect to it.
    squatter.close();
    QVERIFY(waitUntil([&] { return host.webPluginController()->isListening(); }, 5000));
    PluginV2Controller::setListenRetryInterval(PluginV2Controller::kDefaultListenRetryMs);
    QCOMPARE(host.webPluginController()->port(), port);
    QVERIFY(waitUntil([&] { return hasFrame(framesOf(face->view()), "result", "plugin.register.plugin"); }, 20000));
    QVERIFY(waitUntil([&] { return hasFrame(framesOf(page->view()), "result", "plugin.register.property"); }, 20000));
    QCOMPARE(face->pageCalls(), 1);
    QCOMPARE(offered, 0);
    host.deletePluginInstance("w2", reply);
}

void TestWebAppEndToEnd::sceneWebAppSwitchesTheSceneOnStreamlabs()
{
    // Streamlabs as the web apps reach it: WebSocket, after "auth" with the stored token.
    KdEmu::FakeSlobsServer slobs;
    slobs.loadDefaultModel();
    slobs.setToken("web-app-token");
    QVERIFY(slobs.listenWebSocket());
    CommonSettingController::getInstance()->setStreamlabsToken("web-app-token", slobs.webSocketPort());
    const QString collection = slobs.activeCollectionId();
    QString live, brb;
    for (const auto &scene : slobs.collection(collection)->scenes)
        (scene.name == "Live" ? live : brb) = scene.id;
    QCOMPARE(slobs.collection(collection)->activeSceneId, live);
    int sceneReads = 0;
    connect(&slobs, &KdEmu::FakeSlobsServer::requestReceived, this,
        [&](const QJsonObject &r) { sceneReads += r.value("method").toString() == "activeSceneId"; });

    FakeHub hub;
    QVERIFY(hub.listen());
    {
        KdOrvelPluginSystem host;
        QVERIFY(host.init());
        sceneKeyActs(host, slobs, live, brb, sceneReads);
    }
    QVERIFY(waitUntil([&] { return views() == 0; }, 10000));
}

void TestWebAppEndToEnd::sceneKeyActs(KdOrvelPluginSystem &host, KdEmu::FakeSlobsServer &slobs, const QString &live,
    const QString &brb, const int &sceneReads)
{
    const QString collection = slobs.activeCollectionId();
    QList<QJsonObject> saved;
    connect(&host, &KdInterfacePluginSystem::eventSent, this, [&](const QJsonObject &e) { saved.append(e); });
    QJsonObject reply;
    host.createPluginInstance({ { "category", kScene }, { "id", "s1" } }, reply);
    auto *face = qobject_cast<WidgetContainerIcon *>(host.queryPluginWidget("s1"));
    auto *page = qobject_cast<WidgetContainerProperty *>(host.queryPluginPropertyWidget("s1"));
    QVERIFY(face && page);

    // The settings page lists Streamlabs' scenes; the user picks one and it is stored.
    const QString options
        = "Array.from(document.getElementById('choice').options).map(function (o) { return o.textContent; }).join('|')";
    QVERIFY(waitUntil([&] { return evaluate(page->view(), options) == "Live|Be Right Back"; }, 20000));
    QVERIFY(waitUntil([&] { return sceneReads >= 1; }, 20000)); // the key page is connected too
    const int readsBefore = sceneReads;
    evaluate(page->view(),
        "var s = document.getElementById('choice'); s.value = '" + brb
            + "'; s.dispatchEvent(new Event('change')); true");
    QVERIFY(waitUntil(
        [&] {
            return !saved.isEmpty()
                && saved.last().value("event").toObject().value("payload").toObject().value("payload").toObject()
                == QJsonObject({ { "sceneId", brb }, { "choiceName", "Be Right Back" } });
        },
        10000));
    QVERIFY(waitUntil([&] { return sceneReads > readsBefore; }, 10000)); // the key page has the choice
    QVERIFY(face->iconFile().endsWith("key_off.png"));

    // A press of the key switches Streamlabs to that scene, and the key lights up with it.
    host.sentEvent(PluginEvent::make("s1", "qrv.kd.plugin.event.app.triggered"), reply);
    QVERIFY(waitUntil([&] { return slobs.collection(collection)->activeSceneId == brb; }, 10000));
    QVERIFY(waitUntil([&] { return face->iconFile().endsWith("key_on.png"); }, 10000));

    // Switched back on Streamlabs' side, the key follows.
    slobs.switchScene(collection, live);
    QVERIFY(waitUntil([&] { return face->iconFile().endsWith("key_off.png"); }, 10000));
    host.deletePluginInstance("s1", reply);
}

void TestWebAppEndToEnd::pageThatAsksBeforeItsButtonIsMadeGetsTheToken()
{
    KdEmu::FakeSlobsServer slobs;
    slobs.loadDefaultModel();
    slobs.setToken("early-page-token");
    QVERIFY(slobs.listenWebSocket());
    CommonSettingController::getInstance()->setStreamlabsToken("early-page-token", slobs.webSocketPort());
    QStringList tokens;
    connect(&slobs, &KdEmu::FakeSlobsServer::requestReceived, this, [&](const QJsonObject &r) {
        if (r.value("method").toString() == "auth")
            tokens << r.value("params").toObject().value("args").toArray().at(0).toString();
    });
    FakeHub hub;
    QVERIFY(hub.listen());
    LogCapture log(LogCapture::Everything);
    {
        KdOrvelPluginSystem host;
        QVERIFY(host.init());
        // The button is still being made (its start waits for a slow keyring) while its pages
        // load and ask for the Streamlabs parameters.
        bool made = false;
        host.webPluginController()->setWebAppInstanceCheck([&made](const QString &) { return made; });
        QJsonObject reply;
        host.createPluginInstance({ { "category", kScene }, { "id", "s2" } }, reply);
        QVERIFY(waitUntil([&] { return !log.lines().filter("wait until the button is made").isEmpty(); }, 20000));
        QVERIFY(tokens.isEmpty());
        made = true;
        host.webPluginController()->webAppIsLive("s2");
        QVERIFY(waitUntil([&] { return tokens.contains("early-page-token"); }, 10000));
        host.deletePluginInstance("s2", reply);
    }
    QVERIFY(waitUntil([&] { return views() == 0; }, 10000));
}

void TestWebAppEndToEnd::settingsPageShowsTheStoredChoice_data()
{
    // How Streamlabs lists its scenes to a settings page opened after a restart: "later" (its
    // token comes from the keyring after the page asked), "never" (no token), "at once".
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("storedScene"); // a scene name of the demo model, or an id it lacks
    QTest::addColumn<QString>("storedName"); // the name kept with the choice ("" for none)
    QTest::addColumn<QString>("before"); // what the page shows before the list ("<id>": the stored id)
    QTest::addColumn<QString>("after"); // ... and once it came: "<text>|<disabled>"
    QTest::newRow("list comes later") << "later"
                                      << "Be Right Back"
                                      << "Be Right Back"
                                      << "Be Right Back"
                                      << "Be Right Back|false";
    QTest::newRow("list never comes") << "never"
                                      << "Be Right Back"
                                      << "Be Right Back"
                                      << "Be Right Back"
                                      << "Be Right Back|false";
    QTest::newRow("list at once") << "at once"
                                  << "Be Right Back"
                                  << "Be Right Back"
                                  << ""
                                  << "Be Right Back|false";
    QTest::newRow("list without the choice") << "at once"
                                             << "gone-scene"
                                             << "Old Scene"
                                             << ""
                                             << "Old Scene LAB_WEBAPP_CHOICE_MISSING|true";
    // A new key: nothing chosen, nothing marked missing, once Streamlabs has listed its scenes.
    QTest::newRow("new key, nothing chosen") << "at once"
                                             << ""
                                             << ""
                                             << ""
                                             << "";
    // A choice stored before names were kept with it: its id until the list names it.
    QTest::newRow("choice kept without its name") << "later"
                                                  << "Be Right Back"
                                                  << ""
                                                  << "<id>"
                                                  << "Be Right Back|false";
}

void TestWebAppEndToEnd::settingsPageShowsTheStoredChoice()
{
    QFETCH(QString, list);
    QFETCH(QString, storedScene);
    QFETCH(QString, storedName);
    QFETCH(QString, before);
    QFETCH(QString, after);
    KdEmu::FakeSlobsServer slobs;
    slobs.loadDefaultModel();
    slobs.setToken("choice-token");
    QVERIFY(slobs.listenWebSocket());
    const QString collection = slobs.activeCollectionId();
    QString storedId = storedScene;
    for (const auto &scene : slobs.collection(collection)->scenes)
        if (scene.name == storedScene)
            storedId = scene.id;
    // Read at the page's registration: what the keyring has given so far.
    CommonSettingController::getInstance()->setStreamlabsToken(
        list == "at once" ? "choice-token" : "", list == "at once" ? slobs.webSocketPort() : -1);
    FakeHub hub;
    QVERIFY(hub.listen());
    {
        KdOrvelPluginSystem host;
        QVERIFY(host.init());
        QJsonObject stored { { "sceneId", storedId } };
        if (!storedName.isEmpty())
            stored.insert("choiceName", storedName);
        QJsonObject reply;
        host.createPluginInstance(
            { { "category", kScene }, { "id", "s3" }, { "payload", QJsonObject { { "payload", stored } } } }, reply);
        auto *page = qobject_cast<WidgetContainerProperty *>(host.queryPluginPropertyWidget("s3"));
        QVERIFY(page);
        const QString shown
            = "(function () { var s = document.getElementById('choice'); var o = s.options[s.selectedIndex];"
              " return o ? o.textContent + '|' + o.disabled : ''; })()";
        const QString listed = "document.getElementById('choice').options.length";
        if (list != "at once") {
            // The stored choice alone, before Streamlabs has listed anything.
            if (before == "<id>")
                before = storedId;
            QVERIFY2(waitUntil([&] { return evaluate(page->view(), shown) == before + "|false"; }, 20000),
                qPrintable(evaluate(page->view(), shown).toString()));
            QCOMPARE(evaluate(page->view(), listed).toInt(), 1);
        }
        if (list == "later") {
            // The keyring answers: the hub tells the button the token.
            CommonSettingController::getInstance()->setStreamlabsToken("choice-token", slobs.webSocketPort());
            QVERIFY(waitUntil([&] { return !hub.sockets.empty(); }, 10000));
            hub.push({ { "task", "remote.command.update.streamlabs.token" },
                { "params", QJsonObject { { "token", "choice-token" }, { "port", int(slobs.webSocketPort()) } } } });
        }
        if (list != "never") {
            // Streamlabs' scenes are all there, and the choice among them when it is one of them.
            const int count = after.endsWith("|true") ? 3 : 2;
            QVERIFY2(waitUntil([&] { return evaluate(page->view(), listed).toInt() == count; }, 20000),
                qPrintable(evaluate(page->view(), listed).toString()));
            QCOMPARE(evaluate(page->view(), shown).toString(), after);
        } else {
            QCOMPARE(evaluate(page->view(), shown).toString(), after);
        }
        host.deletePluginInstance("s3", reply);
    }
    CommonSettingController::getInstance()->setStreamlabsToken("", -1);
    QVERIFY(waitUntil([&] { return views() == 0; }, 10000));
}

// A press Streamlabs refuses is said in the log: the request and Streamlabs' words, never the token.
void TestWebAppEndToEnd::requestStreamlabsRefusesIsLogged()
{
    KdEmu::FakeSlobsServer slobs;
    slobs.loadDefaultModel();
    slobs.setToken("refused-press-token");
    QVERIFY(slobs.listenWebSocket());
    CommonSettingController::getInstance()->setStreamlabsToken("refused-press-token", slobs.webSocketPort());
    const QString collection = slobs.activeCollectionId();
    QString live, brb;
    for (const auto &scene : slobs.collection(collection)->scenes)
        (scene.name == "Live" ? live : brb) = scene.id;
    int sceneReads = 0;
    connect(&slobs, &KdEmu::FakeSlobsServer::requestReceived, this,
        [&](const QJsonObject &r) { sceneReads += r.value("method").toString() == "activeSceneId"; });
    FakeHub hub;
    QVERIFY(hub.listen());
    LogCapture log(LogCapture::Everything);
    {
        KdOrvelPluginSystem host;
        QVERIFY(host.init());
        QJsonObject reply;
        host.createPluginInstance(
            { { "category", kScene }, { "id", "s4" },
                { "payload",
                    QJsonObject {
                        { "payload", QJsonObject { { "sceneId", brb }, { "choiceName", "Be Right Back" } } } } } },
            reply);
        // Both pages are connected: the key page has read the active scene, the settings page too.
        QVERIFY(waitUntil([&] { return sceneReads >= 1 && slobs.clientCount() >= 2; }, 20000));
        settle(300);
        slobs.setBusyAnswers(1);
        host.sentEvent(PluginEvent::make("s4", "qrv.kd.plugin.event.app.triggered"), reply);
        const QString said = "Streamlabs refused makeSceneActive on ScenesService: API server is busy";
        QVERIFY2(waitUntil([&] { return !log.lines(QtInfoMsg).filter(said).isEmpty(); }, 10000),
            qPrintable(log.lines().filter("WebPluginPage").join('\n')));
        QCOMPARE(slobs.collection(collection)->activeSceneId, live);
        QVERIFY(log.lines().filter("refused-press-token").isEmpty());
        host.deletePluginInstance("s4", reply);
    }
    CommonSettingController::getInstance()->setStreamlabsToken("", -1);
    QVERIFY(waitUntil([&] { return views() == 0; }, 10000));
}

// A page's console errors reach the log's default filter, each an excerpt on one line, and a
// page that keeps erring is heard a few times only; its other console lines stay debug lines.
void TestWebAppEndToEnd::pageErrorsReachTheLogBounded()
{
    class ConsolePage : public WebPluginPage {
    public:
        void say(JavaScriptConsoleMessageLevel level, const QString &text)
        {
            javaScriptConsoleMessage(level, text, 7, "orvel://com.quorvex.slobs.webapp.mute/webapp.js");
        }
    };
    LogCapture log(LogCapture::Everything);
    ConsolePage page;
    page.say(QWebEnginePage::InfoMessageLevel, "just chatter");
    page.say(QWebEnginePage::ErrorMessageLevel, "first\nsecond " + QString(1000, 'x'));
    for (int i = 0; i < 30; ++i)
        page.say(QWebEnginePage::ErrorMessageLevel, "again");
    const QStringList said = log.lines(QtInfoMsg).filter("[WebPluginPage]");
    QCOMPARE(said.size(), 10);
    QVERIFY2(said.first().contains("webapp.js 7 first second xxx"), qPrintable(said.first()));
    QVERIFY(!said.first().contains('\n'));
    QVERIFY(said.first().size() < 400);
    QVERIFY(log.lines(QtInfoMsg).filter("just chatter").isEmpty());
}

QTEST_MAIN(TestWebAppEndToEnd)
#include "tst_webappe2e.moc"
