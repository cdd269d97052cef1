#include "ui/DialogStyle.h"

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
// Calling it keeps the pictures and catalogues in binaries that link the static library.
static void initDialogResources()
{
    Q_INIT_RESOURCE(dialogImages);
    Q_INIT_RESOURCE(languages);
}

void DialogStyle::initResources()
{
    static const bool done = (initDialogResources(), true);
    Q_UNUSED(done);
}
