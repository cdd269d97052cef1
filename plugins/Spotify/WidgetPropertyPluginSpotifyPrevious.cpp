/*
 * Builds the previous-track page by giving the shared frame a Member with its object name, default
 * picture, device-combo size and one action for both sides, then stores the instance id.
 */
#include "plugins/Spotify/WidgetPropertyPluginSpotifyPrevious.h"

namespace {
SpotifyPropertyPage::Member member()
{
    SpotifyPropertyPage::Member m;
    m.objectName = QStringLiteral("WidgetPropertyPluginSpotifyPrevious");
    m.defaultImage = QStringLiteral(":/images/mainpage_btn_spotify_previous.png");
    m.selectDeviceSize = QSize(344, 22);
    m.onPictureAction = m.offPictureAction = QStringLiteral("PluginSpotifyPrevious");
    return m;
}
} // namespace

WidgetPropertyPluginSpotifyPrevious::WidgetPropertyPluginSpotifyPrevious(const QString &id, QWidget *parent)
    : SpotifyPropertyPage(member(), parent)
{
    setInstanceId(id);
}
