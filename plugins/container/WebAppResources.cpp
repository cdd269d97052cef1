#include "plugins/container/WebAppResources.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
static void initWebAppImages()
{
    Q_INIT_RESOURCE(webAppImages);
}

void initWebAppResources()
{
    static const bool done = (initWebAppImages(), true);
    Q_UNUSED(done);
}
