#pragma once

#include "AudioDevice.h"

#include <QtCore/QList>

namespace KdSdk {

// The devices of one direction: every device with a stream in that scope.
class AudioDeviceList {
public:
    static QList<AudioDevice> getDeviceList(AudioDevice::DEVICE_TYPE type);
};

} // namespace KdSdk
