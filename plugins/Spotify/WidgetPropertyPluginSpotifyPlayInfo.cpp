/*
 * Describes the now-playing widget's page to the shared property page: a dark background, a title
 * label key, the "3 x 2" size text, preview and animation boxes, an animation threshold, initial
 * state 1, and editing off.
 */
#include "plugins/Spotify/WidgetPropertyPluginSpotifyPlayInfo.h"

namespace {
SpotifyPropertyPage::Member member()
{
    SpotifyPropertyPage::Member m;
    m.objectName = QStringLiteral("WidgetPropertyPluginSpotifyPlayInfo");
    m.defaultImage = QStringLiteral(":/images/touchpanel_widget_spotify_songinfor.png");
    m.selectDeviceSize = QSize(344, 22);
    m.pageStyle = QStringLiteral("background-color:rgb(40,40,40)");
    m.kindKey = "LAB_TITLE_WIDGET";
    m.sizeText = QStringLiteral("3 x 2");
    m.previewRect = QRect(60, 52, 100, 72);
    m.gifBox = QSize(225, 108);
    m.gifThreshold = 8.3333f;
    m.initialState = 1;
    m.editing = false;
    return m;
}
} // namespace

WidgetPropertyPluginSpotifyPlayInfo::WidgetPropertyPluginSpotifyPlayInfo(const QString &id, QWidget *parent)
    : SpotifyPropertyPage(member(), parent)
{
    setInstanceId(id);
}
