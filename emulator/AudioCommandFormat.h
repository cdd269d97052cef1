#pragma once

#include <QtCore/QByteArray>

#include <array>
#include <cstdint>

namespace KdEmu {

// What the console's audio processor knows about the shape of its effect
// commands: the exact packet length of each, and the fields of the equaliser band.
class AudioCommandFormat {
public:
    // Total packet length (header, data and checksum) of a known command; 0 for a
    // command this table does not describe (its length is then only bounds-checked).
    static int expectedLength(uint8_t command);

    struct EqBand {
        int band = 0;
        bool on = false;
        int exponent = 0; // signed byte
        std::array<int32_t, 5> fixed {}; // b0, b1, b2, a1, a2 as sent (Q31)
        std::array<double, 5> unscaled {}; // fixed / 2^31 x 2^exponent
    };
    // Decodes the data bytes of an equaliser band command; false for a wrong size.
    static bool decodeEqBand(const QByteArray &parameters, EqBand &band);

    static int16_t le16(const QByteArray &data, int offset);
    static int32_t le32(const QByteArray &data, int offset);
};

} // namespace KdEmu
