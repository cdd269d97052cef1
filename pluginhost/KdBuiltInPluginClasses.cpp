#include "pluginhost/KdBuiltInPluginClasses.h"

#include "pluginhost/KdOrvelPluginSystem.h"

void registerBuiltInPluginClasses(KdOrvelPluginSystem &host)
{
    // One line per button family, for example
    //   host.registerPluginClass(KdPluginCategory::kSystemHotkey,
    //       KdOrvelPluginSystem::creatorOf<PluginInputHotkey>());
    Q_UNUSED(host)
}
