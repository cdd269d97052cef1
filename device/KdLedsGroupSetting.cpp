/*
 * Forwards both constructors to LedSetting and adds no state; the copying one is implicit, so a
 * LedSetting converts without a cast.
 */
#include "device/KdLedsGroupSetting.h"

KdLedsGroupSetting::KdLedsGroupSetting(LED_SECTION section)
    : LedSetting(section)
{
}

KdLedsGroupSetting::KdLedsGroupSetting(const LedSetting &setting)
    : LedSetting(setting)
{
}
