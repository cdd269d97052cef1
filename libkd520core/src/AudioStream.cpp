/*
 * Runs one device's I/O callback so that each channel's block moves to or from the ring bound at
 * the same position. Rings are bound with bindRingBuffer before startStream, and stopStream drops
 * them again. Capture streams render into render buffers they own, then store through
 * storeProcess, which applies a drift correction. Playback streams fill the device's buffers
 * through fetchProcess. A ring shared by a capture and a playback stream has a separate
 * StreamBuffer state on each side.
 */
#include "AudioStream.h"

#include "AudioRingBuffer.h"
#include "KdClock.h"

#include <QtCore/QDebug>

#include <cstring>
#include <new>

namespace KdSdk {

AudioStream::AudioStream(const AudioDevice &device)
    : AudioDevice(device)
{
}

AudioStream::AudioStream(DEVICE_TYPE type, quint32 id)
    : AudioDevice(type, id)
{
}

AudioStream::~AudioStream()
{
    // Stop the unit before the members its callback uses go away.
    stop();
}

int AudioStream::startStream()
{
    const DEVICE_TYPE type = getType();
    if (type != INPUT && type != OUTPUT) {
        qDebug("failed to get device type");
        return -4;
    }
    // The side facing this code is read: the input scope of a playback unit and the output scope
    // of a capture unit. Blocks are then sized by that side's mBytesPerFrame.
    if (getFormat(&m_format, type == OUTPUT ? kScopeInput : kScopeOutput) != 0) {
        qDebug("failed to get format");
        return -4;
    }
    if (setRenderCallback(&AudioStream::streamCallback, this) != 0) {
        qDebug("failed to set stream callback");
        return -4;
    }
    if (start() != 0) {
        qDebug("failed to start stream");
        return -4;
    }
    return 0;
}

int AudioStream::stopStream()
{
    if (stop() != 0) {
        qDebug("failed to stop stream");
        return -5;
    }
    if (getType() == INPUT) {
        releaseBufferList(m_renderBuffers);
        m_lastFrameCount = 0;
    }
    // Bindings are cleared, so the rings must be bound again before the next startStream.
    m_rings.clear();
    return 0;
}

void AudioStream::bindRingBuffer(AudioRingBuffer *ring)
{
    StreamBuffer binding;
    binding.ring = ring;
    m_rings.append(binding);
}

int AudioStream::streamCallback(
    void *context, quint32 *flags, const AudioTimeStamp *timeStamp, quint32 bus, quint32 frames, AudioBufferList *data)
{
    auto *stream = static_cast<AudioStream *>(context);
    if (!stream)
        return 0;
    if (stream->getType() == INPUT) {
        // Render buffers are sized for one block of the current frame count and rebuilt only when
        // that count changes. If allocation fails, the callback returns 0 and nothing is stored.
        if (frames != stream->m_lastFrameCount || !stream->m_renderBuffers) {
            releaseBufferList(stream->m_renderBuffers);
            if (!allocateBufferList(stream->m_renderBuffers, stream->m_format.mChannelsPerFrame,
                    frames * stream->m_format.mBytesPerFrame))
                return 0;
            stream->m_lastFrameCount = frames;
        }
        const int rc = AudioSystem::instance()->renderUnit(
            stream->getUnit(), flags, timeStamp, bus, frames, stream->m_renderBuffers.get());
        if (rc != 0)
            return rc;
        const QVector<AudioBuffer> &buffers = stream->m_renderBuffers->mBuffers;
        // Buffer i goes to ring i. Buffers without a ring, and rings without a buffer, are
        // skipped.
        for (int i = 0; i < buffers.size() && i < stream->m_rings.size(); ++i)
            stream->storeProcess(i, static_cast<char *>(buffers[i].mData), int(buffers[i].mDataByteSize));
    } else if (data) {
        for (int i = 0; i < data->mBuffers.size() && i < stream->m_rings.size(); ++i)
            stream->fetchProcess(i, static_cast<char *>(data->mBuffers[i].mData), int(data->mBuffers[i].mDataByteSize));
    }
    return 0;
}

void AudioStream::storeProcess(int channel, char *data, int length)
{
    if (channel < 0 || channel >= m_rings.size() || !data || length <= 0)
        return;
    StreamBuffer &binding = m_rings[channel];
    AudioRingBuffer *ring = binding.ring;
    if (!ring)
        return;
    // The half mark is rounded down to whole blocks. For example, with capacity 20480 and length
    // 2048 there are 10 blocks, so half is 5 blocks, or 10240 bytes. A block larger than the ring
    // gives half = 0.
    const int half = length * ((ring->totalSize() / length) / 2);
    const qint64 now = KdClock::instance()->nowNs();
    // Until the ring first reaches half, blocks are stored uncorrected. Reaching half starts the
    // timer and clears the sums.
    if (!binding.started) {
        if (ring->currentSize() >= half) {
            binding.started = true;
            binding.timerNs = now;
            binding.heldSum = 0;
            binding.heldCount = 0;
        }
        ring->store(data, length);
        return;
    }
    // The level seen by one store swings by whole blocks as the two devices' callbacks
    // interleave (a sound server delivers and asks in uneven bursts), with no drift at all.
    // Only the mean level of the interval, a block or more away from half, is drift.
    binding.heldSum += ring->currentSize();
    ++binding.heldCount;
    if (now - binding.timerNs <= kCorrectionIntervalNs) {
        ring->store(data, length);
        return;
    }
    const int sample = int(m_format.mBytesPerFrame);
    // Example: 4 stores seen, half 10240, levels summing to 49600. That gives offset 8640 against
    // band 8192 (2048 × 4), so the block's last sample is dropped.
    const qint64 offset = binding.heldSum - qint64(half) * binding.heldCount;
    const qint64 band = qint64(length) * binding.heldCount;
    binding.heldSum = 0;
    binding.heldCount = 0;
    if (offset >= band && sample > 0 && length > sample) {
        ring->store(data, length - sample);
    } else if (offset <= -band && sample > 0 && length >= sample) {
        // Repeat the block's last sample; the scratch block grows only when blocks do.
        if (m_scratch.size() < length + sample)
            m_scratch.resize(length + sample);
        std::memcpy(m_scratch.data(), data, size_t(length));
        std::memcpy(m_scratch.data() + length, data + length - sample, size_t(sample));
        ring->store(m_scratch.constData(), length + sample);
    } else {
        ring->store(data, length);
    }
    // The timer restarts only after a correction decision, so at most one sample changes per
    // interval.
    binding.timerNs = now;
}

void AudioStream::fetchProcess(int channel, char *data, int length)
{
    if (channel < 0 || channel >= m_rings.size() || !data || length <= 0)
        return;
    StreamBuffer &binding = m_rings[channel];
    AudioRingBuffer *ring = binding.ring;
    if (!ring) {
        std::memset(data, 0, size_t(length));
        return;
    }
    if (binding.started) {
        // An underrun plays silence rather than whatever the buffer held before.
        if (ring->fetch(data, length) == 0)
            std::memset(data, 0, size_t(length));
        return;
    }
    // The playback side tracks its own start. It plays silence until the shared ring reaches the
    // same half mark, leaving the bytes in place.
    const int half = length * ((ring->totalSize() / length) / 2);
    if (ring->currentSize() >= half)
        binding.started = true;
    std::memset(data, 0, size_t(length));
}

bool AudioStream::allocateBufferList(std::unique_ptr<AudioBufferList> &list, quint32 count, quint32 bytes)
{
    std::unique_ptr<AudioBufferList> made(new (std::nothrow) AudioBufferList);
    if (!made) {
        qDebug("failed to allocate memory");
        return false;
    }
    // Each of the count buffers is one channel of bytes zeroed bytes, with mData pointing into
    // storage. The list is replaced only on success.
    made->storage.resize(int(count));
    made->mBuffers.resize(int(count));
    for (int i = 0; i < int(count); ++i) {
        made->storage[i] = QByteArray(int(bytes), '\0');
        AudioBuffer &buffer = made->mBuffers[i];
        buffer.mNumberChannels = 1;
        buffer.mDataByteSize = bytes;
        buffer.mData = made->storage[i].data();
    }
    list = std::move(made);
    return true;
}

void AudioStream::releaseBufferList(std::unique_ptr<AudioBufferList> &list)
{
    list.reset();
}

} // namespace KdSdk
