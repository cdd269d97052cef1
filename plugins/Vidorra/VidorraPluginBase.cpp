/*
 * Runs the shared life of a recorder button. The constructor starts a single-shot timer for the
 * creation report, and initBase shows the default look and wires the face. eventReceived turns key
 * events into overlays, replies and actions, and hands received settings to the member, whose
 * settingsArrived shows them and cancels the pending report when they carry a payload.
 * m_connected, set from the face's link-state signal, decides whether a key press acts or only
 * shows the mask overlay. saveProfile sends edited settings back to the host as a set-settings
 * event addressed to the id.
 */
#include "plugins/Vidorra/VidorraPluginBase.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/Vidorra/VidorraCommon.h"
#include "plugins/Vidorra/VidorraKeyFace.h"
#include "plugins/Vidorra/VidorraSettingsPage.h"
#include "plugins/base/ButtonPlugin.h"

#include <QDebug>

// KDPlugin gets no parent; face and page are deleted by the destructor instead.
VidorraPluginBase::VidorraPluginBase(VidorraKeyFace *face, VidorraSettingsPage *page, const QString &usageLabel)
    : KDPlugin(nullptr)
    , m_baseFace(face)
    , m_basePage(page)
    , m_usageLabel(usageLabel)
{
    m_analytics = DelegateGoogleAnalytics::getInstance();
    m_createReportTimer.setSingleShot(true);
    m_createReportTimer.setInterval(ButtonPlugin::createReportDelayMs());
    connect(&m_createReportTimer, &QTimer::timeout, this, &VidorraPluginBase::GA_WriteCreateWidget);
    // Started here, so the delay runs from construction, before init or any settings arrive.
    m_createReportTimer.start();
}

VidorraPluginBase::~VidorraPluginBase()
{
    // data() yields null if a face or page is already gone, and deleting null does nothing.
    delete m_baseFace.data();
    delete m_basePage.data();
}

bool VidorraPluginBase::initBase(const QString &id, const std::function<QJsonObject()> &defaultUi)
{
    m_id = id;
    if (m_basePage)
        m_basePage->setInstanceId(id);
    // Built after m_id is set, so commonUi puts the real id under "uuid"; it runs even when the
    // check below then fails.
    const QJsonObject ui = defaultUi();
    qDebug() << "[2.defult parameter:]" << ui;
    if (!m_baseFace || !m_basePage)
        return false;
    showUi(ui);
    wireBase();
    if (m_analytics) {
        m_baseFace->SetDelegateGAPtr(m_analytics);
        m_basePage->SetDelegateGAPtr(m_analytics);
    }
    return true;
}

void VidorraPluginBase::showUi(const QJsonObject &ui)
{
    if (m_baseFace)
        m_baseFace->showWidgetIconUi(ui);
    if (m_basePage)
        m_basePage->showWidgetUi(ui);
}

QJsonObject VidorraPluginBase::commonUi(const char *context, const QString &title, const QString &image) const
{
    QJsonObject ui = ButtonPlugin::keyUi(context, QStringLiteral("lblPluginImageBarHotkey"), title, image);
    // Every UI payload carries the id, which initBase sets before any payload is built.
    ui.insert(QStringLiteral("uuid"), m_id);
    return ui;
}

void VidorraPluginBase::addOffLook(QJsonObject &ui, const QString &titleOff, const QString &offImage)
{
    ui.insert(QStringLiteral("txtEditPluginTitleOff"), titleOff);
    ui.insert(QStringLiteral("lblPluginImageTextOff"), titleOff);
    ui.insert(QStringLiteral("Icon_lblPluginImageTextOff"), titleOff);
    ui.insert(QStringLiteral("Icon_lblPluginImagePathOff"), offImage);
}

QString VidorraPluginBase::titleOr(const QJsonObject &payload, const char *key, const QString &fallback)
{
    // A key present with an empty value stays empty: {"TitleText": ""} gives "", while a missing
    // key gives fallback.
    return payload.contains(QLatin1String(key)) ? payload.value(QLatin1String(key)).toString() : fallback;
}

QString VidorraPluginBase::pathOr(const QJsonObject &payload, const char *key, const QString &fallback)
{
    const QString path = payload.value(QLatin1String(key)).toString();
    // Unlike titleOr, an empty path also falls back, so a stored empty path never replaces the
    // kind's picture.
    return path.isEmpty() ? fallback : path;
}

void VidorraPluginBase::exeAction()
{
    if (m_baseFace)
        m_baseFace->exeAction();
}

void VidorraPluginBase::wireBase()
{
    // The link starts as unreachable until the face reports otherwise, so early key presses only
    // show the mask.
    m_connected = false;
    connect(m_baseFace, &VidorraKeyFace::connectStateChange, this, &VidorraPluginBase::setIsConnectState);
    connect(m_baseFace, &VidorraKeyFace::callbackToSaveProfile, this, &VidorraPluginBase::saveProfile);
    connect(this, &VidorraPluginBase::imageDidClick, m_baseFace, &VidorraKeyFace::setImageClick);
}

void VidorraPluginBase::eventReceived(const QJsonObject &event, QJsonObject &reply)
{
    // Events may carry what users typed: the type only.
    const QJsonObject inner = event.value(QStringLiteral("event")).toObject();
    const QString type = inner.value(QStringLiteral("type")).toString();
    qDebug() << "eventReceived" << type;
    // Without an "event" object, inner is empty and nothing runs; reply is left as it came.
    if (event.contains(QStringLiteral("event"))) {
        // Only key down and triggered, while connected, add "success" to the reply; key up never
        // does, and no action runs while unreachable.
        if (type == QLatin1String(Vidorra::kKeyDown)) {
            if (m_connected) {
                emit imageDidClick(QLatin1String(Vidorra::kOverlayPressed));
                reply.insert(QStringLiteral("success"), QLatin1String(Vidorra::kKeyDownSuccess));
            } else {
                emit imageDidClick(QLatin1String(Vidorra::kOverlayMask));
            }
        } else if (type == QLatin1String(Vidorra::kKeyUp)) {
            emit imageDidClick(QLatin1String(m_connected ? Vidorra::kOverlayClear : Vidorra::kOverlayMask));
        } else if (type == QLatin1String(Vidorra::kTriggered)) {
            if (m_connected) {
                emit imageDidClick(QLatin1String(Vidorra::kOverlayClear));
                // The overlay is cleared first, then the face's action runs, then the reply is
                // filled.
                exeAction();
                reply.insert(QStringLiteral("success"), QLatin1String(Vidorra::kKeyUpSuccess));
            } else {
                emit imageDidClick(QLatin1String(Vidorra::kOverlayMask));
            }
        } else if (type == QLatin1String(Vidorra::kDidReceiveSettings)) {
            applySettings(inner);
        }
    }
    qDebug() << "eventReceived"
             << "executed" << reply.keys();
}

void VidorraPluginBase::settingsArrived(const QJsonObject &inner, const QJsonObject &ui)
{
    showUi(ui);
    // Settings without a payload leave the report pending, so the timer still reports the
    // creation.
    if (inner.contains(QStringLiteral("payload")))
        m_createPending = false;
}

QWidget *VidorraPluginBase::pluginWidget()
{
    qDebug() << "pluginWidget"
             << "Return plugin widget";
    // A QPointer, so this is null once the face has been deleted.
    return m_baseFace;
}

QWidget *VidorraPluginBase::propertyWidget()
{
    qDebug() << "propertyWidget";
    return m_basePage;
}

void VidorraPluginBase::GA_WriteCreateWidget()
{
    // Reports at most once per plug-in, since the timer is single-shot, and only if no settings
    // with a payload came first.
    if (m_createPending && m_analytics)
        m_analytics->updateTrackingData(
            QStringLiteral("CreateWidget"), QStringLiteral("PluginVidorra"), m_usageLabel, 0);
}

void VidorraPluginBase::setIsConnectState(bool &connected)
{
    m_connected = connected;
    if (m_basePage) {
        // The page update and the overlay reset happen only while the page exists.
        m_basePage->setConnectState(connected);
        emit imageDidClick(QLatin1String(Vidorra::kOverlayClear));
    }
}

void VidorraPluginBase::saveProfile(QJsonObject &payload)
{
    const QJsonObject inner { { QStringLiteral("type"), QStringLiteral("qrv.kd.plugin.event.set.settings") },
        { QStringLiteral("SDKVersion"), QStringLiteral("1.0.0") },
        { QStringLiteral("AppVersion"), QStringLiteral("1.0.0") }, { QStringLiteral("payload"), payload } };
    // The settings travel as the payload of a set-settings event whose target is this plug-in's
    // id.
    emit eventSent(QJsonObject { { QStringLiteral("event"), inner }, { QStringLiteral("target"), m_id } });
}
