/*
 * Gives the shared viewer-counter face its Look: this object name, the YouTube follower background
 * image and fixed values the face reads.
 */
#include "plugins/Youtube/WidgetIconPluginYoutubeFollower.h"

WidgetIconPluginYoutubeFollower::WidgetIconPluginYoutubeFollower(QWidget *parent)
    : ViewerCounterFace(Look { QStringLiteral("WidgetIconPluginYoutubeFollower"),
                            QStringLiteral(":/images/mainpage_widget_yt_follower_bg.png"), 10, true, true },
        parent)
{
}
