/*
 * Builds the shuffle page from the shared frame. The Member gives shuffle-on and shuffle-off as
 * the two sides' actions and turns on the tab strip. The constructor then stores the instance id,
 * points the off preview at the shuffle-off picture, and gives both tabs tooltips.
 */
#include "plugins/Spotify/WidgetPropertyPluginSpotifyShuffle.h"

#include <QLabel>
#include <QPushButton>

namespace {
SpotifyPropertyPage::Member member()
{
    SpotifyPropertyPage::Member m;
    m.objectName = QStringLiteral("WidgetPropertyPluginSpotifyShuffle");
    m.defaultImage = QStringLiteral(":/images/mainpage_btn_spotify_shuffle_on.gif");
    m.selectDeviceSize = QSize(344, 22);
    m.onPictureAction = QStringLiteral("PluginSpotifyShuffleOn");
    m.offPictureAction = QStringLiteral("PluginSpotifyShuffleOff");
    m.showTabs = true;
    return m;
}
} // namespace

WidgetPropertyPluginSpotifyShuffle::WidgetPropertyPluginSpotifyShuffle(const QString &id, QWidget *parent)
    : SpotifyPropertyPage(member(), parent)
{
    setInstanceId(id);
    imgPluginImageOff->setStyleSheet(QStringLiteral(
        "border:0px;background-color:#00000000;background-image: url(:/images/mainpage_btn_spotify_shuffle_off.png);"));
    onTabClickArea->setToolTip(text("LAB_TIP_SHUFFLE_ON"));
    offTabClickArea->setToolTip(text("LAB_TIP_SHUFFLE_OFF"));
}
