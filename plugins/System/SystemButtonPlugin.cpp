/*
 * Builds the shared behaviour of the system action buttons on top of ButtonPlugin. The constructor
 * turns a SystemButtonInfo into the base frame's titles, pictures and analytics fields, and init
 * stores the id and then calls setUp. setUp first shows the member's UI payload on face and page,
 * then wires the page's signals to the button, so the save that ends the fill is not heard. Host
 * events are routed by their inner "type": key down and key up drive the pressed overlay,
 * did.receive.settings applies stored settings and redraws, and app.triggered runs the member's
 * trigger.
 */
#include "plugins/System/SystemButtonPlugin.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/System/SystemKeyFace.h"
#include "plugins/System/SystemSettingsPage.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcSystem, "orvel.plugins.system")

const QString kTypeTriggered = QStringLiteral("qrv.kd.plugin.event.app.triggered");
const QString kTypeKeyUp = QStringLiteral("qrv.kd.plugin.event.key.up");
const QString kTypeKeyDown = QStringLiteral("qrv.kd.plugin.event.key.down");
const QString kTypeDidReceiveSettings = QStringLiteral("qrv.kd.plugin.event.did.receive.settings");

// The base frame gets one state only: on and off share the default title and picture. The
// analytics action is empty when usageReports is off, and hubClient sets connectInConstructor.
ButtonPluginInfo baseInfo(const SystemButtonInfo &info)
{
    ButtonPluginInfo base;
    base.offTitle = info.defaultTitle;
    base.onTitle = info.defaultTitle;
    base.offImage = info.defaultImage;
    base.onImage = info.defaultImage;
    base.analyticsAction = info.usageReports ? QStringLiteral("PluginSystem") : QString();
    base.analyticsLabel = info.createLabel;
    base.connectInConstructor = info.hubClient;
    return base;
}

// Event types and payload keys only: a payload may hold what the user types into a button.
QStringList describe(const QJsonObject &object)
{
    // Returns the top-level keys, then the inner event's type, then its payload's keys. For
    // example, {"event":{"type":"t","payload":{"a":1}}} gives ["event","t","a"]. An event with no
    // inner object gives only its top-level keys.
    QStringList keys = object.keys();
    const QJsonObject inner = object.value(QStringLiteral("event")).toObject();
    if (!inner.isEmpty())
        keys << inner.value(QStringLiteral("type")).toString()
             << inner.value(QStringLiteral("payload")).toObject().keys();
    return keys;
}
} // namespace

SystemButtonPlugin::SystemButtonPlugin(SystemKeyFace *face, SystemSettingsPage *page, const SystemButtonInfo &info)
    : ButtonPlugin(face, page, baseInfo(info))
    , m_systemInfo(info)
{
    qCDebug(lcSystem) << "created" << metaObject()->className();
}

SystemButtonPlugin::~SystemButtonPlugin()
{
    // With deferredDeletion, both widgets are scheduled through deleteLater and the pointers are
    // cleared. The null checks skip widgets that are already gone.
    if (m_systemInfo.deferredDeletion) {
        if (m_face)
            m_face->deleteLater();
        if (m_page)
            m_page->deleteLater();
        m_face = nullptr;
        m_page = nullptr;
    }
}

SystemKeyFace *SystemButtonPlugin::face() const
{
    // The cast holds because the constructor only takes a SystemKeyFace and a SystemSettingsPage.
    return static_cast<SystemKeyFace *>(m_face.data());
}

SystemSettingsPage *SystemButtonPlugin::page() const
{
    return static_cast<SystemSettingsPage *>(m_page.data());
}

QJsonObject SystemButtonPlugin::commonUi(const QString &title, const QString &imagePath) const
{
    return keyUi(metaObject()->className(), m_systemInfo.headingKey, title, imagePath);
}

QJsonObject SystemButtonPlugin::makeUiObject(bool initial) const
{
    return QJsonObject { { QStringLiteral("payload"), uiPayload(initial) } };
}

void SystemButtonPlugin::showUi(bool initial)
{
    // m_ui keeps the last object shown, and uiObject returns it. A widget that is gone is skipped.
    m_ui = makeUiObject(initial);
    if (m_face)
        face()->showWidgetIconUi(m_ui);
    if (m_page)
        page()->showWidgetUi(m_ui);
}

bool SystemButtonPlugin::init(const QString &id)
{
    m_id = id;
    if (m_page)
        page()->setInstanceId(id);
    return setUp(true);
}

bool SystemButtonPlugin::setUp(bool initial)
{
    // The page's save at the end of this fill reaches nobody: nothing is connected yet.
    showUi(initial);
    // The fill above still runs with only one widget present; only the wiring needs both.
    if (!m_face || !m_page)
        return false;
    // qOverload picks the overload that takes a non-const reference, which matches the signal's
    // QJsonObject& parameter.
    connect(page(), &SystemSettingsPage::callbackToSaveProfile, this,
        qOverload<QJsonObject &>(&SystemButtonPlugin::saveProfile));
    connect(page(), &SystemSettingsPage::imageDidChange, this, &SystemButtonPlugin::imageDidChange);
    connect(page(), &SystemSettingsPage::titleDidChange, face(), &SystemKeyFace::setTitle);
    connectValueSignals();
    connect(this, &SystemButtonPlugin::imageDidClick, face(), &SystemKeyFace::setImageClick);
    if (m_systemInfo.requestsSettings)
        callBackToRequestInfo();
    // The analytics delegate is handed on only when usage reports are on, so the group button's
    // widgets get none.
    if (m_analytics && m_systemInfo.usageReports) {
        m_face->SetDelegateGAPtr(m_analytics);
        m_page->SetDelegateGAPtr(m_analytics);
    }
    return true;
}

void SystemButtonPlugin::eventReceived(const QJsonObject &event, QJsonObject &reply, int version)
{
    // Version 2 and above stops here and logs only keys. Older versions go on to the two-argument
    // handler.
    if (version >= 2) {
        qCInfo(lcSystem) << "ignored a web page's request to a system button" << describe(event);
        return;
    }
    eventReceived(event, reply);
}

void SystemButtonPlugin::eventReceived(const QJsonObject &event, QJsonObject &reply)
{
    qCDebug(lcSystem) << "eventReceived" << describe(event);
    // An event with no inner object leaves reply untouched.
    if (!event.contains(QStringLiteral("event")))
        return;
    const QJsonObject inner = event.value(QStringLiteral("event")).toObject();
    const QString type = inner.value(QStringLiteral("type")).toString();
    if (type == kTypeKeyUp) {
        emit imageDidClick(SystemKeyFace::kOverlayCleared);
    } else if (type == kTypeKeyDown) {
        emit imageDidClick(SystemKeyFace::kOverlayShown);
        // Only key down writes to reply: keyDownKey maps to keyDownText.
        reply.insert(m_systemInfo.keyDownKey, m_systemInfo.keyDownText);
    } else if (type == kTypeDidReceiveSettings) {
        // applySettings gets an empty object when the payload is missing. The creation report is
        // cleared whenever a payload came, even when appliesStoredSettings is off.
        if (m_systemInfo.appliesStoredSettings) {
            applySettings(inner.value(QStringLiteral("payload")).toObject());
            showUi(false);
        }
        if (inner.contains(QStringLiteral("payload")))
            clearCreateReport();
    } else if (type == kTypeTriggered) {
        emit imageDidClick(SystemKeyFace::kOverlayCleared);
        // The overlay is cleared first, then trigger fills reply.
        trigger(reply);
    }
    qCDebug(lcSystem) << "eventReceived executed, reply keys" << reply.keys();
}

void SystemButtonPlugin::saveProfile(QJsonObject &settings)
{
    // The cast selects ButtonPlugin's overload that takes a const object.
    ButtonPlugin::saveProfile(static_cast<const QJsonObject &>(settings));
}

void SystemButtonPlugin::imageDidChange(const QString &path)
{
    if (m_face)
        face()->setImage(path);
    // Only hub-client buttons restart the colour timer, so the group button has no colour refresh.
    if (m_systemInfo.hubClient)
        imageColorTimer()->start();
}

void SystemButtonPlugin::executionReport(uint value)
{
    // Nothing is sent without a delegate or when usage reports are off.
    if (m_analytics && m_systemInfo.usageReports)
        m_analytics->updateTrackingData(
            QStringLiteral("ExecuteWidget"), QStringLiteral("PluginSystem"), m_systemInfo.executeLabel, value);
}
