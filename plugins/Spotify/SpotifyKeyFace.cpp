/*
 * Implements the face of every Spotify key and decides whether the key can act. The constructor
 * stacks the on and off pictures, the on and off titles and a top overlay. It then connects to the
 * hub delegate, which carries the LED level, and to the Spotify delegate, whose greeting leads to
 * an authorisation query. Authorisation, playing and device pushes move m_state, m_bActiveDevice
 * and m_bNoDevices; isKeyUsable combines them, setHotkeyEnableState masks or clears the overlay,
 * and connectStateChange tells the plug-in. A repeating timer rechecks devices, with one asker and
 * one device count shared by all faces.
 */
#include "plugins/Spotify/SpotifyKeyFace.h"
#include "platform/ImageFile.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/Spotify/SpotifyResources.h"
#include "plugins/base/ScaleImageToFill.h"
#include "settings/CommonSettingController.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcSpotifyFace, "orvel.plugins.spotify")

const QString kGreeting = QStringLiteral("remote.command.register.to.server");
// Hub task for a function-key slot query, answered with the current LED level.
const QString kFunctionKeyNotice = QStringLiteral("remote.command.query.functionkey.slot");
const QString kFunctionKeySubject = QStringLiteral("remote.subject.functionkey.slot");
const QString kSpotifySubject = QStringLiteral("remote.subject.spotify");
// Task names of the Spotify server's pushes; OnDelegateSpotifyResponse dispatches on them.
const QString kAuthorisationPush = QStringLiteral("SpotifyQueryAuthorizationState");
const QString kPlayingPush = QStringLiteral("NotificationSpotifyCurrentlyPlaying");
const QString kDevicesPush = QStringLiteral("SpotifyQueryDevices");

// Exactly as the title labels carry it; the tabs and line breaks are part of it.
const QString kTitleStyle = QStringLiteral("QLabel{\t\n\tcolor: rgb(255,255,255);\n\tfont-size:26px;\n\tfont-weight:"
                                           "Regular;\n    alignment-vertical:AlingBottom;\n    horizontal:center;\n\t"
                                           "background-color:#00000000;\n}");

// Stops the movie and defers its delete, then nulls the caller's pointer through the reference, so
// a later call finds nothing to release.
void releaseMovie(QMovie *&movie)
{
    if (!movie)
        return;
    movie->stop();
    movie->deleteLater();
    movie = nullptr;
}
} // namespace

// Overlay styles: the click picture while pressed, transparent on release, the disable picture as
// the mask over an unusable key, and a borderless clear style. isClicked looks for the click
// picture's name in the overlay style.
const QString SpotifyKeyFace::kClickStyle
    = QStringLiteral("background-color:#00000000;background-image: url(:/images/mainpage_btn_click.png);");
const QString SpotifyKeyFace::kReleaseStyle = QStringLiteral("background-color:#00000000");
const QString SpotifyKeyFace::kMaskStyle
    = QStringLiteral("background-color:#00000000;background-image: url(:/images/mainpage_btn_disable.png);");
const QString SpotifyKeyFace::kClearStyle = QStringLiteral("border:0px;background-color:#00000000;");

SpotifyKeyFace::SpotifyKeyFace(const QString &objectName, const QString &defaultImage, QWidget *parent)
    : ButtonKeyFace(objectName, parent)
    , m_hubDelegate(std::make_unique<KdMixerPluginDelegate>())
    , m_spotifyDelegate(std::make_unique<DelegateSpotify>())
{
    initSpotifyResources();
    // Spotify frames go to OnDelegateSpotifyResponse and hub frames to response; both are
    // connected here, before connectToServer is called below.
    connect(m_spotifyDelegate.get(), &DelegateSpotify::response, this, &SpotifyKeyFace::OnDelegateSpotifyResponse);
    connect(m_hubDelegate.get(), &KdMixerPluginDelegate::response, this, &SpotifyKeyFace::response);

    // The form: the pattern's picture, title and overlay labels under the family's names, plus
    // the off pair, all on one transparent bar.
    setMinimumSize(75, 54);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(kFaceWidth, kFaceHeight);
    setWindowTitle(QStringLiteral("Form"));
    // Polished first: Qt re-reads a replaced style sheet only on a polished widget, and would
    // otherwise keep the pattern's unscoped frame on every child (framed titles, and a 4 px
    // progress bar whose 2 px border leaves its chunk no room).
    ensurePolished();
    setStyleSheet(
        QStringLiteral("QWidget#%1 { background-color: rgb(30, 30, 30); border-radius: 3px; }").arg(objectName));
    widgetPluginImageBar = new QWidget(this);
    widgetPluginImageBar->setObjectName(QStringLiteral("widgetPluginImageBar"));
    widgetPluginImageBar->setGeometry(0, 0, kFaceWidth, kFaceHeight);
    widgetPluginImageBar->setMinimumSize(75, 54);
    // Scoped to the bar: unscoped, the radius would reach the titles and frame them.
    widgetPluginImageBar->setStyleSheet(
        QStringLiteral("QWidget#widgetPluginImageBar {\nbackground-color:#00000000;\nborder-radius: 3px;\n}"));

    const QString defaultPicture
        = QStringLiteral("border:0px;background-color:#00000000;\nbackground-image: url(%1);").arg(defaultImage);
    imgPluginImage = lblImage;
    imgPluginImage->setObjectName(QStringLiteral("imgPluginImage"));
    imgPluginImageOff = new QLabel;
    imgPluginImageOff->setObjectName(QStringLiteral("imgPluginImageOff"));
    // Both pictures start with the default image as a CSS background, which UpdateLabelImage
    // clears once a real file is loaded.
    for (QLabel *picture : { imgPluginImage, imgPluginImageOff }) {
        picture->setParent(widgetPluginImageBar);
        picture->setGeometry(0, 0, kFaceWidth, kFaceHeight);
        picture->setMinimumSize(75, 54);
        picture->setScaledContents(false);
        picture->setStyleSheet(defaultPicture);
        picture->setAlignment(Qt::AlignCenter);
    }
    lblPluginImageText = lblTitle;
    lblPluginImageText->setObjectName(QStringLiteral("lblPluginImageText"));
    lblPluginImageTextOff = new QLabel;
    lblPluginImageTextOff->setObjectName(QStringLiteral("lblPluginImageTextOff"));
    QFont font(QStringLiteral("Arial"));
    font.setWeight(QFont::Normal);
    for (QLabel *title : { lblPluginImageText, lblPluginImageTextOff }) {
        title->setParent(widgetPluginImageBar);
        title->setGeometry(0, 72, kFaceWidth, 30);
        title->setMinimumSize(75, 18);
        title->setFont(font);
        title->setStyleSheet(kTitleStyle);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(false);
        title->setContextMenuPolicy(Qt::ActionsContextMenu);
        // Placeholder text translated in this class's context; showWidgetIconUi replaces it with
        // the real titles.
        title->setText(QCoreApplication::translate(metaObject()->className(), "lblPluginImageText"));
    }
    imgPluginImageClick = lblFgImage;
    imgPluginImageClick->setObjectName(QStringLiteral("imgPluginImageClick"));
    imgPluginImageClick->setParent(widgetPluginImageBar);
    imgPluginImageClick->setGeometry(0, 0, kFaceWidth, kFaceHeight);
    imgPluginImageClick->setMinimumSize(75, 54);
    // The overlay starts empty and transparent; setHotkeyEnableState later puts the mask or the
    // clear style on it.
    imgPluginImageClick->setPixmap(QPixmap());
    imgPluginImageClick->setStyleSheet(QStringLiteral("background-color:#00000000;"));
    // Bottom to top; the overlay covers pictures and titles.
    for (QWidget *layer : { static_cast<QWidget *>(imgPluginImage), static_cast<QWidget *>(imgPluginImageOff),
             static_cast<QWidget *>(lblPluginImageText), static_cast<QWidget *>(lblPluginImageTextOff),
             static_cast<QWidget *>(imgPluginImageClick) }) {
        layer->show();
        layer->raise();
    }

    m_hubDelegate->connectToServer();
    // Puts the face into its closed look, masked and showing the on pair, before the Spotify
    // server is asked anything. Its connectStateChange reaches no plug-in yet, since
    // SpotifyButtonPlugin::init wires that signal later.
    onClosed();
    m_spotifyDelegate->connectToServer();
    m_deviceCheckTimer.setObjectName(QStringLiteral("deviceCheckTimer"));
    // Repeating, but started only by startCheckOnEntry once the state becomes normal; each tick
    // runs reconnectSpotify_OauthPass.
    m_deviceCheckTimer.setSingleShot(false);
    connect(&m_deviceCheckTimer, &QTimer::timeout, this, &SpotifyKeyFace::reconnectSpotify_OauthPass);
}

SpotifyKeyFace::~SpotifyKeyFace()
{
    releaseMovie(m_onMovie);
    releaseMovie(m_offMovie);
    m_deviceCheckTimer.stop();
    // Only the face holding the asker role clears the shared flag, under the lock, so the next
    // tick of another face can take the role; while the flag stays set, no face asks for devices.
    if (m_bDeviceListAsker) {
        QMutexLocker lock(&g_lockGetDeviceList);
        g_bGetDeviceListDone = false;
    }
}

bool SpotifyKeyFace::isClicked() const
{
    // Pressed means the overlay style names the click picture, which among this file's styles only
    // kClickStyle does.
    return imgPluginImageClick->styleSheet().contains(QLatin1String("mainpage_btn_click.png"));
}

QString SpotifyKeyFace::overlayStyle() const
{
    return imgPluginImageClick->styleSheet();
}

// All three must hold: a player device was active in the latest playing push, at least one device
// is known, and the state is normal.
bool SpotifyKeyFace::isKeyUsable() const
{
    return m_bActiveDevice && !m_bNoDevices && m_state == STATE_SPOTIFY_NORMAL;
}

// Reads the stored account record: a non-empty "user id" counts as logged in, and premium is set
// only when "product" is exactly "premium". A null premium pointer skips that part.
bool SpotifyKeyFace::isSpotifyLogin(bool *premium)
{
    QJsonObject record;
    CommonSettingController::getInstance()->getSpotifyInfo(record);
    if (premium)
        *premium = record.value(QStringLiteral("product")).toString() == QLatin1String("premium");
    return !record.value(QStringLiteral("user id")).toString().isEmpty();
}

// With threshold 0, the box's own ratio decides. E.g. box 100x80 (ratio 1.25): a 200x100 frame
// (ratio 2) is wider, so its height becomes 100*100/200 = 50, giving 100x50; a 100x200 frame gets
// width 100*80/200 = 40, giving 40x80. A positive threshold replaces the box ratio only in the
// comparison.
QSize SpotifyKeyFace::fitAnimation(int w, int h, const QSize &box, float threshold)
{
    QSize size = box;
    if (w <= 0 || h <= 0)
        return size; // a frame without a size would divide by zero
    const float r = float(w) / float(h);
    const float boxRatio = threshold > 0 ? threshold : float(box.width()) / float(box.height());
    if (r > boxRatio)
        size.setHeight(int(float(box.width()) * float(h) / float(w)));
    else if (r < boxRatio)
        size.setWidth(int(float(w) * float(box.height()) / float(h)));
    return size; // equal ratios and frames without a size keep the box
}

// --- hub frames ---------------------------------------------------------------------------

void SpotifyKeyFace::response(const QJsonObject &frame)
{
    // Hub greeting: subscribes to the function-key subject and sends the LED level, 100 when
    // opened and 0 otherwise; a later slot query gets the same level again.
    const QString task = frame.value(QStringLiteral("task")).toString();
    if (task == kGreeting) {
        m_hubDelegate->subscribeSubject(kFunctionKeySubject);
        m_hubDelegate->updateFunctionKeyLedLevel(m_strUuid, m_bOpened ? 100 : 0);
    } else if (task == kFunctionKeyNotice) {
        m_hubDelegate->updateFunctionKeyLedLevel(m_strUuid, m_bOpened ? 100 : 0);
    }
}

// Dispatches Spotify frames on their task. A normal start runs greeting, then subscription and
// authorisation query, then the authorisation push, then playing and device pushes once the state
// is normal.
void SpotifyKeyFace::OnDelegateSpotifyResponse(const QJsonObject &frame)
{
    if (logsFrames())
        qCDebug(lcSpotifyFace).noquote() << "[MSG][OnDelegateSpotifyResponse]"
                                         << QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
    const QString task = frame.value(QStringLiteral("task")).toString();
    const bool success = frame.value(QStringLiteral("success")).toBool(false);
    if (task == kGreeting) {
        if (success) {
            m_spotifyDelegate->subscribeSubjects(QStringList { kSpotifySubject });
            m_spotifyDelegate->queryAuthorizationState();
        } else {
            enterClosedState(STATE_SPOTIFY_WO_LOGIN);
        }
    } else if (task == kAuthorisationPush) {
        // params true means authorised; what follows depends on the stored product. Premium opens
        // the key and starts the device check; anything else runs the refusal step and closes the
        // key as needing premium.
        if (frame.value(QStringLiteral("params")).toBool(false)) {
            bool premium = false;
            isSpotifyLogin(&premium);
            if (premium) {
                // An already normal key ignores a repeated authorisation push, so the timer is not
                // restarted.
                if (m_state != STATE_SPOTIFY_NORMAL) {
                    SpotifyStateChanged(STATE_SPOTIFY_NORMAL);
                    startCheckOnEntry();
                }
            } else {
                onRefusedByPush();
                enterClosedState(STATE_SPOTIFY_NEED_PREMIUM);
            }
        } else {
            // Not authorised: the refusal step runs before the state changes, then the key closes
            // as not logged in; enterClosedState ignores a state already held.
            onRefusedByPush();
            enterClosedState(STATE_SPOTIFY_WO_LOGIN);
        }
    } else if (task == kPlayingPush) {
        // Runs in every state; the rest of the push is parsed only when normal.
        onAnyPlayingPush();
        if (m_state != STATE_SPOTIFY_NORMAL)
            return;
        const QJsonObject params = frame.value(QStringLiteral("params")).toObject();
        onPlayingPush(params);
        // Active means params.device has an id; e.g. a push with a device object but no id counts
        // as no active device. The overlay is recomputed only when the flag changes.
        const bool active = params.value(QStringLiteral("device")).toObject().contains(QStringLiteral("id"));
        if (active != m_bActiveDevice) {
            m_bActiveDevice = active;
            setHotkeyEnableState();
        }
        qCDebug(lcSpotifyFace) << "[MSG][OnDelegateSpotifyResponse] Parsing song info...Completed.";
    } else if (task == kDevicesPush) {
        const QJsonArray devices = frame.value(QStringLiteral("params")).toArray();
        // The count is shared by every face; faces that are not the asker read it in
        // reconnectSpotify_OauthPass.
        g_nDeviceCount = devices.size();
        onDevicesPush(devices);
        updateNoDevices(devices.isEmpty());
    }
}

void SpotifyKeyFace::updateNoDevices(bool noDevices)
{
    m_bNoDevices = noDevices;
    // m_bLastNoDevices keeps the value last applied, so repeated equal reports neither redo the
    // mask nor re-emit the device warning.
    if (m_bNoDevices != m_bLastNoDevices) {
        m_bLastNoDevices = m_bNoDevices;
        setHotkeyEnableState();
    }
}

void SpotifyKeyFace::enterClosedState(int state)
{
    // A closed state already held is ignored; otherwise the state is stored first, so onClosed's
    // connectStateChange carries it.
    if (m_state == state)
        return;
    m_state = state;
    onClosed();
}

// One tick of the device check. Not logged in counts as no devices. Otherwise the first face to
// find the shared flag clear takes the asker role; the flag is tested again under the lock so only
// one face can take it. The asker queries devices on every tick, and its mask follows the devices
// push. Every other face uses the shared count, so a count of 0 masks it.
void SpotifyKeyFace::reconnectSpotify_OauthPass()
{
    onDeviceCheckStart();
    if (!isSpotifyLogin()) {
        updateNoDevices(true);
        return;
    }
    if (!g_bGetDeviceListDone) {
        QMutexLocker lock(&g_lockGetDeviceList);
        if (!g_bGetDeviceListDone) {
            g_bGetDeviceListDone = true;
            m_bDeviceListAsker = true;
        }
    }
    if (m_bDeviceListAsker) {
        m_spotifyDelegate->queryDevices();
        return;
    }
    updateNoDevices(g_nDeviceCount == 0);
    onDeviceCheck();
}

// --- state --------------------------------------------------------------------------------

void SpotifyKeyFace::SpotifyStateChanged(int state)
{
    // Repeated states are ignored. Normal opens the key: LED to 100, connectStateChange so the
    // plug-in becomes usable, then the on pair is shown and the overlay recomputed before
    // onOpened. Not logged in and needs premium close the key; any other value is only stored.
    if (state == m_state)
        return;
    m_state = state;
    if (state == STATE_SPOTIFY_NORMAL) {
        m_bOpened = true;
        m_hubDelegate->updateFunctionKeyLedLevel(m_strUuid, 100);
        emit connectStateChange(STATE_SPOTIFY_NORMAL);
        showPair();
        setHotkeyEnableState();
        onOpened();
    } else if (state == STATE_SPOTIFY_WO_LOGIN || state == STATE_SPOTIFY_NEED_PREMIUM) {
        onClosed();
    }
}

void SpotifyKeyFace::onClosed()
{
    // The LED is turned off only if it had been turned on, so a face that never opened sends no
    // level here.
    if (m_bOpened)
        m_hubDelegate->updateFunctionKeyLedLevel(m_strUuid, 0);
    m_bOpened = false;
    // Emits whatever state is current, so the plug-in drops usability unless that state is normal.
    emit connectStateChange(m_state);
    showPair();
    setHotkeyEnableState();
    onClosedHook();
}

void SpotifyKeyFace::showOnPair(bool on)
{
    // The on and off pairs are exclusive: only one picture and one title are visible at a time.
    imgPluginImage->setVisible(on);
    lblPluginImageText->setVisible(on);
    imgPluginImageOff->setVisible(!on);
    lblPluginImageTextOff->setVisible(!on);
}

void SpotifyKeyFace::showPair()
{
    showOnPair(true);
}

void SpotifyKeyFace::setHotkeyEnableState()
{
    // A usable key gets the clear overlay and withdraws the page's device warning. Otherwise the
    // mask goes on; the warning is raised only in the normal state, so a logged-out key is masked
    // without it.
    if (isKeyUsable()) {
        imgPluginImageClick->setStyleSheet(kClearStyle);
        emit cantFindPlayerDevice(false);
        return;
    }
    imgPluginImageClick->setStyleSheet(kMaskStyle);
    if (m_state == STATE_SPOTIFY_NORMAL)
        emit cantFindPlayerDevice(true);
}

void SpotifyKeyFace::setImageClick(const QString &styleSheet)
{
    // Press and release styles apply only while usable, so a press never replaces the mask.
    if (isKeyUsable())
        imgPluginImageClick->setStyleSheet(styleSheet);
}

void SpotifyKeyFace::exeAction()
{
    // Rechecks devices and m_bOpened, since the plug-in's usable flag follows the state alone;
    // e.g. a normal key with no active device still does nothing.
    if (m_bNoDevices || !m_bActiveDevice || !m_bOpened || m_state != STATE_SPOTIFY_NORMAL)
        return;
    sendAction();
    reportUsage();
}

void SpotifyKeyFace::startCheckOnEntry()
{
    // Starts only if not already running, so re-entering the normal state keeps the running
    // period.
    if (!m_deviceCheckTimer.isActive())
        m_deviceCheckTimer.start(checkPeriodMs());
}

void SpotifyKeyFace::sendUsage(uint value)
{
    // Without an analytics delegate nothing is tracked.
    if (m_analytics)
        m_analytics->updateTrackingData(
            QStringLiteral("ExecuteWidget"), QStringLiteral("PluginSpotify"), usageLabel(), value);
}

// --- settings -----------------------------------------------------------------------------

void SpotifyKeyFace::showWidgetIconUi(QJsonObject &settings)
{
    // Reads the display object's keys (titleOn, ImageOnFilename and so on), not the saved keys; a
    // missing key becomes an empty string.
    m_strUuid = settings.value(QStringLiteral("uuid")).toString();
    m_strTitleOn = settings.value(QStringLiteral("titleOn")).toString();
    m_strTitleOff = settings.value(QStringLiteral("titleOff")).toString();
    lblPluginImageText->setText(m_strTitleOn);
    lblPluginImageTextOff->setText(m_strTitleOff);
    m_onImagePath = settings.value(QStringLiteral("ImageOnFilename")).toString();
    // An empty or missing image path leaves the on picture as it was.
    UpdateLabelImage(imgPluginImage, m_onImagePath, m_onMovie);
    m_offImagePath = settings.value(QStringLiteral("ImageOffFilename")).toString();
    // Here only the off path is kept and the off label's background cleared; the picture itself is
    // loaded through setOffImage.
    imgPluginImageOff->setStyleSheet(kClearStyle);
    // Member extras are shown before the mask is recomputed.
    showExtraSettings(settings);
    setHotkeyEnableState();
    m_hubDelegate->updateFunctionKeyImageColor(m_strUuid);
    // LedSwitch falls back to false when the object has no such key.
    m_bLedSwitch = settings.value(QStringLiteral("LedSwitch")).toBool(false);
}

void SpotifyKeyFace::setTitle(const QString &title)
{
    m_strTitleOn = title;
    lblPluginImageText->setText(title);
    // Each edit saves the whole profile, not only the changed title.
    saveProfile();
}

void SpotifyKeyFace::setTitleOff(const QString &title)
{
    m_strTitleOff = title;
    lblPluginImageTextOff->setText(title);
    saveProfile();
}

void SpotifyKeyFace::setImage(const QString &path)
{
    m_onImagePath = path;
    // Saves only when the file could be loaded; a missing file changes the stored path but sends
    // no save.
    if (UpdateLabelImage(imgPluginImage, path, m_onMovie))
        saveProfile();
}

void SpotifyKeyFace::setOffImage(const QString &path)
{
    m_offImagePath = path;
    if (UpdateLabelImage(imgPluginImageOff, path, m_offMovie))
        saveProfile();
}

void SpotifyKeyFace::saveProfile()
{
    // The keys are the delivery keys that SpotifyButtonPlugin::eventReceived reads back.
    // writeExtraSettings adds the member's own keys before the signal carries the object to the
    // plug-in.
    QJsonObject settings { { QStringLiteral("TitleTextOn"), m_strTitleOn },
        { QStringLiteral("TitleTextOff"), m_strTitleOff }, { QStringLiteral("ImageOnFilename"), m_onImagePath },
        { QStringLiteral("ImageOffFilename"), m_offImagePath }, { QStringLiteral("LedSwitch"), m_bLedSwitch } };
    writeExtraSettings(settings);
    emit callbackToSaveProfile(settings);
}

void SpotifyKeyFace::settingOpenLedSettingPage()
{
    m_hubDelegate->updateSettingLoginPage();
}

bool SpotifyKeyFace::UpdateLabelImage(QLabel *label, const QString &path, QMovie *&current)
{
    // Returns false without touching the label or the current movie when the path is empty or no
    // file exists there.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    releaseMovie(current);
    // GIFs: a throwaway probe movie is started only to learn the frame size. A second movie is
    // then scaled to fit imageBox through fitAnimation and given to the label.
    if (QFileInfo(path).suffix() == QLatin1String("gif")) {
        QSize frame;
        {
            QMovie probe;
            ImageFile::play(probe, path);
            probe.start();
            frame = probe.frameRect().size();
            probe.stop();
        }
        current = new QMovie();
        ImageFile::play(*current, path);
        current->setScaledSize(fitAnimation(frame.width(), frame.height(), imageBox(), imageThreshold()));
        label->setMovie(current);
        current->start();
    } else {
        // Other images: the movie is detached and the picture is scaled to fill imageBox.
        label->setMovie(nullptr);
        label->setPixmap(QPixmap::fromImage(scaleImageToFill(ImageFile::read(path, imageBox()), imageBox())));
    }
    // Clears the default background image set in the constructor, so it does not show behind the
    // new picture.
    label->setStyleSheet(kClearStyle);
    // Only the on picture's path is recorded in m_imagePath.
    if (label == imgPluginImage)
        m_imagePath = path;
    return true;
}
