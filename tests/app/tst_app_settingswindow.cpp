// The settings window as the running application has it: made with the window controller,
// opened by the title bar's gear and closed by its own button, filled from the console and
// the settings store when a console opens; and the knob dials' colour, which only a chosen
// swatch changes.
#include "../device/DeviceBench.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "FakeObsStudio.h"
#include "hub/DelegateSLOBS.h"
#include "plugins/OBS/COBSConnector.h"
#include "plugins/OBS/PluginObsStudio.h"
#include "device/KdDeviceInterface.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/WidgetKnobCell.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetTitleBar.h"
#include "ui/settings/WidgetAppSetting.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QToolButton>
#include <QPushButton>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsWindow : public QObject {
    Q_OBJECT
public:
    explicit TestSettingsWindow(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void gearOpensAndCloseHides();
    void consoleAndStoreFillTheWindow();
    void signInAskedOnlyWithAService_data();
    void signInAskedOnlyWithAService();
    void dialsKeepTheirColourWithoutASwatch_data();
    void dialsKeepTheirColourWithoutASwatch();
    void connectionDialogsWithoutACloud_data();
    void connectionDialogsWithoutACloud();

private:
    WidgetAppSetting *window() const
    {
        return qobject_cast<WidgetAppSetting *>(m_app->uiController()->widgetAppSetting());
    }
    QList<WidgetKnobCell *> dials() const
    {
        return m_app->uiController()->widgetMixer()->findChildren<WidgetKnobCell *>();
    }

    MainController *m_app;
    QTemporaryDir m_dir;
    std::unique_ptr<DeviceBench> m_bench;
};

void TestSettingsWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    for (const int code : { 129, 100, 125, 126, 127, 128 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->uiController());
    m_app->setSettingsPushWaitMs(0);
}

void TestSettingsWindow::gearOpensAndCloseHides()
{
    WidgetAppSetting *settings = window();
    QVERIFY2(settings, "the window controller makes the settings window");
    QVERIFY(!settings->isVisible());
    auto *titleBar = qobject_cast<WidgetTitleBar *>(m_app->uiController()->widgetTitleBar());
    QVERIFY(titleBar);
    QTest::mouseClick(titleBar->settingsButton(), Qt::LeftButton);
    QVERIFY(settings->isVisible());
    auto *close = settings->findChild<QPushButton *>(QStringLiteral("btnClose"));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!settings->isVisible());
    // Opened again, the same window.
    QTest::mouseClick(titleBar->settingsButton(), Qt::LeftButton);
    QCOMPARE(window(), settings);
    QVERIFY(settings->isVisible());
    // A page request answers with the window's own answer.
    QVERIFY(m_app->uiController()->openAppSetting(7));
    QVERIFY(!m_app->uiController()->openAppSetting(9));
    m_app->uiController()->closeAppSetting();
}

void TestSettingsWindow::consoleAndStoreFillTheWindow()
{
    CommonSettingController *store = m_app->settingController();
    store->setLineoutSource(KnobButton::AUDIENCE_MIX);
    store->setMicSource(AudioMixer::MIC_SOURCE_0);
    m_bench = std::make_unique<DeviceBench>();
    QCOMPARE(m_bench->initResult, 0);
    m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
    m_app->initDeviceInterface();

    QString firmware;
    QVERIFY(m_app->deviceInterface()->getFirmwareVersion(firmware));
    // Shown whole; compared for updates without the parenthesised details.
    auto *shown = window()->findChild<QLabel *>(QStringLiteral("lbFwVersion"));
    QVERIFY(shown);
    QCOMPARE(shown->text(), firmware);
    QCOMPARE(window()->getFirmwareVersion(), firmware.left(firmware.indexOf(QLatin1Char('('))));
    auto box = [this](const char *name) { return window()->findChild<QComboBox *>(QLatin1String(name)); };
    QVERIFY(box("cbSampling") && box("cbSource") && box("cbMicSource"));
    // The bench console has no audio interface: the format list goes through the forwarder.
    KdSdk::AudioFormat low;
    low.sampleRate = 48000;
    low.bitsPerSample = 16;
    low.channels = 2;
    KdSdk::AudioFormat high = low;
    high.bitsPerSample = 24;
    m_app->uiController()->setupAudioFormatList({ low, high });
    QCOMPARE(box("cbSampling")->count(), 2);
    QCOMPARE(box("cbSource")->currentText(), QString("Audience Mix"));
    QCOMPARE(box("cbMicSource")->currentIndex(), 0);
}

void TestSettingsWindow::signInAskedOnlyWithAService_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("page");
    QTest::newRow("none configured: the console page") << QString() << int(UiController::PAGE_MIXER);
    QTest::newRow("unusable address: the console page") << "http://example.org" << int(UiController::PAGE_MIXER);
    QTest::newRow("a service, not signed in: sign-in page") << "http://127.0.0.1:9" << int(UiController::PAGE_LOGIN);
}

void TestSettingsWindow::signInAskedOnlyWithAService()
{
    QFETCH(QString, service);
    QFETCH(int, page);
    QVERIFY(m_app->isDeviceOpened());
    m_app->settingController()->setCloudAccountUrl(service);
    m_app->checkAccountLogin(false);
    QCOMPARE(m_app->uiController()->currentPageId(), page);
    m_app->settingController()->setCloudAccountUrl(QString());
}

void TestSettingsWindow::dialsKeepTheirColourWithoutASwatch_data()
{
    QTest::addColumn<QColor>("offered");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a swatch colour") << QColor(255, 0, 255) << true;
    QTest::newRow("no swatch chosen: invalid") << QColor() << false;
}

void TestSettingsWindow::dialsKeepTheirColourWithoutASwatch()
{
    QFETCH(QColor, offered);
    QFETCH(bool, taken);
    const QList<WidgetKnobCell *> cells = dials();
    QCOMPARE(cells.size(), 6);
    const QColor before(32, 178, 218);
    m_app->uiController()->setupMixerDashboardColor(before);
    m_app->uiController()->setupMixerDashboardColor(offered);
    for (WidgetKnobCell *cell : cells)
        QCOMPARE(cell->getUsedColor(), taken ? offered : before);
}

void TestSettingsWindow::connectionDialogsWithoutACloud_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("OBS Studio") << "OBS WebSockets" << "DialogObsPortAndPassword";
    QTest::newRow("Streamlabs OBS") << "Streamlabs OBS" << "DialogStreamlabsToken";
}

void TestSettingsWindow::connectionDialogsWithoutACloud()
{
    QFETCH(QString, entry);
    QFETCH(QString, dialog);
    const bool obs = entry == QLatin1String("OBS WebSockets");
    CommonSettingController *store = m_app->settingController();
    store->setCloudAccountUrl(QString());
    const auto forget = [store] {
        int none = -1;
        QString empty;
        store->setObsWebSocketsInfo(none, empty);
        store->setStreamlabsToken(QString(), -1);
    };
    forget();

    // OBS Studio with a password, on a port the dialog accepts (1024 to 49151).
    FakeObsStudio fake;
    fake.setModel(FakeObsStudio::demoModel());
    fake.setPassword(QStringLiteral("geheim-42"));
    quint16 port = 0;
    for (int attempt = 0; attempt < 50 && !port; ++attempt) {
        const quint16 candidate = quint16(QRandomGenerator::global()->bounded(20000, 49000));
        if (fake.listen(candidate))
            port = candidate;
    }
    QVERIFY(port);
    const QString secret = obs ? QStringLiteral("geheim-42") : QStringLiteral("slobs-token-1");

    // The settings window on its Membership tab, as the gear opens it.
    WidgetAppSetting *settings = window();
    settings->show();
    auto *tabs = settings->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(0);
    auto *add = settings->findChild<QToolButton *>(QStringLiteral("btnAddAccount"));
    QVERIFY(add);
    QTRY_VERIFY(add->isVisible());

    // The web-app container's hub client listens for the Streamlabs OBS token.
    DelegateSLOBS container;
    QList<QJsonObject> pushed;
    connect(&container, &DelegateSLOBS::response, this, [&](const QJsonObject &frame) { pushed << frame; });
    container.init();
    QTRY_VERIFY(!pushed.isEmpty());
    container.subscribeSubjects({ QStringLiteral("remote.subject.streamlabs.token") });
    QTest::qWait(50);

    QStringList offered;
    ModalRunner::ScopedMenuAnswerer menu([&](QMenu *shown, const QPoint &) -> QAction * {
        QAction *chosen = nullptr;
        for (QAction *action : shown->actions()) {
            offered << action->text();
            if (action->text() == entry)
                chosen = action;
        }
        return chosen;
    });
    QStringList ran;
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *shown) {
        ran << shown->objectName();
        // Typed as a person would, through the fields' validators.
        QLineEdit *portField = shown->findChild<QLineEdit *>(obs ? "edPort" : "letPort");
        QLineEdit *secretField = shown->findChild<QLineEdit *>(obs ? "edPassword" : "letToken");
        if (!portField || !secretField)
            return;
        portField->clear();
        QTest::keyClicks(portField, QString::number(port));
        QTest::keyClicks(secretField, secret);
        QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(offered, QStringList({ "Streamlabs OBS", "OBS WebSockets" }));
    QCOMPARE(ran, QStringList { dialog });

    // Stored, and listed in the window.
    auto *accounts = settings->findChild<QListWidget *>(QStringLiteral("widgetAccountList"));
    QVERIFY(accounts);
    bool listed = false;
    for (int row = 0; row < accounts->count(); ++row)
        listed |= accounts->item(row)->text().contains(QString::number(port));
    QVERIFY(listed);

    if (obs) {
        int storedPort = 0;
        QString storedPassword;
        store->getObsWebSocketsInfo(storedPort, storedPassword);
        QCOMPARE(storedPort, int(port));
        QCOMPARE(storedPassword, secret);
        // An OBS Studio key takes them from the application and logs in to OBS Studio.
        QrvPluginObsStudio::PluginObsStudio face;
        QVERIFY(face.init({ { "uuid", "rec" }, { "type", 2 }, { "title", "On" }, { "titleOff", "Off" },
            { "WidgetUuid", "" }, { "payload", QJsonObject { { "LedUsing", false } } } }));
        QTRY_VERIFY_WITH_TIMEOUT(!fake.requests(QStringLiteral("GetStreamingStatus")).isEmpty(), 10000);
        bool loggedIn = false;
        for (const QString &text : fake.sent()) {
            const QJsonObject answer = QJsonDocument::fromJson(text.toUtf8()).object();
            loggedIn |= answer.value("message-id").toString() == QLatin1String("3")
                && answer.value("status").toString() == QLatin1String("ok");
        }
        QVERIFY(loggedIn);
        QTRY_VERIFY(!face.isConnectionBroken());
        QVERIFY(!face.isAuthenticationFailed());
    } else {
        QString storedToken;
        int storedPort = 0;
        store->getStreamlabsToken(storedToken, storedPort);
        QCOMPARE(storedToken, secret);
        QCOMPARE(storedPort, int(port));
        // The web-app container's client is told, takes them and may run: no cloud sign-in.
        QTRY_VERIFY(!pushed.isEmpty()
            && pushed.last().value("params").toObject().value("token").toString() == secret);
        QCOMPARE(pushed.last().value("params").toObject().value("port").toInt(), int(port));
        QVERIFY(container.next());
        QCOMPARE(container.token(), secret);
        QCOMPARE(container.port(), int(port));
    }
    settings->hide();
    forget();
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MainController app(argc, argv, QStringLiteral("tst_app_settingswindow-%1").arg(QCoreApplication::applicationPid()));
    TestSettingsWindow test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_settingswindow.moc"
