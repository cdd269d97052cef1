#pragma once

// The largest hotkey store the product lets a user make: profiles of 104 keys (5 pages of 20
// and 4 function keys), each the type-text key at its largest (a 500-character text, a
// 32-character title, a 200-character picture path), in the shape the hotkey store writes
// ("KdHotkeyProfiles.plist": 9 entries a key, the payload compact JSON as data). Shared by the
// format's tests and its benchmark.

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QString>

namespace FullProfiles {

constexpr int kKeys = 104;
constexpr int kMostProfiles = 1024;

inline QString uuid(int kind, int a, int b)
{
    return QStringLiteral("{%1-%2-4000-8000-%3}")
        .arg(kind, 8, 16, QLatin1Char('0'))
        .arg(a & 0xffff, 4, 16, QLatin1Char('0'))
        .arg(qint64(a) << 16 | b, 12, 16, QLatin1Char('0'));
}

inline QByteArray payload(int profile, int key)
{
    QString picture
        = QStringLiteral("/home/a-rather-long-user-name/Pictures/streaming/keys/%1-%2-").arg(profile).arg(key);
    picture += QString(200 - 4 - picture.size(), QLatin1Char('p')) + QStringLiteral(".png");
    const QJsonObject object { { "text", QString(500, QLatin1Char('t')) }, { "title", QString(32, QLatin1Char('T')) },
        { "ImageFilename", picture }, { "enter", true }, { "delayMs", 250 }, { "color", "#00ff00" }, { "fontSize", 24 },
        { "section", 1 }, { "mode", 2 } };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The settings of a hotkey store of `profiles` full profiles, as QSettings hands them to the
// format.
inline QSettings::SettingsMap map(int profiles)
{
    QSettings::SettingsMap map;
    map.insert(QStringLiteral("App Info/RecentUsedHotkeyProfileId"), uuid(1, 0, 0));
    map.insert(QStringLiteral("App Info/DefaultHotkeyProfileId"), uuid(1, 0, 0));
    map.insert(QStringLiteral("ProfileGroup/ProfileArray/size"), profiles);
    for (int p = 0; p < profiles; ++p) {
        const QString profile = QStringLiteral("ProfileGroup/ProfileArray/%1/").arg(p + 1);
        map.insert(profile + "profile_id", uuid(1, p, 0));
        map.insert(profile + "title", QStringLiteral("Profile %1 ").arg(p) + QString(20, QLatin1Char('x')));
        map.insert(profile + "type", 1);
        map.insert(profile + "plugins/size", kKeys);
        for (int k = 0; k < kKeys; ++k) {
            const QString key = profile + QStringLiteral("plugins/%1/").arg(k + 1);
            map.insert(key + "id", uuid(2, p, k));
            map.insert(key + "category", QStringLiteral("com.quorvex.system.text"));
            map.insert(key + "type", 1);
            map.insert(key + "slot", k);
            map.insert(key + "groupId", uuid(3, p, k));
            map.insert(key + "page", k < 100 ? k / 20 : -1);
            map.insert(key + "x", k % 5);
            map.insert(key + "y", k % 20 / 5);
            map.insert(key + "payload", payload(p, k));
        }
    }
    return map;
}

} // namespace FullProfiles
