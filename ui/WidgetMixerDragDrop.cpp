/*
 * Handles the pointer on the device page: hover frames over slots, moving a placed plug-in by its
 * overlay, and dragging a new one in from the drawer. A move runs through a press, a series of
 * moves and a release. Each move puts the overlay under the pointer and the matching replica face
 * at twice the offset, then asks PlacementRules for a placeable, blocked, swap or out-of-bounds
 * outcome, which the moving frame shows. The release either applies the last accepted target or
 * restores the start geometry, and it reports the new grid slots upward with CodeUpdatePlugin. A
 * drawer drag builds a temporary face that grabs the mouse, and on release it creates the plug-in
 * after any overwrite confirmation.
 */
#include "platform/ImageFile.h"
#include "ui/WidgetMixer.h"

#include "ui/DialogPluginCtrlMenu.h"
#include "ui/DialogProfileEventMessage.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetMixerForm.h"
#include "ui/WidgetMixerParts.h"
#include "ui/WidgetVirtualPanel.h"

#include <QCursor>
#include <QLabel>
#include <QMouseEvent>

// The device page: dragging plug-ins from the drawer and about the replica, and where they may land.

bool WidgetMixer::eventFilter(QObject *watched, QEvent *event)
{
    // Any event on the picture refreshes the hover state; returning false lets every event go on
    // to its target.
    Q_UNUSED(event);
    if (watched == ui->bgWidgets)
        updatePointerFeedback();
    return false;
}

void WidgetMixer::updatePointerFeedback()
{
    // The position comes from the global cursor mapped into this widget, so nothing is needed from
    // the event.
    const QPoint p = mapFromGlobal(QCursor::pos());
    const bool active = window() && window()->isActiveWindow();
    // Spans x from left's left edge to right's right edge, and y over left's height alone; all
    // bounds are inclusive.
    const auto inside = [&p](const QWidget *left, const QWidget *right) {
        return p.x() >= left->x() && p.x() <= right->x() + right->width() && p.y() >= left->y()
            && p.y() <= left->y() + left->height();
    };
    // Each hover lights only in its own mode and only while the window is active; the dashboard
    // hover also needs a connection.
    setupMixerDashBoardHover(m_comMode == AudioMixer::MIX_COM_PLUGINS && m_connected && active
        && inside(ui->imgKnobHoverL, ui->imgKnobHoverR));
    setupPanelHover(
        m_comMode == AudioMixer::MIX_COM_AUDIO_MIXER && active && inside(ui->imgHotkeyHoverL, ui->imgHotkeyHoverR));
    // During a drag or drag preview the moving frame owns the feedback, so the hover frame is left
    // as it is.
    if (m_dragging || m_dragPreview)
        return;
    // Over a placed overlay the frame takes the overlay's size. Elsewhere it takes one slot's size
    // at the pointer, and drawEmptyBorder snaps it.
    if (QWidget *overlay = isOverlayPlugin(p.x(), p.y()))
        drawEmptyBorder(overlay->x(), overlay->y(), overlay->width(), overlay->height());
    else
        drawEmptyBorder(p.x(), p.y(), ui->imgFK[0][0]->width(), ui->imgFK[0][0]->height());
}

void WidgetMixer::drawEmptyBorder(int x, int y, int w, int h)
{
    const auto right = [](const QWidget *label) { return label->x() + label->width(); };
    // Columns in left-to-right order: the five grid columns, then the A and B key columns. The
    // loop takes the first one whose right edge reaches x, snapping x to that column's left.
    QLabel *const columns[7] = { ui->imgFK[0][0], ui->imgFK[1][0], ui->imgFK[2][0], ui->imgFK[3][0], ui->imgFK[4][0],
        ui->imgFK_A, ui->imgFK_B };
    int c = -1;
    // The gaps between the grid and key A and between A and B count as outside, as does anything
    // left of the grid or right of B; then c stays -1 and the frame hides.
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
    // The key slots A to D are hit-tested first and give the row's top. Only when none of them is
    // hit and x lies across the grid are the four grid rows checked.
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
    // The frame needs both a column and a row; otherwise it hides.
    if (!found || c == -1) {
        m_hoverBorderOuter->hide();
        m_hoverBorderInner->hide();
        return;
    }
    MixerPage::setStyleIfChanged(m_hoverBorderOuter, MixerPage::placeableOuterStyle);
    // The outer label sits one pixel outside the slot and the inner one pixel inside. For example,
    // a slot at (100, 50) sized 75 by 54 gives an outer frame of (99, 49, 77, 56) and an inner
    // frame of (101, 51, 73, 52).
    m_hoverBorderOuter->setGeometry(c - 1, d - 1, w + 2, h + 2);
    m_hoverBorderOuter->show();
    MixerPage::setStyleIfChanged(m_hoverBorderInner, MixerPage::focusInnerStyle);
    m_hoverBorderInner->setGeometry(c + 1, d + 1, w - 2, h - 2);
    m_hoverBorderInner->show();
}

// Placement and direct manipulation -------------------------------------------------------

PlacementRules WidgetMixer::placementRules() const
{
    // Columns come from the top row's labels and rows from the first column's labels, so the grid
    // follows the form on every call; the four key slots go in by geometry.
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
    // The kind is stored on the overlay under a property named after its id plus "category".
    const QByteArray key = (overlay->objectName() + QStringLiteral("category")).toUtf8();
    return PlacementRules::isMultiCellKind(overlay->property(key.constData()).toString());
}

QList<PlacementRules::Placed> WidgetMixer::placedList() const
{
    // A snapshot of the live overlays, with their geometry, whether each spans several cells, and
    // whether each is the current selection.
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
    // The rules weigh the rectangle against the placed overlays and the start geometry. They
    // return an outcome and a snapped rectangle, and possibly drop or swap targets.
    const PlacementRules::Evaluation e
        = placementRules().evaluate(rect, multiCell, placedList(), m_startGeometry, m_creating);
    // Out of bounds hides the frame, and mouseReleaseEvent reads a hidden frame as having no valid
    // place.
    if (e.outcome == PlacementRules::Outcome::OutOfBounds) {
        m_movingBorderOuter->hide();
        m_movingBorderInner->hide();
        setCursor(Qt::ForbiddenCursor);
        return;
    }
    // The swap target is copied on every move, so it reflects the latest evaluation; the partner
    // only changes on a swap.
    m_swapTarget = e.swapTarget;
    if (e.outcome == PlacementRules::Outcome::Swap)
        m_swapPartner = getUiPluginById(e.swapPartner);
    // A null drop target leaves the previous one in place, and that is what a later release
    // applies.
    if (!e.dropTarget.isNull())
        m_dropTarget = e.dropTarget;
    const bool blocked = e.outcome == PlacementRules::Outcome::Blocked;
    MixerPage::setStyleIfChanged(
        m_movingBorderOuter, blocked ? MixerPage::blockedOuterStyle : MixerPage::placeableOuterStyle);
    MixerPage::setStyleIfChanged(
        m_movingBorderInner, blocked ? MixerPage::blockedInnerStyle : MixerPage::focusInnerStyle);
    setCursor(Qt::CrossCursor);
    m_movingBorderOuter->setGeometry(e.snapped.adjusted(-1, -1, 1, 1));
    // When the place is blocked, the inner label covers the whole snapped area instead of sitting
    // one pixel in.
    m_movingBorderInner->setGeometry(blocked ? e.snapped : e.snapped.adjusted(1, 1, -1, -1));
    m_movingBorderOuter->raise();
    m_movingBorderInner->raise();
    m_movingBorderOuter->show();
    m_movingBorderInner->show();
}

void WidgetMixer::mousePressEvent(QMouseEvent *event)
{
    // Rounded to whole pixels so the point compares directly with widget coordinates.
    const QPoint p(qRound(event->localPos().x()), qRound(event->localPos().y()));
    // Each area spans from its left marker to the right marker's x, over the left marker's height.
    const QRect keyArea(QPoint(ui->imgHotkeyHoverL->x(), ui->imgHotkeyHoverL->y()),
        QPoint(ui->imgHotkeyHoverR->x(), ui->imgHotkeyHoverL->y() + ui->imgHotkeyHoverL->height()));
    const QRect knobArea(QPoint(ui->imgKnobHoverL->x(), ui->imgKnobHoverL->y()),
        QPoint(ui->imgKnobHoverR->x(), ui->imgKnobHoverL->y() + ui->imgKnobHoverL->height()));
    // Strict bounds mean a press exactly on an area's edge counts for neither area.
    auto strictlyInside = [&p](const QRect &r) {
        return p.x() > r.left() && p.x() < r.right() && p.y() > r.top() && p.y() < r.bottom();
    };
    if (strictlyInside(keyArea)) {
        switchHotkeyModeStyle();
        m_focusBorderOuter->hide();
        m_focusBorderInner->hide();
        // The selection survives only when a moving frame is showing and the press lands on an
        // overlay; otherwise the plug-in info and the frame are cleared.
        if (!m_movingBorderOuter->isVisible() || !isOverlayPlugin(p.x(), p.y())) {
            setPluginInfoData(false);
            // The selection is gone, and the frame of its last move with it.
            m_movingBorderOuter->hide();
            m_movingBorderInner->hide();
        }
    } else if (strictlyInside(knobArea)) {
        setMixerInfoData(-1);
        m_selectedKnob = -1;
        setupMixerDashBoardFocus(-1);
        switchMixerModeStyle();
    }
    // Every press marks the selection as settled, so later moves drag nothing until the flag is
    // cleared again.
    m_settled = true;
    showPluginInfo();

    // A right-click on a selected overlay opens the control menu centred on the pointer and frames
    // the selection.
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
    // A drawer drag never moves a placed plug-in: the selection a drop made, or one left from
    // a click before the page changed, is not being dragged.
    if (m_selectedOverlay && m_selectedFace && !m_settled && !m_dragFace) {
        // Each drag step triggers a touch-panel render.
        onTouchPanelRender();
        // Border transparency is switched on only at the first step of a drag.
        if (!m_dragging)
            m_virtualPanel->execBorderTransparency(true);
        m_dragging = true;
        QWidget *overlay = m_selectedOverlay;
        // Centres the overlay on the pointer.
        overlay->move(p.x() - overlay->width() / 2, p.y() - overlay->height() / 2);
        m_selectedFace->raise();
        // The replica is the page's half-size picture at twice the scale, from its origin.
        const QPoint origin = ui->bgWidgets->pos();
        // For example, with the picture at (10, 20) and the overlay at (60, 45), the face goes to
        // (100, 50) on the replica.
        m_selectedFace->move(2 * (overlay->x() - origin.x()), 2 * (overlay->y() - origin.y()));
        const QRect picture = ui->bgWidgets->geometry();
        // Leaving the picture aborts the move: the overlay and face return to the start slot, the
        // drag flags reset, and the selection is dropped.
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

    // The drawer face follows the pointer, and leaving this widget cancels the drag. Inside it,
    // multi-cell kinds are framed by their footprint at the cursor and single ones by the face's
    // own geometry.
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
        // The grab is released before the face goes; the face is deleted later, and the next
        // drawPluginWidgets builds a new one.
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
    // A drawer drop with no visible frame found no place and is cancelled; otherwise the landing
    // is checked and the plug-in created.
    if (m_dragFace && m_creating) {
        if (!m_movingBorderOuter->isVisible())
            cancelDrawerDrag();
        else
            checkNewPluginPosition();
    }
    if (m_selectedOverlay && m_selectedFace && !m_creating) {
        // Accepted move: the overlay snaps to the last drop target when its left edge is above
        // zero, and then the slots are reported.
        if (m_movingBorderOuter->isVisible() && !m_settled && m_dragging) {
            if (m_dropTarget.left() > 0)
                m_selectedOverlay->setGeometry(m_dropTarget);
            updatePlugin();
        }
        // No visible frame after a move means no valid place, so the overlay and face return to
        // the start slot.
        if (!m_movingBorderOuter->isVisible() && !m_settled) {
            m_selectedOverlay->setGeometry(m_startGeometry);
            int col = 0, row = 0;
            rect2Grid(m_startGeometry, col, row);
            m_virtualPanel->setupPluginPos(m_selectedFace, col, row);
            m_dropTarget = m_startGeometry;
            m_settled = true;
        }
    }
    // A remaining selection is brought to the front and framed.
    if (m_selectedOverlay && m_selectedFace) {
        m_selectedOverlay->raise();
        m_selectedOverlay->show();
        drawFocusBorder(true);
        QCursor::setPos(event->globalPos() - QPoint(1, 0));
    }
    // Whichever path ran, the drag ends here and border transparency turns off.
    m_dragging = false;
    m_virtualPanel->execBorderTransparency(false);
    setCursor(Qt::ArrowCursor);
    QWidget::mouseReleaseEvent(event);
}

void WidgetMixer::sendUpdate(const QString &id, int col, int row)
{
    // Starts from MixerPage's parameter template and fills in the id, the slot kind, the page and
    // the position; index 10 is cleared.
    QVariantList list = MixerPage::parameterList();
    list[0] = id;
    // Key slots arrive as 100 or more in both coordinates and are sent with 100 removed; for
    // example, (101, 100) becomes key position (1, 0).
    const bool key = col >= 100 && row >= 100;
    list[3] = key ? QStringLiteral("function_key") : QStringLiteral("widget");
    list[5] = m_currentPage;
    list[6] = key ? col - 100 : col;
    list[7] = key ? row - 100 : row;
    list[10] = QString();
    emit eventDidDispatch(this, MixerPage::CodeUpdatePlugin, list);
}

void WidgetMixer::updatePlugin()
{
    QWidget *selected = m_selectedOverlay;
    if (!selected)
        return;
    // The start slot is read from the geometry before the move, so a plug-in leaving a key slot is
    // noticed too.
    int c0 = 0, r0 = 0;
    rect2Grid(m_startGeometry, c0, r0);
    // On a swap, each plug-in's new slot is measured with its own size at the other's position.
    // Both are reported and both faces repositioned, and then the overlays exchange positions.
    if (!m_swapTarget.isNull() && m_swapPartner) {
        QWidget *partner = m_swapPartner;
        int c1 = 0, r1 = 0;
        rect2Grid(QRect(partner->pos(), selected->size()), c1, r1);
        // Any key slot involved, as target or as source, schedules a function-key render.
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
    // On a plain move the overlay already sits at its drop target, so its geometry gives the new
    // slot.
    int c = 0, r = 0;
    rect2Grid(selected->geometry(), c, r);
    if (c > 99 || c0 >= 100)
        scheduleFunctionKeyRender();
    sendUpdate(selected->objectName(), c, r);
    m_virtualPanel->setupPluginPos(m_selectedFace, c, r);
}

// Drawer drag -------------------------------------------------------------------------------

void WidgetMixer::drawPluginWidgets(
    const QString &category, const QString &label, const QString &iconPath, int width, int height, int x, int y)
{
    // The drag face is made once and reused until cancelDrawerDrag deletes it.
    if (!m_dragFace)
        m_dragFace = new QLabel(this);
    MixerPage::setStyleIfChanged(m_dragFace, QStringLiteral("border:0px;background-color:rgba(255,255,255,50%);"));
    // A 1 by 1 plug-in gets a 75 by 54 face; any other size gets 111 by 80.
    const QSize target = width == 1 && height == 1 ? QSize(75, 54) : QSize(111, 80);
    QPixmap picture = QPixmap::fromImage(ImageFile::read(iconPath, target));
    // An unreadable icon becomes a translucent orange block of the target size.
    if (picture.isNull()) {
        picture = QPixmap(target);
        picture.fill(QColor(255, 153, 0, 90));
    }
    // Expanding keeps the aspect ratio while covering the whole target, so the picture may exceed
    // the target in one direction.
    picture = picture.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    m_dragFace->setScaledContents(true);
    m_dragFace->setPixmap(picture);
    m_dragFace->setGeometry(x - picture.width() / 2, y - picture.height() / 2, picture.width(), picture.height());
    // The category and label ride on the face, and createPlugin reads both back.
    m_dragFace->setObjectName(category);
    m_dragFace->setProperty(category.toUtf8().constData(), label);
    m_dragFace->show();
    m_dragFace->raise();
    // The face holds the mouse grab so the drag keeps its input until cancelDrawerDrag releases
    // it.
    m_dragFace->grabMouse();
    m_creating = true;
    m_dragging = true;
    m_virtualPanel->execBorderTransparency(true);
}

void WidgetMixer::checkNewPluginPosition()
{
    // The landing place is the moving frame, which the last move already snapped.
    const QRect landing = m_movingBorderOuter->geometry();
    bool create = true;
    // Landing on placed plug-ins replaces them. With overwrite tips off they are deleted at once;
    // otherwise a modal dialog asks, and any answer but the plug-in result cancels creation.
    if (isOverlay(landing)) {
        // The grab is released first so the dialog can receive input.
        if (m_dragFace)
            m_dragFace->releaseMouse();
        const QStringList ids = getOverlayPluginIdList(landing);
        if (m_skipOverwriteTip) {
            QVariantList list = MixerPage::parameterList();
            list[21] = ids;
            eventReceived(this, MixerPage::CodeDeletePlugins, list);
        } else {
            auto *dialog = new DialogProfileEventMessage(this, MixerPage::CodeDeletePlugins, ids, QString());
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
        MixerPage::setStyleIfChanged(m_movingBorderOuter, MixerPage::placeableOuterStyle);
        MixerPage::setStyleIfChanged(m_movingBorderInner, MixerPage::focusInnerStyle);
    }
    // Every outcome ends the drawer drag.
    cancelDrawerDrag();
}

void WidgetMixer::createPlugin()
{
    if (!m_dragFace)
        return;
    int col = 0, row = 0;
    // The grid slot comes from the snapped frame; a key slot has both coordinates above 99 and
    // schedules a function-key render.
    rect2Grid(m_movingBorderOuter->geometry(), col, row);
    const bool key = col > 99 && row > 99;
    if (key)
        scheduleFunctionKeyRender();
    const QString category = m_dragFace->objectName();
    const bool multi = PlacementRules::isMultiCellKind(category);
    const QSize cells = PlacementRules::footprintOf(category);
    QVariantList list;
    // Multi-cell kinds get a 20-entry list and others a 30-entry list. The list carries the
    // category, the label, the slot kind, the widget or hotkey type, the page, the position and
    // the footprint in cells.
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
    emit eventDidDispatch(this, MixerPage::CodeCreatePlugin, list);
}
