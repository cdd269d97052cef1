/*
 * Builds the viewer settings page from a Look with its object name, icon image, a plug-in name and
 * one flag.
 */
#include "plugins/Twitch/WidgetPluginTwitchViewer.h"

WidgetPluginTwitchViewer::WidgetPluginTwitchViewer(QWidget *parent)
    : ViewerCounterPage(
        Look { QStringLiteral("WidgetPluginTwitchViewer"), QStringLiteral(":/images/touchpanel_widget_tw_view.png"),
            QStringLiteral("PluginTwitchViewer"), true },
        parent)
{
}
