#include "platform/PrivacyAccess.h"

#include "platform/KeyInjector.h"

#include <QDebug>
#include <QtGlobal>

namespace {

PrivacyAccess::Provider &provider()
{
    static PrivacyAccess::Provider current;
    return current;
}

} // namespace

int PrivacyAccess::canAccessAudioDevice()
{
    if (provider().audioStatus)
        return provider().audioStatus();
    // Audio input needs no permission here.
    return Authorised;
}

bool PrivacyAccess::isProcessTrusted()
{
    if (provider().processTrusted)
        return provider().processTrusted();
    return KeyInjector::instance().available();
}

bool PrivacyAccess::accessibilityApplies()
{
    if (provider().accessibilityApplies)
        return provider().accessibilityApplies();
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

void PrivacyAccess::openPreferencePage(int category)
{
    if (category < Accessibility || category > ScreenCapture)
        return;
    if (provider().openPreferencePage) {
        provider().openPreferencePage(category);
        return;
    }
    // No settings page grants these here: the key input needs an X display with XTest.
    qInfo() << "[PrivacyAccess] no system page for permission" << category
            << "; key input needs an X display with the XTest extension";
}

void PrivacyAccess::setProvider(const Provider &provider_)
{
    provider() = provider_;
}
