#pragma once

// Shared pieces of the Streamlabs OBS controller tests: a fake application on loopback with
// its files in a temporary folder, a recorder standing in for the button's two views, and
// helpers to read what the fake received.
#include "FakeSlobsServer.h"
#include "plugins/Streamlabs/CSLOBSController.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace SlobsTest {

using QrvPluginSlobs::CSLOBSController;

inline QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

inline QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QString nameId(const QString &name, const QString &id)
{
    return name + '\n' + id;
}

// What the key face and the settings page receive, in order, as (view, reply) pairs; each view
// may answer inside the emit, as the real views do.
class Views {
public:
    struct Reply {
        int view; // 1 face, 2 page
        QJsonObject reply;
    };
    explicit Views(CSLOBSController *controller)
        : m_controller(controller)
    {
        QObject::connect(controller, &CSLOBSController::eventSentToIconButton, controller,
            [this](const QString &text) { received(1, text); });
        QObject::connect(controller, &CSLOBSController::eventSentToSetup, controller,
            [this](const QString &text) { received(2, text); });
        QObject::connect(controller, &CSLOBSController::eventInitCompleted, controller, [this] { ++initCompleted; });
    }
    // Answer "OBSonOpen" the way the views do: CreateWidgetButton with the view's type.
    void answerOnOpen(int faceType, const QJsonObject &payload = {})
    {
        m_faceType = faceType;
        m_payload = payload;
    }
    QList<Reply> all;
    int initCompleted = 0;

    QList<QJsonObject> of(const QString &kind, int view = 0) const
    {
        QList<QJsonObject> found;
        for (const Reply &r : all)
            if (r.reply.value("reply").toString() == kind && (view == 0 || r.view == view))
                found << r.reply;
        return found;
    }
    QStringList kinds(int view = 0) const
    {
        QStringList found;
        for (const Reply &r : all)
            if (view == 0 || r.view == view)
                found << r.reply.value("reply").toString();
        return found;
    }
    // Connection states a view was told, in order.
    QList<bool> states(int view) const
    {
        QList<bool> found;
        for (const QJsonObject &r : of("ObsConnectionState", view))
            found << r.value("ConnectionState").toBool();
        return found;
    }
    void clear() { all.clear(); }

private:
    void received(int view, const QString &text)
    {
        const QJsonObject reply = parse(text);
        all.append({ view, reply });
        if (m_faceType && reply.value("reply").toString() == "OBSonOpen") {
            QJsonObject request { { "UUID", view == 1 ? "face" : "page" }, { "WidgetUuid", "" },
                { "CreateWidgetButton", view == 1 ? m_faceType : m_faceType + 5 } };
            if (!m_payload.isEmpty())
                request.insert("payload", m_payload);
            m_controller->SendRequest(compact(request));
        }
    }
    CSLOBSController *m_controller;
    int m_faceType = 0;
    QJsonObject m_payload;
};

// The fake with the default model, its files in a temporary folder the controllers read.
class Peer {
public:
    Peer()
    {
        server.setDataFolder(dir.path());
        server.loadDefaultModel();
        CSLOBSController::setSlobsDataFolder(dir.path() + "/slobs-client");
    }
    ~Peer() { CSLOBSController::setSlobsDataFolder(QString()); }
    bool listen() { return server.listen(); }

    // The ids of the request lines one client sent, in order.
    QList<int> ids(int client = 0) const
    {
        QList<int> found;
        for (const QJsonObject &line : lines(client))
            found << line.value("id").toInt();
        return found;
    }
    QList<QJsonObject> lines(int client = 0) const
    {
        QList<QJsonObject> found;
        for (const QByteArray &line : server.receivedBytes(client).split('\n'))
            if (!line.isEmpty())
                found << QJsonDocument::fromJson(line).object();
        return found;
    }
    QList<QJsonObject> linesWithMethod(const QString &method, int client = 0) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &line : lines(client))
            if (line.value("method").toString() == method)
                found << line;
        return found;
    }

    QTemporaryDir dir;
    KdEmu::FakeSlobsServer server;
};

// A controller for a key face of the given type, pointed at the peer's port.
inline std::unique_ptr<CSLOBSController> makeController(int type, quint16 port, const QString &uuid = "face-uuid")
{
    const QJsonObject info { { "type", type }, { "uuid", uuid }, { "AppName", 1 } };
    auto controller = std::make_unique<CSLOBSController>(nullptr, &info);
    controller->setSlobsPort(port);
    return controller;
}

// Retries that run when the test says so.
struct ManualRetries {
    QList<int> delays;
    QList<std::function<void()>> tasks;
    void install(CSLOBSController *controller)
    {
        controller->setRetryScheduler([this](int delay, std::function<void()> task) {
            delays << delay;
            tasks << std::move(task);
        });
    }
    bool runNext()
    {
        if (tasks.isEmpty())
            return false;
        auto task = tasks.takeFirst();
        task();
        return true;
    }
};

} // namespace SlobsTest
