/*
 * Builds the device page and dispatches events between its child widgets and its owner. The
 * constructor sets up the form, the shared knob information panel, hidden border frames, an
 * off-screen replica stage watched for changes and a repeating render timer. initUi then wires the
 * profile buttons and the mixer and page indicator groups. eventReceived passes codes above 999
 * straight on. Lower codes first update the page's lists of mixer nodes, profiles, overlays and
 * faces. The lookup helpers map grid cells, function keys and ids to the widgets in m_overlays and
 * m_keyFaces.
 */
#include "ui/WidgetMixer.h"

#include "settings/CommonSettingController.h"
#include "ui/ReplicaWatcher.h"
#include "ui/UiImages.h"
#include "ui/WidgetEmptyInfoCell.h"
#include "ui/WidgetKnobInfoCell.h"
#include "ui/WidgetMixerForm.h"
#include "ui/WidgetMixerParts.h"
#include "ui/WidgetVirtualPanel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTime>
#include <QTimer>

// The device page's construction and event dispatch; its drawer, selection, drag and drop, pages,
// profiles, knob panel and rendering live in the WidgetMixer<part>.cpp files beside this one.

WidgetMixer::WidgetMixer(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<WidgetMixerForm>())
{
    ensureUiImages();
    ui->setupUi(this);
    setFocusPolicy(Qt::StrongFocus);

    // One property panel for the chosen input, made a child of the information area when shown.
    m_knobInfoCell = new WidgetKnobInfoCell(nullptr);
    // The panel's events enter the same dispatch as those of the page's other children.
    connect(m_knobInfoCell, &WidgetKnobInfoCell::eventDidDispatch, this, &WidgetMixer::eventReceived);

    m_movingBorderOuter = new QLabel(this);
    m_movingBorderInner = new QLabel(this);
    m_focusBorderOuter = new QLabel(this);
    m_focusBorderInner = new QLabel(this);
    m_hoverBorderOuter = new QLabel(this);
    m_hoverBorderInner = new QLabel(this);
    // The frames ignore the mouse, so clicks and hovers reach the widgets beneath them.
    for (QLabel *frame : { m_movingBorderOuter, m_movingBorderInner, m_focusBorderOuter, m_focusBorderInner,
             m_hoverBorderOuter, m_hoverBorderInner }) {
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->hide();
    }

    // A hidden holder of zero size. The destructor detaches its direct children before the page
    // goes.
    m_faceHolder = new QWidget(this);
    m_faceHolder->setObjectName(QStringLiteral("faceHolder"));
    m_faceHolder->setGeometry(0, 0, 0, 0);
    m_faceHolder->hide();

    // The replica's container is a window of its own that never reaches the screen, so that
    // the render timer can tell when something on the replica changed (ReplicaWatcher).
    QWidget *stage = ui->widgetVirtualContainer;
    // As a top-level window the container leaves the page's layout. WA_QuitOnClose set to false
    // keeps this hidden window from counting toward quitting the application.
    stage->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    stage->setAttribute(Qt::WA_DontShowOnScreen);
    stage->setAttribute(Qt::WA_QuitOnClose, false);
    stage->setGeometry(0, 0, 0, 0);
    m_virtualPanel = new WidgetVirtualPanel(nullptr);
    m_virtualPanel->setParent(stage);
    m_virtualPanel->show();
    stage->show();
    m_replicaWatcher = new ReplicaWatcher(stage, m_virtualPanel, this);

    m_renderTimer = new QTimer(this);
    connect(m_renderTimer, &QTimer::timeout, this, &WidgetMixer::onTouchPanelRender);
    // The timer repeats every RenderIntervalMs, and the function keys get one extra render after
    // FirstFunctionKeyRenderMs.
    m_renderTimer->start(RenderIntervalMs);
    QTimer::singleShot(FirstFunctionKeyRenderMs, this, &WidgetMixer::onFunctionKeyLedRender);

    m_engineeringMode = CommonSettingController::getInstance()->getEngineeringMode();
    // Engineering mode keeps the frame-rate labels and starts counting frames from the current
    // milliseconds since midnight. Otherwise both labels are hidden.
    if (m_engineeringMode) {
        m_frameCount = 0;
        m_lastRateTime = MixerPage::msecsSinceMidnight();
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
    // installEventFilter sends bgWidgets' events through this page's eventFilter first.
    ui->bgWidgets->installEventFilter(this);
    connect(ui->listWidgetComDrawer, &QListWidget::itemPressed, this, &WidgetMixer::on_listWidgetComDrawer_itemPressed);
    // Queued, so the volume refresh runs after the current event handler returns to the event
    // loop.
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
    // Overlays, unlike faces, are detached and also scheduled for deletion.
    for (const QPointer<QWidget> &overlay : qAsConst(m_overlays)) {
        if (overlay) {
            overlay->hide();
            overlay->setParent(nullptr);
            overlay->deleteLater();
        }
    }
    m_keyFaces.clear();
    m_overlays.clear();
    // Anything still parked in the face holder is detached too, so deleting the page does not
    // delete it.
    for (QWidget *parked : m_faceHolder->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        parked->setParent(nullptr);
    // Deleted first, so no render tick can run while the rest of the page is torn down.
    delete m_renderTimer;
    m_renderTimer = nullptr;
    // Kept without a parent until first shown, then a child of the information area: delete once.
    delete m_emptyInfoCell.data();
    // A QPointer reads as null once its panel has been deleted elsewhere, and deleting null does
    // nothing.
    delete m_knobInfoCell.data();
}

void WidgetMixer::initUi()
{
    // Gives the profile list a QListView as its popup, as the effect pages do for their preset
    // box.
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

    // The information area starts from setPluginInfoData(false), the same call used after
    // deletions.
    setPluginInfoData(false);

    m_mixerGroup = new QButtonGroup(this);
    // Exclusive groups keep one mixer button and one page button checked. idClicked passes the
    // button's id: 0 or 1 for mixers, 0 to 4 for pages.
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

    // The page starts in single-mixer mode under the Master Mix title, with both mixer indicators
    // hidden.
    m_mixerMode = AudioMixer::MIXER_MODE_SINGLE;
    ui->lblMixerName->setText(tr("Master Mix"));
    ui->btnIndicatorMixer1->hide();
    ui->btnIndicatorMixer2->hide();

    // button() returns null for an id with no button, so an out-of-range m_currentPage checks
    // nothing.
    if (QAbstractButton *button = m_pageGroup->button(m_currentPage))
        button->setChecked(true);
    m_virtualPanel->setIndicatorPage(m_currentPage);
    setWidgetsPageIndicatorUi();
}

// Event dispatch -----------------------------------------------------------------------

void WidgetMixer::passOn(int code, const QVariant &value)
{
    // Forwards the code and value unchanged, with this page as the sender in place of the child.
    emit eventDidDispatch(this, code, value);
}

void WidgetMixer::eventReceived(QObject *sender, int code, QVariant value)
{
    // Codes above 999 go on to the owner. Only the two skip-tip flags are also kept here.
    if (code > 999) {
        if (code == MixerPage::CodeSkipDeleteTip)
            m_skipDeleteTip = value.toBool();
        else if (code == MixerPage::CodeSkipOverwriteTip)
            m_skipOverwriteTip = value.toBool();
        passOn(code, value);
        return;
    }

    switch (code) {
    case MixerPage::CodeDeleteMenu:
        deleteSelectedWithConfirmation();
        return;
    case MixerPage::CodeDeletePlugin: {
        const QString id = MixerPage::at(value, 20).toString();
        // getFunctionKeyPosWithId gives -1 unless the overlay sits exactly on a function key slot,
        // so only those deletions schedule a function key render.
        if (getFunctionKeyPosWithId(id) != -1)
            scheduleFunctionKeyRender();
        // The id names the plug-in: the page or the selection may have changed while the
        // question was open, and another plug-in must not vanish from view in its place.
        const bool selected = !m_selectedOverlay || m_selectedOverlay->objectName() == id;
        if (QWidget *overlay = getUiPluginById(id))
            removeOverlay(overlay);
        if (QWidget *face = getPluginById(id))
            removeFace(face);
        // With nothing selected, selected is also true, so the borders and the information area
        // are cleared either way.
        if (selected) {
            m_selectedOverlay = nullptr;
            m_selectedFace = nullptr;
            setPluginInfoData(false);
            m_movingBorderOuter->hide();
            m_movingBorderInner->hide();
            drawFocusBorder(false);
        }
        // Reported once with the id as its value, whichever branch ran.
        emit eventDidDispatch(this, MixerPage::CodeDeletePlugin, id);
        return;
    }
    case MixerPage::CodeDeletePlugins: {
        // Each id is removed and reported on its own with the single-plug-in code, and then the
        // information area is cleared once.
        const QStringList ids = MixerPage::at(value, 21).toStringList();
        for (const QString &id : ids) {
            if (QWidget *face = getPluginById(id))
                removeFace(face);
            if (QWidget *overlay = getUiPluginById(id))
                removeOverlay(overlay);
            emit eventDidDispatch(this, MixerPage::CodeDeletePlugin, id);
        }
        setPluginInfoData(false);
        return;
    }
    case MixerPage::CodeGroupExpanded: {
        int group = -1;
        // Dropped unless intAt reads a group index within m_pluginCategories.
        if (!MixerPage::intAt(value, 0, group) || group < 0 || group >= m_pluginCategories.size())
            return;
        m_pluginCategories[group].loaded = MixerPage::at(value, 1).toBool() ? 1 : 0;
        updateHotKeyComDrawer();
        return;
    }
    case MixerPage::CodeDeckMuted:
    case MixerPage::CodeDeckVolume: {
        int mix = -1;
        // An unreadable or out-of-range mix index drops the event without passing it on.
        if (!MixerPage::intAt(value, 17, mix) || mix < 0 || mix >= m_mixerNodes.size())
            return;
        if (code == MixerPage::CodeDeckMuted)
            m_mixerNodes[mix].muted = MixerPage::at(value, 14).toBool();
        else
            m_mixerNodes[mix].volume = MixerPage::at(value, 15).toInt();
        // Mute and volume changes both refresh the knobs later through the queued
        // requestUpdateKnobAudioVolume.
        emit requestUpdateKnobAudioVolume();
        passOn(code, value);
        return;
    }
    case MixerPage::CodeKnobMuted:
    case MixerPage::CodeKnobVolume:
    case MixerPage::CodeKnobMonitor: {
        int mix = -1;
        int channel = -1;
        // mixerInput is called only when both mix and channel were read. A null input drops the
        // event, and monitor changes below skip the volume refresh.
        AudioMixer::PluginAudioMixerSub *input = MixerPage::intAt(value, 17, mix) && MixerPage::intAt(value, 1, channel)
            ? mixerInput(mix, channel)
            : nullptr;
        if (!input)
            return;
        if (code == MixerPage::CodeKnobMuted)
            input->muted = MixerPage::at(value, 14).toBool();
        else if (code == MixerPage::CodeKnobVolume)
            input->volume = MixerPage::at(value, 15).toInt();
        else
            input->monitor = MixerPage::at(value, 16).toBool();
        if (code != MixerPage::CodeKnobMonitor)
            emit requestUpdateKnobAudioVolume();
        passOn(code, value);
        return;
    }
    case MixerPage::CodeKnobClicked: {
        int index = -1;
        // The sender is compared with the six knob widgets. A sender that is none of them leaves
        // index at -1, which is stored as the selected knob.
        for (int i = 0; i < 6; ++i)
            if (sender && sender == ui->knob(i))
                index = i;
        setMixerInfoData(index);
        m_selectedKnob = index;
        setupMixerDashBoardFocus(index);
        switchMixerModeStyle();
        return;
    }
    case MixerPage::CodeCreateWidgetsProfile:
    case MixerPage::CodeRestoreWidgetsProfile:
    case MixerPage::CodeCopyWidgetsProfile:
        // Creating, restoring or copying a widgets profile empties the plug-in view and returns to
        // the default page before passing the code on. Only copy skips the function key render.
        clearPluginsWidget();
        goToDefaultPage();
        passOn(code, value);
        if (code != MixerPage::CodeCopyWidgetsProfile)
            scheduleFunctionKeyRender();
        return;
    case MixerPage::CodeDeleteWidgetsProfile: {
        goToDefaultPage();
        QComboBox *box = ui->cbProfileList;
        // Example: deleting row 1 of three leaves two rows and selects row 1, the new last. The
        // stored list loses entry 1, and the current profile becomes entry 1 of what remains.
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
            // With no rows left, the current profile becomes a default-constructed one.
            m_currentWidgetsProfile = AudioMixer::WidgetsProfiles();
        }
        clearPluginsWidget();
        passOn(code, value);
        return;
    }
    case MixerPage::CodeRenameWidgetsProfile:
    case MixerPage::CodeRenameMixerProfile: {
        const int row = ui->cbProfileList->currentIndex();
        const QString title = MixerPage::at(value, 2).toString();
        const bool widgets = code == MixerPage::CodeRenameWidgetsProfile;
        const int size = widgets ? m_widgetsProfiles.size() : m_mixerProfiles.size();
        // The row must exist in the list that matches the code, widgets or mixer. Otherwise
        // nothing is renamed or passed on.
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
    case MixerPage::CodeCreateMixerProfile:
    case MixerPage::CodeCopyMixerProfile:
        passOn(code, value);
        setMixerInfoData(m_selectedKnob);
        return;
    case MixerPage::CodeDeleteMixerProfile: {
        // The new last row becomes the profile in use: the stored list loses the deleted entry,
        // so the selection names a profile that still exists, and it is reported exactly once,
        // after the deletion has been passed on.
        QComboBox *box = ui->cbProfileList;
        // A null receiver and slot drop every receiver of currentIndexChanged while the rows
        // change. Only onProfileChanged is connected again.
        disconnect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), nullptr, nullptr);
        const int removed = box->currentIndex();
        if (removed >= 0) {
            box->removeItem(removed);
            box->setCurrentIndex(box->count() - 1);
        }
        if (removed >= 0 && removed < m_mixerProfiles.size())
            m_mixerProfiles.removeAt(removed);
        const int last = box->count() - 1;
        // Becomes -1 when no rows remain.
        m_currentMixerProfileIndex = last;
        m_currentMixerProfile
            = last >= 0 && last < m_mixerProfiles.size() ? m_mixerProfiles.at(last) : AudioMixer::MixerProfiles();
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WidgetMixer::onProfileChanged,
            Qt::QueuedConnection);
        passOn(code, value);
        // The queued call runs after the pass-on has been handled, and only if the page is in
        // audio mixer mode by then.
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
    case MixerPage::CodeRestoreMixerProfile: {
        // Every node goes back to unmuted at volume 100, and each of its inputs to unmuted,
        // unmonitored and volume 50. The page then returns to single mode with mixer 0 and no knob
        // selected.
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
        // Reported with the first node's id, or an empty QString when there are no nodes, rather
        // than with the value received.
        emit eventDidDispatch(
            this, MixerPage::CodeRestoreMixerProfile, m_mixerNodes.isEmpty() ? QString() : m_mixerNodes.first().id);
        return;
    }
    default:
        // Every other code goes to the owner unchanged.
        passOn(code, value);
        return;
    }
}

void WidgetMixer::triggerScreenPlugin(int column, int row)
{
    const QString id = getPluginIdWithPos(column, row);
    if (!id.isEmpty())
        emit eventDidDispatch(this, MixerPage::CodeExecPlugin, id);
}

QString WidgetMixer::getPluginIdWithPos(int column, int row) const
{
    // Cells step from the first function key slot by its size plus 4 pixels. Example: a 60 by 60
    // first slot at (10, 10) puts column 2, row 1 at (138, 74), reaching (198, 133).
    const QRect first = ui->imgFK[0][0]->geometry();
    const int left = first.x() + column * (first.width() + 4);
    const int top = first.y() + row * (first.height() + 4);
    const QRect cell(QPoint(left, top), QPoint(left + first.width(), top + first.height() - 1));
    // The first overlay that touches the cell wins. An empty id means none did.
    for (const QPointer<QWidget> &overlay : m_overlays) {
        if (!overlay)
            continue;
        if (MixerPage::touches(cell, overlay))
            return overlay->objectName();
        qDebug() << "getPluginId : None Plugin";
    }
    return QString();
}

void WidgetMixer::triggerFunctionKeyPlugin(int key)
{
    QLabel *const keySlots[4] = { ui->imgFK_A, ui->imgFK_B, ui->imgFK_C, ui->imgFK_D };
    // Keys 0 to 3 are slots A to D, and any other key is ignored.
    if (key < 0 || key > 3)
        return;
    const QPoint anchor = keySlots[key]->pos();
    // A copy is walked, so handlers of the emitted signal cannot change the list mid-loop. Every
    // overlay sitting exactly on the slot is run.
    const QList<QPointer<QWidget>> overlays = m_overlays;
    for (const QPointer<QWidget> &overlay : overlays)
        if (overlay && overlay->pos() == anchor)
            emit eventDidDispatch(this, MixerPage::CodeExecPlugin, overlay->objectName());
}

int WidgetMixer::getFunctionKeyPosWithId(const QString &id) const
{
    QLabel *const keySlots[4] = { ui->imgFK_A, ui->imgFK_B, ui->imgFK_C, ui->imgFK_D };
    for (const QPointer<QWidget> &overlay : m_overlays) {
        if (!overlay || overlay->objectName() != id)
            continue;
        // Only the first overlay with the id is checked. It gives -1 unless it sits exactly on a
        // key slot.
        for (int k = 0; k < 4; ++k)
            if (overlay->pos() == keySlots[k]->pos())
                return k;
        return -1;
    }
    return -1;
}

QWidget *WidgetMixer::getPluginById(const QString &id) const
{
    // Faces and overlays carry the plug-in id as their object name. Pointers to deleted widgets
    // read as null and are skipped.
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

void WidgetMixer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The picture is not kept up to date while nobody sees it.
    if (m_virtualPanel)
        renderReplica(true);
}
