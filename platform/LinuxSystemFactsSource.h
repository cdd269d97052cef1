#pragma once

#include "platform/SystemFactsSource.h"

// The computer's facts as Linux exposes them: the model from the firmware tables
// (DMI, or the device tree), the processor from /proc/cpuinfo and cpufreq, the memory
// from /proc/meminfo, the first graphics device from /sys/class/drm (named through the
// PCI id list when one is installed), the first screen from QScreen, the system from
// os-release and the kernel from /proc/sys/kernel. A fact that cannot be read is left
// out of the report.
class LinuxSystemFactsSource : public SystemFactsSource {
public:
    // rootPath: the folder /sys, /proc, /etc and /usr are found under ("/" on a real system).
    explicit LinuxSystemFactsSource(const QString &rootPath = QStringLiteral("/"));

    void prepare() override;
    QByteArray report() override;
    QString countryName() override;
    QString languageName() override;

private:
    QString filePath(const QString &relative) const;
    QString readText(const QString &relative) const;
    QString readFirstLine(const QString &relative) const;
    QString modelIdentifier() const;
    QString serialNumber() const;
    QString processorName(const QString &cpuinfo) const;
    QString processorSpeed(const QString &cpuinfo) const;
    QString memory() const;
    QString chipsetModel() const;
    QString pciDeviceName(const QString &vendorId, const QString &deviceId) const;
    QString systemVersion() const;
    QString kernelVersion() const;

    QString m_root;
    // The first screen, as prepare() found it on the main thread.
    struct Screen {
        bool present = false;
        QString name;
        int width = 0;
        int height = 0;
        int depth = 0;
    } m_screen;
};
