/*
 * Registers the six system action button classes with the plug-in host, each under its own
 * kCategory with a creator made by creatorOf. The registering function is handed to
 * addBuiltInPluginFamily from a namespace-scope initialiser, so the handover happens at program
 * start-up without any caller.
 */
#include "pluginhost/KdBuiltInPluginClasses.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "plugins/System/PluginCreateGroup.h"
#include "plugins/System/PluginInputHotkey.h"
#include "plugins/System/PluginInputText.h"
#include "plugins/System/PluginOpenFile.h"
#include "plugins/System/PluginOpenUrl.h"
#include "plugins/System/PluginSystemMultimedia.h"

namespace {
// Registers the system action buttons with the plug-in host.
void registerSystemPluginClasses(KdOrvelPluginSystem &host)
{
    host.registerPluginClass(PluginInputHotkey::kCategory, KdOrvelPluginSystem::creatorOf<PluginInputHotkey>());
    host.registerPluginClass(PluginInputText::kCategory, KdOrvelPluginSystem::creatorOf<PluginInputText>());
    host.registerPluginClass(
        PluginSystemMultimedia::kCategory, KdOrvelPluginSystem::creatorOf<PluginSystemMultimedia>());
    host.registerPluginClass(PluginOpenFile::kCategory, KdOrvelPluginSystem::creatorOf<PluginOpenFile>());
    host.registerPluginClass(PluginOpenUrl::kCategory, KdOrvelPluginSystem::creatorOf<PluginOpenUrl>());
    host.registerPluginClass(PluginCreateGroup::kCategory, KdOrvelPluginSystem::creatorOf<PluginCreateGroup>());
}

// The flag exists only to run the initialiser; nothing reads it.
[[maybe_unused]] const bool kSystemFamily = addBuiltInPluginFamily(&registerSystemPluginClasses);
} // namespace
