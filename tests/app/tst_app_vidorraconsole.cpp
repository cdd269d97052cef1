// The recorder buttons end to end: the application core with its command hub and the fake
// recorder, the in-process emulated console; a button placed on a cell, tapped as the console
// reports it, and what the fake recorder hears and does.
#include "../device/DeviceBench.h"
#include "FakeRecorderServer.h"
#include "PluginRow.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/KdDeviceInterface.h"
#include "device/KdHotKeyWidgetInterface.h"
#include "hub/RemoteCommandController.h"
#include "plugins/Vidorra/PluginVidorraRecord.h"
#include "plugins/Vidorra/PluginVidorraScenes.h"
#include "plugins/Vidorra/PluginVidorraScreenshot.h"
#include "plugins/Vidorra/PluginVidorraStream.h"
#include "plugins/Vidorra/VidorraCommon.h"
#include "profiles/KdProfileController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/WidgetMixer.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Drives one MainController and one FakeRecorderServer, both made in main and only pointed to
// here; the test itself owns the device bench and the temporary settings folder.
class TestVidorraConsole : public QObject {
    Q_OBJECT
public:
    TestVidorraConsole(MainController *app, FakeRecorderServer *recorder)
        : m_app(app)
        , m_recorder(recorder)
    {
    }

private slots:
    void initTestCase();
    void tapOnTheConsole_data();
    void tapOnTheConsole();
    void cleanupTestCase();

private:
    // Finds the next empty cell and asks the controller to create a plugin of the category there.
    // Returns the plugin's key face, or nullptr when no plugin id came back or the plugin did not
    // land on that cell.
    VidorraKeyFace *place(const QString &category);
    void tap()
    {
        KdSdk::KdCore *core = m_app->core();
        // Touches the centre of the current cell, taking cells as 160 by 120 points. For example,
        // cell 7 is column 2, row 1 and is touched at (400, 180). A touch at (0, 0) is sent after
        // it.
        emit core->touchEvent(quint16(column() * 160 + 80), quint16(row() * 120 + 60));
        emit core->touchEvent(0, 0);
    }
    // Cells are numbered row by row on the 5-column grid set in initTestCase, so cell 7 is column
    // 2 and row 1.
    int column() const { return m_cell % 5; }
    int row() const { return m_cell / 5; }
    WidgetMixer *page() const { return qobject_cast<WidgetMixer *>(m_app->uiController()->widgetMixer()); }

    MainController *m_app;
    FakeRecorderServer *m_recorder;
    // Its core is handed to the application in initTestCase, and the bench itself is dropped only
    // after the device is closed.
    std::unique_ptr<DeviceBench> m_bench;
    QTemporaryDir m_dir;
    // The last cell used, kept across data rows so that each row places its button on a new cell;
    // -1 means none placed yet.
    int m_cell = -1;
};

void TestVidorraConsole::initTestCase()
{
    // Test mode keeps QStandardPaths away from the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    // A settings folder of its own: every run starts from the default profile.
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    // Feeds the application these event codes, with itself as sender, before the hub and the mixer
    // page are checked.
    for (const int code : { 129, 130, 100, 125, 126, 127, 128 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->remoteCommandController());
    QVERIFY(page());
    m_bench = std::make_unique<DeviceBench>();
    QCOMPARE(m_bench->initResult, 0);
    // take() moves the core out of the bench, so from here on the application holds it.
    m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
    // Five columns by four rows, matching column(), row() and the bound of 20 in place().
    m_app->deviceInterface()->getScreenInterface()->setGridRule(5, 4);
}

VidorraKeyFace *TestVidorraConsole::place(const QString &category)
{
    // The next free cell of the page.
    do
        ++m_cell;
    while (m_cell < 20 && !page()->getPluginIdWithPos(column(), row()).isEmpty());
    m_app->eventReceived(
        m_app->uiController(), EVENT_CREATE_PLUGIN, pluginRow(category, page()->currentPage(), column(), row()));
    const QString id = m_app->currentPluginId();
    // The plugin must sit on the cell that tap() will touch, or the tap would reach another
    // button.
    if (id.isEmpty() || page()->getPluginIdWithPos(column(), row()) != id)
        return nullptr;
    return qobject_cast<VidorraKeyFace *>(m_app->profileController()->queryPluginWidget(id));
}

void TestVidorraConsole::tapOnTheConsole_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("request");
    QTest::newRow("record starts recording") << QString(PluginVidorraRecord::kCategory) << "StartRecording";
    QTest::newRow("stream starts streaming") << QString(PluginVidorraStream::kCategory) << "StartStreaming";
    QTest::newRow("scene switches to the first scene") << QString(PluginVidorraScenes::kCategory) << "SetCurrentScene";
    QTest::newRow("snapshot") << QString(PluginVidorraScreenshot::kCategory) << "StartSnapshot";
}

// Each row waits until the button has connected to the fake recorder and shows its idle overlay.
// The count of the request type is taken just before the tap, so requests from earlier rows or
// from connecting do not change the result.
void TestVidorraConsole::tapOnTheConsole()
{
    QFETCH(QString, category);
    QFETCH(QString, request);
    // Set again for each row. The current scene is "Screen", so a switch to "Camera" can be seen
    // on the recorder.
    m_recorder->setScenes({ "Camera", "Screen" }, "Screen");
    VidorraKeyFace *face = place(category);
    QVERIFY(face);
    QTRY_VERIFY(face->isConnected());
    QTRY_COMPARE(face->overlayStyle(), QString("background-color:#00000000;"));
    // A scenes button is expected to choose "Camera", the first scene listed.
    if (category == PluginVidorraScenes::kCategory) // the first scene becomes the chosen one
        QTRY_COMPARE(qobject_cast<WidgetIconPluginVidorra_Scenes *>(face)->sceneName(), QString("Camera"));
    QTest::qWait(100);
    const int before = m_recorder->requestTypes().count(request);
    tap();
    QTRY_COMPARE(m_recorder->requestTypes().count(request), before + 1);
    // Besides the request, the recorder's own state must change and the button must show it as on;
    // for a snapshot only the count of snapshots is checked.
    if (category == PluginVidorraRecord::kCategory) {
        QTRY_VERIFY(m_recorder->recording());
        QTRY_VERIFY(face->showsOn());
    } else if (category == PluginVidorraStream::kCategory) {
        QTRY_VERIFY(m_recorder->streaming());
        QTRY_VERIFY(face->showsOn());
    } else if (category == PluginVidorraScenes::kCategory) {
        QTRY_COMPARE(m_recorder->currentScene(), QString("Camera"));
        QTRY_VERIFY(face->showsOn());
    } else {
        QTRY_COMPARE(m_recorder->snapshots(), 1);
    }
}

void TestVidorraConsole::cleanupTestCase()
{
    // The core goes while its emulated bus still exists.
    m_app->closeDevice();
    m_bench.reset();
}

int main(int argc, char **argv)
{
    // The offscreen platform lets the widgets be created without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MainController app(argc, argv, QStringLiteral("tst_app_vidorraconsole-%1").arg(QCoreApplication::applicationPid()));
    FakeRecorderServer recorder;
    recorder.listen();
    QUrl url = Vidorra::recorderEndpoint();
    // The recorder listens on a port of its own choosing, and the endpoint keeps its other parts
    // but takes that port.
    url.setPort(recorder.port());
    Vidorra::setRecorderEndpointForTests(url, 100);
    // The test holds pointers to app and recorder, which stay alive until qExec returns.
    TestVidorraConsole test(&app, &recorder);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_vidorraconsole.moc"
