/*
 * Registers the three Twitch plug-in classes with the host, each under its category string, so the
 * host can create one on demand through creatorOf.
 */
#include "pluginhost/KdBuiltInPluginClasses.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/Twitch/PluginTwitchChatBox.h"
#include "plugins/Twitch/PluginTwitchFollower.h"
#include "plugins/Twitch/PluginTwitchViewer.h"

namespace {
// Registers the Twitch buttons with the plug-in host.
void registerTwitchPluginClasses(KdOrvelPluginSystem &host)
{
    host.registerPluginClass(PluginTwitchChatBox::kCategory, KdOrvelPluginSystem::creatorOf<PluginTwitchChatBox>());
    host.registerPluginClass(PluginTwitchViewer::kCategory, KdOrvelPluginSystem::creatorOf<PluginTwitchViewer>());
    host.registerPluginClass(PluginTwitchFollower::kCategory, KdOrvelPluginSystem::creatorOf<PluginTwitchFollower>());
}

// The registration function is handed over while this translation unit's statics are initialised;
// the bool only gives that call somewhere to run at namespace scope.
[[maybe_unused]] const bool kTwitchFamily = addBuiltInPluginFamily(&registerTwitchPluginClasses);
} // namespace
