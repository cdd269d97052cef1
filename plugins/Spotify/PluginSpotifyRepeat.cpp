/*
 * Builds the repeat key, whose data has three title and image pairs: repeat all (on), repeat track
 * (off) and repeat off. setDefaults fills all three, and readDelivery takes the third pair from a
 * settings delivery. displayObject with BtnData2Jobj writes that pair into the display object
 * beside the common keys. showDisplay gives the page its repeat view of that object, and init
 * forwards the page's third-pair edits to the face.
 */
#include "plugins/Spotify/PluginSpotifyRepeat.h"

#include "plugins/Spotify/WidgetIconPluginSpotifyRepeat.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyRepeat.h"

const QString PluginSpotifyRepeat::kCategory = QStringLiteral("com.quorvex.spotify.repeat");

PluginSpotifyRepeat::PluginSpotifyRepeat(QObject *parent)
    : SpotifyButtonPlugin(new WidgetIconPluginSpotifyRepeat, new WidgetPropertyPluginSpotifyRepeat,
        SpotifyButtonInfo { QStringLiteral("Repeat All"), QStringLiteral(":/images/mainpage_btn_spotify_repeat_on.gif"),
            QStringLiteral("Repeat") })
{
    Q_UNUSED(parent)
}

// Base defaults come first; then the off pair becomes "Repeat Track" and the third pair "Repeat
// Off", so a fresh key carries three distinct titles and pictures.
void PluginSpotifyRepeat::setDefaults()
{
    SpotifyButtonPlugin::setDefaults();
    m_data.titleOff = QStringLiteral("Repeat Track");
    m_data.ImageOffFilename = QStringLiteral(":/images/mainpage_btn_spotify_repeat_track_on.gif");
    m_titleRepeatOff = QStringLiteral("Repeat Off");
    m_imageRepeatOff = QStringLiteral(":/images/mainpage_btn_spotify_repeat_off.png");
}

// Writes the common keys plus the third pair, under titleRepeatOff and ImageRepeatOffFilename.
void PluginSpotifyRepeat::BtnData2Jobj(QrvPluginSpotify::Data_Spotify_Repeat data, QJsonObject &object)
{
    object.insert(QStringLiteral("SDKVersion"), data.SDKVersion);
    object.insert(QStringLiteral("AppVersion"), data.AppVersion);
    object.insert(QStringLiteral("uuid"), data.uuid);
    object.insert(QStringLiteral("titleOn"), data.titleOn);
    object.insert(QStringLiteral("titleOff"), data.titleOff);
    object.insert(QStringLiteral("titleRepeatOff"), data.titleRepeatOff);
    object.insert(QStringLiteral("ImageOnFilename"), data.ImageOnFilename);
    object.insert(QStringLiteral("ImageOffFilename"), data.ImageOffFilename);
    object.insert(QStringLiteral("ImageRepeatOffFilename"), data.ImageRepeatOffFilename);
}

// The third pair comes from the class's own fields; the rest is copied from m_data, which
// eventReceived has already updated from any delivery.
QJsonObject PluginSpotifyRepeat::displayObject() const
{
    QrvPluginSpotify::Data_Spotify_Repeat data;
    data.SDKVersion = m_data.SDKVersion;
    data.AppVersion = m_data.AppVersion;
    data.uuid = m_data.uuid;
    data.titleOn = m_data.titleOn;
    data.titleOff = m_data.titleOff;
    data.titleRepeatOff = m_titleRepeatOff;
    data.ImageOnFilename = m_data.ImageOnFilename;
    data.ImageOffFilename = m_data.ImageOffFilename;
    data.ImageRepeatOffFilename = m_imageRepeatOff;
    data.LedSwitch = m_data.LedSwitch;
    QJsonObject object;
    BtnData2Jobj(data, object);
    return object;
}

// The delivery names the third title TitleTextRepeatOff while the display object calls it
// titleRepeatOff; an absent key keeps the value from setDefaults or from an earlier delivery.
void PluginSpotifyRepeat::readDelivery(const QJsonObject &payload)
{
    if (payload.contains(QStringLiteral("TitleTextRepeatOff")))
        m_titleRepeatOff = payload.value(QStringLiteral("TitleTextRepeatOff")).toString();
    if (payload.contains(QStringLiteral("ImageRepeatOffFilename")))
        m_imageRepeatOff = payload.value(QStringLiteral("ImageRepeatOffFilename")).toString();
}

// Unlike play/pause, the page gets no flag telling a delivery from init.
void PluginSpotifyRepeat::showDisplay(QJsonObject &display)
{
    face()->showWidgetIconUi(display);
    static_cast<WidgetPropertyPluginSpotifyRepeat *>(page())->showWidgetUiRepeat(display);
}

// Base init comes first; on success, the page's third-pair edits are connected to the face's
// matching setters.
bool PluginSpotifyRepeat::init(const QString &id)
{
    if (!SpotifyButtonPlugin::init(id))
        return false;
    auto *f = static_cast<WidgetIconPluginSpotifyRepeat *>(face());
    auto *p = static_cast<WidgetPropertyPluginSpotifyRepeat *>(page());
    connect(p, &WidgetPropertyPluginSpotifyRepeat::titleRepeatOffDidChange, f,
        &WidgetIconPluginSpotifyRepeat::setTitleRepeatOff);
    connect(p, &WidgetPropertyPluginSpotifyRepeat::imageRepeatOffDidChange, f,
        &WidgetIconPluginSpotifyRepeat::setRepeatOffImage);
    return true;
}
