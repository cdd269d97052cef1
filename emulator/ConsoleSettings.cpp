/*
 * Answers the console-controller commands for settings kept outside the register file, plus the
 * audio-processor version command, with all state behind one mutex. handleCommand dispatches on
 * report byte 1 and tells a read from a write by bit 0x80 of byte 0. Replies are written into a
 * buffer that already holds a copy of the request, so any byte left untouched echoes the request.
 * The accessors let the emulator and tests read and preset the same state.
 */
#include "ConsoleSettings.h"

#include <QtCore/QMutexLocker>

#include <cstring>

namespace KdEmu {

namespace {
constexpr uint8_t kVersionCommand = 0x01;
constexpr uint8_t kLevelReportCommand = 0x03;
constexpr uint8_t kOpeningCommand = 0x04;
constexpr uint8_t kPowerSavingNowCommand = 0x09;
constexpr uint8_t kBackLightCommand = 0x0A;
constexpr uint8_t kAudioVersionCommand = 0xB2;
constexpr uint8_t kReadBack = 0x80;

// Field groups of a configuration block and the report bytes each one covers.
struct FieldGroup {
    uint8_t group;
    int offset;
    int length;
};
// Group 1 covers bytes 4..16, group 2 bytes 17..20 and group 4 bytes 21..22. The group number is
// matched exactly, so a request for group 3 copies nothing but is still claimed.
constexpr FieldGroup kFieldGroups[] = { { 1, 4, 13 }, { 2, 17, 4 }, { 4, 21, 2 } };
} // namespace

ConsoleSettings::ConsoleSettings()
{
    const char mainSerial[] = "N9EMU0000001";
    const char audioSerial[] = "XMEMU0000001";
    // The 12-character serials fill bytes 4..15 of group 1 without the terminating zero, and byte
    // 16 stays 0.
    std::memcpy(m_mainBlock.data() + 4, mainSerial, sizeof(mainSerial) - 1);
    std::memcpy(m_audioBlock.data() + 4, audioSerial, sizeof(audioSerial) - 1);
    const uint8_t project[4] = { 1, 0, 0, 3 };
    // The project version sits in group 2's bytes 17..20; the delay below sits in group 4.
    std::memcpy(m_mainBlock.data() + 17, project, sizeof(project));
    m_mainBlock[22] = 10; // power-saving delay in minutes
    // N9H26 1.0.2.5, NUC100 1.0.1.2, XMOS 1.0.0.7; main 1.0.0.3; extra 0; touch 0x21.
    m_versionBytes = QByteArray::fromHex("010002050100010201000007010000030021");
}

// Expects the mutex held; returns null for any other block id.
std::array<uint8_t, ConsoleSettings::kReportSize> *ConsoleSettings::blockLocked(uint8_t block)
{
    if (block == kMainBlock)
        return &m_mainBlock;
    if (block == kAudioBlock)
        return &m_audioBlock;
    return nullptr;
}

bool ConsoleSettings::handleCommand(const uint8_t *report, uint8_t *reply)
{
    QMutexLocker lock(&m_mutex);
    const bool read = report[0] & kReadBack;
    switch (report[1]) {
    case kVersionCommand:
        if (!read)
            return false; // the write form belongs to in-system programming
        // Copies at most 18 bytes, to reply bytes 2..19. Shorter version bytes leave the rest of
        // the reply as the copy of the request.
        std::memcpy(reply + 2, m_versionBytes.constData(), size_t(qMin(int(m_versionBytes.size()), kVersionBytes)));
        return true;
    case kLevelReportCommand:
        // Any nonzero byte 2 turns level reports on; ConsoleInput::sendLevels checks this switch.
        m_levelReports = report[2] != 0;
        return true;
    case kOpeningCommand:
        // Other values are accepted but not counted.
        if (report[2] == 0x01)
            ++m_openingScreens;
        return true;
    case kPowerSavingNowCommand:
        // Only sub-command 0x02 changes the power-saving flag, but the command is claimed either
        // way.
        if (report[2] == 0x02)
            m_powerSaving = report[3] != 0;
        return true;
    case kBackLightCommand:
        if (read)
            reply[2] = m_backLight;
        else
            m_backLight = report[2];
        return true;
    case kMainBlock:
    case kAudioBlock: {
        // Not null here, because the case labels admit only the two block ids.
        std::array<uint8_t, kReportSize> *block = blockLocked(report[1]);
        for (const FieldGroup &field : kFieldGroups) {
            if (report[3] != field.group)
                continue;
            // A read copies the stored bytes into the reply at the same offsets; a write copies
            // the request's bytes into the block.
            if (read)
                std::memcpy(reply + field.offset, block->data() + field.offset, size_t(field.length));
            else
                std::memcpy(block->data() + field.offset, report + field.offset, size_t(field.length));
        }
        return true;
    }
    default:
        return false;
    }
}

bool ConsoleSettings::handleAudioCommand(uint8_t command, const QByteArray &, uint8_t *reply)
{
    if (command != kAudioVersionCommand)
        return false;
    QMutexLocker lock(&m_mutex);
    // The version travels where other replies carry their status.
    reply[4] = uint8_t(m_dspVersion & 0xff);
    reply[5] = uint8_t(m_dspVersion >> 8);
    return true;
}

uint8_t ConsoleSettings::backLight() const
{
    QMutexLocker lock(&m_mutex);
    return m_backLight;
}

void ConsoleSettings::setBackLight(uint8_t level)
{
    QMutexLocker lock(&m_mutex);
    m_backLight = level;
}

bool ConsoleSettings::levelReportsEnabled() const
{
    QMutexLocker lock(&m_mutex);
    return m_levelReports;
}

bool ConsoleSettings::powerSavingActive() const
{
    QMutexLocker lock(&m_mutex);
    return m_powerSaving;
}

int ConsoleSettings::openingScreensShown() const
{
    QMutexLocker lock(&m_mutex);
    return m_openingScreens;
}

QByteArray ConsoleSettings::configField(uint8_t block, int offset, int length) const
{
    QMutexLocker lock(&m_mutex);
    const std::array<uint8_t, kReportSize> &bytes = block == kMainBlock ? m_mainBlock : m_audioBlock;
    // An out-of-range request returns an empty array; offset 60 with length 8 is one example.
    if (offset < 0 || length < 0 || offset + length > kReportSize)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(bytes.data() + offset), length);
}

void ConsoleSettings::setConfigField(uint8_t block, int offset, const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    std::array<uint8_t, kReportSize> *target = blockLocked(block);
    // Unknown blocks and writes past byte 63 are ignored whole, not clipped.
    if (!target || offset < 0 || offset + bytes.size() > kReportSize)
        return;
    std::memcpy(target->data() + offset, bytes.constData(), size_t(bytes.size()));
}

void ConsoleSettings::setVersionBytes(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    // Longer input is cut to 18 bytes; shorter input is kept as it is.
    m_versionBytes = bytes.left(kVersionBytes);
}

QByteArray ConsoleSettings::versionBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_versionBytes;
}

void ConsoleSettings::setDspVersion(uint16_t version)
{
    QMutexLocker lock(&m_mutex);
    m_dspVersion = version;
}

} // namespace KdEmu
