#pragma once

#include "hub/KdMixerPluginDelegate.h"
#include "plugins/streaming/StreamButtonController.h"
#include "plugins/streaming/StreamFamilyPolicy.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QMovie;

class DelegateGoogleAnalytics;
class QWebSocket;

// The part of a streaming button's view that both streaming families share: identity and
// type, the guarded controller, the view's own command-hub client, the button operations
// and queries handed to the controller (with the family's send gate), lock and unlock, the
// registries that connect the Record and Stream pages of a family, the key and surround
// lights and the hub's pushes. A view is a key face (types 1 to 5) or the settings page of
// the same kind (type + 5); each family derives its view class from this one.
class StreamButtonView : public QObject {
    Q_OBJECT
public:
    enum Operation { CreateWidgetButton = 1, RunWidgetButton, UpdateWidgetButton, DeleteWidgetButton, ActiveSetup };

    StreamButtonView(const StreamFamilyPolicy &policy, QObject *parent = nullptr);
    ~StreamButtonView() override;

    // What a plug-in drives its views with.
    virtual bool init(const QJsonObject &buttonInfo) = 0;
    virtual void buttonRun(QJsonObject &info) = 0;
    virtual void buttonNormal(QJsonObject *info) = 0;
    virtual void buttonClicked(QJsonObject &info) = 0;
    virtual void buttonUpdate(QJsonObject &info) = 0;
    virtual void buttonUpdate_Rename(QJsonObject &info) = 0;

    static bool isFaceType(int type) { return type >= 1 && type <= 5; }
    static bool isPageType(int type) { return type >= 6 && type <= 10; }
    // The kind (1 Scene .. 5 Audio) of a face or page type; 0 for any other type.
    static int kindOf(int type) { return isFaceType(type) ? type : isPageType(type) ? type - 5 : 0; }

    int type() const { return m_type; }
    QString uuid() const { return m_uuid; }
    QString widgetUuid() const { return m_widgetUuid; }
    StreamButtonController *controller() const { return m_controller; }
    // A settings page shares its face's controller; the pointer empties itself when it goes.
    void setController(StreamButtonController *controller) { m_controller = controller; }
    KdMixerPluginDelegate &hubClient() { return m_delegate; }
    const StreamFamilyPolicy &policy() const { return m_policy; }

    // Builds one button operation and hands it to the controller. False when dropped.
    bool sendObsButtonInfo(QWebSocket *socket, int operation, int type, const QString &uuid, const QString &widgetUuid,
        const QJsonObject *payload);
    // Builds one query by name; false for an empty type or an id below 1. The send gate may
    // still drop it (the result is then true).
    bool sendObsRequest(QWebSocket *socket, const QString &requestType, const QString &code);
    // Hands a query to the controller when the gate lets it through; true when sent.
    bool sendQuery(const QJsonObject &query);
    // The family's send gate: a controller, a connection and no failed authentication.
    virtual bool sendGateOpen() const;
    // The owning button is going: its controller stops answering.
    void beDeleted()
    {
        if (m_controller)
            m_controller->beDeleted();
    }

    void lock();
    void unlock();
    bool isLocked() const { return m_locked; }
    bool isCreated() const { return m_created; }
    bool isConnectionBroken() const { return m_connectionBroken; }
    bool isAuthenticationFailed() const { return m_authenticationFailed; }
    bool isInitCompleted() const { return m_initCompleted; }
    int lightState() const { return m_lightState; }
    int websocketPort() const { return m_port; }

    // Builds one settings-change message from the view's current values and emits it.
    void sendBackNewButtonSetting(int changedType);

    void SetDelegateGAPtr(DelegateGoogleAnalytics *analytics) { m_analytics = analytics; }
    void setWebsocketPortNumber(int port);
    void setWebsocketPassword(const QString &password);
    void UpdateConnect_Record(StreamButtonView *other);
    void UpdateConnect_Stream(StreamButtonView *other);

    // Both top widgets; the host may reparent them, and their new parent may go first.
    QWidget *deckWidget() const { return m_deckWidget; }
    QWidget *propertyInspectorWidget() const { return m_propertyWidget; }

signals:
    void eventSent(const QJsonObject &change);
    void eventUpdateSwitch_Record();
    void eventUpdateSwitch_Stream();

public slots:
    void rccResponse(const QJsonObject &frame);
    void updateLED(bool force);
    void updateLED() { updateLED(false); }
    void updateLED_Flash();
    void onUpdateFunctionKeyLedLevel();
    void onEventInitCompleted() { m_initCompleted = true; }
    void onSwitchClick(int state);
    virtual void onEventUpdateSwitch_Record();
    virtual void onEventUpdateSwitch_Stream();
    void onObsAuthenticationStateChanged(bool failed);

protected:
    // Shows a still or an animated picture on a face or preview label fitted into box; the
    // animation, when there is one, is held in movie (the previous one is released).
    static void showLabelImage(QLabel *label, QString path, QSize box, QMovie *&movie);

    // Family hooks.
    virtual void updateSetupUiDisplay(bool force) = 0;
    // The payload of "ActiveSetup" for the view's type.
    virtual QJsonObject setupPayload() const = 0;
    // The names a query by name carries.
    virtual void addQueryNames(const QString &requestType, QJsonObject &query) const = 0;
    // The live state of a Record or Stream face, for the surround lights.
    virtual bool recordingOrStreaming() const = 0;
    // Settings pages: bring the switch box in line with the family's switch and store it.
    virtual void showSwitch(bool on) = 0;
    // The current value of a member of a settings-change message.
    virtual QJsonValue changeValue(const QString &member) const = 0;
    // The ChangedType numbers that store the Record and Stream switches.
    virtual int recordSwitchChange() const = 0;
    virtual int streamSwitchChange() const = 0;

    // Reads identity from a button-info object.
    void readIdentity(const QJsonObject &info);
    // Enters a Record or Stream page into its family registry and connects it both ways to
    // every page already there (and once to itself).
    void enterRegistry();
    void leaveRegistry();
    // A face that last told the surround lights "on" tells them "off" (unusable, destroyed).
    void clearFlash();
    // Light level and colour of a key face, counted as sent only on an open connection.
    void sendLevel(int level);

    const StreamFamilyPolicy &m_policy;
    int m_type = 0;
    QString m_uuid;
    QString m_widgetUuid;
    QString m_sdkVersion;
    QString m_appVersion;
    QPointer<StreamButtonController> m_controller;
    QPointer<QWidget> m_deckWidget;
    QPointer<QWidget> m_propertyWidget;
    DelegateGoogleAnalytics *m_analytics = nullptr;

    bool m_locked = false;
    bool m_created = false;
    bool m_connectionBroken = false;
    bool m_authenticationFailed = false;
    bool m_initCompleted = false;

    int m_lightState = 3;
    int m_lastLightState = 3;
    bool m_lightFirstUpdate = true;
    bool m_lastFlashState = false;
    bool m_flashFirstUpdate = true;

    int m_port = 4444;
    QString m_password;

    // Last: goes first, so the teardown's frames leave while the view is still whole.
    KdMixerPluginDelegate m_delegate;
};
