/*
 * Keeps m_currentPage, which runs from 0 to 4, in step with the virtual panel's indicator, the
 * page button group and the back and forward arrows. Moving to a page clears the shown plug-ins
 * and emits CodeWidgetsPage for that page. setupPluginPos places a half-size overlay for each
 * face, on the function keys or on the grid of the current page. m_loadingContent marks placements
 * made while a profile loads, so they are neither selected nor followed by a property query.
 * restoreUserParams applies stored page and mode settings only once.
 */
#include "ui/WidgetMixer.h"

#include "ui/WidgetMixerForm.h"
#include "ui/WidgetMixerParts.h"
#include "ui/WidgetVirtualPanel.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>

// The device page: the touch screen's pages and placing the plug-ins' faces on them.

void WidgetMixer::goToDefaultPage()
{
    // Sets the page directly, without clearing plug-ins or emitting CodeWidgetsPage as
    // onIndicatorPageClicked does.
    m_currentPage = 2;
    m_virtualPanel->setIndicatorPage(2);
    ui->btnIndicatorPage[2]->setChecked(true);
    setWidgetsPageIndicatorUi();
}

// Placed plug-ins ------------------------------------------------------------------------

void WidgetMixer::setupPluginPos(QWidget *face, int page, int column, int row)
{
    if (!face)
        return;
    // Every non-null face is recorded, including grid faces of other pages, which are not placed
    // below.
    m_keyFaces.append(face);
    const QRect first = ui->imgFK[0][0]->geometry();
    QPoint position;
    // Function keys arrive with column and row of 100 or more: 100 takes A's x or y, and any other
    // value takes B's x or C's y.
    const bool functionKey = column >= 100 && row >= 100;
    if (functionKey) {
        m_virtualPanel->setupPluginPos(face, column, row);
        position.setX(column == 100 ? ui->imgFK_A->x() : ui->imgFK_B->x());
        position.setY(row == 100 ? ui->imgFK_A->y() : ui->imgFK_C->y());
    } else {
        if (page != m_currentPage)
            return;
        // Grid cells are 4 pixels apart: with imgFK[0][0] at (100, 200) sized 80 by 80, column 2
        // row 1 lands at (268, 284).
        position = QPoint(first.x() + column * (first.width() + 4), first.y() + row * (first.height() + 4));
    }

    const QString id = face->objectName();
    auto *overlay = new QWidget(this);
    overlay->setObjectName(id);
    const QByteArray titleKey = (id + QStringLiteral("title")).toUtf8();
    const QByteArray categoryKey = (id + QStringLiteral("category")).toUtf8();
    overlay->setProperty(titleKey.constData(), face->property(titleKey.constData()));
    overlay->setProperty(categoryKey.constData(), face->property(categoryKey.constData()));
    // The overlay is half the face's size and carries its id and the id-title and id-category
    // properties.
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
        emit eventDidDispatch(this, MixerPage::CodeQueryPluginProperty, id);
}

void WidgetMixer::switchWidgetsPage(int gesture)
{
    // Gesture 0 returns to page 2, 2 goes forward and 3 goes back. At page 0 or 4 the step returns
    // without reloading, and any other gesture reloads the current page.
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
    // Clamping here keeps onPreviousPage and onNextPage from passing -1 or 5 on to the virtual
    // panel.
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
    // Clears the shown plug-ins before the event asks for the new page's ones.
    clearPluginsWidget();
    emit eventDidDispatch(this, MixerPage::CodeWidgetsPage, m_currentPage);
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
    // Saving and restoring the flag lets this run inside another load without ending that load
    // early.
    const bool loading = m_loadingContent;
    m_loadingContent = true;
    if (!content.isEmpty()) {
        for (const QVector<QVariant> &row : qAsConst(content))
            emit eventDidDispatch(this, MixerPage::CodeQueryPluginWidget, QVariantList(row.begin(), row.end()));
    } else {
        // An empty profile sends a restore request instead of row queries.
        emit eventDidDispatch(this, MixerPage::CodeRestorePluginWidget, 0);
    }
    m_loadingContent = loading;
    m_focusBorderOuter->hide();
    m_focusBorderInner->hide();
}

void WidgetMixer::restoreUserParams(int page, int mixerMode, bool deleteTip, bool overwriteTip)
{
    // Once only: later content reloads keep the page the user is on.
    if (!m_firstRestore)
        return;
    m_currentPage = page;
    // Only the stored mode is set; the mix name label is not refreshed here.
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
