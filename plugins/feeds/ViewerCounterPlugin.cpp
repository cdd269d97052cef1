/*
 * Connects a face and a settings page to the application's account service and keeps the face's
 * count up to date. m_delegate talks to the application. Its greeting leads to a login-status
 * query, and a signed-in answer that carries a token starts the account-list request and the
 * counting. m_pollTimer then calls getViewrCount at each interval. Every reply goes through
 * replyFinished to readBody, which fills the chooser from "accounts", sets the count from
 * "total_results"/"streams", and asks again for the login status on "Invalid Token". m_signedIn,
 * m_accessToken and m_currentAccountId together decide whether any request is sent. A failed
 * request clears the count and pauses polling through the single-shot m_retryTimer. The title and
 * account leave through saveProfile, and applyStoredSettings reads them back under the same two
 * keys. Where isTwitch() is true, the plug-in also picks the first account by itself and saves on
 * every account change.
 */
#include "plugins/feeds/ViewerCounterPlugin.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "cloud/KdCloudAccount.h"
#include "cloud/SafeUrl.h"
#include "cloud/ServiceRequest.h"
#include "device/LogRedactor.h"
#include "plugins/feeds/ViewerCounterFace.h"
#include "plugins/feeds/ViewerCounterPage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
Q_LOGGING_CATEGORY(lcViewer, "orvel.feeds.viewer")

const QString kTypeKeyUp = QStringLiteral("qrv.kd.plugin.event.key.up");
const QString kTypeKeyDown = QStringLiteral("qrv.kd.plugin.event.key.down");
const QString kTypeDidReceiveSettings = QStringLiteral("qrv.kd.plugin.event.did.receive.settings");
const QString kTaskGreeting = QStringLiteral("remote.command.register.to.server");
const QString kTaskSubjectMessage = QStringLiteral("remote.command.subject.message");
const QString kTaskLoginStatus = QStringLiteral("remote.command.query.login.status");
const QString kTaskLogin = QStringLiteral("remote.command.query.login");
const QString kTaskLogout = QStringLiteral("remote.command.query.logout");
const QString kSubjectLoginStatus = QStringLiteral("remote.subject.login.status");
const QString kTaskTokenUpdated = QStringLiteral("remote.command.update.CDN.access.token");
const QString kSubjectTokenUpdated = QStringLiteral("remote.subject.cdn.token.updated");
const QString kKeyTitle = QStringLiteral("title");
const QString kKeyAccount = QStringLiteral("currentAccountId");

// Account lists and stream lists are small: anything larger is refused.
constexpr qint64 kMaxReplyBytes = 2 * ServiceRequest::kMiB;
} // namespace

// m_network is a child of the plug-in and is deleted with it. The account-list request and the
// stream request share its finished signal and are told apart only by what their bodies contain.
ViewerCounterPlugin::ViewerCounterPlugin(ViewerCounterFace *face, ViewerCounterPage *page, const Twin &twin)
    : KDPlugin(nullptr)
    , m_twin(twin)
    , m_face(face)
    , m_page(page)
    , m_network(new QNetworkAccessManager(this))
{
    connect(m_network, &QNetworkAccessManager::finished, this, &ViewerCounterPlugin::replyFinished);
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(kRetryDelayMs);
    // After a failure the retry timer only restarts polling, so the next read comes kRetryDelayMs
    // plus one poll interval later, unless a renewed token triggers countNow sooner.
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { m_pollTimer.start(); });
    m_analytics = DelegateGoogleAnalytics::getInstance();
}

ViewerCounterPlugin::~ViewerCounterPlugin()
{
    // Stopped first, so no poll or retry fires while face and page are being released.
    m_pollTimer.stop();
    m_retryTimer.stop();
    // The host may have put face and page into windows that go first at shutdown.
    if (isTwitch()) {
        if (m_face)
            m_face->deleteLater();
        if (m_page)
            m_page->deleteLater();
    } else {
        delete m_face.data();
        delete m_page.data();
    }
}

ViewerCounterFace *ViewerCounterPlugin::face() const
{
    return m_face;
}

ViewerCounterPage *ViewerCounterPlugin::page() const
{
    return m_page;
}

// Without both widgets it fails before connecting anything, and only m_id is kept. The response
// handler is connected before connectToServer, so frames from the server have a receiver.
bool ViewerCounterPlugin::init(const QString &id)
{
    m_id = id;
    if (!m_face || !m_page)
        return false;
    m_face->lblPluginImageText(m_twin.caption);
    m_face->clearViewerCount();

    const char *context = metaObject()->className();
    m_page->lblPluginImageBarKotkey(QCoreApplication::translate(context, "LAB_TITLE_WIDGET"));
    m_page->lblPluginImageBarHotkeySize(QStringLiteral("2 x 2"));
    m_page->lblPluginTitle(QCoreApplication::translate(context, "LAB_PLUGIN_TITLE"));
    m_page->lblPluginFollower(QCoreApplication::translate(context, "LAB_PLUGIN_ACCOUNT"));
    m_title = m_twin.defaultTitle;
    m_page->setTitle(m_title);

    connect(m_page.data(), &ViewerCounterPage::titleDidChange, this, &ViewerCounterPlugin::titleDidChange);
    connect(m_page.data(), &ViewerCounterPage::settingDidChange, this, &ViewerCounterPlugin::settingDidChange);
    connect(
        m_page.data(), &ViewerCounterPage::settingOpenSettingPage, this, &ViewerCounterPlugin::settingOpenSettingPage);
    connect(&m_delegate, &KdMixerPluginDelegate::response, this, &ViewerCounterPlugin::response);

    m_pollTimer.setInterval(m_twin.pollIntervalMs);
    // UniqueConnection keeps a second init from adding a second read per tick; the other
    // connections above are not guarded this way.
    connect(&m_pollTimer, &QTimer::timeout, this, &ViewerCounterPlugin::getViewrCount, Qt::UniqueConnection);

    m_delegate.connectToServer();
    m_page->SetDelegateGAPtr(m_analytics);
    return true;
}

// Only logs the payload; the title and account are taken later by applyStoredSettings.
bool ViewerCounterPlugin::init(const QString &id, const QJsonObject &initData)
{
    // The payload itself arrives with the settings delivery that follows.
    if (isTwitch() && initData.contains(QStringLiteral("payload")))
        qCDebug(lcViewer) << "[PluginTwitchViewer][Init][PayloadReceived]" << initData.value(QStringLiteral("payload"));
    return init(id);
}

QWidget *ViewerCounterPlugin::pluginWidget()
{
    if (isTwitch()) {
        // On this branch every request for the face also stores the current title and account.
        qCDebug(lcViewer) << "[PluginTwitchViewer][SaveProfile][pluginWidget]" << m_currentAccountId << m_title;
        saveProfile();
    }
    return m_face;
}

QWidget *ViewerCounterPlugin::propertyWidget()
{
    // Each time the page is handed out, the chooser is set to the account held here, since the
    // page never selects one by itself.
    if (m_page)
        m_page->setCurrentAccountItem(m_currentAccountId);
    return m_page;
}

void ViewerCounterPlugin::saveProfile()
{
    if (!m_twin.logName.isEmpty())
        qCDebug(lcViewer) << "[PluginTwitchViewer][SaveProfile]" << m_title << m_currentAccountId;
    // The same two keys are read back in applyStoredSettings; renaming one here breaks restoring
    // it.
    sendSetSettings(QJsonObject { { kKeyTitle, m_title }, { kKeyAccount, m_currentAccountId } });
}

void ViewerCounterPlugin::setCurrentAccountId(const QString &id)
{
    qCDebug(lcViewer) << "[PluginTwitchViewer][SetCurrentAccountId]" << id;
    m_currentAccountId = id;
    if (m_page)
        m_page->setCurrentAccountItem(id);
    saveProfile();
}

void ViewerCounterPlugin::eventReceived(const QJsonObject &event, QJsonObject &reply)
{
    if (!m_twin.logName.isEmpty())
        qCDebug(lcViewer) << "eventReceived" << event;
    if (!event.contains(QStringLiteral("event")))
        return;
    const QString type = event.value(QStringLiteral("event")).toObject().value(QStringLiteral("type")).toString();
    // Key-up and any other event types fall through without a reply.
    if (type == kTypeKeyDown) {
        // The counter has no action; the reply carries both keys, as every widget's does.
        reply.insert(QStringLiteral("success"), QStringLiteral("test to show key down success message"));
        reply.insert(QStringLiteral("error"), QStringLiteral("test to show key down fail message"));
    } else if (type == kTypeDidReceiveSettings) {
        applyStoredSettings(event);
    }
}

// Example: a payload of {title: "X", currentAccountId: "7"} sets the title to X and makes "7" the
// current account. Reading starts at once if signed in with a token; otherwise the chooser shows
// "None". Without an event or payload object, only CreateWidget is reported and the title stays
// unchanged. On the Twitch branch an empty stored id replaces the current id and is saved.
void ViewerCounterPlugin::applyStoredSettings(const QJsonObject &event)
{
    if (!m_twin.logName.isEmpty())
        qCDebug(lcViewer) << "[PluginTwitchViewer][eventReceived]" << event;
    const QJsonValue inner = event.value(QStringLiteral("event"));
    const QJsonValue payloadValue = inner.toObject().value(QStringLiteral("payload"));
    if (!inner.isObject() || !payloadValue.isObject()) {
        report(QStringLiteral("CreateWidget"), m_twin.createAction, QStringLiteral("Follwer"));
        return;
    }
    const QJsonObject payload = payloadValue.toObject();
    // A title key holding a non-string value yields an empty title, not the default one.
    m_title = payload.contains(kKeyTitle) ? payload.value(kKeyTitle).toString() : m_twin.defaultTitle;
    if (m_page)
        m_page->setTitle(m_title);

    const QString stored = payload.value(kKeyAccount).toString();
    bool decide = true;
    if (isTwitch())
        setCurrentAccountId(stored);
    else if (!stored.isEmpty())
        m_currentAccountId = stored;
    else
        decide = false; // an empty stored id leaves the current one and the polling alone

    if (decide && !m_currentAccountId.isEmpty()) {
        if (m_signedIn && !m_accessToken.isEmpty())
            countNow();
        else if (m_page)
            m_page->noneAccountItem();
    }
    report(QStringLiteral("ExecuteWidget"), m_twin.executeAction, m_currentAccountId);
}

void ViewerCounterPlugin::response(const QJsonObject &frame)
{
    const QString task = frame.value(QStringLiteral("task")).toString();
    if (task.isEmpty())
        return;
    if (task == kTaskGreeting) {
        m_delegate.queryLoginStatus();
        m_delegate.subscribeSubject(kSubjectLoginStatus);
        // A renewed token: the one held may no longer be taken (a kept sign-in is renewed
        // right after it is loaded).
        m_delegate.subscribeSubject(kSubjectTokenUpdated);
    } else if (task == kTaskTokenUpdated) {
        const QString token
            = frame.value(QStringLiteral("success")).toObject().value(QStringLiteral("access_token")).toString();
        LogRedactor::addSecret(token);
        // The same token arriving again is ignored, so repeated notices send no extra requests.
        if (m_signedIn && !token.isEmpty() && token != m_accessToken) {
            m_accessToken = token;
            getAccountList();
            countNow();
        }
    } else if (task == kTaskSubjectMessage) {
        m_delegate.queryLoginStatus();
    } else if (task == kTaskLoginStatus) {
        loginStatusAnswer(frame);
    } else if (task == kTaskLogin) {
        qCDebug(lcViewer) << "App setting CDN is login";
        m_delegate.queryLoginStatus();
        // This sets m_signedIn, but the token may still be empty until the login-status answer
        // arrives. In that case getAccountList sends nothing.
        m_signedIn = true;
        getAccountList();
        if (m_face)
            m_face->startTimer();
    } else if (task == kTaskLogout) {
        qCDebug(lcViewer) << "App setting CDN is logout";
        m_pollTimer.stop();
        signedOut();
    }
}

void ViewerCounterPlugin::loginStatusAnswer(const QJsonObject &frame)
{
    const QJsonValue success = frame.value(QStringLiteral("success"));
    // An answer without loginStatus is ignored; one that says signed in but has no accessToken key
    // sets only m_signedIn.
    if (!success.isObject() || !success.toObject().contains(QStringLiteral("loginStatus")))
        return;
    const QJsonObject status = success.toObject();
    if (status.value(QStringLiteral("loginStatus")).toBool()) {
        m_signedIn = true;
        if (status.contains(QStringLiteral("accessToken"))) {
            const QString token = status.value(QStringLiteral("accessToken")).toString();
            LogRedactor::addSecret(token);
            // Only a token it did not hold reads at once: an answer to its own question after
            // an "Invalid Token" must not turn into a tight loop with the service.
            const bool known = !token.isEmpty() && token == m_accessToken;
            m_accessToken = token;
            getAccountList();
            if (known)
                m_pollTimer.start();
            else
                countNow();
            if (m_face)
                m_face->startTimer();
        }
    } else {
        m_pollTimer.stop();
        signedOut();
    }
}

void ViewerCounterPlugin::signedOut()
{
    // With the token cleared, every later poll ends at the guard in getViewrCount and only clears
    // the count.
    m_accessToken.clear();
    m_signedIn = false;
    if (m_face) {
        m_face->clearViewerCount();
        m_face->stopTimer();
    }
    if (m_page)
        m_page->noneAccountItem();
}

QNetworkReply *ViewerCounterPlugin::get(const QString &url)
{
    // The token goes only to the configured service over https (or to a loopback fake).
    QNetworkReply *reply = ServiceRequest::sendWithToken(
        *m_network, QNetworkRequest(QUrl(url)), m_accessToken, { kMaxReplyBytes, m_requestTimeoutMs });
    // A refused request returns null. getViewrCount stores that null, so isViewerRequestRunning
    // stays false and the next tick may try again.
    if (!reply)
        qCWarning(lcViewer) << "no usable account service address; nothing sent";
    return reply;
}

void ViewerCounterPlugin::getAccountList()
{
    if (m_accessToken.isEmpty() || !m_signedIn)
        return;
    get(KdCloudAccount::kPlatformAccountsApi());
}

void ViewerCounterPlugin::countNow()
{
    // The poll timer alone would leave the face without a count for a whole interval after
    // every start, profile switch and sign-in.
    if (m_accessToken.isEmpty() || m_currentAccountId.isEmpty() || !m_signedIn) {
        // Polling is started even when nothing can be read yet, so a later tick reads once sign-in
        // and an account are in place.
        m_pollTimer.start();
        return;
    }
    getViewrCount();
    m_pollTimer.start();
}

bool ViewerCounterPlugin::isViewerRequestRunning() const
{
    // False when no reply is held or the held one has finished.
    return m_viewerReply && m_viewerReply->isRunning();
}

void ViewerCounterPlugin::getViewrCount()
{
    if (m_accessToken.isEmpty() || m_currentAccountId.isEmpty() || !m_signedIn) {
        if (m_face)
            m_face->clearViewerCount();
        return;
    }
    // A slow service gets no second request before the first one ends (or times out).
    if (isViewerRequestRunning())
        return;
    const QString segment = SafeUrl::pathSegment(m_currentAccountId);
    if (segment.isEmpty())
        return;
    // For an account id that yields segment "42", the address is kStreamsApi() followed by "42/".
    m_viewerReply = get(KdCloudAccount::kStreamsApi() + segment + QLatin1Char('/'));
}

void ViewerCounterPlugin::replyFinished(QNetworkReply *reply)
{
    if (!reply)
        return;
    // Released before the error check, so a failed stream request does not block the next poll.
    if (reply == m_viewerReply)
        m_viewerReply.clear();
    if (reply->error() != QNetworkReply::NoError) {
        failed(reply);
        reply->deleteLater();
        return;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(ServiceRequest::readBody(reply), &error);
    reply->deleteLater();
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcViewer) << "account service reply is not a JSON object; dropped";
        return;
    }
    readBody(document.object());
}

// Runs for a failure of either request. It asks for a fresh token for the current account and
// hands the pause to m_retryTimer instead of blocking.
void ViewerCounterPlugin::failed(QNetworkReply *reply)
{
    qCDebug(lcViewer) << "get cdn Account list Error:" << reply->errorString();
    // Not read: the count shown is not known any more.
    if (m_face)
        m_face->clearViewerCount();
    m_pollTimer.stop();
    m_delegate.updateRefreshCdnAccountToken(m_currentAccountId);
    // Polling resumes after the pause; the thread stays free meanwhile.
    m_retryTimer.start();
}

void ViewerCounterPlugin::readBody(const QJsonObject &body)
{
    // One body may carry accounts, totals and a message; each part below is handled on its own.
    const QJsonArray accounts = body.value(QStringLiteral("accounts")).toArray();
    // A missing or empty list leaves the chooser as it is. Otherwise the chooser is rebuilt with
    // only the entries whose provider matches this counter's.
    if (!accounts.isEmpty() && m_page) {
        m_page->clearAccountItem();
        bool counted = false;
        for (const QJsonValue &value : accounts) {
            const QJsonObject account = value.toObject();
            if (account.value(QStringLiteral("provider")).toString() != m_twin.provider)
                continue;
            counted = true;
            const QString id = account.value(QStringLiteral("id")).toString();
            m_page->addAccountItem(account.value(QStringLiteral("username")).toString(), id);
            // Only the first matching account is picked, because setCurrentAccountId makes the
            // current id non-empty for the rest of the loop.
            if (isTwitch() && m_currentAccountId.isEmpty()) {
                setCurrentAccountId(id);
                countNow();
            }
        }
        if (!counted)
            m_page->noneAccountItem();
        else
            m_page->setCurrentAccountItem(m_currentAccountId);
    }

    if (body.contains(QStringLiteral("total_results"))) {
        const int total = body.value(QStringLiteral("total_results")).toInt();
        if (!m_twin.logName.isEmpty())
            qCDebug(lcViewer) << "[PluginViewerCount][GetViewerCount][TotalResults]" << total;
        // On the Twitch branch a negative total also shows 0; on the other branch a negative total
        // goes on to read the streams.
        if (isTwitch() ? total <= 0 : total == 0) {
            if (m_face)
                m_face->updateViewerCount(0);
        } else {
            const QJsonArray streams = body.value(QStringLiteral("streams")).toArray();
            if (!m_twin.logName.isEmpty())
                qCDebug(lcViewer) << "[PluginViewerCount][RequestResponse][streams]" << streams;
            if (streams.isEmpty() && m_face)
                m_face->updateViewerCount(0);
            // Each stream's view_count goes to updateViewerCount in turn, so with several streams
            // the face receives the last stream's value last.
            for (const QJsonValue &stream : streams) {
                const int viewers = stream.toObject().value(QStringLiteral("view_count")).toInt();
                if (!m_twin.logName.isEmpty())
                    qCDebug(lcViewer) << "[PluginTwitchViewerCount][viewerCount]" << viewers;
                if (m_face)
                    m_face->updateViewerCount(viewers);
            }
        }
    }

    if (body.contains(QStringLiteral("message"))) {
        const QString message = body.value(QStringLiteral("message")).toString();
        if (!m_twin.logName.isEmpty())
            qCDebug(lcViewer) << "[PluginViewerCount][Message]" << message;
        // The answer to this query returns through loginStatusAnswer, which starts a read at once
        // only for a token it did not already hold.
        if (message == QLatin1String("Invalid Token"))
            m_delegate.queryLoginStatus();
    }
}

void ViewerCounterPlugin::titleDidChange(const QString &title)
{
    // Every edit the user types is saved at once; there is no separate confirm step.
    m_title = title;
    if (!m_twin.logName.isEmpty())
        qCDebug(lcViewer) << "[PluginTwitchViewer][SaveProfile][titleDidChange]" << m_currentAccountId << title;
    saveProfile();
}

void ViewerCounterPlugin::settingDidChange()
{
    if (!m_page)
        return;
    // The page emits settingDidChange only for a real account entry, so the id comes from that
    // entry's item data.
    const QString id = m_page->currentAccountData().toString();
    if (isTwitch()) {
        setCurrentAccountId(id);
        qCDebug(lcViewer) << "[PluginTwitchViewer][SaveProfile][settingDidChange]";
    } else {
        m_currentAccountId = id;
    }
    saveProfile();
    report(QStringLiteral("ExecuteWidget"), m_twin.executeAction, m_currentAccountId);
}

void ViewerCounterPlugin::settingOpenSettingPage()
{
    // The "+" button only asks the application to show its login page; the account list comes back
    // through the usual login-status path.
    m_delegate.updateSettingLoginPage();
}

void ViewerCounterPlugin::report(const QString &category, const QString &action, const QString &label)
{
    // Without an analytics instance, reports are skipped without any message.
    if (m_analytics)
        m_analytics->updateTrackingData(category, action, label, 0);
}
