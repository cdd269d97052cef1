#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <cstdint>

namespace KdEmu {

// What the console's decoder finds in one JPEG.
struct JpegInfo {
    bool decoded = false; // libturbojpeg read the header and the pixels
    bool baseline = false; // a baseline (SOF0) frame
    int width = 0;
    int height = 0;
    int subsampling = -1; // libturbojpeg's TJSAMP_* value
    QImage image; // the decoded pixels (RGB32) when decoded
    QStringList problems; // empty when the console would show the image
};

// One frame reassembled from interrupt OUT packets.
struct ReceivedFrame {
    QByteArray data;
    uint8_t headerByte = 0;
    uint16_t headerWord1 = 0;
    uint16_t headerWord2 = 0;
    int packets = 0;
    qint64 startNs = 0; // first packet
    qint64 endNs = 0; // last packet
    JpegInfo jpeg; // filled when decoding is on
};

// The console's frame receiver: reassembles 1024-byte packets (12-byte header,
// sequence numbers, last-packet marks, zero padding), decodes each complete frame
// and checks it is a baseline 800 x 480 4:2:0 JPEG. Thread-safe.
class ConsoleFrames {
public:
    static constexpr int kPacketSize = 1024;
    static constexpr int kHeaderSize = 12;
    static constexpr int kPayloadSize = kPacketSize - kHeaderSize;
    static constexpr int kMaxFrameBytes = 200000;
    static constexpr int kPanelWidth = 800;
    static constexpr int kPanelHeight = 480;
    static constexpr int kKeptFrames = 16;

    enum class PacketResult { Partial, Complete, Rejected };

    // One packet from the wire. `reason` says why a packet was rejected (the
    // partial frame is dropped then).
    PacketResult handlePacket(const uint8_t *data, int length, qint64 nowNs, QByteArray *reason);
    // A frame is partly received: a command now would cut into it.
    bool inFrame() const;

    // After `passing` more packets, the next `count` packets stall until the
    // host's time-out; the frame they belong to is lost.
    void stallPackets(int passing, int count = 1);
    bool takeStall();

    // Decoding every frame costs milliseconds; benchmarks of the host side turn it off.
    void setDecoding(bool on);

    QList<ReceivedFrame> frames() const; // the last kKeptFrames complete frames, oldest first
    int completedFrames() const; // all complete frames since the last clear
    void clear();

    static JpegInfo inspectJpeg(const QByteArray &data);

private:
    mutable QMutex m_mutex;
    bool m_inFrame = false;
    ReceivedFrame m_current;
    int m_nextSequence = 0;
    int m_stalls = 0;
    int m_stallPassing = 0;
    bool m_decoding = true;
    int m_completed = 0;
    QList<ReceivedFrame> m_frames;
};

} // namespace KdEmu
