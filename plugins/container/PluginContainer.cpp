/*
 * Bridges the host and a button whose code is a web page. init builds the button's state from the
 * plug-in description and any saved settings, hands both pages their data, and wires the settings
 * page's edits back in. Host requests are looked up by type (version 1) or by method (later
 * versions) in tables built by initEventHandlers, and many are forwarded to the pages through
 * eventPassThrough. Every change is saved by emitting the whole settings object through eventSent.
 * The hub client drives the key and surround lights and answers through onHubResponse.
 */
#include "plugins/container/PluginContainer.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "device/KdStrings.h"
#include "pluginhost/PluginV2Controller.h"
#include "plugins/container/WidgetContainerIcon.h"
#include "plugins/container/WidgetContainerProperty.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTimer>

namespace {
Q_LOGGING_CATEGORY(lcWebApp, "orvel.plugins.webapp")

const QString kType = QStringLiteral("type");
const QString kEvent = QStringLiteral("event");
const QString kTarget = QStringLiteral("target");
const QString kPayload = QStringLiteral("payload");
const QString kParams = QStringLiteral("params");
const QString kCategoryKey = QStringLiteral("Category");
const QString kDidReceiveSettings = QStringLiteral("qrv.kd.plugin.event.did.receive.settings");
constexpr int kColourDelayMs = 100;
} // namespace

// The key face has no parent here, and the destructor disposes of it and of the settings page. The
// clock defaults to the current UTC time and can be replaced through setClock.
PluginContainer::PluginContainer(QObject *parent)
    : KDPlugin(parent)
    , keyFace(new WidgetContainerIcon())
    , settingsPage(new WidgetContainerProperty(QString()))
    , analytics(DelegateGoogleAnalytics::getInstance())
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

// Both widgets are held through guarded pointers, so one already destroyed elsewhere is skipped:
// the test covers deleteLater, and deleting a null data() does nothing.
PluginContainer::~PluginContainer()
{
    if (keyFace)
        keyFace->deleteLater();
    delete settingsPage.data();
}

// Reads the plug-in description and the saved settings out of the host's data, then leaves the
// rest to init(id). The States array becomes the default picture per state id, e.g.
// [{Id:0,Image:a},{Id:1,Image:b}] gives {0:a,1:b}; an empty array leaves earlier defaults
// untouched.
bool PluginContainer::init(const QString &id, const QJsonObject &initData)
{
    const QJsonObject info = initData.value(KdPluginHost::kPluginInfo).toObject();
    if (!info.isEmpty()) {
        pluginInfo = info;
        const QJsonArray states = info.value(QStringLiteral("States")).toArray();
        if (!states.isEmpty()) {
            defaultAssets.clear();
            for (const QJsonValue &value : states) {
                const QJsonObject state = value.toObject();
                defaultAssets.insert(state.value(QStringLiteral("Id")).toInt(), state.value(QStringLiteral("Image")).toString());
            }
        }
    }
    const QJsonObject payload = initData.value(KdPluginHost::kPayload).toObject();
    if (!payload.isEmpty()) {
        storedSettings = payload;
        // The web page's own settings sit one level deeper, under the same payload key.
        if (payload.contains(kPayload))
            webAppSettings = payload.value(kPayload).toObject();
    }
    // Host data without any payload key marks a newly placed button, which is reported as created.
    if (!initData.contains(KdPluginHost::kPayload))
        report(QStringLiteral("CreateWidget"), QString(KdAnalytics::kActionPluginWebApp),
            pluginInfo.value(kCategoryKey).toString(), 0);
    return init(id);
}

// Fails without a plug-in description, since the page paths, size and default pictures all come
// from it.
bool PluginContainer::init(const QString &id)
{
    m_id = id;
    if (pluginInfo.isEmpty()) {
        // No web plug-in answers to the button's category (the plug-ins folder is missing or damaged).
        qCCritical(lcWebApp) << "[PluginContainer] no web plug-in information for" << id;
        return false;
    }
    settingsPage->setPluginId(id);

    // No saved settings: start from the defaults with one copy of the plug-in title per state,
    // then save at once so the host holds a complete settings object.
    if (storedSettings.isEmpty()) {
        currentAssets = defaultAssets;
        lastState = 0;
        const QString title = pluginInfo.value(QStringLiteral("Title")).toString();
        titleList.clear();
        for (int i = 0; i < currentAssets.size(); ++i)
            titleList.append(title);
        language = QStringLiteral("en_US");
        auraEnable = true;
        onSetSettings();
    } else {
        // Each saved field replaces the current value only when present; a missing key leaves what
        // the member already held.
        if (storedSettings.value(QStringLiteral("title")).isArray()) {
            titleList.clear();
            for (const QJsonValue &title : storedSettings.value(QStringLiteral("title")).toArray())
                titleList.append(title.toString());
        }
        if (storedSettings.contains(QStringLiteral("last_state")))
            lastState = storedSettings.value(QStringLiteral("last_state")).toInt();
        if (storedSettings.contains(QStringLiteral("language")))
            language = storedSettings.value(QStringLiteral("language")).toString();
        if (storedSettings.contains(QStringLiteral("aura_enable")))
            auraEnable = storedSettings.value(QStringLiteral("aura_enable")).toBool();
        if (storedSettings.contains(QStringLiteral("states"))) {
            currentAssets.clear();
            for (const QJsonValue &value : storedSettings.value(QStringLiteral("states")).toArray()) {
                const QJsonObject state = value.toObject();
                const int stateId = state.value(QStringLiteral("Id")).toInt();
                QString image = state.value(QStringLiteral("Image")).toString();
                // A saved picture no longer on disk falls back to the default for the same state
                // id; with no such default the missing path is kept and logged.
                if (!QFileInfo::exists(image)) {
                    if (defaultAssets.contains(stateId))
                        image = defaultAssets.value(stateId);
                    else
                        qCCritical(lcWebApp) << "The id is not contained in default assets" << stateId;
                }
                currentAssets.insert(stateId, image);
            }
        }
    }

    category = pluginInfo.value(kCategoryKey).toString();
    using namespace KdPluginCategory;
    // Only record and stream offer the surround-light switch, the same two categories setStates
    // lights.
    settingsPage->setAuraVisible(category == kSlobsWebappRecord || category == kSlobsWebappStream);

    // Both pages get the same description, carrying this button's id and the local server's port
    // alongside the plug-in's paths and size.
    const QJsonObject pageInfo {
        { QStringLiteral("UUID"), m_id },
        { QStringLiteral("CodePath"), pluginInfo.value(QStringLiteral("CodePath")).toString() },
        { QStringLiteral("PropertyInspectorPath"), pluginInfo.value(QStringLiteral("PropertyInspectorPath")).toString() },
        { QStringLiteral("Width"), pluginInfo.value(QStringLiteral("Width")).toInt() },
        { QStringLiteral("Height"), pluginInfo.value(QStringLiteral("Height")).toInt() },
        { QStringLiteral("Port"), int(PluginV2Controller::servingPort()) },
        { QStringLiteral("Title"), pluginInfo.value(QStringLiteral("Title")).toString() },
        { QStringLiteral("States"), pluginInfo.value(QStringLiteral("States")).toArray() },
        { QStringLiteral("Type"), pluginInfo.value(QStringLiteral("Type")).toString() },
    };
    settingsPage->setPropertyInfo(pageInfo);
    keyFace->setPluginInfo(pageInfo);
    keyFace->setTitleList(titleList);
    settingsPage->setTitleList(titleList);

    // The face shows the last saved state; a state with no asset gets an empty path.
    keyFace->setCurrentAssetId(lastState);
    keyFace->setIcon(currentAssets.value(lastState));
    colourLater();
    settingsPage->setIconAssets(currentAssets);
    settingsPage->setAuraEnable(auraEnable);

    // A toggle is saved and echoed back to the page; usage is reported only for the two categories
    // that show the switch.
    connect(settingsPage, &WidgetContainerProperty::auraChanged, this, [this](const bool &checked) {
        auraEnable = checked;
        settingsPage->setAuraEnable(auraEnable);
        onSetSettings();
        using namespace KdPluginCategory;
        if (category == kSlobsWebappRecord || category == kSlobsWebappStream)
            report(QStringLiteral("SettingSurroundingLight"), category,
                auraEnable ? QStringLiteral("On") : QStringLiteral("Off"), 0);
    });
    connect(settingsPage, &WidgetContainerProperty::titleChanged, this, [this](int index, const QString &title) {
        // Indexes outside the list are dropped, so the list keeps the length it got in init.
        if (index < 0 || index >= titleList.size())
            return;
        titleList[index] = title;
        keyFace->setTitleList(titleList);
        onSetSettings();
    });
    connect(settingsPage, &WidgetContainerProperty::onSetLedInfo, this, [this] { hubClient.openSettingLoginPage(); });
    connect(settingsPage, &WidgetContainerProperty::iconChanged, this, [this](int stateId, const QString &path) {
        // Only known state ids are accepted, and the face changes only when the edited state is
        // showing. The report label is the suffix in capitals, e.g. off.png on state 0 reports the
        // category plus .Off with PNG.
        if (!currentAssets.contains(stateId))
            return;
        currentAssets.insert(stateId, path);
        settingsPage->setIconAssets(currentAssets);
        if (stateId == lastState) {
            keyFace->setIcon(path);
            colourLater();
        }
        onSetSettings();
        if (stateId == 0 || stateId == 1)
            report(QStringLiteral("ChangeWidgetPicture"),
                pluginInfo.value(kCategoryKey).toString() + (stateId == 0 ? QStringLiteral(".Off") : QStringLiteral(".On")),
                QFileInfo(path).suffix().toUpper(), 0);
    });
    connect(settingsPage, &WidgetContainerProperty::onShowSettingPage, this, [this] { hubClient.launchSettingPage(); });

    initEventHandlers();

    // UniqueConnection keeps a repeated init from handling each hub answer twice.
    connect(&hubClient, &DelegateSLOBS::response, this, &PluginContainer::onHubResponse, Qt::UniqueConnection);
    hubClient.init();
    // The web-app switch follows the hub client's answer here and again in onHubResponse after
    // registration or a token update.
    settingsPage->setWebAppEnabled(hubClient.next());
    return true;
}

QJsonObject PluginContainer::settingsObject() const
{
    // States come out in ascending id order because the assets are a map.
    QJsonArray states;
    for (auto it = currentAssets.cbegin(); it != currentAssets.cend(); ++it)
        states.append(QJsonObject { { QStringLiteral("Id"), it.key() }, { QStringLiteral("Image"), it.value() } });
    return QJsonObject {
        { kPayload, webAppSettings },
        { QStringLiteral("title"), QJsonArray::fromStringList(titleList) },
        { QStringLiteral("last_state"), lastState },
        { QStringLiteral("language"), language },
        { QStringLiteral("states"), states },
        { QStringLiteral("aura_enable"), auraEnable },
    };
}

// Saving is left to the host: the whole settings object goes out as a set-settings event addressed
// to this button's id.
void PluginContainer::onSetSettings()
{
    emit eventSent(QJsonObject { { kTarget, m_id },
        { kEvent, QJsonObject { { kType, QStringLiteral("qrv.kd.plugin.event.set.settings") }, { kPayload, settingsObject() } } } });
}

void PluginContainer::passSettingsToPage()
{
    // Wraps the page's settings as payload.payload, the same nesting init reads them back from.
    emit eventPassThrough(QJsonObject { { kTarget, m_id },
        { kEvent, QJsonObject { { kType, kDidReceiveSettings }, { kPayload, QJsonObject { { kPayload, webAppSettings } } } } } });
}

void PluginContainer::initEventHandlers()
{
    // Cleared first so a repeated build starts from empty tables.
    eventHandlers.clear();
    methodHandlers.clear();
    const auto passOn = [this](const QJsonObject &event) { emit eventPassThrough(event); };
    eventHandlers.insert(QStringLiteral("qrv.kd.plugin.event.key.up"), passOn);
    eventHandlers.insert(QStringLiteral("qrv.kd.plugin.event.key.down"), passOn);
    eventHandlers.insert(kDidReceiveSettings, [this](const QJsonObject &) { passSettingsToPage(); });
    // Marks which category was triggered; setStates reports the matching state change only after
    // such a mark, then clears it.
    eventHandlers.insert(QStringLiteral("qrv.kd.plugin.event.app.triggered"), [this](const QJsonObject &event) {
        emit eventPassThrough(event);
        const QString c = pluginInfo.value(kCategoryKey).toString();
        report(QStringLiteral("ExecuteWidget"), QString(KdAnalytics::kActionPluginWebApp), c, 0);
        using namespace KdPluginCategory;
        if (c == kSlobsWebappRecord)
            recordTriggered = true;
        else if (c == kSlobsWebappStream)
            streamTriggered = true;
        else if (c == kSlobsWebappSource)
            sourceTriggered = true;
        else if (c == kSlobsWebappMute)
            muteTriggered = true;
    });
    eventHandlers.insert(QStringLiteral("qrv.set.language"), passOn);

    methodHandlers.insert(QStringLiteral("plugin.set.style"), [this](const QJsonObject &request) {
        keyFace->setStyle(request.value(kParams).toObject());
        colourLater();
    });
    methodHandlers.insert(QStringLiteral("plugin.set.states"), [this](const QJsonObject &request) { setStates(request); });
    // Replaces the page's settings with params.payload.payload and saves at once.
    methodHandlers.insert(QStringLiteral("plugin.set.settings"), [this](const QJsonObject &request) {
        webAppSettings = request.value(kParams).toObject().value(kPayload).toObject();
        onSetSettings();
    });
    methodHandlers.insert(QStringLiteral("plugin.get.settings"), [this](const QJsonObject &) { passSettingsToPage(); });
    // Accepted with a success reply and no action.
    methodHandlers.insert(QStringLiteral("plugin.get.slobs.param"), [](const QJsonObject &) {});
    methodHandlers.insert(QStringLiteral("plugin.notify.hosting.app.connection"), [this](const QJsonObject &request) {
        // A non-zero status lights the key fully, and zero or a missing status turns it off.
        const int status = request.value(kParams).toObject().value(kPayload).toObject().value(QStringLiteral("status")).toInt();
        hubClient.updateFunctionKeyLedLevel(m_id, status != 0 ? 100 : 0);
    });
}

void PluginContainer::eventReceived(const QJsonObject &event, QJsonObject &reply)
{
    // An unknown type gets an error entry and no success entry, while a found handler always gets
    // success.
    const QString type = event.value(kEvent).toObject().value(kType).toString();
    const auto handler = eventHandlers.constFind(type);
    if (handler == eventHandlers.constEnd()) {
        reply.insert(KdPluginHost::kError, QStringLiteral("Unsupported"));
        return;
    }
    (*handler)(event);
    reply.insert(KdPluginHost::kSuccess, true);
}

void PluginContainer::eventReceived(const QJsonObject &event, QJsonObject &reply, int version)
{
    // Versions 0 and 1 use the type table, and any later version is routed by method name.
    if (version <= 1) {
        eventReceived(event, reply);
        return;
    }
    const QString method = event.value(QStringLiteral("method")).toString();
    const auto handler = methodHandlers.constFind(method);
    if (handler == methodHandlers.constEnd()) {
        reply.insert(KdPluginHost::kError, QStringLiteral("Unsupported method"));
        return;
    }
    (*handler)(event);
    reply.insert(KdPluginHost::kSuccess, true);
}

void PluginContainer::setStates(const QJsonObject &request)
{
    // A missing state reads as 0. States other than 0 and 1 update the face and are saved, but
    // light nothing and report nothing.
    lastState = request.value(kParams).toObject().value(kPayload).toObject().value(QStringLiteral("state")).toInt();
    keyFace->setCurrentAssetId(lastState);
    keyFace->setIcon(currentAssets.value(lastState));
    colourLater();

    using namespace KdPluginCategory;
    const QString c = pluginInfo.value(kCategoryKey).toString();
    // The surround lights follow the state only while the switch is on, and only for record and
    // stream.
    const auto light = [this, &c](bool on) {
        if (!auraEnable)
            return;
        if (c == kSlobsWebappRecord)
            hubClient.updateFunctionKeyLedAppControl(m_id, QStringLiteral("SLOBS"), QStringLiteral("RECORD"), on);
        else if (c == kSlobsWebappStream)
            hubClient.updateFunctionKeyLedAppControl(m_id, QStringLiteral("SLOBS"), QStringLiteral("STREAM"), on);
    };
    if (lastState == 1) {
        light(true);
        // Timing starts on the first state 1 after a trigger; a repeated state 1 while running
        // keeps the first start time.
        if (c == kSlobsWebappRecord && recordTriggered && !recordRunning) {
            recordRunning = true;
            recordStart = m_clock();
        } else if (c == kSlobsWebappStream && streamTriggered && !streamRunning) {
            streamRunning = true;
            streamStart = m_clock();
        } else if (c == kSlobsWebappSource && sourceTriggered) {
            sourceTriggered = false;
            report(QStringLiteral("SetSourceState"), c, QStringLiteral("On"), 0);
        } else if (c == kSlobsWebappMute && muteTriggered) {
            muteTriggered = false;
            report(QStringLiteral("SetAudioState"), c, QStringLiteral("On"), 0);
        }
    } else if (lastState == 0) {
        light(false);
        // Whole seconds, never negative: a start of 10:00:00 and now 10:01:30 give 90, and a clock
        // set back gives 0.
        const auto seconds = [this](const QDateTime &start) { return uint(qMax<qint64>(0, start.secsTo(m_clock()))); };
        // The trigger mark is cleared on state 0 even if nothing was timed, so a later state 1
        // without a new trigger starts no timing.
        if (c == kSlobsWebappRecord && recordTriggered) {
            recordTriggered = false;
            if (recordStart.isValid() && recordRunning) {
                recordRunning = false;
                report(QStringLiteral("RecordTime"), c, QStringLiteral("RecordDuration"), seconds(recordStart));
            }
        } else if (c == kSlobsWebappStream && streamTriggered) {
            streamTriggered = false;
            if (streamStart.isValid() && streamRunning) {
                streamRunning = false;
                report(QStringLiteral("StreamTime"), c, QStringLiteral("StreamDuration"), seconds(streamStart));
            }
        } else if (c == kSlobsWebappSource && sourceTriggered) {
            sourceTriggered = false;
            report(QStringLiteral("SetSourceState"), c, QStringLiteral("Off"), 0);
        } else if (c == kSlobsWebappMute && muteTriggered) {
            muteTriggered = false;
            report(QStringLiteral("SetAudioState"), c, QStringLiteral("Off"), 0);
        }
    }
    onSetSettings();
}

void PluginContainer::onHubResponse(const QJsonObject &frame)
{
    // Only frames carrying a task are acted on, and unknown tasks have no effect.
    if (!frame.contains(QStringLiteral("task")))
        return;
    const QString task = frame.value(QStringLiteral("task")).toString();
    if (task == QLatin1String("remote.command.register.to.server")) {
        hubClient.subscribeSubjects(
            { QStringLiteral("remote.subject.functionkey.slot"), QStringLiteral("remote.subject.streamlabs.token") });
        // Read again now that the token's subject is ours: the first read may have come before
        // the keyring had answered, and a token told before this subscription missed us.
        settingsPage->setWebAppEnabled(hubClient.next());
        sendLightLevel();
    } else if (task == QLatin1String("remote.command.query.functionkey.slot")) {
        sendLightLevel();
    } else if (task == QLatin1String("remote.command.update.streamlabs.token")) {
        // An update without params leaves the old token and port.
        if (!frame.contains(kParams))
            return;
        const QJsonObject params = frame.value(kParams).toObject();
        const QString token = params.value(QStringLiteral("token")).toString();
        const int port = params.value(QStringLiteral("port")).toInt();
        hubClient.setToken(token);
        hubClient.setPort(port);
        settingsPage->setWebAppEnabled(hubClient.next());
        // The pages get the new token and port as an event of their own.
        emit eventPassThrough(QJsonObject { { kTarget, m_id },
            { kEvent, QJsonObject { { kType, QStringLiteral("qrv.set.slobs.param") }, { QStringLiteral("token"), token },
                          { QStringLiteral("port"), port } } } });
    }
}

void PluginContainer::sendLightLevel()
{
    // Full level for state 1, off for every other state.
    hubClient.updateFunctionKeyLedLevel(m_id, lastState == 1 ? 100 : 0);
}

void PluginContainer::updateFunctionKeyImageColor()
{
    hubClient.updateFunctionKeyImageColor(m_id);
}

void PluginContainer::colourLater()
{
    // Each call schedules its own run, so three quick calls recolour three times, each 100 ms
    // after its call. The timer is dropped if this object is destroyed first.
    QTimer::singleShot(kColourDelayMs, this, &PluginContainer::updateFunctionKeyImageColor);
}

void PluginContainer::report(const QString &category, const QString &action, const QString &label, uint value)
{
    // Without an analytics object, reports are dropped.
    if (analytics)
        analytics->updateTrackingData(category, action, label, value);
}

QWidget *PluginContainer::pluginWidget()
{
    // The guarded pointer turns null once the key face is destroyed.
    return keyFace;
}

QWidget *PluginContainer::propertyWidget()
{
    return settingsPage;
}
