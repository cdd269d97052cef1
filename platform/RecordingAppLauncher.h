#pragma once

#include "platform/AppLauncher.h"

#include <QList>
#include <QPair>

// Test double: keeps every start it is asked for and starts nothing.
class RecordingAppLauncher : public AppLauncher {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        started.append({ program, arguments });
        return true;
    }

    QList<QPair<QString, QStringList>> started;
};
