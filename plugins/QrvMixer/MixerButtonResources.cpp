#include "plugins/QrvMixer/MixerButtonResources.h"

#include "plugins/base/ButtonResources.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
static void initMixerButtonImages()
{
    Q_INIT_RESOURCE(mixerButtons);
}

void initMixerButtonResources()
{
    static const bool done = (initButtonResources(), initMixerButtonImages(), true);
    Q_UNUSED(done)
}
