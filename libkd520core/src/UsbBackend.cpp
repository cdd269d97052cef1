/*
 * Holds the installed backend in an atomic pointer and returns a static LibusbBackend while none
 * is installed.
 */
#include "UsbBackend.h"
#include "LibusbBackend.h"

#include <atomic>

namespace KdSdk {

namespace {
std::atomic<UsbBackend *> g_backend{nullptr};
}

UsbBackend *UsbBackend::instance()
{
    static LibusbBackend libusbBackend;
    UsbBackend *backend = g_backend.load();
    return backend ? backend : &libusbBackend;
}

void UsbBackend::setInstance(UsbBackend *backend)
{
    g_backend.store(backend);
}

} // namespace KdSdk
