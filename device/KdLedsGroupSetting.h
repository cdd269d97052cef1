#pragma once

#include "device/LedSetting.h"

// The light setting of one section as the light interface takes it.
class KdLedsGroupSetting : public LedSetting {
public:
    explicit KdLedsGroupSetting(LED_SECTION section);
    KdLedsGroupSetting(const LedSetting &setting);
};
