/*
 * Drives a touch controller's flash update through pass-through reports. ispFtsWrite and
 * ispFtsRead wrap up to 61 or 60 bytes in one fixed-size report, and every other step is a byte
 * sequence built on those two. startFtsUpgrade runs the whole update under both device locks: it
 * enters the boot state, sends a mode command and the image length, erases, then streams the image
 * in 32-byte blocks while XOR-folding a local check byte. It then asks the device for its own
 * check byte over the same range, compares the two and resets the controller. Most steps pause for
 * fixed times and poll a 16-bit flash status word until it shows the value expected for that step.
 */
#include "KdCorePrivate.h"

#include "KdClock.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cstring>

namespace KdSdk {

namespace {
constexpr uchar kIspWrite = 0x02;
constexpr uchar kIspRead = 0x82;
constexpr uchar kPassThrough = 0x41;
constexpr int kMaxWrite = 61;
constexpr int kMaxRead = 60;

constexpr uchar kRegFirmwareId = 0xA3;
constexpr uchar kFirmwareValid = 0x54; // 'T'
constexpr uchar kRegVersion = 0xA6;
constexpr int kBlockBytes = 32;

// Status words the device reports once an erase or a check computation has finished; each written
// block is confirmed by 0x1000 plus its block index instead.
constexpr quint16 kStatusEraseDone = 0xF0AA;
constexpr quint16 kStatusEccDone = 0xF055;
constexpr quint16 kStatusBlockBase = 0x1000;

constexpr int kEraseSleepMs = 1350;

void sleepMs(qint64 ms)
{
    KdClock::instance()->sleepMs(ms);
}
} // namespace

int KdCorePrivate::ispFtsWrite(const uchar *data, int length)
{
    // Null, empty and over-long payloads are refused with -9 before anything is sent.
    if (!data || length <= 0 || length > kMaxWrite)
        return -9;
    // The aggregate initializer zero-fills the rest of the report, and the payload follows the
    // three header bytes.
    uchar report[kReportSize] = { kIspWrite, kPassThrough, uchar(length) };
    std::memcpy(report + 3, data, size_t(length));
    return commandTransaction(report, kReportSize);
}

int KdCorePrivate::ispFtsRead(uchar *data, int length)
{
    if (!data || length <= 0 || length > kMaxRead)
        return -9;
    // The read request sends only the header. After a successful transaction the reply bytes are
    // taken from offset 4 of the same buffer, and data is left untouched on failure.
    uchar report[kReportSize] = { kIspRead, kPassThrough, uchar(length) };
    const int rc = commandTransaction(report, kReportSize);
    if (rc == 0)
        std::memcpy(data, report + 4, size_t(length));
    return rc;
}

int KdCorePrivate::ispFtsWriteReg(uchar reg, uchar value)
{
    const uchar bytes[2] = { reg, value };
    return ispFtsWrite(bytes, 2);
}

int KdCorePrivate::ispFtsReadReg(uchar reg, uchar &value)
{
    // A register read is a one-byte write of the register address followed by a one-byte read. A
    // failed write skips the read and leaves value unchanged.
    int rc = ispFtsWrite(&reg, 1);
    if (rc == 0)
        rc = ispFtsRead(&value, 1);
    return rc;
}

bool KdCorePrivate::ispFtsCheckFwValid()
{
    // Makes up to five reads, 200 ms apart, which is about 800 ms of sleeping in all. A transport
    // error stops at once and reports the firmware as not valid, the same as never reading the
    // marker.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0)
            sleepMs(200);
        uchar id = 0;
        if (ispFtsReadReg(kRegFirmwareId, id) != 0)
            return false;
        if (id == kFirmwareValid)
            return true;
    }
    return false;
}

int KdCorePrivate::ispFtsResetToBoot()
{
    // Writes register 0xFC twice with 10 ms between the writes, then allows 80 ms before any
    // further command.
    int rc = ispFtsWriteReg(0xFC, 0xAA);
    if (rc != 0)
        return rc;
    sleepMs(10);
    rc = ispFtsWriteReg(0xFC, 0x55);
    if (rc != 0)
        return rc;
    sleepMs(80);
    return 0;
}

int KdCorePrivate::ispFtsHid2Std()
{
    const uchar command[3] = { 0xEB, 0xAA, 0x09 };
    int rc = ispFtsWrite(command, 3);
    if (rc != 0)
        return rc;
    sleepMs(10);
    uchar reply[3] = {};
    rc = ispFtsRead(reply, 3);
    if (rc != 0)
        return rc;
    // Any reply other than these three bytes is logged and fails with -23.
    if (reply[0] != 0xEB || reply[1] != 0xAA || reply[2] != 0x08) {
        qDebug("hid to std failed: %02x %02x %02x", reply[0], reply[1], reply[2]);
        return -23;
    }
    return 0;
}

int KdCorePrivate::ispFtsGetBootState(FW_STATUS &state)
{
    // Each poll repeats the whole sequence: the conversion command, the two-byte unlock, a 12 ms
    // pause and the ID query.
    int rc = ispFtsHid2Std();
    if (rc != 0)
        return rc;
    const uchar unlock[2] = { 0x55, 0xAA };
    rc = ispFtsWrite(unlock, 2);
    if (rc != 0)
        return rc;
    sleepMs(12);
    const uchar readId[4] = { 0x90, 0x00, 0x00, 0x00 };
    rc = ispFtsWrite(readId, 4);
    if (rc != 0)
        return rc;
    uchar id[2] = {};
    rc = ispFtsRead(id, 2);
    if (rc != 0)
        return rc;
    // When the two ID bytes match none of these patterns, state is left untouched, so callers
    // preset it to FW_STATUS_UNKNOWN.
    if (id[0] == 0x54 && id[1] == 0x2C)
        state = FW_STATUS_BOOT_READY;
    else if (id[0] == 0x54 && id[1] == 0x22)
        state = FW_STATUS_ID_22;
    else if (id[0] == 0x00 && id[1] == 0x00)
        state = FW_STATUS_NO_ID;
    return 0;
}

int KdCorePrivate::ispFtsEnterIntoBoot()
{
    // A controller without valid firmware already sits in its boot loader.
    if (ispFtsCheckFwValid()) {
        const int rc = ispFtsResetToBoot();
        if (rc != 0)
            return rc;
    }
    // Polls up to 30 times, 20 ms apart. Unlike ispFtsCheckState, a transport error returns at
    // once instead of counting as a failed poll, and running out of tries gives -25.
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (attempt > 0)
            sleepMs(20);
        FW_STATUS state = FW_STATUS_UNKNOWN;
        const int rc = ispFtsGetBootState(state);
        if (rc != 0)
            return rc;
        if (state == FW_STATUS_BOOT_READY)
            return 0;
    }
    return -25;
}

bool KdCorePrivate::ispFtsCheckState(FW_STATUS wanted)
{
    // Returns true as soon as one of up to 30 polls, 20 ms apart, reports the wanted state; a
    // transport error just uses up a try.
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (attempt > 0)
            sleepMs(20);
        FW_STATUS state = FW_STATUS_UNKNOWN;
        if (ispFtsGetBootState(state) == 0 && state == wanted)
            return true;
    }
    return false;
}

int KdCorePrivate::ispFtsGetVersionInTp(uchar &version)
{
    return ispFtsReadReg(kRegVersion, version);
}

int KdCorePrivate::ispFtsEraseApp(int sleep)
{
    const uchar erase = 0x61;
    const int rc = ispFtsWrite(&erase, 1);
    if (rc != 0)
        return rc;
    // Waits the caller's sleep, then makes up to 50 status reads 400 ms apart. With kEraseSleepMs
    // that is 1.35 s plus at most 20 s.
    sleepMs(sleep);
    return ispFtsCheckFlashStatus(kStatusEraseDone, 50, 400) ? 0 : -24;
}

int KdCorePrivate::ispFtsReadFlashStatus(quint16 &status)
{
    const uchar command = 0x6A;
    int rc = ispFtsWrite(&command, 1);
    if (rc != 0)
        return rc;
    uchar reply[2] = {};
    rc = ispFtsRead(reply, 2);
    if (rc == 0)
        status = quint16((reply[0] << 8) | reply[1]);
    return rc;
}

bool KdCorePrivate::ispFtsCheckFlashStatus(quint16 expected, int tries, int delayMs)
{
    // A mismatch sleeps delayMs before the next read, including after the last one. A failed read
    // ends the poll with false at once.
    for (int attempt = 0; attempt < tries; ++attempt) {
        quint16 status = 0;
        if (ispFtsReadFlashStatus(status) != 0)
            return false;
        if (status == expected)
            return true;
        qDebug("flash status fail, ok:%04x read:%04x, retries:%d", expected, status, attempt);
        sleepMs(delayMs);
    }
    return false;
}

int KdCorePrivate::ispFtsWriteFlash(quint32 address, const uchar *data, quint32 length, uchar &ecc)
{
    // ecc is reset first, so it holds the XOR of the bytes actually sent even when the loop stops
    // early.
    ecc = 0;
    if (!data && length > 0)
        return -9;
    uchar packet[6 + kBlockBytes];
    for (quint32 done = 0; done < length; done += kBlockBytes) {
        // A stop request is checked before each block and returns -1, leaving the flash partly
        // written.
        if (upgradeStopRequested())
            return -1;
        // Each block carries a 24-bit big-endian address and its length; address 0x012345 gives
        // bytes 0x01, 0x23, 0x45. The last block may be shorter than 32 bytes.
        const quint32 a = address + done;
        const int n = int(std::min<quint32>(kBlockBytes, length - done));
        packet[0] = 0xBF;
        packet[1] = uchar((a >> 16) & 0xFF);
        packet[2] = uchar((a >> 8) & 0xFF);
        packet[3] = uchar(a & 0xFF);
        packet[4] = 0x00;
        packet[5] = uchar(n);
        std::memcpy(packet + 6, data + done, size_t(n));
        for (int i = 0; i < n; ++i)
            ecc ^= data[done + quint32(i)];
        const int rc = ispFtsWrite(packet, 6 + n);
        if (rc != 0)
            return rc;
        sleepMs(10);
        // Each block is confirmed by status 0x1000 plus its block index. The block at address 64
        // is index 2, so 0x1002 is expected; the code tries up to 100 reads 1 ms apart, otherwise
        // it returns -12.
        if (!ispFtsCheckFlashStatus(quint16(kStatusBlockBase + a / kBlockBytes), 100, 1))
            return -12;
        // Progress grows by the byte count of each confirmed block.
        addUpgradeProgress(quint64(n));
    }
    return 0;
}

int KdCorePrivate::ispFtsEccCal(quint32 start, quint32 length, uchar &ecc)
{
    const uchar init = 0x64;
    int rc = ispFtsWrite(&init, 1);
    if (rc != 0)
        return rc;
    // The start address goes as three big-endian bytes, and the length as its low two bytes.
    const uchar range[6] = { 0x65, uchar((start >> 16) & 0xFF), uchar((start >> 8) & 0xFF), uchar(start & 0xFF),
        uchar((length >> 8) & 0xFF), uchar(length & 0xFF) };
    rc = ispFtsWrite(range, 6);
    if (rc != 0)
        return rc;
    // Waits one millisecond per 256 bytes before polling, for example 16 ms for 4096 bytes.
    sleepMs(length / 256);
    if (!ispFtsCheckFlashStatus(kStatusEccDone, 10, 50))
        return -26;
    const uchar read = 0x66;
    rc = ispFtsWrite(&read, 1);
    if (rc == 0)
        rc = ispFtsRead(&ecc, 1);
    return rc;
}

int KdCorePrivate::ispFtsReadFlash(quint32 address, uchar *buffer, quint32 length)
{
    // A single read is limited to kMaxRead bytes, so longer ranges need several calls.
    if (!buffer || length == 0 || length > quint32(kMaxRead))
        return -9;
    const uchar command[4]
        = { 0x03, uchar((address >> 16) & 0xFF), uchar((address >> 8) & 0xFF), uchar(address & 0xFF) };
    const int rc = ispFtsWrite(command, 4);
    if (rc != 0)
        return rc;
    sleepMs(1);
    return ispFtsRead(buffer, int(length));
}

int KdCorePrivate::ispFtsResetInBoot()
{
    const uchar reset = 0x07;
    const int rc = ispFtsWrite(&reset, 1);
    if (rc != 0)
        return rc;
    sleepMs(80);
    return 0;
}

int KdCorePrivate::startFtsUpgrade(const QByteArray &image)
{
    // An empty image succeeds without touching the device.
    if (image.isEmpty())
        return 0;
    // The length travels in three bytes.
    if (image.size() > 0xFFFFFF)
        return -9;
    // The outer lock is taken before the inner one, the same order as in startUpgrade, and both
    // are held for the whole update.
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // Set before any step, because the ISP helpers in this document choose their commands by
    // m_currentChip.
    m_currentChip = ISP_CHIP_FTS;

    int rc = ispFtsEnterIntoBoot();
    if (rc != 0) {
        qDebug("failed to enter into boot");
        return rc;
    }
    const uchar flashMode[2] = { 0x09, 0x0B };
    rc = ispFtsWrite(flashMode, 2);
    if (rc != 0) {
        qDebug("failed to fts write flash mode");
        return rc;
    }
    const quint32 length = quint32(image.size());
    // The length goes as 24 big-endian bits after 0xB0, which is why sizes above 0xFFFFFF are
    // refused.
    const uchar dataLength[4]
        = { 0xB0, uchar((length >> 16) & 0xFF), uchar((length >> 8) & 0xFF), uchar(length & 0xFF) };
    rc = ispFtsWrite(dataLength, 4);
    if (rc != 0) {
        qDebug("failed to fts write data length");
        return rc;
    }
    rc = ispFtsEraseApp(kEraseSleepMs);
    if (rc != 0)
        return rc;
    uchar localEcc = 0;
    rc = ispFtsWriteFlash(0, reinterpret_cast<const uchar *>(image.constData()), length, localEcc);
    if (rc != 0) {
        qDebug("failed to fts write flash");
        return rc;
    }
    uchar deviceEcc = 0;
    // The device computes its check byte over the range just written; if it differs from the XOR
    // collected while sending, the result is -26.
    rc = ispFtsEccCal(0, length, deviceEcc);
    if (rc != 0) {
        qDebug("failed to calculate checksum");
        return rc;
    }
    if (deviceEcc != localEcc) {
        qDebug("checksum %02x, expected %02x", deviceEcc, localEcc);
        return -26;
    }
    rc = ispFtsResetInBoot();
    if (rc != 0)
        return rc;
    // Waits a further 200 ms after the reset before reporting success.
    sleepMs(200);
    return 0;
}

} // namespace KdSdk
