#pragma once

#include "hub/KdMixerPluginDelegate.h"
#include "plugins/Vidorra/RecorderLink.h"

#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <memory>

class DelegateGoogleAnalytics;
class QLabel;
class QWebSocket;

// What the four recorder faces share: the 150 x 108 form (picture, title and click overlay,
// with an off picture and off title for faces that have two looks), the face's own recorder
// link and command-hub client, the key light and its colour refresh, and the safe ending:
// the link is cut from the face before it closes, so its close sequence never runs on a
// half-destroyed face.
class VidorraKeyFace : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColourDelayMs = RecorderLink::kColourDelayMs;

    VidorraKeyFace(RecorderLink::Face kind, const QString &objectName, bool twoLooks, QWidget *parent = nullptr);
    ~VidorraKeyFace() override;

    void SetDelegateGAPtr(DelegateGoogleAnalytics *analytics) { m_analytics = analytics; }
    // Each face's own: the look a UI payload describes, and the key's action.
    virtual void showWidgetIconUi(const QJsonObject &ui) { Q_UNUSED(ui) }
    virtual void exeAction() { }
    RecorderLink &link() { return *m_link; }
    KdMixerPluginDelegate &hubClient() { return m_hub; }
    QWebSocket *socket() { return m_link ? &m_link->socket() : nullptr; }
    bool isConnected() const { return m_link && m_link->isConnected(); }
    QString instanceId() const { return m_instanceId; }
    // Whether the on look is in front (faces with one look: always).
    bool showsOn() const;
    QString overlayStyle() const;

    bool sendRequestToApp(QWebSocket *socket, const QString &requestType, const QString &messageId);

signals:
    void connectStateChange(bool &connected);
    void callbackToSaveProfile(QJsonObject &payload);

public slots:
    void setImageClick(const QString &styleSheet);
    void onUpdateFunctionKeyLedLevel();
    void reconnectApp();
    void response(const QJsonObject &frame);

protected:
    // The face's look for a link that went up or down (the overlay follows on its own).
    virtual void linkStateChanged(bool up) { Q_UNUSED(up) }
    // A text from the recorder.
    virtual void recorderText(const QString &text) { Q_UNUSED(text) }

    void setInstanceId(const QString &id);
    void showLook(bool on);
    // Key light level, and its colour refreshed 200 ms later.
    void setLevel(int level);
    void scheduleColourRefresh();
    void report(const QString &category, const QString &action, const QString &label, uint value);

    QWidget *widgetPluginImageBar = nullptr;
    QLabel *imgPluginImage = nullptr;
    QLabel *imgPluginImageOff = nullptr;
    QLabel *lblPluginImageText = nullptr;
    QLabel *lblPluginImageTextOff = nullptr;
    QLabel *imgPluginImageClick = nullptr;
    DelegateGoogleAnalytics *m_analytics = nullptr;

private:
    void onLinkState(bool up);

    KdMixerPluginDelegate m_hub;
    std::unique_ptr<RecorderLink> m_link;
    QString m_instanceId;
};
