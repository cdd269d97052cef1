// The mixer and microphone codes 502 to 512 in MainController: each change goes to the console,
// then to the mixer profile, then to the views, then to the command hub's subscribers.
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "cloud/DelegateGoogleAnalytics.h"
#include "device/KdDeviceInterface.h"
#include "device/KdKnobInterface.h"
#include "device/KnobButton.h"
#include "hub/RemoteCommandController.h"
#include "profiles/KdProfileController.h"
#include "settings/CommonSettingController.h"

#include <QDebug>
#include <QJsonDocument>

namespace {

// Tag written at the front of each logging handler's line; it names MainController::eventReceived
// as the source.
const char *kDispatcher = "void MainController::eventReceived(QObject *, int, const QVariant &)";

// Reads one item of an event's payload list. A position outside the list, or a payload that is not
// a list, gives an invalid QVariant, so toInt gives 0, toBool gives false and toString gives an
// empty string. Example: asking a 10-item list for position 18 gives profile "".
QVariant at(const QVariant &value, int position)
{
    const QVariantList list = value.toList();
    return position >= 0 && position < list.size() ? list.at(position) : QVariant();
}

QJsonObject ping()
{
    return { { QStringLiteral("task"), QStringLiteral("remote.command.subject.message") } };
}

QJsonObject notification(const QString &method, const QJsonObject &params)
{
    return { { QStringLiteral("method"), method }, { QStringLiteral("params"), params } };
}

const QString kMixerParams = QStringLiteral("remote.subject.audio.mixer.params");

} // namespace

// Runs a profile request only for what it changes. The reply is discarded, so a failing task goes
// unnoticed here.
void MainController::runProfileTaskOnly(const QJsonObject &request)
{
    QJsonObject reply;
    runProfileTask(request, reply);
}

void MainController::onDeckMuted(QObject *, const QVariant &value)
{
    qDebug("[%s] EVENT_CHANGE_DECK_AUDIO_MUTED", kDispatcher);
    if (!m_profileController || !m_knobInterface)
        return;
    // Payload positions used across these handlers: 1 channel, 14 muted, 15 volume, 16 monitor, 17
    // mix, 18 profile id.
    const QString profile = at(value, 18).toString();
    const int mix = at(value, 17).toInt();
    const bool muted = at(value, 14).toBool();
    // The mix mute lives in the profile only.
    runProfileTaskOnly(m_taskCommand.updateMixerDeckMuted(profile, mix, muted));
    // Both "part" and "knob" are filled with hubPart(mix); no channel takes part in a deck change.
    if (m_remoteCommandController)
        m_remoteCommandController->sendSubjectMessage(kMixerParams,
            notification(QStringLiteral("NotificationAudioMixerMuted"),
                { { QStringLiteral("part"), hubPart(mix) }, { QStringLiteral("knob"), hubPart(mix) },
                    { QStringLiteral("muted"), muted } }));
}

void MainController::onDeckVolume(QObject *, const QVariant &value)
{
    qDebug("[%s] EVENT_CHANGE_DECK_AUDIO_VOLUME", kDispatcher);
    if (!m_profileController || !m_knobInterface)
        return;
    const QString profile = at(value, 18).toString();
    const int mix = at(value, 17).toInt();
    const int volume = at(value, 15).toInt();
    // The deck volume reaches the profile through the profileTask signal with code 1 rather than a
    // direct run, so whatever is connected to that signal handles it; the console is not called.
    // The knob handlers below use codes 2 and 3 the same way.
    emit profileTask(this, 1, QVariantList { profile, mix, volume });
    if (m_remoteCommandController)
        m_remoteCommandController->sendSubjectMessage(kMixerParams,
            notification(QStringLiteral("NotificationAudioMixerVolumeChanged"),
                { { QStringLiteral("part"), hubPart(mix) }, { QStringLiteral("knob"), hubPart(mix) },
                    { QStringLiteral("vol"), volume } }));
}

void MainController::onKnobMuted(QObject *, const QVariant &value)
{
    qDebug("[%s] EVENT_CHANGE_KNOB_AUDIO_MUTED", kDispatcher);
    if (!m_profileController || !m_knobInterface)
        return;
    const QString profile = at(value, 18).toString();
    const int mix = at(value, 17).toInt();
    const int channel = at(value, 1).toInt();
    const bool muted = at(value, 14).toBool();
    // The console is set directly from mix and channel; the stored profile follows through the
    // signal.
    m_knobInterface->setMixerMute(mix, channel, muted);
    emit profileTask(this, 3, QVariantList { profile, mix, channel, muted });
    if (m_uiController)
        m_uiController->setupMixerBarMuted(mix, channel, muted);
    if (m_remoteCommandController) {
        // Subscribers first get a bare ping on the mute subject, then the detailed notification on
        // the mixer-params subject with the channel's hub knob number.
        m_remoteCommandController->sendSubjectMessage(QStringLiteral("remote.subject.mixer.mute"), ping());
        qDebug() << "DEVICE_EVENT_KNOB_CLICKED" << 0 << knobHubNumber(channel) << (muted ? "true" : "false");
        m_remoteCommandController->sendSubjectMessage(kMixerParams,
            notification(QStringLiteral("NotificationAudioMixerMuted"),
                { { QStringLiteral("part"), hubPart(mix) }, { QStringLiteral("knob"), knobHubNumber(channel) },
                    { QStringLiteral("muted"), muted } }));
    }
}

void MainController::onKnobVolume(QObject *, const QVariant &value)
{
    const int channel = at(value, 1).toInt();
    qDebug("[%s] EVENT_CHANGE_KNOB_AUDIO_VOLUME_%d", kDispatcher, channel);
    if (!m_profileController || !m_knobInterface)
        return;
    const QString profile = at(value, 18).toString();
    const int mix = at(value, 17).toInt();
    const int volume = at(value, 15).toInt();
    m_knobInterface->setMixerVolume(mix, channel, volume);
    emit profileTask(this, 2, QVariantList { profile, mix, channel, volume });
    if (m_uiController) {
        // Both the dashboard and the bar show this knob's volume, so both get the same value.
        m_uiController->setupMixerDashboardVolume(mix, channel, volume);
        m_uiController->setupMixerBarVolume(mix, channel, volume);
    }
    if (m_remoteCommandController)
        m_remoteCommandController->sendSubjectMessage(kMixerParams,
            notification(QStringLiteral("NotificationAudioMixerVolumeChanged"),
                { { QStringLiteral("part"), hubPart(mix) }, { QStringLiteral("knob"), knobHubNumber(channel) },
                    { QStringLiteral("vol"), volume } }));
}

void MainController::onKnobMonitor(QObject *, const QVariant &value)
{
    // Logged before the guard, so the event shows in the log even when no device is present.
    qDebug("[%s] EVENT_CHANGE_KNOB_%d_MIC_MONITOR_%d", kDispatcher, at(value, 1).toInt(), at(value, 16).toInt());
    if (!m_profileController || !m_knobInterface)
        return;
    const int mix = at(value, 17).toInt();
    const int channel = at(value, 1).toInt();
    const bool monitor = at(value, 16).toBool();
    // The unsigned cast turns negatives into huge values, so only mix 0 or 1 passes. Example: mix
    // -1 becomes a large unsigned number and the event is dropped.
    if (unsigned(mix) > 1)
        return;
    if (m_uiController)
        m_knobInterface->enableMonitor(m_uiController->getMixerData(0), m_mixerOutput);
    // The flag is written to the loaded mixer profile m_mixerProfileId, not to a profile id from
    // the payload.
    runProfileTaskOnly(m_taskCommand.updateMixerKnobMonitor(m_mixerProfileId, mix, channel, monitor));
    if (m_remoteCommandController)
        m_remoteCommandController->sendSubjectMessage(QStringLiteral("remote.subject.monitor"), ping());
}

void MainController::onSyncKnobMuted(QObject *, const QVariant &value)
{
    // Only the stored profile and the mixer bar follow. The console and the hub are not touched,
    // so no knob interface is needed.
    if (!m_uiController || !m_profileController)
        return;
    const QString profile = at(value, 18).toString();
    const int mix = at(value, 17).toInt();
    const int channel = at(value, 1).toInt();
    // Position 15 is read as a number, and zero counts as muted: 0 gives muted true, 35 gives
    // false.
    const bool muted = at(value, 15).toInt() == 0;
    emit profileTask(this, 3, QVariantList { profile, mix, channel, muted });
    m_uiController->setupMixerBarMuted(mix, channel, muted);
}

void MainController::onMixerModeAndDeck(QObject *, const QVariant &value)
{
    qDebug("[%s] EVENT_CHANCE_AUDIO_MIXER_MODE_%d_AND_NUMBER_%d", kDispatcher, at(value, 22).toInt(),
        at(value, 19).toInt());
    // Without a console the flag stays, so the next run still takes the loaded values.
    if (!m_knobInterface)
        return;
    // apply defaults to true, so a run forced by m_applyMixerAfterProfileChange always pushes the
    // held mixer values to the console.
    bool apply = true;
    // While the flag is set, the profile id, mode and output already held in the members win over
    // the payload. Otherwise they come from positions 18, 22 and 19, and the apply choice from
    // position 23.
    if (!m_applyMixerAfterProfileChange) {
        m_mixerProfileId = at(value, 18).toString();
        m_mixerMode = at(value, 22).toInt();
        m_mixerOutput = at(value, 19).toInt();
        apply = at(value, 23).toBool();
    }
    // Mode and output are stored in the profile before the console is switched.
    runProfileTaskOnly(m_taskCommand.updateMixerProfileMode(m_mixerProfileId, m_mixerMode));
    runProfileTaskOnly(m_taskCommand.updateMixerProfileOutput(m_mixerProfileId, m_mixerOutput));
    m_knobInterface->setMixerMode(m_mixerMode, m_mixerOutput);
    // Falls back to a default-constructed node when no view exists, so the console calls below
    // always get a node.
    const auto node = [this](int mix) {
        return m_uiController ? m_uiController->getMixerData(mix) : AudioMixer::PluginAudioMixerNode();
    };
    // Any mode other than 0 uses both mixes: the monitor follows mix 0, and volume and mute are
    // pushed for mixes 0 and 1. Mode 0 with apply uses only the chosen output's node; for example,
    // output 1 gives node(1). Without apply only the monitor is set, from mix 0, with 1 passed
    // when deck 1 is selected.
    if (apply && m_mixerMode != 0) {
        const AudioMixer::PluginAudioMixerNode first = node(0);
        m_knobInterface->enableMonitor(first);
        m_knobInterface->setMixerVolumeAndMute(first);
        m_knobInterface->setMixerVolumeAndMute(node(1));
    } else if (apply) {
        const AudioMixer::PluginAudioMixerNode selected = node(m_mixerOutput);
        m_knobInterface->enableMonitor(selected);
        m_knobInterface->setMixerVolumeAndMute(selected);
    } else if (m_mixerOutput == 1) {
        m_knobInterface->enableMonitor(node(0), 1);
    } else {
        m_knobInterface->enableMonitor(node(0));
    }
    // After any branch the speaker source follows the chosen output.
    m_knobInterface->setSpeakerSource(KnobButton::MIXER(m_mixerOutput));
    // Mode 0 is labelled basic and every other mode advanced, both in the log and in the analytics
    // record.
    const QString label = m_mixerMode == 0 ? QStringLiteral("Audio Mode - Basic") : QStringLiteral("advanced");
    qDebug().noquote() << "[EVENT_CHANGE_AUDIO_MIXER_MODE_AND_DECK] We choose" << label;
    DelegateGoogleAnalytics::getInstance()->updateTrackingData(
        QStringLiteral("Audio Mixer"), QStringLiteral("Audio Track"), label, 0);
    if (m_remoteCommandController) {
        // Three bare pings go out, one on each subject, before the detailed content.
        for (const char *subject :
            { "remote.subject.headphone.output", "remote.subject.monitor", "remote.subject.mixer.mute" })
            m_remoteCommandController->sendSubjectMessage(QString::fromLatin1(subject), ping());
        QJsonObject reply;
        // The full profile content is read back. On success it goes to the hub with the selected
        // deck added, and with the mode added only when settings exist.
        runProfileTask(m_taskCommand.queryMixerProfileContent(m_mixerProfileId), reply);
        if (reply.contains(QStringLiteral("success"))) {
            QJsonObject params = reply.value(QStringLiteral("success")).toObject();
            if (m_settingController)
                params.insert(QStringLiteral("mode"), m_mixerMode);
            params.insert(QStringLiteral("deck_selected"), m_mixerOutput);
            m_remoteCommandController->setMixerParams(params, false);
            qDebug().noquote() << "Update the mixer parameters" << QJsonDocument(params).toJson(QJsonDocument::Compact);
        }
        // The mode-change notification goes out even when the content query failed.
        m_remoteCommandController->sendSubjectMessage(kMixerParams,
            notification(
                QStringLiteral("NotificationAudioMixerModeChanged"), { { QStringLiteral("mode"), m_mixerMode } }));
    }
    // Cleared only after a full run, so later events again read their values from the payload.
    m_applyMixerAfterProfileChange = false;
}

void MainController::onMicType(QObject *, const QVariant &value)
{
    const int type = value.toInt();
    qDebug("[%s] EVENT_CHANCE_MIC_XLR_%d", kDispatcher, type);
    if (!m_settingController || !m_deviceInterface)
        return;
    // The setting is stored before the device changes; the int is cast straight to
    // AudioMixer::MicType.
    m_settingController->setMicType(type);
    m_deviceInterface->setMicType(AudioMixer::MicType(type));
}

void MainController::onMicGain(QObject *, const QVariant &value)
{
    const int gain = value.toInt();
    qDebug("[%s] EVENT_CHANCE_MIC_GAIN%d", kDispatcher, gain);
    if (!m_settingController || !m_deviceInterface)
        return;
    // The gain is stored as given and passed unchanged to setPGAGain; no range check happens here.
    m_settingController->setMicGain(gain);
    m_deviceInterface->setPGAGain(gain);
}
