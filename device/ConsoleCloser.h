#pragma once

#include <QThread>

class DeviceTaskThread;

namespace KdSdk {
class KdCore;
class KdDeviceManager;
} // namespace KdSdk

// Lets an open console go, on a thread of its own. What the console must receive before it is
// let go (the settings still pending, level reports off, the settings saved to flash, the screen
// into power saving with the device-opening frame, the closing light pattern) costs the
// protocol's fixed waits, about two seconds, and the library's threads end with the core. The
// application thread keeps its event loop meanwhile, so the keyring's answers, the windows and
// signals are heard while the console closes.
class ConsoleCloser : public QThread {
    Q_OBJECT
public:
    // What the console is sent; nothing during a firmware upgrade.
    struct Steps {
        bool levelsAndFlash = false; // level reports off, then the settings saved to flash
        bool screen = false; // power saving, then the device-opening frame
        bool lights = false; // the closing light pattern
    };

    // Takes the core, which moves to this thread and is deleted there once the manager was told,
    // and a worker from DeviceTaskThread::takeInstance, joined first so that what it still has
    // pending reaches the console before the flash save. Either may be null. Made and started on
    // the application thread, once no open of the core is under way.
    ConsoleCloser(KdSdk::KdCore *core, DeviceTaskThread *worker, KdSdk::KdDeviceManager *manager, Steps steps);
    // Waits for the closing to end, then releases the worker.
    ~ConsoleCloser() override;

protected:
    void run() override;

private:
    KdSdk::KdCore *m_core;
    DeviceTaskThread *m_worker;
    KdSdk::KdDeviceManager *m_manager;
    Steps m_steps;
};
