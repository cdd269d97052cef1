// The OBS Studio buttons end to end: the real host and plug-ins, the real controller and its
// connection, the fake obs-websocket 4.x server and the real command hub.
#include "ObsTestSupport.h"
#include "ObsViewSupport.h"

#include "../../core/LogCapture.h"
#include "../../ui/LanguageFont.h"
#include "../../ui/RawKeyScan.h"

#include "hub/RemoteCommandController.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "pluginhost/PluginEvent.h"
#include "plugins/OBS/PluginOBSMixerAudio.h"
#include "plugins/OBS/PluginOBSRecord.h"
#include "plugins/OBS/PluginOBSScenes.h"
#include "plugins/OBS/PluginOBSSource.h"
#include "plugins/OBS/PluginOBSStream.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QWebSocket>

using ObsViewTest::NoProcesses;
using ObsViewTest::PluginObsStudio;

namespace {
// The settings store on a folder of the test's own, with an in-memory keyring: what the
// application answers the keys' question with.
struct StoredSettings {
    // The settings and data folders live under this temporary directory, which is removed when the
    // struct is destroyed; it is declared first so its paths exist before the constructor body
    // uses them.
    QTemporaryDir dir;
    // The order matters: the path provider and the in-memory secret store are installed before the
    // common settings controller is initialised, so it reads a fresh, empty store in the test's
    // own folder rather than any real one.
    StoredSettings()
    {
        SettingsPathProvider::setCurrent(SettingsPathProvider(dir.filePath("settings"), dir.filePath("data")));
        SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
        CommonSettingController::getInstance()->init();
    }
};

// Members are built in declaration order (fake server, hub, plug-in host) and destroyed in
// reverse, so the plug-ins go first, then the hub, then the fake server; each test makes its own
// instance.
struct EndToEnd {
    ObsTest::ObsFixture obs;
    RemoteCommandController hub;
    KdOrvelPluginSystem host;
    QString password; // what the application answers for OBS's password
    bool passwordFinal = true; // false: what memory held while the keyring had not answered
    // When set, the answer is the store's (its port -1 when it holds no entry) instead.
    std::unique_ptr<StoredSettings> settings;
    // Every App.Control light request the hub dispatched, in arrival order; tests read the newest
    // one with last().
    QList<QJsonObject> appControl;
    QMap<QString, QList<int>> levels; // light levels sent, by instance id
    QList<QJsonObject> stores; // payloads the buttons asked the profile store to keep
    // The process probe the plug-ins consult for a running OBS Studio; it lists "obs" by default,
    // and a test clears the list to act as if OBS Studio had not been started.
    std::shared_ptr<NoProcesses> probe = std::make_shared<NoProcesses>();

    // Shared family state and the cached running check are reset first, so that nothing left by an
    // earlier test reaches this one. The hub is initialised and its dispatch signal connected
    // before the host starts, so requests sent while the plug-ins start up are already recorded.
    EndToEnd()
    {
        QrvPluginObsStudio::obsFamilyState().reset();
        PluginObsStudio::resetRunningCheckForTests();
        probe->running = QStringList { "obs" };
        ProcessProbe::setInstance(probe);
        hub.init();
        QObject::connect(
            &hub, &RemoteCommandController::eventDidDispatch, [this](QWebSocket *, const QJsonObject &request) {
                const QString task = request.value("task").toString();
                if (task == "remote.command.request.obs.websockets.info")
                    pushInfo();
                if (task == "remote.command.update.function.key.led.App.Control")
                    appControl << request;
                if (task == "remote.command.update.function.key.led.level")
                    levels[request.value("sender").toString()] << request.value("level").toInt();
            });
        host.init();
        // Keeps the payload of each set.settings event: what a button asked the profile store to
        // save.
        QObject::connect(&host, &KdInterfacePluginSystem::eventSent, [this](const QJsonObject &e) {
            const QJsonObject event = e.value("event").toObject();
            if (event.value("type").toString() == "qrv.kd.plugin.event.set.settings")
                stores << event.value("payload").toObject();
        });
    }
    // Uninstalls the probe this fixture installed, so nothing after the test consults it.
    ~EndToEnd() { ProcessProbe::setInstance(nullptr); }
    // Without a settings store, it answers with the fake server's port, the password field and
    // passwordFinal as given. With a store, it answers with the port and password read back from
    // the store, and reports the password as final only when the secret store knows an entry for
    // it.
    void pushInfo()
    {
        if (!settings) {
            hub.sendObsWebSocketsInfo(int(obs.obs->port()), password, passwordFinal);
            return;
        }
        // Placeholders, handed to getObsWebSocketsInfo by reference to be filled from the store.
        int port = 0;
        QString stored;
        CommonSettingController::getInstance()->getObsWebSocketsInfo(port, stored);
        hub.sendObsWebSocketsInfo(port, stored, SettingsSecrets::isKnown(SettingsSecrets::Secret::ObsPassword));
    }
    // The user sets the password through the page's arrow, as the settings window stores it.
    void setPassword(const QString &text)
    {
        // Kept in step even when a store is used, so a later pushInfo that skips the store still
        // sends this text.
        password = text;
        // With a store, it saves the fake server's current port together with the text, so
        // pushInfo reads both back as the settings window would have left them.
        if (settings) {
            int port = obs.obs->port();
            QString stored = text;
            CommonSettingController::getInstance()->setObsWebSocketsInfo(port, stored);
        }
        // The hub is told at once, as the application does after the settings window saves.
        pushInfo();
    }
    // Asks the hub to display the property page of the given id. Showing another id first and then
    // this one makes that page read its lists again.
    void showPage(const QString &id)
    {
        hub.sendSubjectMessage("remote.subject.property.display",
            { { "task", "remote.command.query.property.display.item" }, { "id", id } });
    }
    // Creation fails exactly when the host's reply carries an "error" key. The stored object
    // becomes the instance's payload.
    bool create(const QString &category, const QString &id, const QJsonObject &stored)
    {
        QJsonObject reply;
        host.createPluginInstance({ { "category", category }, { "id", id }, { "payload", stored } }, reply);
        return !reply.contains("error");
    }
    // A key press reaches the plug-in as the app.triggered event for that id; the host's reply is
    // not looked at.
    void trigger(const QString &id)
    {
        QJsonObject reply;
        host.sentEvent(PluginEvent::make(id, "qrv.kd.plugin.event.app.triggered"), reply);
    }
    // Reads the title label on the key's face widget; with kTitles this is "ON" or "OFF".
    QString faceTitle(const QString &id)
    {
        return host.queryPluginWidget(id)->findChild<QLabel *>("labelTitle")->text();
    }
    // Each call reads the fake server's current state, so the QTRY macros see changes as the
    // server applies them.
    FakeObsStudio::Model model() const { return obs.obs->model(); }
    QComboBox *pageCombo(const QString &id, const char *name)
    {
        return host.queryPluginPropertyWidget(id)->findChild<QComboBox *>(name);
    }
    // Returns the entry texts in combo order, including empty ones.
    static QStringList items(QComboBox *combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    // Searches collection, then scene, then item, and answers the first match's visibility. An
    // item that is not found reads as hidden (false).
    bool itemVisible(const QString &collection, const QString &scene, const QString &item) const
    {
        for (const auto &c : model().collections)
            for (const auto &s : c.scenes)
                for (const auto &i : s.items)
                    if (c.name == collection && s.name == scene && i.name == item)
                        return i.visible;
        return false;
    }
    // Looks only at the collection's global audio devices, not at its sources; a device that is
    // not found reads as unmuted.
    bool audioMuted(const QString &collection, const QString &name) const
    {
        for (const auto &c : model().collections)
            for (const auto &a : c.globalAudio)
                if (c.name == collection && a.name == name)
                    return a.muted;
        return false;
    }
    // Looks at the collection's sources rather than its global audio, which is why a renamed audio
    // source is checked here.
    bool sourceMuted(const QString &collection, const QString &name) const
    {
        for (const auto &c : model().collections)
            for (const auto &source : c.sources)
                if (c.name == collection && source.name == name)
                    return source.muted;
        return false;
    }
    // The text of the first labelMessage label on the page, even when it is empty; pageTexts skips
    // empty ones.
    QString pageMessage(const QString &id)
    {
        return host.queryPluginPropertyWidget(id)->findChildren<QLabel *>("labelMessage").first()->text();
    }
    // What the page says, its plain message and its link alike.
    QStringList pageTexts(const QString &id)
    {
        QStringList out;
        for (QLabel *label : host.queryPluginPropertyWidget(id)->findChildren<QLabel *>("labelMessage"))
            if (!label->text().isEmpty())
                out << label->text();
        return out;
    }
    // A face counts as usable while its background's style sheet does not mention "disable".
    bool usable(const QString &id)
    {
        return !host.queryPluginWidget(id)->findChild<QLabel *>("baseBk")->styleSheet().contains("disable");
    }
};

// Translates a key in the plug-in's translation context, giving the text the page shows. With no
// translator installed, the key comes back unchanged.
QString obsText(const char *key)
{
    return QCoreApplication::translate("QrvPluginObsStudio::PluginObsStudio", key);
}

// The on and off titles every stored payload starts with; faceTitle is compared against "ON" and
// "OFF".
const QJsonObject kTitles { { "Title", "ON" }, { "TitleOff", "OFF" } };
// Copies kTitles and adds each given name, a given key overriding a title of the same key. For
// example, stored({{"Collection","Live Show"}}) gives Title "ON", TitleOff "OFF" and Collection
// "Live Show".
QJsonObject stored(const QJsonObject &names)
{
    QJsonObject s = kTitles;
    for (auto it = names.begin(); it != names.end(); ++it)
        s.insert(it.key(), it.value());
    return s;
}
} // namespace

// Each slot builds its own EndToEnd, so connections, probes and recorded requests start afresh for
// every test and every data row.
class TestObsButtonsEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void sceneKeys();
    void recordAndStream();
    void password();
    void passwordNotFinalYet_data();
    void passwordNotFinalYet();
    void noPasswordSet_data();
    void noPasswordSet();
    void passwordTextsFitThePage_data();
    void passwordTextsFitThePage();
    void sourceAndAudioKeys();
    void droppedServerAndRestart();
    void profileSwitchKeepsStoredNames();
    void renameThroughTheRealPage_data();
    void renameThroughTheRealPage();
    void storedChoicesSurviveUnreadableFiles();
};

// Two scene keys in different collections: pressing one switches the collection as well as the
// scene. Only the last key pressed shows "ON", and the other falls back to "OFF".
void TestObsButtonsEndToEnd::sceneKeys()
{
    EndToEnd e;
    QVERIFY(
        e.create(PluginOBSScenes::kCategory, "here", stored({ { "Collection", "Live Show" }, { "Scene", "Main" } })));
    QVERIFY(e.create(
        PluginOBSScenes::kCategory, "there", stored({ { "Collection", "Talk-Set (2)" }, { "Scene", "Studio" } })));
    // Keys are pressed only after both faces are usable, so each press lands on a signed-in
    // connection.
    QTRY_VERIFY(e.usable("here"));
    QTRY_VERIFY(e.usable("there"));
    e.trigger("here");
    QTRY_COMPARE(e.model().currentScene, QString("Main"));
    QTRY_COMPARE(e.faceTitle("here"), QString("ON"));
    e.trigger("there");
    QTRY_COMPARE(e.model().currentCollection, QString("Talk-Set (2)"));
    QTRY_COMPARE(e.model().currentScene, QString("Studio"));
    QTRY_COMPARE(e.faceTitle("there"), QString("ON"));
    QTRY_COMPARE(e.faceTitle("here"), QString("OFF"));
}

void TestObsButtonsEndToEnd::recordAndStream()
{
    EndToEnd e;
    // LedUsing true makes the buttons report their state through App.Control light requests, which
    // appControl records.
    QVERIFY(e.create(PluginOBSRecord::kCategory, "rec", stored({ { "LedUsing", true } })));
    QVERIFY(e.create(PluginOBSStream::kCategory, "str", stored({ { "LedUsing", true } })));
    // Waits for the first App.Control report, so the later last() calls refer to a report caused
    // by a press.
    QTRY_VERIFY(!e.appControl.isEmpty());
    e.trigger("rec");
    QTRY_VERIFY(e.model().recording);
    QTRY_COMPARE(e.appControl.last().value("status").toBool(), true);
    QCOMPARE(e.appControl.last().value("functionName").toString(), QString("RECORD"));
    // A second press toggles recording off, and the reported status follows.
    e.trigger("rec");
    QTRY_VERIFY(!e.model().recording);
    QTRY_COMPARE(e.appControl.last().value("status").toBool(), false);
    e.trigger("str");
    QTRY_VERIFY(e.model().streaming);
    QTRY_COMPARE(e.appControl.last().value("functionName").toString(), QString("STREAM"));
    QTRY_COMPARE(e.appControl.last().value("status").toBool(), true);
}

// The server expects "right" and the application answers "wrong": the page shows the failed
// sign-in message and the face turns grey. After the right password is pushed, the same key
// becomes usable without being recreated.
void TestObsButtonsEndToEnd::password()
{
    EndToEnd e;
    e.obs.obs->setPassword("right");
    e.password = "wrong";
    QVERIFY(e.create(PluginOBSScenes::kCategory, "s", stored({ { "Collection", "Live Show" }, { "Scene", "Main" } })));
    QWidget *page = e.host.queryPluginPropertyWidget("s");
    QTRY_COMPARE(page->findChildren<QLabel *>("labelMessage").first()->text(),
        QCoreApplication::translate("QrvPluginObsStudio::PluginObsStudio", "LAB_OBS_AUTH_FAILD_RESET"));
    QVERIFY(e.host.queryPluginWidget("s")->findChild<QLabel *>("baseBk")->styleSheet().contains("disable"));
    e.password = "right";
    e.pushInfo();
    QTRY_VERIFY(!e.host.queryPluginWidget("s")->findChild<QLabel *>("baseBk")->styleSheet().contains("disable"));
    e.trigger("s");
    QTRY_COMPARE(e.model().currentScene, QString("Main"));
}

void TestObsButtonsEndToEnd::passwordNotFinalYet_data()
{
    // meanwhile is the password held in memory before the keyring answers; obsRunning says whether
    // the fake server and the process probe show OBS Studio.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("obsRunning");
    QTest::newRow("nothing in memory yet") << QString() << true;
    QTest::newRow("an older password in memory") << "old" << true;
    QTest::newRow("OBS Studio not started yet") << QString() << false;
}

void TestObsButtonsEndToEnd::passwordNotFinalYet()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, obsRunning);
    EndToEnd e;
    e.obs.obs->setPassword("right");
    e.password = meanwhile;
    // A password that is not final stands for memory answering before the keyring has replied.
    e.passwordFinal = false;
    if (!obsRunning) {
        // Both the server and the probe are made to show that OBS Studio is absent, so the plug-in
        // cannot reach it and its running check fails.
        e.obs.obs->stop();
        e.probe->running.clear();
    }
    QVERIFY(e.create(PluginOBSScenes::kCategory, "s", stored({ { "Collection", "Live Show" }, { "Scene", "Main" } })));
    e.host.queryPluginPropertyWidget("s");
    // Signing in waits for the stored password: OBS Studio sees no attempt, the page says
    // that OrvelHub waits for the keyring (no failure, no missing plug-in) and the key waits
    // as while it signs in.
    if (obsRunning)
        QTRY_VERIFY(!e.obs.obs->requests("GetAuthRequired").isEmpty());
    // Allows 100 ms for any early, wrong sign-in attempt to appear.
    QTest::qWait(100);
    QVERIFY(e.obs.obs->requests("Authenticate").isEmpty());
    QTRY_COMPARE(e.pageTexts("s"), QStringList { obsText("LAB_OBS_WAIT_KEYRING") });
    QVERIFY(!e.usable("s"));
    if (!obsRunning) {
        // Known now: what is missing is OBS Studio itself.
        e.passwordFinal = true;
        e.pushInfo();
        QTRY_COMPARE(e.pageTexts("s"), QStringList { obsText("LAB_PLUGIN_LAUNCH_OBS") });
        return;
    }

    e.password = "right";
    e.passwordFinal = true;
    e.pushInfo();
    QTRY_VERIFY(e.usable("s"));
    // Exactly one sign-in attempt, made only after the final password came, and no refusal from
    // the server.
    QCOMPARE(e.obs.obs->requests("Authenticate").size(), 1);
    QVERIFY(e.obs.obs->sent().filter("Authentication Failed.").isEmpty());
    e.trigger("s");
    QTRY_COMPARE(e.model().currentScene, QString("Main"));
}

void TestObsButtonsEndToEnd::noPasswordSet_data()
{
    // entry true: the application answers an empty password directly; false: a fresh settings
    // store is installed and answers instead.
    QTest::addColumn<bool>("entry");
    QTest::newRow("an entry without a password") << true;
    // A new user's settings: OBS Studio is met on its default port, and the store gives
    // port -1 and its text for a missing value.
    QTest::newRow("no entry in the settings file") << false;
}

void TestObsButtonsEndToEnd::noPasswordSet()
{
    QFETCH(bool, entry);
    // Captures every log message, so the test can count the plug-in's info lines below.
    LogCapture log(LogCapture::Everything);
    EndToEnd e;
    e.obs.obs->setPassword("right");
    e.password = QString();
    if (!entry)
        e.settings = std::make_unique<StoredSettings>();
    QVERIFY(e.create(PluginOBSScenes::kCategory, "s", stored({ { "Collection", "Live Show" }, { "Scene", "Main" } })));
    e.host.queryPluginPropertyWidget("s");
    // OBS Studio asks for a password and none is set: nothing is tried, the page asks to set
    // one up and the key stays grey.
    QTRY_COMPARE(e.pageTexts("s"), QStringList { obsText("LAB_SETUP_OBS_AUTH") });
    // Allows 300 ms for any retry; the counts below must still show a single GetAuthRequired and
    // no sign-in attempt.
    QTest::qWait(300);
    QCOMPARE(e.obs.obs->requests("GetAuthRequired").size(), 1);
    QCOMPARE(e.obs.obs->requests("Authenticate").size(), 0);
    QCOMPARE(e.obs.obs->sent().filter("Authentication Failed.").size(), 0);
    QCOMPARE(e.pageTexts("s"), QStringList { obsText("LAB_SETUP_OBS_AUTH") });
    QVERIFY(!e.usable("s"));
    // The missing password is logged exactly once, not once per retry, and no refusal is logged.
    QCOMPARE(log.lines(QtInfoMsg).filter("asks for a password and none is set").size(), 1);
    QVERIFY(log.lines(QtInfoMsg).filter("refused the sign-in").isEmpty());

    // Set now: OBS Studio is asked for a fresh challenge (the one it gave may be stale by
    // now), and that one is answered.
    e.setPassword("right");
    QTRY_VERIFY(e.usable("s"));
    QCOMPARE(e.pageTexts("s"), QStringList());
    // The second GetAuthRequired is the fresh challenge, and the one Authenticate answers it.
    QCOMPARE(e.obs.obs->requests("GetAuthRequired").size(), 2);
    QCOMPARE(e.obs.obs->requests("Authenticate").size(), 1);
    QVERIFY(e.obs.obs->sent().filter("Authentication Failed.").isEmpty());
}

void TestObsButtonsEndToEnd::passwordTextsFitThePage_data()
{
    // language names the .qm catalogue to load; index is handed unchanged to ScopedLanguageFont.
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("password"); // what the application answers
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("text"); // the page's text
    const struct {
        const char *name;
        int index;
    } languages[] = { { "en_US", 1 }, { "ja_JP", 2 }, { "zh_TW", 0 } };
    for (const auto &language : languages) {
        const QString name = QString::fromLatin1(language.name);
        QTest::newRow(qPrintable(name + " waiting for the keyring"))
            << name << language.index << QString() << false << "LAB_OBS_WAIT_KEYRING";
        QTest::newRow(qPrintable(name + " no password set"))
            << name << language.index << QString() << true << "LAB_SETUP_OBS_AUTH";
        QTest::newRow(qPrintable(name + " a password refused"))
            << name << language.index << "wrong" << true << "LAB_OBS_AUTH_FAILD_RESET";
    }
}

// In each language and its font, the page's message for each state of the password fits on
// its line.
void TestObsButtonsEndToEnd::passwordTextsFitThePage()
{
    QFETCH(QString, language);
    QFETCH(int, index);
    QFETCH(QString, password);
    QFETCH(bool, known);
    QFETCH(QString, text);
    // The catalogue is loaded from resources and installed before the fixture is built, so the
    // page's texts are created already translated.
    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral(":/languages/language_%1.qm").arg(language)));
    QCoreApplication::installTranslator(&catalogue);
    // The font stays in force for the whole test and is restored when this object goes out of
    // scope.
    const ScopedLanguageFont font(index);
    QStringList texts;
    QStringList clipped;
    {
        EndToEnd e;
        e.obs.obs->setPassword("right");
        e.password = password;
        e.passwordFinal = known;
        QVERIFY(
            e.create(PluginOBSScenes::kCategory, "s", stored({ { "Collection", "Live Show" }, { "Scene", "Main" } })));
        QWidget *page = e.host.queryPluginPropertyWidget("s");
        // The page is shown so that layout gives it real geometry, which clippedTextsIn needs in
        // order to measure the labels.
        page->show();
        const QString expected = obsText(qPrintable(text));
        QTRY_COMPARE(e.pageTexts("s"), QStringList { expected });
        texts = e.pageTexts("s");
        clipped = clippedTextsIn(page);
        page->hide();
    }
    QCoreApplication::removeTranslator(&catalogue);
    // A text that still starts with "LAB_" is an untranslated key shown as it is.
    QVERIFY2(!texts.first().startsWith("LAB_"), qPrintable(texts.first()));
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    // A font family the language needs but the system lacks is reported by name, since the
    // measurement would not be valid without it.
    QVERIFY2(font.missingFamilies().isEmpty(), qPrintable(font.missingFamilies().join(", ") + " not installed"));
}

// The fake model starts with Caption hidden and Mic/Aux muted; each press toggles exactly one of
// them.
void TestObsButtonsEndToEnd::sourceAndAudioKeys()
{
    EndToEnd e;
    QVERIFY(e.create(PluginOBSSource::kCategory, "src",
        stored({ { "Collection", "Live Show" }, { "Scene", "Main" }, { "Source", "Caption" } })));
    QVERIFY(e.create(
        PluginOBSMixerAudio::kCategory, "mic", stored({ { "Collection", "Live Show" }, { "Audio", "Mic/Aux" } })));
    QTRY_VERIFY(e.usable("src"));
    QTRY_VERIFY(e.usable("mic"));
    QVERIFY(!e.itemVisible("Live Show", "Main", "Caption"));
    QVERIFY(e.audioMuted("Live Show", "Mic/Aux"));
    e.trigger("src");
    QTRY_VERIFY(e.itemVisible("Live Show", "Main", "Caption"));
    e.trigger("src");
    QTRY_VERIFY(!e.itemVisible("Live Show", "Main", "Caption"));
    e.trigger("mic");
    QTRY_VERIFY(!e.audioMuted("Live Show", "Mic/Aux"));
    e.trigger("mic");
    QTRY_VERIFY(e.audioMuted("Live Show", "Mic/Aux"));
    // Other items and devices stay as they were.
    QVERIFY(e.itemVisible("Live Show", "Main", "Camera"));
    QVERIFY(!e.audioMuted("Live Show", "Desktop Audio"));
}

void TestObsButtonsEndToEnd::droppedServerAndRestart()
{
    EndToEnd e;
    QVERIFY(e.create(PluginOBSScenes::kCategory, "s", stored({ { "Collection", "Live Show" }, { "Scene", "Main" } })));
    QTRY_VERIFY(e.usable("s"));
    // -1 stands for no level yet, so the wait keeps going instead of calling last() on an empty
    // list; the newest level must be 100.
    QTRY_COMPARE(e.levels.value("s").isEmpty() ? -1 : e.levels.value("s").last(), 100);
    QTRY_VERIFY(e.items(e.pageCombo("s", "ComboScene")).contains("Main"));
    // The port is remembered so that the restarted server listens where the plug-in expects it.
    const quint16 port = e.obs.obs->port();

    e.obs.obs->stop();
    QTRY_VERIFY(!e.usable("s"));
    // A dropped connection turns the key's light off (level 0) as well as greying its face.
    QTRY_COMPARE(e.levels.value("s").last(), 0);

    // OBS comes back with a scene more: the face is usable again and the page lists are fresh.
    FakeObsStudio::Model changed = e.model();
    // The new scene "Encore" is added, with no items, to the first collection, so a fresh list can
    // be told apart from the old one.
    changed.collections[0].scenes.append({ QStringLiteral("Encore"), {} });
    e.obs.obs->setModel(changed);
    QVERIFY(e.obs.obs->listen(port));
    // Reconnecting can take longer than the default QTRY timeout, hence the 10-second limit.
    QTRY_VERIFY_WITH_TIMEOUT(e.usable("s"), 10000);
    QTRY_COMPARE(e.levels.value("s").last(), 100);
    // The page's lists are read again when its page is shown.
    e.showPage("other");
    e.showPage("s");
    QTRY_VERIFY(e.items(e.pageCombo("s", "ComboScene")).contains("Encore"));
    // Reading the lists again must not move the stored choice away from "Main".
    QCOMPARE(e.pageCombo("s", "ComboScene")->currentText(), QString("Main"));
    e.trigger("s");
    QTRY_COMPARE(e.model().currentScene, QString("Main"));
}

void TestObsButtonsEndToEnd::profileSwitchKeepsStoredNames()
{
    EndToEnd e;
    QVERIFY(e.create(PluginOBSScenes::kCategory, "a", stored({ { "Collection", "Live Show" }, { "Scene", "Main" } })));
    QTRY_VERIFY(e.usable("a"));

    // Another profile's buttons while the connection stays: one in a collection that is not
    // the current one, one naming a source that is not in its scene.
    e.host.deleteAllPlugins();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only saves made by the new profile's keys are checked below.
    e.stores.clear();
    QVERIFY(
        e.create(PluginOBSScenes::kCategory, "b", stored({ { "Collection", "Talk-Set (2)" }, { "Scene", "Studio" } })));
    QVERIFY(e.create(PluginOBSSource::kCategory, "c",
        stored({ { "Collection", "Live Show" }, { "Scene", "Outro" }, { "Source", "Logo" } })));
    QTRY_VERIFY(e.usable("b"));
    QTRY_VERIFY(e.usable("c"));
    QTRY_COMPARE(e.pageCombo("b", "ComboCollection")->currentText(), QString("Talk-Set (2)"));
    QTRY_COMPARE(e.pageCombo("b", "ComboScene")->currentText(), QString("Studio"));
    QTRY_COMPARE(e.pageCombo("c", "ComboScene")->currentText(), QString("Outro"));
    QTRY_COMPARE(e.pageCombo("c", "ComboSource")->currentText(), QString("Logo"));
    // Allows 200 ms for any late save, and then requires every save to keep the stored names: a
    // payload with a Source is the source key's, any other with a Collection is the scene key's.
    QTest::qWait(200);
    for (const QJsonObject &s : e.stores) {
        if (s.contains("Collection") && s.contains("Source"))
            QCOMPARE(s.value("Source").toString(), QString("Logo"));
        else if (s.contains("Collection"))
            QCOMPARE(s.value("Scene").toString(), QString("Studio"));
    }
    e.trigger("b");
    QTRY_COMPARE(e.model().currentCollection, QString("Talk-Set (2)"));
    QTRY_COMPARE(e.model().currentScene, QString("Studio"));
}

void TestObsButtonsEndToEnd::renameThroughTheRealPage_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("pageOpen");
    QTest::newRow("source, page closed") << PluginOBSSource::kCategory << false;
    QTest::newRow("source, page open") << PluginOBSSource::kCategory << true;
    QTest::newRow("audio, page closed") << PluginOBSMixerAudio::kCategory << false;
    QTest::newRow("audio, page open") << PluginOBSMixerAudio::kCategory << true;
}

void TestObsButtonsEndToEnd::renameThroughTheRealPage()
{
    QFETCH(QString, category);
    QFETCH(bool, pageOpen);
    EndToEnd e;
    const bool source = category == PluginOBSSource::kCategory;
    // "Music" is an item of the current scene "Intro", after "Logo"; as an audio source it
    // comes after the global devices.
    QVERIFY(e.create(category, "b",
        source ? stored({ { "Collection", "Live Show" }, { "Scene", "Intro" }, { "Source", "Music" } })
               : stored({ { "Collection", "Live Show" }, { "Audio", "Music" } })));
    QTRY_VERIFY(e.usable("b"));
    QTRY_COMPARE(e.pageCombo("b", "ComboSource")->currentText(), QString("Music"));
    if (pageOpen)
        e.showPage("b");
    // Saves caused by startup are allowed to arrive and are then discarded, so only saves caused
    // by the rename remain.
    QTest::qWait(50);
    e.stores.clear();

    // The rename happens on the server side only; the plug-in has to learn the new name from OBS
    // Studio.
    e.obs.obs->renameSource(QStringLiteral("Music"), QStringLiteral("Soundtrack"));
    const QString key = source ? "Source" : "Audio";
    // Waits up to 10 seconds for a save that carries the new name under "Source" or "Audio".
    QTRY_VERIFY_WITH_TIMEOUT(!e.stores.isEmpty() && e.stores.last().value(key).toString() == "Soundtrack", 10000);
    QTRY_COMPARE(e.pageCombo("b", "ComboSource")->currentText(), QString("Soundtrack"));
    QTest::qWait(200);
    // After a further 200 ms, no save may carry the old name, not even one made before the newest.
    for (const QJsonObject &s : e.stores)
        if (s.contains(key))
            QCOMPARE(s.value(key).toString(), QString("Soundtrack"));

    // The key acts on the renamed item, nothing else.
    e.trigger("b");
    // For a source key, the press hides the renamed item and Logo keeps its visibility. For an
    // audio key, it mutes the renamed source and leaves both global devices as they were.
    if (source) {
        QTRY_VERIFY(!e.itemVisible("Live Show", "Intro", "Soundtrack"));
        QVERIFY(e.itemVisible("Live Show", "Intro", "Logo"));
    } else {
        QTRY_VERIFY(e.sourceMuted("Live Show", "Soundtrack"));
        QVERIFY(e.audioMuted("Live Show", "Mic/Aux"));
        QVERIFY(!e.audioMuted("Live Show", "Desktop Audio"));
    }
}

void TestObsButtonsEndToEnd::storedChoicesSurviveUnreadableFiles()
{
    EndToEnd e;
    // OBS Studio runs, but its scene-collection files are somewhere this user cannot read.
    QrvPluginObsStudio::COBSController::setSceneFolderProvider(
        [path = e.obs.folder.filePath("elsewhere")] { return path; });
    QVERIFY(e.create(PluginOBSScenes::kCategory, "s", stored({ { "Collection", "Live Show" }, { "Scene", "Main" } })));
    QVERIFY(e.create(PluginOBSSource::kCategory, "src",
        stored({ { "Collection", "Live Show" }, { "Scene", "Main" }, { "Source", "Caption" } })));
    QVERIFY(e.create(
        PluginOBSMixerAudio::kCategory, "mic", stored({ { "Collection", "Live Show" }, { "Audio", "Mic/Aux" } })));
    QTRY_VERIFY(e.usable("s"));
    QTRY_VERIFY(e.usable("src"));
    QTRY_VERIFY(e.usable("mic"));
    // The pages say why their lists are empty, and keep the buttons' choices.
    const QString unreadable = StreamButtonView::listsUnreadableText();
    for (const char *id : { "s", "src", "mic" })
        QTRY_COMPARE(e.pageMessage(id), unreadable);
    QTest::qWait(200);
    // No save may write an empty name over a stored one; a payload that lacks a key passes for
    // that key.
    for (const QJsonObject &s : e.stores)
        for (const char *key : { "Collection", "Scene", "Source", "Audio" })
            QVERIFY2(!s.contains(key) || !s.value(key).toString().isEmpty(),
                qPrintable(QJsonDocument(s).toJson(QJsonDocument::Compact)));

    // The keys still act on their own items.
    e.trigger("s");
    QTRY_COMPARE(e.model().currentScene, QString("Main"));
    e.trigger("src");
    QTRY_VERIFY(e.itemVisible("Live Show", "Main", "Caption"));
    e.trigger("mic");
    QTRY_VERIFY(!e.audioMuted("Live Show", "Mic/Aux"));
}

QTEST_MAIN(TestObsButtonsEndToEnd)
#include "tst_obsbuttonse2e.moc"
