/*
 * Shared helpers for the OBS tests: JSON text conversion, a ReplyLog that records what a
 * COBSController sends to its key face and settings page, an ObsFixture that sets up a
 * FakeObsStudio and the connector's globals, and small file writers. The fixture must be built
 * before any controller is added. Its constructor resets the connector globals, shortens the
 * connector's waits and points the default port at the fake. Its destructor drops the controllers
 * first, then flushes deferred deletes, then stops the fake and restores the defaults.
 */
#pragma once

#include "FakeObsStudio.h"
#include "plugins/OBS/COBSConnector.h"
#include "plugins/OBS/COBSController.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace ObsTest {

using QrvPluginObsStudio::COBSConnector;
using QrvPluginObsStudio::COBSController;

inline QJsonObject parse(const QString &text)
{
    // Text that is not a JSON object gives an empty object, so a malformed reply is logged with no
    // members rather than failing.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

inline QString toText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// What a key face and a settings page receive from their controller.
class ReplyLog : public QObject {
public:
    struct Reply {
        // Set by which of the controller's signals delivered the text.
        int target; // 1 key face, 2 settings page
        QJsonObject object;
    };
    explicit ReplyLog(COBSController *controller)
    {
        connect(controller, &COBSController::eventSentToIconButton, this, [this](const QString &text) {
            replies.append({ 1, parse(text) });
        });
        connect(controller, &COBSController::eventSentToSetup, this, [this](const QString &text) {
            replies.append({ 2, parse(text) });
        });
        // The init signal carries no text, so it is logged as a face entry under "signal". This
        // lets kinds() list it among the replies.
        connect(controller, &COBSController::eventInitCompleted, this, [this] {
            replies.append({ 1, { { "signal", "eventInitCompleted" } } });
        });
    }
    // "reply" kinds in order, each prefixed with its target ("1:OBSonOpen").
    QStringList kinds() const
    {
        QStringList out;
        for (const Reply &reply : replies)
            out.append(QString::number(reply.target) + QLatin1Char(':')
                + (reply.object.contains("reply") ? reply.object.value("reply").toString()
                                                  : reply.object.value("signal").toString()));
        return out;
    }
    // A target of 0 matches both views. Entries without a "reply" member, such as the init signal,
    // match only an empty kind.
    QList<QJsonObject> of(const QString &kind, int target = 0) const
    {
        QList<QJsonObject> out;
        for (const Reply &reply : replies)
            if (reply.object.value("reply").toString() == kind && (target == 0 || reply.target == target))
                out.append(reply.object);
        return out;
    }
    void clear() { replies.clear(); }
    QList<Reply> replies;
};

// Fast connector waits, a fake OBS Studio on a free port, and a scene folder of our own.
class ObsFixture {
public:
    // threaded: the fake runs on a thread of its own, so it keeps answering (and writing
    // its files) while a controller blocks this thread in a file wait.
    explicit ObsFixture(bool threaded = false)
    {
        // Cleared before anything is configured, so ports, timing or source types left by an
        // earlier test do not carry over.
        COBSConnector::resetGlobalsForTests();
        QrvPluginObsStudio::OBSSourceTypeList.clear();
        COBSConnector::Timing timing;
        // Sign-in polls are effectively off. Auth retries and reconnect back-off (10 ms growing to
        // at most 40 ms) are kept short so reconnect paths finish within a test's wait.
        timing.authPollMs = 60000;
        timing.authRetryMs = 40;
        timing.reconnectFirstMs = 10;
        timing.reconnectMaxMs = 40;
        COBSConnector::setTiming(timing);
        sceneFolder = folder.path() + QStringLiteral("/scenes");
        const QString path = sceneFolder;
        // The provider captures its own copy of the path, so every controller looks for scenes
        // inside this fixture's temporary folder.
        COBSController::setSceneFolderProvider([path] { return path; });
        obs = std::make_unique<FakeObsStudio>();
        obs->setSceneFolder(sceneFolder);
        obs->setModel(FakeObsStudio::demoModel());
        // Port 0 lets the system pick a free port. The port actually bound is then made the
        // connector default, so new controllers reach the fake.
        obs->listen(0);
        COBSConnector::setDefaultPort(obs->port());
        if (threaded)
            obs->startThread();
    }
    ~ObsFixture()
    {
        // Controllers go first, while the fake still answers. Any deleteLater they queued is then
        // run at once, before the globals and the fake are torn down.
        controllers.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        COBSConnector::resetGlobalsForTests();
        obs.reset();
        COBSController::setSceneFolderProvider({});
        COBSConnector::setTiming(COBSConnector::Timing());
        // Put back to 4444 so later code sees the usual default again.
        COBSConnector::setDefaultPort(4444);
        QrvPluginObsStudio::OBSSourceTypeList.clear();
    }
    COBSController *add(int type, const QString &uuid = QString())
    {
        // Without a uuid the name counts the controllers already held: the first is "face-0", the
        // next "face-1".
        const QJsonObject info { { "uuid", uuid.isEmpty() ? QStringLiteral("face-%1").arg(controllers.size()) : uuid },
            { "type", type } };
        // The fixture owns each controller (no Qt parent), so clearing the vector destroys them in
        // the destructor.
        controllers.push_back(std::make_unique<COBSController>(nullptr, &info));
        return controllers.back().get();
    }
    // Message ids the fake received from controllers (the connector's "2" and "3" left out).
    QStringList controllerIds() const
    {
        QStringList out;
        for (const QJsonObject &request : obs->requests()) {
            const QString id = request.value("message-id").toString();
            // Ids "2" and "3" belong to the connector's own requests, so only ids the controllers
            // chose are returned.
            if (id != QLatin1String("2") && id != QLatin1String("3"))
                out.append(id);
        }
        return out;
    }

    QTemporaryDir folder;
    QString sceneFolder;
    std::unique_ptr<FakeObsStudio> obs;
    std::vector<std::unique_ptr<COBSController>> controllers;
};

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate replaces any earlier content, so a rewrite of the same path leaves only the new
    // bytes.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

inline void writeJson(const QString &path, const QJsonObject &object)
{
    // Written with QJsonDocument's default indented layout.
    writeFile(path, QJsonDocument(object).toJson());
}

} // namespace ObsTest
