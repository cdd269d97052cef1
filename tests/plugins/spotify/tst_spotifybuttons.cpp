/*
 * Exercises the Spotify next and previous property pages and the plug-ins that own them, using
 * ButtonFixture to create plug-ins, reach their pages and read the envelopes they send. One
 * SpotifyHarness is built in initTestCase and lives for the whole run, so every slot shares its
 * settings folder, stored premium account and hub. init clears recorded analytics so each slot's
 * report counts start at zero. Table-driven slots feed state sequences or picture sizes to a fresh
 * page and compare warnings, sizes and previews, and other slots check the record written when a
 * plug-in is deleted.
 */
#include "../ButtonConformance.h"
#include "SpotifyHarness.h"

#include "plugins/Spotify/PluginSpotifyNext.h"
#include "plugins/Spotify/PluginSpotifyPrevious.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyNext.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyPrevious.h"
#include "profiles/QrvMixerHelper.h"
#include "ui/IconFolder.h"
#include "ui/ModalRunner.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>

namespace {
// Minimal settings for showWidgetUi: the uuid, both titles "Next" and the resource picture for
// both states; slots copy it and override single keys.
QJsonObject display(const QString &id)
{
    return QJsonObject { { "uuid", id }, { "titleOn", "Next" }, { "titleOff", "Next" },
        { "ImageOnFilename", ":/images/mainpage_btn_spotify_next.png" },
        { "ImageOffFilename", ":/images/mainpage_btn_spotify_next.png" } };
}
} // namespace

// The Spotify plug-ins and their settings page (the pattern's shared checks are in the
// conformance suite).
class TestSpotifyButtons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void warningTable_data();
    void warningTable();
    void titleEditsEmitPerKeystrokeFillingNothing();
    void imageEditThroughTheSeams();
    void previewTable_data();
    void previewTable();
    void destructionRecordUnderTheRealId();
    void sameStateReachesThePageOnce();
    void storedLightSwitchIsNotRead();
    void grabThePage();

private:
    std::unique_ptr<SpotifyHarness> m_harness;
};

void TestSpotifyButtons::initTestCase()
{
    // Without recording on, reports() and the tracking data stay empty.
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
    // The deletion checks below wait for their record with QTRY, so this delay must pass within
    // that timeout.
    ButtonPlugin::setCreateReportDelayForTests(40);
    m_harness = std::make_unique<SpotifyHarness>();
    // The picture builder writes under this folder; imageEditThroughTheSeams checks that the
    // emitted path starts with it.
    QDir().mkpath(IconFolder::path());
}

void TestSpotifyButtons::init()
{
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
}

// Each row builds a fresh page, applies the states in order, then optionally the zero-device flag,
// and checks the warning text, its size and whether the go-to-login button shows.
void TestSpotifyButtons::warningTable_data()
{
    QTest::addColumn<bool>("previous"); // the previous-track page, else next
    QTest::addColumn<QList<int>>("states"); // SpotifyStateChanged calls, in order
    QTest::addColumn<int>("zeroDevice"); // then setWarningZeroDevice: -1 none, 0 false, 1 true
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("gotoShown");
    QTest::newRow("premium needed") << false << QList<int> { 3 } << -1 << "LAB_SP_PREMIUM" << QSize(316, 22) << true;
    QTest::newRow("signed out") << false << QList<int> { 2 } << -1 << "LAB_SP_LOGIN_FIRST" << QSize(316, 22) << true;
    // A fresh page keeps its initial 318 x 22 on state 1; once a warning has been shown, state 1
    // clears it but the size stays 316 x 22.
    QTest::newRow("1 first changes nothing") << false << QList<int> { 1 } << -1 << "" << QSize(318, 22) << false;
    QTest::newRow("back to 1 clears") << false << QList<int> { 2, 1 } << -1 << "" << QSize(316, 22) << false;
    // -1 is neither a warning state nor 1, so the sign-in warning stays.
    QTest::newRow("-1 keeps the last") << false << QList<int> { 2, -1 } << -1 << "LAB_SP_LOGIN_FIRST" << QSize(316, 22)
                                       << true;
    // The no-device warning is 344 wide on both pages but 27 high on the next-track page and 22 on
    // the previous one, and never shows the go-to-login button.
    QTest::newRow("no device, next") << false << QList<int> { 1 } << 1 << "LAB_SP_SELECT_DEVICE" << QSize(344, 27)
                                     << false;
    QTest::newRow("no device, previous") << true << QList<int> { 1 } << 1 << "LAB_SP_SELECT_DEVICE" << QSize(344, 22)
                                         << false;
    QTest::newRow("device found") << false << QList<int> { 1 } << 0 << "" << QSize(316, 22) << false;
    // Clearing the no-device flag leaves a sign-in warning in place.
    QTest::newRow("device found while signed out")
        << false << QList<int> { 2 } << 0 << "LAB_SP_LOGIN_FIRST" << QSize(316, 22) << true;
}

void TestSpotifyButtons::warningTable()
{
    QFETCH(bool, previous);
    QFETCH(QList<int>, states);
    QFETCH(int, zeroDevice);
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QFETCH(bool, gotoShown);
    // Held through the shared base so both page types take the same calls.
    std::unique_ptr<SpotifyPropertyPage> page;
    if (previous)
        page = std::make_unique<WidgetPropertyPluginSpotifyPrevious>("p");
    else
        page = std::make_unique<WidgetPropertyPluginSpotifyNext>("p");
    for (int state : states)
        page->SpotifyStateChanged(state);
    if (zeroDevice >= 0)
        page->setWarningZeroDevice(zeroDevice == 1);
    QCOMPARE(page->warningText(), text);
    QCOMPARE(page->warningSize(), size);
    QCOMPARE(page->isGotoLoginVisible(), gotoShown);
}

// Filling from settings sets the edit without emitting titleDidChange; each typed character then
// emits once with the whole text so far, so "Go!" gives three signals, and the preview label
// follows.
void TestSpotifyButtons::titleEditsEmitPerKeystrokeFillingNothing()
{
    WidgetPropertyPluginSpotifyNext page("p");
    QSignalSpy titles(&page, &SpotifyPropertyPage::titleDidChange);
    QJsonObject filled = display("p");
    filled.insert("titleOn", "Filled");
    page.showWidgetUi(filled);
    auto *edit = page.findChild<QLineEdit *>("txtEditPluginTitle");
    QCOMPARE(edit->text(), QString("Filled"));
    QVERIFY(titles.isEmpty());
    edit->clear();
    QTest::keyClicks(edit, "Go!");
    QCOMPARE(titles.size(), 3);
    QCOMPARE(titles.last().at(0).toString(), QString("Go!"));
    QCOMPARE(page.findChild<QLabel *>("lblPluginImageText")->text(), QString("Go!"));
    // The tabs are hidden on the transport pages.
    QVERIFY(page.findChild<QPushButton *>("onTabClickArea")->isHidden());
    // The light switch is hidden too, so its value cannot change from this page.
    QVERIFY(page.findChild<QWidget *>("ckbLedSwitch")->isHidden());
}

// ModalRunner answerers stand in for the file chooser and the picture builder while in scope. A
// cancelled chooser, or a file with a rejected builder, emits and reports nothing; an accepted
// build emits one path under the icon folder, reports one ChangeWidgetPicture and saves the path
// through the envelope.
void TestSpotifyButtons::imageEditThroughTheSeams()
{
    ButtonFixture f;
    QVERIFY(f.create(PluginSpotifyNext::kCategory, "img"));
    auto *page = qobject_cast<SpotifyPropertyPage *>(f.page("img"));
    QVERIFY(page);
    QSignalSpy images(page, &SpotifyPropertyPage::imageDidChange);
    QImage picture(300, 300, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    const QString chosen = m_harness->dir.filePath("picked.png");
    picture.save(chosen);
    auto *edit = page->findChild<QPushButton *>("btnPluginImageEdit");

    {
        // The chooser cancelled, then the builder cancelled: nothing changes.
        ModalRunner::ScopedFileAnswerer none([](const ModalRunner::FileRequest &) { return QStringList(); });
        QTest::mouseClick(edit, Qt::LeftButton);
    }
    {
        ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &) { return QStringList { chosen }; });
        ModalRunner::ScopedDialogAnswerer builder([](QDialog *d) { d->reject(); });
        QTest::mouseClick(edit, Qt::LeftButton);
    }
    QVERIFY(images.isEmpty());
    QVERIFY(reports("ChangeWidgetPicture").isEmpty());

    // These answerers last to the end of the slot, so the second click also picks the same file
    // and accepts the builder.
    ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &) { return QStringList { chosen }; });
    ModalRunner::ScopedDialogAnswerer builder(
        [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton); });
    QTest::mouseClick(edit, Qt::LeftButton);
    QCOMPARE(images.size(), 1);
    const QString first = images.last().at(0).toString();
    QVERIFY(first.startsWith(IconFolder::path() + "/"));
    const auto changed = reports("ChangeWidgetPicture");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0].action, QString("PluginSpotifyNext"));
    QCOMPARE(changed[0].label, QString("PNG"));
    QCOMPARE(changed[0].value, 0u);
    // The face saved the new picture through the envelope.
    QCOMPARE(
        f.sent.last().value("event").toObject().value("payload").toObject().value("ImageOnFilename").toString(), first);

    // A second build keeps the first file: a copied button or another profile may use it.
    QTest::mouseClick(edit, Qt::LeftButton);
    QCOMPARE(images.size(), 2);
    const QString second = images.last().at(0).toString();
    QVERIFY(second != first);
    QVERIFY(QFile::exists(first));
    QJsonObject reply;
    // The record appears under "img" after the deletion, hence QTRY: the current picture, an empty
    // entry, then the earlier build.
    f.host.deletePluginInstance("img", reply);
    QTRY_VERIFY(QrvMixerHelper::maybeUnlessImages.contains("img"));
    QCOMPARE(QrvMixerHelper::maybeUnlessImages.value("img"), QStringList({ second, QString(), first }));
}

// The preview is 75 x 54. GIFs fit inside it keeping their ratio: 150 x 100 scales by 0.5 to 75 x
// 50, 100 x 150 by 0.36 to 36 x 54. Stills fill it. Only a lowercase "gif" extension makes an
// animation.
void TestSpotifyButtons::previewTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("wide gif") << "gif" << QSize(150, 100) << QSize(75, 50);
    QTest::newRow("tall gif") << "gif" << QSize(100, 150) << QSize(36, 54);
    QTest::newRow("exact gif") << "gif" << QSize(150, 108) << QSize(75, 54);
    QTest::newRow("wide still") << "png" << QSize(300, 100) << QSize(75, 54);
    QTest::newRow("capital GIF is still") << "GIF" << QSize(150, 100) << QSize(75, 54);
}

void TestSpotifyButtons::previewTable()
{
    QFETCH(QString, kind);
    QFETCH(QSize, source);
    QFETCH(QSize, shown);
    WidgetPropertyPluginSpotifyNext page("p");
    QString path;
    if (kind == "png") {
        // Left third red, middle green, right third blue: covering 75 x 54 (162 x 54) shows
        // only green, both sides cropped.
        QImage still(source, QImage::Format_ARGB32);
        for (int x = 0; x < source.width(); ++x)
            for (int y = 0; y < source.height(); ++y)
                still.setPixel(x, y, x < 100 ? qRgb(255, 0, 0) : x < 200 ? qRgb(0, 255, 0) : qRgb(0, 0, 255));
        path = m_harness->dir.filePath("wide.png");
        still.save(path);
    } else {
        path = m_harness->gif(QString("preview.%1").arg(kind), source);
    }
    QJsonObject s = display("p");
    s.insert("ImageOnFilename", path);
    page.showWidgetUi(s);
    auto *preview = page.findChild<QLabel *>("imgPluginImage");
    if (kind == "gif") {
        QVERIFY(page.onAnimation());
        QCOMPARE(page.onAnimation()->scaledSize(), shown);
        // QTRY lets a replaced movie disappear on a later pass of the event loop before exactly
        // one is counted.
        page.showWidgetUi(s); // showing settings again keeps one animation
        QTRY_COMPARE(page.findChildren<QMovie *>().size(), 1);
    } else {
        QVERIFY(!page.onAnimation());
        const QImage image = preview->pixmap(Qt::ReturnByValue).toImage();
        QCOMPARE(image.size(), shown);
        if (kind == "png") {
            // Scaled to 162 x 54 and cut 43 px each side: source columns 80 to 219 show.
            QCOMPARE(QColor(image.pixel(37, 0)), QColor(0, 255, 0));
            // Column 0 maps back to about source column 80, still red; column 74 to about 219,
            // blue.
            QCOMPARE(QColor(image.pixel(0, 53)), QColor(255, 0, 0));
            QCOMPARE(QColor(image.pixel(74, 53)), QColor(0, 0, 255));
        }
    }
}

// A previous-track plug-in without pictures records two empty entries under its own id once
// deleted, and nothing under an empty id.
void TestSpotifyButtons::destructionRecordUnderTheRealId()
{
    ButtonFixture f;
    QVERIFY(f.create(PluginSpotifyPrevious::kCategory, "real-id"));
    QJsonObject reply;
    f.host.deletePluginInstance("real-id", reply);
    QTRY_VERIFY(QrvMixerHelper::maybeUnlessImages.contains("real-id"));
    QCOMPARE(QrvMixerHelper::maybeUnlessImages.value("real-id"), QStringList({ QString(), QString() }));
    QVERIFY(!QrvMixerHelper::maybeUnlessImages.contains(QString()));
}

// The plug-in passes a connect state to its page only when it differs from the state it last saw,
// so after the page is cleared directly a repeated 2 leaves it empty. Usability follows the
// plug-in's own state: false for 2, true for 1.
void TestSpotifyButtons::sameStateReachesThePageOnce()
{
    PluginSpotifyNext plugin;
    QVERIFY(plugin.init("s"));
    plugin.setIsConnectState(2);
    QCOMPARE(plugin.page()->warningText(), QString("LAB_SP_LOGIN_FIRST"));
    plugin.page()->SpotifyStateChanged(1); // the page cleared by someone else
    plugin.setIsConnectState(2); // the same state again does not reach the page
    QCOMPARE(plugin.page()->warningText(), QString());
    QVERIFY(!plugin.isUsable());
    plugin.setIsConnectState(1);
    QVERIFY(plugin.isUsable());
}

// The stored LedSwitch true is not loaded: the save after one keystroke carries false.
void TestSpotifyButtons::storedLightSwitchIsNotRead()
{
    ButtonFixture f;
    const QJsonObject stored { { "TitleTextOn", "Stored" }, { "LedSwitch", true } };
    QVERIFY(f.create(PluginSpotifyNext::kCategory, "led", &stored));
    auto *edit = f.page("led")->findChild<QLineEdit *>("txtEditPluginTitle");
    QCOMPARE(edit->text(), QString("Stored"));
    QTest::keyClicks(edit, "!");
    const QJsonObject payload = f.sent.last().value("event").toObject().value("payload").toObject();
    QCOMPARE(payload.value("LedSwitch"), QJsonValue(false));
    QCOMPARE(payload.value("TitleTextOff").toString(), QString("Next")); // the default kept
}

// State 2 puts the sign-in warning on the page before the grab. Setting the environment variable
// saves the grab for inspection.
void TestSpotifyButtons::grabThePage()
{
    WidgetPropertyPluginSpotifyNext page("p");
    QJsonObject s = display("p");
    page.showWidgetUi(s);
    page.SpotifyStateChanged(2);
    const QImage grab = page.grab().toImage();
    QCOMPARE(grab.size(), QSize(970, 228));
    if (qEnvironmentVariableIsSet("ORVEL_SAVE_GRABS"))
        grab.save("/tmp/spotify_page.png");
    // The preview panel stands out from the page's background.
    QCOMPARE(QColor(grab.pixel(5, 5)), QColor(40, 40, 40));
    QCOMPARE(QColor(grab.pixel(40, 190)), QColor(0x1e, 0x1e, 0x1e));
}

// QTEST_MAIN supplies the application object the widgets need; the .moc include serves the
// Q_OBJECT class declared in this file.
QTEST_MAIN(TestSpotifyButtons)
#include "tst_spotifybuttons.moc"
