/*
 * Registers the three YouTube button classes (chat box, follower and subscribe) with the plug-in
 * host, each under its class's kCategory.
 */
#include "pluginhost/KdBuiltInPluginClasses.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/Youtube/PluginYoutubeChatBox.h"
#include "plugins/Youtube/PluginYoutubeFollower.h"
#include "plugins/Youtube/PluginYoutubeSubscribe.h"

namespace {
// Registers the YouTube buttons with the plug-in host.
void registerYoutubePluginClasses(KdOrvelPluginSystem &host)
{
    host.registerPluginClass(PluginYoutubeChatBox::kCategory, KdOrvelPluginSystem::creatorOf<PluginYoutubeChatBox>());
    host.registerPluginClass(PluginYoutubeFollower::kCategory, KdOrvelPluginSystem::creatorOf<PluginYoutubeFollower>());
    host.registerPluginClass(
        PluginYoutubeSubscribe::kCategory, KdOrvelPluginSystem::creatorOf<PluginYoutubeSubscribe>());
}

// Initialising this namespace-scope constant hands the register function to addBuiltInPluginFamily
// when the unit's statics are set up; only the initialiser matters.
[[maybe_unused]] const bool kYoutubeFamily = addBuiltInPluginFamily(&registerYoutubePluginClasses);
} // namespace
