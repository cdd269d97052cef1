// The settings window as the running application has it: made with the window controller,
// opened by the title bar's gear and closed by its own button, filled from the console and
// the settings store when a console opens; the knob dials' colour, which only a chosen
// swatch changes; every microphone effect and microphone, line-out, sleep and sample-rate
// setting set through the windows, as the console and the store hold it, before and after the
// application's objects start again; and the usage-statistics switch, which the sender obeys
// at once.
#include "../cloud/FakeCollector.h"
#include "../core/LogCapture.h"
#include "../device/DeviceBench.h"
#include "FakeObsStudio.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "cloud/DelegateGoogleAnalytics.h"
#include "device/KdDeviceInterface.h"
#include "hub/DelegateSLOBS.h"
#include "plugins/OBS/COBSConnector.h"
#include "plugins/OBS/PluginObsStudio.h"
#include "profiles/ParserTaskCommand.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/DialogMicAudioEffect.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetKnobCell.h"
#include "ui/WidgetKnobInfoCell.h"
#include "ui/WidgetMicEffectPage.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetTitleBar.h"
#include "ui/settings/WidgetAppSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>

namespace {

// Polls the condition every 10 ms while processing events through QTest::qWait, and returns false
// once more than timeoutMs has passed. The condition is checked before the first wait, so one that
// already holds returns true at once without processing any events.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// What a row sets: a parameter column of an effect page, the quick Bass group, or one of the
// microphone panel's and settings window's controls.
enum Kind { Column, QuickBass, Gain, MicType, LineOut, Sleep, SampleRate };

// Absolute tolerance of 1e-9, so decimal expectations such as 12.15 or 18.5 match the doubles read
// back from the store and the library.
bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}

// Index of a band token in ascending frequency order, used as the band number. For example, "50Hz"
// gives 0 and "4kHz" gives 5.
int bandOf(const QString &token)
{
    return QStringList({ "50Hz", "100Hz", "250Hz", "500Hz", "1kHz", "4kHz", "8kHz", "16kHz" }).indexOf(token);
}

// The value of a column's parameter as the store holds it, in the library's units.
double storedValue(CommonSettingController *store, int page, const QString &token)
{
    // Each branch reads one effect's whole parameter set from the store and picks the field named
    // by the token. Any token not listed falls to the branch's last field.
    switch (page) {
    case AudioMixer::MIC_CORE_NOISE_GATE: {
        KdEffect::NoiseGate g;
        store->getNoiseGate(g);
        return token == "OpenThreshold" ? g.openThreshold
            : token == "AttackTime"     ? g.attackTime
            : token == "HoldTime"       ? g.holdTime
                                        : g.releaseTime;
    }
    // Only the second compression stage and the output gain are compared. "OutputGain", like any
    // other unlisted token, yields the gain.
    case AudioMixer::MIC_CORE_COMPRESSOR: {
        KdEffect::DynamicRangeCompression first, second;
        int gain = 0;
        store->getDRC(first, second, gain);
        return token == "Threshold"  ? second.threshold
            : token == "Ratio"       ? second.ratio
            : token == "AttackTime"  ? second.attackTime
            : token == "ReleaseTime" ? second.releaseTime
                                     : gain;
    }
    case AudioMixer::MIC_CORE_ECHO: {
        KdEffect::Echo e;
        store->getEcho(e);
        return token == "Level" ? e.gain : token == "Time" ? e.time : e.delay;
    }
    // Reverb parameters are stored per preset, so the store's current preset id is read first and
    // that preset's values are used.
    case AudioMixer::MIC_CORE_REVERB: {
        int preset = 0;
        store->getReverbCurrentPresetId(preset);
        KdEffect::Reverb r;
        store->getReverb(preset, r);
        return token == "Level"    ? r.gain
            : token == "Time"      ? r.time
            : token == "RoomSize"  ? r.roomSize
            : token == "Damp"      ? r.damp
            : token == "Deffusion" ? r.diffusion
                                   : r.density;
    }
    // Any page other than the four above is read as the equaliser: all eight bands of the current
    // preset, picked by bandOf.
    default: {
        int preset = 0;
        store->getEQCurrentPresetId(preset);
        KdEffect::Equalizer bands[8];
        store->getEQ(preset, bands);
        return bands[bandOf(token)].gain;
    }
    }
}

// The same parameter as the console library holds it after sending it (the diffusion is
// sent inverted).
double heldValue(KdSdk::KdCore *core, int page, const QString &token)
{
    // Mirrors storedValue, but reads the library's live values. Reverb has no preset lookup here,
    // and the equaliser asks the library for a single band.
    switch (page) {
    case AudioMixer::MIC_CORE_NOISE_GATE: {
        KdEffect::NoiseGate g;
        core->getNoiseGate(g);
        return token == "OpenThreshold" ? g.openThreshold
            : token == "AttackTime"     ? g.attackTime
            : token == "HoldTime"       ? g.holdTime
                                        : g.releaseTime;
    }
    case AudioMixer::MIC_CORE_COMPRESSOR: {
        KdEffect::DynamicRangeCompression first, second;
        int gain = 0;
        core->getDRC(first, second, gain);
        return token == "Threshold"  ? second.threshold
            : token == "Ratio"       ? second.ratio
            : token == "AttackTime"  ? second.attackTime
            : token == "ReleaseTime" ? second.releaseTime
                                     : gain;
    }
    case AudioMixer::MIC_CORE_ECHO: {
        KdEffect::Echo e;
        core->getEcho(e);
        return token == "Level" ? e.gain : token == "Time" ? e.time : e.delay;
    }
    case AudioMixer::MIC_CORE_REVERB: {
        KdEffect::Reverb r;
        core->getReverb(r);
        return token == "Level"    ? r.gain
            : token == "Time"      ? r.time
            : token == "RoomSize"  ? r.roomSize
            : token == "Damp"      ? r.damp
            : token == "Deffusion" ? 1.0 - r.diffusion
                                   : r.density;
    }
    default: {
        KdEffect::Equalizer band;
        core->getEQ(KdEffect::Equalizer::BAND(bandOf(token)), band);
        return band.gain;
    }
    }
}

// True when the console's last parameter command of the page's effect carries exactly the
// bytes the library makes of what it holds (the equaliser: a band command for the band).
bool consoleHolds(DeviceBench &bench, KdSdk::KdCore *core, int page, const QString &token)
{
    // The library's private object supplies the bytes it would send for each effect, to compare
    // against what the bench console last received.
    auto *d = core->findChild<KdSdk::KdCorePrivate *>();
    switch (page) {
    // Each effect's last parameter payload on the console must equal, byte for byte, what the
    // library would build from the values it holds now.
    case AudioMixer::MIC_CORE_NOISE_GATE:
        return bench.console.lastAudioParameters(0x9E) == d->noiseGateParameters();
    case AudioMixer::MIC_CORE_COMPRESSOR:
        return bench.console.lastAudioParameters(0x9F) == d->compressorParameters();
    case AudioMixer::MIC_CORE_ECHO:
    // Echo and reverb share one command, so either page compares the same payload.
    case AudioMixer::MIC_CORE_REVERB:
        return bench.console.lastAudioParameters(0x94) == d->echoReverbParameters();
    default:
        // The equaliser has no whole-set comparison: any band command journaled since the journal
        // was last cleared counts if its byte at index 4 equals the band's index.
        for (const QByteArray &report : bench.audioCommands(0xA3)) {
            if (uchar(report.at(4)) == bandOf(token))
                return true;
        }
        return false;
    }
}

} // namespace

// Drives the running MainController through its real windows. QtTest runs the private slots in
// declaration order, and later slots rely on the console that consoleAndStoreFillTheWindow opens,
// which is kept in m_bench.
class TestSettingsWindow : public QObject {
    Q_OBJECT
public:
    explicit TestSettingsWindow(MainController *app)
        : m_app(app)
    {
    }

private slots:
    // The gear test runs while no console is open. Every slot from signInAskedOnlyWithAService on
    // checks isDeviceOpened, so the console must already be open by then.
    void initTestCase();
    void gearOpensAndCloseHides();
    void consoleAndStoreFillTheWindow();
    void signInAskedOnlyWithAService_data();
    void signInAskedOnlyWithAService();
    void dialsKeepTheirColourWithoutASwatch_data();
    void dialsKeepTheirColourWithoutASwatch();
    void usageStatisticsSwitchTakesEffectAtOnce_data();
    void usageStatisticsSwitchTakesEffectAtOnce();
    void setThroughTheWindowsAndAfterARestart_data();
    void setThroughTheWindowsAndAfterARestart();
    void connectionDialogsWithoutACloud_data();
    void connectionDialogsWithoutACloud();

private:
    // Looked up again on each call, so a test can compare the pointer before and after the window
    // is closed and reopened.
    WidgetAppSetting *window() const
    {
        return qobject_cast<WidgetAppSetting *>(m_app->uiController()->widgetAppSetting());
    }
    QList<WidgetKnobCell *> dials() const
    {
        // Every knob cell under the mixer widget. The colour test expects exactly six, and the
        // first one is the microphone's dial.
        return m_app->uiController()->widgetMixer()->findChildren<WidgetKnobCell *>();
    }

    WidgetKnobInfoCell *panel() const
    {
        return qobject_cast<WidgetMixer *>(m_app->uiController()->widgetMixer())->knobInfoPanel();
    }
    // The application's console connection and library object start again: a fresh library
    // on a console at its power-on state, filled from the store as at every start.
    void restart()
    {
        // The application closes its console before the old bench is destroyed. The new bench then
        // gives up its library object through take, so the application holds it from then on.
        m_app->closeDevice();
        m_bench.reset();
        m_bench = std::make_unique<DeviceBench>();
        m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
        // Runs the same interface set-up as after the first open, which is what refills the
        // library and the console from the store.
        m_app->initDeviceInterface();
    }
    void switchEffectsOn();

    MainController *m_app;
    // Settings and data directories are created under this temporary directory for the whole run,
    // so the application never touches the user's own settings.
    QTemporaryDir m_dir;
    std::unique_ptr<DeviceBench> m_bench;
};

void TestSettingsWindow::initTestCase()
{
    // Test mode and the custom path provider must be in place before the event loop below lets the
    // application read or write settings; the secrets live only in memory.
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    // Sends these event codes to the controller in this order to bring it through start-up. The
    // next check requires the UI controller to exist afterwards.
    for (const int code : { 129, 100, 125, 126, 127, 128 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->uiController());
    m_app->setSettingsPushWaitMs(0);
}

void TestSettingsWindow::gearOpensAndCloseHides()
{
    WidgetAppSetting *settings = window();
    QVERIFY2(settings, "the window controller makes the settings window");
    // The window is created hidden, before any click on the gear.
    QVERIFY(!settings->isVisible());
    auto *titleBar = qobject_cast<WidgetTitleBar *>(m_app->uiController()->widgetTitleBar());
    QVERIFY(titleBar);
    QTest::mouseClick(titleBar->settingsButton(), Qt::LeftButton);
    QVERIFY(settings->isVisible());
    auto *close = settings->findChild<QPushButton *>(QStringLiteral("btnClose"));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    // Close only hides the window. It is not destroyed, which is why reopening below yields the
    // same pointer.
    QVERIFY(!settings->isVisible());
    // Opened again, the same window.
    QTest::mouseClick(titleBar->settingsButton(), Qt::LeftButton);
    QCOMPARE(window(), settings);
    QVERIFY(settings->isVisible());
    // A page request answers with the window's own answer.
    QVERIFY(m_app->uiController()->openAppSetting(7));
    QVERIFY(!m_app->uiController()->openAppSetting(9));
    m_app->uiController()->closeAppSetting();
}

void TestSettingsWindow::consoleAndStoreFillTheWindow()
{
    CommonSettingController *store = m_app->settingController();
    // Set before the console opens, so the source boxes checked at the end must have been filled
    // from the store during the open.
    store->setLineoutSource(KnobButton::AUDIENCE_MIX);
    store->setMicSource(AudioMixer::MIC_SOURCE_0);
    m_bench = std::make_unique<DeviceBench>();
    // Zero means the bench's console and library set-up succeeded; nothing after this is
    // meaningful otherwise.
    QCOMPARE(m_bench->initResult, 0);
    m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
    m_app->initDeviceInterface();

    QString firmware;
    QVERIFY(m_app->deviceInterface()->getFirmwareVersion(firmware));
    // Shown whole; compared for updates without the parenthesised details.
    auto *shown = window()->findChild<QLabel *>(QStringLiteral("lbFwVersion"));
    QVERIFY(shown);
    QCOMPARE(shown->text(), firmware);
    // The window's version for update checks is everything before the first '('. When there is no
    // '(', indexOf gives -1 and QString::left(-1) returns the whole string.
    QCOMPARE(window()->getFirmwareVersion(), firmware.left(firmware.indexOf(QLatin1Char('('))));
    auto box = [this](const char *name) { return window()->findChild<QComboBox *>(QLatin1String(name)); };
    QVERIFY(box("cbSampling") && box("cbSource") && box("cbMicSource"));
    // The bench console has no audio interface: the format list goes through the forwarder.
    KdSdk::AudioFormat low;
    low.sampleRate = 48000;
    low.bitsPerSample = 16;
    low.channels = 2;
    KdSdk::AudioFormat high = low;
    high.bitsPerSample = 24;
    // One entry per format handed to the controller, so two formats give two sampling entries.
    m_app->uiController()->setupAudioFormatList({ low, high });
    QCOMPARE(box("cbSampling")->count(), 2);
    QCOMPARE(box("cbSource")->currentText(), QString("Audience Mix"));
    QCOMPARE(box("cbMicSource")->currentIndex(), 0);
}

void TestSettingsWindow::signInAskedOnlyWithAService_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("page");
    QTest::newRow("none configured: the console page") << QString() << int(UiController::PAGE_MIXER);
    QTest::newRow("unusable address: the console page") << "http://example.org" << int(UiController::PAGE_MIXER);
    QTest::newRow("a service, not signed in: sign-in page") << "http://127.0.0.1:9" << int(UiController::PAGE_LOGIN);
}

void TestSettingsWindow::signInAskedOnlyWithAService()
{
    // Each row sets the account service, asks for a login check, and reads which page the
    // controller switched to. The URL is reset to empty at the end, so later tests start without a
    // service.
    QFETCH(QString, service);
    QFETCH(int, page);
    QVERIFY(m_app->isDeviceOpened());
    m_app->settingController()->setCloudAccountUrl(service);
    m_app->checkAccountLogin(false);
    QCOMPARE(m_app->uiController()->currentPageId(), page);
    m_app->settingController()->setCloudAccountUrl(QString());
}

void TestSettingsWindow::dialsKeepTheirColourWithoutASwatch_data()
{
    QTest::addColumn<QColor>("offered");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a swatch colour") << QColor(255, 0, 255) << true;
    QTest::newRow("no swatch chosen: invalid") << QColor() << false;
}

// A known colour is applied first, so an invalid colour offered second must leave every dial on
// that first colour rather than on some default.
void TestSettingsWindow::dialsKeepTheirColourWithoutASwatch()
{
    QFETCH(QColor, offered);
    QFETCH(bool, taken);
    const QList<WidgetKnobCell *> cells = dials();
    // Six dials is the mixer's layout; a different count means the widget tree changed and the
    // colour check would not cover every dial.
    QCOMPARE(cells.size(), 6);
    const QColor before(32, 178, 218);
    m_app->uiController()->setupMixerDashboardColor(before);
    m_app->uiController()->setupMixerDashboardColor(offered);
    for (WidgetKnobCell *cell : cells)
        QCOMPARE(cell->getUsedColor(), taken ? offered : before);
}

// Only unchecked switches are clicked, since clicking a switch that is already on would turn it
// off. The wait then holds until the library reports all five effects enabled, not just the boxes.
void TestSettingsWindow::switchEffectsOn()
{
    // Parameters of a switched-off gate or compressor stay in the library; every switch on.
    DialogMicAudioEffect *dialog = panel()->effectDialog();
    QVERIFY(dialog);
    // The effect dialog's first five pages each have a switch box; the loop assumes all five
    // exist.
    for (int page = 0; page < 5; ++page) {
        auto *effect = qobject_cast<WidgetMicEffectPage *>(dialog->page(page));
        if (!effect->switchBox()->isChecked())
            effect->switchBox()->click();
    }
    QVERIFY(waitFor([this] {
        bool on[5] = {};
        KdSdk::KdCore *core = m_app->core();
        core->getNoiseGateEnable(on[0]);
        core->getDRCEnable(on[1]);
        core->getEQEnable(on[2]);
        core->getEchoEnable(on[3]);
        core->getReverbEnable(on[4]);
        return on[0] && on[1] && on[2] && on[3] && on[4];
    }));
}

// Each row names what is set, how, and what must come out. "slider N" moves a slider to N; any
// other input is typed into the column's edit field, where out-of-range text is clamped. For
// example, "-99" typed into the gate threshold shows and stores -70.
void TestSettingsWindow::setThroughTheWindowsAndAfterARestart_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("page"); // the effect page; the microphone type for Gain
    QTest::addColumn<QString>("token"); // the column; empty: the row's own control
    QTest::addColumn<QString>("input"); // typed text, or "slider N"
    QTest::addColumn<double>("expected"); // store and console, in the library's units
    QTest::addColumn<QString>("shown"); // what the window shows, then and after the restart

    const int gate = AudioMixer::MIC_CORE_NOISE_GATE, drc = AudioMixer::MIC_CORE_COMPRESSOR,
              eq = AudioMixer::MIC_CORE_EQUALIZER, echo = AudioMixer::MIC_CORE_ECHO,
              reverb = AudioMixer::MIC_CORE_REVERB;
    const auto column = [](const char *name, int page, const char *token, const char *input, double expected,
                            const char *shown) {
        QTest::newRow(name) << int(Column) << page << QString(token) << QString(input) << expected << QString(shown);
    };
    // Typed values outside a column's range are clamped both in the field and in the store, as the
    // below- and above-range rows show.
    column("gate open threshold, below the range", gate, "OpenThreshold", "-99", -70, "-70");
    column("gate open threshold, top", gate, "OpenThreshold", "0", 0, "0");
    column("gate attack, bottom", gate, "AttackTime", "slider 0", 0, "0");
    column("gate attack, above the range", gate, "AttackTime", "99", 20, "20");
    column("gate hold, bottom", gate, "HoldTime", "slider 10", 10, "10");
    column("gate hold, top", gate, "HoldTime", "200", 200, "200");
    column("gate release, bottom", gate, "ReleaseTime", "slider 10", 10, "10");
    column("gate release, top", gate, "ReleaseTime", "2000", 2000, "2000");
    column("compressor threshold, bottom", drc, "Threshold", "-30", -30, "-30");
    column("compressor threshold, above the range", drc, "Threshold", "5", 0, "0");
    column("compressor ratio, bottom", drc, "Ratio", "slider 0", 0, "0");
    // Some columns show a percentage while the library keeps a fraction: a ratio, damp, diffusion
    // or density shown as 100 is held as 1.
    column("compressor ratio, top", drc, "Ratio", "100", 1, "100");
    column("compressor attack, bottom", drc, "AttackTime", "0", 1, "1");
    column("compressor attack, top", drc, "AttackTime", "slider 200", 200, "200");
    column("compressor release, top", drc, "ReleaseTime", "200", 200, "200");
    column("compressor output gain, bottom", drc, "OutputGain", "0", 0, "0");
    column("compressor output gain, top", drc, "OutputGain", "slider 12", 12, "12");
    column("echo level, bottom", echo, "Level", "-96", -96, "-96");
    column("echo level, top", echo, "Level", "slider 0", 0, "0");
    column("echo time, below the range", echo, "Time", "1", 2, "2");
    column("echo time, top", echo, "Time", "slider 90", 90, "90");
    column("echo delay, bottom", echo, "Delay", "slider 81", 81, "81");
    column("echo delay, top", echo, "Delay", "250", 250, "250");
    column("reverb level, bottom", reverb, "Level", "slider -96", -96, "-96");
    column("reverb level, -60 dB", reverb, "Level", "-60", -60, "-60");
    column("reverb time, bottom", reverb, "Time", "slider 1", 1, "1");
    column("reverb time, top", reverb, "Time", "23", 23, "23");
    // Room size sliders run in hundredths and are clamped to 12.15 to 23.13. A slider value of
    // 1850 shows "18.50" and stores 18.5, and 9999 ends at the top.
    column("reverb room size, dragged to the bottom", reverb, "RoomSize", "slider 0", 12.15, "12.15");
    column("reverb room size, typed below the range", reverb, "RoomSize", "12", 12.15, "12.15");
    column("reverb room size, typed above the range", reverb, "RoomSize", "99", 23.13, "23.13");
    column("reverb room size, dragged to the top", reverb, "RoomSize", "slider 9999", 23.13, "23.13");
    column("reverb room size, inside", reverb, "RoomSize", "slider 1850", 18.5, "18.50");
    column("reverb damp, bottom", reverb, "Damp", "0", 0, "0");
    column("reverb damp, top", reverb, "Damp", "slider 100", 1, "100");
    column("reverb diffusion, bottom", reverb, "Deffusion", "slider 0", 0, "0");
    column("reverb diffusion, top", reverb, "Deffusion", "100", 1, "100");
    column("reverb density, bottom", reverb, "Density", "slider 0", 0, "0");
    column("reverb density, top", reverb, "Density", "100", 1, "100");
    column("equaliser 50 Hz, bottom", eq, "50Hz", "-9", -9, "-9");
    column("equaliser 50 Hz, top", eq, "50Hz", "slider 9", 9, "9");
    column("equaliser 16 kHz, above the range", eq, "16kHz", "12", 9, "9");
    column("equaliser 16 kHz, bottom", eq, "16kHz", "slider -9", -9, "-9");
    // The quick Bass slider sets the three lowest bands together. At 64 the bands hold 2 and both
    // the label and the slider read back as 62, so the slider lands on a step rather than staying
    // at the dragged value.
    QTest::newRow("quick Bass 64: the 2 dB step") << int(QuickBass) << eq << QString() << "slider 64" << 2.0 << "62";
    QTest::newRow("quick Bass, bottom") << int(QuickBass) << eq << QString() << "slider 0" << -9.0 << "0";
    QTest::newRow("quick Bass, top") << int(QuickBass) << eq << QString() << "slider 100" << 9.0 << "100";

    // Console units: half-dB steps.
    QTest::newRow("gain XLR, bottom") << int(Gain) << 0 << QString() << "slider 0" << 0.0 << "0";
    // The gain slider counts whole steps while the console counts half steps: slider 10 stores and
    // sends 20, and slider 40 on the jack input stores 80.
    QTest::newRow("gain XLR, top") << int(Gain) << 0 << QString() << "slider 10" << 20.0 << "10";
    QTest::newRow("gain jack, top") << int(Gain) << 2 << QString() << "slider 40" << 80.0 << "40";
    // "stored 15" skips the slider: the 15 is written straight into the store and a restart
    // follows. After that the store and console hold 14 and the slider shows 7.
    QTest::newRow("gain stored odd, as a first start stores it")
        << int(Gain) << 0 << QString() << "stored 15" << 14.0 << "7";
    // The token names the radio button to click, and expected is the microphone type the store
    // must then hold. Only type 1 sets bit 0 of the console register checked later.
    QTest::newRow("microphone XLR condenser") << int(MicType) << 0 << "btnXLR48v" << QString() << 1.0 << QString();
    QTest::newRow("microphone jack") << int(MicType) << 0 << "btn63mm" << QString() << 2.0 << QString();
    QTest::newRow("microphone XLR dynamic") << int(MicType) << 0 << "btnXLRDynamic" << QString() << 0.0 << QString();
    // LineOut input is the combo index, checked as the store value, the console register and the
    // shown text.
    QTest::newRow("line-out creator mix") << int(LineOut) << 0 << QString() << "0" << 0.0 << "Creator Mix";
    QTest::newRow("line-out chat mic") << int(LineOut) << 0 << QString() << "2" << 2.0 << "Chat Mic";
    // Sleep input is a number of seconds, found by item data in the sleep box, with zero meaning
    // never.
    QTest::newRow("sleep never") << int(Sleep) << 0 << QString() << "0" << 0.0 << QString();
    QTest::newRow("sleep after two hours") << int(Sleep) << 0 << QString() << "7200" << 7200.0 << QString();
    // SampleRate input is the format's index, and expected is its bit depth: the 16-bit format
    // first, the 24-bit format second.
    QTest::newRow("sample rate, first format") << int(SampleRate) << 0 << QString() << "0" << 16.0 << QString();
    QTest::newRow("sample rate, last format") << int(SampleRate) << 0 << QString() << "1" << 24.0 << QString();
}

void TestSettingsWindow::setThroughTheWindowsAndAfterARestart()
{
    QFETCH(int, kind);
    QFETCH(int, page);
    QFETCH(QString, token);
    QFETCH(QString, input);
    QFETCH(double, expected);
    QFETCH(QString, shown);
    CommonSettingController *store = m_app->settingController();
    QVERIFY(m_app->isDeviceOpened());
    QVERIFY(panel());
    // Parameters of a switched-off effect stay in the library and are not sent, so the console
    // checks would fail without the switches on.
    if (kind == Column || kind == QuickBass)
        switchEffectsOn();
    // Gain and microphone-type controls live on the microphone panel, which only shows after a
    // click on the first dial.
    if (kind == Gain || kind == MicType) {
        // The microphone's panel, as a click on its dial shows it.
        QPushButton *micDial = dials().first()->findChild<QPushButton *>(QStringLiteral("btnKnob"));
        QVERIFY(micDial);
        micDial->click();
        QVERIFY(panel()->findChild<QWidget *>(QStringLiteral("widgetMicGain"))->isVisibleTo(panel()));
    }
    // Cleared after any switching on, so the equaliser check in consoleHolds only sees band
    // commands caused by this row.
    m_bench->console.clearJournal();
    const bool viaSlider = input.startsWith("slider ");
    // "slider " is seven characters, so "slider 1850" gives 1850. Typed rows leave it at 0.
    const int sliderValue = viaSlider ? input.mid(7).toInt() : 0;
    // A column is found by its slider's object name, "slider" plus the token, for example
    // "sliderRoomSize". It returns null when the page has no such column.
    auto findColumn = [page, &token](DialogMicAudioEffect *dialog) -> MicEffectColumn * {
        for (MicEffectColumn *c : qobject_cast<WidgetMicEffectPage *>(dialog->page(page))->columns()) {
            if (c->slider()->objectName() == QStringLiteral("slider") + token)
                return c;
        }
        return nullptr;
    };
    auto radio = [this](const QString &name) { return panel()->findChild<QRadioButton *>(name); };
    auto box = [this](const char *name) { return window()->findChild<QComboBox *>(QLatin1String(name)); };
    // The two formats offered to the sampling box: 48 kHz stereo at 16 bits, then at 24 bits.
    KdSdk::AudioFormat formats[2];
    formats[0].sampleRate = 48000;
    formats[0].bitsPerSample = 16;
    formats[0].channels = 2;
    formats[1] = formats[0];
    formats[1].bitsPerSample = 24;

    // Set through the window.
    switch (kind) {
    case Column: {
        MicEffectColumn *c = findColumn(panel()->effectDialog());
        QVERIFY(c);
        if (viaSlider)
            c->slider()->setValue(sliderValue);
        else
            c->edit()->setText(input);
        // The field must already show the clamped or formatted value right after the edit, before
        // any console traffic.
        QCOMPARE(c->edit()->text(), shown);
        break;
    }
    case QuickBass:
        panel()->findChild<QSlider *>("sliderEQBass")->setValue(sliderValue);
        QCOMPARE(panel()->findChild<QLabel *>("lblEQBassValue")->text(), shown);
        break;
    case Gain:
        // A microphone type is chosen first, because the gain is kept per input: the jack radio
        // for page 2, otherwise the dynamic XLR radio.
        radio(page == 2 ? "btn63mm" : "btnXLRDynamic")->click();
        if (viaSlider) {
            panel()->findChild<QSlider *>("sliderGain")->setValue(sliderValue);
        } else {
            // mid(7) also strips "stored ". The value goes into the store directly and the restart
            // below pushes it to the new console, as a first start would.
            store->setMicGain(input.mid(7).toInt());
            restart();
        }
        QCOMPARE(panel()->findChild<QLabel *>("lblGainValue")->text(), shown);
        break;
    case MicType: {
        // Any dialog shown while this answerer is in scope is closed with result 1, so a
        // confirmation raised by the radio click does not block.
        ModalRunner::ScopedDialogAnswerer accept([](QDialog *d) { d->done(1); });
        radio(token)->click();
        break;
    }
    case LineOut:
        box("cbSource")->setCurrentIndex(input.toInt());
        break;
    case Sleep:
        box("cbSleepTime")->setCurrentIndex(box("cbSleepTime")->findData(input.toInt()));
        break;
    case SampleRate:
        m_app->uiController()->setupAudioFormatList({ formats[0], formats[1] });
        // An index is only signalled when it changes, so a different index is selected first to
        // make the wanted one a real change even if it was already current.
        box("cbSampling")->setCurrentIndex(input.toInt() == 0 ? 1 : 0);
        box("cbSampling")->setCurrentIndex(input.toInt());
        break;
    }

    // The console and the store hold it; once more after a restart, and the window shows it.
    for (int pass = 0; pass < 2; ++pass) {
        const QString when = pass == 0 ? QStringLiteral("set") : QStringLiteral("after the restart");
        switch (kind) {
        case Column:
            // Store, library and console must agree within the timeout. The failure message prints
            // the two values read at the moment of failure.
            QVERIFY2(waitFor([&] {
                return near(storedValue(store, page, token), expected)
                    && near(heldValue(m_app->core(), page, token), expected)
                    && consoleHolds(*m_bench, m_app->core(), page, token);
            }),
                qPrintable(QStringLiteral("%1: stored %2, held %3")
                               .arg(when)
                               .arg(storedValue(store, page, token))
                               .arg(heldValue(m_app->core(), page, token))));
            break;
        case QuickBass:
            // All three low bands must carry the same value after a quick Bass move, in both
            // passes.
            for (const QString band : { "50Hz", "100Hz", "250Hz" })
                QVERIFY2(waitFor([&] {
                    return near(storedValue(store, page, band), expected)
                        && near(heldValue(m_app->core(), page, band), expected);
                }),
                    qPrintable(when + " " + band));
            QCOMPARE(panel()->findChild<QLabel *>("lblEQBassValue")->text(), shown);
            QCOMPARE(panel()->findChild<QSlider *>("sliderEQBass")->value(), shown.toInt());
            break;
        case Gain:
            QVERIFY2(waitFor([&] {
                // The store and the console register must both equal the console-unit value, for
                // example 20 for slider 10.
                return store->getMicGain() == int(expected) && m_bench->console.reg(0x1F) == int(expected);
            }),
                qPrintable(QStringLiteral("%1: stored %2, console %3")
                               .arg(when)
                               .arg(store->getMicGain())
                               .arg(m_bench->console.reg(0x1F))));
            QCOMPARE(panel()->findChild<QSlider *>("sliderGain")->value(), shown.toInt());
            break;
        case MicType:
            QVERIFY2(waitFor([&] {
                return store->getMicType() == int(expected)
                    && bool(m_bench->console.reg(0x20) & 0x01) == (int(expected) == 1);
            }),
                qPrintable(when));
            QVERIFY(radio(token)->isChecked());
            break;
        case LineOut:
            QVERIFY2(waitFor([&] {
                return store->getLineoutSource() == int(expected) && m_bench->console.reg(0x14) == int(expected);
            }),
                qPrintable(when));
            QCOMPARE(box("cbSource")->currentText(), shown);
            break;
        case Sleep:
            QVERIFY2(waitFor([&] {
                // Two configuration bytes: the first is nonzero exactly when sleep is on, and the
                // second holds minutes. For example, 7200 seconds must appear as 120.
                const QByteArray config = m_bench->console.settings().configField(0xA0, 21, 2);
                return store->getPowerSaving() == int(expected) && config.size() == 2
                    && bool(config.at(0)) == (expected > 0) && uchar(config.at(1)) == uchar(int(expected) / 60);
            }),
                qPrintable(when));
            break;
        case SampleRate: {
            // The store keeps the format as JSON text with sampleRate and depth. It is read once
            // per pass without waiting, so the write must already have happened.
            const QJsonObject format = QJsonDocument::fromJson(store->getAudioSampleRate().toUtf8()).object();
            QCOMPARE(format.value("sampleRate").toInt(), 48000);
            QCOMPARE(format.value("depth").toInt(), int(expected));
            QCOMPARE(box("cbSampling")->currentIndex(), input.toInt());
            break;
        }
        }
        // Only after the first pass; the second pass leaves the restarted bench in place for the
        // tests that follow.
        if (pass == 0)
            restart();
    }

    // A window filled from the store, as a restarted application fills it, shows the same.
    if (kind == Column) {
        // A separate dialog filled only from the store through the same parsing path must show the
        // same text as the live window did.
        DialogMicAudioEffect fresh;
        fresh.setupMicCoreData(ParserTaskCommand().getMicCoreData(store));
        MicEffectColumn *c = findColumn(&fresh);
        QVERIFY(c);
        QCOMPARE(c->edit()->text(), shown);
    }
}

void TestSettingsWindow::connectionDialogsWithoutACloud_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("OBS Studio") << "OBS WebSockets"
                                << "DialogObsPortAndPassword";
    QTest::newRow("Streamlabs OBS") << "Streamlabs OBS"
                                    << "DialogStreamlabsToken";
}

void TestSettingsWindow::connectionDialogsWithoutACloud()
{
    QFETCH(QString, entry);
    QFETCH(QString, dialog);
    // Every branch below is chosen by whether the row's menu entry is the WebSockets one or the
    // token one.
    const bool obs = entry == QLatin1String("OBS WebSockets");
    CommonSettingController *store = m_app->settingController();
    // With no cloud service configured and no stored credentials, both connection dialogs must
    // still work. forget runs again at the end so the next row starts clean.
    store->setCloudAccountUrl(QString());
    const auto forget = [store] {
        int none = -1;
        QString empty;
        store->setObsWebSocketsInfo(none, empty);
        store->setStreamlabsToken(QString(), -1);
    };
    forget();

    // OBS Studio with a password, on a port the dialog accepts (1024 to 49151).
    FakeObsStudio fake;
    fake.setModel(FakeObsStudio::demoModel());
    fake.setPassword(QStringLiteral("geheim-42"));
    quint16 port = 0;
    // Up to 50 random ports from 20000 to 48999, all inside the range the dialog accepts, since
    // any single port may already be taken.
    for (int attempt = 0; attempt < 50 && !port; ++attempt) {
        const quint16 candidate = quint16(QRandomGenerator::global()->bounded(20000, 49000));
        if (fake.listen(candidate))
            port = candidate;
    }
    QVERIFY(port);
    const QString secret = obs ? QStringLiteral("geheim-42") : QStringLiteral("slobs-token-1");

    // The settings window on its Membership tab, as the gear opens it.
    WidgetAppSetting *settings = window();
    settings->show();
    auto *tabs = settings->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    // The tab changes away and back, so the change to tab 0 is signalled even if it was already
    // current.
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(0);
    auto *add = settings->findChild<QToolButton *>(QStringLiteral("btnAddAccount"));
    QVERIFY(add);
    QTRY_VERIFY(add->isVisible());

    // The web-app container's hub client listens for the Streamlabs OBS token.
    DelegateSLOBS container;
    QList<QJsonObject> pushed;
    connect(&container, &DelegateSLOBS::response, this, [&](const QJsonObject &frame) { pushed << frame; });
    container.init();
    // The container's first frame after init is awaited before the subscription is sent. The short
    // wait lets that subscription get through before the dialog pushes a token.
    QTRY_VERIFY(!pushed.isEmpty());
    container.subscribeSubjects({ QStringLiteral("remote.subject.streamlabs.token") });
    QTest::qWait(50);

    QStringList offered;
    // Records every entry the add menu offers and picks the one whose text matches the row. It
    // returns null when none matches, which leaves the menu unanswered.
    ModalRunner::ScopedMenuAnswerer menu([&](QMenu *shown, const QPoint &) -> QAction * {
        QAction *chosen = nullptr;
        for (QAction *action : shown->actions()) {
            offered << action->text();
            if (action->text() == entry)
                chosen = action;
        }
        return chosen;
    });
    QStringList ran;
    // Every dialog shown is recorded by object name, even when its fields are missing and nothing
    // is typed.
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *shown) {
        ran << shown->objectName();
        // Typed as a person would, through the fields' validators.
        QLineEdit *portField = shown->findChild<QLineEdit *>(obs ? "edPort" : "letPort");
        QLineEdit *secretField = shown->findChild<QLineEdit *>(obs ? "edPassword" : "letToken");
        if (!portField || !secretField)
            return;
        // The port field is cleared first, since the dialog may prefill it and typed keys would
        // otherwise append.
        portField->clear();
        QTest::keyClicks(portField, QString::number(port));
        QTest::keyClicks(secretField, secret);
        QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    QTest::mouseClick(add, Qt::LeftButton);
    // The menu must offer exactly these two entries in this order, and exactly one dialog, the
    // row's own, must run.
    QCOMPARE(offered, QStringList({ "Streamlabs OBS", "OBS WebSockets" }));
    QCOMPARE(ran, QStringList { dialog });

    // Stored, and listed in the window.
    auto *accounts = settings->findChild<QListWidget *>(QStringLiteral("widgetAccountList"));
    QVERIFY(accounts);
    bool listed = false;
    // The account list shows the new entry when any row's text contains the port number.
    for (int row = 0; row < accounts->count(); ++row)
        listed |= accounts->item(row)->text().contains(QString::number(port));
    QVERIFY(listed);

    if (obs) {
        int storedPort = 0;
        QString storedPassword;
        store->getObsWebSocketsInfo(storedPort, storedPassword);
        QCOMPARE(storedPort, int(port));
        QCOMPARE(storedPassword, secret);
        // An OBS Studio key takes them from the application and logs in to OBS Studio.
        QrvPluginObsStudio::PluginObsStudio face;
        // The plugin takes its connection settings from the application, not from this JSON. The
        // fake server must then be asked for the streaming status within 10 seconds.
        QVERIFY(face.init({ { "uuid", "rec" }, { "type", 2 }, { "title", "On" }, { "titleOff", "Off" },
            { "WidgetUuid", "" }, { "payload", QJsonObject { { "LedUsing", false } } } }));
        QTRY_VERIFY_WITH_TIMEOUT(!fake.requests(QStringLiteral("GetStreamingStatus")).isEmpty(), 10000);
        bool loggedIn = false;
        for (const QString &text : fake.sent()) {
            const QJsonObject answer = QJsonDocument::fromJson(text.toUtf8()).object();
            // The login counts as done when any answer the fake server sent has message-id "3" and
            // status "ok".
            loggedIn |= answer.value("message-id").toString() == QLatin1String("3")
                && answer.value("status").toString() == QLatin1String("ok");
        }
        QVERIFY(loggedIn);
        QTRY_VERIFY(!face.isConnectionBroken());
        QVERIFY(!face.isAuthenticationFailed());
    } else {
        QString storedToken;
        int storedPort = 0;
        store->getStreamlabsToken(storedToken, storedPort);
        QCOMPARE(storedToken, secret);
        QCOMPARE(storedPort, int(port));
        // The web-app container's client is told, takes them and may run: no cloud sign-in.
        QTRY_VERIFY(!pushed.isEmpty() && pushed.last().value("params").toObject().value("token").toString() == secret);
        QCOMPARE(pushed.last().value("params").toObject().value("port").toInt(), int(port));
        QVERIFY(container.next());
        QCOMPARE(container.token(), secret);
        QCOMPARE(container.port(), int(port));
    }
    settings->hide();
    forget();
}

void TestSettingsWindow::usageStatisticsSwitchTakesEffectAtOnce_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::newRow("unticked: the next report stays home") << true << false;
    QTest::newRow("ticked: the next report goes out") << false << true;
}

void TestSettingsWindow::usageStatisticsSwitchTakesEffectAtOnce()
{
    QFETCH(bool, before);
    QFETCH(bool, after);
    // A fresh fake collector per row, whose URL becomes the sender's destination, so its request
    // count starts at zero.
    FakeCollector collector;
    m_app->settingController()->setGoogleAnalyticsCollectorUrl(collector.url().toString());
    auto *box = window()->findChild<QCheckBox *>(QStringLiteral("cbUserGa"));
    QVERIFY(box);
    // The checkbox starts at the row's before state, so setChecked below is a real change and its
    // handler writes the store.
    window()->initUserGa(before);
    // The sender as a start with this consent makes it; a console has given it its client id.
    DelegateGoogleAnalytics::deleteInstance();
    // The sender is rebuilt with the before consent. This shows that toggling the box reaches the
    // running sender and not only the store.
    DelegateGoogleAnalytics::getInstance()->setUserGa(before);
    DelegateGoogleAnalytics::getInstance()->setClientId(QStringLiteral("KD520-0001"));

    box->setChecked(after);
    QCOMPARE(m_app->settingController()->getUserGa(), after);
    LogCapture log;
    // One report is attempted only while the log capture is active, so the count of
    // prepare-to-upload lines is exactly the number of reports sent.
    DelegateGoogleAnalytics::getInstance()->updateTrackingData("Profile", "Marker", QString(), 0);
    // The sender posts on the spot or not at all; the collector sees what was posted.
    int posted = 0;
    for (const QString &line : log.lines())
        posted += line.startsWith(QLatin1String("[GA][Prepare to Upload tracking data]")) ? 1 : 0;
    QCOMPARE(posted, after ? 1 : 0);
    // The collector must receive exactly one request only when consent is on; with consent off
    // only the log count is checked.
    if (after)
        QTRY_COMPARE(collector.requests().size(), 1);
    // Deleted so the next row or later code gets a fresh sender, not one left with this row's
    // consent.
    DelegateGoogleAnalytics::deleteInstance();
}

int main(int argc, char **argv)
{
    // Set before the application object exists, so every window can show and take clicks without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application name includes the process id, so concurrent runs do not share a name.
    MainController app(argc, argv, QStringLiteral("tst_app_settingswindow-%1").arg(QCoreApplication::applicationPid()));
    TestSettingsWindow test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_settingswindow.moc"
