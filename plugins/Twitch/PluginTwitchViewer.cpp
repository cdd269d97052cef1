/*
 * Builds the Twitch viewer counter by handing a new face, a new settings page and a Twin
 * descriptor to ViewerCounterPlugin, which does the counting and polling; the parent argument is
 * ignored.
 */
#include "plugins/Twitch/PluginTwitchViewer.h"

#include "plugins/Twitch/WidgetIconPluginTwitchViewer.h"
#include "plugins/Twitch/WidgetPluginTwitchViewer.h"

const QString PluginTwitchViewer::kCategory = QStringLiteral("com.quorvex.twitch.viewer");

PluginTwitchViewer::PluginTwitchViewer(QObject *parent)
    : ViewerCounterPlugin(new WidgetIconPluginTwitchViewer, new WidgetPluginTwitchViewer,
        Twin { Platform::Twitch, QStringLiteral("PluginTwitchViewer"), QStringLiteral("Viewer"),
            QStringLiteral("Twitch Viewer"), 3000, QStringLiteral("TWITCH"), QStringLiteral("PluginTwitch"),
            QStringLiteral("PluginTwitchViewer") })
{
    Q_UNUSED(parent)
}
