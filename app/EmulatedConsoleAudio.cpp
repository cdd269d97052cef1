/*
 * Builds the in-memory audio system with one console device of six inputs and six outputs, and
 * installs it as the SDK's audio system. It then starts the emulated driver on that system and
 * publishes the driver's port and version file. The install comes before the driver starts, so a
 * failed start leaves the audio system installed. m_installed makes the destructor clear it, after
 * stopping the driver.
 */
#include "app/EmulatedConsoleAudio.h"

#include "AudioMixer.h"
#include "AudioSystem.h"
#include "FakeAudioSystem.h"
#include "FakeVirtualDriver.h"
#include "UsbIds.h"
#include "VirtualDriverControl.h"

#include <QDebug>

bool EmulatedConsoleAudio::isEmulatedConsole()
{
    // orvel-console runs its program on umockdev's test bed, which names its root here.
    return !qEnvironmentVariableIsEmpty("UMOCKDEV_DIR");
}

EmulatedConsoleAudio::EmulatedConsoleAudio() = default;

EmulatedConsoleAudio::~EmulatedConsoleAudio()
{
    if (m_driver)
        m_driver->stop();
    if (m_installed)
        KdSdk::AudioSystem::setInstance(nullptr);
}

bool EmulatedConsoleAudio::start()
{
    m_audio = std::make_unique<KdEmulator::FakeAudioSystem>();
    // Nobody reads back what the devices play here; kept, it would be the last seconds of
    // every channel of every device (about 60 MB).
    m_audio->setKeepPlayed(false);
    KdEmulator::FakeAudioSystem::DeviceSpec console;
    console.name = QStringLiteral("ORVEL");
    // The ids are written as four lowercase hex digits padded with zeros: a vendor id of 0x1a2
    // becomes "01a2".
    console.uid = QStringLiteral("usb-audio:%1:%2:EMULATED:1")
                      .arg(KdSdk::UsbIds::kVendorId, 4, 16, QLatin1Char('0'))
                      .arg(KdSdk::UsbIds::kProductId, 4, 16, QLatin1Char('0'));
    console.modelUid = QStringLiteral("ORVEL KD520:%1:%2")
                           .arg(KdSdk::UsbIds::kVendorId, 4, 16, QLatin1Char('0'))
                           .arg(KdSdk::UsbIds::kProductId, 4, 16, QLatin1Char('0'));
    console.inputChannels = 6;
    console.outputChannels = 6;
    console.channelLayouts = { 2 };
    m_audio->addDevice(console);
    KdSdk::AudioSystem::setInstance(m_audio.get());
    m_installed = true;

    m_driver = std::make_unique<KdEmulator::FakeVirtualDriver>(m_audio.get());
    // If the driver cannot start, the default port and version file stay unset, and AudioBackend
    // keeps kind None.
    if (!m_driver->start(0)) {
        qWarning() << "[EmulatedConsoleAudio] the stand-in audio driver cannot listen";
        return false;
    }
    KdSdk::VirtualDriverControl::setDefaultPort(m_driver->port());
    const QString versionFile = m_dir.filePath(QStringLiteral("version"));
    KdEmulator::FakeVirtualDriver::writeVersionFile(versionFile, driverVersion());
    KdSdk::AudioMixer::setDriverVersionFile(versionFile);
    qInfo() << "[EmulatedConsoleAudio] emulated console: stand-in audio driver on port" << m_driver->port();
    return true;
}
