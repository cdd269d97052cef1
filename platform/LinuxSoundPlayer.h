#pragma once

#include "platform/SoundPlayer.h"

#include <QAudioDecoder>
#include <QAudioFormat>
#include <QByteArray>
#include <QTimer>

#include <memory>

class PulseClient;
struct pa_operation;
struct pa_stream;

// The sound player on Linux: the file decoded by Qt Multimedia (GStreamer) to 16-bit
// stereo PCM while it plays, and streamed to the sound server's sink whose name is the
// stored identifier (its description being the name a person reads), else to the
// server's default sink. The decoder is held at most about a second ahead of the stream,
// so memory stays bounded whatever the file's length; a sound small enough is kept whole
// once decoded, so playing it again (a loop) starts at once without decoding again. The
// end of the sound is the sound server reporting the stream drained: a clip shorter than
// the stream's buffer plays and finishes like any other.
class LinuxSoundPlayer : public SoundPlayer {
    Q_OBJECT
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kBytesPerFrame = 4; // 16-bit stereo
    static constexpr int kDeviceListWaitMs = 500;
    // Decoded audio held ahead of the stream; the decoder waits while this much is queued.
    static constexpr int kQueueBytes = kSampleRate * kBytesPerFrame;
    // A sound up to this size (about 11 s) is kept whole once decoded.
    static constexpr int kKeepWholeBytes = 2 * 1024 * 1024;
    // The audio the sound server holds for the stream: enough to ride out a busy main thread.
    static constexpr int kStreamBufferMs = 250;
    static constexpr int kPumpIntervalMs = 10;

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
    // Whether the sound server has taken the stream.
    bool isStreaming() const;
    // The sink the next play() uses: the one named by the identifier when the sound server
    // has it, else empty (the server's default sink).
    QString outputDevice() const;

private:
    void unload();
    void rewind();
    void readDecoded();
    qint64 queued() const { return m_queue.size() - m_queueOffset; }
    void appendDecoded(const char *data, int size);
    void startOutput();
    void stopOutput();
    void pump();
    void writeQueued();
    void drain();
    void applyVolume();
    void end();
    void fail(const QString &why);
    void onDecodeFinished();

    QString m_deviceId; // null until set: an empty identifier is a choice too (the default)
    QString m_path;
    QAudioFormat m_format;
    // Owned without a Qt parent and dropped with deleteLater: it may be emitting when the player lets go.
    QAudioDecoder *m_decoder = nullptr;
    bool m_decoderFinished = false; // the decoder reached the file's end
    qint64 m_decodedBytes = 0; // since the decoder last started
    QByteArray m_queue; // decoded, not yet handed to the stream, from m_queueOffset on
    int m_queueOffset = 0;
    QByteArray m_whole; // the whole sound, while it is small enough
    bool m_keepWhole = true;
    bool m_atStart = true; // the queue and the decoder stand at the sound's beginning

    std::unique_ptr<PulseClient> m_client; // the stream's connection, while it plays
    pa_stream *m_stream = nullptr;
    pa_operation *m_drainOperation = nullptr;
    bool m_drained = false;
    bool m_volumePending = false;

    bool m_loaded = false;
    bool m_playing = false;
    bool m_paused = false;
    double m_volume = 1.0;
    quint64 m_generation = 0; // counts setFile calls
    QTimer m_pumpTimer;
};
