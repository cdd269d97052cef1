#pragma once

#include <QObject>

class KdButtonInterface;

// The application's single face of the opened console. Process-wide: created by the
// first getInstance and kept for the life of the process.
class KdDeviceInterface : public QObject {
    Q_OBJECT
public:
    enum DEVICE_TYPE : int { DEVICE_TYPE_NONE = 0, DEVICE_TYPE_ORVEL = 1 };

    // The one instance; later calls return it whatever type they pass.
    static KdDeviceInterface *getInstance(DEVICE_TYPE type = DEVICE_TYPE_ORVEL);

    KdDeviceInterface(DEVICE_TYPE type, QObject *parent = nullptr);
    ~KdDeviceInterface() override;

    DEVICE_TYPE getDeviceType() const { return m_deviceType; }
    KdButtonInterface *getButtonInterface() const { return m_buttonInterface; }
    // Takes ownership; replaces (and deletes) the previous one.
    void setButtonInterface(KdButtonInterface *buttons);

private:
    DEVICE_TYPE m_deviceType;
    KdButtonInterface *m_buttonInterface = nullptr;
};
