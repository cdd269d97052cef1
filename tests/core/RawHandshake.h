#pragma once

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

// Sends a WebSocket opening handshake with the given extra header lines ("Name: value\r\n"
// each) to a server of this process over a plain socket, and returns what came back: the
// server's answer head, or whatever it sent before closing.
inline QByteArray rawHandshake(quint16 port, const QByteArray &target, const QByteArray &headers)
{
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, port);
    if (!raw.waitForConnected(5000))
        return QByteArray();
    raw.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n" + headers
        + "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
          "Sec-WebSocket-Version: 13\r\n\r\n");
    QByteArray received;
    QTest::qWaitFor(
        [&] {
            received += raw.readAll();
            return received.contains("\r\n\r\n") || raw.state() != QAbstractSocket::ConnectedState;
        },
        5000);
    return received + raw.readAll();
}
