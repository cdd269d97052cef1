#pragma once

#include "cloud/AccountInfo.h"
#include "cloud/Profile.h"
#include "settings/AccessTokenInfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class RemoteCommandController;

// The client of the vendor's cloud account service: the ten request builders, the one
// reply handler and the flows' follow-up requests. It runs without the application: the
// window controller's page updates and the application's sign-in steps leave as signals,
// the member record and the settings store's tokens it keeps itself, and the command hub
// (when one is set) hears about sign-in changes.
//
// Every request carries its type (1 to 10) in attribute User, the reply is judged by its
// body (and, for the refresh and sign-out, by whether the service answered at all), and a
// failed request is re-issued after a pause on a timer this object owns, never in a
// nested event loop.
class CloudAccountClient : public QObject {
    Q_OBJECT
public:
    enum RequestType {
        RequestId = 1,
        CheckAddAccount = 2,
        RequestProfile = 3,
        RequestCdnList = 4,
        RemoveAccount = 5,
        RevokeToken = 6,
        RefreshToken = 7,
        RefreshCdnAccountToken = 8,
        QuorvexLogin = 9,
        CheckFacebookLogin = 10,
    };

    // Runs action after delayMs unless context is gone by then. Tests install one that
    // records the delays and fires on demand.
    using RetryScheduler = std::function<void(int delayMs, QObject *context, std::function<void()> action)>;

    static constexpr int kRetryDelayMs = 3000;
    static constexpr int kRefreshBackoffLimitMs = 5 * 60 * 1000;
    static constexpr int kTransferTimeoutMs = 30000;
    static constexpr int kSignOutAttempts = 5;
    // The service's answers are small records and lists: anything larger is refused.
    static constexpr qint64 kMaxReplyBytes = 2 * 1024 * 1024;

    // Reads the service address and client credentials from the settings store.
    explicit CloudAccountClient(QObject *parent = nullptr);

    // An empty or unsafe address (not https, or http to anything but loopback) sends nothing.
    void setBaseUrl(const QUrl &url);
    QUrl baseUrl() const { return m_baseUrl; }
    void setClientCredentials(const QString &clientId, const QString &clientSecret);
    void setRetryScheduler(RetryScheduler scheduler);
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }
    // Pushes go to this hub while it lives; none without one.
    void setCommandHub(RemoteCommandController *hub) { m_hub = hub; }

    QNetworkAccessManager *networkAccessManager() const { return m_manager; }
    QString requestId() const { return m_requestId; }
    bool cdnListReceived() const { return m_cdnListReceived; }

    // True while a reply of that type exists (until the handler has deleted it).
    bool isQueryApiRunning(int type) const;

    // The browser pages (opened through openUrl).
    QUrl facebookLoginPage(const QString &requestId) const;
    QUrl addAccountPage(AccountInfo::TYPE type, bool login) const;
    void doFacebookLogin(const QString &requestId);
    void doAddAccount(AccountInfo::TYPE type, bool login);

public slots:
    void doRequestId(const QVariant &purpose, bool addAccount, bool retry);
    void doCheckAddAccount(const QString &requestId, bool flag = false);
    void doRequestProfile(const QString &accessToken, bool retry);
    void doRequestCdnList(const QString &accessToken);
    void doRemoveAccount(const QString &accessToken, const QString &accountId, bool retry);
    void doRevokeToken(const QString &accessToken, const QString &refreshToken, bool retry);
    void doRefreshToken(const QString &accessToken, const QString &refreshToken, bool flag = false);
    void doRefreshCdnAccountToken(const QString &accountId);
    void doQuorvexLogin(const QString email, const QString password);
    void doCheckFacebookLogin(const QString &requestId, bool retry);

    void onFinish(QNetworkReply *reply);

signals:
    // Retries, connected to the builders of the same arguments.
    void tryRequestId(const QVariant &purpose, bool addAccount, bool retry);
    void tryRequestProfile(const QString &accessToken, bool retry);
    void tryRevokeToken(const QString &accessToken, const QString &refreshToken, bool retry);

    // The membership page (the member record is already updated when these arrive).
    void updateMembershipSettingProfile(const Profile &profile);
    void updateMembershipSettingAccountList(const QList<AccountInfo> &accounts, const QString &loginType);
    void removeAccountFromMembershipSetting(const AccountInfo &account);
    void updateMembershipSettingStatus(int status);
    void updateMembershipSettingToken(const AccessTokenInfo &info);
    void showLoginErrorMsg();

    // The application's steps: the twelve-hour refresh timer, the sign-in gate (forced
    // after a sign-out or a refused refresh) and entering the application after a sign-in.
    void restartTokenRefreshTimer();
    void stopTokenRefreshTimer();
    void accountLoginCheckRequested(bool force);
    void enterApplication();
    // A browser page to open (sign-in with Facebook, account linking).
    void openUrl(const QUrl &url);

private:
    enum Encoding { NoBody, FormBody, JsonBody };

    bool serviceReady() const;
    QUrl serviceUrl(const QString &path) const;
    // One percent-encoded path segment, or empty when the id cannot be one.
    static QString pathSegment(const QString &id);
    QNetworkRequest baseRequest(int type, const QUrl &url) const;
    void setBearer(QNetworkRequest &request, const QString &accessToken, bool followRedirects) const;
    QByteArray formBody(const QList<QPair<QString, QString>> &fields) const;
    QNetworkReply *send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body);
    // A bounded excerpt of the body for the log, secrets masked.
    static QString logBody(const QString &body);
    // Keeps the reply alive until action has run (it still counts as in flight meanwhile).
    void later(QNetworkReply *reply, int delayMs, std::function<void()> action);

    void handleRequestId(QNetworkReply *reply, const QString &body);
    void handleCheckAddAccount(QNetworkReply *reply, const QString &body);
    void handleProfile(QNetworkReply *reply, const QString &body);
    void handleCdnList(const QString &body);
    void handleRemoveAccount(QNetworkReply *reply, const QString &body);
    void handleRevokeToken(QNetworkReply *reply, int status, const QString &body);
    void handleRefreshToken(QNetworkReply *reply, int status, const QString &body);
    void handleRefreshCdnAccountToken(const QString &body);
    void handleLogin(int type, QNetworkReply *reply, const QString &body);
    void completeSignOut();
    void enterAfterSignIn(AccessTokenInfo info, const QString &loginType);
    void pushLoginStatus(const QJsonObject &message);

    QNetworkAccessManager *m_manager;
    QUrl m_baseUrl;
    QString m_clientId;
    QString m_clientSecret;
    RetryScheduler m_scheduler;
    int m_transferTimeoutMs = kTransferTimeoutMs;
    QPointer<RemoteCommandController> m_hub;

    QString m_requestId;
    bool m_cdnListReceived = false;
    // One polling chain per kind; a newer request id is picked up by the running chain.
    bool m_linkCheckRunning = false;
    bool m_facebookCheckRunning = false;
    int m_refreshBackoffMs = kRetryDelayMs;
    int m_signOutFailures = 0;
};
