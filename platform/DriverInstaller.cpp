/*
 * Keeps one installer for the whole process behind a mutex, made on first use as the Linux one,
 * whose install only logs and then reports success from the event loop.
 */
#include "platform/DriverInstaller.h"

#include <QDebug>
#include <QMutex>
#include <QTimer>

namespace {
QMutex &installerLock()
{
    static QMutex lock;
    return lock;
}

std::shared_ptr<DriverInstaller> &installed()
{
    static std::shared_ptr<DriverInstaller> installer;
    return installer;
}
} // namespace

std::shared_ptr<DriverInstaller> DriverInstaller::instance()
{
    QMutexLocker locker(&installerLock());
    // Null here, whether never set or reset by setInstance(nullptr), gets a fresh Linux installer,
    // so instance() never returns null.
    if (!installed())
        installed() = std::make_shared<LinuxDriverInstaller>();
    return installed();
}

void DriverInstaller::setInstance(std::shared_ptr<DriverInstaller> installer)
{
    QMutexLocker locker(&installerLock());
    installed() = std::move(installer);
}

void LinuxDriverInstaller::install(const QString &packagePath)
{
    if (packagePath.isEmpty())
        qInfo() << "[DriverInstaller] the driver's stand-in runs inside OrvelHub: nothing to install";
    else
        qInfo() << "[DriverInstaller] the driver's stand-in needs no package, not installed:" << packagePath;
    // isRunning() stays true until the queued lambda runs, so finished(true) never fires inside
    // install().
    m_running = true;
    // Finished from the event loop, as a real installer would be.
    QTimer::singleShot(0, this, [this] {
        m_running = false;
        emit finished(true);
    });
}
