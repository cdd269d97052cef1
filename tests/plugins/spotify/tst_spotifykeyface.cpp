/*
 * Drives SpotifyKeyFace through the next and previous key faces against a real hub. Each slot
 * builds its own SpotifyHarness, so every test gets fresh settings, a premium account and a hub,
 * and the device count is reset on teardown. A face is shown from settings and
 * SpotifyHarness::ready waits until the greetings leave it in state 2. Pushes from the hub then
 * move it through sign-in states, device lists and player notices. The checks read the face's
 * state, the captured light levels and tasks, the process-wide device globals and the mask, and
 * also cover the trigger and how pictures fit the 150 x 108 key.
 */
#include "SpotifyHarness.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/Spotify/WidgetIconPluginSpotifyNext.h"
#include "plugins/Spotify/WidgetIconPluginSpotifyPrevious.h"

#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QSignalSpy>

namespace {
// The face counts as masked when its overlay style sheet names the disable picture.
bool masked(SpotifyKeyFace *face)
{
    return face->overlayStyle().contains("mainpage_btn_disable.png");
}

// A null image selects the resource picture for the on state; the off state always uses it.
QJsonObject settings(const QString &id, const QString &image = QString())
{
    return QJsonObject { { "uuid", id }, { "titleOn", "Next" }, { "titleOff", "Next" },
        { "ImageOnFilename", image.isNull() ? ":/images/mainpage_btn_spotify_next.png" : image },
        { "ImageOffFilename", ":/images/mainpage_btn_spotify_next.png" } };
}

// Settings are shown at once so the face has its id, which is also the sender on its light
// requests.
std::unique_ptr<WidgetIconPluginSpotifyNext> nextFace(const QString &id = "k1")
{
    auto face = std::make_unique<WidgetIconPluginSpotifyNext>();
    QJsonObject s = settings(id);
    face->showWidgetIconUi(s);
    return face;
}
} // namespace

// The key face every Spotify button shows: sign-in state, device values shared by the
// process, the overlay, the trigger and picture loading.
class TestSpotifyKeyFace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void newFaceAsksNothingAndShowsTheMask();
    void stateTable_data();
    void stateTable();
    void normalStateEnteredOnceWithLightAndTimer();
    void lightLevelFollowsTheHubGreetingAndNotice();
    void deviceTable();
    void outsideNormalDevicesCountButNothingIsSignalled();
    void oneAskerPerProcess();
    void signedOutNobodyAsks();
    void overlayAndTrigger();
    void previousSendsItsTask();
    void gifFitTable_data();
    void gifFitTable();
    void stillsCoverTheKey();
    void missingFileKeepsPictureAndSavesNothing();
    void secondGifReleasesTheFirst();
    void grabShowsTheMaskOnlyWhileUnusable();
};

void TestSpotifyKeyFace::initTestCase()
{
    // Without recording on, overlayAndTrigger would find no report.
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
}

void TestSpotifyKeyFace::init()
{
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
}

// A new face starts unknown and masked, with the on picture and title showing and the off picture
// hidden. It sends nothing before the greetings; once it is ready, the only task is one
// authorisation query, and light 0 arrives for k1.
void TestSpotifyKeyFace::newFaceAsksNothingAndShowsTheMask()
{
    SpotifyHarness h;
    auto face = nextFace();
    QCOMPARE(face->state(), int(STATE_SPOTIFY_UNKNOWN));
    QVERIFY(masked(face.get()));
    QVERIFY(face->findChild<QLabel *>("imgPluginImage")->isVisibleTo(face.get()));
    QVERIFY(!face->findChild<QLabel *>("imgPluginImageOff")->isVisibleTo(face.get()));
    QVERIFY(face->findChild<QLabel *>("lblPluginImageText")->isVisibleTo(face.get()));
    // Nothing goes out before the greetings.
    QVERIFY(h.tasks.isEmpty());
    QVERIFY(h.lights("k1").isEmpty());
    QVERIFY(SpotifyHarness::ready(face.get()));
    QCOMPARE(h.taskNames(), QStringList { "SpotifyQueryAuthorizationState" });
    // Sent on the hub greeting, on the other client's connection: it may come after the
    // Spotify client's answers.
    QTRY_COMPARE(h.lights("k1"), QList<int> { 0 });
    // Pins the title label's style sheet by its length of 163 characters.
    QCOMPARE(face->findChild<QLabel *>("lblPluginImageText")->styleSheet().size(), 163);
}

// Only the exact product "premium" with a boolean true gives state 1. "Premium" in capitals,
// "free" or no product give 3, so the product comparison is case-sensitive. false or the string
// "true" give 2.
void TestSpotifyKeyFace::stateTable_data()
{
    QTest::addColumn<QJsonValue>("params");
    QTest::addColumn<QString>("product"); // null: no product stored
    QTest::addColumn<int>("state");
    QTest::newRow("premium") << QJsonValue(true) << "premium" << 1;
    QTest::newRow("Premium in capitals") << QJsonValue(true) << "Premium" << 3;
    QTest::newRow("free") << QJsonValue(true) << "free" << 3;
    QTest::newRow("no product") << QJsonValue(true) << QString() << 3;
    QTest::newRow("false") << QJsonValue(false) << "premium" << 2;
    QTest::newRow("not a boolean") << QJsonValue("true") << "premium" << 2;
}

// The greeting alone moves the face to 2 with one connectStateChange. Rows ending in 2 emit
// nothing more and the others emit once more. A repeated push emits nothing, and only state 1 runs
// the device-check timer.
void TestSpotifyKeyFace::stateTable()
{
    QFETCH(QJsonValue, params);
    QFETCH(QString, product);
    QFETCH(int, state);
    SpotifyHarness h;
    auto face = nextFace();
    // Driven directly, before any hub frame is read: a greeting without success closes the
    // face into "not signed in", then the row's push decides.
    SpotifyHarness::storeAccount(product);
    QSignalSpy states(face.get(), &SpotifyKeyFace::connectStateChange);
    face->OnDelegateSpotifyResponse(QJsonObject { { "task", "remote.command.register.to.server" } });
    QCOMPARE(face->state(), 2);
    QCOMPARE(states.size(), 1);
    const QJsonObject push { { "task", "SpotifyQueryAuthorizationState" }, { "params", params } };
    face->OnDelegateSpotifyResponse(push);
    QCOMPARE(face->state(), state);
    QCOMPARE(states.size(), state == 2 ? 1 : 2);
    face->OnDelegateSpotifyResponse(push); // the same push again changes nothing
    QCOMPARE(states.size(), state == 2 ? 1 : 2);
    QCOMPARE(face->deviceCheckTimer()->isActive(), state == 1);
}

// Entering state 1 emits once with 1, starts the 5000 ms device-check timer and follows the
// greeting's light 0 with 100; the mask stays until a device plays.
void TestSpotifyKeyFace::normalStateEnteredOnceWithLightAndTimer()
{
    SpotifyHarness h;
    auto face = nextFace("n1");
    QVERIFY(SpotifyHarness::ready(face.get()));
    QSignalSpy states(face.get(), &SpotifyKeyFace::connectStateChange);
    h.authorise();
    QVERIFY(QTest::qWaitFor([&] { return face->state() == 1; }));
    QVERIFY(face->deviceCheckTimer()->isActive());
    QCOMPARE(face->deviceCheckTimer()->interval(), 5000);
    // 60 ms after a repeated push the remaining time must be below this reading, which shows the
    // timer was not restarted.
    const int remaining = face->deviceCheckTimer()->remainingTime();
    h.authorise(); // the same push again changes nothing, the timer is not restarted
    QTest::qWait(60);
    QVERIFY(face->deviceCheckTimer()->remainingTime() < remaining);
    QCOMPARE(states.size(), 1);
    QCOMPARE(states.at(0).at(0).toInt(), 1);
    QTRY_COMPARE(h.lights("n1"), QList<int>({ 0, 100 }));
    QVERIFY(masked(face.get())); // no device yet

    // Leaving state 1 sends light 0 once; a second false push while already in state 2 adds
    // nothing.
    h.authorise(false); // leaving state 1: light 0 once
    QTRY_COMPARE(face->state(), 2);
    h.authorise(false);
    QTest::qWait(50);
    QTRY_COMPARE(h.lights("n1"), QList<int>({ 0, 100, 0 }));
    QVERIFY(face->deviceCheckTimer()->isActive()); // leaving does not stop the check
}

// The current level is sent again on each occasion: when the hub queries the function-key slots,
// and when a register greeting is handed straight to the face.
void TestSpotifyKeyFace::lightLevelFollowsTheHubGreetingAndNotice()
{
    SpotifyHarness h;
    auto face = nextFace("L");
    QVERIFY(h.makeUsable(face.get()));
    QTRY_COMPARE(h.lights("L"), QList<int>({ 0, 100 }));
    h.hub->sendSubjectMessage(
        "remote.subject.functionkey.slot", QJsonObject { { "task", "remote.command.query.functionkey.slot" } });
    QTRY_COMPARE(h.lights("L"), QList<int>({ 0, 100, 100 }));
    face->response(QJsonObject { { "task", "remote.command.register.to.server" } });
    QTRY_COMPARE(h.lights("L"), QList<int>({ 0, 100, 100, 100 }));
}

// In state 1 a device list sets g_nDeviceCount, and a notice naming a device unmasks the face and
// emits cantFindPlayerDevice(false). A repeated notice emits nothing; an empty list emits true
// once and masks. Listing one device unmasks again with no new notice, and a stopped player with
// an empty device object masks the face.
void TestSpotifyKeyFace::deviceTable()
{
    SpotifyHarness h;
    auto face = nextFace();
    QVERIFY(SpotifyHarness::ready(face.get()));
    h.authorise();
    QVERIFY(QTest::qWaitFor([&] { return face->state() == 1; }));
    QSignalSpy zero(face.get(), &SpotifyKeyFace::cantFindPlayerDevice);
    h.devices(2);
    QTRY_COMPARE(g_nDeviceCount, 2);
    h.playingOn("dev1");
    QTRY_VERIFY(!masked(face.get()));
    QCOMPARE(zero.last().at(0).toBool(), false);
    // Kept so exactly one new signal can be counted below.
    const int signals_ = zero.size();
    h.playingOn("dev1"); // no change, no signal
    h.devices(0);
    QTRY_VERIFY(masked(face.get()));
    QCOMPARE(zero.size(), signals_ + 1);
    QCOMPARE(zero.last().at(0).toBool(), true);
    // The reduced object of a stopped player clears the active device.
    h.devices(1);
    QTRY_VERIFY(!masked(face.get()));
    h.playing(QJsonObject { { "is_playing", false }, { "device", QJsonObject() } });
    QTRY_VERIFY(masked(face.get()));
}

// In state 2 device lists still set g_nDeviceCount, but nothing emits cantFindPlayerDevice and the
// notice makes no player active; entering state 1 then emits true and keeps the mask.
void TestSpotifyKeyFace::outsideNormalDevicesCountButNothingIsSignalled()
{
    SpotifyHarness h;
    auto face = nextFace();
    QVERIFY(SpotifyHarness::ready(face.get()));
    QSignalSpy zero(face.get(), &SpotifyKeyFace::cantFindPlayerDevice);
    h.devices(3);
    QTRY_COMPARE(g_nDeviceCount, 3);
    h.playingOn();
    QTest::qWait(50);
    QVERIFY(zero.isEmpty());
    // The playing push was ignored: entering state 1 shows the mask until the next one.
    h.authorise();
    QTRY_COMPARE(face->state(), 1);
    QVERIFY(masked(face.get()));
    QCOMPARE(zero.last().at(0).toBool(), true);
}

// Three rounds of reconnect calls in the order b, a, c send one device query per round, and b, the
// first caller, is the only asker. Destroying the asker clears g_bGetDeviceListDone, so the next
// caller, c, takes over and sends the fourth query.
void TestSpotifyKeyFace::oneAskerPerProcess()
{
    SpotifyHarness h;
    auto a = nextFace("a");
    auto b = nextFace("b");
    auto c = nextFace("c");
    for (auto *face : { a.get(), b.get(), c.get() })
        QVERIFY(SpotifyHarness::ready(face));
    // Drops the greetings' authorisation queries so that only device queries are counted.
    h.tasks.clear();
    for (int period = 0; period < 3; ++period)
        for (auto *face : { b.get(), a.get(), c.get() })
            face->reconnectSpotify_OauthPass();
    QTRY_COMPARE(h.taskNames().count("SpotifyQueryDevices"), 3);
    QVERIFY(b->isDeviceListAsker());
    QVERIFY(!a->isDeviceListAsker() && !c->isDeviceListAsker());
    b.reset();
    QVERIFY(!g_bGetDeviceListDone);
    c->reconnectSpotify_OauthPass();
    a->reconnectSpotify_OauthPass();
    QVERIFY(c->isDeviceListAsker());
    QVERIFY(!a->isDeviceListAsker());
    QTRY_COMPARE(h.taskNames().count("SpotifyQueryDevices"), 4);
    c.reset();
    a.reset();
    QVERIFY(!g_bGetDeviceListDone);
}

// Once the stored account is removed, reconnect calls send no task, leave g_bGetDeviceListDone
// clear and mask both faces.
void TestSpotifyKeyFace::signedOutNobodyAsks()
{
    SpotifyHarness h;
    auto a = nextFace("a");
    auto b = nextFace("b");
    QVERIFY(h.makeUsable(a.get()));
    // The second face becomes usable from the same pushes without calling makeUsable itself.
    QVERIFY(QTest::qWaitFor([&] { return b->isKeyUsable(); }));
    SpotifyHarness::signOut();
    h.tasks.clear();
    for (auto *face : { a.get(), b.get() })
        face->reconnectSpotify_OauthPass();
    QTest::qWait(50);
    QVERIFY(h.tasks.isEmpty());
    QVERIFY(!g_bGetDeviceListDone);
    QVERIFY(masked(a.get()) && masked(b.get()));
}

// While the face is unusable, the click style leaves the mask. With a device but no active player,
// exeAction sends no task and records nothing. Once a player is active, the click and release
// styles set and clear isClicked. exeAction sends SpotifyNextTrack with or without a usage sender,
// but only records a report after SetDelegateGAPtr.
void TestSpotifyKeyFace::overlayAndTrigger()
{
    SpotifyHarness h;
    auto face = nextFace();
    QVERIFY(SpotifyHarness::ready(face.get()));
    face->setImageClick(SpotifyKeyFace::kClickStyle); // disabled: the mask stays
    QVERIFY(masked(face.get()));
    h.authorise();
    h.devices(1);
    QTRY_COMPARE(face->state(), 1);
    QTRY_COMPARE(g_nDeviceCount, 1);
    h.tasks.clear();
    face->exeAction(); // devices but no active player: nothing
    QTest::qWait(50);
    QVERIFY(h.tasks.isEmpty());
    QVERIFY(DelegateGoogleAnalytics::getInstance()->recordedTrackingData().isEmpty());

    h.playingOn();
    QTRY_VERIFY(face->isKeyUsable());
    face->setImageClick(SpotifyKeyFace::kClickStyle);
    QVERIFY(face->isClicked());
    face->setImageClick(SpotifyKeyFace::kReleaseStyle);
    QVERIFY(!face->isClicked() && !masked(face.get()));

    face->exeAction(); // no usage sender yet: the task still goes
    face->SetDelegateGAPtr(DelegateGoogleAnalytics::getInstance());
    face->exeAction();
    QTRY_COMPARE(h.taskNames(), QStringList({ "SpotifyNextTrack", "SpotifyNextTrack" }));
    const auto reports = DelegateGoogleAnalytics::getInstance()->recordedTrackingData();
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].category, QString("ExecuteWidget"));
    QCOMPARE(reports[0].action, QString("PluginSpotify"));
    QCOMPARE(reports[0].label, QString("NextSong"));
    QCOMPARE(reports[0].value, 0u);
}

// The previous face takes its class name as object name, checks devices every 2000 ms instead of
// 5000, and sends SpotifyPrevTrack, all without showWidgetIconUi settings.
void TestSpotifyKeyFace::previousSendsItsTask()
{
    SpotifyHarness h;
    WidgetIconPluginSpotifyPrevious face;
    QCOMPARE(face.objectName(), QString("WidgetIconPluginSpotifyPrevious"));
    QVERIFY(h.makeUsable(&face));
    QCOMPARE(face.deviceCheckTimer()->interval(), 2000);
    h.tasks.clear();
    face.exeAction();
    QTRY_COMPARE(h.taskNames(), QStringList { "SpotifyPrevTrack" });
}

// GIFs fit inside 150 x 108 keeping their ratio. 300 x 100 scales by 0.5 to 150 x 50 and 100 x 300
// by 0.36 to 36 x 108. 151 x 108 scales by 150/151 to 150 x 107, since 107.28 loses its fraction,
// and 200 x 144 scales by exactly 0.75.
void TestSpotifyKeyFace::gifFitTable_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("wide") << QSize(300, 100) << QSize(150, 50);
    QTest::newRow("tall") << QSize(100, 300) << QSize(36, 108);
    QTest::newRow("just wider") << QSize(151, 108) << QSize(150, 107);
    QTest::newRow("same ratio") << QSize(200, 144) << QSize(150, 108);
    QTest::newRow("exact") << QSize(150, 108) << QSize(150, 108);
}

void TestSpotifyKeyFace::gifFitTable()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, shown);
    SpotifyHarness h;
    auto face = nextFace();
    face->setImage(h.gif("a.gif", frame));
    QVERIFY(face->onAnimation());
    QCOMPARE(face->onAnimation()->scaledSize(), shown);
    QCOMPARE(face->findChild<QLabel *>("imgPluginImage")->movie(), face->onAnimation());
    // Capitals are not "gif": a still picture.
    const QString upper = h.dir.filePath("b.GIF");
    // The same bytes under a capital extension, so only the name decides between still and
    // animation.
    QVERIFY(QFile::copy(h.dir.filePath("a.gif"), upper));
    face->setImage(upper);
    QVERIFY(!face->onAnimation());
    QVERIFY(!face->findChild<QLabel *>("imgPluginImage")->pixmap(Qt::ReturnByValue).isNull());
}

void TestSpotifyKeyFace::stillsCoverTheKey()
{
    SpotifyHarness h;
    auto face = nextFace();
    // Rows 0-99 red, 100-199 green, 200-299 blue: covering 150 x 108 shows the green middle.
    QImage still(300, 300, QImage::Format_ARGB32);
    still.fill(Qt::green);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) {
            still.setPixel(x, y, qRgb(255, 0, 0));
            still.setPixel(x, y + 200, qRgb(0, 0, 255));
        }
    const QString path = h.dir.filePath("still.png");
    still.save(path);
    face->setImage(path);
    const QImage shown = face->findChild<QLabel *>("imgPluginImage")->pixmap(Qt::ReturnByValue).toImage();
    // The 300 x 300 still scales by 0.5 to 150 x 150 and loses 21 rows at top and bottom. Shown
    // row 54 is row 75, source row 150, green; row 107 is row 128, source row 256, blue.
    QCOMPARE(shown.size(), QSize(150, 108));
    QCOMPARE(QColor(shown.pixel(75, 0)), QColor(255, 0, 0)); // row 21 of 150: still red
    QCOMPARE(QColor(shown.pixel(75, 54)), QColor(0, 255, 0));
    QCOMPARE(QColor(shown.pixel(75, 107)), QColor(0, 0, 255));
}

// An unloadable path leaves the running movie in place and saves nothing by itself. The next title
// change saves five keys, keeping that path as ImageOnFilename.
void TestSpotifyKeyFace::missingFileKeepsPictureAndSavesNothing()
{
    SpotifyHarness h;
    auto face = nextFace();
    face->setImage(h.gif("keep.gif", QSize(150, 108)));
    QMovie *kept = face->onAnimation();
    QList<QJsonObject> saves;
    connect(face.get(), &SpotifyKeyFace::callbackToSaveProfile, this, [&saves](QJsonObject &s) { saves << s; });
    const QString missing = h.dir.filePath("missing.png");
    face->setImage(missing);
    QCOMPARE(face->onAnimation(), kept);
    QCOMPARE(kept->state(), QMovie::Running);
    QVERIFY(saves.isEmpty());
    face->setTitle("Skip");
    QCOMPARE(saves.size(), 1);
    const QJsonObject saved = saves.at(0);
    QCOMPARE(saved.keys(),
        QStringList({ "ImageOffFilename", "ImageOnFilename", "LedSwitch", "TitleTextOff", "TitleTextOn" }));
    QCOMPARE(saved.value("ImageOnFilename").toString(), missing);
    QCOMPARE(saved.value("TitleTextOn").toString(), QString("Skip"));
}

// A second GIF stops the first movie at once and deletes it later; QPointer shows the deletion
// without touching freed memory.
void TestSpotifyKeyFace::secondGifReleasesTheFirst()
{
    SpotifyHarness h;
    auto face = nextFace();
    face->setImage(h.gif("one.gif", QSize(150, 108)));
    QPointer<QMovie> first = face->onAnimation();
    face->setImage(h.gif("two.gif", QSize(150, 108)));
    QVERIFY(face->onAnimation() != first.data());
    QCOMPARE(first->state(), QMovie::NotRunning);
    QTRY_VERIFY(first.isNull()); // released by deferred deletion
}

// Grabs the face masked after the greetings and again once usable. At the empty corner (4,30), the
// usable grab matches the resource picture and the masked one is darker. Five edge points also
// match the picture, so no frame lines are drawn.
void TestSpotifyKeyFace::grabShowsTheMaskOnlyWhileUnusable()
{
    SpotifyHarness h;
    auto face = nextFace();
    const QImage mask(":/images/mainpage_btn_disable.png");
    QVERIFY(!mask.isNull());
    QVERIFY(SpotifyHarness::ready(face.get()));
    const QImage disabled = face->grab().toImage();
    QVERIFY(h.makeUsable(face.get()));
    const QImage usable = face->grab().toImage();
    if (qEnvironmentVariableIsSet("ORVEL_SAVE_GRABS")) {
        disabled.save("/tmp/spotify_face_disabled.png");
        usable.save("/tmp/spotify_face_usable.png");
    }
    // An empty corner of the key: the mask darkens it; without the mask it shows the picture.
    const QPoint corner(4, 30);
    const QColor picture(QImage(":/images/mainpage_btn_spotify_next.png").pixel(corner));
    QCOMPARE(QColor(usable.pixel(corner)), picture);
    QVERIFY(QColor(disabled.pixel(corner)).lightness() < picture.lightness());
    // No frame: the edges of the key and of the title's band show the picture, not black lines.
    const QImage still(":/images/mainpage_btn_spotify_next.png");
    for (const QPoint edge : { QPoint(0, 30), QPoint(75, 0), QPoint(10, 72), QPoint(10, 101), QPoint(149, 86) })
        QVERIFY2(QColor(usable.pixel(edge)) == QColor(still.pixel(edge)),
            qPrintable(QStringLiteral("%1,%2: %3 instead of %4")
                           .arg(edge.x())
                           .arg(edge.y())
                           .arg(QColor(usable.pixel(edge)).name(), QColor(still.pixel(edge)).name())));
}

// QTEST_MAIN supplies the application and event loop that the hub, sockets and widgets need; the
// .moc include serves the Q_OBJECT class declared here.
QTEST_MAIN(TestSpotifyKeyFace)
#include "tst_spotifykeyface.moc"
