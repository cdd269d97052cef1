/*
 * Registers the shared button pictures first and then this family's own, only once per process
 * however often it is called.
 */
#include "plugins/Spotify/SpotifyResources.h"

#include "plugins/base/ButtonResources.h"

#include <QtGlobal>

static void initSpotifyImages()
{
    Q_INIT_RESOURCE(spotifyButtons);
}

void initSpotifyResources()
{
    static const bool done = [] {
        initButtonResources();
        initSpotifyImages();
        return true;
    }();
    Q_UNUSED(done)
}
