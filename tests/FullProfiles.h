#pragma once

// Profile files as large as the product lets a user make them, in the stores' own shape; shared
// by the profile tests and the benchmarks.
//
// A full hotkey profile holds 104 keys: 5 pages of 20 touch keys (slot "widget", page 0-4,
// x 0-4, y 0-3) and the 4 function keys (slot "function_key", page 0, x and y 0-1), each the
// type-text key at its largest: a text of 500 characters (its page's limit), a title of 32 and a
// picture path of 200, as its settings page hands them over.

#include "settings/PlistSettingsFormat.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace FullProfiles {

constexpr int kPages = 5;
constexpr int kColumns = 5;
constexpr int kRows = 4;
constexpr int kFunctionKeys = 4;
constexpr int kKeysPerProfile = kPages * kColumns * kRows + kFunctionKeys; // 104
// The most profiles the "+" and copy buttons make.
constexpr int kMostProfiles = 1024;

inline const QString &textCategory()
{
    static const QString category = QStringLiteral("com.quorvex.system.text");
    return category;
}

// A text of exactly `length` characters, different for each seed, with what users type in it
// (spaces, punctuation, letters beyond ASCII, a line break).
inline QString textOf(int length, int seed)
{
    static const QString pattern = QStringLiteral("Orvel \u00e9t\u00e9 \u65e5\u672c <a&b> \"q\" line\n");
    // The seed at a fixed width: every text of a length takes the same bytes, so a file's size
    // follows from its count of profiles.
    QString text = QString::number(seed).rightJustified(7, QLatin1Char('0')) + QLatin1Char(' ');
    while (text.size() < length)
        text += pattern;
    text.truncate(length);
    return text;
}

// The stored settings of a type-text key at its largest.
inline QJsonObject fullTextPayload(int seed)
{
    QString image = QStringLiteral("/home/user/Pictures/orvel/");
    image += textOf(200 - image.size() - 4, seed).replace(QLatin1Char('\n'), QLatin1Char('_'));
    image += QStringLiteral(".png");
    return QJsonObject { { QStringLiteral("Title"), textOf(32, seed) }, { QStringLiteral("ImagePath"), image },
        { QStringLiteral("SendText"), textOf(500, seed) },
        { QStringLiteral("PressEnterStatus"), QStringLiteral("true") } };
}

inline QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One key of a full profile, as the hotkey store keeps it.
struct Key {
    QString id;
    QString slot;
    int page = 0;
    int x = 0;
    int y = 0;
    QJsonObject payload;
};

// The 104 keys of full profile number `profile`.
inline QList<Key> fullKeys(int profile)
{
    QList<Key> keys;
    for (int page = 0; page < kPages; ++page)
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x)
                keys.append({ newId(), QStringLiteral("widget"), page, x, y,
                    fullTextPayload(profile * kKeysPerProfile + keys.size()) });
    for (int k = 0; k < kFunctionKeys; ++k)
        keys.append({ newId(), QStringLiteral("function_key"), 0, k % 2, k / 2,
            fullTextPayload(profile * kKeysPerProfile + keys.size()) });
    return keys;
}

// Writes `count` full hotkey profiles into the hotkey store's file at `path`, entry for entry as
// the store writes it; the first is current and default. Returns the profiles' ids.
inline QStringList writeFullHotkeyProfiles(const QString &path, int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids.append(newId());
    QSettings s(path, PlistSettingsFormat::format());
    s.clear();
    s.beginGroup(QStringLiteral("App Info"));
    s.setValue(QStringLiteral("RecentUsedHotkeyProfileId"), ids.value(0));
    s.setValue(QStringLiteral("DefaultHotkeyProfileId"), ids.value(0));
    s.endGroup();
    s.beginGroup(QStringLiteral("ProfileGroup"));
    s.beginWriteArray(QStringLiteral("ProfileArray"), count);
    for (int i = 0; i < count; ++i) {
        s.setArrayIndex(i);
        s.setValue(QStringLiteral("profile_id"), ids.at(i));
        s.setValue(QStringLiteral("title"), textOf(32, i));
        s.setValue(QStringLiteral("type"), QStringLiteral("widgets"));
        const QList<Key> keys = fullKeys(i);
        s.beginWriteArray(QStringLiteral("plugins"), keys.size());
        for (int j = 0; j < keys.size(); ++j) {
            const Key &key = keys.at(j);
            s.setArrayIndex(j);
            s.setValue(QStringLiteral("id"), key.id);
            s.setValue(QStringLiteral("category"), textCategory());
            s.setValue(QStringLiteral("type"), QStringLiteral("hotkey"));
            s.setValue(QStringLiteral("slot"), key.slot);
            s.setValue(QStringLiteral("groupId"), QString());
            s.setValue(QStringLiteral("page"), key.page);
            s.setValue(QStringLiteral("x"), key.x);
            s.setValue(QStringLiteral("y"), key.y);
            s.setValue(QStringLiteral("payload"), QJsonDocument(key.payload).toJson(QJsonDocument::Compact));
        }
        s.endArray();
    }
    s.endArray();
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError ? ids : QStringList();
}

// Turns the mixer store's file at `path` (as its store wrote it, one profile or more) into one of
// `count` profiles: copies of its first, each under an id and a title of its own.
inline bool growMixerProfiles(const QString &path, int count)
{
    QSettings s(path, PlistSettingsFormat::format());
    const QString array = QStringLiteral("ProfileInfo/ArrayProfile/");
    const QString first = array + QStringLiteral("1/");
    QList<QPair<QString, QVariant>> entries;
    for (const QString &key : s.allKeys()) {
        if (key.startsWith(first))
            entries.append({ key.mid(first.size()), s.value(key) });
        else if (key.startsWith(array))
            s.remove(key);
    }
    if (entries.isEmpty())
        return false;
    for (int i = 1; i <= count; ++i) {
        const QString prefix = array + QString::number(i) + QLatin1Char('/');
        for (const auto &entry : qAsConst(entries)) {
            QVariant value = entry.second;
            if (entry.first == QLatin1String("profile.id"))
                value = newId();
            else if (entry.first == QLatin1String("profile.title"))
                value = textOf(32, i);
            s.setValue(prefix + entry.first, value);
        }
    }
    s.setValue(array + QStringLiteral("size"), count);
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace FullProfiles
