#include "plugins/Youtube/PluginYoutubeSubscribe.h"

#include "cloud/KdCloudAccount.h"
#include "cloud/QReplyTimeout.h"
#include "device/KdStrings.h"
#include "device/LogRedactor.h"
#include "plugins/Youtube/WidgetSubscribeIcon.h"
#include "plugins/Youtube/WidgetSubscribeProperty.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>

const QString PluginYoutubeSubscribe::kCategory = QStringLiteral("com.quorvex.youtube.subscribe");

namespace {
Q_LOGGING_CATEGORY(lcSubscribe, "orvel.feeds.youtube.subscribe")

LinkedAccountPlugin::Member youtubeSubscribe()
{
    LinkedAccountPlugin::Member member;
    member.logName = QStringLiteral("[YouTubeSubscribe]");
    member.provider = QStringLiteral("GOOGLE");
    member.platform = QStringLiteral("youtube");
    // The chat box's words.
    member.createAction = QStringLiteral("PluginYoutube");
    member.createLabel = QStringLiteral("Chat");
    member.executeAction = QStringLiteral("PluginYoutubeChat");
    return member;
}
} // namespace

PluginYoutubeSubscribe::PluginYoutubeSubscribe(QObject *parent)
    : LinkedAccountPlugin(youtubeSubscribe(), new WidgetSubscribeIcon, new WidgetSubscribeProperty)
{
    setParent(parent);
    face()->setAllowedOrigins(allowedOrigins(m_member.platform));
    qCDebug(lcSubscribe).noquote() << "Plugin Title" << m_title;
    // The answer holds both tokens: logged through the redactor only.
    const auto tokenHandler = m_hubHandlers.value(KdRemoteCommands::kUpdateCDNAccessToken);
    m_hubHandlers.insert(KdRemoteCommands::kUpdateCDNAccessToken, [tokenHandler](const QJsonObject &frame) {
        qCDebug(lcSubscribe).noquote() << "[YouTubeSubscribe][TaskUpdateAccessToken][Response]"
                                       << LogRedactor::toLogText(frame);
        if (tokenHandler)
            tokenHandler(frame);
    });
    const auto greeting = m_hubHandlers.value(KdRemoteCommands::kRegisterToServer);
    m_hubHandlers.insert(KdRemoteCommands::kRegisterToServer, [greeting](const QJsonObject &frame) {
        qCDebug(lcSubscribe) << "[YouTubeSubscribe][RegisterToServerDidDone]";
        if (greeting)
            greeting(frame);
    });
}

WidgetSubscribeIcon *PluginYoutubeSubscribe::face() const
{
    return static_cast<WidgetSubscribeIcon *>(m_face.data());
}

WidgetSubscribeProperty *PluginYoutubeSubscribe::page() const
{
    return static_cast<WidgetSubscribeProperty *>(m_page.data());
}

void PluginYoutubeSubscribe::setFaceState(int state)
{
    if (face())
        face()->setState(WidgetSubscribeIcon::State(state));
}

int PluginYoutubeSubscribe::faceState() const
{
    return face() ? int(face()->currentState()) : -1;
}

void PluginYoutubeSubscribe::loadFacePage(const QUrl &url)
{
    if (face())
        face()->loadUrl(url);
}

void PluginYoutubeSubscribe::parseFaceContent(const QString &sessionToken, int port)
{
    if (face())
        face()->parseSubscribeContent(sessionToken, port);
}

void PluginYoutubeSubscribe::updateFaceContent(const QJsonValue &value)
{
    const QString count = value.isString() ? value.toString() : QString();
    qCDebug(lcSubscribe).noquote() << "[Update Youtube Subscriber Count]" << m_id << m_accountId << count;
    if (face())
        face()->updateSubscribeContent(count);
}

void PluginYoutubeSubscribe::entryAction(State state)
{
    // 104 asks for the channel page, not for a stream's chat.
    if (state == QUERY_CHAT_URL)
        sendChannelRequest();
    else
        LinkedAccountPlugin::entryAction(state);
}

void PluginYoutubeSubscribe::sendChannelRequest()
{
    const QString address = QStringLiteral("%1%2/").arg(KdCloudAccount::kChannelApi(), m_accountId);
    qCDebug(lcSubscribe).noquote() << "[Plugin][YouTube Subscribe][Query Channel URL]" << address;
    QNetworkRequest request { QUrl(address) };
    request.setRawHeader("Authorization", QStringLiteral("Bearer %1").arg(m_accessToken).toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setAttribute(QNetworkRequest::User, int(REQUEST_PAGE_URL));
    QNetworkReply *reply = m_network.get(request);
    if (m_replyTimeout > 0)
        new QReplyTimeout(reply, m_replyTimeout);
}

void PluginYoutubeSubscribe::onlineEntry()
{
    setFaceState(4);
    setPageState(4);
    if (m_page)
        m_page->setEnabled(true);
    if (m_face)
        m_face->setEnabled(true);
}

void PluginYoutubeSubscribe::pageUrlReplied(const QJsonObject &body)
{
    QUrl url(body.value(QLatin1String("channel_url")).toString());
    qCDebug(lcSubscribe).noquote() << "[Plugin][YouTube Subscribe][Query Channel URL][Channel Url]" << url.toString();
    // Only the platform's own pages get our script; anything else is no page at all.
    if (!url.isEmpty() && !isAllowedPage(m_member.platform, url)) {
        qCWarning(lcSubscribe).noquote() << "[Plugin][YouTube Subscribe] not a page of the platform:"
                                         << url.scheme() + "://" + url.host();
        url = QUrl();
    }
    if (!url.isEmpty()) {
        m_chatUrl = url.toString();
        loadFacePage(url);
        emit online(this, m_id);
        enterState(ONLINE);
    } else if (body.contains(QLatin1String("id"))) {
        qCWarning(lcSubscribe).noquote() << "[Plugin][YouTube Subscribe][Account Info]"
                                         << body.value(QLatin1String("id")).toInt()
                                         << body.value(QLatin1String("title")).toString();
        if (face())
            face()->stop();
        enterState(ONLINE);
    } else {
        qCCritical(lcSubscribe) << "[Plugin][YouTube Subscribe][No Id]";
        enterState(RESET);
    }
}

void PluginYoutubeSubscribe::pageUrlFailed()
{
    qCWarning(lcSubscribe) << "[Plugin][YouTube Subscribe][QueryChatUrl][StatusCodeError]";
    enterState(RESET);
}

void PluginYoutubeSubscribe::accountListFailed()
{
    // Stays in 103 (chooser disabled) until a login or logout push starts over.
    qCWarning(lcSubscribe) << "[Plugin YouTube Subscribe][Query Account Info][Reply] no account list";
}

void PluginYoutubeSubscribe::accountChosen(const QString &id)
{
    if (id.isEmpty())
        return;
    // The old count goes at once, before the new page is known.
    if (face())
        face()->stop();
    LinkedAccountPlugin::accountChosen(id);
}
