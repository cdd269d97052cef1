/*
 * Manages the plug-in overlays placed on the replica and the faces behind them: which overlay is
 * selected, its settings page in the side panel, the focus border around it, and deleting it.
 * Overlays belong to this page and are deleted later; faces are only hidden and moved to a holder
 * widget, as they belong to their plug-ins. The selection lives in m_selectedOverlay and
 * m_selectedFace, and each removal path clears these when they point at what goes.
 * setPluginInfoData(false) restores the empty hint and emits a LEAVE_PROPERTY query, while
 * showPluginInfo selects an overlay and queries its properties.
 */
#include "ui/WidgetMixer.h"

#include "ui/DialogProfileEventMessage.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetEmptyInfoCell.h"
#include "ui/WidgetKnobInfoCell.h"
#include "ui/WidgetMixerForm.h"
#include "ui/WidgetMixerParts.h"
#include "ui/WidgetVirtualPanel.h"

#include <QCursor>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

// The device page: the chosen plug-in on the replica, its settings page, and deleting it.

void WidgetMixer::removeFace(QWidget *face)
{
    parkFace(face);
    // The list and the selection compare by pointer, so every entry for this face is dropped.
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

void WidgetMixer::setupPluginInfo(QWidget *settingsPage)
{
    // Without a selected overlay or a page to show, the panel falls back to the empty hint.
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
    // The title is read from a dynamic property on the overlay named after the page plus "title":
    // a page named abc reads abctitle, and a missing property gives an empty title.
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
    // Does nothing outside the plugins mode. True only shows an enabled delete button; false puts
    // the panel back to its empty state and ends the selection.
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
    // Tells the receiver that no plug-in's properties are shown any more.
    emit eventDidDispatch(this, MixerPage::CodeQueryPluginProperty, QStringLiteral("LEAVE_PROPERTY"));
}

void WidgetMixer::clearPluginsWidget()
{
    // A page or profile change in the middle of a move ends the move: the plug-in keeps its
    // stored place, nothing is reported, and frames flow to the console again at once.
    if (m_dragging && !m_dragFace) {
        // Only a drag with m_dragFace unset is ended here, marked settled, with the border
        // transparency reset as after a finished move.
        m_dragging = false;
        m_settled = true;
        m_virtualPanel->execBorderTransparency(false);
        setCursor(Qt::ArrowCursor);
    }
    for (const QPointer<QWidget> &face : qAsConst(m_keyFaces)) {
        if (face)
            parkFace(face);
    }
    // Runs before the lists are emptied, and also emits the LEAVE_PROPERTY query.
    setPluginInfoData(false);
    m_keyFaces.clear();
    m_selectedFace = nullptr;
    for (const QPointer<QWidget> &overlay : qAsConst(m_overlays)) {
        if (overlay) {
            overlay->hide();
            overlay->setParent(nullptr);
            // Detached and deleted later, as removeOverlay does for a single overlay.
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
    // The outer border sits one pixel outside the overlay and the inner one pixel inside: an
    // overlay at (10,20) sized 100x50 gets an outer rect at (9,19) sized 102x52 and an inner rect
    // at (11,21) sized 98x48.
    const QRect r = m_selectedOverlay->geometry();
    MixerPage::setStyleIfChanged(m_focusBorderOuter, MixerPage::focusOuterStyle);
    m_focusBorderOuter->setGeometry(r.adjusted(-1, -1, 1, 1));
    MixerPage::setStyleIfChanged(m_focusBorderInner, MixerPage::focusInnerStyle);
    m_focusBorderInner->setGeometry(r.adjusted(1, 1, -1, -1));
    m_focusBorderOuter->raise();
    m_focusBorderInner->raise();
    m_focusBorderOuter->show();
    m_focusBorderInner->show();
}

QWidget *WidgetMixer::isOverlayPlugin(int x, int y)
{
    for (const QPointer<QWidget> &overlay : qAsConst(m_overlays)) {
        if (!overlay)
            continue;
        // Both edges are inclusive, so an overlay at x 10 with width 100 takes points from 10 to
        // 110. The first hit in list order wins and is raised above the others.
        if (x >= overlay->x() && x <= overlay->x() + overlay->width() && y >= overlay->y()
            && y <= overlay->y() + overlay->height()) {
            overlay->raise();
            return overlay;
        }
    }
    return nullptr;
}
void WidgetMixer::onDeleteSelectedPlugin()
{
    deleteSelectedWithConfirmation();
}

void WidgetMixer::execPluginAction(const QRect &rect)
{
    for (const QPointer<QWidget> &overlay : qAsConst(m_overlays)) {
        if (!overlay)
            continue;
        // Overlap test between the rect and each overlay; only the first overlay touching it is
        // run, by its id.
        if (rect.right() >= overlay->x() && overlay->x() + overlay->width() >= rect.left()
            && rect.bottom() >= overlay->y() && overlay->y() + overlay->height() >= rect.top()) {
            emit eventDidDispatch(this, MixerPage::CodeExecPlugin, overlay->objectName());
            return;
        }
        qDebug() << "execPluginAction(QRect rect) : None Plugin";
    }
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
    // Selecting prepares a move: the start geometry and the drop target both begin at the
    // overlay's current place, and the moving border is drawn around it.
    m_creating = false;
    m_virtualPanel->execBorderTransparency(false);
    m_settled = false;
    m_selectedOverlay = hit;
    m_startGeometry = hit->geometry();
    m_dropTarget = hit->geometry();
    hit->raise();
    drawMovingBorder(hit->geometry(), false);
    emit eventDidDispatch(this, MixerPage::CodeQueryPluginProperty, hit->objectName());
    // The face is looked up by the overlay's id after the property query has been sent.
    m_selectedFace = getPluginById(hit->objectName());
}

void WidgetMixer::keyPressEvent(QKeyEvent *event)
{
    // Delete and Backspace delete only with a selection; every other key, and these two without
    // one, go to QWidget.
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
    // With the tip turned off, the delete goes straight to eventReceived, carrying the id in slot
    // 20 of the parameter list.
    if (m_skipDeleteTip) {
        QVariantList list = MixerPage::parameterList();
        list[20] = id;
        eventReceived(this, MixerPage::CodeDeletePlugin, list);
        drawFocusBorder(false);
        return;
    }
    const QByteArray titleKey = (id + QStringLiteral("title")).toUtf8();
    auto *dialog = new DialogProfileEventMessage(
        this, MixerPage::CodeDeletePlugin, { id }, m_selectedOverlay->property(titleKey.constData()).toString());
    connect(dialog, &DialogProfileEventMessage::eventDidDispatch, this, &WidgetMixer::eventReceived);
    dialog->raise();
    dialog->activateWindow();
    const int result = ModalRunner::exec(dialog);
    dialog->deleteLater();
    // The focus border is hidden only when the dialog ends with kPluginResult; any other result
    // leaves it as it was.
    if (result == DialogProfileEventMessage::kPluginResult)
        drawFocusBorder(false);
}
