#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMutex>

#include <array>
#include <cstdint>

namespace KdEmu {

// The console's settings that live outside its register file: back-light, power
// saving, the level-report switch, the two configuration blocks (serial numbers,
// project version, power-saving configuration) and the firmware versions.
// ConsoleEmulator hands it every command its register file does not take.
class ConsoleSettings {
public:
    static constexpr int kReportSize = 64;
    static constexpr uint8_t kMainBlock = 0xA0;
    static constexpr uint8_t kAudioBlock = 0xA1;
    static constexpr int kVersionBytes = 18; // component 12, main 4, extra 1, touch 1

    ConsoleSettings();

    // A console-controller report (byte 1 = command); returns false for commands it
    // does not own. `reply` already holds a copy of the report.
    bool handleCommand(const uint8_t *report, uint8_t *reply);
    // An accepted audio-processor command; returns false for commands it does not own.
    bool handleAudioCommand(uint8_t command, const QByteArray &parameters, uint8_t *reply);

    uint8_t backLight() const;
    void setBackLight(uint8_t level);
    bool levelReportsEnabled() const;
    bool powerSavingActive() const;
    int openingScreensShown() const;
    // Bytes `offset`.. of a configuration block as the console stores them.
    QByteArray configField(uint8_t block, int offset, int length) const;
    void setConfigField(uint8_t block, int offset, const QByteArray &bytes);
    void setVersionBytes(const QByteArray &bytes); // reply bytes 2..19 of the version read
    QByteArray versionBytes() const;
    void setDspVersion(uint16_t version);

private:
    std::array<uint8_t, kReportSize> *blockLocked(uint8_t block);

    mutable QMutex m_mutex;
    uint8_t m_backLight = 80;
    bool m_levelReports = false;
    bool m_powerSaving = false;
    int m_openingScreens = 0;
    std::array<uint8_t, kReportSize> m_mainBlock {};
    std::array<uint8_t, kReportSize> m_audioBlock {};
    QByteArray m_versionBytes;
    uint16_t m_dspVersion = 0x0107;
};

} // namespace KdEmu
