#pragma once

#include <QList>
#include <QString>

// Synthesised key input for the system buttons (hotkeys, media keys, typed text). One chord
// is a set of modifier keys and one key, all named by X keysyms: the modifiers go down in
// order, the key is pressed and released, and the modifiers come up in reverse, so nothing
// stays held. The process has one backend; tests put a recorder in its place.
class KeyInjector {
public:
    struct Chord {
        QList<unsigned long> modifiers;
        unsigned long key = 0;
        bool operator==(const Chord &other) const { return modifiers == other.modifiers && key == other.key; }
    };

    virtual ~KeyInjector();

    // Whether chords can reach the desktop (an X display with the XTest extension).
    virtual bool available() = 0;
    // False when nothing was sent (no display, a keysym without a key in the keymap).
    virtual bool sendChord(const Chord &chord) = 0;
    // The keysym that the key of an X key event (its keycode and state) bears without Shift,
    // when Shift alone gives `shifted` on it in the layout in use; 0 otherwise, and where the
    // layout cannot be read. Recording a chord this way lets sending press the same key.
    virtual unsigned long keysymWithoutShift(unsigned int keycode, unsigned int state, unsigned long shifted);

    // The process's backend: the XTest one unless another was installed. For the GUI thread; the
    // XTest one is made at the first call and ends with the application object.
    static KeyInjector &instance();
    // Installs a backend (not owned); null restores the XTest one.
    static void setInstance(KeyInjector *injector);
};
