/*
 * Implements one view of a streaming button, a key face or a settings page, told apart by the type
 * read from its button-info object. Requests go to the shared controller as JSON text: operation
 * requests in compact form, queries indented and only while sendGateOpen holds; settings changes
 * go up through eventSent. The light hub delegate drives the key's LED level, colour and flashing,
 * and its answers in rccResponse set the port and password on the controller and lock or unlock
 * the view. Record and Stream settings pages register in the family state and are wired to each
 * other's switch signals, so one page's switch change reaches every registered page.
 */
#include "plugins/streaming/StreamButtonView.h"
#include "platform/ImageFile.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/base/ScaleImageToFill.h"
#include "plugins/streaming/ControllerProtocol.h"

#include <QDebug>
#include <QJsonDocument>
#include <QLabel>
#include <QMovie>
#include <QTimer>

#include <utility>

using namespace ControllerProtocol;

namespace {
// Style that clears a label's border and background before an image is shown in it.
const char *const kClearLabel = "border:0px;background-color:#00000000;";
const float kBoxRatio = 1.3888888f; // a key's 150 x 108, a preview's 75 x 54
// Indexed by operation number; entry 0 is empty because sendObsButtonInfo refuses operations below
// 1.
const char *const kOperationMember[]
    = { "", "CreateWidgetButton", "RunWidgetButton", "UpdateWidgetButton", "DeleteWidgetButton", "ActiveSetup" };
} // namespace

// Both widgets start without a parent, at the page's 970 x 228 and a key's 150 x 108.
StreamButtonView::StreamButtonView(const StreamFamilyPolicy &policy, QObject *parent)
    : QObject(parent)
    , m_policy(policy)
    , m_deckWidget(new QWidget)
    , m_propertyWidget(new QWidget)
{
    m_propertyWidget->resize(970, 228);
    m_deckWidget->resize(150, 108);
}

StreamButtonView::~StreamButtonView()
{
    // Removed from the family registry first, so the registry holds no pointer to a destroyed
    // view.
    leaveRegistry();
    // The animation has no parent: a page's (its preview) would otherwise outlive it and go on
    // decoding frames. A face's was already handed to deleteLater by the family's view.
    delete m_movie;
    m_movie = nullptr;
    // The host reparents both; whatever their new parent already took is gone.
    delete m_deckWidget.data();
    delete m_propertyWidget.data();
}

// Missing members read as empty text and type 0.
void StreamButtonView::readIdentity(const QJsonObject &info)
{
    m_uuid = info.value("uuid").toString();
    m_widgetUuid = info.value("WidgetUuid").toString();
    m_sdkVersion = info.value("SDKVersion").toString();
    m_appVersion = info.value("AppVersion").toString();
    m_type = info.value("type").toInt(0);
}

// Returns false, sending nothing, for an operation below 1, for a Scene, Source or Audio button
// without payload, and for an update whose payload lacks what its type needs; otherwise true, even
// with no controller to send to. Unlike sendQuery it does not consult sendGateOpen.
bool StreamButtonView::sendObsButtonInfo(QWebSocket *socket, int operation, int type, const QString &uuid,
    const QString &widgetUuid, const QJsonObject *payload)
{
    Q_UNUSED(socket)
    if (operation < 1)
        return false;
    if ((type == ButtonScene || type == ButtonSource || type == ButtonAudio) && !payload)
        return false;
    QJsonObject request { { kUuid, uuid }, { kWidgetUuid, widgetUuid } };
    // Operations above ActiveSetup carry no operation member, only the ids and payload.
    if (operation <= ActiveSetup) {
        request.insert(QLatin1String(kOperationMember[operation]), type);
        // Set once a create request passes the checks, whether or not a controller is there to
        // send it.
        if (operation == CreateWidgetButton)
            m_created = true;
    }
    if (payload) {
        request.insert(kPayload, *payload);
        // Example: an Audio update needs only CollectionName, and with it empty the request is
        // dropped and false returned; Scene and Source types also need SceneName.
        if (operation == UpdateWidgetButton) {
            const QString collection = payload->value(kCollectionName).toString();
            const QString scene = payload->value(kSceneName).toString();
            switch (type) {
            case ButtonScene:
            case SetupScene:
            case ButtonSource:
            case SetupSource:
                if (collection.isEmpty() || scene.isEmpty())
                    return false;
                break;
            case ButtonAudio:
            case SetupAudio:
                if (collection.isEmpty())
                    return false;
                break;
            default:
                break;
            }
        }
    }
    if (m_controller)
        m_controller->SendRequest(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    return true;
}

bool StreamButtonView::sendGateOpen() const
{
    return m_controller && !m_connectionBroken && !m_authenticationFailed;
}

bool StreamButtonView::sendQuery(const QJsonObject &query)
{
    if (!sendGateOpen())
        return false;
    // Indented, unlike the compact operation requests.
    m_controller->SendRequest(QString::fromUtf8(QJsonDocument(query).toJson(QJsonDocument::Indented)));
    return true;
}

// The code must parse as a positive number, so "0" or "abc" are refused; a request that passes
// returns true even when the gate is closed and nothing is sent.
bool StreamButtonView::sendObsRequest(QWebSocket *socket, const QString &requestType, const QString &code)
{
    Q_UNUSED(socket)
    if (requestType.isEmpty() || code.toInt() < 1)
        return false;
    QJsonObject query { { kRequestType, requestType }, { kMessageId, code } };
    addQueryNames(requestType, query);
    sendQuery(query);
    return true;
}

// Builds the change message the plug-in's GetPluginObsSetupData reads, with the view's identity
// and the change code. A code the policy does not know still emits the message, just without event
// and fields.
void StreamButtonView::sendBackNewButtonSetting(int changedType)
{
    QJsonObject change { { "ID", m_uuid }, { "SDKVersion", m_sdkVersion }, { "AppVersion", m_appVersion },
        { "ChangedType", changedType } };
    if (m_policy.changeCarriesType)
        change.insert("Type", m_type);
    if (const StreamChangeKind *kind = m_policy.changeKind(changedType)) {
        change.insert("event", QLatin1String(kind->event));
        QJsonObject payload;
        for (const char *member : kind->members) {
            const QString name = QLatin1String(member);
            QJsonValue value;
            // LedUsing comes from the family's switch, Stream types reading switchStream and all
            // others switchRecord, not from the view's own value.
            if (name == QLatin1String("LedUsing") && m_policy.state)
                value = m_type == SetupStream || m_type == ButtonStream ? m_policy.state->switchStream
                                                                        : m_policy.state->switchRecord;
            else
                value = changeValue(name);
            // topLevel kinds put each member beside ChangedType; the others collect them in one
            // payload object.
            if (kind->topLevel)
                change.insert(name, value);
            else
                payload.insert(name, value);
        }
        if (!kind->topLevel)
            change.insert(kPayload, payload);
    }
    emit eventSent(change);
}

void StreamButtonView::lock()
{
    // lock does nothing when already locked, but unlock always tells the controller and sends
    // ActiveSetup with the setup payload again.
    if (m_locked)
        return;
    m_locked = true;
    if (m_controller)
        m_controller->setLock();
}

void StreamButtonView::unlock()
{
    m_locked = false;
    if (m_controller)
        m_controller->setUnlock();
    const QJsonObject payload = setupPayload();
    sendObsButtonInfo(nullptr, ActiveSetup, m_type, m_uuid, m_widgetUuid, &payload);
}

void StreamButtonView::setWebsocketPortNumber(int port)
{
    if (m_controller)
        m_controller->setWebsocketPortNumber(port);
}

void StreamButtonView::setWebsocketPassword(const QString &password)
{
    if (m_controller)
        m_controller->setWebsocketPassword(password);
}

// Registries ---------------------------------------------------------------------------

void StreamButtonView::UpdateConnect_Record(StreamButtonView *other)
{
    // This view listens to other's Record switch event; enterRegistry calls it in both directions.
    connect(other, &StreamButtonView::eventUpdateSwitch_Record, this, &StreamButtonView::onEventUpdateSwitch_Record);
}

void StreamButtonView::UpdateConnect_Stream(StreamButtonView *other)
{
    connect(other, &StreamButtonView::eventUpdateSwitch_Stream, this, &StreamButtonView::onEventUpdateSwitch_Stream);
}

void StreamButtonView::enterRegistry()
{
    StreamFamilyState *state = m_policy.state;
    // Only Record and Stream settings pages of a family with state take part.
    if (!state || (m_type != SetupRecord && m_type != SetupStream))
        return;
    const bool record = m_type == SetupRecord;
    QMap<StreamButtonView *, QString> &registry = record ? state->listRecord : state->listStream;
    registry.insert(this, m_uuid);
    // Every registered page, this one included, hears this page's switch signal and this page
    // hears theirs. Example: with A and B registered, C entering connects C to A, B and itself,
    // and A and B to C.
    for (StreamButtonView *page : registry.keys()) {
        if (record) {
            UpdateConnect_Record(page);
            if (page != this)
                page->UpdateConnect_Record(this);
        } else {
            UpdateConnect_Stream(page);
            if (page != this)
                page->UpdateConnect_Stream(this);
        }
    }
}

// Goes by the type read at init; other types were never registered.
void StreamButtonView::leaveRegistry()
{
    if (StreamFamilyState *state = m_policy.state) {
        if (m_type == SetupRecord)
            state->listRecord.remove(this);
        else if (m_type == SetupStream)
            state->listStream.remove(this);
    }
}

// Lights --------------------------------------------------------------------------------

void StreamButtonView::sendLevel(int level)
{
    // A frame sent before the hub accepted us is lost: it counts as not sent, so the
    // greeting's own update sends it again.
    if (!m_delegate.isConnected())
        return;
    m_lightFirstUpdate = false;
    // Remembered as sent, so updateLED sends again only on a change or when forced.
    m_lastLightState = m_lightState;
    m_delegate.updateFunctionKeyLedLevel(m_uuid, level);
}

void StreamButtonView::updateLED(bool force)
{
    // Pages have no key light.
    if (isPageType(m_type))
        return;
    // Sends on the first call, on a change of light state or when forced; state 1 sends 100, state
    // 2 only moves the bookkeeping, any other state sends 0. Example: 0 then 1 sends 100 once, and
    // a second call with 1 sends nothing.
    if (m_lightFirstUpdate || m_lightState != m_lastLightState || force) {
        if (m_lightState == 2) {
            // "Leave the level alone": only the bookkeeping moves.
            m_lightFirstUpdate = false;
            m_lastLightState = m_lightState;
        } else {
            sendLevel(m_lightState == 1 ? 100 : 0);
        }
    }
    // The colour update runs on every call: at once for a negative delay, otherwise after the
    // policy's delay, and not at all if the view is gone by then.
    if (m_policy.colourDelayMs < 0)
        onUpdateFunctionKeyLedLevel();
    else
        QTimer::singleShot(m_policy.colourDelayMs, this, &StreamButtonView::onUpdateFunctionKeyLedLevel);
    qDebug() << "[MSG-LED] updateLED()";
}

void StreamButtonView::onUpdateFunctionKeyLedLevel()
{
    m_delegate.updateFunctionKeyImageColor(m_uuid);
}

void StreamButtonView::updateLED_Flash()
{
    // Only a Record or Stream key whose family switch is on flashes.
    StreamFamilyState *state = m_policy.state;
    if (!state)
        return;
    QString function;
    if (m_type == ButtonRecord && state->switchRecord)
        function = QStringLiteral("RECORD");
    else if (m_type == ButtonStream && state->switchStream)
        function = QStringLiteral("STREAM");
    else
        return;
    const bool live = recordingOrStreaming();
    // Sent only on the first update or a change of recording or streaming state, and only while
    // the hub is connected; when it is not, the first-update flag stays set so a later call sends.
    if ((m_flashFirstUpdate || live != m_lastFlashState) && m_delegate.isConnected()) {
        m_flashFirstUpdate = false;
        m_lastFlashState = live;
        m_delegate.updateFunctionKeyLedAppControl(m_uuid, m_policy.lightAppName, function, live);
    }
}

void StreamButtonView::clearFlash()
{
    // Acts only on Record or Stream keys whose last flash sent was on; it sends off once and
    // records it.
    if ((m_type != ButtonRecord && m_type != ButtonStream) || m_flashFirstUpdate || !m_lastFlashState)
        return;
    if (!m_delegate.isConnected())
        return;
    m_lastFlashState = false;
    m_delegate.updateFunctionKeyLedAppControl(
        m_uuid, m_policy.lightAppName, m_type == ButtonRecord ? "RECORD" : "STREAM", false);
}

void StreamButtonView::onSwitchClick(int state)
{
    StreamFamilyState *family = m_policy.state;
    if (!family || (m_type != SetupRecord && m_type != SetupStream))
        return;
    // Only Qt::Checked counts as on; partially checked reads as off.
    const bool on = state == Qt::Checked;
    bool &value = m_type == SetupRecord ? family->switchRecord : family->switchStream;
    // An unchanged value returns before the analytics report and the signal, so a repeated click
    // reports nothing.
    if (value == on)
        return;
    value = on;
    if (m_analytics)
        m_analytics->updateTrackingData("SettingSurroundingLight", m_policy.analyticsAction,
            m_type == SetupRecord ? "Record" : "Stream", on ? 1 : 0);
    // The signal reaches every page enterRegistry connected, this one included.
    if (m_type == SetupRecord)
        emit eventUpdateSwitch_Record();
    else
        emit eventUpdateSwitch_Stream();
}

void StreamButtonView::onEventUpdateSwitch_Record()
{
    if (!m_policy.state)
        return;
    showSwitch(m_policy.state->switchRecord);
    // Each listening page sends the change with the Record switch code, which its plug-in applies
    // to its records if its kind has that code.
    sendBackNewButtonSetting(recordSwitchChange());
}

void StreamButtonView::onEventUpdateSwitch_Stream()
{
    if (!m_policy.state)
        return;
    showSwitch(m_policy.state->switchStream);
    sendBackNewButtonSetting(streamSwitchChange());
}

// Hub and controller --------------------------------------------------------------------

void StreamButtonView::rccResponse(const QJsonObject &frame)
{
    // Frames without a task member are ignored.
    if (!frame.contains("task"))
        return;
    const QString task = frame.value("task").toString();
    // On registration with the hub: subscribe to key slots, send the light as it stands, subscribe
    // Scene, Source and Audio keys to property display, and ask for the WebSocket settings.
    if (task == QLatin1String("remote.command.register.to.server")) {
        m_delegate.subscribeSubject("remote.subject.functionkey.slot");
        updateLED(false);
        if (m_type == ButtonScene || m_type == ButtonSource || m_type == ButtonAudio)
            m_delegate.subscribeSubject("remote.subject.property.display");
        m_delegate.subscribeSubject("remote.subject.obs.websockets.info");
        m_delegate.queryObsWebSocketsInfo();
    }
    // A slot query forces the light to be sent again.
    if (task == QLatin1String("remote.command.query.functionkey.slot"))
        updateLED(true);
    // Own id while locked unlocks; any other id, LEAVE_PROPERTY included, locks an unlocked view;
    // own id while unlocked changes nothing.
    if (task == QLatin1String("remote.command.query.property.display.item") && frame.contains("id")) {
        const QString id = frame.value("id").toString();
        if (id == m_uuid && m_locked) {
            qDebug() << "[MSG] OBS UNlock item!";
            unlock();
        } else if (id == QLatin1String("LEAVE_PROPERTY") || id != m_uuid) {
            if (!m_locked) {
                qDebug() << "[MSG] OBS LEAVE_PROPERTY...";
                lock();
            }
        }
    }
    if (task == QLatin1String("remote.command.update.obs.websockets.info")) {
        qDebug() << "[MSG][RCCResponse] get kUpdateObsWebSocketsInfo...";
        if (!frame.contains("params"))
            return;
        const QJsonObject params = frame.value("params").toObject();
        // std::exchange returns the old flag, so firstAnswer is true for the first such frame
        // only.
        const bool firstAnswer = !std::exchange(m_obsInfoReceived, true);
        // Absent: final, as every answer was before the keyring could answer late.
        bool passwordFinal = params.value("passwordFinal").toBool(true);
        QString password = params.value("password").toString();
        if (params.contains("port")) {
            const int port = params.value("port").toInt(0);
            // Settings count as stored only for a positive port; 0 or a missing value reads as
            // none.
            m_obsSettingsStored = port > 0;
            qDebug() << "[MSG][RCCResponse][kUpdateObsWebSocketsInfo] port=" << port;
            // A port of -1 or 0, or the same port, leaves the controller's port alone; e.g. 5000
            // after 4000 is passed on once.
            if (port != -1 && port != 0 && port != m_port) {
                qDebug() << "[MSG][RCCResponse] OBS old port number=" << m_port;
                m_port = port;
                if (m_controller) {
                    m_controller->setWebsocketPortNumber(port);
                    qDebug() << "[MSG][RCCResponse] OBS set new socket port number.";
                }
            }
            // No entry at all: no password was ever set, whatever stands in its place (the
            // store's text for a missing value) and whether the keyring has answered (it holds
            // no password of an entry that is not there). OBS Studio is met on its default
            // port all the same; a password it asks for is asked of the user, never guessed.
            if (!m_obsSettingsStored) {
                password.clear();
                passwordFinal = true;
            }
        }
        // Never the password itself in the log.
        qDebug() << "[MSG][RCCResponse][kUpdateObsWebSocketsInfo] password="
                 << (password.isEmpty() ? "<empty>" : "<set>") << (passwordFinal ? "final" : "not final");
        // The first answer is told even when empty: until it comes, a sign-in waits for it.
        if (firstAnswer || password != m_password || passwordFinal != m_passwordFinal) {
            m_password = password;
            m_passwordFinal = passwordFinal;
            if (m_controller) {
                m_controller->setWebsocketPassword(password, passwordFinal);
                qDebug() << "[MSG][RCCResponse] OBS set new Authentication password.";
            }
        }
        // Settings pages redraw their display with the new values.
        if (isPageType(m_type))
            updateSetupUiDisplay(false);
    }
}

// The stored flag closes sendGateOpen while the password is rejected; pages, and faces whose init
// completed, redraw.
void StreamButtonView::onObsAuthenticationStateChanged(bool failed)
{
    qDebug() << "[MSG][PluginObsStudio::onObsAuthenticationStateChanged] bIsFail=" << (failed ? "true" : "false");
    m_authenticationFailed = failed;
    if (isPageType(m_type) || m_initCompleted)
        updateSetupUiDisplay(false);
}

// Shows path in label: the still image is always set as the pixmap, and a gif also plays as an
// animation sized to fit box with its aspect ratio kept. movie is the caller's pointer: a previous
// animation is deleted when a new one replaces it, and stopped and deleted later when a still
// image follows.
void StreamButtonView::showLabelImage(QLabel *label, QString path, QSize box, QMovie *&movie)
{
    if (!label)
        return;
    // Backslash separators become slashes before reading and suffix matching.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    label->setStyleSheet(kClearLabel);
    label->setPixmap(QPixmap::fromImage(scaleImageToFill(ImageFile::read(path, box), box)));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : path.mid(dot + 1);
    // Only the lower-case suffix gif plays as an animation.
    if (suffix == QLatin1String("gif")) {
        QSize size = box;
        {
            // A throwaway movie read only for the first frame's size; it is destroyed at the end
            // of the block.
            QMovie probe;
            ImageFile::play(probe, path);
            probe.start();
            const QRect frame = probe.frameRect();
            probe.stop();
            // Wider than the box ratio shrinks the height, narrower shrinks the width. Example: a
            // 200 x 100 gif in a 150 x 108 box has ratio 2, so the height becomes 150 * 100 / 200
            // = 75, giving 150 x 75; an empty frame keeps the full box.
            if (frame.height() > 0 && frame.width() > 0) {
                const float ratio = float(frame.width()) / float(frame.height());
                if (ratio > kBoxRatio)
                    size.setHeight(int(float(box.width()) * float(frame.height()) / float(frame.width())));
                else if (ratio < kBoxRatio)
                    size.setWidth(int(float(box.height()) * float(frame.width()) / float(frame.height())));
            }
        }
        if (movie) {
            movie->stop();
            delete movie;
        }
        movie = new QMovie();
        ImageFile::play(*movie, path);
        movie->setScaledSize(size);
        label->setMovie(movie);
        movie->start();
    } else if (movie) {
        movie->stop();
        movie->deleteLater();
        movie = nullptr;
    }
}
