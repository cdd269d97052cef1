#pragma once

#include "hub/DelegateSLOBS.h"
#include "pluginhost/KDPlugin.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <functional>

class DelegateGoogleAnalytics;
class WidgetContainerIcon;
class WidgetContainerProperty;

// The plug-in behind a button written as a web page (the Streamlabs web apps). It bridges the
// host and the button's two pages: host events go to the pages through eventPassThrough, page
// requests come back through the version-2 eventReceived; it keeps and saves the button's
// settings, drives the key light and the surround lights through its hub client, and reports
// usage.
class PluginContainer : public KDPlugin {
    Q_OBJECT
public:
    explicit PluginContainer(QObject *parent = nullptr);
    ~PluginContainer() override;

    bool init(const QString &id) override;
    bool init(const QString &id, const QJsonObject &initData) override;
    void eventReceived(const QJsonObject &event, QJsonObject &reply) override;
    void eventReceived(const QJsonObject &event, QJsonObject &reply, int version) override;
    QWidget *pluginWidget() override;
    QWidget *propertyWidget() override;

    void onSetSettings();

    // The clock durations are measured with; tests set their own.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // The stored settings object as it is saved now.
    QJsonObject settingsObject() const;
    int currentState() const { return lastState; }
    DelegateSLOBS &hub() { return hubClient; }

public slots:
    void updateFunctionKeyImageColor();

private:
    void initEventHandlers();
    void passSettingsToPage();
    void setStates(const QJsonObject &request);
    void onHubResponse(const QJsonObject &frame);
    void sendLightLevel();
    void report(const QString &category, const QString &action, const QString &label, uint value);
    void colourLater();

    QPointer<WidgetContainerIcon> keyFace;
    QPointer<WidgetContainerProperty> settingsPage;
    DelegateSLOBS hubClient;
    QString category;
    QStringList titleList;
    int lastState = 0;
    QMap<int, QString> defaultAssets;
    QMap<int, QString> currentAssets;
    QString language;
    bool auraEnable = true;
    QJsonObject webAppSettings;
    QJsonObject storedSettings;
    QJsonObject pluginInfo;
    QMap<QString, std::function<void(const QJsonObject &)>> eventHandlers;
    QMap<QString, std::function<void(const QJsonObject &)>> methodHandlers;
    DelegateGoogleAnalytics *analytics = nullptr;
    bool recordTriggered = false;
    bool streamTriggered = false;
    bool recordRunning = false;
    bool streamRunning = false;
    QDateTime recordStart;
    QDateTime streamStart;
    bool sourceTriggered = false;
    bool muteTriggered = false;

    std::function<QDateTime()> m_clock;
};
