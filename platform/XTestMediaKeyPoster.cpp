/*
 * Turns an auxiliary key code into a multimedia keysym and posts it as a chord with no modifiers
 * through the process's key injector. A code without a keysym is logged and refused.
 */
#include "platform/XTestMediaKeyPoster.h"

#include "platform/KeyInjector.h"

#include <QLoggingCategory>

#include <X11/XF86keysym.h>

namespace {
Q_LOGGING_CATEGORY(lcMediaKeys, "orvel.platform.mediakeys")
}

unsigned long XTestMediaKeyPoster::keysym(quint8 code)
{
    switch (code) {
    case 16:
        return XF86XK_AudioPlay;
    case 17:
        return XF86XK_AudioNext;
    case 18:
        return XF86XK_AudioPrev;
    case 7:
        return XF86XK_AudioMute;
    case 0:
        return XF86XK_AudioRaiseVolume;
    case 1:
        return XF86XK_AudioLowerVolume;
    default:
        return 0;
    }
}

bool XTestMediaKeyPoster::post(quint8 code)
{
    KeyInjector::Chord chord;
    chord.key = keysym(code);
    // Zero is keysym's answer for an unmapped code, so nothing is sent for such a code.
    if (chord.key == 0) {
        qCWarning(lcMediaKeys) << "no media key for code" << code;
        return false;
    }
    return KeyInjector::instance().sendChord(chord);
}
