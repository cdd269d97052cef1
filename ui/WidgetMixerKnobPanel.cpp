/*
 * Keeps m_mixerNodes as the page's model: one node per mix, each with its list of inputs.
 * m_currentMixer picks the mix that is shown, and m_selectedKnob picks the input. setMixerInfoData
 * fills the information panel either with a mix-level hint or with one input's details, then moves
 * knob focus to match. Volume, mute and level changes reach three places: the model plus a
 * dashboard redraw, the drawer rows found through their parameter lists, and the information cell
 * when it shows the same input. Mix and mode changes are announced through eventDidDispatch with a
 * fifty-slot parameter list.
 */
#include "ui/WidgetMixer.h"

#include "ui/WidgetAudioMixerNodeCell.h"
#include "ui/WidgetAudioMixerSubCell.h"
#include "ui/WidgetEmptyInfoCell.h"
#include "ui/WidgetKnobCell.h"
#include "ui/WidgetKnobInfoCell.h"
#include "ui/WidgetMixerForm.h"
#include "ui/WidgetMixerParts.h"

#include <QDebug>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

// The device page: the knobs, the mixer dashboard and the information panel below it.

AudioMixer::PluginAudioMixerSub *WidgetMixer::mixerInput(int mix, int channel)
{
    // Checks both indices and returns null for a missing mix or channel. The pointer refers into
    // m_mixerNodes, so it suits immediate edits such as updateMicMonitor's.
    if (mix < 0 || mix >= m_mixerNodes.size())
        return nullptr;
    QList<AudioMixer::PluginAudioMixerSub> &knobs = m_mixerNodes[mix].knobs;
    if (channel < 0 || channel >= knobs.size())
        return nullptr;
    return &knobs[channel];
}

void WidgetMixer::onUpdateKnobAudioVolume()
{
    updateAudioMixerDashboard();
}

QString WidgetMixer::mixName(int mix) const
{
    // Any nonzero mix is the audience mix, even in single mode. Mix 0 reads Master Mix in single
    // mode and Creator Mix otherwise, so mix 0 in dual mode gives Creator Mix.
    if (mix != 0)
        return tr("Audience Mix");
    return m_mixerMode == AudioMixer::MIXER_MODE_SINGLE ? tr("Master Mix") : tr("Creator Mix");
}

WidgetEmptyInfoCell *WidgetMixer::emptyInfoCell()
{
    // Created without a parent on first use and reused afterwards; showEmptyInfo gives it its
    // parent.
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
    // This cell and the knob information cell both sit at (0, 0) in the same area, so raising
    // decides which one the user sees.
    cell->raise();
    cell->show();
}

void WidgetMixer::setMixerInfoData(int channel)
{
    qDebug() << "setMixerInfoData().ENTRY...Mixer mode display..LEAVE_PROPERTY";
    emit eventDidDispatch(this, MixerPage::CodeQueryPluginProperty, QStringLiteral("LEAVE_PROPERTY"));
    // These are copies, so later edits of m_mixerNodes do not change what is shown. A channel
    // outside the node's inputs yields a default input.
    const AudioMixer::PluginAudioMixerNode node = getMixerData(m_currentMixer);
    const AudioMixer::PluginAudioMixerSub input
        = channel >= 0 && channel < node.knobs.size() ? node.knobs.at(channel) : AudioMixer::PluginAudioMixerSub();
    // Channel -1 shows the mix-level hint: the knob cell is reset with the default input
    // underneath, and the empty-info cell is raised over it.
    if (channel == -1) {
        ui->lblPluginInfoTitle->setText(mixName(m_currentMixer));
        ui->btnDeletePlugin->hide();
        ui->btnMicAudioEffect->hide();
        m_knobInfoCell->setupKnobData(input);
        showEmptyInfo(tr("LAB_SETBLOCK_SELECT_IFO"));
    } else if (channel >= 0) {
        // For an input titled Line In on mix 0 in dual mode, the title becomes Creator Mix - Line
        // In.
        ui->lblPluginInfoTitle->setText(QStringLiteral("%1 - %2").arg(mixName(m_currentMixer), input.title));
        ui->btnDeletePlugin->hide();
        ui->btnMicAudioEffect->hide();
        m_knobInfoCell->setParent(ui->widgetPluginInfo);
        m_knobInfoCell->move(0, 0);
        // The second argument tells the cell whether the page is in single mode.
        m_knobInfoCell->setupKnobData(input, m_mixerMode == AudioMixer::MIXER_MODE_SINGLE);
        if (input.type == QLatin1String("mic"))
            ui->btnMicAudioEffect->show();
        m_knobInfoCell->raise();
        m_knobInfoCell->show();
    }
    // Runs for every channel, so a value below -1 leaves the panel as it was and leaves no knob
    // focused.
    setupMixerDashBoardFocus(channel);
}

void WidgetMixer::setupMixerDashBoardFocus(int channel)
{
    // Only the knob whose index equals channel gets focus; -1 clears all six.
    for (int i = 0; i < 6; ++i)
        if (auto *knob = qobject_cast<WidgetKnobCell *>(ui->knob(i)))
            knob->setFocus(i == channel);
}

void WidgetMixer::setupMixerDashBoardHover(bool on)
{
    for (WidgetKnobCell *knob : qAsConst(m_knobCells))
        knob->setMouseHover(on);
    // The right image follows the left one, so the two are treated as always in step.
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
    // Channel 0 is the first input, the one forEachInputRow matches as mic.
    setMixerInfoData(0);
    m_selectedKnob = 0;
    switchMixerModeStyle();
}

void WidgetMixer::setupMixerProfileContent(QList<AudioMixer::PluginAudioMixerNode> nodes)
{
    // Replaces the whole model; m_selectedKnob is reused as an index into the new list.
    m_mixerNodes = nodes;
    if (m_comMode == AudioMixer::MIX_COM_AUDIO_MIXER) {
        updateAudioMixerComDrawer();
        // m_selectedKnob may be -1, which brings back the mix-level hint.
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
    // Modes other than single and dual leave the label as it was; nothing is refreshed or
    // dispatched here.
    if (mode == AudioMixer::MIXER_MODE_SINGLE)
        ui->lblMixerName->setText(tr("Master Mix"));
    else if (mode == AudioMixer::MIXER_MODE_DUAL)
        ui->lblMixerName->setText(output != 0 ? tr("Audience Mix") : tr("Creator Mix"));
}

void WidgetMixer::updateMixerDeck(int mix)
{
    // Ignoring the mix already shown keeps the user's selected knob when the same mix is reported
    // again.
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
    // Unlike updateMixerDeck, a click forces the dual-mode look and rebuilds the drawer whatever
    // the drawer's mode is.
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
    // An index outside m_mixerNodes gives a default-constructed node instead of failing.
    return mix >= 0 && mix < m_mixerNodes.size() ? m_mixerNodes.at(mix) : AudioMixer::PluginAudioMixerNode();
}

void WidgetMixer::dispatchMixerModeAndDeck(bool changed)
{
    // Of the fifty slots, only positions 18 (profile id), 19 (mix), 22 (mode) and 23 (changed) are
    // filled; every other slot stays invalid.
    QVariantList list = MixerPage::parameterList();
    const QString id = getMixerData(m_currentMixer).id;
    list[18] = id;
    list[19] = m_currentMixer;
    list[22] = m_mixerMode;
    list[23] = changed;
    qDebug("[%s] MIXER_MODE:%d MIXER_NUMBER:%d PROFILE_ID:%s", "dispatchMixerModeAndDeck", m_mixerMode, m_currentMixer,
        qPrintable(id));
    emit eventDidDispatch(this, MixerPage::CodeMixerModeAndDeck, list);
}

void WidgetMixer::updateKnobAudioLevel(int mix, const QString &input, int level)
{
    QListWidget *list = ui->listWidgetComDrawer;
    // Levels only feed the mixer drawer's rows, so they are dropped in plug-in mode.
    if (m_comMode == AudioMixer::MIX_COM_PLUGINS || list->count() == 0)
        return;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        // Role -1 holds each drawer row's parameter list, which is read with the Row positions.
        const QVariant row = item->data(-1);
        if (MixerPage::at(row, MixerPage::RowSub).toString() != QLatin1String("sub")
            || MixerPage::at(row, MixerPage::RowMixer).toInt() != mix
            || MixerPage::at(row, MixerPage::RowChannelType).toString() != input)
            continue;
        if (auto *cell = qobject_cast<WidgetAudioMixerSubCell *>(list->itemWidget(item)))
            cell->updateKnobAudioLevel(level);
        // This check runs for each matching row, so the information cell gets the level once per
        // match. It gets it only when it shows the same input type on the same mix.
        const AudioMixer::PluginAudioMixerSub shown = m_knobInfoCell->getKnobData();
        if (shown.type == input && shown.deck == mix)
            m_knobInfoCell->updateKnobAudioLevel(level);
    }
}

void WidgetMixer::updateOutputAudioLevel(int mix, int level)
{
    if (m_comMode == AudioMixer::MIX_COM_PLUGINS)
        return;
    // QPointer turns deleted cells into null, which the test skips.
    for (const QPointer<WidgetAudioMixerNodeCell> &cell : qAsConst(m_mixNodeCells))
        if (cell && cell->getNodeIndex() == mix)
            cell->updateKnobAudioLevel(level);
}

void WidgetMixer::forEachInputRow(int mix, int channel, const std::function<void(WidgetAudioMixerSubCell *)> &apply)
{
    // Maps a channel index to the type string stored in drawer rows: 0 is mic, 3 is system and 5
    // is chat. Indices outside 0 to 5 match nothing.
    static const char *const types[6] = { "mic", "line_in", "console", "system", "game", "chat" };
    if (channel < 0 || channel > 5)
        return;
    QListWidget *list = ui->listWidgetComDrawer;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        const QVariant row = item->data(-1);
        if (MixerPage::at(row, MixerPage::RowMixer).toInt() != mix
            || MixerPage::at(row, MixerPage::RowSub).toString() != QLatin1String("sub")
            || MixerPage::at(row, MixerPage::RowChannelType).toString() != QLatin1String(types[channel]))
            continue;
        if (auto *cell = qobject_cast<WidgetAudioMixerSubCell *>(list->itemWidget(item)))
            apply(cell);
    }
}

bool WidgetMixer::knobInfoShows(int mix, int channel) const
{
    const AudioMixer::PluginAudioMixerSub shown = m_knobInfoCell->getKnobData();
    // Compares the numeric category, unlike updateKnobAudioLevel, which compares the type string.
    return shown.deck == mix && shown.category == channel;
}

void WidgetMixer::setupMixerBarVolume(int mix, int channel, int volume)
{
    // Only the drawer rows and the information cell change; m_mixerNodes keeps its old volume.
    forEachInputRow(mix, channel, [volume](WidgetAudioMixerSubCell *cell) { cell->updateKnobVolume(volume); });
    if (knobInfoShows(mix, channel))
        m_knobInfoCell->updateKnobVolume(volume);
}

void WidgetMixer::setupMixerBarMuted(int mix, int channel, bool muted)
{
    // Updates the first input of that mix whose category equals channel. A missing mix or category
    // leaves the model unchanged, but the rows are still updated.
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
    // Writes the first input whose category matches, then redraws the dashboard; the drawer rows
    // are left as they are.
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
    // False when mix 0 is missing or has no inputs; otherwise the first input's monitor flag.
    return !first.knobs.isEmpty() && first.knobs.first().monitor;
}

void WidgetMixer::updateMicMonitor(bool on)
{
    // The model changes only if mix 0 has an input 0, but the information cell is updated either
    // way.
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

QWidget *WidgetMixer::emptyInfoPanel() const
{
    // Null until emptyInfoCell has first run.
    return m_emptyInfoCell;
}

WidgetKnobInfoCell *WidgetMixer::knobInfoPanel() const
{
    return m_knobInfoCell;
}
