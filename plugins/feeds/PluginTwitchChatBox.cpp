/*
 * The Twitch chat widget, a LinkedAccountPlugin member whose face is a WidgetTwitchChatboxIcon and
 * whose page is a WidgetTwitchChatboxProperty, both handed to the base, which owns them. Each face
 * hook forwards to the face only while the QPointer still holds it. When the cloud answers the
 * page request, pageUrlReplied picks one stream's chat_url, keeps it only if it is a platform
 * page, loads it and goes ONLINE. Choosing an account in the page saves it and asks for that page
 * again.
 */
#include "plugins/feeds/PluginTwitchChatBox.h"

#include "plugins/feeds/AccountChooserPage.h"
#include "plugins/feeds/WidgetTwitchChatboxIcon.h"

#include <QJsonDocument>
#include <QLoggingCategory>

const QString PluginTwitchChatBox::kCategory = QStringLiteral("com.quorvex.twitch.chatbox");

namespace {
Q_LOGGING_CATEGORY(lcTwitchChat, "orvel.feeds.twitch")

LinkedAccountPlugin::Member twitchChat()
{
    LinkedAccountPlugin::Member member;
    member.logName = QStringLiteral("[TwitchChatbox]");
    member.provider = QStringLiteral("TWITCH");
    member.platform = QStringLiteral("twitch");
    member.createAction = QStringLiteral("PluginTwitch");
    member.createLabel = QStringLiteral("Chat");
    member.executeAction = QStringLiteral("PluginTwitchChat");
    return member;
}
} // namespace

// The base is built with no parent, so the parent is set afterwards; the face then gets the twitch
// platform's origin list.
PluginTwitchChatBox::PluginTwitchChatBox(QObject *parent)
    : LinkedAccountPlugin(twitchChat(), new WidgetTwitchChatboxIcon, new WidgetTwitchChatboxProperty)
{
    setParent(parent);
    face()->setAllowedOrigins(allowedOrigins(m_member.platform));
}

WidgetTwitchChatboxIcon *PluginTwitchChatBox::face() const
{
    return static_cast<WidgetTwitchChatboxIcon *>(m_face.data());
}

WidgetTwitchChatboxProperty *PluginTwitchChatBox::page() const
{
    return static_cast<WidgetTwitchChatboxProperty *>(m_page.data());
}

// The int goes through WidgetChatboxIcon::State, so callers must pass values of that enum.
void PluginTwitchChatBox::setFaceState(int state)
{
    if (face())
        face()->setState(WidgetChatboxIcon::State(state));
}

int PluginTwitchChatBox::faceState() const
{
    return face() ? int(face()->currentState()) : -1;
}

void PluginTwitchChatBox::loadFacePage(const QUrl &url)
{
    if (face())
        face()->loadUrl(url);
}

void PluginTwitchChatBox::parseFaceContent(const QString &sessionToken, int port)
{
    if (face())
        face()->parseChatboxContent(sessionToken, port);
}

void PluginTwitchChatBox::updateFaceContent(const QJsonValue &value)
{
    if (face())
        face()->updateChatboxContent(value.toArray());
}

// Face and page are both set to 3 whatever m_waitingForStream holds, unlike the base onlineState,
// which picks 3 or 4; both widgets are then enabled.
void PluginTwitchChatBox::onlineEntry()
{
    setFaceState(3);
    setPageState(3);
    if (m_page)
        m_page->setEnabled(true);
    if (m_face)
        m_face->setEnabled(true);
}

// If the plugin is already ONLINE, enterState does nothing, but the page is still loaded again and
// online is emitted again.
void PluginTwitchChatBox::pageUrlReplied(const QJsonObject &body)
{
    const QJsonArray streams = body.value(QLatin1String("streams")).toArray();
    if (streams.isEmpty()) {
        enterState(TOKEN_INVALID);
        return;
    }
    // With three entries the second (index 1) is used; with one entry, the only one.
    const QJsonObject stream = streams.at(streams.size() >= 2 ? 1 : 0).toObject();
    QUrl url(stream.value(QLatin1String("chat_url")).toString());
    qCDebug(lcTwitchChat).noquote() << "Chat url" << url.toString();
    // Only the platform's own pages get our script; anything else is no page at all.
    if (!url.isEmpty() && !isAllowedPage(m_member.platform, url)) {
        // Only the scheme and host are logged, not the full address. The rejected address becomes
        // an empty QUrl, so m_chatUrl is set to "" and an empty page is loaded.
        qCWarning(lcTwitchChat).noquote()
            << "[TwitchChatbox] not a page of the platform:" << url.scheme() + "://" + url.host();
        url = QUrl();
    }
    m_chatUrl = url.toString();
    loadFacePage(url);
    // online is emitted before enterState, so listeners hear it before ONLINE's entry action runs
    // and before stateEntered.
    emit online(this, m_id);
    enterState(ONLINE);
}

// The settings event is only logged; the reply is left as it came.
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

// The usage report names the chosen id, or the current account when the id is empty. An empty id
// stops after the report and leaves the state as it was. Otherwise the id is saved into the
// payload before QUERY_CHAT_URL asks for its page.
void PluginTwitchChatBox::accountChosen(const QString &id)
{
    report(QStringLiteral("ExecuteWidget"), m_member.executeAction, id.isEmpty() ? m_accountId : id);
    if (id.isEmpty())
        return;
    m_accountId = id;
    updatePayload();
    enterState(QUERY_CHAT_URL);
}
