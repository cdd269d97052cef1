#pragma once

#include "platform/AppLauncher.h"

// QProcess::startDetached with the program and its arguments as given.
class DetachedAppLauncher : public AppLauncher {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
};
