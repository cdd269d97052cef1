#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// The cloud sign-in record the settings store keeps in group TOKEN.
struct AccessTokenInfo {
    QString userId; // the member's numeric id in decimal
    QString accessToken;
    QString refreshToken;
    QString email;
    QDateTime expireOn; // when the access token expires
    QString loginType; // how the member signed in; kept as given

    bool operator==(const AccessTokenInfo &other) const
    {
        return userId == other.userId && accessToken == other.accessToken && refreshToken == other.refreshToken
            && email == other.email && expireOn == other.expireOn && loginType == other.loginType;
    }
    bool operator!=(const AccessTokenInfo &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(AccessTokenInfo)
