/*
 * Fits the YouTube chat box into LinkedAccountWidgets. A refresh request from the settings page
 * sets the face state to 0 and re-enters QUERY_CHAT_URL. The two face hooks hand session details
 * and chat content to the face, and drop them when there is no face.
 */
#include "plugins/Youtube/PluginYoutubeChatBox.h"

#include "plugins/feeds/AccountChooserPage.h"
#include "plugins/feeds/WidgetChatboxIcon.h"

#include <QLoggingCategory>

const QString PluginYoutubeChatBox::kCategory = QStringLiteral("com.quorvex.youtube.chatbox");

namespace {
Q_LOGGING_CATEGORY(lcYoutubeChat, "orvel.feeds.youtube")
} // namespace

PluginYoutubeChatBox::PluginYoutubeChatBox(QObject *parent)
    : LinkedAccountWidgets(Member::youtube(QStringLiteral("[Plugin][YouTube Chatbox]")))
{
    // The base is built without a parent, so the QObject parent is set here.
    setParent(parent);
    connect(page(), &WidgetChatboxProperty::refreshYoutubeConnection, this, [this] {
        qCDebug(lcYoutubeChat) << "[Plugin][YouTube Chatbox][refresh youtube connection]";
        setFaceState(0);
        enterState(QUERY_CHAT_URL);
    });
}

PluginYoutubeChatBox::~PluginYoutubeChatBox() = default;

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
