// The console's input and output codes 254 to 267 in MainController: keys and touches become
// plug-in events, gestures change the key page, knob presses and turns update the profile,
// the views and the hub, level reports reach the meters, and the rendered pictures go to the
// console.
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/KdButton.h"
#include "device/KdButtonInterface.h"
#include "device/KdHotKeyWidgetInterface.h"
#include "device/KdKnobInterface.h"
#include "device/KdLedInterface.h"
#include "device/KdLedsGroupSetting.h"
#include "device/KnobButton.h"
#include "device/Screen.h"
#include "hub/RemoteCommandController.h"
#include "profiles/KdProfileController.h"
#include "ui/MainWindow.h"

#include <kd520core/KdCore.h>

#include <QDebug>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A position of an event's list; a missing one reads as an empty value.
QVariant at(const QVariant &value, int position)
{
    const QVariantList list = value.toList();
    return position >= 0 && position < list.size() ? list.at(position) : QVariant();
}

const char *kDispatcher = "void MainController::eventReceived(QObject *, int, const QVariant &)";

} // namespace

// The hub numbers knobs three above the console's own numbers: knob 0 is sent as 3 and knob 2 as
// 5.
int MainController::knobHubNumber(int knob)
{
    return knob + 3;
}

// Picks the hub's "part" for a mixer. When m_mixerMode is 0 every mixer reports part 0. Otherwise
// mixer 0 reports part 1 and any other mixer number reports part 2, so with a non-zero mode mixer
// 1 and mixer 3 both give 2.
int MainController::hubPart(int mix) const
{
    if (m_mixerMode == 0)
        return 0;
    return mix == 0 ? 1 : 2;
}

// Builds a key-down or key-up task from the plug-in id and runs it synchronously on the profile
// controller. An empty id means the key has no plug-in, so no task runs. Only a reply holding an
// "error" key is logged.
void MainController::sendKeyEvent(const QString &id, bool down)
{
    if (!m_profileController || id.isEmpty())
        return;
    QJsonObject reply;
    m_profileController->executeTask(down ? m_taskCommand.keyDownEvent(id) : m_taskCommand.keyUpEvent(id), reply);
    if (reply.contains(QStringLiteral("error")))
        qCritical().noquote() << "Failed to execute task: key down"
                              << QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// The event data is the function key's index. A key with no entry in the plug-in id list gives an
// empty id, which sendKeyEvent ignores.
void MainController::onFunctionKeyDown(QObject *, const QVariant &value)
{
    if (!m_profileController || !m_uiController)
        return;
    sendKeyEvent(m_uiController->getFunctionKeyPluginsId().value(value.toInt()), true);
}

void MainController::onFunctionKeyUp(QObject *, const QVariant &value)
{
    if (!m_profileController || !m_uiController)
        return;
    sendKeyEvent(m_uiController->getFunctionKeyPluginsId().value(value.toInt()), false);
}

// Needs a button interface even though only the UI controller is called. A click that arrives
// before the buttons are set up is dropped.
void MainController::onFunctionKeyClicked(QObject *, const QVariant &value)
{
    if (!m_buttonInterface)
        return;
    qDebug("[%s] DEVICE_EVENT_BTN_CLICKED_%d", kDispatcher, value.toInt());
    if (m_uiController)
        m_uiController->triggerFunctionKeyPlugin(value.toInt());
}

// The sender is passed as this rather than the original sender; onFunctionKeyClicked does not use
// the sender.
void MainController::onFunctionKeyLongPressed(QObject *, const QVariant &value)
{
    // A held key runs its plug-in as a click does; the data is the key id.
    onFunctionKeyClicked(this, value);
}

// Positions 1 and 2 of the event's list locate the key on the touch panel; position 0 is not read
// here. A missing position reads as 0.
void MainController::onScreenKeyDown(QObject *, const QVariant &value)
{
    if (!m_profileController || !m_uiController)
        return;
    sendKeyEvent(m_uiController->getPluginIdWithPos(at(value, 1).toInt(), at(value, 2).toInt()), true);
}

void MainController::onScreenKeyUp(QObject *, const QVariant &value)
{
    if (!m_profileController || !m_uiController)
        return;
    sendKeyEvent(m_uiController->getPluginIdWithPos(at(value, 1).toInt(), at(value, 2).toInt()), false);
}

// Uses the same positions 1 and 2 as the key events, but runs the plug-in's trigger rather than a
// key-down or key-up task.
void MainController::onScreenTriggered(QObject *, const QVariant &value)
{
    if (!m_screenInterface)
        return;
    qDebug("[%s] DEVICE_EVENT_SCREEN_TRIGGERED", kDispatcher);
    if (m_uiController)
        m_uiController->triggerScreenPlugin(at(value, 1).toInt(), at(value, 2).toInt());
}

// Position 1 carries the page to switch to. The event is dropped unless both the screen interface
// and the UI controller exist.
void MainController::onScreenPageSwitch(QObject *, const QVariant &value)
{
    if (m_screenInterface && m_uiController)
        m_uiController->switchWidgetsPage(at(value, 1).toInt());
}

// Works out the knob's new mute state, stores it through the profile worker, updates both mixer
// views and tells the hub. Uses the mixer currently shown in the window, whereas a turn uses
// m_mixerOutput.
void MainController::onKnobClicked(QObject *, const QVariant &value)
{
    if (!m_profileController || !m_uiController || !m_mainWindow || !m_knobInterface)
        return;
    const int knob = value.toInt();
    qDebug("[%s] DEVICE_EVENT_KNOB_CLICKED_%d", kDispatcher, knob);
    const int mix = m_mainWindow->getWidgetMixerCurrentMixerNumber();
    const AudioMixer::PluginAudioMixerNode node = m_uiController->getMixerData(mix);
    // Starts as muted. The state flips for each input whose category equals the knob, so the last
    // matching input decides; a knob with no matching input stays muted.
    bool muted = true;
    for (const AudioMixer::PluginAudioMixerSub &input : node.knobs) {
        if (input.category == knob)
            muted = !input.muted;
    }
    // The console has toggled the mute itself; its own state wins when it can be read.
    bool consoleMuted = muted;
    // A return of 0 means the console's state was read, and it replaces the value guessed from the
    // profile. Any other return keeps the guess.
    if (m_knobInterface->getMixerMute(mix, knob, consoleMuted) == 0)
        muted = consoleMuted;
    // Task 3 stores a mute state as { profile id, mixer, knob, muted }. The signal goes to the
    // worker connected in createProfileWorker.
    emit profileTask(this, 3, QVariantList { m_mixerProfileId, mix, knob, muted });
    m_uiController->setupMixerDashboardMuted(mix, knob, muted);
    m_uiController->setupMixerBarMuted(mix, knob, muted);
    if (m_remoteCommandController) {
        // The first message only names the subject. The second carries the knob's new state in hub
        // numbering.
        m_remoteCommandController->sendSubjectMessage(QStringLiteral("remote.subject.mixer.mute"),
            QJsonObject { { QStringLiteral("task"), QStringLiteral("remote.command.subject.message") } });
        qDebug() << "DEVICE_EVENT_KNOB_CLICKED" << 0 << knobHubNumber(knob) << (muted ? "true" : "false");
        // Example: with a non-zero mode, mixer 0 and knob 1 are sent as part 1 and knob 4.
        m_remoteCommandController->sendSubjectMessage(QStringLiteral("remote.subject.audio.mixer.params"),
            QJsonObject { { QStringLiteral("method"), QStringLiteral("NotificationAudioMixerMuted") },
                { QStringLiteral("params"),
                    QJsonObject { { QStringLiteral("part"), hubPart(mix) },
                        { QStringLiteral("knob"), knobHubNumber(knob) }, { QStringLiteral("muted"), muted } } } });
    }
}

void MainController::onKnobTurned(QObject *, const QVariant &value)
{
    if (!m_profileController)
        return;
    qDebug("[%s] DEVICE_EVENT_KNOB_TURNED", kDispatcher);
    const int knob = at(value, 0).toInt();
    // Scales the raw value to a whole percentage with integer division. Half of
    // KnobButton::maxValue() gives 50, and any raw value below a hundredth of the maximum
    // truncates to 0.
    const int percent = at(value, 1).toInt() * 100 / KnobButton::maxValue();
    // A knob turned down to 0 percent also counts as muted, and any higher percentage as unmuted,
    // so every turn rewrites both volume and mute.
    const bool muted = percent == 0;
    const int mix = m_mixerOutput;
    // Task 2 stores the volume and task 3 the mute, in that order, both for the same profile,
    // mixer and knob.
    emit profileTask(this, 2, QVariantList { m_mixerProfileId, mix, knob, percent });
    emit profileTask(this, 3, QVariantList { m_mixerProfileId, mix, knob, muted });
    if (m_uiController) {
        m_uiController->setupMixerDashboardVolume(mix, knob, percent);
        m_uiController->setupMixerDashboardMuted(mix, knob, muted);
        m_uiController->setupMixerBarVolume(mix, knob, percent);
        m_uiController->setupMixerBarMuted(mix, knob, muted);
    }
    if (m_remoteCommandController) {
        qDebug() << "KNOB TURNED" << 0 << knob << knobHubNumber(knob) << percent << (muted ? "true" : "false");
        const QString subject = QStringLiteral("remote.subject.audio.mixer.params");
        // Both notifications go to the same subject: the volume first, then the mute state derived
        // from it.
        m_remoteCommandController->sendSubjectMessage(subject,
            QJsonObject { { QStringLiteral("method"), QStringLiteral("NotificationAudioMixerVolumeChanged") },
                { QStringLiteral("params"),
                    QJsonObject { { QStringLiteral("part"), hubPart(mix) },
                        { QStringLiteral("knob"), knobHubNumber(knob) }, { QStringLiteral("vol"), percent } } } });
        m_remoteCommandController->sendSubjectMessage(subject,
            QJsonObject { { QStringLiteral("method"), QStringLiteral("NotificationAudioMixerMuted") },
                { QStringLiteral("params"),
                    QJsonObject { { QStringLiteral("part"), hubPart(mix) },
                        { QStringLiteral("knob"), knobHubNumber(knob) }, { QStringLiteral("muted"), muted } } } });
    }
}

// The event list carries the mixer at position 19, the level record at 24 and the output at 25.
// The array orders the record as system, game, chat, mic, line in, console.
void MainController::onMixerLevel(QObject *, const QVariant &value)
{
    const int mix = at(value, 19).toInt();
    const KdSdk::MixerLevel levels = at(value, 24).value<KdSdk::MixerLevel>();
    const int output = at(value, 25).toInt();
    const int level[6] = { levels.system, levels.game, levels.chat, levels.mic, levels.lineIn, levels.console };
    if (m_uiController) {
        // With a non-zero mode each mixer shows its own mic level. With mode 0 only mixer 1's
        // report moves the mic meter, and it is drawn on mixer 0.
        if (m_mixerMode != 0)
            m_uiController->updateKnobAudioLevel(mix, QStringLiteral("mic"), level[3]);
        else if (mix == 1)
            m_uiController->updateKnobAudioLevel(0, QStringLiteral("mic"), level[3]);
        m_uiController->updateKnobAudioLevel(mix, QStringLiteral("line_in"), level[4]);
        m_uiController->updateKnobAudioLevel(mix, QStringLiteral("console"), level[5]);
        m_uiController->updateKnobAudioLevel(mix, QStringLiteral("system"), level[0]);
        m_uiController->updateKnobAudioLevel(mix, QStringLiteral("game"), level[1]);
        m_uiController->updateKnobAudioLevel(mix, QStringLiteral("chat"), level[2]);
    }
    if (m_remoteCommandController) {
        // The hub receives the levels in the order mic, line in, console, system, game, chat. This
        // differs from the local array's order.
        m_remoteCommandController->sendSubjectMessage(QStringLiteral("remote.subject.audio.mixer.params"),
            QJsonObject { { QStringLiteral("method"), QStringLiteral("NotificationAudioMixerPeakUpdated") },
                { QStringLiteral("params"),
                    QJsonObject { { QStringLiteral("part"), hubPart(mix) }, { QStringLiteral("output"), output },
                        { QStringLiteral("levels"),
                            QJsonArray { level[3], level[4], level[5], level[0], level[1], level[2] } } } } });
    }
}

// Frames go only to screen 0. A missing screen or a null image is skipped silently.
void MainController::onTouchPanelRendered(QObject *, const QVariant &value)
{
    if (!m_screenInterface)
        return;
    Screen *screen = m_screenInterface->findScreen(0);
    const QImage image = value.value<QImage>();
    if (screen && !image.isNull())
        screen->pushFrameBuffer(image);
}

// Reads m_ledInterface without a check, so callers must have verified it first, as both handlers
// below do.
void MainController::refreshFunctionKeyLights()
{
    // In image-colour mode the key lights follow the new pictures.
    const LedSetting setting = m_ledInterface->getLeds(LedSetting::SECTION_FUNCTION_KEY);
    // Re-applying the unchanged setting in image-colour mode makes the key lights follow the new
    // pictures. In any other mode nothing is sent.
    if (setting.getMode() == LedSetting::MODE_IMAGE_COLOR)
        m_ledInterface->setLeds(KdLedsGroupSetting(setting), false);
}

// Position 0 is the key index and position 1 the picture. When no button has that index the icon
// is dropped, but the lights are still refreshed.
void MainController::onFunctionKeyIconRendered(QObject *, const QVariant &value)
{
    if (!m_buttonInterface || !m_ledInterface)
        return;
    if (KdButton *button = m_buttonInterface->findButton(at(value, 0).toInt()))
        button->setPluginIcon(at(value, 1).value<QImage>());
    refreshFunctionKeyLights();
}

void MainController::onFunctionKeyBrightness(QObject *, const QVariant &value)
{
    if (!m_buttonInterface || !m_ledInterface)
        return;
    const QJsonObject object = value.toJsonObject();
    // A message without a "sender" reads as -1.
    const int key = object.value(QStringLiteral("sender")).toInt(-1);
    KdButton *button = m_buttonInterface->findButton(key);
    if (!button) {
        qWarning() << "Can not find function key button with index" << key;
        return;
    }
    button->setBrightness(object.value(QStringLiteral("brightness")).toInt());
    refreshFunctionKeyLights();
}
