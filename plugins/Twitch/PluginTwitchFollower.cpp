#include "plugins/Twitch/PluginTwitchFollower.h"

#include "device/KdStrings.h"
#include "plugins/Twitch/WidgetIconPluginTwitchFollower.h"
#include "plugins/Twitch/WidgetPluginTwitchFollower.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

const QString PluginTwitchFollower::kCategory = QStringLiteral("com.quorvex.twitch.follower");

namespace {
Q_LOGGING_CATEGORY(lcFollower, "orvel.feeds.twitch.follower")

LinkedAccountPlugin::Member twitchFollower()
{
    LinkedAccountPlugin::Member member;
    member.logName = QStringLiteral("[PluginTwitchFollower]");
    member.provider = QStringLiteral("TWITCH");
    member.platform = QStringLiteral("twitch");
    member.createAction = QStringLiteral("PluginTwitch");
    member.createLabel = QStringLiteral("Chat");
    member.executeAction = QStringLiteral("PluginTwitchChat");
    member.replyTimeoutMs = PluginTwitchFollower::kRequestTimeoutMs;
    return member;
}
} // namespace

PluginTwitchFollower::PluginTwitchFollower(QObject *parent)
    : LinkedAccountPlugin(twitchFollower(), new WidgetIconPluginTwitchFollower, new WidgetPluginTwitchFollower)
{
    setParent(parent);
    face()->setAllowedOrigins(allowedOrigins(m_member.platform));
    face()->setPluginTitle(m_title);
    // The face's title follows every save.
    connect(this, &KDPlugin::eventSent, this, [this](const QJsonObject &event) {
        if (face()
            && event.value(KdPluginEvent::kEvent).toObject().value(KdPluginEvent::kType).toString()
                == KdPluginEvent::kSetSettings)
            face()->setPluginTitle(m_title);
    });
}

PluginTwitchFollower::~PluginTwitchFollower()
{
    // The family's last save runs after this part is gone: the face is not told.
    disconnect(this, &KDPlugin::eventSent, this, nullptr);
}

bool PluginTwitchFollower::init(const QString &id, const QJsonObject &initData)
{
    const bool ok = LinkedAccountPlugin::init(id, initData);
    if (face())
        face()->setPluginTitle(m_title);
    return ok;
}

WidgetIconPluginTwitchFollower *PluginTwitchFollower::face() const
{
    return static_cast<WidgetIconPluginTwitchFollower *>(m_face.data());
}

WidgetPluginTwitchFollower *PluginTwitchFollower::page() const
{
    return static_cast<WidgetPluginTwitchFollower *>(m_page.data());
}

void PluginTwitchFollower::setFaceState(int state)
{
    if (face())
        face()->setState(WidgetIconPluginTwitchFollower::State(state));
}

int PluginTwitchFollower::faceState() const
{
    return face() ? int(face()->currentState()) : -1;
}

void PluginTwitchFollower::loadFacePage(const QUrl &url)
{
    if (face())
        face()->loadUrl(url);
}

void PluginTwitchFollower::parseFaceContent(const QString &sessionToken, int port)
{
    if (face())
        face()->parseChatboxContent(sessionToken, port);
}

void PluginTwitchFollower::updateFaceContent(const QJsonValue &value)
{
    qCDebug(lcFollower) << "[Twitch Follower][Plugin Got Content from ChatboxSessionManager]" << value;
    // Only a text is shown; the page's -1 (no figure) and anything else empty the counter.
    if (face())
        face()->updateChatboxContent(value.isString() ? value.toString() : QString());
}

void PluginTwitchFollower::onlineEntry()
{
    setFaceState(3);
    setPageState(3);
    if (m_page)
        m_page->setEnabled(true);
    if (m_face)
        m_face->setEnabled(true);
}

void PluginTwitchFollower::pageUrlReplied(const QJsonObject &body)
{
    const QJsonArray streams = body.value(QLatin1String("streams")).toArray();
    if (streams.isEmpty()) {
        enterState(TOKEN_INVALID);
        return;
    }
    // The follower page does not need a live stream: "status" is not read.
    const QJsonObject stream = streams.at(streams.size() >= 2 ? 1 : 0).toObject();
    QUrl url(stream.value(QLatin1String("follower_url")).toString());
    qCDebug(lcFollower).noquote() << "Follower URL" << url.toString();
    // Only the platform's own pages get our script; anything else is no page at all.
    if (!url.isEmpty() && !isAllowedPage(m_member.platform, url)) {
        qCWarning(lcFollower).noquote() << "[PluginTwitchFollower] not a page of the platform:"
                                        << url.scheme() + "://" + url.host();
        url = QUrl();
    }
    m_chatUrl = url.toString();
    loadFacePage(url);
    emit online(this, m_id);
    enterState(ONLINE);
}

void PluginTwitchFollower::receivedSettings(const QJsonObject &event, QJsonObject &)
{
    // The delivery is only logged; the reply stays as it came.
    qCDebug(lcFollower).noquote() << "[PluginTwitchFollower][Receive Settings Event]"
                                  << QJsonDocument(event).toJson(QJsonDocument::Compact);
}

void PluginTwitchFollower::tokenPushWithoutSuccess(const QJsonObject &)
{
    // The hub's pushes of this task always carry "success": a frame without it is ignored.
    qCWarning(lcFollower) << "Failed to query token";
}

void PluginTwitchFollower::accountChosen(const QString &id)
{
    report(QStringLiteral("ExecuteWidget"), m_member.executeAction, id.isEmpty() ? m_accountId : id);
    if (id.isEmpty())
        return;
    m_accountId = id;
    updatePayload();
    enterState(QUERY_CHAT_URL);
}
