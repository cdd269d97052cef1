/*
 * Storage for the firmware-upgrade flag, which starts false so device operations run normally.
 */
#include "device/IsFwUpdating.h"

std::atomic<bool> isFwUpdating { false };
