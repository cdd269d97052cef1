#include "app/DisplayStartCheck.h"

#include "app/QrvLogger.h"
#include "platform/DisplayLoss.h"

void DisplayStartCheck::endIfUnusable()
{
    if (!DisplayLoss::usesX11())
        return;
    const DisplayLoss::Found found = DisplayLoss::look();
    if (found != DisplayLoss::Found::Usable)
        QrvLogger::endWith(DisplayLoss::unusableLine(found));
}
