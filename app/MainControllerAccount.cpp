// The cloud account side of MainController: the account client and its follow-up steps,
// the token refresh, and the account and service codes 300 to 313.
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "cloud/AccountInfo.h"
#include "cloud/CloudAccountClient.h"
#include "cloud/MemberSetting.h"
#include "cloud/SafeUrl.h"
#include "device/LogRedactor.h"
#include "hub/RemoteCommandController.h"
#include "platform/DesktopOpener.h"
#include "settings/CommonSettingController.h"
#include "settings/SettingsSecrets.h"
#include "ui/DialogSpotifyWaiting.h"
#include "ui/ModalRunner.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>

#include <QDebug>

// Creates the client on first use, and only once a settings controller exists. Until then it
// returns null, so every forwarding method below does nothing and reports nothing.
CloudAccountClient *MainController::accountClient()
{
    if (!m_accountClient && m_settingController)
        setAccountClient(new CloudAccountClient(this));
    return m_accountClient;
}

void MainController::setAccountClient(CloudAccountClient *client)
{
    m_accountClient = client;
    if (!client)
        return;
    client->setCommandHub(m_remoteCommandController);
    // Only the client starts and stops the token refresh timer. Each connection has this
    // controller as its context, so the lambdas stop being called once the controller is gone.
    connect(client, &CloudAccountClient::restartTokenRefreshTimer, this, [this] { m_tokenRefreshTimer.start(); });
    connect(client, &CloudAccountClient::stopTokenRefreshTimer, this, [this] { m_tokenRefreshTimer.stop(); });
    connect(client, &CloudAccountClient::accountLoginCheckRequested, this, &MainController::checkAccountLogin);
    connect(client, &CloudAccountClient::enterApplication, this, &MainController::enterApplication);
    connect(
        client, &CloudAccountClient::openUrl, this, [](const QUrl &url) { DesktopOpener::instance()->openUrl(url); });
    // Every forward to the UI checks m_uiController first. While there is none, the update is
    // dropped instead of dereferencing null.
    connect(client, &CloudAccountClient::showLoginErrorMsg, this, [this] {
        if (m_uiController)
            m_uiController->showLoginErrorMsg();
    });
    // The settings window's membership page follows the member record.
    connect(client, &CloudAccountClient::updateMembershipSettingStatus, this, [this](int status) {
        if (m_uiController)
            m_uiController->updateMembershipSettingStatus(status);
    });
    connect(client, &CloudAccountClient::updateMembershipSettingToken, this, [this](const AccessTokenInfo &info) {
        if (m_uiController)
            m_uiController->updateMembershipSettingToken(info);
    });
    connect(client, &CloudAccountClient::updateMembershipSettingProfile, this, [this](const Profile &profile) {
        if (m_uiController)
            m_uiController->updateMembershipSettingProfile(profile);
    });
    connect(client, &CloudAccountClient::updateMembershipSettingAccountList, this,
        [this](const QList<AccountInfo> &accounts, const QString &loginType) {
            if (m_uiController)
                m_uiController->updateMembershipSettingAccountList(accounts, loginType);
        });
    connect(client, &CloudAccountClient::removeAccountFromMembershipSetting, this, [this](const AccountInfo &account) {
        if (m_uiController)
            m_uiController->removeAccountFromMembershipSetting(account);
    });
}

void MainController::onAccessTokeInvalid()
{
    qDebug() << "void MainController::onAccessTokeInvalid()"
             << "Invalid Access Token";
    // The order of the two guards matters: with no settings controller there is nothing to read,
    // and a refused account address returns before accountClient() could create a client.
    if (!m_settingController)
        return;
    // Also with empty tokens: a refusal takes the application back to the sign-in page.
    // Without an account service there is nobody to ask.
    if (!SafeUrl::isAllowed(QUrl(m_settingController->getCloudAccountUrl())))
        return;
    // The tokens are read at the moment the refusal is reported and sent with retry false.
    const AccessTokenInfo info = m_settingController->getAccessTokenInfo();
    if (CloudAccountClient *client = accountClient())
        client->doRefreshToken(info.accessToken, info.refreshToken, false);
}

void MainController::doRequestId(const QVariant &purpose, bool addAccount, bool retry)
{
    // This and the following do-methods only forward to the client created on demand. While
    // accountClient() returns null, each is a silent no-op.
    if (CloudAccountClient *client = accountClient())
        client->doRequestId(purpose, addAccount, retry);
}

void MainController::doCheckAddAccount(const QString &requestId, bool retry)
{
    if (CloudAccountClient *client = accountClient())
        client->doCheckAddAccount(requestId, retry);
}

void MainController::doRequestProfile(const QString &accessToken, bool retry)
{
    if (CloudAccountClient *client = accountClient())
        client->doRequestProfile(accessToken, retry);
}

void MainController::doRequestCdnList(const QString &accessToken)
{
    if (CloudAccountClient *client = accountClient())
        client->doRequestCdnList(accessToken);
}

void MainController::doRemoveAccount(const QString &accessToken, const QString &accountId, bool retry)
{
    if (CloudAccountClient *client = accountClient())
        client->doRemoveAccount(accessToken, accountId, retry);
}

void MainController::doRevokeToken(const QString &accessToken, const QString &refreshToken, bool retry)
{
    if (CloudAccountClient *client = accountClient())
        client->doRevokeToken(accessToken, refreshToken, retry);
}

void MainController::doRefreshToken(const QString &accessToken, const QString &refreshToken, bool retry)
{
    if (CloudAccountClient *client = accountClient())
        client->doRefreshToken(accessToken, refreshToken, retry);
}

void MainController::doRefreshCdnAccountToken(const QString &accountId)
{
    if (CloudAccountClient *client = accountClient())
        client->doRefreshCdnAccountToken(accountId);
}

bool MainController::accountListReceived() const
{
    // Reads m_accountClient directly rather than calling accountClient(), so asking never creates
    // a client. It stays false until a client exists and reports that the CDN list was received.
    return m_accountClient && m_accountClient->cdnListReceived();
}

// ----- account and service codes -------------------------------------------------------

namespace {

QVariant at(const QVariant &value, int position)
{
    // Indexes without leaving the list: a non-list value or a position outside the list gives an
    // invalid QVariant. For example, at(["abc"], 1) is invalid, so toString yields an empty string
    // and toInt yields 0.
    const QVariantList list = value.toList();
    return position >= 0 && position < list.size() ? list.at(position) : QVariant();
}

} // namespace

void MainController::refreshAccountList()
{
    // Raises the platform-accounts code through eventReceived with the value 0, the same route any
    // other sender of that code takes.
    eventReceived(this, EVENT_REQUEST_PLATFORM_ACCOUNTS, QVariant(0));
}

void MainController::onAddPlatformAccount(QObject *, const QVariant &value)
{
    // addAccount true marks a platform account. The default branch of onAddServiceAccount passes
    // false for the same request.
    doRequestId(value, true, false);
}

void MainController::onLogout(QObject *, const QVariant &)
{
    // The member record is read before the revoke is sent, so the address shown and the tokens
    // revoked belong to the session being ended.
    const AccessTokenInfo info = MemberSetting::getInstance()->getTokenInfo();
    if (m_uiController) {
        // The sign-in page offers the address the member signed in with, however they did (a
        // kept sign-in never filled the page in); never the password.
        m_uiController->showLoginEmail(info.email);
        m_uiController->clearLoginPassword();
    }
    doRevokeToken(info.accessToken, info.refreshToken, false);
}

void MainController::onRequestMemberProfile(QObject *, const QVariant &)
{
    doRequestProfile(MemberSetting::getInstance()->getTokenInfo().accessToken, false);
}

void MainController::onRequestPlatformAccounts(QObject *, const QVariant &)
{
    // Without an account service the list holds only what the settings store keeps (OBS
    // Studio, Streamlabs OBS, Spotify): nobody else would ever answer.
    if (m_settingController && !SafeUrl::isAllowed(QUrl(m_settingController->getCloudAccountUrl()))) {
        if (m_uiController)
            m_uiController->updateMembershipSettingAccountList({}, QString());
        return;
    }
    // Reached when the account address is allowed, or when there is no settings controller to ask.
    // The list is then requested with the member's current access token.
    doRequestCdnList(MemberSetting::getInstance()->getTokenInfo().accessToken);
}

void MainController::onAddServiceAccount(QObject *, const QVariant &value)
{
    // Three values are handled here without the account service: 7 opens the port-and-password
    // dialog, 6 starts the Spotify sign-in and 3 opens the token dialog. Any other value becomes a
    // request id with addAccount false.
    switch (value.toInt()) {
    case 7:
        if (m_uiController)
            m_uiController->openObsPortAndPasswordDialog();
        return;
    case 6:
        loginSpotify();
        return;
    case 3:
        if (m_uiController)
            m_uiController->openStreamlabsTokenDialog();
        return;
    default:
        doRequestId(value, false, false);
        return;
    }
}

namespace {

void sendStreamlabsToken(RemoteCommandController *hub, const QString &token, int port)
{
    // The token reaches only the hub's signed-in clients.
    if (hub)
        hub->sendSubjectMessage(QStringLiteral("remote.subject.streamlabs.token"),
            { { QStringLiteral("task"), QStringLiteral("remote.command.update.streamlabs.token") },
                { QStringLiteral("params"),
                    QJsonObject { { QStringLiteral("token"), token }, { QStringLiteral("port"), port } } } });
}

// Not final: the stored password is not known yet (the keyring has not given it); the keys sign
// in only with a final password (OBS Studio counts every refused attempt), which follows then.
void sendObsWebSocketsInfo(RemoteCommandController *hub, int port, const QString &password, bool passwordFinal)
{
    if (hub)
        hub->sendObsWebSocketsInfo(port, password, passwordFinal);
}

} // namespace

void MainController::publishStreamlabsToken(const QString &token, int port)
{
    if (!m_settingController)
        return;
    // The value is stored first, then the list is reloaded, then the hub is told. The page and the
    // hub's clients therefore see the same value, and nothing is sent without a settings
    // controller.
    m_settingController->setStreamlabsToken(token, port);
    refreshAccountList();
    sendStreamlabsToken(m_remoteCommandController, token, port);
}

void MainController::publishObsWebSocketsInfo(int port, const QString &password)
{
    if (!m_settingController)
        return;
    int storedPort = port;
    QString storedPassword = password;
    // The setter works on local copies, so the hub message below carries the port and password
    // exactly as the caller passed them, whatever the setter does with its arguments.
    m_settingController->setObsWebSocketsInfo(storedPort, storedPassword);
    refreshAccountList();
    // What the user just set wins over anything the keyring may still answer.
    sendObsWebSocketsInfo(m_remoteCommandController, port, password, true);
}

void MainController::sendStoredStreamlabsToken()
{
    if (!m_settingController)
        return;
    QString token;
    // -1 is also the port a cleared token is stored with. If the getter leaves the port untouched,
    // the hub receives -1.
    int port = -1;
    m_settingController->getStreamlabsToken(token, port);
    sendStreamlabsToken(m_remoteCommandController, token, port);
}

void MainController::sendStoredObsWebSocketsInfo()
{
    if (!m_settingController)
        return;
    int port = 0;
    QString password;
    m_settingController->getObsWebSocketsInfo(port, password);
    // Not known yet: told again through onSecretChanged once it is.
    sendObsWebSocketsInfo(
        m_remoteCommandController, port, password, SettingsSecrets::isKnown(SettingsSecrets::Secret::ObsPassword));
}

void MainController::onSecretChanged(SettingsSecrets::Secret secret)
{
    if (!m_settingController)
        return;
    // Whoever asked the hub (or read on their own) before holds an empty or older copy.
    switch (secret) {
    case SettingsSecrets::Secret::ObsPassword:
        sendStoredObsWebSocketsInfo();
        break;
    case SettingsSecrets::Secret::StreamlabsToken:
        sendStoredStreamlabsToken();
        break;
    case SettingsSecrets::Secret::SpotifySignIn:
        if (m_remoteCommandController)
            m_remoteCommandController->reloadSpotifyAccount();
        break;
    case SettingsSecrets::Secret::CloudSignIn:
        // A kept sign-in that waited for its token, or a sign-in asked for want of a token that
        // was only late: the account check again, also when another page (the console leaving
        // meanwhile) covers the page it showed; not when the member chose to sign in anew
        // meanwhile, whose page and typing stay.
        if (m_waitingForKeyring
            || (m_signInAsked && !m_signInBeforeKeyring
                && !m_settingController->getAccessTokenInfo().accessToken.isEmpty()))
            checkAccountLogin(false);
        // Sent on every cloud sign-in answer. sendCdnAccessToken itself returns early until the
        // account list has arrived.
        sendCdnAccessToken();
        break;
    }
}

void MainController::onKeyringChanged(SettingsSecrets::Keyring keyring)
{
    // The wait page is shown only while waiting, and not after the user went on to the console,
    // which it would otherwise cover.
    if (m_waitingForKeyring && !m_consoleBeforeKeyring && m_uiController)
        m_uiController->showKeyringWait(keyring);
}

void MainController::signInWithoutKeyring()
{
    // Does nothing once the keyring has answered.
    if (!m_waitingForKeyring)
        return;
    qInfo() << "[MainController] the user signs in without waiting for the keyring; the kept sign-in is not used "
               "when it answers";
    // The flag is set before the check runs, so the later CloudSignIn answer skips its own account
    // check and leaves this sign-in page and its typing alone.
    m_signInBeforeKeyring = true;
    checkAccountLogin(true);
    // The address the member signed in with, as after a sign-out (the settings keep it outside
    // the keyring).
    if (m_uiController && m_settingController)
        m_uiController->showLoginEmail(m_settingController->getAccessTokenInfo().email);
}

void MainController::useConsoleWithoutKeyring()
{
    // A second call, or a call after the keyring answered, is a no-op, so enterApplication runs at
    // most once per wait.
    if (!m_waitingForKeyring || m_consoleBeforeKeyring)
        return;
    qInfo() << "[MainController] the user goes to the console without waiting for the keyring; the kept sign-in "
               "follows once it answers";
    m_consoleBeforeKeyring = true;
    enterApplication();
}

void MainController::sendCdnAccessToken()
{
    // All three must be present. Before the account list is received, hub clients get no token.
    if (!accountListReceived() || !m_settingController || !m_remoteCommandController)
        return;
    // Both tokens are read from the settings at send time and travel under "success".
    const AccessTokenInfo info = m_settingController->getAccessTokenInfo();
    m_remoteCommandController->sendSubjectMessage(QStringLiteral("remote.subject.cdn.token.updated"),
        { { QStringLiteral("task"), QStringLiteral("remote.command.update.CDN.access.token") },
            { QStringLiteral("success"),
                QJsonObject { { QStringLiteral("access_token"), info.accessToken },
                    { QStringLiteral("refresh_token"), info.refreshToken } } } });
}

void MainController::onSetStreamlabsToken(QObject *, const QVariant &value)
{
    // Expects a list of [token, port]. A missing entry becomes an empty token or port 0 through
    // at().
    publishStreamlabsToken(at(value, 0).toString(), at(value, 1).toInt());
}

void MainController::onSetObsWebSocketsInfo(QObject *, const QVariant &value)
{
    // Expects a list of [port, password], the reverse order of the token pair.
    publishObsWebSocketsInfo(at(value, 0).toInt(), at(value, 1).toString());
}

void MainController::onClearStreamlabsToken(QObject *, const QVariant &)
{
    // Clearing goes through the same publish path with an empty token and port -1, so the list
    // reload and the hub message happen as they do for a set.
    publishStreamlabsToken(QString(), -1);
}

void MainController::onClearObsWebSocketsInfo(QObject *, const QVariant &)
{
    publishObsWebSocketsInfo(-1, QString());
}

void MainController::onSpotifyLogout(QObject *, const QVariant &)
{
    if (!m_settingController)
        return;
    // The hub is signed out first, then the stored record is emptied, then the list is reloaded to
    // show it gone.
    if (m_remoteCommandController)
        m_remoteCommandController->logoutSpotify();
    if (m_settingController)
        m_settingController->setSpotifyInfo(QJsonObject());
    refreshAccountList();
}

void MainController::onRemovePlatformAccount(QObject *, const QVariant &value)
{
    // If the value does not hold an AccountInfo, value<AccountInfo>() yields a default-constructed
    // one, and its id is sent as it is.
    const AccountInfo account = value.value<AccountInfo>();
    doRemoveAccount(MemberSetting::getInstance()->getTokenInfo().accessToken, account.id, false);
}

// ----- the Spotify sign-in -------------------------------------------------------------

void MainController::waitWithEventLoop(int ms)
{
    // Blocks the caller for ms milliseconds while the nested loop keeps handling timers, replies
    // and UI events. The single shot is bound to the loop, so it quits exactly this loop.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void MainController::loginSpotify()
{
    RemoteCommandController *hub = m_remoteCommandController;
    if (!hub) {
        qWarning() << "[MainController][loginSpotify] no command hub: Spotify cannot sign in";
        return;
    }
    // Waiting keeps the event loop running: a second 305/6 meanwhile must not start another.
    if (m_spotifySignInRunning)
        return;
    // Set here and cleared only at the end, after the dialog is gone. Every return between them
    // would leave it set, and none exists past this point.
    m_spotifySignInRunning = true;

    // Shared with the callbacks: the sign-in may end after this handler has returned.
    struct SignIn {
        bool completed = false;
        bool failed = false;
        bool terminated = false;
    };
    // The flags live in a shared object owned by both callbacks, so a late callback writes to live
    // memory rather than to this frame.
    auto state = std::make_shared<SignIn>();

    auto dialog = std::make_unique<DialogSpotifyWaiting>();
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setModal(true);
    if (m_uiController)
        ModalRunner::placeOver(dialog.get(), m_uiController->dialogOwner());
    dialog->show();
    // Closing the dialog by any route ends the wait and cancels the hub's sign-in. The lambda
    // holds its own copy of the hub pointer.
    connect(dialog.get(), &QDialog::finished, this, [hub, state](int) {
        qDebug() << "Stop to login spotify";
        state->terminated = true;
        hub->cancelLoginSpotify();
    });

    hub->loginSpotify([state](const QJsonObject &result) {
        state->completed = true;
        state->failed = result.contains(QStringLiteral("error"));
    });
    // Polls in steps of m_spotifyPollMs. Only the sign-in callback or closing the dialog ends the
    // wait; there is no time limit.
    while (!state->completed && !state->terminated)
        waitWithEventLoop(m_spotifyPollMs);

    QJsonObject record;
    bool haveProfile = false;
    // The nested loops may have replaced the hub, so the profile is read only from the hub that
    // did the sign-in.
    if (!state->terminated && !state->failed && m_remoteCommandController == hub) {
        // Up to m_spotifyProfileReads attempts, each with a fresh request and a cleared record; a
        // non-empty "user id" ends the loop. Each failed read is followed by a wait, including the
        // last. With 3 reads and no id, that makes three requests and three waits before the
        // warning.
        for (int read = 0; read < m_spotifyProfileReads && !state->terminated; ++read) {
            hub->requestSpotifyUserProfile();
            record = QJsonObject();
            hub->querySpotifyUserProfile(record);
            qDebug().noquote() << "[Spotify][RequestUserProfile]" << LogRedactor::toLogText(record);
            if (!record.value(QStringLiteral("user id")).toString().isEmpty()) {
                haveProfile = true;
                break;
            }
            waitWithEventLoop(m_spotifyProfileMs);
        }
        if (!haveProfile && !state->terminated)
            qWarning() << "[MainController][loginSpotify] no Spotify profile after" << m_spotifyProfileReads
                       << "reads; giving up";
    }
    if (haveProfile && m_remoteCommandController == hub) {
        // The record is queried once more into an empty object, and that is what gets stored and
        // announced.
        record = QJsonObject();
        hub->querySpotifyUserProfile(record);
        if (m_settingController)
            m_settingController->setSpotifyInfo(record);
        hub->notifySpotifyAuthorizationState();
        qDebug().noquote() << "[MainController][Received][NotifySettingPage]" << LogRedactor::toLogText(record);
        refreshAccountList();
    }
    // Destroyed without finished: only Terminate (or Escape) cancels.
    dialog->disconnect(this);
    // Runs after the disconnect above, so destroying the dialog can no longer set terminated or
    // cancel a finished sign-in.
    dialog.reset();
    m_spotifySignInRunning = false;
}
