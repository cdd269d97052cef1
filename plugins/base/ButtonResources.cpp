#include "plugins/base/ButtonResources.h"

#include "ui/DialogStyle.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
static void initButtonImages()
{
    Q_INIT_RESOURCE(buttonImages);
}

void initButtonResources()
{
    static const bool done = (initButtonImages(), DialogStyle::initResources(), true);
    Q_UNUSED(done);
}
