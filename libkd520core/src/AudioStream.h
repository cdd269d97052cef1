#pragma once

#include "AudioDevice.h"

#include <QtCore/QByteArray>
#include <QtCore/QVector>

#include <memory>

namespace KdSdk {

class AudioRingBuffer;

// A device whose I/O callback moves one block per channel between the device and
// a list of ring buffers (one ring per channel, in channel order). The capture side
// keeps each ring near half full by dropping or repeating at most one sample per
// 200 ms, when the ring's mean level over that time is a block or more away from
// half; the playback side plays silence until its ring is half full.
class AudioStream : public AudioDevice {
public:
    struct StreamBuffer {
        AudioRingBuffer *ring = nullptr; // not owned
        qint64 timerNs = 0; // last (re)start of the correction timer
        bool started = false;
        qint64 heldSum = 0; // ring levels seen by the stores since the timer's restart
        int heldCount = 0;
    };

    static constexpr qint64 kCorrectionIntervalNs = 200 * 1000000LL;

    explicit AudioStream(const AudioDevice &device);
    AudioStream(DEVICE_TYPE type, quint32 id);
    ~AudioStream();

    int startStream();
    int stopStream();
    void bindRingBuffer(AudioRingBuffer *ring);
    int ringCount() const { return m_rings.size(); }
    const AudioStreamBasicDescription &format() const { return m_format; }

    static int streamCallback(void *context, quint32 *flags, const AudioTimeStamp *timeStamp, quint32 bus,
        quint32 frames, AudioBufferList *data);
    void storeProcess(int channel, char *data, int length);
    void fetchProcess(int channel, char *data, int length);

    static bool allocateBufferList(std::unique_ptr<AudioBufferList> &list, quint32 count, quint32 bytes);
    static void releaseBufferList(std::unique_ptr<AudioBufferList> &list);

private:
    AudioStreamBasicDescription m_format;
    std::unique_ptr<AudioBufferList> m_renderBuffers;
    QVector<StreamBuffer> m_rings;
    quint32 m_lastFrameCount = 0;
    QByteArray m_scratch; // a block plus one repeated sample
};

} // namespace KdSdk
