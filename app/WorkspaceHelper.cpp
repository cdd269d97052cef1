/*
 * Forwards the computer's sleep and wake signals to the main controller. One monitor is created
 * lazily by the first monitorSleep or monitorWakeup call. It uses the bus given to setBus if that
 * came earlier, so a later setBus does not change it. Each watch connects its handler once, and
 * the handler reads the controller only when the signal arrives.
 */
#include "app/WorkspaceHelper.h"

#include "app/MainController.h"
#include "platform/SleepWakeMonitor.h"

#include <QPointer>

#include <memory>

namespace {

QPointer<MainController> g_controller;
std::unique_ptr<QDBusConnection> g_bus;
SleepWakeMonitor *g_monitor = nullptr;
bool g_sleepWatched = false;
bool g_wakeWatched = false;

SleepWakeMonitor *ensureMonitor()
{
    if (!g_monitor) {
        // A child of the application object, so it goes before the bus connections do.
        g_monitor = g_bus ? new SleepWakeMonitor(*g_bus, QCoreApplication::instance())
                          : new SleepWakeMonitor(QCoreApplication::instance());
    }
    return g_monitor;
}

} // namespace

void WorkspaceHelper::setMainController(QObject *controller)
{
    // qobject_cast gives null for anything that is not a MainController, and the QPointer turns
    // null once the controller is destroyed; the handlers then skip the call.
    g_controller = qobject_cast<MainController *>(controller);
}

void WorkspaceHelper::setBus(const QDBusConnection &bus)
{
    g_bus = std::make_unique<QDBusConnection>(bus);
}

// Null until monitorSleep or monitorWakeup has run.
SleepWakeMonitor *WorkspaceHelper::monitor()
{
    return g_monitor;
}

void WorkspaceHelper::monitorSleep()
{
    SleepWakeMonitor *monitor = ensureMonitor();
    // Without this flag, a repeated call would connect a second handler and deliver each sleep
    // twice.
    if (g_sleepWatched)
        return;
    g_sleepWatched = true;
    QObject::connect(monitor, &SleepWakeMonitor::willSleep, monitor, [] {
        if (g_controller)
            g_controller->notifySystemSleep();
    });
}

void WorkspaceHelper::monitorWakeup()
{
    SleepWakeMonitor *monitor = ensureMonitor();
    if (g_wakeWatched)
        return;
    g_wakeWatched = true;
    QObject::connect(monitor, &SleepWakeMonitor::didWake, monitor, [] {
        if (g_controller)
            g_controller->notifySystemWakeUp();
    });
}
