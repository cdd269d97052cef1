#pragma once

#include <kd520core/KdCore.h>

#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtWidgets/QWidget>

#include <libusb-1.0/libusb.h>

namespace KdSdk {

class Thread;

// Finds consoles on USB, follows plug and unplug, and opens a console into a KdCore.
//
// Locking: arrivalMutex guards pendingDevice, deviceMap and deviceList for every
// thread that touches them (event thread, arrival thread, callers). Every device
// kept in pendingDevice or deviceMap holds its own libusb reference, so a console
// that leaves never leaves a dangling pointer behind. Signals are emitted with no
// lock held, and no libusb call that can wait (open, strings, close) is made with
// arrivalMutex held: the hot-plug callback takes it on the event thread, which holds
// libusb's event lock meanwhile.
class KdDeviceManagerPrivate : public QWidget {
    Q_OBJECT
public:
    KdDeviceManagerPrivate();
    ~KdDeviceManagerPrivate() override;

    static void handleEvent(void *object);
    static void handleDevice(void *object);
    static int LIBUSB_CALL hotplugCallback(
        libusb_context *ctx, libusb_device *device, libusb_hotplug_event event, void *user);
    void checkHotplugDevice(libusb_device *device, libusb_hotplug_event event);
    // The arrival step: turns the pending device into a map entry once its strings can be read.
    void deviceArrived();

    // Enumerates the bus into map (deviceMap in practice), replacing its entries;
    // each entry holds a reference of its own. -6 when the bus cannot be listed.
    int getDeviceList(QMap<QString, libusb_device *> &map);
    int getDeviceList(QMap<QString, QString> &list);
    QString getDeviceKey(libusb_device *device);
    QString getDeviceKey(const QString &product, const QString &id) const;
    QString getDeviceNameByKey(const QString &key) const;
    QString getDeviceIdByKey(const QString &key) const;
    QString getDeviceNameById(QString id);

    int openDevice(QString &id, KdSdk::KdCore *core, bool flag);
    libusb_device_handle *openDevice(QString id);
    void closeDevice(KdSdk::KdCore *core);

    // for tests: the private object of a manager, and what it holds right now
    static KdDeviceManagerPrivate *of(KdDeviceManager *manager) { return manager ? manager->d : nullptr; }
    bool hasPendingDevice() const;
    int knownDevices() const;
    bool hotplugRegistered() const { return hotplugHandle > 0; }
    // The context every USB look-up of the library goes through (also the DFU update).
    libusb_context *libusbContext() const { return context; }

    static constexpr qint64 kArrivalPeriodMs = 500;
    static constexpr int kMaxStringLength = 255;

public slots:
    void onDeviceArrived(QString id);
    void onDeviceLeft(QString id);

signals:
    void deviceArrived(QString name, QString id);
    void deviceLeft(QString id);

private:
    void clearMapLocked(QMap<QString, libusb_device *> &map);
    void setPendingLocked(libusb_device *device);

    libusb_context *context = nullptr;
    libusb_device **deviceList = nullptr;
    libusb_device *pendingDevice = nullptr;
    int hotplugHandle = 0;
    Thread *eventThread = nullptr;
    Thread *arrivalThread = nullptr;
    mutable QMutex arrivalMutex;
    QMap<QString, libusb_device *> deviceMap;
    bool m_hotplugCapable = false;
    int m_eventErrorRun = 0; // event thread only
};

} // namespace KdSdk
