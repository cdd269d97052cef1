/*
 * Drives a streaming-platform plug-in from hub connection to a shown chat page through a state
 * machine. enterState runs each state's entry action and then sends the title and account id out
 * as settings. Hub frames are routed to handlers by their task name, and cloud replies by the
 * request kind stored on each request. The path runs CONNECT_SERVER, QUERY_ACCOUNT_INFO for
 * tokens, QUERY_ACCOUNT_LIST, QUERY_CHAT_URL and ONLINE, and TOKEN_INVALID waits on the refresher
 * or a hub push. Pages load only from the platform's allowed origins, and going online joins the
 * chat-box session server, which supplies the page script's token and port.
 */
#include "plugins/feeds/LinkedAccountPlugin.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "cloud/KdCloudAccount.h"
#include "cloud/SafeUrl.h"
#include "cloud/ServiceRequest.h"
#include "device/KdStrings.h"
#include "device/LogRedactor.h"
#include "pluginhost/PluginEvent.h"
#include "plugins/feeds/AccountChooserPage.h"
#include "plugins/feeds/ChatboxSessionManager.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
Q_LOGGING_CATEGORY(lcLinked, "orvel.feeds.plugin")

QHash<QString, QStringList> &originOverrides()
{
    // Built on first use. It holds extra origins per platform and is filled only by
    // setAllowedOriginsForTests.
    static QHash<QString, QStringList> overrides;
    return overrides;
}

// Error text put in eventReceived's reply when the event object is missing or its type is unknown.
const QString kNoSuchEvent = QStringLiteral("No such event or event is invalid");
} // namespace

// Field values follow the order Member declares them; logName only prefixes log lines.
LinkedAccountPlugin::Member LinkedAccountPlugin::Member::youtube(const QString &logName)
{
    return { logName, QStringLiteral("GOOGLE"), QStringLiteral("youtube"), QStringLiteral("PluginYoutube"),
        QStringLiteral("Chat"), QStringLiteral("PluginYoutubeChat") };
}

LinkedAccountPlugin::Member LinkedAccountPlugin::Member::twitch(const QString &logName)
{
    return { logName, QStringLiteral("TWITCH"), QStringLiteral("twitch"), QStringLiteral("PluginTwitch"),
        QStringLiteral("Chat"), QStringLiteral("PluginTwitchChat") };
}

QStringList LinkedAccountPlugin::allowedOrigins(const QString &platform)
{
    QStringList origins;
    // Unknown platforms get no built-in origins, only overrides, so with none set isAllowedPage
    // refuses every URL for them.
    if (platform == QLatin1String("youtube"))
        origins = QStringList { QStringLiteral("https://youtube.com"), QStringLiteral("https://www.youtube.com") };
    else if (platform == QLatin1String("twitch"))
        origins = QStringList { QStringLiteral("https://twitch.tv"), QStringLiteral("https://www.twitch.tv") };
    // Overrides are appended to the built-in origins and never replace them.
    return origins + originOverrides().value(platform);
}

void LinkedAccountPlugin::setAllowedOriginsForTests(const QString &platform, const QStringList &origins)
{
    // Replaces any earlier override list for that platform, and it stays for the rest of the
    // process.
    originOverrides().insert(platform, origins);
}

bool LinkedAccountPlugin::isAllowedPage(const QString &platform, const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    QString origin = url.scheme() + QLatin1String("://") + url.host();
    if (url.port() != -1)
        origin += QLatin1Char(':') + QString::number(url.port());
    return allowedOrigins(platform).contains(origin);
}

LinkedAccountPlugin::LinkedAccountPlugin(const Member &member, QWidget *face, AccountChooserPage *page)
    : m_member(member)
    , m_face(face)
    , m_page(page)
    , m_replyTimeout(member.replyTimeoutMs)
{
    // The starting title comes from the page until a stored payload replaces it in init.
    m_title = m_page->iconTitle();
    qCDebug(lcLinked).noquote() << m_member.logName + "[Title]" << m_title;
    // The refresher asks the hub for a new access token. When one arrives, the account list is
    // queried again with it.
    connect(&m_refresher, &RefreshToken::refreshToken, &m_hub, &KdMixerPluginDelegate::refreshAccessToken);
    connect(&m_refresher, &RefreshToken::tokenDidRefresh, this, [this](const QString &token) {
        m_accessToken = token;
        enterState(QUERY_ACCOUNT_LIST);
    });
    // Title edits on the page are sent out at once as settings.
    connect(m_page, &AccountChooserPage::titleChanged, this, [this](const QString &text) {
        m_title = text;
        updatePayload();
    });
    connect(m_page, &AccountChooserPage::currentAccountIdChanged, this, &LinkedAccountPlugin::accountChosen);
    connect(m_page, &AccountChooserPage::requestToLogin, &m_hub, &KdMixerPluginDelegate::updateSettingLoginPage);
    // response picks a handler from m_hubHandlers by task, network replies go to onReply, and
    // going online joins the session server.
    connect(&m_hub, &KdMixerPluginDelegate::response, this, &LinkedAccountPlugin::response);
    connect(&m_network, &QNetworkAccessManager::finished, this, &LinkedAccountPlugin::onReply);
    connect(this, &LinkedAccountPlugin::online, this, &LinkedAccountPlugin::joinSession);

    // Once the plug-in is registered with the hub, it subscribes to token and login-status pushes,
    // then asks for account info.
    m_hubHandlers.insert(KdRemoteCommands::kRegisterToServer, [this](const QJsonObject &) {
        const QStringList subjects { KdRemoteCommands::kSubjectCdnTokenUpdated, KdRemoteCommands::kSubjectLoginStatus };
        qCDebug(lcLinked).noquote() << m_member.logName + "[Subscribe Subjects]" << subjects;
        m_hub.subscribeSubjects(subjects);
        enterState(QUERY_ACCOUNT_INFO);
    });
    m_hubHandlers.insert(KdRemoteCommands::kQueryCdnAccountInfo, [this](const QJsonObject &frame) {
        // Frames are ignored unless they answer the account-info query. A frame without success
        // leads to TOKEN_INVALID, and a success missing either token is dropped with no change of
        // state.
        if (m_state != QUERY_ACCOUNT_INFO)
            return;
        if (!frame.contains(QLatin1String("success"))) {
            enterState(TOKEN_INVALID);
            return;
        }
        const QJsonObject tokens = frame.value(QLatin1String("success")).toObject();
        if (!tokens.contains(KdCloudAccount::kAccessToken) || !tokens.contains(KdCloudAccount::kRefreshToken))
            return;
        m_accessToken = tokens.value(KdCloudAccount::kAccessToken).toString();
        m_refreshToken = tokens.value(KdCloudAccount::kRefreshToken).toString();
        // Both tokens are handed to LogRedactor as soon as they are stored.
        LogRedactor::addSecret(m_accessToken);
        LogRedactor::addSecret(m_refreshToken);
        enterState(QUERY_ACCOUNT_LIST);
    });
    m_hubHandlers.insert(KdRemoteCommands::kUpdateCDNAccessToken, [this](const QJsonObject &frame) {
        // Token pushes count only while in TOKEN_INVALID. The new access token goes through the
        // refresher, whose tokenDidRefresh leads back to QUERY_ACCOUNT_LIST.
        if (m_state != TOKEN_INVALID)
            return;
        if (!frame.contains(QLatin1String("success"))) {
            tokenPushWithoutSuccess(frame);
            return;
        }
        const QJsonObject tokens = frame.value(QLatin1String("success")).toObject();
        if (tokens.contains(KdCloudAccount::kAccessToken) && tokens.contains(KdCloudAccount::kRefreshToken))
            m_refresher.tokenReceived(tokens.value(KdCloudAccount::kAccessToken).toString());
    });
    // Login and logout both drop the known accounts and start again from the account-info query.
    const auto loginChanged = [this](const QJsonObject &) {
        m_accounts.clear();
        enterState(QUERY_ACCOUNT_INFO);
    };
    m_hubHandlers.insert(KdRemoteCommands::kQueryLogin, loginChanged);
    m_hubHandlers.insert(KdRemoteCommands::kQueryLogout, loginChanged);

    m_analytics = DelegateGoogleAnalytics::getInstance();
    m_page->SetDelegateGAPtr(m_analytics);
}

LinkedAccountPlugin::~LinkedAccountPlugin()
{
    // The plug-in leaves the chat-box session, stops the refresher and sends a last payload before
    // deleting the face and page. Deleting through the guarded pointers does nothing when either
    // is already gone.
    if (ChatboxSessionManager *sessions = ChatboxSessionManager::getInstance())
        sessions->leaveSession(m_id);
    m_refresher.stop();
    updatePayload();
    delete m_face.data();
    delete m_page.data();
}

bool LinkedAccountPlugin::init(const QString &id)
{
    m_id = id;
    // A second call while still in CONNECT_SERVER only updates the id.
    if (m_state != CONNECT_SERVER) {
        enterState(CONNECT_SERVER);
        updatePayload();
    }
    return true;
}

bool LinkedAccountPlugin::init(const QString &id, const QJsonObject &initData)
{
    if (initData.contains(QLatin1String("preset")))
        qCDebug(lcLinked).noquote()
            << m_member.logName + "[Receive Preset]"
            << QJsonDocument(initData.value(QLatin1String("preset")).toObject()).toJson(QJsonDocument::Compact);
    // With a stored payload, the account and title are restored and ExecuteWidget is reported.
    // Without one, the plug-in starts with no account and reports CreateWidget.
    if (initData.contains(QLatin1String("payload"))) {
        const QJsonObject payload = initData.value(QLatin1String("payload")).toObject();
        qCDebug(lcLinked).noquote() << m_member.logName + "[Receive Payload]"
                                    << QJsonDocument(payload).toJson(QJsonDocument::Compact);
        m_payload = payload;
        m_accountId = payload.value(QLatin1String("account_id")).toString();
        m_title = payload.value(QLatin1String("title")).toString();
        m_page->setIconTitle(m_title);
        report(QStringLiteral("ExecuteWidget"), m_member.executeAction, m_accountId);
    } else {
        m_accountId.clear();
        m_title = m_page->iconTitle();
        report(QStringLiteral("CreateWidget"), m_member.createAction, m_member.createLabel);
    }
    return init(id);
}

QWidget *LinkedAccountPlugin::pluginWidget()
{
    return m_face;
}

QWidget *LinkedAccountPlugin::propertyWidget()
{
    return m_page;
}

void LinkedAccountPlugin::setPageState(int state)
{
    // The page may already be deleted; the guarded pointer makes this do nothing then.
    if (m_page)
        m_page->setData(state, m_accountId, m_accounts);
}

void LinkedAccountPlugin::enterState(State state)
{
    // Entering the current state again does nothing, so entry actions such as requests run once
    // per change of state.
    if (state == m_state)
        return;
    // Left for a sign-in the hub told of: the tokens come with the account query, and the
    // refresher would go on asking for nothing.
    if (m_state == TOKEN_INVALID)
        m_refresher.stop();
    // The state is set before the entry action runs. An action that calls enterState again, as
    // QUERY_ACCOUNT_LIST does for TOKEN_INVALID, then sees the new state as current.
    m_state = state;
    entryAction(state);
    emit stateEntered(state);
    updatePayload();
}

void LinkedAccountPlugin::entryAction(State state)
{
    switch (state) {
    case RESET:
        m_accountId.clear();
        m_accounts.clear();
        setPageState(0);
        setFaceState(0);
        break;
    case CONNECT_SERVER:
        m_hub.connectToServer();
        break;
    case QUERY_ACCOUNT_INFO:
        m_hub.queryAccountInfo();
        break;
    case QUERY_ACCOUNT_LIST:
        setPageState(1);
        setFaceState(1);
        // With no access token, the list query is sent only when sendsWithoutToken allows it.
        // Otherwise the plug-in waits for a token in TOKEN_INVALID.
        if (m_accessToken.isEmpty() && !sendsWithoutToken())
            enterState(TOKEN_INVALID);
        else
            sendAccountListRequest();
        break;
    case QUERY_CHAT_URL:
        sendPageUrlRequest();
        break;
    case ONLINE:
        onlineEntry();
        break;
    case TOKEN_INVALID:
        setFaceState(0);
        setPageState(0);
        // The refresher starts from the current, possibly empty, access token, and enterState
        // stops it when this state is left.
        m_refresher.startRefreshToken(m_accessToken);
        break;
    case NO_ACCOUNT:
        setFaceState(1);
        setPageState(1);
        break;
    case ACCOUNT_INVALID:
        setFaceState(2);
        setPageState(2);
        break;
    }
}

void LinkedAccountPlugin::onlineEntry()
{
    // The online face and page state both come from onlineState, and each widget that still exists
    // is enabled.
    setFaceState(onlineState());
    setPageState(onlineState());
    if (m_page)
        m_page->setEnabled(true);
    if (m_face)
        m_face->setEnabled(true);
}

void LinkedAccountPlugin::response(const QJsonObject &frame)
{
    // A frame with no task, or with a task no handler knows, is ignored.
    const auto handler = m_hubHandlers.constFind(frame.value(QLatin1String("task")).toString());
    if (handler != m_hubHandlers.constEnd())
        (*handler)(frame);
}

void LinkedAccountPlugin::sendAccountListRequest()
{
    // The token itself never reaches the log.
    qCDebug(lcLinked).noquote() << m_member.logName + "[Query Accounts with Token]"
                                << (m_accessToken.isEmpty() ? "none" : "present");
    // The reply comes back to onReply marked REQUEST_ACCOUNT_LIST.
    sendCloudRequest(KdCloudAccount::kPlatformAccountsApi(), REQUEST_ACCOUNT_LIST);
}

void LinkedAccountPlugin::sendPageUrlRequest()
{
    qCDebug(lcLinked).noquote() << m_member.logName + "[Query Chat Url with account Id]" << m_accountId;
    sendAccountRequest(KdCloudAccount::kRelatedUrlsApi(), REQUEST_PAGE_URL);
}

void LinkedAccountPlugin::sendAccountRequest(const QString &api, RequestKind kind)
{
    // The id is one path segment whatever it holds: it never reaches another route.
    const QString segment = SafeUrl::pathSegment(m_accountId);
    // When pathSegment returns nothing for the id, the request is never sent and fails as a reply
    // would.
    if (segment.isEmpty()) {
        qCWarning(lcLinked).noquote() << m_member.logName + " an account id that is not a path segment; not asked";
        requestFailedLater(kind);
        return;
    }
    // The address is the API prefix, the segment and a trailing slash.
    sendCloudRequest(api + segment + QLatin1Char('/'), kind);
}

void LinkedAccountPlugin::sendCloudRequest(const QString &address, RequestKind kind)
{
    QNetworkRequest request { QUrl(address) };
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The kind is stored on the request so onReply can tell list replies from page-url replies. If
    // sendWithToken does not send, the failure is reported as a reply would be.
    request.setAttribute(QNetworkRequest::User, int(kind));
    if (!ServiceRequest::sendWithToken(m_network, request, m_accessToken, { kMaxReplyBytes, m_replyTimeout }))
        requestFailedLater(kind);
}

void LinkedAccountPlugin::requestFailedLater(RequestKind kind)
{
    // As a failed reply would: after the state that sent it has been entered.
    QMetaObject::invokeMethod(
        this,
        [this, kind] {
            if (kind == REQUEST_PAGE_URL)
                pageUrlFailed();
            else
                accountListFailed();
        },
        Qt::QueuedConnection);
}

void LinkedAccountPlugin::onReply(QNetworkReply *reply)
{
    // Status, body, error and kind are read before deleteLater, which frees the reply only once
    // control returns to the event loop.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = ServiceRequest::readBody(reply);
    const QNetworkReply::NetworkError error = reply->error();
    const int kind = reply->request().attribute(QNetworkRequest::User).toInt();
    reply->deleteLater();
    qCDebug(lcLinked).noquote() << m_member.logName + "[Reply]" << kind << ":" << status << body.left(2048);
    // Replies that carry no known kind are ignored.
    if (kind == REQUEST_UNKNOWN)
        return;
    // Any HTTP status from 400 up, or any network error, counts as a failure of that request kind.
    if (status > 399 || error != QNetworkReply::NoError) {
        if (kind == REQUEST_PAGE_URL)
            pageUrlFailed();
        else
            accountListFailed();
        return;
    }
    // An unparsable body gives an empty object. A page-url reply then finds no streams, and a list
    // reply fails on the missing accounts key.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    if (kind == REQUEST_PAGE_URL) {
        pageUrlReplied(object);
        return;
    }
    if (!object.contains(QLatin1String("accounts"))) {
        accountListFailed();
        return;
    }
    const QJsonArray accounts = object.value(QLatin1String("accounts")).toArray();
    // An empty account list leads to TOKEN_INVALID.
    if (accounts.isEmpty()) {
        enterState(TOKEN_INVALID);
        return;
    }
    m_accounts.clear();
    for (const QJsonValue &value : accounts) {
        const QJsonObject account = value.toObject();
        // Only accounts of this member's provider are kept. When no account was chosen, the first
        // kept one becomes the choice.
        if (account.value(QLatin1String("provider")).toString() != m_member.provider)
            continue;
        qCDebug(lcLinked).noquote() << m_member.logName + "[Append Account]"
                                    << QJsonDocument(account).toJson(QJsonDocument::Compact);
        m_accounts.append(
            { account.value(QLatin1String("id")).toString(), account.value(QLatin1String("email")).toString(),
                account.value(QLatin1String("username")).toString(), true });
        if (m_accountId.isEmpty())
            m_accountId = m_accounts.last().id;
    }
    // checkAccountInfo then decides between NO_ACCOUNT, ACCOUNT_INVALID and QUERY_CHAT_URL.
    checkAccountInfo();
}

void LinkedAccountPlugin::pageUrlReplied(const QJsonObject &body)
{
    // Set to waiting first, and cleared only when an active stream's allowed page is loaded.
    m_waitingForStream = true;
    // Only the first active stream counts. A disallowed chat page ends the search instead of
    // moving on to later streams.
    for (const QJsonValue &value : body.value(QLatin1String("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        if (stream.value(QLatin1String("status")).toString() != QLatin1String("active"))
            continue;
        const QUrl url(stream.value(QLatin1String("chat_url")).toString());
        // A page from anywhere else would get our script: it counts as no page at all.
        if (!isAllowedPage(m_member.platform, url)) {
            qCWarning(lcLinked).noquote()
                << m_member.logName + "[Chat Url] not a page of the platform:" << url.scheme() + "://" + url.host();
            break;
        }
        m_chatUrl = url.toString();
        loadFacePage(url);
        m_waitingForStream = false;
        emit online(this, m_id);
        break;
    }
    // ONLINE is entered in every case, with or without a page, but online is emitted only when a
    // page was loaded.
    enterState(ONLINE);
}

QUrl LinkedAccountPlugin::platformPageOrNone(const QUrl &url, const QString &who, const QLoggingCategory &log) const
{
    // An empty URL passes unchanged. A URL from another origin is logged and replaced by an empty
    // one.
    if (url.isEmpty() || isAllowedPage(m_member.platform, url))
        return url;
    qCWarning(log).noquote() << who + " not a page of the platform:" << url.scheme() + "://" + url.host();
    return QUrl();
}

void LinkedAccountPlugin::showPage(const QUrl &url)
{
    // The URL may be empty when platformPageOrNone refused it. online is emitted before ONLINE is
    // entered, so joinSession runs first.
    m_chatUrl = url.toString();
    loadFacePage(url);
    emit online(this, m_id);
    enterState(ONLINE);
}

void LinkedAccountPlugin::showListedStreamPage(
    const QJsonObject &body, const QString &field, const char *what, const QLoggingCategory &log)
{
    const QJsonArray streams = body.value(QLatin1String("streams")).toArray();
    if (streams.isEmpty()) {
        enterState(TOKEN_INVALID);
        return;
    }
    // With two or more streams the second is used, otherwise the first: three streams give index
    // 1, one stream gives index 0.
    const QJsonObject stream = streams.at(streams.size() >= 2 ? 1 : 0).toObject();
    const QUrl url(stream.value(field).toString());
    qCDebug(log).noquote() << what << url.toString();
    showPage(platformPageOrNone(url, m_member.logName, log));
}

void LinkedAccountPlugin::checkAccountInfo()
{
    // No kept accounts give NO_ACCOUNT, and accounts without the chosen id give ACCOUNT_INVALID. A
    // match goes on to QUERY_CHAT_URL.
    State next = NO_ACCOUNT;
    if (!m_accounts.isEmpty()) {
        next = ACCOUNT_INVALID;
        for (const QrvChatBox::AccountInfo &account : qAsConst(m_accounts)) {
            qCDebug(lcLinked).noquote() << m_member.logName + "[Check Account Info]" << account.id << m_accountId;
            if (account.id == m_accountId) {
                next = QUERY_CHAT_URL;
                break;
            }
        }
        if (next == QUERY_CHAT_URL)
            qCDebug(lcLinked).noquote() << m_member.logName + "[Next state]"
                                        << "QUERY_CHAT_URL";
        else
            qCWarning(lcLinked).noquote() << m_member.logName + "[Next state]"
                                          << "ACCOUNT_INVALID";
    }
    // The payload goes out before the state change, so an id just taken from the list is sent even
    // when the state stays the same.
    updatePayload();
    enterState(next);
}

void LinkedAccountPlugin::joinSession()
{
    ChatboxSessionManager *sessions = ChatboxSessionManager::getInstance();
    if (!sessions)
        return;
    // A refused join leaves the page without its script.
    if (!sessions->joinSession(this, m_id, 0))
        return;
    // While the server listens, the page gets the session token and port at once.
    if (sessions->isListening()) {
        parseFaceContent(sessions->sessionToken(this), sessions->port());
        return;
    }
    // Another program holds the server's port: the page script is not sent there, and
    // runs once our server listens.
    connect(sessions, &ChatboxSessionManager::listening, this, &LinkedAccountPlugin::executeHtmlParserJs,
        Qt::UniqueConnection);
}

void LinkedAccountPlugin::executeHtmlParserJs()
{
    ChatboxSessionManager *sessions = ChatboxSessionManager::getInstance();
    // Called on the listening signal, it checks the server again, and gives nothing when this
    // plug-in has no session token.
    if (!sessions || !sessions->isListening())
        return;
    const QString token = sessions->sessionToken(this);
    if (!token.isEmpty())
        parseFaceContent(token, sessions->port());
}

void LinkedAccountPlugin::updateChatboxContent(const QJsonValue &value)
{
    updateFaceContent(value);
}

void LinkedAccountPlugin::accountIdSelected(const QString &id)
{
    qCDebug(lcLinked).noquote() << m_member.logName + "[Receive Preset][Coming Id]" << id;
    qCDebug(lcLinked).noquote() << m_member.logName + "[Query Chat Url with account Id]" << id;
    useAccount(id);
}

void LinkedAccountPlugin::accountChosen(const QString &id)
{
    // An empty id changes nothing.
    if (id.isEmpty())
        return;
    useAccount(id);
    report(QStringLiteral("ExecuteWidget"), m_member.executeAction, m_accountId);
}

void LinkedAccountPlugin::useAccount(const QString &id)
{
    // Sets the account, sends it out as settings and asks for its chat URL.
    m_accountId = id;
    updatePayload();
    enterState(QUERY_CHAT_URL);
}

void LinkedAccountPlugin::keyUp()
{
    // Only in face state 3 does a key release reset the face and ask for the chat URL again. If
    // the plug-in is already in QUERY_CHAT_URL, enterState ignores the request and nothing is
    // sent.
    if (faceState() == 3) {
        setFaceState(0);
        enterState(QUERY_CHAT_URL);
    }
}

void LinkedAccountPlugin::receivedSettings(const QJsonObject &, QJsonObject &reply)
{
    qCDebug(lcLinked).noquote() << m_member.logName + "[Receive Settings Event]";
    // Settings events are acknowledged without being read.
    reply.insert(QStringLiteral("success"), true);
}

void LinkedAccountPlugin::eventReceived(const QJsonObject &event, QJsonObject &reply)
{
    // Events without the event object, or with an unknown type, get the error text instead of
    // success.
    if (!event.contains(KdPluginEvent::kEvent)) {
        reply.insert(QStringLiteral("error"), kNoSuchEvent);
        return;
    }
    const QJsonObject inner = event.value(KdPluginEvent::kEvent).toObject();
    const QString type = inner.value(KdPluginEvent::kType).toString();
    qCDebug(lcLinked).noquote() << m_member.logName + "[Receive ISR Event]" << type;
    if (type == KdPluginEvent::kKeyDown) {
        qCDebug(lcLinked).noquote() << m_member.logName + "[Key Down Event]";
        // Key down only acknowledges; the work happens on key up.
        reply.insert(QStringLiteral("success"), true);
    } else if (type == KdPluginEvent::kKeyUp) {
        qCDebug(lcLinked).noquote() << m_member.logName + "[Key Up Event]";
        keyUp();
        reply.insert(QStringLiteral("success"), true);
    } else if (type == KdPluginEvent::kDidReceiveSettings) {
        receivedSettings(event, reply);
    } else if (type == KdPluginEvent::kSetSettings) {
        // The success value is the event envelope sent out, not a boolean.
        reply.insert(QStringLiteral("success"), setSettings(inner.value(KdPluginEvent::kPayload).toObject()));
    } else {
        reply.insert(QStringLiteral("error"), kNoSuchEvent);
    }
}

QJsonObject LinkedAccountPlugin::setSettings(const QJsonObject &payload)
{
    // Wraps the payload as a set-settings event from this plug-in's id, emits it and returns it.
    const QJsonObject envelope = PluginEvent::fromPlugin(m_id, KdPluginEvent::kSetSettings, payload);
    emit eventSent(envelope);
    return envelope;
}

void LinkedAccountPlugin::updatePayload()
{
    // Rebuilds the payload from title and account id alone, replacing any payload restored in
    // init, and sends it on every call.
    m_payload = QJsonObject { { QStringLiteral("title"), m_title }, { QStringLiteral("account_id"), m_accountId } };
    setSettings(m_payload);
}

void LinkedAccountPlugin::report(const QString &category, const QString &action, const QString &label)
{
    // Without an analytics instance nothing is reported, and the value sent is always 0.
    if (m_analytics)
        m_analytics->updateTrackingData(category, action, label, 0);
}
