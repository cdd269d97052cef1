/*
 * Builds the play/pause key on the family base. The constructor hands SpotifyButtonPlugin a play
 * face, a play page and the "Play" defaults, and the overrides add the chosen player device to the
 * button's data. setDefaults gives the off side "Pause" and empties the device, and readDelivery
 * takes the device from a settings delivery. displayObject and BtnData2Jobj put the device into
 * the object that showDisplay hands to face and page. init wires the page's device choice to the
 * face and the face's selection back to the page, and saveSpotifyProfile sends the settings
 * envelope itself.
 */
#include "plugins/Spotify/PluginSpotifyPlayPause.h"

#include "plugins/Spotify/WidgetIconPluginSpotifyPlayPause.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyPlayPause.h"

#include <QDebug>

// Category string of this button; each member file defines its own, distinct one.
const QString PluginSpotifyPlayPause::kCategory = QStringLiteral("com.quorvex.spotify.play");

// The base fills both on and off title and image from this info until setDefaults changes the off
// side; parent is not passed on, hence Q_UNUSED.
PluginSpotifyPlayPause::PluginSpotifyPlayPause(QObject *parent)
    : SpotifyButtonPlugin(new WidgetIconPluginSpotifyPlayPause, new WidgetPropertyPluginSpotifyPlayPause,
        SpotifyButtonInfo { QStringLiteral("Play"), QStringLiteral(":/images/mainpage_btn_spotify_play_on.gif"),
            QStringLiteral("Play/Pause") })
{
    Q_UNUSED(parent)
}

// Base defaults run first, then only the off pair is replaced: the on side keeps "Play" with its
// .gif, and the off side reads "Pause". The device starts empty until a settings delivery names
// one.
void PluginSpotifyPlayPause::setDefaults()
{
    SpotifyButtonPlugin::setDefaults();
    m_data.titleOff = QStringLiteral("Pause");
    m_data.ImageOffFilename = QStringLiteral(":/images/mainpage_btn_spotify_play_off.png");
    m_deviceName.clear();
    m_deviceId.clear();
}

// Writes the seven common keys first and then DeviceName and DeviceId.
void PluginSpotifyPlayPause::BtnData2Jobj(QrvPluginSpotify::Data_Spotify_Device data, QJsonObject &object)
{
    object.insert(QStringLiteral("SDKVersion"), data.SDKVersion);
    object.insert(QStringLiteral("AppVersion"), data.AppVersion);
    object.insert(QStringLiteral("uuid"), data.uuid);
    object.insert(QStringLiteral("titleOn"), data.titleOn);
    object.insert(QStringLiteral("titleOff"), data.titleOff);
    object.insert(QStringLiteral("ImageOnFilename"), data.ImageOnFilename);
    object.insert(QStringLiteral("ImageOffFilename"), data.ImageOffFilename);
    object.insert(QStringLiteral("DeviceName"), data.DeviceName);
    object.insert(QStringLiteral("DeviceId"), data.DeviceId);
}

// The device comes from this class's own fields, not from m_data, so it reaches face and page only
// through this object; for a fresh button both device keys are empty strings.
QJsonObject PluginSpotifyPlayPause::displayObject() const
{
    QrvPluginSpotify::Data_Spotify_Device data;
    data.SDKVersion = m_data.SDKVersion;
    data.AppVersion = m_data.AppVersion;
    data.uuid = m_data.uuid;
    data.titleOn = m_data.titleOn;
    data.titleOff = m_data.titleOff;
    data.ImageOnFilename = m_data.ImageOnFilename;
    data.ImageOffFilename = m_data.ImageOffFilename;
    data.LedSwitch = m_data.LedSwitch;
    data.DeviceName = m_deviceName;
    data.DeviceId = m_deviceId;
    QJsonObject object;
    BtnData2Jobj(data, object);
    return object;
}

// Only keys present in the payload replace the stored device, so a delivery without them keeps the
// previous name and id (empty after setDefaults).
void PluginSpotifyPlayPause::readDelivery(const QJsonObject &payload)
{
    if (payload.contains(QStringLiteral("DeviceName")))
        m_deviceName = payload.value(QStringLiteral("DeviceName")).toString();
    if (payload.contains(QStringLiteral("DeviceId")))
        m_deviceId = payload.value(QStringLiteral("DeviceId")).toString();
    qDebug() << "[MSG][kDidReceiveSettingsEvent] Device name=" << m_deviceName;
    qDebug() << "[MSG][kDidReceiveSettingsEvent] Device ID=" << m_deviceId;
}

// The page also gets m_showingStored, so it can tell a display built from a settings delivery
// (true) from the one init shows with defaults (false).
void PluginSpotifyPlayPause::showDisplay(QJsonObject &display)
{
    face()->showWidgetIconUi(display);
    static_cast<WidgetPropertyPluginSpotifyPlayPause *>(page())->showWidgetUi(display, m_showingStored);
}

// The base init must succeed first: it stores the id, writes defaults and does the common wiring,
// and its false (no face or page) skips the device wiring. The casts hold because the constructor
// built exactly these two widget types.
bool PluginSpotifyPlayPause::init(const QString &id)
{
    if (!SpotifyButtonPlugin::init(id))
        return false;
    auto *f = static_cast<WidgetIconPluginSpotifyPlayPause *>(face());
    auto *p = static_cast<WidgetPropertyPluginSpotifyPlayPause *>(page());
    connect(
        p, &WidgetPropertyPluginSpotifyPlayPause::deviceChanged, f, &WidgetIconPluginSpotifyPlayPause::onDeviceChanged);
    connect(f, &WidgetIconPluginSpotifyPlayPause::updateDeviceComboboxSelected, p,
        &WidgetPropertyPluginSpotifyPlayPause::onUpdateDeviceComboboxSelected);
    return true;
}

// Replaces the base saveProfile path: the settings the face collected go out as the payload of a
// set.settings event addressed to this button's id.
void PluginSpotifyPlayPause::saveSpotifyProfile(QJsonObject &settings)
{
    // This button's envelope carries no version members.
    emit eventSent(QJsonObject { { QStringLiteral("target"), m_id },
        { QStringLiteral("event"),
            QJsonObject { { QStringLiteral("type"), QStringLiteral("qrv.kd.plugin.event.set.settings") },
                { QStringLiteral("payload"), settings } } } });
}
