#pragma once

#include <QString>
#include <QThread>
#include <QVariant>

namespace KdSdk {
class KdCore;
class KdDeviceManager;
} // namespace KdSdk

// Opens the console off the main thread, once: raises 251 when the single console
// listed was opened, 252 when opening it failed, 253 when more than one is listed.
class OpenDeviceThread : public QThread {
    Q_OBJECT
public:
    explicit OpenDeviceThread(QObject *parent = nullptr);
    ~OpenDeviceThread() override;

    void setParameter(KdSdk::KdDeviceManager *manager, KdSdk::KdCore *core);
    // The core to open and whether it was opened. Valid once the run has ended.
    bool getOpenResult(KdSdk::KdCore **core) const;
    // The id of the console the run tried to open; empty when none was tried.
    QString deviceId() const { return m_deviceId; }

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

protected:
    void run() override;

private:
    KdSdk::KdDeviceManager *m_manager = nullptr;
    KdSdk::KdCore *m_core = nullptr;
    bool m_opened = false;
    QString m_deviceId;
};
