#pragma once

#include <QtCore/QByteArray>

#include <atomic>
#include <mutex>

namespace KdSdk {

// One audio channel between a capturing and a playing stream. Overflow drops the
// oldest audio; a fetch of more than is held takes nothing.
class AudioRingBuffer {
public:
    explicit AudioRingBuffer(int capacity);

    int store(const char *data, int length);
    int fetch(char *destination, int length);
    int totalSize() const { return m_capacity; }
    int currentSize() const { return m_size.load(std::memory_order_relaxed); }

private:
    mutable std::mutex m_mutex;
    const int m_capacity;
    QByteArray m_bytes; // oldest first
    std::atomic<int> m_size { 0 };
};

} // namespace KdSdk
