// The record and stream buttons against the fake recorder: stored settings and the creation
// report, the state table with its usage reports and lights, the key table, the light-sync
// groups, the picture edit and the face's looks.
#include "VidorraTestSupport.h"

#include "../../device/MessageLog.h"
#include "plugins/Vidorra/PluginVidorraRecord.h"
#include "plugins/Vidorra/PluginVidorraStream.h"
#include "profiles/QrvMixerHelper.h"
#include "ui/IconFolder.h"
#include "ui/ModalRunner.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace VidorraTest;

namespace {
// The recorder words of each kind, for the shared tables.
struct Words {
    // Each field is a recorder word that differs between the two kinds: the started and stopped
    // event names, the status reply's field, the start and stop request types, the message id
    // those requests carry, the surround function name, the analytics label, and the duration
    // report's category and label.
    QString started, stopped, field, start, stop, id, function, label, durationCategory, durationLabel;
};
// True gives the stream words and false the record words; tests pass !stream to get the other
// kind's words, which a button must ignore.
Words wordsOf(bool stream)
{
    if (stream)
        return { "StreamingStarted", "StreamingStopped", "streaming", "StartStreaming", "StopStreaming", "7", "STREAM",
            "Stream", "StreamTime", "StreamDuration" };
    return { "RecordingStarted", "RecordingStopped", "recording", "StartRecording", "StopRecording", "5", "RECORD",
        "Record", "RecordTime", "RecordDuration" };
}

// Either kind behind one interface.
struct AnyButton {
    // The constructor sets exactly one of record and stream; every accessor tests record first and
    // otherwise uses stream, so after reset() no accessor may be called.
    std::unique_ptr<Made<PluginVidorraRecord>> record;
    std::unique_ptr<Made<PluginVidorraStream>> stream;
    // A null payload makes a new button with default settings; a payload makes one restored from
    // those stored settings, which changes which reports it sends (see storedSettings).
    AnyButton(bool isStream, const QString &id, const QJsonObject *payload = nullptr)
    {
        if (isStream)
            stream = std::make_unique<Made<PluginVidorraStream>>(id, payload);
        else
            record = std::make_unique<Made<PluginVidorraRecord>>(id, payload);
    }
    VidorraLivePlugin *plugin() const
    {
        // The cast gives the conditional one pointer type; the stream plugin's pointer converts to
        // it implicitly.
        return record ? static_cast<VidorraLivePlugin *>(record->plugin.get()) : stream->plugin.get();
    }
    VidorraLiveFace *face() const { return plugin()->face(); }
    VidorraLivePage *page() const { return plugin()->page(); }
    // Returned by reference so a test can clear the saves and count only the ones that follow.
    QList<QJsonObject> &saved() { return record ? record->saved : stream->saved; }
    // The last event the plugin sent: its "target" is the button id and its "event" holds the
    // settings.
    QJsonObject envelopeOf() const { return record ? record->lastEvent : stream->lastEvent; }
    QJsonObject key(const QString &type) { return record ? record->key(type) : stream->key(type); }
    // Destroys the button while the fixture lives on, so a test can check what a button does when
    // it goes and what it leaves behind.
    void reset()
    {
        record.reset();
        stream.reset();
    }
};

// Turns the fake recorder's recording or streaming on or off, which makes the fake send the
// matching event to connected buttons.
void setLive(FakeRecorderServer &recorder, bool stream, bool on)
{
    if (stream)
        recorder.setStreaming(on);
    else
        recorder.setRecording(on);
}

// The time the face's clock reads. initTestCase installs the clock once, and init sets this back
// to 0 before each test, so durations depend only on what a test sets here.
qint64 g_now = 0;

} // namespace

// Each private slot is one test; a slot with a _data partner runs once per row of that table.
class TestVidorraLive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void storedSettings_data();
    void storedSettings();
    void stateTable_data();
    void stateTable();
    void runningAtConnectionReportsNoDuration_data();
    void runningAtConnectionReportsNoDuration();
    void keyTable_data();
    void keyTable();
    void lightSyncGroups_data();
    void lightSyncGroups();
    void streamLogsOddText();
    void offTabPicture();
    void faceLooks();
    void goingWhileLiveWithdrawsSurround();
};

void TestVidorraLive::initTestCase()
{
    // The lambda reads g_now on each call, so changing g_now later moves the face's clock.
    VidorraLiveFace::setClockForTests([] { return g_now; });
}

void TestVidorraLive::init()
{
    // A short creation-report delay, so passCreationReports has only a short wait for the
    // CreateWidget report.
    ButtonPlugin::setCreateReportDelayForTests(100);
    g_now = 0;
}

// stored is used only when hasPayload is true; saved is what the one save after the settings are
// applied must equal.
void TestVidorraLive::storedSettings_data()
{
    QTest::addColumn<bool>("stream");
    QTest::addColumn<bool>("hasPayload");
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<QJsonObject>("saved");
    // The defaults a new record button saves: the same title on both tabs, an animated on picture,
    // a still off picture and surround light on.
    const QJsonObject record { { "TitleText", "Record" }, { "TitleTextOff", "Record" },
        { "ImagePathOn", ":/images/mainpage_btn_vd4_record_on.gif" },
        { "ImagePathOff", ":/images/mainpage_btn_vd4_record_off.png" }, { "LedSyncStatus", "true" } };
    const QJsonObject stream { { "TitleText", "Stream" }, { "TitleTextOff", "Stream" },
        { "ImagePathOn", ":/images/mainpage_btn_vd4_stream_on.gif" },
        { "ImagePathOff", ":/images/mainpage_btn_vd4_stream_off.png" }, { "LedSyncStatus", "true" } };
    QTest::newRow("new record") << false << false << QJsonObject() << record;
    QTest::newRow("new stream") << true << false << QJsonObject() << stream;
    // The empty title and the off picture path, which points to no real file, are both kept as
    // given; only the LedSyncStatus that is not "true" changes, and it is saved as "false".
    const QJsonObject own { { "TitleText", "" }, { "TitleTextOff", "Idle" },
        { "ImagePathOn", ":/images/mainpage_btn_vd4_scenes_off.png" }, { "ImagePathOff", "/nowhere/gone.png" },
        { "LedSyncStatus", "nope" } };
    QJsonObject ownSaved = own;
    ownSaved.insert("LedSyncStatus", "false");
    QTest::newRow("restored, own pictures, empty title stays") << false << true << own << ownSaved;
    // An empty on picture and missing TitleTextOff and LedSyncStatus all fall back to the stream
    // defaults, so the save equals stream.
    QJsonObject emptyImages = stream;
    emptyImages.insert("ImagePathOn", "");
    emptyImages.remove("TitleTextOff");
    emptyImages.remove("LedSyncStatus");
    QTest::newRow("restored, empty picture and missing keys") << true << true << emptyImages << stream;
}

void TestVidorraLive::storedSettings()
{
    QFETCH(bool, stream);
    QFETCH(bool, hasPayload);
    QFETCH(QJsonObject, stored);
    QFETCH(QJsonObject, saved);
    // Built with false, the recorder is not listening, so only settings and creation reports are
    // in play.
    RecorderFixture f(false);
    AnyButton b(stream, "b1", hasPayload ? &stored : nullptr);
    QCOMPARE(b.saved().size(), 1); // the one save after the settings are applied
    QCOMPARE(b.saved().last(), saved);
    QCOMPARE(b.envelopeOf().value("target").toString(), QString("b1"));
    const QJsonObject event = b.envelopeOf().value("event").toObject();
    QCOMPARE(event.value("type").toString(), QString("qrv.kd.plugin.event.set.settings"));
    QCOMPARE(event.value("SDKVersion").toString(), QString("1.0.0"));
    QCOMPARE(event.value("AppVersion").toString(), QString("1.0.0"));
    // Once the creation delay has passed, a new button has reported CreateWidget once and a
    // restored button has reported nothing.
    passCreationReports();
    const auto created = reports("CreateWidget");
    QCOMPARE(created.size(), hasPayload ? 0 : 1);
    if (!hasPayload) {
        QCOMPARE(created[0].action, QString("PluginVidorra"));
        QCOMPARE(created[0].label, wordsOf(stream).label);
    }
    // A later title edit keeps both pictures.
    auto *edit = b.page()->findChild<QLineEdit *>("txtEditPluginTitle");
    // Key_X without a modifier types a lower-case x, which is why the expected title ends in "x".
    QTest::keyClick(edit, Qt::Key_X);
    QCOMPARE(b.saved().last().value("ImagePathOn"), saved.value("ImagePathOn"));
    QCOMPARE(b.saved().last().value("ImagePathOff"), saved.value("ImagePathOff"));
    QCOMPARE(b.saved().last().value("TitleText").toString(), saved.value("TitleText").toString() + "x");
}

void TestVidorraLive::stateTable_data()
{
    // ledSync sets the stored LedSyncStatus; with "false" the button must send no surround frames
    // at all.
    QTest::addColumn<bool>("stream");
    QTest::addColumn<bool>("ledSync");
    QTest::newRow("record, surround on") << false << true;
    QTest::newRow("record, surround off") << false << false;
    QTest::newRow("stream, surround on") << true << true;
}

// Runs one button through start, a repeated start and a stop, then through replies that must and
// must not count, and checks the usage reports and the level, colour and surround frames sent to
// the hub.
void TestVidorraLive::stateTable()
{
    QFETCH(bool, stream);
    QFETCH(bool, ledSync);
    const Words w = wordsOf(stream);
    HubLog hub;
    RecorderFixture f;
    const QJsonObject stored { { "LedSyncStatus", ledSync ? "true" : "false" } };
    AnyButton b(stream, "live", &stored);
    QTRY_VERIFY(b.plugin()->isConnected());
    QTRY_VERIFY(b.face()->hubClient().isConnected());
    // At the opening the button asks for status only once, with message id 9; replies below reuse
    // that id.
    QTRY_COMPARE(f.recorder.requestTypes(), QStringList { "GetRecordStreamStatus" });
    QCOMPARE(f.recorder.received().first(), frame("GetRecordStreamStatus", "9"));
    QTRY_VERIFY(!b.face()->showsOn()); // the status reply: not live
    settle(hub, f, *b.face());
    hub.frames.clear(); // the greeting's level may come before or after the opening
    // Clears the analytics record, so the report counts below start at zero.
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();

    // The first start at 10'000 ms and the stop at 72'900 ms give 62'900 ms, which is reported as
    // 62: the repeated start in between does not move the start time.
    g_now = 10'000;
    setLive(f.recorder, stream, true);
    QTRY_VERIFY(b.face()->isLive());
    QVERIFY(b.face()->showsOn());
    f.recorder.sendRaw(QString(R"({"update-type":"%1"})").arg(w.started)); // a second start
    g_now = 72'900;
    setLive(f.recorder, stream, false);
    QTRY_VERIFY(!b.face()->isLive());
    // The two starts and the stop together produce only one ExecuteWidget report.
    const auto executed = reports("ExecuteWidget");
    QCOMPARE(executed.size(), 1);
    QCOMPARE(executed[0].label, w.label);
    const auto duration = reports(w.durationCategory);
    QCOMPARE(duration.size(), 1);
    QCOMPARE(duration[0].label, w.durationLabel);
    QCOMPARE(duration[0].value, 62u); // since the first start

    // Replies: "TRUE" counts, a JSON true or another word does not; other letter case of an event neither.
    f.recorder.sendRaw(QString(R"({"message-id":"9","%1":true})").arg(w.field));
    f.recorder.sendRaw(QString(R"({"message-id":"9","%1":"yes"})").arg(w.field));
    f.recorder.sendRaw(QString(R"({"update-type":"%1"})").arg(w.started.toLower()));
    f.recorder.sendRaw(QString(R"({"update-type":"%1"})").arg(wordsOf(!stream).started));
    f.recorder.sendRaw(QString(R"({"message-id":"9","%1":"true"})").arg(wordsOf(!stream).field));
    f.recorder.sendRaw(R"(["not", "an", "object"])");
    // Only this reply turns the face live again. Its message id is "x", not the 9 of the status
    // request, so the reply counts whatever its id.
    f.recorder.sendRaw(QString(R"({"message-id":"x","%1":"TRUE"})").arg(w.field));
    QTRY_VERIFY(b.face()->isLive());
    QVERIFY(b.face()->showsOn());
    QCOMPARE(reports("ExecuteWidget").size(), 1); // a reply reports nothing

    // One level per change of state: 100 for the start, 100 for the repeated start, 0 for the stop
    // and 100 for the reply. Each level comes with one colour frame.
    QTRY_COMPARE(hub.levels("live"), (QList<int> { 100, 100, 0, 100 }));
    QTRY_COMPARE(hub.colours("live"), 4);
    const QList<QJsonObject> surround = hub.of("remote.command.update.function.key.led.App.Control", "live");
    // With surround light off, the levels and colours are still sent but surround frames are not,
    // so the test ends here.
    if (!ledSync) {
        QVERIFY(surround.isEmpty());
        return;
    }
    // The surround frames follow the same four steps as the levels.
    QCOMPARE(hub.surround("live"), (QList<bool> { true, true, false, true }));
    // Surround frames name the app "VID4" and the kind's function, which is RECORD or STREAM.
    QCOMPARE(surround[0].value("appName").toString(), QString("VID4"));
    QCOMPARE(surround[0].value("functionName").toString(), w.function);
}

void TestVidorraLive::runningAtConnectionReportsNoDuration_data()
{
    QTest::addColumn<bool>("stream");
    QTest::newRow("record") << false;
    QTest::newRow("stream") << true;
}

// The recorder is already live when the button connects. The stop that follows turns the face off
// but gives neither a duration nor an ExecuteWidget report, because the button never saw the
// start.
void TestVidorraLive::runningAtConnectionReportsNoDuration()
{
    QFETCH(bool, stream);
    RecorderFixture f;
    setLive(f.recorder, stream, true);
    AnyButton b(stream, "late");
    QTRY_VERIFY(b.face()->isLive());
    setLive(f.recorder, stream, false);
    QTRY_VERIFY(!b.face()->isLive());
    QVERIFY(!b.face()->showsOn());
    QVERIFY(reports(wordsOf(stream).durationCategory).isEmpty());
    QVERIFY(reports("ExecuteWidget").isEmpty());
}

void TestVidorraLive::keyTable_data()
{
    QTest::addColumn<bool>("stream");
    QTest::newRow("record") << false;
    QTest::newRow("stream") << true;
}

// Runs the three keys with no link, then with a link whose status reply is lost, and checks the
// replies, the overlays and the start and stop requests that are sent.
void TestVidorraLive::keyTable()
{
    QFETCH(bool, stream);
    const Words w = wordsOf(stream);
    RecorderFixture f(false);
    AnyButton b(stream, "keys");
    // With no recorder the face shows the disabled overlay.
    QTRY_VERIFY(b.face()->overlayStyle().contains("mainpage_btn_disable.png"));
    // Link down: the mask, no reply, nothing sent.
    for (const char *type : { Vidorra::kKeyDown, Vidorra::kKeyUp, Vidorra::kTriggered }) {
        b.face()->setImageClick(QString());
        QCOMPARE(b.key(type), QJsonObject());
        QCOMPARE(b.face()->overlayStyle(), QString(Vidorra::kOverlayMask));
    }
    // The recorder comes, its status answer is lost: the face is on since the opening, so a
    // press asks to stop.
    f.recorder.scriptReplies({ "" });
    // Listens on the fixture's own port, so the plugin finds the recorder at the address it
    // already uses.
    QVERIFY(f.recorder.listen(f.recorder.port()));
    QTRY_VERIFY(b.plugin()->isConnected());
    // The single frame is the status request, whose reply was scripted to be empty.
    QTRY_COMPARE(f.recorder.received().size(), 1);
    QCOMPARE(b.key(Vidorra::kKeyDown), (QJsonObject { { "success", Vidorra::kKeyDownSuccess } }));
    QCOMPARE(b.face()->overlayStyle(), QString(Vidorra::kOverlayPressed));
    QCOMPARE(b.key(Vidorra::kKeyUp), QJsonObject());
    QCOMPARE(b.face()->overlayStyle(), QString(Vidorra::kOverlayClear));
    // A triggered key, unlike key up, returns the key-up success and sends a request. The face
    // shows on, so the request is a stop with the kind's message id.
    QCOMPARE(b.key(Vidorra::kTriggered), (QJsonObject { { "success", Vidorra::kKeyUpSuccess } }));
    QTRY_COMPARE(f.recorder.received().size(), 2);
    QCOMPARE(f.recorder.received().last(), frame(w.stop, w.id));
    // The fake was not live, so it sends no event; the recorder's word turns the face off.
    f.recorder.sendRaw(QString(R"({"update-type":"%1"})").arg(w.stopped));
    QTRY_VERIFY(!b.face()->showsOn());
    // Now that the face is off, the same key sends a start. The fake goes live, and its event
    // turns the face on.
    b.key(Vidorra::kTriggered);
    QTRY_COMPARE(f.recorder.received().size(), 3);
    QCOMPARE(f.recorder.received().last(), frame(w.start, w.id));
    QTRY_VERIFY(b.face()->showsOn());
}

void TestVidorraLive::lightSyncGroups_data()
{
    QTest::addColumn<bool>("stream");
    QTest::newRow("record buttons") << false;
    QTest::newRow("stream buttons") << true;
}

// Checks that buttons of one kind share the surround setting, that the last one applied holds,
// that a click on one changes all of them exactly once, and that a button that goes leaves the
// group.
void TestVidorraLive::lightSyncGroups()
{
    QFETCH(bool, stream);
    RecorderFixture f(false);
    const QJsonObject on { { "LedSyncStatus", "true" } };
    const QJsonObject off { { "LedSyncStatus", "false" } };
    // The other kind is made with surround on, to show that groups do not cross kinds.
    AnyButton other(!stream, "other", &on);
    AnyButton m1(stream, "m1", &on);
    AnyButton m2(stream, "m2", &on);
    AnyButton m3(stream, "m3", &off);
    // m3 was made last with "false", so m1 and m2, made with "true", read and save "false" too.
    for (AnyButton *m : { &m1, &m2, &m3 }) {
        QVERIFY(!m->page()->switchChecked());
        QCOMPARE(m->saved().last().value("LedSyncStatus").toString(), QString("false"));
        QVERIFY(!m->face()->ledSync());
    }
    QVERIFY(other.page()->switchChecked());
    QVERIFY(other.face()->ledSync());

    // Applied again in another order: the last one applied holds.
    const auto deliver = [](AnyButton &b, const QJsonObject &payload) {
        if (b.record)
            b.record->deliver(&payload);
        else
            b.stream->deliver(&payload);
    };
    // m2 is delivered last, with "true", so all three end checked and save "true".
    deliver(m3, off);
    deliver(m1, on);
    deliver(m2, on);
    for (AnyButton *m : { &m1, &m2, &m3 }) {
        QVERIFY(m->page()->switchChecked());
        QCOMPARE(m->saved().last().value("LedSyncStatus").toString(), QString("true"));
    }

    // A click reaches each member once, and no button of the other kind.
    for (AnyButton *b : { &m1, &m2, &m3, &other })
        b->saved().clear();
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    // The page must be shown for the mouse click to reach the checkbox.
    m2.page()->show();
    // The click turns the switch from on to off. One SettingSurroundingLight report follows for
    // the whole group, with value 0 for off.
    QTest::mouseClick(m2.page()->findChild<QCheckBox *>("ckbLedSwitch"), Qt::LeftButton);
    for (AnyButton *m : { &m1, &m2, &m3 }) {
        QVERIFY(!m->page()->switchChecked());
        QCOMPARE(m->saved().size(), 1);
        QCOMPARE(m->saved().last().value("LedSyncStatus").toString(), QString("false"));
    }
    QVERIFY(other.saved().isEmpty());
    QVERIFY(other.page()->switchChecked());
    const auto switched = reports("SettingSurroundingLight");
    QCOMPARE(switched.size(), 1);
    QCOMPARE(switched[0].label, wordsOf(stream).label);
    QCOMPARE(switched[0].value, 0u);

    // A member that goes leaves the group.
    m3.reset();
    QCOMPARE(VidorraLivePlugin::syncGroup(stream ? VidorraLiveKind::stream() : VidorraLiveKind::record()).size(), 2);
    QCOMPARE(VidorraLivePlugin::syncGroup(stream ? VidorraLiveKind::record() : VidorraLiveKind::stream()).size(), 1);
}

// With one button of each kind connected, two unreadable frames each give exactly one log line.
// That shows that only one of the two buttons logs them, and that neither frame turns the stream
// face live.
void TestVidorraLive::streamLogsOddText()
{
    RecorderFixture f;
    AnyButton stream(true, "odd");
    AnyButton record(false, "quiet");
    QTRY_VERIFY(stream.plugin()->isConnected() && record.plugin()->isConnected());
    QTRY_COMPARE(f.recorder.requestTypes().size(), 2);
    // Lets the opening traffic pass before the log is created, so it records only what the frames
    // below cause.
    QTest::qWait(50);
    MessageLog log;
    f.recorder.sendRaw("[1, 2]");
    f.recorder.sendRaw("hello recorder");
    // A JSON array gives "Document is not an object"; plain text gives "Invalid JSON..." with the
    // text quoted.
    QTRY_COMPARE(log.starting("Invalid JSON...").size(), 1);
    QCOMPARE(log.starting("Document is not an object").size(), 1);
    QVERIFY(log.starting("Invalid JSON...").first().contains("\"hello recorder\""));
    QVERIFY(!stream.face()->isLive());
}

// Edits the off picture through the page: the file answerer returns the green picture and the
// dialog answerer presses OK. The built picture goes into the icon folder and is saved as
// ImagePathOff, while the on picture stays the default.
void TestVidorraLive::offTabPicture()
{
    RecorderFixture f(false);
    AnyButton b(false, "pic");
    QImage picture(300, 300, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    const QString chosen = f.dir.filePath("picked.png");
    picture.save(chosen);
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &) { return QStringList { chosen }; });
    ModalRunner::ScopedDialogAnswerer builder(
        [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton); });
    b.page()->show();
    // The off tab must be shown, so that the picture edit changes the off picture and not the on
    // picture.
    QTest::mouseClick(b.page()->findChild<QPushButton *>("offTabClickArea"), Qt::LeftButton);
    QVERIFY(!b.page()->onTabShown());
    QTest::mouseClick(b.page()->findChild<QPushButton *>("btnPluginImageEdit"), Qt::LeftButton);
    const QString built = b.face()->offImagePath();
    QVERIFY2(built.startsWith(IconFolder::path() + "/"), qPrintable(built));
    QCOMPARE(b.face()->imagePath(), QString(":/images/mainpage_btn_vd4_record_on.gif"));
    QCOMPARE(b.saved().last().value("ImagePathOff").toString(), built);
    const auto changed = reports("ChangeWidgetPicture");
    QCOMPARE(changed.size(), 1);
    // The action names the button and the tab, the label the picture's format, and the value is 0.
    QCOMPARE(changed[0].action, QString("PluginVidorraRecordOff"));
    QCOMPARE(changed[0].label, QString("PNG"));
    QCOMPARE(changed[0].value, 0u);
    // A second picture: the first stays until the store's clean-up (a copy may show it).
    QTest::mouseClick(b.page()->findChild<QPushButton *>("btnPluginImageEdit"), Qt::LeftButton);
    QVERIFY(QFile::exists(built));
    const QString second = b.face()->offImagePath();
    // Destroying the button records its pictures under its id in maybeUnlessImages.
    b.reset();
    const QStringList recorded = QrvMixerHelper::maybeUnlessImages.value("pic");
    QVERIFY(recorded.contains(second));
    // The second picture may have the same path as the first; if not, the first is recorded too.
    QVERIFY(second == built || recorded.contains(built));
}

// Samples one pixel of the face's symbol in three states: off looks grey (red close to blue), live
// looks red, and with no link the mask makes it darker than off while the page shows its warning.
void TestVidorraLive::faceLooks()
{
    RecorderFixture f;
    AnyButton b(false, "looks");
    QTRY_VERIFY(b.plugin()->isConnected());
    QTRY_COMPARE(f.recorder.requestTypes().size(), 1);
    QTRY_VERIFY(!b.face()->showsOn());
    const QPoint dot(75, 36); // the symbol's centre
    const QColor off = b.face()->grab().toImage().pixelColor(dot);
    QVERIFY2(qAbs(off.red() - off.blue()) < 20 && off.red() > 120, qPrintable(off.name()));
    f.recorder.setRecording(true);
    QTRY_VERIFY(b.face()->showsOn());
    const QColor on = b.face()->grab().toImage().pixelColor(dot);
    QVERIFY2(on.red() > 200 && on.blue() < 90, qPrintable(on.name()));
    // Stopping the fake and dropping its connections takes the link away, so the plugin reports no
    // connection.
    f.recorder.stop();
    f.recorder.dropConnections();
    QTRY_VERIFY(!b.plugin()->isConnected());
    const QImage masked = b.face()->grab().toImage();
    QVERIFY(!b.face()->showsOn());
    QVERIFY2(masked.pixelColor(dot).value() < off.value(), qPrintable(masked.pixelColor(dot).name()));
    QVERIFY(b.page()->findChild<QLabel *>("lblUnconnectWarning")->isVisibleTo(b.page()));
}

// A button that goes while recording sends surround off and closes its link exactly once, then
// makes no further attempt to connect.
void TestVidorraLive::goingWhileLiveWithdrawsSurround()
{
    HubLog hub;
    RecorderFixture f;
    // Live before the button exists, so the opening turns surround on.
    f.recorder.setRecording(true);
    AnyButton b(false, "gone");
    QTRY_VERIFY(b.face()->hubClient().isConnected());
    QTRY_VERIFY(b.face()->isLive());
    QTRY_COMPARE(hub.surround("gone"), QList<bool> { true });
    QSignalSpy closed(&f.recorder, &FakeWebSocketPeer::clientDisconnected);
    b.reset();
    QTRY_COMPARE(hub.surround("gone"), (QList<bool> { true, false }));
    QTRY_COMPARE(closed.size(), 1);
    // Gives time for any attempt to reconnect, so that only the first connection's request path is
    // counted.
    QTest::qWait(150);
    QCOMPARE(f.recorder.requestPaths().size(), 1); // no attempt after the end
}

QTEST_MAIN(TestVidorraLive)
#include "tst_vidorralive.moc"
