/*
 * Builds the volume-up page by giving the shared frame a Member with its object name, default
 * picture, device-combo size and one action for both sides, then stores the instance id.
 */
#include "plugins/Spotify/WidgetPropertyPluginSpotifyVolUp.h"

namespace {
SpotifyPropertyPage::Member member()
{
    SpotifyPropertyPage::Member m;
    m.objectName = QStringLiteral("WidgetPropertyPluginSpotifyVolUp");
    m.defaultImage = QStringLiteral(":/images/mainpage_btn_spotify_volumeup.png");
    m.selectDeviceSize = QSize(344, 22);
    m.onPictureAction = m.offPictureAction = QStringLiteral("PluginSpotifyVolUp");
    return m;
}
} // namespace

WidgetPropertyPluginSpotifyVolUp::WidgetPropertyPluginSpotifyVolUp(const QString &id, QWidget *parent)
    : SpotifyPropertyPage(member(), parent)
{
    setInstanceId(id);
}
