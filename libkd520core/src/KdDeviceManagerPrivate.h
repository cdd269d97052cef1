#pragma once

#include <kd520core/KdCore.h>

#include <QtCore/QMap>
#include <QtWidgets/QWidget>

namespace KdSdk {

// Finds consoles on USB and opens them.
class KdDeviceManagerPrivate : public QWidget {
    Q_OBJECT
public:
    KdDeviceManagerPrivate();
    ~KdDeviceManagerPrivate() override;

    int getDeviceList(QMap<QString, QString> &list);
    int openDevice(QString &id, KdSdk::KdCore *core, bool flag);
    void closeDevice(KdSdk::KdCore *core);

signals:
    void deviceArrived(QString name, QString id);
    void deviceLeft(QString id);
};

} // namespace KdSdk
