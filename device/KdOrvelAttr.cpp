/*
 * Keeps one process-wide instance, built on the first getInstance call. Construction draws 32
 * random bytes from the system generator, hex-encodes them into a 64-character token and registers
 * that token with LogRedactor. hubUrl joins the loopback address, the stored port and the token
 * into one URL, and builds it even while the port is still 0.
 */
#include "device/KdOrvelAttr.h"

#include "device/KdStrings.h"
#include "device/LogRedactor.h"

#include <QRandomGenerator>
#include <QUrlQuery>
#include <QtDebug>

#include <array>

KdOrvelAttr::KdOrvelAttr()
{
    std::array<quint32, 8> words {};
    // 8 words of 4 bytes give 32 bytes, which toHex turns into 64 characters.
    QRandomGenerator::system()->fillRange(words.data(), int(words.size()));
    m_hubToken
        = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words.data()), int(sizeof(words))).toHex());
    LogRedactor::addSecret(m_hubToken);
}

KdOrvelAttr *KdOrvelAttr::getInstance()
{
    // A function-local static, initialised once on the first call; C++ makes that first
    // initialisation thread-safe.
    static KdOrvelAttr instance;
    return &instance;
}

int KdOrvelAttr::port() const
{
    return m_port;
}

void KdOrvelAttr::setPort(int port)
{
    qDebug() << "[KdOrvelAttr][setPort]" << port;
    m_port = port;
}

QString KdOrvelAttr::applicationName() const
{
    return KdApp::kProductName;
}

QString KdOrvelAttr::preferencesPath() const
{
    return QString();
}

QString KdOrvelAttr::spotifyConfigurationFilename() const
{
    return QString();
}

QString KdOrvelAttr::hubToken() const
{
    return m_hubToken;
}

QString KdOrvelAttr::hubTokenQueryKey()
{
    return QStringLiteral("token");
}

QUrl KdOrvelAttr::hubUrl() const
{
    QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(m_port));
    QUrlQuery query;
    query.addQueryItem(hubTokenQueryKey(), m_hubToken);
    url.setQuery(query);
    return url;
}
