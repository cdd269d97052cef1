/*
 * Drives the console's lights, back-light, power saving, device-control bits, identity fields and
 * firmware version by packing fixed-size reports. Each public method locks m_outerLock then
 * m_innerLock, directly or through setDeviceControl and getDeviceControl, and sends either a
 * command report through commandTransaction or a register write through consoleRegisterWrite. The
 * helpers writeLightCommand, writeSurroundCommand, writeSerialNumber, readSerialNumber,
 * getMCoreFirmwareVersionInternal and readFirmwareVersionUnlocked take no locks and rely on the
 * caller holding both. Methods return 0 on success, -9 for arguments out of range, or the
 * transport's code. Brace-initialised reports send every byte not set explicitly as 0.
 */
#include "KdCorePrivate.h"

#include "KdClock.h"

#include <cstring>

namespace KdSdk {

namespace {
constexpr uchar kFlagWrite = 0x01;
constexpr uchar kFlagRead = 0x81;
constexpr uchar kVersionCommand = 0x01;
constexpr uchar kLevelReportCommand = 0x03;
constexpr uchar kOpeningCommand = 0x04;
constexpr uchar kPowerSavingNowCommand = 0x09;
constexpr uchar kBackLightCommand = 0x0A;
constexpr uchar kMainConfigBlock = 0xA0;
constexpr uchar kAudioConfigBlock = 0xA1;
constexpr uchar kAudioVersionCommand = 0xB2;

constexpr uchar kGroupSerial = 1;
constexpr uchar kGroupProjectVersion = 2;
constexpr uchar kGroupPowerSaving = 4;
constexpr int kSerialOffset = 4;
constexpr int kSerialBytes = 13;
constexpr int kProjectVersionOffset = 17;
constexpr int kPowerSavingSwitchOffset = 21;
constexpr int kPowerSavingDelayOffset = 22;

constexpr uchar kRegConfigure1 = 0x1E;
constexpr uchar kRegSaveToFlash = 0x0F;
constexpr uchar kRegLightCommand = 0xC0;
constexpr uchar kRegSurroundCommand = 0xE0;
constexpr uchar kRegDeviceControl = 0xCC;
constexpr uchar kRegPowerControl = 0xCD;
constexpr uchar kCheckXmosBit = 0x20;

constexpr uchar kKindSingle = 0;
constexpr uchar kKindGroup = 1;
constexpr uchar kKnobRingGroup = 0xC0;
constexpr uchar kKnobRingCount = 0x12;
// Light indices of the function keys, in group order 2..5.
constexpr uchar kFunctionKeyLights[4] = { 0x3C, 0x3D, 0x3F, 0x3E };
constexpr qint64 kFunctionKeySpacingMs = 200;

constexpr uchar kBackLightMin = 1;
constexpr uchar kBackLightMax = 100;

uchar singleLightMode(int flashMode)
{
    // The mode byte is the flash mode times 8, plus 7 for any mode other than 0: mode 0 gives 0,
    // and mode 2 gives 16 + 7 = 23.
    return uchar(uchar(flashMode * 8) + (flashMode != 0 ? 7 : 0));
}

uchar knobRingMode(int flashMode)
{
    // Mode 7 takes base 0x18 instead of 7 × 8 = 0x38, so it gives 0x18 + 7 = 0x1F; every other
    // mode matches singleLightMode.
    const uchar base = flashMode == 7 ? uchar(0x18) : uchar(flashMode * 8);
    return uchar(base + (flashMode != 0 ? 7 : 0));
}

uchar surroundPattern(int flashMode)
{
    static const uchar patterns[7] = { 0x34, 0x2C, 0x38, 0x34, 0x28, 0x30, 0x24 };
    // Modes 0 to 6 index the table; any other mode, including 7, falls back to 0x20.
    return flashMode >= 0 && flashMode < 7 ? patterns[flashMode] : uchar(0x20);
}

// UTF-8 bytes of a serial number: whole characters only, at most `limit` bytes,
// ending before the first NUL.
QByteArray serialBytes(const QString &serial, int limit)
{
    QByteArray out;
    for (int i = 0; i < serial.size();) {
        // A high surrogate with a following unit is taken with it as one character, so a pair is
        // never split; a lone high surrogate at the end is taken alone.
        const int width = serial.at(i).isHighSurrogate() && i + 1 < serial.size() ? 2 : 1;
        const QByteArray character = serial.mid(i, width).toUtf8();
        // Stops instead of cutting a character: with limit 13, twelve ASCII characters followed by
        // 'é' (2 UTF-8 bytes) would reach 14, so the result is just the 12 ASCII bytes.
        if (character.contains('\0') || out.size() + character.size() > limit)
            break;
        out += character;
        i += width;
    }
    return out;
}
} // namespace

// ---- lights ----

int KdCorePrivate::writeLightCommand(
    uchar kind, uchar index, uchar count, const KdSdk::LedControl &control, uchar mode) const
{
    // Ten-byte light record: kind (single or group), first light index, light count, colour, speed
    // truncated to a byte, a zero, the mode byte and a fixed 0x80.
    const uchar values[10]
        = { kind, index, count, control.red, control.green, control.blue, uchar(control.speed), 0, mode, 0x80 };
    return consoleRegisterWrite(kRegLightCommand, values, sizeof(values));
}

int KdCorePrivate::writeSurroundCommand(const KdSdk::LedControl &control) const
{
    // Flash mode 0 sends black instead of the caller's colour, so the surround goes dark whatever
    // red, green and blue hold.
    const bool lit = control.flashMode != 0;
    const uchar values[10] = { 1, surroundPattern(control.flashMode), 0x01, 0x20, uchar(control.speed), 0, 0,
        lit ? control.red : uchar(0), lit ? control.green : uchar(0), lit ? control.blue : uchar(0) };
    return consoleRegisterWrite(kRegSurroundCommand, values, sizeof(values));
}

int KdCorePrivate::setLedControl(const KdSdk::LedControl &control)
{
    // The default branch indexes kFunctionKeyLights with group - 2, which is in range only for
    // groups 2 to 5.
    if (control.group < 0 || control.group > 6)
        return -9;
    // Both locks stay held across the switch, so the read-modify-write of configuration byte 1 and
    // the multi-report sequences are not interleaved with other commands.
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    switch (control.group) {
    case 0: {
        // Bits 1..3 of configuration byte 1 choose how the knob rings behave.
        uchar config = 0;
        // Read first so the bits outside the knob-ring field are written back unchanged.
        int rc = getConfigure1(config);
        if (rc != 0)
            return rc;
        // Mode 7 clears bits 1..3 and sets bits 1 and 3; other modes clear bits 1 and 2, keep bit
        // 3 and set bit 2 when lit: 0x0E with mode 3 becomes 0x08 + 0x04 = 0x0C.
        if (control.flashMode == 7)
            config = uchar((config & 0xF1) | 0x0A);
        else
            config = uchar((config & 0xF9) + (control.flashMode != 0 ? 0x04 : 0));
        rc = setConfigure1(config);
        if (rc != 0)
            return rc;
        // The configuration byte goes out first; if that write fails, no ring record is sent.
        return writeLightCommand(kKindGroup, kKnobRingGroup, kKnobRingCount, control, knobRingMode(control.flashMode));
    }
    case 1:
        // Group 1 sets all four function-key lights with one single-light record each; a failure
        // stops the loop and leaves the earlier keys already changed.
        for (uchar index : kFunctionKeyLights) {
            const int rc = writeLightCommand(kKindSingle, index, 1, control, singleLightMode(control.flashMode));
            if (rc != 0)
                return rc;
            // The console needs time to take each key's light before the next.
            KdClock::instance()->sleepMs(kFunctionKeySpacingMs);
        }
        // Reached after four writes and four pauses, about 800 ms in all.
        return 0;
    case 6: {
        const int rc = writeSurroundCommand(control);
        if (rc != 0)
            return rc;
        // The same surround record is sent twice; once the first succeeds, the second write's
        // result is returned.
        return writeSurroundCommand(control);
    }
    default:
        // Groups 2 to 5 each address one key light: group 2 is 0x3C, group 5 is 0x3E.
        return writeLightCommand(
            kKindSingle, kFunctionKeyLights[control.group - 2], 1, control, singleLightMode(control.flashMode));
    }
}

// ---- back-light and power ----

int KdCorePrivate::setBackLight(uchar level)
{
    // Only the range getBackLight answers is sent.
    if (level < kBackLightMin || level > kBackLightMax)
        return -9;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    uchar report[kReportSize] = { kFlagWrite, kBackLightCommand, level };
    return commandTransaction(report, kReportSize);
}

int KdCorePrivate::getBackLight(uchar &level, uchar &min, uchar &max) const
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // Byte 2 of the reply carries the current level.
    uchar report[kReportSize] = { kFlagRead, kBackLightCommand, level };
    const int rc = commandTransaction(report, kReportSize);
    if (rc == 0) {
        level = report[2];
        // min and max are the fixed range setBackLight accepts; like level, they are written only
        // on success.
        min = kBackLightMin;
        max = kBackLightMax;
    }
    return rc;
}

int KdCorePrivate::setPowerSaving(const bool &enable, const uchar &delay)
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // Power-saving settings live in group 4 of the main configuration block, with the switch at
    // byte 21 and the delay at byte 22.
    uchar report[kReportSize] = { kFlagWrite, kMainConfigBlock, 0x00, kGroupPowerSaving };
    report[kPowerSavingSwitchOffset] = enable ? 1 : 0;
    report[kPowerSavingDelayOffset] = delay;
    const int rc = commandTransaction(report, kReportSize);
    // Level reports do not survive a power-saving change on the console: turn them
    // back on when the caller wants them.
    if (rc == 0 && m_levelReportEnabled) {
        // The result of this follow-up is discarded; the caller gets the power-saving write's
        // result.
        uchar again[kReportSize] = { kFlagWrite, kLevelReportCommand, 1 };
        commandTransaction(again, kReportSize);
    }
    return rc;
}

int KdCorePrivate::getPowerSaving(bool &enable, uchar &delay) const
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    uchar report[kReportSize] = { kFlagRead, kMainConfigBlock, 0x00, kGroupPowerSaving };
    const int rc = commandTransaction(report, kReportSize);
    if (rc == 0) {
        // Any switch byte other than 1 reads as disabled.
        enable = report[kPowerSavingSwitchOffset] == 1;
        delay = report[kPowerSavingDelayOffset];
    }
    return rc;
}

int KdCorePrivate::startPowerSaving() const
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // Same command as stopPowerSaving; byte 3 is 1 here and 0 there.
    uchar report[kReportSize] = { kFlagWrite, kPowerSavingNowCommand, 0x02, 0x01 };
    return commandTransaction(report, kReportSize);
}

int KdCorePrivate::stopPowerSaving() const
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    uchar report[kReportSize] = { kFlagWrite, kPowerSavingNowCommand, 0x02, 0x00 };
    return commandTransaction(report, kReportSize);
}

int KdCorePrivate::showDeviceOpening() const
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    uchar report[kReportSize] = { kFlagWrite, kOpeningCommand, 0x01 };
    return commandTransaction(report, kReportSize);
}

int KdCorePrivate::saveToFlash() const
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    return consoleRegisterWrite(kRegSaveToFlash, 2);
}

int KdCorePrivate::setPowerControl(uchar value)
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    return consoleRegisterWrite(kRegPowerControl, value);
}

int KdCorePrivate::setDeviceControl(uchar value)
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    return consoleRegisterWrite(kRegDeviceControl, value);
}

int KdCorePrivate::getDeviceControl(uchar &value) const
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    return consoleRegisterRead(kRegDeviceControl, 1, &value);
}

int KdCorePrivate::setCheckXmosEnable(const bool &enable)
{
    // Writes the whole device-control register, so enabling leaves only bit 0x20 set and disabling
    // clears every bit.
    return setDeviceControl(enable ? kCheckXmosBit : 0);
}

int KdCorePrivate::getCheckXmosEnable(bool &enable) const
{
    uchar value = 0;
    const int rc = getDeviceControl(value);
    if (rc == 0)
        enable = value & kCheckXmosBit;
    return rc;
}

// ---- identity ----

int KdCorePrivate::writeSerialNumber(uchar block, const QString &serial) const
{
    uchar report[kReportSize] = { kFlagWrite, block, 0x00, kGroupSerial };
    const QByteArray bytes = serialBytes(serial, kSerialBytes);
    // At most 13 bytes land at offsets 4..16; a shorter serial leaves the rest zero, the padding
    // readSerialNumber strips.
    std::memcpy(report + kSerialOffset, bytes.constData(), size_t(bytes.size()));
    return commandTransaction(report, kReportSize);
}

int KdCorePrivate::readSerialNumber(uchar block, QString &serial) const
{
    uchar report[kReportSize] = { kFlagRead, block, 0x00, kGroupSerial };
    const int rc = commandTransaction(report, kReportSize);
    if (rc != 0)
        return rc;
    // The field is NUL-padded; the padding is not part of the identifier.
    const char *field = reinterpret_cast<const char *>(report + kSerialOffset);
    // qstrnlen stops at the first NUL or after 13 bytes, so a full field without a terminator
    // still yields 13 bytes.
    serial = QString::fromUtf8(field, int(qstrnlen(field, kSerialBytes)));
    return 0;
}

int KdCorePrivate::setN9h26SerialNumber(const QString &serial)
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // Main configuration block, group 1; the Xmos variants use the audio configuration block with
    // the same layout.
    return writeSerialNumber(kMainConfigBlock, serial);
}

int KdCorePrivate::getN9h26SerialNumber(QString &serial) const
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    return readSerialNumber(kMainConfigBlock, serial);
}

int KdCorePrivate::setXmosSerialNumber(const QString &serial)
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    return writeSerialNumber(kAudioConfigBlock, serial);
}

int KdCorePrivate::getXmosSerialNumber(QString &serial) const
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    return readSerialNumber(kAudioConfigBlock, serial);
}

int KdCorePrivate::setProjectVersion(const KdSdk::FirmwareVersion &version)
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    uchar report[kReportSize] = { kFlagWrite, kMainConfigBlock, 0x00, kGroupProjectVersion };
    // The project version goes in group 2 from byte 17, sized by mainVersion.
    std::memcpy(report + kProjectVersionOffset, version.mainVersion, sizeof(version.mainVersion));
    return commandTransaction(report, kReportSize);
}

int KdCorePrivate::getMCoreFirmwareVersionInternal(quint16 &version) const
{
    uchar report[kReportSize];
    // A failure while building the report skips the transfer and is returned as is.
    int rc = buildAudioProcessorReport(kAudioVersionCommand, QByteArray(), report);
    if (rc == 0)
        rc = commandTransaction(report, kReportSize);
    // Bytes 4 and 5 carry the version here, not a status, so only the transfer counts.
    if (rc == 0)
        version = quint16(report[4] | (report[5] << 8));
    return rc;
}

int KdCorePrivate::readFirmwareVersionUnlocked() const
{
    // Takes no locks; getFirmwareVersion and readInitialState call it with both held.
    uchar report[kReportSize] = { kFlagRead, kVersionCommand };
    int rc = commandTransaction(report, kReportSize);
    if (rc != 0)
        return rc;
    quint16 dsp = 0;
    // Both reads must succeed before m_firmwareVersion changes, so any failure leaves the previous
    // cached version intact.
    rc = getMCoreFirmwareVersionInternal(dsp);
    if (rc != 0)
        return rc;
    // Reply layout: component versions from byte 2, main version from byte 14, extra version at
    // byte 18, touch version at byte 19.
    std::memcpy(m_firmwareVersion.componentVersion, report + 2, sizeof(m_firmwareVersion.componentVersion));
    std::memcpy(m_firmwareVersion.mainVersion, report + 14, sizeof(m_firmwareVersion.mainVersion));
    m_firmwareVersion.extraVersion = report[18];
    m_firmwareVersion.touchVersion = report[19];
    m_firmwareVersion.dspVersion = dsp;
    return 0;
}

int KdCorePrivate::getFirmwareVersion(KdSdk::FirmwareVersion &version) const
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    const int rc = readFirmwareVersionUnlocked();
    if (rc == 0)
        version = m_firmwareVersion;
    return rc;
}

} // namespace KdSdk
