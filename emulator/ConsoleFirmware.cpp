/*
 * Emulates in-system programming of the console's N9H26 and NUC100 controllers and the touch-panel
 * pass-through, driven by console-controller feature reports passed to handleCommand.
 * handleCommand returns true when it has taken a report and false when the report is not an ISP
 * write it knows. Flash commands act only on the chip chosen by select-chip; a command for the
 * other chip changes nothing, is still taken, and counts as rejected. A restart rebuilds the
 * version bytes from flash contents, the audio firmware version and settings, then writes them
 * back to settings. Chip selection, flash and counters are changed under m_mutex, which each
 * accessor takes.
 */
#include "ConsoleFirmware.h"

#include "AudioInterfaceEmulator.h"
#include "ConsoleSettings.h"

#include <cstring>

namespace KdEmu {

namespace {
constexpr uint8_t kIspWrite = 0x02;
constexpr uint8_t kReadBack = 0x80;
constexpr uint8_t kSelectChip = 0x01;
constexpr uint8_t kRegisterCommand = 0x10;
constexpr uint8_t kNuc100Buffer = 0x11;
constexpr uint8_t kNuc100Flash = 0x13;
constexpr uint8_t kBoot = 0x14;
constexpr uint8_t kLoaderVersion = 0x1A;
constexpr uint8_t kCurrentBoot = 0x1B;
constexpr uint8_t kErase = 0x20;
constexpr uint8_t kN9h26Buffer = 0x21;
constexpr uint8_t kN9h26Flash = 0x23;
constexpr uint8_t kPassThrough = 0x41;
constexpr uint8_t kRegReset = 0xCF;
constexpr uint8_t kResetValue = 0x40;
constexpr int kReportSize = 64;
constexpr int kEraseBlock = 64 * 1024;
constexpr int kVersionBytes = 18;
const QByteArray kN9h26Magic = QByteArray::fromHex("2054564e");
} // namespace

ConsoleFirmware::ConsoleFirmware(ConsoleSettings &settings)
    : m_settings(settings)
    , m_n9h26(kN9h26FlashSize, true)
    , m_nuc100(kNuc100FlashSize, false)
{
}

bool ConsoleFirmware::handleCommand(const uint8_t *report, uint8_t *reply)
{
    const uint8_t command = report[1];
    const bool read = report[0] & kReadBack;

    // A register write that covers register 0xCF with value 0x40 restarts the controllers. For
    // example, first=0xC0 and count=20 cover 0xC0..0xD3, and the value is read from report[19]. It
    // returns false so the write is not taken here.
    if (command == kRegisterCommand && !read) {
        // A report carries at most 60 values, whatever its count byte claims.
        const int first = report[2];
        // The cap of 60 keeps the index 4 + 0xCF - first at 63 or below, inside the 64-byte
        // report.
        const int count = qMin<int>(report[3], kReportSize - 4);
        if (kRegReset >= first && kRegReset < first + count && report[4 + kRegReset - first] == kResetValue) {
            QMutexLocker lock(&m_mutex);
            restartLocked();
        }
        return false;
    }
    // Masking off the read-back bit lets both reads and writes of the ISP write type through.
    if ((report[0] & 0x7F) != kIspWrite)
        return false;

    if (command == kPassThrough) {
        const int count = report[2];
        if (read) {
            // Reads return up to 60 bytes at reply offset 4. Writes send up to 61 bytes from
            // report offset 3, which is the rest of the report.
            const QByteArray bytes = m_touch.read(qMin(count, 60));
            std::memcpy(reply + 4, bytes.constData(), size_t(bytes.size()));
        } else {
            m_touch.write(QByteArray(reinterpret_cast<const char *>(report + 3), qMin(count, 61)));
        }
        return true;
    }

    QMutexLocker lock(&m_mutex);
    // Returns true and counts a rejection when another chip is selected. The cases below still
    // return true, so the report is taken with no effect.
    const auto wrongChip = [this](uint8_t chip) {
        if (m_selected == chip)
            return false;
        ++m_rejected;
        return true;
    };
    switch (command) {
    case kSelectChip:
        // Select-chip is write-only, so a read of it is not taken.
        if (read)
            return false;
        m_selected = report[2];
        return true;
    case kCurrentBoot:
        if (!wrongChip(kChipNuc100))
            reply[4] = m_nucBoot;
        return true;
    case kBoot:
        if (wrongChip(kChipNuc100))
            return true;
        // Byte 3 = 0x04 asks for a restart, which happens only while the application is selected.
        // Otherwise byte 2 picks loader or application, unless the ignore-boot flag is set.
        if (report[3] == 0x04) {
            if (m_nucBoot == kBootApplication)
                restartLocked();
        } else if (!m_nucIgnoresBoot && (report[2] == kBootLoader || report[2] == kBootApplication)) {
            m_nucBoot = report[2];
        }
        return true;
    case kLoaderVersion:
        if (!wrongChip(kChipNuc100))
            std::memcpy(reply + 5, "L1.3", 4);
        return true;
    case kErase:
        if (!wrongChip(kChipN9h26))
            m_n9h26.erase(0, report[3] * kEraseBlock);
        return true;
    case kN9h26Buffer:
    case kN9h26Buffer + 1: {
        if (wrongChip(kChipN9h26))
            return true;
        // The command's offset from the base picks page buffer 0 or 1: 0x21 gives 0 and 0x22 gives
        // 1.
        const int buffer = command - kN9h26Buffer;
        const int count = qMin<int>(report[3], 60);
        if (read) {
            const QByteArray bytes = m_n9h26.readBuffer(buffer, report[2], count);
            std::memcpy(reply + 4, bytes.constData(), size_t(bytes.size()));
        } else {
            m_n9h26.writeBuffer(buffer, report[2], QByteArray(reinterpret_cast<const char *>(report + 4), count));
        }
        return true;
    }
    case kN9h26Flash:
    case kN9h26Flash + 1: {
        if (wrongChip(kChipN9h26))
            return true;
        const int buffer = command - kN9h26Flash;
        // The page number is big-endian: bytes 0x01 and 0x20 give page 288.
        const int page = (report[2] << 8) | report[3];
        // A read loads a flash page into the buffer. A write programs the buffer to the page, and
        // a failed write counts as rejected.
        if (read)
            m_n9h26.loadPage(page, buffer);
        else if (!m_n9h26.programPage(buffer, page))
            ++m_rejected;
        return true;
    }
    case kNuc100Buffer:
    case kNuc100Buffer + 1: {
        if (wrongChip(kChipNuc100))
            return true;
        const int buffer = command - kNuc100Buffer;
        if (read) {
            // The loader answers reads of a page buffer with its checksum: the two's
            // complement of the 16-bit sum of its bytes.
            uint16_t sum = 0;
            for (char byte : m_nuc100.buffer(buffer))
                sum = uint16_t(sum + uint8_t(byte));
            // Example: bytes summing to 0x0123 give 0xFEDD, sent low byte first as 0xDD then 0xFE.
            // The injected error adds one, making it 0xFEDE.
            uint16_t checksum = uint16_t(-sum);
            if (m_nucChecksumError)
                checksum = uint16_t(checksum + 1);
            reply[4] = uint8_t(checksum & 0xff);
            reply[5] = uint8_t(checksum >> 8);
        } else {
            m_nuc100.writeBuffer(
                buffer, report[2], QByteArray(reinterpret_cast<const char *>(report + 4), qMin<int>(report[3], 60)));
        }
        return true;
    }
    // Both buffers go to consecutive pages 2n and 2n+1. For example, report[2]=5 programs pages 10
    // and 11.
    case kNuc100Flash: {
        if (wrongChip(kChipNuc100))
            return true;
        // Only the loader can write the application area.
        if (m_nucBoot != kBootLoader || !m_nuc100.programPage(0, 2 * report[2])
            || !m_nuc100.programPage(1, 2 * report[2] + 1))
            ++m_rejected;
        return true;
    }
    default:
        return false;
    }
}

void ConsoleFirmware::restartLocked()
{
    // Called with m_mutex held. Padding to 18 bytes keeps every replace below in range. Bytes 0-3
    // come from N9H26, 4-7 from NUC100, 8-11 from audio, 12-15 from the main configuration block,
    // and byte 17 is the touch version.
    QByteArray version = m_settings.versionBytes();
    version.append(QByteArray(qMax(0, kVersionBytes - int(version.size())), '\0'));
    // The N9H26 version at offset 16 is used only when the image starts with the expected magic
    // bytes.
    if (m_n9h26.programmed() && m_n9h26.read(0, 4) == kN9h26Magic)
        version.replace(0, 4, m_n9h26.read(16, 4));
    if (m_nuc100.programmed())
        version.replace(4, 4, m_nuc100.read(0, 4));
    if (m_audio)
        version.replace(8, 4, m_audio->firmwareVersion());
    version.replace(12, 4, m_settings.configField(ConsoleSettings::kMainBlock, 17, 4));
    version[17] = char(m_touch.version());
    m_settings.setVersionBytes(version);
    ++m_restarts;
}

// With no audio interface set, a restart keeps bytes 8-11 as settings had them.
void ConsoleFirmware::setAudioInterface(AudioInterfaceEmulator *audio)
{
    QMutexLocker lock(&m_mutex);
    m_audio = audio;
}

uint8_t ConsoleFirmware::selectedChip() const
{
    QMutexLocker lock(&m_mutex);
    return m_selected;
}

uint8_t ConsoleFirmware::nuc100BootSelection() const
{
    QMutexLocker lock(&m_mutex);
    return m_nucBoot;
}

void ConsoleFirmware::setNuc100BootSelection(uint8_t selection)
{
    QMutexLocker lock(&m_mutex);
    m_nucBoot = selection;
}

QByteArray ConsoleFirmware::n9h26Flash(int offset, int length) const
{
    QMutexLocker lock(&m_mutex);
    return m_n9h26.read(offset, length);
}

QByteArray ConsoleFirmware::nuc100Flash(int offset, int length) const
{
    QMutexLocker lock(&m_mutex);
    return m_nuc100.read(offset, length);
}

int ConsoleFirmware::restarts() const
{
    QMutexLocker lock(&m_mutex);
    return m_restarts;
}

int ConsoleFirmware::rejectedCommands() const
{
    QMutexLocker lock(&m_mutex);
    return m_rejected;
}

void ConsoleFirmware::corruptNextN9h26Program()
{
    QMutexLocker lock(&m_mutex);
    m_n9h26.corruptNextProgram();
}

void ConsoleFirmware::setNuc100ChecksumError(bool wrong)
{
    QMutexLocker lock(&m_mutex);
    m_nucChecksumError = wrong;
}

// When set, boot-selection writes are ignored, so the loader is never entered.
void ConsoleFirmware::setNuc100IgnoresBoot(bool ignore)
{
    QMutexLocker lock(&m_mutex);
    m_nucIgnoresBoot = ignore;
}

} // namespace KdEmu
