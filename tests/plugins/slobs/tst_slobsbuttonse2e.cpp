// The Streamlabs OBS buttons end to end: the profile store restores five buttons through the
// real host, each with its real controller talking to the fake Streamlabs OBS on loopback, and
// the real command hub carries their lights.
#include "SlobsViewSupport.h"

#include "FakeSlobsServer.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "pluginhost/PluginEvent.h"
#include "plugins/Streamlabs/CSLOBSController.h"
#include "plugins/Streamlabs/PluginSLOBSMixerAudio.h"
#include "plugins/Streamlabs/PluginSLOBSRecord.h"
#include "plugins/Streamlabs/PluginSLOBSScene.h"
#include "plugins/Streamlabs/PluginSLOBSSource.h"
#include "plugins/Streamlabs/PluginSLOBSStream.h"
#include "profiles/KdProfileController.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsPathProvider.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace SlobsViewTest;
using KdEmu::FakeSlobsServer;
using QrvPluginSlobs::CSLOBSController;

// Outside any namespace: the catalogues are a resource of the static library.
static void initLanguages()
{
    Q_INIT_RESOURCE(languages);
}

namespace {
// Fifteen seconds, for the waits that need the fake's round trips and reconnection; QTRY_* waits
// without an explicit timeout keep their five-second default.
const int kLong = 15000;

// One button as it is written into the profile; the payload is stored as a compact JSON string in
// the plist, not as nested keys.
struct Placed {
    QString id;
    QString category;
    QJsonObject payload;
};

// Fixture for one test: members are built in declaration order, so the temporary folder exists
// before the server and host use it, and every test makes its own so nothing carries over between
// tests.
struct EndToEnd {
    QTemporaryDir dir;
    FakeSlobsServer server;
    RemoteCommandController hub;
    KdOrvelPluginSystem host;
    std::unique_ptr<KdProfileController> store;
    // Every LED update for the App.Control task that the hub dispatched, in order, so tests can
    // check the last light sent.
    QList<QJsonObject> appControl;
    std::shared_ptr<CountingProbe> probe = std::make_shared<CountingProbe>();
    // The factory that was installed before this fixture, put back by the destructor so other
    // tests get the default controllers again.
    StreamFamilyPolicy::ControllerFactory saved;

    EndToEnd()
    {
        // The settings path must be switched before any settings are read, so the host and the
        // store only ever see the temporary folder.
        SettingsPathProvider::setCurrent(SettingsPathProvider(dir.filePath("settings")));
        server.setDataFolder(dir.path());
        // The model is loaded before listening, so the first client already finds the default
        // collections, scenes and sources.
        server.loadDefaultModel();
        CSLOBSController::setSlobsDataFolder(dir.path() + "/slobs-client");
        server.listen();
        // Shared family state and the running check are reset so state left by an earlier fixture
        // cannot leak into this one.
        QrvPluginSlobs::slobsFamilyState().reset();
        PluginSlobs::resetRunningCheckForTests();
        ProcessProbe::setInstance(probe);
        // Real controllers, pointed at the fake's port.
        saved = QrvPluginSlobs::slobsFamily().makeController;
        // Read after listen() so the lambda captures the port the fake actually bound, by value,
        // and every controller the host creates later connects there.
        const quint16 port = server.port();
        QrvPluginSlobs::slobsFamily().makeController
            = [port](QObject *parent, const QJsonObject *info) -> StreamButtonController * {
            auto *controller = new CSLOBSController(parent, info);
            controller->setSlobsPort(port);
            return controller;
        };
        hub.init();
        // No context object is passed, so the lambda lives as long as the hub does; both belong to
        // this fixture.
        QObject::connect(&hub, &RemoteCommandController::eventDidDispatch, [this](QWebSocket *, const QJsonObject &r) {
            if (r.value("task").toString() == "remote.command.update.function.key.led.App.Control")
                appControl << r;
        });
        // The host is initialised last, after the factory swap, so every button it restores is
        // built with the patched factory.
        host.init();
    }
    ~EndToEnd()
    {
        // The store goes first, so the buttons and their controllers are gone before the factory,
        // the process probe and the data folder are restored.
        store.reset();
        QrvPluginSlobs::slobsFamily().makeController = saved;
        ProcessProbe::setInstance(nullptr);
        CSLOBSController::setSlobsDataFolder(QString());
    }

    QString profileFile() const { return dir.filePath("settings/KdHotkeyProfiles.plist"); }

    // One profile holding the buttons; the store restores them through the host.
    bool start(const QList<Placed> &buttons)
    {
        // The settings folder is created up front so that the plist can be written before the
        // store exists.
        QDir().mkpath(dir.filePath("settings"));
        {
            // Kept in its own scope so this QSettings is destroyed, and its contents written to
            // disk, before the store reads the file.
            QSettings s(profileFile(), PlistSettingsFormat::format());
            s.setValue("App Info/RecentUsedHotkeyProfileId", "P");
            s.setValue("App Info/DefaultHotkeyProfileId", "P");
            s.beginGroup("ProfileGroup");
            s.beginWriteArray("ProfileArray", 1);
            s.setArrayIndex(0);
            s.setValue("profile_id", "P");
            s.setValue("title", "Streaming");
            s.setValue("type", "widgets");
            // A nested array inside profile 0: button i is placed at x = i on row 0 of page 0, so
            // with two buttons they sit at (0,0) and (1,0).
            s.beginWriteArray("plugins", buttons.size());
            for (int i = 0; i < buttons.size(); ++i) {
                s.setArrayIndex(i);
                s.setValue("id", buttons[i].id);
                s.setValue("category", buttons[i].category);
                s.setValue("type", "hotkey");
                s.setValue("slot", "widget");
                s.setValue("groupId", QString());
                s.setValue("page", 0);
                s.setValue("x", i);
                s.setValue("y", 0);
                s.setValue("payload", QJsonDocument(buttons[i].payload).toJson(QJsonDocument::Compact));
            }
            s.endArray();
            s.endArray();
            s.endGroup();
        }
        // The store restores the profile through the host, which creates each button's widget and
        // controller; the result of init() is what start() returns.
        store = std::make_unique<KdProfileController>(&host);
        return store->init();
    }
    // What the profile file holds for a button now.
    QJsonObject storedPayload(const QString &id) const
    {
        // A fresh QSettings on each call reads whatever the store has written by now. It returns
        // the first button with a matching id in any profile, or an empty object if there is none.
        QSettings s(profileFile(), PlistSettingsFormat::format());
        s.beginGroup("ProfileGroup");
        const int profiles = s.beginReadArray("ProfileArray");
        for (int i = 0; i < profiles; ++i) {
            s.setArrayIndex(i);
            const int plugins = s.beginReadArray("plugins");
            for (int j = 0; j < plugins; ++j) {
                s.setArrayIndex(j);
                if (s.value("id").toString() == id)
                    return QJsonDocument::fromJson(s.value("payload").toByteArray()).object();
            }
            s.endArray();
        }
        return {};
    }
    void trigger(const QString &id)
    {
        QJsonObject reply;
        // Sends the same event a key press would send to the button with this id; the reply is not
        // looked at.
        host.sentEvent(PluginEvent::make(id, "qrv.kd.plugin.event.app.triggered"), reply);
    }
    QWidget *face(const QString &id) { return host.queryPluginWidget(id); }
    QWidget *page(const QString &id) { return host.queryPluginPropertyWidget(id); }
    QString title(const QString &id) { return face(id)->findChild<QLabel *>("labelTitle")->text(); }
    // A button counts as usable when its background label's style sheet does not mention
    // "disable"; the face is looked up again on every call.
    bool usable(const QString &id)
    {
        return !face(id)->findChild<QLabel *>("baseBk")->styleSheet().contains("disable");
    }
    QString message(const QString &id) { return page(id)->findChild<QLabel *>("labelMessage")->text(); }

    // Whole entries of the fake's model.
    const FakeSlobsServer::Collection &collection(const QString &name) const
    {
        // Returned when no collection has the name, so callers still get a valid reference, with
        // an empty id and no scenes or sources.
        static FakeSlobsServer::Collection none;
        for (const FakeSlobsServer::Collection &c : server.collections())
            if (c.name == name)
                return *server.collection(c.id);
        return none;
    }
    // Entries have the form "name\nid"; for example, a collection named Second with id c2 becomes
    // "Second\nc2".
    QString collectionEntry(const QString &name) const { return name + "\n" + collection(name).id; }
    QString sceneEntry(const QString &collectionName, const QString &name) const
    {
        for (const FakeSlobsServer::Scene &s : collection(collectionName).scenes)
            if (s.name == name)
                return s.name + "\n" + s.id;
        return {};
    }
    // Returns an empty string when no source has the name; the helpers below then match nothing.
    QString sourceId(const QString &collectionName, const QString &name) const
    {
        for (const FakeSlobsServer::Source &s : collection(collectionName).sources)
            if (s.name == name)
                return s.id;
        return {};
    }
    // A scene item entry has three parts: the source name, the source id and the scene item id, in
    // that order.
    QString itemEntry(const QString &collectionName, const QString &sceneName, const QString &sourceName) const
    {
        const QString source = sourceId(collectionName, sourceName);
        for (const FakeSlobsServer::Scene &s : collection(collectionName).scenes)
            if (s.name == sceneName)
                for (const FakeSlobsServer::SceneItem &item : s.items)
                    if (item.sourceId == source)
                        return sourceName + "\n" + source + "\n" + item.id;
        return {};
    }
    QString audioEntry(const QString &collectionName, const QString &name) const
    {
        return name + "\n" + sourceId(collectionName, name);
    }
    // Returns false both when the item is hidden and when the scene or source cannot be found.
    bool itemVisible(const QString &collectionName, const QString &sceneName, const QString &sourceName) const
    {
        const QString source = sourceId(collectionName, sourceName);
        for (const FakeSlobsServer::Scene &s : collection(collectionName).scenes)
            if (s.name == sceneName)
                for (const FakeSlobsServer::SceneItem &item : s.items)
                    if (item.sourceId == source)
                        return item.visible;
        return false;
    }
    bool muted(const QString &collectionName, const QString &name) const
    {
        // Looked up through the fake, so the answer reflects what the controller's requests
        // changed; a missing source reads as not muted.
        const FakeSlobsServer::Source *s = server.source(collection(collectionName).id, sourceId(collectionName, name));
        return s && s->muted;
    }
    // Scans all bytes every connected client has sent, one JSON request per line. Empty lines are
    // skipped, and a line that is not JSON parses to an empty object that matches no method.
    QList<QJsonObject> linesWithMethod(const QString &method) const
    {
        QList<QJsonObject> found;
        for (int client = 0; client < server.clientCount(); ++client)
            for (const QByteArray &line : server.receivedBytes(client).split('\n'))
                if (!line.isEmpty()) {
                    const QJsonObject o = QJsonDocument::fromJson(line).object();
                    if (o.value("method").toString() == method)
                        found << o;
                }
        return found;
    }
};

// Base payload with ON/OFF titles and no images; keys in more are added or replace defaults, so
// titles({{"Title","Mute"}}) yields Title "Mute" with TitleOff still "OFF".
QJsonObject titles(const QJsonObject &more = {})
{
    QJsonObject p { { "Title", "ON" }, { "TitleOff", "OFF" }, { "ImageOnFilename", "" }, { "ImageOffFilename", "" } };
    for (auto it = more.begin(); it != more.end(); ++it)
        p.insert(it.key(), it.value());
    return p;
}
} // namespace

class TestSlobsButtonsEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The English catalogue is installed once for all tests, so the page messages compare
        // against the English strings.
        initLanguages();
        QVERIFY(m_english.load(":/languages/language_en_US.qm"));
        QCoreApplication::installTranslator(&m_english);
    }
    void recordAndScene();
    void sourceAndAudio();
    void renamedCollectionIsStored();
    void applicationGoesAndComesBack();
    void storedChoicesSurviveUnreadableFiles();

private:
    QTranslator m_english;
};

void TestSlobsButtonsEndToEnd::recordAndScene()
{
    EndToEnd e;
    // A record button with its LED in use, and a scene button whose scene lives in the collection
    // named Second, not in the default one.
    QVERIFY(e.start({ { "rec", PluginSLOBSRecord::kCategory, titles({ { "LedUsing", true } }) },
        { "scene", PluginSLOBSScene::kCategory,
            titles(
                { { "Collection", e.collectionEntry("Second") }, { "Scene", e.sceneEntry("Second", "Gaming") } }) } }));
    QTRY_VERIFY_WITH_TIMEOUT(e.usable("rec"), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(e.usable("scene"), kLong);

    e.trigger("rec");
    QTRY_VERIFY(!e.linesWithMethod("toggleRecording").isEmpty());
    // The test pins the JSON-RPC id of the first toggleRecording request at 5, so any change in
    // how many requests come before it changes this value.
    QCOMPARE(e.linesWithMethod("toggleRecording").first().value("id").toInt(), 5);
    QTRY_COMPARE(e.server.recordingStatus(), QString("recording"));
    QTRY_COMPARE(e.title("rec"), QString("ON"));
    // The last light sent for this app must be on, and it must name the SLOBS app and the RECORD
    // function.
    QTRY_VERIFY(!e.appControl.isEmpty() && e.appControl.last().value("status").toBool());
    QCOMPARE(e.appControl.last().value("appName").toString(), QString("SLOBS"));
    QCOMPARE(e.appControl.last().value("functionName").toString(), QString("RECORD"));

    // A scene of the other collection: "load" first, then the scene once the switch is done.
    QCOMPARE(e.title("scene"), QString("OFF"));
    e.trigger("scene");
    // The collection "load" request must come first; makeSceneActive is sent only after the
    // collection switch, which can take longer, hence the long wait.
    QTRY_VERIFY(!e.linesWithMethod("load").isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!e.linesWithMethod("makeSceneActive").isEmpty(), kLong);
    QTRY_COMPARE(e.server.activeCollectionId(), e.collection("Second").id);
    QTRY_COMPARE_WITH_TIMEOUT(e.title("scene"), QString("ON"), kLong);
}

void TestSlobsButtonsEndToEnd::sourceAndAudio()
{
    EndToEnd e;
    // Three buttons: a source toggle for Overlay in Live, a mute button for Mic, and a mute button
    // whose stored audio entry names a source the model does not have.
    QVERIFY(
        e.start({ { "src", PluginSLOBSSource::kCategory,
                      titles({ { "Collection", e.collectionEntry("Main") }, { "Scene", e.sceneEntry("Main", "Live") },
                          { "Source", e.itemEntry("Main", "Live", "Overlay") } }) },
            { "mic", PluginSLOBSMixerAudio::kCategory,
                titles({ { "Title", "Mute" }, { "TitleOff", "Unmute" }, { "Collection", e.collectionEntry("Main") },
                    { "Audio", e.audioEntry("Main", "Mic") } }) },
            { "gone", PluginSLOBSMixerAudio::kCategory,
                titles({ { "Collection", e.collectionEntry("Main") }, { "Audio", "Gone\nnothing" } }) } }));
    QTRY_VERIFY_WITH_TIMEOUT(e.usable("src"), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(e.usable("mic"), kLong);
    // Overlay starts visible, so one trigger must hide it and the title must move to the off side.
    QVERIFY(e.itemVisible("Main", "Live", "Overlay"));
    e.trigger("src");
    QTRY_VERIFY(!e.itemVisible("Main", "Live", "Overlay"));
    QTRY_COMPARE(e.title("src"), QString("OFF"));

    QVERIFY(!e.muted("Main", "Mic"));
    e.trigger("mic");
    QTRY_VERIFY(e.muted("Main", "Mic"));
    // The state is "heard": a muted source shows the off side.
    QTRY_COMPARE(e.title("mic"), QString("Unmute"));
    e.trigger("mic");
    QTRY_VERIFY(!e.muted("Main", "Mic"));
    QTRY_COMPARE(e.title("mic"), QString("Mute"));

    // A stored audio source the application no longer has: kept, nothing selected, the user
    // told; the page never stores a first entry it picked in its place.
    QComboBox *gone = e.page("gone")->findChildren<QComboBox *>("ComboSource").first();
    // Waiting for the list to fill proves the sources arrived before the missing selection is
    // judged.
    QTRY_VERIFY_WITH_TIMEOUT(gone->count() > 0, kLong);
    QTRY_COMPARE(e.message("gone"), QString("Invalid selection, please try again."));
    QCOMPARE(gone->currentIndex(), -1);
    // A short wait gives the page time to write any substitute choice, so the unchanged payload
    // check below means something.
    QTest::qWait(200);
    QCOMPARE(e.storedPayload("gone").value("Audio").toString(), QString("Gone\nnothing"));
}

void TestSlobsButtonsEndToEnd::renamedCollectionIsStored()
{
    EndToEnd e;
    QVERIFY(e.start({ { "scene", PluginSLOBSScene::kCategory,
        titles({ { "Collection", e.collectionEntry("Main") }, { "Scene", e.sceneEntry("Main", "Live") } }) } }));
    QTRY_VERIFY_WITH_TIMEOUT(e.usable("scene"), kLong);
    // The page holds at least two collections once the lists have loaded, so the rename happens
    // against a filled list.
    QComboBox *collections = e.page("scene")->findChildren<QComboBox *>("ComboCollection").first();
    QTRY_VERIFY_WITH_TIMEOUT(collections->count() >= 2, kLong);
    QVERIFY(e.server.renameCollection(e.collection("Main").id, "Show"));
    // A rename keeps the collection id and only changes the name part of the entry, for example
    // "Main\nc1" becomes "Show\nc1".
    const QString renamed = "Show\n" + e.collection("Show").id;
    QTRY_COMPARE_WITH_TIMEOUT(e.storedPayload("scene").value("Collection").toString(), renamed, kLong);
    QTRY_COMPARE_WITH_TIMEOUT(collections->currentText(), QString("Show"), kLong);
}

void TestSlobsButtonsEndToEnd::applicationGoesAndComesBack()
{
    EndToEnd e;
    QVERIFY(e.start({ { "rec", PluginSLOBSRecord::kCategory, titles({ { "LedUsing", true } }) },
        { "scene", PluginSLOBSScene::kCategory,
            titles({ { "Collection", e.collectionEntry("Main") }, { "Scene", e.sceneEntry("Main", "Live") } }) } }));
    QTRY_VERIFY_WITH_TIMEOUT(e.usable("rec") && e.usable("scene"), kLong);
    QTRY_COMPARE_WITH_TIMEOUT(e.title("scene"), QString("ON"), kLong); // "Live" is current
    // Closing the listener and dropping the clients makes the fake look like an application that
    // has quit, so the controllers lose their connection.
    e.server.stopListening();
    e.server.dropClients();
    QTRY_VERIFY_WITH_TIMEOUT(!e.usable("rec") && !e.usable("scene"), kLong);
    QTRY_COMPARE(e.message("scene"), QString("Launch Streamlabs OBS "));
    QComboBox *collections = e.page("scene")->findChildren<QComboBox *>("ComboCollection").first();
    // The list is emptied by hand, so its refill after reconnecting shows the controllers asked
    // for the lists again.
    collections->clear();
    QVERIFY(e.server.listenAgain());
    QTRY_VERIFY_WITH_TIMEOUT(e.usable("rec") && e.usable("scene"), kLong);
    QTRY_COMPARE_WITH_TIMEOUT(e.title("scene"), QString("ON"), kLong);
    QTRY_COMPARE(e.message("scene"), QString());
    // The lists were asked again.
    QTRY_VERIFY_WITH_TIMEOUT(collections->count() >= 2, kLong);
}

void TestSlobsButtonsEndToEnd::storedChoicesSurviveUnreadableFiles()
{
    EndToEnd e;
    // Streamlabs OBS runs, but its scene-collection files are not where this user can read.
    CSLOBSController::setSlobsDataFolder(e.dir.path() + "/elsewhere");
    const QJsonObject sceneNames { { "Collection", e.collectionEntry("Main") },
        { "Scene", e.sceneEntry("Main", "Live") } };
    const QJsonObject sourceNames { { "Collection", e.collectionEntry("Main") },
        { "Scene", e.sceneEntry("Main", "Live") }, { "Source", e.itemEntry("Main", "Live", "Overlay") } };
    const QJsonObject audioNames { { "Collection", e.collectionEntry("Main") },
        { "Audio", e.audioEntry("Main", "Mic") } };
    QVERIFY(e.start({ { "scene", PluginSLOBSScene::kCategory, titles(sceneNames) },
        { "src", PluginSLOBSSource::kCategory, titles(sourceNames) },
        { "mic", PluginSLOBSMixerAudio::kCategory, titles(audioNames) } }));
    for (const char *id : { "scene", "src", "mic" })
        QTRY_VERIFY_WITH_TIMEOUT(e.usable(id), kLong);
    // The pages say why their lists are empty instead of calling the choices invalid.
    const QString unreadable = StreamButtonView::listsUnreadableText();
    for (const char *id : { "scene", "src", "mic" }) {
        QComboBox *collections = e.page(id)->findChildren<QComboBox *>("ComboCollection").first();
        QTRY_VERIFY_WITH_TIMEOUT(collections->count() >= 2, kLong);
        QTRY_COMPARE_WITH_TIMEOUT(e.message(id), unreadable, kLong);
    }
    // A pause so that any write-back triggered by the empty lists would have reached the file
    // before each stored key is compared with what was written.
    QTest::qWait(300);
    const QList<QPair<QString, QJsonObject>> buttons { { "scene", sceneNames }, { "src", sourceNames },
        { "mic", audioNames } };
    for (const auto &button : buttons)
        for (auto it = button.second.begin(); it != button.second.end(); ++it)
            QCOMPARE(e.storedPayload(button.first).value(it.key()).toString(), it.value().toString());

    // The keys still act on their own items.
    e.trigger("scene");
    QTRY_VERIFY_WITH_TIMEOUT(!e.linesWithMethod("makeSceneActive").isEmpty(), kLong);
    // The first argument of makeSceneActive must be the id part of the stored scene entry, the
    // text after its newline.
    QCOMPARE(e.linesWithMethod("makeSceneActive").last().value("params").toObject().value("args").toArray().first()
                 .toString(),
        sceneNames.value("Scene").toString().section('\n', 1, 1));
    QVERIFY(e.itemVisible("Main", "Live", "Overlay"));
    e.trigger("src");
    QTRY_VERIFY_WITH_TIMEOUT(!e.itemVisible("Main", "Live", "Overlay"), kLong);
    QVERIFY(!e.muted("Main", "Mic"));
    e.trigger("mic");
    QTRY_VERIFY_WITH_TIMEOUT(e.muted("Main", "Mic"), kLong);
}

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because this
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSlobsButtonsEndToEnd)
#include "tst_slobsbuttonse2e.moc"
