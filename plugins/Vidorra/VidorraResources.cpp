#include "plugins/Vidorra/VidorraResources.h"

#include "plugins/base/ButtonResources.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
static void initVidorraImages()
{
    Q_INIT_RESOURCE(vidorraImages);
}

void initVidorraResources()
{
    static const bool done = (initVidorraImages(), initButtonResources(), true);
    Q_UNUSED(done);
}
