// The function keys' lights after a start in which the console came before the keys' profile was
// loaded: a start-up step waited with an event loop (here the first keyring read, held by a
// Secret Service that does not answer until it refuses), or the console's connection was simply
// handled first. Once the start has settled, the console shows on each key the light of the
// loaded profile's key, as a console connected afterwards is given, and the application holds
// the same key pictures for it. Each order is a new run of this program (started with
// ORVEL_KEYLIGHTS_HOME naming a new user's folder), which checks all this itself.
#include "../HeldKeyring.h"
#include "../PrivateBus.h"
#include "../TestTime.h"
#include "../device/DeviceBench.h"
#include "NewRun.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/ImageDominantColor.h"
#include "device/KdButton.h"
#include "device/KdButtonInterface.h"
#include "device/KdDeviceInterface.h"
#include "pluginhost/PluginV2Controller.h"
#include "plugins/feeds/ChatboxSessionManager.h"
#include "settings/InMemorySecretStore.h"
#include "settings/KeychainSecretStore.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/WidgetMixer.h"

#include <QMap>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char *const kHomeVariable = "ORVEL_KEYLIGHTS_HOME";
const char *const kOrderVariable = "ORVEL_KEYLIGHTS_ORDER";

// The light each function key shows last: its single-light command's colour, "r,g,b", by
// light index.
QMap<int, QString> keyLights(const DeviceBench &bench)
{
    QMap<int, QString> shown;
    for (const QByteArray &report : bench.commands(0x10)) {
        if (uchar(report.at(0)) & 0x80 || uchar(report.at(2)) != 0xC0 || report.at(4) != 0)
            continue;
        shown.insert(uchar(report.at(5)),
            QStringLiteral("%1,%2,%3").arg(uchar(report.at(7))).arg(uchar(report.at(8))).arg(uchar(report.at(9))));
    }
    return shown;
}

// The dominant colour of the picture the application holds for each function key.
QStringList keyPictures(MainController *app)
{
    QStringList colours;
    KdButtonInterface *buttons = app->deviceInterface()->getButtonInterface();
    for (int key = 0; key < 4; ++key)
        colours << getImageDominantColor(buttons->findButton(key)->getPluginIcon()).name();
    return colours;
}

QString describe(const QMap<int, QString> &lights)
{
    QStringList words;
    for (auto it = lights.cbegin(); it != lights.cend(); ++it)
        words << QStringLiteral("%1:%2").arg(it.key(), 0, 16).arg(it.value());
    return words.join(QLatin1Char(' '));
}

// The new run.
class NewStart : public QObject {
    Q_OBJECT
public:
    explicit NewStart(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void keyLightsAreThoseOfTheLoadedKeys();

private:
    void run(const QList<int> &codes)
    {
        for (const int code : codes)
            m_app->eventReceived(m_app, code, QVariant(0));
    }

    MainController *m_app;
};

void NewStart::keyLightsAreThoseOfTheLoadedKeys()
{
    const bool keyringLate = qEnvironmentVariable(kOrderVariable) == QLatin1String("keyring");
    QStandardPaths::setTestModeEnabled(true);
    const QString home = qEnvironmentVariable(kHomeVariable);
    SettingsPathProvider::setCurrent(SettingsPathProvider(home + "/settings", home + "/data"));
    ChatboxSessionManager::setDefaultPort(0);
    PluginV2Controller::setDefaultPort(0);
    m_app->setSettingsPushWaitMs(300);
    m_app->setDeviceCheckMs(scaledMs(600000));
    // What an earlier run left: a Spotify sign-in, kept in the keyring; the command hub reads it
    // as it starts, before the keys' profile is loaded.
    {
        SettingsFile spotify(SettingsPathProvider::current().spotifyConfigurationFilePath(), SettingsFile::ReadWrite);
        spotify.settings().setValue(QStringLiteral("SPOTIFY/access token"), QString());
        spotify.sync();
    }
    HeldKeyring keyring;
    if (keyringLate) {
        QVERIFY(keyring.serve(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")));
        SettingsSecrets::setStore(std::make_shared<KeychainSecretStore>(QStringLiteral("OrvelHub"), scaledMs(2000)));
    } else {
        SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    }

    auto bench = std::make_unique<DeviceBench>();
    QCOMPARE(bench->initResult, 0);
    const auto closeConsole = qScopeGuard([this] {
        if (m_app->core())
            m_app->closeDevice();
    });
    m_app->attachOpenedConsole(bench->core.take(), QStringLiteral("emulated"));
    const QList<int> beforeTheKeys { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_MAIN_UI,
        EVENT_INIT_REMOTE_COMMAND_AND_PROFILE, EVENT_INIT_PLUGIN_CATEGORY };
    const QList<int> theKeys { EVENT_INIT_WIDGETS_PROFILES, EVENT_INIT_MIXER_PROFILES };
    if (keyringLate) {
        // The console's open ends while the start-up codes run: its answer waits in the queue.
        QMetaObject::invokeMethod(
            m_app, [this] { m_app->eventReceived(m_app, DEVICE_EVENT_DEVICE_CONNECTED, QVariant(0)); },
            Qt::QueuedConnection);
        run(beforeTheKeys + theKeys);
        keyring.refuse();
    } else {
        run(beforeTheKeys);
        m_app->eventReceived(m_app, DEVICE_EVENT_DEVICE_CONNECTED, QVariant(0));
        run(theKeys);
    }
    WidgetMixer *page = qobject_cast<WidgetMixer *>(m_app->uiController()->widgetMixer());
    QVERIFY(page);
    QCOMPARE(page->getFunctionKeyPluginsId().values().count(QString()), 0); // four keys, as a new user has
    QTRY_VERIFY(m_app->isDeviceOpened());
    // Settled once every key shows a light (bounded: dark keys are what is being looked for).
    static_cast<void>(QTest::qWaitFor(
        [&] {
            const QMap<int, QString> lights = keyLights(*bench);
            return lights.size() == 4 && !lights.values().contains(QStringLiteral("0,0,0"));
        },
        scaledMs(3000)));
    const QMap<int, QString> shown = keyLights(*bench);
    const QStringList pictures = keyPictures(m_app);

    // A console connected now, with the profile loaded: what the keys are to show.
    m_app->closeDevice();
    bench.reset();
    bench = std::make_unique<DeviceBench>();
    QCOMPARE(bench->initResult, 0);
    m_app->attachOpenedConsole(bench->core.take(), QStringLiteral("emulated"));
    m_app->eventReceived(m_app, DEVICE_EVENT_DEVICE_CONNECTED, QVariant(0));
    QTRY_COMPARE(keyLights(*bench).size(), 4);
    const QMap<int, QString> wanted = keyLights(*bench);
    QVERIFY2(!wanted.values().contains(QStringLiteral("0,0,0")), qPrintable(describe(wanted)));
    QVERIFY2(shown == wanted,
        qPrintable(
            QStringLiteral("the console shows %1, the loaded keys give %2").arg(describe(shown), describe(wanted))));
    QCOMPARE(pictures, keyPictures(m_app));
}

} // namespace

class TestKeyLights : public QObject {
    Q_OBJECT
private slots:
    void keyLightsAfterAStart_data();
    void keyLightsAfterAStart();

private:
    PrivateBus m_bus;
};

void TestKeyLights::keyLightsAfterAStart_data()
{
    QTest::addColumn<QString>("order");
    QTest::newRow("the keyring answers late: the console comes during its wait") << QStringLiteral("keyring");
    QTest::newRow("the console comes before the keys' profile is loaded") << QStringLiteral("console");
}

void TestKeyLights::keyLightsAfterAStart()
{
    QFETCH(QString, order);
    if (order == QLatin1String("keyring") && m_bus.address().isEmpty())
        QSKIP("dbus-daemon is not available");
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHomeVariable, home.path());
    env.insert(kOrderVariable, order);
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_bus.address());
    const QByteArray failure = failureOfNewRun(env, scaledMs(60000));
    QVERIFY2(failure.isEmpty(), failure.constData());
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString key = QStringLiteral("tst_app_keylights-%1").arg(QCoreApplication::applicationPid());
    MainController app(argc, argv, key);
    if (qEnvironmentVariableIsSet(kHomeVariable)) {
        NewStart run(&app);
        // The new run takes no arguments: the first run's may name its own functions.
        char *own[] = { argv[0] };
        return QTest::qExec(&run, 1, own);
    }
    TestKeyLights test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_keylights.moc"
