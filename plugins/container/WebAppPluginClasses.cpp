#include "device/KdStrings.h"
#include "pluginhost/KdBuiltInPluginClasses.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/container/PluginContainer.h"

namespace {
// The web apps: one container class for the five categories the web plug-ins answer to.
void registerWebAppPluginClasses(KdOrvelPluginSystem &host)
{
    for (const QLatin1String &webApp : { KdPluginCategory::kSlobsWebappRecord, KdPluginCategory::kSlobsWebappStream,
             KdPluginCategory::kSlobsWebappScene, KdPluginCategory::kSlobsWebappMute,
             KdPluginCategory::kSlobsWebappSource })
        host.registerPluginClass(webApp, KdOrvelPluginSystem::creatorOf<PluginContainer>());
}

[[maybe_unused]] const bool kWebAppFamily = addBuiltInPluginFamily(&registerWebAppPluginClasses);
} // namespace
