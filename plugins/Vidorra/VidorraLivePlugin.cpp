/*
 * Keeps a light-sync flag per record or stream button and a group registry per kind, so that a
 * switch flipped on one button reaches the other buttons of its kind. init wires the page's edits
 * to the face; applySettings reads stored settings, records the value in the group without
 * notifying anyone and shows the look; setLedSync stores, emits and pushes the value, and
 * takeGroupValue updates another member's face and page.
 */
#include "plugins/Vidorra/VidorraLivePlugin.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/Vidorra/VidorraLiveFace.h"
#include "plugins/Vidorra/VidorraLivePage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QMap>

namespace {
// Kind -> its live members and their flags. Main thread only.
QHash<VidorraLivePlugin *, bool> &registryOf(const VidorraLiveKind &kind)
{
    // Keyed by the kind's address, so a kind must outlive its plug-ins; the first lookup of a kind
    // creates an empty group.
    static QMap<const VidorraLiveKind *, QHash<VidorraLivePlugin *, bool>> registries;
    return registries[&kind];
}
} // namespace

VidorraLivePlugin::VidorraLivePlugin(const VidorraLiveKind &kind, VidorraLiveFace *face, VidorraLivePage *page)
    : VidorraPluginBase(face, page, kind.usageLabel)
    , m_kind(kind)
    , m_face(face)
    , m_page(page)
{
}

VidorraLivePlugin::~VidorraLivePlugin()
{
    // A plug-in joins its group only when applySettings or setLedSync stores a value; removing it
    // here keeps deleted plug-ins out.
    registryOf(m_kind).remove(this);
}

QList<VidorraLivePlugin *> VidorraLivePlugin::syncGroup(const VidorraLiveKind &kind)
{
    return registryOf(kind).keys();
}

QJsonObject VidorraLivePlugin::uiPayload(const QString &title, const QString &titleOff, const QString &image,
    const QString &offImage, const QString &ledSync) const
{
    QJsonObject payload = commonUi(m_kind.pluginContext, title, image);
    addOffLook(payload, titleOff, offImage);
    payload.insert(QStringLiteral("LedSyncStatus"), ledSync);
    return { { QStringLiteral("payload"), payload } };
}

bool VidorraLivePlugin::init(const QString &id)
{
    const auto defaults = [this] {
        // Run by initBase after the id is set, so the stored default carries the uuid; light sync
        // starts on.
        return m_defaultUi = uiPayload(
                   m_kind.defaultTitle, m_kind.defaultTitle, m_kind.onImage, m_kind.offImage, QStringLiteral("true"));
    };
    if (!initBase(id, defaults))
        return false;
    connect(m_page, &VidorraLivePage::imageDidChange, m_face, &VidorraLiveFace::setImage);
    connect(m_page, &VidorraLivePage::imageOffDidChange, m_face, &VidorraLiveFace::setOffImage);
    connect(m_page, &VidorraLivePage::titleDidChange, m_face, &VidorraLiveFace::setTitle);
    connect(m_page, &VidorraLivePage::titleOffDidChange, m_face, &VidorraLiveFace::setTitleOff);
    connect(m_page, &VidorraLivePage::switchLedSyncDidChange, m_face, [this](bool &on) {
        if (m_face)
            m_face->setLedSync(on);
    });
    connect(m_page, &VidorraLivePage::switchLedSyncDidChange, this, &VidorraLivePlugin::setLedSync);
    connect(m_page, &VidorraLivePage::settingOpenLedSettingPage, m_face, &VidorraLiveFace::settingOpenLedSettingPage);
    return true;
}

void VidorraLivePlugin::applySettings(const QJsonObject &inner)
{
    const QJsonObject p = inner.value(QStringLiteral("payload")).toObject();
    QString led = p.value(QStringLiteral("LedSyncStatus")).toString();
    // Missing or empty counts as on; any other text but "true", such as "1", counts as off.
    if (led.isEmpty())
        led = QStringLiteral("true");
    bool on = led == QLatin1String("true");
    const QJsonObject ui
        = uiPayload(titleOr(p, "TitleText", m_kind.defaultTitle), titleOr(p, "TitleTextOff", m_kind.defaultTitle),
            pathOr(p, "ImagePathOn", m_kind.onImage), pathOr(p, "ImagePathOff", m_kind.offImage), led);
    allSyncLedStatus(on);
    settingsArrived(inner, ui);
}

void VidorraLivePlugin::allSyncLedStatus(bool &on)
{
    m_ledSync = on;
    registryOf(m_kind).insert(this, on);
}

void VidorraLivePlugin::setLedSync(bool &on)
{
    m_ledSync = on;
    registryOf(m_kind).insert(this, on);
    emit updateSetLedSync(on);
    // Each other member takes the value once and passes it on to no one.
    for (VidorraLivePlugin *member : registryOf(m_kind).keys())
        if (member != this)
            member->takeGroupValue(on);
}

void VidorraLivePlugin::takeGroupValue(bool on)
{
    m_ledSync = on;
    registryOf(m_kind).insert(this, on);
    if (m_face)
        m_face->setLedSync(on);
    if (m_page)
        m_page->updateSyncLedDidChange(on);
}
