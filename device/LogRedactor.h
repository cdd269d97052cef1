#pragma once

#include "device/Latin1Text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The one place log text passes through when it may carry a secret: the values of
// secret-looking JSON keys (tokens, passwords, secrets) are masked at any depth, and run-time
// secrets registered here (the hub's per-run token) are masked wherever they appear in text.
class LogRedactor {
public:
    static constexpr QLatin1String kMask = latin1Text("<redacted>");

    // Registers a secret as soon as it is in memory (read, typed, or given by a peer), in every
    // form a line may carry it. Values under six characters (OBS WebSocket's shortest password;
    // every token is far longer) are ignored: masking them would garble ordinary text.
    static void addSecret(const QString &secret);

    // Registers every text held under a secret-looking key of a peer's message, at any depth:
    // a token the message brings is masked in every later line, not only in this message's.
    static void learnSecrets(const QJsonValue &message);
    // The same for a message as it came off the wire (an object or an array).
    static void learnSecrets(const QJsonDocument &message);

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
