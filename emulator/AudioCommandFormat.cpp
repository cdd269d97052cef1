#include "AudioCommandFormat.h"

#include <cmath>

namespace KdEmu {

int AudioCommandFormat::expectedLength(uint8_t command)
{
    switch (command) {
    case 0x85: // echo/reverb unit switch, reverb preset
    case 0x87: // treble / equaliser switch
    case 0x88: // bass / equaliser switch
    case 0x95: // voice changer
    case 0x98: // system sound
    case 0x9A: // noise-gate switch
    case 0x9B: // compressor switch
    case 0x9C: // equaliser preset / switch
        return 6;
    case 0x94: // echo and reverb parameters
        return 26;
    case 0x9E: // noise-gate parameters
        return 27;
    case 0x9F: // compressor parameters
        return 22;
    case 0xA3: // equaliser band
        return 28;
    default:
        return 0;
    }
}

int16_t AudioCommandFormat::le16(const QByteArray &data, int offset)
{
    return int16_t(uint16_t(uint8_t(data.at(offset)) | uint8_t(data.at(offset + 1)) << 8));
}

int32_t AudioCommandFormat::le32(const QByteArray &data, int offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | uint8_t(data.at(offset + i));
    return int32_t(value);
}

bool AudioCommandFormat::decodeEqBand(const QByteArray &parameters, EqBand &band)
{
    if (parameters.size() != expectedLength(0xA3) - 5)
        return false;
    band.band = uint8_t(parameters.at(0));
    band.on = parameters.at(1) != 0;
    band.exponent = int8_t(parameters.at(2));
    for (int i = 0; i < 5; ++i) {
        band.fixed[size_t(i)] = le32(parameters, 3 + 4 * i);
        band.unscaled[size_t(i)] = std::ldexp(double(band.fixed[size_t(i)]), band.exponent - 31);
    }
    return true;
}

} // namespace KdEmu
