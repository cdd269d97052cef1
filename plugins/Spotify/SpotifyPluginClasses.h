#pragma once

class KdOrvelPluginSystem;

// Registers every Spotify button with the plug-in host.
void registerSpotifyPluginClasses(KdOrvelPluginSystem &host);
