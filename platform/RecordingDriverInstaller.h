#pragma once

#include "platform/DriverInstaller.h"

#include <QStringList>
#include <QTimer>

// Test double: keeps every package it is asked to install and "runs" for runMs on the
// event loop, so a test can see that the caller goes on meanwhile.
class RecordingDriverInstaller : public DriverInstaller {
    Q_OBJECT
public:
    RecordingDriverInstaller()
    {
        m_run.setSingleShot(true);
        connect(&m_run, &QTimer::timeout, this, [this] { emit finished(result); });
    }
    void install(const QString &packagePath) override
    {
        installed.append(packagePath);
        m_run.start(runMs);
    }
    void cancel() override
    {
        if (!m_run.isActive())
            return;
        m_run.stop();
        ++cancelled;
        emit finished(false);
    }
    bool isRunning() const override { return m_run.isActive(); }

    QStringList installed;
    int runMs = 0;
    bool result = true;
    int cancelled = 0;

private:
    QTimer m_run;
};
