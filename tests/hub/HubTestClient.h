#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWebSocket>
#include <QtTest>

#include <functional>

// Runs the event loop until done() holds or timeoutMs pass. Unlike QTest::qWaitFor it sleeps in
// the dispatcher, not in 10 ms steps, so a loopback round trip costs microseconds.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake; // keeps waking the dispatcher, so the deadline is seen even when all is quiet
    wake.start(50);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// A plain WebSocket client on the loopback address that records every text frame.
class HubTestClient : public QObject {
public:
    explicit HubTestClient(const QString &origin = QString())
        : socket(origin, QWebSocketProtocol::Version13)
    {
        connect(&socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            texts.append(text);
            frames.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        connect(&socket, &QWebSocket::disconnected, this, [this] { closed = true; });
    }

    // Opens and waits for the greeting (or for the hub to close the connection).
    bool open(const QUrl &url)
    {
        socket.open(url);
        if (!waitUntil([this] { return !frames.isEmpty() || closed; }, 5000) || frames.isEmpty())
            return false;
        read = 1;
        return true;
    }
    bool waitFrames(int count)
    {
        return waitUntil([&] { return frames.size() >= count; }, 5000);
    }
    void send(const QJsonObject &frame)
    {
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    }
    // The oldest frame not read yet, waiting for it when none is there.
    QJsonObject next() { return waitFrames(read + 1) ? frames.at(read++) : QJsonObject { { "timeout", true } }; }
    QJsonObject request(const QJsonObject &frame)
    {
        send(frame);
        return next();
    }

    QWebSocket socket;
    QList<QJsonObject> frames;
    QStringList texts;
    int read = 0;
    bool closed = false;
};
