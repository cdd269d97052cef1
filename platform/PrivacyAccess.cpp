/*
 * Answers the privacy checks from a replaceable provider: each query calls the provider's function
 * when one is set and otherwise falls back to the desktop's own answer, such as key injection
 * being available or DISPLAY being named. Preference pages are opened by starting the first
 * installed program from preferenceCommands as a detached process. hasPreferencePage runs the same
 * search without starting anything, so the two agree on whether something can be opened.
 */
#include "platform/PrivacyAccess.h"

#include "platform/KeyInjector.h"

#include <QDebug>
#include <QProcess>
#include <QStandardPaths>
#include <QtGlobal>

namespace {

// A function-local static exists on first use regardless of static initialisation order; an empty
// Provider sends every query to the desktop fallback.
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
    // DISPLAY unset or set to an empty string counts as no X display, so the permission does not
    // apply.
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

QList<QStringList> PrivacyAccess::preferenceCommands(int category)
{
    switch (category) {
    case Microphone:
        // GNOME's microphone access switch, else the sound server's input devices.
        return { { QStringLiteral("gnome-control-center"), QStringLiteral("microphone") },
            { QStringLiteral("pavucontrol"), QStringLiteral("--tab=4") },
            { QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio") },
            { QStringLiteral("systemsettings5"), QStringLiteral("kcm_pulseaudio") } };
    case Camera:
        return { { QStringLiteral("gnome-control-center"), QStringLiteral("camera") } };
    default:
        // Key input and screen capture are not permissions on this desktop.
        return {};
    }
}

bool PrivacyAccess::hasPreferencePage(int category)
{
    // Categories outside 0 to 3 are refused before the provider is consulted, so a provider never
    // sees them.
    if (category < Accessibility || category > ScreenCapture)
        return false;
    if (provider().openPreferencePage)
        return true;
    for (const QStringList &command : preferenceCommands(category)) {
        if (!QStandardPaths::findExecutable(command.first()).isEmpty())
            return true;
    }
    return false;
}

bool PrivacyAccess::openPreferencePage(int category)
{
    if (category < Accessibility || category > ScreenCapture)
        return false;
    if (provider().openPreferencePage) {
        provider().openPreferencePage(category);
        return true;
    }
    for (const QStringList &command : preferenceCommands(category)) {
        const QString program = QStandardPaths::findExecutable(command.first());
        if (program.isEmpty())
            continue;
        if (QProcess::startDetached(program, command.mid(1))) {
            qInfo() << "[PrivacyAccess] opened the settings page for permission" << category << "with" << program;
            return true;
        }
    }
    // Accessibility has no commands, so without a provider it always ends here; its log names what
    // key input needs instead.
    if (category == Accessibility)
        qInfo() << "[PrivacyAccess] no settings page grants key input here: it needs an X display with the XTest "
                   "extension";
    else
        qInfo() << "[PrivacyAccess] no settings program for permission" << category << "is installed";
    return false;
}

void PrivacyAccess::setProvider(const Provider &provider_)
{
    provider() = provider_;
}
