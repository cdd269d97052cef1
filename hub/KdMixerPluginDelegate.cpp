/*
 * Per-plug-in client of the command hub. connectToServer opens the hub address, and onConnected
 * then attaches the frame handler. Every text frame is parsed, shown to the redactor and handed to
 * the owner through response; a non-object frame becomes an error object. Every command builds one
 * compact JSON object with a task field plus that command's own fields and writes it through
 * sendTask. The setting-page launchers differ only in the page number they pass. Answers are not
 * matched to requests here: the owner reads them from response.
 */
#include "hub/KdMixerPluginDelegate.h"

#include "device/KdOrvelAttr.h"
#include "device/KdStrings.h"
#include "device/LogRedactor.h"

#include <QJsonDocument>
#include <QWebSocket>
#include <QtDebug>

using namespace KdRemoteCommands;

KdMixerPluginDelegate::KdMixerPluginDelegate(QObject *parent)
    : QObject(parent)
{
}

// The socket is aborted and deleted later by m_socket, once no frame is being handed on.
KdMixerPluginDelegate::~KdMixerPluginDelegate() = default;

void KdMixerPluginDelegate::connectToServer()
{
    // Handlers are attached once, however often this is called: a second call must not
    // deliver every frame twice.
    connect(m_socket.get(), &QWebSocket::connected, this, &KdMixerPluginDelegate::onConnected, Qt::UniqueConnection);
    // The hub address carries the token that the hub compares before registering this client. A
    // client the hub refuses is closed by the hub after the upgrade.
    m_socket->open(KdOrvelAttr::getInstance()->hubUrl());
}

bool KdMixerPluginDelegate::isConnected() const
{
    // True from the end of the WebSocket handshake until the line is closed or aborted.
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void KdMixerPluginDelegate::onConnected()
{
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &KdMixerPluginDelegate::onTextMessageReceived,
        Qt::UniqueConnection);
}

void KdMixerPluginDelegate::onTextMessageReceived(const QString &message)
{
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    // Runs before the warning below logs the document, so any secrets in it are already known to
    // the redactor.
    LogRedactor::learnSecrets(document);
    QJsonObject frame = document.object();
    if (!document.isObject()) {
        qWarning() << "[MixerPluginDelegate][ConnectToServer]Error" << LogRedactor::toLogText(document);
        frame = QJsonObject { { kError, kErrorContentWasBroken } };
    }
    // The handler may delete this client: nothing here touches it afterwards.
    m_socket.deliver([this, &frame] { emit response(frame); });
}

void KdMixerPluginDelegate::sendTask(const QJsonObject &frame)
{
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void KdMixerPluginDelegate::subscribeSubjects(const QStringList &subjects)
{
    // The hub accepts a plain string as a one-element list. It refuses the whole list if the list
    // has too many entries or any entry is too long.
    sendTask({ { kTask, kSubscribeSubjects }, { kSubjects, QJsonArray::fromStringList(subjects) } });
}

void KdMixerPluginDelegate::subscribeSubject(const QString &subject)
{
    // The hub answers with an error for an overlong subject or when this client's subject limits
    // are reached; otherwise it answers success, naming the subject.
    sendTask({ { kTask, kSubscribeSubject }, { kSubject, subject } });
}

void KdMixerPluginDelegate::subjectSendMessage(const QString &subject)
{
    // Asks the hub to push a subject-message frame to every client subscribed to that subject,
    // this one included if it is subscribed.
    sendTask({ { kTask, kSubjectSendMessage }, { kSubject, subject } });
}

void KdMixerPluginDelegate::queryLoginStatus()
{
    sendTask({ { kTask, kQueryLoginStatus } });
}

void KdMixerPluginDelegate::updateSettingLoginPage()
{
    sendTask({ { kTask, kUpdateSettingLoginpage } });
}

void KdMixerPluginDelegate::queryMixerMute()
{
    // The hub does not answer this or the other mixer, headphone, monitor and profile tasks
    // itself: it passes them on through eventDidDispatch together with this client's socket.
    sendTask({ { kTask, kQueryMixerMute } });
}

void KdMixerPluginDelegate::updateMixerMute(bool muted, const QJsonArray &mixers)
{
    sendTask({ { kTask, kUpdateMixerMute }, { kMuted, muted }, { kMixers, mixers } });
}

void KdMixerPluginDelegate::queryHeadphoneOutput()
{
    sendTask({ { kTask, kQueryHeadphoneOutput } });
}

void KdMixerPluginDelegate::updateHeadphoneOutput(bool on)
{
    sendTask({ { kTask, kUpdateHeadphoneOutput }, { kOn, on } });
}

void KdMixerPluginDelegate::queryMonitor()
{
    sendTask({ { kTask, kQueryMonitor } });
}

void KdMixerPluginDelegate::updateMonitor(bool on)
{
    sendTask({ { kTask, kUpdateMonitor }, { kOn, on } });
}

void KdMixerPluginDelegate::queryAccountInfo()
{
    // The hub answers with the cloud access and refresh tokens, or with a not-signed-in error when
    // either token is empty.
    sendTask({ { kTask, kQueryCdnAccountInfo } });
}

void KdMixerPluginDelegate::queryHotkeyProfile()
{
    sendTask({ { kTask, kQueryHotkeyProfile } });
}

void KdMixerPluginDelegate::updateHotkeyProfile(const QString &profileId)
{
    sendTask({ { kTask, kUpdateHotkeyProfile }, { kProfileId, profileId } });
}

void KdMixerPluginDelegate::queryMixerProfile()
{
    sendTask({ { kTask, kQueryMixerProfile } });
}

void KdMixerPluginDelegate::updateMixerProfile(const QString &profileId)
{
    sendTask({ { kTask, kUpdateMixerProfile }, { kProfileId, profileId } });
}

void KdMixerPluginDelegate::updateFunctionKeyLedLevel(const QString &sender, int level)
{
    sendTask({ { kTask, kUpdateFunctionKeyLedLevel }, { kSender, sender }, { kLevel, level } });
}

void KdMixerPluginDelegate::updateFunctionKeyLedAppControl(
    const QString &sender, const QString &appName, const QString &functionName, bool status)
{
    sendTask({ { kTask, kUpdateFunctionKeyLedAppControl }, { kSender, sender }, { kAppName, appName },
        { kFunctionName, functionName }, { kStatus, status } });
}

void KdMixerPluginDelegate::updateFunctionKeyImageColor(const QString &sender)
{
    sendTask({ { kTask, kUpdateFunctionKeyImageColor }, { kSender, sender } });
}

void KdMixerPluginDelegate::refreshAccessToken()
{
    sendTask({ { kTask, kUpdateCDNAccessToken } });
}

void KdMixerPluginDelegate::updateRefreshCdnAccountToken(const QString &accountId)
{
    sendTask({ { kTask, kUpdateRefreshCdnAccountToken }, { kAccountsId, accountId } });
}

void KdMixerPluginDelegate::queryObsWebSocketsInfo()
{
    sendTask({ { kTask, kRequestObsWebsocketsInfo } });
}

void KdMixerPluginDelegate::launchSettingPage(int page)
{
    // The page number travels nested as params.page, for example {task, params: {page:
    // kSettingPageHardware}}.
    sendTask({ { kTask, kLaunchSettingPage }, { kParams, QJsonObject { { kPage, page } } } });
}

void KdMixerPluginDelegate::LaunchSettingOBSAuthenticationPage()
{
    launchSettingPage(kSettingPageObsAuthentication);
}

void KdMixerPluginDelegate::LaunchSettingMembershipPage()
{
    launchSettingPage(kSettingPageMembership);
}

void KdMixerPluginDelegate::LaunchSettingHWPage()
{
    launchSettingPage(kSettingPageHardware);
}
