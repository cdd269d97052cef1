// The controller's link: connecting and reconnecting, the request writer and the line reader.
#include "plugins/Streamlabs/CSLOBSController.h"

#include "plugins/streaming/LoopbackListener.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <unistd.h>

namespace QrvPluginSlobs {

// Connection -------------------------------------------------------------------------------

bool CSLOBSController::listenerIsOurs(quint16 port, const QStringList &tables, uint uid)
{
    // Delegates to LoopbackListener::isOurs; ConnectToObs calls it with the current tables and the
    // process's own uid, and connects only on a true answer.
    return LoopbackListener::isOurs(port, tables, uid);
}

void CSLOBSController::setListenerTables(const QStringList &tables)
{
    // The tables belong to LoopbackListener, not to this controller, so the setting is shared by
    // every caller of listenerTables.
    LoopbackListener::setTables(tables);
}

QStringList CSLOBSController::listenerTables()
{
    return LoopbackListener::tables();
}

void CSLOBSController::setRetryScheduler(RetryScheduler scheduler)
{
    // scheduleRetry hands each retry to this function instead of QTimer::singleShot; an empty
    // function brings the timer back.
    m_scheduler = std::move(scheduler);
}

void CSLOBSController::ReconnectToObs()
{
    // Has no effect while the link is up or the controller is marked deleted, because ConnectToObs
    // returns at once in those cases.
    ConnectToObs();
}

void CSLOBSController::beDeleted()
{
    // After this, ConnectToObs and scheduleRetry return at once, so a retry that is already queued
    // finds nothing to do.
    bIsDeleted = true;
}

void CSLOBSController::setLock()
{
    // While locked, list changes are not sent to the setup view; bHasMissedUpdate records that one
    // was held back.
    bIsLock = true;
}

void CSLOBSController::setUnlock()
{
    bIsLock = false;
}

void CSLOBSController::ConnectToObs()
{
    // bIsConnectionBreak is true from construction until onOpened, so only a controller without a
    // link ever dials.
    if (!bIsConnectionBreak || bIsDeleted)
        return;
    // Clears the flag so that a queued retry task, which checks it, does nothing after this
    // attempt has run.
    m_retryPending = false;
    // On the first attempt during start-up, both views hear "OBSonOpen" and the break state once.
    // A view may answer inside that emit and start or finish a connection, so the state is checked
    // again.
    if (bIsInitialising && !bIsOBSonOpenSent) {
        bIsOBSonOpenSent = true;
        SendBackData(C_BOTH_EVENT, QJsonObject { { QStringLiteral("reply"), QStringLiteral("OBSonOpen") } });
        replyObsConnectionBreak_items(C_BOTH_EVENT, bIsConnectionBreak);
        if (!bIsConnectionBreak || bIsDeleted || tcpSocket.state() != QAbstractSocket::UnconnectedState)
            return; // a view's answer inside the emit got there first
    }
    // HostLookup, Connecting or Connected all mean that another connectToHost must not be issued.
    if (tcpSocket.state() != QAbstractSocket::UnconnectedState)
        return; // an attempt is under way
    // If no socket owned by our uid listens on nSlobsPort in the TCP tables, nothing is dialled
    // and a retry is scheduled with backoff.
    if (!listenerIsOurs(quint16(nSlobsPort), listenerTables(), uint(::getuid()))) {
        qDebug().noquote() << "[Net][OBS] No listener of our own user on port" << nSlobsPort;
        scheduleRetry();
        return;
    }
    // The outcome arrives later: success through onOpened, failure through onDisplayError.
    tcpSocket.connectToHost(
        QStringLiteral("127.0.0.1"), quint16(nSlobsPort), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

// The delay used is the value from before doubling. From 1000 ms the waits are 1000, 2000, 4000,
// 8000, then 10000 ms each time after that. onOpened resets the delay to 1000.
void CSLOBSController::scheduleRetry()
{
    // At most one retry is queued; failures reported while one waits add none.
    if (bIsDeleted || m_retryPending)
        return;
    const int delay = m_retryDelayMs;
    m_retryDelayMs = qMin(m_retryDelayMs * 2, kLongestRetryMs);
    m_retryPending = true;
    // A custom scheduler need not tie the task to this object, so the task checks through a
    // QPointer that the controller still exists.
    QPointer<CSLOBSController> self(this);
    auto task = [self] {
        // A false flag means ConnectToObs has already run since the task was queued, or the link
        // opened, so the task is stale.
        if (!self || !self->m_retryPending)
            return;
        self->m_retryPending = false;
        self->ConnectToObs();
    };
    if (m_scheduler)
        m_scheduler(delay, task);
    else
        QTimer::singleShot(delay, this, task);
}

void CSLOBSController::onOpened()
{
    bIsConnected = true;
    qDebug().noquote() << "[Net][OBS] Connect to SLOBS...>>";
    // Requests are short lines that each wait for an answer: no coalescing delay.
    tcpSocket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // This must come before the requests below, because sendSLObsRequest refuses every request
    // while bIsConnectionBreak is set.
    bIsConnectionBreak = false;
    // A link that opens resets the backoff, so the next outage is retried after 1000 ms again.
    m_retryDelayMs = kFirstRetryMs;
    m_retryPending = false;
    // During start-up ConnectToObs has already told the views. After start-up, each new link tells
    // them again.
    if (!bIsInitialising) {
        SendBackData(C_BOTH_EVENT, QJsonObject { { QStringLiteral("reply"), QStringLiteral("OBSonOpen") } });
        replyObsConnectionBreak_items(C_BOTH_EVENT, false);
    }
    const QString streaming = QStringLiteral("StreamingService");
    const QString collections = QStringLiteral("SceneCollectionsService");
    const QString scenes = QStringLiteral("ScenesService");
    const QString sources = QStringLiteral("SourcesService");
    // Types 2 and 3 use only the streaming service. getModel (id 3) fetches the present state,
    // then a status subscription follows. handleLine drops the answers to ids 1 and 2, and the
    // later events arrive without a numeric id.
    if (nType == 2 || nType == 3) {
        // These types need no collection list, so start-up ends as soon as the link opens.
        bIsInitialising = false;
        replyObsConnectionBreak_items(C_BOTH_EVENT, false);
        sendSLObsRequest(QStringLiteral("getModel"), 3, streaming, {});
        if (nType == 2)
            sendSLObsRequest(QStringLiteral("recordingStatusChange"), 1, streaming, {});
        else
            sendSLObsRequest(QStringLiteral("streamingStatusChange"), 2, streaming, {});
    } else if (nType == 1 || nType == 4 || nType == 5) {
        // Only ids 6, 8 and 14 among these have answers that handleLine acts on. The other calls
        // subscribe to events, and their own answers are dropped. Start-up for these types ends in
        // onAnswerCollections.
        sendSLObsRequest(QStringLiteral("collections"), 6, collections, {});
        sendSLObsRequest(QStringLiteral("activeCollection"), 8, collections, {});
        sendSLObsRequest(QStringLiteral("activeScene"), 14, scenes, {});
        sendSLObsRequest(QStringLiteral("sourceUpdated"), 25, sources, {});
        sendSLObsRequest(QStringLiteral("sourceAdded"), 26, sources, {});
        sendSLObsRequest(QStringLiteral("sourceRemoved"), 27, sources, {});
        sendSLObsRequest(QStringLiteral("itemAdded"), 15, scenes, {});
        sendSLObsRequest(QStringLiteral("itemRemoved"), 16, scenes, {});
        sendSLObsRequest(QStringLiteral("itemUpdated"), 17, scenes, {});
        sendSLObsRequest(QStringLiteral("sceneSwitched"), 18, scenes, {});
        sendSLObsRequest(QStringLiteral("collectionAdded"), 9, collections, {});
        sendSLObsRequest(QStringLiteral("collectionRemoved"), 10, collections, {});
        sendSLObsRequest(QStringLiteral("collectionUpdated"), 11, collections, {});
        sendSLObsRequest(QStringLiteral("collectionSwitched"), 12, collections, {});
    }
}

void CSLOBSController::onClosed()
{
    qDebug().noquote() << "[Net][OBS] Disconnect to OBS!>>";
    // A failed attempt never set bIsConnected; onDisplayError schedules its retry.
    if (!bIsConnected)
        return; // a failed attempt; its error is handled on its own
    bIsConnected = false;
    // 4 is the value onAnswerStatus uses for "not running". The sent copies are reset too, so the
    // first state after reconnecting is reported again.
    nRecordState = nRecordStateSent = nStreamState = nStreamStateSent = 4;
    bIsConnectionBreak = true;
    // Nothing of the old link carries over: a half line, or work waiting for an answer that
    // will never come (a later, unrelated answer would otherwise act on it).
    m_readBuffer.clear();
    // handleBuffer compares the generation after each line and stops if a handler dropped the
    // link. Lines of the old link are then not acted on, and the cleared buffer is not trimmed.
    ++m_linkGeneration;
    m_itemsRequests.clear();
    bSourceTogglePending = false;
    bAudioTogglePending = false;
    bSceneSwitchPending = false;
    strSceneSwitchCollection.clear();
    // A link dropped for an overlong line waits through the backoff instead of being redialled at
    // once by the same peer.
    if (m_abortedForLength) {
        m_abortedForLength = false;
        scheduleRetry();
    } else {
        // ConnectToObs still checks for a listener and may schedule a retry instead of dialling.
        ConnectToObs();
    }
    replyObsConnectionBreak_items(C_BOTH_EVENT, true);
}

void CSLOBSController::onDisplayError(QAbstractSocket::SocketError error)
{
    qDebug().noquote() << "[ERROR] Tcp Write Data Fail!_" + tcpSocket.errorString() << int(error);
    if (bIsConnected)
        return; // a broken link also reports "disconnected", which reconnects
    // Every failed attempt is tried again, spaced out so an absent peer costs nothing.
    scheduleRetry();
    // This sends only when the state differs from the one last told to both views, so repeated
    // failures do not repeat the same message.
    if (m_bothConnectionState != int(bIsConnectionBreak))
        replyObsConnectionBreak_items(C_BOTH_EVENT, bIsConnectionBreak);
}

void CSLOBSController::onUpdateClientProgress(qint64 bytes)
{
    // The count is compared with the size of the latest request, which sendSLObsRequest stores;
    // only the log line depends on it.
    nBytesWritten += int(bytes);
    if (nBytesWritten < nBytesToWrite)
        qDebug().noquote() << "[onUpdateClientProgress] UNComplete data sending.";
    else
        qDebug().noquote() << "[onUpdateClientProgress] Complete data sending.";
}

// Writer -----------------------------------------------------------------------------------

namespace {
// Each id becomes an escaped JSON string. Scene with {"s1"} gives Scene["s1"], and an id
// containing a quote stays inside its own string.
QString resourceOf(const char *className, const QStringList &ids)
{
    QJsonArray array;
    for (const QString &id : ids)
        array.append(id);
    return QLatin1String(className) + QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}
} // namespace

QString CSLOBSController::sceneResource(const QString &sceneId)
{
    return resourceOf("Scene", { sceneId });
}

QString CSLOBSController::sceneItemResource(const QString &sceneId, const QString &sceneItemId, const QString &sourceId)
{
    return resourceOf("SceneItem", { sceneId, sceneItemId, sourceId });
}

QString CSLOBSController::audioSourceResource(const QString &sourceId)
{
    return resourceOf("AudioSource", { sourceId });
}

QString CSLOBSController::part(const QString &text, int n)
{
    // Lines are numbered from 1. For "Main\nc1", n=1 gives "Main", n=2 gives "c1", and n=3 gives
    // "" because the loop finds no second feed.
    if (n < 1)
        return QString();
    int start = 0;
    for (int line = 1; line < n; ++line) {
        const int feed = text.indexOf(QLatin1Char('\n'), start);
        if (feed < 0)
            return QString();
        start = feed + 1;
    }
    const int end = text.indexOf(QLatin1Char('\n'), start);
    // When no feed follows, the last line runs to the end of the text.
    return text.mid(start, end < 0 ? -1 : end - start);
}

bool CSLOBSController::sendSLObsRequest(QString method, int id, QString resource, QJsonArray args)
{
    // Id 0 is refused because handleLine treats id 0 as an event. Requests while the link is down
    // are dropped, not queued.
    if (!bIsConnected || tcpSocket.state() != QAbstractSocket::ConnectedState || id <= 0 || method.isEmpty()
        || bIsConnectionBreak)
        return false;
    const QJsonObject request { { QStringLiteral("jsonrpc"), QStringLiteral("2.0") }, { QStringLiteral("id"), id },
        { QStringLiteral("method"), method },
        { QStringLiteral("params"),
            QJsonObject { { QStringLiteral("resource"), resource }, { QStringLiteral("args"), args } } } };
    // Compact JSON holds no raw line feeds, so the single trailing feed ends exactly one request.
    const QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
    // Any short write counts as failure, and the byte counters keep the previous request's
    // figures.
    if (tcpSocket.write(line) != line.size())
        return false;
    nBytesWritten = 0;
    nBytesToWrite = line.size();
    return true;
}

// Reader -----------------------------------------------------------------------------------

void CSLOBSController::onTcpRead()
{
    if (tcpSocket.bytesAvailable() <= 0)
        return;
    // Whatever arrives is appended; handleBuffer keeps any incomplete tail for the next read.
    m_readBuffer += tcpSocket.readAll();
    handleBuffer();
}

void CSLOBSController::readLines(const QByteArray &bytes)
{
    m_readBuffer += bytes;
    handleBuffer();
}

void CSLOBSController::handleBuffer()
{
    // The generation and a QPointer are taken before the loop because a handler may drop the link
    // or delete the controller.
    const quint64 generation = m_linkGeneration;
    QPointer<CSLOBSController> self(this);
    // Lines are taken out before they are handled: a handler may reach the views, which may
    // call back in, and a drop clears the buffer.
    int start = 0;
    while (true) {
        const int feed = m_readBuffer.indexOf('\n', start);
        if (feed < 0)
            break;
        const QByteArray line = m_readBuffer.mid(start, feed - start);
        start = feed + 1;
        // A complete line over the limit is not handled; start = -1 tells the code after the loop
        // to drop the link.
        if (line.size() > kMaxLineBytes) {
            start = -1;
            break;
        }
        // This counts every complete line within the limit, including the ones handleLine ignores.
        ++m_linesRead;
        handleLine(line);
        if (!self || generation != m_linkGeneration)
            return;
    }
    // The unfinished tail is also checked. With 16 MiB plus one byte after the last feed, the link
    // is dropped without waiting for a feed.
    if (start < 0 || m_readBuffer.size() - start > kMaxLineBytes) {
        qDebug().noquote() << "[onTcpRead] Line longer than" << kMaxLineBytes << "bytes; dropping the link.";
        m_readBuffer.clear();
        // The flag is set only on a live link. readLines without a socket leaves it false, since
        // onClosed would never consume it.
        m_abortedForLength = bIsConnected;
        // When the close is reported, onClosed sees the flag and schedules a backed-off retry
        // instead of an immediate one.
        tcpSocket.abort();
        return;
    }
    // All handled lines are removed at once; only the partial line stays.
    m_readBuffer.remove(0, start);
}

void CSLOBSController::handleLine(const QByteArray &line)
{
    if (line.contains('\0'))
        return;
    QJsonObject message = QJsonDocument::fromJson(line).object();
    // Invalid JSON gives a null document, whose object() is empty, so it ends here too.
    if (message.isEmpty())
        return; // blank, junk, an array or "{}": nothing to act on
    qDebug().noquote() << QStringLiteral("[onTcpRead] %1")
                              .arg(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Indented)));
    if (!message.contains(QStringLiteral("id"))) {
        qDebug().noquote() << "[MSG] Dont contain id! (Invalid data)";
        return;
    }
    const QJsonValue idValue = message.take(QStringLiteral("id"));
    int id = 0;
    // A null, string or fractional id leaves id at 0 and goes to handleEvent. For example, id 3.5
    // becomes 0, and handleEvent ignores the message unless result._type is "EVENT".
    if (idValue.isDouble()) {
        const double number = idValue.toDouble();
        // The range is checked before converting: a peer's number may be far beyond any integer.
        const bool whole = std::floor(number) == number;
        // Converting a double outside the int range is undefined, so an id such as 1e20 is
        // rejected before the cast.
        if (whole && !(number >= -2147483648.0 && number <= 2147483647.0)) {
            qDebug().noquote() << "[MSG]id=" + QString::number(number, 'g', 17);
            return; // none of our ids, and not the null id of an event
        }
        if (whole)
            id = int(number);
    }
    qDebug().noquote() << "[MSG]id=" + QString::number(id);
    // Only ids whose answers carry data are routed. Answers to the subscriptions, setVisibility
    // (21), setMuted (22) and makeSceneActive (13) fall to default.
    switch (id) {
    case 0:
        handleEvent(message);
        break;
    case 3:
    case 6:
    case 8:
    case 14:
    case 19:
    case 20:
    case 23:
    case 24:
        handleResponse(id, message);
        break;
    default:
        break;
    }
}

} // namespace QrvPluginSlobs
