// The Spotify buttons end to end: the application core with its command hub and the fake
// Spotify signed in, the in-process emulated console; a button placed on a cell, tapped as
// the console reports it, and what the fake's player hears and does. The service's loop runs
// on the fixture's virtual clock, one pass at a time.
#include "../cloud/SpotifyTestSupport.h"
#include "../device/DeviceBench.h"
#include "PluginRow.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/KdDeviceInterface.h"
#include "device/KdHotKeyWidgetInterface.h"
#include "hub/RemoteCommandController.h"
#include "plugins/Spotify/PluginSpotifyNext.h"
#include "plugins/Spotify/PluginSpotifyPlayPause.h"
#include "plugins/Spotify/PluginSpotifyPrevious.h"
#include "plugins/Spotify/PluginSpotifyRepeat.h"
#include "plugins/Spotify/PluginSpotifyShuffle.h"
#include "plugins/Spotify/PluginSpotifyVolDown.h"
#include "plugins/Spotify/PluginSpotifyVolUp.h"
#include "plugins/Spotify/SpotifyKeyFace.h"
#include "plugins/Spotify/SpotifyPropertyPage.h"
#include "profiles/KdProfileController.h"
#include "ui/WidgetMixer.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

// One thing the fake's player holds, as text, for the table.
QString playerValue(FakeSpotify &fake, const QString &key)
{
    if (key == "volume")
        return QString::number(fake.volume());
    if (key == "shuffle")
        return fake.shuffle() ? "true" : "false";
    if (key == "repeat")
        return fake.repeat();
    if (key == "playing on")
        return fake.isPlaying() ? fake.activeDevice() : QString();
    if (key == "track")
        return QString::number(fake.currentIndex());
    return QStringLiteral("?");
}

bool showsOnPair(SpotifyKeyFace *face)
{
    const auto *on = face->findChild<QLabel *>("imgPluginImage");
    const auto *off = face->findChild<QLabel *>("imgPluginImageOff");
    return on && off && !on->isHidden() && off->isHidden();
}

} // namespace

class TestSpotifyConsole : public QObject {
    Q_OBJECT
public:
    TestSpotifyConsole(MainController *app, SpotifyTest::Fixture *fixture)
        : m_app(app)
        , f(fixture)
    {
    }

private slots:
    void initTestCase();
    void init();
    void pressOnTheConsole_data();
    void pressOnTheConsole();
    void twoPressesInOnePoll_data();
    void twoPressesInOnePoll();
    void noActiveDeviceMasksTheKey_data();
    void noActiveDeviceMasksTheKey();
    void cleanupTestCase();

private:
    // One pass of the service's loop, a second later on the virtual clock, its replies
    // answered; then the pushes they caused are given time to reach the faces.
    void pass()
    {
        f->clock += 1000;
        m_service->onServiceLoop();
        SpotifyTest::waitFor([this] { return m_service->pendingReplies() == 0; });
    }
    // Passes until done holds (at most 30 of them).
    bool drive(const std::function<bool()> &done)
    {
        for (int i = 0; i < 30; ++i) {
            if (SpotifyTest::waitFor(done, 60))
                return true;
            pass();
        }
        return done();
    }
    // Places a button of the category on the cell and waits for its key to be signed in.
    SpotifyKeyFace *place(const QString &category);
    // Places the button and brings its key to usable, Desk chosen for play/pause.
    SpotifyKeyFace *placeUsable(const QString &category);
    // A tap on the cell, as the console reports it.
    void tap()
    {
        KdSdk::KdCore *core = m_app->core();
        emit core->touchEvent(quint16(column() * 160 + 80), quint16(row() * 120 + 60));
        emit core->touchEvent(0, 0);
    }
    // The fake's requests since the last mark, less the loop's reads.
    QStringList commandsSinceMark() const
    {
        QStringList out;
        const auto requests = f->fake.server().requests();
        for (int i = m_mark; i < requests.size(); ++i) {
            const QString line = QString::fromLatin1(requests.at(i).method + ' ' + requests.at(i).target);
            if (!line.startsWith("GET "))
                out << line;
        }
        return out;
    }
    // Every row places its button on a cell of its own, left to right, top to bottom.
    int column() const { return m_cell % 5; }
    int row() const { return m_cell / 5; }
    WidgetMixer *page() const { return qobject_cast<WidgetMixer *>(m_app->uiController()->widgetMixer()); }

    MainController *m_app;
    SpotifyTest::Fixture *f;
    std::unique_ptr<DeviceBench> m_bench;
    SpotifyService *m_service = nullptr;
    QString m_id;
    int m_cell = -1;
    int m_mark = 0;
};

void TestSpotifyConsole::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    f->fake.setDevices({ { "d1", "Desk", "Computer", 50 }, { "d2", "Phone", "Smartphone", 50 } });
    f->fake.setQueue({ { false, "First Light", 215000, "Morning Album", "The Fake Band", QString() },
        { false, "Second Wind", 180000, "Morning Album", "The Fake Band", QString() } });
    // Signed in before the hub starts, as a user who signed in on an earlier run.
    CommonSettingController::getInstance()->setSpotifyInfo(f->grantedRecord());
    for (const int code : { 129, 130, 100, 125, 126, 127, 128 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->remoteCommandController());
    QVERIFY(page());
    m_service = m_app->remoteCommandController()->spotifyService();
    m_service->stopLoopTimer();
    m_service->setTimeSource([this] { return f->clock; });
    QVERIFY(SpotifyTest::waitFor([this] { return m_service->oauthorized() && m_service->workPhase() == 0; }));

    m_bench = std::make_unique<DeviceBench>();
    QCOMPARE(m_bench->initResult, 0);
    m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
    m_app->deviceInterface()->getScreenInterface()->setGridRule(5, 4);
}

void TestSpotifyConsole::init()
{
    // The player every row starts from: Desk active and playing the second track at 50 %.
    f->fake.setDevices({ { "d1", "Desk", "Computer", 50 }, { "d2", "Phone", "Smartphone", 50 } });
    f->fake.setActiveDevice("d1");
    f->fake.setQueue({ { false, "First Light", 215000, "Morning Album", "The Fake Band", QString() },
                         { false, "Second Wind", 180000, "Morning Album", "The Fake Band", QString() },
                         { false, "Third Way", 190000, "Morning Album", "The Fake Band", QString() } },
        1);
    f->fake.setPlaying(true);
    f->fake.setShuffle(false);
    f->fake.setRepeat("off");
    pass();
}

SpotifyKeyFace *TestSpotifyConsole::place(const QString &category)
{
    ++m_cell;
    m_app->eventReceived(
        m_app->uiController(), EVENT_CREATE_PLUGIN, pluginRow(category, page()->currentPage(), column(), row()));
    m_id = m_app->currentPluginId();
    if (m_id.isEmpty() || page()->getPluginIdWithPos(column(), row()) != m_id)
        return nullptr;
    auto *face = qobject_cast<SpotifyKeyFace *>(m_app->profileController()->queryPluginWidget(m_id));
    if (!face || !SpotifyTest::waitFor([face] { return face->state() == STATE_SPOTIFY_NORMAL; }))
        return nullptr;
    // The device check's first tick, without its five seconds.
    face->reconnectSpotify_OauthPass();
    return face;
}

SpotifyKeyFace *TestSpotifyConsole::placeUsable(const QString &category)
{
    SpotifyKeyFace *face = place(category);
    if (!face)
        return nullptr;
    if (category == PluginSpotifyPlayPause::kCategory) {
        // The user picks Desk on the button's page, from the list the hub pushed.
        auto *list = m_app->profileController()->queryPluginPropertyWidget(m_id)->findChild<QComboBox *>(
            "combolstSpotifyPlayDeviceList");
        if (!list || !drive([list] { return list->findText("Desk") >= 0; }))
            return nullptr;
        list->setCurrentIndex(list->findText("Desk"));
    }
    return drive([face] { return face->isKeyUsable(); }) ? face : nullptr;
}

void TestSpotifyConsole::pressOnTheConsole_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("playingOn"); // the device the fake plays on before the tap
    QTest::addColumn<bool>("onPairBefore"); // the key shows its on pair before the tap
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("key"); // what the fake's player holds afterwards
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("onPairAfter"); // the key shows its on pair after the next push
    const auto row = [](const char *name, const QString &category, const char *playingOn, bool before,
                         const QStringList &sent, const char *key, const char *value, bool after) {
        QTest::newRow(name) << category << playingOn << before << sent << key << value << after;
    };
    row("next", PluginSpotifyNext::kCategory, "d1", true, { "POST /v1/me/player/next" }, "track", "2", true);
    row("previous", PluginSpotifyPrevious::kCategory, "d1", true, { "POST /v1/me/player/previous" }, "track", "0",
        true);
    row("volume up from 50", PluginSpotifyVolUp::kCategory, "d1", true,
        { "PUT /v1/me/player/volume?volume_percent=55" }, "volume", "55", true);
    row("volume down from 50", PluginSpotifyVolDown::kCategory, "d1", true,
        { "PUT /v1/me/player/volume?volume_percent=45" }, "volume", "45", true);
    row("shuffle on", PluginSpotifyShuffle::kCategory, "d1", false, { "PUT /v1/me/player/shuffle?state=true" },
        "shuffle", "true", true);
    row("repeat from off", PluginSpotifyRepeat::kCategory, "d1", false, { "PUT /v1/me/player/repeat?state=context" },
        "repeat", "context", true);
    row("play/pause pauses the chosen device", PluginSpotifyPlayPause::kCategory, "d1", true,
        { "PUT /v1/me/player/pause" }, "playing on", "", false);
    row("play/pause moves playback to the chosen device", PluginSpotifyPlayPause::kCategory, "d2", false,
        { "PUT /v1/me/player", "PUT /v1/me/player/play" }, "playing on", "d1", true);
}

void TestSpotifyConsole::pressOnTheConsole()
{
    QFETCH(QString, category);
    QFETCH(QString, playingOn);
    QFETCH(bool, onPairBefore);
    QFETCH(QStringList, sent);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, onPairAfter);
    f->fake.setActiveDevice(playingOn);
    pass();
    SpotifyKeyFace *face = placeUsable(category);
    QVERIFY(face);
    QCOMPARE(face->overlayStyle(), SpotifyKeyFace::kClearStyle);
    QVERIFY(drive([&] { return showsOnPair(face) == onPairBefore; }));
    m_mark = f->fake.server().requests().size();

    tap();
    QVERIFY2(
        drive([&] { return commandsSinceMark().size() >= sent.size(); }), qPrintable(commandsSinceMark().join(", ")));
    QCOMPARE(commandsSinceMark(), sent);
    QCOMPARE(playerValue(f->fake, key), value);
    QVERIFY(drive([&] { return showsOnPair(face) == onPairAfter; }));
    QVERIFY(face->overlayStyle() != SpotifyKeyFace::kMaskStyle);
}

void TestSpotifyConsole::twoPressesInOnePoll_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("sent"); // what reaches the fake after both presses
    QTest::addColumn<QString>("key"); // what the fake's player holds afterwards
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("onPairBefore"); // the key has seen the player's state
    // The player of init(): Desk playing at 50 %, shuffle and repeat off.
    QTest::newRow("volume up twice") << PluginSpotifyVolUp::kCategory
                                     << QStringList { "PUT /v1/me/player/volume?volume_percent=60" } << "volume"
                                     << "60" << true;
    QTest::newRow("volume down twice") << PluginSpotifyVolDown::kCategory
                                       << QStringList { "PUT /v1/me/player/volume?volume_percent=40" } << "volume"
                                       << "40" << true;
    // On, then back off: the player already is where the second press asked, so nothing goes.
    QTest::newRow("shuffle twice") << PluginSpotifyShuffle::kCategory << QStringList {} << "shuffle"
                                   << "false" << false;
    // Off -> all -> one.
    QTest::newRow("repeat twice") << PluginSpotifyRepeat::kCategory
                                  << QStringList { "PUT /v1/me/player/repeat?state=track" } << "repeat"
                                  << "track" << false;
    // Pause, then play again: only the last request goes.
    QTest::newRow("play/pause twice") << PluginSpotifyPlayPause::kCategory << QStringList { "PUT /v1/me/player/play" }
                                      << "playing on"
                                      << "d1" << true;
}

void TestSpotifyConsole::twoPressesInOnePoll()
{
    QFETCH(QString, category);
    QFETCH(QStringList, sent);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, onPairBefore);
    SpotifyKeyFace *face = placeUsable(category);
    QVERIFY(face);
    QVERIFY(drive([&] { return showsOnPair(face) == onPairBefore; }));
    m_mark = f->fake.server().requests().size();

    // Both presses reach the service before its loop turns again: the second one steps from
    // what the first asked for, not from the player's state the last poll reported.
    QSignalSpy tasks(m_app->remoteCommandController(), &RemoteCommandController::spotifyTaskDidArrive);
    const auto requests = [&tasks] {
        QStringList names; // the presses' requests, less the device checks' queries
        for (const QList<QVariant> &arguments : qAsConst(tasks)) {
            const QString name = arguments.at(0).toJsonObject().value("task").toString();
            if (!name.contains("Query"))
                names << name;
        }
        return names;
    };
    tap();
    tap();
    QVERIFY(SpotifyTest::waitFor([&] { return requests().size() >= 2; }));
    QCOMPARE(requests().size(), 2);
    QVERIFY2(
        drive([&] { return commandsSinceMark().size() >= sent.size(); }), qPrintable(commandsSinceMark().join(", ")));
    // A few more polls, each synchronising what is pending: nothing stale follows.
    for (int i = 0; i < 3; ++i)
        pass();
    QCOMPARE(commandsSinceMark(), sent);
    QCOMPARE(playerValue(f->fake, key), value);
}

void TestSpotifyConsole::noActiveDeviceMasksTheKey_data()
{
    QTest::addColumn<QString>("category");
    QTest::newRow("next") << PluginSpotifyNext::kCategory;
    QTest::newRow("volume up") << PluginSpotifyVolUp::kCategory;
}

void TestSpotifyConsole::noActiveDeviceMasksTheKey()
{
    QFETCH(QString, category);
    f->fake.setActiveDevice(QString());
    f->fake.setPlaying(false);
    pass();
    SpotifyKeyFace *face = place(category);
    QVERIFY(face);
    auto *settings = qobject_cast<SpotifyPropertyPage *>(m_app->profileController()->queryPluginPropertyWidget(m_id));
    QVERIFY(settings);
    QVERIFY2(drive([settings] { return settings->warningText().startsWith("Please select a device.\n"); }),
        qPrintable(settings->warningText()));
    QCOMPARE(face->overlayStyle(), SpotifyKeyFace::kMaskStyle);
    QVERIFY(!face->isKeyUsable());

    // A tap on the masked key sends nothing.
    m_mark = f->fake.server().requests().size();
    tap();
    for (int i = 0; i < 3; ++i)
        pass();
    QCOMPARE(commandsSinceMark(), QStringList());
}

void TestSpotifyConsole::cleanupTestCase()
{
    // The core goes while its emulated bus still exists.
    m_app->closeDevice();
    m_bench.reset();
    const QStringList leaks = f->leakedSecrets();
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join('\n')));
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MainController app(argc, argv, QStringLiteral("tst_app_spotifyconsole-%1").arg(QCoreApplication::applicationPid()));
    // Made before the test run starts logging, so that its log capture outlives the run and
    // the application's last lines still reach it.
    SpotifyTest::Fixture fixture;
    TestSpotifyConsole test(&app, &fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_spotifyconsole.moc"
