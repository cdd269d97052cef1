/*
 * A repeating timer emits refreshToken every interval, from startRefreshToken until stop or a
 * non-empty tokenReceived; tokenReceived also stops the timer and emits tokenDidRefresh. Each
 * stored token is first registered with the log redactor.
 */
#include "plugins/feeds/RefreshToken.h"

#include "device/LogRedactor.h"

RefreshToken::RefreshToken(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &RefreshToken::refreshToken);
}

RefreshToken::~RefreshToken()
{
    m_timer.stop();
}

void RefreshToken::startRefreshToken(const QString &token)
{
    LogRedactor::addSecret(token);
    m_token = token;
    m_timer.stop();
    m_timer.start(m_interval);
}

void RefreshToken::stop()
{
    m_timer.stop();
}

void RefreshToken::tokenReceived(const QString &token)
{
    if (token.isEmpty())
        return;
    LogRedactor::addSecret(token);
    m_token = token;
    m_timer.stop();
    emit tokenDidRefresh(token);
}
