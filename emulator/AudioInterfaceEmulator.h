#pragma once

#include "ConsoleEmulator.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>

namespace KdEmu {

class EmulatedBus;

// The console's audio interface as a USB device of its own. At run time it shows
// audio interfaces plus a DFU run-time interface; a reset-into-DFU request makes it
// leave the bus and come back under the update-mode product id with one DFU
// interface, where it takes DFU 1.1 downloads. The end of a download (an empty
// block, then a status read) installs the image and it comes back at run time.
// Re-enumeration goes through the bus it is attached to.
class AudioInterfaceEmulator : public ConsoleEmulator {
public:
    enum class Personality { Runtime, Dfu };
    struct Request {
        uint8_t requestType;
        uint8_t request;
        uint16_t value;
        uint16_t index;
        uint16_t length;
        QByteArray data; // what the host sent
        qint64 timeNs;
    };
    static constexpr uint8_t kDfuInterfaceClass = 0xFE;
    static constexpr uint8_t kDfuInterfaceSubClass = 0x01;

    AudioInterfaceEmulator();

    // The bus to re-enumerate on; not owned. Without one, resets change nothing.
    void attachBus(EmulatedBus *bus);
    Personality personality() const;
    // Sets the personality while unplugged (ids and interfaces follow).
    void setPersonality(Personality personality);
    // The installed firmware and its version stamp (first four bytes).
    QByteArray firmware() const;
    QByteArray firmwareVersion() const;
    void setFirmwareVersion(const QByteArray &version);
    QList<Request> requests() const;
    QList<Request> requests(uint8_t request) const;
    void clearRequests();
    int reenumerations() const;
    // Status reads that came before the poll time-out of a busy answer had passed.
    int earlyStatusPolls() const;

    // injected behaviour
    void setIgnoredResets(int count); // reset-into-DFU requests that do nothing
    void failDownloadAtBlock(int block); // that download stalls
    void setBadStatusAtBlock(int block, uint8_t status); // status read after that block reports an error
    void setUpdateModeWithoutDfuInterface(bool broken); // update mode shows no DFU interface
    void setBusyPolls(int polls, uint32_t pollTimeoutMs); // busy answers after each block

    int controlTransfer(
        uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t *data, uint16_t length) override;

private:
    enum class Next { Stay, ToDfu, ToRuntime };
    int runtimeRequestLocked(uint8_t request, Next &next);
    int dfuRequestLocked(
        uint8_t requestType, uint8_t request, uint16_t value, uint8_t *data, uint16_t length, Next &next);
    void applyPersonality(Personality personality);
    void reenumerate(Personality personality);

    EmulatedBus *m_bus = nullptr;
    Personality m_personality = Personality::Runtime;
    QByteArray m_firmware;
    QByteArray m_version;
    QList<Request> m_requests;
    int m_reenumerations = 0;
    int m_earlyPolls = 0;

    // DFU state machine
    uint8_t m_state = 2; // dfuIDLE
    uint8_t m_status = 0;
    int m_expectedBlock = 0;
    QByteArray m_download;
    int m_busyLeft = 0;
    qint64 m_busyUntilNs = -1;

    int m_ignoredResets = 0;
    int m_failBlock = -1;
    int m_badStatusBlock = -1;
    uint8_t m_badStatus = 0;
    int m_busyPolls = 0;
    bool m_updateModeBroken = false;
    uint32_t m_pollTimeoutMs = 0;
};

} // namespace KdEmu
