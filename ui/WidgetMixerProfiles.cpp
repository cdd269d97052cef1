/*
 * Keeps two profile lists, one for widgets (hotkey) profiles and one for mixer profiles, and shows
 * the list for the current com mode in the single profile combo box. The setup methods store a
 * list and its chosen index, but refill the combo only when their mode is active;
 * switchProfileList refills it from the stored list when the mode changes. Each refill disconnects
 * the combo's index signal first and reconnects it queued afterwards, so only a user's choice
 * reaches onProfileChanged, which emits the switch event. The button slots open a profile dialog
 * whose events come back through eventReceived.
 */
#include "ui/WidgetMixer.h"

#include "ui/DialogProfileEventMessage.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetMixerForm.h"
#include "ui/WidgetMixerParts.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// The device page: the widgets and mixer profile selectors and their menu.

// Profiles -------------------------------------------------------------------------------

void WidgetMixer::setupWidgetsProfiles(QList<AudioMixer::WidgetsProfiles> profiles, int index)
{
    QComboBox *box = ui->cbProfileList;
    // Drops every receiver of this signal, so clearing and refilling the combo below cannot fire
    // onProfileChanged and emit a switch nobody asked for.
    disconnect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), nullptr, nullptr);
    m_widgetsProfiles = profiles;
    m_currentWidgetsProfileIndex = index;
    // An index outside the list, such as -1 or one past the end, leaves a default-constructed
    // profile as current, and the combo then shows no selection.
    m_currentWidgetsProfile
        = index >= 0 && index < profiles.size() ? profiles.at(index) : AudioMixer::WidgetsProfiles();
    // In the other mode the list is only stored; switchProfileList shows it when the mode changes.
    if (m_comMode == AudioMixer::MIX_COM_PLUGINS) {
        box->clear();
        for (const AudioMixer::WidgetsProfiles &profile : qAsConst(m_widgetsProfiles))
            box->addItem(profile.title);
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
        updateProfileCtrlUiState();
    }
    // Queued, so a user's choice is handled after the combo has finished changing its index.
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
    // Mode and output come from the chosen profile, or fall back to 0 when the index is outside
    // the list.
    m_mixerMode = inside ? profiles.at(index).mixerMode : 0;
    m_currentMixer = inside ? profiles.at(index).mixerOutput : 0;
}

void WidgetMixer::updateProfileCtrlUiState()
{
    const int row = ui->cbProfileList->currentIndex();
    // Row 0 can be restored but not deleted; any other row, and -1 with nothing chosen, can be
    // deleted but not restored.
    ui->btnDeleteProfile->setEnabled(row != 0);
    ui->btnRestoreProfile->setEnabled(row == 0);
    // At 1024 entries or more, add and copy are both disabled without the store-full tip, which
    // appears only when the count allows another entry but the file check refuses it.
    const bool room = ui->cbProfileList->count() < 1024;
    // The hotkey profiles also end where their file has no room for one more.
    const bool hotkeys = m_comMode == AudioMixer::MIX_COM_PLUGINS;
    const bool newFits = !hotkeys || m_widgetsNewProfileFits;
    // Copy is refused when the current widgets profile's id is on the too-large list passed to
    // setWidgetsProfileRoom.
    const bool copyFits = !hotkeys || !m_widgetsTooLargeToCopy.contains(m_currentWidgetsProfile.id);
    ui->btnAddProfile->setEnabled(room && newFits);
    ui->btnCopyProfile->setEnabled(room && copyFits);
    const QString full = tr("TIP_PROFILE_STORE_FULL");
    ui->btnAddProfile->setToolTip(room && !newFits ? full : QString());
    ui->btnCopyProfile->setToolTip(room && !copyFits ? full : QString());
}

// Takes the store's room report and applies it to the buttons at once; the report is used only in
// the plugins mode.
void WidgetMixer::setWidgetsProfileRoom(bool newProfileFits, const QStringList &tooLargeToCopy)
{
    m_widgetsNewProfileFits = newProfileFits;
    m_widgetsTooLargeToCopy = tooLargeToCopy;
    updateProfileCtrlUiState();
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
        // The stored index is reused, so returning to a mode shows the profile chosen there
        // before.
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
    // Reconnected even when neither mode matched and the combo was left as it was.
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WidgetMixer::onProfileChanged,
        Qt::QueuedConnection);
    updateProfileCtrlUiState();
}

void WidgetMixer::onProfileChanged(int row)
{
    // The mixer branch only reports the pick, by id in slot 18 of the parameter list, and then
    // sends the mode and deck; the widgets branch also makes the pick current here.
    if (m_comMode == AudioMixer::MIX_COM_AUDIO_MIXER) {
        QVariantList list = MixerPage::parameterList();
        list[18] = row >= 0 && row < m_mixerProfiles.size() ? m_mixerProfiles.at(row).id : QString();
        emit eventDidDispatch(this, MixerPage::CodeSwitchMixerProfile, list);
        dispatchMixerModeAndDeck(true);
    } else if (m_comMode == AudioMixer::MIX_COM_PLUGINS) {
        // The old profile's faces and overlays go before the new one becomes current, and the key
        // pictures are drawn again after a delay once the switch is sent.
        clearPluginsWidget();
        m_currentWidgetsProfile
            = row >= 0 && row < m_widgetsProfiles.size() ? m_widgetsProfiles.at(row) : AudioMixer::WidgetsProfiles();
        m_currentWidgetsProfileIndex = row;
        goToDefaultPage();
        QVariantList list = MixerPage::parameterList();
        list[18] = m_currentWidgetsProfile.id;
        list[5] = 2;
        emit eventDidDispatch(this, MixerPage::CodeSwitchWidgetsProfile, list);
        scheduleFunctionKeyRender();
    }
    updateProfileCtrlUiState();
}

// Selects the first profile with this id; an unknown id changes nothing. setupWidgetsProfiles
// keeps the signal off while it sets the index, so the steps of onProfileChanged are repeated here
// directly.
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
    QVariantList list = MixerPage::parameterList();
    list[18] = id;
    list[5] = 2;
    emit eventDidDispatch(this, MixerPage::CodeSwitchWidgetsProfile, list);
    scheduleFunctionKeyRender();
}

void WidgetMixer::updateMixerProfile(const QString &id)
{
    bool known = false;
    for (const AudioMixer::MixerProfiles &profile : qAsConst(m_mixerProfiles))
        known = known || profile.id == id;
    if (!known)
        return;
    // Unlike the user path, the combo and the stored index are left alone, and the mode and deck
    // are sent with false instead of true.
    QVariantList list = MixerPage::parameterList();
    list[18] = id;
    emit eventDidDispatch(this, MixerPage::CodeSwitchMixerProfile, list);
    dispatchMixerModeAndDeck(false);
}

void WidgetMixer::onAddProfile()
{
    // Each button passes one dialog kind for the widgets mode and one for the mixer mode;
    // runProfileDialog picks between them by the current mode.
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

void WidgetMixer::runProfileDialog(int widgetsKind, int mixerKind)
{
    const bool widgets = m_comMode == AudioMixer::MIX_COM_PLUGINS;
    const QString id = widgets ? m_currentWidgetsProfile.id : m_currentMixerProfile.id;
    const QString title = widgets ? m_currentWidgetsProfile.title : m_currentMixerProfile.title;
    // The dialog works on the current profile of the active mode, by id and title; with no current
    // profile both are empty.
    auto *dialog = new DialogProfileEventMessage(this, widgets ? widgetsKind : mixerKind, { id }, title);
    // Whatever the dialog decides comes back as an event through eventReceived.
    connect(dialog, &DialogProfileEventMessage::eventDidDispatch, this, &WidgetMixer::eventReceived);
    dialog->raise();
    dialog->activateWindow();
    ModalRunner::exec(dialog);
    // deleteLater rather than delete, so the dialog is freed only once control returns to the
    // event loop.
    dialog->deleteLater();
}
