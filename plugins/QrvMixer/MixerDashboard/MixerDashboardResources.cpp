#include "plugins/QrvMixer/MixerDashboard/MixerDashboardResources.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
static void initMixerDashboardResource()
{
    Q_INIT_RESOURCE(MixerDashboard);
}

void MixerDashboardResources::init()
{
    static const bool done = (initMixerDashboardResource(), true);
    Q_UNUSED(done)
}
