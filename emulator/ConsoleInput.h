#pragma once

#include <QtCore/QByteArray>

#include <array>
#include <cstdint>

namespace KdEmu {

class ConsoleEmulator;

// The console's input side: keeps the state its 42-byte input report describes,
// queues a report on the emulated console for every change, and applies the
// console's own knob logic to its mixer registers (a knob turn sets the channel's
// volume and unmutes it, a knob going down toggles the channel's mute), the way
// the console does before it reports the knob to the host.
class ConsoleInput {
public:
    static constexpr int kReportSize = 42;
    static constexpr int kKnobs = 6;
    static constexpr int kKnobMaxValue = 20; // a knob's 21 detents, 0 = off

    // Console registers the knob logic reads and writes.
    static constexpr uint8_t kMuteRegister = 0x11; // + mix: bit n = channel n muted
    static constexpr uint8_t kKnobMixRegister = 0x21; // bits 0-6 knob mix, bit 7 link
    static constexpr uint8_t kMicKnobRegister = 0x22; // bits 0-3 mic knob mix, bits 4-7 sync
    static constexpr uint8_t kVolumeRegister = 0x27; // + 7 x mix + channel

    explicit ConsoleInput(ConsoleEmulator &console);

    // The report as it stands (without a turn mask or levels: those belong to one report).
    QByteArray report() const;

    void setKey(int key, bool down); // function key 0-3
    void touch(uint16_t x, uint16_t y); // touch down or move
    void release(); // finger lifted
    void gesture(uint8_t code); // raw gesture code (0 clears)
    void setKnobDown(int knob, bool down); // knob press, with the mute toggle on the way down
    void turnKnob(int knob, uint8_t value); // knob turn, with the volume change
    // One level report: raw[c][s] for input channel c and side s (0 first, 1 second).
    // The console sends level reports only while the host has switched them on
    // (command 0x03); false when nothing was sent.
    bool sendLevels(const std::array<std::array<uint16_t, 2>, 6> &raw);

    // The console's mix sets for a knob, from its registers (shared with tests).
    static QByteArray knobMixes(int knob, uint8_t knobMixRegister, uint8_t micKnobRegister, int *primary);

private:
    void queue(uint8_t turnMask = 0, const uint8_t *levels = nullptr);

    ConsoleEmulator &m_console;
    uint8_t m_keys = 0;
    uint8_t m_gesture = 0;
    uint16_t m_x = 0;
    uint16_t m_y = 0;
    uint8_t m_knobsDown = 0;
    std::array<uint8_t, kKnobs> m_knobValues {};
};

} // namespace KdEmu
