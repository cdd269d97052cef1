/*
 * The YouTube chat widget, a LinkedAccountPlugin member whose face is a WidgetChatboxIcon and
 * whose page is a WidgetChatboxProperty; it keeps the base's online entry, page reply and settings
 * handling. Each face hook forwards to the face only while it still exists. A refresh asked for
 * from the page resets the face and asks again for the chat page.
 */
#include "plugins/feeds/PluginYoutubeChatBox.h"

#include "plugins/feeds/AccountChooserPage.h"
#include "plugins/feeds/WidgetChatboxIcon.h"

#include <QLoggingCategory>

const QString PluginYoutubeChatBox::kCategory = QStringLiteral("com.quorvex.youtube.chatbox");

namespace {
Q_LOGGING_CATEGORY(lcYoutubeChat, "orvel.feeds.youtube")

LinkedAccountPlugin::Member youtubeChat()
{
    LinkedAccountPlugin::Member member;
    member.logName = QStringLiteral("[Plugin][YouTube Chatbox]");
    member.provider = QStringLiteral("GOOGLE");
    member.platform = QStringLiteral("youtube");
    member.createAction = QStringLiteral("PluginYoutube");
    member.createLabel = QStringLiteral("Chat");
    member.executeAction = QStringLiteral("PluginYoutubeChat");
    return member;
}
} // namespace

PluginYoutubeChatBox::PluginYoutubeChatBox(QObject *parent)
    : LinkedAccountPlugin(youtubeChat(), new WidgetChatboxIcon, new WidgetChatboxProperty)
{
    setParent(parent);
    face()->setAllowedOrigins(allowedOrigins(m_member.platform));
    // The face goes to state 0 before the state change. Because enterState ignores entering the
    // current state, a refresh asked for while already in QUERY_CHAT_URL only resets the face and
    // does not ask for the page again.
    connect(page(), &WidgetChatboxProperty::refreshYoutubeConnection, this, [this] {
        qCDebug(lcYoutubeChat) << "[Plugin][YouTube Chatbox][refresh youtube connection]";
        setFaceState(0);
        enterState(QUERY_CHAT_URL);
    });
}

WidgetChatboxIcon *PluginYoutubeChatBox::face() const
{
    return static_cast<WidgetChatboxIcon *>(m_face.data());
}

WidgetChatboxProperty *PluginYoutubeChatBox::page() const
{
    return static_cast<WidgetChatboxProperty *>(m_page.data());
}

// The int goes through WidgetChatboxIcon::State, so only values of that enum are meaningful.
void PluginYoutubeChatBox::setFaceState(int state)
{
    if (face())
        face()->setState(WidgetChatboxIcon::State(state));
}

int PluginYoutubeChatBox::faceState() const
{
    return face() ? int(face()->currentState()) : -1;
}

void PluginYoutubeChatBox::loadFacePage(const QUrl &url)
{
    if (face())
        face()->loadUrl(url);
}

void PluginYoutubeChatBox::parseFaceContent(const QString &sessionToken, int port)
{
    if (face())
        face()->parseChatboxContent(sessionToken, port);
}

void PluginYoutubeChatBox::updateFaceContent(const QJsonValue &value)
{
    if (face())
        face()->updateChatboxContent(value.toArray());
}
