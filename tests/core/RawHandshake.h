#pragma once

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <optional>

// Sends a WebSocket opening handshake with the given extra header lines ("Name: value\r\n"
// each) to a server of this process over a plain socket, and returns what came back: the
// server's answer head, or whatever it sent before closing; nothing when the server neither
// answered nor closed in time (a hung handshake is a failure of its own, not an odd answer).
inline std::optional<QByteArray> rawHandshake(quint16 port, const QByteArray &target, const QByteArray &headers)
{
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, port);
    if (!raw.waitForConnected(5000))
        return std::nullopt;
    raw.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n" + headers
        + "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
          "Sec-WebSocket-Version: 13\r\n\r\n");
    QByteArray received;
    const bool answered = QTest::qWaitFor(
        [&] {
            received += raw.readAll();
            return received.contains("\r\n\r\n") || raw.state() != QAbstractSocket::ConnectedState;
        },
        5000);
    if (!answered)
        return std::nullopt;
    return received + raw.readAll();
}
