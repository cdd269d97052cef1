/*
 * Keeps a byte queue behind a mutex: store appends, first dropping the oldest bytes when full, and
 * fetch takes only whole requests from the front. The atomic size mirror lets callers read the
 * level without taking the lock.
 */
#include "AudioRingBuffer.h"

#include <cstring>

namespace KdSdk {

AudioRingBuffer::AudioRingBuffer(int capacity)
    : m_capacity(qMax(0, capacity))
{
    m_bytes.reserve(m_capacity * 2);
}

int AudioRingBuffer::store(const char *data, int length)
{
    if (!data || length <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Trimming happens only once the capacity is reached, so a store can push the size past it by
    // up to one block. For example, with capacity 1000 and 1000 held, a store of 100 drops 100 and
    // ends at 1000 again.
    if (m_bytes.size() >= m_capacity)
        m_bytes.remove(0, qMin(length, m_bytes.size()));
    m_bytes.append(data, length);
    m_size.store(m_bytes.size(), std::memory_order_relaxed);
    return length;
}

int AudioRingBuffer::fetch(char *destination, int length)
{
    if (!destination || length <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A partial fetch never happens, so the caller can tell an underrun from a result of zero.
    if (m_bytes.size() < length)
        return 0;
    std::memcpy(destination, m_bytes.constData(), size_t(length));
    m_bytes.remove(0, length);
    m_size.store(m_bytes.size(), std::memory_order_relaxed);
    return length;
}

} // namespace KdSdk
