#pragma once

#include <QtGlobal>

namespace KdSdk {

// One 42-byte input report of the console, decoded. Bytes the console did not send
// read as zero.
struct InterruptIn {
    static constexpr int kSize = 42;
    static constexpr int kKnobs = 6;
    static constexpr int kChannels = 6;

    quint8 keys = 0; // byte 0: bits 0-3 function keys (bit 3 = key 0), bit 4 touched
    quint8 gesture = 0; // byte 1
    quint16 x = 0; // bytes 2-3, little-endian
    quint16 y = 0; // bytes 4-5, little-endian
    quint8 knobPress = 0; // byte 6: bit i = knob i held
    quint8 knobTurn = 0; // byte 7: bit i = knob i reports a value
    quint8 knobValue[kKnobs] = {}; // bytes 8-13
    quint8 levelFlag = 0; // byte 17
    quint16 level[kChannels][2] = {}; // bytes 18-41, big-endian, per input channel: first, second

    static InterruptIn decode(const uchar *data, int length)
    {
        uchar bytes[kSize] = {};
        for (int i = 0; data && i < length && i < kSize; ++i)
            bytes[i] = data[i];
        InterruptIn in;
        in.keys = bytes[0];
        in.gesture = bytes[1];
        in.x = quint16(bytes[2] | bytes[3] << 8);
        in.y = quint16(bytes[4] | bytes[5] << 8);
        in.knobPress = bytes[6];
        in.knobTurn = bytes[7];
        for (int i = 0; i < kKnobs; ++i)
            in.knobValue[i] = bytes[8 + i];
        in.levelFlag = bytes[17];
        for (int c = 0; c < kChannels; ++c) {
            for (int s = 0; s < 2; ++s) {
                const int at = 18 + 4 * c + 2 * s;
                in.level[c][s] = quint16(bytes[at] << 8 | bytes[at + 1]);
            }
        }
        return in;
    }
    // Function-key mask with bit k = key k pressed (the report's nibble is reversed).
    quint8 functionKeyMask() const
    {
        return quint8((keys >> 3 & 1) | (keys >> 2 & 1) << 1 | (keys >> 1 & 1) << 2 | (keys & 1) << 3);
    }
    bool touched() const { return keys & 0x10; }
};

} // namespace KdSdk
