// The console's input codes through the dispatcher: keys and touches reach the plug-in on the
// key as plug-in events, knob turns and level reports reach the profile worker and the views;
// and the version gates that decide between an upgrade and normal operation.
#include "../../libkd520core/src/KdThreadSlice.h"
#include "../pluginhost/TestPlugin.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/KdStrings.h"
#include "platform/DetachedAppLauncher.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "profiles/KdProfileController.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <kd520core/KdCore.h>

#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {

// Every plug-in these tests place is of this category; `initTestCase` registers a factory for it
// that builds a `TestPlugin` and records it in `m_made`.
const QString kHotkey = KdPluginCategory::kSystemHotkey;

// Filled only while `captureCritical` is installed. Each test clears it first and restores the
// previous handler straight after its dispatches, so only messages from those events are counted.
QStringList g_critical;
// While installed, it keeps only critical messages and drops every other type without passing it
// on. Handlers are therefore restored before any assertion runs.
void captureCritical(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg)
        g_critical << message;
}

// The main device page as the window controller reaches it: the cells' plug-ins, the function
// keys' plug-ins, and a record of what the views were told.
class FakeMixerPage : public QWidget {
    Q_OBJECT
public:
    // Maps (column, row) to a plug-in id. An unmapped cell yields an empty string, which the
    // dispatcher must treat as an empty cell, with no task and no error.
    QMap<QPair<int, int>, QString> cells;
    // Maps a function key number to a plug-in id. Tests replace the whole map, so only the keys
    // set last are bound.
    QMap<int, QString> functionKeys;
    // Returned for any mix number, since `getMixerData` ignores its argument.
    AudioMixer::PluginAudioMixerNode node;
    // Each view update is appended as one line of text in call order. Tests clear it before
    // dispatching and compare the full list, so both the order and the count of view calls are
    // checked.
    QStringList calls;

    // `Q_INVOKABLE` makes these methods callable by name through Qt's meta-object system; the
    // signatures must match what the caller invokes.
    Q_INVOKABLE QString getPluginIdWithPos(int column, int row) const { return cells.value({ column, row }); }
    Q_INVOKABLE QMap<int, QString> getFunctionKeyPluginsId() const { return functionKeys; }
    Q_INVOKABLE AudioMixer::PluginAudioMixerNode getMixerData(int) const { return node; }
    Q_INVOKABLE void updateKnobAudioLevel(int mix, const QString &input, int level)
    {
        calls << QStringLiteral("level %1 %2 %3").arg(mix).arg(input).arg(level);
    }
    Q_INVOKABLE void setupAudioMixerDashboardVolume(int mix, int knob, int value)
    {
        calls << QStringLiteral("dashboard volume %1 %2 %3").arg(mix).arg(knob).arg(value);
    }
    // `QString::arg` has no bool overload, so `muted` is promoted to int and prints as 1 or 0, for
    // example "dashboard muted 0 0 1" for a muted knob 0 on mix 0.
    Q_INVOKABLE void setupAudioMixerDashboardMuted(int mix, int knob, bool muted)
    {
        calls << QStringLiteral("dashboard muted %1 %2 %3").arg(mix).arg(knob).arg(muted);
    }
    Q_INVOKABLE void setupMixerBarVolume(int mix, int knob, int value)
    {
        calls << QStringLiteral("bar volume %1 %2 %3").arg(mix).arg(knob).arg(value);
    }
    Q_INVOKABLE void setupMixerBarMuted(int mix, int knob, bool muted)
    {
        calls << QStringLiteral("bar muted %1 %2 %3").arg(mix).arg(knob).arg(muted);
    }
signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);
};

// Screen key value list: a leading 0, then column, then row. `cellEvent(1, 2)` gives {0, 1, 2}.
QVariantList cellEvent(int column, int row)
{
    return { 0, column, row };
}

} // namespace

// All slots share one `MainController`, and Qt Test runs them in declaration order. Placed
// plug-ins, page mappings and the loaded mixer therefore carry over from one test to the next.
class TestDeviceInput : public QObject {
    Q_OBJECT
public:
    explicit TestDeviceInput(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void versionGates_data();
    void versionGates();
    void screenKeysReachThePluginOnTheCell();
    // Runs before `launchedProgramsGetOrdinaryTurns`, which skips unless the main thread already
    // has the short turn this test checks.
    void mainThreadRunsInShortTurns();
    void launchedProgramsGetOrdinaryTurns();
    void functionKeysReachThePluginOnTheKey();
    void pluginErrorIsLoggedOnce_data();
    void pluginErrorIsLoggedOnce();
    void knobTurnGoesToProfileAndViews_data();
    void knobTurnGoesToProfileAndViews();
    void levelsReachTheMeters_data();
    void levelsReachTheMeters();
    void hubNumbersOfTheKnobs();
    void mixerCodesWithoutConsole_data();
    void mixerCodesWithoutConsole();
    void languageCodeTellsOnlyThePlugins();

private:
    // Returns the new plug-in's id, or an empty string when the reply has no success object.
    QString placePlugin(int page, int x, int y);

    MainController *m_app;
    QTemporaryDir m_dir;
    KdOrvelPluginSystem m_host;
    // `QPointer` entries become null if the host deletes a plug-in, instead of dangling.
    QVector<QPointer<TestPlugin>> m_made;
    // Handed to the window controller in `initTestCase`, so it must live as long as the test
    // object.
    FakeMixerPage m_page;
    PluginTaskCommand m_command;
};

void TestDeviceInput::initTestCase()
{
    // Standard paths in test mode and settings under the temporary directory keep the run away
    // from a user's real settings.
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    m_host.init();
    QVERIFY(m_host.registerPluginClass(kHotkey, [this](const QString &) {
        auto plugin = std::make_unique<TestPlugin>();
        m_made.append(plugin.get());
        return std::unique_ptr<KDPlugin>(std::move(plugin));
    }));
    m_app->setPluginHost(&m_host);
    // These startup codes are dispatched in this order. Afterwards both the profile controller and
    // the window controller must exist.
    for (const int code : { 129, 100, 125, 128 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->profileController());
    QVERIFY(m_app->uiController());
    // From here on the window controller asks `m_page` for plug-in ids and mixer data, and reports
    // view updates into `m_page.calls`.
    m_app->uiController()->setupWidgetMixer(&m_page);
}

void TestDeviceInput::versionGates_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("touch");
    QTest::addColumn<bool>("firmwareUpgrade");
    QTest::newRow("1.4.9.13 upgrades whatever the touch") << "1.4.9.13" << 200 << true;
    QTest::newRow("1.4.9.14 touch 165: current") << "1.4.9.14" << 165 << false;
    QTest::newRow("1.4.9.14 touch 164: touch upgrade") << "1.4.9.14" << 164 << true;
    QTest::newRow("2.0.0.0 touch 166") << "2.0.0.0" << 166 << false;
    QTest::newRow("missing parts count 0") << "1.4" << 200 << true;
    QTest::newRow("not numeric counts 0") << "x.y.z.w" << 200 << true;
}

void TestDeviceInput::versionGates()
{
    QFETCH(QString, firmware);
    QFETCH(int, touch);
    QFETCH(bool, firmwareUpgrade);
    QCOMPARE(m_app->needUpgradeFW(firmware, quint8(touch)), firmwareUpgrade);

    // The driver gate: nothing read means nothing to install; below 1.0.5 installs.
    QCOMPARE(m_app->needUpgradeDriver(QString()), false);
    // These driver checks do not depend on the row and repeat for each one. "1.1" counts as not
    // below 1.0.5 even with only two parts, and "0.9.99" counts as below it.
    QCOMPARE(m_app->needUpgradeDriver("1.0.4"), true);
    QCOMPARE(m_app->needUpgradeDriver("1.0.5"), false);
    QCOMPARE(m_app->needUpgradeDriver("0.9.99"), true);
    QCOMPARE(m_app->needUpgradeDriver("1.1"), false);
}

QString TestDeviceInput::placePlugin(int page, int x, int y)
{
    QJsonObject reply;
    // Arguments after the category and names are page, x and y. The id sits in the reply's
    // "success" object.
    m_app->profileController()->executeTask(m_command.createPlugin("", kHotkey, "hotkey", "widget", page, x, y), reply);
    return reply.value("success").toObject().value("id").toString();
}

void TestDeviceInput::screenKeysReachThePluginOnTheCell()
{
    const QString id = placePlugin(2, 1, 2);
    QVERIFY(!id.isEmpty());
    QVERIFY(!m_made.isEmpty());
    TestPlugin *plugin = m_made.last();
    plugin->events.clear();
    // Binding the cell on the fake page is what lets the dispatcher find this plug-in for a touch
    // at (1, 2).
    m_page.cells[{ 1, 2 }] = id;

    g_critical.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureCritical);
    m_app->eventReceived(m_app, DEVICE_EVENT_SCREEN_KEY_DOWN, cellEvent(1, 2));
    m_app->eventReceived(m_app, DEVICE_EVENT_SCREEN_KEY_UP, cellEvent(1, 2));
    // An empty cell: no task and no error.
    m_app->eventReceived(m_app, DEVICE_EVENT_SCREEN_KEY_DOWN, cellEvent(4, 3));
    // A short list reads its missing positions as 0: cell (0, 0) is empty too.
    m_app->eventReceived(m_app, DEVICE_EVENT_SCREEN_KEY_UP, QVariantList { 0 });
    // Restored before the assertions so Qt Test's own messages are not swallowed by the capture
    // handler.
    qInstallMessageHandler(previous);

    QStringList types;
    for (const QJsonObject &event : plugin->events)
        types << event.value("event").toObject().value("type").toString();
    // Exactly two events: the touches on (4, 3) and on the short list's (0, 0) reach no plug-in
    // because neither cell is mapped.
    QCOMPARE(types, QStringList({ "qrv.kd.plugin.event.key.down", "qrv.kd.plugin.event.key.up" }));
    QVERIFY(g_critical.isEmpty());
}

void TestDeviceInput::functionKeysReachThePluginOnTheKey()
{
    const QString id = placePlugin(0, 0, 0);
    QVERIFY(!id.isEmpty());
    TestPlugin *plugin = m_made.last();
    plugin->events.clear();
    // Only key 2 is bound, so the key 1 press below must add nothing.
    m_page.functionKeys = { { 2, id } };
    // Function keys carry a plain int key number, not a list like screen touches.
    m_app->eventReceived(m_app, DEVICE_EVENT_BTN_KEY_DOWN, 2);
    m_app->eventReceived(m_app, DEVICE_EVENT_BTN_KEY_UP, 2);
    // No plug-in on key 1.
    m_app->eventReceived(m_app, DEVICE_EVENT_BTN_KEY_DOWN, 1);
    QStringList types;
    for (const QJsonObject &event : plugin->events)
        types << event.value("event").toObject().value("type").toString();
    QCOMPARE(types, QStringList({ "qrv.kd.plugin.event.key.down", "qrv.kd.plugin.event.key.up" }));
}

void TestDeviceInput::pluginErrorIsLoggedOnce_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("key down") << int(DEVICE_EVENT_SCREEN_KEY_DOWN);
    QTest::newRow("key up, same text") << int(DEVICE_EVENT_SCREEN_KEY_UP);
}

void TestDeviceInput::pluginErrorIsLoggedOnce()
{
    QFETCH(int, code);
    const QString id = placePlugin(3, 2, 2);
    QVERIFY(!id.isEmpty());
    // Every event this plug-in receives now answers with an error, which the dispatcher must log
    // as critical.
    m_made.last()->onEvent
        = [](TestPlugin &, const QJsonObject &, QJsonObject &reply) { reply.insert("error", "busy"); };
    m_page.cells[{ 2, 2 }] = id;
    g_critical.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureCritical);
    m_app->eventReceived(m_app, code, cellEvent(2, 2));
    qInstallMessageHandler(previous);
    QCOMPARE(g_critical.size(), 1);
    // Both rows expect the same "key down" wording, so the key up path must log that text too.
    QVERIFY2(g_critical.first().startsWith("Failed to execute task: key down"), qPrintable(g_critical.first()));
}

void TestDeviceInput::knobTurnGoesToProfileAndViews_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("muted");
    // Turns map to 5 percent per step over 0 to 20: 13 gives 13 × 5 = 65, 20 gives 100, and 0
    // gives 0 and also mutes.
    QTest::newRow("13 is 65 percent") << 13 << 65 << false;
    QTest::newRow("0 mutes") << 0 << 0 << true;
    QTest::newRow("20 is full") << 20 << 100 << false;
}

void TestDeviceInput::knobTurnGoesToProfileAndViews()
{
    QFETCH(int, value);
    QFETCH(int, percent);
    QFETCH(bool, muted);
    QSignalSpy tasks(m_app, &MainController::profileTask);
    m_page.calls.clear();
    // Value list: knob index 0, then the raw turn value.
    m_app->eventReceived(m_app, DEVICE_EVENT_KNOB_TURNED, QVariantList { 0, value });
    // One turn yields exactly two profile tasks: kind 2 carries {profile, mix, knob, percent} and
    // kind 3 carries {profile, mix, knob, muted}.
    QCOMPARE(tasks.count(), 2);
    const int mix = m_app->mixerOutput();
    const QString profile = m_app->mixerProfileId();
    QVERIFY(!profile.isEmpty());
    QCOMPARE(tasks.at(0).at(1).toInt(), 2);
    QCOMPARE(tasks.at(0).at(2).toList(), QVariantList({ profile, mix, 0, percent }));
    QCOMPARE(tasks.at(1).at(1).toInt(), 3);
    QCOMPARE(tasks.at(1).at(2).toList(), QVariantList({ profile, mix, 0, muted }));
    const QString m = QString::number(int(muted));
    // The views are told in a fixed order: dashboard volume, dashboard muted, bar volume, bar
    // muted.
    QCOMPARE(m_page.calls,
        QStringList({ QStringLiteral("dashboard volume %1 0 %2").arg(mix).arg(percent),
            QStringLiteral("dashboard muted %1 0 %2").arg(mix).arg(m),
            QStringLiteral("bar volume %1 0 %2").arg(mix).arg(percent),
            QStringLiteral("bar muted %1 0 %2").arg(mix).arg(m) }));
}

void TestDeviceInput::levelsReachTheMeters_data()
{
    QTest::addColumn<int>("mix");
    QTest::addColumn<QStringList>("calls");
    // Single-mix mode (the default profile): the microphone meter follows the report of
    // mix 1 and shows it on mix 0; a report of mix 0 leaves it alone.
    QTest::newRow("single mix, mix 0") << 0
                                       << QStringList { "level 0 line_in 5", "level 0 console 6", "level 0 system 1",
                                              "level 0 game 2", "level 0 chat 3" };
    QTest::newRow("single mix, mix 1") << 1
                                       << QStringList { "level 0 mic 4", "level 1 line_in 5", "level 1 console 6",
                                              "level 1 system 1", "level 1 game 2", "level 1 chat 3" };
}

void TestDeviceInput::levelsReachTheMeters()
{
    QFETCH(int, mix);
    QFETCH(QStringList, calls);
    // The expected rows assume single-mix mode, which the default profile provides. A mode changed
    // by an earlier test would fail here.
    QCOMPARE(m_app->mixerMode(), 0);
    KdSdk::MixerLevel level;
    level.system = 1;
    level.game = 2;
    level.chat = 3;
    level.mic = 4;
    level.lineIn = 5;
    level.console = 6;
    QVariantList values;
    // Only positions 19 (mix), 24 (levels) and 25 are filled; all the others stay invalid
    // QVariants.
    for (int i = 0; i < 50; ++i)
        values << QVariant();
    values[19] = mix;
    values[24] = QVariant::fromValue(level);
    values[25] = 0;
    m_page.calls.clear();
    m_app->eventReceived(m_app, DEVICE_EVENT_MIXER_LEVEL, values);
    // Each source keeps its number, e.g. lineIn 5 becomes "line_in 5". The mic 4 appears only for
    // a mix 1 report, and then on mix 0.
    QCOMPARE(m_page.calls, calls);
}

void TestDeviceInput::hubNumbersOfTheKnobs()
{
    // Knobs 0 to 5 map to hub numbers 3 to 8.
    for (int knob = 0; knob < 6; ++knob)
        QCOMPARE(MainController::knobHubNumber(knob), knob + 3);
}

void TestDeviceInput::mixerCodesWithoutConsole_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QStringList>("tasks"); // kind: value list
    QTest::addColumn<QStringList>("views");
    // Only the stored mute that follows a volume works without a console.
    QTest::newRow("507 volume 0 mutes") << int(EVENT_SYNC_KNOB_AUDIO_MUTED) << 0 << QStringList { "3: P,1,2,true" }
                                        << QStringList { "bar muted 1 2 1" };
    QTest::newRow("507 volume 40 unmutes") << int(EVENT_SYNC_KNOB_AUDIO_MUTED) << 40 << QStringList { "3: P,1,2,false" }
                                           << QStringList { "bar muted 1 2 0" };
    QTest::newRow("502 needs the console") << int(EVENT_CHANGE_DECK_AUDIO_MUTED) << 0 << QStringList() << QStringList();
    QTest::newRow("503 needs the console")
        << int(EVENT_CHANGE_DECK_AUDIO_VOLUME) << 10 << QStringList() << QStringList();
    QTest::newRow("504 needs the console") << int(EVENT_CHANGE_KNOB_AUDIO_MUTED) << 0 << QStringList() << QStringList();
    QTest::newRow("505 needs the console")
        << int(EVENT_CHANGE_KNOB_AUDIO_VOLUME) << 10 << QStringList() << QStringList();
    QTest::newRow("506 needs the console") << int(EVENT_CHANGE_KNOB_MIC_MONITOR) << 0 << QStringList() << QStringList();
    QTest::newRow("509 keeps the loaded mixer")
        << int(EVENT_CHANGE_AUDIO_MIXER_MODE_AND_DECK) << 0 << QStringList() << QStringList();
}

void TestDeviceInput::mixerCodesWithoutConsole()
{
    QFETCH(int, code);
    QFETCH(int, volume);
    QFETCH(QStringList, tasks);
    QFETCH(QStringList, views);
    // Captured before dispatch so the end can prove that no code, 509 included, replaced the
    // loaded mixer profile or mode.
    const QString profile = m_app->mixerProfileId();
    const int mode = m_app->mixerMode();
    QVariantList values;
    for (int i = 0; i < 50; ++i)
        values << QVariant();
    // Positions 1, 15, 18 and 19 supply the knob, volume, profile and mix seen in the expected
    // tasks; the remaining positions are filled as they stand.
    values[1] = 2;
    values[14] = true;
    values[15] = volume;
    values[17] = 1;
    values[18] = "P";
    values[19] = 1;
    values[22] = 1;
    values[23] = true;
    QSignalSpy spy(m_app, &MainController::profileTask);
    m_page.calls.clear();
    m_app->eventReceived(m_app, code, values);
    QStringList seen;
    // Each spy entry holds the task kind at argument 1 and its value list at argument 2. They are
    // joined as "kind: a,b,c"; `QVariant` turns a bool into "true" or "false".
    for (const QList<QVariant> &task : spy) {
        QStringList parts;
        for (const QVariant &part : task.at(2).toList())
            parts << part.toString();
        seen << QStringLiteral("%1: %2").arg(task.at(1).toInt()).arg(parts.join(','));
    }
    QCOMPARE(seen, tasks);
    QCOMPARE(m_page.calls, views);
    QCOMPARE(m_app->mixerProfileId(), profile);
    QCOMPARE(m_app->mixerMode(), mode);
}

void TestDeviceInput::languageCodeTellsOnlyThePlugins()
{
    const QString id = placePlugin(3, 2, 1);
    QVERIFY(!id.isEmpty());
    TestPlugin *plugin = m_made.last();
    plugin->events.clear();
    CommonSettingController *settings = m_app->settingController();
    const int stored = settings->getLanguage();
    // Picks a value different from the stored one (stored 2 gives 0, anything else gives 2), so
    // the event always asks for a change.
    const int other = stored == 2 ? 0 : 2;
    m_app->eventReceived(m_app, EVENT_SET_LANGUAGE, other);
    // Exactly one plug-in event, of type "qrv.set.language" and carrying the new value.
    QCOMPARE(plugin->events.size(), 1);
    const QJsonObject event = plugin->events.last().value("event").toObject();
    QCOMPARE(event.value("type").toString(), QString("qrv.set.language"));
    QCOMPARE(event.value("language").toInt(), other);
    // The application's own language and the stored one stay.
    QCOMPARE(settings->getLanguage(), stored);
}

// The main thread hands every key and touch to the plug-ins: it asks for short scheduler
// turns, so that it gets a processor soon after the event wakes it while an encoder keeps
// every core busy.
void TestDeviceInput::mainThreadRunsInShortTurns()
{
    // -1 stays only when the request fails. The request runs on a throwaway thread so the main
    // thread's own setting is not touched by the probe.
    long probed = -1;
    std::thread probe([&] {
        if (KdSdk::requestShortTimeSlice())
            probed = KdSdk::timeSliceUs();
    });
    probe.join();
    // A kernel that does not read back the requested slice makes the test skip instead of fail.
    if (probed != KdSdk::kShortTimeSliceUs)
        QSKIP("this kernel keeps no custom scheduler turns");
    QCOMPARE(KdSdk::timeSliceUs(), KdSdk::kShortTimeSliceUs);
}

// A program a key starts must not inherit the main thread's short turns.
void TestDeviceInput::launchedProgramsGetOrdinaryTurns()
{
    if (KdSdk::timeSliceUs() != KdSdk::kShortTimeSliceUs)
        QSKIP("this kernel keeps no custom scheduler turns");
    // The shell writes to a ".part" file and renames it, so the file appears only once complete
    // and the polling below never reads half a line.
    const QString out = m_dir.filePath("launched-sched");
    DetachedAppLauncher launcher;
    QVERIFY(launcher.startDetached(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"),
            QStringLiteral("grep se.slice /proc/self/sched > '%1.part' && mv '%1.part' '%1'").arg(out) }));
    QTRY_VERIFY(QFile::exists(out));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray line = file.readAll();
    // Takes the number after the colon, e.g. "se.slice : 3000000" gives 3000000 nanoseconds. It is
    // compared against the short slice converted from microseconds (× 1000).
    const qint64 sliceNs = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    QVERIFY2(sliceNs > KdSdk::kShortTimeSliceUs * 1000, line.constData());
    QCOMPARE(KdSdk::timeSliceUs(), KdSdk::kShortTimeSliceUs); // the main thread keeps its own
}

int main(int argc, char **argv)
{
    // The offscreen platform lets windows and dialogs be created without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The process id makes the application name different for each run of the test binary.
    MainController app(argc, argv, QStringLiteral("tst_app_deviceinput-%1").arg(QCoreApplication::applicationPid()));
    TestDeviceInput test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_deviceinput.moc"
