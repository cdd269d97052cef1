#pragma once

class KdOrvelPluginSystem;

// Registers the YouTube and Twitch widgets with the plug-in host.
void registerFeedPluginClasses(KdOrvelPluginSystem &host);
