// A plug-in dragged from the drawer of the real main window onto a cell of the touch-screen
// replica: the drop reaches the application, the plug-in is created in the profile file where
// it was dropped, and its face is on the next frame handed to the console. What one run places,
// swaps and chooses is what a new run of the application shows (the new run is this program
// again, started with ORVEL_READBACK_HOME naming the first run's folder).
#include "../device/DeviceBench.h"
#include "../pluginhost/TestPlugin.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/KdStrings.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "profiles/KdProfileController.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetMixerForm.h"

#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kHotkey = KdPluginCategory::kSystemHotkey;

// Builds each mouse event by hand and sends it straight to the widget. For a move the event's
// button is NoButton while LeftButton stays held, so the widget sees a drag in progress; a release
// holds no buttons. The real cursor is moved to the same global point first, so any code that
// reads QCursor::pos() agrees with the event.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        held, Qt::NoModifier);
    QCursor::setPos(widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

// This variable has two jobs: its presence makes main run readBack instead of the tests, and its
// value is the first run's temporary folder, which the second run reads.
const char *const kReadBackVariable = "ORVEL_READBACK_HOME";

// Points settings and data at folders under the given home and gives secrets a newly made
// in-memory store. The first run uses its temporary folder and the second run uses the same
// folder, so both processes work on the same profile files.
void usePaths(const QString &home)
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(home + "/settings", home + "/data"));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
}

// The drawer's Hotkey row makes a plug-in whose face is plain red.
bool registerRedHotkey(KdOrvelPluginSystem &host, QVector<QPointer<TestPlugin>> *made)
{
    // A false return stops readBack with exit code 2 and fails initTestCase.
    host.init();
    // The factory ignores its string argument and builds the same red plug-in on every call.
    return host.registerPluginClass(kHotkey, [made](const QString &) {
        auto plugin = std::make_unique<TestPlugin>();
        plugin->face.resize(150, 108); // a key face's size
        // A plain QWidget paints a style sheet background only with WA_StyledBackground set, so
        // without it the face would not come out red in the frame.
        plugin->face.setAttribute(Qt::WA_StyledBackground, true);
        plugin->face.setStyleSheet(QStringLiteral("background-color:#ff0000;"));
        // The list is null in the second run. In the test run it grows by one per creation, which
        // is how a drop is counted; the QPointer entries go null rather than dangle if a plug-in
        // is deleted.
        if (made)
            made->append(plugin.get());
        return std::unique_ptr<KDPlugin>(std::move(plugin));
    });
}

QPoint centreOf(QWidget *page, QWidget *label)
{
    // Returns the point in the page's coordinates, because sendMouse sends every event to the
    // page.
    return label->mapTo(page, label->rect().center());
}

// Builds the 30-slot value list that EVENT_CREATE_PLUGIN receives. Slot 5 is the page, 6 the
// column and 7 the row, and any other slot not set here stays null. A column of 100 or more
// chooses the function_key slot; restartShowsWhatTheLastRunLeft uses createRow(2, 100, 100) to
// fill key A when it is empty.
QVariantList createRow(int page, int column, int row)
{
    QVariantList values;
    for (int i = 0; i < 30; ++i)
        values << QVariant();
    values[1] = kHotkey;
    values[2] = QStringLiteral("Hotkey");
    values[3] = column >= 100 ? QStringLiteral("function_key") : QStringLiteral("widget");
    values[4] = QStringLiteral("hotkey");
    values[5] = page;
    values[6] = column;
    values[7] = row;
    return values;
}

// What the main page of a freshly started application shows, one line per fact.
QStringList pageFacts(WidgetMixer *page)
{
    // Both runs build this list the same way and QCOMPARE matches it line by line, so its order
    // matters: page, mode, occupied cells, keys 0 to 3, then the selection last.
    QStringList facts;
    facts << QStringLiteral("page %1").arg(page->currentPage());
    facts << QStringLiteral("mode %1").arg(page->getMixerMode());
    // Walks the 4 by 5 grid row by row and lists only occupied cells, for example "cell 3 2 <id>"
    // for column 3, row 2.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column) {
            const QString id = page->getPluginIdWithPos(column, row);
            if (!id.isEmpty())
                facts << QStringLiteral("cell %1 %2 %3").arg(column).arg(row).arg(id);
        }
    QMap<int, QImage> pictures;
    // The listener exists only around onFunctionKeyLedRender, so only pictures dispatched during
    // that call are collected. Each value is a list of a key index and an image.
    const QMetaObject::Connection listening = QObject::connect(
        page, &WidgetMixer::eventDidDispatch, [&pictures](QObject *, int code, const QVariant &value) {
            if (code == 266)
                pictures.insert(value.toList().value(0).toInt(), value.toList().value(1).value<QImage>());
        });
    page->onFunctionKeyLedRender();
    QObject::disconnect(listening);
    const QMap<int, QString> keys = page->getFunctionKeyPluginsId();
    for (int key = 0; key < 4; ++key) {
        // A key that got no picture yields a null image and is reported as "none".
        const QImage picture = pictures.value(key);
        // The key's light tints the picture a little.
        const QColor centre
            = picture.isNull() ? QColor() : QColor(picture.pixel(picture.width() / 2, picture.height() / 2));
        // The thresholds allow for the light's tint. A red face tinted to (230, 40, 30) still
        // counts as "red", while (180, 40, 30) would count as "other".
        const QString look = picture.isNull()                                 ? QStringLiteral("none")
            : centre.red() > 200 && centre.green() < 80 && centre.blue() < 80 ? QStringLiteral("red")
                                                                              : QStringLiteral("other");
        // A key with no plug-in gets an empty id, giving a line like "key 2  none".
        facts << QStringLiteral("key %1 %2 %3").arg(key).arg(keys.value(key), look);
    }
    facts << QStringLiteral("selected %1").arg(page->selectedPlugin() ? page->selectedPlugin()->objectName() : "none");
    return facts;
}

// The second run: the application objects started as at start-up, on the first run's files.
int readBack(int argc, char **argv)
{
    // Set before MainController is built, as in main, so this run also has no visible window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The name includes this process's pid, so the two runs start under different names.
    MainController app(argc, argv, QStringLiteral("tst_app_drawerdrop-%1").arg(QCoreApplication::applicationPid()));
    usePaths(qEnvironmentVariable(kReadBackVariable));
    KdOrvelPluginSystem host;
    // Exit codes 2, 3 and 4 tell apart the step that failed; restarted() logs the code and treats
    // any non-zero exit as a failed run.
    if (!registerRedHotkey(host, nullptr))
        return 2;
    app.setPluginHost(&host);
    // Same event codes in the same order as initTestCase, so both runs start the application
    // alike. No console is attached in this run.
    for (const int code : { 129, 100, 125, 126, 127, 128 })
        app.eventReceived(&app, code, QVariant(0));
    auto *page = qobject_cast<WidgetMixer *>(app.uiController()->widgetMixer());
    if (!page)
        return 3;
    page->show();
    if (!QTest::qWaitForWindowExposed(page->window()))
        return 4;
    // restarted() keeps only lines with this prefix. The flush makes sure every line is written to
    // the pipe before the process returns.
    for (const QString &fact : pageFacts(page))
        printf("readback %s\n", qPrintable(fact));
    fflush(stdout);
    return 0;
}

} // namespace

// QtTest runs the private slots in declaration order on one MainController, and each test inherits
// what the earlier ones left. Plug-ins created earlier stay in the profile,
// restartShowsWhatTheLastRunLeft expects page 2, and every file lives in m_dir.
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
    void restartShowsWhatTheLastRunLeft();
    void deletingAMixerProfileSelectsTheNewLastOne();
    void drawerDragLeavesPlacedKeysInPlace_data();
    void drawerDragLeavesPlacedKeysInPlace();
    void cleanupTestCase();

private:
    // Looked up on each call rather than stored.
    WidgetMixer *page() const { return qobject_cast<WidgetMixer *>(m_app->uiController()->widgetMixer()); }
    QStringList restarted();
    QString dropFromDrawer(const QList<QPoint> &path);

    MainController *m_app;
    // Home of every settings and data file of this run, and the folder handed to the second run.
    // It is removed when the test object is destroyed.
    QTemporaryDir m_dir;
    KdOrvelPluginSystem m_host;
    QVector<QPointer<TestPlugin>> m_made;
    // The emulated console; its core is handed to the application in initTestCase, while the rest
    // of the bench lives until cleanupTestCase.
    std::unique_ptr<DeviceBench> m_bench;
};

void TestDrawerDrop::initTestCase()
{
    // The paths are set before the host or any event touches settings, so every file is created
    // inside m_dir.
    usePaths(m_dir.path());
    QVERIFY(registerRedHotkey(m_host, &m_made));
    m_app->setPluginHost(&m_host);
    for (const int code : { 129, 100, 125, 126, 127, 128 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->profileController());
    m_bench = std::make_unique<DeviceBench>();
    QCOMPARE(m_bench->initResult, 0);
    // After this the application reports an opened device; the frame checks later wait for frames
    // sent with code 265.
    m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
    // The mask is turned off before any test sends mouse events to the page.
    m_app->uiController()->showDisconnectMask(false);
}

void TestDrawerDrop::dropOnACellCreatesAndShowsThePlugin()
{
    auto *page = qobject_cast<WidgetMixer *>(m_app->uiController()->widgetMixer());
    QVERIFY(page);
    // Enlarged to at least 1280 by 860, keeping a larger size hint, so the drawer and the replica
    // both fit on the page.
    page->resize(page->sizeHint().expandedTo(QSize(1280, 860)));
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page->window()));
    QImage lastFrame;
    // The lambda writes into the local lastFrame by reference, so the scope guard below must
    // disconnect it before that local goes away.
    const QMetaObject::Connection frames
        = connect(page, &WidgetMixer::eventDidDispatch, this, [&lastFrame](QObject *, int code, const QVariant &value) {
              if (code == 265)
                  lastFrame = value.value<QImage>();
          });
    // The frame is this function's own: later tests' frames must not reach it.
    const auto stopListening = qScopeGuard([frames] { QObject::disconnect(frames); });

    // The drawer row of the Hotkey plug-in.
    QListWidget *drawer = page->form()->listWidgetComDrawer;
    QListWidgetItem *hotkey = nullptr;
    for (int i = 0; i < drawer->count() && !hotkey; ++i) {
        // Each drawer item keeps a list under role -1 whose second element is the category; the
        // row that matches kHotkey is the one dragged.
        if (drawer->item(i)->data(-1).toList().value(1).toString() == kHotkey)
            hotkey = drawer->item(i);
    }
    QVERIFY(hotkey);
    // Scrolled first so visualItemRect gives a point inside the viewport, where the press will
    // land.
    drawer->scrollToItem(hotkey);
    const QPoint rowCentre = drawer->visualItemRect(hotkey).center();
    QCursor::setPos(drawer->viewport()->mapToGlobal(rowCentre));
    // The press alone has to start the drag; without isDragging true the moves that follow would
    // carry nothing.
    QTest::mousePress(drawer->viewport(), Qt::LeftButton, {}, rowCentre);
    QVERIFY(page->isDragging());

    // Cell (1, 1) of the current page: the replica shows the touch screen at half size.
    const QPoint screenOrigin = page->form()->bgWidgets->mapTo(page, QPoint(0, 0))
        + QPoint(WidgetMixer::ScreenX / 2, WidgetMixer::ScreenY / 2);
    // A full-size cell is 160 by 120 (800 by 480 over 5 columns and 4 rows). Cell (1, 1) is
    // centred at (240, 180), which is (120, 90) at half size: (160 + 80) / 2 and (120 + 60) / 2.
    const QPoint cell = screenOrigin + QPoint((160 + 80) / 2, (120 + 60) / 2);
    const QPoint rowOnPage = drawer->viewport()->mapTo(page, rowCentre);
    // A midway move comes first, so the page sees motion before the pointer reaches the cell.
    sendMouse(page, QEvent::MouseMove, (rowOnPage + cell) / 2);
    sendMouse(page, QEvent::MouseMove, cell);
    // Taken just before the release, so exactly one creation can be attributed to the drop.
    const int before = m_made.size();
    sendMouse(page, QEvent::MouseButtonRelease, cell);
    // Closes the press that was sent to the drawer's viewport.
    QTest::mouseRelease(drawer->viewport(), Qt::LeftButton, {}, rowCentre);

    // The plug-in exists, stored where it was dropped.
    QCOMPARE(m_made.size(), before + 1);
    // The id of the plug-in just created is taken from the application's current plug-in.
    const QString id = m_app->currentPluginId();
    QVERIFY(!id.isEmpty());
    QJsonObject reply;
    // The stored record comes back under "success"; its x and y are the grid column and row.
    m_app->profileController()->executeTask(PluginTaskCommand().readPlugin(id), reply);
    const QJsonObject stored = reply.value("success").toObject();
    QCOMPARE(stored.value("category").toString(), kHotkey);
    QCOMPARE(stored.value("slot").toString(), QString("widget"));
    QCOMPARE(stored.value("page").toInt(), page->currentPage());
    QCOMPARE(stored.value("x").toInt(), 1);
    QCOMPARE(stored.value("y").toInt(), 1);
    QString file;
    // Searches subfolders and keeps the last match; the raw bytes only need to contain the id.
    for (QDirIterator it(m_dir.path(), { "KdHotkeyProfiles.plist" }, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        file = it.next();
    QVERIFY(!file.isEmpty());
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains(id.toUtf8()));
    QCOMPARE(page->getPluginIdWithPos(1, 1), id);
    // The empty neighbour shows the plug-in went into one cell only.
    QVERIFY(page->getPluginIdWithPos(2, 1).isEmpty());

    // The next frame for the console has the red face in that cell and nothing red elsewhere.
    lastFrame = QImage();
    QTRY_VERIFY_WITH_TIMEOUT(!lastFrame.isNull(), 3000);
    const QImage frame = lastFrame.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame.size(), QSize(800, 480));
    // (240, 180) is the centre of cell (1, 1). (80, 60) is the centre of cell (0, 0) and (400,
    // 180) the centre of cell (2, 1), and neither may be red.
    QCOMPARE(QColor(frame.pixel(240, 180)), QColor(255, 0, 0));
    QVERIFY(QColor(frame.pixel(80, 60)) != QColor(255, 0, 0));
    QVERIFY(QColor(frame.pixel(400, 180)) != QColor(255, 0, 0));
}

// The drawer shows each row's menu icon; a name without a picture leaves an empty square.
void TestDrawerDrop::everyCataloguePictureLoads()
{
    QJsonObject catalogue;
    m_host.queryAllPluginCategory(catalogue);
    // The catalogue is a "built_in" array of groups, each with an "icon" and "subnode" entries
    // carrying "menu_icon".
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
            // An empty or unreadable name gives a null image and is listed as missing.
            if (QImage(name).isNull())
                missing << name;
        }
    }
    // The count check keeps an empty or cut-short catalogue from passing with nothing missing.
    QVERIFY(pictures > 30);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

QStringList TestDrawerDrop::restarted()
{
    // Runs this same executable again with the variable naming m_dir, so it starts in readBack
    // mode on this run's files.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kReadBackVariable, m_dir.path());
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationFilePath(), QStringList());
    // Waits at most 60 seconds. Any failure returns an empty list, which cannot equal the
    // non-empty expected facts.
    if (!second.waitForFinished(60000) || second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0) {
        qWarning() << "the second run failed" << second.exitCode() << second.readAllStandardError().right(2000);
        return {};
    }
    QStringList facts;
    for (const QByteArray &line : second.readAllStandardOutput().split('\n'))
        if (line.startsWith("readback "))
            facts << QString::fromUtf8(line.mid(9));
    return facts;
}

void TestDrawerDrop::restartShowsWhatTheLastRunLeft()
{
    WidgetMixer *mixer = page();
    QVERIFY(mixer);
    mixer->show();
    QVERIFY(QTest::qWaitForWindowExposed(mixer->window()));
    // The profile chosen again from the selector: page 2 is shown, and kept.
    mixer->onProfileChanged(mixer->form()->cbProfileList->currentIndex());
    QCOMPARE(mixer->currentPage(), 2);
    // Key A holds a button (the default profile's, or one placed here).
    if (mixer->getFunctionKeyPluginsId().value(0).isEmpty())
        m_app->eventReceived(m_app->uiController(), EVENT_CREATE_PLUGIN, createRow(2, 100, 100));
    const QString onKey = mixer->getFunctionKeyPluginsId().value(0);
    // onCell is the button in cell (0, 0). The one in cell (3, 2) is only checked for a non-empty
    // id.
    m_app->eventReceived(m_app->uiController(), EVENT_CREATE_PLUGIN, createRow(2, 0, 0));
    const QString onCell = m_app->currentPluginId();
    m_app->eventReceived(m_app->uiController(), EVENT_CREATE_PLUGIN, createRow(2, 3, 2));
    QVERIFY(!onCell.isEmpty() && !onKey.isEmpty() && !m_app->currentPluginId().isEmpty());
    // The cell's button dragged onto key A swaps with the key's.
    const QPoint from = centreOf(mixer, mixer->form()->imgFK[0][0]);
    const QPoint to = centreOf(mixer, mixer->form()->imgFK_A);
    sendMouse(mixer, QEvent::MouseButtonPress, from);
    sendMouse(mixer, QEvent::MouseMove, (from * 2 + to) / 3);
    sendMouse(mixer, QEvent::MouseMove, (from + to * 2) / 3);
    sendMouse(mixer, QEvent::MouseMove, to);
    sendMouse(mixer, QEvent::MouseButtonRelease, to);
    // Both sides of the swap are checked: key A now has the cell's button and cell (0, 0) has the
    // key's.
    QCOMPARE(mixer->getFunctionKeyPluginsId().value(0), onCell);
    QCOMPARE(mixer->getPluginIdWithPos(0, 0), onKey);
    {
        // Dual mix chosen from the mode menu.
        ModalRunner::ScopedDialogAnswerer answer([](QDialog *menu) { menu->done(1); });
        // The answerer closes the mode menu with result 1, which the next line expects as the new
        // mode.
        mixer->form()->btnChangeMode->click();
    }
    QCOMPARE(mixer->getMixerMode(), 1);

    // The expected facts come from the live page. Their last line is always the selection, which
    // is replaced.
    QStringList expected = pageFacts(mixer);
    expected.last() = QStringLiteral("selected none"); // a start selects nothing
    // Checks that the face dragged onto key A is also rendered red on the key.
    QVERIFY(expected.contains("key 0 " + onCell + " red"));
    QCOMPARE(restarted(), expected);

    // Another page chosen, a button placed there: the next run opens on it.
    mixer->onIndicatorPageClicked(3);
    m_app->eventReceived(m_app->uiController(), EVENT_CREATE_PLUGIN, createRow(3, 4, 3));
    expected = pageFacts(mixer);
    expected.last() = QStringLiteral("selected none");
    QVERIFY(expected.contains("cell 4 3 " + m_app->currentPluginId()));
    QCOMPARE(restarted(), expected);
    // Back to page 2, which the later tests start from.
    mixer->onIndicatorPageClicked(2);
}

void TestDrawerDrop::deletingAMixerProfileSelectsTheNewLastOne()
{
    WidgetMixer *mixer = page();
    // The value list has 50 slots with the title in slot 2. The profile id the application holds
    // after the event is taken as the new profile's id.
    const auto create = [this](const QString &title) {
        QVariantList values;
        for (int i = 0; i < 50; ++i)
            values << QVariant();
        values[2] = title;
        m_app->eventReceived(m_app->uiController(), EVENT_CREATE_MIXER_PROFILE, values);
        return m_app->mixerProfileId();
    };
    const QString first = create("First");
    const QString second = create("Second");
    // Mixer mode must be the audio mixer one before a profile is chosen; the next line checks
    // this.
    mixer->gotoMixerMicMode();
    QVERIFY(mixer->getComMode() == AudioMixer::MIX_COM_AUDIO_MIXER);
    mixer->updateMixerProfile(first);
    // Lets work queued by the switch run before the id and selector are read.
    QCoreApplication::processEvents();
    QCOMPARE(m_app->mixerProfileId(), first);
    QComboBox *selector = mixer->form()->cbProfileList;
    QCOMPARE(selector->currentText(), QStringLiteral("First"));
    // "First" must not be the last entry, so moving to "Second" after the delete is a real change
    // of selection.
    QVERIFY(selector->currentIndex() < selector->count() - 1);
    // The delete dialog's OK.
    QVariantList values;
    for (int i = 0; i < 50; ++i)
        values << QVariant();
    // Slot 18 carries the id of the profile to delete, as the delete dialog's OK would send it.
    values[18] = first;
    mixer->eventReceived(nullptr, EVENT_DELETE_MIXER_PROFILE, values);
    // Polled, since the new selection may arrive through the event loop.
    QTRY_COMPARE(m_app->mixerProfileId(), second);
    QCOMPARE(selector->currentText(), QStringLiteral("Second"));
    QJsonObject recent;
    // The recently used record in the profile store must also name "Second".
    m_app->profileController()->executeTask(PluginTaskCommand().queryRcentUsedMixerProfile(), recent);
    QVERIFY2(QJsonDocument(recent).toJson().contains(second.toUtf8()), QJsonDocument(recent).toJson().constData());
    mixer->updateHotKeyComDrawer();
    mixer->switchProfileList();
}

// A drag of the drawer's Hotkey row as a person makes it: pressed on the row, moved over the
// drawer into the picture along the path, released at its end. Returns the new plug-in's id.
QString TestDrawerDrop::dropFromDrawer(const QList<QPoint> &path)
{
    WidgetMixer *mixer = page();
    QListWidget *drawer = mixer->form()->listWidgetComDrawer;
    QListWidgetItem *hotkey = nullptr;
    for (int i = 0; i < drawer->count() && !hotkey; ++i) {
        if (drawer->item(i)->data(-1).toList().value(1).toString() == kHotkey)
            hotkey = drawer->item(i);
    }
    if (!hotkey)
        return QString();
    // Unlike the first test, the press goes to the row's item widget rather than the viewport.
    drawer->scrollToItem(hotkey);
    QWidget *row = drawer->itemWidget(hotkey);
    const QPoint pressed = row->rect().center();
    QCursor::setPos(row->mapToGlobal(pressed));
    QTest::mousePress(row, Qt::LeftButton, {}, pressed);
    // Returns an empty id if the row is missing or the press does not start a drag.
    if (!mixer->isDragging())
        return QString();
    const QString before = m_app->currentPluginId();
    // The first move, 30 pixels right of the press point in page coordinates, leaves the row
    // before the path begins.
    sendMouse(mixer, QEvent::MouseMove, row->mapTo(mixer, pressed) + QPoint(30, 0));
    for (const QPoint &p : path)
        sendMouse(mixer, QEvent::MouseMove, p);
    // The path must hold at least one point, since the release happens at its last.
    sendMouse(mixer, QEvent::MouseButtonRelease, path.last());
    QTest::mouseRelease(row, Qt::LeftButton, {}, pressed);
    // Only an id that differs from the one held before the drag counts as new.
    return m_app->currentPluginId() != before ? m_app->currentPluginId() : QString();
}

void TestDrawerDrop::drawerDragLeavesPlacedKeysInPlace_data()
{
    // Three cases: page 0 with no earlier click; page 1 after a key was clicked and the page left
    // and re-entered; page 4 after a key was clicked and deleted.
    QTest::addColumn<int>("widgetsPage");
    QTest::addColumn<QString>("before");
    QTest::newRow("nothing clicked before") << 0 << "nothing";
    QTest::newRow("a key clicked, then the page changed") << 1 << "page";
    QTest::newRow("a key clicked, then deleted") << 4 << "delete";
}

void TestDrawerDrop::drawerDragLeavesPlacedKeysInPlace()
{
    QFETCH(int, widgetsPage);
    QFETCH(QString, before);
    WidgetMixer *mixer = page();
    QVERIFY(mixer);
    mixer->show();
    QVERIFY(QTest::qWaitForWindowExposed(mixer->window()));
    // Returns to page 2 however the test ends, failures included.
    const auto backToPageTwo = qScopeGuard([mixer] { mixer->onIndicatorPageClicked(2); });
    mixer->onIndicatorPageClicked(widgetsPage);
    // Centre of the label for grid slot (column, row), in page coordinates.
    const auto slotCentre = [mixer](int column, int row) { return centreOf(mixer, mixer->form()->imgFK[column][row]); };
    if (before != "nothing") {
        // A key chosen with a click, and gone from the page without another click on it.
        m_app->eventReceived(m_app->uiController(), EVENT_CREATE_PLUGIN, createRow(widgetsPage, 1, 2));
        const QString clicked = m_app->currentPluginId();
        sendMouse(mixer, QEvent::MouseButtonPress, slotCentre(1, 2));
        sendMouse(mixer, QEvent::MouseButtonRelease, slotCentre(1, 2));
        QCOMPARE(mixer->selectedPlugin(), mixer->getUiPluginById(clicked));
        if (before == "page") {
            // Leaves the page in whichever direction exists from it: forward from page 0, backward
            // otherwise. It is then re-entered.
            widgetsPage == 0 ? mixer->form()->btnIndicatorPageForward->click()
                             : mixer->form()->btnIndicatorPageBackward->click();
            QVERIFY(mixer->currentPage() != widgetsPage);
            mixer->onIndicatorPageClicked(widgetsPage);
        } else {
            // The answerer clicks the dialog's OK, so the delete goes through without a visible
            // modal.
            ModalRunner::ScopedDialogAnswerer answer(
                [](QDialog *dialog) { dialog->findChild<QPushButton *>("btnOk")->click(); });
            mixer->form()->btnDeletePlugin->click();
            QVERIFY(mixer->getPluginIdWithPos(1, 2).isEmpty());
        }
        // In both cases the selection must be gone before the drawer drag.
        QVERIFY(!mixer->selectedPlugin());
    }

    // The first drag crosses slot (0, 1) and ends on slot (0, 0).
    const QString placed = dropFromDrawer({ slotCentre(0, 1), slotCentre(0, 0) });
    QVERIFY(!placed.isEmpty());
    QCOMPARE(mixer->getPluginIdWithPos(0, 0), placed);
    QImage lastFrame;
    const QMetaObject::Connection frames = connect(
        mixer, &WidgetMixer::eventDidDispatch, this, [&lastFrame](QObject *, int code, const QVariant &value) {
            if (code == 265)
                lastFrame = value.value<QImage>();
        });
    const auto stopListening = qScopeGuard([frames] { QObject::disconnect(frames); });
    // The next one, dragged to the slot below-right across the new key.
    const QString second
        = dropFromDrawer({ slotCentre(0, 0), (slotCentre(0, 0) + slotCentre(1, 1)) / 2, slotCentre(1, 1) });
    QVERIFY(!second.isEmpty());

    // The new key stays where the profile keeps it: on the page, on the replica and on the console.
    QCOMPARE(mixer->getPluginIdWithPos(0, 0), placed);
    QCOMPARE(mixer->getPluginIdWithPos(1, 1), second);
    QCOMPARE(mixer->getPluginById(placed)->pos(), QPoint(136, 192)); // the replica's cell (0, 0)
    QJsonObject reply;
    m_app->profileController()->executeTask(PluginTaskCommand().readPlugin(placed), reply);
    const QJsonObject stored = reply.value("success").toObject();
    QCOMPARE(stored.value("page").toInt(), widgetsPage);
    QCOMPARE(stored.value("x").toInt(), 0);
    QCOMPARE(stored.value("y").toInt(), 0);
    lastFrame = QImage();
    QTRY_VERIFY_WITH_TIMEOUT(!lastFrame.isNull(), 3000);
    const QImage frame = lastFrame.convertToFormat(QImage::Format_RGB32);
    // (80, 60) is the centre of cell (0, 0) and (240, 180) of cell (1, 1). For the delete case,
    // (240, 300) is the centre of the deleted key's cell (1, 2): x 160 + 80, y 240 + 60.
    QCOMPARE(QColor(frame.pixel(80, 60)), QColor(255, 0, 0));
    QCOMPARE(QColor(frame.pixel(240, 180)), QColor(255, 0, 0));
    if (before == "delete")
        QVERIFY(QColor(frame.pixel(240, 300)) != QColor(255, 0, 0));
}

void TestDrawerDrop::cleanupTestCase()
{
    // The console is closed before the bench that supplied its core is destroyed.
    m_app->closeDevice();
    m_bench.reset();
}

int main(int argc, char **argv)
{
    // With the variable set, this process is the second run: it prints facts and runs no tests.
    if (qEnvironmentVariableIsSet(kReadBackVariable))
        return readBack(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MainController app(argc, argv, QStringLiteral("tst_app_drawerdrop-%1").arg(QCoreApplication::applicationPid()));
    TestDrawerDrop test(&app);
    // argc and argv go on to QtTest, so its usual options still apply.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_drawerdrop.moc"
