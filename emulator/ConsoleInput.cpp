/*
 * Holds the console's input state and turns each change into a 42-byte report queued on
 * ConsoleEmulator. For knob presses and turns it also reads and writes the emulator's mixer
 * registers. Every public change ends in queue, which copies the current report and adds the
 * extras that belong to one report only: a turn mask or a level block.
 */
#include "ConsoleInput.h"

#include "ConsoleEmulator.h"

namespace KdEmu {

ConsoleInput::ConsoleInput(ConsoleEmulator &console)
    : m_console(console)
{
}

QByteArray ConsoleInput::report() const
{
    // Layout: byte 0 holds the keys plus touch bit 0x10, 1 the gesture, 2-5 x and y little-endian,
    // 6 the knobs down, 7 the turn mask, 8-13 the knob values, 17 the level flag and 18-41 the
    // levels.
    QByteArray bytes(kReportSize, '\0');
    bytes[0] = char(m_keys);
    bytes[1] = char(m_gesture);
    bytes[2] = char(m_x & 0xff);
    bytes[3] = char(m_x >> 8);
    bytes[4] = char(m_y & 0xff);
    bytes[5] = char(m_y >> 8);
    bytes[6] = char(m_knobsDown);
    for (int i = 0; i < kKnobs; ++i)
        bytes[8 + i] = char(m_knobValues[size_t(i)]);
    return bytes;
}

void ConsoleInput::queue(uint8_t turnMask, const uint8_t *levels)
{
    QByteArray bytes = report();
    bytes[7] = char(turnMask);
    if (levels) {
        // Byte 17 flags that bytes 18..41 hold levels; reports from other changes leave it 0.
        bytes[17] = 1;
        for (int i = 0; i < 24; ++i)
            bytes[18 + i] = char(levels[i]);
    }
    m_console.queueInputReport(bytes);
}

void ConsoleInput::setKey(int key, bool down)
{
    if (key < 0 || key > 3)
        return;
    const uint8_t bit = uint8_t(1 << (3 - key)); // key 0 is the report's bit 3
    m_keys = down ? uint8_t(m_keys | bit) : uint8_t(m_keys & ~bit);
    queue();
}

void ConsoleInput::touch(uint16_t x, uint16_t y)
{
    m_keys |= 0x10;
    m_x = x;
    m_y = y;
    queue();
}

void ConsoleInput::release()
{
    // The panel keeps reporting the last position with the touch bit clear.
    m_keys &= uint8_t(~0x10);
    queue();
}

void ConsoleInput::gesture(uint8_t code)
{
    m_gesture = code;
    queue();
}

QByteArray ConsoleInput::knobMixes(int knob, uint8_t knobMixRegister, uint8_t micKnobRegister, int *primary)
{
    // Knob 0 takes its mixes from the mic register and the other knobs from the knob-mix register.
    // When nothing matches, the result is empty and primary stays -1.
    int first = -1;
    QByteArray mixes;
    if (knob == 0) {
        const int micMix = micKnobRegister & 0x0f;
        const int sync = micKnobRegister >> 4;
        if (micMix == 0 || micMix == 1) {
            mixes.append(char(micMix));
            first = micMix;
        } else if (micMix == 2) {
            // The sync nibble picks a set. Mic register 0x12 gives sync 1, so mixes 0, 1, 2 with
            // primary 2; a sync above 3 leaves no mixes.
            static const char *const sets[] = { "\x02", "\x00\x01\x02", "\x00\x02", "\x01\x02" };
            static const int sizes[] = { 1, 3, 2, 2 };
            if (sync <= 3)
                mixes = QByteArray(sets[sync], sizes[sync]);
            first = 2;
        }
    } else if (knobMixRegister & 0x80) {
        mixes = QByteArray("\x00\x01", 2); // linked: each mix toggles on its own
    } else if ((knobMixRegister & 0x7f) <= 2) {
        first = knobMixRegister & 0x7f;
        mixes.append(char(first));
    }
    if (primary)
        *primary = first;
    return mixes;
}

void ConsoleInput::setKnobDown(int knob, bool down)
{
    if (knob < 0 || knob >= kKnobs)
        return;
    const uint8_t bit = uint8_t(1 << knob);
    const bool wasDown = m_knobsDown & bit;
    m_knobsDown = down ? uint8_t(m_knobsDown | bit) : uint8_t(m_knobsDown & ~bit);
    // Only the press edge toggles mutes; repeated down calls and releases just report.
    if (down && !wasDown) {
        int primary = -1;
        const QByteArray mixes
            = knobMixes(knob, m_console.reg(kKnobMixRegister), m_console.reg(kMicKnobRegister), &primary);
        // All three mute registers are read before any is written, so with a primary mix every mix
        // follows the primary's old state. If knob 0's bit is set in mix 2, it is cleared in mixes
        // 0, 1 and 2; otherwise it is set in all three.
        uint8_t before[3];
        for (int mix = 0; mix < 3; ++mix)
            before[mix] = m_console.reg(uint8_t(kMuteRegister + mix));
        for (char mix : mixes) {
            // When the knobs are linked, primary is -1 and each mix flips its own bit.
            const int source = primary < 0 ? mix : primary;
            const bool muted = before[source] & bit;
            const uint8_t mask = m_console.reg(uint8_t(kMuteRegister + mix));
            m_console.setReg(uint8_t(kMuteRegister + mix), muted ? uint8_t(mask & ~bit) : uint8_t(mask | bit));
        }
    }
    queue();
}

void ConsoleInput::turnKnob(int knob, uint8_t value)
{
    if (knob < 0 || knob >= kKnobs)
        return;
    m_knobValues[size_t(knob)] = value;
    const QByteArray mixes = knobMixes(knob, m_console.reg(kKnobMixRegister), m_console.reg(kMicKnobRegister), nullptr);
    const uint8_t bit = uint8_t(1 << knob);
    for (char mix : mixes) {
        // Volume registers are laid out 7 per mix: mix 1, knob 3 is 0x27 + 7 + 3 = 0x31.
        m_console.setReg(uint8_t(kVolumeRegister + 7 * mix + knob), value);
        const uint8_t mask = m_console.reg(uint8_t(kMuteRegister + mix));
        m_console.setReg(uint8_t(kMuteRegister + mix), uint8_t(mask & ~bit));
    }
    // The turn mask marks only this report; the next queued report carries mask 0.
    queue(bit);
}

bool ConsoleInput::sendLevels(const std::array<std::array<uint16_t, 2>, 6> &raw)
{
    if (!m_console.settings().levelReportsEnabled())
        return false;
    uint8_t levels[24];
    for (int c = 0; c < 6; ++c) {
        for (int s = 0; s < 2; ++s) {
            const uint16_t value = raw[size_t(c)][size_t(s)];
            // Channel c, side s lands in report byte 18 + 4c + 2s and the byte after it. For
            // example, raw[1][0] = 0x1234 gives byte 22 = 0x12 and byte 23 = 0x34.
            levels[4 * c + 2 * s] = uint8_t(value >> 8); // big-endian
            levels[4 * c + 2 * s + 1] = uint8_t(value & 0xff);
        }
    }
    queue(0, levels);
    return true;
}

} // namespace KdEmu
