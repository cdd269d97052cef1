// The scene button against the fake recorder: the scenario table of stored and reported
// scenes, the recorder's events and answers, the keys, the hub's greeting, the page's list,
// picture edit and the face's looks.
#include "VidorraTestSupport.h"

#include "plugins/Vidorra/PluginVidorraScenes.h"
#include "ui/IconFolder.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>

using namespace VidorraTest;

using Scene = Made<PluginVidorraScenes>;

namespace {
// A marker for the stored column: with it the button is made with no payload, as a new button.
const QString kNew = QStringLiteral("<new>");

// Stored settings with empty picture paths, so the default pictures apply; only the scene name
// varies.
QJsonObject storedScene(const QString &scene)
{
    return { { "TitleText", "On" }, { "TitleTextOff", "Off" }, { "ImagePathOn", "" }, { "ImagePathOff", "" },
        { "SceneName", scene } };
}

// The exact text of a SetCurrentScene request with message id 2. It is compared with what the
// recorder received, so the spacing and the final newline must match.
QString setSceneFrame(const QString &scene)
{
    return "{\n    \"message-id\": \"2\",\n    \"request-type\": \"SetCurrentScene\",\n    \"scene-name\": \"" + scene
        + "\"\n}\n";
}
} // namespace

class TestVidorraScene : public QObject {
    Q_OBJECT
private slots:
    void init() { ButtonPlugin::setCreateReportDelayForTests(100); }
    void scenarios_data();
    void scenarios();
    void newButtonWithoutRecorder();
    void switchScenesEvent();
    void pressAndAnswer();
    void keysWhileDown();
    void greetingFollowsTheLink();
    void answerWithoutCurrentScene();
    void storedSceneListedOnce();
    void offTabPicture();
    void faceLooks();
};

// Each row gives the stored scene, the scenes the recorder reports and its current scene, then the
// list the page must show, whether the face is on and the scene saved. With one reported scene the
// stored A stays and is the only one listed; with three and A absent, the first, X, is saved. A
// new button takes the first scene and is on only if that scene is current.
void TestVidorraScene::scenarios_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("scenes");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("saved");
    const QStringList abc { "A", "B", "C" };
    QTest::newRow("stored A, A current") << "A" << abc << "A" << abc << true << "A";
    QTest::newRow("stored A, B current") << "A" << abc << "B" << abc << false << "A";
    QTest::newRow("stored A, one other scene")
        << "A" << QStringList { "X" } << "X" << QStringList { "A" } << false << "A";
    QTest::newRow("stored A missing") << "A" << QStringList { "X", "Y", "Z" } << "Y" << QStringList { "X", "Y", "Z" }
                                      << false << "X";
    QTest::newRow("new, first current") << kNew << abc << "A" << abc << true << "A";
    QTest::newRow("new, first not current") << kNew << abc << "B" << abc << false << "A";
}

// The hub is connected before the recorder listens, so the levels the face sends while it connects
// reach the hub.
void TestVidorraScene::scenarios()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, scenes);
    QFETCH(QString, current);
    QFETCH(QStringList, listed);
    QFETCH(bool, on);
    QFETCH(QString, saved);
    HubLog hub;
    RecorderFixture f(false);
    f.recorder.setScenes(scenes, current);
    const QJsonObject payload = storedScene(stored);
    auto s = std::make_unique<Scene>("scene", stored == kNew ? nullptr : &payload);
    // Records every scene name the page announces, so that the names it passes through can be
    // checked.
    QSignalSpy announced(s->plugin->page(), &WidgetPluginVidorra_Scenes::sceneNameDidChange);
    // The hub first, then the recorder: every level the face sends is heard.
    QTRY_VERIFY(s->plugin->face()->hubClient().isConnected());
    QVERIFY(f.recorder.listen(f.recorder.port()));
    QTRY_VERIFY(s->plugin->isConnected());
    QTRY_COMPARE(f.recorder.requestTypes(), QStringList { "GetSceneList" });
    QTRY_COMPARE(s->plugin->face()->currentScene(), current);
    QTRY_COMPARE(s->plugin->page()->scenes(), listed);
    QCOMPARE(s->plugin->face()->showsOn(), on);
    QCOMPARE(s->last().value("SceneName").toString(), saved);
    QCOMPARE(s->plugin->face()->sceneName(), saved);
    // When A is among three reported scenes, the announcements include both an empty name and A.
    if (stored == "A" && scenes.size() == 3 && scenes.contains("A")) {
        QStringList names;
        for (const auto &args : announced)
            names << args.at(0).toString();
        QVERIFY(names.contains(QString()));
        QVERIFY(names.contains("A"));
    }
    // The face's last level reaches the hub on its own connection, on a busy machine after
    // the face has settled: waited for, once every frame of the greeting is in.
    settle(hub, f, *s->plugin->face());
    QTRY_VERIFY(!hub.levels("scene").isEmpty());
    QTRY_COMPARE(hub.levels("scene").last(), on ? 100 : 0);
    hub.frames.clear();
    // The slot query is answered with one level of 100, whichever look the face has.
    s->plugin->face()->response({ { "task", "remote.command.query.functionkey.slot" } });
    QTRY_COMPARE(hub.levels("scene"), QList<int> { 100 });
    // A press asks for the chosen scene, whatever the look.
    s->key(Vidorra::kTriggered);
    QTRY_VERIFY(f.recorder.received().contains(setSceneFrame(saved)));
}

// Unlike a record button, a new scene button with no recorder saves nothing at creation. Its first
// save comes from the title edit and carries an empty SceneName.
void TestVidorraScene::newButtonWithoutRecorder()
{
    RecorderFixture f(false);
    Scene s("lonely");
    passCreationReports();
    QVERIFY(s.saved.isEmpty());
    QVERIFY(s.plugin->page()->scenes().isEmpty());
    QCOMPARE(s.plugin->face()->findChild<QLabel *>("lblPluginImageText")->text(), QString("Scene"));
    QCOMPARE(s.plugin->face()->imagePath(), QString(":/images/mainpage_btn_vd4_scenes_on.gif"));
    const auto created = reports("CreateWidget");
    QCOMPARE(created.size(), 1);
    QCOMPARE(created[0].label, QString("Scene"));
    QTest::keyClick(s.plugin->page()->findChild<QLineEdit *>("txtEditPluginTitle"), Qt::Key_X);
    QCOMPARE(s.saved.size(), 1);
    QCOMPARE(s.last(),
        (QJsonObject { { "TitleText", "Scenex" }, { "TitleTextOff", "Scene" },
            { "ImagePathOn", ":/images/mainpage_btn_vd4_scenes_on.gif" },
            { "ImagePathOff", ":/images/mainpage_btn_vd4_scenes_off.png" }, { "SceneName", "" } }));
}

// A scene switch on the recorder turns the face on and makes the button ask for the scene list
// again, with message id 3.
void TestVidorraScene::switchScenesEvent()
{
    HubLog hub;
    RecorderFixture f;
    f.recorder.setScenes({ "A", "B" }, "B");
    const QJsonObject stored = storedScene("A");
    Scene s("sw", &stored);
    QTRY_VERIFY(s.plugin->face()->hubClient().isConnected());
    QTRY_COMPARE(s.plugin->face()->currentScene(), QString("B"));
    QTRY_VERIFY(!s.plugin->face()->showsOn());
    settle(hub, f, *s.plugin->face());
    hub.frames.clear();
    f.recorder.clearJournal();
    QVERIFY(f.recorder.switchScene("A"));
    QTRY_VERIFY(s.plugin->face()->showsOn());
    // Two levels of 100: one for the switch event and one for the scene list that follows it.
    QTRY_COMPARE(hub.levels("sw"), (QList<int> { 100, 100 })); // the event, then the scene list
    QTRY_COMPARE(hub.colours("sw"), 2); // each refreshed 200 ms later
    QCOMPARE(f.recorder.received().first(), frame("GetSceneList", "3"));
    QTRY_COMPARE(s.plugin->face()->currentScene(), QString("A"));
}

// A triggered key sends MultiMode (id 11) and then the stored scene's request (id 2); the
// recorder's answer to id 2 turns the face on.
void TestVidorraScene::pressAndAnswer()
{
    RecorderFixture f;
    f.recorder.setScenes({ "A", "B" }, "B");
    const QJsonObject stored = storedScene("A");
    Scene s("press", &stored);
    QTRY_COMPARE(s.plugin->face()->currentScene(), QString("B"));
    QTRY_VERIFY(!s.plugin->face()->showsOn());
    f.recorder.clearJournal();
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    QCOMPARE(s.key(Vidorra::kTriggered), (QJsonObject { { "success", Vidorra::kKeyUpSuccess } }));
    QTRY_VERIFY(f.recorder.received().size() >= 2);
    QCOMPARE(f.recorder.received().mid(0, 2), (QStringList { frame("MultiMode", "11"), setSceneFrame("A") }));
    QTRY_VERIFY(s.plugin->face()->showsOn()); // the answer with message id "2"
    QCOMPARE(reports("ExecuteWidget").size(), 1);
    QCOMPARE(reports("ExecuteWidget")[0].label, QString("Scene"));
    QCOMPARE(s.key(Vidorra::kKeyDown), (QJsonObject { { "success", Vidorra::kKeyDownSuccess } }));
    QCOMPARE(s.plugin->face()->overlayStyle(), QString(Vidorra::kOverlayPressed));
    QCOMPARE(s.key(Vidorra::kKeyUp), QJsonObject());
    QCOMPARE(s.plugin->face()->overlayStyle(), QString(Vidorra::kOverlayClear));
}

// With no recorder every key gets an empty reply and the mask overlay, and nothing is reported or
// sent.
void TestVidorraScene::keysWhileDown()
{
    RecorderFixture f(false);
    const QJsonObject stored = storedScene("A");
    Scene s("down", &stored);
    QTRY_VERIFY(s.plugin->face()->overlayStyle().contains("mainpage_btn_disable.png"));
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    for (const char *type : { Vidorra::kKeyDown, Vidorra::kKeyUp, Vidorra::kTriggered }) {
        QCOMPARE(s.key(type), QJsonObject());
        QCOMPARE(s.plugin->face()->overlayStyle(), QString(Vidorra::kOverlayMask));
    }
    QVERIFY(reports("ExecuteWidget").isEmpty());
    QVERIFY(f.recorder.received().isEmpty());
}

// The greeting is answered with 100 while the face is off, so that level follows the link and not
// the scene look.
void TestVidorraScene::greetingFollowsTheLink()
{
    HubLog hub;
    RecorderFixture f;
    f.recorder.setScenes({ "A", "B" }, "B");
    const QJsonObject stored = storedScene("A");
    Scene s("greet", &stored);
    QTRY_VERIFY(s.plugin->face()->hubClient().isConnected());
    QTRY_COMPARE(s.plugin->face()->currentScene(), QString("B"));
    settle(hub, f, *s.plugin->face()); // the connection's own light frames, however late they come
    hub.frames.clear();
    s.plugin->face()->response({ { "task", "remote.command.register.to.server" } });
    QTRY_COMPARE(hub.levels("greet"), QList<int> { 100 });
    QVERIFY(!s.plugin->face()->showsOn());
    // B is already current, so every level after the greeting's is 0.
    f.recorder.switchScene("B");
    // Off once the recorder's switch is seen; the face may say so more than once.
    QTRY_VERIFY(hub.levels("greet").size() >= 2);
    const QList<int> levels = hub.levels("greet");
    QCOMPARE(levels.first(), 100);
    QVERIFY2(std::all_of(levels.begin() + 1, levels.end(), [](int level) { return level == 0; }),
        qPrintable(QString::number(levels.size())));
}

// The fake's default scenes start with "Camera", which replaces the missing stored A. An answer to
// id 2 with no current scene clears the current scene and turns the face on.
void TestVidorraScene::answerWithoutCurrentScene()
{
    RecorderFixture f;
    const QJsonObject stored = storedScene("A");
    Scene s("nocur", &stored);
    QTRY_COMPARE(s.plugin->face()->currentScene(), QString("Camera"));
    QTRY_COMPARE(s.plugin->face()->sceneName(), QString("Camera")); // A is gone: the first scene
    f.recorder.sendRaw(R"({"status":"ok","message-id":"2"})");
    QTRY_COMPARE(s.plugin->face()->currentScene(), QString());
    QVERIFY(s.plugin->face()->showsOn());
}

// Delivering the same stored settings twice more still lists A once.
void TestVidorraScene::storedSceneListedOnce()
{
    RecorderFixture f(false);
    const QJsonObject stored = storedScene("A");
    Scene s("twice", &stored);
    s.deliver(&stored);
    s.deliver(&stored);
    QCOMPARE(s.plugin->page()->scenes(), QStringList { "A" });
    QCOMPARE(s.last().value("SceneName").toString(), QString("A"));
}

// The picture edit on the off tab saves the built off picture and keeps the default on picture. It
// reports the action for the scene's off picture.
void TestVidorraScene::offTabPicture()
{
    RecorderFixture f(false);
    const QJsonObject stored = storedScene("A");
    Scene s("pic", &stored);
    QImage picture(300, 300, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const QString chosen = f.dir.filePath("picked.png");
    picture.save(chosen);
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &) { return QStringList { chosen }; });
    ModalRunner::ScopedDialogAnswerer builder(
        [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton); });
    s.plugin->page()->show();
    QTest::mouseClick(s.plugin->page()->findChild<QPushButton *>("offTabClickArea"), Qt::LeftButton);
    QTest::mouseClick(s.plugin->page()->findChild<QPushButton *>("btnPluginImageEdit"), Qt::LeftButton);
    const QString built = s.plugin->face()->offImagePath();
    QVERIFY2(built.startsWith(IconFolder::path() + "/"), qPrintable(built));
    QCOMPARE(s.plugin->face()->imagePath(), QString(":/images/mainpage_btn_vd4_scenes_on.gif"));
    QCOMPARE(s.last().value("ImagePathOff").toString(), built);
    QCOMPARE(s.last().value("ImagePathOn").toString(), QString(":/images/mainpage_btn_vd4_scenes_on.gif"));
    const auto changed = reports("ChangeWidgetPicture");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0].action, QString("PluginVidorraSceneOff"));
    QCOMPARE(changed[0].label, QString("PNG"));
}

// Samples the clapperboard's edge: red when the stored scene is current, grey after the switch to
// B, and darker than that once the link is gone.
void TestVidorraScene::faceLooks()
{
    RecorderFixture f;
    f.recorder.setScenes({ "A", "B" }, "A");
    const QJsonObject stored = storedScene("A");
    Scene s("looks", &stored);
    QTRY_VERIFY(s.plugin->isConnected());
    QTRY_COMPARE(s.plugin->face()->currentScene(), QString("A"));
    QTRY_VERIFY(s.plugin->face()->showsOn());
    const QPoint board(97, 44); // the clapperboard's right edge
    const QColor on = s.plugin->face()->grab().toImage().pixelColor(board);
    QVERIFY2(on.red() > 200 && on.blue() < 90, qPrintable(on.name()));
    f.recorder.switchScene("B");
    QTRY_VERIFY(!s.plugin->face()->showsOn());
    const QColor off = s.plugin->face()->grab().toImage().pixelColor(board);
    QVERIFY2(qAbs(off.red() - off.blue()) < 20 && off.red() > 120, qPrintable(off.name()));
    f.recorder.stop();
    f.recorder.dropConnections();
    QTRY_VERIFY(!s.plugin->isConnected());
    const QColor masked = s.plugin->face()->grab().toImage().pixelColor(board);
    QVERIFY2(masked.value() < off.value(), qPrintable(masked.name()));
}

QTEST_MAIN(TestVidorraScene)
#include "tst_vidorrascene.moc"
