/*
 * Builds the left drawer of the mixer page in one of two forms and keeps the mixer-mode switch,
 * the dashboard knobs and the selection marks in step with it. The plug-in form lists category
 * headers, each followed by its entries if loaded. The audio-mixer form lists one or two mixer
 * nodes, each followed by its inputs. Every row carries a QVariantList under item data role -1,
 * and the press handler reads the kind, mixer number and category back from it to decide what a
 * press means. Presses and mode changes first update m_currentMixer and m_selectedKnob, then
 * rebuild drawer, dashboard and mode UI from those two values.
 */
#include "ui/WidgetMixer.h"

#include "platform/WindowPlaces.h"
#include "ui/DialogMixerModeMenu.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetAudioMixerHalfCell.h"
#include "ui/WidgetAudioMixerNodeCell.h"
#include "ui/WidgetAudioMixerSubCell.h"
#include "ui/WidgetHotKeyNodeCell.h"
#include "ui/WidgetHotKeySubCell.h"
#include "ui/WidgetKnobCell.h"
#include "ui/WidgetMixerForm.h"
#include "ui/WidgetMixerParts.h"
#include "ui/WidgetVirtualPanel.h"

#include <QButtonGroup>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

// The device page: the drawer of plug-ins and mixer inputs, and the mixer-mode switch.

void WidgetMixer::onChangeMixerMode()
{
    // The old mode is kept so dispatchMixerModeAndDeck can be told whether the menu really changed
    // the mode.
    const int old = m_mixerMode;
    DialogMixerModeMenu menu(this, old);
    // The menu opens at a fixed offset of (273, 2) from the mixer titlebar, mapped into screen
    // coordinates, just right of the 270-px drawer.
    menu.move(WindowPlaces::mapToScreen(ui->widgetMixerTitlebar, QPoint(273, 2)));
    menu.raise();
    menu.activateWindow();
    // The modal result becomes the new mode directly, with no check against the old one.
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
    // The redraw comes after the state is final, because drawer, dashboard and mode UI all read
    // m_currentMixer and m_selectedKnob.
    dispatchMixerModeAndDeck(old != m_mixerMode);
    updateAudioMixerComDrawer();
    updateAudioMixerDashboard();
    setAudioMixerModeUi(m_mixerMode);
}

// Drawer, dashboard and mixer ----------------------------------------------------------

void WidgetMixer::setupPluginCategory(QList<AudioMixer::PluginHotKeyNode> categories)
{
    // The stored copy is the only source updateHotKeyComDrawer reads, so the drawer is rebuilt
    // straight away to match it.
    m_pluginCategories = categories;
    updateHotKeyComDrawer();
}

void WidgetMixer::clearDrawer()
{
    // A header's own click handler rebuilds the drawer: its row must outlive the handler.
    QListWidget *list = ui->listWidgetComDrawer;
    // Row widgets are hidden at once but deleted only when the event loop regains control, so a
    // cell whose signal led to this rebuild is not destroyed while its handler still runs.
    for (int i = 0; i < list->count(); ++i) {
        if (QWidget *row = list->itemWidget(list->item(i))) {
            row->hide();
            row->deleteLater();
        }
    }
    // clear() then drops every item, so row indexes start from zero in the next build.
    list->clear();
}

void WidgetMixer::updateHotKeyComDrawer()
{
    // Both titlebars sit at the drawer's top-left corner; raising this one puts the hotkey title
    // over the mixer title.
    ui->widgetHotkeyTitlebar->raise();
    QListWidget *list = ui->listWidgetComDrawer;
    clearDrawer();
    // The mixer 1/2 switch has no meaning while plug-ins are listed.
    ui->btnIndicatorMixer1->hide();
    ui->btnIndicatorMixer2->hide();
    for (int g = 0; g < m_pluginCategories.size(); ++g) {
        const AudioMixer::PluginHotKeyNode &group = m_pluginCategories.at(g);
        auto *header = new WidgetHotKeyNodeCell(this);
        // The header gets its index g and whether its category is loaded, so its events can name
        // the group.
        header->setUiStatus(g, group.loaded != 0, group.title);
        connect(header, &WidgetHotKeyNodeCell::eventDidDispatch, this, &WidgetMixer::eventReceived);
        QVariantList headerRow;
        // Every row list is padded to 20 empty slots so the MixerPage indexes written here and
        // read in the press handler exist.
        for (int i = 0; i < 20; ++i)
            headerRow.append(QVariant());
        headerRow[MixerPage::RowKind] = QStringLiteral("widgets_node");
        auto *headerItem = new QListWidgetItem(list);
        headerItem->setSizeHint(QSize(261, 34));
        // Role -1 is the key on_listWidgetComDrawer_itemPressed reads the row from; writer and
        // reader must use the same role.
        headerItem->setData(-1, headerRow);
        list->setItemWidget(headerItem, header);
        // An unloaded category shows only its header, with no entries under it.
        if (group.loaded == 0)
            continue;
        for (const AudioMixer::PluginHotKeySub &entry : group.subnodes) {
            auto *cell = new WidgetHotKeySubCell(this);
            cell->setUiStatus(entry);
            QVariantList row;
            for (int i = 0; i < 20; ++i)
                row.append(QVariant());
            row[MixerPage::RowCategory] = entry.category;
            // The label joins group and entry: group "Audio" with entry "Mute" gives "Audio -
            // Mute".
            row[MixerPage::RowLabel] = group.title + QStringLiteral(" - ") + entry.title;
            row[MixerPage::RowChannelType] = entry.type;
            row[MixerPage::RowWidth] = entry.width;
            row[MixerPage::RowHeight] = entry.height;
            // Entry rows set no RowKind; only headers are marked "widgets_node", which is how the
            // press handler tells them apart.
            row[MixerPage::RowSub] = QStringLiteral("sub");
            row[MixerPage::RowIcon] = entry.menu_icon;
            auto *item = new QListWidgetItem(list);
            item->setSizeHint(QSize(261, 52));
            item->setData(-1, row);
            list->setItemWidget(item, cell);
        }
    }
    // m_comMode decides how the press handler reads rows and whether switchHotkeyModeStyle must
    // rebuild the drawer.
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
    // The cached cell pointers refer to rows clearDrawer has just scheduled for deletion, so they
    // are dropped before new cells are collected.
    m_mixNodeCells.clear();
    m_mixSubCells.clear();
    const auto emptyRow = [](int length) {
        QVariantList row;
        for (int i = 0; i < length; ++i)
            row.append(QVariant());
        return row;
    };
    for (int k = 0; k < m_mixerNodes.size(); ++k) {
        // Single mode draws only the first node; later nodes stay in m_mixerNodes but get no rows.
        if (k > 0 && m_mixerMode == AudioMixer::MIXER_MODE_SINGLE)
            break;
        if (k == 0)
            m_mixerNodes[0].title = m_mixerMode == AudioMixer::MIXER_MODE_SINGLE ? tr("Master Mix") : tr("Creator Mix");
        const AudioMixer::PluginAudioMixerNode &node = m_mixerNodes.at(k);
        // Only the current mixer's node is drawn as shown, and only its inputs can be drawn as
        // selected.
        const bool shown = k == m_currentMixer;
        auto *nodeCell = new WidgetAudioMixerNodeCell(this);
        nodeCell->setUiStatus(k, node, shown);
        connect(nodeCell, &WidgetAudioMixerNodeCell::eventDidDispatch, this, &WidgetMixer::eventReceived);
        QVariantList nodeRow = emptyRow(20);
        nodeRow[MixerPage::RowKind] = QStringLiteral("mixer_node");
        nodeRow[MixerPage::RowMixer] = k;
        auto *nodeItem = new QListWidgetItem(list);
        nodeItem->setSizeHint(QSize(261, 52));
        nodeItem->setData(-1, nodeRow);
        list->setItemWidget(nodeItem, nodeCell);
        m_mixNodeCells.append(nodeCell);

        for (int i = 0; i < node.knobs.size(); ++i) {
            const AudioMixer::PluginAudioMixerSub &input = node.knobs.at(i);
            // Example: with current mixer 1 and m_selectedKnob 2, only the third input of node 1
            // is selected; the same index in node 0 is not.
            const bool selected = shown && i == m_selectedKnob;
            auto *subCell = new WidgetAudioMixerSubCell(this);
            subCell->setUiStatus(input, shown, selected);
            connect(subCell, &WidgetAudioMixerSubCell::eventDidDispatch, this, &WidgetMixer::eventReceived);
            QVariantList row = emptyRow(20);
            row[MixerPage::RowCategory] = input.category;
            row[MixerPage::RowChannelType] = input.type;
            row[MixerPage::RowSub] = QStringLiteral("sub");
            row[MixerPage::RowMuted] = input.muted;
            row[MixerPage::RowVolume] = input.volume;
            // Inputs carry their mixer number too, so pressing an input in the other mixer can
            // switch mixers.
            row[MixerPage::RowMixer] = k;
            auto *item = new QListWidgetItem(list);
            item->setSizeHint(QSize(261, 55));
            item->setData(-1, row);
            list->setItemWidget(item, subCell);
            m_mixSubCells.append(subCell);
            if (selected) {
                ui->lineAudioMix->setGeometry(0, k == 0 ? 40 : 452, 3, 379);
                // The orange line spans the mixer's block (top 40 for mixer 0, 452 for mixer 1)
                // and the mark steps 54 px per input: mixer 1, input 2 puts it at 527 + 108 = 635.
                ui->imgAudioMixerMark->setGeometry(1, (k == 0 ? 114 : 527) + 54 * i, 12, 12);
                ui->imgAudioMixerMark->show();
            }
        }
        // With a mixer chosen but no input, the line still marks the current mixer's block and the
        // mark is hidden; this runs once for each node drawn.
        if (m_selectedKnob == -1 && (m_currentMixer == 0 || m_currentMixer == 1)) {
            ui->lineAudioMix->setGeometry(0, m_currentMixer == 0 ? 40 : 452, 3, 379);
            ui->imgAudioMixerMark->hide();
        }
        // The mic monitor is shown only when input 0 is selected and the current mixer is not 1.
        showMicMonitor(m_currentMixer != 1 && m_selectedKnob == 0);
        // In dual mode a spacer row follows node 0 and its inputs to separate the two mixers; its
        // "mixer_half" kind lets presses on it be ignored.
        if (k == 0 && m_mixerMode == AudioMixer::MIXER_MODE_DUAL) {
            auto *half = new WidgetAudioMixerHalfCell(this);
            QVariantList halfRow = emptyRow(50);
            halfRow[MixerPage::RowKind] = QStringLiteral("mixer_half");
            auto *halfItem = new QListWidgetItem(list);
            halfItem->setSizeHint(QSize(261, 30));
            halfItem->setData(-1, halfRow);
            list->setItemWidget(halfItem, half);
        }
    }
    m_comMode = AudioMixer::MIX_COM_AUDIO_MIXER;
    // The line is shown again here because updateHotKeyComDrawer hides it.
    ui->lineAudioMix->show();
}

void WidgetMixer::updateAudioMixerDashboard()
{
    // Knob cells are fetched and connected only once; later calls reuse the list, so eventReceived
    // is never connected twice to the same knob.
    if (m_knobCells.isEmpty()) {
        for (int i = 0; i < 6; ++i) {
            // Slots whose widget is not a WidgetKnobCell are skipped, so the list may hold fewer
            // than six cells.
            auto *knob = qobject_cast<WidgetKnobCell *>(ui->knob(i));
            if (!knob)
                continue;
            m_knobCells.append(knob);
            connect(knob, &WidgetKnobCell::eventDidDispatch, this, &WidgetMixer::eventReceived);
        }
    }
    const AudioMixer::PluginAudioMixerNode node = getCurrentMixerData();
    // An out-of-range current mixer leaves every knob as it was.
    if (m_currentMixer < 0 || m_currentMixer >= m_mixerNodes.size())
        return;
    // Only min(6, inputs, knob cells) knobs are refreshed; knobs past a node's last input keep
    // their previous name, value and mute state.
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
        // The mode is stored here too, so a caller passing a mode other than m_mixerMode changes
        // it.
        m_mixerMode = mode;
        ui->lblMixerName->setText(tr("Master Mix"));
        ui->btnIndicatorMixer1->hide();
        ui->btnIndicatorMixer2->hide();
    } else if (mode == AudioMixer::MIXER_MODE_DUAL) {
        m_mixerMode = mode;
        // Any current mixer other than 0 counts as mixer 1, so the label and the checked button
        // always name one of the two.
        const int shown = m_currentMixer != 0 ? 1 : 0;
        if (shown < m_mixerNodes.size())
            ui->lblMixerName->setText(m_mixerNodes.at(shown).title);
        // The button is looked up by id in m_mixerGroup; a null group or an unknown id leaves the
        // buttons unchanged.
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
    // The 1x picture goes to the page's own panel and the 2x one to the virtual panel.
    ui->bgPanel->setPixmap(QPixmap(QStringLiteral(":/images/img_mixer_cover_bg_1x.png")));
    m_virtualPanel->setPanelBg(QPixmap(QStringLiteral(":/images/img_mixer_cover_bg_2x.png")));
    // Unlike the hotkey switch, this always rebuilds the mixer drawer, then the profile list and
    // the dashboard.
    updateAudioMixerComDrawer();
    switchProfileList();
    updateAudioMixerDashboard();
}

void WidgetMixer::switchHotkeyModeStyle()
{
    ui->bgPanel->setPixmap(QPixmap(QStringLiteral(":/images/img_hkwg_cover_bg_1x.png")));
    m_virtualPanel->setPanelBg(QPixmap(QStringLiteral(":/images/img_hkwg_cover_bg_2x.png")));
    // Drawer and profile list are rebuilt only when the drawer is not already in plug-in form;
    // dashboard focus is cleared with -1 either way.
    if (m_comMode != AudioMixer::MIX_COM_PLUGINS) {
        updateHotKeyComDrawer();
        switchProfileList();
    }
    setupMixerDashBoardFocus(-1);
}

void WidgetMixer::on_listWidgetComDrawer_itemPressed(QListWidgetItem *item)
{
    if (!item)
        return;
    // The row data is the list the drawer builders stored under role -1.
    const QVariant row = item->data(-1);
    const QString kind = MixerPage::at(row, MixerPage::RowKind).toString();
    if (m_comMode == AudioMixer::MIX_COM_PLUGINS) {
        // Category headers do nothing on press in plug-in form.
        if (kind == QLatin1String("widgets_node"))
            return;
        // A press without a move must not drop onto a border left from the last selection.
        m_movingBorderOuter->hide();
        m_movingBorderInner->hide();
        // The cursor is read at press time and mapped into this widget's coordinates, so the new
        // plug-in widget starts under the pointer.
        const QPoint p = mapFromGlobal(QCursor::pos());
        drawPluginWidgets(MixerPage::at(row, MixerPage::RowCategory).toString(),
            MixerPage::at(row, MixerPage::RowLabel).toString(), MixerPage::at(row, MixerPage::RowIcon).toString(),
            MixerPage::at(row, MixerPage::RowWidth).toInt(), MixerPage::at(row, MixerPage::RowHeight).toInt(), p.x(),
            p.y());
        return;
    }
    // The spacer between the two mixers takes no action.
    if (kind == QLatin1String("mixer_half"))
        return;
    const int number = MixerPage::at(row, MixerPage::RowMixer).toInt();
    // A node press selects the whole mixer: knob and info selection are cleared, everything is
    // redrawn, and the dispatch passes false because the mode did not change.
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
    // Pressing an input of the other mixer switches mixers first; the dispatch happens only when
    // the mixer really changes.
    if (number != m_currentMixer) {
        m_currentMixer = number;
        dispatchMixerModeAndDeck(false);
    }
    // The input's category, not its row position, becomes m_selectedKnob and the key for the info
    // panel.
    const int channel = MixerPage::at(row, MixerPage::RowCategory).toInt();
    m_selectedKnob = channel;
    setMixerInfoData(channel);
    setAudioMixerModeUi(m_mixerMode);
    updateAudioMixerComDrawer();
    updateAudioMixerDashboard();
}
