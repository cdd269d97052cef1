// The stand-in for Streamlabs OBS, spoken to over a raw socket: the shapes of its answers and
// events, subscriptions, the promise flow, errors, its files and its fault knobs.
#include "FakeSlobsServer.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

using KdEmu::FakeSlobsServer;

namespace {
// Upper bound, in milliseconds, for every wait here; a missing answer ends the wait with an empty
// object or a failed check instead of hanging the test.
constexpr int kWaitMs = 5000;

// One raw client: writes request lines, collects what arrives, line by line.
class RawClient {
public:
    // Blocks until the TCP connection is made or kWaitMs runs out; connected() reports which
    // happened.
    explicit RawClient(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(kWaitMs);
    }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // Builds a JSON-RPC 2.0 request; args is sent even when empty, which is why the bytes the
    // server records contain "args":[].
    void call(int id, const QString &method, const QString &resource, const QJsonArray &args = {})
    {
        send(QJsonObject { { "jsonrpc", "2.0" }, { "id", id }, { "method", method },
            { "params", QJsonObject { { "resource", resource }, { "args", args } } } });
    }
    // Compact JSON never contains a newline, so the added '\n' is the only line end and the server
    // sees one request per line; QJsonDocument also sorts the keys, giving the byte order checked
    // in faultKnobs.
    void send(const QJsonObject &object) { sendRaw(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'); }
    void sendRaw(const QByteArray &bytes)
    {
        // Flushing writes the bytes now rather than when control next returns to the event loop.
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Waits for `count` more complete lines.
    QList<QJsonObject> lines(int count)
    {
        QElapsedTimer timer;
        timer.start();
        // Loops until `count` complete lines are queued or kWaitMs passes; when nothing is
        // readable within 50 ms, pending events in this thread are processed so the server,
        // created in this same thread, gets a chance to run.
        while (m_lines.size() < count && timer.elapsed() < kWaitMs) {
            if (!m_socket.waitForReadyRead(50))
                QCoreApplication::processEvents();
            // Bytes are appended to the buffer, so a line split across reads waits there until its
            // newline arrives.
            m_buffer += m_socket.readAll();
            m_reads.append(m_buffer.size());
            int end;
            // Each newline-ended chunk is kept raw and parsed; a chunk that is not a JSON object
            // becomes an empty object rather than stopping the loop.
            while ((end = m_buffer.indexOf('\n')) >= 0) {
                m_raw.append(m_buffer.left(end));
                m_lines.append(QJsonDocument::fromJson(m_buffer.left(end)).object());
                m_buffer.remove(0, end + 1);
            }
        }
        // Returns the first `count` queued lines, or fewer after a timeout; lines beyond `count`
        // stay queued, so lines(2) after three have arrived leaves the third for the next call.
        QList<QJsonObject> taken = m_lines.mid(0, count);
        m_lines = m_lines.mid(taken.size());
        return taken;
    }
    // Gives an empty object when nothing arrived in time, since value(0) on an empty list returns
    // a default object.
    QJsonObject line() { return lines(1).value(0); }
    // Nothing more arrives within a short wait.
    bool quiet()
    {
        // Waits up to 150 ms; any byte, even part of a line, or any queued line makes it return
        // false. The bytes read stay buffered for later lines() calls.
        QCoreApplication::processEvents();
        m_socket.waitForReadyRead(150);
        m_buffer += m_socket.readAll();
        return m_buffer.isEmpty() && m_lines.isEmpty();
    }
    QByteArray rawBuffer() const { return m_buffer; }
    QList<QByteArray> rawLines() const { return m_raw; }
    QTcpSocket &socket() { return m_socket; }

private:
    // The socket is a member, so the connection lasts exactly as long as the RawClient.
    QTcpSocket m_socket;
    QByteArray m_buffer;
    QList<QJsonObject> m_lines;
    QList<QByteArray> m_raw;
    QList<int> m_reads;
};

// A client of the WebSocket side: one request per message, answers collected in order.
class WebClient {
public:
    WebClient(quint16 port, const QString &path = "/api/websocket")
    {
        // The handler is connected before open, so no answer can arrive unseen; each text message
        // is parsed into one object.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived,
            [this](const QString &m) { m_messages.append(QJsonDocument::fromJson(m.toUtf8()).object()); });
        // The path selects the endpoint; a different path is used to check that the server turns
        // it away.
        m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(path)));
    }
    // Waits until the upgrade is answered: true when the socket is open and stays open.
    bool connected()
    {
        QElapsedTimer timer;
        timer.start();
        // Pumps events until the socket reports connected or kWaitMs runs out.
        while (m_socket.state() != QAbstractSocket::ConnectedState && timer.elapsed() < kWaitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        for (int i = 0; i < 5; ++i) // a refused path is closed right after the upgrade
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return m_socket.state() == QAbstractSocket::ConnectedState;
    }
    // One request per message, so unlike RawClient no newline is appended.
    void call(int id, const QString &method, const QString &resource, const QJsonArray &args = {})
    {
        m_socket.sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject { { "jsonrpc", "2.0" }, { "id", id }, { "method", method },
                              { "params", QJsonObject { { "resource", resource }, { "args", args } } } })
                .toJson(QJsonDocument::Compact)));
    }
    QJsonObject message()
    {
        // Waits for the next answer and takes messages in arrival order, or returns an empty
        // object after kWaitMs.
        QElapsedTimer timer;
        timer.start();
        while (m_messages.isEmpty() && timer.elapsed() < kWaitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return m_messages.isEmpty() ? QJsonObject() : m_messages.takeFirst();
    }

private:
    QWebSocket m_socket;
    QList<QJsonObject> m_messages;
};

// Answers, subscriptions and events all carry their payload under "result".
QJsonObject resultOf(const QJsonObject &line)
{
    return line.value("result").toObject();
}
} // namespace

class TestFakeSlobs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void answersCarryTheModel();
    void eventsReachOnlySubscribers();
    void loadAnswersPromiseThenSwitches();
    void togglesGoThroughTheirSteps();
    void badRequestsGetErrors_data();
    void badRequestsGetErrors();
    void keyRequestsAnswerAsStreamlabsDoes_data();
    void keyRequestsAnswerAsStreamlabsDoes();
    void filesFollowTheModel();
    void controlsSendTheirEvents();
    void faultKnobs();
    void refuseThenListenAgainOnTheSamePort();
    void webSocketClientsAuthoriseThenShareTheModel();

private:
    // Held by unique_ptr so init and cleanup can build a fresh folder and server around each test
    // function.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeSlobsServer> m_server;
};

void TestFakeSlobs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<FakeSlobsServer>();
    // The data folder is set before the default model loads; filesFollowTheModel then finds that
    // model's files under it without further changes.
    m_server->setDataFolder(m_dir->path());
    m_server->loadDefaultModel();
    // Fails the test early if the server cannot bind.
    QVERIFY(m_server->listen());
}

void TestFakeSlobs::cleanup()
{
    // The server is destroyed before the folder it writes into.
    m_server.reset();
    m_dir.reset();
}

void TestFakeSlobs::answersCarryTheModel()
{
    RawClient client(m_server->port());
    QVERIFY(client.connected());
    const auto main = m_server->collection(m_server->activeCollectionId());
    QVERIFY(main);

    // Request ids are arbitrary; every answer must echo its own id.
    client.call(6, "collections", "SceneCollectionsService");
    QJsonObject line = client.line();
    QCOMPARE(line.value("jsonrpc").toString(), QString("2.0"));
    QCOMPARE(line.value("id").toInt(), 6);
    const QJsonArray collections = line.value("result").toArray();
    // The default model holds two collections, with Main first and active.
    QCOMPARE(collections.size(), 2);
    QCOMPARE(collections[0].toObject().value("name").toString(), QString("Main"));

    client.call(8, "activeCollection", "SceneCollectionsService");
    QCOMPARE(resultOf(client.line()).value("id").toString(), main->id);

    client.call(14, "activeScene", "ScenesService");
    const QJsonObject scene = resultOf(client.line());
    QCOMPARE(scene.value("name").toString(), QString("Live"));
    // Scene ids carry the "scene_" prefix.
    QVERIFY(scene.value("id").toString().startsWith("scene_"));

    // A scene is addressed as Scene["id"], with its id quoted inside the resource string.
    client.call(19, "getItems", QStringLiteral("Scene[\"%1\"]").arg(scene.value("id").toString()));
    const QJsonArray items = client.line().value("result").toArray();
    QCOMPARE(items.size(), 2);
    const QJsonObject item = items[0].toObject();
    QCOMPARE(item.value("name").toString(), QString("Camera"));
    // Each item must name its source, its own id and its scene, the three ids a SceneItem resource
    // needs.
    for (const char *member : { "sourceId", "sceneItemId", "sceneId" })
        QVERIFY2(!item.value(member).toString().isEmpty(), member);

    // A SceneItem resource lists scene id, item id and source id, in that order.
    client.call(20, "getModel",
        QStringLiteral("SceneItem[\"%1\",\"%2\",\"%3\"]")
            .arg(item.value("sceneId").toString(), item.value("sceneItemId").toString(),
                item.value("sourceId").toString()));
    QCOMPARE(resultOf(client.line()).value("visible"), QJsonValue(true));

    client.call(24, "getSources", "AudioService");
    const QJsonArray audio = client.line().value("result").toArray();
    QCOMPARE(audio.size(), 3); // Mic, Desktop Audio, Camera
    const QString micId = audio[0].toObject().value("sourceId").toString();
    QVERIFY(micId.startsWith("wasapi_input_capture_"));

    client.call(23, "getModel", QStringLiteral("AudioSource[\"%1\"]").arg(micId));
    const QJsonObject mic = resultOf(client.line());
    QCOMPARE(mic.value("name").toString(), QString("Mic"));
    // The model starts with the mic unmuted and with streaming and recording both offline.
    QCOMPARE(mic.value("muted"), QJsonValue(false));

    client.call(3, "getModel", "StreamingService");
    const QJsonObject status = resultOf(client.line());
    QCOMPARE(status.value("recordingStatus").toString(), QString("offline"));
    QCOMPARE(status.value("streamingStatus").toString(), QString("offline"));
}

void TestFakeSlobs::eventsReachOnlySubscribers()
{
    RawClient subscriber(m_server->port());
    RawClient other(m_server->port());
    // Subscribing answers with a SUBSCRIPTION result whose resourceId joins service and event name
    // and whose emitter is STREAM.
    subscriber.call(17, "itemUpdated", "ScenesService");
    const QJsonObject subscription = resultOf(subscriber.line());
    QCOMPARE(subscription.value("_type").toString(), QString("SUBSCRIPTION"));
    QCOMPARE(subscription.value("resourceId").toString(), QString("ScenesService.itemUpdated"));
    QCOMPARE(subscription.value("emitter").toString(), QString("STREAM"));
    // The server keeps subscriptions per client; index 0 is the subscriber, which connected first.
    QCOMPARE(m_server->subscriptions(0), QSet<QString> { "ScenesService.itemUpdated" });

    const auto *c = m_server->collection(m_server->activeCollectionId());
    const auto &scene = c->scenes.first();
    // A visibility change through the interface, as a button makes it.
    other.call(21, "setVisibility",
        QStringLiteral("SceneItem[\"%1\",\"%2\",\"%3\"]").arg(scene.id, scene.items[0].id, scene.items[0].sourceId),
        { false });
    // The caller receives only its answer; the event goes to the subscribing client.
    QCOMPARE(other.line().value("id").toInt(), 21);
    const QJsonObject event = subscriber.line();
    QVERIFY(event.contains("id"));
    QVERIFY(event.value("id").isNull()); // null, not absent
    const QJsonObject result = resultOf(event);
    QCOMPARE(result.value("_type").toString(), QString("EVENT"));
    QCOMPARE(result.value("resourceId").toString(), QString("ScenesService.itemUpdated"));
    QCOMPARE(result.value("data").toObject().value("visible"), QJsonValue(false));
    QCOMPARE(result.value("data").toObject().value("sceneItemId").toString(), scene.items[0].id);
    // The non-subscribing client receives nothing beyond its own answer.
    QVERIFY(other.quiet());
}

void TestFakeSlobs::loadAnswersPromiseThenSwitches()
{
    RawClient client(m_server->port());
    // The collectionSwitched subscription comes first so that the switch caused by load is
    // reported; its answer is read and dropped.
    client.call(12, "collectionSwitched", "SceneCollectionsService");
    client.line();
    const QString second = m_server->collections()[1].id;
    client.call(7, "load", "SceneCollectionsService", { second });
    // load answers at once with a PROMISE subscription whose resourceId is a fresh UUID, before
    // the switch is reported.
    const QJsonObject promise = resultOf(client.line());
    QCOMPARE(promise.value("_type").toString(), QString("SUBSCRIPTION"));
    QCOMPARE(promise.value("emitter").toString(), QString("PROMISE"));
    const QString uuid = promise.value("resourceId").toString();
    QVERIFY(!QUuid::fromString(uuid).isNull());

    // Then two lines follow in order: the collectionSwitched event with the new id, and the
    // promise's own event under the same UUID.
    const QList<QJsonObject> events = client.lines(2);
    QCOMPARE(events.size(), 2);
    QCOMPARE(resultOf(events[0]).value("resourceId").toString(), QString("SceneCollectionsService.collectionSwitched"));
    QCOMPARE(resultOf(events[0]).value("data").toObject().value("id").toString(), second);
    QCOMPARE(resultOf(events[1]).value("emitter").toString(), QString("PROMISE"));
    QCOMPARE(resultOf(events[1]).value("resourceId").toString(), uuid);
    QCOMPARE(m_server->activeCollectionId(), second);
}

void TestFakeSlobs::togglesGoThroughTheirSteps()
{
    RawClient client(m_server->port());
    // Both status subscriptions are made first and their two answers dropped, so later lines are
    // only answers and events.
    client.call(1, "recordingStatusChange", "StreamingService");
    client.call(2, "streamingStatusChange", "StreamingService");
    client.lines(2);
    // Reads `count` lines and keeps the data of STREAM events, dropping the promise's event and
    // plain answers.
    auto statusSteps = [&client](int count) {
        QStringList steps;
        for (const QJsonObject &line : client.lines(count))
            if (resultOf(line).value("emitter").toString() == "STREAM")
                steps << resultOf(line).value("data").toString();
        return steps;
    };
    // Recording: the answer comes first, then two status events, starting and recording; toggling
    // again gives stopping and offline.
    client.call(5, "toggleRecording", "StreamingService");
    QCOMPARE(client.line().value("id").toInt(), 5);
    QCOMPARE(statusSteps(2), (QStringList { "starting", "recording" }));
    client.call(5, "toggleRecording", "StreamingService");
    client.line();
    QCOMPARE(statusSteps(2), (QStringList { "stopping", "offline" }));

    // Streaming answers with a PROMISE subscription; three lines follow, two status events and the
    // promise's event, which the filter drops, leaving starting and live.
    client.call(4, "toggleStreaming", "StreamingService");
    QCOMPARE(resultOf(client.line()).value("emitter").toString(), QString("PROMISE"));
    QCOMPARE(statusSteps(3), (QStringList { "starting", "live" })); // then the promise's event
    QCOMPARE(m_server->streamingStatus(), QString("live"));
}

void TestFakeSlobs::badRequestsGetErrors_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("code");
    // The expected code per row: -32600 for unparsable text, -32602 for a missing id, an id of 0
    // or an empty resource, and -32601 for an unknown method.
    QTest::newRow("not json") << QByteArray("{nope\n") << -32600;
    QTest::newRow("no id") << QByteArray(
        R"({"jsonrpc":"2.0","method":"collections","params":{"resource":"SceneCollectionsService","args":[]}})"
        "\n") << -32602;
    QTest::newRow("id 0") << QByteArray(
        R"({"id":0,"method":"collections","params":{"resource":"SceneCollectionsService"}})"
        "\n") << -32602;
    QTest::newRow("empty resource") << QByteArray(R"({"id":4,"method":"collections","params":{"resource":""}})"
                                                  "\n")
                                    << -32602;
    QTest::newRow("unknown method") << QByteArray(R"({"id":4,"method":"fly","params":{"resource":"ScenesService"}})"
                                                  "\n")
                                    << -32601;
}

void TestFakeSlobs::badRequestsGetErrors()
{
    QFETCH(QByteArray, line);
    QFETCH(int, code);
    RawClient client(m_server->port());
    // sendRaw sends the bytes unchanged, so each malformed row reaches the server exactly as
    // written.
    client.sendRaw(line);
    const QJsonObject answer = client.line();
    // An error answer carries no result, and must hold a code and a non-empty message.
    QVERIFY(!answer.contains("result"));
    QCOMPARE(answer.value("error").toObject().value("code").toInt(), code);
    QVERIFY(!answer.value("error").toObject().value("message").toString().isEmpty());
    // The connection stays usable.
    client.call(6, "collections", "SceneCollectionsService");
    // The next well-formed request is answered with its own id, so the error neither closed nor
    // desynchronised the connection.
    QCOMPARE(client.line().value("id").toInt(), 6);
}

// What the keys ask, answered as Streamlabs' remote-control API answers it: a source is muted
// through its audio source (AudioSource.setMuted); a Source has no setMuted, and a method a
// resource lacks is METHOD_NOT_FOUND, the model left as it was.
void TestFakeSlobs::keyRequestsAnswerAsStreamlabsDoes_data()
{
    QTest::addColumn<QString>("resource"); // <mic>, <brb>, <item> stand for the demo model's ids
    QTest::addColumn<QString>("method");
    QTest::addColumn<QJsonArray>("args");
    QTest::addColumn<int>("error"); // 0: a result
    QTest::addColumn<QString>("state"); // the model afterwards
    QTest::newRow("audio source mutes") << "AudioSource[\"<mic>\"]"
                                        << "setMuted" << QJsonArray { true } << 0 << "Mic muted";
    QTest::newRow("a source has no setMuted") << "Source[\"<mic>\"]"
                                              << "setMuted" << QJsonArray { true } << -32601 << "Mic unmuted";
    QTest::newRow("scene made active") << "ScenesService"
                                       << "makeSceneActive" << QJsonArray { "<brb>" } << 0 << "scene Be Right Back";
    // <item> is replaced by three already quoted ids, so this resource needs no quotes of its own.
    QTest::newRow("item hidden") << "SceneItem[<item>]"
                                 << "setVisibility" << QJsonArray { false } << 0 << "Overlay hidden";
}

void TestFakeSlobs::keyRequestsAnswerAsStreamlabsDoes()
{
    QFETCH(QString, resource);
    QFETCH(QString, method);
    QFETCH(QJsonArray, args);
    QFETCH(int, error);
    QFETCH(QString, state);
    const QString collection = m_server->activeCollectionId();
    const FakeSlobsServer::Collection *c = m_server->collection(collection);
    QString mic, overlay, live, brb, item;
    // Finds the ids by name in the active collection: the Mic and Overlay sources.
    for (const auto &source : c->sources) {
        if (source.name == "Mic")
            mic = source.id;
        if (source.name == "Overlay")
            overlay = source.id;
    }
    // The scene named Live is kept as live and every other scene is taken as brb; the default
    // model has two scenes.
    for (const auto &scene : c->scenes)
        (scene.name == "Live" ? live : brb) = scene.id;
    // Builds the quoted scene, item and source id triple for the Live scene's Overlay item.
    for (const auto &i : m_server->scene(collection, live)->items)
        if (i.sourceId == overlay)
            item = QStringLiteral("\"%1\",\"%2\",\"%3\"").arg(live, i.id, overlay);
    // Replaces placeholders in the resource and in string arguments; for example "<brb>" in
    // makeSceneActive's argument becomes that scene's id.
    const auto ids
        = [&](QString text) { return text.replace("<mic>", mic).replace("<brb>", brb).replace("<item>", item); };
    QJsonArray sent;
    for (const QJsonValue &arg : args)
        sent << (arg.isString() ? QJsonValue(ids(arg.toString())) : arg);
    RawClient client(m_server->port());
    client.call(9, method, ids(resource), sent);
    const QJsonObject answer = client.line();
    QCOMPARE(answer.value("id").toInt(), 9);
    // A missing error gives code 0 through toInt's default, so rows expecting 0 pass only when the
    // answer has no error, and the answer must then hold a result.
    QCOMPARE(answer.value("error").toObject().value("code").toInt(), error);
    QCOMPARE(answer.contains("result"), error == 0);

    const auto *source = m_server->source(collection, mic);
    // The state starts as the mic's mute state and is replaced for scene and Overlay rows; for
    // "scene made active" it becomes "scene Be Right Back", the active scene's name.
    QString now = QStringLiteral("Mic %1").arg(source->muted ? "muted" : "unmuted");
    if (state.startsWith("scene")) {
        for (const auto &scene : m_server->collection(collection)->scenes)
            if (scene.id == m_server->collection(collection)->activeSceneId)
                now = "scene " + scene.name;
    } else if (state.startsWith("Overlay")) {
        for (const auto &i : m_server->scene(collection, live)->items)
            if (i.sourceId == overlay)
                now = QStringLiteral("Overlay %1").arg(i.visible ? "shown" : "hidden");
    }
    QCOMPARE(now, state);
}

void TestFakeSlobs::filesFollowTheModel()
{
    // Collection files live under the data folder in slobs-client/SceneCollections, one JSON file
    // per collection id.
    const QString folder = m_dir->filePath("slobs-client/SceneCollections");
    QCOMPARE(m_server->sceneCollectionsFolder(), folder);
    // A missing or unreadable file gives an empty object, so the chained lookups below yield an
    // empty name rather than failing.
    auto load = [&](const QString &id) {
        QFile file(folder + '/' + id + ".json");
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    };
    const auto *main = m_server->collection(m_server->activeCollectionId());
    QJsonObject root = load(main->id);
    const QJsonArray sources = root.value("sources").toObject().value("items").toArray();
    // The file lists every source of the collection, and exactly three of them carry audio mixer
    // data, matching the three audio sources.
    QCOMPARE(sources.size(), main->sources.size());
    int audio = 0;
    for (const QJsonValue &s : sources)
        audio += s.toObject().contains("audioMixers");
    QCOMPARE(audio, 3);
    const QJsonArray scenes = root.value("scenes").toObject().value("items").toArray();
    QCOMPARE(scenes[0].toObject().value("name").toString(), QString("Live"));
    QCOMPARE(scenes[0].toObject().value("sceneItems").toObject().value("items").toArray().size(), 2);

    // Held back, then written on release.
    m_server->setHoldFiles(true);
    // While files are held, the rename stays in memory and the file still says Live; releasing the
    // hold writes the new name.
    m_server->renameScene(main->id, main->scenes[0].id, "Starting");
    QCOMPARE(load(main->id).value("scenes").toObject().value("items").toArray()[0].toObject().value("name").toString(),
        QString("Live"));
    m_server->setHoldFiles(false);
    QCOMPARE(load(main->id).value("scenes").toObject().value("items").toArray()[0].toObject().value("name").toString(),
        QString("Starting"));

    const QString id = m_server->collections()[1].id;
    // Removing a collection deletes its file.
    m_server->removeCollection(id);
    QVERIFY(!QFile::exists(folder + '/' + id + ".json"));
}

void TestFakeSlobs::controlsSendTheirEvents()
{
    RawClient client(m_server->port());
    // Seven subscriptions, all sent with id 30; their seven answers are read and dropped so that
    // the following lines are events only.
    const char *subscriptions[][2] = { { "sourceAdded", "SourcesService" }, { "sourceUpdated", "SourcesService" },
        { "sourceRemoved", "SourcesService" }, { "itemAdded", "ScenesService" }, { "itemRemoved", "ScenesService" },
        { "collectionUpdated", "SceneCollectionsService" }, { "collectionAdded", "SceneCollectionsService" } };
    for (const auto &s : subscriptions)
        client.call(30, s[0], s[1]);
    client.lines(7);
    const QString main = m_server->activeCollectionId();
    // Reads the next event and returns its resourceId and data.
    auto next = [&client] {
        const QJsonObject r = resultOf(client.line());
        return qMakePair(r.value("resourceId").toString(), r.value("data").toObject());
    };

    // A new scene is announced as an added source, with a scene_ id.
    const QString scene = m_server->addScene(main, "New Scene");
    auto e = next();
    QCOMPARE(e.first, QString("SourcesService.sourceAdded"));
    QVERIFY(e.second.value("id").toString().startsWith("scene_"));
    const QString mic = m_server->addSource(main, "Mic 2", "wasapi_input_capture_", true);
    e = next();
    QCOMPARE(e.second.value("id").toString(), mic);
    // Only the itemAdded event is checked, not the returned item id.
    const QString item = m_server->addItem(main, scene, mic);
    QCOMPARE(next().first, QString("ScenesService.itemAdded"));
    m_server->renameSource(main, mic, "Voice");
    e = next();
    QCOMPARE(e.first, QString("SourcesService.sourceUpdated"));
    QCOMPARE(e.second.value("name").toString(), QString("Voice"));
    m_server->removeSource(main, mic); // its item goes first
    QCOMPARE(next().first, QString("ScenesService.itemRemoved"));
    QCOMPARE(next().first, QString("SourcesService.sourceRemoved"));
    // Renaming the collection reports collectionUpdated with the new name.
    m_server->renameCollection(main, "Renamed");
    e = next();
    QCOMPARE(e.first, QString("SceneCollectionsService.collectionUpdated"));
    QCOMPARE(e.second.value("name").toString(), QString("Renamed"));
    // Changes in a collection that is not loaded are not reported.
    const QString second = m_server->collections()[1].id;
    // The second collection is not the loaded one, so adding a source there sends nothing.
    m_server->addSource(second, "Elsewhere", "dshow_input_", true);
    QVERIFY(client.quiet());
    Q_UNUSED(item)
}

void TestFakeSlobs::faultKnobs()
{
    RawClient client(m_server->port());
    client.call(6, "collections", "SceneCollectionsService");
    client.line();

    // The next request is answered with the busy error instead of its result.
    m_server->setBusyAnswers(1);
    client.call(8, "activeCollection", "SceneCollectionsService");
    QCOMPARE(client.line().value("error").toObject().value("message").toString(), QString("API server is busy"));

    // While repeating is on, each answer is sent twice, so one request yields two lines.
    m_server->setRepeatAnswers(true);
    client.call(8, "activeCollection", "SceneCollectionsService");
    QCOMPARE(client.lines(2).size(), 2);
    m_server->setRepeatAnswers(false);

    // Pushes an answer with id 14 that no request asked for; the client reads it like any other
    // line.
    m_server->sendAnswer(14, QJsonObject { { "name", "x" }, { "id", "scene_x" } });
    QCOMPARE(client.line().value("id").toInt(), 14);

    // The event reaches this client even though it never subscribed to sceneSwitched.
    m_server->sendEvent("ScenesService.sceneSwitched", QJsonObject { { "id", "scene_x" } }, false);
    QCOMPARE(resultOf(client.line()).value("resourceId").toString(), QString("ScenesService.sceneSwitched"));

    // Three lines in one write arrive together.
    m_server->batchNextLines(3);
    // With batching set, the three answers come in one write and all three lines are read.
    for (int i = 0; i < 3; ++i)
        client.call(8, "activeCollection", "SceneCollectionsService");
    QCOMPARE(client.lines(3).size(), 3);

    // A line in two writes: the first half arrives alone.
    m_server->setSplitLines(true);
    // The answer is split across two writes; peeking up to 1 MiB without consuming shows no
    // newline yet, and line() then joins both halves.
    client.call(8, "activeCollection", "SceneCollectionsService");
    QTRY_VERIFY_WITH_TIMEOUT(client.socket().bytesAvailable() > 0, kWaitMs);
    QVERIFY(!client.socket().peek(1 << 20).contains('\n'));
    QCOMPARE(client.line().value("id").toInt(), 8);
    m_server->setSplitLines(false);

    // Raw bytes as given: blank line, "{}", a NUL, a string id, no id, a long line.
    const QByteArray longLine = "{\"id\":null,\"pad\":\"" + QByteArray(70 * 1024, 'x') + "\"}\n";
    // bytesAvailable counts every byte without reading: "\n" is 1, "{}\n" 3, the NUL with "x\n" 3,
    // {"id":"3"} with its newline 11, {"result":{}} with its newline 14, plus the line padded with
    // 70 KiB.
    m_server->sendRaw(QByteArray("\n{}\n") + QByteArray(1, '\0') + "x\n{\"id\":\"3\"}\n{\"result\":{}}\n" + longLine);
    QTRY_COMPARE_WITH_TIMEOUT(client.socket().bytesAvailable(), qint64(1 + 3 + 3 + 11 + 14 + longLine.size()), kWaitMs);

    // What the client sent, byte for byte.
    QVERIFY(m_server->receivedBytes(0).startsWith(
        R"({"id":6,"jsonrpc":"2.0","method":"collections","params":{"args":[],"resource":"SceneCollectionsService"}})"
        "\n"));

    // Dropping clients closes the server's end, so the client socket must end up unconnected.
    m_server->dropClients();
    QTRY_COMPARE_WITH_TIMEOUT(client.socket().state(), QAbstractSocket::UnconnectedState, kWaitMs);
}

void TestFakeSlobs::refuseThenListenAgainOnTheSamePort()
{
    const quint16 port = m_server->port();
    // After stopListening, a connection to the old port is refused outright rather than left
    // pending.
    m_server->stopListening();
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(!refused.waitForConnected(kWaitMs));
    QCOMPARE(refused.error(), QAbstractSocket::ConnectionRefusedError);
    // listenAgain binds the same port number, and a new client can connect there.
    QVERIFY(m_server->listenAgain());
    QCOMPARE(m_server->port(), port);
    RawClient client(port);
    QVERIFY(client.connected());
}

void TestFakeSlobs::webSocketClientsAuthoriseThenShareTheModel()
{
    // The token is set before the WebSocket listener starts; that listener has its own port, apart
    // from the line port.
    m_server->setToken("tok");
    QVERIFY(m_server->listenWebSocket());
    QVERIFY(m_server->webSocketPort() != m_server->port());
    // A temporary client on another path is closed by the server right after the upgrade, so it
    // never counts as connected.
    QVERIFY(!WebClient(m_server->webSocketPort(), "/elsewhere").connected());

    WebClient web(m_server->webSocketPort());
    QVERIFY(web.connected());
    // Before a successful auth every request is refused, a wrong token gets its own message, and
    // only the matching token is answered true.
    web.call(1, "activeSceneId", "ScenesService");
    QCOMPARE(web.message().value("error").toObject().value("message").toString(), QString("Authorization required"));
    web.call(2, "auth", "TcpServerService", { "wrong" });
    QCOMPARE(web.message().value("error").toObject().value("message").toString(), QString("Invalid token"));
    web.call(3, "auth", "TcpServerService", { "tok" });
    QCOMPARE(web.message().value("result"), QJsonValue(true));

    // Once authorised, the WebSocket client reads the same model as the line clients.
    const auto *c = m_server->collection(m_server->activeCollectionId());
    web.call(4, "activeSceneId", "ScenesService");
    QCOMPARE(web.message().value("result").toString(), c->activeSceneId);
    web.call(5, "getScenes", "ScenesService");
    const QJsonArray scenes = web.message().value("result").toArray();
    QCOMPARE(scenes.size(), 2);
    // getScenes lists each scene's items under nodes, in the model's order.
    const QJsonObject node = scenes[0].toObject().value("nodes").toArray().at(0).toObject();
    QCOMPARE(node.value("sceneItemId").toString(), c->scenes[0].items[0].id);
    QCOMPARE(node.value("name").toString(), QString("Camera"));
    web.call(6, "getSourcesForCurrentScene", "AudioService");
    QStringList heard;
    for (const QJsonValue &s : web.message().value("result").toArray())
        heard << s.toObject().value("name").toString();
    QCOMPARE(heard, (QStringList { "Mic", "Desktop Audio", "Camera" }));

    // A request on one side is an event on both.
    RawClient line(m_server->port());
    // Both clients subscribe to sceneSwitched, and each drops its subscription answer.
    line.call(18, "sceneSwitched", "ScenesService");
    line.line();
    web.call(7, "sceneSwitched", "ScenesService");
    web.message();
    const QString other = c->scenes[1].id;
    // The scene change made over WebSocket reaches the caller as an event before its own answer,
    // and reaches the line client as the same event.
    web.call(8, "makeSceneActive", "ScenesService", { other });
    QCOMPARE(resultOf(web.message()).value("data").toObject().value("id").toString(), other); // the event first
    QCOMPARE(web.message().value("result"), QJsonValue(true));
    QCOMPARE(resultOf(line.line()).value("data").toObject().value("id").toString(), other);
    QCOMPARE(m_server->clientCount(), 2); // the one on another path never was a client
}

// No GUI application is needed, since only sockets and JSON are involved.
QTEST_GUILESS_MAIN(TestFakeSlobs)
#include "tst_fakeslobs.moc"
