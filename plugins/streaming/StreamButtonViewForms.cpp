// The faces and settings pages of a streaming button view: what both families do alike with
// their settings, pictures, titles and selectors.
#include "plugins/streaming/StreamButtonView.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "platform/ProcessProbe.h"
#include "plugins/streaming/ControllerProtocol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

#include <utility>

using namespace ControllerProtocol;

namespace {
const char *const kClear = "border:0px;background-color:#00000000;";
const char *const kTitleNormal
    = "color: rgb(255,255,255);     font-size: 25px;     border:0px;     background-color:#00000000;";
const char *const kTitleDisabled
    = "color: rgb(102,102,102);     font-size: 25px;     border:0px;     background-color:#00000000;";
} // namespace

QString StreamButtonView::listsUnreadableText()
{
    return QCoreApplication::translate("StreamButtonView", "LAB_PLUGIN_LISTS_UNREADABLE");
}

// Running check and clock ---------------------------------------------------------------

bool ProcessRunningCheck::running(const QString &name, qint64 now, bool log)
{
    // A stored answer is reused while it is at most 3000 ms old. For example, with a scan at
    // 10000, a call at 13000 gets the cached answer and a call at 13001 scans again. The first
    // call always scans, because valid starts false.
    if (valid && now - lastCheckMs <= 3000) {
        if (log)
            qDebug() << "don't need check if OBS running!";
        return lastFindState;
    }
    if (log)
        qDebug() << "update new state!";
    valid = true;
    lastCheckMs = now;
    // Only a rescan asks the process probe. Every view holding this same check then sees the new
    // answer.
    lastFindState = ProcessProbe::instance()->isRunning(name);
    return lastFindState;
}

qint64 StreamButtonView::monotonicMs(const std::function<qint64()> &clock)
{
    // One function-static timer serves all callers and starts on first use. Its readings therefore
    // count from the first call, not from program start.
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    // A supplied clock replaces the timer's reading entirely, though the timer is still started.
    return clock ? clock() : monotonic.elapsed();
}

// Set-up ----------------------------------------------------------------------------------

void StreamButtonView::initView(const QJsonObject &info)
{
    // Both labels are used whatever the type, so a face and a page view alike must already have
    // them.
    m_faceImage->setText(QString());
    m_pageBase->setText(QString());
    // Identity comes first: m_type chooses every branch below, and readSettings picks the set by
    // it.
    readIdentity(info);

    if (isPageType(m_type)) {
        drawSetupUI(m_type);
        const SettingsSet &set = readSettings(info);
        // Stored names go into still-empty selectors before the page handlers are connected.
        showStoredNames();
        connectPageHandlers();
        // The edit field and preview open on the On title.
        m_editTitle->setText(set.title);
        m_previewTitle->setText(set.title);
        connectPageButtons();
        // Both the tab and its wider area switch sides on release. Pressing the side already shown
        // does nothing, because showSide returns early without force.
        connect(m_onTab, &QPushButton::released, this, qOverload<>(&StreamButtonView::onShowOnImage));
        connect(m_onTabArea, &QPushButton::released, this, qOverload<>(&StreamButtonView::onShowOnImage));
        connect(m_offTab, &QPushButton::released, this, qOverload<>(&StreamButtonView::onShowOffImage));
        connect(m_offTabArea, &QPushButton::released, this, qOverload<>(&StreamButtonView::onShowOffImage));
        if (m_type == SetupRecord || m_type == SetupStream) {
            // The box is connected before it is set from the family state. Checking it there emits
            // stateChanged and reaches onSwitchClick with the stored value.
            connect(m_switchLed, &QCheckBox::stateChanged, this, &StreamButtonView::onSwitchClick);
            enterRegistry();
            m_switchLed->setCheckable(true);
            // Without a family state object the switch keeps its unchecked default.
            if (const StreamFamilyState *state = m_policy.state)
                m_switchLed->setChecked(m_type == SetupRecord ? state->switchRecord : state->switchStream);
        }
        // A page uses the controller its face handed over through setController. Without one, the
        // page gets no replies and asks for no reconnect.
        if (m_controller) {
            connect(m_controller, &StreamButtonController::eventSentToSetup, this, &StreamButtonView::onMessage);
            m_controller->ReconnectToObs();
        }
    } else if (isFaceType(m_type)) {
        // A face makes its own controller through the family policy. When that yields nothing, the
        // face is still drawn but connects no replies.
        StreamButtonController *controller = m_policy.makeController(this, &info);
        m_controller = controller;
        if (controller)
            connect(
                controller, &StreamButtonController::eventInitCompleted, this, &StreamButtonView::onEventInitCompleted);
        // drawIconUI runs before readSettings and empties the title. The face then shows the Off
        // title until a state reply says otherwise.
        drawIconUI(m_type);
        const SettingsSet &set = readSettings(info);
        m_faceTitle->setText(set.titleOff);
        if (controller)
            connect(controller, &StreamButtonController::eventSentToIconButton, this, &StreamButtonView::onMessage);
    }
}

void StreamButtonView::showStoredNames()
{
    // After a restart, or while the peer is not running, the page still says what the key
    // does: each stored name stands alone in its selector until a list replaces it (and
    // confirms it, or marks it missing). The stored settings may come after the page is
    // made: a selector showing a stored name alone takes the newer one, never a list.
    constexpr int kStoredNameRole = Qt::UserRole + 7;
    // qBound keeps the index inside the eleven sets, 0 to 10.
    const SettingsSet &set = m_sets[qBound(0, m_type, 10)];
    const auto show = [this](QComboBox *combo, const QString &stored) {
        if (!combo)
            return;
        // The role marks an entry put there by this function. Exactly one marked entry means the
        // selector still shows a stored name alone and may take a newer one; any other content is
        // a list from the peer and is kept.
        const bool storedAlone = combo->count() == 1 && combo->itemData(0, kStoredNameRole).toBool();
        if (combo->count() > 0 && !storedAlone)
            return;
        // The blocker keeps clear, addItem and setCurrentIndex from emitting signals to the page's
        // connected handlers.
        const QSignalBlocker quiet(combo);
        combo->clear();
        // An empty stored name leaves the selector empty.
        if (stored.isEmpty())
            return;
        combo->addItem(shownName(stored));
        combo->setItemData(0, true, kStoredNameRole);
        combo->setCurrentIndex(0);
    };
    const int kind = kindOf(m_type);
    // Scene pages fill collection and scene, Source pages all three, and Audio pages collection
    // plus the audio name in the third selector. Record and Stream pages fill none.
    if (kind == 1 || kind == 4 || kind == 5)
        show(m_comboCollection, set.collection);
    if (kind == 1 || kind == 4)
        show(m_comboScene, set.scene);
    if (kind == 4)
        show(m_comboSource, set.source);
    if (kind == 5)
        show(m_comboSource, set.audio);
}

StreamButtonView::SettingsSet &StreamButtonView::readSettings(const QJsonObject &info)
{
    // Each type has its own set, so a face of type 2 and its page of type 7 keep separate values.
    // Members missing from info become empty strings.
    SettingsSet &set = m_sets[qBound(0, m_type, 10)];
    set.title = info.value("title").toString();
    set.titleOff = info.value("titleOff").toString();
    // A missing payload reads as an empty object, which empties every name the kind uses.
    readNames(set, info.value(kPayload).toObject());
    set.imageOn = info.value("ImageOnFilename").toString();
    set.imageOff = info.value("ImageOffFilename").toString();
    return set;
}

void StreamButtonView::readNames(SettingsSet &set, const QJsonObject &names) const
{
    // Only the names the kind uses are overwritten; the others keep their values. Record and
    // Stream sets never get names here.
    const int kind = kindOf(m_type);
    if (kind == 1 || kind == 4 || kind == 5)
        set.collection = names.value(kCollectionName).toString();
    if (kind == 1 || kind == 4)
        set.scene = names.value(kSceneName).toString();
    if (kind == 4)
        set.source = names.value(kSourceName).toString();
    if (kind == 5)
        set.audio = names.value(kAudioName).toString();
}

// Payloads and values ---------------------------------------------------------------------

QJsonObject StreamButtonView::kindPayload(int kind, const QString &audioMember) const
{
    // The names always come from the view's own set, whatever kind is passed.
    const SettingsSet &set = m_sets[qBound(0, m_type, 10)];
    switch (kind) {
    case 1:
        return { { kSceneInfoCollection, set.collection }, { kSceneInfoScene, set.scene } };
    case 4:
        return { { kSourceInfoCollection, set.collection }, { kSourceInfoScene, set.scene },
            { kSourceInfoSource, set.source } };
    case 5:
        // The audio member differs between callers: a face passes kAudioInfoSource, a page passes
        // its own literal member.
        return { { kAudioInfoCollection, set.collection }, { audioMember, set.audio } };
    default:
        // Record, Stream and any other kind give an empty payload.
        return {};
    }
}

QJsonObject StreamButtonView::facePayload() const
{
    return isFaceType(m_type) ? kindPayload(m_type, kAudioInfoSource) : QJsonObject();
}

QJsonObject StreamButtonView::setupPayload() const
{
    // Example: type 10 gives kind 5 and the payload {kAudioInfoCollection: collection,
    // AudioButtonInfo_AudioName: audio}. Faces get an empty object.
    return isPageType(m_type) ? kindPayload(kindOf(m_type), QStringLiteral("AudioButtonInfo_AudioName"))
                              : QJsonObject();
}

void StreamButtonView::addQueryNames(const QString &requestType, QJsonObject &query) const
{
    // A scene-list query carries a collection only from the Scene, Source or Audio page. Source
    // and audio list queries always read the Source or Audio page set, whatever the view's own
    // type.
    if (requestType == kGetSceneList) {
        if (m_type == SetupScene || m_type == SetupSource || m_type == SetupAudio)
            query.insert(kCollectionName, m_sets[m_type].collection);
    } else if (requestType == kGetSourceList) {
        query.insert(kCollectionName, m_sets[SetupSource].collection);
        query.insert(kSceneName, m_sets[SetupSource].scene);
    } else if (requestType == kGetAudioList) {
        query.insert(kCollectionName, m_sets[SetupAudio].collection);
    }
}

bool StreamButtonView::recordingOrStreaming() const
{
    // Only a Record or Stream face can report live. The flag is its set's state, written by
    // faceState and cleared by updateFaceDisplay while the face is unusable.
    return (m_type == ButtonRecord || m_type == ButtonStream) && m_sets[m_type].state;
}

void StreamButtonView::showSwitch(bool on)
{
    // Changing the check state emits stateChanged, which reaches onSwitchClick on pages where
    // initView connected it.
    if (m_switchLed)
        m_switchLed->setChecked(on);
}

QJsonValue StreamButtonView::changeValue(const QString &member) const
{
    // Members are matched by their message names.
    const SettingsSet &set = m_sets[qBound(0, m_type, 10)];
    // The image pair holds what the page last took on.
    const std::pair<const char *, const QString *> texts[] = { { "title", &set.title }, { "titleOff", &set.titleOff },
        { "CollectionName", &set.collection }, { "SceneName", &set.scene }, { "SourceName", &set.source },
        { "AudioName", &set.audio }, { "ImageOnFilename", &m_editImageOn }, { "ImageOffFilename", &m_editImageOff } };
    for (const auto &text : texts)
        if (member == QLatin1String(text.first))
            return *text.second;
    if (member == QLatin1String("State"))
        return set.state;
    if (member == QLatin1String("Enabled"))
        return set.enabled;
    // An unknown member yields an empty string.
    return QString();
}

QJsonObject StreamButtonView::pageNames() const
{
    const SettingsSet &set = m_sets[qBound(0, m_type, 10)];
    // The same names as kindPayload, but under plain name keys. Example: a Source page (type 9)
    // gives collection, scene and source.
    switch (kindOf(m_type)) {
    case 1:
        return { { kCollectionName, set.collection }, { kSceneName, set.scene } };
    case 4:
        return { { kCollectionName, set.collection }, { kSceneName, set.scene }, { kSourceName, set.source } };
    case 5:
        return { { kCollectionName, set.collection }, { kAudioName, set.audio } };
    default:
        return {};
    }
}

QJsonObject StreamButtonView::pageQuery() const
{
    // The page's names plus a request type and a fixed message id per kind.
    QJsonObject query = pageNames();
    switch (kindOf(m_type)) {
    case 1:
        query.insert(kRequestType, kGetScene2Lists);
        query.insert(kMessageId, "91");
        break;
    case 4:
        query.insert(kRequestType, kGetSource3Lists);
        query.insert(kMessageId, "92");
        break;
    case 5:
        query.insert(kRequestType, kGetAudio2Lists);
        query.insert(kMessageId, "93");
        break;
    default:
        // Record and Stream pages get an empty object rather than names without a request.
        return {};
    }
    return query;
}

void StreamButtonView::sendPageUpdate()
{
    const QJsonObject names = pageNames();
    // Reports the page's current names as an update for its type and both ids.
    sendObsButtonInfo(nullptr, UpdateWidgetButton, m_type, m_uuid, m_widgetUuid, &names);
}

// Saved copies of the names -------------------------------------------------------------

void StreamButtonView::backupNamesOf(int type)
{
    // A set's copy is only ever compared by its own page type, for the names its kind uses.
    SettingsSet &set = m_sets[qBound(0, type, 10)];
    // All four names are copied even where the kind uses fewer. The unused ones stay equal to
    // their copies, so they never count as a change.
    set.backupCollection = set.collection;
    set.backupScene = set.scene;
    set.backupSource = set.source;
    set.backupAudio = set.audio;
}

bool StreamButtonView::namesChangedOf(int type) const
{
    const SettingsSet &set = m_sets[qBound(0, type, 10)];
    // Any one of the four differing counts. Example: collection "A" with backup "A", then changed
    // to "B", gives true.
    return set.collection != set.backupCollection || set.scene != set.backupScene || set.source != set.backupSource
        || set.audio != set.backupAudio;
}

// These public pairs always address the Scene, Source or Audio page set by its type, whatever the
// view's own type.
void StreamButtonView::backupOldScceneCollectionData()
{
    backupNamesOf(SetupScene);
}

bool StreamButtonView::checkSceneNamesChanged() const
{
    return namesChangedOf(SetupScene);
}

void StreamButtonView::backupOldSourceNamesData()
{
    backupNamesOf(SetupSource);
}

bool StreamButtonView::checkSourceNamesChanged() const
{
    return namesChangedOf(SetupSource);
}

void StreamButtonView::backupOldAudioNamesData()
{
    backupNamesOf(SetupAudio);
}

bool StreamButtonView::checkAudioNamesChanged() const
{
    return namesChangedOf(SetupAudio);
}

void StreamButtonView::backupNames()
{
    // backupNames and namesChanged act only on the view's own selector page; on any other view,
    // namesChanged is false.
    if (m_type == SetupScene || m_type == SetupSource || m_type == SetupAudio)
        backupNamesOf(m_type);
}

bool StreamButtonView::namesChanged() const
{
    return (m_type == SetupScene || m_type == SetupSource || m_type == SetupAudio) && namesChangedOf(m_type);
}

// Faces -----------------------------------------------------------------------------------

void StreamButtonView::drawIconUI(int kind)
{
    // The table is rebuilt on every call. placeWidgets reparents and positions its widgets only
    // the first time and afterwards only raises them.
    m_table.clear();
    m_table.insert(m_faceImage, "base", 0, 0, 149, 107);
    m_table.insert(m_faceBk, "baseBk", 0, 0, 149, 107);
    m_table.insert(m_faceTitle, "labelTitle", 0, 71, 149, 100);
    // The back layer is reset to transparent, so the face starts in its normal look.
    m_faceBk->setStyleSheet(kClear);
    // The Off look is chosen by kind, bounded to 0 to 5.
    m_faceImage->setStyleSheet(faceOffLook(qBound(0, kind, 5)));
    m_faceImage->setAlignment(Qt::AlignCenter);
    m_faceTitle->setStyleSheet(kTitleNormal);
    m_faceTitle->setText(QString());
    m_faceTitle->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // Titles come from the profile: shown as text, never as markup that could load files.
    m_faceTitle->setTextFormat(Qt::PlainText);
    // Only the Scene page's set holds a picture on a face (the family's animated default).
    const QString pageOn = m_sets[qBound(0, kind + 5, 10)].imageOn;
    if (!pageOn.isEmpty())
        updateLabelImage(m_faceImage, pageOn);
}

void StreamButtonView::updateLabelImage(QLabel *label, QString path)
{
    // A page preview is fitted into 75x54 and a face into 150x108. Both share m_movie, so each
    // call releases the previous animation.
    showLabelImage(label, std::move(path), isPageType(m_type) ? QSize(75, 54) : QSize(150, 108), m_movie);
}

void StreamButtonView::applyFaceLook(bool disabled)
{
    // The disabled back look comes from the family policy; the normal one is transparent.
    m_faceBk->setStyleSheet(disabled ? m_policy.faceDisabledLook : kClear);
    m_faceTitle->setStyleSheet(disabled ? kTitleDisabled : kTitleNormal);
}

void StreamButtonView::buttonDisable(QJsonObject *info)
{
    // Only faces get the disabled look, but pages also get light state 3 and the light update.
    Q_UNUSED(info)
    if (isFaceType(m_type))
        applyFaceLook(true);
    m_lightState = 3;
    updateLED(false);
    // An unusable Record or Stream face no longer keeps the surround lights on.
    if (isFaceType(m_type))
        clearFlash();
}

void StreamButtonView::buttonNormal(QJsonObject *info)
{
    Q_UNUSED(info)
    if (faceBroken())
        return;
    // Scene, Record and Stream faces always return to the normal look; Source and Audio faces do
    // so only when enabled. A disabled Source face keeps its grey look but still gets light state
    // 1.
    if (m_type == ButtonScene || m_type == ButtonRecord || m_type == ButtonStream)
        applyFaceLook(false);
    else if ((m_type == ButtonSource || m_type == ButtonAudio) && m_sets[m_type].enabled)
        applyFaceLook(false);
    m_lightState = 1;
    updateLED(false);
}

void StreamButtonView::buttonClicked(QJsonObject &info)
{
    // A broken connection or a disabled Source or Audio face shows no press.
    Q_UNUSED(info)
    if (faceBroken())
        return;
    if ((m_type == ButtonSource || m_type == ButtonAudio) && !m_sets[m_type].enabled)
        return;
    // The pressed look stays until buttonRun resets the back layer to transparent.
    if (isFaceType(m_type))
        m_faceBk->setStyleSheet(m_policy.facePressedLook);
    updateLED(false);
}

void StreamButtonView::buttonRun(QJsonObject &info)
{
    // Only faces with a usable connection run.
    if (faceBroken() || !isFaceType(m_type))
        return;
    SettingsSet &set = m_sets[m_type];
    if ((m_type == ButtonSource || m_type == ButtonAudio) && !set.enabled)
        return;
    // A run may carry newer names. They are stored first, so the payload built below already uses
    // them.
    if (info.contains(kPayload))
        readNames(set, info.value(kPayload).toObject());
    m_faceBk->setStyleSheet(kClear);
    // Record and Stream run without a widget id or payload; the other faces send their names.
    if (m_type == ButtonRecord || m_type == ButtonStream) {
        sendObsButtonInfo(nullptr, RunWidgetButton, m_type, m_uuid, QString(), nullptr);
    } else {
        const QJsonObject payload = facePayload();
        sendObsButtonInfo(nullptr, RunWidgetButton, m_type, m_uuid, m_widgetUuid, &payload);
    }
    // Only Scene face runs are tracked, and only once an analytics pointer was set.
    if (m_type == ButtonScene && m_analytics)
        m_analytics->updateTrackingData("ExecuteWidget", m_policy.analyticsAction, "Scene", 0);
}

void StreamButtonView::GetCurrentObsState()
{
    // Only Record and Stream faces ask for their live state, both with id "71"; other types send
    // nothing.
    if (m_type == ButtonRecord)
        sendObsRequest(nullptr, kGetRecordButtonState, QStringLiteral("71"));
    else if (m_type == ButtonStream)
        sendObsRequest(nullptr, kGetStreamButtonState, QStringLiteral("71"));
}

void StreamButtonView::onOpened()
{
    // Announces the widget to the controller: Scene, Source and Audio faces with their names, the
    // others without a widget id.
    if (m_type == ButtonScene || m_type == ButtonSource || m_type == ButtonAudio) {
        const QJsonObject payload = facePayload();
        sendObsButtonInfo(nullptr, CreateWidgetButton, m_type, m_uuid, m_widgetUuid, &payload);
    } else {
        sendObsButtonInfo(nullptr, CreateWidgetButton, m_type, m_uuid, QString(), nullptr);
    }
    // The family's linkSetup then places or raises the widgets, and the page display is refreshed.
    linkSetup(nullptr, m_type);
    updateSetupUiDisplay(false);
}

void StreamButtonView::updateFaceDisplay(bool unusable)
{
    SettingsSet &set = m_sets[qBound(0, m_type, 10)];
    if (unusable) {
        // Going unusable saves state and enabled, clears both and shows the Off picture. The flag
        // is reset so that a later state reply can override the saved copy.
        m_stateReplySinceUnusable = false;
        m_savedState = set.state;
        m_savedEnabled = set.enabled;
        set.state = false;
        set.enabled = false;
        updateLabelImage(m_faceImage, set.imageOff);
        buttonDisable(nullptr);
        return;
    }
    // A state reply after the outage is newer than the copy saved when it began.
    if (!m_stateReplySinceUnusable) {
        // Example: a Source face enabled when the outage began has enabled=true saved. With no
        // reply since, it returns to true and goes normal; if faceState reported false meanwhile,
        // false stays and the face is disabled.
        set.state = m_savedState;
        // Only Source and Audio faces take back enabled; the others' enabled stays false.
        if (m_type == ButtonSource || m_type == ButtonAudio)
            set.enabled = m_savedEnabled;
    }
    if (m_type == ButtonScene) {
        updateLabelImage(m_faceImage, set.state ? set.imageOn : set.imageOff);
        m_faceTitle->setText(set.state ? set.title : set.titleOff);
        buttonNormal(nullptr);
    } else if (m_type == ButtonRecord || m_type == ButtonStream) {
        // Record and Stream faces do not redraw here. They ask for their live state again, and the
        // reply redraws them.
        buttonNormal(nullptr);
        GetCurrentObsState();
    } else {
        updateLabelImage(m_faceImage, set.state ? set.imageOn : set.imageOff);
        if (set.enabled)
            buttonNormal(nullptr);
        else
            buttonDisable(nullptr);
    }
}

void StreamButtonView::enableSelectors(bool on)
{
    // Only the Scene, Source and Audio pages touch selectors. All three selectors must exist on
    // these pages, including the Scene page.
    if (m_type != SetupScene && m_type != SetupSource && m_type != SetupAudio)
        return;
    m_comboCollection->setEnabled(on);
    m_comboScene->setEnabled(on);
    m_comboSource->setEnabled(on);
}

void StreamButtonView::faceState(const QJsonObject &reply, const QString &kind)
{
    // Maps the reply's kind to the one face type that may take it; any unmatched kind maps to
    // Audio. A reply for another type is ignored.
    const int expected = kind == kButtonSceneState ? ButtonScene
        : kind == kButtonRecordState               ? ButtonRecord
        : kind == kButtonStreamState               ? ButtonStream
        : kind == kButtonSourceState               ? ButtonSource
                                                   : ButtonAudio;
    if (m_type != expected)
        return;
    // Indexed by the face type 1 to 5; entry 0 is never read.
    static const char *const kMember[]
        = { "", "SceneButtonState", "RecordButtonState", "StreamButtonState", "SourceButtonState", "AudioButtonState" };
    SettingsSet &set = m_sets[m_type];
    // A missing member reads as false, so the face shows its Off side.
    set.state = reply.value(QLatin1String(kMember[m_type])).toBool();
    // Marks this reply as newer than the copy updateFaceDisplay saved.
    m_stateReplySinceUnusable = true;
    const bool withEnabled = m_type == ButtonSource || m_type == ButtonAudio;
    if (withEnabled)
        set.enabled = reply.value(kEnabled).toBool();
    updateLabelImage(m_faceImage, set.state ? set.imageOn : set.imageOff);
    m_faceTitle->setText(set.state ? set.title : set.titleOff);
    // Only Source and Audio looks follow enabled here; the other faces keep their look.
    if (withEnabled) {
        if (set.enabled)
            buttonNormal(nullptr);
        else
            buttonDisable(nullptr);
    }
    if (m_type == ButtonRecord || m_type == ButtonStream)
        liveChanged(set.state);
    updateLED(false);
    // Record and Stream faces update the surround lights after the key light, from
    // recordingOrStreaming.
    if (m_type == ButtonRecord || m_type == ButtonStream)
        updateLED_Flash();
}

// Pages -----------------------------------------------------------------------------------

void StreamButtonView::makePictureBlock(QWidget *page)
{
    // Each widget is created hidden under its form name and is shown only when placeWidgets places
    // it.
    m_imageBar = hiddenChild<QLabel>(page, "labelImageBar");
    m_imageBarCaption = hiddenChild<QLabel>(page, "labelBtnImageBarLabelScene");
    m_imageBarSize = hiddenChild<QLabel>(page, "labelBtnImageBarSizeScene");
    m_preview = hiddenChild<QLabel>(page, "labelBtnImageScene");
    m_previewTitle = hiddenChild<QLabel>(page, "labelBtnTitleScene");
    m_editImage = hiddenChild<QPushButton>(page, "pushBtnEditScene");
    m_onTab = hiddenChild<QPushButton>(page, "pushBtnSetOnImageScene");
    m_onTabArea = hiddenChild<QPushButton>(page, "pushBtnSetOnImageBaseScene");
    m_offTab = hiddenChild<QPushButton>(page, "pushBtnSetOffImageScene");
    m_offTabArea = hiddenChild<QPushButton>(page, "pushBtnSetOffImageBaseScene");
}

bool StreamButtonView::placeWidgets(QWidget *target, bool raiseEach)
{
    // Once placed, or with an empty table, widgets are only raised in table order, leaving the
    // last entry on top, and the result is false.
    if (m_table.isEmpty() || m_placed) {
        for (const PlacementTable::Entry &entry : m_table.entries())
            if (entry.widget)
                entry.widget->raise();
        return false;
    }
    // The first placement reparents each widget to target, applies its rect and shows it; null
    // entries are skipped.
    m_placed = true;
    for (const PlacementTable::Entry &entry : m_table.entries()) {
        if (!entry.widget)
            continue;
        entry.widget->setParent(target);
        entry.widget->setGeometry(entry.placement.rect);
        entry.widget->show();
        // With raiseEach, table order becomes stacking order.
        if (raiseEach)
            entry.widget->raise();
    }
    return true;
}

void StreamButtonView::buildSwitchRow(int kind, QPushButton *button)
{
    // kind is compared with the Record and Stream page types (7 and 8). Any other value, or a
    // second call, does nothing.
    if ((kind != SetupRecord && kind != SetupStream) || m_switchRowBuilt)
        return;
    m_switchRowBuilt = true;
    // The family's button gets a minimum size of 22x22 before joining the row.
    button->setMinimumSize(22, 22);
    m_switchLayout->addWidget(m_switchCaption);
    m_switchLayout->addWidget(button);
    m_switchLayout->addItem(m_spacer);
    m_switchWindow->setLayout(m_switchLayout);
    m_switchLed->show();
    m_switchCaption->show();
    button->show();
    m_switchWindow->show();
}

void StreamButtonView::showSide(bool on, bool force)
{
    // The same side without force does nothing. takePagePictures passes force so the side is
    // redrawn anyway.
    if (m_onImage == on && !force)
        return;
    // The chosen tab first, then the other.
    (on ? m_onTab : m_offTab)->setStyleSheet(tabLook(true));
    (on ? m_offTab : m_onTab)->setStyleSheet(tabLook(false));
    m_onImage = on;
    // Faces stop after the tab styles; only pages refresh the preview and titles.
    if (!isPageType(m_type))
        return;
    const SettingsSet &set = m_sets[m_type];
    updateLabelImage(m_preview, on ? set.imageOn : set.imageOff);
    const QString &title = on ? set.title : set.titleOff;
    m_editTitle->setText(title);
    m_previewTitle->setText(title);
}

void StreamButtonView::onTitleEdited(const QString &text)
{
    // Indexed by kind: Scene page 1, Record 7, Stream 11, Source 15, Audio 22; entry 0 is never
    // read for a page.
    static const int kTitleChange[] = { 0, 1, 7, 11, 15, 22 };
    if (!isPageType(m_type))
        return;
    SettingsSet &set = m_sets[m_type];
    (m_onImage ? set.title : set.titleOff) = text;
    // The message reads current values through changeValue, so the set is written first.
    sendBackNewButtonSetting(kTitleChange[kindOf(m_type)]);
    m_previewTitle->setText(text);
}

// Updates from the plug-in ------------------------------------------------------------------

void StreamButtonView::takePageTitles(const QString &title, const QString &titleOff)
{
    SettingsSet &set = m_sets[qBound(0, m_type, 10)];
    // An equal pair rewrites nothing.
    if (title == set.title && titleOff == set.titleOff)
        return;
    set.title = title;
    set.titleOff = titleOff;
    // The field and preview show the title of the side currently shown.
    m_editTitle->setText(m_onImage ? title : titleOff);
    m_previewTitle->setText(m_onImage ? title : titleOff);
}

void StreamButtonView::takePagePictures(const QString &imageOn, const QString &imageOff)
{
    SettingsSet &set = m_sets[qBound(0, m_type, 10)];
    // Each changed picture updates both the set and the edited pair that changeValue reports.
    if (imageOn != set.imageOn) {
        set.imageOn = imageOn;
        m_editImageOn = imageOn;
    }
    if (imageOff != set.imageOff) {
        set.imageOff = imageOff;
        m_editImageOff = imageOff;
    }
    // The current side is always redrawn with force, even when nothing changed.
    if (m_onImage)
        onShowOnImage(true);
    else
        onShowOffImage(true);
}

void StreamButtonView::buttonUpdate(QJsonObject &info)
{
    // An update for another type is ignored; a missing type reads as 0. A view still of type 0
    // ignores every update.
    if (info.value("type").toInt(0) != m_type || m_type == 0)
        return;
    const QString title = info.value("title").toString();
    const QString titleOff = info.value("titleOff").toString();
    const QJsonObject names = info.value(kPayload).toObject();
    const QString imageOn = info.value("ImageOnFilename").toString();
    const QString imageOff = info.value("ImageOffFilename").toString();
    SettingsSet &set = m_sets[qBound(0, m_type, 10)];
    const int kind = kindOf(m_type);

    if (isFaceType(m_type)) {
        // On a face, a new title pair rewrites the shown title according to state and calls
        // linkSetup again, which after the first placement only raises.
        if (title != set.title || titleOff != set.titleOff) {
            set.title = title;
            set.titleOff = titleOff;
            m_faceTitle->setText(set.state ? title : titleOff);
            linkSetup(nullptr, m_type);
        }
        // A face stores new names silently and sends nothing.
        readNames(set, names);
        // A new picture is stored always, but drawn only when it belongs to the side shown.
        if (imageOn != set.imageOn) {
            set.imageOn = imageOn;
            if (set.state)
                updateLabelImage(m_faceImage, imageOn);
        }
        if (imageOff != set.imageOff) {
            set.imageOff = imageOff;
            if (!set.state)
                updateLabelImage(m_faceImage, imageOff);
        }
        return;
    }
    if (!isPageType(m_type))
        return;
    takePageTitles(title, titleOff);
    if (kind == 1 || kind == 4 || kind == 5) {
        // The backup is taken before reading, so namesChanged compares old with new. Example:
        // scene "Main" becomes "Intro", so an update with the new names goes out, then the kind's
        // list query with id "91".
        backupNames();
        readNames(set, names);
        // Only selectors still holding a stored name alone take the new names.
        showStoredNames();
        if (namesChanged()) {
            sendPageUpdate();
            sendQuery(pageQuery());
        }
    }
    takePagePictures(imageOn, imageOff);
    if (m_type == SetupRecord || m_type == SetupStream) {
        // LedUsing is read from the payload; when absent it is false.
        const bool led = names.value("LedUsing").toBool(false);
        // The switch first: the box's own handler then finds nothing to do.
        if (StreamFamilyState *state = m_policy.state)
            (m_type == SetupRecord ? state->switchRecord : state->switchStream) = led;
        ledUsingUpdated(led);
    }
}

void StreamButtonView::buttonUpdate_Rename(QJsonObject &info)
{
    // Renames apply only to a page of the matching type.
    if (info.value("type").toInt(0) != m_type || !isPageType(m_type))
        return;
    const QString title = info.value("title").toString();
    const QString titleOff = info.value("titleOff").toString();
    SettingsSet &set = m_sets[m_type];
    takePageTitles(title, titleOff);
    const int kind = kindOf(m_type);
    const QJsonObject names = info.value(kPayload).toObject();
    // The guard is per selector, so only that selector's handler is muted, and only for this one
    // selection.
    auto select = [this](QComboBox *combo, Guard guard, const QString &name) {
        m_guard[guard] = true;
        setComboboxNewIndexByName(combo, name);
        m_guard[guard] = false;
    };
    if (kind == 1 || kind == 4 || kind == 5) {
        const QString collection = names.value(kCollectionName).toString();
        // A new collection is stored first, then handed to the family hook; the collection
        // selector is not set here.
        if (collection != set.collection) {
            set.collection = collection;
            collectionRenamed(kind, collection);
        }
        if (kind == 1 || kind == 4) {
            const QString scene = names.value(kSceneName).toString();
            if (scene != set.scene) {
                set.scene = scene;
                select(m_comboScene, GuardScene, scene);
            }
        }
        if (kind == 4) {
            const QString source = names.value(kSourceName).toString();
            if (source != set.source) {
                set.source = source;
                select(m_comboSource, GuardSource, source);
            }
        }
        if (kind == 5) {
            const QString audio = names.value(kAudioName).toString();
            if (audio != set.audio) {
                set.audio = audio;
                // The Audio page keeps its audio name in the third selector, muted by its own
                // guard.
                select(m_comboSource, GuardAudio, audio);
            }
        }
    }
    const QString imageOn = info.value("ImageOnFilename").toString();
    const QString imageOff = info.value("ImageOffFilename").toString();
    // Pictures are taken on and renameShown runs for every page kind, Record and Stream included.
    takePagePictures(imageOn, imageOff);
    renameShown(kind);
}
