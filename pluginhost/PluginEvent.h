#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The plug-in event object {"target", "event": {"type", "payload", ...}} and the reply
// convention shared by the host, its callers and the plug-ins. An empty target sent downward
// means every live plug-in.
class PluginEvent {
public:
    PluginEvent() = delete;

    // An event made by the host or the application: no version keys. An undefined payload is
    // left out.
    static QJsonObject make(
        const QString &target, const QString &type, const QJsonValue &payload = QJsonValue(QJsonValue::Undefined));
    // An event a plug-in sends: adds "SDKVersion" and "AppVersion".
    static QJsonObject fromPlugin(
        const QString &target, const QString &type, const QJsonValue &payload = QJsonValue(QJsonValue::Undefined));

    static QString target(const QJsonObject &event);
    static QString type(const QJsonObject &event);
    static QJsonValue payload(const QJsonObject &event);

    // Callers decide success by the absence of "error"; a reply with neither key succeeded.
    static bool isError(const QJsonObject &reply);
};
