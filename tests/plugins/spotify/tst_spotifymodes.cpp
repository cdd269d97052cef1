/*
 * Tests the Spotify volume, shuffle and repeat key faces against a harness that feeds them
 * playback pushes and records the tasks they send. The helpers in the anonymous namespace read
 * those recorded tasks and the recorded usage reports back out, so each test can compare what a
 * press asked for. A typical test makes a face usable through the harness, sends one or more
 * pushes, presses with exeAction and checks what was sent, shown or reported. initTestCase turns
 * report recording on once, and init clears it before each test function. The property page tests
 * drive a ButtonFixture and answer its file and dialog requests through ModalRunner's scoped
 * answerers.
 */
#include "../ButtonConformance.h"
#include "SpotifyHarness.h"

#include "plugins/Spotify/PluginSpotifyRepeat.h"
#include "plugins/Spotify/PluginSpotifyShuffle.h"
#include "plugins/Spotify/WidgetIconPluginSpotifyRepeat.h"
#include "plugins/Spotify/WidgetIconPluginSpotifyShuffle.h"
#include "plugins/Spotify/WidgetIconPluginSpotifyVolDown.h"
#include "plugins/Spotify/WidgetIconPluginSpotifyVolUp.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyRepeat.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyShuffle.h"
#include "profiles/QrvMixerHelper.h"
#include "ui/IconFolder.h"
#include "ui/ModalRunner.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>

namespace {
// Builds a playing push whose device is dev0; an undefined volume leaves the "volume" key out
// entirely, which is how the "none up" row gets a push with no volume.
QJsonObject withVolume(const QJsonValue &volume)
{
    QJsonObject device { { "id", "dev0" } };
    if (!volume.isUndefined())
        device.insert("volume", volume);
    return QJsonObject { { "is_playing", true }, { "device", device } };
}

// Collects the volume parameter of each SpotifySetVolume task in recorded order; a missing volume
// reads as 0 through toInt.
QList<int> volumesSent(const SpotifyHarness &h)
{
    QList<int> volumes;
    for (const QJsonObject &t : h.tasks)
        if (t.value("task").toString() == "SpotifySetVolume")
            volumes << t.value("params").toObject().value("volume").toInt();
    return volumes;
}

// Keeps each state as a QJsonValue rather than converting it, so the comparisons also check that
// the right JSON type was sent.
QList<QJsonValue> statesSent(const SpotifyHarness &h, const QString &task)
{
    QList<QJsonValue> states;
    for (const QJsonObject &t : h.tasks)
        if (t.value("task").toString() == task)
            states << t.value("params").toObject().value("state");
    return states;
}

// The ExecuteWidget usage reports recorded since init cleared them, one per reported press.
QList<DelegateGoogleAnalytics::TrackingData> executed()
{
    return reports("ExecuteWidget");
}
} // namespace

// The volume, shuffle and repeat buttons: what they keep from the pushes and send on a press.
class TestSpotifyModes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void volumeTable_data();
    void volumeTable();
    void volumeOutsideNormalChangesNothing();
    void volumeTimers();
    void shufflePushesChooseThePair_data();
    void shufflePushesChooseThePair();
    void shufflePressSendsTheOpposite();
    void shuffleReopensOnTheOffPair();
    void shuffleOffTabEditsOnlyTheOffImage();
    void repeatCycle();
    void repeatPushesChooseThePair_data();
    void repeatPushesChooseThePair();
    void repeatReportIsDelayedAndReArmed();
    void repeatPageThreeSides();
    void repeatDefaultPictureSizes();

private:
    // Created by the property page tests and left in place until the next such test replaces it or
    // the test object is destroyed.
    std::unique_ptr<SpotifyHarness> m_h;
};

void TestSpotifyModes::initTestCase()
{
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
    // A 40 ms report delay, short enough that the 50 ms waits after presses see the reports.
    ButtonPlugin::setCreateReportDelayForTests(40);
}

void TestSpotifyModes::init()
{
    // Clearing per test function keeps executed() counting only this test's reports.
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
}

// Per the rows, a press steps by 5 within 0..100 and sends nothing at a limit. A volume above 100
// or below 0 steps as if from 100 (150 down and -3 down both give 95, 150 up sends nothing). A
// missing or fractional volume steps as if from 0 (12.5 up gives 5).
void TestSpotifyModes::volumeTable_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<QJsonValue>("volume"); // undefined: no "volume" in the push
    QTest::addColumn<int>("presses");
    QTest::addColumn<QList<int>>("sent");
    QTest::newRow("98 up") << true << QJsonValue(98) << 1 << QList<int> { 100 };
    QTest::newRow("100 up") << true << QJsonValue(100) << 1 << QList<int> {};
    QTest::newRow("3 down") << false << QJsonValue(3) << 1 << QList<int> { 0 };
    QTest::newRow("0 down") << false << QJsonValue(0) << 1 << QList<int> {};
    QTest::newRow("150 up") << true << QJsonValue(150) << 1 << QList<int> {};
    QTest::newRow("150 down") << false << QJsonValue(150) << 1 << QList<int> { 95 };
    QTest::newRow("-3 down") << false << QJsonValue(-3) << 1 << QList<int> { 95 };
    QTest::newRow("none up") << true << QJsonValue(QJsonValue::Undefined) << 1 << QList<int> { 5 };
    QTest::newRow("fraction up") << true << QJsonValue(12.5) << 1 << QList<int> { 5 };
    // A second press before the next push steps from what the first asked for.
    QTest::newRow("50 up twice") << true << QJsonValue(50) << 2 << QList<int> { 55, 60 };
    QTest::newRow("50 down twice") << false << QJsonValue(50) << 2 << QList<int> { 45, 40 };
    // The second press finds 100 already asked for, so only the first sends; likewise 2 down twice
    // sends 0 once.
    QTest::newRow("98 up twice") << true << QJsonValue(98) << 2 << QList<int> { 100 };
    QTest::newRow("2 down twice") << false << QJsonValue(2) << 2 << QList<int> { 0 };
}

void TestSpotifyModes::volumeTable()
{
    QFETCH(bool, up);
    QFETCH(QJsonValue, volume);
    QFETCH(int, presses);
    QFETCH(QList<int>, sent);
    // A fresh harness per row, so no tasks or pushes carry over between rows.
    SpotifyHarness h;
    std::unique_ptr<SpotifyKeyFace> face;
    if (up)
        face = std::make_unique<WidgetIconPluginSpotifyVolUp>();
    else
        face = std::make_unique<WidgetIconPluginSpotifyVolDown>();
    // Without the analytics delegate the presses would not report, and the executed() checks would
    // fail.
    face->SetDelegateGAPtr(DelegateGoogleAnalytics::getInstance());
    QVERIFY(h.makeUsable(face.get()));
    h.playing(withVolume(volume));
    // Gives the face time to take the push before isKeyUsable is checked.
    QTest::qWait(50);
    QVERIFY(face->isKeyUsable());
    // Drops the tasks from making the face usable, so only the presses' tasks are compared.
    h.tasks.clear();
    for (int i = 0; i < presses; ++i)
        face->exeAction();
    QTest::qWait(50);
    QCOMPARE(volumesSent(h), sent);
    // The usage event goes out for every press, at the limit too.
    QCOMPARE(executed().size(), presses);
    // The label tells the up face from the down face.
    QCOMPARE(executed()[0].label, QString(up ? "VolUp" : "VolDown"));
}

void TestSpotifyModes::volumeOutsideNormalChangesNothing()
{
    SpotifyHarness h;
    WidgetIconPluginSpotifyVolUp face;
    QVERIFY(h.makeUsable(&face));
    h.playing(withVolume(40));
    QTRY_COMPARE(face.keptVolume(), 40);
    // Withdrawing authorisation moves the face to state 2, where it must not take volumes from
    // pushes.
    h.authorise(false);
    QTRY_COMPARE(face.state(), 2);
    h.playing(withVolume(70));
    QTest::qWait(50);
    // The 70 from the push in state 2 was ignored, and the volume held in state 1 stays.
    QCOMPARE(face.keptVolume(), 40);
}

void TestSpotifyModes::volumeTimers()
{
    SpotifyHarness h;
    WidgetIconPluginSpotifyVolUp up;
    WidgetIconPluginSpotifyVolDown down;
    QVERIFY(h.makeUsable(&up));
    // The down face is never passed to makeUsable; it becomes usable from the same harness state
    // as the up face.
    QVERIFY(QTest::qWaitFor([&] { return down.isKeyUsable(); }));
    QVERIFY(up.deviceCheckTimer()->isActive() && down.deviceCheckTimer()->isActive());
    h.authorise(false);
    QTRY_COMPARE(up.state(), 2);
    QTRY_COMPARE(down.state(), 2);
    QVERIFY(!up.deviceCheckTimer()->isActive()); // volume up stops its check
    QVERIFY(down.deviceCheckTimer()->isActive());
    // Both restart the period on every entry, even while it runs (the model only starts it).
    down.deviceCheckTimer()->start(60000);
    h.authorise(true);
    QTRY_COMPARE(up.state(), 1);
    QTRY_COMPARE(down.state(), 1);
    QVERIFY(up.deviceCheckTimer()->isActive());
    QCOMPARE(down.deviceCheckTimer()->interval(), 5000);
}

void TestSpotifyModes::shufflePushesChooseThePair_data()
{
    // Only a JSON true counts as shuffle on; a missing key or a non-boolean such as 1 counts as
    // off.
    QTest::addColumn<QJsonValue>("shuffle");
    QTest::addColumn<bool>("on");
    QTest::newRow("true") << QJsonValue(true) << true;
    QTest::newRow("false") << QJsonValue(false) << false;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("not a boolean") << QJsonValue(1) << false;
}

void TestSpotifyModes::shufflePushesChooseThePair()
{
    QFETCH(QJsonValue, shuffle);
    QFETCH(bool, on);
    SpotifyHarness h;
    WidgetIconPluginSpotifyShuffle face;
    QVERIFY(!face.showsOnPair()); // closed: the off pair
    QVERIFY(h.makeUsable(&face));
    QVERIFY(!face.showsOnPair()); // opened: the off pair until a push says otherwise
    // A first push with shuffle on puts the key on the on pair, so the rows that expect off really
    // switch.
    h.playing(QJsonObject { { "shuffle_state", true }, { "device", QJsonObject { { "id", "dev0" } } } });
    QTRY_VERIFY(face.showsOnPair());
    QJsonObject push { { "device", QJsonObject { { "id", "dev0" } } } };
    // The "missing" row sends the push with no "shuffle_state" key.
    if (!shuffle.isUndefined())
        push.insert("shuffle_state", shuffle);
    h.playing(push);
    QTRY_COMPARE(face.heldShuffle(), on);
    QCOMPARE(face.showsOnPair(), on);
}

void TestSpotifyModes::shufflePressSendsTheOpposite()
{
    SpotifyHarness h;
    WidgetIconPluginSpotifyShuffle face;
    face.SetDelegateGAPtr(DelegateGoogleAnalytics::getInstance());
    QVERIFY(h.makeUsable(&face));
    h.playing(QJsonObject { { "shuffle_state", true }, { "device", QJsonObject { { "id", "dev0" } } } });
    QTRY_VERIFY(face.heldShuffle());
    // Leaves only the presses' tasks, so statesSent lists exactly what each press asked for.
    h.tasks.clear();
    face.exeAction();
    QTRY_COMPARE(statesSent(h, "SpotifyShuffleState"), QList<QJsonValue>({ false }));
    QCOMPARE(executed().last().value, 1u); // the state the press turned away from
    QVERIFY(!face.heldShuffle());
    face.exeAction(); // steps from what the first press asked for, not from the last push
    QTRY_COMPARE(statesSent(h, "SpotifyShuffleState"), QList<QJsonValue>({ false, true }));
    QCOMPARE(executed().last().value, 0u);
    QVERIFY(face.heldShuffle());
    QVERIFY(face.showsOnPair()); // the presses alone change nothing on the key
    face.exeAction();
    // The third press steps from the true the second asked for and sends false again, making three
    // tasks.
    QTRY_COMPARE(statesSent(h, "SpotifyShuffleState").size(), 3);
    QVERIFY(!face.heldShuffle());
    // The next push says what the player holds, whatever the presses asked for.
    h.playing(QJsonObject { { "shuffle_state", true }, { "device", QJsonObject { { "id", "dev0" } } } });
    QTRY_VERIFY(face.heldShuffle());
    h.playing(QJsonObject { { "shuffle_state", false }, { "device", QJsonObject { { "id", "dev0" } } } });
    QTRY_VERIFY(!face.heldShuffle());
    // Steps from the false the last push held, so it sends true, and the report's value 0 is the
    // state turned away from.
    face.exeAction();
    QTRY_COMPARE(statesSent(h, "SpotifyShuffleState").size(), 4);
    QCOMPARE(statesSent(h, "SpotifyShuffleState").last(), QJsonValue(true));
    QCOMPARE(executed().last().value, 0u);
    QCOMPARE(executed().last().label, QString("Shuffle"));
    // The reduced push shows the off pair and leaves the key unusable.
    h.playing(QJsonObject { { "is_playing", false }, { "device", QJsonObject() } });
    QTRY_VERIFY(!face.isKeyUsable());
    QVERIFY(!face.showsOnPair());
}

void TestSpotifyModes::shuffleReopensOnTheOffPair()
{
    SpotifyHarness h;
    WidgetIconPluginSpotifyShuffle face;
    QVERIFY(h.makeUsable(&face));
    h.playing(QJsonObject { { "shuffle_state", true }, { "device", QJsonObject { { "id", "dev0" } } } });
    QTRY_VERIFY(face.showsOnPair());
    // Withdrawing authorisation shows the off pair even though the held value is still true.
    h.authorise(false);
    QTRY_COMPARE(face.state(), 2);
    QVERIFY(!face.showsOnPair());
    h.authorise(true);
    QTRY_COMPARE(face.state(), 1);
    // After authorisation returns, the key stays on the off pair until a push says otherwise.
    QVERIFY(!face.showsOnPair());
    QVERIFY(face.heldShuffle()); // the held value stays
}

void TestSpotifyModes::shuffleOffTabEditsOnlyTheOffImage()
{
    m_h = std::make_unique<SpotifyHarness>();
    // Makes sure the icon folder exists before the image edit writes into it.
    QDir().mkpath(IconFolder::path());
    ButtonFixture f;
    QVERIFY(f.create(PluginSpotifyShuffle::kCategory, "sh"));
    auto *page = qobject_cast<SpotifyPropertyPage *>(f.page("sh"));
    // The shuffle page shows its off tab, with the shuffle-off tip.
    QVERIFY(!page->findChild<QPushButton *>("offTabClickArea")->isHidden());
    QCOMPARE(page->findChild<QPushButton *>("offTabClickArea")->toolTip(), QString("LAB_TIP_SHUFFLE_OFF"));
    QSignalSpy on(page, &SpotifyPropertyPage::imageDidChange);
    QSignalSpy off(page, &SpotifyPropertyPage::imageOffDidChange);
    // Choosing the off tab first makes the edit below apply to the off image only.
    QTest::mouseClick(page->findChild<QPushButton *>("offTabClickArea"), Qt::LeftButton);
    QImage picture(150, 108, QImage::Format_ARGB32);
    picture.fill(Qt::magenta);
    const QString chosen = m_h->dir.filePath("off.png");
    picture.save(chosen);
    // Every file request in this scope gets the chosen file, and every dialog opened is accepted
    // with its btnOk button.
    ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &) { return QStringList { chosen }; });
    ModalRunner::ScopedDialogAnswerer builder(
        [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton); });
    QTest::mouseClick(page->findChild<QPushButton *>("btnPluginImageEdit"), Qt::LeftButton);
    // No on-image signal, exactly one off-image signal, whose path is the one sent to the host.
    QVERIFY(on.isEmpty());
    QCOMPARE(off.size(), 1);
    const QJsonObject payload = f.sent.last().value("event").toObject().value("payload").toObject();
    QCOMPARE(payload.value("ImageOffFilename").toString(), off.at(0).at(0).toString());
    // The on image stays the built-in resource, so the edit left it alone.
    QCOMPARE(payload.value("ImageOnFilename").toString(), QString(":/images/mainpage_btn_spotify_shuffle_on.gif"));
    QCOMPARE(reports("ChangeWidgetPicture").last().action, QString("PluginSpotifyShuffleOff"));
}

void TestSpotifyModes::repeatCycle()
{
    SpotifyHarness h;
    WidgetIconPluginSpotifyRepeat face;
    QVERIFY(h.makeUsable(&face));
    for (int mode : { 0, 2, 1 }) {
        QJsonObject push { { "repeat_state", mode }, { "device", QJsonObject { { "id", "dev0" } } } };
        h.playing(push);
        // The pair, not the mode: the last press already holds the mode it asked for.
        QTRY_COMPARE(face.shownPair(), mode);
        QCOMPARE(face.currentMode(), mode);
        face.exeAction();
    }
    QTRY_COMPARE(statesSent(h, "SpotifyRepeatMode"), QList<QJsonValue>({ 2, 1, 0 }));
    // Presses before the next push go on around the cycle from what the last one asked for.
    h.tasks.clear();
    face.exeAction();
    face.exeAction();
    QTRY_COMPARE(statesSent(h, "SpotifyRepeatMode"), QList<QJsonValue>({ 2, 1 }));
    QCOMPARE(face.shownPair(), 1); // the pair follows the pushes only
    // The next push says what the player holds.
    h.playing(QJsonObject { { "repeat_state", 0 }, { "device", QJsonObject { { "id", "dev0" } } } });
    QTRY_COMPARE(face.shownPair(), 0);
    QCOMPARE(face.currentMode(), 0);
    // A reopened face shows repeat-off and its first press asks for 2.
    h.playing(QJsonObject { { "repeat_state", 1 }, { "device", QJsonObject { { "id", "dev0" } } } });
    QTRY_COMPARE(face.shownPair(), 1);
    // Withdrawing authorisation resets both the pair and the mode to 0, even though the last push
    // held 1.
    h.authorise(false);
    QTRY_COMPARE(face.state(), 2);
    QCOMPARE(face.shownPair(), 0);
    QCOMPARE(face.currentMode(), 0);
    h.authorise(true);
    QTRY_COMPARE(face.state(), 1);
    QCOMPARE(face.shownPair(), 0);
    h.playingOn(); // no "repeat_state": mode 0
    QTRY_VERIFY(face.isKeyUsable());
    face.exeAction();
    // Three tasks since the clear: the two presses above and this one, which asks for 2 because
    // the push held mode 0.
    QTRY_COMPARE(statesSent(h, "SpotifyRepeatMode").size(), 3);
    QCOMPARE(statesSent(h, "SpotifyRepeatMode").last(), QJsonValue(2));
}

void TestSpotifyModes::repeatPushesChooseThePair_data()
{
    QTest::addColumn<QJsonValue>("mode");
    QTest::addColumn<int>("pair");
    QTest::newRow("2 on pair") << QJsonValue(2) << 2;
    QTest::newRow("1 off pair") << QJsonValue(1) << 1;
    QTest::newRow("0 repeat-off") << QJsonValue(0) << 0;
    // A non-numeric repeat_state counts as mode 0, repeat-off.
    QTest::newRow("x repeat-off") << QJsonValue("x") << 0;
}

void TestSpotifyModes::repeatPushesChooseThePair()
{
    QFETCH(QJsonValue, mode);
    QFETCH(int, pair);
    SpotifyHarness h;
    WidgetIconPluginSpotifyRepeat face;
    QVERIFY(h.makeUsable(&face));
    // Start from another pair, so that every row switches.
    const int start = pair == 2 ? 1 : 2;
    h.playing(QJsonObject { { "repeat_state", start }, { "device", QJsonObject { { "id", "dev0" } } } });
    QTRY_COMPARE(face.shownPair(), start);
    h.playing(QJsonObject { { "repeat_state", mode }, { "device", QJsonObject { { "id", "dev0" } } } });
    QTRY_COMPARE(face.shownPair(), pair);
}

void TestSpotifyModes::repeatReportIsDelayedAndReArmed()
{
    SpotifyHarness h;
    WidgetIconPluginSpotifyRepeat::setUsageDelayForTests(300);
    auto face = std::make_unique<WidgetIconPluginSpotifyRepeat>();
    face->SetDelegateGAPtr(DelegateGoogleAnalytics::getInstance());
    QVERIFY(h.makeUsable(face.get()));
    // Three presses 100 ms apart (a third of the delay, as 1 s is of 3 s).
    QElapsedTimer clock;
    for (int i = 0; i < 3; ++i) {
        face->exeAction();
        // The clock restarts after each press, so the elapsed time is measured from the last
        // press.
        clock.start();
        if (i < 2)
            QTest::qWait(100);
    }
    QTRY_COMPARE_WITH_TIMEOUT(executed().size(), 1, 2000);
    const qint64 after = clock.elapsed();
    // A report between 300 and 700 ms after the last press shows the delay was re-armed by each
    // press rather than counted from the first.
    QVERIFY2(after >= 300 && after <= 700, qPrintable(QString::number(after)));
    // One report, of the last press: 0 -> 2 -> 1 -> 0.
    QCOMPARE(executed()[0].label, QString("PluginSpotifyRepeatOff"));
    // The face started at mode 0 with no push, so the third press asked for 0 from 1, and the
    // value 1 is the mode turned away from.
    QCOMPARE(executed()[0].value, 1u);
    // None after destruction.
    face->exeAction();
    // Destroying the face with a report pending; the 500 ms wait is longer than the 300 ms delay,
    // so any report still due would have arrived.
    face.reset();
    QTest::qWait(500);
    QCOMPARE(executed().size(), 1);
    WidgetIconPluginSpotifyRepeat::setUsageDelayForTests(WidgetIconPluginSpotifyRepeat::kUsageDelayMs);
}

void TestSpotifyModes::repeatPageThreeSides()
{
    m_h = std::make_unique<SpotifyHarness>();
    QDir().mkpath(IconFolder::path());
    ButtonFixture f;
    QVERIFY(f.create(PluginSpotifyRepeat::kCategory, "rp"));
    auto *page = qobject_cast<WidgetPropertyPluginSpotifyRepeat *>(f.page("rp"));
    QVERIFY(page);
    QCOMPARE(page->findChild<QPushButton *>("repeatOffTabClickArea")->toolTip(), QString("LAB_TIP_PEPEAT_OFF"));
    QTest::mouseClick(page->findChild<QPushButton *>("repeatOffTabClickArea"), Qt::LeftButton);
    // With the repeat-off tab chosen, only the repeat-off preview is visible.
    QVERIFY(page->findChild<QLabel *>("imgPluginImage")->isHidden());
    QVERIFY(page->findChild<QLabel *>("imgPluginImageOff")->isHidden());
    QVERIFY(!page->findChild<QLabel *>("imgPluginImageRepeatOff")->isHidden());
    QSignalSpy repeatOff(page, &WidgetPropertyPluginSpotifyRepeat::imageRepeatOffDidChange);
    QImage picture(150, 108, QImage::Format_ARGB32);
    picture.fill(Qt::cyan);
    const QString chosen = m_h->dir.filePath("roff.png");
    picture.save(chosen);
    ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &) { return QStringList { chosen }; });
    ModalRunner::ScopedDialogAnswerer builder(
        [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton); });
    QTest::mouseClick(page->findChild<QPushButton *>("btnPluginImageEdit"), Qt::LeftButton);
    QCOMPARE(repeatOff.size(), 1);
    const QString built = repeatOff.at(0).at(0).toString();
    QCOMPARE(reports("ChangeWidgetPicture").last().action, QString("PluginSpotifyRepeatOff"));
    const QJsonObject payload = f.sent.last().value("event").toObject().value("payload").toObject();
    // QJsonObject::keys returns the keys sorted, so the list is in alphabetical order, not the
    // order the payload was built in.
    QCOMPARE(payload.keys(),
        QStringList({ "ImageOffFilename", "ImageOnFilename", "ImageRepeatOffFilename", "LedSwitch", "TitleTextOff",
            "TitleTextOn", "TitleTextRepeatOff" }));
    QCOMPARE(payload.value("ImageRepeatOffFilename").toString(), built);
    QCOMPARE(payload.value("TitleTextRepeatOff").toString(), QString("Repeat Off"));
    QJsonObject reply;
    // Deleting the instance should record its images under its context in
    // QrvMixerHelper::maybeUnlessImages.
    f.host.deletePluginInstance("rp", reply);
    QTRY_VERIFY(QrvMixerHelper::maybeUnlessImages.contains("rp"));
    // Three entries: the on and off entries empty, and the built repeat-off file third.
    QCOMPARE(QrvMixerHelper::maybeUnlessImages.value("rp"), QStringList({ QString(), QString(), built }));
}

void TestSpotifyModes::repeatDefaultPictureSizes()
{
    // The built-in repeat-on picture is 150 by 105 with 6 frames.
    QImageReader reader(":/images/mainpage_btn_spotify_repeat_on.gif");
    QCOMPARE(reader.size(), QSize(150, 105));
    QCOMPARE(reader.imageCount(), 6);
    m_h = std::make_unique<SpotifyHarness>();
    ButtonFixture f;
    QVERIFY(f.create(PluginSpotifyRepeat::kCategory, "sizes"));
    auto *face = qobject_cast<SpotifyKeyFace *>(f.face("sizes"));
    QCOMPARE(face->onAnimation()->scaledSize(), QSize(150, 105));
    auto *page = qobject_cast<SpotifyPropertyPage *>(f.page("sizes"));
    // The page shows the on animation at half size: 150 / 2 = 75 and 105 / 2 = 52.5, shown as 52.
    QCOMPARE(page->onAnimation()->scaledSize(), QSize(75, 52));
    // The face's off animation is 150 by 108, not the 150 by 105 of its on animation.
    QCOMPARE(face->offAnimation()->scaledSize(), QSize(150, 108));
}

// Generates a main that creates the application object and runs every private slot of
// TestSpotifyModes.
QTEST_MAIN(TestSpotifyModes)
#include "tst_spotifymodes.moc"
