#pragma once

#include <QObject>
#include <QString>

// What a streaming button's two views (key face, settings page) need of the button's
// controller, whichever streaming application stands behind it. The views hand it request
// texts and hear reply texts on its signals, always on the main thread; a controller may
// answer inside SendRequest. The OBS-only members have empty defaults so the other
// families can ignore them.
class StreamButtonController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~StreamButtonController() override = default;

    // One request as JSON text; a text that is not a request is ignored.
    virtual void SendRequest(const QString &request) = 0;
    // Asks for the connection to the application; the first call announces the opening
    // ("OBSonOpen" then the connection state) to both views at once.
    virtual void ReconnectToObs() = 0;
    virtual void setLock() = 0;
    virtual void setUnlock() = 0;
    // The owning face is going: the controller stops answering.
    virtual void beDeleted() { }

    virtual void setWebsocketPortNumber(int port) { Q_UNUSED(port) }
    // Not final: what memory held while the keyring had not answered; the stored one follows.
    virtual void setWebsocketPassword(const QString &password, bool isFinal = true)
    {
        Q_UNUSED(password)
        Q_UNUSED(isFinal)
    }

signals:
    void eventSentToIconButton(const QString &reply);
    void eventSentToSetup(const QString &reply);
    void eventInitCompleted();
    // True when the application rejected the password, false when it passes again.
    void NotifyObsAuthenticationFail(bool failed);
};
