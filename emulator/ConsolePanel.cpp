/*
 * Models the console's keys, touch, gestures and knobs, and queues a full input report on
 * ConsoleEmulator after each change. It only reports and writes no console registers.
 */
#include "ConsolePanel.h"

#include "ConsoleEmulator.h"

namespace KdEmu {

ConsolePanel::ConsolePanel(ConsoleEmulator *console)
    : m_console(console)
{
}

QByteArray ConsolePanel::report(uint8_t turnMask) const
{
    // Bytes 14 onward stay zero, so this report never carries levels.
    QByteArray out(ConsoleEmulator::kInputReportSize, '\0');
    uint8_t keys = 0;
    // On the wire key 0 is bit 3 and key 3 is bit 0.
    for (int k = 0; k < 4; ++k) {
        if (m_keys & (1 << k))
            keys |= uint8_t(1 << (3 - k));
    }
    out[0] = char(keys | (m_touched ? 0x10 : 0));
    out[1] = char(m_gesture);
    out[2] = char(m_x & 0xff);
    out[3] = char(m_x >> 8);
    out[4] = char(m_y & 0xff);
    out[5] = char(m_y >> 8);
    out[6] = char(m_knobPresses);
    out[7] = char(turnMask);
    for (int i = 0; i < 6; ++i)
        out[8 + i] = char(m_knobValues[i]);
    return out;
}

void ConsolePanel::send(uint8_t turnMask)
{
    m_console->queueInputReport(report(turnMask));
}

void ConsolePanel::setKey(int key, bool down)
{
    if (key < 0 || key > 3)
        return;
    // Stored as bit k for key k; report() reverses the order for the wire.
    m_keys = down ? uint8_t(m_keys | 1 << key) : uint8_t(m_keys & ~(1 << key));
    send();
}

void ConsolePanel::touch(uint16_t x, uint16_t y)
{
    m_touched = true;
    m_x = x;
    m_y = y;
    send();
}

void ConsolePanel::release()
{
    m_touched = false;
    // x and y are kept, so the release report still carries the last position.
    send();
}

void ConsolePanel::gesture(uint8_t code)
{
    m_gesture = code;
    send();
    // The gesture lasts one report; the second report clears it.
    m_gesture = 0;
    send();
}

void ConsolePanel::setKnobPressed(int knob, bool down)
{
    if (knob < 0 || knob > 5)
        return;
    m_knobPresses = down ? uint8_t(m_knobPresses | 1 << knob) : uint8_t(m_knobPresses & ~(1 << knob));
    send();
}

void ConsolePanel::turnKnob(int knob, uint8_t value)
{
    if (knob < 0 || knob > 5)
        return;
    m_knobValues[knob] = value;
    // Only this report carries the turn bit; the value is stored as given.
    send(uint8_t(1 << knob));
}

} // namespace KdEmu
