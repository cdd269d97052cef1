#pragma once

#include "app/RunFolder.h"

#include <QString>

#include <memory>

class EmulatedConsoleAudio;
class PulseAudioSystem;
class PulseVirtualDriver;

// The one place that chooses what the device core's audio runs on, once per process: the
// emulated console's in-memory audio system and driver when this process runs on it, else
// the desktop's sound server with the driver's stand-in (kept alive for the process's
// lifetime), else nothing: the null backend answers "unavailable" and a console opens
// without audio routing.
class AudioBackend {
public:
    enum Kind { None, Emulated, SoundServer };

    AudioBackend();
    ~AudioBackend();
    AudioBackend(const AudioBackend &) = delete;
    AudioBackend &operator=(const AudioBackend &) = delete;

    Kind start();
    Kind kind() const { return m_kind; }
    static QString driverVersion();

private:
    Kind startSoundServer();

    Kind m_kind = None;
    std::unique_ptr<EmulatedConsoleAudio> m_emulated;
    std::unique_ptr<PulseAudioSystem> m_audio;
    std::unique_ptr<PulseVirtualDriver> m_driver;
    RunFolder m_dir;
};
