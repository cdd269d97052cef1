// A plug-in dragged from the drawer of the real main window onto a cell of the touch-screen
// replica: the drop reaches the application, the plug-in is created in the profile file where
// it was dropped, and its face is on the next frame handed to the console.
#include "../device/DeviceBench.h"
#include "../pluginhost/TestPlugin.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/KdStrings.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "profiles/KdProfileController.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetMixerForm.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kHotkey = KdPluginCategory::kSystemHotkey;

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        held, Qt::NoModifier);
    QCursor::setPos(widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestDrawerDrop : public QObject {
    Q_OBJECT
public:
    explicit TestDrawerDrop(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void dropOnACellCreatesAndShowsThePlugin();
    void everyCataloguePictureLoads();
    void cleanupTestCase();

private:
    MainController *m_app;
    QTemporaryDir m_dir;
    KdOrvelPluginSystem m_host;
    QVector<QPointer<TestPlugin>> m_made;
    std::unique_ptr<DeviceBench> m_bench;
};

void TestDrawerDrop::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    m_host.init();
    // The drawer's Hotkey row makes a plug-in whose face is plain red.
    QVERIFY(m_host.registerPluginClass(kHotkey, [this](const QString &) {
        auto plugin = std::make_unique<TestPlugin>();
        plugin->face.resize(150, 108); // a key face's size
        plugin->face.setAttribute(Qt::WA_StyledBackground, true);
        plugin->face.setStyleSheet(QStringLiteral("background-color:#ff0000;"));
        m_made.append(plugin.get());
        return std::unique_ptr<KDPlugin>(std::move(plugin));
    }));
    m_app->setPluginHost(&m_host);
    for (const int code : { 129, 100, 125, 126, 127, 128 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->profileController());
    m_bench = std::make_unique<DeviceBench>();
    QCOMPARE(m_bench->initResult, 0);
    m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
    m_app->uiController()->showDisconnectMask(false);
}

void TestDrawerDrop::dropOnACellCreatesAndShowsThePlugin()
{
    auto *page = qobject_cast<WidgetMixer *>(m_app->uiController()->widgetMixer());
    QVERIFY(page);
    page->resize(page->sizeHint().expandedTo(QSize(1280, 860)));
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page->window()));
    QImage lastFrame;
    connect(page, &WidgetMixer::eventDidDispatch, this, [&lastFrame](QObject *, int code, const QVariant &value) {
        if (code == 265)
            lastFrame = value.value<QImage>();
    });

    // The drawer row of the Hotkey plug-in.
    QListWidget *drawer = page->form()->listWidgetComDrawer;
    QListWidgetItem *hotkey = nullptr;
    for (int i = 0; i < drawer->count() && !hotkey; ++i) {
        if (drawer->item(i)->data(-1).toList().value(1).toString() == kHotkey)
            hotkey = drawer->item(i);
    }
    QVERIFY(hotkey);
    drawer->scrollToItem(hotkey);
    const QPoint rowCentre = drawer->visualItemRect(hotkey).center();
    QCursor::setPos(drawer->viewport()->mapToGlobal(rowCentre));
    QTest::mousePress(drawer->viewport(), Qt::LeftButton, {}, rowCentre);
    QVERIFY(page->isDragging());

    // Cell (1, 1) of the current page: the replica shows the touch screen at half size.
    const QPoint screenOrigin = page->form()->bgWidgets->mapTo(page, QPoint(0, 0))
        + QPoint(WidgetMixer::ScreenX / 2, WidgetMixer::ScreenY / 2);
    const QPoint cell = screenOrigin + QPoint((160 + 80) / 2, (120 + 60) / 2);
    const QPoint rowOnPage = drawer->viewport()->mapTo(page, rowCentre);
    sendMouse(page, QEvent::MouseMove, (rowOnPage + cell) / 2);
    sendMouse(page, QEvent::MouseMove, cell);
    const int before = m_made.size();
    sendMouse(page, QEvent::MouseButtonRelease, cell);
    QTest::mouseRelease(drawer->viewport(), Qt::LeftButton, {}, rowCentre);

    // The plug-in exists, stored where it was dropped.
    QCOMPARE(m_made.size(), before + 1);
    const QString id = m_app->currentPluginId();
    QVERIFY(!id.isEmpty());
    QJsonObject reply;
    m_app->profileController()->executeTask(PluginTaskCommand().readPlugin(id), reply);
    const QJsonObject stored = reply.value("success").toObject();
    QCOMPARE(stored.value("category").toString(), kHotkey);
    QCOMPARE(stored.value("slot").toString(), QString("widget"));
    QCOMPARE(stored.value("page").toInt(), page->currentPage());
    QCOMPARE(stored.value("x").toInt(), 1);
    QCOMPARE(stored.value("y").toInt(), 1);
    QString file;
    for (QDirIterator it(m_dir.path(), { "KdHotkeyProfiles.plist" }, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        file = it.next();
    QVERIFY(!file.isEmpty());
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains(id.toUtf8()));
    QCOMPARE(page->getPluginIdWithPos(1, 1), id);
    QVERIFY(page->getPluginIdWithPos(2, 1).isEmpty());

    // The next frame for the console has the red face in that cell and nothing red elsewhere.
    lastFrame = QImage();
    QTRY_VERIFY_WITH_TIMEOUT(!lastFrame.isNull(), 3000);
    const QImage frame = lastFrame.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame.size(), QSize(800, 480));
    QCOMPARE(QColor(frame.pixel(240, 180)), QColor(255, 0, 0));
    QVERIFY(QColor(frame.pixel(80, 60)) != QColor(255, 0, 0));
    QVERIFY(QColor(frame.pixel(400, 180)) != QColor(255, 0, 0));
}

// The drawer shows each row's menu icon; a name without a picture leaves an empty square.
void TestDrawerDrop::everyCataloguePictureLoads()
{
    QJsonObject catalogue;
    m_host.queryAllPluginCategory(catalogue);
    const QJsonArray groups = catalogue.value("built_in").toArray();
    QVERIFY(!groups.isEmpty());
    QStringList missing;
    int pictures = 0;
    for (const QJsonValue &group : groups) {
        QStringList names { group.toObject().value("icon").toString() };
        for (const QJsonValue &entry : group.toObject().value("subnode").toArray())
            names << entry.toObject().value("menu_icon").toString();
        for (const QString &name : qAsConst(names)) {
            ++pictures;
            if (QImage(name).isNull())
                missing << name;
        }
    }
    QVERIFY(pictures > 30);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

void TestDrawerDrop::cleanupTestCase()
{
    m_app->closeDevice();
    m_bench.reset();
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MainController app(argc, argv, QStringLiteral("tst_app_drawerdrop-%1").arg(QCoreApplication::applicationPid()));
    TestDrawerDrop test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_drawerdrop.moc"
