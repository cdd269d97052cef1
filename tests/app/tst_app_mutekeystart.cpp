// A Mute key placed in the stored profile, and a new run of the application in which a start-up
// step waits with an event loop between the widget profiles (which make the key, and it asks the
// hub for the mute state) and the mixer profiles, until the hub has answered the key. The face handed to the console
// comes to show the real state of the channels the key governs without a touch (the key asks again once the mixer
// profiles are loaded; a real start waits for the console's settings push meanwhile), and each touch of it on the
// console toggles that state in the mixer (console and stored profile), the face following. The new run is this program
// again, started with ORVEL_MUTESTART_HOME naming the first run's folder, and checks all this itself.
#include "../PrivateBus.h"
#include "../TestTime.h"
#include "../device/DeviceBench.h"
#include "../hub/HubTestClient.h"
#include "NewRun.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/KdDeviceInterface.h"
#include "device/KdHotKeyWidgetInterface.h"
#include "device/KdKnobInterface.h"
#include "hub/RemoteCommandController.h"
#include "plugins/QrvMixer/PluginMixerMute.h"
#include "profiles/KdProfileController.h"
#include "profiles/ParserTaskCommand.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/InMemorySecretStore.h"
#include "settings/KeychainSecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/WidgetMixer.h"

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char *const kHomeVariable = "ORVEL_MUTESTART_HOME";
const char *const kMutedVariable = "ORVEL_MUTESTART_MUTED";
const int kColumn = 1;
const int kRow = 2;

void usePaths(const QString &home)
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(home + "/settings", home + "/data"));
}

// The start-up codes as the application runs them, from the settings to the widget profiles
// (the mixer profiles are the caller's).
void startUpToTheWidgetProfiles(MainController *app)
{
    for (const int code : { 129, 100, 125, 126, 127 })
        app->eventReceived(app, code, QVariant(0));
}

WidgetMixer *mixerPage(MainController *app)
{
    return qobject_cast<WidgetMixer *>(app->uiController()->widgetMixer());
}

// The mute flags of the six channels of the creator's mix, as a mask.
int storedMutes(MainController *app)
{
    QJsonObject reply;
    app->profileController()->executeTask(PluginTaskCommand().queryMixerProfileContent(app->mixerProfileId()), reply);
    const auto nodes = ParserTaskCommand().parserMixerProfileContent(reply);
    int mask = 0;
    for (int channel = 0; !nodes.isEmpty() && channel < nodes.at(0).knobs.size() && channel < 6; ++channel)
        mask |= nodes.at(0).knobs.at(channel).muted ? 1 << channel : 0;
    return mask;
}

int consoleMutes(MainController *app)
{
    int mask = 0;
    for (int channel = 0; channel < 6; ++channel) {
        bool muted = false;
        if (app->deviceInterface()->getKnobInterface()->getMixerMute(0, channel, muted) != 0)
            return -1;
        mask |= muted ? 1 << channel : 0;
    }
    return mask;
}

// The key's face in the cell of a frame for the console: the muted face is orange, the
// other one grey.
QString faceIn(const QImage &frame)
{
    if (frame.isNull())
        return QStringLiteral("no frame");
    const QImage cell = frame.copy(kColumn * 160, kRow * 120, 160, 120).convertToFormat(QImage::Format_RGB32);
    int orange = 0;
    int grey = 0;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
            const QColor c = cell.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 110 && c.green() < 190 && c.blue() < 80)
                ++orange;
            else if (c.red() > 170 && qAbs(c.red() - c.green()) < 20 && qAbs(c.red() - c.blue()) < 20)
                ++grey;
        }
    return orange > 100 ? QStringLiteral("muted") : grey > 100 ? QStringLiteral("unmuted") : QStringLiteral("none");
}

// The new run.
class RestartedRun : public QObject {
    Q_OBJECT
public:
    explicit RestartedRun(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void faceAndTouchesFollowTheChannels();

private:
    MainController *m_app;
};

void RestartedRun::faceAndTouchesFollowTheChannels()
{
    const bool muted = qEnvironmentVariableIntValue(kMutedVariable) != 0;
    const int mutedMask = muted ? 0x3f : 0;
    usePaths(qEnvironmentVariable(kHomeVariable));
    startUpToTheWidgetProfiles(m_app);
    WidgetMixer *page = mixerPage(m_app);
    QVERIFY(page);
    QVERIFY(!page->getPluginIdWithPos(kColumn, kRow).isEmpty());
    // A start-up step waits with the event loop running before the mixer profiles are loaded
    // (a real start waits for the console's settings push): the key asks the hub meanwhile.
    bool askedEarly = false;
    const QMetaObject::Connection asked = connect(m_app->remoteCommandController(),
        &RemoteCommandController::eventDidDispatch, this, [&](QWebSocket *, const QJsonObject &request) {
            if (request.value("task").toString() == QLatin1String("remote.command.query.mixer.mute")
                && m_app->mixerProfileId().isEmpty())
                askedEarly = true;
        });
    QVERIFY2(QTest::qWaitFor([&] { return askedEarly; }, scaledMs(10000)),
        "the key did not ask the hub before the mixer profiles were loaded");
    disconnect(asked);
    m_app->eventReceived(m_app, EVENT_INIT_MIXER_PROFILES, QVariant(0));
    QCOMPARE(storedMutes(m_app), mutedMask);

    // The console, holding the stored mixer as after the settings push.
    DeviceBench bench;
    QCOMPARE(bench.initResult, 0);
    m_app->attachOpenedConsole(bench.core.take(), QStringLiteral("emulated"));
    const auto closeConsole = qScopeGuard([this] { m_app->closeDevice(); });
    m_app->deviceInterface()->getScreenInterface()->setGridRule(5, 4);
    m_app->deviceInterface()->getKnobInterface()->setMixerMute(m_app->uiController()->getMixerData(0));
    QCOMPARE(consoleMutes(m_app), mutedMask);
    m_app->uiController()->showDisconnectMask(false);
    QImage frame;
    const QMetaObject::Connection frames
        = connect(page, &WidgetMixer::eventDidDispatch, this, [&frame](QObject *, int code, const QVariant &value) {
              if (code == EVENT_TOUCH_PANEL_RENDERED)
                  frame = value.value<QImage>();
          });
    const auto stopListening = qScopeGuard([frames] { QObject::disconnect(frames); });
    const QString face = muted ? QStringLiteral("muted") : QStringLiteral("unmuted");
    QTRY_COMPARE_WITH_TIMEOUT(faceIn(frame), face, scaledMs(5000));

    // A touch on the key toggles the channels in the console and the profile; the face follows.
    KdSdk::KdCore *core = m_app->core();
    for (const int toggled : { mutedMask ^ 0x3f, mutedMask }) {
        emit core->touchEvent(quint16(kColumn * 160 + 80), quint16(kRow * 120 + 60));
        emit core->touchEvent(0, 0);
        QVERIFY2(waitUntil([&] { return consoleMutes(m_app) == toggled; }, scaledMs(5000)),
            qPrintable(QStringLiteral("console mutes %1, expected %2").arg(consoleMutes(m_app)).arg(toggled)));
        QTRY_COMPARE_WITH_TIMEOUT(storedMutes(m_app), toggled, scaledMs(5000));
        const QString toggledFace = toggled ? QStringLiteral("muted") : QStringLiteral("unmuted");
        QTRY_COMPARE_WITH_TIMEOUT(faceIn(frame), toggledFace, scaledMs(5000));
    }
}

} // namespace

class TestMuteKeyStart : public QObject {
    Q_OBJECT
public:
    explicit TestMuteKeyStart(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void restartShowsAndTogglesTheRealState_data();
    void restartShowsAndTogglesTheRealState();

private:
    MainController *m_app;
    QTemporaryDir m_dir;
    PrivateBus m_bus;
};

void TestMuteKeyStart::initTestCase()
{
    if (m_bus.address().isEmpty())
        QSKIP("dbus-daemon is not available");
    usePaths(m_dir.path());
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    startUpToTheWidgetProfiles(m_app);
    m_app->eventReceived(m_app, EVENT_INIT_MIXER_PROFILES, QVariant(0));
    WidgetMixer *page = mixerPage(m_app);
    QVERIFY(page);
    QVariantList row;
    for (int i = 0; i < 11; ++i)
        row << QVariant();
    row[1] = PluginMixerMute::kCategory;
    row[2] = QStringLiteral("Mute");
    row[3] = QStringLiteral("widget");
    row[4] = QStringLiteral("hotkey");
    row[5] = page->currentPage();
    row[6] = kColumn;
    row[7] = kRow;
    m_app->eventReceived(m_app->uiController(), EVENT_CREATE_PLUGIN, row);
    QCOMPARE(page->getPluginIdWithPos(kColumn, kRow), m_app->currentPluginId());
}

void TestMuteKeyStart::restartShowsAndTogglesTheRealState_data()
{
    QTest::addColumn<bool>("muted");
    QTest::newRow("no channel muted: the unmuted face") << false;
    QTest::newRow("the channels muted: the muted face") << true;
}

void TestMuteKeyStart::restartShowsAndTogglesTheRealState()
{
    QFETCH(bool, muted);
    // What the last run left: every channel of the creator's mix muted, or none.
    for (int channel = 0; channel < 6; ++channel) {
        QJsonObject reply;
        m_app->profileController()->executeTask(
            PluginTaskCommand().updateMixerKnobMuted(m_app->mixerProfileId(), 0, channel, muted), reply);
    }
    QCOMPARE(storedMutes(m_app), muted ? 0x3f : 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHomeVariable, m_dir.path());
    env.insert(kMutedVariable, muted ? "1" : "0");
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_bus.address());
    const QByteArray failure = failureOfNewRun(env, scaledMs(60000));
    QVERIFY2(failure.isEmpty(), failure.constData());
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString key = QStringLiteral("tst_app_mutekeystart-%1").arg(QCoreApplication::applicationPid());
    if (qEnvironmentVariableIsSet(kHomeVariable)) {
        MainController app(argc, argv, key);
        RestartedRun run(&app);
        // The new run takes no arguments: the first run's may name its own functions.
        char *own[] = { argv[0] };
        return QTest::qExec(&run, 1, own);
    }
    MainController app(argc, argv, key);
    TestMuteKeyStart test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_mutekeystart.moc"
