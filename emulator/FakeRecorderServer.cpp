/*
 * Fake recorder server: refuses handshakes with the wrong path or uid, parses each text frame as a
 * JSON request, records its type, answers with the echoed message-id, and broadcasts "update-type"
 * events to every connection when state changes. Setters and getters route their work through
 * runOnPeerThread; getters copy the value out through a captured reference and return it once that
 * call returns. For start, stop and scene switches the answer is sent before the event, so the
 * requesting client sees its reply first.
 */
#include "FakeRecorderServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace {
// Booleans go out as the strings "true" and "false", matching how the recorder sends them.
QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

FakeRecorderServer::FakeRecorderServer(QObject *parent)
    : FakeWebSocketPeer(QStringLiteral("Vidorra"), parent)
{
}

FakeRecorderServer::~FakeRecorderServer() = default;

void FakeRecorderServer::onClientConnected(int connection)
{
    // Uses the path of the newest handshake; on an empty list value(-1) yields an empty string,
    // which is then refused.
    const QString path = requestPaths().value(requestPaths().size() - 1);
    const int query = path.indexOf(QLatin1Char('?'));
    const QUrlQuery items(query < 0 ? QString() : path.mid(query + 1));
    // "/Vidorra4?uid=fr&x=1" passes because only the uid item is checked; "/Vidorra4" with no
    // query has an empty uid and is closed.
    if (path.left(query < 0 ? path.size() : query) != QLatin1String("/Vidorra4")
        || items.queryItemValue(QStringLiteral("uid")) != QLatin1String("fr")) {
        ++m_refused;
        // 1008 is the WebSocket policy-violation close code; the counter feeds
        // refusedHandshakes().
        closeConnection(connection, 1008, QStringLiteral("unknown endpoint"));
    }
}

void FakeRecorderServer::reply(int connection, const QJsonObject &object)
{
    send(connection, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void FakeRecorderServer::broadcast(const QJsonObject &event)
{
    for (int connection : connections())
        reply(connection, event);
}

void FakeRecorderServer::handleText(int connection, const QString &text)
{
    // Text that is not a JSON object gives an empty object, so type and id are empty, the empty
    // type is still recorded, and the answer says "invalid JSON".
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject request = document.object();
    const QString type = request.value(QStringLiteral("request-type")).toString();
    const QString id = request.value(QStringLiteral("message-id")).toString();
    m_requestTypes.append(type);
    QJsonObject answer { { QStringLiteral("message-id"), id }, { QStringLiteral("status"), QStringLiteral("ok") } };
    if (type == QLatin1String("GetRecordStreamStatus")) {
        // The status answer replaces the default entirely and carries no "status" field.
        answer = { { QStringLiteral("message-id"), id }, { QStringLiteral("recording"), flag(m_recording) },
            { QStringLiteral("streaming"), flag(m_streaming) } };
    } else if (type == QLatin1String("StartRecording") || type == QLatin1String("StopRecording")) {
        // Replies before changing state so the answer precedes RecordingStarted or
        // RecordingStopped; if nothing changes, only the answer goes out.
        reply(connection, answer);
        setRecording(type == QLatin1String("StartRecording"));
        return;
    } else if (type == QLatin1String("StartStreaming") || type == QLatin1String("StopStreaming")) {
        reply(connection, answer);
        setStreaming(type == QLatin1String("StartStreaming"));
        return;
    } else if (type == QLatin1String("GetSceneList")) {
        QJsonArray list;
        for (const QString &scene : qAsConst(m_scenes))
            list.append(QJsonObject { { QStringLiteral("name"), scene } });
        answer.insert(QStringLiteral("current-scene"), m_currentScene);
        answer.insert(QStringLiteral("scenes"), list);
    } else if (type == QLatin1String("SetCurrentScene")) {
        const QString name = request.value(QStringLiteral("scene-name")).toString();
        // An unknown scene gets an error answer and causes no event.
        if (!m_scenes.contains(name)) {
            answer.insert(QStringLiteral("status"), QStringLiteral("error"));
            answer.insert(QStringLiteral("error"), QStringLiteral("scene not found"));
            reply(connection, answer);
            return;
        }
        answer.insert(QStringLiteral("current-scene"), name);
        reply(connection, answer);
        switchScene(name);
        return;
    } else if (type == QLatin1String("StartSnapshot")) {
        // Snapshots are only counted and answered with ok.
        ++m_snapshots;
    } else if (type != QLatin1String("MultiMode")) {
        answer.insert(QStringLiteral("status"), QStringLiteral("error"));
        answer.insert(QStringLiteral("error"),
            document.isObject() ? QStringLiteral("unknown request") : QStringLiteral("invalid JSON"));
    }
    reply(connection, answer);
}

void FakeRecorderServer::setRecording(bool recording)
{
    runOnPeerThread([this, recording] {
        // An unchanged state sends no event, so two "record on" commands produce one
        // RecordingStarted.
        if (m_recording == recording)
            return;
        m_recording = recording;
        broadcast({ { QStringLiteral("update-type"),
            recording ? QStringLiteral("RecordingStarted") : QStringLiteral("RecordingStopped") } });
    });
}

void FakeRecorderServer::setStreaming(bool streaming)
{
    runOnPeerThread([this, streaming] {
        if (m_streaming == streaming)
            return;
        m_streaming = streaming;
        broadcast({ { QStringLiteral("update-type"),
            streaming ? QStringLiteral("StreamingStarted") : QStringLiteral("StreamingStopped") } });
    });
}

void FakeRecorderServer::setScenes(const QStringList &scenes, const QString &current)
{
    runOnPeerThread([this, scenes, current] {
        // No event is sent, and the current name is not checked against the list.
        m_scenes = scenes;
        m_currentScene = current;
    });
}

bool FakeRecorderServer::switchScene(const QString &name)
{
    bool known = false;
    // Switching to the scene that is already current still broadcasts SwitchScenes.
    runOnPeerThread([this, name, &known] {
        known = m_scenes.contains(name);
        if (!known)
            return;
        m_currentScene = name;
        broadcast({ { QStringLiteral("update-type"), QStringLiteral("SwitchScenes") },
            { QStringLiteral("scene-name"), name } });
    });
    return known;
}

bool FakeRecorderServer::recording() const
{
    bool value = false;
    // Reads the state on the peer thread and returns the copy.
    runOnPeerThread([&] { value = m_recording; });
    return value;
}

bool FakeRecorderServer::streaming() const
{
    bool value = false;
    runOnPeerThread([&] { value = m_streaming; });
    return value;
}

QString FakeRecorderServer::currentScene() const
{
    QString value;
    runOnPeerThread([&] { value = m_currentScene; });
    return value;
}

QStringList FakeRecorderServer::scenes() const
{
    QStringList value;
    runOnPeerThread([&] { value = m_scenes; });
    return value;
}

int FakeRecorderServer::snapshots() const
{
    int value = 0;
    runOnPeerThread([&] { value = m_snapshots; });
    return value;
}

int FakeRecorderServer::refusedHandshakes() const
{
    int value = 0;
    runOnPeerThread([&] { value = m_refused; });
    return value;
}

QStringList FakeRecorderServer::requestTypes() const
{
    QStringList value;
    runOnPeerThread([&] { value = m_requestTypes; });
    return value;
}
