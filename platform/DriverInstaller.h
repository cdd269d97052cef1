#pragma once

#include <QObject>
#include <QString>

#include <memory>

// Installs the virtual audio driver. On Linux the driver's stand-in runs inside OrvelHub,
// so there is no privileged installer: the installer only says what it would install.
// Installing never blocks the caller: `finished` follows once the step is over. A package
// path is handed on as one argument, never inside a command text.
class DriverInstaller : public QObject {
    Q_OBJECT
public:
    ~DriverInstaller() override = default;

    // Starts installing the package (empty: the driver that ships with the application).
    virtual void install(const QString &packagePath) = 0;
    // Gives up on a running install (the caller's time ran out); `finished(false)` follows.
    virtual void cancel() { }
    virtual bool isRunning() const = 0;

    // The installed installer; the Linux one unless one was set.
    static std::shared_ptr<DriverInstaller> instance();
    // Installs an installer; null puts the Linux one back.
    static void setInstance(std::shared_ptr<DriverInstaller> installer);

signals:
    void finished(bool ok);
};

// The Linux installer: nothing to install, one log line per request.
class LinuxDriverInstaller : public DriverInstaller {
    Q_OBJECT
public:
    void install(const QString &packagePath) override;
    bool isRunning() const override { return m_running; }

private:
    bool m_running = false;
};
