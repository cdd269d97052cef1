/*
 * Registers the five recorder button classes, record, stream, screenshot, scenes and source, each
 * under its category with a creator for its type. The function is handed to addBuiltInPluginFamily
 * while this file's constant is initialised, so no other code has to call it by name.
 */
#include "pluginhost/KdBuiltInPluginClasses.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/Vidorra/PluginVidorraRecord.h"
#include "plugins/Vidorra/PluginVidorraScenes.h"
#include "plugins/Vidorra/PluginVidorraScreenshot.h"
#include "plugins/Vidorra/PluginVidorraSource.h"
#include "plugins/Vidorra/PluginVidorraStream.h"

namespace {
// Registers the recorder buttons with the plug-in host.
void registerVidorraPluginClasses(KdOrvelPluginSystem &host)
{
    host.registerPluginClass(PluginVidorraRecord::kCategory, KdOrvelPluginSystem::creatorOf<PluginVidorraRecord>());
    host.registerPluginClass(PluginVidorraStream::kCategory, KdOrvelPluginSystem::creatorOf<PluginVidorraStream>());
    host.registerPluginClass(
        PluginVidorraScreenshot::kCategory, KdOrvelPluginSystem::creatorOf<PluginVidorraScreenshot>());
    host.registerPluginClass(PluginVidorraScenes::kCategory, KdOrvelPluginSystem::creatorOf<PluginVidorraScenes>());
    host.registerPluginClass(PluginVidorraSource::kCategory, KdOrvelPluginSystem::creatorOf<PluginVidorraSource>());
}

[[maybe_unused]] const bool kVidorraFamily = addBuiltInPluginFamily(&registerVidorraPluginClasses);
} // namespace
