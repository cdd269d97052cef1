/*
 * Gives the shared viewer-counter page its Look: this object name, the YouTube view image, the
 * report name and a fixed flag.
 */
#include "plugins/Youtube/WidgetPluginYoutubeFollower.h"

WidgetPluginYoutubeFollower::WidgetPluginYoutubeFollower(QWidget *parent)
    : ViewerCounterPage(
        Look { QStringLiteral("WidgetPluginYoutubeFollower"), QStringLiteral(":/images/touchpanel_widget_yt_view.png"),
            QStringLiteral("PluginYoutubeFollwer"), false },
        parent)
{
}
