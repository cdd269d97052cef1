#pragma once

class KdOrvelPluginSystem;

// Registers the recorder buttons with the plug-in host.
void registerVidorraPluginClasses(KdOrvelPluginSystem &host);
