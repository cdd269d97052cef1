/*
 * Registers the console-mixer buttons, the sound-board buttons and the mixer dashboard with the
 * plug-in host, each as its category string paired with a creator for its class. The registering
 * function is passed to addBuiltInPluginFamily in the initializer of a namespace-scope constant,
 * so the hand-over happens during program start-up without any explicit call from elsewhere.
 */
#include "pluginhost/KdBuiltInPluginClasses.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/QrvMixer/MixerButtonResources.h"
#include "plugins/QrvMixer/MixerDashboard/PluginMixerDashboard.h"
#include "plugins/QrvMixer/PluginMixSwitch.h"
#include "plugins/QrvMixer/PluginMixerEqualizer.h"
#include "plugins/QrvMixer/PluginMixerMute.h"
#include "plugins/QrvMixer/PluginMonitor.h"
#include "plugins/QrvMixer/PluginSoundBoardPlayer.h"
#include "plugins/QrvMixer/PluginSoundBoardStop.h"
#include "plugins/QrvMixer/PluginSwitchHotkeyProfile.h"
#include "plugins/QrvMixer/PluginSwitchMixerProfile.h"

namespace {
// Registers the console-mixer and sound-board buttons and the mixer dashboard with the host.
void registerMixerPluginClasses(KdOrvelPluginSystem &host)
{
    // The drawer shows the buttons' pictures before any button exists.
    initMixerButtonResources();
    // creatorOf<T>() gives the host a factory for T, filed under T's kCategory string.
    host.registerPluginClass(PluginMixerMute::kCategory, KdOrvelPluginSystem::creatorOf<PluginMixerMute>());
    host.registerPluginClass(PluginMixerEqualizer::kCategory, KdOrvelPluginSystem::creatorOf<PluginMixerEqualizer>());
    host.registerPluginClass(
        PluginSwitchHotkeyProfile::kCategory, KdOrvelPluginSystem::creatorOf<PluginSwitchHotkeyProfile>());
    host.registerPluginClass(
        PluginSwitchMixerProfile::kCategory, KdOrvelPluginSystem::creatorOf<PluginSwitchMixerProfile>());
    host.registerPluginClass(PluginMonitor::kCategory, KdOrvelPluginSystem::creatorOf<PluginMonitor>());
    host.registerPluginClass(PluginMixSwitch::kCategory, KdOrvelPluginSystem::creatorOf<PluginMixSwitch>());
    host.registerPluginClass(
        PluginSoundBoardPlayer::kCategory, KdOrvelPluginSystem::creatorOf<PluginSoundBoardPlayer>());
    host.registerPluginClass(PluginSoundBoardStop::kCategory, KdOrvelPluginSystem::creatorOf<PluginSoundBoardStop>());
    // Filed by the host among its dashboard creators.
    host.registerPluginClass(PluginMixerDashboard::kCategory, KdOrvelPluginSystem::creatorOf<PluginMixerDashboard>());
}

// The bool is never read; only the side effect of its initializer, handing the family to the host,
// matters.
[[maybe_unused]] const bool kMixerFamily = addBuiltInPluginFamily(&registerMixerPluginClasses);
} // namespace
