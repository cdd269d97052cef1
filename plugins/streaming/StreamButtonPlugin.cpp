/*
 * Builds one streaming button out of two views made by the same factory, a key face and a settings
 * page, and keeps a record of each that it turns into the views' button-info objects. Host events
 * arrive through eventReceived and become press, release, lock and update calls on the views,
 * while stored settings come back as a did-receive-settings event and are written into both
 * records. Settings changes the views emit come back through GetPluginObsSetupData, which copies
 * the changed fields between the records and stores the face record's keys again. A single-shot
 * timer started in the constructor sends a creation report unless stored settings arrive first.
 */
#include "plugins/streaming/StreamButtonPlugin.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "device/KdStrings.h"
#include "plugins/base/ButtonPlugin.h"
#include "plugins/streaming/StreamButtonView.h"
#include "plugins/streaming/StreamFamilyPolicy.h"

#include <QDebug>
#include <QUuid>

namespace {
// Reply text for key-up and for the plug-in appear and disappear events of kinds that follow them.
const QString kDefaultSuccess = QStringLiteral("test to show key up success message");
} // namespace

// The kind and family are held as references, so both must outlive the plug-in. The analytics
// delegate is fetched only when the family has an analytics action; a null one leaves the views
// without it and stops the creation report.
StreamButtonPlugin::StreamButtonPlugin(
    const StreamButtonKind &kind, const StreamFamilyPolicy &family, const ViewFactory &makeView, QObject *parent)
    : KDPlugin(parent)
    , m_kind(kind)
    , m_family(family)
    , m_makeView(makeView)
    , m_analytics(family.analyticsAction.isEmpty() ? nullptr : DelegateGoogleAnalytics::getInstance())
{
    // The button pattern's creation-report delay (2000 ms; tests shorten it).
    m_createReportTimer.setObjectName(QStringLiteral("createReportTimer"));
    m_createReportTimer.setSingleShot(true);
    m_createReportTimer.setInterval(ButtonPlugin::createReportDelayMs());
    connect(&m_createReportTimer, &QTimer::timeout, this, &StreamButtonPlugin::GA_WriteCreateWidget);
    // Started here, so the countdown runs from construction, not from init; GA_WriteCreateWidget
    // still reports only if no stored payload stopped it.
    m_createReportTimer.start();
}

// The views are only scheduled for deletion, and the QPointer checks skip views already destroyed.
// With markFaceDeleted the face's controller is told first, so it stops answering before the
// deferred deletion runs.
StreamButtonPlugin::~StreamButtonPlugin()
{
    if (m_kind.markFaceDeleted && m_faceView)
        m_faceView->beDeleted();
    if (m_faceView)
        m_faceView->deleteLater();
    if (m_pageView)
        m_pageView->deleteLater();
}

bool StreamButtonPlugin::init(const QString &id)
{
    m_id = id;
    // Both views come from one factory; the page is given the face's controller below.
    m_faceView = m_makeView();
    m_pageView = m_makeView();

    // led is true only with a family state and the kind's own switch on in it, e.g. a recordSwitch
    // kind with switchRecord false gives false.
    const bool led = m_family.state
        && ((m_kind.recordSwitch && m_family.state->switchRecord)
            || (m_kind.streamSwitch && m_family.state->switchStream));
    m_faceRecord = StreamButtonRecord();
    m_faceRecord.AppName = m_kind.appName;
    m_faceRecord.SDKVersion = QStringLiteral("1.0");
    m_faceRecord.AppVersion = QStringLiteral("1.0.0.0");
    m_faceRecord.uuid = id;
    m_faceRecord.title = m_kind.defaultTitle;
    m_faceRecord.titleOff = m_kind.defaultTitleOff;
    m_faceRecord.type = m_kind.faceType;
    m_faceRecord.ImageOnFilename = m_kind.onImage;
    m_faceRecord.ImageOffFilename = m_kind.offImage;
    // Never left undefined: a new button stores the kind's switch as its default.
    m_faceRecord.LedUsing = (m_kind.recordSwitch || m_kind.streamSwitch) ? led : false;
    // The page record copies the face's defaults, then gets its own uuid, the face type plus 5
    // (face 1 gives page 6) and the face id as WidgetUuid.
    m_pageRecord = m_faceRecord;
    m_pageRecord.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_pageRecord.type = m_kind.faceType + 5;
    m_pageRecord.WidgetUuid = id;

    // A view that fails to initialise is only logged; the rest of init goes on and init returns
    // true.
    if (!m_faceView->init(m_faceRecord.toButtonInfo()))
        qCritical() << "[StreamButtonPlugin] the key face of" << id << "failed to initialise";
    // The page gets the face's controller before its own init, so both views talk to one
    // controller.
    m_pageView->setController(m_faceView->controller());
    if (!m_pageView->init(m_pageRecord.toButtonInfo()))
        qCritical() << "[StreamButtonPlugin] the settings page of" << id << "failed to initialise";
    // Changes sent by either view reach GetPluginObsSetupData.
    connect(m_pageView, &StreamButtonView::eventSent, this, &StreamButtonPlugin::GetPluginObsSetupData);
    connect(m_faceView, &StreamButtonView::eventSent, this, &StreamButtonPlugin::GetPluginObsSetupData);
    // Read after init: the deck widget from the face, the property widget from the page.
    m_faceWidget = m_faceView->deckWidget();
    m_pageWidget = m_pageView->propertyInspectorWidget();
    if (m_kind.getSettingsAtInit)
        callBackToGetButtonSettings();
    if (m_analytics) {
        m_faceView->SetDelegateGAPtr(m_analytics);
        m_pageView->SetDelegateGAPtr(m_analytics);
    }
    return true;
}

QWidget *StreamButtonPlugin::pluginWidget()
{
    return m_faceWidget;
}

QWidget *StreamButtonPlugin::propertyWidget()
{
    return m_pageWidget;
}

// The record is taken by value and info is replaced whole, not merged.
void StreamButtonPlugin::BtnData2Jobj(StreamButtonRecord record, QJsonObject &info)
{
    info = record.toButtonInfo();
}

// Maps a stored settings key to the record field holding its value, e.g. "Scene" to "SceneName";
// keys whose names already match pass through.
QString StreamButtonPlugin::recordField(const QString &storedKey)
{
    if (storedKey == QLatin1String("Title"))
        return QStringLiteral("title");
    if (storedKey == QLatin1String("TitleOff"))
        return QStringLiteral("titleOff");
    if (storedKey == QLatin1String("Collection"))
        return QStringLiteral("CollectionName");
    if (storedKey == QLatin1String("Scene"))
        return QStringLiteral("SceneName");
    if (storedKey == QLatin1String("Source"))
        return QStringLiteral("SourceName");
    if (storedKey == QLatin1String("Audio"))
        return QStringLiteral("AudioName");
    return storedKey; // "ImageOnFilename", "ImageOffFilename", "LedUsing"
}

// A key the record does not know reads as a null JSON value.
QJsonObject StreamButtonPlugin::storedSettings() const
{
    QJsonObject payload;
    for (const QString &key : m_kind.storedKeys)
        payload.insert(key, m_faceRecord.field(recordField(key)));
    return payload;
}

void StreamButtonPlugin::callBackToSaveButtonSettings()
{
    // Without version members: the host's envelope of the button pattern adds them, this
    // event goes to the profile store as it is.
    emit eventSent({ { KdPluginEvent::kTarget, m_id },
        { KdPluginEvent::kEvent,
            QJsonObject { { KdPluginEvent::kType, KdPluginEvent::kSetSettings },
                { KdPluginEvent::kPayload, storedSettings() } } } });
}

// Only target and type, no payload: a request for this button's stored settings.
void StreamButtonPlugin::callBackToGetButtonSettings()
{
    emit eventSent({ { KdPluginEvent::kTarget, m_id },
        { KdPluginEvent::kEvent, QJsonObject { { KdPluginEvent::kType, KdPluginEvent::kGetSettings } } } });
}

void StreamButtonPlugin::eventReceived(const QJsonObject &event, QJsonObject &reply)
{
    if (m_kind.logsEvents)
        qDebug() << "eventReceived" << event;
    handleEvent(event, reply);
    if (m_kind.logsEvents)
        qDebug() << "eventReceived"
                 << "executed" << reply;
}

void StreamButtonPlugin::handleEvent(const QJsonObject &event, QJsonObject &reply)
{
    // Events without an inner event object leave reply untouched.
    if (!event.contains(KdPluginEvent::kEvent))
        return;
    const QJsonObject inner = event.value(KdPluginEvent::kEvent).toObject();
    const QString type = inner.value(KdPluginEvent::kType).toString();
    // Each handled event answers with the button id, the event type and a kind- or event-specific
    // success text.
    auto fill = [this, &reply, &type](const QString &success) {
        reply.insert("id", m_id);
        reply.insert("type", type);
        reply.insert("success", success);
    };
    // Without both views no event is handled and reply stays empty.
    if (!m_faceView || !m_pageView)
        return;
    if (type == KdPluginEvent::kAppTriggered) {
        QJsonObject info = m_faceRecord.toButtonInfo();
        m_faceView->buttonRun(info);
        fill(QStringLiteral("test to execution success message"));
    } else if (type == KdPluginEvent::kKeyUp) {
        m_faceView->buttonNormal(nullptr);
        fill(kDefaultSuccess);
    } else if (type == KdPluginEvent::kKeyDown) {
        QJsonObject info = m_faceRecord.toButtonInfo();
        m_faceView->buttonClicked(info);
        fill(QStringLiteral("test to show key down success message"));
    } else if (type == KdPluginEvent::kDidReceiveSettings) {
        // Handled before the inspectorEvents check, so kinds without inspector events still take
        // key presses and stored settings.
        applyStoredSettings(inner, reply, type);
    } else if (!m_kind.inspectorEvents) {
        return;
    } else if (type == KdPluginEvent::kPropertyInspectorWillAppear) {
        m_pageView->unlock();
        fill(m_kind.inspectorAppearSuccess);
    } else if (type == KdPluginEvent::kPropertyInspectorWillDisappear) {
        m_pageView->lock();
        fill(m_kind.inspectorDisappearSuccess);
    } else if (m_kind.followsPluginVisibility && type == KdPluginEvent::kPluginWillAppear) {
        m_pageView->unlock();
        fill(kDefaultSuccess);
    } else if (m_kind.followsPluginVisibility && type == KdPluginEvent::kPluginWillDisappear) {
        m_pageView->lock();
        fill(kDefaultSuccess);
    }
}

// Without an error member, no payload makes the current face settings the stored defaults, and a
// payload is written into both records key by key. Keys absent from the payload keep the record's
// values and mark the set incomplete, e.g. a payload with Title only leaves the others as they
// were.
void StreamButtonPlugin::applyStoredSettings(const QJsonObject &event, QJsonObject &reply, const QString &type)
{
    const bool hasPayload = event.contains(KdPluginEvent::kPayload);
    if (!event.contains("error")) {
        if (!hasPayload) {
            callBackToSaveButtonSettings();
        } else {
            const QJsonObject payload = event.value(KdPluginEvent::kPayload).toObject();
            bool complete = true;
            for (const QString &key : m_kind.storedKeys) {
                if (!payload.contains(key)) {
                    complete = false;
                    continue;
                }
                const QString field = recordField(key);
                m_pageRecord.setField(field, payload.value(key));
                m_faceRecord.setField(field, payload.value(key));
            }
            QJsonObject faceInfo = m_faceRecord.toButtonInfo();
            QJsonObject pageInfo = m_pageRecord.toButtonInfo();
            // Both views are updated even when no key matched.
            m_faceView->buttonUpdate(faceInfo);
            m_pageView->buttonUpdate(pageInfo);
            reply.insert("id", m_id);
            reply.insert("type", type);
            reply.insert("success", m_kind.didReceiveSuccess);
            // An incomplete set is saved back so the store holds every key; only a complete one
            // locks the face, and only for kinds that ask.
            if (!complete)
                callBackToSaveButtonSettings();
            else if (m_kind.lockFaceOnComplete)
                m_faceView->lock();
        }
    }
    // Any payload, even alongside an error member, cancels the creation report, so a button whose
    // settings came back is not reported as created.
    if (hasPayload) {
        m_createReport = false;
        m_createReportTimer.stop();
    }
}

// Looks up how the kind applies the code in ChangedType; unknown codes, including the 0 of a
// missing member, are ignored.
void StreamButtonPlugin::GetPluginObsSetupData(const QJsonObject &change)
{
    const int code = change.value("ChangedType").toInt(0);
    const StreamButtonKind::Apply *apply = m_kind.apply(code);
    if (!apply || !m_faceView || !m_pageView)
        return;
    const QJsonObject payload = change.value(KdPluginEvent::kPayload).toObject();
    // A field is read from the change message itself first and from its payload only when the
    // message lacks it.
    auto value = [&change, &payload](const QString &field) {
        return change.contains(field) ? change.value(field) : payload.value(field);
    };
    // Debug texts pair with fields by position; the loop stops at the shorter list and an empty
    // text skips its field.
    if (!apply->debugTexts.isEmpty()) {
        QDebug line = qDebug();
        for (int i = 0; i < apply->fields.size() && i < apply->debugTexts.size(); ++i)
            if (!apply->debugTexts.at(i).isEmpty()) {
                const QJsonValue v = value(apply->fields.at(i));
                line << apply->debugTexts.at(i);
                if (v.isBool())
                    line << v.toBool();
                else
                    line << v.toString();
            }
    }
    // PageRename writes the face record first and copies into the page, saves, then renames the
    // page view only; the face view is not updated.
    if (apply->then == StreamButtonKind::PageRename) {
        for (const QString &field : apply->fields) {
            m_faceRecord.setField(field, value(field));
            m_pageRecord.setField(field, m_faceRecord.field(field));
        }
        callBackToSaveButtonSettings();
        QJsonObject info = m_pageRecord.toButtonInfo();
        m_pageView->buttonUpdate_Rename(info);
        return;
    }
    // Otherwise the page record takes the value and the face copies it, so both records match;
    // FaceUpdate then refreshes the face, StoreOnly only saves.
    for (const QString &field : apply->fields) {
        m_pageRecord.setField(field, value(field));
        m_faceRecord.setField(field, m_pageRecord.field(field));
    }
    if (apply->then == StreamButtonKind::FaceUpdate) {
        QJsonObject info = m_faceRecord.toButtonInfo();
        m_faceView->buttonUpdate(info);
    }
    callBackToSaveButtonSettings();
}

// Runs once from the timer; m_createReport is cleared, and the timer stopped, when a stored
// payload arrived.
void StreamButtonPlugin::GA_WriteCreateWidget()
{
    if (m_createReport && m_analytics)
        m_analytics->updateTrackingData("CreateWidget", m_family.analyticsAction, m_kind.usageLabel, 0);
}
