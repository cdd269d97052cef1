// The application's placement, profile and hub codes against the real profile controller,
// the real command hub, the real main window and the in-process emulated console: what the
// profile stores, what the window shows, what the console's registers hold and what hub
// clients hear. Ends with the mute button placed on a cell and pressed on the console.
#include "../device/DeviceBench.h"
#include "../hub/HubTestClient.h"
#include "NoticeWindows.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/KdDeviceInterface.h"
#include "device/KdHotKeyWidgetInterface.h"
#include "device/KdKnobInterface.h"
#include "device/KdOrvelAttr.h"
#include "hub/RemoteCommandController.h"
#include "plugins/QrvMixer/PluginMixerMute.h"
#include "plugins/base/ButtonKeyFace.h"
#include "profiles/KdProfileController.h"
#include "profiles/ParserTaskCommand.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetVirtualPanel.h"

#include "device/BackgroundSetting.h"
#include "device/KdEffectMetaTypes.h"
#include "device/KdLedInterface.h"
#include "device/LedSetting.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Filled only while captureCritical is the installed message handler;
// failedCreateStopsWithALogLine clears it first and then searches the joined text for the profile
// controller's create-plugin tag.
QStringList g_critical;
// Keeps only critical messages and drops every other type. While installed it replaces the
// previous handler, so warnings and debug lines from that span are neither recorded nor printed.
void captureCritical(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg)
        g_critical << message;
}

// Builds the 11-entry row that the create-plugin code reads: index 0 is an empty string, 1 the
// category, 2 a fixed title, 3 the slot, 4 the literal "hotkey", 5 the page, and 6 and 7 the
// column and row. Entries 8 to 10 stay invalid QVariants.
QVariantList pluginRow(const QString &category, const QString &slot, int page, int column, int row)
{
    QVariantList values;
    for (int i = 0; i < 11; ++i)
        values << QVariant();
    values[0] = QString();
    values[1] = category;
    values[2] = QStringLiteral("Title");
    values[3] = slot;
    values[4] = QStringLiteral("hotkey");
    values[5] = page;
    values[6] = column;
    values[7] = row;
    return values;
}

// Builds a 19-entry profile row with only the title at index 2 and the id at index 18 set. For
// creation the id is passed empty; for rename and switch it carries the created profile's id.
QVariantList profileRow(const QString &title, const QString &id)
{
    QVariantList values;
    for (int i = 0; i < 19; ++i)
        values << QVariant();
    values[2] = title;
    values[18] = id;
    return values;
}

// The settings window as the window controller reaches it: records the page requests.
class FakeAppSetting : public QWidget {
    Q_OBJECT
public:
    // Holds every switchPage argument in call order, so a test can check both which request
    // arrived and that no more than one did. launchSettingPageMapping clears it before each row.
    QList<int> requests;
    // Q_INVOKABLE makes the method reachable by name through Qt's meta-object system, not only
    // through a typed pointer.
    Q_INVOKABLE void switchPage(int request) { requests << request; }
signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);
};

} // namespace

// QTest runs these private slots in declaration order, and the cases share state. The first five
// run with no console attached, attachConsole plugs in the emulated one, and everything after it
// relies on that console, its 5 by 4 grid and whatever the profile holds from earlier cases.
class TestConsoleCodes : public QObject {
    Q_OBJECT
public:
    // The controller is not owned: main creates it on the stack, and it outlives this object.
    explicit TestConsoleCodes(MainController *app)
        : m_app(app)
    {
    }

private slots:
    // Sends the start-up codes, sets up isolated settings and secrets, installs the
    // settings-window fake and opens the hub client. Every later case depends on these steps.
    void initTestCase();
    void queriesWithoutConsole_data();
    void queriesWithoutConsole();
    void restoreMixerNeedsTheConsole();
    void settingsWithoutConsoleOnlyStore();
    void effectsNeedTheConsole();
    void firmwareNeedsTheConsole();
    // The dividing point: cases above it check behaviour with no console, cases below it use the
    // emulated console.
    void attachConsole();
    void lightCodes();
    void gridAndLanguageCodes();
    void effectRestoreSendsTheDefaults();
    void equaliserWritesEightBands();
    void missingFirmwareImageIsLogged();
    void upgradeCleanUpRemovesOnlyItsOwn_data();
    void upgradeCleanUpRemovesOnlyItsOwn();
    void placementKeepsTheWindowOffset_data();
    void placementKeepsTheWindowOffset();
    void failedCreateStopsWithALogLine();
    void widgetProfileCodes();
    void restoreMixerProfileResetsProfileAndConsole();
    void hubMuteUpdateReachesProfileViewAndConsole();
    void launchSettingPageMapping_data();
    void launchSettingPageMapping();
    void muteButtonPressedOnTheConsole();
    // Last: it loads the mixer profiles again, which the cases before rely on as they stand.
    void muteKeysAskAgainOnceTheMixerProfilesAreLoaded();
    void cleanupTestCase();

private:
    // Runs a request synchronously through the profile controller and returns the reply object
    // that executeTask fills. Success and error are read from its "success" or "error" keys.
    QJsonObject task(const QJsonObject &request)
    {
        QJsonObject reply;
        m_app->profileController()->executeTask(request, reply);
        return reply;
    }
    QJsonObject hubRequest(const QJsonObject &frame);
    QList<AudioMixer::PluginAudioMixerNode> storedMixer();
    // The mute flags of a mix's six channels as the console's registers hold them, read
    // back through the library's own mapping.
    int consoleMutes(int mix) const
    {
        // Each muted channel sets its own bit, so channels 0 and 3 muted give 1 | 8 = 0x09, and
        // all six give 0x3f.
        int mask = 0;
        for (int channel = 0; channel < 6; ++channel) {
            bool muted = false;
            // A failed register read makes the whole mask -1, which never equals any expected
            // mask, so waitUntil keeps polling instead of accepting a partial result.
            if (m_app->deviceInterface()->getKnobInterface()->getMixerMute(mix, channel, muted) != 0)
                return -1;
            mask |= muted ? 1 << channel : 0;
        }
        return mask;
    }
    // qobject_cast returns null if the mixer widget is of another type; initTestCase checks for
    // that once, and every later case calls page() without checking again.
    WidgetMixer *page() const { return qobject_cast<WidgetMixer *>(m_app->uiController()->widgetMixer()); }

    // Not owned; see the constructor.
    MainController *m_app;
    // The temporary folder holding the settings and data paths for the whole run; it is removed
    // when the test object is destroyed.
    QTemporaryDir m_dir;
    // Empty until attachConsole. Its core is handed to the application there, and it is reset only
    // after closeDevice in cleanupTestCase.
    std::unique_ptr<DeviceBench> m_bench;
    // The one hub connection used to send commands and read answers, opened in initTestCase. Cases
    // that need to observe subject pushes open their own listener instead.
    HubTestClient m_client;
    // Builds the profile-controller requests that task() runs.
    PluginTaskCommand m_command;
    // Turns profile replies into typed mixer nodes for storedMixer().
    ParserTaskCommand m_parser;
    // Created in initTestCase without a parent and handed to the UI controller. The tests read its
    // requests list directly.
    FakeAppSetting *m_appSetting = nullptr;
};

void TestConsoleCodes::initTestCase()
{
    // Test mode points QStandardPaths at test-specific folders, so the run does not touch the
    // user's real locations.
    QStandardPaths::setTestModeEnabled(true);
    // Settings and data go under the temporary folder before any code is sent, so everything the
    // controllers store starts empty and is discarded afterwards.
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    // Secrets go to an in-memory store for the same reason.
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    // Sends these six codes in this order, with the application itself as sender and value 0. Only
    // afterwards does the test expect the profile controller, the hub controller and the mixer
    // page to exist.
    for (const int code : { 129, 100, 125, 126, 127, 128 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->profileController());
    QVERIFY(m_app->remoteCommandController());
    QVERIFY(page());
    m_appSetting = new FakeAppSetting;
    m_app->uiController()->setupWidgetAppSetting(m_appSetting);
    // The hub address comes from the attribute singleton, the same source the muteKeys and
    // widgetProfileCodes listeners use.
    QVERIFY(m_client.open(KdOrvelAttr::getInstance()->hubUrl()));
}

QJsonObject TestConsoleCodes::hubRequest(const QJsonObject &frame)
{
    // The frame is sent first; the loop below then discards subject pushes left from earlier steps
    // until the answer to this task arrives.
    m_client.send(frame);
    // Pushes of earlier steps may be queued in front of the answer.
    const QString task = frame.value("task").toString();
    // Reads at most 20 frames. It stops at the first frame whose task matches or that reports a
    // timeout. If none of the 20 qualifies, it returns an empty object, and the caller's
    // comparisons then fail.
    for (int i = 0; i < 20; ++i) {
        const QJsonObject answer = m_client.next();
        if (answer.contains("timeout") || answer.value("task").toString() == task)
            return answer;
    }
    return {};
}

QList<AudioMixer::PluginAudioMixerNode> TestConsoleCodes::storedMixer()
{
    // Reads the profile of the current mixer profile id, so it follows any id change made by
    // earlier steps.
    QJsonObject reply = task(m_command.queryMixerProfileContent(m_app->mixerProfileId()));
    return m_parser.parserMixerProfileContent(reply);
}

// noDevice marks the tasks that must answer "No device" before attachConsole. The remaining tasks
// must succeed from stored profiles alone.
void TestConsoleCodes::queriesWithoutConsole_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<bool>("noDevice");
    QTest::newRow("headphone output needs the console") << "remote.command.query.headphone.output" << true;
    QTest::newRow("monitor needs the console") << "remote.command.query.monitor" << true;
    QTest::newRow("mutes come from the profile") << "remote.command.query.mixer.mute" << false;
    QTest::newRow("hotkey profiles come from the profile") << "remote.command.query.hotkey.profile" << false;
    QTest::newRow("mixer profiles come from the profile") << "remote.command.query.mixer.profile" << false;
}

// Tasks ending in ".profile" must return a non-empty list whose first entry is a non-empty object.
// The mixer.mute task does not end in ".profile" and has noDevice false, so it takes the second
// branch: two mixes, six channels in the first, and the same mode the application reports.
void TestConsoleCodes::queriesWithoutConsole()
{
    QFETCH(QString, task);
    QFETCH(bool, noDevice);
    const QJsonObject answer = hubRequest({ { "task", task } });
    QCOMPARE(answer.value("task").toString(), task);
    QCOMPARE(answer.value("error").toString() == "No device", noDevice);
    if (task.endsWith(".profile")) {
        // The profile list, each with its id.
        const QJsonArray profiles = answer.value("success").toArray();
        QVERIFY(!profiles.isEmpty());
        QVERIFY(!profiles.at(0).toObject().isEmpty());
    } else if (!noDevice) {
        const QJsonArray mixes = answer.value("success").toArray();
        QCOMPARE(mixes.size(), 2);
        QCOMPARE(mixes.at(0).toObject().value("channels").toArray().size(), 6);
        QCOMPARE(answer.value("mode").toInt(), m_app->mixerMode());
    }
}

// Stores mix 0, channel 2 as muted at volume 7, then sends the restore code. With no console the
// stored values must stay 7 and muted. The same code run later with the console resets every
// channel to 50.
void TestConsoleCodes::restoreMixerNeedsTheConsole()
{
    const QString id = m_app->mixerProfileId();
    task(m_command.updateMixerKnobMutedAndVolume(id, 0, 2, true, 7));
    m_app->eventReceived(m_app, EVENT_RESTORE_MIXER_PROFILE, id);
    const auto nodes = storedMixer();
    QCOMPARE(nodes.at(0).knobs.at(2).volume, 7);
    QVERIFY(nodes.at(0).knobs.at(2).muted);
}

// With no console, the screen background and brightness are still stored, but a line-out source
// change is not.
void TestConsoleCodes::settingsWithoutConsoleOnlyStore()
{
    CommonSettingController *settings = m_app->settingController();
    BackgroundSetting background;
    background.setBackgroundMode(BackgroundSetting::BG_MODE_COLOR);
    background.setColor(QColor(30, 60, 90));
    const QString before = background.toString();
    // The panel's background is cleared before the event, so the picture checked below can only be
    // the one the event composed.
    page()->virtualPanel()->setHotkeyWidgetsBg(QPixmap());
    m_app->eventReceived(m_app->uiController(), EVENT_SET_SCREEN_BG, QVariant::fromValue(background));
    QCOMPARE(settings->getScreenBgSetting(), before);
    // The window's replica of the screen still gets the composed background.
    const QImage shown
        = page()->virtualPanel()->findChild<QLabel *>("bgPanelWidgets")->pixmap(Qt::ReturnByValue).toImage();
    // The replica has the console screen's 800 by 480 size, and its centre pixel must be the solid
    // colour set above.
    QCOMPARE(shown.size(), QSize(800, 480));
    QCOMPARE(shown.pixelColor(400, 240), QColor(30, 60, 90));
    m_app->eventReceived(m_app->uiController(), EVENT_SET_SCREEN_BRIGHTNESS, 42);
    QCOMPARE(settings->getScreenBrightness(), 42);
    // Sources need the console: nothing is stored without it.
    const int lineOut = settings->getLineoutSource();
    // Asks for a value different from the current one (0 becomes 1, anything else becomes 0), so
    // an unchanged result cannot come from writing the same value.
    m_app->eventReceived(m_app->uiController(), EVENT_SET_LINEOUT_SOURCE, lineOut == 0 ? 1 : 0);
    QCOMPARE(settings->getLineoutSource(), lineOut);
}

void TestConsoleCodes::effectsNeedTheConsole()
{
    CommonSettingController *settings = m_app->settingController();
    const bool enabled = settings->getNoiseGateEnable();
    AudioMixer::MicNoiseGate gate;
    gate.enable = !enabled;
    // Counts profileTask emissions; none may occur while no console is attached.
    QSignalSpy tasks(m_app, &MainController::profileTask);
    // The three effect codes get the same gate with its enable flag inverted. Neither the stored
    // flag nor any task may change.
    for (const int code : { 1050, 1051, 1052 })
        m_app->eventReceived(m_app->uiController(), code, QVariant::fromValue(gate));
    QCOMPARE(settings->getNoiseGateEnable(), enabled);
    QCOMPARE(tasks.count(), 0);
}

void TestConsoleCodes::firmwareNeedsTheConsole()
{
    // The counter is read before the start code, so an unchanged count shows no upgrade was begun.
    const int starts = m_app->firmwareUpgradeCount();
    m_app->eventReceived(m_app->uiController(), EVENT_START_FW_UPGRADE, QVariant(0));
    QCOMPARE(m_app->firmwareUpgradeCount(), starts);
}

void TestConsoleCodes::attachConsole()
{
    m_bench = std::make_unique<DeviceBench>();
    // 0 is the bench's success result; anything else means the emulated console did not come up,
    // and every later case would fail for that reason.
    QCOMPARE(m_bench->initResult, 0);
    // take() releases the bench's hold on the core, so the application becomes its owner. The
    // bench keeps the emulated console and bus.
    m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
    // A 5 by 4 grid on the 800 by 480 screen gives cells 160 by 120 pixels.
    // muteButtonPressedOnTheConsole computes its touch points from these sizes.
    m_app->deviceInterface()->getScreenInterface()->setGridRule(5, 4);
    // The journal is emptied so register-write checks see only writes made by later steps.
    m_bench->console.clearJournal();
}

void TestConsoleCodes::lightCodes()
{
    CommonSettingController *settings = m_app->settingController();
    KdLedInterface *lights = m_app->deviceInterface()->getLedInterface();
    QVERIFY(lights);
    // A constant colour on the function keys is stored as such but follows the key pictures.
    LedSetting keys(LedSetting::SECTION_FUNCTION_KEY);
    keys.setMode(LedSetting::MODE_CONSTANT);
    keys.setColor(QColor(10, 20, 30));
    m_app->eventReceived(m_app->uiController(), EVENT_SET_LED, QVariant::fromValue(keys));
    LedSetting stored;
    QVERIFY(stored.fromString(settings->getLedSetting(CommonSettingController::LED_ID_BUTTON)));
    QCOMPARE(int(stored.getMode()), int(LedSetting::MODE_CONSTANT));
    // Applied at the lights' next synchronisation.
    QTRY_COMPARE(int(lights->getLeds(LedSetting::SECTION_FUNCTION_KEY).getMode()), int(LedSetting::MODE_IMAGE_COLOR));

    // A light kind other than record (0) or stream (1) stores nothing.
    const QString record = settings->getLedSetting(CommonSettingController::LED_ID_RECORD);
    const QString stream = settings->getLedSetting(CommonSettingController::LED_ID_STREAM);
    LedSetting other(LedSetting::SECTION_SURROUND);
    other.setMode(LedSetting::MODE_BLINK);
    // The list pairs a kind of 2 with a blink setting, a kind outside record (0) and stream (1).
    m_app->eventReceived(
        m_app->uiController(), EVENT_SET_INTERACTIVE_LED, QVariantList { 2, QVariant::fromValue(other) });
    QCOMPARE(settings->getLedSetting(CommonSettingController::LED_ID_RECORD), record);
    QCOMPARE(settings->getLedSetting(CommonSettingController::LED_ID_STREAM), stream);

    // The defaults: red and blue breathing, stream first; a stream running lights blue.
    m_app->eventReceived(m_app->uiController(), EVENT_SET_INTERACTIVE_LED_STREAM_FIRST, QVariant());
    QVERIFY(settings->getStreamFirst());
    // A null sender mimics a command that comes from the hub rather than from the window.
    m_app->remoteEventReceived(nullptr,
        { { "task", "remote.command.update.function.key.led.App.Control" }, { "appName", "OBS" },
            { "functionName", "STREAM" }, { "status", true } });
    // With stream first, a running stream turns the surround lights pure blue; the colour is
    // applied asynchronously, so the check polls.
    QTRY_COMPARE(lights->getLeds(LedSetting::SECTION_SURROUND).getColor(), QColor("#0000ff"));
    // The stream is reported stopped again, so later cases do not run with it marked as live.
    m_app->remoteEventReceived(nullptr,
        { { "task", "remote.command.update.function.key.led.App.Control" }, { "appName", "OBS" },
            { "functionName", "STREAM" }, { "status", false } });
}

void TestConsoleCodes::gridAndLanguageCodes()
{
    CommonSettingController *settings = m_app->settingController();
    // Auto-hide and a border of 40 are set first, so the checks below can only pass if the
    // empty-list event reset both.
    settings->setScreenGridAutoHide(true);
    page()->setupBorderTransparency(40, true);
    m_app->eventReceived(m_app->uiController(), EVENT_SET_SCREEN_GRID_AUTO_HIDE, QVariantList());
    QVERIFY(!settings->getScreenGridAutoHide());
    // An empty list reads as shown borders at transparency 0.
    QCOMPARE(page()->virtualPanel()->borderTransparency(), 0);
    QVERIFY(!page()->virtualPanel()->borderAutoHide());
    // The language code tells the plug-ins only.
    const int language = settings->getLanguage();
    // Picks a language other than the current one (2 becomes 0, anything else becomes 2). The
    // stored value must still match, because this code only notifies the plug-ins.
    m_app->eventReceived(m_app->uiController(), EVENT_SET_LANGUAGE, language == 2 ? 0 : 2);
    QCOMPARE(settings->getLanguage(), language);
}

void TestConsoleCodes::effectRestoreSendsTheDefaults()
{
    AudioMixer::MicNoiseGate gate;
    gate.enable = true;
    gate.openThreshold.current = -40;
    gate.releaseTime.current = 900;
    QSignalSpy tasks(m_app, &MainController::profileTask);
    // The combined enable-and-parameters code for the noise gate must store the enable flag and
    // emit exactly one profile task.
    m_app->eventReceived(m_app->uiController(), EVENT_SET_NOISE_GATE_ENABLE_AND_PARAMS, QVariant::fromValue(gate));
    QVERIFY(m_app->settingController()->getNoiseGateEnable());
    QCOMPARE(tasks.count(), 1);
    // Argument 1 of the task must be 6, and argument 2 carries the gate values sent with it.
    QCOMPARE(tasks.at(0).at(1).toInt(), 6);
    const auto restored = tasks.at(0).at(2).value<KdEffect::NoiseGate>();
    // The task carries the defaults, not the -40 and 900 set above, so this code restores the gate
    // parameters while enabling it.
    QCOMPARE(restored.openThreshold, gate.openThreshold.defaultValue);
    QCOMPARE(restored.releaseTime, gate.releaseTime.defaultValue);

    // The compressor's restore takes the ratio's default over its maximum.
    AudioMixer::MicCompressor compressor;
    compressor.ratio.current = 80;
    tasks.clear();
    m_app->eventReceived(m_app->uiController(), EVENT_SET_DRC_ENABLE_AND_PARAMS, QVariant::fromValue(compressor));
    const QVariantList drc = tasks.at(0).at(2).toList();
    // The combined compressor code sends the ratio's default divided by its maximum, ignoring the
    // current value of 80.
    QCOMPARE(drc.at(1).value<KdEffect::DynamicRangeCompression>().ratio,
        compressor.ratio.defaultValue / compressor.ratio.maximum);
    tasks.clear();
    m_app->eventReceived(m_app->uiController(), EVENT_SET_DRC, QVariant::fromValue(compressor));
    // The plain compressor code carries the current ratio instead: 80 arrives as 0.8.
    QCOMPARE(tasks.at(0).at(2).toList().at(1).value<KdEffect::DynamicRangeCompression>().ratio, 0.8);

    // A value that is no record changes nothing.
    tasks.clear();
    // A string cannot convert to a gate record, so the stored enable flag stays on and no task is
    // emitted.
    m_app->eventReceived(m_app->uiController(), EVENT_SET_NOISE_GATE_ENABLE, QStringLiteral("not a record"));
    QVERIFY(m_app->settingController()->getNoiseGateEnable());
    QCOMPARE(tasks.count(), 0);
}

void TestConsoleCodes::equaliserWritesEightBands()
{
    AudioMixer::MicEQ eq;
    eq.presetId = 3;
    for (int band = 0; band < 8; ++band)
        eq.bands[band].current = band - 4;
    m_app->eventReceived(m_app->uiController(), EVENT_SET_EQ, QVariant::fromValue(eq));
    KdEffect::Equalizer bands[8];
    m_app->settingController()->getEQ(3, bands);
    // Expected per-band filter types and centre frequencies: only the gain comes from the record.
    // Types and frequencies are fixed by band.
    const int types[8] = { 2, 6, 6, 6, 6, 6, 6, 1 };
    const int frequencies[8] = { 50, 100, 250, 500, 1000, 4000, 8000, 16000 };
    for (int band = 0; band < 8; ++band) {
        QCOMPARE(bands[band].gain, band - 4);
        QCOMPARE(bands[band].type, types[band]);
        QCOMPARE(bands[band].frequency, frequencies[band]);
    }
    int preset = -1;
    // The preset id 3 from the record must also be stored as the current preset.
    m_app->settingController()->getEQCurrentPresetId(preset);
    QCOMPARE(preset, 3);
    // And all eight bands reach the console, through the device task worker.
    for (int band = 0; band < 8; ++band) {
        // The writes go through a worker, so each band's register is polled until gain, type and
        // frequency all match. A failure message names the band.
        QVERIFY2(waitUntil([&] {
            KdEffect::Equalizer sent;
            return m_app->core()->getEQ(KdEffect::Equalizer::BAND(band), sent) == 0 && sent.gain == band - 4
                && sent.type == types[band] && sent.frequency == frequencies[band];
        }),
            qPrintable(QString::number(band)));
    }
}

void TestConsoleCodes::missingFirmwareImageIsLogged()
{
    // The check depends on no image existing at the built-in path; if one exists, the expectations
    // below cannot hold.
    if (QFile::exists(MainController::firmwareImagePath()))
        QSKIP("a firmware image is installed beside this build");
    const int starts = m_app->firmwareUpgradeCount();
    const int page = m_app->uiController()->currentPageId();
    // A path that does not exist means nothing can be written to the console.
    m_app->eventReceived(m_app->uiController(), EVENT_START_FW_UPGRADE, QStringLiteral("/somewhere/else.bin"));
    // Nothing could be written: no upgrade counted, no endless "do not remove" page, the
    // user told why.
    QCOMPARE(m_app->firmwareUpgradeCount(), starts);
    // The page must not change, and in particular must not move to the installing page, which
    // would otherwise stay up.
    QCOMPARE(m_app->uiController()->currentPageId(), page);
    QVERIFY(m_app->uiController()->currentPageId() != int(UiController::PAGE_FW_INSTALLING));
    // A first-run guide or another notice still open goes first: this one follows, on top.
    closeDialogsInFront({ QStringLiteral("DialogTutorial"), QStringLiteral("DialogSuggestMessage") });
    QTRY_VERIFY(shownWindow(QStringLiteral("DialogNoticeMessage")));
    shownWindow(QStringLiteral("DialogNoticeMessage"))->close();
}

void TestConsoleCodes::upgradeCleanUpRemovesOnlyItsOwn_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("removedFolder");
    QTest::addColumn<QString>("keptFolder");
    // For "fw/pkg.zip", the file and the folder "fw/pkg" named by stripping its suffix are
    // removed, while the parent "fw" stays.
    QTest::newRow("suffix names the unpacked folder") << "fw/pkg.zip"
                                                      << "fw/pkg"
                                                      << "fw";
    // Without a suffix, only the file is removed; its folder "fw.d" and the unrelated "fw" stay.
    QTest::newRow("no suffix: only the file") << "fw.d/OrvelFW"
                                              << ""
                                              << "fw";
}

void TestConsoleCodes::upgradeCleanUpRemovesOnlyItsOwn()
{
    QFETCH(QString, package);
    QFETCH(QString, removedFolder);
    QFETCH(QString, keptFolder);
    QTemporaryDir dir;
    // Both rows start from the same layout: "fw/pkg" holding an image file, plus an empty "fw.d",
    // so each row can show what was left in place.
    QVERIFY(QDir().mkpath(dir.filePath("fw/pkg")));
    QVERIFY(QDir().mkpath(dir.filePath("fw.d")));
    // Opening for writing creates the empty image file, so "fw/pkg" is a non-empty folder that
    // must still be removed whole.
    QFile(dir.filePath("fw/pkg/image.bin")).open(QIODevice::WriteOnly);
    QFile file(dir.filePath(package));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The done code receives the package's full path; everything removed or kept is judged
    // relative to it.
    m_app->eventReceived(m_app->uiController(), EVENT_TYPE_FW_UPDATE_DONE, dir.filePath(package));
    QVERIFY(!QFile::exists(dir.filePath(package)));
    if (!removedFolder.isEmpty())
        QVERIFY(!QFileInfo::exists(dir.filePath(removedFolder)));
    QVERIFY(QFileInfo(dir.filePath(keptFolder)).isDir());
    QVERIFY(QFileInfo(dir.filePath("fw.d")).isDir());
}

void TestConsoleCodes::placementKeepsTheWindowOffset_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("storedX");
    QTest::addColumn<int>("storedY");
    // Function-key columns and rows carry an offset of 100 in the window: column 101 and row 100
    // are stored as x 1 and y 0.
    QTest::newRow("function key drops the offset of 100") << "function_key" << 101 << 100 << 1 << 0;
    // A cell placement is stored unchanged: column 2 and row 1 become x 2 and y 1.
    QTest::newRow("cell stored as placed") << "widget" << 2 << 1 << 2 << 1;
}

void TestConsoleCodes::placementKeepsTheWindowOffset()
{
    QFETCH(QString, slot);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, storedX);
    QFETCH(int, storedY);
    // The plug-in is placed on the page the window currently shows, so its face can be found there
    // afterwards.
    const int shownPage = page()->currentPage();
    m_app->eventReceived(m_app->uiController(), EVENT_CREATE_PLUGIN,
        pluginRow(PluginMixerMute::kCategory, slot, shownPage, column, row));
    // The create code leaves the new instance's id as the current plug-in id; an empty id means
    // creation failed.
    const QString id = m_app->currentPluginId();
    QVERIFY(!id.isEmpty());
    const QJsonObject stored = task(m_command.readPlugin(id)).value("success").toObject();
    QCOMPARE(stored.value("x").toInt(), storedX);
    QCOMPARE(stored.value("y").toInt(), storedY);
    QCOMPARE(stored.value("slot").toString(), slot);
    // The face is on the page under the instance id, with its title and category.
    QWidget *face = page()->getPluginById(id);
    QVERIFY(face);
    QCOMPARE(face->objectName(), id);
    // The category is kept as a dynamic property whose name is the instance id followed by
    // "category".
    QCOMPARE(face->property(QString(id + "category").toUtf8()).toString(), PluginMixerMute::kCategory);
    // Function keys are looked up by id, cells by their column and row.
    if (slot == "function_key")
        QVERIFY(page()->getFunctionKeyPosWithId(id) >= 0);
    else
        QCOMPARE(page()->getPluginIdWithPos(column, row), id);
    // Deleting through the window code also removes the stored record, so a later read returns an
    // error.
    m_app->eventReceived(m_app->uiController(), EVENT_DELETE_PLUGIN, id);
    QVERIFY(task(m_command.readPlugin(id)).contains("error"));
}

void TestConsoleCodes::failedCreateStopsWithALogLine()
{
    g_critical.clear();
    // The handler is installed only around the create event and restored before any assertion, so
    // QTest's own output is never captured.
    const QtMessageHandler previous = qInstallMessageHandler(captureCritical);
    m_app->eventReceived(m_app->uiController(), EVENT_CREATE_PLUGIN,
        pluginRow("com.example.no.such.category", "widget", page()->currentPage(), 4, 3));
    qInstallMessageHandler(previous);
    // An unknown category must leave no current plug-in id, log the create-plugin tag, and leave
    // the target cell empty.
    QVERIFY(m_app->currentPluginId().isEmpty());
    QVERIFY2(
        g_critical.join('\n').contains("[KD_PROFILE_CONTROLLER][CREATE_PLUGIN]"), qPrintable(g_critical.join('\n')));
    QVERIFY(page()->getPluginIdWithPos(4, 3).isEmpty());
}

// A mute key made with the widget profiles asks the hub before the mixer profile is known and
// hears of no mix; once the mixer profiles are loaded its subject tells it to ask again.
void TestConsoleCodes::muteKeysAskAgainOnceTheMixerProfilesAreLoaded()
{
    HubTestClient listener;
    QVERIFY(listener.open(KdOrvelAttr::getInstance()->hubUrl()));
    // The listener subscribes to the mute subject on its own connection, so the frames it hears do
    // not mix with answers on the test's client.
    listener.send({ { "task", "remote.command.subscribe.subject" }, { "subject", "remote.subject.mixer.mute" } });
    // Waits until two frames have arrived. The count taken next means that only frames caused by
    // the init code are checked.
    QVERIFY(listener.waitFrames(2));
    const int heard = listener.frames.size();
    // Loading the mixer profiles must push a subject message to the mute subject's subscribers.
    m_app->eventReceived(m_app, EVENT_INIT_MIXER_PROFILES, QVariant(0));
    QVERIFY(listener.waitFrames(heard + 1));
    QCOMPARE(listener.frames.at(heard).value("task").toString(), QString("remote.command.subject.message"));
}

void TestConsoleCodes::widgetProfileCodes()
{
    HubTestClient listener;
    QVERIFY(listener.open(KdOrvelAttr::getInstance()->hubUrl()));
    listener.send(
        { { "task", "remote.command.subscribe.subject" }, { "subject", "remote.subject.switch.hotkey.profile" } });
    QVERIFY(listener.waitFrames(2));
    const int heard = listener.frames.size();

    CommonSettingController *settings = m_app->settingController();
    // Page 3 is stored first, so the drop to 2 shows that creating a profile set the page.
    settings->setWidgetsPage(3);
    m_app->eventReceived(m_app->uiController(), EVENT_CREATE_WIDGETS_PROFILE, profileRow("Stream set", QString()));
    QCOMPARE(settings->getWidgetsPage(), 2); // the page the window shows for the new profile
    // The most recently used widget profile is the one just created, which is how its new id is
    // found.
    const QJsonObject recent = task(m_command.recentUsedWidgetsProfile());
    const QString created = recent.value("success").toObject().value("id").toString();
    QJsonObject list = task(m_command.queryWidgetsProfiles());
    QStringList titles;
    for (const QJsonValue &profile : list.value("success").toArray()) {
        titles << profile.toObject().value("title").toString();
        if (profile.toObject().value("id").toString() == created)
            QCOMPARE(profile.toObject().value("title").toString(), QString("Stream set"));
    }
    QVERIFY(titles.contains("Stream set"));
    QVERIFY(listener.waitFrames(heard + 1));
    // Creation pushes exactly one subject message, the first frame after the count.
    QCOMPARE(listener.frames.at(heard).value("task").toString(), QString("remote.command.subject.message"));

    // The page switch stores the page; switching the profile back resets it without a ping.
    m_app->eventReceived(m_app->uiController(), EVENT_SWITCH_WIDGETS_PAGE, 3);
    QCOMPARE(settings->getWidgetsPage(), 3);
    // Renaming pushes a second message; the test waits for it before switching.
    m_app->eventReceived(m_app->uiController(), EVENT_RENAME_WIDGETS_PROFILE, profileRow("Renamed", created));
    QVERIFY(listener.waitFrames(heard + 2));
    // Switching back to the same profile resets the page to 2 without pushing anything.
    m_app->eventReceived(m_app->uiController(), EVENT_SWITCH_WIDGETS_PROFILE, profileRow(QString(), created));
    QCOMPARE(settings->getWidgetsPage(), 2);
    // A short wait gives any push from the switch time to arrive, so the unchanged count is
    // meaningful.
    QTest::qWait(50);
    QCOMPARE(listener.frames.size(), heard + 2);
}

void TestConsoleCodes::restoreMixerProfileResetsProfileAndConsole()
{
    const QString id = m_app->mixerProfileId();
    // Stores non-default values in mix 1 channel 4, the monitor flag of mix 0 channel 0, and mix
    // 0's own mute and volume, so the restore has something to reset.
    task(m_command.updateMixerKnobMutedAndVolume(id, 1, 4, true, 9));
    task(m_command.updateMixerKnobMonitor(id, 0, 0, true));
    task(m_command.updateMixerDeckMutedAndVolume(id, 0, true, 20));
    // The journal is emptied after these updates, so only writes from the restore remain for the
    // final check.
    m_bench->console.clearJournal();
    m_app->eventReceived(m_app->uiController(), EVENT_RESTORE_MIXER_PROFILE, id);

    const auto nodes = storedMixer();
    QCOMPARE(nodes.size(), 2);
    for (const AudioMixer::PluginAudioMixerNode &node : nodes) {
        // After restore, each of the two mixes is at 100 and unmuted, and each of its six channels
        // is at 50, unmuted and not monitored.
        QCOMPARE(node.volume, 100);
        QVERIFY(!node.muted);
        QCOMPARE(node.knobs.size(), 6);
        for (const AudioMixer::PluginAudioMixerSub &channel : node.knobs) {
            QCOMPARE(channel.volume, 50);
            QVERIFY(!channel.muted);
            QVERIFY(!channel.monitor);
        }
    }
    QCOMPARE(m_app->mixerMode(), 0);
    QCOMPARE(m_app->mixerOutput(), 0);
    // The console's own register must report mode 0 as well, and at least one register write must
    // have been journalled.
    QCOMPARE(m_app->deviceInterface()->getKnobInterface()->getMixerMode(), 0);
    QVERIFY(!m_bench->registerWrites().isEmpty());
}

void TestConsoleCodes::hubMuteUpdateReachesProfileViewAndConsole()
{
    // Mode 0 is the single-mix mode the restore left, which limits the update below to mix 0.
    QCOMPARE(m_app->mixerMode(), 0);
    // Only the channels marked "muted" change, to the command's state; single mix stops
    // after the first entry of mix 0.
    const QJsonArray channels { QJsonObject { { "category", 0 }, { "muted", true } },
        QJsonObject { { "category", 3 }, { "muted", true } }, QJsonObject { { "category", 4 }, { "muted", false } } };
    const QJsonArray mixers { QJsonObject { { "mixer", 0 }, { "channels", channels } },
        QJsonObject { { "mixer", 1 }, { "channels", channels } } };
    m_bench->console.clearJournal();
    m_client.send({ { "task", "remote.command.update.mixer.mute" }, { "muted", true }, { "mixers", mixers } });
    // Channels 0 and 3 are marked muted, so mix 0 reads 1 | 8 = 0x09. Channel 4 is marked unmuted
    // and stays unmuted, and mix 1 is untouched.
    QVERIFY(waitUntil([this] { return consoleMutes(0) == 0x09; }));
    const auto nodes = storedMixer();
    QVERIFY(nodes.at(0).knobs.at(0).muted);
    QVERIFY(nodes.at(0).knobs.at(3).muted);
    QVERIFY(!nodes.at(0).knobs.at(4).muted);
    QVERIFY(!nodes.at(1).knobs.at(0).muted);
    // The window's copy of mix 0 must match the profile.
    QVERIFY(page()->getMixerData(0).knobs.at(3).muted);

    // The hub query answers from the same state, so channel 3 of the first mix reads muted.
    const QJsonObject answer = hubRequest({ { "task", "remote.command.query.mixer.mute" } });
    const QJsonArray first = answer.value("success").toArray().at(0).toObject().value("channels").toArray();
    QVERIFY(first.at(3).toObject().value("muted").toBool());

    // And back.
    m_client.send({ { "task", "remote.command.update.mixer.mute" }, { "muted", false }, { "mixers", mixers } });
    QVERIFY(waitUntil([this] { return consoleMutes(0) == 0; }));
    // With the console attached, the headphone-output query now succeeds and reports output 0 in
    // mode 0.
    const QJsonObject output = hubRequest({ { "task", "remote.command.query.headphone.output" } });
    QCOMPARE(output.value("success").toInt(), 0);
    QCOMPARE(output.value("mode").toInt(), 0);

    // The monitor query answers the microphone channel's monitor flag as the window shows it.
    for (const bool on : { true, false }) {
        // Each monitor command must change the microphone channel's flag in the window before the
        // query is checked against it.
        m_client.send({ { "task", "remote.command.update.monitor" }, { "on", on } });
        QVERIFY(waitUntil([&] { return page()->getMixerData(0).knobs.at(0).monitor == on; }));
        const QJsonObject monitor = hubRequest({ { "task", "remote.command.query.monitor" } });
        QVERIFY(!monitor.contains("error"));
        QCOMPARE(monitor.value("success").toBool(), on);
    }
}

void TestConsoleCodes::launchSettingPageMapping_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("request");
    // Each row maps a page number to the single request the settings window must receive; -1 means
    // it must receive none. Pages 2 and 9 produce nothing.
    QTest::newRow("0 no-account notice") << 0 << 5;
    QTest::newRow("1 Streamlabs OBS") << 1 << 4;
    QTest::newRow("2 nothing") << 2 << -1;
    QTest::newRow("3 OBS Studio") << 3 << 6;
    QTest::newRow("4 first tab") << 4 << 7;
    QTest::newRow("5 no tab change") << 5 << 2;
    QTest::newRow("9 nothing") << 9 << -1;
}

void TestConsoleCodes::launchSettingPageMapping()
{
    QFETCH(int, page);
    QFETCH(int, request);
    m_appSetting->requests.clear();
    // Through the hub as a plug-in sends it; the answer to the query behind it means the
    // command before it has been handled.
    m_client.send({ { "task", "LaunchSettingPage" }, { "params", QJsonObject { { "page", page } } } });
    // The hub handles frames in order, so once this answer arrives, the launch command before it
    // has been handled.
    QVERIFY(hubRequest({ { "task", "remote.command.query.mixer.mute" } }).contains("success"));
    QCOMPARE(m_appSetting->requests, request < 0 ? QList<int>() : QList<int> { request });
}

void TestConsoleCodes::muteButtonPressedOnTheConsole()
{
    const int column = 1;
    const int row = 2;
    // The client count is taken before creating the button, so a higher count afterwards shows the
    // button connected as a new hub client.
    const int clients = m_app->remoteCommandController()->clientCount();
    m_app->eventReceived(m_app->uiController(), EVENT_CREATE_PLUGIN,
        pluginRow(PluginMixerMute::kCategory, "widget", page()->currentPage(), column, row));
    const QString id = m_app->currentPluginId();
    QVERIFY(!id.isEmpty());
    auto *face = qobject_cast<ButtonKeyFace *>(m_app->profileController()->queryPluginWidget(id));
    QVERIFY(face);
    // The button reaches the application through the hub like any other client.
    QVERIFY(waitUntil([&] {
        // The button must both subscribe to the mute subject and appear as an extra client before
        // it can reflect and change the mutes.
        return m_app->remoteCommandController()->subscribers("remote.subject.mixer.mute").size() >= 1
            && m_app->remoteCommandController()->clientCount() > clients;
    }));
    // The face starts with the "off" image while the console reports no muted channel in mix 0.
    QVERIFY(waitUntil([&] { return face->imagePath().endsWith("mute_off.gif"); }));
    QCOMPARE(consoleMutes(0), 0);

    // A tap on the cell, as the console reports it.
    KdSdk::KdCore *core = m_app->core();
    // The centre of column 1, row 2 on the 160 by 120 grid: 1 * 160 + 80 = 240 and 2 * 120 + 60 =
    // 300.
    emit core->touchEvent(quint16(column * 160 + 80), quint16(row * 120 + 60));
    // The position is followed by a (0, 0) report; the test treats the pair as one tap.
    emit core->touchEvent(0, 0);

    // One tap mutes all six channels of mix 0 (0x3f). On failure, the message shows the mask in
    // hexadecimal.
    QVERIFY2(waitUntil([&] { return consoleMutes(0) == 0x3f; }), qPrintable(QString::number(consoleMutes(0), 16)));
    QVERIFY(waitUntil([&] { return face->imagePath().endsWith("mute_on.png"); }));
    // The stored profile must agree: every channel of the first mix is muted.
    for (const AudioMixer::PluginAudioMixerSub &channel : storedMixer().at(0).knobs)
        QVERIFY(channel.muted);

    // Pressed again: every channel back on, the face off.
    emit core->touchEvent(quint16(column * 160 + 80), quint16(row * 120 + 60));
    emit core->touchEvent(0, 0);
    QVERIFY(waitUntil([&] { return consoleMutes(0) == 0; }));
    QVERIFY(waitUntil([&] { return face->imagePath().endsWith("mute_off.gif"); }));
}

void TestConsoleCodes::cleanupTestCase()
{
    // The core goes while its emulated bus still exists.
    m_app->closeDevice();
    m_bench.reset();
}

int main(int argc, char **argv)
{
    // The offscreen platform must be set before the application object is created, so the windows
    // need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The third argument includes the process id, so each run gets a different value.
    MainController app(argc, argv, QStringLiteral("tst_app_consolecodes-%1").arg(QCoreApplication::applicationPid()));
    TestConsoleCodes test(&app);
    // qExec runs the private slots in declaration order against the one shared application.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_consolecodes.moc"
