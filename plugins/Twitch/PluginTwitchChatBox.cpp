/*
 * Implements the Twitch chat widget on the linked-account base: it forwards content to the chatbox
 * face when one exists, shows the chat page from the "chat_url" reply, and reports and switches
 * accounts on a choice.
 */
#include "plugins/Twitch/PluginTwitchChatBox.h"

#include "plugins/Twitch/WidgetTwitchChatboxIcon.h"
#include "plugins/feeds/AccountChooserPage.h"

#include <QJsonDocument>
#include <QLoggingCategory>

const QString PluginTwitchChatBox::kCategory = QStringLiteral("com.quorvex.twitch.chatbox");

namespace {
Q_LOGGING_CATEGORY(lcTwitchChat, "orvel.feeds.twitch")
} // namespace

// The base gets no parent; it is set here afterwards.
PluginTwitchChatBox::PluginTwitchChatBox(QObject *parent)
    : LinkedAccountWidgets(Member::twitch(QStringLiteral("[TwitchChatbox]")))
{
    setParent(parent);
}

PluginTwitchChatBox::~PluginTwitchChatBox() = default;

void PluginTwitchChatBox::parseFaceContent(const QString &sessionToken, int port)
{
    if (face())
        face()->parseChatboxContent(sessionToken, port);
}

void PluginTwitchChatBox::updateFaceContent(const QJsonValue &value)
{
    // A value that is not an array reaches the face as an empty array.
    if (face())
        face()->updateChatboxContent(value.toArray());
}

void PluginTwitchChatBox::pageUrlReplied(const QJsonObject &body)
{
    showListedStreamPage(body, QStringLiteral("chat_url"), "Chat url", lcTwitchChat());
}

void PluginTwitchChatBox::receivedSettings(const QJsonObject &event, QJsonObject &)
{
    qCDebug(lcTwitchChat).noquote()
        << "virtual void PluginTwitchChatBox::eventReceived(const QJsonObject &, QJsonObject &)"
        << QJsonDocument(event).toJson(QJsonDocument::Compact);
}

void PluginTwitchChatBox::tokenPushWithoutSuccess(const QJsonObject &)
{
    // The hub's pushes of this task always carry "success": a frame without it is ignored.
    qCWarning(lcTwitchChat) << "Failed to query token";
}

void PluginTwitchChatBox::accountChosen(const QString &id)
{
    // An empty choice is reported with the current account and switches nothing.
    report(QStringLiteral("ExecuteWidget"), m_member.executeAction, id.isEmpty() ? m_accountId : id);
    if (!id.isEmpty())
        useAccount(id);
}
