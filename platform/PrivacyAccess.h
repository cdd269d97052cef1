#pragma once

#include <QList>
#include <QStringList>

#include <functional>

// The two privacy permissions the application checks at start-up. This desktop has no
// microphone permission model (always authorised); the accessibility permission means that
// synthesised key input can reach the desktop (an X display with the XTest extension).
// Tests install a provider of their own.
class PrivacyAccess {
public:
    // Media permission status: 0 not determined, 1 restricted, 2 denied, 3 authorised.
    enum MediaStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorised = 3 };
    // 0 accessibility, 1 microphone, 2 camera, 3 screen capture.
    enum PreferenceCategory { Accessibility = 0, Microphone = 1, Camera = 2, ScreenCapture = 3 };

    struct Provider {
        std::function<int()> audioStatus;
        std::function<bool()> processTrusted;
        std::function<bool()> accessibilityApplies;
        std::function<void(int category)> openPreferencePage;
    };

    static int canAccessAudioDevice();
    static bool isProcessTrusted();
    // Whether asking makes sense: without an X display there is no desktop the key input
    // could reach and nothing the user could turn on.
    static bool accessibilityApplies();
    // A category outside 0 to 3 does nothing. Opens the desktop's own settings page for the
    // permission where one exists (the first installed of preferenceCommands); otherwise
    // logs why none is opened. Returns whether a page was started.
    static bool openPreferencePage(int category);
    // Whether openPreferencePage can open something for the category here (a provider that
    // opens pages counts); a dialog offers no button that would open nothing.
    static bool hasPreferencePage(int category);
    // The settings programs that show the category's page, most specific first: program,
    // then its arguments. Empty where this desktop has no such permission.
    static QList<QStringList> preferenceCommands(int category);

    // Replaces the desktop's answers; an empty provider puts them back.
    static void setProvider(const Provider &provider);
};
