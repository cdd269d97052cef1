/*
 * Implements the view shared by every Streamlabs key face and settings page, plus the family-wide
 * policy and state singletons those keys are built from. slobsFamily() wires the controller and
 * view factories, the looks and the rename change kinds. Each PluginSlobs lays out its face or
 * page widgets, talks to the command hub for lights and locking, and drives the collection, scene
 * and source selectors. A selector choice flows through listChosen, which stores the name, reports
 * the setting, then either queries the next level or sends the page update; per-selector guards
 * keep programmatic selections from re-entering as user choices. Presence (opened, closed, broken
 * connection) gates requests and switches a page between enabled selectors and a waiting message.
 */
#include "plugins/Streamlabs/PluginSlobs.h"

#include "plugins/OBS/CustomLabel.h"
#include "plugins/Streamlabs/CSLOBSController.h"
#include "plugins/base/ButtonResources.h"
#include "plugins/base/ScaleImageToFill.h"
#include "plugins/streaming/ControllerProtocol.h"
#include "ui/OpenFileDialogAndCopy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMovie>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyledItemDelegate>

using namespace ControllerProtocol;

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
static void initSlobsImages()
{
    // Registers the slobsImages resource so the :/images paths used throughout this file resolve.
    Q_INIT_RESOURCE(slobsImages);
}

namespace QrvPluginSlobs {

// One state object for the whole family. The policy points at it, and the switch-update logging
// below reads its switchRecord and switchStream flags.
StreamFamilyState &slobsFamilyState()
{
    static StreamFamilyState state;
    return state;
}

StreamFamilyPolicy &slobsFamily()
{
    // Built once on the first call. makeController and makeView are the family's factories: one
    // creates a CSLOBSController for a key, the other a new PluginSlobs view.
    static StreamFamilyPolicy policy = [] {
        StreamFamilyPolicy p;
        p.translationContext = "QrvPluginSlobs::PluginSlobs";
        // No usage statistics for this family.
        p.analyticsAction = QString();
        p.lightAppName = QStringLiteral("SLOBS");
        p.colourDelayMs = -1;
        p.state = &slobsFamilyState();
        p.changeCarriesType = false;
        p.makeController = [](QObject *parent, const QJsonObject *info) -> StreamButtonController * {
            return new CSLOBSController(parent, info);
        };
        p.makeView = []() -> StreamButtonView * { return new PluginSlobs; };
        p.facePressedLook = "image: url(:/images/mainpage_btn_click.png);";
        p.faceDisabledLook = "image: url(:/images/mainpage_btn_disable.png);";
        // Starts from the common settings change kinds, then appends the rename kinds. Each entry
        // gives a code, a name, a flag and the stored keys it touches.
        p.changeKinds = StreamFamilyPolicy::settingsChangeKinds();
        p.changeKinds += {
            { 34, "RENAME_SCENE_SCENE", false, { "SceneName" } },
            { 35, "RENAME_SCENE_COLLECTION", false, { "CollectionName" } },
            { 36, "RENAME_SOURCE_SOURCE", false, { "SourceName" } },
            { 37, "RENAME_SOURCE_SCENE", false, { "SceneName" } },
            { 38, "RENAME_SOURCE_COLLECTION", false, { "CollectionName" } },
            { 39, "RENAME_AUDIO_SOURCE", false, { "AudioName" } },
            { 41, "RENAME_AUDIO_COLLECTION", false, { "CollectionName" } },
        };
        return p;
    }();
    return policy;
}

namespace {
// Indexed by kindOf(); faceOffLook clamps the index to 0..5, so it always stays within these six
// entries.
const char *const kFaceOffImage[] = { "", "scenes_off", "record_off", "stream_off", "source_off", "mute_on" };
// Tooltip style appended to the style sheets of the tab bars, tab areas and page buttons.
const char *const kTooltip
    = "QToolTip {     color:rgb(161,161,161);     background-color:rgb(30,30,30);     font-size:12px;     border:0px "
      "/*    font-family:\"Arial\"; */}";
const char *const kCaptionStyle = "color: rgb(161,161,161);     font: bold 12px;     border:0px;     "
                                  "background-color:#00000000; /*    font-family:\"Arial\"; */";
const char *const kMessageStyle = "color: rgb(161,161,161);     font: 10px;     border:0px;     "
                                  "background-color:#00000000; /*    font-family:\"Arial\"; */";
const char *const kWaitText = "@Wait to connect to OBS plugin...";

// Orange when selected, dark grey otherwise. Used for the on/off image tabs and returned by
// tabLook.
QString barStyle(bool selected)
{
    return QStringLiteral("QPushButton {     background-color:%1;     border-radius: 2px } ")
               .arg(selected ? QStringLiteral("rgb(255,153,0)") : QStringLiteral("rgb(60,60,60)"))
        + QLatin1String(kTooltip);
}

// One process check shared by every view of the family; resetRunningCheckForTests replaces it with
// a fresh object.
ProcessRunningCheck &runningCheck()
{
    static ProcessRunningCheck check;
    return check;
}
} // namespace

// Process name passed to the shared running check by checkObsRunningUpdateWarning. s_clock is
// handed to monotonicMs by nowMs.
QString PluginSlobs::s_processName = QStringLiteral("obs");
std::function<qint64()> PluginSlobs::s_clock;

// Creates every face and page widget hidden and unplaced. drawSetupUI later lists which ones the
// current type uses and where, and linkSetup places them on the host.
PluginSlobs::PluginSlobs(QObject *parent)
    : StreamButtonView(slobsFamily(), parent)
{
    initButtonResources();
    // The static initialiser calls initSlobsImages once per process, however many views are made.
    static const bool imagesReady = (initSlobsImages(), true);
    Q_UNUSED(imagesReady)
    m_sets[6].imageOn = QStringLiteral(":/images/mainpage_btn_slobs_scenes_on.gif");
    m_sets[6].imageOff = QStringLiteral(":/images/mainpage_btn_slobs_scenes_off.png");

    // Face widgets: hidden children until linkSetup places them.
    m_faceImage = hiddenChild<QLabel>(m_deckWidget, "base");
    m_faceBk = hiddenChild<QLabel>(m_deckWidget, "baseBk");
    m_faceTitle = hiddenChild<QLabel>(m_deckWidget, "labelTitle");

    QWidget *page = m_propertyWidget;
    auto combo = [page](const char *name) {
        auto *c = hiddenChild<QComboBox>(page, name);
        // Owned by its combo box: setItemDelegate does not take the delegate over.
        c->setItemDelegate(new QStyledItemDelegate(c));
        return c;
    };
    // A read-only, unfocusable line edit used only as the page backdrop. linkSetup sizes it to the
    // page on first placement and keeps it below every widget placed after it.
    m_backdrop = new QLineEdit(page);
    m_backdrop->setObjectName("pageBackdrop");
    m_backdrop->setReadOnly(true);
    m_backdrop->setFocusPolicy(Qt::NoFocus);
    m_backdrop->hide();
    m_pageBase = hiddenChild<QLabel>(page, "base");
    m_titleCaption = hiddenChild<QLabel>(page, "labelTitle");
    m_collectionCaption = hiddenChild<QLabel>(page, "labelCollection");
    m_sceneCaption = hiddenChild<QLabel>(page, "labelScene");
    m_sourceCaption = hiddenChild<QLabel>(page, "labelSource");
    m_message = hiddenChild<QLabel>(page, "labelMessage");
    m_editTitle = hiddenChild<QLineEdit>(page, "EditTitle");
    m_comboCollection = combo("ComboCollection");
    m_comboScene = combo("ComboScene");
    m_comboSource = combo("ComboSource");
    m_switchLed = hiddenChild<QCheckBox>(page, "swicthLed");
    m_switchWindow = hiddenChild<QGroupBox>(page, "swicthWindow");
    // Created without a parent. The destructor deletes it, together with m_spacer, unless
    // m_switchRowBuilt says the row was assembled.
    m_switchLayout = new QHBoxLayout;
    m_switchLayout->setObjectName("layoutSwitch");
    m_switchCaption = hiddenChild<QLabel>(m_switchWindow, "labelLightSetting");
    m_goSetting = hiddenChild<QPushButton>(m_switchWindow, "pushBtnGoSetting");
    makePictureBlock(page);
    m_link = hiddenChild<CustomLabel>(page, "labelLinkMessage");
    // Same ownership as m_switchLayout: freed by the destructor unless the switch row was built.
    m_spacer = new QSpacerItem(372, 22, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// Leaves the registry first. For face types it then updates the light state and LED, stops the
// flash and movie, and schedules the controller for deletion.
PluginSlobs::~PluginSlobs()
{
    leaveRegistry();
    if (isFaceType(m_type)) {
        m_lightState = 3;
        updateLED(false);
        clearFlash();
        if (m_movie) {
            m_movie->stop();
            // deleteLater defers the delete to the event loop, so events already queued for the
            // movie are not delivered to a deleted object.
            m_movie->deleteLater();
            m_movie = nullptr;
        }
        if (m_controller)
            m_controller->deleteLater();
    }
    // The switch row's layout owns the spacer once assembled; otherwise both are ours.
    if (!m_switchRowBuilt) {
        delete m_spacer;
        delete m_switchLayout;
    }
    m_spacer = nullptr;
}

bool PluginSlobs::init(const QJsonObject &info)
{
    // Missing or non-numeric AppName gives 0.
    m_appName = info.value("AppName").toInt(0);
    initView(info);

    // Pages without a light of their own never talk to the command hub.
    if (isFaceType(m_type) || m_type == SetupRecord || m_type == SetupStream) {
        m_delegate.connectToServer();
        connect(&m_delegate, &KdMixerPluginDelegate::response, this, &PluginSlobs::rccResponse);
    }
    return true;
}

void PluginSlobs::connectPageButtons()
{
    // Seeds the edit copies from the current type's set; onDialogboxImageEdit later overwrites the
    // side that was changed.
    m_editImageOn = m_sets[m_type].imageOn;
    m_editImageOff = m_sets[m_type].imageOff;
    connect(m_editImage, &QPushButton::released, this, &PluginSlobs::onDialogboxImageEdit);
    // Only record and stream pages have the go-to-setting button wired to the LED setup.
    if (m_type == SetupRecord || m_type == SetupStream)
        connect(m_goSetting, &QPushButton::released, this, &PluginSlobs::onSwitchRefBtn_OpenSetup);
}

void PluginSlobs::connectPageHandlers()
{
    connect(m_editTitle, &QLineEdit::textEdited, this, &PluginSlobs::onTitleEdited);
    // Direct, in the combo's own context: the handler runs inside setCurrentIndex, while the
    // guard of a programmatic fill is still up.
    auto list = [this](QComboBox *combo, void (PluginSlobs::*slot)(int), Guard guard) {
        connect(
            combo, qOverload<int>(&QComboBox::currentIndexChanged), combo,
            [this, slot, guard](int i) {
                // listChosen and collectionRenamed raise m_guard[guard] around their own
                // setCurrentIndex calls. While it is up, the index change is not handed to the
                // slot.
                if (!m_guard[guard])
                    (this->*slot)(i);
            },
            Qt::DirectConnection);
    };
    // Each page wires only the selectors it shows. The scene page wires collection and scene; the
    // source page wires all three. The audio page wires collection and m_comboSource, which
    // doubles as the audio list under GuardAudio.
    switch (m_type) {
    case SetupScene:
        list(m_comboCollection, &PluginSlobs::onCombolistChanged_Collection, GuardCollection);
        list(m_comboScene, &PluginSlobs::onCombolistChanged_Scene, GuardScene);
        break;
    case SetupSource:
        list(m_comboCollection, &PluginSlobs::onCombolistChanged_CollectionSource, GuardCollection);
        list(m_comboScene, &PluginSlobs::onCombolistChanged_SceneSource, GuardScene);
        list(m_comboSource, &PluginSlobs::onCombolistChanged_SourceSource, GuardSource);
        break;
    case SetupAudio:
        list(m_comboCollection, &PluginSlobs::onCombolistChanged_CollectionAudio, GuardCollection);
        list(m_comboSource, &PluginSlobs::onCombolistChanged_SourceAudio, GuardAudio);
        break;
    default:
        break;
    }
}

// Reads the stepwise flag belonging to the given page type; non-list types are never stepwise.
bool PluginSlobs::stepwise(int pageType) const
{
    switch (pageType) {
    case SetupScene:
        return m_sceneListsStepwise;
    case SetupSource:
        return m_sourceListsStepwise;
    case SetupAudio:
        return m_audioListsStepwise;
    default:
        return false;
    }
}

// Sets only the current page's flag; other types ignore the call.
void PluginSlobs::setStepwise(bool on)
{
    if (m_type == SetupScene)
        m_sceneListsStepwise = on;
    else if (m_type == SetupSource)
        m_sourceListsStepwise = on;
    else if (m_type == SetupAudio)
        m_audioListsStepwise = on;
}

// Payloads and requests ---------------------------------------------------------------

bool PluginSlobs::sendGateOpen() const
{
    // Requests may go out only when there is a controller, the connection is not broken and the
    // application is not reported closed. sendFirstQuery uses this to learn whether its request
    // left.
    return m_controller && !m_connectionBroken && !m_slobsClosed;
}

// Actions -------------------------------------------------------------------------------

void PluginSlobs::buttonRun(QJsonObject &info)
{
    // While the application is closed, key presses are dropped before the base sees them.
    if (m_slobsClosed)
        return;
    StreamButtonView::buttonRun(info);
}

// Family looks and hooks ----------------------------------------------------------------

QString PluginSlobs::faceOffLook(int kind) const
{
    // For example, kind 3 selects "stream_off" and yields the image
    // :/images/mainpage_btn_slobs_stream_off.png.
    return QStringLiteral("border:0px;background-color:#00000000; image: url(:/images/mainpage_btn_slobs_%1.png);")
        .arg(QLatin1String(kFaceOffImage[qBound(0, kind, 5)]));
}

QString PluginSlobs::tabLook(bool selected) const
{
    return barStyle(selected);
}

// Ignores the value and re-announces the current switch. Record pages take the record path; every
// other type takes the stream path.
void PluginSlobs::ledUsingUpdated(bool led)
{
    Q_UNUSED(led)
    if (m_type == SetupRecord)
        onEventUpdateSwitch_Record();
    else
        onEventUpdateSwitch_Stream();
}

// Moves the collection selector to the new name under its guard, so the change neither runs
// listChosen nor reports a new choice.
void PluginSlobs::collectionRenamed(int kind, const QString &collection)
{
    m_guard[GuardCollection] = true;
    setComboboxNewIndexByName(m_comboCollection, collection);
    m_guard[GuardCollection] = false;
    // The scene and source still those of the old name: the answer settles them.
    if (kind == 4)
        sendQuery(pageQuery());
}

// Clears both the message and the link line after a rename.
void PluginSlobs::renameShown(int kind)
{
    Q_UNUSED(kind)
    showMessage(QString(), true);
}

// Faces ---------------------------------------------------------------------------------

void PluginSlobs::onDialogboxImageEdit()
{
    // Change codes for a new on or off image, indexed by kindOf(m_type). For example, kind 3
    // reports 12 or 13, the image codes in the stream key's apply list.
    static const int kOnCode[] = { 0, 4, 8, 12, 19, 25 };
    static const int kOffCode[] = { 0, 5, 9, 13, 20, 26 };
    // Only pages edit images; faces return at once.
    if (!isPageType(m_type))
        return;
    const QString filter = m_policy.text("LAB_FILTER_IMAGE_FILES") + QStringLiteral("(*.jpg *.png *.gif)");
    const QString chosen
        = openFileDialogAndCopy(nullptr, m_policy.text("LAB_FILTER_IMAGE_SELECT"), filter, nullptr, {}, true);
    if (chosen.isEmpty())
        return;
    SettingsSet &set = m_sets[m_type];
    // m_onImage tells which side the tabs are showing, and the chosen path replaces that side's
    // stored image. Choosing the image already stored returns, so nothing is redrawn or resent.
    QString &current = m_onImage ? set.imageOn : set.imageOff;
    if (chosen == current)
        return;
    current = chosen;
    if (m_onImage)
        onShowOnImage(true);
    else
        onShowOffImage(true);
    (m_onImage ? m_editImageOn : m_editImageOff) = chosen;
    const int kind = kindOf(m_type);
    sendBackNewButtonSetting(m_onImage ? kOnCode[kind] : kOffCode[kind]);
}

// Pages ---------------------------------------------------------------------------------

void PluginSlobs::drawSetupUI(int type)
{
    // Kinds 1, 4 and 5 show selector lists. The message line sits below the last row: top 190 for
    // kind 4 (three selectors), 146 for kinds 1 and 5 (two), and 56, just under the title,
    // otherwise.
    const int kind = kindOf(type);
    const bool lists = kind == 1 || kind == 4 || kind == 5;
    const int messageTop = kind == 4 ? 190 : lists ? 146 : 56;
    // Takes a width and height but stores inclusive right and bottom edges. For example, the base
    // at 0,0 with size 970x228 is stored as 0..969 by 0..227.
    auto at = [this](QWidget *w, const char *name, int x, int y, int width, int height) {
        m_table.insert(w, QLatin1String(name), x, y, x + width - 1, y + height - 1);
    };
    // Cleared first, so a redraw for another type keeps no widget from the previous layout in the
    // table.
    m_table.clear();
    at(m_pageBase, "base", 0, 0, 970, 228);
    at(m_titleCaption, "labelTitle", 286, 16, 344, 22);
    if (lists) {
        at(m_collectionCaption, "labelCollection", 286, 62, 344, 22);
        // Kind 5 drops the scene row and puts the source caption and selector in its place. Kind 4
        // adds the source row below the scene.
        if (kind == 5) {
            at(m_sourceCaption, "labelSource", 286, 106, 344, 22);
        } else {
            at(m_sceneCaption, "labelScene", 286, 106, 344, 22);
            if (kind == 4)
                at(m_sourceCaption, "labelSource", 286, 150, 344, 22);
        }
    }
    at(m_message, "labelMessage", 286, messageTop, 344, 22);
    at(m_editTitle, "EditTitle", 286, 38, 344, 22);
    if (lists) {
        at(m_comboCollection, "ComboCollection", 286, 84, 344, 22);
        if (kind == 5) {
            at(m_comboSource, "ComboSource", 286, 128, 344, 22);
        } else {
            at(m_comboScene, "ComboScene", 286, 128, 344, 22);
            if (kind == 4)
                at(m_comboSource, "ComboSource", 286, 172, 344, 22);
        }
    } else {
        at(m_switchLed, "swicthLed", 286, 186, 30, 22);
        at(m_switchWindow, "swicthWindow", 316, 186, 314, 22);
    }

    m_propertyWidget->setStyleSheet("background-color:rgb(40,40,40); ");
    m_pageBase->setStyleSheet("border:0px;background-color:rgb(40,40,40); ");
    // All four captions get their style and text even when the layout leaves some out; only the
    // table decides what is placed.
    for (QLabel *caption : { m_titleCaption, m_collectionCaption, m_sceneCaption, m_sourceCaption }) {
        caption->setStyleSheet(kCaptionStyle);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    m_titleCaption->setText(m_policy.text("LAB_PLUGIN_TITLE"));
    m_collectionCaption->setText(m_policy.text("LAB_PLUGIN_COLLECTION"));
    m_sceneCaption->setText(m_policy.text("LAB_PLUGIN_SCENE"));
    m_sourceCaption->setText(m_policy.text("LAB_PLUGIN_SOURCE"));
    // The link label shares the message style and is cleared with it. It is placed over the
    // message line further down.
    for (QLabel *message : { m_message, static_cast<QLabel *>(m_link) }) {
        message->setStyleSheet(kMessageStyle);
        message->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        message->setText(QString());
    }
    // Plain text, so a message built from names sent by the application is never read as rich
    // text.
    m_message->setTextFormat(Qt::PlainText);
    m_editTitle->setStyleSheet("QLineEdit {     background-color:#1E1E1E;     color: rgb(161, 161, 161);     "
                               "font-size:12px;     padding-left:6px;     border:0px;     border-radius: 3px; }"
                               "QLineEdit:focus {     border: 1px solid #FF9900;     border-radius: 3px; }");
    if (lists) {
        static const char *const kComboLook
            = "QComboBox {     background-color:#1E1E1E;     color:#A1A1A1;     font-size:12px;     "
              "border-radius: 3px;     padding: 3px; }"
              "QComboBox::down-arrow {     image: url(:/images/component_btn_dropdown_n.png);     width: 22px;     "
              "height: 22px; }"
              "QComboBox::down-arrow:hover {     background-image: url(:/images/component_btn_dropdown_m.png); }"
              "QComboBox::down-arrow:pressed {     background-image: url(:/images/component_btn_dropdown_c.png); }"
              "QComboBox::down-arrow:disabled {     background-image: url(:/images/component_btn_dropdown_d.png); }"
              "QComboBox::drop-down {     subcontrol-origin: padding;     subcontrol-position: top right;     "
              "width: 22px;     height: 22px;     border-left: 1px solid #1E1E1E;     "
              "border-top-right-radius: 3px;     border-bottom-right-radius: 3px; }"
              "QComboBox QAbstractItemView {     background-color:#1E1E1E;     border:0px;     outline:0px;     "
              "margin-top:0px;     padding-bottom:0px; }"
              "QComboBox QAbstractItemView::item {     background-color:#1E1E1E;     color:#A1A1A1;     "
              "font-size:12px;     min-height: 18px; }"
              "QComboBox QAbstractItemView::item:hover {     color:#FF9900;     border: 1px solid #FF9900;     "
              "background-color:#1E1E1E; }"
              "QComboBox QAbstractItemView::item:pressed {     color:#FF9900;     border: 1px solid #FF9900;     "
              "background-color:#1E1E1E; }"
              "QComboBox QAbstractItemView::item:disabled {     color:#5E5E5E;     border: 1px solid #FF9900;     "
              "background-color:#1E1E1E; }";
        for (QComboBox *combo : { m_comboCollection, m_comboScene, m_comboSource })
            combo->setStyleSheet(kComboLook);
    } else {
        m_switchLed->setText(QString());
        m_switchLed->setStyleSheet(
            "QCheckBox {     color: rgb(161, 161, 161);     font-size:10px;     border:0px; }"
            "QCheckBox:disabled {     color: rgba(161, 161, 161, 128); }"
            "QCheckBox::indicator {     width: 22px;     height: 22px; }"
            "QCheckBox::indicator:unchecked {     image: url(:/images/component_switchtoggle_uncheck_n.png); }"
            "QCheckBox::indicator:checked {     image: url(:/images/component_switchtoggle_check_c.png); }"
            "QCheckBox:unchecked {     color: rgba(161,161,161,30%); }"
            "QCheckBox:checked {     color: rgb(255,153,0); }");
        m_switchWindow->setTitle(QString());
        m_switchWindow->setStyleSheet("color: rgb(161,161,161);     font: 12px;     border:0px;     "
                                      "background-color:#00000000;");
        m_switchCaption->setStyleSheet("color: rgb(161,161,161);     font: 12px;     border:0px;     "
                                       "background-color:#00000000;");
        m_switchCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_switchCaption->setText(m_policy.text("LAB_VIDORRA_LIGHTSETTING"));
        m_goSetting->setText(QString());
        m_goSetting->setStyleSheet(
            "QPushButton {     image: url(:/images/component_btn_point_block_b_n.png);     color: rgb(255,255,255);    "
            " "
            "border:0px;     background-color:#00000000; }"
            "QPushButton:hover {     image: url(:/images/component_btn_point_block_b_m.png); }"
            "QPushButton:disabled {     image: url(:/images/component_btn_point_block_b_d.png); }"
            "QPushButton:pressed {     image: url(:/images/component_btn_point_block_b_c.png); }"
            + QString::fromLatin1(kTooltip));
        m_goSetting->setToolTip(m_policy.text("LAB_MIC_GOSETTING"));
        // Set on the layout before buildSwitchRow attaches it, so the assembled switch row has no
        // margins.
        m_switchLayout->setContentsMargins(0, 0, 0, 0);
    }

    // The key-image block.
    at(m_imageBar, "labelImageBar", 35, 20, 221, 188);
    at(m_imageBarCaption, "labelBtnImageBarLabelScene", 45, 26, 201, 18);
    at(m_imageBarSize, "labelBtnImageBarSizeScene", 45, 48, 201, 10);
    at(m_preview, "labelBtnImageScene", 108, 81, 75, 54);
    at(m_previewTitle, "labelBtnTitleScene", 108, 114, 75, 15);
    at(m_editImage, "pushBtnEditScene", 224, 176, 22, 22);
    at(m_onTab, "pushBtnSetOnImageScene", 48, 194, 30, 4);
    at(m_onTabArea, "pushBtnSetOnImageBaseScene", 45, 188, 36, 16);
    at(m_offTab, "pushBtnSetOffImageScene", 84, 194, 30, 4);
    at(m_offTabArea, "pushBtnSetOffImageBaseScene", 81, 188, 36, 16);
    // The link line lies above everything, in the message line's place.
    at(m_link, "labelMessage", 286, messageTop, 344, 22);

    m_imageBar->setStyleSheet("border:0px;     background-color:#00000000;     background-image: "
                              "url(:/images/img_settingblock_buttonarea.png);");
    m_imageBarCaption->setStyleSheet("color: rgb(161,161,161);     font-family:\"Arial\";     font: bold 12px;     "
                                     "border:0px;     background-color:#00000000;");
    m_imageBarCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_imageBarCaption->setText(m_policy.text("LAB_PLUGIN_HOTKEY"));
    m_imageBarSize->setStyleSheet("color: rgb(161,161,161);     font-family:\"Arial\";     font: bold 8px;     "
                                  "border:0px;     background-color:#00000000;");
    m_imageBarSize->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_imageBarSize->setText(m_policy.text("1 x 1"));
    // Placeholder preview by kind: 2 shows the record image, 3 the stream image, any other kind
    // the scenes image.
    const char *placeholder = kind == 2 ? "record_on" : kind == 3 ? "stream_on" : "scenes_on";
    m_preview->setStyleSheet(QStringLiteral(
        "border:0px;     background-color:#00000000;     image: url(:/images/mainpage_btn_slobs_%1.gif);")
                                 .arg(QLatin1String(placeholder)));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setText(QString());
    m_previewTitle->setStyleSheet("color: rgb(255,255,255);     font-size:13px;     border:1px;     "
                                  "background-color:#00000000;");
    m_previewTitle->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // Titles come from the profile: shown as text only.
    m_previewTitle->setTextFormat(Qt::PlainText);
    m_previewTitle->setText(QString());
    m_editImage->setStyleSheet("QPushButton {     image: url(:/images/component_btn_edit_n.png);     color: "
                               "rgb(255,255,255);     border:0px;  "
                               "   background-color:#00000000; }"
                               "QPushButton:hover {     image: url(:/images/component_btn_edit_m.png); }"
                               "QPushButton:disabled {     image: url(:/images/component_btn_edit_d.png); }"
                               "QPushButton:pressed {     image: url(:/images/component_btn_edit_c.png); }"
        + QString::fromLatin1(kTooltip));
    m_editImage->setToolTip(
        m_policy.text("LAB_IMG_PX") + QLatin1Char('\n') + QStringLiteral("Support Formats PNG, JPG, GIF"));
    m_onTab->setStyleSheet(barStyle(true));
    m_offTab->setStyleSheet(barStyle(false));
    for (QPushButton *area : { m_onTabArea, m_offTabArea })
        area->setStyleSheet(QString::fromLatin1("QPushButton {     border:0px;     background-color:#00000000; }")
            + QLatin1String(kTooltip));
    m_onTab->setToolTip(m_policy.text("LAB_TIP_ON"));
    m_onTabArea->setToolTip(m_policy.text("LAB_TIP_ON"));
    m_offTab->setToolTip(m_policy.text("LAB_TIP_OFF"));
    m_offTabArea->setToolTip(m_policy.text("LAB_TIP_OFF"));
}

// Places the widgets drawSetupUI put in the table onto the page or the deck widget. Types that are
// neither face nor page return, and so does a missing host widget.
void PluginSlobs::linkSetup(QWidget *host, int kind)
{
    Q_UNUSED(host)
    const bool page = isPageType(kind);
    if (!isFaceType(kind) && !page)
        return;
    QWidget *target = page ? m_propertyWidget.data() : m_deckWidget.data();
    if (!target)
        return;
    if (page) {
        // The backdrop lies below everything attached after it.
        if (!m_placed) {
            m_backdrop->setGeometry(0, 0, target->width(), target->height());
            m_backdrop->show();
        }
        m_backdrop->raise();
    }
    // Each placed widget above the ones before it, the backdrop included.
    const bool placed = placeWidgets(target, true);
    if (!page)
        return;
    // The switch row is built only when placeWidgets returns true.
    if (placed)
        buildSwitchRow(kind, m_goSetting);
    // Records whether the send gate held the first query back. updateSetupUiDisplay resends it
    // once the page becomes usable.
    m_firstQueryHeld = !sendFirstQuery();
    showSide(m_onImage, true);
}

// The page's first question; false when the send gate held it back.
bool PluginSlobs::sendFirstQuery()
{
    // The type is clamped to 0..10 before indexing m_sets.
    const SettingsSet &set = m_sets[qBound(0, m_type, 10)];
    if (m_type == SetupScene) {
        // Flags first: the answer may arrive inside the request.
        m_sceneListsStepwise = set.collection.isEmpty() || set.scene.isEmpty();
        return sendQuery(pageQuery());
    }
    if (m_type == SetupSource) {
        // With all three names stored, the page asks the full query at once. Otherwise it turns
        // stepwise and starts from the collection list.
        if (!set.collection.isEmpty() && !set.scene.isEmpty() && !set.source.isEmpty()) {
            m_sourceListsStepwise = false;
            return sendQuery(pageQuery());
        }
        m_sourceListsStepwise = true;
        // The gate is read before the request is sent, and that value is what the caller learns.
        const bool open = sendGateOpen();
        sendObsRequest(nullptr, kGetSceneCollectionList, QStringLiteral("30"));
        return open;
    }
    if (m_type == SetupAudio) {
        // The audio page needs only a collection and an audio name for the full query. Otherwise
        // it turns stepwise and starts from the collection list, as the source page does.
        if (!set.collection.isEmpty() && !set.audio.isEmpty()) {
            m_audioListsStepwise = false;
            return sendQuery(pageQuery());
        }
        m_audioListsStepwise = true;
        const bool open = sendGateOpen();
        sendObsRequest(nullptr, kGetSceneCollectionList, QStringLiteral("30"));
        return open;
    }
    // Pages without lists have no first question and count as sent.
    return true;
}

// The message is always replaced; the link line is cleared only when clearLink is set.
void PluginSlobs::showMessage(const QString &message, bool clearLink)
{
    m_message->setText(message);
    if (clearLink)
        m_link->setText(QString());
}

// stored receives the chosen name and changedType is the code reported for it. always reports even
// an empty name. last ends the chain with a page update instead of a query for the next level.
void PluginSlobs::listChosen(
    QComboBox *combo, const QStringList &names, int index, QString &stored, int changedType, bool always, bool last)
{
    // A row outside the list (an emptied selector reports -1) names nothing.
    if (index < 0 || index >= names.size())
        return;
    if (combo->currentIndex() != index) {
        // Called as a slot with another row: the selection it makes is ours, not a new choice.
        const Guard guard = combo == m_comboCollection ? GuardCollection
            : combo == m_comboScene                    ? GuardScene
            : m_type == SetupAudio                     ? GuardAudio
                                                       : GuardSource;
        m_guard[guard] = true;
        combo->setCurrentIndex(index);
        m_guard[guard] = false;
    }
    stored = names.at(index);
    // For example, the scene page's collection choice (code 2, always false) is reported only when
    // the name is non-empty. The source and audio choices (codes 18 and 24, always true) are
    // reported even when empty.
    if (always || !stored.isEmpty())
        sendBackNewButtonSetting(changedType);
    if (last) {
        sendPageUpdate();
    } else {
        // The names below follow the controller's first entries for the new choice (it
        // answers before sendQuery returns).
        m_adoptFallbacks = true;
        sendQuery(pageQuery());
        m_adoptFallbacks = false;
    }
}

// Each slot checks its page type, then passes its list, stored name, change code and chain
// position to listChosen. The scene page ends its chain at the scene, the source page at the
// source, and the audio page at the audio source.
void PluginSlobs::onCombolistChanged_Collection(int index)
{
    if (m_type == SetupScene)
        listChosen(m_comboCollection, m_collectionNames, index, m_sets[SetupScene].collection, 2, false, false);
}

void PluginSlobs::onCombolistChanged_Scene(int index)
{
    if (m_type == SetupScene)
        listChosen(m_comboScene, m_sceneNames, index, m_sets[SetupScene].scene, 3, false, true);
}

void PluginSlobs::onCombolistChanged_CollectionSource(int index)
{
    if (m_type == SetupSource)
        listChosen(m_comboCollection, m_collectionNames, index, m_sets[SetupSource].collection, 16, false, false);
}

void PluginSlobs::onCombolistChanged_SceneSource(int index)
{
    if (m_type == SetupSource)
        listChosen(m_comboScene, m_sceneNames, index, m_sets[SetupSource].scene, 17, false, false);
}

void PluginSlobs::onCombolistChanged_SourceSource(int index)
{
    if (m_type == SetupSource)
        listChosen(m_comboSource, m_sourceNames, index, m_sets[SetupSource].source, 18, true, true);
}

void PluginSlobs::onCombolistChanged_CollectionAudio(int index)
{
    if (m_type == SetupAudio)
        listChosen(m_comboCollection, m_collectionNames, index, m_sets[SetupAudio].collection, 23, false, false);
}

void PluginSlobs::onCombolistChanged_SourceAudio(int index)
{
    if (m_type == SetupAudio)
        listChosen(m_comboSource, m_sourceNames, index, m_sets[SetupAudio].audio, 24, true, true);
}

// Only record and stream pages open the LED setup; other types log nothing and return.
void PluginSlobs::onSwitchRefBtn_OpenSetup()
{
    if (m_type == SetupRecord)
        qDebug().noquote() << "[onSwitchRefBtn_OpenSetup][Record]Open surround LED setup.";
    else if (m_type == SetupStream)
        qDebug().noquote() << "[onSwitchRefBtn_OpenSetup][Stream]Open surround LED setup.";
    else
        return;
    m_delegate.updateSettingLoginPage();
}

// Saved copies ----------------------------------------------------------------------------

void PluginSlobs::report()
{
    // Sends a page update only when namesChanged reports a difference from the saved copies.
    if (namesChanged())
        sendPageUpdate();
}

// Searches the selector's own name list, bounded by the smaller of the row count and the list
// size. An unknown name leaves the selection as it was. The caller raises the guard when the
// change must not count as a choice.
void PluginSlobs::setComboboxNewIndexByName(QComboBox *combo, const QString &name)
{
    if (!combo)
        return;
    // Any selector other than collection or scene uses m_sourceNames, which also backs the audio
    // list.
    const QStringList &names = combo == m_comboCollection ? m_collectionNames
        : combo == m_comboScene                           ? m_sceneNames
                                                          : m_sourceNames;
    const int last = qMin(combo->count(), names.size());
    for (int i = 0; i < last; ++i)
        if (names.at(i) == name) {
            combo->setCurrentIndex(i);
            return;
        }
}

// Presence --------------------------------------------------------------------------------

void PluginSlobs::onOpened()
{
    // Cleared before the base handles the opening, so sendGateOpen already reports open during
    // that handling.
    m_slobsClosed = false;
    StreamButtonView::onOpened();
}

void PluginSlobs::onClosed()
{
    // Does not call the base. The page just disables its selectors and shows the waiting text
    // through updateSetupUiDisplay.
    m_slobsClosed = true;
    updateSetupUiDisplay(false);
}

// Faces redraw as usable or not. Pages enable or disable their selectors, then choose the message:
// the waiting text when the application is closed, the running-check warning when only the
// connection broke.
void PluginSlobs::updateSetupUiDisplay(bool force)
{
    Q_UNUSED(force)
    const bool unusable = m_connectionBroken || m_slobsClosed;
    if (isFaceType(m_type)) {
        updateFaceDisplay(unusable);
        return;
    }
    if (!isPageType(m_type))
        return;
    enableSelectors(!unusable);
    if (unusable) {
        if (m_slobsClosed)
            m_message->setText(m_policy.text(kWaitText));
        else
            checkObsRunningUpdateWarning();
        return;
    }
    // Unreadable lists stay told until lists that could be read come.
    showMessage(m_listsUnreadable ? listsUnreadableText() : QString(), true);
    // After a break the opening comes before the connection state: the first question met
    // the gate still closed and goes out now.
    if (m_firstQueryHeld)
        m_firstQueryHeld = !sendFirstQuery();
}

// The running check is made before the page test. Only pages show the launch warning, and the link
// line is cleared only when the process is not found running.
void PluginSlobs::checkObsRunningUpdateWarning()
{
    const bool running = checkIsOBSPluginRunning(s_processName);
    if (!isPageType(m_type))
        return;
    showMessage(m_policy.text("LAB_PLUGIN_LAUNCH_STLOBS"), !running);
}

void PluginSlobs::resetRunningCheckForTests()
{
    // Replaces the shared check with a fresh default one.
    runningCheck() = ProcessRunningCheck();
}

qint64 PluginSlobs::nowMs()
{
    // s_clock is routed through monotonicMs, so the time source can be replaced.
    return monotonicMs(s_clock);
}

bool PluginSlobs::checkIsOBSPluginRunning(const QString &text)
{
    return runningCheck().running(text, nowMs(), false);
}

// Lights and the command hub -------------------------------------------------------------

void PluginSlobs::rccResponse(const QJsonObject &frame)
{
    // Frames without a task field are ignored.
    if (!frame.contains("task"))
        return;
    const QString task = frame.value("task").toString();
    // On registration: subscribe to function-key slot updates and turn the LED off. Scene, source
    // and audio keys also subscribe to property display updates.
    if (task == QLatin1String("remote.command.register.to.server")) {
        m_delegate.subscribeSubject("remote.subject.functionkey.slot");
        updateLED(false);
        if (m_type == ButtonScene || m_type == ButtonSource || m_type == ButtonAudio)
            m_delegate.subscribeSubject("remote.subject.property.display");
    } else if (task == QLatin1String("remote.command.query.functionkey.slot")) {
        updateLED(true);
    } else if (task == QLatin1String("remote.command.query.property.display.item") && frame.value("id").isString()) {
        const QString id = frame.value("id").toString();
        // An id naming this key unlocks it when locked. Any other id, LEAVE_PROPERTY included,
        // locks it when unlocked. A key already in the target state is left alone.
        if (id == m_uuid && m_locked) {
            qDebug() << "[MSG] OBS UNlock item!";
            unlock();
        } else if ((id == QLatin1String("LEAVE_PROPERTY") || id != m_uuid) && !m_locked) {
            qDebug() << "[MSG] OBS LEAVE_PROPERTY...";
            lock();
        }
    }
}

void PluginSlobs::onSwitchClick(int state)
{
    if (m_type == SetupRecord)
        qDebug().nospace() << "[onSwitchClick][Record]int=" << state << ",ID=" << m_uuid;
    else if (m_type == SetupStream)
        qDebug().nospace() << "[onSwitchClick][STREAM]int=" << state << ",ID=" << m_uuid;
    // Logs only on record and stream pages, then always hands the click to the base.
    StreamButtonView::onSwitchClick(state);
}

void PluginSlobs::onEventUpdateSwitch_Record()
{
    // Logs the shared family flag for this key, then defers to the base.
    qDebug().nospace() << "[onEventUpdateSwitch_Record]int=" << (slobsFamilyState().switchRecord ? "true" : "false")
                       << ",ID=" << m_uuid;
    StreamButtonView::onEventUpdateSwitch_Record();
}

void PluginSlobs::onEventUpdateSwitch_Stream()
{
    qDebug().nospace() << "[onEventUpdateSwitch_Stream]int=" << (slobsFamilyState().switchStream ? "true" : "false")
                       << ",ID=" << m_uuid;
    StreamButtonView::onEventUpdateSwitch_Stream();
}

} // namespace QrvPluginSlobs
