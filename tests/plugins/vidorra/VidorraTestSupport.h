#pragma once

#include "../StreamHubLog.h"
#include "FakeRecorderServer.h"
#include "cloud/DelegateGoogleAnalytics.h"
#include "hub/RemoteCommandController.h"
#include "plugins/Vidorra/VidorraCommon.h"
#include "plugins/Vidorra/VidorraKeyFace.h"
#include "plugins/base/ButtonPlugin.h"
#include "settings/SettingsPathProvider.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QUrl>
#include <QWebSocket>

#include <memory>

namespace VidorraTest {

using HubLog = StreamViewTest::HubLog;

inline QList<DelegateGoogleAnalytics::TrackingData> reports(const QString &category)
{
    QList<DelegateGoogleAnalytics::TrackingData> out;
    for (const auto &d : DelegateGoogleAnalytics::getInstance()->recordedTrackingData())
        if (d.category == category)
            out << d;
    return out;
}

// A fresh fake recorder that new faces use, a temporary settings folder and a short creation
// report; everything is put back when it goes.
struct RecorderFixture {
    QTemporaryDir dir;
    FakeRecorderServer recorder;
    explicit RecorderFixture(bool running = true, int retryMs = 50)
    {
        SettingsPathProvider::setCurrent(SettingsPathProvider(dir.filePath("settings"), dir.filePath("data")));
        QDir().mkpath(dir.filePath("settings"));
        recorder.listen();
        QUrl url = Vidorra::recorderEndpoint();
        url.setPort(recorder.port());
        Vidorra::setRecorderEndpointForTests(url, retryMs);
        if (!running)
            recorder.stop();
        DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
        DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    }
    ~RecorderFixture() { Vidorra::setRecorderEndpointForTests(QUrl(), 0); }
};

// Until the creation report of every button made so far is due and made (or not): timers
// fire in the order they are due, however late the machine serves them, and the report's
// timer, started first, may be up to 5 % late.
inline void passCreationReports()
{
    const int delay = ButtonPlugin::createReportDelayMs();
    QTimer after;
    after.setSingleShot(true);
    after.setTimerType(Qt::PreciseTimer);
    QSignalSpy fired(&after, &QTimer::timeout);
    after.start(delay + delay / 20 + 1);
    QVERIFY(fired.wait(30000));
}

// Waits until every light frame of the greeting is in: the hub's welcome handled (its level
// goes right after the subscription), the recorder's status reply handled (a message after
// it on the same connection came through), every colour refresh scheduled so far sent (due
// before a longer timer started now), and all of it arrived (a frame sent after it did).
inline void settle(HubLog &hub, RecorderFixture &f, VidorraKeyFace &face)
{
    QTRY_VERIFY(!hub.hub.subscribers(QStringLiteral("remote.subject.functionkey.slot")).isEmpty());
    QSignalSpy messages(&face.link(), &RecorderLink::messageReceived);
    f.recorder.sendRaw(QStringLiteral(R"({"update-type":"Settle"})"));
    QTRY_VERIFY(!messages.isEmpty() && messages.last().at(1).toString().contains(QLatin1String("Settle")));
    bool due = false;
    QTimer::singleShot(RecorderLink::kColourDelayMs + 100, &face, [&due] { due = true; });
    QTRY_VERIFY(due);
    const QString marker = QStringLiteral("remote.command.update.setting.loginpage");
    const int markers = hub.of(marker).size();
    face.hubClient().updateSettingLoginPage();
    QTRY_COMPARE(hub.of(marker).size(), markers + 1);
}

// One plug-in as the host makes it: constructed, its saves collected, init, then the stored
// settings (a null payload: a new button).
template <class Plugin> struct Made {
    std::unique_ptr<Plugin> plugin;
    QList<QJsonObject> saved;
    QJsonObject lastEvent;

    explicit Made(const QString &id, const QJsonObject *payload = nullptr)
        : plugin(std::make_unique<Plugin>())
    {
        QObject::connect(plugin.get(), &KDPlugin::eventSent, [this](const QJsonObject &e) {
            saved << e.value("event").toObject().value("payload").toObject();
            lastEvent = e;
        });
        plugin->init(id);
        deliver(payload);
    }
    void deliver(const QJsonObject *payload)
    {
        QJsonObject inner { { "type", "qrv.kd.plugin.event.did.receive.settings" } };
        if (payload)
            inner.insert("payload", *payload);
        QJsonObject reply;
        plugin->eventReceived(QJsonObject { { "target", plugin->id() }, { "event", inner } }, reply);
    }
    QJsonObject key(const QString &type)
    {
        QJsonObject reply;
        plugin->eventReceived(
            QJsonObject { { "target", plugin->id() }, { "event", QJsonObject { { "type", type } } } }, reply);
        return reply;
    }
    QJsonObject last() const { return saved.isEmpty() ? QJsonObject() : saved.last(); }
};

inline QString frame(const QString &type, const QString &id)
{
    return "{\n    \"message-id\": \"" + id + "\",\n    \"request-type\": \"" + type + "\"\n}\n";
}

} // namespace VidorraTest
