/*
 * Talks to the cloud account service for sign-in, token refresh and revocation, the member profile
 * and the linked platform accounts. Each do method checks the base address with SafeUrl, builds a
 * request tagged with its request type (plus up to two marks) and sends it through ServiceRequest
 * with a reply cap and a transfer timeout. The manager's finished signal brings every reply to
 * onFinish, which reads the body once and dispatches on that tag to a handle method. Handlers
 * store results in MemberSetting and CommonSettingController, emit signals for the settings window
 * and push status to the hub when one is set. Failed steps repeat through later(), which runs the
 * retry on a replaceable scheduler and keeps the reply alive until it has run.
 */
#include "cloud/CloudAccountClient.h"

#include "cloud/CloudResponseParser.h"
#include "cloud/MemberSetting.h"
#include "cloud/SafeUrl.h"
#include "cloud/ServiceRequest.h"
#include "device/LogRedactor.h"
#include "hub/RemoteCommandController.h"
#include "settings/CommonSettingController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

// Under the orvel.* rules, so a filter such as "orvel.*=false" silences these lines too.
Q_LOGGING_CATEGORY(lcCloudAccount, "orvel.cloud.account")

namespace {

// The label every handler puts in brackets at the start of its log lines.
const char *const kOnFinish = "void MainController::onFinish(QNetworkReply *)";
// Set by later(): onFinish leaves such a reply alive, and the scheduled action deletes it after
// running.
const char *const kDeferredProperty = "orvelRetryPending";
const QString kLoginStatusSubject = QStringLiteral("remote.subject.login.status");
const QString kTokenUpdatedSubject = QStringLiteral("remote.subject.cdn.token.updated");

// The request type rides on the request itself, so onFinish and isQueryApiRunning read it back
// from the reply.
constexpr QNetworkRequest::Attribute kTypeAttribute = QNetworkRequest::User;
// The two marks carry per-request values to the handler: purpose and add-account flag for
// RequestId, the account id for RemoveAccount.
constexpr QNetworkRequest::Attribute kFirstMark = QNetworkRequest::Attribute(QNetworkRequest::User + 1);
constexpr QNetworkRequest::Attribute kSecondMark = QNetworkRequest::Attribute(QNetworkRequest::User + 2);

// A sign-in counts only with user id, both tokens, email and a non-null expiry; anything less
// gives a direct sign-in the login error.
bool isComplete(const AccessTokenInfo &info)
{
    return !info.userId.isEmpty() && !info.accessToken.isEmpty() && !info.refreshToken.isEmpty()
        && !info.email.isEmpty() && !info.expireOn.isNull();
}

// Registers both tokens with the redactor so later log lines mask them.
void learnSecrets(const AccessTokenInfo &info)
{
    LogRedactor::addSecret(info.accessToken);
    LogRedactor::addSecret(info.refreshToken);
}

} // namespace

CloudAccountClient::CloudAccountClient(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    // Address and credentials are read once here; later changes in the settings reach the client
    // only through setBaseUrl and setClientCredentials.
    CommonSettingController *settings = CommonSettingController::getInstance();
    setBaseUrl(QUrl(settings->getCloudAccountUrl()));
    setClientCredentials(settings->getCloudClientId(), settings->getCloudClientSecret());
    // The default scheduler is a single-shot timer with this client as context, so a retry is
    // dropped if the client is destroyed first.
    m_scheduler = [](int delayMs, QObject *context, std::function<void()> action) {
        QTimer::singleShot(delayMs, context, std::move(action));
    };
    connect(m_manager, &QNetworkAccessManager::finished, this, &CloudAccountClient::onFinish);
    // Retries emit these signals, so they come back through the same do methods with retry set;
    // same-object connections run directly.
    connect(this, &CloudAccountClient::tryRequestId, this, &CloudAccountClient::doRequestId);
    connect(this, &CloudAccountClient::tryRequestProfile, this, &CloudAccountClient::doRequestProfile);
    connect(this, &CloudAccountClient::tryRevokeToken, this, &CloudAccountClient::doRevokeToken);
}

void CloudAccountClient::setBaseUrl(const QUrl &url)
{
    m_baseUrl = url;
}

void CloudAccountClient::setClientCredentials(const QString &clientId, const QString &clientSecret)
{
    m_clientId = clientId;
    m_clientSecret = clientSecret;
    // Registered so the secret never shows in log lines.
    LogRedactor::addSecret(clientSecret);
}

void CloudAccountClient::setRetryScheduler(RetryScheduler scheduler)
{
    // Replaces how every retry and back-off delay is run.
    m_scheduler = std::move(scheduler);
}

bool CloudAccountClient::isQueryApiRunning(int type) const
{
    // Replies stay children of the manager until deleted, so a reply of that type still waiting
    // out a later() delay also counts as running.
    const auto replies = m_manager->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        if (reply->request().attribute(kTypeAttribute).toInt() == type)
            return true;
    }
    return false;
}

// Addresses -------------------------------------------------------------------------

bool CloudAccountClient::serviceReady() const
{
    // Allowed means https, or http to loopback; otherwise the caller sends nothing.
    const bool safe = SafeUrl::isAllowed(m_baseUrl);
    if (!safe)
        qCWarning(lcCloudAccount) << "No usable cloud account service address (https, or http to loopback only);"
                                  << "nothing sent";
    return safe;
}

QUrl CloudAccountClient::serviceUrl(const QString &path) const
{
    return SafeUrl::withPath(m_baseUrl, path);
}

QString CloudAccountClient::pathSegment(const QString &id)
{
    // An id with "/" is refused before encoding; an empty result, from this or from SafeUrl, tells
    // callers to send nothing.
    const QString segment = id.contains(QLatin1Char('/')) ? QString() : SafeUrl::pathSegment(id);
    if (segment.isEmpty())
        qCWarning(lcCloudAccount) << "Refused an id that is not one path segment";
    return segment;
}

QUrl CloudAccountClient::facebookLoginPage(const QString &requestId) const
{
    QUrl url = serviceUrl(QStringLiteral("/api/v2/qrv/authorize"));
    QUrlQuery query;
    // Values are percent-encoded here before QUrlQuery adds them.
    query.addQueryItem("client_id", QString::fromLatin1(QUrl::toPercentEncoding(m_clientId)));
    query.addQueryItem("request_type", "qrv_facebook_login");
    query.addQueryItem("request_id", QString::fromLatin1(QUrl::toPercentEncoding(requestId)));
    url.setQuery(query);
    return url;
}

QUrl CloudAccountClient::addAccountPage(AccountInfo::TYPE type, bool login) const
{
    QString requestType;
    // Only YouTube and Twitch have a request type; any other type sends an empty request_type.
    if (type == AccountInfo::YOUTUBE)
        requestType = login ? "qrv_youtube_login" : "qrv_youtube_account";
    else if (type == AccountInfo::TWITCH)
        requestType = login ? "qrv_twitch_login" : "qrv_twitch_account";
    QUrl url = serviceUrl(QStringLiteral("/api/v2/qrv/authorize/"));
    QUrlQuery query;
    query.addQueryItem("client_id", QString::fromLatin1(QUrl::toPercentEncoding(m_clientId)));
    query.addQueryItem("request_type", requestType);
    query.addQueryItem("request_id", QString::fromLatin1(QUrl::toPercentEncoding(m_requestId)));
    // Linking an account to an existing membership puts the member's access token in the page
    // address; a sign-in page does not.
    if (!login) {
        const QString token = MemberSetting::getInstance()->getTokenInfo().accessToken;
        query.addQueryItem("token", QString::fromLatin1(QUrl::toPercentEncoding(token)));
    }
    url.setQuery(query);
    return url;
}

void CloudAccountClient::doFacebookLogin(const QString &requestId)
{
    if (serviceReady())
        emit openUrl(facebookLoginPage(requestId));
}

void CloudAccountClient::doAddAccount(AccountInfo::TYPE type, bool login)
{
    if (serviceReady())
        emit openUrl(addAccountPage(type, login));
}

// Requests --------------------------------------------------------------------------

QNetworkRequest CloudAccountClient::baseRequest(int type, const QUrl &url) const
{
    // Redirects are manual by default, so a request follows none unless setBearer allows
    // same-origin ones.
    QNetworkRequest request(url);
    request.setAttribute(kTypeAttribute, type);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

void CloudAccountClient::setBearer(QNetworkRequest &request, const QString &accessToken, bool followRedirects) const
{
    request.setRawHeader("Authorization", QStringLiteral("Bearer %1").arg(accessToken).toLatin1());
    // The token must never travel to another origin.
    if (followRedirects)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
}

QByteArray CloudAccountClient::formBody(const QList<QPair<QString, QString>> &fields) const
{
    // Every reserved character is encoded, "+" too: a form decoder reads "+" as a blank.
    QByteArray body;
    // Fields are joined with "&": email "a+b@x" becomes email=a%2Bb%40x.
    for (const auto &field : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    }
    return body;
}

QNetworkReply *CloudAccountClient::send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body)
{
    // Refused there unless the address may carry the token; capped and timed, so a hung
    // request cannot block its type for ever and a huge reply is never held.
    return ServiceRequest::send(*m_manager, request, { kMaxReplyBytes, m_transferTimeoutMs }, verb, body);
}

void CloudAccountClient::doRequestId(const QVariant &purpose, bool addAccount, bool retry)
{
    qCDebug(lcCloudAccount, "[%s]", "void MainController::doRequestId(const QVariant &, bool, bool)");
    // A retry skips the running check, since its own earlier reply is still alive under later()
    // and would block it.
    if (!retry && isQueryApiRunning(RequestId))
        return;
    if (!serviceReady())
        return;
    QNetworkRequest request = baseRequest(RequestId, serviceUrl("/api/v2/qrv/authentication/request/id/"));
    // Purpose and add-account flag travel with the request, so handleRequestId knows which page to
    // open.
    request.setAttribute(kFirstMark, purpose);
    request.setAttribute(kSecondMark, addAccount);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // The client secret goes in the form body, never in the address.
    send("POST", request, formBody({ { "client_id", m_clientId }, { "client_secret", m_clientSecret } }));
}

void CloudAccountClient::doCheckAddAccount(const QString &requestId, bool flag)
{
    Q_UNUSED(flag)
    qCDebug(lcCloudAccount, "[%s]", "void MainController::doCheckAddAccount(const QString &, bool)");
    const QString segment = pathSegment(requestId);
    // The running flag is cleared on refusal, so the next request id can start a new check chain.
    if (segment.isEmpty() || !serviceReady()) {
        m_linkCheckRunning = false;
        return;
    }
    // Stays true until a check succeeds; meanwhile new request ids do not start a second chain,
    // and the running one polls with the newest m_requestId.
    m_linkCheckRunning = true;
    send("GET",
        baseRequest(CheckAddAccount, serviceUrl("/api/v2/qrv/authentication/request/id/check/" + segment + "/")),
        QByteArray());
}

void CloudAccountClient::doRequestProfile(const QString &accessToken, bool retry)
{
    qCDebug(lcCloudAccount, "[%s]", "void MainController::doRequestProfile(const QString &, bool)");
    // An empty token sends nothing.
    if (accessToken.isEmpty() || (!retry && isQueryApiRunning(RequestProfile)))
        return;
    if (!serviceReady())
        return;
    QNetworkRequest request = baseRequest(RequestProfile, serviceUrl("/api/v2/qrv/user/"));
    setBearer(request, accessToken, true);
    send("GET", request, QByteArray());
}

// No running check: overlapping list requests each reach handleCdnList, and the last answer
// rebuilds the list.
void CloudAccountClient::doRequestCdnList(const QString &accessToken)
{
    qCDebug(lcCloudAccount, "[%s]", "void MainController::doRequestCdnList(const QString &)");
    if (!serviceReady())
        return;
    QNetworkRequest request = baseRequest(RequestCdnList, serviceUrl("/api/v2/qrv/platform/accounts/"));
    setBearer(request, accessToken, true);
    send("GET", request, QByteArray());
    qCDebug(lcCloudAccount) << "void MainController::doRequestCdnList(const QString &)"
                            << "Now we will query cdn list";
}

void CloudAccountClient::doRemoveAccount(const QString &accessToken, const QString &accountId, bool retry)
{
    qCDebug(lcCloudAccount, "[%s]", "void MainController::doRemoveAccount(const QString &, const QString &, bool)");
    if (accessToken.isEmpty() || (!retry && isQueryApiRunning(RemoveAccount)))
        return;
    const QString segment = pathSegment(accountId);
    if (segment.isEmpty() || !serviceReady())
        return;
    QNetworkRequest request = baseRequest(RemoveAccount, serviceUrl("/api/v2/qrv/platform/accounts/" + segment + "/"));
    // The account id is kept on the request because the handler needs it to find the local
    // account.
    request.setAttribute(kFirstMark, accountId);
    // A delete never follows redirects.
    setBearer(request, accessToken, false);
    send("DELETE", request, QByteArray());
}

void CloudAccountClient::doRevokeToken(const QString &accessToken, const QString &refreshToken, bool retry)
{
    qCDebug(lcCloudAccount, "[%s]", "void MainController::doRevokeToken(const QString &, const QString &, bool)");
    if (accessToken.isEmpty() || (!retry && isQueryApiRunning(RevokeToken)))
        return;
    if (!serviceReady())
        return;
    // A new sign-out resets the failure count; retries keep counting toward kSignOutAttempts.
    if (!retry)
        m_signOutFailures = 0;
    QNetworkRequest request = baseRequest(RevokeToken, serviceUrl("/api/v2/qrv/token/revoke/"));
    setBearer(request, accessToken, false);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    send("POST", request,
        formBody(
            { { "client_id", m_clientId }, { "client_secret", m_clientSecret }, { "refresh_token", refreshToken } }));
}

void CloudAccountClient::doRefreshToken(const QString &accessToken, const QString &refreshToken, bool flag)
{
    Q_UNUSED(flag)
    qCDebug(lcCloudAccount, "[%s]", "void MainController::doRefreshToken(const QString &, const QString &, bool)");
    if (!serviceReady())
        return;
    QNetworkRequest request = baseRequest(RefreshToken, serviceUrl("/api/v2/qrv/token/refresh/"));
    setBearer(request, accessToken, false);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    send("POST", request,
        formBody(
            { { "client_id", m_clientId }, { "client_secret", m_clientSecret }, { "refresh_token", refreshToken } }));
}

void CloudAccountClient::doRefreshCdnAccountToken(const QString &accountId)
{
    qCDebug(lcCloudAccount, "[%s]", "void MainController::doRefreshCdnAccountToken(const QString &)");
    if (!serviceReady())
        return;
    // The token is the member's stored one at the time of the call, not a parameter.
    QNetworkRequest request = baseRequest(RefreshCdnAccountToken, serviceUrl("/api/v2/qrv/platform/accounts/refresh/"));
    setBearer(request, MemberSetting::getInstance()->getTokenInfo().accessToken, false);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // Sent as JSON: {"accounts_id": [accountId]}.
    const QJsonObject body { { "accounts_id", QJsonArray { accountId } } };
    send("POST", request, QJsonDocument(body).toJson(QJsonDocument::Indented));
}

void CloudAccountClient::doQuorvexLogin(const QString email, const QString password)
{
    qCDebug(lcCloudAccount, "[%s]", "void MainController::doQuorvexLogin(const QString, const QString)");
    if (!serviceReady())
        return;
    // No running check and no retry: handleLogin shows the error at once when this sign-in fails.
    QNetworkRequest request = baseRequest(QuorvexLogin, serviceUrl("/api/v2/qrv/login/"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    send("POST", request,
        formBody({ { "client_id", m_clientId }, { "client_secret", m_clientSecret }, { "email", email },
            { "password", password } }));
}

void CloudAccountClient::doCheckFacebookLogin(const QString &requestId, bool retry)
{
    qCDebug(lcCloudAccount, "[%s]", "void MainController::doCheckFacebookLogin(const QString &, bool)");
    if (!retry && isQueryApiRunning(CheckFacebookLogin))
        return;
    const QString segment = pathSegment(requestId);
    // As with the link check, the flag is cleared on refusal so a new request id can start
    // polling.
    if (segment.isEmpty() || !serviceReady()) {
        m_facebookCheckRunning = false;
        return;
    }
    m_facebookCheckRunning = true;
    send("GET",
        baseRequest(CheckFacebookLogin, serviceUrl("/api/v2/qrv/authentication/request/id/check/" + segment + "/")),
        QByteArray());
}

// Replies ---------------------------------------------------------------------------

QString CloudAccountClient::logBody(const QString &body)
{
    // JSON bodies are redacted through their log text, anything else as raw text; both are cut to
    // an excerpt.
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8());
    if (document.isObject() || document.isArray())
        return ServiceRequest::excerpt(LogRedactor::redact(LogRedactor::toLogText(document)));
    return ServiceRequest::excerpt(LogRedactor::redact(body));
}

void CloudAccountClient::later(QNetworkReply *reply, int delayMs, std::function<void()> action)
{
    // Marks the reply so onFinish leaves it; it stays a child of the manager, and so counts as
    // running, until the action has run.
    reply->setProperty(kDeferredProperty, true);
    // The guard avoids deleting a reply already destroyed with the manager during the delay.
    QPointer<QNetworkReply> guard(reply);
    m_scheduler(delayMs, this, [guard, action = std::move(action)] {
        action();
        if (guard)
            guard->deleteLater();
    });
}

void CloudAccountClient::onFinish(QNetworkReply *reply)
{
    // 0 when the reply carries no HTTP status, as with a transfer that failed.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qCDebug(lcCloudAccount, "[%s] Enter onFinish(Code:%d)", kOnFinish, status);
    const int type = reply->request().attribute(kTypeAttribute).toInt();
    // The body is read once here and handed to the handler; handlers never read the reply
    // themselves.
    const QString body = QString::fromUtf8(ServiceRequest::readBody(reply));

    switch (type) {
    case RequestId:
        handleRequestId(reply, body);
        break;
    case CheckAddAccount:
        handleCheckAddAccount(reply, body);
        break;
    case RequestProfile:
        handleProfile(reply, body);
        break;
    case RequestCdnList:
        handleCdnList(body);
        break;
    case RemoveAccount:
        handleRemoveAccount(reply, body);
        break;
    case RevokeToken:
        handleRevokeToken(reply, status, body);
        break;
    case RefreshToken:
        handleRefreshToken(reply, status, body);
        break;
    case RefreshCdnAccountToken:
        handleRefreshCdnAccountToken(body);
        break;
    case QuorvexLogin:
    case CheckFacebookLogin:
        handleLogin(type, reply, body);
        break;
    default:
        break;
    }
    // Deferred replies are deleted by later()'s action instead, after the retry has run.
    if (!reply->property(kDeferredProperty).toBool())
        reply->deleteLater();
}

void CloudAccountClient::handleRequestId(QNetworkReply *reply, const QString &body)
{
    const QVariant purpose = reply->request().attribute(kFirstMark);
    const bool addAccount = reply->request().attribute(kSecondMark).toBool();
    if (!CloudResponseParser::parseRequestIdResponse(body, m_requestId)) {
        qCWarning(lcCloudAccount, "[%s] Get request id error(%s)", kOnFinish, qPrintable(logBody(body)));
        // The retry asks again with the same purpose and flag, with retry set.
        later(reply, kRetryDelayMs,
            [this, purpose, addAccount] { emit tryRequestId(purpose.toInt(), addAccount, true); });
        return;
    }
    // Whoever holds a request id can collect the tokens through the checks.
    LogRedactor::addSecret(m_requestId);
    qCDebug(lcCloudAccount, "[%s] Get request id", kOnFinish);
    // A FACEBOOK purpose opens the sign-in page and polls for the sign-in; any other opens the
    // add-account page for that type and polls for the link, each only if no chain is running.
    if (purpose.toInt() == AccountInfo::FACEBOOK) {
        doFacebookLogin(m_requestId);
        if (!m_facebookCheckRunning)
            doCheckFacebookLogin(m_requestId, true);
    } else {
        doAddAccount(AccountInfo::TYPE(purpose.toInt()), false);
        if (!m_linkCheckRunning)
            doCheckAddAccount(m_requestId);
    }
}

void CloudAccountClient::handleCheckAddAccount(QNetworkReply *reply, const QString &body)
{
    QString accountId;
    if (CloudResponseParser::parseAddAccountResponse(body, accountId)) {
        // Success ends the chain and fetches the account list so the new account shows.
        m_linkCheckRunning = false;
        doRequestCdnList(MemberSetting::getInstance()->getTokenInfo().accessToken);
        return;
    }
    qCWarning(lcCloudAccount, "[%s] Get access token error(%s)", kOnFinish, qPrintable(logBody(body)));
    // The running chain follows the newest request id.
    later(reply, kRetryDelayMs, [this] { doCheckAddAccount(m_requestId); });
}

void CloudAccountClient::handleProfile(QNetworkReply *reply, const QString &body)
{
    Profile profile;
    if (CloudResponseParser::parseGetProfileResponse(body, profile)) {
        qCDebug(lcCloudAccount, "[%s] Get member profile: %s", kOnFinish, qPrintable(profile.email));
        MemberSetting::getInstance()->setProfile(profile);
        emit updateMembershipSettingProfile(profile);
        return;
    }
    qCWarning(lcCloudAccount, "[%s] Get member profile error(%s)", kOnFinish, qPrintable(logBody(body)));
    // The token is read when the retry runs, so a token refreshed in the meantime is used.
    later(reply, kRetryDelayMs,
        [this] { emit tryRequestProfile(MemberSetting::getInstance()->getTokenInfo().accessToken, true); });
}

void CloudAccountClient::handleCdnList(const QString &body)
{
    qCDebug(lcCloudAccount) << __FILE__ << __LINE__ << "OK We Got the member cdn list !!";
    QList<AccountInfo> accounts;
    if (!CloudResponseParser::parseAccountListResponse(body, accounts)) {
        // Not asked again: the next list comes with the next page visit or link.
        qCWarning(lcCloudAccount, "[%s] Get member account list error(%s)", kOnFinish, qPrintable(logBody(body)));
        return;
    }
    qCDebug(lcCloudAccount, "[%s] Get member account list(size: %d)", kOnFinish, int(accounts.size()));
    const QString loginType = CommonSettingController::getInstance()->getAccessTokenInfo().loginType;
    MemberSetting *member = MemberSetting::getInstance();
    // The list is replaced whole, so accounts gone from the service vanish locally too.
    member->clearAccountList();
    for (const AccountInfo &account : qAsConst(accounts))
        member->addAccount(account);
    emit updateMembershipSettingAccountList(accounts, loginType);
    if (m_hub) {
        // Recorded only when a hub is set.
        m_cdnListReceived = true;
        pushLoginStatus({ { "task", "remote.command.query.login" },
            { "success", QJsonObject { { "type", "QueryMemberCdnList" } } } });
    }
}

void CloudAccountClient::handleRemoveAccount(QNetworkReply *reply, const QString &body)
{
    const QString accountId = reply->request().attribute(kFirstMark).toString();
    if (!CloudResponseParser::parseRemoveAccountResponse(body)) {
        qCWarning(lcCloudAccount, "[%s] Delete account error(%s)", kOnFinish, qPrintable(logBody(body)));
        return;
    }
    qCDebug(lcCloudAccount, "[%s] Delete account", kOnFinish);
    MemberSetting *member = MemberSetting::getInstance();
    AccountInfo account;
    // The local account is removed only if found; the hub is told of the deletion either way.
    if (member->findAccount(accountId, account)) {
        member->removeAccount(account);
        emit removeAccountFromMembershipSetting(account);
    }
    if (m_hub)
        pushLoginStatus({ { "task", "remote.command.query.login" },
            { "success", QJsonObject { { "type", "QueryDeleteAccount" } } } });
    else
        qCWarning(lcCloudAccount, "[%s] Cloud account delete, but local not", kOnFinish);
}

void CloudAccountClient::handleRevokeToken(QNetworkReply *reply, int status, const QString &body)
{
    if (CloudResponseParser::parseRevokeTokenResponse(body)) {
        completeSignOut();
        return;
    }
    qCWarning(lcCloudAccount, "[%s] Revoke token error(%s)", kOnFinish, qPrintable(logBody(body)));
    // A refused token (expired, already revoked) or a service out of reach for long must
    // not keep the member signed in: the sign-out completes here then.
    ++m_signOutFailures;
    // A 401 signs out at once; a 503 or no status counts as one failure, and the
    // kSignOutAttempts-th failure signs out too.
    if ((status >= 400 && status < 500) || m_signOutFailures >= kSignOutAttempts) {
        qCWarning(lcCloudAccount) << "Signing out locally after" << m_signOutFailures << "failed revocation(s)";
        completeSignOut();
        return;
    }
    // Tokens are read from the member record when the retry runs.
    later(reply, kRetryDelayMs, [this] {
        const AccessTokenInfo info = MemberSetting::getInstance()->getTokenInfo();
        emit tryRevokeToken(info.accessToken, info.refreshToken, true);
    });
}

void CloudAccountClient::completeSignOut()
{
    m_signOutFailures = 0;
    qCDebug(lcCloudAccount, "[%s] Revoke token", kOnFinish);
    // The member record and the stored token go before the signals, so listeners see the
    // signed-out state.
    MemberSetting::getInstance()->clear();
    CommonSettingController::getInstance()->clearAccessTokenInfo();
    emit updateMembershipSettingStatus(0);
    emit stopTokenRefreshTimer();
    // The keys heard of the sign-out from the hub, which follows the member record.
    emit accountLoginCheckRequested(true);
}

void CloudAccountClient::handleRefreshToken(QNetworkReply *reply, int status, const QString &body)
{
    QString accessToken;
    QString refreshToken;
    if (CloudResponseParser::parseRefreshTokenResponse(body, accessToken, refreshToken)) {
        // A success resets the back-off for the next failure.
        m_refreshBackoffMs = kRetryDelayMs;
        qCDebug(lcCloudAccount, "[%s] Refresh token", kOnFinish);
        AccessTokenInfo info = MemberSetting::getInstance()->getTokenInfo();
        info.accessToken = accessToken;
        info.refreshToken = refreshToken;
        learnSecrets(info);
        MemberSetting::getInstance()->setTokenInfo(info);
        emit updateMembershipSettingToken(info);
        emit updateMembershipSettingStatus(1);
        CommonSettingController::getInstance()->setAccessTokenInfo(info);
        if (m_hub)
            m_hub->sendSubjectMessage(kTokenUpdatedSubject,
                { { "task", "remote.command.update.CDN.access.token" },
                    { "success",
                        QJsonObject { { "access_token", accessToken }, { "refresh_token", refreshToken } } } });
        return;
    }
    // A 4xx, or a complete answer without the tokens, is the service's word; no status, a 5xx
    // or a transfer cut short is not.
    const bool answered = (status >= 400 && status < 500)
        || (reply->error() == QNetworkReply::NoError && status >= 200 && status < 400);
    if (answered) {
        m_refreshBackoffMs = kRetryDelayMs;
        // Only the stored token info is cleared here, then the login check decides what follows.
        CommonSettingController::getInstance()->clearAccessTokenInfo();
        emit accountLoginCheckRequested(true);
        return;
    }
    // Offline or a failing service: the sign-in stays; try again, less and less often.
    const int delay = m_refreshBackoffMs;
    // Delays double per failure, kRetryDelayMs, then twice that, then four times, up to
    // kRefreshBackoffLimitMs.
    m_refreshBackoffMs = qMin(m_refreshBackoffMs * 2, kRefreshBackoffLimitMs);
    qCWarning(lcCloudAccount) << "Token refresh got no answer (status" << status << "); next try in" << delay << "ms";
    later(reply, delay, [this] {
        const AccessTokenInfo stored = CommonSettingController::getInstance()->getAccessTokenInfo();
        // Tokens are read when the retry runs; after a sign-out in the meantime the refresh token
        // is empty and the chain ends.
        if (!stored.refreshToken.isEmpty())
            doRefreshToken(stored.accessToken, stored.refreshToken, false);
    });
}

void CloudAccountClient::handleRefreshCdnAccountToken(const QString &body)
{
    if (CloudResponseParser::parseRefreshCdnAccountTokenResponse(body))
        qCDebug(lcCloudAccount) << __FILE__ << __LINE__ << "plugin viewer count refresh cdn account token scuess!";
    else
        qCDebug(lcCloudAccount) << __FILE__ << __LINE__ << "plugin viewer count refresh cdn account token failed!";
}

void CloudAccountClient::handleLogin(int type, QNetworkReply *reply, const QString &body)
{
    AccessTokenInfo info;
    if (!CloudResponseParser::parseCheckLoginResponse(body, info)) {
        // A direct sign-in that fails shows the error with no retry; a failed Facebook check means
        // the browser step is not done, so it polls again.
        if (type == QuorvexLogin) {
            emit showLoginErrorMsg();
            return;
        }
        // The member has not finished in the browser yet.
        qCWarning(lcCloudAccount, "[%s] Get access token error(%s)", kOnFinish, qPrintable(logBody(body)));
        later(reply, kRetryDelayMs, [this] { doCheckFacebookLogin(m_requestId, true); });
        return;
    }
    // The flag is cleared only on a parsed answer, so polling continues after failures.
    if (type == CheckFacebookLogin)
        m_facebookCheckRunning = false;
    learnSecrets(info);
    qCDebug(lcCloudAccount, "[%s] Get access token", kOnFinish);
    // An incomplete answer ends a Facebook check without a message; the running flag is already
    // cleared.
    if (!isComplete(info)) {
        if (type == QuorvexLogin)
            emit showLoginErrorMsg();
        return;
    }
    enterAfterSignIn(info, type == QuorvexLogin ? QStringLiteral("Quorvex") : QStringLiteral("Facebook"));
}

void CloudAccountClient::enterAfterSignIn(AccessTokenInfo info, const QString &loginType)
{
    // The refresh timer restarts first and enterApplication comes last, so listeners find the
    // token already stored.
    emit restartTokenRefreshTimer();
    info.loginType = loginType;
    MemberSetting::getInstance()->setTokenInfo(info);
    emit updateMembershipSettingToken(info);
    emit updateMembershipSettingStatus(1);
    CommonSettingController::getInstance()->setAccessTokenInfo(info);
    emit enterApplication();
}

void CloudAccountClient::pushLoginStatus(const QJsonObject &message)
{
    // Without a hub nothing is sent.
    if (m_hub)
        m_hub->sendSubjectMessage(kLoginStatusSubject, message);
}
