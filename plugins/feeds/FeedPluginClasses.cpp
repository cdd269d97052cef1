#include "plugins/feeds/FeedPluginClasses.h"

#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/Twitch/PluginTwitchViewer.h"
#include "plugins/Youtube/PluginYoutubeFollower.h"

void registerFeedPluginClasses(KdOrvelPluginSystem &host)
{
    host.registerPluginClass(PluginTwitchViewer::kCategory, KdOrvelPluginSystem::creatorOf<PluginTwitchViewer>());
    host.registerPluginClass(PluginYoutubeFollower::kCategory, KdOrvelPluginSystem::creatorOf<PluginYoutubeFollower>());
}
