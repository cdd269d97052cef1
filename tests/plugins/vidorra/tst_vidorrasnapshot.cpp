// The snapshot button and the source entry: stored settings, keys, the snapshot request, the
// looks and the fixed replies.
#include "VidorraTestSupport.h"

#include "plugins/Vidorra/PluginVidorraScreenshot.h"
#include "plugins/Vidorra/PluginVidorraSource.h"
#include "profiles/QrvMixerHelper.h"

#include <QLineEdit>

using namespace VidorraTest;

using Snapshot = Made<PluginVidorraScreenshot>;

// Tests the snapshot button against the fake recorder and tests the source entry on its own, with
// no recorder.
class TestVidorraSnapshot : public QObject {
    Q_OBJECT
private slots:
    void init() { ButtonPlugin::setCreateReportDelayForTests(100); }
    void storedSettings_data();
    void storedSettings();
    void keysWhileConnected();
    void keysWhileNotConnected();
    void titleTypingSavesPerKeystroke();
    void faceLooks();
    void sourceEntry_data();
    void sourceEntry();
};

// A new button saves the default title and picture. A stored picture is kept, an empty title stays
// empty, and an empty picture path becomes the default.
void TestVidorraSnapshot::storedSettings_data()
{
    QTest::addColumn<bool>("hasPayload");
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<QJsonObject>("saved");
    const QString image = ":/images/mainpage_btn_vd4_screenshot.png";
    QTest::newRow("new") << false << QJsonObject()
                         << QJsonObject { { "TitleText", "ScreenShot" }, { "ImagePath", image } };
    const QString own = ":/images/mainpage_btn_vd4_record_off.png";
    QTest::newRow("restored with its own picture")
        << true << QJsonObject { { "TitleText", "Snap" }, { "ImagePath", own } }
        << QJsonObject { { "TitleText", "Snap" }, { "ImagePath", own } };
    QTest::newRow("empty title stays, empty picture is the default")
        << true << QJsonObject { { "TitleText", "" }, { "ImagePath", "" } }
        << QJsonObject { { "TitleText", "" }, { "ImagePath", image } };
}

// Exactly one save follows creation, and the face's label shows the saved title, empty or not.
void TestVidorraSnapshot::storedSettings()
{
    QFETCH(bool, hasPayload);
    QFETCH(QJsonObject, stored);
    QFETCH(QJsonObject, saved);
    RecorderFixture f(false);
    Snapshot s("snap", hasPayload ? &stored : nullptr);
    QCOMPARE(s.saved.size(), 1);
    QCOMPARE(s.last(), saved);
    QCOMPARE(s.plugin->face()->findChild<QLabel *>("lblPluginImageText")->text(), saved.value("TitleText").toString());
    passCreationReports();
    const auto created = reports("CreateWidget");
    QCOMPARE(created.size(), hasPayload ? 0 : 1);
    if (!hasPayload) {
        QCOMPARE(created[0].action, QString("PluginVidorra"));
        QCOMPARE(created[0].label, QString("ScreenShot"));
    }
}

// Unlike the other buttons this one asks nothing at the opening. A triggered key sends one
// StartSnapshot with id 14 and one ExecuteWidget report.
void TestVidorraSnapshot::keysWhileConnected()
{
    HubLog hub;
    RecorderFixture f;
    Snapshot s("snap");
    QTRY_VERIFY(s.plugin->isConnected());
    QTRY_VERIFY(s.plugin->face()->hubClient().isConnected());
    QTest::qWait(50);
    QVERIFY(f.recorder.received().isEmpty()); // nothing asked at the opening
    QCOMPARE(s.plugin->face()->overlayStyle(), QString("background-color:#00000000;"));
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    QCOMPARE(s.key(Vidorra::kKeyDown), (QJsonObject { { "success", Vidorra::kKeyDownSuccess } }));
    QCOMPARE(s.plugin->face()->overlayStyle(), QString(Vidorra::kOverlayPressed));
    QCOMPARE(s.key(Vidorra::kKeyUp), QJsonObject());
    QCOMPARE(s.key(Vidorra::kTriggered), (QJsonObject { { "success", Vidorra::kKeyUpSuccess } }));
    QCOMPARE(s.plugin->face()->overlayStyle(), QString(Vidorra::kOverlayClear));
    QTRY_COMPARE(f.recorder.snapshots(), 1);
    QCOMPARE(f.recorder.received(), QStringList { frame("StartSnapshot", "14") });
    QCOMPARE(reports("ExecuteWidget").size(), 1);
    QCOMPARE(reports("ExecuteWidget")[0].label, QString("ScreenShot"));

    // Whatever the recorder sends changes nothing, an error answer included.
    const int saves = s.saved.size();
    f.recorder.sendRaw(R"({"message-id":"14","status":"error","error":"no source"})");
    f.recorder.sendRaw("not json");
    f.recorder.sendRaw(R"({"update-type":"RecordingStarted"})");
    QTest::qWait(100);
    QCOMPARE(s.plugin->face()->overlayStyle(), QString(Vidorra::kOverlayClear));
    QCOMPARE(s.saved.size(), saves);
    // The hub's greeting again: the level follows the link.
    hub.frames.clear();
    s.plugin->face()->response({ { "task", "remote.command.register.to.server" } });
    QTRY_COMPARE(hub.levels("snap"), QList<int> { 100 });
}

// With no recorder, every key gets an empty reply and the mask overlay, and the page shows its
// warning.
void TestVidorraSnapshot::keysWhileNotConnected()
{
    HubLog hub;
    RecorderFixture f(false);
    Snapshot s("snap");
    QTRY_VERIFY(s.plugin->face()->hubClient().isConnected());
    QTRY_VERIFY(s.plugin->face()->overlayStyle().contains("mainpage_btn_disable.png"));
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    for (const char *type : { Vidorra::kKeyDown, Vidorra::kKeyUp, Vidorra::kTriggered }) {
        QCOMPARE(s.key(type), QJsonObject());
        QCOMPARE(s.plugin->face()->overlayStyle(), QString(Vidorra::kOverlayMask));
    }
    QVERIFY(reports("ExecuteWidget").isEmpty());
    QVERIFY(s.plugin->page()->findChild<QLabel *>("lblUnconnectWarning")->isVisibleTo(s.plugin->page()));
    // The hub's greeting is answered with a level of its own; it must be in before the count starts.
    QTRY_COMPARE(hub.levels("snap"), QList<int> { 0 });
    hub.frames.clear();
    s.plugin->face()->response({ { "task", "remote.command.query.functionkey.slot" } });
    QTRY_COMPARE(hub.levels("snap"), QList<int> { 0 });
}

// Each keystroke in the title saves once, so typing "bc" after "A" saves "Ab" and then "Abc",
// keeping the stored picture.
void TestVidorraSnapshot::titleTypingSavesPerKeystroke()
{
    RecorderFixture f(false);
    const QJsonObject stored { { "TitleText", "A" }, { "ImagePath", ":/images/mainpage_btn_vd4_stream_off.png" } };
    Snapshot s("snap", &stored);
    s.saved.clear();
    QTest::keyClicks(s.plugin->page()->findChild<QLineEdit *>("txtEditPluginTitle"), "bc");
    QCOMPARE(s.saved.size(), 2);
    QCOMPARE(s.saved[0].value("TitleText").toString(), QString("Ab"));
    QCOMPARE(s.last(), (QJsonObject { { "TitleText", "Abc" }, { "ImagePath", stored.value("ImagePath") } }));
    QCOMPARE(s.plugin->face()->title(), QString("Abc"));
}

// Going offline darkens the lens pixel while the picture path stays the default, because the mask
// is laid over the unchanged picture.
void TestVidorraSnapshot::faceLooks()
{
    RecorderFixture f;
    Snapshot s("snap");
    QTRY_VERIFY(s.plugin->isConnected());
    const QPoint lens(75, 40);
    const QColor clear = s.plugin->face()->grab().toImage().pixelColor(lens);
    f.recorder.stop();
    f.recorder.dropConnections();
    QTRY_VERIFY(!s.plugin->isConnected());
    const QColor masked = s.plugin->face()->grab().toImage().pixelColor(lens);
    QVERIFY2(masked.value() < clear.value(), qPrintable(clear.name() + " " + masked.name()));
    // The picture itself is the same: the mask lies over it.
    QCOMPARE(s.plugin->face()->imagePath(), QString(":/images/mainpage_btn_vd4_screenshot.png"));
}

// Each event type gets a fixed reply: key down a success with an error text, key up a success, and
// the trigger and stored settings an empty reply.
void TestVidorraSnapshot::sourceEntry_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonObject>("reply");
    QTest::newRow("key down") << QString(Vidorra::kKeyDown)
                              << QJsonObject { { "success", Vidorra::kKeyDownSuccess },
                                     { "error", "test to show key down fail message" } };
    QTest::newRow("key up") << QString(Vidorra::kKeyUp) << QJsonObject { { "success", Vidorra::kKeyUpSuccess } };
    QTest::newRow("trigger") << QString(Vidorra::kTriggered) << QJsonObject();
    QTest::newRow("stored settings") << QString(Vidorra::kDidReceiveSettings) << QJsonObject();
}

// The source entry sends no event and builds empty widgets. An envelope with no event leaves the
// answer empty.
void TestVidorraSnapshot::sourceEntry()
{
    QFETCH(QString, type);
    QFETCH(QJsonObject, reply);
    PluginVidorraSource source;
    QList<QJsonObject> sent;
    connect(&source, &KDPlugin::eventSent, [&sent](const QJsonObject &e) { sent << e; });
    QVERIFY(source.init("src"));
    QJsonObject answer;
    source.eventReceived({ { "target", "src" },
                             { "event", QJsonObject { { "type", type }, { "payload", QJsonObject { { "a", 1 } } } } } },
        answer);
    QCOMPARE(answer, reply);
    QVERIFY(sent.isEmpty());
    QVERIFY(source.pluginWidget()->children().isEmpty());
    QVERIFY(source.propertyWidget()->children().isEmpty());
    QJsonObject none;
    source.eventReceived({ { "target", "src" } }, none);
    QVERIFY(none.isEmpty());
}

QTEST_MAIN(TestVidorraSnapshot)
#include "tst_vidorrasnapshot.moc"
