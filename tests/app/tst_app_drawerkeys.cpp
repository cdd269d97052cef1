// Every key the drawer offers, pressed on the emulated console against the fakes. One row per key,
// family by family: the key is placed as a drop from the drawer places it (the creation code for a
// free cell of the page), set up through its own settings page as a user sets it, tapped as the
// console reports a touch, and its effect is read where it lands: the fake Streamlabs (through the
// shipped web-app pages), the fake OBS Studio, the fake Spotify player, the X input a focused
// window of another process receives, the sound player, the console (its journal and what the
// device layer sent it) and the profiles. A key whose press has no effect that can be seen here
// says why in its row. The table is the drawer's own catalogue: a key the drawer gains without a
// row fails the first test.
#include "../cloud/SpotifyTestSupport.h"
#include "../device/DeviceBench.h"
#include "../plugins/obs/ObsTestSupport.h"
#include "FakeSlobsServer.h"
#include "PluginRow.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/KdDeviceInterface.h"
#include "device/KdHotKeyWidgetInterface.h"
#include "device/KdKnobInterface.h"
#include "hub/RemoteCommandController.h"
#include "platform/AppLauncher.h"
#include "platform/ProcessProbe.h"
#include "platform/RecordingAppLauncher.h"
#include "platform/RecordingSoundPlayer.h"
#include "pluginhost/WebPluginScheme.h"
#include "plugins/OBS/PluginObsStudio.h"
#include "plugins/QrvMixer/MixerDashboard/PemmoMixerOutputKnob.h"
#include "plugins/QrvMixer/MixerDashboard/WidgetMixerDashboardIcon.h"
#include "plugins/QrvMixer/PluginSoundBoardPlayer.h"
#include "plugins/Spotify/SpotifyKeyFace.h"
#include "plugins/base/ButtonKeyFace.h"
#include "plugins/container/WidgetContainerIcon.h"
#include "plugins/container/WidgetContainerProperty.h"
#include "profiles/KdProfileController.h"
#include "profiles/ParserTaskCommand.h"
#include "profiles/PluginTaskCommand.h"
#include "ui/ModalRunner.h"
#include "ui/PlacementRules.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetMixerForm.h"

#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <optional>

namespace {

const QString kSlobsToken = QStringLiteral("drawer-keys-token");

// Running programs as the OBS Studio keys ask for them.
class ObsRunning : public ProcessProbe {
public:
    bool isRunning(const QString &name) override { return name == QLatin1String("obs"); }
};

// A short WAV file of silence: what a user picks for a sound-board key.
bool writeSound(const QString &path)
{
    QByteArray data(8000, '\0');
    QByteArray wav;
    const auto le32 = [&wav](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((v >> (8 * i)) & 0xff));
    };
    const auto le16 = [&wav](quint16 v) {
        wav.append(char(v & 0xff));
        wav.append(char(v >> 8));
    };
    wav.append("RIFF");
    le32(quint32(36 + data.size()));
    wav.append("WAVEfmt ");
    le32(16);
    le16(1); // PCM
    le16(1); // mono
    le32(8000);
    le32(8000);
    le16(1);
    le16(8);
    wav.append("data");
    le32(quint32(data.size()));
    wav.append(data);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

// A key of the drawer, how the row sets it up, where its effect lands and what is there before
// the press, after it and after a second press ("" for no second press; "*" for a value not
// compared). A row with a reason names a key whose press has no effect this program can see.
struct KeyRow {
    const char *name;
    QString category;
    QString choice; // what the settings page is given (parts separated by '|')
    QString place;
    QString before;
    QString after;
    QString again;
    QString reason;
};

const QList<KeyRow> &keyRows()
{
    static const QList<KeyRow> rows {
        // System keys.
        { "system: website", "com.quorvex.system.openurl", "https://example.org/drawer", "opened", "",
            "https://example.org/drawer", "", "" },
        { "system: app or file", "com.quorvex.system.openapp", "notes.txt", "opened", "", "file notes.txt", "", "" },
        { "system: hotkey", "com.quorvex.system.hotkey", "Ctrl+Shift+F5", "x input", "", "KEY Control+Shift+F5", "",
            "" },
        { "system: multimedia (next track)", "com.quorvex.system.multimedia", "3", "x input", "", "KEY XF86AudioNext",
            "", "" },
        // The key presses Enter after its text unless its page says otherwise.
        { "system: text", "com.quorvex.system.text", "hello drawer", "x input", "", "TEXT [\"hello drawer\"] | ENTER",
            "", "" },
        // Mixer and sound board.
        { "mixer: monitor", "com.quorvex.quorvexMixer.monitor", "", "console monitor", "off", "on", "off", "" },
        { "mixer: mix switch (dual mix)", "com.quorvex.quorvexMixer.mixSwitch", "dual mix", "console headphones", "*",
            "1", "0", "" },
        { "mixer: mute", "com.quorvex.quorvexMixer.muteAudioChannel", "", "console mutes", "0", "63", "0", "" },
        // A 5x3 widget, touched in its middle cell: a press turns its knobs to the other mix.
        { "mixer: volumes dashboard (dual mix)", "com.quorvex.mixer.mixer.volumes", "dual mix", "dashboard lock",
            "mix 1", "mix 2", "mix 1", "" },
        { "sound board: player", "com.quorvex.mixer.soundboard.player", "chime.wav", "sound", "stopped",
            "playing chime.wav", "stopped chime.wav", "" },
        { "sound board: stop", "com.quorvex.mixer.soundboard.stop", "chime.wav", "sound", "playing chime.wav",
            "stopped chime.wav", "", "" },
        // OBS Studio.
        { "obs: scene", "com.quorvex.obsStudio.scene", "Live Show|Main", "obs scene", "Intro", "Main", "Main", "" },
        { "obs: source", "com.quorvex.obsStudio.source", "Live Show|Main|Caption", "obs item Main/Caption", "hidden",
            "shown", "hidden", "" },
        { "obs: mute", "com.quorvex.obsStudio.mixerAudio", "Live Show|Mic/Aux", "obs audio Mic/Aux", "muted", "unmuted",
            "muted", "" },
        { "obs: record", "com.quorvex.obsStudio.record", "", "obs recording", "off", "recording", "off", "" },
        { "obs: stream", "com.quorvex.obsStudio.stream", "", "obs streaming", "off", "streaming", "off", "" },
        // Streamlabs, through the shipped web-app pages.
        { "streamlabs: record", "com.quorvex.slobs.webapp.record", "", "slobs recording", "offline", "recording",
            "offline", "" },
        { "streamlabs: stream", "com.quorvex.slobs.webapp.stream", "", "slobs streaming", "offline", "live", "offline",
            "" },
        { "streamlabs: scene", "com.quorvex.slobs.webapp.scene", "Be Right Back", "slobs scene", "Live",
            "Be Right Back", "Be Right Back", "" },
        { "streamlabs: mute", "com.quorvex.slobs.webapp.mute", "Mic", "slobs mute Mic", "unmuted", "muted", "unmuted",
            "" },
        { "streamlabs: source", "com.quorvex.slobs.webapp.source", "Live / Overlay", "slobs item Live/Overlay", "shown",
            "hidden", "shown", "" },
        // Spotify: the player plays the second of three tracks on Desk at 50 %, shuffle and repeat off.
        { "spotify: play/pause", "com.quorvex.spotify.play", "Desk", "spotify playing", "on d1", "paused", "", "" },
        { "spotify: previous", "com.quorvex.spotify.previous", "", "spotify track", "1", "0", "", "" },
        { "spotify: next", "com.quorvex.spotify.next", "", "spotify track", "1", "2", "", "" },
        { "spotify: volume up", "com.quorvex.spotify.volume.up", "", "spotify volume", "50", "55", "", "" },
        { "spotify: volume down", "com.quorvex.spotify.volume.down", "", "spotify volume", "50", "45", "", "" },
        { "spotify: shuffle", "com.quorvex.spotify.shuffle", "", "spotify shuffle", "off", "on", "", "" },
        { "spotify: repeat", "com.quorvex.spotify.repeat", "", "spotify repeat", "off", "context", "", "" },
        { "spotify: playing now", "com.quorvex.spotify.info", "", "", "", "", "",
            "shows the playing track; a press does nothing (tst_spotifyplayinfo)" },
        // Twitch and YouTube: what a linked account shows.
        { "twitch: viewers", "com.quorvex.twitch.viewer", "", "", "", "", "",
            "a counter of the linked account; a press does nothing (tst_viewercounters, tst_linkedcounters)" },
        { "twitch: followers", "com.quorvex.twitch.follower", "", "", "", "", "",
            "a counter of the linked account; a press does nothing (tst_linkedcounters)" },
        { "twitch: chat box", "com.quorvex.twitch.chatbox", "", "", "", "", "",
            "shows the linked channel's chat; touches scroll it (tst_twitchchatbox)" },
        { "youtube: views", "com.quorvex.youtube.follower", "", "", "", "", "",
            "a counter of the linked account; a press does nothing (tst_linkedcounters)" },
        { "youtube: subscribers", "com.quorvex.youtube.subscribe", "", "", "", "", "",
            "a counter of the linked account; a press does nothing (tst_linkedcounters)" },
        { "youtube: chat box", "com.quorvex.youtube.chatbox", "", "", "", "", "",
            "shows the linked channel's chat; touches scroll it (tst_youtubechatbox)" },
        // Last: each switches the page to another profile.
        { "profiles: hotkey profile switch", "com.quorvex.quorvexMixer.switchHotkeyProfile", "Second keys",
            "hotkey profile", "*", "Second keys", "", "" },
        { "profiles: mixer profile switch", "com.quorvex.quorvexMixer.switchMixerProfile", "Second mix",
            "mixer profile", "*", "Second mix", "", "" },
    };
    return rows;
}

} // namespace

class TestDrawerKeys : public QObject {
    Q_OBJECT
public:
    TestDrawerKeys(MainController *app, SpotifyTest::Fixture *fixture)
        : m_app(app)
        , f(fixture)
    {
    }

private slots:
    void initTestCase();
    void everyKeyTheDrawerOffersHasARow();
    void pressActs_data();
    void pressActs();
    void cleanupTestCase();

private:
    WidgetMixer *page() const { return qobject_cast<WidgetMixer *>(m_app->uiController()->widgetMixer()); }
    // Waits for done, the Spotify service's loop turning meanwhile (it runs on a virtual clock).
    bool waitFor(const std::function<bool()> &done, int timeoutMs = 20000);
    void spotifyPass();
    // Places a key of the category on the next free cell of the page (the next cells it covers
    // all free, for a widget of several), as a drop from the drawer.
    QString placeKey(const QString &category);
    // A touch on the key's middle cell and its release.
    void tap();
    // The key's settings page, set as the row says.
    bool setUp(const QString &category, const QString &choice);
    bool setUpWebApp(const QString &category, const QString &choice);
    bool setUpObs(const QString &category, const QString &choice);
    // What the fake, the window or the console holds at the place the row names.
    QString observe(const QString &place);
    QString pageAnswer(QWebEngineView *view, const QString &script);
    QStringList slobsRequests(const QString &method) const;
    QString widgetsProfileId();
    // How the key's face looks (its picture or its on state); "" for a face not followed.
    QString faceLook();
    void setMixerMode(int mode);
    // With ORVEL_SCREENSHOTS naming a folder: the key's face as the console shows it, saved there.
    void saveFace(const QString &name);

    MainController *m_app;
    SpotifyTest::Fixture *f;
    std::unique_ptr<DeviceBench> m_bench;
    std::unique_ptr<ObsTest::ObsFixture> m_obs;
    KdEmu::FakeSlobsServer m_slobs;
    QList<QJsonObject> m_slobsRequests;
    int m_slobsPlacedMark = 0; // ... before the row's key was placed
    QStringList m_hubTasks; // what the keys asked the application through the hub
    int m_hubMark = 0; // ... before the row's key was placed
    int m_hubClients = 0;
    int m_stopListeners = 0;
    RecordingAppLauncher m_launcher;
    QList<QPointer<RecordingSoundPlayer>> m_players;
    QProcess m_window; // the focused window of another program
    QByteArray m_windowOutput;
    int m_windowMark = 0; // what the window printed before the row's press
    int m_openedMark = 0; // the addresses opened before the row's press
    SpotifyService *m_spotify = nullptr;
    QString m_id;
    int m_page = 0;
    int m_cell = -1; // the key's top-left cell
    QSize m_footprint { 1, 1 }; // the cells it covers
    QString m_soundFile;
    QString m_firstWidgetsProfile;
};

void TestDrawerKeys::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    f->browser->mode = SpotifyTest::BrowserDouble::Stay; // the addresses are recorded, never fetched
    f->fake.setDevices({ { "d1", "Desk", "Computer", 50 }, { "d2", "Phone", "Smartphone", 50 } });
    f->fake.setActiveDevice("d1");
    f->fake.setQueue({ { false, "First Light", 215000, "Morning Album", "The Fake Band", QString() },
                         { false, "Second Wind", 180000, "Morning Album", "The Fake Band", QString() },
                         { false, "Third Way", 190000, "Morning Album", "The Fake Band", QString() } },
        1);
    f->fake.setPlaying(true);
    CommonSettingController::getInstance()->setSpotifyInfo(f->grantedRecord());

    // The peers: Streamlabs (as the web apps reach it) and OBS Studio, running.
    m_slobs.loadDefaultModel();
    m_slobs.setToken(kSlobsToken);
    QVERIFY(m_slobs.listenWebSocket());
    connect(&m_slobs, &KdEmu::FakeSlobsServer::requestReceived, this,
        [this](const QJsonObject &request) { m_slobsRequests << request; });
    m_obs = std::make_unique<ObsTest::ObsFixture>();
    QrvPluginObsStudio::obsFamilyState().reset();
    QrvPluginObsStudio::PluginObsStudio::resetRunningCheckForTests();
    ProcessProbe::setInstance(std::make_shared<ObsRunning>());
    AppLauncher::setInstance(&m_launcher);
    PluginSoundBoardPlayer::setPlayerFactory([this] {
        auto *player = new RecordingSoundPlayer;
        player->setDevices({ { "speakers", "Speakers" } });
        m_players << player;
        return player;
    });
    m_soundFile = QFileInfo(f->dir.path() + "/chime.wav").absoluteFilePath();
    QVERIFY(writeSound(m_soundFile));
    QFile notes(f->dir.path() + "/notes.txt");
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("a file the App/File key opens\n");
    notes.close();

    for (const int code : { 129, 130, 100, 125, 126, 127, 128 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->remoteCommandController());
    QVERIFY(page());
    connect(m_app->remoteCommandController(), &RemoteCommandController::eventDidDispatch, this,
        [this](QWebSocket *, const QJsonObject &request) { m_hubTasks << request.value("task").toString(); });
    // As the accounts dialog stores them.
    m_app->eventReceived(m_app, EVENT_SET_STREAMLABS_TOKEN, QVariantList { kSlobsToken, int(m_slobs.webSocketPort()) });
    m_app->eventReceived(m_app, EVENT_SET_OBS_WEBSOCKETS_INFO, QVariantList { int(m_obs->obs->port()), QString() });
    m_spotify = m_app->remoteCommandController()->spotifyService();
    m_spotify->stopLoopTimer();
    m_spotify->setTimeSource([this] { return f->clock; });
    QVERIFY(waitFor([this] { return m_spotify->oauthorized() && m_spotify->workPhase() == 0; }));

    m_bench = std::make_unique<DeviceBench>();
    QCOMPARE(m_bench->initResult, 0);
    m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
    m_app->deviceInterface()->getScreenInterface()->setGridRule(5, 4);
    m_page = page()->currentPage();

    // The window that has the X input focus: another program's, as a chat or a game would be.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(&m_window, &QProcess::readyReadStandardOutput, this,
            [this] { m_windowOutput += m_window.readAllStandardOutput(); });
        m_window.start(QStringLiteral(ORVEL_PASTE_TARGET), { "--keys" });
        QVERIFY(m_window.waitForStarted());
        QVERIFY(waitFor([this] { return m_windowOutput.contains("READY"); }, 10000));
    }
}

bool TestDrawerKeys::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    int turns = 0;
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
        if (++turns % 10 == 0 && m_spotify)
            spotifyPass();
    }
    return true;
}

// One pass of the Spotify service's loop, a second later on the virtual clock, its replies
// answered.
void TestDrawerKeys::spotifyPass()
{
    f->clock += 1000;
    m_spotify->onServiceLoop();
    if (!QTest::qWaitFor([this] { return m_spotify->pendingReplies() == 0; }, 2000))
        qWarning() << "the Spotify service still waits for" << m_spotify->pendingReplies() << "replies";
}

QString TestDrawerKeys::placeKey(const QString &category)
{
    m_footprint = PlacementRules::footprintOf(category);
    const auto fits = [this] {
        if (m_cell % 5 + m_footprint.width() > 5 || m_cell / 5 + m_footprint.height() > 4)
            return false;
        for (int row = 0; row < m_footprint.height(); ++row)
            for (int column = 0; column < m_footprint.width(); ++column)
                if (!page()->getPluginIdWithPos(m_cell % 5 + column, m_cell / 5 + row).isEmpty())
                    return false;
        return true;
    };
    do {
        if (++m_cell == 20) {
            m_cell = 0;
            page()->onIndicatorPageClicked(++m_page);
        }
    } while (!fits());
    m_app->eventReceived(m_app->uiController(), EVENT_CREATE_PLUGIN,
        pluginRow(category, page()->currentPage(), m_cell % 5, m_cell / 5, category.section('.', -1)));
    const QString id = m_app->currentPluginId();
    if (id.isEmpty() || page()->getPluginIdWithPos(m_cell % 5, m_cell / 5) != id)
        return QString();
    return id;
}

// As the console reports them; a widget of several cells is touched away from its first one.
void TestDrawerKeys::tap()
{
    KdSdk::KdCore *core = m_app->core();
    const int column = m_cell % 5 + m_footprint.width() / 2;
    const int row = m_cell / 5 + m_footprint.height() / 2;
    emit core->touchEvent(quint16(column * 160 + 80), quint16(row * 120 + 60));
    emit core->touchEvent(0, 0);
}

QString TestDrawerKeys::pageAnswer(QWebEngineView *view, const QString &script)
{
    auto answer = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(script, [answer](const QVariant &value) { *answer = value; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 10000))
        return QStringLiteral("(no answer)");
    return answer->value().toString();
}

QStringList TestDrawerKeys::slobsRequests(const QString &method) const
{
    QStringList out;
    for (const QJsonObject &request : m_slobsRequests)
        if (request.value("method").toString() == method)
            out << request.value("params").toObject().value("resource").toString();
    return out;
}

// The shipped web app's settings page lists what Streamlabs has and the user picks one; the key
// page learns the choice and reads the state it shows.
bool TestDrawerKeys::setUpWebApp(const QString &category, const QString &choice)
{
    auto *face = qobject_cast<WidgetContainerIcon *>(m_app->profileController()->queryPluginWidget(m_id));
    auto *settings
        = qobject_cast<WidgetContainerProperty *>(m_app->profileController()->queryPluginPropertyWidget(m_id));
    if (!face || !settings)
        return false;
    const QString kind = category.section('.', -1);
    // The key page's first read of the state it shows: it is connected.
    static const QMap<QString, QString> kReads { { "record", "getModel" }, { "stream", "getModel" },
        { "scene", "activeSceneId" }, { "mute", "getSource" }, { "source", "getItem" } };
    const QString read = kReads.value(kind);
    if (choice.isEmpty()) {
        const int readsBefore = slobsRequests(read).size(); // the page is still loading
        return waitFor([&] { return slobsRequests(read).size() > readsBefore; });
    }
    const QString options = "Array.from(document.getElementById('choice').options)"
                            ".map(function (o) { return o.textContent; }).join('|')";
    if (!waitFor([&] { return pageAnswer(settings->view(), options).split('|').contains(choice); })) {
        qWarning() << "the settings page lists" << pageAnswer(settings->view(), options);
        return false;
    }
    // The key page is connected and its first read, made with no choice yet (a scene key's, a
    // status key's), has reached Streamlabs: the read the choice causes is then the next one, not
    // that first one arriving late. The other keys read nothing until they have a choice.
    const bool readsUnchosen = kind == "scene" || kind == "record" || kind == "stream";
    if (!waitFor([&] {
            return face->maskStyle().contains(QLatin1String(", 0%)"))
                && (!readsUnchosen || std::any_of(m_slobsRequests.cbegin() + qMin(m_slobsPlacedMark, m_slobsRequests.size()),
                    m_slobsRequests.cend(), [&](const QJsonObject &r) { return r.value("method").toString() == read; }));
        })) {
        qWarning() << "the key page did not connect:" << face->maskStyle();
        return false;
    }
    const int readsBefore = slobsRequests(read).size();
    pageAnswer(settings->view(),
        "var s = document.getElementById('choice'); var o = Array.from(s.options).filter(function (o) {"
        " return o.textContent === "
            + QString::fromUtf8(QJsonDocument(QJsonArray { choice }).toJson(QJsonDocument::Compact)).mid(1).chopped(1)
            + "; })[0]; s.value = o.value; s.dispatchEvent(new Event('change')); true");
    return waitFor([&] { return slobsRequests(read).size() > readsBefore; });
}

// The OBS Studio page: the collection, then the scene, source or audio, from what OBS has.
bool TestDrawerKeys::setUpObs(const QString &category, const QString &choice)
{
    QWidget *settings = m_app->profileController()->queryPluginPropertyWidget(m_id);
    if (!settings)
        return false;
    const QStringList names = choice.split('|', Qt::SkipEmptyParts);
    const QStringList combos = category.endsWith(".scene") ? QStringList { "ComboCollection", "ComboScene" }
        : category.endsWith(".source") ? QStringList { "ComboCollection", "ComboScene", "ComboSource" }
                                       : QStringList { "ComboCollection", "ComboSource" };
    for (int i = 0; i < names.size() && i < combos.size(); ++i) {
        auto *combo = settings->findChild<QComboBox *>(combos.at(i));
        if (!combo || !waitFor([&] { return combo->findText(names.at(i)) >= 0; })) {
            qWarning() << "no" << names.at(i) << "in" << combos.at(i);
            return false;
        }
        combo->setCurrentIndex(combo->findText(names.at(i)));
    }
    QWidget *face = m_app->profileController()->queryPluginWidget(m_id);
    const auto usable = [face] {
        auto *back = face->findChild<QLabel *>("baseBk");
        return back && !back->styleSheet().contains("disable");
    };
    return waitFor(usable);
}

bool TestDrawerKeys::setUp(const QString &category, const QString &choice)
{
    QWidget *settings = m_app->profileController()->queryPluginPropertyWidget(m_id);
    if (!settings)
        return false;
    if (category.startsWith("com.quorvex.slobs.webapp."))
        return setUpWebApp(category, choice);
    if (category.startsWith("com.quorvex.obsStudio."))
        return setUpObs(category, choice);
    if (category == "com.quorvex.system.openurl") {
        auto *url = settings->findChild<QLineEdit *>("txtEditPluginURL");
        if (!url)
            return false;
        url->clear(); // the page offers the maker's home page; the user types over it
        QTest::keyClicks(url, choice);
        return true;
    }
    if (category == "com.quorvex.system.openapp" || category == "com.quorvex.mixer.soundboard.player"
        || category == "com.quorvex.mixer.soundboard.stop") {
        RemoteCommandController *hub = m_app->remoteCommandController();
        if (category == "com.quorvex.mixer.soundboard.stop") {
            // The row has started another key's sound. The key asks nothing of the hub: it is
            // ready once its connection is, a turn of the event loop after the hub took it.
            if (!waitFor([&] { return hub->clientCount() > m_hubClients; }))
                return false;
            for (int turn = 0; turn < 5; ++turn)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return true;
        }
        // The player hears the stop keys once it has subscribed.
        if (category == "com.quorvex.mixer.soundboard.player"
            && !waitFor([&] { return hub->subscribers("remote.subject.sound.board.stop").size() > m_stopListeners; }))
            return false;
        // The file chooser answers with the file the user picks.
        ModalRunner::ScopedFileAnswerer answer(
            [this, choice](const ModalRunner::FileRequest &) { return QStringList { f->dir.path() + "/" + choice }; });
        auto *button = settings->findChild<QPushButton *>(
            category == "com.quorvex.system.openapp" ? "btnPluginOpenFile" : "btnSelectFile");
        if (!button)
            return false;
        button->click();
        return true;
    }
    if (category == "com.quorvex.system.text") {
        auto *text = settings->findChild<QPlainTextEdit *>("plainTextEditPluginInputText");
        if (!text)
            return false;
        text->setPlainText(choice);
        return true;
    }
    if (category == "com.quorvex.system.hotkey") {
        auto *edit = settings->findChild<QKeySequenceEdit *>("txtEditPluginInputHotkey");
        if (!edit)
            return false;
        edit->setKeySequence(QKeySequence(choice));
        return QMetaObject::invokeMethod(edit, "editingFinished");
    }
    if (category == "com.quorvex.system.multimedia") {
        auto *list = settings->findChild<QComboBox *>("cbMultimediaList");
        if (!list || choice.toInt() >= list->count())
            return false;
        list->setCurrentIndex(choice.toInt()); // the actions in the page's order
        return true;
    }
    if (category == "com.quorvex.spotify.play") {
        // The device the key plays on, from the list the hub pushed.
        auto *list = settings->findChild<QComboBox *>("combolstSpotifyPlayDeviceList");
        if (!list || !waitFor([&] { return list->findText(choice) >= 0; }))
            return false;
        list->setCurrentIndex(list->findText(choice));
    }
    if (category.startsWith("com.quorvex.spotify.")) {
        auto *face = qobject_cast<SpotifyKeyFace *>(m_app->profileController()->queryPluginWidget(m_id));
        if (!face)
            return false;
        // The device check's first tick, without its five seconds.
        face->reconnectSpotify_OauthPass();
        if (!waitFor([face] { return face->isKeyUsable(); }))
            return false;
        // The play key shows that the player plays (its "on" pair) before it is pressed.
        const auto showsOn = [face] {
            const auto *on = face->findChild<QLabel *>("imgPluginImage");
            const auto *off = face->findChild<QLabel *>("imgPluginImageOff");
            return on && off && !on->isHidden() && off->isHidden();
        };
        return category != "com.quorvex.spotify.play" || waitFor(showsOn);
    }
    if (category.endsWith("switchHotkeyProfile") || category.endsWith("switchMixerProfile")) {
        auto *list = settings->findChild<QComboBox *>("cbProfile");
        if (!list || !waitFor([&] { return list->findText(choice) >= 0; }))
            return false;
        list->setCurrentIndex(list->findText(choice));
        QMetaObject::invokeMethod(list, "activated", Q_ARG(int, list->currentIndex()));
        return true;
    }
    if (category == "com.quorvex.mixer.mixer.volumes") // once it shows the mixes the hub told it of
        return waitFor([this] { return observe("dashboard lock").startsWith("mix "); });
    // The mixer keys as they come (their defaults are what the drawer gives), once they have
    // asked the application for the state they show.
    static const QMap<QString, QString> kQueries {
        { "com.quorvex.quorvexMixer.monitor", "remote.command.query.monitor" },
        { "com.quorvex.quorvexMixer.mixSwitch", "remote.command.query.headphone.output" },
        { "com.quorvex.quorvexMixer.muteAudioChannel", "remote.command.query.mixer.mute" },
    };
    const QString query = kQueries.value(category);
    return query.isEmpty() || waitFor([&] { return m_hubTasks.mid(m_hubMark).contains(query); });
}

QString TestDrawerKeys::faceLook()
{
    QWidget *face = m_app->profileController()->queryPluginWidget(m_id);
    if (qobject_cast<SpotifyKeyFace *>(face))
        return QString(); // its picture pairs follow the service's looks, a second apart
    if (auto *web = qobject_cast<WidgetContainerIcon *>(face))
        return web->iconFile();
    if (auto *button = qobject_cast<ButtonKeyFace *>(face))
        return button->imagePath() + " " + button->title();
    return QString();
}

void TestDrawerKeys::saveFace(const QString &name)
{
    const QString folder = qEnvironmentVariable("ORVEL_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    if (QWidget *face = m_app->profileController()->queryPluginWidget(m_id))
        face->grab().save(folder + "/" + QString(name).replace(QRegularExpression("[^A-Za-z0-9]+"), "-") + ".png");
}

// The mixer mode, chosen from the page's mode menu.
void TestDrawerKeys::setMixerMode(int mode)
{
    if (m_app->mixerMode() == mode)
        return;
    ModalRunner::ScopedDialogAnswerer answer([mode](QDialog *menu) { menu->done(mode); });
    page()->form()->btnChangeMode->click();
}

// The set of keys the page shows, as the profiles keep it.
QString TestDrawerKeys::widgetsProfileId()
{
    QJsonObject reply;
    m_app->profileController()->executeTask(
        { { "task", "profile.controller.task.query.recent.used.hotkey.profile" } }, reply);
    return reply.value("success").toObject().value("id").toString();
}

QString TestDrawerKeys::observe(const QString &place)
{
    const QString collection = m_slobs.activeCollectionId();
    const auto slobsSource = [&](const QString &name) -> const KdEmu::FakeSlobsServer::Source * {
        for (const auto &source : m_slobs.collection(collection)->sources)
            if (source.name == name)
                return &source;
        return nullptr;
    };
    if (place == "slobs recording")
        return m_slobs.recordingStatus();
    if (place == "slobs streaming")
        return m_slobs.streamingStatus();
    if (place == "slobs scene") {
        for (const auto &scene : m_slobs.collection(collection)->scenes)
            if (scene.id == m_slobs.collection(collection)->activeSceneId)
                return scene.name;
        return QString();
    }
    if (place.startsWith("slobs mute ")) {
        const auto *source = slobsSource(place.mid(11));
        return source ? (source->muted ? "muted" : "unmuted") : "no source";
    }
    if (place.startsWith("slobs item ")) {
        const QStringList names = place.mid(11).split('/');
        for (const auto &scene : m_slobs.collection(collection)->scenes)
            for (const auto &item : scene.items)
                if (scene.name == names.value(0) && slobsSource(names.value(1))
                    && item.sourceId == slobsSource(names.value(1))->id)
                    return item.visible ? "shown" : "hidden";
        return "no item";
    }
    const FakeObsStudio::Model obs = m_obs->obs->model();
    if (place == "obs scene")
        return obs.currentScene;
    if (place == "obs recording")
        return obs.recording ? "recording" : "off";
    if (place == "obs streaming")
        return obs.streaming ? "streaming" : "off";
    if (place.startsWith("obs item ")) {
        const QStringList names = place.mid(9).split('/');
        for (const auto &c : obs.collections)
            for (const auto &s : c.scenes)
                for (const auto &i : s.items)
                    if (c.name == obs.currentCollection && s.name == names.value(0) && i.name == names.value(1))
                        return i.visible ? "shown" : "hidden";
        return "no item";
    }
    if (place.startsWith("obs audio ")) {
        for (const auto &c : obs.collections)
            for (const auto &a : c.globalAudio)
                if (c.name == obs.currentCollection && a.name == place.mid(10))
                    return a.muted ? "muted" : "unmuted";
        return "no audio";
    }
    if (place == "spotify volume")
        return QString::number(f->fake.volume());
    if (place == "spotify track")
        return QString::number(f->fake.currentIndex());
    if (place == "spotify shuffle")
        return f->fake.shuffle() ? "on" : "off";
    if (place == "spotify repeat")
        return f->fake.repeat();
    if (place == "spotify playing")
        return f->fake.isPlaying() ? "on " + f->fake.activeDevice() : "paused";
    if (place == "opened") {
        if (f->browser->opened.size() <= m_openedMark)
            return QString();
        const QUrl url = f->browser->opened.last();
        return url.isLocalFile() ? "file " + QFileInfo(url.toLocalFile()).fileName() : url.toString();
    }
    if (place == "x input") {
        QStringList lines;
        for (const QByteArray &line : m_windowOutput.mid(m_windowMark).split('\n'))
            if (line.startsWith("KEY ") || line.startsWith("TEXT ") || line == "ENTER")
                lines << QString::fromUtf8(line);
        return lines.join(" | ");
    }
    if (place == "sound") {
        if (m_players.isEmpty() || !m_players.last())
            return "no player";
        const QString file = QFileInfo(m_players.last()->file()).fileName();
        return (m_players.last()->isPlaying() ? "playing" : "stopped") + (file.isEmpty() ? "" : " " + file);
    }
    if (place == "console mutes") {
        int mask = 0;
        for (int channel = 0; channel < 6; ++channel) {
            bool muted = false;
            if (m_app->deviceInterface()->getKnobInterface()->getMixerMute(0, channel, muted) != 0)
                return "unreadable";
            mask |= muted ? 1 << channel : 0;
        }
        return QString::number(mask);
    }
    if (place == "console monitor")
        return m_app->deviceInterface()->getKnobInterface()->isMonitor() ? "on" : "off";
    if (place == "dashboard lock") {
        // The mix its knobs follow, as its face and its settings page show it.
        auto *face = qobject_cast<WidgetMixerDashboardIcon *>(m_app->profileController()->queryPluginWidget(m_id));
        QWidget *settings = m_app->profileController()->queryPluginPropertyWidget(m_id);
        auto *creator = settings ? settings->findChild<QRadioButton *>("radioCreator") : nullptr;
        auto *audience = settings ? settings->findChild<QRadioButton *>("radioAudience") : nullptr;
        if (!face || !creator || !audience)
            return "no dashboard";
        if (face->findChild<QWidget *>("widgetCreator")->isHidden())
            return "single mix";
        const QList<PemmoMixerOutputKnob *> &tiles = face->outputKnobs();
        const QString shown = tiles[1]->isLocked() ? "mix 1" : tiles[2]->isLocked() ? "mix 2" : "none";
        const QString picked = creator->isChecked() ? "mix 1" : audience->isChecked() ? "mix 2" : "none";
        return shown == picked ? shown : "face " + shown + ", page " + picked;
    }
    if (place == "console headphones")
        return QString::number(m_app->deviceInterface()->getKnobInterface()->getSpeakerSource());
    if (place == "hotkey profile") {
        QJsonObject reply;
        m_app->profileController()->executeTask(PluginTaskCommand().queryWidgetsProfiles(), reply);
        const QString id = widgetsProfileId();
        for (const QJsonValue &profile : reply.value("success").toArray())
            if (profile.toObject().value("id").toString() == id)
                return profile.toObject().value("title").toString();
        return id;
    }
    if (place == "mixer profile") {
        QJsonObject reply;
        m_app->profileController()->executeTask(PluginTaskCommand().queryMixerProfiles(), reply);
        for (const QJsonValue &profile : reply.value("success").toArray())
            if (profile.toObject().value("id").toString() == m_app->mixerProfileId())
                return profile.toObject().value("title").toString();
        return m_app->mixerProfileId();
    }
    return "unknown place " + place;
}

void TestDrawerKeys::everyKeyTheDrawerOffersHasARow()
{
    QJsonObject reply;
    m_app->profileController()->executeTask(PluginTaskCommand().queryPluginCategory(), reply);
    const QJsonObject tree = reply.value("param").toObject();
    QStringList offered;
    for (const char *part : { "built_in", "V2" })
        for (const QJsonValue &group : tree.value(part).toArray())
            for (const QJsonValue &entry : group.toObject().value("subnode").toArray())
                offered << entry.toObject().value("category").toString();
    QStringList rows;
    for (const KeyRow &row : keyRows())
        rows << row.category;
    QStringList missing, extra;
    for (const QString &category : qAsConst(offered))
        if (!rows.contains(category))
            missing << category;
    for (const QString &category : qAsConst(rows))
        if (!offered.contains(category))
            extra << category;
    QVERIFY2(missing.isEmpty() && extra.isEmpty(),
        qPrintable("without a row: " + missing.join(", ") + "; not offered: " + extra.join(", ")));
    QCOMPARE(rows.size(), offered.size());
}

void TestDrawerKeys::pressActs_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("reason");
    for (const KeyRow &row : keyRows())
        QTest::newRow(row.name) << row.category << row.choice << row.place << row.before << row.after << row.again
                                << row.reason;
}

void TestDrawerKeys::pressActs()
{
    QFETCH(QString, category);
    QFETCH(QString, choice);
    QFETCH(QString, place);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, again);
    QFETCH(QString, reason);
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    if (place == "x input" && QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("no X display to send keys to (the program runs under xvfb-run through with-own-display.sh)");
    if (category.startsWith("com.quorvex.spotify.")) {
        // The player every Spotify row starts from.
        f->fake.setActiveDevice("d1");
        f->fake.setQueue({ { false, "First Light", 215000, "Morning Album", "The Fake Band", QString() },
                             { false, "Second Wind", 180000, "Morning Album", "The Fake Band", QString() },
                             { false, "Third Way", 190000, "Morning Album", "The Fake Band", QString() } },
            1);
        f->fake.setDevices({ { "d1", "Desk", "Computer", 50 }, { "d2", "Phone", "Smartphone", 50 } });
        f->fake.setPlaying(true);
        f->fake.setShuffle(false);
        f->fake.setRepeat("off");
        spotifyPass();
    }
    if (category.endsWith("switchHotkeyProfile") && m_firstWidgetsProfile.isEmpty()) {
        // Another set of keys to switch to; the page goes back to the first one.
        m_firstWidgetsProfile = widgetsProfileId();
        QVariantList values;
        for (int i = 0; i < 50; ++i)
            values << QVariant();
        values[2] = choice;
        m_app->eventReceived(m_app->uiController(), EVENT_CREATE_WIDGETS_PROFILE, values);
        values[18] = m_firstWidgetsProfile;
        m_app->eventReceived(m_app->uiController(), EVENT_SWITCH_WIDGETS_PROFILE, values);
        QCOMPARE(widgetsProfileId(), m_firstWidgetsProfile);
        m_cell = -1;
        m_page = page()->currentPage();
    }
    if (category.endsWith("switchMixerProfile")) {
        const QString first = m_app->mixerProfileId();
        QVariantList values;
        for (int i = 0; i < 50; ++i)
            values << QVariant();
        values[2] = choice;
        m_app->eventReceived(m_app->uiController(), EVENT_CREATE_MIXER_PROFILE, values);
        page()->updateMixerProfile(first);
        QVERIFY(waitFor([&] { return m_app->mixerProfileId() == first; }));
    }
    // The mix switch acts in dual mix only (its page says so): the user switches first.
    setMixerMode(choice == "dual mix" ? 1 : 0);
    QCOMPARE(m_app->mixerMode(), choice == "dual mix" ? 1 : 0);
    const auto singleMixAgain = qScopeGuard([this] { setMixerMode(0); });
    RemoteCommandController *hub = m_app->remoteCommandController();
    const QString stopSubject = QStringLiteral("remote.subject.sound.board.stop");
    m_stopListeners = hub->subscribers(stopSubject).size();
    if (category == "com.quorvex.mixer.soundboard.stop") {
        // A sound board key playing its sound.
        m_id = placeKey("com.quorvex.mixer.soundboard.player");
        QVERIFY(!m_id.isEmpty());
        QVERIFY(setUp("com.quorvex.mixer.soundboard.player", choice));
        tap();
        QVERIFY(waitFor([this] { return observe("sound") == "playing chime.wav"; }));
    }
    m_hubMark = m_hubTasks.size();
    m_hubClients = hub->clientCount();
    m_slobsPlacedMark = m_slobsRequests.size();
    m_id = placeKey(category);
    QVERIFY2(!m_id.isEmpty(), "the key was not placed");
    QVERIFY2(setUp(category, choice), "the settings page did not take the choice");
    m_windowMark = m_windowOutput.size();
    m_openedMark = f->browser->opened.size();
    const auto now = [&] { return observe(place); };
    if (before != "*")
        QCOMPARE(now(), before);
    if (category.startsWith("com.quorvex.slobs.webapp.")) {
        // The face shows what Streamlabs holds before the press, as a person sees it.
        const bool on = QStringList { "recording", "live", "muted", "shown", choice }.contains(before);
        auto *face = qobject_cast<WidgetContainerIcon *>(m_app->profileController()->queryPluginWidget(m_id));
        QVERIFY(face);
        QVERIFY2(waitFor([&] { return face->iconFile().endsWith(on ? "key_on.png" : "key_off.png"); }),
            qPrintable("the face shows " + face->iconFile()));
        // A key whose state is off looks so before its page has reached Streamlabs too, and a press
        // then is dropped as the dimmed face says: the page lifts the dimming once it is connected.
        QVERIFY2(waitFor([&] { return face->maskStyle().contains(QLatin1String(", 0%)")); }),
            qPrintable("the face stays dimmed: " + face->maskStyle()));
    }
    m_bench->console.clearJournal();

    const bool spotify = category.startsWith("com.quorvex.spotify.");
    if (spotify) // the key knows the player as the service's last look saw it
        spotifyPass();
    // (The sound board's faces show no playing state.)
    const QString look = category.contains(".soundboard.") ? QString() : faceLook();
    const int obsMark = m_obs->obs->requests().size();
    const int slobsMark = m_slobsRequests.size();
    // What the press sent the peer, for the failure's message.
    const auto sent = [&] {
        QStringList out;
        for (const QJsonObject &r : m_obs->obs->requests().mid(obsMark))
            out << r.value("request-type").toString() + " " + r.value("item").toString();
        for (const QJsonObject &r : m_slobsRequests.mid(slobsMark))
            out << r.value("method").toString() + " " + r.value("params").toObject().value("resource").toString();
        return out.join(", ");
    };
    saveFace(QString(QTest::currentDataTag()) + " before");
    tap();
    QVERIFY2(waitFor([&] { return now() == after; }),
        qPrintable(
            QStringLiteral("%1 is \"%2\" after the press, not \"%3\" (sent: %4)").arg(place, now(), after, sent())));
    if (place.startsWith("console "))
        QVERIFY2(!m_bench->trace().isEmpty(), "nothing reached the console");
    if (!look.isEmpty())
        waitFor([&] { return faceLook() != look; }, 5000); // for the picture of the face that follows
    saveFace(QString(QTest::currentDataTag()) + " after");
    if (again.isEmpty())
        return;
    // A person presses again once the face shows what the first press did.
    if (!look.isEmpty())
        QVERIFY2(waitFor([&] { return faceLook() != look; }), qPrintable("the face still shows " + look));
    tap();
    QVERIFY2(waitFor([&] { return now() == again; }),
        qPrintable(QStringLiteral("%1 is \"%2\" after a second press, not \"%3\"").arg(place, now(), again)));
}

void TestDrawerKeys::cleanupTestCase()
{
    if (m_window.state() != QProcess::NotRunning) {
        m_window.kill();
        m_window.waitForFinished();
    }
    // The core goes while its emulated bus still exists.
    if (m_bench) {
        m_app->closeDevice();
        m_bench.reset();
    }
    PluginSoundBoardPlayer::setPlayerFactory({});
    AppLauncher::setInstance(nullptr);
    ProcessProbe::setInstance(nullptr);
    m_obs.reset();
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    WebPluginScheme::registerScheme();
    MainController app(argc, argv, QStringLiteral("tst_app_drawerkeys-%1").arg(QCoreApplication::applicationPid()));
    // Made before the test run starts logging, so that its log capture outlives the run.
    SpotifyTest::Fixture fixture;
    // The fixture's capture turns every category on; the table's output needs none of it.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nqt.*.info=false"));
    TestDrawerKeys test(&app, &fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_drawerkeys.moc"
