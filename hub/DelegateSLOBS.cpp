/*
 * Hub client for the web-app container that also holds the Streamlabs OBS token and port. init
 * opens the hub address, and onConnected then attaches the frame handler. Each text frame is
 * parsed, shown to the redactor, logged and handed on through response; a frame that does not
 * parse as an object becomes an error frame. Outgoing commands are compact JSON objects keyed by
 * task. next and launchSettingPage read the settings store and the cloud sign-in record to decide
 * readiness and which settings page to ask for.
 */
#include "hub/DelegateSLOBS.h"

#include "cloud/SafeUrl.h"
#include "settings/CommonSettingController.h"
#include "device/KdOrvelAttr.h"
#include "device/KdStrings.h"
#include "device/LogRedactor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QWebSocket>
#include <QtDebug>

using namespace KdRemoteCommands;

DelegateSLOBS::DelegateSLOBS(QObject *parent)
    : QObject(parent)
{
}

// The socket is closed normally and deleted later by m_socket.
DelegateSLOBS::~DelegateSLOBS() = default;

void DelegateSLOBS::init()
{
    connect(m_socket.get(), &QWebSocket::connected, this, &DelegateSLOBS::onConnected, Qt::UniqueConnection);
    m_socket->open(KdOrvelAttr::getInstance()->hubUrl());
}

void DelegateSLOBS::onConnected()
{
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &DelegateSLOBS::onTextMessageReceived,
        Qt::UniqueConnection);
}

void DelegateSLOBS::onTextMessageReceived(const QString &message)
{
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    LogRedactor::learnSecrets(document);
    // A frame that is not a JSON object, such as broken text or an array, still yields exactly one
    // response, and that response carries the broken-content error.
    if (document.isObject()) {
        // Streamlabs token pushes pass here: the log line goes through the redactor.
        qDebug() << "[DelegateSLOBS]"
                 << "Task received" << LogRedactor::toLogText(document.object());
        const QJsonObject frame = document.object();
        // deliver counts this as a hand-off in progress, so if the handler deletes this delegate
        // the socket is finished only after the call returns. The lambda captures the local frame
        // by reference, which lives for the whole call.
        m_socket.deliver([this, &frame] { emit response(frame); });
        return;
    }
    qWarning() << Q_FUNC_INFO << "Error";
    const QJsonObject broken { { kError, kErrorContentWasBroken } };
    m_socket.deliver([this, &broken] { emit response(broken); });
}

void DelegateSLOBS::sendTask(const QJsonObject &frame)
{
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

bool DelegateSLOBS::isSignedIn(const AccessTokenInfo &info)
{
    return !info.userId.isEmpty() && !info.accessToken.isEmpty() && !info.refreshToken.isEmpty()
        && !info.email.isEmpty() && !info.expireOn.isNull();
}

bool DelegateSLOBS::next()
{
    CommonSettingController *store = CommonSettingController::getInstance();
    store->getStreamlabsToken(m_token, m_port);
    // Example: a stored token with port 0 gives false even when signed in.
    return !signInMissing() && !m_token.isEmpty() && m_port > 0;
}

bool DelegateSLOBS::signInMissing()
{
    CommonSettingController *store = CommonSettingController::getInstance();
    return SafeUrl::isAllowed(QUrl(store->getCloudAccountUrl())) && !isSignedIn(store->getAccessTokenInfo());
}

void DelegateSLOBS::setToken(const QString &token)
{
    m_token = token;
}

void DelegateSLOBS::setPort(int port)
{
    m_port = port;
}

void DelegateSLOBS::subscribeSubjects(const QStringList &subjects)
{
    sendTask({ { kTask, kSubscribeSubjects }, { kSubjects, QJsonArray::fromStringList(subjects) } });
}

void DelegateSLOBS::launchSettingPage()
{
    // Pages are tried in order: a missing sign-in wins; otherwise a token with a port of 0 or more
    // gives the ready page; otherwise the token page. Example: signed in and no token gives
    // kSettingPageStreamlabsToken.
    int page = kSettingPageStreamlabsToken;
    if (signInMissing())
        page = kSettingPageStreamlabsSignIn;
    else if (!m_token.isEmpty() && m_port >= 0)
        page = kSettingPageStreamlabsReady;
    sendTask({ { kTask, kLaunchSettingPage }, { kParams, QJsonObject { { kPage, page } } } });
}

void DelegateSLOBS::updateFunctionKeyLedLevel(const QString &sender, int level)
{
    sendTask({ { kTask, kUpdateFunctionKeyLedLevel }, { kSender, sender }, { kLevel, level } });
}

void DelegateSLOBS::updateFunctionKeyLedAppControl(
    const QString &sender, const QString &appName, const QString &functionName, bool status)
{
    sendTask({ { kTask, kUpdateFunctionKeyLedAppControl }, { kSender, sender }, { kAppName, appName },
        { kFunctionName, functionName }, { kStatus, status } });
}

void DelegateSLOBS::updateFunctionKeyImageColor(const QString &sender)
{
    sendTask({ { kTask, kUpdateFunctionKeyImageColor }, { kSender, sender } });
}

void DelegateSLOBS::openSettingLoginPage()
{
    sendTask({ { kTask, kUpdateSettingLoginpage } });
}
