/*
 * Spotify-key client of the command hub. connectToServer opens the hub address, and onConnected
 * then starts taking text frames. Each frame is parsed, its secrets are taught to the redactor
 * before any logging, and it is handed on through response; a non-object becomes an error frame.
 * Each task method builds one compact JSON request with a task and, where needed, a params object.
 * It is sent only while the connection is open.
 */
#include "hub/DelegateSpotify.h"

#include "device/KdOrvelAttr.h"
#include "device/KdStrings.h"
#include "device/LogRedactor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>
#include <QtDebug>

using namespace KdRemoteCommands;

DelegateSpotify::DelegateSpotify(QObject *parent)
    : QObject(parent)
{
}

DelegateSpotify::~DelegateSpotify() = default;

void DelegateSpotify::connectToServer()
{
    // Bound once, however often this is called: a second call must not deliver frames twice.
    connect(m_socket.get(), &QWebSocket::connected, this, &DelegateSpotify::onConnected, Qt::UniqueConnection);
    m_socket->open(KdOrvelAttr::getInstance()->hubUrl());
}

void DelegateSpotify::onConnected()
{
    // Attached only after the handshake, with UniqueConnection, so opening again through
    // connectToServer does not attach it twice.
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &DelegateSpotify::onTextMessageReceived,
        Qt::UniqueConnection);
}

void DelegateSpotify::onTextMessageReceived(const QString &message)
{
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    // Runs before anything is logged, so the redacted log lines below already hide any secrets
    // this frame carries.
    LogRedactor::learnSecrets(document);
    QJsonObject frame = document.object();
    if (!document.isObject()) {
        qWarning() << "[Delegate][Spotify]Error: a frame that is not a JSON object";
        frame = QJsonObject { { kError, kErrorContentWasBroken } };
    } else {
        qDebug() << "[Delegate][Spotify][MessageReceived]" << LogRedactor::toLogText(frame);
    }
    // The handler may delete this client: nothing here touches it afterwards.
    m_socket.deliver([this, &frame] { emit response(frame); });
}

void DelegateSpotify::sendTask(const QJsonObject &frame)
{
    // Lost when the connection is not open, as the other hub clients' requests are.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void DelegateSpotify::subscribeSubjects(const QStringList &subjects)
{
    sendTask({ { kTask, kSubscribeSubjects }, { kSubjects, QJsonArray::fromStringList(subjects) } });
}

void DelegateSpotify::queryAuthorizationState()
{
    sendTask({ { kTask, kSpotifyQueryAuthorizationState } });
}

void DelegateSpotify::queryDevices()
{
    sendTask({ { kTask, kSpotifyQueryDevices } });
}

void DelegateSpotify::transferDevice(const QString &deviceId)
{
    // The hub's transfer handler reads params.device_id and ignores a request that lacks it.
    sendTask({ { kTask, kSpotifyTransferDevice }, { kParams, QJsonObject { { "device_id", deviceId } } } });
}

void DelegateSpotify::play()
{
    sendTask({ { kTask, kSpotifyPlay } });
}

void DelegateSpotify::pause()
{
    sendTask({ { kTask, kSpotifyPause } });
}

void DelegateSpotify::nextTrack()
{
    sendTask({ { kTask, kSpotifyNextTrack } });
}

void DelegateSpotify::prevTrack()
{
    sendTask({ { kTask, kSpotifyPrevTrack } });
}

void DelegateSpotify::setVolume(int volume)
{
    sendTask({ { kTask, kSpotifySetVolume }, { kParams, QJsonObject { { "volume", volume } } } });
}

void DelegateSpotify::setShuffleState(bool state)
{
    sendTask({ { kTask, kSpotifyShuffleState }, { kParams, QJsonObject { { "state", state } } } });
}

void DelegateSpotify::setRepeateState(int state)
{
    // Sent as given. The hub turns anything that is not a whole number into 0 and clamps the
    // result to 0..2, so 5 becomes 2.
    sendTask({ { kTask, kSpotifyRepeatMode }, { kParams, QJsonObject { { "state", state } } } });
}
