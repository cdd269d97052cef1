#pragma once

#include <QString>

#include <memory>

// Whether a program runs, by its process name. The installed probe answers; Linux scans
// /proc, tests put a double in place.
class ProcessProbe {
public:
    virtual ~ProcessProbe() = default;

    // True when a process whose name is exactly `name` runs.
    virtual bool isRunning(const QString &name) = 0;

    static std::shared_ptr<ProcessProbe> instance();
    // Null puts the /proc scan back.
    static void setInstance(std::shared_ptr<ProcessProbe> probe);
};

// Reads /proc/<pid>/comm of every process: no program is started, nothing blocks for long.
class ProcProcessProbe : public ProcessProbe {
public:
    explicit ProcProcessProbe(const QString &procRoot = QStringLiteral("/proc"))
        : m_root(procRoot)
    {
    }
    bool isRunning(const QString &name) override;

private:
    QString m_root;
};
