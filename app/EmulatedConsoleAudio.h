#pragma once

#include "app/RunFolder.h"

#include <memory>

namespace KdEmulator {
class FakeAudioSystem;
class FakeVirtualDriver;
} // namespace KdEmulator

// The audio side of a run against the emulated console (orvel-console): an in-memory audio
// system holding the console's audio interface, and the stand-in virtual audio driver on a
// loopback port of its own, with its version file. Installed for the process's lifetime.
class EmulatedConsoleAudio {
public:
    // Whether this process runs on the emulated console's fake USB bus.
    static bool isEmulatedConsole();

    EmulatedConsoleAudio();
    ~EmulatedConsoleAudio();
    EmulatedConsoleAudio(const EmulatedConsoleAudio &) = delete;
    EmulatedConsoleAudio &operator=(const EmulatedConsoleAudio &) = delete;

    // Installs the audio system and starts the driver; false when the driver cannot listen.
    bool start();
    static QString driverVersion() { return QStringLiteral("1.0.5"); }

private:
    std::unique_ptr<KdEmulator::FakeAudioSystem> m_audio;
    std::unique_ptr<KdEmulator::FakeVirtualDriver> m_driver;
    RunFolder m_dir;
    bool m_installed = false;
};
