/*
 * Tests the now-playing Spotify button using a harness that stands in for the hub and records the
 * tasks sent to it. The tests cover the scrolling label on its own, the face's states, its time
 * and progress display, cover fetching from a local HTTP server, the stall timeout and which face
 * asks for the device list. They also cover the plug-in's creation and events, and the property
 * page's warnings and previews. Each test builds its own SpotifyHarness before its faces, and most
 * bring a face to a usable state with makeUsable before sending playing pushes.
 */
#include "../ButtonConformance.h"
#include "SpotifyHarness.h"

#include "FakeHttpServer.h"
#include "plugins/Spotify/PluginSpotifyPlayInfo.h"
#include "plugins/Spotify/ScrollText.h"
#include "plugins/Spotify/WidgetIconPluginSpotifyNext.h"
#include "plugins/Spotify/WidgetIconPluginSpotifyPlayInfo.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyNext.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyPlayInfo.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QProgressBar>
#include <QSignalSpy>

namespace {
// Builds the params of a playing push as the face reads them: the is_playing flag, the track name,
// duration and progress in milliseconds, the artist name and a fixed device id. The album object
// is added only when a cover address is given, so calls without a cover carry no album key at all.
QJsonObject playing(const QString &title, int durationMs, int progressMs, bool isPlaying = true,
    const QString &cover = QString(), const QString &artist = "Artist")
{
    QJsonObject params { { "is_playing", isPlaying },
        { "track", QJsonObject { { "name", title }, { "duration_ms", durationMs }, { "progress_ms", progressMs } } },
        { "artist", QJsonObject { { "name", artist } } }, { "device", QJsonObject { { "id", "dev0" } } } };
    if (!cover.isEmpty())
        params.insert("album", QJsonObject { { "image_url", cover } });
    return params;
}

// Encodes a 64x64 image filled with one colour as PNG bytes. A cover's colour can then be read
// back from the face's pixmap to tell which server reply is being shown.
QByteArray png(const QColor &colour)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes into bytes, so the array returned below holds the whole encoded file once
    // save has run.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// findChild returns null when no label has this object name, so a renamed label makes the test
// crash here rather than fail a comparison.
QString labelText(QWidget *face, const char *name)
{
    return face->findChild<QLabel *>(name)->text();
}
} // namespace

// The now-playing widget: scrolling label, face, plug-in and the page frame.
class TestSpotifyPlayInfo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void scrollTextStillWhenItFits();
    void scrollTextScrollsAfterAPause();
    void scrollTextResizeFlipsTheDecision();
    void stateTable();
    void playingTable_data();
    void playingTable();
    void unchangedTitleLeavesTheLabel();
    void playingFlagSwitchesArtworkAndBarOnce();
    void coversFetchedOncePerAddressLatestWins();
    void noMusicDataAfterElevenSeconds();
    void oneAskerAmongMixedFaces();
    void pluginTable();
    void pageFrameWarnings();
    void pageFramePreviews_data();
    void pageFramePreviews();
    void grabShowsTheBarColour();
};

// Records tracking events so reports() can read them. It also shortens the create-report delay to
// 40 ms, so the CreateWidget report in pluginTable arrives within a QTRY wait.
void TestSpotifyPlayInfo::initTestCase()
{
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
    ButtonPlugin::setCreateReportDelayForTests(40);
}

// Runs before every test function, so each one counts only the reports it caused itself.
void TestSpotifyPlayInfo::init()
{
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
}

void TestSpotifyPlayInfo::scrollTextStillWhenItFits()
{
    QWidget parent;
    ScrollText label(&parent, "Arial", 20);
    label.setFixedWidth(200);
    parent.show();
    // The height is read after show, once layout has run. It is fixed from the font's line spacing
    // plus 6 pixels.
    const int height = label.height();
    QCOMPARE(height, QFontMetrics(label.font()).lineSpacing() + 6);
    // "Hi" fits in 200 px, so the label neither scrolls nor starts its timer.
    label.setText("Hi");
    QVERIFY(!label.isScrolling());
    QVERIFY(!label.timer()->isActive());
    label.resize(200, 80); // the height stays fixed
    QCOMPARE(label.height(), height);
}

void TestSpotifyPlayInfo::scrollTextScrollsAfterAPause()
{
    QWidget parent;
    ScrollText label(&parent, "Arial", 20);
    label.setFixedWidth(200);
    // At 20 pt this text is far wider than the 200 px label, so setText must switch scrolling on.
    QString text = "A title far too long to fit into two hundred pixels";
    label.setText(text);
    QVERIFY(label.isScrolling());
    QVERIFY(label.timer()->isActive());
    QCOMPARE(label.timer()->interval(), 50);
    const QFontMetrics metrics(label.font());
    // One scroll cycle is the text plus a two-space separator, so the text repeats after a gap
    // rather than running into itself.
    QCOMPARE(label.wholeTextWidth(), metrics.horizontalAdvance(text + "  "));
    // The position starts negative, and this stretch is the pause. Each tick adds 2, so 32 ticks
    // take it from -64 to 0, and the next tick gives 2.
    QCOMPARE(label.scrollPosition(), -64);
    // The timeout slot is called directly rather than waiting for the 50 ms timer, so the test
    // does not depend on wall-clock time.
    for (int i = 0; i < 32; ++i)
        label.timer_timeout();
    QCOMPARE(label.scrollPosition(), 0); // stood still 32 ticks
    label.timer_timeout();
    QCOMPARE(label.scrollPosition(), 2);
    // It wraps at the whole width (text and separator).
    const int whole = label.wholeTextWidth();
    // Ticks until the position wraps back to 0. The 10000 cap stops the loop if it never wraps. At
    // 2 px per tick a cycle takes about whole/2 ticks, so whole + 1 is a loose upper bound.
    int ticks = 0;
    while (label.scrollPosition() != 0 && ticks < 10000) {
        label.timer_timeout();
        ++ticks;
    }
    QVERIFY(ticks > 0 && ticks <= whole + 1);
    // The same text again restarts the pause.
    label.setText(text);
    QCOMPARE(label.scrollPosition(), -64);
}

void TestSpotifyPlayInfo::scrollTextResizeFlipsTheDecision()
{
    QWidget parent;
    // Scrolling is decided again whenever the width changes, not only on setText. This text
    // overflows 100 px at 16 pt.
    ScrollText label(&parent, "Arial", 16);
    label.setFixedWidth(100);
    parent.show();
    label.setText("Somewhat long artist name");
    QVERIFY(label.isScrolling());
    // singleTextWidth is the text alone, without the separator, so 10 px more than that must fit.
    // Scrolling then stops and the timer halts.
    label.setFixedWidth(label.singleTextWidth() + 10);
    QVERIFY(!label.isScrolling());
    QVERIFY(!label.timer()->isActive());
    label.setFixedWidth(50);
    QVERIFY(label.isScrolling());
}

// Drives the face through the three states the harness can produce: 2 before authorisation, 1 once
// authorised, and 3 once a "free" account is stored and authorisation runs again.
void TestSpotifyPlayInfo::stateTable()
{
    SpotifyHarness h;
    WidgetIconPluginSpotifyPlayInfo face;
    QJsonObject s { { "uuid", "info" }, { "titleOn", "Song Information" } };
    face.showWidgetIconUi(s);
    // The spies are attached before the face is readied, so every signal from the first state
    // onward is recorded.
    QSignalSpy states(&face, &SpotifyKeyFace::connectStateChange);
    QSignalSpy zero(&face, &SpotifyKeyFace::cantFindPlayerDevice);
    QVERIFY(SpotifyHarness::ready(&face)); // the test hub reports no authorisation: state 2
    QCOMPARE(face.titleLabel()->text(), QString("LAB_SP_LOGIN_FIRST"));
    QCOMPARE(face.progressBar()->value(), 0);
    QCOMPARE(face.progressBar()->styleSheet(), WidgetIconPluginSpotifyPlayInfo::kPausedBarStyle);
    // In state 2 the time labels are blank and the bar sits at 0 with the paused style.
    QCOMPARE(labelText(&face, "labelTimeCurrent"), QString());
    h.authorise();
    QTRY_COMPARE(face.state(), 1);
    // After authorising, the lights recorded for uuid "info" are 0 then 100. Reaching state 3
    // below appends one more 0.
    QTRY_COMPARE(h.lights("info"), QList<int>({ 0, 100 }));
    QCOMPARE(states.last().at(0).toInt(), 1);
    QCOMPARE(zero.last().at(0).toBool(), true); // no device yet
    SpotifyHarness::storeAccount("free");
    h.authorise();
    QTRY_COMPARE(face.state(), 3);
    QCOMPARE(face.titleLabel()->text(), QString("LAB_SP_WG_PREMIUM"));
    QTRY_COMPARE(h.lights("info"), QList<int>({ 0, 100, 0 }));
    // In state 3 the face also shows the disabled overlay, the same check the play/pause tests use
    // as "masked".
    QVERIFY(face.overlayStyle().contains("mainpage_btn_disable.png"));
}

// Columns are duration and progress in milliseconds, the expected mm:ss texts, and the bar
// percent. Minutes do not roll into hours: 6000000 ms is 100:00. Times are truncated to whole
// seconds, so 50 ms shows 00:00.
void TestSpotifyPlayInfo::playingTable_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("bar");
    // The bar is truncated to whole percent. 12000 of 312000 is 3.8%, shown as 3, and 425000 of
    // 600000 is 70.8%, shown as 70.
    QTest::newRow("5:12, 12 s in") << 312000 << 12000 << "00:12"
                                   << "/ 05:12" << 3;
    QTest::newRow("7 min 5 s") << 600000 << 425000 << "07:05"
                               << "/ 10:00" << 70;
    QTest::newRow("100 minutes") << 6000000 << 6000000 << "100:00"
                                 << "/ 100:00" << 100;
    // With a zero duration the bar stays at 0 whatever the progress. A 50 ms track shows 0 until
    // progress reaches its duration, then 100.
    QTest::newRow("no duration") << 0 << 5000 << "00:05"
                                 << "/ 00:00" << 0;
    QTest::newRow("50 ms, before its end") << 50 << 10 << "00:00"
                                           << "/ 00:00" << 0;
    QTest::newRow("50 ms, at its end") << 50 << 50 << "00:00"
                                       << "/ 00:00" << 100;
}

void TestSpotifyPlayInfo::playingTable()
{
    QFETCH(int, duration);
    QFETCH(int, progress);
    QFETCH(QString, current);
    QFETCH(QString, total);
    QFETCH(int, bar);
    SpotifyHarness h;
    WidgetIconPluginSpotifyPlayInfo face;
    QVERIFY(h.makeUsable(&face));
    h.playing(playing("Song", 1000, 500)); // a first value, so every row sets the bar
    // Waiting for 50 proves the first push was applied. The value checked at the end therefore
    // comes from the row's own push, not from the bar's starting 0.
    QTRY_COMPARE(face.progressBar()->value(), 50);
    h.playing(playing("Song", duration, progress));
    QTRY_COMPARE(labelText(&face, "labelTimeDuration"), total);
    QTRY_COMPARE(labelText(&face, "labelTimeCurrent"), current);
    // Compared without waiting once both labels match, so the bar must be set by the same push as
    // the labels.
    QCOMPARE(face.progressBar()->value(), bar);
}

// Forty ticks take the title past its 32-tick pause, so its position is mid-scroll. The scroll
// tests show that setText with the same text resets the position to -64. An unchanged position
// after the second push therefore proves the label's text is not set again for an equal title.
void TestSpotifyPlayInfo::unchangedTitleLeavesTheLabel()
{
    SpotifyHarness h;
    WidgetIconPluginSpotifyPlayInfo face;
    QVERIFY(h.makeUsable(&face));
    h.playing(playing("A very long title that certainly scrolls in the label", 300000, 1000));
    QTRY_VERIFY(face.titleLabel()->isScrolling());
    for (int i = 0; i < 40; ++i)
        face.titleLabel()->timer_timeout();
    const int position = face.titleLabel()->scrollPosition();
    h.playing(playing("A very long title that certainly scrolls in the label", 300000, 2000));
    // The time label changing is the sign that the second push has been processed before the
    // position is compared.
    QTRY_COMPARE(labelText(&face, "labelTimeCurrent"), QString("00:02"));
    QCOMPARE(face.titleLabel()->scrollPosition(), position); // not restarted
    h.playing(playing("Next song", 300000, 0));
    QTRY_COMPARE(face.titleLabel()->text(), QString("Next song"));
}

void TestSpotifyPlayInfo::playingFlagSwitchesArtworkAndBarOnce()
{
    SpotifyHarness h;
    WidgetIconPluginSpotifyPlayInfo face;
    QVERIFY(h.makeUsable(&face));
    h.playing(playing("Song", 300000, 1000, true));
    QTRY_VERIFY(face.isPlaying());
    // The artwork animation exists only while playing. Below, pausing removes it entirely rather
    // than stopping it.
    QVERIFY(face.artworkAnimation());
    QCOMPARE(face.artworkAnimation()->fileName(), QString(":/images/img_spotify_song_infro_play.gif"));
    QCOMPARE(face.progressBar()->styleSheet(), WidgetIconPluginSpotifyPlayInfo::kPlayingBarStyle);
    QMovie *animation = face.artworkAnimation();
    h.playing(playing("Song", 300000, 2000, true)); // same flag: the same animation runs on
    QTRY_COMPARE(labelText(&face, "labelTimeCurrent"), QString("00:02"));
    // Pointer equality shows that a repeated true flag creates no new QMovie.
    QCOMPARE(face.artworkAnimation(), animation);
    h.playing(playing("Song", 300000, 3000, false));
    QTRY_VERIFY(!face.isPlaying());
    QVERIFY(!face.artworkAnimation());
    QCOMPARE(face.progressBar()->styleSheet(), WidgetIconPluginSpotifyPlayInfo::kPausedBarStyle);
}

// The slow route answers late because of its delay fault, while the fast one answers at once. This
// lets the older address's reply arrive after the newer one.
void TestSpotifyPlayInfo::coversFetchedOncePerAddressLatestWins()
{
    SpotifyHarness h;
    FakeHttpServer covers;
    QVERIFY(covers.listen());
    covers.route("GET", "/slow.png",
        [](const FakeHttpRequest &) { return FakeHttpResponse::text(png(Qt::red), 200, "image/png"); });
    covers.setFault("GET", "/slow.png", FakeHttpServer::Fault { FakeHttpServer::Fault::Delay, 0, 400, -1 });
    covers.route("GET", "/fast.png",
        [](const FakeHttpRequest &) { return FakeHttpResponse::text(png(Qt::green), 200, "image/png"); });
    const QString slow = covers.baseUrl().toString() + "/slow.png";
    const QString fast = covers.baseUrl().toString() + "/fast.png";
    WidgetIconPluginSpotifyPlayInfo face;
    QVERIFY(h.makeUsable(&face));
    h.playing(playing("One", 300000, 1000, true, slow));
    // Waiting until the slow fetch has started ensures its reply is still pending when track Two
    // switches the address.
    QTRY_COMPARE(covers.count("GET", "/slow.png"), 1);
    h.playing(playing("Two", 300000, 1000, true, fast));
    h.playing(playing("Two", 300000, 2000, true, fast)); // same address: no second fetch
    // A single fetch of the fast address despite two pushes shows that covers are requested once
    // per address change.
    QTRY_COMPARE(covers.count("GET", "/fast.png"), 1);
    // Samples one pixel of the cover shown in labelAlbumCover. A null pixmap gives an invalid
    // colour, so a missing cover fails the comparison.
    const auto coverColour = [&face] {
        const QPixmap pixmap = face.findChild<QLabel *>("labelAlbumCover")->pixmap(Qt::ReturnByValue);
        return !pixmap.isNull() ? QColor(pixmap.toImage().pixel(80, 80)) : QColor();
    };
    QTRY_COMPARE(coverColour(), QColor(Qt::green));
    // By now the slow reply has arrived. The cover staying green shows that a reply for an address
    // no longer current is not displayed.
    QTest::qWait(600); // the slow reply for the old address would have come by now
    QCOMPARE(coverColour(), QColor(Qt::green));
    QCOMPARE(covers.count("GET", "/fast.png"), 1);
    // Addresses that are not https (nor loopback http) are not fetched at all.
    h.playing(playing("Three", 300000, 1000, true, "http://example.com/c.png"));
    QTest::qWait(50);
    QCOMPARE(face.coverAddress(), QString("http://example.com/c.png"));
    QCOMPARE(coverColour(), QColor(Qt::green));
}

// The clock is injected, and reconnectSpotify_OauthPass is called directly as the point where
// staleness is checked. The push lands at 1000. At 11999 the title holds, and at 12000 exactly
// 11000 ms have passed and the data is cleared, so the limit is inclusive.
void TestSpotifyPlayInfo::noMusicDataAfterElevenSeconds()
{
    SpotifyHarness h;
    qint64 now = 1000;
    WidgetIconPluginSpotifyPlayInfo face;
    face.setClock([&now] { return now; });
    QVERIFY(h.makeUsable(&face));
    h.playing(playing("Song", 300000, 1000, true, QString(), "Band"));
    QTRY_COMPARE(face.titleLabel()->text(), QString("Song"));
    now += 10999;
    face.reconnectSpotify_OauthPass();
    QCOMPARE(face.titleLabel()->text(), QString("Song"));
    now += 1;
    face.reconnectSpotify_OauthPass();
    QCOMPARE(face.titleLabel()->text(), QString("LAB_SP_WG_NO_MUSIC_DATA"));
    // Clearing also empties the artist, the bar and the duration label. The next push restores
    // them all.
    QCOMPARE(face.artistLabel()->text(), QString());
    QCOMPARE(face.progressBar()->value(), 0);
    QCOMPARE(labelText(&face, "labelTimeDuration"), QString());
    h.playing(playing("Song", 300000, 2000, true, QString(), "Band"));
    QTRY_COMPARE(face.titleLabel()->text(), QString("Song"));
    QCOMPARE(face.artistLabel()->text(), QString("Band"));
}

// Mixes a next-track face with a play-info face to see which one asks for the device list.
void TestSpotifyPlayInfo::oneAskerAmongMixedFaces()
{
    SpotifyHarness h;
    WidgetIconPluginSpotifyNext next;
    WidgetIconPluginSpotifyPlayInfo info;
    QVERIFY(SpotifyHarness::ready(&next));
    QVERIFY(SpotifyHarness::ready(&info));
    h.tasks.clear();
    for (int i = 0; i < 2; ++i) {
        info.reconnectSpotify_OauthPass();
        next.reconnectSpotify_OauthPass();
    }
    // Two rounds of passes over both faces give exactly two SpotifyQueryDevices tasks, one per
    // round, so only one face asks and it is the play-info face.
    QTRY_COMPARE(h.taskNames().count("SpotifyQueryDevices"), 2);
    QVERIFY(info.isDeviceListAsker());
    QVERIFY(!next.isDeviceListAsker());
}

// Creates three buttons of the category: one new, one with an empty stored object and one storing
// only TitleTextOn. The three creations yield a single CreateWidget report.
void TestSpotifyPlayInfo::pluginTable()
{
    SpotifyHarness h;
    ButtonFixture f;
    const QJsonObject empty;
    QVERIFY(f.create(PluginSpotifyPlayInfo::kCategory, "new"));
    QVERIFY(f.create(PluginSpotifyPlayInfo::kCategory, "stored", &empty));
    const QJsonObject titleOnly { { "TitleTextOn", "A" } };
    QVERIFY(f.create(PluginSpotifyPlayInfo::kCategory, "partial", &titleOnly));
    QTRY_COMPARE(reports("CreateWidget").size(), 1);
    QCOMPARE(reports("CreateWidget")[0].label, QString("PlayingInfo"));
    auto *partial = f.page("partial");
    QCOMPARE(partial->findChild<QLineEdit *>("txtEditPluginTitle")->text(), QString("A"));
    // The missing TitleTextOff falls back to "Song Information" while the stored title is kept.
    QCOMPARE(partial->findChild<QLineEdit *>("txtEditPluginTitleOff")->text(), QString("Song Information"));
    QCOMPARE(f.face("partial")->size(), QSize(466, 224));

    auto *face = qobject_cast<SpotifyKeyFace *>(f.face("new"));
    // The new face must first settle in state 2 (unauthorised). Until then no app.triggered event
    // has been sent.
    QVERIFY(QTest::qWaitFor([face] { return face->state() == 2; }));
    QCOMPARE(f.event("new", "qrv.kd.plugin.event.app.triggered"), QJsonObject());
    // An authorisation-state push of true moves the face to state 1. That transition sends
    // app.triggered with the success message, and no key.down event.
    f.hub.sendSubjectMessage(
        "remote.subject.spotify", QJsonObject { { "task", "SpotifyQueryAuthorizationState" }, { "params", true } });
    QTRY_COMPARE(face->state(), 1);
    QCOMPARE(f.event("new", "qrv.kd.plugin.event.app.triggered"),
        QJsonObject({ { "success", "test to show key up success message" } }));
    QCOMPARE(f.event("new", "qrv.kd.plugin.event.key.down"), QJsonObject());
}

// This page hides the image edit button and the on-tab area, and reports a hotkey size of 3 x 2.
void TestSpotifyPlayInfo::pageFrameWarnings()
{
    WidgetPropertyPluginSpotifyPlayInfo page("p");
    QVERIFY(page.findChild<QWidget *>("btnPluginImageEdit")->isHidden());
    QVERIFY(page.findChild<QWidget *>("onTabClickArea")->isHidden());
    QCOMPARE(page.findChild<QLabel *>("lblPluginImageBarHotkeySize")->text(), QString("3 x 2"));
    page.SpotifyStateChanged(1); // starts in 1: nothing
    QCOMPARE(page.warningText(), QString());
    QVERIFY(!page.isGotoLoginVisible());
    // Passing through 2 to 3 shows the premium warning and the login button.
    page.SpotifyStateChanged(2);
    page.SpotifyStateChanged(3);
    QCOMPARE(page.warningText(), QString("LAB_SP_PREMIUM"));
    QVERIFY(page.isGotoLoginVisible());
    // Reporting devices as present does not clear the premium warning, so the state's warning
    // takes precedence.
    page.setWarningZeroDevice(false);
    QCOMPARE(page.warningText(), QString("LAB_SP_PREMIUM"));
    QCOMPARE(page.warningSize(), QSize(316, 22));
    page.SpotifyStateChanged(1);
    page.setWarningZeroDevice(true);
    QCOMPARE(page.warningText(), QString("LAB_SP_SELECT_DEVICE"));
    // Back in state 1, a zero-device report shows the select-device warning. The warning label's
    // size differs from the premium one.
    QCOMPARE(page.warningSize(), QSize(344, 22));
}

// Each row gives the expected size for a 300x100 GIF. An animation is scaled differently by the
// now-playing page and the next-track page. The upper-case "GIF" suffix is not taken as an
// animation, so it is shown as a still pixmap.
void TestSpotifyPlayInfo::pageFramePreviews_data()
{
    QTest::addColumn<bool>("nowPlaying");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QSize>("shown"); // animation size; a still: the pixmap's
    QTest::newRow("now playing gif") << true << "gif" << QSize(324, 108);
    QTest::newRow("transport gif") << false << "gif" << QSize(75, 25);
    QTest::newRow("now playing GIF still") << true << "GIF" << QSize(100, 72);
}

void TestSpotifyPlayInfo::pageFramePreviews()
{
    QFETCH(bool, nowPlaying);
    QFETCH(QString, suffix);
    QFETCH(QSize, shown);
    SpotifyHarness h;
    std::unique_ptr<SpotifyPropertyPage> page;
    if (nowPlaying)
        page = std::make_unique<WidgetPropertyPluginSpotifyPlayInfo>("p");
    else
        page = std::make_unique<WidgetPropertyPluginSpotifyNext>("p");
    // h.gif writes a 300x100 GIF named p.<suffix> and returns its path as the on-image setting.
    QJsonObject s { { "ImageOnFilename", h.gif("p." + suffix, QSize(300, 100)) } };
    page->showWidgetUi(s);
    // Showing the same settings twice must replace the preview rather than add a second animation,
    // as the QMovie count below checks.
    page->showWidgetUi(s);
    if (suffix == "gif") {
        QCOMPARE(page->onAnimation()->scaledSize(), shown);
        QTRY_COMPARE(page->findChildren<QMovie *>().size(), 1); // one animation per preview
    } else {
        QVERIFY(!page->onAnimation());
        QCOMPARE(page->findChild<QLabel *>("imgPluginImage")->pixmap(Qt::ReturnByValue).size(), shown);
    }
}

// The face is set up with a uuid and made usable. A push at 120000 of 240000 ms fills the bar to
// exactly 50%.
void TestSpotifyPlayInfo::grabShowsTheBarColour()
{
    SpotifyHarness h;
    WidgetIconPluginSpotifyPlayInfo face;
    QJsonObject s { { "uuid", "g" }, { "titleOn", "Song Information" } };
    face.showWidgetIconUi(s);
    QVERIFY(h.makeUsable(&face));
    h.playing(playing("Midnight Drive on an Empty Highway", 240000, 120000, true, QString(), "The Night Owls"));
    QTRY_COMPARE(face.progressBar()->value(), 50);
    QVERIFY(face.isPlaying());
    QImage grab = face.grab().toImage();
    // Setting ORVEL_SAVE_GRABS keeps the rendered images for inspection. The test result does not
    // depend on them.
    if (qEnvironmentVariableIsSet("ORVEL_SAVE_GRABS"))
        grab.save("/tmp/spotify_playinfo_playing.png");
    QCOMPARE(face.progressBar()->styleSheet(), WidgetIconPluginSpotifyPlayInfo::kPlayingBarStyle);
    // Half the bar filled: green to the middle, the black groove after it.
    const QRect bar = face.progressBar()->geometry();
    // A quarter of the width lies inside the half-filled part and three quarters inside the empty
    // groove, both on the bar's centre line.
    const QPoint filled(bar.left() + bar.width() / 4, bar.center().y());
    const QPoint empty(bar.left() + bar.width() * 3 / 4, bar.center().y());
    QCOMPARE(QColor(grab.pixel(filled)), QColor("#1DB954"));
    QCOMPARE(QColor(grab.pixel(empty)), QColor("#000000"));
    h.playing(playing("Midnight Drive on an Empty Highway", 240000, 120000, false, QString(), "The Night Owls"));
    QTRY_VERIFY(!face.isPlaying());
    grab = face.grab().toImage();
    if (qEnvironmentVariableIsSet("ORVEL_SAVE_GRABS"))
        grab.save("/tmp/spotify_playinfo_paused.png");
    QCOMPARE(face.progressBar()->styleSheet(), WidgetIconPluginSpotifyPlayInfo::kPausedBarStyle);
    // Pausing changes only the filled colour to grey. The groove stays black.
    QCOMPARE(QColor(grab.pixel(filled)), QColor("#BCBCBC"));
    QCOMPARE(QColor(grab.pixel(empty)), QColor("#000000"));
}

// QTEST_MAIN creates the application and runs the private slots in declaration order. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSpotifyPlayInfo)
#include "tst_spotifyplayinfo.moc"
