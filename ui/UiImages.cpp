#include "ui/UiImages.h"

#include <QDir>
#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
static void initUiImagesResource()
{
    Q_INIT_RESOURCE(uiImages);
}

void ensureUiImages()
{
    static const bool done = (initUiImagesResource(), true);
    Q_UNUSED(done);
}
