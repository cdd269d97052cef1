#include "hub/DelegateMixerDashboard.h"

#include "device/KdOrvelAttr.h"
#include "device/LogRedactor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>
#include <QtDebug>

DelegateMixerDashboard::DelegateMixerDashboard(QObject *parent)
    : QObject(parent)
{
}

// The socket is aborted and deleted later by m_socket, once no frame is being handed on.
DelegateMixerDashboard::~DelegateMixerDashboard() = default;

void DelegateMixerDashboard::connectToServer()
{
    connect(m_socket.get(), &QWebSocket::connected, this, &DelegateMixerDashboard::onConnected, Qt::UniqueConnection);
    // The hub's address carries the per-run token it requires of its clients.
    m_socket->open(KdOrvelAttr::getInstance()->hubUrl());
}

void DelegateMixerDashboard::onConnected()
{
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &DelegateMixerDashboard::onTextMessageReceived,
        Qt::UniqueConnection);
}

void DelegateMixerDashboard::onTextMessageReceived(const QString &message)
{
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    LogRedactor::learnSecrets(document);
    QJsonObject frame = document.object();
    if (!document.isObject()) {
        qInfo() << "[DelegateMixerDashboard]Error";
        frame = QJsonObject { { QStringLiteral("error"), QStringLiteral("Content was broken") } };
    }
    // The handler may delete this client: nothing here touches it afterwards.
    m_socket.deliver([this, &frame] { emit response(frame); });
}

void DelegateMixerDashboard::send(const QJsonObject &frame)
{
    // Not open yet (or any more): the frame is lost, as the hub's other clients do.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void DelegateMixerDashboard::subscribeSubjects(const QStringList &subjects)
{
    send({ { QStringLiteral("task"), QStringLiteral("remote.command.subscribe.subjects") },
        { QStringLiteral("subjects"), QJsonArray::fromStringList(subjects) } });
}

void DelegateMixerDashboard::requestParams()
{
    send({ { QStringLiteral("task"), QStringLiteral("RequestMixerParams") } });
}
