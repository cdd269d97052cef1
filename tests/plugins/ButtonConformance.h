#pragma once

// The conformance suite of the button pattern, one row per category. Every button family
// adds its rows to the table in tst_buttonconformance.cpp; the checks are the pattern's own:
// the reply table, the exact settings envelope, "CreateWidget" once for new buttons only, and
// the hub cycle against the real command hub. Everything goes through the plug-in host.

#include "cloud/DelegateGoogleAnalytics.h"
#include "device/KdOrvelAttr.h"
#include "hub/RemoteCommandController.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "pluginhost/PluginEvent.h"
#include "plugins/base/ButtonKeyFace.h"
#include "plugins/base/ButtonPlugin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QWebSocket>

#include <functional>

struct ButtonFixture;

struct ConformanceRow {
    QString category;
    // The face of a new button, and the usage-report action and label ("" = no reports).
    QString offTitle;
    QString offImage;
    QString analyticsAction;
    QString analyticsLabel;
    // The hub cycle: subject, query command, an answer that turns the face on and the picture
    // the face then shows. An empty subject skips the cycle.
    QString subject;
    QString query;
    QJsonObject onAnswer;
    QString onImage;
    // The member's own payload keys, after the common ones.
    QStringList memberKeys;
    // The common payload keys and the one that holds the title.
    QStringList commonKeys { "offTitle", "onTitle", "offImagePath", "onImagePath" };
    QString titleKey = "offTitle";
    // The replies of key.down, key.up and app.triggered (the last for a button with default settings,
    // "id" standing for the instance id).
    QJsonObject keyDownReply { { "success", "test to show key down success message" },
        { "error", "test to show key down fail message" } };
    QJsonObject keyUpReply { { "success", "test to show key up success message" } };
    QJsonObject triggerReply { { "success", "test to show app trigger success message" } };
    // Whether app.triggered with default settings sends the execution report.
    bool triggerReports = true;
    // How many execution reports one press sends.
    int executeReports = 1;
    // Whether app.triggered clears the pressed overlay before the action.
    bool triggerClearsOverlay = false;
    // The event types a new button sends through the host while it is created.
    QStringList typesAtCreation;
    QString titleEdit = "leTitle";
    // Set for buttons that act only while usable: brings button id there (false on failure);
    // before it the three events are answered with nothing and show nothing.
    std::function<bool(ButtonFixture &, const QString &)> makeUsable;
};
Q_DECLARE_METATYPE(ConformanceRow)

// A plug-in host with the built-in classes, a real hub on a loopback port, and a stand-in
// application that answers forwarded commands from a table.
struct ButtonFixture {
    RemoteCommandController hub;
    QList<QJsonObject> sent; // what the buttons emitted through the host
    QList<QJsonObject> forwarded; // what the hub forwarded to the application
    QHash<QString, QJsonObject> answers;
    // Last: its buttons go before the hub and the lists.
    KdOrvelPluginSystem host;

    ButtonFixture()
    {
        hub.init();
        host.init();
        QObject::connect(&host, &KdInterfacePluginSystem::eventSent, [this](const QJsonObject &e) { sent.append(e); });
        QObject::connect(&hub, &RemoteCommandController::eventDidDispatch,
            [this](QWebSocket *connection, const QJsonObject &request) {
                forwarded.append(request);
                const QString task = request.value("task").toString();
                if (answers.contains(task))
                    connection->sendTextMessage(
                        QString::fromUtf8(QJsonDocument(answers.value(task)).toJson(QJsonDocument::Compact)));
            });
    }

    bool create(const QString &category, const QString &id, const QJsonObject *payload = nullptr)
    {
        QJsonObject request { { "category", category }, { "id", id } };
        if (payload)
            request.insert("payload", *payload);
        QJsonObject reply;
        host.createPluginInstance(request, reply);
        return !reply.contains("error");
    }
    ButtonKeyFace *face(const QString &id) { return qobject_cast<ButtonKeyFace *>(host.queryPluginWidget(id)); }
    QWidget *page(const QString &id) { return host.queryPluginPropertyWidget(id); }
    QJsonObject event(const QString &id, const QString &type, const QJsonValue &payload = QJsonValue::Undefined)
    {
        QJsonObject reply;
        host.sentEvent(PluginEvent::make(id, type, payload), reply);
        return reply;
    }
    QStringList forwardedTasks() const
    {
        QStringList tasks;
        for (const QJsonObject &frame : forwarded)
            tasks << frame.value("task").toString();
        return tasks;
    }
};

inline QList<DelegateGoogleAnalytics::TrackingData> reports(const QString &category)
{
    QList<DelegateGoogleAnalytics::TrackingData> matching;
    for (const auto &data : DelegateGoogleAnalytics::getInstance()->recordedTrackingData())
        if (data.category == category)
            matching << data;
    return matching;
}
