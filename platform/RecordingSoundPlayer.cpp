/*
 * Test double that records each SoundPlayer call as a text line in m_calls and keeps a playing
 * flag so finishNow() and failNow() can raise finished() and failed() when a test wants. play()
 * and resume() set the flag only when a file has been set, while setFile(), pause() and stop()
 * clear it.
 */
#include "platform/RecordingSoundPlayer.h"

RecordingSoundPlayer::RecordingSoundPlayer(QObject *parent)
    : SoundPlayer(parent)
{
}

void RecordingSoundPlayer::getDeviceList(QMap<QString, QString> &devices)
{
    m_calls << QStringLiteral("getDeviceList");
    // Entries are added to the caller's map without clearing it first; an equal key is
    // overwritten.
    for (auto it = m_devices.constBegin(); it != m_devices.constEnd(); ++it)
        devices.insert(it.key(), it.value());
}

void RecordingSoundPlayer::setVolume(int volume)
{
    m_calls << QStringLiteral("setVolume %1").arg(volume);
}

void RecordingSoundPlayer::pause()
{
    m_calls << QStringLiteral("pause");
    m_playing = false;
}

void RecordingSoundPlayer::play()
{
    m_calls << QStringLiteral("play");
    m_playing = !m_file.isEmpty();
}

void RecordingSoundPlayer::resume()
{
    m_calls << QStringLiteral("resume");
    m_playing = !m_file.isEmpty();
}

void RecordingSoundPlayer::stop()
{
    m_calls << QStringLiteral("stop");
    m_playing = false;
}

void RecordingSoundPlayer::setFile(const QString &path)
{
    m_calls << QStringLiteral("setFile %1").arg(path);
    m_playing = false;
    m_file = path;
}

void RecordingSoundPlayer::setOutputDevice(const QString &deviceId)
{
    m_calls << QStringLiteral("setOutputDevice %1").arg(deviceId);
    m_device = deviceId;
}

void RecordingSoundPlayer::finishNow()
{
    if (!m_playing)
        return;
    m_playing = false;
    emit finished();
}

void RecordingSoundPlayer::failNow()
{
    m_playing = false;
    emit failed();
}
