#include "UiTestSupport.h"

#include "ui/MainWindow.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetOrvelInfo.h"
#include "ui/WidgetTitleBar.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QTranslator>
#include <QSignalSpy>
#include <QtTest>

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void fixedSizeAndFrame();
    void pagesAreCreatedOnceById_data();
    void pagesAreCreatedOnceById();
    void unknownIdsCreateNothing_data();
    void unknownIdsCreateNothing();
    void mixerQueriesBeforeThePageExists();
    void closeMinimisesOnlyWithATray_data();
    void closeMinimisesOnlyWithATray();
    void destructionSparesThePagesUntilTheEventLoop();
    void noVisibleTextIsARawKey_data();
    void noVisibleTextIsARawKey();

private:
    UiTestHome m_home;
};

void TestMainWindow::fixedSizeAndFrame()
{
    MainWindow window;
    QCOMPARE(window.size(), QSize(1080, 898));
    QCOMPARE(window.minimumSize(), QSize(1080, 898));
    QCOMPARE(window.maximumSize(), QSize(1080, 898));
    QCOMPARE(window.windowTitle(), QStringLiteral("ORVEL"));
    auto *titleArea = window.findChild<QWidget *>(QStringLiteral("widgetTitleBar"));
    auto *pageArea = window.findChild<QWidget *>(QStringLiteral("widgetMixer"));
    QVERIFY(titleArea && pageArea);
    QCOMPARE(titleArea->geometry(), QRect(1041, 19, 22, 22));
    QCOMPARE(pageArea->geometry(), QRect(0, 3, 1080, 895));
    // The settings button lies above every page.
    const QObjectList siblings = titleArea->parentWidget()->children();
    QVERIFY(siblings.indexOf(titleArea) > siblings.indexOf(pageArea));
}

void TestMainWindow::pagesAreCreatedOnceById_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("container");
    QTest::newRow("title bar") << 200 << "WidgetTitleBar"
                               << "widgetTitleBar";
    QTest::newRow("device page") << 201 << "WidgetMixer"
                                 << "widgetMixer";
    QTest::newRow("device status") << 209 << "WidgetOrvelInfo"
                                   << "widgetMixer";
    QTest::newRow("sign-in") << 202 << "WidgetLoginAndSignUp"
                             << "widgetMixer";
    QTest::newRow("loading") << 204 << "WidgetLoading"
                             << "widgetMixer";
    QTest::newRow("firmware failed") << 208 << "WidgetUpgradeFirmwareFail"
                                     << "widgetMixer";
}

void TestMainWindow::pagesAreCreatedOnceById()
{
    QFETCH(int, id);
    QFETCH(QString, className);
    QFETCH(QString, container);
    MainWindow window;
    QWidget *page = window.getWidgetById(id);
    QVERIFY(page);
    QCOMPARE(QString::fromLatin1(page->metaObject()->className()), className);
    QCOMPARE(page->parentWidget()->objectName(), container);
    // Every page fills its container: nothing of the window shows around it.
    QCOMPARE(page->size(), page->parentWidget()->size());
    QCOMPARE(window.getWidgetById(id), page);
}

void TestMainWindow::unknownIdsCreateNothing_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("205") << 205;
    QTest::newRow("210") << 210;
    QTest::newRow("-1") << -1;
}

void TestMainWindow::unknownIdsCreateNothing()
{
    QFETCH(int, id);
    MainWindow window;
    const int before = window.findChildren<QWidget *>().size();
    QCOMPARE(window.getWidgetById(id), nullptr);
    QCOMPARE(window.findChildren<QWidget *>().size(), before);
}

void TestMainWindow::mixerQueriesBeforeThePageExists()
{
    MainWindow window;
    QVERIFY(window.getFunctionKeySnapshot(0).isNull());
    QCOMPARE(window.getWidgetMixerCurrentMixerNumber(), 0);
    auto *mixer = qobject_cast<WidgetMixer *>(window.getWidgetById(201));
    QVERIFY(mixer);
    mixer->updateMixerCurrentModeAndOutput(1, 1);
    QCOMPARE(window.getWidgetMixerCurrentMixerNumber(), 1);
}

void TestMainWindow::closeMinimisesOnlyWithATray_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("with tray: minimised") << true;
    // Nothing else could end the application: the close asks for the normal quit, once.
    QTest::newRow("without tray: quit asked for") << false;
}

void TestMainWindow::closeMinimisesOnlyWithATray()
{
    QFETCH(bool, tray);
    MainWindow window;
    window.setTrayProbe([tray] { return tray; });
    QSignalSpy quits(&window, &MainWindow::quitRequested);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(window.isMinimized(), tray);
    QCOMPARE(quits.count(), tray ? 0 : 1);
    // The quit closes the window again on its way out: no second request.
    window.close();
    QCOMPARE(quits.count(), tray ? 0 : 1);
}

void TestMainWindow::destructionSparesThePagesUntilTheEventLoop()
{
    auto window = std::make_unique<MainWindow>();
    QPointer<QWidget> mixer = window->getWidgetById(201);
    QPointer<QWidget> info = window->getWidgetById(209);
    window.reset();
    QVERIFY(mixer && info);
    QCOMPARE(mixer->parent(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!mixer && !info);
}

void TestMainWindow::noVisibleTextIsARawKey_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("statusPage");
    for (const char *language : { "en_US", "ja_JP", "zh_TW" })
        for (int page : { 1202, 1205 })
            QTest::newRow(qPrintable(QStringLiteral("%1, status %2").arg(QLatin1String(language)).arg(page)))
                << QStringLiteral(":/languages/language_%1.qm").arg(QLatin1String(language)) << page;
}

void TestMainWindow::noVisibleTextIsARawKey()
{
    QFETCH(QString, catalogue);
    QFETCH(int, statusPage);
    QTranslator translator;
    QVERIFY(translator.load(catalogue));
    QCoreApplication::installTranslator(&translator);
    {
        MainWindow window;
        for (int id : { 200, 201, 209 })
            QVERIFY(window.getWidgetById(id));
        auto *mixer = qobject_cast<WidgetMixer *>(window.getWidgetById(201));
        auto *status = qobject_cast<WidgetOrvelInfo *>(window.getWidgetById(209));
        status->setStackPage(statusPage);
        window.show();
        for (QWidget *page : { static_cast<QWidget *>(mixer), static_cast<QWidget *>(status) }) {
            window.getWidgetById(201)->hide();
            status->hide();
            page->show();
            if (page == mixer) {
                mixer->setPluginInfoData(false);
                mixer->updateAudioMixerComDrawer();
                mixer->setMixerInfoData(-1);
                mixer->updateHotKeyComDrawer();
            }
            for (QWidget *w : window.findChildren<QWidget *>()) {
                if (!w->isVisibleTo(&window))
                    continue;
                QString text;
                if (auto *label = qobject_cast<QLabel *>(w))
                    text = label->text();
                else if (auto *button = qobject_cast<QAbstractButton *>(w))
                    text = button->text();
                if (text.contains(QLatin1String("LAB_")))
                    QFAIL(qPrintable(QStringLiteral("%1 shows %2").arg(w->objectName(), text)));
            }
        }
    }
    QCoreApplication::removeTranslator(&translator);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
