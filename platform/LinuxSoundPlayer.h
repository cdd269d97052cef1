#pragma once

#include "platform/SoundPlayer.h"

#include <QAudio>
#include <QAudioDecoder>
#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QByteArray>
#include <QTimer>

class QAudioOutput;
class QIODevice;

// The sound player on Linux: the file decoded by Qt Multimedia (GStreamer) to 16-bit
// stereo PCM and played by a QAudioOutput on the output device whose name is the
// stored identifier: the sound server's sink name, its description being the name a
// person reads. Playing starts with the first decoded data. The decoded sound is kept,
// so playing it again after stop() starts at once from its beginning.
class LinuxSoundPlayer : public SoundPlayer {
    Q_OBJECT
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kDeviceListWaitMs = 500;

    explicit LinuxSoundPlayer(QObject *parent = nullptr);
    ~LinuxSoundPlayer() override;

    void getDeviceList(QMap<QString, QString> &devices) override;
    void setVolume(int volume) override;
    void pause() override;
    void play() override;
    void resume() override;
    void stop() override;
    void setFile(const QString &path) override;
    void setOutputDevice(const QString &deviceId) override;

    bool isLoaded() const { return m_loaded; }
    bool isPlaying() const { return m_playing; }
    // The stream's state: ActiveState once the sound server takes the audio.
    QAudio::State outputState() const;
    // The device the next play() uses: the one named by the identifier, else the default.
    QAudioDeviceInfo outputDevice() const;

private:
    void unload();
    void startOutput();
    void stopOutput();
    void feed();
    void fail(const QString &why);
    void onBufferReady();
    void onDecodeFinished();
    void onOutputState(QAudio::State state);

    QString m_deviceId; // null until set: an empty identifier is a choice too (the default)
    QString m_path;
    QAudioFormat m_format;
    // Owned without Qt parents (a QAudioOutput deleted as a child crashes in Qt's
    // PulseAudio plug-in); dropped with deleteLater: they may be emitting when the player lets go.
    QAudioDecoder *m_decoder = nullptr;
    QAudioOutput *m_output = nullptr;
    QIODevice *m_sink = nullptr; // the output's, while it plays
    QByteArray m_pcm; // the decoded sound so far
    int m_written = 0; // bytes of it handed to the output
    bool m_loaded = false;
    bool m_decoded = false;
    bool m_playing = false;
    bool m_paused = false;
    qreal m_volume = 1.0;
    quint64 m_generation = 0; // counts setFile calls
    QTimer m_feedTimer;
};
