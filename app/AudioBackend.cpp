/*
 * Chooses the audio system and virtual driver that the SDK's AudioSystem and VirtualDriverControl
 * use, and starts them. On the emulated console, start() hands the work to EmulatedConsoleAudio.
 * Otherwise it connects to PulseAudio and starts the driver, installing both only when both
 * succeed. The destructor stops the driver before it clears the installed instance.
 */
#include "app/AudioBackend.h"

#include "AudioMixer.h"
#include "AudioSystem.h"
#include "VirtualDriverControl.h"
#include "app/EmulatedConsoleAudio.h"
#include "platform/PulseAudioSystem.h"
#include "platform/PulseVirtualDriver.h"

#include <QDebug>
#include <QFile>

AudioBackend::AudioBackend() = default;

AudioBackend::~AudioBackend()
{
    // The driver first: its devices stay in the server, as a driver's do.
    if (m_driver)
        m_driver->stop();
    if (m_audio)
        KdSdk::AudioSystem::setInstance(nullptr);
}

QString AudioBackend::driverVersion()
{
    return EmulatedConsoleAudio::driverVersion();
}

// A call after a successful start returns the kind already chosen; after a failed one, the kind is
// still None, so the next call tries again.
AudioBackend::Kind AudioBackend::start()
{
    if (m_kind != None)
        return m_kind;
    if (EmulatedConsoleAudio::isEmulatedConsole()) {
        m_emulated = std::make_unique<EmulatedConsoleAudio>();
        if (m_emulated->start())
            m_kind = Emulated;
        return m_kind;
    }
    return startSoundServer();
}

// Nothing is installed until both the connection and the driver succeed: on either failure the
// locals are destroyed, and the SDK's instance and default port stay as they were.
AudioBackend::Kind AudioBackend::startSoundServer()
{
    auto audio = std::make_unique<PulseAudioSystem>();
    if (!audio->connect()) {
        qInfo() << "[AudioBackend] no sound server answers: the console opens without audio routing";
        return None;
    }
    auto driver = std::make_unique<PulseVirtualDriver>();
    if (!driver->start(0)) {
        qWarning() << "[AudioBackend] the virtual audio driver cannot listen: no audio routing";
        return None;
    }
    m_audio = std::move(audio);
    m_driver = std::move(driver);
    KdSdk::AudioSystem::setInstance(m_audio.get());
    KdSdk::VirtualDriverControl::setDefaultPort(m_driver->port());
    QFile version(m_dir.filePath(QStringLiteral("version")));
    // The version file is written only when the run folder is valid and the file opens; otherwise
    // the mixer gets no version file, while the kind still becomes SoundServer.
    if (m_dir.isValid() && version.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        version.write(driverVersion().toUtf8() + '\n');
        version.close();
        KdSdk::AudioMixer::setDriverVersionFile(version.fileName());
    }
    m_kind = SoundServer;
    qInfo() << "[AudioBackend] sound server: virtual audio driver on port" << m_driver->port();
    return m_kind;
}
