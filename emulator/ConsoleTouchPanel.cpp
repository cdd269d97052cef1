/*
 * Emulates a touch-panel controller that is driven by write-then-read pairs. write() parses one
 * command and stores its answer in m_pending, and read() hands that answer back padded with zeros.
 * In application mode the panel answers single-byte register reads and accepts a two-step reset
 * into boot mode. In boot mode bootCommandLocked() handles unlock, erase, block programming,
 * status polling, checksum, flash read-back and the reset back out. One mutex guards all state,
 * and the Locked helpers expect it to be held already.
 */
#include "ConsoleTouchPanel.h"

namespace KdEmu {

namespace {
constexpr uint8_t kRegFirmwareId = 0xA3;
constexpr uint8_t kRegVersion = 0xA6;
constexpr uint8_t kIdValid = 0x54;
constexpr uint8_t kIdInBoot = 0xEF;
constexpr uint16_t kStatusEraseDone = 0xF0AA;
constexpr uint16_t kStatusEccDone = 0xF055;

// Returns three bytes starting at index at as a big-endian value; for example, bytes 01 02 03 give
// 0x010203. Callers check that at + 2 is in range.
uint32_t be24(const QByteArray &bytes, int at)
{
    return (uint32_t(uint8_t(bytes[at])) << 16) | (uint32_t(uint8_t(bytes[at + 1])) << 8) | uint8_t(bytes[at + 2]);
}
} // namespace

ConsoleTouchPanel::ConsoleTouchPanel()
    : m_hidReply(QByteArray::fromHex("ebaa08"))
{
}

// Must be called with m_mutex held. The stored word is what the next 0x6A status read returns once
// the busy reads are used up.
void ConsoleTouchPanel::setStatusLocked(uint16_t status)
{
    m_status = status;
}

void ConsoleTouchPanel::write(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    if (bytes.isEmpty())
        return;
    const uint8_t first = uint8_t(bytes[0]);
    // Every write replaces the previous answer, so a command that sets no answer leaves read()
    // returning only zeros.
    m_pending.clear();
    // This request gets the same answer in both modes, so it is checked before the boot-mode
    // dispatch.
    if (bytes == QByteArray::fromHex("ebaa09")) {
        m_pending = m_hidReply;
        return;
    }
    if (m_boot) {
        bootCommandLocked(bytes);
        return;
    }
    // In application mode any single byte is a register read, and an unknown register reads as 0.
    if (bytes.size() == 1) {
        if (first == kRegFirmwareId)
            m_pending = QByteArray(1, char(m_valid ? kIdValid : 0x00));
        else if (first == kRegVersion)
            m_pending = QByteArray(1, char(m_version));
        else
            m_pending = QByteArray(1, '\0');
        return;
    }
    // Entering boot mode takes fcaa followed by fc55. The armed flag stays set across other writes
    // until fc55 arrives, and fc55 without it is ignored.
    if (bytes == QByteArray::fromHex("fcaa")) {
        m_resetArmed = true;
        return;
    }
    if (bytes == QByteArray::fromHex("fc55") && m_resetArmed) {
        m_resetArmed = false;
        // With the fault set, the sequence is still consumed but the panel stays in its
        // application. m_resetsToBoot counts only resets that reach boot mode, and each entry into
        // boot starts out locked.
        if (!m_ignoreBootReset) {
            m_boot = true;
            m_unlocked = false;
            ++m_resetsToBoot;
        }
        return;
    }
    if (first == 0x90)
        m_pending = QByteArray(2, '\0'); // the application has no boot id
}

// Called with the mutex held and with bytes known to be non-empty.
void ConsoleTouchPanel::bootCommandLocked(const QByteArray &bytes)
{
    const uint8_t first = uint8_t(bytes[0]);
    if (bytes.size() == 1 && first == kRegFirmwareId) {
        m_pending = QByteArray(1, char(kIdInBoot));
        return;
    }
    switch (first) {
    case 0x55:
        // Unlock is recomputed on every 0x55, so a 0x55 without AA after it locks the panel again.
        m_unlocked = bytes.size() >= 2 && uint8_t(bytes[1]) == 0xAA;
        return;
    case 0x90:
        m_pending = m_unlocked ? QByteArray::fromHex("542c") : QByteArray(2, '\0');
        return;
    case 0xB0:
        // A shorter command is ignored and keeps the previous image length.
        if (bytes.size() >= 4)
            m_length = be24(bytes, 1);
        return;
    case 0x61:
        // Erase sets every byte to 0xFF, restarts the programmed-byte count and arms the busy
        // countdown.
        m_flash = QByteArray(kFlashSize, char(0xFF));
        m_erased = true;
        m_writtenBytes = 0;
        m_busyReads = m_eraseBusyReads;
        setStatusLocked(kStatusEraseDone);
        return;
    case 0xBF: {
        if (bytes.size() < 6)
            return;
        const uint32_t address = be24(bytes, 1);
        // The declared count is capped by the payload actually present; for example, 32 declared
        // with 20 bytes after the header programs 20.
        const int count = qMin(int(uint8_t(bytes[5])), int(bytes.size()) - 6);
        if (m_flash.isEmpty())
            m_flash = QByteArray(kFlashSize, char(0xFF));
        // New data is ANDed into flash, so programming a byte twice without an erase keeps only
        // the bits set in both. Bytes past the 64 KiB end are dropped but are still counted below.
        for (int i = 0; i < count && int(address) + i < kFlashSize; ++i)
            m_flash[int(address) + i] = char(m_flash[int(address) + i] & bytes[6 + i]);
        m_writtenBytes += uint32_t(count);
        ++m_blocks;
        // For example, address 0x40 with no offset gives 0x1000 + 2 = 0x1002.
        setStatusLocked(uint16_t(0x1000 + address / 32 + uint32_t(m_blockStatusOffset)));
        return;
    }
    case 0x6A:
        // With setEraseBusyReads(2), two reads return 00 00 and the third returns F0AA. m_pending
        // is empty here because write() cleared it.
        if (m_busyReads > 0) {
            --m_busyReads;
            m_pending = QByteArray(2, '\0');
        } else {
            m_pending.append(char(m_status >> 8));
            m_pending.append(char(m_status & 0xff));
        }
        return;
    case 0x64:
        m_ecc = 0;
        return;
    case 0x65: {
        if (bytes.size() < 6)
            return;
        const uint32_t start = be24(bytes, 1);
        // The length is 16-bit big-endian. The range is clipped at the flash end, so an empty
        // flash gives a checksum of 0.
        const uint32_t length = (uint32_t(uint8_t(bytes[4])) << 8) | uint8_t(bytes[5]);
        m_ecc = 0;
        for (uint32_t i = start; i < start + length && int(i) < m_flash.size(); ++i)
            m_ecc ^= uint8_t(m_flash[int(i)]);
        setStatusLocked(kStatusEccDone);
        return;
    }
    case 0x66:
        m_pending = QByteArray(1, char(m_ecc ^ m_checksumError));
        return;
    case 0x03:
        if (bytes.size() >= 4)
            m_pending = m_flash.mid(int(be24(bytes, 1)), 60);
        return;
    case 0x07:
        m_boot = false;
        // The image counts as valid only if an erase happened since the last reset, the length is
        // at least 2 and at least that many bytes were programmed. For example, m_length 0x8000
        // takes the version from 0x7FFE. When the image is invalid the version is left unchanged,
        // and clearing m_erased makes the next session erase again.
        m_valid = m_erased && m_length >= 2 && m_writtenBytes >= m_length;
        if (m_valid)
            m_version = uint8_t(m_flash[int(m_length) - 2]);
        m_erased = false;
        return;
    default:
        return;
    }
}

QByteArray ConsoleTouchPanel::read(int count)
{
    QMutexLocker lock(&m_mutex);
    // Always returns exactly count bytes. The answer is not consumed, so repeated reads repeat it
    // until the next write.
    QByteArray out = m_pending.left(count);
    out.append(QByteArray(qMax(0, count - int(out.size())), '\0'));
    return out;
}

bool ConsoleTouchPanel::inBootLoader() const
{
    QMutexLocker lock(&m_mutex);
    return m_boot;
}

bool ConsoleTouchPanel::firmwareValid() const
{
    QMutexLocker lock(&m_mutex);
    return m_valid;
}

uint8_t ConsoleTouchPanel::version() const
{
    QMutexLocker lock(&m_mutex);
    return m_version;
}

void ConsoleTouchPanel::setVersion(uint8_t version)
{
    QMutexLocker lock(&m_mutex);
    m_version = version;
}

QByteArray ConsoleTouchPanel::flash(int offset, int length) const
{
    QMutexLocker lock(&m_mutex);
    return m_flash.mid(offset, length);
}

int ConsoleTouchPanel::blocksWritten() const
{
    QMutexLocker lock(&m_mutex);
    return m_blocks;
}

int ConsoleTouchPanel::resetsToBoot() const
{
    QMutexLocker lock(&m_mutex);
    return m_resetsToBoot;
}

void ConsoleTouchPanel::setHidReply(const QByteArray &reply)
{
    QMutexLocker lock(&m_mutex);
    m_hidReply = reply;
}

void ConsoleTouchPanel::setIgnoreBootReset(bool ignore)
{
    QMutexLocker lock(&m_mutex);
    m_ignoreBootReset = ignore;
}

void ConsoleTouchPanel::setEraseBusyReads(int reads)
{
    QMutexLocker lock(&m_mutex);
    m_eraseBusyReads = reads;
}

void ConsoleTouchPanel::setChecksumError(uint8_t xorMask)
{
    QMutexLocker lock(&m_mutex);
    m_checksumError = xorMask;
}

void ConsoleTouchPanel::setBlockStatusOffset(int offset)
{
    QMutexLocker lock(&m_mutex);
    m_blockStatusOffset = offset;
}

} // namespace KdEmu
