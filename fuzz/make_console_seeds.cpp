// Writes the seed corpora of the three console targets into <corpus folder>/<target>/: a few
// exchanges of the console's protocol as the host makes them and a few malformed ones, each
// in the byte layout its target reads (see the target's source). Run by hand when a layout
// changes:
//   g++ -std=c++17 fuzz/make_console_seeds.cpp -o /tmp/make_console_seeds $(pkg-config --cflags --libs libturbojpeg)
//   /tmp/make_console_seeds fuzz/corpus
#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The console's sizes and codes, as the emulator knows them.
constexpr int kReportSize = 64;
constexpr int kInputReportSize = 42;
constexpr int kPacketSize = 1024;
constexpr int kPacketHeader = 12;
constexpr int kPacketPayload = kPacketSize - kPacketHeader;
constexpr uint8_t kHid = 3; // the HID interface's number
constexpr uint8_t kOutEndpoint = 0x02;

std::string outputFolder;

void write(const std::string &target, const std::string &name, const Bytes &bytes)
{
    const std::string path = outputFolder + "/" + target + "/" + name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// Appends to an input front to back, as FuzzSupport::Reader reads it.
struct Input {
    Bytes bytes;
    Input &u8(int value)
    {
        bytes.push_back(uint8_t(value));
        return *this;
    }
    Input &u16(int value) { return u8(value & 0xff).u8(value >> 8 & 0xff); }
    Input &append(const Bytes &more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};

// A 64-byte console-controller report: flags (0x80 = read back), command, then its bytes.
Bytes command(uint8_t flags, uint8_t code, std::initializer_list<int> rest = {})
{
    Bytes report(kReportSize, 0);
    report[0] = flags;
    report[1] = code;
    size_t at = 2;
    for (int value : rest)
        report[at++] = uint8_t(value);
    return report;
}

// A 64-byte audio-processor report: marker, length, command, parameters, checksum.
Bytes audio(uint8_t code, const Bytes &parameters)
{
    Bytes report(kReportSize, 0);
    const int total = 5 + int(parameters.size());
    report[0] = 0xFE;
    report[2] = uint8_t(total);
    report[3] = code;
    for (size_t i = 0; i < parameters.size(); ++i)
        report[4 + i] = parameters[i];
    uint8_t sum = 0;
    for (int i = 2; i <= total - 2; ++i)
        sum = uint8_t(sum + report[size_t(i)]);
    report[size_t(total - 1)] = sum;
    return report;
}

// One frame packet: sequence, last marks, the frame's header fields, payload length, payload.
Bytes framePacket(int sequence, bool last, const Bytes &payload, int length = -1)
{
    Bytes packet(kPacketSize, 0);
    packet[0] = uint8_t(sequence);
    packet[1] = packet[2] = last ? 1 : 0;
    packet[3] = 0x01;
    packet[4] = 0x20; // header words: 800 and 480, the panel's size
    packet[5] = 0x03;
    packet[6] = 0xE0;
    packet[7] = 0x01;
    const int size = length < 0 ? int(payload.size()) : length;
    packet[8] = uint8_t(size & 0xff);
    packet[9] = uint8_t(size >> 8);
    for (size_t i = 0; i < payload.size() && kPacketHeader + i < kPacketSize; ++i)
        packet[kPacketHeader + i] = payload[i];
    return packet;
}

// The frame cut into packets as the host sends it.
std::vector<Bytes> framePackets(const Bytes &frame)
{
    std::vector<Bytes> packets;
    for (size_t offset = 0, index = 0; offset < frame.size(); offset += kPacketPayload, ++index) {
        const size_t length = std::min<size_t>(kPacketPayload, frame.size() - offset);
        packets.push_back(framePacket(int(index & 0xff), offset + length >= frame.size(),
            Bytes(frame.begin() + long(offset), frame.begin() + long(offset + length))));
    }
    return packets;
}

// A picture of key tiles, five columns by four rows, as a JPEG.
Bytes jpeg(int width, int height, int subsampling, int flags)
{
    std::vector<uint8_t> pixels(size_t(width * height * 3));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t *p = &pixels[size_t((y * width + x) * 3)];
            const int column = x * 5 / width;
            const int row = y * 4 / height;
            const bool gap = x % (width / 5) < width / 80 || y % (height / 4) < height / 48;
            p[0] = gap ? 0 : uint8_t(40 + 50 * column);
            p[1] = gap ? 0 : uint8_t(60 + 60 * row);
            p[2] = gap ? 0 : uint8_t(200 - 30 * column);
        }
    }
    tjhandle handle = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    if (!handle
        || tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &out, &size, subsampling, 60, flags) != 0) {
        std::fprintf(stderr, "cannot encode a JPEG\n");
        std::exit(1);
    }
    Bytes bytes(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

// fuzz_consolecontrol: a run of operations, each led by its code.
struct Control : Input {
    // Any control transfer; an OUT transfer's data is `data` padded to `length`.
    Control &transfer(int requestType, int request, int value, int index, int length, const Bytes &data = {})
    {
        u8(0).u8(requestType).u8(request).u16(value).u16(index).u16(length);
        if (!(requestType & 0x80)) {
            Bytes out = data;
            out.resize(size_t(length), 0);
            append(out);
        }
        return *this;
    }
    Control &setReport(const Bytes &report)
    {
        u8(1).u8(1).append(report);
        return *this;
    }
    Control &setShortReport(int length)
    {
        u8(1).u8(0).u8(length).append(Bytes(size_t(length), 0x10));
        return *this;
    }
    Control &getReport()
    {
        u8(3).u8(1);
        return *this;
    }
    Control &getShortReport(int length)
    {
        u8(3).u8(0).u8(length);
        return *this;
    }
    // A SET_REPORT and the GET_REPORT that fetches its answer, as the host pairs them.
    Control &ask(const Bytes &report) { return setReport(report).getReport(); }
    // A full-size interrupt OUT packet; the input carries its header and the payload its
    // length names, the target pads it with zeros.
    Control &packet(const Bytes &packet, int endpoint = kOutEndpoint)
    {
        const int carried = std::min(kPacketSize, kPacketHeader + (packet[8] | packet[9] << 8));
        u8(4).u8(1).u16(carried - kPacketHeader).append(Bytes(packet.begin(), packet.begin() + carried));
        if (endpoint == kOutEndpoint)
            u8(1);
        else
            u8(0).u8(endpoint);
        return *this;
    }
    // A packet of `size` bytes, its header all zeros.
    Control &shortPacket(int size)
    {
        u8(4).u8(0).u16(size).u16(0).append(Bytes(size_t(kPacketHeader), 0)).u8(1);
        return *this;
    }
    Control &readInput()
    {
        u8(5);
        return *this;
    }
};

void consoleControlSeeds()
{
    const std::string target = "fuzz_consolecontrol";
    Control descriptors;
    descriptors
        .transfer(0x80, 0x06, 0x0100, 0, 18) // device
        .transfer(0x80, 0x06, 0x0200, 0, 9) // configuration header, then all of it
        .transfer(0x80, 0x06, 0x0200, 0, 255)
        .transfer(0x80, 0x06, 0x0300, 0, 255) // languages
        .transfer(0x80, 0x06, 0x0301, 0x0409, 255)
        .transfer(0x80, 0x06, 0x0302, 0x0409, 255)
        .transfer(0x80, 0x06, 0x0303, 0x0409, 255)
        .transfer(0x80, 0x08, 0, 0, 1) // GET_CONFIGURATION
        .transfer(0x00, 0x09, 1, 0, 0); // SET_CONFIGURATION
    write(target, "descriptors", descriptors.bytes);

    Control registers;
    registers
        .ask(command(0x00, 0x10, { 0x21, 3, 0x81, 0x02, 0x10 })) // knob mixes, then read back
        .ask(command(0x80, 0x10, { 0x21, 3 }))
        .ask(command(0x00, 0x10, { 0x11, 3, 0x01, 0x00, 0x20 })) // mute masks of the three mixes
        .ask(command(0x00, 0x10, { 0x27, 6, 20, 15, 10, 5, 0, 20 })); // the first mix's volumes
    write(target, "registers", registers.bytes);

    Control settings;
    settings
        .ask(command(0x80, 0x01)) // versions
        .ask(command(0x00, 0x0A, { 40 })) // back-light, then read back
        .ask(command(0x80, 0x0A))
        .ask(command(0x00, 0x03, { 1 })) // level reports on
        .ask(command(0x00, 0x04, { 1 })) // opening screen
        .ask(command(0x00, 0x09, { 2, 1 })) // power saving now
        .ask(command(0x80, 0xA0, { 0, 1 })) // serial of the main block, project version, power saving
        .ask(command(0x80, 0xA0, { 0, 2 }))
        .ask(command(0x80, 0xA1, { 0, 4 }))
        .ask(command(0x00, 0xA0, { 0, 1, 'N', '9', 'S', 'E', 'E', 'D', '0', '0', '0', '0', '0', '1', 0 }));
    write(target, "settings", settings.bytes);

    Control effects;
    Bytes band = { 2, 1, 0xFE };
    for (int coefficient = 0; coefficient < 5; ++coefficient) {
        for (int byte = 0; byte < 4; ++byte)
            band.push_back(uint8_t(0x11 * (coefficient + 1) + byte));
    }
    effects
        .ask(audio(0xB2, {})) // processor version
        .ask(audio(0x85, { 1 })) // echo/reverb on
        .ask(audio(0x9A, { 1 })) // noise gate on
        .ask(audio(0x9E, Bytes(22, 0x10))) // noise-gate parameters
        .ask(audio(0xA3, band)); // an equaliser band
    write(target, "audio-effects", effects.bytes);

    Control firmware;
    Bytes page(60);
    for (size_t i = 0; i < page.size(); ++i)
        page[i] = uint8_t(i * 7);
    Bytes pageWrite = command(0x02, 0x21, { 0, 60 });
    std::copy(page.begin(), page.end(), pageWrite.begin() + 4);
    firmware
        .setReport(command(0x02, 0x01, { 2 })) // select the screen controller
        .setReport(command(0x02, 0x20, { 0, 1 })) // erase a block
        .setReport(pageWrite)
        .ask(command(0x82, 0x21, { 0, 60 }))
        .setReport(command(0x02, 0x23, { 0, 0 })) // program page 0
        .setReport(command(0x02, 0x01, { 3 })) // select the key controller
        .ask(command(0x82, 0x1B)) // current boot, loader version
        .ask(command(0x82, 0x1A))
        .setReport(command(0x02, 0x14, { 0x40 })) // to the loader
        .setReport(command(0x02, 0x41, { 3, 0xA6, 0x00, 0x00 })) // touch panel: its version
        .ask(command(0x82, 0x41, { 2 }))
        .setReport(command(0x00, 0x10, { 0xCF, 1, 0x40 })); // restart
    write(target, "firmware", firmware.bytes);

    // A frame, a command inside the hold-off after it, and input reads.
    Control frame;
    frame.packet(framePacket(0, false, Bytes(kPacketPayload, 0xAB)))
        .ask(command(0x80, 0x0A)) // a command during the frame
        .packet(framePacket(1, true, { 0xFF, 0xD8, 0xFF, 0xD9 }))
        .ask(command(0x80, 0x0A)) // within the hold-off
        .readInput()
        .readInput();
    write(target, "frame-then-command", frame.bytes);

    Control malformed;
    malformed
        .transfer(0x21, 0x09, 0x0100, kHid, 64) // an input report, not a feature report
        .transfer(0x21, 0x09, 0x0301, kHid, 64) // report id 1
        .transfer(0x21, 0x09, 0x0300, 0, 64) // an audio interface
        .transfer(0x21, 0x0A, 0x0300, kHid, 0) // SET_IDLE
        .transfer(0x40, 0x01, 0, 0, 8) // vendor request
        .transfer(0x80, 0x06, 0x0309, 0, 255) // no such string
        .transfer(0x80, 0x06, 0x0700, 0, 255) // no such descriptor
        .setShortReport(10)
        .getShortReport(8)
        .ask(audio(0x85, { 1, 2 })) // a known command of the wrong length
        .ask([] {
            Bytes bad = audio(0x85, { 1 });
            bad[5] ^= 0xFF; // checksum
            return bad;
        }())
        .ask([] {
            Bytes bad = audio(0xB2, {});
            bad[2] = 3; // shorter than a header
            return bad;
        }())
        .ask(command(0x00, 0x10, { 0xF0, 0xFF })) // a count past the report, wrapping the registers
        .packet(framePacket(5, false, Bytes(kPacketPayload, 1))) // out of order
        .packet(framePacket(0, true, { 1, 2, 3 }), 0x01) // the IN endpoint
        .shortPacket(100);
    write(target, "malformed", malformed.bytes);
}

// fuzz_consoleframes: per packet a shape byte, the header, and the payload its length names.
struct Frames : Input {
    // 0x80: a packet of `size` bytes instead of 1024; 0x40: the whole packet from the input
    // (garbage padding); 0x20: ask whether a frame is under way after it.
    Frames &packet(const Bytes &packet, int shape = 0, int size = kPacketSize)
    {
        u8(shape);
        if (shape & 0x80)
            u16(size);
        const int length = packet[8] | packet[9] << 8;
        const int carried = (shape & 0x40) ? size : std::min(size, kPacketHeader + length);
        append(Bytes(packet.begin(), packet.begin() + std::min(carried, kPacketSize)));
        return *this;
    }
    Frames &frame(const Bytes &data)
    {
        for (const Bytes &one : framePackets(data))
            packet(one);
        return *this;
    }
};

void consoleFramesSeeds()
{
    const std::string target = "fuzz_consoleframes";
    write(target, "screen-800x480", Frames().frame(jpeg(800, 480, TJSAMP_420, 0)).bytes);
    write(target, "small-picture", Frames().frame(jpeg(160, 120, TJSAMP_420, 0)).bytes);
    write(target, "subsampling-444", Frames().frame(jpeg(160, 120, TJSAMP_444, 0)).bytes);
    write(target, "progressive", Frames().frame(jpeg(160, 120, TJSAMP_420, TJFLAG_PROGRESSIVE)).bytes);
    // Two frames back to back, the second abandoned and started over.
    const Bytes picture = jpeg(160, 120, TJSAMP_420, 0);
    Frames again;
    again.frame(picture);
    again.packet(framePackets(picture).front(), 0x20);
    again.frame(picture);
    write(target, "restarted-frame", again.bytes);
    write(target, "not-a-jpeg", Frames().frame({ 'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g' }).bytes);

    Frames malformed;
    Bytes marks = framePacket(0, true, { 1, 2 });
    marks[2] = 0; // last marks disagree
    Bytes reserved = framePacket(0, true, { 1, 2 });
    reserved[10] = 1;
    Bytes changed = framePacket(1, true, { 1, 2 });
    changed[3] = 0x02; // header byte changed within the frame
    malformed
        .packet(framePacket(3, true, { 1 })) // outside a frame
        .packet(marks)
        .packet(reserved)
        .packet(framePacket(0, true, {}, 0)) // no payload
        .packet(framePacket(0, false, Bytes(10, 1))) // short payload before the last packet
        .packet(framePacket(0, true, { 1 }, 2000)) // longer than a packet
        .packet(framePacket(0, true, Bytes(kPacketPayload, 0x5A), 20), 0x40) // padding not zero
        .packet(framePacket(0, true, { 1, 2 }), 0x80, 100) // a short packet
        .packet(framePacket(0, false, Bytes(kPacketPayload, 7)), 0x20)
        .packet(changed, 0x20);
    write(target, "malformed", malformed.bytes);
}

// fuzz_inputreports: the library's knob and mixer caches, then input reports.
struct Reports : Input {
    explicit Reports(int micMix = 0, int micSync = 0, int knobMix = 0, bool link = false)
    {
        u8(micMix).u8(micSync).u8(knobMix).u8(link ? 1 : 0);
        u8(16).u8(12); // speaker and line-out volumes
        for (int mix = 0; mix < 3; ++mix) {
            for (int channel = 0; channel < 6; ++channel)
                u8(10 + channel);
            u8(mix == 1 ? 0x08 : 0); // the second mix's mic muted
        }
    }
    // A 42-byte report: keys, gesture, x, y, knobs held, knobs turned, knob values, levels.
    Reports &report(int keys, int gesture = 0, int x = 0, int y = 0, int held = 0, int turned = 0,
        std::initializer_list<int> knobs = {})
    {
        Bytes bytes(kInputReportSize, 0);
        bytes[0] = uint8_t(keys);
        bytes[1] = uint8_t(gesture);
        bytes[2] = uint8_t(x & 0xff);
        bytes[3] = uint8_t(x >> 8);
        bytes[4] = uint8_t(y & 0xff);
        bytes[5] = uint8_t(y >> 8);
        bytes[6] = uint8_t(held);
        bytes[7] = uint8_t(turned);
        size_t at = 8;
        for (int value : knobs)
            bytes[at++] = uint8_t(value);
        return raw(bytes);
    }
    Reports &raw(const Bytes &bytes)
    {
        u8(int(bytes.size()));
        append(bytes);
        return *this;
    }
};

void inputReportsSeeds()
{
    const std::string target = "fuzz_inputreports";
    // Key 0 is the report's bit 3.
    write(target, "function-keys", Reports().report(0x08).report(0).report(0x01).report(0x05).report(0).bytes);
    write(target, "touch-tap", Reports().report(0x10, 0, 80, 60).report(0, 0, 80, 60).bytes);
    write(target, "swipes",
        Reports().report(0x10, 0, 600, 240).report(0x10, 20, 600, 240).report(0, 0, 600, 240).report(0, 28).bytes);
    // Knob 1 turned to 12, knob 0 (the mic's) to 5 on all mixes, knob 2 pressed and let go.
    write(target, "knobs",
        Reports(2, 1, 0)
            .report(0, 0, 0, 0, 0, 0x02, { 0, 12 })
            .report(0, 0, 0, 0, 0, 0x01, { 5, 12 })
            .report(0, 0, 0, 0, 0x04, 0, { 5, 12 })
            .report(0, 0, 0, 0, 0, 0, { 5, 12 })
            .bytes);
    write(target, "knobs-linked",
        Reports(0, 0, 1, true).report(0, 0, 0, 0, 0, 0x08, { 0, 0, 0, 20 }).report(0, 0, 0, 0, 0x08, 0).bytes);
    Bytes levels(kInputReportSize, 0);
    levels[17] = 1;
    for (int i = 18; i < kInputReportSize; ++i)
        levels[size_t(i)] = uint8_t(i * 11);
    write(target, "levels", Reports().raw(levels).raw(levels).bytes);
    write(target, "malformed",
        Reports(-1, 9, 7)
            .raw({})
            .raw({ 0x10, 0, 0xFF })
            .raw(Bytes(49, 0xFF))
            .report(0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, { 255, 21, 200, 0, 128, 99 })
            .bytes);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    outputFolder = argv[1];
    for (const char *target : { "fuzz_consolecontrol", "fuzz_consoleframes", "fuzz_inputreports" })
        std::filesystem::create_directories(outputFolder + "/" + target);
    consoleControlSeeds();
    consoleFramesSeeds();
    inputReportsSeeds();
    return 0;
}
