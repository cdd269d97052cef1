#pragma once

#include "platform/KeyInjector.h"

struct _XDisplay;
struct _XkbDesc;

// Key chords through the XTest extension of the X server (X11 or XWayland). The display is
// opened on first use and kept; when it could not be opened, the next use tries again. Under X11
// it is the display Qt shows the windows on (`-display` may name another than $DISPLAY), on a
// connection of the injector's own; elsewhere the one $DISPLAY names. This is the process's one
// display connection for synthesised keys (media keys and the text button's paste go through it).
// Ending the injector after its server has gone sends nothing and leaves the connection alone.
//
// A chord's key is sent as what it names on the layout in use: a keysym on the second level of
// its key adds Shift (or NumLock, for the keypad's digits), and a keysym that no key of the
// layout bears is put on a spare keycode for the press. That keycode keeps it until another
// keysym needs it or the injector ends: the receiving program reads the changed keymap only
// after the press arrives, so taking it back at once would race that read. A spacing accent
// that no key bears is sent by the layout's dead key for it, as the user types it.
class XTestKeyInjector : public KeyInjector {
public:
    XTestKeyInjector();
    ~XTestKeyInjector() override;

    bool available() override;
    bool sendChord(const Chord &chord) override;
    unsigned long keysymWithoutShift(unsigned int keycode, unsigned int state, unsigned long shifted) override;

private:
    // A key of the layout and what selects the keysym's level on it.
    struct Press {
        unsigned char code = 0;
        bool shift = false;
        bool numLock = false;
    };

    bool open();
    bool serverGone() const;
    bool locate(_XkbDesc *keymap, int group, unsigned long sym, unsigned int numLockMask, Press &press) const;
    unsigned char borrowKeycode(_XkbDesc *keymap, unsigned long sym);
    unsigned int modifierMaskOf(_XkbDesc *keymap, unsigned long sym) const;

    _XDisplay *m_display = nullptr;
    bool m_hasXTest = false;
    unsigned char m_borrowed = 0; // the spare keycode in use, or 0
    unsigned long m_borrowedSym = 0;
};
