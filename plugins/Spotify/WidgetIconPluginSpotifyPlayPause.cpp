/*
 * Drives the play-pause face tied to one chosen device, whose name and id live in the button's
 * settings. Devices pushes refill a process-wide id list; the key is usable only while that list
 * holds the chosen id, devices exist and the sign-in state is normal, and otherwise it is masked.
 * A press pauses or plays, first moving playback to the chosen device and playing after
 * kSwitchDelayMs when another device was playing. Playing pushes decide whether the on picture
 * shows.
 */
#include "plugins/Spotify/WidgetIconPluginSpotifyPlayPause.h"

#include "cloud/DelegateGoogleAnalytics.h"

#include <QDebug>
#include <QJsonArray>
#include <QLabel>
#include <QTimer>

// Shared by every face in the process; each devices push replaces it whole.
QStringList g_ComboboxDeviceIdList;

WidgetIconPluginSpotifyPlayPause::WidgetIconPluginSpotifyPlayPause(QWidget *parent)
    : SpotifyKeyFace(QStringLiteral("WidgetIconPluginSpotifyPlayPause"),
        QStringLiteral(":/images/mainpage_btn_spotify_play_on.png"), parent)
{
    imgPluginImageOff->setStyleSheet(kClearStyle);
    showOnPair(false);
    // Owned by the face: a face that goes first takes its pending play with it.
    m_switchTimer.setSingleShot(true);
    m_switchTimer.setInterval(kSwitchDelayMs);
    connect(&m_switchTimer, &QTimer::timeout, this, &WidgetIconPluginSpotifyPlayPause::onSwitchPlayingDevice);
}

bool WidgetIconPluginSpotifyPlayPause::isChosenListed() const
{
    return g_ComboboxDeviceIdList.contains(m_strDeviceId);
}

// An enabled key loses its mask and withdraws the missing-player signal; otherwise it is masked,
// the signal goes out only in the normal state with no devices or no active one, and the on
// picture and the asked-for play are dropped.
void WidgetIconPluginSpotifyPlayPause::setHotkeyEnableState()
{
    if (isChosenListed() && !m_bNoDevices && m_state == STATE_SPOTIFY_NORMAL) {
        imgPluginImageClick->setStyleSheet(kClearStyle);
        emit cantFindPlayerDevice(false);
        return;
    }
    imgPluginImageClick->setStyleSheet(kMaskStyle);
    if (m_state == STATE_SPOTIFY_NORMAL && (m_bNoDevices || !m_bActiveDevice))
        emit cantFindPlayerDevice(true);
    if (m_bPlayingOnChosen) {
        m_bPlayingOnChosen = false;
        showOnPair(false);
    }
    m_bPlayAsked = false;
}

// The enable state is re-evaluated only when the no-devices flag or the chosen id's presence in
// the list changes, so repeated equal reports emit nothing.
void WidgetIconPluginSpotifyPlayPause::updateNoDevices(bool noDevices)
{
    m_bNoDevices = noDevices;
    const bool listed = isChosenListed();
    if (m_bNoDevices != m_bLastNoDevices || listed != m_bLastListed) {
        m_bLastNoDevices = m_bNoDevices;
        m_bLastListed = listed;
        setHotkeyEnableState();
    }
}

// The ids are kept in the push's order; a device push never touches the enable state by itself.
void WidgetIconPluginSpotifyPlayPause::onDevicesPush(const QJsonArray &devices)
{
    g_ComboboxDeviceIdList.clear();
    for (const QJsonValue &device : devices) {
        const QString id = device.toObject().value(QStringLiteral("id")).toString();
        qDebug() << "[MSG][OnDelegateSpotifyResponse][SpotifyQueryDevices]new device ID=" << id;
        g_ComboboxDeviceIdList.append(id);
    }
}

// A push without a device id keeps the last known playing device; the on picture shows only when
// playback runs on the chosen device, and m_bPlayAsked is reset to what the push reports.
void WidgetIconPluginSpotifyPlayPause::onPlayingPush(const QJsonObject &params)
{
    qDebug() << "[MSG][OnDelegateSpotifyResponse] Parsing song info...";
    const bool playing = params.value(QStringLiteral("is_playing")).toBool(false);
    QString pushedId;
    const QJsonObject device = params.value(QStringLiteral("device")).toObject();
    if (device.contains(QStringLiteral("id"))) {
        pushedId = device.value(QStringLiteral("id")).toString();
        m_strPlayingDeviceId = pushedId;
    }
    const bool on = playing && pushedId == m_strDeviceId;
    m_bPlayAsked = on;
    if (on != m_bPlayingOnChosen) {
        m_bPlayingOnChosen = on;
        showOnPair(on);
    }
}

// A closed face shows the off picture and forgets any asked-for play.
void WidgetIconPluginSpotifyPlayPause::onClosedHook()
{
    m_bPlayingOnChosen = false;
    m_bPlayAsked = false;
    showOnPair(false);
}

// Unlike the now-playing face, no push time is stamped here; the periodic check is started only.
void WidgetIconPluginSpotifyPlayPause::startCheckOnEntry()
{
    m_deviceCheckTimer.start(checkPeriodMs());
}

// Ignored with no devices, before the face is opened, or outside the normal state.
void WidgetIconPluginSpotifyPlayPause::exeAction()
{
    if (m_bNoDevices || !m_bOpened || m_state != STATE_SPOTIFY_NORMAL)
        return;
    // A press steps from what the last push reported or, since, from what the last press asked
    // for, so that a second press before the next push undoes the first.
    QString label;
    if (m_bPlayAsked) {
        qDebug() << "[MSG][exeAction]exe-Pause.";
        m_switchTimer.stop(); // a play still waiting for its move is no longer wanted
        m_spotifyDelegate->pause();
        label = QStringLiteral("PluginSpotifyPause");
    } else {
        qDebug() << "[MSG][exeAction]exe-Play.";
        // With the chosen device A while B plays, the face moves playback to A, plays
        // kSwitchDelayMs later through the timer, and records A as playing so the next play goes
        // straight to play.
        if (m_strPlayingDeviceId == m_strDeviceId) {
            m_spotifyDelegate->play();
        } else {
            m_spotifyDelegate->transferDevice(m_strDeviceId);
            m_switchTimer.start();
            m_strPlayingDeviceId = m_strDeviceId;
        }
        label = QStringLiteral("PluginSpotifyPlay");
    }
    m_bPlayAsked = !m_bPlayAsked;
    // Usage is reported only when an analytics delegate is present.
    if (m_analytics)
        m_analytics->updateTrackingData(QStringLiteral("ExecuteWidget"), QStringLiteral("PluginSpotify"), label, 0);
}

void WidgetIconPluginSpotifyPlayPause::onSwitchPlayingDevice()
{
    m_spotifyDelegate->play();
}

// The new choice is saved before the enable state is re-evaluated against the device list.
void WidgetIconPluginSpotifyPlayPause::onDeviceChanged(const QString &name, const QString &id)
{
    m_strDeviceName = name;
    m_strDeviceId = id;
    saveProfile();
    setHotkeyEnableState();
}

// The base reads its settings first; the stored device is then announced so that the device list
// can select it.
void WidgetIconPluginSpotifyPlayPause::showWidgetIconUi(QJsonObject &settings)
{
    SpotifyKeyFace::showWidgetIconUi(settings);
    m_strDeviceName = settings.value(QStringLiteral("DeviceName")).toString();
    m_strDeviceId = settings.value(QStringLiteral("DeviceId")).toString();
    emit updateDeviceComboboxSelected(m_strDeviceName, m_strDeviceId);
}

// The chosen device is written next to the base settings under the same keys that showWidgetIconUi
// reads.
void WidgetIconPluginSpotifyPlayPause::writeExtraSettings(QJsonObject &settings) const
{
    settings.insert(QStringLiteral("DeviceName"), m_strDeviceName);
    settings.insert(QStringLiteral("DeviceId"), m_strDeviceId);
}

// Only the off picture is reloaded; the settings themselves are not read here.
void WidgetIconPluginSpotifyPlayPause::showExtraSettings(QJsonObject &settings)
{
    Q_UNUSED(settings)
    UpdateLabelImage(imgPluginImageOff, m_offImagePath, m_offMovie);
}
