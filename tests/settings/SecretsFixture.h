#pragma once

// What the secret tests share: one value for every secret the settings store keeps, a
// sign-in that sets them all, a reading of every getter, and a search of the store's
// files for the secrets' text.

#include "settings/CommonSettingController.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsSecrets.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QStringList>
#include <QVariantMap>

namespace SecretsFixture {

// Distinct and long enough that a hit in a file cannot be chance; plain ASCII, so the
// bytes are the same in an XML or a binary property list.
const QString kAccessToken = QStringLiteral("cloud-access-7f3a9c2e51");
const QString kRefreshToken = QStringLiteral("cloud-refresh-b81d4406aa");
const QString kStreamlabsToken = QStringLiteral("streamlabs-token-4c0ffee9");
const QString kObsPassword = QStringLiteral("obs-password-9d2e7b13");
const QString kSpotifyAccess = QStringLiteral("spotify-access-2b6f8e01");
const QString kSpotifyRefresh = QStringLiteral("spotify-refresh-c47a5d30");

inline QStringList allSecrets()
{
    return { kAccessToken, kRefreshToken, kStreamlabsToken, kObsPassword, kSpotifyAccess, kSpotifyRefresh };
}

inline CommonSettingController *settingsStore()
{
    return CommonSettingController::getInstance();
}

inline void signInEverywhere()
{
    CommonSettingController *s = settingsStore();
    s->setAccessTokenInfo({ "10234", kAccessToken, kRefreshToken, "member@example.com",
        QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC), "google" });
    s->setStreamlabsToken(kStreamlabsToken, 59650);
    int port = 4455;
    QString password = kObsPassword;
    s->setObsWebSocketsInfo(port, password);
    s->setSpotifyInfo({ { "user id", "sp-user" }, { "user email", "sp@example.com" }, { "user name", "Sp" },
        { "access token", kSpotifyAccess }, { "refresh token", kSpotifyRefresh }, { "product", "premium" } });
}

inline void signOutEverywhere()
{
    CommonSettingController *s = settingsStore();
    s->clearAccessTokenInfo();
    s->setStreamlabsToken(QString(), -1);
    int port = -1;
    QString password;
    s->setObsWebSocketsInfo(port, password);
    s->setSpotifyInfo(QJsonObject());
}

// Whether every secret's value is known (stored, found in a file, set, or known absent).
inline bool everythingKnown()
{
    using Secret = SettingsSecrets::Secret;
    for (Secret secret : { Secret::CloudSignIn, Secret::StreamlabsToken, Secret::ObsPassword, Secret::SpotifySignIn })
        if (!SettingsSecrets::isKnown(secret))
            return false;
    return true;
}

// Every getter that returns a secret, with the values beside it.
inline QVariantMap readEverything()
{
    CommonSettingController *s = settingsStore();
    const AccessTokenInfo info = s->getAccessTokenInfo();
    QString token;
    int streamlabsPort = 0;
    s->getStreamlabsToken(token, streamlabsPort);
    int obsPort = 0;
    QString password;
    s->getObsWebSocketsInfo(obsPort, password);
    QJsonObject spotify;
    s->getSpotifyInfo(spotify);
    return { { "userId", info.userId }, { "accessToken", info.accessToken }, { "refreshToken", info.refreshToken },
        { "email", info.email }, { "expireOn", info.expireOn.toString(Qt::ISODate) }, { "loginType", info.loginType },
        { "streamlabs token", token }, { "streamlabs port", streamlabsPort }, { "obs port", obsPort },
        { "obs password", password }, { "spotify", spotify.toVariantMap() } };
}

inline QVariantMap signedInEverywhere()
{
    return { { "userId", "10234" }, { "accessToken", kAccessToken }, { "refreshToken", kRefreshToken },
        { "email", "member@example.com" }, { "expireOn", "2026-03-04T05:06:07Z" }, { "loginType", "google" },
        { "streamlabs token", kStreamlabsToken }, { "streamlabs port", 59650 }, { "obs port", 4455 },
        { "obs password", kObsPassword },
        { "spotify",
            QVariantMap { { "user id", "sp-user" }, { "user email", "sp@example.com" }, { "user name", "Sp" },
                { "access token", kSpotifyAccess }, { "refresh token", kSpotifyRefresh },
                { "product", "premium" } } } };
}

// Files as an earlier version wrote them after a sign-in: every secret in plain text.
inline void writePlainTextFiles(const QString &commonFile, const QString &spotifyFile)
{
    QSettings common(commonFile, PlistSettingsFormat::format());
    common.setValue("TOKEN/userId", "10234");
    common.setValue("TOKEN/accessToken", kAccessToken);
    common.setValue("TOKEN/refreshToken", kRefreshToken);
    common.setValue("TOKEN/email", "member@example.com");
    common.setValue("TOKEN/expireOn", "2026-03-04T05:06:07Z");
    common.setValue("TOKEN/loginType", "google");
    common.setValue("STREAMLABS/token", kStreamlabsToken);
    common.setValue("STREAMLABS/port", 59650);
    common.setValue("OBSWEBSOCKETS/port", 4455);
    common.setValue("OBSWEBSOCKETS/password", kObsPassword);
    QSettings spotify(spotifyFile, PlistSettingsFormat::format());
    const QVariantMap account = signedInEverywhere().value("spotify").toMap();
    for (auto it = account.cbegin(); it != account.cend(); ++it)
        spotify.setValue("SPOTIFY/" + it.key(), it.value());
}

// "<file>: <secret>" for every file below folder holding one of the secrets.
inline QStringList filesHolding(const QString &folder, const QStringList &secrets)
{
    QStringList hits;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            hits << path + QStringLiteral(": unreadable");
            continue;
        }
        const QByteArray bytes = file.readAll();
        for (const QString &secret : secrets)
            if (bytes.contains(secret.toUtf8()))
                hits << path + QStringLiteral(": ") + secret;
    }
    return hits;
}

} // namespace SecretsFixture
