#pragma once

#include "plugins/streaming/StreamButtonController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <functional>

// A recording controller for the view tests. Like the real one it answers inside the call:
// the first ReconnectToObs announces the opening ("OBSonOpen" then the connection state)
// to both views, and `answer` may reply to a request before SendRequest returns.
class FakeStreamController : public StreamButtonController {
    Q_OBJECT
public:
    FakeStreamController(QObject *parent, const QJsonObject *info)
        : StreamButtonController(parent)
    {
        if (info)
            buttonInfo = *info;
        made().append(this);
    }
    ~FakeStreamController() override { made().removeAll(this); }

    // Every controller alive, in order of construction.
    static QList<FakeStreamController *> &made()
    {
        static QList<FakeStreamController *> list;
        return list;
    }

    void SendRequest(const QString &text) override
    {
        const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
        requests.append(request);
        if (answer)
            answer(this, request);
    }
    void ReconnectToObs() override
    {
        ++reconnects;
        if (reconnects == 1 && announceOnFirstReconnect) {
            replyBoth({ { "reply", "OBSonOpen" } });
            replyBoth({ { "reply", "ObsConnectionState" }, { "ConnectionState", broken },
                { "AuthenticationFailState", authenticationFailed } });
        }
    }
    void setLock() override { ++locks; }
    void setUnlock() override { ++unlocks; }
    void setWebsocketPortNumber(int port) override { ports.append(port); }
    void setWebsocketPassword(const QString &password, bool isFinal = true) override
    {
        passwords.append(password);
        finals.append(isFinal);
    }

    void replyFace(const QJsonObject &reply) { emit eventSentToIconButton(text(reply)); }
    void replySetup(const QJsonObject &reply) { emit eventSentToSetup(text(reply)); }
    void replyBoth(const QJsonObject &reply)
    {
        replyFace(reply);
        replySetup(reply);
    }
    static QString text(const QJsonObject &o)
    {
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }

    // Requests carrying a member (an operation such as "CreateWidgetButton", or "request-type").
    QList<QJsonObject> withMember(const QString &member) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &r : requests)
            if (r.contains(member))
                out.append(r);
        return out;
    }
    QStringList queries() const
    {
        QStringList out;
        for (const QJsonObject &r : requests)
            if (r.contains("request-type"))
                out.append(r.value("request-type").toString() + ":" + r.value("message-id").toString());
        return out;
    }

    QJsonObject buttonInfo;
    QList<QJsonObject> requests;
    int reconnects = 0;
    int locks = 0;
    int unlocks = 0;
    QList<int> ports;
    QStringList passwords;
    QList<bool> finals; // whether each password told was final
    bool announceOnFirstReconnect = true;
    bool broken = false;
    bool authenticationFailed = false;
    std::function<void(FakeStreamController *, const QJsonObject &)> answer;
};
