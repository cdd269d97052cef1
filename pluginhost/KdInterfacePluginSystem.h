#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// What the profile controller sees of the plug-in host. Replies are filled by reference with
// "success" or "error"; callers test for "error".
class KdInterfacePluginSystem : public QObject {
    Q_OBJECT
public:
    explicit KdInterfacePluginSystem(QObject *parent = nullptr);
    ~KdInterfacePluginSystem() override;

    virtual bool init() = 0;
    virtual void queryAllPluginCategory(QJsonObject &categories) = 0;
    virtual QStringList supportedCategoryList() const = 0;
    virtual void createPluginInstance(const QJsonObject &request, QJsonObject &reply) = 0;
    virtual void deletePluginInstance(const QString &id, QJsonObject &reply) = 0;
    virtual void deleteAllPlugins() = 0;
    virtual void sentEvent(const QJsonObject &event, QJsonObject &reply) = 0;
    virtual QWidget *queryPluginWidget(const QString &id) = 0;
    virtual QWidget *queryPluginPropertyWidget(const QString &id) = 0;

signals:
    // A plug-in event that some plug-in sent.
    void eventSent(const QJsonObject &event);
};
