/*
 * Implements the plug-in base shared by every Spotify key. The constructor turns the member's
 * SpotifyButtonInfo into the button pattern. init stores the id, writes the member's defaults,
 * shows them through displayObject and showDisplay, and then wires page, face and plug-in
 * together. After that, the face reports the connection state to setIsConnectState, and
 * eventReceived turns key and trigger events into face calls while the key is usable. Settings
 * deliveries are merged into m_data and shown again, and saved settings travel from the face
 * through saveSpotifyProfile into the envelope.
 */
#include "plugins/Spotify/SpotifyButtonPlugin.h"

#include "plugins/Spotify/SpotifyKeyFace.h"
#include "plugins/Spotify/SpotifyPropertyPage.h"

#include <QJsonDocument>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcSpotifyPlugin, "orvel.plugins.spotify")

ButtonPluginInfo patternInfo(const SpotifyButtonInfo &info)
{
    // On and off sides start identical; members that need a distinct off side change it later in
    // setDefaults.
    ButtonPluginInfo pattern;
    pattern.offTitle = pattern.onTitle = info.defaultTitle;
    pattern.offImage = pattern.onImage = info.defaultImage;
    pattern.analyticsAction = QStringLiteral("PluginSpotify");
    pattern.analyticsLabel = info.usageLabel;
    pattern.connectInConstructor = false; // the face owns the hub connections
    pattern.recordImages = false; // the page files the pictures it built
    return pattern;
}
} // namespace

// The base takes the face and page; m_spotifyInfo keeps the defaults for setDefaults, which runs
// again on each init.
SpotifyButtonPlugin::SpotifyButtonPlugin(SpotifyKeyFace *face, SpotifyPropertyPage *page, const SpotifyButtonInfo &info)
    : ButtonPlugin(face, page, patternInfo(info))
    , m_spotifyInfo(info)
{
}

SpotifyButtonPlugin::~SpotifyButtonPlugin()
{
    // Deferred: a face or page may be on the stack of the call that removes the button.
    if (m_face)
        m_face->deleteLater();
    if (m_page)
        m_page->deleteLater();
    m_face = nullptr;
    m_page = nullptr;
}

// The casts rely on the constructor only taking a SpotifyKeyFace and a SpotifyPropertyPage; both
// getters return null when the stored pointer is null, as after the destructor.
SpotifyKeyFace *SpotifyButtonPlugin::face() const
{
    return static_cast<SpotifyKeyFace *>(m_face.data());
}

SpotifyPropertyPage *SpotifyButtonPlugin::page() const
{
    return static_cast<SpotifyPropertyPage *>(m_page.data());
}

void SpotifyButtonPlugin::BtnData2Jobj(QrvPluginSpotify::Data_Spotify data, QJsonObject &object)
{
    object.insert(QStringLiteral("SDKVersion"), data.SDKVersion);
    object.insert(QStringLiteral("AppVersion"), data.AppVersion);
    object.insert(QStringLiteral("uuid"), data.uuid);
    object.insert(QStringLiteral("titleOn"), data.titleOn);
    object.insert(QStringLiteral("titleOff"), data.titleOff);
    object.insert(QStringLiteral("ImageOnFilename"), data.ImageOnFilename);
    object.insert(QStringLiteral("ImageOffFilename"), data.ImageOffFilename);
}

// Writes only the seven common keys; members with more data override this.
QJsonObject SpotifyButtonPlugin::displayObject() const
{
    QJsonObject object;
    BtnData2Jobj(m_data, object);
    return object;
}

// Every display goes through here: the defaults from init and each settings delivery.
void SpotifyButtonPlugin::showData()
{
    QJsonObject display = displayObject();
    showDisplay(display);
}

void SpotifyButtonPlugin::showDisplay(QJsonObject &display)
{
    face()->showWidgetIconUi(display);
    page()->showWidgetUi(display);
}

// uuid takes m_id, so the id must be set before this runs; the version strings and LedSwitch are
// reset as well.
void SpotifyButtonPlugin::setDefaults()
{
    m_data.SDKVersion = m_data.AppVersion = QStringLiteral("1.0");
    m_data.uuid = m_id;
    m_data.titleOn = m_data.titleOff = m_spotifyInfo.defaultTitle;
    m_data.ImageOnFilename = m_data.ImageOffFilename = m_spotifyInfo.defaultImage;
    m_data.LedSwitch = false;
}

bool SpotifyButtonPlugin::init(const QString &id)
{
    // Stored even when the widget check below fails.
    m_id = id;
    if (!m_face || !m_page)
        return false;
    // The page files its pictures under the real id, so it gets it before any can be built.
    page()->setInstanceId(id);
    // Defaults go in before any stored settings; those arrive later as a did.receive.settings
    // event and overwrite only the keys they carry.
    setDefaults();
    qCDebug(lcSpotifyPlugin).noquote() << "[2.defult parameter:]"
                                       << QJsonDocument(displayObject()).toJson(QJsonDocument::Compact);
    showData();
    // The key stays unusable until the face reports the normal state through setIsConnectState.
    m_bUsable = false;

    // Connections are made after the first showData, so anything page or face emit while being
    // filled with defaults reaches none of these slots.
    SpotifyKeyFace *f = face();
    SpotifyPropertyPage *p = page();
    connect(p, &SpotifyPropertyPage::titleDidChange, f, &SpotifyKeyFace::setTitle);
    connect(p, &SpotifyPropertyPage::titleOffDidChange, f, &SpotifyKeyFace::setTitleOff);
    connect(p, &SpotifyPropertyPage::imageDidChange, f, &SpotifyKeyFace::setImage);
    connect(p, &SpotifyPropertyPage::imageOffDidChange, f, &SpotifyKeyFace::setOffImage);
    connect(p, &SpotifyPropertyPage::settingOpenLedSettingPage, f, &SpotifyKeyFace::settingOpenLedSettingPage);
    connect(f, &SpotifyKeyFace::connectStateChange, this, &SpotifyButtonPlugin::setIsConnectState);
    connect(f, &SpotifyKeyFace::callbackToSaveProfile, this, &SpotifyButtonPlugin::saveSpotifyProfile);
    connect(f, &SpotifyKeyFace::cantFindPlayerDevice, p, &SpotifyPropertyPage::setWarningZeroDevice);
    connect(this, &SpotifyButtonPlugin::imageDidClick, f, &SpotifyKeyFace::setImageClick);
    if (m_analytics) {
        f->SetDelegateGAPtr(m_analytics);
        p->SetDelegateGAPtr(m_analytics);
    }
    return true;
}

// Dispatches on the inner event's type. Key down and key up hand the face the pressed or released
// overlay style, and an app trigger runs the face's action, but all three only while usable. A
// settings delivery is applied in any state. The reply gains "success" only for key down and
// trigger.
void SpotifyButtonPlugin::eventReceived(const QJsonObject &event, QJsonObject &reply)
{
    qCDebug(lcSpotifyPlugin) << "eventReceived" << event;
    // Without an inner event object, or once a widget is gone, nothing is done and the reply stays
    // untouched.
    if (!event.contains(QStringLiteral("event")) || !m_face || !m_page)
        return;
    const QJsonObject inner = event.value(QStringLiteral("event")).toObject();
    const QString type = inner.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("qrv.kd.plugin.event.key.down")) {
        if (m_bUsable) {
            emit imageDidClick(SpotifyKeyFace::kClickStyle);
            reply.insert(QStringLiteral("success"), QStringLiteral("test to show key down success message"));
        }
    } else if (type == QLatin1String("qrv.kd.plugin.event.key.up")) {
        // Logged only for the class named PluginSpotifyNext; other members stay quiet here.
        if (metaObject()->className() == QByteArray("PluginSpotifyNext"))
            qCDebug(lcSpotifyPlugin) << (m_bUsable ? "[MSG][eventReceived][kKeyUpEvent] Yes connect."
                                                   : "[MSG][eventReceived][kKeyUpEvent] NOT connect!");
        if (m_bUsable)
            emit imageDidClick(SpotifyKeyFace::kReleaseStyle);
    } else if (type == QLatin1String("qrv.kd.plugin.event.did.receive.settings")) {
        const QJsonObject payload = inner.value(QStringLiteral("payload")).toObject();
        // A missing key keeps the current value, so a delivery holding only TitleTextOn changes
        // only the on title. The key names are the ones SpotifyKeyFace::saveProfile writes, not
        // the display object's.
        const auto take = [&payload](const char *key, QString &field) {
            if (payload.contains(QLatin1String(key)))
                field = payload.value(QLatin1String(key)).toString();
        };
        take("TitleTextOn", m_data.titleOn);
        take("TitleTextOff", m_data.titleOff);
        take("ImageOnFilename", m_data.ImageOnFilename);
        take("ImageOffFilename", m_data.ImageOffFilename);
        readDelivery(payload);
        // Set before showData so a member's showDisplay can tell this display from init's.
        m_showingStored = true;
        showData();
        // Only when the event really carried a payload object; an event without one is still
        // shown, with the current values kept.
        if (inner.contains(QStringLiteral("payload")))
            setCreateReport(false);
    } else if (type == QLatin1String("qrv.kd.plugin.event.app.triggered")) {
        if (m_bUsable) {
            triggered();
            reply.insert(QStringLiteral("success"), QStringLiteral("test to show key up success message"));
        }
    }
    qCDebug(lcSpotifyPlugin) << "eventReceived"
                             << "executed" << reply;
}

void SpotifyButtonPlugin::triggered()
{
    face()->exeAction();
}

// The first report always passes, since m_nState starts at -1. Usable means exactly the normal
// state. The page hears every change; the face, the sender wired in init, does not.
void SpotifyButtonPlugin::setIsConnectState(int state)
{
    if (state == m_nState)
        return;
    if (metaObject()->className() == QByteArray("PluginSpotifyNext"))
        qCDebug(lcSpotifyPlugin) << (state == STATE_SPOTIFY_NORMAL ? "[MSG][setIsConnectState] set TRUE"
                                                                   : "[MSG][setIsConnectState] set FALSE");
    m_nState = state;
    m_bUsable = state == STATE_SPOTIFY_NORMAL;
    if (m_page)
        page()->SpotifyStateChanged(state);
}

// Default path into the pattern's saveProfile; PluginSpotifyPlayPause overrides it to send its
// envelope itself.
void SpotifyButtonPlugin::saveSpotifyProfile(QJsonObject &settings)
{
    saveProfile(settings);
}
