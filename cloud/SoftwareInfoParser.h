#pragma once

#include "device/AudioMixer.h"

#include <QList>
#include <QObject>
#include <QString>

// a.b.c.d as a × 1000000 + b × 10000 + c × 100 + d, a.b.c as a × 10000 + b × 100 + c, any
// other form 0; parts that do not convert count 0. Held to the int range.
int version2VerionNumber(const QString &version);

// Reads the software-information reply and keeps the entries newer than what is installed.
class SoftwareInfoParser : public QObject {
    Q_OBJECT
public:
    explicit SoftwareInfoParser(QObject *parent = nullptr);

    // One record per element of the reply's array, in order; no array, no records.
    QList<AudioMixer::SoftwareInfo> parserSoftwareInfo(const QString &text);
    // Removes the application, firmware and driver entries that are not newer than the
    // installed version of their kind; true when any of them is newer.
    bool haveNewUpdateInfo(QList<AudioMixer::SoftwareInfo> &list, const QString &appVersion,
        const QString &firmwareVersion, const QString &driverVersion);
};
