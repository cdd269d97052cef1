/*
 * Runs the shared life of a console button. The constructor wires two single-shot timers, one
 * delaying the creation report and one delaying the image-colour update after a picture change,
 * and may open the hub connection. init connects the page's edit signals and the hub client's
 * responses. After that, host events flow through eventReceived, stored settings through
 * applyStoredSettings, and hub frames through response into showState. Every page edit sends the
 * four title and image fields plus the member's own keys as settings.
 */
#include "plugins/base/ButtonPlugin.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/base/ButtonKeyFace.h"
#include "plugins/base/ButtonSettingsPage.h"
#include "profiles/QrvMixerHelper.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcButtons, "orvel.plugins.button")

const QString kTypeTriggered = QStringLiteral("qrv.kd.plugin.event.app.triggered");
const QString kTypeKeyUp = QStringLiteral("qrv.kd.plugin.event.key.up");
const QString kTypeKeyDown = QStringLiteral("qrv.kd.plugin.event.key.down");
const QString kTypeDidReceiveSettings = QStringLiteral("qrv.kd.plugin.event.did.receive.settings");
const QString kTaskGreeting = QStringLiteral("remote.command.register.to.server");
const QString kTaskSubscribed = QStringLiteral("remote.command.subscribe.subject");
const QString kTaskSubjectMessage = QStringLiteral("remote.command.subject.message");
// Read once per button when its creation-report timer is set up, so a test change applies only to
// buttons built afterwards.
int g_createReportDelayMs = ButtonPlugin::kCreateReportDelayMs;
} // namespace

int ButtonPlugin::createReportDelayMs()
{
    return g_createReportDelayMs;
}

// The title fills three keys (edit box, image text and icon text), and only the heading's key is
// chosen by the caller.
QJsonObject ButtonPlugin::keyUi(
    const char *context, const QString &headingKey, const QString &title, const QString &imagePath)
{
    return QJsonObject {
        { headingKey, QCoreApplication::translate(context, "LAB_PLUGIN_HOTKEY") },
        { QStringLiteral("lblPluginImageBarHotkeySize"), QStringLiteral("1 x 1") },
        { QStringLiteral("lblPluginTitle"), QCoreApplication::translate(context, "LAB_PLUGIN_TITLE") },
        { QStringLiteral("txtEditPluginTitle"), title },
        { QStringLiteral("lblPluginImageText"), title },
        { QStringLiteral("Icon_lblPluginImageText"), title },
        { QStringLiteral("Icon_lblPluginImagePath"), imagePath },
    };
}

void ButtonPlugin::setCreateReportDelayForTests(int ms)
{
    g_createReportDelayMs = ms;
}

ButtonPlugin::ButtonPlugin(ButtonKeyFace *face, ButtonSettingsPage *page, const ButtonPluginInfo &info)
    : KDPlugin(nullptr)
    , m_face(face)
    , m_page(page)
    , m_info(info)
    , m_offTitle(info.offTitle)
    , m_onTitle(info.onTitle)
    , m_offImagePath(info.offImage)
    , m_onImagePath(info.onImage)
{
    m_analytics = DelegateGoogleAnalytics::getInstance();
    m_imageColorTimer.setObjectName(QStringLiteral("imageColorTimer"));
    m_imageColorTimer.setSingleShot(true);
    // Single-shot at 100 ms: each restart during a burst of picture changes pushes the update
    // back, so one colour update follows the last change.
    m_imageColorTimer.setInterval(kImageColorDelayMs);
    connect(&m_imageColorTimer, &QTimer::timeout, this, &ButtonPlugin::updateImageColor);
    if (m_info.connectInConstructor)
        m_delegate.connectToServer();
    m_createReportTimer.setObjectName(QStringLiteral("createReportTimer"));
    m_createReportTimer.setSingleShot(true);
    m_createReportTimer.setInterval(g_createReportDelayMs);
    // Fires once after the delay. If stored settings arrived first, m_createReport is false by
    // then and GA_WriteCreateWidget sends nothing.
    connect(&m_createReportTimer, &QTimer::timeout, this, &ButtonPlugin::GA_WriteCreateWidget);
    m_createReportTimer.start();
}

ButtonPlugin::~ButtonPlugin()
{
    // The store's clean-up deletes what no profile uses any more, replaced pictures included.
    if (m_info.recordImages)
        QrvMixerHelper::maybeUnlessImages.insert(
            m_id, QStringList { m_onImagePath, m_offImagePath } + m_replacedImages);
    // data() is null when the host's windows already destroyed the face or page, and deleting null
    // does nothing.
    delete m_face.data();
    delete m_page.data();
}

bool ButtonPlugin::init(const QString &id)
{
    m_id = id;
    // Returns false before touching any widget if the face or page is gone; the id is stored
    // either way.
    if (!m_face || !m_page)
        return false;
    // Draws the face for the current m_state, which is false unless the member set it, before any
    // stored settings arrive.
    showState(m_state);
    m_page->setName(QCoreApplication::translate(metaObject()->className(), "LAB_PLUGIN_HOTKEY"));
    m_page->setSize(QStringLiteral("1 x 1"));
    m_page->setOffTitle(m_offTitle);
    m_page->setOnTitle(m_onTitle);
    m_page->setOffImage(m_offImagePath);
    m_page->setOnImage(m_onImagePath);
    fillPage();
    connect(m_page.data(), &ButtonSettingsPage::offTitleDidChange, this, &ButtonPlugin::offTitleDidChange);
    connect(m_page.data(), &ButtonSettingsPage::onTitleDidChange, this, &ButtonPlugin::onTitleDidChange);
    connect(m_page.data(), &ButtonSettingsPage::offImageDidChange, this, &ButtonPlugin::offImageDidChange);
    connect(m_page.data(), &ButtonSettingsPage::onImageDidChange, this, &ButtonPlugin::onImageDidChange);
    connect(m_page.data(), &ButtonSettingsPage::settingDidChange, this, &ButtonPlugin::settingDidChange);
    connect(&m_delegate, &KdMixerPluginDelegate::response, this, &ButtonPlugin::response);
    if (m_analytics) {
        m_face->SetDelegateGAPtr(m_analytics);
        m_page->SetDelegateGAPtr(m_analytics);
    }
    return true;
}

QWidget *ButtonPlugin::pluginWidget()
{
    return m_face;
}

QWidget *ButtonPlugin::propertyWidget()
{
    return m_page;
}

void ButtonPlugin::eventReceived(const QJsonObject &event, QJsonObject &reply)
{
    if (!event.contains(QStringLiteral("event")))
        return;
    // A missing or non-object inner value yields an empty type, which matches none of the branches
    // below.
    const QString type = event.value(QStringLiteral("event")).toObject().value(QStringLiteral("type")).toString();
    if (type == kTypeTriggered) {
        triggered();
        report(QStringLiteral("ExecuteWidget"));
        reply.insert(QStringLiteral("success"), QStringLiteral("test to show app trigger success message"));
    } else if (type == kTypeKeyUp) {
        m_face->setClicked(false);
        reply.insert(QStringLiteral("success"), QStringLiteral("test to show key up success message"));
    } else if (type == kTypeKeyDown) {
        m_face->setClicked(true);
        reply.insert(QStringLiteral("success"), QStringLiteral("test to show key down success message"));
        reply.insert(QStringLiteral("error"), QStringLiteral("test to show key down fail message"));
    } else if (type == kTypeDidReceiveSettings) {
        applyStoredSettings(event);
    }
}

void ButtonPlugin::applyStoredSettings(const QJsonObject &event)
{
    const QJsonValue inner = event.value(QStringLiteral("event"));
    const QJsonValue payloadValue = inner.toObject().value(QStringLiteral("payload"));
    // Both layers must be objects. A payload that is missing or not an object leaves every
    // setting, and the creation report, as they were.
    if (inner.isObject() && payloadValue.isObject()) {
        const QJsonObject payload = payloadValue.toObject();
        // Copies a key into its field only when the value is a string. A missing key or another
        // type keeps the current value, e.g. {"onTitle": 5} leaves m_onTitle unchanged.
        const auto text = [&payload](const char *key, QString &stored) {
            const QJsonValue value = payload.value(QLatin1String(key));
            if (value.isString())
                stored = value.toString();
        };
        text("offTitle", m_offTitle);
        text("onTitle", m_onTitle);
        text("offImagePath", m_offImagePath);
        text("onImagePath", m_onImagePath);
        // The member's own keys are read before the page is refilled, so fillPage sees them.
        readSettings(payload);
        m_page->setOffTitle(m_offTitle);
        m_page->setOnTitle(m_onTitle);
        m_page->setOffImage(m_offImagePath);
        m_page->setOnImage(m_onImagePath);
        fillPage();
        if (m_info.refreshFaceOnSettings)
            showState(m_state);
        // Only a button restored from stored settings gets a payload: it is not new.
        m_createReport = false;
    }
}

void ButtonPlugin::offTitleDidChange(const QString &title)
{
    if (!m_face)
        return;
    m_offTitle = title;
    // Only the title for the current state reaches the face. Editing the off title while on saves
    // it without changing what the face shows.
    m_face->setTitle(m_state ? m_onTitle : m_offTitle);
    saveProfile();
}

void ButtonPlugin::onTitleDidChange(const QString &title)
{
    if (!m_face)
        return;
    m_onTitle = title;
    m_face->setTitle(m_state ? m_onTitle : m_offTitle);
    saveProfile();
}

void ButtonPlugin::replaceImage(QString &stored, const QString &path)
{
    // Files the old picture once for clean-up unless it is empty or the same path. E.g. replacing
    // a.png with b.png and then c.png records a.png and b.png.
    if (!stored.isEmpty() && stored != path && !m_replacedImages.contains(stored))
        m_replacedImages.append(stored);
    stored = path;
    // Redraws from both stored paths by state, so changing the inactive state's picture redraws
    // the active one unchanged.
    m_face->setImage(m_state ? m_onImagePath : m_offImagePath);
    m_imageColorTimer.start();
    saveProfile();
}

void ButtonPlugin::offImageDidChange(const QString &path)
{
    if (m_face)
        replaceImage(m_offImagePath, path);
}

void ButtonPlugin::onImageDidChange(const QString &path)
{
    if (m_face)
        replaceImage(m_onImagePath, path);
}

void ButtonPlugin::settingDidChange()
{
    saveProfile();
}

void ButtonPlugin::saveProfile()
{
    // Always carries all four fields, so a save after any single edit sends the other three too;
    // writeSettings then adds the member's own keys.
    QJsonObject payload { { QStringLiteral("offTitle"), m_offTitle }, { QStringLiteral("onTitle"), m_onTitle },
        { QStringLiteral("offImagePath"), m_offImagePath }, { QStringLiteral("onImagePath"), m_onImagePath } };
    writeSettings(payload);
    saveProfile(payload);
}

void ButtonPlugin::saveProfile(const QJsonObject &payload)
{
    sendSetSettings(payload);
}

void ButtonPlugin::callBackToRequestInfo()
{
    requestSettings();
}

void ButtonPlugin::GA_WriteCreateWidget()
{
    if (m_createReport)
        report(QStringLiteral("CreateWidget"));
}

void ButtonPlugin::report(const QString &category, uint value)
{
    // Nothing is reported without an analytics instance, or when the info's action is empty.
    if (m_analytics && !m_info.analyticsAction.isEmpty())
        m_analytics->updateTrackingData(category, m_info.analyticsAction, m_info.analyticsLabel, value);
}

void ButtonPlugin::updateImageColor()
{
    m_delegate.updateFunctionKeyImageColor(m_id);
}

void ButtonPlugin::showState(bool state)
{
    m_state = state;
    m_face->setImage(state ? m_onImagePath : m_offImagePath);
    m_face->setTitle(state ? m_onTitle : m_offTitle);
    // Every redraw restarts the colour timer, so updateImageColor follows the picture just shown.
    m_imageColorTimer.start();
}

void ButtonPlugin::response(const QJsonObject &frame)
{
    const QString task = frame.value(QStringLiteral("task")).toString();
    // Families without a query command ignore every hub frame, even the greeting, so they never
    // subscribe.
    if (task.isEmpty() || m_info.queryCommand.isEmpty())
        return;
    if (task == kTaskGreeting) {
        m_delegate.subscribeSubject(m_info.subject);
    } else if (task == kTaskSubscribed || task == kTaskSubjectMessage) {
        sendQuery();
    } else if (task == m_info.queryCommand) {
        // Starts from the current state, so a member that returns true without touching state
        // redraws the same state.
        bool state = m_state;
        if (stateFromAnswer(frame, state))
            showState(state);
    } else {
        qCDebug(lcButtons) << "ignored hub task" << task;
    }
}
