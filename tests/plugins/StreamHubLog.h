/*
 * Collects every frame a real command hub dispatches, so the streaming and recorder button tests
 * can pick them out by task and sender. The constructor initialises the hub and then appends each
 * dispatched frame, in order, to one list. The query methods filter that list and read one field
 * from each match, so their results keep dispatch order.
 */
#pragma once

// What the buttons' hub clients sent, for the streaming and recorder button tests.

#include "hub/RemoteCommandController.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QWebSocket>

namespace StreamViewTest {

// What the views' hub clients sent, by task; a real command hub records them.
struct HubLog {
    RemoteCommandController hub;
    QList<QJsonObject> frames;
    HubLog()
    {
        // The connection is made after init(), so anything the hub dispatches while initialising
        // is not logged.
        hub.init();
        QObject::connect(&hub, &RemoteCommandController::eventDidDispatch,
            [this](QWebSocket *, const QJsonObject &r) { frames.append(r); });
    }
    // An empty sender matches every sender. For example, of(task) returns all frames of that task,
    // while of(task, "a") returns only those whose sender is "a".
    QList<QJsonObject> of(const QString &task, const QString &sender = QString()) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &f : frames)
            if (f.value("task").toString() == task && (sender.isEmpty() || f.value("sender").toString() == sender))
                out << f;
        return out;
    }
    QList<int> levels(const QString &sender) const
    {
        QList<int> out;
        // A frame without a "level" field adds 0, because toInt() on a missing value gives 0.
        for (const QJsonObject &f : of("remote.command.update.function.key.led.level", sender))
            out << f.value("level").toInt();
        return out;
    }
    QList<bool> surround(const QString &sender) const
    {
        QList<bool> out;
        for (const QJsonObject &f : of("remote.command.update.function.key.led.App.Control", sender))
            out << f.value("status").toBool();
        return out;
    }
    int colours(const QString &sender) const
    {
        return of("remote.command.update.function.key.Image.Color", sender).size();
    }
    // Unlike of(), an empty sender here matches only frames whose sender is empty or missing.
    QStringList tasks(const QString &sender) const
    {
        QStringList out;
        for (const QJsonObject &f : frames)
            if (f.value("sender").toString() == sender)
                out << f.value("task").toString();
        return out;
    }
};

} // namespace StreamViewTest
