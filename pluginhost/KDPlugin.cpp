/*
 * Gives the host's richer entry points default forms that forward to the plain pure virtuals. The
 * protected helpers wrap events in this instance's envelope before emitting them upward.
 */
#include "pluginhost/KDPlugin.h"

#include "pluginhost/PluginEvent.h"
#include "device/KdStrings.h"

KDPlugin::KDPlugin(QObject *parent)
    : QObject(parent)
{
}

KDPlugin::~KDPlugin() = default;

bool KDPlugin::init(const QString &id, const QJsonObject &initData)
{
    Q_UNUSED(initData)
    return init(id);
}

void KDPlugin::eventReceived(const QJsonObject &event, QJsonObject &reply, int version)
{
    Q_UNUSED(version)
    eventReceived(event, reply);
}

void KDPlugin::sendPluginEvent(const QString &type, const QJsonValue &payload)
{
    // The envelope's target is m_id, so init must have stored the id before any event is sent.
    emit eventSent(PluginEvent::fromPlugin(m_id, type, payload));
}

void KDPlugin::sendSetSettings(const QJsonObject &settings)
{
    emit eventSent(PluginEvent::fromPlugin(m_id, KdPluginEvent::kSetSettings, settings));
}

void KDPlugin::requestSettings()
{
    emit eventSent(PluginEvent::fromPlugin(m_id, KdPluginEvent::kGetSettings));
}
