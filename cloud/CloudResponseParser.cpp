/*
 * Turns the text bodies of the cloud account service's replies into values. Each parse method
 * reads the body as one JSON object and picks its keys through three helpers, which give an empty
 * text, 0 or false for anything of the wrong JSON type. Its result tells whether the reply carried
 * what the caller needs. The methods share no state and fill only the out-parameters they are
 * given.
 */
#include "cloud/CloudResponseParser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

QJsonObject objectOf(const QString &body)
{
    // Invalid JSON, an array or a bare value all give an empty object, so every key lookup below
    // simply misses.
    return QJsonDocument::fromJson(body.toUtf8()).object();
}

QString textOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // A missing key and a number both read as an empty text, which the callers treat as absent.
    return value.isString() ? value.toString() : QString();
}

// An integral JSON number, else 0. JSON numbers are doubles: only values a double holds
// exactly and that fit 64 bits count.
qint64 integerOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // Examples: 42.0 gives 42, while 42.5, NaN, infinity and any value larger in size than 2^53
    // give 0.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9007199254740992.0)
        return 0;
    return qint64(d);
}

bool flagOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // Only a JSON true counts; the text "true" or the number 1 reads as false.
    return value.isBool() && value.toBool();
}

} // namespace

bool CloudResponseParser::parseRequestIdResponse(const QString &body, QString &requestId)
{
    // requestId is overwritten even when the parse fails, then with the empty text.
    requestId = textOf(objectOf(body), "request_id");
    return !requestId.isEmpty();
}

bool CloudResponseParser::parseAddAccountResponse(const QString &body, QString &accountId)
{
    accountId = textOf(objectOf(body), "account_id");
    return !accountId.isEmpty();
}

bool CloudResponseParser::parseLoginResponse(const QString &body, AccessTokenInfo &info)
{
    const QJsonObject o = objectOf(body);
    // The keys only need to exist: present keys of the wrong type still return true, with empty
    // texts or a 0 that becomes the text "0".
    for (const char *key : { "access_token", "refresh_token", "expires_in", "user_id", "email" }) {
        if (!o.contains(QLatin1String(key)))
            return o.contains(QLatin1String("account_id"));
    }
    info.accessToken = textOf(o, "access_token");
    info.refreshToken = textOf(o, "refresh_token");
    // Seconds since the epoch, not from now; local time as the rest of the record.
    info.expireOn = QDateTime::fromSecsSinceEpoch(integerOf(o, "expires_in"), Qt::UTC).toLocalTime();
    // The user id arrives as a number and is kept as its decimal text, e.g. 1234 gives "1234".
    info.userId = QString::number(integerOf(o, "user_id"));
    info.email = textOf(o, "email");
    return true;
}

bool CloudResponseParser::parseCheckLoginResponse(const QString &body, AccessTokenInfo &info)
{
    return parseLoginResponse(body, info);
}

bool CloudResponseParser::parseRemoveAccountResponse(const QString &body)
{
    // Exact, case-sensitive match: "Success" or a missing message gives false.
    return textOf(objectOf(body), "message") == QLatin1String("success");
}

bool CloudResponseParser::parseRevokeTokenResponse(const QString &body)
{
    return textOf(objectOf(body), "message") == QLatin1String("success");
}

bool CloudResponseParser::parseGetProfileResponse(const QString &body, Profile &profile)
{
    const QJsonObject o = objectOf(body);
    // A missing or non-integral id still becomes "0", so the result rests on email and username
    // being non-empty strings.
    profile.id = QString::number(integerOf(o, "id"));
    profile.email = textOf(o, "email");
    profile.username = textOf(o, "username");
    return !profile.id.isEmpty() && !profile.email.isEmpty() && !profile.username.isEmpty();
}

AccountInfo::TYPE CloudResponseParser::typeFromProvider(const QString &provider)
{
    if (provider == QLatin1String("GOOGLE"))
        return AccountInfo::YOUTUBE;
    if (provider == QLatin1String("TWITCH"))
        return AccountInfo::TWITCH;
    if (provider == QLatin1String("FACEBOOK"))
        return AccountInfo::FACEBOOK;
    return AccountInfo::OTHER;
}

bool CloudResponseParser::parseAccountListResponse(const QString &body, QList<AccountInfo> &accounts)
{
    const QJsonObject o = objectOf(body);
    // A body without the key fails; a value that is not an array reads as empty and succeeds with
    // nothing added.
    if (!o.contains(QLatin1String("accounts")))
        return false;
    const QJsonArray list = o.value("accounts").toArray();
    for (const QJsonValue &element : list) {
        // A non-object element reads as an empty object and so fails the key check. Elements are
        // appended to whatever the list already held, so a failure leaves the earlier elements of
        // this body in place.
        const QJsonObject a = element.toObject();
        for (const char *key : { "id", "email", "username", "provider", "login_account" }) {
            if (!a.contains(QLatin1String(key)))
                return false;
        }
        AccountInfo account;
        account.id = textOf(a, "id");
        account.email = textOf(a, "email");
        account.username = textOf(a, "username");
        account.type = typeFromProvider(textOf(a, "provider"));
        account.loginAccount = flagOf(a, "login_account");
        accounts.append(account);
    }
    return true;
}

bool CloudResponseParser::parseRefreshTokenResponse(const QString &body, QString &accessToken, QString &refreshToken)
{
    const QJsonObject o = objectOf(body);
    // Both keys must exist, but as in the login reply their types are not checked.
    if (!o.contains(QLatin1String("access_token")) || !o.contains(QLatin1String("refresh_token")))
        return false;
    accessToken = textOf(o, "access_token");
    refreshToken = textOf(o, "refresh_token");
    return true;
}

bool CloudResponseParser::parseRefreshCdnAccountTokenResponse(const QString &body)
{
    const QJsonArray accounts = objectOf(body).value("accounts").toArray();
    if (accounts.isEmpty())
        return false;
    // Only the first account's message decides; later elements are not looked at.
    return textOf(accounts.first().toObject(), "message") == QLatin1String("success");
}
