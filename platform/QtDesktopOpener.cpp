#include "platform/QtDesktopOpener.h"

#include <QDesktopServices>

bool QtDesktopOpener::openUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}
