#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>

// The one place log text passes through when it may carry a secret: the values of
// secret-looking JSON keys (tokens, passwords, secrets) are masked at any depth, and run-time
// secrets registered here (the hub's per-run token) are masked wherever they appear in text.
class LogRedactor {
public:
    static constexpr QLatin1String kMask { "<redacted>" };

    // Registers a secret known only at run time. Short values are ignored: masking them
    // would garble ordinary text without protecting anything.
    static void addSecret(const QString &secret);

    // True for key names that hold credentials ("accessToken", "refresh token", "password"...).
    static bool isSecretKey(const QString &key);

    static QJsonValue redact(const QJsonValue &value);
    static QJsonObject redact(const QJsonObject &object);
    // Masks registered secrets and the value of any "token=" query item.
    static QString redact(const QString &text);

    // Compact JSON of the redacted document, ready for a log line.
    static QString toLogText(const QJsonObject &object);
    static QString toLogText(const QJsonDocument &document);
};
