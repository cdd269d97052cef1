#include "pluginhost/KdBuiltInPluginClasses.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/Twitch/PluginTwitchFollower.h"
#include "plugins/Twitch/PluginTwitchViewer.h"
#include "plugins/Youtube/PluginYoutubeFollower.h"
#include "plugins/Youtube/PluginYoutubeSubscribe.h"
#include "plugins/feeds/ChatboxSessionManager.h"
#include "plugins/feeds/PluginTwitchChatBox.h"
#include "plugins/feeds/PluginYoutubeChatBox.h"

namespace {
// Registers the YouTube and Twitch buttons with the plug-in host.
void registerFeedPluginClasses(KdOrvelPluginSystem &host)
{
    host.registerPluginClass(PluginYoutubeChatBox::kCategory, KdOrvelPluginSystem::creatorOf<PluginYoutubeChatBox>());
    host.registerPluginClass(PluginTwitchChatBox::kCategory, KdOrvelPluginSystem::creatorOf<PluginTwitchChatBox>());
    host.registerPluginClass(PluginTwitchViewer::kCategory, KdOrvelPluginSystem::creatorOf<PluginTwitchViewer>());
    host.registerPluginClass(PluginYoutubeFollower::kCategory, KdOrvelPluginSystem::creatorOf<PluginYoutubeFollower>());
    host.registerPluginClass(PluginYoutubeSubscribe::kCategory, KdOrvelPluginSystem::creatorOf<PluginYoutubeSubscribe>());
    host.registerPluginClass(PluginTwitchFollower::kCategory, KdOrvelPluginSystem::creatorOf<PluginTwitchFollower>());
}

// The chat-box session server must exist before any streaming-platform plug-in is made. One
// server per process: a second host (tests make several) uses the first one's.
std::unique_ptr<QObject> makeChatboxSessionServer()
{
    if (ChatboxSessionManager::getInstance())
        return nullptr;
    return std::make_unique<ChatboxSessionManager>(ChatboxSessionManager::defaultPort());
}

[[maybe_unused]] const bool kFeedServices = addPluginFamilyService(&makeChatboxSessionServer);
[[maybe_unused]] const bool kFeedFamily = addBuiltInPluginFamily(&registerFeedPluginClasses);
} // namespace
