/*
 * Registers the eight Spotify button classes with the plug-in host, each under its own category
 * and paired with a creator for that class. The registration function is handed to
 * addBuiltInPluginFamily while kSpotifyFamily is initialized, before main runs; when the host
 * actually calls it is up to that function.
 */
#include "pluginhost/KdBuiltInPluginClasses.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/Spotify/PluginSpotifyNext.h"
#include "plugins/Spotify/PluginSpotifyPlayInfo.h"
#include "plugins/Spotify/PluginSpotifyPlayPause.h"
#include "plugins/Spotify/PluginSpotifyPrevious.h"
#include "plugins/Spotify/PluginSpotifyRepeat.h"
#include "plugins/Spotify/PluginSpotifyShuffle.h"
#include "plugins/Spotify/PluginSpotifyVolDown.h"
#include "plugins/Spotify/PluginSpotifyVolUp.h"

namespace {
// Registers every Spotify button with the plug-in host.
void registerSpotifyPluginClasses(KdOrvelPluginSystem &host)
{
    host.registerPluginClass(PluginSpotifyNext::kCategory, KdOrvelPluginSystem::creatorOf<PluginSpotifyNext>());
    host.registerPluginClass(PluginSpotifyPrevious::kCategory, KdOrvelPluginSystem::creatorOf<PluginSpotifyPrevious>());
    host.registerPluginClass(PluginSpotifyVolUp::kCategory, KdOrvelPluginSystem::creatorOf<PluginSpotifyVolUp>());
    host.registerPluginClass(PluginSpotifyVolDown::kCategory, KdOrvelPluginSystem::creatorOf<PluginSpotifyVolDown>());
    host.registerPluginClass(PluginSpotifyShuffle::kCategory, KdOrvelPluginSystem::creatorOf<PluginSpotifyShuffle>());
    host.registerPluginClass(PluginSpotifyRepeat::kCategory, KdOrvelPluginSystem::creatorOf<PluginSpotifyRepeat>());
    host.registerPluginClass(PluginSpotifyPlayInfo::kCategory, KdOrvelPluginSystem::creatorOf<PluginSpotifyPlayInfo>());
    host.registerPluginClass(
        PluginSpotifyPlayPause::kCategory, KdOrvelPluginSystem::creatorOf<PluginSpotifyPlayPause>());
}

// The constant exists only for its initializer; nothing reads it, which is why it is marked
// [[maybe_unused]].
[[maybe_unused]] const bool kSpotifyFamily = addBuiltInPluginFamily(&registerSpotifyPluginClasses);
} // namespace
