#include "plugins/feeds/FeedPluginClasses.h"

#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/Twitch/PluginTwitchFollower.h"
#include "plugins/Twitch/PluginTwitchViewer.h"
#include "plugins/Youtube/PluginYoutubeFollower.h"
#include "plugins/Youtube/PluginYoutubeSubscribe.h"

void registerFeedPluginClasses(KdOrvelPluginSystem &host)
{
    host.registerPluginClass(PluginTwitchViewer::kCategory, KdOrvelPluginSystem::creatorOf<PluginTwitchViewer>());
    host.registerPluginClass(PluginYoutubeFollower::kCategory, KdOrvelPluginSystem::creatorOf<PluginYoutubeFollower>());
    host.registerPluginClass(PluginYoutubeSubscribe::kCategory, KdOrvelPluginSystem::creatorOf<PluginYoutubeSubscribe>());
    host.registerPluginClass(PluginTwitchFollower::kCategory, KdOrvelPluginSystem::creatorOf<PluginTwitchFollower>());
}
