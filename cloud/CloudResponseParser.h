#pragma once

#include "cloud/AccountInfo.h"
#include "cloud/Profile.h"
#include "settings/AccessTokenInfo.h"

#include <QList>
#include <QString>

// Reads the cloud account service's replies. A body that is not a JSON object reads as an
// empty object; a text value is empty unless it is a JSON string, an integer 0 unless it is
// an integral number, a flag false unless it is a boolean.
class CloudResponseParser {
public:
    static bool parseRequestIdResponse(const QString &body, QString &requestId);
    static bool parseAddAccountResponse(const QString &body, QString &accountId);
    // All five token keys fill the record; without them the result is whether
    // "account_id" is there, and the record stays as it was.
    static bool parseLoginResponse(const QString &body, AccessTokenInfo &info);
    static bool parseCheckLoginResponse(const QString &body, AccessTokenInfo &info);
    static bool parseRemoveAccountResponse(const QString &body);
    static bool parseRevokeTokenResponse(const QString &body);
    static bool parseGetProfileResponse(const QString &body, Profile &profile);
    // Appends the complete elements; the first incomplete one ends the parse with false.
    static bool parseAccountListResponse(const QString &body, QList<AccountInfo> &accounts);
    static bool parseRefreshTokenResponse(const QString &body, QString &accessToken, QString &refreshToken);
    static bool parseRefreshCdnAccountTokenResponse(const QString &body);

    // The account kind a provider text names (exact text).
    static AccountInfo::TYPE typeFromProvider(const QString &provider);
};
