// The console's whole life through the real USB path: this program runs as the program of
// orvel-console (which it starts itself), so its libusb finds the emulated console through
// umockdev. Start-up opens the console and pushes the stored settings, frames flow, a test
// plug-in dropped on a cell is stored, shown on the console and hears a touch, a knob turn
// reaches the profile, the page and the hub, and pulling the cable out and back in ends and
// reopens the connection.
#include "../TestTime.h"
#include "../hub/HubTestClient.h"
#include "../pluginhost/TestPlugin.h"
#include "PluginRow.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/KdOrvelAttr.h"
#include "device/KdStrings.h"
#include "hub/RemoteCommandController.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "pluginhost/PluginV2Controller.h"
#include "plugins/feeds/ChatboxSessionManager.h"
#include "profiles/KdProfileController.h"
#include "profiles/ParserTaskCommand.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetOrvelInfo.h"

#include <kd520core/KdCore.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char *const kControlVariable = "ORVEL_CONSOLE_CONTROL";
const char *const kStartedVariable = "ORVEL_CONSOLE_TEST_STARTED";
const QString kCategory = KdPluginCategory::kSystemHotkey;
const QColor kFaceColour(0, 200, 60);

// One command on the emulator's control socket; its one-line reply.
QString console(const QString &command)
{
    QLocalSocket socket;
    socket.connectToServer(qEnvironmentVariable(kControlVariable));
    if (!socket.waitForConnected(scaledMs(5000)))
        return QStringLiteral("error: no control socket");
    socket.write(command.toUtf8() + '\n');
    socket.flush();
    QByteArray line;
    while (!line.endsWith('\n') && socket.waitForReadyRead(scaledMs(10000)))
        line += socket.readAll();
    return QString::fromUtf8(line).trimmed();
}

int framesReceived()
{
    const QStringList words = console(QStringLiteral("stats")).split(QLatin1Char(' '));
    const int at = words.indexOf(QStringLiteral("frames"));
    return at >= 0 ? words.value(at + 1).toInt() : -1;
}

bool near(QRgb pixel, const QColor &colour)
{
    return qAbs(qRed(pixel) - colour.red()) < 40 && qAbs(qGreen(pixel) - colour.green()) < 40
        && qAbs(qBlue(pixel) - colour.blue()) < 40;
}

} // namespace

class TestConsoleUsb : public QObject {
    Q_OBJECT
public:
    explicit TestConsoleUsb(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void startUpOpensTheConsoleAndPushesTheSettings();
    void droppedPluginIsStoredShownAndTouched();
    void knobTurnReachesProfilePageAndHub();
    void unplugAndPlugBackIn();

private:
    WidgetMixer *page() const { return qobject_cast<WidgetMixer *>(m_app->uiController()->widgetMixer()); }
    int storedVolume(int mix, int knob)
    {
        QJsonObject reply;
        m_app->profileController()->executeTask(m_command.queryMixerProfileContent(m_app->mixerProfileId()), reply);
        const auto nodes = ParserTaskCommand().parserMixerProfileContent(reply);
        for (const auto &input : nodes.value(mix).knobs)
            if (input.category == knob)
                return input.volume;
        return -1;
    }

    MainController *m_app;
    QTemporaryDir m_dir;
    KdOrvelPluginSystem m_host;
    QVector<QPointer<TestPlugin>> m_made;
    PluginTaskCommand m_command;
    HubTestClient m_client;
};

void TestConsoleUsb::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    m_host.init();
    QVERIFY(m_host.registerPluginClass(kCategory, [this](const QString &) {
        auto plugin = std::make_unique<TestPlugin>();
        // A key-sized face of one colour, drawn whatever the application's style sheet says.
        plugin->face.setFixedSize(150, 108);
        plugin->face.setAttribute(Qt::WA_StyledBackground);
        plugin->face.setStyleSheet(QStringLiteral("background-color: %1;").arg(kFaceColour.name()));
        m_made.append(plugin.get());
        return std::unique_ptr<KDPlugin>(std::move(plugin));
    }));
    m_app->setPluginHost(&m_host);
}

void TestConsoleUsb::startUpOpensTheConsoleAndPushesTheSettings()
{
    // As the application starts: the device manager is watched and the console opened.
    KdSdk::KdDeviceManager *manager = KdSdk::KdDeviceManager::getInstance();
    for (const int code : MainController::startUpCodes(m_app->arguments())) {
        QObject *sender = code == EVENT_WATCH_DEVICE_MANAGER ? static_cast<QObject *>(manager) : m_app;
        m_app->eventReceived(sender, code, QVariant(0));
    }
    QVERIFY(m_app->uiController() && page());
    // Bounded waits, not speed targets: the set-up itself waits two seconds for the console.
    QVERIFY(QTest::qWaitFor([this] { return m_app->isDeviceOpened(); }, scaledMs(30000)));
    // The first frame; a screen that does not change sends no more.
    QVERIFY(QTest::qWaitFor([] { return framesReceived() >= 1; }, scaledMs(30000)));
    QCOMPARE(m_app->uiController()->currentPageId() == 209, false);

    // The settings went out in their order: level reports switched on before the screen's
    // brightness, the microphone effects last; nothing refused, nothing too close to a frame.
    const QStringList journal = console(QStringLiteral("journal")).split(QLatin1Char(' ')).mid(1);
    // The lights are applied through queued events, so they come after the rest.
    const int levels = journal.indexOf(QStringLiteral("c03"));
    const int screen = journal.indexOf(QStringLiteral("c09"), levels);
    const int knobs = journal.indexOf(QStringLiteral("c10@21"), screen);
    int firstEffect = -1;
    for (int i = qMax(knobs, 0); i < journal.size() && firstEffect < 0; ++i)
        if (journal.at(i).startsWith(QLatin1Char('a')) && journal.at(i) != QLatin1String("ab2"))
            firstEffect = i;
    const int lights = journal.indexOf(QStringLiteral("c10@c0"), levels);
    QVERIFY2(levels >= 0 && screen > levels && knobs > screen && firstEffect > knobs && lights > levels,
        qPrintable(journal.join(' ')));
    QVERIFY2(!journal.contains(QStringLiteral("x")), qPrintable(journal.join(' ')));
    QVERIFY2(!journal.contains(QStringLiteral("t")), qPrintable(journal.join(' ')));

    // The console's settling time after the level reports are switched on is kept whole:
    // the firmware version that follows the wait is read no sooner than two seconds after.
    const QStringList timed = console(QStringLiteral("journal times")).split(QLatin1Char(' ')).mid(1);
    QCOMPARE(timed.size(), journal.size());
    const auto msOf = [&timed](int i) { return timed.value(i).section(QLatin1Char(':'), 0, 0).toLongLong(); };
    const int versionAfterWait = journal.indexOf(QStringLiteral("q01"), levels);
    QVERIFY2(versionAfterWait > levels && versionAfterWait < screen, qPrintable(timed.join(' ')));
    QVERIFY2(msOf(versionAfterWait) - msOf(levels) >= 2000, qPrintable(timed.join(' ')));
}

void TestConsoleUsb::droppedPluginIsStoredShownAndTouched()
{
    QVERIFY(m_app->isDeviceOpened());
    const int column = 1, row = 1;
    m_app->eventReceived(m_app->uiController(), EVENT_CREATE_PLUGIN,
        pluginRow(kCategory, page()->currentPage(), column, row, QStringLiteral("Test")));
    const QString id = m_app->currentPluginId();
    QVERIFY(!id.isEmpty());
    QCOMPARE(page()->getPluginIdWithPos(column, row), id);
    QVERIFY(!m_made.isEmpty() && m_made.last());
    TestPlugin *plugin = m_made.last();

    // Stored in the profile's file.
    bool stored = false;
    QDirIterator files(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext() && !stored) {
        QFile file(files.next());
        stored = file.open(QIODevice::ReadOnly) && file.readAll().contains(id.toUtf8());
    }
    QVERIFY2(stored, qPrintable("no file under " + m_dir.path() + " holds " + id));

    // Its face on the console's next frames, at the cell's place on the 800 x 480 screen.
    const QString saved = m_dir.filePath("frame.jpg");
    const QPoint centre(column * 160 + 80, row * 120 + 60);
    QVERIFY(QTest::qWaitFor(
        [&] {
            const int before = framesReceived();
            if (!QTest::qWaitFor([before] { return framesReceived() > before; }, scaledMs(2000)))
                return false;
            QImage frame;
            return console("save " + saved) == "ok" && frame.load(saved, "JPG") && frame.size() == QSize(800, 480)
                && near(frame.pixel(centre), kFaceColour);
        },
        scaledMs(20000)));

    // A touch on that cell reaches the plug-in as key down, key up and a trigger.
    plugin->events.clear();
    QCOMPARE(console(QStringLiteral("touch %1 %2").arg(centre.x()).arg(centre.y())), QStringLiteral("ok"));
    QCOMPARE(console(QStringLiteral("release")), QStringLiteral("ok"));
    QStringList types;
    QVERIFY(QTest::qWaitFor(
        [&] {
            types.clear();
            for (const QJsonObject &event : plugin->events)
                types << event.value("event").toObject().value("type").toString();
            return types.size() >= 3;
        },
        scaledMs(10000)));
    QCOMPARE(types,
        QStringList(
            { "qrv.kd.plugin.event.key.down", "qrv.kd.plugin.event.key.up", "qrv.kd.plugin.event.app.triggered" }));
}

void TestConsoleUsb::knobTurnReachesProfilePageAndHub()
{
    QVERIFY(m_client.open(KdOrvelAttr::getInstance()->hubUrl()));
    const QString subject = QStringLiteral("remote.subject.audio.mixer.params");
    const QString subscribe = KdRemoteCommands::kSubscribeSubject;
    m_client.send({ { "task", subscribe }, { "subject", subject } });
    QVERIFY(QTest::qWaitFor(
        [this, subscribe] {
            for (const QJsonObject &frame : m_client.frames)
                if (frame.value("task").toString() == subscribe && frame.contains("success"))
                    return true;
            return false;
        },
        scaledMs(5000)));

    // Knob 4 to three quarters of its travel (its steps run 0 to 20).
    const int mix = m_app->mixerOutput();
    QCOMPARE(console(QStringLiteral("knob 4 15")), QStringLiteral("ok"));
    QVERIFY(QTest::qWaitFor([&] { return storedVolume(mix, 4) == 75; }, scaledMs(10000)));
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const auto &input : page()->getMixerData(mix).knobs)
                if (input.category == 4)
                    return input.volume == 75;
            return false;
        },
        scaledMs(5000)));
    bool heard = false;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     for (const QJsonObject &frame : m_client.frames) {
                         const QJsonObject params = frame.value("params").toObject();
                         heard = heard
                             || (frame.value("method") == "NotificationAudioMixerVolumeChanged"
                                 && params.value("knob") == 7 && params.value("vol") == 75);
                     }
                     return heard;
                 },
                 scaledMs(5000)),
        qPrintable(QString::number(m_client.frames.size()) + " frames: "
            + (m_client.frames.isEmpty()
                    ? QString()
                    : QString::fromUtf8(QJsonDocument(m_client.frames.last()).toJson(QJsonDocument::Compact)))));
}

void TestConsoleUsb::unplugAndPlugBackIn()
{
    QCOMPARE(console(QStringLiteral("unplug")), QStringLiteral("ok"));
    QVERIFY(QTest::qWaitFor([this] { return !m_app->isDeviceOpened(); }, scaledMs(15000)));
    QVERIFY(QTest::qWaitFor([this] { return m_app->uiController()->currentPageId() == 209; }, scaledMs(15000)));
    auto *info = qobject_cast<WidgetOrvelInfo *>(m_app->uiController()->widgetOrvelInfo());
    QVERIFY(info);
    QCOMPARE(info->getStackPate(), 1202);

    const int before = framesReceived();
    QCOMPARE(console(QStringLiteral("plug")), QStringLiteral("ok"));
    QVERIFY(QTest::qWaitFor([this] { return m_app->isDeviceOpened(); }, scaledMs(30000)));
    // The console back in shows the screen again: a new connection sends its picture.
    QVERIFY(QTest::qWaitFor([before] { return framesReceived() > before; }, scaledMs(30000)));
}

// A port nothing listens on now; the servers take it a moment later.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet(kControlVariable)) {
        // Run again as the emulator's program, with its control socket.
        QCoreApplication app(argc, argv);
        QTemporaryDir dir;
        const QString control = dir.filePath("control");
        const QString started = dir.filePath("started");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kControlVariable, control);
        env.insert(kStartedVariable, started);
        QProcess emulator;
        emulator.setProcessEnvironment(env);
        emulator.setProcessChannelMode(QProcess::ForwardedChannels);
        emulator.start(QStringLiteral(ORVEL_CONSOLE_PATH),
            QStringList { "--control", control, "--", QCoreApplication::applicationFilePath() }
                + app.arguments().mid(1));
        if (!emulator.waitForFinished(-1) || emulator.exitStatus() != QProcess::NormalExit)
            return 1;
        // The emulator could not start: umockdev cannot run here.
        if (emulator.exitCode() == 2 && !QFile::exists(started))
            return 77;
        return emulator.exitCode();
    }
    QFile(qEnvironmentVariable(kStartedVariable)).open(QIODevice::WriteOnly);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MainController app(argc, argv, QStringLiteral("tst_app_consoleusb-%1").arg(QCoreApplication::applicationPid()));
    // The web plug-in and chat-box servers on ports of this run's own, not the fixed ones an
    // OrvelHub already running on this machine holds.
    PluginV2Controller::setDefaultPort(freeLoopbackPort());
    ChatboxSessionManager::setDefaultPort(freeLoopbackPort());
    TestConsoleUsb test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_consoleusb.moc"
