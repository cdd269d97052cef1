#pragma once

#include "platform/DesktopOpener.h"

#include <QList>

// Test double: keeps every address it is asked to open and opens nothing.
class RecordingDesktopOpener : public DesktopOpener {
public:
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return result;
    }

    QList<QUrl> opened;
    bool result = true;
};
