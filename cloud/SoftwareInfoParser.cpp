/*
 * Turns the service's JSON reply into SoftwareInfo entries and filters them against the installed
 * application, firmware and driver versions. Both steps compare versions as the single integers
 * built by version2VerionNumber, so both depend on its weighting.
 */
#include "cloud/SoftwareInfoParser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <limits>

int version2VerionNumber(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    static const qint64 kFour[] = { 1000000, 10000, 100, 1 };
    static const qint64 kThree[] = { 10000, 100, 1 };
    const qint64 *weights = parts.size() == 4 ? kFour : parts.size() == 3 ? kThree : nullptr;
    if (!weights)
        return 0;
    // 64 bits, each part bounded first: a first part of 2148 and more no longer wraps
    // into a negative number but saturates.
    constexpr qint64 kPartLimit = 1000000000;
    qint64 sum = 0;
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        qint64 value = parts.at(i).trimmed().toLongLong(&ok);
        if (!ok)
            value = 0;
        value = qBound(-kPartLimit, value, kPartLimit);
        sum += value * weights[i];
    }
    return int(qBound<qint64>(std::numeric_limits<int>::min(), sum, std::numeric_limits<int>::max()));
}

namespace {

// Every value of the reply is a JSON string; anything else reads as empty.
QString textOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// A missing, non-string or non-numeric value gives 0.
int numberOf(const QJsonObject &object, const char *key)
{
    return textOf(object, key).toInt();
}

} // namespace

SoftwareInfoParser::SoftwareInfoParser(QObject *parent)
    : QObject(parent)
{
}

QList<AudioMixer::SoftwareInfo> SoftwareInfoParser::parserSoftwareInfo(const QString &text)
{
    QList<AudioMixer::SoftwareInfo> result;
    // Text that is not a JSON array yields an empty list; an element that is not an object becomes
    // an empty object, so its entry gets empty texts and zero numbers.
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue &element : array) {
        const QJsonObject o = element.toObject();
        AudioMixer::SoftwareInfo info;
        info.version = textOf(o, "version");
        info.versionNumber = version2VerionNumber(info.version);
        const QString category = textOf(o, "p_category_s");
        // An unknown category is type 0, never the type of the element before it.
        if (category == QLatin1String("20")) {
            info.type = 2;
            info.name = QStringLiteral("Orvel Firmware");
        } else if (category == QLatin1String("120")) {
            info.type = 1;
            info.name = QStringLiteral("Quorvex Orvel");
        } else if (category == QLatin1String("10")) {
            info.type = 3;
            info.name = QStringLiteral("Orvel Driver");
        }
        info.os = numberOf(o, "os");
        info.country = textOf(o, "country");
        info.description = textOf(o, "description");
        info.downloadGlobal = textOf(o, "download_global");
        info.downloadFtp = textOf(o, "download_ftp");
        info.showDownload = numberOf(o, "show_download");
        info.typeOs = numberOf(o, "type_os");
        info.teachUrl = textOf(o, "teach_url");
        info.showBeta = numberOf(o, "show_beta");
        info.showDownloadIsTwo = info.showDownload == 2;
        // Lower-cased, the same form DownloadManager::setExpectedSha256 keeps.
        info.sha256 = textOf(o, "sha256").toLower();
        result.append(info);
    }
    return result;
}

// Erases entries of types 1 to 3 (application, firmware, driver) whose version does not beat the
// installed one of that type, and leaves entries of any other type untouched; returns true when a
// typed entry stays. For example, with the application at "1.2.3" (10203), a type-1 entry at
// "1.3.0" (10300) stays and makes the result true, while one at "1.2.3" is erased.
bool SoftwareInfoParser::haveNewUpdateInfo(QList<AudioMixer::SoftwareInfo> &list, const QString &appVersion,
    const QString &firmwareVersion, const QString &driverVersion)
{
    const int installed[] = { version2VerionNumber(appVersion), version2VerionNumber(firmwareVersion),
        version2VerionNumber(driverVersion) };
    bool newer = false;
    for (auto it = list.begin(); it != list.end();) {
        if (it->type < 1 || it->type > 3) {
            ++it;
            continue;
        }
        if (it->versionNumber > installed[it->type - 1]) {
            newer = true;
            ++it;
        } else {
            it = list.erase(it);
        }
    }
    return newer;
}
