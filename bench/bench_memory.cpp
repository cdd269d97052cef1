// The heap over a long use: OrvelHub's core on the in-process emulated console, read by the
// library's own input thread, with two widget profiles of keys of several families (a
// Streamlabs OBS web app, Twitch counters, OBS Studio, Spotify, system, mixer and profile keys)
// and the fakes of their peers on loopback. After a warm-up, the profiles are loaded back and
// forth through the profile key on the console, then the console sends taps, drags, knob turns,
// function keys and swipes. The heap in use (malloc's own count: mallinfo2's uordblks plus its
// mmapped hblkhd) is read after the warm-up, on the way and at the end, each time once the
// event loop has settled. The emulator's journal and the fakes' records of what they received
// grow by design: the bench clears them before each reading (the journal also every 100
// inputs), so the figures are OrvelHub's own.
//
// Run by hand on any X display (or none): build/bin/bench_memory [loads] [inputs]
// The last line reads "heap in use: <N> KB per profile load, <M> KB per 1000 inputs".

#include "ConsoleEmulator.h"
#include "ConsoleInput.h"
#include "EmulatedUsbBackend.h"
#include "FakeCloudService.h"
#include "FakeFeedSite.h"
#include "FakeObsStudio.h"
#include "FakeSlobsServer.h"
#include "FakeSpotify.h"
#include "KdCorePrivate.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "cloud/CloudAccountClient.h"
#include "device/KdDeviceInterface.h"
#include "device/KdHotKeyWidgetInterface.h"
#include "device/KdStrings.h"
#include "hub/RemoteCommandController.h"
#include "platform/DesktopOpener.h"
#include "platform/ProcessProbe.h"
#include "pluginhost/PluginEvent.h"
#include "pluginhost/PluginV2Controller.h"
#include "pluginhost/WebPluginScheme.h"
#include "plugins/feeds/AssetDownloader.h"
#include "plugins/feeds/ChatboxSessionManager.h"
#include "plugins/feeds/LinkedAccountPlugin.h"
#include "profiles/KdProfileController.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetMixerParts.h"

#include <kd520core/KdCore.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Warm-up: enough loads and inputs that every cache the run fills on its way is full.
constexpr int kWarmUpLoads = 30;
constexpr int kWarmUpInputs = 1000;
constexpr int kDefaultLoads = 100;
constexpr int kDefaultInputs = 10000;
// Even: the two profiles differ, so every reading is taken with the same one loaded.
constexpr int kLoadsPerReading = 50;
constexpr int kInputsPerReading = 5000;
// Inputs after the loads and before the inputs' first reading (see there).
constexpr int kSettlingInputs = 500;
// A reading waits at most this long for the heap to change by less than kStillBytes in a second.
constexpr int kMaxSettleSeconds = 20;
constexpr qint64 kStillBytes = 16 * 1024;
// How long an input may take to reach the application before the bench goes on without it.
constexpr int kInputWaitMs = 5000;
const QString kSlobsToken = QStringLiteral("bench-slobs-token");
const QString kTwitchAccount = QStringLiteral("tw-1");
// Both profiles hold a profile key here that loads the other one; the other inputs leave it be.
constexpr int kSwitchColumn = 4;
constexpr int kSwitchRow = 3;
constexpr int kSwitchCell = kSwitchRow * 5 + kSwitchColumn;
const QString kSwitchCategory = QStringLiteral("com.quorvex.quorvexMixer.switchHotkeyProfile");

// Nothing the keys open leaves the bench: the addresses are only counted.
class CountingOpener : public DesktopOpener {
public:
    bool openUrl(const QUrl &) override
    {
        ++opened;
        return true;
    }
    int opened = 0;
};

// OBS Studio runs, as far as its keys can tell.
class ObsRuns : public ProcessProbe {
public:
    bool isRunning(const QString &) override { return true; }
};

// In a private network namespace the loopback interface starts down; the fakes listen there.
void bringLoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return;
    ifreq request {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    if (::ioctl(fd, SIOCGIFFLAGS, &request) == 0 && !(request.ifr_flags & IFF_UP)) {
        request.ifr_flags |= IFF_UP;
        if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0)
            std::fprintf(stderr, "bench_memory: the loopback interface is down and cannot be brought up\n");
    }
    ::close(fd);
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    QTimer wake;
    wake.start(10);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for ms, then deletes what waits for deletion.
void settle(int ms)
{
    waitUntil([] { return false; }, ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QVariantList eventRow(int size)
{
    QVariantList values;
    for (int i = 0; i < size; ++i)
        values << QVariant();
    return values;
}

struct Key {
    QString category;
    int column;
    int row;
    QJsonObject settings; // handed over as the key's settings page would
};

// One profile's keys on the 5 x 4 screen; the counters take 2 x 2 cells.
QList<Key> profileKeys(bool second)
{
    const QJsonObject account { { "title", "Bench" }, { "account_id", kTwitchAccount } };
    QList<Key> keys { { "com.quorvex.slobs.webapp.record", 0, 0, {} }, { "com.quorvex.obsStudio.record", 1, 0, {} },
        { "com.quorvex.obsStudio.scene", 2, 0, {} }, { "com.quorvex.spotify.play", 3, 0, {} },
        { "com.quorvex.spotify.next", 4, 0, {} }, { "com.quorvex.quorvexMixer.muteAudioChannel", 0, 1, {} },
        { "com.quorvex.quorvexMixer.monitor", 1, 1, {} }, { "com.quorvex.quorvexMixer.mixSwitch", 2, 1, {} },
        { "com.quorvex.system.openurl", 3, 1,
            { { "Title", "Bench" }, { "Url", "https://example.invalid/bench" }, { "ImagePath", "" } } },
        { "com.quorvex.slobs.webapp.scene", 4, 1, {} }, { "com.quorvex.twitch.follower", 0, 2, account },
        { "com.quorvex.twitch.viewer", 2, 2, account } };
    if (second) {
        // The second profile holds the same families in other cells.
        for (Key &key : keys)
            key.column = key.row < 2 ? 4 - key.column : 2 - key.column;
    }
    return keys;
}

Key switchKey(const QString &target)
{
    return { kSwitchCategory, kSwitchColumn, kSwitchRow, { { "profileId", target } } };
}

class Bench {
public:
    Bench(MainController &app, KdEmu::ConsoleEmulator &console)
        : m_app(app)
        , m_console(console)
        , m_input(console)
    {
    }

    WidgetMixer *page() const { return qobject_cast<WidgetMixer *>(m_app.uiController()->widgetMixer()); }

    // Counts on the application thread what the library reported, after the application had it.
    void listen(KdSdk::KdCore *core)
    {
        QObject::connect(core, &KdSdk::KdCore::touchEvent, &m_app, [this](quint16 x, quint16 y) {
            if (!x && !y)
                ++m_releases;
        });
        QObject::connect(core, &KdSdk::KdCore::functionKey, &m_app, [this](quint8) { ++m_keyReports; });
        QObject::connect(core, &KdSdk::KdCore::knobValue, &m_app, [this](quint8, quint8) { ++m_knobReports; });
    }

    QString currentProfile()
    {
        QJsonObject reply;
        m_app.profileController()->executeTask(m_command.recentUsedWidgetsProfile(), reply);
        return reply.value("success").toObject().value("id").toString();
    }

    // Places the keys on the current page of the current profile and hands over their settings.
    bool placeKeys(const QList<Key> &keys)
    {
        for (const Key &key : keys) {
            QVariantList row = eventRow(11);
            row[1] = key.category;
            row[2] = QStringLiteral("Bench");
            row[3] = QStringLiteral("widget");
            row[4] = QStringLiteral("hotkey");
            row[5] = page()->currentPage();
            row[6] = key.column;
            row[7] = key.row;
            m_app.eventReceived(m_app.uiController(), EVENT_CREATE_PLUGIN, row);
            const QString id = m_app.currentPluginId();
            if (id.isEmpty()) {
                std::fprintf(stderr, "bench_memory: no %s key was placed\n", qPrintable(key.category));
                return false;
            }
            if (!key.settings.isEmpty())
                m_app.profileController()->eventReceived(
                    PluginEvent::fromPlugin(id, KdPluginEvent::kSetSettings, key.settings));
        }
        return true;
    }

    // A tap on the profile key, as on the console: the key asks the hub, the page lets the old
    // keys go and asks for the profile. Should the key not do it, the page is asked directly.
    void loadProfile(const QString &id)
    {
        // The key knows the profiles once the hub has answered its query.
        waitUntil(
            [&] {
                const QString key = page()->getPluginIdWithPos(kSwitchColumn, kSwitchRow);
                QWidget *settings = key.isEmpty() ? nullptr : m_app.profileController()->queryPluginPropertyWidget(key);
                auto *list = settings ? settings->findChild<QComboBox *>() : nullptr;
                return list && list->currentData() == id;
            },
            kInputWaitMs);
        tap(kSwitchCell);
        if (!waitUntil([&] { return currentProfile() == id; }, kInputWaitMs)) {
            ++m_directLoads;
            m_app.uiController()->updateWidgetProfile(id);
        }
    }

    // Each load the other profile, as the profile keys do.
    void loadProfiles(const QStringList &ids, int count)
    {
        for (int i = 0; i < count; ++i)
            loadProfile(currentProfile() == ids.at(0) ? ids.at(1) : ids.at(0));
    }

    // Console inputs of every kind, in turn: taps on the keys' cells, drags, knob turns, function
    // keys and swipes; each waits until the application has had it.
    void sendInputs(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int step = m_step++;
            switch (step % 10) {
            case 0:
            case 1:
            case 2:
            case 3:
                tap(step / 10 % kSwitchCell);
                break;
            case 4:
                drag(step / 10 % kSwitchCell);
                break;
            case 5:
            case 6:
                turnKnob(step / 10 % KdEmu::ConsoleInput::kKnobs, (step / 10 * 7 + step) % 21);
                break;
            case 7:
                pressFunctionKey(step / 10 % 4);
                break;
            case 8:
                swipe(true);
                break;
            case 9:
                swipe(false);
                break;
            }
            // The emulator journals every command and frame; a bench of hours would hold them all.
            if (step % 100 == 99) {
                m_console.clearJournal();
                QCoreApplication::processEvents();
            }
        }
    }

    int lateInputs() const { return m_late; }
    int directLoads() const { return m_directLoads; }

private:
    void waitForRelease(int before)
    {
        if (!waitUntil([&] { return m_releases > before; }, kInputWaitMs))
            ++m_late;
    }
    void tap(int cell)
    {
        const int before = m_releases;
        m_input.touch(uint16_t(cell % 5 * 160 + 80), uint16_t(cell / 5 * 120 + 60));
        m_input.release();
        waitForRelease(before);
    }
    void drag(int cell)
    {
        const int before = m_releases;
        const uint16_t x = uint16_t(cell % 5 * 160 + 80);
        const uint16_t y = uint16_t(cell / 5 * 120 + 60);
        // Within the cell: a drag across would lift on the profile key.
        m_input.touch(x, y);
        m_input.touch(uint16_t(x + 20), uint16_t(y + 10));
        m_input.touch(uint16_t(x + 60), uint16_t(y + 40));
        m_input.release();
        waitForRelease(before);
    }
    void turnKnob(int knob, int value)
    {
        const int before = m_knobReports;
        m_input.turnKnob(knob, uint8_t(value));
        if (!waitUntil([&] { return m_knobReports > before; }, kInputWaitMs))
            ++m_late;
    }
    void pressFunctionKey(int key)
    {
        const int before = m_keyReports;
        m_input.setKey(key, true);
        m_input.setKey(key, false);
        if (!waitUntil([&] { return m_keyReports >= before + 2; }, kInputWaitMs))
            ++m_late;
    }
    // As the touch panel reports a swipe: a short touch moving across, the gesture, the lift.
    void swipe(bool next)
    {
        const int before = m_releases;
        const uint16_t from = next ? 600 : 200;
        const uint16_t to = next ? 200 : 600;
        m_input.touch(from, 240);
        m_input.touch(400, 240);
        m_input.touch(to, 240);
        m_input.gesture(next ? 20 : 28);
        m_input.gesture(0);
        m_input.release();
        waitForRelease(before);
    }

    MainController &m_app;
    KdEmu::ConsoleEmulator &m_console;
    KdEmu::ConsoleInput m_input;
    PluginTaskCommand m_command;
    int m_step = 0;
    int m_releases = 0;
    int m_keyReports = 0;
    int m_knobReports = 0;
    int m_late = 0;
    int m_directLoads = 0;
};

int positiveArgument(int argc, char **argv, int index, int fallback)
{
    const int value = index < argc ? std::atoi(argv[index]) : 0;
    return value > 0 ? value : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    // Even, as kLoadsPerReading.
    const int loads = (positiveArgument(argc, argv, 1, kDefaultLoads) + 1) / 2 * 2;
    const int inputs = positiveArgument(argc, argv, 2, kDefaultInputs);
    // Windows and web views need no screen; the web engine draws without OpenGL.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    WebPluginScheme::registerScheme();
    bringLoopbackUp();

    qint64 heapAfterWarmUp = 0;
    qint64 heapAfterLoads = 0;
    qint64 heapBeforeInputs = 0;
    qint64 heapAfterInputs = 0;
    int late = 0;
    int result = 0;
    {
        // Outlives the application, which saves its profiles on its way out.
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench_memory-XXXXXX"));
        MainController app(argc, argv, QStringLiteral("bench_memory-%1").arg(QCoreApplication::applicationPid()));
        QStandardPaths::setTestModeEnabled(true);
        SettingsPathProvider::setCurrent(SettingsPathProvider(dir.filePath("settings"), dir.filePath("data")));
        SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
        ChatboxSessionManager::setDefaultPort(0);
        PluginV2Controller::setDefaultPort(0);
        auto opener = std::make_shared<CountingOpener>();
        DesktopOpener::setInstance(opener);
        ProcessProbe::setInstance(std::make_shared<ObsRuns>());
        AssetDownloader::setLoopbackAllowedForTests(true);

        // The peers, on loopback ports the system picks.
        FakeSpotify spotify;
        FakeObsStudio obs;
        KdEmu::FakeSlobsServer slobs;
        FakeCloudService cloud;
        FakeFeedSite site;
        spotify.setDevices({ { "d1", "Desk", "Computer", 50 } });
        spotify.setQueue({ { false, "First Light", 215000, "Morning Album", "The Fake Band", QString() },
            { false, "Second Wind", 180000, "Morning Album", "The Fake Band", QString() } });
        spotify.setActiveDevice("d1");
        obs.setModel(FakeObsStudio::demoModel());
        slobs.setDataFolder(dir.filePath("slobs"));
        slobs.loadDefaultModel();
        slobs.setToken(kSlobsToken);
        cloud.member().accounts = { { kTwitchAccount, "b@example.com", "Twitcher One", "TWITCH", false } };
        cloud.viewCounts = { { kTwitchAccount, { 42 } } };
        if (!spotify.listen() || !obs.listen(0) || !slobs.listenWebSocket(0) || !cloud.listen() || !site.listen()) {
            std::fprintf(stderr, "bench_memory: a fake peer cannot listen on 127.0.0.1\n");
            return 1;
        }
        cloud.setStreams(
            kTwitchAccount, { FakeCloudService::stream("active", "", site.twitchFollowerUrl().toString()) });
        LinkedAccountPlugin::setAllowedOriginsForTests(QStringLiteral("twitch"), { site.origin() });

        // The application's start, as main() has it, pointed at the fakes.
        for (const int code : { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_LANGUAGE, EVENT_INIT_MAIN_UI })
            app.eventReceived(&app, code, QVariant(0));
        CommonSettingController *settings = app.settingController();
        settings->setCloudAccountUrl(cloud.baseUrl().toString());
        settings->setCloudClientId(FakeCloudService::kClientId);
        settings->setCloudClientSecret(FakeCloudService::kClientSecret);
        settings->setSpotifyAccountsUrl(spotify.baseUrl().toString());
        settings->setSpotifyApiUrl(spotify.baseUrl().toString());
        settings->setSpotifyClientId(spotify.clientId());
        const auto spotifyTokens = spotify.grant();
        settings->setSpotifyInfo(QJsonObject { { "user id", "fake-user" }, { "user name", "Fake Listener" },
            { "user email", "listener@example.com" }, { "access token", spotifyTokens.first },
            { "refresh token", spotifyTokens.second }, { "product", "premium" } });
        for (const int code : { EVENT_INIT_REMOTE_COMMAND_AND_PROFILE, EVENT_INIT_PLUGIN_CATEGORY,
                 EVENT_INIT_WIDGETS_PROFILES, EVENT_INIT_MIXER_PROFILES })
            app.eventReceived(&app, code, QVariant(0));
        if (CloudAccountClient *client = app.accountClient()) {
            client->setBaseUrl(cloud.baseUrl());
            client->setClientCredentials(FakeCloudService::kClientId, FakeCloudService::kClientSecret);
        }
        const auto cloudTokens = cloud.issueTokens();
        AccessTokenInfo info;
        info.userId = "10234";
        info.accessToken = cloudTokens.first;
        info.refreshToken = cloudTokens.second;
        info.loginType = "Quorvex";
        settings->setKeepAutoLogin(true);
        settings->setAccessTokenInfo(info);
        app.eventReceived(&app, EVENT_CHECK_ACCOUNT_LOGIN, QVariant(0));
        app.eventReceived(&app, EVENT_SET_OBS_WEBSOCKETS_INFO, QVariantList { int(obs.port()), QString() });
        app.eventReceived(&app, EVENT_SET_STREAMLABS_TOKEN, QVariantList { kSlobsToken, int(slobs.webSocketPort()) });

        // The console, opened with the library's own input thread on the in-process bus.
        KdEmu::EmulatedUsbBackend usb;
        KdEmu::ConsoleEmulator console;
        KdSdk::UsbBackend::setInstance(&usb);
        usb.plug(&console);
        // The console decodes frames on its own processor, not on the bench's.
        console.frames().setDecoding(false);
        auto *core = new KdSdk::KdCore;
        if (core->findChild<KdSdk::KdCorePrivate *>()->init(
                nullptr, QStringLiteral("BENCH"), usb.openConsole(&console), true)
            != 0) {
            std::fprintf(stderr, "bench_memory: the emulated console did not open\n");
            return 1;
        }
        Bench bench(app, console);
        bench.listen(core);
        app.attachOpenedConsole(core, QStringLiteral("BENCH"));
        app.deviceInterface()->getScreenInterface()->setGridRule(5, 4);
        app.uiController()->showWidgetById(UiController::PAGE_MIXER);

        // Two profiles of keys: the one the start made and a new one.
        QStringList profiles { bench.currentProfile() };
        if (!bench.placeKeys(profileKeys(false)))
            return 1;
        QVariantList created = MixerPage::parameterList();
        created[2] = QStringLiteral("Bench B");
        bench.page()->eventReceived(bench.page(), MixerPage::CodeCreateWidgetsProfile, created);
        profiles << bench.currentProfile();
        if (profiles.at(0).isEmpty() || profiles.at(1).isEmpty() || profiles.at(0) == profiles.at(1)
            || !bench.placeKeys(profileKeys(true) << switchKey(profiles.at(0)))) {
            std::fprintf(stderr, "bench_memory: the second profile was not made\n");
            return 1;
        }
        app.uiController()->updateWidgetProfile(profiles.at(0));
        if (bench.currentProfile() != profiles.at(0) || !bench.placeKeys({ switchKey(profiles.at(1)) })) {
            std::fprintf(stderr, "bench_memory: the profile key was not placed\n");
            return 1;
        }

        QElapsedTimer clock;
        clock.start();
        std::printf("warm-up: %d profile loads, %d inputs\n", kWarmUpLoads, kWarmUpInputs);
        std::fflush(stdout);
        // Each reading follows the same kind of work as the one it is compared with: what a load
        // or an input leaves for a while (connections kept for reuse, pages still loading) is
        // then on both sides.
        bench.sendInputs(kWarmUpInputs);
        bench.loadProfiles(profiles, kWarmUpLoads);
        const auto reading = [&] {
            console.clearJournal();
            spotify.server().clearRequests();
            cloud.http().clearRequests();
            site.http().clearRequests();
            obs.clearJournal();
            slobs.forgetReceived();
            // Until the heap holds still: pages and peers' answers still arriving would count.
            settle(2000);
            qint64 heap = heapInUse();
            for (int i = 0; i < kMaxSettleSeconds; ++i) {
                settle(1000);
                const qint64 now = heapInUse();
                if (std::abs(now - heap) < kStillBytes)
                    return now;
                heap = now;
            }
            return heap;
        };
        heapAfterWarmUp = reading();
        std::printf("heap after the warm-up: %lld bytes (%lld s)\n", heapAfterWarmUp, clock.restart() / 1000);
        std::fflush(stdout);

        // Readings on the way show whether the heap levels off or keeps growing.
        for (int done = 0; done < loads;) {
            const int part = std::min(kLoadsPerReading, loads - done);
            bench.loadProfiles(profiles, part);
            done += part;
            if (done < loads)
                std::printf("  heap after %d profile loads: %lld bytes\n", done, reading());
            std::fflush(stdout);
        }
        heapAfterLoads = reading();
        std::printf("heap after %d profile loads: %lld bytes (%lld s, %d loads not taken by the profile key)\n", loads,
            heapAfterLoads, clock.restart() / 1000, bench.directLoads());
        std::fflush(stdout);

        bench.sendInputs(kSettlingInputs);
        heapBeforeInputs = reading();
        std::printf("heap after %d more inputs: %lld bytes\n", kSettlingInputs, heapBeforeInputs);
        clock.restart();
        for (int done = 0; done < inputs;) {
            const int part = std::min(kInputsPerReading, inputs - done);
            bench.sendInputs(part);
            done += part;
            if (done < inputs)
                std::printf("  heap after %d inputs: %lld bytes\n", done, reading());
            std::fflush(stdout);
        }
        heapAfterInputs = reading();
        late = bench.lateInputs();
        std::printf("heap after %d inputs: %lld bytes (%lld s, %d inputs not seen within %d ms, %d addresses opened)\n",
            inputs, heapAfterInputs, clock.restart() / 1000, late, kInputWaitMs, opener->opened);
        std::fflush(stdout);

        app.closeDevice();
        KdSdk::UsbBackend::setInstance(nullptr);
        DesktopOpener::setInstance(nullptr);
        ProcessProbe::setInstance(nullptr);
    }
    std::printf("heap in use: %lld KB per profile load, %lld KB per 1000 inputs\n",
        qRound64(double(heapAfterLoads - heapAfterWarmUp) / 1024.0 / loads),
        qRound64(double(heapAfterInputs - heapBeforeInputs) / 1024.0 * 1000.0 / inputs));
    std::fflush(stdout);
    return result;
}
