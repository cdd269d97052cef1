// The commands the command hub forwards to MainController: mixer mutes, headphone output and
// monitor, profile switches, function-key lights, surround lights, tokens and the OBS Studio
// connection. Five of them are queries answered on the socket they came from.
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/KdButton.h"
#include "device/KdButtonInterface.h"
#include "device/KdKnobInterface.h"
#include "device/KdLedInterface.h"
#include "device/KdLedsGroupSetting.h"
#include "device/KnobButton.h"
#include "hub/RemoteCommandController.h"
#include "profiles/KdProfileController.h"
#include "settings/CommonSettingController.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>

namespace {

// Body of a bare notice, with only a task field, sent on a subject without details.
QJsonObject bareNotification()
{
    return { { QStringLiteral("task"), QStringLiteral("remote.command.subject.message") } };
}

// Sends the reply as compact JSON text on the socket the request came from; a null socket gets
// nothing.
void answer(QWebSocket *socket, const QJsonObject &reply)
{
    if (socket)
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
}

// Error text placed in replies when the needed controller or device is missing.
const QString kNoDevice = QStringLiteral("No device");

} // namespace

void MainController::remoteEventReceived(QWebSocket *connection, const QJsonObject &request)
{
    const QString task = request.value(QStringLiteral("task")).toString();
    // Every reply begins by echoing the request's task. Tasks that match no branch get no answer
    // and change nothing.
    QJsonObject reply { { QStringLiteral("task"), task } };

    if (task == QLatin1String("remote.command.query.mixer.mute")) {
        if (!m_profileController) {
            reply.insert(QStringLiteral("error"), kNoDevice);
        } else {
            QJsonObject content;
            // Reads the loaded mixer profile and turns it into one entry per mix, with its deck
            // and, for each channel, type, category and muted flag, followed by the current mode.
            // Example:
            // {"success":[{"mixer":0,"channels":[{"category":0,"muted":false,…}]}],"mode":0}.
            runProfileTask(m_taskCommand.queryMixerProfileContent(m_mixerProfileId), content);
            QJsonArray mixes;
            for (const AudioMixer::PluginAudioMixerNode &node : m_parserCommand.parserMixerProfileContent(content)) {
                QJsonArray channels;
                for (const AudioMixer::PluginAudioMixerSub &channel : node.knobs)
                    channels.append(QJsonObject { { QStringLiteral("type"), channel.type },
                        { QStringLiteral("category"), channel.category }, { QStringLiteral("muted"), channel.muted } });
                mixes.append(
                    QJsonObject { { QStringLiteral("mixer"), node.deck }, { QStringLiteral("channels"), channels } });
            }
            reply.insert(QStringLiteral("success"), mixes);
            reply.insert(QStringLiteral("mode"), m_mixerMode);
        }
        answer(connection, reply);
    } else if (task == QLatin1String("remote.command.update.mixer.mute")) {
        updateMixerMutesFromHub(request);
    } else if (task == QLatin1String("remote.command.query.headphone.output")) {
        if (!m_knobInterface) {
            reply.insert(QStringLiteral("error"), kNoDevice);
        } else {
            reply.insert(QStringLiteral("success"), m_mixerOutput);
            reply.insert(QStringLiteral("mode"), m_mixerMode);
        }
        answer(connection, reply);
    } else if (task == QLatin1String("remote.command.update.headphone.output")) {
        // A missing "on" reads as false.
        const bool on = request.value(QStringLiteral("on")).toBool();
        if (m_knobInterface) {
            // In mode 0 the speaker source becomes 1 when on and 0 when off. The monitor flag of
            // channel 0 in mix 0 is stored, and the view's mic monitor is updated. In other modes
            // only the view's deck changes.
            if (m_mixerMode == 0) {
                m_knobInterface->setSpeakerSource(KnobButton::MIXER(on ? 1 : 0));
                runProfileTaskOnly(m_taskCommand.updateMixerKnobMonitor(m_mixerProfileId, 0, 0, on));
                if (m_uiController)
                    m_uiController->updateMicMonitor(on);
            } else if (m_uiController) {
                m_uiController->updateMixerDeck(on ? 1 : 0);
            }
        }
        // Subscribers are told in every case, even without a console.
        if (m_remoteCommandController)
            m_remoteCommandController->sendSubjectMessage(
                QStringLiteral("remote.subject.headphone.output"), bareNotification());
    } else if (task == QLatin1String("remote.command.query.monitor")) {
        if (!m_knobInterface || !m_uiController) {
            reply.insert(QStringLiteral("error"), kNoDevice);
        } else {
            bool monitor = false;
            // Reports the monitor flag of the first channel with category 0 in mix 0; if no
            // channel has category 0, the answer is false.
            for (const AudioMixer::PluginAudioMixerSub &channel : m_uiController->getMixerData(0).knobs) {
                if (channel.category == 0) {
                    monitor = channel.monitor;
                    break;
                }
            }
            reply.insert(QStringLiteral("success"), monitor);
        }
        answer(connection, reply);
    } else if (task == QLatin1String("remote.command.update.monitor")) {
        if (m_uiController)
            m_uiController->updateMicMonitor(request.value(QStringLiteral("on")).toBool());
    } else if (task == QLatin1String("remote.command.query.hotkey.profile")
        || task == QLatin1String("remote.command.query.mixer.profile")) {
        // Both profile lists take the same path. Without a profile controller the reply carries
        // only the task, with no error field.
        if (m_profileController) {
            QJsonObject list;
            runProfileTask(task == QLatin1String("remote.command.query.hotkey.profile")
                    ? m_taskCommand.queryWidgetsProfiles()
                    : m_taskCommand.queryMixerProfiles(),
                list);
            // A reply without a success array yields an empty array.
            reply.insert(QStringLiteral("success"), list.value(QStringLiteral("success")).toArray());
        }
        answer(connection, reply);
    } else if (task == QLatin1String("remote.command.update.hotkey.profile")) {
        // Profile switches go through the view rather than straight to the profile store.
        if (m_uiController)
            m_uiController->updateWidgetProfile(request.value(QStringLiteral("profileId")).toString());
    } else if (task == QLatin1String("remote.command.update.mixer.profile")) {
        if (m_uiController)
            m_uiController->updateMixerProfile(request.value(QStringLiteral("profileId")).toString());
    } else if (task == QLatin1String("remote.command.update.setting.loginpage")) {
        // Opens the app settings through the normal event path, with 0 as the value.
        eventReceived(this, EVENT_OPEN_APP_SETTING, QVariant(0));
    } else if (task == QLatin1String("remote.command.update.CDN.access.token")) {
        sendCdnAccessToken();
    } else if (task == QLatin1String("remote.command.update.refresh.cdn.account.token")) {
        doRefreshCdnAccountToken(request.value(QStringLiteral("accounts_id")).toString());
    } else if (task == QLatin1String("remote.command.update.function.key.led.level")) {
        // The hub's level is used as the brightness.
        updateFunctionKeyFromHub(
            request.value(QStringLiteral("sender")).toString(), request.value(QStringLiteral("level")).toInt(), false);
    } else if (task == QLatin1String("remote.command.update.function.key.led.App.Control")) {
        updateAppLightsFromHub(request.value(QStringLiteral("appName")).toString(),
            request.value(QStringLiteral("functionName")).toString(), request.value(QStringLiteral("status")).toBool());
    } else if (task == QLatin1String("remote.command.update.function.key.Image.Color")) {
        // Re-renders the key image while keeping the button's current brightness.
        updateFunctionKeyFromHub(request.value(QStringLiteral("sender")).toString(), 0, true);
    } else if (task == QLatin1String("LaunchSettingPage")) {
        const int page = request.value(QStringLiteral("params")).toObject().value(QStringLiteral("page")).toInt();
        qDebug() << "[KdRemoteCommands::kLaunchSettingPage] Launch Setting Page" << page;
        // Maps the hub's page number to the window's setting request; unmapped pages such as 2 are
        // ignored. Example: page 1 opens request 4.
        static const QMap<int, int> kRequestOfPage { { 0, 5 }, { 1, 4 }, { 3, 6 }, { 4, 7 }, { 5, 2 } };
        if (m_uiController && kRequestOfPage.contains(page))
            m_uiController->openAppSetting(kRequestOfPage.value(page));
    } else if (task == QLatin1String("RequestMixerParams")) {
        // The query is built by hand for the loaded mixer profile.
        const QJsonObject query { { QStringLiteral("task"),
                                      QStringLiteral("profile.controller.task.query.mixer.profile.content") },
            { QStringLiteral("param"), QJsonObject { { QStringLiteral("id"), m_mixerProfileId } } } };
        QJsonObject content;
        runProfileTask(query, content);
        qDebug().noquote() << "REQUEST MIXER PARAMS" << QJsonDocument(content).toJson(QJsonDocument::Compact)
                           << m_mixerProfileId;
        // Nothing is answered on the socket. On success the params go to the hub through
        // setMixerParams with true; without a hub they are dropped.
        if (content.contains(QStringLiteral("success")) && m_remoteCommandController) {
            QJsonObject params = content.value(QStringLiteral("success")).toObject();
            if (m_settingController)
                params.insert(QStringLiteral("mode"), m_mixerMode);
            params.insert(QStringLiteral("deck_selected"), m_mixerOutput);
            m_remoteCommandController->setMixerParams(params, true);
        }
    } else if (task == QLatin1String("remote.command.request.obs.websockets.info")) {
        sendStoredObsWebSocketsInfo();
    }
}

// Applies mute changes in order: profile, mixer bar and hub for each channel, then the console,
// then a full reload of the profile content.
void MainController::updateMixerMutesFromHub(const QJsonObject &request)
{
    // One muted state applies to every marked channel in the command.
    const bool muted = request.value(QStringLiteral("muted")).toBool();
    // The mode is captured before the loop, so a mode 0 command stops after its mix 0 entry.
    const int startMode = m_mixerMode;
    for (const QJsonValue &entryValue : request.value(QStringLiteral("mixers")).toArray()) {
        const QJsonObject entry = entryValue.toObject();
        const int mix = entry.value(QStringLiteral("mixer")).toInt();
        for (const QJsonValue &channelValue : entry.value(QStringLiteral("channels")).toArray()) {
            const QJsonObject channel = channelValue.toObject();
            // Only the channels marked in the command change; they take the command's state.
            if (!channel.value(QStringLiteral("muted")).toBool())
                continue;
            const int category = channel.value(QStringLiteral("category")).toInt();
            // Without a view the per-channel hub messages are skipped too, not only the bar
            // update.
            if (m_profileController)
                runProfileTaskOnly(m_taskCommand.updateMixerKnobMuted(m_mixerProfileId, mix, category, muted));
            if (!m_uiController)
                continue;
            m_uiController->setupMixerBarMuted(mix, category, muted);
            if (!m_remoteCommandController)
                continue;
            m_remoteCommandController->sendSubjectMessage(
                QStringLiteral("remote.subject.mixer.mute"), bareNotification());
            // Only the six channels have a knob on the hub's side.
            if (category < 0 || category > 5)
                continue;
            // The hub's knob number comes from knobHubNumber(category), both in the log and in the
            // notification.
            qDebug() << "DEVICE_EVENT_KNOB_CLICKED" << 0 << knobHubNumber(category) << (muted ? "true" : "false");
            // part is 0 in mode 0; otherwise it is 1 for mix 0 and 2 for any other mix. Example:
            // mode 1 with mix 1 gives part 2.
            m_remoteCommandController->sendSubjectMessage(QStringLiteral("remote.subject.audio.mixer.params"),
                { { QStringLiteral("method"), QStringLiteral("NotificationAudioMixerMuted") },
                    { QStringLiteral("params"),
                        QJsonObject { { QStringLiteral("part"), m_mixerMode == 0 ? 0 : (mix == 0 ? 1 : 2) },
                            { QStringLiteral("knob"), knobHubNumber(category) },
                            { QStringLiteral("muted"), muted } } } });
        }
        // In mode 0 only the entries up to and including the first mix 0 entry are handled.
        // Example: mode 0 with mixers [{mixer 0},{mixer 1}] changes only mixer 0.
        if (mix == 0 && startMode == 0)
            break;
    }
    // The console takes its mute state from the view's nodes: only the selected output's node in
    // mode 0, both nodes in other modes.
    if (m_knobInterface && m_uiController) {
        if (m_mixerMode == 0) {
            m_knobInterface->setMixerMute(m_uiController->getMixerData(m_mixerOutput));
        } else {
            m_knobInterface->setMixerMute(m_uiController->getMixerData(0));
            m_knobInterface->setMixerMute(m_uiController->getMixerData(1));
        }
    }
    if (m_uiController && m_profileController) {
        QJsonObject content;
        // Reloads the profile, keeps the parsed nodes in m_mixerNodes and hands them to the view,
        // so the view matches the store after the per-channel writes.
        runProfileTask(m_taskCommand.queryMixerProfileContent(m_mixerProfileId), content);
        m_mixerNodes = m_parserCommand.parserMixerProfileContent(content);
        m_uiController->setupMixerProfileContent(m_mixerNodes);
    }
    // A final notice goes out after all changes.
    if (m_remoteCommandController)
        m_remoteCommandController->sendSubjectMessage(QStringLiteral("remote.subject.mixer.mute"), bareNotification());
}

void MainController::updateFunctionKeyFromHub(const QString &sender, int level, bool keepBrightness)
{
    if (!m_uiController)
        return;
    const int key = m_uiController->getFunctionKeyPosWithId(sender);
    // Only positions 0 to 3 are function keys; any other position ends the call.
    if (key < 0 || key > 3)
        return;
    KdButton *button = m_buttonInterface ? m_buttonInterface->findButton(key) : nullptr;
    int brightness = level;
    // With keepBrightness the button's own brightness stays, or 100 when no button is found;
    // otherwise the hub's level is used.
    if (keepBrightness)
        brightness = button ? button->getBrightness() : 100;
    QImage image;
    // The view renders the key into the local QImage; a null image leaves the button's icon as it
    // was.
    m_uiController->setupFunctionKeyRender(key, image);
    if (button && !image.isNull())
        button->setPluginIcon(image);
    // The brightness goes through the normal event path, keyed by key position rather than by the
    // sender string.
    eventReceived(this, EVENT_FUNCTION_KEY_BRIGHTNESS,
        QVariantMap { { QStringLiteral("sender"), key }, { QStringLiteral("brightness"), brightness } });
}

void MainController::updateAppLightsFromHub(const QString &app, const QString &function, bool status)
{
    if (!m_ledInterface)
        return;
    // Only RECORD and STREAM are handled; any other function name changes nothing.
    QStringList *list = nullptr;
    if (function == QLatin1String("RECORD"))
        list = &recordingApps;
    else if (function == QLatin1String("STREAM"))
        list = &streamingApps;
    if (!list)
        return;
    // A start appends, so an app started twice is listed twice, and a stop removes only one entry.
    if (status)
        list->append(app);
    else
        list->removeOne(app);
    runInteractiveLed();
}

void MainController::runInteractiveLed()
{
    if (!m_ledInterface || !m_settingController)
        return;
    CommonSettingController::LED_SETTING_ID id = CommonSettingController::LED_ID_AURA;
    // Priority: when both lists have apps, getStreamFirst decides; when one has apps, that one
    // wins; when both are empty, the aura setting is used.
    if (!recordingApps.isEmpty() && !streamingApps.isEmpty())
        id = m_settingController->getStreamFirst() ? CommonSettingController::LED_ID_STREAM
                                                   : CommonSettingController::LED_ID_RECORD;
    else if (!recordingApps.isEmpty())
        id = CommonSettingController::LED_ID_RECORD;
    else if (!streamingApps.isEmpty())
        id = CommonSettingController::LED_ID_STREAM;
    // Starts from a default surround setting; stored text, when present, is parsed into it.
    LedSetting setting(LedSetting::SECTION_SURROUND);
    const QString text = m_settingController->getLedSetting(id);
    if (!text.isNull())
        setting.fromString(text);
    // The chosen surround setting is sent to the LEDs as a group, with false as the second
    // argument.
    m_ledInterface->setLeds(KdLedsGroupSetting(setting), false);
}
