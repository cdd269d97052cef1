#include "platform/DetachedAppLauncher.h"

#include "KdThreadSlice.h"

#include <QLoggingCategory>
#include <QProcess>

namespace {
Q_LOGGING_CATEGORY(lcLauncher, "orvel.platform.launcher")
}

bool DetachedAppLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    // The program inherits this thread's scheduling: give it the ordinary turns, not the short
    // ones the main thread asks for so that touches and keys are handled at once.
    const bool shortTurns = KdSdk::timeSliceUs() == KdSdk::kShortTimeSliceUs;
    if (shortTurns)
        KdSdk::requestDefaultTimeSlice();
    const bool started = QProcess::startDetached(program, arguments);
    if (shortTurns)
        KdSdk::requestShortTimeSlice();
    if (!started)
        qCWarning(lcLauncher) << "could not start" << program;
    return started;
}
