#include "device/ConsoleCloser.h"

#include "device/DeviceTaskThread.h"
#include "device/KdLedInterface.h"
#include "libkd520core/src/KdCorePrivate.h"

#include <kd520core/KdCore.h>

#include <QtDebug>

ConsoleCloser::ConsoleCloser(
    KdSdk::KdCore *core, DeviceTaskThread *worker, KdSdk::KdDeviceManager *manager, Steps steps)
    : m_core(core)
    , m_worker(worker)
    , m_manager(manager)
    , m_steps(steps)
{
    setObjectName(QStringLiteral("KdClose")); // the thread's name in ps and /proc
    // Deleted where it is closed: its own objects then end on their own thread.
    if (m_core)
        m_core->moveToThread(this);
}

ConsoleCloser::~ConsoleCloser()
{
    wait();
    DeviceTaskThread::deleteTaken(m_worker);
}

void ConsoleCloser::run()
{
    // The worker's last pass first: what it still had reaches the console before the flash save,
    // and no light of its own follows the closing pattern.
    if (m_core) {
        if (auto *d = m_core->findChild<KdSdk::KdCorePrivate *>())
            d->stopInputThread();
    }
    if (m_worker)
        m_worker->wait();
    if (!m_core)
        return;
    if (m_steps.levelsAndFlash) {
        if (m_core->setMixerLevelEnable(false) != 0)
            qWarning("[%s] peak init failed.", Q_FUNC_INFO);
        m_core->saveToFlash();
    }
    if (m_steps.screen) {
        if (m_core->startPowerSaving() == 0)
            qDebug("{startPowerSaving}");
        m_core->showDeviceOpening();
    }
    if (m_steps.lights) {
        for (const KdSdk::LedControl &control : KdLedInterface::closingLedControls())
            m_core->setLedControl(control);
    }
    if (m_manager)
        m_manager->closeDevice(m_core);
    // Ends the library's threads and the console's audio.
    delete m_core;
    m_core = nullptr;
}
