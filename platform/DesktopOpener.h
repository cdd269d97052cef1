#pragma once

#include <QUrl>

#include <memory>

// Opens a web address in the user's browser (or a file or program by its URL). Everything
// that hands an address to the desktop goes through the one installed opener, so tests
// can record what would have been opened instead of starting a browser.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;

    // True when the desktop accepted the address; nothing is known of what follows.
    virtual bool openUrl(const QUrl &url) = 0;

    // The installed opener; the desktop's own (QDesktopServices) unless one was set.
    static std::shared_ptr<DesktopOpener> instance();
    // Installs an opener; null puts the desktop's own back.
    static void setInstance(std::shared_ptr<DesktopOpener> opener);
};
