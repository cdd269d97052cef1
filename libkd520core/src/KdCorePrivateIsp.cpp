/*
 * Programs two microcontrollers reached over the command report channel, page by page.
 * startUpgrade checks the chip and image size, takes both device locks, records m_currentChip and
 * selects the chip. It then either switches the NUC100 into its loader or erases N9H26 flash in 64
 * KiB blocks. Each page goes in kIspPiece-sized pieces into one of two device buffers chosen by
 * page parity, is committed to flash and is verified: N9H26 pages are read back and compared byte
 * by byte, and NUC100 pages by a 16-bit checksum. The helpers pick their command bytes from
 * m_currentChip, so it must be set before they are called.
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
constexpr uchar kSelectChip = 0x01;
constexpr uchar kCurrentBoot = 0x1B;
constexpr uchar kBoot = 0x14;
constexpr uchar kLoaderVersion = 0x1A;
constexpr uchar kErase = 0x20;
constexpr uchar kN9h26Buffer = 0x21;
constexpr uchar kN9h26Flash = 0x23;
constexpr uchar kNuc100Buffer = 0x11;
constexpr uchar kNuc100Flash = 0x13;
constexpr uchar kBootLoader = 0x40;
constexpr uchar kBootRestart = 0x04;
constexpr qint64 kBootWaitNs = 300LL * 1000000;
constexpr qint64 kFlashWaitNs = 5LL * 1000000;
constexpr int kEraseBlockBytes = 64 * 1024;
// NUC100 commits buffers in pairs, so it can take twice this many pages.
constexpr int kNuc100MaxPairs = 256;
} // namespace

int KdCorePrivate::ispSelectChip(ISP_CHIP chip)
{
    switch (chip) {
    case ISP_CHIP_N9H26:
    case ISP_CHIP_NUC100:
        break;
    case ISP_CHIP_XMOS:
        return 0; // programmed over its own USB interface
    case ISP_CHIP_1:
        return -11;
    default:
        return -9;
    }
    // The chip's enum value itself goes in byte 2.
    uchar report[kReportSize] = { kIspWrite, kSelectChip, uchar(chip) };
    return commandTransaction(report, kReportSize);
}

int KdCorePrivate::ispNuc100CurrentBoot(uchar &selection)
{
    uchar report[kReportSize] = { kIspRead, kCurrentBoot };
    const int rc = commandTransaction(report, kReportSize);
    if (rc == 0)
        selection = report[4];
    return rc;
}

int KdCorePrivate::ispNuc100Boot(uchar selection)
{
    uchar report[kReportSize] = { kIspWrite, kBoot };
    // The restart value goes in byte 3 and every other selection in byte 2. Either way the 300 ms
    // wait follows, even when the transaction failed.
    if (selection == kBootRestart)
        report[3] = kBootRestart;
    else
        report[2] = selection;
    const int rc = commandTransaction(report, kReportSize);
    nanoSecondDelay(kBootWaitNs);
    return rc;
}

int KdCorePrivate::ispNuc100LDROMVersion(QString &version)
{
    uchar report[kReportSize] = { kIspRead, kLoaderVersion };
    const int rc = commandTransaction(report, kReportSize);
    if (rc == 0)
        version = QString::fromUtf8(reinterpret_cast<const char *>(report + 5), 4);
    return rc;
}

int KdCorePrivate::ispEraseFlash(int blocks)
{
    // Only N9H26 sends an erase; NUC100 and XMOS succeed without one.
    switch (m_currentChip) {
    case ISP_CHIP_N9H26:
        break;
    case ISP_CHIP_NUC100:
    case ISP_CHIP_XMOS:
        return 0;
    case ISP_CHIP_1:
        return -11;
    default:
        return -1;
    }
    // The block count must fit in one byte.
    if (blocks < 0 || blocks > 0xFF)
        return -9;
    uchar report[kReportSize] = { kIspWrite, kErase, 0x00, uchar(blocks) };
    return commandTransaction(report, kReportSize);
}

namespace {
// Buffer command of the current chip for a page, or a failure code.
int bufferCommand(int chip, int page, uchar &command)
{
    switch (chip) {
    case KdCorePrivate::ISP_CHIP_N9H26:
        // Page parity picks one of two buffers, so page 3 uses the base command plus 1.
        command = uchar(kN9h26Buffer + (page & 1));
        return 0;
    case KdCorePrivate::ISP_CHIP_NUC100:
        command = uchar(kNuc100Buffer + (page & 1));
        return 0;
    case KdCorePrivate::ISP_CHIP_1:
        return -11;
    default:
        return -1;
    }
}
} // namespace

int KdCorePrivate::ispWriteBuffer(int page, uchar offset, const uchar *data, uchar count)
{
    if (!data || count == 0)
        return -9;
    uchar command = 0;
    const int rc = bufferCommand(m_currentChip, page, command);
    if (rc != 0)
        return rc;
    // Checked after the chip, so an unsupported chip's code takes precedence over a size error.
    if (count > kIspPiece)
        return -9;
    uchar report[kReportSize] = { kIspWrite, command, offset, count };
    std::memcpy(report + 4, data, count);
    return commandTransaction(report, kReportSize);
}

int KdCorePrivate::ispReadBuffer(int page, uchar offset, uchar *data, uchar count)
{
    if (!data || count == 0)
        return -9;
    uchar command = 0;
    int rc = bufferCommand(m_currentChip, page, command);
    if (rc != 0)
        return rc;
    if (count > kIspPiece)
        return -9;
    uchar report[kReportSize] = { kIspRead, command, offset, count };
    rc = commandTransaction(report, kReportSize);
    // Reply data start at byte 4.
    if (rc == 0)
        std::memcpy(data, report + 4, count);
    return rc;
}

int KdCorePrivate::ispWriteFlash(int page)
{
    uchar report[kReportSize] = { kIspWrite };
    switch (m_currentChip) {
    case ISP_CHIP_N9H26:
        // N9H26 commits a single page, addressed by its full 16-bit number in big-endian order.
        report[1] = uchar(kN9h26Flash + (page & 1));
        report[2] = uchar((page >> 8) & 0xFF);
        report[3] = uchar(page & 0xFF);
        break;
    case ISP_CHIP_NUC100:
        // One command stores the pair of buffers (pages page-1 and page).
        report[1] = kNuc100Flash;
        // The pair index is page / 2, so page 5 commits pair 2.
        report[2] = uchar((page >> 1) & 0xFF);
        break;
    case ISP_CHIP_1:
        return -11;
    default:
        return -1;
    }
    const int rc = commandTransaction(report, kReportSize);
    // Waits 5 ms even when the commit failed.
    nanoSecondDelay(kFlashWaitNs);
    return rc;
}

int KdCorePrivate::ispReadFlash(int page)
{
    switch (m_currentChip) {
    case ISP_CHIP_N9H26:
        break;
    case ISP_CHIP_NUC100:
        // NUC100 has no read-back step and succeeds without sending anything.
        return 0;
    case ISP_CHIP_1:
        return -11;
    default:
        return -1;
    }
    // Asks the device to load the page into the buffer of its parity, which ispReadBuffer then
    // reads.
    uchar report[kReportSize]
        = { kIspRead, uchar(kN9h26Flash + (page & 1)), uchar((page >> 8) & 0xFF), uchar(page & 0xFF) };
    return commandTransaction(report, kReportSize);
}

int KdCorePrivate::ispBufferChecksum(int page, quint16 &checksum)
{
    // Always uses the NUC100 buffer command; the reply bytes at offsets 4 and 5 form a
    // little-endian word.
    uchar report[kReportSize] = { kIspRead, uchar(kNuc100Buffer + (page & 1)), 0x00, 0x02 };
    const int rc = commandTransaction(report, kReportSize);
    if (rc == 0)
        checksum = quint16(report[4] | (report[5] << 8));
    return rc;
}

int KdCorePrivate::startUpgrade(ISP_CHIP chip, const QByteArray &image)
{
    if (image.isEmpty())
        return 0;
    if (chip != ISP_CHIP_N9H26 && chip != ISP_CHIP_NUC100)
        return chip == ISP_CHIP_1 ? -11 : -9;
    // Pages are rounded up, so a partial last page counts as one.
    const int pages = (int(image.size()) + kIspPageSize - 1) / kIspPageSize;
    // The controllers address at most this much: refuse before touching the flash.
    if ((chip == ISP_CHIP_N9H26 && pages > 0xFFFF) || (chip == ISP_CHIP_NUC100 && pages > 2 * kNuc100MaxPairs)) {
        qDebug("image too large: %d bytes", int(image.size()));
        return -9;
    }

    // Outer before inner, as in startFtsUpgrade, and both are held for the whole upgrade.
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    m_currentChip = chip;
    int rc = ispSelectChip(chip);
    if (rc != 0)
        return rc;
    if (chip == ISP_CHIP_NUC100) {
        uchar boot = 0;
        rc = ispNuc100CurrentBoot(boot);
        if (rc != 0)
            return rc;
        // Switches to the loader only when not already in it, then reads the selection again; if
        // it is still not the loader, the result is -20.
        if (boot != kBootLoader) {
            rc = ispNuc100Boot(kBootLoader);
            if (rc == 0)
                rc = ispNuc100CurrentBoot(boot);
            if (rc != 0)
                return rc;
            if (boot != kBootLoader) {
                qDebug("failed to enter the loader");
                return -20;
            }
        }
    } else {
        // Blocks are rounded up, so a 100000-byte image needs 2.
        const int blocks = (int(image.size()) + kEraseBlockBytes - 1) / kEraseBlockBytes;
        rc = ispEraseFlash(blocks);
        if (rc != 0)
            return rc;
    }

    const auto *bytes = reinterpret_cast<const uchar *>(image.constData());
    uchar readBack[kIspPiece];
    for (int page = 0; page < pages; ++page) {
        // A stop request is honoured between pages and returns -1.
        if (upgradeStopRequested())
            return -1;
        // The last page may be short, and its length limits the pieces sent.
        const int start = page * kIspPageSize;
        const int length = std::min(kIspPageSize, int(image.size()) - start);
        for (int offset = 0; offset < length; offset += kIspPiece) {
            const uchar count = uchar(std::min(kIspPiece, length - offset));
            rc = ispWriteBuffer(page, uchar(offset), bytes + start + offset, count);
            if (rc != 0) {
                qDebug("failed to write buffer");
                return rc;
            }
        }
        // NUC100 commits only after odd pages, storing the buffer pair just filled; N9H26 commits
        // every page.
        if (chip == ISP_CHIP_N9H26 || (page & 1)) {
            rc = ispWriteFlash(page);
            if (rc != 0) {
                qDebug("failed to write flash");
                return rc;
            }
        }
        if (chip == ISP_CHIP_N9H26) {
            rc = ispReadFlash(page);
            if (rc != 0) {
                qDebug("failed to read flash");
                return rc;
            }
            for (int offset = 0; offset < length; offset += kIspPiece) {
                const uchar count = uchar(std::min(kIspPiece, length - offset));
                rc = ispReadBuffer(page, uchar(offset), readBack, count);
                if (rc != 0) {
                    qDebug("failed to read buffer");
                    return rc;
                }
                // Any piece that differs aborts with -12 after logging the page and offset.
                if (std::memcmp(readBack, bytes + start + offset, count) != 0) {
                    qDebug("page %d differs at %d", page, offset);
                    return -12;
                }
            }
        } else {
            quint16 sum = 0;
            for (int i = 0; i < length; ++i)
                sum = quint16(sum + bytes[start + i]);
            quint16 reply = 0;
            rc = ispBufferChecksum(page, reply);
            if (rc != 0)
                return rc;
            // Passes when the reply is the two's complement of the local 16-bit sum, so a sum of
            // 0x1234 needs a reply of 0xEDCC.
            if (quint16(reply + sum) != 0) {
                qDebug("page %d checksum %04x, sum %04x", page, reply, sum);
                return -12;
            }
        }
        // Progress grows by the length of each verified page.
        addUpgradeProgress(quint64(length));
    }
    return 0;
}

} // namespace KdSdk
