/*
 * Builds the YouTube "Watching Now" counter on the shared viewer counter: its face, its page and a
 * Twin carrying the titles, the 30000 poll value and the report names. The parent argument is not
 * used.
 */
#include "plugins/Youtube/PluginYoutubeFollower.h"

#include "plugins/Youtube/WidgetIconPluginYoutubeFollower.h"
#include "plugins/Youtube/WidgetPluginYoutubeFollower.h"

const QString PluginYoutubeFollower::kCategory = QStringLiteral("com.quorvex.youtube.follower");

PluginYoutubeFollower::PluginYoutubeFollower(QObject *parent)
    : ViewerCounterPlugin(new WidgetIconPluginYoutubeFollower, new WidgetPluginYoutubeFollower,
        Twin { Platform::Youtube, QString(), QStringLiteral("Watching Now"), QStringLiteral("YouTube Watching Now"),
            30000, QStringLiteral("GOOGLE"), QStringLiteral("PluginYoutube"), QStringLiteral("PluginYoutubeFollwer") })
{
    Q_UNUSED(parent)
}
