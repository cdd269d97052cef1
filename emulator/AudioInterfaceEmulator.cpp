/*
 * Emulates the audio interface's two USB personalities on top of ConsoleEmulator. Standard
 * requests go to the base class. Class requests aimed at the DFU interface are logged under
 * m_mutex and then handled by a run-time or a DFU state machine. A handler only records a pending
 * switch in Next, and controlTransfer acts on it after dropping the lock, because applyPersonality
 * and the base-class calls it makes take m_mutex themselves. applyPersonality rebuilds interfaces,
 * kernel-driver bindings and ids, then resets the DFU state; the injected faults are read by the
 * handlers as requests arrive.
 */
#include "AudioInterfaceEmulator.h"

#include "EmulatedBus.h"
#include "UsbIds.h"

#include <cstring>

namespace KdEmu {

namespace {
// Codes 0 to 6 are the DFU 1.1 class requests. The 0xF0 range are extra resets, which
// controlTransfer lets through at any index because vendorReset is request >= kResetDevice.
constexpr uint8_t kDetach = 0;
constexpr uint8_t kDownload = 1;
constexpr uint8_t kUpload = 2;
constexpr uint8_t kGetStatus = 3;
constexpr uint8_t kClearStatus = 4;
constexpr uint8_t kGetState = 5;
constexpr uint8_t kAbort = 6;
constexpr uint8_t kResetDevice = 0xF0;
constexpr uint8_t kResetIntoDfu = 0xF2;
constexpr uint8_t kResetFromDfu = 0xF3;

// State values as reported by GET_STATUS and GET_STATE. kDownloadBusy is never stored in m_state;
// it is only reported while m_state is kDownloadSync.
constexpr uint8_t kAppIdle = 0;
constexpr uint8_t kAppDetach = 1;
constexpr uint8_t kDfuIdle = 2;
constexpr uint8_t kDownloadSync = 3;
constexpr uint8_t kDownloadBusy = 4;
constexpr uint8_t kDownloadIdle = 5;
constexpr uint8_t kManifestSync = 6;
constexpr uint8_t kManifest = 7;
constexpr uint8_t kDfuError = 10;
// Status set together with kDfuError when a download request arrives out of order or at an
// injected failing block.
constexpr uint8_t kErrStalledPacket = 0x0F;
} // namespace

// The version stamp starts as four bytes; a completed download replaces it with the image's first
// four bytes.
AudioInterfaceEmulator::AudioInterfaceEmulator()
    : m_version(QByteArray::fromHex("01000007"))
{
    setStrings(QStringLiteral("Quorvex"), QStringLiteral("ORVEL Audio"), QStringLiteral("kd520audio0001"));
    // No bus is attached yet, so this only sets up descriptors and state.
    applyPersonality(Personality::Runtime);
}

void AudioInterfaceEmulator::applyPersonality(Personality personality)
{
    // One DFU interface model serves both personalities; only its number differs, and its class
    // too when update mode is set up broken.
    InterfaceModel dfu;
    dfu.interfaceClass = kDfuInterfaceClass;
    dfu.subClass = kDfuInterfaceSubClass;
    // Every claim is dropped first, so a host must claim the new interfaces again after each
    // switch.
    for (const InterfaceModel &model : interfaces())
        releaseInterface(model.number);
    if (personality == Personality::Runtime) {
        const auto audio = [](uint8_t number, uint8_t subClass) {
            InterfaceModel model;
            model.number = number;
            model.interfaceClass = 1;
            model.subClass = subClass;
            return model;
        };
        dfu.number = 3;
        setInterfaces({ audio(0, 1), audio(1, 2), audio(2, 2), dfu });
        // Interfaces 0-2 get a kernel driver and 3 (DFU) stays free, so claiming 3 works without
        // auto-detach.
        for (int i = 0; i < 4; ++i)
            setKernelDriverBound(i, i < 3); // the sound driver takes the audio interfaces
        setIds(KdSdk::UsbIds::kVendorId, KdSdk::UsbIds::kAudioRuntimeProductId);
    } else {
        dfu.number = 0;
        {
            QMutexLocker lock(&m_mutex);
            // With this fault the only interface gets class 0xFF, so controlTransfer's search
            // finds no DFU interface and falls back to number 0.
            if (m_updateModeBroken)
                dfu.interfaceClass = 0xFF;
        }
        setInterfaces({ dfu });
        // All four numbers are unbound, including ones that no longer exist, so no binding from
        // run time survives.
        for (int i = 0; i < 4; ++i)
            setKernelDriverBound(i, false);
        setIds(KdSdk::UsbIds::kVendorId, KdSdk::UsbIds::kAudioDfuProductId);
    }
    // A fresh personality always starts with no partial download, block 0 expected and no busy
    // deadline.
    QMutexLocker lock(&m_mutex);
    m_personality = personality;
    m_state = personality == Personality::Runtime ? kAppIdle : kDfuIdle;
    m_status = 0;
    m_expectedBlock = 0;
    m_download.clear();
    m_busyLeft = 0;
    m_busyUntilNs = -1;
}

void AudioInterfaceEmulator::attachBus(EmulatedBus *bus)
{
    QMutexLocker lock(&m_mutex);
    m_bus = bus;
}

AudioInterfaceEmulator::Personality AudioInterfaceEmulator::personality() const
{
    QMutexLocker lock(&m_mutex);
    return m_personality;
}

void AudioInterfaceEmulator::setPersonality(Personality personality)
{
    applyPersonality(personality);
}

QByteArray AudioInterfaceEmulator::firmware() const
{
    QMutexLocker lock(&m_mutex);
    return m_firmware;
}

QByteArray AudioInterfaceEmulator::firmwareVersion() const
{
    QMutexLocker lock(&m_mutex);
    return m_version;
}

void AudioInterfaceEmulator::setFirmwareVersion(const QByteArray &version)
{
    QMutexLocker lock(&m_mutex);
    // Only the first four bytes are kept, the same length a completed download installs.
    m_version = version.left(4);
}

QList<AudioInterfaceEmulator::Request> AudioInterfaceEmulator::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

// Filters a copy taken under the lock, so the lock is not held while filtering.
QList<AudioInterfaceEmulator::Request> AudioInterfaceEmulator::requests(uint8_t request) const
{
    QList<Request> out;
    for (const Request &entry : requests()) {
        if (entry.request == request)
            out.append(entry);
    }
    return out;
}

void AudioInterfaceEmulator::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

int AudioInterfaceEmulator::reenumerations() const
{
    QMutexLocker lock(&m_mutex);
    return m_reenumerations;
}

int AudioInterfaceEmulator::earlyStatusPolls() const
{
    QMutexLocker lock(&m_mutex);
    return m_earlyPolls;
}

void AudioInterfaceEmulator::setIgnoredResets(int count)
{
    QMutexLocker lock(&m_mutex);
    m_ignoredResets = count;
}

void AudioInterfaceEmulator::failDownloadAtBlock(int block)
{
    QMutexLocker lock(&m_mutex);
    m_failBlock = block;
}

void AudioInterfaceEmulator::setBadStatusAtBlock(int block, uint8_t status)
{
    QMutexLocker lock(&m_mutex);
    m_badStatusBlock = block;
    m_badStatus = status;
}

void AudioInterfaceEmulator::setUpdateModeWithoutDfuInterface(bool broken)
{
    QMutexLocker lock(&m_mutex);
    m_updateModeBroken = broken;
}

void AudioInterfaceEmulator::setBusyPolls(int polls, uint32_t pollTimeoutMs)
{
    QMutexLocker lock(&m_mutex);
    m_busyPolls = polls;
    m_pollTimeoutMs = pollTimeoutMs;
}

// The attempt is counted even with no bus attached, so reenumerations() also includes resets that
// changed nothing.
void AudioInterfaceEmulator::reenumerate(Personality personality)
{
    EmulatedBus *bus = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        bus = m_bus;
        ++m_reenumerations;
    }
    if (!bus)
        return;
    // Leaves the bus and comes back as a new device, as after a USB reset.
    bus->reenumerate(this, [this, personality] { applyPersonality(personality); });
}

// Every non-standard request that reaches a plugged-in device is recorded in m_requests before any
// check, including requests that then stall.
int AudioInterfaceEmulator::controlTransfer(
    uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t *data, uint16_t length)
{
    // These are not recorded in m_requests and never reach the DFU state machine.
    if ((requestType & 0x60) == 0x00) // standard requests: descriptors and configuration
        return ConsoleEmulator::controlTransfer(requestType, request, value, index, data, length);
    if (isUnplugged())
        return kErrorNoDevice;

    // Finds the DFU interface by class and subclass; if none matches, number 0 is used.
    uint8_t dfuInterface = 0;
    for (const InterfaceModel &model : interfaces()) {
        if (model.interfaceClass == kDfuInterfaceClass && model.subClass == kDfuInterfaceSubClass)
            dfuInterface = model.number;
    }
    // Read before taking m_mutex, since isClaimed takes the same lock.
    const bool claimed = isClaimed(dfuInterface);
    const bool vendorReset = request >= kResetDevice;

    Next next = Next::Stay;
    int rc = kErrorPipe;
    {
        QMutexLocker lock(&m_mutex);
        Request entry { requestType, request, value, index, length, QByteArray(), nowNs() };
        // Only host-to-device data is copied; for an IN request the buffer is what the device
        // fills.
        if (!(requestType & 0x80) && data && length > 0)
            entry.data = QByteArray(reinterpret_cast<const char *>(data), length);
        m_requests.append(entry);
        // The request must be a class request to an interface (0x21 once the direction bit is
        // masked). DFU requests must carry the DFU interface's number in index, while vendor
        // resets are taken at any index. Both kinds need that interface claimed.
        const bool toInterface = (requestType & 0x7F) == 0x21 && (vendorReset || index == dfuInterface);
        if (!toInterface || !claimed)
            return kErrorPipe;
        if (m_personality == Personality::Runtime)
            rc = runtimeRequestLocked(request, next);
        else
            rc = dfuRequestLocked(requestType, request, value, data, length, next);
    }
    // The switch runs only after the lock is released, because applyPersonality locks m_mutex; the
    // reply code was decided before it.
    if (next == Next::ToDfu)
        reenumerate(Personality::Dfu);
    else if (next == Next::ToRuntime)
        reenumerate(Personality::Runtime);
    return rc;
}

// The run-time personality takes only the two resets and DETACH, and any other request stalls.
// DETACH changes the state but does not re-enumerate.
int AudioInterfaceEmulator::runtimeRequestLocked(uint8_t request, Next &next)
{
    switch (request) {
    case kResetIntoDfu:
        // Example: after setIgnoredResets(2), the first two reset-into-DFU requests answer 0 with
        // no effect, and the third switches.
        if (m_ignoredResets > 0)
            --m_ignoredResets;
        else
            next = Next::ToDfu;
        return 0;
    case kResetDevice:
        next = Next::ToRuntime;
        return 0;
    case kDetach:
        m_state = kAppDetach;
        return 0;
    default:
        return kErrorPipe;
    }
}

// Blocks must arrive numbered from 0 in order, each followed by GET_STATUS polls until it is idle.
// A zero-length download and one more GET_STATUS then install the image and return the device to
// run time.
int AudioInterfaceEmulator::dfuRequestLocked(
    uint8_t requestType, uint8_t request, uint16_t value, uint8_t *data, uint16_t length, Next &next)
{
    const bool in = requestType & 0x80;
    switch (request) {
    case kDownload:
        if (in)
            return kErrorPipe;
        // A zero-length download ends the transfer. It is only valid once a block has been
        // accepted (state kDownloadIdle); otherwise it stalls into the error state.
        if (length == 0) {
            if (m_state != kDownloadIdle) {
                m_state = kDfuError;
                m_status = kErrStalledPacket;
                return kErrorPipe;
            }
            m_state = kManifestSync;
            return 0;
        }
        // Block numbers come in wValue. Example: after blocks 0 and 1 are accepted m_expectedBlock
        // is 2, so resending block 1 stalls and sets kDfuError. failDownloadAtBlock makes the
        // matching block stall the same way.
        if ((m_state != kDfuIdle && m_state != kDownloadIdle) || value != uint16_t(m_expectedBlock) || !data
            || m_expectedBlock == m_failBlock) {
            m_state = kDfuError;
            m_status = kErrStalledPacket;
            return kErrorPipe;
        }
        m_download.append(reinterpret_cast<const char *>(data), length);
        m_state = kDownloadSync;
        // Each block gets its own full count of busy answers.
        m_busyLeft = m_busyPolls;
        return length;
    case kGetStatus: {
        if (!in || !data || length < 6)
            return kErrorPipe;
        const qint64 now = nowNs();
        // A poll sooner than the last announced timeout is counted as early. The deadline is then
        // cleared whether the poll was early or not.
        if (m_busyUntilNs >= 0 && now < m_busyUntilNs)
            ++m_earlyPolls;
        m_busyUntilNs = -1;
        uint32_t pollTimeout = 0;
        // A block awaiting sync is settled in this order: the injected bad status, then busy
        // answers, then acceptance, which moves the expected number on. Example: setBusyPolls(2,
        // 50) gives two busy answers with a 50 ms timeout, and the third poll reports
        // kDownloadIdle.
        if (m_state == kDownloadSync) {
            if (m_expectedBlock == m_badStatusBlock) {
                m_state = kDfuError;
                m_status = m_badStatus;
            } else if (m_busyLeft > 0) {
                --m_busyLeft;
                pollTimeout = m_pollTimeoutMs;
                m_busyUntilNs = now + qint64(pollTimeout) * 1000000;
            } else {
                m_state = kDownloadIdle;
                ++m_expectedBlock;
            }
        }
        uint8_t reportedState = m_state == kDownloadSync ? kDownloadBusy : m_state;
        if (m_state == kManifestSync) {
            // Installs the image, then restarts at run time with it.
            m_firmware = m_download;
            m_version = m_download.left(4);
            reportedState = kManifest;
            next = Next::ToRuntime;
        }
        // Reply layout: status, a 24-bit little-endian poll timeout in ms, then the state. Byte 5
        // stays zero.
        std::memset(data, 0, 6);
        data[0] = m_status;
        data[1] = uint8_t(pollTimeout & 0xff);
        data[2] = uint8_t((pollTimeout >> 8) & 0xff);
        data[3] = uint8_t((pollTimeout >> 16) & 0xff);
        data[4] = reportedState;
        return 6;
    }
    case kGetState:
        if (!in || !data || length < 1)
            return kErrorPipe;
        data[0] = m_state;
        return 1;
    case kClearStatus:
    case kAbort:
        // CLRSTATUS and ABORT both drop a partial download and restart numbering at block 0.
        m_state = kDfuIdle;
        m_status = 0;
        m_expectedBlock = 0;
        m_download.clear();
        return 0;
    case kUpload: {
        if (!in || !data)
            return kErrorPipe;
        // wValue is a block index of wLength bytes: block 2 with length 64 reads bytes 128-191.
        // Past the end, mid gives fewer or no bytes, and the returned count says how many.
        const QByteArray part = m_firmware.mid(int(value) * length, length);
        std::memcpy(data, part.constData(), size_t(part.size()));
        return int(part.size());
    }
    case kResetFromDfu:
    case kResetDevice:
        next = Next::ToRuntime;
        return 0;
    default:
        return kErrorPipe;
    }
}

} // namespace KdEmu
