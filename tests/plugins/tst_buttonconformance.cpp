/*
 * Runs one conformance suite over every button category. A table of expected titles, images,
 * replies, saved-setting keys, analytics labels and hub queries drives data-driven Qt tests. These
 * tests create buttons through ButtonFixture and compare what each button answers, sends and
 * reports. A second table lists categories as freshly made keys, some with a running peer (a fake
 * OBS Studio, or a premium Spotify login), and checks that their settings pages show no complaint.
 * initTestCase swaps platform services for recording doubles and shortens the creation-report
 * delay before any row runs, and init clears recorded analytics before each row. Each _data slot
 * builds its rows from rows() or newKeyRows(), so a category added there reaches every test that
 * reads that table.
 */
#include "../ui/LanguageFont.h"
#include "../ui/RawKeyScan.h"
#include "ButtonConformance.h"
#include "obs/ObsTestSupport.h"

#include "platform/ProcessProbe.h"
#include "platform/RecordingSoundPlayer.h"
#include "plugins/OBS/PluginOBSMixerAudio.h"
#include "plugins/OBS/PluginOBSRecord.h"
#include "plugins/OBS/PluginOBSScenes.h"
#include "plugins/OBS/PluginOBSSource.h"
#include "plugins/OBS/PluginOBSStream.h"
#include "plugins/OBS/PluginObsStudio.h"
#include "plugins/QrvMixer/MaskedKeyFace.h"
#include "plugins/QrvMixer/MixerDashboard/PluginMixerDashboard.h"
#include "plugins/QrvMixer/PluginMixSwitch.h"
#include "plugins/QrvMixer/PluginMixerMute.h"
#include "plugins/QrvMixer/PluginMonitor.h"
#include "plugins/QrvMixer/PluginSoundBoardPlayer.h"
#include "plugins/QrvMixer/PluginSoundBoardStop.h"
#include "plugins/QrvMixer/PluginSwitchHotkeyProfile.h"
#include "plugins/QrvMixer/PluginSwitchMixerProfile.h"
#include "plugins/QrvMixer/WidgetPropertySoundBoardPlayer.h"
#include "plugins/Spotify/PluginSpotifyNext.h"
#include "plugins/Spotify/PluginSpotifyPlayInfo.h"
#include "plugins/Spotify/PluginSpotifyPlayPause.h"
#include "plugins/Spotify/PluginSpotifyPrevious.h"
#include "plugins/Spotify/PluginSpotifyRepeat.h"
#include "plugins/Spotify/PluginSpotifyShuffle.h"
#include "plugins/Spotify/PluginSpotifyVolDown.h"
#include "plugins/Spotify/PluginSpotifyVolUp.h"
#include "plugins/Spotify/SpotifyKeyFace.h"
#include "plugins/Streamlabs/PluginSLOBSMixerAudio.h"
#include "plugins/Streamlabs/PluginSLOBSRecord.h"
#include "plugins/Streamlabs/PluginSLOBSScene.h"
#include "plugins/Streamlabs/PluginSLOBSSource.h"
#include "plugins/Streamlabs/PluginSLOBSStream.h"
#include "plugins/System/PluginCreateGroup.h"
#include "plugins/System/PluginInputHotkey.h"
#include "plugins/System/PluginInputText.h"
#include "plugins/System/PluginOpenFile.h"
#include "plugins/System/PluginOpenUrl.h"
#include "plugins/System/PluginSystemMultimedia.h"
#include "plugins/Twitch/PluginTwitchChatBox.h"
#include "plugins/Twitch/PluginTwitchFollower.h"
#include "plugins/Twitch/PluginTwitchViewer.h"
#include "plugins/Vidorra/PluginVidorraRecord.h"
#include "plugins/Vidorra/PluginVidorraScenes.h"
#include "plugins/Vidorra/PluginVidorraScreenshot.h"
#include "plugins/Vidorra/PluginVidorraSource.h"
#include "plugins/Vidorra/PluginVidorraStream.h"
#include "plugins/Youtube/PluginYoutubeChatBox.h"
#include "plugins/Youtube/PluginYoutubeFollower.h"
#include "plugins/Youtube/PluginYoutubeSubscribe.h"
#include "plugins/feeds/ChatboxSessionManager.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include "platform/RecordingDesktopOpener.h"
#include "platform/RecordingKeyInjector.h"
#include "platform/RecordingMediaKeyPoster.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTranslator>

namespace {
// Event type that replyTable expects every button to answer with an empty object, alongside the
// other passive event types it sends.
const char *const kDidReceive = "qrv.kd.plugin.event.did.receive.settings";

// One row per button category; each family adds its rows here.
QList<ConformanceRow> rows()
{
    // Rows are appended in order, and categories() turns each one into a data row named by its
    // category in that same order.
    QList<ConformanceRow> table;
    // The mute button's hub answer lists six channels of mixer 0, all muted; hubCycle feeds it
    // before the buttons exist and expects both faces to switch to the "on" image.
    ConformanceRow mute;
    mute.category = "com.quorvex.quorvexMixer.muteAudioChannel";
    mute.offTitle = "Mute";
    mute.offImage = ":/images/mainpage_btn_kd_mute_off.gif";
    mute.analyticsAction = "PluginMixer";
    mute.analyticsLabel = "Mute";
    mute.subject = "remote.subject.mixer.mute";
    mute.query = "remote.command.query.mixer.mute";
    // The answer is parsed from a raw JSON literal; QJsonDocument::fromJson yields a null document
    // on a parse error, so a broken literal would leave onAnswer as an empty object.
    mute.onAnswer = QJsonDocument::fromJson(R"({"task":"remote.command.query.mixer.mute","mode":0,"success":[
        {"mixer":0,"channels":[{"type":"mic","category":0,"muted":true},{"type":"line_in","category":1,"muted":true},
        {"type":"console","category":2,"muted":true},{"type":"system","category":3,"muted":true},
        {"type":"game","category":4,"muted":true},{"type":"chat","category":5,"muted":true}]}]})")
                        .object();
    mute.onImage = ":/images/mainpage_btn_kd_mute_on.png";
    // Thirteen keys the mute button saves besides its common ones; settingsEnvelope sorts
    // commonKeys plus memberKeys and requires the saved payload's keys to equal them exactly.
    mute.memberKeys = QStringList { "muteAll", "creatorsMic", "creatorsLineIn", "creatorsConsole", "creatorsSystem",
        "creatorsGame", "creatorsChat", "audienceMic", "audienceLineIn", "audienceConsole", "audienceSystem",
        "audienceGame", "audienceChat" };
    table << mute;

    // The profile switches: a fixed face; the hub cycle fills the page's list only.
    for (const QString &kind : { QStringLiteral("hotkey"), QStringLiteral("mixer") }) {
        ConformanceRow row;
        const QString twin = kind == "hotkey" ? "Hotkey" : "Mixer";
        row.category = "com.quorvex.quorvexMixer.switch" + twin + "Profile";
        row.offTitle = "Switch";
        row.offImage
            = kind == "hotkey" ? ":/images/mainpage_btn_kd_hkswitch.png" : ":/images/mainpage_btn_kd_mxswitch.png";
        row.analyticsAction = "PluginMixer";
        row.analyticsLabel = twin + "ProfileSwitch";
        row.subject = "remote.subject.switch." + kind + ".profile";
        row.query = "remote.command.query." + kind + ".profile";
        // The answer carries one profile; because onImage equals offImage, hubCycle's image checks
        // pass without the face changing.
        row.onAnswer = QJsonObject { { "task", row.query },
            { "success", QJsonArray { QJsonObject { { "id", "p1" }, { "type", 0 }, { "title", "One" } } } } };
        row.onImage = row.offImage;
        row.memberKeys = QStringList { "profileId" };
        table << row;
    }
    ConformanceRow monitor;
    monitor.category = "com.quorvex.quorvexMixer.monitor";
    monitor.offTitle = "Monitor";
    monitor.offImage = ":/images/mainpage_btn_kd_monitor_off.png";
    monitor.analyticsAction = "PluginMixer";
    monitor.analyticsLabel = "Monitor";
    monitor.subject = "remote.subject.monitor";
    monitor.query = "remote.command.query.monitor";
    // The monitor's answer is a bare boolean success, unlike the list the mute answer carries.
    monitor.onAnswer = QJsonObject { { "task", monitor.query }, { "success", true } };
    monitor.onImage = ":/images/mainpage_btn_kd_monitor_on.png";
    table << monitor;
    // The mix switch acts only once an answer says dual-mix mode.
    ConformanceRow mixSwitch;
    mixSwitch.category = "com.quorvex.quorvexMixer.mixSwitch";
    mixSwitch.offTitle = "Creator";
    mixSwitch.offImage = ":/images/mainpage_btn_kd_switchmx_m1.png";
    mixSwitch.analyticsAction = "PluginMixer";
    mixSwitch.analyticsLabel = "MixSwitch";
    mixSwitch.subject = "remote.subject.headphone.output";
    mixSwitch.query = "remote.command.query.headphone.output";
    // The answer that hubCycle feeds; makeUsable below sends a different one (success 0) for the
    // same query.
    mixSwitch.onAnswer = QJsonObject { { "task", mixSwitch.query }, { "success", 1 }, { "mode", 1 } };
    mixSwitch.onImage = ":/images/mainpage_btn_kd_switchmx_m2.png";
    // Stores a dual-mix answer, then pushes a subject message so the button asks again. It returns
    // true only if the face is a MaskedKeyFace and unmasks within 5 seconds; replyTable has
    // already checked the masked button does nothing.
    mixSwitch.makeUsable = [](ButtonFixture &f, const QString &id) {
        const QString query = "remote.command.query.headphone.output";
        f.answers.insert(query, QJsonObject { { "task", query }, { "success", 0 }, { "mode", 1 } });
        f.hub.sendSubjectMessage("remote.subject.headphone.output", { { "task", "remote.command.subject.message" } });
        auto *face = qobject_cast<MaskedKeyFace *>(f.face(id));
        return face && QTest::qWaitFor([face] { return !face->isMasked(); }, 5000);
    };
    table << mixSwitch;
    // The sound-board player acts once it has an existing file; a press reports twice.
    ConformanceRow player;
    player.category = "com.quorvex.mixer.soundboard.player";
    player.offTitle = "Player";
    player.offImage = ":/images/mainpage_btn_kd_soundboard_play.png";
    player.analyticsAction = "PluginMixer";
    player.analyticsLabel = "SoundboardPlayer";
    player.memberKeys = QStringList { "filePath", "playMode", "volume", "output" };
    // replyTable expects two ExecuteWidget reports after the trigger for this row instead of the
    // usual count.
    player.executeReports = 2;
    player.makeUsable = [](ButtonFixture &f, const QString &id) {
        // Static, so the directory and its clip survive for the whole run and a path handed to an
        // earlier row's page stays valid; it is created only on first use.
        static QTemporaryDir dir;
        const QString file = dir.filePath("clip.wav");
        QFile clip(file);
        // Opening for writing creates an empty file; only its existence matters, and a failure to
        // create it fails the row.
        if (!clip.open(QIODevice::WriteOnly))
            return false;
        clip.close();
        // Emits the page's file-changed signal as if the user had picked the file, driving the
        // same path a real choice takes.
        emit qobject_cast<WidgetPropertySoundBoardPlayer *>(f.page(id))->soundFileDidChange(file);
        // Checked at once with no wait, so the face must unmask synchronously while the signal is
        // handled.
        return !qobject_cast<MaskedKeyFace *>(f.face(id))->isMasked();
    };
    table << player;
    // No subject, answer or makeUsable: hubCycle skips this row and replyTable presses it straight
    // away.
    ConformanceRow stop;
    stop.category = "com.quorvex.mixer.soundboard.stop";
    stop.offTitle = "Stop";
    stop.offImage = ":/images/mainpage_btn_kd_soundboard_stop.png";
    stop.analyticsAction = "PluginMixer";
    stop.analyticsLabel = "SoundboardStop";
    table << stop;

    // The system buttons share one frame: stored settings "Title", "ImagePath" and their own keys,
    // no hub cycle, and a new button asks for its settings and saves back what it was given.
    const auto system = [](const QString &category, const QString &title, const QString &image, const QString &label,
                            const QStringList &memberKeys) {
        // Defaults shared by the system rows: an empty key-up reply, a trigger that clears the
        // pressed look, and a get then a set of settings at creation. Each caller overrides only
        // what differs.
        ConformanceRow row;
        row.category = category;
        row.offTitle = title;
        row.offImage = image;
        row.analyticsAction = "PluginSystem";
        row.analyticsLabel = label;
        row.memberKeys = memberKeys;
        row.commonKeys = QStringList { "Title", "ImagePath" };
        row.titleKey = "Title";
        row.keyDownReply = QJsonObject { { "success", "test to show key down success message" } };
        row.keyUpReply = QJsonObject();
        row.triggerClearsOverlay = true;
        row.typesAtCreation = QStringList { "qrv.kd.plugin.event.get.settings", "qrv.kd.plugin.event.set.settings" };
        return row;
    };
    ConformanceRow hotkey
        = system("com.quorvex.system.hotkey", "Hotkey", ":/images/mainpage_btn_hotkey.png", "Hotkey", { "SendHotkey" });
    // Overrides the default key-down text; replyTable compares replies with QCOMPARE, so the
    // string must match the button's reply character for character.
    hotkey.keyDownReply = QJsonObject { { "success", "test to show key downj success message" } };
    hotkey.triggerReply = QJsonObject { { "id", "b1" }, { "success", true } }; // no key assigned: a single part
    table << hotkey;
    ConformanceRow media
        = system("com.quorvex.system.multimedia", "Multimedia", ":/images/mainpage_btn_multimedia.png", "Multimedia",
            { "ImagePath0", "ImagePath1", "ImagePath2", "ImagePath3", "ImagePath4", "ImagePath5", "ImagePath6",
                "MultimediaIndex" });
    media.commonKeys = QStringList { "Title" }; // one picture per action instead of "ImagePath"
    // The multimedia button's key-down answers with an "error" member rather than "success".
    media.keyDownReply = QJsonObject { { "error", "test to show key down fail message" } };
    media.triggerReply = QJsonObject { { "id", "b1" }, { "success", true } };
    media.typesAtCreation = QStringList { "qrv.kd.plugin.event.get.settings" }; // its page's fill does not save
    table << media;
    ConformanceRow file
        = system("com.quorvex.system.openapp", "App/File", ":/images/mainpage_btn_app.png", "AppFile", { "FilePath" });
    // With triggerReports false, replyTable expects zero ExecuteWidget reports after the trigger,
    // whatever executeReports holds.
    file.triggerReply = QJsonObject { { "success", "test to show key up success message" } };
    file.triggerReports = false; // nothing chosen, nothing opened
    table << file;
    ConformanceRow text = system("com.quorvex.system.text", "Text", ":/images/mainpage_btn_text.png", "Text",
        { "SendText", "PressEnterStatus" });
    text.triggerReply = QJsonObject { { "success", "test to show key up success message" } };
    // Showing the (empty) stored text in the box counts as a change and saves once more.
    text.typesAtCreation << "qrv.kd.plugin.event.set.settings";
    table << text;
    ConformanceRow url
        = system("com.quorvex.system.openurl", "URL", ":/images/mainpage_btn_url.png", "Website", { "Url" });
    url.triggerReply = QJsonObject { { "success", "test to show key up success message" } };
    url.typesAtCreation = QStringList(); // its settings come with init: nothing asked, nothing sent back
    table << url;
    // The group row reuses the URL title and image but has an empty analytics action, so
    // replyTable skips its report count and createReportOnceForNewButtonsOnly skips it.
    ConformanceRow group
        = system("com.quorvex.quorvexMixer.group", "URL", ":/images/mainpage_btn_url.png", "", { "Url" });
    group.analyticsAction = "";
    // Copied from the url row so both expect the same trigger reply.
    group.triggerReply = url.triggerReply;
    table << group;
    // The Spotify transport buttons act only while signed in with premium, a device listed
    // and a player active; the face learns all three from the hub's pushes.
    const auto spotifyUsable = [](ButtonFixture &f, const QString &id) {
        CommonSettingController::getInstance()->setSpotifyInfo(
            QJsonObject { { "user id", "listener" }, { "product", "premium" } });
        auto *face = qobject_cast<SpotifyKeyFace *>(f.face(id));
        // Captures the fixture by reference; it is used only inside this call, while the fixture
        // is alive.
        const auto push = [&f](const QString &task, const QJsonValue &params) {
            f.hub.sendSubjectMessage("remote.subject.spotify", QJsonObject { { "task", task }, { "params", params } });
        };
        if (!face || !QTest::qWaitFor([face] { return face->state() == STATE_SPOTIFY_WO_LOGIN; }, 5000))
            return false;
        push("SpotifyQueryAuthorizationState", true);
        push("SpotifyQueryDevices", QJsonArray { QJsonObject { { "id", "d1" } } });
        push("NotificationSpotifyCurrentlyPlaying", QJsonObject { { "device", QJsonObject { { "id", "d1" } } } });
        return QTest::qWaitFor([face] { return face->isKeyUsable(); }, 5000);
    };
    // Only these two transport buttons have conformance rows; every other Spotify key appears only
    // in newKeyRows.
    const struct {
        const char *category;
        const char *title;
        const char *image;
        const char *label;
    } spotify[] = {
        { "com.quorvex.spotify.next", "Next", ":/images/mainpage_btn_spotify_next.png", "NextSong" },
        { "com.quorvex.spotify.previous", "Previous", ":/images/mainpage_btn_spotify_previous.png", "PreviousSong" },
    };
    for (const auto &member : spotify) {
        ConformanceRow row;
        row.category = member.category;
        row.offTitle = member.title;
        row.offImage = member.image;
        row.analyticsAction = "PluginSpotify";
        row.analyticsLabel = member.label;
        // Spotify rows have no member keys, so the saved payload must hold exactly these five.
        row.commonKeys
            = QStringList { "TitleTextOn", "TitleTextOff", "ImageOnFilename", "ImageOffFilename", "LedSwitch" };
        row.titleKey = "TitleTextOn";
        // Object name of the title box that settingsEnvelope types into; the system rows leave
        // titleEdit as the row type's default.
        row.titleEdit = "txtEditPluginTitle";
        row.keyDownReply = QJsonObject { { "success", "test to show key down success message" } };
        row.keyUpReply = QJsonObject();
        row.triggerReply = QJsonObject { { "success", "test to show key up success message" } };
        row.makeUsable = spotifyUsable;
        table << row;
    }
    return table;
}
} // namespace

namespace {
// A new key meets its peer as the user finds it: running, signed in, its lists to hand.
// start brings the peer up before the key is made (what it returns keeps it up);
// settled says when the page shows what the peer listed.
struct NewKeyRow {
    QString category;
    // Null means no peer. The returned pointer erases the peer's type; the test holds it in a
    // local declared after the fixture, so the peer is released before the fixture.
    std::function<std::shared_ptr<void>(ButtonFixture &)> start;
    // Polled by the test for up to 20 seconds after the inspector event; null means the page is
    // read right after pending events are processed.
    std::function<bool(ButtonFixture &, QWidget *page)> settled;
    QString when; // tells rows of one category apart
};
} // namespace
// Registers NewKeyRow with Qt's meta-type system so QTest::addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(NewKeyRow)

namespace {
// A process probe that finds OBS Studio running.
class ObsRunning : public ProcessProbe {
public:
    // Reports a running process only for the exact name "obs"; every other name counts as not
    // running.
    bool isRunning(const QString &name) override { return name == QLatin1String("obs"); }
};

// OBS Studio running with its demo collections (or the model given), no password, and the
// application telling the keys where it listens.
struct ObsPeer {
    ObsTest::ObsFixture obs;
    // The probe is installed for exactly the peer's lifetime: set here, and cleared to null when
    // the peer is destroyed.
    ObsPeer() { ProcessProbe::setInstance(std::make_shared<ObsRunning>()); }
    ~ObsPeer() { ProcessProbe::setInstance(nullptr); }
};

// Resets the OBS family state and the running check first, so an earlier row's findings do not
// carry into this one.
std::shared_ptr<ObsPeer> startObsPeer(ButtonFixture &f)
{
    QrvPluginObsStudio::obsFamilyState().reset();
    QrvPluginObsStudio::PluginObsStudio::resetRunningCheckForTests();
    auto peer = std::make_shared<ObsPeer>();
    // Port of the fake OBS server, captured by value for the hub's answer.
    const int port = peer->obs.obs->port();
    QObject::connect(&f.hub, &RemoteCommandController::eventDidDispatch, &f.hub,
        [&f, port](QWebSocket *, const QJsonObject &request) {
            if (request.value("task").toString() == "remote.command.request.obs.websockets.info")
                f.hub.sendObsWebSocketsInfo(port, QString(), true);
        });
    return peer;
}

// Hands the peer back as shared_ptr<void>, the type a NewKeyRow's start holds.
std::shared_ptr<void> startObs(ButtonFixture &f)
{
    return startObsPeer(f);
}

// The current collection has no scene yet: there is nothing to choose on the Scene page.
std::shared_ptr<void> startObsWithoutScenes(ButtonFixture &f)
{
    // Starts from the demo model, puts an empty "Fresh" collection first, makes it current with no
    // current scene, and gives that model to the fake.
    auto peer = startObsPeer(f);
    FakeObsStudio::Model model = FakeObsStudio::demoModel();
    FakeObsStudio::Collection fresh;
    fresh.name = QStringLiteral("Fresh");
    model.collections.prepend(fresh);
    model.currentCollection = fresh.name;
    model.currentScene.clear();
    peer->obs.obs->setModel(model);
    return peer;
}

// The page lists the peer's collections.
bool collectionsListed(ButtonFixture &, QWidget *page)
{
    // Needs at least two collections with "Fresh" selected; for example, the demo collections plus
    // "Fresh" with Fresh current.
    auto *collections = page->findChild<QComboBox *>("ComboCollection");
    return collections && collections->count() >= 2 && collections->currentText() == QLatin1String("Fresh");
}

// Every selector of the page lists the peer's entries.
bool listsFilled(ButtonFixture &, QWidget *page)
{
    // Only selectors visible to the page count, and each needs at least two entries. For counts 3,
    // 2, 1 the third fails. With no visible selector at all the result is false, so a page that
    // hides every list cannot pass.
    const QList<QComboBox *> combos = page->findChildren<QComboBox *>();
    int shown = 0;
    for (QComboBox *combo : combos) {
        if (!combo->isVisibleTo(page))
            continue;
        ++shown;
        if (combo->count() < 2)
            return false;
    }
    return shown > 0;
}

// Signed in with premium, as the settings keep it.
std::shared_ptr<void> startSpotify(ButtonFixture &)
{
    // Nothing is started, so nullptr is returned and the test keeps no peer.
    CommonSettingController::getInstance()->setSpotifyInfo(
        QJsonObject { { "user id", "listener" }, { "product", "premium" } });
    return nullptr;
}

// The hub tells the keys the account is signed in and lists a device; a page with a device
// list shows it.
bool spotifyListed(ButtonFixture &f, QWidget *page)
{
    // Called repeatedly while the test polls, so each poll pushes the authorization state and the
    // one-device list again.
    const auto push = [&f](const QString &task, const QJsonValue &params) {
        f.hub.sendSubjectMessage("remote.subject.spotify", QJsonObject { { "task", task }, { "params", params } });
    };
    push("SpotifyQueryAuthorizationState", true);
    push("SpotifyQueryDevices", QJsonArray { QJsonObject { { "id", "d1" }, { "name", "Desk" } } });
    auto *devices = page->findChild<QComboBox *>("combolstSpotifyPlayDeviceList");
    // A page without a device list is settled at once; a page with one gets up to 500 ms per poll
    // to show an entry.
    return !devices || QTest::qWaitFor([devices] { return devices->count() > 0; }, 500);
}

QList<NewKeyRow> newKeyRows()
{
    QList<NewKeyRow> rows;
    // A plain row has no peer and no settle condition: the page is read as soon as it appears.
    const auto plain = [&rows](const QString &category) { rows.append({ category, nullptr, nullptr, {} }); };
    // The console's own keys, the sound board and the dashboard.
    for (const QString &category :
        QStringList { QString(PluginMixerMute::kCategory), QString(PluginSwitchHotkeyProfile::kCategory),
            QString(PluginSwitchMixerProfile::kCategory), QString(PluginMonitor::kCategory),
            QString(PluginMixSwitch::kCategory), QString(PluginSoundBoardPlayer::kCategory),
            QString(PluginSoundBoardStop::kCategory), QString(PluginMixerDashboard::kCategory) })
        plain(category);
    for (const QString &category :
        QStringList { QString(PluginInputHotkey::kCategory), QString(PluginInputText::kCategory),
            QString(PluginSystemMultimedia::kCategory), QString(PluginOpenFile::kCategory),
            QString(PluginOpenUrl::kCategory), QString(PluginCreateGroup::kCategory) })
        plain(category);
    // OBS pages with selectors wait until each visible selector lists at least two entries from
    // the fake.
    for (const QString &category : QStringList { QString(PluginOBSScenes::kCategory),
             QString(PluginOBSSource::kCategory), QString(PluginOBSMixerAudio::kCategory) })
        rows.append({ category, startObs, listsFilled, {} });
    // A second scenes row for the same category; its "when" text keeps its test name distinct.
    rows.append({ QString(PluginOBSScenes::kCategory), startObsWithoutScenes, collectionsListed,
        QStringLiteral("no scene yet") });
    // Record and stream keys need OBS running but have no list to wait for.
    for (const QString &category :
        QStringList { QString(PluginOBSRecord::kCategory), QString(PluginOBSStream::kCategory) })
        rows.append({ category, startObs, nullptr, {} });
    for (const QString &category : QStringList { QString(PluginSLOBSScene::kCategory),
             QString(PluginSLOBSSource::kCategory), QString(PluginSLOBSMixerAudio::kCategory),
             QString(PluginSLOBSRecord::kCategory), QString(PluginSLOBSStream::kCategory) })
        plain(category);
    for (const QString &category : QStringList { QString(PluginVidorraRecord::kCategory),
             QString(PluginVidorraStream::kCategory), QString(PluginVidorraScreenshot::kCategory),
             QString(PluginVidorraScenes::kCategory), QString(PluginVidorraSource::kCategory) })
        plain(category);
    // Every Spotify key gets the premium login before creation and waits for the hub's pushes to
    // reach any device list.
    for (const QString &category :
        QStringList { QString(PluginSpotifyNext::kCategory), QString(PluginSpotifyPrevious::kCategory),
            QString(PluginSpotifyVolUp::kCategory), QString(PluginSpotifyVolDown::kCategory),
            QString(PluginSpotifyShuffle::kCategory), QString(PluginSpotifyRepeat::kCategory),
            QString(PluginSpotifyPlayInfo::kCategory), QString(PluginSpotifyPlayPause::kCategory) })
        rows.append({ category, startSpotify, spotifyListed, {} });
    for (const QString &category :
        QStringList { QString(PluginYoutubeChatBox::kCategory), QString(PluginYoutubeFollower::kCategory),
            QString(PluginYoutubeSubscribe::kCategory), QString(PluginTwitchChatBox::kCategory),
            QString(PluginTwitchFollower::kCategory), QString(PluginTwitchViewer::kCategory) })
        plain(category);
    return rows;
}

// What a page says when a choice needs mending, in English and as raw keys.
bool complains(const QString &text)
{
    // Built once. Matches substrings, covering both the English texts and the untranslated keys a
    // page shows when a catalogue lacks them.
    static const QStringList kComplaints { QStringLiteral("Invalid selection"), QStringLiteral("(not found)"),
        QStringLiteral("LAB_INVALID_SELECTION"), QStringLiteral("LAB_WEBAPP_CHOICE_MISSING") };
    for (const QString &complaint : kComplaints)
        if (text.contains(complaint))
            return true;
    return false;
}
} // namespace

// Data-driven QtTest class; each test slot's _data slot supplies one row per category or per
// category and language.
class TestButtonConformance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    // Four tests share the rows() table through categories().
    void replyTable_data() { categories(); }
    void replyTable();
    void settingsEnvelope_data() { categories(); }
    void settingsEnvelope();
    void createReportOnceForNewButtonsOnly_data() { categories(); }
    void createReportOnceForNewButtonsOnly();
    void hubCycle_data() { categories(); }
    void hubCycle();
    void settingsPageShowsNoRawKey_data();
    void settingsPageShowsNoRawKey();
    void newKeyPageShowsNothingToMend_data();
    void newKeyPageShowsNothingToMend();

private:
    void categories();
    // Temporary directory for the whole run; initTestCase points the settings and data paths into
    // it.
    QTemporaryDir m_dir;
};

void TestButtonConformance::initTestCase()
{
    // Points the settings paths into the temporary directory before any button is made, so nothing
    // outside it is read or written.
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    // Recording must be on for reports() to find the CreateWidget and ExecuteWidget entries the
    // tests count.
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
    // Injected: the creation report runs 2000 ms after creation in the application.
    ButtonPlugin::setCreateReportDelayForTests(40);
    // Sound-board players play nothing here.
    PluginSoundBoardPlayer::setPlayerFactory([] { return new RecordingSoundPlayer; });
    // Buttons that open addresses open nothing here.
    DesktopOpener::setInstance(std::make_shared<RecordingDesktopOpener>());
    // Static so the recorders outlive every test, since setInstance receives a plain pointer to
    // them.
    static RecordingMediaKeyPoster mediaKeys;
    MediaKeyPoster::setInstance(&mediaKeys);
    static RecordingKeyInjector keys;
    KeyInjector::setInstance(&keys);
    // Secrets stay in memory for the run.
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    // The hub's Spotify service points at a closed loopback port: nothing leaves the machine.
    CommonSettingController::getInstance()->setSpotifyAccountsUrl("http://127.0.0.1:9");
    // The same closed loopback port is used for the Spotify API.
    CommonSettingController::getInstance()->setSpotifyApiUrl("http://127.0.0.1:9");
}

void TestButtonConformance::init()
{
    // Cleared before each data row, so reports() counts only what the current row produced.
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
}

void TestButtonConformance::categories()
{
    QTest::addColumn<ConformanceRow>("row");
    // One data row per conformance row, named by category; every test using categories() runs once
    // for each.
    for (const ConformanceRow &row : rows())
        QTest::newRow(qPrintable(row.category)) << row;
}

void TestButtonConformance::settingsPageShowsNoRawKey_data()
{
    // Rows are every category crossed with three languages; a name such as
    // "com.quorvex.quorvexMixer.monitor ja_JP" identifies each.
    QTest::addColumn<ConformanceRow>("row");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("index");
    const struct {
        const char *name;
        int index;
    } languages[] = { { "en_US", 1 }, { "ja_JP", 2 }, { "zh_TW", 0 } };
    // The index travels with its language and is handed to ScopedLanguageFont as given: 1 for
    // en_US, 2 for ja_JP, 0 for zh_TW.
    for (const ConformanceRow &row : rows())
        for (const auto &language : languages)
            QTest::newRow(qPrintable(row.category + QLatin1Char(' ') + QLatin1String(language.name)))
                << row << QString::fromLatin1(language.name) << language.index;
}

// The language's catalogue alone, with no English under it: a key it lacks shows as it is.
// In the language's font every text fits the widget that shows it.
void TestButtonConformance::settingsPageShowsNoRawKey()
{
    QFETCH(ConformanceRow, row);
    QFETCH(QString, language);
    QFETCH(int, index);
    QTranslator catalogue;
    // A missing catalogue fails the row before anything is built.
    QVERIFY(catalogue.load(QStringLiteral(":/languages/language_%1.qm").arg(language)));
    // Installed before the button exists, so the page's texts are translated as they are built.
    QCoreApplication::installTranslator(&catalogue);
    const ScopedLanguageFont font(index);
    QStringList shown;
    QStringList clipped;
    {
        ButtonFixture f;
        QVERIFY(f.create(row.category, "b1"));
        QWidget *page = f.page("b1");
        QVERIFY(page);
        page->show();
        shown = rawKeysIn(page);
        clipped = clippedTextsIn(page);
        page->hide();
    }
    // Removed before the checks, so a failing check below returns with no catalogue left installed
    // for later rows.
    QCoreApplication::removeTranslator(&catalogue);
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    // Also fails if the language's font families are not installed, naming them.
    QVERIFY2(font.missingFamilies().isEmpty(), qPrintable(font.missingFamilies().join(", ") + " not installed"));
}

void TestButtonConformance::newKeyPageShowsNothingToMend_data()
{
    QTest::addColumn<NewKeyRow>("row");
    // Rows are named by category, with the "when" text appended after a comma when there is one,
    // so both OBS scene rows can be told apart.
    for (const NewKeyRow &row : newKeyRows())
        QTest::newRow(qPrintable(row.when.isEmpty() ? row.category : row.category + QLatin1String(", ") + row.when))
            << row;
}

// A key just made (no stored settings, nothing chosen yet) opens a page that asks for a
// choice and says nothing is wrong, its peer up and its lists to hand included; the page
// settles on what the peer lists before it is read.
void TestButtonConformance::newKeyPageShowsNothingToMend()
{
    QFETCH(NewKeyRow, row);
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/languages/language_en_US.qm")));
    // English is installed so complaints appear as English text; strings the catalogue lacks
    // appear as raw keys, and complains() matches both.
    QCoreApplication::installTranslator(&english);
    QStringList wrong;
    {
        ButtonFixture f;
        // The peer is started before the key is made, so the key meets it from its first moment.
        const std::shared_ptr<void> peer = row.start ? row.start(f) : nullptr;
        QVERIFY(f.create(row.category, "fresh"));
        QWidget *page = f.page("fresh");
        QVERIFY(page);
        page->show();
        // The page as shown, and again as its inspector opens.
        f.event("fresh", "qrv.kd.plugin.event.plugin.property.inspector.will.appear");
        // settled is polled for up to 20 seconds; if it never holds, the row fails with that
        // message.
        if (row.settled)
            QVERIFY2(QTest::qWaitFor([&] { return row.settled(f, page); }, 20000),
                "the page never listed the peer's entries");
        // Whatever the peer's answers bring with them has come.
        QCoreApplication::processEvents();
        // Every visible text that contains a complaint is collected, and the row fails listing
        // them all.
        for (const QString &text : visibleTexts(page))
            if (complains(text))
                wrong << text;
        page->hide();
    }
    // Removed after the fixture and peer are gone, before the final check.
    QCoreApplication::removeTranslator(&english);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestButtonConformance::replyTable()
{
    QFETCH(ConformanceRow, row);
    ButtonFixture f;
    // A new button must first show the row's off title and image.
    QVERIFY(f.create(row.category, "b1"));
    ButtonKeyFace *face = f.face("b1");
    QVERIFY(face);
    QCOMPARE(face->title(), row.offTitle);
    QCOMPARE(face->imagePath(), row.offImage);

    // Rows with makeUsable are first checked inert: a key-down and a trigger answer nothing, leave
    // the face unpressed and produce no ExecuteWidget report.
    if (row.makeUsable) {
        // Not usable yet: nothing happens and nothing is answered.
        QCOMPARE(f.event("b1", "qrv.kd.plugin.event.key.down"), QJsonObject());
        QVERIFY(!face->isClicked());
        QCOMPARE(f.event("b1", "qrv.kd.plugin.event.app.triggered"), QJsonObject());
        QVERIFY(reports("ExecuteWidget").isEmpty());
        QVERIFY(row.makeUsable(f, "b1"));
    }
    // Once usable, key-down must give the row's exact reply and show the pressed look; key-up
    // gives its own reply and clears that look.
    QCOMPARE(f.event("b1", "qrv.kd.plugin.event.key.down"), row.keyDownReply);
    QVERIFY(face->isClicked());
    QCOMPARE(f.event("b1", "qrv.kd.plugin.event.key.up"), row.keyUpReply);
    QVERIFY(!face->isClicked());
    // Pressed again so the trigger acts on a held key.
    f.event("b1", "qrv.kd.plugin.event.key.down");
    QCOMPARE(f.event("b1", "qrv.kd.plugin.event.app.triggered"), row.triggerReply);
    // Where the row's triggerClearsOverlay is true the face must be unpressed after the trigger;
    // otherwise the pressed look must survive it.
    QCOMPARE(!face->isClicked(), row.triggerClearsOverlay);
    // Every passive or unknown event type must answer with an empty object.
    for (const char *type : { kDidReceive, "qrv.kd.plugin.event.plugin.will.appear",
             "qrv.kd.plugin.event.plugin.will.disappear", "qrv.kd.plugin.event.did.update.settings",
             "qrv.kd.plugin.event.device.did.connect", "qrv.kd.plugin.event.device.did.disconnect",
             "qrv.kd.plugin.event.plugin.property.inspector.will.appear", "qrv.kd.plugin.event.unknown" })
        QCOMPARE(f.event("b1", type), QJsonObject());
    QJsonObject reply;
    // An envelope with a target but no event must also answer empty.
    f.host.sentEvent(QJsonObject { { "target", "b1" } }, reply); // no "event"
    QCOMPARE(reply, QJsonObject());
    // Rows with an analytics action must report exactly executeReports executions, or zero when
    // triggerReports is false; for example 2 for the player and 0 for App/File.
    if (!row.analyticsAction.isEmpty())
        QCOMPARE(reports("ExecuteWidget").size(), row.triggerReports ? row.executeReports : 0);
}

void TestButtonConformance::settingsEnvelope()
{
    QFETCH(ConformanceRow, row);
    ButtonFixture f;
    QVERIFY(f.create(row.category, "b1"));
    // init's own fill reaches nobody: only what the button sends once it is wired.
    QStringList types;
    for (const QJsonObject &e : f.sent)
        types << e.value("event").toObject().value("type").toString();
    QCOMPARE(types, row.typesAtCreation);
    // selectAll makes the typed "Go" replace the current title.
    auto *edit = f.page("b1")->findChild<QLineEdit *>(row.titleEdit);
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, "Go");
    // Two keystrokes give two more saves: for the text row, 3 at creation plus 2 makes 5.
    QCOMPARE(f.sent.size(), row.typesAtCreation.size() + 2); // one save per keystroke
    const QJsonObject envelope = f.sent.last();
    // The envelope holds only "event" and "target".
    QCOMPARE(envelope.keys(), QStringList({ "event", "target" }));
    QCOMPARE(envelope.value("target").toString(), QString("b1"));
    const QJsonObject inner = envelope.value("event").toObject();
    QCOMPARE(inner.value("type").toString(), QString("qrv.kd.plugin.event.set.settings"));
    QCOMPARE(inner.value("SDKVersion").toString(), QString("1.0.0"));
    QCOMPARE(inner.value("AppVersion").toString(), QString("1.0.0"));
    // Four members: type, the two version strings and the payload read below.
    QCOMPARE(inner.size(), 4);
    const QJsonObject payload = inner.value("payload").toObject();
    // QJsonObject::keys() comes back sorted, so the expected list is sorted before the comparison.
    QStringList expected = row.commonKeys + row.memberKeys;
    QStringList keys = payload.keys();
    std::sort(expected.begin(), expected.end());
    QCOMPARE(keys, expected);
    // The typed title must reach both the saved payload and the face.
    QCOMPARE(payload.value(row.titleKey).toString(), QString("Go"));
    QCOMPARE(f.face("b1")->title(), QString("Go"));

    // The stored settings come back whole: a restored button shows them.
    ButtonFixture g;
    // A second fixture restores a button from the saved payload; its title box must show the saved
    // title.
    QVERIFY(g.create(row.category, "b2", &payload));
    QCOMPARE(g.page("b2")->findChild<QLineEdit *>(row.titleEdit)->text(), QString("Go"));

    // A partial payload changes only what it holds.
    const QJsonObject partial { { row.titleKey, "Only" } };
    // A payload holding only the title still leaves the off image in place.
    QVERIFY(g.create(row.category, "b3", &partial));
    QCOMPARE(g.page("b3")->findChild<QLineEdit *>(row.titleEdit)->text(), QString("Only"));
    QCOMPARE(g.face("b3")->imagePath(), row.offImage);
}

void TestButtonConformance::createReportOnceForNewButtonsOnly()
{
    QFETCH(ConformanceRow, row);
    if (row.analyticsAction.isEmpty())
        QSKIP("this button reports no usage");
    ButtonFixture f;
    // Any non-empty stored object marks the second button as restored rather than new.
    const QJsonObject stored { { "offTitle", "Stored" } };
    QVERIFY(f.create(row.category, "new"));
    QVERIFY(f.create(row.category, "restored", &stored));
    QVERIFY(f.create(row.category, "gone"));
    QJsonObject reply;
    // "gone" is deleted before the shortened delay runs out, so only "new" may report its
    // creation.
    f.host.deletePluginInstance("gone", reply);
    // Waits until the single report arrives.
    QTRY_COMPARE(reports("CreateWidget").size(), 1);
    // 120 ms is three times the 40 ms delay set in initTestCase, enough for any late report to
    // show up.
    QTest::qWait(120); // several delays more: still once
    const auto created = reports("CreateWidget");
    QCOMPARE(created.size(), 1);
    QCOMPARE(created[0].action, row.analyticsAction);
    QCOMPARE(created[0].label, row.analyticsLabel);
    // The creation report's value must be zero.
    QCOMPARE(created[0].value, 0u);
}

void TestButtonConformance::hubCycle()
{
    QFETCH(ConformanceRow, row);
    if (row.subject.isEmpty())
        QSKIP("this button has no hub cycle");
    ButtonFixture f;
    // The answer is stored before either button exists, so both buttons' first queries get it.
    f.answers.insert(row.query, row.onAnswer);
    QVERIFY(f.create(row.category, "a"));
    QVERIFY(f.create(row.category, "b"));
    // Greeting -> subscribe -> query, for each button; the answer turns both faces on.
    QTRY_COMPARE(f.forwardedTasks().count(row.query), 2);
    QTRY_COMPARE(f.face("a")->imagePath(), row.onImage);
    QTRY_COMPARE(f.face("b")->imagePath(), row.onImage);

    // A push on the subject makes every subscribed button ask again.
    QJsonObject off = row.onAnswer;
    off.insert("success", QJsonArray());
    off.insert("mode", 1);
    // From now on the query answers with an error.
    f.answers.insert(row.query, QJsonObject { { "task", row.query }, { "error", "No device" } });
    // The push makes each subscribed button query again, bringing the count from 2 to 4.
    f.hub.sendSubjectMessage(row.subject, QJsonObject { { "task", "remote.command.subject.message" } });
    QTRY_COMPARE(f.forwardedTasks().count(row.query), 4);
    // A short wait lets any late change land before the face is checked.
    QTest::qWait(50);
    QCOMPARE(f.face("a")->imagePath(), row.onImage); // an error answer leaves the face alone
}

// Builds the application object the widgets need and runs every slot of the class.
QTEST_MAIN(TestButtonConformance)
#include "tst_buttonconformance.moc"
