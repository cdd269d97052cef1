#pragma once

#include "platform/DesktopOpener.h"

// The desktop's own opener: xdg-open, given the address as one argument (never through a
// shell). What it and the program it starts print goes to the log, not to the terminal
// OrvelHub runs in; an address nothing could open leaves one line there. Without xdg-open,
// QDesktopServices decides.
class QtDesktopOpener : public DesktopOpener {
public:
    bool openUrl(const QUrl &url) override;
};
