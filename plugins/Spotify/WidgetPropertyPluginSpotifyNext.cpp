/*
 * Sets up the next-track settings page by passing the shared property page its name, its default
 * picture, the device-selector size, and one action used for both picture states.
 */
#include "plugins/Spotify/WidgetPropertyPluginSpotifyNext.h"

namespace {
SpotifyPropertyPage::Member member()
{
    SpotifyPropertyPage::Member m;
    m.objectName = QStringLiteral("WidgetPropertyPluginSpotifyNext");
    m.defaultImage = QStringLiteral(":/images/mainpage_btn_spotify_next.png");
    m.selectDeviceSize = QSize(344, 27);
    m.onPictureAction = m.offPictureAction = QStringLiteral("PluginSpotifyNext");
    return m;
}
} // namespace

WidgetPropertyPluginSpotifyNext::WidgetPropertyPluginSpotifyNext(const QString &id, QWidget *parent)
    : SpotifyPropertyPage(member(), parent)
{
    setInstanceId(id);
}
