#pragma once

// Registers the Spotify buttons' pictures (resources of the static library).
void initSpotifyResources();
