/*
 * Adapts the linked-account flow to YouTube subscriber counts. In QUERY_CHAT_URL it asks the
 * cloud's channel API instead of a chat URL. pageUrlReplied then turns channel_url into a page for
 * the face, or goes ONLINE with a stopped face when the body has only an id, or else resets. The
 * constructor wraps two inherited hub handlers so each reply is logged before the original handler
 * runs. Choosing a new account clears the face first.
 */
#include "plugins/Youtube/PluginYoutubeSubscribe.h"

#include "cloud/KdCloudAccount.h"
#include "device/KdStrings.h"
#include "device/LogRedactor.h"
#include "plugins/Youtube/WidgetSubscribeIcon.h"
#include "plugins/Youtube/WidgetSubscribeProperty.h"

#include <QLoggingCategory>

const QString PluginYoutubeSubscribe::kCategory = QStringLiteral("com.quorvex.youtube.subscribe");

namespace {
Q_LOGGING_CATEGORY(lcSubscribe, "orvel.feeds.youtube.subscribe")
} // namespace

PluginYoutubeSubscribe::PluginYoutubeSubscribe(QObject *parent)
    : LinkedAccountWidgets(Member::youtube(QStringLiteral("[YouTubeSubscribe]"))) // the chat box's words
{
    setParent(parent);
    qCDebug(lcSubscribe).noquote() << "Plugin Title" << m_title;
    // The answer holds both tokens: logged through the redactor only.
    const auto tokenHandler = m_hubHandlers.value(KdRemoteCommands::kUpdateCDNAccessToken);
    m_hubHandlers.insert(KdRemoteCommands::kUpdateCDNAccessToken, [tokenHandler](const QJsonObject &frame) {
        qCDebug(lcSubscribe).noquote() << "[YouTubeSubscribe][TaskUpdateAccessToken][Response]"
                                       << LogRedactor::toLogText(frame);
        if (tokenHandler)
            tokenHandler(frame);
    });
    // Wrapped the same way, adding only a log line.
    const auto greeting = m_hubHandlers.value(KdRemoteCommands::kRegisterToServer);
    m_hubHandlers.insert(KdRemoteCommands::kRegisterToServer, [greeting](const QJsonObject &frame) {
        qCDebug(lcSubscribe) << "[YouTubeSubscribe][RegisterToServerDidDone]";
        if (greeting)
            greeting(frame);
    });
}

PluginYoutubeSubscribe::~PluginYoutubeSubscribe() = default;

void PluginYoutubeSubscribe::parseFaceContent(const QString &sessionToken, int port)
{
    if (face())
        face()->parseSubscribeContent(sessionToken, port);
}

void PluginYoutubeSubscribe::updateFaceContent(const QJsonValue &value)
{
    // Only a string counts: e.g. a number 1200 becomes an empty count, which the face then shows
    // as empty text.
    const QString count = value.isString() ? value.toString() : QString();
    qCDebug(lcSubscribe).noquote() << "[Update Youtube Subscriber Count]" << m_id << m_accountId << count;
    if (face())
        face()->updateSubscribeContent(count);
}

// Every other state keeps the base behaviour.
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
    qCDebug(lcSubscribe).noquote() << "[Plugin][YouTube Subscribe][Query Channel URL]" << m_accountId;
    sendAccountRequest(KdCloudAccount::kChannelApi(), REQUEST_PAGE_URL);
}

void PluginYoutubeSubscribe::pageUrlReplied(const QJsonObject &body)
{
    QUrl url(body.value(QLatin1String("channel_url")).toString());
    qCDebug(lcSubscribe).noquote() << "[Plugin][YouTube Subscribe][Query Channel URL][Channel Url]" << url.toString();
    // Only a non-empty result is shown; otherwise the body decides between ONLINE and RESET.
    url = platformPageOrNone(url, QStringLiteral("[Plugin][YouTube Subscribe]"), lcSubscribe());
    if (!url.isEmpty()) {
        showPage(url);
    } else if (body.contains(QLatin1String("id"))) {
        qCWarning(lcSubscribe).noquote() << "[Plugin][YouTube Subscribe][Account Info]"
                                         << body.value(QLatin1String("id")).toInt()
                                         << body.value(QLatin1String("title")).toString();
        if (face())
            face()->stop();
        enterState(ONLINE);
    } else {
        qCCritical(lcSubscribe) << "[Plugin][YouTube Subscribe][No Id]";
        // Neither a page nor an id: the flow starts over.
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
    // An empty id changes nothing, and the face keeps its count.
    if (id.isEmpty())
        return;
    // The old count goes at once, before the new page is known.
    if (face())
        face()->stop();
    LinkedAccountPlugin::accountChosen(id);
}
