// The console emulator's side of the protocol: a sequence of control transfers with
// arbitrary setup packets and data (feature reports among them) and interrupt OUT
// packets, against a fresh console with its HID interface claimed. Buffers are exactly
// as long as the setup says, so a read or write past them is caught.
#include "FuzzSupport.h"

#include "ConsoleEmulator.h"

#include <vector>

using FuzzSupport::Reader;
using KdEmu::ConsoleEmulator;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::quietMessages();
    return 0;
}

// Heap: 16 MB and 256 bytes for each input byte; CPU: 0.5 s and 4 s for each MB. The console
// keeps its flash and registers and decodes a frame whatever the input's size.
constexpr FuzzSupport::CostBound kCost { 16 << 20, 256, 0.5, 4.0 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzSupport::CostScope cost(kCost, size);
    ConsoleEmulator console;
    const uint8_t hid = console.hidInterface();
    console.claimInterface(hid, true);
    console.setInputWaitCapMs(1);

    Reader in(data, size);
    for (int op = 0; op < 64 && !in.atEnd(); ++op) {
        switch (in.u8() % 6) {
        case 0: { // any control transfer
            const uint8_t requestType = in.u8();
            const uint8_t request = in.u8();
            const uint16_t value = in.u16();
            const uint16_t index = in.u16();
            const uint16_t length = in.u16() % 1025;
            std::vector<uint8_t> buffer(length);
            if (!(requestType & 0x80)) {
                const QByteArray payload = in.bytes(length);
                std::copy(payload.begin(), payload.end(), buffer.begin());
            }
            console.controlTransfer(requestType, request, value, index, buffer.data(), length);
            break;
        }
        case 1:
        case 2: { // SET_REPORT of a feature report
            const uint16_t length = in.u8() % 2 ? ConsoleEmulator::kReportSize : in.u8();
            std::vector<uint8_t> buffer(length);
            const QByteArray payload = in.bytes(length);
            std::copy(payload.begin(), payload.end(), buffer.begin());
            console.controlTransfer(0x21, 0x09, 0x0300, hid, buffer.data(), length);
            break;
        }
        case 3: { // GET_REPORT
            const uint16_t length = in.u8() % 2 ? ConsoleEmulator::kReportSize : in.u8();
            std::vector<uint8_t> buffer(length);
            console.controlTransfer(0xA1, 0x01, 0x0300, hid, buffer.data(), length);
            break;
        }
        case 4: { // an interrupt OUT packet: header from the input, payload, zero padding
            std::vector<uint8_t> packet(in.u8() % 2 ? KdEmu::ConsoleFrames::kPacketSize : in.u16() % 2048);
            const QByteArray bytes = in.bytes(qMin<size_t>(packet.size(), 12 + in.u16() % 1024));
            std::copy(bytes.begin(), bytes.end(), packet.begin());
            int transferred = 0;
            console.interruptOut(in.u8() % 4 ? 0x02 : in.u8(), packet.data(), int(packet.size()), &transferred);
            break;
        }
        case 5: { // the host reads an input report
            uint8_t report[ConsoleEmulator::kInputReportSize];
            int transferred = 0;
            console.markFrameEnd();
            if (console.hasInputReport())
                console.interruptIn(0x81, report, sizeof report, &transferred, 1);
            break;
        }
        }
    }
    return 0;
}
