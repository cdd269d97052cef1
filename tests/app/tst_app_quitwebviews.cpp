// A quit with web-app buttons placed, through each way the user ends the application: every web
// view is gone before the application object, so the web engine, which releases its profiles
// with that object, finds no page still alive. Each quit runs in a process of its own (the web
// engine starts once per process): this program again, with ORVEL_QUIT_PATH naming the way.
// The closing line names the way. In one row a password just typed is still on its way to a
// stopped keyring: the application's end hears the keyring after its windows and plug-ins went.
#include "../PageScript.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "platform/TerminationSignals.h"
#include "pluginhost/PluginV2Controller.h"
#include "pluginhost/WebPluginScheme.h"
#include "plugins/feeds/ChatboxSessionManager.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/MainWindow.h"
#include "ui/WidgetTrayIcon.h"

#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>
#include <cstdio>

namespace {

const char kPathVariable[] = "ORVEL_QUIT_PATH";
const char kKeyringVariable[] = "ORVEL_QUIT_KEYRING"; // "answering" or "silent"
const QString kRecord = QStringLiteral("com.quorvex.slobs.webapp.record");
const char kPage[] = "<!doctype html><html><body style=\"background:#1e1e1e\"></body></html>";

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// One web plug-in with a key page and a settings page.
bool writeWebPlugin(const QString &root)
{
    const QJsonObject manifest { { "Category", kRecord }, { "Type", "hotkey" }, { "Width", 1 }, { "Height", 1 },
        { "Title", "Record" }, { "CodePath", "index.html" }, { "Icon", "menu.png" },
        { "PropertyInspectorPath", "property.html" },
        { "States", QJsonArray { QJsonObject { { "Id", 0 }, { "Image", "off.png" } } } }, { "Version", "1.0.0" } };
    const QString folder = root + "/slobs/record";
    return writeFile(
               root + "/slobs/en.json", R"({"Group":"com.quorvex.webapps","Name":"Streamlabs","Icons":["g.png"]})")
        && writeFile(folder + "/en.json", QJsonDocument(manifest).toJson()) && writeFile(folder + "/index.html", kPage)
        && writeFile(folder + "/property.html", kPage);
}

QVariantList createRow(int column)
{
    QVariantList values;
    for (int i = 0; i < 30; ++i)
        values << QVariant();
    values[1] = kRecord;
    values[2] = QStringLiteral("Record");
    values[3] = QStringLiteral("widget");
    values[4] = QStringLiteral("hotkey");
    values[5] = 0;
    values[6] = column;
    values[7] = 0;
    return values;
}

QList<QWebEngineView *> webViews()
{
    QList<QWebEngineView *> views;
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *view = qobject_cast<QWebEngineView *>(widget))
            views << view;
    return views;
}

bool loaded(QWebEngineView *view)
{
    const auto state = pageScriptAnswer(view->page(), QStringLiteral("document.readyState"), 30000);
    return state && state->toString() == QLatin1String("complete");
}

void quitThrough(MainController &app, const QString &path)
{
    if (path == QLatin1String("window"))
        app.mainWindow()->close();
    else if (path == QLatin1String("signal"))
        std::raise(SIGTERM);
    else if (path == QLatin1String("tray"))
        app.trayIcon()->menu()->actions().constFirst()->trigger();
}

// The application started as main() starts it, two web-app buttons placed (one with its
// settings page open), then ended through `path`.
int quitRun(int argc, char **argv, const QString &path, bool silentKeyring)
{
    WebPluginScheme::registerScheme();
    QTemporaryDir dir;
    int result = 0;
    {
        MainController app(
            argc, argv, QStringLiteral("tst_app_quitwebviews-%1").arg(QCoreApplication::applicationPid()));
        QStandardPaths::setTestModeEnabled(true);
        SettingsPathProvider::setCurrent(SettingsPathProvider(dir.filePath("settings"), dir.filePath("data")));
        const auto keyring = std::make_shared<InMemorySecretStore>();
        SettingsSecrets::setStore(keyring);
        ChatboxSessionManager::setDefaultPort(0);
        PluginV2Controller::setDefaultPort(0);
        if (!writeWebPlugin(dir.filePath("Plugins")))
            return 2;
        PluginV2Controller::setPluginsFolder(dir.filePath("Plugins"));
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, &MainController::quitOnSignal);
        for (const int code : { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_MAIN_UI, EVENT_INIT_TRAY_ICON,
                 EVENT_INIT_REMOTE_COMMAND_AND_PROFILE, EVENT_INIT_PLUGIN_CATEGORY, EVENT_INIT_WIDGETS_PROFILES,
                 EVENT_INIT_MIXER_PROFILES })
            app.eventReceived(&app, code, QVariant(0));
        for (const int column : { 0, 1 })
            app.eventReceived(&app, EVENT_CREATE_PLUGIN, createRow(column));
        app.eventReceived(&app, EVENT_QUERY_PLUGIN_PROPERTY, app.currentPluginId());
        const QList<QWebEngineView *> views = webViews();
        for (QWebEngineView *view : views)
            if (!QTest::qWaitFor([view] { return loaded(view); }, 60000))
                return 3;
        std::printf("web views %d\n", int(views.size()));
        std::fflush(stdout);
        if (silentKeyring) {
            keyring->hold();
            app.eventReceived(&app, EVENT_SET_OBS_WEBSOCKETS_INFO, QVariantList { 4455, QStringLiteral("typed-8d1") });
        }
        QTimer::singleShot(0, &app, [&app, path] { quitThrough(app, path); });
        result = app.run({}, nullptr);
    }
    std::printf("application object gone\n");
    std::fflush(stdout);
    return result;
}

} // namespace

class TestQuitWebViews : public QObject {
    Q_OBJECT
private slots:
    void quitLeavesNoPageBehind_data();
    void quitLeavesNoPageBehind();
};

void TestQuitWebViews::quitLeavesNoPageBehind_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("closing"); // %1: the run's own pid
    QTest::addColumn<QString>("keyring");
    QTest::newRow("window closed") << "window"
                                   << "[MainController] closing: the main window was closed\n"
                                   << "answering";
    QTest::newRow("SIGTERM") << "signal"
                             << "[MainController] closing: SIGTERM from pid %1 ("
                             << "answering";
    QTest::newRow("tray's quit") << "tray"
                                 << "[MainController] closing: Quit from the tray menu\n"
                                 << "answering";
    QTest::newRow("SIGTERM, a password on its way to a stopped keyring")
        << "signal"
        << "[MainController] closing: SIGTERM from pid %1 ("
        << "silent";
}

void TestQuitWebViews::quitLeavesNoPageBehind()
{
    QFETCH(QString, path);
    QFETCH(QString, closing);
    QFETCH(QString, keyring);
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kPathVariable, path);
    env.insert(kKeyringVariable, keyring);
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(run.waitForStarted());
    const qint64 pid = run.processId();
    const bool finished = run.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(run.readAll());
    // How the run ended comes first: a crash explains a missing line better than the line does.
    QVERIFY2(finished, qPrintable("still running after 120 s:\n" + output));
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
        qPrintable(QStringLiteral("ended %1 %2:\n%3")
                       .arg(run.exitStatus() == QProcess::CrashExit ? "by signal" : "with exit code")
                       .arg(run.exitCode())
                       .arg(output)));
    QCOMPARE(output.count("[MainController] closing"), 1);
    QVERIFY2(output.contains(closing.arg(pid)), qPrintable(output));
    QVERIFY2(output.contains("web views 4"), qPrintable(output));
    QVERIFY2(output.contains("application object gone"), qPrintable(output));
    QCOMPARE(output.count("Release of profile requested"), 0);
    // The password the keyring never took is named, once, at the very end.
    QCOMPARE(output.count("The keyring had not taken OBSWEBSOCKETS/password"), keyring == "silent" ? 1 : 0);
    QVERIFY2(!output.contains("typed-8d1"), qPrintable(output));
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kPathVariable))
        return quitRun(argc, argv, qEnvironmentVariable(kPathVariable),
            qEnvironmentVariable(kKeyringVariable) == QLatin1String("silent"));
    QCoreApplication app(argc, argv);
    TestQuitWebViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_quitwebviews.moc"
