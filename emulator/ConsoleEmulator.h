#pragma once

#include "ConsoleFirmware.h"
#include "ConsoleFrames.h"
#include "ConsoleSettings.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QWaitCondition>

#include <array>
#include <cstdint>

namespace KdEmu {

// One interface of the emulated console's configuration.
struct InterfaceModel {
    uint8_t number = 0;
    uint8_t interfaceClass = 0;
    uint8_t subClass = 0;
    struct Endpoint {
        uint8_t address;
        uint8_t attributes; // 3 = interrupt
        uint16_t maxPacketSize;
        uint8_t interval;
    };
    QList<Endpoint> endpoints;
};

struct JournalEntry {
    enum Kind {
        Command,         // a console-controller feature report (byte 1 = command code)
        AudioCommand,    // an audio-processor feature report (byte 3 = command code)
        RegisterWrite,   // one register changed by command 0x10: data = {register, value}
        FeatureRead,     // a GET_REPORT answered
        FramePacket,     // an interrupt OUT packet
        TimingViolation, // a command arrived within the hold-off after a frame
        Rejected,        // a malformed report or request
    };
    Kind kind;
    qint64 timeNs;
    QByteArray data;
};

// The console's side of the USB protocol, independent of how the bytes travel
// (the in-process backend calls it directly; the umockdev path feeds it ioctls).
class ConsoleEmulator {
public:
    // Libusb-style results so both transports can pass them straight through.
    static constexpr int kOk = 0;
    static constexpr int kErrorIo = -1;
    static constexpr int kErrorPipe = -9;
    static constexpr int kErrorTimeout = -7;
    static constexpr int kErrorNoDevice = -4;

    static constexpr int kReportSize = 64;
    static constexpr int kInputReportSize = 42;
    static constexpr qint64 kHoldOffNs = 100LL * 1000000;

    ConsoleEmulator();
    virtual ~ConsoleEmulator();

    // identity
    // Read under the lock: tests change the identity while the host's threads enumerate.
    uint16_t vendorId() const;
    uint16_t productId() const;
    void setIds(uint16_t vendorId, uint16_t productId);
    QString manufacturer() const;
    QString product() const;
    QString serial() const;
    void setStrings(const QString &manufacturer, const QString &product, const QString &serial);
    // String descriptor index -> text; index 0 is the language table. Empty for an unknown index.
    QString stringDescriptor(uint8_t index) const;
    static constexpr uint8_t kManufacturerIndex = 1;
    static constexpr uint8_t kProductIndex = 2;
    static constexpr uint8_t kSerialIndex = 3;

    // configuration model: by default three audio interfaces come before the HID
    // interface, as on the console, so the HID interface number is 3.
    QList<InterfaceModel> interfaces() const;
    void setInterfaces(const QList<InterfaceModel> &interfaces);
    uint8_t hidInterface() const;
    uint8_t configurationValue() const { return 1; }
    int activeConfiguration() const;
    int setConfiguration(int value);
    // Linux binds its HID driver to the HID interface: claiming needs it detached
    // first, and no configuration change is possible while a driver is bound.
    int claimInterface(int number, bool autoDetach);
    void setKernelDriverBound(int number, bool bound);
    bool isKernelDriverBound(int number) const;
    int releaseInterface(int number);
    bool isClaimed(int number) const;
    int setConfigurationCalls() const;

    // Control transfer with a real setup packet. Returns the number of bytes
    // transferred or a negative libusb-style error.
    virtual int controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t *data,
                                uint16_t length);

    // Interrupt transfers. IN blocks up to timeoutMs for a queued input report.
    int interruptIn(uint8_t endpoint, uint8_t *data, int length, int *transferred, unsigned timeoutMs);
    // `atNs` >= 0: the time the packet crossed the bus (on the library's clock), for the
    // journal and the frame end; else now.
    int interruptOut(uint8_t endpoint, const uint8_t *data, int length, int *transferred, qint64 atNs = -1);

    // console state
    uint8_t reg(uint8_t address) const;
    void setReg(uint8_t address, uint8_t value);
    QByteArray lastAudioParameters(uint8_t command) const; // data bytes of the last accepted command
    void queueInputReport(const QByteArray &report);
    bool hasInputReport() const; // an interrupt IN read would return at once

    // injected behaviour
    void failNextTransfers(int count);          // control transfers answer an I/O error
    void failNextFeatureReads(int count);       // only GET_REPORT answers an I/O error
    void setAudioProcessorStatus(uint8_t status); // status byte of the next audio replies
    void setAudioProcessorAck(bool ack);        // false: the reply lacks 0x8F
    void setReplyFlags(uint8_t flags);          // byte 0 of console-controller replies
    void setUnplugged(bool unplugged);
    bool isUnplugged() const;
    // input reports: the next count interrupt IN reads answer error; reads wait at
    // most capMs for a report (tests keep shutdown of a reading thread quick)
    void failNextInputReads(int count, int error);
    void setInputWaitCapMs(unsigned capMs);
    int inputReads() const;

    // journal
    QList<JournalEntry> journal() const;
    QList<JournalEntry> journal(JournalEntry::Kind kind) const;
    void clearJournal();
    // Frame end for the hold-off check; the frame path calls it after its last packet.
    void markFrameEnd();
    // Screen frames reassembled from interrupt OUT packets, with injected stalls.
    ConsoleFrames &frames() { return m_frames; }
    // Back-light, power, level-report switch, configuration blocks and versions.
    ConsoleSettings &settings() { return m_settings; }
    // In-system programming of the controllers and the touch-panel pass-through.
    ConsoleFirmware &firmware() { return m_firmware; }

protected:
    // Hooks for later protocol areas; called with the lock held.
    virtual void handleConsoleCommand(const uint8_t *report, uint8_t *reply);
    virtual void handleAudioCommand(uint8_t command, const QByteArray &parameters, uint8_t *reply);
    virtual void handleFramePacket(const uint8_t *data, int length);
    void journalLocked(JournalEntry::Kind kind, const QByteArray &data);
    qint64 nowNs() const;

    mutable QMutex m_mutex;
    std::array<uint8_t, 256> m_registers{};
    QMap<uint8_t, QByteArray> m_audioParameters;

private:
    int handleSetFeature(const uint8_t *data, uint16_t length);
    int handleGetFeature(uint8_t *data, uint16_t length);
    int handleStandardRequest(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t *data,
                              uint16_t length);
    QByteArray configDescriptorBytes() const;
    QByteArray deviceDescriptorBytes() const;

    uint16_t m_vendorId;
    uint16_t m_productId;
    QString m_manufacturer;
    QString m_product;
    QString m_serial;
    QList<InterfaceModel> m_interfaces; // written under m_mutex and m_interfacesMutex
    mutable QMutex m_interfacesMutex;
    int m_activeConfiguration = 1;
    int m_setConfigurationCalls = 0;
    QList<int> m_claimed;
    QList<int> m_kernelBound;

    uint8_t m_reply[kReportSize] = {};
    bool m_replyReady = false;
    int m_failTransfers = 0;
    int m_failFeatureReads = 0;
    uint8_t m_audioStatus = 0;
    bool m_audioAck = true;
    uint8_t m_replyFlags = 0;
    bool m_unplugged = false;
    qint64 m_lastFrameEndNs = -1;
    qint64 m_packetAtNs = -1; // set while an OUT packet with a bus time is handled

    QList<QByteArray> m_inputReports;
    int m_failInputReads = 0;
    int m_failInputError = kErrorIo;
    unsigned m_inputWaitCapMs = 0; // 0: as asked
    int m_inputReads = 0;
    QWaitCondition m_inputReady;
    QList<JournalEntry> m_journal;
    ConsoleFrames m_frames;
    ConsoleSettings m_settings;
    ConsoleFirmware m_firmware{m_settings};
};

} // namespace KdEmu
