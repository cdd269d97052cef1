/*
 * Keeps one process-wide opener behind a mutex, creating a QtDesktopOpener on first use or after
 * null was installed.
 */
#include "platform/DesktopOpener.h"

#include "platform/QtDesktopOpener.h"

#include <QMutex>

namespace {
QMutex &openerLock()
{
    static QMutex lock;
    return lock;
}

std::shared_ptr<DesktopOpener> &installed()
{
    static std::shared_ptr<DesktopOpener> opener;
    return opener;
}
} // namespace

std::shared_ptr<DesktopOpener> DesktopOpener::instance()
{
    QMutexLocker locker(&openerLock());
    if (!installed())
        installed() = std::make_shared<QtDesktopOpener>();
    // Hands back a shared copy, so a caller's opener outlives a later setInstance.
    return installed();
}

void DesktopOpener::setInstance(std::shared_ptr<DesktopOpener> opener)
{
    QMutexLocker locker(&openerLock());
    installed() = std::move(opener);
}
