/*
 * Wraps the real plug-in host for tests of a streaming family's buttons. The constructor saves the
 * family's view factory and, when recording, swaps in one that builds Recording views. It then
 * registers each Plugins class with a factory that notes the instance it made, and appends every
 * event the buttons emit to sent. create keeps an instance under its id only if the reply has no
 * error and one of these factories ran. The destructor restores the saved view factory.
 */
#pragma once

// The real plug-in host with a streaming family's button classes, for the OBS Studio and
// Streamlabs OBS plug-in tests.

#include "StreamViewSupport.h"
#include "pluginhost/KDPlugin.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "pluginhost/PluginEvent.h"
#include "plugins/streaming/StreamButtonPlugin.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>

#include <functional>
#include <memory>

namespace StreamViewTest {

// The real host with the family's classes (Plugins); views of the Recording class when
// recording; what the buttons stored.
template <class Family, class Recording, class... Plugins> struct PluginHost {
    FakeFamily<Family> family;
    KdOrvelPluginSystem host;
    QList<QJsonObject> sent;
    std::function<void(const QJsonObject &)> onSent;
    std::function<StreamButtonView *()> savedView;
    QPointer<StreamButtonPlugin> lastMade;
    QMap<QString, QPointer<StreamButtonPlugin>> lookup;

    explicit PluginHost(bool recording = true)
    {
        // Saved before the swap so the destructor can put the family's own factory back.
        savedView = Family::policy().makeView;
        if (recording)
            Family::policy().makeView = []() -> StreamButtonView * { return new Recording; };
        host.init();
        // The real classes, through the host; each instance remembered by the id it got.
        (track<Plugins>(), ...);
        QObject::connect(&host, &KdInterfacePluginSystem::eventSent, [this](const QJsonObject &e) {
            sent.append(e);
            if (onSent)
                onSent(e);
        });
        // Cleared last, so calls made while the host and classes were set up are not counted.
        recordedCalls().clear();
    }
    ~PluginHost() { Family::policy().makeView = savedView; }

    template <class T> void track()
    {
        host.registerPluginClass(T::kCategory, [this](const QString &) -> std::unique_ptr<KDPlugin> {
            auto plugin = std::make_unique<T>();
            // lastMade is a QPointer, so it turns null if the host later destroys this instance.
            lastMade = plugin.get();
            return plugin;
        });
    }
    StreamButtonPlugin *create(
        const QString &category, const QString &id, const QJsonValue &payload = QJsonValue::Undefined)
    {
        // Reset so a request the host rejects, or answers without calling these factories, yields
        // nullptr rather than an earlier instance.
        lastMade = nullptr;
        QJsonObject request { { "category", category }, { "id", id } };
        if (!payload.isUndefined())
            request.insert("payload", payload);
        QJsonObject reply;
        host.createPluginInstance(request, reply);
        if (reply.contains("error") || !lastMade)
            return nullptr;
        lookup.insert(id, lastMade);
        return lastMade;
    }
    // Unknown ids and instances destroyed since creation both give nullptr.
    StreamButtonPlugin *plugin(const QString &id) { return lookup.value(id); }
    QJsonObject event(const QString &id, const QString &type, const QJsonValue &payload = QJsonValue::Undefined)
    {
        QJsonObject reply;
        host.sentEvent(PluginEvent::make(id, type, payload), reply);
        return reply;
    }
    QList<QJsonObject> stored() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &e : sent)
            if (e.value("event").toObject().value("type").toString() == "qrv.kd.plugin.event.set.settings")
                out << e.value("event").toObject().value("payload").toObject();
        return out;
    }
};

} // namespace StreamViewTest
