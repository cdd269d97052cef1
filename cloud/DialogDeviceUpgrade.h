/*
 * Declares the update dialog. The setters store the current software, firmware and driver versions
 * and the offered updates, and updates() returns the stored list.
 */
#pragma once

#include "device/AudioMixer.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

class QPushButton;

// The list of available updates the update check offers.
class DialogDeviceUpgrade : public QDialog {
    Q_OBJECT
public:
    explicit DialogDeviceUpgrade(QWidget *parent = nullptr);

    void setCurrentSoftwareVersion(const QString &version) { m_softwareVersion = version; }
    void setCurrentFirmwareVersion(const QString &version) { m_firmwareVersion = version; }
    void setCurrentDriverVersion(const QString &version) { m_driverVersion = version; }
    void setupUpgrade(const QList<AudioMixer::SoftwareInfo> &list);
    void setUpgradeDialogButtonDisable(bool disable);

    QList<AudioMixer::SoftwareInfo> updates() const { return m_updates; }

signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);

private:
    QString m_softwareVersion;
    QString m_firmwareVersion;
    QString m_driverVersion;
    QList<AudioMixer::SoftwareInfo> m_updates;
    // Made by the constructor as a child of the dialog, which owns and deletes it.
    QPushButton *btnLater = nullptr;
};
