#include "device/LogRedactor.h"

#include <QJsonArray>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

namespace {
constexpr int kShortestSecret = 8;

struct SecretRegistry {
    QMutex lock;
    QSet<QString> secrets;
};

SecretRegistry &registry()
{
    static SecretRegistry instance;
    return instance;
}
} // namespace

void LogRedactor::addSecret(const QString &secret)
{
    if (secret.size() < kShortestSecret)
        return;
    SecretRegistry &r = registry();
    QMutexLocker locker(&r.lock);
    r.secrets.insert(secret);
}

bool LogRedactor::isSecretKey(const QString &key)
{
    static const char *const kWords[]
        = { "token", "password", "passwd", "secret", "authorization", "cookie", "apikey", "api_key" };
    const QString lower = key.toLower();
    for (const char *word : kWords)
        if (lower.contains(QLatin1String(word)))
            return true;
    return false;
}

QJsonValue LogRedactor::redact(const QJsonValue &value)
{
    if (value.isObject())
        return redact(value.toObject());
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(redact(item));
        return out;
    }
    if (value.isString())
        return redact(value.toString());
    return value;
}

QJsonObject LogRedactor::redact(const QJsonObject &object)
{
    QJsonObject out;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonValue v = it.value();
        // Empty values stay visible: "no token" is useful in a log and reveals nothing.
        const bool empty = v.isNull() || v.isUndefined() || (v.isString() && v.toString().isEmpty());
        if (isSecretKey(it.key()) && !empty)
            out.insert(it.key(), QString(kMask));
        else
            out.insert(it.key(), redact(v));
    }
    return out;
}

QString LogRedactor::redact(const QString &text)
{
    static const QRegularExpression kTokenQuery(QStringLiteral("([?&]token=)[^&#\\s\"']+"));
    QString out = text;
    out.replace(kTokenQuery, QStringLiteral("\\1") + kMask);
    SecretRegistry &r = registry();
    QMutexLocker locker(&r.lock);
    for (const QString &secret : qAsConst(r.secrets))
        out.replace(secret, kMask);
    return out;
}

QString LogRedactor::toLogText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(redact(object)).toJson(QJsonDocument::Compact));
}

QString LogRedactor::toLogText(const QJsonDocument &document)
{
    if (document.isObject())
        return toLogText(document.object());
    if (document.isArray())
        return QString::fromUtf8(
            QJsonDocument(redact(QJsonValue(document.array())).toArray()).toJson(QJsonDocument::Compact));
    return QString();
}
