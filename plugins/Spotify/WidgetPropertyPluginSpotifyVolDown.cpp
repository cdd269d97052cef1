/*
 * Builds the volume-down page by giving the shared frame a Member with its object name, default
 * picture, device-combo size and one action for both sides, then stores the instance id.
 */
#include "plugins/Spotify/WidgetPropertyPluginSpotifyVolDown.h"

namespace {
SpotifyPropertyPage::Member member()
{
    SpotifyPropertyPage::Member m;
    m.objectName = QStringLiteral("WidgetPropertyPluginSpotifyVolDown");
    m.defaultImage = QStringLiteral(":/images/mainpage_btn_spotify_volumedown.png");
    m.selectDeviceSize = QSize(344, 22);
    m.onPictureAction = m.offPictureAction = QStringLiteral("PluginSpotifyVolDown");
    return m;
}
} // namespace

WidgetPropertyPluginSpotifyVolDown::WidgetPropertyPluginSpotifyVolDown(const QString &id, QWidget *parent)
    : SpotifyPropertyPage(member(), parent)
{
    setInstanceId(id);
}
