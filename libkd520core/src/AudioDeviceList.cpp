/*
 * Builds the list for one direction by keeping each system device that reports at least one stream
 * in that direction's scope; if the device query fails, the list is empty.
 */
#include "AudioDeviceList.h"

namespace KdSdk {

QList<AudioDevice> AudioDeviceList::getDeviceList(AudioDevice::DEVICE_TYPE type)
{
    QList<AudioDevice> devices;
    AudioSystem *system = AudioSystem::instance();
    QVector<AudioObjectID> ids;
    if (system->deviceList(ids) != 0)
        return devices;
    const AudioScope scope = type == AudioDevice::INPUT ? kScopeInput : kScopeOutput;
    for (AudioObjectID id : qAsConst(ids)) {
        QVector<AudioObjectID> streams;
        if (system->streamList(id, scope, streams) == 0 && !streams.isEmpty())
            devices.append(AudioDevice(type, id));
    }
    return devices;
}

} // namespace KdSdk
