#include "app/LostDisplayEnd.h"

#include "app/MainController.h"
#include "app/QrvLogger.h"
#include "app/RunFolder.h"
#include "platform/DisplayLoss.h"
#include "profiles/KdProfileController.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsSecrets.h"

#include <QDebug>

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {
std::atomic<bool> g_ending { false };

// On a thread of its own: Qt hands a message raised inside the message handler (where end() is
// called) to its default handler, which would leave these lines out of the log.
void endInOrder()
{
    qInfo().noquote() << DisplayLoss::endedLine();
    // A refresh's tokens handed to the keyring a moment ago are taken before the end, beside the
    // profile store's last write: both within the grace an ending session gives.
    std::thread secrets([] { SettingsSecrets::saveBeforeExit(LostDisplayEnd::kSecretsWaitMs); });
    // The change the window answered last is on disk before the end, as at a quit.
    KdProfileController::endSavesOfAll();
    secrets.join();
    DisplayLoss::pauseAt("last-try");
    // The rest of every end: what a failed settings write left in memory, written now or named in
    // the log as lost; a settings file damaged or emptied since the run read it, made whole.
    MainController::saveStoresAtEnd();
    QrvLogger::closeLogger();
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit runs no destructor: the run's temporary folders go here.
    RunFolder::removeOwnNow();
    ::_exit(1);
}
} // namespace

void LostDisplayEnd::install()
{
    QrvLogger::setDisplayLostEnd(&LostDisplayEnd::end);
}

void LostDisplayEnd::end()
{
    // The first thread told starts the end; it and any other thread told later stay out of its
    // way (and off the dead display) until the process is gone.
    if (!g_ending.exchange(true))
        std::thread(endInOrder).detach();
    for (;;)
        ::pause();
}
