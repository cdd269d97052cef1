/*
 * Implements the view shared by every OBS Studio button face and settings page, and the family
 * policy that creates it. obsFamily builds, once, the policy that the five button classes pass to
 * StreamButtonPlugin, with factories for COBSController and PluginObsStudio and the family's
 * change kinds. A view builds hidden face and page widgets when constructed, connects its delegate
 * and controller in init, places widgets and sends the page's first query in linkSetup, then
 * handles controller JSON in onMessage. Replies refill the combo boxes through fillList while
 * m_guard entries mute the combo handlers, and updatePropertyMessageData shows the page's numbered
 * message.
 */
#include "plugins/OBS/PluginObsStudio.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/OBS/COBSController.h"
#include "plugins/OBS/CustomLabel.h"
#include "plugins/base/ButtonResources.h"
#include "plugins/base/ScaleImageToFill.h"
#include "plugins/streaming/ControllerProtocol.h"
#include "profiles/QrvMixerHelper.h"
#include "ui/DialogIconBuilder.h"
#include "ui/ModalRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMovie>
#include <QPushButton>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>

using namespace ControllerProtocol;

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
static void initObsImages()
{
    // Registers the compiled obsImages resource so the :/images paths used in this file resolve;
    // the constructor runs it once per process.
    Q_INIT_RESOURCE(obsImages);
}

namespace QrvPluginObsStudio {

// One state object for the whole OBS family, created on first call. obsFamily stores its address
// in the policy, so whatever reads the policy's state sees this same object.
StreamFamilyState &obsFamilyState()
{
    static StreamFamilyState state;
    return state;
}

// Builds the policy once, on first call, and returns the same object afterwards; a function-local
// static is initialised exactly once, even with concurrent callers. changeKinds starts from the
// shared settings kinds and adds the OBS button states 28 to 32 and the renames. The rename
// numbers 34, 36, 37 and 39 are the ones onMessage sends when OBS Studio reports a renamed scene
// or source.
StreamFamilyPolicy &obsFamily()
{
    static StreamFamilyPolicy policy = [] {
        StreamFamilyPolicy p;
        p.translationContext = "QrvPluginObsStudio::PluginObsStudio";
        p.analyticsAction = QStringLiteral("PluginObs");
        p.lightAppName = QStringLiteral("OBS");
        p.colourDelayMs = 200;
        p.state = &obsFamilyState();
        // The controller is created with the given QObject parent, so Qt deletes it with that
        // parent unless it is deleted earlier.
        p.makeController = [](QObject *parent, const QJsonObject *info) -> StreamButtonController * {
            return new COBSController(parent, info);
        };
        // Views are created without a parent; each OBS button class passes this factory to
        // StreamButtonPlugin next to the policy.
        p.makeView = []() -> StreamButtonView * { return new PluginObsStudio; };
        p.facePressedLook = "background-color:#00000000;background-image: url(:/images/mainpage_btn_click.png);";
        p.faceDisabledLook = "background-color:#00000000;background-image: url(:/images/mainpage_btn_disable.png);";
        p.changeKinds = StreamFamilyPolicy::settingsChangeKinds();
        p.changeKinds += {
            { 28, "State_Button_Scene", false, { "State" } },
            { 29, "State_Button_Record", false, { "State" } },
            { 30, "State_Button_Stream", false, { "State" } },
            { 31, "State_Button_Source", false, { "State", "Enabled" } },
            { 32, "State_Button_Audio", false, { "State", "Enabled" } },
            { 34, "RENAME_SCENE_SCENE", false, { "SceneName" } },
            { 36, "RENAME_SOURCE_SOURCE", false, { "SourceName" } },
            { 37, "RENAME_SOURCE_SCENE", false, { "SceneName" } },
            { 39, "RENAME_AUDIO_SOURCE", false, { "AudioName" } },
        };
        return p;
    }();
    return policy;
}

namespace {
const char *const kClear = "border:0px;background-color:#00000000;";
// Indexed by kind. Entries 1 to 5 are the image names of the scene, record, stream, source and
// mixer buttons, matching their faceType values; for example, faceOffLook(4) names
// mainpage_btn_obs_source_off.png.
const char *const kFaceImageName[] = { "", "scenes", "record", "stream", "source", "mixer" };
// The page's tutorial link for setting up OBS Studio's WebSocket server.
const char *const kTutorialUrl = "https://github.com/obsproject/obs-websocket";

const char *const kCaptionStyle = "color: rgb(161,161,161); font-weight: bold; font-size: 12px; "
                                  "background-color:#00000000; border:0px;";
const char *const kMessageStyle = "color: rgb(161,161,161); font-size: 10px; background-color:#00000000; border:0px;";
const char *const kTooltip = "QToolTip{color: rgb(161,161,161); background-color: rgb(30,30,30); font-size: 12px; "
                             "border:0px;}";
const char *const kTabSelected
    = "QPushButton{image: url(:/images/component_btn_page_selected.png); background-color:#00000000; border:0px;}"
      "QPushButton:hover{image: url(:/images/component_btn_page_selected_c.png);}"
      "QPushButton:pressed{image: url(:/images/component_btn_page_selected_c.png);}";
const char *const kTabUnselected
    = "QPushButton{image: url(:/images/component_btn_page_unselected.png); background-color:#00000000; border:0px;}"
      "QPushButton:hover{image: url(:/images/component_btn_page_unselected_c.png);}"
      "QPushButton:pressed{image: url(:/images/component_btn_page_unselected_c.png);}";

// One "Windows" style for every combo box of the family, owned by the application.
QStyle *windowsComboStyle()
{
    // QPointer becomes null if the style is destroyed, so the next call creates a new style
    // instead of returning a dangling pointer. Parented to the application, the style outlives
    // every combo box that uses it and is freed with the application; if no application exists
    // yet, it stays unparented.
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Windows"));
        if (style && QCoreApplication::instance())
            style->setParent(QCoreApplication::instance());
    }
    return style;
}

// Builds a push-button sheet from one image base name: the _n, _m and _c images for normal, hover
// and pressed, plus _d for disabled when asked, then the tooltip rule. For example,
// component_btn_goto_block_b gives url(:/images/component_btn_goto_block_b_m.png) on hover.
QString buttonLook(const QString &image, bool withDisabled)
{
    QString sheet = QStringLiteral("QPushButton{background-image: url(:/images/%1_n.png); background-color:#00000000; "
                                   "border:0px;}QPushButton:hover{background-image: url(:/images/%1_m.png);}"
                                   "QPushButton:pressed{background-image: url(:/images/%1_c.png);}")
                        .arg(image);
    if (withDisabled)
        sheet += QStringLiteral("QPushButton:disabled{background-image: url(:/images/%1_d.png);}").arg(image);
    return sheet + QLatin1String(kTooltip);
}
} // namespace

PluginObsStudio::PluginObsStudio(QObject *parent)
    : StreamButtonView(obsFamily(), parent)
{
    initButtonResources();
    // The static bool makes initObsImages run once per process however many views are built, while
    // initButtonResources is called on every construction.
    static const bool imagesReady = (initObsImages(), true);
    Q_UNUSED(imagesReady)
    m_sets[6].imageOn = QStringLiteral(":/images/mainpage_btn_obs_scenes_on.gif");
    m_sets[6].imageOff = QStringLiteral(":/images/mainpage_btn_obs_scenes_off.png");
    // The spacer has no owner yet; the destructor deletes it, except on a page whose switch row
    // was built.
    m_spacer = new QSpacerItem(372, 22, QSizePolicy::Expanding, QSizePolicy::Minimum);

    // Face widgets.
    m_faceImage = hiddenChild<QLabel>(m_deckWidget, "base");
    m_faceBk = hiddenChild<QLabel>(m_deckWidget, "baseBk");
    m_faceTitle = hiddenChild<QLabel>(m_deckWidget, "labelTitle");

    // Page widgets; the drawing places and shows what its kind uses.
    QWidget *page = m_propertyWidget;
    m_pageBase = hiddenChild<QLabel>(page, "base");
    makePictureBlock(page);
    m_titleCaption = hiddenChild<QLabel>(page, "labelTitle");
    m_editTitle = hiddenChild<QLineEdit>(page, "EditTitle");
    m_collectionCaption = hiddenChild<QLabel>(page, "labelCollection");
    m_comboCollection = hiddenChild<QComboBox>(page, "ComboCollection");
    m_sceneCaption = hiddenChild<QLabel>(page, "labelScene");
    m_comboScene = hiddenChild<QComboBox>(page, "ComboScene");
    m_sourceCaption = hiddenChild<QLabel>(page, "labelSource");
    m_comboSource = hiddenChild<QComboBox>(page, "ComboSource");
    m_message = hiddenChild<QLabel>(page, "labelMessage");
    // m_link takes the same object name as m_message and, in drawSetupUI, the same place.
    // m_message shows plain text and m_link the rich-text tutorial link, and each message sets the
    // other's text to empty.
    m_link = hiddenChild<CustomLabel>(page, "labelMessage");
    m_messageButton = hiddenChild<QPushButton>(page, "buttonMessage");
    m_switchLed = hiddenChild<QCheckBox>(page, "swicthLed");
    m_switchWindow = hiddenChild<QGroupBox>(page, "swicthWindow");
    // Created without a parent; the destructor deletes it unless the switch row was built.
    m_switchLayout = new QHBoxLayout;
    m_switchCaption = new QLabel(m_switchWindow);
    m_switchCaption->setObjectName("labelSwitchCaption");
    m_switchPoint = new QPushButton(m_switchWindow);
    m_switchPoint->setObjectName("pushBtnSwitchPoint");
}

PluginObsStudio::~PluginObsStudio()
{
    // Runs first, while m_type and the settings sets still hold this button's pictures.
    removeBackupImage(m_type);
    leaveRegistry();
    if (!isPageType(m_type)) {
        m_lightState = 3;
        updateLED(false);
        clearFlash();
        // Faces (any non-page type) stop their animation and hand the movie and the controller to
        // deleteLater, which defers their deletion to the event loop.
        if (m_movie) {
            m_movie->stop();
            m_movie->deleteLater();
            m_movie = nullptr;
        }
        delete m_spacer;
        if (m_controller)
            m_controller->deleteLater();
    } else if (!m_switchRowBuilt) {
        delete m_spacer;
    }
    m_spacer = nullptr;
    // The switch row's layout, when never set on its box, is ours; once set, the box (and
    // whoever owns the page widget now) frees it.
    if (!m_switchRowBuilt)
        delete m_switchLayout;
}

bool PluginObsStudio::init(const QJsonObject &info)
{
    // initView runs before anything else, then the delegate is asked to connect and its responses
    // go to rccResponse. m_controller may be null, and then no authentication-failure signal is
    // connected. The method always returns true.
    initView(info);
    m_delegate.connectToServer();
    connect(&m_delegate, &KdMixerPluginDelegate::response, this, &PluginObsStudio::rccResponse);
    if (m_controller)
        connect(m_controller, &StreamButtonController::NotifyObsAuthenticationFail, this,
            &PluginObsStudio::onObsAuthenticationStateChanged);
    return true;
}

void PluginObsStudio::connectPageButtons()
{
    connect(m_messageButton, &QPushButton::released, this, &PluginObsStudio::onSwitchRefBtn_OpenSetup);
    connect(m_editImage, &QPushButton::released, this, &PluginObsStudio::onDialogboxImageEdit);
    // Only the record and stream pages have the LED switch row, whose point button opens the
    // hardware settings.
    if (m_type == SetupRecord || m_type == SetupStream)
        connect(m_switchPoint, &QPushButton::released, this, &PluginObsStudio::onSwitchRefBtn_LedOpenSetup);
}

void PluginObsStudio::connectPageHandlers()
{
    connect(m_editTitle, &QLineEdit::textEdited, this, &PluginObsStudio::onTitleEdited);
    // Direct connections in the combo's own context; a programmatic fill (guard set) runs nothing.
    auto list = [this](QComboBox *combo, void (PluginObsStudio::*slot)(int), Guard guard, bool activated) {
        // The guard is read when the signal fires, not when connecting, so setting m_guard[guard]
        // around a fill mutes the handler for exactly that fill. The page's last list also listens
        // to activated, which Qt emits on every user choice even when the index does not change,
        // so picking the current entry again still runs the handler.
        auto run = [this, slot, guard](int i) {
            if (!m_guard[guard])
                (this->*slot)(i);
        };
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), combo, run, Qt::DirectConnection);
        if (activated)
            connect(combo, qOverload<int>(&QComboBox::activated), combo, run, Qt::DirectConnection);
    };
    // Only the scene, source and audio pages have lists; the audio page's second list is
    // m_comboSource, filled with audio sources.
    switch (m_type) {
    case SetupScene:
        list(m_comboCollection, &PluginObsStudio::onCombolistChanged_Collection, GuardCollection, false);
        list(m_comboScene, &PluginObsStudio::onCombolistChanged_Scene, GuardScene, true);
        break;
    case SetupSource:
        list(m_comboCollection, &PluginObsStudio::onCombolistChanged_CollectionSource, GuardCollection, false);
        list(m_comboScene, &PluginObsStudio::onCombolistChanged_SceneSource, GuardScene, false);
        list(m_comboSource, &PluginObsStudio::onCombolistChanged_SourceSource, GuardSource, true);
        break;
    case SetupAudio:
        list(m_comboCollection, &PluginObsStudio::onCombolistChanged_CollectionAudio, GuardCollection, false);
        list(m_comboSource, &PluginObsStudio::onCombolistChanged_SourceAudio, GuardAudio, true);
        break;
    default:
        break;
    }
}

// Family looks and hooks ----------------------------------------------------------------

QString PluginObsStudio::faceOffLook(int kind) const
{
    // For example, kind 2 gives image: url(:/images/mainpage_btn_obs_record_off.png). The kind
    // must be 0 to 5 to stay inside kFaceImageName.
    return QStringLiteral("border:0px;background-color:#00000000; image: url(:/images/mainpage_btn_obs_%1_off.png);")
        .arg(QLatin1String(kFaceImageName[kind]));
}

QString PluginObsStudio::tabLook(bool selected) const
{
    return QString::fromLatin1(selected ? kTabSelected : kTabUnselected) + kTooltip;
}

void PluginObsStudio::ledUsingUpdated(bool led)
{
    // 10 and 14 are the LedUsing changes of the record and stream kind tables; any page type other
    // than record sends 14.
    m_switchLed->setChecked(led);
    sendBackNewButtonSetting(m_type == SetupRecord ? 10 : 14);
}

void PluginObsStudio::collectionRenamed(int kind, const QString &collection)
{
    Q_UNUSED(kind)
    Q_UNUSED(collection)
    sendObsRequest(nullptr, kGetSceneCollectionList, QStringLiteral("30"));
}

void PluginObsStudio::renameShown(int kind)
{
    // Kinds 1, 4 and 5 are the pages with lists; message 4 clears the message line.
    if (kind == 1 || kind == 4 || kind == 5)
        updatePropertyMessageData(4, false);
}

// Selectors -------------------------------------------------------------------------------

void PluginObsStudio::listChanged(
    QComboBox *combo, int index, QString &stored, bool lastList, int changedType, bool reportEmpty)
{
    // Shared by all seven combo handlers. The stored name is whatever the combo shows after the
    // index is set, so an index of -1 stores an empty name. On the last list, message 6 clears an
    // invalid-selection or unreadable note and the button's names are sent; on a higher list, the
    // page asks the controller again for the lists below it.
    combo->setCurrentIndex(index);
    stored = combo->currentText();
    if (lastList)
        updatePropertyMessageData(6, false);
    // An empty name is reported only when reportEmpty is set, which the source and audio lists do.
    if (reportEmpty || !stored.isEmpty())
        sendBackNewButtonSetting(changedType);
    if (lastList) {
        const QJsonObject names = pageNames();
        sendObsButtonInfo(nullptr, UpdateWidgetButton, m_type, m_uuid, m_widgetUuid, &names);
    } else {
        // The user chose a new collection or scene: the names below follow the controller's
        // first entries (the controller answers before sendQuery returns).
        m_adoptFallbacks = true;
        sendQuery(pageQuery());
        m_adoptFallbacks = false;
    }
}

// Change numbers per handler: the scene page uses 2 and 3, the source page 16, 17 and 18, and the
// audio page 23 and 24, the same numbers the kind tables map to stored keys. The fourth argument
// is true only for each page's last list.
void PluginObsStudio::onCombolistChanged_Collection(int index)
{
    listChanged(m_comboCollection, index, m_sets[SetupScene].collection, false, 2, false);
}

void PluginObsStudio::onCombolistChanged_Scene(int index)
{
    listChanged(m_comboScene, index, m_sets[SetupScene].scene, true, 3, false);
}

void PluginObsStudio::onCombolistChanged_CollectionSource(int index)
{
    listChanged(m_comboCollection, index, m_sets[SetupSource].collection, false, 16, false);
}

void PluginObsStudio::onCombolistChanged_SceneSource(int index)
{
    listChanged(m_comboScene, index, m_sets[SetupSource].scene, false, 17, false);
}

void PluginObsStudio::onCombolistChanged_SourceSource(int index)
{
    listChanged(m_comboSource, index, m_sets[SetupSource].source, true, 18, true);
}

void PluginObsStudio::onCombolistChanged_CollectionAudio(int index)
{
    listChanged(m_comboCollection, index, m_sets[SetupAudio].collection, false, 23, false);
}

void PluginObsStudio::onCombolistChanged_SourceAudio(int index)
{
    listChanged(m_comboSource, index, m_sets[SetupAudio].audio, true, 24, true);
}

void PluginObsStudio::setComboboxNewIndexByName(QComboBox *combo, const QString &name)
{
    // Selects the first item whose text equals name; with no match or a null combo, the current
    // index stays as it is. fillList, by contrast, takes the last match.
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == name) {
            combo->setCurrentIndex(i);
            return;
        }
}

// Lifecycle -----------------------------------------------------------------------------

void PluginObsStudio::onClosed()
{
    // With force false, a message that is already shown is not redrawn.
    updateSetupUiDisplay(false);
}

void PluginObsStudio::removeBackupImage(int type)
{
    // A kind of 0 records nothing. For kind 1 (scenes) it reads set 6, which the constructor seeds
    // with the default scene pictures, and files both paths under this button's uuid.
    const int kind = kindOf(type);
    if (kind == 0)
        return;
    const SettingsSet &set = m_sets[kind + 5];
    QrvMixerHelper::maybeUnlessImages.insert(m_uuid, QStringList { set.imageOn, set.imageOff });
}

void PluginObsStudio::onMessage(const QString &message)
{
    // Every controller message is a JSON object naming its reply kind; anything else, an empty
    // object or a kind that is not a string is dropped. Each branch checks this view's type, so a
    // reply meant for another page or button changes nothing here.
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject reply = document.object();
    if (reply.isEmpty() || !reply.value(kReply).isString())
        return;
    const QString kind = reply.value(kReply).toString();
    const bool scenePage = m_type == SetupScene, sourcePage = m_type == SetupSource, audioPage = m_type == SetupAudio;

    if (kind == kGetSceneCollectionList || kind == kGetSceneList || kind == kGetSourceList || kind == kGetAudioList) {
        singleListRefresh(reply, kind);
    } else if (kind == kSceneListChangedSceneSetup || kind == kSceneListChangedSourceSetup) {
        // Each of the two scene-list notices is meant for one page type and is used only while the
        // page still shows the same collection. The Silent fill neither reports a change nor shows
        // an invalid selection, and an empty stored scene still takes the first entry without it
        // being sent.
        if ((kind == kSceneListChangedSceneSetup && scenePage)
            || (kind == kSceneListChangedSourceSetup && sourcePage)) {
            SettingsSet &set = m_sets[m_type];
            if (reply.value(kCollectionName).toString() == set.collection) {
                m_guard[GuardScene] = true;
                fillList(m_comboScene, reply.value(kSceneList).toArray(), "name", set.scene, Silent, 0);
                m_guard[GuardScene] = false;
                noteUnreadable(reply);
            }
        }
    } else if ((kind == kSourceListChanged && sourcePage) || (kind == kAudioListChanged && audioPage)) {
        SettingsSet &set = m_sets[m_type];
        // A source list for another collection is ignored as stale, as is, on the source page, one
        // for another scene.
        if (reply.value(kCollectionName).toString() != set.collection)
            return;
        if (sourcePage && reply.value(kSceneName).toString() != set.scene)
            return;
        const Guard guard = sourcePage ? GuardSource : GuardAudio;
        m_guard[guard] = true;
        // Calling backupNames before the fill and namesChanged after it sends one page update, and
        // only when a name really changed.
        backupNames();
        if (sourcePage)
            fillList(m_comboSource, reply.value(kSourceList).toArray(), "name", set.source, Always, 18);
        else
            fillList(m_comboSource, reply.value(kAudioList).toArray(), "name", set.audio, Always, 24);
        if (namesChanged())
            sendPageUpdate();
        m_guard[guard] = false;
        // Ends the first-fill chain for this kind. m_firstFill is indexed by kind (1 scene, 4
        // source, 5 audio), as sendFirstQuery sets it.
        m_firstFill[kindOf(m_type)] = false;
        noteUnreadable(reply);
    } else if (kind == kEventSceneRename) {
        // Renames reach faces, not pages: a renamed scene updates scene and source buttons
        // (changes 34 and 37), and a renamed source updates source buttons (36) and audio buttons
        // (39).
        if (m_type == ButtonScene || m_type == ButtonSource) {
            m_sets[m_type].scene = reply.value(kNewSceneName).toString();
            sendBackNewButtonSetting(m_type == ButtonScene ? 34 : 37);
        }
    } else if (kind == kEventSourceRename) {
        if (m_type == ButtonSource) {
            m_sets[m_type].source = reply.value(kNewSourceName).toString();
            sendBackNewButtonSetting(36);
        } else if (m_type == ButtonAudio) {
            m_sets[m_type].audio = reply.value(kNewSourceName).toString();
            sendBackNewButtonSetting(39);
        }
    } else if ((kind == kGetScene2Lists && scenePage) || (kind == kGetSource3Lists && sourcePage)
        || (kind == kGetAudio2Lists && audioPage)) {
        combinedRefresh(reply);
    } else if (kind == kButtonSceneState || kind == kButtonRecordState || kind == kButtonStreamState
        || kind == kButtonSourceState || kind == kButtonAudioState) {
        faceState(reply, kind);
    } else if (kind == kObsConnectionState) {
        // Both flags feed updateSetupUiDisplay, which treats either one as an unusable connection.
        m_connectionBroken = reply.value(kConnectionState).toBool();
        m_authenticationFailed = reply.value(kAuthenticationFailState).toBool();
        updateSetupUiDisplay(false);
    } else if (kind == kOBSonOpen) {
        onOpened();
    } else if (kind == kGaRunSource && m_type == ButtonSource) {
        // Analytics are sent only from a source or audio button, and only when an analytics object
        // exists; for a source, State true is reported as On.
        if (m_analytics) {
            m_analytics->updateTrackingData("ExecuteWidget", m_policy.analyticsAction, "Source", 0);
            m_analytics->updateTrackingData(
                "SetSourceState", m_policy.analyticsAction, reply.value(kState).toBool() ? "On" : "Off", 0);
        }
    } else if (kind == kGaRunAudio && m_type == ButtonAudio) {
        if (m_analytics) {
            m_analytics->updateTrackingData("ExecuteWidget", m_policy.analyticsAction, "Audio", 0);
            // "State" true: the source was muted.
            m_analytics->updateTrackingData(
                "SetAudioState", m_policy.analyticsAction, reply.value(kState).toBool() ? "Off" : "On", 0);
        }
    }
}

PluginObsStudio::Fill PluginObsStudio::fillList(
    QComboBox *combo, const QJsonArray &list, const QString &key, QString &stored, Rule rule, int changedType)
{
    // Refills a combo and picks the stored name, taking the last match if names repeat: the list
    // A, B, A with stored A selects index 2 and returns Found. Callers set the combo's guard
    // first, since clear, addItem and setCurrentIndex emit currentIndexChanged. The rule decides
    // when a missing stored name shows message 5 (invalid selection): QuietWhenCreated never while
    // the page is new, EndOfFirstFill clears the message and ends the new state on a new page's
    // first fill and reports on later fills, Always on every fill, and Silent never.
    combo->clear();
    for (const QJsonValue &entry : list)
        combo->addItem(entry.toObject().value(key).toString());
    int found = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == stored)
            found = i; // the last occurrence
    if (found >= 0) {
        combo->setCurrentIndex(found);
        return Found;
    }
    // A stored choice the list lacks (renamed and not yet followed, removed, or the list
    // unreadable) stays the button's choice until the user picks another: nothing selected.
    const bool keep = !stored.isEmpty() && !m_adoptFallbacks;
    // Example: if the stored Cam is missing from [Desk, Game] and adoption is off, the combo keeps
    // Cam and selects nothing (-1); if the stored name is empty or adoption is on, index 0 selects
    // Desk and the stored name becomes Desk. An empty list always gives -1.
    combo->setCurrentIndex(keep || combo->count() == 0 ? -1 : 0);
    // Nothing chosen yet (a new key) is not a wrong choice: the first entry is taken quietly.
    const bool chosen = !stored.isEmpty();
    switch (rule) {
    case QuietWhenCreated:
        if (!m_created && chosen)
            updatePropertyMessageData(5, false);
        break;
    case EndOfFirstFill:
        if (m_created) {
            updatePropertyMessageData(4, false);
            m_created = false;
        } else if (chosen) {
            updatePropertyMessageData(5, false);
        }
        break;
    case Always:
        if (chosen)
            updatePropertyMessageData(5, false);
        break;
    case Silent:
        break;
    }
    // Kept leaves stored untouched, so the button keeps its choice; FirstTaken means stored now
    // holds the shown entry, which is empty if the list was empty.
    if (keep)
        return Kept;
    stored = combo->currentText();
    if (rule != Silent) {
        // Source (18) and audio (24) names are reported even when empty, so an emptied list clears
        // the button's name; other lists report only a real name.
        const bool alwaysReported = changedType == 18 || changedType == 24;
        if (alwaysReported || !stored.isEmpty())
            sendBackNewButtonSetting(changedType);
    }
    return FirstTaken;
}

void PluginObsStudio::noteUnreadable(const QJsonObject &reply)
{
    // Only message 8 is cleared when lists become readable again, so an invalid-selection note
    // stays.
    m_listsUnreadable = reply.value(kListsUnreadable).toBool();
    if (m_listsUnreadable)
        updatePropertyMessageData(8, false);
    else if (m_messageNumber == 8)
        updatePropertyMessageData(4, false);
}

void PluginObsStudio::singleListRefresh(const QJsonObject &reply, const QString &kind)
{
    // Handles the four one-list replies. A new source or audio page reaches its lists through a
    // chain: while m_firstFill is set, the collection list asks for the scene list (or the audio
    // list) with id 42, and on the source page the scene list then asks for the source list with
    // id 44. The source list ends the chain.
    const bool scenePage = m_type == SetupScene, sourcePage = m_type == SetupSource, audioPage = m_type == SetupAudio;
    // A reply that carries an error instead of its list changes nothing.
    if (reply.contains(kError)) {
        noteUnreadable(reply);
        return;
    }
    SettingsSet &set = m_sets[qBound(0, m_type, 10)];
    if (kind == kGetSceneCollectionList && (scenePage || sourcePage || audioPage)) {
        m_guard[GuardCollection] = true;
        backupNames();
        // The collection's change number depends on the page: 2 for scene, 16 for source and 23
        // for audio.
        fillList(m_comboCollection, reply.value(kCollectionList).toArray(), "sc-name", set.collection, QuietWhenCreated,
            scenePage        ? 2
                : sourcePage ? 16
                             : 23);
        if (namesChanged())
            sendPageUpdate();
        m_guard[GuardCollection] = false;
        if (m_firstFill[kindOf(m_type)])
            sendObsRequest(nullptr, audioPage ? kGetAudioList : kGetSceneList, QStringLiteral("42"));
    } else if (kind == kGetSceneList && (scenePage || sourcePage)) {
        m_guard[GuardScene] = true;
        backupNames();
        fillList(m_comboScene, reply.value(kSceneList).toArray(), "name", set.scene,
            scenePage ? EndOfFirstFill : QuietWhenCreated, scenePage ? 3 : 17);
        if (namesChanged())
            sendPageUpdate();
        m_guard[GuardScene] = false;
        noteUnreadable(reply);
        if (sourcePage && m_firstFill[4])
            sendObsRequest(nullptr, kGetSourceList, QStringLiteral("44"));
    } else if (kind == kGetSourceList && sourcePage) {
        m_guard[GuardSource] = true;
        backupNames();
        fillList(m_comboSource, reply.value(kSourceList).toArray(), "name", set.source, EndOfFirstFill, 18);
        if (namesChanged())
            sendPageUpdate();
        m_guard[GuardSource] = false;
        m_firstFill[4] = false;
        noteUnreadable(reply);
    } else if (kind == kGetAudioList && audioPage) {
        m_guard[GuardAudio] = true;
        backupNames();
        fillList(m_comboSource, reply.value(kAudioList).toArray(), "name", set.audio, EndOfFirstFill, 24);
        if (namesChanged())
            sendPageUpdate();
        m_guard[GuardAudio] = false;
        noteUnreadable(reply);
    }
}

void PluginObsStudio::combinedRefresh(const QJsonObject &reply)
{
    // Caches still empty (a profile switch while connected) or an error: such a reply would
    // empty and save the page's names, so it changes nothing.
    if (reply.contains(kError) || reply.value(kCollectionList).toArray().isEmpty())
        return;
    // Applies a reply that carries all of a page's lists at once, together with the names the
    // controller settled on. The page's names are taken from the reply first, then the lists are
    // filled top to bottom with every guard set. The change is sent as one combined number (6, 21
    // or 27) only when a name changed. Every reply that passes the first check ends with a page
    // update and the page no longer counting as new.
    if (m_type == SetupAudio)
        updatePropertyMessageData(4, false);
    SettingsSet &set = m_sets[m_type];
    backupNames();
    // A page with nothing chosen yet (a new key) takes the settled names as its first choice.
    const bool nothingChosen
        = set.collection.isEmpty() && set.scene.isEmpty() && set.source.isEmpty() && set.audio.isEmpty();
    // The controller settles on its first entries where a name is not found; the page takes
    // them only for names it does not have yet, or for the user's own pick above.
    const auto adopt = [this](QString &stored, const QString &settled) {
        if (stored.isEmpty() || m_adoptFallbacks)
            stored = settled;
    };
    adopt(set.collection, reply.value(kCollectionName).toString());
    if (m_type == SetupScene || m_type == SetupSource)
        adopt(set.scene, reply.value(kSceneName).toString());
    if (m_type == SetupSource)
        adopt(set.source, reply.value(kSourceName).toString());
    if (m_type == SetupAudio)
        adopt(set.audio, reply.value(kAudioName).toString());
    for (bool &guard : m_guard)
        guard = true;
    const QJsonArray collections = reply.value(kCollectionList).toArray();
    // Below a kept name the reply's lists belong to another collection or scene: shown empty.
    bool kept = false;
    // Once a list has kept a name it does not contain, the reply's lower lists belong to the
    // controller's fallback entry, so they are cleared instead of filled. Example: on a source
    // page whose stored collection is gone, the collection is kept with nothing selected and the
    // scene and source combos are emptied.
    const auto fill = [&](QComboBox *combo, const QJsonArray &list, QString &stored, Rule rule, int changedType) {
        if (kept) {
            combo->clear();
            return;
        }
        kept = fillList(combo, list, "name", stored, rule, changedType) == Kept;
    };
    if (m_type == SetupScene) {
        fill(m_comboCollection, collections, set.collection, Always, 2);
        fill(m_comboScene, reply.value(kSceneList).toArray(), set.scene, Always, 3);
    } else if (m_type == SetupSource) {
        fill(m_comboCollection, collections, set.collection, EndOfFirstFill, 16);
        fill(m_comboScene, reply.value(kSceneList).toArray(), set.scene, EndOfFirstFill, 17);
        fill(m_comboSource, reply.value(kSourceList).toArray(), set.source, Always, 18);
    } else {
        fill(m_comboCollection, collections, set.collection, Always, 23);
        fill(m_comboSource, reply.value(kAudioList).toArray(), set.audio, Always, 24);
    }
    for (bool &guard : m_guard)
        guard = false;
    if (namesChanged()) {
        sendBackNewButtonSetting(m_type == SetupScene ? 6 : m_type == SetupSource ? 21 : 27);
        // A kept name shows invalid selection (5). Otherwise, a new page or one with nothing
        // chosen clears the message (4), and any other change also shows 5.
        if (kept) {
            updatePropertyMessageData(5, false);
        } else if (m_created || nothingChosen) {
            updatePropertyMessageData(4, false);
            m_created = false;
        } else {
            updatePropertyMessageData(5, false);
        }
    }
    noteUnreadable(reply);
    sendPageUpdate();
    m_created = false;
}

qint64 PluginObsStudio::nowMs()
{
    // Reads time through s_clock, a static std::function that stays empty unless assigned; both
    // liveStatistics and the running check use this clock.
    return monotonicMs(s_clock);
}

void PluginObsStudio::liveStatistics(bool live)
{
    // Reports recording or streaming to analytics only on edges: the first live call records the
    // start and sends ExecuteWidget, and repeated live calls change nothing. A stop counts only
    // after a reported start. The duration is in whole seconds, rounded down; for example, a start
    // at 10000 ms and a stop at 75500 ms give 65.
    const bool record = m_type == ButtonRecord;
    if (live) {
        if (live != m_lastReportedLive) {
            m_lastReportedLive = true;
            m_liveStartMs = nowMs();
            if (m_analytics)
                m_analytics->updateTrackingData(
                    "ExecuteWidget", m_policy.analyticsAction, record ? "Record" : "Stream", 0);
        }
        return;
    }
    if (m_liveStartMs < 0 || !m_lastReportedLive)
        return;
    m_lastReportedLive = false;
    // A monotonic clock: never negative, whatever the time of day did meanwhile.
    const qint64 seconds = qMax<qint64>(0, (nowMs() - m_liveStartMs) / 1000);
    if (m_analytics)
        m_analytics->updateTrackingData(record ? "RecordTime" : "StreamTime", m_policy.analyticsAction,
            record ? "RecordDuration" : "StreamDuration", uint(seconds));
}

// Pages ---------------------------------------------------------------------------------

void PluginObsStudio::updateComboboxFrameSetting(QComboBox *combo)
{
    static const char *const kComboLook
        = "QComboBox{background-color: rgb(30,30,30); color: rgb(161,161,161); font-size: 12px; border:0px; "
          "padding-left: 6px; border-radius: 3px;}"
          "QComboBox:disabled{color: #5E5E5E;}"
          "QComboBox::drop-down{subcontrol-origin: padding; subcontrol-position: top right; width: 22px; "
          "height: 22px; border-left: 1px solid #1F1F1F; border-top-right-radius: 3px; "
          "border-bottom-right-radius: 3px;}"
          "QComboBox::down-arrow{image: url(:/images/component_btn_dropdown_n.png); width: 22px; height: 22px; "
          "padding-top: 0px; padding-right: 0px;}"
          "QComboBox::down-arrow:hover{background-image: url(:/images/component_btn_dropdown_m.png);}"
          "QComboBox::down-arrow:pressed{background-image: url(:/images/component_btn_dropdown_c.png);}"
          "QComboBox::down-arrow:disabled{background-image: url(:/images/component_btn_dropdown_d.png);}"
          "QComboBox QAbstractItemView{background-color: rgb(30,30,30); font-size: 12px; border:0px; "
          "outline:0px; margin-top: 0px; padding-bottom: 0px;}"
          "QComboBox QAbstractItemView::item{color: #a1a1a1; background-color: #1E1E1E; font-size: 12px; "
          "padding-left: 6px; min-height: 23px; border:0px; outline:0px;}"
          "QComboBox QAbstractItemView::item:hover{color: #FF9900; border: 1px solid #FF9900; "
          "background-color: #1E1E1E;}"
          "QComboBox QAbstractItemView::item:pressed{color: #FF9900; border: 1px solid #FF9900; "
          "background-color: #1E1E1E;}"
          "QComboBox QAbstractItemView::item:disabled{color: #5E5E5E; border: 1px solid #FF9900; "
          "background-color: #1E1E1E;}"
          "QComboBox QAbstractItemView::item:selected{color: #ffaa00; background-color: rgb(41,41,41);}";
    if (!combo)
        return;
    // A null combo is left alone. setView gives the combo a new QListView, which the combo takes
    // ownership of, and every combo shares the one Windows style.
    combo->setStyleSheet(kComboLook);
    combo->setView(new QListView);
    combo->setStyle(windowsComboStyle());
}

void PluginObsStudio::drawSetupUI(int type)
{
    // Lays out and styles a page for the kind of type, clearing m_table first so a redraw keeps no
    // placements of another kind. The message row sits below the last list: at 154 for the
    // two-list scene and audio pages, at 198 for the three-list source page, and at 64 on the
    // record and stream pages, which have no lists. For example, kind 4 places the message from
    // 198 to 219.
    const int kind = kindOf(type);
    const int messageTop = (kind == 1 || kind == 5) ? 154 : (kind == 4 ? 198 : 64);
    m_table.clear();
    m_table.insert(m_pageBase, "base", 0, 0, 969, 227);
    m_table.insert(m_titleCaption, "labelTitle", 286, 16, 629, 37);
    if (kind == 1 || kind == 4 || kind == 5) {
        m_table.insert(m_collectionCaption, "labelCollection", 286, 62, 629, 83);
        // The audio page puts m_comboSource in the scene list's place, under a source caption.
        if (kind == 5) {
            m_table.insert(m_sourceCaption, "labelSource", 286, 106, 629, 127);
        } else {
            m_table.insert(m_sceneCaption, "labelScene", 286, 106, 629, 127);
            if (kind == 4)
                m_table.insert(m_sourceCaption, "labelSource", 286, 150, 629, 171);
        }
    }
    m_table.insert(m_message, "labelMessage", 286, messageTop, 629, messageTop + 21);
    m_table.insert(m_link, "labelMessage", 286, messageTop, 629, messageTop + 21);
    m_table.insert(m_messageButton, "buttonMessage", 610, messageTop, 631, messageTop + 21);
    m_table.insert(m_editTitle, "EditTitle", 286, 38, 629, 59);
    if (kind == 1 || kind == 4 || kind == 5) {
        m_table.insert(m_comboCollection, "ComboCollection", 286, 84, 629, 105);
        if (kind == 5) {
            m_table.insert(m_comboSource, "ComboSource", 286, 128, 629, 149);
        } else {
            m_table.insert(m_comboScene, "ComboScene", 286, 128, 629, 149);
            if (kind == 4)
                m_table.insert(m_comboSource, "ComboSource", 286, 172, 629, 193);
        }
    } else {
        // The record and stream pages get the LED switch row instead of lists.
        m_table.insert(m_switchWindow, "swicthWindow", 316, 186, 629, 207);
        m_table.insert(m_switchLed, "swicthLed", 286, 186, 315, 207);
    }

    m_pageBase->setStyleSheet("background-color: rgb(40,40,40); border:0px; margin:0px; padding:0px;");
    // Every caption is styled and labelled, including ones this kind never places.
    for (QLabel *caption : { m_titleCaption, m_collectionCaption, m_sceneCaption, m_sourceCaption }) {
        caption->setStyleSheet(kCaptionStyle);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        caption->setTextFormat(Qt::PlainText);
    }
    m_titleCaption->setText(m_policy.text("LAB_PLUGIN_TITLE"));
    m_collectionCaption->setText(m_policy.text("LAB_PLUGIN_COLLECTION"));
    m_sceneCaption->setText(m_policy.text("LAB_PLUGIN_SCENE"));
    m_sourceCaption->setText(m_policy.text("LAB_PLUGIN_SOURCE"));
    for (QLabel *message : { static_cast<QLabel *>(m_message), static_cast<QLabel *>(m_link) }) {
        message->setStyleSheet(kMessageStyle);
        message->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        message->setText(QString());
    }
    // Only m_message is forced to plain text; m_link switches to rich text when the tutorial
    // message (2) is shown.
    m_message->setTextFormat(Qt::PlainText);
    m_messageButton->setStyleSheet(buttonLook("component_btn_goto_block_b", true));
    m_messageButton->setToolTip(m_policy.text("LAB_MIC_GOSETTING"));
    m_editTitle->setStyleSheet("QLineEdit{background-color: #1E1E1E; color: rgb(161, 161, 161); font-size: 12px; "
                               "padding-left: 6px; padding-right: 6px; border:0px; border-radius: 3px;}"
                               "QLineEdit:focus{border: 1px solid #FF9900; border-radius: 3px;}");
    if (kind == 1 || kind == 4 || kind == 5) {
        // All three combos get the family look, even on the audio page, which places only two.
        for (QComboBox *combo : { m_comboCollection, m_comboScene, m_comboSource })
            updateComboboxFrameSetting(combo);
    } else {
        m_switchLed->setText(QString());
        m_switchLed->setStyleSheet(
            "QCheckBox{border:0px; background-color:#00000000;}"
            "QCheckBox::indicator{width: 22px; height: 22px;}"
            "QCheckBox::indicator:unchecked{image: url(:/images/component_switchtoggle_uncheck_n.png);}"
            "QCheckBox::indicator:checked{image: url(:/images/component_switchtoggle_check_c.png);}");
        m_switchWindow->setTitle(QString());
        m_switchWindow->setStyleSheet(
            "QGroupBox{color: rgb(161,161,161); font-size: 12px; background-color:#00000000; border:0px;}");
        m_switchCaption->setStyleSheet(
            "color: rgb(161,161,161); font-size: 12px; background-color:#00000000; border:0px;");
        m_switchCaption->setAlignment(Qt::AlignVCenter);
        m_switchCaption->setText(m_policy.text("LAB_VIDORRA_LIGHTSETTING"));
        m_switchPoint->setStyleSheet(
            "QPushButton{image: url(:/images/component_btn_point_block_b_n.png); background-color:#00000000; "
            "border:0px;}QPushButton:hover{image: url(:/images/component_btn_point_block_b_m.png);}"
            "QPushButton:pressed{image: url(:/images/component_btn_point_block_b_c.png);}"
            + QString::fromLatin1(kTooltip));
        m_switchPoint->setToolTip(m_policy.text("LAB_MIC_GOSETTING"));
        m_switchLayout->setContentsMargins(0, 0, 0, 0);
    }
    m_propertyWidget->setStyleSheet(" margin:0px; padding:0px; border:0px; ");

    // The picture block has the same places on every page kind.
    m_table.insert(m_imageBar, "labelImageBar", 35, 20, 255, 207);
    m_table.insert(m_imageBarCaption, "labelBtnImageBarLabelScene", 45, 26, 245, 43);
    m_table.insert(m_imageBarSize, "labelBtnImageBarSizeScene", 45, 48, 245, 57);
    m_table.insert(m_preview, "labelBtnImageScene", 108, 81, 182, 134);
    m_table.insert(m_previewTitle, "labelBtnTitleScene", 108, 114, 182, 128);
    m_table.insert(m_editImage, "pushBtnEditScene", 224, 176, 245, 197);
    m_table.insert(m_onTab, "pushBtnSetOnImageScene", 41, 188, 76, 203);
    m_table.insert(m_onTabArea, "pushBtnSetOnImageBaseScene", 43, 188, 78, 203);
    m_table.insert(m_offTab, "pushBtnSetOffImageScene", 75, 188, 110, 203);
    m_table.insert(m_offTabArea, "pushBtnSetOffImageBaseScene", 77, 188, 112, 203);
    m_imageBar->setStyleSheet("background-color: #1e1e1e; border-width: 3px;");
    m_imageBarCaption->setStyleSheet(
        "color: rgb(161,161,161); font-size: 12px; background-color:#00000000; border:0px;");
    m_imageBarCaption->setAlignment(Qt::AlignVCenter);
    m_imageBarCaption->setText(m_policy.text("LAB_PLUGIN_HOTKEY"));
    m_imageBarSize->setStyleSheet("color: rgb(161,161,161); font-size: 8px; background-color:#00000000; border:0px;");
    m_imageBarSize->setAlignment(Qt::AlignVCenter);
    m_imageBarSize->setText(m_policy.text("1 x 1"));
    m_preview->setStyleSheet(kClear);
    m_preview->setAlignment(Qt::AlignCenter);
    m_previewTitle->setStyleSheet("color: rgb(255,255,255); font-size: 13px; border-width: 1px; "
                                  "background-color:#00000000;");
    m_previewTitle->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_previewTitle->setTextFormat(Qt::PlainText);
    m_previewTitle->setText(QString());
    m_editImage->setStyleSheet(
        "QPushButton{image: url(:/images/component_btn_edit_n.png); background-color:#00000000; border:0px;}"
        "QPushButton:hover{image: url(:/images/component_btn_edit_m.png);}"
        "QPushButton:pressed{image: url(:/images/component_btn_edit_c.png);}"
        "QPushButton:disabled{image: url(:/images/component_btn_edit_d.png);}"
        + QString::fromLatin1(kTooltip));
    m_editImage->setToolTip(
        m_policy.text("LAB_IMG_PX") + QLatin1Char('\n') + QStringLiteral("Support Formats PNG, JPG, GIF"));
    m_onTab->setStyleSheet(QString::fromLatin1(kTabSelected) + kTooltip);
    m_offTab->setStyleSheet(QString::fromLatin1(kTabUnselected) + kTooltip);
    for (QPushButton *area : { m_onTabArea, m_offTabArea })
        area->setStyleSheet(QString::fromLatin1("QPushButton{background-color:#00000000; border:0px;}") + kTooltip);
    m_onTab->setToolTip(m_policy.text("LAB_TIP_ON"));
    m_onTabArea->setToolTip(m_policy.text("LAB_TIP_ON"));
    m_offTab->setToolTip(m_policy.text("LAB_TIP_OFF"));
    m_offTabArea->setToolTip(m_policy.text("LAB_TIP_OFF"));
}

void PluginObsStudio::linkSetup(QWidget *host, int kind)
{
    Q_UNUSED(host)
    m_deckWidget->setStyleSheet(kClear);
    m_propertyWidget->setStyleSheet(kClear);
    const bool page = isPageType(kind);
    if (!isFaceType(kind) && !page)
        return;
    QWidget *target = page ? m_propertyWidget.data() : m_deckWidget.data();
    const bool placed = placeWidgets(target, false);
    if (!page)
        return;
    if (placed) {
        m_messageButton->setMinimumSize(22, 22);
        m_messageButton->hide();
        buildSwitchRow(kind, m_switchPoint);
    }
    m_firstQueryHeld = !sendFirstQuery();
    showSide(m_onImage, true);
    updateSetupUiDisplay(true);
}

bool PluginObsStudio::sendFirstQuery()
{
    // Sends the page's first request and returns false when it could not go out yet. The scene
    // page always asks for both lists in one request (id 91), even with empty names, and marks a
    // first fill when either name is empty. Source and audio pages with any empty name start the
    // single-list chain from the collection list (id 30) and return whether the gate is open; with
    // all names set, they ask for the combined lists (92 or 93). Other types have nothing to ask
    // and return true.
    const SettingsSet &set = m_sets[qBound(0, m_type, 10)];
    if (m_type == SetupScene) {
        m_firstFill[1] = set.collection.isEmpty() || set.scene.isEmpty();
        return sendQuery({ { kRequestType, kGetScene2Lists }, { kMessageId, "91" }, { kCollectionName, set.collection },
            { kSceneName, set.scene } });
    }
    if (m_type == SetupSource) {
        if (set.collection.isEmpty() || set.scene.isEmpty() || set.source.isEmpty()) {
            m_firstFill[4] = true;
            sendObsRequest(nullptr, kGetSceneCollectionList, QStringLiteral("30"));
            return sendGateOpen();
        }
        m_firstFill[4] = false;
        return sendQuery({ { kRequestType, kGetSource3Lists }, { kMessageId, "92" },
            { kCollectionName, set.collection }, { kSceneName, set.scene }, { kSourceName, set.source } });
    }
    if (m_type == SetupAudio) {
        if (set.collection.isEmpty() || set.audio.isEmpty()) {
            m_firstFill[5] = true;
            sendObsRequest(nullptr, kGetSceneCollectionList, QStringLiteral("30"));
            return sendGateOpen();
        }
        m_firstFill[5] = false;
        return sendQuery({ { kRequestType, kGetAudio2Lists }, { kMessageId, "93" }, { kCollectionName, set.collection },
            { kAudioName, set.audio } });
    }
    return true;
}

void PluginObsStudio::updateSetupUiDisplay(bool force)
{
    // Faces show the connection state on their own. Pages disable their lists while the connection
    // is broken or authentication has failed, and then show the warning chosen by
    // checkObsRunningUpdateWarning.
    const bool unusable = m_connectionBroken || m_authenticationFailed;
    if (isFaceType(m_type)) {
        updateFaceDisplay(unusable);
        return;
    }
    if (!isPageType(m_type))
        return;
    enableSelectors(!unusable);
    if (unusable) {
        checkObsRunningUpdateWarning(force);
    } else {
        // Unreadable lists stay told until a list that could be read comes.
        updatePropertyMessageData(m_listsUnreadable ? 8 : 4, false);
        // A reconnection announces the opening before the connection state: the first
        // query met the gate still closed and goes out now.
        if (m_firstQueryHeld)
            m_firstQueryHeld = !sendFirstQuery();
    }
}

void PluginObsStudio::updatePropertyMessageData(int number, bool force)
{
    // Shows the given message number on a page's message line; faces ignore it, and a number
    // already shown is skipped unless forced. Each shown message first hides the arrow button and
    // widens the text to 344. Messages 3 and 7 narrow it to 318, so text starting at 286 ends at
    // 604, clear of the button placed from 610.
    if (!isPageType(m_type))
        return;
    if (!force && number == m_messageNumber)
        return;
    m_messageButton->hide();
    QRect geometry = m_message->geometry();
    geometry.setWidth(344);
    m_message->setGeometry(geometry);
    auto narrow = [this] {
        QRect g = m_message->geometry();
        g.setWidth(318);
        m_message->setGeometry(g);
        m_messageButton->show();
    };
    switch (number) {
    case 1:
        m_message->setText(m_policy.text("LAB_PLUGIN_LAUNCH_OBS"));
        m_link->setText(QString());
        break;
    case 2: {
        m_message->setText(QString());
        QString link = m_policy.text("LAB_PLUGIN_TUTORIAL");
        // "}" first: the style rule inserted for "{" has braces of its own.
        link.replace(QLatin1Char('}'), QStringLiteral("</a>"));
        // Example: the text See {the guide} becomes See, the style rule and an anchor to
        // kTutorialUrl, followed by the guide and then </a>.
        link.replace(QLatin1Char('{'),
            QStringLiteral("<style type=\"text/css\">a{color:#009de6;}</style><a href=\"%1\">").arg(kTutorialUrl));
        m_link->setTextFormat(Qt::RichText);
        m_link->setTextInteractionFlags(
            Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        m_link->setOpenExternalLinks(true);
        m_link->setText(link);
        break;
    }
    case 3:
        m_message->setText(m_policy.text("LAB_SETUP_OBS_AUTH"));
        m_link->setText(QString());
        narrow();
        break;
    case 4:
        m_message->setText(QString());
        m_link->setText(QString());
        break;
    case 5:
        m_message->setText(m_policy.text("LAB_INVALID_SELECTION"));
        m_link->setText(QString());
        break;
    case 6:
        // 6 is not a message of its own: it clears an invalid-selection (5) or unreadable (8) note
        // and records 4. It returns before the number is stored, so m_messageNumber is never 6.
        if (m_messageNumber == 5 || m_messageNumber == 8) {
            m_message->setText(QString());
            m_link->setText(QString());
            m_messageNumber = 4;
        }
        return;
    case 7:
        m_message->setText(m_policy.text("LAB_OBS_AUTH_FAILD_RESET"));
        m_link->setText(QString());
        narrow();
        break;
    case 8:
        m_message->setText(StreamButtonView::listsUnreadableText());
        m_link->setText(QString());
        break;
    case 9:
        m_message->setText(m_policy.text("LAB_OBS_WAIT_KEYRING"));
        m_link->setText(QString());
        break;
    // An unknown number still hides the button, widens the line and is stored as shown.
    default:
        break;
    }
    m_messageNumber = number;
}

void PluginObsStudio::onDialogboxImageEdit()
{
    struct Picture {
        int on, off;
        const char *onAction, *offAction;
    };
    // Indexed by kind; the change numbers match the kind tables' picture entries, for example 25
    // and 26 for audio.
    static const Picture kPictures[] = { {}, { 4, 5, "PluginObsSceneOn", "PluginObsSceneOff" },
        { 8, 9, "PluginObsRecordOn", "PluginObsRecordOff" }, { 12, 13, "PluginObsStreamOn", "PluginObsStreamOff" },
        { 19, 20, "PluginObsSourceOn", "PluginObsSourceOff" }, { 25, 26, "PluginObsAudioOn", "PluginObsAudioOff" } };
    // Only pages pick pictures. A cancelled dialog, an empty build result or a picture equal to
    // the current one changes nothing, and the side edited follows m_onImage.
    if (!isPageType(m_type))
        return;
    const QString filter = m_policy.text("LAB_FILTER_IMAGE_FILES") + QStringLiteral("(*.jpg *.png *.gif)");
    const QString chosen = ModalRunner::getOpenFileName(nullptr, m_policy.text("LAB_FILTER_IMAGE_SELECT"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), filter);
    if (chosen.isEmpty())
        return;
    const QString made = runIconBuilder(chosen);
    SettingsSet &set = m_sets[m_type];
    QString &current = m_onImage ? set.imageOn : set.imageOff;
    if (made.isEmpty() || made == current)
        return;
    // The old picture stays: another button or profile may still show it; the store's
    // clean-up, which checks every profile, removes it when nothing does.
    current = made;
    if (m_onImage)
        onShowOnImage(true);
    else
        onShowOffImage(true);
    (m_onImage ? m_editImageOn : m_editImageOff) = made;
    const Picture &picture = kPictures[kindOf(m_type)];
    sendBackNewButtonSetting(m_onImage ? picture.on : picture.off);
    if (m_analytics) {
        // The uppercased file suffix is the reported format; for example, face.png gives PNG.
        const QString suffix = QFileInfo(made).suffix().toUpper();
        m_analytics->updateTrackingData(
            "ChangeWidgetPicture", m_onImage ? picture.onAction : picture.offAction, suffix, 0);
        if (m_type == SetupAudio)
            qDebug().noquote() << (m_onImage ? "[MSG][GA]GA_CHANEGWIDGETPICTURE,GA_PLUGINOBSAUDIOON,"
                                             : "[MSG][GA]GA_CHANEGWIDGETPICTURE,GA_PLUGINOBSAUDIOOFF,")
                    + suffix;
    }
}

void PluginObsStudio::onSwitchRefBtn_OpenSetup()
{
    // With an entry stored, a second one cannot be added: the list shows the one to replace.
    if (m_messageNumber == 3 && m_obsSettingsStored)
        m_delegate.LaunchSettingMembershipPage();
    else if (m_messageNumber == 3)
        m_delegate.LaunchSettingOBSAuthenticationPage();
    else if (m_messageNumber == 7)
        m_delegate.LaunchSettingMembershipPage();
}

void PluginObsStudio::onSwitchRefBtn_LedOpenSetup()
{
    m_delegate.LaunchSettingHWPage();
}

void PluginObsStudio::checkObsRunningUpdateWarning(bool force)
{
    // The stored password is not known yet: the sign-in waits for the keyring, whatever else
    // is missing too.
    if (m_obsInfoReceived && !m_passwordFinal)
        updatePropertyMessageData(9, force);
    else if (!checkIsOBSPluginRunning(QStringLiteral("obs")))
        updatePropertyMessageData(1, force);
    else if (!m_authenticationFailed)
        updatePropertyMessageData(2, force);
    // OBS Studio asks for a password and none is set: the arrow leads to where it is set.
    else if (m_password.isEmpty())
        updatePropertyMessageData(3, force);
    // Refused with the stored password: setting up again from the arrow would only meet the
    // account that exists.
    else
        updatePropertyMessageData(7, force);
}

namespace {
// One running check shared by every view and created on first call; resetRunningCheckForTests
// replaces it with a new default object.
ProcessRunningCheck &runningCheck()
{
    static ProcessRunningCheck check;
    return check;
}
} // namespace

std::function<qint64()> PluginObsStudio::s_clock;

void PluginObsStudio::resetRunningCheckForTests()
{
    runningCheck() = ProcessRunningCheck();
}

bool PluginObsStudio::checkIsOBSPluginRunning(const QString &text)
{
    // Asks the shared check about the process at the current time from nowMs, so the same clock
    // drives it and liveStatistics.
    return runningCheck().running(text, nowMs(), true);
}

} // namespace QrvPluginObsStudio
