/*
 * Builds the viewer face from a Look naming its object, its background image and three fixed
 * options.
 */
#include "plugins/Twitch/WidgetIconPluginTwitchViewer.h"

WidgetIconPluginTwitchViewer::WidgetIconPluginTwitchViewer(QWidget *parent)
    : ViewerCounterFace(Look { QStringLiteral("WidgetIconPluginTwitchViewer"),
                            QStringLiteral(":/images/mainpage_widget_tw_follower_bg.png"), 0, false, false },
        parent)
{
}
