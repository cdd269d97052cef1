#include "platform/DetachedAppLauncher.h"

#include <QLoggingCategory>
#include <QProcess>

namespace {
Q_LOGGING_CATEGORY(lcLauncher, "orvel.platform.launcher")
}

bool DetachedAppLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    const bool started = QProcess::startDetached(program, arguments);
    if (!started)
        qCWarning(lcLauncher) << "could not start" << program;
    return started;
}
