/*
 * Reassembles fixed-size frame packets into whole frames under one mutex, then optionally checks
 * each frame as a JPEG with libturbojpeg. handlePacket is a small state machine over m_inFrame,
 * m_current and m_nextSequence. The first packet (sequence 0) opens a frame and fixes its header
 * bytes; later packets must follow in sequence with the same header; the packet whose two marks
 * are both 1 closes the frame. Any rejected packet, and any stall taken through takeStall, drops
 * the partial frame, so the next frame must start again at sequence 0. Completed frames go into a
 * list that keeps only the newest kKeptFrames.
 */
#include "ConsoleFrames.h"

#include <turbojpeg.h>

#include <cstring>
#include <memory>

namespace KdEmu {

namespace {
uint16_t word(const uint8_t *data, int offset)
{
    // Little-endian: bytes 0x34, 0x12 give 0x1234.
    return uint16_t(data[offset] | (data[offset + 1] << 8));
}

// The first start-of-frame marker tells baseline (0xC0) from extended,
// progressive or lossless coding.
int startOfFrameMarker(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const uint8_t *>(data.constData());
    const int n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return -1;
    int i = 2;
    // Each segment is 0xFF, a marker and a big-endian length that counts its own two bytes, so the
    // walk skips 2 + length. The loop needs four bytes in hand to read both the marker and the
    // length.
    while (i + 4 <= n) {
        if (p[i] != 0xFF)
            return -1;
        const uint8_t marker = p[i + 1];
        if (marker == 0xFF) {
            ++i; // fill byte
            continue;
        }
        // 0xC4, 0xC8 and 0xCC lie in the same range but are other kinds of segment, so they are
        // walked over rather than taken as the frame header.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker;
        if (marker == 0xDA || marker == 0xD9)
            return -1; // scan or end before any frame header
        i += 2 + ((p[i + 2] << 8) | p[i + 3]);
    }
    return -1;
}
} // namespace

ConsoleFrames::PacketResult ConsoleFrames::handlePacket(
    const uint8_t *data, int length, qint64 nowNs, QByteArray *reason)
{
    QMutexLocker lock(&m_mutex);
    // Every rejection also discards the partial frame and resets the expected sequence, so one bad
    // packet loses the whole frame in progress.
    auto reject = [&](const QByteArray &why) {
        if (reason)
            *reason = why;
        m_inFrame = false;
        m_current = ReceivedFrame();
        m_nextSequence = 0;
        return PacketResult::Rejected;
    };
    if (!data || length != kPacketSize)
        return reject("frame packet length " + QByteArray::number(length));

    const int sequence = data[0];
    const bool last = data[1] == 1 && data[2] == 1;
    const int payload = word(data, 8);
    if (sequence == 0 && m_inFrame && m_nextSequence != 0) {
        // The host abandoned a frame and starts over: the console drops the rest.
        m_current = ReceivedFrame();
        m_inFrame = false;
    }
    // Outside a frame only sequence 0 is accepted; inside a frame only exactly m_nextSequence is.
    if (!m_inFrame && sequence != 0)
        return reject("frame packet out of order: sequence " + QByteArray::number(sequence) + " outside a frame");
    if (m_inFrame && sequence != m_nextSequence)
        return reject("frame packet out of order: sequence " + QByteArray::number(sequence) + ", expected "
            + QByteArray::number(m_nextSequence));
    // Both mark bytes must be equal and 0 or 1: 0,0 marks a middle packet and 1,1 the last one,
    // while 0,1 or 2,2 is rejected.
    if ((data[1] | data[2]) > 1 || data[1] != data[2])
        return reject("frame packet marks " + QByteArray::number(data[1]) + "," + QByteArray::number(data[2]));
    if (data[10] != 0 || data[11] != 0)
        return reject("frame packet reserved bytes set");
    // Only the last packet may be short. In a 1500-byte frame the first packet carries 1012 bytes
    // and the second 488, and a non-last packet carrying fewer than 1012 is rejected.
    if (payload < 1 || payload > kPayloadSize || (!last && payload != kPayloadSize))
        return reject("frame packet payload length " + QByteArray::number(payload));
    // Every byte after the payload, up to byte 1023, must be zero.
    for (int i = kHeaderSize + payload; i < kPacketSize; ++i) {
        if (data[i] != 0)
            return reject("frame packet padding not zero");
    }

    // The first packet's bytes 3..7 become the frame's header, and every later packet must repeat
    // them.
    if (!m_inFrame) {
        m_inFrame = true;
        m_current = ReceivedFrame();
        m_current.headerByte = data[3];
        m_current.headerWord1 = word(data, 4);
        m_current.headerWord2 = word(data, 6);
        m_current.startNs = nowNs;
    } else if (data[3] != m_current.headerByte || word(data, 4) != m_current.headerWord1
        || word(data, 6) != m_current.headerWord2) {
        return reject("frame packet header changed within a frame");
    }
    // The limit is checked before appending, so a frame never holds more than 200000 bytes. That
    // is at most 198 packets, which keeps the one-byte sequence from wrapping within a frame.
    if (m_current.data.size() + payload > kMaxFrameBytes)
        return reject("frame larger than " + QByteArray::number(kMaxFrameBytes) + " bytes");
    m_current.data.append(reinterpret_cast<const char *>(data + kHeaderSize), payload);
    ++m_current.packets;
    // Wraps at 256, like the one-byte sequence field.
    m_nextSequence = (sequence + 1) & 0xff;
    if (!last)
        return PacketResult::Partial;

    m_current.endNs = nowNs;
    // With decoding off, the frame's jpeg stays default: decoded false and no problems listed.
    if (m_decoding)
        m_current.jpeg = inspectJpeg(m_current.data);
    m_frames.append(std::move(m_current));
    // Keeps the newest 16 frames; m_completed still counts the dropped ones until clear.
    while (m_frames.size() > kKeptFrames)
        m_frames.removeFirst();
    ++m_completed;
    m_current = ReceivedFrame();
    m_inFrame = false;
    m_nextSequence = 0;
    return PacketResult::Complete;
}

bool ConsoleFrames::inFrame() const
{
    QMutexLocker lock(&m_mutex);
    return m_inFrame;
}

void ConsoleFrames::stallPackets(int passing, int count)
{
    QMutexLocker lock(&m_mutex);
    m_stallPassing = qMax(0, passing);
    m_stalls = qMax(0, count);
}

bool ConsoleFrames::takeStall()
{
    QMutexLocker lock(&m_mutex);
    if (m_stalls <= 0)
        return false;
    // Packets first pass through uncounted. After stallPackets(2, 1), the first two calls return
    // false, the third returns true and drops the partial frame, and later calls return false.
    if (m_stallPassing > 0) {
        --m_stallPassing;
        return false;
    }
    --m_stalls;
    m_inFrame = false;
    m_current = ReceivedFrame();
    m_nextSequence = 0;
    return true;
}

void ConsoleFrames::setDecoding(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_decoding = on;
}

QList<ReceivedFrame> ConsoleFrames::frames() const
{
    QMutexLocker lock(&m_mutex);
    return m_frames;
}

int ConsoleFrames::completedFrames() const
{
    QMutexLocker lock(&m_mutex);
    return m_completed;
}

void ConsoleFrames::clear()
{
    QMutexLocker lock(&m_mutex);
    // The frame in progress and the stall counters are left as they are.
    m_frames.clear();
    m_completed = 0;
}

JpegInfo ConsoleFrames::inspectJpeg(const QByteArray &data)
{
    JpegInfo info;
    // The handle is destroyed with tjDestroy on every return path.
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), &tjDestroy);
    if (!handle) {
        info.problems << QStringLiteral("decoder unavailable");
        return info;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    int colorspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes, static_cast<unsigned long>(data.size()), &info.width, &info.height,
            &info.subsampling, &colorspace)
        != 0) {
        info.problems << QStringLiteral("not a JPEG: %1").arg(QString::fromLatin1(tjGetErrorStr2(handle.get())));
        return info;
    }
    // The header call here yields only size, subsampling and colour space, so baseline coding is
    // found by scanning the segments instead.
    info.baseline = startOfFrameMarker(data) == 0xC0;
    if (!info.baseline)
        info.problems << QStringLiteral("not baseline");
    // Size and subsampling problems are listed but do not stop the decode, so a frame can end up
    // decoded and still carry problems.
    if (info.width != kPanelWidth || info.height != kPanelHeight)
        info.problems << QStringLiteral("size %1 x %2").arg(info.width).arg(info.height);
    if (info.subsampling != TJSAMP_420)
        info.problems << QStringLiteral("subsampling %1, not 4:2:0").arg(info.subsampling);

    QImage image(info.width, info.height, QImage::Format_RGB32);
    if (image.isNull()) {
        info.problems << QStringLiteral("image too large");
        return info;
    }
    // Format_RGB32 stores each pixel as a 32-bit 0xffRRGGBB value. In memory that lies as B, G, R,
    // X on little-endian hosts and as X, R, G, B on big-endian ones.
    const int format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    // The pitch is the image's own bytes per line, so rows land where QImage expects them.
    if (tjDecompress2(handle.get(), bytes, static_cast<unsigned long>(data.size()), image.bits(), info.width,
            int(image.bytesPerLine()), info.height, format, 0)
        != 0) {
        info.problems << QStringLiteral("decoding failed: %1").arg(QString::fromLatin1(tjGetErrorStr2(handle.get())));
        return info;
    }
    info.decoded = true;
    info.image = image;
    return info;
}

} // namespace KdEmu
