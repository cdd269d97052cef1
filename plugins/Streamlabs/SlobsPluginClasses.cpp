/*
 * Registers the five Streamlabs OBS button classes with a plugin host, each under its own category
 * identifier with a creator from creatorOf. The registering function is handed to
 * addBuiltInPluginFamily while this file's statics are initialized.
 */
#include "pluginhost/KdBuiltInPluginClasses.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/Streamlabs/PluginSLOBSMixerAudio.h"
#include "plugins/Streamlabs/PluginSLOBSRecord.h"
#include "plugins/Streamlabs/PluginSLOBSScene.h"
#include "plugins/Streamlabs/PluginSLOBSSource.h"
#include "plugins/Streamlabs/PluginSLOBSStream.h"

namespace {
// The five Streamlabs OBS buttons, by their category identifiers.
void registerSlobsPluginClasses(KdOrvelPluginSystem &host)
{
    host.registerPluginClass(PluginSLOBSScene::kCategory, KdOrvelPluginSystem::creatorOf<PluginSLOBSScene>());
    host.registerPluginClass(PluginSLOBSRecord::kCategory, KdOrvelPluginSystem::creatorOf<PluginSLOBSRecord>());
    host.registerPluginClass(PluginSLOBSStream::kCategory, KdOrvelPluginSystem::creatorOf<PluginSLOBSStream>());
    host.registerPluginClass(PluginSLOBSSource::kCategory, KdOrvelPluginSystem::creatorOf<PluginSLOBSSource>());
    host.registerPluginClass(
        PluginSLOBSMixerAudio::kCategory, KdOrvelPluginSystem::creatorOf<PluginSLOBSMixerAudio>());
}

// The constant only forces that hand-over at static initialization; its value is never read.
[[maybe_unused]] const bool kSlobsFamily = addBuiltInPluginFamily(&registerSlobsPluginClasses);
} // namespace
