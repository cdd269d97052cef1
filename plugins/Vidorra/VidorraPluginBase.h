#pragma once

#include "pluginhost/KDPlugin.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <functional>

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
    // The key's action while the recorder is reachable (the face's own).
    virtual void exeAction();
    // The start of every member's init: the id, the default look (made once the id is set)
    // on face and page, and the wiring of link state, saves, overlay and usage reports.
    // False without face or page.
    bool initBase(const QString &id, const std::function<QJsonObject()> &defaultUi);
    void wireBase();
    // A UI payload on face and page.
    void showUi(const QJsonObject &ui);
    // Received settings, shown as ui.
    void settingsArrived(const QJsonObject &inner, const QJsonObject &ui);
    // The keys of a UI payload every member has; context: the member's translation context.
    QJsonObject commonUi(const char *context, const QString &title, const QString &image) const;
    // The keys of the off look, for members with two looks.
    static void addOffLook(QJsonObject &ui, const QString &titleOff, const QString &offImage);
    // A received title (kept even when empty), or fallback when there is none.
    static QString titleOr(const QJsonObject &payload, const char *key, const QString &fallback);
    // A received picture path, or fallback when there is none or it is empty.
    static QString pathOr(const QJsonObject &payload, const char *key, const QString &fallback);

    QPointer<VidorraKeyFace> m_baseFace;
    QPointer<VidorraSettingsPage> m_basePage;
    DelegateGoogleAnalytics *m_analytics = nullptr;
    bool m_connected = false;

private:
    QString m_usageLabel;
    bool m_createPending = true;
    QTimer m_createReportTimer;
};
