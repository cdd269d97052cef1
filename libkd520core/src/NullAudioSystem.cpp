/*
 * Keeps the process-wide AudioSystem pointer and falls back to a static NullAudioSystem while none
 * is installed.
 */
#include "NullAudioSystem.h"

#include <atomic>

namespace KdSdk {

namespace {
std::atomic<AudioSystem *> g_audio { nullptr };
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

int NullAudioSystem::deviceList(QVector<AudioObjectID> &devices)
{
    devices.clear();
    return 0;
}

// Unlike deviceList, this fails: streams of any device are unknown, so no empty answer is given as
// success.
int NullAudioSystem::streamList(AudioObjectID, AudioScope, QVector<AudioObjectID> &streams)
{
    streams.clear();
    return -1;
}

} // namespace KdSdk
