#include "app/DisplayStartCheck.h"

#include "app/QrvLogger.h"
#include "platform/DisplayLoss.h"
#include "platform/TerminationSignals.h"

void DisplayStartCheck::endIfUnusable()
{
    if (!DisplayLoss::usesX11())
        return;
    // A termination signal (caught by now) ends the wait for a server that does not answer: the
    // start ends as a quit on that signal would, without a window to close.
    const DisplayLoss::Found found = DisplayLoss::look(TerminationSignals::pendingDescriptor());
    int signalNumber = 0;
    qint64 senderPid = 0;
    if (found == DisplayLoss::Found::Interrupted && TerminationSignals::takePending(&signalNumber, &senderPid))
        QrvLogger::endOnSignal("[MAIN] closing: " + TerminationSignals::describe(signalNumber, senderPid).toLocal8Bit()
            + ", during the check of the display \"" + DisplayLoss::displayName().left(200)
            + "\": OrvelHub ends before opening it");
    if (found != DisplayLoss::Found::Usable)
        QrvLogger::endWith(DisplayLoss::unusableLine(found));
}
