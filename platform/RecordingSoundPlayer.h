#pragma once

#include "platform/SoundPlayer.h"

#include <QStringList>

// The test double of SoundPlayer: records every call as a line ("play",
// "setVolume 50", "setFile /a.wav", ...), lists the devices it is given, and
// finishes or fails on demand.
class RecordingSoundPlayer : public SoundPlayer {
    Q_OBJECT
public:
    explicit RecordingSoundPlayer(QObject *parent = nullptr);

    void getDeviceList(QMap<QString, QString> &devices) override;
    void setVolume(int volume) override;
    void pause() override;
    void play() override;
    void resume() override;
    void stop() override;
    void setFile(const QString &path) override;
    void setOutputDevice(const QString &deviceId) override;

    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    void setDevices(const QMap<QString, QString> &devices) { m_devices = devices; }
    QString file() const { return m_file; }
    QString outputDevice() const { return m_device; }
    bool isPlaying() const { return m_playing; }
    // As the real player: finished() only for a sound that is playing.
    void finishNow();
    void failNow();

private:
    QStringList m_calls;
    QMap<QString, QString> m_devices;
    QString m_file;
    QString m_device;
    bool m_playing = false;
};
