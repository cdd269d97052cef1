#pragma once

#include <QObject>
#include <QString>

// Relay of a browser-based sign-in page: the page's script hands its message over, the
// window that owns the relay is told. Nothing binds a page script to it yet.
class LoginHandler : public QObject {
    Q_OBJECT
public:
    explicit LoginHandler(QObject *parent = nullptr);

    QString lastMessage() const { return m_message; }

signals:
    void getResponse();

public slots:
    void recieveJsMessage(const QString &message);

private:
    QString m_message;
};
