/*
 * Registers the five OBS Studio button classes with the plug-in host, each under its own kCategory
 * with a creator from creatorOf; kObsFamily's initializer hands registerObsPluginClasses to
 * addBuiltInPluginFamily during static initialisation.
 */
#include "pluginhost/KdBuiltInPluginClasses.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/OBS/PluginOBSMixerAudio.h"
#include "plugins/OBS/PluginOBSRecord.h"
#include "plugins/OBS/PluginOBSScenes.h"
#include "plugins/OBS/PluginOBSSource.h"
#include "plugins/OBS/PluginOBSStream.h"

namespace {
// Registers the OBS Studio buttons with the plug-in host.
void registerObsPluginClasses(KdOrvelPluginSystem &host)
{
    host.registerPluginClass(PluginOBSScenes::kCategory, KdOrvelPluginSystem::creatorOf<PluginOBSScenes>());
    host.registerPluginClass(PluginOBSRecord::kCategory, KdOrvelPluginSystem::creatorOf<PluginOBSRecord>());
    host.registerPluginClass(PluginOBSStream::kCategory, KdOrvelPluginSystem::creatorOf<PluginOBSStream>());
    host.registerPluginClass(PluginOBSSource::kCategory, KdOrvelPluginSystem::creatorOf<PluginOBSSource>());
    host.registerPluginClass(PluginOBSMixerAudio::kCategory, KdOrvelPluginSystem::creatorOf<PluginOBSMixerAudio>());
}

// The bool exists only so the call runs while this file is initialised; [[maybe_unused]] keeps the
// unread value from drawing a warning.
[[maybe_unused]] const bool kObsFamily = addBuiltInPluginFamily(&registerObsPluginClasses);
} // namespace
