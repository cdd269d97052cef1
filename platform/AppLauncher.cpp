/*
 * Hands out the installed launcher, or else a function-local DetachedAppLauncher built on first
 * use.
 */
#include "platform/AppLauncher.h"

#include "platform/DetachedAppLauncher.h"

namespace {
AppLauncher *g_installed = nullptr;
} // namespace

AppLauncher::~AppLauncher() = default;

AppLauncher &AppLauncher::instance()
{
    if (g_installed)
        return *g_installed;
    static DetachedAppLauncher detached;
    return detached;
}

void AppLauncher::setInstance(AppLauncher *launcher)
{
    g_installed = launcher;
}
