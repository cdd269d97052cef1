#include "ui/WidgetMixer.h"

#include "device/ImageDominantColor.h"
#include "device/RenderTransferFPS.h"
#include "settings/CommonSettingController.h"
#include "ui/DialogMixerModeMenu.h"
#include "ui/DialogPluginCtrlMenu.h"
#include "ui/DialogProfileEventMessage.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetMixerForm.h"
#include "ui/WidgetVirtualPanel.h"

#include "ui/UiImages.h"
#include "ui/WidgetAudioMixerHalfCell.h"
#include "ui/WidgetAudioMixerNodeCell.h"
#include "ui/WidgetAudioMixerSubCell.h"
#include "ui/WidgetEmptyInfoCell.h"
#include "ui/WidgetHotKeyNodeCell.h"
#include "ui/WidgetHotKeySubCell.h"
#include "ui/WidgetKnobCell.h"
#include "ui/WidgetKnobInfoCell.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTime>
#include <QTimer>

namespace {
// Event codes the page sends or handles.
enum : int {
    CodeDeleteMenu = 2,
    CodeTouchPanelRendered = 265,
    CodeFunctionKeyIconRendered = 266,
    CodeDeletePlugin = 402,
    CodeQueryPluginWidget = 404,
    CodeRestorePluginWidget = 405,
    CodeExecPlugin = 406,
    CodeQueryPluginProperty = 407,
    CodeDeletePlugins = 408,
    CodeGroupExpanded = 500,
    CodeDeckMuted = 502,
    CodeDeckVolume = 503,
    CodeKnobMuted = 504,
    CodeKnobVolume = 505,
    CodeKnobMonitor = 506,
    CodeSyncKnobMuted = 507,
    CodeMixerModeAndDeck = 509,
    CodeKnobClicked = 510,
    CodeCreateWidgetsProfile = 550,
    CodeCopyWidgetsProfile = 551,
    CodeDeleteWidgetsProfile = 552,
    CodeRenameWidgetsProfile = 553,
    CodeSwitchWidgetsProfile = 554,
    CodeRestoreWidgetsProfile = 556,
    CodeWidgetsPage = 557,
    CodeCreateMixerProfile = 558,
    CodeCopyMixerProfile = 559,
    CodeDeleteMixerProfile = 560,
    CodeRenameMixerProfile = 561,
    CodeSwitchMixerProfile = 563,
    CodeRestoreMixerProfile = 564,
    CodeSkipDeleteTip = 1000,
    CodeSkipOverwriteTip = 1001,
};

constexpr int ParameterCount = 50;

// Positions of a parameter list; a position past the end reads as invalid.
QVariant at(const QVariant &value, int position)
{
    const QVariantList list = value.toList();
    return position >= 0 && position < list.size() ? list.at(position) : QVariant();
}

// An int position the sender filled; a missing or non-numeric one makes the event unusable.
bool intAt(const QVariant &value, int position, int &out)
{
    const QVariant v = at(value, position);
    bool ok = false;
    out = v.isValid() ? v.toInt(&ok) : 0;
    return ok;
}

QVariantList parameterList()
{
    QVariantList list;
    list.reserve(ParameterCount);
    for (int i = 0; i < ParameterCount; ++i)
        list.append(QVariant());
    return list;
}

qint64 msecsSinceMidnight()
{
    return QTime::currentTime().msecsSinceStartOfDay();
}

const QString focusOuterStyle = QStringLiteral("background-color:rgba(0,0,0,0);border-color:rgb(255,153,0);border-"
                                               "width:2px;border-style:solid;border-radius:2.5px");
const QString placeableOuterStyle = QStringLiteral("background-color:rgba(0,0,0,0);border-color:rgb(128,87,26);border-"
                                                   "width:2px;border-style:solid;border-radius:2.5px");
const QString blockedOuterStyle = QStringLiteral("background-color:rgba(0,0,0,0);border-color:rgba(0,0,0,30%);border-"
                                                 "width:1px;border-style:solid;border-radius:2.5px");
const QString blockedInnerStyle = QStringLiteral("background-color:rgba(0,0,0,0);border-color:rgba(0,0,0,30%);border-"
                                                 "width:2px;border-style:solid;border-radius:0px");

void setStyleIfChanged(QWidget *w, const QString &style)
{
    if (w->styleSheet() != style)
        w->setStyleSheet(style);
}

// Drawer row positions.
constexpr int RowCategory = 1;
constexpr int RowLabel = 2;
constexpr int RowChannelType = 4;
constexpr int RowWidth = 8;
constexpr int RowHeight = 9;
constexpr int RowKind = 11;
constexpr int RowSub = 12;
constexpr int RowIcon = 13;
constexpr int RowMuted = 14;
constexpr int RowVolume = 15;
constexpr int RowMixer = 19;
constexpr int CodeCreatePlugin = 400;
constexpr int CodeUpdatePlugin = 401;
const QString focusInnerStyle = QStringLiteral("background-color:rgba(0,0,0,0);border-color:rgba(0,0,0,50%);border-"
                                               "width:2px;border-style:solid;border-radius:0px");
} // namespace

WidgetMixer::WidgetMixer(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<WidgetMixerForm>())
{
    ensureUiImages();
    ui->setupUi(this);
    setFocusPolicy(Qt::StrongFocus);

    // One property panel for the chosen input, made a child of the information area when shown.
    m_knobInfoCell = new WidgetKnobInfoCell(nullptr);
    connect(m_knobInfoCell, &WidgetKnobInfoCell::eventDidDispatch, this, &WidgetMixer::eventReceived);

    m_movingBorderOuter = new QLabel(this);
    m_movingBorderInner = new QLabel(this);
    m_focusBorderOuter = new QLabel(this);
    m_focusBorderInner = new QLabel(this);
    m_hoverBorderOuter = new QLabel(this);
    m_hoverBorderInner = new QLabel(this);
    for (QLabel *frame : { m_movingBorderOuter, m_movingBorderInner, m_focusBorderOuter, m_focusBorderInner,
             m_hoverBorderOuter, m_hoverBorderInner }) {
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->hide();
    }

    m_faceHolder = new QWidget(this);
    m_faceHolder->setObjectName(QStringLiteral("faceHolder"));
    m_faceHolder->setGeometry(0, 0, 0, 0);
    m_faceHolder->hide();

    m_virtualPanel = new WidgetVirtualPanel(nullptr);
    m_virtualPanel->setParent(ui->widgetVirtualContainer);
    m_virtualPanel->show();

    m_renderTimer = new QTimer(this);
    connect(m_renderTimer, &QTimer::timeout, this, &WidgetMixer::onTouchPanelRender);
    m_renderTimer->start(RenderIntervalMs);
    QTimer::singleShot(FirstFunctionKeyRenderMs, this, &WidgetMixer::onFunctionKeyLedRender);

    m_engineeringMode = CommonSettingController::getInstance()->getEngineeringMode();
    if (m_engineeringMode) {
        m_frameCount = 0;
        m_lastRateTime = msecsSinceMidnight();
    } else {
        ui->lblUi->hide();
        ui->lblUiFps->hide();
    }

    // Hover marks appear only while the pointer is over their area.
    for (QWidget *mark : std::initializer_list<QWidget *> { ui->imgKnobHoverL, ui->imgKnobHoverR, ui->imgHotkeyHoverL,
             ui->imgHotkeyHoverR, ui->imgWidgetsHover, ui->imgHoverFunctionkey[0], ui->imgHoverFunctionkey[1],
             ui->imgHoverFunctionkey[2], ui->imgHoverFunctionkey[3] })
        mark->hide();

    ui->lineAudioMix->hide();
    ui->imgAudioMixerMark->hide();
    ui->bgWidgets->installEventFilter(this);
    connect(ui->listWidgetComDrawer, &QListWidget::itemPressed, this, &WidgetMixer::on_listWidgetComDrawer_itemPressed);
    connect(this, &WidgetMixer::requestUpdateKnobAudioVolume, this, &WidgetMixer::onUpdateKnobAudioVolume,
        Qt::QueuedConnection);
}

WidgetMixer::~WidgetMixer()
{
    m_pluginCategories.clear();
    // Faces belong to their plug-ins: take them off the replica so deleting it spares them.
    for (const QPointer<QWidget> &face : qAsConst(m_keyFaces)) {
        if (face) {
            face->hide();
            face->setParent(nullptr);
        }
    }
    for (const QPointer<QWidget> &overlay : qAsConst(m_overlays)) {
        if (overlay) {
            overlay->hide();
            overlay->setParent(nullptr);
            overlay->deleteLater();
        }
    }
    m_keyFaces.clear();
    m_overlays.clear();
    for (QWidget *parked : m_faceHolder->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        parked->setParent(nullptr);
    delete m_renderTimer;
    m_renderTimer = nullptr;
    // Kept without a parent until first shown, then a child of the information area: delete once.
    delete m_emptyInfoCell.data();
    delete m_knobInfoCell.data();
}

void WidgetMixer::initUi()
{
    ui->cbProfileList->setView(new QListView(ui->cbProfileList));

    connect(ui->btnAddProfile, &QPushButton::clicked, this, &WidgetMixer::onAddProfile);
    connect(ui->btnCopyProfile, &QPushButton::clicked, this, &WidgetMixer::onCopyProfile);
    connect(ui->btnEditProfile, &QPushButton::clicked, this, &WidgetMixer::onRenameProfile);
    connect(ui->btnDeleteProfile, &QPushButton::clicked, this, &WidgetMixer::onDeleteProfile);
    connect(ui->btnRestoreProfile, &QPushButton::clicked, this, &WidgetMixer::onRestoreProfile);
    connect(ui->btnDeletePlugin, &QPushButton::clicked, this, &WidgetMixer::onDeleteSelectedPlugin);
    // The title bar's "..." shows the microphone effects while the microphone input is selected.
    connect(ui->btnMicAudioEffect, &QPushButton::clicked, this, [this] {
        if (m_knobInfoCell)
            m_knobInfoCell->showMicAudioEffect();
    });

    setPluginInfoData(false);

    m_mixerGroup = new QButtonGroup(this);
    m_mixerGroup->setExclusive(true);
    m_mixerGroup->addButton(ui->btnIndicatorMixer1, 0);
    m_mixerGroup->addButton(ui->btnIndicatorMixer2, 1);
    connect(m_mixerGroup, &QButtonGroup::idClicked, this, &WidgetMixer::onIndicatorMixerClicked);
    ui->btnIndicatorMixer1->setChecked(true);

    m_pageGroup = new QButtonGroup(this);
    m_pageGroup->setExclusive(true);
    for (int i = 0; i < 5; ++i)
        m_pageGroup->addButton(ui->btnIndicatorPage[i], i);
    connect(m_pageGroup, &QButtonGroup::idClicked, this, &WidgetMixer::onIndicatorPageClicked);

    connect(ui->btnIndicatorPageBackward, &QPushButton::clicked, this, &WidgetMixer::onPreviousPage);
    connect(ui->btnIndicatorPageForward, &QPushButton::clicked, this, &WidgetMixer::onNextPage);
    connect(ui->btnChangeMode, &QPushButton::clicked, this, &WidgetMixer::onChangeMixerMode);

    m_mixerMode = AudioMixer::MIXER_MODE_SINGLE;
    ui->lblMixerName->setText(tr("Master Mix"));
    ui->btnIndicatorMixer1->hide();
    ui->btnIndicatorMixer2->hide();

    if (QAbstractButton *button = m_pageGroup->button(m_currentPage))
        button->setChecked(true);
    m_virtualPanel->setIndicatorPage(m_currentPage);
    setWidgetsPageIndicatorUi();
}

// Event dispatch -----------------------------------------------------------------------

void WidgetMixer::passOn(int code, const QVariant &value)
{
    emit eventDidDispatch(this, code, value);
}

void WidgetMixer::scheduleFunctionKeyRender()
{
    QTimer::singleShot(FunctionKeyRenderDelayMs, this, &WidgetMixer::onFunctionKeyLedRender);
}

void WidgetMixer::goToDefaultPage()
{
    m_currentPage = 2;
    m_virtualPanel->setIndicatorPage(2);
    ui->btnIndicatorPage[2]->setChecked(true);
    setWidgetsPageIndicatorUi();
}

AudioMixer::PluginAudioMixerSub *WidgetMixer::mixerInput(int mix, int channel)
{
    if (mix < 0 || mix >= m_mixerNodes.size())
        return nullptr;
    QList<AudioMixer::PluginAudioMixerSub> &knobs = m_mixerNodes[mix].knobs;
    if (channel < 0 || channel >= knobs.size())
        return nullptr;
    return &knobs[channel];
}

void WidgetMixer::eventReceived(QObject *sender, int code, QVariant value)
{
    if (code > 999) {
        if (code == CodeSkipDeleteTip)
            m_skipDeleteTip = value.toBool();
        else if (code == CodeSkipOverwriteTip)
            m_skipOverwriteTip = value.toBool();
        passOn(code, value);
        return;
    }

    switch (code) {
    case CodeDeleteMenu:
        deleteSelectedWithConfirmation();
        return;
    case CodeDeletePlugin: {
        const QString id = at(value, 20).toString();
        if (getFunctionKeyPosWithId(id) != -1)
            scheduleFunctionKeyRender();
        // The id names the plug-in: the page or the selection may have changed while the
        // question was open, and another plug-in must not vanish from view in its place.
        const bool selected = !m_selectedOverlay || m_selectedOverlay->objectName() == id;
        if (QWidget *overlay = getUiPluginById(id))
            removeOverlay(overlay);
        if (QWidget *face = getPluginById(id))
            removeFace(face);
        if (selected) {
            m_selectedOverlay = nullptr;
            m_selectedFace = nullptr;
            setPluginInfoData(false);
            m_movingBorderOuter->hide();
            m_movingBorderInner->hide();
            drawFocusBorder(false);
        }
        emit eventDidDispatch(this, CodeDeletePlugin, id);
        return;
    }
    case CodeDeletePlugins: {
        const QStringList ids = at(value, 21).toStringList();
        for (const QString &id : ids) {
            if (QWidget *face = getPluginById(id))
                removeFace(face);
            if (QWidget *overlay = getUiPluginById(id))
                removeOverlay(overlay);
            emit eventDidDispatch(this, CodeDeletePlugin, id);
        }
        setPluginInfoData(false);
        return;
    }
    case CodeGroupExpanded: {
        int group = -1;
        if (!intAt(value, 0, group) || group < 0 || group >= m_pluginCategories.size())
            return;
        m_pluginCategories[group].loaded = at(value, 1).toBool() ? 1 : 0;
        updateHotKeyComDrawer();
        return;
    }
    case CodeDeckMuted:
    case CodeDeckVolume: {
        int mix = -1;
        if (!intAt(value, 17, mix) || mix < 0 || mix >= m_mixerNodes.size())
            return;
        if (code == CodeDeckMuted)
            m_mixerNodes[mix].muted = at(value, 14).toBool();
        else
            m_mixerNodes[mix].volume = at(value, 15).toInt();
        emit requestUpdateKnobAudioVolume();
        passOn(code, value);
        return;
    }
    case CodeKnobMuted:
    case CodeKnobVolume:
    case CodeKnobMonitor: {
        int mix = -1;
        int channel = -1;
        AudioMixer::PluginAudioMixerSub *input
            = intAt(value, 17, mix) && intAt(value, 1, channel) ? mixerInput(mix, channel) : nullptr;
        if (!input)
            return;
        if (code == CodeKnobMuted)
            input->muted = at(value, 14).toBool();
        else if (code == CodeKnobVolume)
            input->volume = at(value, 15).toInt();
        else
            input->monitor = at(value, 16).toBool();
        if (code != CodeKnobMonitor)
            emit requestUpdateKnobAudioVolume();
        passOn(code, value);
        return;
    }
    case CodeKnobClicked: {
        int index = -1;
        for (int i = 0; i < 6; ++i)
            if (sender && sender == ui->knob(i))
                index = i;
        setMixerInfoData(index);
        m_selectedKnob = index;
        setupMixerDashBoardFocus(index);
        switchMixerModeStyle();
        return;
    }
    case CodeCreateWidgetsProfile:
    case CodeRestoreWidgetsProfile:
    case CodeCopyWidgetsProfile:
        clearPluginsWidget();
        goToDefaultPage();
        passOn(code, value);
        if (code != CodeCopyWidgetsProfile)
            scheduleFunctionKeyRender();
        return;
    case CodeDeleteWidgetsProfile: {
        goToDefaultPage();
        QComboBox *box = ui->cbProfileList;
        const int removed = box->currentIndex();
        if (removed >= 0) {
            box->removeItem(removed);
            box->setCurrentIndex(box->count() - 1);
        }
        if (removed >= 0 && removed < m_widgetsProfiles.size())
            m_widgetsProfiles.removeAt(removed);
        const int last = box->count() - 1;
        if (last >= 0 && last < m_widgetsProfiles.size()) {
            m_currentWidgetsProfile = m_widgetsProfiles.at(last);
            m_currentWidgetsProfileIndex = last;
        } else {
            m_currentWidgetsProfile = AudioMixer::WidgetsProfiles();
        }
        clearPluginsWidget();
        passOn(code, value);
        return;
    }
    case CodeRenameWidgetsProfile:
    case CodeRenameMixerProfile: {
        const int row = ui->cbProfileList->currentIndex();
        const QString title = at(value, 2).toString();
        const bool widgets = code == CodeRenameWidgetsProfile;
        const int size = widgets ? m_widgetsProfiles.size() : m_mixerProfiles.size();
        if (row < 0 || row >= size)
            return;
        ui->cbProfileList->setItemText(row, title);
        if (widgets) {
            m_currentWidgetsProfile.title = title;
            m_widgetsProfiles[row].title = title;
        } else {
            m_currentMixerProfile.title = title;
            m_mixerProfiles[row].title = title;
        }
        passOn(code, value);
        return;
    }
    case CodeCreateMixerProfile:
    case CodeCopyMixerProfile:
        passOn(code, value);
        setMixerInfoData(m_selectedKnob);
        return;
    case CodeDeleteMixerProfile: {
        // The new last row becomes the profile in use: the stored list loses the deleted entry,
        // so the selection names a profile that still exists, and it is reported exactly once,
        // after the deletion has been passed on.
        QComboBox *box = ui->cbProfileList;
        disconnect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), nullptr, nullptr);
        const int removed = box->currentIndex();
        if (removed >= 0) {
            box->removeItem(removed);
            box->setCurrentIndex(box->count() - 1);
        }
        if (removed >= 0 && removed < m_mixerProfiles.size())
            m_mixerProfiles.removeAt(removed);
        const int last = box->count() - 1;
        m_currentMixerProfileIndex = last;
        m_currentMixerProfile
            = last >= 0 && last < m_mixerProfiles.size() ? m_mixerProfiles.at(last) : AudioMixer::MixerProfiles();
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WidgetMixer::onProfileChanged,
            Qt::QueuedConnection);
        passOn(code, value);
        if (removed >= 0)
            QMetaObject::invokeMethod(
                this,
                [this, last] {
                    if (m_comMode == AudioMixer::MIX_COM_AUDIO_MIXER)
                        onProfileChanged(last);
                },
                Qt::QueuedConnection);
        return;
    }
    case CodeRestoreMixerProfile: {
        for (AudioMixer::PluginAudioMixerNode &node : m_mixerNodes) {
            node.muted = false;
            node.volume = 100;
            for (AudioMixer::PluginAudioMixerSub &input : node.knobs) {
                input.muted = false;
                input.monitor = false;
                input.volume = 50;
            }
        }
        m_mixerMode = AudioMixer::MIXER_MODE_SINGLE;
        m_currentMixer = 0;
        m_selectedKnob = -1;
        setMixerInfoData(-1);
        setAudioMixerModeUi(m_mixerMode);
        updateAudioMixerComDrawer();
        updateAudioMixerDashboard();
        emit eventDidDispatch(
            this, CodeRestoreMixerProfile, m_mixerNodes.isEmpty() ? QString() : m_mixerNodes.first().id);
        return;
    }
    default:
        passOn(code, value);
        return;
    }
}

void WidgetMixer::removeFace(QWidget *face)
{
    parkFace(face);
    m_keyFaces.removeAll(QPointer<QWidget>(face));
    if (m_selectedFace == face)
        m_selectedFace = nullptr;
}

void WidgetMixer::removeOverlay(QWidget *overlay)
{
    overlay->hide();
    m_overlays.removeAll(QPointer<QWidget>(overlay));
    if (m_selectedOverlay == overlay)
        m_selectedOverlay = nullptr;
    // Overlays are the page's own; delete them once the current event is done with them.
    overlay->setParent(nullptr);
    overlay->deleteLater();
}

void WidgetMixer::showDisconnectMask(bool shown)
{
    m_connected = !shown;
    if (shown && m_comMode == AudioMixer::MIX_COM_AUDIO_MIXER) {
        updateHotKeyComDrawer();
        switchProfileList();
        setPluginInfoData(false);
        setupMixerDashBoardFocus(-1);
        m_knobInfoCell->closeAudioEffectDialog();
    }
}

void WidgetMixer::onShowDisconnectMask(bool shown)
{
    showDisconnectMask(shown);
}

void WidgetMixer::onUpdateKnobAudioVolume()
{
    updateAudioMixerDashboard();
}

// Rendering ----------------------------------------------------------------------------

const QImage &WidgetMixer::renderReplica(bool showPicture)
{
    // The label shares the replica's pixels; letting go of them first spares a full copy
    // when the replica is drawn into again.
    ui->bgWidgets->clear();
    // The replica's own top-left 1552 x 764 area.
    const QImage &replica = m_virtualPanel->renderReplica(QSize(RenderWidth, RenderHeight));
    // The half-size picture is kept only where someone sees it, or when the function-key
    // pictures are cut from it.
    if (showPicture || (isVisible() && !window()->isMinimized())) {
        ui->bgWidgets->setScaledContents(true);
        ui->bgWidgets->setPixmap(QPixmap::fromImage(replica));
    }
    return replica;
}

void WidgetMixer::onTouchPanelRender()
{
    const QImage &replica = renderReplica(false);
    // Read once at start rather than parsing the settings file on every tick.
    if (m_engineeringMode) {
        ++m_frameCount;
        const qint64 now = msecsSinceMidnight();
        if (now - m_lastRateTime > 1000) {
            ui->lblUiFps->setText(
                QStringLiteral("%1/%2").arg(m_frameCount).arg(QString::number(renderTransferFPS, 'g', 6)));
            m_lastRateTime = now;
            m_frameCount = 0;
        }
    }

    if (m_dragging || !m_connected)
        return;
    const QImage frame = replica.copy(ScreenX, ScreenY, ScreenWidth, ScreenHeight);
    emit eventDidDispatch(this, CodeTouchPanelRendered, frame);
}

QMap<int, QString> WidgetMixer::getFunctionKeyPluginsId() const
{
    QMap<int, QString> keys;
    for (int k = 0; k < 4; ++k)
        keys.insert(k, QString());
    for (const QPointer<QWidget> &overlay : m_overlays) {
        if (!overlay)
            continue;
        const int key = getFunctionKeyPosWithId(overlay->objectName());
        if (key >= 0 && key < 4)
            keys[key] = overlay->objectName();
    }
    return keys;
}

void WidgetMixer::onFunctionKeyLedRender()
{
    // Cut the keys from a fresh picture, not one up to a tick old.
    renderReplica(true);
    const QMap<int, QString> keys = getFunctionKeyPluginsId();
    for (int i = 0; i < keys.size() && i < 4; ++i) {
        QImage image;
        setupFunctionKeyRender(i, image, m_functionKeyLedMode, m_functionKeyAppColor, m_functionKeySettingColor);
        emit eventDidDispatch(this, CodeFunctionKeyIconRendered, QVariantList { i, image });
    }
}

void WidgetMixer::setupFunctionKeyRender(int key, QImage &image, int mode, QColor appColor, QColor settingColor)
{
    Q_UNUSED(mode); // the stored light mode applies, as the controller stored it just before
    if (key < 0 || key > 3)
        return;
    const QString id = getFunctionKeyPluginsId().value(key);
    QColor light(0, 0, 0, 255);
    image = QImage();
    if (!id.isEmpty()) {
        image = renderKeySlot(key);
        light = getImageDominantColor(image);
    }
    m_virtualPanel->setFunctionKeyColor(key, light, m_functionKeyLedMode, appColor, settingColor);
}

QImage WidgetMixer::getFunctionKeySnapshot(int key) const
{
    if (key < 0 || key > 3)
        return QImage();
    return renderKeySlot(key);
}

QImage WidgetMixer::renderKeySlot(int key) const
{
    QLabel *const keySlots[4] = { ui->imgFK_A, ui->imgFK_B, ui->imgFK_C, ui->imgFK_D };
    QLabel *slot = keySlots[key];
    QPixmap pixmap(slot->size());
    pixmap.fill(Qt::black);
    const_cast<WidgetMixer *>(this)->render(&pixmap, QPoint(0, 0),
        QRegion(QRect(QPoint(slot->x() + 1, slot->y()), slot->size())),
        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return pixmap.toImage();
}

void WidgetMixer::updateFunctionKeyLedSetting(int mode, QColor appColor, QColor settingColor)
{
    m_functionKeyLedMode = mode;
    m_functionKeyAppColor = appColor;
    m_functionKeySettingColor = settingColor;
}

// Placed plug-ins ------------------------------------------------------------------------

void WidgetMixer::setupPluginPos(QWidget *face, int page, int column, int row)
{
    if (!face)
        return;
    m_keyFaces.append(face);
    const QRect first = ui->imgFK[0][0]->geometry();
    QPoint position;
    const bool functionKey = column >= 100 && row >= 100;
    if (functionKey) {
        m_virtualPanel->setupPluginPos(face, column, row);
        position.setX(column == 100 ? ui->imgFK_A->x() : ui->imgFK_B->x());
        position.setY(row == 100 ? ui->imgFK_A->y() : ui->imgFK_C->y());
    } else {
        if (page != m_currentPage)
            return;
        position = QPoint(first.x() + column * (first.width() + 4), first.y() + row * (first.height() + 4));
    }

    const QString id = face->objectName();
    auto *overlay = new QWidget(this);
    overlay->setObjectName(id);
    const QByteArray titleKey = (id + QStringLiteral("title")).toUtf8();
    const QByteArray categoryKey = (id + QStringLiteral("category")).toUtf8();
    overlay->setProperty(titleKey.constData(), face->property(titleKey.constData()));
    overlay->setProperty(categoryKey.constData(), face->property(categoryKey.constData()));
    overlay->setGeometry(QRect(position, face->size() / 2));
    overlay->raise();
    overlay->show();
    m_overlays.append(overlay);
    // Only a drop selects: the plug-ins of a page or profile being loaded stay unselected, so
    // the Delete key and the information panel act on nothing the user did not choose.
    if (!m_loadingContent) {
        m_selectedOverlay = overlay;
        m_selectedFace = face;
        drawFocusBorder(true);
    }

    if (!functionKey)
        m_virtualPanel->setupPluginPos(face, column, row);
    // Just dropped from the drawer: ask for the new instance's property page.
    if (m_creating && !m_loadingContent)
        emit eventDidDispatch(this, CodeQueryPluginProperty, id);
}

void WidgetMixer::setupPluginInfo(QWidget *settingsPage)
{
    if (!m_selectedOverlay || !settingsPage) {
        setPluginInfoData(false);
        return;
    }
    // A settings page covers only part of the area: the knob panel of the mixer drawer must
    // not show through beside it.
    if (m_emptyInfoCell)
        m_emptyInfoCell->hide();
    if (m_knobInfoCell)
        m_knobInfoCell->hide();
    settingsPage->setParent(ui->widgetPluginInfo);
    settingsPage->show();
    settingsPage->raise();
    const QByteArray titleKey = (settingsPage->objectName() + QStringLiteral("title")).toUtf8();
    ui->lblPluginInfoTitle->setText(m_selectedOverlay->property(titleKey.constData()).toString());
    if (m_comMode == AudioMixer::MIX_COM_PLUGINS) {
        ui->btnDeletePlugin->show();
        ui->btnDeletePlugin->setEnabled(true);
        ui->btnMicAudioEffect->hide();
    }
}

void WidgetMixer::setPluginInfoData(bool selected)
{
    if (m_comMode != AudioMixer::MIX_COM_PLUGINS)
        return;
    ui->btnDeletePlugin->show();
    ui->btnDeletePlugin->setEnabled(true);
    ui->btnMicAudioEffect->hide();
    if (selected)
        return;
    ui->lblPluginInfoTitle->setText(tr("LAB_SIDEBAR_TITLE_HK_WG"));
    ui->btnDeletePlugin->setEnabled(false);
    ui->btnMicAudioEffect->hide();
    // No settings page stays behind the hint, to show through beside a narrower one later.
    for (QWidget *shown : ui->widgetPluginInfo->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (shown != m_emptyInfoCell)
            shown->hide();
    showEmptyInfo(tr("LAB_SETBLOCK_EMPTY_KEY_IFO"));
    m_selectedOverlay = nullptr;
    qDebug() << "setPluginInfoData().WRONG...display message!!!..LEAVE_PROPERTY";
    emit eventDidDispatch(this, CodeQueryPluginProperty, QStringLiteral("LEAVE_PROPERTY"));
}

void WidgetMixer::clearPluginsWidget()
{
    // A page or profile change in the middle of a move ends the move: the plug-in keeps its
    // stored place, nothing is reported, and frames flow to the console again at once.
    if (m_dragging && !m_dragFace) {
        m_dragging = false;
        m_settled = true;
        m_virtualPanel->execBorderTransparency(false);
        setCursor(Qt::ArrowCursor);
    }
    for (const QPointer<QWidget> &face : qAsConst(m_keyFaces)) {
        if (face)
            parkFace(face);
    }
    setPluginInfoData(false);
    m_keyFaces.clear();
    m_selectedFace = nullptr;
    for (const QPointer<QWidget> &overlay : qAsConst(m_overlays)) {
        if (overlay) {
            overlay->hide();
            overlay->setParent(nullptr);
            overlay->deleteLater();
        }
    }
    m_movingBorderOuter->hide();
    m_movingBorderInner->hide();
    m_focusBorderOuter->hide();
    m_focusBorderInner->hide();
    m_overlays.clear();
    m_selectedOverlay = nullptr;
}

void WidgetMixer::parkFace(QWidget *face)
{
    // Faces belong to their plug-ins; a hidden holder keeps them from becoming stray windows.
    face->hide();
    face->setParent(m_faceHolder);
}

void WidgetMixer::drawFocusBorder(bool show)
{
    if (!show || !m_selectedOverlay) {
        m_focusBorderOuter->hide();
        m_focusBorderInner->hide();
        return;
    }
    const QRect r = m_selectedOverlay->geometry();
    setStyleIfChanged(m_focusBorderOuter, focusOuterStyle);
    m_focusBorderOuter->setGeometry(r.adjusted(-1, -1, 1, 1));
    setStyleIfChanged(m_focusBorderInner, focusInnerStyle);
    m_focusBorderInner->setGeometry(r.adjusted(1, 1, -1, -1));
    m_focusBorderOuter->raise();
    m_focusBorderInner->raise();
    m_focusBorderOuter->show();
    m_focusBorderInner->show();
}

namespace {
bool touches(const QRect &cell, const QWidget *w)
{
    return cell.right() >= w->x() && w->x() + w->width() >= cell.left() && cell.bottom() >= w->y()
        && w->y() + w->height() >= cell.top();
}
} // namespace

void WidgetMixer::triggerScreenPlugin(int column, int row)
{
    const QString id = getPluginIdWithPos(column, row);
    if (!id.isEmpty())
        emit eventDidDispatch(this, CodeExecPlugin, id);
}

QString WidgetMixer::getPluginIdWithPos(int column, int row) const
{
    const QRect first = ui->imgFK[0][0]->geometry();
    const int left = first.x() + column * (first.width() + 4);
    const int top = first.y() + row * (first.height() + 4);
    const QRect cell(QPoint(left, top), QPoint(left + first.width(), top + first.height() - 1));
    for (const QPointer<QWidget> &overlay : m_overlays) {
        if (!overlay)
            continue;
        if (touches(cell, overlay))
            return overlay->objectName();
        qDebug() << "getPluginId : None Plugin";
    }
    return QString();
}

void WidgetMixer::triggerFunctionKeyPlugin(int key)
{
    QLabel *const keySlots[4] = { ui->imgFK_A, ui->imgFK_B, ui->imgFK_C, ui->imgFK_D };
    if (key < 0 || key > 3)
        return;
    const QPoint anchor = keySlots[key]->pos();
    const QList<QPointer<QWidget>> overlays = m_overlays;
    for (const QPointer<QWidget> &overlay : overlays)
        if (overlay && overlay->pos() == anchor)
            emit eventDidDispatch(this, CodeExecPlugin, overlay->objectName());
}

int WidgetMixer::getFunctionKeyPosWithId(const QString &id) const
{
    QLabel *const keySlots[4] = { ui->imgFK_A, ui->imgFK_B, ui->imgFK_C, ui->imgFK_D };
    for (const QPointer<QWidget> &overlay : m_overlays) {
        if (!overlay || overlay->objectName() != id)
            continue;
        for (int k = 0; k < 4; ++k)
            if (overlay->pos() == keySlots[k]->pos())
                return k;
        return -1;
    }
    return -1;
}

QWidget *WidgetMixer::getPluginById(const QString &id) const
{
    for (const QPointer<QWidget> &face : m_keyFaces)
        if (face && face->objectName() == id)
            return face;
    return nullptr;
}

QWidget *WidgetMixer::getUiPluginById(const QString &id) const
{
    for (const QPointer<QWidget> &overlay : m_overlays)
        if (overlay && overlay->objectName() == id)
            return overlay;
    return nullptr;
}

QWidget *WidgetMixer::isOverlayPlugin(int x, int y)
{
    for (const QPointer<QWidget> &overlay : qAsConst(m_overlays)) {
        if (!overlay)
            continue;
        if (x >= overlay->x() && x <= overlay->x() + overlay->width() && y >= overlay->y()
            && y <= overlay->y() + overlay->height()) {
            overlay->raise();
            return overlay;
        }
    }
    return nullptr;
}

void WidgetMixer::setWidgetsBg(const QImage &image)
{
    m_virtualPanel->setHotkeyWidgetsBg(QPixmap::fromImage(image));
}

void WidgetMixer::setupBorderTransparency(int alpha, bool autoHide)
{
    m_virtualPanel->setBorderTransparency(alpha);
    m_virtualPanel->setBorderAutoHide(autoHide);
    m_virtualPanel->execBorderTransparency(false);
}

void WidgetMixer::switchWidgetsPage(int gesture)
{
    if (gesture == 0) {
        m_currentPage = 2;
    } else if (gesture == 2) {
        if (m_currentPage >= 4) {
            m_currentPage = 4;
            return;
        }
        ++m_currentPage;
    } else if (gesture == 3) {
        if (m_currentPage <= 0) {
            m_currentPage = 0;
            return;
        }
        --m_currentPage;
    }
    m_virtualPanel->setIndicatorPage(m_currentPage);
    onIndicatorPageClicked(m_currentPage);
    setWidgetsPageIndicatorUi();
}

void WidgetMixer::setWidgetsPageIndicatorUi()
{
    m_currentPage = qBound(0, m_currentPage, 4);
    ui->btnIndicatorPageBackward->setVisible(m_currentPage != 0);
    ui->btnIndicatorPageForward->setVisible(m_currentPage != 4);
}

void WidgetMixer::onIndicatorPageClicked(int page)
{
    m_currentPage = page;
    m_virtualPanel->setIndicatorPage(page);
    if (QAbstractButton *button = m_pageGroup ? m_pageGroup->button(page) : nullptr)
        button->setChecked(true);
    setWidgetsPageIndicatorUi();
    clearPluginsWidget();
    emit eventDidDispatch(this, CodeWidgetsPage, m_currentPage);
}

void WidgetMixer::onPreviousPage()
{
    --m_currentPage;
    setWidgetsPageIndicatorUi();
    m_virtualPanel->setIndicatorPage(m_currentPage);
    onIndicatorPageClicked(m_currentPage);
}

void WidgetMixer::onNextPage()
{
    ++m_currentPage;
    setWidgetsPageIndicatorUi();
    m_virtualPanel->setIndicatorPage(m_currentPage);
    onIndicatorPageClicked(m_currentPage);
}

void WidgetMixer::setupWidgetProfileContent(QList<QVector<QVariant>> content)
{
    const bool loading = m_loadingContent;
    m_loadingContent = true;
    if (!content.isEmpty()) {
        for (const QVector<QVariant> &row : qAsConst(content))
            emit eventDidDispatch(this, CodeQueryPluginWidget, QVariantList(row.begin(), row.end()));
    } else {
        emit eventDidDispatch(this, CodeRestorePluginWidget, 0);
    }
    m_loadingContent = loading;
    m_focusBorderOuter->hide();
    m_focusBorderInner->hide();
}

bool WidgetMixer::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(event);
    if (watched != ui->bgWidgets)
        return false;
    const QPoint p = mapFromGlobal(QCursor::pos());
    const bool active = window() && window()->isActiveWindow();
    const auto inside = [&p](const QWidget *left, const QWidget *right) {
        return p.x() >= left->x() && p.x() <= right->x() + right->width() && p.y() >= left->y()
            && p.y() <= left->y() + left->height();
    };
    setupMixerDashBoardHover(m_comMode == AudioMixer::MIX_COM_PLUGINS && m_connected && active
        && inside(ui->imgKnobHoverL, ui->imgKnobHoverR));
    setupPanelHover(
        m_comMode == AudioMixer::MIX_COM_AUDIO_MIXER && active && inside(ui->imgHotkeyHoverL, ui->imgHotkeyHoverR));
    if (m_dragging || m_dragPreview)
        return false;
    if (QWidget *overlay = isOverlayPlugin(p.x(), p.y()))
        drawEmptyBorder(overlay->x(), overlay->y(), overlay->width(), overlay->height());
    else
        drawEmptyBorder(p.x(), p.y(), ui->imgFK[0][0]->width(), ui->imgFK[0][0]->height());
    return false;
}

void WidgetMixer::drawEmptyBorder(int x, int y, int w, int h)
{
    const auto right = [](const QWidget *label) { return label->x() + label->width(); };
    QLabel *const columns[7] = { ui->imgFK[0][0], ui->imgFK[1][0], ui->imgFK[2][0], ui->imgFK[3][0], ui->imgFK[4][0],
        ui->imgFK_A, ui->imgFK_B };
    int c = -1;
    const bool outside = x < ui->imgFK[0][0]->x() || (x > right(ui->imgFK[4][0]) && x < ui->imgFK_A->x())
        || (x > right(ui->imgFK_A) && x < ui->imgFK_B->x()) || x > right(ui->imgFK_B);
    if (!outside)
        for (QLabel *column : columns)
            if (right(column) >= x) {
                c = column->x();
                break;
            }
    int d = -1;
    bool found = false;
    for (QLabel *key : { ui->imgFK_A, ui->imgFK_B, ui->imgFK_C, ui->imgFK_D })
        if (x >= key->x() && x <= right(key) && y >= key->y() && y <= key->y() + key->height()) {
            d = key->y();
            found = true;
            break;
        }
    if (!found && x >= ui->imgFK[0][0]->x() && x <= right(ui->imgFK[4][0])) {
        for (int r = 0; r < 4 && !found; ++r) {
            const QLabel *row = ui->imgFK[0][r];
            if (y >= row->y() && y <= row->y() + row->height()) {
                d = row->y();
                found = true;
            }
        }
    }
    if (!found || c == -1) {
        m_hoverBorderOuter->hide();
        m_hoverBorderInner->hide();
        return;
    }
    setStyleIfChanged(m_hoverBorderOuter, placeableOuterStyle);
    m_hoverBorderOuter->setGeometry(c - 1, d - 1, w + 2, h + 2);
    m_hoverBorderOuter->show();
    setStyleIfChanged(m_hoverBorderInner, focusInnerStyle);
    m_hoverBorderInner->setGeometry(c + 1, d + 1, w - 2, h - 2);
    m_hoverBorderInner->show();
}

// Profiles -------------------------------------------------------------------------------

void WidgetMixer::setupWidgetsProfiles(QList<AudioMixer::WidgetsProfiles> profiles, int index)
{
    QComboBox *box = ui->cbProfileList;
    disconnect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), nullptr, nullptr);
    m_widgetsProfiles = profiles;
    m_currentWidgetsProfileIndex = index;
    m_currentWidgetsProfile
        = index >= 0 && index < profiles.size() ? profiles.at(index) : AudioMixer::WidgetsProfiles();
    if (m_comMode == AudioMixer::MIX_COM_PLUGINS) {
        box->clear();
        for (const AudioMixer::WidgetsProfiles &profile : qAsConst(m_widgetsProfiles))
            box->addItem(profile.title);
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
        updateProfileCtrlUiState();
    }
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WidgetMixer::onProfileChanged,
        Qt::QueuedConnection);
}

void WidgetMixer::setupMixerProfiles(QList<AudioMixer::MixerProfiles> profiles, int index)
{
    QComboBox *box = ui->cbProfileList;
    disconnect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), nullptr, nullptr);
    m_mixerProfiles = profiles;
    m_currentMixerProfileIndex = index;
    const bool inside = index >= 0 && index < profiles.size();
    m_currentMixerProfile = inside ? profiles.at(index) : AudioMixer::MixerProfiles();
    if (m_comMode == AudioMixer::MIX_COM_AUDIO_MIXER) {
        box->clear();
        for (const AudioMixer::MixerProfiles &profile : qAsConst(m_mixerProfiles))
            box->addItem(profile.title);
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
        updateProfileCtrlUiState();
    }
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WidgetMixer::onProfileChanged,
        Qt::QueuedConnection);
    m_mixerMode = inside ? profiles.at(index).mixerMode : 0;
    m_currentMixer = inside ? profiles.at(index).mixerOutput : 0;
}

void WidgetMixer::updateProfileCtrlUiState()
{
    const int row = ui->cbProfileList->currentIndex();
    ui->btnDeleteProfile->setEnabled(row != 0);
    ui->btnRestoreProfile->setEnabled(row == 0);
    const bool room = ui->cbProfileList->count() < 1024;
    ui->btnAddProfile->setEnabled(room);
    ui->btnCopyProfile->setEnabled(room);
}

void WidgetMixer::switchProfileList()
{
    QComboBox *box = ui->cbProfileList;
    disconnect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), nullptr, nullptr);
    if (m_comMode == AudioMixer::MIX_COM_AUDIO_MIXER) {
        box->clear();
        for (const AudioMixer::MixerProfiles &profile : qAsConst(m_mixerProfiles))
            box->addItem(profile.title);
        const int i = m_currentMixerProfileIndex;
        m_currentMixerProfile
            = i >= 0 && i < m_mixerProfiles.size() ? m_mixerProfiles.at(i) : AudioMixer::MixerProfiles();
        box->setCurrentIndex(i >= 0 && i < box->count() ? i : -1);
        ui->imgProfileIcon->setPixmap(QPixmap(QStringLiteral(":/images/img_profile_icon.png")));
    } else if (m_comMode == AudioMixer::MIX_COM_PLUGINS) {
        box->clear();
        for (const AudioMixer::WidgetsProfiles &profile : qAsConst(m_widgetsProfiles))
            box->addItem(profile.title);
        const int i = m_currentWidgetsProfileIndex;
        m_currentWidgetsProfile
            = i >= 0 && i < m_widgetsProfiles.size() ? m_widgetsProfiles.at(i) : AudioMixer::WidgetsProfiles();
        box->setCurrentIndex(i >= 0 && i < box->count() ? i : -1);
        ui->imgProfileIcon->setPixmap(QPixmap(QStringLiteral(":/images/img_hotkey_icon.png")));
    }
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WidgetMixer::onProfileChanged,
        Qt::QueuedConnection);
    updateProfileCtrlUiState();
}

void WidgetMixer::onProfileChanged(int row)
{
    if (m_comMode == AudioMixer::MIX_COM_AUDIO_MIXER) {
        QVariantList list = parameterList();
        list[18] = row >= 0 && row < m_mixerProfiles.size() ? m_mixerProfiles.at(row).id : QString();
        emit eventDidDispatch(this, CodeSwitchMixerProfile, list);
        dispatchMixerModeAndDeck(true);
    } else if (m_comMode == AudioMixer::MIX_COM_PLUGINS) {
        clearPluginsWidget();
        m_currentWidgetsProfile
            = row >= 0 && row < m_widgetsProfiles.size() ? m_widgetsProfiles.at(row) : AudioMixer::WidgetsProfiles();
        m_currentWidgetsProfileIndex = row;
        goToDefaultPage();
        QVariantList list = parameterList();
        list[18] = m_currentWidgetsProfile.id;
        list[5] = 2;
        emit eventDidDispatch(this, CodeSwitchWidgetsProfile, list);
        scheduleFunctionKeyRender();
    }
    updateProfileCtrlUiState();
}

void WidgetMixer::updateWidgetProfile(const QString &id)
{
    int found = -1;
    for (int i = 0; i < m_widgetsProfiles.size() && found < 0; ++i)
        if (m_widgetsProfiles.at(i).id == id)
            found = i;
    if (found < 0)
        return;
    setupWidgetsProfiles(m_widgetsProfiles, found);
    clearPluginsWidget();
    goToDefaultPage();
    QVariantList list = parameterList();
    list[18] = id;
    list[5] = 2;
    emit eventDidDispatch(this, CodeSwitchWidgetsProfile, list);
    scheduleFunctionKeyRender();
}

void WidgetMixer::updateMixerProfile(const QString &id)
{
    bool known = false;
    for (const AudioMixer::MixerProfiles &profile : qAsConst(m_mixerProfiles))
        known = known || profile.id == id;
    if (!known)
        return;
    QVariantList list = parameterList();
    list[18] = id;
    emit eventDidDispatch(this, CodeSwitchMixerProfile, list);
    dispatchMixerModeAndDeck(false);
}

void WidgetMixer::onAddProfile()
{
    runProfileDialog(550, 558);
}
void WidgetMixer::onCopyProfile()
{
    runProfileDialog(551, 559);
}
void WidgetMixer::onRenameProfile()
{
    runProfileDialog(553, 561);
}
void WidgetMixer::onDeleteProfile()
{
    runProfileDialog(552, 560);
}
void WidgetMixer::onRestoreProfile()
{
    runProfileDialog(556, 564);
}
void WidgetMixer::onDeleteSelectedPlugin()
{
    deleteSelectedWithConfirmation();
}

void WidgetMixer::runProfileDialog(int widgetsKind, int mixerKind)
{
    const bool widgets = m_comMode == AudioMixer::MIX_COM_PLUGINS;
    const QString id = widgets ? m_currentWidgetsProfile.id : m_currentMixerProfile.id;
    const QString title = widgets ? m_currentWidgetsProfile.title : m_currentMixerProfile.title;
    auto *dialog = new DialogProfileEventMessage(this, widgets ? widgetsKind : mixerKind, { id }, title);
    connect(dialog, &DialogProfileEventMessage::eventDidDispatch, this, &WidgetMixer::eventReceived);
    dialog->raise();
    dialog->activateWindow();
    ModalRunner::exec(dialog);
    dialog->deleteLater();
}
void WidgetMixer::onChangeMixerMode()
{
    const int old = m_mixerMode;
    DialogMixerModeMenu menu(this, old);
    menu.move(ui->widgetMixerTitlebar->mapToGlobal(QPoint(0, 0)) + QPoint(273, 2));
    menu.raise();
    menu.activateWindow();
    m_mixerMode = ModalRunner::exec(&menu);
    if (m_mixerMode != AudioMixer::MIXER_MODE_SINGLE) {
        setMixerInfoData(m_selectedKnob);
    } else if (m_currentMixer != 0) {
        m_currentMixer = 0;
        setMixerInfoData(-1);
        m_selectedKnob = -1;
    } else {
        setMixerInfoData(m_selectedKnob);
    }
    dispatchMixerModeAndDeck(old != m_mixerMode);
    updateAudioMixerComDrawer();
    updateAudioMixerDashboard();
    setAudioMixerModeUi(m_mixerMode);
}

// Drawer, dashboard and mixer ----------------------------------------------------------

void WidgetMixer::setupPluginCategory(QList<AudioMixer::PluginHotKeyNode> categories)
{
    m_pluginCategories = categories;
    updateHotKeyComDrawer();
}

void WidgetMixer::clearDrawer()
{
    // A header's own click handler rebuilds the drawer: its row must outlive the handler.
    QListWidget *list = ui->listWidgetComDrawer;
    for (int i = 0; i < list->count(); ++i) {
        if (QWidget *row = list->itemWidget(list->item(i))) {
            row->hide();
            row->deleteLater();
        }
    }
    list->clear();
}

void WidgetMixer::updateHotKeyComDrawer()
{
    ui->widgetHotkeyTitlebar->raise();
    QListWidget *list = ui->listWidgetComDrawer;
    clearDrawer();
    ui->btnIndicatorMixer1->hide();
    ui->btnIndicatorMixer2->hide();
    for (int g = 0; g < m_pluginCategories.size(); ++g) {
        const AudioMixer::PluginHotKeyNode &group = m_pluginCategories.at(g);
        auto *header = new WidgetHotKeyNodeCell(this);
        header->setUiStatus(g, group.loaded != 0, group.title);
        connect(header, &WidgetHotKeyNodeCell::eventDidDispatch, this, &WidgetMixer::eventReceived);
        QVariantList headerRow;
        for (int i = 0; i < 20; ++i)
            headerRow.append(QVariant());
        headerRow[RowKind] = QStringLiteral("widgets_node");
        auto *headerItem = new QListWidgetItem(list);
        headerItem->setSizeHint(QSize(261, 34));
        headerItem->setData(-1, headerRow);
        list->setItemWidget(headerItem, header);
        if (group.loaded == 0)
            continue;
        for (const AudioMixer::PluginHotKeySub &entry : group.subnodes) {
            auto *cell = new WidgetHotKeySubCell(this);
            cell->setUiStatus(entry);
            QVariantList row;
            for (int i = 0; i < 20; ++i)
                row.append(QVariant());
            row[RowCategory] = entry.category;
            row[RowLabel] = group.title + QStringLiteral(" - ") + entry.title;
            row[RowChannelType] = entry.type;
            row[RowWidth] = entry.width;
            row[RowHeight] = entry.height;
            row[RowSub] = QStringLiteral("sub");
            row[RowIcon] = entry.menu_icon;
            auto *item = new QListWidgetItem(list);
            item->setSizeHint(QSize(261, 52));
            item->setData(-1, row);
            list->setItemWidget(item, cell);
        }
    }
    m_comMode = AudioMixer::MIX_COM_PLUGINS;
    // The mix marks belong to the mixer drawer.
    ui->lineAudioMix->hide();
    ui->imgAudioMixerMark->hide();
}

void WidgetMixer::updateAudioMixerComDrawer()
{
    ui->widgetMixerTitlebar->raise();
    QListWidget *list = ui->listWidgetComDrawer;
    clearDrawer();
    ui->lblMixerTitle->setText(
        m_mixerMode == AudioMixer::MIXER_MODE_DUAL ? tr("Audio Mixer - Dual Mix") : tr("Audio Mixer - Single Mix"));
    setAudioMixerModeUi(m_mixerMode);
    m_mixNodeCells.clear();
    m_mixSubCells.clear();
    const auto emptyRow = [](int length) {
        QVariantList row;
        for (int i = 0; i < length; ++i)
            row.append(QVariant());
        return row;
    };
    for (int k = 0; k < m_mixerNodes.size(); ++k) {
        if (k > 0 && m_mixerMode == AudioMixer::MIXER_MODE_SINGLE)
            break;
        if (k == 0)
            m_mixerNodes[0].title = m_mixerMode == AudioMixer::MIXER_MODE_SINGLE ? tr("Master Mix") : tr("Creator Mix");
        const AudioMixer::PluginAudioMixerNode &node = m_mixerNodes.at(k);
        const bool shown = k == m_currentMixer;
        auto *nodeCell = new WidgetAudioMixerNodeCell(this);
        nodeCell->setUiStatus(k, node, shown);
        connect(nodeCell, &WidgetAudioMixerNodeCell::eventDidDispatch, this, &WidgetMixer::eventReceived);
        QVariantList nodeRow = emptyRow(20);
        nodeRow[RowKind] = QStringLiteral("mixer_node");
        nodeRow[RowMixer] = k;
        auto *nodeItem = new QListWidgetItem(list);
        nodeItem->setSizeHint(QSize(261, 52));
        nodeItem->setData(-1, nodeRow);
        list->setItemWidget(nodeItem, nodeCell);
        m_mixNodeCells.append(nodeCell);

        for (int i = 0; i < node.knobs.size(); ++i) {
            const AudioMixer::PluginAudioMixerSub &input = node.knobs.at(i);
            const bool selected = shown && i == m_selectedKnob;
            auto *subCell = new WidgetAudioMixerSubCell(this);
            subCell->setUiStatus(input, shown, selected);
            connect(subCell, &WidgetAudioMixerSubCell::eventDidDispatch, this, &WidgetMixer::eventReceived);
            QVariantList row = emptyRow(20);
            row[RowCategory] = input.category;
            row[RowChannelType] = input.type;
            row[RowSub] = QStringLiteral("sub");
            row[RowMuted] = input.muted;
            row[RowVolume] = input.volume;
            row[RowMixer] = k;
            auto *item = new QListWidgetItem(list);
            item->setSizeHint(QSize(261, 55));
            item->setData(-1, row);
            list->setItemWidget(item, subCell);
            m_mixSubCells.append(subCell);
            if (selected) {
                ui->lineAudioMix->setGeometry(0, k == 0 ? 40 : 452, 3, 379);
                ui->imgAudioMixerMark->setGeometry(1, (k == 0 ? 114 : 527) + 54 * i, 12, 12);
                ui->imgAudioMixerMark->show();
            }
        }
        if (m_selectedKnob == -1 && (m_currentMixer == 0 || m_currentMixer == 1)) {
            ui->lineAudioMix->setGeometry(0, m_currentMixer == 0 ? 40 : 452, 3, 379);
            ui->imgAudioMixerMark->hide();
        }
        showMicMonitor(m_currentMixer != 1 && m_selectedKnob == 0);
        if (k == 0 && m_mixerMode == AudioMixer::MIXER_MODE_DUAL) {
            auto *half = new WidgetAudioMixerHalfCell(this);
            QVariantList halfRow = emptyRow(50);
            halfRow[RowKind] = QStringLiteral("mixer_half");
            auto *halfItem = new QListWidgetItem(list);
            halfItem->setSizeHint(QSize(261, 30));
            halfItem->setData(-1, halfRow);
            list->setItemWidget(halfItem, half);
        }
    }
    m_comMode = AudioMixer::MIX_COM_AUDIO_MIXER;
    ui->lineAudioMix->show();
}

void WidgetMixer::updateAudioMixerDashboard()
{
    if (m_knobCells.isEmpty()) {
        for (int i = 0; i < 6; ++i) {
            auto *knob = qobject_cast<WidgetKnobCell *>(ui->knob(i));
            if (!knob)
                continue;
            m_knobCells.append(knob);
            connect(knob, &WidgetKnobCell::eventDidDispatch, this, &WidgetMixer::eventReceived);
        }
    }
    const AudioMixer::PluginAudioMixerNode node = getCurrentMixerData();
    if (m_currentMixer < 0 || m_currentMixer >= m_mixerNodes.size())
        return;
    for (int i = 0; i < 6 && i < node.knobs.size() && i < m_knobCells.size(); ++i) {
        WidgetKnobCell *knob = m_knobCells.at(i);
        knob->setName(node.knobs.at(i).title);
        knob->setValue(node.knobs.at(i).volume);
        knob->setMuteState(node.knobs.at(i).muted);
    }
}

void WidgetMixer::setAudioMixerModeUi(int mode)
{
    if (mode == AudioMixer::MIXER_MODE_SINGLE) {
        m_mixerMode = mode;
        ui->lblMixerName->setText(tr("Master Mix"));
        ui->btnIndicatorMixer1->hide();
        ui->btnIndicatorMixer2->hide();
    } else if (mode == AudioMixer::MIXER_MODE_DUAL) {
        m_mixerMode = mode;
        const int shown = m_currentMixer != 0 ? 1 : 0;
        if (shown < m_mixerNodes.size())
            ui->lblMixerName->setText(m_mixerNodes.at(shown).title);
        if (m_mixerGroup)
            if (QAbstractButton *button = m_mixerGroup->button(shown))
                button->setChecked(true);
        ui->btnIndicatorMixer1->show();
        ui->btnIndicatorMixer2->show();
    } else if (mode == -1) {
        ui->btnIndicatorMixer1->hide();
        ui->btnIndicatorMixer2->hide();
    }
}

void WidgetMixer::switchMixerModeStyle()
{
    ui->bgPanel->setPixmap(QPixmap(QStringLiteral(":/images/img_mixer_cover_bg_1x.png")));
    m_virtualPanel->setPanelBg(QPixmap(QStringLiteral(":/images/img_mixer_cover_bg_2x.png")));
    updateAudioMixerComDrawer();
    switchProfileList();
    updateAudioMixerDashboard();
}

QString WidgetMixer::mixName(int mix) const
{
    if (mix != 0)
        return tr("Audience Mix");
    return m_mixerMode == AudioMixer::MIXER_MODE_SINGLE ? tr("Master Mix") : tr("Creator Mix");
}

WidgetEmptyInfoCell *WidgetMixer::emptyInfoCell()
{
    if (!m_emptyInfoCell)
        m_emptyInfoCell = new WidgetEmptyInfoCell(nullptr);
    return m_emptyInfoCell;
}

void WidgetMixer::showEmptyInfo(const QString &message)
{
    WidgetEmptyInfoCell *cell = emptyInfoCell();
    cell->setEmptyMsg(message);
    // Parented to the information area it lives with the page; the destructor deletes it once.
    cell->setParent(ui->widgetPluginInfo);
    cell->move(0, 0);
    cell->raise();
    cell->show();
}

void WidgetMixer::setMixerInfoData(int channel)
{
    qDebug() << "setMixerInfoData().ENTRY...Mixer mode display..LEAVE_PROPERTY";
    emit eventDidDispatch(this, CodeQueryPluginProperty, QStringLiteral("LEAVE_PROPERTY"));
    const AudioMixer::PluginAudioMixerNode node = getMixerData(m_currentMixer);
    const AudioMixer::PluginAudioMixerSub input
        = channel >= 0 && channel < node.knobs.size() ? node.knobs.at(channel) : AudioMixer::PluginAudioMixerSub();
    if (channel == -1) {
        ui->lblPluginInfoTitle->setText(mixName(m_currentMixer));
        ui->btnDeletePlugin->hide();
        ui->btnMicAudioEffect->hide();
        m_knobInfoCell->setupKnobData(input);
        showEmptyInfo(tr("LAB_SETBLOCK_SELECT_IFO"));
    } else if (channel >= 0) {
        ui->lblPluginInfoTitle->setText(QStringLiteral("%1 - %2").arg(mixName(m_currentMixer), input.title));
        ui->btnDeletePlugin->hide();
        ui->btnMicAudioEffect->hide();
        m_knobInfoCell->setParent(ui->widgetPluginInfo);
        m_knobInfoCell->move(0, 0);
        m_knobInfoCell->setupKnobData(input, m_mixerMode == AudioMixer::MIXER_MODE_SINGLE);
        if (input.type == QLatin1String("mic"))
            ui->btnMicAudioEffect->show();
        m_knobInfoCell->raise();
        m_knobInfoCell->show();
    }
    setupMixerDashBoardFocus(channel);
}

void WidgetMixer::setupMixerDashBoardFocus(int channel)
{
    for (int i = 0; i < 6; ++i)
        if (auto *knob = qobject_cast<WidgetKnobCell *>(ui->knob(i)))
            knob->setFocus(i == channel);
}

void WidgetMixer::setupMixerDashBoardHover(bool on)
{
    for (WidgetKnobCell *knob : qAsConst(m_knobCells))
        knob->setMouseHover(on);
    if (ui->imgKnobHoverL->isVisible() != on) {
        ui->imgKnobHoverL->setVisible(on);
        ui->imgKnobHoverR->setVisible(on);
    }
}

void WidgetMixer::setupPanelHover(bool on)
{
    if (ui->imgHotkeyHoverL->isVisible() == on)
        return;
    for (QWidget *mark : std::initializer_list<QWidget *> { ui->imgWidgetsHover, ui->imgHotkeyHoverL,
             ui->imgHotkeyHoverR, ui->imgHoverFunctionkey[0], ui->imgHoverFunctionkey[1], ui->imgHoverFunctionkey[2],
             ui->imgHoverFunctionkey[3] })
        mark->setVisible(on);
}

void WidgetMixer::gotoMixerMicMode()
{
    setMixerInfoData(0);
    m_selectedKnob = 0;
    switchMixerModeStyle();
}

void WidgetMixer::setupMixerProfileContent(QList<AudioMixer::PluginAudioMixerNode> nodes)
{
    m_mixerNodes = nodes;
    if (m_comMode == AudioMixer::MIX_COM_AUDIO_MIXER) {
        updateAudioMixerComDrawer();
        setMixerInfoData(m_selectedKnob);
    } else {
        // The plug-in information area stays as it is: the mixer's hint and mix name belong to
        // the mixer drawer, and would otherwise stand over the plug-ins until the next click.
        setupMixerDashBoardFocus(-1);
    }
    updateAudioMixerDashboard();
}

void WidgetMixer::updateMixerCurrentModeAndOutput(int mode, int output)
{
    // The controller passes the stored profile's own mode and mix, the ones setupMixerProfiles
    // takes from the list entry; keeping them here too lets the page answer before the list arrives.
    m_mixerMode = mode;
    m_currentMixer = output;
    if (mode == AudioMixer::MIXER_MODE_SINGLE)
        ui->lblMixerName->setText(tr("Master Mix"));
    else if (mode == AudioMixer::MIXER_MODE_DUAL)
        ui->lblMixerName->setText(output != 0 ? tr("Audience Mix") : tr("Creator Mix"));
}

void WidgetMixer::restoreUserParams(int page, int mixerMode, bool deleteTip, bool overwriteTip)
{
    // Once only: later content reloads keep the page the user is on.
    if (!m_firstRestore)
        return;
    m_currentPage = page;
    m_mixerMode = mixerMode;
    m_virtualPanel->setIndicatorPage(page);
    if (m_pageGroup)
        if (QAbstractButton *button = m_pageGroup->button(page))
            button->setChecked(true);
    setWidgetsPageIndicatorUi();
    m_skipDeleteTip = deleteTip;
    m_skipOverwriteTip = overwriteTip;
    m_firstRestore = false;
}

void WidgetMixer::updateMixerDeck(int mix)
{
    if (mix == m_currentMixer)
        return;
    m_selectedKnob = -1;
    m_currentMixer = mix;
    setMixerInfoData(-1);
    // A command-hub client may switch the heard mix while the drawer lists plug-ins: keep it so.
    if (m_comMode == AudioMixer::MIX_COM_AUDIO_MIXER)
        updateAudioMixerComDrawer();
    updateAudioMixerDashboard();
    dispatchMixerModeAndDeck(false);
}

void WidgetMixer::onIndicatorMixerClicked(int mix)
{
    if (mix == m_currentMixer)
        return;
    m_selectedKnob = -1;
    m_currentMixer = mix;
    setMixerInfoData(-1);
    setAudioMixerModeUi(AudioMixer::MIXER_MODE_DUAL);
    updateAudioMixerComDrawer();
    updateAudioMixerDashboard();
    dispatchMixerModeAndDeck(false);
}

AudioMixer::PluginAudioMixerNode WidgetMixer::getCurrentMixerData() const
{
    return getMixerData(m_currentMixer);
}

AudioMixer::PluginAudioMixerNode WidgetMixer::getMixerData(int mix) const
{
    return mix >= 0 && mix < m_mixerNodes.size() ? m_mixerNodes.at(mix) : AudioMixer::PluginAudioMixerNode();
}

void WidgetMixer::dispatchMixerModeAndDeck(bool changed)
{
    QVariantList list = parameterList();
    const QString id = getMixerData(m_currentMixer).id;
    list[18] = id;
    list[19] = m_currentMixer;
    list[22] = m_mixerMode;
    list[23] = changed;
    qDebug("[%s] MIXER_MODE:%d MIXER_NUMBER:%d PROFILE_ID:%s", "dispatchMixerModeAndDeck", m_mixerMode, m_currentMixer,
        qPrintable(id));
    emit eventDidDispatch(this, CodeMixerModeAndDeck, list);
}

void WidgetMixer::updateKnobAudioLevel(int mix, const QString &input, int level)
{
    QListWidget *list = ui->listWidgetComDrawer;
    if (m_comMode == AudioMixer::MIX_COM_PLUGINS || list->count() == 0)
        return;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        const QVariant row = item->data(-1);
        if (at(row, RowSub).toString() != QLatin1String("sub") || at(row, RowMixer).toInt() != mix
            || at(row, RowChannelType).toString() != input)
            continue;
        if (auto *cell = qobject_cast<WidgetAudioMixerSubCell *>(list->itemWidget(item)))
            cell->updateKnobAudioLevel(level);
        const AudioMixer::PluginAudioMixerSub shown = m_knobInfoCell->getKnobData();
        if (shown.type == input && shown.deck == mix)
            m_knobInfoCell->updateKnobAudioLevel(level);
    }
}

void WidgetMixer::updateOutputAudioLevel(int mix, int level)
{
    if (m_comMode == AudioMixer::MIX_COM_PLUGINS)
        return;
    for (const QPointer<WidgetAudioMixerNodeCell> &cell : qAsConst(m_mixNodeCells))
        if (cell && cell->getNodeIndex() == mix)
            cell->updateKnobAudioLevel(level);
}

void WidgetMixer::forEachInputRow(int mix, int channel, const std::function<void(WidgetAudioMixerSubCell *)> &apply)
{
    static const char *const types[6] = { "mic", "line_in", "console", "system", "game", "chat" };
    if (channel < 0 || channel > 5)
        return;
    QListWidget *list = ui->listWidgetComDrawer;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        const QVariant row = item->data(-1);
        if (at(row, RowMixer).toInt() != mix || at(row, RowSub).toString() != QLatin1String("sub")
            || at(row, RowChannelType).toString() != QLatin1String(types[channel]))
            continue;
        if (auto *cell = qobject_cast<WidgetAudioMixerSubCell *>(list->itemWidget(item)))
            apply(cell);
    }
}

bool WidgetMixer::knobInfoShows(int mix, int channel) const
{
    const AudioMixer::PluginAudioMixerSub shown = m_knobInfoCell->getKnobData();
    return shown.deck == mix && shown.category == channel;
}

void WidgetMixer::setupMixerBarVolume(int mix, int channel, int volume)
{
    forEachInputRow(mix, channel, [volume](WidgetAudioMixerSubCell *cell) { cell->updateKnobVolume(volume); });
    if (knobInfoShows(mix, channel))
        m_knobInfoCell->updateKnobVolume(volume);
}

void WidgetMixer::setupMixerBarMuted(int mix, int channel, bool muted)
{
    if (mix >= 0 && mix < m_mixerNodes.size())
        for (AudioMixer::PluginAudioMixerSub &input : m_mixerNodes[mix].knobs)
            if (input.category == channel) {
                input.muted = muted;
                break;
            }
    forEachInputRow(mix, channel, [muted](WidgetAudioMixerSubCell *cell) { cell->updateKnobMuted(muted); });
    if (knobInfoShows(mix, channel))
        m_knobInfoCell->updateKnobMuted(muted);
}

void WidgetMixer::setupAudioMixerDashboardVolume(int mix, int channel, int volume)
{
    if (mix >= 0 && mix < m_mixerNodes.size())
        for (AudioMixer::PluginAudioMixerSub &input : m_mixerNodes[mix].knobs)
            if (input.category == channel) {
                input.volume = volume;
                break;
            }
    updateAudioMixerDashboard();
}

void WidgetMixer::setupAudioMixerDashboardMuted(int mix, int channel, bool muted)
{
    if (mix >= 0 && mix < m_mixerNodes.size())
        for (AudioMixer::PluginAudioMixerSub &input : m_mixerNodes[mix].knobs)
            if (input.category == channel) {
                input.muted = muted;
                break;
            }
    updateAudioMixerDashboard();
}

void WidgetMixer::setupMixerDashboardColor(const QColor &color)
{
    for (int i = 0; i < 6; ++i)
        if (auto *knob = qobject_cast<WidgetKnobCell *>(ui->knob(i)))
            knob->setUsedColor(color);
}

bool WidgetMixer::getMicMonitor() const
{
    const AudioMixer::PluginAudioMixerNode first = getMixerData(0);
    return !first.knobs.isEmpty() && first.knobs.first().monitor;
}

void WidgetMixer::updateMicMonitor(bool on)
{
    if (AudioMixer::PluginAudioMixerSub *mic = mixerInput(0, 0))
        mic->monitor = on;
    m_knobInfoCell->updateMicMonitor(on);
}

void WidgetMixer::showMicMonitor(bool show)
{
    m_knobInfoCell->showMicMonitor(show);
}

void WidgetMixer::setupMicCoreData(AudioMixer::MicCoreData data)
{
    m_knobInfoCell->setupMicCoreData(data);
}

void WidgetMixer::setupMicType(AudioMixer::MicType type)
{
    m_knobInfoCell->setupMicType(type);
}

void WidgetMixer::setupMicGain(int gain)
{
    m_knobInfoCell->updateMicGain(gain);
}

// Placement and direct manipulation -------------------------------------------------------

PlacementRules WidgetMixer::placementRules() const
{
    QList<int> columns;
    for (int c = 0; c < 5; ++c)
        columns.append(ui->imgFK[c][0]->x());
    QList<int> rows;
    for (int r = 0; r < 4; ++r)
        rows.append(ui->imgFK[0][r]->y());
    return PlacementRules(columns, rows, ui->imgFK[0][0]->size(),
        { ui->imgFK_A->geometry(), ui->imgFK_B->geometry(), ui->imgFK_C->geometry(), ui->imgFK_D->geometry() });
}

bool WidgetMixer::isMultiCellPlugin(const QWidget *overlay) const
{
    if (!overlay)
        return false;
    const QByteArray key = (overlay->objectName() + QStringLiteral("category")).toUtf8();
    return PlacementRules::isMultiCellKind(overlay->property(key.constData()).toString());
}

QList<PlacementRules::Placed> WidgetMixer::placedList() const
{
    QList<PlacementRules::Placed> placed;
    for (const QPointer<QWidget> &overlay : m_overlays) {
        if (!overlay)
            continue;
        placed.append(
            { overlay->objectName(), overlay->geometry(), isMultiCellPlugin(overlay), overlay == m_selectedOverlay });
    }
    return placed;
}

void WidgetMixer::rect2Grid(const QRect &rect, int &col, int &row) const
{
    placementRules().rect2Grid(rect, col, row);
}

void WidgetMixer::rect2Coordinate(const QRect &rect, int &x, int &y) const
{
    placementRules().rect2Coordinate(rect, x, y);
}

bool WidgetMixer::isOverlay(const QRect &rect) const
{
    return PlacementRules::isOverlay(rect, placedList(), m_creating);
}

QStringList WidgetMixer::getOverlayPluginIdList(const QRect &rect) const
{
    return PlacementRules::getOverlayPluginIdList(rect, placedList(), m_creating);
}

void WidgetMixer::drawMovingBorder(const QRect &rect, bool multiCell)
{
    const PlacementRules::Evaluation e
        = placementRules().evaluate(rect, multiCell, placedList(), m_startGeometry, m_creating);
    if (e.outcome == PlacementRules::Outcome::OutOfBounds) {
        m_movingBorderOuter->hide();
        m_movingBorderInner->hide();
        setCursor(Qt::ForbiddenCursor);
        return;
    }
    m_swapTarget = e.swapTarget;
    if (e.outcome == PlacementRules::Outcome::Swap)
        m_swapPartner = getUiPluginById(e.swapPartner);
    if (!e.dropTarget.isNull())
        m_dropTarget = e.dropTarget;
    const bool blocked = e.outcome == PlacementRules::Outcome::Blocked;
    setStyleIfChanged(m_movingBorderOuter, blocked ? blockedOuterStyle : placeableOuterStyle);
    setStyleIfChanged(m_movingBorderInner, blocked ? blockedInnerStyle : focusInnerStyle);
    setCursor(Qt::CrossCursor);
    m_movingBorderOuter->setGeometry(e.snapped.adjusted(-1, -1, 1, 1));
    m_movingBorderInner->setGeometry(blocked ? e.snapped : e.snapped.adjusted(1, 1, -1, -1));
    m_movingBorderOuter->raise();
    m_movingBorderInner->raise();
    m_movingBorderOuter->show();
    m_movingBorderInner->show();
}

void WidgetMixer::execPluginAction(const QRect &rect)
{
    for (const QPointer<QWidget> &overlay : qAsConst(m_overlays)) {
        if (!overlay)
            continue;
        if (rect.right() >= overlay->x() && overlay->x() + overlay->width() >= rect.left()
            && rect.bottom() >= overlay->y() && overlay->y() + overlay->height() >= rect.top()) {
            emit eventDidDispatch(this, CodeExecPlugin, overlay->objectName());
            return;
        }
        qDebug() << "execPluginAction(QRect rect) : None Plugin";
    }
}

void WidgetMixer::switchHotkeyModeStyle()
{
    ui->bgPanel->setPixmap(QPixmap(QStringLiteral(":/images/img_hkwg_cover_bg_1x.png")));
    m_virtualPanel->setPanelBg(QPixmap(QStringLiteral(":/images/img_hkwg_cover_bg_2x.png")));
    if (m_comMode != AudioMixer::MIX_COM_PLUGINS) {
        updateHotKeyComDrawer();
        switchProfileList();
    }
    setupMixerDashBoardFocus(-1);
}

void WidgetMixer::showPluginInfo()
{
    QWidget *hit = nullptr;
    for (const QPointer<QWidget> &overlay : qAsConst(m_overlays))
        if (overlay && overlay->underMouse()) {
            hit = overlay;
            break;
        }
    if (!hit) {
        // Offscreen and synthesised presses carry no hover state: fall back to the point.
        const QPoint p = mapFromGlobal(QCursor::pos());
        hit = isOverlayPlugin(p.x(), p.y());
    }
    if (!hit)
        return;
    m_creating = false;
    m_virtualPanel->execBorderTransparency(false);
    m_settled = false;
    m_selectedOverlay = hit;
    m_startGeometry = hit->geometry();
    m_dropTarget = hit->geometry();
    hit->raise();
    drawMovingBorder(hit->geometry(), false);
    emit eventDidDispatch(this, CodeQueryPluginProperty, hit->objectName());
    m_selectedFace = getPluginById(hit->objectName());
}

void WidgetMixer::mousePressEvent(QMouseEvent *event)
{
    const QPoint p(qRound(event->localPos().x()), qRound(event->localPos().y()));
    const QRect keyArea(QPoint(ui->imgHotkeyHoverL->x(), ui->imgHotkeyHoverL->y()),
        QPoint(ui->imgHotkeyHoverR->x(), ui->imgHotkeyHoverL->y() + ui->imgHotkeyHoverL->height()));
    const QRect knobArea(QPoint(ui->imgKnobHoverL->x(), ui->imgKnobHoverL->y()),
        QPoint(ui->imgKnobHoverR->x(), ui->imgKnobHoverL->y() + ui->imgKnobHoverL->height()));
    auto strictlyInside = [&p](const QRect &r) {
        return p.x() > r.left() && p.x() < r.right() && p.y() > r.top() && p.y() < r.bottom();
    };
    if (strictlyInside(keyArea)) {
        switchHotkeyModeStyle();
        m_focusBorderOuter->hide();
        m_focusBorderInner->hide();
        if (!m_movingBorderOuter->isVisible() || !isOverlayPlugin(p.x(), p.y()))
            setPluginInfoData(false);
    } else if (strictlyInside(knobArea)) {
        setMixerInfoData(-1);
        m_selectedKnob = -1;
        setupMixerDashBoardFocus(-1);
        switchMixerModeStyle();
    }
    m_settled = true;
    showPluginInfo();

    if (event->button() == Qt::RightButton && m_selectedOverlay && isOverlayPlugin(p.x(), p.y())) {
        if (!m_ctrlMenu) {
            auto *menu = new DialogPluginCtrlMenu(this);
            connect(menu, &DialogPluginCtrlMenu::eventDidDispatch, this, &WidgetMixer::eventReceived);
            m_ctrlMenu = menu;
        }
        const QPoint screen = event->globalPos();
        m_ctrlMenu->move(screen.x() - m_ctrlMenu->width() / 2, screen.y() - m_ctrlMenu->height() / 2);
        m_ctrlMenu->raise();
        m_ctrlMenu->activateWindow();
        m_ctrlMenu->show();
        setCursor(Qt::ArrowCursor);
        drawFocusBorder(true);
    }
    QWidget::mousePressEvent(event);
}

void WidgetMixer::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p(qRound(event->localPos().x()), qRound(event->localPos().y()));
    if (m_selectedOverlay && m_selectedFace && !m_settled) {
        onTouchPanelRender();
        if (!m_dragging)
            m_virtualPanel->execBorderTransparency(true);
        m_dragging = true;
        QWidget *overlay = m_selectedOverlay;
        overlay->move(p.x() - overlay->width() / 2, p.y() - overlay->height() / 2);
        m_selectedFace->raise();
        // The replica is the page's half-size picture at twice the scale, from its origin.
        const QPoint origin = ui->bgWidgets->pos();
        m_selectedFace->move(2 * (overlay->x() - origin.x()), 2 * (overlay->y() - origin.y()));
        const QRect picture = ui->bgWidgets->geometry();
        if (p.x() < picture.left() || p.x() > picture.left() + picture.width() || p.y() < picture.top()
            || p.y() > picture.top() + picture.height()) {
            setCursor(Qt::ArrowCursor);
            overlay->setGeometry(m_startGeometry);
            overlay->raise();
            overlay->show();
            int col = 0, row = 0;
            rect2Grid(m_startGeometry, col, row);
            m_virtualPanel->setupPluginPos(m_selectedFace, col, row);
            m_settled = true;
            m_dragging = false;
            m_virtualPanel->execBorderTransparency(false);
            m_movingBorderOuter->hide();
            m_movingBorderInner->hide();
            // Deselected: no frame and no delete button are left to act on nothing.
            drawFocusBorder(false);
            m_selectedFace = nullptr;
            setPluginInfoData(false);
            m_selectedOverlay = nullptr;
        } else {
            drawMovingBorder(overlay->geometry(), isMultiCellPlugin(overlay));
        }
    }

    if (m_dragFace) {
        m_dragFace->show();
        m_dragFace->move(p.x() - m_dragFace->width() / 2, p.y() - m_dragFace->height() / 2);
        if (p.x() < 0 || p.x() > width() || p.y() < 0 || p.y() > height()) {
            cancelDrawerDrag();
        } else {
            const QString category = m_dragFace->objectName();
            if (PlacementRules::isMultiCellKind(category))
                drawMovingBorder(PlacementRules::dragFootprint(category, mapFromGlobal(QCursor::pos())), true);
            else
                drawMovingBorder(m_dragFace->geometry(), false);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void WidgetMixer::cancelDrawerDrag()
{
    setCursor(Qt::ArrowCursor);
    if (m_dragFace) {
        m_dragFace->releaseMouse();
        m_dragFace->hide();
        m_dragFace->deleteLater();
        m_dragFace = nullptr;
    }
    // Every way out of a drawer drag lets frames flow to the console again.
    m_dragging = false;
    m_movingBorderOuter->hide();
    m_movingBorderInner->hide();
    m_virtualPanel->execBorderTransparency(false);
}

void WidgetMixer::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragFace && m_creating) {
        if (!m_movingBorderOuter->isVisible())
            cancelDrawerDrag();
        else
            checkNewPluginPosition();
    }
    if (m_selectedOverlay && m_selectedFace && !m_creating) {
        if (m_movingBorderOuter->isVisible() && !m_settled && m_dragging) {
            if (m_dropTarget.left() > 0)
                m_selectedOverlay->setGeometry(m_dropTarget);
            updatePlugin();
        }
        if (!m_movingBorderOuter->isVisible() && !m_settled) {
            m_selectedOverlay->setGeometry(m_startGeometry);
            int col = 0, row = 0;
            rect2Grid(m_startGeometry, col, row);
            m_virtualPanel->setupPluginPos(m_selectedFace, col, row);
            m_dropTarget = m_startGeometry;
            m_settled = true;
        }
    }
    if (m_selectedOverlay && m_selectedFace) {
        m_selectedOverlay->raise();
        m_selectedOverlay->show();
        drawFocusBorder(true);
        QCursor::setPos(event->globalPos() - QPoint(1, 0));
    }
    m_dragging = false;
    m_virtualPanel->execBorderTransparency(false);
    setCursor(Qt::ArrowCursor);
    QWidget::mouseReleaseEvent(event);
}

void WidgetMixer::sendUpdate(const QString &id, int col, int row)
{
    QVariantList list = parameterList();
    list[0] = id;
    const bool key = col >= 100 && row >= 100;
    list[3] = key ? QStringLiteral("function_key") : QStringLiteral("widget");
    list[5] = m_currentPage;
    list[6] = key ? col - 100 : col;
    list[7] = key ? row - 100 : row;
    list[10] = QString();
    emit eventDidDispatch(this, CodeUpdatePlugin, list);
}

void WidgetMixer::updatePlugin()
{
    QWidget *selected = m_selectedOverlay;
    if (!selected)
        return;
    int c0 = 0, r0 = 0;
    rect2Grid(m_startGeometry, c0, r0);
    if (!m_swapTarget.isNull() && m_swapPartner) {
        QWidget *partner = m_swapPartner;
        int c1 = 0, r1 = 0;
        rect2Grid(QRect(partner->pos(), selected->size()), c1, r1);
        if (c1 > 99 || c0 >= 100)
            scheduleFunctionKeyRender();
        sendUpdate(selected->objectName(), c1, r1);
        m_virtualPanel->setupPluginPos(m_selectedFace, c1, r1);
        int c2 = 0, r2 = 0;
        rect2Grid(QRect(selected->pos(), partner->size()), c2, r2);
        sendUpdate(partner->objectName(), c2, r2);
        m_virtualPanel->setupPluginPos(getPluginById(partner->objectName()), c2, r2);
        const QPoint selectedPos = selected->pos();
        selected->move(partner->pos());
        partner->move(selectedPos);
        return;
    }
    int c = 0, r = 0;
    rect2Grid(selected->geometry(), c, r);
    if (c > 99 || c0 >= 100)
        scheduleFunctionKeyRender();
    sendUpdate(selected->objectName(), c, r);
    m_virtualPanel->setupPluginPos(m_selectedFace, c, r);
}

void WidgetMixer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The picture is not kept up to date while nobody sees it.
    if (m_virtualPanel)
        renderReplica(true);
}

void WidgetMixer::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_selectedOverlay) {
        deleteSelectedWithConfirmation();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WidgetMixer::deleteSelectedWithConfirmation()
{
    if (!m_selectedOverlay)
        return;
    const QString id = m_selectedOverlay->objectName();
    if (m_skipDeleteTip) {
        QVariantList list = parameterList();
        list[20] = id;
        eventReceived(this, CodeDeletePlugin, list);
        drawFocusBorder(false);
        return;
    }
    const QByteArray titleKey = (id + QStringLiteral("title")).toUtf8();
    auto *dialog = new DialogProfileEventMessage(
        this, CodeDeletePlugin, { id }, m_selectedOverlay->property(titleKey.constData()).toString());
    connect(dialog, &DialogProfileEventMessage::eventDidDispatch, this, &WidgetMixer::eventReceived);
    dialog->raise();
    dialog->activateWindow();
    const int result = ModalRunner::exec(dialog);
    dialog->deleteLater();
    if (result == DialogProfileEventMessage::kPluginResult)
        drawFocusBorder(false);
}

// Drawer drag -------------------------------------------------------------------------------

void WidgetMixer::drawPluginWidgets(
    const QString &category, const QString &label, const QString &iconPath, int width, int height, int x, int y)
{
    if (!m_dragFace)
        m_dragFace = new QLabel(this);
    setStyleIfChanged(m_dragFace, QStringLiteral("border:0px;background-color:rgba(255,255,255,50%);"));
    const QSize target = width == 1 && height == 1 ? QSize(75, 54) : QSize(111, 80);
    QPixmap picture(iconPath);
    if (picture.isNull()) {
        picture = QPixmap(target);
        picture.fill(QColor(255, 153, 0, 90));
    }
    picture = picture.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    m_dragFace->setScaledContents(true);
    m_dragFace->setPixmap(picture);
    m_dragFace->setGeometry(x - picture.width() / 2, y - picture.height() / 2, picture.width(), picture.height());
    m_dragFace->setObjectName(category);
    m_dragFace->setProperty(category.toUtf8().constData(), label);
    m_dragFace->show();
    m_dragFace->raise();
    m_dragFace->grabMouse();
    m_creating = true;
    m_dragging = true;
    m_virtualPanel->execBorderTransparency(true);
}

void WidgetMixer::checkNewPluginPosition()
{
    const QRect landing = m_movingBorderOuter->geometry();
    bool create = true;
    if (isOverlay(landing)) {
        if (m_dragFace)
            m_dragFace->releaseMouse();
        const QStringList ids = getOverlayPluginIdList(landing);
        if (m_skipOverwriteTip) {
            QVariantList list = parameterList();
            list[21] = ids;
            eventReceived(this, CodeDeletePlugins, list);
        } else {
            auto *dialog = new DialogProfileEventMessage(this, CodeDeletePlugins, ids, QString());
            connect(dialog, &DialogProfileEventMessage::eventDidDispatch, this, &WidgetMixer::eventReceived);
            dialog->raise();
            dialog->activateWindow();
            const int result = ModalRunner::exec(dialog);
            dialog->deleteLater();
            if (result != DialogProfileEventMessage::kPluginResult) {
                m_movingBorderOuter->hide();
                m_movingBorderInner->hide();
                create = false;
            }
        }
    }
    if (create) {
        createPlugin();
        setStyleIfChanged(m_movingBorderOuter, placeableOuterStyle);
        setStyleIfChanged(m_movingBorderInner, focusInnerStyle);
    }
    cancelDrawerDrag();
}

void WidgetMixer::createPlugin()
{
    if (!m_dragFace)
        return;
    int col = 0, row = 0;
    rect2Grid(m_movingBorderOuter->geometry(), col, row);
    const bool key = col > 99 && row > 99;
    if (key)
        scheduleFunctionKeyRender();
    const QString category = m_dragFace->objectName();
    const bool multi = PlacementRules::isMultiCellKind(category);
    const QSize cells = PlacementRules::footprintOf(category);
    QVariantList list;
    for (int i = 0; i < (multi ? 20 : 30); ++i)
        list.append(QVariant());
    list[1] = category;
    list[2] = m_dragFace->property(category.toUtf8().constData()).toString();
    list[3] = key ? QStringLiteral("function_key") : QStringLiteral("widget");
    list[4] = multi ? QStringLiteral("widget") : QStringLiteral("hotkey");
    list[5] = m_currentPage;
    list[6] = col;
    list[7] = row;
    list[8] = cells.width();
    list[9] = cells.height();
    emit eventDidDispatch(this, CodeCreatePlugin, list);
}

void WidgetMixer::on_listWidgetComDrawer_itemPressed(QListWidgetItem *item)
{
    if (!item)
        return;
    const QVariant row = item->data(-1);
    const QString kind = at(row, RowKind).toString();
    if (m_comMode == AudioMixer::MIX_COM_PLUGINS) {
        if (kind == QLatin1String("widgets_node"))
            return;
        // A press without a move must not drop onto a border left from the last selection.
        m_movingBorderOuter->hide();
        m_movingBorderInner->hide();
        const QPoint p = mapFromGlobal(QCursor::pos());
        drawPluginWidgets(at(row, RowCategory).toString(), at(row, RowLabel).toString(), at(row, RowIcon).toString(),
            at(row, RowWidth).toInt(), at(row, RowHeight).toInt(), p.x(), p.y());
        return;
    }
    if (kind == QLatin1String("mixer_half"))
        return;
    const int number = at(row, RowMixer).toInt();
    if (kind == QLatin1String("mixer_node")) {
        m_selectedKnob = -1;
        m_currentMixer = number;
        setMixerInfoData(-1);
        setAudioMixerModeUi(m_mixerMode);
        updateAudioMixerComDrawer();
        updateAudioMixerDashboard();
        dispatchMixerModeAndDeck(false);
        return;
    }
    if (number != m_currentMixer) {
        m_currentMixer = number;
        dispatchMixerModeAndDeck(false);
    }
    const int channel = at(row, RowCategory).toInt();
    m_selectedKnob = channel;
    setMixerInfoData(channel);
    setAudioMixerModeUi(m_mixerMode);
    updateAudioMixerComDrawer();
    updateAudioMixerDashboard();
}

QWidget *WidgetMixer::emptyInfoPanel() const
{
    return m_emptyInfoCell;
}

WidgetKnobInfoCell *WidgetMixer::knobInfoPanel() const
{
    return m_knobInfoCell;
}
