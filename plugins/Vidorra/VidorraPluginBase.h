#pragma once

#include "pluginhost/KDPlugin.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>

class DelegateGoogleAnalytics;
class VidorraKeyFace;
class VidorraSettingsPage;

// What the record, stream, scene and snapshot plug-ins share: face and page, owned and
// deleted face first; the key events with their overlays and replies, given only while the
// recorder is reachable; the saved settings; the link state passed to the page; and the
// creation report 2000 ms after construction unless stored settings arrived.
class VidorraPluginBase : public KDPlugin {
    Q_OBJECT
public:
    // Takes ownership of face and page (both without a parent). usageLabel: the label of the
    // creation report ("Record", "Scene", ...).
    VidorraPluginBase(VidorraKeyFace *face, VidorraSettingsPage *page, const QString &usageLabel);
    ~VidorraPluginBase() override;

    void eventReceived(const QJsonObject &event, QJsonObject &reply) override;
    QWidget *pluginWidget() override;
    QWidget *propertyWidget() override;

    bool isConnected() const { return m_connected; }
    bool createReportPending() const { return m_createPending; }

signals:
    void imageDidClick(const QString &styleSheet);

public slots:
    void GA_WriteCreateWidget();
    void setIsConnectState(bool &connected);
    void saveProfile(QJsonObject &payload);

protected:
    // The received settings ("event" object of the did-receive-settings event).
    virtual void applySettings(const QJsonObject &inner) = 0;
    // The key's action while the recorder is reachable.
    virtual void exeAction() = 0;
    // The wiring every member makes at the end of init: link state, saves and overlay.
    void wireBase();
    void settingsArrived(const QJsonObject &inner);

    QPointer<VidorraKeyFace> m_baseFace;
    QPointer<VidorraSettingsPage> m_basePage;
    DelegateGoogleAnalytics *m_analytics = nullptr;
    bool m_connected = false;

private:
    QString m_usageLabel;
    bool m_createPending = true;
    QTimer m_createReportTimer;
};
