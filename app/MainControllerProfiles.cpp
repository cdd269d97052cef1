// The plug-in placement codes 400 to 407 and the profile codes 550 to 564 in MainController:
// each turns into profile tasks run at once, then the window and the hub's subscribers follow.
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/KdKnobInterface.h"
#include "hub/RemoteCommandController.h"
#include "profiles/KdProfileController.h"
#include "settings/CommonSettingController.h"

#include <QDebug>
#include <QWidget>

namespace {

// Returns the string at a payload position, or an empty string when the position is out of range
// or the payload is not a list.
QString textAt(const QVariant &value, int position)
{
    const QVariantList list = value.toList();
    return position >= 0 && position < list.size() ? list.at(position).toString() : QString();
}

// Same lookup for ints, with 0 as the fallback.
int intAt(const QVariant &value, int position)
{
    const QVariantList list = value.toList();
    return position >= 0 && position < list.size() ? list.at(position).toInt() : 0;
}

// Slot name that marks a plug-in as a function key. It decides the coordinate offset on create and
// the extra hub message on update.
const QString kFunctionKeySlot = QStringLiteral("function_key");
// The page the main window shows after a widgets profile is created, copied, chosen, restored
// or deleted; the stored page is the one shown, so a restart opens on it.
constexpr int kHomePage = 2;
// Where the window addresses the function keys: column and row offset by this.
constexpr int kFunctionKeyOffset = 100;

// Pulls success.id from a profile reply; any missing level gives an empty string, which callers
// treat as failure.
QString newIdOf(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("success")).toObject().value(QStringLiteral("id")).toString();
}

} // namespace

// Runs a create or copy request and returns the new id. The id is empty when the store refused or
// failed.
QString MainController::runProfileTaskForNewId(const QJsonObject &request)
{
    QJsonObject reply;
    runProfileTask(request, reply);
    return newIdOf(reply);
}

// Sends a bare task-only notice on the subject; does nothing without a hub.
void MainController::pingProfileSubject(const QString &subject)
{
    if (m_remoteCommandController)
        m_remoteCommandController->sendSubjectMessage(
            subject, { { QStringLiteral("task"), QStringLiteral("remote.command.subject.message") } });
}

// Tags the key face with the plug-in id as its object name and two dynamic properties named after
// it. Example: id "p7" gives properties "p7title" and "p7category". face must not be null; callers
// check first.
void MainController::labelPluginFace(QWidget *face, const QString &id, const QString &title, const QString &category)
{
    face->setObjectName(id);
    face->setProperty(QString(id + QStringLiteral("title")).toUtf8().constData(), title);
    face->setProperty(QString(id + QStringLiteral("category")).toUtf8().constData(), category);
}

// ----- plug-in placement ---------------------------------------------------------------

void MainController::onCreatePlugin(QObject *, const QVariant &value)
{
    if (!m_profileController)
        return;
    // Payload positions: 1 category, 2 title, 3 slot, 4 type, 5 page, 6 column, 7 row.
    const QString category = textAt(value, 1);
    const QString slot = textAt(value, 3);
    const QString type = textAt(value, 4);
    const int page = intAt(value, 5);
    const int column = intAt(value, 6);
    const int row = intAt(value, 7);
    const QString title = textAt(value, 2);
    // The profile keeps function keys without the window's offset.
    const int offset = slot == kFunctionKeySlot ? kFunctionKeyOffset : 0;
    // The title is not part of the create request; it only labels the face afterwards.
    const QString id = runProfileTaskForNewId(
        m_taskCommand.createPlugin(QString(), category, type, slot, page, column - offset, row - offset));
    // Set before the check, so a failed create leaves the current id empty.
    m_currentPluginId = id;
    // A failed create has no id and so no face; there is nothing to place.
    if (id.isEmpty()) {
        qCritical() << "[KD_PROFILE_CONTROLLER][CREATE_PLUGIN] no plug-in was created for" << category;
        return;
    }
    QWidget *face = m_profileController->queryPluginWidget(id);
    if (!face) {
        qCritical() << "[KD_PROFILE_CONTROLLER][CREATE_PLUGIN] no key face for" << id << category;
        return;
    }
    labelPluginFace(face, id, title, category);
    // Without a view the face is labelled but not placed.
    if (m_uiController)
        m_uiController->setupPluginPos(face, page, column, row);
}

void MainController::onUpdatePlugin(QObject *, const QVariant &value)
{
    if (!m_profileController)
        return;
    const QString slot = textAt(value, 3);
    // Payload positions 0, 10, 3, 5, 6 and 7 go straight into the update request, column and row
    // exactly as they arrive.
    runProfileTaskOnly(m_taskCommand.updatePlugin(
        textAt(value, 0), textAt(value, 10), slot, intAt(value, 5), intAt(value, 6), intAt(value, 7)));
    // Only a function-key update makes the hub query the function-key slots.
    if (slot == kFunctionKeySlot && m_remoteCommandController)
        m_remoteCommandController->sendSubjectMessage(QStringLiteral("remote.subject.functionkey.slot"),
            { { QStringLiteral("task"), QStringLiteral("remote.command.query.functionkey.slot") } });
}

void MainController::onDeletePlugin(QObject *, const QVariant &value)
{
    // Here the payload is the plug-in id itself, not a list.
    if (m_profileController)
        runProfileTaskOnly(m_taskCommand.deletePlugin(value.toString()));
}

// Pushes the stored widgets page, the current mixer mode and both tip settings to the window. It
// needs both a view and settings.
void MainController::restorePageSettings()
{
    if (!m_uiController || !m_settingController)
        return;
    m_uiController->restoreUserParams(m_settingController->getWidgetsPage(), m_mixerMode,
        m_settingController->getPluginDeleteTip(), m_settingController->getPluginOverwriteTip());
}

// Applies the stored grid alpha and auto-hide flag to the window; it needs both a view and
// settings.
void MainController::restoreGridTransparency()
{
    if (m_uiController && m_settingController)
        m_uiController->setupBorderTransparency(
            m_settingController->getScreenGridAlpha(), m_settingController->getScreenGridAutoHide());
}

// Rebuilds the face of an existing plug-in from the id at position 0, reading the same payload
// positions as a create.
void MainController::onQueryPluginWidget(QObject *, const QVariant &value)
{
    if (!m_profileController)
        return;
    const QString category = textAt(value, 1);
    const int page = intAt(value, 5);
    const int column = intAt(value, 6);
    const int row = intAt(value, 7);
    const QString title = textAt(value, 2);
    // The current id changes even when no face is found.
    m_currentPluginId = textAt(value, 0);
    QWidget *face = m_profileController->queryPluginWidget(m_currentPluginId);
    if (!face) {
        qCritical() << "[KD_PROFILE_CONTROLLER][QUERY_PLUGIN_WIDGET][PLUGIN_TASK_RESTORE_PLUGIN]" << m_currentPluginId
                    << category;
        return;
    }
    labelPluginFace(face, m_currentPluginId, title, category);
    // Order: face labelled, page settings restored, face placed, then grid transparency applied.
    restorePageSettings();
    if (m_uiController)
        m_uiController->setupPluginPos(face, page, column, row);
    restoreGridTransparency();
}

// Reapplies page settings and grid transparency without touching any plug-in.
void MainController::onRestorePluginWidget(QObject *, const QVariant &)
{
    restorePageSettings();
    restoreGridTransparency();
}

void MainController::onExecPlugin(QObject *, const QVariant &value)
{
    // The payload is the plug-in id.
    if (m_profileController)
        runProfileTaskOnly(m_taskCommand.execPluginTask(value.toString()));
}

void MainController::onQueryPluginProperty(QObject *, const QVariant &value)
{
    if (!m_profileController)
        return;
    const QString id = value.toString();
    // The hub hears about every property request, LEAVE_PROPERTY included, before any page is
    // looked up.
    if (m_remoteCommandController)
        m_remoteCommandController->sendSubjectMessage(QStringLiteral("remote.subject.property.display"),
            { { QStringLiteral("task"), QStringLiteral("remote.command.query.property.display.item") },
                { QStringLiteral("id"), id } });
    // LEAVE_PROPERTY ends the request after the hub notice; no property page is fetched.
    if (id == QLatin1String("LEAVE_PROPERTY"))
        return;
    QWidget *page = m_profileController->queryPluginPropertyWidget(id);
    if (!page)
        return;
    // The property page is named after the plug-in id before the view shows it.
    page->setObjectName(id);
    if (m_uiController)
        m_uiController->setupPluginInfo(page);
}

// ----- widget profiles -----------------------------------------------------------------

namespace {
// Subjects pinged after any widget-profile change and any mixer-profile change, respectively.
const QString kHotkeyProfiles = QStringLiteral("remote.subject.switch.hotkey.profile");
const QString kMixerProfiles = QStringLiteral("remote.subject.switch.mixer.profile");
} // namespace

// Stores the page in settings; without settings nothing happens.
void MainController::setWidgetsPage(int page)
{
    if (m_settingController)
        m_settingController->setWidgetsPage(page);
}

void MainController::onCreateWidgetsProfile(QObject *, const QVariant &value)
{
    if (m_profileController) {
        // A refused "+" has no id: the current profile stays (the window is told by the store).
        const QString id = runProfileTaskForNewId(m_taskCommand.createWidgetsProfile(textAt(value, 2)));
        // The switch happens only for a real new id.
        if (!id.isEmpty())
            runProfileTaskOnly(m_taskCommand.switchWidgetsProfile(id));
        // The page is reset and the whole list reloaded even when the create was refused.
        setWidgetsPage(kHomePage);
        initWidgetsProfiles();
    }
    // The hub is pinged even without a profile controller.
    pingProfileSubject(kHotkeyProfiles);
}

void MainController::onCopyWidgetsProfile(QObject *, const QVariant &value)
{
    if (m_profileController) {
        // Position 18 is the source profile id and position 2 the new title.
        const QString id
            = runProfileTaskForNewId(m_taskCommand.copyWidgetsProfile(textAt(value, 18), textAt(value, 2)));
        if (!id.isEmpty())
            runProfileTaskOnly(m_taskCommand.switchWidgetsProfile(id));
        setWidgetsPage(kHomePage);
        initWidgetsProfiles();
    }
    pingProfileSubject(kHotkeyProfiles);
}

void MainController::onDeleteWidgetsProfile(QObject *, const QVariant &value)
{
    if (m_profileController) {
        // A delete resets the stored page but does not reload the profile list here.
        runProfileTaskOnly(m_taskCommand.deleteWidgetsProfile(textAt(value, 18)));
        setWidgetsPage(kHomePage);
    }
    pingProfileSubject(kHotkeyProfiles);
}

void MainController::onRenameWidgetsProfile(QObject *, const QVariant &value)
{
    if (m_profileController)
        runProfileTaskOnly(m_taskCommand.updateWidgetsProfileTitle(textAt(value, 18), textAt(value, 2)));
    pingProfileSubject(kHotkeyProfiles);
}

void MainController::onSwitchWidgetsProfile(QObject *, const QVariant &value)
{
    if (!m_profileController)
        return;
    const QString id = textAt(value, 18);
    // After the switch only that profile's content is loaded, not the whole list.
    runProfileTaskOnly(m_taskCommand.switchWidgetsProfile(id));
    setWidgetsPage(kHomePage);
    initWidgetsProfileContent(id);
}

void MainController::onRestoreWidgetsProfile(QObject *, const QVariant &value)
{
    if (!m_profileController)
        return;
    const QString id = textAt(value, 18);
    // Restore follows the same path as a switch: the stored page is reset and that profile's
    // content reloaded.
    runProfileTaskOnly(m_taskCommand.restoreWidgetsProfile(id));
    setWidgetsPage(kHomePage);
    initWidgetsProfileContent(id);
}

void MainController::onSwitchWidgetsPage(QObject *, const QVariant &value)
{
    // No profile controller is needed: the page is stored and the list reloaded.
    setWidgetsPage(value.toInt());
    initWidgetsProfiles();
}

// ----- mixer profiles ------------------------------------------------------------------

void MainController::onCreateMixerProfile(QObject *, const QVariant &value)
{
    if (m_profileController) {
        // Raised before any task, so the next onMixerModeAndDeck keeps the held profile id, mode
        // and output and applies them instead of reading its payload.
        m_applyMixerAfterProfileChange = true;
        const QString id = runProfileTaskForNewId(m_taskCommand.createMixerProfile(textAt(value, 2)));
        // The new id is marked as the most recently used mixer profile before the list is
        // reloaded.
        runProfileTaskOnly(m_taskCommand.updateRcentUsedMixerProfile(id));
        initMixerProfiles();
    }
    pingProfileSubject(kMixerProfiles);
}

void MainController::onCopyMixerProfile(QObject *, const QVariant &value)
{
    if (m_profileController) {
        m_applyMixerAfterProfileChange = true;
        const QString id = runProfileTaskForNewId(m_taskCommand.copyMixerProfile(textAt(value, 18), textAt(value, 2)));
        runProfileTaskOnly(m_taskCommand.updateRcentUsedMixerProfile(id));
        initMixerProfiles();
    }
    pingProfileSubject(kMixerProfiles);
}

void MainController::onDeleteMixerProfile(QObject *, const QVariant &value)
{
    if (m_profileController)
        runProfileTaskOnly(m_taskCommand.deleteMixerProfile(textAt(value, 18)));
    pingProfileSubject(kMixerProfiles);
}

void MainController::onRenameMixerProfile(QObject *, const QVariant &value)
{
    if (m_profileController)
        runProfileTaskOnly(m_taskCommand.updateMixerProfileTitle(textAt(value, 18), textAt(value, 2)));
    pingProfileSubject(kMixerProfiles);
}

void MainController::onSwitchMixerProfile(QObject *, const QVariant &value)
{
    if (!m_profileController)
        return;
    // Marks the chosen profile as recent and reloads. Unlike create and copy, the mixer flag is
    // not raised here.
    runProfileTaskOnly(m_taskCommand.updateRcentUsedMixerProfile(textAt(value, 18)));
    initMixerProfiles();
}

void MainController::onRestoreMixerProfile(QObject *, const QVariant &value)
{
    if (!m_profileController || !m_knobInterface)
        return;
    // The payload is the profile id itself.
    const QString id = value.toString();
    // Writes defaults for both mixes: the deck unmuted at 100, and each of the six channels
    // unmuted at 50 with monitor off. That makes 2 × (1 + 6 × 2) = 26 profile tasks.
    for (int mix = 0; mix < 2; ++mix) {
        runProfileTaskOnly(m_taskCommand.updateMixerDeckMutedAndVolume(id, mix, false, 100));
        for (int channel = 0; channel < 6; ++channel) {
            runProfileTaskOnly(m_taskCommand.updateMixerKnobMutedAndVolume(id, mix, channel, false, 50));
            runProfileTaskOnly(m_taskCommand.updateMixerKnobMonitor(id, mix, channel, false));
        }
    }
    // Members and console both go back to mode 0 and output 0.
    m_mixerMode = 0;
    m_mixerOutput = 0;
    m_knobInterface->setMixerMode(0, 0);
    // The mixer view reset its own copy before raising the code, so its node holds the defaults.
    const AudioMixer::PluginAudioMixerNode node
        = m_uiController ? m_uiController->getMixerData(0) : AudioMixer::PluginAudioMixerNode();
    m_knobInterface->enableMonitor(node);
    m_knobInterface->setMixerVolumeAndMute(node);
    // Mode and output are written to m_mixerProfileId, the loaded profile, not to the id just
    // restored.
    runProfileTaskOnly(m_taskCommand.updateMixerProfileMode(m_mixerProfileId, 0));
    runProfileTaskOnly(m_taskCommand.updateMixerProfileOutput(m_mixerProfileId, 0));
}
