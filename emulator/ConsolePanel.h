#pragma once

#include <QtCore/QByteArray>

#include <cstdint>

namespace KdEmu {

class ConsoleEmulator;

// The console's physical controls as a person uses them: keys, touch panel,
// gestures and knobs. Every change queues the 42-byte input report the console
// would send, so the host sees the same reports as from real hardware.
class ConsolePanel {
public:
    explicit ConsolePanel(ConsoleEmulator *console);

    void setKey(int key, bool down); // function keys 0-3
    void touch(uint16_t x, uint16_t y); // finger down or moved
    void release(); // finger lifted
    void gesture(uint8_t code); // one report with the code, then one without
    void setKnobPressed(int knob, bool down); // knobs 0-5
    void turnKnob(int knob, uint8_t value);

    QByteArray report(uint8_t turnMask = 0) const;

private:
    void send(uint8_t turnMask = 0);

    ConsoleEmulator *m_console;
    uint8_t m_keys = 0; // bit k = key k
    bool m_touched = false;
    uint16_t m_x = 0;
    uint16_t m_y = 0;
    uint8_t m_gesture = 0;
    uint8_t m_knobPresses = 0;
    uint8_t m_knobValues[6] = {};
};

} // namespace KdEmu
