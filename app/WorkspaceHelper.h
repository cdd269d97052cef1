#pragma once

#include <QDBusConnection>

class MainController;
class SleepWakeMonitor;

// Delivers the computer's sleep and wake to the application object.
class WorkspaceHelper {
public:
    static void setMainController(QObject *controller);
    // Both watch the login manager's one signal; the watch lives as long as the process.
    static void monitorSleep();
    static void monitorWakeup();
    // Tests watch a bus of their own.
    static void setBus(const QDBusConnection &bus);
    static SleepWakeMonitor *monitor();
};
