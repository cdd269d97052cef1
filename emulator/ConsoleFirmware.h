#pragma once

#include "ConsoleTouchPanel.h"
#include "PagedFlash.h"

#include <QtCore/QByteArray>
#include <QtCore/QMutex>

#include <cstdint>

namespace KdEmu {

class AudioInterfaceEmulator;
class ConsoleSettings;

// The console's programming side: the in-system programming loaders of its two
// controllers (paged flash behind two page buffers each), the NUC100's boot
// selection, the pass-through to the touch-panel controller, and the restart that
// makes the console report the versions of what was flashed.
//
// Version stamps the emulator reads from images: the N9H26 image's first four file
// bytes (after its 16-byte header), the NUC100 and audio-processor images' first four
// bytes, the touch image's next-to-last byte.
class ConsoleFirmware {
public:
    static constexpr uint8_t kChipN9h26 = 2;
    static constexpr uint8_t kChipNuc100 = 3;
    static constexpr uint8_t kBootLoader = 0x40;
    static constexpr uint8_t kBootApplication = 0xC0;
    static constexpr int kN9h26FlashSize = 2 * 1024 * 1024;
    static constexpr int kNuc100FlashSize = 128 * 1024;

    explicit ConsoleFirmware(ConsoleSettings &settings);

    // A console-controller report; false for commands it does not own. Register
    // writes pass through (false) but a restart request is noticed on the way.
    bool handleCommand(const uint8_t *report, uint8_t *reply);

    // Where the console learns the audio processor's version at restart; not owned.
    void setAudioInterface(AudioInterfaceEmulator *audio);
    ConsoleTouchPanel &touchPanel() { return m_touch; }

    uint8_t selectedChip() const;
    uint8_t nuc100BootSelection() const;
    void setNuc100BootSelection(uint8_t selection);
    QByteArray n9h26Flash(int offset, int length) const;
    QByteArray nuc100Flash(int offset, int length) const;
    int restarts() const;
    int rejectedCommands() const; // programming commands for the wrong chip or mode

    // injected faults
    void corruptNextN9h26Program();
    void setNuc100ChecksumError(bool wrong);
    void setNuc100IgnoresBoot(bool ignore); // stays where it is on a boot command

private:
    void restartLocked();

    ConsoleSettings &m_settings;
    mutable QMutex m_mutex;
    PagedFlash m_n9h26;
    PagedFlash m_nuc100;
    ConsoleTouchPanel m_touch;
    AudioInterfaceEmulator *m_audio = nullptr;
    uint8_t m_selected = 0;
    uint8_t m_nucBoot = kBootApplication;
    int m_restarts = 0;
    int m_rejected = 0;
    bool m_nucChecksumError = false;
    bool m_nucIgnoresBoot = false;
};

} // namespace KdEmu
