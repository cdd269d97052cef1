/*
 * Builds and reads the plug-in event envelope: make nests the type and an optional payload under
 * "event" beside "target", fromPlugin starts from make and adds both version keys to the inner
 * object, and the readers pull target, type or payload back out. A missing or non-string target or
 * type reads as an empty string.
 */
#include "pluginhost/PluginEvent.h"

#include "device/KdStrings.h"

QJsonObject PluginEvent::make(const QString &target, const QString &type, const QJsonValue &payload)
{
    QJsonObject event { { KdPluginEvent::kType, type } };
    if (!payload.isUndefined())
        event.insert(KdPluginEvent::kPayload, payload);
    return QJsonObject { { KdPluginEvent::kTarget, target }, { KdPluginEvent::kEvent, event } };
}

QJsonObject PluginEvent::fromPlugin(const QString &target, const QString &type, const QJsonValue &payload)
{
    QJsonObject envelope = make(target, type, payload);
    // value() hands back a copy, so the inner object is taken out, extended and stored again under
    // the same key.
    QJsonObject event = envelope.value(KdPluginEvent::kEvent).toObject();
    event.insert(KdPluginEvent::kSDKVersion, KdPluginEvent::kSDKVersionValue);
    event.insert(KdPluginEvent::kAppVersion, KdPluginEvent::kAppVersionValue);
    envelope.insert(KdPluginEvent::kEvent, event);
    return envelope;
}

QString PluginEvent::target(const QJsonObject &event)
{
    return event.value(KdPluginEvent::kTarget).toString();
}

QString PluginEvent::type(const QJsonObject &event)
{
    return event.value(KdPluginEvent::kEvent).toObject().value(KdPluginEvent::kType).toString();
}

QJsonValue PluginEvent::payload(const QJsonObject &event)
{
    return event.value(KdPluginEvent::kEvent).toObject().value(KdPluginEvent::kPayload);
}

bool PluginEvent::isError(const QJsonObject &reply)
{
    return reply.contains(KdPluginHost::kError);
}
