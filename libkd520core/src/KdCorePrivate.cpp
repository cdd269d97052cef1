/*
 * Drives the console over HID and the audio mixer. Feature reports go through commandTransaction,
 * which keeps each command a hold-off away from the last frame and applies the waits that the
 * report's first byte asks for. Audio processor commands wrap their data in a checksummed report,
 * and the reply is decoded into an error code. The object owns the HID driver, the mixer and three
 * threads; init starts only the render and event threads, after the mixer is created and the
 * initial state is read.
 */
#include "KdCorePrivate.h"

#include "AudioMixer.h"
#include "KdClock.h"
#include "Thread.h"
#include "UsbHidDriver.h"
#include "UsbIds.h"

#include <QtCore/QDebug>

#include <cstring>

namespace KdSdk {

namespace {
// Bits of a report's first byte: 0x80 reads the reply back, 0x02 adds a 60 us spin and 0x01 a 75
// ms sleep.
constexpr uchar kFlagReadBack = 0x80;
constexpr uchar kFlagShortWait = 0x02;
constexpr uchar kFlagLongWait = 0x01;
// A first byte of 0xFE marks an audio processor report. Such a report skips the flag waits, sleeps
// 200 ms and always reads its reply. 0x8F at reply[3] acknowledges it.
constexpr uchar kAudioProcessorMarker = 0xFE;
constexpr uchar kAudioProcessorAck = 0x8F;
constexpr qint64 kLongWaitMs = 75;
constexpr qint64 kShortWaitNs = 60000;
constexpr qint64 kAudioProcessorWaitMs = 200;
} // namespace

KdCorePrivate::KdCorePrivate()
{
    m_hid = new UsbHidDriver(this);
    m_eventThread = new Thread;
    m_eventThread->setObjectName(QStringLiteral("KdInput")); // the thread's name in ps and /proc
    // Keys and touches must not wait for a busy program's whole turn when the thread wakes.
    m_eventThread->setShortTurns(true);
    m_renderThread = new Thread;
    m_renderThread->setObjectName(QStringLiteral("KdRender")); // the thread's name in ps and /proc
    m_frameQueue.clear();
    m_audioMixer = new AudioMixer(this);
    m_upgradeThread = new Thread;
    m_upgradeThread->setObjectName(QStringLiteral("KdUpgrade")); // the thread's name in ps and /proc
    initEffectDefaults();

    // A function-local static runs its initializer once per process, even across several instances
    // or threads. Queued relays of these types in KdCore need the registration.
    static const bool registered = [] {
        qRegisterMetaType<KdSdk::MixerLevel>("KdSdk::MixerLevel");
        qRegisterMetaType<KdSdk::AudioFormat>("KdSdk::AudioFormat");
        return true;
    }();
    Q_UNUSED(registered);

    std::memset(m_inputReport, 0, sizeof(m_inputReport));
    // Starting the clock now means a command sent right after construction still waits out the
    // frame hold-off.
    m_lastFrameTimeNs = KdClock::instance()->nowNs();
    connect(m_audioMixer, &AudioMixer::audioFormatChanged, this, &KdCorePrivate::audioFormatChanged);
    connect(m_hid, &UsbDriver::writeFinished, this, &KdCorePrivate::writeFinished);
}

KdCorePrivate::~KdCorePrivate()
{
    // A running upgrade stops the render and event threads itself, so it is told to
    // stop and joined before those two are deleted under it.
    if (m_upgradeThread)
        m_upgradeThread->stop(true);
    if (m_renderThread) {
        // The render thread waits for frames, or for the bus, without a time-out: wake it
        // to see the stop (it cancels the frames still on the bus and waits for them).
        m_renderThread->stop(false);
        wakeRenderThread();
    }
    for (Thread *thread : {m_renderThread, m_eventThread, m_upgradeThread}) {
        if (!thread)
            continue;
        thread->stop(true);
        delete thread; // already joined, so deleting now is safe
    }
    m_renderThread = m_eventThread = m_upgradeThread = nullptr;
    m_audioMixer->destory();
    delete m_audioMixer;
    m_audioMixer = nullptr;
    delete m_hid;
    m_hid = nullptr;
    // Queued frames are owned here and are deleted with the frame lock held.
    QMutexLocker lock(&m_frameLock);
    qDeleteAll(m_frameQueue);
    m_frameQueue.clear();
}

int KdCorePrivate::init(KdDeviceManagerPrivate *manager, const QString &deviceId, libusb_device_handle *handle,
                        bool flag)
{
    m_manager = manager;
    m_deviceId = deviceId;
    if (m_hid->init(handle) != 0) {
        qDebug("failed to init");
        return -10;
    }
    if (!m_renderThread || !m_eventThread || !m_upgradeThread)
        return -3;

    KdClock *clock = KdClock::instance();
    int rc = 0;
    // Sleeps one second before every attempt, the first included, so success on the third costs at
    // least three seconds. After three failures the last code is returned.
    for (int attempt = 0; attempt < 3; ++attempt) {
        clock->sleepMs(1000);
        rc = m_audioMixer->create(UsbIds::kVendorId, UsbIds::kProductId, QString(), flag);
        if (rc == 0)
            break;
    }
    if (rc != 0)
        return rc;

    // Runs before any thread is started, so no thread callback runs during these reads.
    readInitialState();

    m_renderThread->setCallback(&KdCorePrivate::renderCallback, this);
    m_eventThread->setCallback(&KdCorePrivate::eventCallback, this);
    m_upgradeThread->setCallback(&KdCorePrivate::upgradeThreadCallback, this);
    m_renderThread->start();
    // The upgrade thread gets its callback above but is not started here.
    m_eventThread->start();
    return 0;
}

void KdCorePrivate::stopInputThread()
{
    if (m_eventThread)
        m_eventThread->stop(false);
}

void KdCorePrivate::stampLastFrameTime()
{
    m_lastFrameTimeNs = KdClock::instance()->nowNs();
}

int KdCorePrivate::commandTransaction(uchar *report, long length) const
{
    if (!report || length <= 0)
        return -9;
    if (m_closed)
        return -8; // the input thread lost the console; there is no re-open
    KdClock *clock = KdClock::instance();

    // Never start a command within 100 ms of the end of the last frame. Kept in
    // nanoseconds: rounding both ends to milliseconds could start a command early.
    const qint64 holdOffNs = kFrameHoldOffMs * 1000000;
    const qint64 sinceFrame = clock->nowNs() - m_lastFrameTimeNs;
    // With a 100 ms hold-off, a frame that ended 30 ms ago costs a 70 ms sleep.
    if (sinceFrame < holdOffNs)
        clock->sleepNs(holdOffNs - sinceFrame);

    if (m_hid->setFeature(report, length) < 0)
        return -8;

    // The reply overwrites the request in the same buffer.
    if (report[0] == kAudioProcessorMarker) {
        clock->sleepMs(kAudioProcessorWaitMs);
        if (m_hid->getFeature(report, length) < 0)
            return -8;
        return 0;
    }

    auto applyWaits = [clock](uchar flags) {
        if (flags & kFlagLongWait)
            clock->sleepMs(kLongWaitMs);
        if (flags & kFlagShortWait)
            clock->spinNs(kShortWaitNs);
    };
    const uchar flags = report[0];
    // When both bits are set, the long sleep comes before the short spin.
    applyWaits(flags);
    if (!(flags & kFlagReadBack))
        return 0;
    if (m_hid->getFeature(report, length) < 0) {
        qDebug("failed to get feature");
        return -8;
    }
    // report[0] now holds the reply's first byte, so the reply can ask for waits of its own.
    applyWaits(report[0]);
    return 0;
}

int KdCorePrivate::audioProcessorResult(const uchar *reply)
{
    // Needs at least five reply bytes. Anything other than the acknowledge byte at index 3 gives
    // -1, and an unknown status at index 4 counts as success.
    if (reply[3] != kAudioProcessorAck)
        return -1;
    switch (reply[4]) {
    case 0x01:
        return -17;
    case 0x11:
        return -11;
    case 0x21:
        return -16;
    default:
        return 0;
    }
}

int KdCorePrivate::buildAudioProcessorReport(uchar command, const QByteArray &data, uchar *report) const
{
    const int total = 5 + data.size(); // header 4, data, checksum 1
    if (!report || total > kReportSize)
        return -9;
    std::memset(report, 0, kReportSize);
    report[0] = kAudioProcessorMarker;
    report[1] = 0x00;
    report[2] = uchar(total);
    report[3] = command;
    std::memcpy(report + 4, data.constData(), size_t(data.size()));
    // With 3 data bytes, total is 8 and report[7] is the 8-bit sum of report[2] to report[6]: the
    // length, the command and the data.
    report[total - 1] = checksumCalculate(report + 2, ulong(total - 3));
    return 0;
}

int KdCorePrivate::audioProcessorCommand(uchar command, const QByteArray &data) const
{
    uchar report[kReportSize];
    int rc = buildAudioProcessorReport(command, data, report);
    if (rc == 0)
        rc = commandTransaction(report, kReportSize);
    // A build or transport error is returned as is; only a completed transaction is decoded.
    return rc == 0 ? audioProcessorResult(report) : rc;
}

int KdCorePrivate::setFeature(uchar *data, ulong length)
{
    if (!data)
        return -9;
    return m_hid->setFeature(data, long(length)) < 0 ? -8 : 0;
}

int KdCorePrivate::getFeature(uchar *data, ulong length)
{
    if (!data)
        return -9;
    return m_hid->getFeature(data, long(length)) < 0 ? -8 : 0;
}

void KdCorePrivate::nanoSecondDelay(qint64 nanoseconds) const
{
    if (nanoseconds > 0)
        KdClock::instance()->spinNs(nanoseconds);
}

uchar KdCorePrivate::checksumCalculate(const uchar *data, ulong length) const
{
    uchar sum = 0;
    // The sum wraps at 8 bits, so 0xF0 + 0x20 gives 0x10. A null pointer gives 0.
    for (ulong i = 0; data && i < length; ++i)
        sum = uchar(sum + data[i]);
    return sum;
}

void KdCorePrivate::reorderByte(uchar *data, ulong length) const
{
    if (!data || length < 2)
        return;
    // Reverses the bytes in place, so 01 02 03 becomes 03 02 01.
    for (ulong i = 0, j = length - 1; i < j; ++i, --j)
        std::swap(data[i], data[j]);
}

void KdCorePrivate::dumpHexString(QString &text, const uchar *data, ulong length) const
{
    // Appends to text without clearing it and breaks the line after every 16 bytes.
    for (ulong i = 0; data && i < length; ++i) {
        if (i > 0 && i % 16 == 0)
            text += QLatin1Char('\n');
        text += QStringLiteral("%1 ").arg(data[i], 2, 16, QLatin1Char('0'));
    }
}

void KdCorePrivate::dumpInterruptInData(const uchar *data) const
{
    QString text;
    // The caller must supply kInputReportSize bytes.
    for (int i = 0; data && i < kInputReportSize; ++i)
        text += QStringLiteral("%1 ").arg(data[i], 2, 16, QLatin1Char('0'));
    qDebug().noquote() << text;
}

void KdCorePrivate::dumpFeatureData(const uchar *data) const
{
    QString text;
    for (int i = 0; data && i < kReportSize; ++i)
        text += QStringLiteral("%1 ").arg(data[i], 2, 16, QLatin1Char('0'));
    qDebug().noquote() << text;
}

int KdCorePrivate::getDriverVersion(QString &version) const
{
    return m_audioMixer->getDriverVersion(version);
}

int KdCorePrivate::getAudioFormats(QList<KdSdk::AudioFormat> &formats) const
{
    return m_audioMixer->getAudioFormats(formats);
}

int KdCorePrivate::getAudioFormat(KdSdk::AudioFormat &format) const
{
    return m_audioMixer->getAudioFormat(format);
}

int KdCorePrivate::setAudioFormat(const KdSdk::AudioFormat &format)
{
    return m_audioMixer->setAudioFormat(format);
}

void KdCorePrivate::dropThreadsForTesting()
{
    // With the event thread gone, init returns -3.
    delete m_eventThread;
    m_eventThread = nullptr;
}

} // namespace KdSdk
