#pragma once

#include "platform/DesktopOpener.h"

// The desktop's own opener: QDesktopServices, which hands the address to xdg-open as one
// argument (never through a shell).
class QtDesktopOpener : public DesktopOpener {
public:
    bool openUrl(const QUrl &url) override;
};
