/*
 * Models the console as a USB device with libusb-style return codes: descriptors, configuration
 * and interface claims, HID feature reports carrying commands, queued interrupt-in reports and
 * interrupt-out frame packets. A set-feature report is decoded as an audio-processor command
 * (first byte 0xFE, checked for length and checksum) or as a console command, and the reply is
 * built in m_reply. The next get-feature copies that reply out. State sits under m_mutex, and the
 * interface list also has its own mutex so descriptor reads need not wait on a packet. Commands,
 * rejections, timing faults and frame packets go to a bounded journal stamped by nowNs.
 */
#include "ConsoleEmulator.h"
#include "AudioCommandFormat.h"

#include "KdClock.h"
#include "UsbIds.h"

#include <QtCore/QDeadlineTimer>

#include <cstring>

namespace KdEmu {

namespace {
// First byte that marks an audio-processor command; any other first byte is a console command.
constexpr uint8_t kAudioMarker = 0xFE;
// Written into reply byte 3, in place of the command code, when an audio packet is accepted.
constexpr uint8_t kAudioAck = 0x8F;
// Console command code (report byte 1) that reads or writes the register file.
constexpr uint8_t kRegisterCommand = 0x10;

// Low byte first, as USB descriptors store 16-bit fields.
void appendLe16(QByteArray &out, uint16_t value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}
} // namespace

ConsoleEmulator::ConsoleEmulator()
    : m_vendorId(KdSdk::UsbIds::kVendorId), m_productId(KdSdk::UsbIds::kProductId),
      m_manufacturer(QStringLiteral("Quorvex")), m_product(QStringLiteral("ORVEL")),
      m_serial(QStringLiteral("kd520emu0001"))
{
    const auto audio = [](uint8_t number, uint8_t subClass) {
        InterfaceModel model;
        model.number = number;
        model.interfaceClass = 1; // audio
        model.subClass = subClass;
        return model;
    };
    // The HID interface has one interrupt endpoint each way: 64 bytes in, 1024 out.
    InterfaceModel hid;
    hid.number = 3;
    hid.interfaceClass = 3;
    hid.subClass = 0;
    hid.endpoints = {{KdSdk::UsbIds::kInterruptInEndpoint, 3, 64, 1}, {KdSdk::UsbIds::kInterruptOutEndpoint, 3, 1024, 1}};
    m_interfaces = {audio(0, 1), audio(1, 2), audio(2, 2), hid};
    // A kernel driver starts bound to all four interfaces, so each claim needs auto-detach.
    m_kernelBound = {0, 1, 2, 3};
}

ConsoleEmulator::~ConsoleEmulator() = default;

uint16_t ConsoleEmulator::vendorId() const
{
    QMutexLocker lock(&m_mutex);
    return m_vendorId;
}

uint16_t ConsoleEmulator::productId() const
{
    QMutexLocker lock(&m_mutex);
    return m_productId;
}

QString ConsoleEmulator::manufacturer() const
{
    QMutexLocker lock(&m_mutex);
    return m_manufacturer;
}

QString ConsoleEmulator::product() const
{
    QMutexLocker lock(&m_mutex);
    return m_product;
}

QString ConsoleEmulator::serial() const
{
    QMutexLocker lock(&m_mutex);
    return m_serial;
}

void ConsoleEmulator::setIds(uint16_t vendorId, uint16_t productId)
{
    QMutexLocker lock(&m_mutex);
    m_vendorId = vendorId;
    m_productId = productId;
}

void ConsoleEmulator::setStrings(const QString &manufacturer, const QString &product, const QString &serial)
{
    QMutexLocker lock(&m_mutex);
    m_manufacturer = manufacturer;
    m_product = product;
    m_serial = serial;
}

QString ConsoleEmulator::stringDescriptor(uint8_t index) const
{
    QMutexLocker lock(&m_mutex);
    switch (index) {
    case kManufacturerIndex:
        return m_manufacturer;
    case kProductIndex:
        return m_product;
    case kSerialIndex:
        return m_serial;
    default:
        return QString();
    }
}

QList<InterfaceModel> ConsoleEmulator::interfaces() const
{
    // Not the console's lock: the host reads descriptors it holds, and a packet the
    // console is taking must not hold up the bus.
    QMutexLocker lock(&m_interfacesMutex);
    return m_interfaces;
}

void ConsoleEmulator::setInterfaces(const QList<InterfaceModel> &interfaces)
{
    QMutexLocker lock(&m_mutex); // the console's own code reads them under it
    // Taken after m_mutex; the list is replaced while both locks are held, so readers under either
    // lock see the same list.
    QMutexLocker descriptors(&m_interfacesMutex);
    m_interfaces = interfaces;
}

// Falls back to 0 when no interface has class 3 and subclass 0.
uint8_t ConsoleEmulator::hidInterface() const
{
    QMutexLocker lock(&m_mutex);
    for (const InterfaceModel &model : m_interfaces) {
        if (model.interfaceClass == 3 && model.subClass == 0)
            return model.number;
    }
    return 0;
}

int ConsoleEmulator::activeConfiguration() const
{
    QMutexLocker lock(&m_mutex);
    return m_activeConfiguration;
}

int ConsoleEmulator::setConfiguration(int value)
{
    QMutexLocker lock(&m_mutex);
    // Every call is counted, refused ones included. Example: with the starting kernel bindings
    // this returns -6. Once nothing is claimed or bound, 0 and -1 unconfigure, and only the
    // device's own configuration value configures.
    ++m_setConfigurationCalls;
    if (m_unplugged)
        return kErrorNoDevice;
    // Like Linux: while an interface is claimed (or a kernel driver is bound) the
    // configuration cannot change.
    if (!m_claimed.isEmpty() || !m_kernelBound.isEmpty())
        return -6; // LIBUSB_ERROR_BUSY
    if (value != 0 && value != int(configurationValue()) && value != -1)
        return -5; // LIBUSB_ERROR_NOT_FOUND
    m_activeConfiguration = value <= 0 ? 0 : value;
    return kOk;
}

int ConsoleEmulator::setConfigurationCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_setConfigurationCalls;
}

int ConsoleEmulator::claimInterface(int number, bool autoDetach)
{
    QMutexLocker lock(&m_mutex);
    if (m_unplugged)
        return kErrorNoDevice;
    if (m_activeConfiguration == 0)
        return -5; // unconfigured: no interfaces exist
    bool exists = false;
    for (const InterfaceModel &model : m_interfaces)
        exists = exists || model.number == number;
    if (!exists)
        return -5;
    // With autoDetach the binding is removed for good; releasing the interface does not restore
    // it.
    if (m_kernelBound.contains(number)) {
        if (!autoDetach)
            return -6; // LIBUSB_ERROR_BUSY
        m_kernelBound.removeAll(number);
    }
    // Claiming twice stores the number once.
    if (!m_claimed.contains(number))
        m_claimed.append(number);
    return kOk;
}

int ConsoleEmulator::releaseInterface(int number)
{
    QMutexLocker lock(&m_mutex);
    m_claimed.removeAll(number);
    return kOk;
}

void ConsoleEmulator::setKernelDriverBound(int number, bool bound)
{
    QMutexLocker lock(&m_mutex);
    m_kernelBound.removeAll(number);
    if (bound)
        m_kernelBound.append(number);
}

bool ConsoleEmulator::isKernelDriverBound(int number) const
{
    QMutexLocker lock(&m_mutex);
    return m_kernelBound.contains(number);
}

bool ConsoleEmulator::isClaimed(int number) const
{
    QMutexLocker lock(&m_mutex);
    return m_claimed.contains(number);
}

qint64 ConsoleEmulator::nowNs() const
{
    // While interruptOut handles a packet, the time is the timestamp that packet was given, so its
    // journal entries and frame timing use it rather than the clock.
    if (m_packetAtNs >= 0)
        return m_packetAtNs;
    return KdSdk::KdClock::instance()->nowNs();
}

void ConsoleEmulator::journalLocked(JournalEntry::Kind kind, const QByteArray &data)
{
    // Bounded: an emulator left running by hand journals every frame packet, and must not
    // grow without end; tests read far fewer entries than are kept.
    constexpr int kMaxEntries = 50000;
    constexpr int kDropped = 10000;
    // Example: at 50000 entries the oldest 10000 go at once, leaving 40000 plus the new entry, so
    // trimming happens once per 10000 appends.
    if (m_journal.size() >= kMaxEntries)
        m_journal.erase(m_journal.begin(), m_journal.begin() + kDropped);
    m_journal.append({kind, nowNs(), data});
}

int ConsoleEmulator::controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                     uint8_t *data, uint16_t length)
{
    QMutexLocker lock(&m_mutex);
    if (m_unplugged)
        return kErrorNoDevice;
    // An injected failure uses up one count per transfer, standard requests included, before any
    // other check.
    if (m_failTransfers > 0) {
        --m_failTransfers;
        return kErrorIo;
    }
    const uint8_t type = requestType & 0x60;
    if (type == 0x00)
        return handleStandardRequest(requestType, request, value, index, data, length);
    const uint8_t recipient = requestType & 0x1f;
    // Same search as hidInterface, done inline because hidInterface would take m_mutex again.
    const uint8_t hid = [this] {
        for (const InterfaceModel &model : m_interfaces) {
            if (model.interfaceClass == 3 && model.subClass == 0)
                return model.number;
        }
        return uint8_t(0);
    }();
    // HID class requests go to the HID interface; anything else stalls as on the device.
    if (type != 0x20 || recipient != 0x01 || index != hid || !m_claimed.contains(hid)) {
        journalLocked(JournalEntry::Rejected, QByteArray::fromRawData("class request", 13) + char(index));
        return kErrorPipe;
    }
    const uint8_t reportType = value >> 8;
    const uint8_t reportId = value & 0xff;
    // wValue carries the report type in its high byte and the id in its low byte; only feature
    // reports (type 3) with id 0 are taken.
    if (reportType != 3 || reportId != 0) {
        journalLocked(JournalEntry::Rejected, QByteArray("report type ") + QByteArray::number(value, 16));
        return kErrorPipe;
    }
    // SET_REPORT out and GET_REPORT in are the only requests accepted; injected feature-read
    // failures hit only GET_REPORT.
    if (requestType == 0x21 && request == 0x09)
        return handleSetFeature(data, length);
    if (requestType == 0xA1 && request == 0x01) {
        if (m_failFeatureReads > 0) {
            --m_failFeatureReads;
            return kErrorIo;
        }
        return handleGetFeature(data, length);
    }
    journalLocked(JournalEntry::Rejected, QByteArray("class request ") + QByteArray::number(request));
    return kErrorPipe;
}

// The reply is prepared here and stays in m_reply until the next set-feature, so repeated
// get-feature reads return the same bytes.
int ConsoleEmulator::handleSetFeature(const uint8_t *data, uint16_t length)
{
    if (!data || length != kReportSize) {
        journalLocked(JournalEntry::Rejected, QByteArray("feature length ") + QByteArray::number(length));
        return kErrorPipe;
    }
    const qint64 now = nowNs();
    // A command sooner than kHoldOffNs after a frame ended is journaled as a timing fault but
    // still carried out, as is one sent during a frame.
    if (m_lastFrameEndNs >= 0 && now - m_lastFrameEndNs < kHoldOffNs)
        journalLocked(JournalEntry::TimingViolation, QByteArray::number(now - m_lastFrameEndNs));
    if (m_frames.inFrame())
        journalLocked(JournalEntry::TimingViolation, QByteArray("command during a frame"));

    // Cleared first, so any byte an audio reply does not set reads as zero.
    std::memset(m_reply, 0, sizeof(m_reply));
    if (data[0] == kAudioMarker) {
        const QByteArray report(reinterpret_cast<const char *>(data), kReportSize);
        journalLocked(JournalEntry::AudioCommand, report);
        // Byte 2 is the total length: header, data and checksum. The checksum is the byte sum of
        // bytes 2 to total-2, stored at total-1. Example: total 6 sums bytes 2-4, compares byte 5,
        // and leaves one data byte, byte 4.
        const int total = data[2];
        m_reply[0] = kAudioMarker;
        // The audio reply is always 5 long; it echoes the command in byte 3 and carries a result
        // code in byte 4.
        m_reply[2] = 5;
        m_reply[3] = data[3];
        if (total < 5 || total > kReportSize) {
            journalLocked(JournalEntry::Rejected, QByteArray("audio length ") + QByteArray::number(total));
            m_reply[4] = 0x21; // the console reports a bad packet
        } else {
            uint8_t sum = 0;
            for (int i = 2; i <= total - 2; ++i)
                sum = uint8_t(sum + data[i]);
            const int expected = AudioCommandFormat::expectedLength(data[3]);
            if (sum != data[total - 1]) {
                journalLocked(JournalEntry::Rejected, QByteArray("audio checksum"));
                m_reply[4] = 0x11;
            } else if (expected && expected != total) {
                journalLocked(JournalEntry::Rejected, QByteArray("audio length ") + QByteArray::number(total));
                m_reply[4] = 0x21;
            } else {
                m_reply[3] = kAudioAck;
                m_reply[4] = 0;
                const QByteArray parameters(reinterpret_cast<const char *>(data + 4), total - 5);
                // Only accepted packets reach the handler and are kept per command for
                // lastAudioParameters; a rejected packet leaves the previous parameters in place.
                handleAudioCommand(data[3], parameters, m_reply);
                m_audioParameters[data[3]] = parameters;
            }
        }
        // Injected overrides apply after the verdict: no ack zeroes byte 3, and a nonzero status
        // replaces byte 4 even for an accepted packet.
        if (!m_audioAck)
            m_reply[3] = 0x00;
        if (m_audioStatus)
            m_reply[4] = m_audioStatus;
        m_reply[kReportSize - 1] = 0;
    } else {
        journalLocked(JournalEntry::Command, QByteArray(reinterpret_cast<const char *>(data), kReportSize));
        // The reply starts as a copy of the command, so handlers change only the bytes they
        // answer; byte 0 is then replaced by the injected reply flags.
        std::memcpy(m_reply, data, kReportSize);
        handleConsoleCommand(data, m_reply);
        m_reply[0] = m_replyFlags;
    }
    // Set for every report that reached here, rejected audio packets included.
    m_replyReady = true;
    return length;
}

int ConsoleEmulator::handleGetFeature(uint8_t *data, uint16_t length)
{
    if (!data || length != kReportSize) {
        journalLocked(JournalEntry::Rejected, QByteArray("feature length ") + QByteArray::number(length));
        return kErrorPipe;
    }
    std::memcpy(data, m_reply, kReportSize);
    journalLocked(JournalEntry::FeatureRead, QByteArray(reinterpret_cast<const char *>(m_reply), kReportSize));
    return length;
}

void ConsoleEmulator::handleConsoleCommand(const uint8_t *report, uint8_t *reply)
{
    // The firmware handler goes first, then settings. A command claimed by neither that is not the
    // register command gets back its echo unchanged.
    if (m_firmware.handleCommand(report, reply))
        return;
    if (m_settings.handleCommand(report, reply))
        return;
    if (report[1] != kRegisterCommand)
        return;
    const uint8_t first = report[2];
    // The count is cut so the data fit after the four header bytes, and addresses wrap as uint8_t.
    // Example: first 0xFE with count 4 touches 0xFE, 0xFF, 0x00 and 0x01.
    const int count = qMin<int>(report[3], kReportSize - 4);
    // The top bit of byte 0 marks a read: values go to reply bytes 4 onward and nothing is
    // journaled.
    if (report[0] & 0x80) {
        for (int i = 0; i < count; ++i)
            reply[4 + i] = m_registers[uint8_t(first + i)];
        return;
    }
    // A write journals one RegisterWrite entry per byte, holding the address and then the value.
    for (int i = 0; i < count; ++i) {
        const uint8_t address = uint8_t(first + i);
        m_registers[address] = report[4 + i];
        QByteArray entry;
        entry.append(char(address));
        entry.append(char(report[4 + i]));
        journalLocked(JournalEntry::RegisterWrite, entry);
    }
}

void ConsoleEmulator::handleAudioCommand(uint8_t command, const QByteArray &parameters, uint8_t *reply)
{
    m_settings.handleAudioCommand(command, parameters, reply);
}

void ConsoleEmulator::handleFramePacket(const uint8_t *data, int length)
{
    QByteArray reason;
    const qint64 now = nowNs();
    // Only a completed frame moves m_lastFrameEndNs, which starts the hold-off that
    // handleSetFeature checks.
    switch (m_frames.handlePacket(data, length, now, &reason)) {
    case ConsoleFrames::PacketResult::Complete:
        m_lastFrameEndNs = now;
        break;
    case ConsoleFrames::PacketResult::Rejected:
        journalLocked(JournalEntry::Rejected, reason);
        break;
    case ConsoleFrames::PacketResult::Partial:
        break;
    }
}

// Serves GET_DESCRIPTOR, GET_CONFIGURATION and SET_CONFIGURATION, and any other request stalls;
// the index is not examined.
int ConsoleEmulator::handleStandardRequest(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                           uint8_t *data, uint16_t length)
{
    Q_UNUSED(index);
    if (requestType == 0x80 && request == 0x06) { // GET_DESCRIPTOR
        QByteArray bytes;
        const uint8_t type = value >> 8;
        const uint8_t descriptorIndex = value & 0xff;
        if (type == 1) {
            bytes = deviceDescriptorBytes();
        } else if (type == 2 && descriptorIndex == 0) {
            bytes = configDescriptorBytes();
        } else if (type == 3) {
            if (descriptorIndex == 0) {
                bytes = QByteArray("\x04\x03\x09\x04", 4);
            } else {
                QString text;
                switch (descriptorIndex) {
                case kManufacturerIndex:
                    text = m_manufacturer;
                    break;
                case kProductIndex:
                    text = m_product;
                    break;
                case kSerialIndex:
                    text = m_serial;
                    break;
                default:
                    return kErrorPipe;
                }
                // The length counts the 2 header bytes plus 2 per UTF-16 unit, so a two-character
                // string gives 6.
                bytes.append(char(2 + 2 * text.size()));
                bytes.append(char(3));
                for (QChar c : text)
                    appendLe16(bytes, c.unicode());
            }
        } else {
            return kErrorPipe;
        }
        // The answer is cut to the host's wLength, e.g. when only a descriptor's header is asked
        // for.
        const int n = qMin<int>(length, bytes.size());
        if (data)
            std::memcpy(data, bytes.constData(), size_t(n));
        return n;
    }
    if (requestType == 0x80 && request == 0x08) { // GET_CONFIGURATION
        if (data && length >= 1)
            data[0] = uint8_t(m_activeConfiguration);
        return length >= 1 ? 1 : 0;
    }
    if (requestType == 0x00 && request == 0x09) { // SET_CONFIGURATION
        m_activeConfiguration = value;
        return 0;
    }
    return kErrorPipe;
}

QByteArray ConsoleEmulator::deviceDescriptorBytes() const
{
    QByteArray out;
    out.append(char(18));
    out.append(char(1));
    appendLe16(out, 0x0200);
    out.append(char(0));  // class per interface
    out.append(char(0));
    out.append(char(0));
    out.append(char(64)); // ep0 max packet
    appendLe16(out, m_vendorId);
    appendLe16(out, m_productId);
    appendLe16(out, 0x0100);
    out.append(char(kManufacturerIndex));
    out.append(char(kProductIndex));
    // Index 0 means the device has no serial string.
    out.append(char(m_serial.isEmpty() ? 0 : kSerialIndex));
    out.append(char(1));
    return out;
}

// The body is built first, since the total length (9 plus the body) is only known then. Example:
// the starting layout has four interfaces of 9 bytes and two endpoints of 7, so the total is 9 +
// 36 + 14 = 59.
QByteArray ConsoleEmulator::configDescriptorBytes() const
{
    QByteArray body;
    for (const InterfaceModel &model : m_interfaces) {
        body.append(char(9));
        body.append(char(4));
        body.append(char(model.number));
        body.append(char(0));
        body.append(char(model.endpoints.size()));
        body.append(char(model.interfaceClass));
        body.append(char(model.subClass));
        body.append(char(0));
        body.append(char(0));
        for (const InterfaceModel::Endpoint &ep : model.endpoints) {
            body.append(char(7));
            body.append(char(5));
            body.append(char(ep.address));
            body.append(char(ep.attributes));
            appendLe16(body, ep.maxPacketSize);
            body.append(char(ep.interval));
        }
    }
    QByteArray out;
    out.append(char(9));
    out.append(char(2));
    appendLe16(out, uint16_t(9 + body.size()));
    out.append(char(m_interfaces.size()));
    out.append(char(configurationValue()));
    out.append(char(0));
    out.append(char(0x80));
    out.append(char(250));
    return out + body;
}

// Blocks until a report is queued, the device is unplugged or the timeout passes; a timeout of 0
// waits forever unless a wait cap is set. Example: with a cap of 100, a timeout of 0 or 5000 waits
// at most 100 ms.
int ConsoleEmulator::interruptIn(uint8_t endpoint, uint8_t *data, int length, int *transferred, unsigned timeoutMs)
{
    QMutexLocker lock(&m_mutex);
    if (transferred)
        *transferred = 0;
    if (endpoint != KdSdk::UsbIds::kInterruptInEndpoint)
        return kErrorPipe;
    ++m_inputReads;
    // Injected failures are not used up while unplugged; the read then falls through to the
    // no-device answer.
    if (m_failInputReads > 0 && !m_unplugged) {
        --m_failInputReads;
        return m_failInputError;
    }
    if (m_inputWaitCapMs > 0 && (timeoutMs == 0 || timeoutMs > m_inputWaitCapMs))
        timeoutMs = m_inputWaitCapMs;
    QDeadlineTimer deadline(timeoutMs == 0 ? QDeadlineTimer::Forever : QDeadlineTimer(qint64(timeoutMs)));
    while (m_inputReports.isEmpty() && !m_unplugged) {
        // wait releases m_mutex while sleeping, so queueInputReport and setUnplugged can get in
        // and wake it; the loop waits again if a wake-up left nothing to return.
        if (!m_inputReady.wait(&m_mutex, deadline))
            break;
    }
    // Unplugging wins over a queued report.
    if (m_unplugged)
        return kErrorNoDevice;
    if (m_inputReports.isEmpty())
        return kErrorTimeout;
    const QByteArray report = m_inputReports.takeFirst();
    // A report longer than the buffer is cut to length, and the rest is lost rather than kept for
    // the next read.
    const int n = qMin(length, int(report.size()));
    if (data)
        std::memcpy(data, report.constData(), size_t(n));
    if (transferred)
        *transferred = n;
    return kOk;
}

int ConsoleEmulator::interruptOut(uint8_t endpoint, const uint8_t *data, int length, int *transferred, qint64 atNs)
{
    QMutexLocker lock(&m_mutex);
    if (transferred)
        *transferred = 0;
    if (m_unplugged)
        return kErrorNoDevice;
    if (endpoint != KdSdk::UsbIds::kInterruptOutEndpoint || !data || length < 0)
        return kErrorPipe;
    // When takeStall reports a stall, the packet is neither journaled nor given to the frame
    // decoder.
    if (m_frames.takeStall())
        return kErrorTimeout;
    // Held only for this packet and reset to -1 afterwards, so other calls read the clock again.
    m_packetAtNs = atNs;
    journalLocked(JournalEntry::FramePacket, QByteArray(reinterpret_cast<const char *>(data), length));
    handleFramePacket(data, length);
    m_packetAtNs = -1;
    if (transferred)
        *transferred = length;
    return kOk;
}

uint8_t ConsoleEmulator::reg(uint8_t address) const
{
    QMutexLocker lock(&m_mutex);
    return m_registers[address];
}

void ConsoleEmulator::setReg(uint8_t address, uint8_t value)
{
    QMutexLocker lock(&m_mutex);
    m_registers[address] = value;
}

QByteArray ConsoleEmulator::lastAudioParameters(uint8_t command) const
{
    QMutexLocker lock(&m_mutex);
    return m_audioParameters.value(command);
}

void ConsoleEmulator::queueInputReport(const QByteArray &report)
{
    QMutexLocker lock(&m_mutex);
    m_inputReports.append(report);
    // Every waiting reader wakes, but only one takes the report; the others wait again.
    m_inputReady.wakeAll();
}

bool ConsoleEmulator::hasInputReport() const
{
    QMutexLocker lock(&m_mutex);
    // Also true when unplugged, since a read then returns no-device at once.
    return !m_inputReports.isEmpty() || m_unplugged;
}

void ConsoleEmulator::failNextTransfers(int count)
{
    QMutexLocker lock(&m_mutex);
    m_failTransfers = count;
}

void ConsoleEmulator::failNextFeatureReads(int count)
{
    QMutexLocker lock(&m_mutex);
    m_failFeatureReads = count;
}

void ConsoleEmulator::setAudioProcessorStatus(uint8_t status)
{
    QMutexLocker lock(&m_mutex);
    m_audioStatus = status;
}

void ConsoleEmulator::setAudioProcessorAck(bool ack)
{
    QMutexLocker lock(&m_mutex);
    m_audioAck = ack;
}

void ConsoleEmulator::setReplyFlags(uint8_t flags)
{
    QMutexLocker lock(&m_mutex);
    m_replyFlags = flags;
}

void ConsoleEmulator::setUnplugged(bool unplugged)
{
    QMutexLocker lock(&m_mutex);
    m_unplugged = unplugged;
    // Wakes readers blocked in interruptIn so they return no-device.
    m_inputReady.wakeAll();
}

bool ConsoleEmulator::isUnplugged() const
{
    QMutexLocker lock(&m_mutex);
    return m_unplugged;
}

void ConsoleEmulator::failNextInputReads(int count, int error)
{
    QMutexLocker lock(&m_mutex);
    m_failInputReads = count;
    m_failInputError = error;
}

void ConsoleEmulator::setInputWaitCapMs(unsigned capMs)
{
    QMutexLocker lock(&m_mutex);
    m_inputWaitCapMs = capMs;
}

int ConsoleEmulator::inputReads() const
{
    QMutexLocker lock(&m_mutex);
    return m_inputReads;
}

QList<JournalEntry> ConsoleEmulator::journal() const
{
    QMutexLocker lock(&m_mutex);
    return m_journal;
}

QList<JournalEntry> ConsoleEmulator::journal(JournalEntry::Kind kind) const
{
    QMutexLocker lock(&m_mutex);
    QList<JournalEntry> out;
    for (const JournalEntry &entry : m_journal) {
        if (entry.kind == kind)
            out.append(entry);
    }
    return out;
}

void ConsoleEmulator::clearJournal()
{
    QMutexLocker lock(&m_mutex);
    m_journal.clear();
}

void ConsoleEmulator::markFrameEnd()
{
    QMutexLocker lock(&m_mutex);
    // Starts the hold-off window just as a completed frame does.
    m_lastFrameEndNs = nowNs();
}

} // namespace KdEmu
