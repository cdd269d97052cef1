#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMutex>

#include <cstdint>

namespace KdEmu {

// The touch-panel controller behind the console's pass-through command: its
// application answers register reads and the reset into the boot loader; the boot
// loader unlocks, reports its id, erases, programs 32-byte blocks with a per-block
// status, computes the XOR checksum and resets back into the application. After that
// reset the version register reads the programmed image's next-to-last byte.
class ConsoleTouchPanel {
public:
    static constexpr int kFlashSize = 64 * 1024;

    ConsoleTouchPanel();

    // One pass-through write (the bytes after the length) and one read of n bytes.
    void write(const QByteArray &bytes);
    QByteArray read(int count);

    bool inBootLoader() const;
    bool firmwareValid() const;
    uint8_t version() const;
    void setVersion(uint8_t version);
    QByteArray flash(int offset, int length) const;
    int blocksWritten() const;
    int resetsToBoot() const;

    // injected faults
    void setHidReply(const QByteArray &reply); // answer to the HID-to-standard switch
    void setIgnoreBootReset(bool ignore); // stays in its application
    void setEraseBusyReads(int reads); // status reads that still say "busy"
    void setChecksumError(uint8_t xorMask); // reported checksum differs by this mask
    void setBlockStatusOffset(int offset); // wrong per-block status

private:
    void bootCommandLocked(const QByteArray &bytes);
    void setStatusLocked(uint16_t status);

    mutable QMutex m_mutex;
    bool m_boot = false;
    bool m_valid = true;
    bool m_unlocked = false;
    bool m_resetArmed = false;
    uint8_t m_version = 0x21;
    QByteArray m_flash;
    QByteArray m_pending;
    uint32_t m_length = 0;
    uint32_t m_writtenBytes = 0;
    bool m_erased = false;
    uint16_t m_status = 0;
    int m_busyReads = 0;
    uint8_t m_ecc = 0;
    int m_blocks = 0;
    int m_resetsToBoot = 0;

    QByteArray m_hidReply;
    bool m_ignoreBootReset = false;
    int m_eraseBusyReads = 0;
    uint8_t m_checksumError = 0;
    int m_blockStatusOffset = 0;
};

} // namespace KdEmu
