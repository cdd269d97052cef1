/*
 * Tests the mixer mute button: the rule that turns a hub answer into a muted or unmuted face, the
 * update command a press builds, how stored flags load into the page, saving and querying after
 * page changes, choosing a picture through the modal seams, and the helper that fits every face's
 * picture to a 150 x 108 canvas. mix() and operator+ build hub answers as arrays of mixer objects,
 * each holding channel objects. ButtonFixture creates instances by category and id and collects
 * what they send and forward. initTestCase must run first, because the plugins read the settings
 * paths and tracking switch it sets.
 */
#include "ButtonConformance.h"

#include "plugins/QrvMixer/PluginMixerEqualizer.h"
#include "plugins/QrvMixer/PluginMixerMute.h"
#include "plugins/QrvMixer/WidgetPluginMixerMute.h"
#include "plugins/base/ButtonSettingsPage.h"
#include "plugins/base/ScaleImageToFill.h"
#include "profiles/QrvMixerHelper.h"
#include "settings/SettingsPathProvider.h"
#include "ui/IconFolder.h"
#include "ui/ModalRunner.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using Cells = QList<QPair<int, int>>;

namespace {
// Returns a one-element array holding a mixer object with one channel per entry of muted; category
// is the index and type comes from types, or from the six default names when types is empty. For
// example, mix(0, kMicOnly) gives mixer 0 with mic muted and line_in, console, system, game and
// chat open.
QJsonArray mix(int mixer, const QList<bool> &muted, const QStringList &types = {})
{
    const QStringList names
        = types.isEmpty() ? QStringList { "mic", "line_in", "console", "system", "game", "chat" } : types;
    QJsonArray channels;
    for (int i = 0; i < muted.size(); ++i)
        channels.append(QJsonObject { { "type", names.value(i) }, { "category", i }, { "muted", muted[i] } });
    return QJsonArray { QJsonObject { { "mixer", mixer }, { "channels", channels } } };
}

// Takes a by value and appends b's entries to that copy, so rows can write mix(0, …) + mix(1, …)
// for a two-mixer answer.
QJsonArray operator+(QJsonArray a, const QJsonArray &b)
{
    for (const QJsonValue &v : b)
        a.append(v);
    return a;
}

// Six-entry patterns, one flag per default type in the order mic, line_in, console, system, game,
// chat.
const QList<bool> kAll { true, true, true, true, true, true };
const QList<bool> kNone { false, false, false, false, false, false };
const QList<bool> kMicOnly { true, false, false, false, false, false };
} // namespace

// The mute button's own rules, its page and the picture fitting every face uses.
class TestMixerMute : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void scaleImageToFillTable_data();
    void scaleImageToFillTable();
    void onlyLowerCaseGifPlays();
    void isMuteRule_data();
    void isMuteRule();
    void updateCommandNamesTheChosenChannels();
    void storedFlagsDefaultToTrue();
    void pageChangesSaveAndQuery();
    void pictureChoiceThroughTheSeam();
    void pageKeepsItsBackgroundWhenRenamed();
    void equaliserPlaceholder();
    void widgetsDeletedWithTheirWindowFirst();

private:
    // Holds the settings and data folders for every test in this case; QTemporaryDir removes it
    // when the test object goes.
    QTemporaryDir m_dir;
};

void TestMixerMute::initTestCase()
{
    // The settings paths are set once, before any test creates a plugin, so everything the plugins
    // store lands under m_dir.
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    QDir().mkpath(m_dir.filePath("settings"));
    // Tracking is recorded so later tests can read the reported events through reports().
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
}

void TestMixerMute::scaleImageToFillTable_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QRect>("drawn"); // where the source's corners land on the 150 x 108 canvas
    // The scale is the larger of 150/300 and 108/300, which is 0.5, so the picture becomes 150 x
    // 150 and is centred at y = (108 - 150) / 2 = -21.
    QTest::newRow("300x300 covers, cut top and bottom") << QSize(300, 300) << QRect(0, -21, 150, 150);
    // Both sides are already smaller than the canvas, so the picture keeps its size and is centred
    // at ((150 - 100) / 2, (108 - 50) / 2) = (25, 29).
    QTest::newRow("100x50 never enlarged") << QSize(100, 50) << QRect(25, 29, 100, 50);
    QTest::newRow("150x108 as it is") << QSize(150, 108) << QRect(0, 0, 150, 108);
    // The height ratio 108/20 = 5.4 beats 150/151, so the width becomes 815 and x = (150 - 815) /
    // 2 = -332.5, which is truncated to -332.
    QTest::newRow("151x20 expands, offset truncated") << QSize(151, 20) << QRect(-332, 0, 815, 108);
}

void TestMixerMute::scaleImageToFillTable()
{
    QFETCH(QSize, source);
    QFETCH(QRect, drawn);
    QImage picture(source, QImage::Format_ARGB32);
    picture.fill(QColor(200, 40, 40));
    const QImage fitted = scaleImageToFill(picture, QSize(150, 108));
    QCOMPARE(fitted.size(), QSize(150, 108));
    for (int y = 0; y < 108; y += 1)
        for (int x = 0; x < 150; x += 1) {
            // Pixels on the drawn rectangle's one-pixel edge are neither inside nor outside and
            // are not checked, because scaling can leave them partly covered.
            const bool inside = drawn.adjusted(1, 1, -1, -1).contains(x, y);
            const bool outside = !drawn.adjusted(-1, -1, 1, 1).contains(x, y);
            if (inside)
                QVERIFY2(qAlpha(fitted.pixel(x, y)) == 255, qPrintable(QString("%1,%2").arg(x).arg(y)));
            else if (outside)
                QVERIFY2(qAlpha(fitted.pixel(x, y)) == 0, qPrintable(QString("%1,%2").arg(x).arg(y)));
        }
    // A null source gives a null result rather than an empty canvas.
    QVERIFY(scaleImageToFill(QImage(), QSize(150, 108)).isNull());
}

void TestMixerMute::onlyLowerCaseGifPlays()
{
    // A resource ending in lower-case ".gif" is shown as a running movie on lblImage.
    ButtonKeyFace face("Face");
    face.setImage(":/images/mainpage_btn_kd_mute_off.gif");
    QVERIFY(face.findChild<QLabel *>("lblImage")->movie());
    QCOMPARE(face.movie()->state(), QMovie::Running);
    // The same bytes with an upper-case ".GIF" extension are shown as a still pixmap, with no
    // movie set.
    const QString upper = m_dir.filePath("still.GIF");
    QVERIFY(QFile::copy(":/images/mainpage_btn_kd_mute_off.gif", upper));
    face.setImage(upper);
    QVERIFY(!face.findChild<QLabel *>("lblImage")->movie());
    QVERIFY(!face.findChild<QLabel *>("lblImage")->pixmap(Qt::ReturnByValue).isNull());
}

void TestMixerMute::isMuteRule_data()
{
    QTest::addColumn<bool>("muteAll");
    QTest::addColumn<Cells>("checked"); // (mix, channel) left checked when by selection
    QTest::addColumn<int>("mode");
    QTest::addColumn<QJsonArray>("mixers");
    QTest::addColumn<bool>("expected");
    // Mode 0 looks only at mix 0 and mode 1 at mixes 0 and 1. With mute all, every one of a
    // counted mix's six channels must be muted. With a selection, only the checked cells must be
    // muted, so an empty selection counts as muted.
    const Cells none;
    QTest::newRow("all, single: creator muted is enough") << true << none << 0 << mix(0, kAll) + mix(1, kNone) << true;
    QTest::newRow("all, single: one creator channel open")
        << true << none << 0 << mix(0, { true, true, true, true, true, false }) << false;
    QTest::newRow("all, dual: audience open") << true << none << 1 << mix(0, kAll) + mix(1, kMicOnly) << false;
    QTest::newRow("all, dual: all twelve") << true << none << 1 << mix(0, kAll) + mix(1, kAll) << true;
    QTest::newRow("selection: creator mic only") << false << Cells { { 0, 0 } } << 0 << mix(0, kMicOnly) << true;
    QTest::newRow("selection: creator mic open")
        << false << Cells { { 0, 0 } } << 0 << mix(0, { false, true, true, true, true, true }) << false;
    QTest::newRow("selection: nothing chosen is on") << false << none << 1 << mix(0, kNone) + mix(1, kNone) << true;
    // A mix the answer does not report is not muted: before the mixer profile is known the
    // hub answers with no mix at all, and the face must not show muted channels then.
    QTest::newRow("empty list is off") << true << none << 0 << QJsonArray() << false;
    // In dual mode, an answer that reports only mix 0 is off even when all of mix 0 is muted.
    QTest::newRow("dual: audience not reported") << true << none << 1 << mix(0, kAll) << false;
    // In mix 0, a channel typed "mic_in" is not one of the known types, so it counts as open.
    QTest::newRow("mic_in is not a known type")
        << true << none << 0 << mix(0, kAll, { "mic_in", "line_in", "console", "system", "game", "chat" }) << false;
    QTest::newRow("a channel missing counts as open")
        << true << none << 0 << mix(0, { true, true, true, true, true }) << false;
    QTest::newRow("null mixer entries are skipped")
        << true << none << 0
        << QJsonArray { QJsonObject { { "mixer", QJsonValue::Null }, { "channels", QJsonArray() } } } << false;
    QTest::newRow("other mix numbers are ignored") << true << none << 0 << mix(2, kNone) << false;
}

void TestMixerMute::isMuteRule()
{
    QFETCH(bool, muteAll);
    QFETCH(Cells, checked);
    QFETCH(int, mode);
    QFETCH(QJsonArray, mixers);
    QFETCH(bool, expected);
    PluginMixerMute plugin;
    QVERIFY(plugin.init("m"));
    auto *page = qobject_cast<WidgetPluginMixerMute *>(plugin.propertyWidget());
    page->setMuteAllChecked(muteAll);
    // All twelve boxes are set explicitly because the page starts with every flag true, so cells
    // not listed in checked end up unchecked.
    if (!muteAll)
        for (int m = 0; m < 2; ++m)
            for (int c = 0; c < 6; ++c)
                page->setChecked(m, c, checked.contains({ m, c }));
    QCOMPARE(plugin.isMute(mode, mixers), expected);
}

// The six clicks clear those boxes, which start checked, so the creators' mic and the audience's
// mic, console, system, game and chat remain chosen.
void TestMixerMute::updateCommandNamesTheChosenChannels()
{
    ButtonFixture f;
    QVERIFY(f.create(PluginMixerMute::kCategory, "m"));
    auto *page = qobject_cast<WidgetPluginMixerMute *>(f.page("m"));
    QTest::mouseClick(page->findChild<QRadioButton *>("rbMuteSelect"), Qt::LeftButton);
    for (const char *name : { "cbCreatorsLineIn", "cbCreatorsConsole", "cbCreatorsSystem", "cbCreatorsGame",
             "cbCreatorsChat", "cbAudienceLineIn" })
        QTest::mouseClick(page->findChild<QCheckBox *>(name), Qt::LeftButton, {}, QPoint(5, 11));
    // A page change forwards a mixer query. Clearing afterwards keeps that query out of the update
    // search below.
    QTRY_VERIFY(f.forwardedTasks().contains("remote.command.query.mixer.mute"));
    f.forwarded.clear();
    f.event("m", "qrv.kd.plugin.event.app.triggered");
    QTRY_VERIFY(f.forwardedTasks().contains("remote.command.update.mixer.mute"));
    // Other frames (a late query) may follow the update on a busy machine.
    QJsonObject update;
    // The last update frame wins, and any frames that follow it are skipped by the task test.
    for (const QJsonObject &frame : qAsConst(f.forwarded))
        if (frame.value("task").toString() == "remote.command.update.mixer.mute")
            update = frame;
    QCOMPARE(update.value("muted").toBool(), true); // the face is off: the press mutes
    const QJsonArray mixers = update.value("mixers").toArray();
    QCOMPARE(mixers.size(), 2);
    QCOMPARE(mixers[0].toObject().value("mixer").toInt(), 0);
    const QJsonArray creators = mixers[0].toObject().value("channels").toArray();
    const QJsonArray audience = mixers[1].toObject().value("channels").toArray();
    QCOMPARE(creators[0].toObject(), QJsonObject({ { "type", "mic" }, { "category", 0 }, { "muted", true } }));
    QCOMPARE(creators[1].toObject().value("muted").toBool(), false);
    // The audience mix names its first channel "mic_in", unlike the creators' "mic".
    QCOMPARE(audience[0].toObject(), QJsonObject({ { "type", "mic_in" }, { "category", 0 }, { "muted", true } }));
    QCOMPARE(audience[1].toObject().value("muted").toBool(), false);
    // Index 5 is chat, which stayed checked.
    QCOMPARE(audience[5].toObject().value("muted").toBool(), true);
}

void TestMixerMute::storedFlagsDefaultToTrue()
{
    ButtonFixture f;
    // A stored flag counts as false only when it is the JSON value false. The text "no" and a
    // missing key both read as true.
    const QJsonObject stored { { "offTitle", "Quiet" }, { "muteAll", false }, { "creatorsMic", false },
        { "creatorsGame", "no" }, { "audienceChat", false } };
    QVERIFY(f.create(PluginMixerMute::kCategory, "m", &stored));
    auto *page = qobject_cast<WidgetPluginMixerMute *>(f.page("m"));
    QVERIFY(!page->isMuteAll());
    // With mute all off, the per-channel boxes are enabled.
    QVERIFY(page->findChild<QCheckBox *>("cbCreatorsMic")->isEnabled());
    QVERIFY(!page->isCheckedCreatorsMic());
    QVERIFY(page->isCheckedCreatorsGame()); // a text is no flag: true
    QVERIFY(page->isCheckedCreatorsLineIn()); // missing: true
    QVERIFY(!page->isCheckedAudienceChat());
    QCOMPARE(page->offTitle(), QString("Quiet"));
    QCOMPARE(f.face("m")->title(), QString("Mute")); // the face waits for the hub
    // Loading stored settings sends nothing back.
    QVERIFY(f.sent.isEmpty());
}

void TestMixerMute::pageChangesSaveAndQuery()
{
    ButtonFixture f;
    QVERIFY(f.create(PluginMixerMute::kCategory, "m"));
    // Creating the instance forwards exactly one mixer query.
    QTRY_COMPARE(f.forwardedTasks().count("remote.command.query.mixer.mute"), 1);
    auto *page = f.page("m");
    QTest::mouseClick(page->findChild<QRadioButton *>("rbMuteSelect"), Qt::LeftButton);
    QTest::mouseClick(page->findChild<QCheckBox *>("cbAudienceGame"), Qt::LeftButton, {}, QPoint(5, 11));
    // Each of the two clicks sends one save, and the last save carries both changes.
    QCOMPARE(f.sent.size(), 2);
    const QJsonObject payload = f.sent.last().value("event").toObject().value("payload").toObject();
    QCOMPARE(payload.value("muteAll").toBool(), false);
    QCOMPARE(payload.value("audienceGame").toBool(), false);
    // Each save is followed by a query, so the two clicks bring the count from 1 to 3.
    QTRY_COMPARE(f.forwardedTasks().count("remote.command.query.mixer.mute"), 3);
    const auto actions = reports("SettingMuteAction");
    QVERIFY(!actions.isEmpty());
    QCOMPARE(actions.last().label, QString("MuteBySelection"));
}

void TestMixerMute::pictureChoiceThroughTheSeam()
{
    ButtonFixture f;
    // An existing off picture is stored in the icon folder so that the test can check it outlives
    // the replacement.
    const QString old = IconFolder::path() + "/old.png";
    QDir().mkpath(IconFolder::path());
    QImage(150, 108, QImage::Format_ARGB32).save(old);
    const QJsonObject stored { { "offImagePath", old } };
    QVERIFY(f.create(PluginMixerMute::kCategory, "m", &stored));
    QImage picture(300, 300, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    const QString chosen = m_dir.filePath("picked.png");
    picture.save(chosen);
    // Earlier reports are cleared so that only the picture edit's report is counted below.
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();

    // The file answerer returns the 300 x 300 picture for the open request, and the dialog
    // answerer presses OK in the picture builder, so the click on btnImageEdit completes without a
    // real modal.
    ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &) { return QStringList { chosen }; });
    ModalRunner::ScopedDialogAnswerer builder(
        [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton); });
    auto *page = qobject_cast<ButtonSettingsPage *>(f.page("m"));
    QTest::mouseClick(page->findChild<QPushButton *>("btnImageEdit"), Qt::LeftButton);

    const QString built = page->offImage();
    // The built picture is written into the icon folder, not left at the chosen path.
    QVERIFY(built.startsWith(IconFolder::path() + "/"));
    QCOMPARE(f.face("m")->imagePath(), built); // the face is off: it shows the new off picture
    QCOMPARE(
        f.sent.last().value("event").toObject().value("payload").toObject().value("offImagePath").toString(), built);
    const auto changed = reports("ChangeWidgetPicture");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0].action, QString("PluginMixerMute-Mute"));
    QCOMPARE(changed[0].label, QString("PNG"));
    // The replaced picture stays until the store's clean-up finds no profile using it.
    QVERIFY(QFile::exists(old));
    QJsonObject reply;
    // Deleting the instance records under its id the new picture, the replaced one and the default
    // on picture.
    f.host.deletePluginInstance("m", reply);
    const QStringList recorded = QrvMixerHelper::maybeUnlessImages.value("m");
    QVERIFY(recorded.contains(built));
    QVERIFY(recorded.contains(old));
    QVERIFY(recorded.contains(":/images/mainpage_btn_kd_mute_on.png"));
}

void TestMixerMute::pageKeepsItsBackgroundWhenRenamed()
{
    // The application names a page after its instance before showing it.
    ButtonSettingsPage page(QStringLiteral("WidgetPluginMixerMute"), QStringLiteral("Off"), QStringLiteral("On"));
    page.setObjectName(QStringLiteral("instance-7"));
    const QImage shot = page.grab().toImage();
    // The corner pixel is expected to keep the page's dark background after the object name
    // changes from the page's own name.
    QCOMPARE(shot.pixelColor(page.width() - 2, page.height() - 2), QColor(40, 40, 40));
}

void TestMixerMute::equaliserPlaceholder()
{
    PluginMixerEqualizer eq;
    QVERIFY(eq.init("eq"));
    QVERIFY(eq.pluginWidget() && eq.propertyWidget());
    QJsonObject reply;
    eq.eventReceived(PluginEvent::make("eq", "qrv.kd.plugin.event.key.down"), reply);
    // Key down fills the reply with two entries, key up with a fixed success text, and a trigger
    // leaves the reply empty.
    QCOMPARE(reply.size(), 2);
    reply = {};
    eq.eventReceived(PluginEvent::make("eq", "qrv.kd.plugin.event.key.up"), reply);
    QCOMPARE(reply, QJsonObject({ { "success", "test to show key up success message" } }));
    reply = {};
    eq.eventReceived(PluginEvent::make("eq", "qrv.kd.plugin.event.app.triggered"), reply);
    QCOMPARE(reply, QJsonObject());
}

void TestMixerMute::widgetsDeletedWithTheirWindowFirst()
{
    // At shutdown the main window (holding the faces and pages) may go before the host.
    auto mute = std::make_unique<PluginMixerMute>();
    auto eq = std::make_unique<PluginMixerEqualizer>();
    QVERIFY(mute->init("m") && eq->init("e"));
    auto window = std::make_unique<QWidget>();
    // Both widgets of both plugins are reparented to window, so deleting window deletes them
    // before either plugin is destroyed.
    for (KDPlugin *plugin : { static_cast<KDPlugin *>(mute.get()), static_cast<KDPlugin *>(eq.get()) }) {
        plugin->pluginWidget()->setParent(window.get());
        plugin->propertyWidget()->setParent(window.get());
    }
    window.reset();
    mute.reset();
    eq.reset();
    // After this teardown order, the mute plugin's images are still recorded under its id.
    QVERIFY(QrvMixerHelper::maybeUnlessImages.contains("m"));
}

QTEST_MAIN(TestMixerMute)
#include "tst_mixermute.moc"
