#pragma once

#include "profiles/PluginTaskCommand.h"
#include "profiles/ProfileTaskSlots.h"

#include <QThread>
#include <QVariant>

#include <condition_variable>
#include <mutex>

class CommonSettingController;
class KdProfileController;

// The profile worker: stores fast-changing mixer and microphone-effect values off the main
// thread. The application core posts each change as a code with a value (taskReceived, on
// the main thread); the worker keeps the latest value per code and per what it addresses,
// and writes them on its own thread, in code order: codes 1 to 3 as mixer profile tasks
// through the profile controller, codes 4 to 8 through the settings store's effect setters.
// It answers nothing and drops every reply.
//
// The worker only sends the deck and knob parameter tasks, which reach the mixer profile
// store alone; the store holds its own lock from lookup to save, so these tasks are
// serialised with the main thread's use of it. Their usage reports go through the usage
// sender, which hands calls from other threads over to the main thread.
//
// The worker stops (finishing what was posted before) and joins when it is destroyed, or
// earlier, when the profile controller begins its destruction: it never outlives the
// controller it writes to.
class ProfileControllerThread : public QThread {
    Q_OBJECT
public:
    // Starts the thread at once. Neither pointer is owned; the settings store outlives the
    // worker.
    ProfileControllerThread(
        KdProfileController *profileController, CommonSettingController *settings, QObject *parent = nullptr);
    ~ProfileControllerThread() override;

public slots:
    // Stores the value as the latest of its code and wakes the worker; the sender is not
    // used. Codes outside 1 to 8, and posts after a stop, store nothing.
    void taskReceived(QObject *sender, int code, const QVariant &value);

protected:
    void run() override;

private:
    // Clears the running flag, wakes the worker, waits for its thread to end and forgets
    // the profile controller.
    void stop();
    void replay(KdProfileController *controller, const ProfileTaskSlots::Task &task) const;
    void runTask(KdProfileController *controller, const QJsonObject &request) const;

    KdProfileController *m_profileController = nullptr;
    CommonSettingController *m_settings = nullptr;
    bool m_running = true;
    // Standard primitives, so that thread checkers see them (Qt's own are not instrumented).
    std::mutex m_mutex;
    std::condition_variable m_wake;
    PluginTaskCommand m_command;
    // Guarded by m_mutex, like the running flag and the controller pointer.
    ProfileTaskSlots m_slots;
};
