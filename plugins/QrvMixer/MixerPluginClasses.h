#pragma once

class KdOrvelPluginSystem;

// Registers the console-mixer and sound-board buttons and the mixer dashboard with the host.
void registerMixerPluginClasses(KdOrvelPluginSystem &host);
