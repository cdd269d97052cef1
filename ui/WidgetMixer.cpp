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

    // The knob property panel joins here once the audio-input pages are part of the build.

    m_movingBorderOuter = new QLabel(this);
    m_movingBorderInner = new QLabel(this);
    m_focusBorderOuter = new QLabel(this);
    m_focusBorderInner = new QLabel(this);
    for (QLabel *frame : { m_movingBorderOuter, m_movingBorderInner, m_focusBorderOuter, m_focusBorderInner }) {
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
    delete m_emptyInfoCell;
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
        if (m_selectedOverlay)
            removeOverlay(m_selectedOverlay);
        if (m_selectedFace)
            removeFace(m_selectedFace);
        m_selectedOverlay = nullptr;
        m_selectedFace = nullptr;
        setPluginInfoData(false);
        m_movingBorderOuter->hide();
        m_movingBorderInner->hide();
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
        QComboBox *box = ui->cbProfileList;
        const int removed = box->currentIndex();
        if (removed >= 0) {
            box->removeItem(removed);
            box->setCurrentIndex(box->count() - 1);
        }
        passOn(code, value);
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
        // The knob property panel closes its effect dialog here once it is part of the build.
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

void WidgetMixer::renderReplica()
{
    if (m_renderPixmap.isNull())
        m_renderPixmap = QPixmap(RenderWidth, RenderHeight);
    // The replica's own top-left 1552 x 764 area.
    m_virtualPanel->render(&m_renderPixmap, QPoint(0, 0), QRegion(QRect(QPoint(0, 0), m_renderPixmap.size())),
        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    ui->bgWidgets->setScaledContents(true);
    ui->bgWidgets->setPixmap(m_renderPixmap);
}

void WidgetMixer::onTouchPanelRender()
{
    renderReplica();
    if (CommonSettingController::getInstance()->getEngineeringMode()) {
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
    const QImage frame = m_renderPixmap.copy(ScreenX, ScreenY, ScreenWidth, ScreenHeight).toImage();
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
    renderReplica();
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
    m_selectedOverlay = overlay;
    m_selectedFace = face;
    drawFocusBorder(true);

    if (!functionKey)
        m_virtualPanel->setupPluginPos(face, column, row);
}

void WidgetMixer::setupPluginInfo(QWidget *settingsPage)
{
    if (!m_selectedOverlay || !settingsPage) {
        setPluginInfoData(false);
        return;
    }
    if (m_emptyInfoCell)
        m_emptyInfoCell->hide();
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
    if (!m_emptyInfoCell) {
        auto *cell = new QLabel(ui->widgetPluginInfo);
        cell->setObjectName(QStringLiteral("widgetEmptyInfoCell"));
        cell->setGeometry(0, 0, 810, 228);
        cell->setAlignment(Qt::AlignCenter);
        cell->setStyleSheet(QStringLiteral("color:rgb(161,161,161);font-size:13px;background-color:rgb(30,30,30);"));
        m_emptyInfoCell = cell;
    }
    if (auto *cell = qobject_cast<QLabel *>(m_emptyInfoCell))
        cell->setText(tr("LAB_SETBLOCK_EMPTY_KEY_IFO"));
    m_emptyInfoCell->setParent(ui->widgetPluginInfo);
    m_emptyInfoCell->raise();
    m_emptyInfoCell->show();
    m_selectedOverlay = nullptr;
    qDebug() << "setPluginInfoData().WRONG...display message!!!..LEAVE_PROPERTY";
    emit eventDidDispatch(this, CodeQueryPluginProperty, QStringLiteral("LEAVE_PROPERTY"));
}

void WidgetMixer::clearPluginsWidget()
{
    for (const QPointer<QWidget> &face : qAsConst(m_keyFaces)) {
        if (face)
            parkFace(face);
    }
    if (!m_keyFaces.isEmpty())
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
    if (!content.isEmpty()) {
        for (const QVector<QVariant> &row : qAsConst(content))
            emit eventDidDispatch(this, CodeQueryPluginWidget, QVariantList(row.begin(), row.end()));
    } else {
        emit eventDidDispatch(this, CodeRestorePluginWidget, 0);
    }
    m_focusBorderOuter->hide();
    m_focusBorderInner->hide();
}

bool WidgetMixer::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched);
    Q_UNUSED(event);
    return false;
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
}

void WidgetMixer::updateHotKeyComDrawer()
{
    m_comMode = AudioMixer::MIX_COM_PLUGINS;
    QListWidget *list = ui->listWidgetComDrawer;
    list->clear();
    for (int g = 0; g < m_pluginCategories.size(); ++g) {
        const AudioMixer::PluginHotKeyNode &group = m_pluginCategories.at(g);
        QVariantList header = parameterList();
        header[0] = g;
        header[RowKind] = QStringLiteral("widgets_node");
        auto *headerItem = new QListWidgetItem(group.title, list);
        headerItem->setData(-1, header);
        headerItem->setSizeHint(QSize(268, 36));
        headerItem->setForeground(QColor(161, 161, 161));
        for (const AudioMixer::PluginHotKeySub &entry : group.subnodes) {
            QVariantList row = parameterList();
            row[RowCategory] = entry.category;
            row[RowLabel] = entry.label.isEmpty() ? group.title + QStringLiteral(" - ") + entry.title : entry.label;
            row[RowChannelType] = entry.type;
            row[RowWidth] = entry.width;
            row[RowHeight] = entry.height;
            row[RowSub] = QStringLiteral("sub");
            row[RowIcon] = entry.menu_icon;
            auto *item = new QListWidgetItem(QIcon(entry.menu_icon), entry.title, list);
            item->setData(-1, row);
            item->setSizeHint(QSize(268, 40));
            item->setForeground(QColor(200, 200, 200));
        }
    }
    ui->widgetHotkeyTitlebar->raise();
    // The mix marks belong to the mixer drawer.
    ui->lineAudioMix->hide();
    ui->imgAudioMixerMark->hide();
}

void WidgetMixer::updateAudioMixerComDrawer()
{
    m_comMode = AudioMixer::MIX_COM_AUDIO_MIXER;
    QListWidget *list = ui->listWidgetComDrawer;
    list->clear();
    const int mixes
        = m_mixerMode == AudioMixer::MIXER_MODE_DUAL ? qMin(2, m_mixerNodes.size()) : qMin(1, m_mixerNodes.size());
    for (int i = 0; i < mixes; ++i) {
        const AudioMixer::PluginAudioMixerNode &node = m_mixerNodes.at(i);
        if (i > 0) {
            QVariantList half = parameterList();
            half[RowKind] = QStringLiteral("mixer_half");
            auto *divider = new QListWidgetItem(list);
            divider->setData(-1, half);
            divider->setSizeHint(QSize(268, 8));
        }
        QVariantList header = parameterList();
        header[RowKind] = QStringLiteral("mixer_node");
        header[RowMixer] = i;
        auto *headerItem = new QListWidgetItem(node.title, list);
        headerItem->setData(-1, header);
        headerItem->setSizeHint(QSize(268, 40));
        headerItem->setForeground(i == m_currentMixer ? QColor(255, 153, 0) : QColor(161, 161, 161));
        for (const AudioMixer::PluginAudioMixerSub &input : node.knobs) {
            QVariantList row = parameterList();
            row[RowCategory] = input.category;
            row[RowChannelType] = input.type;
            row[RowSub] = QStringLiteral("sub");
            row[RowMuted] = input.muted;
            row[RowVolume] = input.volume;
            row[RowMixer] = i;
            auto *item = new QListWidgetItem(QStringLiteral("%1  %2").arg(input.title).arg(input.volume), list);
            item->setData(-1, row);
            item->setSizeHint(QSize(268, 40));
            item->setForeground(QColor(200, 200, 200));
        }
    }
    ui->widgetMixerTitlebar->raise();
}

void WidgetMixer::updateAudioMixerDashboard()
{
}

void WidgetMixer::setAudioMixerModeUi(int mode)
{
    if (mode == AudioMixer::MIXER_MODE_DUAL) {
        if (m_currentMixer >= 0 && m_currentMixer < m_mixerNodes.size())
            ui->lblMixerName->setText(m_mixerNodes.at(m_currentMixer).title);
        ui->btnIndicatorMixer1->show();
        ui->btnIndicatorMixer2->show();
        if (m_mixerGroup)
            if (QAbstractButton *button = m_mixerGroup->button(m_currentMixer))
                button->setChecked(true);
    } else {
        ui->lblMixerName->setText(tr("Master Mix"));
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

void WidgetMixer::setMixerInfoData(int channel)
{
    qDebug() << "setMixerInfoData().ENTRY...Mixer mode display..LEAVE_PROPERTY";
    emit eventDidDispatch(this, CodeQueryPluginProperty, QStringLiteral("LEAVE_PROPERTY"));
    Q_UNUSED(channel);
}

void WidgetMixer::setupMixerDashBoardFocus(int channel)
{
    Q_UNUSED(channel);
}

void WidgetMixer::setupMixerDashBoardHover(bool on)
{
    Q_UNUSED(on);
}

void WidgetMixer::setupPanelHover(bool on)
{
    Q_UNUSED(on);
}

void WidgetMixer::gotoMixerMicMode()
{
    setMixerInfoData(0);
    switchMixerModeStyle();
}

void WidgetMixer::setupMixerProfileContent(QList<AudioMixer::PluginAudioMixerNode> nodes)
{
    m_mixerNodes = nodes;
}

void WidgetMixer::updateMixerCurrentModeAndOutput(int mode, int output)
{
    m_mixerMode = mode;
    m_currentMixer = output;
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
    m_currentMixer = mix;
    updateAudioMixerComDrawer();
    updateAudioMixerDashboard();
    dispatchMixerModeAndDeck(false);
}

void WidgetMixer::onIndicatorMixerClicked(int mix)
{
    if (mix == m_currentMixer)
        return;
    setupMixerDashBoardFocus(-1);
    m_currentMixer = mix;
    setAudioMixerModeUi(m_mixerMode);
    updateAudioMixerComDrawer();
    updateAudioMixerDashboard();
    dispatchMixerModeAndDeck(true);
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
    Q_UNUSED(mix);
    Q_UNUSED(input);
    Q_UNUSED(level);
}

void WidgetMixer::updateOutputAudioLevel(int mix, int unused)
{
    Q_UNUSED(mix);
    Q_UNUSED(unused);
}

void WidgetMixer::setupMixerBarVolume(int mix, int channel, int volume)
{
    if (AudioMixer::PluginAudioMixerSub *input = mixerInput(mix, channel))
        input->volume = volume;
}

void WidgetMixer::setupMixerBarMuted(int mix, int channel, bool muted)
{
    if (AudioMixer::PluginAudioMixerSub *input = mixerInput(mix, channel))
        input->muted = muted;
}

void WidgetMixer::setupAudioMixerDashboardVolume(int mix, int channel, int volume)
{
    setupMixerBarVolume(mix, channel, volume);
    if (mix == m_currentMixer)
        updateAudioMixerDashboard();
}

void WidgetMixer::setupAudioMixerDashboardMuted(int mix, int channel, bool muted)
{
    setupMixerBarMuted(mix, channel, muted);
    if (mix == m_currentMixer)
        updateAudioMixerDashboard();
}

void WidgetMixer::setupMixerDashboardColor(const QColor &color)
{
    Q_UNUSED(color);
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
}

void WidgetMixer::showMicMonitor(bool show)
{
    Q_UNUSED(show);
}

void WidgetMixer::setupMicCoreData(AudioMixer::MicCoreData data)
{
    Q_UNUSED(data);
}

void WidgetMixer::setupMicType(AudioMixer::MicType type)
{
    Q_UNUSED(type);
}

void WidgetMixer::setupMicGain(int gain)
{
    Q_UNUSED(gain);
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
            drawFocusBorder(true);
            m_selectedOverlay = nullptr;
            m_selectedFace = nullptr;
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
