/*
 * Loads firmware files for four processor kinds into per-chip images, then flashes them on a
 * dedicated upgrade thread. loadUpgradeFile may skip a file whose version matches the device's,
 * wraps the rest in the layout each processor expects, and stores it under m_upgradeLock.
 * upgradeFirmware starts the thread, whose callback runs startUpgrade. That stops the render and
 * event threads, flashes XMOS, touch, N9H26 and then NUC100, writes the project version, resets,
 * and clears every image. Progress and the result go out as signals, m_upgradeRunning refuses
 * overlapping runs, and register commands take m_outerLock before m_innerLock.
 */
#include "KdCorePrivate.h"

#include "KdClock.h"
#include "Thread.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <cstring>

namespace KdSdk {

namespace {
// Register reports are laid out as a write or read flag, the command, the register, a byte always
// set to 1, and then the value; a read gets its answer back in byte 4.
constexpr uchar kFlagWrite = 0x01;
constexpr uchar kFlagRead = 0x81;
constexpr uchar kRegisterCommand = 0x10;
constexpr uchar kRegIspEnable = 0xCE;
constexpr uchar kRegReset = 0xCF;
constexpr uchar kResetValue = 0x40;
constexpr uchar kBootApplication = 0xC0;

constexpr quint32 kDefaultHeaderWord = 0x20191223;
constexpr int kN9h26HeaderBytes = 16;
constexpr int kNuc100Alignment = 512;
// The touch image is two slices of the file, 48128 bytes from offset 6144 and 7168 bytes from
// offset 55296, so a full image is 55296 bytes.
constexpr int kTouchFirstPart = 6144;
constexpr int kTouchFirstLength = 48128;
constexpr int kTouchSecondPart = 55296;
constexpr int kTouchSecondLength = 7168;

constexpr qint64 kSecondNs = 1000000000;
// waitXmosReady always waits the whole 10 s, polling every 100 ms so that a stop request can end
// it early.
constexpr qint64 kXmosWaitNs = 10 * kSecondNs;
constexpr qint64 kXmosPollMs = 100;

// Little-endian: 0x11223344 is appended as the bytes 44 33 22 11.
void putLe32(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// The number an N9H26 header carries: a file name ending in CTPM_<8 hex digits>.bin
// gives those digits, anything else the default word.
quint32 n9h26HeaderWord(const QString &path)
{
    // The 17 characters are "CTPM_", 8 hex digits and ".bin". For example, "fw/CTPM_0000ABCD.bin"
    // yields 0x0000ABCD, while a tail that fails to parse as hex yields the default word.
    QString tail = path.right(17);
    tail.remove(QStringLiteral(".bin"));
    if (!tail.contains(QStringLiteral("CTPM_")))
        return kDefaultHeaderWord;
    tail.remove(QStringLiteral("CTPM_"));
    bool ok = false;
    const uint value = tail.toUInt(&ok, 16);
    return ok ? quint32(value) : kDefaultHeaderWord;
}

// "...01020304.bin" against version 1.2.3.4 of one processor's group.
bool fileMatchesVersion(const QString &path, const quint8 *group)
{
    // The 12 characters are 8 digits and ".bin". Each group byte prints as two zero-padded decimal
    // digits, so bytes 1,2,3,4 give "01020304". A byte above 99 prints three digits and can never
    // match.
    QString tail = path.right(12);
    tail.remove(QStringLiteral(".bin"));
    const QString version = QStringLiteral("%1%2%3%4")
                                .arg(group[0], 2, 10, QLatin1Char('0'))
                                .arg(group[1], 2, 10, QLatin1Char('0'))
                                .arg(group[2], 2, 10, QLatin1Char('0'))
                                .arg(group[3], 2, 10, QLatin1Char('0'));
    return tail == version;
}

int readWholeFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qDebug("failed to open %s", qPrintable(path));
        // Returns -9 for an empty path as well as for a file that cannot be opened.
        return -9;
    }
    bytes = file.readAll();
    if (bytes.isEmpty()) {
        // Nothing to program: flashing padding alone would wipe the processor.
        qDebug("empty firmware file %s", qPrintable(path));
        return -9;
    }
    return 0;
}
} // namespace

QByteArray KdCorePrivate::prepareN9h26Image(const QByteArray &file, const QString &path)
{
    QByteArray image;
    // The header is 16 bytes: fixed bytes, the header word, the file length, and fixed bytes
    // again. Header plus file are padded with 0xFF to a multiple of kIspPageSize, so the 4-byte
    // trailer starts on a page boundary.
    image.append("\x20\x54\x56\x4E", 4);
    putLe32(image, n9h26HeaderWord(path));
    putLe32(image, quint32(file.size()));
    image.append("\x4E\x56\x54\x20", 4);
    image.append(file);
    const int rest = image.size() % kIspPageSize;
    if (rest != 0)
        image.append(QByteArray(kIspPageSize - rest, char(0xFF)));
    image.append("\x5A\xA5\x5A\xA5", 4);
    return image;
}

QByteArray KdCorePrivate::prepareNuc100Image(const QByteArray &file)
{
    // Always 1..512 bytes of fill: the controller stores pages in pairs.
    return file + QByteArray(kNuc100Alignment - file.size() % kNuc100Alignment, char(0xFF));
}

int KdCorePrivate::prepareTouchImage(const QByteArray &file, QByteArray &image)
{
    image.clear();
    if (file.size() < kTouchFileMinimum) {
        qDebug("touch firmware too short: %d bytes", int(file.size()));
        return -9;
    }
    // mid stops at the end of the file, so a file shorter than 62464 bytes gives a shorter second
    // slice.
    image = file.mid(kTouchFirstPart, kTouchFirstLength) + file.mid(kTouchSecondPart, kTouchSecondLength);
    return 0;
}

int KdCorePrivate::loadUpgradeFile(ISP_CHIP chip, const QString &path, bool force)
{
    // Refused with -8 while a run is going, because the run reads these images.
    if (m_upgradeRunning) {
        qDebug("upgrade in progress");
        return -8;
    }
    QByteArray *target = nullptr;
    switch (chip) {
    case ISP_CHIP_N9H26:
        target = &m_n9h26Image;
        break;
    case ISP_CHIP_NUC100:
        target = &m_nuc100Image;
        break;
    case ISP_CHIP_XMOS:
        target = &m_xmosImage;
        break;
    case ISP_CHIP_FTS:
        target = &m_touchImage;
        break;
    default:
        return -9;
    }
    {
        QMutexLocker lock(&m_upgradeLock);
        // Cleared first, so a skip or a failure below leaves no image and an earlier file for this
        // chip cannot be flashed afterwards.
        target->clear();
    }
    KdSdk::FirmwareVersion current;
    {
        QMutexLocker outer(&m_outerLock);
        current = m_firmwareVersion;
    }
    if (!force && chip != ISP_CHIP_FTS) {
        // componentVersion holds four bytes per processor: N9H26 at 0, NUC100 at 4 and XMOS at 8.
        // Only the file name is compared, before anything is read.
        const int group = chip == ISP_CHIP_N9H26 ? 0 : (chip == ISP_CHIP_NUC100 ? 1 : 2);
        if (fileMatchesVersion(path, current.componentVersion + group * 4)) {
            qDebug("skip %s: same version", qPrintable(path));
            return 0;
        }
    }
    QByteArray file;
    int rc = readWholeFile(path, file);
    if (rc != 0)
        return rc;
    QByteArray image;
    switch (chip) {
    case ISP_CHIP_N9H26:
        image = prepareN9h26Image(file, path);
        break;
    case ISP_CHIP_NUC100:
        image = prepareNuc100Image(file);
        break;
    case ISP_CHIP_FTS:
        rc = prepareTouchImage(file, image);
        if (rc != 0)
            return rc;
        // The touch version can only be checked after the image is built, since it is taken from
        // the image's second-to-last byte.
        if (!force && quint8(image.at(image.size() - 2)) == current.touchVersion) {
            qDebug("skip %s: same version", qPrintable(path));
            return 0;
        }
        break;
    // An XMOS file is stored unchanged.
    default:
        image = file;
        break;
    }
    // Only a fully prepared image replaces the cleared one.
    QMutexLocker lock(&m_upgradeLock);
    *target = image;
    return 0;
}

// The bool is passed on as force: true flashes the file even when its version matches.
int KdCorePrivate::setN9h26UpgradeFile(const QString &path, bool enable)
{
    return loadUpgradeFile(ISP_CHIP_N9H26, path, enable);
}

int KdCorePrivate::setNuc100UpgradeFile(const QString &path, bool enable)
{
    return loadUpgradeFile(ISP_CHIP_NUC100, path, enable);
}

int KdCorePrivate::setXmosUpgradeFile(const QString &path, bool enable)
{
    return loadUpgradeFile(ISP_CHIP_XMOS, path, enable);
}

int KdCorePrivate::setTouchUpgradeFile(const QString &path, bool enable)
{
    return loadUpgradeFile(ISP_CHIP_FTS, path, enable);
}

// Returns a copy taken under the lock, so the caller never shares the stored member.
QByteArray KdCorePrivate::upgradeImage(ISP_CHIP chip) const
{
    QMutexLocker lock(&m_upgradeLock);
    switch (chip) {
    case ISP_CHIP_N9H26:
        return m_n9h26Image;
    case ISP_CHIP_NUC100:
        return m_nuc100Image;
    case ISP_CHIP_XMOS:
        return m_xmosImage;
    case ISP_CHIP_FTS:
        return m_touchImage;
    default:
        return QByteArray();
    }
}

void KdCorePrivate::setUpgradeImageForTesting(ISP_CHIP chip, const QByteArray &image)
{
    QMutexLocker lock(&m_upgradeLock);
    switch (chip) {
    case ISP_CHIP_N9H26:
        m_n9h26Image = image;
        break;
    case ISP_CHIP_NUC100:
        m_nuc100Image = image;
        break;
    case ISP_CHIP_XMOS:
        m_xmosImage = image;
        break;
    case ISP_CHIP_FTS:
        m_touchImage = image;
        break;
    default:
        break;
    }
}

int KdCorePrivate::upgradeFirmware(const KdSdk::FirmwareVersion &version)
{
    if (!m_upgradeThread)
        return -3;
    // A call made from the upgrade thread itself is refused as well.
    if (m_upgradeRunning || QThread::currentThread() == m_upgradeThread) {
        qDebug("upgrade in progress");
        return -8;
    }
    {
        QMutexLocker lock(&m_upgradeLock);
        // Returns -28 when no image is loaded; -3 above means there is no upgrade thread.
        if (m_n9h26Image.isEmpty() && m_nuc100Image.isEmpty() && m_xmosImage.isEmpty() && m_touchImage.isEmpty())
            return -28;
    }
    // Stored before the thread starts, because startUpgrade writes it once every image has been
    // flashed.
    m_upgradeVersion = version;
    m_upgradeRunning = true;
    // The previous run clears its running flag before it returns; let it finish so
    // the new start is not lost on a thread that is still winding down.
    m_upgradeThread->wait();
    m_upgradeThread->setCallback(&KdCorePrivate::upgradeCallback, this);
    m_upgradeThread->start();
    return 0;
}

void KdCorePrivate::upgradeCallback(void *self)
{
    auto *d = static_cast<KdCorePrivate *>(self);
    if (!d)
        return;
    const int rc = d->startUpgrade();
    d->m_upgradeRunning = false;
    // One pass only: the flag is cleared before the status goes out, so a receiver
    // may start the next upgrade at once.
    d->m_upgradeThread->stop(false);
    emit d->upgradeStatus(rc);
}

void KdCorePrivate::upgradeThreadCallback(void *object)
{
    upgradeCallback(object);
}

bool KdCorePrivate::upgradeStopRequested() const
{
    // True only on the upgrade thread and only after a stop was asked; on any other thread the
    // waits run to their end.
    return m_upgradeThread && QThread::currentThread() == m_upgradeThread && m_upgradeThread->isStopping();
}

void KdCorePrivate::addUpgradeProgress(quint64 bytes)
{
    // Accumulates toward m_progressTotal, which startUpgrade sets to the sum of all image sizes.
    m_progressDone += bytes;
    emit upgradeProgress(m_progressDone, m_progressTotal);
}

int KdCorePrivate::startUpgrade()
{
    // Failures here are only logged; the upgrade goes on regardless.
    if (setMixerLevelEnable(false) != 0)
        qDebug("failed to stop level reports");
    if (setDeviceControl(0) != 0)
        qDebug("failed to clear device control");

    // Frames and reports stop for good: the console restarts at the end and is opened anew.
    for (Thread *thread : { m_renderThread, m_eventThread }) {
        if (thread)
            thread->stop(false);
    }
    wakeRenderThread();
    for (Thread *thread : { m_renderThread, m_eventThread }) {
        if (thread)
            thread->stop(true);
    }

    // The images are copied under the lock, so flashing works on fixed data while m_upgradeRunning
    // makes loadUpgradeFile refuse new files.
    QByteArray xmos, touch, n9h26, nuc100;
    {
        QMutexLocker lock(&m_upgradeLock);
        xmos = m_xmosImage;
        touch = m_touchImage;
        n9h26 = m_n9h26Image;
        nuc100 = m_nuc100Image;
    }
    m_progressDone = 0;
    // For example, a 1024-byte NUC100 image and a 55296-byte touch image give a total of 56320.
    m_progressTotal = quint64(xmos.size()) + quint64(touch.size()) + quint64(n9h26.size()) + quint64(nuc100.size());
    // waitXmosReady adds m_waitStep per elapsed second until it reaches m_waitBudget; these are
    // zeroed for each run.
    m_waitStep = m_waitProgress = m_waitBudget = 0;

    int rc = 0;
    // The order is fixed. The first failure skips every later step, including the version write
    // and the reset, but the images are still cleared below.
    if (rc == 0 && !xmos.isEmpty())
        rc = startXmosUpgrade(xmos);
    if (rc == 0 && !touch.isEmpty())
        rc = startFtsUpgrade(touch);
    if (rc == 0 && !n9h26.isEmpty())
        rc = startUpgrade(ISP_CHIP_N9H26, n9h26);
    if (rc == 0 && !nuc100.isEmpty())
        rc = startUpgrade(ISP_CHIP_NUC100, nuc100);
    if (rc == 0) {
        rc = setProjectVersion(m_upgradeVersion);
        if (rc != 0)
            qDebug("failed to write project version");
    }
    if (rc == 0) {
        // On success the reset depends on m_currentChip: NUC100 gets the two boot commands,
        // ISP_CHIP_0 and ISP_CHIP_1 get none, and any other value gets the register reset.
        switch (m_currentChip) {
        case ISP_CHIP_NUC100:
            rc = switchAPROMAndReset();
            break;
        case ISP_CHIP_0:
        case ISP_CHIP_1:
            break;
        default:
            rc = resetNuc100();
            break;
        }
    }
    {
        // The images are cleared whatever the result, so another run needs its files loaded again.
        QMutexLocker lock(&m_upgradeLock);
        m_xmosImage.clear();
        m_touchImage.clear();
        m_n9h26Image.clear();
        m_nuc100Image.clear();
    }
    qDebug("upgrade finished %d", rc);
    return rc;
}

int KdCorePrivate::waitXmosReady()
{
    KdClock *clock = KdClock::instance();
    const qint64 start = clock->nowNs();
    qint64 seconds = 0;
    for (;;) {
        if (upgradeStopRequested())
            return -1;
        const qint64 elapsed = clock->nowNs() - start;
        // Catches up on every whole second passed since the last poll: if a poll finds 3.2 s
        // elapsed with seconds at 1, two steps are added.
        for (const qint64 whole = elapsed / kSecondNs; seconds < whole; ++seconds) {
            if (m_waitProgress < m_waitBudget) {
                m_waitProgress += m_waitStep;
                emit upgradeProgress(m_waitProgress, m_progressTotal);
            }
        }
        // Returns 0 once 10 s have passed; no device state is read.
        if (elapsed >= kXmosWaitNs)
            return 0;
        clock->sleepMs(kXmosPollMs);
    }
}

int KdCorePrivate::resetNuc100()
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // The remaining report bytes stay zero.
    uchar report[kReportSize] = { kFlagWrite, kRegisterCommand, kRegReset, 0x01, kResetValue };
    return commandTransaction(report, kReportSize);
}

int KdCorePrivate::switchAPROMAndReset()
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // Each boot command busy-waits its 300 ms itself.
    int rc = ispNuc100Boot(kBootApplication);
    if (rc == 0)
        rc = ispNuc100Boot(0x04);
    return rc;
}

int KdCorePrivate::setMCoreIspEnable(const bool &enable)
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    uchar report[kReportSize] = { kFlagWrite, kRegisterCommand, kRegIspEnable, 0x01, uchar(enable ? 1 : 0) };
    return commandTransaction(report, kReportSize);
}

int KdCorePrivate::getMCoreIspEnable(bool &enable) const
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // The same buffer carries the reply: a nonzero report[4] means ISP is enabled, and enable is
    // left untouched on failure.
    uchar report[kReportSize] = { kFlagRead, kRegisterCommand, kRegIspEnable, 0x01 };
    const int rc = commandTransaction(report, kReportSize);
    if (rc == 0)
        enable = report[4] != 0;
    return rc;
}

} // namespace KdSdk
