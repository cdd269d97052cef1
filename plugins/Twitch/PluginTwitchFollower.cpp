#include "plugins/Twitch/PluginTwitchFollower.h"

#include "device/KdStrings.h"
#include "plugins/Twitch/WidgetIconPluginTwitchFollower.h"
#include "plugins/Twitch/WidgetPluginTwitchFollower.h"

#include <QJsonDocument>
#include <QLoggingCategory>

const QString PluginTwitchFollower::kCategory = QStringLiteral("com.quorvex.twitch.follower");

namespace {
Q_LOGGING_CATEGORY(lcFollower, "orvel.feeds.twitch.follower")

LinkedAccountPlugin::Member twitchFollower()
{
    // The chat box's words.
    LinkedAccountPlugin::Member member = LinkedAccountPlugin::Member::twitch(QStringLiteral("[PluginTwitchFollower]"));
    member.replyTimeoutMs = PluginTwitchFollower::kRequestTimeoutMs;
    return member;
}
} // namespace

PluginTwitchFollower::PluginTwitchFollower(QObject *parent)
    : LinkedAccountWidgets(twitchFollower())
{
    setParent(parent);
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

void PluginTwitchFollower::pageUrlReplied(const QJsonObject &body)
{
    // The follower page does not need a live stream: "status" is not read.
    showListedStreamPage(body, QStringLiteral("follower_url"), "Follower URL", lcFollower());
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
    if (!id.isEmpty())
        useAccount(id);
}
