#include "pluginhost/KdBuiltInPluginClasses.h"

#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/QrvMixer/PluginMixerEqualizer.h"
#include "plugins/QrvMixer/PluginMixerMute.h"

void registerBuiltInPluginClasses(KdOrvelPluginSystem &host)
{
    // One line per button family, for example
    //   host.registerPluginClass(KdPluginCategory::kSystemHotkey,
    //       KdOrvelPluginSystem::creatorOf<PluginInputHotkey>());
    host.registerPluginClass(PluginMixerMute::kCategory, KdOrvelPluginSystem::creatorOf<PluginMixerMute>());
    host.registerPluginClass(PluginMixerEqualizer::kCategory, KdOrvelPluginSystem::creatorOf<PluginMixerEqualizer>());
}
