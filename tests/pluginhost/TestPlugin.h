#pragma once

#include "pluginhost/KDPlugin.h"

#include <QJsonObject>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

// A plug-in that records what the host does to it. Hooks let a test act from inside the
// plug-in's own calls; a shared journal records the order of events across instances.
class TestPlugin : public KDPlugin {
    Q_OBJECT
public:
    explicit TestPlugin(QStringList *journal = nullptr, QObject *parent = nullptr)
        : KDPlugin(parent)
        , m_journal(journal)
    {
    }
    ~TestPlugin() override { note(QStringLiteral("destroyed")); }

    using KDPlugin::init;
    bool init(const QString &id) override
    {
        m_id = id;
        return initResult;
    }
    bool init(const QString &id, const QJsonObject &data) override
    {
        m_id = id;
        initData = data;
        note(QStringLiteral("init"));
        if (onInit)
            onInit(*this);
        return initResult;
    }
    using KDPlugin::eventReceived;
    void eventReceived(const QJsonObject &event, QJsonObject &reply) override
    {
        events.append(event);
        note(event.value(QStringLiteral("event")).toObject().value(QStringLiteral("type")).toString());
        if (onEvent)
            onEvent(*this, event, reply);
    }
    QWidget *pluginWidget() override { return withFace ? &face : nullptr; }
    QWidget *propertyWidget() override { return &page; }

    // Emits a plug-in event as the plug-in's own code would.
    void send(const QString &type, const QJsonValue &payload = QJsonValue(QJsonValue::Undefined))
    {
        sendPluginEvent(type, payload);
    }
    void send(const QJsonObject &envelope) { emit eventSent(envelope); }
    void askForSettings() { requestSettings(); }

    bool initResult = true;
    bool withFace = true;
    QJsonObject initData;
    QVector<QJsonObject> events;
    std::function<void(TestPlugin &)> onInit;
    std::function<void(TestPlugin &, const QJsonObject &, QJsonObject &)> onEvent;
    QWidget face;
    QWidget page;

private:
    void note(const QString &what)
    {
        if (m_journal)
            m_journal->append(m_id + QLatin1Char(':') + what);
    }
    QStringList *m_journal;
};
