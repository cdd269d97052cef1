// The OBS Studio buttons end to end: the real host and plug-ins, the real controller and its
// connection, the fake obs-websocket 4.x server and the real command hub.
#include "ObsTestSupport.h"
#include "ObsViewSupport.h"

#include "hub/RemoteCommandController.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "pluginhost/PluginEvent.h"
#include "plugins/OBS/PluginOBSMixerAudio.h"
#include "plugins/OBS/PluginOBSRecord.h"
#include "plugins/OBS/PluginOBSScenes.h"
#include "plugins/OBS/PluginOBSSource.h"
#include "plugins/OBS/PluginOBSStream.h"

#include <QLabel>
#include <QTest>
#include <QWebSocket>

using ObsViewTest::NoProcesses;
using ObsViewTest::PluginObsStudio;

namespace {
struct EndToEnd {
    ObsTest::ObsFixture obs;
    RemoteCommandController hub;
    KdOrvelPluginSystem host;
    QString password; // what the application answers for OBS's password
    QList<QJsonObject> appControl;
    std::shared_ptr<NoProcesses> probe = std::make_shared<NoProcesses>();

    EndToEnd()
    {
        QrvPluginObsStudio::obsFamilyState().reset();
        PluginObsStudio::resetRunningCheckForTests();
        probe->running = QStringList { "obs" };
        ProcessProbe::setInstance(probe);
        hub.init();
        QObject::connect(
            &hub, &RemoteCommandController::eventDidDispatch, [this](QWebSocket *, const QJsonObject &request) {
                const QString task = request.value("task").toString();
                if (task == "remote.command.request.obs.websockets.info")
                    pushInfo();
                if (task == "remote.command.update.function.key.led.App.Control")
                    appControl << request;
            });
        host.init();
    }
    ~EndToEnd() { ProcessProbe::setInstance(nullptr); }
    void pushInfo()
    {
        hub.sendSubjectMessage("remote.subject.obs.websockets.info",
            { { "task", "remote.command.update.obs.websockets.info" },
                { "params", QJsonObject { { "port", int(obs.obs->port()) }, { "password", password } } } });
    }
    bool create(const QString &category, const QString &id, const QJsonObject &stored)
    {
        QJsonObject reply;
        host.createPluginInstance({ { "category", category }, { "id", id }, { "payload", stored } }, reply);
        return !reply.contains("error");
    }
    void trigger(const QString &id)
    {
        QJsonObject reply;
        host.sentEvent(PluginEvent::make(id, "qrv.kd.plugin.event.app.triggered"), reply);
    }
    QString faceTitle(const QString &id)
    {
        return host.queryPluginWidget(id)->findChild<QLabel *>("labelTitle")->text();
    }
    FakeObsStudio::Model model() const { return obs.obs->model(); }
    bool usable(const QString &id)
    {
        return !host.queryPluginWidget(id)->findChild<QLabel *>("baseBk")->styleSheet().contains("disable");
    }
};

const QJsonObject kTitles { { "Title", "ON" }, { "TitleOff", "OFF" } };
QJsonObject stored(const QJsonObject &names)
{
    QJsonObject s = kTitles;
    for (auto it = names.begin(); it != names.end(); ++it)
        s.insert(it.key(), it.value());
    return s;
}
} // namespace

class TestObsButtonsEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void sceneKeys();
    void recordAndStream();
    void password();
};

void TestObsButtonsEndToEnd::sceneKeys()
{
    EndToEnd e;
    QVERIFY(
        e.create(PluginOBSScenes::kCategory, "here", stored({ { "Collection", "Live Show" }, { "Scene", "Main" } })));
    QVERIFY(e.create(
        PluginOBSScenes::kCategory, "there", stored({ { "Collection", "Talk-Set (2)" }, { "Scene", "Studio" } })));
    QTRY_VERIFY(e.usable("here"));
    QTRY_VERIFY(e.usable("there"));
    e.trigger("here");
    QTRY_COMPARE(e.model().currentScene, QString("Main"));
    QTRY_COMPARE(e.faceTitle("here"), QString("ON"));
    e.trigger("there");
    QTRY_COMPARE(e.model().currentCollection, QString("Talk-Set (2)"));
    QTRY_COMPARE(e.model().currentScene, QString("Studio"));
    QTRY_COMPARE(e.faceTitle("there"), QString("ON"));
    QTRY_COMPARE(e.faceTitle("here"), QString("OFF"));
}

void TestObsButtonsEndToEnd::recordAndStream()
{
    EndToEnd e;
    QVERIFY(e.create(PluginOBSRecord::kCategory, "rec", stored({ { "LedUsing", true } })));
    QVERIFY(e.create(PluginOBSStream::kCategory, "str", stored({ { "LedUsing", true } })));
    QTRY_VERIFY(!e.appControl.isEmpty());
    e.trigger("rec");
    QTRY_VERIFY(e.model().recording);
    QTRY_COMPARE(e.appControl.last().value("status").toBool(), true);
    QCOMPARE(e.appControl.last().value("functionName").toString(), QString("RECORD"));
    e.trigger("rec");
    QTRY_VERIFY(!e.model().recording);
    QTRY_COMPARE(e.appControl.last().value("status").toBool(), false);
    e.trigger("str");
    QTRY_VERIFY(e.model().streaming);
    QTRY_COMPARE(e.appControl.last().value("functionName").toString(), QString("STREAM"));
    QTRY_COMPARE(e.appControl.last().value("status").toBool(), true);
}

void TestObsButtonsEndToEnd::password()
{
    EndToEnd e;
    e.obs.obs->setPassword("right");
    e.password = "wrong";
    QVERIFY(e.create(PluginOBSScenes::kCategory, "s", stored({ { "Collection", "Live Show" }, { "Scene", "Main" } })));
    QWidget *page = e.host.queryPluginPropertyWidget("s");
    QTRY_COMPARE(page->findChildren<QLabel *>("labelMessage").first()->text(),
        QCoreApplication::translate("QrvPluginObsStudio::PluginObsStudio", "LAB_OBS_AUTH_FAILD_RESET"));
    QVERIFY(e.host.queryPluginWidget("s")->findChild<QLabel *>("baseBk")->styleSheet().contains("disable"));
    e.password = "right";
    e.pushInfo();
    QTRY_VERIFY(!e.host.queryPluginWidget("s")->findChild<QLabel *>("baseBk")->styleSheet().contains("disable"));
    e.trigger("s");
    QTRY_COMPARE(e.model().currentScene, QString("Main"));
}

QTEST_MAIN(TestObsButtonsEndToEnd)
#include "tst_obsbuttonse2e.moc"
