/*
 * Supports the web-app container tests with a local WebSocket server standing in for the command
 * hub, helpers that spin the event loop, a plug-in information record with its pictures on disk,
 * and a filter over recorded usage reports. FakeHub::listen() picks a free port and hands it to
 * KdOrvelAttr, so a container created afterwards connects to it. The server keeps every text frame
 * it receives as a JSON object and can push frames to every connected client. waitUntil() waits
 * for a condition, while settle() just lets time pass for checks that something did not happen.
 */
#pragma once

// What the web-app tests share: a stand-in hub that records the container's frames and can
// push to it, a plug-in information record, and recorded usage reports.

#include "cloud/DelegateGoogleAnalytics.h"
#include "device/KdOrvelAttr.h"
#include "settings/CommonSettingController.h"
#include "settings/SettingsPathProvider.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace WebAppTest {

// Checks done() before each event-loop pass, so a condition that already holds returns true at
// once. It returns false once timeoutMs has passed without the condition holding.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 8000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    // The 20 ms timer wakes WaitForMoreEvents even when nothing else happens, so the deadline is
    // checked at least that often.
    wake.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Objects queued by deleteLater are destroyed while waiting, so a condition can depend on
        // their destruction.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Runs events for the whole period whatever happens. Callers use it where they have nothing to
// wait for, only an absence to confirm.
inline void settle(int ms = 150)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Stands where the command hub would be: greets each client, keeps every frame it receives.
class FakeHub {
public:
    FakeHub()
        : server(QStringLiteral("fake hub"), QWebSocketServer::NonSecureMode)
    {
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            // Every pending client is taken in one signal, and each is owned by sockets until the
            // hub is destroyed.
            while (QWebSocket *socket = server.nextPendingConnection()) {
                sockets.emplace_back(socket);
                QObject::connect(socket, &QWebSocket::textMessageReceived,
                    [this](const QString &t) { frames.append(QJsonDocument::fromJson(t.toUtf8()).object()); });
                // With greet false, clients get no registration reply.
                if (greet)
                    socket->sendTextMessage(R"({"task":"remote.command.register.to.server","success":true})");
            }
        });
    }
    bool listen()
    {
        // Port 0 lets the system choose a free port, which is then read back with serverPort().
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        KdOrvelAttr::getInstance()->setPort(server.serverPort());
        return true;
    }
    void push(const QJsonObject &frame)
    {
        // Sends to every client connected so far, as one compact JSON text frame.
        for (const auto &socket : sockets)
            socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    }
    // Returns the frames whose "task" matches, in the order they arrived.
    QList<QJsonObject> tasks(const QString &task) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &f : frames)
            if (f.value("task").toString() == task)
                out.append(f);
        return out;
    }

    bool greet = true;
    QWebSocketServer server;
    QList<QJsonObject> frames;
    std::vector<std::unique_ptr<QWebSocket>> sockets;
};

// A plug-in information record for a plug-in folder with two state pictures.
inline QJsonObject pluginInfo(const QString &category, const QString &folder, const QString &code = "index.html",
    const QString &property = "property.html")
{
    // Uses two states, 0 pointing at off.png and 1 at on.png. writePictures() creates those files,
    // so paths built from the same folder resolve.
    return QJsonObject {
        { "Category", category },
        { "Type", "hotkey" },
        { "Width", 1 },
        { "Height", 1 },
        { "Title", "Record" },
        { "CodePath", folder + "/" + code },
        { "Icon", "menu.png" },
        { "PropertyInspectorPath", folder + "/" + property },
        { "States",
            QJsonArray { QJsonObject { { "Id", 0 }, { "Image", folder + "/off.png" } },
                QJsonObject { { "Id", 1 }, { "Image", folder + "/on.png" } } } },
        { "Version", "1.0.0" },
    };
}

// Both pictures are 150 x 108, off filled red and on filled green, so a test can tell which one is
// shown from a single pixel.
inline void writePictures(const QString &folder)
{
    QImage off(150, 108, QImage::Format_ARGB32);
    off.fill(QColor(200, 30, 30));
    off.save(folder + "/off.png");
    QImage on(150, 108, QImage::Format_ARGB32);
    on.fill(QColor(30, 200, 30));
    on.save(folder + "/on.png");
}

// An empty category returns every recorded report, in recording order.
inline QList<DelegateGoogleAnalytics::TrackingData> reports(const QString &category = QString())
{
    QList<DelegateGoogleAnalytics::TrackingData> out;
    for (const auto &r : DelegateGoogleAnalytics::getInstance()->recordedTrackingData())
        if (category.isEmpty() || r.category == category)
            out.append(r);
    return out;
}

} // namespace WebAppTest
