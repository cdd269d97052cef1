#include "app/DisplayStartCheck.h"
#include "app/EmulatedConsoleAudio.h"
#include "app/LostDisplayEnd.h"
#include "app/MainController.h"
#include "app/QrvLogger.h"
#include "app/RunFolder.h"
#include "app/WorkspaceHelper.h"
#include "platform/DisplayLoss.h"
#include "platform/LoginItems.h"
#include "platform/SingleInstanceGuard.h"
#include "platform/TerminationSignals.h"
#include "pluginhost/WebPluginScheme.h"
#include "settings/CommonSettingController.h"

#include <kd520core/KdCore.h>

#include <QDebug>
#include <QTimer>

#include <malloc.h>
#include <sys/prctl.h>

namespace {
constexpr int kHeapSettledMs = 30000;
}

int main(int argc, char **argv)
{
    QrvLogger::holdUntilOpen();
    // The display may be missing now or end at any moment: a status-1 end with a line, never a
    // core or an exit under running threads.
    DisplayLoss::noteArguments(argc, argv);
    // From here on a termination signal waits for the application object and ends the run
    // in order, wherever the start-up is; the display's check, which may wait some seconds for
    // a server that does not answer, ends on it at once.
    TerminationSignals::catchEarly();
    DisplayStartCheck::endIfUnusable();
    LostDisplayEnd::install();
    DisplayLoss::guardGlStart();
    // Started through the small program that holds the signals, or directly: the same name for
    // the data folders, and for tools that look for the process by name.
    QCoreApplication::setApplicationName(QStringLiteral("OrvelHub"));
    ::prctl(PR_SET_NAME, "OrvelHub");
    MainController::storeFirstLaunchVersion(CommonSettingController::getInstance());

    WebPluginScheme::registerScheme();
    DisplayLoss::pauseAt("application");
    int result = 0;
    {
        MainController app(argc, argv, QString::fromLatin1(SingleInstanceGuard::kOrvelHubKey));
        // A second copy leaves the log alone: opening it would wipe the running copy's lines.
        // It says on the terminal why it ends; the running copy's log tells that it showed.
        if (app.isRunning()) {
            const bool told = app.sendNotifycation(QStringLiteral("message from other instance."));
            if (told)
                qInfo()
                    << "[MAIN] OrvelHub already runs for this user: its window was asked to show, and this start ends";
            else
                qInfo() << "[MAIN] OrvelHub already runs for this user, but it cannot be asked to show its window "
                           "(its request byte cannot be written): this start ends";
            QrvLogger::closeLogger();
            return told ? 0 : 1;
        }
        QrvLogger::openLogger();
        // What runs that were killed left in the temporary folder; a running copy's stays.
        RunFolder::removeEnded();

        // A trial run (build tree, emulated console) must not start itself at every login.
        const QString refusal
            = LoginItems::registrationRefusal(app.applicationDirPath(), EmulatedConsoleAudio::isEmulatedConsole());
        if (refusal.isEmpty())
            LoginItems::setLoginItemEnabled(QStringLiteral("com.quorvex.Quorvex-Orvel-Helper"), true);
        else
            qInfo().noquote() << "[MAIN] login item not registered:" << refusal;
        WorkspaceHelper::setMainController(&app);
        WorkspaceHelper::monitorSleep();
        WorkspaceHelper::monitorWakeup();
        // A terminated program still closes the console in order.
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, &MainController::quitOnSignal);

        KdSdk::KdDeviceManager *manager = KdSdk::KdDeviceManager::getInstance();
        app.init();
        // Start-up (windows, pictures, the console's set-up) leaves free holes in the heap that
        // later, smaller allocations seldom fill: once it has settled, they go back to the system.
        QTimer::singleShot(kHeapSettledMs, [] { malloc_trim(0); });

        result = app.run(MainController::startUpCodes(app.arguments()), manager);
        manager->deleteLater();
    }
    // After the application object: what the console's closing says on its way out is logged too.
    QrvLogger::closeLogger();
    DisplayLoss::pauseAt("end");
    return result;
}
