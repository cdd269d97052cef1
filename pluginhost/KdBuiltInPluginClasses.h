#pragma once

class KdOrvelPluginSystem;

// Registers the plug-in class of every button family that is part of the build. Each family
// adds one call here when it lands; the host calls this once, from its init.
void registerBuiltInPluginClasses(KdOrvelPluginSystem &host);
