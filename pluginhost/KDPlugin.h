#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

class QWidget;

// Base of everything that can sit on a console key or the touch screen. The plug-in host
// creates instances without a parent and owns them; host and plug-in exchange nothing but
// JSON objects: downward through eventReceived (with a reply the plug-in may fill), upward
// through eventSent.
class KDPlugin : public QObject {
    Q_OBJECT
public:
    explicit KDPlugin(QObject *parent = nullptr);
    ~KDPlugin() override;

    // Store the id as the instance id; true when the plug-in is ready.
    virtual bool init(const QString &id) = 0;
    // The host always initialises through this form. initData may hold "preset", "payload"
    // and "pluginInfo"; the default drops it. An override must store the id too.
    virtual bool init(const QString &id, const QJsonObject &initData);
    virtual void eventReceived(const QJsonObject &event, QJsonObject &reply) = 0;
    // Used with version 2 for requests from web plug-in pages; the default drops the version.
    virtual void eventReceived(const QJsonObject &event, QJsonObject &reply, int version);
    // The key face that the device panel shows and renders for the console.
    virtual QWidget *pluginWidget() = 0;
    // The settings page shown in the application.
    virtual QWidget *propertyWidget() = 0;

    QString id() const { return m_id; }
    QString category() const { return m_category; }

signals:
    // A plug-in event for the application (settings to store, settings wanted).
    void eventSent(const QJsonObject &event);
    // A plug-in event meant for the web page of a web-app plug-in.
    void eventPassThrough(const QJsonObject &event);

protected:
    // Builds {"target": id(), "event": {"type", "SDKVersion", "AppVersion"[, "payload"]}} and
    // emits it through eventSent; an undefined payload is left out.
    void sendPluginEvent(const QString &type, const QJsonValue &payload = QJsonValue(QJsonValue::Undefined));
    // Emits "qrv.kd.plugin.event.set.settings" with the complete settings object.
    void sendSetSettings(const QJsonObject &settings);
    // Emits "qrv.kd.plugin.event.get.settings"; the answer may arrive before this returns.
    void requestSettings();

    QString m_id;
    // Not set by any plug-in of this system; the host only logs it.
    QString m_category;
};
