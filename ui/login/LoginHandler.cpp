/*
 * Stores the latest script message, then signals that it has arrived.
 */
#include "ui/login/LoginHandler.h"

LoginHandler::LoginHandler(QObject *parent)
    : QObject(parent)
{
}

void LoginHandler::recieveJsMessage(const QString &message)
{
    m_message = message;
    emit getResponse();
}
