// The console's frame receiver: packets built from the input (12-byte header, payload,
// zero padding unless the input asks for garbage), reassembled and, when complete,
// decoded as the console would.
#include "FuzzSupport.h"

#include "ConsoleFrames.h"

#include <vector>

using FuzzSupport::Reader;
using KdEmu::ConsoleFrames;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::quietMessages();
    return 0;
}

// Heap: 16 MB and 256 bytes for each input byte; CPU: 0.5 s and 4 s for each MB. A frame decodes
// to 800 x 480 whatever its size, and the receiver keeps the last few.
constexpr FuzzSupport::CostBound kCost { 16 << 20, 256, 0.5, 4.0 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzSupport::CostScope cost(kCost, size);
    ConsoleFrames frames;
    Reader in(data, size);
    qint64 now = 0;
    for (int packets = 0; packets < 256 && !in.atEnd(); ++packets) {
        const uint8_t shape = in.u8();
        std::vector<uint8_t> packet(shape & 0x80 ? in.u16() % 2048 : ConsoleFrames::kPacketSize);
        const QByteArray header = in.bytes(ConsoleFrames::kHeaderSize);
        std::copy(header.begin(), header.begin() + qMin<size_t>(header.size(), packet.size()), packet.begin());
        // Payload length as the header says, so complete frames are reachable.
        size_t payload = packet.size() > 9 ? size_t(packet[8] | packet[9] << 8) : 0;
        if (shape & 0x40)
            payload = packet.size();
        const QByteArray body = in.bytes(qMin(payload, packet.size() > 12 ? packet.size() - 12 : 0));
        if (packet.size() > 12)
            std::copy(body.begin(), body.end(), packet.begin() + 12);
        QByteArray reason;
        frames.handlePacket(packet.data(), int(packet.size()), now += 1000, &reason);
        if (shape & 0x20)
            frames.inFrame();
    }
    for (const KdEmu::ReceivedFrame &frame : frames.frames()) {
        if (frame.data.size() > ConsoleFrames::kMaxFrameBytes)
            FuzzSupport::fail("a frame larger than the console keeps");
    }
    return 0;
}
