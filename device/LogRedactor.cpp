#include "device/LogRedactor.h"

#include <QDebug>
#include <QJsonArray>
#include <QMutex>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {
// OBS WebSocket's own shortest password; every token is far longer. A shorter value would mask
// ordinary words and numbers all over the log.
constexpr int kShortestSecret = 6;

struct SecretRegistry {
    QMutex lock;
    // Longest first: a secret that holds another is masked whole.
    QStringList secrets;
};

// Made once and never destroyed: the log handler masks lines raised while the process ends,
// after static objects have gone.
SecretRegistry &registry()
{
    static SecretRegistry *const kInstance = new SecretRegistry;
    return *kInstance;
}

// The value of each "token=" query item ("?token=" or "&token="), up to the next item, fragment,
// quote or space. Plain code rather than a regular expression, whose engine keeps state that
// Qt frees at exit.
void maskTokenQueries(QString &text)
{
    static constexpr QLatin1String kItem = latin1Text("token=");
    const auto ends = [](QChar c) {
        return c == QLatin1Char('&') || c == QLatin1Char('#') || c == QLatin1Char('"') || c == QLatin1Char('\'')
            || c.isSpace();
    };
    for (int at = text.indexOf(kItem, 1); at > 0; at = text.indexOf(kItem, at + 1)) {
        if (text.at(at - 1) != QLatin1Char('?') && text.at(at - 1) != QLatin1Char('&'))
            continue;
        const int value = at + kItem.size();
        int end = value;
        while (end < text.size() && !ends(text.at(end)))
            ++end;
        if (end > value)
            text.replace(value, end - value, LogRedactor::kMask);
    }
}
} // namespace

void LogRedactor::addSecret(const QString &secret)
{
    if (secret.size() < kShortestSecret)
        return;
    SecretRegistry &r = registry();
    {
        // The same token comes again and again (every message of a peer that carries it).
        QMutexLocker locker(&r.lock);
        if (r.secrets.contains(secret))
            return;
    }
    // As lines carry it: raw, quoted by qDebug() (which escapes quotes, backslashes and
    // unprintable characters), inside JSON text, and percent-encoded in a query or a form.
    QStringList forms { secret };
    QString quoted;
    QDebug(&quoted).nospace() << secret;
    forms << quoted.mid(1, quoted.size() - 2);
    const QString json = QString::fromUtf8(QJsonDocument(QJsonArray { secret }).toJson(QJsonDocument::Compact));
    forms << json.mid(2, json.size() - 4);
    forms << QString::fromLatin1(QUrl::toPercentEncoding(secret));
    QMutexLocker locker(&r.lock);
    bool added = false;
    for (const QString &form : qAsConst(forms))
        if (form.size() >= kShortestSecret && !r.secrets.contains(form)) {
            r.secrets.append(form);
            added = true;
        }
    if (added)
        std::stable_sort(
            r.secrets.begin(), r.secrets.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

void LogRedactor::learnSecrets(const QJsonValue &message)
{
    if (message.isArray()) {
        for (const QJsonValue &item : message.toArray())
            learnSecrets(item);
        return;
    }
    const QJsonObject object = message.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.value().isString() && isSecretKey(it.key()))
            addSecret(it.value().toString());
        else if (it.value().isObject() || it.value().isArray())
            learnSecrets(it.value());
    }
}

void LogRedactor::learnSecrets(const QJsonDocument &message)
{
    learnSecrets(message.isArray() ? QJsonValue(message.array()) : QJsonValue(message.object()));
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
    QString out = text;
    maskTokenQueries(out);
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
