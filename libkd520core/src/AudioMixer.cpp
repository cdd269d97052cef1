#include "AudioMixer.h"

#include "AudioSystem.h"

#include <atomic>

namespace KdSdk {

namespace {
std::atomic<AudioSystem *> g_audio{nullptr};
}

AudioSystem *AudioSystem::instance()
{
    static NullAudioSystem nullSystem;
    AudioSystem *system = g_audio.load();
    return system ? system : &nullSystem;
}

void AudioSystem::setInstance(AudioSystem *system)
{
    g_audio.store(system);
}

AudioMixer::AudioMixer(QObject *parent) : QObject(parent) {}

AudioMixer::~AudioMixer()
{
    destory();
}

int AudioMixer::create(quint16 vendorId, quint16 productId, const QString &nameFilter, bool)
{
    const int rc = AudioSystem::instance()->createConsoleDevices(vendorId, productId, nameFilter);
    m_created = rc == 0;
    return rc;
}

void AudioMixer::destory()
{
    if (m_created)
        AudioSystem::instance()->removeConsoleDevices();
    m_created = false;
}

int AudioMixer::getDriverVersion(QString &version) const
{
    version = m_driverVersion;
    return 0;
}

int AudioMixer::getAudioFormats(QList<KdSdk::AudioFormat> &) const
{
    return 0;
}

int AudioMixer::getAudioFormat(KdSdk::AudioFormat &format) const
{
    format = m_wanted;
    return 0;
}

int AudioMixer::setAudioFormat(const KdSdk::AudioFormat &format)
{
    m_wanted = format;
    return 0;
}

} // namespace KdSdk
